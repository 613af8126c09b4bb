#!/usr/bin/env python3
"""The lines of the input library (game/input_verbs) that the game can reach,
and how many of them the playing tests ran.

The library holds far more than the game uses; its figure counts only the
functions that the rest of the game's code calls, directly or through other
functions of the library, and those that ran. A call is found by name, in
code only (a name in a comment calls nothing; a string counts only as the
one name it spells, which a member look-up may use):
- a routine is called by its name in the game's name table (`input_check`,
  or `input_x_` for a library-private `__x`) wherever any code names it;
- a method by its member name (`set_key_` for `__set_key`) only where the
  name is called (`.Call(name, ...)`, `Method(record, name)`) or spelled in
  a string; the game's own code may also read it off anything but its
  instances and the global struct (`record[name]`); the runtime itself
  calls `toString` (a struct's text form) on any struct. A method is called
  only once its class's constructor is reached;
- a C++ helper (and a member function of a routine's frame besides its Run)
  by its own name, only from the library's code, and only from its own file
  when it has internal linkage (an unnamed namespace, `static`).
Names that a constructor only binds to its methods (`Static(name) =
Unbound(...)`) or that a file's top-level code only binds to a global
(`global[g::name] = Method(...)`) are no call.

A branch that runs only while one of the library's private fields (a name
ending in `_`, which no stored file holds) holds a true value, `if
(IsTrue(x[f_]) && ...) ...`, `if (Gt(x[f_], 0)) {...}`, or the rest of a block
after `if (Not(x[f_])) return;` / `if (Not(Call(fn::is_struct, x[f_])))
return;`, counts only once the counted code may set that field to something
but false, 0 or undefined; one that runs only while the field holds any value
(`if (!IsUndefined(x[f_]) && ...)`, the rest after `if (IsUndefined(x[f_]))
return;`), only once the counted code may set it to anything but undefined;
one that runs only while the field holds a number (`if (Eq(x[f_], 1))`),
only once the counted code may store that number there; one that runs only
while it holds any number or truth value (`if (IsTrue(Call(fn::is_numeric,
x[f_])))`, the rest after `if (Not(Call(fn::is_numeric, x[f_]))) return;`),
only once the counted code may store one there. The record may be a
constructor's static variable (`Static(global_)[f_]`). An early return
leaves the rest of its block to the values that make each of its
condition's top-level alternatives false (`if (IsTrue(a) ||
IsUndefined(x[f_])) return;` needs f_ set), and it may set the result first
(`{ Return(false); return; }`). A field set to another field's value
(`x[f_] = y[g_]`, `= IsTrue(y[g_])`) may hold what that one may; one set to
a routine's argument as it came (`x[f_] = arg(0)`, `Val mode = arg(0); ...
x[f_] = mode;`), what the counted calls of the routine pass it (anything
when the routine is named but as the routine a `Call` calls, is named by the
game's own code, or is a method). What the branch names is called, and its
lines are reachable, only then: e.g. the mouse capture's upkeep waits for a
capture that only an unused routine turns on; the cursor's glide for a
translation that only an unused routine starts; a pad's motion record for a
platform service that the game never has; the join mode's assignment tick
for a source mode that no call sets; an adaptive trigger effect, a light
pattern and a light colour for a platform service that is never on.

A branch on one of the function's own locals, `if (Eq(kind, 0) || Eq(kind,
1))`, `if (Eq(source, all))`, `if (Eq(source, x[f_]))`, `if
(IsTrue(Call(fn::is_array, source)))`, `if (IsTrue(exclusive))`, counts only
once that local may hold such a constant, what the private field may hold
(two records are one only when made at the same `New`), an array, or
something but false, 0 and undefined. A private field of any record holds
what the counted code stores in it (anything where the game's code writes it
or a string names it). A local holds what its assignments in the function give
it (anything when the function does not declare it, `Val x = ...`, or may
change it other than by plain assignment: a reference to it, a C++ function
that takes a value by a reference it may change); an argument, what the
counted calls and the `New`s of a constructor pass it, the game's own included
(anything when the routine is named but as the routine a `Call` calls, a C++
helper, or a method whose member name is used but as a call or named in a
string); a `New`, a record of that class made there; an element of a private
array field, what the counted code stores in its elements (and
`array_create`'s fill), as long as no code of the game and no counted code
hands the array itself anywhere but to an element read, `array_length`, a
comparison, or a local used only so; a private member of such a record, what
its constructor sets it to (from the arguments given at the `New`), as long as
nothing else writes it (a member read off undefined is undefined); a value
that depends on itself, anything. E.g. the
game asks whether one of the pads' sources shows input: the keyboard's, the
mouse's, touch's and the whole list's branches wait for a source that the game
never passes; the gyro's view and window sizes for a pointer space that no
counted call sets.

A member of a routine frame (`Val name;` in the frame's struct, in its own
file) holds undefined at first and then what the frame's functions that
declare no local of that name assign it (anything when one may change it
other than by plain assignment); an element of a local that holds a private
array field (`Val sources = x[f_]; ... sources[s]`), what the field's
elements may hold; a private member of such an element (`x[f_][0][g_]`),
what the records among them hold in it. An array's elements are also what
`array_push` adds to it; `array_push`, `array_delete` and
`array_resize(x[f_], 0)` on it hand it nowhere, and `array_create(0)` holds
no element. A C++ helper's parameter (`const kwl::Val& name`, or a value it
never assigns) holds what the counted calls pass it, when its name is used
only to call it and no header calls it. E.g. a player reads only the
gamepad sources it was given, and no keyboard or mouse is claimed: its
verbs never read the mouse buttons, its automatic profile is never the
keyboard's or touch's.

The rest of a block after `if (Eq(a, b)) return;`, a local or an argument
against a constant or a private field, runs only once they may differ: not
while both may hold only one and the same constant; a branch that runs only
while a private field equals the running record (`if (Eq(x[f_],
self.get()))`), only once the field may hold something but undefined. E.g.
the virtual buttons' player is only ever set to undefined, as it starts: no
player hands the buttons over, and no button is let go for a change of
player.

A field that holds a struct or an array may hold a filled one (one whose
elements or names a loop from 0 up to its `array_length` walks) only once
the counted code may store one there: `Struct()`, a call of a routine that
returns nothing but `Struct()` (a configuration routine with nothing in it),
`array_create(0)`, and the names of a field's struct that may not be filled,
store an empty one, as long as no code that may run (the game's, the
library's headers and the functions reached) changes it but by storing the
field anew: it is named in no string, and every read of it, or of a local
holding it, is an element read, a comparison, the first argument of a
look-up that reads (`is_struct`, `typeof`, `variable_struct_get`/`_exists`/
`_get_names`, `array_length`, `is_array`) or of one that only shrinks it
(`array_delete`, `array_resize(x, 0)`). A `while (Lt(i, Call(fn::array_length,
a)))` loop, with `Val a = x[f_];` and `Val i = 0;` only ever counted up,
walks it too. And a field may hold something but a struct (`if
(Not(Call(fn::is_struct, x[f_])))`) only once the counted code may store
something else. E.g. the game defines no verb groups: no group is ever
walked, so no player makes one; it queues no vibration event of the
library's: no player's vibration tick walks one.

A private member stored from a method's argument holds what the counted
calls of the method pass (anything when its member name is used but as the
method a `Call` calls, or named in a string or by the game's code), but for
a call on the record itself whose caller's next statement stores the same
member, when the store is the method's last statement (for every method of
that name): that value is overwritten before anything reads it. An argument
passed on from the caller's own is anything. E.g. the player's constructor
turns the gyro on through its setter and straight off again: the cursor's
gyro steering waits for a call of the setter that the game never makes.

A field that an object's Create stores on every path that keeps the
instance (a `return` only after `instance_destroy`), through a routine that
it passes a constant and that stores that argument at its top level (no
`return` before, and no call but in branches on the argument that the
constant never takes: a call may raise) in the one record
that a routine always gives (a global made once when missing and written
nowhere else: the library's state struct), holds, in code that runs only
from that object's later events (its other events, the members of a routine
frame whose Run runs only so, and what only such code names), what the
counted code stores in it other than the once-only start-up body (the code
after a routine's once-flag, set first behind a check of it that returns and
written nowhere else) stores: that body always ran before, when the object
is made only by the library, in callbacks of time sources that only the
start-up routine's own code starts (a callback runs in a later frame pass,
never inside the call that starts it), and placed by no room. E.g. the
start-up sets the hot-swap mode, and the controller's Create the fixed mode
before its first step: the hot-swap and join ticks, and all that only they
reach, wait for a mode that no later call sets.

The rules are checked against the record: a line that ran in a branch they
leave uncounted is reported on the standard error (the rules missed a way
in), and counted after all.

Some functions no code of the game calls, though the rules cannot prove it
(a misuse check, a member only a shape the game never gives calls, a verb
the configuration lacks). The kept list, tests/game/InputRoutinesNotCalled.txt
under the checkout top, names them: one a line, the function's name as the
never-run output writes it, a tab, and the reason from the reading (`#`
starts a comment line). Their lines and the functions themselves are left
out of the figure and of the never-run output, and their routines are listed
as unreached; what only they call is still counted (list it too). The list
never hides code that runs: a listed function that ran, or one of whose lines
ran, is reported on the standard error and counted. A listed name that names
no function of the library (a stale line), and a line without its reason,
are reported too, and keep nothing.

A line that runs only on the way to a call of a routine the kept list keeps
(one called by its own name: no method or helper) is no line the game
reaches either: the block of an `if`, `else if` or `else` that holds the
call as a statement of its own, `if (misuse) { ...; Call(error_, ...);
return; }`, when nothing before the call in the block may leave it or run
it again (no return, break, continue, throw or goto, no loop, switch, try
or label), or such a branch's one statement when it is the call. The
branch's condition runs, and is counted; so is a line the block shares with
other code (`} else {`). A block that may leave before the call, a call
inside a further condition or a loop of the block, and a block that is a
loop's, a switch's or a function's body, keep their lines. What the block
names is still called (no knock-on, as for the kept functions). A line of
such a block that ran shows the kept routine's reason wrong there: it is
reported on the standard error, and the block is counted. E.g. the
library's checks of an unknown player, verb, profile or source raise its
error, which the game's calls never make it raise.

The figure is an upper bound of what the game needs: a name used is taken as
called on every path, and a function that ran is reached.

    tools/coverage-called.py <game.lcov> <checkout top> <never-run output> [<unreached output>]

The optional last output lists the routines (by the names the routines check
reads, tests/game/RoutinesNotRun.txt) that no code of the game reaches.

Prints one line: lines run / lines reachable, functions run / reachable.
"""
import os
import re
import sys

IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
# A comment, or a string or character literal (kept: a name in a string may
# still be looked up at run time).
COMMENT_OR_LITERAL = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|//[^\n]*|/\*.*?\*/', re.S)


def code_of(text):
    """The text with its comments blanked out (line breaks kept, so line
    numbers still hold): a name in a comment calls nothing."""
    def blank(m):
        t = m.group(0)
        if t[0] == "'":
            return "' '"
        if t[0] == '"':
            return t if re.fullmatch(r'"[A-Za-z_]\w*"', t) else '""'
        return re.sub(r"[^\n]", " ", t)
    return COMMENT_OR_LITERAL.sub(blank, text)


# A call of a record's method: `.Call(name, ...)` on the record (`Call(name`
# on the frame's own), or `Method(record, name)`; the library reads no method
# off a record to call it later. A string that is a name may look a member
# up by that name (`variable_struct_get(record, "__name")`).
MEMBER_CALL = re.compile(r"\bCall\(\s*([A-Za-z_]\w*)\b(?!\s*::)|\bMethod\([^,()]*,\s*([A-Za-z_]\w*)\b(?!\s*::)")
NAME_STRING = re.compile(r'"([A-Za-z_]\w*)"')


def called_members(code):
    """The member names that the code may call a record's method by."""
    names = set()
    for m in MEMBER_CALL.finditer(code):
        names.add(m.group(1) or m.group(2))
    for m in NAME_STRING.finditer(code):
        names |= {m.group(1), key_of(m.group(1))}
    return names


# A branch the library takes only while one of its own fields holds a true
# value: `if (IsTrue(x[f_]) && ...) ...;`, `if (Gt(x[f_], 0) ...) {...}`, or
# the rest of a block after `if (Not(x[f_])) return;` or
# `if (Not(Call(fn::is_struct, x[f_]))) return;`. A library-private field
# (a name ending in `_`, which no stored file holds) that reached code only
# ever sets to false, 0 or undefined never holds a true value, so what such
# a branch names is not called.
# The record a field is read off: a name, a call without arguments or of a
# routine by name (`Call(input_global_)`), then keys.
RECORD = r"(?:\w+|\w+\(\)|Call\(\w+\)|Static\(\w+\))(?:\.get\(\))?(?:\[[\w:]+\])*"
FIELD_TRUE = re.compile(r"^(?:IsTrue\(%s\[(\w+_)\]\)|Gt\(%s\[(\w+_)\],\s*0\))$" % (RECORD, RECORD))
FIELD_FALSE = re.compile(r"^Not\((?:Call\(fn::is_struct,\s*)?%s\[(\w+_)\]\)?\)$" % RECORD)
FIELD_DEFINED = re.compile(r"^!IsUndefined\(%s\[(\w+_)\]\)$" % RECORD)
FIELD_UNDEFINED = re.compile(r"^IsUndefined\(%s\[(\w+_)\]\)$" % RECORD)
FIELD_EQUALS = re.compile(r"^Eq\(%s\[(\w+_)\],\s*(?:Call\(fn::int64,\s*(-?\d+)\)|(-?\d+))\)$" % RECORD)
FIELD_NUMERIC = re.compile(r"^IsTrue\(Call\(fn::is_numeric,\s*%s\[(\w+_)\]\)\)$" % RECORD)
FIELD_NOT_STRUCT = re.compile(r"^Not\(Call\(fn::is_struct,\s*%s\[(\w+_)\]\)\)$" % RECORD)
LOOP_OVER = re.compile(r"^\s*(?:Val\s+|int\s+)?(\w+)\s*=\s*0\s*;\s*Lt\(\1,\s*Call\(fn::array_length,\s*%s\[(\w+_)\]\)\)\s*;" % RECORD)
FIELD_NOT_NUMERIC = re.compile(r"^Not\(Call\(fn::is_numeric,\s*%s\[(\w+_)\]\)\)$" % RECORD)
# A field as a guard needs it: "f_" to hold a true value, "f_?" to hold any
# value but undefined, "f_=K" to hold the number K ("f_=*": any number),
# "f_#" to hold a number or a truth value (what is_numeric takes).
DEFINED = "?"
NUMERIC = "#"
EQUALS = "="
ANY_VALUE = "=*"
FALSY = {"false", "0", "undefined"}
# Members the runtime itself calls on any struct: its text form.
RUNTIME_MEMBERS = {"toString"}


# A branch on a local value of the function (`Val kind = source[source_];`,
# `Val mode = arg(0);`): `if (Eq(kind, 0) || Eq(kind, 1))`, `if (Eq(source,
# all))`, `if (Eq(source, x[f_]))`, `if (IsTrue(Call(fn::is_array, source)))`.
CONSTANT = r"(?:all|undefined|true|false|-?\d+|Call\(fn::int64,\s*-?\d+\))"
VALUE_EQUALS = re.compile(r"^Eq\(([A-Za-z_]\w*),\s*(%s|%s\[\w+_\])\)$" % (CONSTANT, RECORD))
VALUE_SAME = re.compile(r"^Eq\((arg\(\d+\)|[A-Za-z_]\w*),\s*(%s|%s\[\w+_\])\)$" % (CONSTANT, RECORD))
VALUE_TRUE = re.compile(r"^IsTrue\(([A-Za-z_]\w*)\)$")
FIELD_IS_SELF = re.compile(r"^Eq\((%s\[\w+_\]),\s*self\.get\(\)\)$" % RECORD)
VALUE_ARRAY = re.compile(r"^IsTrue\(Call\(fn::is_array,\s*([A-Za-z_]\w*)\)\)$")


def value_need(alternatives):
    """The need of a branch taken when a local equals one of the constants
    or one of the private fields' values."""
    constants = frozenset(constant(a.group(2)) for a in alternatives if re.fullmatch(CONSTANT, a.group(2)))
    fields = frozenset(a.group(2) for a in alternatives if not re.fullmatch(CONSTANT, a.group(2)))
    return ("eq", alternatives[0].group(1), constants, fields)


def constant(text):
    """A constant's value as the comparisons see it: a number (`all` is -3,
    a truth value 1 or 0), or "undefined"."""
    text = text.strip()
    if text == "all":
        return -3
    if text == "undefined":
        return "undefined"
    if text in ("true", "false"):
        return int(text == "true")
    return int(re.search(r"(-?\d+)\)?$", text).group(1))


def closing(text, at, opening, close):
    """Where the bracket opened at `at` closes (the index after it)."""
    depth = 0
    for i in range(at, len(text)):
        if text[i] == opening:
            depth += 1
        elif text[i] == close:
            depth -= 1
            if depth == 0:
                return i + 1
    return len(text)


def top_level_split(text, sep):
    """The parts of the text between its top-level separators."""
    parts, depth, last = [], 0, 0
    i = 0
    while i < len(text):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif depth == 0 and text.startswith(sep, i):
            parts.append(text[last:i])
            last = i + len(sep)
            i += len(sep) - 1
        i += 1
    parts.append(text[last:])
    return [p.strip() for p in parts]


# What leaves the function at once: `return ...;`, or a block that sets the
# result and returns, `{ Return(...); return; }`.
EARLY_RETURN = re.compile(r"(?:return\b[^;{}]*;|\{\s*(?:Return\([^;{}]*\);\s*)?return;\s*\})")


def guarded_spans(body):
    """(start, end, field) for each stretch of the body that runs only while
    the field holds a true value."""
    spans = []
    for m in re.finditer(r"\bif\s*\(", body):
        open_at = m.end() - 1
        cond_end = closing(body, open_at, "(", ")")
        cond = body[open_at + 1:cond_end - 1].strip()
        rest = body[cond_end:]
        stripped = rest.lstrip()
        at = cond_end + len(rest) - len(stripped)
        fields = []
        alternatives = [VALUE_EQUALS.match(part) for part in top_level_split(cond, "||")]
        if "||" in cond and all(alternatives) and len(set(a.group(1) for a in alternatives)) == 1:
            fields.append(value_need(alternatives))
        if "||" not in cond:
            for part in top_level_split(cond, "&&"):
                f = VALUE_EQUALS.match(part)
                if f:
                    fields.append(value_need([f]))
                f = FIELD_IS_SELF.match(part)
                if f:
                    fields.append(("self", f.group(1)))
                f = VALUE_TRUE.match(part)
                if f:
                    fields.append(("true", f.group(1)))
                f = VALUE_ARRAY.match(part)
                if f:
                    fields.append(("array", f.group(1)))
                f = FIELD_TRUE.match(part)
                if f:
                    fields.append(f.group(1) or f.group(2))
                f = FIELD_DEFINED.match(part)
                if f:
                    fields.append(f.group(1) + DEFINED)
                f = FIELD_EQUALS.match(part)
                if f:
                    fields.append(f.group(1) + EQUALS + str(int(f.group(2) or f.group(3))))
                f = FIELD_NUMERIC.match(part)
                if f:
                    fields.append(f.group(1) + NUMERIC)
                f = FIELD_NOT_STRUCT.match(part)
                if f:
                    fields.append(f.group(1) + NOT_STRUCT)
        if fields:
            if stripped.startswith("{"):
                end = closing(body, at, "{", "}")
            else:
                # One statement: up to its `;`, or to the end of the first
                # block it opens (a loop's or a nested if's body: what comes
                # after, an else among it, is left unguarded).
                end = at
                depth = 0
                while end < len(body):
                    c = body[end]
                    if c == "{" and depth == 0:
                        end = closing(body, end, "{", "}")
                        break
                    if c in "([{":
                        depth += 1
                    elif c in ")]}":
                        depth -= 1
                    elif c == ";" and depth == 0:
                        break
                    end += 1
            spans += [(at, end, f) for f in fields]
        # An early return: the rest of the block runs only while every one
        # of the condition's top-level alternatives is false.
        returns = []
        for part in top_level_split(cond, "||"):
            f = FIELD_FALSE.match(part)
            undefined = FIELD_UNDEFINED.match(part)
            numeric = FIELD_NOT_NUMERIC.match(part)
            if f or undefined:
                returns.append(f.group(1) if f else undefined.group(1) + DEFINED)
            elif numeric:
                returns.append(numeric.group(1) + NUMERIC)
            else:
                same = VALUE_SAME.match(part)
                if same:
                    returns.append(("ne", same.group(1), same.group(2)))
        leave = EARLY_RETURN.match(stripped)
        if returns and leave:
            # The rest of the enclosing block, after the return.
            at += leave.end()
            depth = 0
            end = at
            while end < len(body):
                c = body[end]
                if c == "{":
                    depth += 1
                elif c == "}":
                    depth -= 1
                    if depth < 0:
                        break
                end += 1
            spans += [(at, end, need) for need in returns]
    return spans


READ_ONLY = (r"fn::(?:is_struct|is_array|typeof|variable_struct_get_names|variable_struct_exists|variable_struct_get"
             r"|array_length|array_delete),\s*")


