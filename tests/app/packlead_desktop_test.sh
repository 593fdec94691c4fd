#!/usr/bin/env bash
# End-to-end test of the desktop program on a real display (run inside tools/with-xvfb.sh, which
# gives a private Xvfb with openbox): packlead on Linux, or packlead.exe under Wine. The program
# prints nothing while it runs, so the script watches it as a user would: window titles and
# properties, screenshots and the colours of their pixels, and the exit code. It drives it with
# xdotool.
#
#   packlead_desktop_test.sh linux PACKLEAD [FAILURE_DIR]
#   packlead_desktop_test.sh wine PACKLEAD.EXE WINE-RUN.SH WINE-PREFIX [FAILURE_DIR]
#
# WINE-RUN.SH (tools/wine-run.sh) starts the program in the Wine prefix WINE-PREFIX. FAILURE_DIR
# (default: the temporary folder) receives the screenshot of a failed check,
# packlead_linux_failure.png or packlead_wine_failure.png.
# Exit code 0 on success, 1 on failure, 77 when a tool is missing (CTest counts that as skipped).
#
# Both platforms go through the same steps, each platform its own list of them (linux_checks,
# wine_checks); only the start of the program, the keys that answer the close question and how
# long the first window may take differ besides.
#
# Layout facts the checks rely on (the bar height H and the cell width are measured from the first
# screenshot, as the caption font differs: Tahoma under Wine): both bars are H tall; a bar's items
# sit in cells `cell` px wide, each inset by H / 8; with the keys shown the right info pane is 160 px
# wide and the diagram is (0, 3H, w - 160, h - 6H), without them (0, H, w, h - 2H); dogs sit in
# slots of 25 px from the diagram's left edge while they are few, each a 20 x 20 square 5 px into
# its slot.
set -u

usage="usage: packlead_desktop_test.sh linux PACKLEAD [FAILURE_DIR]
       packlead_desktop_test.sh wine PACKLEAD.EXE WINE-RUN.SH WINE-PREFIX [FAILURE_DIR]"
platform=${1:-}
case "$platform" in
linux)
  [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
  packlead=$2
  failure_dir=${3:-${TMPDIR:-/tmp}}
  program_name=packlead
  # start_program runs it in the background: exec makes the program itself the process it watches.
  launch() { exec "$packlead" "$@"; }
  first_window_limit=5
  yes_key=alt+y   # GTK's question: the buttons' mnemonics
  no_key=alt+n
  ;;
wine)
  [ $# -ge 4 ] || { echo "$usage" >&2; exit 2; }
  packlead=$2
  wine_run=$3
  prefix=$4
  failure_dir=${5:-${TMPDIR:-/tmp}}
  program_name=packlead.exe
  launch() { exec sh "$wine_run" "$prefix" "$packlead" "$@" </dev/null; }
  # The first start of a Wine session also starts Wine's desktop process.
  first_window_limit=30
  yes_key=y       # a message box: the answers' letters
  no_key=n
  ;;
*)
  echo "$usage" >&2
  exit 2
  ;;
esac

# shellcheck source-path=SCRIPTDIR source=../support/shell_test.sh
source "$(dirname "$0")/../support/shell_test.sh"
need_tools packlead_desktop_test xdotool xwininfo xprop import convert
[ -n "${DISPLAY:-}" ] || { echo "packlead_desktop_test: no DISPLAY (run it inside tools/with-xvfb.sh)" >&2; exit 2; }
make_work "packlead-$platform-test"
failure_shot="$failure_dir/packlead_${platform}_failure.png"
failure_details() {
  [ -s "$work/err" ] && { echo "--- $program_name standard error:"; cat "$work/err"; }
  return 0
}

# --- Fixed facts -------------------------------------------------------------------------------
main_title='Packlead>* : Action view'
narrative_title='Packlead>* : Narrative'
history_title='Packlead>* : History view'
read -r screen_w screen_h <<<"$(screen_size)"
client_w=1240
client_h=900
[ "$screen_w" -ge $((client_w + 20)) ] && [ "$screen_h" -ge $((client_h + 60)) ] ||
  { echo "packlead_desktop_test: the screen ${screen_w} x ${screen_h} is too small" >&2; exit 77; }

