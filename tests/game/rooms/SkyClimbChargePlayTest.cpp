// Rarer rows of the sky, the climb, the partner and the path swooper, met in
// the started game by key presses: stage 14's raybow flock drifting across
// the sky as its event moves it, and the ship's family following the ship
// in; a turn on stage 30's climbable with up held, which cuts the climb to
// a stop; a flock of path swoopers in stage 12's first bonus room set off by
// a jump, charging straight up, their oldest trail shots giving way; and
// stage 19's cawbie, which sees a rider on stage 20's mount from twice as far.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"
#include "tests/game/rooms/PartyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

// The default controls.
constexpr int kLeft = 37, kUp = 38, kRight = 39;
constexpr int kJump = 32;
constexpr int kWalkFrames = 700, kMoveFrames = 90;

class SkyPlay : public gametest::StagePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    // Where the camera last drew the layer, from the view's left edge and top.
    double ScreenX(const Val& layer) { return V(layer, drawOffset_X) - ToReal(F().global[g::view_X]); }
    double ScreenY(const Val& layer) { return V(layer, drawOffset_Y) - ToReal(F().global[g::view_Y]); }
};

class ClimbPlay : public gametest::GripsFacingLeft<gametest::StagePlay> {
protected:
    void TearDown() override {
        for (int key : {kLeft, kUp, kRight, kJump}) Up(key);
        StagePlay::TearDown();
    }
    std::string Where() {
        return " at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " + std::to_string(Of(state)) +
               PlayAt(m_errors);
    }
};

class ChargePlay : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kLeft, kJump}) Up(key);
        StagePlay::TearDown();
    }
    std::string Where() {
        return " at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " + std::to_string(Of(state)) +
               PlayAt(m_errors);
    }
};

// The climbing state.
constexpr double kClimbing = 12;

}  // namespace

// Stage 14's sky: the raybow flock is a distance-4 layer, which the camera
// places every step. With the player standing still the flock drifts right
// across the view by its event's 0.3 px a step, as its event moves it, and
// no element wraps while it is well inside the view.
TEST_F(SkyPlay, TheRaybowFlockDriftsAcrossStageFourteensSky) {
    EnterAfreshOnFoot(a::s14);
    ASSERT_TRUE(Exists(a::kRaybowFamily) && Exists(a::oEvent_s14_Raybow)) << "the room holds no raybow flock";
    const Val flock = First(a::kRaybowFamily);
    const Val raybow = First(a::oEvent_s14_Raybow);
    EXPECT_EQ(V(flock, bgParallaxDepth), 4) << "the flock is no parallax layer the camera places";
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[onGround]) && Of(speed_H) == 0; }, kMoveFrames)) << Where();
    const double viewX = ToReal(F().global[g::view_X]);
    const double fromX = ScreenX(flock);
    const double height = V(flock, sinHeight);
    constexpr int kSteps = 60;
    G().Frames(kSteps);
    ASSERT_EQ(ToReal(F().global[g::view_X]), viewX) << "the view moved under a player standing still" << Where();
    EXPECT_EQ(V(flock, sinHeight), height) << "the flock wrapped inside the view, from " << fromX;
    EXPECT_NEAR(ScreenX(flock) - fromX, kSteps * V(raybow, speed_H), 1e-6) << "the flock does not drift on screen";
    EXPECT_GT(ScreenX(flock), -30);
    EXPECT_LT(ScreenX(flock), 350);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 14's ship zone: a walker's touch brings the ship in, and the family
