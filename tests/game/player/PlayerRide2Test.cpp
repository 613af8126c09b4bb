// The Vorido and Zader mounts of the player batcher: one rider's frame at a
// time (the swim and sink in water, the surface, the torrent, the flop on
// land, the charge, dash and lunge, the flight, flaps, screech and echo, the
// poses), and a recorded flight of whole frames kept as a regression table.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/objects/player/oPlayerBatcher.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"

namespace {

// What the recorders saw.
std::set<int>* g_rideModifiers = nullptr;
std::vector<std::string>* g_rideCalls = nullptr;

}  // namespace

KWL_ROUTINE_NAMED(ride2test_ModifierCheck, "ride2test_ModifierCheck", 1) {
    Return(g_rideModifiers->count(ToInt(arg(0))) != 0 ? 1 : -1);
}
// Every sound started answers the handle 77 (never heard playing); -1 stops.
KWL_ROUTINE_NAMED(ride2test_SfxPlay, "ride2test_SfxPlay", 9) {
    int sound = IsNumber(arg(0)) ? ToInt(arg(0)) : ToInt(Call(fn::real, arg(0)));
    g_rideCalls->push_back("sfx " + std::to_string(sound));
    Return(sound == -1 ? -1 : 77);
}
KWL_ROUTINE_NAMED(ride2test_Dismount, "ride2test_Dismount", 5) { g_rideCalls->push_back("dismount"); }
// The thrown duck's landing on its partner: no partner rides along here.
KWL_ROUTINE_NAMED(ride2test_ShellJump, "ride2test_ShellJump", 1) {}
KWL_ROUTINE_NAMED(ride2test_Achievement, "ride2test_Achievement", 2) {}
KWL_ROUTINE_NAMED(ride2test_Shake, "ride2test_Shake", 2) {
    g_rideCalls->push_back("shake " + std::to_string(ToInt(arg(0))));
}

namespace {

using gametest::ScriptSwap;

KWL_BUILTIN(layer_create);

constexpr int32_t kBatcher = game::assets::oInstanceBatcher_Player;
constexpr int32_t kVorido = 199;
constexpr int32_t kZader = 1099;
constexpr int32_t kWater = 1156;
constexpr int32_t kScreech = 243;
constexpr double kWaterTop = 200;  // the water body's top edge
constexpr double kG = 0.03375;     // the Zader's gravity

class Ride2 : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        g_rideModifiers = &modifiers;
        g_rideCalls = &calls;
        swaps.emplace_back(std::make_unique<ScriptSwap>(modifier_Check, ride2test_ModifierCheck));
        swaps.emplace_back(std::make_unique<ScriptSwap>(sfx_Play, ride2test_SfxPlay));
        swaps.emplace_back(std::make_unique<ScriptSwap>(player_Dismount, ride2test_Dismount));
        swaps.emplace_back(std::make_unique<ScriptSwap>(screenshake_Impact, ride2test_Shake));
        swaps.emplace_back(std::make_unique<ScriptSwap>(player_ShellJump, ride2test_ShellJump));
        swaps.emplace_back(std::make_unique<ScriptSwap>(achievement_Update, ride2test_Achievement));
        for (const kwl::Str* layer : {&"Player"_s, &"Objects"_s, &"Objects_Front"_s, &"Water_Front"_s}) {
            frame->Call(layer_create, 0, *layer);
        }
        PlainPlayerFrame();
        global[g::water_Colour_Splash] = 0x0000FF;
        global[g::frameCount_WithoutPauses] = 1;
        global[g::ImageGameSpeedMultiplier] = 1;
        global[g::option_Gameplay_Particles] = 1;
        batcher = Create(0, 0, kBatcher);
        Of(batcher)[g_Room_WrapH] = 0;
        Of(batcher)[g_Room_WrapV] = 0;
    }
    void TearDown() override {
        step.reset();
        swaps.clear();
        g_rideModifiers = nullptr;
        g_rideCalls = nullptr;
        Stage::TearDown();
    }

    ZBObjectBase* Instance(const Val& inst) {
        for (auto each : frame->With(inst)) return frame->selfObject();
        return nullptr;
    }
    template <class... A>
    Val On(const Val& inst, kwl::Script& script, A&&... args) {
        Val result;
        for (auto each : frame->With(inst)) result = frame->Call(script, static_cast<A&&>(args)...);
        return result;
    }
    // A respawned player riding a mount, at rest, with no button held, the
    // batcher's step entered on it with self the player and other the batcher.
    Val Rider(int32_t mount, double px, double py) {
        p = Player(px, py, 0);
        On(p, player_Respawn);
        global[g::player_PauseFrames][0] = 0;
        On(p, collision_Lists, 0, 0);
        for (kwl::Var* v : {&act_Left, &act_Right, &act_Up, &act_Down, &act_Jump, &act_TagTeam, &act_Piggyback,
                            &act_Attack, &act_Glide, &act_GroundPound, &act_Cancel, &act_Confirm, &act_Reset,
                            &act_Checkpoint, &act_Heal, &hold_Attack_Lock, &hold_Jump_Lock, &hold_TagTeam_Lock,
                            &hold_Piggyback_Lock, &isConveyor, &menu_Cooldown, &animation_Moonwalk, &isDead,
                            &isCompanion, &mothMode, &checkpointLockout, &throwTrail, &isHasty, &isPetting,
                            &mountTransformation, &wasAttacking, &wasGliding, &wasGliding_Reglide, &effect_Cooldown}) {
            Of(p)[*v] = 0;
        }
        Of(p)[player] = 0;
        Of(p)[isPlayer] = 1;
        Of(p)[otherPlayer] = -4;
        Of(p)[state_GRABBED_ID] = -4;
        Of(p)[drawSlopeOffset_Y] = 0;  // the drawing's slope offset, which landings ease
        Of(p)[drawRirar] = 0;          // the mount's extra layer countdown, from the player's creation
        Of(p)[accel_Attack_Max] = 1;
        Of(p)[object_Direction] = 1;
        On(p, set_Mount, Obj(mount));
        // The echo indicator's record as the player's creation leaves it.
        Of(p)[drawEcho] = -1;
        const double echo[] = {0, 1381, 0, 0.25, 3, 0};
        for (int i = 0; i < 6; ++i) Of(p)[drawEcho][i] = echo[i];
        // The respawn places the player; the test places it again.
        Of(p)[x] = px;
        Of(p)[y] = py;
        step = std::make_unique<PlayerBatcherStep>();
        for (auto each : frame->With(p)) step->EnterEvent("ride2test", frame->selfObject(), Instance(batcher));
        for (Val* local : {&step->pauseAll, &step->pausePlayer, &step->inCutscene, &step->playerDepth, &step->move_H,
                           &step->move_V, &step->onConveyor}) {
            *local = 0;
        }
        step->allow_Attack = 1;
        step->allow_Move = 1;
        step->allow_Jump = 1;
        return p;
    }
    // A water body covering x 0 to 640 from kWaterTop down 320 pixels; the
    // rider swims in it.
    Val Water() {
        Val water = Create(0, kWaterTop, kWater);
        Of(water)[sprite_index] = Spr(kBox);
        Of(water)[image_xscale] = 40;
        Of(water)[image_yscale] = 20;
        Of(water)[waterType] = 0;
        // Still water: the player's water contact reads its current and its
        // exposure count.
        Of(water)[speed_H] = 0;
        Of(water)[inWaterDuration] = 0;
        return water;
    }
    void Swim(const Val& water) {
        Of(p)[state_SWIM_ID] = water;
        On(p, set_State, 34);
    }
    bool Vorido() { return step->MountVorido(); }
    bool Zader() { return step->MountZader(); }
    bool Heard(const std::string& call) {
        for (const std::string& c : calls) {
            if (c == call) return true;
        }
        return false;
    }

    Val batcher;
    Val p;
    std::unique_ptr<PlayerBatcherStep> step;
    std::vector<std::unique_ptr<ScriptSwap>> swaps;
    std::set<int> modifiers;
    std::vector<std::string> calls;
};

