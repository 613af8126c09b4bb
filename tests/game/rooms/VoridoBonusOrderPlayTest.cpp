// A Vorido ridden out of stage 38's second bonus room in a randomizer game,
// started as a player starts one (the walk into the first randomizer card,
// its seed row set by the arrows, its start row). The bonus order puts that
// room behind stage 30's warp: jumped into there, the pool's Vorido ridden,
// and the room left by the pause menu's exit, the rider comes back into
// stage 30, not 38, still on the Vorido, on land; the piggyback key, pressed
// with the arrow held, sets it down beside the Vorido, and it walks on, the
// Vorido left standing in stage 30.
#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/BonusWarpPlay.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// X takes the partner up, and gets a rider off its mount.
constexpr int kPiggyback = 88;
constexpr int kSettleFrames = 60, kMoveFrames = 90;

class VoridoBonusOrder : public gametest::BonusWarpJumps<gametest::OwnStagePlay> {
protected:
    void TearDown() override {
        Up(kPiggyback);
        BonusWarpJumps::TearDown();
    }
    std::string Name(const Val& room) { return Value_GetText(F().Call(fn::room_get_name, room).get()); }
    // The room whose place the bonus order gives the bonus room.
    Val InPlaceOf(int32_t bonus) {
        Val from = F().global[g::array_BonusID], to = F().global[g::array_BonusID_Shuffled];
        for (int k = 0, n = int(ToReal(F().Call(fn::array_length, from))); k < n; ++k) {
            if (Eq(to[k][0], Rm(bonus))) return from[k][0];
        }
        return Val(-4.0);
    }
};

TEST_F(VoridoBonusOrder, TheVoridoRiddenOutOfStage38sSecondBonusComesBackIntoTheStageTheOrderLedFrom) {
    ASSERT_EQ(IntoANewRandomizerGame(kWalkedSeed), "") << Where();
    ASSERT_TRUE(IsTrue(F().global[g::mode_Randomizer]));
    ASSERT_TRUE(IsTrue(F().global[g::option_Randomizer_Order_Bonuses])) << "the card's file keeps the bonus order";
    ASSERT_TRUE(Eq(InPlaceOf(a::s38b2), Rm(a::s30b1))) << "the seed puts stage 38's second bonus in place of "
                                                        << Name(InPlaceOf(a::s38b2));
    ASSERT_TRUE(G().Enter(a::s30)) << Where();
    G().Frames(kSettleFrames);
    const Val warp = WarpInto(a::s38b2);
    ASSERT_FALSE(Eq(warp, -4)) << "stage 30's warp does not lead into stage 38's second bonus" << Where();
    ASSERT_TRUE(IntoTheWarp(warp, a::s38b2).in) << "the jumps never took the player through the warp" << Where();
    RideTheVoridoInThePool();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(OutByThePauseMenu(a::s30)) << "the pause menu's exit did not lead back to stage 30" << Where();

    // Back in stage 30 as a Vorido's rider: the mount is the rider's form,
    // and no Vorido stands free in the stage.
    ASSERT_TRUE(Until([&] { return !IsTrue(F().global[g::room_JustStarted]) && TakesInput() && OnGround(); },
                      4 * kSettleFrames))
        << Where();
    EXPECT_EQ(Of(state_MOUNT_ID), a::oVorido) << "the Vorido did not come along" << Where();
    EXPECT_EQ(ToReal(F().global[g::player_MountID][0][0]), a::oVorido) << "the ride's record was cleared";
    EXPECT_FALSE(Exists(a::oVorido)) << "a free Vorido stands in stage 30";

    // The piggyback key takes the rider off, with the arrow held, so that
    // the hop off comes down beside the Vorido, not back onto it: the Vorido
    // stands free where it rode, and the player walks on, on foot.
    const double rodeAt = Of(x);
    Down(kRightKey);
    Down(kPiggyback);
    const bool off = Until([&] { return Of(state_MOUNT_ID) == -4; }, kMoveFrames);
    Up(kPiggyback);
    ASSERT_TRUE(off) << "the piggyback key never took the rider off" << Where();
    ASSERT_TRUE(Exists(a::oVorido)) << "the Vorido was not set down";
    const Val vorido = First(a::oVorido);
    EXPECT_NEAR(V(vorido, x), rodeAt, 1);
    const bool walked = Until([&] { return OnGround() && Of(bbox_left) > V(vorido, bbox_right) + 16; }, 2 * kMoveFrames);
    Up(kRightKey);
    EXPECT_TRUE(walked) << "the player did not walk on past the Vorido" << Where();
    EXPECT_EQ(Of(state_MOUNT_ID), -4) << "the player got back on the Vorido" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
