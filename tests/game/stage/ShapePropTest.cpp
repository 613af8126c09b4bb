// The stage's shapes and props in the booted game on the stand-in package:
// actors moved through collision_Actor against each shape object, trapdoor
// swings, moving and falling platforms stepped by the object batcher,
// hazards and kill zones touched by players, triggers, psychic shapes, vines,
// dog blocks, sinking blocks, bridges and movement markers.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runner/object/Event_Dispatch.h"
#include "tests/game/CallRecord.h"
#include "tests/game/StageFixture.h"

namespace {

// Every recorded call, as name(arguments), and the instance it ran on.
std::vector<std::string> g_calls;
std::vector<double> g_selves;

void Note(const char* name, kwl::Frame& f) {
    g_calls.push_back(gametest::DescribeCall(name, f));
    g_selves.push_back(ToReal(f.self[id]));
}

}  // namespace

#define SP_RECORDER(name) \
    KWL_ROUTINE_NAMED(sptest_##name, "sptest_" #name, 0) { Note(#name, *this); }

SP_RECORDER(player_Damage)
SP_RECORDER(reset_Piggyback)
SP_RECORDER(sfx_Play)
SP_RECORDER(lock_Actions)
SP_RECORDER(unlock_Actions)

// The damage kind a hazard deals: a fixed answer the test can see.
KWL_ROUTINE_NAMED(sptest_player_DamageToKill, "sptest_player_DamageToKill", 0) { Return(7); }

namespace {

class Props : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        g_calls.clear();
        g_selves.clear();
        global[g::room_JustStarted] = 0;
        global[g::frameCount_Room] = 10;
        for (kwl::Global* flag : {&g::pause_All, &g::pause_Player, &g::cutscene, &g::option_Debug_Collision,
                                  &g::everythingIsIce, &g::activeBucket}) {
            global[*flag] = 0;
        }
        global[g::mothMode][0] = 0;
        for (int i = 0; i < 2; ++i) global[g::player_PauseFrames][i] = 0;
    }
    void TearDown() override {
        m_swaps.clear();
        Stage::TearDown();
    }
    void Record(kwl::Script& script, KwlRoutine recorder) {
        m_swaps.push_back(std::make_unique<Swap>(script, recorder));
    }
    // A shape instance covering w x h pixels at (x, y), drawn with the
    // 16 x 16 box.
    Val Shape(double x, double y, double w, double h, int32_t object) {
        Val inst = Create(x, y, object);
        Of(inst)[sprite_index] = Spr(kBox);
        Of(inst)[image_xscale] = w / 16;
        Of(inst)[image_yscale] = h / 16;
        return inst;
    }
    // A plain actor with the scratch lists its parent would give it.
    Val Mover(double x, double y) {
        Val actor = Actor(x, y, 2);
        On(actor, collision_Lists);
        return actor;
    }
    // A live player that can be hurt.
    Val Body(double x, double y) {
        Val p = Player(x, y, 0);
        Of(p)[invincibility] = 0;
        Of(p)[isDead] = 0;
        Of(p)[state_MOUNT_ID] = -4;
        return p;
    }
    // The instance's contact event with another, as the collision pass runs it.
    void Touch(const Val& self, const Val& touched, int32_t object) {
        ASSERT_TRUE(Event_PerformOnInstance(Instance_FindById(ToInt(self)), Instance_FindById(ToInt(touched)), 4,
                                            object));
    }
    void Perform(const Val& inst, int kind, int subtype) {
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kind, subtype);
    }
    bool HasCall(const std::string& call) {
        for (const std::string& c : g_calls) {
            if (c == call) return true;
        }
        return false;
    }
    double Index(const Val& v) { return ToReal(frame->Call(fn::real, v)); }
    // The object batcher that moves the platforms, made once its room lacks it.
    void Batcher() {
        if (!Active(Obj(a::oInstanceBatcher_Objects))) Create(0, 0, a::oInstanceBatcher_Objects);
    }

    std::vector<std::unique_ptr<Swap>> m_swaps;
};

