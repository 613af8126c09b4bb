// The player's action starters run in the runner on the stand-in package:
// jumps and the held jump, attacks and the chain after a hit, bounce,
// drop-dash and glide, uncollide, the tag-team switch, shooting, throwing the
// partner, and swapping the two players' places and states. Sounds, pauses,
// rumble, achievements and effects go to recorders.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Main.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/game/BarePlayers.h"
#include "tests/game/ScriptSwap.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"

namespace a = game::assets;

namespace {

// An argument as a number: an asset reference gives its index, undefined
// gives kUndefined.
constexpr double kUndefined = -99;
double Num(const kwl::In& v) {
    if (IsUndefined(v)) return kUndefined;
    const RValue* r = v.ptr();
    return Value_Kind(r) == VALUE_REF ? Value_RefIndex(r) : ToReal(v);
}

struct Sound {
    double sound, priority, gain, previous;
};

// What the recorders saw.
struct Log {
    std::vector<Sound> sounds;                 // sfx_Play
    std::vector<std::vector<double>> pauses;   // pause_Target
    std::vector<double> achievements;          // achievement_Update
    std::vector<std::vector<double>> rumbles;  // gamepad_Vibrate
    std::vector<double> splashColours;         // effect_Dropdash
    std::vector<std::vector<double>> bubbles;  // effect_Bubble
    std::vector<double> spriteMatrices;        // enemy_SpriteMatrix
    int poses = 0;                             // player_Pose
    double dropDashBuffer = -1;                // buffer_DropDash as action_DropDash starts
    bool modifier71 = false;                   // what modifier_Check answers for 71
};
Log* g_log = nullptr;

}  // namespace

KWL_ROUTINE_NAMED(actiontest_Sfx, "actiontest_Sfx", 9) {
    g_log->sounds.push_back({Num(arg(0)), Num(arg(1)), Num(arg(3)), Num(arg(4))});
    // A fresh handle for a sound that plays, -1 for none.
    Return(IsTrue(arg(0)) ? 100 + static_cast<int>(g_log->sounds.size()) : -1);
}
KWL_ROUTINE_NAMED(actiontest_Pause, "actiontest_Pause", 4) {
    g_log->pauses.push_back({Num(arg(0)), Num(arg(1)), Num(arg(2)), Num(arg(3))});
}
KWL_ROUTINE_NAMED(actiontest_Achievement, "actiontest_Achievement", 2) { g_log->achievements.push_back(Num(arg(0))); }
KWL_ROUTINE_NAMED(actiontest_Vibrate, "actiontest_Vibrate", 4) {
    g_log->rumbles.push_back({Num(arg(0)), Num(arg(1)), Num(arg(2))});
}
KWL_ROUTINE_NAMED(actiontest_Splash, "actiontest_Splash", 4) {
    EXPECT_TRUE(Eq(arg(0), "Player"_s));
    EXPECT_EQ(Num(arg(1)), 1);
    g_log->splashColours.push_back(Num(arg(2)));
}
KWL_ROUTINE_NAMED(actiontest_Bubble, "actiontest_Bubble", 2) { g_log->bubbles.push_back({Num(arg(0)), Num(arg(1))}); }
KWL_ROUTINE_NAMED(actiontest_SpriteMatrix, "actiontest_SpriteMatrix", 1) {
    g_log->spriteMatrices.push_back(Num(arg(0)));
}
KWL_ROUTINE_NAMED(actiontest_Pose, "actiontest_Pose", 5) { ++g_log->poses; }
// The stand-in package's shots have no sprite for their create to measure.
KWL_ROUTINE_NAMED(actiontest_NoSpriteSize, "actiontest_NoSpriteSize", 0) {}
KWL_ROUTINE_NAMED(actiontest_DropDash, "actiontest_DropDash", 0) { g_log->dropDashBuffer = Num(self[buffer_DropDash]); }
KWL_ROUTINE_NAMED(actiontest_Modifier, "actiontest_Modifier", 1) {
    Return(Eq(arg(0), 71) && g_log->modifier71 ? 1 : -1);
}

namespace {

using Swap = gametest::ScriptSwap;

// Objects of the package the tests place.
constexpr int kPlayer1 = 697;
constexpr int kPlayer2 = 698;
constexpr int kGround = 1181;      // what the collision probes list
constexpr int kGroundFirst = 1212; // what the ground check finds under a point
constexpr int kPlain = 1250;       // an object with no events

class PlayerAction : public ::testing::Test {
protected:
    void SetUp() override {
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
        static const std::vector<uint8_t> package = game::BuildPackage(gametest::BarePlayers());
        m_package = package;
        Runner_Reset();
        ASSERT_TRUE(LoadPackageReportsReturn(m_package.data(), m_package.size())) << console.text;
        Runner_StartGame();
        if (CurrentRoom == nullptr) Room_Start(a::rmBoot, true);
        ASSERT_NE(CurrentRoom, nullptr);
        ASSERT_NE(CurrentRoom->activeHead, nullptr);
        frame = std::make_unique<kwl::Frame>("actiontest", CurrentRoom->activeHead, CurrentRoom->activeHead);
        g_log = &log;
        m_swaps.push_back(std::make_unique<Swap>(sfx_Play, actiontest_Sfx));
        m_swaps.push_back(std::make_unique<Swap>(pause_Target, actiontest_Pause));
        m_swaps.push_back(std::make_unique<Swap>(achievement_Update, actiontest_Achievement));
        m_swaps.push_back(std::make_unique<Swap>(gamepad_Vibrate, actiontest_Vibrate));
        m_swaps.push_back(std::make_unique<Swap>(effect_Dropdash, actiontest_Splash));
        m_swaps.push_back(std::make_unique<Swap>(effect_Bubble, actiontest_Bubble));
        m_swaps.push_back(std::make_unique<Swap>(enemy_SpriteMatrix, actiontest_SpriteMatrix));
        m_swaps.push_back(std::make_unique<Swap>(player_Pose, actiontest_Pose));
        m_swaps.push_back(std::make_unique<Swap>(modifier_Check, actiontest_Modifier));
        // The run globals the action scripts read.
        global[g::mode_Minigame] = 0;
        global[g::option_Gameplay_Hasty] = 0;
        global[g::activePlayers] = 0;
        global[g::option_Controls_Multiplayer] = 0;
        global[g::option_Assist_Infinite_Jump] = 0;
        global[g::option_Gameplay_Particles] = 1;
        global[g::option_Debug_NoPlayer] = 0;
        global[g::ImageGameSpeedMultiplier] = 1;
        global[g::cutscene] = 0;
        global[g::layer_Player] = 100;
        global[g::water_Colour_Splash] = 0x0000FF;
        global[g::view_X] = 0;
        global[g::view_X2] = 640;
        global[g::view_Y] = 0;
        global[g::view_Y2] = 360;
        global[g::player_Other][1] = frame->AssetRef(REF_OBJECT, kPlayer1);
        global[g::player_Other][0] = frame->AssetRef(REF_OBJECT, kPlayer2);
        // What the actor defaults read, as boot leaves it.
        global[g::gravity] = 0.27;
        global[g::gravity_Direction] = 1;
        global[g::isBonus] = 0;
        Error_ClearLast();
        m_errors = Error_ReportCount();
    }
    void TearDown() override {
        m_swaps.clear();
        frame.reset();
        g_log = nullptr;
        if (CurrentRoom != nullptr) Room_End(false);
        Runner_Reset();
        Error_ClearLast();
    }

