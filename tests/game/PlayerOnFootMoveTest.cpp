// The on-foot movement of the player batcher, section by section on one
// player: the frame's factors and gravity, swimming and the drop-dash, the
// landing and take-off windows, the attack's timing and the charged spin, the
// horizontal input, the turn and the pose, and the paused branch with the
// ground-pound freeze and the piggyback throw.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/objects/oPlayerBatcher.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"

namespace {

std::set<int>* g_moveModifiers = nullptr;
std::vector<std::string>* g_moveCalls = nullptr;
double g_movePose = 35;

}  // namespace

KWL_ROUTINE_NAMED(onfootmovetest_ModifierCheck, "onfootmovetest_ModifierCheck", 1) {
    Return(g_moveModifiers->count(ToInt(arg(0))) != 0 ? 1 : -1);
}
// The pose script answers the pose a test sets.
KWL_ROUTINE_NAMED(onfootmovetest_PlayerPose, "onfootmovetest_PlayerPose", 5) {
    g_moveCalls->push_back("player_Pose");
    self[object_Sprite] = g_movePose;
    self[sprite_Loop] = 1;
}
KWL_ROUTINE_NAMED(onfootmovetest_StarSpeed, "onfootmovetest_StarSpeed", 5) {
    g_moveCalls->push_back(IsTrue(arg(4)) ? "particles_StarSpeed countOnly" : "particles_StarSpeed");
}
KWL_ROUTINE_NAMED(onfootmovetest_SfxPlay, "onfootmovetest_SfxPlay", 9) {
    g_moveCalls->push_back("sfx " + std::to_string(ToInt(Call(fn::real, arg(0)))));
    Return(-1);
}
#define ONFOOTMOVE_RECORDER(name, parameters)                                           \
    KWL_ROUTINE_NAMED(onfootmovetest_##name, "onfootmovetest_" #name, parameters) {   \
        g_moveCalls->push_back(#name);                                                \
    }
ONFOOTMOVE_RECORDER(player_WarpMovement, 1)
ONFOOTMOVE_RECORDER(particles_Glide, 0)
ONFOOTMOVE_RECORDER(tradeControl, 3)
ONFOOTMOVE_RECORDER(action_Throw, 0)
ONFOOTMOVE_RECORDER(action_Attack_Success, 3)
ONFOOTMOVE_RECORDER(player_GroundPoundLanding, 0)
ONFOOTMOVE_RECORDER(OnFootSpeedAndDispatch, 0)

namespace {

using gametest::ScriptSwap;

constexpr double kGravity = 0.3;

class PlayerOnFootMove : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        g_moveModifiers = &modifiers;
        g_moveCalls = &calls;
        g_movePose = 35;
        swaps.push_back(std::make_unique<ScriptSwap>(modifier_Check, onfootmovetest_ModifierCheck));
        swaps.push_back(std::make_unique<ScriptSwap>(player_Pose, onfootmovetest_PlayerPose));
        swaps.push_back(std::make_unique<ScriptSwap>(particles_StarSpeed, onfootmovetest_StarSpeed));
        swaps.push_back(std::make_unique<ScriptSwap>(particles_Glide, onfootmovetest_particles_Glide));
        swaps.push_back(std::make_unique<ScriptSwap>(sfx_Play, onfootmovetest_SfxPlay));
        swaps.push_back(std::make_unique<ScriptSwap>(player_WarpMovement, onfootmovetest_player_WarpMovement));
        swaps.push_back(std::make_unique<ScriptSwap>(tradeControl, onfootmovetest_tradeControl));
        swaps.push_back(std::make_unique<ScriptSwap>(action_Throw, onfootmovetest_action_Throw));
        swaps.push_back(std::make_unique<ScriptSwap>(action_Attack_Success, onfootmovetest_action_Attack_Success));
        swaps.push_back(
            std::make_unique<ScriptSwap>(player_GroundPoundLanding, onfootmovetest_player_GroundPoundLanding));
        global[g::frameCount_Room] = 100;
        global[g::room_JustStarted] = 0;
        global[g::mode_Chaos] = 0;
        global[g::gravity] = kGravity;
        global[g::activeBucket] = 0;
        global[g::option_Gameplay_Particles] = 1;
        global[g::weather_Snow] = 0;
        global[g::layer_Player] = 0;
        batcher = Create(0, 0, game::assets::oInstanceBatcher_Player);
        Of(batcher)[g_Room_WrapH] = 0;
        p = Player(100, 100, 0);
        for (kwl::Var* v :
             {&isTurtle, &isDuck, &isCeilingDrop, &buffer_PebbleTime, &hold_Attack_Charge, &hold_Attack_Charge_Lock,
              &effect_Cooldown, &wasGliding, &act_Down, &act_Up, &act_GroundPound, &substate_STICKY_FLOOR,
              &check_LANDING, &check_ONGROUND, &check_OFFGROUND, &flag_Style, &slipping_Duration, &cannon_Inertia_H,
              &cannon_TrailTimer, &hasCompanion, &substate_THROW_PLAYER, &isTrapdoor, &isGusting, &lock_Direction_H,
              &flag_AttackJump, &substate_COYOTETIME, &drawSlopeOffset_Y, &substate_GROUNDPOUND_LANDING,
              &buffer_Attack, &image_index, &isHasty, &hold_Jump_Lock, &hold_Move_Lock, &hold_GroundPound_Lock,
              &wasClimbing_H, &wasClimbing_V, &cooldown_ClimbingSwitch, &force_Piggyback, &idleTimer,
              &breathTimer, &move_Direction_H, &move_Direction_V, &hold_Glide_Lock, &flag_Glide, &isSmearing,
              &wasAttacking, &substate_PUSHING, &glide_BounceFlag, &onMovingPlatform, &challenge_StarSpeed,
              &invincibility, &buffer_Piggyback, &buffer_TagTeam, &isAnimating, &hold_Jump, &buffer_Jump,
              &flag_DropDash, &lastState, &sfx_Glide, &state_DEFLECT_REMAINING, &state_CANNON_ID, &attack_Loop,
              &squish_XScale, &squish_YScale, &hold_Attack, &hold_Attack_Buffer, &buffer_Attack_Jump_Window,
              &hold_Piggyback_Lock, &speed_Jump_Add}) {
            Of(p)[*v] = 0;
        }
        Of(p)[sfx_Action] = -1;
        Of(p)[sfx_Action2] = -1;
        Of(p)[buffer_PebbleTime_Window] = 10;
        Of(p)[buffer_Attack_Window] = 20;
        Of(p)[maxSpeed_H] = 4;
        Of(p)[accel_Attack_Max] = 1;
        Of(p)[object_Direction] = 1;
        Of(p)[image_xscale] = 1;
        Of(p)[direction_V] = 1;
        Of(p)[onGround] = 1;
        Of(p)[object_Height] = 16;
        Of(p)[state_BUCKET_ID] = -4;
        Of(p)[isMultiplayer] = 0;
        Of(p)[player] = 0;
        step = std::make_unique<PlayerBatcherStep>();
        for (auto each : frame->With(p)) step->EnterEvent("onfootmovetest", frame->selfObject(), Instance(batcher));
        for (Val* local : {&step->move_H, &step->move_V, &step->allow_Move, &step->allow_Duck, &step->inBucket,
                           &step->inCutscene, &step->inCinematic, &step->bucketActive, &step->waterDriftH,
                           &step->groundPoundOnDown, &step->allow_SpeedParticles, &step->onConveyor,
                           &step->abs_AccelRun, &step->playerDepth, &step->sign_SpeedH, &step->forcedMove}) {
            *local = 0;
        }
    }
    void TearDown() override {
        step.reset();
        swaps.clear();
        g_moveModifiers = nullptr;
        g_moveCalls = nullptr;
        Stage::TearDown();
    }
    ZBObjectBase* Instance(const Val& inst) {
        for (auto each : frame->With(inst)) return frame->selfObject();
        return nullptr;
    }
    bool Called(const std::string& name) const {
        for (const std::string& c : calls) {
            if (c == name) return true;
        }
        return false;
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (const std::string& c : calls) n += c == name ? 1 : 0;
        return n;
    }
    double L(const Val& local) { return ToReal(local); }
    // The state from neutral, as the state setter gives it.
    void SetState(double s) {
        for (auto each : frame->With(p)) {
            frame->Call(set_State, 0);
            frame->Call(set_State, s);
        }
    }
    // A 16 x 16 instance of the object placed at the player.
    Val Under(int32_t object, double dx = 0, double dy = 0) {
        Val inst = Create(V(p, x) + dx, V(p, y) + dy, object);
        Of(inst)[sprite_index] = Spr(kBox);
        return inst;
    }

    Val batcher;
    Val p;
    std::unique_ptr<PlayerBatcherStep> step;
    std::vector<std::unique_ptr<ScriptSwap>> swaps;
    std::set<int> modifiers;
    std::vector<std::string> calls;
};

