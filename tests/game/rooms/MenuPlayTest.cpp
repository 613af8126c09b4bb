// The menus played as a person plays them, through the real start-up: a
// stage's pause menu, its options and every options page, each row changed
// by the keys or by a pad's d-pad and A, the change seen where the game
// shows it (the row's value, the sound manager's gain, the window's size,
// the second player) and kept by the settings file for the next start; the
// value rows at their edges (the sensitivity's floor, the font, the screen
// shake's preview, the refused player order), shaking and sounding; the
// stage skipped by the assist to the map, counted cleared; the quit to the
// title from the pause menu, the title's pictures dressed by the file it
// comes back from, the title's reload and its quit; the file strip's pause
// menu; a stage's collectibles laid out on its pause menu (the comet coin of
// five shards, stage 59's sun coin); the title's cloud-coin
// marker placed by the file it comes back from; settings changed in a stage
// and met there (the checkpoint-removal assist, the particles off, the
// assist game speed lowered and raised under an anemometer target);
// and the game in each language the options offer, Arabic shaped for its
// right-to-left drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "runner/code/Code_Error.h"
#include "runner/object/Instance.h"
#include "tests/game/rooms/KeyPlay.h"


namespace {

namespace a = game::assets;
namespace fs = std::filesystem;
using kwl::Val;

// Windows key codes.
constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kLeft = 37;
constexpr int kRight = 39;
constexpr int kDown = 40;
// SDL's hat bits.
constexpr uint8_t kHatRight = 2;
constexpr uint8_t kHatDown = 4;
constexpr uint8_t kHatLeft = 8;
// Menu rows by their label key.
constexpr int kReloadRow = 93;
constexpr int kQuitRow = 94;
constexpr int kOptionsRow = 131;
constexpr int kQuitToTitleRow = 264;
constexpr int kYesRow = 80;
constexpr int kLanguageRow = 220;
// The window's size at scale 1.
constexpr double kBaseWidth = 320;
// The languages the options offer, English first and Arabic last.
constexpr double kLanguages = 18;
constexpr double kArabic = 17;
constexpr int kMenuFrames = 60;
constexpr int kRestFrames = 240;
constexpr int kTitleFrames = 600;
constexpr int32_t kStage = a::s5;

// How a row changes: confirm flips a switch, the arrows step a value.
enum class Change { Flip, Step };
struct RowCase {
    int page;  // the options row that opens the row's page
    int row;
    Change change;
    const kwl::Global* setting;
    double low;  // the value's lowest step
};
// Every row of the options pages a stage's pause menu reaches, page by page
// in the order the options list them. The fullscreen switch comes after the
// window size, as the size row is hidden while the game is fullscreen.
const RowCase kRows[] = {
    {132, 140, Change::Step, &g::option_Controls_ControllerStickSensitivity, 1},
    {132, 141, Change::Step, &g::option_Controls_ControllerRumble, 0},
    {170, 172, Change::Flip, &g::option_Video_VSync, 0},
    {170, 173, Change::Step, &g::option_Video_ScreenSize, 1},
    {170, 198, Change::Flip, &g::option_Gameplay_Flashes, 0},
    {170, 195, Change::Flip, &g::option_Gameplay_Weather, 0},
    {170, 196, Change::Flip, &g::option_Gameplay_Shaders, 0},
    {170, 197, Change::Flip, &g::option_Gameplay_Particles, 0},
    {170, 171, Change::Flip, &g::option_Video_Fullscreen, 0},
    {180, 181, Change::Step, &g::option_Audio_Master, 0},
    {180, 182, Change::Step, &g::option_Audio_Music, 0},
    {180, 183, Change::Step, &g::option_Audio_Sound, 0},
    {190, 191, Change::Flip, &g::option_Gameplay_Speedrun_Game, 0},
    {190, 192, Change::Flip, &g::option_Gameplay_Speedrun_Stage, 0},
    {190, 193, Change::Flip, &g::option_Gameplay_Hasty, 0},
    {190, 194, Change::Flip, &g::option_Gameplay_AutoRetry, 0},
    {190, 199, Change::Step, &g::option_Gameplay_Screenshake, 0},
    {230, 231, Change::Step, &g::option_Assist_GameSpeed, 0},
    {230, 232, Change::Flip, &g::option_Assist_Checkpoint_Create, 0},
    {230, 233, Change::Flip, &g::option_Assist_Heal_Create, 0},
    {230, 234, Change::Flip, &g::option_Assist_StageSkip, 0},
    {230, 235, Change::Flip, &g::option_Assist_Infinite_Jump, 0},
    {230, 236, Change::Flip, &g::option_Assist_Invincibility_Player, 0},
    {230, 240, Change::Flip, &g::option_Assist_SoulLink, 0},
    {230, 237, Change::Flip, &g::option_Assist_Checkpoint_Remove, 0},
    {230, 238, Change::Flip, &g::option_Assist_Heal_Remove, 0},
    {230, 239, Change::Flip, &g::option_Assist_Retry_Remove, 0},
    {230, 241, Change::Flip, &g::option_Assist_Death_Collectible, 0},
    {230, 242, Change::Flip, &g::option_Assist_Death_Enemy, 0},
};
// The pages a page is entered through: the assists page lies on the
// gameplay page.
int ParentPage(int page) { return page == 230 ? 190 : kOptionsRow; }

// The inputs a player works the menu with: the keyboard's, or a pad's.
struct Hands {
    std::function<void()> down, left, right, confirm, back;
};

class MenuPlay : public gametest::OwnGamePlay {
protected:
    void TearDown() override {
        UnplugPad(m_pad);
        OwnGamePlay::TearDown();
    }
    std::string Where() { return PlayAt(m_errors); }
    Val Menu() { return First(a::oMenu); }
    double Setting(const kwl::Global& setting) { return ToReal(F().global[setting]); }

    Hands Keys() {
        return {[&] { Press(kDown); }, [&] { Press(kLeft); }, [&] { Press(kRight); }, [&] { Press(kEnter); },
                [&] { Press(kEscape); }};
    }
    Hands PadHands() {
        return {[&] { PadDpadPress(m_pad, kHatDown); }, [&] { PadDpadPress(m_pad, kHatLeft); },
                [&] { PadDpadPress(m_pad, kHatRight); }, [&] { PadPress(m_pad, kPadA); },
                [&] { PadPress(m_pad, kPadB); }};
    }