// ---- actors against each shape object ----

struct Meet {
    const char* what;
    int32_t object;
    double mount;      // the actor's state_MOUNT_ID
    bool landsFalling; // a falling actor stands on its top
    bool blocksRising; // a rising actor's head stops at its underside
};

TEST_F(Props, ActorsResolveAgainstEachShapeObjectAsItsSurfaceSays) {
    const std::vector<Meet> meets = {
        {"solid", a::pSolid, -4, true, true},
        {"slope", a::pSolid_Slope, -4, true, true},
        {"one-way platform", a::pOneWay_T, -4, true, false},
        {"trapdoor", a::oTrapdoor, -4, true, false},
        {"rope bridge plank", a::oOneWay_T_RopeBridge, -4, true, false},
        {"one-way from below", a::oOneWay_B, -4, false, false},
        {"one-way wall", a::oOneWay_L, -4, false, false},
        {"dog block, on foot", a::pSolid_DogBlock, -4, true, true},
        {"dog block, riding the dog", a::pSolid_DogBlock, a::kRivaza, false, false},
        {"dog block, riding another mount", a::pSolid_DogBlock, a::oVorido, true, true},
        {"moving platform", a::oPlatform_Move, -4, true, false},
    };
    for (const Meet& m : meets) {
        SCOPED_TRACE(m.what);
        // A wide shape at y 200 .. 216.
        Val block = Shape(0, 200, 640, 16, m.object);
        Val falling = Mover(100, 182);
        Val rising = Mover(100, 218);
        for (const Val& actor : {falling, rising}) {
            Of(actor)[state_MOUNT_ID] = m.mount < 0 ? Val(-4) : Obj(static_cast<int32_t>(m.mount));
        }
        Of(falling)[speed_V] = 3;
        Of(falling)[onGround] = On(falling, collision_Actor);
        EXPECT_EQ(IsTrue(Of(falling)[onGround]), m.landsFalling);
        if (m.landsFalling) {
            EXPECT_NEAR(V(falling, y) + 16, 200, 0.5);
        } else {
            EXPECT_EQ(V(falling, y), 185);
        }
        Of(rising)[speed_V] = -3;
        On(rising, collision_Actor);
        if (m.blocksRising) {
            EXPECT_GE(V(rising, y), 215.5);
        } else {
            EXPECT_EQ(V(rising, y), 215);
        }
        for (const Val& inst : {block, falling, rising}) frame->Call(fn::instance_destroy, inst);
    }
}

TEST_F(Props, OneWayWallsStopOnlyActorsComingFromTheirSolidSide) {
    struct Wall {
        int32_t object;
        double speed;  // the actor's speed_H into the wall at x 200 .. 216
        bool stops;
    };
    for (const Wall& w : std::vector<Wall>{{a::oOneWay_L, 2, true}, {a::oOneWay_L, -2, false},
                                           {a::oOneWay_R, -2, true}, {a::oOneWay_R, 2, false}}) {
        SCOPED_TRACE(std::to_string(w.object) + " at " + std::to_string(w.speed));
        Val wall = Shape(200, 100, 16, 64, w.object);
        double start = w.speed > 0 ? 183 : 217;
        Val actor = Mover(start, 120);
        Of(actor)[speed_H] = w.speed;
        On(actor, collision_Actor);
        if (w.speed > 0 && w.stops) {
            EXPECT_LE(V(actor, x) + 16, 200.5);
        } else if (w.stops) {
            EXPECT_GE(V(actor, x), 215.5);
        } else {
            EXPECT_EQ(V(actor, x), start + w.speed);
        }
        for (const Val& inst : {wall, actor}) frame->Call(fn::instance_destroy, inst);
    }
}

// ---- trapdoors ----