// ---- the Vorido ----

// Left alone in water the mount sinks: gravity, then damping (0.995 while it
// moves sideways), then speeds between restSink and twice it snap to
// restSink and others are damped again; a torrent's restSink is 1.25; on the
// ground it rests.
TEST_F(Ride2, VoridoSinksAndSettlesInWater) {
    Val water = Water();
    struct Case {
        double speedV, speedH, conveyor, ground, expected;
    } cases[] = {
        {0.4, 0, 0, 0, 0.25},
        {0, 0, 0, 0, 0.016875 * 0.96 * 0.96},
        {0, 0.3, 0, 0, 0.016875 * 0.995 * 0.96},
        {1.0, 0, 0, 0, 1.016875 * 0.96 * 0.96},
        {-0.5, 0, 0, 0, -0.483125 * 0.96},
        {0.4, 0, 0, 1, 0},
        {1.5, 0, 1, 0, 1.25},
        {1.0, 0, 1, 0, 0.96 * 0.96},
    };
    for (const Case& c : cases) {
        Rider(kVorido, 300, 300);
        Swim(water);
        Of(p)[speed_V] = c.speedV;
        Of(p)[speed_H] = c.speedH;
        Of(p)[onGround] = c.ground;
        step->onConveyor = c.conveyor;
        if (c.conveyor != 0) Of(p)[isConveyor] = 9999;
        EXPECT_FALSE(Vorido());
        EXPECT_NEAR(V(p, speed_V), c.expected, 1e-9) << c.speedV << " " << c.speedH << " " << c.conveyor;
        EXPECT_NEAR(V(p, gravity_Strength), 0.016875, 1e-12);
        frame->Call(fn::instance_destroy, p);
    }
}

// Swimming up: deeper than 20 pixels the rise is only capped; within 20 of
// the surface it is braked by 0.8; within 8 it stops; forced swimming lets it
// through. Down against a solid is no input.
TEST_F(Ride2, VoridoSwimsUpToTheSurface) {
    Val water = Water();
    struct Case {
        double y, speedV;
        bool forced;
        double expected;
    } cases[] = {
        {260, -1.0, false, -1.1},  {260, -1.3, false, -1.325}, {kWaterTop, -1.0, false, -1.1 * 0.8},
        {kWaterTop - 10, -1.0, false, 0}, {kWaterTop - 10, -1.0, true, -1.1},
    };
    for (const Case& c : cases) {
        Rider(kVorido, 300, c.y);
        Swim(water);
        modifiers.clear();
        if (c.forced) modifiers.insert(78);
        Of(p)[speed_V] = c.speedV;
        step->move_V = -1;
        Vorido();
        EXPECT_NEAR(V(p, speed_V), c.expected, 1e-9) << c.y << " " << c.forced;
        frame->Call(fn::instance_destroy, p);
    }
    modifiers.clear();
    // A lunge caps the vertical swim at 0.8.
    Rider(kVorido, 300, 300);
    Swim(water);
    Of(p)[substate_ATTACK] = 35;
    Of(p)[speed_V] = 0.78;
    step->move_V = 1;
    Vorido();
    EXPECT_NEAR(V(p, speed_V), 0.8, 1e-9);
}

