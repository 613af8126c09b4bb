#!/usr/bin/env bash
# Runs the demo in a window under a virtual X server and writes an XWD
# screenshot of its window once it has drawn for a while.
#   window_shot.sh <demo executable> <output file> [seconds to let it draw]
# Exit codes: 0 written; 77 no X server could be started (or the tools to run
# one are missing); anything else the demo or the screenshot failed.
set -u
demo=$1
out=$2
settle=${3:-4}

for tool in xvfb-run Xvfb xwd; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "no X server: $tool is not installed"
    exit 77
  fi
done

marker=$(mktemp)
rm -f "$marker" "$out"
# Mesa's software renderer, no vertical-blank wait, no sound device.
export LIBGL_ALWAYS_SOFTWARE=1 vblank_mode=0 SDL_AUDIODRIVER=dummy
xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp" bash -c '
  touch "$0"
  "$1" > "$2.log" 2>&1 &
  pid=$!
  # Wait up to 60 s for the window to appear, then let it draw.
  for _ in $(seq 1 120); do
    if ! kill -0 $pid 2>/dev/null; then
      echo "the demo ended before its window appeared:"; cat "$2.log"; exit 1
    fi
    xwd -silent -name "Kilnworks Demo" -out /dev/null 2>/dev/null && break
    sleep 0.5
  done
  sleep "$3"
  xwd -silent -name "Kilnworks Demo" -out "$2"
  rc=$?
  if ! kill -0 $pid 2>/dev/null; then
    echo "the demo ended while its window was being shot:"; cat "$2.log"; exit 1
  fi
  kill $pid
  wait $pid 2>/dev/null
  exit $rc
' "$marker" "$demo" "$out" "$settle"
rc=$?
if [ ! -e "$marker" ]; then
  echo "no X server: Xvfb could not be started"
  exit 77
fi
rm -f "$marker"
exit $rc
