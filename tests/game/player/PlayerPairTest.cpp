// The two characters together: the pair animations of the batcher's step
// (dance, heal, piggyback and tag team) and its end step, where the companion
// follows the leader's trail, takes hand-offs, flies as a thrown shell, keeps
// its offsets and settles its poses.
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/objects/player/oPlayerBatcher.h"
#include "game/objects/player/oPlayerBatcher_EndStep.h"
#include "runner/input/IO_Main.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"

KWL_BUILTIN(audio_stop_all);

namespace {

std::vector<std::string>* g_pairCalls = nullptr;  // recorded script calls, "name a0 a1 ..."
std::set<int>* g_pairModifiers = nullptr;         // the chaos modifiers that are on

std::string PairArg(const Val& v) {
    if (IsUndefined(v)) return "u";
    double d = ToReal(v);
    std::string text = std::to_string(d);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

KWL_ROUTINE_NAMED(pairtest_ModifierCheck, "pairtest_ModifierCheck", 1) {
    Return(g_pairModifiers->count(ToInt(arg(0))) != 0 ? 1 : -1);
}
// A recorder per script: the call with its arguments, nothing done.
#define PAIR_RECORDER(name, params)                                                    \
    KWL_ROUTINE_NAMED(pairtest_##name, "pairtest_" #name, params) {                    \
        std::string call = #name;                                                      \
        for (int i = 0; i < argc(); ++i) call += " " + PairArg(arg(i));                \
        g_pairCalls->push_back(call);                                                  \
    }
PAIR_RECORDER(game_Save, 3)
PAIR_RECORDER(pause_Target, 4)
PAIR_RECORDER(gamepad_Vibrate, 4)
PAIR_RECORDER(pause_BufferActions, 4)
PAIR_RECORDER(reset_Piggyback, 3)
PAIR_RECORDER(tradeControl, 3)
PAIR_RECORDER(action_Jump, 2)
PAIR_RECORDER(reset_Actions, 0)
PAIR_RECORDER(player_TagTeam, 0)
PAIR_RECORDER(player_ChangePlaces, 1)
PAIR_RECORDER(player_InheritStats, 3)
PAIR_RECORDER(player_MultiplayerTagCheck, 0)
PAIR_RECORDER(reset_Climb, 2)
PAIR_RECORDER(player_Uncollide, 0)
PAIR_RECORDER(player_SetCharacter, 0)
PAIR_RECORDER(player_WarpToOtherPlayer, 2)
PAIR_RECORDER(sfx_Play, 9)
PAIR_RECORDER(set_Mount, 3)
PAIR_RECORDER(setSprite, 2)
PAIR_RECORDER(collision_Actor, 8)

namespace {

using gametest::ScriptSwap;

constexpr int32_t kBatcher = game::assets::oInstanceBatcher_Player;
constexpr int32_t kSoundManager = 1117;
// The end step: the step event's third kind.
constexpr int kStepEvent = 3;
constexpr int kEndStep = 2;

Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

class PlayerPair : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        g_pairCalls = &calls;
        g_pairModifiers = &modifiers;
        Swap(modifier_Check, pairtest_ModifierCheck);
        Swap(game_Save, pairtest_game_Save);
        Swap(pause_Target, pairtest_pause_Target);
        Swap(gamepad_Vibrate, pairtest_gamepad_Vibrate);
        Swap(pause_BufferActions, pairtest_pause_BufferActions);
        Swap(reset_Piggyback, pairtest_reset_Piggyback);
        Swap(tradeControl, pairtest_tradeControl);
        Swap(action_Jump, pairtest_action_Jump);
        Swap(reset_Actions, pairtest_reset_Actions);
        Swap(player_TagTeam, pairtest_player_TagTeam);
        Swap(player_ChangePlaces, pairtest_player_ChangePlaces);
        Swap(player_InheritStats, pairtest_player_InheritStats);
        Swap(player_MultiplayerTagCheck, pairtest_player_MultiplayerTagCheck);
        Swap(reset_Climb, pairtest_reset_Climb);
        Swap(player_Uncollide, pairtest_player_Uncollide);
        Swap(player_SetCharacter, pairtest_player_SetCharacter);
        Swap(player_WarpToOtherPlayer, pairtest_player_WarpToOtherPlayer);
        Swap(sfx_Play, pairtest_sfx_Play);
        Swap(set_Mount, pairtest_set_Mount);
        Swap(setSprite, pairtest_setSprite);
        global[g::frameCount_Room] = 100;
        global[g::room_JustStarted] = 0;
        global[g::mode_Minigame] = 0;
        global[g::activeBucket] = 0;
        global[g::water_Speed_H] = 0;
        global[g::player_MagnetID] = 0;
        global[g::gravity] = 0.25;
        global[g::gravity_Direction] = 1;
        global[g::array_Events][0] = 0;
        for (int i = 1; i >= 0; --i) {
            global[g::player_isDead][i] = 0;
            global[g::player_PauseFrames][i] = 0;
        }
        for (kwl::Global* flag : {&g::pause_All, &g::pause_Player, &g::cutscene, &g::player_Warping,
                                  &g::option_Gameplay_Particles, &g::option_Debug, &g::option_Debug_Collision,
                                  &g::option_Assist_Invincibility_Player, &g::option_Controls_Multiplayer_TagTeam}) {
            global[*flag] = 0;
        }
        batcher = Create(0, 0, kBatcher);
        Of(batcher)[g_Room_WrapH] = 0;
        Of(batcher)[g_Room_WrapV] = 0;
        leader = Pal(100, 100, 0);
        follower = Pal(70, 100, 1);
        Of(leader)[otherPlayer] = follower;
        Of(follower)[otherPlayer] = leader;
        Of(leader)[isPlayer] = 1;
        Of(follower)[isPlayer] = 0;
        Of(follower)[isCompanion] = 1;
        Of(follower)[isTurtle] = 1;
        Of(leader)[isDuck] = 1;
        // A respawn holds both players for a frame.
        for (int i = 0; i < 2; ++i) global[g::player_PauseFrames][i] = 0;
        calls.clear();
    }
    void TearDown() override {
        swaps.clear();
        g_pairCalls = nullptr;
        g_pairModifiers = nullptr;
        Stage::TearDown();
    }
    void Swap(kwl::Script& script, KwlRoutine routine) { swaps.emplace_back(std::make_unique<ScriptSwap>(script, routine)); }

    // A respawned character standing still on the ground, with the values
    // the pair code reads of it at rest.
    Val Pal(double px, double py, int number) {
        Val p = Player(px, py, number);
        for (auto each : frame->With(p)) {
            frame->Call(player_Respawn);
            frame->Call(collision_Lists, 0, 0);
        }
        global[g::player_PauseFrames][number] = 0;
        Of(p)[player] = number;
        for (kwl::Var* v : {&isDead, &isDuck, &isTurtle, &isHasty, &mothMode, &onGround, &isNotIdle, &onMovingPlatform,
                            &sprite_Alt, &substate_PUSHING, &move_Direction_H, &animation_Dance, &animation_Heal,
                            &animation_Piggyback, &animation_TagTeam, &animation_Counter_1, &animation_Counter_2,
                            &drawSlopeOffset_Y, &collision_H, &collision_V, &hold_Piggyback_Lock,
                            &mountTransformation, &pause_Frames, &state_DEFLECT_REMAINING, &effect_Cooldown,
                            &consecutiveHits, &throw_Duration, &collisionPause, &invincibility, &checkpointLockout,
                            &isMultiplayer, &isMultiplayer_Tag, &force_Piggyback, &act_Piggyback, &act_TagTeam,
                            &act_Jump, &substate_THROW_PLAYER, &pause_Piggyback_Throw, &lock_Pose, &throwTrail}) {
            Of(p)[*v] = 0;
        }
        Of(p)[onGround] = 1;
        Of(p)[roundX] = px;
        Of(p)[roundY] = py;
        Of(p)[direction_V] = 1;
        Of(p)[object_Direction] = 1;
        Of(p)[image_xscale] = 1;
        Of(p)[image_yscale] = 1;
        Of(p)[image_speed] = 1;
        Of(p)[object_Sprite] = 35;
        Of(p)[sprite_Loop] = 0;
        Of(p)[squish_YScale] = 1;
        Of(p)[maxSpeed_H] = 2;
        Of(p)[state_MOUNT_ID] = -4;
        Of(p)[isAnimating] = 1;
        // The mount layers and countdown the player's creation leaves.
        Of(p)[mountLayer] = -1;
        Of(p)[drawRirar] = 0;
        return p;
    }
    ZBObjectBase* Instance(const Val& inst) {
        for (auto each : frame->With(inst)) return frame->selfObject();
        return nullptr;
    }
    // The batcher's step frame entered on a player, for its pair animations.
    std::unique_ptr<PlayerBatcherStep> StepOn(const Val& p) {
        auto step = std::make_unique<PlayerBatcherStep>();
        for (auto each : frame->With(p)) step->EnterEvent("pairtest", frame->selfObject(), Instance(batcher));
        return step;
    }
    // The end step's frame entered on a player, for its companion block.
    std::unique_ptr<PlayerBatcherEndStep> EndStepOn(const Val& p) {
        auto step = std::make_unique<PlayerBatcherEndStep>();
        for (auto each : frame->With(p)) step->EnterEvent("pairtest", frame->selfObject(), Instance(batcher));
        step->wrapH = 0;
        step->pausePlayer = 0;
        return step;
    }
    // The whole end step event, as the runner runs it.
    void EndStep() {
        for (auto each : frame->With(batcher)) frame->Call(fn::event_perform, kStepEvent, kEndStep);
    }
    // Starts a pair animation on the leader as the game does: its variable
    // set, both counters at 0 and the recorded front and back positions.
    void Start(const kwl::Var& animation, double value, double frontX, double frontY, double backX, double backY) {
        Of(leader)[animation] = value;
        Of(leader)[animation_Counter_1] = 0;
        Of(leader)[animation_Counter_2] = 0;
        Of(leader)[animation_Player_X] = frontX;
        Of(leader)[animation_Player_Y] = frontY;
        Of(leader)[animation_Companion_X] = backX;
        Of(leader)[animation_Companion_Y] = backY;
    }
    double QueueSize(const Val& p) { return Real(frame->Call(fn::ds_queue_size, Of(p)[queue_Companion])); }
    bool Called(const std::string& call) {
        for (const std::string& c : calls) {
            if (c == call) return true;
        }
        return false;
    }

    Val batcher, leader, follower;
    std::vector<std::string> calls;
    std::set<int> modifiers;
    std::vector<std::unique_ptr<ScriptSwap>> swaps;
};

// ---- the companion's trail ----

// With the full delay of 75 values the companion replays the leader's frame
// of eight frames before: nothing until the ninth record, then every frame,
// position, pose, facing and scales as recorded.
TEST_F(PlayerPair, CompanionReplaysTheLeadersFramesEightFramesLate) {
    Of(leader)[isNotIdle] = 1;
    Of(follower)[queue_Companion_Max] = 75;
    for (int f = 0; f < 14; ++f) {
        Of(leader)[roundX] = 100 + 3 * f;
        Of(leader)[roundY] = 100 - f;
        Of(leader)[object_Sprite] = 60 + f;
        Of(leader)[image_speed] = 0.1 * f;
        auto step = EndStepOn(follower);
        step->Companion();
        EXPECT_EQ(V(follower, queue_Companion_Max), 75);
        if (f < 8) {
            EXPECT_EQ(QueueSize(follower), 9 * (f + 1)) << f;
            EXPECT_EQ(V(follower, x), 70) << f;
            continue;
        }
        int recorded = f - 8;
        EXPECT_EQ(QueueSize(follower), 72) << f;
        EXPECT_EQ(V(follower, x), 100 + 3 * recorded) << f;
        EXPECT_EQ(V(follower, y), 100 - recorded) << f;
        EXPECT_EQ(V(follower, object_Sprite), 60 + recorded) << f;
        // Pose 60 loops at the game's speed; the others keep the recorded one.
        if (recorded > 0) EXPECT_NEAR(V(follower, image_speed), 0.1 * recorded, 1e-6) << f;
    }
}

// The leader's state retunes the delay (in queue values) and the offsets;
// the queue is trimmed a record at a time, so a shorter delay takes hold
// over several frames.
TEST_F(PlayerPair, LeadersStateRetunesDelayAndOffsets) {
    struct Case {
        double base;
        double thrown;
        double delay;    // queue_Companion_Max after the frame
        double boundX;   // offset_X_Max after the frame
    } cases[] = {
        {8, 0, 35, 10},   // cannon flight
        {21, 0, 7, 4},    // ground pound: the bound shrinks by 2
        {33, 0, 7, 4},
        {5, 0, 0, 4},     // bucket: no delay at all
        {19, 0, 1, 4},    // hook: 20 values per pixel a frame, plus one
        {19, 1, 40, 6},   // thrown: nothing changes
        {0, 0, 45, 5},    // walking on: the delay grows back by 5 a frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "base state " << c.base << (c.thrown != 0 ? " throwing" : ""));
        Val q = Of(follower)[queue_Companion];
        frame->Call(fn::ds_queue_clear, q);
        for (int i = 0; i < 9 * 12; ++i) frame->Call(fn::ds_queue_enqueue, q, 0);
        Of(follower)[queue_Companion_Max] = 40;
        Of(follower)[offset_X_Max] = 6;
        Of(leader)[baseState] = c.base;
        Of(leader)[substate_THROW_PLAYER] = c.thrown;
        Of(leader)[move_Direction_H] = 1;
        auto step = EndStepOn(follower);
        step->leader = leader;
        step->Snapshot();
        step->PoseFlags();
        step->DelayAndOffset();
        EXPECT_EQ(V(follower, queue_Companion_Max), c.delay);
        EXPECT_EQ(V(follower, offset_X_Max), c.boundX);
        // At most one record (two for the bucket) left the queue.
        double trimmed = 108 - QueueSize(follower);
        EXPECT_LE(trimmed, c.base == 5 ? 18 : 9);
    }
}

// While the leader dances the queue is emptied every frame, nothing is
// replayed, and the companion runs along at 2.35 a frame in the dance pose.
TEST_F(PlayerPair, DancingLeaderEmptiesTheTrailAndTheCompanionRunsAlong) {
    Swap(collision_Actor, pairtest_collision_Actor);
    Val q = Of(follower)[queue_Companion];
    for (int i = 0; i < 90; ++i) frame->Call(fn::ds_queue_enqueue, q, 5);
    Of(leader)[animation_Dance] = 3;
    auto step = EndStepOn(follower);
    step->Companion();
    EXPECT_EQ(QueueSize(follower), 0);
    EXPECT_EQ(V(follower, x), 70);  // not replayed (moved only by the collision step)
    EXPECT_EQ(V(follower, speed_H), 2.35);
    EXPECT_EQ(V(follower, object_Sprite), 51);
    EXPECT_EQ(V(follower, sprite_Loop), 1);
    EXPECT_TRUE(Called("collision_Actor u u u u 1"));
}

// Offsets are whole numbers after every replayed frame; on flat open ground
// with the leader standing the vertical one steps back to 0.
TEST_F(PlayerPair, ReplayedOffsetsAreWholeNumbers) {
    Of(follower)[queue_Companion_Max] = 0;
    Of(follower)[offset_X] = 3.6;
    Of(follower)[offset_X_Max] = 17;
    Of(follower)[offset_Y] = -2.4;
    for (int f = 0; f < 3; ++f) {
        auto step = EndStepOn(follower);
        step->Companion();
        double ox = V(follower, offset_X);
        double oy = V(follower, offset_Y);
        EXPECT_EQ(ox, std::round(ox)) << f;
        EXPECT_EQ(oy, std::round(oy)) << f;
    }
    EXPECT_EQ(V(follower, offset_Y), 0);
}

// A non-player that is not the companion waits hidden on the leader.
TEST_F(PlayerPair, NonCompanionIsParkedOnTheLeader) {
    Of(follower)[isCompanion] = 0;
    Of(leader)[roundX] = 120;
    Of(leader)[roundY] = 90;
    auto step = EndStepOn(follower);
    step->Companion();
    EXPECT_EQ(V(follower, x), 120);
    EXPECT_EQ(V(follower, y), 90);
    EXPECT_EQ(V(follower, visible), 0);
    EXPECT_EQ(QueueSize(follower), 0);
}

// ---- hand-offs ----

// The companion takes the leader's state; its own cannon state drops the
// trail and shows the cannon pose (77 on a mount, else 59).
TEST_F(PlayerPair, CompanionCopiesTheStateAndItsCannonDropsTheTrail) {
    Of(leader)[baseState] = 24;
    Of(leader)[state] = 24;
    auto step = EndStepOn(follower);
    step->Companion();
    EXPECT_EQ(V(follower, baseState), 24);
    EXPECT_EQ(V(follower, state), 24);
    EXPECT_EQ(QueueSize(follower), 9);
    for (double mount : {-4.0, 199.0}) {
        Of(leader)[baseState] = 7;
        Of(leader)[state] = 7;
        Of(follower)[state_MOUNT_ID] = mount;
        Of(follower)[object_Hitbox] = 12;
        auto again = EndStepOn(follower);
        again->Companion();
        EXPECT_EQ(QueueSize(follower), 0);
        EXPECT_EQ(V(follower, object_Sprite), mount == -4 ? 59 : 77);
        EXPECT_EQ(V(follower, object_Hitbox), 12);  // the pose overrides were skipped
    }
}

// The companion's piggyback request makes a grounded carrier take it.
TEST_F(PlayerPair, PiggybackRequestForcesTheCarry) {
    Of(leader)[baseState] = 26;
    Of(follower)[act_Piggyback] = 1;
    for (double ground : {0.0, 1.0}) {
        Of(leader)[onGround] = ground;
        Of(leader)[force_Piggyback] = 0;
        auto step = EndStepOn(follower);
        step->Companion();
        EXPECT_EQ(V(leader, force_Piggyback), ground);
    }
}

// In free roam the companion's player hops off the leader's mount: sound,
// trade, jump and dismount, and the whole end step ends there, leaving the
// later players without their pose step.
TEST_F(PlayerPair, HopOffAMountEndsTheEndStep) {
    // The companion must come first in the runner's order.
    std::vector<Val> order;
    for (auto each : frame->With(Obj(1224))) order.push_back(frame->self[id]);
    ASSERT_EQ(order.size(), 2u);
    if (Eq(order[0], leader)) {
        std::swap(leader, follower);
        Of(leader)[isPlayer] = 1;
        Of(leader)[isCompanion] = 0;
        Of(follower)[isPlayer] = 0;
        Of(follower)[isCompanion] = 1;
    }
    Of(leader)[state_MOUNT_ID] = 476;
    Of(leader)[lock_Pose] = 1;
    Of(follower)[isMultiplayer_FreeRoam] = 1;
    Of(follower)[act_TagTeam] = 1;
    Of(follower)[isDuck] = 0;
    calls.clear();
    EndStep();
    EXPECT_TRUE(Called("sfx_Play 354 100 0"));
    EXPECT_TRUE(Called("tradeControl 1 1"));
    EXPECT_TRUE(Called("set_Mount -4"));
    EXPECT_EQ(V(follower, object_Sprite), 42);
    EXPECT_EQ(V(follower, hold_Piggyback_Lock), 1);
    EXPECT_EQ(V(leader, lock_Pose), 1);  // the leader's pose step did not run
    EXPECT_FALSE(Called("setSprite u 1"));
    // The lock keeps it from repeating; a frame without the buttons clears it.
    calls.clear();
    EndStep();
    EXPECT_FALSE(Called("set_Mount -4"));
    Of(follower)[act_TagTeam] = 0;
    EndStep();
    EXPECT_EQ(V(follower, hold_Piggyback_Lock), 0);
}

// ---- the thrown shell ----

// A thrown turtle flies its first five frames with a tenth of gravity, then
// falls at full gravity; the trail stands still meanwhile.
TEST_F(PlayerPair, ThrownShellFliesLevelForFiveFrames) {
    Swap(collision_Actor, pairtest_collision_Actor);
    Of(leader)[substate_THROW_PLAYER] = 1;
    Of(follower)[speed_V] = 0;
    Of(follower)[speed_H] = 2;
    std::vector<double> fall;
    for (int f = 0; f < 7; ++f) {
        double before = V(follower, speed_V);
        auto step = EndStepOn(follower);
        step->Companion();
        fall.push_back(V(follower, speed_V) - before);
    }
    for (int f = 0; f < 5; ++f) EXPECT_NEAR(fall[f], 0.025, 1e-9) << f;
    for (int f = 5; f < 7; ++f) EXPECT_NEAR(fall[f], 0.25, 1e-9) << f;
    EXPECT_EQ(V(follower, throw_Duration), 5);
    EXPECT_EQ(QueueSize(follower), 0);
    EXPECT_NEAR(V(follower, speed_H), 2 - 7 * 0.05, 1e-9);  // slowed against its facing
}

// A thrown shell far out of view is warped back to its thrower; above the
// top of the room it is not warped by the top test.
TEST_F(PlayerPair, ShellOutOfViewIsWarpedBack) {
    Swap(collision_Actor, pairtest_collision_Actor);
    SetView(0, 100);
    Of(leader)[substate_THROW_PLAYER] = 1;
    struct Case {
        double px, py;
        bool warped;
    } cases[] = {{100, 150, false}, {-170, 150, true}, {490, 150, true}, {100, 60, true}, {100, -5, false}, {100, 360, true}};
    for (const Case& c : cases) {
        calls.clear();
        Of(follower)[x] = c.px;
        Of(follower)[y] = c.py;
        auto step = EndStepOn(follower);
        step->Companion();
        EXPECT_EQ(Called("player_WarpToOtherPlayer -1"), c.warped) << c.px << " " << c.py;
        EXPECT_EQ(Called("reset_Piggyback"), c.warped) << c.px << " " << c.py;
    }
}

// ---- poses ----

// Riding on the carrier's back: the rider's pose follows what the carrier
// does, and the carry's alternate frame shows the rider at rest.
TEST_F(PlayerPair, RiderPosesFollowTheCarrier) {
    Of(follower)[queue_Companion_Max] = 75;
    Of(leader)[baseState] = 26;
    Of(leader)[state] = 26;
    Of(leader)[accel_Run] = 0;
    struct Case {
        double state, moving, run, turning, turtle, windUp, alt;
        double pose;
    } cases[] = {
        {26, 0, 0, 0, 0, 0, 0, 37}, {26, 1, 0, 0, 0, 0, 0, 73}, {26, 1, 0.4, 0, 0, 0, 0, 52},
        {30, 0, 0, 0, 0, 0, 0, 25}, {31, 0, 0, 0, 0, 0, 0, 44}, {26, 1, 0.4, 1, 0, 0, 0, 39},
        {30, 0, 0, 0, 1, 5, 0, 66}, {26, 0, 0, 0, 0, 0, 1, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " moving " << c.moving << " turning " << c.turning);
        Of(leader)[state] = c.state;
        Of(leader)[move_Direction_H] = c.moving;
        Of(leader)[accel_Run] = c.run;
        Of(leader)[isTurning] = c.turning;
        Of(leader)[isTurtle] = c.turtle;
        Of(leader)[pause_Piggyback_Throw] = c.windUp;
        Of(leader)[sprite_Alt] = c.alt;
        auto step = EndStepOn(follower);
        step->Companion();
        EXPECT_EQ(V(follower, object_Sprite), c.pose);
    }
}

// ---- the end step's pass ----

// A pose lock of 1 asks for one more sprite and then holds; the room's first
// frames end the pass on the first player and draw nothing.
TEST_F(PlayerPair, PoseStepHonoursTheLockAndTheOpeningFramesDrawNothing) {
    Of(follower)[isCompanion] = 0;
    Of(follower)[isPlayer] = 1;
    Of(leader)[lock_Pose] = 1;
    Of(follower)[lock_Pose] = 2;
    EndStep();
    EXPECT_EQ(V(leader, lock_Pose), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "setSprite u 1"), 1);
    calls.clear();
    EndStep();
    EXPECT_TRUE(calls.empty());
    global[g::frameCount_Room] = 1;
    Of(leader)[draw] = 1;
    Of(follower)[draw] = 1;
    EndStep();
    double draws = V(leader, draw) + V(follower, draw);
    EXPECT_EQ(draws, 1);  // only the first player the pass visited
}

