// The player batcher, frame by frame: the order of the passes over the
// players, the early ends of its step, the life test and the minigame
// dispatch of the death fall, the loop head's count-downs, the capability
// table, the normal-play assists and the end of every player's pass.
#include <set>
#include <string>
#include <vector>

#include "game/objects/player/oPlayerBatcher.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"

namespace {

// What the recorders saw.
std::vector<Val>* g_heads = nullptr;       // self of each loop head, in order
std::vector<std::string>* g_calls = nullptr;  // the other recorded scripts
std::set<int>* g_modifiers = nullptr;      // the chaos modifiers that are on

}  // namespace

KWL_ROUTINE_NAMED(pupdatetest_VibrateStop, "pupdatetest_VibrateStop", 1) {
    g_heads->push_back(self[id]);
}
KWL_ROUTINE_NAMED(pupdatetest_ModifierCheck, "pupdatetest_ModifierCheck", 1) {
    Return(g_modifiers->count(ToInt(arg(0))) != 0 ? 1 : -1);
}
KWL_ROUTINE_NAMED(pupdatetest_SfxPlay, "pupdatetest_SfxPlay", 9) {
    g_calls->push_back("sfx " + std::to_string(ToInt(Call(fn::real, arg(0)))));
    Return(-1);
}
#define PUPDATE_RECORDER(name)                                       \
    KWL_ROUTINE_NAMED(pupdatetest_##name, "pupdatetest_" #name, 0) { \
        g_calls->push_back(#name);                                   \
    }
PUPDATE_RECORDER(pause_ImpactHandler)
PUPDATE_RECORDER(player_Damage)
PUPDATE_RECORDER(activate_ActorRegion)
PUPDATE_RECORDER(achievement_Update)
// The partner bounce, which needs a partner; most frames here have one player.
KWL_ROUTINE_NAMED(pupdatetest_ShellJump, "pupdatetest_ShellJump", 1) {}

namespace {

using gametest::ScriptSwap;

constexpr int32_t kBatcher = game::assets::oInstanceBatcher_Player;

class PlayerUpdate : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        g_heads = &heads;
        g_calls = &calls;
        g_modifiers = &modifiers;
        swaps.emplace_back(std::make_unique<ScriptSwap>(gamepad_Vibrate_Stop, pupdatetest_VibrateStop));
        swaps.emplace_back(std::make_unique<ScriptSwap>(modifier_Check, pupdatetest_ModifierCheck));
        swaps.emplace_back(std::make_unique<ScriptSwap>(sfx_Play, pupdatetest_SfxPlay));
        swaps.emplace_back(std::make_unique<ScriptSwap>(pause_ImpactHandler, pupdatetest_pause_ImpactHandler));
        swaps.emplace_back(std::make_unique<ScriptSwap>(player_Damage, pupdatetest_player_Damage));
        swaps.emplace_back(std::make_unique<ScriptSwap>(activate_ActorRegion, pupdatetest_activate_ActorRegion));
        swaps.emplace_back(std::make_unique<ScriptSwap>(achievement_Update, pupdatetest_achievement_Update));
        swaps.emplace_back(std::make_unique<ScriptSwap>(player_ShellJump, pupdatetest_ShellJump));
        PlainPlayerFrame();
        // The room's grabby hand, which brings its region into play on its
        // own wave, stays out: the region calls counted are the players'.
        for (auto each : frame->With(Obj(a::oGrabbyHand))) frame->Call(fn::instance_destroy);
        batcher = Create(0, 0, kBatcher);
    }
    void TearDown() override {
        swaps.clear();
        g_heads = nullptr;
        g_calls = nullptr;
        g_modifiers = nullptr;
        Stage::TearDown();
    }

    // A respawned player character of object 697 or 698, steered, on the
    // ground, with the variables the pass reads at rest.
    Val Character(int32_t object, int32_t number, double x, double y) {
        Val p = Player(x, y, number);
        if (object != 697) {
            frame->Call(fn::instance_destroy, p);
            p = Create(x, y, object);
            Of(p)[sprite_index] = Spr(kBox);
            for (auto each : frame->With(p)) frame->Call(object_Variables);
            Of(p)[player] = number;
        }
        for (auto each : frame->With(p)) {
            frame->Call(player_Respawn);
            // The lists the collision step works in (the character's create event).
            frame->Call(collision_Lists, 0, 0);
        }
        // A respawn without a checkpoint holds the player for a frame.
        global[g::player_PauseFrames][number] = 0;
        for (kwl::Var* v : {&act_Left, &act_Right, &act_Up, &act_Down, &act_Jump, &act_TagTeam, &act_Piggyback,
                            &act_Attack, &act_Glide, &act_GroundPound, &act_Cancel, &act_Confirm, &act_Reset, &act_Checkpoint, &act_Heal, &hold_Attack_Lock, &isConveyor,
                            &menu_Cooldown, &animation_Moonwalk, &isDead, &isCompanion, &mothMode,
                            &checkpointLockout, &throwTrail, &drawSlopeOffset_Y}) {
            Of(p)[*v] = 0;
        }
        Of(p)[player] = number;
        Of(p)[isPlayer] = 1;
        Of(p)[state_GRABBED_ID] = -4;
        return p;
    }
    void Link(const Val& a, const Val& b) {
        Of(a)[otherPlayer] = b;
        Of(b)[otherPlayer] = a;
    }
    // The players in the order the runner walks them.
    std::vector<Val> RunnerOrder() {
        std::vector<Val> order;
        for (auto each : frame->With(Obj(1224))) order.push_back(frame->self[id]);
        return order;
    }

    Val batcher;
    std::vector<Val> heads;
    std::vector<std::string> calls;
    std::set<int> modifiers;
    std::vector<std::unique_ptr<ScriptSwap>> swaps;
};

