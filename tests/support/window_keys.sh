#!/usr/bin/env bash
# Runs a program in a window on a virtual X server (1280x720) and plays it by
# key presses sent through the X server's test extension, as a person at the
# keyboard would, step by step; each wait ends as soon as what it waits for
# shows, in the window or in the program's output.
#   window_keys.sh <executable> <window title> <output prefix> <none|openbox>
#                  <xwd_share program> <step>...
# Each step is one argument, its words apart by spaces:
#   log <seconds> <text...>            wait until the output holds the text
#   colour <name> <rrggbb> <per mille> <seconds> [<part>]
#                                      shoot the window until at least <per
#                                      mille> pixels in a thousand have the
#                                      colour; the last shot is kept as
#                                      <output prefix><name>.xwd; <part> is
#                                      four thousandths of the window's width
#                                      and height, left top right bottom
#                                      (xwd_share's), the whole by default
#   fewer <name> <rrggbb> <per mille> <seconds> [<part>]
#                                      the same, until at most <per mille>
#                                      pixels have the colour
#   press <keysym> <name> <rrggbb> <per mille> <seconds> [<part>]
#                                      press the key, and again every three
#                                      seconds, until the colour shows as
#                                      for colour (a person presses again
#                                      when nothing happens)
#   presslog <keysym> <seconds> <text...>
#                                      press the key, and again every three
#                                      seconds, until the output holds the
#                                      text
#   key <keysym>                       press and let go (held 150 ms)
#   down <keysym> / up <keysym>        hold a key down / let it go
#   sleep <seconds>
#   blur                               give the keyboard focus to the root
#                                      window, away from the program's (a
#                                      person switching to another program)
#   focus                              give the focus back to the program's
#                                      window
#   mouse <x> <y>                      move the pointer to a point of the
#                                      window, in thousandths of its width
#                                      and height from its top left corner
#   buttondown <x> <y> / buttonup      move the pointer there and hold the
#                                      left mouse button down / let it go
# The program's output goes to <output prefix>.log. The second word, openbox,
# runs the program under that window manager.
# KW_WINDOW_SLOWDOWN (a whole number, default 1) stretches every wait, hold
# and sleep by that factor, for a program built to run slower (the
# ThreadSanitizer build of tools/dev tsan).
# Exit codes: 0 every step held; 77 no X server could be started (or the
# tools to run one or to send keys are missing; under CI 1 instead, see
# no_display.sh); 1 a step failed or the
# program ended early (the step and the output's end are printed).
set -u
. "$(cd "$(dirname "$0")" && pwd)/no_display.sh"