// The companion blinks with its leader's invincibility: hidden on even
// counts, shown on odd ones (faded with the assist option), hidden while the
// leader rides a mount.
TEST_F(PlayerPair, CompanionBlinksWithTheLeadersInvincibility) {
    struct Case {
        double inv, assist, mount;
        double shown, alpha;
    } cases[] = {{0, 0, -4, 1, 1}, {4, 0, -4, 0, 1}, {5, 0, -4, 1, 1}, {5, 1, -4, 1, 0.66}, {0, 0, 547, 0, 1}};
    for (const Case& c : cases) {
        Of(leader)[invincibility] = c.inv;
        Of(leader)[state_MOUNT_ID] = c.mount;
        global[g::option_Assist_Invincibility_Player] = c.assist;
        auto step = EndStepOn(follower);
        step->Blinking();
        EXPECT_EQ(V(follower, visible), c.shown) << c.inv << " " << c.mount;
        EXPECT_NEAR(V(follower, image_alpha), c.alpha, 1e-6) << c.inv;
    }
}

// In a minigame only the blinking, the draw values and the drag run: the
// companion block and the pose step do not.
TEST_F(PlayerPair, MinigameSkipsCompanionAndPose) {
    global[g::mode_Minigame] = 2;
    Of(leader)[lock_Pose] = 1;
    Of(leader)[invincibility] = 4;
    // The companion shares its leader's invincibility (the game copies it
    // over), so the pre-draw leaves the blink's visibility alone.
    Of(follower)[invincibility] = 4;
    EndStep();
    EXPECT_EQ(QueueSize(follower), 0);
    EXPECT_EQ(V(leader, lock_Pose), 1);
    EXPECT_EQ(V(follower, visible), 0);  // blinked
}