// ---- the frame ----

TEST_F(PlayerUpdate, EveryPlayerRunsHeadToEndInTheRunnersOrder) {
    Val one = Character(697, 0, 100, 100);
    Val two = Character(698, 1, 140, 100);
    Link(one, two);
    for (const Val& p : {one, two}) {
        Of(p)[last_PosX] = V(p, x) - 10;
        Of(p)[camera_TravelDistance] = 0;
    }
    Step();
    std::vector<Val> order = RunnerOrder();
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_TRUE(Eq(heads[0], order[0]));
    EXPECT_TRUE(Eq(heads[1], order[1]));
    // The end of the pass ran for both: the camera's travel is this frame's.
    for (const Val& p : {one, two}) {
        EXPECT_EQ(V(p, camera_TravelDistance), 10);
        EXPECT_EQ(V(p, last_PosX), V(p, x));
    }
    // Each on-foot player runs its impact handler before the pause gate.
    EXPECT_EQ(calls, (std::vector<std::string>{"pause_ImpactHandler", "pause_ImpactHandler"}));
}

// The room's opening frame and moth mode end the whole step after the first
// player's head: the second player is not touched at all.
TEST_F(PlayerUpdate, RoomStartAndMothModeEndTheStepAfterTheFirstHead) {
    for (int moth = 0; moth <= 1; ++moth) {
        SCOPED_TRACE(moth ? "moth mode" : "room start");
        heads.clear();
        calls.clear();
        Val one = Character(697, 0, 100, 100);
        Val two = Character(698, 1, 140, 100);
        Link(one, two);
        for (const Val& p : {one, two}) {
            Of(p)[last_PosX] = 0;
            Of(p)[camera_TravelDistance] = 7;
        }
        if (moth) {
            global[g::mothMode][0] = 1;
        } else {
            global[g::room_JustStarted] = 1;
        }
        Step();
        EXPECT_EQ(heads.size(), 1u);
        EXPECT_EQ(calls, std::vector<std::string>{"pause_ImpactHandler"});
        for (const Val& p : {one, two}) EXPECT_EQ(V(p, camera_TravelDistance), 7);
        global[g::mothMode][0] = 0;
        global[g::room_JustStarted] = 0;
        frame->Call(fn::instance_destroy, one);
        frame->Call(fn::instance_destroy, two);
    }
}

