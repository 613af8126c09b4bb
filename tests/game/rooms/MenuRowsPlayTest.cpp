// The pause menu's action rows played as a person plays them, through the
// real start-up: the controls page's reset, which puts the default keys back
// and into the settings file; a settings file kept under its old name, taken
// up under the new one; the bonus room restarted and left to the title by
// its pause menu; the minigame restarted. Save slots damaged or grown past
// any the game writes, taken up by the file card; the scoreboard's cells of
// a minigame found and of one that awarded its bonus; the first stage left
// to the map by the area's exit; a boss stage restarted before its fight;
// the bonus room's card title in Arabic, shaped once for its glyph passes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "runner/code/Code_Error.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
namespace fs = std::filesystem;
using kwl::Val;

// Windows key codes.
constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kSpace = 32;
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;
constexpr int kQ = 81;
// Menu rows by their label key.
constexpr int kOptionsRow = 131;
constexpr int kControlsRow = 132;
constexpr int kResetControlsRow = 164;
constexpr int kRestartBonusRow = 102;
constexpr int kRestartMinigameRow = 103;
constexpr int kExitAreaRow = 263;
constexpr int kQuitToTitleRow = 264;
constexpr int kYesRow = 80;
// The jump binding as the game sets it up, and with Q in its first slot.
const std::string kDefaultJump = "32|75|32769|-1";
const std::string kJumpOnQ = "81|75|32769|-1";
constexpr int kMenuFrames = 60;
constexpr int kRestFrames = 240;
constexpr int kWalkFrames = 1200;
constexpr int kWarpFrames = 600;

class MenuRowsPlay : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    Val Menu() { return First(a::oMenu); }
    double Of(const kwl::VarAt& name) { return V(First(a::kPlayerOne), name); }
    std::string Settings(const std::string& name = "Settings.config") {
        std::string text = ReadFile(m_folder + name);
        if (!text.empty() && text.back() == '\0') text.pop_back();
        return text;
    }
    std::string JumpInFile(const std::string& name = "Settings.config") {
        std::string value;
        return Member(Settings(name), "controls_Jump", value) ? value : "";
    }
    double Jump(int slot) { return ToReal(F().global[g::binding_Jump][double(slot)]); }

    // The settings file a first start writes, with Q as the jump key's first
    // slot: what a player who rebound the jump holds.
    std::string SettingsWithJumpOnQ() {
        Start();
        if (HasFatalFailure()) return "";
        const std::string fresh = Settings();
        EXPECT_EQ(JumpInFile(), kDefaultJump) << fresh.substr(0, 300);
        Stop();
        return With(fresh, "controls_Jump", kJumpOnQ);
    }

    bool MenuTakesInput() {
        return Exists(a::oMenu) && V(Menu(), menuActive) > 2 && V(Menu(), menuInputLockout) == 0;
    }
    bool Settle() { return Until([&] { return MenuTakesInput(); }, kMenuFrames); }
    bool StepTo(int key) {
        for (int n = 0; n < 24 && SelectedRow() != key; ++n) {
            Press(kDown);
            Settle();
        }
        return SelectedRow() == key;
    }
    // The pause key, and the menu open and taking input.
    bool Pause() {
        for (int n = 0; n < 10 && !Exists(a::oMenu); ++n) Press(kEscape);
        return Settle();
    }
    // An action row chosen, and yes (right of no) to its question.
    bool ConfirmRow(int key) {
        if (!StepTo(key)) return false;
        Press(kEnter);
        if (!Settle()) return false;
        for (int n = 0; n < 2 && SelectedRow() != kYesRow; ++n) Press(kRight);
        if (SelectedRow() != kYesRow) return false;
        Press(kEnter);
        return true;
    }
    // From the stage's start, a walk right to under its first bonus warp and
    // a jump into it, until the warp has taken the players into its room.
    bool IntoTheFirstBonusWarp(int32_t stage) {
        const Val warp = First(a::oBonus_Warp);
        const double middle = (V(warp, bbox_left) + V(warp, bbox_right)) / 2;
        const auto playerX = [&] { return V(First(a::kPlayerOne), x); };
        IO_OnKeyDown(kRight, 0, false);
        const bool under = Until([&] { return playerX() + 8 >= middle; }, kWalkFrames);
        IO_OnKeyUp(kRight, 0);
        if (!under) return false;
        IO_OnKeyDown(kSpace, 0, false);
        G().Frames(12);
        IO_OnKeyUp(kSpace, 0);
        if (!Until([&] { return IsTrue(F().global[g::player_Warping]); }, 60)) {
            ADD_FAILURE() << "the jump did not reach the warp" << Where();
            return false;
        }
        if (!Until([&] { return G().Room() != stage && IsTrue(F().global[g::isBonus]); }, kWarpFrames)) {
            ADD_FAILURE() << "no bonus room was entered" << Where();
            return false;
        }
        return Until([&] { return TakesInput(); }, kRestFrames);
    }
    // The game's way back into the room it is in, within limit frames:
    // started again in place (its frame count falls back) or out through
    // the empty pass-through room and back in.
    bool RoomEnteredAgain(int32_t room, int limit) {
        double last = ToReal(F().global[g::frameCount_Room]);
        const bool left = Until([&] {
            const double now = ToReal(F().global[g::frameCount_Room]);
            const bool again = G().Room() != room || now < last;
            last = now;
            return again;
        }, limit);
        return left && InRoom(room, limit);
    }
};

