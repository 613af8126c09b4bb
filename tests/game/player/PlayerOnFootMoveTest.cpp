// The on-foot movement of the player batcher, section by section on one
// player: the frame's factors and gravity, swimming and the drop-dash, the
// landing and take-off windows, the attack's timing and the charged spin, the
// horizontal input, the turn and the pose, and the paused branch with the
// ground-pound freeze and the piggyback throw.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/objects/player/oPlayerBatcher.h"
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
// The landing ends the freeze, as the real one does.
KWL_ROUTINE_NAMED(onfootmovetest_player_GroundPoundLanding, "onfootmovetest_player_GroundPoundLanding", 0) {
    g_moveCalls->push_back("player_GroundPoundLanding");
    global[g::player_PauseFrames][self[player]] = 0;
}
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
        // The collision lists the whole movement's collision step fills.
        for (auto each : frame->With(p)) frame->Call(collision_Lists, 0, 0);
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
    // Out of the warp the factors are taken again (the rest of the movement
    // is the speed model's, tested with it).
    calls.clear();
    SetState(0);
    step->MovementFactors();
    EXPECT_FALSE(Called("player_WarpMovement"));
    EXPECT_EQ(V(p, gravity_Strength), kGravity);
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
// A partner destroyed earlier in the frame hands nothing back: nothing of it
// is read, nothing reported, and the step goes on to the landing window.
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
    step->inCutscene = 0;
    Of(p)[check_ONGROUND] = 1;
    Of(p)[isTrapdoor] = 9;
    frame->Call(fn::instance_destroy, partner);
    const int reports = Error_ReportCount();
    step->GroundContact();
    EXPECT_EQ(Error_ReportCount(), reports) << Error_LastText();
    EXPECT_EQ(Count("tradeControl"), 1);
    EXPECT_EQ(V(p, isTrapdoor), 5);
}

// ---- attack timing and the charged spin ----

// A ground attack ends after its window, or after three quarters of it once
// its animation has wrapped, handing on half the walk and run.
TEST_F(PlayerOnFootMove, GroundAttackEnds) {
    struct Case {
        double frames, imageIndex, state;
    } cases[] = {
        {19, 3, 1}, {20, 3, 0}, {14, 0, 1}, {15, 0.5, 0}, {15, 1, 1},
    };
    for (const Case& c : cases) {
        SetState(1);
        Of(p)[buffer_Attack] = c.frames - 1;
        Of(p)[image_index] = c.imageIndex;
        Of(p)[accel_Move] = 2;
        Of(p)[accel_Attack] = 0.4;
        Of(p)[object_Direction] = -1;
        step->AttackTiming();
        EXPECT_EQ(V(p, state), c.state) << c.frames << " " << c.imageIndex;
        if (c.state == 0) {
            EXPECT_EQ(V(p, accel_Move), 1);
            EXPECT_NEAR(V(p, accel_Attack), (0.4 - 0.15) * 0.75, 1e-9);
            EXPECT_EQ(V(p, wasAttacking), 10);
            EXPECT_EQ(V(p, buffer_Attack), 20);
        } else {
            EXPECT_NEAR(V(p, accel_Attack), 0.25, 1e-9);  // pushed the way it faces
        }
    }
    // No push on the sticky floor, nor beyond the top attack speed.
    for (double sticky : {1.0, 0.0}) {
        SetState(1);
        Of(p)[substate_STICKY_FLOOR] = sticky;
        Of(p)[accel_Attack] = sticky != 0 ? 0.4 : 1;
        step->AttackTiming();
        EXPECT_EQ(V(p, accel_Attack), sticky != 0 ? 0.4 : 1);
    }
}

// In the air the attack count climbs to 3 and holds there, 4 and 5 hold,
// 6 or more (or falling faster than 3) turns into the aerial attack.
TEST_F(PlayerOnFootMove, AirAttackCount) {
    struct Case {
        double frames, speedV, after, state;
    } cases[] = {
        {0, 0, 1, 1}, {2, 3, 3, 1}, {3, 0, 3, 1}, {4, 0, 4, 1}, {5, -2, 5, 1}, {6, 0, 6, 2}, {0, 3.5, 6, 2},
    };
    for (const Case& c : cases) {
        SetState(1);
        Of(p)[onGround] = 0;
        Of(p)[buffer_Attack] = c.frames;
        Of(p)[speed_V] = c.speedV;
        step->AttackTiming();
        EXPECT_EQ(V(p, buffer_Attack), c.after) << c.frames << " " << c.speedV;
        EXPECT_EQ(V(p, state), c.state) << c.frames << " " << c.speedV;
    }
}

