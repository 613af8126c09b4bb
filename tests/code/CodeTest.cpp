// Compiled-code table, code entries, the code table and running an entry.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Script.h"
#include "runner/code/VM_Exec.h"
#include "runner/code/Variable_BuiltIn.h"
#include "tests/code/ValueFixtures.h"
#include "tests/code/ScriptTable.h"
#include "tests/support/ConsoleSink.h"

extern bool g_ErrorPending;

namespace {

using namespace vt;

// What the hand-written routines below saw.
struct Seen {
    int calls = 0;
    ZBObjectBase* self = nullptr;
    ZBObjectBase* other = nullptr;
    // Starts at -1 so that a run with no arguments, which stores 0, can be told from no run at
    // all.
    int argc = -1;
};
// Shared by the routines below, since their fixed signatures leave no room for a test's own data.
// SetUp resets it.
Seen g_seen;

// Writes through result without a check, so whoever runs a script routine has to supply a slot
// even when its own caller wants no result.
RValue* kwl_Script_code_test_move(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue**) {
    ++g_seen.calls;
    g_seen.self = self;
    g_seen.other = other;
    g_seen.argc = argc;
    Value_SetReal(result, 42);
    return result;
}
// Registers during static initialization, before any test body runs. The tests can therefore look
// the name up without registering it first.
const CompiledCodeRegistrar g_moveRegistrar("kwl_Script_code_test_move", kwl_Script_code_test_move);

void kwl_Object_oCodeTest_Step_0(ZBObjectBase* self, ZBObjectBase* other) {
    ++g_seen.calls;
    g_seen.self = self;
    g_seen.other = other;
}
const CompiledCodeRegistrar g_stepRegistrar("kwl_Object_oCodeTest_Step_0", kwl_Object_oCodeTest_Step_0);

void kwl_Object_oCodeTest_Other_0(ZBObjectBase*, ZBObjectBase*) {}

// Code mode and error reports are process-wide: each test starts compiled and
// puts the mode back.
class CodeFixture : public ReportFixture {
protected:
    // The mode is saved before it is changed, and the base fixture is set up first so that reports
    // are caught from the start.
    void SetUp() override {
        ReportFixture::SetUp();
        m_savedMode = Code_GetMode();
        Code_SetMode(CODE_MODE_COMPILED);
        g_seen = Seen{};
        m_self = NewPlainStruct();
        m_other = NewPlainStruct();
    }
    // Execution is switched back on here because a test may have turned it off, and a failed
    // ASSERT would skip a reset in the test body. The base fixture goes last, after the objects
    // are freed.
    void TearDown() override {
        g_CodeExecEnabled = true;
        Code_SetMode(m_savedMode);
        GC_FreeObject(m_self, false);
        GC_FreeObject(m_other, false);
        ReportFixture::TearDown();
    }
    CodeMode m_savedMode = CODE_MODE_NONE;
    ZBObjectBase* m_self = nullptr;
    ZBObjectBase* m_other = nullptr;
};

using CodeCompiled = CodeFixture;
using CodeTable = CodeFixture;
using CodeRun = CodeFixture;

TEST_F(CodeCompiled, StaticRegistrarsEnterRoutinesByName) {
    const CompiledCodeRow* script = CompiledCode_Find("kwl_Script_code_test_move");
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->routine, reinterpret_cast<void*>(&kwl_Script_code_test_move));
    EXPECT_EQ(script->style, kRoutineStyleScript);
    const CompiledCodeRow* event = CompiledCode_Find("kwl_Object_oCodeTest_Step_0");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->style, kRoutineStyleEvent);
    // Lookup by index and lookup by name must lead to the same row, as code entries are made from
    // indices.
    int32_t i = CompiledCode_FindIndex("kwl_Object_oCodeTest_Step_0");
    EXPECT_EQ(CompiledCode_Row(i), event);
    EXPECT_EQ(CompiledCode_Find("kwl_script_code_test_move"), nullptr);  // exact case
    EXPECT_EQ(CompiledCode_Row(-1), nullptr);
    EXPECT_EQ(CompiledCode_Row(CompiledCode_Count()), nullptr);
}

// Console sink that collects the output; user is the std::string given to Console_SetSink.
void AppendText(void* user, const char* text) { static_cast<std::string*>(user)->append(text); }

