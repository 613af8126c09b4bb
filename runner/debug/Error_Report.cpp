// The runtime error reporter.
//
// Invariants:
// - Once g_ErrorAborting is set the game is on its way out: Error_Show drops every
//   later report without dialog, console line or state change.
// - The reporter is installed only through Error_InstallReporter, which sets
//   all three seams of the code runtime together.
#include "runner/debug/Error_Report.h"

#include <stdio.h>
#include <string.h>

#include "runner/base/Console.h"
#include "runner/base/DebuggerBreak.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Instances.h"
#include "runner/debug/Debug_NetworkInterface.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/os/Dialog.h"

bool g_ErrorAborting = false;
bool Debug_BreakOnError = false;

namespace {

// The heading of a shown report; the text is at most 1024 characters, the
// names around it are short.
constexpr size_t kReportBytes = 32768;
// Underscores in the rule at the top of the dialog text.
constexpr int kDialogRuleWidth = 43;
// Spaces a tab becomes in the dialog text.
constexpr int kDialogTabWidth = 7;
// Option flag bit: every report ends the game.
constexpr uint64_t kOptionAbortOnErrors = 1ull << 21;

ErrorContextSource g_context = {};
ErrorShowHooks g_hooks = {};
bool g_dialogsEnabled = true;
bool g_headless = false;
const uint64_t* g_optionFlags = nullptr;
const char* g_shaderName = nullptr;  // the shader reports are located at, or null
bool g_shaderFragment = false;

const char* NameOr(const char* name) { return name != nullptr ? name : "<undefined>"; }

void CurrentEvent(int32_t* type, int32_t* number, int32_t* object) {
    *type = 0;
    *number = 0;
    *object = -1;
    if (g_shaderName != nullptr) {
        *type = kErrorEventShader;
        return;
    }
    if (g_context.currentEvent != nullptr) g_context.currentEvent(type, number, object);
}

// Writes value into the built-in variable of that name, when the table has it.
void SetBuiltinVariable(const char* name, RValue* value) {
    int32_t id = Variable_FindIdByName(name);
    if (id >= 0) BuiltinVar_Set(nullptr, id, 0, value);
}

// A runtime error is fatal: once the game is loaded it is thrown, for a
// script `try` to catch; before that it is shown and ends the game. A
// damaged save read at the start of a frame is the exception: no game code
// can catch what its readers report, and ending the game over a bad file
// would stop the player for good at every load of it, so its reports refuse
// the save (the dialog offers "Ignore") and the game goes on.
void ReportHandler(const char* text) { Error_Raise(text, !g_ErrorsRefuseOnly, false); }
void ShowHandler(const char* text) { Error_Show(text, true); }

// Appends piece to out (n bytes) without going past n - 1 characters.
void AppendBounded(char* out, size_t n, size_t* length, const char* piece, size_t pieceLength) {
    if (*length + 1 >= n) return;
    size_t room = n - 1 - *length;
    if (pieceLength > room) pieceLength = room;
    memcpy(out + *length, piece, pieceLength);
    *length += pieceLength;
    out[*length] = '\0';
}

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

void Error_SetContextSource(const ErrorContextSource* source) { g_context = source != nullptr ? *source : ErrorContextSource{}; }
void Error_SetShaderLocation(const char* name, bool fragment) {
    g_shaderName = name;
    g_shaderFragment = fragment;
}
void Error_SetShowHooks(const ErrorShowHooks* hooks) { g_hooks = hooks != nullptr ? *hooks : ErrorShowHooks{}; }

void Error_Configure(bool dialogsEnabled, bool headless, const uint64_t* optionFlags) {
    g_dialogsEnabled = dialogsEnabled;
    g_headless = headless;
    g_optionFlags = optionFlags;
}

void Error_InstallReporter() {
    Error_SetReportHandler(ReportHandler);
    Error_SetShowHandler(ShowHandler);
    Exception_SetHeadingSource(Error_ComposeHeading);
}

void Error_ComposeHeading(char* buffer, size_t size, const char* text) {
    if (text == nullptr) text = "";
    int32_t type, number, object;
    CurrentEvent(&type, &number, &object);
    // The runner keeps one action per event, so the action number reads 1.
    const int action = 1;
    if (type == kErrorEventRoomCreation) {
        const char* room = g_context.roomName != nullptr ? g_context.roomName() : nullptr;
        snprintf(buffer, size, "FATAL ERROR in Room Creation Code for room %s\n\n\n%s\n", NameOr(room), text);
    } else if (type == kErrorEventShader) {
        bool fragment = false;
        const char* shader = nullptr;
        if (g_shaderName != nullptr) {
            shader = g_shaderName;
            fragment = g_shaderFragment;
        } else if (g_context.failingShader != nullptr) {
            shader = g_context.failingShader(&fragment);
        }
        snprintf(buffer, size, "FATAL ERROR in %s Shader compilation\n\nShaderName: %s\n\n\n%s\n",
                 fragment ? "Fragment" : "Vertex", NameOr(shader), text);
    } else if (type == kErrorEventTimeline) {
        const char* timeline = g_context.timelineName != nullptr ? g_context.timelineName(object) : nullptr;
        snprintf(buffer, size, "ERROR in action number %d\nat time step%d of time line %s:\n%s", action, number,
                 NameOr(timeline), text);
    } else {
        const char* event = g_context.eventName != nullptr ? g_context.eventName(type, number) : nullptr;
        const char* objectName = g_Instances.objectName != nullptr ? g_Instances.objectName(object) : nullptr;
        snprintf(buffer, size, "ERROR in action number %d\nof %s for object %s:\n%s", action, NameOr(event),
                 NameOr(objectName), text);
    }
}

void Error_Raise(const char* text, bool fatal, bool noThrow) {
    if (text == nullptr) text = "";
    if (!noThrow && g_ErrorsThrow) Exception_ThrowRuntimeError(text);
    static char report[kReportBytes];
    Error_ComposeHeading(report, sizeof report - 1, text);
    strcat(report, "\n");
    Error_Show(report, fatal);
}

void Error_Show(const char* text, bool fatal) {
    if (g_ErrorAborting) return;
    bool abort = fatal || (g_optionFlags != nullptr && (*g_optionFlags & kOptionAbortOnErrors) != 0);
    // The console line comes before the dialog, not after it: the dialog holds
    // the game for as long as it waits, and a game that is ended while it
    // waits (closed from outside, killed) would otherwise leave no report in
    // its log at all.
    if (!g_ErrorSuppressed) OutputConsole->Output("ERROR!!! :: %s\n", text != nullptr ? text : "");
    if (!g_headless) {
        if (g_hooks.beforeModalDialog != nullptr) g_hooks.beforeModalDialog();
        if (g_dialogsEnabled) {
            if (abort) {
                Error_ShowDialog(text, false);
            } else {
                abort = Error_ShowDialog(text, true);
            }
        }
    }
    if (g_hooks.clearInput != nullptr) g_hooks.clearInput();
    RValue last;
    Value_InitString(&last, text != nullptr ? text : "");
    SetBuiltinVariable("error_last", &last);
    Value_Free(&last);
    RValue occurred;
    Value_InitReal(&occurred, 1.0);
    SetBuiltinVariable("error_occurred", &occurred);
    if (abort) {
        g_ErrorAborting = true;
        if (g_hooks.endGame != nullptr) g_hooks.endGame();
    }
}

char* Error_LayoutDialogText(const char* text) {
    if (text == nullptr) text = "";
    size_t n = 2 * strlen(text) + 256;
    auto* out = static_cast<char*>(Memory_Alloc(n, __FILE__, __LINE__, true));
    auto* line = static_cast<char*>(Memory_Alloc(n, __FILE__, __LINE__, true));
    size_t outLength = 0;
    size_t lineLength = 0;
    char rule[kDialogRuleWidth + 4];
    memset(rule + 2, '_', kDialogRuleWidth);
    rule[0] = '\r';
    rule[1] = '\n';
    rule[kDialogRuleWidth + 2] = '\r';
    rule[kDialogRuleWidth + 3] = '\n';
    AppendBounded(out, n, &outLength, rule, sizeof rule);
    static const char kTab[] = "       ";
    static_assert(sizeof kTab - 1 == kDialogTabWidth);
    for (size_t i = 0; text[i] != '\0'; ++i) {
        char c = text[i];
        if (IsLineBreak(c)) {
            AppendBounded(out, n, &outLength, line, lineLength);
            AppendBounded(out, n, &outLength, "\r\n", 2);
            lineLength = 0;
            line[0] = '\0';
            if (IsLineBreak(text[i + 1])) ++i;
        } else if (c == '\t') {
            AppendBounded(line, n, &lineLength, kTab, kDialogTabWidth);
        } else {
            AppendBounded(line, n, &lineLength, &c, 1);
        }
    }
    AppendBounded(out, n, &outLength, line, lineLength);
    Memory_Free(line, 0);
    return out;
}

bool Error_ShowDialog(const char* text, bool ignoreAllowed) {
    if (Debug_BreakOnError) System_BreakIfDebuggerAttached();
    if (g_hooks.beforeModalDialog != nullptr) g_hooks.beforeModalDialog();
    char* laidOut = Error_LayoutDialogText(text);
    // A connected debugger shows the report in place of the dialog and holds
    // the game until it resumes.
    if (Debug_IsConnected()) {
        Debug_ShowErrorInDebugger(laidOut);
        Memory_Free(laidOut, 0);
        return false;
    }
    int answer = os::Dialog_ShowCodeError(laidOut, ignoreAllowed);
    Memory_Free(laidOut, 0);
    return answer == os::kCodeErrorAbort;
}
