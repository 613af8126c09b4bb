// The bytecode interpreter on hand-assembled code: arithmetic and returns,
// locals and loops, `with`, try/catch/finally through nested script calls,
// the array index limits, errors with their source lines, and malformed
// bytecode refused before anything runs.
#include <gtest/gtest.h>
#include <string.h>
#include <sys/mman.h>

#include <cmath>

#include <list>
#include <optional>
#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Internal.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Property.h"
#include "runner/code/Code_Save.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/VM_Exec.h"
#include "runner/code/VM_Internal.h"
#include "runner/code/Variable_BuiltIn.h"
#include "tests/code/FakeInstances.h"
#include "tests/code/ValueFixtures.h"
#include "tests/code/ScriptTable.h"
#include "tests/code/SaveBytes.h"
#include "tests/code/DebugClock.h"
#include "tests/support/ConsoleSink.h"
#include "tests/support/BytecodeDump.h"

namespace {

using namespace vt;

constexpr uint32_t D = VM_TYPE_DOUBLE, I = VM_TYPE_INT, V = VM_TYPE_VARIABLE, S = VM_TYPE_STRING, E = VM_TYPE_IMMEDIATE;

// Writes instructions the way the compiler lays them out.
struct Asm {
    std::vector<uint8_t> bytes;

    int32_t Here() const { return static_cast<int32_t>(bytes.size()); }
    void Word(uint32_t w) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    }
    void I32(int32_t v) { Word(static_cast<uint32_t>(v)); }
    void F64(double d) {
        uint64_t bits;
        memcpy(&bits, &d, 8);
        Word(static_cast<uint32_t>(bits));
        Word(static_cast<uint32_t>(bits >> 32));
    }
    void Op(uint32_t byte, uint32_t t1, uint32_t t2 = 0, uint32_t low = 0) {
        Word(byte << 24 | t2 << 20 | t1 << 16 | (low & 0xFFFF));
    }
    void PushI(int32_t v) { Op(0x84, I, 0, static_cast<uint32_t>(v)); }
    void PushD(double d) {
        Op(0xC0, D);
        F64(d);
    }
    void PushS(int32_t index) {
        Op(0xC0, S);
        I32(index);
    }
    void Conv(uint32_t from, uint32_t to) { Op(0x07, from, to); }
    void Ret(uint32_t t) { Op(0x9C, t); }
    void Exit() { Op(0x9D, 0); }
    void Popz(uint32_t t) { Op(0x9E, t); }
    void Set(int kind, uint32_t right, uint32_t left) { Op(0x15, right, left, static_cast<uint32_t>(kind) << 8); }
    // A jump to an offset; Patch fixes one written before its target was known.
    void Jump(uint32_t byte, int32_t target) {
        Word(byte << 24 | (static_cast<uint32_t>((target - Here()) / 4) & 0x7FFFFF));
    }
    void Patch(int32_t at, int32_t target) {
        uint32_t w;
        memcpy(&w, &bytes[static_cast<size_t>(at)], 4);
        w = (w & 0xFF800000u) | (static_cast<uint32_t>((target - at) / 4) & 0x7FFFFF);
        memcpy(&bytes[static_cast<size_t>(at)], &w, 4);
    }
    void Call(int32_t id, int argc) {
        Op(0xD9, I, 0, static_cast<uint32_t>(argc));
        I32(id);
    }
    // A variable of an immediate scope, no index.
    void PushVar(int scope, int32_t id) {
        Op(0xC0, V, 0, static_cast<uint32_t>(scope));
        I32(static_cast<int32_t>(0xA0000000u | static_cast<uint32_t>(id)));
    }
    void PopVar(int scope, int32_t id) {
        Op(0x45, V, V, static_cast<uint32_t>(scope));
        I32(static_cast<int32_t>(0xA0000000u | static_cast<uint32_t>(id)));
    }
    void Break(int sub) { Op(0xFF, 0xF, 0xF, static_cast<uint32_t>(sub)); }
};

void DeleteVar(Asm& a, int scope, int32_t id);

int32_t RowId(const char* name) {
    int32_t id = -1;
    if (!Function_FindIdByName(name, &id) || id >= Builtin_Count()) return -1;
    return id;
}

// Counts its calls; registered once for the program.
int g_sideEffects = 0;
void F_SideEffect(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    ++g_sideEffects;
    Value_InitReal(result, 1);
}

class Interpreter : public ValueFixture {
protected:
    void SetUp() override {
        ValueFixture::SetUp();
        if (RowId("@@NewKWLObject@@") < 0) Internal_RegisterBuiltins();
        if (RowId("vmtest_side_effect") < 0) Builtin_Register("vmtest_side_effect", F_SideEffect, -1);
        m_savedMode = Code_GetMode();
        Code_SetMode(CODE_MODE_BYTECODE);
        static const char* const kStrings[] = {"ab", "cd", "2.9", "7", "x", "", "callstack"};
        VM_SetStringTable(kStrings, 7);
        g_sideEffects = 0;
        m_self = NewStruct();
        m_x = Variable_GetMemberId(nullptr, "vmtest_x");
        m_y = Variable_GetMemberId(nullptr, "vmtest_y");
    }
    void TearDown() override {
        g_ErrorsThrow = false;
        Code_SetMode(m_savedMode);
        VM_SetStringTable(nullptr, 0);
        Source_ForgetTables();
        EXPECT_EQ(g_StackTraceHead, nullptr);
        EXPECT_EQ(VM_FrameDepth(), 0);
        ValueFixture::TearDown();
    }

    // A code entry over a copy of the assembled bytes.
    CCode* Entry(const Asm& a, const char* name = "vmtest_code", int32_t locals = 0) {
        CCode* entry = Code_GetByIndex(Code_Add(Code_Count(), 1));
        entry->name = name;
        auto* buffer = new VMBuffer();
        buffer->size = a.Here();
        buffer->code = static_cast<uint8_t*>(MEM_ALLOC(a.bytes.size() + 1));
        memcpy(buffer->code, a.bytes.data(), a.bytes.size());
        buffer->ownsCode = true;
        buffer->localsCount = locals;
        entry->bytecode = buffer;
        return entry;
    }
    // Runs an entry on m_self; the result as left by the code.
    RValue Run(CCode* entry, std::vector<RValue> args = {}) {
        RValue result = Undefined();
        VM_ExecCode(entry, m_self, m_self, &result, nullptr, static_cast<int>(args.size()), args.data());
        for (RValue& v : args) Value_Free(&v);
        return result;
    }
    // with (target) vmtest_side_effect(), the target pushed by the code in a.
    CCode* WithBlock(Asm& a) {
        a.Op(0xBA, 0, 0, 0);
        int32_t pushenv = a.Here() - 4;
        a.Call(RowId("vmtest_side_effect"), 0);
        a.Popz(VM_TYPE_VARIABLE);
        int32_t popenv = a.Here();
        a.Jump(0xBB, pushenv + 4);
        a.Patch(pushenv, popenv);
        a.Exit();
        return Entry(a);
    }
    double Member(ZBObjectBase* object, int32_t id) {
        RValue* cell = object->FindVarById(id);
        return cell != nullptr ? Value_AsReal(cell) : -12345;
    }

    CodeMode m_savedMode = CODE_MODE_NONE;
    ZBObjectBase* m_self = nullptr;
    int32_t m_x = 0;
    int32_t m_y = 0;
};

// ---- arithmetic and returns ----

struct ArithmeticCase {
    const char* what;
    void (*emit)(Asm&);
    uint32_t kind;  // of the result
    double expected;
};

TEST_F(Interpreter, OperatorsGiveTheirTypedResults) {
    const ArithmeticCase cases[] = {
        {"2 + 3 as ints", [](Asm& a) { a.PushI(2); a.PushI(3); a.Op(0x0C, I, I); a.Ret(I); }, VALUE_REAL, 5},
        {"0 - 1 as ints", [](Asm& a) { a.PushI(0); a.PushI(1); a.Op(0x0D, I, I); a.Conv(I, V); a.Ret(V); }, VALUE_REAL, -1},
        {"7.5 - 5 as values", [](Asm& a) { a.PushD(7.5); a.Conv(D, V); a.PushI(5); a.Conv(I, V); a.Op(0x0D, V, V); a.Ret(V); }, VALUE_REAL, 2.5},
        {"int + int value stays int32", [](Asm& a) { a.PushI(4); a.PushI(6); a.Op(0x0C, I, I); a.Ret(I); }, VALUE_REAL, 10},
        {"7.5 rem 2.0", [](Asm& a) { a.PushD(7.5); a.PushD(2.0); a.Op(0x0A, D, D); a.Ret(D); }, VALUE_REAL, 3},
        {"7.5 mod 2.0", [](Asm& a) { a.PushD(7.5); a.PushD(2.0); a.Op(0x0B, D, D); a.Ret(D); }, VALUE_REAL, 1.5},
        {"1.0 + the text 2.9", [](Asm& a) { a.PushD(1.0); a.PushS(2); a.Op(0x0C, S, D); a.Ret(D); }, VALUE_REAL, 3},
        {"1 + the text 7", [](Asm& a) { a.PushI(1); a.PushS(3); a.Op(0x0C, S, I); a.Ret(I); }, VALUE_REAL, 8},
        {"-8 >> 1.0 unsigned", [](Asm& a) { a.PushI(-8); a.PushD(1.0); a.Op(0x14, D, I); a.Ret(D); }, VALUE_REAL, 4294967292.0},
        {"4.0 or true", [](Asm& a) { a.PushD(4.0); a.Op(0xC0, VM_TYPE_BOOL); a.I32(1); a.Op(0x0F, VM_TYPE_BOOL, D); a.Ret(D); }, VALUE_REAL, 5},
        {"1.0 == 1.0 + e/2", [](Asm& a) { a.PushD(1.0); a.PushD(1.000005); a.Set(3, D, D); a.Ret(VM_TYPE_BOOL); }, VALUE_BOOL, 1},
        {"-3 converted to bool", [](Asm& a) { a.PushI(-3); a.Conv(I, VM_TYPE_BOOL); a.Ret(VM_TYPE_BOOL); }, VALUE_BOOL, 0},
        {"the lowest int / -1 wraps", [](Asm& a) { a.Op(0xC0, I); a.I32(INT32_MIN); a.PushI(-1); a.Op(0x09, I, I); a.Ret(I); }, VALUE_REAL, -2147483648.0},
        {"neg of 2.5", [](Asm& a) { a.PushD(2.5); a.Op(0x11, D); a.Ret(D); }, VALUE_REAL, -2.5},
        {"int64 from pop.v.l", [](Asm& a) { a.Op(0xC0, VM_TYPE_LONG); a.F64(0); a.Ret(VM_TYPE_LONG); }, VALUE_INT64, 0},
    };
    for (const ArithmeticCase& c : cases) {
        Asm a;
        c.emit(a);
        RValue result = Run(Entry(a));
        EXPECT_EQ(Value_Kind(&result), c.kind) << c.what;
        EXPECT_DOUBLE_EQ(Value_AsReal(&result), c.expected) << c.what;
        Value_Free(&result);
    }
    EXPECT_TRUE(g_reports.empty());
}

// The faults of variable operands name the operation and the operand as each
// operation does: mul with neither, shl with no tag for its right operand.
TEST_F(Interpreter, OperandFaultsNameTheirOperationAndOperand) {
    ZBObjectBase* plain = NewStruct();
    int marker = 0;
    const int32_t left = Variable_GetMemberId(nullptr, "vmtest_left");
    const int32_t right = Variable_GetMemberId(nullptr, "vmtest_right");
    const struct {
        uint32_t op;
        RValue left;
        RValue right;
        const char* report;
    } cases[] = {
        {0x08, Real(2), Object(plain), "Variable is malformed"},
        {0x08, Real(2), Undefined(), "undefined value"},
        {0x08, ArrayOf(NewArray()), Real(2), "Variable is malformed"},
        {0x13, Real(2), Pointer(&marker), "DoShl :: illegal pointer use"},
        {0x13, Real(2), Undefined(), "DoShl :: undefined value"},
        {0x13, Pointer(&marker), Real(2), "DoShl :2: illegal pointer use"},
        {0x0D, Real(2), Undefined(), "DoSub :1: undefined value"},
    };
    for (const auto& k : cases) {
        m_self->SetVariable(left, static_cast<int32_t>(0x80000000u), const_cast<RValue*>(&k.left));
        m_self->SetVariable(right, static_cast<int32_t>(0x80000000u), const_cast<RValue*>(&k.right));
        Asm a;
        a.PushVar(-1, left);
        a.PushVar(-1, right);
        a.Op(k.op, V, V);
        a.Ret(V);
        Run(Entry(a));
        ASSERT_EQ(g_reports.size(), 1u) << k.report;
        EXPECT_EQ(g_reports[0], k.report);
        g_reports.clear();
    }
}

// conv to a string: a declared double takes "%g", a variable (a real one
// too) its text form.
TEST_F(Interpreter, ConversionToAStringOfARealVariableGivesItsTextForm) {
    const struct {
        bool asVariable;
        double value;
        const char* text;
    } cases[] = {
        {false, 1.0 / 3, "0.333333"},
        {true, 1.0 / 3, "0.33"},
        {true, 2, "2"},
    };
    for (const auto& k : cases) {
        Asm a;
        a.PushD(k.value);
        if (k.asVariable) {
            a.Conv(D, V);
            a.Conv(V, S);
        } else {
            a.Conv(D, S);
        }
        a.Conv(S, V);
        a.Ret(V);
        RValue result = Run(Entry(a));
        ASSERT_EQ(Value_Kind(&result), VALUE_STRING) << k.text;
        EXPECT_STREQ(Value_GetText(&result), k.text);
        Value_Free(&result);
    }
    EXPECT_TRUE(g_reports.empty());
}

// conv from a variable: the value takes the type of its kind first, and a
// number target is read as a built-in reads its argument.
TEST_F(Interpreter, ConversionsOfVariablesGoByTheKindTheyHold) {
    ZBObjectBase* plain = NewStruct();
    int marker = 0;
    const struct {
        const char* what;
        RValue value;
        uint32_t to;
        uint32_t kind;  // of the result
        double expected;
    } cases[] = {
        {"int32 to a variable: a number", Int32(5), V, VALUE_REAL, 5},
        {"bool to a variable: a number", Bool(1), V, VALUE_REAL, 1},
        {"sprite reference to a variable: its index", Ref(REF_SPRITE, 3), V, VALUE_REAL, 3},
        {"pointer to a variable: an int64", PointerBits(0x1234), V, VALUE_INT64, 0x1234},
        {"int64 to a variable stays", Int64(7), V, VALUE_INT64, 7},
        {"real past int32 to int: its low 32 bits", Real(4294967301.0), I, VALUE_REAL, 5},
        {"real -1.5 to int: truncated", Real(-1.5), I, VALUE_REAL, -1},
    };
    const int32_t held = Variable_GetMemberId(nullptr, "vmtest_held");
    for (const auto& k : cases) {
        m_self->SetVariable(held, static_cast<int32_t>(0x80000000u), const_cast<RValue*>(&k.value));
        Asm a;
        a.PushVar(-1, held);
        a.Conv(V, k.to);
        a.Ret(k.to);
        RValue result = Run(Entry(a));
        EXPECT_EQ(Value_Kind(&result), k.kind) << k.what;
        EXPECT_DOUBLE_EQ(Value_AsReal(&result), k.expected) << k.what;
        Value_Free(&result);
    }
    // A struct stays itself: as a number it would no longer hold the object.
    RValue object = Object(plain);
    m_self->SetVariable(held, static_cast<int32_t>(0x80000000u), &object);
    Asm a;
    a.PushVar(-1, held);
    a.Conv(V, V);
    a.Ret(V);
    RValue result = Run(Entry(a));
    ASSERT_EQ(Value_Kind(&result), VALUE_OBJECT);
    EXPECT_EQ(result.obj, plain);
    Value_Free(&result);
    // conv.b.b keeps the slot's bytes: a bool slot of 2 still equals the int 2.
    Asm same;
    same.Op(0xC0, VM_TYPE_BOOL);
    same.I32(2);
    same.Conv(VM_TYPE_BOOL, VM_TYPE_BOOL);
    same.PushI(2);
    same.Set(3, I, VM_TYPE_BOOL);
    same.Ret(VM_TYPE_BOOL);
    result = Run(Entry(same));
    EXPECT_EQ(Value_AsReal(&result), 1);
    (void)marker;
    EXPECT_TRUE(g_reports.empty()) << (g_reports.empty() ? "" : g_reports[0]);
}

