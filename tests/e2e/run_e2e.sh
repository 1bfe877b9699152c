#!/usr/bin/env bash
# The real program, driven as a person would: in its own X server (Xvfb) with the icewm window
# manager, by keyboard and mouse (xdotool), reading text back through the clipboard (xclip).
# icewm is used because under it new windows get the focus, activation works as on a desktop,
# and it delivers Alt+F4 as a close event.
#
# Usage: run_e2e.sh PROGRAM WORKED_EXAMPLE_FOLDER [VARNEX_CALC]   (VARNEX_CALC: beside PROGRAM)
set -u

for tool in Xvfb icewm xdotool xclip xprop xdpyinfo; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (make test installs it)"; exit 77; }
done

PROGRAM=$(realpath "$1")
EXAMPLE=$(realpath "$2")
CALC_PROGRAM=$(realpath "${3:-$(dirname "$PROGRAM")/varnex-calc}")
CORRELATIONS=$(realpath "$(dirname "$0")/../fixtures/correlations")
WORK=$(mktemp -d)
failures=0
passes=0
PID=""

# Positions in the calculator window, from the top-left corner of its content (below the menu bar).
MENU_BAR=19
NVARIABLES="214 222"; PMATRIX="150 370"; FMATRIX="390 370"; SMATRIX="560 370"
CALCULATE="60 527"; HELP="310 523"

