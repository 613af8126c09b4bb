// draw_enable_drawevent: while it is off a frame runs its step but neither
// draws nor presents.
#include <gtest/gtest.h>

#include "runner/code/Code_Function.h"
#include "runner/code/Kwl.h"
#include "runner/gfx/Graphics_Internal.h"
#include "runner/object/Instance_Create.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/SpriteDraw.h"
#include "tests/object/RunningGameFixture.h"

using objtest::Ev;
using objtest::Log;

// Runs whole frames of a game with one object whose step and draw handlers write to a shared log.
// The log shows which events ran, and the global present count shows whether a frame reached the
// device. The draw switch is thrown through the built-in table, as a script call would do it.
KWL_EVENT(kwl_Object_oPainter_Step_0) { Log().push_back("step"); }
KWL_EVENT(kwl_Object_oPainter_Draw_0) { Log().push_back("draw"); }

namespace {

// draw_enable_drawevent(on), as a game calls it.
void EnableDrawEvent(bool on) {
  int32_t id = -1;
  ASSERT_TRUE(Function_FindIdByName("draw_enable_drawevent", &id));
  RValue result{};
  Value_InitUndefined(&result);
  RValue arg{};
  Value_InitReal(&arg, on ? 1 : 0);
  Builtin_Row(id)->routine(&result, nullptr, nullptr, 1, &arg);
  Value_Free(&result);
}

class DrawEvent : public objtest::RunningGame {
 protected:
  void SetUp() override {
    RunningGame::SetUp();
    StartDevice();
    // The events name their handlers by string, so these names must match the two handlers defined
    // above.
    ASSERT_TRUE(Load({{"oPainter",
                       -1,
                       {{EVENT_STEP, 0, "kwl_Object_oPainter_Step_0"}, {EVENT_DRAW, 0, "kwl_Object_oPainter_Draw_0"}}}}));
    StartGame();
    // Object index 0 is oPainter, the only object loaded.
    Instance_CreateDepth(0, 10, 10, 0, nullptr, nullptr);
  }
  void TearDown() override {
    // The switch is turned back on here so that a test which stops early cannot leave drawing off
    // for the next one.
    EnableDrawEvent(true);
    RunningGame::TearDown();
  }
};

TEST_F(DrawEvent, FramesWithTheDrawEventOffNeitherDrawNorPresent) {
  Frame();
  ASSERT_EQ(Log(), (std::vector<std::string>{"step", "draw"}));
  // The count keeps growing across frames, so the checks compare against this starting value.
  const uint64_t presents = g_PresentCount;
  Log().clear();
  EnableDrawEvent(false);
  Frame();
  Frame();
  EXPECT_EQ(Log(), (std::vector<std::string>{"step", "step"}));
  EXPECT_EQ(g_PresentCount, presents);
  EnableDrawEvent(true);
  Log().clear();
  Frame();
  EXPECT_EQ(Log(), (std::vector<std::string>{"step", "draw"}));
  EXPECT_EQ(g_PresentCount, presents + 1);
}

// Game preparation starts the game in the default draw colour.
TEST_F(DrawEvent, GamePreparationRestoresTheDefaultDrawColour) {
  // A colour other than the default is set first, so the check can tell that preparation reset it.
  Draw_SetColour(0x0000FF);
  Game_Prepare();
  EXPECT_EQ(Draw_GetColour(), DefaultDrawColour);
}

}  // namespace
