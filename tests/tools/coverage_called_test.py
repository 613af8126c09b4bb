#!/usr/bin/env python3
"""Checks of tools/coverage-called.py on small made-up libraries: what its
start-up order rule and its rule of a store overwritten at once take out,
what they must keep, that a line that ran in a branch the rules take out
is reported and counted, what the kept list of functions no code of the
game calls leaves out, reports and counts back in, and the branches that
only lead to a call of one of them."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "coverage-called.py")

# The library: a state struct made once, a start-up routine behind its
# once-flag that sets mode 2 and starts the time source whose callback makes
# the controller, the controller whose Create sets a mode and whose step
# ticks, and the tick's mode-2 branch calling a routine of its own.
LIBRARY = {
    "__g.cpp": """
        KWL_ROUTINE(kwl_Script___g, 0) {
            if (!Has(g::g_struct_)) global[g::g_struct_] = Struct();
            Call(init_);
            Return(global[g::g_struct_]);
        }
        """,
    "__init.cpp": """
        KWL_ROUTINE(kwl_Script___init, 0) {
            if (Has(g::inited_) && IsTrue(global[g::inited_])) {
                return;
            }
            global[g::inited_] = true;
            Val state = Call(g_);
            state[ts_] = Call(fn::time_source_create, 0, 1, 1, Method(watch), Call(fn::array_create, 0), -1);
            Call(mode_set, Call(fn::int64, 2));
        }

        KWL_ROUTINE_NAMED(watch, "kwl_Script___watch@__init", 0) {
            if (Not(Call(fn::instance_exists, ctl))) {
                Call(fn::instance_create_depth, 0, 0, 0, ctl);
            }
        }
        """,
    "mode_set.cpp": """
        KWL_ROUTINE(kwl_Script_mode_set, 1) {
            Val mode = arg(0);
            Val state = Call(g_);
            state[mode_] = mode;
        }
        """,
    "ctl.cpp": """
        KWL_EVENT(kwl_Object_ctl_Create_0) {
            CREATE
        }

        KWL_EVENT(kwl_Object_ctl_Step_1) {
            Call(tick_);
        }
        """,
    "__tick.cpp": """
        KWL_ROUTINE(kwl_Script___tick, 0) {
            Val state = Call(g_);
            if (Eq(state[mode_], 2)) {
                Call(swap_);
            }
        }
        """,
    "__swap.cpp": """
        KWL_ROUTINE(kwl_Script___swap, 0) {
            Val state = Call(g_);
            state[x_] = 1;
        }
        """,
}
# The functions that ran (everything but the swap), and the one line of
# the tick that did not (its mode-2 branch).
NOT_RUN = {"__swap.cpp"}
BRANCH = ("__tick.cpp", "Call(swap_);")


# A record whose constructor turns its flag on through its setter, then
# CONSTRUCTOR_TAIL, and a routine whose branch on the flag calls a routine of
# its own.
RECORD_LIBRARY = {
    "__thing.cpp": """
        KWL_METHOD(thing_flag_set, "__flag_set", 0, "__thing", 1) {
            self[other_] = 1;
            self[flag_] = arg(0);
            SETTER_TAIL
        }

        KWL_CONSTRUCTOR(kwl_Script___thing, 0) {
            self[flag_] = false;
            CONSTRUCTOR_TAIL
        }
        """,
    "__use.cpp": """
        KWL_ROUTINE(kwl_Script___use, 0) {
            Val thing = New(thing_);
            if (IsTrue(thing[flag_])) {
                Call(extra_);
            }
        }
        """,
    "__extra.cpp": """
        KWL_ROUTINE(kwl_Script___extra, 0) {
            Return(1);
        }
        """,
}


RECORD_BRANCH = ("__use.cpp", "Call(extra_);")


def mangled(base, text):
    """The record's name of the file's function defined on the line."""
    macro = text.split("(", 1)[1].split(",")[0].split(")")[0].strip()
    body = macro + "_Body"
    return "%s:_ZN12_GLOBAL__N_1%d%s3RunEv" % (base, len(body), body)


def run_tool(create, branch_ran=False, placed="", library=None, not_run=None, tail="", setter_tail="", kept=None,
             no_entry=()):
    """Runs the tool on the library (the start-up one by default) with the
    Create's text, and the kept list's text if given (the files of no_entry
    ran their lines with an entry count of 0): (its line, the never-run
    output, its standard error)."""
    library_files = library or LIBRARY
    not_run = NOT_RUN if not_run is None else not_run
    with tempfile.TemporaryDirectory() as top:
        library = os.path.join(top, "game", "input_verbs")
        os.makedirs(library)
        os.makedirs(os.path.join(top, "game", "assets"))
        os.makedirs(os.path.join(top, "game", "scripts"))
        with open(os.path.join(top, "game", "assets", "Instances.def"), "w") as f:
            f.write(placed)
        with open(os.path.join(top, "game", "scripts", "start.cpp"), "w") as f:
            f.write("void Start() { Call(init_); Call(use_); }\n")
        if kept is not None:
            os.makedirs(os.path.join(top, "tests", "game"))
            with open(os.path.join(top, "tests", "game", "InputRoutinesNotCalled.txt"), "w") as f:
                f.write(kept)
        record = []
        for base, text in library_files.items():
            text = textwrap.dedent(text).lstrip("\n").replace("CREATE", create).replace("CONSTRUCTOR_TAIL", tail).replace(
                "SETTER_TAIL", setter_tail)
            with open(os.path.join(library, base), "w") as f:
                f.write(text)
            lines = text.split("\n")
            record.append("SF:%s" % os.path.join(library, base))
            ran = 0 if base in not_run else 1
            for number, line in enumerate(lines, 1):
                if line.startswith("KWL_"):
                    record.append("FN:%d,%s" % (number, mangled(base, line)))
                    record.append("FNDA:%d,%s" % (0 if base in no_entry else ran, mangled(base, line)))
            for number, line in enumerate(lines, 1):
                if line.strip() and line.strip() != "}":
                    hit = ran
                    if (base, line.strip()) == BRANCH:
                        hit = 1 if branch_ran else 0
                    elif (base, line.strip()) == RECORD_BRANCH:
                        hit = 0
                    elif "// out" in line or "// dark" in line:
                        hit = 0
                    elif "// ran" in line:
                        hit = 1
                    record.append("DA:%d,%d" % (number, hit))
            record.append("end_of_record")
        lcov = os.path.join(top, "game.lcov")
        with open(lcov, "w") as f:
            f.write("\n".join(record) + "\n")
        never = os.path.join(top, "never.tsv")
        done = subprocess.run([sys.executable, TOOL, lcov, top, never], capture_output=True, text=True, check=True)
        with open(never) as f:
            return done.stdout.split(), f.read(), done.stderr


class StartUpOrder(unittest.TestCase):
    def test_the_creates_mode_hides_the_start_ups_from_the_step(self):
        figure, never, errors = run_tool("Call(mode_set, Call(fn::int64, 0));")
        self.assertNotIn("swap", never)
        self.assertEqual(errors, "")
        kept, _never, _errors = run_tool("Call(mode_set, Call(fn::int64, 2));")
        # The swap's three lines and the branch's one count when the Create
        # itself sets mode 2.
        self.assertEqual(int(kept[0]) - int(figure[0]), 4)
        self.assertEqual(int(kept[2]) - int(figure[2]), 1)

    def test_a_branch_the_step_may_still_take_counts(self):
        # The Create's store is not on every path, the mode may come from
        # outside, or a room places the controller before the start-up: the
        # start-up's mode may reach the step.
        for create, placed in [("if (IsTrue(Call(fn::irandom, 1))) Call(mode_set, Call(fn::int64, 0));", ""),
                               ("Call(mode_set, self[mode]);", ""),
                               ("Call(mode_set, Call(fn::int64, 0));", "INSTANCE(ctl, 0, 0)\n")]:
            with self.subTest(create=create, placed=placed):
                _figure, never, _errors = run_tool(create, placed=placed)
                self.assertIn("__swap.cpp", never)

    def test_a_line_that_ran_in_a_branch_taken_out_is_reported_and_counted(self):
        figure, _never, errors = run_tool("Call(mode_set, Call(fn::int64, 0));", branch_ran=True)
        self.assertIn("line __tick.cpp:4 ran in a branch taken as never reached", errors)
        plain, _never, _errors = run_tool("Call(mode_set, Call(fn::int64, 0));")
        self.assertEqual(int(figure[0]) - int(plain[0]), 1)


class OverwrittenStore(unittest.TestCase):
    def run_record(self, tail, setter_tail=""):
        _figure, never, errors = run_tool("", library=RECORD_LIBRARY, not_run={"__extra.cpp"}, tail=tail,
                                          setter_tail=setter_tail)
        self.assertEqual(errors, "")
        return never

    def test_a_setters_store_overwritten_at_once_holds_nothing(self):
        self.assertNotIn("__extra.cpp", self.run_record("Of(self).Call(flag_set_, true);\n    self[flag_] = false;"))

    def test_a_setters_store_that_lasts_counts(self):
        # The setter's value is what the record keeps (set last, or with
        # another store in between, or passed from out of sight), or what the
        # setter itself reads after its store.
        overwritten = "Of(self).Call(flag_set_, true);\n    self[flag_] = false;"
        for tail, setter_tail in [("Of(self).Call(flag_set_, true);", ""),
                                  ("Of(self).Call(flag_set_, true);\n    self[other_] = 2;\n    self[flag_] = false;", ""),
                                  ("Of(self).Call(flag_set_, arg(0));", ""),
                                  (overwritten, "if (IsTrue(self[flag_])) Call(extra_);")]:
            with self.subTest(tail=tail, setter_tail=setter_tail):
                self.assertIn("__extra.cpp", self.run_record(tail, setter_tail))


class KeptList(unittest.TestCase):
    # The Create sets mode 2: the swap is counted, and never ran.
    CREATE = "Call(mode_set, Call(fn::int64, 2));"
    LIST = "# a comment line\nkwl_Script___swap_Body::Run\tonly a mode the game never sets reaches it\n"

    def test_a_listed_function_is_out_of_the_figure(self):
        plain, never, _errors = run_tool(self.CREATE)
        self.assertIn("kwl_Script___swap_Body::Run", never)
        figure, never, errors = run_tool(self.CREATE, kept=self.LIST)
        self.assertEqual(errors, "")
        self.assertNotIn("swap", never)
        # The swap's three lines and its function leave the figure, and so
        # does the tick's branch that only calls it.
        self.assertEqual([int(plain[0]) - int(figure[0]), int(plain[2]) - int(figure[2])], [4, 1])
        self.assertEqual([figure[1], figure[3]], [plain[1], plain[3]])

    def test_a_listed_function_that_ran_is_reported_and_counted(self):
        # The swap ran, or its lines ran with an entry count of 0.
        for no_entry in [(), ("__swap.cpp",)]:
            with self.subTest(no_entry=no_entry):
                plain, _never, _errors = run_tool(self.CREATE, not_run=set(), no_entry=no_entry)
                figure, never, errors = run_tool(self.CREATE, not_run=set(), no_entry=no_entry, kept=self.LIST)
                self.assertIn("InputRoutinesNotCalled.txt:2: kwl_Script___swap_Body::Run ran (line __swap.cpp:1), "
                              "so it is counted", errors)
                self.assertEqual(figure, plain)
                self.assertEqual("kwl_Script___swap_Body::Run" in never, bool(no_entry))

    def test_a_stale_name_and_a_line_without_reason_are_reported(self):
        plain, _never, _errors = run_tool(self.CREATE)
        figure, never, errors = run_tool(
            self.CREATE, kept="kwl_Script___gone_Body::Run\tremoved long ago\nkwl_Script___swap_Body::Run\n")
        self.assertIn("InputRoutinesNotCalled.txt:1: kwl_Script___gone_Body::Run names no function of the input "
                      "library", errors)
        self.assertIn("InputRoutinesNotCalled.txt:2: kwl_Script___swap_Body::Run has no reason, so it is counted",
                      errors)
        self.assertEqual(figure, plain)
        self.assertIn("kwl_Script___swap_Body::Run", never)


# A routine the game calls, with one check of its argument whose branch
# (BLOCK) never ran, and the library's error routine, which never ran. In
# BLOCK, "// out" marks a line that runs only on the way to the error, "//
# dark" one that did not run either but may run without it, "// ran" one
# that ran.
CHECK_LIBRARY = {
    "__use.cpp": """
        KWL_ROUTINE(kwl_Script___use, 1) {
            Val player = arg(0);
            BLOCK
            Return(true);
        }
        """,
    "__error.cpp": """
        KWL_ROUTINE(kwl_Script___error, 1) {
            Call(fn::show_error, arg(0), false);
        }
        """,
}
ERROR_KEPT = "kwl_Script___error_Body::Run\traised only by misuse that the game's calls never make\n"


class WayToAKeptCall(unittest.TestCase):
    def run_check(self, block, kept=ERROR_KEPT, error_ran=False):
        block = textwrap.indent(textwrap.dedent(block).strip(), " " * 4).lstrip()
        library = {base: textwrap.dedent(text).replace("BLOCK", block) for base, text in CHECK_LIBRARY.items()}
        not_run = set() if error_ran else {"__error.cpp"}
        return run_tool("", library=library, not_run=not_run, kept=kept)

    def lines_out(self, block):
        """How many lines of the block the kept error takes out of the figure
        (its own two lines aside)."""
        plain, _never, _errors = self.run_check(block, kept="")
        figure, never, errors = self.run_check(block)
        self.assertEqual(errors, "")
        self.assertNotIn("error", never)
        self.assertEqual([figure[1], figure[3]], [plain[1], plain[3]])
        self.assertEqual(int(plain[2]) - int(figure[2]), 1)
        return int(plain[0]) - int(figure[0]) - 2

    def test_a_branch_that_only_leads_to_the_kept_call_is_out_and_others_keep_their_lines(self):
        cases = {
            "all the way": """
                if (Lt(player, 0)) { // ran
                    Val text = "bad"_s; // out
                    Call(error_, text, player); // out
                    Return(false); // out
                    return; // out
                }
                """,
            "returns before the call": """
                if (Lt(player, 0)) { // ran
                    if (IsTrue(Call(fn::irandom, 1))) return; // dark
                    Call(error_, "bad"_s); // dark
                }
                """,
            "call inside a further condition": """
                if (Lt(player, 0)) { // ran
                    Val seven = 7; // dark
                    if (IsTrue(Call(fn::irandom, seven))) { // dark
                        Call(error_, "bad"_s); // out
                    }
                }
                """,
            "call in a loop": """
                if (Lt(player, 0)) { // ran
                    for (Val i = 0; Lt(i, 2); i += 1) { // dark
                        Call(error_, i); // dark
                    }
                }
                """,
            "a loop's body": """
                while (Lt(player, 0)) { // ran
                    Call(error_, "bad"_s); // dark
                }
                """,
            "an else, its head shared": """
                if (Ge(player, 0)) { // ran
                    player = 1; // ran
                } else { // dark
                    Call(error_, "bad"_s); // out
                }
                """,
            "one statement, on the condition's line or under it": """
                if (Lt(player, 0)) Call(error_, "bad"_s); // ran
                if (Gt(player, 1)) // ran
                    Call(error_, "large"_s); // out
                """,
        }
        for name, block in cases.items():
            with self.subTest(case=name):
                self.assertEqual(self.lines_out(block), block.count("// out"))

    def test_a_line_that_ran_on_the_way_to_the_kept_call_is_reported_and_its_branch_counted(self):
        block = """
            if (Lt(player, 0)) { // ran
                Val text = "bad"_s; // ran
                Call(error_, text); // out
            }
            if (Gt(player, 1)) { // ran
                Call(error_, "large"_s); // out
            }
            """
        plain, _never, _errors = self.run_check(block, kept="")
        figure, _never, errors = self.run_check(block)
        self.assertIn("line __use.cpp:4 ran on the way to a call of error_, which tests/game/InputRoutinesNotCalled.txt:1"
                      " keeps as never called, so its reason does not hold there and the branch is counted", errors)
        # Only the other branch's line and the error's own two leave.
        self.assertEqual(int(plain[0]) - int(figure[0]), 3)
        # A kept routine that ran is counted, and so is every branch on the
        # way to it.
        plain, _never, _errors = self.run_check(block, kept="", error_ran=True)
        figure, _never, errors = self.run_check(block, error_ran=True)
        self.assertIn("kwl_Script___error_Body::Run ran", errors)
        self.assertEqual(figure, plain)


if __name__ == "__main__":
    unittest.main()