TEST_F(CodeCompiled, SecondRoutineUnderOneNameIsRefused) {
    std::string console;
    Console_SetSink(AppendText, &console);
    int32_t count = CompiledCode_Count();
    // Same name, different routine: the first registration wins, the count stays and the clash is
    // reported on the console.
    CompiledCode_Register("kwl_Object_oCodeTest_Step_0", reinterpret_cast<void*>(&kwl_Object_oCodeTest_Other_0),
                          kRoutineStyleEvent);
    // The sink points at a local string, so it is removed before the checks and cannot outlive it.
    Console_SetSink(nullptr, nullptr);
    EXPECT_EQ(CompiledCode_Count(), count);
    EXPECT_EQ(CompiledCode_Find("kwl_Object_oCodeTest_Step_0")->routine,
              reinterpret_cast<void*>(&kwl_Object_oCodeTest_Step_0));
    EXPECT_NE(console.find("kwl_Object_oCodeTest_Step_0 is registered twice"), std::string::npos);
}

// A row's address stays put while many more routines register after it.
TEST_F(CodeCompiled, RowsKeepTheirAddressWhenTheTableGrows) {
    const CompiledCodeRow* row = CompiledCode_Find("kwl_Script_code_test_move");
    // The table keeps the name pointers for the whole run.
    static std::vector<std::string> names;
    // Filled completely before the first registration, and not refilled when the test is repeated:
    // growing the vector could move the characters that the table's name pointers refer to.
    if (names.empty()) {
        for (int i = 0; i < 1200; ++i) names.push_back("kwl_Object_oCodeTestGrow_Step_" + std::to_string(i));
    }
    for (const std::string& n : names) {
        CompiledCode_Register(n.c_str(), reinterpret_cast<void*>(&kwl_Object_oCodeTest_Other_0), kRoutineStyleEvent);
    }
    // Compares addresses, not contents. Code entries hold on to a row through compiledRow, so a
    // row that moved would leave them dangling.
    EXPECT_EQ(CompiledCode_Find("kwl_Script_code_test_move"), row);
    EXPECT_STREQ(row->name, "kwl_Script_code_test_move");
    EXPECT_STREQ(CompiledCode_Find(names.back().c_str())->name, names.back().c_str());
}

TEST_F(CodeTable, GetByIndexOutsideTheTableIsNull) {
    int32_t slot = Code_AddCompiled("kwl_Script_code_test_move");
    ASSERT_GE(slot, 0);
    EXPECT_NE(Code_GetByIndex(slot), nullptr);
    EXPECT_EQ(Code_GetByIndex(-1), nullptr);
    EXPECT_EQ(Code_GetByIndex(Code_Count()), nullptr);
}

TEST_F(CodeTable, IndexMinusOneAddsANullSlotWithANewIndex) {
    int32_t count = Code_Count();
    // The new slot is the old count: with 10 entries the call returns 10 and the count becomes 11.
    // The slot is used up even though it holds null.
    EXPECT_EQ(Code_Add(-1, 0), count);
    EXPECT_EQ(Code_Count(), count + 1);
    EXPECT_EQ(Code_GetByIndex(count), nullptr);
    // Without code in the package every slot is null.
    Code_SetMode(CODE_MODE_NONE);
    // The routine exists, so the null slot here comes from the mode alone.
    int32_t none = Code_Add(CompiledCode_FindIndex("kwl_Script_code_test_move"), 0);
    EXPECT_EQ(Code_GetByIndex(none), nullptr);
}

TEST_F(CodeTable, AddCompiledOfAnUnknownRoutineAddsNothing) {
    int32_t count = Code_Count();
    // Unlike Code_Add with -1, a failed lookup by name uses up no slot.
    EXPECT_EQ(Code_AddCompiled("kwl_Script_code_test_nowhere"), -1);
    EXPECT_EQ(Code_AddCompiled(nullptr), -1);
    EXPECT_EQ(Code_Count(), count);
}

TEST_F(CodeTable, EntryTakesItsNameRowAndFields) {
    int32_t row = CompiledCode_FindIndex("kwl_Object_oCodeTest_Step_0");
    // The top bit of the index word is a flag and the rest is the row. Row 5 is passed as
    // 0x80000005 and comes apart into index 5 and codeFlags 0x80000000. The casts keep the bit
    // arithmetic unsigned.
    int32_t slot = Code_Add(static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(row)), 0);
    CCode* entry = Code_GetByIndex(slot);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->name, "kwl_Object_oCodeTest_Step_0");
    EXPECT_EQ(entry->compiledRow, CompiledCode_Row(row));
    EXPECT_EQ(entry->index, row);
    EXPECT_EQ(static_cast<uint32_t>(entry->codeFlags), 0x80000000u);
    EXPECT_EQ(entry->kind, kCodeKindCompiled);
    EXPECT_EQ(entry->useCount, 1);
    EXPECT_STREQ(entry->text, "");
    EXPECT_EQ(Value_Kind(&entry->constantValue), VALUE_UNSET);
    EXPECT_EQ(Code_ListHead(), entry);  // newest first
}