def read_only(text, at, end):
    """Whether the value read at text[at:end] (a field, or a local holding
    it) goes only where nothing changes it: the first argument of a look-up
    that reads (`is_struct`, `variable_struct_get`, `array_length`, ...), an
    element read, a comparison."""
    after = text[end:].lstrip()
    if re.match(r"\[[^\]]*\]", after):
        element_end = closing(text, text.index("[", end), "[", "]")
        return not re.match(r"\s*(?:=(?!=)|[-+*/|&^%]=)", text[element_end:])
    enclosing = text.rfind("(", 0, at)
    while enclosing >= 0 and closing(text, enclosing, "(", ")") <= at:
        enclosing = text.rfind("(", 0, enclosing)
    if enclosing < 0:
        return False
    if re.search(r"\b(?:Eq|Ne)\($", text[:enclosing + 1]):
        return True
    if (re.search(r"\bCall\($", text[:enclosing + 1]) and re.fullmatch(
            r"fn::array_resize,\s*[^,()]*(?:\([^()]*\))?[^,()]*", text[enclosing + 1:at])
            and re.match(r"\s*,\s*0\s*\)", text[end:])):
        return True  # emptied
    return (re.search(r"\bCall\($", text[:enclosing + 1]) is not None
            and re.fullmatch(READ_ONLY + r"[^,()]*(?:\([^()]*\))?[^,()]*", text[enclosing + 1:at]) is not None)


def kept_fields(candidates, library_texts, game_texts, spelled):
    """The fields whose struct or array no code changes but by storing the
    field anew: named in no string, and read, in the library texts given
    (whole texts, the lines that bind methods among them) and the game, only
    where nothing changes it (or into a local read only so)."""
    kept = set()
    texts = [(code, code) for code in library_texts] + [(t, None) for t in game_texts.values()]
    for field in candidates:
        if field in spelled:
            continue
        sound = True
        pattern = re.compile(r"(?:\b\w+|\w+\(\)|\))(?:\.get\(\))?(?:\[[\w:]+\])*?\[%s\]" % field)
        for text, body in texts:
            if "[%s]" % field not in text:
                continue
            for m in pattern.finditer(text):
                if re.match(r"\s*=(?!=)", text[m.end():]):
                    continue
                alias = re.search(r"\bVal\s+(\w+)\s*=\s*$", text[:m.start()])
                if alias and body is not None and re.match(r"\s*;", text[m.end():]):
                    uses = list(re.finditer(r"\b%s\b" % re.escape(alias.group(1)), body))
                    if all(re.match(r"\s*=(?!=)", body[u.end():]) and re.search(r"\bVal\s+$", body[:u.start()])
                           or read_only(body, u.start(), u.end()) for u in uses):
                        continue
                if not read_only(text, text.rindex("[%s]" % field, 0, m.end()), m.end()):
                    sound = False
        if sound:
            kept.add(field)
    return kept


def loop_spans(body):
    """(start, end, need) for the body of each loop over the elements of a
    field's array or struct names from 0 up: it runs only while the field
    holds a filled one."""
    spans = []
    for m in re.finditer(r"\bfor\s*\(", body):
        open_at = m.end() - 1
        head_end = closing(body, open_at, "(", ")")
        loop = LOOP_OVER.match(body[open_at + 1:head_end - 1])
        if not loop:
            continue
        rest = body[head_end:]
        at = head_end + len(rest) - len(rest.lstrip())
        end = closing(body, at, "{", "}") if body[at] == "{" else body.find(";", at) + 1
        spans.append((at, end, loop.group(2) + FILLED))
    # `Val i = 0; ... while (Lt(i, Call(fn::array_length, events)))`, with
    # `Val events = x[f_];` and `i` only ever 0 or counted up.
    for m in re.finditer(r"\bwhile\s*\(\s*Lt\((\w+),\s*Call\(fn::array_length,\s*(\w+)\)\)\s*\)\s*\{", body):
        counter, alias = re.escape(m.group(1)), re.escape(m.group(2))
        held = re.findall(r"(?<![\w.\]])%s\s*(=(?!=)|[-+*/|&^%%]=|\+\+|--)\s*([^;]*);" % alias, body)
        field = re.fullmatch(r"%s\[(\w+_)\]" % RECORD, held[0][1].strip()) if len(held) == 1 and held[0][0] == "=" else None
        counts = re.findall(r"(?<![\w.\]])%s\s*(=(?!=)|[-+*/|&^%%]=|\+\+|--)\s*([^;]*);" % counter, body)
        if (not field or not re.search(r"\bVal\s+%s\s*=" % alias, body) or re.search(r"&\s*%s\b" % alias, body)
                or not re.search(r"\bVal\s+%s\s*=\s*0\s*;" % counter, body) or re.search(r"&\s*%s\b|\b%s\s*--|--\s*%s\b" % (counter, counter, counter), body)
                or not all((op, value.strip()) in (("=", "0"), ("+=", "1")) for op, value in counts)):
            continue
        at = m.end() - 1
        spans.append((at, closing(body, at, "{", "}"), field.group(1) + FILLED))
    return spans


def pieces_of(body):
    """The body cut where guards start and end: (text, fields any of which
    holding no true value makes the text never run)."""
    spans = guarded_spans(body) + loop_spans(body)
    cuts = sorted(set([0, len(body)] + [s for s, _e, _f in spans] + [e for _s, e, _f in spans]))
    pieces = []
    for a, b in zip(cuts, cuts[1:]):
        fields = frozenset(f for s, e, f in spans if s <= a and b <= e)
        pieces.append((body[a:b], fields))
    return pieces


COPY = re.compile(r"^(IsTrue\()?%s\[(\w+_)\]\)?$" % RECORD)
# What is no loose use of a routine's name: the routine a Call calls, a
# function's own definition line, and its id read for its statics or tested
# as a constructor (`Call(fn::static_get, name.id)`, `Call(fn::is_instanceof,
# value, name.id)`): neither calls it nor hands it on.
LOOSE_SKIP = (r"\bCall\(fn::(?:static_get|is_instanceof,[^,()]*),\s*[A-Za-z_]\w*\.id\)"
              r"|\bCall\(\s*[A-Za-z_]\w*|^KWL_\w+\(.*$")
NUMBER = re.compile(r"^(?:Call\(fn::int64,\s*(-?\d+)\)|(-?\d+))$")


def value_of(rhs, body):
    """What a stored value is, as far as the guards care: ("number", K),
    ("false",), ("undefined",), ("copy", g_, truth) for another field's value
    (or its truth), ("argument", N, default) for the function's argument N
    unchanged, or ("any",)."""
    rhs = rhs.strip()
    if rhs == "undefined":
        return ("undefined",)
    if rhs == "false":
        return ("false",)
    number = NUMBER.match(rhs)
    if number:
        return ("number", int(number.group(1) or number.group(2)))
    copy = COPY.match(rhs)
    if copy:
        return ("copy", copy.group(2), bool(copy.group(1)))
    argument = re.fullmatch(r"arg\((\d+)(?:,\s*(.+))?\)", rhs)
    if argument:
        return ("argument", int(argument.group(1)), argument.group(2))
    if rhs == "Struct()" or re.fullmatch(r"Call\(\s*(\w+)\s*\)", rhs) and re.fullmatch(
            r"Call\(\s*(\w+)\s*\)", rhs).group(1) in EMPTY_STRUCT_ROUTINES:
        return ("struct",)
    if re.fullmatch(r"Call\(fn::array_create,\s*0\)", rhs):
        return ("empty",)
    names = re.fullmatch(r"Call\(fn::variable_struct_get_names,\s*%s\[(\w+_)\]\)" % RECORD, rhs)
    if names:
        return ("names", names.group(1))
    if re.fullmatch(r"[A-Za-z_]\w*", rhs):
        sets = re.findall(r"\b%s\s*(=(?!=)|[-+*/|&^]=)\s*([^;]*);" % re.escape(rhs), body)
        if len(sets) == 1 and sets[0][0] == "=":
            argument = re.fullmatch(r"arg\((\d+)(?:,\s*(.+))?\)", sets[0][1].strip())
            if argument:
                return ("argument", int(argument.group(1)), argument.group(2))
    return ("any",)


def true_writes(text, body):
    """What the text stores in the library-private fields: (field, value)
    pairs (value_of; a compound assignment or a name spelled in a string
    may store anything)."""
    fields = set()
    for m in re.finditer(r"\[\s*(\w+_)\s*\]\s*(=(?!=)|[-+*/|&^]=)", text):
        if m.group(2) != "=":
            fields.add((m.group(1), ("any",)))
        else:
            fields.add((m.group(1), value_of(text[m.end():].split(";", 1)[0], body)))
    for m in NAME_STRING.finditer(text):
        fields.add((key_of(m.group(1)), ("any",)))
    return fields


def calls_in(text):
    """The calls by name in the text: (name, argument texts)."""
    calls = []
    for m in re.finditer(r"\bCall\(\s*([A-Za-z_]\w*)\s*([,)])", text):
        arguments = []
        if m.group(2) == ",":
            end = closing(text, m.end() - len(m.group(0)) + m.group(0).index("("), "(", ")")
            arguments = top_level_split(text[m.end():end - 1], ",")
        calls.append((m.group(1), arguments))
    return calls


def news_in(text):
    """The records the text makes: (where, class, argument texts), where
    being the field it is stored in, `f_` or `f_[]` for an element of it
    (None when it goes elsewhere)."""
    made = []
    for m in re.finditer(r"\bNew\(\s*([A-Za-z_]\w*)\s*([,)])", text):
        end = closing(text, m.start() + 3, "(", ")")
        given = top_level_split(text[m.end():end - 1], ",") if m.group(2) == "," else []
        stored = re.search(r"\[(\w+_)\](\[\w+\])?\s*=\s*$", text[max(0, m.start() - 200):m.start()])
        where = (stored.group(1) + ("[]" if stored.group(2) else "")) if stored else None
        made.append((where, m.group(1), given))
    return made


# The routines that return nothing but a new empty struct, and the fields
# whose struct or array no code changes but by storing the field anew (see
# kept_fields).
EMPTY_STRUCT_ROUTINES = set()
KEPT = set()
# A field as a guard may also need "f_!", to hold anything but a struct
# (`if (Not(Call(fn::is_struct, x[f_])))`), or "f_+", to hold anything but an
# empty array or struct (the body of `for (i = 0; Lt(i, Call(fn::array_length,
# x[f_])); ...)`).
NOT_STRUCT = "!"
FILLED = "+"


