// The same game as the start-up test's, with its code as bytecode in a package
// that names no compiled routine: every code entry runs through the
// interpreter (scripts, a constructor with statics and its method, the script
// file's top-level code, an object's create event), and the results are
// those of the compiled game.
#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/VM_Exec.h"
#include "runner/debug/Profiler.h"
#include "runner/debug/Profiler_State.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Create.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"
#include "runner/run/DebugSymbols.h"
#include "runner/run/Startup.h"
#include "tests/code/startup/Names.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/support/TestRooms.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"
#include "tests/support/InProcessRunner.h"

namespace {

constexpr uint32_t I = 2, V = 5, E = 15;
constexpr uint32_t kConstructorBit = 0x80000000u;
constexpr uint8_t kFormat = 15;

// Writes bytecode the way the compiler lays it out, naming variables and
// built-ins by name: the package's fix-ups give them their ids at load.
struct Asm {
    std::vector<uint8_t> bytes;
    std::vector<std::pair<uint32_t, std::string>> variables;  // instruction offset, name
    std::vector<std::pair<uint32_t, std::string>> functions;  // operand offset, name

    int32_t Here() const { return static_cast<int32_t>(bytes.size()); }
    void Word(uint32_t w) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    }
    void Op(uint32_t byte, uint32_t t1, uint32_t t2 = 0, uint32_t low = 0) {
        Word(byte << 24 | t2 << 20 | t1 << 16 | (low & 0xFFFF));
    }
    void PushI(int32_t v) { Op(0x84, I, 0, static_cast<uint32_t>(v)); }
    void PushInt(int32_t v) {
        Op(0xC0, I);
        Word(static_cast<uint32_t>(v));
    }
    void IntValue(int32_t v) {
        PushInt(v);
        Op(0x07, I, V);
    }
    void Var(uint32_t byte, uint32_t t2, int scope, const std::string& name) {
        variables.emplace_back(static_cast<uint32_t>(Here()), name);
        Op(byte, V, t2, static_cast<uint32_t>(scope));
        Word(0xA0000000u);  // the scope in the word, no index; the id comes at load
    }
    void Push(int scope, const std::string& name) { Var(0xC0, 0, scope, name); }
    void Pop(int scope, const std::string& name) { Var(0x45, V, scope, name); }
    void Builtin(const std::string& name, int argc) {
        Op(0xD9, I, 0, static_cast<uint32_t>(argc));
        functions.emplace_back(static_cast<uint32_t>(Here()), name);
        Word(0);
    }
    void Script(int32_t index, int argc) {
        Op(0xD9, I, 0, static_cast<uint32_t>(argc));
        Word(static_cast<uint32_t>(kFunctionIdScriptBase + index));
    }
    void Jump(uint32_t byte, int32_t target) { Word(byte << 24 | (static_cast<uint32_t>((target - Here()) / 4) & 0x7FFFFF)); }
    void Patch(int32_t at, int32_t target) {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w |= uint32_t(bytes[size_t(at + i)]) << (8 * i);
        w = (w & 0xFF800000u) | (static_cast<uint32_t>((target - at) / 4) & 0x7FFFFF);
        for (int i = 0; i < 4; ++i) bytes[size_t(at + i)] = uint8_t(w >> (8 * i));
    }
    void Break(int sub) { Op(0xFF, 0xF, 0xF, static_cast<uint32_t>(sub)); }
};

// Scripts of the package, by index.
constexpr int32_t kAddTwo = 0, kCounter = 1, kBump = 2;

// function add_Two(a, b) { return a + b; }
Asm AddTwo() {
    Asm a;
    a.Op(0xC0, V, 0, static_cast<uint32_t>(-13));
    a.Word(0xA0000000u | 0);
    a.Op(0xC0, V, 0, static_cast<uint32_t>(-13));
    a.Word(0xA0000000u | 1);
    a.Op(0x0C, V, V);
    a.Op(0x9C, V);
    return a;
}

// bump(by) { value += by; return value; }
Asm Bump() {
    Asm a;
    a.Push(-1, "value");
    a.Op(0xC0, V, 0, static_cast<uint32_t>(-13));
    a.Word(0xA0000000u | 0);
    a.Op(0x0C, V, V);
    a.Pop(-1, "value");
    a.Push(-1, "value");
    a.Op(0x9C, V);
    return a;
}

