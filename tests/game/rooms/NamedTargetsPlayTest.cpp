// The instances that rooms' own routines name, played by a walker: stage 4's
// despawn zone holds the two attack jumpers it names while a walker stands
// in it, and the auto-runner's zones send their pair of bees away while the
// runner stands in the intro's zone and bring them straight back at the
// second zone, and its four zones that name the ekkobra.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kLeftKey = 37, kRightKey = 39;

class NamedTargets : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kLeftKey, kRightKey}) Up(key);
        // A minigame's mode lasts until the arcade hub ends it, as the game
        // ends it for a player who leaves the minigame there.
        if (ToReal(F().global[g::mode_Minigame]) != 0 && G().Enter(a::m0)) {
            Until([&] { return ToReal(F().global[g::mode_Minigame]) == 0; }, 30);
        }
        StagePlay::TearDown();
    }
    std::string Where() { return PlayAt(m_errors); }
    bool Live(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    // The placed zone whose left edge is at left, or no instance.
    Val ZoneAt(double left) {
        return Find(a::oForcedDespawn, [&](const Val& zone) { return V(zone, bbox_left) == left; });
    }
    bool InView(const Val& inst) {
        return V(inst, bbox_right) >= ToReal(F().global[g::view_X]) &&
               V(inst, bbox_left) <= ToReal(F().global[g::view_X2]);
    }
    std::string Target(const Val& inst) {
        return " target at " + std::to_string(V(inst, x)) + "," + std::to_string(V(inst, y)) + " wait " +
               std::to_string(V(inst, waitUntilInView)) + " pause " + std::to_string(V(inst, pause_Action)) +
               " facing " + std::to_string(V(inst, object_Direction)) + " spawned " +
               std::to_string(V(inst, isSpawned)) + " visible " + std::to_string(V(inst, visible));
    }
};

// Stage 4's zone names two attack jumpers further along the floor. A walker
// stopping in the zone finds them already in play beyond the view's edge:
// from the first frame of its touch each is given the zone's wait of 15,
// its leap's pause starts over and it turns from the way it was placed to
// face the walker. While the walker stands there the two stay where they
// are, each touch starting the hold again, though an attack jumper in play
// leaps on every second. Once the walker steps back out, the wait and the
// pause run out and the jumpers take off.
TEST_F(NamedTargets, Stage4sZoneHoldsItsTwoJumpersWhileAWalkerStandsInIt) {
    EnterAfreshOnFoot(a::s4);
    if (HasFatalFailure()) return;
    const std::vector<Val> held{Val(113041.0), Val(113040.0)};
    const Val zone = ZoneAt(472);
    ASSERT_TRUE(Live(zone)) << "no zone on the floor";
    ASSERT_TRUE(Until([&] { return TakesInput(); }, 120)) << Where();
    Down(kRightKey);
    const bool reached = Until([&] { return Of(bbox_right) >= V(zone, bbox_left) + 16; }, 400);
    Up(kRightKey);
    ASSERT_TRUE(reached) << "the walk never reached the zone" << Where();
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, 60)) << Where();
    ASSERT_TRUE(Overlaps(zone)) << "the walker stopped outside the zone" << Where();
    for (const Val& jumper : held) {
        ASSERT_TRUE(Live(jumper)) << "a named jumper is not placed";
        ASSERT_EQ(V(jumper, object_index), a::kAttackJumper);
        EXPECT_EQ(V(jumper, isSpawned), 1) << "not in play when the zone was touched" << Target(jumper);
        EXPECT_FALSE(InView(jumper)) << "already in view" << Target(jumper);
        // The zone's 15, less the count the jumper's own step makes after it.
        EXPECT_EQ(V(jumper, waitUntilInView), 14) << Target(jumper);
        EXPECT_EQ(V(jumper, pause_Action), V(jumper, pause_Action_Window)) << Target(jumper);
        EXPECT_EQ(V(jumper, pause_Action), 60) << Target(jumper);
        EXPECT_EQ(V(jumper, object_Direction), -V(jumper, origin_Direction)) << "not turned" << Target(jumper);
    }
    const double firstX = V(held[0], x), secondX = V(held[1], x);
    bool moved = false;
    for (int i = 0; i < 120 && !moved; ++i) {
        G().Frames(1);
        moved = V(held[0], x) != firstX || V(held[1], x) != secondX || V(held[0], y) < 591 || V(held[1], y) < 591;
    }
    EXPECT_FALSE(moved) << "a jumper went on while the walker stood in the zone" << Target(held[0]) << Target(held[1]);
    ASSERT_TRUE(Overlaps(zone)) << Where();
    Down(kLeftKey);
    const bool out = Until([&] { return Of(bbox_right) < V(zone, bbox_left) - 8; }, 120);
    Up(kLeftKey);
    ASSERT_TRUE(out) << "the walker never stepped out of the zone" << Where();
    // 15 frames of the wait, then the 60 of the pause, then the take-off.
    const bool off = Until([&] {
        return V(held[0], x) != firstX || V(held[1], x) != secondX || V(held[0], y) < 591 || V(held[1], y) < 591;
    }, 150);
    EXPECT_TRUE(off) << "the jumpers stayed held after the walker left" << Target(held[0]) << Target(held[1]);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The auto-runner's first zone lies where the runner stands as the intro