def needs_met(field, value, live, arguments):
    """The guard needs that storing the value in the field meets, given the
    needs already met and the values that reached calls pass each
    argument (ANY_VALUE: any)."""
    kind = value[0]
    if kind == "struct":
        return {field, field + DEFINED} | ({field + FILLED} if field not in KEPT else set())
    if kind in ("empty", "names"):
        filled = field not in KEPT or kind == "names" and value[1] + FILLED in live
        return {field, field + DEFINED, field + NOT_STRUCT} | ({field + FILLED} if filled else set())
    return plain_needs_met(field, value, live, arguments) | {field + NOT_STRUCT, field + FILLED}


def plain_needs_met(field, value, live, arguments):
    kind = value[0]
    if kind == "undefined":
        return set()
    if kind == "false":
        return {field + DEFINED, field + EQUALS + "0", field + NUMERIC}
    if kind == "number":
        met = {field + DEFINED, field + EQUALS + str(value[1]), field + NUMERIC}
        return met | ({field} if value[1] != 0 else set())
    if kind == "copy":
        source, truth = value[1], value[2]
        met = {field + DEFINED, field + NUMERIC} if truth else set()
        if source in live:
            met.add(field)
        if source + NUMERIC in live:
            met.add(field + NUMERIC)
        if truth:
            return met | ({field + ANY_VALUE} if source in live else {field + EQUALS + "0"})
        if source + DEFINED in live:
            met.add(field + DEFINED)
        prefix = source + EQUALS
        return met | {field + need[len(source):] for need in live if need.startswith(prefix)}
    if kind == "argument":
        passed = arguments(value[1], value[2])
        if passed is ANY_VALUE:
            return needs_met(field, ("any",), live, arguments)
        met = set()
        for text in passed:
            # A caller's own argument, passed on: what that caller's callers
            # pass is out of this sight.
            given = value_of(text, "")
            met |= needs_met(field, ANY if given[0] == "argument" else given, live, arguments)
        return met
    return {field, field + DEFINED, field + ANY_VALUE, field + NUMERIC}


def need_met(need, live):
    """Whether a guard's need is met."""
    if need in live:
        return True
    if EQUALS in need:
        return need.split(EQUALS, 1)[0] + ANY_VALUE in live
    return False


ANY = ("any",)


def element_write(text, at):
    """What is written where a field is read at `at` (just after its
    `[f_]`): (whether an element of it, the operator, the value written), or
    None where nothing is."""
    element = False
    rest = text[at:]
    stripped = rest.lstrip()
    if stripped.startswith("["):
        element = True
        at += len(rest) - len(stripped)
        at = closing(text, at, "[", "]")
        stripped = text[at:].lstrip()
    m = re.match(r"(=(?!=)|[-+*/|&^%]=)\s*([^;]*);", stripped)
    if not m:
        return None
    return element, m.group(1), m.group(2).strip()


def element_writes(field, text):
    """Whether the text writes the field or an element of it."""
    return any(element_write(text, m.end()) for m in re.finditer(r"\[%s\]" % field, text))


