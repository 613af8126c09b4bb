// The game-code layer through the runner's real start-up: a package whose
// code calls scripts, a constructor with statics and a method defined in it
// is loaded as a game file is, and its routines run.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Save.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/debug/Debug_Evaluate.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Create.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"
#include "runner/run/Startup.h"
#include "tests/code/startup/Names.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/support/TestRooms.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"
#include "tests/code/SaveBytes.h"
#include "tests/support/InProcessRunner.h"
#include "tests/support/GCSteps.h"

namespace {

// The code entries of the package, in package order.
const std::vector<std::string> kCode = {
    "kwl_Script_add_Two", "kwl_Script_Counter", "kwl_Script_bump@anon@1@Counter@Counter",
    "kwl_Object_oGame_Create_0", "kwl_GlobalScript_scripts",
};
constexpr uint32_t kConstructorBit = 0x80000000u;

class KwlStartup : public ::testing::Test {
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
    }

    // The game's package: its code, its two scripts, the top-level code of
    // its script file and the object oGame; `scripts` may leave one out.
    bool Load(std::vector<pack::ScriptInfo> scripts) {
        pack::Builder b;
        pack::GeneralInfo general;
        general.roomOrder = {0};
        pack::WriteGeneral(b, general);
        pack::WriteCode(b, kCode);
        pack::WriteScripts(b, scripts);
        pack::WriteGlobalCode(b, {4});
        pack::ObjectInfo game;
        game.name = "oGame";
        game.events = {{EVENT_CREATE, 0, 3, true}};
        pack::WriteObjects(b, {game});
        m_package = b.Build();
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

TEST_F(KwlStartup, ScriptsConstructorsAndTheirMethodsRunFromARealStart) {
    ASSERT_TRUE(Load({{"add_Two", 0}, {"Counter", 1 | kConstructorBit}})) << console.text;
    // The script file's code ran at start-up and called a script.
    RValue boot;
    Value_InitUndefined(&boot);
    ASSERT_TRUE(Variable_GetFromObject(g_GlobalObject, g::boot_Sum.id, static_cast<int32_t>(kIndexWholeValue),
                                       &boot, false, false) ||
                GlobalVar_Get(g::boot_Sum.id, static_cast<int32_t>(kIndexWholeValue), &boot, false, false));
    EXPECT_EQ(Value_ToReal(&boot), 42.0);

    g_ErrorsThrow = true;
    CInstance* game = Instance_CreateDepth(0, 0, 0, 0, nullptr, nullptr);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(Read(game, total), 8.0);           // 5 bumped by 3, the method running on its counter
    EXPECT_EQ(Read(game, sum_Seen), 8.0 + 101);  // the second counter bumped on its own
    EXPECT_EQ(Read(game, counters_Made), 2.0);   // one static for both counters
    EXPECT_EQ(Read(game, has_Bump), 1.0);
    EXPECT_EQ(Read(game, has_Missing), 0.0);
}

// A debugger's expression runs in the interpreter also when the game is
// compiled; a script it calls is compiled code, which the expression does not
// run: the call gives undefined and the expression goes on past it.
TEST_F(KwlStartup, ADebuggerExpressionsCallOfACompiledScriptGivesUndefined) {
    ASSERT_TRUE(Load({{"add_Two", 0}, {"Counter", 1 | kConstructorBit}})) << console.text;
    ASSERT_NE(Code_GetByIndex(0)->compiledRow, nullptr);
    ASSERT_EQ(Code_GetByIndex(0)->bytecode, nullptr);
    // push.i 2; conv.i.v; push.i 40; conv.i.v; call.i add_Two(2 arguments);
    // push.i 7; conv.i.v; popz.v; ret.v
    const uint32_t words[] = {0x84020002u, 0x07520000u, 0x84020028u, 0x07520000u, 0xD9020002u,
                              100000u,     0x84020007u, 0x07520000u, 0x9E050000u, 0x9C050000u};
    DebugExpression expression;
    expression.name = "watch";
    expression.patchesInside = true;
    for (uint32_t w : words) {
        for (int i = 0; i < 4; ++i) expression.code.push_back(static_cast<uint8_t>(w >> (8 * i)));
    }
    RValue result;
    Value_InitReal(&result, -1);
    ASSERT_TRUE(Debug_EvaluateCode(expression, &result)) << console.text;
    EXPECT_EQ(Value_Kind(&result), VALUE_UNDEFINED) << Value_ToReal(&result);
    Value_Free(&result);
}

// Loading the game file starts the collector's thread: the automatic steps of
// the frames hand dead structs to it, and what they held comes back to the
// main thread through the decrement list.
TEST_F(KwlStartup, LoadingTheGameStartsTheCollectorsThread) {
    ASSERT_TRUE(Load({{"add_Two", 0}, {"Counter", 1 | kConstructorBit}})) << console.text;
    ASSERT_TRUE(GC_ThreadInUse());
    RValue shared;
    Value_InitString(&shared, "held by the dead");
    for (int i = 0; i < 4; ++i) {
        ZBObjectBase* dead = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        Struct_SetupPlain(dead);
        dead->AddValue("text", &shared, kPropertyPut);
    }
    ASSERT_EQ(shared.str->refCount, 5);
    ASSERT_TRUE(gctest::StepUntilTheFrameEnds());
    GC_WaitForThread();
    EXPECT_EQ(shared.str->refCount, 5);  // the thread leaves string releases to the main thread
    GC_ProcessDecrefLists();
    EXPECT_EQ(shared.str->refCount, 1);
    Value_Free(&shared);
}

// The text form of a reference to one of the game's assets names the asset.
TEST_F(KwlStartup, AssetReferencesPrintTheNamesOfTheGamesAssets) {
    ASSERT_TRUE(Load({{"add_Two", 0}, {"Counter", 1 | kConstructorBit}})) << console.text;
    struct Case {
        uint32_t type;
        int32_t index;
        const char* text;
    } cases[] = {
        {REF_OBJECT, 0, "ref object oGame"},
        {REF_OBJECT, 7, "ref object 7"},                   // no such object
        {REF_DS_LIST, 0, "ref ds_list 0"},                 // not an asset
    };
    for (const Case& c : cases) {
        RValue ref;
        Value_InitRefTyped(&ref, c.type, c.index);
        TextSink sink;
        TextSink_Init(&sink, kArgumentTextFirstBlock);
        Value_AppendAsText(&sink.position, &sink.start, &sink.capacity, &ref);
        const std::string text = sink.start;
        TextSink_Free(&sink);
        EXPECT_EQ(text, c.text);
    }
}

// A method value the game's code makes prints as "function <script>": it
// hangs from the shared method prototype, whose "toString" gives that text.
// It is the second game of the process here: the first one named its
// variables in another order, so "toString" had another id there.
TEST_F(KwlStartup, AMethodMadeByGameCodePrintsAsAFunction) {
    ASSERT_TRUE(Load({{"add_Two", 0}, {"Counter", 1 | kConstructorBit}})) << console.text;
    FunctionPrototype_Forget();
    Variable_InitTables(0, 0);
    Variable_GetMemberId(nullptr, "kwltest_named_first");
    RValue earlier;
    Value_InitUndefined(&earlier);
    Value_MakeEmptyMethod(&earlier);  // the first game's methods hang from a prototype of its names
    ASSERT_TRUE(Load({{"add_Two", 0}, {"Counter", 1 | kConstructorBit}})) << console.text;
    RValue method;
    Value_InitUndefined(&method);
    ASSERT_TRUE(Variable_GetFromObject(g_GlobalObject, g::add_Method.id, static_cast<int32_t>(kIndexWholeValue),
                                       &method, false, false) ||
                GlobalVar_Get(g::add_Method.id, static_cast<int32_t>(kIndexWholeValue), &method, false, false));
    ASSERT_EQ(Value_Kind(&method), VALUE_OBJECT);
    EXPECT_STREQ(method.obj->prototype != nullptr ? method.obj->prototype->className : "", "[[Method]]");
    TextSink sink;
    TextSink_Init(&sink, kArgumentTextFirstBlock);
    Value_AppendAsText(&sink.position, &sink.start, &sink.capacity, &method);
    const std::string text = sink.start;
    TextSink_Free(&sink);
    Value_Free(&method);
    EXPECT_EQ(text, "function add_Two");
}

// A global the game never assigned that bears a built-in's name reads, in the
// game's code, as a method calling that built-in; like every method it
// prints as "function <name>".
TEST_F(KwlStartup, AnUnsetGlobalNamedAfterABuiltinReadsAsAPrintableMethod) {
    ASSERT_TRUE(Load({{"add_Two", 0}, {"Counter", 1 | kConstructorBit}})) << console.text;
    RValue text;
    Value_InitUndefined(&text);
    ASSERT_TRUE(GlobalVar_Get(g::abs_Text.id, static_cast<int32_t>(kIndexWholeValue), &text, false, false));
    ASSERT_EQ(Value_Kind(&text), VALUE_STRING);
    EXPECT_STREQ(Value_GetText(&text), "function abs");
    Value_Free(&text);
}

// The text of the last runtime error belongs to the game that made it: the
// next game loaded starts without one.
TEST_F(KwlStartup, ANewGameStartsWithoutTheLastGamesError) {
    ASSERT_TRUE(Load({{"add_Two", 0}, {"Counter", 1 | kConstructorBit}})) << console.text;
    g_ErrorsThrow = false;
    Error_ReportRuntime("kwltest: an error of the first game");
    ASSERT_STREQ(Error_LastText(), "kwltest: an error of the first game");
    ASSERT_TRUE(Load({{"add_Two", 0}, {"Counter", 1 | kConstructorBit}})) << console.text;
    EXPECT_STREQ(Error_LastText(), "");
}

// Start-up sizes the global-variable flags for the game and a loaded save
// marks some; the next pass of the process starts with none marked.
TEST_F(KwlStartup, GlobalFlagsStartClearedForEveryPass) {
    ASSERT_TRUE(Load({{"add_Two", 0}, {"Counter", 1 | kConstructorBit}})) << console.text;
    ASSERT_EQ(SavedGlobalFlagCount(), kGlobalFlagsStartCount);
    ByteBuffer saved;
    ASSERT_TRUE(GlobalVars_Save(&saved));
    // The flags of the block: their count, then one s32 each, all 0.
    std::vector<uint8_t> block(saved.Data(), saved.Data() + saved.Size());
    std::vector<uint8_t> flags(4 + 4 * size_t(kGlobalFlagsStartCount), 0);
    const uint32_t count = uint32_t(kGlobalFlagsStartCount);
    memcpy(flags.data(), &count, 4);
    auto at = std::search(block.begin(), block.end(), flags.begin(), flags.end());
    ASSERT_NE(at, block.end());
    const int32_t marked = 5;
    *(at + 4 + 4 * marked) = 1;
    ByteBuffer loaded(block.data(), block.size());
    ASSERT_TRUE(GlobalVars_Load(&loaded));
    EXPECT_EQ(GlobalFlags_Get(kFirstScriptVariableId + marked), 1);

    // The run ends and the process starts its next pass.
    Runner_Finalise();
    Runner_InitSubsystems();
    EXPECT_EQ(SavedGlobalFlagCount(), kGlobalFlagsStartCount);
    EXPECT_EQ(GlobalFlags_Get(kFirstScriptVariableId + marked), 0);
}

// The end of the process releases the built-in registry, the built-in
// variable table and the flags.
TEST_F(KwlStartup, TheProcessEndReleasesTheVariableTables) {
    ASSERT_TRUE(Load({{"add_Two", 0}, {"Counter", 1 | kConstructorBit}})) << console.text;
    ASSERT_GT(g_BuiltinVarCount, 0);
    ASSERT_GE(Builtin_FindByName("camera_create"), 0);
    ASSERT_GE(Builtin_FindByName("show_debug_message"), 0);
    ASSERT_EQ(Script_Count(), 2);
    Runner_Finalise();
    {
        OutputConsoleCapture output;
        Runner_Shutdown();
        EXPECT_NE(output.text.find("Script_Free called with 2 and global 1\n"), std::string::npos) << output.text;
    }
    EXPECT_EQ(Script_Count(), 0);
    EXPECT_EQ(Script_FindIdByName("add_Two"), -1);
    EXPECT_EQ(Builtin_Count(), 0);
    EXPECT_EQ(Builtin_FindByName("camera_create"), -1);
    EXPECT_EQ(g_BuiltinVarCount, 0);
    EXPECT_EQ(Variable_FindIdByName("x"), -1);
    EXPECT_EQ(SavedGlobalFlagCount(), 0);
    Runner_InitSubsystems();  // for the tests that follow
    EXPECT_GE(Variable_FindIdByName("x"), 0);
}

TEST_F(KwlStartup, AScriptTheGameNamesButThePackageLacksStopsTheStart) {
    EXPECT_FALSE(Load({{"add_Two", 0}}));
    EXPECT_NE(console.text.find("  script Counter: no such script (declared at tests/code/startup/Names.def:15)"),
              std::string::npos)
        << console.text;
}

}  // namespace