// function Counter(start) constructor {
//     static made = 0; static bump = function(by) {...};
//     made += 1; value = start;
// }
Asm Counter() {
    Asm a;
    a.Builtin("@@SetStatic@@", 0);
    a.Op(0x9E, V);
    a.Break(-6);  // isstaticok
    int32_t skip = a.Here();
    a.Jump(0xB7, 0);
    a.IntValue(0);
    a.Pop(-16, "made");
    a.IntValue(kFunctionIdScriptBase + kBump);  // method(undefined, bump)
    a.Op(0xC0, V, 0, static_cast<uint32_t>(-13));
    a.Word(0xA0000000u | 9);  // no argument 9: undefined
    a.Builtin("method", 2);
    a.Pop(-16, "bump");
    a.Break(-7);  // setstatic
    a.Patch(skip, a.Here());
    a.Push(-16, "made");
    a.PushI(1);
    a.Op(0x0C, I, V);
    a.Pop(-16, "made");
    a.Op(0xC0, V, 0, static_cast<uint32_t>(-13));
    a.Word(0xA0000000u | 0);
    a.Pop(-1, "value");
    a.Op(0x9D, 0);
    return a;
}

// The object's create event.
Asm Create() {
    Asm a;
    // var first = new Counter(5), second = new Counter(100);
    a.IntValue(5);
    a.IntValue(kFunctionIdScriptBase + kCounter);
    a.Builtin("@@NewKWLObject@@", 2);
    a.Pop(-7, "first");
    a.IntValue(100);
    a.IntValue(kFunctionIdScriptBase + kCounter);
    a.Builtin("@@NewKWLObject@@", 2);
    a.Pop(-7, "second");
    // total = first.bump(3)
    a.IntValue(3);
    a.Push(-7, "first");
    a.Push(-7, "first");
    a.Push(-9, "bump");
    a.Op(0x99, V, 0, 1);
    a.Pop(-1, "total");
    // second.bump(1)
    a.IntValue(1);
    a.Push(-7, "second");
    a.Push(-7, "second");
    a.Push(-9, "bump");
    a.Op(0x99, V, 0, 1);
    a.Op(0x9E, V);
    // sum_Seen = add_Two(total, second.value)
    a.Push(-7, "second");
    a.Push(-9, "value");
    a.Push(-1, "total");
    a.Script(kAddTwo, 2);
    a.Pop(-1, "sum_Seen");
    // counters_Made = first.made
    a.Push(-7, "first");
    a.Push(-9, "made");
    a.Pop(-1, "counters_Made");
    a.Op(0x9D, 0);
    return a;
}

// The script file's top-level code: global.boot_Total = add_Two(40, 2). (The
// compiled game's global boot_Sum is a slot its code declares; bytecode names
// its globals by the package's fix-ups.)
Asm Boot() {
    Asm a;
    a.IntValue(2);
    a.IntValue(40);
    a.Script(kAddTwo, 2);
    a.Pop(-5, "boot_Total");
    a.Op(0x9D, 0);
    return a;
}

// Object indices of the package.
constexpr int32_t kMarkObject = 1;

// function mark_Order() { global.mark_Count = 0; with (oMark) { global.mark_Count += 1; order = global.mark_Count; } }
Asm MarkOrder() {
    Asm a;
    a.IntValue(0);
    a.Pop(-5, "mark_Count");
    a.PushInt(kMarkObject);
    a.Op(0xBA, 0);
    int32_t pushenv = a.Here() - 4;
    a.Push(-5, "mark_Count");
    a.PushI(1);
    a.Op(0x0C, I, V);
    a.Pop(-5, "mark_Count");
    a.Push(-5, "mark_Count");
    a.Pop(-1, "order");
    int32_t popenv = a.Here();
    a.Jump(0xBB, pushenv + 4);
    a.Patch(pushenv, popenv);
    a.Op(0x9D, 0);
    return a;
}

// Object indices of the package beyond oMark: oKid, a child of oMark, and
// oWatcher, whose pre-create event counts what a `with` reaches.
constexpr int32_t kKidObject = 2, kWatcherObject = 3;

