// A chaos game started as a player starts one: the title's prompt, menu and
// lift, the walk along the file strip into the first chaos card (a new game
// in file 6), the first map, and the stage its token rests on. There the
// chaos HUD comes, and a modifier enters at half the options' interval and
// then once an interval; the pause menu stops the clock, and its chaos page
// sets how many modifiers are active and how often they change, after which
// the newest enters in front, the others move one place back and the oldest
// drops off; its switches drop the row of modifiers and hold their alerts. Saved on the map and resumed by the same card, the game plays
// in chaos again.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/game/chaos/ChaosPlay.h"

namespace {

using namespace chaostest;
namespace fs = std::filesystem;

// The chaos games are checked by what the game holds and does, never by
// pixels: the frames run the whole draw on Mesa's no-op driver, which takes
// every call of the graphics device and rasterises nothing (in software the
// HUD's drawn frames cost more than the rest of their case). Set before main,
// so before the device opens; a value given from outside stays. It holds for
// the whole program, the modifiers' plays included.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The options' defaults: three active modifiers, a change every
// (10 - 3) x 60 frames.
constexpr double kDefaultCapacity = 3;
constexpr int kDefaultInterval = 420;
// The options the player sets: two modifiers, a change every second.
constexpr double kCapacity = 2;
constexpr double kFrequency = 9;
constexpr int kInterval = 60;
// The pause menu's exit from a stage, and the yes of its question.
constexpr double kExitStageRow = 262;
constexpr double kYes = 80;
// The group every modifier of ids 71 to 92 belongs to, whose modifiers may
// be active together.
constexpr double kOpenGroup = 30;

class ChaosGame : public ChaosPlay {
protected:
    void TearDown() override {
        ChaosPlay::TearDown();
        std::error_code ignored;
        if (!m_kept.empty()) fs::remove_all(m_kept, ignored);
    }
    // From the title into the chaos card, the first map (where the new game
    // or the resumed file starts), and the stage whose marker the token rests
    // on, entered by Return.
    void IntoTheFirstMapStage() {
        ASSERT_EQ(IntoTheChaosCard(), "") << Where();
        ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the chaos card did not lead to the first map" << Where();
        ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames)) << "the token never came to rest" << Where();
        ASSERT_TRUE(OnMarkerTo(a::s1)) << "the token does not rest on the first stage's marker";
        EXPECT_EQ(Global(g::mode_Chaos), 1) << "the chaos card did not turn chaos mode on";
        ASSERT_TRUE(Until([&] { return TakesInput(); }, kRestFrames)) << Where();
        Press(kEnter);
        ASSERT_TRUE(InRoom(a::s1, kRoomChangeFrames)) << "the marker did not enter its stage" << Where();
    }
    // A new chaos game started and played into the first map's stage, which
    // shows the chaos HUD.
    void IntoTheChaosStage() {
        Start();
        if (HasFatalFailure()) return;
        IntoTheFirstMapStage();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Exists(a::oGUI_ChaosMode)) << "the stage has no chaos HUD";
    }
    std::string m_kept;
};

