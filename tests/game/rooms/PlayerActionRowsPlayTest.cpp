// The player's actions in their rarer rows, played by key presses with the
// first stage's turtle brought into the party once per program: a jump out
// of the turtle's drop-dash along stage 33's floor, its drop-dash on stage
// 27's low one-way slope, a jump off stage 29's
// moving platform as it carries the rider, a jump out of a hook's hold, the
// action buttons pressed or held through the partner's take-up onto the
// leader's back, a rider on its own mount seated in a cannon, jumps off a
// belt and off a rising platform, throws of the partner from under a low
// overhang and from just under its end, the auto-runner's jump off a sticky floor, a rider knocked off
// its Vorido in a pool, a player fired from a cannon onto ice, and jumps
// out of the holds of a swaying hook and of a bobbing one, and the duck's
// attack into stage 29's hand as it lets the thrown turtle go, and the
// glide barred to a duck that lets go of a climbable, and the turtle held
// where it hangs behind the duck out past the left end of stage 30's bar,
// and the turtle's ground pound held into stage 13's secret-exit room,
// which waits out the room's first 32 frames, and the duck's attack held
// through a tag team pressed in it, not spent at the trade's end, and
// a carrier walked off stage 43's ledge with the partner on its back,
// a drop-dash back into stage 2's goal spring, the partner taken up by
// a walker skidded into stage 3's player stop, which steps it back out, and
// the turtle thrown off stage 42's left side, past its edge and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The default controls.
constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
constexpr int kJump = 32;       // Space
constexpr int kAttack = 90;     // Z
constexpr int kTagTeam = 67;    // C
constexpr int kPiggyback = 88;  // X
// The player's states: climbing the vertical climbable, the drop-dash, the
// jump; the carrier's base state.
constexpr double kClimbing = 12, kDropDash = 17, kJumping = 24, kCarrying = 26;
// Frames a walk or a move may take.
constexpr int kWalkFrames = 300, kMoveFrames = 90;

class ActionRows : public gametest::OneGamePlay {
protected:
    void SetUp() override {
        OneGamePlay::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Party(), "");
    }
    void TearDown() override {
        for (int key : {kAttack, kTagTeam, kPiggyback}) IO_OnKeyUp(key, 0);
        // No checkpoint a case walks through (stage 3's) holds in the next:
        // given up by the pause menu's restart, as a player gives it up. And
        // out of a minigame by the arcade hub, which ends its mode.
        EXPECT_EQ(StagesPlayGivenUp(), "") << Where();
        EXPECT_EQ(OutOfAMinigame(), "") << Where();
        OneGamePlay::TearDown();
    }
    Val P() { return Controlled(); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    bool Grounded() { return IsTrue(F().Of(P())[onGround]); }
    // The room entered afresh with the players on foot, by way of the title
    // and the first map, as a player who quits to the title comes back to
    // it: the game keeps a mount ridden in an earlier case the players' from
    // room to room, and both set it down.
    void EnterStage(int32_t room) {
        ASSERT_EQ(EnteredFromTheTitle(room), "") << Where();
        G().Frames(60);
        ASSERT_EQ(G().Room(), room);
    }
    // A jump out of a hook's hold: whether the jump came within three
    // frames, and its lift and sideways push as it left; the jump held on
    // for eight frames, then let go.
    bool JumpOutOfTheHold(double& lift, double& push) {
        IO_OnKeyDown(kJump, 0, false);
        const bool jumped = Until([&] { return Of(state) == kJumping; }, 3);
        lift = Of(speed_V);
        push = Of(accel_Move);
        G().Frames(8);
        IO_OnKeyUp(kJump, 0);
        return jumped;
    }
    // A walk right up to the climbable, to a stop just short of it, and a
    // jump that grabs it; the jump let go and the grab settled.
    void GrabTheClimbable(const Val& climbable) {
        IO_OnKeyDown(kRight, 0, false);
        const bool there = Until([&] { return Of(x) >= V(climbable, bbox_left) - 16; }, 700);
        IO_OnKeyUp(kRight, 0);
        ASSERT_TRUE(there && Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
        IO_OnKeyDown(kJump, 0, false);
        ASSERT_TRUE(Until([&] { return Of(state) == kClimbing; }, kMoveFrames)) << "no grab" << Where();
        IO_OnKeyUp(kJump, 0);
        G().Frames(16);
    }
    // The character wanted (the turtle or not) leads, tagged in if it did
    // not, standing and taking input. Empty when so.
    std::string Leads(bool turtle) {
        if (IsTrue(F().Of(P())[isTurtle]) != turtle) Press(kTagTeam);
        if (IsTrue(F().Of(P())[isTurtle]) != turtle) return "the tag team did not bring the other in";
        const bool ready = Until([&] {
            return TakesInput() && Grounded() && Of(state) == 0 && Of(pause_Impact) == 0 &&
                   !IsTrue(F().Of(P())[isPaused]);
        }, kMoveFrames);
        return ready ? "" : "the leader never stood ready";
    }
    // The right arrow held until done holds, then let go, and the leader come
    // to rest; whether both came within their frames.
    bool WalkRightUntil(const std::function<bool()>& done, int limit) {
        IO_OnKeyDown(kRight, 0, false);
        const bool there = Until(done, limit);
        IO_OnKeyUp(kRight, 0);
        return there && Until([&] { return Of(speed_H) == 0; }, kMoveFrames);
    }
    // The attack two frames after a landing; whether it drop-dashed.
    bool DropDash() {
        G().Frames(2);
        IO_OnKeyDown(kAttack, 0, false);
        const bool dash = Until([&] { return Of(state) == kDropDash; }, 4);
        IO_OnKeyUp(kAttack, 0);
        return dash;
    }
    // A jump from where the player stands and a ground pound at its top,
    // until the pound lands on something. Empty when it did.
    std::string PoundDown() {
        IO_OnKeyDown(kJump, 0, false);
        const bool top = Until([&] { return Of(speed_V) >= 0 && !Grounded(); }, kMoveFrames);
        IO_OnKeyUp(kJump, 0);
        if (!top) return "the jump never topped out";
        IO_OnKeyDown(kDown, 0, false);
        const bool pound = Until([&] { return Of(baseState) == 21; }, 10);
        IO_OnKeyUp(kDown, 0);
        if (!pound) return "no ground pound";
        return Until([&] { return Grounded(); }, kMoveFrames) ? "" : "the pound never landed";
    }
    std::string Where() {
        return " at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + G().Errors(m_errors);
    }
};

}  // namespace

