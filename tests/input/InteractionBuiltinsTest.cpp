// The interaction built-ins: modal dialogs answered by a scripted presenter,
// the file choosers with and without a dialog, the reports, the high-score
// table and its layout, the keyboard checks, the key map and the clears.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runner/input/FileDialog.h"
#include "runner/io/FilePath.h"
#include "runner/io/HighScore.h"
#include "runner/os/Dialog.h"
#include "runner/run/DataPackage.h"
#include "runner/run/Dialogs.h"
#include "runner/run/Window.h"
#include "runner/run/FileChooser.h"
#include "tests/input/InputTestSupport.h"
#include "tests/run/ConsoleCapture.h"

using namespace inputtest;

namespace {

// The answers the scripted presenter gives, in order, and what it was shown.
std::vector<int>& Answers() {
    static std::vector<int> answers;
    return answers;
}
std::vector<std::string>& Shown() {
    static std::vector<std::string> shown;
    return shown;
}

int Scripted(const os::DialogRequest& request) {
    Shown().push_back(std::string(request.title) + "|" + request.text);
    if (Answers().empty()) return request.defaultAnswer;
    int answer = Answers().front();
    Answers().erase(Answers().begin());
    return answer;
}

class Interaction : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        Answers().clear();
        Shown().clear();
        os::g_DialogPresenter = Scripted;
        g_Highscores = HighscoreTable();
        Highscore_Reset();
    }
    void TearDown() override {
        os::g_DialogPresenter = nullptr;
        FileDialog_SetPresenter(nullptr);
        IO_ResetKeyMap();
        g_Highscores = HighscoreTable();
        InputTest::TearDown();
    }
    static void PressKey(int32_t key) {
        IO_OnKeyDown(key, 0, false);
        IO_Poll();
    }
};

TEST_F(Interaction, ModalDialogsShowValueTextAndAnswerAsScripted) {
    Window_SetCaption("");
    Call("show_message", {5.0});
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], std::string(g_GameHeader.displayName[0] != '\0' ? g_GameHeader.displayName
                                                                           : "Made with Kilnworks") + "|5");
    Window_SetCaption("My Game");
    Call("show_message", {"hi"});
    EXPECT_EQ(Shown()[1], "My Game|hi");
    Window_SetCaption("");
    Shown().clear();

    // "No" answers 0, and the key that answered it is not seen afterwards.
    PressKey(78);
    Answers() = {0};
    EXPECT_EQ(Call("show_question", {"Quit?"}).Real(), 0);
    EXPECT_EQ(Call("keyboard_check_pressed", {78.0}).Real(), 0);
    Answers() = {1};
    EXPECT_EQ(Call("show_question", {"Quit?"}).Real(), 1);

    // Without a text field, OK gives the default text offered.
    struct Case {
        const char* name;
        Val defaultValue;
        int answer;
        const char* wantText;  // null: the result is a number
        double wantNumber;
        bool wantUndefined;
    };
    const Case cases[] = {
        {"get_string", Val("Player 1"), 1, "Player 1", 0, false},
        {"get_string", Val("Player 1"), 0, "", 0, false},
        {"get_integer", Val("42abc"), 1, nullptr, 42, false},
        {"get_integer", Val("abc"), 1, nullptr, 0, false},
        {"get_integer", Val(7.0), 1, nullptr, 7, false},
        {"get_integer", Val(7.0), 0, nullptr, 0, true},
    };
    // The dialog's buffer holds 8193 bytes of text: a longer default is cut
    // there, a code point that does not fit whole is dropped.
    const std::string longText(9000, 'a');
    const std::string straddling = std::string(8192, 'a') + "\xC3\xA9";
    const std::string cut(8193, 'a');
    const std::string dropped(8192, 'a');
    const Case longCases[] = {
        {"get_string", Val(longText.c_str()), 1, cut.c_str(), 0, false},
        {"get_string", Val(straddling.c_str()), 1, dropped.c_str(), 0, false},
    };
    for (const Case& c : longCases) {
        Answers() = {c.answer};
        EXPECT_EQ(Call(c.name, {"Name?", c.defaultValue}).Text(), c.wantText);
    }
    for (const Case& c : cases) {
        Answers() = {c.answer};
        Val result = Call(c.name, {"Name?", c.defaultValue});
        if (c.wantText != nullptr) {
            EXPECT_EQ(result.Text(), c.wantText) << c.name;
        } else if (c.wantUndefined) {
            EXPECT_EQ(Value_Kind(&result.v), VALUE_UNDEFINED) << c.name;
        } else {
            EXPECT_EQ(result.Real(), c.wantNumber) << c.name;
        }
    }
}

