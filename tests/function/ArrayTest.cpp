// Array built-ins: creation and sizing, element access in one and two
// levels, the range rule, per-element callbacks (including ones that change
// the array they walk), searches, editing, ordering and set operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Code_Operators.h"
#include "runner/run/Random.h"
#include "tests/function/ArrayTestFixture.h"

namespace {

using ft::BuiltinFixture;
using ft::TextOf;

// The fixture registers the built-ins, collects reports and frees what a test made. The range rule
// above is tested without it, because IndexRange_Resolve is called directly and needs no registry.
class ArrayBuiltins : public BuiltinFixture {};

// ---- the range rule ----

TEST(ArrayRange, ResolvesOffsetsAndCountsAsTheRuleSays) {
    // count is what a script passes and n is how many elements are visited, so n is never
    // negative. The direction moves into step: offset 1 with count -10 on length 5 gives start 1,
    // n 2 and step -1.
    struct Case {
        int32_t length;
        double offset, count;
        int32_t start, n, step;
    };
    const Case cases[] = {
        {0, 0, 5, 0, 0, 1},       // nothing to visit
        {5, 0, 5, 0, 5, 1},       // whole
        {5, 9, 5, 4, 1, 1},       // offset clamped to L - 1
        {5, -1, 5, 4, 1, 1},      // -1 is the last
        {5, -9, 2, 0, 2, 1},      // below -L clamped to 0
        {5, 1.9, 2.7, 1, 2, 1},   // fractions truncated
        {5, 3, -2, 3, 2, -1},     // backward
        {5, 1, -10, 1, 2, -1},    // backward count limited to s + 1
        {5, 2, 100, 2, 3, 1},     // forward count limited to L - s
        {5, 2, 0, 2, 0, 1},       // zero count
        {5, -0.5, 1, 4, 1, 1},    // -0.5 + 5 truncates to 4
    };
    for (const Case& c : cases) {
        IndexRange r = IndexRange_Resolve(c.length, c.offset, c.count);
        EXPECT_EQ(r.start, c.start) << c.length << " " << c.offset << " " << c.count;
        EXPECT_EQ(r.count, c.n) << c.length << " " << c.offset << " " << c.count;
        // With nothing to visit the direction has no meaning, so the step of an empty range is
        // left open here.
        if (c.n > 0) {
            EXPECT_EQ(r.step, c.step) << c.length << " " << c.offset << " " << c.count;
        }
    }
}

// ---- creation, lengths, single elements ----

TEST_F(ArrayBuiltins, CreateAndLengths) {
    EXPECT_EQ(Show("array_create", {N(3)}), "[ 0,0,0 ]");
    EXPECT_EQ(Show("array_create", {N(2), S("a")}), "[ \"a\",\"a\" ]");
    // A zero, negative or missing size gives a real empty array, not undefined, so reading
    // arr->length here is valid.
    EXPECT_EQ(Call("array_create", {N(0), N(7)}).arr->length, 0);
    EXPECT_EQ(Call("array_create", {N(-3)}).arr->length, 0);
    EXPECT_EQ(Call("array_create", {}).arr->length, 0);
    // The fill value is not cloned for each element: both slots point to the same inner array, so
    // a change made through one would show in the other.
    RValue& shared = Call("array_create", {N(2), A({})});
    EXPECT_EQ(shared.arr->elements[0].arr, shared.arr->elements[1].arr);

    EXPECT_EQ(Show("array_length", {Nums({1, 2})}), "2");
    // Length queries on a number, a string or undefined answer 0 quietly; the check on Reports at
    // the end of this test depends on that.
    EXPECT_EQ(Show("array_length", {N(5)}), "0");
    EXPECT_EQ(Show("array_length", {S("abc")}), "0");
    EXPECT_EQ(Show("array_length_1d", {U()}), "0");
    EXPECT_EQ(Show("array_height_2d", {Nums({1})}), "1");
    EXPECT_EQ(Show("array_height_2d", {Nums({1}), N(0)}), "0");
    // The second entry is a plain number, so index 1 is in range but has no length. It answers 0
    // just as the out-of-range indexes -1 and 2 do.
    RValue grid = A({Nums({1, 2, 3}), N(4)});
    EXPECT_EQ(Show("array_length_2d", {grid, N(0)}), "3");
    EXPECT_EQ(Show("array_length_2d", {grid, N(-1)}), "0");
    EXPECT_EQ(Show("array_length_2d", {grid, N(2)}), "0");
    EXPECT_EQ(Show("array_length_2d", {grid, N(1)}), "0");
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ArrayBuiltins, GetAndSetReportOutOfRangeAndWriteInPlace) {
    RValue a = Nums({1, 2, 3});
    EXPECT_EQ(Show("array_get", {a, N(1)}), "2");
    // A read past the end still yields a value, 0, as well as the report. The bracketed 3 is the
    // length at the time of the call.
    EXPECT_EQ(Show("array_get", {a, N(5)}), "0");
    EXPECT_EQ(LastReport(), "array_get :: Index [5] out of range [3]");
    Call("array_get", {N(1), N(0)});
    EXPECT_EQ(LastReport(), "array_get :: argument 0 is not an array 0(00000000)");

    // Growth fills with zeros; a second value sharing the record sees it.
    RValue alias = a;
    // Call passes plain copies of the arguments, so growth has to happen inside the shared
    // ArrayData. Index 5 on length 3 makes the length 6, with zeros at 3 and 4.
    Call("array_set", {a, N(5), N(9)});
    EXPECT_EQ(TextOf(&alias), "[ 1,2,3,0,0,9 ]");
    // Negative indexes do not count from the end here, unlike the offsets of the range rule. The
    // report shows length 6 because the write above has already grown the array.
    Call("array_set", {a, N(-1), N(9)});
    EXPECT_EQ(LastReport(), "array_set :: variable Index [-1] out of range [6]");
    Call("array_set", {a, N(0)});
    EXPECT_EQ(LastReport(), "array_set :: takes 3 arguments");
    Call("array_set", {N(0), N(0), N(0)});
    EXPECT_EQ(LastReport(), "array_set :: argument 0 is not an array");

    // A pointer to the caller's variable slot is followed.
    RValue slot = Nums({7});
    RValue pointer{};
    pointer.kind = VALUE_PTR;
    // slot is a local whose address is passed, so it must outlive the call. Index 1 equals its
    // length, so the write appends 8.
    pointer.ptr = &slot;
    Call("array_set", {pointer, N(1), N(8)});
    EXPECT_EQ(TextOf(&slot), "[ 7,8 ]");
}

TEST_F(ArrayBuiltins, PreAndPostWriteForms) {
    RValue a = Nums({1, 2, 3});
    // The pre form answers the value just written, and it may grow the array: index 3 is one past
    // the last element of a three-element array.
    EXPECT_EQ(Show("array_set_pre", {a, N(3), N(4)}), "4");
    EXPECT_EQ(TextOf(&a), "[ 1,2,3,4 ]");
    // Reports pile up during a test, so the size is saved to show that the next call adds exactly
    // one.
    size_t before = Reports().size();
    // The post form answers the old value. Index 4 has none, so it reports, answers 0 and leaves
    // the array at four elements instead of growing it.
    EXPECT_EQ(Show("array_set_post", {a, N(4), N(5)}), "0");
    EXPECT_EQ(Reports().size(), before + 1);
    EXPECT_EQ(LastReport(), "array_set_post :: variable Index [4] out of range [4]");
    EXPECT_EQ(TextOf(&a), "[ 1,2,3,4 ]");
    EXPECT_EQ(Show("array_set_post", {a, N(0), N(10)}), "1");
    EXPECT_EQ(TextOf(&a), "[ 10,2,3,4 ]");
    // A negative index makes the pre form answer undefined rather than the value it was given.
    EXPECT_EQ(Call("array_set_pre", {a, N(-2), N(1)}).kind, VALUE_UNDEFINED);
    EXPECT_EQ(LastReport(), "array_set_pre :: variable Index [-2] out of range [4]");
}

TEST_F(ArrayBuiltins, TwoLevelForms) {
    RValue a = Nums({1, 2});
    // Row 4 does not exist yet: the outer array grows from 2 to 5 entries, zeros fill 2 and 3, and
    // entry 4 becomes a new array that receives the string.
    Call("array_set_2D", {a, N(4), N(0), S("v")});
    EXPECT_EQ(TextOf(&a), "[ 1,2,0,0,[ \"v\" ] ]");
    EXPECT_EQ(Show("array_get_2D", {a, N(4), N(0)}), "v");

    RValue b = A({A({S("a"), S("b")})});
    // The two-level post form reports the missing old value and answers 0, yet still stores \"c\"
    // at index 2. This differs from array_set_post, which leaves the array as it was.
    EXPECT_EQ(Show("array_set_2D_post", {b, N(0), N(2), S("c")}), "0");
    EXPECT_EQ(LastReport(), "array_set_2d_post :: variable Index [2] out of range [2]");
    EXPECT_EQ(TextOf(&b), "[ [ \"a\",\"b\",\"c\" ] ]");
    EXPECT_EQ(Show("array_set_2D_pre", {b, N(0), N(0), S("z")}), "z");
    EXPECT_EQ(TextOf(&b), "[ [ \"z\",\"b\",\"c\" ] ]");

    // A bad row index gives two reports, first that the entry is not an array and then the range.
    // The texts are compared exactly, including the 2D in one and 2d in the other.
    Call("array_set_2D", {b, N(-1), N(0), N(1)});
    // The size is unsigned, so subtracting 2 from a shorter list would wrap round to a huge index;
    // the assertion ends the test before that.
    ASSERT_GE(Reports().size(), 2u);
    EXPECT_EQ(Reports()[Reports().size() - 2], "array_set_2D :: first referenced entry is not an array");
    EXPECT_EQ(LastReport(), "array_set_2d :: variable Index [-1] out of range [1]");

    // Reading a missing row gives the same pair of reports as writing to row -1, and the range
    // quoted is that of the outer array, which has one row.
    Call("array_get_2D", {b, N(3), N(0)});
    EXPECT_EQ(Reports()[Reports().size() - 2], "array_get_2D :: first referenced entry is not an array");
    EXPECT_EQ(LastReport(), "array_get_2d :: variable Index [3] out of range [1]");
    Call("array_get_2D", {b, N(0)});
    EXPECT_EQ(LastReport(), "array_get_2D :: takes 3 arguments");
    Call("array_set_2D_pre", {N(1), N(0), N(0), N(0)});
    EXPECT_EQ(LastReport(), "array_set_2d_pre :: argument 0 is not an array");
}

TEST_F(ArrayBuiltins, EndsAndResize) {
    // An empty array has no end element, so both calls answer undefined and not the 0 that
    // array_get gives for a bad index.
    EXPECT_EQ(Call("array_first", {Nums({})}).kind, VALUE_UNDEFINED);
    EXPECT_EQ(Call("array_last", {Nums({})}).kind, VALUE_UNDEFINED);
    EXPECT_EQ(Show("array_first", {Nums({4, 5})}), "4");
    EXPECT_EQ(Show("array_last", {Nums({4, 5})}), "5");
    RValue a = A({S("x"), N(1)});
    Call("array_resize", {a, N(4)});
    EXPECT_EQ(TextOf(&a), "[ \"x\",1,0,0 ]");
    // A negative size counts as 0 and empties the array.
    Call("array_resize", {a, N(-5)});
    EXPECT_EQ(a.arr->length, 0);
    // 0x10000000 is 268435456, one more than the largest size allowed. The request is refused
    // before anything changes, so the length stays 0.
    Call("array_resize", {a, N(0x10000000)});
    EXPECT_EQ(LastReport(), "index out of bounds request 268435456 maximum size is 268435455");
    EXPECT_EQ(a.arr->length, 0);
    Call("array_first", {N(3)});
    EXPECT_EQ(LastReport(), "array_first :: argument 0 is not an array");
    // The flag sits on the array record, so it affects each value that shares the record. It is
    // set last because it blocks further resizing.
    a.arr->flags |= ARRAY_FLAG_IMMUTABLE;
    Call("array_resize", {a, N(2)});
    EXPECT_EQ(LastReport(), "array_resize :: argument 0 cannot be an immutable array");
    EXPECT_EQ(a.arr->length, 0);
}

// ---- callbacks ----

TEST_F(ArrayBuiltins, ForeachAndMapVisitTheRangeInItsOrder) {
    // On length 3, offset -1 starts at index 2 and count -2 walks down to index 1. f_record logs
    // the element and then its index, which gives \"30,2\" and \"20,1\".
    Call("array_foreach", {Nums({10, 20, 30}), F("f_record"), N(-1), N(-2)});
    EXPECT_EQ(ft::g_calls, (std::vector<std::string>{"30,2", "20,1"}));
    // Results are stored in the order visited, not at the source index: 3, 2, 1 are doubled in
    // turn, so the new array starts with 6.
    EXPECT_EQ(Show("array_map", {Nums({1, 2, 3}), F("f_double"), N(-1), N(-3)}), "[ 6,4,2 ]");
    // With too few arguments the result is still an empty array, and the report is made
    // separately.
    EXPECT_EQ(Show("array_map", {Nums({1})}), "[  ]");
    EXPECT_EQ(LastReport(), "array_map : requires at least 2 arguments");
    Call("array_foreach", {Nums({1}), S("nope")});
    EXPECT_EQ(LastReport(), "array_foreach :: argument 1 is neither a method or a function");
}

TEST_F(ArrayBuiltins, InPlaceCallbackForms) {
    RValue a = Nums({1, 2, 3, 4});
    // The kept elements 2 and 4 move to the front and the answer is how many there are. The length
    // does not change, so a caller must use the answer to know where the old tail, 3 and 4,
    // begins.
    EXPECT_EQ(Show("array_filter_ext", {a, F("f_is_even")}), "2");
    EXPECT_EQ(TextOf(&a), "[ 2,4,3,4 ]");
    RValue b = Nums({1, 2, 3});
    // Without a count the range runs from offset 1 to the end, so element 0 keeps its value and
    // the answer is the 2 elements handled.
    EXPECT_EQ(Show("array_map_ext", {b, F("f_double"), N(1)}), "2");
    EXPECT_EQ(TextOf(&b), "[ 1,4,6 ]");
    b.arr->flags |= ARRAY_FLAG_IMMUTABLE;
    // The immutable check comes before any write: the answer is 0 and the elements read the same
    // afterwards.
    EXPECT_EQ(Show("array_map_ext", {b, F("f_double")}), "0");
    EXPECT_EQ(LastReport(), "array_map_ext :: argument 0 cannot be an immutable array");
    EXPECT_EQ(TextOf(&b), "[ 1,4,6 ]");
}

TEST_F(ArrayBuiltins, ReduceWithAndWithoutInitialValue) {
    // Without an initial value element 0 becomes the accumulator and the walk starts at index 1,
    // so three elements need two calls.
    EXPECT_EQ(Show("array_reduce", {Nums({1, 2, 3}), F("f_add")}), "6");
    EXPECT_EQ(ft::g_calls.size(), 2u);
    ft::g_calls.clear();
    EXPECT_EQ(Show("array_reduce", {Nums({1, 2, 3}), F("f_add"), N(10)}), "16");
    // Each line is accumulator, element, index: 10 + 1 is 11, 11 + 2 is 13, and 13 + 3 gives the
    // final 16.
    EXPECT_EQ(ft::g_calls, (std::vector<std::string>{"10,1,0", "11,2,1", "13,3,2"}));
    ft::g_calls.clear();
    // With nothing to combine, the initial value or the single element is the answer, and the
    // callback is not run. The empty g_calls below checks this.
    EXPECT_EQ(Show("array_reduce", {Nums({}), F("f_add"), N(10)}), "10");
    EXPECT_EQ(Show("array_reduce", {Nums({5}), F("f_add")}), "5");
    EXPECT_TRUE(ft::g_calls.empty());
    EXPECT_EQ(Call("array_reduce", {Nums({}), F("f_add")}).kind, VALUE_UNDEFINED);
    EXPECT_EQ(LastReport(), "array_reduce :: called with both empty array and no initial value");
}

TEST_F(ArrayBuiltins, PredicatesAndCopies) {
    struct Case {
        const char* name;
        std::vector<double> array;
        const char* function;
        const char* expected;
    };
    // The empty rows fix the answers when no element is tested: true for array_all, false for
    // array_any and -1 for the index search. In the last row copying stops at 3, so the final 1 is
    // left out although it is below 3.
    const Case cases[] = {
        {"array_all", {}, "f_is_even", "1"},
        {"array_any", {}, "f_is_even", "0"},
        {"array_find_index", {}, "f_is_even", "-1"},
        {"array_find_index", {1, 3, 4, 6}, "f_is_even", "2"},
        {"array_any", {1, 3, 4}, "f_is_even", "1"},
        {"array_all", {2, 3}, "f_is_even", "0"},
        {"array_filter", {1, 2, 3, 4}, "f_is_even", "[ 2,4 ]"},
        {"array_copy_while", {1, 2, 3, 1}, "f_below3", "[ 1,2 ]"},
    };
    for (const Case& c : cases) {
        // The array is built by hand because Nums takes an initializer list and the table holds
        // vectors.
        ArrayData* array = Array_Create();
        Array_Resize(array, static_cast<int32_t>(c.array.size()));
        for (size_t i = 0; i < c.array.size(); ++i) Value_InitReal(&array->elements[i], c.array[i]);
        RValue value{};
        value.kind = VALUE_ARRAY;
        value.arr = array;
        EXPECT_EQ(Show(c.name, {value, F(c.function)}), c.expected) << c.name;
    }
    // The callback receives the index, so squaring 0, 1 and 2 gives the contents.
    EXPECT_EQ(Show("array_create_ext", {N(3), F("f_square")}), "[ 0,1,4 ]");
    EXPECT_EQ(Show("array_create_ext", {N(0), F("f_record")}), "[  ]");
    EXPECT_TRUE(ft::g_calls.empty());
}

// A function that shortens the array it is walked over: the walk passes over
// the indexes that are gone and never reads outside the array.
TEST_F(ArrayBuiltins, CallbacksThatShrinkTheArrayTheyWalk) {
    // These forms go on to the next element when the callback answers true, as f_shrink does. A
    // form that stops at the first true, such as array_any, would not reach the second index.
    const char* forms[] = {"array_foreach", "array_map", "array_filter", "array_map_ext", "array_filter_ext",
                           "array_all", "array_copy_while"};
    for (const char* form : forms) {
        ft::g_calls.clear();
        RValue a = Nums({1, 2, 3, 4});
        // This is a plain copy, so it refers to the same ArrayData, and each pop shortens the very
        // array being walked.
        ft::g_shrinkTarget = a;
        // Index 0 is logged and a pop leaves length 3; index 1 is logged and a pop leaves length
        // 2. Indexes 2 and 3 no longer exist, so two calls are expected.
        Call(form, {a, F("f_shrink")});
        EXPECT_EQ(ft::g_calls, (std::vector<std::string>{"1,0", "2,1"})) << form;
    }
    ft::g_calls.clear();
    RValue b = Nums({1, 2, 3, 4});
    ft::g_shrinkTarget = b;
    Call("array_foreach", {b, F("f_shrink"), N(-1), N(-4)});
    // Backward: each pop removes an element already visited.
    EXPECT_EQ(ft::g_calls, (std::vector<std::string>{"4,3", "3,2", "2,1", "1,0"}));
    ft::g_calls.clear();
    RValue c = Nums({1, 2, 3, 4});
    ft::g_shrinkTarget = c;
    // The initial 0 makes the walk start at index 0. Two calls shrink the array to length 2, and
    // the result is the 1 that f_shrink answered last.
    EXPECT_EQ(Show("array_reduce", {c, F("f_shrink"), N(0)}), "1");
    EXPECT_EQ(ft::g_calls.size(), 2u);
}

TEST_F(ArrayBuiltins, ValueSearches) {
    // Matching is loose across kinds: the string \"1\" matches the number 1, and further down true
    // matches 1 but not 0.
    EXPECT_EQ(Show("array_contains", {A({N(1)}), S("1")}), "1");
    EXPECT_EQ(Show("array_contains", {Nums({1, 2, 3}), N(1), N(1)}), "0");
    // Numbers are compared within a small tolerance, so a difference of 0.000001 still counts as a
    // match.
    EXPECT_EQ(Show("array_contains", {Nums({1.000001}), N(1)}), "1");
    EXPECT_EQ(Show("array_get_index", {Nums({0, 1}), B(true)}), "1");
    // The search starts at index 2 and goes backward, so it finds the second 5. The answer is an
    // index into the whole array, not a position in the range.
    EXPECT_EQ(Show("array_get_index", {Nums({5, 6, 5}), N(5), N(-1), N(-3)}), "2");
    EXPECT_EQ(Show("array_get_index", {Nums({5}), N(6)}), "-1");
    RValue empty = Nums({});
    // An empty list of wanted values counts as contained.
    EXPECT_EQ(Show("array_contains_ext", {Nums({1}), empty}), "1");
    EXPECT_EQ(Show("array_contains_ext", {Nums({1, 1}), Nums({1, 2}), B(true)}), "1");
    EXPECT_EQ(Show("array_contains_ext", {Nums({1, 3}), Nums({1, 2}), B(true)}), "0");
    // Without the flag one common element is enough: 2 is present, 3 is not, and the answer is
    // still 1.
    EXPECT_EQ(Show("array_contains_ext", {Nums({1, 2}), Nums({2, 3})}), "1");
    EXPECT_EQ(Show("array_contains_ext", {Nums({1, 2}), N(2)}), "0");
    EXPECT_EQ(LastReport(), "array_contains_ext :: argument 1 is not an array");
}

// ---- editing ----

TEST_F(ArrayBuiltins, PushPopShift) {
    RValue a = Nums({0});
    // A push with no values is allowed and changes nothing.
    Call("array_push", {a});
    EXPECT_EQ(TextOf(&a), "[ 0 ]");
    Call("array_push", {a, N(1), N(2), N(3)});
    EXPECT_EQ(TextOf(&a), "[ 0,1,2,3 ]");
    EXPECT_EQ(Show("array_pop", {a}), "3");
    EXPECT_EQ(Show("array_shift", {a}), "0");
    EXPECT_EQ(TextOf(&a), "[ 1,2 ]");
    // Removing from an empty array is not an error: the answer is undefined, the length stays 0
    // and nothing is reported.
    RValue empty = Nums({});
    EXPECT_EQ(Call("array_pop", {empty}).kind, VALUE_UNDEFINED);
    EXPECT_EQ(Call("array_shift", {empty}).kind, VALUE_UNDEFINED);
    EXPECT_EQ(empty.arr->length, 0);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ArrayBuiltins, InsertAndDelete) {
    // numberOrValue is the value to store for array_insert and the count for array_delete.
    struct Case {
        const char* name;
        double index, numberOrValue;
        const char* expected;
    };
    // An insert index of -1 on length 3 means position 2, so 9 goes before the last element; -10
    // is clamped to the front, and 5 lies past the end, so two zeros fill the gap. Delete follows
    // the range rule: index 2 with count -2 removes indexes 2 and 1.
    const Case cases[] = {
        {"array_insert", -1, 9, "[ 1,2,9,3 ]"},  {"array_insert", -10, 9, "[ 9,1,2,3 ]"},
        {"array_insert", 3, 9, "[ 1,2,3,9 ]"},   {"array_insert", 5, 9, "[ 1,2,3,0,0,9 ]"},
        {"array_delete", 1, 2, "[ 1 ]"},         {"array_delete", 2, -2, "[ 1 ]"},
        {"array_delete", -1, 1, "[ 1,2 ]"},      {"array_delete", 1, 10, "[ 1 ]"},
        {"array_delete", 0, 0, "[ 1,2,3 ]"},
    };
    for (const Case& c : cases) {
        RValue a = Nums({1, 2, 3});
        Call(c.name, {a, N(c.index), N(c.numberOrValue)});
        EXPECT_EQ(TextOf(&a), c.expected) << c.name << " " << c.index << " " << c.numberOrValue;
    }
    RValue five = A({S("a"), S("b"), S("c"), S("d"), S("e")});
    // Going backward from index 3 removes \"d\" and \"c\". Elements on both sides survive, which
    // shows that the tail closes the gap correctly.
    Call("array_delete", {five, N(3), N(-2)});
    EXPECT_EQ(TextOf(&five), "[ \"a\",\"b\",\"e\" ]");
    RValue b = Nums({1});
    Call("array_insert", {b, N(0)});
    EXPECT_EQ(LastReport(), "array_insert :: takes at least 3 arguments.");
    Call("array_delete", {b, N(0)});
    EXPECT_EQ(LastReport(), "array_delete :: takes 3 arguments.");
    // Deleting from an empty array has no expected text; the call just has to return normally.
    Call("array_delete", {Nums({}), N(0), N(1)});
}

TEST_F(ArrayBuiltins, CopyBetweenAndWithinArrays) {
    RValue into = Nums({});
    // Offset 2 lies past the end of the empty destination, so two zeros are put in front of the
    // copied elements.
    Call("array_copy", {into, N(2), Nums({1, 2, 3}), N(0), N(3)});
    EXPECT_EQ(TextOf(&into), "[ 0,0,1,2,3 ]");
    RValue back = Nums({});
    // A negative count reads the source backward from index 2, while the destination is still
    // filled upward from 0.
    Call("array_copy", {back, N(0), Nums({1, 2, 3}), N(2), N(-2)});
    EXPECT_EQ(TextOf(&back), "[ 3,2 ]");
    RValue a = A({S("a"), S("b"), S("c"), S("d")});
    // The result fits a copy that handles the last element first: index 2 takes \"d\" from 3,
    // index 1 then takes that \"d\" from 2, and so does index 0. Changing the copy order would
    // change this text.
    Call("array_copy", {a, N(0), a, N(1), N(3)});
    EXPECT_EQ(TextOf(&a), "[ \"d\",\"d\",\"d\",\"d\" ]");
    RValue b = A({S("a"), S("b"), S("c"), S("d")});
    // With the destination above the source the same order reads each element before it is
    // overwritten, so the three elements move up by one intact.
    Call("array_copy", {b, N(1), b, N(0), N(3)});
    EXPECT_EQ(TextOf(&b), "[ \"a\",\"a\",\"b\",\"c\" ]");
    // Growing the array it reads from: each element is read where it now is.
    RValue c = Nums({1, 2, 3});
    Call("array_copy", {c, N(5), c, N(0), N(3)});
    EXPECT_EQ(TextOf(&c), "[ 1,2,3,0,0,1,2,3 ]");
    Call("array_copy", {c, N(0), c, N(0)});
    EXPECT_EQ(LastReport(), "array_copy :: takes 5 arguments");
}

// ---- ordering ----

TEST_F(ArrayBuiltins, SortOrders) {
    RValue a = Nums({3, 1, 2});
    Call("array_sort", {a, B(true)});
    EXPECT_EQ(TextOf(&a), "[ 1,2,3 ]");
    Call("array_sort", {a, B(false)});
    EXPECT_EQ(TextOf(&a), "[ 3,2,1 ]");
    // Strings are ordered by character code, so capitals come before lower-case letters.
    RValue s = A({S("a"), S("B"), S("b"), S("A")});
    Call("array_sort", {s, B(true)});
    EXPECT_EQ(TextOf(&s), "[ \"A\",\"B\",\"a\",\"b\" ]");
    RValue f = Nums({1, 5, 2, 4, 3});
    // f_descending answers b - a. A positive answer puts a after b, so larger numbers come first.
    Call("array_sort", {f, F("f_descending")});
    EXPECT_EQ(TextOf(&f), "[ 5,4,3,2,1 ]");
    // Equal within the epsilon: neither moves before the other.
    RValue e = Nums({1.000001, 1});
    Call("array_sort", {e, B(true)});
    // The check is that the comparison calls the two equal; the order in which they end up is not
    // fixed by it.
    EXPECT_EQ(Array_CompareAscending(&e.arr->elements[0], &e.arr->elements[1]), 0);
    // A comparison function that shortens the array while it is sorted.
    RValue h = Nums({5, 3, 8, 1, 9, 2, 7});
    ft::g_shrinkTarget = h;
    // Each comparison pops an element, so the sort must cope with a length that drops under it.
    // How many comparisons run depends on the algorithm, so the test asks merely that the length
    // fell below 7.
    Call("array_sort", {h, F("f_shrink")});
    EXPECT_LT(h.arr->length, 7);
    // A number is a function index, not a flag.
    RValue g = Nums({2, 1});
    Call("array_sort", {g, S("x")});
    EXPECT_EQ(LastReport(), "array_sort :: argument 1 is neither a method or a function");
    EXPECT_EQ(TextOf(&g), "[ 2,1 ]");
}

TEST_F(ArrayBuiltins, SortLargeAndMixedArraysStaysAPermutation) {
    // Many equal keys, a descending run and mixed kinds whose pairs compare
    // inconsistently: the sort must end, keep every element once and order
    // the numbers among themselves.
    ArrayData* array = Array_Create();
    const int32_t n = 2000;
    Array_Resize(array, n);
    double sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        // Each third element is 7 and the others fall from 1999, which mixes many ties with a
        // descending run.
        double v = i % 3 == 0 ? 7 : (n - i);
        Value_InitReal(&array->elements[i], v);
        sum += v;
    }
    RValue a{};
    a.kind = VALUE_ARRAY;
    a.arr = array;
    Call("array_sort", {a, B(true)});
    double after = 0;
    for (int32_t i = 0; i < n; ++i) after += array->elements[i].real;
    // The values are whole numbers and their sum is far below the range where doubles lose whole
    // numbers, so exact equality is valid. A lost or repeated element would normally change the
    // sum.
    EXPECT_EQ(after, sum);
    // ASSERT stops at the first pair out of order instead of printing up to 1999 failures.
    for (int32_t i = 1; i < n; ++i) ASSERT_LE(array->elements[i - 1].real, array->elements[i].real);