// The duck holding attack charges for 24 frames (15 when hasty), then spins;
// the turtle never charges; letting go clears the charge.
TEST_F(PlayerOnFootMove, ChargeStartsTheSpin) {
    struct Case {
        double duck, hasty;
        int frames;
    } cases[] = {{1, 0, 24}, {1, 1, 15}};
    for (const Case& c : cases) {
        SetState(1);
        Of(p)[isDuck] = c.duck;
        Of(p)[isHasty] = c.hasty;
        Of(p)[act_Attack] = 1;
        Of(p)[hold_Attack_Charge] = 0;
        Of(p)[hold_Attack_Charge_Lock] = 0;
        Of(p)[image_index] = 3;
        for (int n = 1; n < c.frames; ++n) {
            Of(p)[buffer_Attack] = 0;
            step->AttackTiming();
            ASSERT_EQ(V(p, state), 1) << n;
        }
        EXPECT_EQ(V(p, hold_Attack_Charge), c.frames - 1);
        step->AttackTiming();
        EXPECT_EQ(V(p, state), 3);
        EXPECT_EQ(V(p, hold_Attack_Charge), 9999);
        EXPECT_EQ(V(p, hold_Attack_Charge_Lock), 1);
        EXPECT_EQ(Count("sfx 97"), 1);
        // Leaving the attack state clears the smear; the spin's next frame
        // sets it for good.
        step->AttackTiming();
        EXPECT_EQ(V(p, state), 3);
        EXPECT_EQ(V(p, isSmearing), 1);
        calls.clear();
    }
    SetState(1);
    Of(p)[isDuck] = 0;
    Of(p)[hold_Attack_Charge] = 5;
    Of(p)[hold_Attack_Charge_Lock] = 0;
    step->AttackTiming();
    EXPECT_EQ(V(p, hold_Attack_Charge), 5);
    Of(p)[act_Attack] = 0;
    Of(p)[hold_Attack_Charge_Lock] = 1;
    step->AttackTiming();
    EXPECT_EQ(V(p, hold_Attack_Charge), 0);
    EXPECT_EQ(V(p, hold_Attack_Charge_Lock), 0);
}

// Spinning slows every speed (0.95 on the ground, 0.975 in the air, a rest
// below 0.05 cut to 0); letting go, or a fresh jump, releases it into a lunge
// turned to the held direction; a jump on its lock does not.
TEST_F(PlayerOnFootMove, SpinSlowsAndReleases) {
    struct Friction {
        double onGround, factor;
    } frictions[] = {{1, 0.95}, {0, 0.975}};
    for (const Friction& f : frictions) {
        Of(p)[isDuck] = 1;
        Of(p)[act_Attack] = 1;
        Of(p)[hold_Attack_Charge] = 9999;
        SetState(3);
        Of(p)[onGround] = f.onGround;
        Of(p)[accel_Move] = 2;
        Of(p)[accel_Run] = -1;
        Of(p)[accel_Attack] = 0.05;
        Of(p)[accel_DropDash] = 4;
        Of(p)[speed_V] = 0;
        step->AttackTiming();
        EXPECT_EQ(V(p, state), 3);
        EXPECT_NEAR(V(p, accel_Move), 2 * f.factor, 1e-9);
        EXPECT_NEAR(V(p, accel_Run), -f.factor, 1e-9);
        EXPECT_EQ(V(p, accel_Attack), 0);
        EXPECT_NEAR(V(p, accel_DropDash), 4 * f.factor, 1e-9);
    }
    struct Release {
        double attack, jump, jumpLock;
        bool releases;
    } releases[] = {{1, 1, 1, false}, {1, 0, 0, false}, {1, 1, 0, true}, {0, 0, 0, true}};
    for (const Release& r : releases) {
        calls.clear();
        Of(p)[hold_Attack_Charge] = 9999;
        SetState(3);
        Of(p)[act_Attack] = r.attack;
        Of(p)[act_Jump] = r.jump;
        Of(p)[hold_Jump_Lock] = r.jumpLock;
        Of(p)[speed_H] = 3;
        Of(p)[object_Direction] = 1;
        Of(p)[image_xscale] = 1;
        step->move_H = -1;
        step->AttackTiming();
        EXPECT_EQ(V(p, state), r.releases ? 1 : 3) << r.attack << r.jump << r.jumpLock;
        EXPECT_EQ(Called("action_Attack_Success"), r.releases);
        EXPECT_EQ(Called("sfx 347"), r.releases);
        if (r.releases) {
            EXPECT_EQ(V(p, speed_H), 0);
            EXPECT_EQ(V(p, object_Direction), -1);
            EXPECT_EQ(V(p, image_xscale), -1);
            EXPECT_EQ(V(p, state_ATTACK_SPIN_REMAINING), 0);
        }
        // A held jump keeps its lock; a released one is reset.
        EXPECT_EQ(V(p, hold_Jump_Lock), r.jump != 0 ? r.jumpLock : 0);
    }
}