    void IntoTheStage() {
        ASSERT_TRUE(IntoStage(kStage, kRestFrames)) << "the player never stood in the stage" << Where();
    }
    bool MenuTakesInput() {
        return Exists(a::oMenu) && V(Menu(), menuActive) > 2 && V(Menu(), menuInputLockout) == 0;
    }
    bool Settle() { return Until([&] { return MenuTakesInput(); }, kMenuFrames); }
    bool StepTo(int key, const Hands& hands) {
        for (int n = 0; n < 24 && SelectedRow() != key; ++n) {
            hands.down();
            Settle();
        }
        return SelectedRow() == key;
    }
    bool Choose(int key, const Hands& hands) {
        if (!StepTo(key, hands)) return false;
        hands.confirm();
        return Settle();
    }
    // The selected row's value of a kind, -1 when the row has none.
    double Shown(const kwl::Var& kind) { return ToReal(F().Of(Menu())[kind][V(Menu(), selectedOption)]); }
    // The page the menu shows: the newest key of its history.
    std::string PageShown() {
        const Val history = F().Of(Menu())[selectionHistory];
        const std::string text = IsString(history) ? Value_GetText(history.get()) : "";
        return text.substr(0, text.find('-'));
    }
    // From the pause menu's root into page (through its parent page).
    bool IntoPage(int page, const Hands& hands) {
        if (page != kOptionsRow && ParentPage(page) != kOptionsRow && !IntoPage(ParentPage(page), hands)) {
            return false;
        }
        if (page != kOptionsRow && ParentPage(page) == kOptionsRow && !Choose(kOptionsRow, hands)) return false;
        return page == kOptionsRow || Choose(page, hands);
    }
    void Back(const Hands& hands, int times) {
        for (int n = 0; n < times && Exists(a::oMenu); ++n) {
            hands.back();
            Settle();
        }
    }

    // Every row of kRows changed once with the hands, from a stage's pause
    // menu (opened by open): the row shows the new value and the setting
    // holds it. Gives the values set, by row.
    std::map<int, double> ChangeEveryRow(const Hands& hands, const std::function<void()>& open) {
        std::map<int, double> set;
        int page = -1;
        for (const RowCase& row : kRows) {
            SCOPED_TRACE("row " + std::to_string(row.row));
            if (row.page != page) {
                if (page != -1) Back(hands, 6);
                EXPECT_TRUE(Until([&] { return TakesInput(); }, kMenuFrames)) << "the menu did not close" << Where();
                open();
                EXPECT_TRUE(Settle()) << "the pause menu did not open" << Where();
                EXPECT_TRUE(IntoPage(row.page, hands)) << "no page " << row.page << Where();
                EXPECT_EQ(PageShown(), std::to_string(row.page)) << Where();
                page = row.page;
            }
            if (!StepTo(row.row, hands)) {
                ADD_FAILURE() << "the page shows no row " << row.row << Where();
                continue;
            }
            const double before = Setting(*row.setting);
            double expected = 0;
            if (row.change == Change::Flip) {
                EXPECT_EQ(Shown(toggle), before);
                expected = before != 0 ? 0 : 1;
                hands.confirm();
            } else {
                const bool up = before <= row.low;
                expected = before + (up ? 1 : -1);
                up ? hands.right() : hands.left();
            }
            Settle();
            EXPECT_EQ(Setting(*row.setting), expected) << Where();
            if (row.change == Change::Flip) {
                EXPECT_EQ(Shown(toggle), expected) << "the row does not show the change";
            } else {
                const double shown = row.row == 173 ? Shown(screenSize) : Shown(percent);
                EXPECT_EQ(shown, expected) << "the row does not show the change";
            }
            set[row.row] = expected;
            // What the change does at once, where the game shows it.
            if (row.row == 181) {
                EXPECT_DOUBLE_EQ(V(First(a::oSoundManager), master), expected * 0.1) << "the gain did not follow";
            }
            if (row.row == 173) {
                EXPECT_EQ(ToReal(F().Call(fn::window_get_width)), kBaseWidth * expected) << "the window kept its size";
            }
            if (row.row == 171) {
                EXPECT_EQ(ToReal(F().Call(fn::window_get_fullscreen)), expected) << "the window did not follow";
            }
            if (row.row == 231) {
                EXPECT_DOUBLE_EQ(Setting(g::option_Assist_GameSpeedMultiplier), (expected + 5) * 0.1);
            }
        }
        Back(hands, 6);
        EXPECT_TRUE(Until([&] { return TakesInput(); }, kMenuFrames)) << "the menu did not close" << Where();
        return set;
    }

    // The multiplayer page's switch turned on: the page shows the rows of
    // two players' play (their order first).
    void SecondPlayerJoins(const Hands& hands, const std::function<void()>& open) {
        open();
        ASSERT_TRUE(Settle()) << Where();
        ASSERT_TRUE(IntoPage(210, hands)) << "no multiplayer page" << Where();
        ASSERT_TRUE(StepTo(211, hands)) << Where();
        EXPECT_EQ(Shown(toggle), 0);
        EXPECT_FALSE(StepTo(212, hands)) << "the order row shows with one player";
        ASSERT_TRUE(StepTo(211, hands)) << Where();
        hands.confirm();
        Settle();
        EXPECT_EQ(Setting(g::option_Controls_Multiplayer), 1) << Where();
        EXPECT_EQ(Shown(toggle), 1);
        G().Frames(2);
        EXPECT_TRUE(StepTo(212, hands)) << "no order row for two players" << Where();
        Back(hands, 6);
        ASSERT_TRUE(Until([&] { return TakesInput(); }, kMenuFrames)) << "the menu did not close" << Where();
    }

    // A new start on a copy of what the save area holds now.
    void Restart() {
        const fs::path kept = fs::temp_directory_path() / ("kw_menu_kept_" + std::to_string(::getpid()));
        fs::remove_all(kept);
        fs::copy(m_folder, kept, fs::copy_options::recursive);
        Start({}, kept.string());
        fs::remove_all(kept);
    }
    void KeptOverARestart(const std::map<int, double>& set) {
        Restart();
        if (HasFatalFailure()) return;
        for (const RowCase& row : kRows) {
            EXPECT_EQ(Setting(*row.setting), set.at(row.row)) << "row " << row.row << " not kept";
        }
        EXPECT_DOUBLE_EQ(V(First(a::oSoundManager), master), set.at(181) * 0.1);
        EXPECT_EQ(ToReal(F().Call(fn::window_get_fullscreen)), set.at(171));
        EXPECT_EQ(G().Errors(m_errors), "");
    }