// A dead player falls as its room's mode says: normal play (0) through the
// collision step, 1 to 5 directly, any other mode not at all; a player dead
// only in the global array neither lives nor falls; the end runs for all.
TEST_F(PlayerUpdate, DeathFallFollowsTheModeReadAtTheStart) {
    struct Case {
        double mode;
        bool ownFlag;
        double dying;
        double dx;  // x moved by the fall of one frame
    } cases[] = {{0, true, 1, 0}, {5, true, 1, -1}, {2, true, 1, -1}, {6, true, 0, 0}, {0, false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.ownFlag ? "" : ", own flag clear"));
        Val p = Character(697, 0, 200, 100);
        Of(p)[otherPlayer] = -4;
        Of(p)[isDying] = 0;
        Of(p)[isDead] = c.ownFlag ? 1 : 0;
        Of(p)[object_Direction] = 1;
        Of(p)[image_index] = 0;
        Of(p)[last_PosX] = 0;
        global[g::player_isDead][0] = 1;
        global[g::mode_Minigame] = c.mode;
        Step();
        EXPECT_EQ(V(p, isDying), c.dying);
        EXPECT_EQ(V(p, x), 200 + c.dx);
        if (c.dying != 0) {
            EXPECT_EQ(V(p, object_Sprite), 20);
            EXPECT_EQ(V(p, speed_V), -2.8);
        }
        EXPECT_EQ(V(p, last_PosX), V(p, x));  // the end of the pass ran
        frame->Call(fn::instance_destroy, p);
    }
}

TEST_F(PlayerUpdate, BodyAtTheKillPlaneIsNoLongerMoved) {
    Val p = Character(697, 0, 200, 1000);
    Of(p)[y] = 1000;  // the respawn set the body down a little lower
    Of(p)[isDead] = 1;
    Of(p)[object_Direction] = 1;
    global[g::player_isDead][0] = 1;
    global[g::mode_Minigame] = 5;
    ASSERT_EQ(V(p, y), 1000);
    Step();
    EXPECT_EQ(V(p, x), 200);
    EXPECT_EQ(V(p, y), 1000);
    EXPECT_EQ(V(p, isDying), 1);
}

// ---- the loop head ----

TEST_F(PlayerUpdate, HeadCountsDownAndStopsAtZero) {
    Val p = Character(697, 0, 100, 100);
    Of(p)[invincibility] = 2;
    Of(p)[silhouetteAlpha] = 1;
    Of(p)[wasAttacking] = 1;
    Of(p)[state_CALLBACK_REMAINING] = 0;
    Step(3);
    EXPECT_EQ(V(p, invincibility), 0);
    EXPECT_NEAR(V(p, silhouetteAlpha), 0.7, 1e-9);
    EXPECT_EQ(V(p, wasAttacking), 0);
    Step(7);
    EXPECT_NEAR(V(p, silhouetteAlpha), 0, 1e-9);
    Step();
    EXPECT_GE(V(p, silhouetteAlpha), 0);
}

// While everything is paused no timer runs, and a companion's pending impact
// pause moves to its partner.
TEST_F(PlayerUpdate, PausedHeadHandsTheImpactToThePartner) {
    Val one = Character(697, 0, 100, 100);
    Val two = Character(698, 1, 140, 100);
    Link(one, two);
    Of(two)[isCompanion] = 1;
    Of(two)[pause_Impact] = 6;
    Of(one)[pause_Impact] = 0;
    Of(one)[invincibility] = 5;
    global[g::pause_All] = 1;
    Step();
    EXPECT_EQ(V(one, pause_Impact), 6);
    EXPECT_EQ(V(two, pause_Impact), 0);
    EXPECT_EQ(V(one, invincibility), 5);
}

TEST_F(PlayerUpdate, WaterLineCooldownMinusOneStaysMinusTwoClears) {
    Val p = Character(697, 0, 100, 100);
    Of(p)[cooldown_Waterline] = -1;
    Step();
    EXPECT_EQ(V(p, cooldown_Waterline), -1);
    Of(p)[cooldown_Waterline] = -2;
    Step();
    EXPECT_EQ(V(p, cooldown_Waterline), 0);
}