// An array compares by pointer for == and !=; in order only with another
// array or undefined.
TEST_F(Interpreter, OrderingAnArrayWithAnotherKindIsIllegal) {
    ArrayData* array = NewArray();
    ZBObjectBase* plain = NewStruct();
    int marker = 0;
    const int32_t left = Variable_GetMemberId(nullptr, "vmtest_left");
    const int32_t right = Variable_GetMemberId(nullptr, "vmtest_right");
    const struct {
        const char* what;
        int kind;
        RValue right;
        bool fault;
    } cases[] = {
        {"array < pointer", 1, Pointer(&marker), true},
        {"array < struct", 1, Object(plain), true},
        {"array >= number", 5, Real(1), true},
        {"array == struct", 3, Object(plain), false},
        {"array != pointer", 4, Pointer(&marker), false},
        {"array < array", 1, ArrayOf(array), false},
        {"array < undefined", 1, Undefined(), false},
    };
    for (const auto& k : cases) {
        RValue l = ArrayOf(array);
        m_self->SetVariable(left, static_cast<int32_t>(0x80000000u), &l);
        m_self->SetVariable(right, static_cast<int32_t>(0x80000000u), const_cast<RValue*>(&k.right));
        Asm a;
        a.PushVar(-1, left);
        a.PushVar(-1, right);
        a.Set(k.kind, V, V);
        a.Ret(VM_TYPE_BOOL);
        RValue result = Run(Entry(a));
        if (k.fault) {
            ASSERT_EQ(g_reports.size(), 1u) << k.what;
            EXPECT_EQ(g_reports[0], "illegal array use") << k.what;
        } else {
            EXPECT_TRUE(g_reports.empty()) << k.what << ": " << (g_reports.empty() ? "" : g_reports[0]);
        }
        Value_Free(&result);
        g_reports.clear();
    }
}

TEST_F(Interpreter, StringsConcatenateAndRepeat) {
    Asm cat;
    cat.PushS(0);
    cat.PushS(1);
    cat.Op(0x0C, S, S);
    cat.Conv(S, V);
    cat.Ret(V);
    RValue result = Run(Entry(cat));
    ASSERT_EQ(Value_Kind(&result), VALUE_STRING);
    EXPECT_STREQ(Value_GetText(&result), "abcd");
    Value_Free(&result);

    Asm rep;
    rep.PushI(3);
    rep.Conv(I, V);
    rep.PushS(0);
    rep.Conv(S, V);
    rep.Op(0x08, V, V);
    rep.Ret(V);
    result = Run(Entry(rep));
    ASSERT_EQ(Value_Kind(&result), VALUE_STRING);
    EXPECT_STREQ(Value_GetText(&result), "ababab");
    Value_Free(&result);
}

TEST_F(Interpreter, DivisionByZeroOfIntegersIsAnErrorAndOfDoublesInfinity) {
    Asm ints;
    ints.PushI(1);
    ints.PushI(0);
    ints.Op(0x09, I, I);
    ints.Ret(I);
    RValue result = Run(Entry(ints));
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "DoDiv :: Divide by zero");
    EXPECT_EQ(Value_Kind(&result), VALUE_UNDEFINED);  // the frame ended there

    Asm doubles;
    doubles.PushD(1.0);
    doubles.PushD(0.0);
    doubles.Op(0x09, D, D);
    doubles.Ret(D);
    result = Run(Entry(doubles));
    EXPECT_TRUE(std::isinf(result.real));
}

TEST_F(Interpreter, EndOfCodeExitAndReturnGiveTheirResults) {
    // Running off the end hands out the value left on top.
    Asm offEnd;
    offEnd.PushI(9);
    offEnd.Conv(I, V);
    RValue result = Run(Entry(offEnd));
    EXPECT_EQ(result.real, 9);

    // Nothing left: the result is untouched.
    Asm empty;
    empty.PushI(1);
    empty.Popz(I);
    result = Real(42);
    VM_ExecCode(Entry(empty), m_self, m_self, &result, nullptr, 0, nullptr);
    EXPECT_EQ(result.real, 42);

    // exit gives undefined even with slots left, which are released.
    Asm exits;
    exits.PushS(0);
    exits.Exit();
    result = Real(42);
    VM_ExecCode(Entry(exits), m_self, m_self, &result, nullptr, 0, nullptr);
    EXPECT_EQ(Value_Kind(&result), VALUE_UNDEFINED);
}

TEST_F(Interpreter, ScriptCallsPassArgumentsAndReturn) {
    // callee(a, b) = a - b; one that runs off its end returns 0.
    Asm callee;
    callee.Op(0xC0, V, 0, static_cast<uint32_t>(-13));
    callee.I32(static_cast<int32_t>(0xA0000000u | 0));
    callee.Op(0xC0, V, 0, static_cast<uint32_t>(-13));
    callee.I32(static_cast<int32_t>(0xA0000000u | 1));
    callee.Op(0x0D, V, V);
    callee.Ret(V);
    int32_t sub = scripttable::Add("vmtest_sub", Entry(callee, "vmtest_sub"), 0) + kFunctionIdScriptBase;
    Asm silent;
    silent.PushI(1);
    silent.Popz(I);
    int32_t quiet = scripttable::Add("vmtest_quiet", Entry(silent, "vmtest_quiet"), 0) + kFunctionIdScriptBase;

    Asm caller;
    caller.PushI(3);  // second argument below
    caller.Conv(I, V);
    caller.PushI(10);  // first argument on top
    caller.Conv(I, V);
    caller.Call(sub, 2);
    caller.Call(quiet, 0);
    caller.Op(0x0C, V, V);
    caller.Ret(V);
    RValue result = Run(Entry(caller));
    EXPECT_EQ(result.real, 7);
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(Interpreter, LocalsAndBackwardBranchesRunALoop) {
    // i = 0; s = 0; while (i < 100) { s = s + i; i = i + 1 } return s
    int32_t i = 100001, s = 100002;
    Asm a;
    a.PushI(0);
    a.Conv(I, V);
    a.PopVar(-7, i);
    a.PushI(0);
    a.Conv(I, V);
    a.PopVar(-7, s);
    int32_t top = a.Here();
    a.PushVar(-7, i);
    a.PushI(100);
    a.Set(1, I, V);
    int32_t exitJump = a.Here();
    a.Jump(0xB8, 0);
    a.PushVar(-7, s);
    a.PushVar(-7, i);
    a.Op(0x0C, V, V);
    a.PopVar(-7, s);
    a.PushVar(-7, i);
    a.PushI(1);
    a.Op(0x0C, I, V);
    a.PopVar(-7, i);
    a.Jump(0xB6, top);
    a.Patch(exitJump, a.Here());
    a.PushVar(-7, s);
    a.Ret(V);
    RValue result = Run(Entry(a, "vmtest_loop", 2));
    EXPECT_EQ(result.real, 4950);
    EXPECT_TRUE(g_reports.empty());
}


TEST_F(Interpreter, DupSwapAndRotationMoveSlots) {
    // dup of two ints: 1 2 -> 1 2 1 2, summed to 6.
    Asm dup;
    dup.PushI(1);
    dup.PushI(2);
    dup.Op(0x86, I, 0, 1);
    for (int i = 0; i < 3; ++i) dup.Op(0x0C, I, I);
    dup.Ret(I);
    RValue result = Run(Entry(dup));
    EXPECT_EQ(result.real, 6);

    // 1 - 2 with the two values swapped first (swap mode, then rotation) is 1.
    for (uint32_t swap : {0x86050000u | 0x8000u | 1u | (1u << 11), 0x055F0004u}) {
        Asm a;
        a.PushI(1);
        a.Conv(I, V);
        a.PushI(2);
        a.Conv(I, V);
        a.Word(swap);
        a.Op(0x0D, V, V);
        a.Ret(V);
        result = Run(Entry(a));
        EXPECT_EQ(result.real, 1) << std::hex << swap;
    }
    EXPECT_TRUE(g_reports.empty());

    // A rotation that then moves the stack up drops what it passes: of 1, 2,
    // 3 (3 on top) the 3 goes below the 2 and the 2 is dropped, so 1 - 3.
    {
        Asm a;
        for (int v : {1, 2, 3}) {
            a.PushI(v);
            a.Conv(I, V);
        }
        a.Word(0x055F0000u | (4u << 8) | 4u);
        a.Op(0x0D, V, V);
        a.Ret(V);
        result = Run(Entry(a));
        EXPECT_TRUE(g_reports.empty()) << (g_reports.empty() ? "" : g_reports[0]);
        EXPECT_EQ(result.real, -2);
    }

    // Swap mode on doubles is reported and changes nothing.
    Asm d;
    d.PushD(1);
    d.PushD(2);
    d.Op(0x86, D, 0, 0x8000u | 1u | (1u << 11));
    d.Op(0x0D, D, D);
    d.Ret(D);
    result = Run(Entry(d));
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "Argument type 0 currently unhandled by DoDup swap mode");
}

TEST_F(Interpreter, IsnullishAndPushref) {
    Asm nullish;
    nullish.PushVar(-13, 0);  // undefined
    nullish.Break(-10);
    nullish.Ret(VM_TYPE_BOOL);
    RValue result = Run(Entry(nullish));
    EXPECT_EQ(Value_Kind(&result), VALUE_BOOL);
    EXPECT_EQ(result.real, 1);

    const struct {
        uint32_t operand;
        uint32_t type;
        int32_t index;
    } refs[] = {{14u << 24 | 5u, REF_INSTANCE, 5}, {1u << 24 | 3u, REF_SPRITE, 3}};
    for (const auto& r : refs) {
        Asm a;
        a.Op(0xFF, I, 0, static_cast<uint32_t>(-11));
        a.bytes[a.Here() - 1] |= 0x40;  // an operand follows
        a.I32(static_cast<int32_t>(r.operand));
        a.Ret(V);
        result = Run(Entry(a));
        ASSERT_EQ(Value_Kind(&result), VALUE_REF);
        EXPECT_EQ(Value_RefType(&result), r.type);
        EXPECT_EQ(Value_RefIndex(&result), r.index);
    }
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(Interpreter, EndlessRecursionStopsAtTheFrameLimit) {
    Asm self;
    int32_t index = Script_Count();
    self.Call(index + kFunctionIdScriptBase, 0);
    self.Ret(V);
    ASSERT_EQ(scripttable::Add("vmtest_recurse", Entry(self, "vmtest_recurse"), 0), index);
    Run(Entry(self));
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_NE(g_reports[0].find("nested script calls"), std::string::npos);
}

// push.b reads through the row's getter with no instance, whatever self is.
TEST_F(Interpreter, PushBuiltinCallsTheGetterWithNoInstance) {
    if (g_BuiltinVarInstanceMark == 0) BuiltinVar_InitTable();
    ASSERT_GT(g_BuiltinVarInstanceMark, 0);
    RValue own = Real(77);
    m_self->SetVariable(0, static_cast<int32_t>(0x80000000u), &own);  // on a struct, id 0 is a member
    RValue alone = Unset();
    BuiltinVar_Get(nullptr, 0, static_cast<int32_t>(0x80000000u), &alone);
    Asm a;
    a.Op(0xC3, V);  // push.b of row 0, a per-instance variable
    a.I32(0);
    a.Ret(V);
    RValue result = Run(Entry(a));
    EXPECT_TRUE(g_reports.empty()) << (g_reports.empty() ? "" : g_reports[0]);
    EXPECT_EQ(Value_Kind(&result), Value_Kind(&alone));
    EXPECT_NE(Value_Kind(&result) == VALUE_REAL ? result.real : 0, 77);
    Value_Free(&result);
    Value_Free(&alone);
    g_reports.clear();
    Asm out;
    out.Op(0xC3, V);
    out.I32(g_BuiltinVarCount);
    out.Ret(V);
    Run(Entry(out));
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "DoPushBuiltin :: variable index is out of range " + std::to_string(g_BuiltinVarCount) +
                                " max is " + std::to_string(g_BuiltinVarCount));
}

// Reference bit 28 on a local read makes the local an array first; on a push
// it takes an index from the stack even with bit 31 set.
TEST_F(Interpreter, TheArrayCreateFlagMakesALocalAnArrayBeforeItIsRead) {
    ZBObjectBase* locals = NewStruct();
    const int32_t n = 100003;
    RValue five = Real(5);
    locals->SetVariable(n, static_cast<int32_t>(0x80000000u), &five);
    Asm a;
    a.PushI(0);
    a.Op(0xC0, V, 0, static_cast<uint32_t>(-7));
    a.I32(static_cast<int32_t>(0xB0000000u | static_cast<uint32_t>(n)));
    a.Ret(V);
    RValue result = Undefined();
    VM_ExecCode(Entry(a, "vmtest_create", 1), m_self, m_self, &result, locals, 0, nullptr);
    RValue* cell = locals->FindVarById(n);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(Value_Kind(cell), VALUE_ARRAY);
    // Element 0 of the new empty array is out of range.
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].rfind("Push :: Execution Error - Variable Index [0] out of range [0]", 0), 0u) << g_reports[0];
    Value_Free(&result);
}

// A self without a prototype finds what the running entry's statics hold;
// the statics are not searched for a self that has a prototype of its own.
TEST_F(Interpreter, ASelfWithoutPrototypeReadsTheStaticsOfTheRunningEntry) {
    ZBObjectBase* statics = NewStruct();
    RValue seven = Real(7);
    statics->SetVariable(m_x, static_cast<int32_t>(0x80000000u), &seven);
    Asm a;
    a.PushVar(-1, m_x);
    a.Ret(V);
    CCode* entry = Entry(a, "vmtest_statics");
    entry->statics = statics;
    ZBObjectBase* savedPrototype = m_self->prototype;
    m_self->prototype = nullptr;
    RValue result = Run(entry);
    m_self->prototype = savedPrototype;
    EXPECT_DOUBLE_EQ(Value_AsReal(&result), 7);
    EXPECT_TRUE(g_reports.empty());
    Value_Free(&result);

    result = Run(entry);
    EXPECT_NE(Value_Kind(&result), VALUE_REAL);
    EXPECT_FALSE(g_reports.empty());
    entry->statics = nullptr;
    Value_Free(&result);
}

