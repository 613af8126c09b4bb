// Enemies meeting stage gadgets in play: stage 38's thrill-neck cannon enemy
// drops into the cannon under it, is held there and fired out along the
// cannon's aim; stage 13's staunchin and a taptap a player knocks away set
// off attack pillars, the taptap taking coins for the player on its way;
// stage 15's path swooper charges along its marker's axis at a player in
// line with it; stage 27's ice shooter's shot dies against the room's wall;
// stage 23's stacking jumper and dropper and stage 24's harmless walker and
// slow dropper act as their families make them; stage 25's bumper bumps a
// player who walks into it.
#include <gtest/gtest.h>

#include <algorithm>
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

class EnemyGadgets : public gametest::OneGamePlay {
protected:
    void EnterStage(int32_t room) {
        ASSERT_EQ(EnteredAfresh(room), "");
        ASSERT_EQ(G().Room(), room);
    }
    Val Only(int32_t object) {
        const int n = int(ToReal(F().Call(fn::instance_number, Obj(object))));
        for (int k = 0; k < n; ++k) {
            const Val inst = F().Call(fn::instance_find, Obj(object), k);
            if (V(inst, object_index) == object) return inst;
        }
        return Val(-4.0);
    }
    // The instance of exactly this object nearest to the place along x.
    Val Nearest(int32_t object, double at) {
        Val found(-4.0);
        double best = 1e9;
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(object)))); k < n; ++k) {
            const Val inst = F().Call(fn::instance_find, Obj(object), k);
            if (V(inst, object_index) == object && std::abs(V(inst, x) - at) < best) {
                best = std::abs(V(inst, x) - at);
                found = inst;
            }
        }
        return found;
    }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    bool Alive(double inst) { return Alive(Val(inst)); }
    // The right arrow of the default controls, held for frames.
    static constexpr int kLeftKey = 37, kRightKey = 39;
    void Hold(int key, int frames) {
        IO_OnKeyDown(key, 0, false);
        IO_Poll();
        G().Frames(frames);
        IO_OnKeyUp(key, 0);
        IO_Poll();
    }
};

