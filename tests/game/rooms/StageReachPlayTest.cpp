// Stage-flow pieces a player meets by walking and jumping, each in a game of
// its own resumed on the first map: stage 37's warp to its secret exit,
// jumped into through the zone around it, which sets the player down on
// the ledge by the secret exit's left wall; the fifth bee of stage 37 within
// a jump; stage 6's attack prompt, met riding the Ziv and cleared by its
// tongue.
#include <gtest/gtest.h>

#include <algorithm>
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

constexpr int kRight = 39, kLeft = 37, kJumpKey = 32, kAttack = 90;
constexpr int kWalkFrames = 600, kSettleFrames = 30, kSceneFrames = 400, kRoomFrames = 300;

class StageReachPlay : public gametest::OwnGamePlay {
protected:
    Val P() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    bool OnGround() { return IsTrue(F().Of(P())[onGround]); }
    void Down(int key) { IO_OnKeyDown(key, 0, false); }
    void Up(int key) { IO_OnKeyUp(key, 0); }
    std::string Where() {
        if (!Exists(a::kPlayerOne)) return PlayAt(m_errors);
        return PlayAt(m_errors) + ", player at " + std::to_string(Of(x)) + "," + std::to_string(Of(y));
    }
};

// Stage 16's Hue statue lets the Ziv out, ridden from there into stage 6.
// Ridden into the attack prompt on the floor ahead of the start, the rider
// is shown the attack key over it, and the prompt stays while the rider
// only stands there; once the Ziv's tongue is out (Z) the prompt has been
// answered and goes for good, as it stands in view.
TEST_F(StageReachPlay, Stage6sAttackPromptShowsTheZivsRiderTheAttackKeyAndGoesOnceTheTongueIsOut) {
    ASSERT_EQ(OnTheFirstMap(ProgressSave({61}, "0|-1", 1, 1)), "") << Where();
    ASSERT_TRUE(G().Enter(a::s16)) << Where();
    G().Frames(60);
    ASSERT_EQ(RideTheStatuesHue(), "") << Where();
    ASSERT_TRUE(G().Enter(a::s6)) << Where();
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, kRoomFrames)) << Where();
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the Ziv did not come along" << Where();
    ASSERT_TRUE(Exists(a::oButtonPrompt) && Exists(a::oGUI_ButtonPrompt)) << "no prompt in the room";
    const Val trigger = First(a::oButtonPrompt), prompts = First(a::oGUI_ButtonPrompt);
    const auto inside = [&] {
        return Of(bbox_right) > V(trigger, bbox_left) + 8 && Of(bbox_left) < V(trigger, bbox_right) - 8;
    };
    Down(kRight);
    const bool in = Until(inside, kWalkFrames);
    Up(kRight);
    ASSERT_TRUE(in) << "the ride never came into the prompt" << Where();
    const auto shown = [&] { return IsTrue(F().Of(prompts)[visible]) && V(prompts, aLength) >= 1; };
    ASSERT_TRUE(Until([&] { return shown() || !inside(); }, kRoomFrames)) << Where();
    ASSERT_TRUE(shown()) << "no prompt showed over the rider" << Where();
    const int device = int(ToReal(F().global[g::controls_LastDevice]));
    EXPECT_EQ(ToReal(F().Of(prompts)[drawButtons][0][2]), ToReal(F().global[g::binding_Attack][device * 2]))
        << "the prompt shows another key";
    G().Frames(kSettleFrames);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, trigger))) << "the prompt went before the tongue was out";
    Down(kAttack);
    const bool out = Until([&] { return Exists(a::oHueTongue); }, kSettleFrames);
    Up(kAttack);
    ASSERT_TRUE(out) << "Z put out no tongue" << Where();
    EXPECT_TRUE(Until([&] { return !IsTrue(F().Call(fn::instance_exists, trigger)); }, 5))
        << "the answered prompt stayed" << Where();
    EXPECT_EQ(Of(state_MOUNT_ID), a::kZiv);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

// Stage 37's way to its secret exit: the warp hovers over the run past the
// bonus warps, where a walker passes under it, and the zone of stage type 8
// around it. A jump from below goes through the zone into the warp, which
// sets the player down in the secret exit at its fixed spot by the left
// wall, over the pit, where the ledge takes it. A running jump clears the
// pit to the floor; a jump into the trophy there lifts the player out and
// leads to the first map.
TEST_F(StageReachPlay, Stage37sSecretWarpTakenThroughItsZoneLeadsOverTheLedgeToTheTrophyAndTheMap) {
    constexpr double kZoneType = 8, kArriveX = 25, kArriveY = 135, kPitRight = 112;
    ASSERT_EQ(OnTheFirstMap(ProgressSave({61}, "0|-1", 1, 1)), "") << Where();
    ASSERT_TRUE(IntoStage(a::s37, kRoomFrames)) << Where();
    const Val warp = First(a::oRoomWarp);
    ASSERT_EQ(V(warp, target_Room), a::s37x) << "stage 37's room warp leads elsewhere";
    ASSERT_NE(ToReal(F().global[g::stageType]), kZoneType);
    Down(kRight);
    const bool under = Until([&] { return MidX(P()) >= MidX(warp) - 2; }, kWalkFrames);
    Up(kRight);
    ASSERT_TRUE(under) << "the walk never came under the warp" << Where();
    G().Frames(kSettleFrames);
    EXPECT_EQ(G().Room(), a::s37) << "a walker under the warp was taken";
    EXPECT_NE(ToReal(F().global[g::stageType]), kZoneType) << "a walker met the zone";
    Down(kJumpKey);
    double zoneType = -1;
    const bool warped = Until([&] {
        if (G().Room() == a::s37) zoneType = std::max(zoneType, ToReal(F().global[g::stageType]));
        return G().Room() == a::s37x;
    }, kRoomFrames);
    Up(kJumpKey);
    ASSERT_TRUE(warped) << "the jump never took the warp" << Where();
    EXPECT_EQ(zoneType, kZoneType) << "the jump did not go through the zone";
    ASSERT_TRUE(Until([&] { return Exists(a::kPlayerOne) && TakesInput() && OnGround(); }, kRoomFrames)) << Where();
    EXPECT_EQ(Of(x), kArriveX);
    EXPECT_LT(Of(y), 160) << "the player is not on the ledge" << Where();
    EXPECT_GE(Of(y), kArriveY);
    G().Frames(kSettleFrames);
    ASSERT_TRUE(OnGround() && !IsTrue(Of(isDead))) << "the player did not stay on the ledge" << Where();

    // Over the pit, onto the floor and on under the trophy.
    const Val trophy = First(a::pBackground_3_Helper);
    Down(kRight);
    Down(kJumpKey);
    const bool across = Until([&] { return Of(bbox_left) > kPitRight && OnGround(); }, kWalkFrames);
    Up(kJumpKey);
    const bool there = across && Until([&] { return MidX(P()) >= MidX(trophy) - 2; }, kWalkFrames);
    Up(kRight);
    ASSERT_TRUE(there) << "the player never came over the pit to the trophy" << Where();
    G().Frames(kSettleFrames);
    Down(kJumpKey);
    const bool started = Until([&] { return V(trophy, isActive) != 0; }, kSettleFrames);
    Up(kJumpKey);
    ASSERT_TRUE(started) << "the jump did not start the trophy's scene" << Where();
    ASSERT_TRUE(Until([&] { return V(trophy, fade) >= 1; }, kSceneFrames)) << "the screen did not whiten" << Where();
    ASSERT_TRUE(InRoom(a::w1, kRoomFrames)) << "the scene did not lead to the first map" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