TEST_F(Props, ATrapdoorSwingsOpenThenRestsOnItsFirstFrameWithItsMaskOnTheFrameShown) {
    Val door = Shape(100, 200, 32, 16, a::oTrapdoor);
    EXPECT_EQ(V(door, collisionType), 5);
    EXPECT_EQ(V(door, colliding), 0);
    EXPECT_EQ(V(door, colliding_Max), 10);  // twice the pound swing's five frames
    EXPECT_EQ(V(door, crates), -4);
    // An actor lands on it and the trapdoor gives a short jolt.
    Val player = Mover(108, 182);
    Of(player)[speed_V] = 3;
    On(player, collision_Actor);
    EXPECT_EQ(V(player, onGround), 1);
    EXPECT_EQ(V(door, colliding), 2);
    // A ground pound opens it, as the collision scripts start a swing.
    Of(door)[colliding] = Of(door)[colliding_Max];
    Of(door)[sprite_index] = Spr(a::sTrapdoor_Pound);
    Step(9);
    EXPECT_EQ(V(door, colliding), 1);
    EXPECT_EQ(Index(Of(door)[sprite_index]), a::sTrapdoor_Pound);
    EXPECT_EQ(Index(Of(door)[mask_index]), a::sTrapdoor_Pound);
    Step();
    EXPECT_EQ(V(door, colliding), 0);
    EXPECT_EQ(Index(Of(door)[sprite_index]), a::sTrapdoor_Rest);
    EXPECT_EQ(Index(Of(door)[mask_index]), a::sTrapdoor_Rest);
    Of(door)[image_index] = 0.6;
    Step();
    EXPECT_EQ(V(door, image_index), 0);
}

TEST_F(Props, ATrapdoorDrawsItsCrateInFrontAndItselfInFrontOfAPlayerRightBelow) {
    global[g::layer_Player] = 100;
    global[g::layer_Objects] = 200;
    Val door = Shape(100, 200, 32, 16, a::oTrapdoor);
    Val crate = Shape(108, 186, 16, 16, a::pCrate);  // 5 pixels lower it touches the door
    Step(2);  // the crate is found after the first begin step
    EXPECT_EQ(ToReal(Of(door)[crates]), ToReal(crate));
    EXPECT_EQ(V(door, depth), 275);
    EXPECT_EQ(V(crate, depth), 265);
    // A player whose origin is more than 10 below the door's and within 10
    // pixels of it.
    Val player = Body(108, 220);
    Step();
    EXPECT_EQ(V(door, depth), 25);
    EXPECT_EQ(V(crate, depth), 15);
    // Level with the door's origin it is no longer "below".
    Of(player)[y] = 205;
    Step();
    EXPECT_EQ(V(door, depth), 275);
}

// ---- moving and falling platforms ----

TEST_F(Props, AMovingPlatformWaitsCarriesAStandingActorToItsEndAndReturns) {
    Batcher();
    PlainPlayerFrame();
    Val platform = Shape(100, 200, 48, 8, a::oPlatform_Move);
    // A path marker's configuration: 30 pixels either way, starting right.
    Of(platform)[saved_Direction_H] = 1;
    Of(platform)[saved_Distance_H] = 30;
    On(platform, movingPlatform_ObjectVariables, true);
    EXPECT_EQ(V(platform, isActive), 1);
    Val rider = Mover(116, 184);
    double offset = 16;
    double rightmost = 100, leftmost = 100;
    bool returned = false;
    for (int frame = 0; frame < 400; ++frame) {
        Step();
        if (frame < 44) {
            ASSERT_EQ(V(platform, x), 100) << "frame " << frame;
        }
        Of(rider)[speed_V] = V(rider, speed_V) + 0.2;  // gravity, as the actor's own step adds it
        On(rider, collision_Actor);
        ASSERT_EQ(V(rider, onGround), 1) << "frame " << frame;
        ASSERT_NEAR(V(rider, x) - V(platform, x), offset, 1.01) << "frame " << frame;
        ASSERT_NEAR(V(rider, y) + 16, 200, 0.5);
        rightmost = std::max(rightmost, V(platform, x));
        leftmost = std::min(leftmost, V(platform, x));
        if (rightmost >= 130 && leftmost <= 70) returned = true;
    }
    // An end is passed by at most one step's speed and put back on it the
    // next step.
    EXPECT_GE(rightmost, 130);
    EXPECT_LE(rightmost, 131.5);
    EXPECT_LE(leftmost, 70);
    EXPECT_GE(leftmost, 68.5);
    EXPECT_TRUE(returned);
}