// In the collision debug view the held left button pulls every player
// toward the mouse, in steps that grow with the mouse's distance from the
// view's centre, and holds it in the drag state.
TEST_F(PlayerPair, DebugDragPullsPlayersTowardTheMouse) {
    global[g::option_Debug] = 1;
    global[g::option_Debug_Collision] = 1;
    IO_OnMouseMove(300, 20);
    IO_OnMouseButtonDown(1, 300, 20);
    IO_ApplyWindowInput();
    double mx = Real(Of(leader)[mouse_x]);
    double my = Real(Of(leader)[mouse_y]);
    // Step sizes by the distance from the view's centre (160, 90).
    auto size = [](double away) { return away > 200 ? 8 : away > 50 ? 4 : 2; };
    double stepX = size(std::abs(mx - 160)) * 2;
    double stepY = size(std::abs(my - 90)) * 2 * 0.75;
    Of(leader)[speed_H] = 3;
    Of(leader)[x] = 100;
    Of(leader)[y] = 100;
    EndStep();
    IO_OnMouseButtonUp(1, 300, 20);
    IO_ApplyWindowInput();
    double sign = mx > 100 ? 1 : -1;
    double expectX = std::abs(mx - 100) < stepX ? mx : 100 + sign * stepX;
    EXPECT_EQ(V(leader, x), expectX);
    double signY = my > 100 ? 1 : -1;
    double expectY = std::abs(my - 100) < stepY ? my : 100 + signY * stepY;
    EXPECT_NEAR(V(leader, y), expectY, 1e-9);
    EXPECT_EQ(V(leader, state), 4);
    EXPECT_EQ(V(leader, speed_H), 0);
    EXPECT_EQ(V(leader, cooldown_Waterline), -1);
    EXPECT_EQ(V(follower, cooldown_Waterline), -1);  // every player is dragged
    // Released, nothing moves.
    Of(leader)[x] = 100;
    EndStep();
    EXPECT_EQ(V(leader, x), 100);
}

