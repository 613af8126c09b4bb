// Enemies in play, as a player meets them with the keyboard: stage 19's
// cawbie swooping in a dive at a player who walks up below and in front of
// it; stage 34's taptap, knocked away by a player, sliding into the enemies
// beyond it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

// The keys of the default controls.
constexpr int kRight = 39, kJump = 32;

class EnemyMeet : public gametest::StagePlay {
protected:
    // The instances of exactly this object, in creation order.
    std::vector<Val> All(int32_t object) {
        std::vector<Val> found;
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(object)))); k < n; ++k) {
            const Val inst = F().Call(fn::instance_find, Obj(object), k);
            if (V(inst, object_index) == object) found.push_back(inst);
        }
        return found;
    }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
};

// Stage 19's cawbie hangs in the air ahead of the start, facing the
// players. A player who walks up below and in front of it sets it off: it
// winds up where it is for 36 frames with its wind-up sound, then dives at
// the player with its dive sound, 3.6 px a frame down and gaining speed
// forward, pulls up and flies on, climbing, low along the floor into the
// standing player's feet, where it is beaten: gone, a death actor of its
// kind in its place.
TEST_F(EnemyMeet, TheCawbieSwoopsAtAPlayerBelowAndInFrontOfIt) {
    EnterAfresh(a::s19);
    if (HasFatalFailure()) return;
    const std::vector<Val> found = All(a::oCawbie);
    ASSERT_EQ(found.size(), 1u) << "stage 19 holds no cawbie";
    const Val cawbie = found[0];
    ASSERT_EQ(V(cawbie, object_Direction), -1) << "the cawbie does not face the players";
    const double x0 = V(cawbie, x), y0 = V(cawbie, y);

    // The walk up to it, until it sees the player below and ahead of it.
    Down(kRight);
    const bool seen = Until([&] { return V(cawbie, InProximity) >= 1; }, 200);
    Up(kRight);
    ASSERT_TRUE(seen) << "the cawbie never saw the player; the player is at " << Of(x) << PlayAt(m_errors);
    EXPECT_LT(Of(x), x0 - 30);
    EXPECT_GT(Of(y), y0);

    // The wind-up, where it is.
    int wound = 0;
    bool windUpSound = false;
    while (V(cawbie, InProximity) == 1 && wound < 40) {
        EXPECT_EQ(V(cawbie, x), x0);
        EXPECT_EQ(V(cawbie, y), y0);
        G().Frames(1);
        if (++wound == 1) windUpSound = gametest::Sounding(a::kSoundSwoopWindUp);
    }
    EXPECT_NEAR(wound, 36, 1) << "wound up for " << wound << " frames";
    EXPECT_TRUE(windUpSound) << "no wind-up sound";
    ASSERT_EQ(V(cawbie, InProximity), 2) << "it never dived";
    EXPECT_TRUE(gametest::Sounding(a::kSoundSwoopDive)) << "no dive sound";
    EXPECT_EQ(V(cawbie, speed_V), 3.6);

    // The dive, down and towards the player, then the pull-up.
    double lastY = V(cawbie, y), lastX = V(cawbie, x);
    int diving = 0;
    while (V(cawbie, InProximity) == 2 && diving < 30) {
        G().Frames(1);
        ++diving;
        EXPECT_GT(V(cawbie, y), lastY) << "frame " << diving;
        EXPECT_LT(V(cawbie, x), lastX) << "frame " << diving;
        lastY = V(cawbie, y);
        lastX = V(cawbie, x);
    }
    ASSERT_EQ(V(cawbie, InProximity), 3) << "it never pulled out of the dive";
    EXPECT_LT(V(cawbie, speed_V), 3.6) << "no pull-up";
    EXPECT_GT(V(cawbie, y), y0 + 50);

    // It flies on, low, and climbs at the most 0.3 px a frame, until it meets
    // the player's feet and is beaten.
    double climbing = 0;
    ASSERT_TRUE(Until([&] {
        if (!Alive(cawbie)) return true;
        climbing = std::min(climbing, V(cawbie, speed_V));
        EXPECT_EQ(V(cawbie, pause_Action), 9999);
        EXPECT_EQ(V(cawbie, canBeAttacked_Front), 0);
        return false;
    }, 60)) << "the cawbie flew on past the player; it is at " << V(cawbie, x) << "," << V(cawbie, y);
    EXPECT_EQ(climbing, -0.3) << "it did not climb at its limit";
    int deaths = 0;
    for (const Val& d : All(a::pEnemyDeath)) deaths += V(d, inheritedObject) == a::oCawbie ? 1 : 0;
    EXPECT_EQ(deaths, 1) << "the cawbie left no death actor";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
