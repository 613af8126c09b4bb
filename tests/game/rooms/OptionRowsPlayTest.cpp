// Options switched in the pause menu by the keys, as a player switches
// them, and what the stages then show: with the particles off, stage 29's
// psychic pieces show their own sprite while the psychic time runs (where
// the particles would trace them); with the checkpoints' removal assist on,
// stage 3's star checkpoint hides.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// No case here reads a pixel: the frames draw on Mesa's no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

constexpr int kLeft = 37, kJump = 32;
// The options' rows by their label keys: the video page and its particles
// switch, the gameplay page, its assists page and the checkpoints' removal
// switch there.
constexpr int kVideoPage = 170, kParticlesRow = 197;
constexpr int kGameplayPage = 190, kAssistsPage = 230, kCheckpointRemoveRow = 237;

class OptionRows : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    // A game of its own, in the stage, taking input.
    void IntoTheStage(int32_t stage) {
        Start();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(G().EnterAfresh(stage)) << Where();
        ASSERT_TRUE(Until([&] { return TakesInput(); }, 240)) << Where();
    }
};

// Stage 29 with the particles switched off: a jump left onto the salamancer
// starts the psychic time, and the psychic pieces, which with particles show
// only the particles tracing their edge, show their own sprite instead,
// whole before the time's last seconds.
TEST_F(OptionRows, WithTheParticlesOffStage29sPsychicPiecesShowTheirSpriteWhileThePsychicTimeRuns) {
    IntoTheStage(a::s29);
    if (HasFatalFailure()) return;
    ASSERT_EQ(OptionChosenByKeys(kVideoPage, kParticlesRow), "") << Where();
    ASSERT_EQ(ToReal(F().global[g::option_Gameplay_Particles]), 0) << "the row did not switch the particles off";
    ASSERT_TRUE(Exists(a::oOneWay_B_Psychic)) << "the stage holds no psychic piece";
    const Val piece = First(a::oOneWay_B_Psychic);
    EXPECT_EQ(V(piece, image_alpha), 0) << "the piece shows with no psychic time";
    IO_OnKeyDown(kLeft, 0, false);
    G().Frames(3);
    IO_OnKeyDown(kJump, 0, false);
    const bool struck = Until([&] { return ToReal(F().global[g::platform_Psychic]) != 0; }, 200);
    IO_OnKeyUp(kLeft, 0);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(struck) << "the jump never struck the salamancer" << Where();
    G().Frames(30);
    const double time = ToReal(F().global[g::platform_Psychic]);
    ASSERT_GT(time, 3 * 60) << "the psychic time is already in its last seconds";
    EXPECT_EQ(V(piece, image_alpha), 1) << "the piece does not show its sprite with the particles off";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 3 with the checkpoints' removal assist switched on in the menu
// while there: the star checkpoint, shown until then, hides.
TEST_F(OptionRows, TheCheckpointsRemovedInTheMenuHideStage3sStarCheckpoint) {
    IntoTheStage(a::s3);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oCheckpoint_Star)) << "the stage holds no star checkpoint";
    const Val star = First(a::oCheckpoint_Star);
    ASSERT_TRUE(IsTrue(F().Of(star)[visible])) << "the star does not show with the checkpoints in use";
    ASSERT_EQ(OptionChosenByKeys({kGameplayPage, kAssistsPage}, kCheckpointRemoveRow), "") << Where();
    ASSERT_EQ(ToReal(F().global[g::option_Assist_Checkpoint_Remove]), 1) << "the row did not remove the checkpoints";
    G().Frames(1);
    EXPECT_FALSE(IsTrue(F().Of(star)[visible])) << "the star still shows with the checkpoints removed";
    EXPECT_FALSE(IsTrue(F().Of(star)[draw]));
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
