// Rows played from a save area a player holds. A file a player can only
// erase, on the file strip: a one-life run lost saves its file in that
// state, and the title shows its card with the pair of the erase mode, its
// erase cannon in reach and its way in put away, whether or not the strip is
// erasing; the other files keep the pair of play. And stage 21 played with
// the checkpoint assist on: a checkpoint made by its key on the floor, the
// zone of the stage track's second slot keeps the track playing on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

KWL_BUILTIN(part_particles_count);

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

// The file strip's pair of each file: the cannon that erases it and the
// warp that plays it, one held up at the cards' height, the other put
// away below them.
struct Pair {
    double erase, play;
};
constexpr Pair kFile0{100022, 100052}, kFile1{100023, 100053};
constexpr double kInReach = 80, kPutAway = 210;
// The solo mode a lost one-life run saves.
const char* const kRunLost = "4";

class SavedFileRows : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    double Y(double id) { return V(Val(id), y); }
};

TEST_F(SavedFileRows, TheStripHoldsUpTheEraseCannonOfALostOneLifeRunsFileAndPutsItsWayInAway) {
    const std::string record = NewGameRecord();
    ASSERT_FALSE(record.empty());
    Start({{"Save1.save", With(record, "game_HardMode", kRunLost)}});
    if (HasFatalFailure()) return;
    ASSERT_EQ(OntoTheFileStrip(), "") << Where();
    const Val title = First(a::oCutscene_Title);
    ASSERT_FALSE(IsTrue(F().Of(title)[erase])) << "the strip opened erasing";
    EXPECT_EQ(Y(kFile0.erase), kInReach) << "the lost run's file shows no erase cannon";
    EXPECT_EQ(Y(kFile0.play), kPutAway) << "the lost run's file can still be played";
    EXPECT_EQ(Y(kFile1.erase), kPutAway) << "an empty file shows its erase cannon";
    EXPECT_EQ(Y(kFile1.play), kInReach) << "an empty file cannot be played";
    // It holds frame after frame, as the title sets the pairs each frame.
    G().Frames(30);
    EXPECT_EQ(Y(kFile0.erase), kInReach);
    EXPECT_EQ(Y(kFile0.play), kPutAway);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 21 on a file resumed on the first map, its settings switching the
// checkpoint assist on with V as its key: on the floor by the start the key
// makes a checkpoint over the player, who jumps up into it and holds it.
// Walked on right into the zone of the stage track's second slot, which the
// stage started on its first, the zone fades the music back in and lets it
// play on, the track on its first slot (a walker without a checkpoint is
// switched to the second), and goes.
TEST_F(SavedFileRows, PastAnAssistsCheckpointStage21sSecondSlotZoneLetsTheTrackPlayOn) {
    constexpr int kCheckpointKey = 86, kRight = 39, kJump = 32;  // V, the right arrow, Space
    constexpr double kSecondSlotZone = 100446;
    const std::string save = ProgressSave({61}, "0|-1", 1, 61);
    ASSERT_FALSE(save.empty());
    Start({{"Save1.save", WithEntries(save, "game_Events", {{0, "2"}})},
           {"Settings.config", R"([{"assist_Checkpoint_Create":1,"controls_Checkpoint":"86|-1|-1|-1"}])"}});
    if (HasFatalFailure()) return;
    ASSERT_EQ(IntoTheFirstCard(), "") << Where();
    ASSERT_TRUE(InRoom(a::w1, 400)) << "file 0 did not resume on the first map" << Where();
    ASSERT_TRUE(Until([&] { return Resting(); }, 240)) << "the token never came to rest" << Where();
    ASSERT_TRUE(G().Enter(a::s21));
    const Val player = Controlled();
    ASSERT_TRUE(Until([&] { return TakesInput() && IsTrue(F().Of(player)[onGround]); }, 180)) << Where();
    const Val music = First(a::oMusic);
    ASSERT_EQ(ToReal(F().Of(music)[jukeboxMode][1]), 0) << "the stage did not start on the track's first slot";
    ASSERT_EQ(ToReal(F().global[g::player_Checkpoint]), 0) << "the stage started on a checkpoint";
    const auto count = [&] { return int(ToReal(F().Call(fn::instance_number, Obj(a::oCheckpoint)))); };
    const int before = count();
    Press(kCheckpointKey);
    ASSERT_EQ(count(), before + 1) << "the key on the floor made no checkpoint" << Where();
    // The checkpoint hangs over the player: a jump up touches it.
    IO_OnKeyDown(kJump, 0, false);
    const bool held = Until([&] { return ToReal(F().global[g::player_Checkpoint]) != 0; }, 60);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(held) << "the jump into the checkpoint did not take it" << Where();
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(player)[onGround]); }, 120)) << Where();
    const double layer = V(music, bgm_Layer);
    auto alive = [&](double id) { return IsTrue(F().Call(fn::instance_exists, Val(id))); };
    ASSERT_TRUE(alive(kSecondSlotZone));
    IO_OnKeyDown(kRight, 0, false);
    const bool met = Until([&] { return !alive(kSecondSlotZone); }, 900);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(met) << "the walk never met the second slot's zone" << Where();
    EXPECT_EQ(V(music, bgm_Layer), layer) << "the zone switched the track's slot";
    EXPECT_EQ(ToReal(F().Of(music)[jukeboxMode][1]), 0);
    G().Frames(30);
    bool playing = false;
    for (int k = 0; k < 3; ++k) playing = playing || IsTrue(F().Call(fn::audio_is_playing, F().Of(music)[bgm_track][double(k)]));
    EXPECT_TRUE(playing) << "the stage's music does not play on";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Particles switched off in the settings a player holds. In stage 30 the