// Horizontal swimming: input adds 0.1; without input the speed is damped and
// dropped below 0.5, except in a torrent, which keeps it; the bound is 2, or
// 4 in a torrent; forced swimming pushes forward.
TEST_F(Ride2, VoridoSwimSpeedAndTorrent) {
    Val water = Water();
    struct Case {
        double conveyor, moveH, accelMove;
        int modifier;
        double expected;
    } cases[] = {
        {0, 1, 0, 0, 0.1},  {0, 0, 1, 0, 0.96},   {0, 0, 0.4, 0, 0},      {0, 0, 3, 0, 2},
        {1, 0, 3, 0, 3},    {1, 1, 3.95, 0, 4},   {0, 0, 0.2, 55, 0.3},   {0, -1, -1.95, 0, -2},
    };
    for (const Case& c : cases) {
        Rider(kVorido, 300, 300);
        Swim(water);
        modifiers.clear();
        if (c.modifier != 0) modifiers.insert(c.modifier);
        step->onConveyor = c.conveyor;
        if (c.conveyor != 0) Of(p)[isConveyor] = 9999;
        step->move_H = c.moveH;
        Of(p)[accel_Move] = c.accelMove;
        Vorido();
        EXPECT_NEAR(V(p, accel_Move), c.expected, 1e-9) << c.conveyor << " " << c.moveH << " " << c.accelMove;
        EXPECT_NEAR(V(p, speed_H), c.expected, 1e-9);
        frame->Call(fn::instance_destroy, p);
    }
}

// Out of water the mount flops: the input only turns it, the speed left from
// the water decays by the land friction (0.95 on ice), gravity is the stage's
// and the fall is capped at 4.
TEST_F(Ride2, VoridoFlopsOnLand) {
    struct Case {
        double ice, moveH, speedV, expectedMove, expectedV, turning;
    } cases[] = {
        {0, -1, 0, 0.85, 0.27, 5},
        {0, 1, 3.9, 0.85, 4, 0},
        {1, 0, 1, 0.95, 1.27, 0},
        {1, -1, 1, 0.85, 1.27, 5},
    };
    for (const Case& c : cases) {
        Rider(kVorido, 300, 100);
        Of(p)[onIce] = c.ice;
        Of(p)[onGround] = 0;
        Of(p)[accel_Move] = 1;
        Of(p)[speed_V] = c.speedV;
        step->move_H = c.moveH;
        Vorido();
        EXPECT_NEAR(V(p, accel_Move), c.expectedMove, 1e-9) << c.ice << " " << c.moveH;
        EXPECT_NEAR(V(p, speed_V), c.expectedV, 1e-9) << c.ice << " " << c.moveH;
        EXPECT_NEAR(V(p, gravity_Strength), 0.27, 1e-12);
        // A turn starts at 6; the sprite step counts the first frame.
        EXPECT_EQ(V(p, isTurning), c.turning) << c.ice << " " << c.moveH;
        frame->Call(fn::instance_destroy, p);
    }
}

// Charging on land the mount falls and settles to the slow sink.
TEST_F(Ride2, VoridoChargesOnLand) {
    struct Case {
        double speedV, expected;
    } cases[] = {{0.2, 0.25}, {1, 1.27 * 0.85}, {-1, -0.73 * 0.85}};
    for (const Case& c : cases) {
        Rider(kVorido, 300, 100);
        Of(p)[gravity_Strength] = 0.27;
        Of(p)[act_TagTeam] = 1;
        Of(p)[speed_V] = c.speedV;
        Of(p)[onGround] = 0;
        Vorido();
        EXPECT_NEAR(V(p, speed_V), c.expected, 1e-9) << c.speedV;
        EXPECT_EQ(V(p, object_Sprite), 1);
        frame->Call(fn::instance_destroy, p);
    }
}

