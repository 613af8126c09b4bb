// The middle of the on-foot movement of the player batcher on one player:
// the horizontal speed model, the action and jump dispatch, the vertical
// motion with the kill plane and the partner actions. The scripts the
// movement calls are recorders, so each test sees the calls in order and the
// speeds as the model alone leaves them.
#include <stdio.h>

#include <deque>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "game/objects/player/oPlayerBatcher.h"
#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"

namespace {

// The calls heard, in order, as name(arguments), "u" for undefined, with
// @n after the calls whose player matters.
std::vector<std::string>* g_heard = nullptr;
// What a recorder answers: the front of its queue, the last one repeating.
std::map<std::string, std::deque<Val>>* g_answers = nullptr;

using gametest::DescribeCall;

void Hear(kwl::Frame& f, const char* name, bool who, bool logged = true) {
    if (logged) {
        std::string call = DescribeCall(name, f);
        if (who) call += "@" + std::to_string(ToInt(f.self[player]));
        g_heard->push_back(call);
    }
    auto answer = g_answers->find(name);
    if (answer == g_answers->end() || answer->second.empty()) return;
    f.Return(answer->second.front());
    if (answer->second.size() > 1) answer->second.pop_front();
}

}  // namespace

#define SPEED_RECORDER(name, who)                                    \
    KWL_ROUTINE_NAMED(speedtest_##name, "speedtest_" #name, 0) {     \
        Hear(*this, #name, who);                                     \
    }

SPEED_RECORDER(check_State_BUCKET, false)
SPEED_RECORDER(effect_DirectionChange, false)
SPEED_RECORDER(reset_Walk, false)
SPEED_RECORDER(pause_Target, false)
SPEED_RECORDER(set_State, false)
SPEED_RECORDER(player_CeilingDrop, true)
SPEED_RECORDER(action_Attack, false)
SPEED_RECORDER(action_Glide, false)
SPEED_RECORDER(set_State_Conditionally, false)
SPEED_RECORDER(collision_Lister, false)
SPEED_RECORDER(player_AddSmear, false)
SPEED_RECORDER(reset_Attack, false)
SPEED_RECORDER(reset_Fired, false)
SPEED_RECORDER(sfx_Play, false)
SPEED_RECORDER(canNoLonger, false)
SPEED_RECORDER(gamepad_Vibrate, false)
// The chaos modifiers are asked, not heard.
KWL_ROUTINE_NAMED(speedtest_modifier_Check, "speedtest_modifier_Check", 0) {
    Hear(*this, "modifier_Check", false, false);
}
SPEED_RECORDER(effect_Jump, false)
SPEED_RECORDER(action_Jump_Add, false)
SPEED_RECORDER(player_ShellJump, false)
SPEED_RECORDER(collision_Actor, false)
SPEED_RECORDER(player_KillPlane, false)
SPEED_RECORDER(player_Damage, false)
SPEED_RECORDER(action_Attack_Success, true)
SPEED_RECORDER(inView, false)
SPEED_RECORDER(outOfBounds, false)
SPEED_RECORDER(player_WarpToOtherPlayer, true)
SPEED_RECORDER(tradeControl, false)
SPEED_RECORDER(player_Animation, false)
SPEED_RECORDER(animation_PlayerCoordinates, false)
SPEED_RECORDER(effect, false)
SPEED_RECORDER(action_TagTeam, false)

// The jump starter keeps its contract: a player neither swimming nor in a
// ground pound goes to state 24.
KWL_ROUTINE_NAMED(speedtest_action_Jump, "speedtest_action_Jump", 0) {
    Hear(*this, "action_Jump", false);
    if (Ne(self[baseState], 34) && Ne(self[baseState], 21)) {
        self[state] = 24;
        self[baseState] = 24;
    }
}

// The facing setter keeps its contract: the first argument, when given,
// becomes the facing.
KWL_ROUTINE_NAMED(speedtest_set_Direction, "speedtest_set_Direction", 0) {
    Hear(*this, "set_Direction", false);
    if (argc() > 0 && !IsUndefined(arg(0))) self[object_Direction] = arg(0);
}

namespace {

using gametest::ScriptSwap;

constexpr int32_t kClimbable = 1248;
constexpr int32_t kStickySurface = 1127;
constexpr double kGravity = 0.25;

class PlayerOnFootSpeed : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        g_heard = &heard;
        g_answers = &answers;
        struct Pair {
            kwl::Script* script;
            KwlRoutine recorder;
        } pairs[] = {
            {&check_State_BUCKET, speedtest_check_State_BUCKET},
            {&effect_DirectionChange, speedtest_effect_DirectionChange},
            {&reset_Walk, speedtest_reset_Walk},
            {&pause_Target, speedtest_pause_Target},
            {&action_Jump, speedtest_action_Jump},
            {&set_State, speedtest_set_State},
            {&player_CeilingDrop, speedtest_player_CeilingDrop},
            {&action_Attack, speedtest_action_Attack},
            {&action_Glide, speedtest_action_Glide},
            {&set_State_Conditionally, speedtest_set_State_Conditionally},
            {&collision_Lister, speedtest_collision_Lister},
            {&player_AddSmear, speedtest_player_AddSmear},
            {&reset_Attack, speedtest_reset_Attack},
            {&reset_Fired, speedtest_reset_Fired},
            {&sfx_Play, speedtest_sfx_Play},
            {&canNoLonger, speedtest_canNoLonger},
            {&gamepad_Vibrate, speedtest_gamepad_Vibrate},
            {&set_Direction, speedtest_set_Direction},
            {&modifier_Check, speedtest_modifier_Check},
            {&effect_Jump, speedtest_effect_Jump},
            {&action_Jump_Add, speedtest_action_Jump_Add},
            {&player_ShellJump, speedtest_player_ShellJump},
            {&collision_Actor, speedtest_collision_Actor},
            {&player_KillPlane, speedtest_player_KillPlane},
            {&player_Damage, speedtest_player_Damage},
            {&action_Attack_Success, speedtest_action_Attack_Success},
            {&inView, speedtest_inView},
            {&outOfBounds, speedtest_outOfBounds},
            {&player_WarpToOtherPlayer, speedtest_player_WarpToOtherPlayer},
            {&tradeControl, speedtest_tradeControl},
            {&player_Animation, speedtest_player_Animation},
            {&animation_PlayerCoordinates, speedtest_animation_PlayerCoordinates},
            {&effect, speedtest_effect},
            {&action_TagTeam, speedtest_action_TagTeam},
        };
        for (const Pair& pair : pairs) swaps.emplace_back(std::make_unique<ScriptSwap>(*pair.script, pair.recorder));
        // Nothing in a bucket or under a platform, nothing below the kill
        // plane, the player in view, no chaos modifier on.
        Answer("check_State_BUCKET", {0});
        Answer("collision_Lister", {-1});
        Answer("player_KillPlane", {9999});
        Answer("inView", {1});
        Answer("outOfBounds", {0});
        Answer("modifier_Check", {-1});
        Answer("sfx_Play", {-1});

        global[g::frameCount_Room] = 100;
        global[g::room_JustStarted] = 0;
        global[g::activeBucket] = 0;
        global[g::option_Assist_Infinite_Jump] = 0;
        global[g::cutscene] = 0;
        global[g::stageType] = 1;
        global[g::array_Events][0] = 0;
        for (int i = 1; i >= 0; --i) {
            global[g::player_PauseFrames][i] = 0;
            global[g::player_Active][i] = 1;
        }
        batcher = Create(0, 0, game::assets::oInstanceBatcher_Player);
        p = OnFoot(100, 100, 0);
        q = OnFoot(300, 100, 1);
        Of(p)[otherPlayer] = q;
        Of(q)[otherPlayer] = p;
        Of(p)[isDuck] = 1;
        Of(q)[isTurtle] = 1;

        step = std::make_unique<PlayerBatcherStep>();
        for (auto each : frame->With(p)) step->EnterEvent("speedtest", frame->selfObject(), Instance(batcher));
        for (Val* local : {&step->allow_Attack, &step->allow_Duck, &step->allow_Attack_GroundPound,
                           &step->allow_Glide, &step->allow_GroundPound, &step->allow_Jump, &step->allow_Piggyback,
                           &step->allow_PartnerCall, &step->allow_TagTeam, &step->allow_PiggybackAttack,
                           &step->allow_WarpToPartner, &step->move_H, &step->move_V, &step->inBucket,
                           &step->onConveyor, &step->inCutscene, &step->waterDriftH, &step->allPaused,
                           &step->playerDepth, &step->turnAgainstInertia}) {
            *local = 0;
        }
        step->allow_Gravity = 1;
        Movement();
        heard.clear();
    }
    void TearDown() override {
        step.reset();
        swaps.clear();
        answers.clear();
        g_heard = nullptr;
        g_answers = nullptr;
        Stage::TearDown();
    }
    ZBObjectBase* Instance(const Val& inst) {
        for (auto each : frame->With(inst)) return frame->selfObject();
        return nullptr;
    }
    void Answer(const std::string& name, std::initializer_list<double> values) {
        std::deque<Val>& queue = answers[name];
        queue.clear();
        for (double v : values) queue.emplace_back(v);
    }
    // A standing player on foot, upright, facing right, with the variables
    // the movement reads at rest.
    Val OnFoot(double x, double y, int number) {
        Val inst = Player(x, y, number);
        for (kwl::Var* v : {&force_Piggyback, &onIce, &lock_Direction_H, &move_Direction_H, &substate_STICKY_FLOOR,
                            &wasClimbing_V, &wasClimbing_H, &act_Down, &act_Up, &speed_Climb_Add_Run, &isDuck,
                            &isTurtle, &buffer_Attack, &wasGroundPounding, &collisionPause, &flag_AttackJump,
                            &hold_Jump_Lock, &hold_Attack_Lock, &substate_THROW_PLAYER, &hold_TagTeam_Lock,
                            &buffer_TagTeam, &hold_Piggyback_Lock, &buffer_Piggyback, &animation_Counter_1,
                            &animation_Counter_2, &isExposed, &image_index, &speed_Jump_Add_Run, &cannon_Inertia_H}) {
            Of(inst)[*v] = 0;
        }
        Of(inst)[onGround] = 1;
        Of(inst)[object_Direction] = 1;
        Of(inst)[direction_V] = 1;
        Of(inst)[gravity_Strength] = kGravity;
        Of(inst)[gravity_Direction] = 1;
        Of(inst)[wasClimbing_H_to_V] = 10;
        Of(inst)[wasClimbing_H_Window] = 20;
        Of(inst)[speed_Glide] = 0.81;
        Of(inst)[speed_Swim] = 1.08;
        Of(inst)[maxSpeed_Fall] = 4.1;
        Of(inst)[accel_Attack_Max] = 1;
        Of(inst)[fire_Distance_Max] = 40;
        Of(inst)[object_Width] = 16;
        Of(inst)[squish_XScale] = 1;
        Of(inst)[sfx_Action] = -1;
        Of(inst)[activePlayers] = 1;
        Of(inst)[state_MOUNT_ID] = -4;
        Of(inst)[image_yscale] = 1;
        return inst;
    }
    // What the earlier steps of the frame hand the model: the signs and
    // magnitudes taken at the start of the movement and the scaled input.
    void Movement() {
        step->sign_AccelMove = frame->Call(fn::sign, Of(p)[accel_Move]);
        step->abs_AccelDeflect = frame->Call(fn::abs, Of(p)[accel_Deflect]);
        step->sign_SpeedH = frame->Call(fn::sign, Of(p)[speed_H]);
        step->sign_SpeedV = frame->Call(fn::sign, Of(p)[speed_V]);
        step->move_Scaled = Of(p)[move_Direction_H] * 0.3;
        step->speedFactor_H = 1;
        step->jumpFactor = 1;
        step->forcedMove = 0;
    }
    // One frame of the model with the horizontal input held (and followed).
    void Frame(double input) {
        step->move_H = input;
        Of(p)[move_Direction_H] = input;
        Movement();
        step->OnFootSpeedAndDispatch();
    }
    void Walk(double input, int frames) {
        for (int i = 0; i < frames; ++i) Frame(input);
    }
    // The calls heard since the last look, joined by spaces.
    std::string Heard() {
        std::string all;
        for (const std::string& call : heard) all += (all.empty() ? "" : " ") + call;
        heard.clear();
        return all;
    }

    Val batcher, p, q;
    std::unique_ptr<PlayerBatcherStep> step;
    std::vector<std::unique_ptr<ScriptSwap>> swaps;
    std::vector<std::string> heard;
    std::map<std::string, std::deque<Val>> answers;
};

