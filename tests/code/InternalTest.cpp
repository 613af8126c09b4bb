// Engine-internal built-ins and the shared prototypes: the rows compiled code
// calls ("@@NewKWLObject@@", "@@NewKWLArray@@") and those it shares with the
// interpreter, called through their registry rows as compiled code does.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Instances.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Internal.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Code_Variable.h"
#include "tests/code/ValueFixtures.h"
#include "tests/code/ScriptTable.h"
#include "tests/support/ConsoleSink.h"

namespace {

using namespace vt;

// The rows in registry order, with their argument counts.
struct RowSpec {
    const char* name;
    // The registered count is not a limit on what a call may pass: "@@NewKWLArray@@" is listed
    // with 0 and is called below with three values, and "@@CopyStatic@@" is listed with 1 and gets
    // two.
    int32_t argumentCount;
};
// The order is part of what is tested: entry i is compared with the row whose id is the block's
// first id plus i. An entry put in the middle of one list and not of the other shifts each later
// comparison.
const RowSpec kRows[] = {
    {"@@NewKWLObject@@", 0}, {"@@NewKWLArray@@", 0},  {"@@This@@", 0},          {"@@Global@@", 0},
    {"@@try_hook@@", 2},     {"@@try_unhook@@", 0},   {"@@throw@@", 1},         {"@@finish_catch@@", 0},
    {"@@finish_finally@@", 0}, {"$PRINT", 1},         {"$FAIL", 1},             {"$ERROR", 1},
    {"ERROR", 1},            {"testFailed", 1},       {"@@typeof@@", 1},        {"@@new@@", 1},
    {"@@delete@@", 1},       {"exception_unhandled_handler", 1}, {"@@instanceof@@", 2}, {"@@Null@@", 0},
    {"@@NullObject@@", 0},   {"@@Other@@", 0},        {"@@GetInstance@@", 1},   {"@@GlobalScope@@", 0},
    {"@@NewObject@@", 0},    {"@@NewProperty@@", 0},  {"@@CopyStatic@@", 1},    {"@@SetStatic@@", 1},
};

// The block's first id; registered once for the whole program.
int32_t InternalBase() {
    // The initializer of a function-local static runs once, so the block is registered at most
    // once however many tests ask. If the first row is already found by name, its id is taken and
    // nothing is registered.
    static int32_t base = [] {
        int32_t id = -1;
        if (!Function_FindIdByName("@@NewKWLObject@@", &id)) {
            // The count has to be read before the registration adds its rows, as it is then the id
            // the first new row will get. With 40 rows already there, base is 40 and kRows[2],
            // "@@This@@", is expected at 42.
            id = Builtin_Count();
            Internal_RegisterBuiltins();
        }
        return id;
    }();
    return base;
}

// Calls a row by name as compiled code does: the result starts undefined and
// the row is the current built-in while it runs.
void Call(const char* name, RValue* result, ZBObjectBase* self, ZBObjectBase* other, std::vector<RValue> args) {
    int32_t id = -1;
    // An ASSERT in this helper returns from the helper only. After an unknown name the test itself
    // goes on, with the result cell still holding what the call before left in it.
    ASSERT_TRUE(Function_FindIdByName(name, &id)) << name;
    // The result cell must hold an initialized value on entry, because it is released here before
    // it is reset. This lets one cell serve for many calls in a row, but a string read from it has
    // to be checked or copied before the next call.
    Value_Free(result);
    Value_InitUndefined(result);
    // The destructor puts the previous row back on each way out, also when the routine throws, as
    // the tests of a missing constructor and of a throwing one make it do.
    struct CurrentRow {
        const BuiltinEntry* saved = g_CurrentBuiltin;
        ~CurrentRow() { g_CurrentBuiltin = saved; }
    } current;
    g_CurrentBuiltin = Builtin_Row(id);
    // The arguments are a copy of the caller's list, so a change a row makes to an argument cell
    // is lost to the test. A test that must see such a change calls the routine itself, as the one
    // for "@@delete@@" does. An empty list is passed as a null pointer with count 0.
    Builtin_Row(id)->routine(result, self, other, static_cast<int>(args.size()), args.empty() ? nullptr : args.data());
}

// Gives a copy of the text, or a marker when the value is no string, so a wrong kind shows up as a
// failed comparison and not as a crash. It hides vt::Text in this namespace, which is why the
// tests that make a string value write the qualified name.
std::string Text(const RValue* v) {
    return Value_Kind(v) == VALUE_STRING && v->str != nullptr && v->str->text ? v->str->text : "<not a string>";
}

// The suites of this program share the root prototype. A test here that gives
// it its "toString" takes the function out again when it ends, so suites that
// print structs without one see the prototype as they left it.
class InternalFixture : public ValueFixture {
protected:
    void SetUp() override {
        ValueFixture::SetUp();
        InternalBase();
        // The first Call of a test frees this cell, so it has to hold a valid value before the
        // test body starts.
        Value_InitUndefined(&m_result);
        RValue* cell = Object_GetRootPrototype()->FindVarByName("toString");
        // A cell that merely exists is not enough: TearDown empties the cell but leaves its name
        // in the prototype, so a later test can find a "toString" that is unset. Only a callable
        // one counts as there before.
        m_rootHadToString = cell != nullptr && JS_IsCallable(cell);
    }
    void TearDown() override {
        Value_Free(&m_result);
        // Looked up again and not kept from SetUp, because a test may have made the root prototype
        // anew in the meantime.
        RValue* cell = Object_GetRootPrototype()->FindVarByName("toString");
        if (!m_rootHadToString && cell != nullptr) {
            // The function is released first and the cell marked unset after, so the cell never
            // refers to a value it no longer holds a share in.
            Value_Free(cell);
            Value_InitUnset(cell);
        }
        ValueFixture::TearDown();
    }
    bool m_rootHadToString = false;
    // A struct made by the code under test, freed with the fixture.
    ZBObjectBase* Keep(ZBObjectBase* object) {
        // A null object passes through unrecorded, so a result can be handed over before the test
        // has checked it. The same pointer is returned, which lets a call wrap the expression that
        // makes the object.
        if (object != nullptr) m_objects.push_back(object);
        return object;
    }
    // Holds the result of the latest Call. TearDown releases the last one, so a test need not free
    // it.
    RValue m_result{};
};

using InternalRows = InternalFixture;
using InternalLiterals = InternalFixture;
using InternalTypes = InternalFixture;
using InternalNew = InternalFixture;
using InternalInstances = InternalFixture;
using InternalText = InternalFixture;

TEST_F(InternalRows, RegisteredInOrderWithTheirCounts) {
    int32_t base = InternalBase();
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof(kRows) / sizeof(kRows[0])); ++i) {
        const BuiltinEntry* row = Builtin_Row(base + i);
        EXPECT_STREQ(row->name, kRows[i].name) << i;
        EXPECT_EQ(row->argumentCount, kRows[i].argumentCount) << kRows[i].name;
    }
}

