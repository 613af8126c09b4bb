// The water line, climbing, zones and ground distances of the actor
// collision step, the trapdoor, view and rectangle queries, moving-platform
// riding and motion, and rope bridges, run in the runner on a fixture
// package: water, zones, climbables, solids and planks placed by the test,
// actors stepped frame by frame. Sounds, rumble, jumps, splashes and
// effects go to recorders.
#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "game/scripts/CollisionObjects.h"
#include "runner/code/Code_Error.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/game/ScriptSwap.h"
#include "tests/run/ConsoleCapture.h"
#include "tools/pack/Pack.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"
#include "tests/game/TableCopy.h"

namespace a = game::assets;
namespace o = game::collision;

KWL_BUILTIN(layer_create);

namespace {

constexpr int32_t kActor = 1260;
constexpr int32_t kPlatform = 1261;
constexpr int32_t kOneWayFamily = 1216;

struct Fixture {
    Fixture() {
        for (int32_t i = 0; i <= kPlatform; ++i) rows.push_back({nullptr, i, a::noParent});
        rows[o::pCollision_Solid].parent = o::pCollision;
        rows[o::kSolidFamily].parent = o::pCollision_Solid;
        for (int32_t family : {kOneWayFamily, 1240, o::kOneWaySlope}) rows[family].parent = o::pCollision;
        rows[o::kMovingPlatforms].parent = kOneWayFamily;
        rows[kPlatform].parent = o::kMovingPlatforms;
        rows[o::kMovingWater].parent = o::oWater;
        rows[o::kClimbBlocker].parent = o::kClimbable;
        rows[o::kClimbableVertical].parent = o::kClimbable;
        rows[o::kPlank].parent = kOneWayFamily;
        rows[o::kPlankBroken].parent = kOneWayFamily;
        rooms.push_back({"rmPlatforms", 0, 640, 360, false});
        table.objects = {rows.data(), rows.size()};
        table.rooms = {rooms.data(), rooms.size()};
        table.spriteCount = 2100;
    }
    std::vector<a::ObjectRow> rows;
    std::vector<a::RoomRow> rooms;
    a::Table table;
};

// What the recorders saw.
struct Heard {
    std::vector<double> sounds;    // sfx_Play's sound indices
    std::vector<double> rumbles;   // gamepad_Vibrate's seconds
    std::vector<double> jumps;     // action_Jump's strengths
    std::vector<double> splashes;  // sound_Splash's kinds (-1 when none given)
    std::vector<double> effects;   // effect's sprite indices
    int exitSplashes = 0;          // effect_Jump calls
    int cameraSnaps = 0;
    int enemyDamage = 0;
};
Heard* g_heard = nullptr;

double RefIndex(const kwl::In& v) {
    const RValue* r = v.ptr();
    return Value_Kind(r) == VALUE_REF ? Value_RefIndex(r) : ToReal(v);
}

}  // namespace

KWL_ROUTINE_NAMED(plattest_Sfx, "plattest_Sfx", 9) {
    g_heard->sounds.push_back(RefIndex(arg(0)));
    Return(-1);
}
KWL_ROUTINE_NAMED(plattest_Vibrate, "plattest_Vibrate", 4) { g_heard->rumbles.push_back(ToReal(arg(2))); }
KWL_ROUTINE_NAMED(plattest_Jump, "plattest_Jump", 2) { g_heard->jumps.push_back(ToReal(arg(0))); }
KWL_ROUTINE_NAMED(plattest_Splash, "plattest_Splash", 1) {
    g_heard->splashes.push_back(argc() > 0 ? ToReal(arg(0)) : -1);
}
// Makes the effect instance, as the game's does, so the caller can mark it.
KWL_ROUTINE_NAMED(plattest_Effect, "plattest_Effect", 9) {
    g_heard->effects.push_back(RefIndex(arg(1)));
    Return(Call(fn::instance_create_depth, arg(2), arg(3), 0, arg(0)));
}
KWL_ROUTINE_NAMED(plattest_EffectJump, "plattest_EffectJump", 5) { ++g_heard->exitSplashes; }
KWL_ROUTINE_NAMED(plattest_Camera, "plattest_Camera", 6) { ++g_heard->cameraSnaps; }
KWL_ROUTINE_NAMED(plattest_EnemyDamage, "plattest_EnemyDamage", 6) { ++g_heard->enemyDamage; }

namespace {

using Swap = gametest::ScriptSwap;

class Platforms : public ::testing::Test {
protected:
    void SetUp() override {
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
        g_heard = &heard;
        m_check = Runner_SetPackageCheck(nullptr);
        m_package = gametest::PackageOnce<Fixture>();
        Runner_Reset();
        ASSERT_TRUE(LoadPackageReportsReturn(m_package.data(), m_package.size())) << console.text;
        Runner_StartGame();
        if (CurrentRoom == nullptr) Room_Start(0, true);
        ASSERT_NE(CurrentRoom, nullptr);
        m_swaps.emplace_back(sfx_Play, plattest_Sfx);
        m_swaps.emplace_back(gamepad_Vibrate, plattest_Vibrate);
        m_swaps.emplace_back(action_Jump, plattest_Jump);
        m_swaps.emplace_back(sound_Splash, plattest_Splash);
        m_swaps.emplace_back(effect, plattest_Effect);
        m_swaps.emplace_back(effect_Jump, plattest_EffectJump);
        m_swaps.emplace_back(camera_SnapToPlayer, plattest_Camera);
        m_swaps.emplace_back(enemy_Damage, plattest_EnemyDamage);
        frame = std::make_unique<kwl::Frame>("plattest", nullptr, nullptr);
        frame->Call(layer_create, 0, "Player"_s);
        frame->Call(layer_create, 0, "Objects"_s);
        frame->Call(layer_create, 0, "Enemies"_s);
        frame->Call(layer_create, 0, "Objects_Front"_s);
        for (const kwl::Global* zero : {&g::flag_Crates, &g::everythingIsIce, &g::everythingIsGust, &g::activeBucket,
                                        &g::water_Speed_H, &g::view_X, &g::view_Y, &g::isBonus, &g::layer_Player,
                                        &g::mode_Minigame, &g::controls_LastDevice, &g::mode_Randomizer,
                                        &g::cutscene, &g::room_JustStarted}) {
            global[*zero] = 0;
        }
        global[g::view_X2] = 640;
        global[g::view_Y2] = 360;
        global[g::stageType] = 4;
        global[g::cutscene_Cinematic] = -1;
        global[g::gravity] = 0.2;
        global[g::room_Wrap][2] = 0;
        global[g::room_KillPlane] = 9999;
        for (int kind = 0; kind < 3; ++kind) global[g::waterType_Splash][kind] = 0x823F11;
        // What the actor defaults and the impact pauses read, as boot leaves it.
        global[g::gravity_Direction] = 1;
        global[g::cutscene_Animation] = 0;
        global[g::pause_Toggle] = -1;
        global[g::pause_All] = 0;
        global[g::pause_Player] = 0;
        global[g::pause_Enemies] = 0;
        global[g::frameCount_Room] = 0;
        global[g::option_Gameplay_Hasty] = 0;
        Error_ClearLast();
        m_errors = Error_ReportCount();
    }
    void TearDown() override {
        frame.reset();
        while (!m_swaps.empty()) m_swaps.pop_back();
        if (CurrentRoom != nullptr) Room_End(false);
        Runner_Reset();
        Error_ClearLast();
        g_heard = nullptr;
        Runner_SetPackageCheck(m_check);
    }