// The other base states' per-frame duties: climbing, knock-back and the hook.
TEST_F(PlayerOnFootMove, ClimbKnockBackAndHookDuties) {
    SetState(11);
    Of(p)[flag_Glide] = 0;
    Of(p)[buffer_DropDash] = 4;
    Of(p)[squish_XScale] = 1.3;
    step->AttackTiming();
    EXPECT_EQ(V(p, flag_Glide), 1);
    EXPECT_EQ(V(p, buffer_DropDash), 0);
    EXPECT_EQ(V(p, squish_XScale), 1);
    SetState(19);
    Of(p)[onGround] = 0;
    Of(p)[speed_V] = 2;
    Of(p)[accel_Move] = 2;
    step->AttackTiming();
    EXPECT_EQ(V(p, onGround), 1);
    EXPECT_EQ(V(p, speed_V), 0);
    EXPECT_EQ(V(p, accel_Move), 0);
    SetState(16);
    Of(p)[flag_Glide] = 1;
    step->AttackTiming();
    EXPECT_EQ(V(p, flag_Glide), 0);
}

// ---- horizontal input ----

// The move direction: the input, the facing under the always-running rule
// (which also forbids ducking), none while pushing against a wall, the speed's
// sign in a cutscene and in the bucket's current.
TEST_F(PlayerOnFootMove, MoveDirection) {
    struct Case {
        const char* what;
        double moveH, allowMove, chaos, wall, cutscene, drift, onGround, inBucket, speedSign;
        double direction, forced;
    } cases[] = {
        {"input", -1, 1, 0, 0, 0, 0, 1, 0, 1, -1, 0},
        {"no input", 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0},
        {"always running", 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0},
        {"pushing a wall", 1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0},
        {"cutscene", -1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1},
        {"cutscene standing", -1, 1, 0, 0, 1, 0, 1, 0, 0, 0, 1},
        {"current in the air", -1, 1, 0, 0, 0, 2, 0, 0, 1, 1, 1},
        {"current in the bucket", 0, 0, 0, 0, 0, 2, 1, 1, -1, -1, 1},
        {"current on the ground", -1, 1, 0, 0, 0, 2, 1, 0, 1, -1, 0},
    };
    for (const Case& c : cases) {
        modifiers.clear();
        if (c.chaos != 0) modifiers.insert(55);
        Val wall = c.wall != 0 ? Under(1181, 2) : Val(-4);
        if (c.wall != 0) {
            Of(wall)[collisionType] = 0;
            Of(wall)[ignoreMount] = 0;
        }
        Of(p)[list_collisionLister] = frame->Call(fn::ds_list_create);
        Of(p)[state_MOUNT_ID] = -4;
        Of(p)[substate_PUSHING] = 0;
        Of(p)[object_Direction] = 1;
        Of(p)[onGround] = c.onGround;
        Of(p)[speed_H] = 0;
        step->move_H = c.moveH;
        step->allow_Move = c.allowMove;
        step->allow_Duck = 1;
        step->inCutscene = c.cutscene;
        step->bucketActive = 1;
        step->waterDriftH = c.drift;
        step->inBucket = c.inBucket;
        step->sign_SpeedH = c.speedSign;
        step->forcedMove = 0;
        step->HorizontalInput();
        EXPECT_EQ(V(p, move_Direction_H), c.direction) << c.what;
        EXPECT_EQ(L(step->forcedMove), c.forced) << c.what;
        EXPECT_EQ(IsTrue(step->allow_Duck), c.chaos == 0) << c.what;
        EXPECT_NEAR(L(step->move_Scaled), c.direction * 0.3, 1e-9) << c.what;
        if (c.wall != 0) frame->Call(fn::instance_destroy, wall);
    }
}