    // The texts the stage object has queued for its draw-GUI-end pass.
    std::vector<std::string> QueuedTexts() {
        std::vector<std::string> texts;
        for (const Val& text : Queued()) texts.push_back(Value_GetText(text.get()));
        return texts;
    }
    std::vector<Val> Queued() {
        std::vector<Val> texts;
        const Val stage = First(a::oStage);
        if (!Exists(a::oStage)) return texts;
        Val lists = F().Of(stage)[list_Text];
        for (int q = 0, n = int(ToReal(F().Call(fn::array_length, lists))); q < n; ++q) {
            Val list = lists[q];
            const int size = int(ToReal(F().Call(fn::ds_list_size, list)));
            for (int k = 2; k < size; k += 10) {
                const Val text = F().Call(fn::ds_list_find_value, list, k);
                if (IsString(text)) texts.push_back(text);
            }
        }
        return texts;
    }

    // How many of the queued texts the shaping keeps (with forms, only
    // those shaped into the presentation forms: U+FE80 on, in UTF-8 from
    // EF BA 80).
    int Shaped(bool forms = true) {
        if (!F().Has(g::arabic_dict)) return 0;
        const Val dict = F().global[g::arabic_dict];
        int count = 0;
        for (const Val& key : Queued()) {
            if (!IsTrue(F().Call(fn::ds_map_exists, dict, key))) continue;
            const Val kept = F().Call(fn::ds_map_find_value, dict, key);
            const std::string shaped = IsString(kept) ? Value_GetText(kept.get()) : "";
            if (!forms || shaped.find("\xEF\xBA") != std::string::npos || shaped.find("\xEF\xBB") != std::string::npos) ++count;
        }
        return count;
    }

    // One press of an arrow on the selected row, watched frame by frame: the
    // row's value of kind after it, the largest shake the row and the screen
    // show while it is taken, and the menu sounds heard.
    struct Stepped {
        double value = -1, rowShake = 0, screenShake = 0;
        std::set<int32_t> heard;
    };
    Stepped StepWatched(int key, const kwl::Var& kind) {
        Stepped seen;
        IO_OnKeyDown(key, 0, false);
        for (int n = 0; n < 14; ++n) {
            G().Frames(1);
            if (n == 3) IO_OnKeyUp(key, 0);
            seen.rowShake = std::max(seen.rowShake, std::abs(V(Menu(), selectionShakeX)));
            seen.screenShake = std::max(seen.screenShake, std::abs(ToReal(F().global[g::screenShake_H])));
            for (int32_t sound : {a::kSoundRefusal, a::kSoundMenuLeft, a::kSoundMenuRight}) {
                if (gametest::Sounding(sound)) seen.heard.insert(sound);
            }
        }
        IO_OnKeyUp(key, 0);
        Settle();
        seen.value = Shown(kind);
        return seen;
    }

    // From the stage's pause menu, one row of the options pages changed by
    // the keys (a switch flipped when steps is 0, else the value stepped by
    // steps, left when negative), and the menu closed again.
    void ChangeFromPause(int page, int row, int steps) {
        const Hands keys = Keys();
        Press(kEscape);
        ASSERT_TRUE(Settle()) << "the pause menu did not open" << Where();
        ASSERT_TRUE(IntoPage(page, keys)) << "no page " << page << Where();
        ASSERT_TRUE(StepTo(row, keys)) << "no row " << row << Where();
        if (steps == 0) {
            keys.confirm();
            Settle();
        }
        for (int n = 0; n < std::abs(steps); ++n) {
            steps < 0 ? keys.left() : keys.right();
            Settle();
        }
        // Backed out page by page, no frame spent once the menu has gone.
        for (int n = 0; n < 6 && Exists(a::oMenu); ++n) {
            keys.back();
            Until([&] { return !Exists(a::oMenu) || MenuTakesInput(); }, kMenuFrames);
        }
        ASSERT_FALSE(Exists(a::oMenu)) << "the menu did not close" << Where();
    }
    // From a room's pause menu, the quit to the title answered yes, and the
    // title's play row taken onto the file strip.
    void QuitOntoTheFileStrip() {
        const Hands keys = Keys();
        Press(kEscape);
        ASSERT_TRUE(Settle()) << "the pause menu did not open" << Where();
        ASSERT_TRUE(Choose(kQuitToTitleRow, keys)) << "no quit row" << Where();
        keys.right();
        ASSERT_EQ(SelectedRow(), kYesRow) << Where();
        keys.confirm();
        ASSERT_TRUE(InRoom(a::sTitle, gametest::StartedGame::kBootFrames)) << "the title never came back" << Where();
        ASSERT_EQ(OntoTheFileStrip(), "") << Where();
    }
    // The title room's card of file k.
    Val CardOf(double k) {
        for (const Val& card : All(a::oFileSelect)) {
            if (V(card, file) == k) return card;
        }
        return Val(-4.0);
    }
    double Player(const kwl::VarAt& name) { return V(First(a::kPlayerOne), name); }

    Pad m_pad;
};

// By the keys, every row of the options pages changed from a stage's pause
// menu, the second player brought in, and a new start keeps every change.
TEST_F(MenuPlay, EveryOptionsRowChangedByKeysIsShownAndKeptForTheNextStart) {
    Start();
    if (HasFatalFailure()) return;
    IntoTheStage();
    if (HasFatalFailure()) return;
    const Hands keys = Keys();
    const auto open = [&] { Press(kEscape); };
    const std::map<int, double> set = ChangeEveryRow(keys, open);
    SecondPlayerJoins(keys, open);
    if (HasFatalFailure()) return;
    EXPECT_EQ(G().Errors(m_errors), "");
    KeptOverARestart(set);
}

// The same by a pad: the d-pad moves and steps, A confirms, B backs out,
// start pauses.
TEST_F(MenuPlay, EveryOptionsRowChangedByAPadIsShownAndKeptForTheNextStart) {
    IntoStageWithAnXboxPad(m_pad, kStage);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kRestFrames)) << Where();
    const Hands pad = PadHands();
    const auto open = [&] { PadPress(m_pad, kPadStart); };
    const std::map<int, double> set = ChangeEveryRow(pad, open);
    SecondPlayerJoins(pad, open);
    if (HasFatalFailure()) return;
    EXPECT_EQ(G().Errors(m_errors), "");
    UnplugPad(m_pad);
    KeptOverARestart(set);
}

