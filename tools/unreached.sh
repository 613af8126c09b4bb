#!/usr/bin/env bash
# Lists the runner's functions that neither the game executable nor the demo
# can ever call: each executable is linked again, into a folder of its own,
# with the runner's archives whole and the sections nothing reaches dropped
# (a KW_UNREACHED build compiles every function into a section of its own),
# and the runner functions both links drop are printed, one a line with its
# source file, demangled. Inline and template copies (weak symbols), compiler
# clones and the system headers' own functions (names with a leading
# underscore, which the language keeps for the implementation) are left out.
# A function kept on purpose is named in tools/unreached-kept.txt with its
# reason; those are printed after the others with their reasons.
#   tools/unreached.sh <build folder>
# Exit code 1 when a function is unreached and not kept, 2 on a usage or
# build fault. The test suite runs it on its own build (the "unreached" test).
set -euo pipefail
export LC_ALL=C
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?usage: tools/unreached.sh <build folder of a KW_UNREACHED build>}
dir=$(cd "$dir" && pwd)
kept_list=$top/tools/unreached-kept.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

grep -q '^KW_UNREACHED:BOOL=ON$' "$dir/CMakeCache.txt" 2>/dev/null || {
  echo "unreached: $dir is not a KW_UNREACHED build" >&2
  exit 2
}

# Each executable's link again, the runner's archives whole before the other
# libraries, keeping the linker's list of dropped sections:
# "removing unused section <archive>(<member>):(<section>)". The executable
# goes to the work folder, so that a test running the built one meanwhile
# is not disturbed.
exes=(game/kilnworks demo/demo)
for exe in "${exes[@]}"; do
  name=$(basename "$exe")
  [ -f "$dir/unreached/$name.archives" ] || {
    echo "unreached: $dir/unreached/$name.archives is missing (configure again)" >&2
    exit 2
  }
  link=$(cd "$dir" && ninja -t commands "$exe" | tail -n 1)
  whole="-Wl,--gc-sections -Wl,--print-gc-sections -Wl,--whole-archive $(tr '\n' ' ' <"$dir/unreached/$name.archives")-Wl,--no-whole-archive"
  case "$link" in
    *" -o $exe "*) link=${link/ -o $exe / -o $work/$name $whole } ;;
    *)
      echo "unreached: the link of $exe names no \"-o $exe\": $link" >&2
      exit 2
      ;;
  esac
  (cd "$dir" && sh -c "$link") >"$work/$name.gc" 2>&1 || {
    cat "$work/$name.gc" >&2
    echo "unreached: the link of $exe failed" >&2
    exit 2
  }
done

