// What the chaos-mode playing tests share: the walk along the title's file
// strip into a chaos card, the chaos page of the pause menu, and reading the
// active modifiers as the chaos HUD shows them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace chaostest {

namespace a = game::assets;
using kwl::Val;

// The default controls.
constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
constexpr int kJump = 32, kEnter = 13, kPause = 27;
constexpr int kAttack = 90;     // Z: attack, and glide in the air
constexpr int kPiggyback = 88;  // X
constexpr int kTagTeam = 67;    // C
// The first chaos card's save file, and its file name in the save area.
constexpr double kChaosFile = 6;
inline const char* const kChaosSave = "Save7.save";
// The pause menu's chaos row and the rows of its page.
constexpr double kChaosRow = 250;
constexpr double kCapacityRow = 253;
constexpr double kFrequencyRow = 254;
// Frames the steps may take.
constexpr int kRoomChangeFrames = 600;
constexpr int kRestFrames = 240;
constexpr int kMenuFrames = 60;

class ChaosPlay : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    double Global(const kwl::GlobalAt& name) { return ToReal(F().global[name]); }

    // The walk along the file strip into the chaos card of file 6 (KeyPlay).
    // Empty when the card took the players, else the step that did not come.
    std::string IntoTheChaosCard() { return IntoTheCardOf(kChaosFile); }

    // The room reads the players' input (it clears it in its first frames)
    // and nothing holds the play.
    bool TakesInput() {
        return Global(g::frameCount_Room) > 31 && !IsTrue(F().global[g::pause_All]) && !IsTrue(F().global[g::cutscene]);
    }

    // The label key of the menu's selected row; -1 without a menu.
    double SelectedRow() {
        if (!Exists(a::oMenu)) return -1;
        const Val menu = First(a::oMenu);
        const Val key = F().Of(menu)[option][V(menu, selectedOption)];
        return IsNumber(key) ? ToReal(key) : -1;
    }
    // A key of the menus: pressed, or while m_tapping, tapped (KeyPlay).
    void MenuKey(int key) {
        if (!m_tapping) {
            Press(key);
            return;
        }
        MenuTap(key);
    }
    bool DownTo(double row) {
        for (int n = 0; n < 12 && SelectedRow() != row; ++n) MenuKey(kDown);
        return SelectedRow() == row;
    }
    // The pause key until the menu shows.
    bool OpenPauseMenu() {
        for (int n = 0; n < 10 && !Exists(a::oMenu); ++n) MenuKey(kPause);
        return Until([&] { return Exists(a::oMenu) && V(First(a::oMenu), menuActive) > 2; }, kMenuFrames);
    }
    bool ClosePauseMenu() {
        for (int n = 0; n < 10 && Exists(a::oMenu); ++n) MenuKey(kPause);
        return !Exists(a::oMenu) || Until([&] { return !Exists(a::oMenu); }, kMenuFrames);
    }
    // On the chaos page of the open pause menu (its chaos row chosen), the
    // left and right arrows on the row until it shows value; whether it does.
    bool SetRow(double row, double value, const kwl::GlobalAt& option) {
        if (!DownTo(row)) return false;
        for (int n = 0; n < 10 && Global(option) != value; ++n) MenuKey(Global(option) < value ? kRight : kLeft);
        return Global(option) == value;
    }
    // The pause menu, its chaos page, the number of active modifiers and how
    // often they change, and the menu closed again. Empty, or what failed.
    std::string ChaosOptions(double capacity, double frequency) {
        if (!OpenPauseMenu()) return "the pause key opened no menu";
        if (!DownTo(kChaosRow)) return "the pause menu has no chaos row";
        MenuKey(kEnter);
        if (!Until([&] { return SelectedRow() == 251; }, kMenuFrames)) return "the chaos row opened no page";
        if (!SetRow(kCapacityRow, capacity, g::option_Chaos_Capacity)) return "the capacity did not follow the arrows";
        if (!SetRow(kFrequencyRow, frequency, g::option_Chaos_Frequency)) return "the frequency did not follow the arrows";
        if (!ClosePauseMenu()) return "the pause key did not close the menu";
        return "";
    }

    // The ids of the active list's slots in use, slot 0 (the newest) first.
    std::vector<double> Slots() {
        std::vector<double> ids;
        Val list = F().global[g::modifier_Chaos_Active];
        for (int k = 0; k < int(Global(g::option_Chaos_Capacity)); ++k) ids.push_back(ToReal(list[k][0]));
        return ids;
    }
    std::vector<double> Groups() {
        std::vector<double> groups;
        Val list = F().global[g::modifier_Chaos_Active];
        for (int k = 0; k < int(Global(g::option_Chaos_Capacity)); ++k) groups.push_back(ToReal(list[k][1]));
        return groups;
    }
    double Newest() { return Slots().empty() ? 0 : Slots()[0]; }
    // Whether the modifier is in one of the slots in use.
    bool Active(double modifier) {
        const std::vector<double> slots = Slots();
        return std::find(slots.begin(), slots.end(), modifier) != slots.end();
    }
    // The slots in use for a failure's message.
    std::string SlotsText() {
        std::string text = ", slots";
        for (double id : Slots()) text += " " + std::to_string(int(id));
        return text;
    }
    // A new chaos game from the chaos card, and the stage room entered in it
    // once the card's warp is over.
    void IntoAChaosGameAt(int32_t room) {
        Start();
        if (HasFatalFailure()) return;
        ASSERT_EQ(IntoTheChaosCard(), "") << Where();
        ASSERT_TRUE(Until([&] { return Global(g::mode_Chaos) == 1 && !IsTrue(F().global[g::player_Warping]); },
                          kRoomChangeFrames))
            << "the chaos card did not start a chaos game" << Where();
        ASSERT_TRUE(G().Enter(room)) << Where();
    }
    // The icons the chaos HUD holds for the slots in use.
    std::vector<double> Icons() {
        std::vector<double> icons;
        if (!Exists(a::oGUI_ChaosMode)) return icons;
        Val hud = First(a::oGUI_ChaosMode);
        for (int k = 0; k < int(Global(g::option_Chaos_Capacity)); ++k) icons.push_back(ToReal(F().Of(hud)[modifierIcon][k]));
        return icons;
    }
    // Frames until a new modifier enters, at most limit; how many, or -1.
    int UntilNewModifier(int limit) {
        const std::vector<double> before = Slots();
        for (int n = 1; n <= limit && Run_IsRunning(); ++n) {
            G().Frames(1);
            if (Slots() != before) return n;
        }
        return -1;
    }

    // Whether the menus' keys are tapped (MenuKey) rather than pressed.
    bool m_tapping = false;
};

}  // namespace chaostest