// The value rows at their edges, by the keys. The stick sensitivity stepped
// down to one tenth stays there: a further left neither shakes the row nor
// sounds. The controller font steps right and back, shaking the row each
// way. The screen-shake row stepped right shakes the row by half the usual
// and previews the shake on the screen. With two players, the order row
// refuses a left from the first order with the refusal's sound alone.
TEST_F(MenuPlay, TheValueRowsStopAtTheirEdgesShakeAndRefuseAsShown) {
    constexpr int kControlsPage = 132, kFontRow = 135, kSensitivityRow = 140;
    constexpr int kGameplayPage = 190, kScreenShakeRow = 199;
    constexpr int kTwoPlayerPage = 210, kTwoPlayersRow = 211, kOrderRow = 212;
    Start();
    if (HasFatalFailure()) return;
    IntoTheStage();
    if (HasFatalFailure()) return;
    const Hands keys = Keys();
    const auto intoPage = [&](int page) {
        Back(keys, 6);
        EXPECT_TRUE(Until([&] { return TakesInput(); }, kMenuFrames)) << "the menu did not close" << Where();
        Press(kEscape);
        return Settle() && IntoPage(page, keys);
    };

    ASSERT_TRUE(intoPage(kControlsPage)) << Where();
    ASSERT_TRUE(StepTo(kSensitivityRow, keys)) << Where();
    for (int n = 0; n < 10 && Shown(percent) > 2; ++n) {
        Press(kLeft);
        Settle();
    }
    ASSERT_EQ(Shown(percent), 2) << Where();
    const Stepped down = StepWatched(kLeft, percent);
    EXPECT_EQ(down.value, 1);
    EXPECT_GT(down.rowShake, 0) << "a step down did not shake the row";
    EXPECT_EQ(down.heard, std::set<int32_t>{a::kSoundMenuLeft});
    const Stepped floor = StepWatched(kLeft, percent);
    EXPECT_EQ(floor.value, 1) << "the sensitivity went below one tenth";
    EXPECT_EQ(Setting(g::option_Controls_ControllerStickSensitivity), 1);
    EXPECT_EQ(floor.rowShake, 0) << "the row shook at its floor";
    EXPECT_TRUE(floor.heard.empty()) << "the floor sounded";

    ASSERT_TRUE(StepTo(kFontRow, keys)) << "the controls page shows no controller font" << Where();
    ASSERT_EQ(Shown(controllerFont), 0);
    const Stepped fontUp = StepWatched(kRight, controllerFont);
    EXPECT_EQ(fontUp.value, 1);
    EXPECT_EQ(Setting(g::option_Controls_ControllerFont), 1);
    // A shake of 4 shows as 3 once the end step has settled it.
    EXPECT_EQ(fontUp.rowShake, 3) << "the row did not shake";
    EXPECT_EQ(fontUp.heard, std::set<int32_t>{a::kSoundMenuRight});
    const Stepped fontDown = StepWatched(kLeft, controllerFont);
    EXPECT_EQ(fontDown.value, 0);
    EXPECT_EQ(Setting(g::option_Controls_ControllerFont), 0);
    EXPECT_EQ(fontDown.rowShake, 3) << "the row did not shake";
    EXPECT_EQ(fontDown.heard, std::set<int32_t>{a::kSoundMenuLeft});

    ASSERT_TRUE(intoPage(kGameplayPage)) << Where();
    ASSERT_TRUE(StepTo(kScreenShakeRow, keys)) << Where();
    const double shakeBefore = Shown(percent);
    ASSERT_LT(shakeBefore, 10);
    const Stepped shakeUp = StepWatched(kRight, percent);
    EXPECT_EQ(shakeUp.value, shakeBefore + 1);
    EXPECT_EQ(Setting(g::option_Gameplay_Screenshake), shakeBefore + 1);
    // The row's shake of 2 shows as 1 once the end step has settled it; the
    // screen's is twice the row's in the setting's tenths, less the half
    // pixel the camera settles it by in the same frame.
    EXPECT_EQ(shakeUp.rowShake, 1) << "the row did not shake by half";
    EXPECT_DOUBLE_EQ(shakeUp.screenShake, 2 * 2 * (shakeBefore + 1) / 10 - 0.5) << "the screen's preview";
    EXPECT_EQ(shakeUp.heard, std::set<int32_t>{a::kSoundMenuRight});

    ASSERT_TRUE(intoPage(kTwoPlayerPage)) << Where();
    ASSERT_TRUE(StepTo(kTwoPlayersRow, keys)) << Where();
    keys.confirm();
    Settle();
    G().Frames(2);
    ASSERT_TRUE(StepTo(kOrderRow, keys)) << "no order row for two players" << Where();
    ASSERT_EQ(Shown(playerOrder), 0);
    const Stepped refused = StepWatched(kLeft, playerOrder);
    EXPECT_EQ(refused.value, 0) << "the order moved left from the first";
    EXPECT_EQ(Setting(g::option_Controls_Multiplayer_Order), 0);
    EXPECT_EQ(refused.heard, std::set<int32_t>{a::kSoundRefusal}) << "not the refusal alone";
    Back(keys, 6);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The pause menu's quit to the title, answered yes: the run's lists are
// torn down and the game goes back through its boot room to the title,
// from which a new game starts again.
TEST_F(MenuPlay, QuitToTitleFromThePauseMenuReturnsToTheTitleAndANewGameStartsFromIt) {
    Start();
    if (HasFatalFailure()) return;
    IntoTheStage();
    if (HasFatalFailure()) return;
    const Hands keys = Keys();
    Press(kEscape);
    ASSERT_TRUE(Settle()) << Where();
    ASSERT_TRUE(Choose(kQuitToTitleRow, keys)) << "no quit row" << Where();
    keys.right();
    ASSERT_EQ(SelectedRow(), kYesRow) << Where();
    keys.confirm();
    ASSERT_TRUE(InRoom(a::rmBoot, kMenuFrames * 2)) << "the quit did not leave for the boot room" << Where();
    EXPECT_EQ(ToReal(F().global[g::isPacifist]), 2);
    EXPECT_EQ(ToReal(F().global[g::player_Return_StageType]), 0);
    EXPECT_EQ(ToReal(F().global[g::isBroke]), 2);
    ASSERT_TRUE(InRoom(a::sTitle, gametest::StartedGame::kBootFrames)) << "the title never came" << Where();
    EXPECT_FALSE(Exists(a::oMenu));
    EXPECT_EQ(Setting(g::option_Controls_Multiplayer), 0);
    ASSERT_EQ(IntoTheFirstCard(), "") << Where();
    EXPECT_TRUE(InRoom(a::s61, kTitleFrames)) << "the new game did not open with the intro" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The title's backdrop dresses its pictures by the current file's progress a
// few steps after the title room starts: at the first start, with no file
// chosen, the pictures of the cleared boss stages stay as they are (the one
// of the first boss hidden) and the first moth hut shows short of its
// coins; back at the title from the map's pause menu on a file that has
// cleared the boss stages, the pictures take their cleared looks (the last
// one its look for all three), the first boss's shows, and the full-clear
// picture stays hidden.
TEST_F(MenuPlay, TheTitlesPicturesAreDressedByTheClearedBossStagesOfTheFileItComesBackFrom) {
    constexpr int kDressFrames = 10;
    const auto sprite = [&](int32_t picture) { return ToReal(F().Of(First(picture))[sprite_index]); };
    const auto shown = [&](int32_t picture) { return IsTrue(F().Of(First(picture))[visible]); };
    const std::string save = ProgressSave({61, 18, 25, 34}, "0|-1", 1, 1);
    ASSERT_FALSE(save.empty()) << "no save to start on";
    Start({{"Save1.save", save}});
    if (HasFatalFailure()) return;
    G().Frames(kDressFrames);
    ASSERT_TRUE(Exists(a::kTitlePicture660)) << "the title has no pictures";
    EXPECT_FALSE(shown(a::kTitlePicture664)) << "the first boss's picture shows with no file chosen";
    EXPECT_EQ(sprite(a::kTitlePicture665), a::kSpriteTitleHutShort);
    EXPECT_NE(sprite(a::kTitlePicture660), a::kSpriteTitle660Cleared);
    EXPECT_FALSE(shown(a::kTitlePicture669));

    const Hands keys = Keys();
    ASSERT_EQ(IntoTheFirstCard(), "") << Where();
    ASSERT_TRUE(InRoom(a::w1, kTitleFrames)) << "file 0 did not resume on the first map" << Where();
    ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames)) << Where();
    Press(kEscape);
    ASSERT_TRUE(Settle()) << Where();
    ASSERT_TRUE(Choose(kQuitToTitleRow, keys)) << "no quit row on the map" << Where();
    keys.right();
    ASSERT_EQ(SelectedRow(), kYesRow) << Where();
    keys.confirm();
    ASSERT_TRUE(InRoom(a::sTitle, gametest::StartedGame::kBootFrames)) << "the title never came back" << Where();
    G().Frames(kDressFrames);
    EXPECT_EQ(sprite(a::kTitlePicture660), a::kSpriteTitle660Cleared) << "the pictures kept their first looks";
    EXPECT_EQ(sprite(a::kTitlePicture661), a::kSpriteTitle661Cleared);
    EXPECT_EQ(sprite(a::kTitlePicture668), a::kSpriteTitle668AllCleared) << "the last picture has not its look for all three";
    EXPECT_EQ(sprite(a::kTitlePicture665), a::kSpriteTitleHutShortCleared);
    EXPECT_TRUE(shown(a::kTitlePicture664)) << "the first boss's picture stays hidden";
    EXPECT_FALSE(shown(a::kTitlePicture669)) << "the full-clear picture shows for a file without one";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The pause menu's rows wrap: up from the first row selects the last, down
// from the last the first.
TEST_F(MenuPlay, ThePauseMenusRowsWrapAtBothEnds) {
    constexpr int kUp = 38, kResumeRow = 100;
    Start();
    if (HasFatalFailure()) return;
    IntoTheStage();
    if (HasFatalFailure()) return;
    Press(kEscape);
    ASSERT_TRUE(Settle()) << Where();
    ASSERT_EQ(SelectedRow(), kResumeRow) << "the pause menu does not open on its first row";
    Press(kUp);
    Settle();
    EXPECT_EQ(SelectedRow(), kQuitToTitleRow) << "up from the first row did not select the last" << Where();
    Press(kDown);
    Settle();
    EXPECT_EQ(SelectedRow(), kResumeRow) << "down from the last row did not select the first" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// On the file strip, where the title's lift has set the player down, the
// pause key opens the pause menu of the strip: resume, options and quit to
// the title, the menu's first row chosen; resume closes it and play goes on
// there.
TEST_F(MenuPlay, ThePauseMenuOnTheFileStripOffersResumeOptionsAndQuitToTheTitle) {
    constexpr double kStripMenu = 1, kResumeRow = 100;
    Start();
    if (HasFatalFailure()) return;
    ASSERT_EQ(OntoTheFileStrip(), "") << Where();
    ASSERT_FALSE(Exists(a::oMenu)) << "a menu is open on the strip";
    Press(kEscape);
    ASSERT_TRUE(Settle()) << "the pause key opened no menu on the strip" << Where();
    const Val open = Menu();
    EXPECT_EQ(V(open, menu), kStripMenu) << "not the strip's pause menu";
    std::vector<double> rows;
    for (double i = 0; i < V(open, totalOptionsFilled); ++i) rows.push_back(ToReal(F().Of(open)[option][i]));
    EXPECT_EQ(rows, (std::vector<double>{kResumeRow, kOptionsRow, kQuitToTitleRow})) << "the strip's rows";
    EXPECT_EQ(SelectedRow(), kResumeRow);
    Press(kEnter);
    EXPECT_TRUE(Until([&] { return !Exists(a::oMenu); }, kMenuFrames)) << "resume did not close the menu" << Where();
    EXPECT_EQ(G().Room(), a::sTitle) << "resume left the strip";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A stage's pause menu lays out the stage's collectibles: in the first
// stage, on a file that holds its five comet shards and its comet coin, the
// comet coin in the shards' place; in stage 59, on a file that holds the
// sun coin, the sun coin in the medal's.
TEST_F(MenuPlay, AStagesPauseMenuShowsTheCometCoinOfItsTakenShardsAndStage59sSunCoin) {
    constexpr double kAllShards = 6;
    std::string save = ProgressSave({61}, "0|-1", 1, 1);
    ASSERT_FALSE(save.empty()) << "no save to start on";
    save = WithEntries(WithEntries(save, "coins_CometShard", {{0, "2-2-2-2-2"}}), "coins_Comet", {{0, "2"}});
    save = With(save, "coins_Sun", "1");
    ASSERT_EQ(OnTheFirstMap(save), "") << Where();
    const auto icon = [&](double group) { return ToReal(F().Of(Menu())[coordShift][group][0.0][0.0]); };
    const auto sprite = [](int32_t index) { return ToReal(kwl::Frame::AssetRef(REF_SPRITE, index)); };
    for (const int32_t stage : {a::s1, a::s59}) {
        SCOPED_TRACE("room " + std::to_string(stage));
        ASSERT_TRUE(G().Enter(stage)) << Where();
        ASSERT_TRUE(Until([&] { return TakesInput(); }, kRestFrames)) << Where();
        Press(kEscape);
        ASSERT_TRUE(Settle()) << "the pause menu did not open" << Where();
        G().Frames(2);
        if (stage == a::s1) {
            EXPECT_EQ(V(Menu(), drawCometCoins), kAllShards) << "the five shards are not counted";
            EXPECT_EQ(icon(5), sprite(a::kSpriteStatsComet)) << "no comet coin in the shards' place";
        } else {
            EXPECT_EQ(icon(8), sprite(a::kSpriteStatsSun)) << "no sun coin in stage 59's statistics";
        }
        for (int tries = 0; tries < 6 && Exists(a::oMenu); ++tries) Press(kEscape);
        ASSERT_FALSE(Exists(a::oMenu)) << Where();
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The title menu's reload reads the slot back and leaves for the file room;
// its quit ends the game a second after.
TEST_F(MenuPlay, TheTitlesReloadLeavesForTheFileRoomAndItsQuitEndsTheGame) {
    Start();
    if (HasFatalFailure()) return;
    const Hands keys = Keys();
    const auto titleMenu = [&] {
        return TitlePromptRisen(kTitleFrames) && (Press(kEnter), Settle());
    };
    ASSERT_TRUE(titleMenu()) << "the title menu did not open" << Where();
    ASSERT_TRUE(StepTo(kReloadRow, keys)) << Where();
    keys.confirm();
    EXPECT_TRUE(InRoom(a::s62, kTitleFrames)) << "the reload did not lead to the file room" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");

    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(titleMenu()) << "the title menu did not open" << Where();
    ASSERT_TRUE(StepTo(kQuitRow, keys)) << Where();
    keys.confirm();
    EXPECT_TRUE(Run_IsRunning()) << "the game ended at once";
    for (int n = 0; n < kMenuFrames * 2 && Run_IsRunning(); ++n) G().Frames(1);
    EXPECT_FALSE(Run_IsRunning()) << "the quit did not end the game";
}

// On the first boss's stage the pause menu's restart, answered yes, has the
// music controller start its track again once the stage restarts, the room
// entered afresh.
TEST_F(MenuPlay, RestartingABossStageFromThePauseMenuRestartsItsMusic) {
    constexpr int kRestartRow = 101;
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s8)) << Where();
    ASSERT_TRUE(Until([&] { return TakesInput() && Exists(a::kPlayerOne); }, kRestFrames * 4))
        << "the boss stage never took input" << Where();
    const Hands keys = Keys();
    const Val music = First(a::oMusic);
    EXPECT_FALSE(IsTrue(F().Of(music)[music_Restart]));
    Press(kEscape);
    ASSERT_TRUE(Settle()) << Where();
    ASSERT_TRUE(Choose(kRestartRow, keys)) << "no restart row" << Where();
    keys.right();
    ASSERT_EQ(SelectedRow(), kYesRow) << Where();
    keys.confirm();
    EXPECT_TRUE(IsTrue(F().Of(music)[music_Restart])) << "the music was not asked to start again" << Where();
    ASSERT_TRUE(Until([&] { return TakesInput() && G().Room() == a::s8; }, kRestFrames * 4))
        << "the stage did not restart" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// With the stage-skip assist turned on from the assists page, a stage's
// pause menu offers to skip the stage; answered yes, it leaves for the map
// with the stage counted cleared and the file saved.
TEST_F(MenuPlay, TheStageSkipAssistSkipsTheStageToTheMapCountingItCleared) {
    constexpr int kAssistsPage = 230, kStageSkipRow = 234, kSkipStageRow = 105;
    // File 0 resumed on the first map, its token on the first stage's marker.
    const std::string save = ProgressSave({61}, "0|-1", 1, 1);
    ASSERT_FALSE(save.empty()) << "no save to start on";
    Start({{"Save1.save", save}});
    if (HasFatalFailure()) return;
    ASSERT_EQ(IntoTheFirstCard(), "") << Where();
    ASSERT_TRUE(InRoom(a::w1, kTitleFrames)) << "file 0 did not resume on the first map" << Where();
    ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames)) << "the map took no input" << Where();
    Press(kEnter);
    ASSERT_TRUE(InRoom(a::s1, kTitleFrames)) << "the marker did not enter the first stage" << Where();
    ASSERT_TRUE(Until([&] { return TakesInput() && Exists(a::kPlayerOne); }, kRestFrames)) << Where();
    const Hands keys = Keys();
    Press(kEscape);
    ASSERT_TRUE(Settle()) << Where();
    EXPECT_FALSE(StepTo(kSkipStageRow, keys)) << "the skip row shows with the assist off";
    ASSERT_TRUE(IntoPage(kAssistsPage, keys)) << Where();
    ASSERT_TRUE(StepTo(kStageSkipRow, keys)) << Where();
    keys.confirm();
    Settle();
    ASSERT_EQ(Setting(g::option_Assist_StageSkip), 1) << Where();
    Back(keys, 6);
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kMenuFrames)) << "the menu did not close" << Where();
    const double clear = ToReal(F().Call(convert_ToStageClearIndex, F().global[g::stageNumber]));
    const double before = ToReal(F().global[g::array_StageClears][clear]);
    ASSERT_EQ(before, 0) << "the stage was cleared before";
    Press(kEscape);
    ASSERT_TRUE(Settle()) << Where();
    ASSERT_TRUE(Choose(kSkipStageRow, keys)) << "no skip row with the assist on" << Where();
    keys.right();
    ASSERT_EQ(SelectedRow(), kYesRow) << Where();
    keys.confirm();
    ASSERT_TRUE(Until([&] { return G().Room() != a::s1 && !Exists(a::oMenu); }, kRestFrames * 2))
        << "the skip did not leave the stage" << Where();
    ASSERT_TRUE(InRoom(a::w1, kRestFrames)) << "the skip led to room " << G().Room() << ", not the map" << Where();
    EXPECT_EQ(ToReal(F().global[g::array_StageClears][clear]), 1) << "the skipped stage is not counted cleared";
    std::string clears;
    ASSERT_TRUE(Member(ReadFile(m_folder + "Save1.save"), "stage_Clears", clears)) << "the skip saved no file";
    std::vector<std::string> entries;
    std::stringstream list(clears);
    for (std::string entry; std::getline(list, entry, '|');) entries.push_back(entry);
    ASSERT_LT(size_t(clear), entries.size()) << clears;
    EXPECT_EQ(std::stod(entries[size_t(clear)]), 1) << "the file does not hold the skipped stage's clear: " << clears;
    EXPECT_EQ(G().Errors(m_errors), "");
}