TEST_F(Props, AFallingPlatformHoldsThenFallsOnceStoodOnAndAPauseHoldsIt) {
    Batcher();
    PlainPlayerFrame();
    Val player = Body(400, 0);
    Of(player)[onMovingPlatform] = 0;
    Val platform = Shape(100, 100, 48, 8, a::oPlatform_Fall);
    EXPECT_EQ(V(platform, isFalling), 1);
    EXPECT_EQ(V(platform, isDelayed), 18);
    Of(platform)[isSpawned] = 1;
    Step(5);
    EXPECT_EQ(V(platform, y), 100);  // nobody has landed on it
    Of(platform)[isActive] = 1;      // what a player's landing does
    Step(17);
    EXPECT_EQ(V(platform, y), 100);
    global[g::pause_All] = 1;
    Step(3);
    EXPECT_EQ(V(platform, y), 100);
    EXPECT_EQ(V(platform, pausePlatforms), 1);
    global[g::pause_All] = 0;
    Step();
    EXPECT_NEAR(V(platform, y), 100.15, 1e-5);
    Step(60);
    EXPECT_NEAR(V(platform, speed_V), 4, 1e-5);
}

// ---- hazards and kill zones ----

struct Harm {
    const char* what;
    int32_t zone;           // oKill or a hazard
    bool debug;             // the collision debug view is on
    bool companionCarried;  // the toucher is a companion its partner carries
    bool isPlayer;
    double isActive, ignorePlayer;  // the hazard's flags
    const char* damage;     // the player_Damage call, "" for none
    bool dropped;           // the partner ran reset_Piggyback
};

TEST_F(Props, HazardsAndKillZonesHurtAndKillAsTabled) {
    Record(player_Damage, sptest_player_Damage);
    Record(reset_Piggyback, sptest_reset_Piggyback);
    Record(sfx_Play, sptest_sfx_Play);
    Record(player_DamageToKill, sptest_player_DamageToKill);
    const std::vector<Harm> harms = {
        {"a player walks into a kill zone", a::oKill, false, false, true, 1, 0, "player_Damage(2,u)", false},
        {"kill zones are off in the debug view", a::oKill, true, false, true, 1, 0, "", false},
        {"a carried companion is dropped", a::oKill, false, true, false, 1, 0, "", true},
        {"an uncarried companion that plays is hurt", a::oKill, false, false, true, 1, 0, "player_Damage(2,u)",
         false},
        {"an active hazard hurts", a::pHazard, false, false, true, 1, 0, "player_Damage(7,u)", false},
        {"an inactive hazard does not", a::pHazard, false, false, true, 0, 0, "", false},
        {"a hazard that ignores players does not", a::pHazard, false, false, true, 1, 1, "", false},
    };
    for (const Harm& h : harms) {
        SCOPED_TRACE(h.what);
        g_calls.clear();
        g_selves.clear();
        global[g::option_Debug_Collision] = h.debug;
        Val zone = Shape(100, 100, 16, 16, h.zone);
        if (h.zone == a::pHazard) {
            Of(zone)[isActive] = h.isActive;
            Of(zone)[ignorePlayer] = h.ignorePlayer;
        }
        Val body = Body(100, 100);
        Val partner = Body(300, 100);
        Of(body)[isPlayer] = h.isPlayer;
        Of(body)[isCompanion] = !h.isPlayer || h.companionCarried;
        Of(body)[otherPlayer] = partner;
        Of(partner)[substate_THROW_PLAYER] = h.companionCarried;
        if (h.zone == a::oKill) {
            Touch(zone, body, a::pPlayer);
        } else {
            Touch(body, zone, a::pHazard);
        }
        std::string damage;
        bool dropped = false;
        for (size_t i = 0; i < g_calls.size(); ++i) {
            if (g_calls[i].rfind("player_Damage", 0) == 0) {
                damage = g_calls[i];
                EXPECT_EQ(g_selves[i], ToReal(body));
            }
            if (g_calls[i].rfind("reset_Piggyback", 0) == 0) {
                dropped = true;
                EXPECT_EQ(g_selves[i], ToReal(partner));
            }
        }
        EXPECT_EQ(damage, h.damage);
        EXPECT_EQ(dropped, h.dropped);
        for (const Val& inst : {zone, body, partner}) frame->Call(fn::instance_destroy, inst);
    }
    global[g::option_Debug_Collision] = 0;
}