// Self and other are two different structs, so a row that mixed them up would fail here.
TEST_F(InternalRows, SelfOtherGlobalAndNulls) {
    ZBObjectBase* self = NewStruct();
    ZBObjectBase* other = NewStruct();
    Call("@@This@@", &m_result, self, other, {});
    EXPECT_EQ(m_result.obj, self);
    Call("@@Other@@", &m_result, self, other, {});
    EXPECT_EQ(m_result.obj, other);
    Call("@@Null@@", &m_result, self, other, {});
    EXPECT_EQ(Value_Kind(&m_result), VALUE_NULL);
    // The payload is checked along with the kind: a null value has all its bits cleared.
    EXPECT_EQ(m_result.bits, 0u);
    Call("@@NullObject@@", &m_result, self, other, {});
    EXPECT_EQ(Value_Kind(&m_result), VALUE_OBJECT);
    // Unlike "@@Null@@", this row gives a value of the object kind whose pointer is null. Code
    // that tests only the kind must still expect a null pointer.
    EXPECT_EQ(m_result.obj, nullptr);
    Call("@@GlobalScope@@", &m_result, self, other, {});
    EXPECT_EQ(Value_Kind(&m_result), VALUE_OBJECT);
    EXPECT_EQ(m_result.obj, g_GlobalObject);
}

// The test hooks pass their text as data, never as a format.
TEST_F(InternalRows, TestHooksReportTheirTextAsData) {
    for (const char* name : {"$FAIL", "$ERROR", "ERROR", "testFailed"}) {
        // Cleared for each name, so the count of 1 below belongs to this row alone.
        g_reports.clear();
        // If the text were used as a format, the "%s" and "%d" in it would ask for arguments that
        // nobody passes. Getting it back unchanged shows that it was treated as data.
        RValue text = vt::Text("100% %s %d");
        Call(name, &m_result, nullptr, nullptr, {text});
        Value_Free(&text);
        ASSERT_EQ(g_reports.size(), 1u) << name;
        EXPECT_EQ(g_reports[0], "100% %s %d") << name;
    }
}

// "$PRINT" prints its text to the debug console as it is: no format, no line
// break of its own.
TEST_F(InternalRows, PrintWritesItsTextAsItIs) {
    // The sink is a lambda without captures, so that it converts to a plain function pointer, and
    // it can only reach a variable with static storage. Such a variable outlives the test, hence
    // the clear before use.
    static std::string printed;
    printed.clear();
    Console_SetSink([](void*, const char* text) { printed += text; }, nullptr);
    RValue text = vt::Text("100% %s");
    Call("$PRINT", &m_result, nullptr, nullptr, {text});
    Value_Free(&text);
    // The sink is taken out before the check, so the console no longer writes into this test's
    // string whatever the outcome.
    Console_SetSink(nullptr, nullptr);
    EXPECT_EQ(printed, "100% %s");
}