bar_colour='#DCDCFF'        # the window scheme's background, behind the bars' cells
face='#DCE6FF'              # a button's face
face_pressed='#FFFFFF'      # a pressed or latched button's face
outline_enabled='#000000'   # a button's outline and caption
outline_disabled='#B4B4B4'
pane_colour='#F0F0CD'       # the info panes
diagram_colour='#FFFFDC'    # the diagram's background
guide_colour='#DCDCDC'      # its two guide lines
olive='#787800'             # the dogs' outlines
fresh_dog='#C8C8C8'         # a dog without strokes
halo='#000000'              # the ring around the followed dog
latched_face='#FFFFFF'      # the history view's "<<" button while the view follows the live feed
released_face='#DCE6FF'     # and while it stays at a position

# --- Starting and ending -----------------------------------------------------------------------

# A button of a bar: the client point of its face (clear of the outline, the sunken lines and the
# caption) and of its left outline. Cells are counted from 0; the bottom bar is "bottom".
face_of() { echo $((margin + $1 * cell + 4)) $((${2:-0} + margin + 4)); }
outline_of() { echo $((margin + $1 * cell)) $((${2:-0} + margin + H / 2 - 4)); }

# Reads the main window's client origin and size into main_x, main_y, w and h.
main_geometry() { read -r main_x main_y w h <<<"$(window_geometry "$main_window")"; }

# The main window has the asked size, and the bottom bar's background at its lower right corner
# shows that the new size is painted.
main_painted() {
  main_geometry
  [ "$w" = "$client_w" ] && [ "$h" = "$client_h" ] && take_shot && [ "$(pixel $((w - 2)) $((h - 2)))" = "$bar_colour" ]
}

# Starts the program with the seed, waits for its main window, gives it a size at which both bars
# fit, and waits until the first paint of that size is on the screen.
start_packlead() {
  park_pointer
  start_program launch --seed "$1"
  main_window=$(wait_window "$main_title" "$first_window_limit") ||
    fail "no window titled '$main_title' within $first_window_limit s"
  xdotool windowmove --sync "$main_window" 0 0 >/dev/null 2>&1
  xdotool windowsize --sync "$main_window" "$client_w" "$client_h" >/dev/null 2>&1
  focus_window "$main_window"
  wait_until 5 "the main window did not take the size ${client_w} x ${client_h}" main_painted
  park_pointer
}

# Closes the main window with the window manager's close key and waits for the question, which has
# the main window's title.
questions_open() { [ "$(count_windows "$main_title")" -ge 2 ]; }
ask_close() {
  focus_window "$main_window"
  xdotool key --clearmodifiers alt+F4
  wait_until 5 "closing the main window asked no question" questions_open
  sleep 0.3  # the question must have the keyboard before its answer is typed
}

# Answers yes and checks that the process ends by itself with exit code 0 and wrote nothing: a
# toolkit warning or a sanitizer's report would show up on standard error.
close_with_yes() {
  ask_close
  xdotool key "$yes_key"
  program_ends 10 "$program_name did not end after the answer yes"
  [ "$program_status" -eq 0 ] || fail "$program_name ended with exit code $program_status after the answer yes"
  [ -s "$work/err" ] && fail "$program_name wrote to standard error"
  return 0
}

# The history window's client origin relative to the main window's (hx0, hy0) and its size (hw, hh):
# the helpers take main window coordinates, so a history point (x, y) is ($((hx0 + x)), $((hy0 + y))).
history_geometry() {
  local x y
  read -r x y hw hh <<<"$(window_geometry "$history")"
  hx0=$((x - main_x)); hy0=$((y - main_y))
}

# The history window shows its bars: the empty top bar gives the bar height hb, and the bottom bar's
# background at the lower right corner shows the size is painted (and it is WANT_W x WANT_H if given).
history_painted() {
  history_geometry
  [ -z "${1:-}" ] || { [ "$hw" = "$1" ] && [ "$hh" = "$2" ]; } || return 1
  take_shot
  hb=$(colours_in $((hx0 + hw / 2)) "$hy0" 1 80 | awk -v c="$pane_colour" '$0 != c {print NR - 1; exit}')
  [ -n "$hb" ] && [ "$hb" -gt 8 ] && [ "$(pixel $((hx0 + hw - 2)) $((hy0 + hh - 2)))" = "$pane_colour" ]
}

