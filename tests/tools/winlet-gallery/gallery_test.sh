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

for tool in xdotool xwininfo import convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "gallery_test: $tool is not installed" >&2
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/gallery-test.XXXXXX")
out="$work/out"
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($scenario): $*" >&2
  echo "--- gallery standard output:" >&2
  cat "$out" >&2
  echo "--- gallery standard error:" >&2
  cat "$work/err" >&2
  exit 1
}

# Waits (up to 10 s) until the gallery has printed the line at least COUNT times.
wait_line() {
  local line=$1 count=${2:-1}
  for _ in $(seq 1 200); do
    [ "$(grep -cxF -- "$line" "$out")" -ge "$count" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the gallery ended while waiting for '$line'"
    sleep 0.05
  done
  fail "no line '$line' (x$count)"
}

# The screen position of a top-level window's client area.
origin_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'
}

# A control's rectangle in client coordinates, as the gallery printed it: "x y w h".
layout_of() {
  grep "^layout $1 " "$out" | head -1 | cut -d' ' -f3-
}

# The screen point at (dx, dy) inside a control of the main window.
point_in() {
  local x y w h
  read -r x y w h <<<"$(layout_of "$1")"
  echo $((main_x + x + $2)) $((main_y + y + $3))
}

# The colour of a screen pixel, as #RRGGBB.
pixel_at() {
  import -window root "$work/shot.png" || return 1
  convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}'
}

# Waits (up to 5 s) until the screen pixel has the colour.
wait_pixel() {
  local x=$1 y=$2 colour=$3 seen=""
  for _ in $(seq 1 50); do
    seen=$(pixel_at "$x" "$y")
    [ "$seen" = "$colour" ] && return 0
    sleep 0.1
  done
  fail "pixel ($x, $y) is $seen, not $colour"
}

# How many pixels of the colour a screen rectangle holds.
count_colour() {
  import -window root "$work/shot.png" || return 1
  convert "$work/shot.png" -crop "$3x$4+$1+$2" +repage -format %c histogram:info:- |
    awk -v c="$5" 'toupper($0) ~ toupper(c) {n += $1} END {print n + 0}'
}

# Moves the pointer to a screen point in two steps (as a hand does, and because a synchronous move
# to where the pointer already is waits for a motion that never comes), then clicks.
move_to() {
  xdotool mousemove "$(($1 + 1))" "$2"
  xdotool mousemove --sync "$1" "$2"
}
click_at() { move_to "$1" "$2"; xdotool click 1; }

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
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null && fail "the gallery did not end after Yes"
  wait "$pid"
  local status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "the gallery ended with $status"
}

# --- Start -------------------------------------------------------------------------------------
"$gallery" >"$out" 2>"$work/err" &
pid=$!
wait_line "ready"
main_window=$(grep '^window ' "$out" | cut -d' ' -f2)
[ -n "$main_window" ] && [ "$main_window" != 0 ] || fail "no window id"
for _ in $(seq 1 100); do
  xwininfo -id "$main_window" | grep -q IsViewable && break
  sleep 0.05
done
xdotool windowactivate --sync "$main_window" >/dev/null 2>&1 || true
read -r main_x main_y <<<"$(origin_of "$main_window")"

case "$scenario" in
clicks)
  # A click on Run and its shortcut key R each give one command, and the counter is repainted.
  read -r x y <<<"$(point_in run 10 12)"
  click_at "$x" "$y"
  wait_line "command Run" 1
  xdotool key r
  wait_line "command Run" 2
  read -r cx cy cw ch <<<"$(layout_of counter)"
  [ "$(count_colour $((main_x + cx)) $((main_y + cy)) "$cw" "$ch" '#000000')" -gt 0 ] || fail "counter not drawn"

  # Latch stays down after its click: its face turns from (240, 240, 240) to white.
  read -r x y w h <<<"$(layout_of latch)"
  face_x=$((main_x + x + w - 4)); face_y=$((main_y + y + h - 4))
  wait_pixel "$face_x" "$face_y" '#F0F0F0'
  xdotool key l
  wait_line "command Latch" 1
  wait_pixel "$face_x" "$face_y" '#FFFFFF'

  # Disabling Run greys its outline, and its shortcut no longer clicks it.
  read -r x y <<<"$(point_in toggle 10 12)"
  click_at "$x" "$y"
  wait_line "command Disable Run"
  read -r rx ry rw rh <<<"$(layout_of run)"
  wait_pixel $((main_x + rx)) $((main_y + ry)) '#B4B4B4'
  xdotool key r
  read -r x y <<<"$(point_in toggle 10 12)"
  click_at "$x" "$y"
  wait_line "command Enable Run"
  [ "$(grep -cxF "command Run" "$out")" -eq 2 ] || fail "a disabled Run was clicked"

  # Start animates the back-buffered track; Stop (its shortcut is the down arrow key) ends it.
  xdotool key Up
  wait_line "command Start"
  read -r bx by bw bh <<<"$(layout_of bouncer)"
  left_x=$((main_x + bx + 10)); mid_y=$((main_y + by + bh / 2))
  wait_pixel "$left_x" "$mid_y" '#283C5A'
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
  move_to $((main_x + x + 20)) $((main_y + y + 10))
  found=0
  for _ in $(seq 1 50); do
    n=$(count_colour $((main_x + x - 40)) $((main_y + y + h)) 400 60 '#FFFFF0')
    if [ "$n" -gt 200 ]; then found=1; break; fi
    sleep 0.1
  done
  [ "$found" -eq 1 ] || fail "no tooltip under Open Text"
  # Moving off every control takes it away again.
  read -r x y w h <<<"$(layout_of bouncer)"
  move_to $((main_x + 2)) $((main_y + y + h + 2))
  gone=0
  for _ in $(seq 1 50); do
    read -r ox oy ow oh <<<"$(layout_of open)"
    n=$(count_colour $((main_x + ox - 40)) $((main_y + oy + oh)) 400 60 '#FFFFF0')
    if [ "$n" -eq 0 ]; then gone=1; break; fi
    sleep 0.1
  done
  [ "$gone" -eq 1 ] || fail "the tooltip stayed"
  confirm_close 1
  ;;

windows)
  # Open Text opens the owned window; the close key closes it again.
  xdotool key o
  wait_line "command Open Text"
  text_window=$(xdotool search --sync --name '^Winlet Gallery : Text$' | head -1)
  [ -n "$text_window" ] || fail "no text window"
  for _ in $(seq 1 100); do
    xwininfo -id "$text_window" | grep -q IsViewable && break
    sleep 0.05
  done
  xdotool windowactivate --sync "$text_window" >/dev/null 2>&1 || true
  close_active
  wait_line "owned closed"
  kill -0 "$pid" 2>/dev/null || fail "closing the owned window ended the gallery"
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