// A jump in the first frames of the turtle's drop-dash along the floor keeps
// the dash's push: the walk and the run set to the facing, the attack's
// speed five times its cap, and the jump flagged as a styled one.
TEST_F(ActionRows, AJumpOutOfTheDropDashAlongTheFloorKeepsTheDashsPushAsAStyledJump) {
    EnterStage(a::s33);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Leads(true), "") << Where();
    ASSERT_EQ(PoundDown(), "") << Where();
    ASSERT_TRUE(DropDash()) << "the attack after the landing did not drop-dash" << Where();
    ASSERT_GT(Of(state_DROPDASH_REMAINING), 12) << "the dash along the floor has not its long count";
    const double face = Of(object_Direction), cap = Of(accel_Attack_Max);
    IO_OnKeyDown(kJump, 0, false);
    const bool jumped = Until([&] { return Of(state) == kJumping; }, 4);
    ASSERT_TRUE(jumped) << "no jump out of the drop-dash" << Where();
    EXPECT_LT(Of(speed_V), 0) << Where();
    EXPECT_DOUBLE_EQ(Of(accel_Move), face * 1.45) << Where();
    EXPECT_DOUBLE_EQ(Of(accel_Run), face * 0.9) << Where();
    EXPECT_NEAR(Of(accel_Attack), face * cap * 5, 1e-9) << "the jump lost the dash's push" << Where();
    EXPECT_EQ(Of(flag_Style), 1) << "the jump out of the dash is not styled" << Where();
    G().Frames(8);
    IO_OnKeyUp(kJump, 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 13's secret-exit room drops the players in high over its goal.
// The turtle, leading, comes in with the ground pound held from the room's
// start: the room passes the key on from its 30th frame, while the turtle
// is still in the air, but the pound is held back through the room's first
// 32 frames and comes on the first frame past them, before the fall onto
// the goal.
TEST_F(ActionRows, AGroundPoundHeldFromARoomsStartWaitsOutItsFirst32Frames) {
    constexpr double kLockedFrames = 32;
    EnterStage(a::s33);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Leads(true), "") << Where();
    ASSERT_TRUE(G().Enter(a::s13x));
    ASSERT_FALSE(Grounded()) << "the room did not drop the turtle in";
    IO_OnKeyDown(kDown, 0, false);
    // The room's frame count as each frame's step sees it: the stage's end
    // step counts the frame on, after the players' step.
    double frame = 0, poundedAt = -1;
    bool passedOn = false;
    for (int n = 0; n < kMoveFrames && poundedAt < 0 && !Grounded(); ++n) {
        frame = ToReal(F().global[g::frameCount_Room]);
        G().Frames(1);
        if (frame < kLockedFrames) passedOn = passedOn || IsTrue(F().Of(P())[act_GroundPound]);
        if (Of(baseState) == 21) poundedAt = frame;
    }
    IO_OnKeyUp(kDown, 0);
    EXPECT_TRUE(passedOn) << "the room never passed the held key on in its first 32 frames";
    ASSERT_GE(poundedAt, 0) << "the held pound never came" << Where();
    EXPECT_GE(poundedAt, kLockedFrames) << "the pound came in the room's first 32 frames";
    EXPECT_LE(poundedAt, kLockedFrames + 2) << "the pound waited on past the room's first 32 frames";
    EXPECT_TRUE(Until([&] { return Grounded() || V(First(a::oGoal_Spring), isActive) != 0; }, kMoveFrames))
        << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 27's low one-way slope, left of the start, stands a few pixels over
// the floor. The turtle walked onto it and pounding back down onto it lands
// on the slope, and the attack straight after drop-dashes along the ground
// there, as on the floor, and leaves the turtle its colour: the slope under
// the player is taken for ground though the floor lies too far below.
TEST_F(ActionRows, AnAttackAfterAPoundOntoTheLowOneWaySlopeDropDashesAlongTheGround) {
    EnterStage(a::s27);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Leads(true), "") << Where();
    // The low slope: the one-way slope nearest left of the start.
    const Val slope = F().Call(fn::instance_nearest, Of(x) - 40, Of(y), Obj(a::oOneWay_T_Slope));
    ASSERT_LT(V(slope, bbox_right), Of(x)) << "no one-way slope left of the start" << Where();
    // The walk let go of as the turtle steps onto the slope: it slows to a
    // stop over it.
    IO_OnKeyDown(kLeft, 0, false);
    const bool over = Until([&] { return Of(bbox_left) <= V(slope, bbox_right) - 4; }, kWalkFrames);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(over) << "the walk never came onto the slope" << Where();
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0 && Grounded(); }, kMoveFrames)) << Where();
    ASSERT_NEAR(Of(bbox_bottom), V(slope, bbox_top), 1) << "the turtle does not stand on the slope" << Where();
    ASSERT_EQ(PoundDown(), "") << Where();
    ASSERT_NEAR(Of(bbox_bottom), V(slope, bbox_top), 1) << "the pound did not land on the slope" << Where();
    ASSERT_TRUE(DropDash()) << "the attack after the landing did not drop-dash" << Where();
    // A dash begun off the ground spends the turtle's drop-dash, which greys
    // it; along the ground it keeps its colour.
    EXPECT_EQ(Of(flag_DropDash), 0) << "the dash on the slope was taken for one in the air" << Where();
    G().Frames(2);
    EXPECT_EQ(uint32_t(Of(image_blend)), 0xFFFFFFu) << "the turtle is greyed as after a dash in the air" << Where();
    G().Frames(30);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A jump off stage 29's moving platform as it carries the rider right
// takes a third of the platform's speed into the jump's push when the rider
// walks the platform's way, and none when it walks against it.
TEST_F(ActionRows, AJumpOffTheMovingPlatformTakesAThirdOfItsSpeedWhenWalkingItsWay) {
    const struct {
        const char* walk;
        int key;
        bool takes;
    } cases[] = {{"the platform's way", kRight, true}, {"against the platform", kLeft, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.walk);
        EnterStage(a::s29);
        if (HasFatalFailure()) return;
        ASSERT_EQ(Leads(true), "") << Where();
        const Val platform = First(a::oPlatform_Move);
        ASSERT_TRUE(Exists(a::oPlatform_Move)) << "the stage holds no moving platform";
        // The platform's path: 40 px each side of where it was placed.
        const double low = V(platform, origin_X) - 40;
        const double width = V(platform, bbox_right) - V(platform, bbox_left);
        IO_OnKeyDown(kRight, 0, false);
        // Over the grabbing enemy at the floor on the way, which lets a
        // walker it catches go too close to catch it again.
        const auto over = OverFloorGrabbas(P(), [](bool down) { down ? IO_OnKeyDown(kJump, 0, false) : IO_OnKeyUp(kJump, 0); });
        const bool under = Until([&] {
            over();
            return Grounded() && (Of(bbox_left) + Of(bbox_right)) / 2 >= low + width / 2 - 6;
        }, kWalkFrames);
        IO_OnKeyUp(kRight, 0);
        IO_OnKeyUp(kJump, 0);
        ASSERT_TRUE(under) << "the walk never came under the platform's left end" << Where();
        ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
        ASSERT_TRUE(Until([&] { return V(platform, x) == low && V(platform, speed_H) == 0; }, 400))
            << "the platform never came to rest at its left end: at " << V(platform, x);
        ASSERT_EQ(PoundDown(), "") << Where();
        ASSERT_TRUE(Eq(F().Of(P())[onMovingPlatform], platform)) << "the pound did not land on the platform" << Where();
        ASSERT_TRUE(Until([&] { return V(platform, speed_H) > 0.5 && Of(baseState) == 0; }, 200))
            << "the platform never set off" << Where();
        IO_OnKeyDown(c.key, 0, false);
        G().Frames(2);
        ASSERT_EQ(Of(accel_Attack), 0) << Where();
        IO_OnKeyDown(kJump, 0, false);
        const bool jumped = Until([&] { return Of(state) == kJumping; }, 4);
        const double push = Of(accel_Attack), carry = V(platform, speed_H);
        IO_OnKeyUp(c.key, 0);
        G().Frames(8);
        IO_OnKeyUp(kJump, 0);
        ASSERT_TRUE(jumped) << "no jump off the platform" << Where();
        if (c.takes) {
            EXPECT_NEAR(push, carry * 0.33, 0.05) << "the jump did not take the platform's speed" << Where();
        } else {
            EXPECT_EQ(push, 0) << "a jump against the platform's way took its speed" << Where();
        }
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The action buttons and the partner's take-up onto the turtle's back, which
// pauses the play. Held from the take-up's first frame to its end, the
// attack, the jump and the tag team are spent: locked until let go, so the
// pair stays as it is. Pressed during the take-up, each counts as a fresh
// press once it ends: the tag brings the duck in and the pair jumps off.
TEST_F(ActionRows, ButtonsHeldThroughTheTakeUpAreSpentAndButtonsPressedDuringItActAfter) {
    for (const bool through : {true, false}) {
        SCOPED_TRACE(through ? "held through" : "pressed during");
        EnterStage(a::s33);
        if (HasFatalFailure()) return;
        ASSERT_EQ(Leads(true), "") << Where();
        IO_OnKeyDown(kPiggyback, 0, false);
        ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[animation_Piggyback]); }, 10)) << "no take-up" << Where();
        IO_OnKeyUp(kPiggyback, 0);
        if (!through) G().Frames(5);
        for (int key : {kAttack, kTagTeam, kJump}) IO_OnKeyDown(key, 0, false);
        ASSERT_TRUE(Until([&] { return !IsTrue(F().Of(P())[animation_Piggyback]); }, kMoveFrames))
            << "the take-up never ended" << Where();
        EXPECT_EQ(Of(baseState), kCarrying) << Where();
        if (through) {
            EXPECT_EQ(Of(buffer_Attack), Of(buffer_Attack_Window)) << Where();
            EXPECT_EQ(Of(hold_Attack_Lock), 1) << Where();
            EXPECT_EQ(Of(buffer_Jump), Of(buffer_Jump_Window)) << Where();
            EXPECT_EQ(Of(hold_Jump_Lock), 1) << Where();
            EXPECT_EQ(Of(hold_TagTeam_Lock), 1) << Where();
        } else {
            EXPECT_EQ(Of(buffer_Attack), 0) << Where();
            EXPECT_EQ(Of(hold_Attack), 0) << Where();
            EXPECT_EQ(Of(buffer_TagTeam), 0) << Where();
        }
        G().Frames(6);
        EXPECT_EQ(IsTrue(F().Of(P())[isTurtle]), through) << "the tag team after the take-up" << Where();
        EXPECT_EQ(Of(speed_V) < 0, !through) << "the jump after the take-up" << Where();
        for (int key : {kAttack, kTagTeam, kJump}) IO_OnKeyUp(key, 0);
        G().Frames(60);
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The duck's attack, held on, and a tag team pressed in it: the trade runs
// out of the attack and ends in it, the turtle in. A press held through the
// trade is spent at its end, but not in the attack: the held attack's
// buffer goes on from where the attack left it, not spent.
TEST_F(ActionRows, AnAttackHeldThroughATagTeamTradedOutOfItIsNotSpentAtItsEnd) {
    constexpr double kAttacking = 1;
    EnterStage(a::s33);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Leads(false), "") << Where();
    IO_OnKeyDown(kAttack, 0, false);
    ASSERT_TRUE(Until([&] { return Of(baseState) == kAttacking; }, 4)) << "no attack" << Where();
    G().Frames(3);
    IO_OnKeyDown(kTagTeam, 0, false);
    const bool trading = Until([&] { return IsTrue(F().Of(P())[animation_TagTeam]); }, 4);
    IO_OnKeyUp(kTagTeam, 0);
    ASSERT_TRUE(trading) << "the tag team pressed in the attack did not trade" << Where();
    const double buffered = Of(buffer_Attack);
    ASSERT_LT(buffered, Of(buffer_Attack_Window));
    const bool ended = Until([&] { return !IsTrue(F().Of(P())[animation_TagTeam]); }, kMoveFrames);
    ASSERT_TRUE(ended) << "the trade never ended" << Where();
    EXPECT_TRUE(IsTrue(F().Of(P())[isTurtle])) << "the trade did not bring the turtle in";
    EXPECT_EQ(Of(baseState), kAttacking) << "the trade did not end in the attack" << Where();
    EXPECT_TRUE(IsTrue(F().Of(P())[act_Attack]));
    EXPECT_EQ(Of(buffer_Attack), buffered) << "the attack held through the trade was spent at its end" << Where();
    IO_OnKeyUp(kAttack, 0);
    G().Frames(30);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A jump while stage 29's first bonus room's dropping hook holds the player