// ---- the horizontal speed model ----

// From rest the walk gains 0.12 a frame up to 1.45; the run starts a frame
// later at 0.03 a frame up to 0.9, so the top speed is 2.35 times the factor.
// On ice the walk gains 0.0525 a frame.
TEST_F(PlayerOnFootSpeed, WalkAndRunBuildUpToTheTopSpeed) {
    Frame(1);
    EXPECT_DOUBLE_EQ(V(p, accel_Move), 0.12);
    EXPECT_EQ(V(p, accel_Run), 0);
    EXPECT_DOUBLE_EQ(V(p, speed_H), 0.12);
    Frame(1);
    EXPECT_DOUBLE_EQ(V(p, accel_Move), 0.24);
    EXPECT_DOUBLE_EQ(V(p, accel_Run), 0.03);
    Walk(1, 40);
    EXPECT_DOUBLE_EQ(V(p, accel_Move), 1.45);
    EXPECT_DOUBLE_EQ(V(p, accel_Run), 0.9);
    EXPECT_DOUBLE_EQ(V(p, speed_H), 2.35);
    EXPECT_EQ(V(p, accel_Attack), 0);  // ground friction never builds attack speed
    EXPECT_EQ(V(p, speed_Jump_Add_Run), 0.06);

    Of(p)[accel_Move] = 0;
    Of(p)[accel_Run] = 0;
    Of(p)[speed_H] = 0;
    Of(p)[onIce] = 1;
    Frame(-1);
    EXPECT_DOUBLE_EQ(V(p, accel_Move), -0.0525);
}

