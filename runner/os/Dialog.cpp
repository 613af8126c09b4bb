#include "runner/os/Dialog.h"

#include <SDL.h>
#include <stdio.h>

#include <vector>

#include "runner/os/DialogText.h"
#include "runner/os/Window.h"

namespace os {

DialogPresenter g_DialogPresenter = nullptr;

namespace {

int PrintAndTakeDefault(const DialogRequest& request) {
    printf("%s\n%s\n", request.title != nullptr ? request.title : "",
           request.text != nullptr ? request.text : "");
    fflush(stdout);
    return request.defaultAnswer;
}

Window* g_dialogWindow = nullptr;

// An SDL message box over the game window; the default button also answers
// Return, and Escape gives the default answer too.
int ShowMessageBox(const DialogRequest& request) {
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (int i = 0; i < request.buttonCount; ++i) {
        SDL_MessageBoxButtonData b = {};
        b.buttonid = request.buttons[i].answer;
        b.text = request.buttons[i].label;
        if (b.buttonid == request.defaultAnswer) {
            b.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        }
        buttons.push_back(b);
    }
    if (buttons.empty()) buttons.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, request.defaultAnswer, "OK"});
    SDL_MessageBoxData data = {};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.window = Window_Native(g_dialogWindow);
    data.title = request.title != nullptr ? request.title : "";
    data.message = request.text != nullptr ? request.text : "";
    data.numbuttons = int(buttons.size());
    data.buttons = buttons.data();
    int chosen = request.defaultAnswer;
    if (SDL_ShowMessageBox(&data, &chosen) != 0) return PrintAndTakeDefault(request);
    return chosen;
}

}  // namespace

void Dialog_UseWindow(Window* window) {
    g_dialogWindow = window;
    g_DialogPresenter = window != nullptr ? ShowMessageBox : nullptr;
}

int Dialog_MessageBox(const DialogRequest& request) {
    return (g_DialogPresenter != nullptr ? g_DialogPresenter : PrintAndTakeDefault)(request);
}

int Dialog_MessageBoxUnowned(const DialogRequest& request) {
    // A presenter put in place of the window's shows it as it shows any dialog.
    if (g_DialogPresenter != nullptr && g_DialogPresenter != ShowMessageBox) return g_DialogPresenter(request);
    // SDL's message box takes no request to stay above other windows: with no
    // parent it is a dialog of its own, which the window manager raises when
    // it maps, and keeps above nothing after that.
    Window* const window = g_dialogWindow;
    g_dialogWindow = nullptr;
    const int answer = ShowMessageBox(request);
    g_dialogWindow = window;
    return answer;
}

namespace {

// Over a game window the report is a dialog window of our own, whose loop
// ends on a quit request as the main loop's does, so SIGTERM and SIGINT still
// end the game while it shows. The system's message box shows from a process
// of its own and waits for a button alone: the game ignored SIGTERM, and that
// process outlived a killed game. A presenter put in its place and headless
// runs take the message-box route.
int PresentCodeError(const DialogRequest& request) {
    int answer = request.defaultAnswer;
    if (g_dialogWindow != nullptr && g_DialogPresenter == ShowMessageBox &&
        ButtonDialog_Run(g_dialogWindow, request, &answer)) {
        return answer;
    }
    return Dialog_MessageBox(request);
}

}  // namespace

int Dialog_ShowCodeError(const char* text, bool ignoreAllowed) {
    static const DialogButton kWithIgnore[] = {{kCodeErrorAbort, "Abort"},
                                               {kCodeErrorIgnore, "Ignore"},
                                               {kCodeErrorCopy, "Copy"},
                                               {kCodeErrorClear, "Clear"}};
    static const DialogButton kAbortOnly[] = {
        {kCodeErrorAbort, "Abort"}, {kCodeErrorCopy, "Copy"}, {kCodeErrorClear, "Clear"}};
    DialogRequest request;
    request.title = "Code Error";
    request.text = text != nullptr ? text : "";
    request.buttons = ignoreAllowed ? kWithIgnore : kAbortOnly;
    request.buttonCount = ignoreAllowed ? 4 : 3;
    request.defaultAnswer = kCodeErrorAbort;
    // The report that Copy puts on the clipboard; Clear drops it and leaves a
    // blank in its place.
    const char* report = request.text;
    for (;;) {
        int answer = PresentCodeError(request);
        if (answer == kCodeErrorCopy) {
            // Without a video subsystem there is no clipboard; SDL says so and
            // the dialog simply stays open.
            if (report != nullptr) SDL_SetClipboardText(report);
        } else if (answer == kCodeErrorClear) {
            report = nullptr;
            request.text = " ";
        } else if (answer == kCodeErrorAbort || (answer == kCodeErrorIgnore && ignoreAllowed)) {
            return answer;
        } else {
            // A presenter that closed the dialog without a button (the window
            // was closed) ends it the default way.
            return request.defaultAnswer;
        }
    }
}

bool Dialog_Question(const char* title, const char* text) {
    static const DialogButton kButtons[] = {{1, "Yes"}, {0, "No"}};
    DialogRequest request{title, text, kButtons, 2, 1};
    return Dialog_MessageBox(request) == 1;
}

bool Dialog_InputQuery(const char* title, const char* prompt, const char* defaultText, std::string* result) {
    // Over a game window the query has a text field of its own; a presenter
    // put in its place and headless runs take the message-box route.
    if (g_dialogWindow != nullptr && g_DialogPresenter == ShowMessageBox) {
        const int answer = TextEntryDialog_Run(g_dialogWindow, title, prompt, defaultText, result);
        if (answer >= 0) return answer == 1;
    }
    static const DialogButton kButtons[] = {{1, "OK"}, {0, "Cancel"}};
    DialogRequest request{title, prompt, kButtons, 2, 1};
    bool ok = Dialog_MessageBox(request) == 1;
    // OK gives the default text as the dialog's buffer held it: at most
    // 8193 bytes and its terminator.
    *result = ok && defaultText != nullptr ? defaultText : "";
    DialogText_Fit(result, kDialogTextBytes, SIZE_MAX);
    return ok;
}

bool Dialog_Login(const char* userName, const char* password, std::string* userOut, std::string* passwordOut) {
    const char* const user = userName != nullptr ? userName : "";
    const char* const secret = password != nullptr ? password : "";
    static const char kTitle[] = "Login";
    if (g_dialogWindow != nullptr && g_DialogPresenter == ShowMessageBox) {
        const int answer = LoginDialog_Run(g_dialogWindow, kTitle, user, secret, userOut, passwordOut);
        if (answer >= 0) return answer == 1;
    }
    // A message box has no text fields: OK confirms the names offered. The
    // password is never shown.
    static const DialogButton kButtons[] = {{1, "OK"}, {0, "Cancel"}};
    const std::string text = std::string("Username: ") + user;
    DialogRequest request{kTitle, text.c_str(), kButtons, 2, 1};
    const bool ok = Dialog_MessageBox(request) == 1;
    *userOut = ok ? user : "";
    *passwordOut = ok ? secret : "";
    DialogText_Fit(userOut, kDialogTextBytes, SIZE_MAX);
    DialogText_Fit(passwordOut, kDialogTextBytes, SIZE_MAX);
    return ok;
}

}  // namespace os