cleanup() {
    [ -n "$PID" ] && kill "$PID" 2>/dev/null
    [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null
    [ -n "${X_PID:-}" ] && kill "$X_PID" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $scenario: $*"; failures=$((failures + 1)); }
not() { ! "$@"; }
eventually() { # a command that must succeed within five seconds
    for _ in $(seq 50); do "$@" && return 0; sleep 0.1; done
    return 1
}
check() { # description, then a command that must succeed
    local what=$1; shift
    "$@" || fail "$what"
}

start_display() {
    for n in $(seq 90 140); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { DISPLAY_NUMBER=$n; break; }
    done
    export DISPLAY=":$DISPLAY_NUMBER"
    Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
    X_PID=$!
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    icewm >"$WORK/icewm.log" 2>&1 &
    WM_PID=$!
    for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
    export XDG_RUNTIME_DIR="$WORK/runtime"
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
}

# The program's visible windows, and those with the given title (a regular expression).
program_windows() { [ -n "$PID" ] && xdotool search --onlyvisible --pid "$PID" 2>/dev/null; }
windows_named() {
    for w in $(program_windows); do
        xdotool getwindowname "$w" 2>/dev/null | grep -qE "$1" && echo "$w"
    done
}
count_named() { windows_named "$1" | wc -l; }
is_dialog() { xprop -id "$1" _NET_WM_WINDOW_TYPE | grep -q '= _NET_WM_WINDOW_TYPE_DIALOG'; }
width_of() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'; }
height_of() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p'; }
dialog_over() { local w; w=$(xdotool getactivewindow); [ "$w" != "$1" ] && is_dialog "$w"; }

# Waits up to ten seconds for a visible window whose title matches and whose width is as given
# (any width where it is empty).
wait_for_window() {
    local title=$1 width=$2
    for _ in $(seq 100); do
        for w in $(windows_named "$title"); do
            { [ -z "$width" ] || [ "$(width_of "$w")" = "$width" ]; } && { echo "$w"; return 0; }
        done
        sleep 0.1
    done
    return 1
}
splash() { wait_for_window '^Varnex$' 420; }  # an empty title shows as the program's name
calculator() { wait_for_window '^Varnex$' 650; }

start_program() {
    "$PROGRAM" "$@" >"$WORK/program.log" 2>&1 &
    PID=$!
}

# Waits for the program to end and checks its exit status.
expect_exit() {
    local expected=$1
    for _ in $(seq 100); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$PID" 2>/dev/null; then
        fail "the program is still running"
        kill "$PID"
    fi
    wait "$PID"
    local status=$?
    PID=""
    [ "$status" = "$expected" ] || fail "exit status $status, expected $expected"
}

click_at() { # window, x and y in its content
    xdotool mousemove --window "$1" "$2" $(($3 + MENU_BAR)) click 1
    sleep 0.2
}
choose_from_window_menu() { # window, item row (1 Control, 2 About Varnex, 3 Description)
    xdotool mousemove --window "$1" 105 10 click 1
    sleep 0.3
    xdotool mousemove --window "$1" 125 $((7 + 22 * $2)) click 1
    sleep 0.3
}
clipboard() { xclip -o -selection clipboard 2>/dev/null; }
set_clipboard() { xclip -i -selection clipboard "$1"; sleep 0.2; }
press() { xdotool key --clearmodifiers "$@"; sleep 0.2; }

# Starts the program and lets the splash hand over with a key; the calculator window goes to CALC.
start_to_calculator() {
    start_program "$@"
    splash >/dev/null || { fail "no splash"; return 1; }
    press space
    CALC=$(calculator) || { fail "no calculator window"; return 1; }
}

# The splash's timer fires 4 s after the start, once: it brings the calculator to the front, and
# from then on the About box has no time limit. Scenarios about which window is in front wait for it.
wait_out_splash_timer() { sleep 4; }

# Types the two counts and pastes the pattern matrix from a file.
enter_pattern() { # variables, factors, the pattern's file
    xdotool type --delay 60 "$1"; press Tab
    xdotool type --delay 60 "$2"; press Tab
    set_clipboard "$3"; press ctrl+v
}

# Enters the counts and both matrices from files and presses Calculate.
calculate() { # window, variables, factors, the pattern's file, the loadings' file
    local c=$1
    enter_pattern "$2" "$3" "$4"
    click_at "$c" $FMATRIX
    set_clipboard "$5"; press ctrl+v
    click_at "$c" $CALCULATE
}
calculate_worked_example() { calculate "$1" 15 5 "$EXAMPLE/pattern.txt" "$EXAMPLE/loadings.txt"; }

# Opens the Hierarchical Solution window from the result's context menu; its id goes to SOLUTION.
open_hierarchical_solution() {
    local c=$1
    xdotool mousemove --window "$c" ${SMATRIX% *} $((${SMATRIX#* } + MENU_BAR)) click 3; sleep 0.5
    press Down Return
    SOLUTION=$(wait_for_window '^Hierarchical Solution$' 1100) || { fail "no Hierarchical Solution window"; return 1; }
}

# Pastes a file into the pattern field, which holds ".83": a message box refuses the paste (a
# clipboard of tens of megabytes takes a while to arrive), and the field keeps its text.
paste_is_refused() {
    local c=$1 file=$2
    click_at "$c" $PMATRIX
    xdotool type --delay 60 ".83"
    set_clipboard "$file"
    press ctrl+v
    for _ in $(seq 100); do dialog_over "$c" && break; sleep 0.2; done
    check "a message box refuses the paste" dialog_over "$c"
    press Return
    check "the message box is gone" eventually test "$(xdotool getactivewindow)" = "$c"
    press ctrl+a ctrl+c
    check "the field keeps its text" [ "$(clipboard)" = ".83" ]
}

run() {
    # SCENARIOS="a b" runs only those (while working on them).
    [ -n "${SCENARIOS:-}" ] && [[ " $SCENARIOS " != *" $1 "* ]] && return
    scenario=$1
    local before=$failures
    "$1"
    [ -n "$PID" ] && { kill "$PID" 2>/dev/null; wait "$PID" 2>/dev/null; PID=""; }
    if [ "$failures" = "$before" ]; then
        passes=$((passes + 1))
        echo "PASS: $scenario"
    fi
}

# --- Scenarios --------------------------------------------------------------------------------

splash_then_key() {
    start_program
    local s; s=$(splash) || { fail "no splash"; return; }
    check "the splash is a dialog" is_dialog "$s"
    check "the splash is the only window" [ "$(count_named '')" = 1 ]
    press space
    local c; c=$(calculator) || { fail "no calculator window after a key"; return; }
    check "the calculator window is a normal window" not is_dialog "$c"
    check "the splash is hidden" [ "$(count_named '')" = 1 ]
    press alt+F4
    expect_exit 0
}

splash_then_timer() {
    start_program
    splash >/dev/null || { fail "no splash"; return; }
    sleep 3
    check "the splash stays about 4 s" [ "$(count_named '')" = 1 ]
    check "no calculator window before the timer" [ -z "$(windows_named '^Varnex$' | while read -r w; do [ "$(width_of "$w")" = 650 ] && echo "$w"; done)" ]
    calculator >/dev/null || { fail "no calculator window after the timer"; return; }
    check "only the calculator window is shown" [ "$(count_named '')" = 1 ]
    press ctrl+q
    expect_exit 0
}

worked_example() {
    start_to_calculator || return
    local c=$CALC
    calculate_worked_example "$c"
    click_at "$c" $SMATRIX
    press ctrl+a ctrl+c
    check "the clipboard holds the 15 result lines" [ "$(clipboard)" = "$(cat "$EXAMPLE/result.txt")" ]

    # A letter typed into a count field is refused.
    click_at "$c" $NVARIABLES
    press End; xdotool type "x"; sleep 0.2
    press ctrl+a ctrl+c
    check "the count field refused the letter" [ "$(clipboard)" = "15" ]

    # A stop message: a modal box (its text is checked by the widget tests: Qt on X11 offers no
    # way to copy it), and nothing else changes.
    press BackSpace; xdotool type "3"; sleep 0.2
    click_at "$c" $CALCULATE
    sleep 0.5
    local box; box=$(xdotool getactivewindow)
    check "a message box is in front" is_dialog "$box"
    check "the message box is not the About box" [ "$(width_of "$box")" != 420 ]
    check "the message box belongs to the program" grep -qx "$box" <(program_windows)
    press Return
    check "the box is gone" [ "$(count_named '')" = 1 ]
    click_at "$c" $SMATRIX
    press ctrl+a ctrl+c
    check "the earlier result is still shown" [ "$(clipboard)" = "$(cat "$EXAMPLE/result.txt")" ]
    press ctrl+q
    expect_exit 0
}

one_description_window() {
    start_to_calculator || return
    local c=$CALC
    click_at "$c" $HELP
    wait_for_window '^Description$' 450 >/dev/null || { fail "no Description window from the help button"; return; }
    xdotool windowactivate --sync "$c"; sleep 0.3
    choose_from_window_menu "$c" 3
    check "one Description window" [ "$(count_named '^Description$')" = 1 ]
    local d; d=$(windows_named '^Description$')
    check "the Description window is in front" [ "$(xdotool getactivewindow)" = "$d" ]
    press ctrl+q
    expect_exit 0
}

about_command_and_activation() {
    start_to_calculator || return
    local c=$CALC
    wait_out_splash_timer
    choose_from_window_menu "$c" 2
    local s; s=$(splash) || { fail "About Varnex showed no About window"; return; }
    sleep 5
    check "the About box stays without a time limit" [ "$(count_named '')" = 2 ]
    xdotool windowactivate --sync "$c"; sleep 0.5
    check "activating the calculator hides the About box" [ "$(count_named '')" = 1 ]
    press ctrl+q
    expect_exit 0
}

quit_from_each_window() {
    start_program
    splash >/dev/null || { fail "no splash"; return; }
    press ctrl+q
    expect_exit 0

    start_to_calculator || return
    local c=$CALC
    click_at "$c" $HELP
    local d; d=$(wait_for_window '^Description$' 450) || { fail "no Description window"; return; }
    xdotool windowactivate --sync "$d"; sleep 0.3
    press ctrl+q
    expect_exit 0
}

# Escape is a dialog's own key for closing, but the About box is only ever hidden: afterwards no
# new About window (with a new 4 s timer) may pull the calculator in front of the Description.
escape_hides_the_about_box() {
    start_to_calculator || return
    local c=$CALC
    wait_out_splash_timer
    choose_from_window_menu "$c" 2
    splash >/dev/null || { fail "About Varnex showed no About window"; return; }
    press Escape
    check "Escape hides the About box" [ "$(count_named '')" = 1 ]
    check "Escape brings the calculator to the front" [ "$(xdotool getactivewindow)" = "$c" ]
    click_at "$c" $HELP
    local d; d=$(wait_for_window '^Description$' 450) || { fail "no Description window"; return; }
    sleep 5
    check "the Description window keeps the front" [ "$(xdotool getactivewindow)" = "$d" ]
    press ctrl+q
    expect_exit 0
}

# The help button and Window > Description bring back a minimised Description window, and
# Window > Control a minimised calculator.
minimised_windows_come_back() {
    start_to_calculator || return
    local c=$CALC
    wait_out_splash_timer
    click_at "$c" $HELP
    local d; d=$(wait_for_window '^Description$' 450) || { fail "no Description window"; return; }
    xdotool windowminimize --sync "$d"; sleep 0.3
    xdotool windowactivate --sync "$c"; sleep 0.3
    click_at "$c" $HELP
    sleep 0.5
    check "the help button restores the Description window" grep -qx "$d" <(program_windows)
    check "the restored Description window is in front" [ "$(xdotool getactivewindow)" = "$d" ]
    xdotool windowminimize --sync "$d"; sleep 0.3
    xdotool windowactivate --sync "$c"; sleep 0.3
    choose_from_window_menu "$c" 3
    sleep 0.5
    check "Window > Description restores it" [ "$(xdotool getactivewindow)" = "$d" ]
    xdotool windowminimize --sync "$c"; sleep 0.3
    choose_from_window_menu "$d" 1
    sleep 0.5
    check "Window > Control restores the calculator" [ "$(xdotool getactivewindow)" = "$c" ]
    check "one Description window" [ "$(count_named '^Description$')" = 1 ]
    press ctrl+q
    expect_exit 0
}

# Tens of megabytes on the clipboard: the paste is refused at once with a message, the field
# keeps its text, and the program goes on answering.
huge_paste_is_refused() {
    start_to_calculator || return
    local c=$CALC
    head -c 30000000 /dev/zero | tr '\0' '7' | fold -w 60 >"$WORK/huge.txt"
    paste_is_refused "$c" "$WORK/huge.txt"
    press ctrl+q
    expect_exit 0
}

# The result's context menu opens the Hierarchical Solution window, whose Copy Table puts the
# whole table, every digit, on the clipboard.
hierarchical_solution() {
    start_to_calculator || return
    local c=$CALC
    wait_out_splash_timer
    calculate_worked_example "$c"
    open_hierarchical_solution "$c" || return
    local h=$SOLUTION
    check "the window is in front" [ "$(xdotool getactivewindow)" = "$h" ]
    # Copy Table, the first button at the bottom left.
    xdotool mousemove --window "$h" 50 $(($(height_of "$h") - 22)) click 1; sleep 0.3
    check "Copy Table copied the table" grep -q $'^V1\t0.7055\t0.437229630743389\t0\t0\t0\t0\t0.6889\t0.3111\t0.7225\tF1$' <(clipboard)
    check "with the factors' block" grep -q $'^PUC\t0.828571428571429$' <(clipboard)
    [ -n "${SCREENSHOTS:-}" ] && import -window "$h" "$SCREENSHOTS/hierarchical-solution-window.png"
    press Escape
    no_solution_window() { [ "$(count_named '^Hierarchical Solution$')" = 0 ]; }
    check "Escape closes it" eventually no_solution_window
    press ctrl+q
    expect_exit 0
}

# Two printouts that psych made: the whole one is read, h2 u2 com set aside; the one printed with
# a cutoff is refused with a message, and the empty place is selected in the field.
printouts_from_r() {
    start_to_calculator || return
    local c=$CALC
    local printouts; printouts=$(realpath "$(dirname "$0")/../fixtures/printouts")
    calculate "$c" 9 3 "$printouts/psych_fa_full.txt" "$EXAMPLE/printout_loadings.txt"
    click_at "$c" $SMATRIX
    press ctrl+a ctrl+c
    check "the printout's loadings give the influences" [ "$(clipboard)" = "$(cat "$EXAMPLE/printout_result.txt")" ]

    click_at "$c" $PMATRIX
    press ctrl+a
    set_clipboard "$printouts/psych_fa_cut.txt"; press ctrl+v
    click_at "$c" $CALCULATE
    sleep 0.5
    local box; box=$(xdotool getactivewindow)
    check "a message box refuses the printout with blanks" is_dialog "$box"
    press Return
    press ctrl+c
    blank_selection() { local text; text=$(clipboard); [ -n "$text" ] && [ -z "${text// /}" ]; }
    check "the empty place is selected" blank_selection
    press ctrl+q
    expect_exit 0
}

# The box that quotes a pasted label shows it as text: a label "<img src=PIPE>" read as markup
# would open the named pipe and freeze the window until something wrote to it.
pasted_markup_is_text() {
    start_to_calculator || return
    local c=$CALC
    mkfifo "$WORK/pipe"
    printf '<img src=%s> .5\nV2 .4 .3\nV3 .1 .1\nV4 .2 .2\n' "$WORK/pipe" >"$WORK/markup.txt"
    printf '.5\n.5\n' >"$WORK/two.txt"
    calculate "$c" 4 2 "$WORK/markup.txt" "$WORK/two.txt"
    check "the message box comes up" eventually dialog_over "$c"
    press Return
    check "the box is gone" eventually test "$(xdotool getactivewindow)" = "$c"
    press ctrl+q
    expect_exit 0
}

# A line of a million characters (under the size limit) is refused at once, like a text too large.
long_line_is_refused() {
    start_to_calculator || return
    local c=$CALC
    head -c 1000000 /dev/zero | tr '\0' '7' >"$WORK/line.txt"
    paste_is_refused "$c" "$WORK/line.txt"
    press ctrl+q
    expect_exit 0
}

# Save CSV… with the name "results" where results.csv exists: the dialog asks before it replaces
# results.csv, the file that is written.
save_asks_before_replacing() {
    start_to_calculator || return
    local c=$CALC
    wait_out_splash_timer
    calculate_worked_example "$c"
    open_hierarchical_solution "$c" || return
    local h=$SOLUTION
    echo old >"$WORK/results.csv"
    xdotool mousemove --window "$h" 150 $(($(height_of "$h") - 22)) click 1
    local dialog; dialog=$(wait_for_window '^Save CSV$' '') || { fail "no save dialog"; return; }
    press ctrl+a; xdotool type --delay 30 "$WORK/results"; press Return
    check "the dialog asks before replacing results.csv" eventually dialog_over "$dialog"
    [ -n "${SCREENSHOTS:-}" ] && import -window root "$SCREENSHOTS/save-question.png"
    press alt+y
    written() { head -c 11 "$WORK/results.csv" | grep -q '^Variable,g,'; }
    check "results.csv holds the table" eventually written
    check "no results file without the suffix" [ ! -e "$WORK/results" ]
    press ctrl+q
    expect_exit 0
}

# The worked example's loadings from the correlations they imply: the loadings' context menu,
# the factor correlations pasted, Estimate, Use These Loadings, Calculate.
loadings_from_factor_correlations() {
    start_to_calculator || return
    local c=$CALC
    wait_out_splash_timer
    enter_pattern 15 5 "$EXAMPLE/pattern.txt"
    xdotool mousemove --window "$c" ${FMATRIX% *} $((${FMATRIX#* } + MENU_BAR)) click 3; sleep 0.5
    press Down Return
    local w; w=$(wait_for_window '^Loadings from Factor Correlations$' '') || { fail "no window for the factor correlations"; return; }
    set_clipboard "$EXAMPLE/phi.txt"; press ctrl+v
    press alt+e
    sleep 0.5
    [ -n "${SCREENSHOTS:-}" ] && import -window "$w" "$SCREENSHOTS/factor-correlations-window.png"
    press alt+u
    gone() { [ "$(count_named '^Loadings from Factor Correlations$')" = 0 ]; }
    check "Use These Loadings closes the window" eventually gone
    click_at "$c" $CALCULATE
    click_at "$c" $SMATRIX
    press ctrl+a ctrl+c
    check "the estimated loadings give the worked example's result" [ "$(clipboard)" = "$(cat "$EXAMPLE/result.txt")" ]
    press ctrl+q
    expect_exit 0
}

# Thurstone's nine tests from their correlation matrix: the pattern's context menu, the matrix
# pasted, N and the number of factors typed, Extract and Rotate, Use These, Calculate; the
# influences are varnex-calc's for the same matrix.
correlation_matrix() {
    start_to_calculator || return
    local c=$CALC
    wait_out_splash_timer
    xdotool mousemove --window "$c" ${PMATRIX% *} $((${PMATRIX#* } + MENU_BAR)) click 3; sleep 0.5
    press Down Return
    local w; w=$(wait_for_window '^From a Correlation Matrix$' '') || { fail "no window for the correlation matrix"; return; }
    set_clipboard "$CORRELATIONS/thurstone.txt"; press ctrl+v
    press alt+o; xdotool type --delay 60 213
    press alt+f; xdotool type --delay 60 3
    press alt+e
    sleep 1
    if [ -n "${SCREENSHOTS:-}" ]; then
        eval "$(xdotool getwindowgeometry --shell "$w")"
        import -window root -crop "${WIDTH}x$((HEIGHT + 24))+${X}+$((Y - 24))" "$SCREENSHOTS/correlation-matrix-window.png"
    fi
    # Use These is enabled once the analysis is done, and closes the window.
    gone() { [ "$(count_named '^From a Correlation Matrix$')" = 0 ]; }
    for _ in $(seq 20); do gone && break; press alt+u; sleep 0.5; done
    check "Use These closes the window" gone
    click_at "$c" $CALCULATE
    click_at "$c" $SMATRIX
    press ctrl+a ctrl+c
    local expected; expected=$("$CALC_PROGRAM" --correlations "$CORRELATIONS/thurstone.txt" --observations 213 --factors 3 2>/dev/null)
    check "varnex-calc gives the influences" [ -n "$expected" ]
    check "the analysis gives varnex-calc's influences" [ "$(clipboard)" = "$expected" ]
    if [ -n "${SCREENSHOTS:-}" ]; then
        open_hierarchical_solution "$c" || return
        press alt+l ctrl+a; xdotool type --delay 60 0.3; press Tab
        sleep 0.5
        eval "$(xdotool getwindowgeometry --shell "$SOLUTION")"
        import -window root -crop "${WIDTH}x$((HEIGHT + 24))+${X}+$((Y - 24))" "$SCREENSHOTS/hierarchical-solution-threshold.png"
    fi
    press ctrl+q
    expect_exit 0
}

closing_calculator_ends_program() {
    start_to_calculator --unknown-option -style windows || return # start arguments change nothing
    local c=$CALC
    click_at "$c" $HELP
    wait_for_window '^Description$' 450 >/dev/null || { fail "no Description window"; return; }
    xdotool windowactivate --sync "$c"; sleep 0.3
    press alt+F4
    expect_exit 0
}

no_display() {
    local output status
    output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$PROGRAM" 2>&1); status=$?
    check "no display: non-zero status" [ "$status" != 0 ]
    check "no display: one clear line" [ "$(printf '%s\n' "$output" | wc -l)" = 1 ]
    output=$(DISPLAY=:999 "$PROGRAM" 2>&1); status=$?
    check "unreachable display: non-zero status" [ "$status" != 0 ]
    check "unreachable display: one clear line" grep -q "^varnex: cannot open a display" <<<"$output"
}

start_display
run no_display
run splash_then_key
run splash_then_timer
run worked_example
run one_description_window
run about_command_and_activation
run quit_from_each_window
run closing_calculator_ends_program
run escape_hides_the_about_box
run minimised_windows_come_back
run huge_paste_is_refused
run hierarchical_solution
run printouts_from_r
run pasted_markup_is_text
run long_line_is_refused
run save_asks_before_replacing
run loadings_from_factor_correlations
run correlation_matrix

echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