// Adds 1 to global `name` once for each instance a `with` over target visits.
void CountWith(Asm& a, int32_t target, const char* name) {
    a.IntValue(0);
    a.Pop(-5, name);
    if (target < 0) {
        a.PushI(target);
    } else {
        a.PushInt(target);
    }
    a.Op(0xBA, 0);
    int32_t pushenv = a.Here() - 4;
    a.Push(-5, name);
    a.PushI(1);
    a.Op(0x0C, I, V);
    a.Pop(-5, name);
    int32_t popenv = a.Here();
    a.Jump(0xBB, pushenv + 4);
    a.Patch(pushenv, popenv);
}

// oWatcher's pre-create event: global.seen_All counts a `with (all)`,
// global.seen_Own a `with (oWatcher)`.
Asm WatcherPreCreate() {
    Asm a;
    CountWith(a, -3, "seen_All");
    CountWith(a, kWatcherObject, "seen_Own");
    a.Op(0x9D, 0);
    return a;
}

// global.first_Seen = the string-table text 0; global.zero_Seen = text 1 (an
// entry whose offset the test sets to 0).
Asm StringsRead() {
    Asm a;
    for (int32_t index : {0, 1}) {
        a.Op(0xC0, 6);
        a.Word(static_cast<uint32_t>(index));
        a.Op(0x07, 6, V);
        a.Pop(-5, index == 0 ? "first_Seen" : "zero_Seen");
    }
    a.Op(0x9D, 0);
    return a;
}

// function calls_Two() { method(undefined, add_Two); global.calls_Sum = add_Two(1, 2); }
Asm CallsTwo() {
    Asm a;
    a.IntValue(kFunctionIdScriptBase + kAddTwo);
    a.Op(0xC0, V, 0, static_cast<uint32_t>(-13));
    a.Word(0xA0000000u | 9);  // no argument 9: undefined
    a.Builtin("method", 2);
    a.Op(0x9E, V);
    a.IntValue(2);
    a.IntValue(1);
    a.Script(kAddTwo, 2);
    a.Pop(-5, "calls_Sum");
    a.Op(0x9D, 0);
    return a;
}

// Line 1: global.fails_Seen = 1;  line 2: return missing_Var;
// kFailsAt is the offset of the read that fails.
constexpr int32_t kFailsAt = 20;
Asm FailsLate() {
    Asm a;
    a.IntValue(1);
    a.Pop(-5, "fails_Seen");
    EXPECT_EQ(a.Here(), kFailsAt);
    a.Push(-1, "missing_Var");
    a.Op(0x9C, V);
    return a;
}
constexpr const char* kFailsSource = "global.fails_Seen = 1;\nreturn missing_Var;\n";

class BytecodeStartup : public ::testing::Test {
protected:
    void SetUp() override {
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
    }
    void TearDown() override {
        g_ErrorsThrow = false;
        Runner_Reset();
        Error_ClearLast();
        DebugSymbols_Free();
        if (!m_symbols.empty()) unlink(m_symbols.c_str());
    }

    // A debug-symbol file whose only record is the one of code index 7
    // (fails_Late): its line table and source text.
    void WriteSymbols(const char* source = kFailsSource) {
        pack::Builder b;
        pack::Chunk records = b.AddChunk("RECS");
        pack::Label record = b.NewLabel("record");
        records.Bind(record);
        records.U32(4);  // two entries: offset 0 on line 1, the failing read on line 2
        records.U32(0);
        records.U32(0);
        records.U32(kFailsAt);
        records.U32(23);  // code points before line 2
        records.U32(static_cast<uint32_t>(strlen(source)));
        for (const char* c = source; *c != 0; ++c) records.U8(static_cast<uint8_t>(*c));
        pack::Chunk dbgi = b.AddChunk("DBGI");
        dbgi.U32(8);
        for (uint32_t j : {1u, 1u, 1u, 1u, 1u, 1u, 1u, 0u}) dbgi.U32(j);
        dbgi.U32(2);
        dbgi.Ref(record);
        dbgi.U32(0);
        std::vector<uint8_t> bytes = b.Build();
        char name[] = "/tmp/kw-bcdbg-XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        close(fd);
        m_symbols = name;
        ASSERT_TRUE(DebugSymbols_Load(m_symbols));
    }
    std::string m_symbols;