// Holding tag-team charges up to 45 frames (30 when hasty) with pose 1, then
// pose 2; the start sound plays once, the loop whenever it has stopped. Let
// go at full charge it dashes; let go early the charge is lost.
TEST_F(Ride2, VoridoChargesAndDashes) {
    Val water = Water();
    for (double hasty : {0.0, 1.0}) {
        const int full = hasty != 0 ? 30 : 45;
        Rider(kVorido, 300, 300);
        Swim(water);
        Of(p)[isHasty] = hasty;
        Of(p)[act_TagTeam] = 1;
        calls.clear();
        for (int n = 1; n <= full + 3; ++n) {
            Vorido();
            EXPECT_EQ(V(p, substate_COYOTETIME), n < full ? n : full) << hasty << " " << n;
            EXPECT_EQ(V(p, object_Sprite), n < full ? 1 : 2) << hasty << " " << n;
            // The full charge splashes, then waits 16 frames to splash again.
            EXPECT_EQ(V(p, effect_Cooldown), n < full ? 0 : 16) << hasty << " " << n;
        }
        EXPECT_EQ(calls[0], "sfx 271");
        EXPECT_EQ(calls[1], "sfx 270");
        Of(p)[act_TagTeam] = 0;
        calls.clear();
        Vorido();
        EXPECT_EQ(V(p, substate_ATTACK), 36);
        EXPECT_EQ(V(p, substate_COYOTETIME), 0);
        EXPECT_EQ(V(p, object_Sprite), 1);
        EXPECT_TRUE(Heard("sfx 273"));
        EXPECT_EQ(V(p, hold_Attack_Lock), 1);
        // A splash behind the mount, facing its way.
        Val splash = -4;
        for (auto each : frame->With(Obj(304))) {
            if (Eq(frame->self[sprite_index], Spr(2078))) splash = frame->self[id];
        }
        ASSERT_TRUE(IsTrue(frame->Call(fn::instance_exists, splash)));
        EXPECT_NEAR(V(splash, x), 300 - 10, 1e-4);
        EXPECT_NEAR(V(splash, y), 300 + V(p, object_Height) + 10, 1e-4);
        frame->Call(fn::instance_destroy, splash);
        // The dash speed is renewed every frame in water.
        Vorido();
        EXPECT_NEAR(V(p, accel_Move), 2, 1e-9);  // 4, bounded to 2 out of a torrent
        EXPECT_NEAR(V(p, accel_Run), 4, 1e-9);
        EXPECT_EQ(V(p, substate_ATTACK), 36);
        frame->Call(fn::instance_destroy, p);
    }
    // Released before the full charge: no dash.
    Rider(kVorido, 300, 300);
    Swim(water);
    Of(p)[act_TagTeam] = 1;
    for (int n = 0; n < 20; ++n) Vorido();
    Of(p)[act_TagTeam] = 0;
    Vorido();
    EXPECT_EQ(V(p, substate_ATTACK), 0);
    EXPECT_EQ(V(p, substate_COYOTETIME), 0);
    EXPECT_EQ(V(p, object_Sprite), 35);
}

// A dash becomes a lunge out of water and on a fresh attack or tag-team
// press; steering against it in water stops it; a torrent keeps its speed.
TEST_F(Ride2, VoridoDashEnds) {
    Val water = Water();
    struct Case {
        bool inWater;
        double attack, tagTeam, moveH, conveyor, expectedAttack;
    } cases[] = {
        {false, 0, 0, 0, 0, 35}, {true, 1, 0, 0, 0, 35}, {true, 0, 1, 0, 0, 35},
        {true, 0, 0, 0, 0, 36},  {true, 0, 0, -1, 0, 0}, {true, 0, 0, 0, 1, 36},
    };
    for (const Case& c : cases) {
        Rider(kVorido, 300, c.inWater ? 300 : 100);
        if (c.inWater) Swim(water);
        Of(p)[substate_ATTACK] = 36;
        Of(p)[speed_H] = 3;
        Of(p)[accel_Move] = 1;
        Of(p)[act_Attack] = c.attack;
        Of(p)[act_TagTeam] = c.tagTeam;
        step->move_H = c.moveH;
        step->onConveyor = c.conveyor;
        if (c.conveyor != 0) Of(p)[isConveyor] = 9999;
        Vorido();
        EXPECT_EQ(V(p, substate_ATTACK), c.expectedAttack) << c.inWater << c.attack << c.tagTeam << c.moveH << c.conveyor;
        // A torrent leaves the speed parts alone.
        if (c.conveyor != 0) {
            EXPECT_NEAR(V(p, accel_Move), 1, 1e-9);
        }
        frame->Call(fn::instance_destroy, p);
    }
}

// The attack button lunges once per press (not while tag-team charges);
// the lunge keeps swimming forward and ends once a stroke finishes slowed
// down, the substate clearing when the after-time reaches 1.
TEST_F(Ride2, VoridoLunge) {
    Val water = Water();
    Rider(kVorido, 300, 300);
    Swim(water);
    Of(p)[act_Attack] = 1;
    Of(p)[act_TagTeam] = 1;
    Vorido();
    EXPECT_EQ(V(p, substate_ATTACK), 0);  // charging, no lunge
    EXPECT_EQ(V(p, substate_COYOTETIME), 1);
    Of(p)[act_TagTeam] = 0;
    Of(p)[hold_Attack_Lock] = 0;
    calls.clear();
    Vorido();
    EXPECT_EQ(V(p, substate_ATTACK), 35);
    EXPECT_TRUE(Heard("sfx 269"));
    // The lunge: 1.325 forward plus 0.05, then the water's damping without
    // input; the run of 2.5 damped once.
    EXPECT_NEAR(V(p, accel_Move), 1.375 * 0.96, 1e-9);
    EXPECT_NEAR(V(p, accel_Run), 2.5 * 0.96, 1e-9);
    EXPECT_EQ(V(p, object_Sprite), 1);
    // Held: no second lunge.
    Of(p)[substate_ATTACK] = 0;
    Vorido();
    EXPECT_EQ(V(p, substate_ATTACK), 0);
    // The end of a stroke with the run slowed down ends the lunge.
    Of(p)[substate_ATTACK] = 35;
    Of(p)[accel_Run] = 0.05;
    Of(p)[image_index] = 0;
    Vorido();
    EXPECT_EQ(V(p, wasAttacking), 10);
    EXPECT_EQ(V(p, accel_Run), 0);
    Of(p)[wasAttacking] = 1;
    Vorido();
    EXPECT_EQ(V(p, substate_ATTACK), 0);
}