// The move hold counts to 1 and stays there unless the forced piggyback
// holds the frame; no input clears it.
TEST_F(PlayerOnFootMove, MoveHoldAndCountDowns) {
    step->move_H = 1;
    step->allow_Move = 1;
    Of(p)[wasClimbing_H] = 3;
    Of(p)[cooldown_ClimbingSwitch] = 0;
    Of(p)[list_collisionLister] = frame->Call(fn::ds_list_create);
    Of(p)[state_MOUNT_ID] = -4;
    for (int n = 0; n < 3; ++n) step->HorizontalInput();
    EXPECT_EQ(V(p, hold_Move_Lock), 1);
    EXPECT_EQ(V(p, wasClimbing_H), 0);
    EXPECT_EQ(V(p, cooldown_ClimbingSwitch), 0);
    Of(p)[force_Piggyback] = 1;
    step->HorizontalInput();
    EXPECT_EQ(V(p, hold_Move_Lock), 2);
    step->allow_Move = 0;
    step->move_H = 0;
    step->HorizontalInput();
    EXPECT_EQ(V(p, hold_Move_Lock), 0);
}

// Steering against a cannon's momentum brakes it by a quarter; below 0.5 it
// is dropped. The partner-throw counter stops at 1, and the rising turtle's
// is cleared once it falls.
TEST_F(PlayerOnFootMove, CannonInertiaAndThrowCounter) {
    Of(p)[cannon_Inertia_H] = 0.6;
    step->move_H = -1;
    step->allow_Move = 1;
    Of(p)[list_collisionLister] = frame->Call(fn::ds_list_create);
    Of(p)[state_MOUNT_ID] = -4;
    step->HorizontalInput();
    EXPECT_NEAR(V(p, cannon_Inertia_H), 0.45, 1e-9);
    step->HorizontalInput();
    EXPECT_EQ(V(p, cannon_Inertia_H), 0);
    Of(p)[cannon_Inertia_H] = 0.6;
    step->move_H = 1;
    step->HorizontalInput();
    EXPECT_EQ(V(p, cannon_Inertia_H), 0.6);

    struct Case {
        double turtle, speedV, companion, before, after;
    } cases[] = {
        {0, 0, 1, 3, 2}, {0, 0, 1, 1, 1}, {0, 0, 0, 3, 3}, {1, 0, 1, 3, 0}, {1, -1, 1, 3, 2},
    };
    for (const Case& c : cases) {
        Of(p)[isTurtle] = c.turtle;
        Of(p)[speed_V] = c.speedV;
        Of(p)[hasCompanion] = c.companion;
        Of(p)[substate_THROW_PLAYER] = c.before;
        step->HorizontalInput();
        EXPECT_EQ(V(p, substate_THROW_PLAYER), c.after) << c.turtle << c.speedV << c.companion << c.before;
    }
}

// Releasing a down-bound ground pound while walking unlocks it.
TEST_F(PlayerOnFootMove, GroundPoundOnDownUnlocks) {
    Of(p)[move_Direction_H] = 1;
    Of(p)[act_GroundPound] = 1;
    Of(p)[hold_GroundPound_Lock] = 1;
    step->groundPoundOnDown = 1;
    step->HorizontalInput();
    EXPECT_EQ(V(p, hold_GroundPound_Lock), 0);
    EXPECT_EQ(V(p, move_Direction_H), 0);
}

