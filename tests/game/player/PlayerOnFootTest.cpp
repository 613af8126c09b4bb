// The on-foot head and input stage of the player batcher, section by section
// on one player: the sprite's facing, the drop-dash tint, the locks of a
// paused player, the attack, glide, ground-pound and jump buttons, the move
// permission and the idle measure.
#include <memory>
#include <set>
#include <vector>

#include "game/objects/player/oPlayerBatcher.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"

namespace {

std::set<int>* g_onfootModifiers = nullptr;

}  // namespace

KWL_ROUTINE_NAMED(onfoottest_ModifierCheck, "onfoottest_ModifierCheck", 1) {
    Return(g_onfootModifiers->count(ToInt(arg(0))) != 0 ? 1 : -1);
}

namespace {

using gametest::ScriptSwap;

class PlayerOnFoot : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        g_onfootModifiers = &modifiers;
        swap = std::make_unique<ScriptSwap>(modifier_Check, onfoottest_ModifierCheck);
        global[g::frameCount_Room] = 100;
        global[g::room_JustStarted] = 0;
        global[g::mode_Chaos] = 0;
        batcher = Create(0, 0, game::assets::oInstanceBatcher_Player);
        p = Player(100, 100, 0);
        for (kwl::Var* v : {&act_Attack, &act_Down, &act_Glide, &act_GroundPound, &act_Jump, &act_TagTeam,
                            &act_Piggyback, &act_Cancel, &act_Confirm, &hold_Attack, &hold_Attack_Lock, &hold_Down_Lock, &hold_Glide_Lock,
                            &hold_GroundPound_Lock, &hold_Jump_Lock, &hold_Jump, &hold_Jump_Buffer, &buffer_Jump,
                            &isPaused, &isTurtle, &isDuck, &isTrapdoor, &speed_V, &speed_H, &baseState, &state,
                            &wasGliding_Reglide, &glide_BounceFlag, &substate_COYOTETIME,
                            &substate_GROUNDPOUND_LANDING, &substate_CANNON_GROUNDLOCK, &substate_CANNON_POUNDLOCK,
                            &substate_THROW_PLAYER, &state_DROPDASH_REMAINING, &buffer_GroundPound,
                            &distance_FromHazard, &buffer_PiggybackAttack, &lock_Pose, &hold_Move_Lock,
                            &pause_Piggyback_Throw, &buffer_PebbleTime, &hold_Cancel_Lock, &hold_Confirm_Lock,
                            &flag_AttackJump}) {
            Of(p)[*v] = 0;
        }
        Of(p)[buffer_Attack_Jump_Window] = 8;
        Of(p)[hold_Jump_Window] = 20;
        Of(p)[buffer_Jump_Window] = 6;
        Of(p)[buffer_PebbleTime_Window] = 10;
        Of(p)[distance_FromGround] = 50;
        Of(p)[direction_V] = 1;
        Of(p)[onGround] = 0;
        Of(p)[state_SWIM_ID] = -4;
        Of(p)[image_xscale] = 1;
        step = std::make_unique<PlayerBatcherStep>();
        for (auto each : frame->With(p)) step->EnterEvent("onfoottest", frame->selfObject(), Instance(batcher));
        for (Val* local : {&step->allow_Attack, &step->allow_Duck, &step->allow_Attack_GroundPound,
                           &step->allow_Glide, &step->allow_GroundPound, &step->allow_Jump, &step->allow_Move,
                           &step->allow_Piggyback, &step->allow_PartnerCall, &step->allow_TagTeam,
                           &step->allow_PiggybackAttack, &step->allow_WarpToPartner, &step->jump_Footing,
                           &step->move_H, &step->inBucket, &step->pauseAll, &step->pressValid,
                           &step->controlDevice, &step->groundPoundOnDown}) {
            *local = 0;
        }
        step->notDiving = 1;
    }
    void TearDown() override {
        step.reset();
        swap.reset();
        g_onfootModifiers = nullptr;
        Stage::TearDown();
    }
    ZBObjectBase* Instance(const Val& inst) {
        for (auto each : frame->With(inst)) return frame->selfObject();
        return nullptr;
    }

    Val batcher;
    Val p;
    std::unique_ptr<PlayerBatcherStep> step;
    std::unique_ptr<ScriptSwap> swap;
    std::set<int> modifiers;
};

