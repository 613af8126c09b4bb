// The actor collision step and the scripts of its script file, run in the
// runner on a fixture package: a room with the collision families, solids of
// every collision class placed by the test, and actors stepped frame by
// frame through collision_Actor. Sounds, rumble and effects go to recorders.
#include <gtest/gtest.h>

#include <cmath>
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
KWL_BUILTIN(ds_list_add);

namespace {

// The fixture's objects: the collision hierarchy the scripts probe, one
// object per collision class under its family, the actor and the platform.
constexpr int32_t kClassObject = 1250;  // + collisionType: 1250 .. 1259
constexpr int32_t kActor = 1260;
constexpr int32_t kPlatform = 1261;
constexpr int32_t kFamilyB = 1216;      // one-way tops, trapdoors, rope bridges
constexpr int32_t kFamilyC = 1240;      // one-way walls and the one-way from below

// The family each class's object belongs to.
int32_t FamilyOf(int type) {
    switch (type) {
    case 0: case 1: case 2: return o::kSolidFamily;
    case 3: case 5: case 6: return kFamilyB;
    case 4: return o::kOneWaySlope;
    default: return kFamilyC;
    }
}

struct Fixture {
    Fixture() {
        for (int32_t i = 0; i <= kPlatform; ++i) rows.push_back({nullptr, i, a::noParent});
        rows[o::pCollision_Solid].parent = o::pCollision;
        rows[o::kSolidFamily].parent = o::pCollision_Solid;
        rows[kFamilyB].parent = o::pCollision;
        rows[kFamilyC].parent = o::pCollision;
        rows[o::kOneWaySlope].parent = o::pCollision;
        rows[o::kMovingPlatforms].parent = kFamilyB;  // moving platforms are one-way tops
        for (int type = 0; type < 10; ++type) rows[kClassObject + type].parent = FamilyOf(type);
        rows[kPlatform].parent = o::kMovingPlatforms;
        rooms.push_back({"rmCollision", 0, 640, 360, false});
        table.objects = {rows.data(), rows.size()};
        table.rooms = {rooms.data(), rooms.size()};
        table.spriteCount = 2100;  // the dust and trapdoor sprites the scripts name
    }
    std::vector<a::ObjectRow> rows;
    std::vector<a::RoomRow> rooms;
    a::Table table;
};

// What the recorders saw.
struct Heard {
    std::vector<double> sounds;    // sfx_Play's sound indices
    std::vector<double> rumbles;   // gamepad_Vibrate's seconds
    std::vector<double> dust;      // effect's sprite indices
};
Heard* g_heard = nullptr;

double RefIndex(const kwl::In& v) {
    const RValue* r = v.ptr();
    return Value_Kind(r) == VALUE_REF ? Value_RefIndex(r) : ToReal(v);
}

}  // namespace

KWL_ROUTINE_NAMED(colltest_Sfx, "colltest_Sfx", 9) {
    g_heard->sounds.push_back(RefIndex(arg(0)));
    Return(-1);
}
KWL_ROUTINE_NAMED(colltest_Vibrate, "colltest_Vibrate", 4) { g_heard->rumbles.push_back(ToReal(arg(2))); }
KWL_ROUTINE_NAMED(colltest_Effect, "colltest_Effect", 9) { g_heard->dust.push_back(RefIndex(arg(1))); }

namespace {

using Swap = gametest::ScriptSwap;

class Collision : public ::testing::Test {
protected:
    void SetUp() override {
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
        g_heard = &heard;
        // The fixture is not the game's package: the game's check of its
        // assets stands aside while it runs.
        m_check = Runner_SetPackageCheck(nullptr);
        m_package = gametest::PackageOnce<Fixture>();
        Runner_Reset();
        ASSERT_TRUE(LoadPackageReportsReturn(m_package.data(), m_package.size())) << console.text;
        Runner_StartGame();
        if (CurrentRoom == nullptr) Room_Start(0, true);
        ASSERT_NE(CurrentRoom, nullptr);
        m_sfx.emplace(sfx_Play, colltest_Sfx);
        m_vibrate.emplace(gamepad_Vibrate, colltest_Vibrate);
        m_effect.emplace(effect, colltest_Effect);
        frame = std::make_unique<kwl::Frame>("colltest", nullptr, nullptr);
        frame->Call(layer_create, 0, "Player"_s);
        frame->Call(layer_create, 0, "Objects"_s);
        frame->Call(layer_create, 0, "Enemies"_s);
        global[g::flag_Crates] = 0;
        global[g::everythingIsIce] = 0;
        global[g::everythingIsGust] = 0;
        global[g::activeBucket] = 0;
        global[g::water_Speed_H] = 0;
        global[g::view_X] = 0;
        global[g::view_X2] = 640;
        global[g::view_Y] = 0;
        global[g::view_Y2] = 360;
        global[g::stageType] = 4;
        global[g::cutscene_Cinematic] = -1;
        global[g::isBonus] = 0;
        global[g::gravity] = 0.2;
        global[g::layer_Player] = 0;
        global[g::mode_Minigame] = 0;
        global[g::room_Wrap][2] = 0;
        global[g::controls_LastDevice] = 0;
        global[g::mode_Randomizer] = 0;
        global[g::room_KillPlane] = 9999;
        // What the impact pauses and the actor defaults read, as boot leaves it.
        global[g::gravity_Direction] = 1;
        global[g::cutscene_Animation] = 0;
        global[g::cutscene] = 0;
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
        m_sfx.reset();
        m_vibrate.reset();
        m_effect.reset();
        if (CurrentRoom != nullptr) Room_End(false);
        Runner_Reset();
        Error_ClearLast();
        g_heard = nullptr;
        Runner_SetPackageCheck(m_check);
    }

