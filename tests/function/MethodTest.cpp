// Method values (method, method_call, method_get_index, method_get_self) and
// weak references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Code_Call.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Script.h"
#include "runner/function/Function_Method.h"
#include "tests/code/FakeInstances.h"
#include "tests/function/MathTestSupport.h"
#include "tests/code/ScriptTable.h"

namespace {

using namespace corefn;
using vt::Real;

// What the last call of the recording script saw.
struct Seen {
    // Kept only for comparing addresses; it is neither owned nor followed.
    ZBObjectBase* self = nullptr;
    std::vector<double> args;
} g_seen;

// Records the self and arguments it was called with, replacing the previous call's, so a call
// without arguments leaves an empty list. It reads the number field directly, so tests must pass
// reals. The result is the argument count, which lets a caller check that the script's result came
// back through method_call.
RValue* CfRecorder(ZBObjectBase* self, ZBObjectBase*, RValue* result, int argc, RValue** argv) {
    g_seen.self = self;
    g_seen.args.clear();
    for (int i = 0; i < argc; ++i) g_seen.args.push_back(argv[i]->real);
    Value_InitReal(result, argc);
    return result;
}
// Ties the name to the routine before any test runs, so that SetUp can add the code by name alone.
const CompiledCodeRegistrar kRecorderRow("cf_Recorder", CfRecorder);

// Grows the array it was called with before it reads its arguments.
RValue* g_growArray = nullptr;
// Appends 64 zeros to the array behind g_growArray, then sums its arguments. The order matters:
// summing first would not show whether the arguments survive the growth.
RValue* CfGrower(ZBObjectBase*, ZBObjectBase*, RValue* result, int argc, RValue** argv) {
    RValue filler = vt::Real(0);
    // The length is read anew on each pass, so every write lands one past the current end.
    for (int32_t i = 0; i < 64; ++i) Value_SetArrayElement(g_growArray, &filler, nullptr, g_growArray->arr->length);
    double sum = 0;
    for (int i = 0; i < argc; ++i) sum += argv[i]->real;
    Value_InitReal(result, sum);
    return result;
}
const CompiledCodeRegistrar kGrowerRow("cf_Grower", CfGrower);

class MethodBuiltins : public CoreFixture {
protected:
    // The script table, code table, statics and method cache are global, so each is emptied before
    // the recorder is added. Otherwise a cached method or script index from an earlier test could
    // be found again.
    void SetUp() override {
        CoreFixture::SetUp();
        scripttable::Clear();
        Code_FreeTable();
        Call_ResetStatics();
        Method_ClearCache();
        int32_t code = Code_AddCompiled("cf_Recorder");
        // The script's index within its table is not yet callable by number; adding
        // kFunctionIdScriptBase turns it into a function id, distinct from the built-ins' row
        // numbers.
        m_script = scripttable::Add("cf_Recorder", Code_GetByIndex(code), code);
        m_scriptId = Real(kFunctionIdScriptBase + m_script);
        g_seen = Seen();
    }
    // Reverses the nesting of SetUp: the tables and cache are emptied first, and the base fixture
    // is torn down last.
    void TearDown() override {
        Method_ClearCache();
        scripttable::Clear();
        Code_FreeTable();
        Call_ResetStatics();
        CoreFixture::TearDown();
    }
    // The world and the fixture free instances and structs directly, where
    // the collector would keep them while a method bound to them lives. A
    // bound method is freed with the fixture's objects, so none is left to
    // mark them after they are gone (a later test's collection would).
    void FreeAtEnd(const Result& method) {
        // A refused call leaves an undefined result with no object to hand over, so only objects
        // are queued.
        if (method.kind() == VALUE_OBJECT) m_objects.push_back(method.v.obj);
    }
    // Views a result as the method object it holds. The kind is checked because the cast is right
    // for OBJECT_KIND_METHOD alone. The pointer is borrowed from the result.
    CScriptRef* MethodOf(const Result& r) {
        EXPECT_EQ(r.kind(), VALUE_OBJECT);
        EXPECT_EQ(r.v.obj->kind, OBJECT_KIND_METHOD);
        return static_cast<CScriptRef*>(r.v.obj);
    }
    int32_t m_script = -1;
    RValue m_scriptId;
};

TEST_F(MethodBuiltins, UnboundMethodsAreCachedBoundOnesAreNew) {
    Result a = CallWith("method", {vt::Undefined(), m_scriptId});
    Result b = CallWith("method", {vt::Undefined(), m_scriptId});
    // The same function id without a self yields the same object, not merely an equal one.
    EXPECT_EQ(a.v.obj, b.v.obj);
    EXPECT_EQ(MethodOf(a)->boundSelf.kind, VALUE_UNSET);
    EXPECT_STREQ(MethodOf(a)->name, "cf_Recorder");
    EXPECT_NE(MethodOf(a)->statics, nullptr);

    RValue s = vt::Object(NewStruct());
    // With a self, two identical calls must give two objects, so both are queued for freeing.
    Result c = CallWith("method", {s, m_scriptId});
    Result d = CallWith("method", {s, m_scriptId});
    FreeAtEnd(c);
    FreeAtEnd(d);
    EXPECT_NE(c.v.obj, d.v.obj);
    EXPECT_EQ(MethodOf(c)->boundSelf.obj, s.obj);
    // Statics belong to the script: the bound method shares them with the unbound one.
    EXPECT_EQ(MethodOf(c)->statics, MethodOf(a)->statics);

    // Rebinding a method bound elsewhere keeps its name and statics.
    RValue t = vt::Object(NewStruct());
    // The second argument is a method already bound to s, not a function id. The new method takes
    // its function from it but its self from t.
    Result e = CallWith("method", {t, c.v});
    FreeAtEnd(e);
    EXPECT_EQ(MethodOf(e)->boundSelf.obj, t.obj);
    EXPECT_STREQ(MethodOf(e)->name, "cf_Recorder");
    EXPECT_EQ(MethodOf(e)->statics, MethodOf(c)->statics);

    // Calling it runs the script on the bound struct.
    CallWith("method_call", {e.v});
    EXPECT_EQ(g_seen.self, t.obj);
    EXPECT_TRUE(vt::g_reports.empty());
}

TEST_F(MethodBuiltins, BuiltinsBecomeFunctionObjectsWithTheirLength) {
    Result f = CallWith("method", {vt::Undefined(), Real(RowOf("clamp"))});
    CScriptRef* ref = MethodOf(f);
    RValue* length = ref->FindVarByName("length");
    ASSERT_NE(length, nullptr);
    // The value comes from the argument count in the registry, which is 3 for clamp.
    EXPECT_EQ(Value_AsReal(length), 3.0);
    // The array's elements become the arguments: clamp of 5 between 0 and 2 gives 2.
    Result called = CallWith("method_call", {f.v, vt::ArrayOf(NewArray({Real(5), Real(0), Real(2)}))});
    EXPECT_EQ(called.real(), 2.0);
    Result index = CallWith("method_get_index", {f.v});
    // The index is a typed script reference rather than a plain number, even for a built-in, whose
    // reference index is its registry row.
    EXPECT_EQ(index.kind(), VALUE_REF);
    EXPECT_EQ(Value_RefType(&index.v), REF_SCRIPT);
    EXPECT_EQ(Value_RefIndex(&index.v), RowOf("clamp"));
    // It has no name of its own, so it prints as the bare word "function".
    EXPECT_EQ(ref->name, nullptr);
    // Names of nothing give undefined.
    EXPECT_EQ(CallWith("method", {vt::Undefined(), Real(-1)}).kind(), VALUE_UNDEFINED);
    // SetUp added a single script, so there is none at index 999.
    EXPECT_EQ(CallWith("method", {vt::Undefined(), Real(kFunctionIdScriptBase + 999)}).kind(), VALUE_UNDEFINED);
    EXPECT_EQ(CallWith("method", {vt::Undefined(), Real(0x1000000 | 0x7FFFFF)}).kind(), VALUE_UNDEFINED);
}

TEST_F(MethodBuiltins, MethodCallPassesTheChosenElements) {
    Result m = CallWith("method", {vt::Undefined(), m_scriptId});
    RValue arr = vt::ArrayOf(NewArray({Real(1), Real(2), Real(3)}));
    struct Row {
        // What follows the method in the call: nothing, an array, or an array with an offset and a
        // count.
        std::vector<RValue> extra;
        std::vector<double> passed;
    };
    // A negative offset counts from the end and a negative count walks backwards: offset -1 starts
    // at 3, and count -2 then passes 3 and 2. Too large a count stops at the last element, so 10
    // still passes three. An offset of -9 reaches before the array and starts at the first
    // element, giving 1 and 2.
    const Row rows[] = {
        {{}, {}},
        {{arr}, {1, 2, 3}},
        {{arr, Real(1)}, {2, 3}},
        {{arr, Real(-1), Real(-2)}, {3, 2}},
        {{arr, Real(0), Real(10)}, {1, 2, 3}},
        {{arr, Real(3), Real(-1)}, {}},   // the walk visits only elements inside the array
        {{arr, Real(-9), Real(2)}, {1, 2}},
    };
    for (const Row& row : rows) {
        std::vector<RValue> args{m.v};
        args.insert(args.end(), row.extra.begin(), row.extra.end());
        Result r = CallWith("method_call", args);
        EXPECT_EQ(g_seen.args, row.passed);
        // The recorder returns its argument count, so this also proves that the script's result is
        // handed back.
        EXPECT_EQ(r.real(), double(row.passed.size()));
    }
    EXPECT_TRUE(vt::g_reports.empty());
    // Two refusals in the order their messages are checked: no method at all, then a number where
    // the array belongs.
    CallWith("method_call", {});
    CallWith("method_call", {m.v, Real(1)});
    ASSERT_EQ(vt::g_reports.size(), 2u);
    EXPECT_EQ(vt::g_reports[0], "method_call : wrong number of arguments");
    EXPECT_EQ(vt::g_reports[1], "method_call : argument 1 must be an array");
}

TEST_F(MethodBuiltins, ACalleeThatGrowsTheArrayStillReadsItsArguments) {
    int32_t code = Code_AddCompiled("cf_Grower");
    int32_t script = scripttable::Add("cf_Grower", Code_GetByIndex(code), code);
    Result m = CallWith("method", {vt::Undefined(), Real(kFunctionIdScriptBase + script)});
    RValue arr = vt::ArrayOf(NewArray({Real(1), Real(2), Real(3)}));
    // The script reaches the array through this global, so it grows the very array whose elements
    // were passed as its arguments.
    g_growArray = &arr;
    // Growing may move the elements to new storage, so arguments pointing into the old storage
    // would be left dangling. A sum of 1 + 2 + 3 shows that they still hold their values.
    EXPECT_EQ(CallWith("method_call", {m.v, arr}).real(), 6.0);
    // Three elements plus the 64 appended; this confirms that the growth took place.
    EXPECT_EQ(arr.arr->length, 67);
}

TEST_F(MethodBuiltins, IndexAndSelfTakeMethodsApart) {
    fakeinst::World world;
    world.AddObject("oThing");
    ZBObjectBase* inst = world.Create(0);
    // An instance is named here by its numeric id, whereas a struct is passed as an object.
    Result onInstance = CallWith("method", {Real(world.IdOf(inst)), m_scriptId});
    FreeAtEnd(onInstance);
    Result self = CallWith("method_get_self", {onInstance.v});
    // The self of an instance-bound method comes back as an instance reference; a struct-bound
    // one, below, returns the struct itself.
    ASSERT_EQ(self.kind(), VALUE_REF);
    EXPECT_EQ(Value_RefType(&self.v), REF_INSTANCE);
    EXPECT_EQ(Value_RefIndex(&self.v), world.IdOf(inst));
    Result index = CallWith("method_get_index", {onInstance.v});
    EXPECT_EQ(Value_RefIndex(&index.v), kFunctionIdScriptBase + m_script);

    RValue s = vt::Object(NewStruct());
    Result onStruct = CallWith("method", {s, m_scriptId});
    FreeAtEnd(onStruct);
    EXPECT_EQ(CallWith("method_get_self", {onStruct.v}).v.obj, s.obj);
    EXPECT_EQ(CallWith("method_get_self", {CallWith("method", {vt::Undefined(), m_scriptId}).v}).kind(),
              VALUE_UNDEFINED);
    // A plain number is turned down without a report, unlike the array below.
    EXPECT_EQ(CallWith("method_get_index", {Real(3)}).kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(vt::g_reports.empty());
    CallWith("method_get_index", {vt::ArrayOf(NewArray())});
    ASSERT_EQ(vt::g_reports.size(), 1u);
    EXPECT_EQ(vt::g_reports[0], "unhandled type for JS_IsCallable 2");
}

TEST_F(MethodBuiltins, UnknownInstancesAreReportedExceptTheSilentId) {
    // The world holds no instances, so the id below cannot be found.
    fakeinst::World world;
    Result r = CallWith("method", {Real(123456), m_scriptId});
    EXPECT_EQ(r.kind(), VALUE_UNDEFINED);
    ASSERT_EQ(vt::g_reports.size(), 1u);
    EXPECT_EQ(vt::g_reports[0], "Unable to find instance for id 123456");
    Result silent = CallWith("method", {Real(-16), m_scriptId});
    // This id is not an error: it gives an unbound method and adds no report, so the count stays
    // at one.
    EXPECT_EQ(MethodOf(silent)->boundSelf.kind, VALUE_UNSET);
    EXPECT_EQ(vt::g_reports.size(), 1u);
}

TEST_F(MethodBuiltins, WeakReferencesFollowTheirTarget) {
    // This struct is freed partway through the test, so it is made by a different call from the
    // one that outlives the checks.
    ZBObjectBase* target = vt::NewPlainStruct();
    ZBObjectBase* other = NewStruct();
    Result dead = CallWith("weak_ref_create", {vt::Object(target)});
    Result alive = CallWith("weak_ref_create", {vt::Object(other)});
    ASSERT_EQ(dead.v.obj->kind, OBJECT_KIND_WEAK_REF);
    EXPECT_EQ(CallWith("weak_ref_alive", {dead.v}).real(), 1.0);
    GC_FreeObject(target, false);  // as the collector frees it
    // A dead target still gives a proper boolean; undefined is kept for arguments that aren't weak
    // references.
    EXPECT_EQ(CallWith("weak_ref_alive", {dead.v}).kind(), VALUE_BOOL);
    EXPECT_EQ(CallWith("weak_ref_alive", {dead.v}).real(), 0.0);
    EXPECT_EQ(CallWith("weak_ref_alive", {Real(1)}).kind(), VALUE_UNDEFINED);

    RValue mixed = vt::ArrayOf(NewArray({dead.v, Real(1)}));
    RValue weak = vt::ArrayOf(NewArray({dead.v, alive.v}));
    // One element that isn't a weak reference makes the whole answer undefined, provided the walk
    // reaches it.
    EXPECT_EQ(CallWith("weak_ref_any_alive", {mixed}).kind(), VALUE_UNDEFINED);
    EXPECT_EQ(CallWith("weak_ref_any_alive", {weak}).real(), 1.0);
    // Offset 0 and count 1 look at the dead reference alone, so the live one after it doesn't
    // count.
    EXPECT_EQ(CallWith("weak_ref_any_alive", {weak, Real(0), Real(1)}).real(), 0.0);
    // The walk ends before the plain number, so the mixed array gives an ordinary answer here.
    EXPECT_EQ(CallWith("weak_ref_any_alive", {mixed, Real(0), Real(1)}).real(), 0.0);
    // Offset 2 equals the length, so there is nothing to look at and the result is undefined.
    EXPECT_EQ(CallWith("weak_ref_any_alive", {weak, Real(2)}).kind(), VALUE_UNDEFINED);
    // The live reference sits at index 1 and would make this 1. So a negative offset isn't counted
    // from the end here, as it is in method_call.
    EXPECT_EQ(CallWith("weak_ref_any_alive", {weak, Real(-1), Real(2)}).real(), 0.0);
    EXPECT_TRUE(vt::g_reports.empty());

    fakeinst::World world;
    // Six refused calls, in the same order as the expected messages. The world has no instances,
    // so the id in the second one matches nothing.
    CallWith("weak_ref_create", {});
    CallWith("weak_ref_create", {Real(999999)});
    CallWith("weak_ref_alive", {dead.v, dead.v});
    CallWith("weak_ref_any_alive", {Real(1)});
    CallWith("weak_ref_any_alive", {});
    CallWith("weak_ref_any_alive", {vt::ArrayOf(NewArray())});
    const char* expected[] = {"incorrect number of arguments to weak_ref_create",
                              "invalid argument passed to weak_ref_create",
                              "incorrect number of arguments to weak_ref_alive",
                              "first argument to weak_ref_any_alive is not an array",
                              "incorrect number of arguments to weak_ref_any_alive",
                              "array passed to weak_ref_any_alive is invalid"};
    ASSERT_EQ(vt::g_reports.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(vt::g_reports[i], expected[i]);
    // The weak reference objects themselves are handed to the fixture for freeing, not their
    // targets.
    m_objects.push_back(dead.v.obj);
    m_objects.push_back(alive.v.obj);
}

TEST_F(MethodBuiltins, CallableChecks) {
    Result m = CallWith("method", {vt::Undefined(), m_scriptId});
    EXPECT_EQ(CallWith("is_callable", {m.v}).real(), 1.0);
    EXPECT_EQ(CallWith("is_callable", {m_scriptId}).real(), 1.0);
    // A built-in's row number is a function id as well, so it is callable without being wrapped in
    // a method.
    EXPECT_EQ(CallWith("is_callable", {Real(RowOf("abs"))}).real(), 1.0);
    EXPECT_EQ(CallWith("is_callable", {Real(kFunctionIdScriptBase + 500)}).real(), 0.0);
    // Being callable isn't enough: a bare function id can be called but is not a method value.
    EXPECT_EQ(CallWith("is_method", {m_scriptId}).real(), 0.0);
    EXPECT_EQ(CallWith("is_method", {m.v}).real(), 1.0);
    EXPECT_EQ(Method_GetFunctionId(&m.v), kFunctionIdScriptBase + m_script);
}

// The reader of a callable argument: a method value is handed back as it is;
// a function id or a script reference becomes the unbound method that
// `method` makes for it; anything else is refused with the argument's own
// index in the message.
TEST_F(MethodBuiltins, ArgGetMethodTakesMethodsAndFunctionIds) {
    Result made = CallWith("method", {vt::Undefined(), m_scriptId});
    RValue scriptRef;
    // The reference carries the complete function id, script base included, not the bare index in
    // the script table.
    Value_InitRefTyped(&scriptRef, REF_SCRIPT, kFunctionIdScriptBase + m_script);
    RValue args[] = {made.v, m_scriptId, scriptRef, vt::Int32(RowOf("clamp")), vt::Undefined()};
    // The reader is called directly, outside any built-in, so there is no name to report; the
    // message below then says "Unknown Function".
    g_CurrentBuiltin = nullptr;

    // Compares addresses: the argument itself is returned, not a copy or a new method.
    EXPECT_EQ(Arg_GetMethod(args, 0, nullptr, nullptr), &args[0]);
    for (int i : {1, 2}) {
        RValue* method = Arg_GetMethod(args, i, nullptr, nullptr);
        ASSERT_NE(method, nullptr) << i;
        EXPECT_EQ(method->obj, made.v.obj) << i;  // the cached unbound method
    }
    RValue* builtin = Arg_GetMethod(args, 3, nullptr, nullptr);
    ASSERT_NE(builtin, nullptr);
    // Unbound methods of built-ins are cached too, so the reader and `method` arrive at the same
    // object. The id is also accepted as a 32-bit integer, not just as a real.
    EXPECT_EQ(builtin->obj, CallWith("method", {vt::Undefined(), Real(RowOf("clamp"))}).v.obj);
    EXPECT_TRUE(vt::g_reports.empty());

    EXPECT_EQ(Arg_GetMethod(args, 4, nullptr, nullptr), nullptr);
    // The number is the index passed in, counted from zero, unlike the numbers in the argument
    // type errors of min and floor.
    EXPECT_EQ(vt::g_reports, (std::vector<std::string>{"Unknown Function :: argument 4 is neither a method or a function"}));
}

}  // namespace
