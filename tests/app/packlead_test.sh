#!/usr/bin/env bash
# End-to-end tests of the packlead program on a real display (run inside tools/with-xvfb.sh, which
# gives a private Xvfb with openbox). The program prints nothing while it runs, so the script watches
# it as a user would: window titles and properties, screenshots and the colours of their pixels, and
# the exit code. It drives it with xdotool.
#
#   packlead_test.sh PACKLEAD [FAILURE_DIR]
#
# FAILURE_DIR (default: the temporary folder) receives the screenshot of a failed check.
# Exit code 0 on success, 1 on failure, 77 when a tool is missing (CTest counts that as skipped).
#
# Layout facts the checks rely on (the bar height H and the cell width are measured from the first
# screenshot): both bars are H tall; a bar's items sit in cells `cell` px wide, each inset by H / 8;
# with the keys shown the right info pane is 160 px wide and the diagram is (0, 3H, w - 160, h - 6H),
# without them (0, H, w, h - 2H); dogs sit in slots of 25 px from the diagram's left edge while they
# are few, each a 20 x 20 square 5 px into its slot.
set -u

packlead=${1:?usage: packlead_test.sh PACKLEAD [FAILURE_DIR]}
failure_dir=${2:-${TMPDIR:-/tmp}}

for tool in xdotool xwininfo xprop import convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "packlead_test: $tool is not installed" >&2
    exit 77
  fi
done

test_name=packlead-test
program_name=packlead
# shellcheck source=desktop_checks.sh
source "$(dirname "$0")/desktop_checks.sh"

# --- Starting and ending -----------------------------------------------------------------------

# Starts packlead with the seed, waits for its main window, gives it a size at which both bars fit,
# and waits until the first paint of that size is on the screen.
start_packlead() {
  park_pointer
  "$packlead" --seed "$1" >"$work/out" 2>"$work/err" &
  pid=$!
  main_window=$(wait_window "$main_title") || fail "no window titled '$main_title'"
  xdotool windowmove --sync "$main_window" 0 0 >/dev/null 2>&1
  xdotool windowsize --sync "$main_window" "$client_w" "$client_h" >/dev/null 2>&1
  focus_window "$main_window"
  local limit=$((SECONDS + 5)) geometry
  while :; do
    geometry=$(xwininfo -id "$main_window")
    main_x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry")
    main_y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry")
    w=$(awk '/^ *Width:/ {print $2}' <<<"$geometry")
    h=$(awk '/^ *Height:/ {print $2}' <<<"$geometry")
    if [ "$w" = "$client_w" ] && [ "$h" = "$client_h" ]; then
      take_shot
      # The bottom bar's background at the lower right corner shows the new size is painted.
      [ "$(pixel $((w - 2)) $((h - 2)))" = "$bar_colour" ] && break
    fi
    [ "$SECONDS" -ge "$limit" ] && fail "the main window did not take the size ${client_w} x ${client_h}"
    alive
    sleep 0.05
  done
  park_pointer
}

# Closes the main window with the window manager's close key and waits for the question.
ask_close() {
  focus_window "$main_window"
  xdotool key --clearmodifiers alt+F4
  local limit=$((SECONDS + 5))
  until [ "$(windows_named "$main_title" | wc -l)" -ge 2 ]; do
    [ "$SECONDS" -ge "$limit" ] && { take_shot; fail "closing the main window asked no question"; }
    alive
    sleep 0.05
  done
  sleep 0.2  # the question must have the keyboard before its mnemonic is typed
}

# Answers Yes and checks that the process ends by itself with exit code 0.
close_with_yes() {
  ask_close
  xdotool key alt+y
  local limit=$((SECONDS + 10))
  while kill -0 "$pid" 2>/dev/null; do
    [ "$SECONDS" -ge "$limit" ] && fail "packlead did not end after Yes"
    sleep 0.05
  done
  wait "$pid"
  local status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "packlead ended with exit code $status after Yes"
  # It prints nothing: a toolkit warning or a sanitizer's report would show up here.
  [ -s "$work/err" ] && fail "packlead wrote to standard error"
  return 0
}


# --- The command line --------------------------------------------------------------------------
begin "command line"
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

# --- Fixed facts -------------------------------------------------------------------------------
main_title='Packlead>* : Action view'
narrative_title='Packlead>* : Narrative'
read -r screen_w screen_h <<<"$(xwininfo -root | awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w, h}')"
client_w=1240
client_h=900
[ "$screen_w" -ge $((client_w + 20)) ] && [ "$screen_h" -ge $((client_h + 60)) ] ||
  { echo "packlead_test: the screen ${screen_w} x ${screen_h} is too small" >&2; exit 77; }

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

