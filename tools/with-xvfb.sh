#!/usr/bin/env bash
# Runs a command on a private virtual display with a window manager, then tears both down.
#
#   tools/with-xvfb.sh COMMAND [ARGUMENTS...]
#
# Starts Xvfb on a display number it picks itself (-displayfd, so that parallel runs never collide),
# starts openbox on it, waits until the window manager has announced itself on the root window, runs
# the command with DISPLAY set, and returns the command's exit code. Needs xvfb, openbox and x11-utils;
# without one of them it exits with 77, which the tests that run through it count as skipped on a
# developer's machine (and as a failure under CI).
set -u

if [ $# -lt 1 ]; then
  echo "usage: $0 COMMAND [ARGUMENTS...]" >&2
  exit 2
fi

for tool in Xvfb openbox xprop; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "with-xvfb: $tool is not installed" >&2
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb.XXXXXX")
xvfb_pid=""
wm_pid=""
command_pid=""

cleanup() {
  if [ -n "$command_pid" ]; then kill "$command_pid" 2>/dev/null; wait "$command_pid" 2>/dev/null; fi
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null; wait "$wm_pid" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Xvfb writes the display number it chose, followed by a newline, once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!

number=""
for _ in $(seq 1 200); do
  if grep -q . "$work/display" 2>/dev/null && [ "$(tail -c 1 "$work/display" | od -An -c | tr -d ' ')" = '\n' ]; then
    number=$(tr -d '[:space:]' <"$work/display")
    break
  fi
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
  sleep 0.05
done
if [ -z "$number" ]; then
  echo "with-xvfb: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 2
fi
export DISPLAY=":$number"

# A window manager gives focus, stacking of owned windows and frames as on a desktop. openbox sets
# _NET_SUPPORTING_WM_CHECK on the root window once it manages the screen.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
wm_up=""
for _ in $(seq 1 200); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
    wm_up=1
    break
  fi
  if ! kill -0 "$wm_pid" 2>/dev/null; then break; fi
  sleep 0.05
done
if [ -z "$wm_up" ]; then
  echo "with-xvfb: openbox did not start on $DISPLAY" >&2
  cat "$work/openbox.log" >&2
  exit 2
fi

# The command runs in the background so that a signal to this script (a test timeout, say) is
# handled at once and takes the command and the display down with it.
"$@" &
command_pid=$!
wait "$command_pid"
status=$?
command_pid=""
exit "$status"
