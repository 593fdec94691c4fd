#!/usr/bin/env bash
# End-to-end test of packlead.exe under Wine on a real display (run inside tools/with-xvfb.sh, which
# gives a private Xvfb with openbox). As the Linux test (tests/app/packlead_test.sh) does, it drives
# the program as a user would, with xdotool, and watches it through window titles and properties,
# screenshots and the colours of their pixels, and the exit code.
#
#   packlead_wine_test.sh PACKLEAD.EXE WINE-RUN.SH WINE-PREFIX [FAILURE_DIR]
#
# WINE-RUN.SH (tools/wine-run.sh) starts the program in the Wine prefix WINE-PREFIX. FAILURE_DIR
# (default: the temporary folder) receives the screenshot of a failed check.
# Exit code 0 on success, 1 on failure, 77 when a tool is missing (CTest counts that as skipped).
#
# Layout facts the checks rely on (the bar height H and the cell width are measured from the first
# screenshot, since the caption font under Wine is Tahoma): both bars are H tall; a bar's items sit
# in cells `cell` px wide, each inset by H / 8; with the keys shown the right info pane is 160 px
# wide and the diagram is (0, 3H, w - 160, h - 6H), without them (0, H, w, h - 2H); dogs sit in slots
# of 25 px from the diagram's left edge while they are few, each a 20 x 20 square 5 px into its slot.
set -u

usage="usage: packlead_wine_test.sh PACKLEAD.EXE WINE-RUN.SH WINE-PREFIX [FAILURE_DIR]"
packlead=${1:?$usage}
wine_run=${2:?$usage}
prefix=${3:?$usage}
failure_dir=${4:-${TMPDIR:-/tmp}}

for tool in xdotool xwininfo xprop import convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "packlead_wine_test: $tool is not installed" >&2
    exit 77
  fi
done
[ -n "${DISPLAY:-}" ] || { echo "packlead_wine_test: no DISPLAY (run it inside tools/with-xvfb.sh)" >&2; exit 2; }

test_name=packlead-wine-test
program_name=packlead.exe
# shellcheck source=../desktop_checks.sh
source "$(dirname "$0")/../desktop_checks.sh"

# How many viewable windows have the title.
count_windows() {
  local n=0 id
  for id in $(windows_named "$1"); do
    xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && n=$((n + 1))
  done
  echo "$n"
}

# --- Starting and ending -----------------------------------------------------------------------

# Starts packlead.exe under Wine with the seed, waits for its main window, gives it a size at which
# both bars fit, and waits until the first paint of that size is on the screen. The first start of
# a Wine session also starts Wine's desktop process, so the window is waited for up to 30 s.
start_packlead() {
  park_pointer
  sh "$wine_run" "$prefix" "$packlead" --seed "$1" </dev/null >"$work/out" 2>"$work/err" &
  pid=$!
  main_window=$(wait_window "$main_title" 30) || { take_shot; fail "no window titled '$main_title' within 30 s"; }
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
    [ "$SECONDS" -ge "$limit" ] && fail "the main window did not take the size ${client_w} x ${client_h} (it is ${w} x ${h})"
    alive
    sleep 0.05
  done
  park_pointer
}

# Closes the main window with the window manager's close key and waits for the question, a message
# box with the main window's title.
ask_close() {
  focus_window "$main_window"
  xdotool key --clearmodifiers alt+F4
  local limit=$((SECONDS + 5))
  until [ "$(count_windows "$main_title")" -ge 2 ]; do
    [ "$SECONDS" -ge "$limit" ] && { take_shot; fail "alt+F4 on the main window asked no question"; }
    alive
    sleep 0.05
  done
  sleep 0.3  # the message box must have the keyboard before its answer is typed
}

# Answers y and checks that the process ends by itself with exit code 0 and wrote nothing.
close_with_yes() {
  ask_close
  xdotool key y
  local limit=$((SECONDS + 10))
  while kill -0 "$pid" 2>/dev/null; do
    [ "$SECONDS" -ge "$limit" ] && { take_shot; fail "packlead.exe did not end after the answer y"; }
    sleep 0.05
  done
  wait "$pid"
  local status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "packlead.exe ended with exit code $status after the answer y"
  [ -s "$work/err" ] && fail "packlead.exe wrote to standard error"
  return 0
}


# --- Fixed facts -------------------------------------------------------------------------------
main_title='Packlead>* : Action view'
narrative_title='Packlead>* : Narrative'
history_title='Packlead>* : History view'
read -r screen_w screen_h <<<"$(xwininfo -root | awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w, h}')"
client_w=1240
client_h=900
[ "$screen_w" -ge $((client_w + 20)) ] && [ "$screen_h" -ge $((client_h + 60)) ] ||
  { echo "packlead_wine_test: the screen ${screen_w} x ${screen_h} is too small" >&2; exit 77; }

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

# --- First run: start-up, keys, reset, a click on a dog, owned windows, closing -------------------
begin "start-up"
start_packlead 5

