// The player batcher's Ziv, Rivaza and Rirar rides, each mount's frame run on
// one rider: speeds, caps and turns, the tongue and its grapple pull, the
// curl, Rivaza's charge, petting, head and wall bump, the Rirar's puff, swim
// and spouts; then whole batcher frames of a recorded input over a floor.
#include <cmath>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/objects/player/oPlayerBatcher.h"
#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"

namespace {

std::vector<std::string>* g_rideCalls = nullptr;  // recorded calls, in order
std::set<int>* g_rideModifiers = nullptr;          // chaos modifiers that are on

double RideNumber(const kwl::In& v) {
    const RValue* r = v.ptr();
    return Value_Kind(r) == VALUE_REF ? Value_RefIndex(r) : ToReal(v);
}

}  // namespace

KWL_ROUTINE_NAMED(ridetest_SfxPlay, "ridetest_SfxPlay", 9) {
    g_rideCalls->push_back("sfx " + std::to_string(static_cast<int>(RideNumber(arg(0)))));
    Return(-1);
}
KWL_ROUTINE_NAMED(ridetest_ModifierCheck, "ridetest_ModifierCheck", 1) {
    Return(g_rideModifiers->count(ToInt(arg(0))) != 0 ? 1 : -1);
}
// A collision step that leaves the rider where it is.
KWL_ROUTINE_NAMED(ridetest_Still, "ridetest_Still", 8) {}
// The speed particles' count of frames above twice the top attack speed,
// without the particles, whose holder objects the test room lacks.
KWL_ROUTINE_NAMED(ridetest_SpeedCount, "ridetest_SpeedCount", 3) {
    if (IsTrue(arg(0, 1)) && Gt(arg(1, 0), self[accel_Attack_Max] * 2)) self[challenge_StarSpeed] += 1;
}