TEST_F(PlayerUpdate, FrozenStateHasNoHorizontalSpeed) {
    Val p = Character(697, 0, 100, 100);
    Of(p)[state] = 25;
    Of(p)[baseState] = 25;
    Of(p)[speed_H] = 3;
    Of(p)[act_Right] = 1;
    Step();
    EXPECT_EQ(V(p, speed_H), 0);
}

// ---- the capability table ----

// The table and its chaos withdrawals, run on one player in one frame: the
// flags come out as the state's block grants them.
class Capabilities : public PlayerUpdate {
protected:
    // The flags after the table, as a string of 0 and 1 in the order
    // Attack Duck AttackGroundPound Glide GroundPound Jump Move Piggyback
    // PartnerCall TagTeam PiggybackAttack WarpToPartner, then the footing.
    std::string Table(const Val& p) {
        PlayerBatcherStep step;
        step.EnterEvent("pupdatetest", Instance(p), Instance(batcher));
        for (Val* flag : {&step.allow_Attack, &step.allow_Duck, &step.allow_Attack_GroundPound, &step.allow_Glide,
                          &step.allow_GroundPound, &step.allow_Jump, &step.allow_Move, &step.allow_Piggyback,
                          &step.allow_PartnerCall, &step.allow_TagTeam, &step.allow_PiggybackAttack,
                          &step.allow_WarpToPartner}) {
            *flag = 0;
        }
        step.allow_Gravity = 1;
        step.allow_SpeedParticles = 1;
        step.jump_Footing = 0;
        step.notDiving = 1;
        step.Capabilities();
        std::string out;
        for (Val* flag : {&step.allow_Attack, &step.allow_Duck, &step.allow_Attack_GroundPound, &step.allow_Glide,
                          &step.allow_GroundPound, &step.allow_Jump, &step.allow_Move, &step.allow_Piggyback,
                          &step.allow_PartnerCall, &step.allow_TagTeam, &step.allow_PiggybackAttack,
                          &step.allow_WarpToPartner}) {
            out += IsTrue(*flag) ? '1' : '0';
        }
        out += ' ';
        out += std::to_string(ToInt(step.jump_Footing));
        gravity = ToReal(step.allow_Gravity);
        particles = ToReal(step.allow_SpeedParticles);
        return out;
    }
    ZBObjectBase* Instance(const Val& inst) {
        for (auto each : frame->With(inst)) return frame->selfObject();
        return nullptr;
    }
    double gravity = 0, particles = 0;
};

TEST_F(Capabilities, StatesGrantTheirBlocks) {
    struct Case {
        double state;
        double mount;
        double onGround;
        const char* flags;
        double gravity, particles;
    } cases[] = {
        {0, -4, 1, "110111111111 0", 1, 1},
        {0, 476, 0, "110110111111 0", 1, 1},   // on a mount in the air: no jump
        {0, 1099, 0, "110111111111 0", 1, 1},  // but Zader jumps in the air
        {1, -4, 1, "000011110101 1", 1, 1},
        {5, -4, 1, "010001111111 0", 1, 1},
        {7, -4, 1, "000000000100 0", 0, 0},
        {8, -4, 1, "000010000000 0", 0, 0},
        {37, -4, 1, "000000000000 0", 0, 0},
        {9, -4, 1, "000010100000 0", 1, 0},
        {17, -4, 1, "000011010101 1", 0, 0},
        {21, -4, 1, "001001100000 0", 1, 0},
        {27, -4, 1, "000001110110 1", 1, 1},
        {13, -4, 1, "000000000000 0", 1, 1},  // not in the table: nothing
        {38, -4, 1, "000000000000 0", 1, 1},
        {40, -4, 1, "000000000000 0", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " mount " << c.mount);
        Val p = Character(697, 0, 100, 100);
        Of(p)[state] = c.state;
        Of(p)[state_MOUNT_ID] = c.mount;
        Of(p)[onGround] = c.onGround;
        Of(p)[speed_V] = 0;
        EXPECT_EQ(Table(p), c.flags);
        EXPECT_EQ(gravity, c.gravity);
        EXPECT_EQ(particles, c.particles);
        frame->Call(fn::instance_destroy, p);
    }
}

