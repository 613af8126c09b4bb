// The interaction built-ins: the modal message box, question and input
// queries, the file choosers, error and info reports, the high-score table,
// the keyboard checks, the key map, the wheel queries and the input clears.
//
// Modal dialogs end with IO_Clear, so that the key or click that closed the
// dialog does not reach the game. Main thread only.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "runner/base/Console.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/debug/Debug_NetworkInterface.h"
#include "runner/font/Font.h"
#include "runner/input/FileDialog.h"
#include "runner/input/Gesture.h"
#include "runner/input/IO_Builtins.h"
#include "runner/input/IO_Main.h"
#include "runner/io/FilePath.h"
#include "runner/io/HighScore.h"
#include "runner/os/Dialog.h"
#include "runner/run/Dialogs.h"
#include "runner/run/Window.h"

DebuggerDuringDialog::DebuggerDuringDialog(bool announce) : on(Debug_IsConnected()) {
    if (on && announce && !Debug_LinkDisabled()) Debug_QueueMessage(kDebugMessageOutput, "Show modal dialog");
    if (on) Debug_StartDebuggerThread();
}

DebuggerDuringDialog::~DebuggerDuringDialog() {
    if (on) Debug_StopDebuggerThread();
}

namespace {

#define BUILTIN(name) void name(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args)

// ---- modal dialogs ----


BUILTIN(F_ShowMessage) {
    (void)result, (void)argc;
    std::string text = Dialog_ValueText(&args[0]);
    {
        DebuggerDuringDialog debugger(true);
        Win_ShowMessage(text.c_str());
    }
    IO_Clear();
}

BUILTIN(F_ShowQuestion) {
    (void)argc;
    std::string text = Dialog_ValueText(&args[0]);
    bool yes = false;
    {
        DebuggerDuringDialog debugger(true);
        yes = Question_Show(Dialog_CaptionText(), text.c_str());
    }
    Value_SetReal(result, yes ? 1.0 : 0.0);
    IO_Clear();
}

// The query's answer; false when cancelled.
bool Query(RValue* args, std::string* answer) {
    std::string prompt = Arg_GetString(args, 0);
    std::string defaultText = Dialog_ValueText(&args[1]);
    bool ok = false;
    {
        DebuggerDuringDialog debugger;
        ok = InputQuery_Show(Dialog_CaptionText(), prompt.c_str(), defaultText.c_str(), answer);
    }
    IO_Clear();
    return ok;
}

BUILTIN(F_GetString) {
    (void)argc;
    std::string answer;
    const bool ok = Query(args, &answer);
    Value_AssignString(result, ok ? answer.c_str() : "");
}

BUILTIN(F_GetInteger) {
    (void)argc;
    std::string answer;
    if (Query(args, &answer)) {
        Value_SetReal(result, atof(answer.c_str()));
    } else {
        Value_Free(result);
        Value_InitUndefined(result);
    }
}

// ---- file choosers ----

// Shows the chooser; the chosen path becomes readable (open) or writable
// (save) by game code even outside the save area.
void FileChooser(RValue* result, RValue* args, bool save, bool extended) {
    std::string filter = Arg_GetString(args, 0);
    std::string name = Arg_GetString(args, 1);
    std::string folder, title;
    if (extended) {
        folder = Arg_GetString(args, 2);
        title = Arg_GetString(args, 3);
    }
    const char* folderText = extended ? folder.c_str() : nullptr;
    const char* titleText = extended ? title.c_str() : nullptr;
    const char* chosen = save ? Dialog_GetSaveFileName(filter.c_str(), name.c_str(), folderText, titleText)
                              : Dialog_GetOpenFileName(filter.c_str(), name.c_str(), folderText, titleText);
    if (chosen != nullptr && chosen[0] != '\0') {
        AllowedPaths_Add(save ? &AllowedPaths_Save : &AllowedPaths_Bundle, chosen, 0);
        Value_AssignString(result, chosen);
    } else {
        Value_AssignString(result, "");
    }
    IO_Clear();
}

BUILTIN(F_GetOpenFilename) { (void)argc; FileChooser(result, args, false, false); }
BUILTIN(F_GetSaveFilename) { (void)argc; FileChooser(result, args, true, false); }
BUILTIN(F_GetOpenFilenameExt) { (void)argc; FileChooser(result, args, false, true); }
BUILTIN(F_GetSaveFilenameExt) { (void)argc; FileChooser(result, args, true, true); }

// ---- reports ----

BUILTIN(F_ShowError) {
    (void)result, (void)argc;
    std::string text = Arg_GetString(args, 0);
    // The report offers its own choices; abort is read for its type check.
    (void)Arg_GetBool(args, 1);
    // The debugger is told before the report: a running game's reports throw
    // as script exceptions, so nothing after the report would run.
    if (!Debug_LinkDisabled()) Debug_QueueMessage(kDebugMessageOutput, "%s", "Show error");
    Error_ReportRuntime("%s", text.c_str());
}

BUILTIN(F_ShowInfo) {
    (void)result, (void)argc, (void)args;
    Console_Printf("show_info(str) not supported\n");
}

BUILTIN(F_LoadInfo) {
    (void)argc, (void)args;
    Console_Printf("load_info(str) not supported\n");
    Value_SetReal(result, 0.0);
}

// ---- high scores ----

BUILTIN(F_HighscoreClear) {
    (void)result, (void)argc, (void)args;
    Highscore_Clear();
}

BUILTIN(F_HighscoreAdd) {
    (void)result, (void)argc;
    std::string name = Arg_GetString(args, 0);
    const int32_t score = Arg_GetInt32(args, 1);
    Highscore_LoadOnce();
    Highscore_Add(name.c_str(), score);
}

BUILTIN(F_HighscoreValue) {
    (void)argc;
    const int32_t place = Arg_GetInt32(args, 0);
    Highscore_LoadOnce();
    Value_SetReal(result, Highscore_GetScore(place));
}

BUILTIN(F_HighscoreName) {
    (void)argc;
    const int32_t place = Arg_GetInt32(args, 0);
    Highscore_LoadOnce();
    const char* name = Highscore_GetName(place);
    Value_AssignString(result, name != nullptr ? name : "");
}

void DrawText(float x, float y, const char* text) { Text_Draw(x, y, text, -1, -1); }
int32_t TextWidth(const char* text) { return Text_GetWidth(text, -1, -1); }

BUILTIN(F_DrawHighscore) {
    (void)result, (void)argc;
    const int32_t x1 = Arg_GetInt32(args, 0), y1 = Arg_GetInt32(args, 1);
    const int32_t x2 = Arg_GetInt32(args, 2), y2 = Arg_GetInt32(args, 3);
    Highscore_LoadOnce();
    Highscore_Draw(x1, y1, x2, y2, DrawText, TextWidth);
}

// ---- keyboard and mouse ----

typedef bool (*KeyQuery)(int32_t key);

// Key 0: no key; key 1: any key; 2..255 that key; anything else 0.
void CheckKey(RValue* result, KeyQuery query, int32_t key) {
    bool on = false;
    if (key == 0 || key == 1) {
        bool any = false;
        for (int32_t k = 0; k < kIOKeyCount && !any; ++k) any = query(k);
        on = key == 0 ? !any : any;
    } else if (key > 1 && key < kIOKeyCount) {
        on = query(key);
    }
    Value_SetReal(result, on ? 1.0 : 0.0);
}

// The held check is the one compiled code calls directly.
BUILTIN(F_KeyboardCheck) { (void)argc; Value_SetReal(result, Keyboard_Check(Arg_GetInt32(args, 0)) ? 1.0 : 0.0); }
BUILTIN(F_KeyboardCheckPressed) { (void)argc; CheckKey(result, IO_KeyPressed, Arg_GetInt32(args, 0)); }
BUILTIN(F_KeyboardCheckReleased) { (void)argc; CheckKey(result, IO_KeyReleased, Arg_GetInt32(args, 0)); }

BUILTIN(F_KeyboardSetMap) {
    (void)result, (void)argc;
    const int32_t key = Arg_GetInt32(args, 0);
    const int32_t target = Arg_GetInt32(args, 1);
    IO_SetKeyMap(key, target);
}

BUILTIN(F_KeyboardGetMap) {
    (void)argc;
    const int32_t key = Arg_GetInt32(args, 0);
    Value_SetReal(result, key >= 0 && key < kIOKeyCount ? IO_GetKeyMap(key) : key);
}

BUILTIN(F_KeyboardUnsetMap) {
    (void)result, (void)argc, (void)args;
    IO_ResetKeyMap();
}

BUILTIN(F_MouseWheelUp) { (void)argc, (void)args; Value_SetReal(result, IO_MouseWheelUp(0) ? 1.0 : 0.0); }
BUILTIN(F_MouseWheelDown) { (void)argc, (void)args; Value_SetReal(result, IO_MouseWheelDown(0) ? 1.0 : 0.0); }

// Messages already waiting are absorbed first, so they cannot arrive right
// after the clear.
void PumpMessages() { (void)Win_ProcessMessages(); }

BUILTIN(F_KeyboardClear) {
    (void)result, (void)argc;
    const int32_t key = Arg_GetInt32(args, 0);
    PumpMessages();
    IO_ClearKey(key);
}

BUILTIN(F_MouseClear) {
    (void)result, (void)argc;
    const int32_t button = Arg_GetInt32(args, 0);
    PumpMessages();
    if (button == -1) {
        for (int32_t b = 1; b <= kIOButtonCount; ++b) IO_ClearMouseButton(b, 0);
    } else {
        IO_ClearMouseButton(button, 0);
    }
}

BUILTIN(F_IoClear) {
    (void)result, (void)argc, (void)args;
    PumpMessages();
    IO_Clear();
}

// Double clicks need no switch here: the flag is read and has no effect.
BUILTIN(F_DbClickEnable) {
    (void)result;
    if (argc > 0) (void)Arg_GetBool(args, 0);
}

BUILTIN(F_BrowserInputCapture) { (void)result, (void)argc, (void)args; }

#undef BUILTIN

}  // namespace