# --- First run: start-up, keys, owned windows, reset, a click on a dog, closing ------------------
begin "start-up"
start_packlead 5

# The title (checked by start_packlead) and the drawn 32 x 32 icon, with its two yellows.
icon=$(xprop -id "$main_window" -notype -f _NET_WM_ICON 32c _NET_WM_ICON)
grep -q "^_NET_WM_ICON = 32, 32," <<<"$icon" || fail "no 32 x 32 icon: $(head -c 80 <<<"$icon")"
[ "$(tr ',' '\n' <<<"$icon" | wc -l)" -eq $((2 + 32 * 32)) ] || fail "the icon property holds more than one 32 x 32 image"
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

# Stopped at start: Stop is latched and disabled, Run is up.
read -r x y <<<"$(face_of 0)"; [ "$(pixel "$x" "$y")" = "$face_pressed" ] || fail "Stop is not latched at start"
read -r x y <<<"$(outline_of 0)"; [ "$(pixel "$x" "$y")" = "$outline_disabled" ] || fail "Stop is not disabled at start"
read -r run_x run_y <<<"$(face_of 2)"; [ "$(pixel "$run_x" "$run_y")" = "$face" ] || fail "Run is not up at start"
crop "$stats_x" "$bottom" "$stats_w" "$H" "$work/stats-start"
crop "$delay_x" 0 "$cell" "$H" "$work/delay-start"

check_jump_and_steps
check_arrow_keys
check_space_bar

begin "B and D"
read -r boss_x boss_y <<<"$(face_of 8)"
read -r births_x births_y <<<"$(face_of 9)"
read -r boss_line_x boss_line_y <<<"$(outline_of 8)"
xdotool key b
wait_pixel "$boss_x" "$boss_y" "$face_pressed" "B did not latch Boss changes"
xdotool key b
wait_pixel "$boss_x" "$boss_y" "$face" "the second B did not release Boss changes"
# Births/deaths also latches Boss changes and disables it; off again, both are up and enabled.
xdotool key d
wait_pixel "$births_x" "$births_y" "$face_pressed" "D did not latch Births/deaths"
# The buttons may reach the screen in different frames: each is waited for.
wait_pixel "$boss_x" "$boss_y" "$face_pressed" "D did not latch Boss changes"
wait_pixel "$boss_line_x" "$boss_line_y" "$outline_disabled" "D did not disable Boss changes"
xdotool key d
wait_pixel "$births_x" "$births_y" "$face" "the second D did not release Births/deaths"
wait_pixel "$boss_x" "$boss_y" "$face" "Boss changes stayed latched after the second D"
wait_pixel "$boss_line_x" "$boss_line_y" "$outline_enabled" "Boss changes stayed disabled"

check_k

begin "N and A"
xdotool key n
narrative=$(wait_window "$narrative_title") || { take_shot; fail "N opened no window titled '$narrative_title'"; }
# The narrative covers the right half of the main window, over the right pane.
focus_window "$narrative"
wait_pixel_not "$pane_x" "$pane_y" "$pane_colour" "the narrative window does not cover the right pane"
xdotool key a
wait_pixel "$pane_x" "$pane_y" "$pane_colour" "A in the narrative window did not bring the main window to the top"
[ "$(xdotool getactivewindow)" = "$main_window" ] || fail "A did not make the main window the active one"

begin "space in the narrative window"
focus_window "$narrative"
xdotool key space
wait_pixel "$run_x" "$run_y" "$face_pressed" "the space bar in the narrative window did not run" 2
xdotool key space
wait_pixel "$run_x" "$run_y" "$face" "the space bar in the narrative window did not stop" 2

begin "R, 5, OK"
focus_window "$main_window"
read -r ok_x ok_y <<<"$(face_of 2 "$bottom")"
read -r ok_line_x ok_line_y <<<"$(outline_of 2 "$bottom")"
take_shot
[ "$(pixel "$ok_line_x" "$ok_line_y")" = "$outline_disabled" ] || fail "OK is enabled before R"
xdotool key r
wait_pixel "$ok_line_x" "$ok_line_y" "$outline_enabled" "R did not enable OK"
xdotool type --delay 40 "5"
click_at "$((ok_x + 8))" "$((ok_y + 6))"
wait_pixel "$ok_line_x" "$ok_line_y" "$outline_disabled" "the click on OK did not end the reset"
# Five dogs: each of the first five 25-px slots holds one fresh square (18 x 18 inside its outline),
# and nothing is drawn right of them.
take_shot
for i in 0 1 2 3 4; do
  n=$(count_colour $((diagram_x + 25 * i)) "$diagram_y" 25 "$diagram_h" "$fresh_dog")
  [ "$n" -eq 324 ] || fail "slot $i holds $n pixels of a fresh dog, not one square's 324"
