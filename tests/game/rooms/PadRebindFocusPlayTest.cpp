// A pad rebind on the controller page while the player switches to another
// program, as the desktop tells the game: the game in its window on a
// virtual X server, the keyboard focus given to the desktop's root window
// and back by the X server, and the window's focus events pumped before the
// frames as the executable's loop pumps them. While the window has no focus
// the game takes nothing from the pad: the capture still listens, and a
// button pressed then is not bound; the capture does not hang either, and
// once the window has the focus back the next button pressed is bound.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "runner/code/Code_Builtin.h"
#include "runner/os/Window.h"
#include "runner/run/Window.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// Menu rows by their label key: the pause menu's options, the controls page,
// its controller page, and on it the jump row.
constexpr int kOptionsRow = 131;
constexpr int kControlsRow = 132;
constexpr int kControllerRow = 134;
constexpr int kJumpRow = 157;
// The pad codes of the right shoulder and of the left one.
constexpr double kPadShoulderR = 32774;
constexpr double kPadShoulderL = 32773;
constexpr int kMenuFrames = 60;
constexpr int kCaptureFrames = 60;
constexpr int kPadFrames = 100;
constexpr int kRestFrames = 240;
// Frames the window stays without the focus: well inside the capture's 150.
constexpr int kAwayFrames = 60;

// The runner's own answer to window_has_focus: its window's focus, as SDL
// keeps it from the X server's focus events. The fixture answers "focused"
// for a game without a window; this game has one.
void WindowFocus(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    Value_SetReal(result, Window_HasFocus() ? 1 : 0);
}

class PadRebindFocus : public gametest::OwnGamePlay {
protected:
    void TearDown() override {
        UnplugPad(m_pad);
        if (Window_Get() != nullptr) Window_Destroy();
        OwnGamePlay::TearDown();
    }
    std::string Where() { return PlayAt(m_errors); }
    Val Menu() { return First(a::oMenu); }
    double Binding(const kwl::Global& array, int slot) { return ToReal(F().global[array][slot]); }