// Names a loaded save marked global are stored (scopes -6 and -8) and read
// (scope -6) as globals; other names stay on self.
TEST_F(Interpreter, NamesMarkedGlobalByALoadedSaveGoToTheGlobalObject) {
    ZBObjectBase* savedGlobal = g_GlobalObject;
    ZBObjectBase* global = NewStruct();
    g_GlobalObject = global;
    // The saved-globals block: no dense slots, the flags (m_x's set), no map.
    const int32_t flagged = m_x - kFirstScriptVariableId;
    ASSERT_GE(flagged, 0);
    std::vector<uint8_t> block;
    auto s32 = [&block](int32_t v) {
        for (int i = 0; i < 4; ++i) block.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    };
    s32(0);
    s32(flagged + 1);
    for (int32_t i = 0; i <= flagged; ++i) s32(i == flagged ? 1 : 0);
    s32(0);
    ByteBuffer buffer(block.data(), block.size());
    ASSERT_TRUE(GlobalVars_Load(&buffer));
    ASSERT_EQ(GlobalFlags_Get(m_x), 1);

    for (int scope : {-6, -8}) {
        for (ZBObjectBase* o : {global, m_self}) {
            RValue none = Real(0);
            o->SetVariable(m_x, static_cast<int32_t>(0x80000000u), &none);
            o->SetVariable(m_y, static_cast<int32_t>(0x80000000u), &none);
        }
        // x = 5; y = 6 in the scope, then x read back through -6.
        Asm a;
        a.PushI(5);
        a.Conv(I, V);
        a.PopVar(scope, m_x);
        a.PushI(6);
        a.Conv(I, V);
        a.PopVar(scope, m_y);
        a.PushVar(-6, m_x);
        a.Ret(V);
        RValue result = Run(Entry(a));
        EXPECT_TRUE(g_reports.empty()) << scope << (g_reports.empty() ? "" : g_reports[0]);
        EXPECT_EQ(Member(global, m_x), 5) << scope;
        EXPECT_EQ(Member(m_self, m_x), 0) << scope;
        EXPECT_EQ(Member(m_self, m_y), 6) << scope;
        EXPECT_EQ(Member(global, m_y), 0) << scope;
        EXPECT_EQ(result.real, 5) << scope;
        // A delete of the marked name removes it from the global object.
        global->AddRealAtId(m_x, 5, kPropertyPut);
        Asm d;
        DeleteVar(d, scope, m_x);
        d.Exit();
        Run(Entry(d));
        RValue* cell = global->FindVarById(m_x);
        EXPECT_TRUE(cell == nullptr || Value_Kind(cell) == VALUE_UNSET) << scope;
        EXPECT_EQ(Member(m_self, m_x), 0) << scope;
    }
    GlobalFlags_Init();
    g_GlobalObject = savedGlobal;
}

TEST_F(Interpreter, VariableAccessFailuresReportTheirTexts) {
    if (g_BuiltinVarInstanceMark == 0) BuiltinVar_InitTable();
    const int32_t argument5 = g_BuiltinVarInstanceMark + 2 + 5;
    const struct {
        void (*emit)(Asm&, int32_t x, int32_t argument5);
        std::string report;
    } cases[] = {
        // 5.x with no instance of object 5
        {[](Asm& a, int32_t x, int32_t) {
             a.PushI(5);
             a.Conv(I, V);
             a.PushI(-9);
             a.Op(0xC0, V);
             a.I32(static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(x)));
             a.Popz(V);
             a.Exit();
         },
         "Unable to find instance for object index 5"},
        // argument5 = 1 in a call with no arguments
        {[](Asm& a, int32_t, int32_t arg) {
             a.PushI(1);
             a.Conv(I, V);
             a.PopVar(-15, arg);
             a.Exit();
         },
         std::string("Pop :: Execution Error - Variable set failed ") + BuiltinVar_GetName(argument5) + ". No error"},
    };
    for (const auto& k : cases) {
        Asm a;
        k.emit(a, m_x, argument5);
        Run(Entry(a));
        ASSERT_FALSE(g_reports.empty()) << k.report;
        EXPECT_EQ(g_reports[0], k.report);
        g_reports.clear();
    }
}

// A struct read and written through a key (scope -10: the container on top,
// the key below it) takes a number key by its text: s[$ 5] is the member "5".
TEST_F(Interpreter, ANumberKeyNamesAStructMemberByItsText) {
    ZBObjectBase* inner = NewStruct();
    RValue held;
    Value_InitObject(&held, inner);
    m_self->AddValueAtId(m_y, &held, kPropertyPut);
    const uint32_t container = static_cast<uint32_t>(-10) & 0xFFFF;
    Asm a;
    a.PushI(7);  // s[$ 5] = 7
    a.Conv(I, V);
    a.PushI(5);
    a.Conv(I, V);
    a.PushVar(-1, m_y);
    a.Op(0x45, V, V, container);
    a.I32(static_cast<int32_t>(0xA0000000u));
    a.PushD(5.0);  // return s[$ 5.0]
    a.Conv(D, V);
    a.PushVar(-1, m_y);
    a.Op(0xC0, V, 0, container);
    a.I32(static_cast<int32_t>(0xA0000000u));
    a.Ret(V);
    RValue result = Run(Entry(a));
    EXPECT_TRUE(g_reports.empty()) << g_reports[0];
    EXPECT_EQ(Value_AsReal(&result), 7.0);
    EXPECT_EQ(Member(inner, Variable_GetMemberId(nullptr, "5")), 7.0);
    Value_Free(&result);
}

TEST_F(Interpreter, AScopeOfMinus9FromTheStackMustBeKnownBeforeTheCodeRuns) {
    Asm a;
    a.PushI(-10);
    a.PushI(1);
    a.Op(0x0C, I, I);  // -9, a value the check does not follow
    a.Op(0xC0, V);     // push.v with its scope on the stack, no index
    a.I32(static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(m_x)));
    a.Ret(V);
    RValue result = Run(Entry(a));
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_NE(g_reports[0].find("scope -9 taken from the stack was not known"), std::string::npos);
    EXPECT_EQ(Value_Kind(&result), VALUE_UNDEFINED);
}

int g_pumps = 0;
void CountPump() { ++g_pumps; }

TEST_F(Interpreter, Every4096thBranchPumpsTheWindowMessages) {
    // i = 8192; do i = i - 1 while (i > 0): 8192 branches.
    Asm a;
    a.Op(0xC0, I);
    a.I32(8192);
    int32_t top = a.Here();
    a.PushI(1);
    a.Op(0x0D, I, I);
    a.Op(0x86, I);
    a.PushI(0);
    a.Set(6, I, I);
    a.Jump(0xB7, top);
    a.Ret(I);
    g_pumps = 0;
    Timing_SetMessagePump(CountPump);
    Run(Entry(a));
    Timing_SetMessagePump(nullptr);
    EXPECT_EQ(g_pumps, 2);
}

int g_polls = 0;
void CountPoll() { ++g_polls; }
int64_t g_clockNow = 0;
int64_t g_clockStep = 0;
int64_t FakeClock() { return g_clockNow += g_clockStep; }

// With a debugger attached the loop reads the clock every 20000 instructions
// and serves the debugger only when more than 0.5 s passed since it last did.
TEST_F(Interpreter, TheDebuggerIsServedEvery20000InstructionsAtMostTwiceASecond) {
    // About 49000 instructions: the clock is read twice.
    Asm a;
    a.Op(0xC0, I);
    a.I32(8192);
    int32_t top = a.Here();
    a.PushI(1);
    a.Op(0x0D, I, I);
    a.Op(0x86, I);
    a.PushI(0);
    a.Set(6, I, I);
    a.Jump(0xB7, top);
    a.Ret(I);
    CCode* entry = Entry(a);
    VMDebugHooks hooks{nullptr, nullptr, CountPoll};
    VM_SetDebugHooks(&hooks);
    const bool savedRunning = g_GameRunning;
    // Only while the main loop runs: before the game starts and after its
    // quit message nothing is served, however long the code takes.
    const struct {
        int64_t step;
        bool running;
        int polls;
    } cases[] = {{0, true, 0}, {400000, true, 1}, {600000, true, 2}, {600000, false, 0}};
    for (const auto& c : cases) {
        g_clockNow = 0;
        g_clockStep = c.step;
        SetDebugClock(FakeClock);
        g_GameRunning = c.running;
        g_polls = 0;
        Run(entry);
        EXPECT_EQ(g_polls, c.polls) << c.step << (c.running ? "" : ", main loop not running");
    }
    g_GameRunning = savedRunning;
    VM_SetDebugHooks(nullptr);
    SetDebugClock(nullptr);
}

// ---- call.v ----

// What the last call of vmtest_record saw.
struct RecordedCall {
    ZBObjectBase* self = nullptr;
    ZBObjectBase* other = nullptr;
    std::vector<uint32_t> kinds;
    std::vector<double> values;
    int calls = 0;
};
RecordedCall g_recorded;
void F_Record(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args) {
    g_recorded.self = self;
    g_recorded.other = other;
    g_recorded.kinds.clear();
    g_recorded.values.clear();
    for (int i = 0; i < argc; ++i) {
        g_recorded.kinds.push_back(Value_Kind(&args[i]));
        g_recorded.values.push_back(Value_Kind(&args[i]) == VALUE_REAL ? args[i].real : 0);
    }
    ++g_recorded.calls;
    Value_InitReal(result, 1);
}

// The callee's self and other, the bound arguments in front, the padding to
// "length", and the values that are not callable.
TEST_F(Interpreter, CallvBindsSelfAndOtherAndInsertsTheBoundArguments) {
    if (RowId("vmtest_record") < 0) Builtin_Register("vmtest_record", F_Record, -1);
    const int32_t callee = Variable_GetMemberId(nullptr, "vmtest_callee");
    const int32_t receiver = Variable_GetMemberId(nullptr, "vmtest_receiver");
    ZBObjectBase* caller = m_self;
    ZBObjectBase* callerOther = NewStruct();
    ZBObjectBase* target = NewStruct();
    ZBObjectBase* bound = NewStruct();
    // A method of the built-in, bound or not, with bound arguments or a length.
    auto method = [&](ZBObjectBase* boundSelf, std::vector<double> boundArgs, int length) {
        RValue v = Undefined();
        EXPECT_TRUE(Value_MakeFunctionMethod(&v, RowId("vmtest_record")));
        auto* ref = static_cast<CScriptRef*>(v.obj);
        m_objects.push_back(ref);
        if (boundSelf != nullptr) Value_InitObject(&ref->boundSelf, boundSelf);
        if (!boundArgs.empty()) {
            ArrayData* array = NewArray();
            RValue whole = ArrayOf(array);
            for (size_t i = 0; i < boundArgs.size(); ++i) {
                RValue e = Real(boundArgs[i]);
                Value_SetArrayElement(&whole, &e, nullptr, static_cast<int32_t>(i));
            }
            Value_CopyInto(ref->GetOrCreateVarByName("[[BoundArgs]]"), &whole);
        }
        if (length > 0) {
            RValue n = Real(length);
            Value_CopyInto(ref->GetOrCreateVarByName("length"), &n);
        }
        return v;
    };
    const struct {
        const char* what;
        RValue callee;
        RValue receiver;
        bool keepOther;  // option bit 32
        ZBObjectBase* self;
        ZBObjectBase* other;
        std::vector<double> args;  // undefined as -1
    } cases[] = {
        {"unbound", method(nullptr, {}, 0), Object(target), false, target, caller, {5}},
        {"unbound, bit 32", method(nullptr, {}, 0), Object(target), true, target, callerOther, {5}},
        {"unbound on a number", method(nullptr, {}, 0), Real(3), false, caller, caller, {5}},
        {"bound", method(bound, {}, 0), Object(target), false, bound, target, {5}},
        {"bound, bit 32", method(bound, {}, 0), Object(target), true, bound, callerOther, {5}},
        {"bound arguments", method(nullptr, {7, 8}, 0), Object(target), false, target, caller, {7, 8, 5}},
        {"padded to length", method(nullptr, {}, 3), Object(target), false, target, caller, {5, -1, -1}},
        {"built-in by number", Real(RowId("vmtest_record")), Object(target), false, target, caller, {5}},
    };
    const bool savedBit = g_BoundMethodTakesCallerOther;
    for (const auto& k : cases) {
        caller->SetVariable(callee, static_cast<int32_t>(0x80000000u), const_cast<RValue*>(&k.callee));
        caller->SetVariable(receiver, static_cast<int32_t>(0x80000000u), const_cast<RValue*>(&k.receiver));
        g_BoundMethodTakesCallerOther = k.keepOther;
        Asm a;
        a.PushI(5);
        a.Conv(I, V);
        a.PushVar(-1, receiver);
        a.PushVar(-1, callee);
        a.Op(0x99, V, 0, 1);
        a.Popz(V);
        a.Exit();
        g_recorded = RecordedCall{};
        RValue result = Undefined();
        VM_ExecCode(Entry(a), caller, callerOther, &result, nullptr, 0, nullptr);
        EXPECT_TRUE(g_reports.empty()) << k.what << ": " << (g_reports.empty() ? "" : g_reports[0]);
        EXPECT_EQ(g_recorded.calls, 1) << k.what;
        EXPECT_EQ(g_recorded.self, k.self) << k.what;
        EXPECT_EQ(g_recorded.other, k.other) << k.what;
        std::vector<double> seen;
        for (size_t i = 0; i < g_recorded.kinds.size(); ++i) {
            seen.push_back(g_recorded.kinds[i] == VALUE_UNDEFINED ? -1 : g_recorded.values[i]);
        }
        EXPECT_EQ(seen, k.args) << k.what;
        g_reports.clear();
    }
    g_BoundMethodTakesCallerOther = savedBit;

    // What cannot be called is reported and the call gives undefined.
    RValue empty = Undefined();
    Value_MakeEmptyMethod(&empty);
    m_objects.push_back(empty.obj);
    const struct {
        RValue callee;
        std::string report;
    } errors[] = {
        {empty, "Invalid callv target #1"},
        {Text("x"), "Invalid callv target #2"},
        {Real(99999), "attempting to call invalid function with script index 99999"},
    };
    for (const auto& k : errors) {
        caller->SetVariable(callee, static_cast<int32_t>(0x80000000u), const_cast<RValue*>(&k.callee));
        Asm a;
        a.PushVar(-1, receiver);
        a.PushVar(-1, callee);
        a.Op(0x99, V, 0, 0);
        a.Ret(V);
        g_recorded = RecordedCall{};
        RValue result = Run(Entry(a));
        EXPECT_EQ(g_recorded.calls, 0) << k.report;
        ASSERT_EQ(g_reports.size(), 1u) << k.report;
        EXPECT_EQ(g_reports[0], k.report);
        EXPECT_EQ(Value_Kind(&result), VALUE_UNDEFINED) << k.report;
        g_reports.clear();
    }
}

// A script called through a method value runs on locals of its own, or on
// the caller's when its code flags (bit 0 or bit 1) say it shares them.
TEST_F(Interpreter, CallvRunsAScriptOnTheCallersLocalsWhenItsCodeSharesThem) {
    const int32_t local = 100003;
    Asm body;  // local = 7
    body.PushI(7);
    body.Conv(I, V);
    body.PopVar(-7, local);
    body.Exit();
    CCode* callee = Entry(body, "vmtest_shares", 1);
    const int32_t id = scripttable::Add("vmtest_shares", callee, 0) + kFunctionIdScriptBase;
    RValue number = Real(id);
    m_self->SetVariable(m_x, static_cast<int32_t>(0x80000000u), &number);
    Asm a;  // local = 1; self.x(); return local
    a.PushI(1);
    a.Conv(I, V);
    a.PopVar(-7, local);
    a.PushVar(-1, m_x);  // the receiver: a number, so the caller's self
    a.PushVar(-1, m_x);
    a.Op(0x99, V, 0, 0);
    a.Popz(V);
    a.PushVar(-7, local);
    a.Ret(V);
    CCode* caller = Entry(a, "vmtest_caller", 1);
    for (auto [flags, seen] : {std::pair<int32_t, double>{0, 1}, {1, 7}, {2, 7}, {4, 1}}) {
        callee->codeFlags = flags;
        RValue result = Run(caller);
        EXPECT_TRUE(g_reports.empty()) << flags << ": " << (g_reports.empty() ? "" : g_reports[0]);
        EXPECT_EQ(result.real, seen) << "code flags " << flags;
        g_reports.clear();
    }
}