class Values:
    """What a value of the library's code may be, as far as the branches on
    local values care: a constant, a string, an array, a record made at one
    `New` (its class, the arguments given there), or anything. A local is what
    its assignments in the function give it; an argument, what the counted
    calls pass (anything where a caller is out of sight); an element of a
    private array field, what the counted code stores in its elements, as
    long as the array itself goes nowhere but to element reads, its length
    and comparisons; a private member of a record, what its constructor sets
    it to from the arguments given where the record was made, as long as no
    other code writes it."""

    def __init__(self, functions, call_sites, records, counted, game_texts, game_loose, loose, codes=None):
        self.functions = functions
        self.codes = codes or {}
        self.frames = {}
        self.member_memo = {}
        self.helper_calls = {}
        self.helper_uses = {}
        self.call_sites = call_sites
        self.records = records
        self.counted = counted
        self.game_texts = game_texts
        self.game_loose = game_loose
        self.loose = loose
        self.game_calls = {}
        for text in game_texts.values():
            # A constructor's arguments come with `New`.
            for name, given in calls_in(text) + [(made[1], made[2]) for made in news_in(text)]:
                self.game_calls.setdefault(name, []).append((given, text))
        library = "\n".join(fn["body"] for fn in functions)
        spelled = set()
        # A method's own definition names it in a string, and calls nothing.
        definitions = re.sub(r"^KWL_\w+\(.*$", "", library, flags=re.M)
        for m in NAME_STRING.finditer(definitions + "\n".join(game_texts.values())):
            spelled |= {m.group(1), key_of(m.group(1))}
        self.spelled = spelled
        # Member names the library uses but as the method a Call calls or a
        # constructor binds: a method named so may be called out of sight.
        rest = re.sub(r"\bCall\(\s*[A-Za-z_]\w*|\bStatic\(\w+\)\s*=\s*Unbound\(\w+\)", "", library)
        self.library_loose = set(IDENT.findall(rest))
        self.memo = {}
        # C++ functions that take a value by a reference they may change.
        self.mutating = set()
        for text in [library] + list(game_texts.values()):
            for m in re.finditer(r"\b(\w+)\(([^(){};]*)\)\s*(?:const\s*)?\{", text):
                if re.search(r"\bVal\s*&", re.sub(r"\bconst\s+(?:kwl::)?Val\s*&", "", m.group(2))):
                    self.mutating.add(m.group(1))
        self.escaped = {}
        self.element_writes = {}
        self.member_writes = {}
        self.field_writes = {}

    def may(self, need, fn):
        """Whether the branch's need on a local value may be met (once met,
        met for good: counted code only grows)."""
        key = (need, id(fn))
        version = len(self.counted)
        known = self.memo.get(key)
        if known and (known[1] or known[0] == version):
            return known[1]
        met = self.met(need, fn)
        self.memo[key] = (version, met)
        return met

    def scanned(self, cache, key, pattern):
        """The matches of the pattern in the counted texts, kept up to date
        as more code counts: (match, text, function)."""
        done, found = cache.get(key, (0, []))
        for text, fn in self.counted[done:]:
            found += [(m, text, fn) for m in pattern.finditer(text)]
        cache[key] = (len(self.counted), found)
        return found

    def met(self, need, fn):
        if need[0] == "true":
            # A local true only once it may hold something but false, 0
            # or undefined.
            found = self.local(need[1], fn["body"], fn, frozenset())
            return any(v[0] != "constant" or v[1] not in (0, "undefined") for v in found)
        if need[0] == "self":
            # The running record or instance is never undefined.
            held = self.eval(need[1], fn["body"], fn, frozenset())
            return any(v != ("constant", "undefined") for v in held)
        if need[0] == "ne":
            # The rest after `if (Eq(a, b)) return;` runs only when a may
            # differ from b: not when both are one and the same constant.
            found = self.eval(need[1], fn["body"], fn, frozenset())
            other = self.eval(need[2], fn["body"], fn, frozenset())
            return not (len(found) == 1 and found == other and next(iter(found))[0] == "constant")
        found = self.local(need[1], fn["body"], fn, frozenset())
        if ANY in found:
            return True
        if need[0] == "eq":
            if any(v[0] == "constant" and v[1] in need[2] for v in found):
                return True
            for text in need[3]:
                other = self.eval(text, fn["body"], fn, frozenset())
                # Records are equal only when they are one record, made at
                # the same New; a string or an array may equal another.
                if ANY in other or any(v in found for v in other):
                    return True
            return False
        return any(v[0] == "array" for v in found)

    def frame_member(self, name, fn, seen):
        """What a member of a routine frame (`Val name;` in the frame's
        struct in its own file) may hold: undefined at first, then what the
        frame's functions that do not declare a local of that name assign
        it; None when the function belongs to no such frame."""
        if fn is None:
            return None
        parts = demangle_parts(fn["name"])
        if len(parts) != 2:
            return None
        frame = (fn["file"], parts[0])
        if frame not in self.frames:
            code = self.codes.get(fn["file"], "")
            struct = re.search(r"\bstruct\s+%s\s*:\s*kwl::Frame\s*\{" % re.escape(parts[0]), code)
            declared = code[struct.end():closing(code, struct.end() - 1, "{", "}")] if struct else None
            self.frames[frame] = (declared, [other for other in self.functions if other["file"] == fn["file"]
                                             and demangle_parts(other["name"])[:1] == parts[:1]
                                             and len(demangle_parts(other["name"])) == 2])
        declared, members = self.frames[frame]
        if declared is None or not re.search(r"^\s*Val\s+%s\s*;" % re.escape(name), declared, re.M):
            return None
        key = (frame, name, len(self.counted))
        if key in self.member_memo:
            return self.member_memo[key]
        n = re.escape(name)
        found = {("constant", "undefined")}
        self.member_memo[key] = {ANY}
        for other in members:
            # The function's whole text: its lines that bind methods too.
            whole = "\n".join(self.codes.get(other["file"], "").split("\n")[other["start"] - 1:other["end"] - 1])
            if re.search(r"\bVal\s+%s\b" % n, whole):
                continue
            if self.changes(name, whole):
                self.member_memo[key] = {ANY}
                return {ANY}
            for rhs in re.findall(r"(?<![\w.\]])%s\s*=(?!=)\s*([^;]*);" % n, whole):
                found |= self.eval(rhs, other["body"], other, seen)
        self.member_memo[key] = found
        return found

    def parameter(self, name, fn, seen):
        """What a C++ helper's parameter (`const kwl::Val& name`, or a value
        the helper never assigns) may hold: what the counted calls pass it,
        when the helper's name is used only to call it; None for no such
        parameter."""
        m = re.match(r"\s*[\w:<>&*\s]*?\b(\w+)\(([^()]*)\)\s*(?:const\s*)?\{", fn["body"])
        if not m or m.group(1) not in fn["names"]:
            return None
        params = top_level_split(m.group(2), ",")
        n = re.escape(name)
        index = next((i for i, p in enumerate(params)
                      if re.fullmatch(r"(?:const\s+(?:kwl::)?Val\s*&|(?:kwl::)?Val)\s*%s" % n, p)), None)
        if index is None or self.changes(name, fn["body"][m.end():]) or re.search(
                r"(?<![\w.\]])%s\s*=(?!=)" % n, fn["body"][m.end():]):
            return {ANY}
        helper = re.escape(m.group(1))
        if m.group(1) not in self.helper_uses:
            # A header only declares it: a call there would go unseen.
            self.helper_uses[m.group(1)] = any(
                re.search(r"\b%s\b(?!\s*\()" % helper, text) for text in self.codes.values() if m.group(1) in text
            ) or any(m.group(1) in text for text in self.game_texts.values()) or any(
                m.group(1) in line and not re.fullmatch(r"\s*[\w:<>&*\s]+\b%s\([^()]*\);\s*" % helper, line)
                for base, text in self.codes.items() if base.endswith(".h") for line in text.split("\n"))
        if self.helper_uses[m.group(1)]:
            return {ANY}
        found = set()
        pattern = re.compile(r"\b%s\s*\(" % helper)
        for site, text, caller in self.scanned(self.helper_calls, m.group(1), pattern):
            end = closing(text, site.end() - 1, "(", ")")
            given = top_level_split(text[site.end():end - 1], ",")
            if re.search(r"[\w:<>&*]\s+$", text[:site.start()]) and text[end:].lstrip().startswith("{"):
                continue  # the definition itself
            if index >= len(given):
                return {ANY}
            found |= self.eval(given[index], caller["body"], caller, seen)
        return found

    def changes(self, name, body):
        """Whether the body may change the name other than by plain
        assignment."""
        n = re.escape(name)
        return bool((self.mutating and re.search(r"\b(?:%s)\([^;]*\b%s\b" % ("|".join(self.mutating), n), body))
                    or re.search(r"(?:&\s*%s\s*[,)]|\bauto\s*&?\s*%s\b|\+\+\s*%s\b|\b%s\s*(?:\+\+|--|[-+*/|&^%%]=))" % (n, n, n, n), body)
                    or re.search(r"\bfor\s*\(\s*(?:Val\s+)?%s\s*:|\bVal\s*&\s*\w+\s*=\s*%s\b" % (n, n), body))

    def local(self, name, body, fn, seen):
        if re.fullmatch(CONSTANT, name):
            return {("constant", constant(name))}
        n = re.escape(name)
        if not re.search(r"\bVal\s+%s\b" % n, body):
            member = self.frame_member(name, fn, seen) if fn is not None and body is fn["body"] else None
            if member is None and fn is not None and fn["helper"] and body is fn["body"]:
                member = self.parameter(name, fn, seen)
            if member is not None:
                return member
        if (not re.search(r"\bVal\s+%s\s*=(?!=)" % n, body)
                or (self.mutating and re.search(r"\b(?:%s)\([^;]*\b%s\b" % ("|".join(self.mutating), n), body))
                or re.search(r"(?:&\s*%s\s*[,)]|\bauto\s*&?\s*%s\b|\+\+\s*%s\b|\b%s\s*(?:\+\+|--|[-+*/|&^%%]=))" % (n, n, n, n), body)
                or re.search(r"\bfor\s*\(\s*(?:Val\s+)?%s\s*:|\bVal\s*&\s*\w+\s*=\s*%s\b" % (n, n), body)):
            return {ANY}
        found = set()
        for rhs in re.findall(r"(?<![\w.\]])%s\s*=(?!=)\s*([^;]*);" % n, body):
            found |= self.eval(rhs, body, fn, seen)
        return found

    def eval(self, text, body, fn, seen):
        t = text.strip()
        key = (t, id(fn) if fn else id(body))
        if key in seen:
            # A value that depends on itself: a single pass cannot bound it.
            return {ANY}
        seen = seen | {key}
        if re.fullmatch(CONSTANT, t):
            return {("constant", constant(t))}
        if re.fullmatch(r'"[A-Za-z_]?\w*"(?:_s)?', t):
            return {("string",)}
        if t.startswith("Call(fn::array_create,") and closing(t, 4, "(", ")") == len(t):
            return {("array",)}
        m = re.fullmatch(r"New\(\s*(\w+)\s*(?:,(.*))?\)", t, re.S)
        if m and closing(t, 3, "(", ")") == len(t) and fn is not None:
            return {("record", m.group(1), tuple(top_level_split(m.group(2), ",")) if m.group(2) else (), id(fn))}
        m = re.fullmatch(r"arg\((\d+)(?:,\s*(.+))?\)", t)
        if m:
            return self.argument(fn, int(m.group(1)), m.group(2), seen)
        m = re.fullmatch(r"(.+)\[(\w+_)\]\[(\w+)\]\[(\w+_)\]", t)
        if m and (m.group(3).isdigit() or re.search(r"\b(?:Val|int|auto)\s+%s\b" % m.group(3), body)):
            # A private member of an element of a private array field.
            found = set()
            for element in self.elements(m.group(2), seen):
                if element[0] == "record":
                    found |= self.member(element, m.group(4), seen)
                elif element == ("constant", "undefined"):
                    found.add(element)
                else:
                    return self.field(m.group(4), seen)
            return found
        m = re.fullmatch(r"(.+)\[(\w+_)\]\[(\w+)\]", t)
        if m and (m.group(3).isdigit() or re.search(r"\b(?:Val|int|auto)\s+%s\b" % m.group(3), body)):
            return self.elements(m.group(2), seen)
        m = re.fullmatch(r"([A-Za-z_]\w*)\[(\w+)\]", t)
        if m and not m.group(2).endswith("_") and (m.group(2).isdigit() or re.search(
                r"\b(?:Val|int|auto)\s+%s\b" % m.group(2), body)):
            # An element of a local that holds a private array field.
            sets = re.findall(r"(?<![\w.\]])%s\s*=(?!=)\s*([^;]*);" % re.escape(m.group(1)), body)
            held = re.fullmatch(r"%s\[(\w+_)\]" % RECORD, sets[0].strip()) if len(sets) == 1 else None
            if (held and re.search(r"\bVal\s+%s\s*=" % re.escape(m.group(1)), body)
                    and not self.changes(m.group(1), body)):
                return self.elements(held.group(1), seen)
            return {ANY}
        m = re.fullmatch(r"([A-Za-z_]\w*)\[(\w+_)\]", t)
        if m:
            # A member read off undefined reads nothing but undefined.
            bases = self.local(m.group(1), body, fn, seen)
            if bases and all(v[0] == "record" or v == ("constant", "undefined") for v in bases):
                found = set()
                for record in bases:
                    found |= self.member(record, m.group(2), seen) if record[0] == "record" else {record}
                return found
            return self.field(m.group(2), seen)
        m = re.fullmatch(r"%s\[(\w+_)\]" % RECORD, t)
        if m:
            return self.field(m.group(1), seen)
        if IDENT.fullmatch(t):
            return self.local(t, body, fn, seen)
        return {ANY}

    def field(self, name, seen):
        """What the counted code stores in a private field of any record."""
        if name in self.spelled or any(re.search(r"\[%s\]\s*(?:=(?!=)|[-+*/|&^]=)" % name, text)
                                       for text in self.game_texts.values()):
            return {ANY}
        found = set()
        pattern = re.compile(r"\[%s\]\s*(=(?!=)|[-+*/|&^]=)\s*([^;]*);" % name)
        for m, _text, fn in self.scanned(self.field_writes, name, pattern):
            if m.group(1) != "=":
                return {ANY}
            found |= self.eval(m.group(2), fn["body"], fn, seen)
        return found

    def argument(self, fn, number, default, seen):
        if fn is None or fn["helper"]:
            return {ANY}
        names = fn["members"] if fn["owner"] else fn["names"]
        if fn["owner"] and names & (self.library_loose | self.game_loose | self.spelled):
            return {ANY}
        if not fn["owner"] and names & (self.loose | self.game_loose):
            return {ANY}
        found = set()
        for _where, cls, given, caller in self.records if not fn["owner"] else []:
            if cls in names:
                passed = given[number] if number < len(given) else (default or "undefined")
                found |= self.eval(passed, caller["body"], caller, seen)
        for name in names:
            for given, caller in self.call_sites.get(name, []):
                passed = given[number] if number < len(given) else (default or "undefined")
                found |= self.eval(passed, caller["body"], caller, seen)
            for given, text in self.game_calls.get(name, []):
                passed = given[number] if number < len(given) else (default or "undefined")
                found |= self.eval(passed, text, None, seen)
        return found

    def escapes(self, field):
        """Whether the array in the field goes anywhere but to element reads,
        its length and comparisons, in the game's code or the counted code."""
        done, escaped = self.escaped.get(field, (None, False))
        if done is None:
            escaped = self.uses(field, [(t, None) for t in self.game_texts.values()])
            done = 0
        if not escaped:
            escaped = self.uses(field, [(text, fn["body"]) for text, fn in self.counted[done:]])
        self.escaped[field] = (len(self.counted), escaped)
        return escaped

    def uses(self, field, texts):
        """Whether the array in the field goes anywhere but to element reads,
        its length and comparisons in the texts ((text, function body))."""
        if not any("[%s]" % field in text for text, _body in texts):
            return False
        pattern = re.compile(r"(?:\b\w+|\w+\(\)|\))(?:\.get\(\))?(?:\[[\w:]+\])*?\[%s\](?!\s*\[)" % field)
        for text, body in texts:
            for m in pattern.finditer(text):
                after = text[m.end():].lstrip()
                before = text[:m.start()]
                if after.startswith("=") and not after.startswith("=="):
                    continue  # A write of the whole field: see elements().
                # The innermost bracket still open where the field is read.
                at = text.rindex("[%s]" % field, 0, m.end())
                enclosing = text.rfind("(", 0, at)
                while enclosing >= 0 and closing(text, enclosing, "(", ")") <= at:
                    enclosing = text.rfind("(", 0, enclosing)
                head = text[:enclosing + 1]
                inner = text[enclosing + 1:at]
                if (re.search(r"\b(?:Eq|Ne)\($", head) or re.match(r"fn::(?:array_length|is_array),", text[enclosing + 1:].lstrip())
                        or re.search(r"\bCall\($", head) and (
                            re.fullmatch(r"fn::array_(?:push|delete),\s*[^,()]*(?:\([^()]*\))?[^,()]*", inner)
                            or re.fullmatch(r"fn::array_resize,\s*[^,()]*(?:\([^()]*\))?[^,()]*", inner)
                            and re.match(r"\[%s\]\s*,\s*0\s*\)" % field, text[at:]))):
                    continue
                alias = re.search(r"\bVal\s+(\w+)\s*=\s*$", before)
                if alias and body is not None:
                    a = re.escape(alias.group(1))
                    for use in re.finditer(r"\b%s\b" % a, body):
                        rest = body[use.end():].lstrip()
                        if re.match(r"\s*=(?!=)", rest) and re.search(r"\bVal\s+$", body[:use.start()]):
                            continue
                        if rest.startswith("[") and not re.match(r"\[[^\]]*\]\s*=(?!=)", rest):
                            continue
                        if re.search(r"fn::array_length,\s*$", body[:use.start()]):
                            continue
                        return True
                    continue
                return True
        return False

    def elements(self, field, seen):
        if not field.endswith("_") or field in self.spelled:
            return {ANY}
        if self.escapes(field):
            return {ANY}
        if any(element_writes(field, text) for text in self.game_texts.values()):
            return {ANY}
        found = set()
        pattern = re.compile(r"\[%s\]" % field)
        for m, text, fn in self.scanned(self.element_writes, field, pattern):
            push = re.search(r"\bCall\(fn::array_push,\s*[^,()]*(?:\([^()]*\))?[^,()]*$", text[:m.start()])
            if push:
                end = closing(text, push.start() + 4, "(", ")")
                for given in top_level_split(text[m.end():end - 1], ",")[1:]:
                    found |= self.eval(given, fn["body"], fn, seen)
                continue
            written = element_write(text, m.end())
            if written is None:
                continue
            element, operator, rhs = written
            if operator != "=":
                return {ANY}
            if element:
                found |= self.eval(rhs, fn["body"], fn, seen)
            else:
                filled = re.fullmatch(r"Call\(fn::array_create,\s*([^,()]+)(?:,\s*(.+))?\)", rhs)
                if not filled:
                    return {ANY}
                if filled.group(1).strip() != "0":
                    found |= self.eval(filled.group(2) or "0", fn["body"], fn, seen)
        return found

    def member(self, record, member, seen):
        _kind, cls, given, site = record
        if not member.endswith("_") or member in self.spelled or any(
                re.search(r"\[%s\]\s*(?:=(?!=)|[-+*/|&^]=)" % member, text) for text in self.game_texts.values()):
            return {ANY}
        site_fn = next(fn for fn in self.functions if id(fn) == site)
        found = set()
        constructors = set(id(fn) for fn in self.functions if cls in fn["names"] and not fn["helper"] and not fn["owner"])
        pattern = re.compile(r"\[%s\]\s*(=(?!=)|[-+*/|&^]=)\s*([^;]*);" % member)
        for m, text, fn in self.scanned(self.member_writes, member, pattern):
            if id(fn) not in constructors or m.group(1) != "=" or not text[:m.start()].rstrip().endswith("self"):
                return {ANY}
            rhs = m.group(2).strip()
            argument = re.fullmatch(r"arg\((\d+)(?:,\s*(.+))?\)", rhs)
            if argument:
                number = int(argument.group(1))
                passed = given[number] if number < len(given) else (argument.group(2) or "undefined")
                found |= self.eval(passed, site_fn["body"], site_fn, seen)
            else:
                found |= self.eval(rhs, fn["body"], fn, seen)
        return found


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


