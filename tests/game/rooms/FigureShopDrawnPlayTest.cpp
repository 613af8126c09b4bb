// The action-figure shop read back from the frames drawn: a file whose
// first moth hut is paid, with coins, resumed on the first map and taken to
// the arcade hub, where the figure spot opens the gallery. In the shop a
// figure not yet bought shows the price's coin icon by its price, and once
// bought it shows none; the figure whose pose has layers of its own shows
// them drawn over it.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/DrawnFrames.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using drawtest::Shown;
using kwl::Val;

// The default controls: the arrows walk and move the cursor, up uses the
// figure spot, Space confirms.
constexpr int kUp = 38, kRight = 39, kJump = 32;
constexpr int kSettleFrames = 30, kSlideFrames = 40, kPayFrames = 600;
// The gallery's shop depth and a bought figure's state.
constexpr double kShop = 1, kBought = 1;
// A stand-in sprite is 16 pixels square, drawn from its top-left corner; the
// box read round it.
constexpr double kSize = 16, kAround = 2;

class FigureShopDrawn : public drawtest::DrawnFrames<gametest::OwnGamePlay> {
protected:
    std::string Where() { return PlayAt(m_errors); }
    Val Sprite(int32_t index) { return Val(kwl::Frame::AssetRef(REF_SPRITE, index)); }
    // Pixels of the sprite's colour in the GUI box of a stand-in of that
    // sprite drawn at (x, y) with the scales.
    int Covered(const Shown& shown, int32_t sprite, double x, double y, double sx = 1, double sy = 1) {
        const double left = std::min(x, x + kSize * sx), right = std::max(x, x + kSize * sx);
        const double top = std::min(y, y + kSize * sy), bottom = std::max(y, y + kSize * sy);
        return shown.Count(Colour(Sprite(sprite), 0), shown.viewX + left - kAround, shown.viewY + top - kAround,
                           shown.viewX + right + kAround, shown.viewY + bottom + kAround);
    }
    // A file whose first moth hut is paid, which puts the first figures on
    // show, with 500 coins: the gallery opened at the hub's figure spot and
    // its shop entered, the frames drawn from the page's opening on. No
    // instance when a step did not come (the failure added).
    Val IntoTheShop() {
        const Val none(-4.0);
        const std::string progress = ProgressSave({61}, "0|-1", 1, 1);
        std::string huts;
        if (!Member(progress, "arcade_Huts", huts)) return ADD_FAILURE() << "the record holds no moth huts", none;
        const std::string save =
            With(With(progress, "arcade_Huts", "5" + huts.substr(huts.find('|'))), "coins_Star", "500");
        const std::string map = OnTheFirstMap(save);
        if (!map.empty()) return ADD_FAILURE() << map << Where(), none;
        if (!G().Enter(a::m0)) return ADD_FAILURE() << "the hub was not entered" << Where(), none;
        G().Frames(2 * kSettleFrames);
        if (!WalkOnto(First(a::oEvent_Arcade_ActionFigures))) {
            return ADD_FAILURE() << "the figure spot stands where no walk meets it" << Where(), none;
        }
        m_drawing.emplace();
        Press(kUp);
        if (!Exists(a::oMenu)) return ADD_FAILURE() << "up opened no menu" << Where(), none;
        const Val menu = First(a::oMenu);
        if (!Until([&] { return V(menu, menuActive) > 2; }, kSettleFrames)) {
            return ADD_FAILURE() << "the page took no input" << Where(), none;
        }
        Press(kJump);
        if (V(menu, menuDepth) != kShop) return ADD_FAILURE() << "the confirm opened no shop" << Where(), none;
        G().Frames(kSlideFrames);
        return menu;
    }
    double State(double figure) { return ToReal(F().global[g::array_ActionFigures][figure]); }
    // The frames are drawn while it lives.
    std::optional<gametest::Drawing> m_drawing;
};

// The first figure on show, not yet bought: the shop information draws the
// coin icon at the price's place. Bought, the same figure's information
// draws no coin there.
TEST_F(FigureShopDrawn, AFigureNotYetBoughtShowsThePricesCoinIconAndOnceBoughtShowsNone) {
    const Val menu = IntoTheShop();
    if (HasFailure()) return;
    const double figure = V(menu, actionfiguresValue);
    ASSERT_EQ(State(figure), 0) << "the shop's first figure is no figure for sale";
    const auto coin = [&](const Shown& shown) {
        return Covered(shown, a::kSpriteStarCoin, ToReal(F().Of(menu)[coordShift][2][3][0]),
                       ToReal(F().Of(menu)[coordShift][2][3][1]));
    };
    const Shown unbought = DrawnFrame();
    ASSERT_FALSE(unbought.pixels.empty()) << "no frame was read back";
    EXPECT_GE(coin(unbought), int(kSize * kSize / 2)) << "no coin icon by the unbought figure's price" << Where();

    Press(kJump);
    Press(kJump);
    ASSERT_EQ(State(figure), kBought) << "the figure was not bought" << Where();
    ASSERT_TRUE(Until([&] { return V(menu, starSteal) == 0 && V(menu, menuDepth) == kShop; }, kPayFrames))
        << "the price was never paid" << Where();
    G().Frames(kSettleFrames);
    const Shown bought = DrawnFrame();
    ASSERT_FALSE(bought.pixels.empty()) << "no frame was read back";
    EXPECT_EQ(coin(bought), 0) << "the bought figure still shows the price's coin icon" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Along the shop's first row to the figure whose pose carries two layers of
// its own: both are laid over the figure at its place, the second drawn
// last, on top, where the first figure shows no such layer.
TEST_F(FigureShopDrawn, TheFigureWhosePoseHasLayersShowsThemDrawnOverIt) {
    const Val menu = IntoTheShop();
    if (HasFailure()) return;
    const auto shown = [&] { return ToReal(F().Of(menu)[coordShift][2][4][2]); };
    const double pose = ToReal(Sprite(a::kSpriteFigure2Pose1));
    const auto top = [&](const Shown& frame) {
        return Covered(frame, a::kSpriteFigure2Pose1Layer2, V(menu, drawOffset_X2), V(menu, drawOffset_Y2),
                       V(menu, actionfiguresCharacterScaleX), V(menu, actionfiguresCharacterScaleY));
    };
    ASSERT_NE(shown(), pose) << "the shop opens on the figure with layers";
    const Shown plain = DrawnFrame();
    ASSERT_FALSE(plain.pixels.empty()) << "no frame was read back";
    EXPECT_EQ(top(plain), 0) << "a layer is drawn over a figure that has none";

    for (int n = 0; n < 8 && shown() != pose; ++n) Press(kRight);
    ASSERT_EQ(shown(), pose) << "the shop's first row holds no figure whose pose has layers" << Where();
    ASSERT_EQ(State(V(menu, actionfiguresValue)), 0) << "the figure is no figure for sale";
    G().Frames(kSettleFrames);
    EXPECT_EQ(ToReal(F().Of(menu)[actionfiguresCharacterLayers][0][2]),
              ToReal(Sprite(a::kSpriteFigure2Pose1Layer1)));
    EXPECT_EQ(ToReal(F().Of(menu)[actionfiguresCharacterLayers][1][2]),
              ToReal(Sprite(a::kSpriteFigure2Pose1Layer2)));
    const Shown layered = DrawnFrame();
    ASSERT_FALSE(layered.pixels.empty()) << "no frame was read back";
    EXPECT_GE(top(layered), int(kSize * kSize / 2)) << "the pose's top layer is not drawn over the figure" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
