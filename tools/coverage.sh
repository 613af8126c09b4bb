#!/usr/bin/env bash
# What of the game's code the playing tests ran, from the profiles a coverage
# build's programs wrote (tools/dev coverage runs them first).
#   tools/coverage.sh <coverage build folder>
# Reads <build>/coverage/profiles/*.profraw and prints, for each folder of
# game/ and for game/ as a whole (also without input_verbs and rooms), the
# lines and functions that ran. Writes beside the profiles:
#   report.txt     the table printed
#   never-run.tsv  each game function that never ran: file, function
#   game.lcov      the whole record, line by line
#   input-called-never-run.tsv  the input library's functions that the
#                  game's code can reach and that never ran
#   input-unreached.txt  the input library's routines that no code of the
#                  game reaches (their lines in tests/game/RoutinesNotRun.txt
#                  say so)
set -euo pipefail
build=${1:?usage: tools/coverage.sh <coverage build folder>}
top=$(cd "$(dirname "$0")/.." && pwd)
out=$build/coverage
profdata=$(command -v llvm-profdata-14 || command -v llvm-profdata) || {
  echo "coverage: llvm-profdata is not installed (Debian package llvm-14)" >&2
  exit 2
}
cov=$(command -v llvm-cov-14 || command -v llvm-cov) || {
  echo "coverage: llvm-cov is not installed (Debian package llvm-14)" >&2
  exit 2
}
shopt -s nullglob
profiles=("$out"/profiles/*.profraw)
if [ ${#profiles[@]} -eq 0 ]; then
  echo "coverage: no profiles in $out/profiles: run the playing tests of a coverage build first" >&2
  exit 2
fi
"$profdata" merge -sparse "${profiles[@]}" -o "$out/game.profdata"

# The binaries that hold the game's code: the shared game library the test
# programs load and the game executable (the window tests run it).
objects=()
for binary in "$build"/tests/libkw_test_game.so "$build"/game/kilnworks; do
  [ -f "$binary" ] || continue
  if [ ${#objects[@]} -eq 0 ]; then objects+=("$binary"); else objects+=(-object "$binary"); fi
done
[ ${#objects[@]} -gt 0 ] || { echo "coverage: no binary with the game's code in $build" >&2; exit 2; }

# Only game/'s own files (its sources as the build names them, absolute or
# from the build folder).
"$cov" export -format=lcov -instr-profile "$out/game.profdata" "${objects[@]}" \
  -ignore-filename-regex='(^|/)(runner|tests|tools|demo|usr)/' >"$out/game.lcov"

# One line per source file: folder, lines found, lines hit, functions found,
# functions hit; and the functions never run.
awk -v top="$top/" -v never="$out/never-run.tsv.tmp" '
  function relative(path) {
    sub(/^.*\/game\//, "game/", path)
    return path
  }
  /^SF:/ { file = relative(substr($0, 4)); next }
  /^FNDA:/ {
    split(substr($0, 6), a, ",")
    name = substr($0, 6 + length(a[1]) + 1)
    if (a[1] + 0 == 0) printf "%s\t%s\n", file, name > never
    next
  }
  /^LF:/ { lf = substr($0, 4) + 0; next }
  /^LH:/ { lh = substr($0, 4) + 0; next }
  /^FNF:/ { fnf = substr($0, 5) + 0; next }
  /^FNH:/ { fnh = substr($0, 5) + 0; next }
  /^end_of_record/ {
    if (file ~ /^game\//) {
      folder = file
      sub(/\/[^\/]*$/, "", folder)
      sub(/^game\//, "", folder)
      if (folder == "game") folder = "."
      print folder "\t" lf "\t" lh "\t" fnf "\t" fnh
    }
    lf = lh = fnf = fnh = 0
  }
' "$out/game.lcov" >"$out/files.tsv"

# Function names come mangled (those of a file's own functions after the
# file's name and a colon); the list reads them as the code writes them,
# without their parameters; a routine's body (the frame its layer makes of
# it) under the routine's own name.
{
  echo "# Game functions that never ran over the playing tests (tools/dev coverage): file, function."
  sort -u "$out/never-run.tsv.tmp" >"$out/never-run.sorted"
  cut -f2 "$out/never-run.sorted" | sed -E 's/^[^:]*\.(cpp|h):_Z/_Z/' | { command -v c++filt >/dev/null && c++filt || cat; } |
    sed -E 's/\([^()]*\)( const)?$//; s/^\(anonymous namespace\)::([A-Za-z0-9_]+)_Body::Run$/\1/' | paste <(cut -f1 "$out/never-run.sorted") -
  rm -f "$out/never-run.sorted"
} >"$out/never-run.tsv"
rm -f "$out/never-run.tsv.tmp"

# mawk, Debian's awk, has no sort: the folders come sorted from sort.
{
  printf "%-28s %17s %9s   %15s %8s\n" "game/ folder" "lines run" "" "functions run" ""
  sort -t$'\t' -k1,1 "$out/files.tsv" | awk -F'\t' '
    function row(label, lf, lh, fnf, fnh) {
      printf "%-28s %7d / %-7d %5.1f %%   %6d / %-6d %5.1f %%\n", label, lh, lf,
        lf ? 100 * lh / lf : 0, fnh, fnf, fnf ? 100 * fnh / fnf : 0
    }
    $1 != folder {
      if (NR > 1) row(folder, flf, flh, ffnf, ffnh)
      folder = $1; flf = flh = ffnf = ffnh = 0
    }
    {
      flf += $2; flh += $3; ffnf += $4; ffnh += $5
      alf += $2; alh += $3; afnf += $4; afnh += $5
      if ($1 !~ /^(input_verbs|rooms)(\/|$)/) { rlf += $2; rlh += $3; rfnf += $4; rfnh += $5 }
    }
    END {
      if (NR > 0) row(folder, flf, flh, ffnf, ffnh)
      row("game/ as a whole", alf, alh, afnf, afnh)
      row("game/ but input_verbs, rooms", rlf, rlh, rfnf, rfnh)
    }
  '
  # The input library holds far more than the game uses: its figure of what
  # the game's code can reach (tools/coverage-called.py).
  python3 "$top/tools/coverage-called.py" "$out/game.lcov" "$top" "$out/input-called-never-run.tsv" "$out/input-unreached.txt" | awk -F'\t' '{
    printf "%-28s %7d / %-7d %5.1f %%   %6d / %-6d %5.1f %%\n", "input_verbs, called by game", $2, $1,
      $1 ? 100 * $2 / $1 : 0, $4, $3, $3 ? 100 * $4 / $3 : 0
  }'
} | tee "$out/report.txt"
echo "never run: $(($(wc -l <"$out/never-run.tsv") - 1)) functions, listed in $out/never-run.tsv"
