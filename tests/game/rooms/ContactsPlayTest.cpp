// Contacts between a player and an enemy, played with the keyboard: stage
// 50's taptap, hopping harmless after a first jump onto it, met again by a
// player on the floor beside it (walked into or attacked), and jumped on as
// it slides back after its knock-away; stage 36's second bonus room, where a
// knocked taptap breaks the wall in its way and floats on the pool beyond
// it; the hanging grabbing enemies of
// stage 29's first bonus room, which catch a player jumping up to them and
// drop it, throw it up or sink with it; a jump out through the top of the
// pool of stage 40's first bonus room; and stage 30's hanging bar, hung from
// up to its left end; stage 37's first bonus room, where a walk off a
// ledge meets a balloon; and stage 27's first bonus room, where the shielded
// bee deflects a Hue's rider unless the Hue is curled up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/HeardSounds.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

// The keys of the default controls.
constexpr int kLeft = 37, kRight = 39, kJump = 32, kAttack = 90;
// The knock-back speed of a player facing either way.
constexpr double kKnock = 2.35 * 1.9;

class Contacts : public gametest::StagePlay {
protected:

    // Stage 50 up to its taptap, which a jump sets hopping; the player comes
    // down behind it (back the way it came) and stands on the floor, the
    // taptap ahead, still hopping. The taptap; noone when a step failed.
    Val HoppingTaptap() {
        EnterAfresh(a::s50);
        if (HasFatalFailure()) return Val(-4);
        Down(kRight);
        const bool there = Until([&] { return Of(x) >= 780; }, 400);
        Up(kRight);
        EXPECT_TRUE(there) << "the walk never came past the start" << PlayAt(m_errors);
        const std::vector<Val> taptaps = All(a::oTaptap);
        EXPECT_EQ(taptaps.size(), 1u) << "stage 50 holds no taptap";
        if (!there || taptaps.size() != 1) return Val(-4);
        const Val taptap = taptaps[0];
        const bool near = Until([&] { return V(taptap, bbox_left) - Of(bbox_right) < 20; }, 200);
        EXPECT_TRUE(near) << "the taptap never came; it is at " << V(taptap, x) << PlayAt(m_errors);
        if (!near) return Val(-4);
        Down(kJump);
        const bool stomped = Until([&] { return V(taptap, isActive) > 0; }, 90);
        Up(kJump);
        EXPECT_TRUE(stomped) << "the jump never landed on the taptap at " << V(taptap, x) << PlayAt(m_errors);
        if (!stomped) return Val(-4);
        EXPECT_LT(V(taptap, speed_V), -2) << "the taptap did not hop";
        // Back, clear of its hop, down to the floor.
        Down(kLeft);
        const bool landed = Until([&] { return OnGround() && Of(bbox_right) < V(taptap, bbox_left) - 24; }, 120);
        Up(kLeft);
        G().Frames(2);
        EXPECT_TRUE(landed) << "the player never came down behind the taptap; it is at " << Of(x) << ", the taptap at "
                            << V(taptap, x) << PlayAt(m_errors);
        if (!landed) return Val(-4);
        EXPECT_GT(V(taptap, isActive), 30) << "the hop ran out on the way back";
        EXPECT_LT(V(taptap, isActive), 300);
        EXPECT_EQ(V(taptap, dealsDamage), 0) << "a hopping taptap deals damage";
        return taptap;
    }
    Val KnockedFrontTaptap();
};

