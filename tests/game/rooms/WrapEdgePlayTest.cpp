// Stage 42 wraps around at its sides and is played soul-linked. Entered by
// both characters with the link played over the covered screen and both
// players then switched on, both roam free, and the stage's movement
// markers act on them. A thin path marker just past the right edge points
// right, over a ledge there with a belt carrying to the right; two more
// close off a pocket ahead of the start that holds the finish, its left
// side pointing left and its right side pointing right. Whichever is set
// off first, the walk takes the others with it and ends at the finish, and
// control comes back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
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

constexpr int kLeft = 37, kRight = 39, kJump = 32, kSecondLeft = 65;
constexpr int kLinkFrames = 600, kMoveFrames = 120, kWalkFrames = 800;
// A walk set off at the edge goes round the room up to three times.
constexpr int kChainFrames = 1800;
// The pocket's sides; the finish lies between them.
constexpr double kPocketLeft = 400, kPocketRight = 1100;
// The ledge at the right edge begins here.
constexpr double kLedge = 1240;
// The state of a player warping to its partner.
constexpr double kWarping = 40;

class WrapEdge : public gametest::OwnGamePlay {
protected:
    void TearDown() override {
        for (int key : {kLeft, kRight, kJump, kSecondLeft}) IO_OnKeyUp(key, 0);
        OwnGamePlay::TearDown();
    }
    std::string Where() {
        return PlayAt(m_errors) + ", first at " + std::to_string(V(One(), x)) + "," + std::to_string(V(One(), y)) +
               " box " + std::to_string(V(One(), bbox_left)) + ".." + std::to_string(V(One(), bbox_right)) +
               " state " + std::to_string(V(One(), state)) + ", second at " + std::to_string(V(Two(), x)) +
               " state " + std::to_string(V(Two(), state));
    }
    Val One() { return gametest::KeyPlay::First(a::kPlayerOne); }
    Val Two() { return gametest::KeyPlay::First(a::kPlayerTwo); }
    bool Cinematic() { return IsTrue(F().global[g::cutscene_Cinematic]); }
    int Markers() {
        return int(ToReal(F().Call(fn::instance_number, Obj(a::kMarkerPathHEndless))) +
                   ToReal(F().Call(fn::instance_number, Obj(a::oMovement_Finish))));
    }
    // Stage 42 entered from the map by both characters, drawn so that the
    // soul link plays over the covered screen, both players switched on
    // there: both roam free once the link has played and the stage takes
    // input.
    void BothRoamLinked() {
        const gametest::Drawing drawing;
        ASSERT_EQ(BothRoamIn(a::s42), "") << Where();
        ASSERT_TRUE(IsTrue(F().global[g::isSoulLinked])) << "stage 42 is not played soul-linked";
        ASSERT_TRUE(Until([&] { return IsTrue(F().global[g::SoulLinkTransition]); }, kLinkFrames))
            << "the soul link never played" << Where();
        ASSERT_TRUE(Until([&] { return TakesInput(); }, kMoveFrames)) << Where();
        ASSERT_EQ(ToReal(F().global[g::room_Wrap][1]), 1) << "the room does not wrap";
        ASSERT_EQ(Markers(), 4) << Where();
    }
    // Holds a key until the test holds or the frames run out.
    bool Hold(int key, const std::function<bool()>& until, int frames) {
        IO_OnKeyDown(key, 0, false);
        const bool met = Until(until, frames);
        IO_OnKeyUp(key, 0);
        return met;
    }
    void Hop() {
        IO_OnKeyDown(kJump, 0, false);
        G().Frames(12);
        IO_OnKeyUp(kJump, 0);
        Until([&] { return IsTrue(F().Of(One())[onGround]); }, kMoveFrames);
    }
    // Both roam the linked stage (above); the first walks and jumps about
    // between the start and the pocket, setting nothing off.
    void LinkedAndWalkedAbout() {
        BothRoamLinked();
        if (HasFatalFailure()) return;
        const Val one = One();
        ASSERT_TRUE(Hold(kRight, [&] { return V(one, bbox_right) > kPocketLeft - 60; }, kWalkFrames)) << Where();
        Hop();
        ASSERT_TRUE(Hold(kLeft, [&] { return V(one, bbox_left) < 30; }, kWalkFrames)) << Where();
        Hop();
        ASSERT_FALSE(Cinematic()) << "a walk started short of the markers" << Where();
        ASSERT_EQ(Markers(), 4) << Where();
    }
    // Then both on over the left edge to the right side, the second too, so
    // that the first is not left behind and warped back to it, setting
    // nothing off.
    void BothOverTheLeftEdge() {
        const Val one = One(), two = Two();
        const double width = V(one, room_width);
        IO_OnKeyDown(kLeft, 0, false);
        IO_OnKeyDown(kSecondLeft, 0, false);
        bool oneThere = false, twoThere = false;
        Until([&] {
            if (!oneThere && V(one, x) > width / 2 && V(one, bbox_right) < kPocketRight + 80) {
                oneThere = true;
                IO_OnKeyUp(kLeft, 0);
            }
            if (!twoThere && V(two, x) > width / 2 && V(two, bbox_right) < width - 30) {
                twoThere = true;
                IO_OnKeyUp(kSecondLeft, 0);
            }
            return oneThere && twoThere;
        }, kWalkFrames);
        IO_OnKeyUp(kLeft, 0);
        IO_OnKeyUp(kSecondLeft, 0);
        ASSERT_TRUE(oneThere && twoThere) << "the two never came over the left edge" << Where();
        ASSERT_TRUE(Until([&] { return V(one, speed_H) == 0 && V(two, speed_H) == 0; }, kMoveFrames)) << Where();
        ASSERT_FALSE(Cinematic()) << "a walk started short of the markers" << Where();
        ASSERT_EQ(Markers(), 4) << Where();
    }
    // From the floor short of the ledge: walks right and jumps onto it, let
    // go over it so that it lands well short of the marker past the edge,
    // and turns to face left there.
    bool OntoTheLedge(double floorY) {
        const Val one = One();
        IO_OnKeyDown(kRight, 0, false);
        const bool near = Until([&] { return V(one, bbox_right) > kLedge - 34; }, kWalkFrames);
        IO_OnKeyDown(kJump, 0, false);
        G().Frames(12);
        IO_OnKeyUp(kJump, 0);
        const bool onLedge = Until([&] {
            if (V(one, bbox_left) > kLedge) IO_OnKeyUp(kRight, 0);
            return IsTrue(F().Of(one)[onGround]) && V(one, y) < floorY - 20;
        }, kMoveFrames);
        IO_OnKeyUp(kRight, 0);
        if (!near || !onLedge) return false;
        return Hold(kLeft, [&] { return V(one, object_Direction) == -1; }, 30);
    }
    // The walk set off ends, control comes back to both, every marker has
    // gone with it; walked about after, over both edges and through the
    // pocket, nothing starts a walk again.
    void PlaysOutAndLeavesNothing() {
        const Val one = One(), two = Two();
        ASSERT_TRUE(Until([&] { return !Cinematic(); }, kChainFrames)) << "the walk never ended" << Where();
        G().Frames(30);
        EXPECT_TRUE(IsTrue(F().Of(one)[isPlayer]) && IsTrue(F().Of(one)[hasControl])) << Where();
        EXPECT_TRUE(IsTrue(F().Of(two)[isPlayer])) << "the second never had its play back" << Where();
        EXPECT_EQ(Markers(), 0) << "a marker was left behind" << Where();
        const double width = V(one, room_width);
        bool walked = false;
        auto across = [&](int key) {
            double last = V(one, x);
            return Hold(key, [&] {
                walked = walked || Cinematic();
                const bool jumped = std::abs(V(one, x) - last) > width / 2;
                last = V(one, x);
                return jumped;
            }, kWalkFrames * 2);
        };
        EXPECT_TRUE(across(kLeft)) << "never came over the left edge" << Where();
        EXPECT_TRUE(across(kRight)) << "never came over the right edge" << Where();
        EXPECT_TRUE(Hold(kRight, [&] {
            walked = walked || Cinematic();
            return V(one, bbox_left) > kPocketLeft + 120;
        }, kWalkFrames)) << Where();
        EXPECT_FALSE(walked) << "a walk started after all had played" << Where();
        EXPECT_TRUE(BothAlive()) << Where();
        EXPECT_EQ(G().Errors(m_errors), "");
    }
};

}  // namespace

