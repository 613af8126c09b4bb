// The moth hut room's entry zone played by key presses on a file's save: the
// hut's menu prompt on the floor ahead of the start offers the hut's menu on
// the stage panel while the hut still wants coins, and nothing once the hut
// holds all of them.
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

constexpr int kDoorFrames = 300, kSettleFrames = 30;
// The hut's menu the zone offers while the hut wants coins.
constexpr double kHutMenu = 408;

class StageEntry : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    // The panel's menu as a text: the number it offers, or "" for none.
    std::string PanelMenu() { return Text(F().global[g::HUD_MenuType][0.0]); }
    static std::string Text(const Val& menu) {
        if (IsString(menu)) return Value_GetText(menu.get());
        return std::to_string(int(ToReal(menu)));
    }
};

// File 0 of a save that has cleared the first stage, the first hut holding
// the coins paid in, resumed on the first map; then the moth hut room,
// entered by the game's room change, and a walk right onto the zone ahead of
// the start. With four of its five coins the zone offers the hut's menu on
// the panel; with all five it offers none, and the zone keeps none.
TEST_F(StageEntry, TheMothHutsZoneOffersItsMenuUntilTheHutHoldsAllItsCoins) {
    struct Case {
        const char* paid;
        std::string menu;
    };
    const Case cases[] = {{"4", std::to_string(int(kHutMenu))}, {"5", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paid);
        Stop();
        const std::string progress = ProgressSave({61}, "0|-1", 1, 1);
        ASSERT_FALSE(progress.empty()) << "no save to start on";
        Start({{"Save1.save", WithEntries(progress, "arcade_Huts", {{0, c.paid}})}});
        if (HasFatalFailure()) return;
        ASSERT_EQ(IntoTheFirstCard(), "") << Where();
        ASSERT_TRUE(InRoom(a::w1, kDoorFrames)) << "file 0 did not resume on the first map" << Where();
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