// that travels with it (a distance-4 layer too) settles under it and drifts
// with it: while the ship hovers, with the player standing still, both move
// right across the view at the ship event's pace, the family a little
// faster, and the family stays on screen below the ship.
TEST_F(SkyPlay, TheShipsFamilyDriftsWithTheShipAcrossTheView) {
    EnterAfreshOnFoot(a::s14);
    ASSERT_TRUE(Exists(a::oEvent_s14_PipShip) && Exists(a::kShipFamily)) << "the room holds no ship scene";
    const Val zone = First(a::oEvent_s14_PipShip);
    const Val ship = Val(103160.0);
    const Val family = First(a::kShipFamily);
    EXPECT_EQ(V(family, bgParallaxDepth), 4) << "the ship's family is no parallax layer the camera places";
    Down(kRight);
    const bool touched = Until([&] { return V(zone, isActive) == 1; }, kWalkFrames);
    Up(kRight);
    ASSERT_TRUE(touched) << "no walk touches the zone" << Where();
    ASSERT_TRUE(Until([&] { return V(zone, isActive) == 2; }, 600)) << "the ship never came in" << Where();
    ASSERT_TRUE(Until([&] { return OnGround() && Of(speed_H) == 0; }, kMoveFrames)) << Where();
    const double viewX = ToReal(F().global[g::view_X]);
    const double shipFrom = ScreenX(ship), familyFrom = ScreenX(family);
    constexpr int kSteps = 100;
    G().Frames(kSteps);
    ASSERT_EQ(ToReal(F().global[g::view_X]), viewX) << "the view moved under a player standing still" << Where();
    ASSERT_EQ(V(zone, isActive), 2) << "the hover ended early";
    // 0.25 and 0.35 px a step, give or take the 0.025 sine of both.
    EXPECT_NEAR(ScreenX(ship) - shipFrom, kSteps * 0.25, kSteps * 0.025) << "the ship does not drift on screen";
    EXPECT_NEAR(ScreenX(family) - familyFrom, kSteps * 0.35, kSteps * 0.025) << "the family does not drift with it";
    EXPECT_GT(ScreenY(family), ScreenY(ship)) << "the family is not below the ship";
    EXPECT_LT(ScreenY(family), 240) << "the family is not on screen";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 30's vertical climbable, grabbed from under it with the sprite
// facing left: on the climbable the climber faces the other way, right. Up
// and the left arrow pressed together start a climb and a turn; on the
// turn's first step the climb is cut to a tenth and its run-up lost, which
// leaves too little speed to climb on: the climber stops dead, where an
// untouched climb would go on at over a pixel a step.
TEST_F(ClimbPlay, ATurnOnTheClimbableCutsTheClimbToAStop) {
    EnterAfreshOnFoot(a::s30);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::kClimbableVertical)) << "the stage holds no climbable";
    const Val climbable = First(a::kClimbableVertical);
    ASSERT_TRUE(UnderFacingLeft(climbable)) << Where();
    Down(kJump);
    ASSERT_TRUE(Until([&] { return Of(state) == kClimbing; }, kMoveFrames)) << "no grab" << Where();
    Up(kJump);
    G().Frames(16);
    ASSERT_EQ(Of(state), kClimbing) << Where();
    ASSERT_EQ(Of(object_Direction), 1) << "the climber does not face away from its sprite's way" << Where();
    ASSERT_EQ(Of(speed_V), 0) << Where();
    Down(kUp);
    Down(kLeft);
    ASSERT_TRUE(Until([&] { return Of(isTurning) > 0; }, 2)) << "the left arrow started no turn" << Where();
    ASSERT_EQ(Of(state), kClimbing) << Where();
    ASSERT_LT(Of(speed_V), -0.5) << "up does not climb" << Where();
    G().Frames(1);
    EXPECT_EQ(Of(speed_V), 0) << "the turn did not cut the climb" << Where();
    EXPECT_EQ(Of(speed_Climb_Add_Run), 0) << "the climb's run-up outlasts the turn" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 12's first bonus room: three path swoopers hover side by side over
