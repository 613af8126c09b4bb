// A soul-linked stage entered from the map by both characters at the
// checkpoint a run through it saved, played by key presses through the real
// start-up. A file of both characters resumed on the eighth map, its token
// on stage 58's marker: the confirm enters the stage, whose soul link plays
// over the cover, and a walk right touches the checkpoint, which saves. The
// game started again on its save area enters the stage from the map the
// same way, and there the checkpoint holds the players in its closed
// capsule while the link plays, past the time it holds them for on its own;
// once the link has ended it holds them a last while, then opens and
// launches them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kRight = 39, kJump = 32;
constexpr int kRoomFrames = 400, kRestFrames = 240, kLinkFrames = 300, kWalkFrames = 300;
// The stage's story event that the intro sets, so that the map runs free.
constexpr int kIntroEvent = 0;
// The link's stage once it has ended.
constexpr double kLinkDone = 9999;
// The frames the checkpoint holds respawned players on its own, and holds
// them on once the link has ended.
constexpr int kHold = 60;
// The players' state in the air.
constexpr double kInTheAir = 4;

class SoulLinkCheckpointPlay : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    Val P() { return First(a::kPlayerOne); }
    Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
    bool Showing(const Val& inst, int32_t sprite) { return Eq(F().Of(inst)[sprite_index], Spr(sprite)); }
    double Link() { return Exists(a::oGUI_ScreenTransition) ? V(First(a::oGUI_ScreenTransition), animation_SoulLink) : -1; }
    // From the first card to the map, the token at rest on stage 58's
    // marker, and the confirm into the stage, both characters in it.
    void IntoTheStageFromTheMap() {
        ASSERT_EQ(IntoTheFirstCard(), "") << Where();
        ASSERT_TRUE(InRoom(a::w8, kRoomFrames)) << "the file did not resume on the eighth map" << Where();
        ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames)) << "the token never came to rest" << Where();
        ASSERT_TRUE(OnMarkerTo(a::s58)) << "the token is not on stage 58's marker" << Where();
        G().Frames(30);
        Press(kJump);
        ASSERT_TRUE(InRoom(a::s58, kRoomFrames)) << "the marker did not enter the stage" << Where();
        ASSERT_TRUE(IsTrue(F().global[g::isSoulLinked])) << "stage 58 is not played soul-linked";
        ASSERT_TRUE(BothAlive()) << "both characters do not play";
    }
};

TEST_F(SoulLinkCheckpointPlay, TheCheckpointHoldsThePlayersUntilTheLinkHasEndedThenOpens) {
    const std::string both = ProgressSave({61}, "0|1", 8, 58);
    ASSERT_FALSE(both.empty());
    Start({{"Save1.save", WithEntries(both, "game_Events", {{kIntroEvent, "2"}})}});
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(IntoTheStageFromTheMap());
    ASSERT_TRUE(Until([&] { return IsTrue(F().global[g::SoulLinkTransition]); }, kLinkFrames))
        << "the link never played" << Where();
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kRestFrames)) << Where();
    ASSERT_TRUE(Exists(a::oCheckpoint)) << "the stage has no checkpoint";
    const Val checkpoint = First(a::oCheckpoint);
    IO_OnKeyDown(kRight, 0, false);
    const bool touched = Until([&] { return Eq(F().global[g::player_Checkpoint], F().Of(checkpoint)[id]); }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(touched) << "the walk never touched the checkpoint" << Where();
    G().Frames(30);

    // Started again on what it saved: the stage from the map once more.
    ASSERT_EQ(RestartOnItsSaves(), "");
    ASSERT_NO_FATAL_FAILURE(IntoTheStageFromTheMap());
    ASSERT_TRUE(Until([&] { return Exists(a::oCheckpoint) && IsTrue(F().Of(First(a::oCheckpoint))[respawning]); }, 30))
        << "no checkpoint holds the players" << Where();
    const Val holder = First(a::oCheckpoint);
    EXPECT_TRUE(Showing(holder, a::sCheckpoint_Closed));
    int linkFrames = 0;
    ASSERT_TRUE(Until([&] {
        ++linkFrames;
        return Link() == kLinkDone;
    }, kLinkFrames)) << "the link never ended" << Where();
    ASSERT_GT(linkFrames, kHold + 10) << "the link ended before the checkpoint's own hold";
    EXPECT_TRUE(Showing(holder, a::sCheckpoint_Closed)) << "the checkpoint opened while the link played" << Where();
    EXPECT_NE(V(P(), baseState), kInTheAir) << "the players left the capsule before it opened";
    int opened = 0;
    ASSERT_TRUE(Until([&] {
        ++opened;
        return Showing(holder, a::sCheckpoint_Open);
    }, kHold * 2)) << "the checkpoint never opened after the link" << Where();
    EXPECT_GE(opened, kHold - 2) << "the checkpoint did not hold the players a last while";
    EXPECT_LE(opened, kHold + 2);
    // Launched with the opening: in the air, rising.
    EXPECT_EQ(V(P(), baseState), kInTheAir) << "the players were not launched" << Where();
    EXPECT_LT(V(P(), speed_V), 0) << "the players were not launched" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
