// The bodies beaten enemies leave, met in play by key presses: the looping
// walker of stage 14's first bonus room, beaten by the taptap a player
// knocks into it, leaves its body where it fell with its death puff beside
// it; the side corker of stage 44's bonus room, jumped on, is thrown up and
// to the side from a little above where it stood; a minchi beaten in a
// puddle leaves a body in the water, which its throw lifts out of the
// puddle and drops back in. A spawn link over the taptap and the walker
// counts the beaten walker off and lets the taptap go once left behind.
#include <gtest/gtest.h>

#include <cmath>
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

constexpr int kLeft = 37, kRight = 39, kJump = 32, kAttack = 90;
constexpr int kWalkFrames = 600;

class DeathActors : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kLeft, kRight, kJump, kAttack}) Up(key);
        StagePlay::TearDown();
    }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    // Stage 14's first bonus room's taptap, let come up to the player and
    // knocked away by the jumps onto it.
    void KnockTheTaptapAway(const Val& taptap) {
        ASSERT_TRUE(Until([&] { return V(taptap, bbox_left) - Of(bbox_right) < 20; }, 300))
            << "the taptap never came up to the player" << PlayAt(m_errors);
        Down(kJump);
        const bool knocked = Until([&] { return V(taptap, isActive) == 9999; }, 90);
        Up(kJump);
        ASSERT_TRUE(knocked) << "the jumps never knocked the taptap away" << PlayAt(m_errors);
    }
    // The body the enemy of this kind left; -4 for none.
    Val BodyOf(int32_t kind) {
        for (const Val& d : All(a::pEnemyDeath)) {
            if (V(d, inheritedObject) == kind) return d;
        }
        return Val(-4.0);
    }
    // The frames until the body of the beaten enemy has launched, its first
    // step; the body, or -4 when the enemy left none.
    Val LaunchedBody(int32_t kind) {
        const Val body = BodyOf(kind);
        if (ToReal(body) < 0) return body;
        Until([&] { return V(body, isActive) == 1; }, 3);
        return body;
    }
};

}  // namespace