TEST_F(ChaosGame, TheChaosCardStartsAChaosGameWhoseModifiersEnterAndRotateAsTheOptionsSay) {
    IntoTheChaosStage();
    if (HasFatalFailure()) return;
    EXPECT_EQ(int(ToReal(F().Call(fn::instance_number, Obj(a::oGUI_ChaosMode)))), 1);
    ASSERT_EQ(Global(g::option_Chaos_Capacity), kDefaultCapacity);
    EXPECT_EQ(Slots(), std::vector<double>(3, 0)) << "the map left modifiers active";

    // The first modifier half an interval after the HUD came, the next one a
    // whole interval later; the first moves one place back.
    const int first = UntilNewModifier(kDefaultInterval);
    EXPECT_GT(first, kDefaultInterval / 2 - 5);
    EXPECT_LE(first, kDefaultInterval / 2);
    const double firstId = Newest();
    EXPECT_NE(firstId, 0) << "no modifier entered" << Where();
    EXPECT_EQ(UntilNewModifier(kDefaultInterval + 5), kDefaultInterval) << Where();
    EXPECT_EQ(Slots()[1], firstId);
    EXPECT_EQ(Slots()[2], 0);

    // Paused, the clock stands.
    ASSERT_TRUE(OpenPauseMenu()) << Where();
    const std::vector<double> held = Slots();
    G().Frames(kDefaultInterval + 60);
    EXPECT_EQ(Slots(), held) << "a modifier entered while the game was paused";
    ASSERT_TRUE(ClosePauseMenu()) << Where();

    // The chaos page: two modifiers, the fastest changes. The two newest
    // stay; a new one enters as the menu closes, then one a second.
    ASSERT_EQ(ChaosOptions(kCapacity, kFrequency), "") << Where();
    ASSERT_EQ(Global(g::option_Chaos_Capacity), kCapacity);
    // The change of frequency brings one at once (as the menu closes, if it
    // has not yet), the list kept through the change of its length.
    if (Slots()[0] == held[0]) {
        ASSERT_GT(UntilNewModifier(10), 0) << "the frequency's change brought no modifier" << Where();
    }
    std::vector<double> before = Slots();
    EXPECT_EQ(before[1], held[0]) << "the list was not kept through the change of its length";
    ASSERT_GT(UntilNewModifier(kInterval + 5), 0) << Where();
    before = Slots();
    for (int round = 0; round < 6; ++round) {
        EXPECT_EQ(UntilNewModifier(kInterval + 5), kInterval) << "round " << round << Where();
        const std::vector<double> now = Slots();
        const std::vector<double> groups = Groups();
        EXPECT_NE(now[0], 0);
        EXPECT_EQ(now[1], before[0]) << "the newest did not move one place back";
        EXPECT_NE(now[0], now[1]) << "one modifier took two slots";
        if (groups[0] != kOpenGroup) {
            EXPECT_NE(groups[0], groups[1]) << "two modifiers of one group";
        }
        EXPECT_EQ(Icons(), now) << "the HUD does not show the active modifiers";
        before = now;
    }
    {
        // The HUD's icons drawn as the modifiers rotate.
        const gametest::Drawing drawing;
        G().Frames(kInterval + 10);
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// On the pause menu's first page the cursor passes, at either end of the
// rows, onto the chaos HUD's row of modifiers once one is active: there the
// arrows move the HUD's cursor over the active modifiers (with one, it
// stays), the menu shows the marked one's description and the confirm key
// does nothing; the next pass leads back onto the rows. With no modifier
// active the rows wrap onto each other.
TEST_F(ChaosGame, ThePauseMenuPassesOntoTheActiveModifiersAndDescribesTheOneMarked) {
    IntoTheChaosStage();
    if (HasFatalFailure()) return;
    const Val hud = First(a::oGUI_ChaosMode);
    const auto menu = [&] { return First(a::oMenu); };
    const auto slotRow = [&] { return V(menu(), chaosMenu) == 1; };
    // The HUD's cursor drawn over the resting slot the menu marks, and the
    // menu's description box up for it.
    const auto marks = [&](double slot) {
        G().Frames(1);
        return V(hud, menuSlot) == slot && V(hud, drawMenu) == 1 &&
               V(hud, xxShifted) == V(hud, xx2) + slot * V(hud, spriteOffset) &&
               IsTrue(F().Call(fn::is_array, F().Of(menu())[drawDescription]));
    };
    const auto intoTheSlotRow = [&](int key) {
        MenuKey(key);
        return slotRow() && V(hud, menuSlot) == 0;
    };

    // No modifier yet: up from the first row leads to the last one.
    ASSERT_TRUE(OpenPauseMenu()) << Where();
    EXPECT_EQ(V(hud, menuSlot), -1) << "the menu did not take the HUD's cursor away";
    const double firstRow = SelectedRow();
    MenuKey(kUp);
    EXPECT_FALSE(slotRow()) << "the cursor passed onto an empty row of modifiers";
    EXPECT_NE(SelectedRow(), firstRow);
    MenuKey(kDown);
    EXPECT_EQ(SelectedRow(), firstRow);
    ASSERT_TRUE(ClosePauseMenu()) << Where();

    // One modifier, come to rest: the cursor stays on it.
    ASSERT_GT(UntilNewModifier(kDefaultInterval), 0) << Where();
    ASSERT_TRUE(Until([&] { return V(hud, isActive) == 0; }, kRestFrames)) << Where();
    ASSERT_TRUE(OpenPauseMenu()) << Where();
    ASSERT_TRUE(intoTheSlotRow(kUp)) << "up from the first row did not pass onto the modifiers" << Where();
    MenuKey(kRight);
    EXPECT_TRUE(marks(0)) << "the cursor left the only modifier";
    MenuKey(kDown);
    EXPECT_FALSE(slotRow());
    EXPECT_EQ(V(hud, menuSlot), -1);
    EXPECT_EQ(SelectedRow(), firstRow) << "down from the modifiers did not lead to the first row";
    ASSERT_TRUE(ClosePauseMenu()) << Where();

    // Two: the arrows move the cursor over them, around at either end, and
    // the confirm key does nothing there.
    ASSERT_GT(UntilNewModifier(kDefaultInterval + 5), 0) << Where();
    ASSERT_TRUE(Until([&] { return V(hud, isActive) == 0; }, kRestFrames)) << Where();
    ASSERT_TRUE(OpenPauseMenu()) << Where();
    ASSERT_TRUE(DownTo(kExitStageRow)) << Where();
    const double lastRow = [&] {
        double row = SelectedRow();
        for (int n = 0; n < 12 && !slotRow(); ++n) {
            row = SelectedRow();
            MenuKey(kDown);
        }
        return row;
    }();
    ASSERT_TRUE(slotRow() && V(hud, menuSlot) == 0) << "down from the last row did not pass onto the modifiers" << Where();
    EXPECT_TRUE(marks(0)) << "the newest modifier is not marked first";
    const struct {
        int key;
        double slot;
    } moves[] = {{kRight, 1}, {kRight, 0}, {kLeft, 1}, {kLeft, 0}};
    for (const auto& move : moves) {
        MenuKey(move.key);
        EXPECT_TRUE(marks(move.slot)) << "key " << move.key << " to slot " << move.slot;
    }
    MenuKey(kEnter);
    G().Frames(10);
    EXPECT_TRUE(Exists(a::oMenu) && slotRow()) << "the confirm key acted on the row of modifiers";
    MenuKey(kUp);
    EXPECT_FALSE(slotRow());
    EXPECT_EQ(V(hud, menuSlot), -1);
    EXPECT_EQ(SelectedRow(), lastRow) << "up from the modifiers did not lead to the last row";
    {
        // The menu and the HUD's cursor drawn.
        const gametest::Drawing drawing;
        ASSERT_TRUE(intoTheSlotRow(kDown)) << Where();
        G().Frames(5);
    }
    ASSERT_TRUE(ClosePauseMenu()) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The chaos page's two switches, each flipped by the confirm key on its row:
// with the icons off the HUD's row of modifiers drops most of the way out of
// the screen, and with the alerts off a modifier that enters keeps its alert
// waiting, its name never shown; both on again, the row comes back up and
// the next modifier's alert runs out.
TEST_F(ChaosGame, TheChaosPagesSwitchesDropTheModifiersRowAndHoldTheirAlerts) {
    constexpr double kIconsRow = 251, kAlertsRow = 252, kDroppedBy = 15;
    IntoTheChaosStage();
    if (HasFatalFailure()) return;
    const Val hud = First(a::oGUI_ChaosMode);
    ASSERT_TRUE(Until([&] { return V(hud, offset_Y) == 0; }, kRestFrames)) << "the HUD never rose into view";
    EXPECT_EQ(Global(g::option_Chaos_Icons), 1);
    EXPECT_EQ(Global(g::option_Chaos_Alerts), 1);
    // Both switches flipped on the chaos page; whether the page took them.
    const auto flipBoth = [&] {
        if (!OpenPauseMenu() || !DownTo(kChaosRow)) return false;
        MenuKey(kEnter);
        if (!Until([&] { return SelectedRow() == kIconsRow; }, kMenuFrames)) return false;
        MenuKey(kEnter);
        if (!DownTo(kAlertsRow)) return false;
        MenuKey(kEnter);
        return ClosePauseMenu();
    };

    ASSERT_TRUE(flipBoth()) << "the chaos page's switches were not reached" << Where();
    EXPECT_EQ(Global(g::option_Chaos_Icons), 0);
    EXPECT_EQ(Global(g::option_Chaos_Alerts), 0);
    EXPECT_TRUE(Until([&] { return V(hud, offset_Y) == kDroppedBy; }, kRestFrames)) << "the row did not drop";
    G().Frames(30);
    EXPECT_EQ(V(hud, offset_Y), kDroppedBy) << "the row dropped on out of the screen";
    // The alert comes once the new icon has slid into its slot.
    ASSERT_GT(UntilNewModifier(kDefaultInterval), 0) << Where();
    ASSERT_TRUE(Until([&] { return V(hud, isActive) == 0; }, kRestFrames)) << Where();
    G().Frames(1);
    const double waiting = V(hud, textPrompt);
    EXPECT_GT(waiting, 0) << "the modifier that entered has no alert";
    G().Frames(30);
    EXPECT_EQ(V(hud, textPrompt), waiting) << "the alert ran with the alerts off";

    ASSERT_TRUE(flipBoth()) << Where();
    EXPECT_EQ(Global(g::option_Chaos_Icons), 1);
    EXPECT_EQ(Global(g::option_Chaos_Alerts), 1);
    EXPECT_TRUE(Until([&] { return V(hud, offset_Y) == 0; }, kRestFrames)) << "the row did not come back up";
    ASSERT_GT(UntilNewModifier(kDefaultInterval + 5), 0) << Where();
    EXPECT_TRUE(Until([&] { return V(hud, textPrompt) == 0; }, kDefaultInterval)) << "the alert never ran out";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Chaos mode is a file's way of playing: the chaos card chooses it each time
// it takes the players, so a chaos game saved on the map after some play and
// resumed by its card plays in chaos again.
TEST_F(ChaosGame, AChaosGameSavedAndResumedByItsCardPlaysInChaosAgain) {
    Start();
    if (HasFatalFailure()) return;
    IntoTheFirstMapStage();
    if (HasFatalFailure()) return;
    // A while in the stage, left by the pause menu's exit (and yes to its
    // question) for the map, which saves the file with the time played.
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kRestFrames)) << Where();
    G().Frames(120);
    ASSERT_TRUE(OpenPauseMenu()) << Where();
    ASSERT_TRUE(DownTo(kExitStageRow)) << "the pause menu has no exit" << Where();
    Press(kEnter);
    for (int sides = 0; sides < 2 && SelectedRow() != kYes; ++sides) Press(kRight);
    ASSERT_EQ(SelectedRow(), kYes) << "the exit asks no question";
    Press(kEnter);
    ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the exit did not lead to the map" << Where();
    ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames)) << Where();
    ASSERT_TRUE(fs::exists(m_folder + kChaosSave)) << "the map did not save the chaos file";
    const double played = Global(g::timer_Full);
    ASSERT_GT(played, 0);
    m_kept = G().dataRoot() + "-kept";
    fs::copy(m_folder, m_kept, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    Stop();

    Start({}, m_kept);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Global(g::mode_Chaos), 0) << "chaos mode on before a card was taken";
    IntoTheFirstMapStage();
    if (HasFatalFailure()) return;
    EXPECT_GE(Global(g::timer_Full), played) << "the card started a new game in place of the saved one";
    ASSERT_TRUE(Exists(a::oGUI_ChaosMode)) << "the resumed game's stage has no chaos HUD";
    EXPECT_GT(UntilNewModifier(kDefaultInterval), 0) << "no modifier entered in the resumed game" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