    RValue mixed = A({N(3), U(), S("x"), Nums({1}), N(1), U(), S("b"), N(2), B(true), N(0), U(), S("a"), N(9),
                      N(8), N(7), N(6), N(5), N(4), S("c"), U()});
    Call("array_sort", {mixed, B(true)});
    EXPECT_EQ(mixed.arr->length, 20);
}

TEST_F(ArrayBuiltins, ShuffleKeepsTheRangesElements) {
    // The seed makes a run repeatable, but the checks accept either order, so they do not depend
    // on the generator's sequence.
    Random_SetSeed(1234);
    // Offset 3 with count -2 selects \"d\" and \"c\", so the new array has two elements.
    RValue& copy = Call("array_shuffle", {A({S("a"), S("b"), S("c"), S("d")}), N(3), N(-2)});
    ASSERT_EQ(copy.arr->length, 2);
    std::string got = TextOf(&copy);
    EXPECT_TRUE(got == "[ \"c\",\"d\" ]" || got == "[ \"d\",\"c\" ]") << got;
    // With copy-on-write on, the copy leaves the source's share count as it was.
    g_ArrayCopyOnWrite = true;
    RValue shared = Nums({1, 2, 3});
    // The count is set by hand to stand for a second holder, the situation in which copy-on-write
    // matters.
    shared.arr->refCount = 2;
    Call("array_shuffle", {shared});
    EXPECT_EQ(shared.arr->refCount, 2);
    // The switch is global, so it is turned off again before the in-place shuffle below.
    g_ArrayCopyOnWrite = false;
    RValue a = Nums({1, 2, 3, 4, 5, 6});
    Call("array_shuffle_ext", {a, N(1), N(3)});
    EXPECT_EQ(a.arr->elements[0].real, 1);
    EXPECT_EQ(a.arr->elements[4].real, 5);
    EXPECT_EQ(a.arr->elements[5].real, 6);
    // The order inside the range is random, so the sum 2 + 3 + 4 shows that its elements stayed
    // there.
    EXPECT_EQ(a.arr->elements[1].real + a.arr->elements[2].real + a.arr->elements[3].real, 9);
}