// The piggyback button dismounts and ends the batcher's step, except during
// the re-glide cool-down, while latched, in a cannon or during the
// transformation. Jump pets, once per press.
TEST_F(Ride2, VoridoDismountAndPetting) {
    struct Case {
        double reglide, lock, state, transformation;
        bool ends;
    } cases[] = {
        {0, 0, 0, 0, true}, {5, 0, 0, 0, false}, {0, 1, 0, 0, false}, {0, 0, 7, 0, false}, {0, 0, 0, 1, false},
    };
    for (const Case& c : cases) {
        Rider(kVorido, 300, 100);
        calls.clear();
        Of(p)[act_Piggyback] = 1;
        Of(p)[wasGliding_Reglide] = c.reglide;
        Of(p)[hold_Piggyback_Lock] = c.lock;
        Of(p)[state] = c.state;
        Of(p)[mountTransformation] = c.transformation;
        EXPECT_EQ(Vorido(), c.ends) << c.reglide << c.lock << c.state << c.transformation;
        EXPECT_EQ(Heard("dismount"), c.ends);
        frame->Call(fn::instance_destroy, p);
    }
    Rider(kVorido, 300, 100);
    Of(p)[act_Jump] = 1;
    Vorido();
    EXPECT_EQ(V(p, isPetting), 3);
    EXPECT_EQ(V(p, hold_Jump_Lock), 1);
    EXPECT_EQ(V(p, object_Sprite), 49);
    EXPECT_EQ(V(p, speed_V), 0.27);  // no jump
}

// The poses by state; the loop head's -1 (a frame with input) is no petting,
// so a charging mount shows its charge.
TEST_F(Ride2, VoridoPoses) {
    struct Case {
        double state, petting, charge, turning, sprite, loop;
    } cases[] = {
        {8, 0, 0, 4, 77, 1}, {40, 2, 0, 4, 77, 1}, {7, 0, 0, 4, 59, 1}, {16, 0, 0, 0, 21, 0},
        {0, 2, 0, 0, 49, 0}, {0, -1, 0, 0, 35, 1}, {0, -1, 44, 0, 2, 1}, {0, 0, 10, 0, 1, 1},
    };
    for (const Case& c : cases) {
        Rider(kVorido, 300, 100);
        Of(p)[state] = c.state;
        Of(p)[isPetting] = c.petting;
        Of(p)[substate_COYOTETIME] = c.charge;
        Of(p)[act_TagTeam] = c.charge > 0 ? 1 : 0;  // still charging
        Of(p)[onGround] = 1;
        Of(p)[accel_Deflect] = 3;
        Of(p)[isTurning] = c.turning;
        Vorido();
        EXPECT_EQ(V(p, object_Sprite), c.sprite) << c.state << " " << c.petting << " " << c.charge;
        EXPECT_EQ(V(p, isTurning), 0);  // the cannon states cancel a turn
        if (c.charge > 0) {
            EXPECT_EQ(V(p, onGround), 0);  // a charging mount leaves the ground
        }
        EXPECT_EQ(V(p, sprite_Loop), c.loop) << c.state << " " << c.petting;
        frame->Call(fn::instance_destroy, p);
    }
    // The knock-back ends once its push has decayed.
    Rider(kVorido, 300, 100);
    Of(p)[state] = 16;
    Of(p)[accel_Deflect] = 0.4;
    Vorido();
    EXPECT_EQ(V(p, state), 0);
}

// Through whole frames the loop head marks every frame with tag-team held
// (isPetting -1); the charging mount still shows its charge, not a petting.
TEST_F(Ride2, VoridoChargePoseThroughWholeFrames) {
    Val water = Water();
    Rider(kVorido, 300, 300);
    step.reset();
    Swim(water);
    Of(p)[act_TagTeam] = 1;
    for (int n = 1; n <= 45; ++n) {
        Step();
        ASSERT_EQ(V(p, isPetting), -1) << n;
        ASSERT_EQ(V(p, baseState), 34) << n;
        EXPECT_EQ(V(p, object_Sprite), n < 45 ? 1 : 2) << n;
    }
    EXPECT_EQ(V(p, substate_COYOTETIME), 45);
}

// A pause stops the model before anything moves or poses.
TEST_F(Ride2, PausedMountsDoNothing) {
    for (int32_t mount : {kVorido, kZader}) {
        Rider(mount, 300, 100);
        Of(p)[accel_Attack] = 3;
        Of(p)[object_Sprite] = 7;
        step->pauseAll = 1;
        EXPECT_FALSE(mount == kVorido ? Vorido() : Zader());
        EXPECT_EQ(V(p, accel_Attack), 3);
        EXPECT_EQ(V(p, object_Sprite), 7);
        Of(p)[isPlayer] = 0;
        step->pauseAll = 0;
        EXPECT_FALSE(mount == kVorido ? Vorido() : Zader());
        EXPECT_EQ(V(p, accel_Attack), 3);
        frame->Call(fn::instance_destroy, p);
    }
}

// ---- the Zader ----

