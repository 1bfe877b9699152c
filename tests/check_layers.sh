#!/usr/bin/env bash
# Each folder of the program includes only what lies below it in docs/architecture.md: the
# calculation flows text -> solve -> render; the desktop program is built calc, resources and menus
# <- windows <- app; varnex-calc stands beside it on calc/ and files/, the page on calc/ alone.
# The libraries' links make the same direction hold for what each part uses; this names the
# offending include line.
# Usage: check_layers.sh SOURCE_FOLDER
set -u
cd "$1" || exit 2
declare -A allowed=(
    [calc/text]="calc/text"
    [calc/solve]="calc/text calc/solve"
    [calc/render]="calc/text calc/solve calc/render"
    [files]="files"
    [cli]="calc cli files"
    [resources]="resources"
    [menus]="menus"
    [windows]="calc files resources menus windows"
    [app]="calc files resources menus windows app"
    [web]="calc"
)
failures=0
for folder in "${!allowed[@]}"; do
    [ -d "$folder" ] || continue
    while IFS=: read -r file line text; do
        target=$(sed -E 's/.*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$text")
        ok=false
        for prefix in ${allowed[$folder]}; do
            [[ "$target" == "$prefix/"* ]] && ok=true
        done
        if ! $ok; then
            echo "FAIL: $file:$line: $folder/ may not include $target (it may include ${allowed[$folder]})"
            failures=$((failures + 1))
        fi
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' "$folder" --include='*.h' --include='*.cpp')
done
[ "$failures" = 0 ]
