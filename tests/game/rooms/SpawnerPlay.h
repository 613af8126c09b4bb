// What the playing tests of the timed spawners share: the room's spawners
// in the order a run from the start meets them, and the check of a
// touched spawner's release, a stingray rising from the kill plane.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace gametest {

// A spawner's kind of release: its link group, its time-out between
// releases, and the stingrays' horizontal direction and vertical distance.
struct Release {
    double group, timeOut, directionH, distanceV;
};
// The stages' two kinds: a slow one rising steeply to the right, a quicker
// one rising to the left.
constexpr Release kSlowRightward = {1, 48, 1, 4.25}, kQuickLeftward = {2, 42, -1, 3.25};
// The releases of a series.
constexpr int kSeries = 6;

class SpawnerPlay : public StagePlay {
protected:
    virtual std::string Where() = 0;
    bool Alive(const kwl::Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    double Count(int32_t object) { return ToReal(F().Call(fn::instance_number, Obj(object))); }
    // The room's spawners, nearest the start first.
    std::vector<kwl::Val> Spawners() {
        std::vector<kwl::Val> all;
        for (int k = 0, n = int(Count(game::assets::oSpawnThings)); k < n; ++k) {
            all.push_back(F().Call(fn::instance_find, Obj(game::assets::oSpawnThings), k));
        }
        std::sort(all.begin(), all.end(), [&](const kwl::Val& l, const kwl::Val& r) { return V(l, x) < V(r, x); });
        return all;
    }
    // Once a spawner is touched, its first release within two frames: the
    // stingray rises from the kill plane at spawnAt with the kind's movement.
    void ExpectARelease(const kwl::Val& spawner, double releasedBefore, double spawnAt, const Release& kind) {
        const int32_t ray = game::assets::oRaybow;
        ASSERT_TRUE(Until([&] { return Count(ray) > releasedBefore; }, 2)) << "the touch released nothing" << Where();
        const kwl::Val made = F().Call(fn::instance_find, Obj(ray), Count(ray) - 1);
        EXPECT_EQ(V(made, x), spawnAt) << Where();
        EXPECT_EQ(V(made, y), ToReal(F().global[g::room_KillPlane])) << Where();
        EXPECT_EQ(V(made, direction_H), kind.directionH);
        EXPECT_EQ(V(made, distance_V), kind.distanceV);
        EXPECT_EQ(V(spawner, spawn_LinkID), kind.group);
        EXPECT_EQ(V(spawner, spawn_TimeOut), kind.timeOut);
    }
};

}  // namespace gametest
