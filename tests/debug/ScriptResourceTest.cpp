// Script resources: the "SCPT" chunk read from a package built with the
// package builder, refused records, the lookups by index, id, name and
// routine, binding and global code, and running a built-in or script by id.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/code/Code_Call.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Kwl.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/run/CodeLoad.h"
#include "runner/run/DataPackage.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/run/FirstPass.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"
#include "tests/code/ScriptTable.h"

namespace {

// Builds small packages in memory, loads them through both load passes and checks what the script
// table answers. Load fills the table, Script_Prepare then binds scripts to their code entries and
// runs the global code, and only after that can Script_Perform run a script by id. The routines
// and the recording built-in leave their traces in the shared globals here, which the cases read
// back. The fixture empties the tables around each case, so indices and ids start again from the
// package just loaded.
std::vector<std::string> g_runs;
int g_lastArgc = -1;
double g_firstArgument = 0;
bool g_endRequested = false;

}  // namespace

KWL_ROUTINE(kwl_Script_scpt_probe, 0) {
    
    g_runs.push_back("probe");
    g_lastArgc = argc();
    if (argc() > 0) g_firstArgument = kwl::ToReal(arg(0));
    // Differs from the 7 that RecordBuiltin gives, so a result variable used for both calls shows
    // which one wrote it last.
    Return(42);
}

KWL_ROUTINE(kwl_Script_scpt_maker, 0) {
    
    g_runs.push_back("maker");
}

KWL_ROUTINE(kwl_GlobalScript_scpt_first, 0) {
    
    g_runs.push_back("global first");
    // The flag stops nothing by itself: it counts only once a case installs an end query that
    // reads it.
    g_endRequested = true;  // this file's top-level code ends the game
}

KWL_ROUTINE(kwl_GlobalScript_scpt_second, 0) {
    
    g_runs.push_back("global second");
}

namespace {

struct Loaded {
    bool ok = false;
    std::string console;
    std::shared_ptr<uint8_t[]> package;  // scripts keep pointers into it
};

// Both load passes on an exact-size copy of the package.
Loaded Load(const std::vector<uint8_t>& file) {
    Loaded load;
    // The allocation is exactly as long as the package, so a read past its end leaves the buffer
    // instead of landing in spare vector capacity.
    load.package.reset(new uint8_t[file.size()]);
    std::memcpy(load.package.get(), file.data(), file.size());
    ConsoleCapture console;
    // The second pass runs only when the first accepts the package; a refusal by either leaves ok
    // false.
    load.ok = FirstPass(load.package.get(), file.size()) &&
              DataPackage_ProcessChunks(load.package.get(), file.size());
    load.console = console.text;
    return load;
}

// The code table: 0 probe, 1 maker, 2 and 3 the top-level code of two script files.
std::vector<uint8_t> Package(const std::vector<pack::ScriptInfo>& scripts) {
    pack::Builder b;
    pack::GeneralInfo general;
    pack::WriteGeneral(b, general);
    // A name's position in this list is its code index, which kTable and the global code list
    // refer to by number, so reordering the names changes what those cases run.
    pack::WriteCode(b, {"kwl_Script_scpt_probe", "kwl_Script_scpt_maker", "kwl_GlobalScript_scpt_first",
                        "kwl_GlobalScript_scpt_second"});
    pack::WriteScripts(b, scripts);
    return b.Build();
}

class Scripts : public ::testing::Test {
protected:
    void SetUp() override {
        BuiltinVar_InitTable();
        // The global object is created once and shared by later cases; only the tables and the
        // recorded runs are reset.
        if (g_GlobalObject == nullptr) GC_CreateGlobals(0);
        scripttable::Clear();
        Code_FreeTable();
        g_runs.clear();
        g_endRequested = false;
    }
    void TearDown() override {
        // SetUp does not reset the end query or the global code, so without these two calls a
        // later case's Script_Prepare would still meet them.
        Script_SetEndQuery(nullptr);
        Script_SetGlobalCode(nullptr, 0);
        scripttable::Clear();
        Code_FreeTable();
    }
};

// The position is the script index, and the id is 100000 plus that index: "init" is index 2 and id
// 100002.
const std::vector<pack::ScriptInfo> kTable = {
    {"kwl_Script_scpt_probe", 0},
    {"", 0, true},                      // empty slot 1
    {"init", 1u | 0x80000000u},         // a constructor bound to code 1
    {"twin", 0},
    {"twin", 1},                        // the same name again: the higher index wins
};

TEST_F(Scripts, TheChunkFillsTheTableAndTheLookupsAnswerFromIt) {
    Loaded load = Load(Package(kTable));
    ASSERT_TRUE(load.ok) << load.console;
    ASSERT_EQ(Script_Count(), 5);

    // An empty slot counts towards Script_Count and keeps its id in the collected list, yet it has
    // no script object and does not exist for the lookups.
    EXPECT_EQ(Script_Get(1), nullptr);
    EXPECT_FALSE(Script_Exists(100001));
    EXPECT_STREQ(Script_GetName(100001), "<undefined>");
    EXPECT_STREQ(Script_GetName(7), "<undefined>");
    std::vector<int32_t> ids;
    Script_CollectIds(&ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{100000, 100001, 100002, 100003, 100004}));

