// Stage 22's three bonus warps, each jumped into from the floor: each leads
// into its own bonus room, the lit warp that carries the cloud coin into
// the third.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames draw on Mesa's no-op driver. Set before
// main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kRight = 39, kLeft = 37;
constexpr int kJumpFrames = 900;

class Stage22Warps : public gametest::StagePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    // The stage's warp whose players come back to the return point.
    Val WarpBackTo(double returnPoint) {
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oBonus_Warp)))); k < n; ++k) {
            const Val w = F().Call(fn::instance_find, Obj(a::oBonus_Warp), k);
            if (ToReal(F().Of(w)[target_WarpBack]) == returnPoint) return w;
        }
        return Val(-4.0);
    }
    // A walk along the floor (under the warps before it) to below the warp,
    // then jumps steered at it until the room changes.
    bool JumpInto(const Val& warp) {
        const int32_t from = G().Room();
        const double middle = (V(warp, bbox_left) + V(warp, bbox_right)) / 2;
        const int toward = Of(x) < middle ? kRight : kLeft;
        Down(toward);
        Until([&] { return std::abs(Of(x) - middle) < 6; }, kJumpFrames);
        Up(toward);
        return JumpSteeredAt(warp, [&] { return G().Room() != from; }, kJumpFrames);
    }
};

TEST_F(Stage22Warps, EachWarpLeadsIntoItsOwnBonusRoom) {
    struct Row {
        double returnPoint;
        int32_t room;
        bool lit;
    };
    for (const Row& row : {Row{130752, a::s22b2, false}, Row{130739, a::s22b3, true}, Row{130767, a::s22b1, false}}) {
        SCOPED_TRACE("the warp back to " + std::to_string(int(row.returnPoint)));
        EnterAfreshOnFoot(a::s22);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, 120)) << Where();
        const Val warp = WarpBackTo(row.returnPoint);
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, warp))) << "stage 22 has no such warp";
        EXPECT_EQ(IsTrue(F().Of(warp)[drawSpotlight]), row.lit);
        EXPECT_EQ(Eq(F().Of(warp)[hasCoin], Obj(a::oCloudCoin)), row.lit);
        ASSERT_TRUE(JumpInto(warp)) << "the jumps never took the player through the warp" << Where();
        EXPECT_EQ(G().Room(), row.room) << Where();
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