TEST_F(CodeTable, ScriptFlagFollowsTheRoutineName) {
    struct Case {
        const char* name;
        int32_t flag;
    } cases[] = {
        {"kwl_Script_code_test_flag", 1},
        {"kwl_GlobalScript_code_test_file", 1},
        {"kwl_Object_oStage_Step_0_code_test", 0},
        {"kwl_Scrip_code_test", 0},
        {"kwl_GlobalScrip_code_test", 0},
    };
    // All five names get the same routine and the same event style, so the flag can come from the
    // name alone. The last two lack the final t of the prefix and must not match.
    for (const Case& c : cases) {
        CompiledCode_Register(c.name, reinterpret_cast<void*>(&kwl_Object_oCodeTest_Other_0), kRoutineStyleEvent);
        CCode* entry = Code_GetByIndex(Code_AddCompiled(c.name));
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->scriptFlag, c.flag) << c.name;
    }
}

TEST_F(CodeTable, DeletingAnEntryTakesItOffTheList) {
    int32_t count = Code_ListCount();
    // The mask turns -1 into 0x7FFFFFFF, the largest index with the top bit clear. The second
    // argument chooses the kind of entry: 0 is compiled, 2 is constant.
    CCode* a = new CCode(-1 & 0x7FFFFFFF, 0);
    CCode* b = new CCode(3, 0);
    CCode* c = new CCode(4, 2);
    EXPECT_EQ(Code_ListCount(), count + 3);
    EXPECT_EQ(c->kind, kCodeKindConstant);
    delete b;  // from the middle
    EXPECT_EQ(Code_ListCount(), count + 2);
    EXPECT_EQ(Code_ListHead(), c);
    // New entries go in at the head, so the list ran c, b, a. Taking b out has to join its
    // neighbours; deleting c next covers removal at the head.
    EXPECT_EQ(c->next, a);
    delete c;
    delete a;
    EXPECT_EQ(Code_ListCount(), count);
}

// A hand-written routine, registered by name, is bound to a code entry and run.
TEST_F(CodeRun, CompiledScriptRunsWithSelfOtherAndResult) {
    CCode* entry = Code_GetByIndex(Code_AddCompiled("kwl_Script_code_test_move"));
    ASSERT_NE(entry, nullptr);
    // Starts out holding a string, so the run has to replace a value of another kind.
    RValue result = Text("old");
    // The 3 passed last does not reach the routine, which sees an argc of 0.
    EXPECT_TRUE(CCode_Execute(m_self, m_other, entry, &result, 3));
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.self, m_self);
    EXPECT_EQ(g_seen.other, m_other);
    EXPECT_EQ(g_seen.argc, 0);  // code entries run without arguments
    EXPECT_EQ(Value_Kind(&result), VALUE_REAL);
    EXPECT_EQ(result.real, 42);

    // With no result slot the routine still gets one.
    EXPECT_TRUE(CCode_RunWithArgs(m_self, m_other, entry, nullptr, 0));
    EXPECT_EQ(g_seen.calls, 2);
}