    // The kwl_Script_ prefix is dropped from the reported name; a stored name without it, such as
    // "init", comes back whole.
    EXPECT_STREQ(Script_GetName(100000), "scpt_probe");
    EXPECT_STREQ(Script_GetName(2), "init");
    // Runs to 5, one past the last slot, so index and id must agree on an out-of-range script as
    // well.
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(Script_Exists(i), Script_Exists(100000 + i)) << i;
    EXPECT_TRUE(Script_Exists(100002));

    EXPECT_EQ(Script_FindIdByName("scpt_probe"), 100000);
    EXPECT_EQ(Script_FindIndexByName("scpt_probe"), -1);  // compares the stored name exactly
    EXPECT_EQ(Script_FindIndexByName("kwl_Script_scpt_probe"), 0);
    EXPECT_EQ(Script_FindIdByName("twin"), 100004);
    EXPECT_EQ(Script_FindIndexByName("twin"), 4);
    EXPECT_EQ(Script_FindIdByName("nothing"), -1);
    EXPECT_EQ(Script_FindIndexByName(nullptr), -1);
}

TEST_F(Scripts, PrepareBindsEachScriptToItsCodeEntry) {
    Loaded load = Load(Package(kTable));
    ASSERT_TRUE(load.ok) << load.console;
    ASSERT_TRUE(Script_Prepare());

    // The table stores 0x80000001 for this script: read as signed it is negative, and without the
    // top bit it is 1, the maker entry.
    CScript* init = Script_Get(2);
    ASSERT_NE(init, nullptr);
    EXPECT_LT(init->codeIndexWord, 0);  // a constructor ...
    ASSERT_NE(init->code, nullptr);     // ... bound to the entry without the top bit
    EXPECT_STREQ(init->code->name, "kwl_Script_scpt_maker");
    EXPECT_EQ(init->GetCode(), nullptr);

    // Two scripts share probe's routine: the lowest index answers.
    EXPECT_EQ(Script_GetForRoutine(reinterpret_cast<void*>(&kwl_Script_scpt_probe)), Script_Get(0));
    // This routine is in the code table, but no script refers to it, so there is nothing to find.
    EXPECT_EQ(Script_GetForRoutine(reinterpret_cast<void*>(&kwl_GlobalScript_scpt_first)), nullptr);
}

TEST_F(Scripts, BrokenChunksAreRefusedNamingTheFault) {
    struct Case {
        const char* what;
        std::vector<uint8_t> body;  // the SCPT body, patched into a package
        const char* message;
    };
    // Writes each word low byte first: 3 becomes the bytes 3, 0, 0, 0.
    auto u32 = [](std::initializer_list<uint32_t> words) {
        std::vector<uint8_t> bytes;
        for (uint32_t w : words)
            for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(w >> (8 * i)));
        return bytes;
    };
    // Three words make 12 bytes, while a count of 3 needs 4 + 3 * 4 = 16. 0x7FFFFFF0 is 2147483632
    // in decimal, and two bytes are too few for the 4-byte count.
    const Case cases[] = {
        {"count past the body", u32({3, 0, 0}), "3 script offsets do not fit in a chunk of 12 bytes"},
        {"record outside the file", u32({1, 0x7FFFFFF0}), "script 0: its record at offset 2147483632 lies outside"},
        {"no count", {1, 2}, "the chunk of 2 bytes has no script count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pack::Builder b;
        pack::WriteGeneral(b, pack::GeneralInfo());
        pack::Chunk scpt = b.AddChunk("SCPT");
        scpt.Bytes(c.body.data(), c.body.size());
        Loaded load = Load(b.Build());
        EXPECT_FALSE(load.ok);
        EXPECT_NE(load.console.find(std::string("SCPT chunk refused: ") + c.message), std::string::npos)
            << load.console;
        EXPECT_EQ(Script_Count(), 0);
    }

    // A record whose name offset points outside the file.
    pack::Builder b;
    pack::WriteGeneral(b, pack::GeneralInfo());
    pack::Chunk scpt = b.AddChunk("SCPT");
    std::vector<pack::Label> slots = scpt.OffsetList(1, "script");
    // The record's own offset is valid here, so the check gets as far as the name; 0xFFFFFF00 is
    // the 4294967040 in the message.
    scpt.Bind(slots[0]);
    scpt.U32(0xFFFFFF00u);
    scpt.U32(0);
    Loaded load = Load(b.Build());
    EXPECT_FALSE(load.ok);
    EXPECT_NE(load.console.find("script 0: its name at offset 4294967040 is not a text inside the game file"),
              std::string::npos)
        << load.console;
}