TEST_F(Props, AHazardStartsActiveHarmlessToEnemiesAndWithTheHurtSound) {
    Val hazard = Create(0, 0, a::pHazard);
    EXPECT_EQ(V(hazard, isActive), 1);
    EXPECT_EQ(V(hazard, ignorePlayer), 0);
    EXPECT_EQ(V(hazard, damageEnemies), 0);
    EXPECT_EQ(V(hazard, directionCheck), 0);
    EXPECT_EQ(V(hazard, damageSound), -4);
    EXPECT_EQ(V(hazard, isBonz), 0);
    EXPECT_EQ(V(hazard, deflectsTurtle), 0);
    EXPECT_EQ(Index(Of(hazard)[hazardSFX]), a::kSoundHurtB);
}

// ---- psychic shapes, vines and dog blocks ----

TEST_F(Props, ADogBlockPlaysToItsLastFrameWhileActiveAndRestsOnItsFirstWhenNot) {
    Val block = Create(100, 100, a::pSolid_DogBlock);
    Of(block)[sprite_index] = Spr(a::sTrapdoor_Pound);  // a sprite of five frames
    Perform(block, 0, 0);                                // its create again, with that sprite
    EXPECT_EQ(V(block, blockFrames), 4);
    EXPECT_EQ(V(block, hide), 0);
    EXPECT_TRUE(Eq(Of(block)[ignoreMount], Obj(a::kRivaza)));
    Of(block)[image_index] = 2;
    Perform(block, 3, 0);
    EXPECT_EQ(V(block, image_index), 0);  // inactive: back on frame 0
    Of(block)[isActive] = 1;
    Of(block)[image_index] = 2.5;
    Perform(block, 3, 0);
    EXPECT_EQ(V(block, image_index), 2.5);  // still playing
    EXPECT_GT(V(block, image_speed), 0);
    Of(block)[image_index] = 4.5;
    global[g::pause_All] = 1;
    Perform(block, 3, 0);
    EXPECT_EQ(V(block, image_index), 4);  // held on the last frame, paused or not
    EXPECT_EQ(V(block, image_speed), 0);
    global[g::pause_All] = 0;
}

TEST_F(Props, AConveyorVineKeepsItsSpeedThroughItsStepAndAVineIsNeverDrawn) {
    global[g::platform_Psychic] = 0;
    Val conveyor = Create(100, 100, a::oVine_H_Conveyor_Psychic);
    EXPECT_EQ(V(conveyor, isConveyor), 1);
    EXPECT_EQ(V(conveyor, savedSpeed), 1);
    Of(conveyor)[speed_H] = 2.5;
    Perform(conveyor, 3, 0);
    EXPECT_EQ(V(conveyor, speed_H), 2.5);
    Val plain = Create(100, 100, a::pVine_Psychic);
    EXPECT_EQ(V(plain, isConveyor), 0);
    Val vine = Create(100, 100, a::pVine);
    EXPECT_EQ(V(vine, ignoreTriggers), 1);
    EXPECT_EQ(V(vine, hide), 1);
    EXPECT_EQ(V(vine, visible), 0);
    On(vine, spawn_in);
    EXPECT_EQ(V(vine, visible), 0);
}