done
rest_x=$((diagram_x + 125)); rest_w=$((diagram_w - 125))
[ "$(count_colour "$rest_x" "$diagram_y" "$rest_w" "$diagram_h" "$olive")" -eq 0 ] || fail "more than 5 dogs are drawn"
[ "$(count_colour "$rest_x" "$diagram_y" "$rest_w" "$diagram_h" "$fresh_dog")" -eq 0 ] || fail "more than 5 dogs are drawn"

begin "a click on a dog"
# The first dog's square: its top row in the middle of slot 0.
column=$(convert "$shot" -crop "1x${diagram_h}+$((main_x + diagram_x + 15))+$((main_y + diagram_y))" +repage \
  -depth 8 txt:- | awk -v c="$fresh_dog" 'index($0, c) {split($1, p, /[,:]/); print p[2]; exit}')
[ -n "$column" ] || fail "no square in the first slot"
[ "$(count_colour 0 "$diagram_y" 60 "$diagram_h" "$halo")" -eq 0 ] || fail "a halo before any click"
click_at $((diagram_x + 15)) $((diagram_y + column + 10))
info=$(wait_window 'Dog info.') || { take_shot; fail "the click on a dog opened no window titled 'Dog info.'"; }
# Its frame has neither a minimise nor a maximise box, and offers neither action: the Motif hints
# (flags, functions, decorations) leave those bits out and do not ask for everything.
hints=$(xprop -id "$info" _MOTIF_WM_HINTS | sed -n 's/^.* = //p' | tr -d ' ')
IFS=, read -r _ functions decorations _ <<<"$hints"
[ -n "$decorations" ] || fail "the dog information window asks for no frame of its own ('$hints')"
# Functions: all 0x1, minimise 0x8, maximise 0x10; decorations: all 0x1, minimise 0x20, maximise 0x40.
[ $((functions & 0x19)) -eq 0 ] || fail "the dog information window offers minimise or maximise ('$hints')"
[ $((decorations & 0x61)) -eq 0 ] || fail "the dog information window's frame has a minimise or maximise box ('$hints')"
# The followed dog gets its black halo.
limit=$((SECONDS + 3))
until take_shot; [ "$(count_colour 0 "$diagram_y" 60 "$diagram_h" "$halo")" -gt 0 ]; do
  [ "$SECONDS" -ge "$limit" ] && fail "no halo around the clicked dog"
  sleep 0.05
done

# The main window's keys work in the dog information window too: S steps (the count leaves 0).
focus_window "$info"
crop "$stats_x" "$bottom" "$stats_w" "$H" "$work/stats-reset"
xdotool key s
wait_change "$stats_x" "$bottom" "$stats_w" "$H" "$work/stats-reset" "$work/stats-info-step" \
  "the statistics after S in the dog information window"

begin "closing"
# No keeps the window; Yes ends the program with exit code 0, the owned windows still open.
ask_close
xdotool key alt+n
limit=$((SECONDS + 5))
until [ "$(windows_named "$main_title" | wc -l)" -eq 1 ]; do
  [ "$SECONDS" -ge "$limit" ] && fail "the question stayed after No"
  sleep 0.05
done
sleep 0.3
alive
xwininfo -id "$main_window" | grep -q IsViewable || fail "No did not keep the main window"
close_with_yes

# --- Second and third run: the seed makes the pixels repeatable ----------------------------------
check_seeds

# --- Fourth run: the history view ----------------------------------------------------------------
history_title='Packlead>* : History view'
history_w=900
history_h=600
latched_face='#FFFFFF'      # the "<<" button while the view follows the live feed
released_face='#DCE6FF'     # and while it stays at a position

