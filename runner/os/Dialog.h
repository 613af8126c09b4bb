// Modal dialogs: message boxes with buttons that give back the chosen answer,
// and the runtime's "Code Error" dialog.
//
// A presenter shows a dialog and returns the answer of the button chosen. The
// window layer installs one that shows a real message box; until it does (no
// display, headless runs, tests) the text is printed on standard output and
// the dialog takes its default answer at once, so nothing ever blocks.
#pragma once

#include <string>

namespace os {

struct DialogButton {
    int answer;         // what choosing the button gives back
    const char* label;  // text on the button
};

struct DialogRequest {
    const char* title;
    const char* text;
    const DialogButton* buttons;
    int buttonCount;
    int defaultAnswer;  // the answer when the dialog cannot be shown (and the default button)
};

typedef int (*DialogPresenter)(const DialogRequest& request);
// The presenter every dialog goes through (Dialog_UseWindow sets it); null:
// the printing presenter, which prints the dialog and takes its default.
extern DialogPresenter g_DialogPresenter;

// With a window: shows every dialog as an SDL message box over it. Null puts
// the printing presenter back (the window is going away).
struct Window;
void Dialog_UseWindow(Window* window);

// Shows the dialog modally; gives the chosen button's answer.
int Dialog_MessageBox(const DialogRequest& request);
// The same as a system message box of its own, belonging to no window, also
// while the game window shows (prints and takes the default when there is no
// display to show it on). A presenter other than the window's shows it as it
// shows every dialog.
int Dialog_MessageBoxUnowned(const DialogRequest& request);

// Answers of the "Code Error" dialog's buttons.
constexpr int kCodeErrorAbort = 1;
constexpr int kCodeErrorIgnore = 0;
constexpr int kCodeErrorCopy = 2;
constexpr int kCodeErrorClear = 3;

// The "Code Error" dialog: the text with the buttons "Abort" (gives 1),
// "Ignore" (gives 0; offered only when ignoreAllowed), "Copy" (puts the text
// on the clipboard) and "Clear" (empties the text); Copy and Clear keep the
// dialog open. Its default answer is Abort. Over a game window it is a
// dialog window of our own, which a quit request (SIGTERM, SIGINT) closes
// with Abort, the request left for the game's main loop.
int Dialog_ShowCodeError(const char* text, bool ignoreAllowed);

// The modal question: "Yes" (the default) gives true, "No" false.
bool Dialog_Question(const char* title, const char* text);

// The modal input query: "OK" (the default) gives true and the text in
// result, "Cancel" false and an empty result. Over a game window it is the
// text-entry dialog (DialogText.h); otherwise a message box without a text
// field, so the text that OK gives is the default text offered.
bool Dialog_InputQuery(const char* title, const char* prompt, const char* defaultText, std::string* result);

// The login dialog, titled "Login": "OK" (the default) gives true with the
// user name and the password entered, "Cancel" false with both empty. Over a
// game window it has a field for each, the password masked (DialogText.h);
// otherwise it is a message box naming the user, whose OK gives the names
// offered.
bool Dialog_Login(const char* userName, const char* password, std::string* userOut, std::string* passwordOut);

}  // namespace os