TEST_F(InternalRows, InterpreterOnlyRowsOutsideInterpretedCode) {
    g_reports.clear();
    // Of the four exception rows only this one reports when no interpreted code is running. The
    // three in the loop below must stay silent in the same situation.
    Call("@@try_hook@@", &m_result, nullptr, nullptr, {Real(1), Real(2)});
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_NE(g_reports[0].find("outside interpreted code"), std::string::npos);
    for (const char* name : {"@@try_unhook@@", "@@finish_catch@@", "@@finish_finally@@"}) {
        g_reports.clear();
        Call(name, &m_result, nullptr, nullptr, {});
        EXPECT_TRUE(g_reports.empty()) << name;
    }
    for (const char* name : {"@@CopyStatic@@", "@@SetStatic@@"}) {
        g_reports.clear();
        Call(name, &m_result, nullptr, nullptr, {Real(1), Real(2)});
        ASSERT_EQ(g_reports.size(), 1u) << name;
        // The report must name the row that was called, so the two static rows can be told apart
        // in it.
        EXPECT_NE(g_reports[0].find(name), std::string::npos);
        EXPECT_NE(g_reports[0].find("outside interpreted code"), std::string::npos);
    }
}

TEST_F(InternalLiterals, ArrayLiteralHoldsTheArgumentsInOrder) {
    RValue a = vt::Text("a");
    Call("@@NewKWLArray@@", &m_result, nullptr, nullptr, {Real(1), a, Real(3)});
    // The test's own share of the string is dropped before the array is read, so the "a" found
    // below can only come from a share the array took for itself.
    Value_Free(&a);
    ASSERT_EQ(Value_Kind(&m_result), VALUE_ARRAY);
    ArrayData* array = m_result.arr;
    ASSERT_EQ(array->length, 3);
    EXPECT_EQ(array->elements[0].real, 1);
    EXPECT_EQ(Text(&array->elements[1]), "a");
    EXPECT_EQ(array->elements[2].real, 3);
    EXPECT_EQ(array->owner, nullptr);  // stamped by whoever stores it
}

TEST_F(InternalLiterals, EmptyArrayLiteralHoldsOneReference) {
    bool saved = g_ArrayCopyOnWrite;
    g_ArrayCopyOnWrite = true;
    Call("@@NewKWLArray@@", &m_result, nullptr, nullptr, {});
    // Restored right after the call and before the first ASSERT, which would leave the test early
    // and let the changed switch leak into later tests.
    g_ArrayCopyOnWrite = saved;
    ASSERT_EQ(Value_Kind(&m_result), VALUE_ARRAY);
    EXPECT_EQ(m_result.arr->length, 0);
    // Exactly one reference, the one held by the result. One more would make the array look shared
    // under copy-on-write, and it would not be freed with its last user.
    EXPECT_EQ(m_result.arr->refCount, 1);
}

TEST_F(InternalLiterals, StructLiteralMembersArePut) {
    RValue a = vt::Text("a");
    RValue b = vt::Text("b");
    // The arguments are pairs of a name and its value: "a" gets 1 and "b" gets 2. The names are
    // freed right after the call, so the struct must not depend on the caller's strings.
    Call("@@NewObject@@", &m_result, nullptr, nullptr, {a, Real(1), b, Real(2)});
    Value_Free(&a);
    Value_Free(&b);
    ASSERT_EQ(Value_Kind(&m_result), VALUE_OBJECT);
    ZBObjectBase* s = Keep(m_result.obj);
    EXPECT_EQ(s->kind, OBJECT_KIND_STRUCT);
    EXPECT_STREQ(s->className, "Object");
    EXPECT_EQ(s->prototype, Object_GetRootPrototype());
    for (const char* name : {"a", "b"}) {
        RValue* cell = s->FindVarByName(name);
        ASSERT_NE(cell, nullptr) << name;
        // Compared for equality and not as a mask, so a member with further flags set would fail
        // as well.
        EXPECT_EQ(cell->flags, kPropertyPut) << name;
    }
    EXPECT_EQ(s->FindVarByName("a")->real, 1);
    EXPECT_EQ(s->FindVarByName("b")->real, 2);

    // A trailing name without its value defines nothing.
    RValue c = vt::Text("internal_test_dangling");
    // One argument is half a pair. The row must still give a struct and must not read a value past
    // the end of the list.
    Call("@@NewObject@@", &m_result, nullptr, nullptr, {c});
    Value_Free(&c);
    ZBObjectBase* lone = Keep(m_result.obj);
    EXPECT_EQ(lone->FindVarByName("internal_test_dangling"), nullptr);
}