TEST_F(Capabilities, InfiniteJumpGrantsAnAirJump) {
    global[g::option_Assist_Infinite_Jump] = 1;
    Val p = Character(697, 0, 100, 100);
    Of(p)[hold_Jump_Lock] = 0;
    Of(p)[speed_V] = 1;
    for (double s : {4.0, 18.0, 24.0}) {
        Of(p)[state] = s;
        EXPECT_EQ(Table(p).substr(5, 1) + Table(p).substr(13), "12") << s;
    }
    Of(p)[state] = 30;
    EXPECT_EQ(Table(p), "000001100110 0");  // the jump without a change of footing
    Of(p)[hold_Jump_Lock] = 1;
    Of(p)[state] = 4;
    EXPECT_EQ(Table(p).substr(5, 1), "0");
}

TEST_F(Capabilities, ChaosModifiersWithdrawTheirFlags) {
    Val p = Character(697, 0, 100, 100);
    Of(p)[state] = 0;
    struct Case {
        int modifier;
        const char* flags;
    } cases[] = {
        {11, "010111111101 0"}, {12, "110110111111 0"}, {13, "110011111111 0"},
        {14, "110101111111 0"}, {15, "110111100111 0"}, {16, "110111111011 0"},
    };
    for (const Case& c : cases) {
        modifiers = {c.modifier};
        EXPECT_EQ(Table(p), c.flags) << c.modifier;
    }
    Of(p)[state] = 21;
    modifiers = {11};
    EXPECT_EQ(Table(p).substr(2, 1), "0");
}

// The table's lasting effects, over real frames.
TEST_F(PlayerUpdate, TableSideEffectsLastPastTheFrame) {
    Val p = Character(697, 0, 100, 100);
    Of(p)[state] = 19;
    Of(p)[baseState] = 19;
    Of(p)[state_GRABBED_ID] = -4;
    Of(p)[onGround] = 1;  // standing: the pose does not turn it into a fall
    Step();
    EXPECT_EQ(V(p, state), 0);  // a hook with no hand lets go
    for (double s : {12.0, 33.0}) {
        Of(p)[state] = s;
        Of(p)[baseState] = s == 12 ? 10 : 33;
        Of(p)[hold_GroundPound_Lock] = 0;
        Of(p)[onGround] = 1;
        // A player that is not steered keeps its locks past the on-foot
        // input, which clears a released button's lock.
        Of(p)[isPlayer] = 0;
        Step();
        EXPECT_EQ(V(p, hold_GroundPound_Lock), 1) << s;
    }
}

// A cinematic or a menu cool-down keeps every flag at its default and skips
// the cannon upkeep (a deflected player stays deflected).
TEST_F(PlayerUpdate, CinematicSkipsTheTableAndTheUpkeep) {
    Val p = Character(697, 0, 100, 100);
    Of(p)[state] = 16;
    Of(p)[baseState] = 16;
    Of(p)[speed_H] = 0;
    Of(p)[state_DEFLECT_REMAINING] = 3;
    Of(p)[onGround] = 1;  // standing: the pose does not turn it into a fall
    global[g::cutscene_Cinematic] = 1;
    Step();
    EXPECT_EQ(V(p, state), 16);
    EXPECT_EQ(V(p, state_DEFLECT_REMAINING), 3);
    global[g::cutscene_Cinematic] = 0;
    Step();
    EXPECT_EQ(V(p, state), 0);  // no speed: the deflection ends
}

// ---- normal play and the end of the pass ----

TEST_F(PlayerUpdate, ResetBelowTheRoomDoesNotDamage) {
    Val p = Character(697, 0, 100, 100);
    Of(p)[act_Reset] = 1;
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"player_Damage", "pause_ImpactHandler"}));
    calls.clear();
    Of(p)[y] = Real(Of(p)[room_height]);
    Step();
    EXPECT_EQ(calls, std::vector<std::string>{"pause_ImpactHandler"});
}

TEST_F(PlayerUpdate, CheckpointRefusedInTheAirOrABonusRoom) {
    global[g::option_Assist_Checkpoint_Create] = 1;
    global[g::option_Assist_Checkpoint_Remove] = 0;
    global[g::mode_Solo] = 0;
    global[g::stageType] = 5;
    global[g::stageNumber] = 2;
    Val p = Character(697, 0, 100, 100);
    Of(p)[act_Checkpoint] = 1;
    Of(p)[onGround] = 0;
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"sfx 367", "pause_ImpactHandler"}));
    EXPECT_FALSE(Active(Obj(247)));
}