const char* g_chosen = nullptr;
std::vector<std::string> g_requests;

bool ChoosePath(const FileDialogRequest& r, char* path, int32_t size) {
    g_requests.push_back(std::string(r.save ? "save" : "open") + " " + r.defaultName + " " +
                         (r.folder != nullptr ? r.folder : "-") + " " + (r.title != nullptr ? r.title : "-"));
    if (g_chosen == nullptr) return false;
    snprintf(path, size_t(size), "%s", g_chosen);
    return true;
}

// A caption set while the window shows none (no border) is not the dialogs'.
TEST_F(Interaction, DialogsTakeTheCaptionOnlyFromAWindowThatShowsIt) {
    Call("window_set_caption", {"Shown"});
    Call("window_set_showborder", {0.0});
    Call("window_set_caption", {"Hidden"});
    Call("show_message", {"a"});
    Call("window_set_showborder", {1.0});
    Call("window_set_caption", {"Bordered"});
    Call("show_message", {"b"});
    const std::vector<std::string> want = {"Shown|a", "Bordered|b"};
    EXPECT_EQ(Shown(), want);
    Call("window_set_caption", {""});
    g_DisplayRequest = DisplayResizeRequest();
}

TEST_F(Interaction, FileChoosersGrantThePathChosenAndAnswerEmptyWhenCancelled) {
    {
        ConsoleCapture console;
        EXPECT_EQ(Call("get_open_filename", {"Text|*.txt", "a.txt"}).Text(), "");
        EXPECT_TRUE(console.Has("Open file dialog: none can be shown here, answered as cancelled")) << console.text;
    }
    FileDialog_SetPresenter(ChoosePath);
    g_requests.clear();
    g_chosen = "/tmp/kw-interaction-open/level.txt";
    EXPECT_FALSE(AllowedPaths_Match(AllowedPaths_Bundle, g_chosen));
    EXPECT_EQ(Call("get_open_filename", {"Text|*.txt", "a.txt"}).Text(), g_chosen);
    EXPECT_TRUE(AllowedPaths_Match(AllowedPaths_Bundle, g_chosen));
    EXPECT_FALSE(AllowedPaths_Match(AllowedPaths_Save, g_chosen));

    // A real file outside the save area becomes readable once chosen.
    char folder[] = "/tmp/kw-interaction-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string picked = std::string(folder) + "/picked.txt";
    FILE* f = fopen(picked.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("x", f);
    fclose(f);
    const bool before = File_Exists(picked.c_str());
    g_chosen = picked.c_str();
    Call("get_open_filename", {"", ""});
    EXPECT_FALSE(before);
    EXPECT_TRUE(File_Exists(picked.c_str()));
    remove(picked.c_str());
    rmdir(folder);

    g_chosen = "/tmp/kw-interaction-save/out.txt";
    EXPECT_EQ(Call("get_save_filename_ext", {"Text|*.txt", "b.txt", "/tmp", "Keep"}).Text(), g_chosen);
    EXPECT_TRUE(AllowedPaths_Match(AllowedPaths_Save, g_chosen));
    EXPECT_FALSE(AllowedPaths_Match(AllowedPaths_Bundle, g_chosen));

    g_chosen = nullptr;  // cancelled
    EXPECT_EQ(Call("get_open_filename_ext", {"", "c.txt", "/srv", "Pick"}).Text(), "");
    EXPECT_EQ(Call("get_save_filename", {"", "d.txt"}).Text(), "");
    const std::vector<std::string> want = {"open a.txt - -", "open  - -", "save b.txt /tmp Keep", "open c.txt /srv Pick",
                                           "save d.txt - -"};
    EXPECT_EQ(g_requests, want);
}

TEST_F(Interaction, ReportsAndInfoRows) {
    Error_ClearLast();
    Call("show_error", {"bad 100% %s", 1.0});
    EXPECT_NE(LastError().find("bad 100% %s"), std::string::npos) << LastError();
    ConsoleCapture console;
    EXPECT_EQ(Call("load_info", {"x"}).Real(), 0);
    Call("show_info");
    EXPECT_TRUE(console.Has("load_info(str) not supported\n"));
    EXPECT_TRUE(console.Has("show_info(str) not supported\n"));
}

TEST_F(Interaction, HighScoresKeepTheTenBestWithTiesBelow) {
    Call("highscore_clear");
    EXPECT_EQ(Call("highscore_name", {1.0}).Text(), "<nobody>");
    Call("highscore_add", {"a", -3.0});
    Call("highscore_add", {"z", 0.0});
    EXPECT_EQ(Call("highscore_name", {1.0}).Text(), "<nobody>") << "0 or below never enters a cleared table";
    for (auto [name, score] : {std::pair{"a", 50.0}, {"b", 70.0}, {"c", 60.0}, {"d", 60.0}}) {
        Call("highscore_add", {name, score});
    }
    const std::vector<std::pair<std::string, double>> want = {{"b", 70}, {"c", 60}, {"d", 60}, {"a", 50}};
    for (int place = 1; place <= 10; ++place) {
        const bool filled = place <= int(want.size());
        EXPECT_EQ(Call("highscore_name", {double(place)}).Text(), filled ? want[place - 1].first : "<nobody>");
        EXPECT_EQ(Call("highscore_value", {double(place)}).Real(), filled ? want[place - 1].second : 0);
    }
    EXPECT_EQ(Call("highscore_name", {11.0}).Text(), "");
    EXPECT_EQ(Call("highscore_value", {0.0}).Real(), 0);
}

struct Drawn {
    float x, y;
    std::string text;
};
std::vector<Drawn> g_drawn;

TEST_F(Interaction, DrawnTableStepsDownAndRightAlignsScores) {
    Highscore_Clear();
    Highscore_Add("ann", 1234);
    g_drawn.clear();
    Highscore_Draw(
        10, 0, 200, 95, [](float x, float y, const char* text) { g_drawn.push_back({x, y, text}); },
        [](const char* text) { return int32_t(strlen(text)) * 8; });
    ASSERT_EQ(g_drawn.size(), 20u);
    EXPECT_EQ(g_drawn[0].text, "ann");
    EXPECT_EQ(g_drawn[0].x, 10);
    EXPECT_EQ(g_drawn[1].text, "1234");
    EXPECT_EQ(g_drawn[1].x, 200 - 32);
    EXPECT_EQ(g_drawn[3].text, "0");
    EXPECT_EQ(g_drawn[3].x, 200 - 8);
    for (int place = 0; place < 10; ++place) EXPECT_EQ(g_drawn[place * 2].y, place * 9) << place;
}

TEST_F(Interaction, KeyChecksFollowTheNoKeyAndAnyKeyRules) {
    IO_OnKeyDown(65, 0, false);
    IO_OnKeyDown(66, 0, false);
    IO_Poll();
    struct Case {
        const char* name;
        double key, want;
    };
    const Case cases[] = {
        {"keyboard_check_pressed", 1, 1}, {"keyboard_check_pressed", 0, 0}, {"keyboard_check_pressed", 300, 0},
        {"keyboard_check_pressed", 65, 1}, {"keyboard_check_pressed", -1, 0}, {"keyboard_check", 66, 1},
        {"keyboard_check", 67, 0},          {"keyboard_check", 1, 1},          {"keyboard_check_released", 65, 0},
        {"keyboard_check_released", 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Call(c.name, {c.key}).Real(), c.want) << c.name << " " << c.key;
    IO_OnKeyUp(65, 0);
    IO_Poll();
    EXPECT_EQ(Call("keyboard_check_released", {65.0}).Real(), 1);
    EXPECT_EQ(Call("keyboard_check_released", {1.0}).Real(), 1);
}

TEST_F(Interaction, KeyMapRedirectsKeysUntilUnset) {
    Call("keyboard_set_map", {65.0, 66.0});
    EXPECT_EQ(Call("keyboard_get_map", {65.0}).Real(), 66);
    EXPECT_EQ(Call("keyboard_get_map", {1000.0}).Real(), 1000);
    EXPECT_EQ(Call("keyboard_get_map", {-4.0}).Real(), -4);
    PressKey(65);
    EXPECT_EQ(Call("keyboard_check", {66.0}).Real(), 1);
    EXPECT_EQ(Call("keyboard_check", {65.0}).Real(), 0);
    Call("keyboard_unset_map");
    EXPECT_EQ(Call("keyboard_get_map", {65.0}).Real(), 65);
}

TEST_F(Interaction, ClearsForgetKeysButtonsAndWheel) {
    IO_OnKeyDown(65, 0, false);
    IO_OnKeyDown(66, 0, false);
    IO_OnMouseButtonDown(1, 0, 0);
    IO_OnMouseButtonDown(3, 0, 0);
    IO_DeviceButtonBits()[2] = 1;
    IO_OnWheelUp();
    IO_Poll();
    EXPECT_EQ(Call("mouse_wheel_up").Real(), 1);
    EXPECT_EQ(Call("mouse_wheel_down").Real(), 0);

    Call("keyboard_clear", {65.0});
    EXPECT_EQ(Call("keyboard_check", {65.0}).Real(), 0);
    EXPECT_EQ(Call("keyboard_check", {66.0}).Real(), 1);

    Call("mouse_clear", {-1.0});
    EXPECT_EQ(Call("mouse_check_button", {-1.0}).Real(), 0);
    EXPECT_EQ(Call("device_mouse_check_button", {2.0, 1.0}).Real(), 1) << "other devices keep their buttons";

    Call("io_clear");
    EXPECT_EQ(Call("keyboard_check", {1.0}).Real(), 0);
    EXPECT_EQ(Call("mouse_wheel_up").Real(), 0);
    // Accepted without effect.
    Call("device_mouse_dbclick_enable", {1.0});
    Call("browser_input_capture", {1.0});
    EXPECT_EQ(LastError(), "");
}

}  // namespace

// The game window's file dialog: its prompt, start path and typed answers.
namespace {

TEST(FileChooser, PromptStartPathAndTypedAnswers) {
    const char* const filter[] = {"Text files", "*.txt", "Levels", "*.lvl;*.map"};
    FileDialogRequest open{false, filter, 4, "a.txt", nullptr, nullptr, nullptr};
    EXPECT_EQ(FileChooser_Prompt(open), "Open file\nText files (*.txt)\nLevels (*.lvl;*.map)");
    EXPECT_EQ(FileChooser_StartPath(open), "a.txt");
    FileDialogRequest save{true, filter, 3, "b", "txt", "/srv/data", "Keep"};
    EXPECT_EQ(FileChooser_Prompt(save), "Save file as\nText files (*.txt)") << "an unpaired text is left out";
    EXPECT_EQ(FileChooser_StartPath(save), "/srv/data/b");

    struct Case {
        const FileDialogRequest* request;
        const char* typed;
        const char* want;
    };
    const Case cases[] = {
        {&open, "level.txt", "/home/p/level.txt"},
        {&open, "../x/level", "/home/x/level"},
        {&open, "/abs/f.txt", "/abs/f.txt"},
        {&open, "", ""},
        {&save, "out", "/srv/data/out.txt"},
        {&save, "out.dat", "/srv/data/out.dat"},
        {&save, "dir.d/out", "/srv/data/dir.d/out.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(FileChooser_Resolve(*c.request, c.typed, "/home/p"), c.want) << c.typed;
    // Without a game window nothing is shown.
    char path[kFileDialogPathMax] = "untouched";
    EXPECT_FALSE(FileChooser_Present(open, path, kFileDialogPathMax));
    EXPECT_STREQ(path, "untouched");
}

}  // namespace