// From the title menu's options, the language row stepped through every
// language the options offer: each one's page is drawn in its own words.
// On Arabic, the menu, the title and a stage's HUD pass their texts
// through the right-to-left shaping, which keeps each one it shaped; a new
// start keeps the language.
TEST_F(MenuPlay, EveryLanguageDrawsTheMenuInItsWordsAndArabicIsShapedInPlay) {
    Start();
    if (HasFatalFailure()) return;
    const Hands keys = Keys();
    ASSERT_TRUE(TitlePromptRisen(kTitleFrames)) << Where();
    Press(kEnter);
    ASSERT_TRUE(Settle()) << "the title menu did not open" << Where();
    ASSERT_TRUE(StepTo(kOptionsRow, keys)) << Where();
    ASSERT_TRUE(Choose(kOptionsRow, keys)) << Where();
    ASSERT_TRUE(StepTo(kLanguageRow, keys)) << "no language row" << Where();
    ASSERT_EQ(Shown(language), 0);

    std::set<std::string> pages;
    size_t before = 0;
    const gametest::Drawing drawing;
    for (double lang = 0; lang < kLanguages; ++lang) {
        SCOPED_TRACE("language " + std::to_string(int(lang)));
        if (lang > 0) {
            keys.right();
            Settle();
        }
        EXPECT_EQ(Setting(g::option_Language), lang) << Where();
        EXPECT_EQ(Shown(language), lang);
        G().Frames(2);
        std::string page;
        for (const std::string& text : QueuedTexts()) page += text + "\n";
        EXPECT_FALSE(page.empty()) << "the page queued no text";
        pages.insert(page);
        if (lang == kArabic) EXPECT_EQ(pages.size(), before + 1) << "Arabic reads as another language:\n" << page;
        before = pages.size();
    }
    // The languages that share their texts with a sibling (the two English,
    // Spanish and Portuguese ones) aside, each reads in its own words.
    EXPECT_GE(pages.size(), kLanguages - 3);
    // Past the last language the row stays.
    keys.right();
    Settle();
    EXPECT_EQ(Setting(g::option_Language), kArabic);

    // The assists page in Arabic: its infinite jumps row ends its
    // description with "!", a run of other characters that the shaping puts
    // before the word's reversed letters.
    ASSERT_TRUE(Choose(190, keys)) << "no gameplay page" << Where();
    ASSERT_TRUE(Choose(230, keys)) << "no assists page" << Where();
    ASSERT_TRUE(StepTo(235, keys)) << "no infinite jumps row" << Where();
    G().Frames(2);
    EXPECT_EQ(G().Errors(m_errors), "");
    Back(keys, 2);

    // The shaped texts are kept by their text: the menu's and the title's
    // are among them, in the presentation forms of their letters; a stage
    // plays and draws in Arabic.
    EXPECT_GT(Shaped(), 0) << "no text of the page went through the shaping";
    Back(keys, 3);
    G().Frames(30);
    EXPECT_GT(Shaped(), 0) << "no text of the title went through the shaping";
    ASSERT_TRUE(G().Enter(kStage)) << Where();
    G().Frames(90);
    EXPECT_EQ(G().Errors(m_errors), "");
    Restart();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Setting(g::option_Language), kArabic) << "the language was not kept";
}

