// Every ds_* built-in, called through the registry as compiled code calls it,
// family by family from tables of calls and their results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Code_Array.h"
#include "tests/function/DsTestFixtures.h"

namespace {

using namespace dst;
using DsBuiltins = DsFixture;

// An argument or an expected result: a number, a text, a bool, undefined, or
// (for arguments) the structure under test.
struct V {
    // For an argument the kind picks the value to build; for an expected result it is the kind the
    // built-in must return. kSelf makes sense only as an argument.
    enum Kind { kNumber, kText, kBool, kUndefined, kSelf, kAny } kind;
    // Holds the number, and for a bool 1 or 0, so both kinds are compared through the same field.
    double d = 0;
    // Only points at the text, which the string literals in the tables keep alive.
    const char* s = nullptr;
};
V N(double d) { return {V::kNumber, d}; }
V S(const char* s) { return {V::kText, 0, s}; }
V B(bool b) { return {V::kBool, b ? 1.0 : 0.0}; }
// As an argument this passes undefined; as an expectation it demands that undefined comes back.
const V U{V::kUndefined};
const V Self{V::kSelf};
const V Any{V::kAny};  // a result not checked by the table

// Steps of a table run in order on one structure, so a result depends on the steps above it;
// inserting or moving one can change the later expectations.
struct Step {
    const char* name;
    std::vector<V> args;
    V expect;
};

// Turns a table into calls by registered name and checks the results. A failing step is recorded
// and the run goes on, so one fault early in a table may show up in several later steps.
class Runner {
public:
    // Copies the bare value and not its ownership: the Owned passed in must outlive the Runner.
    Runner(DsBuiltins* t, const Owned& ds) : m_t(t), m_ds(ds.v) {}
    Owned Run(const Step& step) {
        std::vector<RValue> args;
        for (const V& a : step.args) {
            switch (a.kind) {
            case V::kNumber: args.push_back(Real(a.d)); break;
            case V::kText: args.push_back(Text(a.s)); break;
            case V::kBool: args.push_back(Bool(a.d)); break;
            // This copy is freed with the other arguments after the call, while later steps go on
            // using the structure. Freeing a reference therefore must not destroy what it refers
            // to.
            case V::kSelf: args.push_back(m_ds); break;
            default: args.push_back(Undefined()); break;
            }
        }
        int32_t id = -1;
        EXPECT_TRUE(Function_FindIdByName(step.name, &id)) << step.name;
        // Pointers are collected only once args is complete, because push_back may move the
        // elements and leave earlier pointers dangling.
        std::vector<RValue*> pointers;
        for (RValue& v : args) pointers.push_back(&v);
        Owned result;
        Builtin_CallByIndex(nullptr, nullptr, &result.v, static_cast<int>(args.size()), id, pointers.data());
        // The arguments are gone before the result is checked, so a built-in that stores or
        // returns a text cannot rely on the caller's value staying alive.
        for (RValue& v : args) Value_Free(&v);
        return result;
    }
    void RunAll(const std::vector<Step>& steps) {
        int i = 0;
        for (const Step& step : steps) {
            Owned r = Run(step);
            // The position, counted from 0, tells apart steps that call the same built-in.
            std::string where = std::string("step ") + std::to_string(i++) + " " + step.name;
            // The kind is checked along with the value, as 1 and true are different results:
            // ds_list_empty answers with a number, ds_list_is_map with a bool.
            switch (step.expect.kind) {
            case V::kNumber:
                EXPECT_EQ(r.Kind(), VALUE_REAL) << where;
                EXPECT_EQ(r.Real(), step.expect.d) << where;
                break;
            case V::kText:
                EXPECT_EQ(r.Kind(), VALUE_STRING) << where;
                EXPECT_EQ(r.Str(), step.expect.s) << where;
                break;
            case V::kBool:
                EXPECT_EQ(r.Kind(), VALUE_BOOL) << where;
                EXPECT_EQ(r.Real(), step.expect.d) << where;
                break;
            case V::kUndefined: EXPECT_EQ(r.Kind(), VALUE_UNDEFINED) << where; break;
            default: break;
            }
        }
    }

private:
    DsBuiltins* m_t;
    // Borrowed from the caller's Owned and not freed here.
    RValue m_ds;
};

TEST_F(DsBuiltins, Lists) {
    Owned list = Call("ds_list_create");
    Runner run(this, list);
    // The list starts as 10, b, 30. The insert at 0 gives 5, 10, b, 30 and the one at 9 is
    // ignored; replace and delete leave 5, 11, 30. Setting index 5 fills the gap with zeros and
    // makes six entries, and index 8 makes nine. set_pre returns the new value and set_post the
    // old one, which for a freshly filled slot is 0. Sorting with false is descending, so 101
    // comes first.
    run.RunAll({
        {"ds_list_empty", {Self}, N(1)},
        {"ds_list_add", {Self}, U},
        {"ds_list_size", {Self}, N(0)},
        {"ds_list_add", {Self, N(10), S("b"), N(30)}, U},
        {"ds_list_size", {Self}, N(3)},
        {"ds_list_find_value", {Self, N(1)}, S("b")},
        {"ds_list_find_value", {Self, N(-1)}, U},
        {"ds_list_find_value", {Self, N(3)}, U},
        {"ds_list_find_index", {Self, N(30)}, N(2)},
        {"ds_list_find_index", {Self, S("zz")}, N(-1)},
        {"ds_list_insert", {Self, N(0), N(5)}, U},
        {"ds_list_insert", {Self, N(9), N(5)}, U},
        {"ds_list_replace", {Self, N(1), N(11)}, U},
        {"ds_list_delete", {Self, N(2)}, U},
        {"ds_list_find_value", {Self, N(1)}, N(11)},
        {"ds_list_size", {Self}, N(3)},
        {"ds_list_mark_as_map", {Self, N(0)}, N(5)},
        {"ds_list_is_map", {Self, N(0)}, B(true)},
        {"ds_list_is_list", {Self, N(0)}, B(false)},
        {"ds_list_is_map", {Self, N(7)}, U},
        {"ds_list_mark_as_list", {Self, N(7)}, N(-1)},
        {"ds_list_find_value", {Self, N(0)}, N(5)},
        {"ds_list_set", {Self, N(5), N(99)}, U},
        {"ds_list_size", {Self}, N(6)},
        {"ds_list_find_value", {Self, N(4)}, N(0)},
        {"ds_list_set_post", {Self, N(5), N(100)}, N(99)},
        {"ds_list_set_pre", {Self, N(5), N(101)}, N(101)},
        {"ds_list_set_post", {Self, N(8), N(1)}, N(0)},
        {"ds_list_sort", {Self, B(false)}, U},
        {"ds_list_find_value", {Self, N(0)}, N(101)},
        {"ds_list_shuffle", {Self}, U},
        {"ds_list_size", {Self}, N(9)},
        {"ds_list_clear", {Self}, U},
        {"ds_list_empty", {Self}, N(0 + 1)},
    });

    {
        // The line is the game's output, not a runner log line.
        OutputConsoleCapture output;
        // A negative index writes nothing, unlike one past the end, which grows the list: the size
        // stays 0.
        run.RunAll({{"ds_list_set", {Self, N(-2), N(1)}, U}, {"ds_list_size", {Self}, N(0)}});
        EXPECT_TRUE(output.Has("LIST 0 index is negative (-2)\n"));
    }
    // The pre form hands back the value it was given even though nothing was stored, and its
    // complaint goes to the reports instead of the game's output.
    run.RunAll({{"ds_list_set_pre", {Self, N(-2), N(7)}, N(7)}});
    EXPECT_TRUE(Reported("DS_LIST index is negative (-2)"));

    Owned copy = Call("ds_list_create");
    Call("ds_list_add", {R(list), Real(1), Real(2)});
    Call("ds_list_copy", {R(copy), R(list)});
    EXPECT_EQ(Call("ds_list_size", {R(copy)}).Real(), 2);
    // The text written from one list is read into the other. The inner call's string is a
    // temporary, but it lives until the end of the whole statement, so the pointer into it stays
    // valid.
    EXPECT_EQ(Call("ds_list_read", {R(copy), Text(Call("ds_list_write", {R(list)}).Str().c_str())}).Kind(),
              VALUE_UNDEFINED);
    EXPECT_EQ(Call("ds_list_find_value", {R(copy), Real(1)}).Real(), 2);
    Call("ds_list_destroy", {R(list)});
    Call("ds_list_destroy", {Real(0)});  // destroyed already: silent
    // The one report is that of the negative index in ds_list_set_pre; destroying the list twice
    // added none.
    EXPECT_EQ(g_reports.size(), 1u);
}

TEST_F(DsBuiltins, Maps) {
    Owned map = Call("ds_map_create");
    // Maps and lists are numbered separately, so both structures here have index 0. In the table
    // below a plain 0 means this list to ds_map_add_list but the map itself to ds_map_replace_map.
    Owned list = Call("ds_list_create");
    Runner run(this, map);
    // Adding returns 1 for a new key, and 0 for a known one, whose value it keeps: a stays 1.
    // Replacing writes in both cases and returns 1 only if the key was there, so b gives 0 and
    // then 1. set_post on the new key d has no old value and gives undefined. The list type
    // queries also answer undefined for a missing key, not false.
    run.RunAll({
        {"ds_map_empty", {Self}, N(1)},
        {"ds_map_add", {Self, S("a"), N(1)}, N(1)},
        {"ds_map_add", {Self, S("a"), N(2)}, N(0)},
        {"ds_map_find_value", {Self, S("a")}, N(1)},
        {"ds_map_replace", {Self, S("b"), N(3)}, N(0)},
        {"ds_map_replace", {Self, S("b"), N(4)}, N(1)},
        {"ds_map_set", {Self, S("c"), S("x")}, U},
        {"ds_map_set_pre", {Self, S("c"), S("y")}, S("y")},
        {"ds_map_set_post", {Self, S("c"), S("z")}, S("y")},
        {"ds_map_set_post", {Self, S("d"), N(0)}, U},
        {"ds_map_size", {Self}, N(4)},
        {"ds_map_exists", {Self, S("d")}, N(1)},
        {"ds_map_delete", {Self, S("d")}, U},
        {"ds_map_exists", {Self, S("d")}, N(0)},
        {"ds_map_find_value", {Self, S("d")}, U},
        {"ds_map_add_list", {Self, S("l"), N(0)}, N(1)},
        {"ds_map_is_list", {Self, S("l")}, B(true)},
        {"ds_map_is_map", {Self, S("l")}, B(false)},
        {"ds_map_is_list", {Self, S("nope")}, U},
        {"ds_map_find_value", {Self, S("l")}, N(0)},
        {"ds_map_replace_list", {Self, S("l"), N(5)}, N(0)},
        {"ds_map_replace_map", {Self, S("m"), N(0)}, N(0)},
        {"ds_map_empty", {Self}, N(0)},
        {"ds_map_read", {Self, S("2F01")}, U},  // not a map text: the map ends empty
        {"ds_map_size", {Self}, N(0)},
        {"ds_map_find_first", {Self}, U},
        {"ds_map_find_last", {Self}, U},
    });
    // Both refusals come from the replace steps: there is no list 5, and a map may not be put into
    // itself.
    EXPECT_TRUE(Reported("Invalid list index for value"));
    EXPECT_TRUE(Reported("Unable to use same map for replace"));
    // The refused replaces kept the marked list; clearing the map for the read destroyed it.
    EXPECT_FALSE(Call("ds_exists", {R(list), Real(DS_KIND_LIST)}).Real());

    // Walking the keys visits each once; the arrays follow the same order.
    for (const char* k : {"k1", "k2", "k3"}) Call("ds_map_add", {R(map), Text(k), Text(k)});
    // The order is the map's own and not that of insertion, so what follows is compared with this
    // walk and not with k1, k2, k3.
    std::vector<std::string> walked;
    // The walk looks up its position by key each time and ends when the key after the last one is
    // undefined.
    for (Owned key = Call("ds_map_find_first", {R(map)}); key.Kind() != VALUE_UNDEFINED;
         key = Call("ds_map_find_next", {R(map), Text(key.Str().c_str())})) {
        walked.push_back(key.Str());
    }
    EXPECT_EQ(walked.size(), 3u);
    Owned last = Call("ds_map_find_last", {R(map)});
    EXPECT_EQ(last.Str(), walked.back());
    // Going back from the second key must give the first, so both directions agree on the order.
    EXPECT_EQ(Call("ds_map_find_previous", {R(map), Text(walked[1].c_str())}).Str(), walked[0]);
    Owned keys = Call("ds_map_keys_to_array", {R(map)});
    ASSERT_EQ(keys.Kind(), VALUE_ARRAY);
    // Asserted, since the loop below indexes three elements.
    ASSERT_EQ(keys.v.arr->length, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Value_GetText(&keys.v.arr->elements[i]), walked[i]);

    // Starts as a zeroed value and becomes an array when its first element is set.
    RValue five{};
    for (int i = 0; i < 5; ++i) {
        RValue e = Real(-1);
        Value_SetArrayElement(&five, &e, nullptr, i);
    }
    // Given an array, the built-in appends to it: 5 old elements and 3 values make 8. Index 4 is
    // still the old -1 and index 5 the first value, which equals its key because the keys were
    // stored under themselves.
    Owned values = Call("ds_map_values_to_array", {R(map), five});
    ASSERT_EQ(values.v.arr->length, 8);
    EXPECT_EQ(values.v.arr->elements[4].real, -1);
    EXPECT_EQ(Value_GetText(&values.v.arr->elements[5]), walked[0]);
    // A second argument that is no array is refused, and the result is undefined instead of a
    // fresh array.
    Owned refused = Call("ds_map_keys_to_array", {R(map), Real(3)});
    EXPECT_EQ(refused.Kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(Reported("expected array got number"));

    Owned other = Call("ds_map_create", {Real(1)});  // one bucket
    // With a single bucket the three keys have to share it, so the copy also shows that colliding
    // keys stay apart.
    Call("ds_map_copy", {R(other), R(map)});
    EXPECT_EQ(Call("ds_map_size", {R(other)}).Real(), 3);
    Owned text = Call("ds_map_write", {R(other)});
    // Cleared before the read, so what is found afterwards can only come from the text.
    Call("ds_map_clear", {R(other)});
    Call("ds_map_read", {R(other), Text(text.Str().c_str()), Real(1)});
    EXPECT_EQ(Call("ds_map_find_value", {R(other), Text("k2")}).Str(), "k2");

    g_reports.clear();
    // The list no longer exists, yet the complaint is about the type: the reference carries its
    // kind with it, and that is checked.
    Owned wrongType = Call("ds_map_add_map", {R(map), Text("x"), R(list)});
    EXPECT_EQ(wrongType.Real(), 0);
    EXPECT_TRUE(Reported("incorrect type (ds_list) expecting a ds_map"));
    Call("ds_map_destroy", {R(other)});
    Call("ds_map_destroy", {R(other)});
    // That one report is the type refusal above. Destroying the map a second time is silent, as
    // for lists but not for grids, stacks, queues and priority queues.
    EXPECT_EQ(g_reports.size(), 1u);
}

// Region corners may come in either order: 2,1 to 1,1 covers the same cells as 1,1 to 2,1. Row 1
// becomes 2, 2, 2, then 2, 3, 3 and then 2, 3, 30, which sums to 35. A disk of radius 0 is its
// centre alone, here 4, then 5, then 10. Radius 1 round the corner takes in 10, 7 and 2 but not
// the diagonal cell, whose distance is about 1.41.
TEST_F(DsBuiltins, Grids) {
    Owned grid = Call("ds_grid_create", {Real(3), Real(2)});
    // The ascending sort on column 0 moves whole rows, so the row that starts with 2 comes before
    // the one that starts with 10. After the shuffle only the sum of 53 is predictable, so single
    // cells are not checked from there on.
    Runner run(this, grid);
    OutputConsoleCapture console;  // the bounds lines are the game's output
    // Cell 0,0 goes from 1 to 5, then 5 + 2 = 7 and 7 * 3 = 21. Accesses outside the 3 by 2 grid
    // change nothing, return undefined and print one of the lines checked below.
    run.RunAll({
        {"ds_grid_width", {Self}, N(3)},
        {"ds_grid_height", {Self}, N(2)},
        {"ds_grid_clear", {Self, N(1)}, U},
        {"ds_grid_get", {Self, N(2), N(1)}, N(1)},
        {"ds_grid_get", {Self, N(-1), N(0)}, U},
        {"ds_grid_set", {Self, N(3), N(0), N(5)}, U},
        {"ds_grid_set", {Self, N(0), N(0), N(5)}, U},
        {"ds_grid_set_pre", {Self, N(1), N(0), N(6)}, N(6)},
        {"ds_grid_set_post", {Self, N(1), N(0), N(7)}, N(6)},
        {"ds_grid_set_post", {Self, N(9), N(0), N(7)}, U},
        {"ds_grid_add", {Self, N(0), N(0), N(2)}, U},
        {"ds_grid_add", {Self, N(-1), N(1), N(2)}, U},
        {"ds_grid_multiply", {Self, N(0), N(0), N(3)}, U},
        {"ds_grid_get", {Self, N(0), N(0)}, N(21)},
        {"ds_grid_set_region", {Self, N(0), N(1), N(2), N(1), N(2)}, U},
        {"ds_grid_add_region", {Self, N(2), N(1), N(1), N(1), N(1)}, U},
        {"ds_grid_multiply_region", {Self, N(2), N(1), N(2), N(1), N(10)}, U},
        {"ds_grid_get", {Self, N(2), N(1)}, N(30)},
        {"ds_grid_get_sum", {Self, N(0), N(1), N(2), N(1)}, N(35)},
        {"ds_grid_get_max", {Self, N(0), N(0), N(2), N(1)}, N(30)},
        {"ds_grid_get_min", {Self, N(0), N(0), N(2), N(1)}, N(1)},
        {"ds_grid_get_mean", {Self, N(0), N(1), N(1), N(1)}, N(2.5)},
        {"ds_grid_set_disk", {Self, N(0), N(0), N(0), N(4)}, U},
        {"ds_grid_add_disk", {Self, N(0), N(0), N(0), N(1)}, U},
        {"ds_grid_multiply_disk", {Self, N(0), N(0), N(0), N(2)}, U},
        {"ds_grid_get_disk_sum", {Self, N(0), N(0), N(1)}, N(10 + 7 + 2)},
        {"ds_grid_get_disk_max", {Self, N(0), N(0), N(1)}, N(10)},
        {"ds_grid_get_disk_min", {Self, N(0), N(0), N(1)}, N(2)},
        {"ds_grid_get_disk_mean", {Self, N(0), N(0), N(0)}, N(10)},
        {"ds_grid_value_exists", {Self, N(0), N(0), N(2), N(1), N(30)}, N(1)},
        {"ds_grid_value_x", {Self, N(0), N(0), N(2), N(1), N(30)}, N(2)},
        {"ds_grid_value_y", {Self, N(0), N(0), N(2), N(1), N(30)}, N(1)},
        {"ds_grid_value_disk_exists", {Self, N(0), N(0), N(1), N(30)}, N(0)},
        {"ds_grid_value_disk_x", {Self, N(0), N(0), N(1), N(7)}, N(1)},
        {"ds_grid_value_disk_y", {Self, N(0), N(0), N(1), N(7)}, N(0)},
        {"ds_grid_sort", {Self, N(0), B(true)}, U},
        {"ds_grid_get", {Self, N(0), N(0)}, N(2)},
        {"ds_grid_shuffle", {Self}, U},
        {"ds_grid_get_sum", {Self, N(0), N(0), N(2), N(1)}, N(10 + 7 + 1 + 2 + 3 + 30)},
        {"ds_grid_resize", {Self, N(4), N(4)}, U},
        {"ds_grid_height", {Self}, N(4)},
        {"ds_grid_to_mp_grid", {Self, N(0)}, U},
    });
    // The lines show column before row and width before height. Has searches the collected text,
    // so their order is not checked.
    EXPECT_TRUE(console.Has("Grid 0, index out of bounds reading [-1,0] - size is [3,2]\n"));
    EXPECT_TRUE(console.Has("Grid 0, index out of bounds writing [3,0] - size is [3,2]\n"));
    EXPECT_TRUE(console.Has("Grid 0, index out of bounds writing [9,0] - size is [3,2]\n"));
    EXPECT_TRUE(console.Has("Grid 0, index out of bounds writing [-1,1] - size is [3,2]\n"));

    Owned copy = Call("ds_grid_create", {Real(1), Real(1)});
    Call("ds_grid_copy", {R(copy), R(grid)});
    // The 1 by 1 grid took over the size of its source along with the cells.
    EXPECT_EQ(Call("ds_grid_width", {R(copy)}).Real(), 4);
    Owned text = Call("ds_grid_write", {R(copy)});
    Call("ds_grid_read", {R(copy), Text(text.Str().c_str())});
    // Writing again after the read must give the same text, which covers size and cells without
    // naming the shuffled values.
    EXPECT_EQ(Call("ds_grid_write", {R(copy)}).Str(), text.Str());
    Owned target = Call("ds_grid_create", {Real(4), Real(4)});
    // Setting and then adding the same 4 by 4 region leaves twice the source in the target. The
    // multiply takes source cell 0,0 and applies it to target cell 1,1 only.
    Call("ds_grid_set_grid_region", {R(target), R(copy), Real(0), Real(0), Real(3), Real(3), Real(0), Real(0)});
    Call("ds_grid_add_grid_region", {R(target), R(copy), Real(0), Real(0), Real(3), Real(3), Real(0), Real(0)});
    Call("ds_grid_multiply_grid_region", {R(target), R(copy), Real(0), Real(0), Real(0), Real(0), Real(1), Real(1)});
    // The shuffle makes the cells unpredictable, so the expected sum is computed from the copy:
    // twice its total, less the doubled cell 1,1, plus that doubled cell times cell 0,0.
    EXPECT_EQ(Call("ds_grid_get_sum", {R(target), Real(0), Real(0), Real(3), Real(3)}).Real(),
              2 * Call("ds_grid_get_sum", {R(copy), Real(0), Real(0), Real(3), Real(3)}).Real() -
                  2 * Call("ds_grid_get", {R(copy), Real(1), Real(1)}).Real() +
                  2 * Call("ds_grid_get", {R(copy), Real(1), Real(1)}).Real() * Call("ds_grid_get", {R(copy), Real(0), Real(0)}).Real());

    // Sizes and destroyed grids.
    Owned bad = Call("ds_grid_create", {Real(-1), Real(4)});
    // A refused creation still returns a grid reference, but with index -1, so callers must look
    // at the index and not at the kind.
    EXPECT_EQ(Value_RefType(&bad.v), REF_DS_GRID);
    EXPECT_EQ(Value_RefIndex(&bad.v), -1);
    EXPECT_TRUE(Reported("ds_grid_create :: invalid ds_grid size (-1, 4)"));
    // A size of zero is accepted, unlike a negative one; such a grid simply has no cell that can
    // be read.
    Owned empty = Call("ds_grid_create", {Real(0), Real(0)});
    Call("ds_grid_get", {R(empty), Real(0), Real(0)});
    EXPECT_TRUE(console.Has("index out of bounds reading [0,0] - size is [0,0]\n"));
    g_reports.clear();
    Call("ds_grid_destroy", {R(target)});
    Call("ds_grid_destroy", {R(target)});
    // Grids report a second destroy, while lists and maps pass over it.
    EXPECT_TRUE(Reported("ds_grid_destroy argument 1 invalid reference to (ds_grid)"));
}

// Every container copied onto itself keeps what it holds, texts too.
TEST_F(DsBuiltins, CopyingOntoItselfKeepsTheContents) {
    // Source and target are the same here, so a copy that emptied its target first would lose the
    // contents. Texts are used because they own memory, which a careless copy could free and then
    // read.
    Owned list = Call("ds_list_create");
    Call("ds_list_add", {R(list), Text("kept"), Real(2)});
    Owned map = Call("ds_map_create");
    Call("ds_map_add", {R(map), Text("k"), Text("kept")});
    Owned grid = Call("ds_grid_create", {Real(2), Real(2)});
    Call("ds_grid_set", {R(grid), Real(1), Real(1), Text("kept")});
    Owned queue = Call("ds_queue_create");
    // One entry is taken out again, so the copy meets a queue that has already moved on from its
    // first entry.
    Call("ds_queue_enqueue", {R(queue), Text("gone"), Text("kept")});
    Call("ds_queue_dequeue", {R(queue)});
    Owned stack = Call("ds_stack_create");
    Call("ds_stack_push", {R(stack), Text("kept")});
    Owned pq = Call("ds_priority_create");
    // The priority is a text as well, so values and priorities both have to survive.
    Call("ds_priority_add", {R(pq), Text("kept"), Text("high")});
    struct Case {
        const char* copy;
        const char* write;
        // A reference, so the table does not take over the structures, which the variables above
        // keep alive throughout the loop.
        const Owned& ds;
    } cases[] = {
        {"ds_list_copy", "ds_list_write", list},
        {"ds_map_copy", "ds_map_write", map},
        {"ds_grid_copy", "ds_grid_write", grid},
        {"ds_queue_copy", "ds_queue_write", queue},
        {"ds_stack_copy", "ds_stack_write", stack},
        {"ds_priority_copy", "ds_priority_write", pq},
    };
    for (const Case& c : cases) {
        // The written text stands for the whole content, so one comparison before and after fits
        // all six kinds of container.
        const std::string before = Call(c.write, {R(c.ds)}).Str();
        Call(c.copy, {R(c.ds), R(c.ds)});
        EXPECT_EQ(Call(c.write, {R(c.ds)}).Str(), before) << c.copy;
    }
    // Reading single values back through the normal built-ins shows that the stored texts
    // themselves are still usable.
    EXPECT_EQ(Call("ds_list_find_value", {R(list), Real(0)}).Str(), "kept");
    EXPECT_EQ(Call("ds_map_find_value", {R(map), Text("k")}).Str(), "kept");
    EXPECT_EQ(Call("ds_grid_get", {R(grid), Real(1), Real(1)}).Str(), "kept");
    EXPECT_EQ(Call("ds_queue_dequeue", {R(queue)}).Str(), "kept");
    EXPECT_EQ(Call("ds_stack_pop", {R(stack)}).Str(), "kept");
    EXPECT_EQ(Call("ds_priority_find_priority", {R(pq), Text("kept")}).Str(), "high");
}

TEST_F(DsBuiltins, GridAccessorsInCheckedAndReleaseMode) {
    Owned grid = Call("ds_grid_create", {Real(2), Real(2)});
    // The direct accessors take the bare index, while the built-ins are given the reference.
    int32_t id = Value_RefIndex(&grid.v);
    OutputConsoleCapture console;
    RValue v = Real(8);
    // Written directly and read back through the built-in on the next line: both paths reach the
    // same cells.
    DsGrid_Set(id, 1, 1, &v);
    EXPECT_EQ(Call("ds_grid_get", {R(grid), Real(1), Real(1)}).Real(), 8);
    Owned cell;
    DsGrid_Get(&cell.v, id, 1, 1);
    EXPECT_EQ(cell.Real(), 8);
    DsGrid_Set(id, -1, 0, &v);
    EXPECT_TRUE(console.Has("Grid 0, index out of bounds writing [-1,0] - size is [2,2]\n"));
    DsGrid_Get(&cell.v, id, -1, 0);
    // The cell held 8 before, so a refused read overwrites its result and does not leave the old
    // value standing.
    EXPECT_EQ(cell.Kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(console.Has("Grid 0, index out of bounds reading [-1,0] - size is [2,2]\n"));
    DsGrid_Set(7, 0, 0, &v);
    EXPECT_TRUE(Reported("Data structure with index does not exist."));
    // Emptied so that the same message, expected again below, can only come from the read.
    g_reports.clear();
    DsGrid_Get(&cell.v, 7, 0, 0);
    EXPECT_TRUE(Reported("Data structure with index does not exist."));
    // A refused grid: the width reads 0, the height stays undefined.
    EXPECT_EQ(Call("ds_grid_width", {Real(7)}).Real(), 0);
    EXPECT_EQ(Call("ds_grid_height", {Real(7)}).Kind(), VALUE_UNDEFINED);

    // In release mode refused accesses have the same results but print and report nothing. The
    // switch acts on the registered built-ins too and outlasts the test, so the checked mode is
    // bound again before the end.
    DsGrid_RebindBuiltins(false);
    console.text.clear();
    g_reports.clear();
    DsGrid_Get(&cell.v, id, 5, 5);
    DsGrid_Get(&cell.v, 7, 0, 0);
    DsGrid_Set(id, 9, 9, &v);
    DsGrid_Set(7, 0, 0, &v);
    EXPECT_EQ(cell.Kind(), VALUE_UNDEFINED);
    // The call through the registry follows the new mode as well, and the next two lines show that
    // accesses within bounds still work.
    EXPECT_EQ(Call("ds_grid_get", {R(grid), Real(5), Real(0)}).Kind(), VALUE_UNDEFINED);
    Call("ds_grid_set", {R(grid), Real(0), Real(0), Real(3)});
    EXPECT_EQ(Call("ds_grid_get", {R(grid), Real(0), Real(0)}).Real(), 3);
    EXPECT_TRUE(console.text.empty());
    EXPECT_TRUE(g_reports.empty());
    DsGrid_RebindBuiltins(true);

    Owned made;
    DsGrid_Create(&made.v, 3, 1);
    EXPECT_EQ(Call("ds_grid_width", {R(made)}).Real(), 3);
}

TEST_F(DsBuiltins, StacksQueuesAndPriorityQueues) {
    Owned stack = Call("ds_stack_create");
    // The last value pushed is on top: 1, two, 3 come off as 3 and then two. Popping or looking at
    // an empty stack gives undefined. The table ends with 1 and again on the stack, the two
    // entries counted after the round trip below.
    Runner(this, stack).RunAll({
        {"ds_stack_empty", {Self}, N(1)},
        {"ds_stack_pop", {Self}, U},
        {"ds_stack_top", {Self}, U},
        {"ds_stack_push", {Self, N(1), S("two"), N(3)}, U},
        {"ds_stack_size", {Self}, N(3)},
        {"ds_stack_pop", {Self}, N(3)},
        {"ds_stack_top", {Self}, S("two")},
        {"ds_stack_pop", {Self}, S("two")},
        {"ds_stack_push", {Self, S("again")}, U},
        {"ds_stack_top", {Self}, S("again")},
        {"ds_stack_empty", {Self}, N(0)},
    });
    Owned stackCopy = Call("ds_stack_create");
    Call("ds_stack_copy", {R(stackCopy), R(stack)});
    Owned stackText = Call("ds_stack_write", {R(stackCopy)});
    // The original is emptied, so the size of 2 afterwards must come from the text that was
    // written from the copy.
    Call("ds_stack_clear", {R(stack)});
    Call("ds_stack_read", {R(stack), Text(stackText.Str().c_str())});
    EXPECT_EQ(Call("ds_stack_size", {R(stack)}).Real(), 2);

    Owned queue = Call("ds_queue_create");
    // Head is the oldest entry and tail the newest, so with only 3 left both give 3. An empty
    // queue answers a dequeue with undefined and can be filled again, here with x.
    Runner(this, queue).RunAll({
        {"ds_queue_enqueue", {Self, N(1), N(2), N(3)}, U},
        {"ds_queue_head", {Self}, N(1)},
        {"ds_queue_tail", {Self}, N(3)},
        {"ds_queue_size", {Self}, N(3)},
        {"ds_queue_dequeue", {Self}, N(1)},
        {"ds_queue_dequeue", {Self}, N(2)},
        {"ds_queue_head", {Self}, N(3)},
        {"ds_queue_tail", {Self}, N(3)},
        {"ds_queue_dequeue", {Self}, N(3)},
        {"ds_queue_dequeue", {Self}, U},
        {"ds_queue_empty", {Self}, N(1)},
        {"ds_queue_enqueue", {Self, S("x")}, U},
    });
    Owned queueCopy = Call("ds_queue_create");
    Call("ds_queue_copy", {R(queueCopy), R(queue)});
    Owned queueText = Call("ds_queue_write", {R(queueCopy)});
    Call("ds_queue_clear", {R(queueCopy)});
    EXPECT_EQ(Call("ds_queue_size", {R(queueCopy)}).Real(), 0);
    Call("ds_queue_read", {R(queueCopy), Text(queueText.Str().c_str())});
    EXPECT_EQ(Call("ds_queue_dequeue", {R(queueCopy)}).Str(), "x");

    Owned pq = Call("ds_priority_create");
    // On an empty queue the deletes return 0 but the finds undefined. a and b share priority 5,
    // and the one added first is the maximum. Raising c from 1 to 9 moves it from minimum to
    // maximum, so the next delete_max returns it.
    Runner(this, pq).RunAll({
        {"ds_priority_delete_max", {Self}, N(0)},
        {"ds_priority_delete_min", {Self}, N(0)},
        {"ds_priority_find_max", {Self}, U},
        {"ds_priority_add", {Self, S("a"), N(5)}, U},
        {"ds_priority_add", {Self, S("b"), N(5)}, U},
        {"ds_priority_add", {Self, S("c"), N(1)}, U},
        {"ds_priority_find_max", {Self}, S("a")},
        {"ds_priority_find_min", {Self}, S("c")},
        {"ds_priority_find_priority", {Self, S("b")}, N(5)},
        {"ds_priority_find_priority", {Self, S("zz")}, U},
        {"ds_priority_change_priority", {Self, S("c"), N(9)}, U},
        {"ds_priority_delete_max", {Self}, S("c")},
        {"ds_priority_delete_value", {Self, S("a")}, U},
        {"ds_priority_size", {Self}, N(1)},
        {"ds_priority_delete_min", {Self}, S("b")},
        {"ds_priority_empty", {Self}, N(1)},
        {"ds_priority_add", {Self, S("p"), N(2)}, U},
    });
    Owned pqCopy = Call("ds_priority_create");
    Call("ds_priority_copy", {R(pqCopy), R(pq)});
    Owned pqText = Call("ds_priority_write", {R(pqCopy)});
    Call("ds_priority_clear", {R(pqCopy)});
    Call("ds_priority_read", {R(pqCopy), Text(pqText.Str().c_str()), Bool(0)});
    // p was the only entry left at the end of the table, so finding it shows that it came through
    // copy, text and read.
    EXPECT_EQ(Call("ds_priority_find_max", {R(pqCopy)}).Str(), "p");

    g_reports.clear();
    for (const char* destroy : {"ds_stack_destroy", "ds_queue_destroy", "ds_priority_destroy"}) {
        // The matching create is picked by the name of the destroy, since a structure of another
        // kind would be refused for its type.
        Owned fresh = std::string(destroy) == "ds_stack_destroy"   ? Call("ds_stack_create")
                      : std::string(destroy) == "ds_queue_destroy" ? Call("ds_queue_create")
                                                                   : Call("ds_priority_create");
        Call(destroy, {R(fresh)});
        EXPECT_TRUE(g_reports.empty());
        Call(destroy, {R(fresh)});
        // The first destroy is silent and the second adds exactly one report; the list is then
        // emptied so that the next kind starts from zero.
        EXPECT_EQ(g_reports.size(), 1u) << destroy;
        EXPECT_TRUE(Reported("invalid reference to")) << destroy;
        g_reports.clear();
    }
}

// The lambda in the next test captures nothing, so it leaves what it was given in these globals.
int32_t g_mpGrid = 0, g_dsGrid = 0;
bool g_mpFunction = false;

TEST_F(DsBuiltins, GridToMotionGridHandsTheIdsOver) {
    // The hook is global and is taken out at the end of the test, or later calls would still end
    // up in this lambda.
    DsGrid_SetMpGridCopy([](int32_t mp, int32_t ds, const RValue* function) {
        g_mpGrid = mp;
        g_dsGrid = ds;
        g_mpFunction = function != nullptr;
    });
    // Game code names the data grid first and the motion grid second, while the hook receives them
    // the other way round. 5.7 is truncated to 5.
    Call("ds_grid_to_mp_grid", {Real(2), Real(5.7)});
    EXPECT_EQ(g_dsGrid, 2);
    EXPECT_EQ(g_mpGrid, 5);
    // A missing third argument reaches the hook as a null pointer. An argument that is given
    // arrives as a pointer even if its value is 0, so the two cases stay distinct.
    EXPECT_FALSE(g_mpFunction);
    Call("ds_grid_to_mp_grid", {Real(1), Real(4), Real(0)});
    EXPECT_TRUE(g_mpFunction);
    DsGrid_SetMpGridCopy(nullptr);
}

// Sizes whose slots the allocator could never hold are refused with a
// report instead of overflowing the size computations.
TEST_F(DsBuiltins, SizesBeyondTheAllocatorAreRefused) {
    Owned list = Call("ds_list_create");
    // Holding this index would take 2147483648 slots, one more than a signed 32-bit count can
    // express. The refused list keeps its size of 0.
    Call("ds_list_set", {R(list), Real(2147483647), Real(1)});
    EXPECT_TRUE(Reported("DS_LIST index is too large (2147483647)"));
    EXPECT_EQ(Call("ds_list_size", {R(list)}).Real(), 0);
    // The limit lies well below the 32-bit range: 268435456 is refused too, here through the pre
    // form.
    Owned pre = Call("ds_list_set_pre", {R(list), Real(0x10000000), Real(1)});
    EXPECT_EQ(Call("ds_list_size", {R(list)}).Real(), 0);

    // Both sides are harmless alone, but their product of 10000000000 cells does not fit in 32
    // bits.
    Owned huge = Call("ds_grid_create", {Real(100000), Real(100000)});
    EXPECT_EQ(Value_RefIndex(&huge.v), -1);
    EXPECT_TRUE(Reported("ds_grid_create :: invalid ds_grid size (100000, 100000)"));
    Owned grid = Call("ds_grid_create", {Real(2), Real(2)});
    Call("ds_grid_resize", {R(grid), Real(2147483647), Real(2147483647)});
    EXPECT_TRUE(Reported("ds_grid_resize :: invalid ds_grid size (2147483647, 2147483647)"));
    // The refused resize left the old grid as it was.
    EXPECT_EQ(Call("ds_grid_width", {R(grid)}).Real(), 2);

    // A bucket count below zero is no error: the map is created and stores values as usual.
    Owned map = Call("ds_map_create", {Real(-4)});
    Call("ds_map_add", {R(map), Real(1), Real(2)});
    EXPECT_EQ(Call("ds_map_find_value", {R(map), Real(1)}).Real(), 2);
}

// Ids are handed out in order of registration, so the sample names must have rising ids. They need
// not be neighbours.
TEST_F(DsBuiltins, EveryBuiltinIsRegisteredInOrder) {
    const char* expected[] = {"ds_set_precision", "ds_exists", "ds_stack_create", "ds_queue_create", "ds_list_create",
                              "ds_map_create", "ds_priority_create", "ds_grid_create", "ds_grid_to_mp_grid"};
    int32_t previous = -1;
    for (const char* name : expected) {
        int32_t id = -1;
        ASSERT_TRUE(Function_FindIdByName(name, &id)) << name;
        EXPECT_GT(id, previous) << name;
        previous = id;
    }
    int32_t first = -1, last = -1;
    Function_FindIdByName("ds_set_precision", &first);
    Function_FindIdByName("ds_grid_to_mp_grid", &last);
    // Counts the ids from the first name to the last, both included. Registering another built-in
    // between them, or dropping one, changes the number, and it has to be updated here.
    EXPECT_EQ(last - first + 1, 137);
}

}  // namespace