// A flap needs a fresh press and no ground: -1.75, 0.5 more with Up or less
// with Down; holding lowers gravity by 5 percent; Down while rising pulls
// twice.
TEST_F(Ride2, ZaderFlaps) {
    struct Case {
        double moveV, lock, speedV, expected;
    } cases[] = {
        {0, 0, 0.5, -1.75 + kG * 0.95},
        {-1, 0, 0.5, -2.25 + kG * 0.75 * 0.95},
        {1, 0, 0.5, -1.25 + kG * 1.25 * 0.95},
        {0, 1, 0.5, 0.5 + kG * 0.95},
        {1, 1, -1, -1 + kG * 1.25 + kG * 1.25 * 0.95},
    };
    for (const Case& c : cases) {
        Rider(kZader, 300, 100);
        Of(p)[onGround] = 0;
        Of(p)[act_Jump] = 1;
        Of(p)[hold_Jump_Lock] = c.lock;
        Of(p)[speed_V] = c.speedV;
        step->move_V = c.moveV;
        calls.clear();
        Zader();
        EXPECT_NEAR(V(p, speed_V), c.expected, 1e-9) << c.moveV << " " << c.lock;
        EXPECT_EQ(Heard("sfx 301"), c.lock == 0);
        EXPECT_EQ(V(p, hold_Jump_Lock), 1);
        frame->Call(fn::instance_destroy, p);
    }
}

// Gravity and the fall cap: within a gravity step of the cap the speed
// snaps to it (rising too); exactly one step below is not within; a faster
// fall eases by 0.9216. Up, Down and water change cap and pull.
TEST_F(Ride2, ZaderFallCap) {
    struct Case {
        double speedV, expected;
    } cases[] = {
        {1.98 - kG, 2}, {-1.98 - kG, -2}, {1.96625 - kG, 1.96625}, {3, (3 + kG) * 0.9216}, {0.5, 0.5 + kG},
    };
    for (const Case& c : cases) {
        Rider(kZader, 300, 100);
        Of(p)[speed_V] = c.speedV;
        Zader();
        EXPECT_NEAR(V(p, speed_V), c.expected, 1e-9) << c.speedV;
        frame->Call(fn::instance_destroy, p);
    }
    Val water = Water();
    struct Medium {
        bool inWater;
        double moveV, petting, cap, pull;
    } media[] = {
        {false, 0, 0, 2, kG},           {false, -1, 0, 1.325, kG * 0.75}, {false, 0, 2, 1.325, kG * 0.75},
        {false, 1, 0, 2.65, kG * 1.25}, {true, 0, 0, 1.2, kG * 0.7},      {true, -1, 0, 0.7, kG * 0.65},
        {true, 1, 0, 1.7, kG * 0.8},
    };
    for (const Medium& m : media) {
        Rider(kZader, 300, m.inWater ? 300 : 100);
        if (m.inWater) Swim(water);
        Of(p)[isPetting] = m.petting;
        step->move_V = m.moveV;
        Zader();
        EXPECT_NEAR(V(p, maxSpeed_Fall), m.cap, 1e-9) << m.inWater << " " << m.moveV << " " << m.petting;
        EXPECT_NEAR(V(p, gravity_Strength), m.pull, 1e-12) << m.inWater << " " << m.moveV;
        frame->Call(fn::instance_destroy, p);
    }
}

// Steering with momentum: input against the facing brakes and starts a turn
// below 1.813 pixels per frame; no input drifts out; caps 2.65 in air and
// 1.325 in water; a cutscene keeps speed_H.
TEST_F(Ride2, ZaderSteers) {
    Val water = Water();
    struct Case {
        bool inWater;
        double moveH, accelMove, speedH, expected, turning;
    } cases[] = {
        {false, 1, 0, 0, 0.1, 0},        {false, -1, 1, 1, 0.86, 5},   {false, -1, 2, 2, 1.82, 0},
        {false, 0, 1, 1, 0.96, 0},       {false, 0, 0.4, 0.4, 0, 0},   {false, 1, 2.6, 2.6, 2.65, 0},
        {true, 1, 1.3, 1.3, 1.325, 0},
    };
    for (const Case& c : cases) {
        Rider(kZader, 300, c.inWater ? 300 : 100);
        if (c.inWater) Swim(water);
        Of(p)[accel_Move] = c.accelMove;
        Of(p)[speed_H] = c.speedH;
        step->move_H = c.moveH;
        Zader();
        EXPECT_NEAR(V(p, accel_Move), c.expected, 1e-9) << c.inWater << " " << c.moveH << " " << c.accelMove;
        EXPECT_NEAR(V(p, speed_H), c.expected, 1e-9);
        EXPECT_EQ(V(p, isTurning), c.turning);
        frame->Call(fn::instance_destroy, p);
    }
    Rider(kZader, 300, 100);
    step->inCutscene = 1;
    Of(p)[speed_H] = 1.5;
    step->move_H = 1;
    Zader();
    EXPECT_EQ(V(p, speed_H), 1.5);
}