// ---- factors, gravity and swimming ----

// The factors and gravity by character and state, as the table of the frame
// gives them.
TEST_F(PlayerOnFootMove, FactorsAndGravityByState) {
    struct Case {
        const char* what;
        double turtle, state, ceilingDrop, charge, speedV, attack;
        double speedFactor, jumpFactor, gravity;
    } cases[] = {
        {"plain", 0, 0, 0, 0, 0, 0, 1, 1, kGravity},
        {"turtle", 1, 0, 0, 0, 0, 0, 0.925, 1, kGravity},
        {"turtle out of a cannon", 1, 8, 0, 0, 0, 0, 1, 1, kGravity},
        {"ceiling drop", 0, 0, 2, 0, 0, 0, 1, 1, kGravity * 0.95},
        {"full spin undoes the drop", 0, 3, 2, 9999, 0, 0, 1, 1, kGravity},
        {"short spin keeps it", 0, 3, 2, 5, 0, 0, 1, 1, kGravity * 0.95},
        {"fired", 0, 9, 0, 0, 0, 0, 1, 1, kGravity * 0.95},
        {"duck climbing", 0, 11, 0, 0, 0, 0, 0.7, 1, kGravity},
        {"turtle climbing", 1, 11, 0, 0, 0, 0, 0.575, 1, kGravity},
        {"ground pound", 0, 21, 0, 0, 0, 0, 1, 1, kGravity * 20},
        {"duck carrying", 0, 26, 0, 0, 0, 0, 0.85, 0.9, kGravity},
        {"turtle carrying", 1, 26, 0, 0, 0, 0, 0.875, 0.95, kGravity},
        {"falling at attack speed", 0, 0, 0, 0, 1, 2.6, 1, 1, kGravity * 0.66},
        {"rising at attack speed", 0, 0, 0, 0, -1, 2.6, 1, 1, kGravity},
        {"falling at 2.5 times", 0, 0, 0, 0, 1, 2.5, 1, 1, kGravity},
    };
    for (const Case& c : cases) {
        Of(p)[isTurtle] = c.turtle;
        Of(p)[isCeilingDrop] = c.ceilingDrop;
        Of(p)[hold_Attack_Charge] = c.charge;
        SetState(c.state);
        Of(p)[hold_Attack_Charge] = c.charge;
        Of(p)[speed_V] = c.speedV;
        Of(p)[accel_Attack] = c.attack;
        Of(p)[buffer_PebbleTime] = 3;
        step->MovementFactors();
        EXPECT_NEAR(L(step->speedFactor_H), c.speedFactor, 1e-9) << c.what;
        EXPECT_NEAR(L(step->jumpFactor), c.jumpFactor, 1e-9) << c.what;
        EXPECT_NEAR(V(p, gravity_Strength), c.gravity, 1e-9) << c.what;
        EXPECT_EQ(V(p, buffer_PebbleTime), c.state == 21 ? 10 : 4) << c.what;
        EXPECT_EQ(L(step->forcedMove), 0) << c.what;
    }
}

