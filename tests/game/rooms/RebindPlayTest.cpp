// The controls rebound through the game's own menu and then played, as a
// person does it: the pause menu of a stage, its options, the controls page
// and the keyboard or controller page; a row's slot chosen, confirm, and
// the new key or button pressed. The row shows what was pressed, the player
// jumps on the new input and no longer on the old one, and the settings
// file the game writes keeps the new key for the next start. A key that a
// menu command already has, or one the game has no name for, is refused
// with the refusal sound, a gameplay row takes a key another action has
// without moving it from there, the menu's clear empties only the second
// column, and a capture with nothing pressed runs out and changes nothing.
// On the controller page a stick is taken on the side it is pushed to. The restart, which has no key of
// its own, is given one on the keyboard page and then kills and starts the
// stage again. Drawn, the keyboard page shows its pointer at the chosen
// slot, mirrored on the second column, and the controller page draws the
// pause row's start button in the design of the controller style chosen on
// the controls page; the left stick taken for up there is prompted, out of
// the menu at the arcade hub's hint shop door, in the stick's own design.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "runner/audio/zbal/AudioMain.h"
#include "runner/audio/zbal/AudioNoise.h"
#include "runner/code/Code_Error.h"
#include "tests/game/rooms/DrawnFrames.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
namespace fs = std::filesystem;
using kwl::Val;

// Windows key codes.
constexpr int kEnter = 13;
constexpr int kBackspace = 8;
// Ctrl: a key the game's key table has no name for.
constexpr int kCtrl = 17;
constexpr int kEscape = 27;
constexpr int kSpace = 32;
constexpr int kLeft = 37;
constexpr int kRight = 39;
constexpr int kDown = 40;
constexpr int kK = 75;
constexpr int kQ = 81;
constexpr int kR = 82;
constexpr int kZ = 90;
// The game pad codes the bindings hold: A, and the right shoulder button.
constexpr double kPadFace1 = 32769;
constexpr double kPadShoulderR = 32774;
// The right stick's horizontal axis pushed right (the axis's code plus a
// half for its positive side) and left (the code itself), and that axis on
// an Xbox pad as SDL reads it.
constexpr double kPadRightStickRight = 32787.5;
constexpr double kPadRightStickLeft = 32787;
constexpr int kRightStickX = 3;
// SDL's hat bit for right.
constexpr uint8_t kHatRight = 2;
constexpr uint8_t kHatDown = 4;
// The pad's d-pad down, and the left stick pushed down (its vertical axis
// on its positive side), as the bindings hold them.
constexpr double kPadDpadDown = 32782;
constexpr double kPadLeftStickDown = 32786.5;
constexpr int kLeftStickY = 1;
// The ground pound's base state.
constexpr double kPounding = 21;
// Menu rows by their label key: the pause menu's options, the options'
// controls page, its keyboard and controller pages, and on those the jump,
// attack and confirm rows.
constexpr int kOptionsRow = 131;
constexpr int kControlsRow = 132;
constexpr int kKeyboardRow = 133;
constexpr int kControllerRow = 134;
constexpr int kJumpRow = 157;
constexpr int kConfirmRow = 151;
constexpr int kRestartRow = 142;
constexpr int kGroundPoundRow = 162;
// The menu's sounds: a binding stored, a clear, and a refusal.
constexpr int32_t kStoredSound = 359;
constexpr int32_t kClearedSound = 360;
constexpr int32_t kRefusedSound = 367;
// A capture listens this many frames before it gives up.
constexpr int kListeningFrames = 150;
// Frames the steps may take.
constexpr int kMenuFrames = 60;
constexpr int kCaptureFrames = 60;
constexpr int kRestFrames = 240;
constexpr int kPadFrames = 100;
// A jump's key held this long, and how high the feet must rise for a jump.
constexpr int kJumpHeld = 14;
constexpr double kJumpRise = 16;
constexpr int32_t kStage = a::s5;

class RebindPlay : public gametest::OwnGamePlay {
protected:
    void TearDown() override {
        UnplugPad(m_pad);
        for (int key : {kBackspace, kCtrl, kK, kQ, kR}) IO_OnKeyUp(key, 0);
        OwnGamePlay::TearDown();
    }
    std::string Where() { return PlayAt(m_errors); }
    Val Menu() { return First(a::oMenu); }
    double Binding(const kwl::Global& array, int slot) { return ToReal(F().global[array][slot]); }

    // Into the stage from the title, standing and taking input.
    void IntoTheStage() {
        ASSERT_TRUE(IntoStage(kStage, kRestFrames)) << "the player never stood in the stage" << Where();
    }
    // Whether holding the input (set(true), then set(false)) lifts the
    // player's feet; then it lands again.
    bool Jumps(const std::function<void(bool down)>& set) {
        const Val player = First(a::kPlayerOne);
        const double ground = V(player, y);
        double highest = ground;
        set(true);
        Until([&] {
            highest = std::min(highest, V(player, y));
            return false;
        }, kJumpHeld);
        set(false);
        Until([&] { return IsTrue(F().Of(player)[onGround]) && G().Room() == kStage; }, kRestFrames);
        G().Frames(5);
        return highest < ground - kJumpRise;
    }
    bool KeyJumps(int key) {
        return Jumps([&](bool down) { down ? IO_OnKeyDown(key, 0, false) : IO_OnKeyUp(key, 0); });
    }
    bool PadJumps(PadRole role) {
        return Jumps([&](bool down) { PadButton(m_pad, role, down); });
    }

