// The octopus boss fought with the first stage's turtle along, by key
// presses. The first stomp at its spot over the pool sends it, at the
// bottom of its dive, to its other spot, over the floor on the left. There,
// calm again, the duck takes the turtle up and runs and jumps at it from
// the right, throwing the turtle on the way up: the throw holds the duck in
// the air a moment, the turtle flies on ahead, just over the boss, and the
// duck comes down on the boss's top behind it. The stomp's hit makes the
// boss angry while the turtle, still in its throw, sinks onto the boss's
// far edge; an angry boss deflects the thrown turtle instead of taking a
// second hit from it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "tests/game/rooms/ThrowerRide.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The fight's stage of the boss; the players' swimming state.
constexpr double kFight = 0;
constexpr double kSwimming = 34;
// The boss needs this long of its pause left for a stomp to arrive.
constexpr double kStompTime = 100;
// The stomp at the spot over the floor: the run starts this far right of
// the boss's box, the jump is taken this far, held this long, and the throw
// is pressed this many frames into the jump.
// The run and the take-off are read by the middle of the duck's box; the
// throw meets the boss as it should for a take-off 4 pixels either way and
// a jump held 10 to 14 frames, but only when pressed at this frame.
constexpr double kRunUp = 166, kTakeOff = 74;
constexpr int kJumpHeld = 12, kThrowAt = 13;
// The run starts this long after the top of the boss's hover, in the middle
// of the part of its swing where the throw meets it as it should (4 frames
// either way).
constexpr int kAfterTheTop = 26;
// The boss's cool-down after a deflection (a hit sets a longer one).
constexpr double kDeflectCoolDown = 24;
// A shot flying at the player is struck once it is this near.
constexpr double kShotNear = 40;
constexpr int kAttackHeld = 8;

