// The modal dialogs game code opens (a question, an input query) and the
// crash handler of "-minidump"/"-fullminidump".
#pragma once

#include <stdint.h>

#include <string>

// The modal question with the window caption as title; true for Yes. Prints
// "Finished dialog - IDOK\n" or "Finished dialog - IDCANCEL\n".
bool Question_Show(const char* title, const char* text);
// The modal input query; true and the text on OK, false and "" on Cancel.
bool InputQuery_Show(const char* title, const char* prompt, const char* defaultText, std::string* result);

// While a blocking dialog holds the main thread, a connected debugger is
// served from the debugger thread, for as long as this lives. The message box
// and the question (announce) first tell the debugger that a modal dialog is
// showing.
struct DebuggerDuringDialog {
    explicit DebuggerDuringDialog(bool announce = false);
    ~DebuggerDuringDialog();
    DebuggerDuringDialog(const DebuggerDuringDialog&) = delete;
    DebuggerDuringDialog& operator=(const DebuggerDuringDialog&) = delete;
    const bool on;
};

// The message box with the window caption as title and an OK button; the
// start-up's failures and show_message use it. Gives the button's answer.
int Win_ShowMessage(const char* text);
// Whether the runner, when not headless, shows those messages in a box of
// their own while it has no window (else they are printed then).
void Win_ShowMessagesWithoutWindow(bool on);

// Installs the crash handler with "-minidump", "-fullminidump" or
// "-headless": a fatal signal prints "Exception detected during headless!"
// with the script call stack on standard output, writes a dump (small but
// with "-fullminidump"; into the "-minidumpdir" folder, else the save area; each
// dump ends with the script call stack), reports "Exception happened
// code=... address=..." and ends the process with exit code 1.
void CrashDump_InstallFromCommandLine();
// Points the dumps without "-minidumpdir" at
// the save area, once the package has named it.
void CrashDump_UseSaveArea();

// ---- asynchronous dialogs ----
//
// get_string_async, get_integer_async, show_question_async,
// show_message_async and get_login_async return a request id at once; the
// answer arrives as the dialog event (other event 63) with a ds_map in
// async_load. Requests wait in a queue and only the oldest is on screen; the
// next one is shown once the previous answer has been delivered.

enum DialogKind : int32_t {
    eDialog_InputQuery = 0,
    eDialog_Question = 1,
    eDialog_Message = 2,
    eDialog_Login = 3,
};

// What an asynchronous dialog shows.
struct AsyncDialogView {
    int32_t id;               // the request id: Dialog_FinishRequest answers it
    DialogKind kind;
    const char* title;        // window caption; the user name for a login
    const char* text;         // prompt or message; the password for a login
    const char* defaultText;  // input query only; else ""
};

// Shows the dialog without waiting for it; the answer comes through
// Dialog_FinishRequest, at once or later. The default presenter asks through
// the modal dialogs of the os layer (which answer their default when there is
// no display) and answers at once.
typedef void (*AsyncDialogPresenter)(const AsyncDialogView& view);
void DialogsAsync_DefaultPresenter(const AsyncDialogView& view);
// The presenter in use: the default one unless a test shows its own.
extern AsyncDialogPresenter g_AsyncDialogPresenter;

int32_t InputQuery_Async(const char* title, const char* prompt, const char* defaultText);
int32_t Question_Async(const char* title, const char* text);
int32_t Message_Async(const char* title, const char* text);
int32_t Login_Async(const char* userName, const char* password);

// Answers the request with that id (ignored when it is no longer pending):
// status 1 for OK or Yes, 0 otherwise, and the text entered ("1" for Yes,
// "OK" for a message). For a login, status is the user name's byte length
// and text is user name, "#", password.
void Dialog_FinishRequest(int32_t id, int32_t status, const char* text);

// The five asynchronous dialog built-ins.
void DialogsAsync_RegisterBuiltins();

// ---- the interaction built-ins ----

struct RValue;
// Any value as the text a dialog shows (numbers by the integral rule, arrays
// and structs in their text form).
std::string Dialog_ValueText(const RValue* value);
// The title of message boxes, questions and queries: the text last given to
// Dialog_SetCaption (by the registration, then by the window caption while the
// window shows one); while that is empty, the default caption.
const char* Dialog_CaptionText();
void Dialog_SetCaption(const char* text);
// The game's display name, or "Made with Kilnworks" when the game file gives none.
const char* Dialog_DefaultCaption();

// The modal dialogs (show_message, show_question, get_string, get_integer,
// the file choosers), show_error, show_info, load_info, the high-score rows,
// the keyboard checks, the key map, the wheel queries and the input clears,
// with the asynchronous dialog rows and the input rows of
// Input_RegisterInteractionBuiltins among them in one fixed order, then the
// gesture rows.
void Interaction_RegisterBuiltins();

// draw_highscore's layout, with the text routines handed in: places 1 to 10
// from y1 down, (y2 - y1) / 10 apart; names at x1, scores right-aligned at x2.
typedef void (*HighscoreTextDraw)(float x, float y, const char* text);
typedef int32_t (*HighscoreTextWidth)(const char* text);
void Highscore_Draw(int32_t x1, int32_t y1, int32_t x2, int32_t y2, HighscoreTextDraw draw, HighscoreTextWidth width);