// ---- triggers ----

TEST_F(Props, ATouchedAnimationPlaysOnceAndATouchWhilePlayingDoesNotRestartIt) {
    Val thing = Create(100, 100, a::pActivateOnCollide);
    Val player = Body(100, 100);
    EXPECT_EQ(V(thing, globallyLoaded), 1);
    Of(thing)[image_index] = 3;
    Perform(thing, 3, 0);
    EXPECT_EQ(V(thing, image_index), 0);  // off: rests on frame 0
    Touch(thing, player, a::pPlayer);
    EXPECT_EQ(V(thing, isActive), 1);
    Of(thing)[image_index] = 2;
    Touch(thing, player, a::pPlayer);
    Perform(thing, 3, 0);
    EXPECT_EQ(V(thing, image_index), 2);
    Perform(thing, 7, 7);  // its animation ends
    EXPECT_EQ(V(thing, isActive), 0);
}

TEST_F(Props, AMoveTargetZoneStartsOnlyFromWaitingPastItsCooldownForAPlayer) {
    struct Start {
        const char* what;
        double isActive, cooldown, isPlayer, state;
        double after;
    };
    const std::vector<Start> starts = {
        {"waiting, touched by a player", 0, 0, 1, 0, 1},
        {"finished", 2, 0, 1, 0, 2},
        {"cooling down", 0, 3, 1, 0, 0},
        {"a player in state 40", 0, 0, 1, 40, 0},
        {"a companion", 0, 0, 0, 0, 0},
    };
    for (const Start& c : starts) {
        SCOPED_TRACE(c.what);
        Val zone = Create(100, 100, a::pEvent_MoveTarget);
        EXPECT_EQ(V(zone, distanceH), 0);
        EXPECT_EQ(V(zone, cooldown), 0);
        Val player = Body(100, 100);
        Of(zone)[isActive] = c.isActive;
        Of(zone)[cooldown] = c.cooldown;
        Of(player)[isPlayer] = c.isPlayer;
        Of(player)[state] = c.state;
        Touch(zone, player, a::pPlayer);
        EXPECT_EQ(V(zone, isActive), c.after);
        for (const Val& inst : {zone, player}) frame->Call(fn::instance_destroy, inst);
    }
}

TEST_F(Props, EventZonesLeaveReachInLateMothModeStageTypes) {
    global[g::mothMode][0] = 1;
    for (double type : {3.0, 4.0}) {
        SCOPED_TRACE(type);
        global[g::stageType_OnEntry] = type;
        Val zone = Create(100, 100, a::pEvent);
        EXPECT_EQ(Index(Of(zone)[sprite_index]), a::kSpriteWakeFirstFrame);
        Step(2);
        EXPECT_EQ(V(zone, x), type > 3 ? -9999 : 100);
        frame->Call(fn::instance_destroy, zone);
    }
    global[g::mothMode][0] = 0;
}

TEST_F(Props, LockZonesLockAndUnlockingOnesGoAndAStopZoneStopsARideOnce) {
    Record(lock_Actions, sptest_lock_Actions);
    Record(unlock_Actions, sptest_unlock_Actions);
    Val player = Body(100, 100);
    Val lockZone = Create(100, 100, a::oLockActions);
    Touch(lockZone, player, a::pPlayer);
    Val unlockZone = Create(100, 100, a::oLockActions);
    Of(unlockZone)[lock] = 0;
    Touch(unlockZone, player, a::pPlayer);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"lock_Actions()", "unlock_Actions()"}));
    EXPECT_EQ(g_selves, (std::vector<double>{ToReal(player), ToReal(player)}));
    EXPECT_TRUE(Active(lockZone));
    EXPECT_FALSE(Active(unlockZone));

    Of(player)[object_Direction] = -1;
    Of(player)[accel_Attack_Max] = 2;
    Of(player)[isDying] = 0;
    global[g::activeBucket] = 1;
    Val stop = Create(100, 100, a::oStopActiveBucket);
    Touch(stop, player, a::pPlayer);
    EXPECT_EQ(G(g::activeBucket), 2);
    EXPECT_NEAR(V(player, accel_Move), -1.45, 1e-9);
    EXPECT_NEAR(V(player, accel_Run), -0.9, 1e-9);
    EXPECT_EQ(V(player, accel_Attack), -2);
    Of(player)[accel_Move] = 0;
    Touch(stop, player, a::pPlayer);
    EXPECT_EQ(V(player, accel_Move), 0);
}