# Opens the history window with H in the main window, places it over the main window (with the size
# W x H if given) and measures it; sets the points of its "<<" button, scrolling view and scale.
open_history() {
  focus_window "$main_window"
  xdotool key h
  history=$(wait_window "$history_title") || fail "H opened no window titled '$history_title'"
  xdotool windowmove --sync "$history" 300 150 >/dev/null 2>&1
  [ $# -eq 0 ] || xdotool windowsize --sync "$history" "$1" "$2" >/dev/null 2>&1
  focus_window "$history"
  wait_until 5 "the history window shows no bars${1:+ at the size $1 x $2}" history_painted "$@"
  echo "history layout: ${hw} x ${hh}, bar height $hb"
  # The "<<" button fills the right column of the cursor band, under the compressed view's 70 px.
  sync_x=$((hx0 + hw - 25 + 4)); sync_y=$((hy0 + hb + 70 + 4))
  # The scrolling view from clear of the scale on its left up to the "<<" column.
  view_x=$((hx0 + 60)); view_y=$((hy0 + hb + 95 + 20)); view_w=$((hw - 60 - 25)); view_h=$((hh - 2 * hb - 95 - 40))
  # The scrolling view's scale labels, in the left column.
  scale_x=$hx0; scale_y=$((hy0 + hb + 95)); scale_w=20; scale_h=$((hh - 2 * hb - 95))
}

# --- The steps ---------------------------------------------------------------------------------

# Help, bad arguments and no display, without a window.
check_command_line() {
  begin "command line"
  local status arguments named
  timeout 10 "$packlead" --help >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 0 ] || fail "--help exited with $status"
  grep -q "^Usage: packlead" "$work/out" && grep -q -- "--seed N" "$work/out" || fail "--help printed no usage"
  [ -s "$work/err" ] && fail "--help wrote to standard error"

  # Each bad argument gives exit code 2 and one line on standard error that names it.
  while IFS='|' read -r arguments named; do
    # shellcheck disable=SC2086  # the arguments are split on purpose
    timeout 10 "$packlead" $arguments >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" -eq 2 ] || fail "'packlead $arguments' exited with $status, not 2"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "'packlead $arguments' wrote $(wc -l <"$work/err") lines, not 1"
    grep -qF -- "$named" "$work/err" || fail "'packlead $arguments' did not name '$named': $(cat "$work/err")"
    [ -s "$work/out" ] && fail "'packlead $arguments' wrote to standard output"
  done <<'EOF'
--seed x|'x'
--seed 4294967296|'4294967296'
--seed|--seed
--bogus|'--bogus'
--seed 5 extra|'extra'
EOF

  # Without a display it says so in one line and exits with 1.
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$packlead" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 1 ] || fail "without a display packlead exited with $status, not 1"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "without a display packlead wrote $(wc -l <"$work/err") lines, not 1"
  : >"$work/err"
}

# The first run of seed 5: the title (checked by start_packlead), the drawn 32 x 32 icon with its
# two yellows (which Wine hands to the window manager as _NET_WM_ICON too), the layout, and the
# stopped state at start.
check_start_up() {
  begin "start-up"
  start_packlead 5
  icon=$(xprop -id "$main_window" -notype -f _NET_WM_ICON 32c _NET_WM_ICON)
  grep -q "^_NET_WM_ICON = 32, 32," <<<"$icon" || fail "no 32 x 32 icon (_NET_WM_ICON): $(head -c 80 <<<"$icon")"
  grep -q "4293644800" <<<"$icon" && grep -q "4294960640" <<<"$icon" ||
    fail "the icon lacks its body (235, 210, 0) or its snout (255, 230, 0)"

  # The bar height: the top bar's background reaches down to the right info pane.
  H=$(colours_in $((client_w - 2)) 0 1 80 | awk -v c="$pane_colour" '$0 == c {print NR - 1; exit}')
  [ -n "$H" ] && [ "$H" -gt 8 ] || fail "no bar above the right info pane"
  margin=$((H / 8))
  # The cell width: the second button's outline starts one cell to the right of the first's.
  cell=$(colours_in 0 $((margin + 4)) 300 1 |
    awk -v c="$bar_colour" -v from=$((margin + 20)) -v m="$margin" \
      'NR - 1 > from && $0 != c && previous == c {print NR - 1 - m; exit} {previous = $0}')
  [ -n "$cell" ] && [ "$cell" -gt 20 ] || fail "no second button in the top bar"
  [ $((11 * cell + margin)) -le "$client_w" ] || fail "the bars' 11 cells of $cell px do not fit in $client_w px"
  echo "layout: bar height $H, cell $cell, margin $margin"

  bottom=$((client_h - H))
  diagram_x=0; diagram_y=$((3 * H)); diagram_w=$((client_w - 160)); diagram_h=$((client_h - 6 * H))
  stats_x=$((3 * cell)); stats_w=$((6 * cell))   # the bottom bar's statistics, cells 3 to 8
  delay_x=$((4 * cell))                          # the top bar's delay text, cell 4

  # Stopped at start: Stop is latched and disabled, Run is up; the diagram's background is there.
  local x y
  read -r x y <<<"$(face_of 0)"; [ "$(pixel "$x" "$y")" = "$face_pressed" ] || fail "Stop is not latched at start"
  read -r x y <<<"$(outline_of 0)"; [ "$(pixel "$x" "$y")" = "$outline_disabled" ] || fail "Stop is not disabled at start"
  read -r run_x run_y <<<"$(face_of 2)"; [ "$(pixel "$run_x" "$run_y")" = "$face" ] || fail "Run is not up at start"
  [ "$(pixel $((diagram_x + 2)) $((diagram_y + 2)))" = "$diagram_colour" ] || fail "no diagram background at its top left corner"
  crop "$stats_x" "$bottom" "$stats_w" "$H" "$work/stats-start"
  crop "$delay_x" 0 "$cell" "$H" "$work/delay-start"
}