    // ---- the menu, as a player sees it ----

    // The menu is open, takes input (it counts its first frames in) and no
    // lock-out runs down.
    bool MenuTakesInput() {
        return Exists(a::oMenu) && V(Menu(), menuActive) > 2 && !IsTrue(F().Of(Menu())[rebindActive]) &&
               V(Menu(), menuInputLockout) == 0;
    }
    // The menu's rows stepped through with a press of next (a key or a pad's
    // d-pad) until the row of key is selected.
    bool StepTo(int key, const std::function<void()>& next) {
        for (int n = 0; n < 24 && SelectedRow() != key; ++n) {
            next();
            Until([&] { return MenuTakesInput(); }, kMenuFrames);
        }
        return SelectedRow() == key;
    }
    bool DownTo(int key) {
        return StepTo(key, [&] { Press(kDown); });
    }
    // Down to the row of key, and confirm on it, until the page it opens
    // takes input.
    bool Choose(int key) {
        if (!DownTo(key)) return false;
        Press(kEnter);
        return Until([&] { return MenuTakesInput(); }, kMenuFrames);
    }
    // Escape, into the pause menu, its options, the controls page and the
    // keyboard or controller page.
    void IntoTheBindingsPage(int pageRow) {
        Press(kEscape);
        ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuFrames)) << "escape did not pause" << Where();
        ASSERT_TRUE(Choose(kOptionsRow)) << "no options row" << Where();
        ASSERT_TRUE(Choose(kControlsRow)) << "no controls row" << Where();
        ASSERT_TRUE(Choose(pageRow)) << "no bindings page " << pageRow << Where();
        ASSERT_EQ(V(Menu(), rebind), pageRow == kKeyboardRow ? 0 : 1) << Where();
    }
    // A new game, into the stage, and on its keyboard page down to the jump
    // row.
    void OnTheKeyboardPagesJumpRow() {
        Start();
        if (HasFatalFailure()) return;
        IntoTheStage();
        if (HasFatalFailure()) return;
        IntoTheBindingsPage(kKeyboardRow);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(DownTo(kJumpRow)) << Where();
    }
    // Escape until the menu has closed and the stage takes input again.
    void OutOfTheMenu() {
        for (int n = 0; n < 6 && Exists(a::oMenu); ++n) {
            Press(kEscape);
            Until([&] { return !Exists(a::oMenu) || MenuTakesInput(); }, kMenuFrames);
        }
        ASSERT_TRUE(Until([&] { return TakesInput(); }, kMenuFrames)) << "the menu never closed" << Where();
    }

    // The capture's prompt is up: it listens.
    bool Listening() { return Exists(a::oMenu) && V(Menu(), drawInput) != 0; }
    // Confirm on the selected slot, and the prompt once it listens.
    bool StartCapture(const std::function<void()>& confirm) {
        confirm();
        return Until([&] { return Listening(); }, kCaptureFrames);
    }
    // The capture has ended and the page takes input again.
    bool CaptureOver() {
        return Until([&] { return MenuTakesInput(); }, kListeningFrames + kCaptureFrames);
    }
    // A slot captured on the keyboard page: confirm, then key pressed;
    // whether the page took input again after it.
    bool CaptureKey(int key) {
        if (!StartCapture([&] { Press(kEnter); })) return false;
        Press(key);
        return CaptureOver();
    }

    // The text of the glyph the selected row shows in column (0 or 1).
    std::string Glyph(int column) {
        const Val menu = Menu();
        const double row = V(menu, selectedOption);
        const double slot = column == 0 ? row : row + V(menu, visibleOptions) + V(menu, optionShift) + 1;
        const Val text = F().Of(menu)[bText][slot];
        return IsString(text) ? std::string(Value_GetText(text.get())) : "";
    }
    // The glyph's design sprite.
    double GlyphDesign(int column) {
        const Val menu = Menu();
        const double row = V(menu, selectedOption);
        const double slot = column == 0 ? row : row + V(menu, visibleOptions) + V(menu, optionShift) + 1;
        return ToReal(F().Of(menu)[bDesign][slot]);
    }
    // The menu's latest sound: its voice id and the sound it plays (the
    // voice stays known once it has ended); -1 for none.
    double MenuVoice() { return Exists(a::oMenu) ? V(Menu(), menuSound) : -1; }
    static int32_t SoundOf(double voiceId) {
        for (const AudioNoise* voice : Audio_Voices()) {
            if (voice != nullptr && double(voice->voiceId) == voiceId) return int32_t(voice->assetId);
        }
        return -1;
    }
    // The sound a new menu voice since `since` plays, -1 for none.
    int32_t NewMenuSound(double since) {
        const double now = MenuVoice();
        return now != since ? SoundOf(now) : -1;
    }
    std::string Settings() { return ReadFile(m_folder + "Settings.config"); }
    static std::string Member(const std::string& record, const std::string& key) {
        const size_t at = record.find("\"" + key + "\":\"");
        if (at == std::string::npos) return "";
        const size_t from = at + key.size() + 4;
        return record.substr(from, record.find('"', from) - from);
    }

    // ---- the turtle on the pad, its ground pound on the d-pad's down ----

    Val Leader() { return Controlled(); }
    bool Standing() { return TakesInput() && IsTrue(F().Of(Leader())[onGround]) && V(Leader(), state) == 0; }
    // Down the rows with the pad's d-pad to the row of key, and A on it,
    // until the page it opens takes input.
    bool ChooseOnThePad(int key) {
        if (!StepTo(key, [&] { PadDpadPress(m_pad, kHatDown); })) return false;
        PadPress(m_pad, kPadA);
        return Until([&] { return MenuTakesInput(); }, kMenuFrames);
    }
    // A slot's capture started with A takes what the pad holds.
    bool CaptureOnThePad(const std::function<void(bool down)>& hold) {
        if (!StartCapture([&] { PadPress(m_pad, kPadA); })) return false;
        hold(true);
        const bool taken = Until([&] { return !Listening(); }, kListeningFrames);
        hold(false);
        return taken && CaptureOver();
    }
    // A file with the turtle in the party, played on an Xbox pad: a press
    // makes the pad the player's, its B tags the turtle in, and the
    // controller page's ground-pound row takes the d-pad's down for its
    // first slot; the menu closed, the turtle stands in the stage.
    void TurtleOnThePadWithThePoundOnItsDown() {
        m_pad = PlugPad(XboxPad());
        ASSERT_TRUE(m_pad) << "SDL took no virtual pad";
        ASSERT_EQ(OnTheFirstMap(WithEntries(ProgressSave({61}, "0|1", 1, 61), "game_Events", {{0, "2"}})), "")
            << Where();
        ASSERT_TRUE(PadsSeen(1, kPadFrames)) << "the game never saw the pad" << Where();
        IntoTheStage();
        if (HasFatalFailure()) return;
        ASSERT_FALSE(IsTrue(F().global[g::player_isDead][1])) << "the turtle is not in the party" << Where();
        PadPress(m_pad, kPadA);
        ASSERT_TRUE(Until([&] { return ToReal(F().global[g::controls_Gamepad][0]) == 0 && Standing(); }, kPadFrames))
            << "the pad never became the player's" << Where();
        PadPress(m_pad, kPadB);
        ASSERT_TRUE(Until([&] { return IsTrue(F().Of(Leader())[isTurtle]) && Standing(); }, kRestFrames))
            << "the pad's tag team did not bring the turtle in" << Where();
        PadPress(m_pad, kPadStart);
        ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuFrames)) << "start did not pause" << Where();
        ASSERT_TRUE(ChooseOnThePad(kOptionsRow)) << Where();
        ASSERT_TRUE(ChooseOnThePad(kControlsRow)) << Where();
        ASSERT_TRUE(ChooseOnThePad(kControllerRow)) << Where();
        ASSERT_TRUE(StepTo(kGroundPoundRow, [&] { PadDpadPress(m_pad, kHatDown); })) << "no ground-pound row" << Where();
        ASSERT_TRUE(CaptureOnThePad([&](bool down) { PadDpad(m_pad, down ? kHatDown : 0); })) << Where();
        EXPECT_EQ(Binding(g::binding_GroundPound, 2), kPadDpadDown);
        EXPECT_EQ(Binding(g::binding_GroundPound, 3), -1);
        PadPress(m_pad, kPadStart);
        ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << "start did not close the menu" << Where();
    }

    // A new game played on an Xbox pad: in the stage a press makes the pad
    // the player's, start pauses, and the pad's d-pad and A take the menu
    // into the options' controls page.
    void OnThePadsControlsPage() {
    IntoStageWithAnXboxPad(m_pad, kStage);
    if (HasFatalFailure()) return;
    PadPress(m_pad, kPadStart);
    ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuFrames)) << "start did not pause" << Where();
    ASSERT_TRUE(ChooseOnThePad(kOptionsRow)) << Where();
    ASSERT_TRUE(ChooseOnThePad(kControlsRow)) << Where();
    }

    Pad m_pad;
};