// ---- pair animations ----

// The heal's hop of the partner peaks half-way and lands on the straight path
// 30 frames on; upside down it is mirrored. A heal ending while the story's
// first event waits saves once.
TEST_F(PlayerPair, HealHopPeaksHalfWayAndLandsOnThePath) {
    for (double upright : {1.0, -1.0}) {
        SCOPED_TRACE(upright);
        calls.clear();
        Of(leader)[direction_V] = upright;
        Start(animation_Heal, 1, 100, 100, 40, 100);
        Of(follower)[x] = 40;
        Of(follower)[y] = 100;
        std::vector<double> rise;
        for (int f = 0; f <= 30; ++f) {
            StepOn(leader)->PairAnimations();
            rise.push_back((100 - V(follower, y)) * upright);
        }
        // Highest after the steps of frames 14 and 15 (the latter adds no arc).
        EXPECT_EQ(std::max_element(rise.begin(), rise.end()) - rise.begin(), 14);
        EXPECT_NEAR(rise[15], rise[14], 1e-9);
        EXPECT_GT(rise[14], 20);
        EXPECT_NEAR(V(follower, y), 100, 1e-9);
        EXPECT_NEAR(V(follower, x), 40 + 62, 1e-9);  // 31 steps of a thirtieth
        EXPECT_EQ(V(leader, animation_Heal), 1);       // lingers five frames
        for (int f = 0; f < 5; ++f) StepOn(leader)->PairAnimations();
        EXPECT_EQ(V(leader, animation_Heal), 0);
        EXPECT_TRUE(Called("pause_Target 0 0 0 u"));
    }
    // The story's first heal saves once and moves the event on.
    calls.clear();
    global[g::array_Events][0] = 1;
    for (int heal = 0; heal < 2; ++heal) {
        Of(leader)[animation_Heal] = 1;
        Of(leader)[isHasty] = 1;
        Of(leader)[animation_Counter_1] = 0;
        Of(leader)[animation_Counter_2] = 0;
        for (int f = 0; f < 30; ++f) StepOn(leader)->PairAnimations();
        EXPECT_EQ(V(leader, animation_Heal), 0);
    }
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "game_Save u u u"), 1);
    EXPECT_EQ(Real(global[g::array_Events][0]), 2);
}

