// Stage gadgets met in a randomizer game, started as a player starts one:
// the walk along the file strip into the first randomizer card, its options
// page left as the card comes (the collectibles' places shuffled), its
// start row, the first map; then the room played. The auto-runner's despawn
// zones send nothing in view away in a randomizer game and bring nothing
// back; an empty helper statue starts by itself when a player comes near,
// and takes no rider off its creature.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kRoomChangeFrames = 600;
// The frame of a room on which the stage manager runs the randomizer's pass.
constexpr double kPassFrame = 15;

class RandomizerGadgets : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    bool Live(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    Val P() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    // A new randomizer game on the first map, its options as the card
    // gives them.
    void IntoARandomizerGame() {
        ASSERT_EQ(IntoANewRandomizerGame(kWalkedSeed), "") << Where();
        ASSERT_TRUE(IsTrue(F().global[g::mode_Randomizer]));
        ASSERT_TRUE(IsTrue(F().global[g::option_Randomizer_Position_Collectibles]))
            << "the card's file does not shuffle the collectibles";
    }
    Val ZoneAt(double left) {
        return Find(a::oForcedDespawn, [&](const Val& zone) { return V(zone, bbox_left) == left; });
    }
    bool Overlaps(const Val& inst) { return KeyPlay::Overlaps(P(), inst); }
    bool InView(const Val& inst) {
        return V(inst, bbox_right) >= ToReal(F().global[g::view_X]) &&
               V(inst, bbox_left) <= ToReal(F().global[g::view_X2]);
    }
    std::string Bee(const Val& bee) {
        return " bee at " + std::to_string(V(bee, x)) + "," + std::to_string(V(bee, y)) + " spawned " +
               std::to_string(V(bee, isSpawned)) + " visible " + std::to_string(V(bee, visible)) + " wait " +
               std::to_string(V(bee, waitUntilInView));
    }
};

// The auto-runner's two zones name the pair of bees hovering ahead. In a
// plain game the first sends them away though they are in plain view, and
// the second sends them away and straight back. In a randomizer game a
// zone's despawn leaves alone whatever is in view and brings nothing back:
// the runner standing in the first zone finds the bees still in play and
// shown where they hover, and touching the second leaves them as they are,
// their wait not begun afresh.
TEST_F(RandomizerGadgets, TheAutoRunnersZonesLeaveTheBeesInViewInPlay) {
    IntoARandomizerGame();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s92)) << Where();
    ASSERT_TRUE(Until([&] { return G().Room() == a::s92 && ToReal(F().global[g::frameCount_Room]) > 2; },
                      kRoomChangeFrames))
        << Where();
    ASSERT_TRUE(IsTrue(F().global[g::mode_Randomizer])) << "the minigame ended the randomizer game";
    const std::vector<Val> bees{Val(115411.0), Val(115408.0)};
    for (const Val& bee : bees) ASSERT_TRUE(Live(bee)) << "a named bee is not placed";
    const Val first = ZoneAt(384), second = ZoneAt(592);
    ASSERT_TRUE(Live(first) && Live(second)) << "the zones do not stand on the floor";
    ASSERT_TRUE(Until([&] { return Live(first) && Overlaps(first); }, 400)) << "the runner never met the first zone"
                                                                             << Where();
    G().Frames(2);
    EXPECT_EQ(V(first, forcedDespawn), 0) << "the zone still despawns by force";
    EXPECT_EQ(V(first, forcedRespawn), 0);
    for (const Val& bee : bees) {
        EXPECT_TRUE(InView(bee)) << Bee(bee);
        EXPECT_EQ(V(bee, isSpawned), 1) << "sent away in plain view" << Bee(bee);
        EXPECT_EQ(V(bee, visible), 1) << Bee(bee);
    }
    ASSERT_TRUE(Until([&] { return Overlaps(second); }, 400)) << "the runner never met the second zone" << Where();
    const double waits[] = {V(bees[0], waitUntilInView), V(bees[1], waitUntilInView)};
    G().Frames(1);
    EXPECT_EQ(V(second, forcedRespawn), 0) << "the zone still brings its targets back";
    for (size_t k = 0; k < bees.size(); ++k) {
        EXPECT_EQ(V(bees[k], isSpawned), 1) << Bee(bees[k]);
        EXPECT_EQ(V(bees[k], visible), 1) << Bee(bees[k]);
        EXPECT_LE(V(bees[k], waitUntilInView), waits[k]) << "brought back afresh" << Bee(bees[k]);
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 13's empty statue, shuffled onto the placement layer with the other
// collectibles, waits for no creature in such a game: a walker coming
// within reach of it on foot starts it. It takes in its figure, bursts and
// pays out its record, which a jump takes.
TEST_F(RandomizerGadgets, AnEmptyStatueStartsByItselfWhenAWalkerComesNear) {
    constexpr double kReach = 60;
    IntoARandomizerGame();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s13)) << Where();
    ASSERT_TRUE(Until([&] { return G().Room() == a::s13 && ToReal(F().global[g::frameCount_Room]) > kPassFrame; },
                      kRoomChangeFrames))
        << Where();
    ASSERT_GE(ToReal(F().global[g::stageType]), 4) << "not a stage the randomizer starts statues in";
    const Val pedestal = First(a::kStatues);
    ASSERT_TRUE(Live(pedestal)) << "no statue" << Where();
    ASSERT_EQ(V(pedestal, statue), -1) << "the statue holds a creature";
    ASSERT_TRUE(Eq(F().Of(pedestal)[coinObject], Obj(a::oRecord))) << "the statue holds another reward";
    ASSERT_TRUE(Until([&] { return TakesInput(); }, 240)) << Where();
    ASSERT_EQ(Of(state_MOUNT_ID), -4) << "the walker rides";
    double near = -1;
    const std::string reached = OnTo(pedestal, [&] {
        if (V(pedestal, spawnCounter) == 0) return false;
        if (near < 0) {
            for (auto self : F().With(pedestal)) {
                (void)self;
                near = ToReal(F().Call(fn::distance_to_object, Obj(a::pPlayer)));
            }
        }
        return true;
    }, 900);
    ASSERT_EQ(reached, "") << "the statue never started" << Where();
    EXPECT_LT(near, kReach) << "started from afar";
    ASSERT_TRUE(Until([&] { return Exists(a::oRecord); }, 300)) << "the burst paid out no record" << Where();
    const Val record = First(a::oRecord);
    ASSERT_TRUE(Until([&] { return !Live(pedestal); }, 120)) << "the statue stayed after its burst";
    EXPECT_TRUE(JumpSteeredAt(record, [&] { return !Live(record); }, 600)) << "the record was never taken" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A rider is not taken off at an empty statue in such a game: stage 16's