# The runner's own archives: every object's strong function symbols, as
# "<archive>(<member>) <symbol>", and each object's source file.
find "$dir/runner" -name 'librunner_*.a' | sort >"$work/archives"
while IFS= read -r archive; do
  rel=${archive#"$dir/"}
  nm -A --defined-only "$archive" 2>/dev/null |
    awk -v rel="$rel" '
      # "<archive>:<member>:<address> <type> <symbol>"
      $(NF - 1) == "T" || $(NF - 1) == "t" {
        n = split($1, part, ":")
        print rel "(" part[n - 1] ") " $NF
      }'
done <"$work/archives" | sort -u >"$work/strong"

# Object file -> source file, from the compile commands ("-o <object>").
awk '
  /"command":/ {
    if (match($0, / -o [^ ]+/)) {
      object = substr($0, RSTART + 4, RLENGTH - 4)
      n = split(object, part, "/"); member = part[n]
      target = ""
      for (i = 1; i <= n; i++) if (part[i] ~ /\.dir$/) { target = part[i]; sub(/\.dir$/, "", target) }
    }
  }
  /"file":/ {
    file = $0; sub(/^.*"file": *"/, "", file); sub(/".*$/, "", file)
    if (target != "") print target " " member " " file
    target = ""
  }' "$dir/compile_commands.json" | sed "s| $top/| |" >"$work/sources"

# The dropped text sections of runner objects, by executable; a function is
# unreached when every executable drops it.
for exe in "${exes[@]}"; do
  sed -n 's/^removing unused section \(.*librunner_[^(]*\.a([^)]*)\):(\.text\.\(.*\))$/\1 \2/p' \
    "$work/$(basename "$exe").gc" | sed -e "s|^$dir/||" -e 's/ \(unlikely\|startup\|hot\|exit\)\./ /' |
    sort -u >"$work/$(basename "$exe").dropped"
done
cp "$work/$(basename "${exes[0]}").dropped" "$work/unreached"
for exe in "${exes[@]:1}"; do
  comm -12 "$work/unreached" "$work/$(basename "$exe").dropped" >"$work/next"
  mv "$work/next" "$work/unreached"
done
comm -12 "$work/unreached" "$work/strong" >"$work/unreached.strong"

# "<source>\t<demangled name>", compiler clones and reserved names left out.
awk '{ print $2 }' "$work/unreached.strong" | c++filt >"$work/demangled"
paste -d ' ' "$work/unreached.strong" "$work/demangled" |
  awk -v sources="$work/sources" '
    BEGIN {
      while ((getline line < sources) > 0) { split(line, f, " "); source[f[1] " " f[2]] = f[3] }
    }
    {
      where = $1; mangled = $2; name = $0; sub(/^[^ ]+ [^ ]+ /, "", name)
      if (mangled ~ /\.(cold|part|isra|constprop|lto_priv)(\.|$)/) next
      if (name ~ /^_/) next
      archive = where; sub(/\(.*$/, "", archive); n = split(archive, p, "/")
      target = p[n]; sub(/^lib/, "", target); sub(/\.a$/, "", target)
      member = where; sub(/^.*\(/, "", member); sub(/\)$/, "", member)
      file = source[target " " member]
      if (file == "") file = archive "(" member ")"
      print file "\t" name
    }' | sort -u >"$work/list"

# The kept list: "<source>: <demangled name> -- <reason>" a line; "#" lines
# and blank lines are comments.
kept=$work/kept
: >"$kept"
if [ -f "$kept_list" ]; then
  sed -e '/^[[:space:]]*#/d' -e '/^[[:space:]]*$/d' "$kept_list" |
    awk '{ i = index($0, ": "); j = index($0, " -- ")
           if (i == 0 || j == 0) { print "bad line of the kept list: " $0 > "/dev/stderr"; next }
           print substr($0, 1, i - 1) "\t" substr($0, i + 2, j - i - 2) "\t" substr($0, j + 4) }' >"$kept"
fi

# A function of a unity unit (cmake/KwUnity.cmake) is named by the unit's
# file: it goes by the file of the unit that defines it, the one the kept
# list names it by, else the first whose text holds its name.
while IFS=$'\t' read -r file name; do
  unit=$file
  [[ $unit == /* ]] || unit=$top/$unit
  if [[ $file == */unity/* ]] && [ -f "$unit" ]; then
    members=$(sed -n 's/^#include "\(.*\)"$/\1/p' "$unit")
    found=
    for member in $members; do
      if grep -qxF -- "$member"$'\t'"$name" <(cut -f 1,2 "$kept"); then found=$member; break; fi
    done
    if [ -z "$found" ]; then
      word=${name%%(*}
      word=${word##*::}
      for member in $members; do
        if grep -qF -- "$word" "$top/$member"; then found=$member; break; fi
      done
    fi
    [ -n "$found" ] && file=$found
  fi
  printf '%s\t%s\n' "$file" "$name"
done <"$work/list" | sort -u >"$work/list.files"
mv "$work/list.files" "$work/list"

status=0
awk -F '\t' -v kept="$kept" '
  BEGIN { while ((getline line < kept) > 0) { split(line, f, "\t"); why[f[1] "\t" f[2]] = f[3] } }
  !(($1 "\t" $2) in why) { print $1 ": " $2; missing = 1 }
  END { exit missing }' "$work/list" || status=1
awk -F '\t' -v list="$work/list" '
  BEGIN { while ((getline line < list) > 0) seen[line] = 1 }
  ($1 "\t" $2) in seen { print "kept: " $1 ": " $2 " -- " $3 }
  !(($1 "\t" $2) in seen) { print "kept but reached now (take it off the list): " $1 ": " $2 > "/dev/stderr" }' "$kept"
exit $status