// Stage 38's thrill-neck cannon enemy hangs over the cannon by the start,
// which aims straight up. It drops into the cannon (the cannon squishes and
// the entry sounds), is pulled to just under its mouth and held there for a
// fire count and a half, then is fired out upward with the smoke, the squish
// and the shot's sound, flies the cannon's range in a straight line and falls
// back under gravity.
TEST_F(EnemyGadgets, TheThrillNeckDropsIntoTheCannonIsHeldAndFiredOutAlongItsAim) {
    EnterStage(a::s38);
    if (HasFatalFailure()) return;
    const Val rider = Only(a::oThrillNeckCannon);
    // Stage 38 has more cannons along its run: the one under the rider.
    const Val cannon = Nearest(a::pCannon, 300);
    ASSERT_TRUE(Alive(rider) && Alive(cannon)) << "stage 38 holds no thrill-neck cannon enemy over a cannon";
    const double cx = V(cannon, x), cy = V(cannon, y);
    ASSERT_EQ(V(cannon, fire_Direction_V), -1) << "the cannon does not aim up";
    ASSERT_EQ(V(cannon, fire_Direction_H), 0);
    const double startY = V(rider, y);

    // It drops onto the cannon and climbs in.
    ASSERT_TRUE(Until([&] { return V(rider, state_CANNON_ID) == V(cannon, id); }, 90))
        << "the thrill-neck never entered the cannon; it is at " << V(rider, x) << "," << V(rider, y) << G().Errors(m_errors);
    EXPECT_GT(V(rider, y), startY) << "it did not drop";
    EXPECT_EQ(V(rider, pause_Action2), 0);
    EXPECT_GT(V(cannon, squish_XScale), 1.2) << "the cannon did not squish on the entry";
    EXPECT_TRUE(gametest::Sounding(a::kSoundCannonEnter)) << "no entry sound";

    // Held: pulled to just under the cannon's mouth and kept there, still,
    // until the shot, a fire count and a half after the entry.
    const double hold = V(cannon, fire_Countdown_Window) * 1.5;
    int held = 0;
    while (V(rider, pause_Action2) == 0 && held < 120) {
        G().Frames(1);
        ++held;
        if (V(rider, pause_Action2) != 0) break;
        EXPECT_EQ(V(rider, speed_V), 0);
        EXPECT_EQ(V(rider, x), cx);
    }
    EXPECT_NEAR(held, hold, 1) << "held for " << held << " frames";

    // The shot, upward along the cannon's aim, with the cannon's range.
    EXPECT_EQ(V(rider, pause_Action2), 1);
    EXPECT_EQ(V(rider, state_CANNON_ID), -4);
    EXPECT_EQ(V(rider, speed_V), -4);
    EXPECT_EQ(V(rider, speed_H), 0);
    EXPECT_EQ(V(rider, fire_Distance_Max), V(cannon, fire_Distance));
    EXPECT_LE(V(rider, y), cy + 5) << "it was not fired from under the cannon's mouth";
    EXPECT_GT(V(cannon, squish_XScale), 1.1) << "the cannon did not squish on the shot";
    EXPECT_TRUE(gametest::Sounding(a::kSoundShot)) << "no shot sound";
    int smoke = 0;
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oEffect)))); k < n; ++k) {
        const Val e = F().Call(fn::instance_find, Obj(a::oEffect), k);
        const double sprite = V(e, sprite_index);
        if ((sprite == a::kSpriteCannonSmokeFront || sprite == a::kSpriteCannonSmokeBack) && V(e, x) == cx) ++smoke;
    }
    EXPECT_EQ(smoke, 2) << "no smoke at the cannon's mouth";

    // Straight up four pixels a frame, until it has flown the range; then
    // gravity takes it back.
    double last = V(rider, y);
    while (V(rider, pause_Action2) == 1) {
        G().Frames(1);
        EXPECT_NEAR(V(rider, y), last - 4, 1e-9);
        EXPECT_EQ(V(rider, x), cx);
        last = V(rider, y);
        if (V(rider, y) < cy - 60) break;
    }
    EXPECT_EQ(V(rider, pause_Action2), 9999) << "it never finished its flight";
    EXPECT_GE(V(rider, fire_Distance), V(rider, fire_Distance_Max));
    const double top = V(rider, y);
    EXPECT_TRUE(Until([&] { return V(rider, y) > top; }, 30)) << "it never fell back";
    EXPECT_GT(V(rider, speed_V), -4) << "gravity did not take it";
    EXPECT_EQ(G().Errors(m_errors), "");
}


// The keys of the default controls.
constexpr int kRight = 39, kJump = 32;