// Hue, ridden out of its statue and carried into stage 13, is ridden to the
// empty statue on its shuffled spot; the rider keeps it while they touch,
// and the statue starts by itself all the same.
TEST_F(RandomizerGadgets, ARiderKeepsItsCreatureAtAnEmptyStatue) {
    IntoARandomizerGame();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s16)) << Where();
    ASSERT_TRUE(Until([&] { return G().Room() == a::s16 && TakesInput(); }, kRoomChangeFrames)) << Where();
    ASSERT_EQ(RideTheStatuesHue(), "") << Where();
    ASSERT_TRUE(G().Enter(a::s13)) << Where();
    ASSERT_TRUE(Until([&] { return G().Room() == a::s13 && TakesInput(); }, kRoomChangeFrames)) << Where();
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the Hue was not carried into the stage" << Where();
    const Val pedestal = First(a::kStatues);
    ASSERT_TRUE(Live(pedestal)) << "no statue" << Where();
    bool touched = false, kept = true;
    const std::string reached = OnTo(pedestal, [&] {
        if (KeyPlay::Overlaps(P(), pedestal)) {
            touched = true;
            kept = kept && Of(state_MOUNT_ID) == a::kZiv;
        }
        return touched && V(pedestal, spawnCounter) > 0;
    }, 900);
    ASSERT_EQ(reached, "") << "the ride never touched the statue" << Where();
    for (int n = 0; n < 30; ++n) {
        G().Frames(1);
        if (!Live(pedestal)) break;
        if (KeyPlay::Overlaps(P(), pedestal)) kept = kept && Of(state_MOUNT_ID) == a::kZiv;
    }
    EXPECT_TRUE(kept) << "the statue took the rider off" << Where();
    EXPECT_EQ(Of(state_MOUNT_ID), a::kZiv) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 48's no-randomize zone spans the start, with the crate by the left
// wall and the one that drops onto the deeper rest beside it: in a
// randomizer game both are removed, and no crate is left in the zone,
// while the players keep their start in it.
TEST_F(RandomizerGadgets, Stage48sNoRandomizeZoneRemovesTheCratesInIt) {
    IntoARandomizerGame();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s48)) << Where();
    ASSERT_TRUE(Until([&] { return G().Room() == a::s48 && TakesInput(); }, kRoomChangeFrames)) << Where();
    ASSERT_TRUE(Exists(a::oCannotRandomize)) << "the stage holds no no-randomize zone";
    const Val zone = First(a::oCannotRandomize);
    G().Frames(60);
    int inZone = 0;
    for (const Val& crate : All(a::pCrate)) inZone += KeyPlay::Overlaps(crate, zone) ? 1 : 0;
    EXPECT_EQ(inZone, 0) << "a crate was left in the no-randomize zone";
    EXPECT_TRUE(KeyPlay::Overlaps(P(), zone)) << "the player did not start in the zone";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