    // A new instance of `object` at (x, y) with a 16 x 16 mask.
    Val Make(int object, double x, double y) {
        Val inst = frame->Call(fn::instance_create_depth, x, y, 0, frame->AssetRef(REF_OBJECT, object));
        frame->Of(inst)[sprite_index] = frame->AssetRef(REF_SPRITE, 1);
        return inst;
    }
    // A collision instance of a collision class, w x h pixels from (x, y).
    Val Solid(double x, double y, int type, double w = 16, double h = 16) {
        Val s = Make(kGround, x, y);
        frame->Of(s)[collisionType] = type;
        frame->Of(s)[ignoreMount] = -1;
        frame->Of(s)[image_xscale] = w / 16;
        frame->Of(s)[image_yscale] = h / 16;
        return s;
    }
    // A player at (x, y) facing right, standing, with the variables its
    // creation and the player update give it at rest; the attack cap is 1.
    Val Player(double x, double y, int object = kPlayer1) {
        Val p = Make(object, x, y);
        On(p, player_Respawn, 1);
        struct Init {
            kwl::Var& name;
            double value;
        };
        const Init init[] = {
            {isPlayer, 1}, {isDuck, 0}, {onGround, 1}, {hold_Jump_Window, 30}, {hold_Jump, 0}, {hold_Jump_Lock, 0},
            {hold_Jump_Buffer, 0}, {hold_Attack, 0}, {hold_Attack_Lock, 0}, {hold_Attack_Charge, 0},
            {hold_Attack_Buffer, 0}, {hold_TagTeam_Lock, 0}, {accel_Move, 0}, {accel_Run, 0}, {accel_Attack, 0},
            {accel_Attack_Max, 1}, {accel_DropDash, 0}, {maxSpeed_H, 2}, {gravity_Strength, 0.2}, {speed_H, 0},
            {speed_V, 0}, {state_ATTACK_SPIN_REMAINING, 0}, {state_DROPDASH_REMAINING, 0}, {buffer_DropDash, 0},
            {buffer_GroundPound, 0}, {lock_Pose, 0}, {isConveyor, 0}, {onMovingPlatform_TimeOut, 0},
            {substate_ATTACK, 0}, {substate_CANNON_POUNDLOCK, 0}, {substate_CANNON_GROUNDLOCK, 0}, {wasHook, 0},
            {act_Left, 0}, {act_Right, 0}, {act_Jump, 0}, {object_Height, 16}, {isDying, 0}, {wasClimbing_V, 0},
            {squish_XScale, 1}, {squish_YScale, 1}, {isTurning, 0}, {sfx_Action2, -1}, {drawSmear, 0},
            {challenge_Dizzy, 0},
            // what the state setter, the resets and the control trade read
            {accel_Deflect, 0}, {fire_Distance, 0}, {fire_Distance_Max, 40}, {fire_Direction_H, 0},
            {fire_Direction_V, 0}, {onIce, 0}, {state_CALLBACK_REMAINING, 0}, {state_SWIM_DIVING, 0},
            {state_CANNON_ID, -4}, {state_SWIM_ID, -4}, {isMultiplayer_FreeRoam, 0}, {drawOffset_X, 0},
            {drawOffset_Y, 0},
        };
        for (const Init& i : init) frame->Of(p)[i.name] = i.value;
        frame->Of(p)[otherPlayer] = -4;
        On(p, collision_Lists, 0, 0);
        return p;
    }
    // Two players, each the other's partner.
    void Pair(Val& p, Val& q, double px = 100, double py = 50, double qx = 300, double qy = 80) {
        p = Player(px, py, kPlayer1);
        q = Player(qx, qy, kPlayer2);
        frame->Of(p)[otherPlayer] = q;
        frame->Of(q)[otherPlayer] = p;
    }
    // Runs a script or built-in with inst as self.
    template <class S, class... A>
    Val On(const Val& inst, S& script, A&&... args) {
        Val result;
        for (auto each : frame->With(inst)) result = frame->Call(script, static_cast<A&&>(args)...);
        return result;
    }
    kwl::Ref V(const Val& inst, kwl::Var& name) { return frame->Of(inst)[name]; }
    double R(const Val& inst, kwl::Var& name) { return Num(frame->Of(inst)[name]); }
    // The sound indices played, in order.
    std::vector<double> Sounds() const {
        std::vector<double> out;
        for (const Sound& s : log.sounds) out.push_back(s.sound);
        return out;
    }
    int Errors() const { return Error_ReportCount() - m_errors; }