#define RIDE_RECORDER(name)                                         \
    KWL_ROUTINE_NAMED(ridetest_##name, "ridetest_" #name, 0) {      \
        g_rideCalls->push_back(gametest::DescribeCall(#name, *this));   \
    }
RIDE_RECORDER(player_Dismount)
RIDE_RECORDER(action_Jump)
RIDE_RECORDER(effect_Jump)
RIDE_RECORDER(effect_DirectionChange)
RIDE_RECORDER(player_Rirar_Deflate)
RIDE_RECORDER(player_Petting)

namespace {

KWL_BUILTIN(layer_create);

using gametest::ScriptSwap;

constexpr int32_t kBatcher = game::assets::oInstanceBatcher_Player;
constexpr int32_t kZiv = 476;
constexpr int32_t kRirar = 547;
constexpr int32_t kRivaza = 549;

class PlayerRide : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        g_rideCalls = &calls;
        g_rideModifiers = &modifiers;
        Swap(sfx_Play, ridetest_SfxPlay);
        Swap(modifier_Check, ridetest_ModifierCheck);
        Swap(particles_StarSpeed, ridetest_SpeedCount);
        Swap(particles_RosePetals, ridetest_SpeedCount);
        global[g::frameCount_Room] = 10;
        global[g::room_JustStarted] = 0;
        global[g::timer_Wave_2] = 0;
        global[g::mode_Minigame] = 0;
        global[g::mode_Chaos] = 0;
        global[g::water_Speed_H] = 0;
        global[g::activeBucket] = 0;
        global[g::layer_Player] = 0;
        global[g::layer_Objects_Front] = -100;
        global[g::room_KillPlane] = 1000;
        global[g::gravity] = 0.27;
        global[g::option_Gameplay_Particles] = 1;
        global[g::frameCount_WithoutPauses] = 0;
        for (int i = 1; i >= 0; --i) {
            global[g::player_isDead][i] = 0;
            global[g::player_Active][i] = 1;
            global[g::controls_Gamepad][i] = -1;
            global[g::controls_Gamepad_Rumble][i] = 0;
            global[g::player_PauseFrames][i] = 0;
        }
        global[g::mothMode][0] = 0;
        global[g::overworldMode][0] = 0;
        global[g::isSoulLinked] = 0;
        global[g::roomWarp] = 0;
        for (kwl::Global* flag : {&g::pause_All, &g::pause_Player, &g::cutscene, &g::cutscene_Cinematic,
                                  &g::option_Assist_Invincibility_Player, &g::option_Assist_Infinite_Jump,
                                  &g::option_Assist_Checkpoint_Create, &g::option_Assist_Heal_Create,
                                  &g::player_Warping}) {
            global[*flag] = 0;
        }
        frame->Call(layer_create, 0, "Player"_s);
        frame->Call(layer_create, -100, "Objects_Front"_s);
        frame->Call(layer_create, 0, "Objects"_s);
        Val sound = Create(0, 0, 1117);
        Of(sound)[xx] = 0;
        Of(sound)[zb] = 0;
        camera = Create(0, 0, 227);
        Of(camera)[cX_Lock] = 0;
        Of(camera)[snapX] = 1;
        Of(camera)[snapY] = 1;
        Of(camera)[isMagnetised] = 0;
        Of(camera)[ignoreX] = 0;
        Of(camera)[ignoreY] = 0;
        Of(camera)[hardLockX] = 0;
        batcher = Create(0, 0, kBatcher);
        Of(batcher)[g_Room_WrapH] = 0;
        Of(batcher)[g_Room_WrapV] = 0;
    }
    void TearDown() override {
        step.reset();
        swaps.clear();
        g_rideCalls = nullptr;
        g_rideModifiers = nullptr;
        Stage::TearDown();
    }
    void Swap(kwl::Script& script, KwlRoutine routine) { swaps.emplace_back(std::make_unique<ScriptSwap>(script, routine)); }

    // A respawned player riding the mount, standing still and facing right.
    Val Rider(int32_t mount, double x0, double y0) {
        Val p = Player(x0, y0, 0);
        for (auto each : frame->With(p)) {
            frame->Call(player_Respawn);
            frame->Call(collision_Lists);
        }
        global[g::player_PauseFrames][0] = 0;
        for (kwl::Var* v : {&act_Left, &act_Right, &act_Up, &act_Down, &act_Jump, &act_TagTeam, &act_Piggyback,
                            &act_Attack, &act_Glide, &act_GroundPound, &act_Reset, &act_Checkpoint, &act_Heal,
                            &hold_Attack_Lock, &hold_Down_Lock, &hold_Piggyback_Lock, &hold_TagTeam_Lock,
                            &hold_Jump_Lock, &isConveyor, &menu_Cooldown, &animation_Moonwalk, &isDead, &isCompanion,
                            &mothMode, &checkpointLockout, &throwTrail, &isPetting, &mountTransformation,
                            &wasGliding, &wasGliding_Reglide, &substate_GROUNDPOUND_LANDING, &flag_Style, &drawRirar,
                            &invincibility}) {
            Of(p)[*v] = 0;
        }
        Of(p)[isPlayer] = 1;
        Of(p)[state_GRABBED_ID] = -4;
        // The partner: a stand-in far off with what the shell-jump test reads
        // of it, out of every test's way and of the batcher's pass.
        if (!Active(partner)) {
            partner = Create(600, 600, 1246);
            Of(partner)[wasWarping] = 0;
            Of(partner)[baseState] = 0;
            Of(partner)[state] = 0;
            Of(partner)[speed_H] = 0;
            // What the player's pre-draw reads of its partner.
            Of(partner)[isTurtle] = 0;
            Of(partner)[isCompanion] = 0;
            Of(partner)[substate_THROW_PLAYER] = 0;
        }
        Of(p)[otherPlayer] = partner;
        Of(p)[accel_Attack_Max] = 1;
        for (auto each : frame->With(p)) frame->Call(set_Mount, Obj(mount));
        Of(p)[object_Direction] = 1;
        Of(p)[image_xscale] = 1;
        Of(p)[onGround] = 1;
        Of(p)[speed_V] = 0;
        Of(p)[maxSpeed_Fall] = 4.1;
        Of(p)[drawSlopeOffset_Y] = 0;
        return p;
    }
    // The step's frame entered on the rider, with the head's locals of a
    // plain frame: nothing paused, every permission granted.
    void Enter(const Val& p) {
        rider = p;
        step = std::make_unique<PlayerBatcherStep>();
        ZBObjectBase* riderObject = nullptr;
        ZBObjectBase* batcherObject = nullptr;
        for (auto each : frame->With(p)) riderObject = frame->selfObject();
        for (auto each : frame->With(batcher)) batcherObject = frame->selfObject();
        step->EnterEvent("ridetest", riderObject, batcherObject);
        step->pauseAll = 0;
        step->pausePlayer = 0;
        step->inCutscene = 0;
        step->playerDepth = 0;
        step->move_V = 0;
        step->inWater = 0;
        Input(0);
    }
    // This frame's horizontal input and the head's permissions.
    void Input(double h) {
        step->move_H = h;
        step->allow_Attack = 1;
        step->allow_Move = 1;
        step->allow_SpeedParticles = 1;
        step->allow_Jump = V(rider, onGround);
    }
    // One frame of the ride: the head's count-downs, then the mount's model.
    bool Ride(double h = 0) {
        for (kwl::Var* timer : {&wasGliding, &wasGliding_Reglide}) {
            Of(rider)[*timer] = std::max(0.0, V(rider, *timer) - 1);
        }
        Input(h);
        int32_t mount = static_cast<int32_t>(RideNumber(Of(rider)[state_MOUNT_ID]));
        if (mount == kZiv) return step->MountZiv();
        if (mount == kRivaza) return step->MountRivaza();
        return step->MountRirar();
    }
    // The rider stays put: no collision step moves it.
    void HoldStill() { Swap(collision_Actor, ridetest_Still); }
    void Set(std::initializer_list<std::pair<kwl::Var*, double>> values) {
        for (const auto& [v, value] : values) Of(rider)[*v] = value;
    }
    double R(const kwl::VarAt& name) { return V(rider, name); }
    bool Called(const std::string& call) {
        for (const std::string& c : calls) {
            if (c == call) return true;
        }
        return false;
    }

    Val batcher;
    Val camera;
    Val partner = -4;
    Val rider;
    std::unique_ptr<PlayerBatcherStep> step;
    std::vector<std::string> calls;
    std::set<int> modifiers;
    std::vector<std::unique_ptr<ScriptSwap>> swaps;
};

// ---- every ride ----

// A non-player rider, a paused game and a frozen player get no frame of the
// model at all: no motion, no pose.
TEST_F(PlayerRide, GatesHoldEveryMount) {
    HoldStill();
    struct Gate {
        const char* what;
        double isPlayerFlag, pauseAll, frozen;
    } gates[] = {{"not a player", 0, 0, 0}, {"paused", 1, 1, 0}, {"frozen", 1, 0, 3}};
    for (int32_t mount : {kZiv, kRivaza, kRirar}) {
        for (const Gate& gate : gates) {
            SCOPED_TRACE(testing::Message() << mount << " " << gate.what);
            Val p = Rider(mount, 100, 100);
            Enter(p);
            Set({{&isPlayer, gate.isPlayerFlag}, {&accel_Move, 1}, {&speed_H, 1}, {&object_Sprite, 5}, {&onGround, 0}});
            step->pauseAll = gate.pauseAll;
            global[g::player_PauseFrames][0] = gate.frozen;
            EXPECT_FALSE(Ride(1));
            EXPECT_EQ(R(speed_H), 1);
            EXPECT_EQ(R(speed_V), 0);
            EXPECT_EQ(R(object_Sprite), 5);
            if (gate.frozen != 0) {
                EXPECT_EQ(ToReal(global[g::player_PauseFrames][0]), gate.frozen - 1);
            }
            global[g::player_PauseFrames][0] = 0;
            frame->Call(fn::instance_destroy, p);
        }
    }
}

// Knocked back, a rider slides with its knock-back and cannot steer, jump or
// shoot; the knock-back fades by 0.95 a frame from 2 and the rider is back in
// state 0 on the 29th frame (whose actions then follow state 0).
TEST_F(PlayerRide, KnockBackSlidesEveryMountBackToNormal) {
    HoldStill();
    Swap(action_Jump, ridetest_action_Jump);
    for (int32_t mount : {kZiv, kRivaza, kRirar}) {
        SCOPED_TRACE(mount);
        calls.clear();
        Val p = Rider(mount, 100, 100);
        Enter(p);
        Set({{&state, 16}, {&accel_Deflect, -2}, {&accel_Move, 0.5}, {&accel_Run, 0.2}, {&act_Jump, 1}, {&act_Attack, 1}});
        int frames = 0;
        while (Eq(Of(p)[state], 16) && frames < 40) {
            Ride(1);
            ++frames;
            EXPECT_NEAR(R(speed_H), 0.7 + R(accel_Deflect), 1e-9);
            if (frames < 29) {
                EXPECT_EQ(R(object_Sprite), 21);
                EXPECT_TRUE(calls.empty());
            }
        }
        EXPECT_EQ(frames, 29);
        EXPECT_EQ(R(accel_Move), 0.5);
        EXPECT_FALSE(Called("action_Jump(1.35,u)") || Called("action_Jump(1.5,u)"));
        frame->Call(fn::instance_destroy, p);
    }
}

// The chaos modes press attack and jump on every even frame, for Ziv and the
// Rirar only in chaos mode.
TEST_F(PlayerRide, ChaosPressesButtonsOnEvenFramesInChaosMode) {
    Val p = Rider(kZiv, 100, 100);
    Enter(p);
    modifiers = {51, 52};
    struct Case {
        double chaos, frameCount, pressed;
    } cases[] = {{0, 4, 0}, {1, 4, 1}, {1, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chaos << " " << c.frameCount);
        Set({{&act_Attack, 0}, {&act_Jump, 0}});
        global[g::mode_Chaos] = c.chaos;
        global[g::frameCount_WithoutPauses] = c.frameCount;
        step->RideChaosButtons();
        EXPECT_EQ(R(act_Attack), c.pressed);
        EXPECT_EQ(R(act_Jump), c.pressed);
    }
}

// ---- Ziv ----

// The walking parts grow by 0.1 and 0.05 per frame up to 1.45 and 0.9; with
// no input they decay (0.91, on ice 0.96) and snap to 0 below 0.1; a turn
// starts only when slow enough (1.45 on the ground, 1.813 in the air), and a
// turn in progress brakes; in water the speed is two thirds.
TEST_F(PlayerRide, ZivWalksWithItsCapsTurnsAndFriction) {
    HoldStill();
    Swap(effect_DirectionChange, ridetest_effect_DirectionChange);
    struct Case {
        const char* what;
        double input, ground, ice, swim, move, run, speed, turning;
        double move2, run2, speed2, turning2;
    } cases[] = {
        {"from rest", 1, 1, 0, 0, 0, 0, 0, 0, 0.1, 0.05, 0.15, 0},
        {"at the caps", 1, 1, 0, 0, 1.45, 0.9, 2.35, 0, 1.45, 0.9, 2.35, 0},
        {"no input", 0, 1, 0, 0, 1, 0.5, 1.5, 0, 0.91, 0.455, 1.365, 0},
        {"no input on ice", 0, 1, 1, 0, 1, 0.5, 1.5, 0, 0.96, 0.48, 1.44, 0},
        {"no input, slow", 0, 1, 0, 0, 0.09, 0.05, 0.14, 0, 0, 0, 0, 0},
        {"turn on the ground", -1, 1, 0, 0, 0.8, 0.5, 1.3, 0, 0.7, 0.45, 1.15, 4},
        {"skid on the ground", -1, 1, 0, 0, 1.0, 0.5, 1.5, 0, 0.9, 0.45, 1.35, 0},
        {"turn in the air", -1, 0, 0, 0, 1.0, 0.6, 1.6, 0, 0.9, 0.55, 1.45, 4},
        {"skid in the air", -1, 0, 0, 0, 1.2, 0.7, 1.9, 0, 1.1, 0.65, 1.75, 0},
        {"braking in a turn", -1, 0, 0, 0, 1.0, 0.5, 1.5, 3, 0.77, 0.385, 1.155, 3},
        {"swimming", 1, 0, 0, 1, 0.9, 0.6, 1.5, 0, 1.0, 0.65, 1.1055, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        Val p = Rider(kZiv, 100, 100);
        Enter(p);
        Set({{&onGround, c.ground}, {&onIce, c.ice}, {&accel_Move, c.move}, {&accel_Run, c.run},
             {&speed_H, c.speed}, {&isTurning, c.turning}, {&baseState, c.swim ? 34 : 0}});
        Input(c.input);
        step->ZivWalk();
        EXPECT_NEAR(R(accel_Move), c.move2, 1e-9);
        EXPECT_NEAR(R(accel_Run), c.run2, 1e-9);
        EXPECT_NEAR(R(speed_H), c.speed2, 1e-9);
        EXPECT_EQ(R(isTurning), c.turning2);
        EXPECT_EQ(Called("effect_DirectionChange(s,1,u,u,u,u)"), c.turning2 == 4 && c.ground == 1);
        frame->Call(fn::instance_destroy, p);
    }
}

// The attack momentum fades by 0.97 unless the input holds its way (0.995);
// below 0.5 it snaps to 0 and the speed particles stop.
TEST_F(PlayerRide, ZivMomentumFadesSlowerWhileHeldItsWay) {
    HoldStill();
    struct Case {
        double input, momentum, after, particles;
    } cases[] = {{0, 2, 1.94, 1}, {-1, 2, 1.94, 1}, {1, 2, 1.99, 1}, {1, 0.5, 0.4975, 0}, {0, 0.52, 0.5044, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.input << " " << c.momentum);
        Val p = Rider(kZiv, 100, 100);
        Enter(p);
        Set({{&onGround, 0}, {&accel_Attack, c.momentum}});
        Ride(c.input);
        EXPECT_NEAR(R(accel_Attack), c.after < 0.5 ? 0 : c.after, 1e-9);
        EXPECT_EQ(ToReal(step->allow_SpeedParticles), c.particles);
        frame->Call(fn::instance_destroy, p);
    }
}

// The tongue: shot ahead of the mouth (turning the rider at once to the held
// way), out over 8 frames to 64 pixels, held 2, back over 9, then gone with
// the rider back in state 0; no second shot or curl while it is out.
TEST_F(PlayerRide, ZivTongueGoesOutHoldsAndComesBack) {
    HoldStill();
    Val p = Rider(kZiv, 100, 100);
    Enter(p);
    Of(p)[act_Attack] = 1;
    Of(p)[depth] = 0;
    Ride(-1);
    Val tongue = Of(p)[tracker_HueTongue];
    ASSERT_TRUE(Active(tongue));
    EXPECT_EQ(V(tongue, x), 115);  // on the old side on the shot frame
    EXPECT_EQ(V(tongue, y), V(p, y) - 6);
    EXPECT_EQ(R(object_Direction), -1);
    EXPECT_TRUE(Eq(Of(tongue)[tracker], Of(p)[id]));
    EXPECT_EQ(R(hold_Attack_Lock), 1);
    EXPECT_TRUE(Called("sfx 277"));
    std::vector<double> reach;
    for (int n = 0; n < 40 && Active(tongue); ++n) {
        Of(p)[act_TagTeam] = n == 3 ? 1 : 0;  // no curl while the tongue is out
        reach.push_back(V(tongue, offset_X));
        Ride(0);
        if (Active(tongue)) {
            EXPECT_EQ(V(tongue, x), V(p, roundX) - 15 - V(tongue, offset_X));
            EXPECT_GE(R(wasGliding), 1);
        }
    }
    reach.erase(reach.begin());
    std::vector<double> expected = {8, 16, 24, 32, 40, 48, 56, 64, 64, 64, 56, 48, 40, 32, 24, 16, 8, 0};
    EXPECT_EQ(reach, expected);
    EXPECT_FALSE(Active(tongue));
    EXPECT_EQ(R(tracker_HueTongue), -4);
    EXPECT_EQ(R(state), 0);
    EXPECT_EQ(R(substate_GROUNDPOUND_LANDING), 0);
    // Holding attack does not shoot again; a fresh press does.
    Ride(0);
    EXPECT_EQ(R(tracker_HueTongue), -4);
    Of(p)[act_Attack] = 0;
    Ride(0);
    Of(p)[act_Attack] = 1;
    Ride(0);
    EXPECT_NE(R(tracker_HueTongue), -4);
}

// Latched on a flower the tongue retracts at 0.65 a frame from where it
// touched, pulling the rider along to it and leaving it a fling of four
// times its attack unit; the camera is nudged along; coyote time is 18.
TEST_F(PlayerRide, ZivTongueLatchPullsTheRiderToTheFlower) {
    HoldStill();
    Val p = Rider(kZiv, 100, 100);
    Enter(p);
    Of(p)[act_Attack] = 1;
    Ride(0);
    Of(p)[act_Attack] = 0;
    Val tongue = Of(p)[tracker_HueTongue];
    for (int n = 0; n < 3; ++n) Ride(0);  // out to 24 pixels
    ASSERT_EQ(V(tongue, tongueDirection), 5);
    // What the flower's grapple does on contact.
    Val bloom = Create(V(tongue, x) + 4, 90, 477);
    Of(p)[substate_ATTACK] = 1;
    Of(tongue)[flower] = bloom;
    Of(tongue)[tongueDirection] = -5;
    Of(tongue)[tonguePause] = 0;
    double tongueX = V(tongue, x);
    double cameraX = V(camera, x);
    std::vector<double> pulledX;
    int frames = 0;
    while (Active(tongue) && frames < 20) {
        Ride(0);
        ++frames;
        if (!Active(tongue)) break;
        EXPECT_EQ(V(tongue, x), tongueX);  // the tongue holds still
        pulledX.push_back(R(x));
        EXPECT_NEAR(R(x), tongueX - 15 - V(tongue, offset_X), 1e-4);  // x is kept in single precision
        EXPECT_EQ(R(y), V(tongue, y) + 6);
        EXPECT_EQ(R(last_PosX), R(x));
        EXPECT_EQ(R(substate_COYOTETIME), 18);
        EXPECT_EQ(R(last_GroundY), 90);
        EXPECT_EQ(R(speed_V), 0);
        EXPECT_EQ(R(object_Sprite), 47);
    }
    EXPECT_EQ(frames, 5);  // -5.65, -6.3, -6.95, -7.6, then past -8
    ASSERT_EQ(pulledX.size(), 4u);
    EXPECT_NEAR(pulledX[0], tongueX - 15 - (8 - 5.65) * 8, 1e-4);
    EXPECT_EQ(R(accel_Move), 1.45);
    EXPECT_EQ(R(accel_Run), 0.9);
    EXPECT_EQ(R(accel_Attack), 4);  // the fling, set on the pull's last frame
    EXPECT_EQ(R(substate_ATTACK), 0);
    EXPECT_EQ(R(tracker_HueTongue), -4);
    // The camera was nudged 6.5 a frame once the gap closed within 15.
    EXPECT_GT(V(camera, x), cameraX);
    EXPECT_EQ(std::fmod(V(camera, x) - cameraX, 6.5), 0);
}

// Hurt, knocked back or in a cannon, the tongue is gone at once; the latch
// flag is left as it was.
TEST_F(PlayerRide, ZivTongueIsCancelledByHurtAndCannonStates) {
    HoldStill();
    for (double s : {16.0, 7.0, 8.0, 37.0}) {
        SCOPED_TRACE(s);
        Val p = Rider(kZiv, 100, 100);
        Enter(p);
        Of(p)[act_Attack] = 1;
        Ride(0);
        Val tongue = Of(p)[tracker_HueTongue];
        ASSERT_TRUE(Active(tongue));
        Of(p)[state] = s;
        Of(p)[accel_Deflect] = 2;  // still knocked back through the frame
        Of(p)[substate_ATTACK] = 1;
        Ride(0);
        EXPECT_FALSE(Active(tongue));
        EXPECT_EQ(R(tracker_HueTongue), -4);
        EXPECT_EQ(R(substate_ATTACK), 1);
        frame->Call(fn::instance_destroy, p);
    }
}

// The curl: tag team curls Ziv up (phase 1, hanging in the air); the
// animation's end makes it 2; letting go uncurls (3), the animation's end 4,
// and the next frame ends it. Invincible all through, slowing down; no jump,
// petting or dismount meanwhile.
TEST_F(PlayerRide, ZivCurlsThroughItsPhases) {
    HoldStill();
    Swap(player_Dismount, ridetest_player_Dismount);
    Swap(action_Jump, ridetest_action_Jump);
    Val p = Rider(kZiv, 100, 100);
    Enter(p);
    Set({{&accel_Move, 1.0}, {&accel_Run, 0.5}, {&act_TagTeam, 1}});
    Ride(0);
    EXPECT_EQ(R(substate_GROUNDPOUND_LANDING), 1);
    EXPECT_EQ(R(wasGliding), 36);
    EXPECT_TRUE(Called("sfx 276"));
    struct Phase {
        double phaseBefore, tagTeam, phaseAfter, pose, fallStopped;
    } phases[] = {{1, 1, 1, 32, 1}, {2, 1, 2, 34, 0}, {2, 0, 3, 33, 1}, {4, 0, 0, 72, 0}};
    double move = R(accel_Move);
    for (const Phase& f : phases) {
        SCOPED_TRACE(f.phaseBefore);
        Set({{&substate_GROUNDPOUND_LANDING, f.phaseBefore}, {&act_TagTeam, f.tagTeam}, {&act_Jump, 1},
             {&act_Piggyback, 1}, {&act_Down, 1}, {&speed_V, 1}, {&invincibility, 0}});
        Ride(0);
        EXPECT_EQ(R(substate_GROUNDPOUND_LANDING), f.phaseAfter);
        EXPECT_EQ(R(object_Sprite), f.pose);
        EXPECT_EQ(R(speed_V) == 0, f.fallStopped == 1);
        EXPECT_EQ(R(invincibility), 1);
        EXPECT_NEAR(R(accel_Move), move * 0.9, 1e-9);
        move = R(accel_Move);
    }
    EXPECT_FALSE(Called("player_Dismount(u,u,u,u,u)"));
    EXPECT_FALSE(Called("action_Jump(1.35,u)"));
    EXPECT_EQ(R(isPetting), 0);
}

// Piggyback gets off, and ends the whole step; not with the tongue out, in
// state 7, in the transformation, while the reglide cool-down runs, or with
// the button held on.
TEST_F(PlayerRide, ZivDismountIsRefusedInItsCases) {
    HoldStill();
    Swap(player_Dismount, ridetest_player_Dismount);
    struct Case {
        const char* what;
        kwl::Var* var;
        double value;
        bool off;
    } cases[] = {{"plain", &state, 0, true},
                 {"state 7", &state, 7, false},
                 {"transformation", &mountTransformation, 1, false},
                 {"reglide", &wasGliding_Reglide, 5, false},
                 {"held on", &hold_Piggyback_Lock, 1, false},
                 {"curling", &substate_GROUNDPOUND_LANDING, 2, false},
                 {"tongue out", &tracker_HueTongue, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        Val p = Rider(kZiv, 100, 100);
        Enter(p);
        Of(p)[*c.var] = c.value;
        if (c.var == &tracker_HueTongue) Of(p)[tracker_HueTongue] = Create(0, 0, 478);
        Of(p)[act_Piggyback] = 1;
        bool ended = Ride(0);
        EXPECT_EQ(ended, c.off);
        EXPECT_EQ(Called("player_Dismount(u,u,u,u,u)"), c.off);
        frame->Call(fn::instance_destroy, p);
    }
}

// A jump from the ground is 1.35 with dust behind; a swim stroke 0.2 with
// none; latched there is no jump at all; coyote time still jumps.
TEST_F(PlayerRide, ZivJumpsByGroundWaterAndLatch) {
    HoldStill();
    Swap(action_Jump, ridetest_action_Jump);
    Swap(effect_Jump, ridetest_effect_Jump);
    struct Case {
        const char* what;
        double ground, swim, latched, coyote;
        const char* jump;  // nullptr: no jump
        bool dust;
    } cases[] = {{"ground", 1, 0, 0, 0, "action_Jump(1.35,u)", true},
                 {"coyote", 0, 0, 0, 3, "action_Jump(1.35,u)", false},
                 {"swim", 1, 1, 0, 0, "action_Jump(0.2,u)", false},
                 {"air", 0, 0, 0, 0, nullptr, false},
                 {"latched", 1, 0, 1, 0, nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        Val p = Rider(kZiv, 100, 100);
        Enter(p);
        Set({{&onGround, c.ground}, {&baseState, c.swim ? 34 : 0}, {&substate_ATTACK, c.latched},
             {&substate_COYOTETIME, c.coyote}, {&act_Jump, 1}, {&check_LANDING, 0}});
        Ride(0);
        int jumps = 0;
        for (const std::string& call : calls) jumps += call.rfind("action_Jump(", 0) == 0 ? 1 : 0;
        EXPECT_EQ(jumps, c.jump ? 1 : 0);
        if (c.jump) {
            EXPECT_TRUE(Called(c.jump));
        }
        EXPECT_EQ(Called("effect_Jump(s,697,u,-7,u)"), c.dust);
        EXPECT_EQ(Called("sfx 184"), c.jump != nullptr);
        EXPECT_EQ(R(hold_Jump_Lock), 1);
        frame->Call(fn::instance_destroy, p);
    }
}

// Poses: the ride's own rows by state, then petting, the tongue and the air.
TEST_F(PlayerRide, ZivPoseFollowsTheTable) {
    Val p = Rider(kZiv, 100, 100);
    Enter(p);
    struct Case {
        double state, petting, ground, coyote, speedH, speedV, ice, input;
        double pose, turn;
    } cases[] = {
        {8, 0, 1, 0, 0, 0, 0, 0, 77, 36}, {7, 0, 1, 0, 0, 0, 0, 0, 59, 36},   {16, 0, 1, 0, 0, 0, 0, 0, 21, 36},
        {0, 3, 1, 0, 1, 0, 0, 0, 49, 36}, {0, 0, 1, 0, 0, 0, 0, 0, 35, 36},   {0, 0, 1, 0, 1, 0, 0, 0, 72, 36},
        {0, 0, 1, 0, 1, 0, 1, 0, 35, 36}, {0, 0, 0, 0, 1, 0, 0, 0, 23, 24},   {0, 0, 0, 0, 1, -1, 0, 0, 42, 43},
        {0, 0, 0, 2, 1, -1, 0, 0, 72, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.ground << " " << c.speedV);
        Set({{&state, c.state}, {&isPetting, c.petting}, {&onGround, c.ground}, {&substate_COYOTETIME, c.coyote},
             {&speed_H, c.speedH}, {&speed_V, c.speedV}, {&onIce, c.ice}});
        step->move_H = c.input;
        step->ZivPose();
        EXPECT_EQ(R(object_Sprite), c.pose);
        EXPECT_EQ(ToReal(step->turnPose), c.turn);
        EXPECT_EQ(R(object_Hitbox), 35);
    }
}

// ---- Rivaza ----

// Rivaza runs by itself, 0.05 a frame, up to 3.29 with no input, 4.7 held
// forward and 2.938 held backward (at once: the parts are clamped); holding
// backward never turns it and shows the braking pose.
TEST_F(PlayerRide, RivazaChargesToTheCapOfItsInput) {
    HoldStill();
    struct Case {
        double input, frames, speed, pose;
    } cases[] = {{0, 1, 0.05, 72}, {0, 200, 3.29, 72}, {1, 200, 4.7, 1}, {-1, 200, 2.938, 73}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.input << " " << c.frames);
        Val p = Rider(kRivaza, 100, 100);
        Enter(p);
        for (int n = 0; n < c.frames; ++n) Ride(c.input);
        EXPECT_NEAR(R(speed_H), c.speed, 1e-9);
        EXPECT_EQ(R(object_Direction), 1);
        EXPECT_EQ(R(object_Sprite), c.pose);
        frame->Call(fn::instance_destroy, p);
    }
    // Full speed, then held backward: down to the lower cap at once.
    Val p = Rider(kRivaza, 100, 100);
    Enter(p);
    Set({{&accel_Move, 2.9}, {&accel_Run, 1.8}});
    Ride(-1);
    EXPECT_NEAR(R(speed_H), 2.938, 1e-9);
}

// Down or piggyback pets a Rivaza below full speed (the mount then stands
// still); at 2 or more it is refused.
TEST_F(PlayerRide, RivazaPettingStopsTheMountBelowFullSpeed) {
    HoldStill();
    Swap(player_Petting, ridetest_player_Petting);
    struct Case {
        kwl::Var* button;
        double move;
        bool pets;
    } cases[] = {{&act_Down, 1.5, true}, {&act_Piggyback, 1.5, true}, {&act_Down, 2.03, false}, {&act_Piggyback, 1.98, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        calls.clear();
        Val p = Rider(kRivaza, 100, 100);
        Enter(p);
        Set({{&accel_Move, c.move}, {c.button, 1}});
        Ride(0);
        EXPECT_EQ(Called("player_Petting(1)"), c.pets);
        EXPECT_EQ(R(c.button == &act_Down ? hold_Down_Lock : hold_Piggyback_Lock), 1);
        frame->Call(fn::instance_destroy, p);
    }
    // A petting mount stands still.
    Val p = Rider(kRivaza, 100, 100);
    Enter(p);
    Set({{&accel_Move, 1.5}, {&accel_Run, 1}, {&speed_H, 2.5}, {&isPetting, 1}});
    Ride(1);
    EXPECT_EQ(R(speed_H), 0);
    EXPECT_EQ(R(accel_Move), 0);
    EXPECT_EQ(R(object_Sprite), 49);
    EXPECT_EQ(R(depth), -90);  // petting: drawn in front
}

// The head is made on the first frame and placed 12 pixels ahead, 10 up,
// from the next; it hurts only while the rider stands; knocked back, it stays
// and hurts nothing.
TEST_F(PlayerRide, RivazaHeadFollowsAhead) {
    HoldStill();
    Val p = Rider(kRivaza, 100, 100);
    Enter(p);
    Ride(0);
    Val head = Of(p)[tracker_NuggetHead];
    ASSERT_TRUE(Active(head));
    EXPECT_TRUE(Eq(Of(head)[tracker], Of(p)[id]));
    Ride(0);
    EXPECT_EQ(V(head, x), 112);
    EXPECT_EQ(V(head, y), V(p, y) - 10);
    EXPECT_EQ(V(head, dealsDamage), 1);
    EXPECT_TRUE(Eq(Of(head)[sprite_index], Spr(1125)));
    Of(p)[onGround] = 0;
    Of(p)[object_Direction] = -1;
    Ride(0);
    EXPECT_EQ(V(head, x), 88);
    EXPECT_EQ(V(head, dealsDamage), 0);
    Of(p)[onGround] = 1;
    Of(p)[state] = 16;
    Of(p)[x] = 150;
    Ride(0);
    EXPECT_EQ(V(head, x), 88);
    EXPECT_EQ(V(head, dealsDamage), 0);
}

// A wall just ahead bumps the rider back with a hop, facing kept; a wall
// already at the rider itself does not.
TEST_F(PlayerRide, RivazaBumpsOffAWallAhead) {
    HoldStill();
    for (double wallX : {140.0, 112.0}) {
        SCOPED_TRACE(wallX);
        calls.clear();
        Val wall = Actor(wallX, 40, 1181);
        Of(wall)[collisionType] = 0;
        Of(wall)[ignoreMount] = 9999;
        Of(wall)[image_yscale] = 8;
        Val p = Rider(kRivaza, 100, 100);
        Enter(p);
        Of(p)[object_Direction] = -1;
        Of(p)[image_xscale] = -1;
        // Facing the wall from its right: 2 pixels clear of it, or 4 into it.
        bool bumped = wallX == 140;
        double left = V(p, bbox_left) - V(p, x);
        Of(p)[x] = wallX + 16 - left + (bumped ? 2 : -4);
        Ride(0);
        EXPECT_EQ(R(state), bumped ? 16 : 0);
        EXPECT_EQ(Called("sfx 292"), bumped);
        if (bumped) {
            EXPECT_EQ(R(accel_Deflect), 2);
            EXPECT_EQ(R(speed_V), -1.5);
            EXPECT_EQ(R(object_Direction), -1);
        }
        frame->Call(fn::instance_destroy, p);
        frame->Call(fn::instance_destroy, wall);
    }
}

// Jumps: 1.5 on land with dust, even in coyote time; a 0.2 stroke without;
// the auto-jump modifier works outside chaos mode.
TEST_F(PlayerRide, RivazaJumps) {
    HoldStill();
    Swap(action_Jump, ridetest_action_Jump);
    Swap(effect_Jump, ridetest_effect_Jump);
    Val p = Rider(kRivaza, 100, 100);
    Enter(p);
    Set({{&onGround, 0}, {&substate_COYOTETIME, 3}, {&act_Jump, 1}});
    Ride(0);
    EXPECT_TRUE(Called("action_Jump(1.5,u)"));
    EXPECT_TRUE(Called("effect_Jump(s,697,u,u,u)"));
    calls.clear();
    Set({{&onGround, 1}, {&baseState, 34}, {&hold_Jump_Lock, 0}});
    Ride(0);
    EXPECT_TRUE(Called("action_Jump(0.2,u)"));
    EXPECT_FALSE(Called("effect_Jump(s,697,u,u,u)"));
    calls.clear();
    modifiers = {52};
    Set({{&act_Jump, 0}, {&hold_Jump_Lock, 0}, {&baseState, 0}});
    global[g::frameCount_WithoutPauses] = 4;
    Ride(0);
    EXPECT_TRUE(Called("action_Jump(1.5,u)"));
}

// ---- Rirar ----

// In water: an unpuffed Rirar sinks with double gravity up to 2, a puffed
// one at most 1.5; the down button starts deflating only a puffed one.
TEST_F(PlayerRide, RirarSinksByItsPuff) {
    HoldStill();
    struct Case {
        double puff, speedV, down;
        double speedV2, puff2;
    } cases[] = {{0, 0.5, 0, 0.5675, 0}, {0, -0.5, 0, -0.46625, 0}, {0, 2.1, 0, 2, 0},
                 {8, 1.49, 0, 1.5, 8},   {8, 0.5, 1, 0.53375, 7},   {2, 0.5, 1, 0.53375, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.puff << " " << c.speedV);
        Val p = Rider(kRirar, 100, 100);
        Enter(p);
        Set({{&baseState, 34}, {&state, 34}, {&onGround, 0}, {&flag_Style, c.puff}, {&speed_V, c.speedV},
             {&act_Down, c.down}});
        step->RirarSwimGravity();
        EXPECT_NEAR(R(speed_V), c.speedV2, 1e-9);
        EXPECT_EQ(R(flag_Style), c.puff2);
        frame->Call(fn::instance_destroy, p);
    }
}

// The puff: a stroke's 1 becomes 9 in the air, then 8 and stays; the
// deflate counts 7 to 2 one per frame with bubbles, the sound on its first
// frame; landing puffed deflates over 8 ground frames, ending at 0.
TEST_F(PlayerRide, RirarPuffsDeflatesAndLands) {
    HoldStill();
    Swap(player_Rirar_Deflate, ridetest_player_Rirar_Deflate);
    Val p = Rider(kRirar, 100, 100);
    Enter(p);
    Set({{&baseState, 34}, {&state, 34}, {&onGround, 0}, {&flag_Style, 1}});
    std::vector<double> puff;
    for (int n = 0; n < 3; ++n) {
        Ride(0);
        puff.push_back(R(flag_Style));
    }
    EXPECT_EQ(puff, (std::vector<double>{8, 8, 8}));
    Of(p)[act_Down] = 1;
    calls.clear();
    puff.clear();
    for (int n = 0; n < 7; ++n) {
        Ride(0);
        puff.push_back(R(flag_Style));
        Of(p)[act_Down] = 0;
    }
    EXPECT_EQ(puff, (std::vector<double>{7, 6, 5, 4, 3, 2, 2}));
    std::vector<std::string> deflates(calls.begin(), calls.end());
    EXPECT_EQ(deflates, (std::vector<std::string>{"player_Rirar_Deflate(1,1)", "player_Rirar_Deflate(1,0)",
                                                  "player_Rirar_Deflate(1,0)", "player_Rirar_Deflate(1,0)",
                                                  "player_Rirar_Deflate(1,0)", "player_Rirar_Deflate(0,0)",
                                                  "player_Rirar_Deflate(0,0)"}));
    // Landing puffed: eight ground frames with the deflate, then normal.
    Set({{&flag_Style, 8}, {&onGround, 1}, {&baseState, 0}, {&state, 0}, {&check_LANDING, 8}});
    calls.clear();
    std::vector<double> landing;
    for (int n = 0; n < 9; ++n) {
        Ride(0);
        landing.push_back(R(check_LANDING));
        EXPECT_EQ(R(flag_Style), n < 7 ? 8 : 0) << n;
    }
    EXPECT_EQ(landing, (std::vector<double>{7, 6, 5, 4, 3, 2, 1, 0, 0}));
    EXPECT_EQ(calls.size(), 8u);
    for (const std::string& c : calls) EXPECT_EQ(c, "player_Rirar_Deflate(1,u)");
}

// Walking: caps 1.305 and 0.81, friction 0.9 down to 0.5; a turn (8) starts
// whenever the motion points against the facing.
TEST_F(PlayerRide, RirarWalksWithItsCapsAndTurn) {
    HoldStill();
    struct Case {
        double input, move, run, speed, facing;
        double move2, run2, turning;
    } cases[] = {{1, 1.3, 0.8, 2.1, 1, 1.305, 0.81, 0},  {0, 1.0, 0.6, 1.6, 1, 0.9, 0.54, 0},
                 {0, 0.49, 0.6, 1.09, 1, 0, 0.54, 0},    {1, -0.5, -0.3, -0.8, 1, -0.4, -0.25, 8},
                 {-1, 0.5, 0.3, 0.8, 1, 0.4, 0.25, 0},   {-1, 0.5, 0.3, 0.8, -1, 0.4, 0.25, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.input << " " << c.move << " " << c.facing);
        Val p = Rider(kRirar, 100, 100);
        Enter(p);
        Set({{&onGround, 0}, {&accel_Move, c.move}, {&accel_Run, c.run}, {&speed_H, c.speed},
             {&object_Direction, c.facing}});
        Input(c.input);
        step->RirarWalk();
        EXPECT_NEAR(R(accel_Move), c.move2, 1e-9);
        EXPECT_NEAR(R(accel_Run), c.run2, 1e-9);
        EXPECT_EQ(R(isTurning), c.turning);
        frame->Call(fn::instance_destroy, p);
    }
}

// The attack spout starts 3.2 forward plus a quarter of the rider's speed
// (1.875 in water), aimed by the vertical input; it takes precedence over
// the tag-team spout and starts the cool-down of 36 frames.
TEST_F(PlayerRide, RirarShootsTheAttackSpout) {
    HoldStill();
    struct Case {
        double swim, aim;
        double speed;
    } cases[] = {{0, -1, 3.7}, {1, 1, 2.375}, {0, 0, 3.7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.swim << " " << c.aim);
        calls.clear();
        Val p = Rider(kRirar, 100, 100);
        Enter(p);
        Set({{&baseState, c.swim ? 34 : 0}, {&accel_Move, 1.2}, {&accel_Run, 0.8}, {&speed_H, 2},
             {&act_Attack, 1}, {&act_TagTeam, 1}});
        step->move_V = c.aim;
        step->inWater = c.swim;
        step->allow_Attack = 1;
        step->RirarSpouts();
        Val spout = -4;
        for (auto each : frame->With(Obj(1157))) spout = frame->self[id];
        ASSERT_TRUE(Active(spout));
        EXPECT_NEAR(V(spout, speed_H), c.speed, 1e-9);
        EXPECT_EQ(V(spout, direction_V), c.aim);
        EXPECT_EQ(V(spout, x), 112);
        EXPECT_EQ(V(spout, y), V(p, y) - 13);
        EXPECT_EQ(R(wasGliding), 36);
        EXPECT_EQ(R(drawRirar), 8);
        EXPECT_EQ(R(hold_Attack_Lock), 2);  // the shot's latch and its first held frame
        EXPECT_EQ(R(tracker_WaterSpout), -4);
        EXPECT_EQ(calls, std::vector<std::string>{"sfx 286"});
        frame->Call(fn::instance_destroy, spout);
        frame->Call(fn::instance_destroy, p);
    }
}

// Tag-team spouts: one flies at a time; a second press pops the rider's
// own; each shot makes room for the standing spout it will leave, retiring
// the oldest of two.
TEST_F(PlayerRide, RirarTagTeamSpoutsFlyPopAndRetire) {
    HoldStill();
    Val p = Rider(kRirar, 100, 100);
    Enter(p);
    Val standing[3];
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        Set({{&act_TagTeam, 1}, {&act_Attack, 0}, {&wasGliding, 0}, {&hold_TagTeam_Lock, 0}});
        step->RirarSpouts();
        Val flying = Of(p)[tracker_WaterSpout];
        ASSERT_TRUE(Active(flying));
        EXPECT_EQ(V(flying, speed_H), 2.65);
        EXPECT_TRUE(Eq(Of(flying)[tracker], Of(p)[id]));
        EXPECT_EQ(R(wasGliding), 45);
        // Held on, a press pops nothing; a fresh one pops it.
        step->RirarSpouts();
        EXPECT_TRUE(Active(flying));
        Of(p)[act_TagTeam] = 0;
        step->RirarSpouts();
        Of(p)[act_TagTeam] = 1;
        step->RirarSpouts();
        EXPECT_FALSE(Active(flying));
        // What the ended spout does: clears the link, leaves a standing spout.
        Of(p)[tracker_WaterSpout] = -4;
        standing[n] = Create(50 + n, 50, 1164);
        Of(standing[n])[lifeSpan] = 300;
        Of(standing[n])[lifeDrain] = 1;
        Of(p)[waterSpouts][0] = standing[n];
    }
    // The third shot retired the first standing spout.
    EXPECT_EQ(V(standing[0], lifeSpan), 59);
    EXPECT_EQ(V(standing[0], lifeDrain), 2);
    EXPECT_EQ(V(standing[1], lifeSpan), 300);
    EXPECT_TRUE(Eq(Of(p)[waterSpouts][0], standing[2]));
    EXPECT_TRUE(Eq(Of(p)[waterSpouts][1], standing[1]));
    // In a cannon a press does nothing.
    Set({{&state, 8}, {&wasGliding, 0}, {&hold_TagTeam_Lock, 0}});
    step->RirarSpouts();
    EXPECT_EQ(R(tracker_WaterSpout), -4);
    EXPECT_EQ(R(hold_TagTeam_Lock), 0);
}

// Holding attack pets the mount on the 59th frame after a shot, the 60th
// without one, and never while walking at 1 or more.
TEST_F(PlayerRide, RirarPetsOnALongAttackHold) {
    HoldStill();
    Swap(player_Petting, ridetest_player_Petting);
    struct Case {
        double cooldown, move;
        int petFrame;  // 0: never
    } cases[] = {{0, 0, 59}, {10, 0, 60}, {0, 1.0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cooldown << " " << c.move);
        Val p = Rider(kRirar, 100, 100);
        Enter(p);
        Set({{&wasGliding, c.cooldown}, {&accel_Move, c.move}, {&act_Attack, 1}});
        int petted = 0;
        for (int n = 1; n <= 70 && petted == 0; ++n) {
            calls.clear();
            step->RirarSpouts();
            if (Called("player_Petting(u)")) petted = n;
        }
        EXPECT_EQ(petted, c.petFrame);
        for (auto each : frame->With(Obj(1157))) frame->Call(fn::instance_destroy);
        frame->Call(fn::instance_destroy, p);
    }
}

// Poses: the shared rows by state, then a running petting (isPetting 1;
// the -1 of a frame with input is no petting), then walking and the air,
// puffed or not.
TEST_F(PlayerRide, RirarPoseFollowsTheTable) {
    Val p = Rider(kRirar, 100, 100);
    Enter(p);
    struct Case {
        double state, petting, ground, coyote, speedH, speedV, puff;
        double pose, turn, loop;
    } cases[] = {
        {8, 0, 1, 0, 0, 0, 0, 77, 36, 1},   {7, 0, 1, 0, 0, 0, 0, 59, 36, 1},   {16, 0, 1, 0, 0, 0, 0, 21, 36, 0},
        {0, 1, 1, 0, 1, 0, 0, 49, 36, 0},   {0, -1, 1, 0, 1, 0, 0, 72, 36, 1},  {0, -1, 1, 0, 0, 0, 0, 35, 36, 1},
        {0, -1, 0, 0, 1, 0, 8, 28, 29, 0},  {0, 0, 0, 0, 1, 0, 2, 23, 24, 0},   {0, 0, 0, 0, 1, -1, 9, 47, 48, 0},
        {0, 0, 0, 0, 1, -1, 0, 42, 43, 0},  {0, 0, 0, 3, 1, -1, 8, 72, 36, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.petting << " " << c.ground << " " << c.speedV);
        Set({{&state, c.state}, {&isPetting, c.petting}, {&onGround, c.ground}, {&substate_COYOTETIME, c.coyote},
             {&speed_H, c.speedH}, {&speed_V, c.speedV}, {&flag_Style, c.puff}});
        step->RirarPose();
        EXPECT_EQ(R(object_Sprite), c.pose);
        EXPECT_EQ(ToReal(step->turnPose), c.turn);
        EXPECT_EQ(R(sprite_Loop), c.loop);
        EXPECT_EQ(R(object_Hitbox), 35);
    }
}

// A swim stroke is 0.2, puffs the Rirar (the landing substate 1) and sounds
// twice; on land 1.35 with dust.
TEST_F(PlayerRide, RirarStrokesInWater) {
    HoldStill();
    Swap(action_Jump, ridetest_action_Jump);
    Swap(effect_Jump, ridetest_effect_Jump);
    Val p = Rider(kRirar, 100, 100);
    Enter(p);
    Set({{&baseState, 34}, {&state, 34}, {&act_Jump, 1}});
    Ride(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"action_Jump(0.2,u)", "sfx 403", "sfx 351"}));
    EXPECT_EQ(R(substate_GROUNDPOUND_LANDING), 1);
    calls.clear();
    Set({{&baseState, 0}, {&state, 0}, {&hold_Jump_Lock, 0}});
    Ride(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"action_Jump(1.35,u)", "effect_Jump(s,697,u,u,u)", "sfx 351"}));
}

}  // namespace

