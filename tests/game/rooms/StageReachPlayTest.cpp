// Stage-flow pieces a player meets by walking and jumping, each in a game of
// its own resumed on the first map: stage 37's warp to its secret exit,
// jumped into through the zone around it, which sets the player down on
// the ledge by the secret exit's left wall; the fifth bee of stage 37 within
// a jump; stage 6's attack prompt, met riding the Ziv and cleared by its
// tongue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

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

class StageReachPlay : public gametest::OwnStagePlay {
protected:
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

// Stage 37's fifth bee hangs low over the floor just ahead of the start, on
// the short path it patrols, dressed by the markers laid over it. A walker
// passes under it unhurt.
class FifthBee : public StageReachPlay {
protected:
    Val m_bee = Val(-4.0);
    // The least and the most its box's right edge reached on its patrol.
    double m_least = 1e9, m_most = -1e9;
    bool Alive() { return IsTrue(F().Call(fn::instance_exists, m_bee)); }
    bool Beyond() { return Of(bbox_left) - V(m_bee, bbox_right) > 70; }
    // Into stage 37, alone or with two players roaming free, and under the
    // bee until well past it.
    void PastTheBee(bool twoPlayers = false) {
        if (twoPlayers) {
            ASSERT_EQ(BothRoamIn(a::s37), "") << Where();
            ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, kRoomFrames)) << Where();
        } else {
            ASSERT_EQ(OnTheFirstMap(ProgressSave({61}, "0|-1", 1, 1)), "") << Where();
            ASSERT_TRUE(IntoStage(a::s37, kRoomFrames)) << Where();
        }
        const std::vector<Val> bees = All(a::oBeevy);
        ASSERT_GE(bees.size(), 5u) << "stage 37 holds no five bees";
        m_bee = bees[4];
        EXPECT_EQ(V(m_bee, regenerates), 1);
        EXPECT_EQ(V(m_bee, dealsDamage), 1);
        EXPECT_EQ(V(m_bee, multiplayerBuff), 1);
        Down(kRight);
        const bool past = Until([&] {
            m_least = std::min(m_least, V(m_bee, bbox_right)), m_most = std::max(m_most, V(m_bee, bbox_right));
            return Beyond();
        }, kWalkFrames);
        Up(kRight);
        ASSERT_TRUE(past) << "the walk never came past the bee" << Where();
        EXPECT_EQ(Of(invincibility), 0) << "the bee hurt a walker under it";
        EXPECT_GT(m_most - m_least, 10) << "the bee does not patrol";
        G().Frames(20);
    }
    // From past the bee, back to just beside its path; once the bee is at
    // the far end of its patrol, a jump steered onto it until done. Empty
    // when done came, else the step that did not.
    std::string OntoTheBee(const std::function<bool()>& done) {
        Down(kLeft);
        const bool beside = Until([&] { return Of(bbox_left) < m_most + 19; }, kWalkFrames);
        Up(kLeft);
        if (!beside) return "the walk never came back beside the bee";
        G().Frames(20);
        // Taken as it flies on toward that end, not yet there: how long the
        // walks took, which the player's box sets, leaves the bee anywhere
        // in its patrol here, and the jump must meet it on its way back.
        double was = V(m_bee, bbox_right);
        if (!Until([&] {
                const double at = V(m_bee, bbox_right);
                const bool away = at < was;
                was = at;
                return away && at < m_least + 15 && at > m_least + 8;
            }, kWalkFrames))
            return "the bee never came away";
        if (!JumpSteeredAt(m_bee, done, kWalkFrames)) return "no jump came down on the bee";
        return "";
    }
};

// Back from past the bee to just beside its path; once the bee is at the
// far end of its patrol, a jump steered onto it comes down on it: the blow
// lands, the player bounces off, and the bee, which regrows, is whole again
// and patrols on.
TEST_F(FifthBee, LandedOnItRegrowsAndPatrolsOn) {
    ASSERT_NO_FATAL_FAILURE(PastTheBee());
    const double me = a::kPlayerOne;  // the blow names the kind of who landed it
    ASSERT_EQ(OntoTheBee([&] { return V(m_bee, collisionSuccess) == me || Of(invincibility) > 0; }), "") << Where();
    EXPECT_EQ(V(m_bee, collisionSuccess), me) << "the blow did not land";
    EXPECT_EQ(Of(invincibility), 0) << "the landing hurt the player";
    EXPECT_LT(Of(speed_V), 0) << "the player did not bounce off";
    ASSERT_TRUE(Alive()) << "the bee did not regrow";
    EXPECT_EQ(V(m_bee, hp), 1) << "the bee is not whole again";
    EXPECT_EQ(V(m_bee, destroy), 0);
    const double at = V(m_bee, x);
    G().Frames(kSettleFrames);
    EXPECT_TRUE(Alive());
    EXPECT_NE(V(m_bee, x), at) << "the bee stopped patrolling";
    EXPECT_FALSE(IsTrue(Of(isDying)));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// With two players the buff marker doubles the bee's strength: the first
// landing takes only half of it, and the second beats it, and it regrows.
TEST_F(FifthBee, WithTwoPlayersItTakesTwoLandingsAndRegrows) {
    ASSERT_NO_FATAL_FAILURE(PastTheBee(true));
    ASSERT_TRUE(IsTrue(F().Of(m_bee)[isMultiplayer])) << "the bee does not count two players";
    ASSERT_EQ(OntoTheBee([&] { return V(m_bee, hp) < 1 || Of(invincibility) > 0; }), "") << Where();
    EXPECT_EQ(V(m_bee, hp), 0.5) << "the first landing did not take half";
    EXPECT_EQ(Of(invincibility), 0) << Where();
    ASSERT_TRUE(Until([&] { return OnGround() && TakesInput(); }, kWalkFrames)) << Where();
    Down(kRight);
    ASSERT_TRUE(Until([&] { return Beyond(); }, kWalkFrames)) << Where();
    Up(kRight);
    G().Frames(20);
    ASSERT_EQ(OntoTheBee([&] { return V(m_bee, hp) != 0.5 || Of(invincibility) > 0; }), "") << Where();
    EXPECT_EQ(Of(invincibility), 0) << Where();
    ASSERT_TRUE(Alive()) << "the bee did not regrow";
    EXPECT_EQ(V(m_bee, hp), 1) << "the second landing did not beat the bee";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Back from past the bee, a jump taken close in front of it rises into
// its side: that is a hit on the player, as the bee's damage marker has it,
// and the lone player is knocked out.
TEST_F(FifthBee, AJumpRisingIntoItsSideKnocksTheLonePlayerOut) {
    ASSERT_NO_FATAL_FAILURE(PastTheBee());
    Down(kLeft);
    const bool close = Until([&] { return Of(bbox_left) - V(m_bee, bbox_right) < 12; }, kWalkFrames);
    ASSERT_TRUE(close) << Where();
    Down(kJumpKey);
    const bool hit = Until([&] { return Of(invincibility) > 0 || IsTrue(Of(isDying)) || OnGround(); }, kSettleFrames);
    Up(kJumpKey);
    Up(kLeft);
    ASSERT_TRUE(hit && !OnGround()) << "the bee did not hit a jump rising into it" << Where();
    EXPECT_EQ(V(m_bee, collisionSuccess), -1) << "the rising jump landed a blow";
    EXPECT_TRUE(Until([&] { return IsTrue(Of(isDying)); }, kSettleFrames)) << "the hit did not knock the player out";
    EXPECT_TRUE(Alive());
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