    // An instance of `object` covering w x h pixels at (x, y), with what a
    // collision instance's create event gives it.
    Val Block(int32_t object, double x, double y, double w, double h, int type = 0) {
        Val inst = frame->Call(fn::instance_create_depth, x, y, 0, object);
        frame->Of(inst)[sprite_index] = 0;
        frame->Of(inst)[image_xscale] = w / 16;
        frame->Of(inst)[image_yscale] = h / 16;
        frame->Of(inst)[collisionType] = type;
        frame->Of(inst)[ignoreMount] = 9999;
        frame->Of(inst)[collisionParent] = noone;
        frame->Of(inst)[speed_H] = 0;
        frame->Of(inst)[speed_V] = 0;
        frame->Of(inst)[isSpawned] = 1;
        frame->Of(inst)[isActive] = 1;
        frame->Of(inst)[noSnap] = 1;
        frame->Of(inst)[waterType] = 0;
        frame->Of(inst)[isWaterfall] = 0;
        return inst;
    }

    // A 16 x 16 actor of a kind (actorType), in the air, with every
    // variable the step reads.
    CInstance* Actor(int kind, double x, double y, double speedH = 0, double speedV = 0) {
        Val inst = frame->Call(fn::instance_create_depth, x, y, 0, kActor);
        CInstance* actor = Instance_FindById(ToInt(inst));
        kwl::Frame f("plattest_actor", actor, actor);
        f.self[sprite_index] = 0;
        f.Call(object_Variables);
        for (const kwl::Var* v :
             {&accel_Attack, &accel_Deflect, &accel_DropDash, &accel_Move, &accel_Run, &act_Left, &act_Right, &act_Up,
              &act_Down, &onGround, &onIce, &isGusting, &onMovingPlatform_TimeOut, &isMultiplayer_FreeRoam,
              &distance_FromGround, &distance_FromHazard, &ledgeChecks, &cooldown_LedgeChecks, &flag_DropDash,
              &isTurtle, &collision_Rebounds, &buffer_Rebound, &inherit_Speed_H, &isTurning, &throwTrail,
              &substate_ATTACK, &fire_Direction_H, &fire_Direction_V, &fire_Distance, &fire_Distance_Max, &isTrapdoor,
              &check_ONGROUND, &check_LANDING, &isNotIdle, &canAttackJump, &isJumping, &pause_Action3,
              &slipping_Duration, &drawSlopeOffset_Y, &isSpawnedCooldown, &splashTimer, &state_SWIM_DIVING,
              &buffer_PebbleTime, &wasGroundPounding, &ignoresWater, &water_Splash, &flag_Style,
              &cooldown_ClimbingSwitch, &wasClimbing_H, &wasClimbing_V, &isSmearing}) {
            f.self[*v] = 0;
        }
        for (const kwl::Var* v : {&state_SWIM_ID, &otherPlayer, &baseObject}) f.self[*v] = noone;
        f.self[actorType] = kind;
        f.self[isPlayer] = kind == 5 ? 1 : 0;
        f.self[speed_H] = speedH;
        f.self[speed_V] = speedV;
        f.self[last_Y] = y;
        f.self[buffer_Rebound_Window] = 10;
        f.self[buffer_PebbleTime_Window] = 10;
        f.self[wasClimbing_H_Window] = 20;
        f.self[object_Width] = 16;
        f.self[object_Height] = 16;
        f.self[gravity_Strength] = 0.2;
        f.self[squish_XScale] = 1;
        f.self[squish_YScale] = 1;
        f.self[accel_Attack_Max] = 3;
        f.self[cooldown_Waterline] = 0;
        f.Call(collision_Lists);
        return actor;
    }