// A script called through a method value is a script call of the frame, as
// one called by its id is: running off its end gives 0, exit undefined, the
// trace names it as a script call, and a constructor reports being called
// without `new`.
TEST_F(Interpreter, CallvOfAScriptIsAScriptCallOfTheFrame) {
    static int counter = 0;
    const struct {
        const char* what;
        void (*emit)(Asm&);
        int32_t codeIndexWord;
        uint32_t kind;
        double value;
        const char* report;
    } cases[] = {
        {"off the end, nothing left", [](Asm& a) { a.PushI(1); a.Popz(I); }, 0, VALUE_REAL, 0, nullptr},
        {"off the end, a value left", [](Asm& a) { a.PushI(9); a.Conv(I, V); }, 0, VALUE_REAL, 0, nullptr},
        {"exit", [](Asm& a) { a.Exit(); }, 0, VALUE_UNDEFINED, 0, nullptr},
        {"return", [](Asm& a) { a.PushI(4); a.Ret(I); }, 0, VALUE_REAL, 4, nullptr},
        {"a constructor", [](Asm& a) { a.Exit(); }, static_cast<int32_t>(0x80000000u), VALUE_UNDEFINED, 0,
         "calling a constructor directly - constructors should only be called using new"},
    };
    for (const auto& k : cases) {
        Asm body;
        k.emit(body);
        static std::list<std::string> names;
        names.push_back("vmtest_method" + std::to_string(counter++));
        const char* name = names.back().c_str();
        const int32_t id = scripttable::Add(name, Entry(body, name), k.codeIndexWord) + kFunctionIdScriptBase;
        RValue number = Real(id);
        m_self->SetVariable(m_x, static_cast<int32_t>(0x80000000u), &number);
        Asm a;  // return self.x()
        a.PushVar(-1, m_x);
        a.PushVar(-1, m_x);
        a.Op(0x99, V, 0, 0);
        a.Ret(V);
        CCode* caller = Entry(a, "vmtest_callv_caller");
        // The trace line of the call comes before the call's own report.
        struct Trace {
            std::string text;
            size_t reportsAtCall = ~size_t(0);
        } trace;
        Console_SetSink(
            [](void* user, const char* piece) {
                auto* t = static_cast<Trace*>(user);
                if (strncmp(piece, "script call = ", 14) == 0) t->reportsAtCall = g_reports.size();
                t->text += piece;
            },
            &trace);
        VM_SetTrace(true);
        g_reports.clear();
        RValue result = Run(caller);
        VM_SetTrace(false);
        Console_SetSink(nullptr, nullptr);
        EXPECT_EQ(trace.text, "script = vmtest_callv_caller\nscript call = " + std::string(name) + "\n") << k.what;
        EXPECT_EQ(trace.reportsAtCall, 0u) << k.what;
        EXPECT_EQ(Value_Kind(&result), k.kind) << k.what;
        if (k.kind == VALUE_REAL) {
            EXPECT_EQ(result.real, k.value) << k.what;
        }
        if (k.report == nullptr) {
            EXPECT_TRUE(g_reports.empty()) << k.what << ": " << (g_reports.empty() ? "" : g_reports[0]);
        } else {
            ASSERT_EQ(g_reports.size(), 1u) << k.what;
            EXPECT_EQ(g_reports[0], k.report);
        }
        Value_Free(&result);
    }
    g_reports.clear();
}