// Both come over the left edge to the right side; the first, stood on the
// belt on the ledge there facing left, is carried out of the room backwards
// and meets the marker past the right edge more than 5 px out: its partner
// is not warped to it (a warp to a player outside the room) but made its
// companion. The walk goes on round through the pocket's sides to the
// finish.
TEST_F(WrapEdge, AFreeRoamerCarriedOutOfTheRoomIntoAMarkerTakesItsPartnerAlongAsCompanion) {
    LinkedAndWalkedAbout();
    if (HasFatalFailure()) return;
    BothOverTheLeftEdge();
    if (HasFatalFailure()) return;
    const Val one = One(), two = Two();
    ASSERT_TRUE(OntoTheLedge(V(one, y))) << "the jump never came onto the ledge" << Where();
    ASSERT_FALSE(Cinematic()) << "the marker was met before the belt carried the first out" << Where();
    double before = V(one, x);
    const bool met = Until([&] {
        if (Cinematic()) return true;
        before = V(one, x);
        return false;
    }, kMoveFrames);
    ASSERT_TRUE(met) << "the first never met the marker past the edge" << Where();
    EXPECT_GT(std::max(before, V(one, x)), V(one, room_width) + 5) << "the marker was met inside the room" << Where();
    EXPECT_NE(V(two, state), kWarping) << "the partner was warped to a player outside the room" << Where();
    EXPECT_FALSE(IsTrue(F().Of(two)[isPlayer])) << "the partner kept its own play" << Where();
    EXPECT_TRUE(IsTrue(F().Of(two)[isCompanion])) << Where();
    PlaysOutAndLeavesNothing();
}