// On the keyboard page the jump row's first slot takes Q; a key that the
// cancel command has is refused for confirm, as is Ctrl, which the game
// has no name for; the jump row's second slot
// takes attack's key, which attack keeps; the clear empties that second
// slot and not the first; a capture with nothing pressed runs out. Out
// of the menu the player jumps on Q and no longer on space or K, and a new
// start on the same save area keeps Q.
TEST_F(RebindPlay, AKeyReboundInTheMenuIsPlayedAndKeptForTheNextStart) {
    OnTheKeyboardPagesJumpRow();
    if (HasFatalFailure()) return;

    // Jump, first column: confirm, then Q.
    EXPECT_EQ(Glyph(0), "SPACE");
    double voice = MenuVoice();
    ASSERT_TRUE(CaptureKey(kQ)) << "the capture never ended" << Where();
    EXPECT_EQ(Binding(g::binding_Jump, 0), kQ);
    EXPECT_EQ(NewMenuSound(voice), kStoredSound);
    EXPECT_EQ(SelectedRow(), kJumpRow) << "the page came back on another row";
    G().Frames(1);
    EXPECT_EQ(Glyph(0), "Q") << "the row does not show the new key";
    EXPECT_EQ(Member(Settings(), "controls_Jump"), "81|75|32769|-1");

    // Nothing pressed: the prompt listens, then gives up, silently, with the
    // binding as it was.
    ASSERT_TRUE(StartCapture([&] { Press(kEnter); })) << Where();
    voice = MenuVoice();
    EXPECT_EQ(V(Menu(), drawInput_Selection), kJumpRow) << "the prompt names another row";
    // The prompt counts its frames and shows them on its timeout dial.
    double shown = 0, dial = 0;
    for (int n = 0; n < kListeningFrames * 2 && Listening(); ++n) {
        shown = V(Menu(), drawInput_Timeout);
        dial = V(Menu(), drawInput_TimeoutFrame);
        G().Frames(1);
    }
    EXPECT_FALSE(Listening()) << "the capture never gave up";
    EXPECT_NEAR(shown, kListeningFrames, 1) << "the capture did not listen its whole time";
    EXPECT_EQ(dial, 10);
    ASSERT_TRUE(CaptureOver()) << Where();
    EXPECT_EQ(Binding(g::binding_Jump, 0), kQ);
    EXPECT_EQ(NewMenuSound(voice), -1) << "the timeout made a sound";

    // Jump, second column: attack's key Z is taken, and attack keeps it.
    Press(kRight);
    ASSERT_EQ(V(Menu(), rebindSlot), 1) << Where();
    EXPECT_EQ(Glyph(1), "K");
    voice = MenuVoice();
    ASSERT_TRUE(CaptureKey(kZ)) << Where();
    EXPECT_EQ(Binding(g::binding_Jump, 1), kZ);
    EXPECT_EQ(NewMenuSound(voice), kStoredSound);
    EXPECT_EQ(Binding(g::binding_Attack, 0), kZ) << "the key was moved away from attack";
    EXPECT_EQ(Binding(g::binding_Glide, 0), kZ);

    // The clear empties the second column, with the clear's sound, and the
    // settings file follows.
    voice = MenuVoice();
    Press(kBackspace);
    ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuFrames)) << Where();
    EXPECT_EQ(Binding(g::binding_Jump, 1), -1) << "the clear left the slot";
    EXPECT_EQ(NewMenuSound(voice), kClearedSound);
    EXPECT_TRUE(Exists(a::oMenu) && V(Menu(), rebind) == 0) << "the clear left the page";
    G().Frames(1);
    EXPECT_EQ(Glyph(1), "") << "the row still shows the cleared key";
    EXPECT_EQ(Member(Settings(), "controls_Jump"), "81|-1|32769|-1");

    // Confirm, first column: backspace, the cancel command's key, is
    // refused with the refusal sound; confirm and cancel keep their keys.
    ASSERT_TRUE(DownTo(kConfirmRow)) << Where();
    Press(kLeft);
    ASSERT_EQ(V(Menu(), rebindSlot), 0) << Where();
    const std::string before = Settings();
    voice = MenuVoice();
    ASSERT_TRUE(CaptureKey(kBackspace)) << Where();
    EXPECT_EQ(NewMenuSound(voice), kRefusedSound);
    EXPECT_EQ(Binding(g::binding_Confirm, 0), kEnter);
    EXPECT_EQ(Binding(g::binding_Cancel, 0), kBackspace);
    EXPECT_EQ(Settings(), before) << "a refused key rewrote the settings";

    // Ctrl, a key the game has no name for, is refused the same way.
    voice = MenuVoice();
    ASSERT_TRUE(CaptureKey(kCtrl)) << Where();
    EXPECT_EQ(NewMenuSound(voice), kRefusedSound);
    EXPECT_EQ(Binding(g::binding_Confirm, 0), kEnter);
    EXPECT_EQ(Settings(), before) << "a refused key rewrote the settings";

    // Backspace on the first column clears nothing (it is also the cancel
    // command's key, which leaves the page).
    Press(kBackspace);
    EXPECT_EQ(Binding(g::binding_Confirm, 0), kEnter);
    EXPECT_EQ(Binding(g::binding_Confirm, 1), kSpace);

    // Played: Q jumps, space and K no longer do.
    OutOfTheMenu();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(KeyJumps(kSpace)) << "the old key still jumps" << Where();
    EXPECT_FALSE(KeyJumps(kK)) << "the cleared key still jumps" << Where();
    EXPECT_TRUE(KeyJumps(kQ)) << "the new key does not jump" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");

    // A new start on what the save area holds now keeps the new keys.
    const fs::path kept = fs::temp_directory_path() / ("kw_rebind_kept_" + std::to_string(::getpid()));
    fs::remove_all(kept);
    fs::copy(m_folder, kept, fs::copy_options::recursive);
    Start({}, kept.string());
    fs::remove_all(kept);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Binding(g::binding_Jump, 0), kQ);
    EXPECT_EQ(Binding(g::binding_Jump, 1), -1);
    IntoTheStage();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(KeyJumps(kSpace)) << "the old key jumps after a new start" << Where();
    EXPECT_TRUE(KeyJumps(kQ)) << "the new key does not jump after a new start" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// With an Xbox pad, the controller page's jump row takes the right shoulder
