#!/usr/bin/env bash
# The layers of the program include one way only: calc <- resources <- menus <- windows <- app.
# A file may include its own folder and the folders below it, never one above. (The build's
# library targets enforce the same at link time; this names the offending line.)
# Usage: check_layers.sh SOURCE_FOLDER
set -u
cd "$1" || exit 2
layers=(calc resources menus windows app)
failures=0
for ((level = 0; level < ${#layers[@]}; level++)); do
    folder=${layers[$level]}
    above=("${layers[@]:$((level + 1))}")
    [ ${#above[@]} -eq 0 ] && continue
    pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($(IFS='|'; echo "${above[*]}"))/"
    while IFS= read -r hit; do
        echo "FAIL: $hit: $folder/ may not include a layer above it"
        failures=$((failures + 1))
    done < <(grep -rnE "$pattern" "$folder" --include='*.h' --include='*.cpp')
done
# The calculation flows one way: text in, the typed solution, renderers out.
calc_parts=(calc/text calc/solve calc/render)
for ((level = 0; level < ${#calc_parts[@]}; level++)); do
    part=${calc_parts[$level]}
    later=("${calc_parts[@]:$((level + 1))}")
    [ ${#later[@]} -eq 0 ] && continue
    pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($(IFS='|'; echo "${later[*]}"))/"
    while IFS= read -r hit; do
        echo "FAIL: $hit: $part/ may not include a later part of the calculation"
        failures=$((failures + 1))
    done < <(grep -rnE "$pattern" "$part" --include='*.h' --include='*.cpp')
done
# The command-line program stands beside the desktop program, on the calculation and the writing
# of files alone; the writing of files stands on nothing of the program.
while IFS= read -r hit; do
    echo "FAIL: $hit: cli/ may include only calc/, files/ and cli/"
    failures=$((failures + 1))
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(resources|menus|windows|app)/' cli --include='*.h' --include='*.cpp')
while IFS= read -r hit; do
    echo "FAIL: $hit: files/ may include only files/"
    failures=$((failures + 1))
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(calc|cli|resources|menus|windows|app)/' files --include='*.h' --include='*.cpp')
while IFS= read -r hit; do
    echo "FAIL: $hit: no layer includes cli/"
    failures=$((failures + 1))
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"cli/' calc files resources menus windows app --include='*.h' --include='*.cpp')
[ "$failures" = 0 ]