TEST_F(InternalLiterals, PropertyPairKeepsGetterAndSetter) {
    ZBObjectBase* getter = NewStruct();
    ZBObjectBase* setter = NewStruct();
    // The setter is passed first and the getter second, but the pair stores them the other way
    // round: slot 0 holds the getter and slot 1 the setter. The two structs differ, so a swap is
    // noticed.
    Call("@@NewProperty@@", &m_result, nullptr, nullptr, {Object(setter), Object(getter)});
    ASSERT_EQ(Value_Kind(&m_result), VALUE_OBJECT);
    ZBObjectBase* pair = Keep(m_result.obj);
    EXPECT_EQ(pair->kind, OBJECT_KIND_PROPERTY_PAIR);
    ASSERT_NE(pair->slots, nullptr);
    EXPECT_EQ(Value_Kind(&pair->slots[0]), VALUE_ACCESSOR);
    EXPECT_EQ(pair->slots[0].obj, getter);
    EXPECT_EQ(Value_Kind(&pair->slots[1]), VALUE_ACCESSOR);
    EXPECT_EQ(pair->slots[1].obj, setter);
}

TEST_F(InternalTypes, TypeofNamesEveryKind) {
    ZBObjectBase* s = NewStruct();
    RValue method{};
    Value_InitUndefined(&method);
    Value_MakeEmptyMethod(&method);
    struct Case {
        RValue value;
        const char* name;
    } cases[] = {
        {Real(1), "number"},           {Int32(1), "number"},       {Int64(1), "number"},
        {Ref(REF_SPRITE, 1), "number"}, {vt::Text("x"), "string"},  {Undefined(), "undefined"},
        {Unset(), "undefined"},        {Object(s), "object"},      {KindOnly(VALUE_NULL), "object"},
        {Bool(1), "boolean"},          {method, "function"},       {ArrayOf(NewArray()), "[[unknown]]"},
        {Pointer(nullptr), "[[unknown]]"},
    };
    for (Case& c : cases) {
        Call("@@typeof@@", &m_result, nullptr, nullptr, {c.value});
        EXPECT_EQ(Text(&m_result), c.name) << Value_KindName(&c.value);
    }
    // Index 4 is the "x" string, the one case whose string the test itself has to release. A case
    // added in front of it moves the index.
    Value_Free(&cases[4].value);
    // The method's object was made by Value_MakeEmptyMethod and not by the fixture, so it is
    // handed over here to be freed with the rest.
    Keep(method.obj);
}

TEST_F(InternalTypes, IsCallableOnlyForMethods) {
    RValue method{};
    Value_InitUndefined(&method);
    Value_MakeEmptyMethod(&method);
    Keep(method.obj);
    EXPECT_TRUE(JS_IsCallable(&method));
    for (RValue v : {Real(1), Undefined(), Unset(), Object(NewStruct()), KindOnly(VALUE_NULL), Bool(0)}) {
        EXPECT_FALSE(JS_IsCallable(&v)) << Value_KindName(&v);
    }
    // Checked before the array below is tried: the kinds in the loop are refused silently, whereas
    // an array is refused with a report.
    EXPECT_TRUE(g_reports.empty());
    RValue array = ArrayOf(NewArray());
    EXPECT_FALSE(JS_IsCallable(&array));
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "unhandled type for JS_IsCallable 2");
}

