// The player state scripts run in the runner on the stand-in package: the
// state setter and its remapping, the resets, the team order and tag team,
// the control trade and inheritance, the companion trail, the warp, the
// presence queries, the pause handling and the published script functions.
#include <gtest/gtest.h>

#include <stdio.h>

#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/game/BarePlayers.h"
#include "tests/game/BootedRoom.h"
#include "tests/game/ScriptSwap.h"
#include "tests/run/ConsoleCapture.h"

using namespace game;
namespace a = game::assets;

namespace {

// What the recorders saw.
struct Heard {
    std::vector<double> sounds;     // sfx_Play's sound, -1 for a stop
    std::vector<double> stopped;    // sfx_Play's fifth argument on a stop
    std::vector<double> achievements;
};
Heard* g_heard = nullptr;

}  // namespace

KWL_ROUTINE_NAMED(pstatetest_SfxPlay, "pstatetest_SfxPlay", 9) {
    Val sound = arg(0);
    g_heard->sounds.push_back(IsNumber(sound) ? ToReal(sound) : ToReal(Call(fn::real, sound)));
    if (Eq(sound, -1)) {
        g_heard->stopped.push_back(ToReal(arg(4)));
        return Return(-1);
    }
    Return(77);
}

KWL_ROUTINE_NAMED(pstatetest_Achievement, "pstatetest_Achievement", 2) {
    g_heard->achievements.push_back(ToReal(arg(0)));
}

namespace {
// The calls a test watches, in order, each as name(arguments) with "u" for
// an undefined argument.
std::vector<std::string>* g_calls = nullptr;
}  // namespace

// A recorder standing in for script `name`: notes the call and its arguments.
#define PSTATE_RECORDER(name)                                                   \
    KWL_ROUTINE_NAMED(pstatetest_##name, "pstatetest_" #name, 0) {              \
        std::string call = #name "(";                                           \
        for (int i = 0; i < argc(); ++i) {                                      \
            if (i > 0) call += ",";                                             \
            Val a = arg(i);                                                     \
            if (IsUndefined(a)) {                                               \
                call += "u";                                                    \
            } else {                                                            \
                char text[32];                                                  \
                snprintf(text, sizeof text, "%g", ToReal(a));                   \
                call += text;                                                   \
            }                                                                   \
        }                                                                       \
        g_calls->push_back(call + ")");                                         \
    }

PSTATE_RECORDER(reset_Actions)
PSTATE_RECORDER(reset_Attack)
PSTATE_RECORDER(reset_DropDash)
PSTATE_RECORDER(reset_Climb)
PSTATE_RECORDER(reset_Fired)
PSTATE_RECORDER(reset_Glide)
PSTATE_RECORDER(reset_Jump)
PSTATE_RECORDER(reset_Piggyback)
PSTATE_RECORDER(reset_Squish)
PSTATE_RECORDER(reset_Movement)
PSTATE_RECORDER(set_State_Conditionally)
PSTATE_RECORDER(reset_PlayerState)
PSTATE_RECORDER(canNoLonger)
PSTATE_RECORDER(set_State)
PSTATE_RECORDER(companion_Offset_X_Max_Decrement)
PSTATE_RECORDER(companion_DeQueue)
PSTATE_RECORDER(player_InheritStats)
PSTATE_RECORDER(lock_Actions)
PSTATE_RECORDER(action_Jump)
PSTATE_RECORDER(inView)
PSTATE_RECORDER(player_WarpToOtherPlayer)

namespace {

class PlayerState : public gametest::BootedRoom {
protected:
    void SetUp() override {
        static const std::vector<uint8_t> package = BuildPackage(gametest::BarePlayers());
        Load("pstatetest", package);
        if (HasFatalFailure()) return;
        g_heard = &heard;
        sfx = std::make_unique<gametest::ScriptSwap>(sfx_Play, pstatetest_SfxPlay);
        achievement = std::make_unique<gametest::ScriptSwap>(achievement_Update, pstatetest_Achievement);
        // The run globals these scripts read, as boot leaves them.
        global[g::mode_Minigame] = 0;
        global[g::option_Assist_Infinite_Jump] = 0;
        global[g::modifier_Chaos_Active][0][0] = 0;
        global[g::option_Gameplay_Particles] = 1;
        global[g::option_Debug_NoPlayer] = 0;
        global[g::ImageGameSpeedMultiplier] = 1;
        global[g::option_Gameplay_Hasty] = 0;
        global[g::activePlayers] = 0;
        global[g::option_Controls_Multiplayer] = 0;
        global[g::option_Controls_Multiplayer_TagTeam] = 0;
        global[g::option_Controls_Multiplayer_Order] = 0;
        global[g::player_MountTransformation] = 0;
        global[g::player_Checkpoint] = 0;
        global[g::player_Checkpoint_X] = 0;
        global[g::player_Checkpoint_Y] = 0;
        // What the checkpoint respawn reads, as boot leaves it: no door
        // pending, no saved stage checkpoint.
        global[g::isBonus_Countdown] = 0;
        global[g::roomWarp] = 0;
        global[g::timer_Reset] = 0;
        global[g::player_Door][2] = 0;
        global[g::player_Door][1] = 0;
        global[g::player_Door][0] = -1;
        global[g::player_Checkpoint_Stage][0] = -4;
        global[g::player_Checkpoint_WaterLevel_Y] = -1;
        for (int i = 1; i >= 0; --i) {
            global[g::player_MountID][i][0] = -4;
            global[g::player_MountID][i][1] = 0;
            global[g::player_PauseFrames][i] = 0;
            global[g::player_isDead][i] = 0;
            global[g::player_LastDamaged][i] = 5;
        }
        global[g::array_Characters][1] = "Turtle"_s;
        global[g::array_Characters][0] = "Duck"_s;
        global[g::player_Character][1] = "Turtle"_s;
        global[g::player_Character][0] = "Duck"_s;
        global[g::player_Other][1] = frame->AssetRef(REF_OBJECT, 697);
        global[g::player_Other][0] = frame->AssetRef(REF_OBJECT, 698);
        for (int i = 3; i >= 1; --i) global[g::mothMode][i] = -1;
        global[g::mothMode][0] = 0;
        global[g::gameplay_Player_BothAlive] = 1;
        global[g::player_Warping] = 0;
        global[g::player_DiedTogether] = 3;
        global[g::player_HP] = 1;
        global[g::cutscene] = 0;
        global[g::cutscene_Cinematic] = 0;
        global[g::room_JustStarted] = 0;
        global[g::isBonus] = 0;
        global[g::layer_Screen] = -10000;
        global[g::gravity] = 0.27;
        global[g::view_X] = 0;
        global[g::view_Y] = 0;
        global[g::view_X2] = 1280;
        global[g::view_Y2] = 720;
        frame->self[g_Room_WrapH] = 0;
        // What the actor defaults and the impact pauses read, as boot leaves it.
        global[g::gravity_Direction] = 1;
        global[g::cutscene_Animation] = 0;
        global[g::pause_Toggle] = -1;
        global[g::pause_All] = 0;
        global[g::pause_Player] = 0;
        global[g::pause_Enemies] = 0;
        global[g::frameCount_Room] = 0;
        Error_ClearLast();
        m_errors = Error_ReportCount();
    }
    void TearDown() override {
        achievement.reset();
        sfx.reset();
        g_heard = nullptr;
        BootedRoom::TearDown();
    }

    // An instance of `object` at (x, y) with a 16 x 16 mask.
    Val Make(int object, double x, double y) {
        Val inst = frame->Call(fn::instance_create_depth, x, y, 0, frame->AssetRef(REF_OBJECT, object));
        frame->Of(inst)[sprite_index] = frame->AssetRef(REF_SPRITE, 1);
        return inst;
    }
    // A respawned player of object 697 or 698, every variable these scripts
    // read at rest.
    Val Player(int object, double x, double y) {
        Val p = Make(object, x, y);
        On(p, player_Respawn);
        On(p, collision_Lists);
        for (kwl::Var* v : {&accel_Move, &accel_Run, &accel_Attack, &accel_DropDash, &accel_Deflect,
                            &state_ATTACK_SPIN_REMAINING, &state_CALLBACK_REMAINING, &state_DROPDASH_REMAINING,
                            &substate_CANNON_GROUNDLOCK, &state_SWIM_DIVING, &onIce, &fire_Distance,
                            &fire_Direction_H, &fire_Direction_V, &isTurning, &isMultiplayer_FreeRoam, &buffer_DropDash,
                            &speed_H, &speed_V, &drawOffset_X, &drawOffset_Y, &isMultiplayer_Tag, &buffer_Rebound,
                            &act_Attack, &act_Jump, &act_Piggyback, &act_TagTeam, &substate_ATTACK, &isMagnetised,
                            &isCompanion,
                            // what a jump reads
                            &buffer_GroundPound, &substate_CANNON_POUNDLOCK, &onMovingPlatform_TimeOut, &isConveyor,
                            &wasHook, &lock_Pose, &drawSmear}) {
            Set(p, *v, 0);
        }
        for (kwl::Var* v : {&state_CANNON_ID, &state_SWIM_ID}) Set(p, *v, -4);
        Set(p, squish_XScale, 1);
        Set(p, squish_YScale, 1);
        Set(p, accel_Attack_Max, 1);
        Set(p, fire_Distance_Max, 40);
        Set(p, gravity_Strength, 0.2);
        Set(p, maxSpeed_H, 2);
        Set(p, object_Height, 16);
        Set(p, isPlayer, object == 697 ? 1 : 0);
        Set(p, onGround, 1);
        return p;
    }
    // Runs script on inst with the arguments given.
    void Set(const Val& inst, kwl::Var& v, const kwl::In& value) { frame->Of(inst)[v] = value; }
    double Get(const Val& inst, kwl::Var& v) { return ToReal(frame->Of(inst)[v]); }
    void SetState(const Val& inst, double s, double base) {
        Set(inst, state, s);
        Set(inst, baseState, base);
        Set(inst, lastState, s);
    }
    Val Obj(int index) { return frame->AssetRef(REF_OBJECT, index); }
    bool IsObject(const kwl::In& v, int index) { return Eq(v, frame->AssetRef(REF_OBJECT, index)); }
    double QueueSize(const Val& inst) { return ToReal(frame->Call(fn::ds_queue_size, frame->Of(inst)[queue_Companion])); }
    void Fill(const Val& inst, int values) {
        Val q = frame->Of(inst)[queue_Companion];
        frame->Call(fn::ds_queue_clear, q);
        for (int i = 0; i < values; ++i) frame->Call(fn::ds_queue_enqueue, q, i);
    }

