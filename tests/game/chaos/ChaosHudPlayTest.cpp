// The chaos HUD of a stage entered with modifiers active, played as a player
// plays it: a chaos game started by the title's chaos card, its first stage
// played until a modifier has entered, then started again from the pause
// menu. The modifiers stay active through the restart, and the new stage's
// HUD puts them in its row at once instead of sliding a new one in.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "tests/game/chaos/ChaosPlay.h"

namespace {

using namespace chaostest;

// Nothing is read as pixels: the frames are drawn on Mesa's no-op driver.
// Set before main, so before the device opens; a value given from outside
// stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The options' default interval between two modifiers, in frames.
constexpr int kDefaultInterval = 420;
// The pause menu's restart of a stage, and the yes of its question.
constexpr double kRestartStageRow = 101;
constexpr double kYes = 80;
// The frames a HUD made on a stage's entry takes to put the active
// modifiers in its row.
constexpr double kQuickFrames = 2;

class ChaosHud : public ChaosPlay {
protected:
    // The icons a resting HUD draws in its row, one a slot: its icons from
    // the second on (its first is the place a new one slides into).
    std::vector<double> RowShown(const Val& hud) {
        std::vector<double> icons;
        for (int k = 1; k <= int(Global(g::option_Chaos_Capacity)); ++k) {
            icons.push_back(ToReal(F().Of(hud)[modifierIcon][k]));
        }
        return icons;
    }
    // A new chaos game from the title's chaos card into the first map's
    // stage, entered from its marker by Return.
    void IntoTheChaosStage() {
        Start();
        if (HasFatalFailure()) return;
        ASSERT_EQ(IntoTheChaosCard(), "") << Where();
        ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the chaos card did not lead to the first map" << Where();
        ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames)) << "the token never came to rest" << Where();
        ASSERT_TRUE(OnMarkerTo(a::s1)) << "the token does not rest on the first stage's marker";
        ASSERT_TRUE(Until([&] { return TakesInput(); }, kRestFrames)) << Where();
        Press(kEnter);
        ASSERT_TRUE(InRoom(a::s1, kRoomChangeFrames)) << "the marker did not enter its stage" << Where();
        ASSERT_TRUE(Exists(a::oGUI_ChaosMode)) << "the stage has no chaos HUD";
    }
};

// A modifier enters the first stage's HUD sliding in, over as many frames as
// the HUD's icons are apart. The stage started again from the pause menu
// keeps the modifier active; its new HUD, made as the stage is entered, shows
// it in its row within two frames, each slot's icon in its place.
TEST_F(ChaosHud, AStageRestartedWithAModifierActiveShowsItInTheNewHudAtOnce) {
    IntoTheChaosStage();
    if (HasFatalFailure()) return;
    const Val first = First(a::oGUI_ChaosMode);
    ASSERT_GT(UntilNewModifier(kDefaultInterval), 0) << "no modifier entered" << Where();
    const double id = Newest();
    ASSERT_NE(id, 0);
    // The slide of a new modifier.
    const double slide = V(first, isActive);
    EXPECT_GT(slide, kQuickFrames) << "the modifier did not slide in" << Where();
    ASSERT_TRUE(Until([&] { return V(first, isActive) == 0; }, kRestFrames)) << Where();
    EXPECT_EQ(RowShown(first), Slots()) << "the HUD does not show the modifier that entered";

    ASSERT_TRUE(OpenPauseMenu()) << Where();
    ASSERT_TRUE(DownTo(kRestartStageRow)) << "the pause menu has no restart" << Where();
    Press(kEnter);
    for (int sides = 0; sides < 2 && SelectedRow() != kYes; ++sides) Press(kRight);
    ASSERT_EQ(SelectedRow(), kYes) << "the restart asks no question";
    IO_OnKeyDown(kEnter, 0, false);
    G().Frames(4);
    IO_OnKeyUp(kEnter, 0);
    // The new HUD, from the first frame it is seen.
    ASSERT_TRUE(Until([&] {
        return Exists(a::oGUI_ChaosMode) && !Eq(First(a::oGUI_ChaosMode), first) && G().Room() == a::s1;
    }, kRoomChangeFrames)) << "the restarted stage has no new chaos HUD" << Where();
    const Val hud = First(a::oGUI_ChaosMode);
    EXPECT_EQ(Slots()[0], id) << "the restart dropped the active modifier";
    EXPECT_LE(V(hud, isActive), kQuickFrames) << "the new HUD slides its row in" << Where();
    int frames = 0;
    while (V(hud, isActive) > 0 && frames < 10) {
        G().Frames(1);
        ++frames;
    }
    EXPECT_LE(frames, kQuickFrames) << "the new HUD took " << frames << " frames to show its row";
    EXPECT_EQ(RowShown(hud), Slots()) << "the new HUD does not show the active modifiers";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
