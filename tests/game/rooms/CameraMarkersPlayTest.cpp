// The camera's markers met by a player, played by key presses from a room's
// start: the position triggers of stages 2 and 36, which set the camera's
// screen column and turn the players as the room begins; stage 2's centring
// zone and locked centring zone, which pull the player to the view's middle
// and pin the view to the walker; and stage 36's camera magnet, which its
// magnetic field lets hold the view only while a player stands in the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// No case here reads a pixel: the frames draw on the no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

constexpr int kRight = 39, kJump = 32;
// Frames a walk, the room's first steps and a settling of the view may take.
constexpr int kWalkFrames = 400, kStartFrames = 60, kSettleFrames = 150;
// The camera's screen columns: the wide band's left edge a walker to the
// right is framed at, the centring zone's narrow band's left edge, and the
// locked zone's one column for a walker facing right.
constexpr double kWideLeft = 106, kCentredLeft = 150, kLockedRight = 130;
// Stage 2's trigger asks for the left quarter, stage 36's for the right
// quarter, which faces the players left.
constexpr double kLeftQuarter = 80, kRightQuarter = 240;
// The view's half width, and how far the camera lets its target walk ahead
// of it before it follows.
constexpr double kViewHalf = 160, kFollowGap = 15;
// How near across the camera's target a magnet aims at the magnet itself
// (the inner zone) and at the midpoint between them (the middle zone); where
// a walk is let go of to come to rest in each (a walker slides some 12 px),
// and the frames the rest takes.
// How near across a player comes before a magnet that is on takes the camera.
constexpr double kMagnetReach = 288;
constexpr double kInnerZone = 128, kMiddleZone = 192;
constexpr double kMiddleZoneStop = 176, kInnerZoneStop = 96;
constexpr int kStopFrames = 20;