// The partner climbs on in 15 frames and ends seated on the back; getting
// off ends with the partner's offsets reset and, in free roam, the trade.
TEST_F(PlayerPair, PiggybackClimbsOnAndGetsOff) {
    Start(animation_Piggyback, 1, 100, 100, 70, 100);
    Of(leader)[buffer_PiggybackAttack_Window] = 9;
    Of(follower)[offset_X] = 4;
    Of(follower)[offset_Y] = 5;
    Of(follower)[isDuck] = 0;
    int frames = 0;
    while (IsTrue(Of(leader)[animation_Piggyback]) && frames < 40) {
        StepOn(leader)->PairAnimations();
        ++frames;
        if (frames == 16) {
            EXPECT_EQ(V(follower, object_Sprite), 37);
            EXPECT_EQ(V(follower, x), 96);
            EXPECT_EQ(V(follower, y), 96);  // on the back, a pixel lower for the turtle
        }
    }
    EXPECT_EQ(frames, 20);
    EXPECT_EQ(V(leader, buffer_PiggybackAttack), 9);
    EXPECT_TRUE(Called("gamepad_Vibrate 0.1 0.1 0.2 u"));
    EXPECT_TRUE(Called("pause_Target 0 1 0 u"));
    // Off again, in free roam: quick, and the partner's player takes over.
    calls.clear();
    Of(leader)[animation_Piggyback] = 2;
    Of(leader)[animation_Counter_1] = 0;
    Of(leader)[animation_Counter_2] = 0;
    Of(leader)[isMultiplayer_FreeRoam] = 1;
    frames = 0;
    while (IsTrue(Of(leader)[animation_Piggyback]) && frames < 40) {
        StepOn(leader)->PairAnimations();
        ++frames;
    }
    EXPECT_EQ(frames, 30);
    EXPECT_EQ(V(follower, offset_X), 0);
    EXPECT_EQ(V(follower, offset_Y), 0);
    EXPECT_TRUE(Called("tradeControl 1 u u"));
    EXPECT_TRUE(Called("action_Jump 0 u"));
    EXPECT_FALSE(Called("pause_BufferActions u u 0 u"));
}