// jumps out of its hold before the hook lets go: a full jump's speed, and no
// push from the hook, which hangs still.
TEST_F(ActionRows, AJumpWhileTheHookHoldsThePlayerJumpsOutOfItsHold) {
    EnterStage(a::s29b1);
    if (HasFatalFailure()) return;
    auto dropping = [&] {
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oGrabba)))); k < n; ++k) {
            const Val g = F().Call(fn::instance_find, Obj(a::oGrabba), k);
            if (IsTrue(F().Of(g)[isDrop])) return g;
        }
        return Val(-4);
    };
    // Along the floor until the hook is in play, and on to below it.
    Val hook(-4);
    IO_OnKeyDown(kRight, 0, false);
    const bool there = Until([&] {
        if (ToReal(hook) < 0) hook = dropping();
        if (ToReal(hook) < 0) return false;
        const double below = (V(hook, bbox_left) + V(hook, bbox_right)) * 0.5;
        return Of(x) >= below - 10 && Grounded() && Of(baseState) != 19;
    }, 600);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(there) << "the walk never came below the dropping hook" << Where();
    G().Frames(20);
    IO_OnKeyDown(kJump, 0, false);
    const bool held = Until([&] { return Of(baseState) == 19; }, 60);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(held) << "the jump never reached the hook" << Where();
    // Well before the hook's own letting go, 36 frames on.
    G().Frames(5);
    ASSERT_EQ(Of(baseState), 19) << Where();
    double lift = 0, push = 0;
    const bool jumped = JumpOutOfTheHold(lift, push);
    ASSERT_TRUE(jumped) << "no jump out of the hook's hold" << Where();
    EXPECT_DOUBLE_EQ(lift, -2.8) << Where();
    EXPECT_EQ(push, 0) << "the still hook pushed the jump" << Where();
    EXPECT_NE(V(hook, baseState), 19) << "the hook still holds";
    EXPECT_LT(Of(bbox_bottom), V(hook, bbox_top)) << "the jump did not rise out of the hold" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A rider on its own Ziv, let out of stage 16's Hue statue, keeps it into
// stage 38 and walks into the manual cannon by the start: the cannon seats
// the rider, mount and all, the rider's attack and landing sub-states
// ended, and jump fires it with the rider still mounted.
TEST_F(ActionRows, ARiderWalkedIntoTheCannonSitsInItMountedAndIsFired) {
    EnterStage(a::s16);
    if (HasFatalFailure()) return;
    IO_OnKeyDown(kRight, 0, false);
    const bool bumped = Until([&] {
        return Exists(a::oHelperStatue_Hue) && V(First(a::oHelperStatue_Hue), collisionSuccess) != -4;
    }, 600);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(bumped) << "the walk never bumped the Hue statue" << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::kZiv) && IsTrue(F().Of(First(a::kZiv))[onGround]); }, 400))
        << "the statue let no Ziv out" << Where();
    IO_OnKeyDown(kJump, 0, false);
    const bool riding = Until([&] { return Of(state_MOUNT_ID) == a::kZiv; }, 120);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(riding) << "the jump never landed on the Ziv" << Where();

    ASSERT_EQ(EnteredAfresh(a::s38), "");
    G().Frames(60);
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the Ziv did not come along" << Where();
    constexpr double kHeld = 7, kLaunched = 8;
    IO_OnKeyDown(kRight, 0, false);
    const bool seated = Until([&] { return Of(baseState) == kHeld; }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(seated) << "the walk never came into the cannon" << Where();
    EXPECT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the cannon took the rider off its mount" << Where();
    EXPECT_EQ(Of(substate_ATTACK), 0) << Where();
    EXPECT_EQ(Of(substate_GROUNDPOUND_LANDING), 0) << Where();
    G().Frames(10);
    IO_OnKeyDown(kJump, 0, false);
    const bool fired = Until([&] { return Of(baseState) == kLaunched; }, 10);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(fired) << "jump did not fire the cannon" << Where();
    EXPECT_EQ(Of(state_MOUNT_ID), a::kZiv) << Where();
    G().Frames(60);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A tag team pressed by the duck standing against stage 30's left edge,
// facing it, first frees the leader from the edge, so that the pair swaps
// places inside the room: the turtle comes in, and neither character is
// left beyond the edge while the tag plays or after it.
TEST_F(ActionRows, ATagTeamAgainstTheRoomsEdgeSwapsThePairInsideTheRoom) {
    EnterStage(a::s30);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Leads(false), "") << Where();
    IO_OnKeyDown(kLeft, 0, false);
    double last = -1;
    int still = 0;
    const bool stopped = Until([&] {
        still = Of(x) == last ? still + 1 : 0;
        last = Of(x);
        return still > 5;
    }, kWalkFrames);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(stopped) << "the walk left never came to the edge" << Where();
    ASSERT_EQ(Of(object_Direction), -1) << Where();
    const double edge = Of(bbox_left);
    ASSERT_LT(edge, 40) << "the walk stopped short of the room's edge" << Where();
    G().Frames(5);
    IO_OnKeyDown(kTagTeam, 0, false);
    double leftmost = 1e9;
    bool tagged = false;
    for (int k = 0; k < 60; ++k) {
        G().Frames(1);
        tagged = tagged || IsTrue(F().Of(P())[animation_TagTeam]);
        for (int32_t object : {a::kPlayerOne, a::kPlayerTwo}) leftmost = std::min(leftmost, V(First(object), bbox_left));
    }
    IO_OnKeyUp(kTagTeam, 0);
    ASSERT_TRUE(tagged) << "no tag team" << Where();
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[isTurtle]) && !IsTrue(F().Of(P())[animation_TagTeam]); }, kMoveFrames))
        << "the tag never brought the turtle in" << Where();
    EXPECT_GE(leftmost, 0) << "a character was left beyond the room's edge" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A piggyback pressed during a tag team, which pauses the play, counts as a
