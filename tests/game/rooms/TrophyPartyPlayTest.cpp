// Stage 37's secret-exit trophy jumped into by a party, played by key
// presses. Stage 59 links the two characters' souls: five steps in, the
// partner is healed and joins the leader as its visible companion, and the
// stage type of the zone over its start is kept on into the next stage room,
// as a stage's own rooms keep it. With that type the camera frames the
// trophy's floor high in the view, so low in the room that the stage
// manager's hold of every player within 90 px above the view stops the
// rising leader short of 20 px above the room's top. The scene still counts
// the leader held up there, out of sight, whitens the screen and leads to
// the first map.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The cases read no pixels: their frames run on the no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

constexpr int kRightKey = 39;
constexpr int kWalkFrames = 600, kSettleFrames = 30, kSceneFrames = 400, kRoomFrames = 300;
// The state the scene puts every player in, how far above the view a player
// may rise, and how far above the room's top a player is out of it.
constexpr double kRising = 24, kHeldAboveView = 90, kAboveTop = -20;

class TrophyPartyPlay : public gametest::StagePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    double ViewTop() { return ToReal(F().global[g::view_Y]); }
};

TEST_F(TrophyPartyPlay, AJumpIntoTheTrophyAfterASoulLinkedStageLiftsThePartyOutOfSightAndLeadsToTheMap) {
    EnterAfresh(a::s59);
    ASSERT_TRUE(IsTrue(F().global[g::isSoulLinked])) << "stage 59 does not link the souls";
    ASSERT_TRUE(Until([&] { return BothAlive(); }, kSettleFrames)) << "the partner was not healed in" << Where();
    // Straight on into the secret exit by the game's own room change, which
    // keeps the link and the zone's stage type; the map, which EnterAfresh
    // comes through, would end both.
    ASSERT_TRUE(G().EnterAfresh(a::s37x));
    G().Frames(60);
    const Val leader = Controlled();
    const Val partner = F().Of(leader)[otherPlayer];
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, partner))) << "the leader has no partner";
    EXPECT_TRUE(IsTrue(F().Of(partner)[isCompanion])) << "the partner is not the leader's companion" << Where();
    EXPECT_TRUE(IsTrue(F().Of(partner)[visible])) << "the companion is hidden" << Where();
    const Val trophy = First(a::pBackground_3_Helper);
    const double middle = (V(trophy, bbox_left) + V(trophy, bbox_right)) / 2;
    IO_OnKeyDown(kRightKey, 0, false);
    const bool under = Until([&] { return (V(leader, bbox_left) + V(leader, bbox_right)) / 2 >= middle - 2; },
                             kWalkFrames);
    IO_OnKeyUp(kRightKey, 0);
    ASSERT_TRUE(under) << "the walk never reached the trophy" << Where();
    G().Frames(kSettleFrames);
    IO_OnKeyDown(kJumpKey, 0, false);
    const bool started = Until([&] { return V(trophy, isActive) != 0; }, kSettleFrames);
    IO_OnKeyUp(kJumpKey, 0);
    ASSERT_TRUE(started) << "the jump did not start the trophy's scene" << Where();
    EXPECT_EQ(V(leader, state), kRising) << Where();
    EXPECT_EQ(V(partner, state), kRising) << "the companion does not rise with the leader" << Where();
    // The view stays where the camera framed the floor: the hold above it
    // keeps the leader from ever getting 20 px above the room's top.
    ASSERT_GT(ViewTop() - kHeldAboveView, kAboveTop) << "the camera did not frame the floor high in the view";
    const double startY = V(leader, y);
    ASSERT_TRUE(Until([&] { return V(leader, y) <= ViewTop() - kHeldAboveView; }, kSceneFrames))
        << "the leader did not rise out of sight" << Where();
    EXPECT_LT(V(leader, y), startY);
    ASSERT_TRUE(Until([&] { return V(trophy, fade) >= 1; }, kSceneFrames)) << "the screen did not whiten" << Where();
    EXPECT_EQ(G().Room(), a::s37x);
    ASSERT_TRUE(InRoom(a::w1, kRoomFrames)) << "the scene did not lead to the first map" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
