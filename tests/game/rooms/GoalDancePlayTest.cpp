// The dance of a stage cleared on foot, played by key presses on a new
// randomizer file, whose goal launches a landing on foot in full: the
// intro's goal, reached from the first map, starts the dance, whose stages
// follow the fanfare as the mixer plays it, with their poses, up to the
// final pose before the goal takes the players on; jump held through it
// skips it from its second stage to the final pose and the way on.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

constexpr int kDown = 40, kEnter = 13, kJump = 32;
constexpr double kRandomizerFile = 9;
constexpr double kStartRow = 91;
constexpr int kRoomChangeFrames = 600, kRestFrames = 240, kMenuFrames = 60, kWalkFrames = 1500;
// The fanfare's positions, in seconds, past which the duck's dance leaves
// its stages 1 to 5.
constexpr double kMarks[] = {0.75, 1.14, 5.6, 6.8, 7.2};
// The final stage, and its poses standing still and moving.
constexpr double kFinalStage = 6, kFinalPose = 72, kFinalPoseMoving = 51;
// More frames than a jump held through the second stage can take to skip it.
constexpr int kSkipFrames = 3;
// The frames the goal's way on takes once its wait is cut short.
constexpr int kSkippedWayOnFrames = 200;
// More frames than the goal's 7.4 s before it takes the players on.
constexpr int kDanceFrames = 600;

class GoalDance : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    Val P() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    double Dance() { return Of(animation_Dance); }
    double Count(int32_t object) { return ToReal(F().Call(fn::instance_number, Obj(object))); }
    // A new randomizer file started from its options page, its intro
    // entered from the first map and its goal landed on.
    void OntoTheIntrosGoal() {
        Start();
        if (HasFatalFailure()) return;
        ASSERT_EQ(IntoTheCardOf(kRandomizerFile), "") << Where();
        ASSERT_TRUE(Until([&] { return Exists(a::oMenu) && V(First(a::oMenu), menuActive) > 2; }, kMenuFrames))
            << "the new randomizer file opened no options" << Where();
        // The layout the intro's marker is walked to on.
        ASSERT_TRUE(SeedRowTo(kWalkedSeed)) << "the seed row never came to the walked seed" << Where();
        for (int n = 0; n < 12 && SelectedRow() != kStartRow; ++n) MenuTap(kDown);
        ASSERT_EQ(SelectedRow(), kStartRow) << "the options page has no start row" << Where();
        MenuTap(kEnter);
        ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the randomizer card did not lead to the first map" << Where();
        ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames)) << "the map took no input" << Where();
        ASSERT_TRUE(OnMarkerTo(a::s61)) << "the token does not rest on the intro's marker";
        Press(kEnter);
        ASSERT_TRUE(InRoom(a::s61, kRoomChangeFrames)) << "the intro's marker did not enter the intro" << Where();
        ASSERT_TRUE(Until([&] { return Exists(a::oGoal_Spring) && ToReal(F().global[g::frameCount_Room]) > 16; },
                          kRoomChangeFrames))
            << Where();
        const Val spring = First(a::oGoal_Spring);
        ASSERT_EQ(OnTo(spring, [&] { return V(spring, isActive) != 0; }, kWalkFrames), "") << Where();
        ASSERT_FALSE(IsTrue(F().Of(P())[isTurtle])) << "the duck does not lead";
        ASSERT_EQ(Dance(), 1) << "the landing on foot did not start the dance" << Where();
    }
    // The fanfare's position, in seconds, as the sound manager plays it.
    double FanfareAt() {
        if (!FanfarePlaying()) return -1;
        const Val fanfare = F().Of(First(a::oSoundManager))[music_Fanfare];
        return ToReal(F().Call(fn::audio_sound_get_track_position, fanfare));
    }
    bool FanfarePlaying() {
        return Exists(a::oSoundManager) &&
               IsTrue(F().Call(fn::audio_is_playing, F().Of(First(a::oSoundManager))[music_Fanfare]));
    }
    // One frame played in the time it takes at the game's speed, so that the
    // fanfare, which the mixer plays in its own time, is as far in as a
    // player hears it; on a loaded machine the mixer may fall behind, and
    // the frame waits for it a while.
    void RealTimeFrame() {
        constexpr double kFrameSeconds = 1.0 / 60, kBehind = 0.05;
        constexpr int kMixerWaits = 250;
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
        const double due = m_danceFrames * kFrameSeconds - kBehind;
        for (int n = 0; n < kMixerWaits && FanfarePlaying() && FanfareAt() < due; ++n) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        G().Frames(1);
        ++m_danceFrames;
    }
    // The frames played since the landing that started the dance.
    int m_danceFrames = 0;
};

