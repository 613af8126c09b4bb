#!/usr/bin/env python3
"""The lines of the input library (game/input_verbs) that the game can reach,
and how many of them the playing tests ran.

The library holds far more than the game uses; its figure counts only the
functions that the rest of the game's code calls, directly or through other
functions of the library, and those that ran. A call is found by name: a
routine is called by its name in the game's name table (`input_check`, or
`input_x_` for a library-private `__input_x`), a method by its member name
(`set_key_` for `__set_key`), a C++ helper by its own name. Names that a
constructor only binds to its methods (`Static(name) = Unbound(...)`) or
that a file's top-level code only binds to a global
(`global[g::name] = Method(...)`) are no call, and a method is called only
once its class's constructor is reached. The figure is an upper bound of
what the game needs: a name used is taken as called on every path.

    tools/coverage-called.py <game.lcov> <checkout top> <never-run output> [<unreached output>]

The optional last output lists the routines (by the names the routines check
reads, tests/game/RoutinesNotRun.txt) that no code of the game reaches.

Prints one line: lines run / lines reachable, functions run / reachable.
"""
import os
import re
import sys

IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
MACRO = re.compile(
    r'^KWL_(ROUTINE|ROUTINE_NAMED|CONSTRUCTOR|METHOD|ROUTINE_FRAME|METHOD_FRAME|EVENT|EVENT_FRAME)\(\s*([A-Za-z0-9_]+)'
    r'(?:\s*,\s*"([^"]*)")?(?:\s*,\s*([A-Za-z0-9_]+))?(?:\s*,\s*"([^"]*)"\s*,\s*([A-Za-z0-9_]+))?')


def key_of(name):
    """The name-table key of a routine or member name."""
    if name.startswith("kwl_Script_"):
        name = name[len("kwl_Script_"):]
    if name.startswith("__"):
        return name[2:] + "_"
    return name


def demangle_parts(mangled):
    """The nested names of a mangled function name (without its parameters)."""
    name = mangled.split(":", 1)[1] if ":" in mangled and not mangled.startswith("_Z") else mangled
    if not name.startswith("_Z"):
        return [name]
    s = name[2:]
    parts = []
    if s.startswith("N"):
        s = s[1:]
        while s and s[0] != "E":
            m = re.match(r"(\d+)", s)
            if not m:
                break
            n = int(m.group(1))
            s = s[len(m.group(1)):]
            parts.append(s[:n])
            s = s[n:]
    else:
        m = re.match(r"(\d+)", s)
        if m:
            n = int(m.group(1))
            parts.append(s[len(m.group(1)):len(m.group(1)) + n])
    return [p for p in parts if p != "_GLOBAL__N_1"]


