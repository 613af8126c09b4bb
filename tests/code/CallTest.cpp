// The call runtime of compiled code: argument frames, built-in calls by
// index, method and function values, `with` over every kind of target,
// statics and constructors, and the script call stack.
#include <gtest/gtest.h>
#include <string.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Code_Text.h"
#include "tests/code/FakeInstances.h"
#include "tests/code/ValueFixtures.h"
#include "tests/code/ScriptTable.h"

namespace {

using namespace vt;

// ---- routines the tests call ----

// What the last recorded call saw.
struct Seen {
    ZBObjectBase* self = nullptr;
    ZBObjectBase* other = nullptr;
    // No real call has a negative count, so -1 after a test step means that neither recording
    // routine ran.
    int argc = -1;
    const BuiltinEntry* row = nullptr;
    std::vector<double> reals;
    uint32_t resultKindOnEntry = 0;
} g_seen;

// A built-in receives its arguments as one block of values, whereas RecordScript gets a list of
// pointers. Both note a non-real argument as -1. The results differ, 42 here and 7 there, so a
// test can tell from the result which of them was reached.
void RecordBuiltin(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args) {
    g_seen.self = self;
    g_seen.other = other;
    g_seen.argc = argc;
    g_seen.row = g_CurrentBuiltin;
    // Has to be read before the 42 is stored, since it records the state in which the caller
    // handed over the result.
    g_seen.resultKindOnEntry = Value_Kind(result);
    g_seen.reals.clear();
    for (int i = 0; i < argc; ++i) g_seen.reals.push_back(Value_Kind(&args[i]) == VALUE_REAL ? args[i].real : -1);
    Value_SetReal(result, 42.0);
}

void ThrowingBuiltin(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { throw std::runtime_error("from built-in"); }

RValue* RecordScript(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv) {
    g_seen.self = self;
    g_seen.other = other;
    g_seen.argc = argc;
    g_seen.reals.clear();
    for (int i = 0; i < argc; ++i) g_seen.reals.push_back(Value_Kind(argv[i]) == VALUE_REAL ? argv[i]->real : -1);
    Value_InitReal(result, 7.0);
    return result;
}
// Constructed during static initialisation, so the routine is already known by name when SetUp
// asks Code_AddCompiled for "RecordScript".
const CompiledCodeRegistrar kRecordScriptRow("RecordScript", RecordScript);

// A constructor as compiled code writes one.
ZBObjectBase* g_ctorStatics = nullptr;
RValue* Ctor(ZBObjectBase* self, ZBObjectBase*, RValue* result, int, RValue**) {
    // The check comes first, as it both detects a call without new and links the object to the
    // statics.
    Constructor_CheckNew(self, g_ctorStatics);
    Value_InitUndefined(result);
    return result;
}

// The row of a test built-in, registered once for the whole program.
int32_t RowOf(const char* name, BuiltinRoutine routine) {
    int32_t id = -1;
    // The built-in rows outlast a single test, so later tests find the row made by the first one.
    // An id at or above the row count does not name a built-in and is not accepted.
    if (Function_FindIdByName(name, &id) && id < Builtin_Count()) return id;
    Builtin_Register(name, routine, -1);
    // A new row is appended at the end, so its index is the count minus one.
    return Builtin_Count() - 1;
}

class CallFixture : public ValueFixture {
protected:
    void SetUp() override {
        ValueFixture::SetUp();
        g_seen = Seen();
        // The script and code tables and the statics are shared by the whole program. They are
        // emptied before anything is added, so that each test builds its own entries and statics
        // from nothing.
        scripttable::Clear();
        Code_FreeTable();
        Call_ResetStatics();
        m_recordRow = RowOf("calltest_record", RecordBuiltin);
        m_throwRow = RowOf("calltest_throw", ThrowingBuiltin);
        int32_t code = Code_AddCompiled("RecordScript");
        // The value kept is the plain script index. Tests add 100000 to it wherever a number has
        // to name the script.
        m_recordScript = scripttable::Add("RecordScript", Code_GetByIndex(code), code);
        m_self = NewStruct();
        m_other = NewStruct();
    }
    void TearDown() override {
        // Reset here because tests leave these switches changed, for instance the bound method
        // test ends with this one still true.
        g_BoundMethodTakesCallerOther = false;
        g_PendingNew = 0;
        scripttable::Clear();
        Code_FreeTable();
        Call_ResetStatics();
        ValueFixture::TearDown();
    }

    int32_t m_recordRow = -1;
    int32_t m_throwRow = -1;
    int32_t m_recordScript = -1;
    ZBObjectBase* m_self = nullptr;
    ZBObjectBase* m_other = nullptr;
};

using CallArgFrame = CallFixture;
using CallBuiltin = CallFixture;
using CallMethod = CallFixture;
using CallStatics = CallFixture;
using CallStack = CallFixture;

// ---- argument frames ----

TEST_F(CallArgFrame, PadsToTheDeclaredCountAndKeepsExtraArguments) {
    RValue a = Real(1), b = Text("two"), c = Real(3), d = Real(4), e = Real(5);
    RValue* args[] = {&a, &b, &c, &d, &e};

    ArgFrame frame;
    // One argument is given and three are declared, so slots 1 and 2 become undefined even though
    // the source list holds further values. The count passed in decides, not the length of the
    // list.
    ArgFrame_BuildIn(&frame, 1, 3, args, nullptr, 0);
    ASSERT_EQ(frame.count, 3);
    RValue** p = ArgFrame_Pointers(&frame);
    EXPECT_EQ(p[0]->real, 1.0);
    EXPECT_EQ(Value_Kind(p[1]), VALUE_UNDEFINED);
    EXPECT_EQ(Value_Kind(p[2]), VALUE_UNDEFINED);
    ArgFrame_Free(&frame);

    // Five given against three declared: the frame takes the larger number, so its count is
    // max(given, declared).
    ArgFrame_BuildIn(&frame, 5, 3, args, nullptr, 0);
    ASSERT_EQ(frame.count, 5);
    p = ArgFrame_Pointers(&frame);
    EXPECT_STREQ(Value_GetText(p[1]), "two");
    EXPECT_EQ(p[1]->str, b.str);        // shared, not copied
    EXPECT_EQ(b.str->refCount, 2);      // the frame holds its own reference
    EXPECT_EQ(p[4]->real, 5.0);
    ArgFrame_Free(&frame);
    // The string goes from one reference to two while the frame exists and back to one here, which
    // leaves the test's own b valid until it is freed below.
    EXPECT_EQ(b.str->refCount, 1);
    EXPECT_EQ(frame.block, nullptr);
    Value_Free(&b);

    // With nothing given and nothing declared no block is allocated, and freeing such a frame is
    // still allowed.
    ArgFrame_BuildIn(&frame, 0, 0, nullptr, nullptr, 0);
    EXPECT_EQ(frame.count, 0);
    EXPECT_EQ(frame.block, nullptr);
    ArgFrame_Free(&frame);
}

// ---- built-ins by index ----

TEST_F(CallBuiltin, CopiesArgumentsAndNamesTheRunningRow) {
    RValue a = Real(1), b = Real(2);
    RValue* args[] = {&a, &b};
    RValue result = Text("old");
    // Any row other than the called one will do. It plays the part of a built-in that is already
    // running, so the test can see that it is put back after the nested call and not merely
    // cleared.
    const BuiltinEntry* outer = Builtin_Row(m_throwRow);
    g_CurrentBuiltin = outer;
    Builtin_CallByIndex(m_self, m_other, &result, 2, m_recordRow, args);
    EXPECT_EQ(g_seen.row, Builtin_Row(m_recordRow));
    EXPECT_EQ(g_seen.resultKindOnEntry, VALUE_UNDEFINED);  // the old string was released first
    EXPECT_EQ(g_seen.reals, (std::vector<double>{1, 2}));
    EXPECT_EQ(g_seen.self, m_self);
    EXPECT_EQ(g_seen.other, m_other);
    EXPECT_EQ(result.real, 42.0);
    EXPECT_EQ(g_CurrentBuiltin, outer);
    // Set back to null because the exception test expects to start and end with no running row.
    g_CurrentBuiltin = nullptr;
}

TEST_F(CallBuiltin, ARowLeftByAnExceptionIsRestored) {
    RValue result = Undefined();
    EXPECT_THROW(Builtin_CallByIndex(m_self, m_other, &result, 0, m_throwRow, nullptr), std::runtime_error);
    // The routine never returns normally, so the previous row, null here, must be restored while
    // the exception unwinds.
    EXPECT_EQ(g_CurrentBuiltin, nullptr);
}

// ---- extension functions ----

int32_t g_extensionId = -1;
int32_t g_extensionRefCount = 0;
void Dispatch(ZBObjectBase*, ZBObjectBase*, int32_t id, int argc, RValue* args, RValue* result) {
    g_extensionId = id;
    // Taken while the call is running, because the copy's extra reference is gone once it returns.
    // Without a string argument the recorded value is -1.
    g_extensionRefCount = argc > 0 && Value_Kind(&args[0]) == VALUE_STRING ? args[0].str->refCount : -1;
    Value_SetReal(result, argc);
}

TEST_F(CallBuiltin, ExtensionFunctionsGetCopiesOfTheirArguments) {
    RValue text = Text("to the extension");
    RValue* args[] = {&text};
    RValue result = Real(-1);
    Extension_CallFromCode(m_self, m_other, &result, 1, 500003, args);
    EXPECT_EQ(result.real, -1.0);  // no extension layer: nothing runs
    Extension_SetDispatcher(Dispatch);
    Extension_CallFromCode(m_self, m_other, &result, 1, 500003, args);
    // The dispatcher is global, so it is removed straight after the call to keep it from serving
    // later tests.
    Extension_SetDispatcher(nullptr);
    EXPECT_EQ(g_extensionId, 500003);
    EXPECT_EQ(g_extensionRefCount, 2);  // a copy with its own reference while the call runs
    EXPECT_EQ(text.str->refCount, 1);   // released after it
    EXPECT_EQ(result.real, 1.0);
    Value_Free(&text);
}

// ---- methods ----

TEST_F(CallMethod, ANumberNamingAScriptCallsItUnbound) {
    // Numbers from 100000 up name scripts: script index 3 would be called as 100003. Lower numbers
    // are built-in rows. With no bound self, the caller's self and other arrive unchanged.
    RValue id = Real(100000 + m_recordScript);
    RValue a = Real(9);
    RValue* args[] = {&a};
    RValue result = Undefined();
    Method_Call(m_self, m_other, &result, 1, &id, args);
    EXPECT_EQ(g_seen.self, m_self);
    EXPECT_EQ(g_seen.other, m_other);
    EXPECT_EQ(g_seen.reals, (std::vector<double>{9}));
    EXPECT_EQ(result.real, 7.0);
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(CallMethod, ANumberNamingARowCallsTheBuiltin) {
    RValue id = Int32(m_recordRow);
    RValue result = Undefined();
    Method_Call(m_self, m_other, &result, 0, &id, nullptr);
    EXPECT_EQ(g_seen.argc, 0);
    EXPECT_EQ(result.real, 42.0);
}

TEST_F(CallMethod, WhatIsNoMethodIsReported) {
    struct Case {
        RValue value;
        std::vector<std::string> reports;
    };
    ZBObjectBase* plain = NewStruct();
    // The count itself is one past the last row, the smallest number in the built-in range that
    // names nothing.
    std::string invalid = "attempting to call invalid function with script index " + std::to_string(Builtin_Count());
    // A bad number produces two reports, first one with the index and then the general one. Other
    // kinds give the general one alone. The sprite reference holds index 0, which must not be
    // taken for built-in row 0.
    std::vector<Case> cases = {
        {Real(Builtin_Count()), {invalid, "argument is not a method, unable to call"}},
        {Real(100000 + 77), {"attempting to call invalid function with script index 100077",
                             "argument is not a method, unable to call"}},
        {Ref(REF_SPRITE, 0), {"argument is not a method, unable to call"}},
        {Undefined(), {"argument is not a method, unable to call"}},
        {Object(plain), {"argument is not a method, unable to call"}},
        {Object(nullptr), {"argument is not a method, unable to call"}},
    };
    for (Case& c : cases) {
        g_reports.clear();
        RValue result = Real(5);
        Method_Call(m_self, m_other, &result, 0, &c.value, nullptr);
        EXPECT_EQ(g_reports, c.reports) << Value_KindName(&c.value);
        EXPECT_EQ(result.real, 5.0);  // untouched: nothing was called
        EXPECT_EQ(g_seen.argc, -1);
    }
}

TEST_F(CallMethod, ABoundMethodRunsOnItsSelf) {
    RValue method = Undefined();
    ZBObjectBase* bound = NewStruct();
    // The method is bound to a struct that is neither the caller's self nor its other, so all
    // three can be told apart in what the routine saw.
    Value_MakeMethod(&method, RecordScript, bound);
    RValue result = Undefined();
    Method_Call(m_self, m_other, &result, 0, &method, nullptr);
    EXPECT_EQ(g_seen.self, bound);
    EXPECT_EQ(g_seen.other, m_self);  // option bit 32 clear: the caller's self

    // With the switch set the routine still runs on the bound struct, but other is now the
    // caller's other, where before it was the caller's self.
    g_BoundMethodTakesCallerOther = true;
    Method_Call(m_self, m_other, &result, 0, &method, nullptr);
    EXPECT_EQ(g_seen.other, m_other);
    m_objects.push_back(method.obj);
}

TEST_F(CallMethod, InvokeEntriesBindSelfAndOther) {
    RValue unbound = Undefined();
    // One method wraps a built-in row and has no self, the other wraps a compiled routine with a
    // bound self. Together they cover both argument layouts and both ways of choosing self.
    ASSERT_TRUE(Value_MakeFunctionMethod(&unbound, m_recordRow));
    RValue boundMethod = Undefined();
    ZBObjectBase* bound = NewStruct();
    Value_MakeMethod(&boundMethod, RecordScript, bound);
    m_objects.push_back(unbound.obj);
    m_objects.push_back(boundMethod.obj);
    RValue args[] = {Real(3)};
    RValue result = Undefined();

    EXPECT_EQ(Method_InvokeBound(m_self, m_other, &result, &unbound, 1, args), 0);
    EXPECT_EQ(g_seen.self, m_self);
    EXPECT_EQ(g_seen.other, m_other);
    EXPECT_EQ(g_seen.reals, (std::vector<double>{3}));
    EXPECT_EQ(Method_InvokeBound(m_self, m_other, &result, &boundMethod, 1, args), 0);
    EXPECT_EQ(g_seen.self, bound);
    EXPECT_EQ(g_seen.other, m_self);
    EXPECT_EQ(g_seen.reals, (std::vector<double>{3}));  // a compiled routine reads them through pointers

    // This entry takes a single object. It serves as both self and other for an unbound method,
    // while a bound method keeps its own self and sees that object as other.
    EXPECT_EQ(Method_Invoke(m_self, &result, &unbound, 0, nullptr), 0);
    EXPECT_EQ(g_seen.self, m_self);
    EXPECT_EQ(g_seen.other, m_self);
    EXPECT_EQ(Method_Invoke(m_self, &result, &boundMethod, 0, nullptr), 0);
    EXPECT_EQ(g_seen.self, bound);
    EXPECT_EQ(g_seen.other, m_self);

    RValue number = Real(m_recordRow);
    // Method_Call accepts the same number as a callable. Here it is refused with the return value
    // 1, where a completed call returns 0.
    EXPECT_EQ(Method_Invoke(m_self, &result, &number, 0, nullptr), 1);  // only method objects
}

TEST_F(CallMethod, WhatCountsAsScriptOrMethod) {
    RValue method = Undefined();
    Value_MakeEmptyMethod(&method);
    m_objects.push_back(method.obj);
    // A method object counts even when it has no routine. A number counts only if it names
    // something that exists: the row count and the id after the only registered script are both
    // just past the end. A plain struct does not count.
    struct Case {
        RValue value;
        bool expected;
    } cases[] = {
        {method, true},
        {Real(m_recordRow), true},
        {Int64(100000 + m_recordScript), true},
        {Ref(REF_SCRIPT, 100000 + m_recordScript), true},
        {Real(Builtin_Count()), false},
        {Real(100001 + m_recordScript), false},
        {Real(-1), false},
        {Undefined(), false},
        {Object(NewStruct()), false},
    };
    for (const Case& c : cases) EXPECT_EQ(Value_IsScriptOrMethod(&c.value), c.expected) << Value_KindName(&c.value);
}

// ---- with ----

class WithWorld : public CallFixture {
protected:
    void SetUp() override {
        CallFixture::SetUp();
        // oBat is a child of pEnemy and oWall stands alone, so a loop over pEnemy should reach
        // bats but not walls.
        pEnemy = world.AddObject("pEnemy");
        oBat = world.AddObject("oBat", pEnemy);
        oWall = world.AddObject("oWall");
    }

    // Runs a with statement as compiled code does, collecting self and other
    // of each pass; checks self and other are back after it.
    std::vector<ZBObjectBase*> Passes(RValue target, int32_t* count = nullptr,
                                      std::vector<ZBObjectBase*>* others = nullptr) {
        // The loop rewrites these through pointers, so it gets local copies and the fixture's own
        // objects stay available for the comparison at the end.
        ZBObjectBase* self = m_self;
        ZBObjectBase* other = m_other;
        std::vector<ZBObjectBase*> seen;
        WithIterator it;
        int32_t n = With_Begin(&it, &self, &other, &target);
        if (count != nullptr) *count = n;
        // With_Begin has already placed the first target in self, so the body runs before
        // With_Next is asked for another. Both 0 and -1 have to skip the loop, which is why the
        // test is for a positive count.
        if (n > 0) {
            do {
                seen.push_back(self);
                if (others != nullptr) others->push_back(other);
            } while (With_Next(&it, &self));
        }
        // Called even when no pass ran, so self and other must come back for empty and refused
        // targets as well.
        With_End(&it, &self, &other);
        EXPECT_EQ(self, m_self);
        EXPECT_EQ(other, m_other);
        return seen;
    }

    fakeinst::World world;
    int32_t pEnemy = 0, oBat = 0, oWall = 0;
};

using CallWithWorld = WithWorld;

TEST_F(CallWithWorld, AllRunsBackwardsOverLiveInstances) {
    ZBObjectBase* a = world.Create(oWall);
    ZBObjectBase* gone = world.Create(oWall);
    ZBObjectBase* b = world.Create(oBat);
    ZBObjectBase* asleep = world.Create(oBat);
    ZBObjectBase* c = world.Create(oWall);
    // Of five instances in creation order, the second and fourth are taken out. The remaining a, b
    // and c are visited as c, b, a.
    world.SetFlags(gone, fakeinst::kDestroyed);
    world.SetFlags(asleep, fakeinst::kDeactivated);
    std::vector<ZBObjectBase*> others;
    int32_t n = 0;
    EXPECT_EQ(Passes(Real(-3), &n, &others), (std::vector<ZBObjectBase*>{c, b, a}));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(others, (std::vector<ZBObjectBase*>{m_self, m_self, m_self}));
}

TEST_F(CallWithWorld, AnInstanceDestroyedInsideTheLoopIsStillVisited) {
    ZBObjectBase* a = world.Create(oWall);
    ZBObjectBase* b = world.Create(oWall);
    ZBObjectBase* self = m_self;
    ZBObjectBase* other = m_other;
    RValue all = Real(-3);
    WithIterator it;
    std::vector<ZBObjectBase*> seen;
    ASSERT_EQ(With_Begin(&it, &self, &other, &all), 2);
    do {
        seen.push_back(self);
        // By now both targets have been gathered, so flagging a does not remove it from the loop.
        // The second pass sets the same flag again, which changes nothing.
        world.SetFlags(a, fakeinst::kDestroyed);  // the first pass destroys the other one
    } while (With_Next(&it, &self));
    With_End(&it, &self, &other);
    EXPECT_EQ(seen, (std::vector<ZBObjectBase*>{b, a}));
}

TEST_F(CallWithWorld, AnObjectIndexGathersDescendantsAndPendingInstancesOnce) {
    ZBObjectBase* bat1 = world.Create(oBat);
    ZBObjectBase* wall = world.Create(oWall);
    ZBObjectBase* bat2 = world.Create(oBat);
    ZBObjectBase* changing = world.Create(oBat);
    world.pendingChange = {bat1, wall};       // bat1 moves to its last position; the wall is no enemy
    world.pendingActivation = {changing};
    // The room offers bat1, bat2 and changing. The pending change offers bat1 again, giving bat2,
    // changing, bat1. The pending activation then offers changing again, giving bat2, bat1,
    // changing. Running from the back yields the order expected here.
    EXPECT_EQ(Passes(Int32(pEnemy)), (std::vector<ZBObjectBase*>{changing, bat1, bat2}));
    // The wall is offered by the room and by the pending change but still runs once.
    EXPECT_EQ(Passes(Int32(oWall)), (std::vector<ZBObjectBase*>{wall}));
}

// Past a few dozen offers the gather looks repeats up in a table: the same
// rule, each instance once in the place of its last offer.
TEST_F(CallWithWorld, AGatherOfManyOffersKeepsEachOnceAtItsLastOffer) {
    std::vector<ZBObjectBase*> b;
    for (int i = 0; i < 5; ++i) b.push_back(world.Create(oBat));
    ZBObjectBase* woken = world.Create(oBat);
    // Thirty repeated offers join the six from the room and the two pending activations, 38 in
    // all, which is enough to leave the small case behind.
    for (int i = 0; i < 15; ++i) {
        world.pendingChange.push_back(b[1]);
        world.pendingChange.push_back(b[3]);
    }
    // After the changes the order is b0, b2, b4, woken, b1, b3. These two offers move woken and
    // then b0 to the end, giving b2, b4, b1, b3, woken, b0.
    world.pendingActivation = {woken, b[0]};
    // with runs its targets from the last gathered back.
    EXPECT_EQ(Passes(Int32(pEnemy)), (std::vector<ZBObjectBase*>{b[0], woken, b[3], b[1], b[4], b[2]}));
}

TEST_F(CallWithWorld, TargetsThatRunNothing) {
    // One live instance stays in the room, so a target wrongly treated as "all" would produce a
    // pass and be noticed.
    world.Create(oWall);
    ZBObjectBase* dead = world.Create(oWall);
    world.SetFlags(dead, fakeinst::kDestroyPending);
    int32_t unknownObject = 50;
    // Two kinds of nothing are kept apart: -1 for targets such as -4 and undefined, and 0 for ones
    // that simply match no live instance. Neither kind makes a report.
    struct Case {
        RValue target;
        int32_t count;
    } cases[] = {
        {Real(-4), -1}, {Real(-5), -1}, {Real(-7), -1}, {Undefined(), -1}, {Real(-8), 0}, {Real(-9), 0},
        {Real(unknownObject), 0}, {Int32(world.IdOf(dead)), 0}, {Real(999999), 0}, {Object(nullptr), 0},
    };
    for (Case& c : cases) {
        int32_t n = 99;
        EXPECT_TRUE(Passes(c.target, &n).empty());
        EXPECT_EQ(n, c.count) << Value_KindName(&c.target) << " " << c.target.real;
    }
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(CallWithWorld, SelfOtherInstanceAndObjectTargetsRunOnce) {
    ZBObjectBase* inst = world.Create(oWall);
    ZBObjectBase* s = NewStruct();
    // Inside the loop other is the caller's self in each case. That holds for -1 and -6 too, where
    // self and other end up as the same object and the caller's other is not visible.
    struct Case {
        RValue target;
        ZBObjectBase* self;
        ZBObjectBase* other;
    } cases[] = {
        {Real(-1), m_self, m_self},
        {Real(-6), m_self, m_self},
        {Real(-2), m_other, m_self},  // swapped inside
        {Int32(world.IdOf(inst)), inst, m_self},
        {Ref(REF_INSTANCE, world.IdOf(inst)), inst, m_self},
        {Object(s), s, m_self},
    };
    for (Case& c : cases) {
        std::vector<ZBObjectBase*> others;
        EXPECT_EQ(Passes(c.target, nullptr, &others), (std::vector<ZBObjectBase*>{c.self}));
        EXPECT_EQ(others, (std::vector<ZBObjectBase*>{c.other}));
    }
}

TEST_F(CallWithWorld, AnInvalidReferenceIsReportedAndRunsNothing) {
    // An array is a value of the wrong kind, not a target that matches nothing. It gives the count
    // 0 as well, but with a report.
    ArrayData* array = NewArray();
    int32_t n = 99;
    EXPECT_TRUE(Passes(ArrayOf(array), &n).empty());
    EXPECT_EQ(n, 0);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"invalid with reference"}));
}

// ---- statics, constructors, method values ----

TEST_F(CallStatics, OneStaticsObjectPerScript) {
    // A number below 100000 does not name a script, so there are no statics to give.
    EXPECT_EQ(Script_GetStatics(5), nullptr);
    ZBObjectBase* statics = Script_GetStatics(100000 + m_recordScript);
    ASSERT_NE(statics, nullptr);
    EXPECT_EQ(Script_GetStatics(100000 + m_recordScript), statics);
    EXPECT_STREQ(statics->className, "[[Method]]");
    EXPECT_EQ(statics->prototype, Object_GetRootPrototype());
    EXPECT_EQ(Script_GetStatics(100000 + 500), nullptr);  // neither a script nor a code entry

    RValue m1 = Undefined(), m2 = Undefined();
    Value_MakeMethod(&m1, RecordScript, nullptr);
    Value_MakeMethod(&m2, RecordScript, m_self);
    auto* r1 = static_cast<CScriptRef*>(m1.obj);
    auto* r2 = static_cast<CScriptRef*>(m2.obj);
    // Methods made from the same routine share the script's statics whatever they are bound to.
    // Only boundSelf differs: it is unset for a null self, not an object value holding null.
    EXPECT_EQ(r1->statics, statics);
    EXPECT_EQ(r2->statics, statics);
    EXPECT_EQ(Value_Kind(&r1->boundSelf), VALUE_UNSET);
    EXPECT_EQ(r2->boundSelf.obj, m_self);
    EXPECT_EQ(r1->flags & kObjectFlagConstructor, 0);
    m_objects.push_back(m1.obj);
    m_objects.push_back(m2.obj);
}

TEST_F(CallStatics, AConstructorScriptMarksItsMethods) {
    // The -1 in this field marks the script as a constructor. It is set before the first method is
    // made, because the method's flag and the class name of the statics both depend on it.
    Script_Get(m_recordScript)->codeIndexWord = -1;
    RValue method = Undefined();
    Value_MakeMethod(&method, RecordScript, nullptr);
    EXPECT_NE(method.obj->flags & kObjectFlagConstructor, 0);
    EXPECT_STREQ(static_cast<CScriptRef*>(method.obj)->statics->className, "RecordScript");
    m_objects.push_back(method.obj);
}

TEST_F(CallStatics, ConstructorsReportADirectCall) {
    g_ctorStatics = NewStruct();
    ZBObjectBase* made = NewStruct();
    RValue result;
    // One armed new covers one constructor call. The first call uses it up, so the second, on the
    // same object, is reported as direct.
    g_PendingNew = 1;  // armed as new does it
    Ctor(made, m_self, &result, 0, nullptr);
    EXPECT_TRUE(g_reports.empty());
    EXPECT_EQ(made->prototype, g_ctorStatics);
    Ctor(made, m_self, &result, 0, nullptr);
    EXPECT_EQ(g_reports, (std::vector<std::string>{
                             "calling a constructor directly - constructors should only be called using new\n"}));
}

TEST_F(CallStatics, StructsAndEmptyMethods) {
    RValue s = Real(1);
    Value_MakeStruct(&s);
    ASSERT_EQ(Value_Kind(&s), VALUE_OBJECT);
    EXPECT_EQ(s.obj->kind, OBJECT_KIND_STRUCT);
    EXPECT_STREQ(s.obj->className, "Object");
    // Handed to the fixture's list now, because the next call stores a new object in s and this
    // pointer would be lost.
    m_objects.push_back(s.obj);
    Value_MakeEmptyMethod(&s);
    EXPECT_EQ(s.obj->kind, OBJECT_KIND_METHOD);
    EXPECT_EQ(static_cast<CScriptRef*>(s.obj)->compiledRoutine, nullptr);
    m_objects.push_back(s.obj);
}

// ---- the call stack ----

std::vector<std::string> Strings(const RValue* array) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < array->arr->length; ++i) {
        const RValue* e = &array->arr->elements[i];
        // Numbers go through std::to_string, which prints six decimals, so the closing 0 of a call
        // stack appears as "0.000000".
        out.push_back(Value_Kind(e) == VALUE_STRING ? Value_GetText(e) : std::to_string(e->real));
    }
    return out;
}

