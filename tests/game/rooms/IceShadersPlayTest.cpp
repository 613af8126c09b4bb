// Stage 23's ice map follows the video options' shader switch: met in play,
// the switch worked by the keyboard in the pause menu.
#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The ice map follows the video page's shader switch: a player in stage 23
// who switches the shaders off in the pause menu's options sees the iced
// floor stop reflecting, its surface freed; switched on again, the stage
// makes a new surface and reflects again.
class IceShadersPlay : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    bool SurfaceHeld() {
        const Val stage = First(a::oStage);
        return IsTrue(F().Call(fn::surface_exists, F().Of(stage)[surface_Ice]));
    }
    // The pause menu opened by Escape, the options row, the video page and
    // its shader switch flipped by Return; then the menu closed by Escape
    // and the stage taking input again. Whether every step came.
    bool ShadersFlipped() {
        constexpr int kEscapeKey = 27;
        constexpr int kOptionsRow = 131, kVideoPage = 170, kShadersRow = 196;
        for (int tries = 0; tries < 10 && !Exists(a::oMenu); ++tries) Press(kEscapeKey);
        if (!Until([&] { return MenuTakesInput(); }, 60)) return false;
        if (!ChooseByKeys(kOptionsRow) || !ChooseByKeys(kVideoPage) || !ChooseByKeys(kShadersRow)) return false;
        for (int n = 0; n < 6 && Exists(a::oMenu); ++n) Press(kEscapeKey);
        return Until([&] { return TakesInput(); }, 120);
    }
};

TEST_F(IceShadersPlay, SwitchingTheShadersOffFreesTheIceMapAndOnMakesItAgain) {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(IntoStage(a::s23, 240)) << "the player never stood in stage 23" << Where();
    const Val stage = First(a::oStage);
    ASSERT_TRUE(Until([&] { return V(stage, draw) == 1 && SurfaceHeld(); }, 60))
        << "the iced floor made no ice map" << Where();
    ASSERT_TRUE(ShadersFlipped()) << "the shader switch was not reached by the keys" << Where();
    EXPECT_EQ(ToReal(F().global[g::option_Gameplay_Shaders]), 0) << Where();
    EXPECT_TRUE(Until([&] { return V(stage, draw) == 0 && !SurfaceHeld(); }, 10))
        << "the ice map was kept with the shaders off" << Where();
    G().Frames(30);
    EXPECT_FALSE(SurfaceHeld()) << "a surface came back with the shaders off" << Where();
    ASSERT_TRUE(ShadersFlipped()) << "the shader switch was not reached again" << Where();
    EXPECT_EQ(ToReal(F().global[g::option_Gameplay_Shaders]), 1) << Where();
    EXPECT_TRUE(Until([&] { return V(stage, draw) == 1 && SurfaceHeld(); }, 30))
        << "the ice map did not come back with the shaders on" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