// fresh press once the tag ends: the partner is taken up at once. Held from
// the tag's first frame to its end, it is spent: no take-up.
TEST_F(ActionRows, APiggybackPressedDuringTheTagTakesThePartnerUpAfterIt) {
    for (const bool through : {true, false}) {
        SCOPED_TRACE(through ? "held through" : "pressed during");
        EnterStage(a::s33);
        if (HasFatalFailure()) return;
        ASSERT_EQ(Leads(true), "") << Where();
        IO_OnKeyDown(kTagTeam, 0, false);
        ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[animation_TagTeam]); }, 10)) << "no tag" << Where();
        IO_OnKeyUp(kTagTeam, 0);
        if (!through) G().Frames(5);
        IO_OnKeyDown(kPiggyback, 0, false);
        ASSERT_TRUE(Until([&] { return !IsTrue(F().Of(P())[animation_TagTeam]); }, kMoveFrames))
            << "the tag never ended" << Where();
        EXPECT_FALSE(IsTrue(F().Of(P())[isTurtle])) << "the tag did not bring the duck in" << Where();
        if (!through) EXPECT_EQ(Of(buffer_Piggyback), 0) << Where();
        const bool takenUp = Until([&] { return IsTrue(F().Of(P())[animation_Piggyback]); }, 10);
        IO_OnKeyUp(kPiggyback, 0);
        EXPECT_EQ(takenUp, !through) << "the take-up after the tag" << Where();
        G().Frames(60);
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 30's second vertical climbable, past the wall, has a solid block
// over its top. A jump off it from where the climber took hold leaves at a
// jump's speed; from the top, with the block just over the climber's head,
// the jump into it is stopped dead: it lets go of the climbable with no
// speed up, and the climber does not rise into the block.
TEST_F(ActionRows, AJumpOffTheClimbableUnderTheBlockOverItsTopIsStoppedDead) {
    for (const bool top : {false, true}) {
        SCOPED_TRACE(top ? "from the top" : "from the grip");
        EnterStage(a::s30);
        if (HasFatalFailure()) return;
        ASSERT_EQ(Leads(false), "") << Where();
        // The capped climbable: the last along the floor of those that come
        // down as low as the first (the short one hanging at the room's end
        // does not).
        const double low = V(First(a::kClimbableVertical), bbox_bottom);
        Val climbable(-4.0);
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::kClimbableVertical)))); k < n; ++k) {
            const Val each = F().Call(fn::instance_find, Obj(a::kClimbableVertical), k);
            if (V(each, bbox_bottom) < low) continue;
            if (ToReal(climbable) < 0 || V(each, x) > V(climbable, x)) climbable = each;
        }
        ASSERT_GE(ToReal(climbable), 0) << "the stage holds no climbable";
        GrabTheClimbable(climbable);
        if (HasFatalFailure()) return;
        if (top) {
            IO_OnKeyDown(kUp, 0, false);
            const bool up = Until([&] { return Of(speed_V) == 0 && Of(bbox_top) < V(climbable, bbox_top) + 4; }, 200);
            IO_OnKeyUp(kUp, 0);
            ASSERT_TRUE(up) << "the climb never came to the top" << Where();
        }
        ASSERT_EQ(Of(state), kClimbing) << Where();
        const double head = Of(bbox_top);
        IO_OnKeyDown(kJump, 0, false);
        const bool jumped = Until([&] { return Of(state) != kClimbing; }, 3);
        const double lift = Of(speed_V);
        G().Frames(4);
        const double headAfter = Of(bbox_top);
        IO_OnKeyUp(kJump, 0);
        ASSERT_TRUE(jumped) << "the jump did not leave the climbable" << Where();
        if (top) {
            // The jump's speed is taken away in its frame: the climber only
            // falls from there.
            EXPECT_GE(lift, 0) << "the jump into the block kept its speed" << Where();
            EXPECT_GE(headAfter, head) << "the climber rose into the block" << Where();
        } else {
            EXPECT_LT(lift, -2) << "the jump from the grip lost its speed" << Where();
            EXPECT_LT(headAfter, head - 5) << "the jump did not rise" << Where();
        }
        ASSERT_TRUE(Until([&] { return Grounded() || Of(state) == kClimbing || Of(state) == 11; }, kMoveFrames))
            << Where();
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The belt on the floor of stage 44's bonus room, ahead of the start,
// carries a walker let go of on it. A jump from the belt takes half the
// belt's velocity into the jump's push, once: the belt's carry is spent in
// the jump, so the take-off in the air adds nothing more.
TEST_F(ActionRows, AJumpFromTheBeltTakesHalfItsVelocityOnce) {
    EnterStage(a::s44b1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oConveyor)) << "the room holds no belt";
    const Val belt = First(a::oConveyor);
    IO_OnKeyDown(kRight, 0, false);
    const bool on = Until([&] { return Of(x) >= V(belt, bbox_left) + 8; }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(on) << "the walk never came onto the belt" << Where();
    G().Frames(2);
    ASSERT_TRUE(Grounded() && Of(state) == 0 && Of(x) < V(belt, bbox_right) - 24) << Where();
    const double velocity = Of(isConveyor);
    ASSERT_GT(velocity, 0) << "the belt does not carry the walker" << Where();
    IO_OnKeyDown(kJump, 0, false);
    const bool jumped = Until([&] { return Of(state) == kJumping; }, 4);
    const double push = Of(accel_Attack);
    G().Frames(3);
    const double later = Of(accel_Attack);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(jumped) << "no jump off the belt" << Where();
    // The frame's own slowing (no walk held) takes a hundredth off.
    EXPECT_NEAR(push, velocity * 0.5, 0.02) << "the jump did not take half the belt's velocity" << Where();
    EXPECT_EQ(Of(isConveyor), 0) << "the belt's carry outlived the jump" << Where();
    EXPECT_LE(later, push) << "the belt's carry was added twice" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 44's bonus room: the first platform over the run moves up and down
// its vertical path. A jump off it while it rises takes a third of its
// rising speed into the jump, over what a jump off the floor has.
TEST_F(ActionRows, AJumpOffTheRisingPlatformTakesAThirdOfItsRise) {
    EnterStage(a::s44b1);
    if (HasFatalFailure()) return;
    const Val platform = PlacedAt(a::oPlatform_Move, 300);
    ASSERT_GE(ToReal(platform), 0) << "the room holds no platform on a vertical path";
    const double middle = (V(platform, bbox_left) + V(platform, bbox_right)) / 2;
    IO_OnKeyDown(kRight, 0, false);
    const bool near = Until([&] { return Of(bbox_right) >= V(platform, bbox_left) - 40; }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(near) << "the walk never came up to the platform" << Where();
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0 && Grounded(); }, kMoveFrames)) << Where();
    // A jump off the floor, for the lift a jump has in its first frame.
    IO_OnKeyDown(kJump, 0, false);
    ASSERT_TRUE(Until([&] { return Of(state) == kJumping; }, 4)) << "no jump off the floor" << Where();
    const double floorLift = Of(speed_V);
    G().Frames(2);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(Until([&] { return Grounded() && Of(state) == 0; }, kMoveFrames)) << Where();
    // Onto it from above: a jump to the right as it comes down, the walk let
    // go of over its middle.
    ASSERT_TRUE(Until([&] { return V(platform, speed_V) > 0; }, 200)) << "the platform never came down";
    IO_OnKeyDown(kJump, 0, false);
    IO_OnKeyDown(kRight, 0, false);
    bool over = false;
    const bool landed = Until([&] {
        if (!over && Of(x) >= middle - 4) {
            IO_OnKeyUp(kRight, 0);
            over = true;
        }
        return Grounded() && Eq(F().Of(P())[onMovingPlatform], platform);
    }, kMoveFrames);
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(landed) << "the jump never landed on the platform" << Where();
    ASSERT_TRUE(Until([&] { return V(platform, speed_V) < -0.2 && Grounded(); }, 200))
        << "the platform never rose with the rider" << Where();
    IO_OnKeyDown(kJump, 0, false);
    const bool jumped = Until([&] { return Of(state) == kJumping; }, 4);
    // The platform moves before its rider in the frame: its speed then is
    // the one the jump takes.
    const double lift = Of(speed_V), rise = V(platform, speed_V);
    G().Frames(8);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(jumped) << "no jump off the platform" << Where();
    ASSERT_LT(rise, -0.2) << "the platform no longer rose as the rider jumped";
    EXPECT_NEAR(lift - floorLift, rise * 0.33, 1e-9) << "the jump did not take the platform's rise" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}


// Stage 33's low overhang left of the start clears a standing character's
// head, but not the partner carried on the duck's back. The duck carries the
// turtle in under it and throws it: the turtle, brought to the duck's place
// inside the overhang, is let down out of it before it flies, and is thrown
// the way the duck faces.
TEST_F(ActionRows, APartnerThrownFromUnderTheOverhangIsLetDownOutOfIt) {
    EnterStage(a::s33);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Leads(false), "") << Where();
    IO_OnKeyDown(kPiggyback, 0, false);
    const bool carrying =
        Until([&] { return Of(baseState) == kCarrying && !IsTrue(F().Of(P())[animation_Piggyback]); }, kMoveFrames);
    IO_OnKeyUp(kPiggyback, 0);
    ASSERT_TRUE(carrying) << "the duck never took the turtle up" << Where();
    const Val partner = F().Of(P())[otherPlayer];
    constexpr double kOverhangLeft = 16, kOverhangRight = 64, kOverhangBottom = 590;
    IO_OnKeyDown(kLeft, 0, false);
    const bool under = Until([&] { return Of(bbox_right) <= kOverhangRight - 8; }, kWalkFrames);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(under) << "the walk never came under the overhang" << Where();
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
    ASSERT_EQ(Of(baseState), kCarrying) << "the overhang knocked the turtle off" << Where();
    ASSERT_GT(Of(bbox_left), kOverhangLeft) << Where();
    ASSERT_LT(V(partner, bbox_top), kOverhangBottom) << "the carried turtle does not reach into the overhang" << Where();
    G().Frames(5);
    IO_OnKeyDown(kAttack, 0, false);
    const bool thrown = Until([&] { return std::abs(V(partner, speed_H)) > 4; }, kMoveFrames);
    const double top = V(partner, bbox_top), px = V(partner, x), along = V(partner, speed_H);
    IO_OnKeyUp(kAttack, 0);
    ASSERT_TRUE(thrown) << "the attack did not throw the turtle" << Where();
    EXPECT_GE(top, kOverhangBottom) << "the turtle was thrown from inside the overhang" << Where();
    EXPECT_NEAR(along, Of(object_Direction) * 4.3, 0.3) << Where();
    EXPECT_LT(px, kOverhangRight) << Where();
    G().Frames(30);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The auto-runner of stage 92, entered from the arcade hub: its jump off