# GTK hands the window manager the one 32 x 32 image the program draws.
check_one_icon_image() {
  [ "$(tr ',' '\n' <<<"$icon" | wc -l)" -eq $((2 + 32 * 32)) ] || fail "the icon property holds more than one 32 x 32 image"
}

# J, then S twice, from the start: each changes the diagram. Writes the final diagram to
# $work/diagram-after-SUFFIX and the statistics after J and after the steps to $work/stats-*-SUFFIX.
jump_and_two_steps() {
  local suffix=$1 area=("$diagram_x" "$diagram_y" "$diagram_w" "$diagram_h")
  settle "${area[@]}" "$work/diagram-start-$suffix"
  xdotool key j
  wait_change "${area[@]}" "$work/diagram-start-$suffix" "$work/diagram-jump-$suffix" "the diagram after J" 60
  settle "${area[@]}" "$work/diagram-jump-$suffix"
  crop "$stats_x" "$bottom" "$stats_w" "$H" "$work/stats-jump-$suffix"
  xdotool key s
  wait_change "${area[@]}" "$work/diagram-jump-$suffix" "$work/diagram-step-$suffix" "the diagram after the first S"
  settle "${area[@]}" "$work/diagram-step-$suffix"
  xdotool key s
  wait_change "${area[@]}" "$work/diagram-step-$suffix" "$work/diagram-after-$suffix" "the diagram after the second S"
  settle "${area[@]}" "$work/diagram-after-$suffix"
  crop "$stats_x" "$bottom" "$stats_w" "$H" "$work/stats-steps-$suffix"
}

# J runs 500000 encounters and shows the last, each S one more: the diagram changes every time, the
# statistics leave their "---" and the encounter count goes on.
check_jump_and_steps() {
  begin "J, S, S"
  jump_and_two_steps 1
  cmp -s "$work/stats-start" "$work/stats-jump-1" && fail "the statistics did not change after J"
  cmp -s "$work/stats-jump-1" "$work/stats-steps-1" && fail "the encounter count did not change after S"
  return 0
}

# Slower (left) then Faster (right): the delay text leaves "---" and changes again.
check_arrow_keys() {
  begin "arrow keys"
  xdotool key Left
  wait_change "$delay_x" 0 "$cell" "$H" "$work/delay-start" "$work/delay-slower" "the delay text after Left"
  [ "$(ink_in "$work/delay-slower" "$cell" "$H" "$bar_colour")" -gt "$(ink_in "$work/delay-start" "$cell" "$H" "$bar_colour")" ] ||
    fail "the delay text did not grow from '---' after Left"
  xdotool key Right
  wait_change "$delay_x" 0 "$cell" "$H" "$work/delay-slower" "$work/delay-back" "the delay text after Right"
}

# The space bar runs: Run latches and the diagram moves on by itself; it stops again.
check_space_bar() {
  begin "space bar"
  local x y area=("$diagram_x" "$diagram_y" "$diagram_w" "$diagram_h")
  xdotool key space
  wait_pixel "$run_x" "$run_y" "$face_pressed" "Run did not latch after the space bar" 2
  # Run shows pressed from the key's press on; the animation starts with its release, so Stop is
  # waited for as well.
  read -r x y <<<"$(face_of 0)"; wait_pixel "$x" "$y" "$face" "Stop stayed latched while running" 2
  crop "${area[@]}" "$work/diagram-running"
  wait_change "${area[@]}" "$work/diagram-running" "$work/diagram-ran" "the running diagram" 3
  xdotool key space
  wait_pixel "$run_x" "$run_y" "$face" "Run stayed latched after the second space bar" 2
  read -r x y <<<"$(face_of 0)"; [ "$(pixel "$x" "$y")" = "$face_pressed" ] || fail "Stop is not latched after stopping"
  # Stopped means still: nothing moves over two timer intervals of 500 ms.
  settle "${area[@]}" "$work/diagram-stopped"
  sleep 1.1
  take_shot
  crop "${area[@]}" "$work/diagram-still"
  cmp -s "$work/diagram-stopped" "$work/diagram-still" || fail "the diagram moved after the animation was stopped"
}

