// Stage 35's twister met by a thrown partner, in a party game played by key
// presses: the lead, stopped short of the twister, takes the turtle up on
// its back, jumps and throws it at the jump's height into the twister. The
// twister takes the thrown partner as it comes: it turns the throw back to
// the twister's own push, holds the partner in its band and lifts it, but
// leaves it in its throw, unlike a caught player, whom it knocks into its
// own state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"
#include "tests/game/rooms/ThrowerRide.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

// The state a twister knocks a caught player into.
constexpr double kCaught = 16;

class TwisterThrow : public gametest::ThrowerRidePlay {
protected:
    std::string Where(const Val& who) {
        return PlayAt(m_errors) + ", at " + std::to_string(V(who, x)) + "," + std::to_string(V(who, y)) + " in state " +
               std::to_string(V(who, state));
    }
};

// The lead stops 70 px short of the twister, which hangs over the floor
// above a walker's head, takes the turtle up and jumps; rising past the
// twister's foot, it throws. The turtle, thrown on ahead, comes into the
// twister: on that frame its throw is turned back to the twister's push,
// its height is brought into the twister's band and it is lifted a pixel a
// frame; it stays thrown, in its throw's state, the lead still throwing.
TEST_F(TwisterThrow, TheTwisterTurnsAThrownPartnerBackWithItsPushAndLeavesItThrown) {
    EnterAfreshOnFoot(a::s35);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oTwister)) << "stage 35 holds no twister";
    const Val twister = First(a::oTwister), lead = P(), turtle = Partner();
    ASSERT_TRUE(IsTrue(F().Of(turtle)[isCompanion])) << "the turtle is not the partner";
    ASSERT_LT(V(twister, bbox_bottom), Of(bbox_top)) << "the twister reaches down to a walker";

    Down(kRight);
    const bool near = Until([&] { return Of(bbox_right) >= V(twister, bbox_left) - 70; }, kWalkFrames);
    Up(kRight);
    ASSERT_TRUE(near && Until([&] { return Of(speed_H) == 0 && OnGround(); }, kMoveFrames))
        << "the walk never stopped short of the twister" << Where(lead);
    ASSERT_TRUE(TakeUpThePartner()) << "the turtle was not taken up" << Where(lead);
    // Up past the twister's foot, then the throw.
    Down(kJump);
    const bool risen = Until([&] { return Of(bbox_bottom) < V(twister, bbox_bottom) + 10; }, kMoveFrames);
    Down(kAttack);
    G().Frames(2);
    Up(kAttack);
    Up(kJump);
    ASSERT_TRUE(risen) << "the jump never rose to the twister's foot" << Where(lead);
    ASSERT_TRUE(Until([&] { return V(turtle, speed_H) > 1; }, kMoveFrames)) << "the throw never sent the turtle on" << Where(turtle);

    // Into the twister: the first frame its throw is turned back.
    const bool turned = Until([&] { return V(turtle, speed_H) < 0; }, kMoveFrames);
    ASSERT_TRUE(turned) << "the thrown turtle never met the twister" << Where(turtle);
    EXPECT_NEAR(V(turtle, speed_H), V(twister, push_H), 0.1) << "the twister's push did not turn the throw back";
    EXPECT_LT(V(turtle, speed_V), 0) << "the twister did not lift the thrown turtle";
    EXPECT_GE(V(turtle, y), V(twister, rHT)) << "the thrown turtle was not brought into the band";
    EXPECT_LE(V(turtle, y), V(twister, rHB)) << "the thrown turtle was not brought into the band";
    EXPECT_EQ(V(turtle, state), kThrown) << "the twister knocked the thrown turtle out of its throw";
    EXPECT_NE(V(turtle, state), kCaught);
    EXPECT_GT(V(lead, substate_THROW_PLAYER), 0) << "the throw ended at the twister";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