// the floor raises a puff of dust at its feet; off the sticky strip further
// on it raises none.
TEST_F(ActionRows, TheRunnersJumpOffTheStickyFloorRaisesNoPuff) {
    // By the title, which sets a rider of an earlier case down.
    ASSERT_TRUE(G().Enter(a::sTitle));
    G().Frames(5);
    ASSERT_TRUE(G().Enter(a::m0)) << "the hub was not entered";
    ASSERT_TRUE(Until([&] { return ToReal(F().global[g::mode_Minigame]) == 0; }, 30)) << "the hub kept its mode";
    ASSERT_TRUE(G().Enter(a::s92));
    ASSERT_TRUE(Until([&] { return G().Room() == a::s92 && ToReal(F().global[g::mode_Minigame]) == 2; }, 30));
    ASSERT_TRUE(Exists(a::oSticky_H)) << "the run holds no sticky floor";
    const Val sticky = First(a::oSticky_H);
    auto puffs = [&] {
        int n = 0;
        for (const Val& e : All(a::oEffect)) {
            const double sprite = V(e, sprite_index);
            n += sprite == a::kSpriteJumpPuffSlow || sprite == a::kSpriteJumpPuffFast;
        }
        return n;
    };
    // Each jump: pressed on the ground, the puffs it made counted in its
    // first frame. The number made; -1 for no jump.
    auto jump = [&] {
        const int before = puffs();
        IO_OnKeyDown(kJump, 0, false);
        const bool up = Until([&] { return Of(speed_V) < 0 && !Grounded(); }, 4);
        const int made = puffs() - before;
        IO_OnKeyUp(kJump, 0);
        return up ? made : -1;
    };
    ASSERT_TRUE(Until([&] { return Grounded() && TakesInput(); }, kMoveFrames)) << Where();
    EXPECT_EQ(jump(), 1) << "the jump off the floor raised no puff" << Where();
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[substate_STICKY_FLOOR]); }, 2 * kWalkFrames))
        << "the runner never stood on the sticky floor" << Where();
    ASSERT_LT(Of(bbox_right), V(sticky, bbox_right)) << Where();
    EXPECT_EQ(jump(), 0) << "the jump off the sticky floor raised a puff" << Where();
    G().Frames(30);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 38's second bonus room: the duck swims over the free Vorido on the