// button for its first slot: the row shows a shoulder button, the pad's
// clear is refused on that first slot; the second slot takes the right
// stick pushed right, then pushed left. In play the shoulder button and the
// stick pushed left jump; A and the stick pushed right no longer do.
TEST_F(RebindPlay, APadButtonReboundOnTheControllerPageIsPlayed) {
    // A press makes the pad the player's; start pauses; down the rows with
    // the d-pad, A on each.
    OnThePadsControlsPage();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ChooseOnThePad(kControllerRow)) << Where();
    ASSERT_EQ(V(Menu(), rebind), 1) << Where();
    ASSERT_TRUE(StepTo(kJumpRow, [&] { PadDpadPress(m_pad, 4); })) << Where();
    const double faceDesign = GlyphDesign(0);

    const double voice = MenuVoice();
    ASSERT_TRUE(StartCapture([&] { PadPress(m_pad, kPadA); })) << Where();
    PadPress(m_pad, kPadRB);
    ASSERT_TRUE(CaptureOver()) << "the capture never ended" << Where();
    EXPECT_EQ(Binding(g::binding_Jump, 2), kPadShoulderR);
    EXPECT_EQ(NewMenuSound(voice), kStoredSound);
    EXPECT_EQ(Member(Settings(), "controls_Jump"), "32|75|32774|-1");
    G().Frames(1);
    EXPECT_EQ(GlyphDesign(0), a::kSpritePromptShoulder) << "the row does not show a shoulder button";
    EXPECT_NE(GlyphDesign(0), faceDesign);
    EXPECT_EQ(Binding(g::binding_Confirm, 2), kPadFace1);

    // Y, the pad's clear, on the first column is refused with the refusal
    // sound and empties nothing.
    ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuFrames)) << Where();
    const double beforeClear = MenuVoice();
    PadPress(m_pad, kPadY);
    EXPECT_EQ(NewMenuSound(beforeClear), kRefusedSound);
    EXPECT_EQ(Binding(g::binding_Jump, 2), kPadShoulderR);
    EXPECT_EQ(V(Menu(), rebind), 1) << "the clear left the page";

    // The second column takes the right stick pushed right: the stick's
    // axis, on its positive side.
    PadDpadPress(m_pad, kHatRight);
    ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuFrames)) << Where();
    ASSERT_EQ(V(Menu(), rebindSlot), 1) << Where();
    ASSERT_TRUE(StartCapture([&] { PadPress(m_pad, kPadA); })) << Where();
    PadAxis(m_pad, kRightStickX, 1);
    const bool taken = Until([&] { return !Listening(); }, kListeningFrames);
    PadAxis(m_pad, kRightStickX, 0);
    ASSERT_TRUE(taken && CaptureOver()) << "the capture never took the stick" << Where();
    EXPECT_EQ(Binding(g::binding_Jump, 3), kPadRightStickRight);
    EXPECT_EQ(Member(Settings(), "controls_Jump"), "32|75|32774|32787.50");

    // Taken again, with the stick pushed left: the axis's negative side.
    ASSERT_TRUE(StartCapture([&] { PadPress(m_pad, kPadA); })) << Where();
    PadAxis(m_pad, kRightStickX, -1);
    const bool takenLeft = Until([&] { return !Listening(); }, kListeningFrames);
    PadAxis(m_pad, kRightStickX, 0);
    ASSERT_TRUE(takenLeft && CaptureOver()) << "the capture never took the stick pushed left" << Where();
    EXPECT_EQ(Binding(g::binding_Jump, 3), kPadRightStickLeft);

    // Start closes the menu; the shoulder button and the stick pushed left
    // jump; A and the stick pushed right no longer do.
    PadPress(m_pad, kPadStart);
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kMenuFrames)) << "start did not close the menu" << Where();
    EXPECT_FALSE(PadJumps(kPadA)) << "A still jumps" << Where();
    EXPECT_TRUE(PadJumps(kPadRB)) << "the shoulder button does not jump" << Where();
    EXPECT_FALSE(Jumps([&](bool down) { PadAxis(m_pad, kRightStickX, down ? 1 : 0); }))
        << "the right stick pushed right still jumps" << Where();
    EXPECT_TRUE(Jumps([&](bool down) { PadAxis(m_pad, kRightStickX, down ? -1 : 0); }))
        << "the right stick pushed left does not jump" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The restart has no key until the keyboard page gives it one: R, bound on