// Without a playing fanfare the dance holds; with one, jump skips stages 2 to
// 5 (2 to 3 in the turtle's form) to the final pose, never stage 1; the
// form-swap modifier dances the other poses.
TEST_F(PlayerPair, DanceFollowsTheFanfareAndSkipsOnJump) {
    // The run's sound manager, made at boot.
    Val manager = frame->Call(fn::instance_find, Obj(kSoundManager), 0);
    ASSERT_TRUE(IsTrue(frame->Call(fn::instance_exists, manager)));
    Of(manager)[music_Fanfare] = -1;
    Of(leader)[animation_Dance] = 2;
    Of(leader)[object_Sprite] = 35;
    StepOn(leader)->PairAnimations();
    EXPECT_EQ(V(leader, animation_Dance), 2);
    EXPECT_EQ(V(leader, object_Sprite), 35);
    Of(manager)[music_Fanfare] = frame->Call(fn::audio_play_sound, Snd(1), 0, true);
    ASSERT_TRUE(IsTrue(frame->Call(fn::audio_is_playing, Of(manager)[music_Fanfare])));
    StepOn(leader)->PairAnimations();
    EXPECT_EQ(V(leader, object_Sprite), 16);
    modifiers.insert(87);
    StepOn(leader)->PairAnimations();
    EXPECT_EQ(V(leader, object_Sprite), 97);
    modifiers.clear();
    Val cue = Create(0, 0, 428);
    Of(cue)[names::alarm][0] = 50;
    Val prompt = Create(0, 0, 538);
    struct Case {
        double stage, turtle;
        bool skips;
    } cases[] = {{1, 0, false}, {2, 0, true}, {5, 0, true}, {4, 1, false}, {3, 1, true}};
    for (const Case& c : cases) {
        Of(leader)[animation_Dance] = c.stage;
        Of(leader)[isTurtle] = c.turtle;
        Of(leader)[act_Jump] = 1;
        StepOn(leader)->PairAnimations();
        EXPECT_EQ(V(leader, animation_Dance) == 6, c.skips) << c.stage << " " << c.turtle;
    }
    EXPECT_FALSE(Active(prompt));
    EXPECT_EQ(Real(Of(cue)[names::alarm][0]), 1);
    EXPECT_EQ(V(leader, object_Sprite), 72);
    EXPECT_EQ(V(leader, sprite_Loop), 1);
    frame->Call(audio_stop_all);
}