// pool's bottom, sinks onto it and rides it on to the right, into the saw
// at the pool's end. The hit knocks the rider off; the Vorido it leaves is
// in the water, so it swims there (its running mode for water), and the
// rider, whose partner is in the party, lives on.
TEST_F(ActionRows, ARiderKnockedOffTheVoridoInThePoolLeavesItSwimming) {
    EnterStage(a::s38b2);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Leads(false), "") << Where();
    ASSERT_TRUE(Exists(a::oVorido)) << "no free Vorido in the pool";
    ASSERT_TRUE(Exists(a::oHazard_BigSaw)) << "no saw in the pool";
    RideTheVoridoInThePool();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Of(state_MOUNT_ID), a::oVorido) << Where();
    G().Frames(30);
    IO_OnKeyDown(kRight, 0, false);
    const bool off = Until([&] { return Of(state_MOUNT_ID) == -4; }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(off) << "the ride into the saw never knocked the rider off" << Where();
    ASSERT_TRUE(Exists(a::oVorido)) << "the hit left no Vorido";
    const Val left = First(a::oVorido);
    EXPECT_EQ(V(left, isRunning), 2) << "the Vorido knocked loose in the pool does not swim" << Where();
    G().Frames(60);
    EXPECT_FALSE(IsTrue(F().Of(P())[isDying])) << "the rider died of the hit" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 24's bonus room, all of it ice, has a manual cannon on its floor,
// aimed up. Fired from it, the player steers right out of the shot's fall
// and lands on the ice still in the fired state: the landing hands the
// attack's speed (none after the shot) to the walk, so the walk's push
// built up in the fall is gone, and the attack's speed stays 0.
TEST_F(ActionRows, AFiredPlayerLandingOnIceTakesTheAttacksSpeedIntoTheWalk) {
    EnterStage(a::s24b1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::pCannon)) << "the room holds no cannon";
    constexpr double kHeld = 7, kLaunched = 8, kFired = 9;
    IO_OnKeyDown(kRight, 0, false);
    const bool seated = Until([&] { return Of(baseState) == kHeld; }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(seated) << "the walk never came into the cannon" << Where();
    G().Frames(10);
    IO_OnKeyDown(kJump, 0, false);
    const bool fired = Until([&] { return Of(baseState) == kLaunched; }, 10);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(fired) << "jump did not fire the cannon" << Where();
    ASSERT_TRUE(Until([&] { return Of(baseState) != kLaunched; }, kWalkFrames)) << "the shot never ended" << Where();
    IO_OnKeyDown(kRight, 0, false);
    double walk = 0, attack = 0;
    const bool landed = Until([&] {
        if (Of(state) != kFired) return true;
        walk = Of(accel_Move);
        attack = Of(accel_Attack);
        return false;
    }, kWalkFrames);
    const double walkAfter = Of(accel_Move), attackAfter = Of(accel_Attack);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(landed && Grounded()) << "the fired player never landed" << Where();
    ASSERT_EQ(Of(onIce), 1) << "the landing is not on ice" << Where();
    ASSERT_GT(walk, 1) << "the fall built up no walk" << Where();
    EXPECT_EQ(attack, 0) << Where();
    // Right is still held: the landing frame's own walk on the ice adds its
    // small step.
    EXPECT_NEAR(walkAfter, attack, 0.06) << "the landing on ice kept the walk's push" << Where();
    EXPECT_EQ(attackAfter, 0) << Where();
    G().Frames(30);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 29's first bonus room: past its three hooks a fourth sways along a
// horizontal path. A jump up into it as it passes over catches the player,
// and a jump out of its hold carries half the hook's speed into the walk,
// the way the hook travels.
TEST_F(ActionRows, AJumpOutOfTheSwayingHooksHoldTakesHalfItsSpeed) {
    EnterStage(a::s29b1);
    if (HasFatalFailure()) return;
    std::string failure;
    const Val hook = CaughtByTheSwayingHook(failure);
    ASSERT_EQ(failure, "") << Where();
    G().Frames(5);
    ASSERT_EQ(Of(baseState), 19) << Where();
    const double sway = V(hook, speed_H);
    ASSERT_EQ(V(hook, move_Pattern), 0);
    ASSERT_GE(std::abs(sway), 0.5) << "the hook does not sway" << Where();
    // The way the hook steps at the jump (its speed's sign stays one way).
    const double travel = V(hook, move_Accel) > 0 ? 1 : -1;
    IO_OnKeyDown(kJump, 0, false);
    const bool jumped = Until([&] { return Of(state) == kJumping; }, 3);
    const double push = Of(accel_Move);
    G().Frames(8);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(jumped) << "no jump out of the hook's hold" << Where();
    EXPECT_DOUBLE_EQ(push, travel * std::abs(sway) * 0.5) << "the jump did not take half the hook's speed"
                                                           << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 29's first bonus room: past the swaying hook a fifth bobs up and
// down along a vertical path, and its x stays where it hangs. A jump up
// into it, caught as it rises and caught as it sinks, and a jump out of its
// hold: a full jump's lift and no push sideways, as the hook carries the
// player up and down only.
TEST_F(ActionRows, AJumpOutOfTheBobbingHooksHoldIsPushedNeitherWay) {
    const struct {
        const char* travel;
        double sign;  // of the hook's step along y: below 0 rising
    } cases[] = {{"rising", -1}, {"sinking", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.travel);
        EnterStage(a::s29b1);
        if (HasFatalFailure()) return;
        // Along the floor, past the swaying hook, to below the bobbing one
        // (which comes into play as it comes into view).
        Val hook(-4.0);
        IO_OnKeyDown(kRight, 0, false);
        const bool below = Until([&] {
            for (const Val& g : All(a::oGrabba)) {
                if (std::abs(V(g, xstart) - 640) < 1) hook = g;
            }
            return ToReal(hook) >= 0 && std::abs(Of(x) - V(hook, x)) < 4;
        }, 600);
        IO_OnKeyUp(kRight, 0);
        ASSERT_TRUE(below) << "the walk never came below the bobbing hook" << Where();
        ASSERT_EQ(V(hook, move_Direction), 2) << "the hook has no vertical path";
        ASSERT_TRUE(Until([&] { return Of(speed_H) == 0 && Grounded(); }, kMoveFrames)) << Where();
        // The jump up is pressed as the hook turns at the other end of its
        // path, so that it meets the hook on its way.
        double last = V(hook, move_Accel);
        const bool turned = Until([&] {
            const double now = V(hook, move_Accel);
            const bool turn = last * c.sign < 0 && now * c.sign > 0;
            last = now;
            return turn;
        }, 200);
        ASSERT_TRUE(turned) << "the hook never turned" << Where();
        IO_OnKeyDown(kJump, 0, false);
        const bool held = Until([&] { return Of(baseState) == 19; }, 60);
        IO_OnKeyUp(kJump, 0);
        ASSERT_TRUE(held) << "the jump never reached the hook" << Where();
        G().Frames(3);
        ASSERT_EQ(Of(baseState), 19) << Where();
        const double travel = V(hook, move_Accel);
        ASSERT_GT(travel * c.sign, 0.2) << "the hook does not travel that way" << Where();
        ASSERT_GE(std::abs(V(hook, speed_H)), 0.5) << "the hook's speed is below a push's";
        double lift = 0, push = 0;
        const bool jumped = JumpOutOfTheHold(lift, push);
        ASSERT_TRUE(jumped) << "no jump out of the hook's hold" << Where();
        EXPECT_DOUBLE_EQ(lift, -2.8) << Where();
        EXPECT_EQ(push, 0) << "the hook moving up and down pushed the jump sideways" << Where();
        // Straight up and down again, the jumper comes back to the hook and
        // is caught once more (a player held by a hook counts as standing),
        // so it is steered off to the side to come down on the floor.
        IO_OnKeyDown(kRight, 0, false);
        const bool landed = Until([&] { return Grounded() && Of(baseState) != 19; }, kWalkFrames);
        IO_OnKeyUp(kRight, 0);
        ASSERT_TRUE(landed) << "the jumper never came down on the floor" << Where();
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 33's low overhang again, the duck carrying the turtle walked in
// under its right end from outside: a short run-up stops the duck where the
// turtle, brought to the duck's place for the throw, would stick out of the
// overhang's end by less than 5 px; that throw nudges the turtle 5 px on
// out past the end, clear of it. A shorter run-up stops the duck clear of
// the end, where the turtle flies from the duck's own place.
TEST_F(ActionRows, APartnerThrownFromJustUnderTheOverhangsEndIsNudgedOutPastIt) {
    constexpr double kOverhangRight = 64;
    const struct {
        const char* where;
        int firstRunUp, lastRunUp;  // frames of the walk in
        // Where the turtle's box would start, brought to the duck's place:
        // thrown, the turtle shows its throw pose, whose box stands centred
        // on its x, as the duck's own does.
        double lowest, highest;
        double nudge;
    } cases[] = {{"just under the end", 10, 18, kOverhangRight - 5, kOverhangRight, 5},
                 {"clear of the end", 6, 14, kOverhangRight, kOverhangRight + 4, 0}};
    constexpr double kThrownWidth = 16;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        Val partner(-4.0);
        bool standing = false;
        for (int runUp = c.firstRunUp; runUp <= c.lastRunUp && !standing; ++runUp) {
            EnterStage(a::s33);
            if (HasFatalFailure()) return;
            ASSERT_EQ(Leads(false), "") << Where();
            IO_OnKeyDown(kPiggyback, 0, false);
            const bool carrying = Until(
                [&] { return Of(baseState) == kCarrying && !IsTrue(F().Of(P())[animation_Piggyback]); }, kMoveFrames);
            IO_OnKeyUp(kPiggyback, 0);
            ASSERT_TRUE(carrying) << "the duck never took the turtle up" << Where();
            partner = F().Of(P())[otherPlayer];
            IO_OnKeyDown(kLeft, 0, false);
            const bool near = Until([&] { return Of(bbox_left) <= kOverhangRight + 36; }, kWalkFrames);
            IO_OnKeyUp(kLeft, 0);
            ASSERT_TRUE(near && Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
            IO_OnKeyDown(kLeft, 0, false);
            G().Frames(runUp);
            IO_OnKeyUp(kLeft, 0);
            ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
            const double turtleLeft = Of(x) - kThrownWidth / 2;
            standing = Of(baseState) == kCarrying && Of(object_Direction) == -1 && turtleLeft > c.lowest &&
                       turtleLeft < c.highest;
        }
        ASSERT_TRUE(standing) << "no run-up stopped the duck there" << Where();
        const double from = Of(x);
        G().Frames(5);
        IO_OnKeyDown(kAttack, 0, false);
        const bool thrown = Until([&] { return std::abs(V(partner, speed_H)) > 4; }, kMoveFrames);
        // Where the throw put the turtle, before the frame's own step.
        const double placed = V(partner, x) - V(partner, speed_H);
        const double placedLeft = V(partner, bbox_left) - V(partner, speed_H);
        IO_OnKeyUp(kAttack, 0);
        ASSERT_TRUE(thrown) << "the attack did not throw the turtle" << Where();
        EXPECT_NEAR(placed - from, c.nudge, 1e-6) << Where();
        EXPECT_GE(placedLeft, kOverhangRight) << "the turtle was thrown from inside the overhang" << Where();
        G().Frames(30);
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 29's grabba hovers just over the floor ahead of the start. The duck
// walks at it and attacks into it. With the turtle on its back the hand
// catches the attacker: it draws the duck to its middle and lets it go with
// a hop. With the turtle thrown into the hand first and just let go by it,
// the attack strikes the hand as a hit with the partner fresh from a hook:
// the strike is an impact, which no hook may catch, and the duck dashes on
// through the hand.
TEST_F(ActionRows, TheDucksAttackIntoTheHandJustLettingTheTurtleGoStrikesThrough) {
    constexpr double kHanging = 19, kLaunch = 4;
    for (const bool thrown : {false, true}) {
        SCOPED_TRACE(thrown ? "the turtle thrown into the hand first" : "the turtle on the duck's back");
        EnterStage(a::s29);
        if (HasFatalFailure()) return;
        ASSERT_EQ(Leads(false), "") << Where();
        ASSERT_TRUE(Exists(a::oGrabba)) << "stage 29 holds no grabba";
        const Val hand = First(a::oGrabba), duck = P(), turtle = F().Of(duck)[otherPlayer];
        if (thrown) {
            IO_OnKeyDown(kPiggyback, 0, false);
            const bool carrying = Until(
                [&] { return Of(baseState) == kCarrying && !IsTrue(F().Of(P())[animation_Piggyback]); }, kMoveFrames);
            IO_OnKeyUp(kPiggyback, 0);
            ASSERT_TRUE(carrying) << "the duck never took the turtle up" << Where();
            IO_OnKeyDown(kAttack, 0, false);
            const bool throws = Until([&] { return V(turtle, speed_H) > 2; }, kMoveFrames);
            IO_OnKeyUp(kAttack, 0);
            ASSERT_TRUE(throws) << "the attack did not throw the turtle" << Where();
            ASSERT_TRUE(Until([&] { return V(turtle, wasHook) > 0; }, kMoveFrames))
                << "the hand never caught and let go of the turtle" << Where();
        }
        IO_OnKeyDown(kRight, 0, false);
        const bool near = Until([&] { return Of(bbox_right) > V(hand, bbox_left) - 40; }, kWalkFrames);
        ASSERT_TRUE(near) << "the walk never came up to the hand" << Where();
        IO_OnKeyDown(kAttack, 0, false);
        bool caught = false, struck = false;
        double freshFromHook = 0;
        const bool past = Until([&] {
            caught = caught || Of(baseState) == kHanging || Of(state) == kLaunch;
            if (!struck && Of(wasImpacting) == 15) {
                struck = true;
                freshFromHook = V(turtle, wasHook);
            }
            return caught || Of(bbox_left) > V(hand, bbox_right) + 4;
        }, kMoveFrames);
        IO_OnKeyUp(kAttack, 0);
        IO_OnKeyUp(kRight, 0);
        if (thrown) {
            EXPECT_TRUE(struck) << "the attack did not strike the hand as an impact" << Where();
            EXPECT_GT(freshFromHook, 0) << Where();
            EXPECT_FALSE(caught) << "the hand caught the striking duck" << Where();
            EXPECT_TRUE(past) << "the dash did not go on through the hand" << Where();
        } else {
            EXPECT_TRUE(caught) << "the hand did not catch the attacking duck" << Where();
            EXPECT_FALSE(struck) << Where();
        }
        G().Frames(60);
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 30's short climbable, its foot high over the floor: the duck climbs
// to its top and leaves it. Let go of by climbing down off its foot (a press
// away from it only takes the grip round to its other side, the box staying
// on it), the duck drops with the climb's bar on gliding still set: the glide
// button in the fall brings no glide. Left by a jump, which lifts the bar,
// the glide button on the way down glides.
TEST_F(ActionRows, ADuckLettingGoOfTheClimbableCannotGlideUntilItJumps) {
    constexpr double kGliding = 20;
    for (const bool jumpsOff : {false, true}) {
        SCOPED_TRACE(jumpsOff ? "left by a jump" : "let go of");
        EnterStage(a::s30);
        if (HasFatalFailure()) return;
        ASSERT_EQ(Leads(false), "") << Where();
        // The climbable whose foot hangs highest: climbed down off it, the
        // duck falls clear of the floor.
        Val climbable(-4.0);
        for (const Val& each : All(a::kClimbableVertical)) {
            if (ToReal(climbable) < 0 || V(each, bbox_bottom) < V(climbable, bbox_bottom)) climbable = each;
        }
        ASSERT_GE(ToReal(climbable), 0) << "the stage holds no climbable";
        GrabTheClimbable(climbable);
        if (HasFatalFailure()) return;
        IO_OnKeyDown(kUp, 0, false);
        const bool up = Until([&] { return Of(speed_V) == 0 && Of(bbox_top) < V(climbable, bbox_top) + 4; }, 200);
        IO_OnKeyUp(kUp, 0);
        ASSERT_TRUE(up) << "the climb never came to the top" << Where();
        if (jumpsOff) {
            IO_OnKeyDown(kJump, 0, false);
            const bool jumped = Until([&] { return Of(state) == kJumping; }, 3);
            IO_OnKeyUp(kJump, 0);
            ASSERT_TRUE(jumped) << "no jump off the climbable" << Where();
            ASSERT_TRUE(Until([&] { return Of(speed_V) > 0; }, kMoveFrames)) << Where();
        } else {
            IO_OnKeyDown(kDown, 0, false);
            const bool off = Until([&] { return Of(state) != kClimbing; }, kWalkFrames);
            IO_OnKeyUp(kDown, 0);
            ASSERT_TRUE(off) << "the climb down did not let go of the climbable" << Where();
        }
        ASSERT_FALSE(Grounded()) << Where();
        IO_OnKeyDown(kAttack, 0, false);
        bool glided = false;
        Until([&] {
            glided = glided || Of(state) == kGliding;
            return glided || Grounded() || Of(state) == kClimbing;
        }, kMoveFrames);
        IO_OnKeyUp(kAttack, 0);
        EXPECT_EQ(glided, jumpsOff) << "the glide button in the fall" << Where();
        ASSERT_TRUE(Until([&] { return Grounded() || Of(state) == kClimbing; }, kWalkFrames)) << Where();
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 42 wraps around at its sides. A walker going left from the start
// crosses the left edge and is moved to the right side once, the view with
// it; walked back right until it stops across the right edge, it stays on
// its side, and so does the view: neither flips between the room's two
// ends from frame to frame.
TEST_F(ActionRows, AWalkerAtStage42sSeamIsMovedAcrossOnceAndTheViewHoldsStill) {
    EnterStage(a::s42);
    if (HasFatalFailure()) return;
    const double width = Of(room_width);
    ASSERT_EQ(ToReal(F().global[g::room_Wrap][1]), 1) << "the room does not wrap";
    // Times the walker and the view jump by more than half the room.
    int sideChanges = 0, viewJumps = 0;
    double lastX = 0, lastView = 0;
    auto restart = [&] {
        sideChanges = viewJumps = 0;
        lastX = Of(x);
        lastView = ToReal(F().global[g::view_X]);
    };
    auto watch = [&] {
        const double view = ToReal(F().global[g::view_X]);
        sideChanges += std::abs(Of(x) - lastX) > width / 2 ? 1 : 0;
        viewJumps += std::abs(view - lastView) > width / 2 ? 1 : 0;
        lastX = Of(x);
        lastView = view;
    };
    {
        const gametest::Drawing drawing;
        restart();
        IO_OnKeyDown(kLeft, 0, false);
        const bool across = Until([&] {
            watch();
            return Of(x) > width / 2 && Of(bbox_right) < width - 40;
        }, kWalkFrames * 3);
        IO_OnKeyUp(kLeft, 0);
        ASSERT_TRUE(across) << "the walker never came back at the right side" << Where();
        EXPECT_EQ(sideChanges, 1) << "the walker flipped between the sides" << Where();
        EXPECT_LE(viewJumps, 1) << "the view flipped between the room's ends" << Where();
    }
    // The walk back is let go of where the walker, sliding on, comes to rest
    // across the right edge; between the rows it walks left again.
    for (const double letGoAt : {1254.0, 1257.0, 1260.0}) {
        SCOPED_TRACE(letGoAt);
        IO_OnKeyDown(kLeft, 0, false);
        const bool clear = Until([&] { return Of(bbox_right) < width - 60; }, kMoveFrames);
        IO_OnKeyUp(kLeft, 0);
        ASSERT_TRUE(clear) << Where();
        G().Frames(30);
        IO_OnKeyDown(kRight, 0, false);
        // Let go by the box's right edge, where it is whatever the facing.
        const bool back = Until([&] { return Of(bbox_right) > letGoAt + 16; }, kMoveFrames);
        IO_OnKeyUp(kRight, 0);
        ASSERT_TRUE(back) << Where();
        G().Frames(40);
        ASSERT_TRUE(Of(bbox_left) < width && Of(bbox_right) > width) << "the walker stopped clear of the edge"
                                                                        << Where();
        const gametest::Drawing drawing;
        restart();
        for (int frame = 0; frame < 30; ++frame) {
            G().Frames(1);
            watch();
        }
        EXPECT_EQ(sideChanges, 0) << "the walker standing across the edge flips between the sides" << Where();
        EXPECT_EQ(viewJumps, 0) << "the view flips between the room's ends" << Where();
        EXPECT_TRUE(Grounded()) << Where();
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The duck jumps at stage 30's hanging bar from just short of its left end,
// facing right: the grab sets it 2 px inside the end, and the turtle,
// following it onto the bar, hangs behind it out past the end. Its side
// offset grows only until the bar no longer lies 10 px behind it: there it
// is held, and the turtle hangs still in the rest pose, not in the pose of a
// hanger sliding along.
TEST_F(ActionRows, ACompanionHangingBehindTheBarsLeftEndIsHeldTenPixelsOut) {
    // The most the follower's offset grows to on the bar, and where the
    // bar's end holds it.
    constexpr double kSlideMost = 20, kHeldOut = 10;
    constexpr double kHanging = 11, kHangRest = 5;
    EnterStage(a::s30);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Leads(false), "") << Where();
    ASSERT_TRUE(Exists(a::kClimbBlocker)) << "the stage holds no hanging bar";
    const Val bar = First(a::kClimbBlocker);
    ASSERT_TRUE(WalkRightUntil([&] { return Of(x) >= V(bar, bbox_left) - 14; }, 900)) << Where();
    ASSERT_LT(Of(bbox_left), V(bar, bbox_left)) << "the walk went on under the bar" << Where();
    IO_OnKeyDown(kJump, 0, false);
    ASSERT_TRUE(Until([&] { return Of(state) == kHanging; }, kMoveFrames)) << "the jump did not grab the bar" << Where();
    IO_OnKeyUp(kJump, 0);
    EXPECT_EQ(Of(bbox_left), V(bar, bbox_left) + 2) << Where();
    EXPECT_EQ(Of(object_Direction), 1) << Where();
    const Val mate = F().Of(P())[otherPlayer];
    ASSERT_TRUE(IsTrue(F().Of(mate)[isCompanion]));
    G().Frames(60);
    ASSERT_EQ(Of(state), kHanging) << Where();
    EXPECT_EQ(V(mate, object_Sprite), kHangRest) << "the turtle is not hanging at rest";
    EXPECT_EQ(V(mate, offset_X), kHeldOut) << "the turtle's offset was not held at the bar's end";
    EXPECT_LT(V(mate, offset_X_Max), kSlideMost);
    const double held = V(mate, x);
    EXPECT_EQ(held, Of(x) - kHeldOut);
    G().Frames(30);
    EXPECT_EQ(V(mate, x), held) << "the turtle slid on out past the bar's end";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 43: the leader takes the partner up on its back and walks right off
// the ledge's end over the sea. In the frames its footing still counts off
// the ledge the carrier keeps carrying in its walking pose though it drops;
// once they have run out it falls, in the falling pose.
TEST_F(ActionRows, ACarrierWalkedOffTheLedgeKeepsItsPoseWhileItsFootingCounts) {
    constexpr double kFallPose = 23, kFalling = 30;
    EnterStage(a::s43);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Leads(false), "") << Where();
    Press(kPiggyback);
    ASSERT_TRUE(Until([&] { return Of(baseState) == kCarrying && !IsTrue(F().Of(P())[animation_Piggyback]); },
                      kMoveFrames))
        << "the partner was not taken up" << Where();
    IO_OnKeyDown(kRight, 0, false);
    const bool off = Until([&] { return !Grounded(); }, 900);
    ASSERT_TRUE(off) << "the walk never left the ledge" << Where();
    const double walkPose = Of(object_Sprite);
    int counted = 0;
    bool kept = true, dropping = false;
    while (Of(substate_COYOTETIME) > 0 && counted < 10) {
        kept = kept && Of(state) == kCarrying && Of(object_Sprite) == walkPose;
        dropping = dropping || Of(speed_V) > 0;
        ++counted;
        G().Frames(1);
        if (Grounded()) break;
    }
    IO_OnKeyUp(kRight, 0);
    EXPECT_GT(counted, 1) << "the footing did not count off the ledge" << Where();
    EXPECT_TRUE(dropping) << "the carrier did not drop while its footing counted" << Where();
    EXPECT_TRUE(kept) << "the carrier fell while its footing counted (walk pose " << walkPose << ")" << Where();
    ASSERT_TRUE(Until([&] { return Of(object_Sprite) == kFallPose; }, 10)) << "the carrier never fell" << Where();
    EXPECT_EQ(Of(state), kFalling) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 2: the turtle leads along the floor past the goal's low spring,
// walking through it, to the floor beyond, and turns back to face it. A
// ground pound there and the attack straight after drop-dash it back into
// the spring: the dash hovering over the floor lands on the spring, a
// partial landing, which the drop-dash turns into the moonwalk: the player
// keeps facing the way it dashed but is drawn in the moonwalk pose, its
// image turned the other way.
TEST_F(ActionRows, ADropDashBackIntoTheGoalsSpringMoonwalks) {
    constexpr double kMoonwalkPose = 15;
    EnterStage(a::s2);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Leads(true), "") << Where();
    ASSERT_TRUE(Exists(a::oGoal_Spring)) << "the stage has no goal";
    const Val spring = First(a::oGoal_Spring);
    ASSERT_TRUE(WalkRightUntil([&] { return Of(x) > V(spring, bbox_right) + 30; }, 3000))
        << "the walk never passed the spring" << Where();
    ASSERT_FALSE(IsTrue(F().Of(spring)[isActive])) << "the walk through the spring took the goal" << Where();
    Press(kLeft);
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0 && Of(object_Direction) == -1; }, kMoveFrames)) << Where();
    ASSERT_EQ(PoundDown(), "") << Where();
    ASSERT_TRUE(DropDash()) << "the attack after the landing did not drop-dash" << Where();
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(spring)[isActive]); }, 30)) << "the dash never met the spring"
                                                                             << Where();
    EXPECT_NE(V(spring, outcome), 1) << "the landing was a full one" << Where();
    EXPECT_TRUE(IsTrue(F().Of(P())[animation_Moonwalk])) << Where();
    G().Frames(2);
    EXPECT_EQ(Of(object_Sprite), kMoonwalkPose) << "the player is not drawn moonwalking" << Where();
    EXPECT_EQ(Of(image_xscale), -1) << Where();
    EXPECT_EQ(Of(object_Direction), -1) << "the partial landing turned the player round" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 3's player stop stands on the floor. A walker skidding toward it
// after turning away is kept out of it only by a look 3 px ahead along its
// facing, and that points away from the stop: so the skid's end may leave
// its box a pixel or two inside the stop. A frame's press turns it to the
// stop where it stands (the box is centred on x, so the turn leaves it in
// place). Taking the partner onto its back there steps it back 2 px
// against its facing, out of the stop. The skid's rest is set by where the
// walk is let go of and how many frames it coasts before the turn back: the
// tries go through both until the skid ends inside the stop by less than
// the step back.
TEST_F(ActionRows, TakingThePartnerUpReachingIntoThePlayerStopStepsBackOutOfIt) {
    constexpr double kStepBack = 2;
    double stopLeft = 0, reach = 0;
    bool into = false;
    for (int tries = 0; tries < 48 && !into; ++tries) {
        const double letGo = 4 + tries / 6;
        const int coast = tries % 6;
        SCOPED_TRACE(testing::Message() << letGo << " px short, " << coast << " frames coasting");
        EnterStage(a::s3);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Exists(a::oStopPlayer)) << "stage 3 holds no player stop";
        stopLeft = V(First(a::oStopPlayer), bbox_left);
        // The walk right let go of short of the stop, a few frames'
        // coasting, and the turn back held until the skid ends.
        IO_OnKeyDown(kRight, 0, false);
        const bool near = Until([&] { return Of(bbox_right) >= stopLeft - letGo; }, kWalkFrames * 3);
        IO_OnKeyUp(kRight, 0);
        ASSERT_TRUE(near) << Where();
        G().Frames(coast);
        IO_OnKeyDown(kLeft, 0, false);
        const bool skidded = Until([&] { return Of(speed_H) <= 0; }, kMoveFrames);
        IO_OnKeyUp(kLeft, 0);
        ASSERT_TRUE(skidded && Until([&] { return Of(speed_H) == 0 && Grounded(); }, kMoveFrames)) << Where();
        ASSERT_LT(Of(object_Direction), 0) << "the skid did not turn the walker" << Where();
        const double skidReach = Of(bbox_right) - stopLeft;
        if (skidReach <= 0.5 || skidReach >= kStepBack - 0.25) continue;
        // The turn to the stop: a frame's press.
        IO_OnKeyDown(kRight, 0, false);
        G().Frames(1);
        IO_OnKeyUp(kRight, 0);
        G().Frames(2);
        ASSERT_GT(Of(object_Direction), 0) << "the walker did not turn" << Where();
        reach = Of(bbox_right) - stopLeft;
        into = reach > 0.5 && reach < kStepBack - 0.25;
    }
    ASSERT_TRUE(into) << "no skid ended, and stayed turned, a pixel or two into the stop" << Where();
    ASSERT_TRUE(Grounded() && Of(speed_H) == 0) << Where();
    const double before = Of(x);
    IO_OnKeyDown(kPiggyback, 0, false);
    ASSERT_TRUE(Until([&] { return Of(baseState) == kCarrying; }, 4)) << "the partner was not taken up" << Where();
    IO_OnKeyUp(kPiggyback, 0);
    EXPECT_DOUBLE_EQ(Of(x), before - kStepBack) << "the carrier did not step back out of the stop" << Where();
    EXPECT_LE(Of(bbox_right), stopLeft) << "the carrier is left inside the stop" << Where();
    G().Frames(30);
    // The partner set down again, for the cases that come next.
    IO_OnKeyDown(kPiggyback, 0, false);
    const bool down = Until([&] { return Of(baseState) != kCarrying; }, kMoveFrames);
    IO_OnKeyUp(kPiggyback, 0);
    EXPECT_TRUE(down) << "the partner was not set down" << Where();
    G().Frames(30);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 42 wraps around at its sides. The turtle, carried by the duck and
// thrown left off the room's left side, flies on past the edge: the zone
// that moves it across tests the left edge only every other frame, so the
// shell's own bounds test, after its move, finds it more than 5 px out. The
// room wraps, so that does not stop its fall; it comes back into the room.
// Which frames the shell crosses the edge on is set by where and when it is
// thrown: each try waits a frame longer before the throw.
TEST_F(ActionRows, AShellThrownOffStage42sLeftSideFliesOnPastTheEdgeAndComesBack) {
    constexpr double kThrowState = 31;
    constexpr double kMargin = 5;
    bool past = false;
    for (int wait = 5; wait < 12 && !past; ++wait) {
        SCOPED_TRACE(wait);
        EnterStage(a::s42);
        if (HasFatalFailure()) return;
        ASSERT_EQ(ToReal(F().global[g::room_Wrap][1]), 1) << "the room does not wrap";
        ASSERT_EQ(Leads(false), "") << Where();
        IO_OnKeyDown(kPiggyback, 0, false);
        const bool carrying = Until([&] {
            return Of(baseState) == kCarrying && !IsTrue(F().Of(P())[animation_Piggyback]);
        }, kMoveFrames);
        IO_OnKeyUp(kPiggyback, 0);
        ASSERT_TRUE(carrying) << "the duck never took the turtle up" << Where();
        IO_OnKeyDown(kLeft, 0, false);
        const bool near = Until([&] { return Of(x) <= 60 + wait; }, kWalkFrames * 3);
        IO_OnKeyUp(kLeft, 0);
        ASSERT_TRUE(near && Until([&] { return Of(speed_H) == 0 && Grounded(); }, kMoveFrames)) << Where();
        G().Frames(wait);
        const Val shell = F().Of(P())[otherPlayer];
        IO_OnKeyDown(kAttack, 0, false);
        const bool thrown = Until([&] { return V(shell, speed_H) < -4; }, kMoveFrames);
        IO_OnKeyUp(kAttack, 0);
        ASSERT_TRUE(thrown) << "the attack did not throw the turtle left" << Where();
        // Followed until it is moved across, or it is more than 5 px out.
        const bool outOrAcross = Until([&] {
            return V(shell, state) != kThrowState || V(shell, x) < -kMargin || V(shell, x) > Of(room_width) / 2;
        }, kMoveFrames);
        ASSERT_TRUE(outOrAcross) << "the shell never reached the left edge" << Where();
        if (V(shell, x) >= -kMargin || V(shell, state) != kThrowState) continue;
        past = true;
        EXPECT_GT(V(shell, gravity_Strength), 0) << "the wrapping room stopped the shell's fall";
        // Moved across on the next left-edge frame, then back to the duck.
        EXPECT_TRUE(Until([&] { return V(shell, x) >= 0 && V(shell, x) <= Of(room_width); }, 4))
            << "the shell was left outside the room at " << V(shell, x);
    }
    ASSERT_TRUE(past) << "no throw left the shell more than 5 px past the edge" << Where();
    G().Frames(60);
    EXPECT_EQ(G().Errors(m_errors), "");
}
