# shellcheck shell=bash
# What the shell tests share, sourced by each of them:
#
#   source "$(dirname "$0")/<path to>/tests/support/shell_test.sh"
#
# The general part:
#   need_tools NAME TOOL...      exits with 77 (CTest: skipped, a failure under CI=true), naming the
#                                first TOOL that is not installed, as "NAME: TOOL is not installed"
#   make_work PREFIX             makes the test's temporary folder $work, removed at exit
#   at_exit COMMAND              runs COMMAND (a line of shell) at exit, the last one added first; it
#                                sees the script's exit code in exit_status and may change it
#   fail MESSAGE                 prints "FAIL (STEP): MESSAGE" (STEP when step is set), calls
#                                failure_details when the script defines it, keeps a screenshot when
#                                failure_shot names a file and there is a display, and exits with 1
#   poll SECONDS COMMAND...      runs COMMAND every 0.05 s until it succeeds (status 0) or SECONDS
#                                have passed (status 1)
#   wait_until SECONDS WHAT COMMAND...
#                                the same, but fails with "WHAT" after SECONDS, and at once when the
#                                watched program has ended
#   start_program COMMAND...     starts COMMAND in the background, its output in $work/out and
#                                $work/err, and watches it (watched_pid); it is stopped at exit
#   program_ends SECONDS WHAT    waits until the watched program has ended; its exit code in
#                                program_status
#
# The desktop part, for a test on an X display (run inside tools/with-xvfb.sh) that drives a program
# with xdotool and reads screenshots with ImageMagick. Points and rectangles are client coordinates
# of a window whose client origin on the screen is (main_x, main_y), 0 until the script sets them.
#   take_shot                    a screenshot of the whole screen, into $shot
#   pixel X Y                    the colour of a pixel of the last screenshot, as #RRGGBB
#   colours_in X Y W H           the colours of a rectangle of it, row by row, one #RRGGBB a line
#   crop X Y W H FILE            a rectangle of it as raw RGB, for exact comparisons with cmp
#   count_colour X Y W H COLOUR  how many pixels of the colour a rectangle of it holds
#   ink_in FILE W H COLOUR       how many pixels of a raw crop W x H differ from the colour
#   wait_pixel X Y COLOUR WHAT [SECONDS]      waits (default 3 s) until the pixel has the colour
#   wait_pixel_not X Y COLOUR WHAT [SECONDS]  waits until it has another one
#   wait_change X Y W H BEFORE AFTER WHAT [SECONDS]
#                                waits until the rectangle differs from the crop BEFORE; the new
#                                crop in AFTER
#   settle X Y W H AFTER         waits until the rectangle looks the same in two screenshots in a
#                                row; the crop in AFTER
#   move_to X Y, click_at X Y    moves the pointer there (in two steps: a synchronous move to where
#                                the pointer already is waits for a motion that never comes), clicks
#   park_pointer                 puts the pointer in the screen's lower right corner, off every
#                                window (no hover, no tooltip)
#   screen_size                  "W H" of the screen
#   windows_named TITLE          the windows whose whole title is TITLE
#   count_windows TITLE          how many of them are viewable
#   wait_window TITLE [SECONDS]  waits (default 5 s) for a viewable one; prints its id
#   focus_window ID              gives it the keyboard focus and waits until it has it
#   window_geometry ID           "X Y W H" of its client area on the screen
#   begin STEP                   names the part of the test that runs now, for the log and for fail

# --- General ---------------------------------------------------------------------------------------

need_tools() {
  local name=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$name: $tool is not installed" >&2; exit 77; }
  done
}

exit_hooks=()
at_exit() { exit_hooks+=("$1"); }
run_exit_hooks() {
  exit_status=$?
  trap - EXIT
  set +e
  local i
  for ((i = ${#exit_hooks[@]} - 1; i >= 0; --i)); do
    eval "${exit_hooks[i]}"
  done
  exit "$exit_status"
}
trap run_exit_hooks EXIT

make_work() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX") || { echo "cannot make a temporary folder" >&2; exit 1; }
  at_exit "rm -rf -- $(printf %q "$work")"
}

step=""
failure_shot=""
fail() {
  echo "FAIL${step:+ ($step)}: $*" >&2
  if [ -n "$failure_shot" ] && [ -n "${DISPLAY:-}" ] && import -window root "$failure_shot" 2>/dev/null; then
    echo "screenshot: $failure_shot" >&2
  fi
  if declare -F failure_details >/dev/null; then failure_details >&2; fi
  exit 1
}

poll() {
  local limit=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$limit" ] && return 1
    sleep 0.05
  done
}

watched_pid=""
program_name=${program_name:-program}
wait_until() {
  local limit=$((SECONDS + $1)) what=$2
  shift 2
  until "$@"; do
    [ "$SECONDS" -ge "$limit" ] && fail "$what"
    if [ -n "$watched_pid" ] && ! kill -0 "$watched_pid" 2>/dev/null; then fail "$program_name ended ($what)"; fi
    sleep 0.05
  done
}

# The watched program, or the one program_ends waits for, is stopped at exit if it still runs.
ending_pid=""
stop_program() {
  local pid=${watched_pid:-$ending_pid}
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  watched_pid=""
  ending_pid=""
}

start_program() {
  [ -n "${stop_registered:-}" ] || { at_exit stop_program; stop_registered=yes; }
  "$@" >"$work/out" 2>"$work/err" &
  watched_pid=$!
}

has_ended() { ! kill -0 "$1" 2>/dev/null; }
program_ends() {
  ending_pid=$watched_pid
  watched_pid=""
  wait_until "$1" "$2" has_ended "$ending_pid"
  program_status=0
  wait "$ending_pid" || program_status=$?
  ending_pid=""
}

# --- Desktop ---------------------------------------------------------------------------------------

main_x=0
main_y=0
begun_at=$EPOCHREALTIME

begin() {
  step=$1
  printf '%6.1f s  %s\n' "$(awk -v now="$EPOCHREALTIME" -v t0="$begun_at" 'BEGIN {print now - t0}')" "$step"
}

# Uncompressed: quicker to take and to read than PNG. The folder is made on the first screenshot.
take_shot() {
  [ -n "${shot:-}" ] || shot="$work/shot.ppm"
  import -window root "$shot" || fail "no screenshot"
}

pixel() {
  convert "$shot" -crop "1x1+$((main_x + $1))+$((main_y + $2))" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}'
}

colours_in() {
  convert "$shot" -crop "$3x$4+$((main_x + $1))+$((main_y + $2))" +repage -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}'
}