// One frame of the walking acceleration in each situation: speeding up,
// turning on plain ground (with the turning dust), on a sticky surface, in
// the bucket, on ice, in the air and gliding, and letting go.
TEST_F(PlayerOnFootSpeed, WalkingAccelerationByGroundAndInput) {
    struct Case {
        const char* what;
        double input, speed, ground, ice, sticky, bucket, base, state, inBucket;
        double move, run, attack;
        bool dust;
    } cases[] = {
        {"speed up", 1, 1, 1, 0, 0, 0, 0, 0, 0, 1.12, 0.03, 1, false},
        {"speed up on ice", 1, 1, 1, 1, 0, 0, 0, 0, 0, 1.0525, 0.03, 1, false},
        {"speed up swimming", 1, 1, 0, 0, 0, 0, 34, 34, 0, 1.12, 0.03, 0.99, false},
        {"turn", -1, 1, 1, 0, 0, 0, 0, 0, 0, 0.85, 0, 0.19, true},
        {"turn sticky", -1, 1, 1, 0, 1, 0, 0, 0, 0, 0.85, 0, 0.19, false},
        {"turn bucket", -1, 1, 1, 0, 0, 1, 0, 0, 0, 0.92, 0, 0.19, false},
        {"turn ice", -1, 1, 1, 1, 0, 0, 0, 0, 0, 0.97, 0, 0.19, false},
        {"turn in the air", -1, 1, 0, 0, 0, 0, 0, 0, 0, 0.85, 0, 0.2, false},
        {"turn gliding", -1, 1, 0, 0, 0, 0, 20, 20, 0, 0.85, 0, 0.19, false},
        {"turn climbing", -1, 1, 1, 1, 0, 0, 10, 11, 0, 0.85, 0, 0.19, false},
        {"let go", 0, 1, 1, 0, 0, 0, 0, 0, 0, 0.92, 0, 0.9025, false},
        {"let go on ice", 0, 1, 1, 1, 0, 0, 0, 0, 0, 0.99, 0, 1, false},
        {"let go in the air", 0, 1, 0, 0, 0, 0, 0, 0, 0, 0.95, 0, 0.95, false},
        {"let go in the bucket", 0, 1, 1, 0, 0, 0, 5, 15, 1, 0.96, 0, 0.9025 * 0.85, false},
        {"let go climbing", 0, 1, 0, 0, 0, 0, 10, 11, 0, 0.85, 0, 0.95, false},
    };
    for (const Case& c : cases) {
        Of(p)[accel_Move] = 1;
        Of(p)[accel_Run] = 0;
        Of(p)[accel_Attack] = 1;
        Of(p)[accel_DropDash] = 0.5;
        Of(p)[speed_H] = c.speed;
        Of(p)[onGround] = c.ground;
        Of(p)[onIce] = c.ice;
        Of(p)[substate_STICKY_FLOOR] = c.sticky;
        Of(p)[baseState] = c.base;
        Of(p)[state] = c.state;
        Answer("check_State_BUCKET", {c.bucket});
        step->inBucket = c.inBucket;
        step->move_H = c.input;
        Of(p)[move_Direction_H] = c.input;
        Movement();
        step->SpeedAccelerations();
        EXPECT_NEAR(V(p, accel_Move), c.move, 1e-9) << c.what;
        EXPECT_NEAR(V(p, accel_Run), c.run, 1e-9) << c.what;
        EXPECT_NEAR(V(p, accel_Attack), c.attack, 1e-9) << c.what;
        bool turned = c.input != 0 && c.input != c.speed;
        EXPECT_EQ(V(p, accel_DropDash), turned ? 0 : 0.5) << c.what;
        EXPECT_EQ(Heard().find("effect_DirectionChange(s,0,u,u,u,u)") != std::string::npos, c.dust) << c.what;
    }
}

// A wall, a hook or cannon momentum leaves the walking acceleration alone;
// the spin and the drop-dash move the way the player faces, all accelerations
// untouched.
TEST_F(PlayerOnFootSpeed, WalkingAccelerationSkipped) {
    struct Case {
        double state, base, inertia, run;
    } cases[] = {{33, 33, 0, 0.53}, {19, 19, 0, 0.53}, {0, 0, 2, 0.53}, {3, 1, 0, 0.5}, {17, 1, 0, 0.5}};
    for (const Case& c : cases) {
        Of(p)[accel_Move] = 1;
        Of(p)[accel_Run] = 0.5;
        Of(p)[speed_H] = 1;
        Of(p)[state] = c.state;
        Of(p)[baseState] = c.base;
        Of(p)[cannon_Inertia_H] = c.inertia;
        Of(p)[object_Direction] = -1;
        step->move_H = 1;
        Of(p)[move_Direction_H] = 1;
        Movement();
        step->SpeedAccelerations();
        EXPECT_EQ(V(p, accel_Move), 1) << c.state;
        EXPECT_NEAR(V(p, accel_Run), c.run, 1e-9) << c.state;  // the run build-up goes on
        EXPECT_EQ(V(p, move_Direction_H), (c.state == 3 || c.state == 17) ? -1 : 1) << c.state;
    }
}

// The walking cap is 1.45, 2.17 out of a cannon with input held, doubled on
// a conveyor; the run cap is 0.9 and decides the held jump's extra height.
TEST_F(PlayerOnFootSpeed, CapsOnWalkingAndRunning) {
    struct Case {
        double state, input, conveyor, move, run, forced;
        double wantMove, wantRun, jumpAdd;
    } cases[] = {
        {0, 1, 0, 1.4, 0, 0, 1.45, 0.03, 0.03},
        {9, 1, 0, 2.1, 0, 0, 2.17, 0.03, 0.03},
        {9, 0, 0, 2.1, 0, 0, 1.45, 0, 0.03},
        {0, 1, 1, 2.8, 0, 0, 2.9, 0.03, 0.03},
        {0, 1, 0, 1, 1.2, 0, 1.12, 0.9, 0.06},
        {0, 1, 0, 1, 0.5, 0, 1.12, 0.53, 0.06},
        {0, 1, 0, 1, 0.05, 0, 1.12, 0.08, 0.03},
        {0, 0, 0, 0.05, 0, 1, 0, 0, 0.06},
    };
    for (const Case& c : cases) {
        Of(p)[state] = c.state;
        Of(p)[baseState] = c.state;
        Of(p)[onGround] = 0;
        Of(p)[accel_Move] = c.move;
        Of(p)[accel_Run] = c.run;
        Of(p)[speed_H] = c.move;
        step->onConveyor = c.conveyor;
        step->move_H = c.input;
        Of(p)[move_Direction_H] = c.input;
        Movement();
        step->forcedMove = c.forced;
        step->SpeedAccelerations();
        EXPECT_NEAR(V(p, accel_Move), c.wantMove, 1e-9) << c.state << " " << c.move;
        EXPECT_NEAR(V(p, accel_Run), c.wantRun, 1e-9) << c.run;
        EXPECT_DOUBLE_EQ(V(p, speed_Jump_Add_Run), c.jumpAdd) << c.run;
    }
}

// Knock-back shrinks by 5% while above 4, by 0.2 down to 0.2, then stops.
TEST_F(PlayerOnFootSpeed, KnockBackDecays) {
    struct Case {
        double deflect, want;
    } cases[] = {{6, 5.7}, {-6, -5.7}, {1, 0.8}, {-1, -0.8}, {0.15, 0}};
    for (const Case& c : cases) {
        Of(p)[accel_Deflect] = c.deflect;
        Movement();
        step->SpeedAccelerations();
        EXPECT_NEAR(V(p, accel_Deflect), c.want, 1e-9) << c.deflect;
    }
}

// The speed is the sum of the accelerations times the frame's factor (0.7 in
// the bucket); a forced move keeps the speed in a cutscene (0.6 in the
// bucket) and follows the water's drift outside one.
TEST_F(PlayerOnFootSpeed, SpeedIsTheSumUnlessForced) {
    struct Case {
        double forced, cutscene, bucket, drift, speed, want;
    } cases[] = {
        {0, 0, 0, 0, 9, 2.5 * 0.9},      {0, 0, 1, 0, 9, 2.5 * 0.7}, {1, 1, 0, 0, 9, 9},
        {1, 1, 1, 0, 9, -0.6},           {1, 1, 1, 0, 0, 0},         {1, 0, 1, 1.5, 9, 1.5},
        {1, 0, 0, 0, 9, 9},
    };
    for (const Case& c : cases) {
        Of(p)[accel_Attack] = 0.1;
        Of(p)[accel_Deflect] = 0.2;
        Of(p)[accel_DropDash] = 0.3;
        Of(p)[accel_Move] = 1;
        Of(p)[accel_Run] = 0.9;
        Of(p)[speed_H] = c.speed;
        Of(p)[object_Direction] = -1;
        step->speedFactor_H = 0.9;
        step->forcedMove = c.forced;
        step->inCutscene = c.cutscene;
        step->inBucket = c.bucket;
        step->waterDriftH = c.drift;
        step->SpeedSum();
        EXPECT_NEAR(V(p, speed_H), c.want, 1e-9) << c.forced << c.cutscene << c.bucket << c.drift;
    }
}