// A settings file kept under its old name is taken up under the new one with
// the key it holds. In a stage, the controls page's reset, confirmed, puts
// the default jump back: the player jumps on space again, the settings file
// holds the default, and a new start keeps it.
TEST_F(MenuRowsPlay, TheControlsResetPutsTheDefaultKeysBackAndTheFileKeepsThem) {
    const std::string rebound = SettingsWithJumpOnQ();
    if (HasFatalFailure()) return;
    ASSERT_NE(rebound.find(kJumpOnQ), std::string::npos);
    Start({{"Settings.save", rebound}});
    if (HasFatalFailure()) return;
    EXPECT_FALSE(fs::exists(m_folder + "Settings.save")) << "the old file stayed";
    EXPECT_EQ(JumpInFile(), kJumpOnQ) << "the old file was not taken up under the new name";
    EXPECT_EQ(Jump(0), kQ) << "the old file's key was not applied";

    ASSERT_TRUE(IntoStage(a::s5, kRestFrames)) << "the player never stood in the stage" << Where();
    ASSERT_TRUE(Pause()) << "the pause menu did not open" << Where();
    ASSERT_TRUE(StepTo(kOptionsRow)) << Where();
    Press(kEnter);
    ASSERT_TRUE(Settle() && StepTo(kControlsRow)) << Where();
    Press(kEnter);
    ASSERT_TRUE(Settle()) << Where();
    ASSERT_TRUE(ConfirmRow(kResetControlsRow)) << "the controls page has no reset that asks" << Where();
    ASSERT_TRUE(Until([&] { return Jump(0) == kSpace; }, kMenuFrames)) << "the reset left Q on the jump" << Where();
    EXPECT_TRUE(Until([&] { return JumpInFile() == kDefaultJump; }, kMenuFrames))
        << "the file kept " << JumpInFile() << Where();
    for (int n = 0; n < 6 && Exists(a::oMenu); ++n) {
        Press(kEscape);
        Settle();
    }
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kMenuFrames)) << "the menu did not close" << Where();
    // Space jumps again.
    const double floorY = Of(y);
    IO_OnKeyDown(kSpace, 0, false);
    const bool rose = Until([&] { return Of(y) < floorY - 8; }, 30);
    IO_OnKeyUp(kSpace, 0);
    EXPECT_TRUE(rose) << "space does not jump after the reset" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");

    ASSERT_EQ(RestartOnItsSaves(), "");
    EXPECT_EQ(Jump(0), kSpace) << "a new start brought Q back";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// In the bonus room behind s2's first warp, the pause menu's restart starts
// the bonus room again, still a bonus; its quit to the title leaves the bonus
// for the title, where the room no longer counts a bonus.
TEST_F(MenuRowsPlay, TheBonusRoomIsRestartedAndLeftForTheTitleByItsPauseMenu) {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(IntoStage(a::s2, kRestFrames)) << "the player never stood in s2" << Where();
    ASSERT_TRUE(Until([&] { return !Exists(a::oGUI_ScreenTransition); }, kWarpFrames)) << "the transition never ended";
    ASSERT_TRUE(IntoTheFirstBonusWarp(a::s2)) << "the walk and jump took the player into no bonus room" << Where();
    const int32_t bonusRoom = G().Room();
    ASSERT_TRUE(Pause()) << "the pause menu did not open" << Where();
    ASSERT_TRUE(ConfirmRow(kRestartBonusRow)) << "the bonus room's menu has no restart that asks" << Where();
    ASSERT_TRUE(RoomEnteredAgain(bonusRoom, kWarpFrames)) << "the bonus room did not start again" << Where();
    EXPECT_EQ(G().Room(), bonusRoom);
    EXPECT_TRUE(IsTrue(F().global[g::isBonus])) << "the restarted bonus room is no bonus";
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kRestFrames)) << "the restarted room takes no input" << Where();

    ASSERT_TRUE(Pause()) << "the pause menu did not open again" << Where();
    ASSERT_TRUE(ConfirmRow(kQuitToTitleRow)) << "the bonus room's menu has no quit that asks" << Where();
    ASSERT_TRUE(InRoom(a::sTitle, 2 * kWarpFrames)) << "the quit did not lead to the title" << Where();
    EXPECT_FALSE(IsTrue(F().global[g::isBonus])) << "the title counts a bonus";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// In the first minigame, once its intro has played, the pause menu's
