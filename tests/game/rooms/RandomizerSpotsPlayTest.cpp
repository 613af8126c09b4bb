// Randomizer games made from the first randomizer card by key presses, the
// seed row set to a seed a player may choose and the other options left as
// the card gives them. On seed 17 the shuffled stage order puts the first
// moth hut behind the first stage's marker: entered from there, the hut
// belongs to no map's world, so the map recorded for the run's return is
// the one it returns to now. On seed 189, in stage 39, the search for a spot
// for one comet shard draws off the marked ground until it gives up, and
// the shard stays where the room places it, that spot recorded; in the bonus
// room of stage 44 the enemy's search draws a spot beside a cannon, which it
// refuses: the enemy is placed clear of every cannon. On seed 8, in the
// third bonus room of stage 16, the coin's search draws a spot beside a saw
// shell, which it refuses: the coin is placed clear of every saw shell.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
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

constexpr int kRight = 39, kEnter = 13;
constexpr int kRoomChangeFrames = 600, kRestFrames = 240, kWalkFrames = 1500;
// The seeds the cases play on, as a player may set them.
constexpr double kHutSeed = 17, kSeed = 189, kSawSeed = 8;
// The frame of a room on which the stage manager runs the randomizer's pass.
constexpr double kPassFrame = 15;
// The spot tests keep an enemy this far from any cannon's box, and a
// collectible this far from any saw shell's.
constexpr double kCannonBand = 40, kSawBand = 40;

class RandomizerSpots : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    double Global(const kwl::GlobalAt& name) { return ToReal(F().global[name]); }
    bool Live(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }

    // A new randomizer game on the seed, on the first map.
    void IntoTheGameOnTheSeed(double seed = kSeed) {
        ASSERT_EQ(IntoANewRandomizerGame(seed), "") << Where();
        ASSERT_TRUE(IsTrue(F().global[g::mode_Randomizer]));
        ASSERT_EQ(Global(g::fileSeed), seed);
    }

    // The instances of the object and of its descendants.
    std::vector<Val> Instances(int32_t object) {
        std::vector<Val> all;
        const int n = int(ToReal(F().Call(fn::instance_number, Obj(object))));
        for (int k = 0; k < n; ++k) all.push_back(F().Call(fn::instance_find, Obj(object), k));
        return all;
    }
    bool Marked(double px, double py) {
        const Val tilemap = F().Call(fn::layer_tilemap_get_id, F().Call(fn::layer_get_id, "Randomizer"_s));
        return IsTrue(F().Call(fn::tilemap_get_at_pixel, tilemap, px, py));
    }
    using Spot = std::pair<double, double>;
    // The recorded rows of the ordinary rooms' placement grid, up to the
    // first empty one.
    std::vector<Spot> Rows() {
        std::vector<Spot> rows;
        const Val grid = F().global[g::randomizer_Grid][0.0];
        for (int r = 0; r < 1000; ++r) {
            const double gx = ToReal(F().Call(fn::ds_grid_get, grid, 0, double(r)));
            const double gy = ToReal(F().Call(fn::ds_grid_get, grid, 1, double(r)));
            if (gx == 0 && gy == 0) break;
            rows.push_back({gx, gy});
        }
        return rows;
    }
    // The room entered from the map, and the spots of the instances of the
    // objects its pass may move, before it and after it.
    struct Pass {
        std::map<double, Spot> before, after;
    };
    // The box of an instance as it would be standing on a spot, and the gap
    // between such a box and another instance's box.
    struct Box {
        double left, right, top, bottom;
    };
    Box BoxOn(const Val& inst, const Spot& spot) {
        const double dx = spot.first - V(inst, x), dy = spot.second - V(inst, y);
        return {V(inst, bbox_left) + dx, V(inst, bbox_right) + dx, V(inst, bbox_top) + dy, V(inst, bbox_bottom) + dy};
    }
    Box BoxOf(const Val& inst) { return BoxOn(inst, {V(inst, x), V(inst, y)}); }
    static double Gap(const Box& a, const Box& b) {
        const double dx = std::max({0.0, b.left - a.right, a.left - b.right});
        const double dy = std::max({0.0, b.top - a.bottom, a.top - b.bottom});
        return std::hypot(dx, dy);
    }
    // `atStart` runs once the room has started, before the pass.
    Pass ThePassIn(int32_t room, std::initializer_list<int32_t> objects, const std::function<void()>& atStart = {}) {
        Pass pass;
        EXPECT_TRUE(G().Enter(room)) << Where();
        if (!Until([&] { return Global(g::frameCount_Room) >= 2; }, kRoomChangeFrames)) return pass;
        if (atStart) atStart();
        for (int32_t object : objects) {
            for (const Val& i : Instances(object)) {
                if (IsTrue(F().Of(i)[canRandomize])) pass.before[V(i, id)] = {V(i, x), V(i, y)};
            }
        }
        if (!Until([&] { return Global(g::frameCount_Room) > kPassFrame; }, kRoomChangeFrames)) return pass;
        for (const auto& [each, spot] : pass.before) {
            if (Live(each)) pass.after[each] = {V(each, x), V(each, y)};
        }
        return pass;
    }
};