// the restart row. Out of the menu, a walk leaves the stage's start and a
// press of R kills the player where it stands; the stage starts again with
// the player back at its start.
TEST_F(RebindPlay, TheRestartKeyBoundInTheMenuKillsAndStartsTheStageAgain) {
    Start();
    if (HasFatalFailure()) return;
    IntoTheStage();
    if (HasFatalFailure()) return;
    const auto player = [&] { return First(a::kPlayerOne); };
    const auto dead = [&] { return Exists(a::kPlayerOne) && IsTrue(F().Of(player())[isDead]); };
    const double startX = V(player(), x);
    EXPECT_EQ(Binding(g::binding_Restart, 0), -1) << "the restart has a key before it is given one";

    IntoTheBindingsPage(kKeyboardRow);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(DownTo(kRestartRow)) << "the keyboard page shows no restart row" << Where();
    ASSERT_TRUE(CaptureKey(kR)) << "the capture never ended" << Where();
    EXPECT_EQ(Binding(g::binding_Restart, 0), kR);
    EXPECT_EQ(Member(Settings(), "controls_Restart").substr(0, 3), "82|");
    OutOfTheMenu();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(dead()) << "binding the key killed";
    IO_OnKeyDown(kRight, 0, false);
    G().Frames(30);
    IO_OnKeyUp(kRight, 0);
    ASSERT_GT(V(player(), x), startX + 8) << "the walk did not leave the start" << Where();
    const double walkedTo = V(player(), x);

    IO_OnKeyDown(kR, 0, false);
    const bool died = Until([&] { return dead(); }, 10);
    IO_OnKeyUp(kR, 0);
    ASSERT_TRUE(died) << "the restart key did not kill" << Where();
    EXPECT_NEAR(V(player(), x), walkedTo, 24) << "the player did not die where it stood";
    ASSERT_TRUE(Until([&] { return G().Room() != kStage; }, kRestFrames * 2)) << "the death never led out" << Where();
    ASSERT_TRUE(Until([&] { return G().Room() == kStage && Exists(a::kPlayerOne) && !dead() && TakesInput(); },
                      kRestFrames * 2)) << "the stage did not start again" << Where();
    EXPECT_EQ(V(player(), x), startX) << "the player is not back at the start";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The keyboard page drawn: the pointer marks the selected slot of the jump
// row, on the first column in its own direction at its left, on the second
// mirrored at its right, 146 px further on.
class DrawnRebindPlay : public drawtest::DrawnFrames<RebindPlay> {};

// Played on an Xbox pad, the controller page shows the pause row's start
// button as a round button; the third controller style chosen on the
// controls page by the pad's d-pad, the page draws it in that style's own
// start-and-select design instead.
TEST_F(DrawnRebindPlay, TheThirdControllerStyleChosenOnThePadDrawsStartInItsOwnDesign) {
    constexpr int kStyleRow = 135, kPauseRow = 150;
    constexpr double kThirdStyle = 2;
    OnThePadsControlsPage();
    if (HasFatalFailure()) return;
    // On the controller page's pause row, drawn: how many pixels of the
    // frame show the start-and-select design in the first slot's frame.
    const auto onThePauseRow = [&]() -> int {
        if (!ChooseOnThePad(kControllerRow) || !StepTo(kPauseRow, [&] { PadDpadPress(m_pad, kHatDown); })) return -1;
        G().Frames(2);
        drawtest::Shown shown = DrawnFrame();
        // The menu draws in the GUI's own coordinates, not the room's.
        shown.viewX = shown.viewY = 0;
        const Val menu = Menu();
        const double frame = ToReal(F().Of(menu)[bStartFrame][V(menu, selectedOption)]);
        return shown.Count(Colour(Val(double(a::kSpritePromptStartSelect)), frame), 0, 0, 319, 179);
    };
    const int roundShown = onThePauseRow();
    ASSERT_GE(roundShown, 0) << "no pause row on the controller page" << Where();
    EXPECT_EQ(GlyphDesign(0), a::kSpritePromptRound) << "start is not a round button in the pad's own style";
    // Back to the controls page, the style row stepped right to the third.
    PadPress(m_pad, kPadB);
    ASSERT_TRUE(Until([&] { return MenuTakesInput() && V(Menu(), rebind) == -1; }, kMenuFrames))
        << "B did not leave the controller page" << Where();
    ASSERT_TRUE(StepTo(kStyleRow, [&] { PadDpadPress(m_pad, kHatDown); })) << "no controller style row" << Where();
    for (int n = 0; n < 4 && ToReal(F().global[g::option_Controls_ControllerFont]) < kThirdStyle; ++n) {
        PadDpadPress(m_pad, kHatRight);
        Until([&] { return MenuTakesInput(); }, kMenuFrames);
    }
    ASSERT_EQ(ToReal(F().global[g::option_Controls_ControllerFont]), kThirdStyle) << Where();
    const int ownShown = onThePauseRow();
    ASSERT_GE(ownShown, 0) << "no pause row on the controller page" << Where();
    EXPECT_EQ(GlyphDesign(0), a::kSpritePromptStartSelect) << "start is not drawn in the third style's design";
    EXPECT_EQ(GlyphDesign(1), a::kSpritePromptStartSelect) << "select is not drawn in the third style's design";
    EXPECT_GT(ownShown, roundShown + 20) << "the frame does not show the start-and-select design";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// On an Xbox pad, the controller page's up row takes the left stick pushed
// up for its first slot (drawn there in the rebind's stick shape); out of
// the menu, in the arcade hub, the walk on the pad's d-pad to the hint shop's
// door is prompted with that stick, drawn in the stick's own design.
TEST_F(DrawnRebindPlay, AStickBoundToUpIsPromptedAtTheHintShopsDoorInTheSticksDesign) {
    constexpr int kUpRow = 153;
    constexpr double kLeftStickUp = 32786;
    OnThePadsControlsPage();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ChooseOnThePad(kControllerRow)) << Where();
    ASSERT_TRUE(StepTo(kUpRow, [&] { PadDpadPress(m_pad, kHatDown); })) << "no up row" << Where();
    ASSERT_TRUE(CaptureOnThePad([&](bool down) { PadStick(m_pad, 0, down ? -1 : 0); })) << Where();
    ASSERT_EQ(Binding(g::binding_Up, 2), kLeftStickUp) << "the stick was not taken for up" << Where();
    G().Frames(1);
    EXPECT_EQ(GlyphDesign(0), a::kSpritePromptStickRebind);
    PadPress(m_pad, kPadStart);
    ASSERT_TRUE(Until([&] { return !Exists(a::oMenu) && TakesInput(); }, kRestFrames)) << "start did not close the menu" << Where();

    // The arcade hub, from the first map.
    ASSERT_TRUE(G().Enter(a::w1)) << Where();
    G().Frames(60);
    ASSERT_TRUE(G().Enter(a::m0)) << Where();
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kRestFrames)) << Where();
    const Val prompt = Find(a::oButtonPrompt, [&](const Val& each) {
        return IsTrue(F().Of(each)[condition]) && Eq(F().Of(each)[condition], Obj(a::oVaduv));
    });
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, prompt))) << "no prompt waits at the hint shop's door";
    const Val shop = First(a::oEvent_Arcade_HintShop), player = Leader();
    const uint8_t hat = MidX(player) < MidX(shop) ? kHatRight : 8;
    PadDpad(m_pad, hat);
    const bool shown = Until([&] {
        if (MidX(player) > V(shop, bbox_left) + 8 && MidX(player) < V(shop, bbox_right) - 8) PadDpad(m_pad, 0);
        return V(prompt, isActive) != 0 && Exists(a::oGUI_ButtonPrompt) && V(First(a::oGUI_ButtonPrompt), aLength) > 0;
    }, 900);
    PadDpad(m_pad, 0);
    ASSERT_TRUE(shown) << "the walk on the pad was not prompted at the door" << Where();
    G().Frames(20);
    const Val gui = First(a::oGUI_ButtonPrompt);
    const drawtest::Shown frame = DrawnFrame();
    ASSERT_FALSE(frame.pixels.empty()) << "no frame was read back";
    ASSERT_GT(V(gui, aLength), 0) << "the prompt went away" << Where();
    EXPECT_EQ(ToReal(F().Of(gui)[drawButtons][0][2]), kLeftStickUp) << "the prompt is not for the stick";
    EXPECT_EQ(ToReal(F().Of(gui)[bDesign][0]), a::kSpritePromptStick) << "the stick is not in its own design";
    const double px = ToReal(F().Of(gui)[drawButtons][0][0]), py = ToReal(F().Of(gui)[drawButtons][0][1]);
    const Val stick = Val(double(a::kSpritePromptStick));
    const double w = ToReal(F().Call(fn::sprite_get_width, stick)), h = ToReal(F().Call(fn::sprite_get_height, stick));
    const uint32_t colour = Colour(stick, ToReal(F().Of(gui)[bStartFrame][0]));
    EXPECT_GT(frame.Count(colour, px - w, py - h, px + w, py + h), int(w * h / 4))
        << "the stick's design is not drawn at the prompt " << px << "," << py << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

