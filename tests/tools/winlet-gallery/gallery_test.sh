#!/usr/bin/env bash
# End-to-end tests of winlet-gallery on a real display (run inside tools/with-xvfb.sh, which gives a
# private Xvfb with openbox). Drives the program as a user would, with xdotool, and checks what it
# prints on standard output and what it shows in screenshots.
#
#   gallery_test.sh GALLERY SCENARIO      SCENARIO: clicks | typing | windows
#
# Exit code 0 on success, 1 on failure, 77 when a tool is missing (CTest counts that as skipped).
set -u

gallery=${1:?usage: gallery_test.sh GALLERY SCENARIO}
scenario=${2:?usage: gallery_test.sh GALLERY SCENARIO}

# shellcheck source-path=SCRIPTDIR source=../../support/shell_test.sh
source "$(dirname "$0")/../../support/shell_test.sh"
need_tools gallery_test xdotool xwininfo import convert
make_work gallery-test
out="$work/out"
step=$scenario
program_name=winlet-gallery
failure_details() {
  echo "--- gallery standard output:"
  cat "$out"
  echo "--- gallery standard error:"
  cat "$work/err"
}

# Waits (up to 10 s) until the gallery has printed the line at least COUNT times.
printed() { [ "$(grep -cxF -- "$1" "$out")" -ge "$2" ]; }
wait_line() { wait_until 10 "no line '$1' (x${2:-1})" printed "$1" "${2:-1}"; }

# A control's rectangle in client coordinates, as the gallery printed it: "x y w h".
layout_of() {
  grep "^layout $1 " "$out" | head -1 | cut -d' ' -f3-
}

# The client point at (dx, dy) inside a control of the main window.
point_in() {
  local x y w h
  read -r x y w h <<<"$(layout_of "$1")"
  echo $((x + $2)) $((y + $3))
}

# How many pixels of the colour a client rectangle of a new screenshot holds.
count_now() { take_shot; count_colour "$@"; }

# Closes the focused top-level window through the window manager's close key.
close_active() { xdotool key --clearmodifiers alt+F4; }

# Answers the close question and checks the outcome.
confirm_close() {
  local asked=$1
  close_active
  wait_line "close asked" "$asked"
  xdotool search --sync --name '^Winlet Gallery$' >/dev/null || fail "no close question"
  sleep 0.2  # the dialog must have the keyboard before its mnemonic is typed
  xdotool key alt+y
  wait_line "close confirmed"
  program_ends 5 "the gallery did not end after Yes"
  [ "$program_status" -eq 0 ] || fail "the gallery ended with $program_status"
}

viewable() { xwininfo -id "$1" | grep -q IsViewable; }

# --- Start -------------------------------------------------------------------------------------
start_program "$gallery"
wait_line "ready"
main_window=$(grep '^window ' "$out" | cut -d' ' -f2)
[ -n "$main_window" ] && [ "$main_window" != 0 ] || fail "no window id"
wait_until 5 "the main window is not shown" viewable "$main_window"
xdotool windowactivate --sync "$main_window" >/dev/null 2>&1 || true
read -r main_x main_y _ <<<"$(window_geometry "$main_window")"

case "$scenario" in
clicks)
  # A click on Run and its shortcut key R each give one command, and the counter is repainted.
  read -r x y <<<"$(point_in run 10 12)"
  click_at "$x" "$y"
  wait_line "command Run" 1
  xdotool key r
  wait_line "command Run" 2
  read -r cx cy cw ch <<<"$(layout_of counter)"
  [ "$(count_now "$cx" "$cy" "$cw" "$ch" '#000000')" -gt 0 ] || fail "counter not drawn"

  # Latch stays down after its click: its face turns from (240, 240, 240) to white.
  read -r x y w h <<<"$(layout_of latch)"
  face_x=$((x + w - 4)); face_y=$((y + h - 4))
  wait_pixel "$face_x" "$face_y" '#F0F0F0' "Latch's face" 5
  xdotool key l
  wait_line "command Latch" 1
  wait_pixel "$face_x" "$face_y" '#FFFFFF' "Latch's face after L" 5

  # Disabling Run greys its outline, and its shortcut no longer clicks it.
  read -r x y <<<"$(point_in toggle 10 12)"
  click_at "$x" "$y"
  wait_line "command Disable Run"
  read -r rx ry rw rh <<<"$(layout_of run)"
  wait_pixel "$rx" "$ry" '#B4B4B4' "Run's outline when disabled" 5
  xdotool key r
  read -r x y <<<"$(point_in toggle 10 12)"
  click_at "$x" "$y"
  wait_line "command Enable Run"
  [ "$(grep -cxF "command Run" "$out")" -eq 2 ] || fail "a disabled Run was clicked"

  # Start animates the back-buffered track; Stop (its shortcut is the down arrow key) ends it.
  xdotool key Up
  wait_line "command Start"
  read -r bx by bw bh <<<"$(layout_of bouncer)"
  wait_pixel $((bx + 10)) $((by + bh / 2)) '#283C5A' "the track after Start" 5
  xdotool key Down
  wait_line "command Stop"
  confirm_close 1
  ;;

typing)
  # Digits go into the edit field, a letter does not; Tab leaves it for Read, and Enter clicks Read.
  read -r x y <<<"$(point_in digits 20 15)"
  click_at "$x" "$y"
  xdotool key End
  xdotool type --delay 30 "7x8"
  xdotool key Tab
  xdotool key Return
  wait_line "command Read"
  wait_line "text 4278"

  # Hovering Open Text shows its tooltip, a pale (255, 255, 240) popup just below the button.
  read -r x y w h <<<"$(layout_of open)"
  move_to $((x + 20)) $((y + 10))
  tooltip_pixels() { count_now $((x - 40)) $((y + h)) 400 60 '#FFFFF0'; }
  tooltip_shown() { [ "$(tooltip_pixels)" -gt 200 ]; }
  tooltip_gone() { [ "$(tooltip_pixels)" -eq 0 ]; }
  wait_until 5 "no tooltip under Open Text" tooltip_shown
  # Moving off every control takes it away again.
  read -r bx by bw bh <<<"$(layout_of bouncer)"
  move_to 2 $((by + bh + 2))
  wait_until 5 "the tooltip stayed" tooltip_gone
  confirm_close 1
  ;;

windows)
  # Open Text opens the owned window; the close key closes it again.
  xdotool key o
  wait_line "command Open Text"
  text_window=$(xdotool search --sync --name '^Winlet Gallery : Text$' | head -1)
  [ -n "$text_window" ] || fail "no text window"
  wait_until 5 "the text window is not shown" viewable "$text_window"
  xdotool windowactivate --sync "$text_window" >/dev/null 2>&1 || true
  close_active
  wait_line "owned closed"
  kill -0 "$watched_pid" 2>/dev/null || fail "closing the owned window ended the gallery"
  [ -z "$(xdotool search --name '^Winlet Gallery : Text$')" ] || fail "the text window is still there"

  # No keeps the main window; Yes closes it and the gallery ends with 0.
  xdotool windowactivate --sync "$main_window" >/dev/null 2>&1 || true
  close_active
  wait_line "close asked" 1
  xdotool search --sync --name '^Winlet Gallery$' >/dev/null || fail "no close question"
  sleep 0.2
  xdotool key alt+n
  wait_line "close kept"
  xwininfo -id "$main_window" | grep -q IsViewable || fail "No did not keep the window"
  xdotool windowactivate --sync "$main_window" >/dev/null 2>&1 || true
  confirm_close 2
  ;;

*)
  fail "unknown scenario"
  ;;
esac

echo "ok ($scenario)"
