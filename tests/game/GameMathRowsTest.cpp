// The game as its executable runs it, with the registry rows of the hottest
// math built-ins counted: the boot, the title and a stage played on foot
// reach them through their direct-call forms only. The rows are counted by
// routines swapped into the registry, so this is no playing test.
#include <gtest/gtest.h>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/GamePlay.h"
#include "tests/game/RowsCounted.h"

namespace {

namespace a = game::assets;
using kwl::Val;
using Play = gametest::GamePlay;

// The boot, the title and a stage played on foot reach abs, sign, clamp,
// irandom_range and the other hot math through their direct-call forms:
// not one call goes through the registry rows, and the game plays as ever.
TEST_F(Play, TheHottestMathSkipsTheRegistry) {
    gametest::RowsCounted counted{"abs", "sign", "clamp", "max", "min", "irandom", "irandom_range",
                                  "point_direction", "lengthdir_x", "lengthdir_y"};
    ASSERT_GT(UntilRoom(a::sTitle, 2000), 0) << Error_LastText();
    F().Call(fn::room_goto, F().AssetRef(REF_ROOM, a::s5));
    ASSERT_EQ(UntilRoom(a::s5, 5), 1) << Error_LastText();
    Frames(90);
    const double startX = P(x);
    Down(kRightArrow);
    Frames(60);
    Up(kRightArrow);
    Down(kSpace);
    Frames(20);
    Up(kSpace);
    Frames(60);
    EXPECT_GT(P(x), startX + 60);
    EXPECT_NEAR(Feet(), kFloorTop, 2);
    EXPECT_EQ(counted.Called(), "");
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

}  // namespace
