// Two players roaming free in stage 39's second bonus room, each on the Hue
// let out of a statue of its own, shoot their tongues into each other.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "runner/code/Code_Code.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

// The keys of the default controls: the first column's right arrow and
// attack (Z), the second column's A and D to walk, K to jump and J to attack.
constexpr int kRight = 39, kAttack = 90;
constexpr int kSecondLeft = 65, kSecondRight = 68, kSecondJump = 75, kSecondAttack = 74;

// Times the compiled routine has run in this process.
uint32_t Runs(const char* routine) {
    const CompiledCodeRow* row = CompiledCode_Find(routine);
    return row != nullptr && row->runs != nullptr ? *row->runs : 0;
}

class HueTongues : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    // Both characters, from the first map into the room.
    void BothInto(int32_t room) {
        const std::string both = ProgressSave({61}, "0|1", 1, 61);
        ASSERT_FALSE(both.empty());
        ASSERT_EQ(OnTheFirstMap(WithEntries(both, "game_Events", {{0, "2"}})), "") << Where();
        ASSERT_TRUE(G().Enter(room));
        G().Frames(60);
    }
};

// Two players roaming free in stage 39's second bonus room: the first rides
// the Hue of the nearer statue, the second walks on past it to the other
// statue and rides that one's Hue. Turned to each other, a little apart,
// both attack at once: the tongues meet half way and each latches onto the
// other as onto a flower, starting back at once, and its rider is reeled
// in towards the other; once the tongues are back, both still ride.
TEST_F(HueTongues, TwoPlayersOnHuesShootTheirTonguesIntoEachOther) {
    BothInto(a::s39b2);
    if (HasFatalFailure()) return;
    ASSERT_EQ(TwoPlayersSwitchedOn(), "") << Where();
    G().Frames(30);
    const Val first = First(a::kPlayerOne), second = First(a::kPlayerTwo);
    ASSERT_TRUE(IsTrue(F().Of(second)[isMultiplayer_FreeRoam])) << "the two players do not roam free" << Where();
    ASSERT_EQ(RideTheStatuesHue(), "") << Where();

    Val statue(-4);
    for (const Val& each : All(a::oHelperStatue_Hue)) {
        if (V(each, x) > V(first, x) + 32) statue = each;
    }
    ASSERT_GE(ToReal(statue), 0) << "no second Hue statue beyond the first rider";
    IO_OnKeyDown(kSecondRight, 0, false);
    const bool bumped = Until([&] { return V(statue, collisionSuccess) != -4; }, 400);
    IO_OnKeyUp(kSecondRight, 0);
    ASSERT_TRUE(bumped) << "the second player never bumped the second statue" << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::kZiv) && IsTrue(F().Of(First(a::kZiv))[onGround]); }, 400))
        << "the second statue let no creature out" << Where();
    IO_OnKeyDown(kSecondJump, 0, false);
    const bool mounted = Until([&] { return V(second, state_MOUNT_ID) == a::kZiv; }, 120);
    IO_OnKeyUp(kSecondJump, 0);
    ASSERT_TRUE(mounted) << "the second player's jump never landed on its creature" << Where();
    ASSERT_EQ(V(first, state_MOUNT_ID), a::kZiv) << "the first player no longer rides";

    // Turned to each other, within the reach of two tongues.
    IO_OnKeyDown(kSecondLeft, 0, false);
    G().Frames(3);
    IO_OnKeyUp(kSecondLeft, 0);
    IO_OnKeyDown(kRight, 0, false);
    const bool near = Until([&] { return V(second, x) - V(first, x) < 100; }, 200);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(near) << "the first rider never came near the second" << Where();
    G().Frames(20);
    ASSERT_EQ(V(first, object_Direction), 1);
    ASSERT_EQ(V(second, object_Direction), -1) << "the second rider does not face the first";

    const uint32_t before = Runs("kwl_Object_oHueTongue_Collision_oHueTongue");
    IO_OnKeyDown(kAttack, 0, false);
    IO_OnKeyDown(kSecondAttack, 0, false);
    const bool touched = Until([&] { return Runs("kwl_Object_oHueTongue_Collision_oHueTongue") > before; }, 20);
    IO_OnKeyUp(kAttack, 0);
    IO_OnKeyUp(kSecondAttack, 0);
    ASSERT_TRUE(touched) << "the tongues never touched" << Where();
    const Val firstTongue = F().Of(first)[tracker_HueTongue], secondTongue = F().Of(second)[tracker_HueTongue];
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, firstTongue)) && IsTrue(F().Call(fn::instance_exists, secondTongue)))
        << "a rider has no tongue out";
    EXPECT_EQ(V(firstTongue, flower), ToReal(secondTongue)) << "the first tongue did not latch onto the second";
    EXPECT_EQ(V(secondTongue, flower), ToReal(firstTongue)) << "the second tongue did not latch onto the first";
    EXPECT_EQ(V(first, substate_ATTACK), 1);
    EXPECT_EQ(V(second, substate_ATTACK), 1);
    EXPECT_LT(V(firstTongue, tongueDirection), 0) << "the first tongue did not start back";
    EXPECT_LT(V(secondTongue, tongueDirection), 0) << "the second tongue did not start back";

    // Each tongue is pulled to the other and its rider with it.
    const double apart = V(second, x) - V(first, x);
    const double firstY = V(first, y), secondY = V(second, y);
    const bool met = Until([&] { return std::abs(V(firstTongue, x) - V(secondTongue, x)) <= 1; }, 30);
    EXPECT_TRUE(met) << "the tongues never came together" << Where();
    // A tongue is no flower: once they meet, neither takes the flower's sprite
    // and no rider is hung below the other's tongue.
    for (int i = 0; i < 6 && Exists(a::oHueTongue); ++i) {
        for (const Val tongue : {firstTongue, secondTongue})
            if (IsTrue(F().Call(fn::instance_exists, tongue)))
                EXPECT_NE(V(tongue, sprite_index), a::kSpriteFlowerTarget) << "a tongue turned into a flower";
        EXPECT_NEAR(V(first, y), firstY, 1) << "the first rider was hung below a tongue";
        EXPECT_NEAR(V(second, y), secondY, 1) << "the second rider was hung below a tongue";
        G().Frames(1);
    }
    EXPECT_LT(V(second, x) - V(first, x), apart - 10) << "the riders were not reeled in";
    EXPECT_TRUE(Until([&] { return !Exists(a::oHueTongue); }, 60)) << "the tongues never went back" << Where();
    EXPECT_EQ(V(first, substate_ATTACK), 0);
    EXPECT_EQ(V(second, substate_ATTACK), 0);
    EXPECT_EQ(V(first, state_MOUNT_ID), a::kZiv);
    EXPECT_EQ(V(second, state_MOUNT_ID), a::kZiv);
    EXPECT_EQ(G().Errors(m_errors), "");
}


}  // namespace