    // ---- the window and its focus ----
    // The game started as OwnGamePlay starts it, its window made first, as
    // the start-up makes it before the graphics device.
    void StartInTheWindow() {
        Stop();
        const gametest::StartedGame::Prelude area = gametest::OwnSaveArea("Kilnworks");
        const auto prelude = [this, area](const std::string& root) {
            area(root);
            m_folder = Save_GetPrePend();
            m_made = Window_Create(1280, 720);
        };
        m_game = std::make_unique<gametest::StartedGame>(game::BuildPackage(), prelude, "kw_owngame");
        ASSERT_TRUE(G().ok()) << G().why() << G().console().text;
        ASSERT_TRUE(m_made) << "the window was not made";
        m_errors = Error_ReportCount();
    }
    // The window's focus answered by the runner, and the window holding the
    // focus once its events are pumped; its X id kept for FocusTo.
    bool OpenTheWindow() {
        Builtin_Rebind("window_has_focus", WindowFocus);
        if (!Pumped([] { return Window_HasFocus(); })) return false;
        // The X server's id of the window that has the focus: the game's.
        FILE* out = popen("xdotool getwindowfocus", "r");
        if (out == nullptr) return false;
        char line[64] = {};
        const bool read = fgets(line, sizeof line, out) != nullptr;
        pclose(out);
        m_window = read ? std::string(line, strcspn(line, "\n")) : "";
        return !m_window.empty();
    }
    // The X server's keyboard focus given to the window (or to the root
    // window, as a person switching to another program), then the window's
    // events pumped until SDL has seen the change; whether it did.
    bool FocusTo(bool window) {
        const std::string target = window ? m_window
                                          : "$(xwininfo -root | awk '/Window id:/ { print $4 }')";
        if (std::system(("xdotool windowfocus " + target).c_str()) != 0) return false;
        return Pumped([&] { return Window_HasFocus() == window; });
    }
    // Pumps the window's events, as the executable's loop does before each
    // frame, until test holds (within a second).
    static bool Pumped(const std::function<bool()>& test) {
        for (int n = 0; n < 100; ++n) {
            Win_ProcessMessages();
            if (test()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // ---- the menu ----
    bool MenuTakesInput() {
        return Exists(a::oMenu) && V(Menu(), menuActive) > 2 && !IsTrue(F().Of(Menu())[rebindActive]) &&
               V(Menu(), menuInputLockout) == 0;
    }
    bool StepTo(int key) {
        for (int n = 0; n < 24 && SelectedRow() != key; ++n) {
            PadDpadPress(m_pad, 4);
            Until([&] { return MenuTakesInput(); }, kMenuFrames);
        }
        return SelectedRow() == key;
    }
    bool Choose(int key) {
        if (!StepTo(key)) return false;
        PadPress(m_pad, kPadA);
        return Until([&] { return MenuTakesInput(); }, kMenuFrames);
    }
    bool Listening() { return Exists(a::oMenu) && V(Menu(), drawInput) != 0; }

    Pad m_pad;
    std::string m_window;
    bool m_made = false;
};

TEST_F(PadRebindFocus, APadRebindWaitsWithoutTheWindowsFocusAndTakesTheButtonOnceItIsBack) {
    if (getenv("DISPLAY") == nullptr || std::system("command -v xdotool xwininfo >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no X server, or no xdotool and xwininfo to move its focus";
    }
    m_pad = PlugPad(XboxPad());
    ASSERT_TRUE(m_pad) << "SDL took no virtual pad";
    StartInTheWindow();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(OpenTheWindow()) << "the window did not open with the focus";
    ASSERT_TRUE(PadsSeen(1, kPadFrames)) << "the game never saw the pad" << Where();
    ASSERT_TRUE(IntoStage(a::s5, kRestFrames)) << "the player never stood in the stage" << Where();
    PadPress(m_pad, kPadA);
    ASSERT_TRUE(Until([&] { return ToReal(F().global[g::controls_Gamepad][0]) == 0; }, kPadFrames))
        << "the pad never became the player's" << Where();
    PadPress(m_pad, kPadStart);
    ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuFrames)) << "start did not pause" << Where();
    ASSERT_TRUE(Choose(kOptionsRow)) << Where();
    ASSERT_TRUE(Choose(kControlsRow)) << Where();
    ASSERT_TRUE(Choose(kControllerRow)) << Where();
    ASSERT_TRUE(StepTo(kJumpRow)) << Where();
    const double before = Binding(g::binding_Jump, 2);

    PadPress(m_pad, kPadA);
    ASSERT_TRUE(Until([&] { return Listening(); }, kCaptureFrames)) << "the capture did not start" << Where();
    // The focus goes to the desktop; a button pressed meanwhile is not taken.
    ASSERT_TRUE(FocusTo(false)) << "the window kept the focus";
    G().Frames(kAwayFrames / 2);
    EXPECT_FALSE(IsTrue(F().Of(F().Call(input_global_))[game_input_allowed_])) << "the game still reads input";
    PadPress(m_pad, kPadRB);
    G().Frames(kAwayFrames / 2);
    EXPECT_TRUE(Listening()) << "the capture ended without the focus" << Where();
    EXPECT_EQ(Binding(g::binding_Jump, 2), before) << "a button was bound without the focus";
    // Back in the window: the next button is bound.
    ASSERT_TRUE(FocusTo(true)) << "the window did not get the focus back";
    G().Frames(2);
    EXPECT_TRUE(Listening()) << Where();
    PadPress(m_pad, kPadLB);
    EXPECT_TRUE(Until([&] { return !Listening(); }, kCaptureFrames)) << "the capture never took the button" << Where();
    EXPECT_EQ(Binding(g::binding_Jump, 2), kPadShoulderL);
    EXPECT_NE(Binding(g::binding_Jump, 2), kPadShoulderR);
    // The desktop's focus change reached the game as its pause frame.
    EXPECT_NE(G().console().text.find("Pause event has been registered"), std::string::npos);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The focus goes away and comes back between two frames (a quick switch
// there and back): the next frame is the game's pause frame, in which it
// reads no input and lets go of what was held. A pad button that goes down
// in that very frame does not make the pad the player's then; held on, it
// does in the frame after, so the press is not lost.
TEST_F(PadRebindFocus, APadPressedInThePauseFrameOfAQuickSwitchIsTakenInTheFrameAfter) {
    if (getenv("DISPLAY") == nullptr || std::system("command -v xdotool xwininfo >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no X server, or no xdotool and xwininfo to move its focus";
    }
    m_pad = PlugPad(XboxPad());
    ASSERT_TRUE(m_pad) << "SDL took no virtual pad";
    StartInTheWindow();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(OpenTheWindow()) << "the window did not open with the focus";
    ASSERT_TRUE(PadsSeen(1, kPadFrames)) << "the game never saw the pad" << Where();
    ASSERT_TRUE(IntoStage(a::s5, kRestFrames)) << "the player never stood in the stage" << Where();
    ASSERT_EQ(ToReal(F().global[g::controls_Gamepad][0]), -1) << "the pad is the player's already";
    ASSERT_TRUE(FocusTo(false)) << "the window kept the focus";
    ASSERT_TRUE(FocusTo(true)) << "the window did not get the focus back";
    PadButton(m_pad, kPadA, true);
    G().Frames(1);
    EXPECT_FALSE(IsTrue(F().Of(F().Call(input_global_))[game_input_allowed_])) << "the frame was no pause frame";
    EXPECT_EQ(ToReal(F().global[g::controls_Gamepad][0]), -1) << "the pause frame took the press";
    G().Frames(1);
    EXPECT_TRUE(IsTrue(F().Of(F().Call(input_global_))[game_input_allowed_])) << "the game still reads no input";
    EXPECT_EQ(ToReal(F().global[g::controls_Gamepad][0]), 0) << "the held button was lost" << Where();
    PadButton(m_pad, kPadA, false);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
