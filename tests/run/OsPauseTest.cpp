// The pause frame after the window lost the focus to another program: game
// code sees `os_is_paused` for exactly one frame, and the console tells when
// the flag is raised and dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Kwl.h"
#include "runner/object/Instance_Create.h"
#include "runner/run/MainLoop.h"
#include "runner/run/OsPause.h"
#include "runner/run/RoomLife.h"
#include "tests/object/ObjectFixture.h"
#include "tests/support/InProcessRunner.h"

using namespace kwl;
using objtest::Ev;
using objtest::Log;

namespace {

int64_t g_now = 0;
int64_t Clock() { return g_now; }
void Sleep(int64_t micros) { g_now += micros; }

}  // namespace

KWL_EVENT(kwl_Object_oWatcher_Step_0) { Log().push_back(Os_IsPaused() ? "paused" : "running"); }

namespace {

class OsPause : public objtest::Game {
 protected:
    void SetUp() override {
        Game::SetUp();
        OsPause_RunOut();
        g_now = 1000000;
        MainLoop_SetClock(Clock, Sleep);
        ASSERT_TRUE(Load({{"oWatcher", -1, {{EVENT_STEP, 0, "kwl_Object_oWatcher_Step_0"}}}}));
        CurrentRoom = nullptr;
        Room_Current = -1;
        Game_Prepare();
        GameSpeed_SetFPS(&g_GameSpeed, 60);
        Run_Start();
        ASSERT_NE(Instance_CreateDepth(0, 0, 0, 0, nullptr, nullptr), nullptr);
    }
    void TearDown() override {
        Runner_Finalise();
        MainLoop_SetClock(nullptr, nullptr);
        OsPause_RunOut();
        Game::TearDown();
    }
};

TEST_F(OsPause, ADeactivationPausesExactlyTheNextFrame) {
    MainLoop_Frame();
    // Two deactivations between frames still make one pause frame.
    OsPause_Request();
    OsPause_Request();
    MainLoop_Frame();
    MainLoop_Frame();
    MainLoop_Frame();
    EXPECT_EQ(Log(), (std::vector<std::string>{"running", "paused", "running", "running"}));
    const std::string& text = console.text;
    const size_t raised = text.find("Pause event has been registered for this frame\n");
    const size_t dropped = text.find("Pause event has been unregistered\n");
    ASSERT_NE(raised, std::string::npos);
    ASSERT_NE(dropped, std::string::npos);
    EXPECT_LT(raised, dropped);
    EXPECT_EQ(text.find("Pause event", dropped + 1), std::string::npos);
}

}  // namespace