// ---- turning, pose and idle ----

// A turn starts when the walking direction differs from the facing (state 12
// also on release after a held move) and shows the pose after the base pose
// for four frames without looping.
TEST_F(PlayerOnFootMove, TurningPoses) {
    struct Case {
        double state, direction, facing, moveLock, pose;
        double turning, sprite;
    } cases[] = {
        {0, -1, 1, 0, 72, 3, 36}, {0, 0, 1, 0, 72, 0, 72}, {0, 1, 1, 0, 72, 0, 72}, {12, 0, 1, 1, 9, 3, 10},
        {12, 0, 1, 0, 9, 0, 9},   {0, -1, 1, 0, 63, 3, 62}, {0, -1, 1, 0, 20, 3, 21}, {0, 1, -1, 0, 13, 3, 36},
    };
    for (const Case& c : cases) {
        Of(p)[isTurning] = 0;
        Of(p)[state] = c.state;
        Of(p)[move_Direction_H] = c.direction;
        Of(p)[object_Direction] = c.facing;
        Of(p)[hold_Move_Lock] = c.moveLock;
        g_movePose = c.pose;
        step->TurnAndPose();
        EXPECT_EQ(V(p, isTurning), c.turning) << c.state << " " << c.direction << " " << c.pose;
        EXPECT_EQ(V(p, object_Sprite), c.sprite) << c.state << " " << c.direction << " " << c.pose;
        EXPECT_EQ(V(p, sprite_Loop), c.turning != 0 ? 0 : 1);
    }
    // The turn runs out after four frames.
    Of(p)[state] = 0;
    Of(p)[move_Direction_H] = 0;
    Of(p)[isTurning] = 4;
    g_movePose = 35;
    for (int n = 0; n < 4; ++n) step->TurnAndPose();
    EXPECT_EQ(V(p, isTurning), 0);
    step->TurnAndPose();
    EXPECT_EQ(V(p, object_Sprite), 35);
}

// Two cycles of the stand bring the idle pose (91 on the sticky floor); the
// standing and idle poses keep the idle count, every other pose clears it.
TEST_F(PlayerOnFootMove, IdlePoses) {
    struct Case {
        double pose, idle, sticky, sprite, idleAfter;
    } cases[] = {
        {35, 1, 0, 35, 1}, {35, 2, 0, 90, 2}, {35, 2, 1, 91, 2}, {90, 1, 0, 90, 1},
        {91, 3, 0, 91, 3}, {40, 4, 0, 40, 4}, {72, 4, 0, 72, 0},
    };
    for (const Case& c : cases) {
        Of(p)[state] = 0;
        Of(p)[idleTimer] = c.idle;
        Of(p)[substate_STICKY_FLOOR] = c.sticky;
        g_movePose = c.pose;
        step->TurnAndPose();
        EXPECT_EQ(V(p, object_Sprite), c.sprite) << c.pose << " " << c.idle;
        EXPECT_EQ(V(p, idleTimer), c.idleAfter) << c.pose << " " << c.idle;
    }
}

// A fresh stand on ice or in settled snow breathes a cloud on the 181st
// qualifying frame, then restarts the count at 1 to 60; half-settled snow
// gives none.
TEST_F(PlayerOnFootMove, BreathClouds) {
    auto clouds = [&] { return Real(frame->Call(instance_number, Obj(304))); };
    struct Case {
        double ice, snow;
        bool breathes;
    } cases[] = {{1, 0, true}, {0, 1, true}, {0, 0.5, false}, {0, 0, false}};
    for (const Case& c : cases) {
        for (auto each : frame->With(Obj(304))) frame->Call(fn::instance_destroy);
        Of(p)[onIce] = c.ice;
        global[g::weather_Snow] = c.snow;
        Of(p)[breathTimer] = 0;
        Of(p)[idleTimer] = 0;
        Of(p)[isTurtle] = 1;
        Of(p)[object_Direction] = -1;
        g_movePose = 35;
        for (int n = 0; n < 180; ++n) step->TurnAndPose();
        EXPECT_EQ(clouds(), 0) << c.ice << " " << c.snow;
        EXPECT_EQ(V(p, breathTimer), c.breathes ? 180 : 0);
        step->TurnAndPose();
        EXPECT_EQ(clouds(), c.breathes ? 1 : 0) << c.ice << " " << c.snow;
        if (!c.breathes) continue;
        EXPECT_GE(V(p, breathTimer), 1);
        EXPECT_LE(V(p, breathTimer), 60);
        for (auto cloud : frame->With(Obj(304))) {
            EXPECT_EQ(Real(cloud[x]), 97);
            EXPECT_EQ(Real(cloud[y]), 103);
            EXPECT_EQ(Real(cloud[image_xscale]), -1);
            EXPECT_EQ(Real(cloud[image_alpha]), 0.7f);
        }
    }
    // Only a fresh stand breathes.
    Of(p)[onIce] = 1;
    Of(p)[idleTimer] = 1;
    Of(p)[breathTimer] = 5;
    step->TurnAndPose();
    EXPECT_EQ(V(p, breathTimer), 5);
}

