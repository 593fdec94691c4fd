# What the end-to-end tests of the desktop program share, on Linux (packlead_test.sh) and under
# Wine (windows/packlead_wine_test.sh): the work folder and its cleanup, the failure report with the
# last screenshot, screenshots and their pixels, waiting for pixels, pictures and windows, the
# pointer and the keyboard focus, and where a bar's buttons are.
#
# The sourcing script sets test_name (the work folder's and the failure screenshot's name),
# program_name (for messages) and failure_dir, and later pid (the program), main_x and main_y (the
# main window's client origin), screen_w and screen_h, and the bar layout (margin, cell, H).

work=$(mktemp -d "${TMPDIR:-/tmp}/$test_name.XXXXXX")
shot="$work/shot.ppm"  # uncompressed: quicker to take and to read than PNG
pid=""
step="start"
started=$EPOCHREALTIME
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($step): $*" >&2
  if [ -f "$shot" ]; then
    local kept="$failure_dir/${test_name//-/_}_failure.png"
    convert "$shot" "$kept" 2>/dev/null && echo "last screenshot: $kept" >&2
  fi
  [ -s "$work/err" ] && { echo "--- $program_name standard error:" >&2; cat "$work/err" >&2; }
  exit 1
}

# --- Screen helpers ----------------------------------------------------------------------------
# Coordinates given to these helpers are client coordinates of the main window (origin main_x, main_y).

take_shot() { import -window root "$shot" || fail "no screenshot"; }

# The colour of a pixel of the last screenshot, as #RRGGBB.
pixel() {
  convert "$shot" -crop "1x1+$((main_x + $1))+$((main_y + $2))" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}'
}

# Copies a rectangle of the last screenshot to a raw RGB file, for exact comparisons with cmp.
crop() {
  convert "$shot" -crop "$3x$4+$((main_x + $1))+$((main_y + $2))" +repage -depth 8 "rgb:$5"
}

# How many pixels of the colour (#RRGGBB) a rectangle of the last screenshot holds.
count_colour() {
  convert "$shot" -crop "$3x$4+$((main_x + $1))+$((main_y + $2))" +repage -depth 8 -format %c histogram:info:- |
    awk -v c="$5" 'index(toupper($0), toupper(c)) {n += $1} END {print n + 0}'
}

# The colours along a client rectangle of the last screenshot, row by row, one #RRGGBB a line.
colours_in() {
  convert "$shot" -crop "$3x$4+$((main_x + $1))+$((main_y + $2))" +repage -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}'
}

# How many pixels of a raw crop W x H differ from the colour.
ink_in() {
  convert -size "$2x$3" -depth 8 "rgb:$1" -format %c histogram:info:- |
    awk -v c="$4" '{total += $1} index(toupper($0), toupper(c)) {same += $1} END {print total - same}'
}

# Waits (up to LIMIT s, default 3) until the pixel has the colour; leaves that screenshot behind.
wait_pixel() {
  local x=$1 y=$2 colour=$3 what=$4 limit=$((SECONDS + ${5:-3})) seen=""
  while :; do
    take_shot
    seen=$(pixel "$x" "$y")
    [ "$seen" = "$colour" ] && return 0
    [ "$SECONDS" -ge "$limit" ] && fail "$what: pixel ($x, $y) is $seen, not $colour"
    alive
    sleep 0.05
  done
}

# Waits (up to 3 s) until the pixel no longer has the colour; leaves that screenshot behind.
wait_pixel_not() {
  local x=$1 y=$2 colour=$3 what=$4 limit=$((SECONDS + 3))
  until take_shot; [ "$(pixel "$x" "$y")" != "$colour" ]; do
    [ "$SECONDS" -ge "$limit" ] && fail "$what"
    alive
    sleep 0.05
  done
}

# Waits (up to LIMIT s, default 3) until a client rectangle differs from the raw crop BEFORE; the new
# crop is written to AFTER.
wait_change() {
  local x=$1 y=$2 w=$3 h=$4 before=$5 after=$6 what=$7 limit=$((SECONDS + ${8:-3}))
  while :; do
    take_shot
    crop "$x" "$y" "$w" "$h" "$after"
    cmp -s "$before" "$after" || return 0
    [ "$SECONDS" -ge "$limit" ] && fail "$what did not change"
    alive
    sleep 0.05
  done
}

# Takes screenshots until the rectangle looks the same in two of them in a row, and writes it to
# AFTER: the picture that exact comparisons use is a finished one.
settle() {
  local x=$1 y=$2 w=$3 h=$4 after=$5 limit=$((SECONDS + 3))
  take_shot
  crop "$x" "$y" "$w" "$h" "$after"
  while :; do
    cp "$after" "$work/settling"
    take_shot
    crop "$x" "$y" "$w" "$h" "$after"
    cmp -s "$work/settling" "$after" && return 0
    [ "$SECONDS" -ge "$limit" ] && fail "the picture did not settle"
    sleep 0.05
  done
}

