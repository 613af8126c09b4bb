// Stage 59's third scenery change met in a cannon's flight, played by key
// presses from the room's start: the walker passes the first two changes on
// foot, jumps into the cannon that hangs at a jump's height left of the
// third, aimed right, and fires it. Flown into the third change, the player
// brings its set back with the rainbow and the faded far backgrounds and is
// carried 800 px down together with the camera. The stand-in room ends
// 720 px down, so the carried player is lost under it and the stage starts
// again, the change back in its place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The cases read no pixels: their frames run on the no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

constexpr int kRight = 39, kJump = 32;
constexpr int kWalkFrames = 900, kMoveFrames = 120, kRestartFrames = 600;
// The third change (the rainbow's set), and the player's states: in a
// cannon, flown by it.
constexpr double kThirdChange = 100413;
constexpr double kInCannon = 7, kFlown = 8;
// How far the change carries a flown player and the camera down; the far
// backgrounds' opacity once it is met.
constexpr double kDrop = 800, kFaded = 0.66;

class Stage59Flight : public gametest::StagePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    bool ChangeThere() { return IsTrue(F().Call(fn::instance_exists, Val(kThirdChange))); }
    double CameraY() { return V(First(a::oCamera), y); }
};

TEST_F(Stage59Flight, AFlightFromTheCannonIntoTheThirdChangeCarriesThePlayerAndTheCameraDown) {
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
    ASSERT_TRUE(Exists(a::oEvent_s14_Raybow)) << "no rainbow event";
    EXPECT_EQ(V(First(a::oEvent_s14_Raybow), includeRainbow), 1);
    for (int32_t far : {a::kBonusBackgroundSemiFar, a::kBonusBackgroundFar, a::kBonusBackgroundStatic}) {
        EXPECT_NEAR(V(First(far), image_alpha), kFaded, 1e-6) << "a far background is not faded";
    }
    // Under the room's bottom the player is lost, and the stage starts again
    // with the change in its place.
    EXPECT_GT(V(player, y), ToReal(F().global[g::room_KillPlane]));
    ASSERT_TRUE(Until([&] { return ChangeThere(); }, kRestartFrames)) << "the stage did not start again" << Where();
    EXPECT_EQ(G().Room(), a::s59);
    EXPECT_EQ(V(P(), isDead), 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