    // The package of the game with its code as bytecode: code entries
    // add_Two, Counter, bump, the create event and the top-level code; with
    // emptyEntry, an entry "nothing_here" without bytecode after them.
    bool Load(bool emptyEntry = false) {
        struct Entry {
            const char* name;
            Asm code;
            uint16_t arguments;
            uint16_t locals;
        };
        std::vector<Entry> entries = {
            {"add_Two", AddTwo(), 2, 0}, {"Counter", Counter(), 1, 0}, {"Counter_bump", Bump(), 1, 0},
            {"oGame_Create", Create(), 0, 2}, {"scripts", Boot(), 0, 0}, {"mark_Order", MarkOrder(), 0, 0},
            {"calls_Two", CallsTwo(), 0, 0}, {"fails_Late", FailsLate(), 0, 0},
            {"oWatcher_PreCreate", WatcherPreCreate(), 0, 0}, {"strings_Read", StringsRead(), 0, 0},
        };
        if (emptyEntry) entries.push_back({"nothing_here", Asm(), 0, 0});
        pack::Builder b;
        // The string table's first two texts, which strings_Read pushes.
        EXPECT_EQ(b.StringIndex("first_Text"), 0u);
        EXPECT_EQ(b.StringIndex("second_Text"), 1u);
        pack::GeneralInfo general;
        general.formatVersion = kFormat;
        general.roomOrder = {0};
        pack::WriteGeneral(b, general);
        std::vector<pack::CodeEntryInfo> code;
        pack::VariablesInfo variables;
        variables.formatVersion = kFormat;
        variables.localCount = 2;
        std::vector<pack::FunctionFixup> functions;
        for (const Entry& e : entries) {
            pack::CodeEntryInfo info;
            info.name = e.name;
            info.bytecode = e.code.bytes;
            info.localsCount = e.locals;
            info.argumentWord = e.arguments;
            // One fix-up entry per occurrence: a name may be listed again.
            for (const auto& [at, name] : e.code.variables) {
                pack::Label label = b.NewLabel(name);
                info.labels.emplace_back(at, label);
                variables.variables.push_back({name, -1, -1, 1, label});
            }
            for (const auto& [at, name] : e.code.functions) {
                pack::Label label = b.NewLabel(name);
                info.labels.emplace_back(at, label);
                functions.push_back({name, 1, label});
            }
            code.push_back(info);
        }
        pack::WriteCodeEntries(b, code, kFormat);
        pack::WriteVariables(b, variables);
        pack::WriteFunctions(b, functions, kFormat);
        pack::WriteScripts(b, {{"add_Two", 0}, {"Counter", 1 | kConstructorBit}, {"Counter_bump", 2}, {"mark_Order", 5}});
        pack::WriteGlobalCode(b, {4});
        pack::ObjectInfo game;
        game.name = "oGame";
        game.events = {{EVENT_CREATE, 0, 3, true}};
        pack::ObjectInfo mark;
        mark.name = "oMark";
        pack::ObjectInfo kid;
        kid.name = "oKid";
        kid.parent = kMarkObject;
        pack::ObjectInfo watcher;
        watcher.name = "oWatcher";
        watcher.events = {{EVENT_PRECREATE, 0, 8, true}};
        pack::WriteObjects(b, {game, mark, kid, watcher});
        m_package = b.Build();
        // The string table's entry 1 gets the offset 0: no text.
        for (size_t at = 8; at + 16 <= m_package.size();) {
            uint32_t size = 0;
            memcpy(&size, &m_package[at + 4], 4);
            if (memcmp(&m_package[at], "STRG", 4) == 0) {
                memset(&m_package[at + 8 + 4 + 4], 0, 4);
                break;
            }
            at += 8 + size;
        }
        Runner_Reset();
        if (!Runner_LoadPackage(m_package.data(), m_package.size())) return false;
        Runner_StartGame();
        testrooms::Define(0);
        return testrooms::SetCurrent(0);
    }

    static double Read(ZBObjectBase* object, const Var& name) {
        RValue v;
        Value_InitUndefined(&v);
        Variable_GetFromObject(object, name.id, static_cast<int32_t>(kIndexWholeValue), &v, false, false);
        double real = Value_Kind(&v) == VALUE_UNSET ? -1 : Value_ToReal(&v);
        Value_Free(&v);
        return real;
    }

    ConsoleCapture console;
    std::vector<uint8_t> m_package;
};

