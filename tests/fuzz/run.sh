#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a fixed time each, starting from
# its corpus (tests/fuzz/seeds/<target>). A finding (a crash, a sanitizer
# report, a hang, a leak, an allocation over the limit) fails the run: the
# target's report is printed with the input in base64, and the input is kept
# in <build>/fuzz-findings/<target>/.
#   tests/fuzz/run.sh <fuzz build folder> [target...]
# To replay a kept input with the runner's console and reports shown:
#   KW_FUZZ_VERBOSE=1 build-fuzz/tests/fuzz/fuzz_<target> <input file>
# New seeds: build-fuzz/tests/fuzz/fuzz_write_seeds tests/fuzz/seeds
#
# The short run (CI's, the default 8 s a target) only reads the corpora. A
# longer run keeps what it found: with FUZZ_SECONDS above 8, each target that
# ends without a finding has its new inputs merged into
# tests/fuzz/seeds/<target> (libFuzzer's -merge=1: only inputs that add
# coverage are kept, none over 64 KiB, and nothing already there is
# removed), ready to commit:
#   FUZZ_SECONDS=600 FUZZ_SEED=0 tools/dev fuzz
# Settings from the environment:
#   FUZZ_SECONDS  time per target (default 8; above 8 the corpora grow)
#   FUZZ_TIMEOUT  seconds one input may take before it counts as a hang (default 20)
#   JOBS          targets run at once (default 2)
#   FUZZ_SEED     libFuzzer's random seed (default 1: a run explores the same
#                 inputs first each time, so CI gives the same answer for the
#                 same code; set 0 for a seed from the clock when hunting)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: tests/fuzz/run.sh <fuzz build folder> [target...]}" && pwd)
shift
FUZZ_SECONDS=${FUZZ_SECONDS:-8}
# Runs longer than CI's keep their new inputs, cut to this many bytes so
# that the committed corpora stay small.
keep=0
[ "$FUZZ_SECONDS" -gt 8 ] && keep=1
keep_bytes=65536
FUZZ_TIMEOUT=${FUZZ_TIMEOUT:-20}
FUZZ_SEED=${FUZZ_SEED:-1}
jobs=${JOBS:-2}

# The targets whose corpus takes longer to read than a short run's time (a
# target runs every input of it before it looks at the clock), the longest
# first: they start first, so that the short ones fill the other jobs
# meanwhile and no long one is left running alone at the end of the run.
long_first=(fuzz_saved_files_applied fuzz_save_records fuzz_sequence fuzz_package fuzz_input_profile
  fuzz_input_sdl2 fuzz_input_csv)

# Every target, named after its source file: the long ones first, then the
# others by name.
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for name in "${long_first[@]}"; do
    [ -f "$here/$name.cpp" ] && targets+=("$name")
  done
  for source in "$here"/fuzz_*.cpp; do
    name=$(basename "$source" .cpp)
    [[ " ${long_first[*]} " == *" $name "* ]] || targets+=("$name")
  done
fi

findings=$build/fuzz-findings
work=$build/fuzz-work
rm -rf "$work"
mkdir -p "$findings" "$work"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Options of single targets, added to the shared ones.
target_options() {
  case $1 in
    # The booted game: one allocation over 256 MiB is a finding. The game
    # keeps memory from one input to the next, which would have libFuzzer run
    # every input twice and scan the heap after it; leaks are still found
    # when the process ends.
    # A slot input plays about 340 frames of the game under the sanitizers,
    # which on a slow core of a 2-core machine takes over 20 s: a hang is an
    # input that runs past 90 s.
    fuzz_saved_files_applied) echo "-malloc_limit_mb=256 -detect_leaks=0 -timeout=90" ;;
  esac
}

# A longer run merges the target's new inputs into its committed corpus when
# the target ran without a finding (a finding's input may be among them, and
# it waits in fuzz-findings for its fix instead).
keep_new_inputs() {
  local name=$1
  local corpus=$work/corpus/$name
  local seeds=$here/seeds/$name
  [ "$keep" = 1 ] || return 0
  [ -n "$(ls -A "$corpus" 2>/dev/null)" ] || return 0
  mkdir -p "$seeds"
  local before
  before=$(ls "$seeds" | wc -l)
  if "$build/tests/fuzz/$name" -merge=1 -max_len="$keep_bytes" -timeout="$FUZZ_TIMEOUT" -rss_limit_mb=2048 \
       $(target_options "$name") "$seeds" "$corpus" >"$work/$name.merge.log" 2>&1; then
    echo "fuzz: $name: $(($(ls "$seeds" | wc -l) - before)) new inputs kept in tests/fuzz/seeds/$name"
  else
    echo "fuzz: $name: the merge into tests/fuzz/seeds/$name failed, see $work/$name.merge.log"
  fi
}

run_one() {
  local name=$1
  local corpus=$work/corpus/$name
  # The findings of a target's last run stay until it runs again.
  rm -rf "${findings:?}/$name"
  mkdir -p "$corpus" "$findings/$name"
  # New inputs go to the scratch corpus; the committed seeds are only read.
  if "$build/tests/fuzz/$name" -max_total_time="$FUZZ_SECONDS" -timeout="$FUZZ_TIMEOUT" -seed="$FUZZ_SEED" \
       -rss_limit_mb=2048 -artifact_prefix="$findings/$name/" -print_final_stats=1 \
       $(target_options "$name") "$corpus" "$here/seeds/$name" >"$work/$name.log" 2>&1; then
    echo "fuzz: $name: no finding ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name.log" | grep -o '[0-9]*$') inputs in ${FUZZ_SECONDS}s)"
    rmdir "$findings/$name" 2>/dev/null || true
    keep_new_inputs "$name"
    return 0
  fi
  echo "fuzz: $name: FINDING"
  tail -n 60 "$work/$name.log"
  for input in "$findings/$name"/*; do
    [ -f "$input" ] || continue
    echo "fuzz: $name: input kept in $input ($(stat -c %s "$input") bytes), base64:"
    head -c 65536 "$input" | base64 -w 0
    echo
  done
  return 1
}
export -f run_one keep_new_inputs target_options
export build here work findings keep keep_bytes FUZZ_SECONDS FUZZ_TIMEOUT FUZZ_SEED

echo "fuzz: ${#targets[@]} targets, ${FUZZ_SECONDS}s each, $jobs at a time$([ "$keep" = 1 ] && echo ", new inputs kept in tests/fuzz/seeds")"
if printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {}; then
  echo "fuzz: no findings"
else
  echo "fuzz: findings above; inputs kept in $findings" >&2
  exit 1
fi