// Walked right into the pocket's left side from the start, the first is
// walked left, over the left edge and round into the right side, which
// turns it right. Crossing the right edge in that walk, over its marker,
// its box past the room's side, it is held up against its gravity for that
// frame (the wrap then takes it across). It walks on round into the pocket
// to the finish.
TEST_F(WrapEdge, ACinematicWalkOverTheWrappingStagesRightEdgeIsHeldUpAsItLeaves) {
    LinkedAndWalkedAbout();
    if (HasFatalFailure()) return;
    const Val one = One();
    const double width = V(one, room_width), gravity = V(one, gravity_Strength);
    ASSERT_TRUE(Hold(kRight, [&] { return Cinematic(); }, kWalkFrames)) << "the pocket's side never set off a walk"
                                                                        << Where();
    EXPECT_LT(V(one, bbox_left), kPocketLeft + 40) << Where();
    // The frame the walk leaves at the right side going right: the box past
    // the edge, or the wrap already carried it across in that frame.
    double lastX = V(one, x), lastY = V(one, y);
    bool crossed = false;
    const bool left = Until([&] {
        crossed = V(one, speed_H) > 0 && (V(one, bbox_left) >= width || (lastX > width / 2 && V(one, x) < width / 2));
        if (!crossed) {
            lastX = V(one, x);
            lastY = V(one, y);
        }
        return crossed || !Cinematic();
    }, kChainFrames);
    ASSERT_TRUE(left && crossed) << "the walk never left at the right edge" << Where();
    EXPECT_EQ(V(one, speed_V), -gravity) << "the walk past the edge was not held up" << Where();
    EXPECT_LT(V(one, y), lastY - gravity * 0.5) << "the walk past the edge did not rise against its fall" << Where();
    PlaysOutAndLeavesNothing();
}

// Both come over the left edge to the right side; the first walks left into
// the pocket's right side, which walks it right, over the right edge and
// round into the left side, which turns it back round over the left edge
// into the pocket to the finish.
TEST_F(WrapEdge, AWalkFromThePocketsRightSideGoesRoundBothEdgesToTheFinish) {
    LinkedAndWalkedAbout();
    if (HasFatalFailure()) return;
    BothOverTheLeftEdge();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Hold(kLeft, [&] { return Cinematic(); }, kWalkFrames)) << "the pocket's side never set off a walk"
                                                                       << Where();
    EXPECT_GT(V(One(), bbox_right), kPocketRight - 40) << Where();
    PlaysOutAndLeavesNothing();
}
