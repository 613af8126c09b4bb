# Sourced by the scripts that run a program in a window under a virtual X
# server. kw_no_display <reason> ends the script when a tool it needs is
# missing or the X server does not start: exit code 77, which the tests take
# as "skipped", except under CI (the environment variable CI set), where a
# test that cannot run fails the run instead of passing unseen.
# The X tools the scripts run are bounded: an X server that stops answering
# (a client that holds it grabbed) fails the step that waits on one instead
# of holding the run. Exported, for the scripts' inner shells too.
xwd() { timeout -k 2 20 xwd "$@"; }
xdotool() { timeout -k 2 20 xdotool "$@"; }
xprop() { timeout -k 2 20 xprop "$@"; }
xwininfo() { timeout -k 2 20 xwininfo "$@"; }
export -f xwd xdotool xprop xwininfo

kw_no_display() {
  echo "no X server: $1"
  if [ -n "${CI:-}" ]; then
    echo "under CI a test that cannot run fails: install what is missing (tools/dev installs every package the tests need)"
    exit 1
  fi
  exit 77
}