// instanceof (constructor first, tested value second): true when the
// constructor's prototype object is on the value's chain, not counting the
// value itself.
TEST_F(InternalTypes, InstanceofFollowsThePrototypeChain) {
    ZBObjectBase* constructor = Keep(FunctionObject_Create(nullptr, 0, true));
    ZBObjectBase* proto = NewStruct();
    // Slot 0 of a function object holds the prototype object that instanceof looks for, and here
    // it is replaced by one the test knows.
    Value_InitObject(&constructor->slots[0], proto);
    ZBObjectBase* made = NewStruct();
    // The chain is linked by hand. From made the first step reaches proto, so the answer is true.
    // For proto itself the search starts at its own prototype and so passes it by, which gives
    // false. The number 3 has no chain and gives false without a report.
    made->prototype = proto;
    ZBObjectBase* unrelated = NewStruct();

    struct Case {
        RValue value;
        bool expected;
    } cases[] = {{Object(made), true}, {Object(unrelated), false}, {Object(proto), false}, {Real(3), false}};
    for (Case& c : cases) {
        Call("@@instanceof@@", &m_result, nullptr, nullptr, {Object(constructor), c.value});
        EXPECT_EQ(Value_Kind(&m_result), VALUE_BOOL);
        // The result is of the boolean kind but carries its truth value in the real member, so it
        // is compared with 0 there.
        EXPECT_EQ(m_result.real != 0, c.expected);
    }
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(InternalTypes, InstanceofRefusesWhatIsNoFunction) {
    RValue method{};
    Value_InitUndefined(&method);
    Value_MakeEmptyMethod(&method);
    // A method value made this way is of the callable kind but is not a function object, and so it
    // is refused with the text marked (1), while a plain struct gets the one marked (2).
    Keep(method.obj);
    ZBObjectBase* bare = Keep(FunctionObject_Create(nullptr, 0, false));
    struct Case {
        RValue c;
        const char* report;
    } cases[] = {
        {Real(1), "Trying to look for instances of something which isn't an object"},
        {Object(NewStruct()), "Trying to find instances of something which isn't a function (2)"},
        {method, "Trying to find instances of something which isn't a function (1)"},
        {Object(bare), "Left-hand side of instanceof is not an object"},  // no prototype object
    };
    for (Case& c : cases) {
        g_reports.clear();
        Call("@@instanceof@@", &m_result, nullptr, nullptr, {c.c, Object(NewStruct())});
        ASSERT_EQ(g_reports.size(), 1u);
        EXPECT_EQ(g_reports[0], c.report);
        // A refusal still leaves a usable result: besides the report, the answer is false.
        EXPECT_EQ(m_result.real, 0);
    }
    g_reports.clear();
    Call("@@instanceof@@", &m_result, nullptr, nullptr, {Object(nullptr), Object(NewStruct())});
    EXPECT_TRUE(g_reports.empty());  // a null constructor is just false
    EXPECT_EQ(m_result.real, 0);
}

TEST_F(InternalTypes, DeleteReleasesTheArgument) {
    std::vector<RValue> args = {vt::Text("gone")};
    RefString* record = args[0].str;
    // The string starts with one reference and gets a second here. The row drops one, which leaves
    // the 1 checked below. Without the extra reference the record would be gone by the time it is
    // read.
    record->refCount++;  // watch the record outlive the release
    int32_t id = -1;
    ASSERT_TRUE(Function_FindIdByName("@@delete@@", &id));
    // Called directly and not through Call, which would pass a copy of the list: the test has to
    // see its own argument cell become undefined.
    Builtin_Row(id)->routine(&m_result, nullptr, nullptr, 1, args.data());
    EXPECT_EQ(Value_Kind(&args[0]), VALUE_UNDEFINED);
    EXPECT_EQ(Value_Kind(&m_result), VALUE_UNDEFINED);
    EXPECT_EQ(record->refCount, 1);
    // A value is built by hand around the record to give back the extra reference, which frees the
    // string.
    RValue last{};
    last.kind = VALUE_STRING;
    last.str = record;
    Value_Free(&last);
}

// ---- constructors ----

struct ConstructorSeen {
    int calls = 0;
    ZBObjectBase* self = nullptr;
    ZBObjectBase* other = nullptr;
    // A call has at least 0 arguments, so -1 here shows that the routine did not run.
    int argc = -1;
    double firstArgument = 0;
    int32_t pendingNew = -1;
};
// The routine's signature has no room for test data, so what it saw goes through this global. A
// test that reads it resets it first.
ConstructorSeen g_ctor;

// Gets its arguments as an array of pointers, whereas a built-in row gets them as one block of
// values, so "@@NewKWLObject@@" has to convert between the two. The constructor itself is not
// among them: argv[0] is the value after it.
RValue* kwl_Script_InternalTestPoint(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv) {
    ++g_ctor.calls;
    g_ctor.self = self;
    g_ctor.other = other;
    g_ctor.argc = argc;
    g_ctor.firstArgument = argc > 0 ? argv[0]->real : 0;
    // Has to be read while the constructor runs, since the counter is back at its old value once
    // the row returns.
    g_ctor.pendingNew = g_PendingNew;
    Value_SetReal(result, 99);  // discarded by new
    return result;
}

// A method value over the constructor routine, as compiled code holds it.
CScriptRef* NewConstructorMethod(ZBObjectBase* statics, bool constructorFlag) {
    // The caller owns the new method and hands it to Keep.
    auto* method = new CScriptRef();
    method->compiledRoutine = reinterpret_cast<void*>(&kwl_Script_InternalTestPoint);
    method->statics = statics;
    if (constructorFlag) method->flags |= kObjectFlagConstructor;
    return method;
}

TEST_F(InternalNew, ConstructsAStructThroughACompiledConstructor) {
    g_ctor = ConstructorSeen{};
    ZBObjectBase* statics = NewStruct();
    CScriptRef* method = NewConstructorMethod(statics, true);
    Keep(method);
    ZBObjectBase* caller = NewStruct();
    int32_t savedPending = g_PendingNew;

    // The row is called with the constructor, 7 and 8, so the routine must see 2 arguments, the
    // first of them 7.
    Call("@@NewKWLObject@@", &m_result, caller, nullptr, {Object(method), Real(7), Real(8)});

    // The routine wrote the real 99 as its result. An object here shows that the new struct is
    // returned in its place.
    ASSERT_EQ(Value_Kind(&m_result), VALUE_OBJECT);
    ZBObjectBase* made = Keep(m_result.obj);
    EXPECT_EQ(g_ctor.calls, 1);
    EXPECT_EQ(g_ctor.self, made);
    EXPECT_EQ(g_ctor.other, caller);  // unbound: the caller's self
    EXPECT_EQ(g_ctor.argc, 2);
    EXPECT_EQ(g_ctor.firstArgument, 7);
    EXPECT_EQ(g_ctor.pendingNew, 1);
    EXPECT_EQ(g_PendingNew, savedPending);
    EXPECT_EQ(made->prototype, statics);
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(InternalNew, BoundConstructorGetsItsBoundSelfAsOther) {
    g_ctor = ConstructorSeen{};
    CScriptRef* method = NewConstructorMethod(NewStruct(), true);
    Keep(method);
    // Another struct than the self passed to the call, so the check on other tells the bound self
    // from the caller's.
    ZBObjectBase* bound = NewStruct();
    Value_InitObject(&method->boundSelf, bound);
    Call("@@NewKWLObject@@", &m_result, NewStruct(), nullptr, {Object(method)});
    Keep(m_result.obj);
    EXPECT_EQ(g_ctor.other, bound);
    EXPECT_EQ(g_ctor.argc, 0);
}

TEST_F(InternalNew, ConstructorOfAScriptNamesTheStruct) {
    g_ctor = ConstructorSeen{};
    // The method holds only the address of the routine and no name. The name has to be found
    // through these entries: the routine is registered under its compiled name, a code slot is
    // made for it, and a script table entry gives that slot the name "InternalTestPoint".
    CompiledCode_Register("kwl_Script_InternalTestPoint", reinterpret_cast<void*>(&kwl_Script_InternalTestPoint),
                          kRoutineStyleScript);
    int32_t slot = Code_AddCompiled("kwl_Script_InternalTestPoint");
    scripttable::Add("InternalTestPoint", Code_GetByIndex(slot), slot);
    ZBObjectBase* statics = NewStruct();
    CScriptRef* method = NewConstructorMethod(statics, true);
    Keep(method);
    Call("@@NewKWLObject@@", &m_result, nullptr, nullptr, {Object(method)});
    ZBObjectBase* made = Keep(m_result.obj);
    EXPECT_STREQ(made->className, "InternalTestPoint");
    // The statics object, which is the new struct's prototype, gets the script's name too, and not
    // only the struct.
    EXPECT_STREQ(statics->className, "InternalTestPoint");
}

TEST_F(InternalNew, WithoutTheConstructorFlagReportsAndStillConstructs) {
    g_ctor = ConstructorSeen{};
    CScriptRef* method = NewConstructorMethod(NewStruct(), false);
    Keep(method);
    Call("@@NewKWLObject@@", &m_result, nullptr, nullptr, {Object(method)});
    Keep(m_result.obj);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "target function for 'new' must be a constructor");
    // The missing flag is reported, but the call goes on when the report handler returns, so the
    // constructor still runs once.
    EXPECT_EQ(g_ctor.calls, 1);
}

// The new struct's prototype is the method's statics, also when it has none
// (a method of no script goes on past the report): it keeps no prototype.
TEST_F(InternalNew, TheStructsPrototypeIsTheMethodsStatics) {
    for (bool withStatics : {true, false}) {
        g_reports.clear();
        g_ctor = ConstructorSeen{};
        ZBObjectBase* statics = withStatics ? NewStruct() : nullptr;
        // The second round has neither statics nor the constructor flag, so it also passes the
        // report about the flag. The reports are not checked here, only the prototype and that the
        // constructor ran.
        CScriptRef* method = NewConstructorMethod(statics, withStatics);
        Keep(method);
        Call("@@NewKWLObject@@", &m_result, nullptr, nullptr, {Object(method)});
        ZBObjectBase* made = Keep(m_result.obj);
        EXPECT_EQ(made->prototype, statics) << withStatics;
        EXPECT_EQ(g_ctor.calls, 1);
    }
}

TEST_F(InternalNew, SomethingThatIsNoFunctionIsRefused) {
    for (RValue f : {Real(3), Object(NewStruct())}) {
        g_reports.clear();
        g_ctor = ConstructorSeen{};
        Call("@@NewKWLObject@@", &m_result, nullptr, nullptr, {f});
        ASSERT_EQ(Value_Kind(&m_result), VALUE_OBJECT);  // the new struct stays the result
        Keep(m_result.obj);
        ASSERT_EQ(g_reports.size(), 1u);
        EXPECT_EQ(g_reports[0], "Trying to construct something that isn't a function");
        EXPECT_EQ(g_ctor.calls, 0);
    }
    // No constructor argument at all: nothing is read past the arguments.
    g_reports.clear();
    // With an empty list the row gets a null argument pointer, so even a look at the first
    // argument before checking the count would crash.
    Call("@@NewKWLObject@@", &m_result, nullptr, nullptr, {});
    Keep(m_result.obj);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "Trying to construct something that isn't a function");
}

