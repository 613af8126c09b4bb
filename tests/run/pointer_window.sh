#!/usr/bin/env bash
# Runs a program in a window on a virtual X server (800x600) and uses it with
# the mouse through the X server's test extension, as a person would: once
# the program prints its ready line, the window is shot, the left button is
# held on a point until the program prints the line that answers it, and then
# another point is clicked, again every second, until the program prints the
# line that answers that.
#   pointer_window.sh <window title> <output prefix> <ready text> <x,y to hold> <held text>
#                     <x,y to click> <clicked text> <program> [<program argument>...]
# Points are in window pixels. The shot is <output prefix>.xwd, the
# program's output <output prefix>.log.
# Exit codes: 0 every answer came; 77 no X server could be started (or the
# tools to run one are missing; under CI 1 instead, see
# tests/support/no_display.sh); 1 anything else (why is printed, with the end
# of the program's output).
set -u
. "$(cd "$(dirname "$0")" && pwd)/../support/no_display.sh"

if [ "${1:-}" = "--inside" ]; then
  shift
  title=$1 prefix=$2 ready=$3 hold=$4 held=$5 click=$6 clicked=$7
  shift 7
  touch "$prefix.started"
  "$@" >"$prefix.log" 2>&1 &
  pid=$!
  fail() {
    echo "failed: $*"
    echo "--- the program's output ends:"
    tail -n 40 "$prefix.log"
    kill -KILL $pid 2>/dev/null
    exit 1
  }
  # wait_for <seconds> <text>: until the output holds the text.
  wait_for() {
    local end=$((SECONDS + $1))
    until grep -qF -- "$2" "$prefix.log"; do
      kill -0 $pid 2>/dev/null || return 1
      [ $SECONDS -ge $end ] && return 1
      sleep 0.1
    done
  }
  window=""
  for _ in $(seq 1 240); do
    kill -0 $pid 2>/dev/null || fail "the program ended before its window appeared"
    window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.25
  done
  [ -n "$window" ] || fail "no window named $title within 60 s"
  wait_for 30 "$ready" || fail "no line \"$ready\""
  # A few frames drawn after the ready line.
  sleep 0.5
  xwd -silent -id "$window" -out "$prefix.xwd" || fail "no screenshot"
  xdotool mousemove --window "$window" ${hold%,*} ${hold#*,} mousedown 1 || fail "mouse down"
  wait_for 10 "$held" || fail "no line \"$held\" while the button was held at $hold"
  xdotool mouseup 1
  # A click short enough for a tap: the button is held for a few frames.
  end=$((SECONDS + 20))
  until grep -qF -- "$clicked" "$prefix.log"; do
    kill -0 $pid 2>/dev/null || fail "the program ended"
    [ $SECONDS -ge $end ] && fail "no line \"$clicked\" after clicks at $click"
    xdotool mousemove --window "$window" ${click%,*} ${click#*,} mousedown 1 sleep 0.06 mouseup 1
    sleep 1
  done
  kill $pid
  for _ in $(seq 1 80); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.25
  done
  kill -KILL $pid 2>/dev/null
  exit 0
fi

prefix=$2
for tool in xvfb-run Xvfb xwd xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    kw_no_display "$tool is not installed"
  fi
done
rm -f "$prefix.xwd" "$prefix.log" "$prefix.started"
# Mesa's software renderer, no vertical-blank wait, no sound device.
export LIBGL_ALWAYS_SOFTWARE=1 vblank_mode=0 SDL_AUDIODRIVER=dummy
# -noreset: an X server resets when its last client leaves, and under load
# it refuses the connections that arrive meanwhile (a program opening its
# window while a screenshot tool comes and goes would find no display).
xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp -noreset" bash "$0" --inside "$@"
rc=$?
if [ ! -e "$prefix.started" ]; then
  kw_no_display "Xvfb could not be started"
fi
rm -f "$prefix.started"
exit $rc
