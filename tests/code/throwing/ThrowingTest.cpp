// Runtime errors of a loaded game: once the game file is loaded, a runtime
// error raised by game code is a script exception that the game's own try
// block catches, and one that nothing catches reaches the game's
// unhandled-exception handler, which decides how the process ends.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Create.h"
#include "runner/object/Object_Class.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/io/GameSave.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/code/throwing/Names.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/support/TestRooms.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"
#include "tests/support/InProcessRunner.h"

namespace {

// The code entries of the package, in package order.
const std::vector<std::string> kCode = {
    "kwl_Script_on_Unhandled", "kwl_GlobalScript_boot", "kwl_Object_oCatch_Create_0", "kwl_Room_rFail_Create",
};
constexpr int32_t kRoomFailCode = 3;

// How the test sees the process end: the code, thrown in place of exiting.
struct Exited {
    int code;
};
[[noreturn]] void ThrowExit(int code) { throw Exited{code}; }

class Throwing : public ::testing::Test {
protected:
    void SetUp() override {
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
    }
    void TearDown() override {
        Exception_SetProcessExit(nullptr);
        // The game ends as the runner ends it between games, so the next test
        // loads into fresh globals and prototypes.
        Runner_Finalise();
        g_ErrorSuppressed = false;
        Runner_Reset();
        Error_ClearLast();
    }

    // The game's package: its code, the script on_Unhandled, the script
    // file's top-level code, the object oCatch and one room whose creation
    // code is roomCode (-1: none).
    bool Load(int32_t roomCode) {
        pack::Builder b;
        pack::GeneralInfo general;
        general.roomOrder = {0};
        pack::WriteGeneral(b, general);
        pack::WriteCode(b, kCode);
        pack::WriteScripts(b, {{"on_Unhandled", 0}});
        pack::WriteGlobalCode(b, {1});
        pack::ObjectInfo object;
        object.name = "oCatch";
        object.events = {{EVENT_CREATE, 0, 2, true}};
        pack::WriteObjects(b, {object});
        pack::RoomInfo room;
        room.name = "rFail";
        room.creationCode = roomCode;
        pack::WriteRooms(b, {room});
        m_package = b.Build();
        Runner_Reset();
        return Runner_LoadPackage(m_package.data(), m_package.size());
    }

    static std::string Text(ZBObjectBase* object, const Var& name) {
        RValue v;
        Value_InitUndefined(&v);
        Variable_GetFromObject(object, name.id, static_cast<int32_t>(kIndexWholeValue), &v, false, false);
        std::string text = Value_Kind(&v) == VALUE_STRING ? Value_GetText(&v) : "<kind " + std::to_string(Value_Kind(&v)) + ">";
        Value_Free(&v);
        return text;
    }
    static double Real(ZBObjectBase* object, const Var& name) {
        RValue v;
        Value_InitUndefined(&v);
        Variable_GetFromObject(object, name.id, static_cast<int32_t>(kIndexWholeValue), &v, false, false);
        double real = Value_Kind(&v) == VALUE_REAL ? v.real : -1;
        Value_Free(&v);
        return real;
    }
    static std::string GlobalText(const Global& name) {
        RValue v;
        Value_InitUndefined(&v);
        if (!Variable_GetFromObject(g_GlobalObject, name.id, static_cast<int32_t>(kIndexWholeValue), &v, false, false))
            GlobalVar_Get(name.id, static_cast<int32_t>(kIndexWholeValue), &v, false, false);
        std::string text = Value_Kind(&v) == VALUE_STRING ? Value_GetText(&v) : "<kind " + std::to_string(Value_Kind(&v)) + ">";
        Value_Free(&v);
        return text;
    }