# Where the game's code may reach a library record's method by its name:
# the name called (`Call(name`, `.Call(name`, `Method(x, name`), or read
# off anything but an instance of the game or the global struct
# (`record[name]`; `self[name]`, `other[name]` and `global[name]` are an
# instance's or the global struct's own variables, no record's method).
MEMBER_USE = re.compile(
    r"\bCall\(\s*([A-Za-z_]\w*)\b(?!\s*::)|\bMethod\([^,()]*,\s*([A-Za-z_]\w*)\b(?!\s*::)"
    r"|(?:(\b[A-Za-z_]\w*)|[)\]])\s*\[\s*([A-Za-z_]\w*)\s*\]")
OWN_VARIABLES = {"self", "other", "global"}


def game_code_names(game):
    """The names in the game's code outside the library and the name table,
    and those of them used where they may reach a library record's member."""
    names = set()
    members = set()
    texts = {}
    for folder, _dirs, files in os.walk(game):
        rel = os.path.relpath(folder, game)
        if rel.split(os.sep)[0] in ("input_verbs", "names"):
            continue
        for n in files:
            if not n.endswith((".cpp", ".h")):
                continue
            with open(os.path.join(folder, n), errors="replace") as f:
                text = code_of(f.read())
            texts[os.path.join(folder, n)] = text
            names.update(IDENT.findall(text))
            members |= called_members(text)
            for m in MEMBER_USE.finditer(text):
                called, bound, receiver, read = m.groups()
                if called or bound:
                    members.add(called or bound)
                elif receiver not in OWN_VARIABLES:
                    members.add(read)
    return names, members, texts


# The order of the library's start: a field that the controller's Create
# stores on every path that keeps the controller, read by code that runs only
# from the controller's later events.
ONCE_FLAG = re.compile(r"\{\s*if\s*\(\s*Has\(g::(\w+)\)\s*&&\s*IsTrue\(global\[g::\1\]\)\s*\)\s*\{")
KEPT_GLOBAL = re.compile(r"\bif\s*\(\s*!Has\(g::(\w+)\)\s*\)\s*global\[g::\1\]\s*=\s*Struct\(\)\s*;")
CREATE = re.compile(r"\binstance_create_\w+\s*,")