TEST_F(Props, AMoveBucketZonePlacesTheBucketEmptiesItAndGoes) {
    global[g::activeBucket] = 1;
    global[g::layer_Objects_Front] = 50;
    Val player = Body(100, 100);
    Val bucket = Create(0, 0, a::oBucket);
    Of(bucket)[speed_H] = 3;
    Of(bucket)[speed_V] = 1;
    Of(player)[state_BUCKET_ID] = bucket;
    Val zone = Create(100, 100, a::oMoveActiveBucket);
    Of(zone)[moveTo_X] = 400;
    Of(zone)[moveTo_Y] = 120;
    Touch(zone, player, a::pPlayer);
    EXPECT_EQ(V(bucket, x), 400);
    EXPECT_EQ(V(bucket, y), 120);
    EXPECT_EQ(V(bucket, speed_H), 0);
    EXPECT_EQ(V(player, state_BUCKET_ID), -4);
    EXPECT_EQ(G(g::activeBucket), 0);
    EXPECT_NEAR(G(g::water_Speed_H), 0.01, 1e-9);
    EXPECT_FALSE(Active(zone));
    // With no bucket in use a new one is made at the spot.
    Val again = Create(100, 100, a::oMoveActiveBucket);
    Of(again)[moveTo_X] = 200;
    Touch(again, player, a::pPlayer);
    EXPECT_EQ(ToReal(frame->Call(instance_number, Obj(a::oBucket))), 2);
}

// ---- sinking blocks ----

TEST_F(Props, ASinkingBlockSinksWobblingOnceAPlayerStandsOnItAndNotBefore) {
    Val block = Shape(100, 100, 32, 16, a::oSinkingBlock);
    EXPECT_EQ(V(block, isSpawned), 0);
    EXPECT_EQ(V(block, saved_move_Speed), 0.2);
    Step();  // its first alarm makes it a falling platform
    On(block, spawn_in);
    ASSERT_EQ(V(block, isSpawned), 1);
    // Spawning in puts back the sprite it was created with: none here.
    Of(block)[sprite_index] = Spr(kBox);
    Of(block)[image_xscale] = 2;
    Step(5);
    EXPECT_EQ(V(block, y), 100);
    EXPECT_EQ(V(block, drawOffset_X), 100);  // no wobble while inactive
    // A player whose top is not above the block's does not start it.
    Val player = Body(108, 100);
    Of(player)[onGround] = 1;
    Of(player)[object_Direction] = 1;
    Step();
    EXPECT_EQ(V(block, isActive), 0);
    // Standing on it does.
    Of(player)[y] = 84;
    Step();
    EXPECT_EQ(V(block, isActive), 1);
    double start = V(block, y);
    global[g::pause_Player] = 1;
    Step(3);
    EXPECT_EQ(V(block, y), start);
    global[g::pause_Player] = 0;
    Step(30);
    EXPECT_GT(V(block, y), start + 3);
    EXPECT_LE(V(block, speed_V), 0.2 + 1e-5);
}

// ---- bridges and markers ----

