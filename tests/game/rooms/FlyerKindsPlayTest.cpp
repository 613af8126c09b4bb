// The four flyers of the flyer family that stage 36's first bonus room holds
// low over the floor ahead of the start, as a player meets them with the
// keyboard: under a short horizontal path marker each patrols its path at
// its own kind's pace with its own set-up's hover and region look, and does
// not turn to face the player walking below; hovering on its own further on,
// each but the still enemy is beaten by a jump onto it with its own kind's
// death sound; the still enemy cannot die, and the jump bounces off it. Behind
// the start, the second chosen dropper drops and climbs back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kRight = 39;

// A flyer kind of the room, and what its own set-up and path make of it.
struct Flyer {
    const char* name;
    int32_t kind;
    // Where the one under its path marker is placed, and where the one
    // hovering on its own.
    double patrolX, stillX;
    // Its patrol's pace along the marker's path.
    double pace;
    // Its region look, which the path gives the one kind only.
    double regionVariant;
    // Its hover as its set-up leaves it.
    double visualHover;
    // Whether, hovering on its own, it turns to face the player.
    double facesUnmarked;
    // The sound its death makes.
    int32_t deathSound;
    // Whether a landing hit beats it: the still enemy cannot die.
    bool dies;
};

const std::vector<Flyer>& Flyers() {
    static const std::vector<Flyer> flyers = {
        {"FlyerB", a::kFlyerB, 232, 860, 1.25, 0, 0, 1, a::kSoundCartridge4, true},
        {"FlyerA", a::kFlyerA, 392, 980, 1, 1, -1, 0, a::kSoundDeathFlyerA, true},
        {"SlowFlyer", a::kSlowFlyer, 552, 1100, 0.4, 0, 0, 0, a::kSoundDeathStackingJumper, true},
        {"StillEnemy", a::kStillEnemy, 712, 1220, 0.6, 1, 0, 0, a::kSoundDeathStillEnemy, false},
    };
    return flyers;
}

class FlyerKinds : public gametest::StagePlay, public ::testing::WithParamInterface<Flyer> {
protected:
    void TearDown() override {
        for (int key : {37, kRight, 32}) Up(key);
        StagePlay::TearDown();
    }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    // The room's flyer of this kind placed at px; null when it holds none
    // there.
    Val FlyerAt(int32_t kind, double px) {
        Val found;
        for (const Val& e : All(kind)) {
            if (std::abs(V(e, x) - px) < 24) found = e;
        }
        return found;
    }
    int Deaths(int32_t kind) {
        int n = 0;
        for (const Val& d : All(a::pEnemyDeath)) n += V(d, inheritedObject) == kind ? 1 : 0;
        return n;
    }
};

// The case of the dropper behind the start, which is not by flyer kind.
class FlyerKindsDropper : public FlyerKinds {};

}  // namespace