// Off a vertical climb the player is pushed on at full walking and running
// speed; off a sideways climb at half; the drop-dash leaves out walking and
// running; the ground pound stops dead.
TEST_F(PlayerOnFootSpeed, ClimbPushesAndStateCorrections) {
    Of(p)[move_Direction_H] = -1;
    Of(p)[wasClimbing_V] = 14;
    step->SpeedSum();
    EXPECT_EQ(V(p, accel_Move), -1.45);
    EXPECT_EQ(V(p, accel_Run), -0.9);
    Of(p)[state] = 24;  // not while jumping
    Of(p)[accel_Move] = 0;
    step->SpeedSum();
    EXPECT_EQ(V(p, accel_Move), 0);

    Of(p)[state] = 0;
    Of(p)[wasClimbing_H] = 10;
    step->StateCorrections();
    EXPECT_EQ(V(p, accel_Move), -0.725);
    EXPECT_EQ(V(p, accel_Run), -0.45);
    Of(p)[act_Down] = 1;  // holding down lets go without the push
    Of(p)[accel_Move] = 0;
    step->StateCorrections();
    EXPECT_EQ(V(p, accel_Move), 0);

    Of(p)[state] = 17;
    Of(p)[speed_H] = 3;
    Of(p)[accel_Move] = 1;
    Of(p)[accel_Run] = 0.5;
    step->StateCorrections();
    EXPECT_EQ(V(p, speed_H), 1.5);

    Of(p)[state] = 21;
    Of(p)[cannon_Inertia_H] = 2;
    Of(p)[accel_Attack] = 2;
    Of(p)[fire_Distance] = 0;
    Heard();
    step->StateCorrections();
    EXPECT_EQ(V(p, speed_H), 0);
    EXPECT_EQ(V(p, accel_Attack), 0);
    EXPECT_EQ(V(p, cannon_Inertia_H), 0);
    EXPECT_EQ(V(p, fire_Distance), 40);
    EXPECT_EQ(Heard(), "reset_Walk()");
}

// A ground pound holds the player still whatever the accelerations say.
TEST_F(PlayerOnFootSpeed, GroundPoundHasNoHorizontalSpeed) {
    Of(p)[state] = 21;
    Of(p)[baseState] = 21;
    Of(p)[onGround] = 0;
    Of(p)[accel_Attack] = 3;
    Of(p)[accel_Move] = 1;
    for (int i = 0; i < 3; ++i) {
        Frame(1);
        EXPECT_EQ(V(p, speed_H), 0) << i;
        EXPECT_EQ(V(p, accel_Attack), 0) << i;
    }
}

// Attack speed wears off against the motion: 0.028 on the ground, 0.0015
// more for the duck, 0.01 more without input, 0.003 more gliding; it is
// dropped when it points against the speed, and kept in the attack.
TEST_F(PlayerOnFootSpeed, AttackSpeedFriction) {
    struct Case {
        double ground, duck, dir, base, speed, attack, want;
    } cases[] = {
        {1, 0, 1, 0, 2, 1, 0.972},   {1, 1, 1, 0, 2, 1, 0.9705},  {0, 0, 1, 0, 2, 1, 1},
        {0, 1, 0, 0, -2, -1, -0.9885}, {0, 0, 1, 20, 2, 1, 0.997}, {0, 0, 1, 0, 2, -1, 0},
        {1, 1, 0, 1, 2, 1, 1},
    };
    for (const Case& c : cases) {
        Of(p)[onGround] = c.ground;
        Of(p)[isDuck] = c.duck;
        Of(p)[move_Direction_H] = c.dir;
        Of(p)[baseState] = c.base;
        Of(p)[speed_H] = c.speed;
        Of(p)[accel_Attack] = c.attack;
        step->sign_SpeedH = c.speed > 0 ? 1 : -1;
        step->AttackFriction();
        EXPECT_NEAR(V(p, accel_Attack), c.want, 1e-9) << c.ground << c.duck << c.dir << c.base << c.attack;
    }
}

// While the partner is forced onto the player's back nothing moves; only the
// partner requests are dispatched.
TEST_F(PlayerOnFootSpeed, ForcedPiggybackSkipsTheMovement) {
    Of(p)[force_Piggyback] = 1;
    Of(p)[speed_H] = 2;
    Of(p)[speed_V] = 1;
    Of(p)[accel_Move] = 1;
    step->allow_Jump = 1;
    Frame(1);
    EXPECT_EQ(V(p, speed_H), 2);
    EXPECT_EQ(V(p, speed_V), 1);
    EXPECT_EQ(V(p, accel_Move), 1);
    EXPECT_EQ(Heard(), "");
}

// ---- the action dispatch ----

// Exactly one branch runs: the piggyback throw before the attack out of a
// ground pound before the glide before the attack, crouch and ground pound.
TEST_F(PlayerOnFootSpeed, ActionDispatchPriority) {
    struct Case {
        double throwIt, poundAttack, glide, attack, duck, base;
        const char* calls;
        double allowJump;
    } cases[] = {
        {1, 1, 1, 1, 1, 26, "pause_Target(1,1,0,u) set_State(24)", 1},
        {0, 1, 1, 1, 1, 4, "action_Attack(u)", 0},
        {0, 1, 0, 0, 0, 1, "action_Attack(u)", 1},
        {0, 0, 1, 1, 1, 0, "action_Glide()", 1},
        {0, 0, 0, 1, 1, 0, "action_Attack(u) set_State(14)", 1},
        {0, 0, 0, 0, 0, 14, "set_State_Conditionally(38,u,14)", 1},
    };
    for (const Case& c : cases) {
        step->allow_PiggybackAttack = c.throwIt;
        step->allow_Attack_GroundPound = c.poundAttack;
        step->allow_Glide = c.glide;
        step->allow_Attack = c.attack;
        step->allow_Duck = c.duck;
        step->allow_Jump = 1;
        Of(p)[baseState] = c.base;
        step->ActionDispatch();
        EXPECT_EQ(Heard(), c.calls) << c.base;
        EXPECT_EQ(ToReal(step->allow_Jump), c.allowJump) << c.base;
    }
}

// The throw freezes the thrower alone for 15 frames and lifts the partner;
// the duck in the bucket hops; under a sticky ceiling the partner lets go,
// and the turtle lets go first.
TEST_F(PlayerOnFootSpeed, PiggybackThrow) {
    Of(p)[baseState] = 26;
    Of(p)[image_index] = 3;
    Of(p)[isTurning] = 2;
    Of(p)[squish_XScale] = 0.5;
    step->allow_PiggybackAttack = 1;
    step->inBucket = 1;
    step->ActionDispatch();
    EXPECT_EQ(Heard(), "pause_Target(1,1,0,u) action_Jump(0.5,u) set_State(24)");
    EXPECT_EQ(Real(global[g::player_PauseFrames][0]), 15);
    EXPECT_EQ(Real(global[g::player_PauseFrames][1]), 0);
    EXPECT_EQ(V(p, pause_Piggyback_Throw), 15);
    EXPECT_EQ(V(q, y), 93);
    EXPECT_EQ(V(p, image_index), 0);
    EXPECT_EQ(V(p, isTurning), 0);
    EXPECT_EQ(V(p, squish_XScale), 1);

    struct Case {
        double duck;
        const char* drops;
    } cases[] = {{1, "player_CeilingDrop()@1"}, {0, "player_CeilingDrop()@0 player_CeilingDrop()@1"}};
    for (const Case& c : cases) {
        Of(p)[isDuck] = c.duck;
        Of(p)[direction_V] = -1;
        step->inBucket = 0;
        step->ActionDispatch();
        EXPECT_EQ(Heard(), std::string("pause_Target(1,1,0,u) set_State(24) ") + c.drops);
    }
}

