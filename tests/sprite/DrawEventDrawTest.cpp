// draw_enable_drawevent: while it is off a frame runs its step but neither
// draws nor presents.
#include <gtest/gtest.h>

#include "runner/code/Kwl.h"
#include "runner/gfx/Graphics.h"
#include "runner/object/Instance_Create.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/sprite/SpriteDraw.h"
#include "tests/object/ObjectFixture.h"

using objtest::Ev;
using objtest::Log;

KWL_EVENT(kwl_Object_oPainter_Step_0) { Log().push_back("step"); }
KWL_EVENT(kwl_Object_oPainter_Draw_0) { Log().push_back("draw"); }

namespace {

int64_t g_now = 0;
int64_t FakeClock() { return g_now; }
void FakeSleep(int64_t micros) { g_now += micros; }

class DrawEvent : public objtest::Game {
 protected:
  void SetUp() override {
    Game::SetUp();
    ASSERT_TRUE(GR_D3D_Init(nullptr, 32, 32, 0));
    g_now = 1000000;
    MainLoop_SetClock(FakeClock, FakeSleep);
    g_MainLoopTiming = MainLoopTiming();
    g_MainLoopTiming.method = 0;
    ASSERT_TRUE(Load({{"oPainter",
                       -1,
                       {{EVENT_STEP, 0, "kwl_Object_oPainter_Step_0"}, {EVENT_DRAW, 0, "kwl_Object_oPainter_Draw_0"}}}}));
    CurrentRoom = nullptr;
    Room_Current = -1;
    Game_Prepare();
    Run_Start();
    ASSERT_TRUE(Run_IsRunning());
    Instance_CreateDepth(0, 10, 10, 0, nullptr, nullptr);
  }
  void TearDown() override {
    Draw_SetDrawEventEnabled(true);
    Runner_Finalise();
    MainLoop_SetClock(nullptr, nullptr);
    g_MainLoopTiming = MainLoopTiming();
    Game::TearDown();
    GR_Shutdown();
  }
  void Frame() {
    g_now += 20000;
    MainLoop_Frame();
  }
};

TEST_F(DrawEvent, FramesWithTheDrawEventOffNeitherDrawNorPresent) {
  Frame();
  ASSERT_EQ(Log(), (std::vector<std::string>{"step", "draw"}));
  const uint64_t presents = GR_PresentCount();
  Log().clear();
  Draw_SetDrawEventEnabled(false);
  Frame();
  Frame();
  EXPECT_EQ(Log(), (std::vector<std::string>{"step", "step"}));
  EXPECT_EQ(GR_PresentCount(), presents);
  Draw_SetDrawEventEnabled(true);
  Log().clear();
  Frame();
  EXPECT_EQ(Log(), (std::vector<std::string>{"step", "draw"}));
  EXPECT_EQ(GR_PresentCount(), presents + 1);
}

}  // namespace