# B latches Boss changes and releases it; Births/deaths (D) also latches Boss changes and disables
# it; off again, both are up and enabled.
check_b_and_d() {
  begin "B and D"
  local boss_x boss_y births_x births_y boss_line_x boss_line_y
  read -r boss_x boss_y <<<"$(face_of 8)"
  read -r births_x births_y <<<"$(face_of 9)"
  read -r boss_line_x boss_line_y <<<"$(outline_of 8)"
  xdotool key b
  wait_pixel "$boss_x" "$boss_y" "$face_pressed" "B did not latch Boss changes"
  xdotool key b
  wait_pixel "$boss_x" "$boss_y" "$face" "the second B did not release Boss changes"
  xdotool key d
  wait_pixel "$births_x" "$births_y" "$face_pressed" "D did not latch Births/deaths"
  # The buttons may reach the screen in different frames: each is waited for.
  wait_pixel "$boss_x" "$boss_y" "$face_pressed" "D did not latch Boss changes"
  wait_pixel "$boss_line_x" "$boss_line_y" "$outline_disabled" "D did not disable Boss changes"
  xdotool key d
  wait_pixel "$births_x" "$births_y" "$face" "the second D did not release Births/deaths"
  wait_pixel "$boss_x" "$boss_y" "$face" "Boss changes stayed latched after the second D"
  wait_pixel "$boss_line_x" "$boss_line_y" "$outline_enabled" "Boss changes stayed disabled"
}

# K hides the panes: the diagram's background and its upper guide line reach the right edge; a
# second K brings them back. Leaves pane_x and pane_y at a point of the right pane.
check_k() {
  begin "K"
  pane_x=$((client_w - 5)); pane_y=$((client_h / 2))
  [ "$(pixel "$pane_x" "$pane_y")" = "$pane_colour" ] || fail "no right info pane before K"
  xdotool key k
  wait_pixel "$pane_x" "$pane_y" "$diagram_colour" "K did not hide the right info pane"
  local wide_h=$((client_h - 2 * H))
  local upper_guide=$((H + wide_h / 2 - wide_h / 4))
  [ "$(pixel "$pane_x" "$upper_guide")" = "$guide_colour" ] || fail "the upper guide line does not reach the right edge after K"
  [ "$(pixel $((client_w / 2)) $((H + 5)))" = "$diagram_colour" ] || fail "the top info pane stayed after K"
  xdotool key k
  wait_pixel "$pane_x" "$pane_y" "$pane_colour" "the second K did not bring the right info pane back"
  [ "$(pixel $((diagram_w - 5)) $((diagram_y + diagram_h / 2 - diagram_h / 4)))" = "$guide_colour" ] ||
    fail "the diagram did not go back beside the right pane after the second K"
}

# N opens the narrative, one window of its own over the right half of the main window.
check_narrative() {
  begin "N opens the narrative"
  focus_window "$main_window"
  xdotool key n
  narrative=$(wait_window "$narrative_title") || fail "N opened no window titled '$narrative_title'"
  focus_window "$narrative"
  wait_pixel_not "$pane_x" "$pane_y" "$pane_colour" "the narrative window does not cover the right pane"
  [ "$(count_windows "$narrative_title")" -eq 1 ] || fail "N opened $(count_windows "$narrative_title") narrative windows"
}

# A in the narrative window brings the main window back to the top and activates it.
check_a_in_narrative() {
  begin "A in the narrative window"
  xdotool key a
  wait_pixel "$pane_x" "$pane_y" "$pane_colour" "A in the narrative window did not bring the main window to the top"
  is_active "$main_window" || fail "A did not make the main window the active one"
}

# The space bar in the narrative window runs and stops the animation.
check_space_in_narrative() {
  begin "space in the narrative window"
  focus_window "$narrative"
  xdotool key space
  wait_pixel "$run_x" "$run_y" "$face_pressed" "the space bar in the narrative window did not run" 2
  xdotool key space
  wait_pixel "$run_x" "$run_y" "$face" "the space bar in the narrative window did not stop" 2
}