// A ground pound first steps down out of the platform above, then freezes
// the player (not its partner) for 20 frames with its sounds and resets.
TEST_F(PlayerOnFootSpeed, GroundPoundStart) {
    Of(p)[onGround] = 0;
    Of(p)[wasHook] = 3;
    Of(p)[wasClimbing_H] = 7;
    Of(p)[speed_H] = 2;
    Of(p)[speed_V] = 1;
    Of(p)[substate_CANNON_GROUNDLOCK] = 1;
    global[g::activeBucket] = 1;
    Answer("collision_Lister", {55, 55, -1});
    step->allow_GroundPound = 1;
    step->ActionDispatch();
    EXPECT_EQ(Heard(),
              "set_State_Conditionally(38,u,14) collision_Lister(u,u,-2,0,1,2,7) collision_Lister(u,u,-2,0,1,2,7) "
              "collision_Lister(u,u,-2,0,1,2,7) player_AddSmear(1) reset_Walk() reset_Attack() reset_Fired() "
              "sfx_Play(349,100,0,0.8,-1) canNoLonger(u,u,u,u,u,u,u) gamepad_Vibrate(0.1,0.1,0.2,u) set_State(21)");
    EXPECT_EQ(V(p, y), 102);
    EXPECT_EQ(Real(global[g::player_PauseFrames][0]), 20);
    EXPECT_EQ(Real(global[g::player_PauseFrames][1]), 0);
    EXPECT_EQ(V(p, wasHook), 23);
    EXPECT_EQ(V(p, wasClimbing_H), 3);
    EXPECT_EQ(V(p, speed_H), 0);
    EXPECT_EQ(V(p, speed_V), 0);
    EXPECT_EQ(V(p, buffer_DropDash), 20);
    EXPECT_EQ(V(p, substate_CANNON_GROUNDLOCK), 0);
    EXPECT_EQ(G(g::activeBucket), 2);
}

// Right above something climbable the press only waits in the buffer.
TEST_F(PlayerOnFootSpeed, GroundPoundWaitsAboveAClimbable) {
    Val vine = Create(100, 120, kClimbable);
    Of(vine)[sprite_index] = Spr(kBox);
    Of(p)[onGround] = 0;
    Of(p)[speed_V] = 10;
    step->allow_GroundPound = 1;
    step->ActionDispatch();
    EXPECT_EQ(Heard(), "set_State_Conditionally(38,u,14)");
    EXPECT_EQ(V(p, buffer_GroundPound), 4);
    EXPECT_EQ(Real(global[g::player_PauseFrames][0]), 0);
    EXPECT_EQ(V(p, speed_V), 10);
}

// ---- the jump dispatch ----

// Letting go of a climb or a hook downwards hops at 0.7 and locks the
// attack; a jump off the vertical climb pushes forward, weaker without input.
TEST_F(PlayerOnFootSpeed, JumpOffClimbsAndHooks) {
    struct Case {
        double state, base, down, input;
        const char* calls;
        double move, climbH, hook;
    } cases[] = {
        {11, 10, 1, 0, "action_Jump(0.7,u)", 0, 20, 0},
        {19, 19, 1, 0, "action_Jump(0.7,u)", 0, 0, 20},
        {12, 10, 0, 0, "sfx_Play(185,100,0,0.5,-1) action_Jump(0.9,u)", 1.0875, 0, 0},
        {12, 10, 0, -1, "set_Direction(-1,u) sfx_Play(185,100,0,0.5,-1) action_Jump(1,u)", -1.45, 0, 0},
        {11, 10, 0, 0, "sfx_Play(185,100,0,0.5,-1) action_Jump(0.8,u)", 0, 10, 0},
    };
    for (const Case& c : cases) {
        Of(p)[state] = c.state;
        Of(p)[baseState] = c.base;
        Of(p)[act_Down] = c.down;
        Of(p)[accel_Move] = 0;
        Of(p)[wasClimbing_H] = 0;
        Of(p)[wasHook] = 0;
        Of(p)[hold_Attack_Lock] = 0;
        step->move_H = c.input;
        step->jumpFactor = 1;
        step->allow_Jump = 1;
        step->JumpDispatch();
        EXPECT_EQ(Heard(), c.calls) << c.state;
        EXPECT_DOUBLE_EQ(V(p, accel_Move), c.move) << c.state;
        EXPECT_EQ(V(p, wasClimbing_H), c.climbH) << c.state;
        EXPECT_EQ(V(p, wasHook), c.hook) << c.state;
        EXPECT_EQ(V(p, hold_Attack_Lock), c.down) << c.state;
    }
}

// In the air a jump needs the infinite-jump assist with the button let go,
// or chaos modifier 71; after a jump out of an attack none starts.
TEST_F(PlayerOnFootSpeed, AirJumpsNeedTheAssistOrTheModifier) {
    struct Case {
        double base, assist, lock, modifier, attackJump;
        bool jumps;
    } cases[] = {
        {24, 0, 0, -1, 0, false}, {24, 1, 0, -1, 0, true}, {24, 1, 1, -1, 0, false},
        {24, 0, 1, 1, 0, true},   {0, 0, 0, -1, 1, false}, {0, 0, 1, -1, 0, true},
    };
    for (const Case& c : cases) {
        Of(p)[state] = c.base;
        Of(p)[baseState] = c.base;
        Of(p)[hold_Jump_Lock] = c.lock;
        Of(p)[flag_AttackJump] = c.attackJump;
        Of(p)[direction_V] = -1;  // upside down: no take-off sound to hear
        global[g::option_Assist_Infinite_Jump] = c.assist;
        Answer("modifier_Check", {c.modifier});
        step->allow_Jump = 1;
        step->JumpDispatch();
        EXPECT_EQ(Heard().find("action_Jump(1,u)") != std::string::npos, c.jumps)
            << c.base << c.assist << c.lock << c.modifier << c.attackJump;
    }
}

// Upside down on a sticky ceiling the jump only lets go.
TEST_F(PlayerOnFootSpeed, JumpOnAStickyCeilingOnlyDrops) {
    Of(p)[substate_STICKY_FLOOR] = 1;
    Of(p)[direction_V] = -1;
    step->allow_Jump = 1;
    step->JumpDispatch();
    EXPECT_EQ(Heard(), "player_CeilingDrop()@0");
    EXPECT_EQ(V(p, state), 0);
}

// Off a wall: input away turns and pushes at half attack speed, input
// towards the facing side kicks off twice as hard at four times it and turns
// away, no input clears the run and attack speeds; steering against cannon
// momentum drops the walking push.
TEST_F(PlayerOnFootSpeed, WallJumps) {
    struct Case {
        double input, against;
        double move, run, attack;
        const char* turn;
    } cases[] = {
        {-1, 0, -1.45, -0.9, -0.5, "set_Direction(-1,u)"},
        {-1, 1, 0, -0.9, -0.5, "set_Direction(-1,u)"},
        {1, 0, -2.9, -0.9, -4, "set_Direction(-1,-1)"},
        {0, 0, -1.45, 0, 0, "set_Direction(-1,-1)"},
        {0, 1, 0, 0, 0, "set_Direction(-1,-1)"},
    };
    for (const Case& c : cases) {
        Of(p)[state] = 33;
        Of(p)[baseState] = 33;
        Of(p)[object_Direction] = 1;
        Of(p)[accel_Run] = 0.3;
        Of(p)[accel_Attack] = 0.3;
        step->move_H = c.input;
        step->turnAgainstInertia = c.against;
        step->allow_Jump = 1;
        step->JumpDispatch();
        EXPECT_EQ(Heard(), std::string(c.turn) + " sfx_Play(306,100,0,u,-1) action_Jump(1,u)") << c.input;
        EXPECT_EQ(V(p, object_Direction), -1) << c.input;
        EXPECT_DOUBLE_EQ(V(p, accel_Move), c.move) << c.input << c.against;
        EXPECT_DOUBLE_EQ(V(p, accel_Run), c.run) << c.input;
        EXPECT_DOUBLE_EQ(V(p, accel_Attack), c.attack) << c.input;
    }
}