TEST_F(ArrayBuiltins, ReverseForms) {
    EXPECT_EQ(Show("array_reverse", {Nums({1, 2, 3, 4})}), "[ 4,3,2,1 ]");
    EXPECT_EQ(Show("array_reverse", {Nums({1, 2, 3, 4}), N(1), N(2)}), "[ 3,2 ]");
    // Offset 2 with count -3 walks 3, 2, 1, and reversing that walk gives ascending order again.
    EXPECT_EQ(Show("array_reverse", {Nums({1, 2, 3, 4}), N(2), N(-3)}), "[ 1,2,3 ]");
    RValue a = Nums({1, 2, 3, 4});
    EXPECT_EQ(Show("array_reverse_ext", {a, N(1), N(2)}), "2");
    EXPECT_EQ(TextOf(&a), "[ 1,3,2,4 ]");
    // The range covers indexes 3 down to 1, which hold 3, 2, 4 in array order. They are swapped in
    // place to 4, 2, 3, and the answer is the size of the range.
    EXPECT_EQ(Show("array_reverse_ext", {a, N(3), N(-3)}), "3");
    EXPECT_EQ(TextOf(&a), "[ 1,4,2,3 ]");
}

// ---- duplicates and sets ----

TEST_F(ArrayBuiltins, UniqueUnionIntersectionConcat) {
    // true equals 1, so it is dropped as a duplicate, and the first of each equal group is the one
    // kept.
    EXPECT_EQ(Show("array_unique", {A({N(1), B(true), N(2), N(2), S("a"), S("a")})}), "[ 1,2,\"a\" ]");
    RValue a = Nums({3, 3, 1, 3});
    // The distinct values 3 and 1 are packed at the front and the answer is 2; what lies behind
    // them is left as it was.
    EXPECT_EQ(Show("array_unique_ext", {a}), "2");
    EXPECT_EQ(TextOf(&a), "[ 3,1,1,3 ]");
    RValue b = Nums({1, 2, 2, 3});
    // Going backward, the kept values 3, 2, 1 are packed from index 3 down to index 1. Index 0
    // lies outside the packed part and still holds its old 1.
    EXPECT_EQ(Show("array_unique_ext", {b, N(-1), N(-4)}), "3");
    EXPECT_EQ(TextOf(&b), "[ 1,1,2,3 ]");

    EXPECT_EQ(Show("array_union", {Nums({1, 2}), Nums({2, 3})}), "[ 1,2,3 ]");
    // An argument that is not an array gives an empty array, while too few arguments give
    // undefined.
    EXPECT_EQ(Show("array_union", {Nums({1, 2}), N(3)}), "[  ]");
    EXPECT_EQ(LastReport(), "array_union :: argument 1 is not an array");
    EXPECT_EQ(Call("array_union", {Nums({1})}).kind, VALUE_UNDEFINED);
    EXPECT_EQ(LastReport(), "array_union :: needs at least 2 arguments to operate on");

    // A value must occur in each of the arrays and is listed once, so the repeated 2 appears a
    // single time, in the order of the first array.
    EXPECT_EQ(Show("array_intersection", {Nums({1, 2, 2, 3}), Nums({2, 3, 4}), Nums({3, 2})}), "[ 2,3 ]");
    EXPECT_EQ(Show("array_intersection", {Nums({1}), Nums({})}), "[  ]");
    EXPECT_EQ(Show("array_intersection", {Nums({1, 2}), Nums({2, 2, 1}), Nums({1})}), "[ 1 ]");

    EXPECT_EQ(Show("array_concat", {Nums({1}), Nums({}), Nums({2, 3})}), "[ 1,2,3 ]");
    EXPECT_EQ(Show("array_concat", {Nums({1}), S("x")}), "[  ]");
    EXPECT_EQ(Call("array_concat", {}).kind, VALUE_UNDEFINED);
    EXPECT_EQ(LastReport(), "array_concat :: needs at least 2 arguments to operate on");
}

