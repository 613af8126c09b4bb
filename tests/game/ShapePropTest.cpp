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
    // A player stands on it: it lands and the trapdoor gives a short jolt.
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
        if (frame < 44) ASSERT_EQ(V(platform, x), 100) << "frame " << frame;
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

}  // namespace