TEST_F(Props, WheelUnitsDrawTheirEdgeOutwardAndPlanksHangTheirRopeInFront) {
    Val unit = Create(100, 100, a::oOneWay_T_BridgeWheel);
    EXPECT_EQ(V(unit, image_index), 1);
    EXPECT_EQ(V(unit, image_speed), 0);
    Of(unit)[isEdge] = -1;
    Perform(unit, 3, 2);
    EXPECT_EQ(V(unit, drawEdge), 1);
    EXPECT_EQ(V(unit, drawOffset_X), 110);
    Of(unit)[isEdge] = 0;
    Perform(unit, 3, 2);
    EXPECT_EQ(V(unit, drawEdge), 0);

    Val plank = Create(100, 100, a::oOneWay_T_RopeBridge);
    EXPECT_EQ(V(plank, collisionType), 6);
    EXPECT_EQ(V(plank, zb), 100);
    EXPECT_EQ(V(plank, bridge_Built), 0);
    EXPECT_EQ(V(Of(plank)[child], image_index), 1);
    Val broken = Create(100, 100, a::oOneWay_T_RopeBridge_Broken);
    EXPECT_EQ(Index(Of(broken)[sprite_index]), a::kSpritePlankBroken);
    EXPECT_EQ(V(Of(broken)[child], image_index), 2);
}

TEST_F(Props, MarkersHideAndWaitAndAnOutputLengthMarkerGoesOnceUsed) {
    Val finish = Create(100, 100, a::oMovement_Finish);
    EXPECT_EQ(V(finish, hide), 1);
    EXPECT_EQ(V(finish, ignore), -4);
    EXPECT_EQ(V(finish, dontDestroy), 0);
    EXPECT_EQ(V(finish, destroyDelay), 0);
    EXPECT_EQ(V(finish, cutsceneLink), -1);
    Val length = Create(100, 100, a::oMovement_OutputLength);
    Perform(length, 3, 0);
    EXPECT_TRUE(Active(length));
    Of(length)[destroy] = 1;
    Perform(length, 3, 0);
    EXPECT_FALSE(Active(length));
    // An applied marker kept by dontDestroy survives its alarm.
    Of(finish)[dontDestroy] = 1;
    Perform(finish, 2, 0);
    EXPECT_TRUE(Active(finish));
    Of(finish)[dontDestroy] = 0;
    Perform(finish, 2, 0);
    EXPECT_FALSE(Active(finish));
    Val link = Create(100, 100, a::oMovement_SpawnLink);
    EXPECT_EQ(V(link, totalEnemies), 0);
    EXPECT_EQ(V(link, isSpawned), 0);
    EXPECT_EQ(ToReal(frame->Call(fn::ds_list_size, Of(link)[list_actors])), 0);
    Val list = Of(link)[list_actors];
    frame->Call(fn::instance_destroy, link);
    EXPECT_FALSE(IsTrue(frame->Call(fn::ds_exists, list, 2)));
}

TEST_F(Props, ARopePlankDipsUnderAStandingActorAndSpringsBackAfterIt) {
    Batcher();
    global[g::room_JustStarted] = 0;
    Val plank = Shape(100, 100, 10, 4, a::oOneWay_T_RopeBridge);
    Val far = Shape(200, 100, 10, 4, a::oOneWay_T_RopeBridge);
    Val actor = Create(100, 84, a::pActor);
    Of(actor)[sprite_index] = Spr(kBox);
    Of(actor)[image_xscale] = 10.0 / 16;
    Of(actor)[actorType] = 4;
    Of(actor)[speed_V] = 0;
    double lowest = 100;
    for (int i = 0; i < 20; ++i) {
        global[g::timer_Wave_2] = 1;  // a press step
        Step();
        lowest = std::max(lowest, V(plank, y));
        Of(actor)[y] = V(plank, y) - 16;  // standing on it
    }
    // The pressed plank sinks a quarter pixel a press, to half a pixel down.
    EXPECT_GE(lowest, 100.5);
    EXPECT_LE(lowest, 100.75);
    EXPECT_EQ(V(far, y), 100);
    // The actor leaves: the plank rises back to its rest height.
    Of(actor)[x] = 400;
    global[g::timer_Wave_2] = 0;
    Step(20);
    EXPECT_EQ(V(plank, y), 100);
}

}  // namespace