// In the water: the factors by character, rise and input; Down and Jump give
// 1.5 times the swim gravity, Up and Jump 0.95 times and a stronger jump.
TEST_F(PlayerOnFootMove, SwimmingFactors) {
    struct Case {
        double duck, wasGliding, speedV, down, up, jump, diving;
        double speedFactor, jumpFactor, gravity;
    } cases[] = {
        {0, 0, 1.08, 0, 0, 0, 0, 0.75, 0.35, 0.03375},
        {1, 0, 0.6, 0, 0, 0, 0, 0.65, 0.4, 0.03375},
        {1, 15, 0.54, 0, 0, 0, 0, 2.15, 0.5, 0.03375},
        {0, 0, -1.5, 0, 0, 0, 0, 0.75, 0.55, 0.03375},
        {0, 0, 0, 1, 0, 1, 0, 0.75, 0.5, 0.03375 * 1.5},
        {0, 0, 0, 1, 0, 0, 0, 0.75, 0.5, 0.03375 * 3},
        {0, 0, 0, 0, 1, 1, 0, 0.75, 0.625, 0.03375 * 0.95},
        {0, 0, 0, 0, 0, 1, 0, 0.75, 0.5, 0.03375 * 0.95},
        {0, 0, 0, 0, 0, 0, 1, 0.75, 0.5, 0.4725},
    };
    for (const Case& c : cases) {
        SetState(34);
        Of(p)[isDuck] = c.duck;
        Of(p)[wasGliding] = c.wasGliding;
        Of(p)[speed_V] = c.speedV;
        Of(p)[act_Down] = c.down;
        Of(p)[act_Up] = c.up;
        Of(p)[act_Jump] = c.jump;
        Of(p)[state_SWIM_DIVING] = c.diving;
        Of(p)[onGround] = 1;
        Of(p)[flag_Glide] = 1;
        Of(p)[buffer_PebbleTime] = 5;
        step->MovementFactors();
        EXPECT_NEAR(L(step->speedFactor_H), c.speedFactor, 1e-9) << c.duck << " " << c.speedV;
        EXPECT_NEAR(L(step->jumpFactor), c.jumpFactor, 1e-9) << c.speedV << " " << c.up;
        EXPECT_NEAR(V(p, gravity_Strength), c.gravity, 1e-9) << c.down << c.up << c.jump << c.diving;
        EXPECT_EQ(V(p, buffer_PebbleTime), c.diving != 0 ? 6 : 0);
        EXPECT_EQ(V(p, onGround), 0);
        EXPECT_EQ(V(p, distance_FromGround), 9999);
        EXPECT_EQ(V(p, flag_Glide), 0);
        EXPECT_EQ(V(p, hold_Attack_Lock), 1);
    }
}

