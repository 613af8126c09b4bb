// Water, lava and platforms met in play by key presses alone: the harmless
// walker of stage 28's second bonus room, let past by a jump, walks on into
// the lava behind the start and dies there; and stage 14's stingray, jumped
// onto as it comes down from a leap, takes the rider down with it on its
// top; stage 49's rirar's standing spout fades as it collapses and loses
// its mask before it goes; stage 27's tall snow pillar platform, struck twice by the
// attacks of the player riding it, rises at full speed to its ring and
// brings the rider back; and the arcade's lamp, sent to the far end of its
// path and back, flies the path back point by point; and stage 47's grapple
// flower, caught by the ridden Ziv's tongue, is free again once the tongue
// has gone; stage 40's and stage 52's attack pillars, struck from below,
// ring and bring their platforms back after their rooms' waits; and stage
// 8's dark pool is opaque, with a player in it drawn as a silhouette;
// stage 29's propeller platform puffs dust twice as it falls; and stage
// 41's tornado wind plays its flower up to the flower's frame cap; and stage
// 49's rirar's spout, thrown into the wall behind the start, stands clear of
// it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kJump = 32;
constexpr int kMoveFrames = 90;
// Water type 2 is lava; an enemy more than 10 px into it is hurt.
constexpr double kLava = 2, kLavaDepth = 10;

class WaterRows : public gametest::HopsTheGrabber<gametest::StagePlay> {
protected:
    std::string Where() { return PlayAt(m_errors); }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    // The first body of plain oWater of that type, or -4.
    Val Body(double type) {
        for (const Val& w : All(a::oWater)) {
            if (V(w, waterType) == type) return w;
        }
        return Val(-4.0);
    }
    // Whether the two instances' boxes overlap.
    bool Meet(const Val& one, const Val& two) {
        return V(one, bbox_right) >= V(two, bbox_left) && V(one, bbox_left) <= V(two, bbox_right) &&
               V(one, bbox_bottom) >= V(two, bbox_top) && V(one, bbox_top) <= V(two, bbox_bottom);
    }
};

// Stage 28's second bonus room: the harmless walker on the floor ahead of
// the start walks left towards the standing player. A jump as it comes up
// lets it pass under; it walks on, into the lava behind the start, deeper
// than ten pixels at once, and the lava kills it: it lives up to the lava
// and is gone within a few frames of walking in.
TEST_F(WaterRows, TheStage28BonusWalkerLetPastWalksIntoTheLavaAndDies) {
    EnterAfreshOnFoot(a::s28b2);
    if (HasFatalFailure()) return;
    const Val lava = Body(kLava);
    ASSERT_TRUE(Alive(lava)) << "the room holds no lava";
    ASSERT_TRUE(Exists(a::kEnemyNoSplash)) << "the room holds no walker";
    const Val walker = First(a::kEnemyNoSplash);
    ASSERT_GT(V(walker, x), Of(x)) << "the walker is not ahead of the start";
    ASSERT_GT(Of(bbox_left), V(lava, bbox_right)) << "the lava is not behind the start";
    ASSERT_TRUE(Until([&] { return !Alive(walker) || V(walker, bbox_left) < Of(bbox_right) + 24; }, 600))
        << "the walker never came up to the player" << Where();
    ASSERT_TRUE(Alive(walker)) << "the walker died on its way" << Where();
    Down(kJump);
    ASSERT_TRUE(Until([&] { return Of(speed_V) > 0; }, kMoveFrames)) << Where();
    Up(kJump);
    ASSERT_TRUE(Until([&] { return !Alive(walker) || V(walker, bbox_right) < Of(bbox_left); }, kMoveFrames))
        << "the walker did not pass under the jump" << Where();
    ASSERT_TRUE(Alive(walker)) << "the walker died passing the player" << Where();
    EXPECT_LT(V(walker, speed_H), 0) << "the walker turned back" << Where();
    int in = -1, n = 0;
    for (; n < 300 && Alive(walker); ++n) {
        if (in < 0 && Meet(walker, lava)) {
            in = n;
            EXPECT_GT(V(walker, bbox_bottom), V(lava, bbox_top) + kLavaDepth) << "the walker is not deep in the lava";
        }
        G().Frames(1);
    }
    ASSERT_GE(in, 0) << "the walker never walked into the lava" << Where();
    EXPECT_FALSE(Alive(walker)) << "the lava did not kill the walker" << Where();
    EXPECT_LE(n - in, 3) << "the walker lived on in the lava";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 14's stingray leaps from the floor ahead of the start and comes
// back towards the standing player, a pixel a frame. A jump as it comes
// down towards the player lands on it: the landing sets the rider down into
// its top by at most five pixels and the stingray's fall of the frame, and
// from there the rider stands on it, coming down with it, no deeper than
// that; it leaves the stingray only once the stingray, moving on sideways
// under it, has passed from under it (a platform coming down carries nobody
// sideways).
TEST_F(WaterRows, TheStage14StingrayJumpedOntoAsItComesDownTakesTheRiderDownOnItsTop) {
    EnterAfreshOnFoot(a::s14);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oRaybow)) << "the stage holds no stingray";
    // The stingray coming down towards the player, not yet over it.
    Val ray(-4.0);
    ASSERT_TRUE(Until([&] {
        for (const Val& each : All(a::oRaybow)) {
            const double ahead = V(each, x) - Of(x);
            if (V(each, speed_V) > 0 && V(each, pause_Action) == 0 && ahead > 0 && ahead <= 31) ray = each;
        }
        return IsTrue(F().Call(fn::instance_exists, ray));
    }, 900)) << "no stingray came down towards the player" << Where();
    Down(kJump);
    const bool landed = Until([&] { return V(P(), onMovingPlatform) == ToReal(ray); }, 60);
    Up(kJump);
    ASSERT_TRUE(landed) << "the jump never landed on the stingray" << Where();
    ASSERT_GT(V(ray, speed_V), 0) << "the stingray was not coming down";
    auto over = [&] { return Of(bbox_right) > V(ray, bbox_left) + 1 && Of(bbox_left) < V(ray, bbox_right) - 1; };
    auto depth = [&] { return Of(bbox_bottom) - V(ray, bbox_top); };
    const double setDown = 5 + V(ray, speed_V) + 1;
    EXPECT_LE(depth(), setDown) << "the landing set the rider down too deep" << Where();
    const double from = Of(bbox_bottom);
    int frames = 0;
    for (; over() && frames < 120; ++frames) {
        EXPECT_GE(depth(), -1) << "the rider left the stingray's top, frame " << frames << Where();
        EXPECT_LE(depth(), setDown) << "the rider sank into the stingray, frame " << frames << Where();
        EXPECT_TRUE(OnGround()) << "the rider does not stand on the stingray, frame " << frames << Where();
        G().Frames(1);
    }
    EXPECT_FALSE(over()) << "the stingray never passed from under the rider";
    EXPECT_GT(Of(bbox_bottom) - from, 10) << "the rider did not come down with the stingray" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}