// Stage 13's staunchin stands at the foot of the forest attack pillar behind
// the start, squarely inside its platform: as soon as the pillar has made the
// platform the staunchin strikes it, with its own ring, and the platform
// rises; the strike holds off the next for 60 frames. It strikes the attack
// wheel laid over it too, which spins.
TEST_F(EnemyGadgets, TheStaunchinAtAPillarsFootSetsThePillarOff) {
    EnterStage(a::s13);
    if (HasFatalFailure()) return;
    const Val staunchin = Only(a::oStaunchinFollow);
    ASSERT_TRUE(Alive(staunchin)) << "stage 13 holds no staunchin";
    Val platform(-4.0);
    ASSERT_TRUE(Until([&] { return Alive(platform = Only(a::kPillarPlatformForest)); }, 5))
        << "the forest pillar made no platform";
    const double rest = V(platform, y);
    ASSERT_TRUE(Until([&] { return V(platform, collisionPause) > 0; }, 10))
        << "the staunchin never struck the pillar; it is at " << V(staunchin, x) << "," << V(staunchin, y)
        << G().Errors(m_errors);
    EXPECT_GT(V(staunchin, x), V(platform, bbox_left) + 10);
    EXPECT_LT(V(staunchin, x), V(platform, bbox_right) - 10);
    EXPECT_NEAR(V(platform, collisionPause), 60, 2);
    EXPECT_TRUE(gametest::Sounding(a::kSoundPillarRingStaunchin)) << "no staunchin ring";
    EXPECT_TRUE(gametest::Sounding(a::kPillarSound)) << "the pillar did not start";
    // The platform rises, faster each frame at first.
    double last = V(platform, y);
    for (int k = 0; k < 10; ++k) {
        G().Frames(1);
        EXPECT_LT(V(platform, y), last) << "frame " << k;
        last = V(platform, y);
    }
    EXPECT_LT(last, rest - 5);
    // The attack wheel laid over it spins.
    const Val wheel = Nearest(a::pAttackWheel, V(staunchin, x));
    ASSERT_TRUE(Alive(wheel) && V(wheel, x) < V(platform, bbox_right)) << "no wheel over the staunchin";
    EXPECT_TRUE(Until([&] { return V(wheel, isSpinning) > 0; }, 10)) << "the staunchin did not spin the wheel";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 13's taptap walks towards a player past the exits. A jump onto it
// makes it hop up, harmless, and the bounce coming down on it again knocks it
// away ahead along the floor: it takes the two coins on its way, for the
// player, runs into the floral attack pillar's platform, which it sets off
// with its own ring, and on beyond spins an attack wheel, rings a bell and
// spins an anemometer.
TEST_F(EnemyGadgets, AKnockedTaptapTakesTheCoinsAndSetsThePillarOff) {
    EnterStage(a::s13);
    if (HasFatalFailure()) return;
    const Val taptap = Only(a::oTaptap);
    ASSERT_TRUE(Alive(taptap)) << "stage 13 holds no taptap";
    std::vector<Val> coins;
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oCoin)))); k < n; ++k) {
        const Val coin = F().Call(fn::instance_find, Obj(a::oCoin), k);
        if (V(coin, object_index) == a::oCoin && V(coin, x) > V(taptap, x)) coins.push_back(coin);
    }
    ASSERT_EQ(coins.size(), 2u) << "no coins ahead of the taptap";
    Val platform(-4.0);
    ASSERT_TRUE(Until([&] { return Alive(platform = Only(a::kPillarPlatformFloral)); }, 5))
        << "the floral pillar made no platform";
    const double rest = V(platform, y);
    const Val p = First(a::kPlayerOne);

    // Past the exits, then a wait for the taptap coming on.
    IO_OnKeyDown(kRight, 0, false);
    const bool there = Until([&] { return V(p, x) >= 480; }, 300);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(there) << "the walk never passed the exits" << PlayAt(m_errors);
    ASSERT_TRUE(Until([&] { return V(taptap, bbox_left) - V(p, bbox_right) < 20; }, 240))
        << "the taptap never came; it is at " << V(taptap, x) << PlayAt(m_errors);
    EXPECT_EQ(V(taptap, isActive), 0);
    // The jump lands on it: it hops, harmless for a while; the bounce off it
    // comes down on it again and knocks it away ahead.
    IO_OnKeyDown(kJump, 0, false);
    const bool stomped = Until([&] { return V(taptap, isActive) > 0; }, 90);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(stomped) << "the jump never landed on the taptap at " << V(taptap, x) << PlayAt(m_errors);
    EXPECT_LE(V(taptap, isActive), 300);
    EXPECT_EQ(V(taptap, dealsDamage), 0) << "the hopping taptap still hurts";
    ASSERT_TRUE(Until([&] { return V(taptap, isActive) == 9999; }, 90))
        << "the bounce never knocked the taptap away; it is at " << V(taptap, x) << " active "
        << V(taptap, isActive) << PlayAt(m_errors);
    EXPECT_GT(V(taptap, speed_H), 2) << "it was not knocked ahead";
    const double playerX = V(p, x);

    // The coins, taken as it passes them, well ahead of the player.
    ASSERT_TRUE(Until([&] { return !Alive(coins[0]) && !Alive(coins[1]); }, 60))
        << "the taptap did not take the coins; it is at " << V(taptap, x) << PlayAt(m_errors);
    EXPECT_LT(V(p, x), playerX + 60) << "the player came to the coins";
    // The pillar, struck from inside its platform.
    ASSERT_TRUE(Until([&] { return V(platform, collisionPause) > 0; }, 60))
        << "the taptap never struck the pillar; it is at " << V(taptap, x) << PlayAt(m_errors);
    EXPECT_GT(V(taptap, x), V(platform, bbox_left) + 10);
    EXPECT_TRUE(gametest::Sounding(a::kSoundPillarRingTaptap)) << "no taptap ring";
    EXPECT_TRUE(Until([&] { return V(platform, y) < rest - 5; }, 30)) << "the platform did not rise";
    // On beyond: the attack wheel spins, the bell rings and the anemometer
    // spins faster as the taptap passes each.
    const Val wheel = Nearest(a::pAttackWheel, V(platform, bbox_right));
    const Val bell = Only(a::oBell), vane = Only(a::oAnemometer);
    ASSERT_TRUE(Alive(wheel) && Alive(bell) && Alive(vane)) << "no wheel, bell and anemometer beyond the pillar";
    const double vaneSpeed = V(vane, image_speed);
    EXPECT_TRUE(Until([&] { return V(wheel, isSpinning) > 0; }, 30)) << "the taptap did not spin the wheel";
    EXPECT_TRUE(Until([&] { return V(bell, image_index) >= 1; }, 30)) << "the taptap did not ring the bell";
    EXPECT_TRUE(gametest::Sounding(a::kSoundBell)) << "no bell";
    EXPECT_TRUE(Until([&] { return V(vane, image_speed) > vaneSpeed; }, 30))
        << "the taptap did not spin the anemometer; it is at " << V(taptap, x);
    // The player walks on and comes up against the wheel itself.
    IO_OnKeyDown(kRight, 0, false);
    const bool reached = Until([&] { return V(p, bbox_right) >= V(wheel, bbox_left); }, 400);
    IO_OnKeyUp(kRight, 0);
    EXPECT_TRUE(reached) << "the player never came to the wheel; it is at " << V(p, x) << PlayAt(m_errors);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 15's path swooper hovers just over the floor past the exits, its