TEST_F(PlayerUpdate, ConveyorClearsWhenLeftAndNeedsFullStrength) {
    Val p = Character(697, 0, 100, 100);
    Of(p)[isConveyor] = 9998.9;
    Of(p)[onGround] = 1;  // in the air the belt's speed would carry over once
    Step();
    EXPECT_EQ(V(p, isConveyor), 9998.9);
    Of(p)[isConveyor] = -9999;
    Step();
    EXPECT_EQ(V(p, isConveyor), 0);
}

TEST_F(PlayerUpdate, EndOfPassBlinksAndLimitsTheCameraTravel) {
    Val p = Character(697, 0, 100, 100);
    struct Case {
        double travel;
        double expected;
    } cases[] = {{30, 30}, {30.5, 0}, {-12, -12}};
    for (const Case& c : cases) {
        Of(p)[last_PosX] = V(p, x) - c.travel;
        Step();
        EXPECT_EQ(V(p, camera_TravelDistance), c.expected) << c.travel;
    }
    Of(p)[invincibility] = 5;  // counted down to 4 by the head: hidden
    Step();
    EXPECT_EQ(V(p, visible), 0);
    global[g::option_Assist_Invincibility_Player] = 1;
    Of(p)[invincibility] = 2;  // renewed to 3 by the assist: drawn faded
    Step();
    EXPECT_EQ(V(p, visible), 1);
    EXPECT_NEAR(V(p, image_alpha), 0.66, 1e-6);  // stored as a float
}

}  // namespace

// ---- begin step and alarm 0 ----

namespace {
std::vector<double>* g_healed = nullptr;  // player_Heal's first argument
}  // namespace

KWL_ROUTINE_NAMED(pupdatetest_PlayerHeal, "pupdatetest_PlayerHeal", 4) {
    g_healed->push_back(ToReal(Call(fn::real, arg(0))));
}