TEST_F(BytecodeStartup, EveryEntryRunsThroughTheInterpreterWithTheCompiledGamesResults) {
    ASSERT_TRUE(Load()) << console.text;
    for (int32_t i = 0; i < Code_Count(); ++i) {
        const CCode* entry = Code_GetByIndex(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->compiledRow, nullptr) << entry->name;
        ASSERT_NE(entry->bytecode, nullptr) << entry->name;
    }
    // The script file's code ran at start-up and called a script.
    RValue* boot = g_GlobalObject->FindVarByName("boot_Total");
    ASSERT_NE(boot, nullptr) << console.text;
    EXPECT_EQ(Value_ToReal(boot), 42.0);

    g_ErrorsThrow = true;
    CInstance* game = Instance_CreateDepth(0, 0, 0, 0, nullptr, nullptr);
    ASSERT_NE(game, nullptr);
    // The values the compiled game gives (KwlStartupTest).
    EXPECT_EQ(Read(game, total), 8.0);
    EXPECT_EQ(Read(game, sum_Seen), 8.0 + 101);
    EXPECT_EQ(Read(game, counters_Made), 2.0);
}

// A `with` over an object runs two instances in the order they were made,
// three or more from the last made backwards.
TEST_F(BytecodeStartup, WithOverTwoInstancesRunsThemInOrderAndOverThreeLastFirst) {
    ASSERT_TRUE(Load()) << console.text;
    g_ErrorsThrow = true;
    CInstance* first = Instance_CreateDepth(kMarkObject, 0, 0, 0, nullptr, nullptr);
    CInstance* second = Instance_CreateDepth(kMarkObject, 0, 0, 0, nullptr, nullptr);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    ZBObjectBase* caller = g_GlobalObject;  // the script runs as top-level code does
    const int32_t order = Variable_GetMemberId(nullptr, "order");
    auto orderOf = [&](CInstance* inst) {
        RValue v;
        Value_InitUndefined(&v);
        Variable_GetFromObject(inst, order, static_cast<int32_t>(kIndexWholeValue), &v, false, false);
        double real = Value_Kind(&v) == VALUE_UNSET ? -1 : Value_ToReal(&v);
        Value_Free(&v);
        return real;
    };
    CCode* markOrder = Code_GetByIndex(5);
    ASSERT_NE(markOrder, nullptr);
    try {
        ASSERT_TRUE(VM_ExecCode(markOrder, caller, caller, nullptr, nullptr, 0, nullptr));
    } catch (...) {
        FAIL() << Error_LastText();
    }
    EXPECT_EQ(orderOf(first), 1.0) << console.text;
    EXPECT_EQ(orderOf(second), 2.0);

    CInstance* third = Instance_CreateDepth(kMarkObject, 0, 0, 0, nullptr, nullptr);
    ASSERT_NE(third, nullptr);
    ASSERT_TRUE(VM_ExecCode(markOrder, caller, caller, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(orderOf(third), 1.0);
    EXPECT_EQ(orderOf(second), 2.0);
    EXPECT_EQ(orderOf(first), 3.0);
}

// An instance offered twice to a `with` over an object (in the object's list,
// and on the pending object changes as a child's) runs once, in the place of
// its first offer: two instances then run in the order they were made.
TEST_F(BytecodeStartup, WithRunsAnInstanceOfferedTwiceAtItsFirstPlace) {
    ASSERT_TRUE(Load()) << console.text;
    g_ErrorsThrow = true;
    CInstance* first = Instance_CreateDepth(kMarkObject, 0, 0, 0, nullptr, nullptr);
    CInstance* second = Instance_CreateDepth(kMarkObject, 0, 0, 0, nullptr, nullptr);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    // instance_change(first, oKid): it stays in oMark's list until the
    // changes are worked off, and stands on the pending list meanwhile.
    Instance_ChangeObject(first, kKidObject, false);
    ASSERT_NE(first->instanceFlags & kInstPendingChange, 0u);
    const int32_t order = Variable_GetMemberId(nullptr, "order");
    auto orderOf = [&](CInstance* inst) {
        RValue v;
        Value_InitUndefined(&v);
        Variable_GetFromObject(inst, order, static_cast<int32_t>(kIndexWholeValue), &v, false, false);
        double real = Value_Kind(&v) == VALUE_UNSET ? -1 : Value_ToReal(&v);
        Value_Free(&v);
        return real;
    };
    ASSERT_TRUE(VM_ExecCode(Code_GetByIndex(5), g_GlobalObject, g_GlobalObject, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(Value_ToReal(g_GlobalObject->FindVarByName("mark_Count")), 2.0);
    EXPECT_EQ(orderOf(first), 1.0) << console.text;
    EXPECT_EQ(orderOf(second), 2.0);
}

// An instance whose creation has not begun (in its pre-create event) is no
// target of a `with`, over all or over its object; one fully made is.
TEST_F(BytecodeStartup, WithLeavesOutAnInstanceInItsPreCreateEvent) {
    ASSERT_TRUE(Load()) << console.text;
    g_ErrorsThrow = true;
    ASSERT_NE(Instance_CreateDepth(kMarkObject, 0, 0, 0, nullptr, nullptr), nullptr);
    ASSERT_NE(Instance_CreateDepth(kWatcherObject, 0, 0, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(Value_ToReal(g_GlobalObject->FindVarByName("seen_All")), 1.0) << console.text;
    EXPECT_EQ(Value_ToReal(g_GlobalObject->FindVarByName("seen_Own")), 0.0);
    // The next watcher's pre-create sees the first one.
    ASSERT_NE(Instance_CreateDepth(kWatcherObject, 0, 0, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(Value_ToReal(g_GlobalObject->FindVarByName("seen_All")), 2.0);
    EXPECT_EQ(Value_ToReal(g_GlobalObject->FindVarByName("seen_Own")), 1.0);
}

// push.s takes text n of the package's string table; an entry whose offset is
// 0 holds no text and pushes no string (an empty one as a value), rather
// than the bytes at the file's start.
TEST_F(BytecodeStartup, AStringTableEntryOfZeroPushesNoText) {
    ASSERT_TRUE(Load()) << console.text;
    g_ErrorsThrow = true;
    ASSERT_TRUE(VM_ExecCode(Code_GetByIndex(9), g_GlobalObject, g_GlobalObject, nullptr, nullptr, 0, nullptr));
    RValue* first = g_GlobalObject->FindVarByName("first_Seen");
    RValue* zero = g_GlobalObject->FindVarByName("zero_Seen");
    ASSERT_TRUE(first != nullptr && zero != nullptr) << console.text;
    EXPECT_STREQ(Value_GetText(first), "first_Text");
    ASSERT_EQ(Value_Kind(zero), VALUE_STRING);
    EXPECT_STREQ(Value_GetText(zero), "");
}

// While the profiler's frame is open a code entry's run is a section of its
// code index, and the built-ins and scripts it calls are sections inside it.
TEST_F(BytecodeStartup, CodeRunsAndTheirCallsAreProfilerSections) {
    ASSERT_TRUE(Load()) << console.text;
    int32_t method = -1;
    ASSERT_TRUE(Function_FindIdByName("method", &method));
    Profiler::Start(nullptr, 0);
    Profiler::SetEnabled(true);
    Profiler::FrameBegin();
    ASSERT_TRUE(g_ProfilingOn);
    CCode_Execute(g_GlobalObject, g_GlobalObject, Code_GetByIndex(6), nullptr, 0);
    Profiler::FrameEnd();
    Profiler::SetEnabled(false);
    EXPECT_EQ(Value_ToReal(g_GlobalObject->FindVarByName("calls_Sum")), 3.0);
    auto child = [](int32_t parent, uint32_t key) {
        for (int32_t i = g_ProfilerState.nodes.at(size_t(parent)).firstChild; i >= 0; i = g_ProfilerState.nodes.at(size_t(i)).nextSibling) {
            if (g_ProfilerState.nodes.at(size_t(i)).key == key) return i;
        }
        return -1;
    };
    int32_t run = child(0, kProfileCode << 28 | 6u);
    ASSERT_GE(run, 0);
    EXPECT_EQ(g_ProfilerState.nodes.at(size_t(run)).calls, 1u);
    int32_t builtin = child(run, kProfileBuiltin << 28 | uint32_t(method));
    ASSERT_GE(builtin, 0);
    EXPECT_EQ(g_ProfilerState.nodes.at(size_t(builtin)).calls, 1u);
    int32_t script = child(run, kProfileCode << 28 | uint32_t(kAddTwo));
    ASSERT_GE(script, 0);
    EXPECT_EQ(g_ProfilerState.nodes.at(size_t(script)).calls, 1u);
    Profiler::Start(nullptr, 0);
}

// With the debug-symbol file beside the game, an error in bytecode names the
// source line of the instruction that failed.
TEST_F(BytecodeStartup, ErrorsNameTheSourceLineFromTheDebugSymbols) {
    WriteSymbols();
    ASSERT_TRUE(Load()) << console.text;
    const CCode* fails = Code_GetByIndex(7);
    ASSERT_NE(fails, nullptr);
    ASSERT_NE(fails->lineTable, nullptr);
    EXPECT_STREQ(fails->source, kFailsSource);
    g_ErrorsThrow = true;
    std::string firstTrace;
    double line = -1;
    try {
        CCode_Execute(g_GlobalObject, g_GlobalObject, Code_GetByIndex(7), nullptr, 0);
    } catch (ZBKWLException& e) {
        ASSERT_EQ(Value_Kind(e.GetValue()), VALUE_OBJECT);
        ZBObjectBase* error = e.GetValue()->obj;
        if (RValue* at = error->FindVarByName("line")) line = Value_ToReal(at);
        RValue* trace = error->FindVarByName("stacktrace");
        ASSERT_TRUE(trace != nullptr && Value_Kind(trace) == VALUE_ARRAY && trace->arr->length > 0);
        firstTrace = Value_GetText(&trace->arr->elements[0]);
    }
    EXPECT_EQ(line, 2.0);
    EXPECT_EQ(firstTrace, "fails_Late (line 2)");
}

// The next game's source texts are numbered afresh, though a text of the same
// size is often given the block the last game's text had: games whose failing
// read is on line 2 and on line 3 by turns, each reporting its own line.
TEST_F(BytecodeStartup, ANextGamesSourceLinesAreItsOwn) {
    auto failingLine = [] {
        g_ErrorsThrow = true;
        double line = -1;
        try {
            CCode_Execute(g_GlobalObject, g_GlobalObject, Code_GetByIndex(7), nullptr, 0);
        } catch (ZBKWLException& e) {
            if (RValue* at = e.GetValue()->obj->FindVarByName("line")) line = Value_ToReal(at);
        }
        g_ErrorsThrow = false;
        return line;
    };
    // Long texts, so that few blocks of their size are about: the game's text,
    // then the same with one more line break before the failing read.
    const std::string first = kFailsSource + std::string(3000, ' ');
    std::string moved = first;
    moved[6] = '\n';
    for (int pass = 0; pass < 10; ++pass) {
        const bool second = pass % 2 == 1;
        WriteSymbols(second ? moved.c_str() : first.c_str());
        ASSERT_TRUE(Load()) << console.text;
        EXPECT_EQ(failingLine(), second ? 3.0 : 2.0) << "pass " << pass;
        Runner_Finalise();
        DebugSymbols_Free();
        unlink(m_symbols.c_str());
    }
}

// An entry of a bytecode package that holds no bytecode is code that does
// nothing: the game loads, and the entry keeps its name and index.
TEST_F(BytecodeStartup, AnEntryWithNeitherRoutineNorBytecodeRunsNothing) {
    ASSERT_TRUE(Load(true)) << console.text;
    // The entry after the package's ten entries of code.
    CCode* empty = Code_GetByIndex(10);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty->name, "nothing_here");
    EXPECT_EQ(empty->index, 10);
    EXPECT_EQ(empty->bytecode, nullptr);
    RValue result;
    Value_InitReal(&result, 5);
    EXPECT_TRUE(CCode_Execute(g_GlobalObject, g_GlobalObject, empty, &result, 0));
    EXPECT_EQ(result.real, 5.0);  // nothing ran
}

TEST_F(BytecodeStartup, BytecodeOutsideTheFileIsRefused) {
    pack::Builder b;
    pack::GeneralInfo general;
    general.formatVersion = kFormat;
    pack::WriteGeneral(b, general);
    pack::Chunk c = b.AddChunk("CODE");
    c.U32(1);
    pack::Label entry = b.NewLabel("entry");
    c.Ref(entry);
    c.Bind(entry);
    c.Str("far_away");
    c.U32(64);
    c.U16(0);
    c.U16(0);
    c.I32(0x10000000);  // far past the end
    c.U32(0);
    m_package = b.Build();
    Runner_Reset();
    EXPECT_FALSE(Runner_LoadPackage(m_package.data(), m_package.size()));
    EXPECT_TRUE(console.Has("CODE: the bytecode of entry 0 (far_away, 64 bytes) lies outside the game file"))
        << console.text;
}

}  // namespace
