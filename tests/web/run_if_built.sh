#!/bin/sh
# Runs a test of the page when the page is built (make web; make test builds it first), and skips
# it otherwise.
# Usage: run_if_built.sh BUILT_FILE COMMAND [ARGUMENT...]
built=$1
shift
if [ ! -e "$built" ]; then
    echo "SKIP: $built is missing (make web builds it)"
    exit 77
fi
exec "$@"