// The sprite turns at once to the held direction, except in the charged spin,
// under a pose lock, and in state 12 where it faces away while the move lock
// holds.
TEST_F(PlayerOnFoot, SpriteFacesTheHeldDirection) {
    struct Case {
        double state, held, lockPose, moveLock, xscale;
    } cases[] = {
        {0, -1, 0, 0, -1}, {0, 1, 0, 0, 1}, {0, -1, 1, 0, 1}, {3, -1, 0, 0, 1},
        {12, -1, 0, 1, 1}, {12, 1, 0, 1, -1}, {12, -1, 0, 0, 1}, {0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        Of(p)[image_xscale] = 1;
        Of(p)[state] = c.state;
        Of(p)[move_Direction_H] = c.held;
        Of(p)[lock_Pose] = c.lockPose;
        Of(p)[hold_Move_Lock] = c.moveLock;
        step->OnFootFacing();
        EXPECT_EQ(V(p, image_xscale), c.xscale) << c.state << " " << c.held << " " << c.lockPose;
    }
}

// The turtle with its drop-dash spent blinks between two greys every two
// frames when flashes are on, stays grey when off, and is untinted carrying.
TEST_F(PlayerOnFoot, SpentDropDashTintsTheTurtle) {
    Of(p)[isTurtle] = 1;
    Of(p)[flag_DropDash] = 1;
    struct Case {
        double base, flashes, frames, grey;
    } cases[] = {
        {0, 1, 0, 225}, {0, 1, 1, 225}, {0, 1, 2, 140}, {0, 1, 3, 140}, {0, 1, 4, 225}, {0, 0, 0, 175}, {26, 1, 2, 255},
    };
    for (const Case& c : cases) {
        Of(p)[baseState] = c.base;
        global[g::option_Gameplay_Flashes] = c.flashes;
        global[g::frameCount_WithoutPauses] = c.frames;
        step->DropDashTint();
        EXPECT_TRUE(Eq(V(p, image_blend), frame->Call(fn::make_colour_hsv, 0, 0, c.grey))) << c.frames << " " << c.base;
    }
    Of(p)[flag_DropDash] = 0;
    Of(p)[image_blend] = 7;
    step->DropDashTint();
    EXPECT_EQ(V(p, image_blend), 7);
}

// While paused, a released button loses its lock; the ground-pound lock goes
// even held, but for a key held through a pound's landing the frame before;
// a running piggyback throw keeps the glide locked.
TEST_F(PlayerOnFoot, PausedPlayerReleasesLocks) {
    for (kwl::Var* v : {&hold_Jump_Lock, &hold_TagTeam_Lock, &hold_Piggyback_Lock, &hold_GroundPound_Lock}) Of(p)[*v] = 1;
    Of(p)[act_Jump] = 1;
    Of(p)[act_GroundPound] = 1;
    Of(p)[wasGroundPounding] = 0;
    step->PausedLocks();
    EXPECT_EQ(V(p, hold_Jump_Lock), 1);
    EXPECT_EQ(V(p, hold_TagTeam_Lock), 0);
    EXPECT_EQ(V(p, hold_Piggyback_Lock), 0);
    EXPECT_EQ(V(p, hold_GroundPound_Lock), 0);
    // The landing left 10, counted down once since.
    const struct {
        double held, landed, lock;
    } pounds[] = {{1, 9, 1}, {0, 9, 0}, {1, 10, 0}, {1, 8, 0}};
    for (const auto& c : pounds) {
        Of(p)[hold_GroundPound_Lock] = 1;
        Of(p)[act_GroundPound] = c.held;
        Of(p)[wasGroundPounding] = c.landed;
        step->PausedLocks();
        EXPECT_EQ(V(p, hold_GroundPound_Lock), c.lock) << c.held << " " << c.landed;
    }
    Of(p)[pause_Piggyback_Throw] = 5;
    Of(p)[hold_Glide_Lock] = 0;
    Of(p)[hold_TagTeam_Lock] = 1;
    step->PausedLocks();
    EXPECT_EQ(V(p, hold_Glide_Lock), 1);
    EXPECT_EQ(V(p, hold_TagTeam_Lock), 1);
}

// An attack pressed rising fast is not granted; the buffered hold grants it
// once the rise slows; a hold past the window is ignored until release.
TEST_F(PlayerOnFoot, AttackWaitsForTheRiseAndIgnoresOldHolds) {
    Of(p)[act_Attack] = 1;
    step->jump_Footing = 1;
    Of(p)[speed_V] = 2;  // falling: the hold counts
    step->allow_Attack = 1;
    step->AttackButton();
    EXPECT_TRUE(IsTrue(step->allow_Attack));
    EXPECT_EQ(V(p, hold_Attack_Lock), 1);
    EXPECT_EQ(V(p, release_Attack_Buffer), 6);
    Of(p)[speed_V] = -2;
    step->allow_Attack = 1;
    step->AttackButton();
    EXPECT_FALSE(IsTrue(step->allow_Attack));  // rising fast
    Of(p)[speed_V] = -0.5;  // the buffered hold grants it once the rise slows
    step->allow_Attack = 1;
    step->AttackButton();
    EXPECT_TRUE(IsTrue(step->allow_Attack));
    EXPECT_EQ(V(p, hold_Attack), 1);  // rising: the counter stands still
    Of(p)[speed_V] = 0;
    for (int i = 0; i < 8; ++i) {
        step->allow_Attack = 1;
        step->AttackButton();
        EXPECT_EQ(IsTrue(step->allow_Attack), V(p, hold_Attack) < 8) << i;
    }
    Of(p)[act_Attack] = 0;
    step->allow_Attack = 1;
    step->AttackButton();
    EXPECT_FALSE(IsTrue(step->allow_Attack));
    EXPECT_EQ(V(p, hold_Attack), 0);
    EXPECT_EQ(V(p, hold_Attack_Lock), 0);
}

// Out of a ground pound the attack is granted only when not about to land.
TEST_F(PlayerOnFoot, GroundPoundAttackNeedsRoomBelow) {
    Of(p)[baseState] = 21;
    Of(p)[act_Attack] = 1;
    Of(p)[speed_V] = 3;
    for (double ground : {5.0, 0.0, 11.0}) {
        Of(p)[hold_Attack] = 0;
        Of(p)[hold_Attack_Lock] = 0;
        Of(p)[distance_FromGround] = ground;
        step->allow_Attack_GroundPound = 1;
        step->AttackButton();
        EXPECT_EQ(IsTrue(step->allow_Attack_GroundPound), ground != 5) << ground;
    }
}

// A glide pressed on a button that also jumps is never locked by the early
// jump hold; a separate glide key pressed within the first 15 percent of the
// hold locks until released. Near the ground a glide starts only over a
// hazard.
TEST_F(PlayerOnFoot, GlidePressRules) {
    Of(p)[isDuck] = 1;
    Of(p)[act_Glide] = 1;
    Of(p)[binding_Jump][0] = 32;
    Of(p)[binding_Jump][1] = 90;
    Of(p)[binding_Glide][0] = 32;
    Of(p)[binding_Glide][1] = 67;
    struct Case {
        int heldSlot;
        bool grantedLater;
    } cases[] = {{0, true}, {1, false}};
    for (const Case& c : cases) {
        Of(p)[act_Glide_Slot][0] = c.heldSlot == 0 ? 1 : 0;
        Of(p)[act_Glide_Slot][1] = c.heldSlot == 1 ? 1 : 0;
        Of(p)[hold_Glide_Lock] = 0;
        Of(p)[hold_Jump] = 1;  // one frame into the jump's hold
        step->allow_Glide = 1;
        step->GlideButton();
        EXPECT_FALSE(IsTrue(step->allow_Glide)) << c.heldSlot;
        EXPECT_EQ(V(p, hold_Glide_Lock), c.grantedLater ? 0 : 1) << c.heldSlot;
        Of(p)[hold_Jump] = 4;  // past 15 percent of the window of 20
        step->allow_Glide = 1;
        step->GlideButton();
        EXPECT_EQ(IsTrue(step->allow_Glide), c.grantedLater) << c.heldSlot;
    }
    Of(p)[act_Glide_Slot][0] = 1;
    Of(p)[act_Glide_Slot][1] = 0;
    Of(p)[hold_Glide_Lock] = 0;
    Of(p)[distance_FromGround] = 15;
    step->allow_Glide = 1;
    step->GlideButton();
    EXPECT_FALSE(IsTrue(step->allow_Glide));
    Of(p)[distance_FromHazard] = 3;
    step->allow_Glide = 1;
    step->GlideButton();
    EXPECT_TRUE(IsTrue(step->allow_Glide));
    Of(p)[speed_V] = -3;  // rising fast
    step->allow_Glide = 1;
    step->GlideButton();
    EXPECT_FALSE(IsTrue(step->allow_Glide));
}

// Releasing glide ends a glide and opens the re-glide window, except in the
// air under chaos modifier 53.
TEST_F(PlayerOnFoot, GlideReleaseEndsTheGlide) {
    Of(p)[state] = 20;
    Of(p)[baseState] = 20;
    step->GlideButton();
    EXPECT_EQ(V(p, state), 0);
    EXPECT_EQ(V(p, wasGliding_Reglide), 12);
    modifiers.insert(53);
    Of(p)[state] = 20;
    Of(p)[baseState] = 20;
    Of(p)[wasGliding_Reglide] = 0;
    step->GlideButton();
    EXPECT_EQ(V(p, state), 20);
    EXPECT_EQ(V(p, wasGliding_Reglide), 0);
}

// The turtle on device 1 whose ground pound is bound to down on both slots
// does not pound with a direction held; with one slot so bound it does.
TEST_F(PlayerOnFoot, GroundPoundOnDownButtons) {
    Of(p)[isTurtle] = 1;
    Of(p)[act_GroundPound] = 1;
    Of(p)[act_Down] = 1;
    step->controlDevice = 1;
    Of(p)[binding_Down][2] = 40;
    Of(p)[binding_Down][3] = 83;
    struct Case {
        double slot0, slot1, moveH;
        bool pounds;
    } cases[] = {
        {40, 83, 1, false}, {40, 83, 0, true}, {40, 70, 1, true},
    };
    for (const Case& c : cases) {
        Of(p)[binding_GroundPound][2] = c.slot0;
        Of(p)[binding_GroundPound][3] = c.slot1;
        Of(p)[hold_GroundPound_Lock] = 0;
        step->move_H = c.moveH;
        step->groundPoundOnDown = 0;
        step->allow_GroundPound = 1;
        step->GroundPoundButton();
        EXPECT_EQ(IsTrue(step->allow_GroundPound), c.pounds) << c.slot1 << " " << c.moveH;
        EXPECT_TRUE(IsTrue(step->groundPoundOnDown));
    }
    // Not on the ground, not upside down, not for the duck.
    struct Refusal {
        kwl::Var* var;
        double value;
    } refusals[] = {{&onGround, 1}, {&direction_V, -1}, {&state_DROPDASH_REMAINING, 19}, {&isTurtle, 0}};
    Of(p)[act_Down] = 0;
    for (const Refusal& r : refusals) {
        Val before = Of(p)[*r.var];
        Of(p)[*r.var] = r.value;
        Of(p)[hold_GroundPound_Lock] = 0;
        step->allow_GroundPound = 1;
        step->GroundPoundButton();
        EXPECT_FALSE(IsTrue(step->allow_GroundPound)) << r.value;
        Of(p)[*r.var] = before;
    }
}

// A fresh jump on footing is granted; a held one is not; a ground-pound
// landing refuses it; letting go while rising ends the boost, except for the
// throwing turtle holding attack.
TEST_F(PlayerOnFoot, JumpPressAndRelease) {
    step->jump_Footing = 1;
    Of(p)[act_Jump] = 1;
    step->allow_Jump = 1;
    step->JumpButton();
    EXPECT_TRUE(IsTrue(step->allow_Jump));
    EXPECT_EQ(V(p, hold_Jump_Lock), 1);
    Of(p)[hold_Jump_Buffer] = 0;
    step->allow_Jump = 1;
    step->JumpButton();
    EXPECT_EQ(IsTrue(step->allow_Jump), IsTrue(Of(p)[hold_Jump_Buffer]));
    Of(p)[hold_Jump_Lock] = 0;
    Of(p)[substate_GROUNDPOUND_LANDING] = 1;
    step->allow_Jump = 1;
    step->JumpButton();
    EXPECT_FALSE(IsTrue(step->allow_Jump));
    Of(p)[act_Jump] = 0;
    Of(p)[speed_V] = -3;
    step->JumpButton();
    EXPECT_EQ(V(p, hold_Jump), 20);
    Of(p)[isTurtle] = 1;
    Of(p)[substate_THROW_PLAYER] = 5;
    Of(p)[act_Attack] = 1;
    step->JumpButton();
    EXPECT_EQ(V(p, hold_Jump), 0);
}

// No horizontal movement while a ground pound lands; the pounding player
// turns to the input at once.
TEST_F(PlayerOnFoot, MovePermissionAndPoundTurn) {
    step->move_H = -1;
    step->allow_Move = 1;
    step->MovePermission();
    EXPECT_TRUE(IsTrue(step->allow_Move));
    Of(p)[substate_GROUNDPOUND_LANDING] = 1;
    step->allow_Move = 1;
    step->MovePermission();
    EXPECT_FALSE(IsTrue(step->allow_Move));
    EXPECT_EQ(V(p, image_xscale), -1);
    EXPECT_EQ(V(p, object_Direction), -1);
    step->move_H = 0;
    step->allow_Move = 1;
    step->MovePermission();
    EXPECT_FALSE(IsTrue(step->allow_Move));
}

// The piggyback press: an attack granted the same frame wins, rising or a
// mounted partner refuses it, the throw sub-state asks for the partner call,
// a press held past its window locks, and the forced piggyback overrides.
TEST_F(PlayerOnFoot, PiggybackPressRules) {
    Val partner = Player(140, 100, 1);
    Of(p)[otherPlayer] = partner;
    Of(partner)[baseState] = 0;
    Of(partner)[wasWarping] = 0;
    Of(partner)[state_MOUNT_ID] = -4;
    Of(p)[act_Piggyback] = 1;
    Of(p)[buffer_Piggyback_Window] = 3;
    Of(p)[force_Piggyback] = 0;
    step->jump_Footing = 1;
    struct Case {
        const char* what;
        kwl::Var* var;
        double value;
        bool attack;
        bool piggyback, call;
    } cases[] = {
        {"plain", &speed_V, 0, false, true, false},
        {"attack wins", &speed_V, 0, true, false, false},
        {"rising", &speed_V, -1, false, false, false},
        {"throwing", &substate_THROW_PLAYER, 5, false, false, true},
        {"landing", &substate_GROUNDPOUND_LANDING, 1, false, false, false},
    };
    for (const Case& c : cases) {
        Val before = Of(p)[*c.var];
        Of(p)[*c.var] = c.value;
        Of(p)[buffer_Piggyback] = 0;
        Of(p)[hold_Piggyback_Lock] = 0;
        step->allow_Attack = c.attack ? 1 : 0;
        step->allow_Piggyback = 1;
        step->allow_TagTeam = 1;
        step->PiggybackButton();
        EXPECT_EQ(IsTrue(step->allow_Piggyback), c.piggyback) << c.what;
        EXPECT_EQ(IsTrue(step->allow_PartnerCall), c.call) << c.what;
        Of(p)[*c.var] = before;
    }
    step->allow_Attack = 0;
    Of(partner)[state_MOUNT_ID] = 476;
    step->allow_Piggyback = 1;
    step->PiggybackButton();
    EXPECT_FALSE(IsTrue(step->allow_Piggyback));
    Of(p)[force_Piggyback] = 1;
    step->allow_Piggyback = 1;
    step->PiggybackButton();
    EXPECT_TRUE(IsTrue(step->allow_Piggyback));
    Of(p)[force_Piggyback] = 0;
    Of(partner)[state_MOUNT_ID] = -4;
    for (int i = 0; i < 3; ++i) step->PiggybackButton();
    EXPECT_EQ(V(p, hold_Piggyback_Lock), 1);
    Of(p)[act_Piggyback] = 0;
    step->allow_Piggyback = 1;
    step->PiggybackButton();
    EXPECT_EQ(V(p, hold_Piggyback_Lock), 0);
    EXPECT_EQ(V(p, buffer_Piggyback), 0);
    EXPECT_FALSE(IsTrue(step->allow_Piggyback));
}

// Chaos modifier 51 puts a standing player into the attack and keeps an
// attacking one buffered without counting the attack-jump block down; 52
// permits the jump on the ground; without chaos the block counts down.
TEST_F(PlayerOnFoot, ChaosRulesAfterTheButtons) {
    Of(p)[flag_AttackJump] = 3;
    global[g::mode_Chaos] = 0;
    step->MenuAndChaos();
    EXPECT_EQ(V(p, flag_AttackJump), 2);
    global[g::mode_Chaos] = 1;
    modifiers.insert(51);
    Of(p)[baseState] = 1;
    Of(p)[buffer_Attack] = 0;
    step->MenuAndChaos();
    EXPECT_EQ(V(p, buffer_Attack), 6);
    EXPECT_EQ(V(p, flag_AttackJump), 2);
    modifiers = {52};
    Of(p)[baseState] = 0;
    Of(p)[onGround] = 1;
    step->allow_Jump = 0;
    step->MenuAndChaos();
    EXPECT_TRUE(IsTrue(step->allow_Jump));
    EXPECT_EQ(V(p, flag_AttackJump), 1);
    Of(p)[act_Cancel] = 1;
    step->MenuAndChaos();
    step->MenuAndChaos();
    EXPECT_EQ(V(p, hold_Cancel_Lock), 2);
    EXPECT_EQ(V(p, hold_Confirm_Lock), 0);
}

TEST_F(PlayerOnFoot, IdleMeasure) {
    struct Case {
        double base, speedH, speedV, moveH, notIdle;
    } cases[] = {
        {0, 3, 0, 0, 0}, {0, 0.75, 0, 1, 0}, {0, 2, 0, 1, 2}, {0, 1, -2, 0, 3}, {1, 3, 2, 1, 0},
    };
    for (const Case& c : cases) {
        Of(p)[baseState] = c.base;
        Of(p)[speed_H] = c.speedH;
        Of(p)[speed_V] = c.speedV;
        step->move_H = c.moveH;
        step->IdleMeasure();
        EXPECT_EQ(V(p, isNotIdle), c.notIdle) << c.speedH << " " << c.speedV;
    }
}

}  // namespace