TEST_F(DrawnRebindPlay, ThePointerMarksTheChosenSlotAndIsMirroredOnTheSecondColumn) {
    OnTheKeyboardPagesJumpRow();
    if (HasFatalFailure()) return;
    const struct {
        int key;
        double slot, xScale;
    } columns[] = {{kLeft, 0, 1}, {kRight, 1, -1}};
    double pointerX[2] = {0, 0};
    for (const auto& column : columns) {
        Press(column.key);
        ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuFrames)) << Where();
        ASSERT_EQ(V(Menu(), rebindSlot), column.slot) << Where();
        drawtest::Shown shown = DrawnFrame();
        ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
        // The menu draws in the GUI's own coordinates, not the room's.
        shown.viewX = shown.viewY = 0;
        const Val menu = Menu();
        Val entry = F().Of(menu)[drawPointer][F().Of(menu)[selectedOption]];
        ASSERT_TRUE(IsTrue(F().Call(fn::is_array, entry))) << "no pointer on the selected row, slot " << column.slot;
        const double px = ToReal(entry[0]), py = ToReal(entry[1]);
        pointerX[int(column.slot)] = px;
        EXPECT_EQ(ToReal(entry[2]), column.xScale) << "slot " << column.slot;
        const uint32_t colour = Colour(Val(double(a::kSpriteMenuPointer)), V(menu, pF));
        const int right = shown.Count(colour, px + 1, py + 1, px + 14, py + 14);
        const int left = shown.Count(colour, px - 14, py + 1, px - 1, py + 14);
        const int drawn = column.xScale > 0 ? right : left, across = column.xScale > 0 ? left : right;
        EXPECT_GT(drawn, 100) << "the pointer of slot " << column.slot << " is not drawn at its place";
        EXPECT_LT(across, 10) << "the pointer of slot " << column.slot << " is drawn the wrong way round";
    }
    EXPECT_EQ(pointerX[1] - pointerX[0], 146) << "the second column's pointer is not where that column is";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// On a file with the turtle in the party, played on an Xbox pad: the pad's