// The checkpoint-removal assist switched on from stage 3's pause menu: the
// walk right past the stage's checkpoint neither takes it nor turns it on,
// and the checkpoint is not drawn while the assist holds.
TEST_F(MenuPlay, WithTheCheckpointRemovalAssistStage3sCheckpointIsNeitherDrawnNorTaken) {
    constexpr int kAssistsPage = 230, kCheckpointRemovalRow = 237;
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(IntoStage(a::s3, kRestFrames)) << "the player never stood in stage 3" << Where();
    ChangeFromPause(kAssistsPage, kCheckpointRemovalRow, 0);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Setting(g::option_Assist_Checkpoint_Remove), 1) << Where();
    ASSERT_TRUE(Exists(a::oCheckpoint)) << "stage 3 holds no checkpoint";
    const Val flag = First(a::oCheckpoint);
    const Val activating = kwl::Frame::AssetRef(REF_SPRITE, a::sCheckpoint_Activate);
    bool drawn = false, turned = false;
    IO_OnKeyDown(kRight, 0, false);
    const bool past = Until([&] {
        drawn = drawn || IsTrue(F().Of(flag)[draw]);
        turned = turned || Eq(F().Of(flag)[sprite_index], activating);
        return Player(bbox_left) > V(flag, bbox_right) + 32;
    }, 600);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(past) << "the walk never passed the checkpoint" << Where();
    G().Frames(30);
    EXPECT_FALSE(drawn) << "the checkpoint was drawn with the assist on";
    EXPECT_FALSE(turned) << "the checkpoint turned on with the assist on";
    EXPECT_FALSE(Eq(F().global[g::player_Checkpoint], F().Of(flag)[id])) << "the walk took the checkpoint";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The particles switched off from stage 41's pause menu: the dandelion's