// In stage 14's first bonus room the taptap comes at the players, and the
// looping walker behind it. Jumps onto the taptap as it comes knock it away
// ahead; sliding, it runs into the walker and beats it. The walker's body is
// not thrown up: it goes on from where the walker fell, and at its launch a
// death puff shows a little ahead of it and above, facing the way the body
// faces.
TEST_F(DeathActors, TheLoopingWalkersBodyStaysWithItsPuffBesideIt) {
    EnterAfresh(a::s14b1);
    if (HasFatalFailure()) return;
    ASSERT_EQ(All(a::kLoopingWalker).size(), 1u) << "the bonus room holds no looping walker";
    ASSERT_EQ(All(a::oTaptap).size(), 1u) << "the bonus room holds no taptap";
    const Val taptap = All(a::oTaptap)[0], walker = All(a::kLoopingWalker)[0];
    ASSERT_NO_FATAL_FAILURE(KnockTheTaptapAway(taptap));
    ASSERT_GT(V(taptap, speed_H), 0) << "the taptap was not knocked ahead";
    ASSERT_TRUE(Until([&] { return !Alive(walker); }, 200))
        << "the sliding taptap never beat the walker; it is at " << V(walker, x) << PlayAt(m_errors);
    const Val body = LaunchedBody(a::kLoopingWalker);
    ASSERT_GE(ToReal(body), 0) << "the walker left no body";
    ASSERT_EQ(V(body, isActive), 1) << "the body never launched";
    const double atX = V(body, x), atY = V(body, y);
    EXPECT_NE(V(body, speed_V), -3.5) << "the body was thrown up";
    const double facing = V(body, object_Direction);
    int puffs = 0;
    for (const Val& e : All(a::oEffect)) {
        if (V(e, sprite_index) != a::kSpriteLoopingWalkerDeath) continue;
        ++puffs;
        EXPECT_NEAR(V(e, y), atY - 25, 1) << "the puff is not above where the walker fell";
        EXPECT_NEAR(V(e, x), atX + facing * 5, 3) << "the puff is not just ahead of the walker";
        EXPECT_EQ(V(e, object_Direction), facing) << "the puff does not face the way the body faces";
    }
    EXPECT_EQ(puffs, 1) << "not the one death puff";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The spawn link over stage 14's first bonus room's taptap and looping
// walker holds both. The walker beaten by the taptap a player knocks into
// it is counted off the link, which then holds one enemy. The player walks
// on, past the sliding taptap, and leaves the link behind out of the spawn
// region: holding its one enemy, the link lets the taptap go, free of any
// link, and goes.
TEST_F(DeathActors, TheWalkerBeatenInTheSpawnLinkIsCountedOffAndTheLinkLetsTheTaptapGo) {
    EnterAfresh(a::s14b1);
    if (HasFatalFailure()) return;
    ASSERT_EQ(All(a::oMovement_SpawnLink).size(), 1u) << "the bonus room holds no spawn link";
    ASSERT_EQ(All(a::kLoopingWalker).size(), 1u);
    ASSERT_EQ(All(a::oTaptap).size(), 1u);
    const Val link = First(a::oMovement_SpawnLink);
    const Val taptap = All(a::oTaptap)[0], walker = All(a::kLoopingWalker)[0];
    ASSERT_EQ(V(link, totalEnemies), 2) << "the link does not hold both enemies";
    EXPECT_EQ(V(taptap, isSpawnLinked), ToReal(link));
    EXPECT_EQ(V(walker, isSpawnLinked), ToReal(link));
    ASSERT_NO_FATAL_FAILURE(KnockTheTaptapAway(taptap));
    EXPECT_EQ(V(link, totalEnemies), 2) << "knocking the taptap away counted it off";
    ASSERT_TRUE(Until([&] { return !Alive(walker) || V(walker, destroy) == 9999; }, 200))
        << "the sliding taptap never beat the walker" << PlayAt(m_errors);
    ASSERT_TRUE(Alive(link)) << "the link went with the walker";
    EXPECT_EQ(V(link, totalEnemies), 1) << "the beaten walker was not counted off its link";
    EXPECT_EQ(V(taptap, isSpawnLinked), ToReal(link));

    // On, away from the link, until it goes.
    Down(kRight);
    const bool gone = Until([&] { return !Alive(link); }, kWalkFrames);
    Up(kRight);
    ASSERT_TRUE(gone) << "the link holding one enemy never went" << PlayAt(m_errors);
    if (Alive(taptap)) EXPECT_EQ(V(taptap, isSpawnLinked), -4) << "the link went but kept the taptap";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The side corker stands on the floor under the cannons, facing back at the
// run. Hops up to it, over its corks, come down on it and beat it, and its
// body starts 20 px above where it stood, thrown up and to the side.
TEST_F(DeathActors, TheCorkersBodyIsThrownUpFromAboveWhereItStood) {
    EnterAfresh(a::s44b1);
    if (HasFatalFailure()) return;
    // On along the run until the corker comes into play.
    Down(kRight);
    const bool near = Until([&] { return !All(a::oPCorkerSide).empty() && Of(x) > 700; }, kWalkFrames);
    Up(kRight);
    ASSERT_TRUE(near) << "the walk never brought the side corker into play" << PlayAt(m_errors);
    const Val corker = All(a::oPCorkerSide)[0];
    const double standX = V(corker, x), standY = V(corker, y);
    // Hops steered at its middle until one comes down on it.
    const bool beaten = Until([&] {
        if (!Alive(corker)) return true;
        const double off = (V(corker, bbox_left) + V(corker, bbox_right)) / 2 - (Of(bbox_left) + Of(bbox_right)) / 2;
        off > 2 ? Down(kRight) : Up(kRight);
        off < -2 ? Down(kLeft) : Up(kLeft);
        if (OnGround()) {
            Up(kJump);
            G().Frames(1);
            Down(kJump);
        }
        return false;
    }, kWalkFrames);
    for (int key : {kLeft, kRight, kJump}) Up(key);
    ASSERT_TRUE(beaten) << "the hops never beat the corker" << PlayAt(m_errors);
    const Val body = LaunchedBody(a::oPCorkerSide);
    ASSERT_GE(ToReal(body), 0) << "the corker left no body";
    ASSERT_EQ(V(body, isActive), 1) << "the body never launched";
    EXPECT_NEAR(V(body, y), standY - 20, 0.01) << "the body does not start 20 px above where the corker stood";
    EXPECT_NEAR(V(body, x), standX, 0.01);
    EXPECT_EQ(V(body, speed_V), -3.5) << "the body is not thrown up";
    EXPECT_EQ(std::abs(V(body, speed_H)), 1) << "the body is not thrown sideways";
    // Then it flies: up, and falls away.
    const double startY = V(body, y);
    G().Frames(1);
    EXPECT_LT(V(body, y), startY) << "the body did not fly up";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// In stage 14's second bonus room a minchi walks through a puddle on the
// floor, a few pixels deep, towards the players. Beaten there by a hop onto
// it, it leaves its body in the water: the body takes the water's state
// before its launch. The launch throws it up out of the puddle, which ends
// the water's state, and it falls back in with a splash, in the water's
// state again.
TEST_F(DeathActors, ABodyBeatenInAPuddleIsThrownOutOfItAndFallsBackIn) {
    constexpr double kInWater = 34;
    EnterAfresh(a::s14b2);
    if (HasFatalFailure()) return;
    ASSERT_EQ(All(a::oMinchi).size(), 1u) << "the bonus room holds no minchi";
    ASSERT_TRUE(Exists(a::oWater)) << "the bonus room holds no puddle";
    const Val minchi = All(a::oMinchi)[0], puddle = First(a::oWater);
    const double surface = V(puddle, bbox_top);
    ASSERT_TRUE(Until([&] { return V(minchi, bbox_left) < V(puddle, bbox_right) - 16; }, 300))
        << "the minchi never walked into the puddle";
    ASSERT_TRUE(HopUntilBeaten(minchi, kWalkFrames)) << "the hops never beat the minchi" << PlayAt(m_errors);
    const Val body = BodyOf(a::oMinchi);
    ASSERT_GE(ToReal(body), 0) << "the minchi left no body";
    ASSERT_NE(V(body, isActive), 1) << "the body launched in the frame the minchi was beaten";
    EXPECT_EQ(V(body, baseState), kInWater) << "the body born in the puddle is not in the water's state";
    // Out of the puddle on the throw, and back into it.
    bool out = false, clear = true, splashed = false;
    const bool back = Until([&] {
        if (!Alive(body) || V(body, isActive) != 1) return false;
        if (V(body, baseState) != kInWater) {
            out = true;
            clear = clear && V(body, bbox_bottom) < surface + 1;
        }
        for (const Val& e : All(a::oEffect)) {
            const double sprite = V(e, sprite_index);
            splashed = splashed || sprite == a::kSpriteBodySplashMoving || sprite == a::kSpriteSplashSlow;
        }
        return out && V(body, baseState) == kInWater;
    }, 60);
    EXPECT_TRUE(out) << "the body never left the water's state";
    EXPECT_TRUE(clear) << "the body left the water's state still in the puddle";
    EXPECT_TRUE(back) << "the body never fell back into the puddle";
    EXPECT_TRUE(splashed) << "the fall back in splashed no splash";
    EXPECT_EQ(G().Errors(m_errors), "");
}