// Stage 49's rirar, ridden from the room's start, shoots its tag-team spout
// up and pops it: the spout left standing runs its life down and collapses.
// Collapsing, it fades by a twentieth a frame while at a quarter or more,
// keeping its mask; once faded below a quarter it stops fading and takes
// the wake's first frame as its mask; and it goes at the end of its
// collapse.
TEST_F(WaterRows, TheRirarsStandingSpoutFadesAsItCollapsesAndLosesItsMaskBeforeItGoes) {
    constexpr int kUp = 38, kTagTeam = 67;
    ASSERT_EQ(EnteredAfresh(a::s49), "");
    ASSERT_TRUE(Until([&] { return Of(state_MOUNT_ID) == a::kRirar; }, 30)) << "the room's rirar was not put on" << Where();
    ASSERT_TRUE(Until([&] { return OnGround() && Of(wasGliding) == 0 && Of(tracker_WaterSpout) == -4; }, 60)) << Where();
    IO_OnKeyDown(kUp, 0, false);
    IO_OnKeyDown(kTagTeam, 0, false);
    const bool flying = Until([&] { return Exists(a::kTagTeamSpout); }, 30);
    IO_OnKeyUp(kTagTeam, 0);
    ASSERT_TRUE(flying) << "no tag-team spout" << Where();
    EXPECT_TRUE(Until([&] { return V(First(a::kTagTeamSpout), y) < Of(y) - 32; }, 40)) << "it did not rise";
    IO_OnKeyDown(kTagTeam, 0, false);
    const bool left = Until([&] { return Exists(a::oWaterSpout); }, 3);
    IO_OnKeyUp(kTagTeam, 0);
    IO_OnKeyUp(kUp, 0);
    ASSERT_TRUE(left) << "the popped spout left no standing spout" << Where();
    const Val spout = First(a::oWaterSpout);
    const double mask = V(spout, mask_index);
    EXPECT_NE(mask, a::kSpriteWakeFirstFrame);
    ASSERT_TRUE(Until([&] { return V(spout, sprite_index) == a::kSpriteSpoutCollapse; }, 600)) << "no collapse" << Where();
    double alpha = V(spout, image_alpha);
    int frames = 0;
    bool masked = false;
    while (Alive(spout) && frames < 60) {
        G().Frames(1);
        ++frames;
        if (!Alive(spout)) break;
        const double now = V(spout, image_alpha);
        // A quarter as the game compares it: to within its epsilon.
        if (alpha >= 0.25 - 1e-5) {
            EXPECT_NEAR(now, alpha - 0.05, 1e-6) << "the collapse does not fade, frame " << frames;
            EXPECT_EQ(V(spout, mask_index), mask) << "the mask went before the spout faded, frame " << frames;
        } else {
            EXPECT_NEAR(now, alpha, 1e-6) << "the faded spout fades on, frame " << frames;
            EXPECT_EQ(V(spout, mask_index), a::kSpriteWakeFirstFrame) << "the faded spout keeps its mask, frame " << frames;
            masked = true;
        }
        alpha = now;
    }
    EXPECT_TRUE(masked) << "the spout never lost its mask";
    EXPECT_FALSE(Alive(spout)) << "the spout never went";
    EXPECT_LE(frames, 25) << "the spout outlived its collapse";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 27's tall snow pillar: its platform rises 80 px and a ring's
// reach past that before it rings. A player jumps up onto it and, standing
// on it, strikes it with an attack: it rises with the rider on it, carried,
// and a strike does not reach it again for a second. Struck again by the
// rider's next attack as it rises, its push starts over: its speed climbs
// to the pillar's full speed of 2, is held there, and then falls back by
// its drag; it rings at the top, holds the rider there through its wait and
// brings it back down onto its start.
TEST_F(WaterRows, TheTallPillarPlatformStruckTwiceByItsRiderRisesAtFullSpeedAndBringsItBack) {
    constexpr int kRight = 39, kLeft = 37, kAttack = 90;
    constexpr double kFullSpeed = 2, kWait = 150;
    EnterAfreshOnFoot(a::s27);
    if (HasFatalFailure()) return;
    Val pad(-4.0);
    for (const Val& pillar : All(a::oAttackPillar_Snow)) {
        const Val made = F().Of(pillar)[names::platform];
        if (Alive(made) && V(made, moveDistanceThreshold) > 75) pad = made;
    }
    ASSERT_TRUE(Alive(pad)) << "the stage holds no tall snow pillar";
    const double originY = V(pad, y), threshold = V(pad, moveDistanceThreshold);
    auto onIt = [&] {
        return OnGround() && V(P(), onMovingPlatform) == ToReal(pad) && Of(bbox_right) > V(pad, bbox_left) &&
               Of(bbox_left) < V(pad, bbox_right);
    };
    auto depth = [&] { return Of(bbox_bottom) - V(pad, bbox_top); };
    auto tap = [&](int key) {
        Down(key);
        G().Frames(2);
        Up(key);
        return Until([&] { return Of(speed_H) == 0; }, kMoveFrames);
    };
    auto strike = [&] {
        const double was = V(pad, isMoving);
        Down(kAttack);
        const bool struck = Until([&] { return V(pad, isMoving) > was; }, 10);
        Up(kAttack);
        return struck;
    };
    Down(kRight);
    ASSERT_TRUE(Until([&] { return Of(x) >= V(pad, x) + 12; }, 900)) << "the walk never came under the platform" << Where();
    Up(kRight);
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
    Down(kJump);
    G().Frames(20);
    Up(kJump);
    ASSERT_TRUE(Until(onIt, kMoveFrames)) << "the jump never landed on the platform" << Where();
    const double standing = depth();
    // To its left end, facing right: the attack's lunge keeps it on.
    for (int k = 0; k < 20 && Of(x) > V(pad, x) + 8; ++k) ASSERT_TRUE(tap(kLeft)) << Where();
    ASSERT_TRUE(tap(kRight)) << Where();
    ASSERT_TRUE(onIt()) << "the rider left the platform" << Where();
    ASSERT_EQ(Of(object_Direction), 1) << Where();

    ASSERT_TRUE(strike()) << "the rider's attack did not strike the platform" << Where();
    EXPECT_TRUE(onIt()) << Where();
    // Carried up until a strike can land again (about half a second).
    int frames = 0;
    for (; V(pad, collisionPause) > 0 && frames < 90; ++frames) {
        G().Frames(1);
        EXPECT_TRUE(onIt()) << "the rider left the rising platform, frame " << frames << Where();
        EXPECT_NEAR(depth(), standing, 1) << "the rider does not keep its place on it, frame " << frames;
    }
    ASSERT_LT(V(pad, y), originY - 15) << "the platform did not rise with the rider";
    ASSERT_LT(V(pad, moveDistance), threshold - 20) << "the platform came near its top on one strike";
    ASSERT_LT(V(pad, mSpeed), kFullSpeed) << "one strike drove the platform to its full speed";
    // The second strike, facing back across it.
    ASSERT_TRUE(tap(kLeft)) << Where();
    ASSERT_EQ(Of(object_Direction), -1) << Where();
    ASSERT_TRUE(strike()) << "the second attack did not strike the rising platform" << Where();
    ASSERT_GT(V(pad, mSpeed), 0) << "the platform was not rising at the second strike";
    // Its speed climbs to the full speed; there the push lets go, and from
    // the full speed the platform only slows.
    double top = 0, last = V(pad, mSpeed);
    bool letGo = false;
    ASSERT_TRUE(Until([&] {
        const double now = V(pad, mSpeed);
        EXPECT_LE(now, kFullSpeed + 1e-6) << "the platform went past its full speed";
        if (!letGo && V(pad, mSpeed_Target) == 0) {
            letGo = true;
            EXPECT_NEAR(top, kFullSpeed, 1e-6) << "the push let go short of the full speed";
            EXPECT_NEAR(now, kFullSpeed - 0.025, 1e-6) << "the push did not let go from the full speed";
        } else if (letGo) {
            EXPECT_LE(now, last + 1e-9) << "the platform sped up again past its full speed";
        }
        top = std::max(top, now);
        last = now;
        EXPECT_TRUE(onIt()) << "the rider left the platform on its way up" << Where();
        return V(pad, dingTime) > 0;
    }, 200)) << "the platform never rang at its top: moved " << V(pad, moveDistance) << Where();
    EXPECT_TRUE(letGo) << "the platform never reached its full speed: at most " << top;
    EXPECT_GE(V(pad, moveDistance), threshold);
    // Held at the top through the wait, and brought back down onto its start.
    const double topY = V(pad, y);
    ASSERT_TRUE(Until([&] {
        EXPECT_TRUE(onIt()) << "the rider left the platform at its top or on its way down" << Where();
        return V(pad, y) == originY && V(pad, speed_V) == 0;
    }, int(kWait) + 400)) << "the platform never came back down: at " << V(pad, y) << Where();
    EXPECT_LT(topY, originY - threshold + 5);
    G().Frames(10);
    EXPECT_TRUE(onIt()) << "the rider is not on the platform back at its start" << Where();
    EXPECT_NEAR(depth(), standing, 1) << "the rider sank into the platform over the ride";
    EXPECT_EQ(G().Errors(m_errors), "");
}
// The arcade's lamp, sent along its path to the far end by the region a
// walk right steps into, rests there; a walk back left past the start steps
// into the region whose fly point is the near end, and the lamp flies back
// point by point, the points in turn from the far end, and comes to rest at
// the near end.
TEST_F(WaterRows, TheArcadeLampSentBackFliesItsPathPointByPointToTheNearEnd) {
    constexpr int kRight = 39, kLeft = 37;
    EnterAfreshOnFoot(a::m0);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oVaduv)) << "the arcade holds no lamp";
    const Val lamp = First(a::oVaduv);
    ASSERT_EQ(V(lamp, x), 85);
    ASSERT_EQ(V(lamp, isActive), 0);
    Down(kRight);
    const bool sent = Until([&] { return V(lamp, isActive) == 1; }, 400);
    Up(kRight);
    ASSERT_TRUE(sent) << "the lamp was never sent" << Where();
    ASSERT_TRUE(Until([&] { return V(lamp, isActive) == 0; }, 400)) << "the lamp never came to the far end" << Where();
    ASSERT_EQ(V(lamp, x), 485);

    Down(kLeft);
    const bool back = Until([&] { return V(lamp, isActive) == 1; }, 600);
    Up(kLeft);
    ASSERT_TRUE(back) << "the walk back never sent the lamp back" << Where();
    EXPECT_EQ(V(lamp, flyPointX_Start), 85);
    EXPECT_EQ(V(lamp, flyPointY_Start), 175);
    const double path[][2] = {{475, 325}, {240, 300}, {220, 175}, {85, 175}};
    size_t reached = 0;
    const bool arrived = Until([&] {
        if (reached < 4 && V(lamp, x) == path[reached][0] && V(lamp, y) == path[reached][1]) ++reached;
        return V(lamp, isActive) == 0;
    }, 400);
    ASSERT_TRUE(arrived) << "the lamp never came back to rest; it is at " << V(lamp, x) << "," << V(lamp, y) << Where();
    EXPECT_EQ(reached, 4u) << "it did not stop on each point of its path back";
    EXPECT_EQ(V(lamp, x), 85);
    EXPECT_EQ(V(lamp, y), 175);
    EXPECT_EQ(V(lamp, flyTime), 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}