// the floor behind the start, each set to charge straight up. A player who
// steps back towards them and jumps up beside them, higher than they hover,
// sets all three off at once: they wind up for 24 frames where they are,
// then charge up, gaining a quarter pixel a frame up to 2.65 px a frame,
// unjumpable and unpoundable on the way up, each leaving a trail shot every
// 21 frames. A shot lives 90 frames, so one charger keeps four or five alive;
// three keep more than nine, and from then each makes its oldest shot give
// way as it fires the next: shots go before their time, and fewer than the
// flock's five apiece are ever alive at once.
TEST_F(ChargePlay, AFlockOfSwoopersChargesUpAndTheirOldestShotsGiveWay) {
    EnterAfreshOnFoot(a::s12b1);
    if (HasFatalFailure()) return;
    std::vector<Val> flock;
    for (const Val& each : All(a::kPathSwooper)) {
        if (V(each, x) < Of(x)) flock.push_back(each);
    }
    ASSERT_EQ(flock.size(), 3u) << "no flock of swoopers stands behind the start";
    double nearest = 0;
    for (const Val& each : flock) {
        ASSERT_EQ(V(each, move_Direction), 2) << "a swooper does not charge along y";
        ASSERT_LT(V(each, move_Distance), 0) << "a swooper does not charge upwards";
        nearest = std::max(nearest, V(each, x));
    }
    // A step back, to within reach of all three, and a jump.
    Down(kLeft);
    const bool back = Until([&] { return Of(x) <= 92; }, kMoveFrames);
    Up(kLeft);
    ASSERT_TRUE(back) << Where();
    G().Frames(20);
    ASSERT_LT(Of(x), V(flock[0], x) + 70) << "the player slid out of reach" << Where();
    ASSERT_GT(Of(bbox_left), nearest + 16) << "the player stands against the flock" << Where();
    for (const Val& each : flock) ASSERT_EQ(V(each, InProximity), 0) << "a swooper went off with the player below it";
    Down(kJump);
    const bool seen = Until([&] {
        for (const Val& each : flock) {
            if (V(each, InProximity) < 1) return false;
        }
        return true;
    }, kMoveFrames);
    Up(kJump);
    ASSERT_TRUE(seen) << "the jump did not set the flock off" << Where();
    for (const Val& each : flock) EXPECT_EQ(V(each, pause_Action), 24) << "the flock went off apart";
    // The wind-up, where they hover; then the charge up.
    const double y0 = V(flock[0], y);
    int wound = 0;
    while (V(flock[0], InProximity) == 1 && wound < 40) {
        EXPECT_EQ(V(flock[0], y), y0);
        G().Frames(1);
        ++wound;
    }
    EXPECT_NEAR(wound, 24, 1) << "wound up for " << wound << " frames";
    bool unjumpable = true;
    int rising = 0;
    while (V(flock[0], InProximity) == 2 && rising < 20) {
        G().Frames(1);
        ++rising;
        for (const Val& each : flock) {
            unjumpable = unjumpable && V(each, canBeJumped) == 0 && V(each, canBeGroundPounded) == 0;
        }
    }
    ASSERT_EQ(V(flock[0], InProximity), 3) << "it never reached full speed";
    EXPECT_EQ(V(flock[0], speed_V), -2.65);
    EXPECT_EQ(V(flock[0], speed_H), 0);
    EXPECT_TRUE(unjumpable) << "a swooper charging up could be jumped on or pounded";
    // The trails: the shots alive, each frame, and the ones that went while
    // they still had life left.
    std::map<double, double> lifeLeft;
    int most = 0, early = 0;
    for (int k = 0; k < 200; ++k) {
        G().Frames(1);
        const std::vector<Val> shots = All(a::kSelfHurting);
        most = std::max(most, int(shots.size()));
        std::map<double, double> now;
        for (const Val& shot : shots) now[ToReal(shot)] = V(shot, lifeSpan);
        for (const auto& [id, life] : lifeLeft) {
            if (!now.count(id) && life > 1) ++early;
        }
        lifeLeft = now;
    }
    EXPECT_GT(most, 9) << "the flock never kept more than nine shots alive";
    EXPECT_LT(most, 15) << "the oldest shots did not give way";
    EXPECT_GE(early, 3) << "no shot went before its time";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 20's mount ridden on into stage 19, whose cawbie hangs in the air
// ahead of the start, facing the players: with a player on the mount the
// cawbie looks out twice as far ahead and counts as in view from beyond the
// view's edge, so it winds up at the rider while it is still more than the
// 160 px off that it waits for a player on foot.
TEST_F(ChargePlay, ACawbieSeesARiderTwiceAsFarAhead) {
    EnterAfreshOnFoot(a::s20);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::kRivaza)) << "the stage holds no mount to ride";
    // A jump from the start and a drift right onto the mount, a step ahead.
    Down(kJump);
    G().Frames(12);
    Up(kJump);
    Down(kRight);
    const bool riding = Until([&] { return Eq(F().Of(P())[state_MOUNT_ID], Obj(a::kRivaza)); }, kMoveFrames);
    Up(kRight);
    ASSERT_TRUE(riding) << "no walk gets on the mount" << Where();
    EnterAfresh(a::s19);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Eq(F().Of(P())[state_MOUNT_ID], Obj(a::kRivaza))) << "the mount did not come along" << Where();
    const std::vector<Val> found = All(a::oCawbie);
    ASSERT_EQ(found.size(), 1u) << "stage 19 holds no cawbie";
    const Val cawbie = found[0];
    ASSERT_EQ(V(cawbie, InProximity), 0) << "the cawbie went off before the ride came near";
    double ahead = 0;
    Down(kRight);
    const bool seen = Until([&] {
        ahead = V(cawbie, x) - Of(x);
        return V(cawbie, InProximity) >= 1;
    }, 300);
    Up(kRight);
    ASSERT_TRUE(seen) << "the cawbie never saw the rider" << Where();
    EXPECT_GT(ahead, 160) << "the cawbie waited for the rider as for a player on foot";
    EXPECT_LT(ahead, 320);
    EXPECT_GT(V(cawbie, x), ToReal(F().global[g::view_X2]) - 20) << "the cawbie saw from inside the view's margin";
    EXPECT_EQ(V(cawbie, pause_Action), 36);
    EXPECT_EQ(G().Errors(m_errors), "");
}