void Highscore_Draw(int32_t x1, int32_t y1, int32_t x2, int32_t y2, HighscoreTextDraw draw, HighscoreTextWidth width) {
    const int32_t step = (y2 - y1) / 10;
    int32_t y = y1;
    for (int place = 1; place <= kHighscoreEntries; ++place, y += step) {
        const char* name = Highscore_GetName(place);
        draw(float(x1), float(y), name != nullptr ? name : "");
        char score[16];
        snprintf(score, sizeof score, "%d", Highscore_GetScore(place));
        draw(float(x2 - width(score)), float(y), score);
    }
}

namespace {

void RegisterInteractionRows() {
    static const BuiltinRowSpec kRows[] = {
        {"show_message", F_ShowMessage, 1},
        {"show_question", F_ShowQuestion, 1},
        {"show_error", F_ShowError, 2},
        {"show_info", F_ShowInfo, 0},
        {"load_info", F_LoadInfo, 1},
        {"highscore_clear", F_HighscoreClear, 0},
        {"highscore_add", F_HighscoreAdd, 2},
        {"highscore_value", F_HighscoreValue, 1},
        {"highscore_name", F_HighscoreName, 1},
        {"draw_highscore", F_DrawHighscore, 4},
        {"get_integer", F_GetInteger, 2},
        {"get_string", F_GetString, 2},
        {"get_open_filename", F_GetOpenFilename, 2},
        {"get_save_filename", F_GetSaveFilename, 2},
        {"get_open_filename_ext", F_GetOpenFilenameExt, 4},
        {"get_save_filename_ext", F_GetSaveFilenameExt, 4},
        {"keyboard_set_map", F_KeyboardSetMap, 2},
        {"keyboard_get_map", F_KeyboardGetMap, 1},
        {"keyboard_unset_map", F_KeyboardUnsetMap, 0},
        {"keyboard_check", F_KeyboardCheck, 1},
        {"keyboard_check_pressed", F_KeyboardCheckPressed, 1},
        {"keyboard_check_released", F_KeyboardCheckReleased, 1},
        {"mouse_wheel_up", F_MouseWheelUp, 0},
        {"mouse_wheel_down", F_MouseWheelDown, 0},
        {"keyboard_clear", F_KeyboardClear, 1},
        {"mouse_clear", F_MouseClear, 1},
        {"io_clear", F_IoClear, 0},
        {"device_mouse_dbclick_enable", F_DbClickEnable, 0},
        {"browser_input_capture", F_BrowserInputCapture, 1},
    };
    Builtin_RegisterRows(kRows);
}

}  // namespace