def main():
    lcov, top, never_out = sys.argv[1:4]
    game = os.path.join(top, "game")
    library = os.path.join(game, "input_verbs")

    # The library's functions, from the coverage record: file, start line,
    # name, run count; and each file's line counts.
    files = {}
    current = None
    with open(lcov) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("SF:"):
                path = line[3:]
                current = None
                if "/game/input_verbs/" in path:
                    current = files.setdefault(os.path.basename(path), {"fn": {}, "da": {}})
            elif current is None:
                continue
            elif line.startswith("FN:"):
                start, name = line[3:].split(",", 1)
                current["fn"][name] = [int(start), 0]
            elif line.startswith("FNDA:"):
                count, name = line[5:].split(",", 1)
                if name in current["fn"]:
                    current["fn"][name][1] = int(count)
            elif line.startswith("DA:"):
                number, count = line[3:].split(",")[:2]
                current["da"][int(number)] = int(count)

    functions = []  # (file, name, start, end, count, callable names, tokens)
    for base, record in files.items():
        source_path = os.path.join(library, base)
        try:
            with open(source_path) as f:
                source = f.read().split("\n")
        except OSError:
            continue
        # The file's routines and methods: their identifiers, the names the
        # game calls them by, and the frame class whose body they run.
        by_ident = {}
        by_frame = {}
        routine_of = {}
        class_of = {}
        for text in source:
            m = MACRO.match(text)
            if not m:
                continue
            kind, ident, quoted, frame, _constructor, frame2 = m.groups()
            names = {ident, key_of(ident)}
            if kind in ("METHOD", "METHOD_FRAME") and quoted:
                names.add(key_of(quoted))
            by_ident[ident] = names
            if kind in ("METHOD", "METHOD_FRAME") and _constructor:
                class_of[ident] = "kwl_Script_" + _constructor
            if kind in ("METHOD", "METHOD_FRAME"):
                routine_of[ident] = "kwl_Script_%s@anon@%s@%s@%s" % (
                    quoted, text.split(",")[2].strip(), _constructor, _constructor)
            elif kind == "ROUTINE_NAMED" and quoted:
                routine_of[ident] = quoted
            else:
                routine_of[ident] = ident
            if kind == "ROUTINE_FRAME" and frame:
                by_frame[frame] = names
            if kind == "EVENT_FRAME" and frame:
                by_frame[frame] = names
            if kind == "METHOD_FRAME" and frame2:
                by_frame[frame2] = names
        starts = sorted(set(v[0] for v in record["fn"].values()))
        for name, (start, count) in record["fn"].items():
            later = [s for s in starts if s > start]
            end = later[0] if later else len(source) + 1
            parts = demangle_parts(name)
            callable_names = set()
            routine = None
            owner = None
            if parts and parts[-1] == "Run" and len(parts) >= 2 and parts[-2].endswith("_Body"):
                ident = parts[-2][:-len("_Body")]
                callable_names |= by_ident.get(ident, {ident, key_of(ident)})
                routine = routine_of.get(ident)
                owner = class_of.get(ident)
            elif parts and parts[0] in by_frame:
                callable_names |= by_frame[parts[0]]
                ident = next((i for i, n in by_ident.items() if n == by_frame[parts[0]]), None)
                owner = class_of.get(ident)
                if len(parts) >= 2 and parts[-1] == "Run":
                    routine = routine_of.get(ident)
            else:
                callable_names |= set(p for p in parts if p != "Run")
            tokens = set()
            for text in source[start - 1:end - 1]:
                if "Unbound(" in text or re.search(r"\bglobal\[g::\w+\] = Method\(", text):
                    continue
                tokens.update(IDENT.findall(text))
            functions.append((base, name, start, end, count, callable_names, tokens, routine, owner))

    # What the rest of the game names: its code outside the library and the
    # name table.
    reached_names = set()
    for folder, _dirs, names in os.walk(game):
        rel = os.path.relpath(folder, game)
        if rel.split(os.sep)[0] in ("input_verbs", "names"):
            continue
        for n in names:
            if n.endswith((".cpp", ".h")):
                with open(os.path.join(folder, n), errors="replace") as f:
                    reached_names.update(IDENT.findall(f.read()))

    # A method is reached only once its class's constructor is: its name in
    # reached code calls it on the records that exist, and no record of a
    # class that nothing makes exists.
    reached = [False] * len(functions)
    constructed = set()
    changed = True
    while changed:
        changed = False
        for i, fn in enumerate(functions):
            if reached[i]:
                continue
            owner = fn[8]
            if fn[4] > 0 or (fn[5] & reached_names and (owner is None or owner in constructed)):
                reached[i] = True
                reached_names |= fn[6]
                if fn[7]:
                    constructed.add(fn[7])
                changed = True

    lines_found = lines_hit = fn_found = fn_hit = 0
    never = []
    for i, (base, name, start, end, count, _names, _tokens, _routine, _owner) in enumerate(functions):
        if not reached[i]:
            continue
        da = files[base]["da"]
        for number in range(start, end):
            if number in da:
                lines_found += 1
                lines_hit += da[number] > 0
        fn_found += 1
        fn_hit += count > 0
        if count == 0:
            never.append("game/input_verbs/%s\t%s" % (base, "::".join(demangle_parts(name))))
    with open(never_out, "w") as f:
        f.write("# Input-library functions the game can reach that never ran over the playing tests: file, function.\n")
        for row in sorted(never):
            f.write(row + "\n")
    if len(sys.argv) > 4:
        with open(sys.argv[4], "w") as f:
            for routine in sorted(set(fn[7] for i, fn in enumerate(functions) if fn[7] and not reached[i])):
                f.write(routine + "\n")
    print("%d\t%d\t%d\t%d" % (lines_found, lines_hit, fn_found, fn_hit))


if __name__ == "__main__":
    main()
