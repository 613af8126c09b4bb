// The built-in variable table: its name map, registration, and the rows that
// need nothing beyond the code layer (arguments, constants, stored values,
// the room's instance list through a fake directory).
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Instances.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Variable_BuiltIn.h"
#include "tests/code/ValueFixtures.h"
#include "tests/support/ConsoleSink.h"

namespace {

using namespace vt;

// The index that stands for the variable itself and not one of its elements, cast to the signed
// type that the get and set calls take.
constexpr int32_t kWhole = static_cast<int32_t>(kIndexWholeValue);

std::string g_console;
// Text is appended, so g_console holds everything printed since SetUp. Tests compare the entire
// string, and one unexpected message is enough to fail them.
void ConsoleToString(void*, const char* text) { g_console += text; }

// Reports and console output captured; the table built as at start-up.
class BuiltinVarFixture : public ValueFixture {
protected:
    void SetUp() override {
        ValueFixture::SetUp();
        // Emptied before the table is built, so anything printed during registration stays in the
        // string and shows up in the exact console comparisons.
        g_console.clear();
        Console_SetSink(ConsoleToString, nullptr);
        BuiltinVar_InitTable();
    }
    void TearDown() override {
        Console_SetSink(nullptr, nullptr);
        // The row limit test replaces the table with rows named from its own local strings.
        // Rebuilding here gives the next test the regular rows again.
        BuiltinVar_InitTable();
        ValueFixture::TearDown();
    }

    static int32_t Id(const char* name) {
        int32_t id = Variable_FindIdByName(name);
        // An unknown name records a failure but does not stop the test: the helper returns a
        // value, which rules out a fatal assertion, so the calls that follow run with -1.
        EXPECT_GE(id, 0) << name;
        return id;
    }
    // The variable's value; the caller frees strings.
    static RValue Get(const char* name, int32_t index = kWhole) {
        // Starts unset because a getter may fill the value with an Init call, as GetZero does, and
        // such a call expects nothing there to release.
        RValue out = Unset();
        EXPECT_TRUE(BuiltinVar_Get(nullptr, Id(name), index, &out)) << name;
        return out;
    }
    static bool Set(const char* name, RValue value, int32_t index = kWhole) {
        // The setter works on the parameter copy and this helper frees nothing, so a caller that
        // passes text still has to release its own value afterwards.
        return BuiltinVar_Set(nullptr, Id(name), index, &value);
    }
};

using BuiltinVarTable = BuiltinVarFixture;
using BuiltinVarStored = BuiltinVarFixture;

// ---- the table ----

TEST_F(BuiltinVarTable, RowsNamesAndTheInstanceMark) {
    EXPECT_LT(Id("webgl_enabled"), g_BuiltinVarInstanceMark);
    EXPECT_GE(Id("argument"), g_BuiltinVarInstanceMark);
    // The ends must be exactly 15 apart. A row registered somewhere between argument0 and
    // argument15 would shift the last id and fail here.
    EXPECT_EQ(Id("argument15"), Id("argument0") + 15);
    EXPECT_EQ(Variable_FindIdByName("no_such_variable"), -1);
    EXPECT_STREQ(BuiltinVar_GetName(Id("score")), "score");
    // The count is the first id past the table and -1 lies just before it, so both ends are
    // checked. An id out of range gives a placeholder text and not a null pointer.
    EXPECT_STREQ(BuiltinVar_GetName(g_BuiltinVarCount), "<unknown built-in variable>");
    EXPECT_STREQ(BuiltinVar_GetName(-1), "<unknown built-in variable>");
    EXPECT_TRUE(g_BuiltinVars[Id("score")].canSet);
    EXPECT_FALSE(g_BuiltinVars[Id("argument_count")].canSet);

    // Begins as a real so that the check after the failed read proves something: the read has to
    // turn the value to unset even though it returns false.
    RValue out = Real(1);
    EXPECT_FALSE(BuiltinVar_Get(nullptr, 10000, kWhole, &out));
    EXPECT_EQ(Value_Kind(&out), VALUE_UNSET);
    EXPECT_FALSE(BuiltinVar_Set(nullptr, 10000, kWhole, &out));
    EXPECT_FALSE(BuiltinVar_Set(nullptr, Id("argument_count"), kWhole, &out));  // read-only
}

bool GetZero(ZBObjectBase*, int32_t, RValue* out) {
    Value_InitReal(out, 0);
    return true;
}

TEST_F(BuiltinVarTable, TheFiveHundredAndFirstRowIsRefused) {
    BuiltinVar_ClearTable();
    std::vector<std::string> names;
    // The bound is inclusive, so with a limit of 500 this makes 501 names, row_0 to row_500. They
    // are all built before the first is registered, because a growing vector moves its strings and
    // would invalidate pointers taken earlier.
    for (int i = 0; i <= kBuiltinVarMaxRows; ++i) names.push_back("row_" + std::to_string(i));
    for (const std::string& name : names) BuiltinVar_Register(name.c_str(), GetZero, nullptr);

    EXPECT_EQ(g_BuiltinVarCount, kBuiltinVarMaxRows);
    // Equality with the whole console text also shows that the message came once and that the 500
    // accepted rows printed nothing.
    EXPECT_EQ(g_console, "INTERNAL ERROR: Adding too many variables\n");
    EXPECT_EQ(Variable_FindIdByName("row_499"), 499);
    EXPECT_EQ(Variable_FindIdByName("row_500"), -1);
}

// ---- arguments of the running routine ----

class BuiltinVarArguments : public BuiltinVarFixture {
protected:
    void SetUp() override {
        BuiltinVarFixture::SetUp();
        m_args[0] = Real(10);
        m_args[1] = ArrayOf(NewArray({Real(20), Real(21)}));
        // The frame is a list of pointers to values, so a write through it is visible in m_args.
        // Only two entries are filled, and the third pointer stays null.
        m_pointers[0] = &m_args[0];
        m_pointers[1] = &m_args[1];
        m_savedPointers = g_ArgumentPointers;
        m_savedCount = g_ArgumentCount;
        m_savedGiven = g_ArgumentGiven;
        g_ArgumentPointers = m_pointers;
        g_ArgumentCount = 2;
        g_ArgumentGiven = 2;
    }
    void TearDown() override {
        // The globals go back before the values are freed, so they never point at released
        // arguments.
        g_ArgumentPointers = m_savedPointers;
        g_ArgumentCount = m_savedCount;
        g_ArgumentGiven = m_savedGiven;
        // Frees whatever each slot holds by now. Tests overwrite them, for example the array in
        // slot 1 with the real 8.
        for (RValue& arg : m_args) Value_Free(&arg);
        BuiltinVarFixture::TearDown();
    }

