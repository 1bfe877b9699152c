#!/usr/bin/env bash
# Screenshots of the three windows, taken from the real program in Xvfb under icewm, for the
# README. Usage: docs/make_screenshots.sh PROGRAM   (needs imagemagick for `import`)
set -eu
PROGRAM=$(realpath "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
EXAMPLE="$HERE/../tests/e2e/example"
export DISPLAY=:${SCREENSHOT_DISPLAY:-85}
export XDG_RUNTIME_DIR=$(mktemp -d)
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 & X_PID=$!
trap 'kill $PROGRAM_PID $WM_PID $X_PID 2>/dev/null; rm -rf "$XDG_RUNTIME_DIR"' EXIT
sleep 1
icewm >/dev/null 2>&1 & WM_PID=$!
sleep 1
"$PROGRAM" & PROGRAM_PID=$!
sleep 1.5
splash=$(xdotool getactivewindow)
import -window "$splash" "$HERE/about-window.png"
xdotool key space
sleep 1
calculator=$(xdotool getactivewindow)
xdotool type --delay 60 15; xdotool key Tab; xdotool type --delay 60 5; xdotool key Tab
xclip -i -selection clipboard "$EXAMPLE/pattern.txt"; sleep 0.3; xdotool key ctrl+v
xdotool mousemove --window "$calculator" 390 389 click 1
xclip -i -selection clipboard "$EXAMPLE/loadings.txt"; sleep 0.3; xdotool key ctrl+v
xdotool mousemove --window "$calculator" 60 546 click 1
sleep 0.5
import -window "$calculator" "$HERE/calculator-window.png"
xdotool mousemove --window "$calculator" 310 542 click 1
sleep 1
import -window "$(xdotool getactivewindow)" "$HERE/description-window.png"
xdotool key ctrl+q