// Each stage gives way to the next, one at a time, once the fanfare is past
// its mark: poses 16 to 19 for stages 2 to 5, then the final pose on a
// loop, all before the goal takes the players on.
TEST_F(GoalDance, TheDanceOfAStageClearedOnFootFollowsTheFanfare) {
    OntoTheIntrosGoal();
    if (HasFatalFailure()) return;
    double stage = 1;
    std::string seen = "1";
    for (int n = 0; n < kDanceFrames && stage < kFinalStage && G().Room() == a::s61; ++n) {
        RealTimeFrame();
        if (G().Room() != a::s61) break;
        const double now = Dance();
        if (now == stage) continue;
        const double at = FanfareAt();
        seen += " " + std::to_string(int(now));
        ASSERT_EQ(now, stage + 1) << "the dance skipped a stage: " << seen;
        EXPECT_GT(at, kMarks[int(stage) - 1]) << "stage " << stage << " gave way early";
        if (now < kFinalStage) EXPECT_EQ(Of(object_Sprite), 16 + now - 2) << "the pose of stage " << now;
        stage = now;
    }
    ASSERT_EQ(stage, kFinalStage) << "the dance went " << seen << ", the fanfare at " << FanfareAt() << " s"
                                  << Where();
    EXPECT_EQ(G().Room(), a::s61) << "the goal took the players on before the dance ended";
    EXPECT_EQ(Of(object_Sprite), kFinalPose) << "the final stage does not hold its pose";
    EXPECT_EQ(Of(sprite_Loop), 1) << "the final pose does not loop";
    EXPECT_TRUE(Until([&] { return G().Room() != a::s61; }, kRoomChangeFrames)) << "the goal never took the players on";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Jump held from the landing on does not cut the first stage short; once
// the fanfare brings the second stage, the dance skips to its final pose,
// the goal's walls are taken away and the goal's way on starts at once
// rather than after its 7.4 s.
TEST_F(GoalDance, JumpHeldThroughTheDanceSkipsItFromItsSecondStage) {
    OntoTheIntrosGoal();
    if (HasFatalFailure()) return;
    RealTimeFrame();
    ASSERT_TRUE(Exists(a::kMarkerStop)) << "the goal set up no walls";
    IO_OnKeyDown(kJump, 0, false);
    for (int n = 0; n < kDanceFrames && G().Room() == a::s61 && Dance() == 1; ++n) RealTimeFrame();
    ASSERT_EQ(G().Room(), a::s61) << "the goal took the players on in the dance's first stage";
    ASSERT_EQ(Dance(), 2) << "the dance did not go on to its second stage, the fanfare at " << FanfareAt() << " s"
                          << Where();
    EXPECT_GT(FanfareAt(), kMarks[0]) << "the held jump cut the first stage short";
    // The skip comes in the first frame of the second stage whose dance step
    // reads the jump held. A goal wall the launch carries the duck into
    // clears its flags for the rest of that frame, so such a frame goes on
    // dancing; every other frame of the stage must skip.
    for (int n = 0; n < kSkipFrames && Dance() == 2; ++n) {
        const double walls = Count(a::pMovement);
        RealTimeFrame();
        if (Dance() != 2) break;
        ASSERT_LT(Count(a::pMovement), walls) << "the held jump did not skip the dance in a frame no wall met the duck"
                                              << Where();
        ASSERT_EQ(Of(act_Jump), 0) << "the duck met a wall but kept its jump flag";
    }
    EXPECT_EQ(Dance(), kFinalStage) << "the held jump did not skip the dance";
    // Still carried on by the launch, it takes the final pose moving.
    EXPECT_EQ(Of(object_Sprite), std::abs(Of(speed_H)) > 1 ? kFinalPoseMoving : kFinalPose);
    EXPECT_EQ(Of(sprite_Loop), 1);
    EXPECT_FALSE(Exists(a::kMarkerStop)) << "the goal's walls stayed";
    // The goal's way on (a second, the screen's transition, a second) at
    // once, where its wait would have held the players some 400 frames more.
    const bool onward = Until([&] { return G().Room() != a::s61; }, kSkippedWayOnFrames);
    IO_OnKeyUp(kJump, 0);
    EXPECT_TRUE(onward) << "the goal did not take the players on after the skip" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