    // A collision instance of class `type` covering w x h pixels at (x, y).
    Val Block(int type, double x, double y, double w, double h, int32_t object = -1) {
        Val inst = frame->Call(fn::instance_create_depth, x, y, 0, object >= 0 ? object : kClassObject + type);
        frame->Of(inst)[sprite_index] = 0;
        frame->Of(inst)[image_xscale] = w / 16;
        frame->Of(inst)[image_yscale] = h / 16;
        frame->Of(inst)[collisionType] = type;
        frame->Of(inst)[ignoreMount] = 9999;
        frame->Of(inst)[collisionParent] = noone;
        frame->Of(inst)[speed_H] = 0;
        frame->Of(inst)[speed_V] = 0;
        frame->Of(inst)[isSpawned] = 1;
        frame->Of(inst)[colliding] = 0;
        frame->Of(inst)[colliding_Max] = 10;
        frame->Of(inst)[sfx_Action] = -1;
        return inst;
    }

    // A 16 x 16 actor of a kind (actorType) with every variable the step reads.
    CInstance* Actor(int kind, double x, double y, double speedH = 0, double speedV = 0) {
        Val inst = frame->Call(fn::instance_create_depth, x, y, 0, kActor);
        CInstance* actor = Instance_FindById(ToInt(inst));
        kwl::Frame f("colltest_actor", actor, actor);
        f.self[sprite_index] = 0;
        f.self[actorType] = kind;
        f.self[speed_H] = speedH;
        f.self[speed_V] = speedV;
        for (const kwl::Var* v : {&accel_Attack, &accel_Deflect, &accel_DropDash, &accel_Move, &accel_Run, &act_Left,
                                  &act_Right, &act_Down, &onGround, &onIce, &isGusting, &onMovingPlatform_TimeOut,
                                  &state, &baseState, &isCompanion, &isDying, &isMultiplayer_FreeRoam,
                                  &distance_FromGround, &distance_FromHazard, &cooldown_CeilingCollision,
                                  &ledgeChecks, &cooldown_LedgeChecks, &flag_DropDash, &substate_STICKY_FLOOR,
                                  &isTurtle, &collision_Rebounds, &buffer_Rebound, &inherit_Speed_H, &isTurning,
                                  &throwTrail, &substate_ATTACK, &fire_Direction_H, &fire_Direction_V,
                                  &fire_Distance, &fire_Distance_Max, &isTrapdoor, &check_ONGROUND, &check_LANDING,
                                  &substate_THROW_PLAYER, &isNotIdle, &canAttackJump, &isJumping, &pause_Action3,
                                  &slipping_Duration, &substate_COYOTETIME, &drawSlopeOffset_Y, &last_GroundY,
                                  // what the player state resets read and write
                                  &lastState, &speed_Jump_Add, &isMultiplayer, &hold_Attack, &buffer_Attack,
                                  &hold_Attack_Buffer, &buffer_Attack_Jump_Window, &isSmearing, &wasClimbing_H,
                                  &wasClimbing_V, &wasClimbing_H_Window, &cannon_Inertia_H, &cannon_TrailTimer,
                                  &flag_Glide, &glide_BounceFlag, &wasGliding, &buffer_DropDash, &hold_Jump_Lock,
                                  &hold_Jump_Buffer, &hold_Attack_Charge, &state_ATTACK_SPIN_REMAINING,
                                  &state_DROPDASH_REMAINING, &hold_GroundPound_Lock, &move_Direction_H,
                                  &flag_AttackJump, &state_CALLBACK_REMAINING, &state_DEFLECT_REMAINING,
                                  &substate_CANNON_GROUNDLOCK, &state_SWIM_DIVING, &cooldown_Waterline}) {
            f.self[*v] = 0;
        }
        for (const kwl::Var* v : {&onMovingPlatform, &state_MOUNT_ID, &state_SWIM_ID, &otherPlayer, &baseObject,
                                  &state_CANNON_ID, &state_GRABBED_ID, &sfx_Action2, &sfx_Glide}) {
            f.self[*v] = noone;
        }
        f.self[collisionCheck_H] = 1;
        f.self[collisionCheck_V] = 1;
        f.self[direction_V] = 1;
        f.self[isPlayer] = kind == 5 ? 1 : 0;
        f.self[last_Y] = y;
        f.self[buffer_Rebound_Window] = 10;
        f.self[object_Width] = 16;
        f.self[object_Height] = 16;
        f.self[object_Direction] = 1;
        f.self[gravity_Strength] = 0.2;
        f.self[sfx_Action] = -1;
        f.self[squish_XScale] = 1;
        f.self[squish_YScale] = 1;
        f.self[accel_Attack_Max] = 3;
        f.self[isActive] = 1;
        f.Call(collision_Lists);
        return actor;
    }