// An unset constructor raises a ReferenceError that compiled try/catch can
// catch; nothing is left on the root stack.
TEST_F(InternalNew, MissingConstructorThrowsAReferenceError) {
    int depth = RootStack_Depth();
    bool thrown = false;
    try {
        // An unset value is treated differently from the number and the struct in the test above:
        // it raises an exception that script code can catch and makes no plain report.
        Call("@@NewKWLObject@@", &m_result, nullptr, nullptr, {Unset()});
    } catch (ZBKWLException& e) {
        thrown = true;
        // The error object is read inside the handler, while the exception that carries it still
        // exists.
        ZBObjectBase* error = e.GetValue()->obj;
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(Text(error->FindVarByName("message")), "Trying to find a constructor which does not exist");
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(RootStack_Depth(), depth);
    // The exception may leave the new struct in the result cell. The kind can be relied on because
    // Call set the cell to undefined before the row ran.
    if (Value_Kind(&m_result) == VALUE_OBJECT) Keep(m_result.obj);
}

// A report that unwinds out of the constructor leaves the root stack and the
// pending-new counter as they were.
RValue* kwl_Script_InternalTestThrows(ZBObjectBase*, ZBObjectBase*, RValue* result, int, RValue**) {
    Error_ReportRuntime("constructor failed");
    return result;
}

TEST_F(InternalNew, UnwindingRestoresRootStackAndCounter) {
    // Turns a report into a C++ exception, so the report made inside the constructor unwinds
    // through the row and tests its cleanup.
    Error_SetReportHandler(ThrowReport);
    auto* method = new CScriptRef();
    Keep(method);
    method->compiledRoutine = reinterpret_cast<void*>(&kwl_Script_InternalTestThrows);
    // The flag is needed here: without it the row would report first, and that report would throw
    // before the constructor was reached.
    method->flags |= kObjectFlagConstructor;
    int depth = RootStack_Depth();
    int32_t pending = g_PendingNew;
    EXPECT_THROW(Call("@@NewKWLObject@@", &m_result, nullptr, nullptr, {Object(method)}), ScriptError);
    EXPECT_EQ(RootStack_Depth(), depth);
    EXPECT_EQ(g_PendingNew, pending);
    if (Value_Kind(&m_result) == VALUE_OBJECT) Keep(m_result.obj);
}

TEST_F(InternalNew, NewThroughAFunctionObjectsConstructHook) {
    ZBObjectBase* constructible = Keep(FunctionObject_Create(nullptr, 2, true));
    // The third argument of FunctionObject_Create decides the outcome: made with true the function
    // object can construct, made with false it is refused below.
    Call("@@new@@", &m_result, nullptr, nullptr, {Object(constructible), Real(1)});
    ASSERT_EQ(Value_Kind(&m_result), VALUE_OBJECT);
    ZBObjectBase* made = Keep(m_result.obj);
    EXPECT_STREQ(made->className, "Object");
    EXPECT_TRUE(g_reports.empty());

    ZBObjectBase* plain = Keep(FunctionObject_Create(nullptr, 0, false));
    Call("@@new@@", &m_result, nullptr, nullptr, {Object(plain)});
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "Trying to construct something that does not have a constructor");
    g_reports.clear();
    Call("@@new@@", &m_result, nullptr, nullptr, {Real(4)});
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "Trying to construct something which isn't an object");
}