TEST_F(CodeRun, CompiledEventRunsWithSelfAndOther) {
    CCode* entry = Code_GetByIndex(Code_AddCompiled("kwl_Object_oCodeTest_Step_0"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(CCode_Execute(m_self, m_other, entry, nullptr, 0));
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.self, m_self);
    EXPECT_EQ(g_seen.other, m_other);
}

TEST_F(CodeRun, ConstantEntryHandsOutItsValue) {
    // For a constant entry the 7 need not name a compiled row; what counts is constantValue,
    // filled in below.
    CCode* entry = Code_GetByIndex(Code_Add(7, 2));
    ASSERT_NE(entry, nullptr);
    Value_InitString(&entry->constantValue, "stored");
    RValue result = Text("released");
    EXPECT_TRUE(CCode_Execute(m_self, m_other, entry, &result, 0));
    ASSERT_EQ(Value_Kind(&result), VALUE_STRING);
    EXPECT_STREQ(Value_GetText(&result), "stored");
    // The entry must still hold its string after handing it out, so that it can be run again.
    // Value_Free below therefore gives up the result's hold and not the entry's.
    EXPECT_STREQ(Value_GetText(&entry->constantValue), "stored");
    Value_Free(&result);
}

TEST_F(CodeRun, SwitchedOffRunsNothing) {
    CCode* entry = Code_GetByIndex(Code_AddCompiled("kwl_Object_oCodeTest_Step_0"));
    g_CodeExecEnabled = false;
    // The return value is true although nothing ran, so it does not tell a caller that the code
    // was executed.
    EXPECT_TRUE(CCode_Execute(m_self, m_other, entry, nullptr, 0));
    EXPECT_EQ(g_seen.calls, 0);
}

TEST_F(CodeRun, ClearsThePendingErrorFlag) {
    g_ErrorPending = true;
    // The flag is cleared even when there is no entry to run, and the call still returns true.
    EXPECT_TRUE(CCode_Execute(m_self, m_other, nullptr, nullptr, 0));
    EXPECT_FALSE(g_ErrorPending);
}

TEST_F(CodeRun, EntryWithoutRoutineDoesNothing) {
    // An index past the compiled table still makes an entry, one with neither row nor name.
    // Running it is no error: the result keeps its 5 and nothing is reported.
    CCode* entry = Code_GetByIndex(Code_Add(CompiledCode_Count() + 5, 0));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name, nullptr);
    RValue result = Real(5);
    EXPECT_TRUE(CCode_Execute(m_self, m_other, entry, &result, 0));
    EXPECT_EQ(result.real, 5);
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(CodeRun, MalformedBytecodeIsRefusedWithItsName) {
    Code_SetMode(CODE_MODE_BYTECODE);
    CCode* entry = Code_GetByIndex(Code_Add(0, 1));
    ASSERT_NE(entry, nullptr);
    entry->name = "gml_Object_test";
    // Static because the entry stays in the code table after the test and its buffer keeps
    // pointing at these bytes.
    static uint8_t code[4] = {1, 2, 3, 4};
    entry->bytecode = new VMBuffer();
    entry->bytecode->code = code;
    entry->bytecode->size = 4;
    // Refused bytecode also returns true; the report, which carries the entry's name, is the sign
    // of failure.
    EXPECT_TRUE(CCode_Execute(m_self, m_other, entry, nullptr, 0));
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_NE(g_reports[0].find("gml_Object_test"), std::string::npos);
    EXPECT_NE(g_reports[0].find("bytecode refused"), std::string::npos);
}

// Bytecode of the instructions the tests below need, as the compiler lays it out.
struct Bytecode {
    std::vector<uint8_t> bytes;
    // Appends a word lowest byte first: 0x12345678 is stored as 78 56 34 12.
    void Word(uint32_t w) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    }
    // Pushes a built-in variable (argument0 and its like) of the running code.
    void PushBuiltin(int32_t id) {
        // The -15 is cut to its low 16 bits, 0xFFF1, so that its sign bits do not spill into the
        // type and instruction bytes above. The variable's id follows in a second word.
        Word(0xC0u << 24 | VM_TYPE_VARIABLE << 16 | (static_cast<uint32_t>(-15) & 0xFFFF));
        Word(0xA0000000u | static_cast<uint32_t>(id));
    }
    // The argument count sits in the low half of the first word, and the id of the function to
    // call fills the second.
    void Call(int32_t row, int argc) {
        Word(0xD9u << 24 | VM_TYPE_INT << 16 | static_cast<uint32_t>(argc));
        Word(static_cast<uint32_t>(row));
    }
    void ReturnTop() { Word(0x9Cu << 24 | VM_TYPE_VARIABLE << 16); }
};

CCode* g_performed = nullptr;  // the entry codetest_perform runs

// Runs g_performed as a built-in that performs an event does.
void F_Perform(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int, RValue*) {
    // Passes no arguments of its own, and hands its result slot on so that the performed entry's
    // value becomes the value of the call.
    CCode_RunWithArgs(self, other, g_performed, result, 0);
}

struct ProfiledSection {
    uint32_t kind;
    uint32_t id;
};
std::vector<ProfiledSection> g_sections;
bool g_profiling = true;
// Records each section as it starts. Ends are not recorded, so the size of g_sections is the
// number of sections begun.
void BeginSection(uint32_t kind, uint32_t id) { g_sections.push_back({kind, id}); }
void EndSection() {}