    // One frame of the actor's movement: collision_Actor with the given
    // arguments; the result as a number (-99 for undefined).
    template <class... A>
    double Step(CInstance* actor, A&&... args) {
        kwl::Frame f("colltest_step", actor, actor);
        Val result = f.Call(collision_Actor, static_cast<A&&>(args)...);
        return IsUndefined(result) ? -99 : ToReal(result);
    }

    // A script called with the actor as self.
    template <class... A>
    Val Run(CInstance* actor, const kwl::Script& script, A&&... args) {
        kwl::Frame f("colltest_run", actor, actor);
        return f.Call(script, static_cast<A&&>(args)...);
    }
    void SetValue(CInstance* inst, const kwl::Var& v, const kwl::In& value) {
        kwl::Frame f("colltest_set", inst, inst);
        f.self[v] = value;
    }

    double Get(CInstance* inst, const kwl::Var& v) {
        kwl::Frame f("colltest_get", inst, inst);
        return ToReal(f.self[v]);
    }
    void Set(CInstance* inst, const kwl::Var& v, double value) {
        kwl::Frame f("colltest_set", inst, inst);
        f.self[v] = value;
    }
    void Destroy(CInstance* inst) { frame->Call(fn::instance_destroy, inst->id); }
    bool LinkedTo(CInstance* inst, const kwl::In& target) {
        kwl::Frame f("colltest_link", inst, inst);
        return Eq(f.self[onMovingPlatform], target);
    }
    int Errors() const { return Error_ReportCount() - m_errors; }

    Heard heard;
    ConsoleCapture console;
    std::vector<uint8_t> m_package;
    std::unique_ptr<kwl::Frame> frame;
    kwl::GlobalScope global;
    int m_errors = 0;
    Runner_PackageCheck m_check = nullptr;
    // Made once the package's names are resolved (that binds each script).
    std::optional<Swap> m_sfx, m_vibrate, m_effect;
};

// Frame by frame: where an actor started at (x, y) with speeds (h, v) is
// after each call of the step, against a floor whose top is at y 200 (and,
// for some rows, a 16-pixel wall whose left side is at x 200).
struct Path {
    const char* what;
    double x, y, speedH, speedV;
    bool wall;
    std::vector<std::pair<double, double>> positions;  // (x, y) after each frame
    double lastHit;                                    // the last call's result
};

TEST_F(Collision, ATableOfStartsAndSpeedsGivesTheEndPositionsFrameByFrame) {
    const std::vector<Path> paths = {
        // Falls 3 pixels a frame; the frame it sinks 1 pixel into the floor
        // it is nudged out in steps of 0.3 until it no longer overlaps it (a
        // position overlaps by whole pixels) and stands, its fall stopped.
        {"falls and lands", 100, 170, 0, 3, false, {{100, 173}, {100, 176}, {100, 179}, {100, 182}, {100, 184.4}}, 1},
        // Lands in the same frame it moves 2 to the right.
        {"lands while moving", 100, 176, 2, 3, false, {{102, 179}, {104, 182}, {106, 184.4}}, 1},
        // Walks 2 a frame into the wall: taken back and moved up to it by the
        // largest twentieth of the move that does not overlap it (a position
        // overlaps by whole pixels).
        {"walks into a wall", 178, 184, 2, 0, true, {{180, 184}, {182, 184}, {184, 184}, {184.5, 184}}, 1},
        // Walks left at 3 a frame on the floor: nothing stops it.
        {"walks freely", 120, 184, -3, 0, false, {{117, 184}, {114, 184}, {111, 184}}, 0},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.what);
        Val floor = Block(0, 0, 200, 640, 16);
        Val wall;
        if (p.wall) wall = Block(0, 200, 168, 16, 32);
        CInstance* actor = Actor(4, p.x, p.y, p.speedH, p.speedV);
        double hit = -1;
        for (size_t i = 0; i < p.positions.size(); ++i) {
            hit = Step(actor);
            EXPECT_NEAR(actor->x, p.positions[i].first, 1e-4) << "frame " << i + 1;
            EXPECT_NEAR(actor->y, p.positions[i].second, 1e-4) << "frame " << i + 1;
        }
        EXPECT_EQ(hit, p.lastHit);
        EXPECT_EQ(Errors(), 0) << Error_LastText();
        frame->Call(fn::instance_destroy, floor);
        if (p.wall) frame->Call(fn::instance_destroy, wall);
        Destroy(actor);
    }
}