TEST_F(Scripts, ALaterLoadStartsFromAnEmptyTable) {
    ASSERT_TRUE(Load(Package(kTable)).ok);
    Loaded again = Load(Package({{"kwl_Script_scpt_probe", 0}}));
    ASSERT_TRUE(again.ok) << again.console;
    EXPECT_EQ(Script_Count(), 1);
    // The second load reports the 5 slots left by the first, the empty one included, before it
    // replaces them.
    EXPECT_NE(again.console.find("Script_Init called with Script_Main_number 5\n"), std::string::npos)
        << again.console;
}

TEST_F(Scripts, GlobalCodeRunsInOrderUntilTheGameAsksToEnd) {
    ASSERT_TRUE(Load(Package(kTable)).ok);
    // Entry 3 is listed twice on purpose: a repeated entry runs again.
    const uint32_t global[] = {3, 2, 3};
    Script_SetGlobalCode(global, 3);
    ASSERT_TRUE(Script_Prepare());
    EXPECT_EQ(g_runs, (std::vector<std::string>{"global second", "global first", "global second"}));

    g_runs.clear();
    // The first pass left the flag set, and the query would otherwise report the end from the
    // start.
    g_endRequested = false;
    Script_SetEndQuery([] { return g_endRequested; });
    // Entry 2 raises the flag, so the last 3 is not run; Script_Prepare still returns true after
    // stopping early.
    ASSERT_TRUE(Script_Prepare());
    EXPECT_EQ(g_runs, (std::vector<std::string>{"global second", "global first"}));
}

// A built-in that records what it was called with.
RValue* g_builtinResult = nullptr;
void RecordBuiltin(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    g_builtinResult = result;
    g_lastArgc = argc;
    // The argument array may be null when argc is 0, so it is read only behind the count.
    g_firstArgument = argc > 0 ? args[0].real : 0;
    EXPECT_NE(g_StackTraceHead, nullptr);
    // EXPECT_NE lets the function carry on after a failure, so the null check guards the reads
    // below.
    if (g_StackTraceHead != nullptr) {
        EXPECT_STREQ(g_StackTraceHead->name, "scpt_record");
        EXPECT_EQ(g_StackTraceHead->line, -1);
    }
    Value_InitReal(result, 7);
}

TEST_F(Scripts, PerformRunsABuiltinOrAScriptById) {
    ASSERT_TRUE(Load(Package(kTable)).ok);
    RValue unbound;
    Value_InitUndefined(&unbound);
    EXPECT_FALSE(Script_Perform(100000, nullptr, nullptr, 0, &unbound, nullptr));  // not yet bound to its routine
    EXPECT_TRUE(g_runs.empty());
    ASSERT_TRUE(Script_Prepare());
    Builtin_Register("scpt_record", RecordBuiltin, -1);
    int32_t row = -1;
    ASSERT_TRUE(Function_FindIdByName("scpt_record", &row));

    RValue args[2];
    Value_InitReal(&args[0], 5);
    Value_InitReal(&args[1], 6);
    RValue result;
    Value_InitUndefined(&result);
    // Kept to check that running a script puts the caller's argument pointers back.
    RValue** savedPointers = g_ArgumentPointers;

    EXPECT_TRUE(Script_Perform(row, nullptr, nullptr, 2, &result, args));
    EXPECT_EQ(g_builtinResult, &result);
    EXPECT_EQ(g_lastArgc, 2);
    EXPECT_EQ(g_firstArgument, 5);
    EXPECT_EQ(result.real, 7);
    EXPECT_EQ(g_StackTraceHead, nullptr);  // the built-in's record is gone again

    EXPECT_TRUE(Script_Perform(100000, g_GlobalObject, g_GlobalObject, 2, &result, args));
    EXPECT_EQ(g_runs, (std::vector<std::string>{"probe"}));
    EXPECT_EQ(g_firstArgument, 5);
    EXPECT_EQ(result.real, 42);
    EXPECT_EQ(g_ArgumentPointers, savedPointers);

    // The list starts at the second value, so reading 6 instead of 5 shows the arguments came from
    // the list.
    ScriptArgList list = {1, &args[1]};
    EXPECT_TRUE(Script_PerformArgList(100000, nullptr, nullptr, 1, &result, &list));
    EXPECT_EQ(g_firstArgument, 6);
    EXPECT_TRUE(Script_PerformArgList(row, nullptr, nullptr, 3, &result, nullptr));
    EXPECT_EQ(g_lastArgc, 0);  // a missing list gives the built-in no arguments to read

    // In turn: a negative id, one past the last built-in, the empty slot, one past the last
    // script, and the id just below the script range.
    for (int32_t id : {-1, Builtin_Count(), 100001, 100005, 99999}) {
        EXPECT_FALSE(Script_Perform(id, nullptr, nullptr, 0, &result, nullptr)) << id;
    }
}

}  // namespace