# The title (checked by start_packlead) and the drawn 32 x 32 icon, with its two yellows, which Wine
# hands to the window manager as _NET_WM_ICON.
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
read -r x y <<<"$(face_of 0)"; [ "$(pixel "$x" "$y")" = "$face_pressed" ] || fail "Stop is not latched at start"
read -r x y <<<"$(outline_of 0)"; [ "$(pixel "$x" "$y")" = "$outline_disabled" ] || fail "Stop is not disabled at start"
read -r run_x run_y <<<"$(face_of 2)"; [ "$(pixel "$run_x" "$run_y")" = "$face" ] || fail "Run is not up at start"
[ "$(pixel $((diagram_x + 2)) $((diagram_y + 2)))" = "$diagram_colour" ] || fail "no diagram background at its top left corner"
crop "$stats_x" "$bottom" "$stats_w" "$H" "$work/stats-start"
crop "$delay_x" 0 "$cell" "$H" "$work/delay-start"

check_jump_and_steps
check_arrow_keys
check_space_bar
check_k

begin "R, 5, OK"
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
settle "$diagram_x" "$diagram_y" "$diagram_w" "$diagram_h" "$work/diagram-reset"
for i in 0 1 2 3 4; do
  n=$(count_colour $((diagram_x + 25 * i)) "$diagram_y" 25 "$diagram_h" "$fresh_dog")
  [ "$n" -eq 324 ] || fail "after R, 5, OK slot $i holds $n pixels of a fresh dog, not one square's 324"
done
rest_x=$((diagram_x + 125)); rest_w=$((diagram_w - 125))
[ "$(count_colour "$rest_x" "$diagram_y" "$rest_w" "$diagram_h" "$olive")" -eq 0 ] || fail "after R, 5, OK more than 5 dogs are drawn"
[ "$(count_colour "$rest_x" "$diagram_y" "$rest_w" "$diagram_h" "$fresh_dog")" -eq 0 ] || fail "after R, 5, OK more than 5 dogs are drawn"

begin "a click on a dog"
# The first dog's square, found by its pixels: its top row in the middle of slot 0.
column=$(convert "$shot" -crop "1x${diagram_h}+$((main_x + diagram_x + 15))+$((main_y + diagram_y))" +repage \
  -depth 8 txt:- | awk -v c="$fresh_dog" 'index($0, c) {split($1, p, /[,:]/); print p[2]; exit}')
[ -n "$column" ] || fail "no dog's square in the first slot"
[ "$(count_colour 0 "$diagram_y" 60 "$diagram_h" "$halo")" -eq 0 ] || fail "a halo before any click"
click_at $((diagram_x + 15)) $((diagram_y + column + 10))
info=$(wait_window 'Dog info.') || { take_shot; fail "the click on a dog opened no window titled 'Dog info.'"; }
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

begin "N opens the narrative"
# The narrative is a window of its own, placed over the right half of the main window.
focus_window "$main_window"
pane_x=$((client_w - 5)); pane_y=$((client_h / 2))
xdotool key n
narrative=$(wait_window "$narrative_title") || { take_shot; fail "N opened no window titled '$narrative_title'"; }
wait_pixel_not "$pane_x" "$pane_y" "$pane_colour" "the narrative window does not cover the right pane"
[ "$(count_windows "$narrative_title")" -eq 1 ] || fail "N opened $(count_windows "$narrative_title") narrative windows"

begin "H opens the history view"
focus_window "$main_window"
xdotool key h
history=$(wait_window "$history_title") || { take_shot; fail "H opened no window titled '$history_title'"; }
# The new history view follows the live feed: its "<<" button, right in the cursor band under the
# compressed view's 70 px, is latched. The view's bar height hb is measured from its empty top bar.
xdotool windowmove --sync "$history" 300 150 >/dev/null 2>&1
focus_window "$history"
limit=$((SECONDS + 5))
while :; do
  geometry=$(xwininfo -id "$history")
  hx0=$(($(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry") - main_x))
  hy0=$(($(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry") - main_y))
  hw=$(awk '/^ *Width:/ {print $2}' <<<"$geometry")
  hh=$(awk '/^ *Height:/ {print $2}' <<<"$geometry")
  take_shot
  hb=$(colours_in $((hx0 + hw / 2)) "$hy0" 1 80 | awk -v c="$pane_colour" '$0 != c {print NR - 1; exit}')
  if [ -n "$hb" ] && [ "$hb" -gt 8 ] && [ "$(pixel $((hx0 + hw - 2)) $((hy0 + hh - 2)))" = "$pane_colour" ]; then
    break
  fi
  [ "$SECONDS" -ge "$limit" ] && fail "the history window shows no bars (${hw} x ${hh} at $hx0, $hy0)"
  sleep 0.05
done
echo "history layout: ${hw} x ${hh}, bar height $hb"
wait_pixel $((hx0 + hw - 25 + 4)) $((hy0 + hb + 70 + 4)) "$face_pressed" "'<<' is not latched in a new history view"
[ "$(count_windows "$history_title")" -eq 1 ] || fail "H opened $(count_windows "$history_title") history windows"

begin "closing"
# The answer n keeps the program and its window; y ends it with exit code 0, the owned windows
# still open.
ask_close
xdotool key n
limit=$((SECONDS + 5))
until [ "$(count_windows "$main_title")" -eq 1 ]; do
  [ "$SECONDS" -ge "$limit" ] && { take_shot; fail "the question stayed after the answer n"; }
  sleep 0.05
done
sleep 0.3
alive
xwininfo -id "$main_window" | grep -q IsViewable || fail "the answer n did not keep the main window"
close_with_yes

# --- Second and third run: the seed makes the pixels repeatable ----------------------------------
check_seeds

echo "ok (packlead.exe under Wine, ${SECONDS} s)"
