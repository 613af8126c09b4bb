// Stage 28's magma well and a dead player, in a game of its own: the walker
// runs the stage from its start and crosses the sinking block before the
// well, jumps over the well and, standing past it, presses the restart a
// settings file binds; the body drifts back onto the well, which a dead
// player leaves dormant; the living touch that follows sets it off.
#include <gtest/gtest.h>

#include <cstdlib>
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

constexpr int kRight = 39;
// The settings a player holds with the restart bound to R (kRestartKey), as
// the controls page stores it.
const char* const kRestartSettings = R"([{"controls_Restart":"82|-1|-1|-1"}])";

// A game of its own, on a fresh save area, so that no stage event of an
// earlier case holds when it goes straight into stage 28.
class MagmaWellFreshGame : public gametest::OwnGamePlay {
protected:
    static constexpr int kLeft = 37, kJump = 32;
    void TearDown() override {
        for (int key : {kLeft, kRight, kJump, kRestartKey}) IO_OnKeyUp(key, 0);
        OwnGamePlay::TearDown();
    }
    Val P() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    std::string Where() { return PlayAt(m_errors); }
    bool Touches(const Val& inst, const Val& well) {
        return V(inst, bbox_right) >= V(well, bbox_left) && V(inst, bbox_left) <= V(well, bbox_right) &&
               V(inst, bbox_bottom) >= V(well, bbox_top) && V(inst, bbox_top) <= V(well, bbox_bottom);
    }
};

// The walker runs the stage from its start, jumping each charge of the
// chaser that comes near from behind, and crosses the sinking block, which
// lets the well react. A jump carries the walker over the well, and the
// restart pressed where it lands kills it there: the body drifts back and
// falls onto the well. While the dead body alone touches it the well stays
// dormant; the one-character game's hidden partner, which follows the body a
// frame behind and is alive, is the next living touch, and that sets it off.
TEST_F(MagmaWellFreshGame, ADeadBodyOnTheWellLeavesItDormantTillTheNextLivingTouch) {
    constexpr double kGuard = 133350;
    constexpr int kHop = 14;
    // The jump over the well starts this far short of it.
    constexpr double kRunUp = 40;
    Start({{"Settings.config", kRestartSettings}});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(IntoStage(a::s28, 600)) << "the player never stood in stage 28" << Where();
    const Val well = First(a::oEvent_s28_ZudozIell), guard(kGuard), partner = First(a::kPlayerTwo);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, guard))) << "the sinking block is not in play";
    ASSERT_FALSE(IsTrue(F().Of(partner)[isPlayer])) << "the game is not played by one character";
    IO_OnKeyDown(kRight, 0, false);
    int held = 0;
    double chaserWas = -1;
    const bool onTheBlock = Until([&] {
        if (held > 0 && --held == 0) IO_OnKeyUp(kJump, 0);
        const double cx = Exists(a::kEdgeCharger) ? V(First(a::kEdgeCharger), x) : -1, closing = cx - chaserWas;
        chaserWas = cx;
        if (held == 0 && cx >= 0 && Of(x) - cx > 0 && Of(x) - cx < 70 && closing > 4 && IsTrue(F().Of(P())[onGround])) {
            IO_OnKeyDown(kJump, 0, false);
            held = kHop;
        }
        return V(guard, isActive) == 1 || Of(isDead) != 0;
    }, 1500);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(onTheBlock && Of(isDead) == 0) << "the walk never crossed the sinking block" << Where();
    ASSERT_EQ(V(well, isActive), 0);
    // On to a jump short of the well, over it with the arrow still held, and
    // the restart pressed once the walker stands past it.
    ASSERT_TRUE(Until([&] { return Of(bbox_right) >= V(well, bbox_left) - kRunUp || Of(isDead) != 0; }, 200));
    ASSERT_EQ(Of(isDead), 0) << "the walker died short of the well" << Where();
    IO_OnKeyDown(kJump, 0, false);
    G().Frames(kHop);
    IO_OnKeyUp(kJump, 0);
    const bool past = Until([&] {
        return (IsTrue(F().Of(P())[onGround]) && Of(bbox_left) > V(well, bbox_right)) || Of(isDead) != 0 ||
               V(well, isActive) == 1;
    }, 120);
    ASSERT_TRUE(past && Of(isDead) == 0) << "the jump over the well never came down past it" << Where();
    IO_OnKeyDown(kRestartKey, 0, false);
    const bool killed = Until([&] { return Of(isDead) != 0 || V(well, isActive) == 1; }, 10);
    IO_OnKeyUp(kRestartKey, 0);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(killed && Of(isDead) != 0) << "the restart did not kill the walker" << Where();
    ASSERT_EQ(V(well, isActive), 0) << "the jump touched the well";
    ASSERT_GT(Of(bbox_left), V(well, bbox_right)) << "the walker died on the well" << Where();
    int alone = 0;
    const bool off = Until([&] {
        const bool bodyAlone = Touches(P(), well) && !Touches(partner, well);
        if (V(well, isActive) == 1) return true;
        if (bodyAlone) ++alone;
        return false;
    }, 120);
    EXPECT_GT(alone, 0) << "the body never lay on the well alone" << Where();
    ASSERT_TRUE(off) << "no living touch set the well off" << Where();
    EXPECT_TRUE(Touches(partner, well) && Of(isDead) != 0) << "the well went off but not on the hidden partner's touch";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