// The player walks in under the flyer and stops there; the flyer patrols
// back and forth round its place along x at its kind's pace, at one height,
// with its set-up's hover and region look, and it does not turn to face the
// player: a flyer on a path keeps to its path's heading.
TEST_P(FlyerKinds, PatrolsItsPathAtItsOwnPaceBelowWhichAWalkerPasses) {
    const Flyer& k = GetParam();
    EnterAfresh(a::s36b1);
    if (HasFatalFailure()) return;
    Down(kRight);
    const bool below = Until([&] { return Of(x) >= k.patrolX; }, 600);
    Up(kRight);
    ASSERT_TRUE(below) << "the player never came below the " << k.name << "; it is at " << Of(x) << PlayAt(m_errors);
    const Val flyer = FlyerAt(k.kind, k.patrolX);
    ASSERT_TRUE(Alive(flyer)) << "the bonus room holds no " << k.name << " on a path";
    EXPECT_EQ(V(flyer, move_Direction), 1) << "it does not move along x";
    EXPECT_EQ(V(flyer, regionVariant), k.regionVariant);
    EXPECT_EQ(V(flyer, visualHover), k.visualHover);
    EXPECT_EQ(V(flyer, facesPlayer), 0) << "a flyer on a path faces the player";
    double lo = 1e9, hi = -1e9, fastest = 0, last = V(flyer, x);
    for (int f = 0; f < 200; ++f) {
        G().Frames(1);
        const double now = V(flyer, x);
        lo = std::min(lo, now), hi = std::max(hi, now);
        fastest = std::max(fastest, std::abs(now - last));
        last = now;
    }
    EXPECT_FALSE(IsTrue(F().Of(P())[isDead])) << "the flyer hurt the walker below it";
    EXPECT_GT(hi - lo, 20) << "the " << k.name << " did not patrol";
    EXPECT_NEAR((hi + lo) / 2, k.patrolX, 8) << "the patrol is not round its place";
    EXPECT_NEAR(fastest, k.pace, 0.01) << "the " << k.name << " patrols at its pace";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Past the patrols, walked under, the flyer hovering on its own faces the
// player or not by its kind's set-up, and a jump steered onto it beats it:
// it leaves a death actor of its kind and its kind's death sound is heard.
// The still enemy cannot die: the jump lands on it, the hit is refused, and
// the player bounces off it, unhurt, with no death and no death sound.
TEST_P(FlyerKinds, AJumpOntoItBeatsItWithItsOwnDeathSoundOrBouncesOffTheStillEnemy) {
    const Flyer& k = GetParam();
    EnterAfresh(a::s36b1);
    if (HasFatalFailure()) return;
    Down(kRight);
    const bool near = Until([&] { return Of(x) >= k.stillX - 80; }, 600);
    Up(kRight);
    ASSERT_TRUE(near) << "the walk never came near the " << k.name << PlayAt(m_errors);
    const Val flyer = FlyerAt(k.kind, k.stillX);
    ASSERT_TRUE(Alive(flyer)) << "the bonus room holds no " << k.name << " hovering on its own";
    EXPECT_EQ(V(flyer, facesPlayer), k.facesUnmarked) << "the " << k.name << " on its own";
    EXPECT_EQ(V(flyer, move_Pattern), 0);
    ASSERT_FALSE(IsTrue(F().Of(P())[isDead])) << "a patrolling flyer hurt the walker below it";
    ASSERT_EQ(Deaths(k.kind), 0);
    bool heard = false;
    const bool landed = JumpSteeredAt(flyer, [&] {
        heard = heard || gametest::Sounding(k.deathSound);
        return k.dies ? Deaths(k.kind) > 0 : !Alive(flyer) || V(flyer, collisionPause) > 0;
    }, 600);
    ASSERT_TRUE(landed) << "the jump never " << (k.dies ? "beat" : "landed on") << " the " << k.name << PlayAt(m_errors);
    bool bounced = false;
    for (int f = 0; f < 3; ++f) {
        G().Frames(1);
        heard = heard || gametest::Sounding(k.deathSound);
        bounced = bounced || Of(speed_V) < 0;
    }
    if (k.dies) {
        EXPECT_TRUE(heard) << "the " << k.name << "'s death sound was not heard";
        EXPECT_FALSE(Alive(flyer)) << "the beaten " << k.name << " stayed";
    } else {
        EXPECT_FALSE(heard) << "the " << k.name << " made a death sound";
        EXPECT_EQ(Deaths(k.kind), 0) << "the " << k.name << " left a death actor";
        EXPECT_TRUE(Alive(flyer)) << "the " << k.name << " was beaten";
        EXPECT_TRUE(bounced) << "the player did not bounce off the " << k.name;
    }
    EXPECT_FALSE(IsTrue(F().Of(P())[isDead])) << "the landing hurt the player";
    EXPECT_EQ(G().Errors(m_errors), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, FlyerKinds, ::testing::ValuesIn(Flyers()),
                         [](const ::testing::TestParamInfo<Flyer>& info) { return std::string(info.param.name); });

// Behind the start the second chosen dropper drops toward the floor and
// climbs back, as the dropping family does, flying level by its own set-up
// and facing no player.
TEST_F(FlyerKindsDropper, TheSecondChosenDropperDropsAndClimbsBackFacingNoPlayer) {
    EnterAfresh(a::s36b1);
    if (HasFatalFailure()) return;
    const std::vector<Val> all = All(a::kChosenDropperB);
    ASSERT_EQ(all.size(), 1u) << "the bonus room holds no second chosen dropper";
    const Val dropper = all[0];
    EXPECT_EQ(V(dropper, visualHover), -1);
    EXPECT_EQ(V(dropper, facesPlayer), 0);
    EXPECT_EQ(V(dropper, move_Pattern), 3) << "it does not drop";
    double highest = V(dropper, y), lowest = highest;
    for (int f = 0; f < 300; ++f) {
        G().Frames(1);
        highest = std::min(highest, V(dropper, y)), lowest = std::max(lowest, V(dropper, y));
    }
    EXPECT_GT(lowest - highest, 100) << "it never dropped and climbed back";
    EXPECT_FALSE(IsTrue(F().Of(P())[isDead])) << "the dropper hurt the player at the start";
    EXPECT_EQ(G().Errors(m_errors), "");
}