TEST_F(InternalNew, FunctionObjectShape) {
    ZBObjectBase* f = Keep(FunctionObject_Create(nullptr, 3, true));
    EXPECT_EQ(f->kind, OBJECT_KIND_METHOD);
    EXPECT_STREQ(f->className, "Function");
    EXPECT_EQ(f->prototype, FunctionPrototype_Get());
    EXPECT_STREQ(f->prototype->className, "[[Method]]");
    EXPECT_EQ(f->prototype->kind, OBJECT_KIND_PROTOTYPE);
    EXPECT_NE(f->flags & kObjectFlagConstructor, 0);
    ASSERT_NE(f->FindVarByName("length"), nullptr);
    // Read through Value_AsReal, so the check holds for whichever numeric kind the length is
    // stored as. It is the second argument given to FunctionObject_Create.
    EXPECT_EQ(Value_AsReal(f->FindVarByName("length")), 3);
    EXPECT_NE(f->prototype->FindVarByName("toString"), nullptr);
}

// ---- instances ----

ZBObjectBase* g_first = nullptr;
// An object waiting for a pending change, kept apart from g_first so that a result shows which
// visitor supplied it.
ZBObjectBase* g_pending = nullptr;
ZBObjectBase* g_byId = nullptr;

// The visitors offer at most one instance, so the callback's answer on whether to go on can be
// ignored.
void VisitRoom(bool (*fn)(ZBObjectBase*, void*), void* user) {
    if (g_first != nullptr) fn(g_first, user);
}
void VisitObject(int32_t objectIndex, bool (*fn)(ZBObjectBase*, void*), void* user) {
    if (objectIndex == 3 && g_first != nullptr) fn(g_first, user);
}
void VisitPending(int32_t objectIndex, bool (*fn)(ZBObjectBase*, void*), void* user) {
    if (objectIndex == 4 && g_pending != nullptr) fn(g_pending, user);
}
ZBObjectBase* FindById(int32_t id) { return id == 100007 ? g_byId : nullptr; }
bool HasRoom() { return true; }