class DevidozaTurtleDeflect : public gametest::ThrowerRidePlay {
protected:
    Val Boss() { return First(a::oDevidoza); }
    double Boss(const kwl::VarAt& name) { return Exists(a::oDevidoza) ? V(Boss(), name) : -1; }
    Val Turtle() { return Partner(); }
    double T(const kwl::VarAt& name) { return V(Turtle(), name); }
    double Mid() { return (Of(bbox_left) + Of(bbox_right)) / 2; }
    std::string Where() {
        std::string at = ThrowerRidePlay::Where() + " box " + std::to_string(Of(bbox_left)) + ".." +
                         std::to_string(Of(bbox_right)) + " base " + std::to_string(Of(baseState));
        if (Exists(a::oDevidoza)) {
            at += ", boss at " + std::to_string(Boss(x)) + "," + std::to_string(Boss(y)) + " box " +
                  std::to_string(Boss(bbox_left)) + ".." + std::to_string(Boss(bbox_right)) + "," +
                  std::to_string(Boss(bbox_top)) + ".." + std::to_string(Boss(bbox_bottom)) + " spot " +
                  std::to_string(Boss(position)) + " hp " + std::to_string(Boss(hp)) + " angry " +
                  std::to_string(Boss(isAngry)) + " diving " + std::to_string(Boss(isDiving)) + " shooting " +
                  std::to_string(Boss(canShoot)) + " pause " + std::to_string(Boss(pause_Action)) + " cool " +
                  std::to_string(Boss(collisionPause)) + " turtled " + std::to_string(Boss(canBeTurtled));
        }
        return at;
    }
    bool InPlay() { return Exists(a::kPlayerOne) && Exists(a::oDevidoza) && TakesInput(); }
    bool Stompable() {
        return Exists(a::oDevidoza) && Boss(isCutscene_Cinematic) == kFight && IsTrue(F().Of(Boss())[isActive]) &&
               Boss(isAngry) == 0 && Boss(isDiving) == 0 && Boss(canShoot) == 0 && Boss(pause_Action) > kStompTime;
    }
    void WalkToX(double to) {
        const int key = Mid() < to ? kRight : kLeft;
        Down(key);
        Until([&] { return !InPlay() || (key == kRight ? Mid() >= to : Mid() <= to); }, 600);
        Up(key);
        G().Frames(10);
    }
    int m_shotSide = kRight;
    bool ShotNear() {
        const Val shot = Obj(a::kSelfHurting);
        const int n = int(ToReal(F().Call(fn::instance_number, shot)));
        for (int k = 0; k < n; ++k) {
            const Val each = F().Call(fn::instance_find, shot, k);
            const double dx = V(each, x) - Mid();
            if (std::abs(dx) < kShotNear && dx * V(each, shoot_Speed) < 0) {
                m_shotSide = dx < 0 ? kLeft : kRight;
                return true;
            }
        }
        return false;
    }
    void StrikeShot() {
        Down(m_shotSide);
        G().Frames(1);
        Up(m_shotSide);
        Down(kAttack);
        G().Frames(kAttackHeld);
        Up(kAttack);
        G().Frames(kAttackHeld);
    }
    // Waits at x, striking the shots that fly at the player, until the
    // condition holds.
    bool WaitAt(double at, const std::function<bool()>& until, int frames) {
        for (int n = 0; n < frames; ++n) {
            if (until()) return true;
            if (!InPlay()) {
                G().Frames(1);
            } else if (ShotNear() && Of(baseState) != kCarrying) {
                StrikeShot();
            } else if (std::abs(Mid() - at) > 24 && OnGround()) {
                WalkToX(at);
            } else {
                G().Frames(1);
            }
        }
        return until();
    }
    // The stage entered with the turtle along, the opening walked into and
    // played out up to the fight.
    void IntoTheFight() {
        EnterAfresh(a::s8);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Until([&] { return InPlay(); }, 240)) << Where();
        const Val director = First(a::oCutscene_Boss1_Start);
        Down(kRight);
        const bool opened = Until([&] { return V(director, isActive) == 1; }, 240);
        Up(kRight);
        ASSERT_TRUE(opened) << "the walk in did not start the opening" << Where();
        ASSERT_TRUE(Until([&] { return V(director, isActive) == -1; }, 3000)) << Where();
        ASSERT_TRUE(Until([&] { return Boss(isCutscene_Cinematic) == kFight && IsTrue(F().Of(Boss())[isActive]); }, 3000))
            << Where();
    }
    // A run and a jump onto the calm boss from the side that faces the
    // arena's middle, taken takeOff from its box and held for held frames,
    // with the throw pressed throwAt frames into the jump (never, at -1).
    // The frame the boss lost a point at, or -1; each frame is handed to
    // watch.
    int Stomp(double runUp, double takeOff, int held, int throwAt,
              const std::function<void(int)>& watch = [](int) {}) {
        const double left = Boss(bbox_left);
        const bool fromLeft = Boss(position) != 0;
        WalkToX(fromLeft ? left - runUp : left + runUp);
        if (throwAt >= 0) {
            // The run starts at one point of the boss's hover (the throw
            // clears its top by a few pixels only): a while after the
            // hover's top.
            double last = Boss(y);
            bool rising = false;
            Until([&] {
                const double now = Boss(y);
                const bool top = rising && now > last;
                rising = now < last;
                last = now;
                return top;
            }, 200);
            G().Frames(kAfterTheTop);
        }
        if (!InPlay() || !Stompable()) return -1;
        const int key = fromLeft ? kRight : kLeft;
        Down(key);
        Until([&] { return fromLeft ? Mid() >= left - takeOff : Mid() <= left + takeOff; }, 120);
        const double hp0 = Boss(hp);
        Down(kJump);
        int hitAt = -1;
        for (int n = 0; n < 90 && (hitAt < 0 ? n < 40 : true); ++n) {
            if (n == held) Up(kJump);
            if (n == throwAt) Down(kAttack);
            if (n == throwAt + 3) Up(kAttack);
            if (hitAt >= 0) Up(key);
            G().Frames(1);
            if (hitAt < 0 && Boss(hp) < hp0) hitAt = n;
            watch(n);
        }
        Up(kJump);
        Up(key);
        return hitAt;
    }
};