// restart starts the room again under the same minigame, its intro first.
TEST_F(MenuRowsPlay, TheMinigameIsRestartedByItsPauseMenu) {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s91));
    ASSERT_TRUE(Until([&] { return ToReal(F().global[g::mode_Minigame]) == 1; }, 30)) << Where();
    ASSERT_TRUE(Until([&] { return G().Room() == a::s91 && !Exists(a::oCutscene_MINIGAME_HOP_PRINCE) && TakesInput(); },
                      kWarpFrames))
        << "the intro never ended" << Where();
    ASSERT_TRUE(Pause()) << "the pause menu did not open" << Where();
    ASSERT_TRUE(ConfirmRow(kRestartMinigameRow)) << "the minigame's menu has no restart that asks" << Where();
    ASSERT_TRUE(RoomEnteredAgain(a::s91, kWarpFrames)) << "the minigame did not start again" << Where();
    EXPECT_EQ(G().Room(), a::s91);
    EXPECT_EQ(ToReal(F().global[g::mode_Minigame]), 1) << "the restart ended the minigame";
    EXPECT_TRUE(Until([&] { return Exists(a::oCutscene_MINIGAME_HOP_PRINCE); }, 30)) << "the intro did not play again";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A new game's first stage, which the map's stages do not count among
// theirs: its intro's egg hatched by presses of the jump key, the intro leads
// to the first map; entered again from its marker there, the stage's pause
// menu offers the area's exit, which, confirmed, leads back to the map.
TEST_F(MenuRowsPlay, TheFirstStageIsLeftToTheMapByTheAreasExit) {
    constexpr double kHatchedEvent = 10, kEggPromptStep = 120;
    constexpr int kIntroFrames = 1200;
    Start();
    if (HasFatalFailure()) return;
    ASSERT_EQ(IntoTheFirstCard(), "") << Where();
    ASSERT_TRUE(Until([&] {
        return Exists(a::oCutscene_Intro) && V(First(a::oCutscene_Intro), scene_Time) >= kEggPromptStep;
    }, kIntroFrames)) << "the egg's prompt never showed" << Where();
    for (int presses = 0; presses < 8 && !IsTrue(F().global[g::array_Events][kHatchedEvent]); ++presses) {
        Press(kSpace);
    }
    ASSERT_TRUE(InRoom(a::w1, kIntroFrames)) << "the intro never led to the map" << Where();
    ASSERT_TRUE(Until([&] { return Resting() && OnMarkerTo(a::s61) && TakesInput(); }, kRestFrames))
        << "the token never came to rest on the first stage's marker" << Where();
    Press(kSpace);
    ASSERT_TRUE(InRoom(a::s61, kWarpFrames)) << "the marker did not enter its stage" << Where();
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kRestFrames)) << "the stage takes no input" << Where();
    ASSERT_TRUE(Pause()) << "the pause menu did not open" << Where();
    ASSERT_TRUE(ConfirmRow(kExitAreaRow)) << "the stage's menu has no exit that asks" << Where();
    EXPECT_TRUE(InRoom(a::w1, kWarpFrames)) << "the exit did not lead to the first map" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Save slots a player's hand or an old writer may leave, taken up by the
