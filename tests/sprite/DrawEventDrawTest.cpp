// draw_enable_drawevent: while it is off a frame runs its step but neither
// draws nor presents.
#include <gtest/gtest.h>

#include "runner/code/Kwl.h"
#include "runner/object/Instance_Create.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/SpriteDraw.h"
#include "tests/object/RunningGameFixture.h"

using objtest::Ev;
using objtest::Log;

KWL_EVENT(kwl_Object_oPainter_Step_0) { Log().push_back("step"); }
KWL_EVENT(kwl_Object_oPainter_Draw_0) { Log().push_back("draw"); }

namespace {

class DrawEvent : public objtest::RunningGame {
 protected:
  void SetUp() override {
    RunningGame::SetUp();
    StartDevice();
    ASSERT_TRUE(Load({{"oPainter",
                       -1,
                       {{EVENT_STEP, 0, "kwl_Object_oPainter_Step_0"}, {EVENT_DRAW, 0, "kwl_Object_oPainter_Draw_0"}}}}));
    StartGame();
    Instance_CreateDepth(0, 10, 10, 0, nullptr, nullptr);
  }
  void TearDown() override {
    Draw_SetDrawEventEnabled(true);
    RunningGame::TearDown();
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

// Game preparation starts the game in the default draw colour.
TEST_F(DrawEvent, GamePreparationRestoresTheDefaultDrawColour) {
  Draw_SetColour(0x0000FF);
  Game_Prepare();
  EXPECT_EQ(Draw_GetColour(), DefaultDrawColour);
}

}  // namespace