// ---- the tag-team trade ----

// A hasty trade jumps to the front position on its first frame and ends 30
// frames later; a trade from the water skips the approach, keeps sprite_Alt
// and never shows pose 66.
TEST_F(PlayerPair, TagTeamHastyAndFromTheWater) {
    struct Case {
        double hasty, base;
    } cases[] = {{1, 0}, {0, 34}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hasty " << c.hasty << " base " << c.base);
        calls.clear();
        Of(leader)[x] = 100;
        Of(leader)[y] = 100;
        Of(leader)[isHasty] = c.hasty;
        Of(leader)[baseState] = c.base;
        Of(leader)[state] = c.base;
        Of(leader)[sprite_Alt] = 7;
        Start(animation_TagTeam, 1, 130, 100, 100, 100);
        bool sawPose66 = false;
        int frames = 0;
        while (IsTrue(Of(leader)[animation_TagTeam]) && frames < 60) {
            StepOn(leader)->PairAnimations();
            ++frames;
            if (frames == 1 && c.hasty != 0) EXPECT_EQ(V(leader, x), 130);
            sawPose66 = sawPose66 || V(leader, object_Sprite) == 66;
        }
        bool quick = c.hasty != 0 || c.base == 34;
        EXPECT_EQ(frames, quick ? 30 : 46);
        EXPECT_EQ(sawPose66, c.base != 34);
        if (c.base == 34) EXPECT_EQ(V(leader, sprite_Alt), 7);
        EXPECT_EQ(V(leader, object_Sprite), 35);
        EXPECT_EQ(V(follower, object_Sprite), 35);
        EXPECT_EQ(V(leader, animation_Counter_1), 30);
        EXPECT_TRUE(Called("player_TagTeam"));
        EXPECT_TRUE(Called("player_Uncollide"));
    }
}

