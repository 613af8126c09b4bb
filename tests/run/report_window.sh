#!/usr/bin/env bash
# Runs a program in a window under a virtual X server until its error report
# shows, then asks it to end with SIGTERM, as `kill` and `timeout` do.
#   report_window.sh <term|abort> <executable> <seconds to wait for the report> [<program argument>...]
# It waits for the report's console line ("ERROR!!! :: ") and then for a
# window named "Code Error"; once the window is up (or 15 s have passed
# without it) SIGTERM goes (term), or Return, the report's Abort, is pressed
# in the window (abort), and the program must end by itself. The program runs in a session of its own, so that every
# process it starts can be found after it ends. The program's output is
# printed at the end.
# Exit codes: 0 the report showed on the console and in its window, and the
# program ended within 15 s of SIGTERM leaving no process behind; 77 no X
# server could be started (or the tools to run one are missing; under CI 1
# instead, see tests/support/no_display.sh); 1 anything
# else (why is printed).
set -u
. "$(cd "$(dirname "$0")" && pwd)/../support/no_display.sh"
answer=$1
program=$2
wait_for=$3
shift 3

for tool in xvfb-run Xvfb xdotool setsid; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    kw_no_display "$tool is not installed"
  fi
done

marker=$(mktemp)
log=$(mktemp)
rm -f "$marker"
# Mesa's software renderer, no vertical-blank wait, no sound device.
export LIBGL_ALWAYS_SOFTWARE=1 vblank_mode=0 SDL_AUDIODRIVER=dummy
# -noreset: an X server resets when its last client leaves, and under load
# it refuses the connections that arrive meanwhile (a program opening its
# window while a screenshot tool comes and goes would find no display).
xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp -noreset" bash -c '
  touch "$0"
  log=$1 wait_for=$2 answer=$3
  shift 3
  # Not a process group leader, setsid makes the session in place: the
  # session id is the program'"'"'s pid.
  setsid "$@" >"$log" 2>&1 &
  pid=$!
  rc=0
  for _ in $(seq 1 $((wait_for * 10))); do
    kill -0 $pid 2>/dev/null || break
    grep -aq "ERROR!!! :: " "$log" && break
    sleep 0.1
  done
  if ! grep -aq "ERROR!!! :: " "$log"; then
    echo "the console had no report within $wait_for s"
    kill -KILL -- -$pid 2>/dev/null
    exit 1
  fi
  # The dialog comes up once the report is on the console. A window is named
  # before it is mapped, and an unmapped window takes no focus and no keys,
  # so only a viewable one counts.
  # The waits below are deadlines, not delays: they end as soon as what they
  # wait for happens, and are long enough to hold on a loaded 2-core machine.
  for _ in $(seq 1 150); do
    xdotool search --onlyvisible --name "^Code Error\$" >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! xdotool search --onlyvisible --name "^Code Error\$" >/dev/null 2>&1; then
    echo "no window named Code Error showed within 15 s of the report"
    rc=1
  fi
  if ! kill -0 $pid 2>/dev/null; then
    echo "the program ended before SIGTERM was sent"
    exit 1
  fi
  given=""
  if [ "$answer" = abort ]; then
    # A busy machine can map the window a moment before its event loop
    # runs; the answer is given again each second until the program ends:
    # Return in the focused dialog, then a click on its Abort button (the
    # first of the row at the bottom right: 640 wide, the row 252 wide and
    # 12 from the right edge, the buttons 28 high and 12 above the bottom),
    # which reaches the window under the pointer whatever has the focus.
    for how in key click key click; do
      dialog=$(xdotool search --onlyvisible --name "^Code Error\$" | head -n 1)
      if [ "$how" = key ]; then
        [ -n "$dialog" ] && xdotool windowfocus --sync "$dialog" 2>/dev/null
        xdotool key --clearmodifiers Return
      elif [ "$how" = click ] && [ -n "$dialog" ]; then
        height=$(xdotool getwindowgeometry --shell "$dialog" | sed -n "s/^HEIGHT=//p")
        xdotool mousemove --window "$dialog" 416 $((height - 26)) click 1
      fi
      given="$given $how"
      for _ in $(seq 1 10); do
        kill -0 $pid 2>/dev/null || break 2
        sleep 0.1
      done
    done
  else
    kill -TERM $pid
  fi
  for _ in $(seq 1 150); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 $pid 2>/dev/null; then
    echo "the program had not ended 15 s after the answer ($answer${given:+:$given}): killed"
    # What it was doing, on few lines, for the end of a log: the
    # windows and where the keyboard went, the state of each thread, and where a
    # debugger may attach, the stack of the main thread, innermost first.
    echo "windows: $(xdotool search --onlyvisible --name "" getwindowname %@ 2>/dev/null | tr "\n" "|") focus: $(xdotool getwindowfocus getwindowname 2>&1 | tr "\n" " ")"
    echo "threads: $(for t in /proc/$pid/task/*; do echo "$(sed "s/[-0-9]*$//" $t/comm 2>/dev/null):$(cut -d" " -f3 $t/stat 2>/dev/null):$(cat $t/wchan 2>/dev/null)"; done | sort | uniq -c | tr -s " \n" " ")"
    if command -v gdb >/dev/null 2>&1; then
      echo "main thread: $(timeout 20 gdb -p $pid -batch -nx -ex "thread 1" -ex "bt 20" 2>&1 | sed -n "s/^#[0-9]* *\(0x[0-9a-f]* in \)\{0,1\}\([^ ]*\).*/\2/p" | tr "\n" "<")"
    fi
    kill -KILL $pid
    rc=1
  fi
  wait $pid 2>/dev/null
  echo "the program ended with exit code $?"
  # The session is field 6 of /proc/<pid>/stat, the fourth after the name.
  for stat in /proc/[0-9]*/stat; do
    line=$(cat "$stat" 2>/dev/null) || continue
    fields=(${line##*) })
    if [ "${fields[3]}" = "$pid" ]; then
      left=${stat#/proc/}; left=${left%/stat}
      echo "a process was left behind: $left $(tr "\0" " " </proc/$left/cmdline 2>/dev/null)"
      kill -KILL $left 2>/dev/null
      rc=1
    fi
  done
  exit $rc
' "$marker" "$log" "$wait_for" "$answer" "$program" "$@"
rc=$?
echo "--- the program's output:"
cat "$log"
rm -f "$log"
if [ ! -e "$marker" ]; then
  kw_no_display "Xvfb could not be started"
fi
rm -f "$marker"
exit $rc