def top_statements(body):
    """The statements at the top level of a function body (the text from its
    first `{`): (text, start offset)."""
    first = body.index("{") + 1
    statements, depth, last = [], 0, first
    i = first
    while i < len(body):
        c = body[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth < 0:
                break
            if c == "}" and depth == 0 and not re.match(r"\s*else\b", body[i + 1:]):
                statements.append((body[last:i + 1].strip(), last))
                last = i + 1
        elif c == ";" and depth == 0:
            statements.append((body[last:i + 1].strip(), last))
            last = i + 1
        i += 1
    return [s for s in statements if s[0]]


def ordering_facts(functions, library_codes, game_texts, placed):
    """The start-up order facts (see the docstring): the fields a late
    reader sees overwritten, the functions that run only after the
    controller's Create, and the calls of the once-only start-up body
    ((function id, name, argument texts))."""
    late_fields, late, startup = set(), set(), set()
    everything = "\n".join(list(library_codes.values()) + list(game_texts.values()))
    by_name = {}
    for fn in functions:
        for name in fn["names"]:
            by_name.setdefault(name, []).append(fn)
    # The once-only start-up routines: their body sets the once-flag first,
    # after a check of it that returns, and nothing else ever writes it.
    once = []
    for fn in functions:
        if fn["helper"] or fn["owner"] or not fn["routine"]:
            continue
        m = ONCE_FLAG.search(fn["body"])
        if not m or m.start() != fn["body"].index("{"):
            continue
        flag = m.group(1)
        check_end = closing(fn["body"], m.end() - 1, "{", "}")
        if not re.search(r"\breturn;\s*\}$", fn["body"][m.end() - 1:check_end]):
            continue
        set_flag = re.match(r"\s*global\[g::%s\]\s*=\s*true\s*;" % flag, fn["body"][check_end:])
        if not set_flag or len(re.findall(r"\bglobal\[g::%s\]\s*=(?!=)" % flag, everything)) != 1:
            continue
        after = check_end + set_flag.end()
        once.append((fn, fn["body"][:after], fn["body"][after:]))
    # The routines that always give the one record: a global made once when
    # missing and never written elsewhere.
    kept = set()
    for fn in functions:
        m = KEPT_GLOBAL.search(fn["body"])
        if (m and not fn["helper"] and not fn["owner"]
                and re.search(r"\bReturn\(global\[g::%s\]\)" % m.group(1), fn["body"])
                and len(re.findall(r"\bglobal\[g::%s\]\s*=(?!=)" % m.group(1), everything)) == 1):
            kept |= fn["names"]
    for starter, before, body in once:
        frame = demangle_parts(starter["name"])[0]
        frame_fns = [fn for fn in functions if fn["file"] == starter["file"] and demangle_parts(fn["name"])[0] == frame]
        frame_lines = {(starter["file"], n) for f in frame_fns for n in range(f["start"], f["end"])}
        for name, given in calls_in(body):
            if not any(n == name for n, _g in calls_in(before)):
                startup.add((id(starter), name, tuple(given)))
        for create in functions:
            m = re.search(r"kwl_Object_(\w+)_Create_0_Body", create["name"])
            if not m:
                continue
            obj = m.group(1)
            # Made only by the library, in callbacks of time sources that only
            # the start-up routine starts; placed by no room.
            if re.search(r"\b%s\b" % obj, placed):
                continue
            made_in = set()
            sound = True
            for base, code in list(library_codes.items()) + [(None, t) for t in game_texts.values()]:
                for number, line in enumerate(code.split("\n"), 1):
                    if not re.search(r"\b%s\b" % obj, line) or not CREATE.search(line):
                        continue
                    holder = [fn for fn in functions if fn["file"] == base and fn["start"] <= number < fn["end"]]
                    if base is None or len(holder) != 1 or holder[0]["helper"] or holder[0]["owner"]:
                        sound = False
                    else:
                        made_in.add(id(holder[0]))
            callbacks = [fn for fn in functions if id(fn) in made_in]
            for callback in callbacks:
                for name in callback["names"]:
                    if any(re.search(r"\b%s\b" % name, t) for t in game_texts.values()):
                        sound = False
                    for base, code in library_codes.items():
                        for number, line in enumerate(code.split("\n"), 1):
                            if not re.search(r"\b%s\b" % name, line) or re.match(
                                    r"\s*(?:KWL_\w+\(\s*%s\b|RValue\*\s*%s\(.*\);$)" % (name, name), line):
                                continue
                            if not (re.search(r"\btime_source_create,.*\b(?:Method|Unbound)\(%s\)" % name, line)
                                    and (base, number) in frame_lines):
                                sound = False
            if not sound or not callbacks:
                continue
            # The fields the Create stores on every path that keeps the
            # instance: through a routine that stores its argument, at its
            # top level, in the kept global's record.
            for text, _at in top_statements(create["body"]):
                if re.search(r"\breturn\b", text):
                    if not re.search(r"\binstance_destroy\b[^;]*;[^{}]*\breturn;", text):
                        break
                    continue
                call = re.fullmatch(r"Call\(\s*(\w+)\s*(,.*)?\)\s*;", text, re.S)
                if not call:
                    continue
                given = top_level_split(call.group(2)[1:], ",") if call.group(2) else []
                for routine in by_name.get(call.group(1), []):
                    if routine["helper"] or routine["owner"]:
                        continue
                    rbody = routine["body"]
                    spans = guarded_spans(rbody)
                    for stored, at in top_statements(rbody):
                        if re.search(r"\breturn\b", stored):
                            break
                        m = re.fullmatch(r"(\w+)\[(\w+_)\]\s*=\s*(\w+)\s*;", stored)
                        if not m or not kept:
                            continue
                        record, value = m.group(1), value_of(m.group(3), rbody)
                        if (not re.search(r"\bVal\s+%s\s*=\s*Call\((?:%s)\)\s*;" % (record, "|".join(kept)), rbody)
                                or len(re.findall(r"\b%s\s*=(?!=)" % record, rbody)) != 1
                                or value[0] != "argument"):
                            continue
                        passed = given[value[1]] if value[1] < len(given) else value[2] or "undefined"
                        if not re.fullmatch(CONSTANT, passed):
                            continue
                        # Nothing before the store may leave the routine (a
                        # call may raise) but in a branch that the value
                        # passed never takes.
                        local = m.group(3)
                        if not all(re.match(r"Call\((?:%s)\)" % "|".join(kept), rbody[c.start():])
                                   or any(a <= c.start() < b and isinstance(need, tuple) and need[0] == "eq"
                                          and need[1] == local and not need[3]
                                          and constant(passed) not in need[2] for a, b, need in spans)
                                   for c in re.finditer(r"\bCall\(", rbody[:at])):
                            continue
                        late_fields.add(m.group(2))
            # The functions that run only after the Create: the object's other
            # events, a routine frame's members with its Run, and what only
            # they name.
            late |= {id(fn) for fn in functions if re.search(r"kwl_Object_%s_(?!Create_)\w+_Body" % obj, fn["name"])}
    # Where each name is used: (file, line number).
    uses = {}
    for base, code in library_codes.items():
        for number, line in enumerate(code.split("\n"), 1):
            # A definition or a declaration uses nothing.
            line = re.sub(r"^KWL_\w+\(\s*\w+|^RValue\*\s*\w+\(.*\);$", "", line)
            for name in set(IDENT.findall(line)):
                uses.setdefault(name, set()).add((base, number))
    game_words = set()
    for text in game_texts.values():
        game_words |= set(IDENT.findall(text))
    holders = {}
    for fn in functions:
        for number in range(fn["start"], fn["end"]):
            holders.setdefault((fn["file"], number), []).append(fn)
    changed = bool(late)
    while changed:
        changed = False
        frames = {demangle_parts(fn["name"])[0] for fn in functions if id(fn) in late and not fn["helper"]}
        for fn in functions:
            if id(fn) in late or fn["owner"] or re.search(r"kwl_Object_", fn["name"]):
                continue
            parts = demangle_parts(fn["name"])
            if fn["helper"] and len(parts) > 1 and parts[0] in frames:
                late.add(id(fn))
                changed = True
                continue
            names = fn["names"]
            if not names or names & game_words:
                continue
            users = set()
            for name in names:
                for base, number in uses.get(name, ()):
                    if (fn["local"] and base != fn["file"]) or (base == fn["file"] and fn["start"] <= number < fn["end"]):
                        continue
                    holder = holders.get((base, number), [])
                    users.add(id(holder[0]) if len(holder) == 1 else None)
            if users and all(u in late for u in users):
                late.add(id(fn))
                changed = True
    return late_fields, late, startup


KEPT_LIST = os.path.join("tests", "game", "InputRoutinesNotCalled.txt")

# What may leave a block, or run its statements more than once or from
# elsewhere, before a statement of it: then not every way through the block
# reaches that statement.
LEAVES = re.compile(r"\b(?:return|break|continue|goto|throw|co_return|for|while|do|switch|case|default|catch"
                    r"|KWL_TRY\w*|KWL_CATCH\w*)\b|(?<![:\w])\w+\s*:(?!:)")
IF_HEAD = re.compile(r"^(?:else\s+)?if\s*\(")


def opens_branch(body, at):
    """Whether the block or statement starting at `at` is the body of an
    `if`, an `else if` or an `else` (not of a loop, a switch, a try, a
    function or a bare block)."""
    before = body[:at].rstrip()
    if re.search(r"\belse$", before):
        return True
    if not before.endswith(")"):
        return False
    depth, i = 0, len(before) - 1
    while i >= 0:
        if before[i] == ")":
            depth += 1
        elif before[i] == "(":
            depth -= 1
            if depth == 0:
                break
        i -= 1
    return re.search(r"\bif\s*$", before[:max(i, 0)]) is not None


def kept_call_blocks(body, names):
    """(start, end, name) for each stretch of the body that runs only on the
    way to a call of one of the named routines: the block of an `if`, `else
    if` or `else` that holds the call as a statement of its own, with nothing
    before it in the block that may leave it (a return, a break, a loop, a
    switch, a try, a label), or such a branch's one statement when it is
    the call. The branch's condition is no part of it."""
    spans = []
    for m in re.finditer(r"\bCall\(\s*(\w+)\s*[,)]", body):
        if m.group(1) not in names:
            continue
        # The call's statement: `Call(...);` or `f.Call(...);`.
        receiver = re.search(r"\b\w+\s*\.\s*$", body[:m.start()])
        start = receiver.start() if receiver else m.start()
        end = closing(body, body.index("(", m.start()), "(", ")")
        after = body[end:].lstrip()
        if not after.startswith(";"):
            continue
        end = end + (len(body[end:]) - len(after)) + 1
        # The bracket that holds it: a block's `{`, or the call is inside an
        # expression and leads nowhere for sure.
        depth, i = 0, start - 1
        while i >= 0:
            c = body[i]
            if c in ")]}":
                depth += 1
            elif c in "([{":
                if depth == 0:
                    break
                depth -= 1
            i -= 1
        if i < 0 or body[i] != "{":
            continue
        block = i
        # The start of the call's statement within the block: after the last
        # `;` or `}` of the block's own level.
        depth, head = 0, start - 1
        while head > block:
            c = body[head]
            if c in ")]":
                depth += 1
            elif c in "([":
                depth -= 1
            elif c == "}":
                if depth == 0:
                    break
                depth += 1
            elif c == "{":
                depth -= 1
            elif c == ";" and depth == 0:
                break
            head -= 1
        prefix = body[head + 1:start].strip()
        if not prefix:
            # A statement of the block: the block runs only on the way to it
            # when nothing before it may leave and the block is a branch.
            if LEAVES.search(body[block + 1:start]) or not opens_branch(body, block):
                continue
            block_end = closing(body, block, "{", "}")
            if re.search(r"\b(?:case|default|goto)\b", body[block:block_end]):
                continue
            spans.append((block + 1, block_end, m.group(1)))
        elif prefix == "else" or IF_HEAD.match(prefix) and closing(prefix, prefix.index("("), "(", ")") == len(prefix):
            # A branch whose one statement is the call.
            spans.append((start, end, m.group(1)))
    return spans


def read_kept_list(path):
    """The kept list's names, each with its line number: a line is a name, a
    tab and the reason; `#` starts a comment line. A line without its reason
    is reported and keeps nothing. No file, no list."""
    kept = {}
    try:
        with open(path) as f:
            lines = f.read().split("\n")
    except OSError:
        return kept
    for number, text in enumerate(lines, 1):
        if not text.strip() or text.startswith("#"):
            continue
        name, _tab, reason = text.partition("\t")
        if not reason.strip():
            print("coverage-called: %s:%d: %s has no reason, so it is counted" % (KEPT_LIST, number, name.strip()),
                  file=sys.stderr)
            continue
        kept[name.strip()] = number
    return kept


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
    library_codes = {}
    for base, record in files.items():
        source_path = os.path.join(library, base)
        try:
            with open(source_path) as f:
                source = f.read().split("\n")
            code = code_of("\n".join(source)).split("\n")
        except OSError:
            continue
        library_codes[base] = "\n".join(code)
        # The file's routines and methods: their identifiers, the names the
        # game calls them by, and the frame class whose body they run.
        by_ident = {}
        by_member = {}
        by_frame = {}
        routine_of = {}
        class_of = {}
        for text in source:
            m = MACRO.match(text)
            if not m:
                continue
            kind, ident, quoted, frame, _constructor, frame2 = m.groups()
            by_ident[ident] = {ident, key_of(ident)}
            if kind in ("METHOD", "METHOD_FRAME") and quoted:
                by_member[ident] = {key_of(quoted)}
            if kind in ("METHOD", "METHOD_FRAME") and _constructor:
                class_of[ident] = "kwl_Script_" + _constructor
            if kind in ("METHOD", "METHOD_FRAME"):
                routine_of[ident] = "kwl_Script_%s@anon@%s@%s@%s" % (
                    quoted, text.split(",")[2].strip(), _constructor, _constructor)
            elif kind == "ROUTINE_NAMED" and quoted:
                routine_of[ident] = quoted
            else:
                routine_of[ident] = ident
            if kind in ("ROUTINE_FRAME", "EVENT_FRAME") and frame:
                by_frame[frame] = ident
            if kind == "METHOD_FRAME" and frame2:
                by_frame[frame2] = ident
        starts = sorted(set(v[0] for v in record["fn"].values()))
        for name, (start, count) in record["fn"].items():
            later = [s for s in starts if s > start]
            end = later[0] if later else len(source) + 1
            parts = demangle_parts(name)
            fn = {"file": base, "name": name, "start": start, "end": end, "count": count,
                  "routine": None, "owner": None, "names": set(), "members": set(), "helper": False,
                  "local": False}
            ident = None
            if parts and parts[-1] == "Run" and len(parts) >= 2 and parts[-2].endswith("_Body"):
                ident = parts[-2][:-len("_Body")]
            elif parts and parts[0] in by_frame and parts[-1] == "Run":
                ident = by_frame[parts[0]]
            if ident is not None:
                fn["routine"] = routine_of.get(ident)
                fn["names"] = by_ident.get(ident, {ident, key_of(ident)})
                fn["members"] = by_member.get(ident, set())
                fn["owner"] = class_of.get(ident)
            else:
                # A C++ helper, or a member function of a routine's frame
                # besides its Run: called by its own name.
                fn["names"] = {parts[-1]} if parts else set()
                fn["helper"] = True
                # Internal linkage: only its own file can call it.
                mangled = name.split(":", 1)[-1]
                fn["local"] = base.endswith(".cpp") and ("_GLOBAL__N_" in mangled or mangled.startswith("_ZL"))
            lines = [("" if "Unbound(" in text or re.search(r"\bglobal\[g::\w+\] = Method\(", text) else text)
                     for text in code[start - 1:end - 1]]
            body = "\n".join(lines)
            fn["pieces"] = []
            line_of = []
            for number, text in enumerate(lines):
                line_of.extend([start + number] * (len(text) + 1))
            at = 0
            fn["body"] = body
            for text, fields in pieces_of(body):
                fn["pieces"].append({"fields": fields, "tokens": set(IDENT.findall(text)),
                                     "members": called_members(text), "writes": true_writes(text, body),
                                     "calls": calls_in(text), "news": news_in(text),
                                     # Names used but as the routine a Call calls: a routine
                                     # named so may be passed on and called with anything.
                                     "loose": set(IDENT.findall(re.sub(LOOSE_SKIP, "", text, flags=re.M))),
                                     "text": text,
                                     "lines": set(line_of[i] for i in range(at, at + len(text))
                                                  if i < len(line_of) and not body[i].isspace())})
                at += len(text)
            functions.append(fn)

    # The library's headers: their code may call a helper too.
    for base in sorted(os.listdir(library)):
        if base.endswith(".h"):
            with open(os.path.join(library, base), errors="replace") as f:
                library_codes[base] = code_of(f.read())

    # What the rest of the game names: its code outside the library and the
    # name table. Its every name may call a routine of the library; a method
    # only where the name is called or read off a value that may be a record
    # of the library; a C++ helper of the library not at all.
    game_names, game_members, game_texts = game_code_names(game)
    # The names the game's code uses but as the routine a Call calls.
    game_loose = set()
    for text in game_texts.values():
        game_loose |= set(IDENT.findall(re.sub(LOOSE_SKIP, "", text, flags=re.M)))

    # A method is reached only once its class's constructor is: its name in
    # reached code calls it on the records that exist, and no record of a
    # class that nothing makes exists. A piece of a reached function counts
    # once every field its guard needs true may be set true by counted code.
    reached_names = set()
    reached_members = set(RUNTIME_MEMBERS)
    local_names = {}
    live_fields = set()
    writes = set()
    call_arguments = {}
    loose_names = set()
    constructed = set()

    # A method's store that is its last statement, called on the record
    # itself by a function whose next statement stores the same member of
    # the record: overwritten before anything reads it. (caller id, member
    # name, arguments, field).
    overwritten = set()
    for fn in functions:
        statements = top_statements(fn["body"]) if "{" in fn["body"] else []
        for (first, _a), (second, _b) in zip(statements, statements[1:]):
            call = re.fullmatch(r"Of\(self\)\.Call\(\s*(\w+_)\s*(,.*)?\)\s*;", first, re.S)
            store = re.match(r"self\[(\w+_)\]\s*=(?!=)", second)
            if not call or not store:
                continue
            callees = [f for f in functions if f["owner"] and call.group(1) in f["members"]]
            last = [top_statements(f["body"])[-1][0] for f in callees]
            if callees and all(re.fullmatch(r"self\[%s\]\s*=\s*arg\(\d+\)\s*;" % store.group(1), t) for t in last):
                given = top_level_split(call.group(2)[1:], ",") if call.group(2) else []
                overwritten.add((id(fn), call.group(1), tuple(given), store.group(1)))

    def arguments(fn, number, default, field=None):
        """The values counted calls pass as the function's argument number
        (for a store in the field: without the calls whose store is
        overwritten at once): argument texts, or ANY_VALUE where a caller is
        out of sight."""
        if fn["owner"] and fn["members"] and not fn["members"] & (
                values.library_loose | values.game_loose | values.spelled | game_members):
            passed = []
            for name in fn["members"]:
                for given, caller in call_sites.get(name, []):
                    if (id(caller), name, tuple(given), field) not in overwritten:
                        passed.append(given[number] if number < len(given) else default or "undefined")
            return passed
        if fn["owner"] or fn["helper"] or fn["names"] & (game_names | loose_names):
            return ANY_VALUE
        passed = []
        for name in fn["names"]:
            for given in call_arguments.get(name, []):
                passed.append(given[number] if number < len(given) else default or "undefined")
        return passed

    placed = ""
    for folder, _dirs, names in os.walk(os.path.join(game, "assets")):
        for n in names:
            if n.endswith(".def") and n != "Objects.def":
                with open(os.path.join(folder, n), errors="replace") as f:
                    placed += f.read()
    late_fields, late, startup = ordering_facts(functions, library_codes, game_texts, placed)
    late_arguments = {}
    late_live = set()

    def arguments_late(fn, number, default):
        """As arguments(), without the calls of the once-only start-up body."""
        passed = arguments(fn, number, default)
        if passed is ANY_VALUE or fn["owner"]:
            return passed
        passed = []
        for name in fn["names"]:
            for given in late_arguments.get(name, []):
                passed.append(given[number] if number < len(given) else default or "undefined")
        return passed

    def need_field(need):
        return re.match(r"\w+", need).group(0)

    def met_for(need, fn):
        if id(fn) in late and need_field(need) in late_fields:
            return need_met(need, late_live)
        return need_met(need, live_fields)

    for fn in functions:
        if not fn["helper"] and not fn["owner"] and "{" in fn["body"] and re.fullmatch(
                r"\s*Return\(Struct\(\)\);\s*\}\s*", fn["body"][fn["body"].index("{") + 1:]):
            EMPTY_STRUCT_ROUTINES.update(fn["names"])
    for fn in functions:
        for piece in fn["pieces"]:
            piece["writes"] = true_writes(piece["text"], fn["body"])
    candidates = set()
    for fn in functions:
        for m in re.finditer(r"\[(\w+_)\]\s*=(?!=)\s*([^;]*);", fn["body"]):
            if value_of(m.group(2), fn["body"])[0] in ("struct", "empty", "names"):
                candidates.add(m.group(1))

    call_sites = {}
    records = []
    counted_texts = []
    values = Values(functions, call_sites, records, counted_texts, game_texts, game_loose, loose_names, library_codes)

    def reached_texts():
        """The library code that may run: the headers, what precedes a file's
        first function, and the whole text of every reached function."""
        texts = [code for base, code in library_codes.items() if base.endswith(".h")]
        for base, code in library_codes.items():
            lines = code.split("\n")
            mine = [fn for fn in functions if fn["file"] == base]
            if mine:
                texts.append("\n".join(lines[:min(fn["start"] for fn in mine) - 1]))
            texts += ["\n".join(lines[fn["start"] - 1:fn["end"] - 1]) for fn in mine if fn.get("reached")]
        return texts

    changed = True
    while changed:
        changed = False
        for fn in functions:
            if not fn.get("reached"):
                own = local_names.get(fn["file"], set())
                if fn["local"]:
                    named = fn["names"] & own
                else:
                    named = fn["names"] & reached_names or fn["members"] & reached_members
                    if not fn["helper"]:
                        named = named or fn["names"] & game_names or fn["members"] & game_members
                if fn["count"] > 0 or (named and (fn["owner"] is None or fn["owner"] in constructed)):
                    fn["reached"] = True
                    if fn["routine"]:
                        constructed.add(fn["routine"])
                    changed = True
            if not fn.get("reached"):
                continue
            for piece in fn["pieces"]:
                if piece.get("counted") or not all(met_for(need, fn) if isinstance(need, str)
                                                   else values.may(need, fn) for need in piece["fields"]):
                    continue
                piece["counted"] = True
                reached_names |= piece["tokens"]
                reached_members |= piece["members"]
                local_names.setdefault(fn["file"], set()).update(piece["tokens"])
                writes |= set((field, value, id(fn)) for field, value in piece["writes"])
                for name, given in piece["calls"]:
                    call_arguments.setdefault(name, []).append(given)
                    if (id(fn), name, tuple(given)) not in startup:
                        late_arguments.setdefault(name, []).append(given)
                    call_sites.setdefault(name, []).append((given, fn))
                for made in piece["news"]:
                    records.append(made + (fn,))
                counted_texts.append((piece["text"], fn))
                loose_names |= piece["loose"]
                changed = True
        # What reached code may change is no longer kept (only ever fewer).
        kept = kept_fields(candidates, reached_texts(), game_texts, values.spelled)
        if kept != KEPT:
            KEPT.clear()
            KEPT.update(kept)
            changed = True
        by_id = {id(fn): fn for fn in functions}
        for field, value, owner in writes:
            met = needs_met(field, value, live_fields, lambda n, d: arguments(by_id[owner], n, d, field))
            if not met <= live_fields:
                live_fields |= met
                changed = True
            if field in late_fields:
                met = needs_met(field, value, live_fields, lambda n, d: arguments_late(by_id[owner], n, d))
            if not met <= late_live:
                late_live |= met
                changed = True

    # The kept list: functions that the reading shows no code of the game
    # calls, though the rules above cannot prove it.
    kept = read_kept_list(os.path.join(top, KEPT_LIST))
    known = set("::".join(demangle_parts(fn["name"])) for fn in functions)
    for name, number in sorted(kept.items(), key=lambda item: item[1]):
        if name not in known:
            print("coverage-called: %s:%d: %s names no function of the input library" % (KEPT_LIST, number, name),
                  file=sys.stderr)

    for fn in functions:
        if not fn.get("reached"):
            continue
        listed = "::".join(demangle_parts(fn["name"]))
        if listed in kept:
            da = files[fn["file"]]["da"]
            ran = [n for n in range(fn["start"], fn["end"]) if da.get(n, 0) > 0]
            if fn["count"] == 0 and not ran:
                fn["kept"] = True
                continue
            print("coverage-called: %s:%d: %s ran (%s), so it is counted" % (
                KEPT_LIST, kept[listed], listed, "line %s:%d" % (fn["file"], ran[0]) if ran else "its entry"),
                file=sys.stderr)
    # The names a call of a kept routine goes by (a routine's own, called by
    # name: no method or helper, and no name another function answers to),
    # each with its kept list line.
    kept_calls = {}
    for fn in functions:
        if fn.get("kept") and fn["routine"] and not fn["owner"] and not fn["helper"]:
            for name in fn["names"]:
                kept_calls[name] = kept["::".join(demangle_parts(fn["name"]))]
    for fn in functions:
        if not fn.get("kept"):
            for name in fn["names"] | fn["members"]:
                kept_calls.pop(name, None)

    lines_found = lines_hit = fn_found = fn_hit = 0
    never = []
    for fn in functions:
        if not fn.get("reached") or fn.get("kept"):
            continue
        base, name, start, end, count = fn["file"], fn["name"], fn["start"], fn["end"], fn["count"]
        da = files[base]["da"]
        dead = set()
        for piece in fn["pieces"]:
            if not piece.get("counted"):
                dead |= piece["lines"]
        for piece in fn["pieces"]:
            if piece.get("counted"):
                dead -= piece["lines"]
        for number in sorted(n for n in dead if da.get(n, 0) > 0):
            print("coverage-called: line %s:%d ran in a branch taken as never reached" % (base, number), file=sys.stderr)
            dead.discard(number)
        # The branches that run only on the way to a call of a kept routine:
        # their lines but those they share with other code.
        body = fn["body"]
        blocks = kept_call_blocks(body, kept_calls) if kept_calls else []
        if blocks:
            # Each line's first and last character of code: a line is the
            # block's own when both lie inside it.
            extent = {}
            offset = 0
            for number, text in enumerate(body.split("\n")):
                if text.strip():
                    extent[start + number] = (offset + len(text) - len(text.lstrip()), offset + len(text.rstrip()))
                offset += len(text) + 1
            for a, b, callee in sorted(blocks):
                lines = set(n for n, (first, last) in extent.items() if a <= first and last <= b)
                ran = sorted(n for n in lines if da.get(n, 0) > 0)
                if ran:
                    print("coverage-called: line %s:%d ran on the way to a call of %s, which %s:%d keeps as never "
                          "called, so its reason does not hold there and the branch is counted" % (
                              base, ran[0], callee, KEPT_LIST, kept_calls[callee]), file=sys.stderr)
                    continue
                dead |= lines
        for number in range(start, end):
            if number in da and number not in dead:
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
            for routine in sorted(set(fn["routine"] for fn in functions
                                      if fn["routine"] and (not fn.get("reached") or fn.get("kept")))):
                f.write(routine + "\n")
    print("%d\t%d\t%d\t%d" % (lines_found, lines_hit, fn_found, fn_hit))


if __name__ == "__main__":
    main()