if [ "${1:-}" = "--inside" ]; then
  shift
  program=$1 title=$2 prefix=$3 wm=$4 share=$5
  shift 5
  slow=${KW_WINDOW_SLOWDOWN:-1}
  # seconds (decimals allowed) stretched by the slowdown
  stretch() { awk -v s="$1" -v f="$slow" 'BEGIN { print s * f }'; }
  touch "$prefix.started"
  if [ "$wm" = openbox ]; then
    # openbox runs its start-up command once it has finished starting up.
    # It announces itself on the root window earlier, while the map
    # requests that reach it are still dropped: a window shown then would
    # never be mapped. Up to 20 s.
    rm -f "$prefix.wm.ready"
    openbox --startup "touch '$prefix.wm.ready'" >"$prefix.wm.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 1 $((200 * slow))); do
      [ -e "$prefix.wm.ready" ] && break
      sleep 0.1
    done
    if [ ! -e "$prefix.wm.ready" ]; then
      echo "step failed: openbox finishes starting up"
      kill $wm_pid 2>/dev/null
      exit 1
    fi
  fi
  "$program" >"$prefix.log" 2>&1 &
  pid=$!
  fail() {
    echo "step failed: $*"
    echo "--- the program's output ends:"
    tail -n 40 "$prefix.log"
    kill -KILL $pid 2>/dev/null
    [ -n "${wm_pid:-}" ] && kill $wm_pid 2>/dev/null
    exit 1
  }
  alive() { kill -0 $pid 2>/dev/null || fail "$1 (the program ended)"; }
  press() { xdotool keydown "$1" && sleep "$(stretch 0.15)" && xdotool keyup "$1"; }
  # shoot <file>: a screenshot of the window. A shot taken while the window
  # manager moves or decorates the window fails (BadMatch), so a failed one
  # is taken again, up to 3 s (times the slowdown).
  shoot() {
    for _ in $(seq 1 $((12 * slow))); do
      xwd -silent -name "$title" -out "$1" 2>"$prefix.xwd.err" && return 0
      sleep 0.25
    done
    return 1
  }
  # shows <name> <rrggbb> <-ge|-le> <per mille> <until> [<part>]: shoots the
  # window until the colour's share compares so, or the time is up (false);
  # the last shot is kept, its share in $got.
  shows() {
    while :; do
      alive "$step"
      shoot "$prefix$1.xwd" || fail "$step (no screenshot: $(head -c 200 "$prefix.xwd.err"))"
      got=$("$share" "$prefix$1.xwd" "$2" "${@:6}") || fail "$step (unreadable screenshot)"
      [ "$got" "$3" "$4" ] && return 0
      [ $SECONDS -ge "$5" ] && return 1
      sleep 0.25
    done
  }
  # The window first: up to 60 s.
  appear_started=$SECONDS
  appeared=0
  for _ in $(seq 1 $((240 * slow))); do
    alive "its window appears"
    if xwd -silent -name "$title" -out /dev/null 2>"$prefix.xwd.err"; then
      appeared=1
      break
    fi
    sleep 0.25
  done
  if [ "$appeared" = 0 ]; then
    # What the X server holds, for the log: the windows by name and state,
    # and what the last screenshot said.
    echo "--- $((SECONDS - appear_started)) s of screenshots; the last one said:"
    head -c 600 "$prefix.xwd.err"
    echo "--- the X server's windows:"
    xwininfo -root -tree 2>&1 | grep -v '(has no name)' | head -n 20
    xwininfo -name "$title" 2>&1 | grep -E 'xwininfo|Map State|geometry'
    fail "its window appears"
  fi
  for step in "$@"; do
    read -r verb a b c d e <<<"$step"
    read -r -a part <<<"${e:-}"
    echo "$(date +%T.%N | cut -c1-12) $step"
    case "$verb" in
      log)
        text=$(cut -d' ' -f3- <<<"$step")
        end=$((SECONDS + a * slow))
        until grep -qF -- "$text" "$prefix.log"; do
          alive "$step"
          [ $SECONDS -ge $end ] && fail "$step"
          sleep 0.1
        done
        ;;
      colour) shows "$a" "$b" -ge "$c" $((SECONDS + d * slow)) "${part[@]}" || fail "$step (last shot: $got per mille)" ;;
      fewer) shows "$a" "$b" -le "$c" $((SECONDS + d * slow)) "${part[@]}" || fail "$step (last shot: $got per mille)" ;;
      press)
        read -r _ _ name colour enough seconds rest <<<"$step"
        read -r -a part <<<"${rest:-}"
        end=$((SECONDS + seconds * slow))
        until press "$a" && shows "$name" "$colour" -ge "$enough" $((SECONDS + 3 * slow)) "${part[@]}"; do
          [ $SECONDS -ge $end ] && fail "$step (last shot: $got per mille)"
        done
        ;;
      presslog)
        text=$(cut -d' ' -f4- <<<"$step")
        end=$((SECONDS + b * slow))
        until grep -qF -- "$text" "$prefix.log"; do
          alive "$step"
          [ $SECONDS -ge $end ] && fail "$step"
          press "$a" || fail "$step"
          again=$((SECONDS + 3 * slow))
          while [ $SECONDS -lt $again ] && ! grep -qF -- "$text" "$prefix.log"; do
            alive "$step"
            sleep 0.1
          done
        done
        ;;
      key) press "$a" || fail "$step" ;;
      down) xdotool keydown "$a" || fail "$step" ;;
      up) xdotool keyup "$a" || fail "$step" ;;
      sleep) sleep "$(stretch "$a")" ;;
      blur) xdotool windowfocus "$(xwininfo -root | awk '/Window id:/ { print $4 }')" || fail "$step" ;;
      focus) xdotool windowfocus "$(xwininfo -name "$title" | awk '/Window id:/ { print $4 }')" || fail "$step" ;;
      mouse)
        read -r id w h <<<"$(xwininfo -name "$title" | awk '/Window id:/ { i = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 } END { print i, w, h }')"
        xdotool mousemove --window "$id" $((w * a / 1000)) $((h * b / 1000)) || fail "$step"
        ;;
      buttondown)
        read -r id w h <<<"$(xwininfo -name "$title" | awk '/Window id:/ { i = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 } END { print i, w, h }')"
        xdotool mousemove --window "$id" $((w * a / 1000)) $((h * b / 1000)) mousedown 1 || fail "$step"
        ;;
      buttonup) xdotool mouseup 1 || fail "$step" ;;
      *) fail "unknown step: $step" ;;
    esac
  done
  alive "the last step"
  asked=$(date +%s%N)
  kill $pid
  # A program that has not ended 20 s (times the slowdown) after the request
  # is killed, so that a stuck shutdown cannot hold the test; it is reported
  # with the end of its output.
  for _ in $(seq 1 $((80 * slow))); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.25
  done
  rc=0
  if kill -0 $pid 2>/dev/null; then
    echo "the program had not ended $((20 * slow)) s after SIGTERM: killed"
    echo "--- the program's output ends:"
    tail -n 40 "$prefix.log"
    kill -KILL $pid
    rc=1
  fi
  wait $pid 2>/dev/null
  echo "the program ended $((($(date +%s%N) - asked) / 1000000)) ms after SIGTERM"
  [ -n "${wm_pid:-}" ] && kill $wm_pid 2>/dev/null
  exit $rc
fi

prefix=$3
tools=(xvfb-run Xvfb xwd xdotool)
[ "$4" = openbox ] && tools+=(openbox)
for tool in "${tools[@]}"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    kw_no_display "$tool is not installed"
  fi
done
rm -f "$prefix"*.xwd "$prefix.log" "$prefix.started"
# Mesa's software renderer, no vertical-blank wait, no sound device.
export LIBGL_ALWAYS_SOFTWARE=1 vblank_mode=0 SDL_AUDIODRIVER=dummy
# -noreset: an X server resets when its last client leaves, and under load
# it refuses the connections that arrive meanwhile (a program opening its
# window while a screenshot tool comes and goes would find no display).
xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp -noreset" bash "$0" --inside "$@"
rc=$?
if [ ! -e "$prefix.started" ]; then
  kw_no_display "Xvfb could not be started"
fi
rm -f "$prefix.started"
exit $rc
