// A player on foot driven through the batcher's whole step, frame by frame,
// over a small stage: a floor, a step, a raised ledge and a gap. The buttons
// of each frame come from a table; what the player shows on chosen frames is
// kept as a regression table.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"
#include "tests/game/TableCopy.h"
#include "tools/pack/Pack.h"

namespace {

std::vector<std::string>* g_runCalls = nullptr;

}  // namespace

// No chaos modifier is on.
KWL_ROUTINE_NAMED(onfootruntest_ModifierCheck, "onfootruntest_ModifierCheck", 1) { Return(-1); }
// Sounds are only recorded; none is ever heard playing.
KWL_ROUTINE_NAMED(onfootruntest_SfxPlay, "onfootruntest_SfxPlay", 9) {
    g_runCalls->push_back("sfx " + std::to_string(ToInt(Call(fn::real, arg(0)))));
    Return(-1);
}
KWL_ROUTINE_NAMED(onfootruntest_Achievement, "onfootruntest_Achievement", 2) {}
KWL_ROUTINE_NAMED(onfootruntest_Shake, "onfootruntest_Shake", 2) {}
// The partner bounce needs a partner; this run has one player.
KWL_ROUTINE_NAMED(onfootruntest_ShellJump, "onfootruntest_ShellJump", 1) {}