// A drop-dash slows by 1/18 per frame while above 0.1, stays in the air, and
// on its last frame becomes walk, run and a full attack.
TEST_F(PlayerOnFootMove, DropDashCountsDownAndReleases) {
    SetState(17);
    Of(p)[state_DROPDASH_REMAINING] = 3;
    Of(p)[accel_DropDash] = -2;
    Of(p)[accel_Attack_Max] = 1.5;
    Of(p)[object_Direction] = -1;
    Of(p)[effect_Cooldown] = 9;
    step->MovementFactors();
    EXPECT_EQ(V(p, onGround), 0);
    EXPECT_EQ(V(p, state_DROPDASH_REMAINING), 2);
    EXPECT_NEAR(V(p, accel_DropDash), -2 + 1.0 / 18, 1e-9);
    Of(p)[accel_DropDash] = 0.1;
    step->MovementFactors();
    EXPECT_EQ(V(p, accel_DropDash), 0.1);
    EXPECT_EQ(V(p, state), 17);
    step->MovementFactors();
    EXPECT_EQ(V(p, state_DROPDASH_REMAINING), 0);
    EXPECT_EQ(V(p, state), 1);
    EXPECT_EQ(V(p, accel_Move), 0.1);
    EXPECT_EQ(V(p, accel_Run), 0.1);
    EXPECT_EQ(V(p, accel_Attack), -1.5);
    EXPECT_EQ(V(p, accel_DropDash), 0);
    EXPECT_EQ(L(step->sign_AccelMove), 1);
    EXPECT_EQ(L(step->abs_AccelRun), 0.1);
}

