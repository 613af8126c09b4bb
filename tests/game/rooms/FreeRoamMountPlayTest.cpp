// Two players roaming free on one keyboard enter stage 46, which turns the
// players into the Vorido, or stage 49, which turns them into the Rirar. The
// stage's mount goes to the player the transformation visits first, the
// second; the first becomes its companion, riding hidden on the same mount. Its own keys still reach it, but while the
// transformation holds they take it off the mount neither by the piggyback
// nor by the tag-team key, and the second's keys steer the mount with both.
#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"
#include "tests/game/rooms/PairWalk.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kPiggyback = 88, kTagTeam = 67, kSecondRight = 68;

class FreeRoamMount : public gametest::PairWalk {
protected:
    void TearDown() override {
        for (int key : {kPiggyback, kTagTeam, kSecondRight}) IO_OnKeyUp(key, 0);
        PairWalk::TearDown();
    }
    std::string Roles(const Val& who) {
        return " x " + std::to_string(V(who, x)) + " player " + std::to_string(V(who, isPlayer)) + " companion " +
               std::to_string(V(who, isCompanion)) + " visible " + std::to_string(V(who, visible)) + " mount " +
               std::to_string(V(who, state_MOUNT_ID)) + Where();
    }
    // The first rides hidden behind the second on its mount.
    bool RidesBehind(const Val& one, const Val& two, double mount) {
        return IsTrue(F().Of(one)[isCompanion]) && !IsTrue(F().Of(one)[isPlayer]) && !IsTrue(F().Of(one)[visible]) &&
               V(one, state_MOUNT_ID) == mount && IsTrue(F().Of(two)[isPlayer]) && V(two, state_MOUNT_ID) == mount;
    }
};

}  // namespace

TEST_F(FreeRoamMount, TheFirstRidesBehindTheSecondOnTheStagesMountAndItsKeysDoNotTakeItOff) {
    struct Stage {
        int32_t room;
        double mount;
        const char* name;
    };
    const Stage stages[] = {{a::s46, a::oVorido, "stage 46, the Vorido"}, {a::s49, a::kRirar, "stage 49, the Rirar"}};
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.name);
        BothRoamingIn(stage.room);
        if (HasFatalFailure()) return;
        const Val one = One(), two = Two();
        ASSERT_TRUE(IsTrue(F().Of(two)[isMultiplayer_FreeRoam])) << "the players do not roam free" << Roles(two);
        ASSERT_TRUE(IsTrue(F().Of(one)[mountTransformation])) << "the stage did not transform them" << Roles(one);
        ASSERT_TRUE(RidesBehind(one, two, stage.mount)) << "one" << Roles(one) << "\ntwo" << Roles(two);

        for (int key : {kPiggyback, kTagTeam}) {
            SCOPED_TRACE(key == kPiggyback ? "X, the piggyback key" : "C, the tag-team key");
            IO_OnKeyDown(key, 0, false);
            G().Frames(1);
            const double read = key == kPiggyback ? V(one, act_Piggyback) : V(one, act_TagTeam);
            G().Frames(6);
            IO_OnKeyUp(key, 0);
            EXPECT_EQ(read, 1) << "the first's key did not reach it" << Roles(one);
            G().Frames(30);
            EXPECT_TRUE(RidesBehind(one, two, stage.mount)) << "the key took the first off the mount" << Roles(one);
        }

        const double from = V(two, x);
        IO_OnKeyDown(kSecondRight, 0, false);
        G().Frames(90);
        IO_OnKeyUp(kSecondRight, 0);
        EXPECT_GT(V(two, x), from + 20) << "the second's keys did not steer the mount" << Roles(two);
        EXPECT_NEAR(V(one, x), V(two, x), 4) << "the first did not ride along" << Roles(one);
        EXPECT_TRUE(RidesBehind(one, two, stage.mount)) << Roles(one);
    }
}