TEST_F(InternalInstances, GetInstanceTakesTheFirstInstanceATargetDenotes) {
    InstanceDirectory saved = g_Instances;
    // Emptied first, so that no entry of the real directory stays in use besides the five set
    // below.
    g_Instances = InstanceDirectory{};
    g_Instances.forEachInRoom = VisitRoom;
    g_Instances.forEachOfObject = VisitObject;
    g_Instances.forEachPendingChange = VisitPending;
    g_Instances.findById = FindById;
    g_Instances.hasRoom = HasRoom;
    ZBObjectBase* self = NewStruct();
    ZBObjectBase* other = NewStruct();
    g_first = NewStruct();
    g_pending = NewStruct();
    g_byId = NewStruct();

    struct Case {
        double target;
        ZBObjectBase* expected;
    } cases[] = {
        {-1, self}, {-2, other}, {-3, g_first}, {3, g_first}, {4, g_pending},
        {5, nullptr},  // an object with no instance
        {100007, g_byId}, {100008, nullptr}, {-4, nullptr},
    };
    for (const Case& c : cases) {
        Call("@@GetInstance@@", &m_result, self, other, {Real(c.target)});
        // A target without an instance gives a null object reference and not undefined, so the
        // kind is the same for hits and misses.
        EXPECT_EQ(Value_Kind(&m_result), VALUE_OBJECT) << c.target;
        EXPECT_EQ(m_result.obj, c.expected) << c.target;
    }
    g_Instances = saved;
}

// ---- text ----

TEST_F(InternalText, StructTextListsMembers) {
    Call("@@NewObject@@", &m_result, nullptr, nullptr, {});
    ZBObjectBase* empty = Keep(m_result.obj);
    RValue text{};
    Value_InitUndefined(&text);
    Struct_ToText(&text, empty);
    // The opening brace brings a space after it and the closing one a space before it, so with no
    // members between them two spaces remain.
    EXPECT_EQ(Text(&text), "{  }");

    RValue name = vt::Text("a");
    RValue word = vt::Text("w");
    RValue bname = vt::Text("b");
    Call("@@NewObject@@", &m_result, nullptr, nullptr, {name, Real(1), bname, word});
    Value_Free(&name);
    Value_Free(&word);
    Value_Free(&bname);
    ZBObjectBase* s = Keep(m_result.obj);
    Struct_ToText(&text, s);
    std::string t = Text(&text);
    // Only the two ends are compared by position. The members are searched for, so the test does
    // not depend on the order in which the struct lists them.
    EXPECT_EQ(t.substr(0, 2), "{ ");
    EXPECT_EQ(t.substr(t.size() - 2), " }");
    EXPECT_NE(t.find("a : 1"), std::string::npos) << t;
    // A string member is written in quotes, while the number above stands bare.
    EXPECT_NE(t.find("b : \"w\""), std::string::npos) << t;

    // A struct that holds itself.
    RValue* cell = s->GetOrCreateVarByName("me");
    Value_InitObject(cell, s);
    Struct_ToText(&text, s);
    // The inner occurrence of the struct is replaced by a warning text. Without that stop the
    // conversion would descend into the same struct without end.
    EXPECT_NE(Text(&text).find("me : \"Warning: recursive struct found\""), std::string::npos) << Text(&text);
    // The reference to itself is taken out before the fixture frees the struct.
    Value_InitUndefined(cell);
    Value_Free(&text);
}

TEST_F(InternalText, RootPrototypeHasToString) {
    // Whoever makes it first: the root prototype has its "toString" without
    // the object layer's ObjectPrototype_Create. (One made by an earlier case
    // may hold it under names since emptied; a game change forgets it too.)
    Object_ForgetRootPrototype();
    // SetUp has already asked for the root prototype, so only after the call above does this one
    // make it anew and show what a fresh one holds.
    ZBObjectBase* root = Object_GetRootPrototype();
    EXPECT_EQ(root->kind, OBJECT_KIND_PROTOTYPE);
    EXPECT_STREQ(root->className, "Object");
    EXPECT_EQ(root->prototype, nullptr);
    EXPECT_NE(root->flags & kObjectFlagExtensible, 0u);
    RValue* cell = root->FindVarByName("toString");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->flags, kPropertyBuiltin);
    ASSERT_TRUE(JS_IsCallable(cell));
    EXPECT_TRUE(FunctionObject_Is(cell->obj));
    EXPECT_EQ(ObjectPrototype_Create(), root);  // made once
    // The same cell as before, so the later ObjectPrototype_Create neither made a second root nor
    // moved the member.
    EXPECT_EQ(root->FindVarByName("toString"), cell);
}

}  // namespace
