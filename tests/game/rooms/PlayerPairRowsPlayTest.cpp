// The player's rarer rows that need both players roaming free: a carrier
// that grabs stage 30's climbable with its partner on its back puts the
// partner down at its side at once, a player left behind warps to its
// partner riding the Ziv and goes on as its companion on the mount, warps
// across stage 42, which wraps around (to a partner at its edge, and to
// one in the air, which the warper joins as its companion), a tag
// team pressed in stage 38's cannon, which trades control to the partner,
// the pair held in that cannon, fired by a jump and going on apart, and a
// tag team pressed in an attack after that flight, whose trade swaps the
// pair's places; a warp to the partner off stage 30's hanging bar; and a
// player struck in the launch of stage 38's sweeping cannon.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

// The first player's keys: the arrows, Space to jump, X to take the partner
// up; the second's: A and D to walk.
constexpr int kLeft = 37, kRight = 39, kJump = 32, kPiggyback = 88, kTagTeam = 67;
constexpr int kSecondLeft = 65, kSecondRight = 68;
constexpr int kWalkFrames = 600, kMoveFrames = 90;
// The carrier's base state, the climbing state and the state of a player
// held in a cannon.
constexpr double kCarrying = 26, kClimbing = 12, kHeld = 7;

class PairRows : public gametest::OwnGamePlay {
protected:
    void TearDown() override {
        for (int key : {kSecondLeft, kSecondRight, kPiggyback, kTagTeam}) IO_OnKeyUp(key, 0);
        OwnGamePlay::TearDown();
    }
    std::string Where() {
        return PlayAt(m_errors) + ", first at " + std::to_string(V(First(), x)) + "," + std::to_string(V(First(), y)) +
               " state " + std::to_string(V(First(), state)) + ", second at " + std::to_string(V(Second(), x)) + "," +
               std::to_string(V(Second(), y)) + " state " + std::to_string(V(Second(), state));
    }
    Val First() { return gametest::KeyPlay::First(a::kPlayerOne); }
    Val Second() { return gametest::KeyPlay::First(a::kPlayerTwo); }
    using gametest::KeyPlay::First;
    // Stage 42, which wraps at its sides, both roaming free: the first
    // walks out at the left side and comes back at the right, leaving the
    // second by the start; width is the room's.
    void FirstAcrossTheWrap(double& width) {
        BothRoamIn(a::s42);
        if (HasFatalFailure()) return;
        ASSERT_EQ(ToReal(F().global[g::room_Wrap][1]), 1) << "the room does not wrap";
        width = V(First(), room_width);
        IO_OnKeyDown(kLeft, 0, false);
        const bool across = Until([&] { return V(First(), x) > width / 2; }, kWalkFrames);
        IO_OnKeyUp(kLeft, 0);
        ASSERT_TRUE(across) << "the first never came back at the right side" << Where();
    }
    // A walk by the key until stage 38's manual cannon holds both players,
    // and a moment seated; whether it held them.
    bool BothSeatedByWalking(int key) {
        IO_OnKeyDown(key, 0, false);
        const bool held = Until([&] { return V(First(), baseState) == kHeld && V(Second(), baseState) == kHeld; },
                                kWalkFrames);
        IO_OnKeyUp(key, 0);
        G().Frames(20);
        return held;
    }
    // Both roam free in the stage (see OwnGamePlay::BothRoamIn).
    void BothRoamIn(int32_t stage, int32_t switchIn = -1) {
        ASSERT_EQ(OwnGamePlay::BothRoamIn(stage, switchIn), "") << Where();
    }
};

}  // namespace

