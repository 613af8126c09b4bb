// A moth hut walked into in a randomizer game, started as a player starts
// one: the walk along the file strip into the first randomizer card, its
// options page set by the down arrow and a confirm, its start row, the
// first map; then the first moth hut's room and a walk onto the hut's menu
// zone ahead of the start. While the randomizer shuffles the stages (or
// lets the player explore) the huts offer no menu; with the stages in order
// and no explorer the hut offers its menu as in a plain game.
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

constexpr int kDown = 40, kEnter = 13;
constexpr int kRoomChangeFrames = 600, kSettleFrames = 30;
// The first randomizer card's file; its options page's rows: the explorer,
// the stage order and the start.
constexpr double kRandomizerFile = 9;
constexpr double kExplorerRow = 111, kStageOrderRow = 112, kStartRow = 91;
// The menu the first hut's zone offers while the hut wants coins.
constexpr double kHutMenu = 408;

class RandomizerHut : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    double Global(const kwl::GlobalAt& name) { return ToReal(F().global[name]); }
    bool DownTo(double row) {
        for (int n = 0; n < 16 && SelectedRow() != row; ++n) MenuTap(kDown);
        return SelectedRow() == row;
    }
    // The panel's menu as a text: the number it offers, or "" for none.
    std::string PanelMenu() { return Text(F().global[g::HUD_MenuType][0.0]); }
    static std::string Text(const Val& menu) {
        if (IsString(menu)) return Value_GetText(menu.get());
        return std::to_string(int(ToReal(menu)));
    }
};

// For each setting of the options page: the row flipped by a confirm,
// the game started on the first map, the hut's room entered and its zone
// walked onto; the zone takes the player and the panel shows the menu the
// setting leaves the hut.
TEST_F(RandomizerHut, TheHutOffersItsMenuOnlyWithTheStagesInOrderAndNoExplorer) {
    const struct {
        const char* name;
        double flip;  // the options row flipped, or 0 for none
        double explorer, order;
        std::string menu;
    } cases[] = {
        {"the stages shuffled (as the card comes)", 0, 0, 1, ""},
        {"the stages in order", kStageOrderRow, 0, 0, std::to_string(int(kHutMenu))},
        {"the explorer", kExplorerRow, 1, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stop();
        Start();
        if (HasFatalFailure()) return;
        ASSERT_EQ(IntoTheCardOf(kRandomizerFile), "") << Where();
        ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kRoomChangeFrames)) << "the new file opened no options"
                                                                             << Where();
        if (c.flip != 0) {
            ASSERT_TRUE(DownTo(c.flip)) << "the options page has no row " << c.flip << Where();
            MenuTap(kEnter);
        }
        ASSERT_TRUE(DownTo(kStartRow)) << "the options page has no start row" << Where();
        MenuTap(kEnter);
        ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the randomizer card did not lead to the first map" << Where();
        ASSERT_TRUE(IsTrue(F().global[g::mode_Randomizer]));
        ASSERT_EQ(Global(g::option_Randomizer_Explorer), c.explorer) << "the explorer setting";
        if (c.order >= 0) ASSERT_EQ(Global(g::option_Randomizer_Order_Stages), c.order) << "the stage order setting";

        ASSERT_TRUE(G().Enter(a::m1)) << Where();
        G().Frames(2 * kSettleFrames);
        const Val zone = F().Call(fn::instance_nearest, 176, 576, Obj(a::oStageType));
        ASSERT_EQ(V(zone, menuType), kHutMenu) << "the room's zone offers another menu";
        ASSERT_TRUE(WalkOnto(zone)) << "no walk meets the zone" << Where();
        EXPECT_EQ(V(zone, isActive), V(First(a::kPlayerOne), id)) << "the zone did not take the player";
        EXPECT_EQ(PanelMenu(), c.menu) << "the panel's menu";
        EXPECT_EQ(Text(F().Of(zone)[menuType]), c.menu) << "the zone's own menu";
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

}  // namespace
