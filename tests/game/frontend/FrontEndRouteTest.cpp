// The game's way in, as its executable runs it: the stand-in package started
// from its first room, whole frames run with recorded key presses only, from
// the boot logo through the press-any-button screen, the title menu's play
// row, the title scene's lift and a new file's card into the first stage,
// where the player then walks. No pixel is read: the frames draw on the
// no-op driver (what the route's frames show is read in
// FrontEndRouteShownTest.cpp, whose program draws for real).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "runner/run/Window.h"
#include "tests/game/frontend/FrontEndRoute.h"
#include "tests/game/rooms/HeardSounds.h"
#include "tests/game/rooms/KeyPlay.h"
#include "tests/sprite/VideoFixtures.h"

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
    ASSERT_NO_FATAL_FAILURE(HatchIntoTheFirstMap());
    EXPECT_EQ(Error_ReportCount() - m_errors, 0) << Log();
}

// The boot room holds the title's backdrop, which in the first room hides
// the mouse cursor before the boot logo hands over to the title (the pointer
// is centred only in a window with the focus, which a game without a window
// never has).
TEST_F(Route, TheBootRoomsBackdropHidesTheCursor) {
    constexpr double kNoCursor = -1;
    ASSERT_EQ(CurrentRoom != nullptr ? CurrentRoom->index : -1, a::rmBoot);
    EXPECT_TRUE(Exists(a::oCutscene_TitleParallax)) << "the boot room holds no title backdrop";
    EXPECT_EQ(Window_GetCursor(), kNoCursor) << "the cursor is not hidden";
    ASSERT_GT(UntilRoom(a::sTitle, 2000), 0) << Log();
    EXPECT_EQ(Window_GetCursor(), kNoCursor) << "the title showed the cursor again";
    EXPECT_EQ(Error_ReportCount() - m_errors, 0) << Log();
}

// A new game's way to its home, the first stage, where the hard-mode choice
// stands behind the start point, and the choice opened there. A new game's
// intro keeps the player in the egg and leaves it alone; back home
// afterwards, a step back and a jump open it: the game pauses and the menu
// fades in.
class HardModeChoice : public Route {
protected:
    void OpenItBackHome() {
        ASSERT_NO_FATAL_FAILURE(IntoTheFirstStage());
        EXPECT_EQ(V(a::oHardMode, isActive), 0) << "the intro opened the choice";
        ASSERT_NO_FATAL_FAILURE(HatchIntoTheFirstMap());

        F().Call(fn::room_goto, F().AssetRef(REF_ROOM, a::s61));
        ASSERT_GT(UntilRoom(a::s61, 5), 0) << Log();
        Frames(40);
        ASSERT_TRUE(Exists(a::oHardMode));
        EXPECT_FALSE(Exists(kEgg)) << "the home still holds the intro's egg";
        EXPECT_EQ(V(a::oHardMode, isActive), 0);
        EXPECT_EQ(ToReal(F().global[g::mode_Solo]), -1);
        EXPECT_EQ(V(kFirstPlayer, isTurtle), 0);

        // Back to the floor's left end, and up.
        Press(kLeftArrow, 8);
        Press(kJump, 8);
        ASSERT_GT(Until([&] { return V(a::oHardMode, isActive) == 1; }, 40), 0)
            << "x " << V(kFirstPlayer, x) << " y " << V(kFirstPlayer, y) << Log();
        // The touch comes after the sign's begin step; the next one pauses.
        Frames(1);
        EXPECT_TRUE(IsTrue(F().global[g::pause_All]));
        ASSERT_GT(Until([&] { return V(a::oHardMode, screenFade) == 0; }, 40), 0) << Log();
        Frames(2);
    }
};

