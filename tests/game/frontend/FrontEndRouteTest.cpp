// The game's way in, as its executable runs it: the stand-in package started
// from its first room, whole frames run with recorded key presses only, from
// the boot logo through the press-any-button screen, the title menu's play
// row, the title scene's lift and a new file's card into the first stage,
// where the player then walks. No pixel is read: the frames draw on the
// no-op driver (what the route's frames show is read in
// FrontEndRouteShownTest.cpp, whose program draws for real).
#include <gtest/gtest.h>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/frontend/FrontEndRoute.h"

namespace {

using namespace frontendroute;

// The egg a new game starts in, placed in the first stage.
constexpr int32_t kEgg = 152494;

TEST_F(Route, TheKeyboardAloneLeadsFromTheBootLogoIntoTheFirstStage) {
    ASSERT_NO_FATAL_FAILURE(IntoTheFirstStage());

    // A new game opens with the intro: the player waits in the egg, just
    // left of its middle (on a floor that runs across the screen, as
    // FrontEndRouteShownTest.cpp sees), and the arrows do not walk it out.
    ASSERT_TRUE(Exists(kFirstPlayer));
    Frames(30);
    const double eggX = ToReal(F().Of(kEgg)[x]) - 1;
    EXPECT_EQ(V(kFirstPlayer, x), eggX);
    Down(kRightArrow);
    Frames(30);
    Up(kRightArrow);
    EXPECT_EQ(V(kFirstPlayer, x), eggX);
    Down(kLeftArrow);
    Frames(30);
    Up(kLeftArrow);
    EXPECT_EQ(V(kFirstPlayer, x), eggX);

    // Four jump presses hatch the egg; the intro's scenes then carry
    // everyone on to the first overworld map.
    Frames(120);
    for (int press = 0; press < 4; ++press) {
        Down(kJump);
        Frames(6);
        Up(kJump);
        Frames(14);
    }
    EXPECT_EQ(V(a::oCutscene_Intro, scene), 1) << "the egg did not hatch" << Log();
    ASSERT_GT(UntilRoom(a::w1, 1200), 0) << "room " << CurrentRoom->index << Log();
    EXPECT_EQ(Error_ReportCount() - m_errors, 0) << Log();
}

// The opening logo scene as a player meets it at boot: left alone it plays
// in full (its three scenes take at least 120 + 180 + 60 steps before it
// hands over to the title room). Jump held while the logo shows shortens
// it: the first scene ends two steps early, the screen fades to black over
// the logo at once and the logo group stands in its end pose, the last scene
// hands over as soon as the screen has cleared, and the title room comes
// well before a scene played in full could reach it.
constexpr int kFirstSceneSteps = 120;
constexpr int kFullSceneSteps = 360;

TEST_F(Route, LeftAloneTheLogoScenePlaysInFull) {
    const int firstEnds = Until([&] { return V(a::oSplashScreen, scene) == 1; }, 200);
    EXPECT_EQ(firstEnds, kFirstSceneSteps) << Log();
    const int handOver = Until([&] { return V(a::oSplashScreen, scene) == 3; }, 600);
    EXPECT_GE(firstEnds + handOver, kFullSceneSteps) << Log();
    EXPECT_GT(UntilRoom(a::sTitle, 600), 0) << Log();
}

TEST_F(Route, HoldingJumpWhileTheLogoShowsShortensIt) {
    // The key goes down once the window shows the scene (the start-up
    // clears what the keyboard held before).
    Frames(3);
    Down(kJump);
    const int firstEnds = Until([&] { return V(a::oSplashScreen, scene) == 1; }, 200);
    ASSERT_GT(firstEnds, 0) << Log();
    EXPECT_EQ(3 + firstEnds, kFirstSceneSteps - 2) << "the first scene did not end two steps early";
    const int black = Until([&] { return V(a::oSplashScreen, blackAlpha) >= 1; }, 60);
    ASSERT_GT(black, 0) << "holding jump did not fade the scene out" << Log();
    ASSERT_GT(Until([&] { return V(a::oSplashScreen, scene) == 2; }, 5), 0) << Log();
    EXPECT_EQ(V(a::oSplashScreen, tY), 0);
    EXPECT_EQ(V(a::oSplashScreen, effectOffset_Y), 58);
    const int cleared = Until([&] { return V(a::oSplashScreen, scene) == 3; }, 100);
    ASSERT_GT(cleared, 0) << Log();
    EXPECT_LT(3 + firstEnds + black + cleared, kFullSceneSteps / 2);
    Up(kJump);
    EXPECT_GT(UntilRoom(a::sTitle, 600), 0) << Log();
    EXPECT_EQ(Error_ReportCount() - m_errors, 0) << Log();
}

}  // namespace
