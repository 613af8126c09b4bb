// The third map played by key presses alone through the real start-up. A
// file resumed on the map with its stages cleared walks from the marker the
// way in from w2 ends at, up and along the open way to the twentieth
// stage's marker and back, and on down and up the map to every marker, the
// minigame's and the moth hut's too, to the twenty-fifth stage's, the panel
// showing each marker's stage while the token rests on it (after a walk
// that did not end leftwards); a confirm enters the stage. A way stays hidden and shut until the stage whose marker it
// leaves has been cleared, and the secret path to the moth hut's marker
// until the twenty-third stage's secret exit has; the way in from w2 is open
// before any stage of the map is cleared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "tests/game/overworld/MapWalk.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;
using namespace gametest::mapkeys;

constexpr int kRestFrames = 120;
// The longest way, the open one across the map, takes some 250 frames.
constexpr int kWalkFrames = 480;
// The map's number in a save, and its stage with the secret exit.
constexpr int kMap = 3;
constexpr int kSecretStage = 23;
// The minigame's marker stands for no stage.
constexpr double kNoStage = -1;
// The panel's stage of a walk that does not read it.
constexpr double kUnread = -100;

class OverworldW3Walk : public gametest::MapWalk {
protected:
    // A save with the stages up to last cleared (and the secret exit of
    // stage 23 when secret), the token on the given stage's marker.
    std::string Save(int last, bool secret, int marker) {
        std::vector<int> cleared;
        for (int stage = 1; stage <= last; ++stage) cleared.push_back(stage);
        const std::string save = ProgressSave(cleared, "0|-1", kMap, marker);
        if (save.empty() || !secret) return save;
        return WithEntries(save, "stage_Clears", {{ClearIndex(kSecretStage) + 1, "1"}});
    }
    // File 0 resumed on the map, the token at rest on the marker to room.
    void ResumeOn(const std::string& save, int32_t room) { ResumeOnMap(save, a::w3, room, kRestFrames * 2); }
    // The token walks by the key to the marker to room and rests there, the
    // panel showing the marker's stage (unless stageShown is kUnread).
    void WalksTo(int key, int32_t room, double stageShown) {
        Press(key);
        ASSERT_TRUE(Until([&] { return On(MarkerTo(room)); }, kWalkFrames))
            << "walking with key " << key << " to room " << room << Where();
        G().Frames(10);
        EXPECT_TRUE(On(MarkerTo(room))) << Where();
        if (stageShown != kUnread) {
            EXPECT_EQ(ToReal(F().global[g::HUD_StageNumber]), stageShown) << "on the marker to room " << room;
        }
    }
    // A key pressed on the marker to room leaves the token resting there.
    void StaysOn(int key, int32_t room) {
        Press(key);
        G().Frames(kRestFrames);
        EXPECT_TRUE(On(MarkerTo(room))) << "key " << key << " walked the token off" << Where();
    }
    // The path piece of the object at (px, py).
    Val Piece(int32_t object, double px, double py) {
        return Find(object, [&](const Val& p) { return V(p, x) == px && V(p, y) == py; });
    }
};