    ConsoleCapture console;
    std::vector<uint8_t> m_package;
};

TEST_F(Throwing, ARuntimeErrorOfTheLoadedGameReachesItsTryBlock) {
    ASSERT_TRUE(Load(-1)) << console.text;
    ASSERT_TRUE(testrooms::SetCurrent(0));
    CInstance* inst = Instance_CreateDepth(0, 0, 0, 0, nullptr, nullptr);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(Text(inst, caught_Message), "argument is not a method, unable to call");
    EXPECT_EQ(Text(inst, caught_Script), "kwl_Object_oCatch_Create_0");
    EXPECT_EQ(Real(inst, caught_Line), 0.0);  // compiled code
    EXPECT_GE(Real(inst, caught_Lines), 1.0);
    // Caught, the error ended nothing.
    EXPECT_EQ(console.text.find("ERROR!!!"), std::string::npos) << console.text;
}

// Each code entry's index is its place in the package's code table, whatever
// the order its routine registered in (here the reverse), and so is the
// index of a room's own entry for its creation code.
TEST_F(Throwing, CodeEntriesCarryTheirCodeIndex) {
    const std::vector<std::string> code(kCode.rbegin(), kCode.rend());
    pack::Builder b;
    pack::GeneralInfo general;
    general.roomOrder = {0};
    pack::WriteGeneral(b, general);
    pack::WriteCode(b, code);
    pack::WriteScripts(b, {{"on_Unhandled", 3}});
    pack::WriteGlobalCode(b, {2});
    pack::ObjectInfo object;
    object.name = "oCatch";
    object.events = {{EVENT_CREATE, 0, 1, true}};
    pack::WriteObjects(b, {object});
    pack::RoomInfo room;
    room.name = "rFail";
    room.creationCode = 0;
    pack::WriteRooms(b, {room});
    m_package = b.Build();
    Runner_Reset();
    ASSERT_TRUE(Runner_LoadPackage(m_package.data(), m_package.size())) << console.text;
    for (int32_t i = 0; i < static_cast<int32_t>(code.size()); ++i) {
        CCode* entry = Code_GetByIndex(i);
        ASSERT_NE(entry, nullptr) << i;
        EXPECT_STREQ(entry->name, code[size_t(i)].c_str());
        EXPECT_EQ(entry->index, i) << entry->name;
    }
    CRoom* first = Room_Get(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->creationCode, nullptr);
    EXPECT_STREQ(first->creationCode->name, "kwl_Room_rFail_Create");
    EXPECT_EQ(first->creationCode->index, 0);
}

// A struct literal of the script file's top-level code, made before any
// `new`, has its text form from the root prototype the loader made.
TEST_F(Throwing, AStructHasItsTextFormFromTheStart) {
    ASSERT_TRUE(Load(-1)) << console.text;
    EXPECT_EQ(GlobalText(g::struct_Text), "{ a : 1 }");
}

TEST_F(Throwing, AnUncaughtRuntimeErrorReachesTheGamesHandler) {
    ASSERT_TRUE(Load(kRoomFailCode)) << console.text;
    Exception_SetProcessExit(ThrowExit);
    CurrentRoom = nullptr;
    Room_Current = -1;
    Game_Prepare();
    int code = -1;
    try {
        Run_Start();
    } catch (Exited& exited) {
        code = exited.code;
    }
    EXPECT_EQ(code, 7);  // the handler's result
    EXPECT_EQ(GlobalText(g::handled_Message), "argument is not a method, unable to call");
    EXPECT_EQ(GlobalText(g::handled_Script), "kwl_Room_rFail_Create");
    EXPECT_TRUE(g_ErrorSuppressed);  // later reports stay quiet
}

// A saved game is loaded at the start of the next frame, where no try block
// of the game can catch what its readers raise: a damaged save is refused
// with its report, and the game goes on, wherever the bytes are cut.
TEST_F(Throwing, ADamagedSaveIsRefusedWithItsReportAndTheGameGoesOn) {
    ASSERT_TRUE(Load(-1)) << console.text;
    ASSERT_TRUE(testrooms::SetCurrent(0));
    ASSERT_NE(Instance_CreateDepth(0, 0, 0, 0, nullptr, nullptr), nullptr);
    Exception_SetProcessExit(ThrowExit);
    const int32_t whole = Buffer_Create(64, eBuffer_Grow, 1);
    ASSERT_TRUE(GameSave_ToBuffer(whole));
    IBuffer* saved = Buffer_GetByIndex(whole);
    const std::vector<uint8_t> bytes(saved->data, saved->data + saved->usedSize);
    Buffer_Delete(whole);
    ASSERT_GT(bytes.size(), 16u);
    bool reported = false;
    for (size_t cut = 4; cut < bytes.size(); cut += 4) {
        auto* copy = static_cast<uint8_t*>(Memory_Alloc(cut, __FILE__, __LINE__, true));
        memcpy(copy, bytes.data(), cut);
        const int32_t index = Buffer_CreateFromMemory(copy, int32_t(cut), true, eBuffer_Grow, 1);
        console.text.clear();
        ASSERT_TRUE(GameSave_QueueLoadBuffer(index));
        try {
            MainLoop_FrameStart();
        } catch (Exited& exited) {
            FAIL() << "a save cut at " << cut << " ended the game with " << exited.code << "\n" << console.text;
        }
        EXPECT_FALSE(GameSave_LoadPending());
        reported = reported || console.text.find("Save game") != std::string::npos;
        Buffer_Delete(index);
    }
    EXPECT_TRUE(reported);
    EXPECT_TRUE(g_ErrorsThrow);  // the game's own errors throw again
}

}  // namespace
