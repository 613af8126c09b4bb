// The asynchronous dialogs: each is a request on the event channel, waiting in
// the dialog queue until the player answers it; the answer's event map is
// built when the channel delivers the request.
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "runner/base/MemoryManager.h"
#include "runner/base/Mutex.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Ds.h"
#include "runner/input/IO_Main.h"
#include "runner/net/AsyncEvent.h"
#include "runner/os/Dialog.h"
#include "runner/run/DataPackage.h"
#include "runner/run/Dialogs.h"
#include "runner/run/Window.h"

namespace {

// Event subtype of the dialog event.
constexpr int32_t kDialogSubtype = 63;

int32_t DialogComplete(HTTP_REQ_CONTEXT* context, void* user, int32_t* mapId);

}  // namespace

// One asynchronous dialog request.
struct DIALOG_REQ_CONTEXT : HTTP_REQ_CONTEXT {
    DIALOG_REQ_CONTEXT(DialogKind dialogKind, const char* titleText, const char* promptText, const char* defaultValue);
    ~DIALOG_REQ_CONTEXT() override;

    std::string title;        // caption; the user name for a login
    std::string prompt;       // prompt or message; the password for a login
    std::string defaultText;  // input query only
    DialogKind kind;
    DIALOG_REQ_CONTEXT* next = nullptr;  // next in the dialog queue (towards older requests)
    // The answer, set by Dialog_FinishRequest.
    int32_t status = 0;
    std::string result;    // text entered; the user name for a login
    std::string password;  // login only
};

namespace {

// The dialog queue: newest first, so the request on screen is the last one.
DIALOG_REQ_CONTEXT* g_Queue = nullptr;
// The id of the request on screen; -1 when none is.
int32_t g_OnScreen = -1;

}  // namespace

void DialogsAsync_DefaultPresenter(const AsyncDialogView& view) {
    switch (view.kind) {
    case eDialog_InputQuery: {
        std::string text;
        bool ok = os::Dialog_InputQuery(view.title, view.text, view.defaultText, &text);
        Dialog_FinishRequest(view.id, ok ? 1 : 0, ok ? text.c_str() : "");
        return;
    }
    case eDialog_Question: {
        bool yes = os::Dialog_Question(view.title, view.text);
        Dialog_FinishRequest(view.id, yes ? 1 : 0, yes ? "1" : "");
        return;
    }
    case eDialog_Message: {
        static const os::DialogButton kOk[] = {{1, "OK"}};
        os::DialogRequest request{view.title, view.text, kOk, 1, 1};
        os::Dialog_MessageBox(request);
        Dialog_FinishRequest(view.id, 1, "OK");
        return;
    }
    case eDialog_Login: {
        std::string user;
        std::string password;
        if (os::Dialog_Login(view.title, view.text, &user, &password)) {
            const std::string answer = user + "#" + password;
            Dialog_FinishRequest(view.id, int32_t(user.size()), answer.c_str());
        } else {
            Dialog_FinishRequest(view.id, 0, "");
        }
        return;
    }
    }
}

AsyncDialogPresenter g_AsyncDialogPresenter = DialogsAsync_DefaultPresenter;

namespace {

DIALOG_REQ_CONTEXT* Oldest() {
    DIALOG_REQ_CONTEXT* r = g_Queue;
    while (r != nullptr && r->next != nullptr) r = r->next;
    return r;
}

void Unlink(DIALOG_REQ_CONTEXT* request) {
    for (DIALOG_REQ_CONTEXT** link = &g_Queue; *link != nullptr; link = &(*link)->next) {
        if (*link == request) {
            *link = request->next;
            request->next = nullptr;
            return;
        }
    }
}

// Shows the oldest waiting request unless one is on screen already.
void ShowNext() {
    if (g_OnScreen >= 0) return;
    DIALOG_REQ_CONTEXT* r = Oldest();
    if (r == nullptr) return;
    g_OnScreen = r->m_id;
    AsyncDialogView view{r->m_id, r->kind, r->title.c_str(), r->prompt.c_str(), r->defaultText.c_str()};
    // The dialogs are modal here: a connected debugger is served from its
    // thread while one is on screen.
    DebuggerDuringDialog debugger;
    g_AsyncDialogPresenter(view);
}

int32_t Queue(DIALOG_REQ_CONTEXT* request) {
    const int32_t id = request->m_id;
    request->next = g_Queue;
    g_Queue = request;
    ShowNext();
    return id;
}

int32_t DialogComplete(HTTP_REQ_CONTEXT* context, void* /*user*/, int32_t* mapId) {
    DIALOG_REQ_CONTEXT* r = static_cast<DIALOG_REQ_CONTEXT*>(context);
    const double id = r->m_id;
    switch (r->kind) {
    case eDialog_InputQuery:
    case eDialog_Question:
        *mapId = DsMap_CreateFromPairs(4, "id", id, nullptr, "result", 0.0, r->result.c_str(), "value",
                                       atof(r->result.c_str()), nullptr, "status", double(r->status), nullptr);
        break;
    case eDialog_Message:
        *mapId = DsMap_CreateFromPairs(2, "id", id, nullptr, "status", double(r->status), nullptr);
        break;
    case eDialog_Login:
        *mapId = DsMap_CreateFromPairs(4, "id", id, nullptr, "username", 0.0, r->result.c_str(), "password", 0.0,
                                       r->password.c_str(), "status", double(r->status), nullptr);
        break;
    }
    Unlink(r);
    if (g_OnScreen == r->m_id) g_OnScreen = -1;
    ShowNext();
    return kDialogSubtype;
}

}  // namespace

