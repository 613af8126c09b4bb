// The room record of saved games as game code drives it: the save and load
// built-ins with the main loop, and the activation built-ins around them.
#include <gtest/gtest.h>

#include <string.h>

#include <initializer_list>
#include <vector>

#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Function.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/io/GameSave.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "tests/room/RoomFixture.h"

using namespace roomtest;

namespace {

int64_t g_now = 0;
int64_t FakeClock() { return g_now; }
void FakeSleep(int64_t micros) { g_now += micros; }

class RoomStateTest : public RoomGame {
protected:
    void SetUp() override {
        RoomGame::SetUp();
        std::vector<pack::RoomInfo> rooms(2);
        rooms[0].name = "rmState";
        rooms[1].name = "rmKept";
        rooms[1].persistent = true;
        ASSERT_TRUE(Load(rooms));
        g_now = 1000000;
        MainLoop_SetClock(FakeClock, FakeSleep);
        g_MainLoopTiming = MainLoopTiming();
        g_MainLoopTiming.method = 0;
        Game_Prepare();
        GameSpeed_SetFPS(&g_GameSpeed, 60);
        Run_Start();
        ASSERT_NE(CurrentRoom, nullptr);
    }
    void TearDown() override {
        Runner_Finalise();
        MainLoop_SetClock(nullptr, nullptr);
        g_MainLoopTiming = MainLoopTiming();
        RoomGame::TearDown();
    }

    // Runs a built-in row by name with numbers for arguments.
    static void Call(const char* name, std::initializer_list<double> numbers) {
        int32_t id = -1;
        ASSERT_TRUE(Function_FindIdByName(name, &id)) << name;
        std::vector<RValue> args(numbers.size());
        size_t i = 0;
        for (double n : numbers) Value_InitReal(&args[i++], n);
        TempValue result;
        Builtin_Row(id)->routine(&result.v, nullptr, nullptr, int(args.size()), args.data());
    }

    static void GoTo(int32_t room) {
        Call("room_goto", {double(room)});
        MainLoop_Frame();
        ASSERT_EQ(Room_Current, room);
    }

    // Instances a, b and c of the current room, a deactivated by an earlier
    // step and b in this one; then a save into a new buffer, whose index is
    // the result.
    int32_t SaveWithADeactivationPending() {
        a = CurrentRoom->CreateInstanceAtDepth(10, 10, 0, kOther)->id;
        b = CurrentRoom->CreateInstanceAtDepth(20, 10, 0, kOther)->id;
        c = CurrentRoom->CreateInstanceAtDepth(30, 10, 0, kOther)->id;
        Call("instance_deactivate_object", {double(a)});
        MainLoop_Frame();
        EXPECT_EQ(Ids(CurrentRoom->deactivatedHead), (std::vector<int32_t>{a}));
        const int32_t buffer = Buffer_Create(64, eBuffer_Grow, 1);
        Call("instance_deactivate_object", {double(b)});
        Call("game_save_buffer", {double(buffer)});
        EXPECT_EQ(Ids(CurrentRoom->activeHead), (std::vector<int32_t>{b, c}));  // b still waits for the pass
        return buffer;
    }

    static std::vector<int32_t> Ids(const CInstance* head) {
        std::vector<int32_t> ids;
        for (const CInstance* inst = head; inst != nullptr; inst = inst->roomNext) ids.push_back(inst->id);
        return ids;
    }

    int32_t a = -1, b = -1, c = -1;
};

// An instance deactivated in the step that saves is still on the active list
// when the save is written: after the load the activation pass puts it
// behind the instances that were deactivated before, and they come back in
// that order.
TEST_F(RoomStateTest, AnInstanceDeactivatedJustBeforeTheSaveComesBackBehindTheOthers) {
    const int32_t buffer = SaveWithADeactivationPending();
    Call("game_load_buffer", {double(buffer)});
    MainLoop_Frame();
    ASSERT_FALSE(GameSave_LoadPending());
    EXPECT_EQ(Ids(CurrentRoom->activeHead), (std::vector<int32_t>{c}));
    EXPECT_EQ(Ids(CurrentRoom->deactivatedHead), (std::vector<int32_t>{a, b}));

    Call("instance_activate_all", {});
    MainLoop_Frame();
    EXPECT_EQ(Ids(CurrentRoom->activeHead), (std::vector<int32_t>{c, a, b}));
    EXPECT_EQ(CurrentRoom->deactivatedHead, nullptr);
    Buffer_Delete(buffer);
}

// The same record read for a room that is not the current one after the
// load: the activation pass does not reach the stored room's lists, and the
// instance is found there behind the others when the room is entered again.
TEST_F(RoomStateTest, AStoredRoomsInstanceDeactivatedJustBeforeTheSaveStandsBehindTheOthers) {
    GoTo(1);
    GoTo(0);  // rmKept stays in the running rooms
    const int32_t buffer = SaveWithADeactivationPending();
    // The save names rmKept as its current room (the header's third s32),
    // so rmState is read as a stored room.
    IBuffer* bytes = Buffer_GetByIndex(buffer);
    ASSERT_GE(bytes->usedSize, 12);
    const int32_t kept = 1;
    memcpy(bytes->data + 8, &kept, sizeof kept);
    Call("game_load_buffer", {double(buffer)});
    MainLoop_Frame();
    ASSERT_EQ(Room_Current, 1);

    GoTo(0);
    EXPECT_EQ(Ids(CurrentRoom->activeHead), (std::vector<int32_t>{c}));
    EXPECT_EQ(Ids(CurrentRoom->deactivatedHead), (std::vector<int32_t>{a, b}));
    Call("instance_activate_all", {});
    MainLoop_Frame();
    EXPECT_EQ(Ids(CurrentRoom->activeHead), (std::vector<int32_t>{c, a, b}));
    Buffer_Delete(buffer);
}

}  // namespace
