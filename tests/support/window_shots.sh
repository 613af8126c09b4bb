#!/usr/bin/env bash
# Runs a program in a window under a virtual X server and writes XWD
# screenshots of its window at even intervals from the moment it appears.
#   window_shots.sh <executable> <window title> <output prefix> <count> <seconds between>
#                   [<xwd_share program> <rrggbb> <per mille>]
# The shots are <output prefix>1.xwd to <output prefix><count>.xwd. With the
# three last arguments, the shots stop early, after the first in which at
# least <per mille> pixels in a thousand have the colour <rrggbb> (as
# xwd_share counts them): the shots after it are not taken.
# Exit codes: 0 written; 77 no X server could be started (or the tools to run
# one are missing; under CI 1 instead, see no_display.sh); anything else the program or a screenshot failed.
set -u
. "$(cd "$(dirname "$0")" && pwd)/no_display.sh"
program=$1
title=$2
prefix=$3
count=$4
every=$5
share=${6:-}
colour=${7:-}
enough=${8:-}

for tool in xvfb-run Xvfb xwd; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    kw_no_display "$tool is not installed"
  fi
done

marker=$(mktemp)
rm -f "$marker" "$prefix"*.xwd
# Mesa's software renderer, no vertical-blank wait, no sound device.
export LIBGL_ALWAYS_SOFTWARE=1 vblank_mode=0 SDL_AUDIODRIVER=dummy
# -noreset: an X server resets when its last client leaves, and under load
# it refuses the connections that arrive meanwhile (a program opening its
# window while a screenshot tool comes and goes would find no display).
xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp -noreset" bash -c '
  touch "$0"
  "$1" > "$2.log" 2>&1 &
  pid=$!
  # Wait up to 60 s for the window to appear.
  for _ in $(seq 1 240); do
    if ! kill -0 $pid 2>/dev/null; then
      echo "the program ended before its window appeared:"; cat "$2.log"; exit 1
    fi
    xwd -silent -name "$5" -out /dev/null 2>/dev/null && break
    sleep 0.25
  done
  rc=0
  for n in $(seq 1 "$3"); do
    sleep "$4"
    xwd -silent -name "$5" -out "$2$n.xwd" || { rc=1; break; }
    if [ -n "$6" ]; then
      got=$("$6" "$2$n.xwd" "$7") || { rc=1; break; }
      [ "$got" -ge "$8" ] && break
    fi
  done
  if ! kill -0 $pid 2>/dev/null; then
    echo "the program ended while its window was being shot:"; cat "$2.log"; exit 1
  fi
  kill $pid
  # A program that has not ended 10 s after the request is killed, so that
  # a slow shutdown cannot hold the test; it is reported.
  for _ in $(seq 1 40); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.25
  done
  if kill -0 $pid 2>/dev/null; then
    echo "the program had not ended 10 s after SIGTERM: killed"
    kill -KILL $pid
  fi
  wait $pid 2>/dev/null
  exit $rc
' "$marker" "$program" "$prefix" "$count" "$every" "$title" "$share" "$colour" "$enough"
rc=$?
if [ ! -e "$marker" ]; then
  kw_no_display "Xvfb could not be started"
fi
rm -f "$marker"
exit $rc