void Interaction_RegisterBuiltins() {
    Dialog_SetCaption(Dialog_DefaultCaption());
    // The rows come from three modules; their registry places are their ids,
    // which game code and the debugger see, so they are appended in this
    // fixed order, and the gesture rows after them.
    static const char* const kOrder[] = {
        "show_message", "show_question", "show_message_async", "show_question_async", "show_error", "show_info",
        "load_info", "highscore_clear", "highscore_add", "highscore_value", "highscore_name", "draw_highscore",
        "get_integer", "get_integer_async", "get_string", "get_string_async", "get_login_async",
        "get_open_filename", "get_save_filename", "get_open_filename_ext", "get_save_filename_ext",
        "keyboard_get_numlock", "keyboard_set_numlock", "keyboard_key_press", "keyboard_key_release",
        "keyboard_set_map", "keyboard_get_map", "keyboard_unset_map", "keyboard_check", "keyboard_check_pressed",
        "keyboard_check_released", "keyboard_check_direct", "mouse_check_button", "mouse_check_button_pressed",
        "mouse_check_button_released", "mouse_wheel_up", "mouse_wheel_down", "keyboard_virtual_show",
        "keyboard_virtual_hide", "keyboard_virtual_status", "keyboard_virtual_height", "keyboard_clear",
        "mouse_clear", "io_clear", "device_mouse_dbclick_enable", "browser_input_capture"};
    Builtin_RegisterInOrder(
        [] {
            RegisterInteractionRows();
            Input_RegisterInteractionBuiltins();
            DialogsAsync_RegisterBuiltins();
        },
        kOrder, sizeof kOrder / sizeof kOrder[0]);
    Gesture_RegisterBuiltins();
}

namespace {
bool g_messagesWithoutWindow = false;
}  // namespace

void Win_ShowMessagesWithoutWindow(bool on) { g_messagesWithoutWindow = on; }

int Win_ShowMessage(const char* text) {
    static const os::DialogButton kOk[] = {{1, "OK"}};
    os::DialogRequest request{Dialog_CaptionText(), text, kOk, 1, 1};
    // A box of its own, belonging to no window: before the window opens (a
    // game file that is not there) and over it alike. Headless runs print it.
    if (os::g_DialogPresenter != nullptr || g_messagesWithoutWindow) return os::Dialog_MessageBoxUnowned(request);
    return os::Dialog_MessageBox(request);
}
