// The stage layers the game reads by name, as the rooms a player enters hold
// them: the colour background of the title and the bonus rooms, which each
// room's entry tints and whose colour the room's weather takes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The cases read no pixels: their frames run on the no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The tint the title and the bonus rooms give their colour background.
constexpr double kBonusTint = 3808542;  // red 30, green 29, blue 58

class StageLayers : public gametest::StagePlay {
protected:
    // The blend of the room's colour background; -1 when the room has none.
    double ColourBlend() {
        const Val layer = F().Call(fn::layer_get_id, "Background_Static_4"_s);
        if (!IsTrue(F().Call(fn::layer_exists, layer))) return -1;
        const Val background = F().Call(fn::layer_background_get_id, layer);
        if (ToReal(background) < 0) return -1;
        return ToReal(F().Call(fn::layer_background_get_blend, background)) ;
    }
};

// The title and a bonus room, entered, tint their colour background, and the
// room's background colour (which the fog and the camera take up) is that
// tint from the room's entry on.
TEST_F(StageLayers, TheTitleAndTheBonusRoomsTakeTheTintOfTheirColourBackground) {
    struct Room {
        int32_t room;
        const char* name;
    };
    for (const Room& r : {Room{a::sTitle, "the title"}, Room{a::s25b1, "stage 25's first bonus room"}}) {
        SCOPED_TRACE(r.name);
        if (r.room == a::sTitle) {
            ASSERT_TRUE(G().Enter(a::sTitle));
            G().Frames(60);
        } else {
            EnterAfresh(r.room);
            if (HasFatalFailure()) return;
        }
        EXPECT_EQ(ColourBlend(), kBonusTint) << "the colour background is not tinted";
        EXPECT_EQ(ToReal(F().global[g::weather_BackgroundColour]), kBonusTint)
            << "the room's background colour is not its background's tint";
        G().Frames(120);
        EXPECT_EQ(ToReal(F().global[g::weather_BackgroundColour]), kBonusTint) << "two seconds on";
        EXPECT_EQ(ColourBlend(), kBonusTint) << "two seconds on";
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

}  // namespace
