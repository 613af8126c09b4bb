// Placed events played far from where they stand, by the keyboard: the
// run from the start touches the event's trigger on the floor ahead of it
// and goes on to the room's right end, where the view stands at its right
// limit, far right of the event. The event acts every frame wherever the
// view is. Stage 28's chase trigger drives its chaser on at the player
// there: in the stage, the edge charger charging across the view at the
// magma well; in the first and third bonus rooms, the alternating charger
// and the surface swimmer. Stage 14's raybow event drives its flock on
// through the ship scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"
#include "tests/game/rooms/StageEventRowsPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

using namespace stageevents;

// The view's left edge at the room's right end, less a little: the wait
// counts only while the view stands there.
constexpr double kViewAtTheRightEnd = 900;
constexpr int kWaitFrames = 900;
// A walker jumps the chaser closing in on it from this near (the
// alternating charger hovers just over the player's head).
constexpr double kJumpWithin = 50;

}  // namespace

// At the well, the view at its right limit: the edge charger comes in from
// the view's left edge and charges across the player, not once but again
// and again, and each charge is jumped. A trigger that the stage manager
// puts to sleep once the view is far from it leaves the chaser standing
// where it was: it never comes again.
TEST_F(Stage28Return, TheChaserGoesOnChargingAtAPlayerAtTheRoomsRightEnd) {
    ToTheWell();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::kEdgeCharger)) << "the stage has no chaser";
    const Val chaser = First(a::kEdgeCharger);
    double lowest = V(chaser, x), highest = lowest;
    int charges = 0;
    bool behind = V(chaser, x) < Of(x), farView = true;
    WalkJumpingTheCharges(kStand, [&] {
        farView = farView && ToReal(F().global[g::view_X]) >= kViewAtTheRightEnd;
        const double cx = V(chaser, x);
        lowest = std::min(lowest, cx);
        highest = std::max(highest, cx);
        if (behind && cx > Of(x)) ++charges;
        behind = cx < Of(x);
        return false;
    }, kWaitFrames);
    ASSERT_TRUE(farView) << "the view left the room's right end" << Where();
    EXPECT_EQ(Of(isDead), 0) << "a charge caught the player" << Where();
    EXPECT_GT(highest - lowest, 200) << "the chaser stood still, at " << V(chaser, x) << Where();
    EXPECT_GE(charges, 2) << "the chaser did not charge across the player again and again" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The first and third bonus rooms, entered afresh: the walk through the
// trigger on to the room's right end, the view at its right limit, and a
// wait there. The chaser goes on moving about the view's reach, until the
// player is caught and the bonus lost or the wait is over; one that stands
// still was left behind by a sleeping trigger.
TEST_F(StageEventRowsPlay, TheBonusRoomsChasersGoOnAtAPlayerAtTheRoomsRightEnd) {
    const struct {
        int32_t room, chaser;
    } rooms[] = {{a::s28b3, a::kBehindWaterActor}, {a::s28b1, a::kAlternatingCharger}};
    for (const auto& c : rooms) {
        SCOPED_TRACE(c.room);
        EnterAfreshOnFoot(c.room);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Exists(c.chaser)) << "the room has no chaser";
        const Val chase = First(a::oEvent_VizivoZudoziChase), chaser = First(c.chaser);
        const auto inRoom = [&] { return G().Room() == c.room && Of(isDead) == 0; };
        ASSERT_TRUE(WalkUntil([&] { return !inRoom() || V(chase, isActive) == 1; })) << Where();
        ASSERT_TRUE(inRoom() && V(chase, isActive) == 1) << "no walk touches the chase's trigger" << Where();
        // On to the right end, jumping the chaser whenever it closes in.
        double gapWas = std::abs(V(chaser, x) - Of(x));
        int held = 0;
        const auto dodging = [&] {
            const double gap = std::abs(V(chaser, x) - Of(x));
            if (held > 0) {
                if (--held == 0) Up(kJumpKey);
            } else if (gap < kJumpWithin && gapWas - gap > 1 && OnGround()) {
                Down(kJumpKey);
                held = 14;
            }
            gapWas = gap;
        };
        ASSERT_TRUE(WalkUntil([&] {
            dodging();
            return !inRoom() || ToReal(F().global[g::view_X]) >= kViewAtTheRightEnd;
        })) << Where();
        Up(kJumpKey);
        ASSERT_TRUE(inRoom()) << "the walk was caught before the room's right end" << Where();
        double lowest = V(chaser, x), highest = lowest;
        int watched = 0;
        Until([&] {
            if (!inRoom() || ToReal(F().global[g::view_X]) < kViewAtTheRightEnd) return true;
            ++watched;
            lowest = std::min(lowest, V(chaser, x));
            highest = std::max(highest, V(chaser, x));
            return false;
        }, kWaitFrames);
        EXPECT_GT(watched, 30) << "the wait at the right end was cut short" << Where();
        EXPECT_GT(highest - lowest, 100) << "the chaser stood still, at " << V(chaser, x) << Where();
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 14, entered afresh: the walk touches the ship zone on the floor and
// goes on to the room's right end, where the view stands at its right limit
// while the ship hovers, then leaves. The raybow event drives its flock
// every frame wherever the view is: the flock goes on drifting there, the
// ship scene raises the raybow's offset to its top while it hovers and
// lowers it to nothing as it leaves. An event that the stage manager puts to
// sleep once the view is far from it leaves the flock frozen where it was,
// its offset raised half way for good.
TEST_F(StageEventRowsPlay, StageFourteensRaybowGoesOnDriftingAtThePlayersRightEnd) {
    constexpr double kRaybowTop = 60;
    constexpr double kHovering = 2;
    EnterAfreshOnFoot(a::s14);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oEvent_s14_PipShip) && Exists(a::oEvent_s14_Raybow) && Exists(a::kRaybowFamily))
        << "the room holds no ship scene with its raybow";
    const Val zone = First(a::oEvent_s14_PipShip), raybow = First(a::oEvent_s14_Raybow);
    const Val flock = First(a::kRaybowFamily);
    ASSERT_TRUE(WalkUntil([&] { return V(zone, isActive) == kHovering && ToReal(F().global[g::view_X]) >= kViewAtTheRightEnd; }))
        << "no walk to the right end while the ship hovers" << Where();
    int watched = 0, drifted = 0;
    double highest = 0, was = V(flock, startX);
    const bool gone = Until([&] {
        if (ToReal(F().global[g::view_X]) < kViewAtTheRightEnd) return true;
        ++watched;
        drifted += V(flock, startX) != was;
        was = V(flock, startX);
        highest = std::max(highest, V(raybow, isActive));
        return !IsTrue(F().Call(fn::instance_exists, zone));
    }, kWaitFrames);
    ASSERT_GE(ToReal(F().global[g::view_X]), kViewAtTheRightEnd) << "the view left the room's right end" << Where();
    ASSERT_TRUE(gone) << "the ship scene never ended" << Where();
    EXPECT_GE(drifted, watched - 1) << "the flock stood still, at " << was << " after " << watched << " frames";
    EXPECT_EQ(highest, kRaybowTop) << "the hovering ship did not raise the raybow to its top";
    EXPECT_EQ(V(raybow, isActive), 0) << "the leaving ship did not lower the raybow";
    EXPECT_EQ(G().Errors(m_errors), "");
}
