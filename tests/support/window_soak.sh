#!/usr/bin/env bash
# Runs the window cases again and again beside a processor hog on the same
# cores, and counts the runs that hung and those that failed: a window step
# that can wait forever shows here as a hang long before it shows in CI.
#   tests/support/window_soak.sh [<build folder>]
# Each round runs, each under a virtual X server of its own:
#   - os_window_tests and os_window_unmapped_tests whole, as ctest runs
#     them (shuffled, then reversed);
#   - the game executable's window as game_window_tests makes it
#     (tests/support/window_keys.sh), without a window manager and under
#     openbox: the window appears, and the game ends on SIGTERM;
#   - with GAME_ROUTES=1, the game's window programs whole too
#     (game_window_tests, game_window_openbox_tests, game_window_slots_tests;
#     some minutes a round).
# Environment: RUNS (rounds, default 200), CORES (the cores the rounds and
# the hog share, default 0,1), WORKERS (rounds at a time, default 4), LIMIT
# (seconds before a run counts as hung and is killed, default 300), HOGS
# (busy loops, default one a core).
# Prints a line a run that did not pass and, at the end, the counts; exit
# code 0 when every run passed.
set -u
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
runs=${RUNS:-200}
cores=${CORES:-0,1}
workers=${WORKERS:-4}
limit=${LIMIT:-300}
hogs=${HOGS:-$(($(tr ',' '\n' <<<"$cores" | wc -l)))}
out=$(mktemp -d)
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0

hog_pids=()
stop() {
  for p in "${hog_pids[@]}"; do kill "$p" 2>/dev/null; done
}
trap stop EXIT
for _ in $(seq 1 "$hogs"); do
  taskset -c "$cores" bash -c 'while :; do :; done' &
  hog_pids+=($!)
done

# run <name> <round> <command...>: one run, bounded; its result in $out.
run() {
  local name=$1 round=$2 rc
  shift 2
  (cd "$out" && SDL_VIDEODRIVER=x11 timeout -k 10 "$limit" taskset -c "$cores" "$@") >"$out/$name.$round.log" 2>&1
  rc=$?
  if [ "$rc" = 0 ]; then
    echo pass >>"$out/$name.results"
    rm -f "$out/$name.$round.log"
  elif [ "$rc" = 124 ] || [ "$rc" = 137 ]; then
    echo hang >>"$out/$name.results"
    echo "round $round: $name hung (killed after $limit s): $out/$name.$round.log"
  else
    echo fail >>"$out/$name.results"
    echo "round $round: $name failed (exit code $rc): $out/$name.$round.log"
  fi
  [ "$rc" = 0 ] || touch "$out/keep.$round"
}

round() {
  local r=$1
  for program in os_window_tests os_window_unmapped_tests; do
    run $program "$r" "$top/tests/support/run_test_program.sh" --xvfb "$build/tests/os/$program"
  done
  for wm in none openbox; do
    run "game_window_$wm" "$r" bash "$top/tests/support/window_keys.sh" "$build/game/kilnworks" Kilnworks \
      "$out/game.$wm.$r" "$wm" "$build/tests/game/xwd_share"
  done
  if [ "${GAME_ROUTES:-0}" = 1 ]; then
    for program in game_window_tests game_window_openbox_tests game_window_slots_tests; do
      run $program "$r" "$top/tests/support/run_test_program.sh" "$build/tests/game/$program"
    done
  fi
  # A round that did not pass keeps the game's own log and shots.
  [ -e "$out/keep.$r" ] || rm -f "$out/game."*".$r"*
}

started=$(date +%s)
next=1
while [ "$next" -le "$runs" ]; do
  for _ in $(seq 1 "$workers"); do
    [ "$next" -le "$runs" ] || break
    round "$next" &
    next=$((next + 1))
  done
  wait $(jobs -p | grep -v -F -x -f <(printf '%s\n' "${hog_pids[@]}")) 2>/dev/null
done

status=0
echo "== $runs rounds on cores $cores beside $hogs busy loops, $workers at a time, in $(($(date +%s) - started)) s:"
for results in "$out"/*.results; do
  name=$(basename "$results" .results)
  passed=$(grep -c pass "$results")
  hung=$(grep -c hang "$results")
  failed=$(grep -c fail "$results")
  echo "==   $name: $passed passed, $hung hung, $failed failed"
  [ "$hung" = 0 ] && [ "$failed" = 0 ] || status=1
done
exit $status