// From the marker the way in from w2 ends at, the open way leads up and
// left to the twentieth stage's marker and back; from there the token walks
// down to the twenty-second stage's marker, right to the minigame's, down to
// the twenty-third's and the moth hut's, and up the climb to the
// twenty-fourth's and twenty-fifth's, whose confirm enters that stage. A
// token that comes to a marker walking left is drawn onto it facing left,
// and the stand-in token's box, flipped, then leaves the marker: the panel
// shows no stage there until the token comes to the marker another way.
TEST_F(OverworldW3Walk, TheTokenWalksFromTheWayInThroughEveryMarkerOfTheMap) {
    ASSERT_NO_FATAL_FAILURE(ResumeOn(Save(100, true, 21), a::s21));
    EXPECT_EQ(ToReal(F().global[g::HUD_StageNumber]), 21);
    struct Step {
        int key;
        int32_t room;
        double stage;  // the panel's stage, or kUnread after a walk left
    };
    const Step walk[] = {{kUp, a::s20, kUnread},     {kRight, a::s21, 21},      {kUp, a::s20, kUnread},
                         {kDown, a::s22, 22},        {kUp, a::s20, 20},         {kDown, a::s22, 22},
                         {kRight, a::m03, kNoStage}, {kLeft, a::s22, kUnread}, {kDown, a::s23, 23},
                         {kDown, a::m3, 26},         {kUp, a::s23, 23},         {kRight, a::s24, 24},
                         {kRight, a::s25, 25}};
    for (const Step& step : walk) ASSERT_NO_FATAL_FAILURE(WalksTo(step.key, step.room, step.stage));
    Press(kJump);
    ASSERT_TRUE(InRoom(a::s25, kRoomChangeFrames)) << "the marker did not enter its stage" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A file resumed on the map's leftmost marker sets the token down there
// facing right, so that the marker holds it: the panel shows the twentieth
// stage, and a confirm enters it.
TEST_F(OverworldW3Walk, AFileResumedOnTheLeftmostMarkerShowsItsStageAndEntersIt) {
    ASSERT_NO_FATAL_FAILURE(ResumeOn(Save(100, false, 20), a::s20));
    G().Frames(kRestFrames);
    EXPECT_TRUE(On(MarkerTo(a::s20))) << Where();
    EXPECT_EQ(V(Token(), image_xscale), 1);
    EXPECT_EQ(ToReal(F().global[g::HUD_StageNumber]), 20);
    Press(kJump);
    ASSERT_TRUE(InRoom(a::s20, kRoomChangeFrames)) << "the marker did not enter its stage" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// With the stages up to the twentieth cleared, the way down from its marker
// is open, but the ways on from the twenty-second stage's marker, right to
// the minigame's and down to the twenty-third's, stay hidden and shut.
TEST_F(OverworldW3Walk, TheWayOnStaysShutUntilTheStageWhoseMarkerItLeavesIsCleared) {
    ASSERT_NO_FATAL_FAILURE(ResumeOn(Save(20, false, 20), a::s20));
    ASSERT_NO_FATAL_FAILURE(WalksTo(kDown, a::s22, 22));
    for (const Val& piece : {Piece(a::oOverworldPath_Straight_LR, 345, 444), Piece(a::oOverworldPath_Straight_UD, 329, 460)}) {
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, piece)));
        EXPECT_EQ(V(piece, isActive), 0);
        EXPECT_FALSE(IsTrue(F().Of(piece)[visible]));
    }
    StaysOn(kRight, a::s22);
    StaysOn(kDown, a::s22);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The secret path down from the twenty-third stage's marker to the moth
// hut's keeps shut after the stage's normal clear alone, and opens once its
// secret exit has been cleared too.
TEST_F(OverworldW3Walk, TheSecretPathToTheMothHutOpensWithTheSecretExit) {
    for (const bool secret : {false, true}) {
        SCOPED_TRACE(secret ? "secret exit cleared" : "normal clear only");
        ASSERT_NO_FATAL_FAILURE(ResumeOn(Save(25, secret, kSecretStage), a::s23));
        const Val path = Piece(a::oOverworldPath_Straight_UD, 329, 544);
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, path)));
        EXPECT_EQ(V(path, isSecret), 1);
        EXPECT_EQ(V(path, isActive), secret ? 2 : 0);
        if (secret) {
            ASSERT_NO_FATAL_FAILURE(WalksTo(kDown, a::m3, 26));
        } else {
            EXPECT_FALSE(IsTrue(F().Of(path)[visible]));
            StaysOn(kDown, a::s23);
        }
        EXPECT_EQ(G().Errors(m_errors), "");
        Stop();
    }
}

// A file that has not yet cleared the twenty-first stage comes from w2's
// marker down onto the switch to the third map: the token comes in from
// beyond the right side along the way in, which is open, and rests on the
// twenty-first stage's marker; the way on down to w4 is open as well, and
// the token walks on to w4's first stage marker.
TEST_F(OverworldW3Walk, TheWayInFromTheSecondMapIsOpenBeforeItsFirstStageIsCleared) {
    const std::string save = Save(19, false, 11);
    ASSERT_FALSE(save.empty());
    Start({{"Save1.save", With(save, "stage_Players", "0|-1|2|11")}});
    ASSERT_TRUE(m_game && G().ok());
    ASSERT_EQ(IntoTheFirstCard(), "");
    ASSERT_TRUE(InRoom(a::w2, kRoomChangeFrames)) << Where();
    ASSERT_TRUE(Until([&] { return On(MarkerTo(a::s11)); }, kRestFrames * 2)) << Where();
    Press(kDown);
    ASSERT_TRUE(InRoom(a::w3, kRoomChangeFrames)) << Where();
    ASSERT_TRUE(Until([&] { return On(MarkerTo(a::s21)); }, kWalkFrames)) << "the token did not come in from w2" << Where();
    // The way down to w4 is open too, as w4's way in from here is: the token
    // walks on to w4's first stage marker.
    Press(kDown);
    ASSERT_TRUE(InRoom(a::w4, kRoomChangeFrames)) << Where();
    EXPECT_TRUE(Until([&] { return On(MarkerTo(a::s27)); }, kWalkFrames)) << "the token did not come in from w3" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