// The take-off: the sticky sound on sticky ground, on a wall or over a
// sticky surface; the dust and the character's sound elsewhere; a stroke
// sound when swimming; nothing upside down.
TEST_F(PlayerOnFootSpeed, TakeOffSoundsAndEffects) {
    struct Case {
        const char* what;
        double duck, base, state, sticky, up;
        const char* calls;
    } cases[] = {
        {"duck", 1, 0, 0, 0, 1, "effect_Jump(s,697,u,u,u) sfx_Play(185,100,0,0.5,-1) action_Jump(1,u)"},
        {"turtle", 0, 0, 0, 0, 1, "effect_Jump(s,697,u,u,u) sfx_Play(352,100,0,0.5,-1) action_Jump(1,u)"},
        {"sticky", 1, 0, 0, 1, 1, "sfx_Play(306,100,0,u,-1) action_Jump(1,u)"},
        {"attack", 1, 1, 1, 0, 1, "sfx_Play(185,100,0,0.5,-1) action_Jump(1,u)"},
        {"bucket", 1, 5, 15, 0, 1, "sfx_Play(185,100,0,0.5,-1) action_Jump(1,u)"},
        {"upside down", 1, 0, 0, 0, -1, "action_Jump(1,u)"},
    };
    for (const Case& c : cases) {
        Of(p)[isDuck] = c.duck;
        Of(p)[baseState] = c.base;
        Of(p)[state] = c.state;
        Of(p)[substate_STICKY_FLOOR] = c.sticky;
        Of(p)[direction_V] = c.up;
        Of(p)[flag_AttackJump] = 0;
        step->allow_Jump = 1;
        step->JumpDispatch();
        EXPECT_EQ(Heard(), c.calls) << c.what;
        EXPECT_EQ(V(p, flag_AttackJump), c.base == 1 ? 1 : 0) << c.what;
    }
    // Over a sticky surface.
    Val floor = Create(100, 110, kStickySurface);
    Of(floor)[sprite_index] = Spr(kBox);
    Heard();  // what the marker's own create called
    Of(p)[baseState] = 0;
    Of(p)[state] = 0;
    Of(p)[substate_STICKY_FLOOR] = 0;
    Of(p)[direction_V] = 1;
    step->allow_Jump = 1;
    step->JumpDispatch();
    EXPECT_EQ(Heard(), "sfx_Play(306,100,0,u,-1) action_Jump(1,u)");
}

// Swimming, each jump is one of three stroke sounds, never the take-off
// sound, and restarts a late stroke animation.
TEST_F(PlayerOnFootSpeed, SwimStrokes) {
    std::set<std::string> strokes;
    for (int i = 0; i < 40; ++i) {
        Of(p)[state] = 34;
        Of(p)[baseState] = 34;
        Of(p)[image_index] = 6;
        step->allow_Jump = 1;
        step->JumpDispatch();
        std::string calls = Heard();
        EXPECT_EQ(calls.substr(calls.find("0.6")), "0.6,-1) action_Jump(1,u)");
        strokes.insert(calls.substr(0, calls.find(',')));
        EXPECT_EQ(V(p, image_index), 0);
    }
    EXPECT_EQ(strokes, (std::set<std::string>{"sfx_Play(402", "sfx_Play(403", "sfx_Play(404"}));
}

// Rising without a new jump, a held button keeps adding height, except
// after a hook or a sideways climb; the turtle throwing its partner keeps it
// with attack held instead.
TEST_F(PlayerOnFootSpeed, HeldJumpAddsHeightWhileRising) {
    struct Case {
        double speed, jump, hook, climb, turtle, throwing, attack;
        bool adds;
    } cases[] = {
        {-2, 1, 0, 0, 0, 0, 0, true},  {-2, 1, 3, 0, 0, 0, 0, false}, {-2, 1, 0, 10, 0, 0, 0, false},
        {1, 1, 0, 0, 0, 0, 0, false},  {-2, 0, 0, 0, 0, 0, 0, false}, {-2, 0, 0, 0, 1, 1, 1, true},
        {-2, 0, 0, 0, 0, 1, 1, false},
    };
    for (const Case& c : cases) {
        Of(p)[speed_V] = c.speed;
        Of(p)[act_Jump] = c.jump;
        Of(p)[wasHook] = c.hook;
        Of(p)[wasClimbing_H] = c.climb;
        Of(p)[isTurtle] = c.turtle;
        Of(p)[substate_THROW_PLAYER] = c.throwing;
        Of(p)[act_Attack] = c.attack;
        step->allow_Jump = 0;
        step->JumpDispatch();
        EXPECT_EQ(Heard(), c.adds ? "action_Jump_Add()" : "") << c.speed << c.jump << c.hook << c.climb << c.turtle;
    }
}

// ---- the vertical motion ----

// Holding a direction on the vertical climb settles at 1.4 pixels a frame
// (1.3 for the turtle); letting go slows by a quarter a frame to a stop.
TEST_F(PlayerOnFootSpeed, VerticalClimb) {
    struct Case {
        double turtle, top;
    } cases[] = {{0, 1.4}, {1, 1.3}};
    for (const Case& c : cases) {
        Of(p)[state] = 12;
        Of(p)[baseState] = 10;
        Of(p)[isTurtle] = c.turtle;
        Of(p)[speed_V] = 0;
        Of(p)[speed_Climb_Add_Run] = 0;
        step->allow_Gravity = 0;
        step->move_V = 1;
        std::vector<double> speeds;
        for (int i = 0; i < 6; ++i) {
            Movement();
            step->OnFootSpeedAndDispatch();
            speeds.push_back(V(p, speed_V));
        }
        EXPECT_NEAR(speeds[0], 1, 1e-9);
        EXPECT_NEAR(speeds[1], 1.2 - 0.1 * c.turtle, 1e-9);
        EXPECT_NEAR(speeds[5], c.top, 1e-9);
        EXPECT_EQ(V(p, speed_Climb_Add_Run), 0.3);
        step->move_V = -1;  // reversing cuts the built-up speed
        Movement();
        step->Climb();
        EXPECT_NEAR(V(p, speed_Climb_Add_Run), 0.12, 1e-9);
        step->move_V = 0;
        Of(p)[speed_V] = 0.32;
        step->Climb();
        EXPECT_EQ(V(p, speed_V), 0);  // 0.24 is within gravity: it snaps
    }
    Heard();
    Of(p)[isTurning] = 1;
    Of(p)[speed_V] = 0;
    Of(p)[speed_Climb_Add_Run] = 0.3;
    step->move_V = 1;
    step->Climb();
    EXPECT_EQ(V(p, speed_V), 0);  // turning damps the step to 0.1 and snaps
    EXPECT_EQ(V(p, speed_Climb_Add_Run), 0);
    EXPECT_EQ(Heard().find("reset_Walk()"), 0u);
}

// Gravity by state and input: halved while jump is held near the top, three
// quarters swimming, 0.85 in an airborne attack, none without gravity,
// upwards upside down, none while hanging on a sideways climb.
TEST_F(PlayerOnFootSpeed, GravityStep) {
    struct Case {
        const char* what;
        double state, base, jump, ground, speed, up, gravity, want;
    } cases[] = {
        {"fall", 18, 18, 0, 0, 1, 1, 1, 1.25},
        {"held jump near the top", 24, 24, 1, 0, -0.3, 1, 1, -0.175},
        {"held jump rising fast", 24, 24, 1, 0, -0.6, 1, 1, -0.35},
        {"swimming", 34, 34, 1, 0, -0.9, 1, 1, -0.9 + 0.1875},
        {"airborne attack", 1, 1, 0, 0, -3, 1, 1, -3 + 0.2125},
        {"no gravity", 18, 18, 0, 0, 1, 1, 0, 1},
        {"upside down", 0, 0, 0, 0, -1, -1, 1, -1.25},
        {"sideways climb", 11, 10, 0, 0, 2, 1, 0, 0},
        {"ground pound", 21, 21, 1, 0, -0.3, 1, 1, -0.05},
    };
    for (const Case& c : cases) {
        Of(p)[state] = c.state;
        Of(p)[baseState] = c.base;
        Of(p)[act_Jump] = c.jump;
        Of(p)[onGround] = c.ground;
        Of(p)[speed_V] = c.speed;
        Of(p)[direction_V] = c.up;
        Of(p)[gravity_Strength] = kGravity;
        Of(p)[buffer_Attack] = 5;
        step->allow_Gravity = c.gravity;
        Movement();
        step->VerticalMotion();
        EXPECT_NEAR(V(p, speed_V), c.want, 1e-9) << c.what;
    }
}