    Heard heard;
    std::unique_ptr<gametest::ScriptSwap> sfx, achievement;
};

// ---- the state setter ----

TEST_F(PlayerState, SetStateRemapsByMountAndBase) {
    struct Case {
        const char* what;
        int mount;  // -4: none
        double state, base;
        bool wet;  // standing in water object 1156
        double request, stored, newBase;
    };
    const Case cases[] = {
        {"mounted: a jump is neutral", 199, 0, 0, false, 24, 0, 0},
        {"mounted: deflection stays", 199, 0, 0, false, 16, 16, 16},
        {"mounted: hurt on land", 199, 0, 0, false, 8, 8, 8},
        {"mounted: hurt in water", 199, 0, 0, true, 8, 37, 8},
        {"mounted: swimming while hurt", 476, 8, 8, false, 34, 37, 8},
        {"mounted: swimming", 476, 0, 0, false, 34, 34, 34},
        {"mounted: warp stays", 547, 0, 0, false, 40, 40, 40},
        {"mounted: shot stays", 1099, 0, 0, false, 38, 38, 0},
        {"mounted: no bucket variant", 549, 5, 5, false, 14, 14, 14},
        {"mounted: no piggyback", 199, 1, 1, false, 26, 0, 0},
        {"airborne piggyback keeps falling", -4, 27, 26, false, 18, 27, 26},
        {"airborne piggyback keeps its form", -4, 27, 26, false, 30, 27, 26},
        {"piggyback falling", -4, 26, 26, false, 18, 30, 26},
        {"piggyback bounce", -4, 26, 26, false, 4, 28, 26},
        {"piggyback bucket", -4, 26, 26, false, 5, 29, 26},
        {"piggyback jump", -4, 26, 26, false, 24, 31, 26},
        {"bucket action", -4, 5, 5, false, 14, 15, 5},
        {"bucket shot", -4, 5, 5, false, 38, 39, 5},
        {"bucket piggyback", -4, 5, 5, false, 26, 29, 26},
        {"hurt while swimming", -4, 8, 8, false, 34, 37, 8},
        {"hurt in water", -4, 0, 0, true, 8, 37, 8},
        {"unknown number", -4, 0, 0, false, 50, 50, 50},
        {"fired from a cannon", -4, 0, 0, false, 9, 9, 4},
        {"climbing", -4, 0, 0, false, 12, 12, 10},
        {"after the shot", -4, 0, 0, false, 38, 38, 0},
        {"aerial attack", -4, 0, 0, false, 2, 2, 1},
        {"ground pound", -4, 0, 0, false, 21, 21, 21},
    };
    Val p = Player(697, 100, 100);
    Make(1156, 600, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set(p, x, c.wet ? 600 : 100);
        if (c.mount == -4) {
            Set(p, state_MOUNT_ID, -4);
        } else {
            Set(p, state_MOUNT_ID, Obj(c.mount));
        }
        SetState(p, c.state, c.base);
        On(p, set_State, c.request);
        EXPECT_EQ(Get(p, state), c.stored);
        EXPECT_EQ(Get(p, baseState), c.newBase);
        EXPECT_EQ(Get(p, lastState), c.stored);
    }
    // No request is the neutral state.
    Set(p, state_MOUNT_ID, -4);
    SetState(p, 21, 21);
    On(p, set_State);
    EXPECT_EQ(Get(p, state), 0);
    EXPECT_EQ(Get(p, baseState), 0);
    EXPECT_TRUE(heard.achievements.empty());
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerState, PiggybackStartCarriesMomentum) {
    Val p = Player(697, 100, 100);
    // In the air: the airborne form and the achievement.
    SetState(p, 1, 1);
    Set(p, object_Direction, -1);
    Set(p, onGround, 0);
    On(p, set_State, 26);
    EXPECT_EQ(Get(p, state), 27);
    EXPECT_EQ(Get(p, baseState), 26);
    EXPECT_EQ(heard.achievements, std::vector<double>{10});
    EXPECT_DOUBLE_EQ(Get(p, accel_Move), -1.45);
    EXPECT_DOUBLE_EQ(Get(p, accel_Run), -0.9);
    // On the ground, with a drop-dash's push scaled by what is left of it and
    // held within four times the attack maximum.
    struct Case {
        double remaining, max, attack;
    };
    for (const Case& c : {Case{6, 1, 4}, Case{6, 0.5, 2}, Case{24, 10, 8}}) {
        SCOPED_TRACE(c.remaining);
        SetState(p, 1, 1);
        Set(p, onGround, 1);
        Set(p, accel_DropDash, 8);
        Set(p, state_DROPDASH_REMAINING, c.remaining);
        Set(p, accel_Attack_Max, c.max);
        On(p, set_State, 26);
        EXPECT_EQ(Get(p, state), 26);
        EXPECT_DOUBLE_EQ(Get(p, accel_Attack), c.attack);
    }
    EXPECT_EQ(heard.achievements.size(), 1u);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerState, EntryActionsStartTheStatesTimers) {
    Val p = Player(697, 100, 100);
    // A charged spin keeps the walk; an uncharged one stops it.
    for (auto [charge, spin, move] : {std::tuple{9999.0, 2.0, 3.0}, {5.0, 12.0, 0.0}}) {
        SetState(p, 0, 0);
        Set(p, accel_Move, 3);
        Set(p, hold_Attack_Charge, charge);
        On(p, set_State, 3);
        EXPECT_EQ(Get(p, state_ATTACK_SPIN_REMAINING), spin);
        EXPECT_EQ(Get(p, accel_Move), move);
        EXPECT_EQ(Get(p, baseState), 1);
    }
    // Object 1128's state clears the walk, the drop-dash and the deflection.
    SetState(p, 0, 0);
    for (kwl::Var* v : {&accel_Move, &accel_Run, &accel_Attack, &accel_DropDash, &accel_Deflect,
                        &substate_CANNON_GROUNDLOCK}) {
        Set(p, *v, 2);
    }
    On(p, set_State, 33);
    for (kwl::Var* v : {&accel_Move, &accel_Run, &accel_Attack, &accel_DropDash, &accel_Deflect,
                        &substate_CANNON_GROUNDLOCK}) {
        EXPECT_EQ(Get(p, *v), 0) << v->text;
    }
    EXPECT_EQ(Get(p, baseState), 33);
    // Deflection lasts longer in minigame mode 3.
    for (auto [mode, frames] : {std::pair{3.0, 21.0}, {0.0, 15.0}}) {
        global[g::mode_Minigame] = mode;
        SetState(p, 0, 0);
        On(p, set_State, 16);
        EXPECT_EQ(Get(p, state_DEFLECT_REMAINING), frames);
    }
    global[g::mode_Minigame] = 0;
    // Drop-dash, scripted control and bounce.
    for (auto [ground, frames] : {std::pair{1.0, 36.0}, {0.0, 27.0}}) {
        SetState(p, 0, 0);
        Set(p, onGround, ground);
        On(p, set_State, 17);
        EXPECT_EQ(Get(p, state_DROPDASH_REMAINING), frames);
        EXPECT_EQ(Get(p, baseState), 1);
    }
    SetState(p, 0, 0);
    On(p, set_State, 6);
    EXPECT_EQ(Get(p, state_CALLBACK_REMAINING), 30);
    Set(p, glide_BounceFlag, 0);
    On(p, set_State, 4);
    EXPECT_EQ(Get(p, glide_BounceFlag), 1);
    EXPECT_EQ(Get(p, state_CALLBACK_REMAINING), 0);  // left scripted control
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerState, LeavingAStateRunsItsLeavingActionsOnce) {
    Val p = Player(697, 100, 100);
    // Any request out of a deflection ends in the neutral state, the
    // requested state's entry having run on the way.
    SetState(p, 16, 16);
    Set(p, state_DEFLECT_REMAINING, 9);
    On(p, set_State, 17);
    EXPECT_EQ(Get(p, state), 0);
    EXPECT_EQ(Get(p, baseState), 0);
    EXPECT_EQ(Get(p, lastState), 0);
    EXPECT_EQ(Get(p, state_DEFLECT_REMAINING), 0);
    EXPECT_EQ(Get(p, state_DROPDASH_REMAINING), 0);  // 17's entry ran, then its leaving
    // A deflection asked for again restarts its timer and stays.
    SetState(p, 16, 16);
    Set(p, state_DEFLECT_REMAINING, 3);
    On(p, set_State, 16);
    EXPECT_EQ(Get(p, state), 16);
    EXPECT_EQ(Get(p, state_DEFLECT_REMAINING), 15);
    // The same state again: entry again, no leaving.
    SetState(p, 17, 1);
    Set(p, accel_DropDash, 5);
    On(p, set_State, 17);
    EXPECT_EQ(Get(p, accel_DropDash), 5);
    On(p, set_State, 0);
    EXPECT_EQ(Get(p, accel_DropDash), 0);
    EXPECT_EQ(Get(p, state_DROPDASH_REMAINING), 0);
    // Leaving a glide stops its held sound; a charged attack its own.
    SetState(p, 20, 20);
    Set(p, sfx_Glide, 12);
    Set(p, state_SWIM_ID, 5);
    On(p, set_State, 0);
    EXPECT_EQ(Get(p, sfx_Glide), -1);
    EXPECT_EQ(Get(p, cooldown_Waterline), -30);
    SetState(p, 2, 1);
    Set(p, hold_Attack_Charge, 9999);
    Set(p, sfx_Action2, 13);
    Set(p, state_ATTACK_SPIN_REMAINING, 3);
    Set(p, isSmearing, 1);
    On(p, set_State, 0);
    EXPECT_EQ(Get(p, sfx_Action2), -1);
    EXPECT_EQ(Get(p, state_ATTACK_SPIN_REMAINING), 0);
    EXPECT_EQ(Get(p, isSmearing), 0);
    EXPECT_EQ(heard.stopped, (std::vector<double>{12, 13}));
    // Leaving swimming, a cannon and a hook drops their links.
    for (auto [from, link] : {std::pair{34.0, &state_SWIM_ID}, {7.0, &state_CANNON_ID}, {19.0, &state_GRABBED_ID}}) {
        SetState(p, from, from);
        Set(p, *link, 9);
        On(p, set_State, 0);
        EXPECT_EQ(Get(p, *link), -4) << link->text;
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerState, ConditionalSetTestsStateOrBase) {
    Val p = Player(697, 100, 100);
    SetState(p, 2, 1);
    EXPECT_EQ(ToReal(On(p, set_State_Conditionally, 1, 0, 2)), 1);
    EXPECT_EQ(Get(p, state), 1);
    SetState(p, 3, 1);
    EXPECT_EQ(ToReal(On(p, set_State_Conditionally, 1, 0, 2)), 0);
    EXPECT_EQ(Get(p, state), 3);
    // By base by default: state 9 has base 4.
    SetState(p, 9, 4);
    EXPECT_EQ(ToReal(On(p, set_State_Conditionally, 0, 0, 4)), 0);
    EXPECT_EQ(ToReal(On(p, set_State_Conditionally, 0, undefined, 4)), 1);
    EXPECT_EQ(Get(p, state), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- resets and clears ----

TEST_F(PlayerState, ResetPlayerStateBringsThePlayerToRest) {
    Val p = Player(697, 100, 100);
    for (bool movement : {true, false}) {
        SCOPED_TRACE(movement);
        SetState(p, 34, 34);
        Set(p, speed_H, 3);
        Set(p, speed_V, 2);
        Set(p, buffer_Jump, 4);
        Set(p, accel_DropDash, 5);
        Set(p, squish_XScale, 2);
        Set(p, speed_Jump_Add, 1);
        if (movement) {
            On(p, reset_PlayerState);
        } else {
            On(p, reset_PlayerState, undefined, undefined, undefined, undefined, undefined, undefined, undefined,
               undefined, undefined, 0);
        }
        EXPECT_EQ(Get(p, state), 0);
        EXPECT_EQ(Get(p, baseState), 0);
        EXPECT_EQ(Get(p, speed_H), movement ? 0 : 3);
        EXPECT_EQ(Get(p, speed_V), movement ? 0 : 2);
        EXPECT_EQ(Get(p, buffer_Jump), 0);
        EXPECT_EQ(Get(p, accel_DropDash), 0);
        EXPECT_EQ(Get(p, squish_XScale), 1);
        EXPECT_EQ(Get(p, speed_Jump_Add), 0);
        EXPECT_EQ(Get(p, hold_Attack), Get(p, buffer_Attack_Jump_Window));
        EXPECT_EQ(Get(p, last_GroundY), 104);  // the drop-dash reset recorded the ground
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerState, SmallResets) {
    Val p = Player(697, 100, 100);
    // Movement by axis.
    for (auto [axis, h, v] : {std::tuple{-1.0, true, true}, {0.0, true, true}, {1.0, true, false}, {2.0, false, true}}) {
        SCOPED_TRACE(axis);
        for (kwl::Var* var : {&speed_H, &speed_V, &accel_Attack, &accel_Move, &accel_Run}) Set(p, *var, 2);
        if (axis < 0) {
            On(p, reset_Movement);
        } else {
            On(p, reset_Movement, axis);
        }
        for (kwl::Var* var : {&speed_H, &accel_Attack, &accel_Move, &accel_Run}) {
            EXPECT_EQ(Get(p, *var), h ? 0 : 2) << var->text;
        }
        EXPECT_EQ(Get(p, speed_V), v ? 0 : 2);
    }
    // Climbing: the after-climb counters start only when not running.
    SetState(p, 12, 10);
    Set(p, wasClimbing_V, 7);
    On(p, reset_Climb);
    EXPECT_EQ(Get(p, state), 0);
    EXPECT_EQ(Get(p, wasClimbing_V), 7);
    for (auto [before, after] : {std::pair{0.0, 25.0}, {3.0, 3.0}}) {
        SetState(p, 11, 10);
        Set(p, wasClimbing_H, before);
        On(p, reset_Climb);
        EXPECT_EQ(Get(p, state), 0);
        EXPECT_EQ(Get(p, wasClimbing_H), after);
    }
    // Glide: the cooldown only when asked and only out of a glide.
    for (auto [cooldown, expected] : {std::pair{0.0, 0.0}, {1.0, 15.0}}) {
        SetState(p, 20, 20);
        Set(p, wasGliding, 0);
        On(p, reset_Glide, cooldown);
        EXPECT_EQ(Get(p, state), 0);
        EXPECT_EQ(Get(p, wasGliding), expected);
    }
    SetState(p, 24, 24);
    Set(p, wasGliding, 0);
    Set(p, flag_Glide, 1);
    Set(p, glide_BounceFlag, 1);
    On(p, reset_Glide);
    EXPECT_EQ(Get(p, state), 24);
    EXPECT_EQ(Get(p, wasGliding), 0);
    EXPECT_EQ(Get(p, flag_Glide), 0);
    EXPECT_EQ(Get(p, glide_BounceFlag), 0);
    // Cannon flight ends: on ice the push becomes the walk; else it halves.
    for (auto [ice, move, attack] : {std::tuple{1.0, 4.0, 0.0}, {0.0, 0.0, 2.0}}) {
        SetState(p, 9, 4);
        Set(p, onIce, ice);
        Set(p, accel_Move, 0);
        Set(p, accel_Attack, 4);
        Set(p, cannon_Inertia_H, 3);
        On(p, reset_Fired);
        EXPECT_EQ(Get(p, state), 0);
        EXPECT_EQ(Get(p, accel_Move), move);
        EXPECT_EQ(Get(p, accel_Attack), attack);
        EXPECT_EQ(Get(p, cannon_Inertia_H), 0);
    }
    SetState(p, 8, 8);
    Set(p, fire_Distance, 1);
    On(p, reset_Fired);
    EXPECT_EQ(Get(p, fire_Distance), 40);
    EXPECT_EQ(Get(p, state), 0);
    // Speeds eased twice keep 0.5625 of themselves.
    for (kwl::Var* var : {&accel_Move, &accel_Attack, &accel_Deflect, &accel_DropDash, &accel_Run}) Set(p, *var, 16);
    On(p, clear_PlayerSpeed);
    On(p, clear_PlayerSpeed);
    for (kwl::Var* var : {&accel_Move, &accel_Attack, &accel_Deflect, &accel_DropDash, &accel_Run}) {
        EXPECT_DOUBLE_EQ(Get(p, *var), 9) << var->text;
    }
    // An aerial attack becomes an attack that loops once more.
    SetState(p, 2, 1);
    Set(p, attack_Loop, 0);
    Set(p, image_speed, 0.4);
    On(p, clear_AerialAttack);
    EXPECT_EQ(Get(p, state), 1);
    EXPECT_EQ(Get(p, attack_Loop), 2);
    // The mount's sub-states end only for a rider.
    Set(p, substate_ATTACK, 1);
    On(p, reset_MountState);
    EXPECT_EQ(Get(p, substate_ATTACK), 1);
    Set(p, state_MOUNT_ID, Obj(547));
    On(p, reset_MountState);
    EXPECT_EQ(Get(p, substate_ATTACK), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerState, GlobalResetsAndTheLockOutClear) {
    Val p = Player(697, 100, 100);
    for (auto [bonus, room] : {std::pair{1.0, 7.0}, {0.0, 0.0}}) {
        global[g::isBonus] = bonus;
        global[g::player_Return_Room] = 7;
        global[g::player_Return_X] = 10;
        global[g::player_Return_Y] = 20;
        On(p, reset_PlayerReturn);
        EXPECT_EQ(ToReal(global[g::player_Return_Room]), room);
        EXPECT_EQ(ToReal(global[g::player_Return_X]), 0);
        EXPECT_EQ(ToReal(global[g::player_Return_Y]), 0);
    }
    global[g::player_PauseFrames][0] = 3;
    On(p, clear_Checkpoint);
    EXPECT_EQ(ToReal(global[g::player_HP]), 2);
    EXPECT_EQ(ToReal(global[g::player_Checkpoint]), -1);
    EXPECT_EQ(ToReal(global[g::player_PauseFrames][0]), 0);
    // The lock-out clear trims the trail by one entry unless told to keep it.
    Set(p, queue_Companion_Max, 0);
    Fill(p, 20);
    Set(p, checkpointLockout, 1);
    On(p, clear_CheckpointLockout, 1);
    EXPECT_EQ(Get(p, checkpointLockout), 0);
    EXPECT_EQ(QueueSize(p), 20);
    On(p, clear_CheckpointLockout);
    EXPECT_EQ(QueueSize(p), 11);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerState, PiggybackEndInFreeRoamHandsControlOver) {
    Val partner = Player(698, 300, 100);
    Val p = Player(697, 100, 100);
    Set(partner, hasControl, 0);
    // The throw flag kept, or object 1128's state: no hand-over.
    for (auto [clearThrow, s] : {std::pair{0.0, 26.0}, {1.0, 33.0}}) {
        SetState(p, s, s);
        Set(p, substate_THROW_PLAYER, 1);
        Set(p, isMultiplayer_FreeRoam, 1);
        On(p, reset_Piggyback, 1, clearThrow, 2);
        EXPECT_EQ(Get(partner, hasControl), 0);
        EXPECT_EQ(Get(partner, x), 300);
    }
    // Free roam: the partner takes control and, with mode 2, is put here.
    SetState(p, 26, 26);
    On(p, reset_Piggyback, 1, 1, 2);
    EXPECT_EQ(Get(p, state), 0);
    EXPECT_EQ(Get(p, substate_THROW_PLAYER), 0);
    EXPECT_EQ(Get(partner, hasControl), 1);
    EXPECT_EQ(Get(partner, isPlayer), 1);
    EXPECT_EQ(Get(partner, x), 100);  // not the duck: exactly on the player
    EXPECT_EQ(Get(partner, y), 104);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- team order, characters and tag team ----

TEST_F(PlayerState, NumbersPartnersAndCharacters) {
    Val one = Player(697, 100, 100);
    Val two = Player(698, 200, 100);
    EXPECT_EQ(Get(one, player), 0);
    EXPECT_TRUE(IsObject(frame->Of(one)[otherPlayer], 698));
    EXPECT_EQ(Get(two, player), 1);
    EXPECT_TRUE(IsObject(frame->Of(two)[otherPlayer], 697));
    EXPECT_EQ(Get(one, isDuck), 1);
    EXPECT_EQ(Get(two, isTurtle), 1);

    // The second player takes the character the first does not play.
    for (bool turtleFirst : {true, false}) {
        global[g::player_Character][0] = turtleFirst ? kwl::Val("Turtle"_s) : kwl::Val("Duck"_s);
        global[g::player_Character][1] = "Nobody"_s;
        frame->Call(player_TeamOrder);
        EXPECT_TRUE(Eq(global[g::player_Character][1], turtleFirst ? kwl::Val("Duck"_s) : kwl::Val("Turtle"_s)));
        EXPECT_EQ(ToReal(global[g::option_Controls_Multiplayer_Order]), turtleFirst ? 1 : 0);
    }

    // Both on the duck: both take the turtle, then the order puts the
    // second player back on the duck.
    global[g::player_Character][0] = "Duck"_s;
    global[g::player_Character][1] = "Duck"_s;
    Set(one, buffer_Rebound, 4);
    Set(two, buffer_Rebound, 4);
    On(one, player_TagTeam);
    EXPECT_TRUE(Eq(global[g::player_Character][0], "Turtle"_s));
    EXPECT_TRUE(Eq(global[g::player_Character][1], "Duck"_s));
    EXPECT_EQ(ToReal(global[g::option_Controls_Multiplayer_Order]), 1);
    // The swap from the ordinary order, seen on both players.
    On(two, player_TagTeam);
    EXPECT_TRUE(Eq(global[g::player_Character][0], "Duck"_s));
    EXPECT_TRUE(Eq(global[g::player_Character][1], "Turtle"_s));
    EXPECT_EQ(Get(one, isDuck), 1);
    EXPECT_EQ(Get(one, isTurtle), 0);
    EXPECT_EQ(Get(two, isDuck), 0);
    EXPECT_EQ(Get(two, isTurtle), 1);
    EXPECT_EQ(Get(one, buffer_Rebound), 0);
    EXPECT_EQ(Get(two, buffer_Rebound), 0);
    EXPECT_TRUE(Eq(frame->Of(two)[player_Character], "Turtle"_s));

    frame->Call(player_CancelRespawn);
    EXPECT_EQ(ToReal(global[g::player_DiedTogether]), 0);
    EXPECT_EQ(ToReal(global[g::player_LastDamaged][0]), -1);
    EXPECT_EQ(ToReal(global[g::player_LastDamaged][1]), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- control trade, tag-team check and inheritance ----

TEST_F(PlayerState, TradeToThePartner) {
    Val partner = Player(698, 300, 100);
    Val p = Player(697, 100, 100);
    Set(partner, hasControl, 0);
    Set(p, speed_V, 3);
    Set(p, accel_Move, 2);
    Set(p, object_Direction, -1);
    Set(partner, buffer_TagTeam, 0);
    Set(p, buffer_TagTeam, 0);
    On(p, tradeControl, 1);
    EXPECT_EQ(Get(partner, hasControl), 1);
    EXPECT_EQ(Get(partner, isPlayer), 1);
    EXPECT_EQ(Get(partner, accel_Move), 2);       // inherited
    EXPECT_EQ(Get(partner, object_Direction), -1);
    EXPECT_EQ(Get(partner, state), 24);           // and jumped
    EXPECT_EQ(Get(partner, hold_Jump_Lock), 1);   // with its actions locked
    EXPECT_EQ(Get(partner, buffer_TagTeam), 35);
    EXPECT_EQ(Get(p, buffer_TagTeam), 35);
    EXPECT_EQ(Get(p, hasControl), 1);             // the caller is left as it was

    // Already in control: only the buffers change.
    SetState(partner, 0, 0);
    Set(partner, accel_Move, 0);
    Set(partner, buffer_TagTeam, 0);
    On(p, tradeControl, 1);
    EXPECT_EQ(Get(partner, state), 0);
    EXPECT_EQ(Get(partner, accel_Move), 0);
    EXPECT_EQ(Get(partner, buffer_TagTeam), 35);

    // A cutscene keeps the partner's motion unless forced; a hurt partner
    // keeps its state until it inherits one.
    for (auto [force, move] : {std::pair{0.0, 0.0}, {1.0, 2.0}}) {
        global[g::cutscene] = 1;
        Set(partner, hasControl, 0);
        Set(partner, accel_Move, 0);
        SetState(partner, 8, 8);
        Set(partner, speed_H, 5);
        On(p, tradeControl, 1, undefined, force);
        EXPECT_EQ(Get(partner, accel_Move), move);
        EXPECT_EQ(Get(partner, speed_H), 5);  // the state reset was skipped
        EXPECT_EQ(Get(partner, isPlayer), 1);
    }
    global[g::cutscene] = 0;

    // Out of view, the new leader flies over.
    global[g::view_X2] = 200;
    Set(partner, hasControl, 0);
    Set(partner, wasWarping, 0);
    SetState(partner, 0, 0);
    On(p, tradeControl, 1);
    EXPECT_EQ(Get(partner, state), 40);
    EXPECT_EQ(Get(partner, warpDelay), 30);

    // A partner inside object 1133 is handed nothing at all.
    Make(1133, 300, 100);
    Set(partner, hasControl, 0);
    Set(partner, buffer_TagTeam, 0);
    On(p, tradeControl, 1);
    EXPECT_EQ(Get(partner, hasControl), 0);
    EXPECT_EQ(Get(partner, buffer_TagTeam), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerState, TradeFromThePartner) {
    Val partner = Player(698, 300, 100);
    Val p = Player(697, 100, 100);
    global[g::player_MountID][0][0] = Obj(476);
    // A controlled partner becomes the companion on this player's mount.
    Set(partner, isPlayer, 1);
    SetState(partner, 34, 34);
    On(p, tradeControl, 0);
    EXPECT_EQ(Get(partner, hasControl), 0);
    EXPECT_EQ(Get(partner, isPlayer), 0);
    EXPECT_EQ(Get(partner, isCompanion), 1);
    EXPECT_EQ(Get(partner, state), 0);
    EXPECT_TRUE(IsObject(frame->Of(partner)[state_MOUNT_ID], 476));
    EXPECT_TRUE(IsObject(global[g::player_MountID][1][0], 476));
    // A companion already: its state resets, its mount stays.
    global[g::player_MountID][0][0] = Obj(547);
    SetState(partner, 34, 34);
    Set(partner, hasControl, 1);
    On(p, tradeControl, 0);
    EXPECT_EQ(Get(partner, state), 0);
    EXPECT_EQ(Get(partner, hasControl), 0);
    EXPECT_TRUE(IsObject(frame->Of(partner)[state_MOUNT_ID], 476));
    EXPECT_EQ(Errors(), 0) << Error_LastText();
    // A mount record that is no array, or too short for the second player's
    // number, is reported by the runtime.
    struct Case {
        const char* what;
        int length;  // -1: the global holds no array
        const char* message;
    };
    for (const Case& c : {Case{"no array", -1, "trying to index variable that is not an array"},
                          Case{"one record", 1, "index out of bounds request 1 maximum size is 1"}}) {
        SCOPED_TRACE(c.what);
        int before = Errors();
        global[g::player_MountID] = 5;
        if (c.length == 1) {
            global[g::player_MountID] = -1;
            global[g::player_MountID][0][0] = -4;
        }
        Set(p, isPlayer, 1);
        KWL_TRY {
            On(partner, tradeControl, 0);
        } KWL_CATCH(e) {
        }
        EXPECT_GT(Errors(), before);
        // The first report names the bad read (what follows it may report more).
        EXPECT_NE(console.text.find(c.message), std::string::npos) << console.text;
    }
}

TEST_F(PlayerState, TagCheckKeepsControlWithTheNamedPlayer) {
    Val partner = Player(698, 300, 100);
    Val p = Player(697, 100, 100);
    // Not in tag-team play: nothing changes.
    global[g::option_Controls_Multiplayer_TagTeam] = 2;
    Set(p, isMultiplayer_Tag, 0);
    On(p, player_MultiplayerTagCheck);
    EXPECT_EQ(Get(p, isMultiplayer_Tag), 0);
    // One active player, not the first frame: only the copy refreshes.
    Set(p, isMultiplayer_Tag, 1);
    Set(p, activePlayers, 1);
    On(p, player_MultiplayerTagCheck);
    EXPECT_EQ(Get(p, isMultiplayer_Tag), 2);
    EXPECT_EQ(Get(p, hasControl), 1);
    // Two active players and the partner named: this player loses control.
    Set(p, activePlayers, 2);
    On(p, player_MultiplayerTagCheck);
    EXPECT_EQ(Get(p, activePlayers), 1);
    EXPECT_EQ(Get(p, hasControl), 0);
    // On a room's first frame with this player named: the partner loses it.
    global[g::option_Controls_Multiplayer_TagTeam] = 1;
    global[g::room_JustStarted] = 1;
    Set(partner, hasControl, 1);
    On(p, player_MultiplayerTagCheck);
    EXPECT_EQ(Get(partner, hasControl), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerState, InheritanceCopiesMotionAndHandsTheTrailOver) {
    Val partner = Player(698, 300, 100);
    Val p = Player(697, 100, 100);
    SetState(partner, 24, 24);
    Set(partner, speed_V, -2);
    Set(partner, fire_Distance, 12);
    Set(partner, object_Direction, -1);
    Set(p, invincibility, 4);
    Set(partner, invincibility, 0);
    Set(p, buffer_Jump, 3);
    Set(partner, checkpointLockout, 1);
    global[g::player_PauseFrames][0] = 2;
    global[g::player_PauseFrames][1] = 2;
    Fill(p, 18);
    Set(p, queue_Companion_Max, 40);
    Set(p, offset_X, -6);
    On(p, player_InheritStats);
    EXPECT_EQ(Get(p, state), 24);
    EXPECT_EQ(Get(p, baseState), 24);
    EXPECT_EQ(Get(p, speed_V), -2);
    EXPECT_EQ(Get(p, fire_Distance), 12);
    EXPECT_EQ(Get(p, object_Direction), -1);
    EXPECT_EQ(Get(p, invincibility), 5);
    EXPECT_EQ(Get(partner, invincibility), 0);
    EXPECT_EQ(Get(p, buffer_Jump), 0);
    EXPECT_EQ(Get(partner, checkpointLockout), 0);
    EXPECT_EQ(ToReal(global[g::player_PauseFrames][0]), 0);
    EXPECT_EQ(ToReal(global[g::player_PauseFrames][1]), 0);
    EXPECT_EQ(QueueSize(partner), 18);
    EXPECT_EQ(QueueSize(p), 18);
    EXPECT_EQ(Get(partner, queue_Companion_Max), 40);
    EXPECT_EQ(Get(partner, offset_X), -6);
    // Only the trail; only the motion.
    Fill(partner, 0);
    SetState(p, 0, 0);
    On(p, player_InheritStats, undefined, 0);
    EXPECT_EQ(Get(p, state), 0);
    EXPECT_EQ(QueueSize(partner), 18);
    Fill(partner, 0);
    On(p, player_InheritStats, undefined, 1, 0);
    EXPECT_EQ(Get(p, state), 24);
    EXPECT_EQ(QueueSize(partner), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- companion queue ----

TEST_F(PlayerState, CompanionQueue) {
    Val leader = Player(697, 100, 100);
    Val p = Player(698, 200, 100);
    // One entry dropped at most, and only past the delay plus one.
    struct Trim {
        double max;
        int values, left;
    };
    for (const Trim& t : {Trim{75, 76, 76}, Trim{75, 77, 68}, Trim{0, 1, 1}, Trim{0, 18, 9}}) {
        Set(p, queue_Companion_Max, t.max);
        Fill(p, t.values);
        On(p, companion_DeQueue);
        EXPECT_EQ(QueueSize(p), t.left) << t.max << " " << t.values;
    }
    // The delay grows towards its limit, faster under an airborne leader.
    Set(p, queue_Companion_Max, 73);
    EXPECT_EQ(ToReal(On(p, companion_ReQueue)), 1);
    EXPECT_EQ(Get(p, queue_Companion_Max), 78);
    On(p, companion_ReQueue);
    EXPECT_EQ(Get(p, queue_Companion_Max), 75);
    Set(leader, onGround, 0);
    Set(p, queue_Companion_Max, 70);
    EXPECT_EQ(ToReal(On(p, companion_ReQueue)), 0);
    EXPECT_EQ(Get(p, queue_Companion_Max), 77);
    Set(p, queue_Companion_Max, 20);
    On(p, companion_ReQueue, 3, 30);
    EXPECT_EQ(Get(p, queue_Companion_Max), 25);
    // The offset bound stays within 0 to 9999.
    for (auto [before, amount, after] : {std::tuple{3.0, 5.0, 0.0}, {9990.0, -20.0, 9999.0}, {20.0, 2.0, 18.0}}) {
        Set(p, offset_X_Max, before);
        On(p, companion_Offset_X_Max_Decrement, amount);
        EXPECT_EQ(Get(p, offset_X_Max), after);
    }
    Set(p, offset_X, -5);
    Set(p, offset_Y, 3);
    On(p, companion_ResetOffset);
    for (kwl::Var* v : {&offset_X, &offset_X_Max, &offset_Y}) EXPECT_EQ(Get(p, *v), 0) << v->text;
    EXPECT_EQ(Errors(), 0) << Error_LastText();
    // Without an amount the subtraction fails as the runtime reports it.
    KWL_TRY {
        On(p, companion_Offset_X_Max_Decrement);
    } KWL_CATCH(e) {
    }
    EXPECT_GT(Errors(), 0);
}

// ---- facing and last ground height ----

TEST_F(PlayerState, FacingAndGroundHeight) {
    Val p = Player(697, 100, 100);
    Set(p, object_Direction, 1);
    Set(p, image_xscale, 1);
    On(p, set_Direction);
    EXPECT_EQ(Get(p, object_Direction), 1);
    EXPECT_EQ(Get(p, image_xscale), 1);
    On(p, set_Direction, -1);
    EXPECT_EQ(Get(p, object_Direction), -1);
    EXPECT_EQ(Get(p, image_xscale), 1);
    On(p, set_Direction, 1, 2);
    EXPECT_EQ(Get(p, image_xscale), 2);
    On(p, set_Direction, undefined, -1);
    EXPECT_EQ(Get(p, object_Direction), 1);
    EXPECT_EQ(Get(p, image_xscale), -1);

    Set(p, y, 100);
    On(p, set_LastGroundY);
    EXPECT_EQ(Get(p, last_GroundY), 100);
    On(p, set_LastGroundY, 8);
    EXPECT_EQ(Get(p, last_GroundY), 92);
    Val camera = Make(227, 0, 0);
    Set(camera, isMagnetised, 1);
    Set(camera, ignoreY, 0);
    Set(p, y, 150);
    On(p, set_LastGroundY);
    EXPECT_EQ(Get(p, last_GroundY), 92);  // the magnet holds it
    On(p, set_LastGroundY, 0, undefined, Obj(698));
    EXPECT_EQ(Get(p, last_GroundY), 150);
    Set(camera, ignoreY, 1);
    Set(p, y, 160);
    On(p, set_LastGroundY);
    EXPECT_EQ(Get(p, last_GroundY), 160);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- warp ----

TEST_F(PlayerState, WarpStartAndItsRefusals) {
    Val partner = Player(698, 300, 100);
    Val p = Player(697, 100, 100);
    Set(p, offset_X_Max, 20);
    Set(p, buffer_Jump, 0);
    SetState(p, 34, 34);
    On(p, player_WarpToOtherPlayer);
    EXPECT_EQ(Get(p, state), 40);
    EXPECT_EQ(Get(p, baseState), 40);
    EXPECT_EQ(Get(p, warpDelay), 30);
    EXPECT_EQ(Get(p, queue_Companion_Max), 1);
    EXPECT_EQ(Get(p, offset_X_Max), 15);
    EXPECT_EQ(Get(p, buffer_Jump), Get(p, buffer_Jump_Window));  // inputs expired
    EXPECT_TRUE(heard.sounds.empty());
    SetState(p, 0, 0);
    On(p, player_WarpToOtherPlayer, 15, 0);
    EXPECT_EQ(Get(p, warpDelay), 15);
    EXPECT_EQ(heard.sounds, std::vector<double>{142});

    struct Refusal {
        const char* what;
        double state, base, wasWarping, partnerWarping, partnerBase, dance;
    };
    const Refusal refusals[] = {
        {"in a cannon", 7, 7, 0, 0, 0, 0},        {"warping already", 40, 40, 0, 0, 0, 0},
        {"recently warped", 0, 0, 1, 0, 0, 0},    {"partner recently warped", 0, 0, 0, 1, 0, 0},
        {"partner warping", 0, 0, 0, 0, 40, 0},   {"dancing", 0, 0, 0, 0, 0, 1},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        SetState(p, r.state, r.base);
        Set(p, wasWarping, r.wasWarping);
        Set(p, animation_Dance, r.dance);
        Set(partner, wasWarping, r.partnerWarping);
        SetState(partner, r.partnerBase, r.partnerBase);
        Set(p, warpDelay, 99);
        On(p, player_WarpToOtherPlayer);
        EXPECT_EQ(Get(p, state), r.state);
        EXPECT_EQ(Get(p, warpDelay), 99);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerState, WarpFlightSpeeds) {
    Val partner = Player(698, 300, 100);
    Val p = Player(697, 100, 100);
    struct Case {
        const char* what;
        double delay, dx, dy;
        double delayAfter, h, v;
    };
    const Case cases[] = {
        {"waiting", 5, 200, 0, 4, 0, 0},
        {"the last wait flies", 1, 200, 0, 0, 5.8, 0},
        {"no delay", 0, 200, 0, 0, 5.8, 0},
        {"a negative delay is not counted", -1, 200, 0, -1, 5.8, 0},
        {"just past the dead zone", 0, 3, 0, 0, 2.9, 0},
        {"within the dead zone", 0, 2.9, 0, 0, 0, 0},
        {"vertical slowed to the horizontal", 0, 200, 3, 0, 5.8, 1.45},
        {"vertical sped by the horizontal", 0, 3, 200, 0, 2.9, 11.6},
        {"no horizontal, no balance", 0, 1, 200, 0, 0, 5.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetState(p, 40, 40);
        Set(p, x, 500);
        Set(p, y, 300);
        Set(p, warpDelay, c.delay);
        Set(partner, x, 500 + c.dx);
        // The target height is 3 above the partner (direction_V 1).
        Set(partner, y, 300 + c.dy + 3);
        On(p, player_WarpMovement);
        EXPECT_EQ(Get(p, warpDelay), c.delayAfter);
        EXPECT_EQ(Get(p, wasWarping), 15);
        // Still far off: held still and drawn in front; close by it arrives.
        bool far = c.dx > 10 || c.dy > 10;
        if (far) {
            EXPECT_EQ(Get(p, hold_Move_Lock), 1);
        }
        double expectX = (c.dx > -1.45 && c.dx < 1.45) ? 500 + c.dx : 500;
        // Positions are kept in single precision.
        EXPECT_NEAR(Get(p, x), expectX + c.h, 1e-4);
        EXPECT_NEAR(Get(p, y), 300 + c.v, 1e-4);
        EXPECT_EQ(Errors(), 0) << Error_LastText();
        if (far && c.delayAfter <= 0) {
            EXPECT_EQ(Get(p, depth), -10000);
        }
    }
    // Towards a partner in a bucket the flight is four times as quick: dx 20
    // gives 4 rather than the floor of 2.9.
    SetState(partner, 5, 5);
    Set(p, x, 500);
    Set(p, y, 300);
    Set(p, warpDelay, 0);
    Set(partner, x, 520);
    Set(partner, y, 303);
    On(p, player_WarpMovement);
    EXPECT_NEAR(Get(p, x), 504, 1e-4);
    SetState(partner, 0, 0);
    // A mounted partner: the target leads by twice its speed and both speeds double.
    Set(partner, state_MOUNT_ID, Obj(199));
    Set(partner, speed_H, 1);
    Set(p, x, 500);
    Set(p, y, 300);
    Set(p, warpDelay, 0);
    Set(partner, x, 501);
    Set(partner, y, 303);
    On(p, player_WarpMovement);
    // Within 1.45 of the partner's x it is put there first; dx 3 gives 2.9, doubled.
    EXPECT_NEAR(Get(p, x), 501 + 5.8, 1e-4);
    // Across a horizontal wrap seam the flight goes the other way: the
    // partner in the wrap zone by the right edge, the warper on the left half.
    Set(partner, state_MOUNT_ID, -4);
    Set(partner, speed_H, 0);
    frame->self[g_Room_WrapH] = 1;
    const double width = Get(p, room_width);
    Make(395, width - 20, 300);
    Set(partner, x, width - 20);
    Set(partner, y, 303);
    Set(p, x, 300);
    Set(p, y, 300);
    On(p, player_WarpMovement);
    EXPECT_NEAR(Get(p, x), 300 - 5.8, 1e-4);
    // Both on the right half, each in a zone: the straight way is the short
    // one, so the flight goes on towards the partner and does not turn away.
    Make(395, width - 200, 300);
    Set(p, x, width - 200);
    Set(p, y, 300);
    On(p, player_WarpMovement);
    EXPECT_NEAR(Get(p, x), width - 200 + 5.8, 1e-3);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerState, WarpArrivalAndSnap) {
    Val partner = Player(698, 300, 100);
    Val p = Player(697, 100, 100);
    // Landing beside the partner: a bounce with a jump and the arrival sound.
    SetState(p, 40, 40);
    Set(p, warpDelay, 0);
    Set(p, x, 302);
    Set(p, y, 98);
    On(p, player_WarpMovement);
    EXPECT_EQ(Get(p, state), 4);
    EXPECT_DOUBLE_EQ(Get(p, speed_V), -3.5);
    EXPECT_EQ(heard.sounds, std::vector<double>{398});
    EXPECT_EQ(Get(p, hasControl), 1);
    // In free roam beside an airborne partner, control passes to it; in
    // ordinary play only during a cinematic cutscene.
    for (auto [freeRoam, cinematic, control] :
         {std::tuple{1.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, {0.0, 1.0, 0.0}}) {
        SCOPED_TRACE(freeRoam + 2 * cinematic);
        Set(p, hasControl, 1);
        Set(p, isMultiplayer_FreeRoam, freeRoam);
        global[g::cutscene_Cinematic] = cinematic;
        Set(partner, onGround, 0);
        SetState(p, 40, 40);
        Set(p, x, 302);
        Set(p, y, 98);
        On(p, player_WarpMovement);
        EXPECT_EQ(Get(p, hasControl), control);
        EXPECT_EQ(Errors(), 0) << Error_LastText();
    }
    global[g::cutscene_Cinematic] = 0;
    // A mounted partner takes control; no jump, no sound, no state asked for.
    heard.sounds.clear();
    Set(p, isMultiplayer_FreeRoam, 0);
    Set(partner, state_MOUNT_ID, Obj(549));
    Set(p, hasControl, 1);
    SetState(p, 40, 40);
    Set(p, x, 302);
    Set(p, y, 98);
    On(p, player_WarpMovement);
    EXPECT_EQ(Get(p, state), 40);
    // The trade's state reset stops the fall the arrival gave it.
    EXPECT_EQ(Get(p, speed_V), 0);
    EXPECT_EQ(Get(p, hasControl), 0);
    EXPECT_TRUE(heard.sounds.empty());
    // Solids in the way: no arrival yet.
    Set(partner, state_MOUNT_ID, -4);
    Val block = Make(1181, 300, 90);
    Set(block, collisionType, 0);
    Set(block, ignoreMount, 0);
    SetState(p, 40, 40);
    Set(p, x, 302);
    Set(p, y, 98);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
    On(p, player_WarpMovement);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
    EXPECT_EQ(Get(p, state), 40);
    // Snapping: a duck lands five pixels ahead of the partner.
    Set(partner, object_Direction, -1);
    On(p, player_WarpMovement, 1);
    EXPECT_EQ(Get(p, x), 295);
    EXPECT_EQ(Get(p, y), 104);
    On(partner, player_WarpMovement, 1);
    EXPECT_EQ(Get(partner, x), 295);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerState, CeilingDropAndExpiredInputs) {
    Val p = Player(697, 100, 100);
    Set(p, speed_V, 1);
    On(p, player_CeilingDrop);
    EXPECT_EQ(Get(p, y), 104);
    Set(p, speed_V, -1);
    Set(p, direction_V, -1);
    On(p, player_CeilingDrop);
    EXPECT_EQ(Get(p, y), 124);
    EXPECT_DOUBLE_EQ(Get(p, speed_V), 0.1);
    EXPECT_EQ(Get(p, direction_V), 1);
    EXPECT_EQ(Get(p, state), 24);
    EXPECT_EQ(Get(p, isCeilingDrop), 2);
    EXPECT_EQ(Get(p, onGround), 0);

    for (kwl::Var* v : {&hold_Attack, &hold_Jump, &buffer_Jump, &buffer_Piggyback, &buffer_TagTeam}) Set(p, *v, 0);
    On(p, canNoLonger, 0, 0, 1, 1, 1, 0, 0);
    for (kwl::Var* v : {&hold_Attack, &hold_Jump, &buffer_Jump, &buffer_Piggyback, &buffer_TagTeam}) {
        EXPECT_EQ(Get(p, *v), 0) << v->text;
    }
    On(p, canNoLonger);
    EXPECT_EQ(Get(p, hold_Attack), 18);
    EXPECT_EQ(Get(p, hold_Jump), 15);
    EXPECT_EQ(Get(p, buffer_Jump), 15);
    EXPECT_EQ(Get(p, buffer_Piggyback), 35);
    EXPECT_EQ(Get(p, buffer_TagTeam), 35);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- presence ----

TEST_F(PlayerState, PresenceQueries) {
    for (auto [option, single] : {std::pair{0.0, 1.0}, {2.0, 1.0}, {1.0, 0.0}, {1.000001, 0.0}}) {
        global[g::option_Controls_Multiplayer] = option;
        EXPECT_EQ(ToReal(frame->Call(isSinglePlayer)), single) << option;
    }
    for (auto [a, b, alive, dead] : {std::tuple{0, 0, true, false}, {1, 0, false, false}, {1, 1, false, true}}) {
        global[g::player_isDead][0] = a;
        global[g::player_isDead][1] = b;
        EXPECT_EQ(IsTrue(frame->Call(player_BothAlive)), alive);
        EXPECT_EQ(IsTrue(frame->Call(player_BothDead)), dead);
    }

    Val one = Player(697, 100, 100);
    Val two = Player(698, 200, 100);
    struct Solo {
        double option, bothAlive, base1, base2, control2, answer;
    };
    const Solo cases[] = {
        {0, 1, 0, 0, 0, 1},   {0, 0, 0, 0, 1, 2},  {0, 0, 26, 0, 1, 3}, {1, 1, 0, 0, 0, 9999},
        {1, 1, 0, 0, 1, 0},   {1, 1, 26, 26, 1, 1},
    };
    for (const Solo& c : cases) {
        SCOPED_TRACE(c.answer);
        global[g::option_Controls_Multiplayer] = c.option;
        global[g::gameplay_Player_BothAlive] = c.bothAlive;
        SetState(one, c.base1, c.base1);
        SetState(two, c.base2, c.base2);
        Set(two, hasControl, c.control2);
        EXPECT_EQ(ToReal(frame->Call(player_Solo)), c.answer);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerState, WhoMayCollideWithThePlayers) {
    Val one = Player(697, 100, 100);
    Val two = Player(698, 200, 100);
    auto can = [&](const kwl::Val& collider) { return ToReal(frame->Call(player_CanCollide, collider)); };
    EXPECT_EQ(can(one), 1);
    EXPECT_EQ(can(two), 0);  // a companion
    EXPECT_EQ(can(Obj(1224)), 1);
    // A leader warping to its partner only in free roam.
    SetState(one, 40, 40);
    EXPECT_EQ(can(one), 0);
    Set(one, isMultiplayer_FreeRoam, 1);
    EXPECT_EQ(can(one), 1);
    // A companion while its partner is thrown, or a rider held by an object.
    Set(two, isCompanion, 1);
    Set(one, substate_THROW_PLAYER, 1);
    EXPECT_EQ(can(two), 1);
    Set(one, substate_THROW_PLAYER, 0);
    Set(two, state_MOUNT_ID, Obj(199));
    Set(two, player_ID, 33);
    EXPECT_EQ(can(two), 1);
    // Nobody collides in moth mode; during a room warp only magnet-pulled
    // colliders.
    global[g::mothMode][0] = 1;
    EXPECT_EQ(can(one), 0);
    global[g::mothMode][0] = 0;
    global[g::player_Warping] = 600;
    EXPECT_EQ(can(one), 0);
    Set(one, isMagnetised, 1);
    EXPECT_EQ(can(one), 1);
    global[g::player_Warping] = 0;
    for (const kwl::Val& nobody : {kwl::Val(), kwl::Val(-4), kwl::Val(999999)}) EXPECT_EQ(can(nobody), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- pause handling and action buffering ----

TEST_F(PlayerState, PauseHandler) {
    Val p = Player(697, 100, 100);
    global[g::player_PauseFrames][0] = 0;  // the respawn held the player one frame
    Set(p, isPaused, 0);
    Set(p, invincibility, 2);
    EXPECT_EQ(ToReal(On(p, player_PauseHandler, 0, 0)), 0);
    EXPECT_EQ(Get(p, isPaused), 0);
    EXPECT_EQ(Get(p, invincibility), 2);
    // The player pause: paused, the invincibility made odd.
    EXPECT_EQ(ToReal(On(p, player_PauseHandler, 0, 1)), 1);
    EXPECT_EQ(Get(p, isPaused), 1);
    EXPECT_EQ(Get(p, invincibility), 3);
    EXPECT_EQ(ToReal(global[g::player_Warping]), 0);
    // An impact pause counts down; its last frame ends the lock-out.
    global[g::player_PauseFrames][0] = 3;
    Set(p, checkpointLockout, 1);
    Set(p, invincibility, 5);
    for (int call = 1; call <= 3; ++call) {
        EXPECT_EQ(ToReal(On(p, player_PauseHandler, 0, 0)), 1);
        EXPECT_EQ(Get(p, checkpointLockout), call == 3 ? 0 : 1) << call;
    }
    EXPECT_EQ(ToReal(global[g::player_PauseFrames][0]), 0);
    // An invincibility of 1 ends while the pause counts.
    global[g::player_PauseFrames][0] = 2;
    Set(p, invincibility, 1);
    On(p, player_PauseHandler, 0, 0);
    EXPECT_EQ(Get(p, invincibility), 0);
    // With everything paused, the impact pause holds but the warp counts down.
    global[g::player_PauseFrames][0] = 2;
    global[g::player_Warping] = 600;
    On(p, player_PauseHandler, 1, 0);
    EXPECT_EQ(ToReal(global[g::player_PauseFrames][0]), 2);
    EXPECT_EQ(ToReal(global[g::player_Warping]), 599);
    global[g::player_PauseFrames][0] = 0;
    global[g::player_Warping] = 0.5;
    EXPECT_EQ(ToReal(On(p, player_PauseHandler, 0, 1)), 1);
    EXPECT_EQ(ToReal(global[g::player_Warping]), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerState, ActionsHeldThroughAPause) {
    Val p = Player(697, 100, 100);
    auto reset = [&] {
        for (kwl::Var* v : {&buffer_Attack, &hold_Attack, &hold_Attack_Lock, &buffer_Jump, &hold_Jump, &hold_Jump_Lock,
                            &buffer_Piggyback, &hold_Piggyback_Lock, &buffer_TagTeam, &hold_TagTeam_Lock,
                            &animation_HoldingAttack, &animation_HoldingJump, &animation_HoldingPiggyback,
                            &animation_HoldingTagTeam, &act_Attack, &act_Jump, &act_Piggyback, &act_TagTeam}) {
            Set(p, *v, 0);
        }
        Set(p, buffer_Jump, 9);
        Set(p, hold_Jump, 9);
    };
    // A fresh jump press counts from zero; with its flag off it is locked.
    reset();
    Set(p, act_Jump, 1);
    On(p, pause_BufferActions);
    EXPECT_EQ(Get(p, buffer_Jump), 0);
    EXPECT_EQ(Get(p, hold_Jump), 0);
    EXPECT_EQ(Get(p, hold_Jump_Lock), 0);
    reset();
    Set(p, act_Jump, 1);
    On(p, pause_BufferActions, 1, 0);
    EXPECT_EQ(Get(p, buffer_Jump), 15);
    EXPECT_EQ(Get(p, hold_Jump), 30);
    EXPECT_EQ(Get(p, hold_Jump_Lock), 1);
    // An attack held while attacking changes nothing; otherwise it is locked.
    for (auto [base, lock] : {std::pair{1.0, 0.0}, {0.0, 1.0}}) {
        reset();
        SetState(p, base, base);
        Set(p, act_Attack, 1);
        Set(p, animation_HoldingAttack, 1);
        On(p, pause_BufferActions);
        EXPECT_EQ(Get(p, hold_Attack_Lock), lock);
        EXPECT_EQ(Get(p, buffer_Attack), lock ? 35 : 0);
    }
    // A fresh piggyback press clears the jump's holding flag.
    reset();
    Set(p, act_Piggyback, 1);
    Set(p, animation_HoldingJump, 1);
    On(p, pause_BufferActions);
    EXPECT_EQ(Get(p, animation_HoldingJump), 0);
    EXPECT_EQ(Get(p, buffer_Piggyback), 0);
    reset();
    Set(p, act_TagTeam, 1);
    On(p, pause_BufferActions, undefined, undefined, undefined, 0);
    EXPECT_EQ(Get(p, buffer_TagTeam), 1);
    EXPECT_EQ(Get(p, hold_TagTeam_Lock), 1);

    // Lifting: released buttons lose their holding flags; hold adds to all.
    reset();
    for (kwl::Var* v : {&animation_HoldingAttack, &animation_HoldingJump, &animation_HoldingPiggyback,
                        &animation_HoldingTagTeam}) {
        Set(p, *v, 1);
    }
    Set(p, act_Jump, 1);
    On(p, pause_LiftActions);
    EXPECT_EQ(Get(p, animation_HoldingAttack), 0);
    EXPECT_EQ(Get(p, animation_HoldingJump), 1);
    EXPECT_EQ(Get(p, animation_HoldingTagTeam), 0);
    On(p, pause_LiftActions, 1);
    EXPECT_EQ(Get(p, animation_HoldingAttack), 1);
    EXPECT_EQ(Get(p, animation_HoldingJump), 2);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- the orders the scripts call one another in ----

TEST_F(PlayerState, CallOrders) {
    Val partner = Player(698, 300, 100);
    Val p = Player(697, 100, 100);
    Set(partner, hasControl, 0);
    std::vector<std::string> calls;
    g_calls = &calls;
    {
        using gametest::ScriptSwap;
        ScriptSwap swaps[] = {
            {reset_Actions, pstatetest_reset_Actions},
            {reset_Attack, pstatetest_reset_Attack},
            {reset_DropDash, pstatetest_reset_DropDash},
            {reset_Climb, pstatetest_reset_Climb},
            {reset_Fired, pstatetest_reset_Fired},
            {reset_Glide, pstatetest_reset_Glide},
            {reset_Jump, pstatetest_reset_Jump},
            {reset_Piggyback, pstatetest_reset_Piggyback},
            {reset_Squish, pstatetest_reset_Squish},
            {reset_Movement, pstatetest_reset_Movement},
            {set_State_Conditionally, pstatetest_set_State_Conditionally},
        };
        On(p, reset_PlayerState);
        EXPECT_EQ(calls, (std::vector<std::string>{"reset_Actions()", "reset_Attack()", "reset_DropDash(u)",
                                                   "reset_Climb(u,u)", "reset_Fired()", "reset_Glide(u)",
                                                   "reset_Jump(u)", "reset_Piggyback(u,u,0)", "reset_Squish()",
                                                   "reset_Movement(0)", "set_State_Conditionally(0,u,34)"}));
        calls.clear();
        On(p, reset_PlayerState, false, undefined, undefined, 0);
        EXPECT_EQ(calls.front(), "reset_Attack()");
        EXPECT_EQ(calls.size(), 9u);
    }
    {
        // The warp start: every reset, every input expired, then the state.
        using gametest::ScriptSwap;
        ScriptSwap swaps[] = {
            {reset_PlayerState, pstatetest_reset_PlayerState},
            {canNoLonger, pstatetest_canNoLonger},
            {set_State, pstatetest_set_State},
            {companion_Offset_X_Max_Decrement, pstatetest_companion_Offset_X_Max_Decrement},
            {companion_DeQueue, pstatetest_companion_DeQueue},
        };
        calls.clear();
        On(p, player_WarpToOtherPlayer);
        EXPECT_EQ(calls, (std::vector<std::string>{"reset_PlayerState(u,u,u,u,u,u,u,u,u,u)",
                                                   "canNoLonger(u,u,u,u,u,u,u)", "set_State(40)",
                                                   "companion_Offset_X_Max_Decrement(5)", "companion_DeQueue()"}));
    }
    {
        // The trade: the partner's state reset, the inheritance, the locks and
        // the jump, then (out of view) the warp.
        using gametest::ScriptSwap;
        ScriptSwap swaps[] = {
            {reset_PlayerState, pstatetest_reset_PlayerState},
            {player_InheritStats, pstatetest_player_InheritStats},
            {lock_Actions, pstatetest_lock_Actions},
            {action_Jump, pstatetest_action_Jump},
            {inView, pstatetest_inView},
            {player_WarpToOtherPlayer, pstatetest_player_WarpToOtherPlayer},
        };
        calls.clear();
        On(p, tradeControl, 1);
        ASSERT_EQ(calls.size(), 6u);
        EXPECT_EQ(calls[0], "reset_PlayerState(0,u,u,u,u,u,u,u,u,u)");
        EXPECT_EQ(calls[1].substr(0, 20), "player_InheritStats(");
        EXPECT_EQ(calls[2], "lock_Actions(u,u,u)");
        EXPECT_EQ(calls[3], "action_Jump(0,1)");
        EXPECT_EQ(calls[4], "inView(u,u,0,u)");
        EXPECT_EQ(calls[5], "player_WarpToOtherPlayer(-1,u)");
    }
    g_calls = nullptr;
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- the script file's published functions ----

// The functions of the script file, in the order the file defines them.
const char* const kPublished[] = {
    "player_Respawn", "animation_PlayerCoordinates", "player_SpawnDirection", "player_CreateMatrix",
    "player_ChangePlaces", "player_ChangeStates", "player_Pose", "action_Attack", "action_Attack_Dolphin",
    "action_Attack_Success", "action_Bounce", "action_DropDash", "action_Glide", "action_Jump", "cancel_Jump_Add",
    "action_Jump_Add", "player_Uncollide", "action_TagTeam", "action_Shoot", "action_Throw", "lock_Actions",
    "lock_Movements", "unlock_Actions", "unlock_Movements", "set_Invincibility", "player_Damage",
    "player_DamageToKill", "player_Animation", "player_ClearSounds", "player_Heal", "reset_Actions", "reset_Attack",
    "reset_Climb", "reset_DropDash", "reset_Fired", "reset_Glide", "reset_GroundPound", "reset_Jump",
    "reset_Movement", "reset_Piggyback", "reset_MountState", "reset_PlayerState", "reset_PlayerReturn",
    "reset_Squish", "reset_Walk", "player_TagTeam", "player_CancelRespawn", "player_SetPlayer",
    "player_SetCharacter", "player_TeamOrder", "player_Checkpoint_Respawn", "player_Checkpoint_Clear",
    "effect_DirectionChange", "effect_Dropdash", "effect_Jump", "effect_Impact_Jump", "effect_Impact_Attack",
    "effect_Impact_Groundpound", "companion_DeQueue", "companion_ReQueue", "set_LastGroundY", "set_Direction",
    "tradeControl", "player_MultiplayerTagCheck", "player_InheritStats", "player_WarpToOtherPlayer",
    "companion_ResetOffset", "player_CanCollide", "isSinglePlayer", "player_Solo", "player_BothAlive",
    "player_BothDead", "player_WarpMovement", "player_CeilingDrop", "canNoLonger", "clear_Checkpoint",
    "clear_CheckpointLockout", "clear_PlayerSpeed", "reset_Animation", "player_Bucket",
    "player_GroundPoundLanding", "player_AddSmear", "player_ButtonPrompt", "clear_AerialAttack",
    "set_State_Conditionally", "set_State", "set_LastState", "check_State_BUCKET", "set_State_BUCKET",
    "clear_State_BUCKET", "companion_Offset_X_Max_Decrement", "player_KillPlane", "player_PauseHandler",
    "player_Minigame_SetSprite", "set_MountTransformation", "set_Mount", "player_Mount", "player_Dismount",
    "player_Petting", "player_Buffer_Jump", "player_ShellJump", "pause_LiftActions", "pause_BufferActions",
    "player_CanInteract", "player_ProximityFlag", "player_Door_Enter", "player_Door_Coordinates",
    "player_Rirar_Deflate", "player_Hue_Grapple", "moth_Position", "reset_Minigame", "cutscene_HoldToSkip",
    "cutscene_SkipCheck", "player_PushPose", "player_LockOut",
};

// The declared name of this kind spelled text, or null.
const kwl::Name* Declared(const char* text, kwl::NameKind kind) {
    for (const kwl::Name* name = kwl::Names().head; name != nullptr; name = name->next)
        if (name->kind == kind && std::string(name->text) == text) return name;
    return nullptr;
}

TEST_F(PlayerState, TheScriptFilePublishesItsFunctions) {
    ASSERT_EQ(std::size(kPublished), 115u);
    // Every function of the file: its global holds a method that runs that
    // very function, bound to the global object.
    for (const char* text : kPublished) {
        SCOPED_TRACE(text);
        const kwl::Name* variable = Declared(text, kwl::NameKind::Global);
        const kwl::Name* script = Declared(text, kwl::NameKind::Script);
        ASSERT_NE(variable, nullptr);
        ASSERT_NE(script, nullptr);
        Val published = global[*static_cast<const kwl::Global*>(variable)];
        ASSERT_TRUE(IsMethod(published));
        const auto* method = static_cast<const CScriptRef*>(published.v.obj);
        EXPECT_EQ(method->compiledRoutine, reinterpret_cast<void*>(script->routine));
        ASSERT_EQ(Value_Kind(&method->boundSelf), VALUE_OBJECT);
        EXPECT_EQ(method->boundSelf.obj, g_GlobalObject);
    }
    // Bound to the global object: callable from anywhere.
    global[g::option_Controls_Multiplayer] = 1;
    EXPECT_EQ(ToReal(frame->CallMethod(global[g::isSinglePlayer])), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

}  // namespace