// ---- the paused branch ----

// Frozen at the top of a ground pound: on a spawned platform or a moving
// platform the pound lands at once (not while the platform's time-out runs);
// elsewhere the freeze's last frame plays the dive.
TEST_F(PlayerOnFootMove, PausedGroundPound) {
    SetState(21);
    struct Case {
        const char* what;
        bool spawned;
        double moving, timeOut, frames;
        bool lands, dives;
    } cases[] = {
        {"spawned platform", true, 0, 0, 5, true, false},
        {"moving platform", false, 1, 0, 5, true, false},
        {"moving, timed out", false, 1, 3, 5, false, false},
        {"freeze", false, 0, 0, 5, false, false},
        {"last frame", false, 0, 0, 1, false, true},
    };
    for (const Case& c : cases) {
        calls.clear();
        Val platform = -4;
        if (c.spawned) {
            platform = Under(1211, 0, 12);
            Of(platform)[isSpawned] = 1;
        }
        Of(p)[onMovingPlatform] = c.moving;
        Of(p)[onMovingPlatform_TimeOut] = c.timeOut;
        Of(p)[speed_V] = 4;
        Of(p)[challenge_StarSpeed] = 7;
        global[g::player_PauseFrames][0] = c.frames;
        step->OnFootPaused();
        EXPECT_EQ(Called("player_GroundPoundLanding"), c.lands) << c.what;
        EXPECT_EQ(V(p, speed_V), c.lands ? 0 : 4) << c.what;
        EXPECT_EQ(Called("sfx 347"), c.dives) << c.what;
        EXPECT_EQ(V(p, challenge_StarSpeed), c.dives ? 0 : 7) << c.what;
        if (c.dives) EXPECT_EQ(Real(global[g::player_PauseFrames][0]), 0) << c.what;
        if (c.spawned) frame->Call(fn::instance_destroy, platform);
    }
}

// An animating player in the air has its actions locked; released partner
// buttons lose their buffers.
TEST_F(PlayerOnFootMove, PausedAnimationKeepsBuffers) {
    Of(p)[isAnimating] = 1;
    Of(p)[onGround] = 0;
    Of(p)[buffer_Piggyback] = 3;
    Of(p)[buffer_TagTeam] = 3;
    Of(p)[act_TagTeam] = 1;
    step->OnFootPaused();
    EXPECT_EQ(V(p, hold_Attack_Lock), 1);
    EXPECT_EQ(V(p, buffer_Piggyback), 0);
    EXPECT_EQ(V(p, buffer_TagTeam), 3);
}

class PiggybackThrow : public PlayerOnFootMove {
protected:
    void SetUp() override {
        PlayerOnFootMove::SetUp();
        if (HasFatalFailure()) return;
        partner = Player(100, 84, 1);
        Of(partner)[throw_Duration] = 5;
        Of(partner)[state_MOUNT_ID] = -4;
        Of(p)[otherPlayer] = partner;
        Of(p)[list_collisionLister] = frame->Call(fn::ds_list_create);
        Of(p)[state_MOUNT_ID] = -4;
        Of(p)[pause_Piggyback_Throw] = 15;
        SetState(26);
    }
    // The throw's frames from 15 down to the given count.
    void ThrowTo(int t) {
        while (V(p, pause_Piggyback_Throw) > t) step->OnFootPaused();
    }
    Val partner;
};