// Stage 30, both players roaming free: the first takes the second up onto
// its back and walks to the first climbable; a jump into it grabs it, which
// ends the carry: the second, carried a few pixels behind, is put down at
// once where the climber is, in the same frame.
TEST_F(PairRows, ACarrierGrabbingTheClimbablePutsItsPartnerDownAtItsSideAtOnce) {
    BothRoamIn(a::s30);
    if (HasFatalFailure()) return;
    const Val one = First(), two = Second();
    IO_OnKeyDown(kPiggyback, 0, false);
    const bool carrying = Until([&] {
        return V(one, baseState) == kCarrying && !IsTrue(F().Of(one)[animation_Piggyback]);
    }, kMoveFrames);
    IO_OnKeyUp(kPiggyback, 0);
    ASSERT_TRUE(carrying) << "the first never took the second up" << Where();
    Val climbable(-4.0);
    for (const Val& each : All(a::kClimbableVertical)) {
        if (ToReal(climbable) < 0 || V(each, x) < V(climbable, x)) climbable = each;
    }
    ASSERT_GE(ToReal(climbable), 0) << "the stage holds no climbable";
    IO_OnKeyDown(kRight, 0, false);
    const bool there = Until([&] { return V(one, x) >= V(climbable, bbox_left) - 16; }, 2 * kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(there) << "the walk never came to the climbable" << Where();
    ASSERT_EQ(V(one, baseState), kCarrying) << "the carry ended on the way" << Where();
    G().Frames(10);
    IO_OnKeyDown(kJump, 0, false);
    double behind = 0;
    const bool grabbed = Until([&] {
        if (V(one, state) == kClimbing) return true;
        behind = std::abs(V(two, x) - V(one, x));
        return false;
    }, kMoveFrames);
    const double apart = std::abs(V(two, x) - V(one, x));
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(grabbed) << "the jump never grabbed the climbable" << Where();
    EXPECT_NE(V(two, baseState), kCarrying) << "the partner is still carried" << Where();
    EXPECT_GT(behind, 4) << "the carried partner rode level with the carrier" << Where();
    // Put where the climber was as it grabbed: no more than the frame's own
    // steps from the climber.
    EXPECT_LE(apart, 1.5) << "the partner was not put at the climber's side" << Where();
    G().Frames(60);
    EXPECT_TRUE(BothAlive()) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Both players roaming free: the first rides the Ziv let out of stage 16's
// Hue statue into stage 30 and on to the right, the second standing by the
// start. Left out of view behind a mounted partner, the second warps to it;
// arriving, it does not land with a bounce of its own but hands control to
// the rider: it goes on as the rider's companion on the Ziv, and the first
// player still rides and steers.
TEST_F(PairRows, APlayerWarpingToAMountedPartnerBecomesItsCompanionOnTheMount) {
    BothRoamIn(a::s16);
    if (HasFatalFailure()) return;
    ASSERT_EQ(RideTheStatuesHue(), "") << Where();
    ASSERT_TRUE(G().EnterAfresh(a::s30));
    G().Frames(60);
    const Val one = First(), two = Second();
    ASSERT_EQ(V(one, state_MOUNT_ID), a::kZiv) << "the Ziv did not come along" << Where();
    ASSERT_TRUE(IsTrue(F().Of(two)[hasControl]) && V(two, state_MOUNT_ID) == -4) << Where();
    constexpr double kWarping = 40;
    IO_OnKeyDown(kRight, 0, false);
    const bool warping = Until([&] { return V(two, state) == kWarping; }, kWalkFrames);
    ASSERT_TRUE(warping) << "the second never warped to the rider" << Where();
    const bool arrived = Until([&] { return V(two, state) != kWarping; }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(arrived) << "the warp never arrived" << Where();
    EXPECT_EQ(V(one, state_MOUNT_ID), a::kZiv) << "the rider lost the Ziv" << Where();
    EXPECT_TRUE(IsTrue(F().Of(one)[hasControl])) << "the rider lost control" << Where();
    EXPECT_FALSE(IsTrue(F().Of(two)[hasControl])) << "the arrival kept its own control" << Where();
    EXPECT_EQ(V(two, state_MOUNT_ID), a::kZiv) << "the arrival is not on the rider's mount" << Where();
    EXPECT_NE(V(two, baseState), 4) << "the arrival bounced as on foot" << Where();
    G().Frames(60);
    EXPECT_TRUE(BothAlive()) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 42 wraps around at its sides. Both players roaming free, the first
// walks out at the left side and comes back at the right, clear of the
// edge, out of view of the second by the start: it warps back to the
// second across the room and arrives beside it with the arrival's bounce.
TEST_F(PairRows, APlayerLeftBehindInTheWrappingStageWarpsToItsPartner) {
    double width = 0;
    FirstAcrossTheWrap(width);
    if (HasFatalFailure()) return;
    const Val one = First(), two = Second();
    constexpr double kWarping = 40;
    ASSERT_LT(V(one, bbox_right), width) << "the first came back across the edge" << Where();
    ASSERT_LT(V(two, x), width / 2) << Where();
    const double standsAt = V(two, x);
    const bool warping = Until([&] { return V(one, state) == kWarping; }, kWalkFrames);
    ASSERT_TRUE(warping) << "the first never warped to the second" << Where();
    const bool arrived = Until([&] { return V(one, state) != kWarping; }, kWalkFrames);
    ASSERT_TRUE(arrived) << "the warp never arrived" << Where();
    EXPECT_LE(std::abs(V(one, x) - V(two, x)), 10) << "the warp did not bring the first to the second" << Where();
    EXPECT_EQ(V(one, baseState), 4) << "the arrival did not bounce" << Where();
    EXPECT_EQ(V(two, x), standsAt) << "the second moved" << Where();
    G().Frames(60);
    EXPECT_TRUE(BothAlive()) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 42 again: while the first, come back at the right side, warps back
// across the room, the second walks out at the left side in turn and comes
// back by the right edge, behind the flight. The warp turns round after it
// and arrives beside the second standing by the edge, with
// the arrival's bounce: it is not held shaking in and out of the wrap zone
// beyond the edge for as long as its partner stays.
TEST_F(PairRows, AWarpToAPartnerStandingAtTheWrappingStagesEdgeArrives) {
    double width = 0;
    FirstAcrossTheWrap(width);
    if (HasFatalFailure()) return;
    const Val one = First(), two = Second();
    constexpr double kWarping = 40;
    ASSERT_TRUE(Until([&] { return V(one, state) == kWarping; }, kWalkFrames))
        << "the first never warped to the second" << Where();
    IO_OnKeyDown(kSecondLeft, 0, false);
    const bool across = Until([&] { return V(two, x) > width / 2; }, kWalkFrames);
    IO_OnKeyUp(kSecondLeft, 0);
    ASSERT_TRUE(across) << "the second never came back at the right side" << Where();
    ASSERT_EQ(V(one, state), kWarping) << "the warp arrived before the second crossed" << Where();
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(two)[onGround]) && std::abs(V(two, speed_H)) < 0.01; }, kMoveFrames))
        << "the second never stood still" << Where();
    // By its box, which the wrap moves across the room, wherever the box
    // lies about the second's x.
    ASSERT_GT(V(two, bbox_right), width - 20) << "the second stands clear of the edge" << Where();
    const double standsAt = V(two, x);
    const bool arrived = Until([&] { return V(one, state) != kWarping; }, kWalkFrames);
    ASSERT_TRUE(arrived) << "the warp never arrived at the partner standing at the edge" << Where();
    EXPECT_EQ(V(two, x), standsAt) << "the second moved" << Where();
    EXPECT_LE(std::abs(V(one, x) - V(two, x)), 10) << "the warp did not bring the first to the second" << Where();
    EXPECT_EQ(V(one, baseState), 4) << "the arrival did not bounce" << Where();
    G().Frames(60);
    EXPECT_TRUE(BothAlive()) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 42 once more: the first, come back at the right side, warps back to
// the second by the start, and the second jumps as the flight comes near.
// The warp arrives beside it in the air: with no footing to hand over, the
// arrival leaves the control with the second, the first arriving as its
// companion; once the second has landed, the first has its control back.
TEST_F(PairRows, AWarpArrivingAtAPartnerInTheAirComesAsItsCompanion) {
    double width = 0;
    FirstAcrossTheWrap(width);
    if (HasFatalFailure()) return;
    const Val one = First(), two = Second();
    constexpr double kWarping = 40;
    constexpr int kSecondJump = 75;
    ASSERT_TRUE(Until([&] { return V(one, state) == kWarping; }, kWalkFrames))
        << "the first never warped to the second" << Where();
    ASSERT_TRUE(Until([&] { return std::abs(V(one, x) - V(two, x)) < 80; }, kWalkFrames))
        << "the flight never came near" << Where();
    ASSERT_EQ(V(one, state), kWarping) << Where();
    IO_OnKeyDown(kSecondJump, 0, false);
    bool inTheAir = false;
    const bool arrived = Until([&] {
        inTheAir = !IsTrue(F().Of(two)[onGround]);
        return V(one, state) != kWarping;
    }, kMoveFrames);
    IO_OnKeyUp(kSecondJump, 0);
    ASSERT_TRUE(arrived) << "the warp never arrived" << Where();
    ASSERT_TRUE(inTheAir) << "the second was on the ground at the arrival" << Where();
    EXPECT_FALSE(IsTrue(F().Of(one)[isPlayer])) << "the first arrived in control" << Where();
    EXPECT_TRUE(IsTrue(F().Of(one)[isCompanion])) << Where();
    EXPECT_FALSE(IsTrue(F().Of(one)[hasControl])) << Where();
    EXPECT_TRUE(IsTrue(F().Of(two)[hasControl])) << Where();
    const bool handedBack = Until([&] { return IsTrue(F().Of(one)[hasControl]) && IsTrue(F().Of(one)[isPlayer]); },
                                  kWalkFrames);
    EXPECT_TRUE(handedBack) << "the first never had its control back" << Where();
    EXPECT_TRUE(IsTrue(F().Of(two)[onGround])) << Where();
    G().Frames(30);
    EXPECT_TRUE(BothAlive()) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 38, both players roaming free: the first walks into the manual
// cannon by the start, which holds both, the second as the first's
// companion. A tag team pressed there, with two players in play and the
// partner a companion, is a trade: in the tag's frame the partner takes
// control, in the seated player's state.
TEST_F(PairRows, ATagTeamInTheCannonTradesControlToThePartner) {
    BothRoamIn(a::s38);
    if (HasFatalFailure()) return;
    const Val one = First(), two = Second();
    ASSERT_TRUE(BothSeatedByWalking(kRight)) << "the walk never brought both into the cannon" << Where();
    ASSERT_GT(V(one, activePlayers), 1) << Where();
    IO_OnKeyDown(kTagTeam, 0, false);
    Val tagger(-4.0);
    const bool tagged = Until([&] {
        for (const Val& p : {one, two}) {
            if (IsTrue(F().Of(p)[animation_TagTeam])) tagger = p;
        }
        return ToReal(tagger) >= 0;
    }, 10);
    IO_OnKeyUp(kTagTeam, 0);
    ASSERT_TRUE(tagged) << "no tag team in the cannon" << Where();
    const Val partner = F().Of(tagger)[otherPlayer];
    EXPECT_TRUE(IsTrue(F().Of(partner)[hasControl])) << "the partner did not take control" << Where();
    EXPECT_TRUE(IsTrue(F().Of(partner)[isPlayer])) << Where();
    EXPECT_EQ(V(partner, state), V(tagger, state)) << Where();
    EXPECT_EQ(V(partner, baseState), V(tagger, state)) << Where();
    EXPECT_EQ(V(partner, buffer_TagTeam), V(partner, buffer_TagTeam_Window)) << "the trade spent no press" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 38 again, both roaming free: one of the two walks into the manual
// cannon by the start, which holds both, and presses its jump there. The
// cannon fires them both, and once they have landed the partner has its
// control back and walks by its own keys. Either player may be the one who
// walks in: the other is held as its companion until the landing.
TEST_F(PairRows, ThePairHeldInTheCannonIsFiredByAJumpAndGoesOnAfterTheLanding) {
    struct Row {
        const char* who;
        bool firstWalksIn;
        int walk, jump, partnerWalk;
    };
    constexpr int kSecondJump = 75;
    for (const Row& row : {Row{"the first", true, kRight, kJump, kSecondLeft},
                           Row{"the second", false, kSecondRight, kSecondJump, kLeft}}) {
        SCOPED_TRACE(row.who);
        BothRoamIn(a::s38);
        if (HasFatalFailure()) return;
        const Val one = First(), two = Second();
        const Val seated = row.firstWalksIn ? one : two, partner = row.firstWalksIn ? two : one;
        constexpr double kLaunched = 8;
        ASSERT_TRUE(BothSeatedByWalking(row.walk)) << "the walk never brought both into the cannon" << Where();
        ASSERT_EQ(V(seated, baseState), kHeld) << "the pair left the cannon by itself" << Where();
        ASSERT_FALSE(IsTrue(F().Of(partner)[hasControl])) << "the cannon left the partner its control" << Where();
        IO_OnKeyDown(row.jump, 0, false);
        G().Frames(4);
        IO_OnKeyUp(row.jump, 0);
        const bool fired = Until([&] {
            return V(one, baseState) == kLaunched && V(two, baseState) == kLaunched;
        }, kMoveFrames);
        ASSERT_TRUE(fired) << "the jump never fired the cannon" << Where();
        const bool landed = Until([&] {
            return IsTrue(F().Of(one)[onGround]) && IsTrue(F().Of(two)[onGround]) && V(one, state) == 0 &&
                   V(two, state) == 0 && IsTrue(F().Of(partner)[hasControl]);
        }, kWalkFrames);
        ASSERT_TRUE(landed) << "the pair never landed with the partner's control back" << Where();
        EXPECT_TRUE(IsTrue(F().Of(partner)[isPlayer])) << Where();
        EXPECT_TRUE(IsTrue(F().Of(seated)[hasControl])) << Where();
        // The partner walks back by its own keys; the one who fired stays.
        const double partnerFrom = V(partner, x), seatedFrom = V(seated, x);
        IO_OnKeyDown(row.partnerWalk, 0, false);
        G().Frames(30);
        IO_OnKeyUp(row.partnerWalk, 0);
        EXPECT_LT(V(partner, x), partnerFrom - 20) << "the partner does not walk by its keys" << Where();
        EXPECT_NEAR(V(seated, x), seatedFrom, 2) << Where();
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

// Stage 38 again, both roaming free: the first walks into the manual cannon
// by the start, which holds the second as its companion, and fires them
// both with a jump. The first lands ahead of its companion and attacks at
// once; a tag team pressed in the attack, the partner still a companion, is
// a trade, and at its end the two swap places: the partner, now in control,
// stands where the tagger was, and the tagger, now its companion, where the
// partner was.
TEST_F(PairRows, ATradeEndingInAnAttackSwapsThePairsPlaces) {
    BothRoamIn(a::s38);
    if (HasFatalFailure()) return;
    const Val one = First(), two = Second();
    constexpr double kAttacking = 1;
    constexpr int kAttack = 90;
    ASSERT_TRUE(BothSeatedByWalking(kRight)) << "the walk never brought both into the cannon" << Where();
    IO_OnKeyDown(kJump, 0, false);
    G().Frames(4);
    IO_OnKeyUp(kJump, 0);
    const bool landed = Until([&] {
        return IsTrue(F().Of(one)[onGround]) && V(one, state) == 0 && IsTrue(F().Of(two)[isCompanion]);
    }, kWalkFrames);
    ASSERT_TRUE(landed) << "the first never landed ahead of its companion" << Where();
    IO_OnKeyDown(kAttack, 0, false);
    // The tag key is pressed once the attack has begun and the game has read
    // the key as let go since the cannon's trade (which spends a press).
    const bool attacking = Until([&] {
        return V(one, baseState) == kAttacking && V(one, buffer_TagTeam) == 0;
    }, 10);
    ASSERT_TRUE(attacking && IsTrue(F().Of(two)[isCompanion])) << "no attack with the partner a companion" << Where();
    IO_OnKeyDown(kTagTeam, 0, false);
    const bool tagged = Until([&] { return IsTrue(F().Of(one)[animation_TagTeam]); }, 3);
    IO_OnKeyUp(kTagTeam, 0);
    IO_OnKeyUp(kAttack, 0);
    ASSERT_TRUE(tagged) << "no tag team in the attack" << Where();
    double taggerX = 0, taggerY = 0, partnerX = 0, partnerY = 0;
    const bool ended = Until([&] {
        if (!IsTrue(F().Of(one)[animation_TagTeam])) return true;
        taggerX = V(one, x), taggerY = V(one, y), partnerX = V(two, x), partnerY = V(two, y);
        return false;
    }, kMoveFrames);
    ASSERT_TRUE(ended) << "the tag never ended" << Where();
    ASSERT_EQ(V(one, baseState), kAttacking) << Where();
    ASSERT_GT(std::abs(taggerX - partnerX), 10) << "the pair ended the tag together" << Where();
    EXPECT_TRUE(IsTrue(F().Of(two)[hasControl])) << "the partner did not take control" << Where();
    EXPECT_FALSE(IsTrue(F().Of(one)[hasControl])) << Where();
    // Where each stood as the tag ended, give or take the end frame's step.
    EXPECT_NEAR(V(two, x), taggerX, 2) << "the partner is not where the tagger was" << Where();
    EXPECT_NEAR(V(two, y), taggerY, 2) << Where();
    EXPECT_NEAR(V(one, x), partnerX, 2) << "the tagger is not where the partner was" << Where();
    EXPECT_NEAR(V(one, y), partnerY, 5) << Where();
    G().Frames(60);
    EXPECT_TRUE(BothAlive()) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 30, both roaming free: the two walk right together, the second
// stopping short, and the first jumps up onto the hanging bar. Hanging
// there it presses the tag team, which in free roam warps it to its
// partner: the warp takes it off the bar and starts the after-bar counter
// afresh (it was not running while it hung), so that the bar cannot take it
// straight back.
TEST_F(PairRows, AWarpToThePartnerOffTheBarStartsTheAfterBarCounter) {
    BothRoamIn(a::s30);
    if (HasFatalFailure()) return;
    const Val one = First(), two = Second();
    constexpr double kHanging = 11, kWarping = 40;
    ASSERT_TRUE(Exists(a::kClimbBlocker)) << "the stage holds no hanging bar";
    const Val bar = First(a::kClimbBlocker);
    // The second walks along, as the view holds the two together, and stops
    // well short of the bar.
    IO_OnKeyDown(kRight, 0, false);
    IO_OnKeyDown(kSecondRight, 0, false);
    const bool there = Until([&] {
        if (V(two, x) > V(bar, bbox_left) - 120) IO_OnKeyUp(kSecondRight, 0);
        return V(one, x) >= V(bar, bbox_left) - 14;
    }, 2 * kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyUp(kSecondRight, 0);
    ASSERT_TRUE(there && Until([&] { return V(one, speed_H) == 0; }, kMoveFrames)) << Where();
    IO_OnKeyDown(kJump, 0, false);
    const bool hangs = Until([&] { return V(one, state) == kHanging; }, kMoveFrames);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(hangs) << "the jump did not grab the bar" << Where();
    G().Frames(20);
    ASSERT_EQ(V(one, state), kHanging) << Where();
    ASSERT_EQ(V(one, wasClimbing_H), 0) << "the after-bar counter runs while hanging" << Where();
    IO_OnKeyDown(kTagTeam, 0, false);
    const bool warping = Until([&] { return V(one, state) == kWarping; }, 5);
    IO_OnKeyUp(kTagTeam, 0);
    ASSERT_TRUE(warping) << "the tag team did not warp the first to its partner" << Where();
    EXPECT_EQ(V(one, wasClimbing_H), V(one, wasClimbing_H_Window)) << "the warp left the after-bar counter idle" << Where();
    EXPECT_GT(V(one, wasClimbing_H_Window), 0) << Where();
    const bool arrived = Until([&] { return V(one, state) != kWarping; }, kWalkFrames);
    ASSERT_TRUE(arrived) << "the warp never arrived" << Where();
    EXPECT_LE(std::abs(V(one, x) - V(two, x)), 10) << "the warp did not bring the first to the second" << Where();
    G().Frames(60);
    EXPECT_TRUE(BothAlive()) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 38 once more, both roaming free: the pair rides the manual cannon,
// then the spinning one (its shot hurried once its aim has come round), and
// both walk on into the sweeping cannon, which rises with them. A jump once
// its aim is up and right fires the first from high in the rise, and the
// launch carries it into the saw hung by the cannon's mouth. Struck in the
// launch with two players in play, the first keeps its own trail through
// the hurt: its companion queue, the queue's length and the companion's
// side offset are not made the partner's.
TEST_F(PairRows, APlayerStruckInTheLaunchKeepsItsOwnTrail) {
    BothRoamIn(a::s38);
    if (HasFatalFailure()) return;
    const Val one = First(), two = Second();
    constexpr double kLaunched = 8, kUpAndRight = 315;
    auto landed = [&] {
        return Until([&] {
            return IsTrue(F().Of(one)[onGround]) && V(one, state) == 0 && IsTrue(F().Of(two)[hasControl]);
        }, 2 * kWalkFrames);
    };
    auto seat = [&] { return Val(F().Of(one)[state_CANNON_ID]); };
    ASSERT_TRUE(BothSeatedByWalking(kRight)) << "the walk never brought both into the manual cannon" << Where();
    IO_OnKeyDown(kJump, 0, false);
    G().Frames(4);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(landed()) << "the pair never landed from the manual cannon" << Where();
    ASSERT_TRUE(BothSeatedByWalking(kRight)) << "the walk never brought both into the spinning cannon" << Where();
    const Val spinning = seat();
    ASSERT_EQ(V(spinning, object_index), a::oCannon_Auto_Unlocked) << Where();
    std::set<double> aims;
    ASSERT_TRUE(Until([&] {
        aims.insert(V(spinning, angle_Current));
        return IsTrue(F().Of(spinning)[isAutofiring]) && aims.size() > 4;
    }, 2 * kWalkFrames)) << "the spinning cannon did not spin" << Where();
    IO_OnKeyDown(kJump, 0, false);
    G().Frames(2);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(landed()) << "the pair never landed from the spinning cannon" << Where();
    // Both walk on at once, clear of the spinning cannon's run behind them.
    IO_OnKeyDown(kSecondRight, 0, false);
    const bool seated = BothSeatedByWalking(kRight);
    IO_OnKeyUp(kSecondRight, 0);
    ASSERT_TRUE(seated) << "the walk never brought both into the sweeping cannon" << Where();
    const Val sweeping = seat();
    ASSERT_EQ(V(sweeping, object_index), a::oCannon_Auto_Locked) << Where();
    ASSERT_TRUE(Until([&] { return V(sweeping, angle_Current) == kUpAndRight; }, kWalkFrames))
        << "the sweep never came round to up and right" << Where();
    IO_OnKeyDown(kJump, 0, false);
    double queueMax = 0, sideMost = 0, trail = 0, partnerQueueMax = 0, partnerSideMost = 0, partnerTrail = 0;
    bool launchedAtTheHit = false;
    const bool struck = Until([&] {
        if (Exists(a::oPlayer_Damage)) return true;
        launchedAtTheHit = V(one, baseState) == kLaunched;
        queueMax = V(one, queue_Companion_Max), sideMost = V(one, offset_X_Max);
        trail = ToReal(F().Call(fn::ds_queue_size, F().Of(one)[queue_Companion]));
        partnerQueueMax = V(two, queue_Companion_Max), partnerSideMost = V(two, offset_X_Max);
        partnerTrail = ToReal(F().Call(fn::ds_queue_size, F().Of(two)[queue_Companion]));
        return false;
    }, kMoveFrames);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(struck) << "the launch never met the saw" << Where();
    ASSERT_TRUE(launchedAtTheHit) << "the first was not in the launch as the saw met it" << Where();
    ASSERT_TRUE(queueMax != partnerQueueMax || sideMost != partnerSideMost || trail != partnerTrail)
        << "the two trails were alike" << Where();
    // The hurt takes its first steps.
    G().Frames(5);
    EXPECT_EQ(V(one, queue_Companion_Max), queueMax) << "the struck player took its partner's queue length" << Where();
    EXPECT_EQ(V(one, offset_X_Max), sideMost) << "the struck player took its partner's side offset" << Where();
    EXPECT_EQ(ToReal(F().Call(fn::ds_queue_size, F().Of(one)[queue_Companion])), trail)
        << "the struck player took its partner's trail" << Where();
    G().Frames(120);
    EXPECT_EQ(G().Errors(m_errors), "");
}
