// Stage gadgets run in the runner on the game's stand-in package, each with
// a scripted player or actor in a small room: buckets boarded, bounced off,
// crashed and held back; the current speeding up and slowing down; conveyors
// carrying actors; bubbles finding their surface; saws settling; the star's
// effects; the stage markers.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "tests/game/ScriptSwap.h"
#include "tests/game/StageDraw.h"

KWL_BUILTIN(event_perform_object);

namespace {

std::vector<double> g_heard;

}  // namespace

KWL_ROUTINE_NAMED(gadgettest_sfx_Play, "gadgettest_sfx_Play", 9) {
    g_heard.push_back(ToReal(arg(0)));
    Return(-1);
}
KWL_ROUTINE_NAMED(gadgettest_quiet, "gadgettest_quiet", 16) {}
KWL_ROUTINE_NAMED(gadgettest_attack_lands, "gadgettest_attack_lands", 4) { Return(1); }
namespace {
// What the despawn zone asked of its targets: the target and the argument,
// -2 for a respawn.
std::vector<std::pair<double, double>> g_spawns;
}  // namespace
KWL_ROUTINE_NAMED(gadgettest_spawn_out, "gadgettest_spawn_out", 1) {
    g_spawns.push_back({ToReal(self[id]), ToReal(arg(0))});
}
KWL_ROUTINE_NAMED(gadgettest_spawn_in, "gadgettest_spawn_in", 1) { g_spawns.push_back({ToReal(self[id]), -2}); }
namespace {
// Projectiles that ran their own impact reaction.
int g_impacts = 0;
}  // namespace
KWL_ROUTINE_NAMED(gadgettest_impact, "gadgettest_impact", 4) { ++g_impacts; }

namespace {

using gametest::ScriptSwap;

class Gadgets : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        g_heard.clear();
        m_swaps.push_back(std::make_unique<ScriptSwap>(sfx_Play, gadgettest_sfx_Play));
        m_swaps.push_back(std::make_unique<ScriptSwap>(gamepad_Vibrate, gadgettest_quiet));
        Manager();
        PlainPlayerFrame();
        global[g::layer_Objects] = 0;
        global[g::gameplay_Player_Multi] = 0;
        global[g::gameplay_Player_Solo] = 1;
        global[g::option_Controls_Multiplayer] = 0;
    }
    void TearDown() override {
        m_swaps.clear();
        StageDraw::TearDown();
    }
    Val Boxed(double x, double y, int32_t object) {
        Val inst = Create(x, y, object);
        Of(inst)[sprite_index] = Spr(kBox);
        Of(inst)[mask_index] = Spr(kBox);
        return inst;
    }
    // The object's collision event with `with`, run on self with other the
    // touching instance.
    void Touch(const Val& self, int32_t object, const Val& touching, int32_t with) {
        for (auto outer : frame->With(touching)) {
            for (auto each : frame->With(self)) frame->Call(event_perform_object, Obj(object), 4, Obj(with));
        }
    }
    void Event(const Val& inst, int type, int number) {
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, type, number);
    }
    void Recreate(const Val& inst) { Event(inst, 0, 0); }
    void AnimationEnd(const Val& inst) { Event(inst, 7, 7); }
    size_t Heard(int32_t sound) { return size_t(std::count(g_heard.begin(), g_heard.end(), double(sound))); }
    double Count(int32_t object) { return Real(frame->Call(instance_number, Obj(object))); }
    bool Is(const Val& v, int32_t kind, int32_t index) { return Eq(v, kwl::Frame::AssetRef(kind, index)); }
    // A player character with a 16 x 16 box, falling at speedV.
    Val Rider(double x, double y, double speedV) {
        Val p = Player(x, y, 0);
        Of(p)[mask_index] = Spr(kBox);
        Of(p)[speed_V] = speedV;
        Of(p)[gravity_Strength] = 0.27;
        Of(p)[object_Width] = 16;
        Of(p)[object_Height] = 16;
        Of(p)[object_Direction] = 1;
        Of(p)[isDead] = 0;
        Of(p)[state_BUCKET_ID] = -4;
        Of(p)[sfx_Action] = -1;
        return p;
    }
    bool InBucket(const Val& p) { return IsTrue(On(p, check_State_BUCKET, undefined)); }
    std::vector<std::unique_ptr<ScriptSwap>> m_swaps;
};

// ---- the rideable bucket ----

TEST_F(Gadgets, ABucketMakesItsBackImageAndSailAndRemovesThemWithItself) {
    Val bucket = Boxed(100, 100, a::oBucket);
    Val back = Of(bucket)[backImage];
    Val sail = Of(bucket)[sailImage];
    EXPECT_TRUE(Is(Of(back)[object_index], REF_OBJECT, a::kBucketBack));
    EXPECT_TRUE(Is(Of(sail)[object_index], REF_OBJECT, a::oBucket_Sail));
    EXPECT_EQ(V(back, depth), 2);
    EXPECT_EQ(V(sail, depth), 1);
    for (auto each : frame->With(bucket)) frame->Call(fn::instance_destroy);
    EXPECT_FALSE(Active(back));
    EXPECT_FALSE(Active(sail));
}