    // One frame of collision_Actor; the result as a number (-99 for undefined).
    template <class... A>
    double Step(CInstance* actor, A&&... args) {
        kwl::Frame f("plattest_step", actor, actor);
        Val result = f.Call(collision_Actor, static_cast<A&&>(args)...);
        return IsUndefined(result) ? -99 : ToReal(result);
    }
    // A script run with an instance (an id, or an actor) as self.
    template <class... A>
    Val Run(const kwl::In& inst, const kwl::Script& script, A&&... args) {
        CInstance* self = Instance_FindById(ToInt(inst));
        kwl::Frame f("plattest_run", self, self);
        return f.Call(script, static_cast<A&&>(args)...);
    }
    template <class... A>
    Val Run(CInstance* inst, const kwl::Script& script, A&&... args) {
        return Run(inst->id, script, static_cast<A&&>(args)...);
    }
    double Get(const kwl::In& inst, const kwl::Var& v) { return ToReal(frame->Of(inst)[v]); }
    double Get(CInstance* inst, const kwl::Var& v) { return Get(inst->id, v); }
    void Set(const kwl::In& inst, const kwl::Var& v, const kwl::In& value) { frame->Of(inst)[v] = value; }
    void Set(CInstance* inst, const kwl::Var& v, const kwl::In& value) { Set(inst->id, v, value); }
    Val Object(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
    int Errors() const { return Error_ReportCount() - m_errors; }

    Heard heard;
    ConsoleCapture console;
    std::vector<uint8_t> m_package;
    std::unique_ptr<kwl::Frame> frame;
    kwl::GlobalScope global;
    int m_errors = 0;
    Runner_PackageCheck m_check = nullptr;
    // Made once the package's names are resolved (that binds each script).
    std::list<Swap> m_swaps;
};

// ---- the water line ----

// A player falling into water at (0, 200): where it starts, how it moves,
// what the water is, and what the entry does.
struct Entry {
    const char* what;
    double y, speedH, speedV;
    int waterType;
    bool waterfall, justStarted, companion;
    int baseState;
    double stateAfter;
    std::vector<double> effects, splashes, rumbles;
};

TEST_F(Platforms, AnActorEnteringWaterSwimsWithASplashByHowItFellIn) {
    const std::vector<Entry> entries = {
        {"fast fall: the flat splash", 183, 0, 4, 0, false, false, false, 0, 34, {1052}, {1}, {}},
        {"fast fall while running", 183, 2, 4, 0, false, false, false, 0, 34, {1050}, {1}, {}},
        // Swimming is set before the splash is chosen, so a ground pound
        // splashes as any other fall.
        {"ground pound", 183, 0, 4, 0, false, false, false, 21, 34, {1052}, {1}, {}},
        {"slow fall: the small splash", 185, 0, 1, 0, false, false, false, 0, 34, {1832}, {-1}, {0.2}},
        {"slow fall of the companion: no splash", 185, 0, 1, 0, false, false, true, 0, 34, {}, {}, {}},
        {"into a waterfall: the big splash", 183, 0, 4, 0, true, false, false, 0, 34, {1831}, {-1}, {0.3}},
        {"the special water keeps the state", 183, 0, 4, 2, false, false, false, 0, 0, {1111}, {2}, {}},
        {"first frames of the room: no splash", 183, 0, 4, 0, false, true, false, 0, 34, {}, {}, {}},
        {"deeper than 15 below the surface: no splash", 214, 0, 4, 0, false, false, false, 0, 34, {}, {}, {}},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.what);
        heard = Heard();
        global[g::room_JustStarted] = e.justStarted ? 1 : 0;
        Val water = Block(o::oWater, 0, 200, 640, 100);
        Set(water, waterType, e.waterType);
        Set(water, isWaterfall, e.waterfall ? 1 : 0);
        CInstance* player = Actor(5, 100, e.y, e.speedH, e.speedV);
        Set(player, isCompanion, e.companion ? 1 : 0);
        Set(player, state_SWIM_DIVING, 4);
        Run(player, set_State, e.baseState);
        Step(player);
        EXPECT_TRUE(Eq(frame->Of(player->id)[state_SWIM_ID], water));
        EXPECT_EQ(Get(player, state), e.stateAfter);
        EXPECT_EQ(heard.effects, e.effects);
        EXPECT_EQ(heard.splashes, e.splashes);
        EXPECT_EQ(heard.rumbles, e.rumbles);
        if (e.baseState == 21) EXPECT_EQ(Get(player, wasGroundPounding), 15);
        EXPECT_EQ(Errors(), 0) << Error_LastText();
        frame->Call(fn::instance_destroy, water);
        frame->Call(fn::instance_destroy, player->id);
    }
}

TEST_F(Platforms, TheSecondWaterObjectOfTheSpecialKindIsNoWaterAtAll) {
    for (int type : {0, 2}) {
        Val water = Block(o::kMovingWater, 0, 200, 640, 100);
        Set(water, waterType, type);
        CInstance* player = Actor(5, 100, 183, 0, 4);
        Step(player);
        EXPECT_EQ(Get(player, state), type == 2 ? 0 : 34) << type;
        frame->Call(fn::instance_destroy, water);
        frame->Call(fn::instance_destroy, player->id);
    }
}

TEST_F(Platforms, ASwimmerIsHeldAtTheSurfaceThenJumpsOutOnce) {
    Val water = Block(o::oWater, 0, 200, 640, 100);
    CInstance* player = Actor(5, 100, 186.5, 0, -0.5);
    Set(player, state_SWIM_ID, water);
    Run(player, set_State, 34);
    // Rising to the surface: its small upward speed goes, the line holds it.
    Step(player);
    EXPECT_EQ(player->y, 186);
    EXPECT_EQ(Get(player, speed_V), 0);
    EXPECT_EQ(Get(player, cooldown_Waterline), 60);
    EXPECT_TRUE(heard.jumps.empty());
    // Leaving upward with the line's cooldown set: the 0.75 jump, once.
    Set(player, speed_V, -2);
    Step(player);
    EXPECT_EQ(heard.jumps, (std::vector<double>{0.75}));
    EXPECT_EQ(Get(player, cooldown_Waterline), 0);
    EXPECT_EQ(Get(player, state), 0);
    EXPECT_EQ(Get(player, state_SWIM_ID), noone);
    EXPECT_EQ(heard.sounds, (std::vector<double>{o::kSoundWaterExit}));
    EXPECT_EQ(heard.exitSplashes, 1);
    EXPECT_EQ(Get(player, splashTimer), 15);
    Set(player, speed_V, -2);
    Step(player);
    EXPECT_EQ(heard.jumps.size(), 1u);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// A swimmer above the water with its line cooldown set, rising by speedV.
struct Exit {
    const char* what;
    double state;
    int mount;
    double speedV;
    double splashTimer;
    int waterType;
    std::vector<double> jumps, sounds, effects;
    int exitSplashes;
    double stateAfter;
};

TEST_F(Platforms, LeavingTheWaterJumpsOrHopsOutAndLeavesTheSwimmingState) {
    const std::vector<Exit> exits = {
        {"on foot, rising fast: the 0.75 jump only", 34, -4, -2, 0, 0, {0.75}, {401}, {}, 1, 0},
        {"on foot, rising slowly: the jump and the hop", 34, -4, -1, 0, 0, {0.75, 0.55}, {401}, {}, 1, 0},
        {"launched out of the water: state 8, no jump", 37, -4, -2, 0, 0, {}, {401}, {}, 1, 8},
        {"mounted: the full hop, rising up to 2.8", 34, o::kZiv, -2, 0, 0, {1.0}, {401}, {}, 1, 0},
        {"the splash timer runs: no splash", 34, -4, -2, 5, 0, {0.75}, {}, {}, 0, 0},
        {"out of the special water: its own splash", 34, -4, -2, 0, 2, {0.75}, {309}, {1112}, 0, 0},
    };
    for (const Exit& e : exits) {
        SCOPED_TRACE(e.what);
        heard = Heard();
        Val water = Block(o::oWater, 0, 200, 640, 100);
        Set(water, waterType, e.waterType);
        CInstance* player = Actor(5, 100, 160, 0, e.speedV);
        Set(player, state_SWIM_ID, water);
        Set(player, cooldown_Waterline, 60);
        Set(player, splashTimer, e.splashTimer);
        if (e.mount != -4) Set(player, state_MOUNT_ID, Object(e.mount));
        Run(player, set_State, e.state);
        Step(player);
        EXPECT_EQ(heard.jumps, e.jumps);
        EXPECT_EQ(heard.sounds, e.sounds);
        EXPECT_EQ(heard.effects, e.effects);
        EXPECT_EQ(heard.exitSplashes, e.exitSplashes);
        EXPECT_EQ(Get(player, state), e.stateAfter);
        EXPECT_EQ(Get(player, state_SWIM_ID), noone);
        EXPECT_EQ(Errors(), 0) << Error_LastText();
        frame->Call(fn::instance_destroy, water);
        frame->Call(fn::instance_destroy, player->id);
    }
}

// ---- climbing ----

TEST_F(Platforms, APlayerGrabsAHangingBarAndHangsInsideItsEnds) {
    Val bar = Block(o::kClimbBlocker, 100, 100, 64, 8);
    for (double startX : {96.0, 150.0, 120.0}) {
        SCOPED_TRACE(startX);
        heard = Heard();
        CInstance* player = Actor(5, startX, 95, 0, 0.5);
        Step(player);
        EXPECT_EQ(Get(player, state), 11);
        EXPECT_EQ(heard.sounds, (std::vector<double>{o::kSoundClimbGrab}));
        EXPECT_EQ(heard.rumbles, (std::vector<double>{0.2}));
        // No nearer than 2 pixels to either end of the bar (102 .. 161).
        EXPECT_EQ(player->x, startX < 102 ? 102 : startX > 146 ? 146 : startX);
        EXPECT_EQ(player->y, 100 + 16 + 2);
        frame->Call(fn::instance_destroy, player->id);
    }
    // Pressing sideways toward the bar while climbing a vertical surface
    // switches to the bar, silently, with the switch cooldown.
    heard = Heard();
    CInstance* climber = Actor(5, 120, 95, 0, 0.5);
    Run(climber, set_State, 12);
    Set(climber, act_Right, 1);
    Step(climber);
    EXPECT_EQ(Get(climber, state), 11);
    EXPECT_EQ(Get(climber, cooldown_ClimbingSwitch), 30);
    EXPECT_EQ(Get(climber, wasClimbing_V), 15);
    EXPECT_TRUE(heard.sounds.empty());
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Platforms, AClimberCreepsToTheGripColumnAndStaysBelowTheTop) {
    Val wall = Block(o::kClimbableVertical, 200, 50, 16, 100);
    CInstance* player = Actor(5, 203, 80, 1, 2);
    Set(player, squish_XScale, 1.2);
    Step(player);
    EXPECT_EQ(Get(player, state), 12);
    EXPECT_EQ(Get(player, speed_H), 0);
    EXPECT_EQ(Get(player, speed_V), 0);
    EXPECT_EQ(Get(player, squish_XScale), 1);
    EXPECT_EQ(heard.sounds, (std::vector<double>{o::kSoundClimbGrab}));
    // The grip column is the wall's x plus 8 for a 16-pixel actor facing
    // right: one pixel a frame toward it, then a snap within 2 pixels.
    EXPECT_EQ(player->x, 205);  // 203 + 1 (its own move) + 1 (the creep)
    Step(player);
    EXPECT_EQ(player->x, 206);
    EXPECT_EQ(heard.cameraSnaps, 0);
    Step(player);
    EXPECT_EQ(player->x, 208);
    EXPECT_EQ(heard.cameraSnaps, 1);
    // Climbed above the top: held 2 pixels below it.
    Set(player, y, 45);
    Step(player);
    EXPECT_EQ(player->y, 52);
    EXPECT_EQ(heard.sounds.size(), 1u);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- gust and ice zones ----

TEST_F(Platforms, GustAndIceZonesMakeTheGroundIcyForTheFrame) {
    struct Zone {
        const char* what;
        int32_t object;  // -1 none
        bool zonesOnly;
        double gusting, icy;
    };
    for (const Zone& z : {Zone{"gust", o::kGustZone, false, 1, 1}, Zone{"ice", o::kIceZone, false, 0, 1},
                          Zone{"none", -1, false, 0, 0}, Zone{"gust, zones only", o::kGustZone, true, 1, 1}}) {
        SCOPED_TRACE(z.what);
        Val zone = z.object >= 0 ? Block(z.object, 0, 0, 640, 360) : Val(noone);
        CInstance* actor = Actor(4, 100, 100, 3, 0);
        if (z.zonesOnly) Step(actor, 0, undefined, undefined, 1);
        else Step(actor);
        EXPECT_EQ(Get(actor, isGusting), z.gusting);
        EXPECT_EQ(Get(actor, onIce), z.icy);
        EXPECT_EQ(actor->x, z.zonesOnly ? 100 : 103);  // zones only: no movement
        // The flags last one frame: out of the zone they are the globals' again.
        frame->Call(fn::instance_destroy, zone);
        Step(actor);
        EXPECT_EQ(Get(actor, onIce), 0);
        frame->Call(fn::instance_destroy, actor->id);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- ledges, kill plane and distances ----

TEST_F(Platforms, APlayerMeasuresTheGroundAndHazardsBelowIt) {
    struct Below {
        const char* what;
        bool onGround;
        double floorTop, waterTop, hazardTop;  // -1: none
        double ground, hazard;
    };
    // The player stands at y 100: its feet are at 116.
    const std::vector<Below> cases = {
        {"40 above a floor", false, 156, -1, -1, 50, 0},
        {"over a bottomless pit", false, -1, -1, -1, 130, 0},
        {"over water 25 below", false, -1, 141, -1, 30, 0},
        {"standing", true, 116, -1, -1, 9999, 0},
        {"a hazard within 20", false, -1, -1, 135, 130, 20},
        {"a hazard within 30", false, -1, -1, 140, 130, 30},
        {"a hazard further down", false, -1, -1, 150, 130, 0},
    };
    for (const Below& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Val> placed;
        if (c.floorTop >= 0) placed.push_back(Block(o::kSolidFamily, 0, c.floorTop, 640, 16));
        if (c.waterTop >= 0) placed.push_back(Block(o::oWater, 0, c.waterTop, 640, 100));
        if (c.hazardTop >= 0) placed.push_back(Block(o::kHazard, 0, c.hazardTop, 640, 16));
        CInstance* player = Actor(5, 100, 100);
        Set(player, onGround, c.onGround ? 1 : 0);
        Step(player);
        EXPECT_EQ(Get(player, distance_FromGround), c.ground);
        EXPECT_EQ(Get(player, distance_FromHazard), c.hazard);
        for (const Val& p : placed) frame->Call(fn::instance_destroy, p);
        frame->Call(fn::instance_destroy, player->id);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Platforms, AnEnemyTurnsAtALedgeAndIsDamagedBelowTheKillPlane) {
    Block(o::kSolidFamily, 0, 200, 112, 16);
    CInstance* enemy = Actor(2, 90, 184, 1, 0);
    Set(enemy, onGround, 1);
    Set(enemy, ledgeChecks, 1);
    Step(enemy);  // three quarters of its width ahead there is still ground
    EXPECT_EQ(enemy->x, 91);
    EXPECT_EQ(Get(enemy, speed_H), 1);
    Set(enemy, x, 100);
    Step(enemy);  // now there is none: the move is taken back and it turns
    EXPECT_EQ(enemy->x, 100);
    EXPECT_EQ(Get(enemy, speed_H), -1);
    EXPECT_EQ(Get(enemy, cooldown_LedgeChecks), 15);
    Set(enemy, speed_H, 1);
    Step(enemy);  // no check during the cooldown
    EXPECT_EQ(enemy->x, 101);
    EXPECT_EQ(heard.enemyDamage, 0);
    global[g::mode_Randomizer] = 1;
    global[g::room_KillPlane] = 150;
    Step(enemy);
    EXPECT_EQ(heard.enemyDamage, 1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- trapdoor, view and rectangle tests ----

TEST_F(Platforms, TheTrapdoorViewAndRectangleQueriesAnswerAsTabled) {
    CInstance* actor = Actor(4, 100, 100);
    // Trapdoors: the actor's feet are at 116; probes reach 99 pixels below y.
    for (auto [top, found] : {std::pair{121.0, 1.0}, std::pair{190.0, 1.0}, std::pair{230.0, 0.0}}) {
        Val door = Block(o::kTrapdoorBelow, 50, top, 100, 16);
        EXPECT_EQ(ToReal(Run(actor, collision_TrapdoorCheck)), found) << top;
        frame->Call(fn::instance_destroy, door);
    }
    global[g::view_X] = 100;
    global[g::view_X2] = 420;
    struct View {
        double x, offset, invert, result;
    };
    for (const View& v : {View{100, 0, 0, 1}, View{101, 0, 0, 0}, View{420, 0, 0, 1}, View{102, -3, 0, 1},
                          View{102, 3, 0, 0}, View{418, 3, 0, 1}, View{50, 3, 0, 0}, View{500, -3, 0, 0},
                          View{101, 0, 1, 1}, View{100, 0, 1, 0}}) {
        Set(actor, x, v.x);
        Val r = Run(actor, collision_View, v.offset, 0, v.invert);
        EXPECT_EQ(IsTrue(r) ? 1 : 0, v.result) << v.x << " " << v.offset << " " << v.invert;
    }
    Set(actor, x, 100);
    struct Rect {
        double px, py, x1, y1, x2, y2, result;
    };
    for (const Rect& r : {Rect{250, 250, 200, 200, 300, 300, 1}, Rect{0, 0, 200, 200, 300, 300, 0},
                          Rect{0, 0, 110, 110, 150, 150, 1}}) {
        EXPECT_EQ(ToReal(Run(actor, collision_PointInRectangle, r.px, r.py, r.x1, r.y1, r.x2, r.y2)), r.result);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- moving-platform riding ----

// An actor at (100, y) handed a platform covering (80 .. 143, 200 .. 215).
struct Ride {
    const char* what;
    double y, speedV;
    int mount;
    double platformH, platformV;
    bool noSnap;
    double direction;
    double x, yAfter, speedVAfter;
    bool linked;
};

TEST_F(Platforms, RidingAMovingPlatformCarriesSetsDownAndRecordsIt) {
    const std::vector<Ride> rides = {
        {"rising faster than 1 off a still platform", 184, -3, -4, 2, 0, true, 0, 100, 184, -3, false},
        {"below the platform's bottom", 200, 0.5, -4, 2, 0, true, 0, 100, 200, 0.5, true},
        {"a platform moving the way of the direction", 184, 0.5, -4, 2, 1, true, 1, 100, 184, 0.5, true},
        {"carried by a no-snap platform", 184, 0.5, -4, 2, 1, true, 0, 102, 184.5, 0, true},
        // Set down with its mask's bottom on the floor of the platform's top + 5.
        {"first landing on a snapping platform", 180, 2, -4, 0, 0, false, 0, 100, 189, 2, true},
        {"first landing on a mount", 180, 2, o::kRirar, 0, 0, false, 0, 100, 187, 0, true},
        {"mount 199 is never set down", 180, 2, o::oVorido, 0, 0, false, 0, 100, 178, 0, true},
    };
    for (const Ride& r : rides) {
        SCOPED_TRACE(r.what);
        Val platform = Block(kPlatform, 80, 200, 64, 16, 3);
        Set(platform, speed_H, r.platformH);
        Set(platform, speed_V, r.platformV);
        Set(platform, noSnap, r.noSnap ? 1 : 0);
        CInstance* actor = Actor(4, 100, r.y, 0, r.speedV);
        Set(actor, onMovingPlatform_TimeOut, 3);
        if (r.mount != -4) Set(actor, state_MOUNT_ID, Object(r.mount));
        Run(actor, collision_MovingPlatform, platform, r.direction);
        EXPECT_EQ(actor->x, r.x);
        EXPECT_NEAR(actor->y, r.yAfter, 1e-9);
        EXPECT_NEAR(Get(actor, speed_V), r.speedVAfter, 1e-9);
        EXPECT_EQ(Eq(frame->Of(actor->id)[onMovingPlatform], platform), r.linked);
        EXPECT_EQ(Get(actor, onMovingPlatform_TimeOut), r.linked ? 6 : 3);
        EXPECT_EQ(Errors(), 0) << Error_LastText();
        frame->Call(fn::instance_destroy, platform);
        frame->Call(fn::instance_destroy, actor->id);
    }
    // A player whose ground pound just landed leaves at 4 with its flags cleared.
    Val platform = Block(kPlatform, 80, 200, 64, 16, 3);
    CInstance* player = Actor(5, 100, 184, 0, 0.5);
    Set(player, wasGroundPounding, 1);
    Set(player, substate_GROUNDPOUND_LANDING, 1);
    Run(player, collision_MovingPlatform, platform);
    EXPECT_EQ(Get(player, speed_V), 4);
    EXPECT_EQ(Get(player, wasGroundPounding), 0);
    EXPECT_EQ(Get(player, substate_GROUNDPOUND_LANDING), 0);
    EXPECT_EQ(Get(player, last_GroundY), 183.5);  // its fall taken back first
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Platforms, MoveToColliderTakesTheLargestFreePartOfTheMove) {
    CInstance* actor = Actor(4, 100, 100);
    // A thin wall nearer than the full move: the full move is free beyond it.
    Val thin = Block(o::kSolidFamily, 118, 80, 2, 64);
    Run(actor, collision_MoveToColliderObject, 1, o::kSolidFamily, 20, 20);
    EXPECT_EQ(actor->x, 120);
    frame->Call(fn::instance_destroy, thin);
    // Every tested place overlaps: it stays.
    Set(actor, x, 100);
    Val wide = Block(o::kSolidFamily, 110, 80, 200, 64);
    Run(actor, collision_MoveToColliderObject, 1, o::kSolidFamily, 20, 20);
    EXPECT_EQ(actor->x, 100);
    frame->Call(fn::instance_destroy, wide);
    // Down to a floor 4 pixels below its feet, in twentieths of 10.
    Block(o::kSolidFamily, 0, 120, 640, 16);
    Run(actor, collision_MoveToColliderObject, 0, o::kSolidFamily, 20, 0, 10);
    EXPECT_GE(actor->y, 104);
    EXPECT_LT(actor->y, 105);
    // An axis other than 0 or 1 changes nothing.
    Set(actor, y, 100);
    Run(actor, collision_MoveToColliderObject, 2, o::kSolidFamily, 20, 0, 10);
    EXPECT_EQ(actor->y, 100);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- moving platform motion ----

TEST_F(Platforms, PlatformVariablesTakeTheirDefaultsResetsAndFalls) {
    Val platform = Block(kPlatform, 100, 100, 32, 8);
    Run(platform, movingPlatform_ObjectVariables);
    EXPECT_EQ(Get(platform, isActive), 0);
    EXPECT_EQ(Get(platform, direction_H), 0);
    EXPECT_EQ(Get(platform, direction_V), 0);
    EXPECT_EQ(Get(platform, maxSpeed), 1.5);
    EXPECT_EQ(Get(platform, noSnap), 1);
    EXPECT_EQ(Get(platform, actorType), 6);
    EXPECT_EQ(Get(platform, isActive_TimeOut_Window), 45);
    // A reset restores the saved configuration and leaves the top speed.
    Set(platform, saved_Direction_H, 1);
    Set(platform, saved_Distance_H, 30);
    Set(platform, saved_isActive, 1);
    Set(platform, saved_onLanding_Invert_H, 1);
    Set(platform, maxSpeed, 2);
    Set(platform, speed_H, 1);
    Run(platform, movingPlatform_ObjectVariables, 1, 0, 0);
    EXPECT_EQ(Get(platform, direction_H), 1);
    EXPECT_EQ(Get(platform, distance_H), 30);
    EXPECT_EQ(Get(platform, isActive), 1);
    EXPECT_EQ(Get(platform, onLanding_Invert_H), 1);
    EXPECT_EQ(Get(platform, speed_H), 0);
    EXPECT_EQ(Get(platform, isActive_TimeOut), 45);
    EXPECT_EQ(Get(platform, maxSpeed), 2);
    EXPECT_EQ(Get(platform, noSnap), 0);
    // A fall: downward, from the saved speed and delay; the rest stays.
    Set(platform, saved_move_Speed, 3);
    Set(platform, isActive, 0);
    Run(platform, movingPlatform_ObjectVariables, 1, 1);
    EXPECT_EQ(Get(platform, direction_V), 1);
    EXPECT_EQ(Get(platform, distance_V), 0);
    EXPECT_EQ(Get(platform, maxSpeed), 3);
    EXPECT_EQ(Get(platform, isDelayed), 18);
    EXPECT_EQ(Get(platform, isFalling), 1);
    EXPECT_EQ(Get(platform, isActive), 0);
    EXPECT_EQ(Get(platform, direction_H), 1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Platforms, APlatformAcceleratesCapsSlowsRestsAndTurnsAtItsEnds) {
    Val platform = Block(kPlatform, 100, 100, 32, 8);
    Run(platform, movingPlatform_ObjectVariables);
    Set(platform, origin_X, 100);
    Set(platform, origin_Y, 100);
    Set(platform, direction_H, 1);
    Set(platform, distance_H, 20);
    // The object batcher: the motion, then the move by the speeds.
    auto frameStep = [&] {
        Run(platform, movingPlatform_Move);
        Set(platform, x, frame->Of(platform)[x] + frame->Of(platform)[speed_H]);
    };
    std::vector<double> speeds;
    int frames = 0;
    while (Get(platform, pause_H) == 0 && frames < 200) {
        frameStep();
        speeds.push_back(Get(platform, speed_H));
        ++frames;
    }
    ASSERT_LT(frames, 200);
    EXPECT_NEAR(speeds[0], 0.15, 1e-9);
    EXPECT_NEAR(speeds[1], 0.30, 1e-9);
    double top = 0;
    for (double s : speeds) top = std::max(top, s);
    EXPECT_NEAR(top, 1.5, 1e-9);            // capped at the top speed
    EXPECT_LT(speeds[speeds.size() - 2], 1.5);  // slowed near the end
    // Passed the end: put back on it, stopped, resting, turned.
    EXPECT_EQ(Get(platform, x), 120);
    EXPECT_EQ(Get(platform, speed_H), 0);
    EXPECT_EQ(Get(platform, direction_H), -1);
    EXPECT_EQ(Get(platform, slow_H), 0);
    EXPECT_EQ(Get(platform, pause_H), 45);
    for (int i = 0; i < 45; ++i) frameStep();
    EXPECT_EQ(Get(platform, speed_H), 0);
    EXPECT_EQ(Get(platform, x), 120);
    frameStep();
    EXPECT_NEAR(Get(platform, speed_H), -0.15, 1e-9);
    // An idle axis never moves, and a falling platform keeps its direction
    // at its end and holds still while delayed.
    EXPECT_EQ(Get(platform, speed_V), 0);
    Set(platform, isFalling, 1);
    Set(platform, direction_V, 1);
    Set(platform, isDelayed, 1);
    Run(platform, movingPlatform_Move);
    EXPECT_EQ(Get(platform, speed_V), 0);
    Set(platform, isDelayed, 0);
    Set(platform, y, 101);  // past the end of a fall of distance 0
    Run(platform, movingPlatform_Move);
    EXPECT_EQ(Get(platform, y), 100);
    EXPECT_EQ(Get(platform, direction_V), 1);
    EXPECT_EQ(Get(platform, pause_V), 45);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Platforms, APlatformMovesItsRiderWithIt) {
    Val platform = Block(kPlatform, 80, 200, 64, 16, 3);
    Run(platform, movingPlatform_ObjectVariables);
    Set(platform, origin_X, 80);
    Set(platform, origin_Y, 200);
    Set(platform, direction_H, 1);
    Set(platform, distance_H, 30);
    Set(platform, isSpawned, 1);
    Set(platform, isActive, 1);
    CInstance* rider = Actor(4, 100, 183, 0, 3);
    double offset = 0;
    for (int i = 0; i < 120; ++i) {
        Run(platform, movingPlatform_Move);
        Set(platform, x, frame->Of(platform)[x] + frame->Of(platform)[speed_H]);
        Set(platform, y, frame->Of(platform)[y] + frame->Of(platform)[speed_V]);
        Step(rider);
        Set(rider, speed_V, Get(rider, speed_V) + 0.2);  // gravity, as the rider's own step adds it
        if (i == 0) offset = rider->x - Get(platform, x);
        // Carried by the platform's speed; at its end the platform is put
        // back by less than a frame's speed, which its rider does not follow.
        EXPECT_NEAR(rider->x - Get(platform, x), offset, 0.5) << "frame " << i;
        EXPECT_NEAR(rider->y + 16, 200, 0.5) << "frame " << i;
    }
    // It went to its end, rested and is on its way back.
    EXPECT_LT(Get(platform, x), 110);
    EXPECT_LT(Get(platform, speed_H), 0);
    EXPECT_EQ(Get(platform, direction_H), -1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- rope bridges ----

class Bridge : public Platforms {
protected:
    // A bridge of n planks of object 562 from x 0, at y 100, each with its
    // child, as the planks' create events and the room's marker leave them.
    std::vector<Val> Planks(int n) {
        std::vector<Val> planks;
        for (int i = 0; i < n; ++i) {
            Val plank = Block(o::kPlank, i * 10, 100, 10, 4, 6);
            Val follower = frame->Call(fn::instance_create_depth, i * 10, 100, 0, o::kPlankChild);
            Set(plank, child, follower);
            Set(plank, zb, 100);
            Set(plank, colliding, 0);
            Set(plank, bridge_Length, n);
            Set(plank, bridge_StartX, 0);
            Set(plank, bridge_StartY, 100);
            Set(plank, bridge_Built, 0);
            planks.push_back(plank);
        }
        return planks;
    }
    Val ChildOf(const Val& plank) { return frame->Of(plank)[child]; }
    double ChildY(const Val& plank) { return Get(ChildOf(plank), y); }
};

TEST_F(Bridge, BuildingLowersEachPlankOnTheSagAndMirrorsTheSecondHalf) {
    struct Sag {
        int planks;
        std::vector<double> drops, xs;
    };
    for (const Sag& s : {Sag{6, {2, 3, 3, 3, 3, 2}, {0, 10, 20, 40, 50, 60}},
                         Sag{10, {2, 3, 3, 4, 4, 4, 3, 3, 2, 1}, {0, 10, 20, 30, 40, 60, 70, 80, 90, 100}}}) {
        SCOPED_TRACE(s.planks);
        std::vector<Val> planks = Planks(s.planks);
        for (const Val& p : planks) Run(p, ropeBridge_Build);
        for (size_t i = 0; i < planks.size(); ++i) {
            EXPECT_EQ(Get(planks[i], y), 100 + s.drops[i]) << i;
            EXPECT_EQ(Get(planks[i], x), s.xs[i]) << i;
            EXPECT_EQ(Get(planks[i], zb), 100 + s.drops[i]) << i;
            EXPECT_EQ(Get(planks[i], bridge_Built), 1);
            const bool mirrored = s.xs[i] != i * 10.0;
            EXPECT_EQ(Get(planks[i], image_xscale), mirrored ? -1 : 10.0 / 16) << i;
            EXPECT_EQ(ChildY(planks[i]), Get(planks[i], y));
            EXPECT_EQ(Get(ChildOf(planks[i]), x), s.xs[i]) << i;
        }
        for (const Val& p : planks) {
            frame->Call(fn::instance_destroy, ChildOf(p));
            frame->Call(fn::instance_destroy, p);
        }
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Bridge, ABridgeSagsUnderAnActorAndSpringsBackWhenItLeaves) {
    std::vector<Val> planks = Planks(20);
    for (const Val& p : planks) Run(p, ropeBridge_Build);
    // The settling pass: every plank is settled and at rest.
    for (const Val& p : planks) Run(p, ropeBridge_Physics);
    std::vector<double> rest;
    for (const Val& p : planks) {
        EXPECT_EQ(Get(p, bridge_Built), 2);
        EXPECT_EQ(Get(p, zb), Get(p, y));
        EXPECT_EQ(ChildY(p), Get(p, y));
        rest.push_back(Get(p, y));
    }
    EXPECT_EQ(rest[0], 102);  // 2 low: not touched by the settling pass
    // The object batcher's end step while an actor stands on plank 3: the
    // planks spring back, then the plank under the actor sinks the bridge.
    const Val& under = planks[3];
    auto endStep = [&](bool standing) {
        for (const Val& p : planks) Run(p, ropeBridge_Physics);
        if (standing && Get(under, colliding) == 0) Run(under, collision_RopeBridge);
    };
    for (int i = 0; i < 30; ++i) endStep(true);
    for (size_t i = 0; i < planks.size(); ++i) {
        const double distance = std::fabs(Get(planks[i], x) - Get(under, x));
        // Sinking a quarter pixel at a time while above the band's limit:
        // 0.5 and 0.4 end at 0.5, 0.25 and 0.1 at 0.25; none from 90 on.
        const double sag = distance <= 10 ? 0.5 : distance < 90 ? 0.25 : 0;
        EXPECT_EQ(Get(planks[i], y) - rest[i], sag) << "plank " << i << " at " << distance;
        EXPECT_EQ(ChildY(planks[i]), Get(planks[i], y));
    }
    // The actor leaves: each plank holds out its frames, then rises a
    // quarter pixel per pass back to rest, and no higher.
    endStep(false);
    EXPECT_EQ(Get(under, y), rest[3] + 0.5);
    endStep(false);
    EXPECT_EQ(Get(under, y), rest[3] + 0.25);
    for (int i = 0; i < 10; ++i) endStep(false);
    for (size_t i = 0; i < planks.size(); ++i) {
        EXPECT_EQ(Get(planks[i], y), rest[i]) << i;
        EXPECT_EQ(ChildY(planks[i]), rest[i]) << i;
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Bridge, AShiftLeavesFarAndHoldingPlanksAlone) {
    std::vector<Val> planks = Planks(12);
    Set(planks[1], colliding, 3);
    Run(planks[0], collision_RopeBridge);
    EXPECT_EQ(Get(planks[1], y), 100);     // holding: untouched
    EXPECT_EQ(Get(planks[1], colliding), 3);
    EXPECT_EQ(Get(planks[2], y), 100.25);  // 20 away
    EXPECT_EQ(Get(planks[9], y), 100);     // 90 away
    EXPECT_EQ(Get(planks[9], colliding), 0);
    // At the limit already: marked as holding, not moved.
    Set(planks[2], colliding, 0);
    Set(planks[2], y, 100.25);
    Set(planks[0], colliding, 0);
    Run(planks[0], collision_RopeBridge);
    EXPECT_EQ(Get(planks[2], y), 100.25);
    EXPECT_EQ(Get(planks[2], colliding), 5);
    // 10.5 away is the 20 band.
    Set(planks[3], x, 10.5);
    Set(planks[3], colliding, 0);
    Set(planks[3], y, 100.25);
    Set(planks[0], colliding, 0);
    Run(planks[0], collision_RopeBridge);
    EXPECT_EQ(Get(planks[3], y), 100.25);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- the script files' top-level code ----

TEST_F(Platforms, TheScriptFilesPublishTheirFunctionsAsMethods) {
    for (const kwl::Global* name :
         {&g::collision_Landing, &g::collision_Actor, &g::collision_MovingPlatform, &g::collision_Hook,
          &g::collision_TrapdoorCheck, &g::collision_View, &g::collision_PointInRectangle, &g::collision_Collectible,
          &g::collision_Enemy, &g::turtle_Deflect, &g::collision_RopeBridge, &g::collision_PositionCorrection,
          &g::movingPlatform_Move, &g::movingPlatform_ObjectVariables, &g::ropeBridge_Physics, &g::ropeBridge_Build,
          &g::ropeBridge_Shift}) {
        EXPECT_TRUE(IsMethod(global[*name])) << name->text;
    }
    // The method runs its script: a point inside the rectangle answers 1.
    EXPECT_EQ(ToReal(frame->CallMethod(global[g::collision_PointInRectangle], 5, 5, 0, 0, 10, 10)), 1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

}  // namespace