// player clings to the sticky wall and kicks off it with the arrow towards
// the wall held, four times the top attack speed: the step above twice the
// top speed is counted, the count falls back to nothing once the kick has
// slowed, and no speed particle is made.
TEST_F(SavedFileRows, WithParticlesOffAKickOffTheStickyWallIsCountedWithoutSpeedParticles) {
    constexpr int kRight = 39, kJump = 32;  // the right arrow, Space
    constexpr double kClinging = 33;
    Start({{"Settings.config", R"([{"video_Particles":0}])"}});
    if (HasFatalFailure()) return;
    ASSERT_EQ(ToReal(F().global[g::option_Gameplay_Particles]), 0) << "the settings did not switch the particles off";
    ASSERT_TRUE(G().EnterAfresh(a::s30));
    ASSERT_TRUE(Until([&] { return TakesInput(); }, 200));
    const Val player = First(a::kPlayerOne);
    ASSERT_TRUE(Exists(a::oSticky_V)) << "the stage holds no sticky wall";
    const Val face = First(a::oSticky_V);
    const auto of = [&](const kwl::VarAt& name) { return V(player, name); };
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return of(x) >= V(face, bbox_left) - 30; }, 700)) << Where();
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(Until([&] { return of(speed_H) == 0; }, 90));
    IO_OnKeyDown(kRight, 0, false);
    IO_OnKeyDown(kJump, 0, false);
    ASSERT_TRUE(Until([&] { return of(state) == kClinging; }, 90)) << "no cling to the wall" << Where();
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyUp(kJump, 0);
    G().Frames(10);
    const Val system = F().Of(First(a::kSpeedParticles))[particle_System];
    IO_OnKeyDown(kRight, 0, false);
    IO_OnKeyDown(kJump, 0, false);
    bool counted = false;
    ASSERT_TRUE(Until([&] {
        counted = counted || of(challenge_StarSpeed) > 0;
        return counted && of(challenge_StarSpeed) == 0;
    }, 30)) << "the kick off the wall was not counted, or the count never fell back" << Where();
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyUp(kJump, 0);
    EXPECT_EQ(ToReal(F().Call(part_particles_count, system)), 0) << "speed particles fly with particles off";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
