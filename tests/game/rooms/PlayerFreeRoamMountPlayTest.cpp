// Two players roaming free in stage 16, each on its own keyboard column. The
// first rides the Ziv out of the Hue statue; the second, left at the start,
// warps to it by its tag-team key and arrives on the mount behind it as its
// companion. Its own piggyback or tag-team key then hops it off the mount
// with the hop-off sound: it plays on its own again, and the first rides on.
#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kLeft = 37, kRight = 39, kJump = 32, kPiggyback = 88, kTagTeam = 67;
// The second player's column: A and D to walk, K to jump, L for the tag
// team, I for the piggyback.
constexpr int kSecondLeft = 65, kSecondRight = 68, kSecondJump = 75, kSecondTagTeam = 76, kSecondPiggyback = 73;
constexpr int kMoveFrames = 120;

class FreeRoamMount : public gametest::OwnGamePlay {
protected:
    void TearDown() override {
        for (int key : {kLeft, kRight, kJump, kPiggyback, kTagTeam, kSecondLeft, kSecondRight, kSecondJump,
                        kSecondTagTeam, kSecondPiggyback}) {
            IO_OnKeyUp(key, 0);
        }
        OwnGamePlay::TearDown();
    }
    std::string Where() { return PlayAt(m_errors); }
    Val One() { return First(a::kPlayerOne); }
    Val Two() { return First(a::kPlayerTwo); }
    std::string At(const Val& who) {
        return std::to_string(V(who, x)) + "," + std::to_string(V(who, y)) + " state " + std::to_string(V(who, state)) +
               " mount " + std::to_string(V(who, state_MOUNT_ID)) + " player " + std::to_string(V(who, isPlayer)) +
               " companion " + std::to_string(V(who, isCompanion));
    }
};

}  // namespace

TEST_F(FreeRoamMount, TheSecondRidingBehindHopsOffTheMountByItsOwnKey) {
    for (int key : {kSecondPiggyback, kSecondTagTeam}) {
        SCOPED_TRACE(key == kSecondPiggyback ? "by I, the piggyback key" : "by L, the tag-team key");
        ASSERT_EQ(BothRoamIn(a::s16), "") << Where();
        const Val one = One(), two = Two();
        ASSERT_EQ(RideTheStatuesHue(), "") << Where();
        ASSERT_EQ(V(one, state_MOUNT_ID), a::kZiv);
        G().Frames(30);
        ASSERT_TRUE(IsTrue(F().Of(two)[isPlayer])) << "the second does not play on its own" << At(two);
        IO_OnKeyDown(kSecondTagTeam, 0, false);
        G().Frames(6);
        IO_OnKeyUp(kSecondTagTeam, 0);
        const bool behind = Until([&] {
            return IsTrue(F().Of(two)[isCompanion]) && V(two, state_MOUNT_ID) == a::kZiv;
        }, 2 * kMoveFrames);
        ASSERT_TRUE(behind) << "the second's warp never brought it onto the mount" << At(two);
        ASSERT_FALSE(IsTrue(F().Of(two)[isPlayer])) << At(two);
        G().Frames(30);
        ASSERT_TRUE(IsTrue(F().Of(two)[isCompanion])) << "the second left the mount by itself" << At(two);

        IO_OnKeyDown(key, 0, false);
        bool heard = false;
        const bool off = Until([&] {
            heard = heard || gametest::Sounding(a::kSoundTurtleHopOff) || gametest::Sounding(a::kSoundDuckHopOff);
            return V(two, state_MOUNT_ID) != a::kZiv;
        }, 4);
        ASSERT_TRUE(off) << "the key did not take the second off the mount" << At(two);
        EXPECT_EQ(V(two, state_MOUNT_ID), -4) << At(two);
        EXPECT_TRUE(IsTrue(F().Of(two)[isPlayer])) << "the second does not play on its own again" << At(two);
        EXPECT_EQ(V(two, object_Direction), V(one, object_Direction)) << "the hop did not face as the rider";
        EXPECT_LT(V(two, speed_V), 0) << "no hop" << At(two);
        EXPECT_TRUE(heard) << "the hop off made no sound";
        G().Frames(10);
        IO_OnKeyUp(key, 0);
        EXPECT_FALSE(IsTrue(F().Of(two)[isCompanion])) << "the second still follows as a companion" << At(two);
        EXPECT_EQ(V(one, state_MOUNT_ID), a::kZiv) << "the first left the Ziv";
        EXPECT_TRUE(IsTrue(F().Of(one)[isPlayer]));
        G().Frames(30);
        EXPECT_EQ(V(two, state_MOUNT_ID), -4) << "the second got back on at once" << At(two);
        EXPECT_TRUE(IsTrue(F().Of(two)[onGround])) << "the hop never came down" << At(two);
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}