// Stage 47 is played riding Ziv, a grapple flower at the rider's height
// within the tongue's reach ahead of the start. The attack shoots the tongue:
// it catches the flower, which stays caught while the tongue is on it; the
// tongue pulls the rider to it and goes, and with no tongue on it the flower
// is free again, to be caught anew.
TEST_F(WaterRows, TheStage47GrappleFlowerCaughtByTheTongueIsFreeAgainOnceTheTongueHasGone) {
    constexpr int kAttack = 90;
    ASSERT_EQ(EnteredAfresh(a::s47), "");
    ASSERT_TRUE(Until([&] { return Of(state_MOUNT_ID) == a::kZiv; }, 60)) << "the room's Ziv was not put on" << Where();
    G().Frames(30);
    Val flower(-4.0);
    for (const Val& each : All(a::oHueFlower)) {
        if (V(each, x) > Of(x) && (!Alive(flower) || V(each, x) < V(flower, x))) flower = each;
    }
    ASSERT_TRUE(Alive(flower)) << "no grapple flower ahead of the start";
    ASSERT_EQ(V(flower, isActive), 0);
    Down(kAttack);
    const bool caught = Until([&] { return V(flower, isActive) != 0; }, 20);
    Up(kAttack);
    ASSERT_TRUE(caught) << "the tongue never caught the flower" << Where();
    auto onIt = [&] {
        for (const Val& tongue : All(a::oHueTongue)) {
            if (Meet(tongue, flower)) return true;
        }
        return false;
    };
    int frames = 0;
    for (; onIt() && frames < 120; ++frames) {
        EXPECT_NE(V(flower, isActive), 0) << "the flower came free under the tongue, frame " << frames;
        G().Frames(1);
    }
    ASSERT_FALSE(onIt()) << "the tongue never let the flower go";
    EXPECT_TRUE(Until([&] { return V(flower, isActive) == 0; }, 2)) << "the flower stayed caught with no tongue on it";
    EXPECT_EQ(G().Errors(m_errors), "");
}
// Stage 27's snow pillar platform with no pillar, short of the rope bridge,
// struck from below by a jump and an attack: a strike starts it at half a
// pixel a frame towards a speed of its own, which it has none of, so its
// drag takes that start away, a fortieth a frame, and holds it at rest for
// the rest of the strike's push; it never rings, and sinks back onto its
// start.
TEST_F(WaterRows, TheSnowPlatformWithNoPillarStruckDriftsUpAndSinksBack) {
    constexpr int kRight = 39, kAttack = 90;
    constexpr double kStart = 0.5, kDrag = 0.025;
    EnterAfreshOnFoot(a::s27);
    if (HasFatalFailure()) return;
    Val pad(-4.0);
    for (const Val& each : All(a::oPlatform_AttackPillar_Snow)) {
        if (V(each, pillar) == -1 && V(each, y) > 500) pad = each;
    }
    ASSERT_TRUE(Alive(pad)) << "the stage holds no low snow platform without a pillar";
    const double originY = V(pad, y);
    Down(kRight);
    ASSERT_TRUE(Until([&] { return Of(x) >= V(pad, x) + 12; }, 900)) << "the walk never came under the platform" << Where();
    Up(kRight);
    ASSERT_TRUE(Until([&] { return OnGround() && Of(speed_H) == 0; }, kMoveFrames)) << Where();
    Down(kJump);
    G().Frames(6);
    Down(kAttack);
    const bool struck = Until([&] { return V(pad, isMoving) > 0; }, kMoveFrames);
    Up(kJump);
    Up(kAttack);
    ASSERT_TRUE(struck) << "the strike never came" << Where();
    EXPECT_NEAR(V(pad, mSpeed), kStart, 1e-9) << "the strike did not start the platform";
    EXPECT_EQ(V(pad, mSpeed_Target), 0) << "the platform has a speed of its own";
    double last = V(pad, mSpeed);
    int still = 0;
    while (V(pad, isMoving) > 0) {
        G().Frames(1);
        const double now = V(pad, mSpeed);
        if (now == last && now > 0) continue;  // the strike's hit pause holds it
        if (last > kDrag) {
            EXPECT_NEAR(now, last - kDrag, 1e-6) << "the drag does not take the start away";
        } else {
            EXPECT_NEAR(now, 0, 1e-9) << "the platform came to no rest under its push";
            ++still;
        }
        EXPECT_GE(now, -1e-9) << "the pushed platform moved down";
        EXPECT_EQ(V(pad, dingTime), 0) << "the platform rang";
        last = now;
    }
    EXPECT_GT(still, 20) << "the push ran out before the platform came to rest";
    EXPECT_LT(V(pad, y), originY) << "the strike did not move the platform up";
    ASSERT_TRUE(Until([&] { return V(pad, y) == originY; }, kMoveFrames)) << "the platform never sank back";
    G().Frames(10);
    EXPECT_EQ(V(pad, y), originY) << "the platform did not rest on its start";
    EXPECT_EQ(V(pad, dingTime), 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

namespace {

// Stage 40's factory pillars and stage 52's pillars stand on the floor ahead
// of the start. A walk under the first one's platform, a jump and an attack
// strike it: it rises its 37 px (an unscaled pillar), rings the pillar's
// bell, waits at its top as long as the room's code gives the pillar (stage
// 40: 360 frames) and sinks back to its start; stage 52's code gives each
// strike 54 frames of drive.
TEST_F(WaterRows, TheStagePillarsStandWithinAJumpAndRingStruckFromBelow) {
    constexpr int kRight = 39, kAttack = 90;
    constexpr double kThreshold = 37;
    const struct {
        int32_t room;
        int32_t pillarKind;
        double wait, drive;
    } rooms[] = {{a::s40, a::oAttackPillar_Factory, 360, 51}, {a::s52, a::pAttackPillar, 150, 54}};
    for (const auto& r : rooms) {
        SCOPED_TRACE(r.room == a::s40 ? "s40" : "s52");
        EnterAfreshOnFoot(r.room);
        if (HasFatalFailure()) return;
        Val pillar(-4.0);
        for (const Val& each : All(r.pillarKind)) {
            if (!Alive(pillar) || V(each, x) < V(pillar, x)) pillar = each;
        }
        ASSERT_TRUE(Alive(pillar)) << "the stage holds no attack pillar";
        const Val pad = F().Of(pillar)[names::platform];
        ASSERT_TRUE(Alive(pad)) << "the pillar made no platform";
        ASSERT_GT(V(pad, bbox_bottom), 608 - 40) << "the platform hangs out of a jump's reach";
        EXPECT_EQ(V(pad, moveDistanceThreshold), kThreshold);
        EXPECT_EQ(V(pad, dingTime_Max), r.wait) << "the room's code did not reach the platform";
        const double originY = V(pad, y);
        Down(kRight);
        ASSERT_TRUE(Until([&] { return Of(x) >= (V(pad, bbox_left) + V(pad, bbox_right)) / 2; }, 900))
            << "the walk never came under the platform" << Where();
        Up(kRight);
        ASSERT_TRUE(Until([&] { return OnGround() && Of(speed_H) == 0; }, kMoveFrames)) << Where();
        Down(kJump);
        G().Frames(6);
        Down(kAttack);
        const bool struck = Until([&] { return V(pad, isMoving) > 0; }, kMoveFrames);
        Up(kJump);
        Up(kAttack);
        ASSERT_TRUE(struck) << "the strike never came" << Where();
        EXPECT_GE(V(pad, isMoving), r.drive - 2) << "the strike gave the platform the wrong drive";
        ASSERT_TRUE(Until([&] { return V(pad, dingTime) > 0; }, 120))
            << "the platform never rang: risen " << V(pad, moveDistance) << Where();
        EXPECT_GE(V(pad, moveDistance), kThreshold);
        EXPECT_EQ(V(pillar, image_index), 1) << "the bell did not show its struck frame";
        EXPECT_EQ(V(pad, speed_V), 0);
        const double topY = V(pad, y);
        // It waits at its top for the pillar's wait, then sinks back.
        int waited = 0;
        while (V(pad, y) == topY && waited < int(r.wait) + 60) {
            G().Frames(1);
            ++waited;
        }
        EXPECT_NEAR(waited, r.wait, 3) << "the platform did not wait at its top as long as its pillar gives";
        ASSERT_TRUE(Until([&] { return V(pad, y) == originY && V(pad, speed_V) == 0; }, 200))
            << "the platform never sank back: at " << V(pad, y) << Where();
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

}  // namespace

namespace {

// Stage 8's water is dark and opaque (its settings give the fill 3808542):
// the pool behind the start is drawn fully opaque, and a player walking
// back into it is drawn as a silhouette behind it, more solid each frame
// it stays in, up to whole.
TEST_F(WaterRows, TheStage8PoolIsOpaqueAndAPlayerInItShowsAsASilhouette) {
    constexpr int kLeft = 37;
    constexpr double kOpaqueFill = 3808542;
    EnterAfreshOnFoot(a::s8);
    if (HasFatalFailure()) return;
    const Val pool = Body(0);
    ASSERT_TRUE(Alive(pool)) << "the stage holds no pool";
    ASSERT_LT(V(pool, x), Of(x)) << "the pool is not behind the start";
    gametest::Drawing drawing;
    G().Frames(2);
    EXPECT_EQ(V(pool, waterFill), kOpaqueFill);
    EXPECT_EQ(V(pool, waterAlpha), 1) << "the dark water is not drawn opaque";
    EXPECT_EQ(ToReal(F().global[g::water_Alpha]), 1);
    EXPECT_EQ(Of(silhouetteAlpha), 0) << "a silhouette shows out of the water";
    // Walked left into the pool: the silhouette comes in by steps from
    // the frame the player reaches the water, up to whole.
    Down(kLeft);
    double last = 0, first = 0;
    int rises = 0;
    ASSERT_TRUE(Until([&] {
        const double now = Of(silhouetteAlpha);
        if (now > last + 1e-9) {
            if (rises++ == 0) {
                first = now;
                EXPECT_TRUE(Meet(P(), pool)) << "a silhouette shows out of the water" << Where();
            }
        }
        last = now;
        EXPECT_EQ(Of(draw), 2) << "the player is not drawn behind the water";
        return now >= 1;
    }, 300)) << "the silhouette never came whole: " << Of(silhouetteAlpha) << Where();
    Up(kLeft);
    EXPECT_LE(first, 0.5) << "the silhouette came in at once";
    EXPECT_GE(rises, 3) << "the silhouette did not come in by steps";
    EXPECT_EQ(V(pool, waterAlpha), 1);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

namespace {

// Stage 29's propeller platform, landed on by a jump from the floor, falls
// and puffs dust twice: a tinted puff on its first falling step and a white
// one on its fifth, both upside down just over it.
TEST_F(WaterRows, TheStage29PropellerPlatformPuffsDustOnItsFirstAndFifthFallingSteps) {
    constexpr int kRight = 39;
    constexpr double kFirstPuff = 12295806, kSecondPuff = 16777215;
    EnterAfreshOnFoot(a::s29);
    if (HasFatalFailure()) return;
    Down(kRight);
    ASSERT_TRUE(UntilPastTheGrabber([&] { return !All(a::kObjectLayerFamily).empty(); }, 400)) << Where();
    const Val pad = All(a::kObjectLayerFamily)[0];
    ASSERT_TRUE(UntilPastTheGrabber([&] { return Of(x) >= V(pad, x) - 70; }, 400)) << Where();
    Down(kJump);
    ASSERT_TRUE(Until([&] {
        if (Of(x) >= V(pad, x) - 25) Up(kRight);
        return V(pad, isActive) != 0;
    }, kMoveFrames)) << "the jump never landed on the platform" << Where();
    Up(kRight);
    Up(kJump);
    // A puff of the given colour made over the platform this frame.
    auto puffed = [&](double colour) {
        for (const Val& fx : All(a::oEffect)) {
            if (V(fx, image_blend) == colour && V(fx, image_yscale) == -1 && std::abs(V(fx, x) - V(pad, x)) < 1 &&
                std::abs(V(fx, y) - (V(pad, y) - 1)) < 5)
                return true;
        }
        return false;
    };
    bool first = false, second = false;
    double firstAt = -1, secondAt = -1;
    ASSERT_TRUE(Until([&] {
        if (!first && puffed(kFirstPuff)) first = true, firstAt = V(pad, fallDuration);
        if (!second && puffed(kSecondPuff)) second = true, secondAt = V(pad, fallDuration);
        return V(pad, fallDuration) > 12;
    }, 200)) << "the platform never fell" << Where();
    EXPECT_TRUE(first) << "no dust as the platform began to fall";
    EXPECT_TRUE(second) << "no second, white puff as it fell on";
    EXPECT_EQ(firstAt, 1);
    EXPECT_EQ(secondAt, 5);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

namespace {

// Stage 41's tornado sky sets the wind on its scenery: the flower on the
// floor ahead of the start is played at two and a half times the game's
// image speed, and the wind pass sends a frame past its cap (three short of
// the last) back to the first.
TEST_F(WaterRows, TheStage41TornadoWindPlaysTheFlowerUpToItsFrameCap) {
    EnterAfreshOnFoot(a::s41);
    if (HasFatalFailure()) return;
    ASSERT_FALSE(All(a::oBackground_5_Tornado_1).empty()) << "the stage has no tornado";
    ASSERT_FALSE(All(a::oScenery_FlowerL01).empty()) << "the stage holds no flower";
    const Val flower = All(a::oScenery_FlowerL01)[0];
    EXPECT_EQ(V(flower, frameCap), 8 - 3);
    const double windSpeed = 2.5 * ToReal(F().global[g::ImageGameSpeedMultiplier]);
    int sentBack = 0;
    double last = V(flower, image_index);
    for (int k = 0; k < 300; ++k) {
        G().Frames(1);
        const double now = V(flower, image_index);
        // The frame played on past the cap is sent back to the first (a
        // wrap past the last frame would end elsewhere).
        if (last + windSpeed > V(flower, frameCap) && last + windSpeed < 8 && now == 0) ++sentBack;
        last = now;
    }
    EXPECT_EQ(V(flower, image_speed), windSpeed) << "the wind does not play the flower";
    EXPECT_GT(sentBack, 2) << "the wind pass never sent the flower back from past its cap";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 28 walked into from the start: over the waterfall's splash on its
// floor falls the stage's lava. The column takes its lava from the room as
// the room starts, and shows the lava fall's own image, not the water's,
// as the walker comes up and has it in view.
TEST_F(WaterRows, Stage28sLavaFallOverTheSplashShowsAsLava) {
    constexpr int kRight = 39;
    EnterAfreshOnFoot(a::s28);
    if (HasFatalFailure()) return;
    ASSERT_EQ(All(a::oWaterfall).size(), 1u) << "the stage holds no falling column";
    const Val fall = All(a::oWaterfall)[0];
    EXPECT_EQ(V(fall, waterType), 2) << "the column is not lava";
    Down(kRight);
    const bool inView = Until([&] { return ToReal(F().global[g::view_X2]) > V(fall, bbox_left) + 16; }, 300);
    Up(kRight);
    ASSERT_TRUE(inView) << "the walk never brought the lava fall into view" << Where();
    EXPECT_EQ(V(fall, sprite_index), a::kSpriteWaterfallLava) << "the column does not show the lava fall";
    EXPECT_TRUE(IsTrue(F().Of(fall)[visible]));
    const Val splash = First(a::oWaterfall_Splash);
    EXPECT_LE(V(fall, bbox_left), V(splash, x)) << "the column does not fall on the splash";
    EXPECT_GE(V(fall, bbox_right) + 1, V(splash, x));
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

// Stage 49's rirar, ridden from the room's start, turned back and its
// tag-team spout thrown at the thick wall behind the start: the spout flies
// into the wall and ends inside it, and the standing spout made there slides
// out of the wall, three px a step, on the side it came from, to the first
// place clear of it.
TEST_F(WaterRows, TheRirarsSpoutThrownIntoAWallStandsClearOfIt) {
    constexpr int kLeft = 37, kTagTeam = 67;
    constexpr double kSlideStep = 3;
    ASSERT_EQ(EnteredAfresh(a::s49), "");
    ASSERT_TRUE(Until([&] { return Of(state_MOUNT_ID) == a::kRirar; }, 30)) << "the room's rirar was not put on" << Where();
    ASSERT_TRUE(Until([&] { return OnGround() && Of(wasGliding) == 0 && Of(tracker_WaterSpout) == -4; }, 60)) << Where();
    Val wall(-4.0);
    for (const Val& each : All(a::pSolid)) {
        // The nearest solid behind the player that stands above the floor.
        if (V(each, bbox_right) < Of(bbox_left) && V(each, bbox_top) < Of(bbox_top) &&
            (!Alive(wall) || V(each, bbox_right) > V(wall, bbox_right))) {
            wall = each;
        }
    }
    ASSERT_TRUE(Alive(wall)) << "no wall behind the start";
    IO_OnKeyDown(kLeft, 0, false);
    const bool turned = Until([&] { return Of(object_Direction) == -1; }, 30);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(turned && Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
    IO_OnKeyDown(kTagTeam, 0, false);
    const bool thrown = Until([&] { return Exists(a::kTagTeamSpout); }, 30);
    IO_OnKeyUp(kTagTeam, 0);
    ASSERT_TRUE(thrown) << "no tag-team spout" << Where();
    const Val shot = First(a::kTagTeamSpout);
    double shotX = V(shot, x), shotY = V(shot, y);
    const bool ended = Until([&] {
        if (!Alive(shot)) return true;
        shotX = V(shot, x);
        shotY = V(shot, y);
        return false;
    }, kMoveFrames);
    ASSERT_TRUE(ended) << "the spout flew on" << Where();
    EXPECT_LE(shotX, V(wall, bbox_right)) << "the spout ended short of the wall";
    ASSERT_TRUE(Exists(a::oWaterSpout)) << "the spout left no standing spout" << Where();
    const Val spout = First(a::oWaterSpout);
    EXPECT_EQ(V(spout, y), shotY);
    EXPECT_GT(V(spout, bbox_left), V(wall, bbox_right)) << "the standing spout is inside the wall";
    EXPECT_LE(V(spout, bbox_left) - kSlideStep, V(wall, bbox_right)) << "it slid on past the wall's face";
    const double steps = (V(spout, x) - shotX) / kSlideStep;
    EXPECT_GT(steps, 0) << "it did not slide back towards the thrower";
    EXPECT_NEAR(steps, std::round(steps), 0.05) << "it did not slide by whole steps";
    EXPECT_EQ(G().Errors(m_errors), "");
}