// The speed particles: with particles on the star speed and the glide; off,
// the star speed only counts; none on the sticky floor.
TEST_F(PlayerOnFootMove, SpeedParticles) {
    step->MovementFactors();
    EXPECT_EQ(calls, (std::vector<std::string>{"particles_StarSpeed", "particles_Glide"}));
    calls.clear();
    global[g::option_Gameplay_Particles] = 0;
    step->MovementFactors();
    EXPECT_EQ(calls, (std::vector<std::string>{"particles_StarSpeed countOnly"}));
    calls.clear();
    Of(p)[substate_STICKY_FLOOR] = 1;
    step->MovementFactors();
    EXPECT_TRUE(calls.empty());
}

// In the warp towards the partner only the warp movement runs, then the
// pose; a plain frame runs the factors, the windows and the pose.
TEST_F(PlayerOnFootMove, WarpTakesTheWholeMovement) {
    SetState(40);
    Of(p)[gravity_Strength] = 7;
    Of(p)[check_LANDING] = 2;
    step->speedFactor_H = 5;
    step->OnFootMovement();
    EXPECT_EQ(calls, (std::vector<std::string>{"player_WarpMovement", "player_Pose"}));
    EXPECT_EQ(V(p, gravity_Strength), 7);
    EXPECT_EQ(V(p, check_LANDING), 2);
    EXPECT_EQ(L(step->speedFactor_H), 5);
    calls.clear();
    SetState(0);
    step->OnFootMovement();
    EXPECT_FALSE(Called("player_WarpMovement"));
    EXPECT_TRUE(Called("player_Pose"));
    EXPECT_EQ(V(p, gravity_Strength), kGravity);
    EXPECT_EQ(V(p, check_LANDING), 1);
    EXPECT_EQ(L(step->speedFactor_H), 1);
}

// ---- landing, take-off and ground contact ----

// The landing resets run on frames that count as grounded in the wide sense,
// on the ground or not, up to the window's three.
TEST_F(PlayerOnFootMove, LandingResetsInTheWideSense) {
    struct Case {
        double onGround, state;
        bool runs;
    } cases[] = {
        {1, 0, true}, {0, 34, true}, {0, 11, true}, {0, 21, true}, {0, 15, true},
        {0, 19, true}, {0, 17, true}, {0, 3, true}, {0, 0, false}, {0, 24, false},
    };
    for (const Case& c : cases) {
        SetState(c.state);
        Of(p)[onGround] = c.onGround;
        Of(p)[check_LANDING] = 3;
        Of(p)[flag_Style] = 1;
        Of(p)[cannon_Inertia_H] = 2;
        step->LandingResets();
        EXPECT_EQ(V(p, check_LANDING), c.runs ? 2 : 3) << c.state;
        EXPECT_EQ(V(p, flag_Style), c.runs ? 0 : 1) << c.state;
        EXPECT_EQ(V(p, cannon_Inertia_H), c.runs ? 0 : 2) << c.state;
    }
    // Spent window: nothing.
    Of(p)[onGround] = 1;
    Of(p)[check_LANDING] = 0;
    Of(p)[flag_Style] = 1;
    step->LandingResets();
    EXPECT_EQ(V(p, flag_Style), 1);
}

// A glide that touches down ends with its lock set; a diving swimmer's glide
// is not reset, and the glide's after-time is kept only in the water.
TEST_F(PlayerOnFootMove, LandingEndsTheGlide) {
    SetState(20);
    Of(p)[check_LANDING] = 3;
    step->LandingResets();
    EXPECT_EQ(V(p, state), 0);
    EXPECT_EQ(V(p, wasGliding), 0);
    SetState(34);
    Of(p)[wasGliding] = 9;
    step->LandingResets();
    EXPECT_EQ(V(p, wasGliding), 9);
}