// A hopping taptap is harmless and is knocked away by what meets it: walked
// into, it is knocked away from the player with 0.7 of the knock speed and
// the sound of the knock; attacked, it flies off the way the player moves at
// the full knock speed. The player is not hurt either way, and the taptap,
// once knocked away, deals damage again.
TEST_F(Contacts, AHoppingTaptapIsKnockedAwayByAWalkIntoItAndByAnAttack) {
    struct Case {
        const char* name;
        bool attack;
        double speed;
    };
    for (const Case& c : {Case{"walked into", false, kKnock * 0.7}, Case{"attacked", true, kKnock}}) {
        SCOPED_TRACE(c.name);
        const Val taptap = HoppingTaptap();
        if (HasFailure()) return;
        const double health = ToReal(F().global[g::player_HP]);
        Down(kRight);
        bool knockSound = false, attacked = false;
        const bool knocked = Until([&] {
            if (c.attack && !attacked && V(taptap, bbox_left) - Of(bbox_right) < 12) {
                Down(kAttack);
                attacked = true;
            }
            knockSound = knockSound || gametest::Sounding(a::kSoundKnocked);
            return V(taptap, isActive) == 9999;
        }, 120);
        Up(kRight);
        Up(kAttack);
        ASSERT_TRUE(knocked) << "the taptap was never knocked away; it is at " << V(taptap, x) << ", the player at "
                             << Of(x) << PlayAt(m_errors);
        EXPECT_EQ(c.attack, attacked);
        EXPECT_NEAR(V(taptap, speed_H), c.speed, 1e-9) << "not knocked ahead at its speed";
        EXPECT_EQ(V(taptap, object_Direction), 1) << "it does not face the way it flies";
        EXPECT_NEAR(V(taptap, move_Speed), c.speed, 1e-9);
        EXPECT_EQ(knockSound, !c.attack) << "the knock sound";
        EXPECT_GT(V(taptap, collisionPause), 0);
        G().Frames(2);
        EXPECT_EQ(V(taptap, dealsDamage), 1) << "the knocked taptap is harmless";
        EXPECT_EQ(ToReal(F().global[g::player_HP]), health) << "the contact hurt the player";
        const double from = V(taptap, x);
        G().Frames(10);
        EXPECT_GT(V(taptap, x), from + 20) << "the taptap does not fly off";
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

// A jump onto a taptap sliding back after its knock-away (its rebound off
// the pushed enemy beyond) does not knock it again: it turns to its last
// phase (302), keeping the way it faces, and the player bounces off it.
TEST_F(Contacts, AJumpOntoASlidingTaptapTurnsIt) {
    const Val taptap = HoppingTaptap();
    if (HasFailure()) return;
    // Walked into, it slides off ahead, and the player waits for it to come
    // back off the pushed enemy.
    Down(kRight);
    const bool knocked = Until([&] { return V(taptap, isActive) == 9999; }, 120);
    Up(kRight);
    ASSERT_TRUE(knocked) << "the taptap was never knocked away" << PlayAt(m_errors);
    const bool back = Until([&] { return V(taptap, speed_H) < 0; }, 200);
    ASSERT_TRUE(back) << "the taptap never came back; it is at " << V(taptap, x) << PlayAt(m_errors);
    // The jump goes far enough ahead of it to come down as it passes below.
    ASSERT_TRUE(Until([&] { return V(taptap, bbox_left) - Of(bbox_right) < 100; }, 120))
        << "the taptap never came back to the player" << PlayAt(m_errors);
    ASSERT_EQ(V(taptap, object_Direction), -1) << "the taptap comes back facing away from its way";
    Down(kJump);
    bool bounced = false;
    const bool turned = Until([&] {
        bounced = bounced || Of(speed_V) < -1;
        return V(taptap, isActive) < 9999;
    }, 60);
    Up(kJump);
    ASSERT_TRUE(turned) << "the jump never landed on the taptap; it is at " << V(taptap, isActive) << PlayAt(m_errors);
    // The last phase counts down from 302 from the frame it was set.
    EXPECT_GE(V(taptap, isActive), 300);
    EXPECT_LE(V(taptap, isActive), 302);
    EXPECT_EQ(V(taptap, object_Direction), -1) << "it turned round";
    EXPECT_NEAR(V(taptap, move_Speed), kKnock * 0.7, 1e-9) << "it did not keep its pace";
    EXPECT_LT(V(taptap, speed_H), 0) << "it does not move on the way it faces";
    EXPECT_TRUE(bounced) << "the player did not bounce off it";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The second bonus room of stage 36: a jump onto the front one of the two
// taptaps walking up to the players, and the bounce coming down on it again,
// knock it away, towards the wall beyond. The taptap; noone when a step
// failed.
Val Contacts::KnockedFrontTaptap() {
    EnterAfresh(a::s36b2);
    if (HasFatalFailure()) return Val(-4);
    std::vector<Val> taptaps;
    const bool inPlay = Until([&] {
        taptaps = All(a::oTaptap);
        return taptaps.size() == 2;
    }, 60);
    EXPECT_TRUE(inPlay) << "the taptaps never came in play" << PlayAt(m_errors);
    if (!inPlay) return Val(-4);
    if (V(taptaps[0], x) > V(taptaps[1], x)) std::swap(taptaps[0], taptaps[1]);
    const Val front = taptaps[0];
    const bool came = Until([&] { return V(front, bbox_left) - Of(bbox_right) < 20; }, 200);
    EXPECT_TRUE(came) << "the taptap never came; it is at " << V(front, x) << PlayAt(m_errors);
    if (!came) return Val(-4);
    Down(kJump);
    const bool knocked = Until([&] { return V(front, isActive) == 9999; }, 150);
    Up(kJump);
    EXPECT_TRUE(knocked) << "the taptap was never knocked away; it is at " << V(front, x) << PlayAt(m_errors);
    return knocked ? front : Val(-4);
}

// The knocked taptap slides through the one behind and on into the breakable
// wall beyond, which breaks with the break sound, flashing.
TEST_F(Contacts, AKnockedTaptapBreaksTheWallInItsWay) {
    const Val front = KnockedFrontTaptap();
    if (HasFailure()) return;
    std::vector<Val> walls = All(a::oBreakableWall_Cavern);
    ASSERT_EQ(walls.size(), 1u) << "no wall beyond the taptaps";
    const Val wall = walls[0];
    ASSERT_EQ(V(wall, drawFlash), 0) << "the wall broke before the taptap came";
    bool breakSound = false;
    ASSERT_TRUE(Until([&] {
        breakSound = breakSound || gametest::Sounding(a::kSoundBreak);
        return V(wall, drawFlash) == 1;
    }, 200)) << "the taptap never broke the wall; it is at " << V(front, x) << ", the wall at " << V(wall, x)
             << PlayAt(m_errors);
    breakSound = breakSound || gametest::Sounding(a::kSoundBreak);
    EXPECT_TRUE(breakSound) << "no break sound";
    EXPECT_EQ(V(front, isActive), 9999) << "the taptap stopped at the wall";
    EXPECT_GE(V(front, bbox_right), V(wall, bbox_left) - 4) << "the wall broke before the taptap reached it";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Through the broken wall the knocked taptap slides on into the pool on the
// floor beyond: there it floats, held 9 px under the water's top and slowed,
// and throws up a wake 6 px above itself, again every 10 frames while it
// stays in.
TEST_F(Contacts, AKnockedTaptapFloatsOnThePoolItSlidesInto) {
    constexpr double kSwimming = 34, kFloatDepth = 9, kWakeAbove = 6, kWakeCooldown = 10;
    const Val front = KnockedFrontTaptap();
    if (HasFailure()) return;
    const std::vector<Val> pools = All(a::oWater);
    ASSERT_EQ(pools.size(), 1u) << "no pool beyond the wall";
    const Val pool = pools[0];
    const auto wakes = [&] {
        std::vector<Val> found;
        for (const Val& e : All(a::oEffect)) {
            if (V(e, sprite_index) == a::kSpriteWakeFast) found.push_back(e);
        }
        return found;
    };
    ASSERT_TRUE(wakes().empty()) << "a wake before the taptap came";
    ASSERT_TRUE(Until([&] { return V(front, baseState) == kSwimming; }, 300))
        << "the taptap never came into the pool; it is at " << V(front, x) << ", the pool at " << V(pool, bbox_left)
        << PlayAt(m_errors);
    ASSERT_TRUE(Until([&] { return !wakes().empty(); }, 2)) << "no wake as it came in" << PlayAt(m_errors);
    const double floatY = V(pool, bbox_top) + kFloatDepth;
    EXPECT_EQ(V(front, y), floatY) << "it does not float under the water's top";
    EXPECT_EQ(V(front, nerf_Speed_H), 0.8) << "the water does not slow it";
    EXPECT_EQ(V(front, swimming_WaterType), V(pool, waterType));
    EXPECT_EQ(V(front, isActive), 9999) << "the water stopped the knocked taptap";
    const Val wake = wakes()[0];
    EXPECT_EQ(V(wake, y), floatY - kWakeAbove) << "the wake is not above the taptap";
    EXPECT_EQ(V(front, effect_Cooldown), kWakeCooldown);
    // Held on the top while it crosses the pool, with a wake each 10 frames.
    int frames = 0;
    std::vector<double> wakesSeen{ToReal(wake)};
    while (V(front, baseState) == kSwimming && frames < 120) {
        G().Frames(1);
        ++frames;
        if (V(front, baseState) != kSwimming) break;
        EXPECT_EQ(V(front, y), floatY) << "frame " << frames << " in the pool";
        for (const Val& w : wakes()) {
            const double id = ToReal(w);
            if (std::find(wakesSeen.begin(), wakesSeen.end(), id) == wakesSeen.end()) wakesSeen.push_back(id);
        }
    }
    EXPECT_GT(frames, int(kWakeCooldown)) << "it crossed the pool in " << frames << " frames";
    // The last frame counted is the one it left in.
    EXPECT_EQ(int(wakesSeen.size()), 1 + (frames - 1) / int(kWakeCooldown))
        << "over " << frames << " frames in the pool";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The hanging grabbing enemies of stage 29's first bonus room: the one of
// the kind (the marker over it makes it a dropping hook, a throwing one or,
// upside down, a falling one), jumped up to from the floor below it until it
// holds the player. The hook; -4 when a step failed.
class Hooks : public Contacts {
protected:
    enum Kind { kDrop, kThrow, kFall };
    Val HeldBy(Kind kind) {
        EnterAfreshOnFoot(a::s29b1);
        if (HasFatalFailure()) return Val(-4);
        // Along the floor until the hook is in play, and on to below it.
        auto find = [&] {
            for (const Val& g : All(a::oGrabba)) {
                const VarAt& flag = kind == kDrop ? isDrop : kind == kThrow ? isThrow : isFall;
                if (IsTrue(F().Of(g)[flag])) return g;
            }
            return Val(-4);
        };
        Val hook(-4);
        Down(kRight);
        const bool there = Until([&] {
            if (ToReal(hook) < 0) hook = find();
            if (ToReal(hook) < 0) return false;
            // Let go short of it: the run slows to a stop past where it ends.
            const double below = (V(hook, bbox_left) + V(hook, bbox_right)) * 0.5;
            return Of(x) >= below - 10 && OnGround() && Of(baseState) != 19;
        }, 600);
        Up(kRight);
        EXPECT_TRUE(there) << "the walk never came below the hook (" << ToReal(hook) << ")" << PlayAt(m_errors);
        if (!there) return Val(-4);
        G().Frames(20);
        Down(kJump);
        const Val me = F().Of(P())[id];
        const bool held = Until([&] {
            return V(P(), baseState) == 19 && ToReal(F().Of(hook)[state_GRABBED_ID]) == ToReal(me);
        }, 60);
        Up(kJump);
        EXPECT_TRUE(held) << "the jump never reached the hook; the player is at " << Of(x) << "," << Of(y)
                          << ", the hook at " << V(hook, x) << "," << V(hook, y) << PlayAt(m_errors);
        if (!held) return Val(-4);
        EXPECT_EQ(V(hook, baseState), 19) << "the hook does not hold";
        return hook;
    }
};

// Each hook, once it holds the player, plays out its own way of letting go:
// the dropping hook lets go 36 frames on with its release sound and the
// player hops off it; the throwing hook throws it high, 15 frames on, with
// its throw sound; the falling hook sinks with it, faster and faster, until
// the floor is near, where it lets go and the player hops off.
TEST_F(Hooks, EachHangingHookLetsGoOfThePlayerItsOwnWay) {
    struct Case {
        const char* name;
        Kind kind;
        int frames;     // from the catch to the letting go; 0: not counted
        double launch;  // the player's speed up as it leaves the hook
        int32_t sound;
    };
    const Case cases[] = {{"dropping", kDrop, 36, -2, a::kSoundRelease},
                          {"throwing", kThrow, 15, -7.4, a::kTurtleThrowSound},
                          {"falling", kFall, 0, -2, a::kSoundRelease}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Val hook = HeldBy(c.kind);
        if (HasFailure()) return;
        const double top = V(hook, y);
        int held = 0;
        double last = top, fastest = 0;
        const bool free = Until([&] {
            ++held;
            fastest = std::max(fastest, V(hook, y) - last);
            last = V(hook, y);
            return Of(baseState) != 19;
        }, 240);
        ASSERT_TRUE(free) << "the hook never let go" << PlayAt(m_errors);
        if (c.frames) EXPECT_NEAR(held, c.frames, 1) << "held " << held << " frames";
        EXPECT_EQ(Of(state), 4) << "the player was not launched off the hook";
        EXPECT_NEAR(Of(speed_V), c.launch, 1e-9);
        EXPECT_TRUE(gametest::Sounding(c.sound)) << "no sound as it lets go";
        EXPECT_EQ(V(hook, baseState), 0) << "the hook still holds";
        if (c.kind == kFall) {
            EXPECT_GT(V(hook, y), top + 10) << "the hook did not sink";
            EXPECT_GE(Of(bbox_bottom) + 20, 608 - 1) << "let go far above the floor";
            EXPECT_NEAR(fastest, 1, 1e-3) << "it did not sink at its limit of a pixel a frame";
        } else {
            EXPECT_NEAR(V(hook, y), top, 2) << "the hook moved off its place";
        }
        if (c.kind == kThrow) {
            EXPECT_EQ(V(hook, isThrowing), 1);
            G().Frames(20);
            EXPECT_LT(Of(y), top - 60) << "the throw did not carry the player high";
        }
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

// The harmful pool of stage 40's first bonus room lies behind the start,
// level with the floor. A player jumping back over its edge rises through
// its top: it swims for the frame it is in, is held at the water line as it
// comes out of it still rising (its speed kept, too fast to be stopped), and
// then hops on out of the water with the hop of three quarters of a jump
// (2.1 up) and the exit's sound.
TEST_F(Contacts, AJumpThroughThePoolsTopHopsOutOfItAtTheWaterLine) {
    EnterAfresh(a::s40b1);
    if (HasFatalFailure()) return;
    const std::vector<Val> pools = All(a::oWater);
    ASSERT_EQ(pools.size(), 1u) << "no pool in the room";
    const Val pool = pools[0];
    const Val none(-4);
    // Short steps back until the player's box stands this far from the
    // pool's edge, then a walk of 6 frames at it and the jump, so that the
    // box comes into the pool low in the rise.
    constexpr double kRunUp = 16;
    for (int step = 0; step < 20 && Of(bbox_left) > V(pool, bbox_right) + kRunUp; ++step) {
        Down(kLeft);
        G().Frames(2);
        Up(kLeft);
        ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, 60)) << PlayAt(m_errors);
    }
    ASSERT_LE(Of(bbox_left), V(pool, bbox_right) + kRunUp) << "the steps never came near the pool" << PlayAt(m_errors);
    Down(kLeft);
    G().Frames(6);
    Down(kJump);
    const bool in = Until([&] { return V(P(), state_SWIM_ID) == ToReal(pool); }, 30);
    ASSERT_TRUE(in) << "the jump never went into the pool" << PlayAt(m_errors);
    EXPECT_EQ(Of(baseState), 34) << "not swimming in the pool";
    EXPECT_LT(Of(speed_V), 0) << "it came in falling";
    const double rising = Of(speed_V);
    G().Frames(1);
    EXPECT_EQ(V(P(), cooldown_Waterline), 60) << "not held at the line";
    EXPECT_LT(Of(speed_V), -0.85);
    EXPECT_GT(Of(speed_V), rising) << "the rise was not slowed by the water";
    G().Frames(1);
    Up(kJump);
    Up(kLeft);
    EXPECT_EQ(V(P(), state_SWIM_ID), -4) << "still in the water";
    EXPECT_NE(Of(baseState), 34) << "still swimming";
    EXPECT_EQ(V(P(), cooldown_Waterline), 0);
    EXPECT_NEAR(Of(speed_V), -2.8 * 0.75, 1e-9) << "no hop out of the water";
    EXPECT_TRUE(gametest::Sounding(a::kSoundWaterExit)) << "no exit sound";
    EXPECT_EQ(G().Errors(m_errors), "");
}
// Stage 30's hanging bar, grabbed by a jump under it near its right end:
// left moves the hanging player along it up to 2 pixels inside its left end,
// where it stops, still hanging at the bar's height.
TEST_F(Contacts, AHangingPlayerStopsTwoPixelsInsideTheBarsLeftEnd) {
    constexpr double kHanging = 11;
    EnterAfresh(a::s30);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::kClimbBlocker)) << "the stage holds no bar";
    const Val bar = First(a::kClimbBlocker);
    Down(kRight);
    const bool there = Until([&] { return Of(x) >= V(bar, bbox_right) - 24; }, 600);
    Up(kRight);
    ASSERT_TRUE(there && Until([&] { return Of(speed_H) == 0; }, 90))
        << "the walk never came under the bar" << PlayAt(m_errors);
    Down(kJump);
    ASSERT_TRUE(Until([&] { return Of(state) == kHanging; }, 90))
        << "the jump did not grab the bar" << PlayAt(m_errors);
    Up(kJump);
    G().Frames(10);
    const double hangY = Of(y), hangX = Of(x);
    Down(kLeft);
    const bool atEnd = Until([&] { return Of(bbox_left) <= V(bar, bbox_left) + 2; }, 200);
    G().Frames(10);
    Up(kLeft);
    ASSERT_TRUE(atEnd) << "the player did not move along the bar" << PlayAt(m_errors);
    EXPECT_LT(Of(x), hangX - 10);
    EXPECT_EQ(Of(bbox_left), V(bar, bbox_left) + 2) << "the player went past the bar's end";
    EXPECT_EQ(Of(speed_H), 0) << "the player still moves at the bar's end";
    EXPECT_EQ(Of(y), hangY);
    EXPECT_EQ(Of(state), kHanging);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 37's first bonus room: a balloon mouse hangs just past the end of a
// low ledge, its balloon level with a player on the ledge. A player who
// jumps onto the ledge and walks on off its end meets the balloon alone:
// the harmless balloon takes the touch for its short cool-down of 6 frames,
// recording the player, and neither pops nor pushes the player back, who is
// not hurt.
TEST_F(Contacts, WalkingIntoABalloonFromALedgeStartsItsShortCoolDown) {
    EnterAfreshOnFoot(a::s37b1);
    if (HasFatalFailure()) return;
    const std::vector<Val> balloons = All(a::oBalloon);
    ASSERT_EQ(balloons.size(), 1u) << "the mouse carries no balloon";
    const Val balloon = balloons[0];
    const double health = ToReal(F().global[g::player_HP]);
    // Up to the ledge, to a stop, and a jump onto it from there.
    Down(kRight);
    const bool there = Until([&] { return Of(x) >= 120; }, 200);
    Up(kRight);
    ASSERT_TRUE(there && Until([&] { return Of(speed_H) == 0; }, 90))
        << "the walk never came to the ledge" << PlayAt(m_errors);
    ASSERT_LT(Of(bbox_right), 160) << "the walk ran into the ledge";
    Down(kRight);
    Down(kJump);
    const bool onLedge = Until([&] { return OnGround() && Of(bbox_bottom) < 580; }, 90);
    Up(kJump);
    ASSERT_TRUE(onLedge) << "the jump never landed on the ledge; the player is at " << Of(x) << "," << Of(y)
                         << PlayAt(m_errors);
    double walking = 0;
    const bool met = Until([&] {
        if (V(balloon, collisionPause) > 0) return true;
        walking = Of(speed_H);
        return false;
    }, 120);
    Up(kRight);
    ASSERT_TRUE(met) << "the walk never met the balloon; the player is at " << Of(x) << "," << Of(y)
                     << PlayAt(m_errors);
    EXPECT_EQ(V(balloon, collisionPause), 6) << "not the balloon's cool-down";
    EXPECT_EQ(V(balloon, collisionSuccess), a::kPlayerOne) << "the touch is not the player's";
    EXPECT_GT(Of(speed_H), 0) << "the balloon pushed the player back";
    EXPECT_NEAR(Of(speed_H), walking, 0.5) << "the touch changed the walk";
    EXPECT_TRUE(IsTrue(F().Call(fn::instance_exists, balloon))) << "the touch popped the balloon";
    EXPECT_EQ(ToReal(F().global[g::player_HP]), health) << "the balloon hurt the player";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 27's first bonus room, ridden into on the Hue let out of stage 37's
// statue: the shielded bee patrolling low over the floor ahead faces the
// rider as it comes back along its path, and its shield turns away what
// meets it. A rider walking into it is deflected: pushed back, the contact
// recorded as the rider's. A rider curled up on the Hue (the tag-team key
// held) meets the bee all the same, which starts the bee's cool-down, but
// the curled Hue is not deflected: no push, no contact recorded.
TEST_F(Contacts, TheCurledHueMeetsTheShieldedBeeUndeflected) {
    constexpr int kTagTeam = 67;
    struct Case {
        const char* name;
        bool curled;
    };
    for (const Case& c : {Case{"walking", false}, Case{"curled", true}}) {
        SCOPED_TRACE(c.name);
        RideStage37sHue();
        if (HasFatalFailure()) return;
        EnterAfresh(a::s27b1);
        if (HasFatalFailure()) return;
        ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the ride did not come into the bonus room";
        ASSERT_TRUE(Exists(a::oBeevy_Snow)) << "no bee in play";
        const Val bee = First(a::oBeevy_Snow);

        // Up to the bee's path; curled, the rider stays there.
        Down(kRight);
        const bool near = Until([&] { return V(bee, bbox_left) - Of(bbox_right) < 6; }, 400);
        ASSERT_TRUE(near) << "the ride never came to the bee" << PlayAt(m_errors);
        if (c.curled) {
            Up(kRight);
            Down(kTagTeam);
        }
        bool facing = false;
        const bool met = Until([&] {
            facing = V(bee, object_Direction) == (Of(x) < V(bee, x) ? -1 : 1);
            return V(bee, collisionPause) > 0;
        }, 200);
        Up(kRight);
        const double curl = Of(substate_GROUNDPOUND_LANDING), push = Of(accel_Deflect);
        Up(kTagTeam);
        ASSERT_TRUE(met) << "the bee never met the rider; it is at " << V(bee, x) << ", the rider at " << Of(x)
                         << PlayAt(m_errors);
        EXPECT_TRUE(facing) << "the bee met the rider facing away";
        EXPECT_EQ(curl != 0, c.curled) << "the Hue's curl";
        EXPECT_EQ(V(bee, collisionPause), 2 * V(bee, collisionPause_Window)) << "the contact had no outcome";
        if (c.curled) {
            EXPECT_EQ(V(bee, collisionSuccess), -1) << "the contact was recorded";
            EXPECT_EQ(push, 0) << "the curled Hue was pushed back";
        } else {
            EXPECT_EQ(V(bee, collisionSuccess), a::kPlayerOne) << "the contact was not recorded";
            EXPECT_LT(push, 0) << "the rider was not pushed back off the bee";
        }
        EXPECT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the rider came off the Hue";
        EXPECT_EQ(G().Errors(m_errors), "");
    }
    // The title sets the players down, as for a player who quits to it: the
    // cases after this one start on foot.
    ASSERT_TRUE(G().Enter(a::sTitle));
    G().Frames(5);
}

}  // namespace