# R enables OK, 5 and a click on OK reset to five dogs: each of the first five 25-px slots holds
# one fresh square (18 x 18 inside its outline), and nothing is drawn right of them.
check_reset_to_five() {
  begin "R, 5, OK"
  focus_window "$main_window"
  local ok_x ok_y ok_line_x ok_line_y i n rest_x rest_w
  read -r ok_x ok_y <<<"$(face_of 2 "$bottom")"
  read -r ok_line_x ok_line_y <<<"$(outline_of 2 "$bottom")"
  take_shot
  [ "$(pixel "$ok_line_x" "$ok_line_y")" = "$outline_disabled" ] || fail "OK is enabled before R"
  xdotool key r
  wait_pixel "$ok_line_x" "$ok_line_y" "$outline_enabled" "R did not enable OK"
  xdotool type --delay 40 "5"
  click_at "$((ok_x + 8))" "$((ok_y + 6))"
  park_pointer  # no tooltip over what the next screenshots show
  wait_pixel "$ok_line_x" "$ok_line_y" "$outline_disabled" "the click on OK did not end the reset"
  settle "$diagram_x" "$diagram_y" "$diagram_w" "$diagram_h" "$work/diagram-reset"
  for i in 0 1 2 3 4; do
    n=$(count_colour $((diagram_x + 25 * i)) "$diagram_y" 25 "$diagram_h" "$fresh_dog")
    [ "$n" -eq 324 ] || fail "after R, 5, OK slot $i holds $n pixels of a fresh dog, not one square's 324"
  done
  rest_x=$((diagram_x + 125)); rest_w=$((diagram_w - 125))
  [ "$(count_colour "$rest_x" "$diagram_y" "$rest_w" "$diagram_h" "$olive")" -eq 0 ] || fail "after R, 5, OK more than 5 dogs are drawn"
  [ "$(count_colour "$rest_x" "$diagram_y" "$rest_w" "$diagram_h" "$fresh_dog")" -eq 0 ] || fail "after R, 5, OK more than 5 dogs are drawn"
}

# A click on the first dog opens its information window and gives it the black halo; the main
# window's keys work in that window too: S steps (the count leaves 0).
halo_drawn() { take_shot; [ "$(count_colour 0 "$diagram_y" 60 "$diagram_h" "$halo")" -gt 0 ]; }
check_dog_click() {
  begin "a click on a dog"
  # The first dog's square, found by its pixels: its top row in the middle of slot 0.
  local column
  column=$(convert "$shot" -crop "1x${diagram_h}+$((main_x + diagram_x + 15))+$((main_y + diagram_y))" +repage \
    -depth 8 txt:- | awk -v c="$fresh_dog" 'index($0, c) {split($1, p, /[,:]/); print p[2]; exit}')
  [ -n "$column" ] || fail "no dog's square in the first slot"
  [ "$(count_colour 0 "$diagram_y" 60 "$diagram_h" "$halo")" -eq 0 ] || fail "a halo before any click"
  click_at $((diagram_x + 15)) $((diagram_y + column + 10))
  park_pointer
  info=$(wait_window 'Dog info.') || fail "the click on a dog opened no window titled 'Dog info.'"
  wait_until 3 "no halo around the clicked dog" halo_drawn
  focus_window "$info"
  crop "$stats_x" "$bottom" "$stats_w" "$H" "$work/stats-reset"
  xdotool key s
  wait_change "$stats_x" "$bottom" "$stats_w" "$H" "$work/stats-reset" "$work/stats-info-step" \
    "the statistics after S in the dog information window"
}

# The dog information window's frame has neither a minimise nor a maximise box, and offers neither
# action: the Motif hints (flags, functions, decorations) leave those bits out and do not ask for
# everything.
check_info_frame() {
  local hints functions decorations
  hints=$(xprop -id "$info" _MOTIF_WM_HINTS | sed -n 's/^.* = //p' | tr -d ' ')
  IFS=, read -r _ functions decorations _ <<<"$hints"
  [ -n "$decorations" ] || fail "the dog information window asks for no frame of its own ('$hints')"
  # Functions: all 0x1, minimise 0x8, maximise 0x10; decorations: all 0x1, minimise 0x20, maximise 0x40.
  [ $((functions & 0x19)) -eq 0 ] || fail "the dog information window offers minimise or maximise ('$hints')"
  [ $((decorations & 0x61)) -eq 0 ] || fail "the dog information window's frame has a minimise or maximise box ('$hints')"
}