// path marker turned to the left. A player who comes in line ahead of it sets
// it off: it winds up for 24 frames where it is, then charges left along the
// floor, gaining a quarter pixel a frame up to 2.65 px a frame and keeping
// its height, and leaves its first trail shot behind it 9 frames after it
// reached full speed.
TEST_F(EnemyGadgets, ThePathSwooperChargesLeftAlongTheFloorAtAPlayerInLine) {
    EnterStage(a::s15);
    if (HasFatalFailure()) return;
    const Val swooper = Only(a::kPathSwooper);
    ASSERT_TRUE(Alive(swooper)) << "stage 15 holds no path swooper";
    const Val p = First(a::kPlayerOne);
    IO_OnKeyDown(kRight, 0, false);
    const bool seen = Until([&] { return V(swooper, InProximity) >= 1; }, 400);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(seen) << "the swooper never saw the player; it is at " << V(swooper, x) << PlayAt(m_errors);
    EXPECT_EQ(V(swooper, move_Direction), 1) << "the marker did not set it along the floor";
    EXPECT_EQ(V(swooper, move_Distance), -1) << "the marker did not turn it left";
    EXPECT_LT(V(p, x), V(swooper, x));
    EXPECT_LT(V(swooper, x) - V(p, x), 140);
    const double x0 = V(swooper, x), y0 = V(swooper, y);

    // The wind-up, where it is.
    int wound = 0;
    bool windUpSound = false;
    while (V(swooper, InProximity) == 1 && wound < 40) {
        EXPECT_EQ(V(swooper, x), x0);
        EXPECT_EQ(V(swooper, speed_H), 0);
        G().Frames(1);
        if (++wound == 1) windUpSound = gametest::Sounding(a::kSoundChargeStart);
    }
    EXPECT_NEAR(wound, 24, 1) << "wound up for " << wound << " frames";
    EXPECT_TRUE(windUpSound) << "no wind-up sound";
    EXPECT_TRUE(gametest::Sounding(a::kSoundDash)) << "no charge sound";
    // The charge, to the left only.
    double last = V(swooper, speed_H);
    int rising = 0;
    while (V(swooper, InProximity) == 2 && rising < 20) {
        G().Frames(1);
        ++rising;
        if (V(swooper, InProximity) == 2) EXPECT_NEAR(V(swooper, speed_H), last - 0.25, 1e-9);
        last = V(swooper, speed_H);
    }
    EXPECT_EQ(V(swooper, InProximity), 3) << "it never reached full speed";
    EXPECT_EQ(V(swooper, speed_H), -2.65);
    EXPECT_EQ(V(swooper, speed_V), 0);
    const int shots0 = int(ToReal(F().Call(fn::instance_number, Obj(a::kSelfHurting))));
    int firstShot = -1;
    for (int k = 0; k < 12; ++k) {
        const double before = V(swooper, x);
        G().Frames(1);
        EXPECT_NEAR(V(swooper, x), before - 2.65, 1e-3) << "frame " << k;
        EXPECT_EQ(V(swooper, y), y0) << "frame " << k;
        if (firstShot < 0 && int(ToReal(F().Call(fn::instance_number, Obj(a::kSelfHurting)))) > shots0) firstShot = k;
    }
    EXPECT_LT(V(swooper, x), x0 - 30);
    EXPECT_NEAR(firstShot, 9, 1) << "no trail shot came in time";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 27's ice shooter (region 2) drops to the floor ahead of a player who
// has run up to it and fires its breaking shots to the right; a shot that
// flies on, in view, into the room's right wall dies there as an enemy dies:
// it is gone, a grey death actor of its kind takes its place showing the
// sprite the shot was shown with, and the shot's death sound plays. The
// shot's sprite table holds a single region row, read here at its
// shooter's region 2: no runtime error.
TEST_F(EnemyGadgets, TheIceShootersShotDiesAgainstTheWall) {
    EnterStage(a::s27);
    if (HasFatalFailure()) return;
    const Val player = F().Call(fn::instance_find, Obj(a::kPlayerOne), 0);
    // Run up to just short of the shooter, where the view shows the room's
    // right wall, and stand.
    IO_OnKeyDown(kRightKey, 0, false);
    IO_Poll();
    const bool ran = Until([&] { return V(player, x) >= 950; }, 450);
    IO_OnKeyUp(kRightKey, 0);
    IO_Poll();
    ASSERT_TRUE(ran) << "the player never reached the shooter; it is at " << V(player, x) << G().Errors(m_errors);

    // The first shot flies on to the wall, 16 pixels inside the room's edge.
    Val shot(-4.0);
    ASSERT_TRUE(Until([&] {
        shot = Only(a::kBreakingShot);
        return Alive(shot) && V(shot, x) > 1150;
    }, 300)) << "no shot flew towards the wall" << G().Errors(m_errors);
    EXPECT_EQ(V(shot, regionVariant), 2);
    double lastX = V(shot, x), sprite = V(shot, sprite_index);
    ASSERT_TRUE(Until([&] {
        if (!Alive(shot)) return true;
        lastX = V(shot, x);
        sprite = V(shot, sprite_index);
        return false;
    }, 200)) << "the shot is still flying, at " << V(shot, x);
    EXPECT_GT(lastX, 1230) << "the shot was gone before it reached the wall";

    // Its death actor, grey, showing the shot's sprite, and its sound.
    Val death(-4.0);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::pEnemyDeath)))); k < n; ++k) {
        const Val d = F().Call(fn::instance_find, Obj(a::pEnemyDeath), k);
        if (V(d, inheritedObject) == a::kBreakingShot) death = d;
    }
    ASSERT_TRUE(Alive(death)) << "the shot left no death actor" << G().Errors(m_errors);
    EXPECT_EQ(V(death, sprite_index), sprite);
    EXPECT_GE(sprite, 0);
    EXPECT_EQ(V(death, image_blend), ToReal(F().Call(fn::make_colour_hsv, 0, 0, 140)));
    EXPECT_TRUE(gametest::Sounding(a::kSoundDeathBreakingShot)) << "no death sound";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 23, a few steps in: the stacking jumper ahead on the floor jumps at
