// Stage 59's third scenery change met in a cannon's flight, played by key
// presses from the room's start: the walker passes the first two changes on
// foot, jumps into the cannon that hangs at a jump's height left of the
// third, aimed right, and fires it. Flown into the third change, the player
// brings its set back with the rainbow and the faded far backgrounds and is
// carried 800 px down together with the camera, into the stage's lower
// part: it lands on the floor there, 800 px under the upper one, and walks
// on to the lower part's goal, which clears the stage. And the stage's two
// room warps, each jumped into, set the player down at its return point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/BonusWarpPlay.h"
#include "tests/game/rooms/KeyPlay.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The cases read no pixels: their frames run on the no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

constexpr int kLeft = 37, kRight = 39, kJump = 32;
constexpr int kWalkFrames = 900, kMoveFrames = 120;
// The third change (the rainbow's set), and the player's states: in a
// cannon, flown by it.
constexpr double kThirdChange = 100413;
constexpr double kInCannon = 7, kFlown = 8;
// How far the change carries a flown player and the camera down; the far
// backgrounds' opacity once it is met.
constexpr double kDrop = 800, kFaded = 0.66;
// The upper floor's top, and how far the landed player walks on.
constexpr double kFloorTop = 608, kWalkOn = 96;

class Stage59Flight : public gametest::StagePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    bool ChangeThere() { return IsTrue(F().Call(fn::instance_exists, Val(kThirdChange))); }
    double CameraY() { return V(First(a::oCamera), y); }
    bool ChangeThereNot() { return !ChangeThere(); }
    // The room's first instance of exactly that object, in play or not (the
    // stage manager takes what lies out of view out of play).
    static Val Placed(int32_t object) {
        for (CInstance* list : {CurrentRoom->activeHead, CurrentRoom->deactivatedHead}) {
            for (CInstance* inst = list; inst != nullptr; inst = inst->roomNext) {
                if (inst->objectIndex == object) return Val(double(inst->id));
            }
        }
        return Val(-4.0);
    }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    // The goal spring of the lower part, or -4 when there is none.
    Val LowerSpring() {
        for (const Val& s : All(a::oGoal_Spring)) {
            if (V(s, y) > kFloorTop + kDrop / 2) return s;
        }
        return Val(-4.0);
    }
    // Walks the player under the instance and jumps, until done holds;
    // empty when it did.
    std::string OnTo(const Val& target, const std::function<bool()>& done, int limit) {
        const Val player = P();
        int held = -1;
        for (int n = 0; n < limit && !done(); ++n) {
            const double dx = MidX(target) - MidX(player);
            Up(dx > 0 ? kLeft : kRight);
            if (std::abs(dx) > 4) Down(dx > 0 ? kRight : kLeft);
            else Up(dx > 0 ? kRight : kLeft);
            if (held < 0 && IsTrue(F().Of(player)[onGround]) && std::abs(dx) < 40) {
                Down(kJump);
                held = 0;
            } else if (held >= 0 && ++held > 30) {
                Up(kJump);
                if (IsTrue(F().Of(player)[onGround])) held = -1;
            }
            G().Frames(1);
        }
        for (int key : {kLeft, kRight, kJump}) Up(key);
        return done() ? "" : "the player never got onto it";
    }
};