TEST_F(Collision, ALandingStandsTheActorAndStopsItsFall) {
    Block(0, 0, 200, 640, 16);
    CInstance* actor = Actor(4, 100, 182, 0, 3);
    EXPECT_EQ(Step(actor), 1);
    EXPECT_EQ(Get(actor, onGround), 1);
    EXPECT_EQ(Get(actor, speed_V), 0);
    EXPECT_LT(actor->y + 16, 200.5);
    EXPECT_EQ(Get(actor, last_Y), actor->y);
    // Walking off the edge: the next frame with a fall clears onGround and
    // starts the fall from rest.
    Set(actor, x, 700);
    Set(actor, speed_V, 1);
    Step(actor);
    EXPECT_EQ(Get(actor, onGround), 0);
    EXPECT_EQ(Get(actor, speed_V), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Collision, AnActorStepsUpASixPixelLedgeButNotASevenPixelOne) {
    struct Ledge {
        double height;
        double endX, endY;
        double hit;
    };
    for (const Ledge& l : {Ledge{6, 136, 178, 0}, Ledge{7, 134.5, 184, 1}}) {
        SCOPED_TRACE(l.height);
        Val floor = Block(0, 0, 200, 640, 16);
        Val ledge = Block(0, 150, 200 - l.height, 64, l.height);
        CInstance* actor = Actor(4, 130, 184, 2, 0);
        Set(actor, onGround, 1);
        double hit = 0;
        for (int i = 0; i < 3; ++i) hit = Step(actor);
        EXPECT_EQ(actor->x, l.endX);
        EXPECT_NEAR(actor->y, l.endY, 1e-4);
        EXPECT_EQ(hit, l.hit);
        frame->Call(fn::instance_destroy, floor);
        frame->Call(fn::instance_destroy, ledge);
        Destroy(actor);
    }
    // An enemy steps only 2 pixels up a solid of class 0, the full height
    // up a solid slope's side.
    Val floor = Block(0, 0, 200, 640, 16);
    Val ledge = Block(0, 150, 196, 64, 4);
    CInstance* enemy = Actor(2, 130, 184, 2, 0);
    Set(enemy, onGround, 1);
    for (int i = 0; i < 3; ++i) Step(enemy);
    EXPECT_EQ(enemy->x, 134.5);  // turned round at the 4-pixel step
    EXPECT_EQ(Get(enemy, speed_H), -2);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// Each collision class met walking (right, then left) and falling and rising.
struct Meet {
    int type;
    double hitRight, hitLeft;  // the horizontal result moving right, left
    bool blocksRight, blocksLeft;
    double hitFalling;         // the result falling onto its top
    bool standsOn;             // onGround after the fall
    double hitRising;          // the result rising into its underside
    bool blocksRising;
};

TEST_F(Collision, EachCollisionClassMeetsAnActorAsItsClassSays) {
    const std::vector<Meet> meets = {
        {0, 1, 1, true, true, 1, true, 4, true},
        {1, 1, 1, true, true, 2, true, 4, true},
        {2, 3, 3, true, true, 3, false, 4, true},
        {3, 0, 0, false, false, 1, true, 0, false},
        {4, 0, 0, false, false, 2, true, 0, false},
        {5, 0, 0, false, false, 1, true, 0, false},
        {6, 0, 0, false, false, 1, true, 0, false},
        {7, 0, 0, false, false, 0, false, 0, false},
        {8, 4, 0, true, false, 0, false, 0, false},
        {9, 0, 4, false, true, 0, false, 0, false},
    };
    for (const Meet& m : meets) {
        SCOPED_TRACE("collisionType " + std::to_string(m.type));
        // A tall wall at x 200 .. 216, walked into from either side in the air.
        Val wall = Block(m.type, 200, 100, 16, 64);
        CInstance* right = Actor(4, 183, 120, 2, 0);
        double hit = Step(right);
        EXPECT_EQ(hit, m.hitRight);
        if (m.blocksRight) {
            EXPECT_LE(right->x + 16, 200.5);
        } else {
            EXPECT_EQ(right->x, 185);
        }
        CInstance* left = Actor(4, 217, 120, -2, 0);
        hit = Step(left);
        EXPECT_EQ(hit, m.hitLeft);
        if (m.blocksLeft) {
            EXPECT_GE(left->x, 215.5);
        } else {
            EXPECT_EQ(left->x, 215);
        }
        Destroy(right);
        Destroy(left);
        frame->Call(fn::instance_destroy, wall);

        // A wide block at y 200 .. 216, fallen onto and risen into.
        Val block = Block(m.type, 0, 200, 640, 16);
        CInstance* falling = Actor(4, 100, 182, 0, 3);
        EXPECT_EQ(Step(falling), m.hitFalling);
        EXPECT_EQ(Get(falling, onGround), m.standsOn ? 1 : 0);
        if (m.standsOn || m.type == 2) {
            // A slippery face too wide for the sideways push to clear takes
            // the fall back onto its top, not standing on it.
            EXPECT_LE(falling->y + 16, 200.5);
        } else {
            EXPECT_EQ(falling->y, 185);
        }
        CInstance* rising = Actor(4, 100, 218, 0, -3);
        EXPECT_EQ(Step(rising), m.hitRising);
        if (m.blocksRising) {
            EXPECT_GE(rising->y, 215.5);
            EXPECT_DOUBLE_EQ(Get(rising, speed_V), -1.5);  // half its rise kept
        } else {
            EXPECT_EQ(rising->y, 215);
        }
        Destroy(falling);
        Destroy(rising);
        frame->Call(fn::instance_destroy, block);
        EXPECT_EQ(Errors(), 0) << Error_LastText();
    }
}

TEST_F(Collision, AContactThatLetsTheRidersMountThroughDoesNotBlock) {
    Val wall = Block(0, 200, 100, 16, 64);
    frame->Of(wall)[ignoreMount] = 7;
    CInstance* actor = Actor(4, 183, 120, 2, 0);
    Set(actor, state_MOUNT_ID, 7);
    EXPECT_EQ(Step(actor), 0);
    EXPECT_EQ(actor->x, 185);
}

TEST_F(Collision, APlayerRisingIntoAOneWayFromBelowBumpsItAsACeiling) {
    Block(7, 0, 200, 640, 16);
    CInstance* player = Actor(5, 100, 218, 0, -3);
    EXPECT_EQ(Step(player), 5);
    EXPECT_GE(player->y, 215.5);
    EXPECT_EQ(Get(player, cooldown_CeilingCollision), 1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Collision, AnActorRidesAMovingPlatformAndKeepsToItsTop) {
    Val platform = Block(3, 80, 200, 64, 16, kPlatform);
    frame->Of(platform)[speed_H] = 1;
    frame->Of(platform)[isActive] = 1;
    frame->Of(platform)[noSnap] = 1;
    CInstance* actor = Actor(4, 100, 183, 0, 3);
    double lastX = 0;
    for (int i = 0; i < 8; ++i) {
        frame->Of(platform)[x] += 1;  // the object batcher moves the platform before the actors
        lastX = actor->x;
        Step(actor);
        Set(actor, speed_V, Get(actor, speed_V) + 0.2);  // gravity, as the actor's own step adds it
    }
    EXPECT_EQ(actor->x, lastX + 1);  // carried with the platform
    EXPECT_NEAR(actor->y + 16, 200, 0.5);  // on its top (a position overlaps by whole pixels)
    EXPECT_EQ(Get(actor, onGround), 1);
    EXPECT_EQ(Get(actor, onMovingPlatform_TimeOut), 6);
    EXPECT_TRUE(LinkedTo(actor, platform));
    // Off the platform, the link lasts six frames and goes on the seventh.
    Set(actor, x, 500);
    Set(actor, speed_V, 0);
    for (int i = 0; i < 6; ++i) Step(actor);
    EXPECT_TRUE(LinkedTo(actor, platform));
    Step(actor);
    EXPECT_TRUE(LinkedTo(actor, noone));
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Collision, APlayersHardLandingPlaysItsSoundRumbleAndDust) {
    Block(0, 0, 200, 640, 16);
    CInstance* player = Actor(5, 100, 181, 0, 4);
    EXPECT_EQ(Step(player), 1);
    EXPECT_EQ(heard.sounds, (std::vector<double>{o::kSoundLanding}));
    EXPECT_EQ(heard.rumbles, (std::vector<double>{0.2}));
    EXPECT_EQ(heard.dust, (std::vector<double>{o::kSpriteDust}));
    EXPECT_DOUBLE_EQ(Get(player, squish_XScale), 1.2);
    EXPECT_DOUBLE_EQ(Get(player, squish_YScale), 0.6);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Collision, APlayerJumpingIntoAOneWayFromBelowUnderAGravityZoneFlipsAndTheCallEnds) {
    Block(7, 0, 200, 640, 16);
    Block(0, 0, 150, 640, 70, o::oSticky_H);
    CInstance* player = Actor(5, 100, 218, 0, -3);
    for (const kwl::Var* v : {&hold_Attack, &hold_Jump, &buffer_Jump, &buffer_Piggyback, &buffer_TagTeam,
                              &buffer_Attack_Jump_Window, &buffer_Jump_Window, &buffer_Piggyback_Window,
                              &buffer_TagTeam_Window}) {
        Set(player, *v, 0);
    }
    EXPECT_EQ(Step(player), -99);  // undefined
    EXPECT_EQ(Get(player, direction_V), -1);
    EXPECT_EQ(Get(player, image_yscale), -1);
    EXPECT_EQ(player->y, 215 - 32);
    EXPECT_EQ(Get(player, state), 4);
    EXPECT_EQ(Get(player, speed_V), 1);
    EXPECT_EQ(Get(player, onGround), 1);
    EXPECT_EQ(Get(player, check_ONGROUND), 3);
    EXPECT_EQ(heard.sounds, (std::vector<double>{o::kSoundShellStop}));
    EXPECT_EQ(heard.rumbles, (std::vector<double>{0.1}));
    // The call ended early, but its working list is empty again: a list left
    // full would hand this frame's contacts to the next call.
    kwl::Frame f("colltest_flip", player, player);
    EXPECT_EQ(ToReal(f.Call(fn::ds_list_size, f.self[list_collisions])), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Collision, APlayerRidingAnActiveBucketOnlyMovesByItsSpeeds) {
    Block(0, 0, 100, 640, 200);  // it would be inside this solid
    global[g::activeBucket] = 1;
    global[g::water_Speed_H] = 1;
    CInstance* player = Actor(5, 100, 150, 2, 1);
    EXPECT_EQ(Step(player), -99);
    EXPECT_EQ(player->x, 102);
    EXPECT_EQ(player->y, 151);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Collision, AGroundPoundFallsThroughATrapdoorWithoutAPartner) {
    Val door = Block(5, 0, 200, 640, 16);
    CInstance* player = Actor(5, 100, 182, 0, 3);
    Run(player, set_State, 21);
    EXPECT_EQ(Step(player), 0);  // no landing
    EXPECT_EQ(player->y, 185);
    EXPECT_EQ(Get(player, speed_V), 4);
    EXPECT_EQ(Get(player, isTrapdoor), 5);
    EXPECT_EQ(Get(player, onGround), 0);
    EXPECT_EQ(ToReal(frame->Of(door)[colliding]), 10);
    EXPECT_EQ(RefIndex(frame->Of(door)[sprite_index]), o::kSpriteTrapdoorOpen);
    EXPECT_EQ(heard.sounds, (std::vector<double>{o::kSoundTrapdoorOpen}));
    // With no partner (otherPlayer -4), nobody is asked whether it throws.
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- the scripts around the step ----

TEST_F(Collision, RedoAndUndoMoveOnTheAxisTheirArgumentNames) {
    CInstance* actor = Actor(4, 100, 100, 2, 3);
    struct Case {
        double axis;
        bool given;
        double dx, dy;
    };
    for (const Case& c : {Case{1, true, 2, 0}, Case{2, true, 2, 0}, Case{0, true, 0, 3}, Case{-1, true, 0, 3},
                          Case{0.5, true, 0, 3}, Case{0, false, 0, 3}}) {
        SCOPED_TRACE(c.axis);
        if (c.given) Run(actor, collision_RedoMovement, c.axis);
        else Run(actor, collision_RedoMovement);
        EXPECT_EQ(actor->x, 100 + c.dx);
        EXPECT_EQ(actor->y, 100 + c.dy);
        if (c.given) Run(actor, collision_UndoMovement, c.axis);
        else Run(actor, collision_UndoMovement);
        EXPECT_EQ(actor->x, 100);
        EXPECT_EQ(actor->y, 100);
    }
    Set(actor, collisionCheck_H, 0);
    Run(actor, collision_RedoMovement, 1);
    EXPECT_EQ(actor->x, 100);
}

TEST_F(Collision, DecelerateScalesSpeedsAndAPlayersAccelerationsOutsideMinigameOne) {
    struct Case {
        int kind;
        double minigame;
        double speedH, accel;  // after one call with both axes
    };
    for (const Case& c : {Case{5, 0, 0.9, 0.9}, Case{5, 2, 0.9, 0.9}, Case{5, 1, 1, 1}, Case{4, 0, 0.9, 1}}) {
        SCOPED_TRACE(c.kind * 10 + c.minigame);
        global[g::mode_Minigame] = c.minigame;
        CInstance* actor = Actor(c.kind, 100, 100, 1, 1);
        Set(actor, accel_Move, 1);
        Set(actor, accel_Run, 1);
        Run(actor, collision_Decelerate, 1, 1);
        EXPECT_DOUBLE_EQ(Get(actor, speed_H), c.speedH);
        EXPECT_DOUBLE_EQ(Get(actor, accel_Move), c.accel);
        EXPECT_DOUBLE_EQ(Get(actor, accel_Run), c.accel);
        EXPECT_DOUBLE_EQ(Get(actor, speed_V), 0.9);
        Run(actor, collision_Decelerate);
        EXPECT_DOUBLE_EQ(Get(actor, speed_V), 0.9);
        Destroy(actor);
    }
    CInstance* actor = Actor(4, 100, 100);
    for (double start : {3.0, 0.5}) {
        Set(actor, cooldown_CeilingCollision, start);
        Run(actor, collision_Cooldowns);
        EXPECT_DOUBLE_EQ(Get(actor, cooldown_CeilingCollision), start > 0.5 ? start - 1 : start);
    }
}

TEST_F(Collision, TheListerFiltersByClassAndMountAndLeavesItsListEmpty) {
    Val slope = Block(1, 100, 116, 32, 16);
    Val floor = Block(0, 100, 116, 32, 16);
    CInstance* actor = Actor(4, 100, 100);
    // Plain mode: 1 or -1, whatever the class; type2 alone changes nothing.
    EXPECT_EQ(ToReal(Run(actor, collision_Lister, kwl::Frame::AssetRef(REF_OBJECT, o::pCollision), 0, 4)), 1);
    EXPECT_EQ(ToReal(Run(actor, collision_Lister, kwl::Frame::AssetRef(REF_OBJECT, o::pCollision), 0, -4)), -1);
    EXPECT_EQ(ToReal(Run(actor, collision_Lister, undefined, 0, 4, -1, 3)), 1);
    // Filter mode: the instance of an accepted class.
    EXPECT_TRUE(Eq(Run(actor, collision_Lister, undefined, 0, 4, 1), slope));
    EXPECT_TRUE(Eq(Run(actor, collision_Lister, undefined, 0, 4, 5, 0), floor));
    EXPECT_EQ(ToReal(Run(actor, collision_Lister, undefined, 0, 4, 3)), -1);
    // A block that lets the rider's mount through is passed over.
    frame->Of(slope)[ignoreMount] = 7;
    SetValue(actor, state_MOUNT_ID, 7);
    EXPECT_EQ(ToReal(Run(actor, collision_Lister, undefined, 0, 4, 1)), -1);
    kwl::Frame f("colltest_list", actor, actor);
    EXPECT_EQ(ToReal(f.Call(fn::ds_list_size, f.self[list_collisionLister])), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Collision, ListsCreateClearOrLeaveEachList) {
    CInstance* actor = Actor(4, 100, 100);
    kwl::Frame f("colltest_lists", actor, actor);
    Val collisions = f.self[list_collisions];
    Val lister = f.self[list_collisionLister];
    f.Call(ds_list_add, collisions, 1);
    f.Call(ds_list_add, lister, 1);
    f.Call(collision_Lists, -1, -1);
    EXPECT_EQ(ToReal(f.Call(fn::ds_list_size, collisions)), 1);
    EXPECT_EQ(ToReal(f.Call(fn::ds_list_size, lister)), 1);
    f.Call(collision_Lists, 2, 2);
    EXPECT_EQ(ToReal(f.Call(fn::ds_list_size, collisions)), 0);
    EXPECT_EQ(ToReal(f.Call(fn::ds_list_size, lister)), 0);
    EXPECT_TRUE(Eq(f.self[list_collisions], collisions));  // emptied, not replaced
}

TEST_F(Collision, ALandingCountsOnceAndArmsAnEnemysLedgeCooldown) {
    for (int kind : {2, 5}) {
        CInstance* actor = Actor(kind, 100, 100);
        Set(actor, ledgeChecks, 1);
        Set(actor, flag_DropDash, 1);
        EXPECT_EQ(ToReal(Run(actor, collision_Landing, undefined)), 1);
        EXPECT_EQ(Get(actor, cooldown_LedgeChecks), kind == 2 ? 15 : 0);
        Set(actor, cooldown_LedgeChecks, 3);
        Set(actor, flag_DropDash, 1);
        EXPECT_EQ(ToReal(Run(actor, collision_Landing, undefined)), 0);
        EXPECT_EQ(Get(actor, cooldown_LedgeChecks), 3);
        EXPECT_EQ(Get(actor, flag_DropDash), 0);
        EXPECT_EQ(Get(actor, onGround), 1);
        Destroy(actor);
    }
}

// A landing's sound, rumble, dust and squash by impact, mount, character
// and mode.
struct Outcome {
    const char* what;
    double impact;
    int mount;             // mount object, or -4
    double minigame;
    bool turtle, companion, swimming, effects;
    std::vector<double> sounds, rumbles, dust;
    double squishX;
};

TEST_F(Collision, LandingOutcomesFollowImpactMountCharacterAndMode) {
    const std::vector<Outcome> outcomes = {
        {"hard", 3.2, -4, 0, false, false, false, true, {186}, {0.2}, {2088}, 1.2},
        {"soft", 2, -4, 0, false, false, false, true, {}, {}, {}, 1.1},
        {"too soft to squash", 1.99, -4, 0, false, false, false, true, {}, {}, {}, 1},
        {"no effects", 4, -4, 0, false, false, false, false, {}, {}, {}, 1.2},
        {"silent mount", 4, 1099, 0, false, false, false, true, {}, {0.2}, {2088}, 1.2},
        {"silent mount, soft", 2.5, 1099, 0, false, false, false, true, {}, {}, {}, 1},
        {"mount with its own dust", 4, 547, 0, false, false, false, true, {353}, {0.2}, {2087}, 1.2},
        {"minigame ignores the mount", 4, 547, 2, false, false, false, true, {186}, {0.2}, {2088}, 1.2},
        {"turtle", 4, -4, 0, true, false, false, true, {353}, {0.2}, {2088}, 1.2},
        {"turtle companion", 4, -4, 0, true, true, false, true, {327}, {0.2}, {2088}, 1.2},
        {"swimming", 4, -4, 0, false, false, true, true, {}, {}, {2088}, 1.2},
    };
    for (const Outcome& c : outcomes) {
        SCOPED_TRACE(c.what);
        heard = Heard();
        global[g::mode_Minigame] = c.minigame;
        CInstance* player = Actor(5, 100, 100);
        Set(player, onGround, 1);
        Set(player, isTurtle, c.turtle);
        Set(player, isCompanion, c.companion);
        if (c.mount != -4) SetValue(player, state_MOUNT_ID, frame->AssetRef(REF_OBJECT, c.mount));
        if (c.swimming) Set(player, state_SWIM_ID, 1);
        Run(player, collision_LandingOutcome, 1, c.impact, "Player"_s, c.effects ? 1 : 0);
        EXPECT_EQ(heard.sounds, c.sounds);
        EXPECT_EQ(heard.rumbles, c.rumbles);
        EXPECT_EQ(heard.dust, c.dust);
        EXPECT_DOUBLE_EQ(Get(player, squish_XScale), c.squishX);
        Destroy(player);
    }
    // A ground pound hands the landing to the player scripts: their landing
    // squashes and sounds, the outcome adds nothing of its own.
    heard = Heard();
    global[g::mode_Minigame] = 0;
    CInstance* player = Actor(5, 100, 100);
    Set(player, onGround, 1);
    Set(player, names::player, 0);
    Run(player, set_State, 21);
    Run(player, collision_LandingOutcome, 1, 5, "Player"_s);
    EXPECT_EQ(Get(player, baseState), 0);
    EXPECT_EQ(heard.sounds, std::vector<double>{348});
    EXPECT_DOUBLE_EQ(Get(player, squish_XScale), 1.4);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Collision, PushDirectionChoosesAFreeSideAndShrinksItsSteps) {
    CInstance* actor = Actor(4, 100, 100);
    // An axis other than 0 or 1 moves nothing.
    EXPECT_EQ(ToReal(Run(actor, collision_SetPushDirection, 2, kClassObject, 0)), 50);
    // Sunk 2 pixels into a floor: pushed up 0.8, then halved each time the
    // next push would clear it (0.4, 0.2, 0.1), four pushes in all, until
    // it no longer overlaps it (a position overlaps by whole pixels).
    Val floor = Block(1, 0, 114, 640, 16);
    EXPECT_EQ(ToReal(Run(actor, collision_SetPushDirection, 1, kClassObject + 1, 0)), 46);
    EXPECT_NEAR(actor->y, 98.5, 1e-4);
    // Boxed in above and below: no side is free, nothing moves.
    Val ceiling = Block(1, 0, 70, 640, 29);
    Val under = Block(1, 0, 110, 640, 30);
    Set(actor, y, 100);
    EXPECT_EQ(ToReal(Run(actor, collision_SetPushDirection, 1, kClassObject + 1, 0)), 50);
    EXPECT_EQ(actor->y, 100);
    frame->Call(fn::instance_destroy, ceiling);
    frame->Call(fn::instance_destroy, under);
    frame->Call(fn::instance_destroy, floor);
    // A downward push answers -1.
    Val roof = Block(1, 0, 86, 640, 16);
    EXPECT_EQ(ToReal(Run(actor, collision_SetPushDirection, 1, kClassObject + 1, 0, 1, 50, 8)), -1);
    EXPECT_GE(actor->y, 101.5);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Collision, PositionCorrectionStepsBackOrLiftsAtMostSixTimes) {
    // Facing right into a wall with room behind: two pixels back, no lift.
    Val wall = Block(0, 114, 80, 16, 64);
    CInstance* actor = Actor(4, 100, 100);
    EXPECT_EQ(ToReal(Run(actor, collision_PositionCorrection)), 1);
    EXPECT_EQ(actor->x, 98);
    EXPECT_EQ(actor->y, 100);
    frame->Call(fn::instance_destroy, wall);
    // Stuck deep in a solid: lifted a pixel at a time, six times at most.
    Val block = Block(0, 0, 50, 640, 100);
    Set(actor, object_Direction, 0);
    EXPECT_EQ(ToReal(Run(actor, collision_PositionCorrection)), 1);
    EXPECT_EQ(actor->y, 94);
    frame->Call(fn::instance_destroy, block);
    // Free: left where it is.
    EXPECT_EQ(ToReal(Run(actor, collision_PositionCorrection)), 1);
    EXPECT_EQ(actor->y, 94);
}

TEST_F(Collision, FlatGroundAndGroundCheckAnswerZeroWithNothingToStandOn) {
    Val floor = Block(0, 0, 114, 640, 16);
    CInstance* actor = Actor(4, 100, 100);
    // The object given holds no instance with the platform's id.
    EXPECT_EQ(ToReal(Run(actor, collision_FlatGround, floor, kClassObject + 3)), 0);
    EXPECT_EQ(actor->y, 100);
    // Sunk 2 pixels: nudged out in steps of 0.3 and supported.
    EXPECT_EQ(ToReal(Run(actor, collision_FlatGround, floor, kClassObject)), 1);
    EXPECT_LT(actor->y + 16, 114.5);
    EXPECT_EQ(ToReal(Run(actor, collision_GroundCheck, 100, 100, 1, 1)), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

}  // namespace