// once, then stands out half its window, winds up with its wind-up sound and
// jumps again with its jump sound; the dropper hanging behind the start
// shows its petals (with their sound) as it waits at the top, drops with its
// sound, rests at the bottom one frame less than its window, and rises back.
TEST_F(EnemyGadgets, StageTwentyThreesStackingJumperWindsUpAndJumpsAndItsDropperDrops) {
    EnterStage(a::s23);
    if (HasFatalFailure()) return;
    const Val jumper = Only(a::kStackingJumper);
    const Val dropper = Only(a::kDropper);
    ASSERT_TRUE(Alive(jumper) && Alive(dropper)) << "stage 23 holds no stacking jumper and dropper";
    Hold(kRightKey, 10);
    const double floorY = V(jumper, y);
    // What is seen and heard, frame by frame: -1 until it happens.
    int windUpAt = -1, windUpSoundAt = -1, jumpAt = -1, jumpSoundAt = -1, highAt = -1;
    int petalsAt = -1, petalsSoundAt = -1, dropAt = -1, dropSoundAt = -1, riseAt = -1;
    double top = 0, bottom = 0;
    // Frames that end with the dropper at its lowest place.
    int restFrames = 0;
    for (int n = 0; n < 300 && (highAt < 0 || riseAt < 0); ++n) {
        G().Frames(1);
        if (windUpAt < 0 && V(jumper, pause_Action3) > 0) {
            windUpAt = n;
            EXPECT_EQ(V(jumper, pause_Action3), 30);
            EXPECT_LT(V(jumper, y), floorY + 1) << "it wound up off the ground";
        }
        if (windUpAt >= 0 && windUpSoundAt < 0 && gametest::Sounding(a::kSoundStackerWindUpB)) windUpSoundAt = n;
        if (windUpSoundAt >= 0 && jumpAt < 0 && V(jumper, speed_V) < -2) {
            jumpAt = n;
            if (gametest::Sounding(a::kSoundStackerJumpB)) jumpSoundAt = n;
            EXPECT_EQ(V(jumper, pause_Action), V(jumper, pause_Action_Window) * 0.5);
        }
        if (jumpAt >= 0 && highAt < 0 && V(jumper, y) < floorY - 30) highAt = n;
        if (petalsAt < 0 && V(dropper, isDropping) > 0 && Alive(V(dropper, petals))) {
            petalsAt = n;
            top = V(dropper, y);
        }
        if (petalsAt >= 0 && petalsSoundAt < 0 && gametest::Sounding(a::kSoundPetalsAppear)) petalsSoundAt = n;
        if (petalsAt >= 0 && dropAt < 0 && V(dropper, y) > top + 60) {
            dropAt = n;
            bottom = V(dropper, y);
        }
        if (petalsAt >= 0 && dropSoundAt < 0 && gametest::Sounding(a::kSoundDeathDropper)) dropSoundAt = n;
        if (dropAt >= 0 && V(dropper, y) > bottom) {
            bottom = V(dropper, y);
            restFrames = 1;
        } else if (dropAt >= 0 && V(dropper, y) == bottom) {
            ++restFrames;
        }
        if (dropAt >= 0 && riseAt < 0 && V(dropper, y) < bottom - 10) riseAt = n;
    }
    EXPECT_GE(windUpAt, 0) << "the jumper never wound up";
    EXPECT_GE(windUpSoundAt, 0) << "no wind-up sound";
    EXPECT_GE(jumpAt, 0) << "no jump after the wind-up";
    EXPECT_EQ(jumpSoundAt, jumpAt) << "no jump sound";
    EXPECT_GE(highAt, 0) << "the jump stayed low";
    EXPECT_GE(petalsAt, 0) << "the dropper showed no petals";
    EXPECT_GE(petalsSoundAt, 0) << "no petals sound";
    EXPECT_GE(dropAt, 0) << "the dropper never dropped";
    EXPECT_GE(dropSoundAt, 0) << "no drop sound";
    EXPECT_GE(riseAt, 0) << "the dropper never rose back";
    // Its bottom wait counts up from minus its window; the frame the count
    // reaches -1 is already the first frame of the rise.
    EXPECT_EQ(restFrames, V(dropper, pause_Action_Window) - 1) << "the dropper rested at the bottom too long or too short";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 24: the walker behind the start walks up to the standing player and
// into it, and the player is not hurt; the slow dropper
// hanging over the walker sinks under a pixel a frame with its drop sound and
// waits at the bottom nearly twice its window.
TEST_F(EnemyGadgets, StageTwentyFoursWalkerDoesNoHarmAndItsSlowDropperSinks) {
    EnterStage(a::s24);
    if (HasFatalFailure()) return;
    const Val walker = Only(a::kEnemyNoSplash);
    const Val dropper = Only(a::kChosenDropperA);
    ASSERT_TRUE(Alive(walker) && Alive(dropper)) << "stage 24 holds no walker and slow dropper";
    const Val player = F().Call(fn::instance_find, Obj(a::kPlayerOne), 0);

    // The slow drop, with its sound as it starts.
    const double top = V(dropper, y);
    ASSERT_TRUE(Until([&] { return V(dropper, y) > top; }, 60)) << "the slow dropper never sank" << G().Errors(m_errors);
    EXPECT_TRUE(gametest::Sounding(a::kDropSound)) << "no drop sound";
    double last = V(dropper, y);
    for (int n = 0; n < 20; ++n) {
        G().Frames(1);
        EXPECT_LT(V(dropper, y) - last, 1) << "it fell fast";
        EXPECT_GE(V(dropper, y), last) << "it rose mid-drop";
        last = V(dropper, y);
    }

    // The walker walks up to the player and into it.
    // Timed from a frame it steps at the player with a gap between their
    // boxes: where the player's box reaches back near the walker's start,
    // the walker bumps it and turns first, and is waited for to come back.
    double was = V(walker, x);
    ASSERT_TRUE(Until([&] {
        const bool stepping = V(walker, speed_H) > 1 && V(walker, x) > was;
        was = V(walker, x);
        return stepping && V(player, bbox_left) - V(walker, bbox_right) > 8;
    }, 600)) << "the walker never walked";
    const double from = V(walker, x);
    G().Frames(10);
    EXPECT_GT(V(walker, x) - from, 5) << "the walker does not walk up to the player";
    EXPECT_EQ(V(walker, dealsDamage), 0);
    const bool met = Until([&] { return V(walker, bbox_right) >= V(player, bbox_left); }, 120);
    bool hurt = false;
    for (int n = 0; n < 10 && met; ++n) {
        G().Frames(1);
        hurt = hurt || V(player, invincibility) > 0 || IsTrue(F().Of(player)[isDying]);
    }
    ASSERT_TRUE(met) << "the walker never reached the player; it is at " << V(walker, x) << ", the player at " << V(player, x);
    EXPECT_FALSE(hurt) << "the walker hurt the player";

    // At the bottom it waits nearly twice its window.
    ASSERT_TRUE(Until([&] { return V(dropper, isDropping) < 0; }, 300)) << "the slow dropper never reached its bottom";
    EXPECT_EQ(V(dropper, isDropping), V(dropper, pause_Action_Window) * -1.9);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 25: the bumper stands on the floor behind the start. A walk back
// into it bumps the player: it recoils, turned away from the bumper and
// pushed off the way it now faces, with the bump's sound, and is not hurt.
TEST_F(EnemyGadgets, StageTwentyFivesBumperBumpsThePlayerAwayUnhurt) {
    EnterStage(a::s25);
    if (HasFatalFailure()) return;
    const Val bumper = Only(a::kBumper);
    ASSERT_TRUE(Alive(bumper)) << "stage 25 holds no bumper";
    const Val player = F().Call(fn::instance_find, Obj(a::kPlayerOne), 0);
    const double health = ToReal(F().global[g::player_HP]);
    bool hurt = false;
    auto hurtNow = [&] { return ToReal(F().global[g::player_HP]) < health || IsTrue(F().Of(player)[isDying]); };
    IO_OnKeyDown(kLeftKey, 0, false);
    const bool met = Until([&] {
        hurt = hurt || hurtNow();
        return V(player, state) == 3;
    }, 400);
    IO_OnKeyUp(kLeftKey, 0);
    ASSERT_TRUE(met) << "the bumper never bumped the player; it is at " << V(bumper, x) << ", the player at "
                     << V(player, x) << G().Errors(m_errors);
    EXPECT_TRUE(gametest::Sounding(a::kSoundBumpPlayer)) << "no bump sound";
    EXPECT_EQ(V(player, object_Direction), 1) << "the player did not turn away from the bumper";
    EXPECT_GT(V(player, accel_Attack), 0) << "the bump did not push the player away";
    const double from = V(player, x);
    for (int n = 0; n < 10; ++n) {
        G().Frames(1);
        hurt = hurt || hurtNow();
    }
    EXPECT_GT(V(player, x), from + 5) << "the player was not pushed away";
    EXPECT_FALSE(hurt) << "the bumper hurt the player";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