    RValue m_args[3] = {};  // the third is never part of the frame
    RValue* m_pointers[3] = {};
    RValue** m_savedPointers = nullptr;
    int32_t m_savedCount = 0;
    int32_t m_savedGiven = 0;
};

TEST_F(BuiltinVarArguments, ReadsOfTheFrame) {
    EXPECT_EQ(Get("argument_count").real, 2.0);
    // A frame padded to a script's declared parameters still counts only the
    // arguments the caller gave.
    g_ArgumentCount = 3;
    EXPECT_EQ(Get("argument_count").real, 2.0);
    g_ArgumentCount = 2;
    // For argument the index selects which argument; for argument0 and its numbered siblings it
    // selects an element. So argument1 with index 1 reads 21 out of {20, 21}.
    EXPECT_EQ(Get("argument", 0).real, 10.0);
    EXPECT_EQ(Get("argument0").real, 10.0);
    EXPECT_EQ(Get("argument1", 1).real, 21.0);
    EXPECT_EQ(Value_Kind(&m_args[1]), VALUE_ARRAY);
    // A numbered argument the caller did not give reads as undefined without a report, while the
    // indexed form below fails and reports.
    EXPECT_EQ(Get("argument5").kind, VALUE_UNDEFINED);
    EXPECT_TRUE(g_reports.empty());

    // With two arguments given, 2 is the first index past the frame, -1 lies below it, and kWhole
    // is a read with no index at all. The Get helper is avoided because it expects success.
    for (int32_t index : {3, 2, -1, kWhole}) {
        g_reports.clear();
        RValue out = Unset();
        EXPECT_FALSE(BuiltinVar_Get(nullptr, Id("argument"), index, &out)) << index;
        ASSERT_EQ(g_reports.size(), 1u);
        EXPECT_EQ(g_reports[0], "illegal access of argument, argument is not provided to script");
    }
}

TEST_F(BuiltinVarArguments, WritesStayInsideTheFrame) {
    EXPECT_TRUE(Set("argument", Real(7), 20));  // indices outside 0..15 write argument 0
    EXPECT_EQ(m_args[0].real, 7.0);
    EXPECT_TRUE(Set("argument", Real(8), 1));
    EXPECT_EQ(m_args[1].real, 8.0);
    EXPECT_TRUE(Set("argument0", Real(5), 2));  // an element write makes it an array
    ASSERT_EQ(Value_Kind(&m_args[0]), VALUE_ARRAY);
    // The write created this array inside the runtime, so its holder is added to the fixture's
    // list by hand.
    m_holders.push_back(m_args[0].arr->holder);
    EXPECT_EQ(m_args[0].arr->elements[2].real, 5.0);
    EXPECT_TRUE(g_reports.empty());

    // Past the call's arguments there is no slot: the write is refused.
    m_args[2] = Real(99);
    // Index 2 is the first past the frame. Index 15 is still within 0..15, so it does not fall
    // back to argument 0 and must be refused too. The numbered names repeat both cases, once for
    // the whole value and once for an element.
    struct Case {
        const char* name;
        int32_t index;
    } refused[] = {{"argument", 2}, {"argument", 15}, {"argument2", kWhole}, {"argument15", 0}};
    for (const Case& c : refused) {
        g_reports.clear();
        EXPECT_FALSE(Set(c.name, Real(1), c.index)) << c.name << " " << c.index;
        ASSERT_EQ(g_reports.size(), 1u);
        EXPECT_EQ(g_reports[0], "illegal access of argument, argument is not provided to script");
    }
    // This value sits directly behind the last one of the frame, so a write that ran one too far
    // would have replaced the 99.
    EXPECT_EQ(m_args[2].real, 99.0);

    // No routine running: no frame at all.
    g_ArgumentPointers = nullptr;
    g_ArgumentCount = 0;
    g_ArgumentGiven = 0;
    // The count still reads as 0 here, so its getter has to work while the pointer list is null.
    EXPECT_EQ(Get("argument_count").real, 0.0);
    EXPECT_FALSE(Set("argument0", Real(1)));
}

// ---- stored values and constants ----

TEST_F(BuiltinVarStored, WholeNumbersAndTruthValues) {
    struct Case {
        double written;
        double score;      // nearest whole number, ties to even
        double showScore;  // the nearest whole number above 0.5
        double errorOccurred;  // at least 0.5
    } cases[] = {
        {2.5, 2, 1, 1}, {3.5, 4, 1, 1}, {-2.5, -2, 0, 0}, {0.6, 1, 1, 1}, {0.4, 0, 0, 0}, {0.5, 0, 0, 1},
    };
    // The value 0.5 tells the three rules apart: score rounds to the even 0, show_score needs more
    // than 0.5 and stays 0, error_occurred accepts it and becomes 1. For score, 2.5 gives 2 and
    // 3.5 gives 4, where rounding halves up would give 3 and 4.
    for (const Case& c : cases) {
        EXPECT_TRUE(Set("score", Real(c.written)));
        EXPECT_TRUE(Set("show_score", Real(c.written)));
        EXPECT_TRUE(Set("error_occurred", Real(c.written)));
        EXPECT_EQ(Get("score").real, c.score) << c.written;
        EXPECT_EQ(Get("show_score").real, c.showScore) << c.written;
        EXPECT_EQ(Get("error_occurred").real, c.errorOccurred) << c.written;
    }
    RValue text = Text("12");
    EXPECT_TRUE(Set("score", text));  // text through the number conversion
    EXPECT_EQ(Get("score").real, 12.0);
    Value_Free(&text);
}

TEST_F(BuiltinVarStored, TransitionKindStaysZero) {
    // The write reports success although the value is dropped, so the console message is the only
    // sign that 3 was not stored.
    EXPECT_TRUE(Set("transition_kind", Real(3)));
    EXPECT_EQ(Get("transition_kind").real, 0.0);
    EXPECT_EQ(g_console,
              "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
    EXPECT_TRUE(Set("transition_steps", Real(9)));
    EXPECT_EQ(Get("transition_steps").real, 0.0);
}

TEST_F(BuiltinVarStored, HeldStrings) {
    RValue caption = Text("Points: ");
    EXPECT_TRUE(Set("caption_score", caption));
    RValue read = Get("caption_score");
    ASSERT_EQ(Value_Kind(&read), VALUE_STRING);
    EXPECT_EQ(read.str, caption.str);  // shared, not copied
    EXPECT_STREQ(Value_GetText(&read), "Points: ");
    Value_Free(&read);
    Value_Free(&caption);

    EXPECT_TRUE(Set("caption_score", Real(4)));  // any other kind empties it
    read = Get("caption_score");
    // The number is not converted to "4". This is the reverse of score, which does turn text into
    // a number.
    EXPECT_STREQ(Value_GetText(&read), "");
    Value_Free(&read);
}

TEST_F(BuiltinVarStored, Constants) {
    // None of these constants owns memory, so v can be overwritten by the next read without being
    // freed.
    RValue v = Get("pointer_invalid");
    EXPECT_EQ(v.kind, VALUE_PTR);
    EXPECT_EQ(v.i64, -1);
    v = Get("pointer_null");
    EXPECT_EQ(v.kind, VALUE_PTR);
    EXPECT_EQ(v.ptr, nullptr);
    EXPECT_EQ(Get("undefined").kind, VALUE_UNDEFINED);
    // NaN compares unequal even to itself, so an equality check could not pass.
    EXPECT_TRUE(isnan(Get("NaN").real));
    EXPECT_EQ(Get("infinity").real, INFINITY);
    EXPECT_EQ(Get("webgl_enabled").real, 1.0);
    EXPECT_GE(Get("current_time").real, 0.0);
    EXPECT_FALSE(Set("NaN", Real(1)));
}

// ---- the room's instances ----

std::vector<ZBObjectBase*>* g_room = nullptr;
bool g_hasRoom = true;
void RoomList(bool (*fn)(ZBObjectBase*, void*), void* user) {
    for (ZBObjectBase* inst : *g_room) {
        // A callback that returns false ends the walk, which lets a search by position stop at its
        // match.
        if (!fn(inst, user)) return;
    }
}
int32_t IdOf(ZBObjectBase* inst) {
    for (size_t i = 0; i < g_room->size(); ++i) {
        // Ids follow the position in the room: the first instance is 100001, the second 100002.
        if ((*g_room)[i] == inst) return 100001 + static_cast<int32_t>(i);
    }
    return -1;
}
bool RoomThere() { return g_hasRoom; }

TEST_F(BuiltinVarStored, InstanceCountAndIds) {
    ZBObjectBase* a = NewStruct();
    ZBObjectBase* b = NewStruct();
    std::vector<ZBObjectBase*> room{a, b};
    g_room = &room;
    g_hasRoom = true;
    g_Instances.forEachInRoom = RoomList;
    g_Instances.instanceId = IdOf;
    g_Instances.hasRoom = RoomThere;

    EXPECT_EQ(Get("instance_count").real, 2.0);
    // An index outside the room is not a failed read. It yields an instance reference holding -4,
    // the same for 2, -1 and a read without an index.
    struct Case {
        int32_t index;
        int32_t id;
    } cases[] = {{0, 100001}, {1, 100002}, {2, -4}, {-1, -4}, {kWhole, -4}};
    for (const Case& c : cases) {
        RValue v = Get("instance_id", c.index);
        EXPECT_EQ(v.kind, VALUE_REF);
        EXPECT_EQ(Value_RefType(&v), REF_INSTANCE);
        EXPECT_EQ(Value_RefIndex(&v), c.id) << c.index;
    }

    // The list callback would still deliver two instances, so a result of -1 shows that hasRoom is
    // asked as well. It also keeps "no room" distinct from a room with 0 instances.
    g_hasRoom = false;
    EXPECT_EQ(Get("instance_count").real, -1.0);
    RValue none = Get("instance_id", 0);
    EXPECT_EQ(Value_RefIndex(&none), -4);
    // An empty directory has no callbacks at all, and the count must still answer -1. Clearing it
    // here also drops the callbacks before the local room vector is gone.
    g_Instances = InstanceDirectory{};
    EXPECT_EQ(Get("instance_count").real, -1.0);
}

}  // namespace