TEST_F(Stage59Flight, AFlightFromTheCannonIntoTheThirdChangeCarriesThePlayerDownOntoTheLowerPartsFloor) {
    EnterAfresh(a::s59);
    const Val player = P();
    // Past the first two changes, to the foot of the cannon's post.
    Down(kRight);
    ASSERT_TRUE(Until([&] { return Exists(a::pCannon); }, kWalkFrames)) << "no cannon comes into play" << Where();
    const Val cannon = First(a::pCannon);
    EXPECT_EQ(V(cannon, fire_Direction_H), 1) << "the cannon does not aim right";
    EXPECT_EQ(V(cannon, fire_Direction_V), 0);
    const bool below = Until([&] { return V(player, bbox_right) >= V(cannon, bbox_left) - 4; }, kWalkFrames);
    Up(kRight);
    ASSERT_TRUE(below) << "the walk never reached the cannon" << Where();
    ASSERT_TRUE(ChangeThere()) << "the walker met the third change on foot";
    // Up into the cannon, and the shot.
    Down(kJump);
    const bool loaded = Until([&] { return V(player, state) == kInCannon; }, kMoveFrames);
    Up(kJump);
    ASSERT_TRUE(loaded) << "the jump did not take the player into the cannon" << Where();
    G().Frames(10);
    Down(kJump);
    const bool fired = Until([&] { return V(player, state) == kFlown; }, kMoveFrames);
    Up(kJump);
    ASSERT_TRUE(fired) << "the cannon did not fire" << Where();
    // The flight into the change: the frame it is met, the player is 800 px
    // lower than it flew, and the camera with it.
    double flownY = V(player, y), cameraY = CameraY();
    bool met = false;
    for (int n = 0; n < kMoveFrames && !met; ++n) {
        flownY = V(player, y);
        cameraY = CameraY();
        G().Frames(1);
        met = !ChangeThere();
    }
    ASSERT_TRUE(met) << "the flight never met the third change" << Where();
    EXPECT_EQ(V(player, y), flownY + kDrop) << "the flown player was not carried down";
    EXPECT_NEAR(CameraY(), cameraY + kDrop, kDrop / 10) << "the camera was not carried down";
    // The rainbow event stays above, out of the carried view.
    const Val rainbow = Placed(a::oEvent_s14_Raybow);
    ASSERT_NE(ToReal(rainbow), -4) << "no rainbow event";
    EXPECT_EQ(V(rainbow, includeRainbow), 1);
    for (int32_t far : {a::kBonusBackgroundSemiFar, a::kBonusBackgroundFar, a::kBonusBackgroundStatic}) {
        EXPECT_NEAR(V(Placed(far), image_alpha), kFaded, 1e-6) << "a far background is not faded";
    }
    // It falls onto the lower part's floor, alive, the camera with it.
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(player)[onGround]); }, kMoveFrames)) << "no landing" << Where();
    EXPECT_NEAR(V(player, bbox_bottom), kFloorTop + kDrop, 1) << "not on the lower floor";
    EXPECT_LT(V(player, y), ToReal(F().global[g::room_KillPlane])) << "the carried player is under the kill plane";
    EXPECT_EQ(V(player, isDead), 0);
    EXPECT_GT(CameraY(), kFloorTop) << "the camera stayed on the upper part";
    EXPECT_TRUE(ChangeThereNot()) << "the change came back";
    // Walking on by the arrows along the lower floor, then up onto the
    // lower goal's spring, which ends the stage.
    const Val spring = LowerSpring();
    ASSERT_TRUE(Alive(spring)) << "the lower part holds no goal";
    const double startX = V(player, x);
    Down(kRight);
    const bool walked = Until([&] { return V(player, x) >= startX + kWalkOn; }, kWalkFrames);
    Up(kRight);
    ASSERT_TRUE(walked) << "the walk along the lower floor stopped" << Where();
    EXPECT_NEAR(V(player, bbox_bottom), kFloorTop + kDrop, 1) << "the walker left the lower floor";
    EXPECT_GT(CameraY(), kFloorTop) << "the camera left the walker";
    EXPECT_EQ(V(player, isDead), 0);
    ASSERT_EQ(OnTo(spring, [&] { return G().Room() != a::s59; }, kWalkFrames * 3), "") << Where();
    EXPECT_GE(StageClear(59), 1) << "the lower goal did not clear the stage";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 59's two room warps lead back into the stage itself, each to the
// return point it names: a walk to under one and a jump take the player
// through it, and the stage starts again with the player set down at that
// point rather than at the stage's start.
class Stage59Warp : public gametest::BonusWarpPlay {
protected:
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
};

TEST_F(Stage59Warp, EachRoomWarpSetsThePlayerDownAtItsReturnPoint) {
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        EnterAfreshOnFoot(a::s59);
        if (HasFatalFailure()) return;
        std::vector<Val> warps;
        for (const Val& w : All(a::oRoomWarp)) warps.push_back(w);
        ASSERT_EQ(warps.size(), 2u) << "stage 59 does not hold its two room warps";
        std::sort(warps.begin(), warps.end(), [&](const Val& l, const Val& r) { return V(l, x) < V(r, x); });
        const Val warp = warps[size_t(which)];
        const Val back = F().Of(warp)[target_WarpBack];
        ASSERT_TRUE(Alive(back)) << "the warp names no return point";
        const double backX = V(back, x), startX = Of(x);
        ASSERT_GT(std::abs(backX - startX), 32) << "the return point lies at the stage's start";
        const Cover cover = IntoTheWarp(warp, a::s59);
        ASSERT_TRUE(cover.in) << "the jumps never took the player through the warp" << Where();
        ASSERT_TRUE(Until([&] { return !IsTrue(F().global[g::player_Warping]); }, 600)) << "the warp never ended" << Where();
        ASSERT_TRUE(Until([&] {
            return G().Room() == a::s59 && Exists(a::kPlayerOne) && !IsTrue(F().global[g::room_JustStarted]);
        }, 600)) << Where();
        EXPECT_NEAR(Of(x), backX, 16) << "the player was not set down at the warp's return point" << Where();
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

}  // namespace