namespace {

using gametest::ScriptSwap;

KWL_BUILTIN(layer_create);

constexpr int32_t kBatcher = game::assets::oInstanceBatcher_Player;
constexpr int32_t kSolid = 1241;
constexpr double kGravity = 0.27;

// The buttons held on each frame of the run, from frame 1.
struct Input {
    int from, to;  // frames, inclusive
    double left, right, down, jump, attack, glide;
};
// What the player shows after a frame.
struct Expect {
    int frame;
    double x, y, speedH, speedV, state, sprite, direction, ground;
};

class OnFootRun : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        Runner_SetPackageCheck(check);
        if (HasFatalFailure()) return;
        g_runCalls = &calls;
        swaps.emplace_back(std::make_unique<ScriptSwap>(modifier_Check, onfootruntest_ModifierCheck));
        swaps.emplace_back(std::make_unique<ScriptSwap>(sfx_Play, onfootruntest_SfxPlay));
        swaps.emplace_back(std::make_unique<ScriptSwap>(achievement_Update, onfootruntest_Achievement));
        swaps.emplace_back(std::make_unique<ScriptSwap>(screenshake_Impact, onfootruntest_Shake));
        swaps.emplace_back(std::make_unique<ScriptSwap>(player_ShellJump, onfootruntest_ShellJump));
        for (const kwl::Str* layer : {&"Player"_s, &"Objects"_s, &"Objects_Front"_s, &"Water_Front"_s}) {
            frame->Call(layer_create, 0, *layer);
        }
        PlainPlayerFrame();
        global[g::gravity] = kGravity;
        global[g::mode_Chaos] = 0;
        global[g::weather_Snow] = 0;
        global[g::frameCount_WithoutPauses] = 1;
        global[g::ImageGameSpeedMultiplier] = 1;
        global[g::option_Gameplay_Particles] = 0;
        batcher = Create(0, 0, kBatcher);
        Of(batcher)[g_Room_WrapH] = 0;
    }
    // The collision objects in the hierarchy the collision scripts probe:
    // the solid family under the solids, the solids under the ground.
    std::vector<uint8_t> Package() override {
        // The package is the same in every case: it is written once.
        static const std::vector<uint8_t> package = [this] {
            gametest::TableCopy table;
            table.Object(1180).parent = 1181;
            table.Object(kSolid).parent = 1180;
            table.Bind();
            pack::Builder builder;
            WritePackage(builder, table.table, Options());
            return builder.Build();
        }();
        // The game's check of its assets stands aside for the changed parents.
        check = Runner_SetPackageCheck(nullptr);
        return package;
    }
    void TearDown() override {
        swaps.clear();
        g_runCalls = nullptr;
        Stage::TearDown();
    }

    // A solid block of the stage, w x h pixels with its top-left at (bx, by).
    Val Block(double bx, double by, double w, double h) {
        Val block = Create(bx, by, kSolid);
        Of(block)[sprite_index] = Spr(kBox);
        Of(block)[image_xscale] = w / 16;
        Of(block)[image_yscale] = h / 16;
        Of(block)[collisionType] = 0;
        Of(block)[ignoreMount] = 9999;
        Of(block)[collisionParent] = -4;
        Of(block)[speed_H] = 0;
        Of(block)[speed_V] = 0;
        Of(block)[isSpawned] = 1;
        Of(block)[colliding] = 0;
        Of(block)[colliding_Max] = 10;
        Of(block)[sfx_Action] = -1;
        return block;
    }
    // A respawned duck standing at rest, with the variables its creation
    // gives it and no button held.
    Val Walker(double px, double py) {
        p = Player(px, py, 0);
        for (auto each : frame->With(p)) {
            frame->Call(player_Respawn);
            frame->Call(collision_Lists, 0, 0);
        }
        // A respawn without a checkpoint holds the player for a frame.
        global[g::player_PauseFrames][0] = 0;
        for (kwl::Var* v : {&act_Left, &act_Right, &act_Up, &act_Down, &act_Jump, &act_TagTeam, &act_Piggyback,
                            &act_Attack, &act_Glide, &act_GroundPound, &act_Cancel, &act_Confirm, &act_Reset,
                            &act_Checkpoint, &act_Heal, &hold_Attack_Lock, &hold_Jump_Lock, &hold_TagTeam_Lock,
                            &hold_Piggyback_Lock, &isConveyor, &menu_Cooldown, &animation_Moonwalk, &isDead,
                            &isCompanion, &mothMode, &checkpointLockout, &throwTrail, &isHasty, &isPetting,
                            &mountTransformation, &wasAttacking, &wasGliding, &wasGliding_Reglide,
                            &effect_Cooldown, &drawSlopeOffset_Y, &idleTimer, &breathTimer}) {
            Of(p)[*v] = 0;
        }
        Of(p)[player] = 0;
        Of(p)[isPlayer] = 1;
        Of(p)[isDuck] = 1;
        Of(p)[isTurtle] = 0;
        Of(p)[otherPlayer] = -4;
        Of(p)[state_GRABBED_ID] = -4;
        Of(p)[accel_Attack_Max] = 1;
        Of(p)[object_Direction] = 1;
        Of(p)[x] = px;
        Of(p)[y] = py;
        return p;
    }
    void Buttons(const Input& in) {
        Of(p)[act_Left] = in.left;
        Of(p)[act_Right] = in.right;
        Of(p)[act_Down] = in.down;
        Of(p)[act_Jump] = in.jump;
        Of(p)[act_Attack] = in.attack;
        Of(p)[act_Glide] = in.glide;
        for (int slot = 0; slot < 4; ++slot) Of(p)[act_Glide_Slot][slot] = in.glide;
    }
    // Runs the frames of the table and checks the expected rows; with
    // KW_RECORD set in the environment it prints every frame instead.
    template <size_t NI, size_t NE>
    void Run(int frames, const Input (&inputs)[NI], const Expect (&expects)[NE]) {
        const bool record = getenv("KW_RECORD") != nullptr;
        size_t next = 0;
        for (int n = 1; n <= frames; ++n) {
            for (const Input& in : inputs) {
                if (n >= in.from && n <= in.to) Buttons(in);
            }
            Step();
            const double values[] = {V(p, x), V(p, y), V(p, speed_H), V(p, speed_V)};
            for (double v : values) ASSERT_TRUE(std::isfinite(v)) << "frame " << n;
            if (record) {
                printf("        {%d, %.9g, %.9g, %.9g, %.9g, %g, %g, %g, %g},\n", n, values[0], values[1], values[2],
                       values[3], V(p, state), V(p, object_Sprite), V(p, object_Direction), V(p, onGround));
            }
            while (next < NE && expects[next].frame == n) {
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
        EXPECT_EQ(next, NE);
    }

    Val batcher;
    Val p;
    std::vector<std::unique_ptr<ScriptSwap>> swaps;
    std::vector<std::string> calls;
    Runner_PackageCheck check = nullptr;
};

// The stage: a floor with its top at y 160 and a step 16 high and 48 wide
// at x 120 on it. The duck walks into the step, jumps over it, runs on,
// turns, attacks, crouches, then jumps and glides down.
TEST_F(OnFootRun, RecordedRun) {
    Block(0, 160, 640, 32);
    Block(120, 144, 48, 16);
    Walker(40, 144);
    // The glide button is the jump key of both binding slots.
    for (int slot = 0; slot < 4; ++slot) {
        Of(p)[binding_Jump][slot] = 32;
        Of(p)[binding_Glide][slot] = 32;
        Of(p)[act_Glide_Slot][slot] = 0;
    }
    const Input inputs[] = {
        // left, right, down, jump, attack, glide
        {1, 5, 0, 0, 0, 0, 0, 0},
        {6, 55, 0, 1, 0, 0, 0, 0},
        {56, 70, 0, 1, 0, 1, 0, 0},
        {71, 100, 0, 1, 0, 0, 0, 0},
        {101, 120, 1, 0, 0, 0, 0, 0},
        {121, 130, 0, 0, 0, 0, 0, 0},
        {131, 131, 0, 0, 0, 0, 1, 0},
        {132, 170, 0, 0, 0, 0, 0, 0},
        {171, 185, 0, 0, 0, 1, 0, 0},
        {186, 190, 0, 0, 0, 0, 0, 0},
        {191, 220, 0, 0, 0, 1, 0, 1},
        {221, 240, 0, 0, 0, 0, 0, 0},
        {241, 260, 0, 0, 1, 0, 0, 0},
        {261, 270, 0, 0, 0, 0, 0, 0},
    };
    // x, y, speed_H, speed_V, state, pose, facing, on the ground. On the
    // floor the collision step's gravity nudge leaves y at 144.3 or 144.4
    // (the box's bottom rounds to the floor's top), creeping by the single
    // precision the position is kept in.
    const Expect expects[] = {
        // The respawned duck settles on the floor.
        {2, 40, 144.3, 0, 0, 0, 35, 1, 1},
        // Walking from rest: accel_Move gains 0.3 x 0.4 a frame up to 1.45;
        // accel_Run is cleared on the first frame (its sign is not the
        // input's), then gains 0.03 a frame up to 0.9; x moves by speed_H.
        {6, 40.12, 144.3, 0.12, 0, 0, 72, 1, 1},
        {7, 40.39, 144.4, 0.24 + 0.03, 0, 0, 72, 1, 1},
        {8, 40.81, 144.3, 0.36 + 0.06, 0, 0, 72, 1, 1},
        {17, 51.34, 144.400116, 1.44 + 0.33, 0, 0, 51, 1, 1},
        {18, 53.15, 144.300125, 1.45 + 0.36, 0, 0, 51, 1, 1},
        {36, 90.86, 144.300262, 1.45 + 0.9, 0, 0, 51, 1, 1},
        {37, 93.21, 144.400269, 2.35, 0, 0, 51, 1, 1},
        // The step's side stops it: the speed is cleared, the pushing pose.
        {46, 112.479988, 144.300339, 2.35, 0, 0, 51, 1, 1},
        {47, 112.479988, 144.400345, 1.471875, 0, 0, 51, 1, 1},
        {49, 112.479988, 144.40036, 0, 0, 0, 95, 1, 1},
        // The jump: -2.8, then the frame's gravity; up in the jump state.
        {56, 112.479988, 144.400407 - 2.53, 0, -2.8 + kGravity, 24, 95, 1, 0},
        {57, 112.497986, 139.080414, 0.12, -2.79, 24, 42, 1, 0},
        {58, 112.497986, 136.080414, 0.24, -3, 24, 42, 1, 0},
        // Over the top: falling, the fall capped at 4.1, landing beyond the
        // step.
        {77, 138.617996, 86.7704086, 2.029375, -0.33, 18, 23, 1, 0},
        {79, 142.766739, 87.0104141, 2.089375, 0.3, 18, 23, 1, 0},
        {99, 188.761826, 144.160431, 2.35, 4.1, 18, 23, 1, 0},
        {100, 191.111832, 144.360397, 2.35, 0, 18, 23, 1, 1},
        // Turning back: 0.15 of accel_Move a frame, accel_Run cleared, the
        // turning pose for four frames, the facing flipped on the second.
        {101, 192.411835, 144.460403, 1.45 - 0.15, 0, 0, 36, 1, 1},
        {102, 193.561829, 144.360413, 1.45 - 0.3, 0, 0, 36, -1, 1},
        {104, 195.411835, 144.360428, 0.85, 0, 0, 36, -1, 1},
        {110, 197.361832, 144.360474, -0.05, 0, 0, 72, -1, 1},
        {119, 190.161835, 144.460541, -1.4, 0, 0, 72, -1, 1},
        // The attack, begun while still sliding back, carries the duck into
        // the step's other side: x is held there while the attack's speed
        // runs on, until the attack ends.
        {131, 180.141846, 144.360626, -0.37, 0, 1, 1, -1, 1},
        {140, 175.516037, 144.460678, -0.836944735, 0, 1, 1, -1, 1},
        {141, 175.516037, 144.360687, -0.560255226, 0, 1, 1, -1, 1},
        {144, 175.500427, 144.460709, -0.312285622, 0, 1, 1, -1, 1},
        {159, 175.500427, 144.360825, -0.0846376487, 0, 0, 35, -1, 1},
        // A jump straight up, then the glide: the fall held at 0.81.
        {171, 175.500427, 144.460901 - 2.53, 0, -2.8 + kGravity, 24, 42, -1, 0},
        {172, 175.500427, 139.140915, 0, -2.79, 24, 42, -1, 0},
        {191, 175.500427, 95.5809097, 0, -0.33, 18, 23, -1, 0},
        {194, 175.500427, 95.2209091, 0, -0.015, 18, 23, -1, 0},
        {195, 175.500427, 95.5209122, 0, 0.3, 20, 30, -1, 0},
        {196, 175.500427, 96.0909119, 0, 0.57, 20, 30, -1, 0},
        {200, 175.500427, 99.3309021, 0, 0.81, 20, 30, -1, 0},
        // Let go, it falls and lands.
        {221, 175.500427, 116.610855, 0, 1.08, 18, 23, -1, 0},
        {232, 175.500427, 144.210846, 0, 0, 18, 23, -1, 1},
        {233, 175.500427, 144.310852, 0, 0, 0, 35, -1, 1},
        // The crouch, and on release the stand-up pose (its animation's end
        // returns the player to play).
        {241, 175.500427, 144.310913, 0, 0, 14, 13, -1, 1},
        {261, 175.500427, 144.311066, 0, 0, 38, 71, -1, 1},
        {270, 175.500427, 144.411133, 0, 0, 38, 71, -1, 1},
    };
    Run(270, inputs, expects);
    // The duck's take-off sound on each of the two jumps.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "sfx 185"), 2);
}

}  // namespace