TEST_F(CallStack, DebugGetCallstackListsTheChainInnermostFirst) {
    StackTraceRecord outer, middle, inner;
    // The records are locals linked into the global chain. Stored lines count from zero and are
    // shown one higher, so 11 reads as 12 and 0 as 1, while -1 means no line and leaves out the
    // suffix.
    StackTrace_Push(&outer, "kwl_Object_oPlayer_Step_0", 11);
    StackTrace_Push(&middle, "kwl_Script_move", -1);
    StackTrace_Push(&inner, "kwl_Script_translate", 0);
    EXPECT_EQ(StackTrace_Depth(), 3);

    RValue result = Undefined();
    F_DebugGetCallstack(&result, m_self, m_other, 0, nullptr);
    EXPECT_EQ(Strings(&result), (std::vector<std::string>{"kwl_Script_translate:1", "kwl_Script_move",
                                                          "kwl_Object_oPlayer_Step_0:12", "0.000000"}));
    Value_Free(&result);

    // The argument limits the number of entries. A limit of 0 leaves just the closing 0, and a
    // negative limit is treated the same way.
    RValue args[] = {Real(0)};
    F_DebugGetCallstack(&result, m_self, m_other, 1, args);
    EXPECT_EQ(Strings(&result), (std::vector<std::string>{"0.000000"}));
    Value_Free(&result);
    args[0] = Real(-4);
    F_DebugGetCallstack(&result, m_self, m_other, 1, args);
    EXPECT_EQ(result.arr->length, 1);
    Value_Free(&result);

    // Popped from the innermost out, and before the function returns, since the chain would
    // otherwise point into a stack frame that no longer exists.
    StackTrace_Pop(&inner);
    StackTrace_Pop(&middle);
    StackTrace_Pop(&outer);
    EXPECT_EQ(g_StackTraceHead, nullptr);
}

// ---- the text form's toString caller ----

RValue* ToStringRoutine(ZBObjectBase* self, ZBObjectBase*, RValue* result, int, RValue**) {
    // Returning the class name of self makes the output show which object the routine was run on.
    Value_InitString(result, self->className);
    return result;
}

TEST_F(CallStack, TheTextFormCallsToStringThroughMethodInvoke) {
    // Has to come before the text is built, as it installs the caller through which the text form
    // reaches toString. The last line of the test takes that caller out again.
    Call_InitRuntime();
    ZBObjectBase* s = NewStruct();
    s->className = "Shown";
    RValue method = Undefined();
    // Left unbound, so the struct being printed becomes self. That is why "Shown" is the expected
    // text.
    Value_MakeMethod(&method, ToStringRoutine, nullptr);
    m_objects.push_back(method.obj);
    s->AddValue("toString", &method, kPropertyPut);
    RValue value = Object(s);
    TextBuffer text = {nullptr, 0, 0};
    TextBuffer_AppendValue(&text, &value);
    EXPECT_STREQ(text.text, "Shown");
    TextBuffer_Free(&text);
    Text_SetMethodCaller(nullptr);
}

}  // namespace