// On seed 17 the shuffled order sends the first stage's marker into the
// first moth hut. The intro played to its goal, the path on to that marker:
// entered from there, the hut belongs to no world, so the map the run
// records for its return is the map it returns to now, the first.
TEST_F(RandomizerSpots, AMothHutBehindAMarkerRecordsTheMapTheRunReturnsToNow) {
    IntoTheGameOnTheSeed(kHutSeed);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames)) << "the map took no input" << Where();
    ASSERT_TRUE(OnMarkerTo(a::s61)) << "the token does not rest on the intro's marker" << Where();
    Press(kEnter);
    ASSERT_TRUE(InRoom(a::s61, kRoomChangeFrames)) << "the intro's marker did not enter the intro" << Where();
    ASSERT_TRUE(Until([&] { return TakesInput() && Exists(a::oGoal_Spring); }, kRestFrames)) << Where();
    ASSERT_EQ(OnTo(First(a::oGoal_Spring), [&] { return G().Room() != a::s61; }, kWalkFrames), "") << Where();
    ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the intro's goal did not lead to the map" << Where();
    ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames)) << "the map took no input" << Where();
    ASSERT_TRUE(Eq(F().global[g::overworldMode][1], Rm(a::w1))) << "the run does not return to the first map";
    Press(kRight);
    ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames * 2)) << "the token never stopped" << Where();
    ASSERT_TRUE(OnMarkerTo(a::m1)) << "the first stage's marker does not lead to the first moth hut" << Where();
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kRestFrames)) << Where();
    Press(kEnter);
    ASSERT_TRUE(InRoom(a::m1, kRoomChangeFrames)) << "the marker did not enter the hut" << Where();
    const Val recorded = F().global[g::overworldMode][6];
    EXPECT_TRUE(Eq(recorded, Rm(a::w1))) << "the hut's entry recorded " << ToReal(F().Call(fn::real, recorded));
    G().Frames(60);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// In stage 39 the search for the comet shard's spot draws a hundred spots
// off the marked ground and gives up: the shard stays on the spot where the
// room places it, off the marked ground, and that spot is recorded. Every
// other shard stands on marked ground.
TEST_F(RandomizerSpots, AShardWhoseSearchGivesUpStaysOnItsOwnSpotAndIsRecordedThere) {
    IntoTheGameOnTheSeed();
    if (HasFatalFailure()) return;
    const Pass pass = ThePassIn(a::s39, {a::oCometShard});
    ASSERT_FALSE(pass.after.empty()) << "stage 39 holds no shard to place" << Where();
    const std::vector<Spot> rows = Rows();
    int stayed = 0;
    for (const auto& [each, spot] : pass.after) {
        const bool marked = Marked(spot.first, spot.second);
        if (!marked) {
            ++stayed;
            EXPECT_EQ(spot, pass.before.at(each)) << "shard " << each << " stands off the marked ground, at "
                                                  << spot.first << "," << spot.second << ", not on its own spot";
        }
        EXPECT_NE(std::find(rows.begin(), rows.end(), spot), rows.end())
            << "the grid does not hold the spot of shard " << each;
    }
    EXPECT_EQ(stayed, 1) << "of " << pass.after.size() << " shards";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// In the bonus room of stage 44 the one enemy's search draws a spot beside
// one of the cannons and refuses it: the spot it is placed on, which the
// grid records, keeps its box more than 40 pixels from every cannon's.
TEST_F(RandomizerSpots, TheBonusRoomsEnemyIsPlacedClearOfTheCannons) {
    IntoTheGameOnTheSeed();
    if (HasFatalFailure()) return;
    const Pass pass = ThePassIn(a::s44b1, {a::pEnemy_1_Collision});
    ASSERT_EQ(pass.before.size(), 1u) << "the bonus room does not hold one enemy to place" << Where();
    const std::vector<Spot> rows = Rows();
    ASSERT_EQ(rows.size(), 1u) << "the pass recorded no spot for the enemy alone";
    const Val enemy(pass.before.begin()->first);
    ASSERT_TRUE(Live(enemy));
    // The enemy's box on its recorded spot.
    const Box placed = BoxOn(enemy, rows[0]);
    const std::vector<Val> cannons = Instances(a::pCannon);
    ASSERT_FALSE(cannons.empty()) << "the bonus room holds no cannon";
    for (const Val& cannon : cannons) {
        EXPECT_GT(Gap(placed, BoxOf(cannon)), kCannonBand)
            << "the enemy is placed at " << rows[0].first << "," << rows[0].second << ", beside the cannon at "
            << V(cannon, x) << "," << V(cannon, y);
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}


// In stage 16's third bonus room, whose saw shells the pass moves only after
// the collectibles, the coin's search draws a spot beside a saw shell and
// refuses it: the coin is placed with its box more than 40 pixels from every
// saw shell's box as the shells stood when it was placed.
TEST_F(RandomizerSpots, TheBonusRoomsCoinIsPlacedClearOfTheSawShells) {
    IntoTheGameOnTheSeed(kSawSeed);
    if (HasFatalFailure()) return;
    std::vector<Box> saws;
    const Pass pass = ThePassIn(a::s16b3, {a::oCoin}, [&] {
        for (int32_t shell : {a::kHardShellB, a::kHardShellC}) {
            for (const Val& saw : Instances(shell)) saws.push_back(BoxOf(saw));
        }
    });
    ASSERT_EQ(pass.after.size(), 1u) << "the bonus room holds no coin to place" << Where();
    ASSERT_GE(saws.size(), 2u) << "the bonus room holds not its saw shells";
    const auto& [each, spot] = *pass.after.begin();
    const Val coin(each);
    EXPECT_NE(spot, pass.before.at(each)) << "the pass did not move the coin";
    const Box placed = BoxOf(coin);
    for (const Box& saw : saws) {
        EXPECT_GT(Gap(placed, saw), kSawBand) << "the coin is placed at " << spot.first << "," << spot.second
                                              << ", beside the saw shell at " << (saw.left + saw.right) / 2 << ","
                                              << saw.top;
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