# H opens the history view, which follows the live feed: its "<<" button is latched.
check_history_opens() {
  begin "H opens the history view"
  open_history "$@"
  wait_pixel "$sync_x" "$sync_y" "$latched_face" "'<<' is not latched in a new history view"
  [ "$(count_windows "$history_title")" -eq 1 ] || fail "H opened $(count_windows "$history_title") history windows"
}

# The answer no keeps the program and its window; yes ends it with exit code 0, the owned windows
# still open.
one_main_window() { [ "$(count_windows "$main_title")" -eq 1 ]; }
check_closing() {
  begin "closing"
  ask_close
  xdotool key "$no_key"
  wait_until 5 "the question stayed after the answer no" one_main_window
  sleep 0.3
  kill -0 "$watched_pid" 2>/dev/null || fail "$program_name ended after the answer no"
  xwininfo -id "$main_window" | grep -q IsViewable || fail "the answer no did not keep the main window"
  close_with_yes
}

# The second and third runs: the same seed and keys give the same pictures again; another seed
# starts with another picture.
check_seeds() {
  begin "the same seed again"
  start_packlead 5
  jump_and_two_steps 2
  cmp -s "$work/diagram-start-1" "$work/diagram-start-2" || fail "seed 5 started with another picture the second time"
  cmp -s "$work/diagram-after-1" "$work/diagram-after-2" || fail "J, S, S with seed 5 gave another picture the second time"
  close_with_yes

  begin "another seed"
  start_packlead 6
  settle "$diagram_x" "$diagram_y" "$diagram_w" "$diagram_h" "$work/diagram-start-3"
  cmp -s "$work/diagram-start-1" "$work/diagram-start-3" && fail "seeds 5 and 6 started with the same picture"
  close_with_yes
}

# The fourth run: the history view at 900 x 600, followed through H again, the running animation,
# J, a drag, Y, the scale keys, A and its closing.
no_history_window() { [ "$(count_windows "$history_title")" -eq 0 ]; }
check_history_view() {
  begin "the fourth run"
  start_packlead 5
  check_history_opens 900 600

  begin "H again raises it"
  # The main window, activated, covers the history window; H brings that one back, no second one.
  focus_window "$main_window"
  wait_pixel_not "$sync_x" "$sync_y" "$latched_face" "the main window does not cover the history window"
  xdotool key h
  wait_pixel "$sync_x" "$sync_y" "$latched_face" "the second H did not bring the history window to the top"
  [ "$(count_windows "$history_title")" -eq 1 ] || fail "the second H opened another history window"

  begin "the view follows the running animation"
  # The Dog Action keys work in the history window: the space bar runs, and the step chart grows in
  # from the right.
  local view=("$view_x" "$view_y" "$view_w" "$view_h") scale=("$scale_x" "$scale_y" "$scale_w" "$scale_h")
  focus_window "$history"
  crop "${view[@]}" "$work/history-start"
  xdotool key space
  wait_pixel "$run_x" "$run_y" "$face_pressed" "the space bar in the history window did not run" 2
  wait_change "${view[@]}" "$work/history-start" "$work/history-ran" "the scrolling view while running" 5
  xdotool key space
  wait_pixel "$run_x" "$run_y" "$face" "the second space bar in the history window did not stop" 2

  begin "J in the history view"
  settle "${view[@]}" "$work/history-ran"
  xdotool key j
  wait_change "${view[@]}" "$work/history-ran" "$work/history-jump" "the scrolling view after J" 60
  settle "${view[@]}" "$work/history-jump"
  [ "$(pixel "$sync_x" "$sync_y")" = "$latched_face" ] || fail "'<<' is not latched after J"

  begin "a drag stops following, Y follows again"
  # A slow drag to the right shows older encounters; its last move is one pixel, so no fling starts.
  local grab_x=$((view_x + view_w / 3)) grab_y=$((view_y + view_h / 2)) i
  move_to "$grab_x" "$grab_y"
  xdotool mousedown 1
  for i in $(seq 1 20); do xdotool mousemove "$((main_x + grab_x + 10 * i))" "$((main_y + grab_y))"; sleep 0.02; done
  xdotool mousemove "$((main_x + grab_x + 201))" "$((main_y + grab_y))"
  sleep 0.2
  xdotool mouseup 1
  park_pointer
  wait_pixel "$sync_x" "$sync_y" "$released_face" "the drag did not release '<<'"
  wait_change "${view[@]}" "$work/history-jump" "$work/history-dragged" "the scrolling view after the drag"
  xdotool key y
  wait_pixel "$sync_x" "$sync_y" "$latched_face" "Y did not latch '<<'"
  wait_change "${view[@]}" "$work/history-dragged" "$work/history-followed" "the scrolling view after Y"

  begin "up and down change the scale"
  settle "${scale[@]}" "$work/scale-start"
  settle "${view[@]}" "$work/history-followed"
  xdotool key Up
  wait_change "${scale[@]}" "$work/scale-start" "$work/scale-up" "the scale after Up"
  wait_change "${view[@]}" "$work/history-followed" "$work/history-up" "the scrolling view after Up"
  xdotool key Down
  wait_change "${scale[@]}" "$work/scale-up" "$work/scale-down" "the scale after Down"
  settle "${scale[@]}" "$work/scale-down"
  cmp -s "$work/scale-start" "$work/scale-down" || fail "Up then Down did not give the first scale back"

  begin "A brings the Dog Action view back"
  focus_window "$history"
  xdotool key a
  wait_until 3 "A in the history window did not activate the main window" is_active "$main_window"
  wait_pixel_not "$sync_x" "$sync_y" "$latched_face" "A did not bring the main window over the history window"

  begin "closing the history view"
  # The window manager's close key ends the history window alone, without a question; H opens a new
  # one that follows the live feed again.
  focus_window "$history"
  xdotool key --clearmodifiers alt+F4
  wait_until 5 "the history window did not close" no_history_window
  sleep 0.3
  kill -0 "$watched_pid" 2>/dev/null || fail "$program_name ended when the history window closed"
  [ "$(windows_named "$main_title" | wc -l)" -eq 1 ] || fail "closing the history window asked a question"
  open_history 900 600
  wait_pixel "$sync_x" "$sync_y" "$latched_face" "'<<' is not latched in the reopened history view"
  [ "$(count_windows "$history_title")" -eq 1 ] || fail "H opened $(count_windows "$history_title") history windows after the close"
  close_with_yes
}