// shedder only drifts down a pixel a frame and sheds no seed.
TEST_F(MenuPlay, WithTheParticlesOffTheDandelionsShedderDriftsDownAndShedsNoSeed) {
    constexpr int kVideoPage = 170, kParticlesRow = 197;
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(IntoStage(a::s41, kRestFrames)) << "the player never stood in stage 41" << Where();
    ASSERT_TRUE(Exists(a::kFluffEmitter)) << "stage 41 holds no dandelion shedder";
    ASSERT_TRUE(Exists(a::oDandelion_Fluff)) << "the shedder shed nothing with the particles on";
    ChangeFromPause(kVideoPage, kParticlesRow, 0);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Setting(g::option_Gameplay_Particles), 0) << Where();
    // A seed made with the particles off goes again in the same pass, so
    // the ids handed out tell whether any was made: the shedder's three a
    // frame would take more than all else the standing player's stage makes.
    const Val shedder = First(a::kFluffEmitter);
    constexpr int kFrames = 30, kSeedsPerFrame = 3;
    const int32_t idsFrom = Instance_LastId;
    for (int n = 0; n < kFrames; ++n) {
        const double from = V(shedder, y);
        G().Frames(1);
        ASSERT_EQ(V(shedder, y), from + 1) << "frame " << n;
        ASSERT_FALSE(Exists(a::oDandelion_Fluff)) << "a seed with the particles off, frame " << n;
    }
    EXPECT_LT(Instance_LastId - idsFrom, kFrames * kSeedsPerFrame) << "the shedder made seeds with the particles off";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The assist game speed lowered from stage 16's pause menu and raised back:
// the anemometer target eases down to the lowered speed, and once the menu
// has closed on the raised one it speeds up again a twentieth a frame to it.
TEST_F(MenuPlay, AnAnemometerTargetSpeedsBackUpWhenTheAssistGameSpeedIsRaisedAgain) {
    constexpr int kAssistsPage = 230, kGameSpeedRow = 231, kSteps = 5;
    constexpr double kNear = 1e-6, kEase = 0.05;
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(IntoStage(a::s16, kRestFrames)) << "the player never stood in stage 16" << Where();
    ASSERT_TRUE(Exists(a::oAnemometer_Targets)) << "stage 16 holds no anemometer target";
    const Val target = First(a::oAnemometer_Targets);
    const auto spin = [&] { return V(target, image_speed); };
    ASSERT_NEAR(spin(), 1, kNear) << "the target does not spin at the base speed";
    ChangeFromPause(kAssistsPage, kGameSpeedRow, -kSteps);
    if (HasFatalFailure()) return;
    const double low = Setting(g::option_Assist_GameSpeedMultiplier);
    ASSERT_NEAR(low, 0.5, kNear) << Where();
    ASSERT_TRUE(Until([&] { return std::abs(spin() - low) < kNear; }, 60)) << "the target kept " << spin();
    ChangeFromPause(kAssistsPage, kGameSpeedRow, kSteps);
    if (HasFatalFailure()) return;
    ASSERT_NEAR(Setting(g::option_Assist_GameSpeedMultiplier), 1, kNear) << Where();
    std::vector<double> seen{spin()};
    for (int n = 0; n < 30 && std::abs(seen.back() - 1) > kNear; ++n) {
        G().Frames(1);
        seen.push_back(spin());
    }
    std::string trace;
    for (double s : seen) trace += std::to_string(s) + " ";
    ASSERT_NEAR(seen.back(), 1, kNear) << "the target never came back to the base speed: " << trace;
    ASSERT_GE(seen.size(), 3u) << "the target jumped to the base speed: " << trace;
    for (size_t k = 1; k < seen.size(); ++k) {
        EXPECT_NEAR(seen[k] - seen[k - 1], kEase, kNear) << "not a twentieth a frame: " << trace;
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The title's cloud-coin marker (instance 100078), back at the title from a
// file resumed on the first map: the title scene shows it at the file's
// card when the file's one-off event 5 has happened, and parks it far to
// the left when neither that nor forty cloud coins hold. As the file's save
// is valid, the card pass leaves the marker at the height it was placed at.
TEST_F(MenuPlay, TheCloudCoinMarkerStandsAtTheCardOfAFileWhoseEventFiveHappenedAndIsParkedOtherwise) {
    constexpr double kMarker = 100078, kPlacedY = 40, kParked = -9999;
    const std::string save = ProgressSave({61}, "0|-1", 1, 1);
    ASSERT_FALSE(save.empty()) << "no save to start on";
    for (const bool event5 : {true, false}) {
        SCOPED_TRACE(event5 ? "event 5 happened" : "no event 5");
        Start({{"Save1.save", event5 ? WithEntries(save, "game_Events", {{5, "1"}}) : save}});
        if (HasFatalFailure()) return;
        ASSERT_EQ(IntoTheFirstCard(), "") << Where();
        ASSERT_TRUE(InRoom(a::w1, kTitleFrames)) << "file 0 did not resume on the first map" << Where();
        ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames)) << Where();
        QuitOntoTheFileStrip();
        if (HasFatalFailure()) return;
        ASSERT_EQ(ToReal(F().global[g::saveFile]), 0) << "the title forgot the file it came back from";
        const Val card = CardOf(0);
        ASSERT_NE(ToReal(card), -4) << "the title shows no card of file 0";
        ASSERT_TRUE(IsTrue(F().Of(card)[g_SaveFileOK])) << "file 0's card reads no valid save";
        EXPECT_EQ(V(Val(kMarker), x), event5 ? V(card, x) : kParked);
        G().Frames(30);
        EXPECT_EQ(V(Val(kMarker), y), kPlacedY) << "the marker moved over a valid save's card";
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

// The first card taken on a slot that holds no valid save, empty or
// damaged: from the frame the card takes the players the cloud-coin marker
// climbs 2 pixels a frame, and nothing else moves it there.
TEST_F(MenuPlay, TheCloudCoinMarkerClimbsWhileTheTakenCardHoldsNoValidSave) {
    constexpr double kMarker = 100078, kPlacedY = 40, kClimb = 2;
    constexpr int kClimbFrames = 10;
    struct Case {
        const char* what;
        Files files;
        double status;
    };
    const Case cases[] = {
        {"an empty slot", {}, 0},
        {"a damaged slot", {{"Save1.save", "{not a record"}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.files);
        if (HasFatalFailure()) return;
        ASSERT_EQ(OntoTheFileStrip(), "") << Where();
        ASSERT_EQ(ToReal(F().global[g::preload_SaveFile][0]), c.status) << "the slot reads otherwise";
        EXPECT_EQ(V(Val(kMarker), y), kPlacedY) << "the marker moved before a card was taken";
        IO_OnKeyDown(kRight, 0, false);
        const bool taken = Until([&] { return IsTrue(F().global[g::player_Warping]); }, kMenuFrames * 4);
        IO_OnKeyUp(kRight, 0);
        ASSERT_TRUE(taken) << "the walk never reached the first card" << Where();
        ASSERT_EQ(ToReal(F().global[g::saveFile]), 0) << "the card taken was not file 0's";
        const Val card = CardOf(0);
        ASSERT_NE(ToReal(card), -4) << "the title shows no card of file 0";
        ASSERT_FALSE(IsTrue(F().Of(card)[g_SaveFileOK])) << "file 0's card reads a valid save";
        const double from = V(Val(kMarker), y);
        EXPECT_LT(from, kPlacedY) << "the marker did not climb as the card was taken";
        G().Frames(kClimbFrames);
        ASSERT_EQ(G().Room(), a::sTitle) << "the title was left too soon to follow the marker";
        EXPECT_EQ(V(Val(kMarker), y), from - kClimb * kClimbFrames) << "the marker does not climb 2 pixels a frame";
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

}  // namespace