// first file card: a second record after the first (sound, and without
// effect), an element besides the record, a member holding no text, a file
// larger than any the game writes. The card resumes what the first record
// holds soundly, or offers a new game; a slot not read whole is kept as
// "Save1.damaged".
TEST_F(MenuRowsPlay, TheCardTakesUpASlotsFirstRecordAndKeepsADamagedSlotAside) {
    const std::string& written = NewGameRecord();
    ASSERT_FALSE(written.empty());
    const std::string record = With(With(written, "coins_Star", "25"), "game_Time", "4321");
    ASSERT_EQ(record.front(), '[');
    ASSERT_EQ(record.back(), ']');
    const std::string inner = record.substr(1, record.size() - 2);
    const std::string onW3 = With(inner, "stage_Players", "0|-1|3|1");
    std::string noText = record;
    const std::string coins = "\"coins_Star\":\"25\"";
    ASSERT_NE(noText.find(coins), std::string::npos);
    noText.replace(noText.find(coins), coins.size(), "\"coins_Star\":[25]");
    struct Case {
        const char* what;
        std::string slot;
        int32_t room;
        double coins;
        bool damaged;
    };
    const Case cases[] = {
        {"a second record after the first", "[" + inner + "," + onW3 + "]", a::w1, 25, false},
        {"an element besides the record", "[" + inner + ",7]", a::w1, 25, true},
        {"star coins that hold no text", noText, a::w1, 0, true},
        {"a slot larger than any the game writes", record + std::string(1 << 20, ' '), a::s61, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start({{"Save1.save", c.slot}});
        if (HasFatalFailure()) return;
        ASSERT_EQ(IntoTheFirstCard(), "") << Where();
        EXPECT_TRUE(InRoom(c.room, kWarpFrames)) << "the card did not lead to room " << c.room << Where();
        EXPECT_EQ(ToReal(F().global[g::coins]), c.coins) << Where();
        EXPECT_EQ(G().Errors(m_errors), "");
        const std::string kept = m_folder + "Save1.damaged";
        EXPECT_EQ(fs::exists(kept), c.damaged);
        if (c.damaged && fs::exists(kept)) EXPECT_EQ(ReadFile(kept), c.slot) << "the damaged slot was not kept whole";
    }
}

// On the achievements poster's scoreboard, a file whose first minigame is
// found but not yet played and whose second has awarded its bonus: the first
// minigame's cell shows the found text, and the second's description ends
// with its "!" once the cursor is on it.
TEST_F(MenuRowsPlay, TheScoreboardShowsAFoundMinigameAndMarksOneThatAwardedItsBonus) {
    const std::string progress = ProgressSave({61}, "0|-1", 1, 1);
    ASSERT_FALSE(progress.empty()) << "no save to start on";
    Start({{"Save1.save", WithEntries(progress, "arcade_Minigames", {{0, "2"}, {1, "5"}})}});
    if (HasFatalFailure()) return;
    ASSERT_EQ(IntoTheFirstCard(), "") << Where();
    ASSERT_TRUE(InRoom(a::w1, kWarpFrames)) << "file 0 did not resume on the first map" << Where();
    ASSERT_TRUE(G().Enter(a::m0)) << Where();
    G().Frames(2 * kMenuFrames);
    const Val poster = First(a::oScenery_Arcade_Poster_Achievements);
    const auto midX = [&](const Val& inst) { return (V(inst, bbox_left) + V(inst, bbox_right)) / 2; };
    const auto player = [&] { return First(a::kPlayerOne); };
    const int key = midX(player()) < midX(poster) ? kRight : kLeft;
    IO_OnKeyDown(key, 0, false);
    const bool reached = Until([&] { return std::abs(midX(player()) - midX(poster)) <= 4; }, kWalkFrames);
    IO_OnKeyUp(key, 0);
    ASSERT_TRUE(reached) << "the walk never came to the poster" << Where();
    G().Frames(kMenuFrames);
    Press(kUp);
    ASSERT_TRUE(Until([&] { return Exists(a::oMenu) && V(Menu(), menuActive) > 2; }, kMenuFrames))
        << "up opened no scoreboard" << Where();
    const auto cellText = [&](double cell) {
        const Val text = F().Of(Menu())[scorecardText][cell][0.0];
        return IsString(text) ? std::string(Value_GetText(text.get())) : std::string();
    };
    const auto firstLine = [&] {
        const Val line = F().Of(Menu())[scorecardString][0.0];
        return IsString(line) ? std::string(Value_GetText(line.get())) : std::string();
    };
    const std::string found = cellText(0);
    EXPECT_FALSE(found.empty());
    EXPECT_NE(found, cellText(2)) << "the found minigame shows the hidden one's text";
    for (int n = 0; n < 6 && V(Menu(), scorecardValue) != 1; ++n) Press(kRight);
    ASSERT_EQ(V(Menu(), scorecardValue), 1) << Where();
    const std::string line = firstLine();
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '!') << "the bonus minigame's line is " << line;
    for (int n = 0; n < 10 && Exists(a::oMenu); ++n) Press(kEscape);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// In the second and the sixth boss's stages, before their fights begin, the
// pause menu's restart starts the stage again with the music that plays
// carried on: the music is not asked to start its track again.
TEST_F(MenuRowsPlay, ABossStageRestartedBeforeItsFightCarriesItsPlayingMusicOn) {
    constexpr int kRestartStageRow = 101;
    Start();
    if (HasFatalFailure()) return;
    for (const int32_t stage : {a::s18, a::s43}) {
        SCOPED_TRACE("room " + std::to_string(stage));
        ASSERT_TRUE(G().Enter(stage, 60)) << Where();
        ASSERT_TRUE(Until([&] { return TakesInput() && Exists(a::oMusic); }, kRestFrames))
            << "the boss stage takes no input" << Where();
        ASSERT_TRUE(Pause()) << "the pause menu did not open" << Where();
        ASSERT_TRUE(StepTo(kRestartStageRow)) << "the boss stage's menu has no restart" << Where();
        Press(kEnter);
        ASSERT_TRUE(Settle()) << Where();
        for (int n = 0; n < 2 && SelectedRow() != kYesRow; ++n) Press(kRight);
        ASSERT_EQ(SelectedRow(), kYesRow) << "the restart asks no question" << Where();
        IO_OnKeyDown(kEnter, 0, false);
        G().Frames(4);
        IO_OnKeyUp(kEnter, 0);
        ASSERT_TRUE(Until([&] { return IsTrue(F().Of(First(a::oMenu))[flushText]) || !Exists(a::oMenu); }, 10))
            << "the yes did nothing" << Where();
        EXPECT_EQ(V(First(a::oMusic), music_Restart), 0) << "the boss music was asked to start again";
        EXPECT_TRUE(RoomEnteredAgain(stage, kWarpFrames)) << "the stage did not start again" << Where();
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

// Arabic chosen on the title's options, then s2's first bonus warp: the
// bonus room's card draws its title glyph by glyph, over an outline. The
// title is shaped once for the draw (the shaping keeps what it made of it),
// and the glyph passes draw that shaped form as it is: shaped again, its
// letters would turn back into reading order, drawn backwards, and the
// outline's copies, shaped a third time, the other way round.
TEST_F(MenuRowsPlay, InArabicTheBonusCardsTitleIsShapedOnceAndItsGlyphsDrawnAsShaped) {
    constexpr double kArabic = 17;
    Start();
    if (HasFatalFailure()) return;
    ASSERT_EQ(OntoTheLanguageRow(), "") << Where();
    ASSERT_TRUE(RightToLanguage(kArabic)) << "Arabic is not offered" << Where();
    for (int n = 0; n < 6 && Exists(a::oMenu); ++n) {
        Press(kEscape);
        Until([&] { return !Exists(a::oMenu) || MenuTakesInput(); }, kMenuFrames);
    }
    ASSERT_TRUE(IntoStage(a::s2, kRestFrames)) << "the player never stood in s2" << Where();
    ASSERT_TRUE(Until([&] { return !Exists(a::oGUI_ScreenTransition); }, kWarpFrames)) << "the transition never ended";
    const gametest::Drawing drawing;
    ASSERT_TRUE(IntoTheFirstBonusWarp(a::s2)) << "the walk and jump took the player into no bonus room" << Where();
    std::string title;
    if (Exists(a::oGUI_ScreenTransition)) {
        const Val t = F().Of(First(a::oGUI_ScreenTransition))[tText];
        if (IsString(t)) title = Value_GetText(t.get());
    }
    ASSERT_FALSE(title.empty()) << "the bonus room shows no card title" << Where();
    G().Frames(2);
    ASSERT_TRUE(F().Has(g::arabic_dict)) << "nothing was shaped";
    const Val dict = F().global[g::arabic_dict];
    // What the shaping keeps for a text, empty when it shaped none such.
    const auto shaped = [&](const std::string& text) -> std::string {
        Val key;
        Value_AssignString(key.get(), text.c_str());
        if (!IsTrue(F().Call(fn::ds_map_exists, dict, key))) return "";
        const Val kept = F().Call(fn::ds_map_find_value, dict, key);
        return IsString(kept) ? Value_GetText(kept.get()) : "";
    };
    const std::string once = shaped(title);
    EXPECT_NE(once, "") << "the card's title was not shaped";
    EXPECT_EQ(shaped(once), "") << "the glyph passes shaped the shaped title again";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