// The glide and swim limits come first, then the fall limit; an attack hangs
// in the air for its first frames except on a sticky surface.
TEST_F(PlayerOnFootSpeed, VerticalLimits) {
    struct Case {
        const char* what;
        double base, speed, pounding, conveyor, fall, buffer, sticky, want;
    } cases[] = {
        {"glide", 20, 3, 0, 0, 4.1, 0, 0, 0.81},
        {"glide under a lower fall limit", 20, 3, 0, 0, 0.5, 0, 0, 0.5},
        {"swim", 34, 3, 0, 0, 4.1, 0, 0, 1.08},
        {"swim after a ground pound", 34, 3, 1, 0, 4.1, 0, 0, 2.16},
        {"swim after a ground pound on a current", 34, 5, 1, 1, 4.1, 0, 0, 4.1},
        {"swim rising", 34, -3, 1, 0, 4.1, 0, 0, -3},
        {"fall", 18, 6, 0, 0, 4.1, 0, 0, 4.1},
        {"attack hangs", 1, 2, 0, 0, 4.1, 2, 0, 0},
        {"attack falls later", 1, 2, 0, 0, 4.1, 3, 0, 2},
        {"attack on a sticky surface", 1, 2, 0, 0, 4.1, 0, 1, 2},
    };
    for (const Case& c : cases) {
        Of(p)[baseState] = c.base;
        Of(p)[speed_V] = c.speed;
        Of(p)[wasGroundPounding] = c.pounding;
        Of(p)[maxSpeed_Fall] = c.fall;
        Of(p)[buffer_Attack] = c.buffer;
        Of(p)[substate_STICKY_FLOOR] = c.sticky;
        step->onConveyor = c.conveyor;
        step->VerticalLimits();
        EXPECT_NEAR(V(p, speed_V), c.want, 1e-9) << c.what;
    }
}

// A drop-dash hovers on a whole pixel, sinking a little in its last five
// frames; the collision step is told of the dash and of swimming.
TEST_F(PlayerOnFootSpeed, DropDashHoverAndCollisionStep) {
    struct Case {
        double left, want;
    } cases[] = {{12, 0.001}, {5, 0.005}, {1, 0.009}};
    for (const Case& c : cases) {
        Of(p)[state] = 17;
        Of(p)[baseState] = 1;
        Of(p)[onGround] = 0;
        Of(p)[y] = 100.6;
        Of(p)[state_DROPDASH_REMAINING] = c.left;
        Movement();
        step->VerticalMotion();
        EXPECT_NEAR(V(p, speed_V), c.want, 1e-12) << c.left;
        EXPECT_EQ(V(p, y), 101) << c.left;
        EXPECT_EQ(Heard(), "collision_Actor(u,u,u,u,1,0,u,u) player_KillPlane(u,0)") << c.left;
    }
    Of(p)[state] = 34;
    Of(p)[baseState] = 34;
    Movement();
    step->VerticalMotion();
    EXPECT_EQ(Heard(), "player_ShellJump(0) collision_Actor(u,u,u,u,0,1,u,u) player_KillPlane(u,0)");
    Of(p)[state] = 8;  // the cannon flight has no friction and no shell jump
    Of(p)[baseState] = 8;
    Movement();
    step->VerticalMotion();
    EXPECT_EQ(Heard(), "collision_Actor(u,u,u,u,0,0,u,u) player_KillPlane(u,0)");
}

// Below the kill plane the player is damaged every frame.
TEST_F(PlayerOnFootSpeed, KillPlane) {
    Answer("player_KillPlane", {200});
    Of(p)[isMultiplayer_FreeRoam] = 1;
    struct Case {
        double y;
        const char* calls;
    } cases[] = {{250, "player_Damage(2,u)"}, {250, "player_Damage(2,u)"}, {150, "inView(u,u,0,u)"}};
    for (const Case& c : cases) {
        Of(p)[y] = c.y;
        Of(p)[state] = 24;
        Of(p)[baseState] = 24;
        Of(p)[speed_V] = 0;
        Movement();
        step->VerticalMotion();
        std::string calls = Heard();
        EXPECT_EQ(calls.substr(calls.find("player_KillPlane(u,0) ") + 22), c.calls) << c.y;
    }
}

// ---- the partner ----

// The piggyback: with a companion partner only a granted request counts; a
// request while carrying sets the partner down with the get-off animation.
TEST_F(PlayerOnFootSpeed, PiggybackWithACompanion) {
    Of(p)[hasCompanion] = 1;
    Of(p)[force_Piggyback] = 1;
    step->PartnerDispatch();
    EXPECT_EQ(Heard(), "");
    Of(p)[force_Piggyback] = 0;
    struct Case {
        double duck, base;
        const char* calls;
    } cases[] = {
        {1, 0, "player_AddSmear(1) pause_Target(1,1,0,u) player_Animation(s,1) set_State(26) sfx_Play(188,100,0,u,-1) animation_PlayerCoordinates()"},
        {0, 0, "player_AddSmear(1) pause_Target(1,1,0,u) player_Animation(s,1) set_State(26) sfx_Play(355,100,0,u,-1) animation_PlayerCoordinates()"},
        {1, 26, "player_AddSmear(1) pause_Target(1,1,0,u) player_Animation(s,2) set_State(26) sfx_Play(187,100,0,u,-1) animation_PlayerCoordinates()"},
        {0, 26, "player_AddSmear(1) pause_Target(1,1,0,u) player_Animation(s,2) set_State(26) sfx_Play(354,100,0,u,-1) animation_PlayerCoordinates()"},
    };
    for (const Case& c : cases) {
        Of(p)[isDuck] = c.duck;
        Of(p)[baseState] = c.base;
        Of(p)[state_DROPDASH_REMAINING] = 4;
        Of(p)[accel_DropDash] = 1;
        Of(p)[animation_Counter_1] = 3;
        step->allow_Piggyback = 1;
        step->PartnerDispatch();
        EXPECT_EQ(Heard(), c.calls) << c.duck << c.base;
        EXPECT_EQ(V(p, state_DROPDASH_REMAINING), 0);
        EXPECT_EQ(V(p, accel_DropDash), 0);
        EXPECT_EQ(V(p, animation_Counter_1), 0);
    }
}

// With two players the partner must be within 0.75 of the width unless it
// has no control, the player carries it or the piggyback is forced; picking
// it up trades control.
TEST_F(PlayerOnFootSpeed, PiggybackReachWithTwoPlayers) {
    Of(p)[activePlayers] = 2;
    Of(p)[image_yscale] = 2;
    struct Case {
        double partnerX, control, base, forced;
        bool picks, trades;
    } cases[] = {
        {300, 1, 0, 0, false, false}, {110, 1, 0, 0, true, true}, {300, 0, 0, 0, true, true},
        {300, 1, 26, 0, true, false}, {300, 1, 0, 1, true, true},
    };
    for (const Case& c : cases) {
        Of(q)[x] = c.partnerX;
        Of(q)[hasControl] = c.control;
        Of(p)[baseState] = c.base;
        Of(p)[force_Piggyback] = c.forced;
        step->allow_Piggyback = c.forced ? 0 : 1;
        step->PartnerDispatch();
        std::string calls = Heard();
        EXPECT_EQ(IsTrue(step->allow_Piggyback), c.picks) << c.partnerX << c.control << c.base << c.forced;
        EXPECT_EQ(calls.find("set_State(26)") != std::string::npos, c.picks) << calls;
        EXPECT_EQ(calls.find("tradeControl(0,u,u)") != std::string::npos, c.trades) << calls;
        if (c.picks) {
            EXPECT_EQ(V(p, image_yscale), 1);
            EXPECT_EQ(V(q, image_yscale), 1);
            Of(p)[image_yscale] = 2;
            Of(q)[image_yscale] = 0.5;
        }
    }
}

