#!/usr/bin/env bash
# Writes cmake/unity-groups.txt: the runs of the runner's libraries, of the
# game's code and of each test program's files that compile as one unit
# (cmake/KwUnity.cmake). Each run is made of neighbours in the target's order
# (in one folder, for the runner and the game's code) compiled with the same
# command; a file joins the run before it only
# when the run's unit with it
#   - compiles (no two files define one name each for itself, no macro or
#     using-directive of one file breaks a later one), and
#   - gives every function, every named data object and the static
#     initialisation of each of its files the same machine code and the same
#     references as that file compiled alone: no call, no use of a name
#     picks another file's definition once the two are one unit.
# The folder must hold a build of the default type (GCC, -ffunction-sections
# -fdata-sections, so that each function and data object is a section of its
# own) configured with -DKW_UNITY=OFF and built, whose objects are the files
# compiled alone.
#   tools/unity-groups.sh <build folder> [<output>]
# GAME_SIZE and TEST_SIZE (default 16 and 8) bound a unit of the runner's or
# the game's code and of a test program; JOBS runs that many folders at a time; ONLY, a
# regular expression, groups only the targets it matches (for a look at one);
# EXCLUDE, one over source paths, leaves the files it matches alone (a file
# that takes long to compile by itself gains nothing in a unit, and makes
# every trial of a unit with it long).
set -euo pipefail
export LC_ALL=C
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$(cd "${1:?usage: tools/unity-groups.sh <build folder> [<output>]}" && pwd)
output=${2:-$top/cmake/unity-groups.txt}
game_size=${GAME_SIZE:-16}
test_size=${TEST_SIZE:-8}
jobs=${JOBS:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

grep -q '^KW_UNITY:BOOL=OFF$' "$dir/CMakeCache.txt" 2>/dev/null || {
  echo "unity-groups: $dir is not configured with -DKW_UNITY=OFF" >&2
  exit 2
}
grep -q '^KW_UNREACHED:BOOL=ON$' "$dir/CMakeCache.txt" || {
  echo "unity-groups: $dir compiles without a section for each function (KW_UNREACHED)" >&2
  exit 2
}

# "<target>\t<source>\t<object>\t<command>" for every compile of the game's
# code and of the test programs, in the order CMake lists them (the targets'
# source order), from the compile commands.
awk '
  /"command":/ {
    command = $0; sub(/^[^:]*: *"/, "", command); sub(/",? *$/, "", command)
    object = ""
    if (match(command, / -o [^ ]+ /)) object = substr(command, RSTART + 4, RLENGTH - 5)
  }
  /"file":/ {
    file = $0; sub(/^[^:]*: *"/, "", file); sub(/",? *$/, "", file)
    n = split(object, part, "/"); target = ""
    for (i = 1; i <= n; i++) if (part[i] ~ /\.dir$/) { target = part[i]; sub(/\.dir$/, "", target); break }
    print target "\t" file "\t" object "\t" command
  }' "$dir/compile_commands.json" |
  awk -F '\t' -v top="$top/" -v only="${ONLY:-.}" '
    index($2, top) == 1 && $2 ~ /\.cpp$/ && ($1 == "game_code" || $1 ~ /^runner_/ || ($3 ~ /^tests\// && $1 ~ /_tests(_gl)?$/)) &&
    $1 ~ only' \
    >"$work/compiles"
[ -s "$work/compiles" ] || { echo "unity-groups: no compile commands in $dir" >&2; exit 2; }

# The chunks a run may not cross: a target's files (of one folder, for the
# game's code) compiled with one command (the command with its own source, object and dependency file
# taken out), one chunk a file "<work>/chunk.<n>" of compile lines.
awk -F '\t' -v work="$work" -v exclude="${EXCLUDE:-}" '
  {
    command = $4
    k = index(command, " -o " $3 " "); if (k) command = substr(command, 1, k) substr(command, k + length($3) + 5)
    k = index(command, " -c " $2); if (k) command = substr(command, 1, k) substr(command, k + length($2) + 4)
    # the code of the game by folder (runs of one folder, many trials at once);
    # a test program whole (its files of several folders come in turns)
    folder = ""
    if ($1 == "game_code" || $1 ~ /^runner_/) { folder = $2; sub(/\/[^\/]*$/, "", folder) }
    key = $1 "\t" folder "\t" command
    if (exclude != "" && $2 ~ exclude) key = "alone " NR
    if (key != last) { n++; last = key }
    print > (work "/chunk." n)
  }' "$work/compiles"

# <object>: one line per function, named data object and static
# initialisation reference, made independent of where the object's parts
# lie: "F <function> <its instructions and references>", "D <section> <its
# bytes and references>", "S <reference of the static initialisation>"
# (llvm-objdump: GNU objdump takes minutes over an object of this many
# sections).
# Numbered names of the compiler's own (atexit handlers, clones, string
# constants) lose their numbers; sections of no one object (string tables,
# the common .rodata) are left out; the iostream initialiser that each file
# holds and a unit holds once is left out of the static initialisation.
describe() {
  {
    llvm-objdump -dr --no-show-raw-insn "$1"
    echo "=== DATA"
    objdump -s -r "$1"
  } | awk '
    function norm(s) {
      gsub(/__tcf_[0-9]+/, "__tcf_", s)
      gsub(/\.(constprop|isra|part|cold|lto_priv)\.[0-9]+/, ".&", s)
      gsub(/\.LC[0-9]+/, ".LC", s)
      # a constructor or destructor by the name of any of its variants, which alias
      # one another and come out differently from object to object
      gsub(/C[123]E/, "CxE", s); gsub(/C[123]I/, "CxI", s); gsub(/D[012]E/, "DxE", s); gsub(/D[012]I/, "DxI", s)
      return s
    }
    function target(t) {
      # a reference against a section (".rodata+0x3b") names no object: the
      # section alone is kept
      if (t ~ /^\./) sub(/[-+]0x[0-9a-f]+$/, "", t)
      return norm(t)
    }
    function skipped(t) { return t ~ /_ZStL8__ioinit|_ZNSt8ios_base4Init[CD]|__dso_handle|__cxa_atexit|__static_initialization_and_destruction_0/ }
    function flush() {
      if (fn != "" && !init) print "F " fn " " body
      fn = ""; body = ""
    }
    /^=== DATA$/ { flush(); data = 1; next }
    # a function is known by its section, named after its own symbol (the
    # symbol printed may be one of its aliases, which differ between objects)
    !data && /^Disassembly of section / {
      flush(); fn = $0; sub(/^Disassembly of section /, "", fn); sub(/:$/, "", fn); fn = norm(fn)
      init = (fn ~ /__static_initialization_and_destruction_0|_GLOBAL__sub_I_/)
      next
    }
    !data && fn != "" && /^\t\t[0-9a-f]+: +R_/ {
      # a reference: "<offset>:  <type>\t<target>"
      line = $0; sub(/^\t\t[0-9a-f]+: +/, "", line)
      k = index(line, "\t"); type = substr(line, 1, k - 1); t = target(substr(line, k + 1))
      # a call of a function that the unit defines binds to its section in
      # place of going through the symbol (position-independent code): the
      # same call
      if (type == "R_X86_64_PLT32" || (type == "R_X86_64_PC32" && t ~ /^\.text\./)) {
        sub(/-0x4$/, "", t); sub(/^\.text\./, "", t); type = "call"
      }
      if (init) { if (!skipped(t)) print "S " t }
      else body = body " " type "=" t
      next
    }
    !data && fn != "" && /^ *[0-9a-f]+: / {
      line = $0; sub(/^ *[0-9a-f]+: *\t/, "", line); gsub(/ <[^>]*>/, "", line); gsub(/\t/, " ", line)
      body = body ";" line
      next
    }
    data && /^RELOCATION RECORDS FOR \[/ {
      rs = $0; sub(/^RELOCATION RECORDS FOR \[/, "", rs); sub(/\]:$/, "", rs); next
    }
    data && rs != "" && /^[0-9a-f]+ R_/ { relocs[rs] = relocs[rs] " " $1 "=" $2 "=" target($3); next }
    data && /^Contents of section / {
      rs = ""
      cur = $0; sub(/^Contents of section /, "", cur); sub(/:$/, "", cur)
      order[++sections] = cur; next
    }
    data && cur != "" && /^ [0-9a-f]+ / { content[cur] = content[cur] $2 $3 $4 $5; next }
    END {
      flush()
      for (i = 1; i <= sections; i++) {
        s = order[i]
        # named data objects only: a string table, a pool of constants or the
        # common .rodata holds many files'\'' constants, at other places in a
        # unit
        if (s ~ /^\.(rodata|data|data\.rel\.ro|data\.rel\.ro\.local|bss|tbss|tdata)\./ &&
            s !~ /\.str[0-9]+\.[0-9]+$|^\.rodata\.cst[0-9]+$/) print "D " norm(s) " " content[s] relocs[s]
      }
    }'
}

# The unit of files $2.. written to $1: its text, whose line n + 1 holds file n.
write_unit() {
  local unit=$1 file
  shift
  : >"$unit"
  for file in "$@"; do echo "#include \"${file#"$top/"}\"" >>"$unit"; done
}

# Groups one chunk: prints "<target>\t<file> <file>..." for each run of two or
# more files.
group_chunk() {
  local chunk=$1 size=$2 n i j k w tmp target
  tmp=$(mktemp -d "$work/run.XXXXXX")
  mapfile -t lines <"$chunk"
  n=${#lines[@]}
  target=${lines[0]%%$'\t'*}
  local -a files objects
  for ((i = 0; i < n; i++)); do
    IFS=$'\t' read -r _ files[i] objects[i] _ <<<"${lines[i]}"
  done
  # the command as the build runs it (the compile commands' copy is escaped
  # for JSON)
  local first_file=${files[0]} first_object=${objects[0]} command
  command=$(cd "$dir" && ninja -t commands "$first_object" | tail -n 1 | sed -E 's/ -MD -MT [^ ]+ -MF [^ ]+//')
  i=0
  while ((i < n)); do
    j=$((i + size < n ? i + size : n))
    while ((j - i > 1)); do
      write_unit "$tmp/unit.cpp" "${files[@]:i:j-i}"
      local c=${command/ -o $first_object / -o $tmp/unit.o }
      c=${c/ -c $first_file/ -c $tmp/unit.cpp}
      rm -f "$tmp/unit.o"
      if ! (cd "$dir" && CCACHE_DISABLE=1 sh -c "$c") >"$tmp/errors" 2>&1 || [ ! -f "$tmp/unit.o" ]; then
        # the file whose text the first error is met in (or the last one)
        k=$(awk -v unit="$tmp/unit.cpp:" '
          { p = index($0, unit); if (p) { s = substr($0, p + length(unit)); sub(/[^0-9].*$/, "", s); line = s } }
          / error: / { print (line == "" ? 0 : line - 1); exit }' "$tmp/errors")
        if [ -z "$k" ] || ((k <= 0 || k >= j - i)); then k=$((j - i - 1)); fi
        j=$((i + k))
        continue
      fi
      # The code the unit gives the files' functions and data, which each file
      # compiled alone gives them too. A function or data object that several
      # files have a copy of (an inline function, a template's instance) may
      # come out differently in different files, the linker keeping any one:
      # the unit's must be one of the files' copies.
      describe "$tmp/unit.o" >"$tmp/unit.desc"
      grep -v '^S ' "$tmp/unit.desc" | sort -u >"$tmp/unit.set"
      : >"$tmp/alone.init"
      : >"$tmp/alone.all"
      for ((w = i; w < j; w++)); do
        # each file's own code, read once
        if [ ! -f "$tmp/alone.$w.init" ]; then
          describe "$dir/${objects[w]}" >"$tmp/alone.desc"
          grep '^S ' "$tmp/alone.desc" >"$tmp/alone.$w.init" || true
          grep -v '^S ' "$tmp/alone.desc" | sort -u >"$tmp/alone.$w"
        fi
        cat "$tmp/alone.$w.init" >>"$tmp/alone.init"
        cat "$tmp/alone.$w" >>"$tmp/alone.all"
      done
      sort -u -o "$tmp/alone.all" "$tmp/alone.all"
      cut -d ' ' -f 2 "$tmp/alone.all" | sort -u >"$tmp/alone.names"
      {
        # a function or data object of the files with code none of them gives it
        awk 'NR == FNR { n[$0] = 1; next } ($2 in n)' "$tmp/alone.names" "$tmp/unit.set" | comm -23 - "$tmp/alone.all" |
          cut -d ' ' -f 2
        # one the unit lacks
        cut -d ' ' -f 2 "$tmp/unit.set" | sort -u | comm -23 "$tmp/alone.names" -
      } >"$tmp/differs"
      k=-1
      if [ -s "$tmp/differs" ]; then
        name=$(head -n 1 "$tmp/differs")
        for ((w = i; w < j; w++)); do
          if cut -d ' ' -f 2 "$tmp/alone.$w" | grep -qxF -- "$name"; then k=$((w - i)); break; fi
        done
        # a difference in the first file comes of a later one: the unit is halved
        ((k > 0)) || k=$(((j - i) / 2))
      fi
      # the initialisers' references, as many of each (a unit places the
      # clean-ups of all its files' initialisers after them)
      if ((k < 0)) && ! cmp -s <(sort "$tmp/alone.init") <(grep '^S ' "$tmp/unit.desc" | sort || true); then
        k=$(((j - i) / 2))
      fi
      if ((k < 0)); then break; fi
      j=$((i + k))
    done
    if ((j - i > 1)); then
      printf '%s\t%s\n' "$target" "${files[*]:i:j-i}"
    fi
    i=$j
  done
  rm -rf "$tmp"
}
export -f describe write_unit group_chunk
export top dir work

# Every chunk, JOBS at a time; the largest first.
for chunk in "$work"/chunk.*; do
  target=$(head -n 1 "$chunk" | cut -f 1)
  size=$test_size
  if [ "$target" = game_code ] || [[ $target == runner_* ]]; then size=$game_size; fi
  echo "$(wc -l <"$chunk") $chunk $size"
done | sort -rn | awk '$1 > 1 { print $2, $3 }' |
  xargs -P "$jobs" -n 2 bash -c 'group_chunk "$0" "$1" >"$0.groups"' || {
  # the groups of the chunks that ended are written all the same
  echo "unity-groups: grouping a folder failed; its files compile alone" >&2
}

# In the chunks' order.
{
  echo "# Written by tools/unity-groups.sh (tools/dev unity-groups): the runs of files that"
  echo "# compile as one unit (cmake/KwUnity.cmake). A line naming a target opens a"
  echo "# group of that target; the indented lines are its files."
  ls "$work" | sed -n 's/^chunk\.\([0-9]*\)\.groups$/\1/p' | sort -n | while read -r n; do
    while IFS=$'\t' read -r target files; do
      echo "$target"
      for file in $files; do echo "  ${file#"$top/"}"; done
    done <"$work/chunk.$n.groups"
  done
} >"$output.new"
mv "$output.new" "$output"
echo "unity-groups: $(grep -c '^[^ #]' "$output") groups of $(grep -c '^  ' "$output") files in $output"
