#!/usr/bin/env bash
# varnex-calc's --help and its manual page name the same options and the same exit statuses, so
# that neither drifts from the other. Usage: check_manual_page.sh VARNEX_CALC MANUAL_PAGE_SOURCE
set -u
help=$("$1" --help) || exit 1
options_in_help=$(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u)
# The page writes a dash as \- and an option as \-\-name.
options_in_page=$(sed 's/\\-/-/g' "$2" | grep -oE -- '--[a-z][a-z-]*' | sort -u)
statuses_in_help=$(sed -n '/^Exit status:/,$p' <<<"$help" | grep -oE '^  [0-9]+' | tr -d ' ' | sort -n)
statuses_in_page=$(sed -n '/^\.SH EXIT STATUS/,/^\.SH /p' "$2" | grep -A1 '^\.TP' | grep -oE '^\.B [0-9]+' | cut -d' ' -f2 | sort -n)
status=0
if [ "$options_in_help" != "$options_in_page" ]; then
    echo "FAIL: options differ (< --help, > manual page):"
    diff <(echo "$options_in_help") <(echo "$options_in_page")
    status=1
fi
if [ "$statuses_in_help" != "$statuses_in_page" ]; then
    echo "FAIL: exit statuses differ (< --help, > manual page):"
    diff <(echo "$statuses_in_help") <(echo "$statuses_in_page")
    status=1
fi
exit $status