class CodeBytecode : public CodeFixture {
protected:
    void SetUp() override {
        CodeFixture::SetUp();
        Code_SetMode(CODE_MODE_BYTECODE);
        // The built-in variables and functions are process-wide, so both are set up only when an
        // earlier test has not already done it.
        if (Variable_FindIdByName("argument0") < 0) BuiltinVar_InitTable();
        if (!Function_FindIdByName("codetest_perform", &m_perform)) {
            Builtin_Register("codetest_perform", F_Perform, 0);
            Function_FindIdByName("codetest_perform", &m_perform);
        }
        g_sections.clear();
    }
    // The profiler and g_performed are globals too; clearing them keeps one test's setup from
    // reaching the next.
    void TearDown() override {
        Code_SetProfiler(nullptr);
        g_performed = nullptr;
        CodeFixture::TearDown();
    }
    // Builds a runnable bytecode entry. The name is kept as a pointer, so callers pass string
    // literals.
    CCode* Entry(const Bytecode& code, const char* name) {
        CCode* entry = Code_GetByIndex(Code_Add(Code_Count(), 1));
        entry->name = name;
        auto* buffer = new VMBuffer();
        buffer->size = static_cast<int32_t>(code.bytes.size());
        // The buffer gets its own copy, as the vector dies with the test while the entry stays in
        // the table. It comes from the runner's allocator because ownsCode makes the buffer
        // responsible for it.
        buffer->code = static_cast<uint8_t*>(MEM_ALLOC(code.bytes.size()));
        memcpy(buffer->code, code.bytes.data(), code.bytes.size());
        buffer->ownsCode = true;
        entry->bytecode = buffer;
        return entry;
    }
    int32_t m_perform = -1;
};

// Bytecode run from inside interpreted code (an event the code performs) sees
// the arguments of the code that runs it.
TEST_F(CodeBytecode, AnEntryRunFromInterpretedCodeSeesItsArguments) {
    Bytecode inner;
    inner.PushBuiltin(Variable_FindIdByName("argument0"));
    inner.ReturnTop();
    g_performed = Entry(inner, "codetest_inner");
    Bytecode outer;
    outer.Call(m_perform, 0);
    outer.ReturnTop();
    CCode* caller = Entry(outer, "codetest_outer");

    RValue args[1] = {Real(7)};
    RValue result = Undefined();
    // Called directly because CCode_Execute would drop the arguments. The 7 travels from args to
    // outer, which calls codetest_perform; that runs inner with no arguments, inner reads
    // argument0 as outer's 7 and returns it, and outer returns the value of the call.
    VM_ExecCode(caller, m_self, m_self, &result, nullptr, 1, args);
    EXPECT_TRUE(g_reports.empty()) << (g_reports.empty() ? "" : g_reports[0]);
    ASSERT_EQ(Value_Kind(&result), VALUE_REAL);
    EXPECT_EQ(result.real, 7.0);
    EXPECT_EQ(Value_Kind(&args[0]), VALUE_REAL);  // the caller's argument comes back to it
    EXPECT_EQ(args[0].real, 7.0);
}

// Only interpreted runs are profiled as code: a compiled routine profiles itself.
TEST_F(CodeBytecode, OnlyInterpretedRunsAreProfiled) {
    const CodeProfiler profiler{&g_profiling, BeginSection, EndSection, nullptr};
    Code_SetProfiler(&profiler);
    Code_SetMode(CODE_MODE_COMPILED);
    CCode* compiled = Code_GetByIndex(Code_AddCompiled("kwl_Object_oCodeTest_Step_0"));
    ASSERT_NE(compiled, nullptr);
    EXPECT_TRUE(CCode_Execute(m_self, m_other, compiled, nullptr, 0));
    EXPECT_EQ(g_seen.calls, 1);
    // The call count above shows that the routine did run, so the empty list means it was not
    // profiled, not that it was skipped.
    EXPECT_TRUE(g_sections.empty());

    Code_SetMode(CODE_MODE_BYTECODE);
    Bytecode code;
    code.PushBuiltin(Variable_FindIdByName("argument0"));
    code.ReturnTop();
    CCode* interpreted = Entry(code, "codetest_profiled");
    RValue result = Undefined();
    EXPECT_TRUE(CCode_Execute(m_self, m_other, interpreted, &result, 0));
    // Exactly one section, since the compiled run before it added none. Its id is the entry's
    // index, which Entry took from the size of the code table.
    ASSERT_EQ(g_sections.size(), 1u);
    EXPECT_EQ(g_sections[0].kind, kCodeProfileCode);
    EXPECT_EQ(g_sections[0].id, static_cast<uint32_t>(interpreted->index));
    Value_Free(&result);
}