// Clinging to a wall slides down at 0.3 pressed towards the facing side.
TEST_F(PlayerOnFootMove, WallClingSlides) {
    SetState(33);
    Of(p)[object_Direction] = -1;
    Of(p)[speed_V] = 2;
    Of(p)[speed_H] = 3;
    Of(p)[accel_Run] = 1;
    step->WallCling();
    EXPECT_EQ(V(p, speed_V), 0.3);
    EXPECT_EQ(V(p, speed_H), 0);
    EXPECT_EQ(V(p, accel_Run), 0);
    EXPECT_EQ(V(p, accel_Move), -1);
    Of(p)[speed_V] = 0.2;
    Of(p)[speed_H] = 3;
    step->WallCling();
    EXPECT_EQ(V(p, speed_H), 3);
}

// Upside down on an ordinary floor the player is flipped and moved down in
// the same frame (28 pixels for the duck); on the sticky floor it stays, runs
// no faster than a walk and walks slower.
TEST_F(PlayerOnFootMove, StickyFloorAndFlipBack) {
    struct Case {
        double duck;
        bool sticky;
        double directionV, y, speedFactor;
    } cases[] = {
        {0, false, 1, 125, 1}, {1, false, 1, 128, 1}, {0, true, -1, 100, 0.7}, {1, true, -1, 100, 0.6},
    };
    for (const Case& c : cases) {
        Of(p)[y] = 100;
        Val floor = c.sticky ? Under(1127) : Val(-4);
        Of(p)[isDuck] = c.duck;
        Of(p)[direction_V] = -1;
        Of(p)[onGround] = 1;
        Of(p)[accel_Run] = 2;
        step->speedFactor_H = 1;
        step->GroundContact();
        EXPECT_EQ(V(p, substate_STICKY_FLOOR), c.sticky ? 1 : 0) << c.duck << c.sticky;
        EXPECT_EQ(V(p, direction_V), c.directionV) << c.duck << c.sticky;
        EXPECT_EQ(V(p, y), c.y) << c.duck << c.sticky;
        EXPECT_NEAR(L(step->speedFactor_H), c.speedFactor, 1e-9) << c.duck << c.sticky;
        EXPECT_EQ(V(p, accel_Run), c.sticky ? 0 : 2);
        if (c.sticky) frame->Call(fn::instance_destroy, floor);
    }
    // In the air the floor is not looked for.
    Val floor = Under(1127);
    Of(p)[onGround] = 0;
    step->GroundContact();
    EXPECT_EQ(V(p, substate_STICKY_FLOOR), 0);
}

// The on-ground window's state changes on landing, and the windows re-armed.
TEST_F(PlayerOnFootMove, OnGroundWindowEndsAirStates) {
    struct Case {
        double state, trapdoor, after;
    } cases[] = {
        {20, 0, 0}, {2, 0, 1}, {27, 0, 26}, {28, 0, 26}, {31, 0, 26}, {4, 0, 0},
        {24, 0, 0}, {18, 0, 0}, {21, 0, 0}, {21, 3, 21}, {17, 0, 17}, {34, 0, 34},
    };
    for (const Case& c : cases) {
        SetState(c.state);
        Of(p)[onGround] = 1;
        Of(p)[isTrapdoor] = c.trapdoor;
        Of(p)[check_ONGROUND] = 3;
        Of(p)[check_OFFGROUND] = 0;
        Of(p)[substate_COYOTETIME] = 0;
        Of(p)[flag_AttackJump] = 4;
        step->GroundContact();
        EXPECT_EQ(V(p, state), c.after) << c.state << " " << c.trapdoor;
        EXPECT_EQ(V(p, check_ONGROUND), 2);
        EXPECT_EQ(V(p, check_OFFGROUND), 3);
        EXPECT_EQ(V(p, substate_COYOTETIME), 6);
        EXPECT_EQ(V(p, flag_AttackJump), 0);
    }
    // Hanging from a hook: the window forces the player back into the air.
    SetState(19);
    Of(p)[onGround] = 1;
    Of(p)[check_ONGROUND] = 3;
    step->GroundContact();
    EXPECT_EQ(V(p, onGround), 0);
    // Landing in normal play outside a bucket marks the active bucket left.
    SetState(0);
    step->bucketActive = 1;
    Of(p)[onGround] = 1;
    Of(p)[check_ONGROUND] = 3;
    Of(p)[isTrapdoor] = 9;
    step->GroundContact();
    EXPECT_EQ(G(g::activeBucket), 2);
    EXPECT_EQ(V(p, isTrapdoor), 5);
}