crop() {
  convert "$shot" -crop "$3x$4+$((main_x + $1))+$((main_y + $2))" +repage -depth 8 "rgb:$5"
}

count_colour() {
  convert "$shot" -crop "$3x$4+$((main_x + $1))+$((main_y + $2))" +repage -depth 8 -format %c histogram:info:- |
    awk -v c="$5" 'index(toupper($0), toupper(c)) {n += $1} END {print n + 0}'
}

ink_in() {
  convert -size "$2x$3" -depth 8 "rgb:$1" -format %c histogram:info:- |
    awk -v c="$4" '{total += $1} index(toupper($0), toupper(c)) {same += $1} END {print total - same}'
}

# The waits below leave their last screenshot behind, for the checks that follow.
seen_pixel=""
pixel_is() { take_shot; seen_pixel=$(pixel "$1" "$2"); [ "$seen_pixel" = "$3" ]; }
pixel_is_not() { ! pixel_is "$@"; }
wait_pixel() {
  local x=$1 y=$2 colour=$3 what=$4 limit=$((SECONDS + ${5:-3}))
  until pixel_is "$x" "$y" "$colour"; do
    [ "$SECONDS" -ge "$limit" ] && fail "$what: pixel ($x, $y) is $seen_pixel, not $colour"
    if [ -n "$watched_pid" ] && ! kill -0 "$watched_pid" 2>/dev/null; then fail "$program_name ended ($what)"; fi
    sleep 0.05
  done
}
wait_pixel_not() { wait_until "${5:-3}" "$4" pixel_is_not "$1" "$2" "$3"; }

crop_differs() { take_shot; crop "$1" "$2" "$3" "$4" "$6"; ! cmp -s "$5" "$6"; }
wait_change() { wait_until "${8:-3}" "$7 did not change" crop_differs "$1" "$2" "$3" "$4" "$5" "$6"; }

crop_same_again() { cp "$5" "$work/settling"; take_shot; crop "$1" "$2" "$3" "$4" "$5"; cmp -s "$work/settling" "$5"; }
settle() {
  take_shot
  crop "$1" "$2" "$3" "$4" "$5"
  wait_until 3 "the picture did not settle" crop_same_again "$1" "$2" "$3" "$4" "$5"
}

move_to() {
  xdotool mousemove $((main_x + $1 + 1)) $((main_y + $2))
  xdotool mousemove --sync $((main_x + $1)) $((main_y + $2))
}
click_at() { move_to "$1" "$2"; xdotool click 1; }
screen_size() { xwininfo -root | awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w, h}'; }
screen_w=""
screen_h=""
park_pointer() {
  [ -n "$screen_w" ] || read -r screen_w screen_h <<<"$(screen_size)"
  xdotool mousemove "$((screen_w - 2))" "$((screen_h - 2))"
}

windows_named() { xdotool search --name "^$(printf '%s' "$1" | sed 's/[].*^$[]/\\&/g')\$" 2>/dev/null; }

count_windows() {
  local n=0 id
  for id in $(windows_named "$1"); do
    xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && n=$((n + 1))
  done
  echo "$n"
}

viewable_named() {
  local id
  for id in $(windows_named "$1"); do
    if xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then echo "$id"; return 0; fi
  done
  return 1
}
wait_window() { poll "${2:-5}" viewable_named "$1"; }

is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
activate() { is_active "$1" && return 0; xdotool windowactivate "$1" >/dev/null 2>&1; return 1; }
focus_window() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  wait_until 3 "window $1 did not get the focus" activate "$1"
}

window_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                           /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print x, y, w, h}'
}
