#include "runner/os/Dialog.h"

#include <SDL.h>
#include <stdio.h>

namespace os {

namespace {

int PrintAndTakeDefault(const DialogRequest& request) {
    printf("%s\n%s\n", request.title != nullptr ? request.title : "",
           request.text != nullptr ? request.text : "");
    fflush(stdout);
    return request.defaultAnswer;
}

DialogPresenter g_presenter = nullptr;

}  // namespace

void Dialog_SetPresenter(DialogPresenter presenter) { g_presenter = presenter; }

int Dialog_MessageBox(const DialogRequest& request) {
    return (g_presenter != nullptr ? g_presenter : PrintAndTakeDefault)(request);
}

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
    for (;;) {
        int answer = Dialog_MessageBox(request);
        if (answer == kCodeErrorCopy) {
            // Without a video subsystem there is no clipboard; SDL says so and
            // the dialog simply stays open.
            SDL_SetClipboardText(request.text);
        } else if (answer == kCodeErrorClear) {
            request.text = "";
        } else if (answer == kCodeErrorAbort || (answer == kCodeErrorIgnore && ignoreAllowed)) {
            return answer;
        } else {
            // A presenter that closed the dialog without a button (the window
            // was closed) ends it the default way.
            return request.defaultAnswer;
        }
    }
}

}  // namespace os