TEST_F(DevidozaTurtleDeflect, TheTurtleThrownOntoTheBossAngryFromTheDucksStompIsDeflected) {
    IntoTheFight();
    if (HasFatalFailure()) return;
    // The first stomp, from the left at the spot over the pool.
    const double rightSpot = Boss(x), travel = Boss(travelDistance);
    bool hit = false;
    for (int k = 0; k < 20 && !hit; ++k) {
        ASSERT_TRUE(WaitAt(rightSpot - travel / 2 - 20, [&] { return InPlay() && Stompable(); }, 3000)) << Where();
        hit = Stomp(142, 56, 14, -1) >= 0;
    }
    ASSERT_TRUE(hit) << "no stomp came on the boss at its spot over the pool" << Where();
    // Out of the pool to the left, by jumps, and a wait on the floor near
    // the pool, nearer the spot the boss left, until it is calm at the other.
    G().Frames(40);
    Down(kLeft);
    bool out = false;
    for (int n = 0; n < 600 && !out; ++n) {
        if (n % 20 == 0) Down(kJump);
        if (n % 20 == 12) Up(kJump);
        G().Frames(1);
        out = InPlay() && OnGround() && Of(baseState) != kSwimming && Mid() < rightSpot - 40;
    }
    Up(kLeft);
    Up(kJump);
    ASSERT_TRUE(out) << "the player never came out of the pool" << Where();
    ASSERT_TRUE(WaitAt(rightSpot - 60, [&] { return Boss(position) == 0 && Stompable(); }, 4000))
        << "the boss never came up calm at its spot over the floor" << Where();
    ASSERT_EQ(Boss(x), rightSpot - travel) << Where();
    ASSERT_TRUE(TakeUpThePartner()) << Where();

    // The stomp from the right with the throw on the way up. Watched: the
    // frame the boss records the thrown turtle while angry, and the turtle's
    // speed in the frame before it.
    const double hpBefore = Boss(hp);
    const double turtle = ToReal(Turtle());
    int metAt = -1;
    double hBefore = 0, vBefore = 0, h = 0, v = 0, hpAtMeet = -1, coolDown = -1, angry = -1, turtled = -1;
    double lastH = 0, lastV = 0;
    bool wasTurtle = false;
    const int hitAt = Stomp(kRunUp, kTakeOff, kJumpHeld, kThrowAt, [&](int n) {
        const bool byTurtle = Boss(collisionSuccess) == turtle;
        if (metAt < 0 && byTurtle && !wasTurtle && Boss(hp) < hpBefore) {
            metAt = n;
            hBefore = lastH, vBefore = lastV, h = T(speed_H), v = T(speed_V);
            hpAtMeet = Boss(hp), coolDown = Boss(collisionPause), angry = Boss(isAngry);
            turtled = Boss(canBeTurtled);
        }
        wasTurtle = byTurtle;
        lastH = T(speed_H), lastV = T(speed_V);
    });
    ASSERT_GE(hitAt, 0) << "the duck's stomp did not hit the boss" << Where();
    EXPECT_EQ(Boss(hp), hpBefore - 1) << "the boss lost other than the stomp's point" << Where();
    ASSERT_GT(metAt, hitAt) << "the thrown turtle never met the boss after the stomp" << Where();
    EXPECT_GT(angry, 0) << "the boss was not angry when the turtle met it";
    EXPECT_EQ(turtled, 1);
    // Deflected: the turtle's speed turned both ways, the boss kept its
    // points and took the deflection's cool-down, not a hit's.
    EXPECT_LT(hBefore, 0) << "the turtle was not flying at the boss";
    EXPECT_GT(h, 0) << "the turtle's speed was not turned back";
    EXPECT_GT(vBefore, 0);
    EXPECT_LT(v, 0) << "the turtle's fall was not turned up";
    EXPECT_EQ(hpAtMeet, hpBefore - 1) << "the thrown turtle took a point off the angry boss";
    EXPECT_EQ(coolDown, kDeflectCoolDown);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