# Names the part of the test that runs now, for the log and for the failure message.
begin() {
  step=$1
  printf '%6.1f s  %s\n' "$(awk -v now="$EPOCHREALTIME" -v t0="$started" 'BEGIN {print now - t0}')" "$step"
}

alive() { kill -0 "$pid" 2>/dev/null || fail "$program_name ended"; }

# Moves the pointer to a client point in two steps (a synchronous move to where the pointer already
# is waits for a motion that never comes), clicks, and takes the pointer off the window so that no
# tooltip covers what the next screenshot shows.
click_at() {
  xdotool mousemove $((main_x + $1 + 1)) $((main_y + $2))
  xdotool mousemove --sync $((main_x + $1)) $((main_y + $2))
  xdotool click 1
  park_pointer
}
park_pointer() { xdotool mousemove "$((screen_w - 2))" "$((screen_h - 2))"; }

# Windows whose whole title is the text.
windows_named() { xdotool search --name "^$(printf '%s' "$1" | sed 's/[].*^$[]/\\&/g')\$" 2>/dev/null; }

# Waits (up to LIMIT s, default 5) for a viewable window with the title; prints its id.
wait_window() {
  local limit=$((SECONDS + ${2:-5})) id
  while :; do
    for id in $(windows_named "$1"); do
      if xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then echo "$id"; return 0; fi
    done
    [ "$SECONDS" -ge "$limit" ] && return 1
    sleep 0.05
  done
}

# Gives a window the keyboard focus and waits until it has it.
focus_window() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  local limit=$((SECONDS + 3))
  until [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; do
    [ "$SECONDS" -ge "$limit" ] && fail "window $1 did not get the focus"
    xdotool windowactivate "$1" >/dev/null 2>&1 || true
    sleep 0.05
  done
}

# A button of a bar: the client point of its face (clear of the outline, the sunken lines and the
# caption) and of its left outline. Cells are counted from 0; the bottom bar is "bottom".
face_of() { echo $((margin + $1 * cell + 4)) $((${2:-0} + margin + 4)); }
outline_of() { echo $((margin + $1 * cell)) $((${2:-0} + margin + H / 2 - 4)); }

# --- Steps both programs are put through ---------------------------------------------------------
# They use the sourcing script's start_packlead SEED and close_with_yes, and the layout it has
# measured: the diagram, the statistics and the delay cells, the client area, the bar and the
# colours.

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
# statistics leave their "---" and the encounter count goes on. Expects $work/stats-start.
check_jump_and_steps() {
  begin "J, S, S"
  jump_and_two_steps 1
  cmp -s "$work/stats-start" "$work/stats-jump-1" && fail "the statistics did not change after J"
  cmp -s "$work/stats-jump-1" "$work/stats-steps-1" && fail "the encounter count did not change after S"
  return 0
}

# Slower (left) then Faster (right): the delay text leaves "---" and changes again. Expects
# $work/delay-start.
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
  local x y
  read -r run_x run_y <<<"$(face_of 2)"
  xdotool key space
  wait_pixel "$run_x" "$run_y" "$face_pressed" "Run did not latch after the space bar" 2
  # Run shows pressed from the key's press on; the animation starts with its release, so Stop is
  # waited for as well.
  read -r x y <<<"$(face_of 0)"; wait_pixel "$x" "$y" "$face" "Stop stayed latched while running" 2
  crop "$diagram_x" "$diagram_y" "$diagram_w" "$diagram_h" "$work/diagram-running"
  wait_change "$diagram_x" "$diagram_y" "$diagram_w" "$diagram_h" "$work/diagram-running" "$work/diagram-ran" \
    "the running diagram" 3
  xdotool key space
  wait_pixel "$run_x" "$run_y" "$face" "Run stayed latched after the second space bar" 2
  read -r x y <<<"$(face_of 0)"; [ "$(pixel "$x" "$y")" = "$face_pressed" ] || fail "Stop is not latched after stopping"
  # Stopped means still: nothing moves over two timer intervals of 500 ms.
  settle "$diagram_x" "$diagram_y" "$diagram_w" "$diagram_h" "$work/diagram-stopped"
  sleep 1.1
  take_shot
  crop "$diagram_x" "$diagram_y" "$diagram_w" "$diagram_h" "$work/diagram-still"
  cmp -s "$work/diagram-stopped" "$work/diagram-still" || fail "the diagram moved after the animation was stopped"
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

# The same seed and keys give the same pictures again; another seed starts with another picture.
# Expects the pictures of the first run of seed 5 (jump_and_two_steps 1).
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