class CameraMarkersPlay : public gametest::OneGamePlay {
protected:
    Val P() { return First(a::kPlayerOne); }
    Val Cam() { return First(a::oCamera); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    double Cam(const kwl::VarAt& name) { return V(Cam(), name); }
    double ViewX() { return ToReal(F().global[g::view_X]); }
    // Where the first player stands in the view, from its left edge.
    double OnScreen() { return Of(x) - ViewX(); }
    std::string Where() {
        return PlayAt(m_errors) + ", view at " + std::to_string(ViewX()) + ", column " +
               std::to_string(Cam(cW_Position_Final));
    }
    bool Overlaps(const Val& inst) {
        return Of(bbox_right) >= V(inst, bbox_left) && Of(bbox_left) <= V(inst, bbox_right) &&
               Of(bbox_bottom) >= V(inst, bbox_top) && Of(bbox_top) <= V(inst, bbox_bottom);
    }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    // The stage entered afresh as a player comes to it, from the first map
    // (a checkpoint stage 3's run passes given up first): the players start
    // at the room's start.
    void EnterAfresh(int32_t room) { ASSERT_EQ(EnteredFromTheFirstMap(room), "") << Where(); }
    // A walk right until the test holds, each frame seen by `each`, the walk
    // then let go of; whether it held.
    bool WalkUntil(const std::function<bool()>& test, const std::function<void()>& each = nullptr) {
        IO_OnKeyDown(kRight, 0, false);
        const bool held = Until([&] {
            if (each) each();
            return test();
        }, kWalkFrames);
        IO_OnKeyUp(kRight, 0);
        return held;
    }
};

// The runs of equal values in a series, one entry a run.
std::vector<double> Runs(const std::vector<double>& series) {
    std::vector<double> runs;
    for (double v : series) {
        if (runs.empty() || runs.back() != v) runs.push_back(v);
    }
    return runs;
}

// Stage 2's trigger, kept until touched, lies over the start: the players
// standing there as it begins to act set the camera's column to the left
// quarter, face right, and the trigger goes. Stage 36's, which asks for the
// right quarter, turns them to face left; at the room's left edge the view
// can show no more of it, and the camera eases the column back from there
// one pixel a step.
TEST_F(CameraMarkersPlay, AStartTriggerSetsTheColumnAndTurnsThePlayers) {
    EnterAfresh(a::s2);
    ASSERT_TRUE(Exists(a::oCameraPosition)) << "stage 2 holds no position trigger";
    const Val kept = First(a::oCameraPosition);
    ASSERT_TRUE(Until([&] { return !Alive(kept); }, kStartFrames)) << "no player set the trigger off" << Where();
    EXPECT_GE(ToReal(F().global[g::frameCount_Room]), 30);
    EXPECT_EQ(Cam(cW_Position), kLeftQuarter) << Where();
    EXPECT_EQ(Cam(cW_Position_Final), kLeftQuarter) << Where();
    EXPECT_EQ(Of(object_Direction), 1);
    EXPECT_EQ(Of(image_xscale), 1);

    EnterAfresh(a::s36);
    ASSERT_TRUE(Exists(a::oCameraPosition)) << "stage 36 holds no position trigger";
    const Val trigger = First(a::oCameraPosition);
    ASSERT_EQ(Of(object_Direction), 1);
    ASSERT_TRUE(Until([&] { return !Alive(trigger); }, kStartFrames)) << Where();
    const double count = ToReal(F().global[g::frameCount_Room]);
    EXPECT_TRUE(count == 30 || count == 31) << count;
    EXPECT_EQ(Cam(cW_Position_Final), kRightQuarter - 1) << "the trigger did not set the column" << Where();
    EXPECT_EQ(Cam(cW_Position), Cam(cW_Position_Final)) << Where();
    EXPECT_EQ(Of(object_Direction), -1) << "the trigger did not turn the player" << Where();
    EXPECT_EQ(Of(image_xscale), -1) << Where();
    const Val two = First(a::kPlayerTwo);
    if (Exists(a::kPlayerTwo)) EXPECT_EQ(V(two, object_Direction), -1) << "the second player was not turned";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 2 walked right: a walker is framed at the wide band's left edge.
// Standing in the centring zone, its centring is 1 on every step and the
// view slides until the walker stands at the narrow middle band's left edge;
// in the locked zone it is 2 and the view holds the walker at the one column
// it keeps for a walker facing right. Leaving the locked zone the centring
// falls to 1 for one step, then to 0; leaving the plain zone straight to 0.
TEST_F(CameraMarkersPlay, TheCentringZonesBringTheWalkerToTheViewsMiddle) {
    EnterAfresh(a::s2);
    G().Frames(kStartFrames);
    const Val zone = First(a::oCamera_Center);
    const Val lock = First(a::oCamera_CenterLock);
    ASSERT_TRUE(Exists(a::oCamera_Center) && Exists(a::oCamera_CenterLock)) << "stage 2 holds no centring zones";
    std::vector<double> centring;
    const auto record = [&] { centring.push_back(Of(camera_Centering)); };
    // Where the walker stands in the view: at the camera's column, or up to
    // the camera's follow gap ahead of it.
    const auto framedAt = [&](double column) {
        EXPECT_EQ(Cam(cW_Position_Final), column) << Where();
        EXPECT_GE(OnScreen(), column - 1) << Where();
        EXPECT_LE(OnScreen(), column + kFollowGap + 1) << Where();
    };
    ASSERT_TRUE(WalkUntil([&] { return Of(bbox_right) >= V(zone, bbox_left) - 8; }, record)) << Where();
    framedAt(kWideLeft);
    ASSERT_TRUE(WalkUntil([&] { return Of(bbox_left) >= V(zone, bbox_left) + 16; }, record)) << Where();
    ASSERT_TRUE(Until([&] {
        record();
        return Cam(cW_Position_Final) == kCentredLeft;
    }, kSettleFrames)) << "the centring zone did not move the view" << Where();
    ASSERT_TRUE(Overlaps(zone)) << Where();
    framedAt(kCentredLeft);
    EXPECT_EQ(Of(camera_Centering), 1) << Where();

    ASSERT_TRUE(WalkUntil([&] { return Of(bbox_left) >= V(lock, bbox_left) + 16; }, record)) << Where();
    ASSERT_TRUE(Until([&] {
        record();
        return Cam(cW_Position_Final) == kLockedRight;
    }, kSettleFrames)) << "the locked zone did not move the view" << Where();
    ASSERT_TRUE(Overlaps(lock)) << Where();
    framedAt(kLockedRight);
    EXPECT_EQ(Of(camera_Centering), 2) << Where();

    ASSERT_TRUE(WalkUntil([&] { return Of(bbox_left) > V(lock, bbox_right) + 16; }, record)) << Where();
    G().Frames(1);
    record();
    EXPECT_EQ(Runs(centring), (std::vector<double>{0, 1, 0, 2, 1, 0})) << Where();
    // One step of 1 after the locked zone's last 2.
    const size_t afterLocked = size_t(std::find(centring.rbegin(), centring.rend(), 2.0).base() - centring.begin());
    ASSERT_LT(afterLocked + 1, centring.size());
    EXPECT_EQ(centring[afterLocked], 1);
    EXPECT_EQ(centring[afterLocked + 1], 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 36 walked right: the field has taken the magnet inside it as the
// room began. Walking in, the player comes in the magnet's reach before the
// field, which keeps the magnet off. Standing in the field's near part, in
// the magnet's middle zone, the magnet takes the camera, brings its framing
// column back to the view's middle and aims between walker and magnet: the
// view's middle comes to rest short of the magnet. Walked on into the inner
// zone, the magnet pulls the view's middle onto itself and locks it there;
// walking out of the field, the magnet lets the camera go and the view
// follows the walker again.
TEST_F(CameraMarkersPlay, TheMagnetHoldsTheViewOnlyWhileThePlayerStandsInItsField) {
    EnterAfresh(a::s36);
    G().Frames(kStartFrames);
    ASSERT_TRUE(Exists(a::oCameraMagnet) && Exists(a::oCamera_MagneticField)) << "stage 36 holds no magnet";
    const Val magnet = First(a::oCameraMagnet);
    const Val field = First(a::oCamera_MagneticField);
    EXPECT_EQ(V(field, magnetID), V(magnet, id)) << "the field did not take the magnet";
    EXPECT_EQ(V(magnet, fieldActivated), 0);
    const double magnetX = V(magnet, x);
    bool heldOutside = false, reachedOutside = false;
    // The walk let go of where the player comes to rest in the middle zone.
    ASSERT_TRUE(WalkUntil([&] { return Of(x) >= magnetX - kMiddleZoneStop; },
                          [&] {
                              if (Overlaps(field)) return;
                              heldOutside = heldOutside || IsTrue(F().Of(Cam())[isMagnetised]);
                              reachedOutside = reachedOutside || std::abs(Of(x) - magnetX) < kMagnetReach;
                          }))
        << Where();
    G().Frames(kStopFrames);
    EXPECT_TRUE(reachedOutside) << "the walk did not come in the magnet's reach before the field";
    EXPECT_FALSE(heldOutside) << "the magnet held the camera before the player stood in its field";
    const double restX = Of(x);
    ASSERT_GE(magnetX - restX, kInnerZone) << "the player came to rest in the inner zone" << Where();
    ASSERT_LT(magnetX - restX, kMiddleZone) << Where();
    ASSERT_TRUE(Overlaps(field)) << Where();
    EXPECT_TRUE(IsTrue(F().Of(Cam())[isMagnetised])) << "the magnet did not take the camera" << Where();
    EXPECT_EQ(V(magnet, fieldActivated), 0);
    // The walker to the right was framed left of the middle; the magnet
    // brings the column back half a pixel a step to the view's middle.
    EXPECT_LT(Cam(cW_Position), Cam(cW_Half) - 8) << Where();
    ASSERT_TRUE(Until([&] { return Cam(cW_Position) == Cam(cW_Half); }, kSettleFrames))
        << "the magnet did not bring the framing back to the middle" << Where();
    G().Frames(kSettleFrames / 2);
    EXPECT_EQ(Cam(cW_Position), Cam(cW_Half));
    const double midpoint = (restX + magnetX) / 2;
    EXPECT_GT(ViewX() + kViewHalf, midpoint + 8) << "the view's middle is not pulled past the midpoint" << Where();
    EXPECT_LT(ViewX() + kViewHalf, magnetX - 8) << "the view's middle reached the magnet from the middle zone"
                                                << Where();
    EXPECT_EQ(V(magnet, magnetLock_X), 0) << Where();

    const double middleZoneView = ViewX() + kViewHalf;
    ASSERT_TRUE(WalkUntil([&] { return Of(x) >= magnetX - kInnerZoneStop; })) << Where();
    ASSERT_LT(magnetX - Of(x), kInnerZone) << Where();
    ASSERT_TRUE(Until([&] { return V(magnet, magnetLock_X) == 1; }, kSettleFrames))
        << "the view's middle never reached the magnet" << Where();
    EXPECT_GT(magnetX - middleZoneView, 8);
    EXPECT_NEAR(ViewX() + kViewHalf, magnetX, 2) << Where();
    EXPECT_GT(std::abs(Cam(x) - Of(x)), kFollowGap) << "the view's middle is the walker's, not the magnet's" << Where();

    ASSERT_TRUE(WalkUntil([&] { return Of(bbox_left) > V(field, bbox_right) + 8; })) << Where();
    EXPECT_EQ(V(magnet, fieldActivated), 1) << "the field did not switch the magnet off" << Where();
    EXPECT_FALSE(IsTrue(F().Of(Cam())[isMagnetised])) << "the magnet kept the camera" << Where();
    EXPECT_EQ(V(magnet, magnetLock_X), 0);
    EXPECT_GT(Cam(wasMagnetised), 0) << "the camera was not given its snap back" << Where();
    // Let go, the camera snaps back onto the walker.
    EXPECT_TRUE(Until([&] { return std::abs(Cam(x) - Of(x)) <= kFollowGap; }, kSettleFrames)) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 36's ledges in the magnet's field climbed by jumps to the top one,
// where the player stands above the magnet by more than its inner zone and
// less than its middle zone: the magnet aims the view between player and
// magnet, so the view's middle, which stood below the magnet while the
// player stood on the floor, rises above the magnet's height, short of the
// player; crossing the magnet's height, the view locks there vertically.
TEST_F(CameraMarkersPlay, OnTheLedgeAboveTheMagnetTheViewRisesBetweenAndLocksVertically) {
    EnterAfresh(a::s36);
    G().Frames(kStartFrames);
    ASSERT_TRUE(Exists(a::oCameraMagnet)) << "stage 36 holds no magnet";
    const Val magnet = First(a::oCameraMagnet);
    const double magnetY = V(magnet, y);
    // The ledges' left edges and tops, rising right.
    const double lefts[] = {584, 624, 664, 704}, tops[] = {564, 520, 476, 440};
    ASSERT_TRUE(WalkUntil([&] { return Of(bbox_right) >= lefts[0] - 8; })) << Where();
    G().Frames(kStopFrames);
    EXPECT_GT(ToReal(F().global[g::view_Y]) + 90, magnetY) << "the view's middle stood above the magnet from the floor";
    EXPECT_EQ(V(magnet, magnetLock_Y), 0);
    for (int k = 0; k < 4; ++k) {
        // Each jump from a ledge starts as the first does from the floor,
        // the box walked up to the next ledge's side: a landing leaves the
        // walker wherever its slide ends, and a jump from far back falls
        // short once the walker's middle must be over the ledge.
        if (k > 0 && Of(bbox_right) < lefts[k] - 8) {
            ASSERT_TRUE(WalkUntil([&] { return Of(bbox_right) >= lefts[k] - 8; })) << Where();
            G().Frames(kStopFrames);
        }
        IO_OnKeyDown(kJump, 0, false);
        const bool on = Until([&] {
            const bool steer = Of(bbox_bottom) < tops[k] && Of(bbox_left) < lefts[k] + 6;
            steer ? IO_OnKeyDown(kRight, 0, false) : IO_OnKeyUp(kRight, 0);
            return IsTrue(F().Of(P())[onGround]) && Of(bbox_bottom) <= tops[k] + 1 && Of(bbox_left) > lefts[k] - 8;
        }, kWalkFrames);
        IO_OnKeyUp(kJump, 0);
        IO_OnKeyUp(kRight, 0);
        ASSERT_TRUE(on) << "the jump never landed on ledge " << k << Where();
        G().Frames(kStopFrames);
    }
    const double above = magnetY - Of(y);
    ASSERT_GE(above, 126) << "the top ledge is in the magnet's inner zone" << Where();
    ASSERT_LT(above, 162) << "the top ledge is past the magnet's middle zone" << Where();
    ASSERT_TRUE(IsTrue(F().Of(Cam())[isMagnetised])) << "the magnet does not hold the camera" << Where();
    ASSERT_TRUE(Until([&] { return V(magnet, magnetLock_Y) == 1; }, kSettleFrames))
        << "the view never locked at the magnet's height" << Where();
    G().Frames(kSettleFrames);
    const double middle = ToReal(F().global[g::view_Y]) + 90;
    EXPECT_LT(middle, magnetY - 2) << "the view's middle did not rise above the magnet" << Where();
    EXPECT_GT(middle, Of(y)) << "the view's middle rose to the player" << Where();
    EXPECT_EQ(V(magnet, magnetLock_Y), 1) << "the vertical lock let go";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