# The fifth run, on a display scaled by 2: everything is twice as large, the bars twice as high in
# screen pixels, and every pixel of the window's picture is a sharp 2 x 2 block (halving the picture
# by sampling and doubling it again gives it back unchanged; a blended, blurred edge would not
# survive that).
scaled_bar_found() {
  main_geometry
  take_shot
  H2=$(colours_in $((w - 4)) 0 1 200 | awk -v c="$pane_colour" '$0 == c {print NR - 1; exit}')
  [ -n "$H2" ] && [ "$H2" -gt 0 ]
}
check_scale_2() {
  begin "GDK_SCALE=2"
  park_pointer
  GDK_SCALE=2 start_program launch --seed 5
  main_window=$(wait_window "$main_title") || fail "no window titled '$main_title' at scale 2"
  xdotool windowmove --sync "$main_window" 0 0 >/dev/null 2>&1
  focus_window "$main_window"
  wait_until 5 "no bar above the right info pane at scale 2" scaled_bar_found
  [ "$H2" -eq $((2 * H)) ] || fail "the bar is $H2 screen pixels high at scale 2, not twice $H"
  crop 0 0 400 $((2 * H2)) "$work/scaled"
  convert -size "400x$((2 * H2))" -depth 8 "rgb:$work/scaled" -sample 50% -sample 200% -depth 8 "rgb:$work/resampled"
  cmp -s "$work/scaled" "$work/resampled" || fail "the picture at scale 2 is not made of sharp 2 x 2 blocks"
  close_with_yes
}

# --- The runs ------------------------------------------------------------------------------------
# Each platform's steps, in order. Linux also checks the command line, the icon's single image, B
# and D, the narrative window's keys, the dog information window's frame, the whole history view and
# a scaled display; under Wine the history view is opened in the first run.
linux_checks=(command_line start_up one_icon_image jump_and_steps arrow_keys space_bar b_and_d k narrative
              a_in_narrative space_in_narrative reset_to_five dog_click info_frame closing seeds history_view
              scale_2)
wine_checks=(start_up jump_and_steps arrow_keys space_bar k reset_to_five dog_click narrative history_opens
             closing seeds)
if [ "$platform" = linux ]; then checks=("${linux_checks[@]}"); else checks=("${wine_checks[@]}"); fi
for check in "${checks[@]}"; do
  "check_$check"
done

echo "ok ($program_name on $platform, ${SECONDS} s)"
