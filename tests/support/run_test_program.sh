#!/usr/bin/env bash
# Runs one test program whole as ctest's test of that program
# (tests/CMakeLists.txt): its cases in a shuffled order in one process, then,
# in a new process, in the reverse of the order they took. Running every case
# of a program in one process shows a case that passes only alone (state an
# earlier case left behind breaks it); the two orders show every case that
# passes only after another (it needs what that one left behind), since in
# one of them it runs before that one.
#   tests/support/run_test_program.sh [--xvfb] <program> [gtest options...]
#   --xvfb  run the program under a virtual X server (xvfb-run)
# Environment:
#   KW_TEST_SEED     the shuffled order's seed, 1 to 99999 (default: a new one
#                    each run); the same seed gives the same order, so a
#                    failure found in one order can be run again in it
#   KW_TEST_RESULTS  folder for the program's results (<program>.xml, the
#                    cases run, failed and skipped, which tools/dev test sums
#                    up, and <program>.order, the order the cases took); none
#                    are written when it is unset
#   CI               when set, a program that cannot run for want of a tool
#                    or a display fails instead of counting as skipped
# Exit codes: the program's own; 77 when it cannot run here (ctest counts the
# test as skipped).
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/no_display.sh"

xvfb=0
if [ "${1:-}" = --xvfb ]; then
  xvfb=1
  shift
fi
program=${1:?usage: run_test_program.sh [--xvfb] <program> [gtest options...]}
shift
name=$(basename "$program")

seed=${KW_TEST_SEED:-$((($(od -An -N4 -tu4 /dev/urandom) % 99999) + 1))}
options=(--gtest_shuffle "--gtest_random_seed=$seed" --gtest_brief=1)
results=${KW_TEST_RESULTS:-}
if [ -n "$results" ]; then
  mkdir -p "$results"
  rm -f "$results/$name.xml" "$results/$name.skipped" "$results/$name.reverse-failed" "$results/$name.reverse-skipped"
  options+=("--gtest_output=xml:$results/$name.xml")
  order=$results/$name.order
else
  # The temporary order file goes at exit; a copy kept for a rerun stays.
  order_file=$(mktemp)
  order=$order_file
  trap 'rm -f "$order_file"' EXIT
fi

command=("$program")
if [ "$xvfb" = 1 ]; then
  if ! command -v xvfb-run >/dev/null 2>&1; then
    [ -n "$results" ] && echo "$name: xvfb-run is not installed (Debian package xvfb)" >"$results/$name.skipped"
    kw_no_display "xvfb-run is not installed (Debian package xvfb)"
  fi
  # -noreset: an X server resets when its last client leaves, and under load
  # it refuses the connections that arrive meanwhile (a program opening its
  # window while a screenshot tool comes and goes would find no display).
  command=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$program")
fi

echo "$name: cases in a shuffled order, seed $seed (KW_TEST_SEED=$seed runs the same order)"
: >"$order"
KW_TEST_ORDER_OUT=$order "${command[@]}" "${options[@]}" "$@"
rc=$?
if [ "$rc" != 0 ]; then
  echo "$name: FAILED (exit code $rc) in the order of seed $seed; to run it again in that order:"
  echo "  (cd $(pwd) && $program --gtest_shuffle --gtest_random_seed=$seed)"
  exit $rc
fi

# A program of one case has no other order.
[ "$(grep -c . "$order")" -ge 2 ] || exit 0
echo "$name: the same cases in the reverse of that order, in a new process"
reverse_log=$(mktemp)
KW_TEST_REVERSE_OF=$order "${command[@]}" "$@" 2>&1 | tee "$reverse_log"
rc=${PIPESTATUS[0]}
# The cases that failed or were skipped in this order, for the summary (the
# shuffled pass's are in its results file): a case that skips only here, or
# in both passes, has not run in this order either.
if [ -n "$results" ]; then
  grep '^\[  FAILED  \] [^ ]*$' "$reverse_log" | sed "s/^\[  FAILED  \] /$name: /" >"$results/$name.reverse-failed"
  [ -s "$results/$name.reverse-failed" ] || rm -f "$results/$name.reverse-failed"
  grep '^\[  SKIPPED \] [^ ]*$' "$reverse_log" | sed "s/^\[  SKIPPED \] \(.*\)/$name: \1 (in the reverse order)/" >"$results/$name.reverse-skipped"
  [ -s "$results/$name.reverse-skipped" ] || rm -f "$results/$name.reverse-skipped"
fi
rm -f "$reverse_log"
if [ "$rc" != 0 ]; then
  [ -n "$results" ] || { cp "$order" "$name.order" && order=$(pwd)/$name.order; }
  echo "$name: FAILED (exit code $rc) in the reverse of the order of seed $seed; to run it again in that order:"
  echo "  (cd $(pwd) && KW_TEST_REVERSE_OF=$order $program)"
fi
exit $rc