// closes, and names the two bees hovering just ahead: while the runner is in
// it they are out of play at their places, hidden although in plain view.
// The intro's close takes the zone away, and the stage brings the bees back.
// The second zone, past them, sends them away and straight back: the runner
// touching it finds them in play again at their places, their wait begun
// afresh as for a bee just spawned.
TEST_F(NamedTargets, TheAutoRunnersZonesSendTheirBeesAwayAndBringThemBack) {
    EnterAfreshOnFoot(a::s92);
    if (HasFatalFailure()) return;
    const std::vector<Val> bees{Val(115411.0), Val(115408.0)};
    for (const Val& bee : bees) {
        ASSERT_TRUE(Live(bee)) << "a named bee is not placed";
        ASSERT_EQ(V(bee, object_index), a::oBeevy);
    }
    const Val first = ZoneAt(384), second = ZoneAt(592);
    ASSERT_TRUE(Live(first) && Live(second)) << "the zones do not stand on the floor";
    ASSERT_TRUE(Until([&] { return Live(first) && Overlaps(first); }, 400)) << "the runner never met the first zone"
                                                                             << Where();
    G().Frames(2);
    for (const Val& bee : bees) {
        EXPECT_EQ(V(bee, isSpawned), 0) << "not sent away" << Target(bee);
        EXPECT_EQ(V(bee, visible), 0) << Target(bee);
        EXPECT_EQ(V(bee, x), V(bee, origin_X)) << Target(bee);
        EXPECT_TRUE(InView(bee)) << Target(bee);
    }
    ASSERT_TRUE(Until([&] { return !Live(first); }, 400)) << "the intro's close left the first zone" << Where();
    ASSERT_TRUE(Until([&] { return V(bees[0], isSpawned) == 1 && V(bees[1], isSpawned) == 1; }, 60))
        << "the bees never came back" << Target(bees[0]) << Target(bees[1]);
    ASSERT_TRUE(Until([&] { return V(bees[0], waitUntilInView) == 0 && V(bees[1], waitUntilInView) == 0; }, 60))
        << Target(bees[0]) << Target(bees[1]);
    ASSERT_TRUE(Until([&] { return Overlaps(second); }, 300)) << "the runner never met the second zone" << Where();
    for (const Val& bee : bees) {
        EXPECT_EQ(V(bee, isSpawned), 1) << "not brought back" << Target(bee);
        EXPECT_EQ(V(bee, visible), 1) << Target(bee);
        EXPECT_EQ(V(bee, x), V(bee, origin_X)) << Target(bee);
        EXPECT_EQ(V(bee, y), V(bee, origin_Y)) << Target(bee);
        EXPECT_GT(V(bee, waitUntilInView), 0) << "the wait did not begin afresh" << Target(bee);
    }
    EXPECT_EQ(ToReal(F().global[g::player_isDead][0.0]), 0) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The auto-runner's four ekkobra zones: each holds the ekkobra's object as
// its one target once the room has started, the list its room start makes of
// a single object. Two send every ekkobra away and straight back; the other
// two leave the create event's respawn flag and only send them away. The
// room holds no ekkobra for them to act on and no spawner: nothing is
// released over the run.
TEST_F(NamedTargets, TheAutoRunnersEkkobraZonesNameTheEkkobraTwoOfThemBringingItBack) {
    EnterAfreshOnFoot(a::s92);
    if (HasFatalFailure()) return;
    std::vector<double> respawns;
    for (const Val& zone : All(a::oForcedDespawn)) {
        const Val targets = F().Of(zone)[target_Object];
        if (!IsTrue(F().Call(fn::is_array, targets)) || !Eq(F().Of(zone)[target_Object][0], Obj(a::oEkkobra))) continue;
        EXPECT_EQ(ToReal(F().Call(fn::array_length, targets)), 1) << "a zone holds more than the ekkobra";
        EXPECT_EQ(V(zone, forcedDespawn), 1);
        EXPECT_EQ(V(zone, target_Destroy), -1);
        EXPECT_EQ(V(zone, target_Wait), -1);
        respawns.push_back(V(zone, forcedRespawn));
    }
    std::sort(respawns.begin(), respawns.end());
    EXPECT_EQ(respawns, (std::vector<double>{-1, -1, 1, 1})) << "the room's ekkobra zones are not its four";
    EXPECT_FALSE(Exists(a::oSpawnThings)) << "the run holds a spawner";
    // The run, on to past the checkpoint.
    ASSERT_TRUE(Until([&] { return Of(x) > 800; }, 900)) << "the runner never got past the checkpoint" << Where();
    EXPECT_FALSE(Exists(a::oEkkobra)) << Where();
    EXPECT_FALSE(Exists(a::oRaybow)) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 16's Hue, ridden out of its statue, carried into stage 32: the ride
// right takes the five comet shards off the floor and comes to the statue
// that holds the stage's comet coin. It takes the rider off and the Hue in,
// bursts, and at the burst its comet coin comes out with the collectible
// flash over it, already revealed, since the shards are all taken. A jump
// takes it: the HUD shows it and the file holds it.
TEST_F(NamedTargets, Stage32sStatueBurstsIntoTheCometCoinOnceTheShardsAreTaken) {
    constexpr int kJumpKey = 32;
    EnterAfreshOnFoot(a::s16);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput(); }, 120)) << Where();
    ASSERT_EQ(RideTheStatuesHue(), "") << Where();
    EnterAfresh(a::s32);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the Hue was not carried into the stage" << Where();
    const Val statue = First(a::kStatues);
    ASSERT_TRUE(Live(statue)) << "no coin statue" << Where();
    ASSERT_TRUE(Eq(F().Of(statue)[coinObject], Obj(a::oCometCoin))) << "the statue holds another reward";
    ASSERT_TRUE(Until([&] { return TakesInput(); }, 120)) << Where();
    Down(kRightKey);
    const bool off = Until([&] { return Of(state_MOUNT_ID) == -4; }, 600);
    Up(kRightKey);
    ASSERT_TRUE(off) << "the ride never got off at the statue" << Where();
    const double stage = ToReal(F().global[g::stageNumber]) - 1;
    const auto shardsTaken = [&] {
        for (double n = 0; n < 5; ++n) {
            if (!IsTrue(F().global[g::array_CometShards][stage][n])) return false;
        }
        return true;
    };
    ASSERT_TRUE(Until([&] { return V(statue, spawnCounter) > 0; }, 10)) << "the statue did not take the Hue in";
    ASSERT_TRUE(Until([&] { return Exists(a::oCometCoin); }, 200)) << "the burst paid out no comet coin" << Where();
    const Val coin = First(a::oCometCoin);
    EXPECT_NEAR(V(coin, x), V(statue, drawOffset_X2) + 2.5, 1e-6);
    EXPECT_EQ(V(coin, spawnAnimation), -1) << "the coin runs a spawn burst of its own";
    const Val flash = Find(a::oEffect, [&](const Val& e) {
        return Eq(F().Of(e)[sprite_index], kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteGuiCollectible));
    });
    ASSERT_TRUE(Live(flash)) << "no collectible flash over the coin";
    EXPECT_EQ(V(flash, x), V(coin, x));
    EXPECT_GE(V(flash, image_index), 10) << "the flash did not start at its eleventh frame";
    ASSERT_TRUE(Until([&] { return V(coin, coin_CriteriaMet) == 1 && V(coin, intangible) == 0; }, 30))
        << "the coin was not revealed with the shards taken";
    // Each shard is held as taken once the HUD has shown it.
    EXPECT_TRUE(Until(shardsTaken, 240)) << "the ride did not take the five shards";
    ASSERT_TRUE(Until([&] { return !Live(statue); }, 120)) << "the statue stayed after its burst";
    Down(kJumpKey);
    const bool taken = Until([&] {
        if (!Live(coin)) return true;
        Of(bbox_right) < V(coin, bbox_left) + 4 ? Down(kRightKey) : Up(kRightKey);
        Of(bbox_left) > V(coin, bbox_right) - 4 ? Down(kLeftKey) : Up(kLeftKey);
        if (OnGround() && Of(speed_V) >= 0) {
            Up(kJumpKey);
            G().Frames(1);
            Down(kJumpKey);
        }
        return false;
    }, 300);
    for (int key : {kJumpKey, kRightKey, kLeftKey}) Up(key);
    ASSERT_TRUE(taken) << "the jump never took the comet coin" << Where();
    const Val manager = First(a::oStage);
    EXPECT_TRUE(Eq(F().Of(manager)[guiCollectible_Type], Obj(a::oCometCoin))) << "the HUD does not show the coin";
    EXPECT_TRUE(Until([&] { return IsTrue(F().global[g::array_CometCoins][stage]); }, 240))
        << "the file does not hold the coin";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