// The first airborne frames: the partner call ends, the landing windows are
// re-armed and the coyote time runs down; a conveyor's speed carries over
// once, not while the conveyor still holds the player.
TEST_F(PlayerOnFootMove, TakeOffWindowAndConveyorCarry) {
    SetState(6);
    Of(p)[onGround] = 0;
    Of(p)[check_OFFGROUND] = 3;
    Of(p)[substate_COYOTETIME] = 6;
    Of(p)[lock_Direction_H] = 1;
    Of(p)[speed_V] = -1;
    Of(p)[isConveyor] = 2;
    Of(p)[accel_Attack] = 0.5;
    step->GroundContact();
    EXPECT_EQ(V(p, state), 0);
    EXPECT_EQ(V(p, check_LANDING), 3);
    EXPECT_EQ(V(p, check_ONGROUND), 3);
    EXPECT_EQ(V(p, check_OFFGROUND), 2);
    EXPECT_EQ(V(p, substate_COYOTETIME), 5);
    EXPECT_EQ(V(p, lock_Direction_H), 0);
    EXPECT_EQ(V(p, accel_Attack), 1.5);
    EXPECT_EQ(V(p, isConveyor), 0);
    Of(p)[isConveyor] = 2;
    step->onConveyor = 1;
    step->GroundContact();
    EXPECT_EQ(V(p, isConveyor), 2);
    EXPECT_EQ(V(p, accel_Attack), 1.5);
}

// Upside down in the air, rising at four times the gravity or more, the
// player lets go of the ceiling unless a sticky floor is just above it.
TEST_F(PlayerOnFootMove, CeilingDrop) {
    Of(p)[onGround] = 0;
    Of(p)[direction_V] = -1;
    Of(p)[gravity_Strength] = 0.25;
    Of(p)[speed_V] = -1;
    step->GroundContact();
    EXPECT_EQ(V(p, direction_V), 1);
    EXPECT_EQ(V(p, y), 120);
    EXPECT_EQ(V(p, state), 24);
    Of(p)[direction_V] = -1;
    Of(p)[speed_V] = -0.9;
    step->GroundContact();
    EXPECT_EQ(V(p, direction_V), -1);
}

// In free roam a player level with its uncontrolled partner hands control
// back when the partner stands on a collider; at 20 pixels apart it does not.
TEST_F(PlayerOnFootMove, FreeRoamHandBack) {
    Val partner = Player(100, 119.5, 1);
    Of(partner)[hasControl] = 0;
    Of(partner)[direction_V] = 1;
    Of(partner)[state_MOUNT_ID] = -4;
    Of(partner)[list_collisionLister] = frame->Call(fn::ds_list_create);
    Val ground = Create(100, 132, 1181);
    Of(ground)[sprite_index] = Spr(kBox);
    Of(ground)[collisionType] = 1;
    Of(ground)[ignoreMount] = 0;
    Of(p)[otherPlayer] = partner;
    Of(p)[isMultiplayer_FreeRoam] = 1;
    Of(p)[hasCompanion] = 1;
    Of(p)[onGround] = 1;
    step->GroundContact();
    EXPECT_EQ(Count("tradeControl"), 1);
    Of(partner)[y] = 120;
    step->GroundContact();
    EXPECT_EQ(Count("tradeControl"), 1);
    Of(partner)[y] = 119.5;
    Of(ground)[collisionType] = 2;
    step->GroundContact();
    EXPECT_EQ(Count("tradeControl"), 1);
    Of(ground)[collisionType] = 1;
    step->inCutscene = 1;
    step->GroundContact();
    EXPECT_EQ(Count("tradeControl"), 1);
}

}  // namespace