DIALOG_REQ_CONTEXT::DIALOG_REQ_CONTEXT(DialogKind dialogKind, const char* titleText, const char* promptText,
                                       const char* defaultValue)
    : HTTP_REQ_CONTEXT(nullptr, 0, DialogComplete, nullptr, nullptr, true),
      title(titleText != nullptr ? titleText : ""),
      prompt(promptText != nullptr ? promptText : ""),
      defaultText(defaultValue != nullptr ? defaultValue : ""),
      kind(dialogKind) {
    m_kind = 1;
}

DIALOG_REQ_CONTEXT::~DIALOG_REQ_CONTEXT() {
    // A request freed without being delivered (program end) leaves the queue.
    Unlink(this);
    if (g_OnScreen == m_id) g_OnScreen = -1;
}

int32_t InputQuery_Async(const char* title, const char* prompt, const char* defaultText) {
    return Queue(new DIALOG_REQ_CONTEXT(eDialog_InputQuery, title, prompt, defaultText));
}

int32_t Question_Async(const char* title, const char* text) {
    return Queue(new DIALOG_REQ_CONTEXT(eDialog_Question, title, text, nullptr));
}

int32_t Message_Async(const char* title, const char* text) {
    return Queue(new DIALOG_REQ_CONTEXT(eDialog_Message, title, text, nullptr));
}

int32_t Login_Async(const char* userName, const char* password) {
    return Queue(new DIALOG_REQ_CONTEXT(eDialog_Login, userName, password, nullptr));
}

void Dialog_FinishRequest(int32_t id, int32_t status, const char* text) {
    // The answer and the finished state are written under the request list's
    // lock, which the event dispatcher holds while it reads them.
    MutexHold hold(HttpRequest_Mutex());
    DIALOG_REQ_CONTEXT* r = g_Queue;
    while (r != nullptr && r->m_id != id) r = r->next;
    if (r == nullptr || r->m_state.load() == eHttpState_Finished) return;
    std::string answer = text != nullptr ? text : "";
    if (r->kind == eDialog_Login) {
        // status is the user name's length; the password follows the '#'.
        const size_t n = status > 0 ? std::min(size_t(status), answer.size()) : 0;
        r->result = answer.substr(0, n);
        r->password = answer.size() > n + 1 ? answer.substr(n + 1) : "";
        r->status = n > 0 ? int32_t(n) + 1 : 0;
    } else {
        r->status = status;
        r->result = answer;
    }
    r->m_state.store(eHttpState_Finished);
}

// ---- built-ins ----

std::string Dialog_ValueText(const RValue* value) {
    ScopedTextSink sink(kArgumentTextFirstBlock);
    Value_AppendAsText(&sink.position, &sink.start, &sink.capacity, value);
    return sink.start != nullptr ? sink.start : "";
}

namespace {
// The title the dialogs show; empty until the registration or a window
// caption sets it.
std::string g_DialogCaption;
}  // namespace

const char* Dialog_DefaultCaption() {
    return g_GameHeader.displayName[0] != '\0' ? g_GameHeader.displayName : "Made with Kilnworks";
}

void Dialog_SetCaption(const char* text) { g_DialogCaption = text != nullptr ? text : ""; }

const char* Dialog_CaptionText() {
    return !g_DialogCaption.empty() ? g_DialogCaption.c_str() : Dialog_DefaultCaption();
}

namespace {

#define BUILTIN(name) void name(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args)

std::string ValueText(const RValue* value) { return Dialog_ValueText(value); }
const char* Caption() { return Dialog_CaptionText(); }

BUILTIN(F_ShowMessageAsync) {
    (void)argc;
    std::string text = ValueText(&args[0]);
    Value_SetReal(result, Message_Async(Caption(), text.c_str()));
    IO_Clear();
}

BUILTIN(F_ShowQuestionAsync) {
    (void)argc;
    std::string text = ValueText(&args[0]);
    Value_SetReal(result, Question_Async(Caption(), text.c_str()));
    IO_Clear();
}

// get_string_async and get_integer_async: the same dialog and the same event.
// The queries, unlike the message and the question, leave the input state as
// it is: what the player typed and holds stays the game's.
BUILTIN(F_GetStringAsync) {
    (void)argc;
    std::string prompt = Arg_GetString(args, 0);
    std::string defaultText = ValueText(&args[1]);
    Value_SetReal(result, InputQuery_Async(Caption(), prompt.c_str(), defaultText.c_str()));
}

BUILTIN(F_GetLoginAsync) {
    (void)argc;
    std::string user = Arg_GetString(args, 0);
    std::string password = Arg_GetString(args, 1);
    Value_SetReal(result, Login_Async(user.c_str(), password.c_str()));
}

#undef BUILTIN

}  // namespace

void DialogsAsync_RegisterBuiltins() {
    Builtin_Register("show_message_async", F_ShowMessageAsync, 1);
    Builtin_Register("show_question_async", F_ShowQuestionAsync, 1);
    Builtin_Register("get_integer_async", F_GetStringAsync, 2);
    Builtin_Register("get_string_async", F_GetStringAsync, 2);
    Builtin_Register("get_login_async", F_GetLoginAsync, 2);
}
