#!/usr/bin/env bash
# Runs a program in a window under a virtual X server until a second window
# of its own shows (its message box), prints which window each of them
# belongs to, then ends the program.
#   message_box_window.sh <executable> [<program argument>...]
# Printed, one line per top-level window: "window <id> belongs to <id>",
# the window named in its WM_TRANSIENT_FOR property, or "none" without one.
# Exit codes: 0 two windows showed; 77 no X server could be started (or a
# tool is missing; under CI 1 instead, see tests/support/no_display.sh); 1
# anything else (why is printed).
set -u
. "$(cd "$(dirname "$0")" && pwd)/../support/no_display.sh"
for tool in xvfb-run Xvfb xwininfo xprop; do
  command -v "$tool" >/dev/null 2>&1 || kw_no_display "$tool is not installed"
done
marker=$(mktemp)
log=$(mktemp)
rm -f "$marker"
# Mesa's software renderer, no vertical-blank wait, no sound device.
export LIBGL_ALWAYS_SOFTWARE=1 vblank_mode=0 SDL_AUDIODRIVER=dummy
xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp -noreset" bash -c '
  touch "$0"
  log=$1
  shift
  "$@" >"$log" 2>&1 &
  pid=$!
  # The named children of the root window, one id a line.
  windows() { xwininfo -root -children 2>/dev/null | sed -n "s/^ *\(0x[0-9a-f]*\) \".*/\1/p"; }
  for _ in $(seq 1 300); do
    kill -0 $pid 2>/dev/null || break
    [ "$(windows | grep -c .)" -ge 2 ] && break
    sleep 0.1
  done
  rc=0
  if [ "$(windows | grep -c .)" -lt 2 ]; then
    echo "no second window showed within 30 s"
    rc=1
  fi
  for w in $(windows); do
    owner=$(xprop -id "$w" WM_TRANSIENT_FOR 2>/dev/null | sed -n "s/.*window id # \(0x[0-9a-f]*\).*/\1/p")
    echo "window $w belongs to ${owner:-none}"
  done
  kill -KILL $pid 2>/dev/null
  wait $pid 2>/dev/null
  exit $rc
' "$marker" "$log" "$@"
rc=$?
echo "--- the program's output:"
cat "$log"
rm -f "$log"
if [ ! -e "$marker" ]; then
  kw_no_display "Xvfb could not be started"
fi
rm -f "$marker"
exit $rc