namespace {

// Soul link heals each dead character through its partner's object, five
// steps after the room starts; a room warp lifts every checkpoint lockout.
TEST_F(PlayerUpdate, AlarmHealsTheSoulLinkedDeadAndEndsTheWarp) {
    std::vector<double> healed;
    g_healed = &healed;
    ScriptSwap heal(player_Heal, pupdatetest_PlayerHeal);
    Val one = Character(697, 0, 100, 100);
    Val two = Character(698, 1, 140, 100);
    Link(one, two);
    Of(one)[checkpointLockout] = 1;
    global[g::isSoulLinked] = 1;
    global[g::roomWarp] = 1;
    global[g::player_isDead][1] = 1;
    for (auto each : frame->With(batcher)) frame->Call(fn::event_perform, 7, 4);  // room start
    Step(4);
    EXPECT_TRUE(healed.empty());
    EXPECT_EQ(V(one, checkpointLockout), 1);
    Step();
    EXPECT_EQ(healed, std::vector<double>{697});
    EXPECT_EQ(G(g::roomWarp), 0);
    EXPECT_EQ(V(one, checkpointLockout), 0);
    g_healed = nullptr;
}

TEST_F(PlayerUpdate, BeginStepSettlesRolesOnEachPlayersWave) {
    Val one = Character(697, 0, 100, 100);
    Val two = Character(698, 1, 140, 100);
    Link(one, two);
    global[g::gameplay_Player_BothAlive] = 1;
    global[g::option_Controls_Multiplayer] = 0;
    global[g::player_DiedTogether] = 1;
    // Player 1's wave: in single-player the second character follows.
    global[g::timer_Wave_2] = 2;
    Step();
    EXPECT_EQ(V(two, isPlayer), 0);
    EXPECT_EQ(V(two, isCompanion), 1);
    EXPECT_EQ(V(two, hasCompanion), 0);
    EXPECT_EQ(G(g::player_DiedTogether), 0);  // counted down, never below 0
    Step();
    EXPECT_EQ(G(g::player_DiedTogether), 0);
    // A dead character is put at its partner on its own wave only.
    global[g::player_isDead][0] = 1;
    Of(one)[isDead] = 1;
    Of(two)[baseState] = 0;
    Of(two)[x] = 300;
    Of(two)[y] = 50;
    Step();  // still player 1's wave
    EXPECT_EQ(V(one, isPlayer), 1);
    global[g::timer_Wave_2] = 1;
    Step();
    EXPECT_EQ(V(one, isPlayer), 0);
    EXPECT_EQ(V(one, isCompanion), 0);
    EXPECT_EQ(V(one, x), 300);
}

TEST_F(PlayerUpdate, FirstFrameIsNeverMothMode) {
    Val p = Character(697, 0, 100, 100);
    global[g::mothMode][0] = 1;
    global[g::frameCount_Room] = 0;
    global[g::room_JustStarted] = 1;
    Step();
    EXPECT_EQ(V(p, mothMode), 0);
    global[g::frameCount_Room] = 5;
    global[g::room_JustStarted] = 0;
    Step();
    EXPECT_EQ(V(p, mothMode), 1);
}

// ---- cannon flight and state upkeep ----

TEST_F(PlayerUpdate, CannonFlightLocksSteeringUntilItsDistance) {
    Val p = Character(697, 0, 100, 100);
    Of(p)[onGround] = 0;
    Of(p)[state] = 8;
    Of(p)[baseState] = 8;
    Of(p)[fire_Direction_H] = 1;
    Of(p)[fire_Direction_V] = -1;
    Of(p)[fire_Distance] = 0;
    Of(p)[fire_Distance_Max] = 40;
    // The flight sets the attack speed; the speed model of the same frame
    // then lets it wear off by 5% in the air with no input.
    Step();
    EXPECT_DOUBLE_EQ(V(p, accel_Attack), 4.5 * 0.95);
    EXPECT_EQ(V(p, speed_V), -4.5);
    EXPECT_EQ(V(p, state), 8);
    Of(p)[state] = 37;  // the slow flight goes at half speed
    Step();
    EXPECT_DOUBLE_EQ(V(p, accel_Attack), 2.25 * 0.95);
    Of(p)[state] = 8;
    Of(p)[fire_Distance] = 40;
    Of(p)[speed_H] = 3;
    Step();
    EXPECT_EQ(V(p, state), 9);
    EXPECT_EQ(V(p, cannon_Inertia_H), 3);
}

TEST_F(PlayerUpdate, ForcedSwimmingTakesTheAirborneOnly) {
    modifiers = {78};
    struct Case {
        double state, base, expected;
    } cases[] = {{18, 18, 34}, {8, 8, 8}, {37, 8, 37}, {5, 5, 5}};
    for (const Case& c : cases) {
        Val p = Character(697, 0, 100, 100);
        Of(p)[onGround] = 0;
        Of(p)[state] = c.state;
        Of(p)[baseState] = c.base;
        Of(p)[speed_H] = 1;
        Of(p)[fire_Distance] = 0;
        Of(p)[fire_Distance_Max] = 40;
        Step();
        EXPECT_EQ(V(p, state), c.expected) << c.state;
        frame->Call(fn::instance_destroy, p);
    }
}

TEST_F(PlayerUpdate, HealAssistRefusedWhileBothLive) {
    global[g::option_Assist_Heal_Create] = 1;
    global[g::option_Assist_Heal_Remove] = 0;
    global[g::array_Events][0] = 2;
    global[g::mode_Solo] = 0;
    Val one = Character(697, 0, 100, 100);
    Val two = Character(698, 1, 140, 100);
    Link(one, two);
    Of(one)[act_Heal] = 1;
    // The room may place heals of its own (stage 1's story heal): the refused
    // assist makes none.
    const double heals = ToReal(frame->Call(fn::instance_number, Obj(464)));
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"pause_ImpactHandler", "sfx 367", "pause_ImpactHandler"}));
    EXPECT_EQ(ToReal(frame->Call(fn::instance_number, Obj(464))), heals) << "the refused assist made a heal";
}

}  // namespace