// The arrows move the highlight (down below the options, up, right, left)
// to the second option, and Enter takes it: the second solo mode, the first
// player playing the turtle, the sign gone, the game running again and the
// choice kept in the file's events, so that the home offers it no more.
TEST_F(HardModeChoice, BackHomeAJumpOpensItAndEnterTakesIt) {
    ASSERT_NO_FATAL_FAILURE(OpenItBackHome());
    // The arrows move the highlight: down to the row below the two options,
    // up back to the first, right to the second, left back, right again.
    constexpr int kUpArrow = 38, kDownArrow = 40;
    const struct {
        int key;
        double option;
    } moves[] = {{kDownArrow, 2}, {kUpArrow, 0}, {kRightArrow, 1}, {kLeftArrow, 0}, {kRightArrow, 1}};
    for (const auto& move : moves) {
        Press(move.key);
        EXPECT_EQ(V(a::oHardMode, option), move.option) << "after key " << move.key;
    }
    Press(kEnter);
    ASSERT_GT(Until([&] { return !Exists(a::oHardMode); }, 10), 0) << Log();
    EXPECT_EQ(ToReal(F().global[g::mode_Solo]), 2);
    EXPECT_EQ(V(kFirstPlayer, isTurtle), 1);
    EXPECT_EQ(ToReal(F().global[g::array_Events][0]), 2);

    // The game runs again: the player walks.
    Frames(10);
    EXPECT_FALSE(IsTrue(F().global[g::pause_All]));
    const double startX = V(kFirstPlayer, x);
    Press(kRightArrow, 20);
    EXPECT_GT(V(kFirstPlayer, x), startX + 10);

    // Home again, the sign goes at once.
    F().Call(fn::room_restart);
    Frames(3);
    EXPECT_FALSE(Exists(a::oHardMode));
    EXPECT_EQ(Error_ReportCount() - m_errors, 0) << Log();
}

// Cancel (Backspace) at the open choice closes it with its own sound and
// nothing chosen: the sign gone, the game running again, the solo mode and
// the characters as they were, and the choice not kept in the file's events,
// so that the home offers it again.
TEST_F(HardModeChoice, BackspaceClosesItWithNothingChosen) {
    constexpr int kBackspace = 8;
    ASSERT_NO_FATAL_FAILURE(OpenItBackHome());
    Press(kRightArrow);
    ASSERT_EQ(V(a::oHardMode, option), 1);
    Down(kBackspace);
    bool heard = false;
    const int closed = Until([&] {
        heard = heard || gametest::Sounding(a::kSoundHardModeCancel);
        return !Exists(a::oHardMode);
    }, 10);
    Up(kBackspace);
    ASSERT_GT(closed, 0) << "Backspace did not close the choice" << Log();
    EXPECT_TRUE(heard) << "the choice closed without its cancel sound";
    EXPECT_EQ(ToReal(F().global[g::mode_Solo]), -1) << "a solo mode was chosen";
    EXPECT_EQ(V(kFirstPlayer, isTurtle), 0);
    EXPECT_NE(ToReal(F().global[g::array_Events][0]), 2) << "the choice was kept as taken";

    // The game runs again: the player walks.
    Frames(10);
    EXPECT_FALSE(IsTrue(F().global[g::pause_All])) << "the game stayed paused";
    const double startX = V(kFirstPlayer, x);
    Press(kRightArrow, 20);
    EXPECT_GT(V(kFirstPlayer, x), startX + 10);

    // Home again, the sign is back.
    F().Call(fn::room_restart);
    Frames(3);
    EXPECT_TRUE(Exists(a::oHardMode)) << "the home no longer offers the choice";
    EXPECT_EQ(Error_ReportCount() - m_errors, 0) << Log();
}