// B tags the turtle in, and the controller page's ground-pound row takes
// the d-pad's down for its first slot. In a jump the d-pad's down alone
// then ground-pounds; so does down held with right, as the row's second
// slot is still no down button. Once the second slot takes the left stick
// pushed down as well, down held with right in a jump pounds no more (a
// player walking while crouching does not dive), and down alone still does;
// on the keyboard, whose ground pound is on the down arrow, down and right
// still pound.
TEST_F(RebindPlay, TheTurtlesGroundPoundBoundToThePadsDownPoundsOnDownAloneOnceBothSlotsHoldIt) {
    TurtleOnThePadWithThePoundOnItsDown();
    if (HasFatalFailure()) return;
    // A jump on A, and at its top the d-pad held (down alone, or down and
    // right); whether the turtle ground-pounds. It lands again either way.
    const auto pounds = [&](uint8_t hat) {
        PadButton(m_pad, kPadA, true);
        const bool up = Until([&] { return V(Leader(), speed_V) >= 0 && !IsTrue(F().Of(Leader())[onGround]); },
                              kRestFrames);
        PadButton(m_pad, kPadA, false);
        bool pounded = false;
        if (up) {
            PadDpad(m_pad, hat);
            pounded = Until([&] { return V(Leader(), baseState) == kPounding; }, 10);
            PadDpad(m_pad, 0);
        }
        EXPECT_EQ(ToReal(F().global[g::controls_LastDevice]), 1) << "the pad is not the device in hand";
        Until([&] { return Standing(); }, kRestFrames);
        G().Frames(5);
        return up && pounded;
    };
    EXPECT_TRUE(pounds(kHatDown)) << "the d-pad's down did not ground-pound" << Where();
    EXPECT_TRUE(pounds(kHatDown | kHatRight)) << "down and right did not ground-pound with one slot on down"
                                              << Where();
    PadPress(m_pad, kPadStart);
    ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuFrames)) << "start did not pause" << Where();
    ASSERT_TRUE(ChooseOnThePad(kOptionsRow)) << Where();
    ASSERT_TRUE(ChooseOnThePad(kControlsRow)) << Where();
    ASSERT_TRUE(ChooseOnThePad(kControllerRow)) << Where();
    ASSERT_TRUE(StepTo(kGroundPoundRow, [&] { PadDpadPress(m_pad, kHatDown); })) << Where();
    PadDpadPress(m_pad, kHatRight);
    ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuFrames)) << Where();
    ASSERT_EQ(V(Menu(), rebindSlot), 1) << Where();
    ASSERT_TRUE(CaptureOnThePad([&](bool down) { PadAxis(m_pad, kLeftStickY, down ? 1 : 0); })) << Where();
    EXPECT_EQ(Binding(g::binding_GroundPound, 3), kPadLeftStickDown);
    EXPECT_EQ(Member(Settings(), "controls_GroundPound"), "40|83|32782|32786.50");
    PadPress(m_pad, kPadStart);
    ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << "start did not close the menu" << Where();
    EXPECT_FALSE(pounds(kHatDown | kHatRight)) << "down and right ground-pounded with both slots on down" << Where();
    EXPECT_TRUE(pounds(kHatDown)) << "the d-pad's down alone no longer ground-pounds" << Where();
    // The keyboard taken up: its ground pound is on the down arrow too, but
    // the refusal is the pad's alone, so down and right in a jump pound.
    IO_OnKeyDown(kSpace, 0, false);
    const bool up = Until([&] { return V(Leader(), speed_V) >= 0 && !IsTrue(F().Of(Leader())[onGround]); },
                          kRestFrames);
    IO_OnKeyUp(kSpace, 0);
    ASSERT_TRUE(up) << "no jump on the keyboard" << Where();
    IO_OnKeyDown(kRight, 0, false);
    IO_OnKeyDown(kDown, 0, false);
    const bool pounded = Until([&] { return V(Leader(), baseState) == kPounding; }, 10);
    IO_OnKeyUp(kDown, 0);
    IO_OnKeyUp(kRight, 0);
    EXPECT_EQ(ToReal(F().global[g::controls_LastDevice]), 0) << "the keyboard is not the device in hand";
    EXPECT_TRUE(pounded) << "down and right on the keyboard did not ground-pound" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The turtle on the pad, its ground pound on the d-pad's down: pounded out