namespace {

// ---- whole frames: a recorded ride ----

// A collision instance of the solid family, w x h pixels at (x, y).
class RecordedRide : public PlayerRide {
protected:
    Val Floor(double x0, double y0, double w, double h) {
        Val inst = Create(x0, y0, 1241);
        Of(inst)[sprite_index] = Spr(kBox);
        Of(inst)[image_xscale] = w / 16;
        Of(inst)[image_yscale] = h / 16;
        Of(inst)[collisionType] = 0;
        Of(inst)[ignoreMount] = 9999;
        Of(inst)[collisionParent] = -4;
        Of(inst)[speed_H] = 0;
        Of(inst)[speed_V] = 0;
        Of(inst)[isSpawned] = 1;
        Of(inst)[isActive] = 1;
        Of(inst)[colliding] = 0;
        Of(inst)[colliding_Max] = 10;
        Of(inst)[sfx_Action] = -1;
        return inst;
    }
};

// A Ziv rider dropped over a floor: it lands, runs right to its top speed,
// jumps holding the button, lets go of right in the air, turns left in the
// air (the facing flips on the turn's second frame), lands running left and
// shoots the tongue, which leaves it unsteerable on the ground until the
// tongue is back 19 frames later. Positions are kept in single precision.
TEST_F(RecordedRide, ZivOverAFloor) {
    Floor(0, 200, 640, 32);
    Val p = Rider(kZiv, 100, 150);
    Of(p)[onGround] = 0;
    struct Row {
        int frame;
        double x, y, speedH, speedV, ground, facing, pose, tongue;
    } rows[] = {
        {1, 100, 154.3, 0, 0.3, 0, 1, 23, 0},
        {14, 102.25, 182.77, 0.75, 3.81, 0, 1, 23, 0},
        {15, 103.15, 184.45, 0.9, 0, 1, 1, 72, 0},
        {27, 124.85, 184.45, 2.35, 0, 1, 1, 72, 0},
        {30, 131.9, 180.67, 2.35, -3.78, 0, 1, 42, 0},
        {34, 141.3, 164.25, 2.35, -4.2, 0, 1, 42, 0},
        {40, 155.1886, 143.22, 2.1385, -2.83, 0, 1, 42, 0},
        {50, 168.391, 129.77, 0.8328, -0.13, 0, 1, 23, 0},
        {60, 173.4143, 144.92, 0.2064, 2.73, 0, 1, 24, 0},
        {61, 173.4438, 147.92, 0.0295, 3, 0, -1, 24, 0},
        {71, 165.5962, 184.22, -1.4581, 0, 1, -1, 72, 0},
        {80, 146.9161, 184.32, -2.35, 0, 1, -1, 72, 0},
        {85, 135.166, 184.42, -2.35, 0, 1, -1, 1, 1},
        {90, 126.2326, 184.32, -1.4665, 0, 1, -1, 1, 1},
        {103, 115.7562, 184.42, -0.4303, 0, 1, -1, 1, 1},
        {104, 115.3645, 184.32, -0.3916, 0, 1, -1, 72, 0},
        {110, 109.8649, 184.32, -1.2916, 0, 1, -1, 72, 0},
    };
    size_t next = 0;
    for (int n = 1; n <= 110; ++n) {
        Of(p)[act_Right] = (n >= 10 && n < 40) ? 1 : 0;
        Of(p)[act_Left] = (n >= 60) ? 1 : 0;
        Of(p)[act_Jump] = (n >= 30 && n < 36) ? 1 : 0;
        Of(p)[act_Attack] = (n >= 85 && n < 88) ? 1 : 0;
        Step();
        if (next == std::size(rows) || rows[next].frame != n) continue;
        const Row& r = rows[next++];
        SCOPED_TRACE(testing::Message() << "frame " << n);
        EXPECT_NEAR(V(p, x), r.x, 1e-3);
        EXPECT_NEAR(V(p, y), r.y, 1e-3);
        EXPECT_NEAR(V(p, speed_H), r.speedH, 1e-4);
        EXPECT_NEAR(V(p, speed_V), r.speedV, 1e-4);
        EXPECT_EQ(V(p, state), 0);
        EXPECT_EQ(V(p, onGround), r.ground);
        EXPECT_EQ(V(p, object_Direction), r.facing);
        EXPECT_EQ(V(p, object_Sprite), r.pose);
        EXPECT_EQ(V(p, tracker_HueTongue) != -4, r.tongue == 1);
    }
    EXPECT_EQ(next, std::size(rows));
}

// Walking a Rirar over a floor: the loop head marks every frame with input
// (isPetting -1), and the rider shows its walking pose, not the petting one.
TEST_F(RecordedRide, RirarWalkingShowsNoPetting) {
    Floor(0, 200, 1280, 32);
    Val p = Rider(kRirar, 50, 170);
    for (int n = 1; n <= 30; ++n) {
        Of(p)[act_Right] = 1;
        SetView(V(p, x) - 160, 0);  // the camera keeps the rider in view
        Step();
        ASSERT_EQ(V(p, isPetting), -1) << n;
        EXPECT_NE(V(p, object_Sprite), 49) << n;
        // Dropped onto the floor, it walks from the tenth frame on.
        if (n >= 10) EXPECT_EQ(V(p, object_Sprite), 72) << n;
    }
    EXPECT_NEAR(V(p, speed_H), 2.115, 1e-9);
}

// Held forward over a floor, Rivaza reaches its top speed: the input does
// not stop it as a petting would.
TEST_F(RecordedRide, RivazaHeldForwardReachesItsTopSpeed) {
    Floor(0, 200, 1280, 32);
    Val p = Rider(kRivaza, 50, 170);
    for (int n = 1; n <= 120; ++n) {
        Of(p)[act_Right] = 1;
        SetView(V(p, x) - 160, 0);  // the camera keeps the rider in view
        Step();
    }
    EXPECT_NEAR(V(p, speed_H), 4.7, 1e-9);
    EXPECT_EQ(V(p, isPetting), -1);
    EXPECT_EQ(V(p, object_Sprite), 1);
    EXPECT_GT(V(p, x), 350);
}

}  // namespace