// A save area whose settings name file 0 the last one played, as the boot
// finds them.
class SavedFile : public Route {
protected:
    void SetUp() override {
        Route::SetUp();
        if (HasFatalFailure()) return;
        m_area = g_SaveArea;
        gametest::OwnSaveArea("Kilnworks")(data.root());
        std::ofstream(Save_GetPrePend() + "Settings.config") << "[{\"game_LastSave\":0}]";
    }
    void TearDown() override {
        Route::TearDown();
        g_SaveArea = m_area;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    SaveAreaState m_area;
};

// The demo's level select holds the load-game warp. Entered, the room
// writes file 0 from the run (as every room entry does); the file then
// comes to hold more coins than the run (as a save copied in from another
// machine would). In the room's second frame the game loads file 0 and
// enters the room afresh through the pass-through room; the room then plays
// on with the file's coins, and loads no more.
TEST_F(SavedFile, TheDemoLevelSelectLoadsTheCurrentFileAndEntersItselfAfresh) {
    ASSERT_GT(UntilRoom(a::sTitle, 2000), 0) << Log();
    ASSERT_EQ(ToReal(F().global[g::saveFile]), 0) << Log();
    EXPECT_EQ(ToReal(F().global[g::coins]), 0);
    F().Call(fn::room_goto, F().AssetRef(REF_ROOM, a::sLevelSelect_Demo));
    ASSERT_GT(UntilRoom(a::sLevelSelect_Demo, 5), 0) << Log();
    ASSERT_TRUE(Exists(a::oGUI_LoadGame));

    const std::string file = Save_GetPrePend() + "Save1.save";
    std::string record = Read(file);
    const std::string coins = "\"coins_Star\":\"0\"";
    const size_t at = record.find(coins);
    ASSERT_NE(at, std::string::npos) << record.substr(0, 300);
    record.replace(at, coins.size(), "\"coins_Star\":\"500\"");
    std::ofstream(file, std::ios::binary) << record;

    ASSERT_GT(UntilRoom(a::sEmpty, 5), 0) << "the room was not left to be entered afresh" << Log();
    EXPECT_EQ(ToReal(F().global[g::coins]), 500) << Log();
    ASSERT_GT(UntilRoom(a::sLevelSelect_Demo, 5), 0) << Log();
    for (int n = 0; n < 60; ++n) {
        Frames(1);
        ASSERT_EQ(CurrentRoom->index, a::sLevelSelect_Demo) << "the room was left again after " << n << " frames";
    }
    EXPECT_FALSE(Exists(a::oGUI_LoadGame));
    EXPECT_EQ(ToReal(F().global[g::coins]), 500);
    EXPECT_EQ(Error_ReportCount() - m_errors, 0) << Log();
}

// The title left alone: once the prompt has stood for its idle wait, the
// screen is covered and the first attract video in the game's folder plays
// over it; at its end the video closes and the cover lifts again, the
// prompt waiting as before.
TEST_F(SavedFile, LeftAloneTheTitlePlaysItsAttractVideo) {
    videotest::ClipSpec clip;
    ASSERT_TRUE(videotest::WriteClip(data.root() + "/Attract1.mp4", clip));
    ASSERT_GT(UntilRoom(a::sTitle, 2000), 0) << Log();
    const int covered = Until([&] { return V(a::oGUI_PressAnyButton, clear) == 1; }, 1100);
    ASSERT_GT(covered, 900) << Log();
    EXPECT_GE(V(a::oGUI_PressAnyButton, blackAlpha), 1);
    ASSERT_GT(Until([&] { return V(a::oGUI_PressAnyButton, video) == 1; }, 30), 0) << "the video did not start" << Log();
    ASSERT_GT(Until([&] { return V(a::oGUI_PressAnyButton, video) == 0; }, 120), 0) << "the video did not end" << Log();
    EXPECT_EQ(V(a::oGUI_PressAnyButton, clear), 0);
    ASSERT_GT(Until([&] { return V(a::oGUI_PressAnyButton, blackAlpha) == 0; }, 60), 0) << "the cover stayed" << Log();
    EXPECT_TRUE(Exists(a::oGUI_PressAnyButton));
    EXPECT_EQ(Error_ReportCount() - m_errors, 0) << Log();
}

// The opening logo scene at boot, read from its scene number and heard
// through the audio engine, with the keys only.
struct LogoScene : Route {
    // The sound of the logo group's leaving.
    static constexpr uint32_t kLeaveSound = 265;
    int frame = 0;  // frames run since the game started
    int firstEnds = -1, handOver = -1, title = -1, gone = -1;
    bool goneBeforeTitle = false;
    // The last scene's step counter when the leaving sound was first heard,
    // and in the last frame the splash was seen.
    double leaveHeardAt = -1, lastStep = -1;
    double lowestY = 0;  // the logo group's highest place seen