// The screech: a press winds it up (state 14, a 30-frame cool-down, frame 0);
// at frame 3 the projectile flies ahead with half the rider's speed, the
// screen shakes and the state becomes 38. In water only the sounds play.
TEST_F(Ride2, ZaderScreeches) {
    Val water = Water();
    Rider(kZader, 300, 100);
    Of(p)[act_Attack] = 1;
    Of(p)[image_index] = 2.5;
    calls.clear();
    Zader();
    EXPECT_EQ(V(p, state), 14);
    EXPECT_EQ(V(p, wasGliding), 30);
    EXPECT_EQ(V(p, object_Sprite), 1);
    EXPECT_EQ(V(p, sprite_Loop), 0);
    EXPECT_EQ(calls, std::vector<std::string>{"sfx 299"});
    // The wind-up: no turning, a fast fall slowed; at frame 3 it fires.
    Of(p)[image_index] = 3;
    Of(p)[isTurning] = 4;
    Of(p)[speed_H] = 1;
    Of(p)[accel_Move] = 1;
    Of(p)[speed_V] = 1;
    double px = V(p, x);
    double py = V(p, y);
    calls.clear();
    Zader();
    EXPECT_EQ(V(p, state), 38);
    EXPECT_EQ(V(p, isTurning), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"sfx 178", "shake -3"}));
    ASSERT_EQ(Real(frame->Call(fn::instance_number, Obj(kScreech))), 1);
    Val shot = Of(Obj(kScreech))[id];
    EXPECT_EQ(V(shot, x), px + 1 + 30);
    EXPECT_NEAR(V(shot, y), py + 0.8 - 10, 1e-4);
    // Fired before this frame's speed is summed: half of the speed it had.
    EXPECT_NEAR(V(shot, speed_H), 2.65 + 0.5, 1e-9);
    EXPECT_EQ(V(shot, speed_V), -1);
    // The recovery does nothing; a press waits for the cool-down.
    Of(p)[act_Attack] = 0;
    Zader();
    Of(p)[state] = 0;
    Of(p)[act_Attack] = 1;
    calls.clear();
    Zader();
    EXPECT_EQ(V(p, state), 0);
    EXPECT_TRUE(calls.empty());
    // In water: both start sounds, no wind-up.
    frame->Call(fn::instance_destroy, p);
    Rider(kZader, 300, 300);
    Swim(water);
    Of(p)[act_Attack] = 1;
    calls.clear();
    Zader();
    EXPECT_EQ(V(p, state), 34);
    EXPECT_EQ(V(p, wasGliding), 30);
    EXPECT_EQ(calls, (std::vector<std::string>{"sfx 299", "sfx 367"}));
}

// The knock-back slides with every speed part and ends when its push has
// decayed; petting takes the piggyback button and shows pose 49.
TEST_F(Ride2, ZaderKnockBackAndPetting) {
    Rider(kZader, 300, 100);
    Of(p)[state] = 16;
    Of(p)[accel_Deflect] = 2;
    Of(p)[accel_Run] = 1;
    Zader();
    EXPECT_EQ(V(p, state), 16);
    EXPECT_NEAR(V(p, speed_H), 1 + 1.9, 1e-9);
    EXPECT_EQ(V(p, object_Sprite), 21);
    Of(p)[accel_Deflect] = 0.4;
    Zader();
    EXPECT_EQ(V(p, state), 0);
    Of(p)[act_Piggyback] = 1;
    Zader();
    EXPECT_EQ(V(p, isPetting), 5);
    EXPECT_EQ(V(p, object_Sprite), 49);
}

// The echo: a scan on the frame the timer runs out picks the indicator by
// the nearest uncollected item in view (below 80, 150, 250, else none);
// collected and unseen items are ignored.
TEST_F(Ride2, ZaderEchoSensesTheNearestItem) {
    struct Case {
        double distance, collected, inView, sprite, found;
    } cases[] = {
        {79, 0, 1, 246, 1}, {80, 0, 1, 245, 1}, {149, 0, 1, 245, 1}, {249, 0, 1, 244, 1},
        {250, 0, 1, 1381, 0}, {30, 1, 1, 1381, 0}, {30, 0, 0, 1381, 0},
    };
    for (const Case& c : cases) {
        Rider(kZader, 300, 100);
        Val item = Create(300 + c.distance, 100, 707);
        Of(item)[collected] = c.collected;
        Of(item)[isInView] = c.inView;
        Of(p)[check_OFFGROUND] = 1;
        step->ZaderEcho();
        EXPECT_TRUE(Eq(Of(p)[drawEcho][1], Spr(static_cast<int>(c.sprite)))) << c.distance << " " << c.collected << " " << c.inView;
        EXPECT_EQ(V(p, check_ONGROUND), c.found);
        EXPECT_EQ(V(p, check_OFFGROUND), 150);
        frame->Call(fn::instance_destroy, item);
        frame->Call(fn::instance_destroy, p);
    }
    // The nearest of several kinds counts, whichever slot it is in.
    Rider(kZader, 300, 100);
    for (double d : {200.0, 120.0}) {
        Val item = Create(300 + d, 100, d > 150 ? 707 : 264);
        Of(item)[collected] = 0;
        Of(item)[isInView] = 1;
    }
    Of(p)[check_OFFGROUND] = 1;
    step->ZaderEcho();
    EXPECT_TRUE(Eq(Of(p)[drawEcho][1], Spr(245)));
}

// Between scans the indicator fades (1 down to timer 135, 0 from 75) and
// its frame advances by its step, wrapping past the last frame.
TEST_F(Ride2, ZaderEchoFadesAndAnimates) {
    Rider(kZader, 300, 100);
    struct Case {
        double timer, alpha;
    } cases[] = {{151, 1}, {136, 1}, {106, 0.5}, {76, 0}, {30, 0}};
    for (const Case& c : cases) {
        Of(p)[check_OFFGROUND] = c.timer;
        step->ZaderEcho();
        EXPECT_EQ(V(p, check_OFFGROUND), c.timer - 1);
        EXPECT_NEAR(Real(Of(p)[drawEcho][5]), c.alpha, 1e-9) << c.timer;
    }
    Of(p)[drawEcho][2] = 2.5;
    for (double expected : {2.75, 3.0, 0.0}) {
        step->ZaderEcho();
        EXPECT_NEAR(Real(Of(p)[drawEcho][2]), expected, 1e-9);
    }
}

// ---- a recorded flight over whole frames ----

// The buttons held on each frame of the flight, from frame 1.
struct Input {
    int from, to;  // frames, inclusive
    double left, right, up, down, jump;
};
// What the rider shows after a frame.
struct Expect {
    int frame;
    double x, y, speedH, speedV, state, sprite, direction, ground = 0;
};