// Feet in the upper three quarters board; a fast landing splashes; moving up
// leaves the bucket; a first boarding with a current running plays the
// current's sound, without one it only marks the bucket active.
TEST_F(Gadgets, APlayerBoardsABucketFromAboveAndLeavesItMovingUp) {
    struct Case {
        const char* name;
        double y, speedV, current;
        bool boards;
        size_t landing, currentSound;
    } cases[] = {
        {"soft landing, no current", 90, 0.5, 0, true, 0, 0},
        {"hard landing, current", 90, 0.81, 1, true, 1, 1},
        {"feet too low", 101, 0.5, 0, false, 0, 0},
        {"moving up", 90, -1, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        g_heard.clear();
        global[g::activeBucket] = 0;
        global[g::water_Speed_H] = c.current;
        Val bucket = Boxed(100, 100, a::oBucket);
        Val p = Rider(100, c.y, c.speedV);
        if (c.speedV < 0) On(p, set_State_BUCKET, undefined, bucket);
        Touch(bucket, a::oBucket, p, a::pPlayer);
        EXPECT_EQ(InBucket(p), c.boards) << c.name;
        if (c.boards) {
            EXPECT_TRUE(Eq(Of(p)[state_BUCKET_ID], bucket)) << c.name;
            EXPECT_EQ(G(g::activeBucket), 1) << c.name;
            EXPECT_EQ(V(bucket, speed_V), 0.5) << c.name;
        } else if (c.speedV >= 0) {
            EXPECT_EQ(G(g::activeBucket), 0) << c.name;
        }
        EXPECT_EQ(Heard(a::kSoundBucketLanding), c.landing) << c.name;
        EXPECT_EQ(Heard(a::kSoundBucketCurrent), c.currentSound) << c.name;
        for (auto each : frame->With(p)) frame->Call(fn::instance_destroy);
        for (auto each : frame->With(bucket)) frame->Call(fn::instance_destroy);
    }
}

// The ride's state a touch of the bucket leaves: a rider going on with a
// ride its stop marker stopped keeps it stopped; a fresh boarding starts a
// new ride, after which the marker's stop is forgotten; a rider going on
// with any other ride makes it active, a ride a partner left (its landing
// outside the bucket, or its ground pound, sets 2) among them.
TEST_F(Gadgets, ARideStoppedByItsMarkerStaysStoppedUntilANewBoarding) {
    struct Case {
        const char* name;
        bool aboard, byMarker;
        double before, after;
    } cases[] = {
        {"stopped by its marker, rider aboard", true, true, 1, 2},
        {"stopped by its marker, fresh boarding", false, true, 1, 1},
        {"left by a partner, rider aboard", true, false, 2, 1},
        {"crashed ride, rider aboard", true, false, -1, 1},
        {"no ride, rider aboard", true, false, 0, 1},
    };
    for (const Case& c : cases) {
        global[g::water_Speed_H] = 2;
        Val bucket = Boxed(100, 100, a::oBucket);
        Val p = Rider(100, 90, 0.5);
        Of(p)[isPlayer] = 1;
        if (c.aboard) On(p, set_State_BUCKET, undefined, bucket);
        global[g::activeBucket] = c.before;
        Val stop = Boxed(100, 90, a::oStopActiveBucket);
        if (c.byMarker) {
            Touch(stop, a::oStopActiveBucket, p, a::pPlayer);
            ASSERT_EQ(G(g::activeBucket), 2) << c.name << ": the marker did not stop the ride";
        }
        Touch(bucket, a::oBucket, p, a::pPlayer);
        EXPECT_TRUE(InBucket(p)) << c.name;
        EXPECT_EQ(G(g::activeBucket), c.after) << c.name;
        // The ride going on, a partner leaves it: the rider's next touch
        // takes it up again unless the marker's stop still holds.
        if (c.after == 1) {
            global[g::activeBucket] = 2;
            Touch(bucket, a::oBucket, p, a::pPlayer);
            EXPECT_EQ(G(g::activeBucket), 1) << c.name << ", then left by a partner";
        }
        for (auto each : frame->With(stop)) frame->Call(fn::instance_destroy);
        for (auto each : frame->With(p)) frame->Call(fn::instance_destroy);
        for (auto each : frame->With(bucket)) frame->Call(fn::instance_destroy);
    }
}

TEST_F(Gadgets, ASideAttackStickingOutOfTheBucketBouncesOff) {
    Val bucket = Boxed(100, 100, a::oBucket);
    Val p = Rider(110, 90, 1);
    Of(p)[state] = 17;
    Of(p)[object_Direction] = -1;
    Of(p)[accel_Attack_Max] = 3;
    Touch(bucket, a::oBucket, p, a::pPlayer);
    EXPECT_FALSE(InBucket(p));
    EXPECT_DOUBLE_EQ(V(p, accel_Move), -1.45);
    EXPECT_DOUBLE_EQ(V(p, accel_Run), -0.9);
    EXPECT_DOUBLE_EQ(V(p, accel_Attack), -3);
    EXPECT_EQ(Heard(a::kSoundThrowStrike), 1u);
    EXPECT_EQ(Heard(a::kSoundShell), 1u);
}

// A thrown partner slides 2 pixels a frame onto the centre line and snaps
// once within 3; one arriving beside the rim bounces back.
TEST_F(Gadgets, AThrownPartnerLandsInTheBucketOrBouncesOffItsRim) {
    Val bucket = Boxed(100, 100, a::oBucket);
    Val thrower = Rider(40, 40, 0);
    Of(thrower)[substate_THROW_PLAYER] = 1;
    Val partner = Rider(90, 92, 1);
    Of(partner)[isPlayer] = 0;
    Of(partner)[otherPlayer] = thrower;
    Of(partner)[speed_H] = 1;
    Touch(bucket, a::oBucket, partner, a::pPlayer);
    EXPECT_TRUE(InBucket(partner));
    EXPECT_EQ(V(partner, x), 92);
    EXPECT_EQ(V(partner, y), 94);
    EXPECT_EQ(V(partner, speed_V), 0);
    for (int n = 0; n < 4; ++n) Touch(bucket, a::oBucket, partner, a::pPlayer);
    EXPECT_EQ(V(partner, x), 100);  // 98 is within 3 of the centre line: snapped
    EXPECT_EQ(V(partner, speed_H), 0);
    EXPECT_EQ(V(partner, y), 104);  // 102 is within 3 of 100 + 16 / 2 - 4

    Val rim = Rider(87, 92, 1);
    Of(rim)[isPlayer] = 0;
    Of(rim)[otherPlayer] = thrower;
    Of(rim)[speed_H] = 2;
    Touch(bucket, a::oBucket, rim, a::pPlayer);
    EXPECT_EQ(V(rim, speed_H), -2);
    EXPECT_FALSE(InBucket(rim));

    Of(thrower)[substate_THROW_PLAYER] = 0;
    Touch(bucket, a::oBucket, partner, a::pPlayer);
    EXPECT_FALSE(InBucket(partner));
}

// Only the bucket whose event runs first breaks, and only when nobody
// rides it; the crash ends an active ride's current.
TEST_F(Gadgets, CrashingBucketsBreakOnlyAnEmptyOne) {
    Val first = Boxed(100, 100, a::oBucket);
    Val second = Boxed(110, 100, a::oBucket);
    global[g::activeBucket] = 1;
    Touch(first, a::oBucket, second, a::oBucket);
    Touch(second, a::oBucket, first, a::oBucket);
    EXPECT_FALSE(Active(first));
    EXPECT_TRUE(Active(second));
    EXPECT_EQ(G(g::activeBucket), -1);

    Val ridden = Boxed(200, 100, a::oBucket);
    Val p = Rider(200, 90, 0.5);
    Touch(ridden, a::oBucket, p, a::pPlayer);
    for (auto each : frame->With(Obj(a::oBucket))) frame->self[collisionPause] = 0;
    Touch(ridden, a::oBucket, second, a::oBucket);
    EXPECT_TRUE(Active(ridden));
}

TEST_F(Gadgets, AStopMarkerPushesTheBucketAndThePlayersBack) {
    Val bucket = Boxed(100, 100, a::oBucket);
    Val p = Rider(60, 60, 0);
    Boxed(114, 100, a::kSolidFamily);
    Val marker = Boxed(110, 100, a::oStopPlayer_Bucket);
    Touch(bucket, a::oBucket, marker, a::oStopPlayer_Bucket);
    EXPECT_EQ(V(bucket, x), 99);
    EXPECT_EQ(V(p, x), 59);
}

// ---- the sail and the current ----

TEST_F(Gadgets, TheSailUnfurlsOnceThenLoops) {
    Val sail = Create(0, 0, a::oBucket_Sail);
    Of(sail)[sprite_index] = Spr(a::kSpriteSailFurled);
    Of(sail)[image_index] = 3;
    AnimationEnd(sail);
    EXPECT_TRUE(Is(Of(sail)[sprite_index], REF_SPRITE, a::kSpriteSailSet));
    EXPECT_EQ(V(sail, image_index), 0);
    Of(sail)[sprite_index] = Spr(kBox);
    AnimationEnd(sail);
    EXPECT_TRUE(Is(Of(sail)[sprite_index], REF_SPRITE, kBox));
}

TEST_F(Gadgets, TheCurrentRisesWhileABucketIsActiveAndFallsToItsFloor) {
    Create(0, 0, a::oBucketSpeed);
    EXPECT_DOUBLE_EQ(G(g::water_Speed_H), 0.01);
    global[g::activeBucket] = 0;
    Step(5);
    EXPECT_DOUBLE_EQ(G(g::water_Speed_H), 0.01);
    global[g::activeBucket] = 1;
    Step(89);
    EXPECT_LT(G(g::water_Speed_H), 2.25);
    Step(1);
    EXPECT_NEAR(G(g::water_Speed_H), 2.26, 1e-9);
    Step(5);
    EXPECT_NEAR(G(g::water_Speed_H), 2.26, 1e-9);
    global[g::pause_All] = 1;
    global[g::activeBucket] = -1;
    Step(3);
    EXPECT_NEAR(G(g::water_Speed_H), 2.26, 1e-9);
    global[g::pause_All] = 0;
    Step(1);
    EXPECT_NEAR(G(g::water_Speed_H), 2.235, 1e-9);
    Step(40);
    EXPECT_LE(G(g::water_Speed_H), 1.9575);
    EXPECT_GT(G(g::water_Speed_H), 1.9575 - 0.025);
}

// ---- conveyors ----

TEST_F(Gadgets, AConveyorTakesItsDirectionAndBeltFromItsPlacedScale) {
    struct Case {
        double xscale, direction;
        int32_t sprite;
    } cases[] = {{1, 1, a::kSpriteConveyorRight}, {-2, -1, a::kSpriteConveyorLeft}, {0, 0, a::kSpriteConveyorLeft}};
    for (const Case& c : cases) {
        Val belt = Create(0, 0, a::oConveyor);
        Of(belt)[image_xscale] = c.xscale;
        Recreate(belt);
        EXPECT_EQ(V(belt, object_Direction), c.direction) << c.xscale;
        EXPECT_EQ(V(belt, scrollSpeed), 1.5) << c.xscale;
        EXPECT_TRUE(Is(Of(belt)[sprite_index], REF_SPRITE, c.sprite)) << c.xscale;
    }
}

// Players on the ground are carried and told the belt velocity, also when a
// wall stops them; animating or airborne players only when riding the
// Vorido; enemies without the wall probe, only when spawned and able to
// collide; other actors by their onGround.
TEST_F(Gadgets, AConveyorCarriesWhatStandsOnIt) {
    Val belt = Boxed(100, 100, a::oConveyor);
    Of(belt)[image_xscale] = -1;
    Recreate(belt);
    struct Case {
        const char* name;
        double kind, onGround, animating;
        bool vorido, wall, enemyReady;
        double dx, conveyor;
    } cases[] = {
        {"player on the ground", 5, 1, 0, false, false, false, -1.5, -1.5},
        {"player against a wall", 5, 1, 0, false, true, false, 0, -1.5},
        {"player animating", 5, 1, 1, false, false, false, 0, 0},
        {"player in the air", 5, 0, 0, false, false, false, 0, 0},
        {"player on the Vorido in the air", 5, 0, 1, true, false, false, -1.5, -1.5},
        {"enemy ready, by a wall", 2, 1, 0, false, true, true, -1.5, 0},
        {"enemy not spawned", 2, 1, 0, false, false, false, 0, 0},
        {"object on the ground", 4, 1, 0, false, false, false, -1.5, 0},
        {"object against a wall", 4, 1, 0, false, true, false, 0, 0},
        {"platform in the air", 6, 0, 0, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        Val wall = c.wall ? Boxed(86, 100, a::pCollision_Solid) : Val(-4);
        Val actor = Rider(100, 100, 0);
        Of(actor)[actorType] = c.kind;
        Of(actor)[onGround] = c.onGround;
        Of(actor)[isAnimating] = c.animating;
        Of(actor)[state_MOUNT_ID] = c.vorido ? Obj(a::oVorido) : Val(-4);
        Of(actor)[canCollide] = 1;
        Of(actor)[isSpawned] = c.enemyReady ? 1 : 0;
        Of(actor)[waitUntilInView] = 0;
        Touch(belt, a::oConveyor, actor, a::pActor);
        EXPECT_DOUBLE_EQ(V(actor, x) - 100, c.dx) << c.name;
        EXPECT_DOUBLE_EQ(V(actor, isConveyor), c.conveyor) << c.name;
        for (auto each : frame->With(actor)) frame->Call(fn::instance_destroy);
        if (c.wall) {
            for (auto each : frame->With(wall)) frame->Call(fn::instance_destroy);
        }
    }
    global[g::pause_All] = 1;
    Val paused = Rider(100, 100, 0);
    Of(paused)[actorType] = 5;
    Of(paused)[onGround] = 1;
    Touch(belt, a::oConveyor, paused, a::pActor);
    EXPECT_EQ(V(paused, x), 100);
    Val statue = Boxed(100, 100, a::oHelperStatue_Vorido);
    Of(statue)[onGround] = 1;
    double before = V(statue, x);
    Touch(belt, a::oConveyor, statue, a::pHelperStatue);
    EXPECT_DOUBLE_EQ(V(statue, x), before - 1.5);
}

// Each marker scales the belt by the mean of its absolute scales and goes;
// the batcher animates the belt at the scaled rate.
TEST_F(Gadgets, SpeedMarkersScaleTheBeltAndItsAnimation) {
    Val belt = Boxed(100, 100, a::oConveyor);
    for (double sx : {2.0, -2.0}) {
        Val marker = Create(100, 100, a::oMovement_SpeedMultiplier);
        Of(marker)[image_xscale] = sx;
        Of(marker)[image_yscale] = sx / 2;
        Touch(belt, a::oConveyor, marker, a::oMovement_SpeedMultiplier);
        EXPECT_FALSE(Active(marker));
    }
    EXPECT_DOUBLE_EQ(V(belt, scrollSpeed), 1.5 * 1.5 * 1.5);
    EXPECT_EQ(V(belt, baseSpeed), 1.5);
}

// ---- bells ----

// A timed bell goes out in the 18th step after its ring; the swing starts at
// frame 1 and the animation end brings it back to 0; the look follows the
// lit state.
TEST_F(Gadgets, ATimedBellGoesOutAfterItsTimeAndShowsWhetherItIsLit) {
    Val bell = Create(1000, 100, a::oBell);
    Of(bell)[isTimed] = 18;
    Step(1);
    EXPECT_TRUE(Is(Of(bell)[sprite_index], REF_SPRITE, a::kSpriteBellUnlit));
    On(bell, bell_Activate);
    EXPECT_EQ(V(bell, image_index), 1);
    EXPECT_EQ(V(bell, coinCount), 0);
    Step(1);
    EXPECT_TRUE(Is(Of(bell)[sprite_index], REF_SPRITE, a::kSpriteBellLit));
    Of(bell)[image_index] = 2;
    AnimationEnd(bell);
    EXPECT_EQ(V(bell, image_index), 0);
    Step(16);
    EXPECT_EQ(V(bell, isActive), 1);
    Step(1);
    EXPECT_EQ(V(bell, isActive), 0);
    EXPECT_TRUE(Is(Of(bell)[sprite_index], REF_SPRITE, a::kSpriteBellUnlit));
    EXPECT_EQ(Heard(a::kSoundBell), 1u);
}

// A completed set opens the first bonus object within 320 pixels of each
// bell, in the step after; a minigame bell counts its coin a frame after it
// is made.
TEST_F(Gadgets, ACompletedBellOpensTheBonusNearbyAndMinigameBellsCountTheirCoins) {
    Val far = Create(1500, 100, a::kBonusWarp);
    Val near = Create(1200, 100, a::kBonusWarp);
    Of(far)[isActive] = 0;
    Of(near)[isActive] = 0;
    Val bell = Create(1000, 100, a::oBell);
    Of(bell)[stayActive] = 1;
    Of(bell)[isActive] = 1;
    Step(1);
    EXPECT_EQ(V(bell, stayActive), 2);
    EXPECT_EQ(V(near, isActive), 1);
    EXPECT_EQ(V(far, isActive), 0);

    global[g::mode_Minigame] = 1;
    global[g::coins_Minigame_Total] = 0;
    Val minigame = Create(1000, 100, a::oBell);
    Step(1);
    EXPECT_EQ(G(g::coins_Minigame_Total), 1);
    EXPECT_TRUE(Is(Of(minigame)[payOut], REF_OBJECT, a::oMinigame_Collectible));
}

// A flying taptap rings the bell even in its pause; a projectile without
// damage only starts the pause; a paused bell ignores projectiles.
TEST_F(Gadgets, TaptapsAndProjectilesRingABellOnlyWhenTheyCount) {
    Val p = Rider(900, 100, 0);  // where the coin is paid
    Val bell = Create(1000, 100, a::oBell);
    Of(bell)[collisionPause] = 10;
    Val taptap = Create(1000, 100, a::oTaptap);
    Of(taptap)[isActive] = 5;
    Of(taptap)[collisionPause2] = 0;
    Touch(bell, a::oBell, taptap, a::oTaptap);
    EXPECT_EQ(V(bell, image_index), 0);
    Of(taptap)[isActive] = 9999;
    Of(taptap)[object_Width] = 16;
    Of(taptap)[object_Height] = 16;
    Of(taptap)[object_Direction] = 1;
    Of(taptap)[direction_V] = 0;
    Of(taptap)[speed_H] = 0;
    Touch(bell, a::oBell, taptap, a::oTaptap);
    EXPECT_EQ(V(bell, image_index), 1);
    EXPECT_EQ(V(taptap, collisionPause2), 36);
    EXPECT_EQ(Heard(a::kSoundThrowStrike), 1u);
    EXPECT_EQ(Count(a::oCoin), 1);
    EXPECT_TRUE(Eq(Of(frame->Call(fn::instance_find, Obj(a::oCoin), 0))[x], Of(p)[x]));

    Val fresh = Create(1000, 100, a::oBell);
    Val shot = Create(1000, 100, a::pProjectile_Player);
    Of(shot)[collisionPause] = 0;
    Of(shot)[dealsDamage] = 0;
    Touch(fresh, a::oBell, shot, a::pProjectile_Player);
    EXPECT_EQ(V(fresh, collisionPause), 36);
    EXPECT_TRUE(Eq(Of(fresh)[collisionSuccess], shot));
    EXPECT_EQ(V(fresh, image_index), 0);
    Of(shot)[dealsDamage] = 1;
    Touch(fresh, a::oBell, shot, a::pProjectile_Player);
    EXPECT_EQ(V(fresh, image_index), 0);
    EXPECT_EQ(Count(a::oCoin), 1);
}

// ---- the giant bell ----

// A strike sends the checkpoint away and marks the warp; 29 steps of shaking
// count the fade down; the overlay then gains 0.01 a frame, stopping while
// paused, and the step that finds it full starts the transition once.
TEST_F(Gadgets, AStruckGiantBellShakesFadesAndWarpsOnce) {
    ScriptSwap lands(object_Attackable, gadgettest_attack_lands);
    struct Checkpoint {
        double before, after;
    } checkpoints[] = {{5, -5}, {-5, -5}, {0, 0}};
    for (const Checkpoint& c : checkpoints) {
        Val bell = Create(1000, 100, a::oGiantBell);
        global[g::player_Checkpoint] = c.before;
        global[g::roomWarp] = 0;
        Of(bell)[isActive] = 0;
        Val p = Rider(1000, 100, 0);
        Touch(bell, a::oGiantBell, p, a::pPlayer);
        EXPECT_EQ(V(bell, isActive), 1);
        EXPECT_TRUE(Is(Of(bell)[sprite_index], REF_SPRITE, a::kSpriteGiantBellStruck));
        EXPECT_EQ(G(g::roomWarp), 1);
        Touch(bell, a::oGiantBell, p, a::pPlayer);  // a second strike changes nothing
        EXPECT_EQ(Heard(a::kSoundGiantBell), 1u);
        g_heard.clear();
        EXPECT_EQ(G(g::player_Checkpoint), c.after);
        for (auto each : frame->With(bell)) frame->Call(fn::instance_destroy);
    }
    Val bell = Create(1000, 100, a::oGiantBell);
    EXPECT_TRUE(Eq(Of(bell)[target_Room], Of(bell)[room]));
    Of(bell)[isActive] = 1;
    Step(28);
    EXPECT_EQ(V(bell, fade), 2);
    Step(1);
    EXPECT_EQ(V(bell, fade), 0);
    EXPECT_EQ(Heard(a::kSoundGiantBellFade), 0u);
    Step(1);
    EXPECT_EQ(Heard(a::kSoundGiantBellFade), 1u);
    EXPECT_NEAR(V(bell, drawAlpha), 0.01, 1e-9);
    global[g::pause_All] = 1;
    Step(5);
    EXPECT_NEAR(V(bell, drawAlpha), 0.01, 1e-9);
    global[g::pause_All] = 0;
    for (int n = 0; n < 150 && V(bell, isActive) == 1; ++n) Step(1);
    EXPECT_EQ(V(bell, isActive), 2);
    EXPECT_EQ(V(bell, fade), 1);
    Val transition = Of(bell)[names::transition];
    EXPECT_TRUE(Eq(Of(transition)[warp], Of(bell)[target_Room]));
    Step(3);
    EXPECT_TRUE(Eq(Of(bell)[names::transition], transition));
}

// ---- the bridge wheel ----

// The first hit lays out the pieces; they slide to 10 k + 5 pixels out and
// take their arrival pose, the halves facing each other; the bridge is done
// a frame after the last arrival.
TEST_F(Gadgets, ABridgeWheelLaysOutItsBridgeOnItsFirstHit) {
    struct Case {
        double length, dir;
        std::vector<double> frames, facing;
    } cases[] = {
        {1, 1, {3}, {-1}},
        {4, 1, {1, 2, 2, 1}, {1, 1, -1, -1}},
        {5, -1, {1, 1, 3, 1, 1}, {1, 1, -1, -1, -1}},
    };
    // Out of view: the stage manager's in-view pass reads a flag the arrival
    // effects do not carry yet.
    const double at = 1000;
    for (const Case& c : cases) {
        Val wheel = Boxed(at, 100, a::oBridgeWheel);
        EXPECT_EQ(V(wheel, bSpeed), 5);
        Of(wheel)[bridge_Length] = c.length;
        Of(wheel)[bridge_Direction] = c.dir;
        Of(wheel)[isAttacked] = 1;
        Step(1);
        EXPECT_EQ(V(wheel, isActive), 1) << c.length;
        EXPECT_EQ(V(wheel, isAttacked), 0);
        std::vector<Val> pieces;
        for (int i = 1; i <= int(c.length); ++i) {
            pieces.push_back(Of(wheel)[bridge_Unit][i]);
            EXPECT_EQ(V(pieces.back(), target_X), at + c.dir * (10 * i + 5)) << c.length << " " << i;
        }
        global[g::pause_All] = 1;
        double frozen = V(pieces.back(), x);
        Step(3);
        EXPECT_EQ(V(pieces.back(), x), frozen);
        EXPECT_EQ(V(pieces.back(), isMoving), 2);
        global[g::pause_All] = 0;
        for (int n = 0; n < 20 && V(wheel, isActive) == 1; ++n) Step(1);
        EXPECT_EQ(V(wheel, isActive), 2) << c.length;
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(V(pieces[i], x), at + c.dir * (10 * (i + 1) + 5)) << c.length << " " << i;
            EXPECT_EQ(V(pieces[i], image_index), c.frames[i]) << c.length << " " << i;
            EXPECT_EQ(V(pieces[i], image_xscale), c.dir * c.facing[i]) << c.length << " " << i;
            EXPECT_EQ(V(pieces[i], isMoving), 0);
        }
        EXPECT_EQ(Heard(a::kBridgeSound), 1u);
        // A later hit only spins it.
        Of(wheel)[isAttacked] = 1;
        Step(1);
        EXPECT_EQ(Count(a::oOneWay_T_BridgeWheel), c.length);
        for (auto each : frame->With(Obj(a::oOneWay_T_BridgeWheel))) frame->Call(fn::instance_destroy);
        for (auto each : frame->With(wheel)) frame->Call(fn::instance_destroy);
        g_heard.clear();
    }
}

TEST_F(Gadgets, ABridgeWheelClicksAsItTurnsAndBlursItsHandleAtTopSpeed) {
    Val wheel = Boxed(200, 100, a::oBridgeWheel);
    Step(1);
    EXPECT_TRUE(Is(Of(wheel)[handleSprite], REF_SPRITE, a::kSpriteWheelHandle));
    struct Case {
        double frame, spinning, wheelSpeed;
        int32_t sound;  // -1: none
        int32_t handle;
    } cases[] = {
        {2.5, 5, 3, a::kSoundWheelTick, a::kSpriteWheelHandleFast},
        {3.2, 5, 2, -1, a::kSpriteWheelHandle},
        {3.9, 5, 2, -1, a::kSpriteWheelHandle},
        {0, 0, 0, a::kSoundWheelRest, a::kSpriteWheelHandle},
    };
    for (const Case& c : cases) {
        g_heard.clear();
        for (auto each : frame->With(wheel)) {
            frame->self[names::frame] = c.frame;
            frame->self[isSpinning] = c.spinning;
            frame->self[wheelSpeed] = c.wheelSpeed;
            frame->Call(fn::event_perform, 3, 2);
        }
        EXPECT_EQ(V(wheel, roundedFrame), std::floor(c.frame));
        EXPECT_EQ(g_heard.size(), c.sound < 0 ? 0u : 1u) << c.frame;
        if (c.sound >= 0) {
            EXPECT_EQ(Heard(c.sound), 1u) << c.frame;
        }
        EXPECT_TRUE(Is(Of(wheel)[handleSprite], REF_SPRITE, c.handle)) << c.frame;
    }
}

// ---- the forced despawn zone ----

class DespawnZone : public Gadgets {
protected:
    void SetUp() override {
        Gadgets::SetUp();
        g_spawns.clear();
        m_swaps.push_back(std::make_unique<ScriptSwap>(spawn_out, gadgettest_spawn_out));
        m_swaps.push_back(std::make_unique<ScriptSwap>(spawn_in, gadgettest_spawn_in));
        global[g::mode_Randomizer] = 0;
    }
    // A zone whose creation code set target (and whatever setup says), after
    // its room start.
    template <class F>
    Val Zone(const Val& target, F setup) {
        Val zone = Create(0, 0, a::oForcedDespawn);
        Of(zone)[target_Object] = target;
        setup(zone);
        Event(zone, 7, 4);
        return zone;
    }
    Val Zone(const Val& target) {
        return Zone(target, [](const Val&) {});
    }
    void Touch(const Val& zone, const Val& p) { Gadgets::Touch(zone, a::oForcedDespawn, p, a::pPlayer); }
};

// Default flags despawn even in view, every frame of contact; in the
// randomizer only out of view; a default zone, a dead player, a partner and
// a missing target do nothing.
TEST_F(DespawnZone, ALivingPlayerDespawnsTheZonesTargets) {
    Val p = Rider(0, 0, 0);
    Val target = Create(500, 100, a::oCoin);
    Val zone = Zone(target);
    EXPECT_EQ(Length(Of(zone)[target_Object]), 1);
    Touch(zone, p);
    Touch(zone, p);
    ASSERT_EQ(g_spawns.size(), 2u);
    EXPECT_EQ(g_spawns[0], std::make_pair(Real(target), 1.0));

    g_spawns.clear();
    global[g::player_isDead][0] = 1;
    Touch(zone, p);
    global[g::player_isDead][0] = 0;
    Of(p)[isPlayer] = 0;
    Touch(zone, p);
    Of(p)[isPlayer] = 1;
    Val plain = Zone(-4);
    Touch(plain, p);
    Val gone = Create(600, 100, a::oCoin);
    Val stale = Zone(gone);
    for (auto each : frame->With(gone)) frame->Call(fn::instance_destroy);
    Touch(stale, p);
    EXPECT_TRUE(g_spawns.empty());

    global[g::mode_Randomizer] = 1;
    Val respawning = Zone(target, [&](const Val& z) { Of(z)[forcedRespawn] = 1; });
    Touch(respawning, p);
    ASSERT_EQ(g_spawns.size(), 1u);
    EXPECT_EQ(g_spawns[0].second, 0);
}

TEST_F(DespawnZone, AForestLeafEndsItsFlightInTheZone) {
    Val zone = Zone(-4);
    Val leaf = Create(0, 0, a::oLeaf_Forest);
    Of(leaf)[distance] = 300;
    Of(leaf)[distanceTravelled] = 40;
    Gadgets::Touch(zone, a::oForcedDespawn, leaf, a::oLeaf_Forest);
    EXPECT_EQ(Real(Of(leaf)[distanceTravelled]), 300);
}

TEST_F(DespawnZone, TheZonesFlagsPickWhatHappensToItsTargets) {
    Val p = Rider(0, 0, 0);
    // Destroy, by object: every instance of it.
    Create(500, 100, a::oCoin);
    Create(520, 100, a::oCoin);
    Val byObject = Zone(Obj(a::oCoin), [&](const Val& z) { Of(z)[target_Destroy] = 1; });
    Touch(byObject, p);
    EXPECT_EQ(Count(a::oCoin), 0);
    // Self-destruct flag before everything else; respawn; a wait target
    // turns only while its action is paused.
    Val marked = Create(500, 100, a::oBell);
    Val waiting = Create(520, 100, a::oBell);
    Val idle = Create(540, 100, a::oBell);
    Of(waiting)[pause_Action] = 1;
    Of(waiting)[pause_Action_Window] = 7;
    Of(waiting)[onLanding_Invert_H] = 0;
    Of(idle)[pause_Action] = 0;
    Of(idle)[waitUntilInView] = 0;
    Val selfMarking = Zone(marked, [&](const Val& z) {
        Of(z)[target_Selfdestruct] = 1;
        Of(z)[target_Destroy] = 1;
    });
    Touch(selfMarking, p);
    EXPECT_EQ(V(marked, selfdestruct), 1);
    EXPECT_TRUE(Active(marked));
    Val waits = Zone(-1, [&](const Val& z) {
        Of(z)[target_Object][0] = waiting;
        Of(z)[target_Object][1] = idle;
        Of(z)[target_Wait] = 3;
    });
    Touch(waits, p);
    EXPECT_EQ(V(waiting, waitUntilInView), 3);
    EXPECT_EQ(V(waiting, pause_Action), 7);
    EXPECT_EQ(V(idle, waitUntilInView), 0);
    Val respawns = Zone(marked, [&](const Val& z) { Of(z)[forcedRespawn] = 1; });
    Touch(respawns, p);
    ASSERT_EQ(g_spawns.size(), 2u);
    EXPECT_EQ(g_spawns[0].second, 1);
    EXPECT_EQ(g_spawns[1].second, -2);
    // A zone that destroys itself once it has acted.
    Val once = Zone(marked, [&](const Val& z) { Of(z)[selfdestruct] = 1; });
    Touch(once, p);
    EXPECT_FALSE(Active(once));
}

// ---- the tongue ----

// The drawn reach: full at phase 0 (the body 32 pixels plus the half tip
// behind the tip, scaled 8), none at either end.
TEST_F(Gadgets, ATonguesReachSetsItsDrawingValues) {
    Val tongue = Create(100, 50, a::oHueTongue);
    EXPECT_EQ(V(tongue, dontDestroy), 1);
    EXPECT_TRUE(Eq(Of(tongue)[flower], tongue));
    EXPECT_EQ(V(tongue, tongueWidth), V(tongue, tongueScale) * 0.5 - 1);
    const double half = V(tongue, tongueWidth);
    struct Case {
        double direction, xscale, percent, x2, squish;
    } cases[] = {
        {0, 1, 1, 100 - (half + 32), 8},
        {0, -1, 1, 100 + half + 32, -8},
        {8, 1, 0, 100 - half, 0},
        {-8, 1, 0, 100 - half, 0},
        {4, 1, 0.5, 100 - (half + 16), 4},
    };
    for (const Case& c : cases) {
        Of(tongue)[tongueDirection] = c.direction;
        Of(tongue)[image_xscale] = c.xscale;
        Event(tongue, 3, 2);
        EXPECT_DOUBLE_EQ(V(tongue, tonguePercent), c.percent) << c.direction;
        EXPECT_DOUBLE_EQ(V(tongue, drawOffset_X2), c.x2) << c.direction << " " << c.xscale;
        EXPECT_DOUBLE_EQ(V(tongue, drawSquish_X), c.squish) << c.direction << " " << c.xscale;
        EXPECT_EQ(V(tongue, drawOffset_Y), 50);
    }
}

// A thrown companion is sent off at 4.35 the way the tongue reaches times
// its thrower's facing; one not thrown, or in its pause, is left alone.
TEST_F(Gadgets, ATongueKnocksAThrownCompanionAway) {
    Val tongue = Create(100, 50, a::oHueTongue);
    Val thrower = Rider(40, 40, 0);
    Of(thrower)[object_Direction] = -1;
    struct Case {
        const char* name;
        double reach, thrown, pause, speed;
    } cases[] = {
        {"reaching", 3, 1, 0, -4.35},
        {"at rest", 0, 1, 0, -4.35},
        {"reaching back", -3, 1, 0, 4.35},
        {"not thrown", 3, 0, 0, 0},
        {"in its pause", 3, 1, 1, 0},
    };
    for (const Case& c : cases) {
        g_heard.clear();
        Val partner = Rider(100, 50, 0);
        Of(partner)[isCompanion] = 1;
        Of(partner)[otherPlayer] = thrower;
        Of(partner)[collisionPause] = c.pause;
        Of(partner)[collisionPause_Window] = 10;
        Of(partner)[isExposed] = 1;
        Of(partner)[throw_Timer] = 5;
        Of(partner)[direction_V] = 0;
        Of(thrower)[substate_THROW_PLAYER] = c.thrown;
        Of(tongue)[tongueDirection] = c.reach;
        Touch(tongue, a::oHueTongue, partner, a::pPlayer);
        EXPECT_DOUBLE_EQ(V(partner, speed_H), c.speed) << c.name;
        if (c.speed != 0) {
            EXPECT_EQ(V(partner, collisionPause), 20) << c.name;
            EXPECT_EQ(V(partner, isExposed), 0) << c.name;
            EXPECT_EQ(Heard(a::kSoundTongueKnock), 1u) << c.name;
        } else {
            EXPECT_EQ(V(partner, throw_Timer), 5) << c.name;
        }
        for (auto each : frame->With(partner)) frame->Call(fn::instance_destroy);
    }
}

TEST_F(Gadgets, ATongueOnlyHurriesACollectibleAlreadyBeingPickedUp) {
    Val tongue = Create(100, 50, a::oHueTongue);
    Val coin = Create(100, 50, a::oCoin);
    Of(coin)[soundPlayed] = 1;
    Of(coin)[names::alarm][0] = -1;
    Touch(tongue, a::oHueTongue, coin, a::pCollectible);
    EXPECT_EQ(Real(Of(coin)[names::alarm][0]), 1);
    EXPECT_TRUE(Active(coin));
}

// ---- the grabbing hand ----

// The first thing to touch the hand is held at its offset; a collectible not
// while the room starts; a cannon without a tracker stays dim and closed.
TEST_F(Gadgets, AGrabbingHandHoldsTheFirstThingThatTouchesIt) {
    Val hand = Create(1000, 100, a::oGrabbyHand);
    global[g::room_JustStarted] = 1;
    Val coin = Create(1004, 110, a::oCoin);
    Touch(hand, a::oGrabbyHand, coin, a::pCollectible);
    EXPECT_EQ(V(hand, contents), 0);
    global[g::room_JustStarted] = 0;
    Val cannon = Create(1008, 120, a::pCannon);
    Of(cannon)[backImage] = 0;
    Touch(hand, a::oGrabbyHand, cannon, a::pCannon);
    Touch(hand, a::oGrabbyHand, coin, a::pCollectible);
    EXPECT_TRUE(Eq(Of(hand)[target_Object], cannon));
    Of(hand)[x] = 1100;
    Event(hand, 3, 2);
    EXPECT_EQ(V(cannon, x), 1108);
    EXPECT_EQ(V(cannon, y), 120);
    EXPECT_EQ(V(cannon, ignorePlayer), 1);
    EXPECT_EQ(V(cannon, depth), G(g::layer_Objects) - 50);
}

// A held cannon stays dim, behind the objects and closed to players while its
// tracker's trip is under 0.95 done; from there it is lit, in front and open.
TEST_F(Gadgets, AHeldCannonOpensOnceTheTripIsNearlyOver) {
    global[g::layer_Objects_Front] = -300;
    Val hand = Create(1000, 100, a::oGrabbyHand);
    Val trip = Create(0, 0, a::oGrabbyHand);  // holds the trip's progress
    Of(hand)[tracker] = Of(trip)[id];
    Val cannon = Create(1008, 120, a::pCannon);
    Val back = Create(0, 0, a::oGrabbyHand);  // the cannon's back picture
    Of(cannon)[backImage] = Of(back)[id];
    Touch(hand, a::oGrabbyHand, cannon, a::pCannon);
    struct Case {
        double progress;
        bool open;
    };
    for (Case c : {Case{0, false}, Case{0.5, false}, Case{0.9499, false}, Case{0.95, true}, Case{1, true}}) {
        SCOPED_TRACE(c.progress);
        Of(trip)[progressPercent] = c.progress;
        Event(hand, 3, 2);
        const double grey = c.open ? 255 : c.progress * 200 + 80;
        const double blend = Real(frame->Call(fn::make_colour_hsv, 0, 0, grey));
        EXPECT_EQ(V(cannon, ignorePlayer), c.open ? 0 : 1);
        EXPECT_EQ(V(cannon, depth), c.open ? -300 : G(g::layer_Objects) - 50);
        EXPECT_EQ(V(cannon, image_blend), blend);
        EXPECT_EQ(V(back, image_blend), blend);
        EXPECT_EQ(V(back, x), 1008);
    }
}

// ---- bubbles ----

// The surface is the first water body's top + 10, found by lowering each
// body of exactly the water object by 10; a bubble at or above it, or in no
// water, is removed at once.
TEST_F(Gadgets, ABubbleLivesOnlyBelowItsWatersSurfaceLine) {
    Val water = Boxed(100, 100, a::oWater);
    Of(water)[image_xscale] = 4;
    Of(water)[image_yscale] = 4;
    Val fall = Boxed(300, 100, a::kWaterfall);
    struct Case {
        const char* name;
        double x, y;
        bool lives;
    } cases[] = {
        {"on the line", 110, 110, false},
        {"a pixel below", 110, 111, true},
        {"above the water", 110, 60, false},
        {"in a waterfall only", 300, 120, false},
    };
    for (const Case& c : cases) {
        Val bubble = Create(c.x, c.y, a::oBubble);
        EXPECT_EQ(Active(bubble), c.lives) << c.name;
        if (c.lives) {
            EXPECT_EQ(V(bubble, waterEdge), 110) << c.name;
        }
    }
    (void)fall;
}

TEST_F(Gadgets, ABubblesClassPicksItsLifeSpeedAndSprites) {
    Val water = Boxed(0, 100, a::oWater);
    Of(water)[image_xscale] = 40;
    Of(water)[image_yscale] = 40;
    std::vector<bool> seen(20, false);
    for (int n = 0; n < 300; ++n) {
        Val bubble = Create(100, 300, a::oBubble);
        ASSERT_TRUE(Active(bubble));
        double cls = V(bubble, rng);
        ASSERT_GE(cls, 0);
        ASSERT_LE(cls, 19);
        seen[size_t(cls)] = true;
        EXPECT_EQ(V(bubble, lifeSpan), (cls + 1) * 30);
        EXPECT_NEAR(V(bubble, speed_V), -0.5 - 0.05 * cls, 1e-9);
        EXPECT_NEAR(V(bubble, image_alpha), 0.6, 1e-6);
        int32_t forming = cls < 6 ? a::kSpriteBubbleSmall : cls < 8 ? a::kSpriteBubbleMediumForming : a::kSpriteBubbleLargeForming;
        int32_t looping = cls < 6 ? a::kSpriteBubbleSmall : cls < 8 ? a::kSpriteBubbleMedium : a::kSpriteBubbleLarge;
        EXPECT_TRUE(Is(Of(bubble)[sprite_index], REF_SPRITE, forming)) << cls;
        AnimationEnd(bubble);
        EXPECT_TRUE(Is(Of(bubble)[sprite_index], REF_SPRITE, looping)) << cls;
        Of(bubble)[sprite_index] = Spr(kBox);
        AnimationEnd(bubble);
        EXPECT_TRUE(Is(Of(bubble)[sprite_index], REF_SPRITE, kBox)) << cls;
        for (auto each : frame->With(bubble)) frame->Call(fn::instance_destroy);
    }
    EXPECT_TRUE(seen[0] && seen[7] && seen[19]);
}

// ---- saws and the star ----

TEST_F(Gadgets, SawsHurtEnemiesAndSettleBehindThePlayersAFrameLater) {
    global[g::layer_Player] = -200;
    for (int32_t object : {a::oHazard_BigSaw, a::oHazard_LilSaw, a::oHazard_BigSaw_Floor, a::oHazard_LilSaw_Floor}) {
        Val saw = Create(100, 100, object);
        EXPECT_EQ(V(saw, damageEnemies), 1);
        EXPECT_EQ(V(saw, deflectsTurtle), 1);
        EXPECT_TRUE(Is(Of(saw)[hazardSFX], REF_SOUND, a::kSoundSaw));
        EXPECT_EQ(V(saw, depth), 0);
        Step(1);
        EXPECT_EQ(V(saw, depth), -150) << object;
    }
}

TEST_F(Gadgets, AFloorSawPlacedUpsideDownSitsLower) {
    struct Case {
        int32_t object;
        double yscale, dy;
    } cases[] = {{a::oHazard_BigSaw_Floor, 1, 0},   {a::oHazard_BigSaw_Floor, -1, 2}, {a::oHazard_BigSaw_Floor, 0.5, 2},
                 {a::oHazard_LilSaw_Floor, 1, 0},   {a::oHazard_LilSaw_Floor, 0, 1}};
    for (const Case& c : cases) {
        Val saw = Create(100, 100, c.object);
        Of(saw)[y] = 100;
        Of(saw)[image_yscale] = c.yscale;
        Recreate(saw);
        EXPECT_EQ(V(saw, y), 100 + c.dy) << c.object << " " << c.yscale;
    }
}

TEST_F(Gadgets, TheStarSetsUpItsFourEffectsEvenWithParticlesOff) {
    global[g::option_Gameplay_Particles] = 0;
    Val star = Create(100, 100, a::oHazard_Star);
    const int32_t sprites[4] = {a::kSpriteStarEffect0, a::kSpriteStarEffect1, a::kSpriteStarEffect2,
                                a::kSpriteStarEffect3};
    EXPECT_TRUE(Is(Of(star)[hazardSFX], REF_SOUND, a::kSoundStarHazard));
    for (int i = 0; i < 4; ++i) {
        Val fx = Of(star)[starObject][i];
        ASSERT_TRUE(Active(fx)) << i;
        EXPECT_TRUE(Is(Of(fx)[sprite_index], REF_SPRITE, sprites[i])) << i;
        EXPECT_EQ(V(fx, loops), i);
        EXPECT_EQ(V(fx, isDestructible), 0);
        EXPECT_EQ(V(fx, depth), V(star, depth) + 10);
        EXPECT_NEAR(V(fx, image_alpha), 0.8, 1e-6);
        EXPECT_GE(V(fx, image_index), 0);
        EXPECT_LE(V(fx, image_index), 6);
    }
}

// ---- stage markers ----

TEST_F(Gadgets, AGustMarkerKeepsTheWindOnOnlyWhenItsCreationCodeAsks) {
    global[g::everythingIsGust] = 0;
    Val calm = Create(0, 0, a::oGust);
    Step(2);
    EXPECT_EQ(G(g::everythingIsGust), 0);
    Of(calm)[everythingIsGust] = 1;
    Step(1);
    EXPECT_EQ(G(g::everythingIsGust), 1);
    global[g::everythingIsGust] = 0;
    Step(1);
    EXPECT_EQ(G(g::everythingIsGust), 1);
}

TEST_F(Gadgets, AnIceMarkerSetsTheStagesIceOnItsFirstAlarm) {
    global[g::everythingIsIce] = 1;
    Val plain = Create(0, 0, a::oIceSettings);
    EXPECT_EQ(G(g::everythingIsIce), 1);
    Step(1);
    EXPECT_EQ(G(g::everythingIsIce), 0);
    Val icy = Create(0, 0, a::oIceSettings);
    Of(icy)[everythingIsIce] = 1;
    Step(1);
    EXPECT_EQ(G(g::everythingIsIce), 1);
    (void)plain;
}

TEST_F(Gadgets, GroundLevelMarkersAndFakeMountsLeaveAtOnce) {
    for (int32_t object : {a::oGroundLevel, a::oFakeMount}) {
        Val marker = Create(0, 0, object);
        EXPECT_FALSE(Active(marker)) << object;
    }
}

// ---- anemometers ----

class Anemometers : public Gadgets {
protected:
    void SetUp() override {
        Gadgets::SetUp();
        if (HasFatalFailure()) return;
        global[g::ImageGameSpeedMultiplier] = 1;
        global[g::weather_Wind] = 0;
        global[g::pause_All] = 0;
        global[g::pause_Player] = 0;
        g_impacts = 0;
        m_swaps.push_back(std::make_unique<ScriptSwap>(collision_Projectile_Player, gadgettest_impact));
        batcher = frame->Call(fn::instance_find, Obj(a::oInstanceBatcher_Objects), 0);
    }
    // The object batcher's begin step alone.
    void BeginStep() { Event(batcher, 3, 1); }
    Val Vane(double speed = 1) {
        Val vane = Create(1000, 100, a::oAnemometer);
        Of(vane)[image_speed] = speed;
        Of(vane)[last_ImageSpeed] = speed;
        return vane;
    }
    Val Target(double speed = 1) {
        Val target = Create(1000, 100, a::oAnemometer_Targets);
        Of(target)[sprite_index] = Spr(kBox);
        Of(target)[image_speed] = speed;
        Of(target)[last_ImageSpeed] = speed;
        return target;
    }
    Val batcher;
};

// The wind's side (right in a calm) and its spin: floor(|w| / 2) tenths on
// top of half the base speed. A vane faces the wind on its first pass, then
// eases by 0.05 a frame towards the wind's spin; one at rest stays at rest.
TEST_F(Anemometers, AVaneFacesTheWindAndEasesTowardsItsSpin) {
    struct Case {
        double wind, side, spin;
    } cases[] = {{0, 1, 0.5}, {5, 1, 0.7}, {-5, -1, 0.7}, {-1.9, -1, 0.5}};
    for (const Case& c : cases) {
        global[g::weather_Wind] = c.wind;
        Val fast = Vane(1), slow = Vane(c.spin - 0.2), still = Vane(0);
        Of(fast)[object_Direction] = -c.side;
        BeginStep();
        EXPECT_EQ(V(fast, object_Direction), c.side) << c.wind;
        EXPECT_EQ(V(fast, isActive), 0) << c.wind;
        EXPECT_EQ(V(fast, image_speed), 1) << c.wind;  // the first pass only turns it
        BeginStep();
        EXPECT_NEAR(V(fast, image_speed), 0.95, 1e-6) << c.wind;
        EXPECT_NEAR(V(slow, image_speed), c.spin - 0.15, 1e-6) << c.wind;
        EXPECT_EQ(V(still, image_speed), 0) << c.wind;
        for (int n = 0; n < 20; ++n) BeginStep();
        EXPECT_NEAR(V(fast, image_speed), c.spin, 0.05 + 1e-6) << c.wind;
        EXPECT_NEAR(V(fast, last_ImageSpeed), V(fast, image_speed), 1e-6) << c.wind;
        for (auto each : frame->With(Obj(a::oAnemometer))) frame->Call(fn::instance_destroy);
    }
    // Paused, nothing moves.
    Val vane = Vane(1);
    global[g::pause_All] = 1;
    Of(vane)[collisionPause] = 5;
    BeginStep();
    EXPECT_EQ(V(vane, isActive), 9999);
    EXPECT_EQ(V(vane, collisionPause), 5);
}

// Facing against a new wind it spins on until its sixth frame comes up,
// then plays the turn; the turn's end puts it back at frame 6 facing the
// wind, right in a calm.
TEST_F(Anemometers, AVaneAgainstTheWindTurnsAtItsSixthFrame) {
    global[g::weather_Wind] = -5;
    Val vane = Vane(0.7);
    BeginStep();
    EXPECT_EQ(V(vane, object_Direction), -1);
    global[g::weather_Wind] = 5;
    Of(vane)[image_index] = 5.9;
    BeginStep();
    EXPECT_TRUE(Is(Of(vane)[sprite_index], REF_SPRITE, a::sAnemometer));
    Of(vane)[image_index] = 6.4;
    BeginStep();
    EXPECT_TRUE(Is(Of(vane)[sprite_index], REF_SPRITE, a::sAnemometer_Turn));
    EXPECT_EQ(V(vane, image_index), 0);
    EXPECT_EQ(V(vane, image_speed), 1);
    BeginStep();  // the turn plays at the base speed
    EXPECT_EQ(V(vane, image_speed), 1);
    struct Case {
        double wind, side;
    } ends[] = {{5, 1}, {-5, -1}, {0, 1}};
    for (const Case& c : ends) {
        Of(vane)[sprite_index] = Spr(a::sAnemometer_Turn);
        Of(vane)[image_index] = 5;
        global[g::weather_Wind] = c.wind;
        AnimationEnd(vane);
        EXPECT_TRUE(Is(Of(vane)[sprite_index], REF_SPRITE, a::sAnemometer)) << c.wind;
        EXPECT_EQ(V(vane, image_index), 6) << c.wind;
        EXPECT_EQ(V(vane, object_Direction), c.side) << c.wind;
    }
    // The end of a spin changes nothing.
    Of(vane)[image_index] = 3;
    AnimationEnd(vane);
    EXPECT_EQ(V(vane, image_index), 3);

    // In whole frames a vane placed against the wind comes round to it and
    // spins on.
    global[g::weather_Wind] = -5;
    Val placed = Vane(1);
    Of(placed)[object_Direction] = 1;
    Step(1);
    EXPECT_EQ(V(placed, object_Direction), -1);
    global[g::weather_Wind] = 5;
    bool turned = false;
    for (int n = 0; n < 200 && V(placed, object_Direction) != 1; ++n) {
        Step(1);
        turned = turned || Is(Of(placed)[sprite_index], REF_SPRITE, a::sAnemometer_Turn);
    }
    EXPECT_TRUE(turned);
    EXPECT_EQ(V(placed, object_Direction), 1);
    EXPECT_TRUE(Is(Of(placed)[sprite_index], REF_SPRITE, a::sAnemometer));
}

// Vanes take consecutive start-frame slots, 1 to 13 and round again; the
// slot's alarm sets a start frame from the vane's place in the room.
TEST_F(Anemometers, VanesStartStaggered) {
    global[g::timer_StaggeredCreation] = 12;
    Val first = Vane(), second = Vane(), third = Vane();
    EXPECT_EQ(Real(Of(first)[names::alarm][11]), 13);
    EXPECT_EQ(Real(Of(second)[names::alarm][11]), 1);
    EXPECT_EQ(Real(Of(third)[names::alarm][11]), 2);
    Of(third)[x] = 200;
    Of(third)[y] = 100;
    Event(third, 2, 11);
    EXPECT_NEAR(V(third, image_index), (20 + 10) * 0.5, 1e-6);
}

// A counted hit turns the gadget the way the hitter faces and doubles its
// spin's base speed on top, in the direction it turns; the vane counts any
// projectile, the target only one that deals damage and is not in a pause
// of its own; a taptap counts only when flying.
TEST_F(Anemometers, HitsSpinAndTurnTheGadgetsWhenTheyCount) {
    struct Case {
        const char* name;
        bool target, taptap;
        double damage, shotPause, gadgetPause, flying, speed;
        bool counts;
        int impacts;
    } cases[] = {
        {"vane, harmless shot", false, false, 0, 0, 0, 0, 1, true, 0},
        {"vane, shot", false, false, 1, 0, 0, 0, 1, true, 1},
        {"vane, shot in its pause", false, false, 1, 3, 0, 0, 1, true, 1},
        {"vane in its pause", false, false, 1, 0, 5, 0, 1, false, 0},
        {"vane at rest", false, false, 1, 0, 0, 0, 0, true, 1},
        {"vane spinning back", false, false, 1, 0, 0, 0, -1, true, 1},
        {"target, harmless shot", true, false, 0, 0, 0, 0, 1, false, 0},
        {"target, shot", true, false, 1, 0, 0, 0, 1, true, 1},
        {"target, shot in its pause", true, false, 1, 3, 0, 0, 1, false, 0},
        {"vane, flying taptap", false, true, 0, 0, 0, 9999, 1, true, 0},
        {"target, flying taptap", true, true, 0, 0, 0, 9999, 1, true, 0},
        {"target, walking taptap", true, true, 0, 0, 0, 5, 1, false, 0},
    };
    for (const Case& c : cases) {
        g_heard.clear();
        g_impacts = 0;
        Val gadget = c.target ? Target(c.speed) : Vane(c.speed);
        Of(gadget)[object_Direction] = 1;
        Of(gadget)[collisionPause] = c.gadgetPause;
        const int32_t gadgetObject = c.target ? a::oAnemometer_Targets : a::oAnemometer;
        Val hitter;
        if (c.taptap) {
            hitter = Create(1000, 100, a::oTaptap);
            Of(hitter)[isActive] = c.flying;
            Of(hitter)[object_Direction] = -1;
            Touch(gadget, gadgetObject, hitter, a::oTaptap);
        } else {
            hitter = Create(1000, 100, a::pProjectile_Player);
            Of(hitter)[dealsDamage] = c.damage;
            Of(hitter)[collisionPause] = c.shotPause;
            Of(hitter)[object_Direction] = -1;
            Touch(gadget, gadgetObject, hitter, a::pProjectile_Player);
        }
        const double spun = c.speed + 2 * (c.speed > 0 ? 1 : c.speed < 0 ? -1 : 0);
        EXPECT_EQ(V(gadget, image_speed), c.counts ? spun : c.speed) << c.name;
        EXPECT_EQ(V(gadget, last_ImageSpeed), c.counts ? spun : c.speed) << c.name;
        EXPECT_EQ(V(gadget, object_Direction), c.counts ? -1 : 1) << c.name;
        EXPECT_EQ(V(gadget, collisionPause), c.counts ? 36 : c.gadgetPause) << c.name;
        EXPECT_EQ(g_impacts, c.impacts) << c.name;
        EXPECT_EQ(Heard(a::kSoundThrowStrike), c.counts && c.taptap ? 1u : 0u) << c.name;
        if (c.counts && !c.taptap) {
            EXPECT_TRUE(Eq(Of(gadget)[collisionSuccess], hitter)) << c.name;
        }
        for (auto each : frame->With(hitter)) frame->Call(fn::instance_destroy);
        for (auto each : frame->With(gadget)) frame->Call(fn::instance_destroy);
    }
    // A player's attack counts when the attack lands, and not while the
    // players are paused.
    ScriptSwap lands(object_Attackable, gadgettest_attack_lands);
    for (bool target : {false, true}) {
        Val gadget = target ? Target(1) : Vane(1);
        Val p = Rider(1000, 100, 0);
        Of(p)[object_Direction] = -1;
        global[g::pause_Player] = 1;
        Touch(gadget, target ? a::oAnemometer_Targets : a::oAnemometer, p, a::pPlayer);
        EXPECT_EQ(V(gadget, image_speed), 1) << target;
        global[g::pause_Player] = 0;
        Touch(gadget, target ? a::oAnemometer_Targets : a::oAnemometer, p, a::pPlayer);
        EXPECT_EQ(V(gadget, image_speed), 3) << target;
        EXPECT_EQ(V(gadget, object_Direction), -1) << target;
    }
}

// A target links to the trigger it touches and takes its collectible (a
// trigger without one leaves the target's own); the screen-wrap zone and
// the unlinked trigger are never linked; the last trigger touched wins.
TEST_F(Anemometers, ATargetLinksToTheTriggerItTouches) {
    Val target = Target();
    EXPECT_EQ(V(target, target_Object), -4);
    EXPECT_EQ(V(target, coinType), -1);
    EXPECT_EQ(V(target, object_Height), -10);
    EXPECT_EQ(V(target, isActive), 9999);
    Val wrap = Create(1000, 100, a::oEvent_ScreenWrap);
    Val unlinked = Create(1000, 100, a::kUnlinkedTrigger);
    Touch(target, a::oAnemometer_Targets, wrap, a::pEvent);
    Touch(target, a::oAnemometer_Targets, unlinked, a::pEvent);
    EXPECT_EQ(V(target, target_Object), -4);
    Val plain = Create(1000, 100, a::pEvent);
    Touch(target, a::oAnemometer_Targets, plain, a::pEvent);
    EXPECT_TRUE(Eq(Of(target)[target_Object], plain));
    EXPECT_EQ(V(target, coinType), -1);
    EXPECT_EQ(V(target, coinNumber), -1);
    Val holder = Create(1000, 100, a::pEvent_MoveTarget);
    Of(holder)[coinType] = Obj(a::oCometShard);
    Of(holder)[coinNumber] = 3;
    Touch(target, a::oAnemometer_Targets, holder, a::pEvent);
    EXPECT_TRUE(Eq(Of(target)[target_Object], holder));
    EXPECT_TRUE(Is(Of(target)[coinType], REF_OBJECT, a::oCometShard));
    EXPECT_EQ(V(target, coinNumber), 3);
    Touch(target, a::oAnemometer_Targets, wrap, a::pEvent);
    EXPECT_TRUE(Eq(Of(target)[target_Object], holder));
}

// A hit target switches its trigger on in the next frame, once, with one
// sound, and not again while the trigger stays on; an unlinked target
// switches nothing.
TEST_F(Anemometers, AHitTargetSwitchesItsTriggerOnInTheNextFrame) {
    Val target = Target();
    Val trigger = Create(1000, 100, a::pEvent);
    Touch(target, a::oAnemometer_Targets, trigger, a::pEvent);
    Val lone = Target();
    Val taptap = Create(1000, 100, a::oTaptap);
    Of(taptap)[isActive] = 9999;
    Of(taptap)[object_Direction] = 1;
    Touch(target, a::oAnemometer_Targets, taptap, a::oTaptap);
    Touch(lone, a::oAnemometer_Targets, taptap, a::oTaptap);
    g_heard.clear();
    EXPECT_EQ(V(trigger, isActive), 0);
    global[g::pause_All] = 1;
    BeginStep();
    EXPECT_EQ(V(trigger, isActive), 0);
    global[g::pause_All] = 0;
    BeginStep();
    EXPECT_EQ(V(trigger, isActive), 1);
    EXPECT_EQ(V(target, collisionPause), 35);
    EXPECT_EQ(Heard(a::kSoundTargetSwitch), 1u);
    for (int n = 0; n < 40; ++n) BeginStep();
    Touch(target, a::oAnemometer_Targets, taptap, a::oTaptap);
    BeginStep();
    EXPECT_EQ(Heard(a::kSoundTargetSwitch), 1u);
    EXPECT_EQ(V(trigger, isActive), 1);
}

// A target eases its spin back to the base speed by 0.05 a frame, never
// more than 0.05 past it before it snaps, and settles on frame 0.
TEST_F(Anemometers, ATargetEasesBackToTheBaseSpeedAndSettles) {
    Val fast = Target(1.12), slow = Target(0.9), still = Target(0);
    Of(fast)[image_index] = 0.6;
    BeginStep();
    EXPECT_NEAR(V(fast, image_speed), 1.07, 1e-6);
    EXPECT_NEAR(V(slow, image_speed), 0.95, 1e-6);
    EXPECT_EQ(V(still, image_speed), 0);
    EXPECT_NEAR(V(fast, image_index), 0.6, 1e-6);
    BeginStep();
    EXPECT_EQ(V(fast, image_speed), 1);
    EXPECT_EQ(V(slow, image_speed), 1);
    EXPECT_EQ(V(fast, image_index), 0);
    // A speed another event dropped comes back from the last frame's.
    Of(fast)[last_ImageSpeed] = 3;
    Of(fast)[image_speed] = 0;
    BeginStep();
    EXPECT_NEAR(V(fast, image_speed), 2.95, 1e-6);
}

// ---- the grapple flower ----

// A tongue latches onto a flower only for the tongue mount's controlled
// rider; a flower whose rider has arrived plays its catch once, then keeps
// its caught look.
TEST_F(Gadgets, AGrappleFlowerCatchesTheTongueMountsRider) {
    // The tongue's own impact and the camera's shake are not the flower's.
    ScriptSwap impact(collision_Projectile_Player, gadgettest_impact);
    ScriptSwap shake(screenshake_Impact, gadgettest_quiet);
    Val flower = Create(1000, 60, a::oHueFlower);
    EXPECT_EQ(V(flower, move_Direction), 0);
    EXPECT_NEAR(V(flower, hover_Timer_Max), 0.05, 1e-12);
    EXPECT_EQ(V(flower, hover_Timer_Speed), 1);
    EXPECT_EQ(V(flower, isActive), 0);
    Val rider = Rider(900, 100, 0);
    Val tongue = Create(960, 90, a::oHueTongue);
    Of(tongue)[tracker] = rider;
    Of(tongue)[tongueDirection] = 4;
    Of(rider)[state_MOUNT_ID] = -4;
    Touch(flower, a::oHueFlower, tongue, a::oHueTongue);
    EXPECT_EQ(V(flower, isActive), 0);
    Of(rider)[state_MOUNT_ID] = Obj(a::kZiv);
    Of(rider)[isHasty] = 0;
    Touch(flower, a::oHueFlower, tongue, a::oHueTongue);
    EXPECT_EQ(V(flower, isActive), 1);
    EXPECT_TRUE(Eq(Of(tongue)[names::flower], flower));
    EXPECT_EQ(V(tongue, tongueDirection), -4);
    for (int n = 0; n < 20 && V(flower, isActive) != 3; ++n) Touch(flower, a::oHueFlower, tongue, a::oHueTongue);
    EXPECT_EQ(V(flower, isActive), 3);
    EXPECT_TRUE(Is(Of(flower)[sprite_index], REF_SPRITE, a::kSpriteFlowerTarget));
    EXPECT_EQ(V(tongue, y), 61);
    EXPECT_EQ(V(rider, y), 67);
    AnimationEnd(flower);
    EXPECT_TRUE(Is(Of(flower)[sprite_index], REF_SPRITE, a::kSpriteFlowerCaught));
    AnimationEnd(flower);
    EXPECT_TRUE(Is(Of(flower)[sprite_index], REF_SPRITE, a::kSpriteFlowerCaught));
}

// ---- draws ----

// The bucket at its draw position and scale; its reflection mirrored up
// from the second position and its upright copy at the third, both in the
// reflection's sprite, colour and alpha.
TEST_F(Gadgets, ABucketDrawsItselfWithItsReflectionAndItsCopy) {
    Val bucket = Create(0, 0, a::oBucket);
    const int32_t body = kBox, mirror = a::sGround;
    Of(bucket)[sprite_index] = Spr(body);
    Of(bucket)[image_index] = 0;
    Of(bucket)[image_blend] = 16777215;
    Of(bucket)[image_yscale] = 1;
    Of(bucket)[chaos_VISIBILITY] = 1;
    Of(bucket)[drawOffset_X] = 2;
    Of(bucket)[drawOffset_Y] = 2;
    Of(bucket)[drawSquish_X] = 1;
    Of(bucket)[drawSquish_Y] = 1;
    Of(bucket)[drawSprite] = Spr(mirror);
    Of(bucket)[drawIndex] = 0;
    Of(bucket)[drawOffset_X2] = 24;
    Of(bucket)[drawOffset_Y2] = 40;
    Of(bucket)[drawOffset_X3] = 44;
    Of(bucket)[drawOffset_Y3] = 40;
    Of(bucket)[drawSquish_X2] = 1;
    Of(bucket)[drawColour] = 16777215;
    Of(bucket)[drawAlpha] = 1;
    const int32_t s = DrawnOn(bucket, 8, 0, 64, 64);
    EXPECT_NEAR(Red(s, 9, 9), FillRed(body), 0.01);
    EXPECT_EQ(Red(s, 20, 9), 0);
    EXPECT_NEAR(Red(s, 31, 30), FillRed(mirror), 0.01);  // mirrored: above its y
    EXPECT_EQ(Red(s, 31, 45), 0);
    EXPECT_NEAR(Red(s, 51, 47), FillRed(mirror), 0.01);  // upright: below its y
    EXPECT_EQ(Red(s, 51, 35), 0);
    // With the reflection's alpha at 0 only the bucket shows.
    Of(bucket)[drawAlpha] = 0;
    const int32_t hidden = DrawnOn(bucket, 8, 0, 64, 64);
    EXPECT_NEAR(Red(hidden, 9, 9), FillRed(body), 0.01);
    EXPECT_EQ(Red(hidden, 31, 30), 0);
    EXPECT_EQ(Red(hidden, 51, 47), 0);
}

// The tongue's body stretched behind the tip from its second position, the
// tip at its draw position.
TEST_F(Gadgets, ATongueDrawsItsBodyBehindItsTip) {
    Val tongue = Create(0, 0, a::oHueTongue);
    Of(tongue)[sprite_index] = Spr(kBox);
    Of(tongue)[image_index] = 0;
    Of(tongue)[image_blend] = 16777215;
    Of(tongue)[image_alpha] = 1;
    Of(tongue)[drawOffset_X] = 40;
    Of(tongue)[drawOffset_Y] = 10;
    Of(tongue)[drawOffset_X2] = 4;
    Of(tongue)[drawSquish_X] = 2;
    const int32_t s = DrawnOn(tongue, 8, 0, 64, 32);
    EXPECT_NEAR(Red(s, 45, 15), FillRed(kBox), 0.01);
    EXPECT_NEAR(Red(s, 6, 15), FillRed(a::kSpriteTongue), 0.01);
    EXPECT_NEAR(Red(s, 34, 15), FillRed(a::kSpriteTongue), 0.01);  // 16 wide, twice
    EXPECT_EQ(Red(s, 38, 15), 0);
    EXPECT_EQ(Red(s, 45, 5), 0);
}

// The pole, then the vane mirrored by the side it faces, whatever its
// placed scale.
TEST_F(Gadgets, AVaneIsDrawnFacingItsSide) {
    Val vane = Create(0, 0, a::oAnemometer);
    Of(vane)[x] = 32;
    Of(vane)[y] = 0;
    Of(vane)[image_index] = 0;
    Of(vane)[image_xscale] = 1;
    Of(vane)[object_Direction] = -1;
    const int32_t s = DrawnOn(vane, 8, 0, 64, 40);
    EXPECT_NEAR(Red(s, 24, 20), FillRed(a::sAnemometer), 0.01);  // left of x: mirrored
    const double poleRed = double(PlaceholderColour(a::sAnemometer_Pole, 1) >> 16 & 0xFF) / 255;  // frame 1
    EXPECT_NEAR(Red(s, 40, 20), poleRed, 0.01);
}

// ---- placed gadgets ----

// Stage 1's zone destroys the ghost of routine 13 when a player reaches it;
// those of stage 14 mark every stingray, the other stages' zones hold,
// destroy or send away their targets; the ice settings and gust markers
// turn the ice and the gusts on a step after their room starts; s36 has its
// two runs of bells and its timed pair.
TEST_F(Gadgets, TheStageRoomsPlaceTheirGadgets) {
    Val zone = frame->Call(fn::instance_find, Obj(a::oForcedDespawn), 0);
    ASSERT_TRUE(Active(zone));
    EXPECT_EQ(Length(Of(zone)[target_Object]), 1);
    EXPECT_EQ(Real(Of(zone)[target_Object][0]), 100582);
    EXPECT_EQ(V(zone, target_Destroy), 1);
    Val ghost = kwl::Frame::AssetRef(REF_INSTANCE, 100582);
    ASSERT_TRUE(Active(ghost));
    Val p = Rider(0, 0, 0);
    Touch(zone, a::oForcedDespawn, p, a::pPlayer);
    EXPECT_FALSE(Active(ghost));

    auto enter = [&](int32_t room) {
        Room_End(false);
        Room_Start(room, false);
        ASSERT_NE(CurrentRoom, nullptr);
    };
    enter(a::s14);
    EXPECT_EQ(Count(a::oForcedDespawn), 2);
    for (auto each : frame->With(Obj(a::oForcedDespawn))) {
        EXPECT_TRUE(Is(frame->self[target_Object][0], REF_OBJECT, a::oRaybow));
        EXPECT_EQ(Real(frame->self[target_Selfdestruct]), 1);
        EXPECT_EQ(Real(frame->self[selfdestruct]), 1);
    }
    // Zones with their first target and how they send it away: -2 holds it
    // until in view, -1 destroys, else the despawn argument.
    struct Zones {
        int32_t room;
        int count;
        bool byObject;
        double action;
    } zones[] = {{a::s4, 2, false, -2}, {a::s8, 1, false, -1}, {a::s12, 1, true, 0}, {a::s24, 1, true, 0},
                 {a::s23, 2, true, 0},  {a::s33, 2, true, 0},  {a::s92, 6, false, 1}};
    for (const Zones& z : zones) {
        enter(z.room);
        EXPECT_EQ(Count(a::oForcedDespawn), z.count) << z.room;
        Val zone = frame->Call(fn::instance_find, Obj(a::oForcedDespawn), 0);
        Val first = Of(zone)[target_Object][0];
        EXPECT_EQ(IsTrue(frame->Call(fn::object_exists, first)), z.byObject) << z.room;
        const double action = Real(Of(zone)[target_Wait]) > 0 ? -2 : Real(Of(zone)[target_Destroy]) > 0 ? -1
                                                                                                     : V(zone, forcedDespawn);
        EXPECT_EQ(action, z.action) << z.room;
    }
    // s93 under its own minigame mode, which its room code would otherwise
    // start it again under at the next step.
    global[g::mode_Minigame] = 3;
    for (int32_t room : {a::s23b1, a::s22b1, a::s24b1, a::s25, a::s25b1, a::s25b2, a::s25b4, a::s25b5, a::s26b1, a::s93,
                         a::m3}) {
        enter(room);
        global[g::everythingIsIce] = 0;
        Step(1);
        EXPECT_EQ(G(g::everythingIsIce), 1) << room;
    }
    for (int32_t room : {a::s33, a::s33b1, a::s33b2}) {
        enter(room);
        global[g::everythingIsGust] = 0;
        Step(1);
        EXPECT_EQ(G(g::everythingIsGust), 1) << room;
    }
    enter(a::s36);
    std::vector<std::pair<double, double>> runs;
    int timed = 0;
    for (auto each : frame->With(Obj(a::oBell))) {
        if (Real(frame->self[isTimed]) == 18) ++timed;
        if (Real(frame->self[sequenceMax]) > 0) {
            runs.push_back({Real(frame->self[sequenceMax]), Real(frame->self[sequenceValue])});
        }
    }
    std::sort(runs.begin(), runs.end());
    const std::vector<std::pair<double, double>> expected = {{4, 1}, {4, 2}, {4, 3}, {4, 4}, {5, 1},
                                                             {5, 2}, {5, 3}, {5, 4}, {5, 5}};
    EXPECT_EQ(runs, expected);
    EXPECT_EQ(timed, 2);
}

}  // namespace