TEST_F(ArrayBuiltins, EqualsComparesNestedArraysByContent) {
    // The inner arrays are separate records, so equality here has to come from their contents and
    // not from their addresses.
    EXPECT_EQ(Show("array_equals", {A({N(1), Nums({2})}), A({N(1), Nums({2})})}), "1");
    EXPECT_EQ(Show("array_equals", {Nums({1}), Nums({1, 2})}), "0");
    EXPECT_EQ(Show("array_equals", {Nums({1})}), "0");
    EXPECT_EQ(LastReport(), "array_equals :: takes 2 arguments");
}

TEST_F(ArrayBuiltins, EqualsComparesArraysNestedAnyDepth) {
    // Chains of 100,000 arrays, each holding the next and the innermost a
    // number: compared without recursing once a level (the stack would give
    // out) and without walking the outer levels at every level.
    auto chain = [&](double innermost) {
        RValue v = N(innermost);
        for (int i = 0; i < 100000; ++i) v = A({v});
        return v;
    };
    // same is a second chain, so comparing addresses cannot settle the answer. other differs in
    // the innermost number alone, so the difference shows up only at the very bottom.
    const RValue a = chain(1), same = chain(1), other = chain(2);
    EXPECT_EQ(Show("array_equals", {a, same}), "1");
    EXPECT_EQ(Show("array_equals", {a, other}), "0");
    // Arrays that hold themselves end: a pair met again inside itself is equal.
    RValue self = A({N(1)});
    Array_Resize(self.arr, 2);
    // Storing the array in its own slot makes a cycle, which reference counts alone would not
    // release; the fixture frees it through the object table.
    Value_Copy(&self.arr->elements[1], &self);
    RValue twin = A({N(1)});
    Array_Resize(twin.arr, 2);
    Value_Copy(&twin.arr->elements[1], &twin);
    // The first elements match, and the second elements are the pair already being compared, so it
    // counts as equal and the walk ends.
    EXPECT_EQ(Show("array_equals", {self, twin}), "1");
    // A real difference must still win over that assumption: 1 against 3 makes the arrays unequal
    // in spite of the cycle.
    twin.arr->elements[0].real = 3;
    EXPECT_EQ(Show("array_equals", {self, twin}), "0");
}

// Built-ins called with fewer arguments than they read (a call through a
// function value): the missing ones read as undefined, never past the array.
TEST_F(ArrayBuiltins, MissingArgumentsReadAsUndefined) {
    const char* names[] = {"array_get", "array_set_post", "array_resize", "array_sort",
                           "array_contains", "array_foreach", "array_first", "array_pop"};
    for (const char* name : names) {
        // Reports pile up across the loop, so each name is checked against the count just before
        // its own call. The wording differs by built-in and is not compared.
        size_t before = Reports().size();
        Call(name, {});
        EXPECT_GT(Reports().size(), before) << name;
    }
}

}  // namespace