    // Runs the boot until the splash is gone (or `limit` frames), noting
    // when each scene is reached, the title room entered, the leaving sound
    // first heard and the splash destroyed. (The room change runs frames in
    // which no step does, so the last scene is counted in its own steps.)
    void Watch(int limit) {
        while (frame < limit && gone < 0) {
            Frames(1);
            ++frame;
            gametest::NoteStartedVoices();
            bool heard = false;
            gametest::ForEachHeard([&](const gametest::HeardVoice& v) { heard = heard || v.assetId == kLeaveSound; });
            if (CurrentRoom == nullptr) continue;
            if (title < 0 && CurrentRoom->index == a::sTitle) title = frame;
            if (!Exists(a::oSplashScreen)) {
                gone = frame;
                goneBeforeTitle = title < 0;
                break;
            }
            const double now = V(a::oSplashScreen, scene);
            if (firstEnds < 0 && now >= 1) firstEnds = frame;
            if (handOver < 0 && now == 3) handOver = frame;
            if (handOver > 0) {
                lowestY = std::min(lowestY, V(a::oSplashScreen, tY));
                lastStep = V(a::oSplashScreen, scene_Time);
                if (heard && leaveHeardAt < 0) leaveHeardAt = lastStep;
            }
        }
    }
};

// Left alone, the scene plays in full: 120 steps of the first scene, the
// drop and the second clearing (180 + 60 steps and more) before the
// hand-over; the splash then lives on over the title room, its group sinks
// and the leaving sound plays 18 steps in, the group flies off the top and
// the splash destroys itself in the 82nd step after the hand-over.
TEST_F(LogoScene, LeftAloneTheLogoFliesOffOverTheTitleAndTheSplashIsGone) {
    Watch(1200);
    EXPECT_EQ(firstEnds, 120) << Log();
    ASSERT_GT(handOver, 360) << Log();
    ASSERT_GT(title, handOver) << Log();
    EXPECT_LT(title - handOver, 10) << "the hand-over took long to reach the title" << Log();
    EXPECT_EQ(leaveHeardAt, 18) << Log();
    ASSERT_GT(gone, 0) << "the splash was not destroyed" << Log();
    EXPECT_FALSE(goneBeforeTitle) << "the splash left with the boot room" << Log();
    EXPECT_EQ(lastStep, 81) << Log();
    EXPECT_LT(lowestY, -500);
    // The title plays on without it, no longer held paused.
    Frames(60);
    EXPECT_EQ(CurrentRoom->index, a::sTitle);
    EXPECT_FALSE(Exists(a::oSplashScreen));
    EXPECT_FALSE(IsTrue(F().global[g::pause_All])) << "the splash left the title paused";
    EXPECT_EQ(Error_ReportCount() - m_errors, 0) << Log();
}

// Holding jump, the skip input read from the first player who stands in the
// boot room, shortens the scene: the first scene ends two steps early, the
// drop is skipped by a fade to black and back, the second scene ends as soon
// as the overlay is clear, and the group flies off twice as fast; the title
// comes far sooner than when the scene is left alone (which hands over after
// 360 steps and more).
TEST_F(LogoScene, HoldingJumpShortensTheLogoScene) {
    // The key goes down once the window shows the scene (the start-up
    // clears what the keyboard held before).
    Frames(3);
    frame = 3;
    Down(kJump);
    Watch(1200);
    Up(kJump);
    EXPECT_EQ(firstEnds, 118) << Log();
    ASSERT_GT(handOver, 0) << Log();
    // The fade to black and the clearing again take 20 steps each.
    EXPECT_EQ(handOver - firstEnds, 40) << Log();
    ASSERT_GT(title, handOver) << Log();
    EXPECT_LT(title, 360 - 150) << Log();
    EXPECT_EQ(leaveHeardAt, 18) << Log();
    EXPECT_EQ(lastStep, 67) << Log();
    EXPECT_FALSE(goneBeforeTitle);
    EXPECT_EQ(Error_ReportCount() - m_errors, 0) << Log();
}

}  // namespace