// of a jump with the d-pad's down and right held, and held on through the
// landing, the pad's attack there drop-dashes. The dash takes no steering
// and drives the turtle along its facing; from the frame after that drive
// has begun, with down and right still held (the ground pound's button,
// with a direction), the pound's lock, which a held button otherwise keeps
// set, is let go of on each frame.
TEST_F(RebindPlay, TheTurtlesDropDashWithThePadsDownAndRightHeldLetsGoOfThePoundsLock) {
    constexpr double kDropDash = 17;
    TurtleOnThePadWithThePoundOnItsDown();
    if (HasFatalFailure()) return;
    PadButton(m_pad, kPadA, true);
    ASSERT_TRUE(Until([&] { return V(Leader(), speed_V) >= 0 && !IsTrue(F().Of(Leader())[onGround]); }, kRestFrames))
        << "no jump on A" << Where();
    PadButton(m_pad, kPadA, false);
    PadDpad(m_pad, kHatDown | kHatRight);
    ASSERT_TRUE(Until([&] { return V(Leader(), baseState) == kPounding; }, 10)) << "no ground pound" << Where();
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(Leader())[onGround]); }, kRestFrames)) << "the pound never landed"
                                                                                       << Where();
    PadButton(m_pad, kPadX, true);
    const bool dashing = Until([&] { return V(Leader(), state) == kDropDash; }, 6);
    PadButton(m_pad, kPadX, false);
    ASSERT_TRUE(dashing) << "the attack after the landing did not drop-dash" << Where();
    G().Frames(1);
    ASSERT_NE(V(Leader(), move_Direction_H), 0) << "the dash does not drive the turtle" << Where();
    int held = 0, locked = 0;
    for (int n = 0; n < 6 && V(Leader(), state) == kDropDash; ++n) {
        G().Frames(1);
        if (V(Leader(), state) != kDropDash || !IsTrue(F().Of(Leader())[act_GroundPound])) continue;
        ++held;
        if (V(Leader(), hold_GroundPound_Lock) != 0) ++locked;
    }
    PadDpad(m_pad, 0);
    EXPECT_GE(held, 3) << "the dash ran too briefly with the button held" << Where();
    EXPECT_EQ(locked, 0) << "the held down kept the pound's lock on in the dash";
    EXPECT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << Where();
    EXPECT_EQ(ToReal(F().global[g::controls_LastDevice]), 1) << "the pad is not the device in hand";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