// The throw's sound on its first frame (by character), the targets' pause
// lifted on the fifth, and the duck's jump lock cleared while jump is up.
TEST_F(PiggybackThrow, SoundPauseAndJumpLock) {
    Of(p)[isDuck] = 1;
    Of(p)[hold_Jump_Lock] = 1;
    ThrowTo(14);
    EXPECT_TRUE(Called("sfx 333"));
    EXPECT_FALSE(Called("sfx 334"));
    EXPECT_EQ(V(p, hold_Jump_Lock), 0);
    EXPECT_EQ(V(partner, throw_Duration), 5);
    ThrowTo(10);
    EXPECT_EQ(V(partner, throw_Duration), 0);
}

// Standing in a bucket the pair is lifted 1 pixel a frame from t = 6 to 0,
// half as much while the ridden bucket sinks; the duck throws the partner at
// 0, its effect skipped while the cooldown runs.
TEST_F(PiggybackThrow, DuckLiftsOutOfTheBucketAndThrows) {
    // A bucket the player only touches, riding none, counts as still.
    struct Case {
        double sinking, cooldown, lift;
        bool rides;
    } cases[] = {{0, 0, 7, true}, {1, 3, 3.5, true}, {1, 0, 7, false}};
    for (const Case& c : cases) {
        calls.clear();
        Val bucket = Under(220);
        Of(bucket)[speed_V] = c.sinking;
        Of(p)[state_BUCKET_ID] = c.rides ? bucket : Val(-4);
        Of(p)[pause_Piggyback_Throw] = 7;
        Of(p)[isDuck] = 1;
        Of(p)[y] = 100;
        Of(partner)[y] = 84;
        Of(partner)[direction_V] = -1;
        Of(p)[flag_Glide] = 1;
        ThrowTo(1);
        Of(p)[effect_Cooldown] = c.cooldown;
        Of(p)[state] = 26;
        step->OnFootPaused();
        EXPECT_EQ(V(p, y), 100 - c.lift) << c.sinking;
        EXPECT_EQ(V(partner, y), 84 - c.lift) << c.sinking;
        EXPECT_EQ(Count("action_Throw"), 1);
        EXPECT_EQ(V(p, flag_Glide), c.cooldown == 0 ? 0 : 1);
        EXPECT_EQ(V(partner, direction_V), c.cooldown == 0 ? 1 : -1);
        EXPECT_EQ(V(p, substate_THROW_PLAYER), 10);
        EXPECT_EQ(V(p, pause_Piggyback_Throw), 0);
        frame->Call(fn::instance_destroy, bucket);
    }
    // A spent throw does nothing more.
    calls.clear();
    step->OnFootPaused();
    EXPECT_EQ(Count("action_Throw"), 0);
}

// The turtle rises 5 + (t - 2) * 0.3 pixels a frame from t = 6 to 0, sinks
// 0.25 under a low ceiling, and at 0 launches itself upright out of the water.
TEST_F(PiggybackThrow, TurtleRisesAndLaunches) {
    Of(p)[isTurtle] = 1;
    Of(p)[effect_Cooldown] = 99;
    ThrowTo(7);
    step->OnFootPaused();
    EXPECT_NEAR(V(p, y), 100 - 6.2, 1e-4);  // positions are kept as floats
    Val ceiling = Under(1133, 0, -12);
    Of(p)[y] = 100;
    step->OnFootPaused();
    EXPECT_EQ(V(p, y), 100.25);
    frame->Call(fn::instance_destroy, ceiling);
    Of(p)[direction_V] = -1;
    Of(p)[state_SWIM_ID] = 5;
    ThrowTo(0);
    EXPECT_EQ(V(p, state), 4);
    EXPECT_EQ(V(p, direction_V), 1);
    EXPECT_EQ(V(p, onGround), 0);
    EXPECT_EQ(V(p, state_SWIM_ID), -4);
    EXPECT_EQ(V(p, substate_THROW_PLAYER), 10);
    EXPECT_EQ(Count("action_Throw"), 0);
}

}  // namespace