// A Zader flight through the batcher's whole step: glide down, flap, hold,
// steer right, turn back left, dive while rising, slow the fall, dive onto
// the floor. The first
// rows are worked out from the flight's rules by hand (the collision step
// lifts a fall slower than 0.3 to 0.3); the later ones keep the run as
// recorded.
TEST_F(Ride2, RecordedZaderFlight) {
    Rider(kZader, 200, 100);
    step.reset();
    Of(p)[onGround] = 0;
    // The floor of the room: a solid under the flight.
    Val floor = Create(0, 140, 1241);
    Of(floor)[sprite_index] = Spr(kBox);
    Of(floor)[image_xscale] = 40;
    Of(floor)[image_yscale] = 2;
    Of(floor)[collisionType] = 0;
    Of(floor)[ignoreMount] = 9999;
    Of(floor)[collisionParent] = -4;
    Of(floor)[speed_H] = 0;
    Of(floor)[speed_V] = 0;
    Of(floor)[isSpawned] = 1;
    Of(floor)[colliding] = 0;
    Of(floor)[colliding_Max] = 10;
    Of(floor)[sfx_Action] = -1;
    const Input inputs[] = {
        {1, 10, 0, 0, 0, 0, 0},  {11, 11, 0, 0, 0, 0, 1}, {12, 20, 0, 0, 0, 0, 1}, {21, 30, 0, 1, 0, 0, 0},
        {31, 40, 1, 0, 0, 0, 0}, {41, 50, 0, 0, 0, 1, 0}, {51, 60, 0, 0, 1, 0, 0}, {61, 100, 0, 0, 0, 1, 0},
    };
    const double y10 = 100 + 3 + 45 * kG;
    const double v11 = -1.75 + kG * 0.95;
    const Expect expects[] = {
        // Gliding down from rest: a gravity step a frame.
        {1, 200, 100.3, 0, 0.3, 0, 35, 1},
        {2, 200, 100.3 + 0.3 + kG, 0, 0.3 + kG, 0, 35, 1},
        {10, 200, y10, 0, 0.3 + 9 * kG, 0, 35, 1},
        // The flap: -1.75, then gravity lowered by the held button.
        {11, 200, y10 + v11, 0, v11, 0, 35, 1},
        {12, 200, y10 + 2 * v11 + kG * 0.95, 0, v11 + kG * 0.95, 0, 35, 1},
        // Steering right: 0.1 a frame.
        {21, 200.1, 87.3865509, 0.1, -1.395625, 0, 35, 1},
        {22, 200.3, 86.0246735, 0.2, -1.361875, 0, 35, 1},
        // Left against the facing: braked by 0.96, the turn pose for six
        // frames, the facing reversed on the third.
        {31, 206.36, 75.2865448, 0.86, -1.058125, 0, 36, 1},
        {33, 207.682175, 73.2715454, 0.596576, -0.990625, 0, 36, -1},
        {37, 209.068481, 69.6465454, 0.196576, -0.855625, 0, 35, -1},
        {40, 209.058212, 67.2821732, -0.103424, -0.754375, 0, 35, -1},
        // Down while rising: gravity 1.25 times, twice; the drift stops.
        {41, 209.058212, 66.612175, 0, -0.67, 0, 35, -1},
        {49, 209.058212, 64.5846786, 0, 0.3, 0, 35, -1},
        // Up: gravity 0.75 times.
        {52, 209.058212, 65.6871796, 0, 0.3928125, 0, 35, -1},
        {60, 209.058212, 69.7409286, 0, 0.5953125, 0, 35, -1},
        // The long dive: 1.25 times gravity, capped at 2.65; it lands on the
        // floor, whose top is at 140.
        {61, 209.058212, 70.3784256, 0, 0.6375, 0, 35, -1},
        {98, 209.058212, 123.623741, 0, 2.1984375, 0, 35, -1},
        {99, 209.058212, 124.364349, 0, 0, 0, 35, -1, 1},
        {100, 209.058212, 124.464355, 0, 0, 0, 35, -1, 1},
    };
    int next = 0;
    for (int n = 1; n <= 100; ++n) {
        for (const Input& in : inputs) {
            if (n < in.from || n > in.to) continue;
            Of(p)[act_Left] = in.left;
            Of(p)[act_Right] = in.right;
            Of(p)[act_Up] = in.up;
            Of(p)[act_Down] = in.down;
            Of(p)[act_Jump] = in.jump;
        }
        Step();
        while (next < static_cast<int>(std::size(expects)) && expects[next].frame == n) {
            const Expect& e = expects[next++];
            SCOPED_TRACE("frame " + std::to_string(n));
            // Positions are kept in single precision.
            EXPECT_NEAR(V(p, x), e.x, 1e-4);
            EXPECT_NEAR(V(p, y), e.y, 1e-4);
            EXPECT_NEAR(V(p, speed_H), e.speedH, 1e-6);
            EXPECT_NEAR(V(p, speed_V), e.speedV, 1e-6);
            EXPECT_EQ(V(p, state), e.state);
            EXPECT_EQ(V(p, object_Sprite), e.sprite);
            EXPECT_EQ(V(p, object_Direction), e.direction);
            EXPECT_EQ(V(p, onGround), e.ground);
        }
    }
    EXPECT_EQ(next, static_cast<int>(std::size(expects)));
}

}  // namespace