// ---- scripts ----

TEST(CodeScripts, ScriptsAreFoundByNameAndByRoutine) {
    CodeMode saved = Code_GetMode();
    int32_t slot = Code_AddCompiled("kwl_Script_code_test_move");
    CCode* entry = Code_GetByIndex(slot);
    int32_t index = scripttable::Add("code_test_move", entry, slot);
    int32_t firstIndex = Script_FindIndexByName("code_test_move");  // an earlier run may have added one
    Code_SetMode(saved);

    // Names may repeat in the script table and the search returns the earliest match, so on a
    // repeated run firstIndex can be lower than index.
    EXPECT_LE(firstIndex, index);
    EXPECT_STREQ(Script_Get(firstIndex)->name, "code_test_move");
    EXPECT_EQ(Script_FindIndexByName("code_test_mov"), -1);
    EXPECT_EQ(Script_FindIndexByName(""), -1);
    EXPECT_EQ(Script_FindIndexByName(nullptr), -1);
    CScript* script = Script_Get(index);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->code, entry);
    EXPECT_EQ(script->statics, nullptr);
    CScript* found = Script_GetForRoutine(reinterpret_cast<void*>(&kwl_Script_code_test_move));
    ASSERT_NE(found, nullptr);
    // Compares the routine and not the script, because an earlier script bound to the same routine
    // may be the one found.
    EXPECT_EQ(found->code->compiledRow->routine, reinterpret_cast<void*>(&kwl_Script_code_test_move));
    EXPECT_EQ(Script_GetForRoutine(reinterpret_cast<void*>(&kwl_Object_oCodeTest_Other_0)), nullptr);
    EXPECT_EQ(Script_Get(-1), nullptr);
    EXPECT_EQ(Script_Get(Script_Count()), nullptr);
}

}  // namespace

// Debug records come from a file outside the program: a table that runs past
// the bytes is refused, an odd word is no entry, a text that does not fit is
// left out.
TEST(CodeDebugRecords, ReadingStaysInsideTheRecord) {
    // Builds a record: the words lowest byte first, then, unless claimed is negative, a text
    // length and the text without a terminator. The claimed length is separate from the real one
    // so that a case can lie about it.
    auto words = [](std::vector<uint32_t> w, const char* text, int32_t claimed) {
        std::vector<uint8_t> b;
        for (uint32_t v : w) {
            for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
        if (claimed >= 0) {
            for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(claimed) >> (8 * i)));
            for (const char* c = text; *c != 0; ++c) b.push_back(static_cast<uint8_t>(*c));
        }
        return b;
    };
    // The first word counts the words that follow, and two words make an entry. A count of 4 gives
    // 16 line bytes; 3 gives one whole entry, 8 bytes; 5 asks for 20 bytes where 16 are left and
    // is refused. A text claiming 9 bytes with 2 left is dropped, but the lines are still read.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool read;
        int32_t lineBytes;
        int32_t textBytes;  // -1: no text
    } cases[] = {
        {"two entries and a text", words({4, 0, 0, 8, 7}, "a\nb", 3), true, 16, 3},
        {"an odd word is left out", words({3, 0, 0, 8}, "", -1), true, 8, -1},
        {"a table past the end", words({5, 0, 0, 8, 7}, "", -1), false, 0, -1},
        {"a text longer than what is left", words({2, 0, 0}, "ab", 9), true, 8, -1},
        {"no count", {1, 2}, false, 0, -1},
        {"a huge count", words({0xFFFFFFFFu}, "", -1), false, 0, -1},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a refused record must show no line bytes and no text, with
        // nothing carried over from the case before.
        DebugRecordView view;
        EXPECT_EQ(DebugRecord_Read(c.bytes.data(), c.bytes.size(), &view), c.read) << c.what;
        EXPECT_EQ(view.lineBytes, c.lineBytes) << c.what;
        // A missing text counts as -1, which keeps it apart from a text that is present but empty.
        EXPECT_EQ(view.text != nullptr ? view.textBytes : -1, c.textBytes) << c.what;
    }
}