// In free roam the player holds the front position through phase B; in tag
// multiplayer the end hands the front to the partner's player and pauses
// the player for two frames.
TEST_F(PlayerPair, TagTeamInMultiplayer) {
    Of(leader)[isMultiplayer] = 1;
    Of(leader)[isMultiplayer_FreeRoam] = 1;
    Of(leader)[isHasty] = 1;
    Start(animation_TagTeam, 1, 130, 100, 100, 100);
    for (int f = 0; f < 30; ++f) {
        StepOn(leader)->PairAnimations();
        if (f < 29) EXPECT_EQ(V(leader, x), 130) << f;
    }
    EXPECT_TRUE(Called("tradeControl 1 0 1"));
    EXPECT_TRUE(Called("tradeControl 0 0 u"));
    // Tag multiplayer.
    calls.clear();
    Of(leader)[isMultiplayer_FreeRoam] = 0;
    Of(leader)[isMultiplayer_Tag] = 1;
    Of(leader)[animation_TagTeam] = 1;
    Of(leader)[animation_Counter_1] = 0;
    Of(leader)[animation_Counter_2] = 0;
    Of(follower)[drawOffset_X] = 11;
    Of(follower)[drawOffset_Y] = 12;
    for (int f = 0; f < 30; ++f) StepOn(leader)->PairAnimations();
    EXPECT_EQ(V(leader, animation_TagTeam), 0);
    EXPECT_EQ(G(g::option_Controls_Multiplayer_TagTeam), 2);
    EXPECT_EQ(V(leader, pause_Frames), 2);
    EXPECT_EQ(V(leader, activePlayers), 2);
    EXPECT_EQ(V(leader, drawOffset_X), 11);
    EXPECT_EQ(V(leader, drawOffset_Y), 12);
    EXPECT_TRUE(Called("player_ChangePlaces 0"));
    EXPECT_TRUE(Called("player_MultiplayerTagCheck"));
}

}  // namespace