// An error whose report returns (suppressed, as while the debugger runs a
// watch, or before errors throw) ends the script call it happened in and every
// script call out to the frame the caller started: nothing after the failed
// call runs.
TEST_F(Interpreter, AnErrorThatReturnsEndsTheScriptCallsItWasMadeFrom) {
    Asm failing;  // chkindex of -1
    failing.PushI(-1);
    failing.Break(-1);
    failing.Popz(I);
    failing.Exit();
    const int32_t id = scripttable::Add("vmtest_fails", Entry(failing, "vmtest_fails"), 0) + kFunctionIdScriptBase;
    RValue number = Real(id);
    m_self->SetVariable(m_x, static_cast<int32_t>(0x80000000u), &number);
    Asm middle;  // calls the failing script, then the side effect
    middle.Call(id, 0);
    middle.Popz(V);
    middle.Call(RowId("vmtest_side_effect"), 0);
    middle.Popz(V);
    middle.Exit();
    const int32_t middleId = scripttable::Add("vmtest_middle", Entry(middle, "vmtest_middle"), 0) + kFunctionIdScriptBase;
    for (bool byValue : {false, true}) {
        for (bool suppressed : {false, true}) {
            Asm a;  // the failing call (by id or as a method value), then the side effect
            if (byValue) {
                a.PushVar(-1, m_x);
                a.PushVar(-1, m_x);
                a.Op(0x99, V, 0, 0);
            } else {
                a.Call(middleId, 0);
            }
            a.Popz(V);
            a.Call(RowId("vmtest_side_effect"), 0);
            a.Popz(V);
            a.Exit();
            g_sideEffects = 0;
            g_reports.clear();
            g_ErrorPending = false;
            {
                std::optional<ErrorSuppressScope> quiet;
                if (suppressed) quiet.emplace();
                Run(Entry(a));
            }
            EXPECT_EQ(g_sideEffects, 0) << byValue << suppressed;
            EXPECT_EQ(g_reports.size(), suppressed ? 0u : 1u) << byValue << suppressed;
            EXPECT_EQ(g_ErrorPending, suppressed) << byValue << suppressed;
        }
    }
    // A frame started by a native caller ends alone: the code that started
    // it goes on.
    RValue method = Undefined();
    ASSERT_TRUE(Value_MakeFunctionMethod(&method, id));
    m_objects.push_back(method.obj);
    g_sideEffects = 0;
    g_reports.clear();
    TempValue out;
    FunctionObject_Call(m_self, m_self, &out.v, method.obj, 0, nullptr);
    F_SideEffect(&out.v, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(g_sideEffects, 1);
    EXPECT_EQ(g_reports.size(), 1u);
    g_ErrorPending = false;
    g_reports.clear();
}

// The accessor pair's functions: the getter answers 7 and the setter keeps
// its argument; both note the self they ran on.
ZBObjectBase* g_pairSelf = nullptr;
RValue g_pairSet;
void F_PairGet(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue*) {
    g_pairSelf = self;
    Value_Free(result);
    Value_InitReal(result, 7);
}
void F_PairSet(RValue*, ZBObjectBase* self, ZBObjectBase*, int argc, RValue* args) {
    g_pairSelf = self;
    if (argc > 0) Value_CopyInto(&g_pairSet, &args[0]);
}

// A struct member that holds an accessor pair made by "@@NewProperty@@" runs
// its setter when the code writes it through the struct and its getter when
// the code reads it; the pair itself stays the member.
TEST_F(Interpreter, AnAccessorPairMemberRunsItsSetterAndGetter) {
    if (RowId("vmtest_pair_get") < 0) Builtin_Register("vmtest_pair_get", F_PairGet, 0);
    if (RowId("vmtest_pair_set") < 0) Builtin_Register("vmtest_pair_set", F_PairSet, 1);
    RValue getter = Undefined(), setter = Undefined();
    ASSERT_TRUE(Value_MakeFunctionMethod(&getter, RowId("vmtest_pair_get")));
    ASSERT_TRUE(Value_MakeFunctionMethod(&setter, RowId("vmtest_pair_set")));
    m_objects.push_back(getter.obj);
    m_objects.push_back(setter.obj);
    ZBObjectBase* box = NewStruct();
    RValue boxValue = Object(box);
    const int32_t boxId = Variable_GetMemberId(nullptr, "vmtest_box");
    const int32_t p = Variable_GetMemberId(nullptr, "vmtest_p");
    const int32_t whole = static_cast<int32_t>(0x80000000u);
    m_self->SetVariable(m_x, whole, &getter);
    m_self->SetVariable(m_y, whole, &setter);
    m_self->SetVariable(boxId, whole, &boxValue);

    Asm a;
    a.PushVar(-1, m_x);  // the getter
    a.PushVar(-1, m_y);  // the setter: argument 0
    a.Call(RowId("@@NewProperty@@"), 2);
    a.PushVar(-1, boxId);
    a.PopVar(-9, p);  // box.p = the pair
    a.PushI(5);
    a.Conv(I, V);
    a.PushVar(-1, boxId);
    a.PopVar(-9, p);  // box.p = 5: the setter takes it
    a.PushVar(-1, boxId);
    a.PushVar(-9, p);  // box.p: the getter's answer
    a.Ret(V);
    Value_InitUndefined(&g_pairSet);
    g_pairSelf = nullptr;
    RValue result = Run(Entry(a));
    EXPECT_TRUE(g_reports.empty()) << (g_reports.empty() ? "" : g_reports[0]);
    EXPECT_EQ(Value_Kind(&g_pairSet), VALUE_REAL);
    EXPECT_EQ(g_pairSet.real, 5);
    EXPECT_EQ(g_pairSelf, box);
    EXPECT_EQ(Value_Kind(&result), VALUE_REAL);
    EXPECT_EQ(result.real, 7);
    RValue* member = box->FindVarById(p);
    ASSERT_NE(member, nullptr);
    ASSERT_EQ(Value_Kind(member), VALUE_OBJECT);
    EXPECT_EQ(member->obj->kind, OBJECT_KIND_PROPERTY_PAIR);
    m_objects.push_back(member->obj);
    Value_Free(&result);
}

// With bad references allowed, a call of a value that is not callable and
// accesses through an undefined value pass without a report; otherwise
// each is reported. Either way execution goes on.
TEST_F(Interpreter, BadReferencesPassSilentlyWhileAllowed) {
    RValue text = Text("x");
    m_self->SetVariable(m_x, static_cast<int32_t>(0x80000000u), &text);
    RValue undefined = Undefined();
    m_self->SetVariable(m_y, static_cast<int32_t>(0x80000000u), &undefined);
    const std::string name = Variable_GetName(m_x);
    const std::string where = "(" + std::to_string(m_x) + ", -2147483648) cannot be resolved.";
    const struct {
        const char* what;
        void (*emit)(Asm&, int32_t x, int32_t y);
        std::string report;
    } cases[] = {
        {"call.v of a string",
         [](Asm& a, int32_t x, int32_t y) {
             a.PushVar(-1, y);
             a.PushVar(-1, x);
             a.Op(0x99, V, 0, 0);
             a.Popz(V);
         },
         "Invalid callv target #2"},
        {"a read through undefined",
         [](Asm& a, int32_t x, int32_t y) {
             a.PushVar(-1, y);
             a.PushVar(-9, x);
             a.Popz(V);
         },
         "Variable undefined." + name + where},
        {"a store through undefined",
         [](Asm& a, int32_t x, int32_t y) {
             a.PushI(1);
             a.Conv(I, V);
             a.PushVar(-1, y);
             a.PopVar(-9, x);
         },
         "Variable undefined[" + name + "]" + where},
        {"a delete through undefined",
         [](Asm& a, int32_t x, int32_t y) {
             a.PushVar(-1, y);
             a.Op(0x45, V, VM_TYPE_DELETE, static_cast<uint32_t>(-9));
             a.I32(static_cast<int32_t>(0xA0000000u | static_cast<uint32_t>(x)));
         },
         "Variable undefined[" + name + "]" + where},
    };
    for (bool allowed : {false, true}) {
        for (const auto& k : cases) {
            Asm a;
            k.emit(a, m_x, m_y);
            a.Call(RowId("vmtest_side_effect"), 0);  // runs on after it
            a.Popz(V);
            a.Exit();
            g_sideEffects = 0;
            g_reports.clear();
            VM_BadRefsIgnore = allowed;
            Run(Entry(a));
            VM_BadRefsIgnore = false;
            EXPECT_EQ(g_sideEffects, 1) << k.what;
            if (allowed) {
                EXPECT_TRUE(g_reports.empty()) << k.what << ": " << (g_reports.empty() ? "" : g_reports[0]);
            } else {
                ASSERT_EQ(g_reports.size(), 1u) << k.what;
                EXPECT_EQ(g_reports[0], k.report) << k.what;
            }
        }
    }
}

// ---- with ----

TEST_F(Interpreter, WithOverAStructRunsOnceWithItAsSelf) {
    ZBObjectBase* target = NewStruct();
    RValue t = Object(target);
    Asm a;
    a.PushVar(-1, m_x);      // the target, read from self
    a.Op(0xBA, 0, 0x8, 0);   // pushenv with bit 23: the value on top
    int32_t pushenv = a.Here() - 4;
    a.PushI(5);
    a.Conv(I, V);
    a.PopVar(-1, m_y);       // self.y = 5 inside the block
    int32_t popenv = a.Here();
    a.Jump(0xBB, pushenv + 4);
    a.Patch(pushenv, popenv);
    a.PushI(6);
    a.Conv(I, V);
    a.PopVar(-1, m_y);       // back on the old self
    a.Exit();
    m_self->SetVariable(m_x, static_cast<int32_t>(0x80000000u), &t);
    RValue result = Run(Entry(a));
    EXPECT_TRUE(g_reports.empty());
    EXPECT_EQ(Member(target, m_y), 5);
    EXPECT_EQ(Member(m_self, m_y), 6);
}

// Three targets or more run from the last collected backwards; exactly two
// run in the order they were collected.
TEST_F(Interpreter, WithOverInstancesVisitsTheLiveOnesLastFirstButTwoInOrder) {
    fakeinst::World world;
    int32_t thing = world.AddObject("oThing");
    ZBObjectBase* a = world.Create(thing);
    ZBObjectBase* b = world.Create(thing);
    ZBObjectBase* c = world.Create(thing);
    ZBObjectBase* gone = world.Create(thing);
    world.SetFlags(gone, fakeinst::kDeactivated);
    int32_t pair = world.AddObject("oPair");
    ZBObjectBase* d = world.Create(pair);
    ZBObjectBase* e = world.Create(pair);
    const int32_t n = 100003;
    const struct {
        int32_t target;
        std::vector<ZBObjectBase*> inactive;
        std::vector<std::pair<ZBObjectBase*, double>> visits;
    } cases[] = {
        {-3, {}, {{e, 1}, {d, 2}, {c, 3}, {b, 4}, {a, 5}}},
        {-3, {c, d, e}, {{a, 1}, {b, 2}}},
        {thing, {}, {{c, 1}, {b, 2}, {a, 3}}},
        {thing, {b}, {{a, 1}, {c, 2}}},
        {pair, {}, {{d, 1}, {e, 2}}},
        {world.IdOf(b), {}, {{b, 1}}},
    };
    for (const auto& k : cases) {
        for (ZBObjectBase* inst : {a, b, c, d, e, gone}) {
            RValue zero = Real(0);
            inst->SetVariable(m_y, static_cast<int32_t>(0x80000000u), &zero);
            if (inst != gone) world.SetFlags(inst, 0);
        }
        for (ZBObjectBase* inst : k.inactive) world.SetFlags(inst, fakeinst::kDeactivated);
        // n = 0; with (target) { n = n + 1; y = n }
        Asm code;
        code.PushI(0);
        code.Conv(I, V);
        code.PopVar(-7, n);
        code.Op(0xC0, I);
        code.I32(k.target);
        code.Op(0xBA, 0);
        int32_t pushenv = code.Here() - 4;
        code.PushVar(-7, n);
        code.PushI(1);
        code.Op(0x0C, I, V);
        code.PopVar(-7, n);
        code.PushVar(-7, n);
        code.PopVar(-1, m_y);
        int32_t popenv = code.Here();
        code.Jump(0xBB, pushenv + 4);
        code.Patch(pushenv, popenv);
        code.Exit();
        Run(Entry(code, "vmtest_with", 1));
        EXPECT_TRUE(g_reports.empty()) << k.target;
        for (ZBObjectBase* inst : {a, b, c, d, e, gone}) {
            double expected = 0;
            for (const auto& [visited, order] : k.visits) {
                if (visited == inst) expected = order;
            }
            EXPECT_EQ(Member(inst, m_y), expected) << k.target << " " << k.inactive.size();
        }
    }
}

TEST_F(Interpreter, WithOverNooneOrUndefinedSkipsItsBlock) {
    for (bool undefinedTarget : {false, true}) {
        Asm a;
        if (undefinedTarget) {
            a.PushVar(-13, 0);  // argument 0 of a call without arguments: undefined
            a.PushI(-9);        // the target is the value below
        } else {
            a.PushI(-4);
        }
        Run(WithBlock(a));
        EXPECT_EQ(g_sideEffects, 0);
        EXPECT_TRUE(g_reports.empty());
    }
}

// A `with` over the local or the global scope is an error, whether the code
// names the scope or a value below the -9 target holds it; the block does
// not run.
TEST_F(Interpreter, WithOverTheLocalOrGlobalScopeIsAnError) {
    const struct {
        int32_t scope;
        bool byValue;
        const char* report;
    } cases[] = {
        {-7, false, "Cannot use local in with statement"},
        {-5, false, "Cannot use global in with statement"},
        {-7, true, "Cannot use local in with statement"},
        {-5, true, "Cannot use global in with statement"},
    };
    for (const auto& k : cases) {
        Asm a;
        a.PushI(k.scope);
        if (k.byValue) {
            a.Conv(I, V);
            a.PushI(-9);
        }
        g_sideEffects = 0;
        g_reports.clear();
        Run(WithBlock(a));
        EXPECT_EQ(g_sideEffects, 0) << k.scope << k.byValue;
        ASSERT_EQ(g_reports.size(), 1u) << k.scope << k.byValue;
        EXPECT_EQ(g_reports[0], k.report);
    }
    g_reports.clear();
}

// ---- try, catch and finally ----

class InterpreterTry : public Interpreter {
protected:
    // try_hook(catchAt, finallyAt) with offsets patched later: the two
    // pushes are at the returned offsets.
    void Hook(Asm& a, int32_t* catchPush, int32_t* finallyPush) {
        *finallyPush = a.Here();
        a.PushI(-1);
        a.Conv(I, V);
        *catchPush = a.Here();
        a.PushI(-1);
        a.Conv(I, V);
        a.Call(RowId("@@try_hook@@"), 2);
        a.Popz(V);
    }
    static void SetImmediate(Asm& a, int32_t at, int32_t value) {
        a.bytes[static_cast<size_t>(at)] = static_cast<uint8_t>(value);
        a.bytes[static_cast<size_t>(at) + 1] = static_cast<uint8_t>(value >> 8);
    }
    void Builtin(Asm& a, const char* name) {
        a.Call(RowId(name), 0);
        a.Popz(V);
    }
};

// thrower(v): throw v, one script call below the try block.
TEST_F(InterpreterTry, CatchAndFinallyRunForAThrowInANestedCall) {
    Asm thrower;
    thrower.Op(0xC0, V, 0, static_cast<uint32_t>(-13));
    thrower.I32(static_cast<int32_t>(0xA0000000u));
    thrower.Call(RowId("@@throw@@"), 1);
    thrower.Ret(V);
    int32_t throwId = scripttable::Add("vmtest_throw", Entry(thrower, "vmtest_throw"), 0) + kFunctionIdScriptBase;
    Asm middle;  // passes its argument on
    middle.Op(0xC0, V, 0, static_cast<uint32_t>(-13));
    middle.I32(static_cast<int32_t>(0xA0000000u));
    middle.Call(throwId, 1);
    middle.Ret(V);
    int32_t middleId = scripttable::Add("vmtest_middle", Entry(middle, "vmtest_middle"), 0) + kFunctionIdScriptBase;

    // try { middle(7) } catch (e) { self.x = e } finally { self.y = 1 }
    Asm a;
    int32_t catchPush = 0;
    int32_t finallyPush = 0;
    Hook(a, &catchPush, &finallyPush);
    a.PushI(7);
    a.Conv(I, V);
    a.Call(middleId, 1);
    a.Popz(V);
    Builtin(a, "@@try_unhook@@");
    int32_t skipCatch = a.Here();
    a.Jump(0xB6, 0);
    int32_t catchAt = a.Here();
    a.PopVar(-1, m_x);
    Builtin(a, "@@try_unhook@@");
    Builtin(a, "@@finish_catch@@");
    int32_t finallyAt = a.Here();
    a.Patch(skipCatch, finallyAt);
    a.PushI(1);
    a.Conv(I, V);
    a.PopVar(-1, m_y);
    Builtin(a, "@@finish_finally@@");
    a.Exit();
    SetImmediate(a, catchPush, catchAt);
    SetImmediate(a, finallyPush, finallyAt);
    Run(Entry(a));
    EXPECT_TRUE(g_reports.empty()) << (g_reports.empty() ? "" : g_reports[0]);
    EXPECT_EQ(Member(m_self, m_x), 7);
    EXPECT_EQ(Member(m_self, m_y), 1);
}

// try { throw v } finally { self.y = 2 }, with no catch in any frame: the
// finally block runs, then the value that nothing caught is reported at the
// interpreter's edge; a value whose text is empty is not.
TEST_F(InterpreterTry, AThrowNoFrameCatchesIsReportedAfterTheFinallyBlock) {
    struct Case {
        const char* what;
        void (*push)(Asm&);
        const char* reported;  // null: no report
    };
    const Case cases[] = {
        {"a number", [](Asm& a) { a.PushI(3); a.Conv(I, V); }, "Unable to find a handler for exception 3\n"},
        {"a text", [](Asm& a) { a.PushS(4); a.Conv(S, V); }, "Unable to find a handler for exception x\n"},
        {"an empty text", [](Asm& a) { a.PushS(5); a.Conv(S, V); }, nullptr},
        // {callstack: "x"}: its text, then its callstack's.
        {"a struct with a callstack",
         [](Asm& a) {
             a.PushS(4);
             a.Conv(S, V);
             a.PushS(6);
             a.Conv(S, V);
             a.Call(RowId("@@NewObject@@"), 2);
         },
         "Unable to find a handler for exception { callstack : \"x\" }\nx\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_reports.clear();
        RValue zero = Real(0);
        m_self->AddValueAtId(m_y, &zero, kPropertyPut);
        Asm a;
        int32_t catchPush = 0;
        int32_t finallyPush = 0;
        Hook(a, &catchPush, &finallyPush);
        c.push(a);
        a.Call(RowId("@@throw@@"), 1);
        a.Popz(V);
        Builtin(a, "@@try_unhook@@");
        int32_t finallyAt = a.Here();
        a.PushI(2);
        a.Conv(I, V);
        a.PopVar(-1, m_y);
        Builtin(a, "@@finish_finally@@");
        a.Exit();
        SetImmediate(a, finallyPush, finallyAt);
        try {
            RValue result = Run(Entry(a));
            Value_Free(&result);
        } catch (ZBKWLException&) {
            ADD_FAILURE() << "the value left the interpreter";
        }
        EXPECT_EQ(Member(m_self, m_y), 2);
        if (c.reported == nullptr) {
            EXPECT_TRUE(g_reports.empty()) << g_reports[0];
        } else {
            EXPECT_EQ(g_reports, (std::vector<std::string>{c.reported}));
        }
    }
}

// A value thrown in a script that no frame out to the outermost catches is
// reported where it was thrown, before any frame is left: the report names
// the throwing script, and its stack trace holds the caller too.
TEST_F(InterpreterTry, AThrowNoFrameCatchesIsReportedFromTheFrameThatThrew) {
    Asm thrower;  // throw argument0
    thrower.Op(0xC0, V, 0, static_cast<uint32_t>(-13));
    thrower.I32(static_cast<int32_t>(0xA0000000u));
    thrower.Call(RowId("@@throw@@"), 1);
    thrower.Ret(V);
    int32_t throwId =
        scripttable::Add("vmtest_deep_throw", Entry(thrower, "vmtest_deep_throw"), 0) + kFunctionIdScriptBase;
    Asm a;  // vmtest_deep_throw(5)
    a.PushI(5);
    a.Conv(I, V);
    a.Call(throwId, 1);
    a.Popz(V);
    a.Exit();
    CCode* outer = Entry(a, "vmtest_outer");
    g_ErrorsThrow = true;
    std::string message, script;
    std::vector<std::string> trace;
    try {
        RValue result = Run(outer);
        Value_Free(&result);
        ADD_FAILURE() << "nothing was thrown";
    } catch (ZBKWLException& e) {
        ZBObjectBase* error = Value_Kind(e.GetValue()) == VALUE_OBJECT ? e.GetValue()->obj : nullptr;
        ASSERT_NE(error, nullptr);
        if (RValue* v = error->FindVarByName("message")) message = Value_GetText(v);
        if (RValue* v = error->FindVarByName("script")) script = Value_GetText(v);
        RValue* lines = error->FindVarByName("stacktrace");
        ASSERT_TRUE(lines != nullptr && Value_Kind(lines) == VALUE_ARRAY);
        for (int32_t i = 0; i < lines->arr->length; ++i) trace.push_back(Value_GetText(&lines->arr->elements[i]));
    }
    g_ErrorsThrow = false;
    EXPECT_EQ(message, "Unable to find a handler for exception 5\n");
    EXPECT_EQ(script, "vmtest_deep_throw");
    EXPECT_EQ(trace, (std::vector<std::string>{"vmtest_deep_throw", "vmtest_outer"}));
}

// A built-in that overwrites the running frame's record, as a stray write
// into the native stack would.
void F_DamageFrame(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { g_VMFrame->marker = 0; }

using InterpreterTryDeathTest = InterpreterTry;

TEST_F(InterpreterTryDeathTest, ATryOnADamagedCallRecordStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (RowId("vmtest_damage_frame") < 0) Builtin_Register("vmtest_damage_frame", F_DamageFrame, 0);
    const char* const hooks[] = {"@@try_hook@@", "@@try_unhook@@"};
    for (const char* hook : hooks) {
        SCOPED_TRACE(hook);
        Asm a;
        Builtin(a, "vmtest_damage_frame");
        if (strcmp(hook, "@@try_hook@@") == 0) {
            int32_t catchPush = 0;
            int32_t finallyPush = 0;
            Hook(a, &catchPush, &finallyPush);  // both offsets -1: nothing else to check
        } else {
            Builtin(a, hook);
        }
        a.Exit();
        CCode* entry = Entry(a);
        EXPECT_DEATH(Run(entry), "");
    }
}

TEST_F(InterpreterTry, TryTargetsThatAreNotConstantsAreRefused) {
    Asm a;
    a.PushVar(-1, m_x);  // a finally offset the check cannot know
    a.PushI(-1);
    a.Conv(I, V);
    a.Call(RowId("@@try_hook@@"), 2);
    a.Exit();
    Run(Entry(a));
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_NE(g_reports[0].find("not known before it runs"), std::string::npos);
}

// ---- index limits and errors ----

TEST_F(Interpreter, ChkindexAcceptsUpTo31999) {
    const struct {
        int32_t index;
        const char* report;
    } cases[] = {{0, nullptr}, {31999, nullptr}, {32000, "Array index must be < 32000"}, {-1, "Array index must be positive"}};
    for (const auto& c : cases) {
        g_reports.clear();
        Asm a;
        a.Op(0xC0, I);
        a.I32(c.index);
        a.Break(-1);
        a.Conv(I, V);
        a.Ret(V);
        RValue result = Run(Entry(a));
        if (c.report == nullptr) {
            EXPECT_TRUE(g_reports.empty()) << c.index;
            EXPECT_EQ(result.real, c.index);
        } else {
            ASSERT_EQ(g_reports.size(), 1u) << c.index;
            EXPECT_EQ(g_reports[0], c.report);
            EXPECT_EQ(Value_Kind(&result), VALUE_UNDEFINED);
        }
    }
}

// An extended instruction of no known number is not refused before the
// code runs: what comes before it runs, and reaching it raises "Unhandled
// break instruction" with its word and ends the frame.
TEST_F(Interpreter, AnUnknownBreakInstructionIsRaisedWhenItRuns) {
    for (int sub : {-12, 1}) {
        Asm a;
        a.Call(RowId("vmtest_side_effect"), 0);
        a.Popz(V);
        a.Break(sub);
        a.Call(RowId("vmtest_side_effect"), 0);
        a.Popz(V);
        a.Exit();
        g_sideEffects = 0;
        g_reports.clear();
        Run(Entry(a));
        EXPECT_EQ(g_sideEffects, 1) << sub;
        char text[64];
        snprintf(text, sizeof text, "Unhandled break instruction %08x", 0xFFFF0000u | (static_cast<uint32_t>(sub) & 0xFFFFu));
        ASSERT_EQ(g_reports.size(), 1u) << sub;
        EXPECT_EQ(g_reports[0], text);
    }
}

TEST_F(Interpreter, RuntimeErrorsCarryTheSourceLine) {
    static const char kSource[] = "x = 1\ny = 2\nz = 1 div 0\n";
    static const DebugLineEntry kLines[] = {{0, 0}, {8, 6}, {16, 12}};
    Asm a;
    a.PushI(1);
    a.Popz(I);
    a.PushI(2);
    a.Popz(I);
    a.PushI(1);  // offset 16
    a.PushI(0);
    a.Op(0x09, I, I);
    a.Ret(I);
    CCode* entry = Entry(a, "vmtest_lines");
    entry->source = kSource;
    entry->lineTable = new VMBuffer();
    entry->lineTable->code = reinterpret_cast<uint8_t*>(const_cast<DebugLineEntry*>(kLines));
    entry->lineTable->size = sizeof kLines;
    g_ErrorsThrow = true;
    Error_SetReportHandler(nullptr);
    RValue caught = Undefined();
    try {
        Run(entry);
        ADD_FAILURE() << "no error";
    } catch (ZBKWLException& e) {
        Value_CopyInto(&caught, e.GetValue());
    }
    ASSERT_TRUE(Exception_IsErrorStruct(&caught));
    EXPECT_STREQ(Value_GetText(caught.obj->FindVarByName("message")), "DoDiv :: Divide by zero");
    EXPECT_STREQ(Value_GetText(caught.obj->FindVarByName("script")), "vmtest_lines");
    EXPECT_EQ(Value_AsReal(caught.obj->FindVarByName("line")), 3);
    RValue* lines = caught.obj->FindVarByName("stacktrace");
    ASSERT_TRUE(lines != nullptr && Value_Kind(lines) == VALUE_ARRAY && lines->arr->length >= 1);
    EXPECT_STREQ(Value_GetText(&lines->arr->elements[0]), "vmtest_lines (line 3)");
    m_objects.push_back(caught.obj);
    Value_Free(&caught);
    entry->lineTable->code = nullptr;
}

TEST(InterpreterSourceLines, LineDirectivesRenumberAndRename) {
    // A directive one character after the newline renumbers its own line and
    // names the script; one right after the newline is script text.
    static const char kSpaced[] = "a\n #line foo 10\nb\n#line bar 20\nc";
    // The character before the directive is one code point of two bytes.
    static const char kWide[] = "a\n\xC3\xA9#line foo 10\nb\n#line bar 20\nc";
    for (const char* source : {kSpaced, kWide}) {
        SCOPED_TRACE(source);
        struct Case {
            int32_t position;  // code points
            int32_t line;
            const char* name;
        } const cases[] = {
            {0, 1, nullptr},   // a
            {5, 10, "foo"},    // the directive's own line
            {16, 11, "foo"},   // b
            {20, 12, "foo"},   // "#line bar 20" is not a directive
            {31, 13, "foo"},   // c
        };
        for (const Case& c : cases) {
            const char* name = "unset";
            DebugLineEntry at{0, c.position};
            EXPECT_EQ(Source_GetLine(&at, source, &name), c.line) << c.position;
            if (c.name == nullptr) EXPECT_EQ(name, nullptr) << c.position;
            else EXPECT_STREQ(name, c.name) << c.position;
        }
    }
    // A directive's number at the ends of the int32 range: the lines after it
    // stay there.
    static const char kLarge[] = "a\n #line big 2147483647\nb\nc";
    DebugLineEntry atC{0, static_cast<int32_t>(strlen(kLarge)) - 1};
    EXPECT_EQ(Source_GetLine(&atC, kLarge, nullptr), INT32_MAX);
    static const char kHuge[] = "a\n #line low -99999999999999999999999\nb";
    DebugLineEntry atLow{0, 5};
    EXPECT_EQ(Source_GetLine(&atLow, kHuge, nullptr), INT32_MIN);
    EXPECT_EQ(Source_GetLine(nullptr, kSpaced, nullptr), -1);
    Source_ForgetTables();
}

// ---- buffers and the dump ----

TEST_F(Interpreter, TheWordMapNamesInstructionStarts) {
    Asm a;
    a.PushD(2.0);  // three words: the operand words map to -1
    a.PushI(1);
    a.Conv(I, D);
    a.Op(0x0C, D, D);
    a.Ret(D);
    CCode* entry = Entry(a);
    ASSERT_TRUE(VMBuffer_Prepare(entry->bytecode));
    const int32_t expected[] = {0, -1, -1, 1, 2, 3, 4, -1};
    for (int32_t w = 0; w < 8; ++w) EXPECT_EQ(VMBuffer_WordMapEntry(entry->bytecode, w), expected[w]) << w;
}

TEST_F(Interpreter, TheDumpPrintsEachInstructionsArgument) {
    // The line of one instruction at offset 0; the fixture's string table is
    // {"ab", "cd", "2.9", "7", "x"}.
    auto dump = [](const Asm& a) {
        TextBuffer text = {nullptr, 0, 0};
        bcdump::VM_DumpInstruction(a.bytes.data(), a.Here(), 0, &text);
        std::string line(text.text);
        TextBuffer_Free(&text);
        return line;
    };
    const int32_t named = Variable_GetMemberId(nullptr, "vmtest_dumped");
    const int32_t sideEffect = RowId("vmtest_side_effect");
    auto variable = [](int scope, uint32_t ref) {
        Asm a;
        a.Op(0xC0, V, 0, static_cast<uint32_t>(scope));
        a.Word(ref);
        return a;
    };
    Asm pushI, pushS, pushDs, call;
    pushI.PushI(-1);
    pushS.PushS(1);
    pushDs.Op(0xC0, VM_TYPE_DEBUG_STRING);
    pushDs.I32(1);
    // The debugger's table beside the package's: ds reads only it.
    static const char* const kSent[] = {"sent0", "sent1"};
    VM_SetDebugStringTable(kSent, 2);
    call.Call(sideEffect, 0);
    const uint32_t inWord = 0xA0000000u;  // scope in the word, no index
    struct Case {
        const char* what;
        Asm code;
        std::string tail;
    } const cases[] = {
        {"push.i", pushI, "-1"},
        {"push.s: the table's text", pushS, "\"cd\""},
        {"push.ds: the debugger's text", pushDs, "\"sent1\""},
        {"call of a built-in: its name", call, "vmtest_side_effect"},
        {"variable of self", variable(-1, inWord | uint32_t(named)), "$vmtest_dumped$"},
        {"argument slot 1", variable(-13, inWord | 1u), "$argument1$"},
        {"argument slot 2 one function out", variable(-13, inWord | 0x102u), "$argument2 / 1$"},
        // Bit 30: the scope is an instance id, so the id names a variable.
        {"scope -13 + 100000", variable(-13, inWord | 0x40000000u | uint32_t(named)), "$vmtest_dumped$"},
        {"scope from the stack", variable(-1, 0x80000000u | uint32_t(named)), "$unknown$"},
    };
    for (const Case& c : cases) {
        std::string line = dump(c.code);
        ASSERT_GE(line.size(), c.tail.size() + 1) << c.what;
        EXPECT_EQ(line.substr(line.size() - c.tail.size() - 1), c.tail + "\n") << c.what << ": " << line;
    }

    VM_SetDebugStringTable(nullptr, 0);

    // Branches at 0x10 print their target, forward and backward (whose offset
    // bits fill the type nibbles).
    const struct {
        uint32_t word;
        const char* name;
        const char* target;
    } branches[] = {
        {0xB6000002u, " b ", "0x00000018\n"},
        {0xB67FFFFEu, " b ", "0x00000008\n"},
        {0xB87FFFFCu, " bf ", "0x00000000\n"},
    };
    for (const auto& b : branches) {
        Asm branch;
        branch.bytes.resize(16);
        branch.Word(b.word);
        TextBuffer text = {nullptr, 0, 0};
        EXPECT_EQ(bcdump::VM_DumpInstruction(branch.bytes.data(), branch.Here(), 16, &text), 20);
        std::string line(text.text);
        TextBuffer_Free(&text);
        EXPECT_NE(line.find(b.name), std::string::npos) << line;
        EXPECT_EQ(line.substr(line.size() - 11), b.target) << line;
    }
}

TEST(InterpreterOldBytecode, OperationsAreRenumberedAndComparisonsBecomeSet) {
    Asm a;
    a.Word(0x11220000u);  // old "<" on two ints
    a.Word(0x16220000u);  // old ">"
    a.Word(0x41000000u | (0u << 16));  // old pop (1) with a double operand: two words skipped
    a.F64(1.5);
    a.Word(0x0F000000u);  // old 15 becomes 19
    a.Word(0x1F000000u);  // old 31 stays 31
    Bytecode_FixUpOld(a.bytes.data(), a.Here());
    uint32_t words[7];
    memcpy(words, a.bytes.data(), sizeof words);
    EXPECT_EQ(words[0], 0x15220100u);
    EXPECT_EQ(words[1], 0x15220600u);
    EXPECT_EQ(words[2], 0x45000000u);
    EXPECT_EQ(words[5], 0x13000000u);
    EXPECT_EQ(words[6], 0x1F000000u);
    double operand;
    memcpy(&operand, &words[3], 8);
    EXPECT_EQ(operand, 1.5);  // operands are left alone
    EXPECT_EQ(Bytecode_OperandSize(7), 0);
    EXPECT_EQ(Bytecode_OperandSize(3), 8);
    EXPECT_EQ(Bytecode_OperandSize(6), 4);
}

// ---- malformed bytecode ----

TEST_F(Interpreter, MalformedBytecodeIsRefusedBeforeAnythingRuns) {
    const int32_t side = RowId("vmtest_side_effect");
    struct Case {
        const char* what;
        std::vector<uint32_t> words;
        const char* refusal;
    };
    auto call = [side](std::vector<uint32_t> rest) {
        std::vector<uint32_t> w = {0xD9020000u, static_cast<uint32_t>(side), 0x9E050000u};
        w.insert(w.end(), rest.begin(), rest.end());
        return w;
    };
    const Case cases[] = {
        {"an unknown opcode", call({0x42000000u}), "unknown instruction"},
        {"a jump past the end", call({0xB6000010u}), "lands outside"},
        {"a jump before the start", call({0xB67FFFF0u}), "lands outside"},
        {"a jump into an operand word", call({0xB6000001u - 0u + 0u, 0xC0000000u, 0, 0}), "lands outside"},
        {"an add with one operand", call({0x84020001u, 0x0C220000u}), "stack underflow"},
        {"a popz of an empty stack", call({0x9E050000u}), "stack underflow"},
        {"a popz of a debugger string on an empty stack", call({0x9E070000u}), "stack underflow"},
        {"a value read where an int lies", call({0x84020001u, 0x9E050000u}), "read as class"},
        {"an operand past the end", call({0xC0000000u, 0}), "runs past the end"},
        {"a call of a built-in that does not exist", call({0xD9020000u, 99990u}), "unknown function"},
        {"paths meeting with different stacks", call({0x84020001u, 0xB7000003u, 0x84020002u, 0x84020003u}), "paths meet"},
        {"a popenv outside a with block", call({0xBB000000u}), "popenv outside"},
        // Words whose types no handler takes: the text running them raises.
        {"a call of a double", call({0x99000000u}), "DoCall :: Execution Engine type error"},
        {"a pop of a first type other than int, value or rotation",
         call({0x84020001u, 0x45240000u, 0}), "Pop :: Execution Error - Instruction malformed"},
        {"a pop of a float", call({0x84020001u, 0x45150000u | 0xFFFF, 0xA0000000u}), "Pop :: Execution Engine"},
    };
    for (const Case& c : cases) {
        g_reports.clear();
        Asm a;
        for (uint32_t w : c.words) a.Word(w);
        // The branch into an operand: b +2 words lands on the push's first operand word.
        if (std::string(c.what) == "a jump into an operand word") {
            a.bytes.clear();
            for (uint32_t w : call({0xB6000002u, 0xC0000000u, 0, 0, 0x9E000000u})) a.Word(w);
        }
        Run(Entry(a, "vmtest_bad"));
        EXPECT_EQ(g_sideEffects, 0) << c.what;
        ASSERT_EQ(g_reports.size(), 1u) << c.what;
        EXPECT_NE(g_reports[0].find("vmtest_bad: bytecode refused"), std::string::npos) << c.what;
        EXPECT_NE(g_reports[0].find(c.refusal), std::string::npos) << c.what << ": " << g_reports[0];
    }
    Asm odd;
    odd.bytes = {0x9D, 0, 0};
    Run(Entry(odd, "vmtest_bad"));
    EXPECT_NE(g_reports.back().find("whole number of words"), std::string::npos);
}

// Bytes that end where a page the process may not read begins: reading one
// byte past them faults.
class GuardedBytes {
public:
    explicit GuardedBytes(const std::vector<uint8_t>& bytes) {
        void* range = mmap(nullptr, 2 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (range == MAP_FAILED) return;
        m_range = static_cast<uint8_t*>(range);
        mprotect(m_range + kPage, kPage, PROT_NONE);
        m_bytes = m_range + kPage - bytes.size();
        memcpy(m_bytes, bytes.data(), bytes.size());
    }
    ~GuardedBytes() {
        if (m_range != nullptr) munmap(m_range, 2 * kPage);
    }
    uint8_t* Bytes() const { return m_bytes; }

private:
    static constexpr size_t kPage = 4096;
    uint8_t* m_range = nullptr;
    uint8_t* m_bytes = nullptr;
};

TEST_F(Interpreter, AnOperandFlagOnATypeWithoutOperandIsNotReadPastTheCode) {
    // Scope -7 (a local) with the operand flag set, on types that carry no
    // operand: the word is the whole code, and nothing may be read after it.
    // Each is checked as the word alone, then run or refused as such.
    struct Case {
        const char* what;
        uint32_t word;
        const char* refusal;  // nullptr: the check takes the word
    };
    const Case cases[] = {
        {"a push of an immediate", 0xC0FFFFF9u, nullptr},
        {"a pop with immediate types (a rotation)", 0x45FFFFF9u, "stack rotation at offset 0 moves the stack down"},
        {"a push of a deletion type", 0xC0F8FFF9u, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_reports.clear();
        Asm a;
        a.Word(c.word);
        GuardedBytes guarded(a.bytes);
        ASSERT_NE(guarded.Bytes(), nullptr);
        CCode* entry = Code_GetByIndex(Code_Add(Code_Count(), 1));
        entry->name = "vmtest_edge";
        auto* buffer = new VMBuffer();
        buffer->size = a.Here();
        buffer->code = guarded.Bytes();
        entry->bytecode = buffer;
        EXPECT_EQ(VMBuffer_Prepare(buffer), c.refusal == nullptr) << VMBuffer_Refusal(buffer);
        EXPECT_STREQ(VMBuffer_Refusal(buffer), c.refusal == nullptr ? "" : c.refusal);
        RValue result = Run(entry);
        EXPECT_EQ(Value_Kind(&result), VALUE_UNDEFINED);
        if (c.refusal == nullptr) {
            EXPECT_TRUE(g_reports.empty()) << g_reports[0];
        } else {
            ASSERT_EQ(g_reports.size(), 1u);
            EXPECT_NE(g_reports[0].find(std::string("vmtest_edge: bytecode refused: ") + c.refusal), std::string::npos)
                << g_reports[0];
        }
        Value_Free(&result);
        entry->bytecode = nullptr;
        delete buffer;
    }
}

// ---- function objects ----

TEST_F(Interpreter, MethodsOfBytecodeScriptsRunThroughTheInterpreter) {
    Asm body;
    body.PushI(11);
    body.Conv(I, V);
    body.Ret(V);
    int32_t id = scripttable::Add("vmtest_method", Entry(body, "vmtest_method"), 0) + kFunctionIdScriptBase;
    RValue number = Real(id);
    RValue result = Undefined();
    Method_Call(m_self, m_self, &result, 0, &number, nullptr);
    EXPECT_TRUE(g_reports.empty()) << (g_reports.empty() ? "" : g_reports[0]);
    EXPECT_EQ(result.real, 11);
}

// A function object of a bytecode script called through the runtime runs
// with its arguments padded to its "length"; the caller's value comes back
// to it unharmed.
TEST_F(Interpreter, BytecodeFunctionsCalledThroughTheRuntimeArePaddedToTheirLength) {
    if (g_BuiltinVarInstanceMark == 0) BuiltinVar_InitTable();
    const int32_t argumentCount = Variable_FindIdByName("argument_count");
    ASSERT_GE(argumentCount, 0);
    Asm body;  // return argument_count
    body.Op(0xC3, V);
    body.I32(argumentCount);
    body.Ret(V);
    int32_t id = scripttable::Add("vmtest_padded", Entry(body, "vmtest_padded"), 0) + kFunctionIdScriptBase;
    RValue method = Undefined();
    ASSERT_TRUE(Value_MakeFunctionMethod(&method, id));
    m_objects.push_back(method.obj);
    RValue text = Text("kept");
    for (auto [length, seen] : {std::pair<double, double>{0, 1}, {3, 3}, {1, 1}, {1e9, 1}}) {
        RValue n = Real(length);
        Value_CopyInto(method.obj->GetOrCreateVarByName("length"), &n);
        RValue result = Undefined();
        EXPECT_EQ(Method_Invoke(m_self, &result, &method, 1, &text), 0);
        EXPECT_TRUE(g_reports.empty()) << (g_reports.empty() ? "" : g_reports[0]);
        EXPECT_EQ(Value_AsReal(&result), seen) << "length " << length;
    }
    EXPECT_STREQ(Value_GetText(&text), "kept");
    EXPECT_EQ(text.str->refCount, 1);
    Value_Free(&text);
}

// Accessor pairs whose getter and setter are bytecode scripts run them with
// the object as self and other.
TEST_F(Interpreter, AccessorPairsRunGettersAndSettersHeldAsBytecode) {
    if (g_BuiltinVarInstanceMark == 0) BuiltinVar_InitTable();
    const int32_t argument0 = g_BuiltinVarInstanceMark + 2;
    Asm getter;  // return other.x
    getter.PushVar(-2, m_x);
    getter.Ret(V);
    Asm setter;  // self.y = argument0
    setter.PushVar(-15, argument0);
    setter.PopVar(-1, m_y);
    setter.Exit();
    ZBObjectBase* pair = ZBObjectBase_Alloc(2, VALUE_UNSET, OBJECT_KIND_PROPERTY_PAIR, true);
    m_objects.push_back(pair);
    const Asm* bodies[] = {&getter, &setter};
    for (int i = 0; i < 2; ++i) {
        const char* name = i == 0 ? "vmtest_getter" : "vmtest_setter";
        int32_t id = scripttable::Add(name, Entry(*bodies[i], name), 0) + kFunctionIdScriptBase;
        RValue function = Undefined();
        ASSERT_TRUE(Value_MakeFunctionMethod(&function, id));
        m_objects.push_back(function.obj);
        pair->slots[i] = function;
        pair->slots[i].flags = 0;
    }
    ZBObjectBase* target = NewStruct();
    RValue four = Real(4);
    target->SetVariable(m_x, static_cast<int32_t>(0x80000000u), &four);
    RValue member = Object(pair);
    member.flags = kPropertyPut;
    ASSERT_EQ(Object_DefineOwnProperty(target, "vmtest_hp", &member, false), DEFINE_DONE);

    RValue out = Undefined();
    EXPECT_EQ(Object_GetWithAccessor(target, &out, "vmtest_hp"), 0);
    EXPECT_EQ(Value_Kind(&out), VALUE_REAL);
    EXPECT_EQ(Value_AsReal(&out), 4);
    RValue five = Real(5);
    Object_Put(target, &five, "vmtest_hp", true);
    EXPECT_EQ(Member(target, m_y), 5);
    EXPECT_TRUE(g_reports.empty()) << (g_reports.empty() ? "" : g_reports[0]);
}

// ---- element references ----

// A variable of an immediate scope whose array index is on the stack.
void PushVarAt(Asm& a, int scope, int32_t id) {
    a.Op(0xC0, V, 0, static_cast<uint32_t>(scope));
    a.I32(static_cast<int32_t>(0x20000000u | static_cast<uint32_t>(id)));
}
void PopVarAt(Asm& a, int scope, int32_t id) {
    a.Op(0x45, V, V, static_cast<uint32_t>(scope));
    a.I32(static_cast<int32_t>(0x20000000u | static_cast<uint32_t>(id)));
}
// A deleting pop of a variable of an immediate scope.
void DeleteVar(Asm& a, int scope, int32_t id) {
    a.Op(0x45, V, VM_TYPE_DELETE, static_cast<uint32_t>(scope));
    a.I32(static_cast<int32_t>(0xA0000000u | static_cast<uint32_t>(id)));
}

TEST_F(Interpreter, ElementReferencesWriteIntoNestedArrays) {
    // self.x = []; self.x[1][2] = 7 and self.x[0][1][2] = 5 through pushac
    // and popaf (with the holder put aside and back between), then both read
    // back through pushaf.
    Asm a;
    a.Call(RowId("@@NewKWLArray@@"), 0);
    a.PopVar(-1, m_x);
    a.PushI(7);
    a.Conv(I, V);
    a.PushVar(-1, m_x);
    a.PushI(1);
    a.Break(-4);
    a.Break(-9);  // restorearef
    a.Break(-8);  // savearef
    a.PushI(2);
    a.Break(-3);
    a.PushI(5);
    a.Conv(I, V);
    a.PushVar(-1, m_x);
    a.PushI(0);
    a.Break(-4);
    a.PushI(1);
    a.Break(-4);
    a.PushI(2);
    a.Break(-3);
    a.PushVar(-1, m_x);
    a.PushI(1);
    a.Break(-2);
    a.PushI(2);
    a.Break(-2);
    a.PushVar(-1, m_x);
    a.PushI(0);
    a.Break(-2);
    a.PushI(1);
    a.Break(-2);
    a.PushI(2);
    a.Break(-2);
    a.Op(0x0C, V, V);
    a.Ret(V);
    RValue result = Run(Entry(a));
    EXPECT_TRUE(g_reports.empty()) << (g_reports.empty() ? "" : g_reports[0]);
    EXPECT_EQ(result.real, 12);
    RValue* x = m_self->FindVarById(m_x);
    ASSERT_TRUE(x != nullptr && Value_Kind(x) == VALUE_ARRAY);
    ASSERT_EQ(x->arr->length, 2);
    RValue* row = &x->arr->elements[1];
    ASSERT_EQ(Value_Kind(row), VALUE_ARRAY);
    EXPECT_EQ(row->arr->length, 3);
    EXPECT_EQ(row->arr->elements[2].real, 7);
}

TEST_F(Interpreter, ElementReferencesReportWhatTheyCannotReach) {
    struct Case {
        const char* what;
        void (*emit)(Asm&, int32_t x);
        const char* report;
    };
    const Case cases[] = {
        {"pushac on a number",
         [](Asm& a, int32_t) { a.PushI(1); a.Conv(I, V); a.PushI(3); a.Conv(I, V); a.PushI(0); a.Break(-4); a.PushI(0); a.Break(-3); },
         "variable is not an array"},
        {"a negative index",
         [](Asm& a, int32_t x) { a.PushI(1); a.Conv(I, V); a.PushVar(-1, x); a.PushI(-1); a.Break(-4); a.PushI(0); a.Break(-3); },
         "Variable Index [-1] out of range [0]"},
    };
    for (const Case& c : cases) {
        g_reports.clear();
        Asm a;
        a.Call(RowId("@@NewKWLArray@@"), 0);
        a.PopVar(-1, m_x);
        c.emit(a, m_x);
        a.PushI(9);  // execution goes on after the report
        a.Ret(I);
        RValue result = Run(Entry(a));
        ASSERT_FALSE(g_reports.empty()) << c.what;
        EXPECT_EQ(g_reports[0], c.report) << c.what;
        EXPECT_EQ(g_reports.back(), "Array setup incorrect") << c.what;
        EXPECT_EQ(result.real, 9) << c.what;
    }
}

TEST_F(Interpreter, ElementReferencesNeverLeaveTheirInstructions) {
    struct Case {
        const char* what;
        void (*emit)(Asm&);
    };
    const Case cases[] = {
        {"popaf on a plain value", [](Asm& a) { a.PushI(1); a.Conv(I, V); a.PushI(2); a.Conv(I, V); a.PushI(0); a.Break(-3); }},
        {"a reference stored in a variable",
         [](Asm& a) { a.Call(RowId("@@NewKWLArray@@"), 0); a.PushI(0); a.Break(-4); a.PopVar(-1, 5); }},
        {"a reference returned", [](Asm& a) { a.Call(RowId("@@NewKWLArray@@"), 0); a.PushI(0); a.Break(-4); a.Ret(V); }},
    };
    for (const Case& c : cases) {
        Asm a;
        c.emit(a);
        a.Exit();
        CCode* entry = Entry(a);
        EXPECT_FALSE(VMBuffer_Prepare(entry->bytecode)) << c.what;
    }
}

// ---- argument variables and scopes ----

TEST_F(Interpreter, ArgumentVariablesReadAndWriteTheFramesArguments) {
    const int32_t mark = g_BuiltinVarInstanceMark;
    const int32_t argumentArray = mark + 1, argument0 = mark + 2;
    Asm a;
    // self.x = argument0 + argument[1]
    a.PushVar(-15, argument0);
    a.PushI(1);
    PushVarAt(a, -15, argumentArray);
    a.Op(0x0C, V, V);
    a.PopVar(-1, m_x);
    // argument1 = 5; argument[0] = 6; self.y = argument[1] * argument0
    a.PushI(5);
    a.Conv(I, V);
    a.PopVar(-15, argument0 + 1);
    a.PushI(6);
    a.Conv(I, V);
    a.PushI(0);
    PopVarAt(a, -15, argumentArray);
    a.PushI(1);
    PushVarAt(a, -15, argumentArray);
    a.PushVar(-15, argument0);
    a.Op(0x08, V, V);
    a.PopVar(-1, m_y);
    // argument3, past the count, reads as undefined
    a.PushVar(-15, argument0 + 3);
    a.Ret(V);
    RValue result = Run(Entry(a), {Real(10), Real(20)});
    EXPECT_TRUE(g_reports.empty()) << (g_reports.empty() ? "" : g_reports[0]);
    EXPECT_EQ(Member(m_self, m_x), 30);
    EXPECT_EQ(Member(m_self, m_y), 30);
    EXPECT_EQ(Value_Kind(&result), VALUE_UNDEFINED);
}

TEST_F(Interpreter, ArgumentScopesOfEnclosingFunctionsFollowTheLocalsChain) {
    // locals -> parent, whose slot 0 holds a scope object whose slot 1 holds
    // the enclosing function's arguments.
    ZBObjectBase* locals = NewStruct();
    ZBObjectBase* parent = NewStruct();
    ZBObjectBase* scope = NewStruct();
    ZBObjectBase* args = NewStruct();
    locals->prototype = parent;
    RValue v;
    Value_InitObject(&v, scope);
    parent->AddValueAtId(0, &v, kPropertyPut);
    Value_InitObject(&v, args);
    scope->AddValueAtId(1, &v, kPropertyPut);
    args->AddRealAtId(2, 42, kPropertyPut);
    Asm a;
    a.PushVar(-13, 1 << 8 | 2);  // enclosing argument 2, one level out
    a.PushI(1);
    a.Op(0x0C, I, V);
    a.PopVar(-13, 1 << 8 | 2);
    a.PushVar(-13, 3 << 8 | 0);  // no function three levels out
    a.Ret(V);
    RValue result = Undefined();
    VM_ExecCode(Entry(a), m_self, m_self, &result, locals, 0, nullptr);
    EXPECT_EQ(Member(args, 2), 43);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "Unable to find any instance for argument scope '0 / 3'");
}

// ---- deleting pops ----

TEST_F(Interpreter, DeletingPopsRemoveMembersAndAnswerForLocals) {
    ZBObjectBase* other = NewStruct();
    other->AddRealAtId(m_x, 1, kPropertyPut);
    m_self->AddRealAtId(m_x, 1, kPropertyPut);
    RValue held;
    Value_InitObject(&held, other);
    m_self->AddValueAtId(m_y, &held, kPropertyPut);
    int32_t local = 100001;
    Asm a;
    DeleteVar(a, -1, m_x);  // self.x
    a.PushVar(-1, m_y);
    DeleteVar(a, -9, m_x);  // self.y.x
    a.PushVar(-13, 5);  // undefined: no argument 5
    a.PopVar(-7, local);
    DeleteVar(a, -7, local);  // answers true: the local held undefined
    a.Ret(V);
    RValue result = Run(Entry(a, "vmtest_delete", 1));
    EXPECT_TRUE(g_reports.empty()) << (g_reports.empty() ? "" : g_reports[0]);
    EXPECT_EQ(Value_Kind(&result), VALUE_BOOL);
    EXPECT_EQ(result.real, 1);
    RValue* x = m_self->FindVarById(m_x);
    EXPECT_TRUE(x == nullptr || Value_Kind(x) == VALUE_UNSET);
    x = other->FindVarById(m_x);
    EXPECT_TRUE(x == nullptr || Value_Kind(x) == VALUE_UNSET);
}

// Scope -8 reads the locals' member when that read works, else self's.
TEST_F(Interpreter, AStackTopReadFallsBackOnSelfWhenTheLocalFailsToRead) {
    ASSERT_GT(m_x, 99999);
    ZBObjectBase* locals = NewStruct();
    locals->AddRealAtId(m_y, 6, kPropertyPut);
    Asm a;
    a.PushI(1);  // local.x[0] = 1: no element 3 to read there
    a.Conv(I, V);
    a.PushI(0);
    PopVarAt(a, -7, m_x);
    a.PushI(7);  // self.x[3] = 7
    a.Conv(I, V);
    a.PushI(3);
    PopVarAt(a, -1, m_x);
    a.PushI(3);  // stacktop.x[3]: self's
    PushVarAt(a, -8, m_x);
    a.PushVar(-8, m_y);  // stacktop.y: the local's
    a.Op(0x0C, V, V);
    a.Ret(V);
    RValue result = Undefined();
    VM_ExecCode(Entry(a), m_self, m_self, &result, locals, 0, nullptr);
    EXPECT_TRUE(g_reports.empty()) << (g_reports.empty() ? "" : g_reports[0]);
    EXPECT_EQ(Value_AsReal(&result), 13);
    Value_Free(&result);
}

// An instance value (scope -9) names its target by kind: a reference of any
// type by its index, as a number does; a pointer names nothing.
TEST_F(Interpreter, AnInstanceValueNamesItsTargetByItsKind) {
    fakeinst::World world;
    world.AddObject("oFirst");
    const int32_t thing = world.AddObject("oThing");
    ZBObjectBase* inst = world.Create(thing);
    inst->AddRealAtId(m_x, 9, kPropertyPut);
    const int32_t held = Variable_GetMemberId(nullptr, "vmtest_held");
    const struct {
        const char* what;
        RValue target;
        std::string report;  // empty: the instance's x is read
    } cases[] = {
        {"a sprite reference", Ref(REF_SPRITE, thing), ""},
        {"a number", Real(thing), ""},
        {"a pointer", PointerBits(0x40), "Unable to get object for index 64\n"},
    };
    for (const auto& k : cases) {
        m_self->SetVariable(held, static_cast<int32_t>(0x80000000u), const_cast<RValue*>(&k.target));
        Asm a;
        a.PushVar(-1, held);
        a.PushVar(-9, m_x);
        a.Ret(V);
        RValue result = Run(Entry(a));
        if (k.report.empty()) {
            EXPECT_TRUE(g_reports.empty()) << k.what << ": " << (g_reports.empty() ? "" : g_reports[0]);
            EXPECT_EQ(Value_AsReal(&result), 9) << k.what;
        } else {
            ASSERT_FALSE(g_reports.empty()) << k.what;
            EXPECT_EQ(g_reports[0], k.report) << k.what;
        }
        Value_Free(&result);
        g_reports.clear();
    }
}

// A deleting pop with the scope an instance id (the immediate + 100000).
void DeleteInstanceVar(Asm& a, int32_t id, int32_t variable) {
    a.Op(0x45, V, VM_TYPE_DELETE, static_cast<uint32_t>(id - 100000));
    a.I32(static_cast<int32_t>(0xE0000000u | static_cast<uint32_t>(variable)));
}

TEST_F(Interpreter, DeletingPopsReachTheInstancesAndArgumentsTheyName) {
    if (g_BuiltinVarInstanceMark == 0) BuiltinVar_InitTable();
    const int32_t argument1 = g_BuiltinVarInstanceMark + 3;
    fakeinst::World world;
    int32_t thing = world.AddObject("oThing");
    int32_t lone = world.AddObject("oLone");
    ZBObjectBase* first = world.Create(thing);
    ZBObjectBase* second = world.Create(thing);
    ZBObjectBase* third = world.Create(lone);
    for (ZBObjectBase* o : {first, second, third, m_self}) {
        o->AddRealAtId(m_x, 1, kPropertyPut);
        o->AddRealAtId(m_y, 1, kPropertyPut);
    }
    const int32_t seen0 = Variable_GetMemberId(nullptr, "vmtest_seen0");
    const int32_t seen1 = Variable_GetMemberId(nullptr, "vmtest_seen1");
    Asm a;
    DeleteVar(a, thing, m_x);                      // every instance of oThing
    DeleteInstanceVar(a, world.IdOf(third), m_y);  // one instance
    DeleteVar(a, -6, m_x);                         // an ordinary name on self
    DeleteVar(a, -13, 0);                          // argument slot 0
    DeleteVar(a, -15, argument1);                  // argument1
    a.PushVar(-13, 0);
    a.PopVar(-1, seen0);
    a.PushVar(-15, argument1);
    a.PopVar(-1, seen1);
    a.Exit();
    Run(Entry(a), {Real(10), Real(20)});
    EXPECT_TRUE(g_reports.empty()) << (g_reports.empty() ? "" : g_reports[0]);
    auto gone = [](ZBObjectBase* o, int32_t id) {
        RValue* cell = o->FindVarById(id);
        return cell == nullptr || Value_Kind(cell) == VALUE_UNSET;
    };
    EXPECT_TRUE(gone(first, m_x));
    EXPECT_TRUE(gone(second, m_x));
    EXPECT_FALSE(gone(third, m_x));
    EXPECT_TRUE(gone(third, m_y));
    EXPECT_FALSE(gone(first, m_y));
    EXPECT_TRUE(gone(m_self, m_x));
    EXPECT_FALSE(gone(m_self, m_y));
    for (int32_t seen : {seen0, seen1}) {
        RValue* cell = m_self->FindVarById(seen);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(Value_Kind(cell), VALUE_UNDEFINED);
    }

    // A process-wide built-in that cannot be set says so; nothing is removed.
    int32_t readOnly = -1;
    for (int32_t id = g_BuiltinVarInstanceMark; id < g_BuiltinVarCount && readOnly < 0; ++id) {
        if (!g_BuiltinVars[id].canSet) readOnly = id;
    }
    ASSERT_GE(readOnly, 0);
    Asm row;
    DeleteVar(row, -6, readOnly);
    row.Exit();
    Run(Entry(row));
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], std::string("unable to set built in variable ") + BuiltinVar_GetName(readOnly) + "\n");
}

// Reads, stores and deletes that find nothing name the scope as each says.
TEST_F(Interpreter, VariableAccessesThatFindNothingNameTheirScope) {
    fakeinst::World world;
    const int32_t empty = world.AddObject("oEmpty");
    enum Mode { kRead, kStore, kDelete };
    const struct {
        Mode mode;
        int scope;
        std::string report;
    } cases[] = {
        {kRead, empty, "Unable to find any instance for object index '" + std::to_string(empty) + "' name 'oEmpty'"},
        {kStore, -3, "Pop :: Execution Error - Variable references invalid object (-3).vmtest_x"},
        {kDelete, -3, "Pop :: Execution Error - Variable references invalid object (-3).vmtest_x"},
    };
    for (const auto& k : cases) {
        Asm a;
        if (k.mode == kStore) {
            a.PushI(1);
            a.Conv(I, V);
            a.PopVar(k.scope, m_x);
        } else if (k.mode == kDelete) {
            DeleteVar(a, k.scope, m_x);
        } else {
            a.PushVar(k.scope, m_x);
            a.Popz(V);
        }
        a.Exit();
        Run(Entry(a));
        ASSERT_FALSE(g_reports.empty()) << k.report;
        EXPECT_EQ(g_reports[0], k.report);
        g_reports.clear();
    }
    // A failed read of self names self by its object index.
    const int32_t own = world.AddObject("oOwn");
    ZBObjectBase* inst = world.Create(own);
    Asm a;
    a.PushVar(-1, m_x);
    a.Ret(V);
    RValue result = Undefined();
    VM_ExecCode(Entry(a), inst, inst, &result, nullptr, 0, nullptr);
    ASSERT_FALSE(g_reports.empty());
    EXPECT_EQ(g_reports[0], "Push :: Execution Error - Variable Get " + std::to_string(own) + ".vmtest_x(" +
                                std::to_string(m_x) + ", -2147483648)");
    Value_Free(&result);
}

// A struct of the class "Array" answers a container read through its
// elements, the key taken as a number.
TEST_F(Interpreter, AContainerReadOfAnArrayObjectGivesItsElement) {
    ZBObjectBase* array = NewStruct();
    array->className = "Array";
    array->slots = static_cast<RValue*>(Memory_Alloc(2 * sizeof(RValue), __FILE__, __LINE__, true));
    array->slotCapacity = array->slotCount = 2;
    Value_InitUnset(&array->slots[0]);
    ZBObjectBase* store = NewStruct();
    Value_InitObject(&array->slots[1], store);
    RValue element = Real(42);
    ASSERT_TRUE(ArrayObject_SetElement(store, 1, &element));
    RValue held = Object(array);
    m_self->SetVariable(m_y, static_cast<int32_t>(0x80000000u), &held);
    const struct {
        double key;
        uint32_t kind;
        double expected;
    } cases[] = {{1, VALUE_REAL, 42}, {5, VALUE_UNDEFINED, 0}};
    for (const auto& k : cases) {
        Asm a;
        a.PushD(k.key);
        a.Conv(D, V);         // the key
        a.PushVar(-1, m_y);   // the container
        a.PushVar(-10, m_x);
        a.Ret(V);
        RValue result = Run(Entry(a));
        EXPECT_TRUE(g_reports.empty()) << k.key << ": " << (g_reports.empty() ? "" : g_reports[0]);
        EXPECT_EQ(Value_Kind(&result), k.kind) << k.key;
        if (k.kind == VALUE_REAL) EXPECT_EQ(result.real, k.expected);
        Value_Free(&result);
        g_reports.clear();
    }
}

// ---- decoded bytecode, tracing ----

TEST_F(Interpreter, EntriesOverTheSameBytecodeShareItsDecodedForm) {
    Asm a;
    a.PushI(4);
    a.Ret(I);
    CCode* first = Entry(a, "vmtest_first");
    CCode* second = Code_GetByIndex(Code_Add(Code_Count(), 1));
    second->name = "vmtest_second";
    second->bytecode = new VMBuffer();
    second->bytecode->code = first->bytecode->code;
    second->bytecode->size = first->bytecode->size;
    ASSERT_TRUE(VMBuffer_Prepare(first->bytecode));
    ASSERT_TRUE(VMBuffer_Prepare(second->bytecode));
    EXPECT_EQ(first->bytecode->prepared, second->bytecode->prepared);
    // The first entry's buffer goes; the second keeps the form and runs.
    VMBuffer* firstBuffer = first->bytecode;
    uint8_t* bytes = firstBuffer->code;
    firstBuffer->ownsCode = false;
    VMBuffer_Release(firstBuffer);
    EXPECT_EQ(Run(second).real, 4);
    VMBuffer_Release(second->bytecode);
    firstBuffer->ownsCode = true;
    firstBuffer->code = bytes;
}

TEST_F(Interpreter, TracingNamesEachEntryAndScriptCall) {
    Asm callee;
    callee.PushI(1);
    callee.Ret(I);
    int32_t id = scripttable::Add("vmtest_traced", Entry(callee, "vmtest_traced"), 0) + kFunctionIdScriptBase;
    Asm a;
    a.Call(id, 0);
    a.Ret(V);
    CCode* entry = Entry(a, "vmtest_tracer");
    std::string text;
    Console_SetSink([](void* user, const char* piece) { *static_cast<std::string*>(user) += piece; }, &text);
    VM_SetTrace(true);
    Run(entry);
    VM_SetTrace(false);
    Run(entry);
    Console_SetSink(nullptr, nullptr);
    EXPECT_EQ(text, "script = vmtest_tracer\nscript call = vmtest_traced\n");
}

TEST_F(Interpreter, AnEntryCanStartInsideAnotherEntrysBytecode) {
    // The outer code jumps over a function body that a second entry runs.
    Asm a;
    int32_t over = a.Here();
    a.Jump(0xB6, 0);
    int32_t body = a.Here();
    a.PushI(5);
    a.Ret(I);
    a.Patch(over, a.Here());
    a.PushI(1);
    a.Ret(I);
    CCode* outer = Entry(a, "vmtest_outer");
    auto make = [&](int32_t start) {
        CCode* inner = Code_GetByIndex(Code_Add(Code_Count(), 1));
        inner->name = "vmtest_inner";
        inner->bytecode = new VMBuffer();
        inner->bytecode->code = outer->bytecode->code;
        inner->bytecode->size = outer->bytecode->size;
        inner->bytecode->startOffset = start;
        return inner;
    };
    CCode* inner = make(body);
    EXPECT_EQ(Run(outer).real, 1);
    EXPECT_EQ(Run(inner).real, 5);
    EXPECT_NE(outer->bytecode->prepared, inner->bytecode->prepared);
    // A start inside an operand, or past the code, is refused.
    for (int32_t start : {body + 2, a.Here() + 4}) {
        CCode* bad = make(start);
        EXPECT_FALSE(VMBuffer_Prepare(bad->bytecode)) << start;
        VMBuffer_Release(bad->bytecode);
    }
}

// ---- stepping ----

// Lines where the break loop was entered; each stop asks for the next step
// of g_stepMode until the list is long enough.
std::vector<std::string> g_stops;
int32_t g_stepMode = VM_STEP_OVER;
bool RecordStop() {
    VMFrameView view{};
    if (!VM_CurrentFrameView(&view)) return false;
    const DebugLineEntry* entry = Debug_FindLineEntry(view.code->lineTable, view.offset);
    g_stops.push_back(std::string(view.code->name) + ":" + std::to_string(Source_GetLine(entry, view.code->source, nullptr)));
    if (g_stops.size() < 8) VM_StartStep(g_stepMode);
    return true;
}

class InterpreterStep : public Interpreter {
protected:
    void TearDown() override {
        VM_CancelStep();
        Debug_ResetBreakpoints();
        VM_SetDebugHooks(nullptr);
        for (CCode* c : m_lined) c->lineTable->code = nullptr;
        Interpreter::TearDown();
    }
    // An entry whose line table gives each listed offset its line.
    CCode* Lined(const Asm& a, const char* name, const char* source, const std::vector<DebugLineEntry>& lines) {
        CCode* entry = Entry(a, name);
        entry->source = source;
        m_tables.push_back(lines);
        entry->lineTable = new VMBuffer();
        entry->lineTable->code = reinterpret_cast<uint8_t*>(m_tables.back().data());
        entry->lineTable->size = static_cast<int32_t>(lines.size() * sizeof(DebugLineEntry));
        m_lined.push_back(entry);
        return entry;
    }
    std::list<std::vector<DebugLineEntry>> m_tables;
    std::vector<CCode*> m_lined;
};

TEST_F(InterpreterStep, StepsStopOnceOnEveryLineAndOverOrIntoCalls) {
    // callee: "p = 1\nq = 2" (two lines); caller: "a = 1\nf()\nb = 2", the
    // call on line 2.
    static const char kCallee[] = "p = 1\nq = 2\n";
    static const char kCaller[] = "a = 1\nf()\nb = 2\n";
    Asm callee;
    callee.PushI(1);
    callee.Popz(I);
    callee.PushI(2);  // offset 8, line 2
    callee.Ret(I);
    int32_t id = scripttable::Add("vmtest_callee", Lined(callee, "callee", kCallee, {{0, 0}, {8, 6}}), 0) + kFunctionIdScriptBase;
    Asm a;
    a.PushI(1);  // line 1
    a.Popz(I);
    a.PushI(1);
    a.Popz(I);
    a.Call(id, 0);  // offset 16, line 2
    a.Popz(V);
    a.PushI(2);  // offset 28, line 3
    a.Popz(I);
    a.Exit();
    CCode* caller = Lined(a, "caller", kCaller, {{0, 0}, {16, 6}, {28, 10}});
    VMDebugHooks hooks{nullptr, RecordStop, nullptr};
    VM_SetDebugHooks(&hooks);
    ASSERT_TRUE(Debug_SetBreakpoint(reinterpret_cast<uintptr_t>(caller->bytecode->code), 0, nullptr));
    Debug_ArmBreakpoints();

    g_stops.clear();
    g_stepMode = VM_STEP_OVER;
    Run(caller);
    EXPECT_EQ(g_stops, (std::vector<std::string>{"caller:1", "caller:2", "caller:3"}));
    g_stops.clear();
    g_stepMode = VM_STEP_INTO;
    Run(caller);
    // Back from the call, the rest of its line is a line of the caller again.
    EXPECT_EQ(g_stops,
              (std::vector<std::string>{"caller:1", "caller:2", "callee:1", "callee:2", "caller:2", "caller:3"}));
    EXPECT_TRUE(g_VMStepping);  // the last step is still under way: it ends in the next code run
    VM_CancelStep();
}

int g_pauses = 0;
bool g_profilingOn = false;
void CountPause() {
    ++g_pauses;
    g_profilingOn = false;
}

// The end of a step and the debugger's pause request stop as a breakpoint
// hit does: profiling pauses before the break loop runs.
TEST_F(InterpreterStep, StepEndsAndPausesPauseProfiling) {
    const CodeProfiler profiler{&g_profilingOn, nullptr, nullptr, CountPause};
    Code_SetProfiler(&profiler);
    g_stepMode = VM_STEP_NONE;
    VMDebugHooks hooks{nullptr, RecordStop, nullptr};
    VM_SetDebugHooks(&hooks);
    Asm a;
    a.PushI(7);
    a.Conv(I, V);
    a.Ret(V);
    CCode* entry = Entry(a, "vmtest_paused");
    for (bool pauseRequest : {false, true}) {
        g_stops.clear();
        g_pauses = 0;
        g_profilingOn = true;
        if (pauseRequest) VM_BreakRequest = true;
        else VM_StartStep(VM_STEP_INTO);
        RValue result = Run(entry);
        EXPECT_EQ(result.real, 7);
        EXPECT_EQ(g_stops.size(), 1u) << pauseRequest;
        EXPECT_EQ(g_pauses, 1) << pauseRequest;
        EXPECT_FALSE(g_profilingOn) << pauseRequest;
        VM_CancelStep();
    }
    VM_BreakRequest = false;
    Code_SetProfiler(nullptr);
}

int g_breaks = 0;
bool CountBreak() {
    ++g_breaks;
    return false;
}
// A stopping hit pauses profiling and leaves the breakpoint armed; disarmed,
// it stops nothing; a break word the code itself carries stops and execution
// goes on after it.
TEST_F(InterpreterStep, BreakpointHitsPauseProfilingAndDisarmedOnesStopNothing) {
    const CodeProfiler profiler{&g_profilingOn, nullptr, nullptr, CountPause};
    Code_SetProfiler(&profiler);
    VMDebugHooks hooks{nullptr, CountBreak, nullptr};
    VM_SetDebugHooks(&hooks);
    Asm a;
    a.PushI(7);
    a.Conv(I, V);
    a.Ret(V);
    CCode* entry = Entry(a);
    ASSERT_TRUE(Debug_SetBreakpoint(reinterpret_cast<uintptr_t>(entry->bytecode->code), 0, nullptr));
    Debug_ArmBreakpoints();
    g_breaks = 0;
    g_pauses = 0;
    g_profilingOn = true;
    RValue result = Run(entry);
    EXPECT_EQ(result.real, 7);
    EXPECT_EQ(g_breaks, 1);
    EXPECT_EQ(g_pauses, 1);
    EXPECT_FALSE(g_profilingOn);

    Run(entry);  // still armed
    EXPECT_EQ(g_breaks, 2);
    Debug_DisarmBreakpoints();
    Run(entry);
    EXPECT_EQ(g_breaks, 2);
    Debug_ArmBreakpoints();
    Run(entry);
    EXPECT_EQ(g_breaks, 3);
    Debug_ResetBreakpoints();

    Asm word;
    word.PushI(1);
    word.Break(0);  // 0xFFFF0000
    word.PushI(2);
    word.Op(0x0C, I, I);
    word.Ret(I);
    g_breaks = 0;
    g_pauses = 0;
    result = Run(Entry(word));
    EXPECT_TRUE(g_reports.empty()) << (g_reports.empty() ? "" : g_reports[0]);
    EXPECT_EQ(result.real, 3);
    EXPECT_EQ(g_breaks, 1);
    EXPECT_EQ(g_pauses, 1);
    Code_SetProfiler(nullptr);
}

}  // namespace