// The duck calls a slow partner from the ground or the bucket: the partner
// warps over, a burst shows ahead of the duck and the call counter grows
// (twice for an exposed partner while it is between 2 and 9), up to 10.
TEST_F(PlayerOnFootSpeed, PartnerCall) {
    Of(p)[hasCompanion] = 1;
    Of(p)[speed_H] = 0.5;
    Val burst = Create(0, 0, 304);
    Answer("effect", {Real(Of(burst)[id])});
    struct Case {
        double duck, ground, bucket, partnerSpeed, exposed, calls, after;
        bool calling;
    } cases[] = {
        {1, 1, 0, 1.45, 0, 0, 1, true},  {1, 0, 1, -1, 0, 0, 1, true},  {1, 1, 0, 0, 1, 3, 5, true},
        {1, 1, 0, 0, 1, 9, 10, true},    {1, 1, 0, 0, 0, 10, 10, true}, {1, 1, 0, 0, 1, 1, 2, true},
        {0, 1, 0, 0, 0, 0, 0, false},    {1, 0, 0, 0, 0, 0, 0, false},  {1, 1, 0, 1.5, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        Of(p)[isDuck] = c.duck;
        Of(p)[onGround] = c.ground;
        Of(q)[speed_H] = c.partnerSpeed;
        Of(q)[isExposed] = c.exposed;
        Of(burst)[x] = 100;
        global[g::array_Events][0] = c.calls;
        step->inBucket = c.bucket;
        step->allow_PartnerCall = 1;
        step->PartnerDispatch();
        std::string calls = Heard();
        EXPECT_EQ(Real(global[g::array_Events][0]), c.after) << c.calls << c.exposed;
        if (!c.calling) {
            EXPECT_EQ(calls, "") << c.duck << c.ground << c.partnerSpeed;
            continue;
        }
        EXPECT_EQ(calls,
                  "player_AddSmear(1) canNoLonger(u,u,u,u,u,u,u) player_WarpToOtherPlayer(-1,0)@1 "
                  "sfx_Play(180,100,0,u,-1) effect(304,949,100,103,-1,u,u,u,u) set_State(6) "
                  "gamepad_Vibrate(0.1,0.1,0.1,u)");
        EXPECT_EQ(V(burst, x), 102);
        EXPECT_EQ(V(burst, image_xscale), 1);
    }
    // Free roam trades control first; upside down the burst shows lower.
    Of(p)[isMultiplayer_FreeRoam] = 1;
    Of(p)[direction_V] = -1;
    Of(q)[speed_H] = 0;
    step->PartnerDispatch();
    std::string calls = Heard();
    EXPECT_NE(calls.find("canNoLonger(u,u,u,u,u,u,u) tradeControl(1,u,u) player_WarpToOtherPlayer"), std::string::npos);
    EXPECT_NE(calls.find("effect(304,949,100,133,"), std::string::npos);
}

// Warp and tag-team requests; a paused game only clears the locks; a player
// with no partner dispatches nothing.
TEST_F(PlayerOnFootSpeed, WarpTagTeamAndPause) {
    Of(p)[activePlayers] = 2;
    step->allow_WarpToPartner = 1;
    step->allow_TagTeam = 2;
    step->PartnerDispatch();
    EXPECT_EQ(Heard(), "player_WarpToOtherPlayer(-1,0)@0 action_TagTeam(1)");
    step->allow_WarpToPartner = 0;
    step->allow_TagTeam = 1;
    step->PartnerDispatch();
    EXPECT_EQ(Heard(), "action_TagTeam(0)");

    step->allPaused = 1;
    Of(p)[hold_TagTeam_Lock] = 1;
    Of(p)[buffer_TagTeam] = 3;
    Of(p)[hold_Piggyback_Lock] = 1;
    Of(p)[buffer_Piggyback] = 4;
    step->PartnerDispatch();
    EXPECT_EQ(Heard(), "");
    EXPECT_EQ(V(p, hold_TagTeam_Lock) + V(p, buffer_TagTeam) + V(p, hold_Piggyback_Lock) + V(p, buffer_Piggyback), 0);

    step->allPaused = 0;
    Of(p)[activePlayers] = 1;
    Of(p)[hasCompanion] = 0;
    step->PartnerDispatch();
    EXPECT_EQ(Heard(), "");
}

// Two free-roaming players attacking into each other both bounce off, once
// until the flag is cleared.
TEST_F(PlayerOnFootSpeed, AttackClash) {
    for (const Val& who : {p, q}) {
        Of(who)[isMultiplayer_FreeRoam] = 1;
        Of(who)[state] = 1;
        Of(who)[baseState] = 1;
        Of(who)[buffer_Attack] = 5;
    }
    Of(q)[x] = 125;
    Of(p)[speed_H] = 0;
    step->VerticalLimits();
    EXPECT_EQ(Heard(), "");  // 25 pixels apart: out of reach
    Of(p)[speed_H] = 3;
    step->VerticalLimits();
    std::string calls = Heard();
    EXPECT_EQ(calls.size(), std::string("action_Attack_Success(1,u,u)@0 action_Attack_Success(1,u,u)@1").size());
    EXPECT_NE(calls.find("action_Attack_Success(1,u,u)@0"), std::string::npos);
    EXPECT_NE(calls.find("action_Attack_Success(1,u,u)@1"), std::string::npos);
    EXPECT_EQ(V(p, collisionPause), 1);
    EXPECT_EQ(V(q, collisionPause), 1);
    step->VerticalLimits();
    EXPECT_EQ(Heard(), "");
    Of(p)[collisionPause] = 0;
    Of(q)[baseState] = 0;  // the partner is not attacking
    step->VerticalLimits();
    EXPECT_EQ(Heard(), "");
}

// A free-roaming player out of view warps to its partner when below the
// view or far from it and on the trailing side (above in stage types 8 and 9,
// below elsewhere), or whenever the partner rides a mount.
TEST_F(PlayerOnFootSpeed, CatchUpWarp) {
    Of(p)[isMultiplayer_FreeRoam] = 1;
    Of(p)[hasCompanion] = 1;
    SetView(0, 0);  // the view's bottom is at 180
    struct Case {
        double inView, py, qx, qy, stage, mount, cutscene;
        bool warps;
    } cases[] = {
        {0, 250, 100, 100, 1, -4, 0, true},   {1, 250, 100, 100, 1, -4, 0, false},
        {0, 250, 100, 100, 1, -4, 1, false},  {0, 250, 100, 300, 1, -4, 0, false},
        {0, 250, 100, 300, 1, 199, 0, true},  {0, 250, 100, 300, 8, -4, 0, true},
        {0, 150, 100, 100, 1, -4, 0, false},  {0, 150, 500, 100, 1, -4, 0, true},
        {0, 150, 100, -50, 1, -4, 0, true},   {0, 150, 100, -50, 9, -4, 0, false},
        {0, 150, 100, 350, 9, -4, 0, true},
    };
    for (const Case& c : cases) {
        Answer("inView", {c.inView});
        Of(p)[y] = c.py;
        Of(q)[x] = c.qx;
        Of(q)[y] = c.qy;
        Of(q)[state_MOUNT_ID] = c.mount;
        global[g::stageType] = c.stage;
        global[g::cutscene] = c.cutscene;
        step->CatchUpWarp();
        EXPECT_EQ(Heard().find("player_WarpToOtherPlayer(-1,u)@0") != std::string::npos, c.warps)
            << c.inView << " " << c.py << " " << c.qx << " " << c.qy << " " << c.stage << " " << c.mount;
    }
}

}  // namespace