    kwl::GlobalScope global;
    ConsoleCapture console;
    Log log;
    std::vector<uint8_t> m_package;
    std::unique_ptr<kwl::Frame> frame;
    std::vector<std::unique_ptr<Swap>> m_swaps;
    int m_errors = 0;
};

// ---- jump actions ----

TEST_F(PlayerAction, JumpTakesOffAndEndsWhatAJumpEnds) {
    Val p = Player(100, 100);
    V(p, buffer_Jump) = 3;
    V(p, hold_Jump) = 7;
    V(p, buffer_DropDash) = 8;
    V(p, accel_DropDash) = 2;
    V(p, isSmearing) = 1;
    V(p, substate_GROUNDPOUND_LANDING) = 1;
    V(p, cannon_Inertia_H) = 3;
    On(p, action_Jump);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
    EXPECT_DOUBLE_EQ(R(p, speed_V), -2.8);
    EXPECT_EQ(R(p, state), 24);
    EXPECT_EQ(R(p, buffer_Jump), 15);
    EXPECT_EQ(R(p, hold_Jump), 0);
    EXPECT_EQ(R(p, hold_Jump_Lock), 1);
    EXPECT_EQ(R(p, hold_Attack_Lock), 1);
    EXPECT_EQ(R(p, speed_Jump_Add), 0.5);
    EXPECT_EQ(R(p, buffer_DropDash), 4);
    EXPECT_EQ(R(p, accel_DropDash), 1);
    EXPECT_EQ(R(p, isSmearing), 0);
    EXPECT_EQ(R(p, substate_GROUNDPOUND_LANDING), 0);
    EXPECT_EQ(R(p, cannon_Inertia_H), 0);
    EXPECT_EQ(R(p, buffer_GroundPound), 4);
    EXPECT_EQ(R(p, flag_Style), 0);
    EXPECT_EQ(R(p, onGround), 0);
    EXPECT_DOUBLE_EQ(R(p, squish_XScale), 0.7);
    EXPECT_DOUBLE_EQ(R(p, squish_YScale), 1.2);

    // Strength 0 with a fixed height (the control trade's jump): every reset,
    // the jumping state, no speed and no held part.
    struct Case {
        const char* what;
        double baseState, strength, fixed;
        double speedV, state, holdJump, jumpAdd;
    };
    const Case cases[] = {
        {"control trade", 0, 0, 1, 0, 24, 30, 0},
        {"from the attack launch", 4, 1, 0, -2.8, 24, 0, 0.4},
        {"swimming asks for no state", 34, 1, 0, -2.8, 34, 0, 0.5},
        {"ground pound keeps its speed", 21, 1, 0, -1.5, 21, 7, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Val q = Player(200, 100);
        V(q, state) = c.baseState;
        V(q, baseState) = c.baseState;
        V(q, speed_V) = -1.5;
        V(q, hold_Jump) = 7;
        V(q, speed_Jump_Add) = 0.5;
        V(q, substate_CANNON_POUNDLOCK) = 3;
        On(q, action_Jump, c.strength, c.fixed);
        EXPECT_DOUBLE_EQ(R(q, speed_V), c.speedV);
        EXPECT_EQ(R(q, state), c.state);
        EXPECT_EQ(R(q, hold_Jump), c.holdJump);
        EXPECT_DOUBLE_EQ(R(q, speed_Jump_Add), c.jumpAdd);
        EXPECT_EQ(R(q, buffer_Jump), 15);
        EXPECT_EQ(R(q, substate_CANNON_POUNDLOCK), 0);
        EXPECT_EQ(R(q, onGround), 0);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerAction, MountedJumpTouchesOnlyItsOwnVariables) {
    struct Case {
        int mount;
        double baseState, jumpAdd, style;
    };
    const Case cases[] = {{549, 0, 0.5, 0}, {476, 0, 0.45, 0}, {547, 34, 0.45, 1}, {547, 0, 0.45, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mount);
        Val p = Player(100, 100);
        V(p, state_MOUNT_ID) = frame->AssetRef(REF_OBJECT, c.mount);
        V(p, state) = c.baseState;
        V(p, baseState) = c.baseState;
        V(p, hold_Jump) = 5;
        V(p, substate_COYOTETIME) = 4;
        V(p, buffer_DropDash) = 8;
        V(p, isSmearing) = 1;
        On(p, action_Jump, 0.5);
        EXPECT_DOUBLE_EQ(R(p, speed_V), -1.4);
        EXPECT_DOUBLE_EQ(R(p, speed_Jump_Add), c.jumpAdd);
        EXPECT_EQ(R(p, flag_Style), c.style);
        EXPECT_EQ(R(p, hold_Jump), 0);
        EXPECT_EQ(R(p, substate_COYOTETIME), 0);
        EXPECT_EQ(R(p, onGround), 0);
        // Nothing a mounted jump leaves alone has changed.
        EXPECT_EQ(R(p, state), c.baseState);
        EXPECT_EQ(R(p, buffer_DropDash), 8);
        EXPECT_EQ(R(p, isSmearing), 1);
        EXPECT_EQ(R(p, hold_Jump_Lock), 0);
        EXPECT_EQ(R(p, squish_XScale), 1);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerAction, DashJumpAndFastAttackAreStyled) {
    struct Case {
        const char* what;
        double dropDashRemaining, baseState, accelAttack;
        double style;
    };
    const Case cases[] = {
        {"drop-dash 12 is no dash jump", 12, 0, 0, 0},
        {"drop-dash 13 is", 13, 0, 0, 1},
        {"attack at 3 x the cap", 0, 1, -3, 0},
        {"attack just past 3 x the cap", 0, 1, -3.001, 1},
        {"fast but not attacking", 0, 0, 3.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Val p = Player(100, 100);
        V(p, state_DROPDASH_REMAINING) = c.dropDashRemaining;
        V(p, state) = c.baseState;
        V(p, baseState) = c.baseState;
        V(p, accel_Attack) = c.accelAttack;
        V(p, object_Direction) = -1;
        On(p, action_Jump);
        EXPECT_EQ(R(p, flag_Style), c.style);
        if (c.dropDashRemaining > 12) {
            EXPECT_DOUBLE_EQ(R(p, accel_Move), -1.45);
            EXPECT_DOUBLE_EQ(R(p, accel_Run), -0.9);
            EXPECT_DOUBLE_EQ(R(p, accel_Attack), -5);
            EXPECT_DOUBLE_EQ(R(p, speed_V), -2.6);  // gravity added once
        } else {
            EXPECT_DOUBLE_EQ(R(p, speed_V), -2.8);
        }
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerAction, JumpCarriesMomentumFromHooksPlatformsAndConveyors) {
    // A hook passes half its speed from |speed_H| 0.5 on, while it moves freely.
    struct HookCase {
        double pattern, speedH, accelMove;
    };
    for (const HookCase& c : {HookCase{0, 0.5, 0.25}, HookCase{0, -0.8, -0.4}, HookCase{0, 0.49, 0},
                              HookCase{1, 2, 0}}) {
        SCOPED_TRACE(c.speedH);
        Val hook = Make(kPlain, 0, 0);
        V(hook, move_Pattern) = c.pattern;
        V(hook, speed_H) = c.speedH;
        Val p = Player(100, 100);
        V(p, state) = 19;
        V(p, baseState) = 19;
        V(p, state_GRABBED_ID) = hook;
        On(p, action_Jump);
        EXPECT_DOUBLE_EQ(R(p, accel_Move), c.accelMove);
    }
    // A platform passes a third of a rise and of a sideways speed the jumper
    // shares.
    struct PlatformCase {
        const char* what;
        double platformV, platformH, jumperH;
        double speedV, accelAttack;
    };
    const PlatformCase platforms[] = {
        {"rising", -1, 0, 0, -2.8 - 0.33, 0},
        {"sinking", 1, 0, 0, -2.8, 0},
        {"same way", 0, 2, 1, -2.8, 0.66},
        {"against it", 0, 2, -1, -2.8, 0},
        {"standing still", 0, 2, 0, -2.8, 0},
    };
    for (const PlatformCase& c : platforms) {
        SCOPED_TRACE(c.what);
        Val platform = Make(kPlain, 0, 0);
        V(platform, speed_V) = c.platformV;
        V(platform, speed_H) = c.platformH;
        Val p = Player(100, 100);
        V(p, onMovingPlatform) = platform;
        V(p, speed_H) = c.jumperH;
        On(p, action_Jump);
        EXPECT_DOUBLE_EQ(R(p, speed_V), c.speedV);
        EXPECT_DOUBLE_EQ(R(p, accel_Attack), c.accelAttack);
    }
    // A conveyor passes half its push, and only a jump from the ground takes
    // any of it.
    Val p = Player(100, 100);
    V(p, isConveyor) = -2;
    On(p, action_Jump);
    EXPECT_DOUBLE_EQ(R(p, accel_Attack), -1);
    EXPECT_EQ(R(p, isConveyor), 0);
    Val air = Player(100, 100);
    V(air, onGround) = 0;
    V(air, isConveyor) = -2;
    On(air, action_Jump);
    EXPECT_EQ(R(air, accel_Attack), 0);
    EXPECT_EQ(R(air, isConveyor), -2);
    EXPECT_EQ(R(air, squish_XScale), 1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerAction, JumpFromAClimbTestsTheCeilingAndEnds) {
    Val camera = Make(227, 0, 0);
    // A ceiling touching the climber's head: strength 1 halves once to -1.4
    // and stops at 0; strength 0.5 halves until the probe clears.
    Solid(100, 84, 0);
    Val p = Player(100, 100);
    V(p, state) = 12;
    V(p, baseState) = 12;
    V(camera, snapX) = 5;
    On(p, action_Jump, 1);
    EXPECT_EQ(R(p, speed_V), 0);
    EXPECT_EQ(R(camera, snapX), 0);
    EXPECT_EQ(R(p, state), 24);

    Val q = Player(100, 100);
    V(q, state) = 12;
    V(q, baseState) = 12;
    On(q, action_Jump, 0.5);
    EXPECT_LT(R(q, speed_V), 0);
    EXPECT_GT(R(q, speed_V), -1);

    // A climber already inside the ceiling: the probe reports at every
    // offset, yet the test ends, with no upward speed.
    Solid(400, 90, 0, 16, 20);
    for (double strength : {0.5, 0.0, -1.0}) {
        SCOPED_TRACE(strength);
        Val r = Player(400, 100);
        V(r, state) = 12;
        V(r, baseState) = 12;
        On(r, action_Jump, strength);
        EXPECT_EQ(R(r, speed_V), 0);
        EXPECT_EQ(R(r, state), 24);
    }
    // Out of any other state the ceiling is not tested.
    Val s = Player(400, 100);
    On(s, action_Jump, 0.5);
    EXPECT_DOUBLE_EQ(R(s, speed_V), -1.4);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerAction, InfiniteJumpRecordsTheGroundHeight) {
    struct Case {
        const char* what;
        bool mounted, assist, modifier;
        double holdJumpLock;
        bool records;
    };
    const Case cases[] = {
        {"assist alone: the jump's own lock stops it", false, true, false, 0, false},
        {"chaos modifier 71", false, false, true, 0, true},
        {"mounted with the assist", true, true, false, 0, true},
        {"mounted, locked", true, true, false, 1, false},
        {"neither", true, false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        global[g::option_Assist_Infinite_Jump] = c.assist ? 1 : 0;
        log.modifier71 = c.modifier;
        Val p = Player(100, 100);
        V(p, last_GroundY) = -1;
        V(p, hold_Jump_Lock) = c.holdJumpLock;
        if (c.mounted) V(p, state_MOUNT_ID) = frame->AssetRef(REF_OBJECT, 549);
        On(p, action_Jump);
        EXPECT_EQ(R(p, last_GroundY), c.records ? 100 : -1);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerAction, HeldJumpAddsADecreasingBoost) {
    Val p = Player(100, 100);
    On(p, action_Jump);
    V(p, speed_Jump_Add_Run) = 0.1;
    V(p, speed_V) = 0;
    On(p, action_Jump_Add);
    On(p, action_Jump_Add);
    EXPECT_EQ(R(p, hold_Jump), 2);
    EXPECT_NEAR(R(p, speed_V), -(0.1 + 0.5) - (0.1 + 0.45), 1e-12);
    EXPECT_NEAR(R(p, speed_Jump_Add), 0.4, 1e-12);
    On(p, cancel_Jump_Add);
    EXPECT_EQ(R(p, hold_Jump), 30);
    On(p, action_Jump_Add);
    EXPECT_NEAR(R(p, speed_V), -1.15 - 0.1, 1e-12);  // only the run boost
    EXPECT_NEAR(R(p, speed_Jump_Add), 0.4, 1e-12);

    struct Case {
        const char* what;
        double state, baseState, jumpAdd;
        bool mounted, cutscene;
        double speedV, holdJump, jumpAddAfter;
    };
    const Case cases[] = {
        {"from the attack launch", 24, 4, 0.4, false, false, -0.5, 1, 0.25},
        {"in state 28", 28, 26, 0.4, false, false, -0.5, 1, 0.25},
        {"spent", 24, 24, -0.05, false, false, -0.1, 1, 0},
        {"in a cutscene", 24, 24, 0.5, false, true, 0, 30, 0.5},
        {"in state 9", 9, 9, 0.5, false, false, 0, 30, 0.5},
        {"swimming on foot", 34, 34, 0.5, false, false, 0, 30, 0.5},
        {"swimming on a mount", 34, 34, 0.5, true, false, -0.6, 1, 0.45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        global[g::cutscene] = c.cutscene ? 1 : 0;
        Val q = Player(100, 100);
        V(q, state) = c.state;
        V(q, baseState) = c.baseState;
        V(q, speed_Jump_Add) = c.jumpAdd;
        V(q, speed_Jump_Add_Run) = 0.1;
        if (c.mounted) V(q, state_MOUNT_ID) = frame->AssetRef(REF_OBJECT, 549);
        On(q, action_Jump_Add);
        EXPECT_NEAR(R(q, speed_V), c.speedV, 1e-12);
        EXPECT_EQ(R(q, hold_Jump), c.holdJump);
        EXPECT_NEAR(R(q, speed_Jump_Add), c.jumpAddAfter, 1e-12);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- attack actions ----

TEST_F(PlayerAction, AttackStartsTheDashWithItsSound) {
    for (bool duck : {false, true}) {
        SCOPED_TRACE(duck);
        log.sounds.clear();
        Val p = Player(100, 100);
        V(p, isDuck) = duck ? 1 : 0;
        V(p, sfx_Action) = 42;
        V(p, move_Direction_H) = -1;
        V(p, image_xscale) = 1;
        V(p, image_index) = 0;
        V(p, hold_Attack_Charge) = 30;
        V(p, buffer_Jump) = 3;
        V(p, buffer_Piggyback) = 0;
        V(p, buffer_TagTeam) = 0;
        V(p, isSmearing) = 1;
        V(p, lock_Pose) = 1;
        On(p, action_Attack);
        EXPECT_EQ(R(p, state), 1);
        EXPECT_EQ(R(p, object_Direction), -1);
        EXPECT_EQ(R(p, image_xscale), 1);
        ASSERT_EQ(log.sounds.size(), 1u);
        EXPECT_EQ(log.sounds[0].sound, duck ? 179 : 342);
        EXPECT_EQ(log.sounds[0].priority, 100);
        EXPECT_DOUBLE_EQ(log.sounds[0].gain, 0.7);
        EXPECT_EQ(log.sounds[0].previous, 42);
        EXPECT_EQ(R(p, sfx_Action), 101);
        EXPECT_EQ(R(p, hold_Attack_Charge), 0);
        EXPECT_EQ(R(p, isSmearing), 0);
        EXPECT_EQ(R(p, lock_Pose), 0);
        // The attack press, the partner and the tag-team buffers are used up;
        // the jump buffer is not.
        EXPECT_EQ(R(p, hold_Attack), 18);
        EXPECT_EQ(R(p, buffer_Piggyback), 35);
        EXPECT_EQ(R(p, buffer_TagTeam), 35);
        EXPECT_EQ(R(p, buffer_Jump), 3);
    }
    // A spin attack with 3 frames left is cut to 1; one with 4 is not.
    for (double spin : {3.0, 4.0}) {
        Val p = Player(100, 100);
        V(p, state_ATTACK_SPIN_REMAINING) = spin;
        On(p, action_Attack);
        EXPECT_EQ(R(p, state_ATTACK_SPIN_REMAINING), spin == 3 ? 1 : 4);
    }
    // Bumped back (state 3), the player keeps its facing and state.
    Val bumped = Player(100, 100);
    V(bumped, state) = 3;
    V(bumped, baseState) = 3;
    V(bumped, move_Direction_H) = -1;
    On(bumped, action_Attack);
    EXPECT_EQ(R(bumped, object_Direction), 1);
    EXPECT_EQ(R(bumped, state), 3);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerAction, AttackOnTheGroundBoostsAFastRun) {
    struct Case {
        double accel, facing;
        bool ground;
        double after;
    };
    const Case cases[] = {
        {1.25, 1, true, 1.25}, {1.3, 1, true, 3},  {-3, 1, true, 3},   {3.1, -1, true, -4},
        {-4, 1, true, 4},      {4.1, 1, true, 4.1}, {2, 1, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.accel << " facing " << c.facing << " ground " << c.ground);
        Val p = Player(100, 100);
        V(p, accel_Attack) = c.accel;
        V(p, object_Direction) = c.facing;
        V(p, onGround) = c.ground ? 1 : 0;
        On(p, action_Attack);
        EXPECT_DOUBLE_EQ(R(p, accel_Attack), c.after);
    }
    // Already attacking: the boost and the state request apply, no sound.
    Val p = Player(100, 100);
    V(p, state) = 1;
    V(p, baseState) = 1;
    V(p, accel_Attack) = 2;
    log.sounds.clear();
    On(p, action_Attack);
    EXPECT_TRUE(log.sounds.empty());
    EXPECT_EQ(R(p, accel_Attack), 3);
    EXPECT_EQ(R(p, state), 1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerAction, AttackOutOfAGroundPoundLaunches) {
    Val p = Player(100, 100);
    V(p, state) = 21;
    V(p, baseState) = 21;
    V(p, object_Direction) = -1;
    V(p, buffer_DropDash) = 0;
    V(p, sfx_Action) = 42;
    On(p, action_Attack);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
    EXPECT_EQ(R(p, state), 4);
    EXPECT_DOUBLE_EQ(R(p, speed_V), -7);
    EXPECT_DOUBLE_EQ(R(p, speed_Jump_Add), 0.4);
    EXPECT_DOUBLE_EQ(R(p, accel_Move), -1.45);
    EXPECT_DOUBLE_EQ(R(p, accel_Run), -0.9);
    EXPECT_EQ(R(p, substate_CANNON_POUNDLOCK), 18);
    EXPECT_EQ(R(p, buffer_DropDash), 0);
    ASSERT_EQ(log.sounds.size(), 1u);
    EXPECT_EQ(log.sounds[0].sound, 345);
    EXPECT_DOUBLE_EQ(log.sounds[0].gain, 0.5);
    EXPECT_EQ(log.sounds[0].previous, 42);
}

TEST_F(PlayerAction, BufferedDropDashTakesOverTheAttack) {
    // In the air: the drop-dash is flagged and starts.
    Val p = Player(100, 100);
    V(p, buffer_DropDash) = 5;
    V(p, object_Direction) = -1;
    V(p, onGround) = 0;
    V(p, gravity_Strength) = 0.2;
    V(p, last_GroundY) = 0;
    On(p, action_Attack, 3);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
    EXPECT_EQ(R(p, flag_DropDash), 1);
    EXPECT_EQ(R(p, state), 17);
    EXPECT_EQ(R(p, gravity_Strength), 0);
    EXPECT_EQ(R(p, last_GroundY), 100);
    EXPECT_DOUBLE_EQ(R(p, accel_Attack), -3.5);
    EXPECT_DOUBLE_EQ(R(p, accel_DropDash), -2.5);
    EXPECT_EQ(R(p, onGround), 0);
    ASSERT_EQ(log.sounds.size(), 1u);
    EXPECT_EQ(log.sounds[0].sound, 346);
    EXPECT_DOUBLE_EQ(log.sounds[0].gain, 0.8);

    // Ground within 5 pixels below: not flagged, standing; the buffer gets
    // 20 frames plus the extension before the drop-dash starts.
    Make(kGroundFirst, 300, 120);
    Val q = Player(300, 100);
    V(q, buffer_DropDash) = 5;
    V(q, onGround) = 0;
    {
        Swap dropDash(action_DropDash, actiontest_DropDash);
        On(q, action_Attack, 3);
    }
    EXPECT_EQ(log.dropDashBuffer, 23);
    EXPECT_EQ(R(q, flag_DropDash), 0);
    EXPECT_EQ(R(q, onGround), 1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerAction, DolphinAttack) {
    struct Case {
        double strong, accelMove, facing;
        double accelMoveAfter, accelRun;
        size_t bubbles;
    };
    const Case cases[] = {
        {0, 1, 1, 1.325, 2.5, 2},
        {1, -2, -1, -2, -6.5, 4},
        {0, 0.5, -1, -1.325, -2.5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strong);
        log.bubbles.clear();
        log.splashColours.clear();
        log.sounds.clear();
        Val p = Player(100, 100);
        V(p, accel_Move) = c.accelMove;
        V(p, object_Direction) = c.facing;
        V(p, wasAttacking) = 1;
        V(p, sfx_Action) = 42;
        Val result = On(p, action_Attack_Dolphin, c.strong);
        EXPECT_EQ(Num(result), 1);
        EXPECT_EQ(R(p, hold_Attack_Lock), 1);
        EXPECT_EQ(R(p, hold_TagTeam_Lock), 1);
        EXPECT_EQ(R(p, wasAttacking), 0);
        EXPECT_EQ(R(p, substate_ATTACK), 35);
        EXPECT_DOUBLE_EQ(R(p, accel_Move), c.accelMoveAfter);
        EXPECT_DOUBLE_EQ(R(p, accel_Run), c.accelRun);
        ASSERT_EQ(log.sounds.size(), 1u);
        EXPECT_EQ(log.sounds[0].sound, 269);
        EXPECT_EQ(log.sounds[0].previous, 42);
        EXPECT_EQ(R(p, sfx_Action), 101);
        // The splash is tinted 35% of the way from the water's splash colour
        // to white.
        ASSERT_EQ(log.splashColours.size(), 1u);
        EXPECT_EQ(log.splashColours[0], Num(frame->Call(fn::merge_colour, 0x0000FF, 16777215, 0.35)));
        ASSERT_EQ(log.bubbles.size(), c.bubbles);
        for (const auto& b : log.bubbles) {
            EXPECT_EQ(b[0], 100 + 10 * c.facing);
            EXPECT_EQ(b[1], 100);
        }
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerAction, AttackSuccessChainsIntoAFreshAttack) {
    Val p, q;
    Pair(p, q);
    V(p, wasAttacking) = 1;
    V(p, sfx_Action) = 42;
    V(p, sfx_Action2) = 43;
    V(p, speed_V) = 2;
    V(p, buffer_Attack) = 5;
    V(p, challenge_Dizzy) = 0;
    V(p, object_Direction) = -1;
    V(p, act_Left) = 1;
    V(p, act_Jump) = 1;
    V(p, buffer_Jump) = 0;
    On(p, action_Attack_Success, 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
    EXPECT_EQ(R(p, state), 1);
    EXPECT_DOUBLE_EQ(R(p, accel_Attack), -4);
    EXPECT_DOUBLE_EQ(R(p, accel_Move), -1.45);
    EXPECT_DOUBLE_EQ(R(p, accel_Run), -0.9);
    EXPECT_EQ(R(p, speed_V), 0);
    EXPECT_EQ(R(p, buffer_Attack), 0);
    EXPECT_EQ(R(p, hold_Attack_Buffer), 1);
    EXPECT_EQ(R(p, isSmearing), 1);
    EXPECT_EQ(R(p, challenge_Dizzy), 1);
    EXPECT_EQ(R(p, move_Direction_H), -1);
    EXPECT_EQ(R(p, image_xscale), -1);
    EXPECT_EQ(R(p, buffer_Jump), 15);
    EXPECT_EQ(R(p, hold_Jump_Lock), 1);
    EXPECT_TRUE(log.pauses.empty());
    ASSERT_EQ(log.rumbles.size(), 1u);
    EXPECT_EQ(log.rumbles[0], (std::vector<double>{1, 1, 0.2}));
    // The second action sound stops; the hit sound replaces the first (the
    // chained attack, already attacking, plays none).
    ASSERT_EQ(log.sounds.size(), 2u);
    EXPECT_EQ(log.sounds[0].sound, -1);
    EXPECT_EQ(log.sounds[0].previous, 43);
    EXPECT_EQ(R(p, sfx_Action2), -1);
    EXPECT_EQ(log.sounds[1].sound, 341);
    EXPECT_DOUBLE_EQ(log.sounds[1].gain, 0.8);
    EXPECT_EQ(log.sounds[1].previous, 42);

    // Silent: no hit sound; a dying player leaves no smear.
    log.sounds.clear();
    V(p, isDying) = 1;
    On(p, action_Attack_Success, 0, 1);
    EXPECT_EQ(Sounds(), (std::vector<double>{-1}));
    EXPECT_EQ(R(p, isSmearing), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerAction, AttackSuccessCountsUnchargedHits) {
    Val p, q;
    Pair(p, q);
    V(p, challenge_Dizzy) = 3;
    V(p, act_Jump) = 1;
    On(p, action_Attack_Success, 0);
    EXPECT_EQ(R(p, challenge_Dizzy), 4);
    EXPECT_TRUE(log.achievements.empty());
    On(p, action_Attack_Success, 0);
    EXPECT_EQ(R(p, challenge_Dizzy), 5);
    EXPECT_EQ(log.achievements, (std::vector<double>{11}));
    On(p, action_Attack_Success, 0);
    EXPECT_EQ(R(p, challenge_Dizzy), 6);
    EXPECT_EQ(log.achievements.size(), 1u);
    // A charged hit counts nothing and carries no held jump into the chain.
    V(p, hold_Attack_Charge) = 9999;
    V(p, buffer_Jump) = 0;
    V(p, hold_Jump_Lock) = 0;
    On(p, action_Attack_Success, 0);
    EXPECT_EQ(R(p, challenge_Dizzy), 6);
    EXPECT_EQ(R(p, hold_Attack_Charge), 0);
    EXPECT_EQ(R(p, hold_Jump_Lock), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerAction, AttackSuccessImpactPause) {
    // The probe looks at the next position, (x + speed_H, y + speed_V).
    struct Case {
        const char* what;
        double impact;
        bool noPauseObject, pauseObject, pauses;
    };
    const Case cases[] = {
        {"no impact", 0, false, false, false},
        {"undefined impact", kUndefined, false, false, false},
        {"nothing there", 1, false, false, true},
        {"over 1210", 1, true, false, false},
        {"over 1210 and 540", 1, true, true, true},
    };
    double x0 = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.pauses.clear();
        Val p, q;
        Pair(p, q, x0, 100, x0 + 1000, 100);
        V(p, speed_H) = 20;
        V(p, speed_V) = -20;
        if (c.noPauseObject) Make(1210, x0 + 20, 80);
        if (c.pauseObject) Make(540, x0 + 20, 80);
        On(p, action_Attack_Success, c.impact == kUndefined ? Val(undefined) : Val(c.impact));
        if (c.pauses) {
            ASSERT_EQ(log.pauses.size(), 1u);
            EXPECT_EQ(log.pauses[0], (std::vector<double>{1, 0, 0, 5}));
        } else {
            EXPECT_TRUE(log.pauses.empty());
        }
        x0 += 100;
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerAction, AttackSuccessSteering) {
    struct Case {
        const char* what;
        double right, left, steer, state;
        double facing, moveDirection, speedH;
    };
    const Case cases[] = {
        {"steered left", 0, 1, 1, 0, -1, -1, 0},
        {"steer 0", 0, 1, 0, 0, 1, 0, 5},
        {"both held", 1, 1, 1, 0, 1, 0, 5},
        {"during a drop-dash", 0, 1, 1, 17, 1, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Val p, q;
        Pair(p, q);
        V(p, act_Right) = c.right;
        V(p, act_Left) = c.left;
        V(p, state) = c.state;
        V(p, baseState) = c.state;
        V(p, speed_H) = 5;
        On(p, action_Attack_Success, 0, 0, c.steer);
        EXPECT_EQ(R(p, object_Direction), c.facing);
        EXPECT_EQ(R(p, move_Direction_H), c.moveDirection);
        EXPECT_EQ(R(p, speed_H), c.speedH);
        if (c.state == 17) {
            // The drop-dash goes on: dashing again restarts its timer (on the ground).
            EXPECT_EQ(R(p, state_DROPDASH_REMAINING), 36);
            EXPECT_EQ(R(p, state), 17);
            EXPECT_DOUBLE_EQ(R(p, accel_Attack), 3.5);
        }
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerAction, AttackSuccessNearHooksAndOnMounts) {
    // A hit while the player or its partner hangs from or has just left a
    // hook keeps hooks off for 15 frames.
    // (Bumped back, state 3, the chained attack asks for no state, so a
    // hanging base state is still there when the hook test runs.)
    struct HookCase {
        const char* what;
        double state, baseState, wasHookSelf, partnerBase, partnerWasHook, impacting;
    };
    const HookCase hooks[] = {
        {"none", 0, 0, 0, 0, 0, 0},          {"hanging", 3, 19, 0, 0, 0, 15},
        {"just left", 0, 0, 3, 0, 0, 15},    {"partner hangs", 0, 0, 0, 19, 0, 15},
        {"partner just left", 0, 0, 0, 0, 2, 15},
    };
    for (const HookCase& c : hooks) {
        SCOPED_TRACE(c.what);
        Val p, q;
        Pair(p, q);
        V(p, state) = c.state;
        V(p, baseState) = c.baseState;
        V(p, wasHook) = c.wasHookSelf;
        V(q, baseState) = c.partnerBase;
        V(q, wasHook) = c.partnerWasHook;
        V(p, wasImpacting) = 0;
        On(p, action_Attack_Success, 0);
        EXPECT_EQ(R(p, wasImpacting), c.impacting);
    }
    // Mounted: the hit sound at priority 75, then by the attack substate.
    struct MountCase {
        double substate, silent;
        std::vector<double> sounds;
        double accelRun;
    };
    const MountCase mounts[] = {
        {36, 0, {-1, 341}, 0},
        {36, 1, {-1}, 0},
        {35, 1, {-1, 269}, 6.5},
    };
    for (const MountCase& c : mounts) {
        SCOPED_TRACE(c.substate);
        log.sounds.clear();
        log.rumbles.clear();
        Val p, q;
        Pair(p, q);
        V(p, state_MOUNT_ID) = frame->AssetRef(REF_OBJECT, 476);
        V(p, substate_ATTACK) = c.substate;
        V(p, wasAttacking) = 1;
        V(p, act_Left) = 1;
        On(p, action_Attack_Success, 0, c.silent);
        EXPECT_EQ(Sounds(), c.sounds);
        if (!c.silent) EXPECT_EQ(log.sounds[1].priority, 75);
        EXPECT_DOUBLE_EQ(R(p, accel_Run), c.accelRun);
        // None of the unmounted chain runs.
        EXPECT_EQ(R(p, state), 0);
        EXPECT_EQ(R(p, object_Direction), 1);
        EXPECT_TRUE(log.rumbles.empty());
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- bounce, drop-dash and glide ----

TEST_F(PlayerAction, BounceThrowsThePlayerUpIntoTheLaunchState) {
    struct Case {
        const char* what;
        double choice, reduction, mode;
        std::vector<double> sounds;
        double speedV, coyote;
    };
    const Case cases[] = {
        {"enemy", 0, 0, 0, {171}, -4.2, 0},
        {"soft", -1, 0, 0, {169}, -4.2, 0},
        {"bucket", 1, kUndefined, 0, {}, -4.2, 0},
        {"reduced", 0, 0.5, 0, {171}, -2.8, 0},
        {"minigame 4", 0, 0, 4, {171}, -3.5, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.sounds.clear();
        global[g::mode_Minigame] = c.mode;
        Val p = Player(100, 100);
        V(p, substate_CANNON_GROUNDLOCK) = 3;
        V(p, wasClimbing_H) = 3;
        V(p, wasHook) = 3;
        V(p, accel_DropDash) = 2;
        V(p, flag_DropDash) = 1;
        V(p, hold_Jump) = 5;
        On(p, action_Bounce, c.choice, c.reduction == kUndefined ? Val(undefined) : Val(c.reduction));
        EXPECT_EQ(Sounds(), c.sounds);
        EXPECT_EQ(R(p, state), 4);
        EXPECT_NEAR(R(p, speed_V), c.speedV, 1e-12);
        EXPECT_EQ(R(p, substate_COYOTETIME), c.coyote);
        EXPECT_EQ(R(p, substate_CANNON_GROUNDLOCK), 0);
        EXPECT_EQ(R(p, wasClimbing_H), 0);
        EXPECT_EQ(R(p, wasHook), 0);
        EXPECT_EQ(R(p, accel_DropDash), 0);
        EXPECT_EQ(R(p, flag_DropDash), 0);
        EXPECT_EQ(R(p, hold_Jump), 0);
        // The bounce's own jump clears the glide bar again: a glide may start.
        EXPECT_EQ(R(p, flag_Glide), 0);
        On(p, action_Glide);
        EXPECT_EQ(R(p, state), 20);
    }
    // On a mount the jump leaves the bar, the mount turns the bounce into the
    // neutral state, and a glide attempt gives state 0.
    Val m = Player(100, 100);
    V(m, state_MOUNT_ID) = frame->AssetRef(REF_OBJECT, 476);
    On(m, action_Bounce);
    EXPECT_EQ(R(m, state), 0);
    EXPECT_EQ(R(m, flag_Glide), 1);
    On(m, action_Glide);
    EXPECT_EQ(R(m, state), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerAction, DropDashDashesAlongTheFacingWithDust) {
    for (double facing : {1.0, -1.0}) {
        SCOPED_TRACE(facing);
        Val p = Player(100, 100);
        V(p, object_Direction) = facing;
        V(p, accel_Attack) = 9;
        V(p, buffer_DropDash) = 5;
        V(p, wasHook) = 3;
        V(p, image_index) = 0;
        V(p, substate_GROUNDPOUND_LANDING) = 1;
        On(p, action_DropDash);
        EXPECT_EQ(R(p, state), 17);
        EXPECT_DOUBLE_EQ(R(p, accel_Attack), 3.5 * facing);
        EXPECT_DOUBLE_EQ(R(p, accel_DropDash), 2.5 * facing);
        EXPECT_EQ(R(p, buffer_DropDash), 0);
        EXPECT_EQ(R(p, wasHook), 0);
        EXPECT_EQ(R(p, substate_GROUNDPOUND_LANDING), 0);
    }
    // The dust: object 304 with sprite 2078 below the player, one layer in
    // front of the players, facing the player's way.
    int found = 0;
    for (auto dust : frame->With(frame->AssetRef(REF_OBJECT, 304))) {
        ++found;
        EXPECT_EQ(Num(frame->self[x]), 100);
        EXPECT_EQ(Num(frame->self[y]), 100 + 2 * 16 + 16);
        EXPECT_EQ(Num(frame->self[depth]), 99);
        EXPECT_EQ(Num(frame->self[sprite_index]), 2078);
        EXPECT_EQ(Num(frame->self[image_xscale]), Num(frame->self[object_Direction]));
    }
    EXPECT_EQ(found, 2);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerAction, GlideUsesUpOnlyThePartnerBuffers) {
    Val p = Player(100, 100);
    V(p, buffer_Piggyback) = 0;
    V(p, buffer_TagTeam) = 0;
    V(p, buffer_Jump) = 2;
    V(p, hold_Attack) = 4;
    On(p, action_Glide);
    EXPECT_EQ(R(p, state), 20);
    EXPECT_EQ(R(p, buffer_Piggyback), 35);
    EXPECT_EQ(R(p, buffer_TagTeam), 35);
    EXPECT_EQ(R(p, buffer_Jump), 2);
    EXPECT_EQ(R(p, hold_Attack), 4);
    V(p, flag_Glide) = 1;
    On(p, action_Glide);
    EXPECT_EQ(R(p, state), 0);
    EXPECT_EQ(R(p, flag_Glide), 1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- uncollide ----

TEST_F(PlayerAction, UncollideFreesThePlayerPixelByPixel) {
    // Each case places the player 16 x 16 at (px, 100) and one collision
    // instance of a class to its right or left.
    struct Case {
        const char* what;
        double facing, baseState;
        double solidX;  // left edge; the solid is 16 x 16 on the player's rows
        int type;
        double endX;
        double down;  // pixels moved down: a solid the player overlaps is above it too
    };
    const Case cases[] = {
        {"flush ahead moves back one pixel", 1, 0, 116, 0, 99, 0},
        {"embedded 5 deep ends 6 back", 1, 0, 111, 0, 94, 4},
        {"embedded 20 deep moves at most 14", 1, 0, 96, 0, 86, 10},
        {"facing left, flush ahead", -1, 0, 84, 1, 101, 0},
        {"piggyback looks behind first", 1, 26, 116, 0, 99, 0},
        {"piggyback blocked on its left moves right", 1, 26, 84, 2, 101, 0},
        {"one-way of type 8 ahead counts", 1, 0, 116, 8, 99, 0},
        {"one-way of type 8 behind does not", 1, 0, 84, 8, 100, 0},
        {"one-way of type 9 behind counts", 1, 0, 84, 9, 101, 0},
        {"one-way of type 9 ahead does not", 1, 0, 116, 9, 100, 0},
        {"a one-way top is no wall", 1, 0, 116, 3, 100, 0},
    };
    double row = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case on a row of its own, away from the others.
        Solid(c.solidX, row, c.type);
        Val p = Player(100, row);
        V(p, object_Direction) = c.facing;
        V(p, state) = c.baseState;
        V(p, baseState) = c.baseState;
        EXPECT_TRUE(IsUndefined(On(p, player_Uncollide)));
        EXPECT_EQ(R(p, x), c.endX);
        EXPECT_EQ(R(p, y), row + c.down);
        row += 40;
    }
    // Pressed into solids on both sides: the way ahead wins every pass.
    Solid(114, row, 0);
    Solid(86, row, 0);
    Val both = Player(100, row);
    On(both, player_Uncollide);
    EXPECT_EQ(R(both, x), 86);
    EXPECT_EQ(R(both, y), row + 10);
    row += 40;
    // A player barrier (object 1133) ahead counts as a wall.
    Make(1133, 116, row);
    Val barrier = Player(100, row);
    On(barrier, player_Uncollide);
    EXPECT_EQ(R(barrier, x), 99);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerAction, UncollideVertically) {
    // A ceiling against the head: pushed along the gravity while the probe
    // finds it, at most in the first 10 passes.
    Solid(100, 84, 0);
    Val p = Player(100, 100);
    On(p, player_Uncollide);
    EXPECT_EQ(R(p, y), 101);
    EXPECT_EQ(R(p, x), 100);
    // No gravity: no vertical step.
    Solid(300, 84, 0);
    Val flat = Player(300, 100);
    V(flat, direction_V) = 0;
    On(flat, player_Uncollide);
    EXPECT_EQ(R(flat, y), 100);
    // Upside down, the floor below is the ceiling.
    Solid(500, 116, 0);
    Val flipped = Player(500, 100);
    V(flipped, direction_V) = -1;
    On(flipped, player_Uncollide);
    EXPECT_EQ(R(flipped, y), 99);
    // Deep in a ceiling: ten steps down, and fourteen back on both sides.
    Solid(700, 90, 0, 16, 22);
    Val deep = Player(700, 100);
    On(deep, player_Uncollide);
    EXPECT_EQ(R(deep, y), 110);
    EXPECT_EQ(R(deep, x), 686);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerAction, UncollideLeavesTheCannonEntryAndTheViewEdgeNearACannon) {
    // In the cannon entry nothing moves, and the result is 0.
    Solid(100, 100, 0);
    Val cannon = Player(100, 100);
    V(cannon, state) = 7;
    V(cannon, baseState) = 7;
    EXPECT_EQ(Num(On(cannon, player_Uncollide)), 0);
    EXPECT_EQ(R(cannon, x), 100);
    // Beyond the view's edge close to a cannon (object 1177): not moved;
    // further from it: moved back in.
    Make(1177, 650 + 16 + 1, 200);
    Val near = Player(650, 200);
    EXPECT_LT(Num(On(near, fn::distance_to_object, frame->AssetRef(REF_OBJECT, 1177))), 5);
    On(near, player_Uncollide);
    EXPECT_EQ(R(near, x), 650);
    Make(1177, 650 + 16 + 10, 300);
    Val far = Player(650, 300);
    EXPECT_GE(Num(On(far, fn::distance_to_object, frame->AssetRef(REF_OBJECT, 1177))), 5);
    On(far, player_Uncollide);
    EXPECT_LT(R(far, x), 650);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- tag team ----

TEST_F(PlayerAction, TagTeamSwapsThePairToTheAnchors) {
    for (bool duck : {false, true}) {
        SCOPED_TRACE(duck);
        log.sounds.clear();
        log.pauses.clear();
        Val p, q;
        Pair(p, q, 100, 50, 300, 80);
        V(p, isDuck) = duck ? 1 : 0;
        V(p, sfx_Action) = 42;
        V(p, state) = 24;
        V(p, baseState) = 24;
        V(q, state) = 0;
        V(q, baseState) = 0;
        V(p, isTurning) = 1;
        V(p, image_alpha) = 1;
        V(p, animation_Counter_1) = 4;
        V(p, isSmearing) = 1;
        V(p, hasControl) = 1;
        V(q, hasControl) = 0;
        On(p, action_TagTeam);
        EXPECT_EQ(R(q, x), 100);
        EXPECT_EQ(R(q, y), 50);
        EXPECT_EQ(R(p, x), 300);
        EXPECT_EQ(R(p, y), 80);
        EXPECT_EQ(R(p, image_alpha), 0);
        EXPECT_EQ(R(p, isTurning), 0);
        EXPECT_EQ(R(p, isSmearing), 0);
        EXPECT_EQ(R(p, animation_Counter_1), 0);
        EXPECT_EQ(R(p, animation_TagTeam), 1);
        ASSERT_EQ(log.pauses.size(), 1u);
        EXPECT_EQ(log.pauses[0], (std::vector<double>{1, 0, 0, kUndefined}));
        // The old action sound stops; the new one replaces what is left.
        ASSERT_FALSE(log.sounds.empty());
        EXPECT_EQ(log.sounds.front().sound, -1);
        EXPECT_EQ(log.sounds.front().previous, 42);
        EXPECT_EQ(log.sounds.back().sound, duck ? 356 : 191);
        EXPECT_EQ(log.sounds.back().previous, -1);
        EXPECT_EQ(R(p, sfx_Action), 100 + static_cast<double>(log.sounds.size()));
        // No trade: control and states stay.
        EXPECT_EQ(R(p, hasControl), 1);
        EXPECT_EQ(R(q, hasControl), 0);
        EXPECT_EQ(R(q, state), 0);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerAction, TagTeamTradeGivesThePartnerTheCallersState) {
    Val p, q;
    Pair(p, q, 100, 50, 300, 80);
    V(p, state) = 31;
    V(p, baseState) = 26;
    V(p, image_alpha) = 0.5;
    V(p, hasControl) = 1;
    V(q, hasControl) = 0;
    On(p, action_TagTeam, 1);
    EXPECT_EQ(R(q, state), 31);
    EXPECT_EQ(R(q, baseState), 31);
    EXPECT_EQ(R(q, hasControl), 1);
    // Carrying the partner, the caller stays visible.
    EXPECT_EQ(R(p, image_alpha), 0.5);
    // Hasty players are not hidden either.
    Val r, s;
    Pair(r, s, 500, 50, 700, 80);
    V(r, isHasty) = 1;
    V(r, image_alpha) = 1;
    On(r, action_TagTeam);
    EXPECT_EQ(R(r, image_alpha), 1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerAction, TagTeamWhileThrowingOnlyUncollides) {
    Val p, q;
    Pair(p, q, 100, 50, 300, 80);
    Solid(116, 50, 0);
    V(p, substate_THROW_PLAYER) = 1;
    V(p, image_alpha) = 1;
    On(p, action_TagTeam, 1);
    EXPECT_EQ(R(p, x), 99);
    EXPECT_EQ(R(q, x), 300);
    EXPECT_EQ(R(p, image_alpha), 1);
    EXPECT_TRUE(log.sounds.empty());
    EXPECT_TRUE(log.pauses.empty());
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- shoot and throw ----

TEST_F(PlayerAction, ShootMakesAProjectileWithTheShootersSettings) {
    struct Case {
        const char* what;
        int base;
        double savedDamage;
        double scale, variant;  // kUndefined: not given
        double xscale, regionVariant, trail;
    };
    const Case cases[] = {
        {"six arguments", 252, 1, kUndefined, kUndefined, 1, 3, 764},
        {"scale -1, variant 1", 249, 2, -1, 1, -1, 1, 762},
        {"scale 0, variant 2", 475, 1, 0, 2, 1, 2, 763},
        {"variant 4", 249, 1, 2, 4, 2, 4, 761},
        {"variant 0", 249, 1, 1, 0, 1, 0, 761},
        {"a shooter of another kind", kPlain, 2, 1, 2, 1, -1, -1},
    };
    Swap noSize(enemy_SpriteSize, actiontest_NoSpriteSize);
    kwl::GlobalScope{}[g::Bonus_Enemies] = 0;  // the boot's value, which a shot's create counts down
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.spriteMatrices.clear();
        Val shooter = Make(kPlain, 10, 10);
        V(shooter, baseObject) = frame->AssetRef(REF_OBJECT, c.base);
        V(shooter, regionVariant) = 3;
        V(shooter, multiplayerBuff) = 7;
        V(shooter, dealsDamage) = 2;
        V(shooter, saved_DealsDamage) = c.savedDamage;
        Val shot;
        if (c.scale == kUndefined) {
            shot = On(shooter, action_Shoot, frame->AssetRef(REF_OBJECT, a::pProjectile), 90, 3, 40, 50, -20);
        } else {
            shot = On(shooter, action_Shoot, frame->AssetRef(REF_OBJECT, a::pProjectile), 90, 3, 40, 50, -20, c.scale,
                      c.variant);
        }
        ASSERT_TRUE(IsTrue(frame->Call(fn::instance_exists, shot)));
        EXPECT_TRUE(Eq(V(shot, object_index), frame->AssetRef(REF_OBJECT, a::pProjectile)));
        EXPECT_EQ(R(shot, x), 40);
        EXPECT_EQ(R(shot, y), 50);
        EXPECT_EQ(R(shot, depth), -20);
        EXPECT_TRUE(Eq(V(shot, tracker), V(shooter, id)));
        EXPECT_EQ(R(shot, isProjectile), 1);
        EXPECT_EQ(R(shot, multiplayerBuff), 7);
        EXPECT_EQ(R(shot, image_xscale), c.xscale);
        EXPECT_EQ(R(shot, shoot_Direction), 90);
        EXPECT_EQ(R(shot, shoot_Speed), 3);
        EXPECT_EQ(R(shot, respawnTimer), 0);
        EXPECT_EQ(R(shot, isInView), 1);
        // The shot's create, an enemy's, lays out its sprite matrix with no
        // variant; the shooting action then gives it the variant.
        double variant = c.variant == kUndefined ? 3 : c.variant;
        EXPECT_EQ(log.spriteMatrices, (std::vector<double>{kUndefined, variant}));
        if (c.trail < 0) {
            // Nothing of the shooter's is copied: the shot keeps what its
            // own create gave it, the enemy movement's default damage.
            EXPECT_EQ(R(shot, dealsDamage), 1);
            EXPECT_EQ(R(shot, saved_DealsDamage), 1);
            for (kwl::Var* v : {&regionVariant, &trailSprite}) {
                EXPECT_FALSE(frame->Has(shot, *v)) << v->text;
            }
            // Its create's actor defaults give it a standing start.
            EXPECT_EQ(R(shot, speed_V), 0);
            continue;
        }
        EXPECT_EQ(R(shot, dealsDamage), 2);
        EXPECT_EQ(R(shot, saved_DealsDamage), c.savedDamage);
        EXPECT_EQ(R(shot, regionVariant), c.regionVariant);
        EXPECT_EQ(R(shot, trailSprite), c.trail);
        EXPECT_EQ(R(shot, speed_V), std::nextafter(-1.96, 0.0));
        EXPECT_NE(R(shot, speed_V), -1.96);
        EXPECT_EQ(R(shot, canBeJumped), 0);
        EXPECT_EQ(R(shot, canBeGroundPounded), 0);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerAction, ThrowLaunchesThePartner) {
    struct Case {
        const char* what;
        bool ground;
        double facing, directionV;
        double speedV, y;
    };
    const Case cases[] = {
        {"from the ground", true, 1, 1, 0, 80},
        {"in the air", false, -1, 1, -1.5, 80},
        {"no gravity", false, 1, 0, -1.5, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Val p, q;
        Pair(p, q, 100, 50, 300, 80);
        V(p, onGround) = c.ground ? 1 : 0;
        V(p, speed_V) = -1.5;
        V(p, object_Direction) = c.facing;
        V(p, direction_V) = c.directionV;
        V(q, object_Sprite) = 1;
        V(q, throw_Timer) = 9;
        On(p, action_Throw);
        EXPECT_EQ(R(q, x), 100);
        EXPECT_EQ(R(q, y), c.y);
        EXPECT_DOUBLE_EQ(R(q, speed_H), 4.3 * c.facing);
        EXPECT_EQ(R(q, speed_V), c.speedV);
        EXPECT_EQ(R(q, object_Sprite), 54);
        EXPECT_EQ(R(q, sprite_Loop), 1);
        EXPECT_EQ(R(q, throw_Timer), 0);
    }
    // No partner: nothing happens.
    Val alone = Player(100, 100);
    On(alone, action_Throw);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerAction, ThrowFreesThePartnerFromWallsAndSlopes) {
    // Overlapping a solid family instance (object 1241) with room on both
    // sides: 5 pixels left, then 5 right. The family instances are collision
    // shapes too: these two have their collision off, so only the walls
    // placed beside them count as room taken.
    Val p, q;
    Pair(p, q, 100, 50, 300, 50);
    frame->Of(Make(1241, 100, 50))[collisionType] = -9999;
    On(p, action_Throw);
    EXPECT_EQ(R(q, x), 100);
    // A wall 5 pixels to the left: the left step is not taken, the right is.
    Val r, s;
    Pair(r, s, 300, 150, 600, 150);
    frame->Of(Make(1241, 300, 150))[collisionType] = -9999;
    Solid(281, 150, 0);
    On(r, action_Throw);
    EXPECT_EQ(R(s, x), 305);
    // Inside a solid: down until free; inside a slippery slope: up until free.
    Val t, u;
    Pair(t, u, 100, 300, 600, 300);
    Solid(100, 290, 0, 16, 16);
    On(t, action_Throw);
    EXPECT_EQ(R(u, y), 306);
    Val v, w;
    Pair(v, w, 300, 400, 600, 400);
    Solid(300, 410, 2, 16, 16);
    On(v, action_Throw);
    EXPECT_EQ(R(w, y), 394);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- changing places and states ----

TEST_F(PlayerAction, ChangePlaces) {
    for (bool swapFacing : {true, false}) {
        SCOPED_TRACE(swapFacing);
        Val p, q;
        Pair(p, q, 100, 50, 300, 80);
        V(p, object_Direction) = 1;
        V(p, image_xscale) = 1;
        V(q, object_Direction) = -1;
        V(q, image_xscale) = 2;
        V(p, substate_THROW_PLAYER) = 1;
        V(q, substate_THROW_PLAYER) = 1;
        if (swapFacing) {
            On(p, player_ChangePlaces);
        } else {
            On(p, player_ChangePlaces, 0);
        }
        EXPECT_EQ(R(p, x), 300);
        EXPECT_EQ(R(p, y), 80);
        EXPECT_EQ(R(q, x), 100);
        EXPECT_EQ(R(q, y), 50);
        EXPECT_EQ(R(p, object_Direction), swapFacing ? -1 : 1);
        EXPECT_EQ(R(q, object_Direction), swapFacing ? 1 : -1);
        EXPECT_EQ(R(p, image_xscale), 1);
        EXPECT_EQ(R(q, image_xscale), 2);
        EXPECT_EQ(R(p, substate_THROW_PLAYER), 0);
        EXPECT_EQ(R(q, substate_THROW_PLAYER), 0);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerAction, ChangeStates) {
    Val p, q;
    Pair(p, q);
    struct Five {
        double state, baseState, charge, smearing, ground;
    };
    auto set = [&](const Val& who, const Five& f) {
        V(who, state) = f.state;
        V(who, baseState) = f.baseState;
        V(who, hold_Attack_Charge) = f.charge;
        V(who, isSmearing) = f.smearing;
        V(who, onGround) = f.ground;
    };
    auto expect = [&](const Val& who, const Five& f) {
        EXPECT_EQ(R(who, state), f.state);
        EXPECT_EQ(R(who, baseState), f.baseState);
        EXPECT_EQ(R(who, hold_Attack_Charge), f.charge);
        EXPECT_EQ(R(who, isSmearing), f.smearing);
        EXPECT_EQ(R(who, onGround), f.ground);
    };
    const Five mine{20, 20, 3, 1, 0};
    const Five theirs{24, 26, 0, 0, 1};
    set(p, mine);
    set(q, theirs);
    V(p, sfx_Action) = 42;
    V(q, sfx_Action) = 43;
    V(p, accel_DropDash) = 2;
    On(p, player_ChangeStates);
    expect(p, theirs);
    expect(q, mine);
    // The caller was reset; both players were posed and their action sounds
    // stopped.
    EXPECT_EQ(R(p, accel_DropDash), 0);
    EXPECT_EQ(log.poses, 2);
    EXPECT_EQ(R(p, sfx_Action), -1);
    EXPECT_EQ(R(q, sfx_Action), -1);
    // Twice restores the values.
    On(p, player_ChangeStates);
    expect(p, mine);
    expect(q, theirs);

    // A partner that is not a player: nothing changes, nothing is reset,
    // posed or stopped.
    log.poses = 0;
    log.sounds.clear();
    V(q, isPlayer) = 0;
    V(p, accel_DropDash) = 2;
    V(p, sfx_Action) = 42;
    On(p, player_ChangeStates);
    expect(p, mine);
    EXPECT_EQ(R(p, accel_DropDash), 2);
    EXPECT_EQ(log.poses, 0);
    EXPECT_TRUE(log.sounds.empty());
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

}  // namespace
