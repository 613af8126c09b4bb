// What the game's way in shows in the picture the window gets (the back
// buffer of the last frame drawn): the title room, and the first stage the
// keyboard route leads into, each with its floor across the screen. The
// frames draw for real.
#include <gtest/gtest.h>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/frontend/FrontEndRoute.h"

namespace {

using namespace frontendroute;

// The title room in the picture the window gets: the game view, a 320 x 180
// window on the room, fills the screen through the day-night grading, so the
// floor the players stand on runs across it as a wide band.
TEST_F(Route, TheTitleRoomFillsTheScreenWithItsGameView) {
    ASSERT_GT(UntilRoom(a::sTitle, 2000), 0) << Log();
    Frames(60);
    const Floor floor = FloorOnScreen();
    EXPECT_GE(floor.share, 0.05) << "the floor covers too little of the screen";
    EXPECT_GE(floor.widestRow, 0.5) << "the floor does not run across the screen";
    EXPECT_EQ(Error_ReportCount() - m_errors, 0) << Log();
}

// A new game opens with the intro stage, on a floor that runs across the
// screen.
TEST_F(Route, TheKeyboardRouteIntoTheFirstStageShowsItsFloorAcrossTheScreen) {
    ASSERT_NO_FATAL_FAILURE(IntoTheFirstStage());
    ASSERT_TRUE(Exists(kFirstPlayer));
    Frames(30);
    const Floor floor = FloorOnScreen();
    EXPECT_GE(floor.share, 0.05) << "the stage's floor covers too little of the screen";
    EXPECT_GE(floor.widestRow, 0.5) << "the stage's floor does not run across the screen";
    EXPECT_EQ(Error_ReportCount() - m_errors, 0) << Log();
}

}  // namespace