# The history window's client origin, relative to the main window's, as hx0 and hy0: the helpers
# take main window coordinates, so a history point (x, y) is ($((hx0 + x)), $((hy0 + y))).
history_origin() {
  local geometry
  geometry=$(xwininfo -id "$history")
  hx0=$(($(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry") - main_x))
  hy0=$(($(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry") - main_y))
}

# Opens the history window with H in the main window, gives it a size and a place over the main
# window, and measures its bar height hb from the empty top bar.
open_history() {
  focus_window "$main_window"
  xdotool key h
  history=$(wait_window "$history_title") || { take_shot; fail "H opened no window titled '$history_title'"; }
  xdotool windowmove --sync "$history" 300 150 >/dev/null 2>&1
  xdotool windowsize --sync "$history" "$history_w" "$history_h" >/dev/null 2>&1
  focus_window "$history"
  local limit=$((SECONDS + 5))
  while :; do
    history_origin
    take_shot
    hb=$(colours_in $((hx0 + history_w / 2)) "$hy0" 1 80 | awk -v c="$pane_colour" '$0 != c {print NR - 1; exit}')
    # The bottom bar of the new size is painted when its lower right corner shows its background.
    if [ -n "$hb" ] && [ "$hb" -gt 8 ] && [ "$(pixel $((hx0 + history_w - 2)) $((hy0 + history_h - 2)))" = "$pane_colour" ]; then
      break
    fi
    [ "$SECONDS" -ge "$limit" ] && fail "the history window did not take the size ${history_w} x ${history_h}"
    sleep 0.05
  done
  # The "<<" button fills the right column of the cursor band, under the compressed view's 70 px.
  sync_x=$((hx0 + history_w - 25 + 4)); sync_y=$((hy0 + hb + 70 + 4))
  # The scrolling view from clear of the scale on its left up to the "<<" column.
  view_x=$((hx0 + 60)); view_y=$((hy0 + hb + 95 + 20)); view_w=$((history_w - 60 - 25)); view_h=$((history_h - 2 * hb - 95 - 40))
  # The scrolling view's scale labels, in the left column.
  scale_x=$hx0; scale_y=$((hy0 + hb + 95)); scale_w=20; scale_h=$((history_h - 2 * hb - 95))
}

history_count() {
  local n=0 id
  for id in $(windows_named "$history_title"); do
    xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && n=$((n + 1))
  done
  echo "$n"
}

begin "H opens the history view"
start_packlead 5
open_history
echo "history layout: bar height $hb"
wait_pixel "$sync_x" "$sync_y" "$latched_face" "'<<' is not latched in a new history view"
[ "$(history_count)" -eq 1 ] || fail "H opened $(history_count) history windows"

begin "H again raises it"
# The main window, activated, covers the history window; H brings that one back, no second one.
focus_window "$main_window"
wait_pixel_not "$sync_x" "$sync_y" "$latched_face" "the main window does not cover the history window"
xdotool key h
wait_pixel "$sync_x" "$sync_y" "$latched_face" "the second H did not bring the history window to the top"
[ "$(history_count)" -eq 1 ] || fail "the second H opened another history window"

begin "the view follows the running animation"
# The Dog Action keys work in the history window: the space bar runs, and the step chart grows in
# from the right.
focus_window "$history"
crop "$view_x" "$view_y" "$view_w" "$view_h" "$work/history-start"
xdotool key space
read -r run_x run_y <<<"$(face_of 2)"
wait_pixel "$run_x" "$run_y" "$face_pressed" "the space bar in the history window did not run" 2
wait_change "$view_x" "$view_y" "$view_w" "$view_h" "$work/history-start" "$work/history-ran" "the scrolling view while running" 5
xdotool key space
wait_pixel "$run_x" "$run_y" "$face" "the second space bar in the history window did not stop" 2

begin "J in the history view"
settle "$view_x" "$view_y" "$view_w" "$view_h" "$work/history-ran"
xdotool key j
wait_change "$view_x" "$view_y" "$view_w" "$view_h" "$work/history-ran" "$work/history-jump" "the scrolling view after J" 60
settle "$view_x" "$view_y" "$view_w" "$view_h" "$work/history-jump"
[ "$(pixel "$sync_x" "$sync_y")" = "$latched_face" ] || fail "'<<' is not latched after J"

begin "a drag stops following, Y follows again"
# A slow drag to the right shows older encounters; its last move is one pixel, so no fling starts.
grab_x=$((main_x + view_x + view_w / 3)); grab_y=$((main_y + view_y + view_h / 2))
xdotool mousemove "$((grab_x + 1))" "$grab_y"
xdotool mousemove --sync "$grab_x" "$grab_y"
xdotool mousedown 1
for i in $(seq 1 20); do xdotool mousemove "$((grab_x + 10 * i))" "$grab_y"; sleep 0.02; done
xdotool mousemove "$((grab_x + 201))" "$grab_y"
sleep 0.2
xdotool mouseup 1
park_pointer
wait_pixel "$sync_x" "$sync_y" "$released_face" "the drag did not release '<<'"
wait_change "$view_x" "$view_y" "$view_w" "$view_h" "$work/history-jump" "$work/history-dragged" "the scrolling view after the drag"
xdotool key y
wait_pixel "$sync_x" "$sync_y" "$latched_face" "Y did not latch '<<'"
wait_change "$view_x" "$view_y" "$view_w" "$view_h" "$work/history-dragged" "$work/history-followed" "the scrolling view after Y"

begin "up and down change the scale"
settle "$scale_x" "$scale_y" "$scale_w" "$scale_h" "$work/scale-start"
settle "$view_x" "$view_y" "$view_w" "$view_h" "$work/history-followed"
xdotool key Up
wait_change "$scale_x" "$scale_y" "$scale_w" "$scale_h" "$work/scale-start" "$work/scale-up" "the scale after Up"
wait_change "$view_x" "$view_y" "$view_w" "$view_h" "$work/history-followed" "$work/history-up" "the scrolling view after Up"
xdotool key Down
wait_change "$scale_x" "$scale_y" "$scale_w" "$scale_h" "$work/scale-up" "$work/scale-down" "the scale after Down"
settle "$scale_x" "$scale_y" "$scale_w" "$scale_h" "$work/scale-down"
cmp -s "$work/scale-start" "$work/scale-down" || fail "Up then Down did not give the first scale back"

begin "A brings the Dog Action view back"
focus_window "$history"
xdotool key a
limit=$((SECONDS + 3))
until [ "$(xdotool getactivewindow 2>/dev/null)" = "$main_window" ]; do
  [ "$SECONDS" -ge "$limit" ] && fail "A in the history window did not activate the main window"
  sleep 0.05
done
wait_pixel_not "$sync_x" "$sync_y" "$latched_face" "A did not bring the main window over the history window"

begin "closing the history view"
# The window manager's close key ends the history window alone, without a question; H opens a new
# one that follows the live feed again.
focus_window "$history"
xdotool key --clearmodifiers alt+F4
limit=$((SECONDS + 5))
until [ "$(history_count)" -eq 0 ]; do
  [ "$SECONDS" -ge "$limit" ] && fail "the history window did not close"
  alive
  sleep 0.05
done
sleep 0.3
alive
[ "$(windows_named "$main_title" | wc -l)" -eq 1 ] || fail "closing the history window asked a question"
open_history
wait_pixel "$sync_x" "$sync_y" "$latched_face" "'<<' is not latched in the reopened history view"
[ "$(history_count)" -eq 1 ] || fail "H opened $(history_count) history windows after the close"
close_with_yes

# --- Fifth run: a display scaled by 2 -------------------------------------------------------------
begin "GDK_SCALE=2"
# Everything is twice as large: the bars are twice as high in screen pixels, and every pixel of the
# window's picture is a sharp 2 x 2 block (halving the picture by sampling and doubling it again gives
# it back unchanged; a blended, blurred edge would not survive that).
park_pointer
GDK_SCALE=2 "$packlead" --seed 5 >"$work/out" 2>"$work/err" &
pid=$!
main_window=$(wait_window "$main_title") || fail "no window titled '$main_title' at scale 2"
xdotool windowmove --sync "$main_window" 0 0 >/dev/null 2>&1
focus_window "$main_window"
limit=$((SECONDS + 5))
while :; do
  geometry=$(xwininfo -id "$main_window")
  main_x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry")
  main_y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry")
  w=$(awk '/^ *Width:/ {print $2}' <<<"$geometry")
  take_shot
  H2=$(colours_in $((w - 4)) 0 1 200 | awk -v c="$pane_colour" '$0 == c {print NR - 1; exit}')
  [ -n "$H2" ] && [ "$H2" -gt 0 ] && break
  [ "$SECONDS" -ge "$limit" ] && fail "no bar above the right info pane at scale 2"
  sleep 0.1
done
[ "$H2" -eq $((2 * H)) ] || fail "the bar is $H2 screen pixels high at scale 2, not twice $H"
crop 0 0 400 $((2 * H2)) "$work/scaled"
convert -size "400x$((2 * H2))" -depth 8 "rgb:$work/scaled" -sample 50% -sample 200% -depth 8 "rgb:$work/resampled"
cmp -s "$work/scaled" "$work/resampled" || fail "the picture at scale 2 is not made of sharp 2 x 2 blocks"
close_with_yes

echo "ok (packlead, ${SECONDS} s)"
