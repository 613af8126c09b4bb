// The asynchronous dialogs: requests queue up, one is on screen at a time, and
// each answer arrives as its own dialog event with the map keys of its kind.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "runner/base/Mutex.h"
#include "runner/code/Kwl.h"
#include "runner/input/IO_Main.h"
#include "runner/run/Dialogs.h"
#include "tests/io/BufferAsyncTestGame.h"

// Plays the user's part for the dialog built-ins: a test calls one, a recording presenter notes
// what would be shown, Dialog_FinishRequest gives the answer, and Events_HttpResults delivers it
// as the event that runs this function. The function turns the event's map into one line of the
// log, which the tests compare as text. An answer therefore reaches the log only after a call to
// Events_HttpResults, and that same call brings up the next waiting dialog. The recorded views are
// globals, emptied before each test.
KWL_EVENT(kwl_Object_oDialog_Other_63) {
    
    std::string entry;
    // The order of this list, not that of the map, decides the order in the line, so the expected
    // strings are stable.
    for (const char* key : {"id", "status", "result", "value", "username", "password"}) {
        std::string value = asynctest::MapText(AsyncLoadMapId, key);
        // "-" is what MapText gives for a key the map lacks. A key with an empty text is still
        // written, as "result=", so the tests can tell the two apart.
        if (value != "-") entry += std::string(entry.empty() ? "" : " ") + key + "=" + value;
    }
    objtest::Log().push_back(entry);
}

namespace {

using asynctest::Arg;
using objtest::Log;

constexpr uint32_t kOtherEvent = 7;

// What the recording presenter was asked to show, in order.
std::vector<AsyncDialogView> g_Shown;
// Joined into strings of their own during the call, so later checks don't depend on how long the
// view's texts live.
std::vector<std::string> g_ShownTexts;

// Returns without answering, which leaves the dialog open until the test finishes it. This is what
// lets the tests look at the queue in between.
void Record(const AsyncDialogView& view) {
    g_Shown.push_back(view);
    g_ShownTexts.push_back(std::string(view.title) + "|" + view.text + "|" + view.defaultText);
}

class DialogAsync : public asynctest::Game {
protected:
    void SetUp() override {
        asynctest::Game::SetUp();
        ASSERT_TRUE(Load({{"oDialog", -1, {{kOtherEvent, 63, "kwl_Object_oDialog_Other_63"}}}}));
        // The event needs an instance of oDialog to run on; without one, answers would be
        // delivered and leave no line in the log.
        Create(0);
        g_Shown.clear();
        g_ShownTexts.clear();
        g_AsyncDialogPresenter = Record;
    }
    void TearDown() override {
        // The presenter is a global, so the recorder would otherwise stay in place for whatever
        // test runs next.
        g_AsyncDialogPresenter = DialogsAsync_DefaultPresenter;
        // Freeing the requests takes them out of the dialog queue, as at the
        // end of a run.
        AsyncEvent_FreeAll();
        objtest::Game::TearDown();
    }
};

TEST_F(DialogAsync, QueuedMessagesShowOneAtATimeAndAnswerInCallOrder) {
    double first = Call("show_message_async", {"one"});
    double second = Call("show_message_async", {5});
    EXPECT_EQ(second, first + 1);
    ASSERT_EQ(g_Shown.size(), 1u);  // the second waits
    EXPECT_EQ(g_Shown[0].id, int32_t(first));
    EXPECT_EQ(g_Shown[0].kind, eDialog_Message);

    Events_HttpResults();  // nothing answered yet
    EXPECT_TRUE(Log().empty());
    Dialog_FinishRequest(int32_t(first), 1, "OK");
    EXPECT_EQ(g_Shown.size(), 1u);  // shown only after the event was delivered
    Events_HttpResults();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], "id=" + std::to_string(int(first)) + " status=1");
    ASSERT_EQ(g_Shown.size(), 2u);
    EXPECT_EQ(g_Shown[1].id, int32_t(second));
    // Cut from the first "|" on, which leaves the title out of the comparison. "|5|" is the number
    // 5 turned into text, then an empty default.
    EXPECT_EQ(g_ShownTexts[1].substr(g_ShownTexts[1].find('|')), "|5|");

    Dialog_FinishRequest(int32_t(second), 1, "OK");
    Events_HttpResults();
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[1], "id=" + std::to_string(int(second)) + " status=1");
}

TEST_F(DialogAsync, InputAndQuestionAnswersCarryTheTextAndItsNumber) {
    struct Case {
        const char* builtin;
        int status;
        const char* text;
        const char* expected;  // after "id=N "
    } cases[] = {
        {"get_integer_async", 1, "42", "status=1 result=42 value=42"},
        {"get_integer_async", 0, "", "status=0 result= value=0"},
        {"get_string_async", 1, "abc", "status=1 result=abc value=0"},
        {"get_string_async", 1, "7 dwarves", "status=1 result=7 dwarves value=7"},
        {"show_question_async", 1, "1", "status=1 result=1 value=1"},
        {"show_question_async", 0, "", "status=0 result= value=0"},
    };
    for (const Case& c : cases) {
        Log().clear();
        std::string name = c.builtin;
        // The question takes only its text, the two input built-ins a prompt and a default. The
        // default is passed as a number here to show that it too becomes text.
        double id = name == "show_question_async" ? Call(c.builtin, {"Sure?"}) : Call(c.builtin, {"Prompt", 12});
        Dialog_FinishRequest(int32_t(id), c.status, c.text);
        Events_HttpResults();
        ASSERT_EQ(Log().size(), 1u) << c.builtin;
        EXPECT_EQ(Log()[0], "id=" + std::to_string(int(id)) + " " + c.expected) << c.builtin << " " << c.text;
    }
    // The recorded views aren't cleared between cases, so entry 0 still belongs to the first
    // get_integer_async.
    EXPECT_EQ(g_Shown[0].kind, eDialog_InputQuery);
    EXPECT_EQ(g_ShownTexts[0].substr(g_ShownTexts[0].find('|')), "|Prompt|12");
}

TEST_F(DialogAsync, LoginStatusIsTheUserNameLengthPlusOneOrZero) {
    struct Case {
        // Passed where the other dialogs pass their status. The event reports 3 + 1 = 4 for "bob",
        // but 0 and not 1 when there is no name.
        int length;
        const char* answer;
        const char* expected;
    } cases[] = {
        {3, "bob#secret", "status=4 username=bob password=secret"},
        {0, "#secret", "status=0 username= password=secret"},
        {0, "", "status=0 username= password="},
    };
    for (const Case& c : cases) {
        Log().clear();
        double id = Call("get_login_async", {"bob", "pw"});
        // The list grows with each case, so the newest entry is the one to look at.
        EXPECT_EQ(g_Shown.back().kind, eDialog_Login);
        Dialog_FinishRequest(int32_t(id), c.length, c.answer);
        Events_HttpResults();
        ASSERT_EQ(Log().size(), 1u) << c.answer;
        EXPECT_EQ(Log()[0], "id=" + std::to_string(int(id)) + " " + c.expected) << c.answer;
    }
}

TEST_F(DialogAsync, AnswersToUnknownOrAnsweredRequestsAreIgnored) {
    double id = Call("show_question_async", {"q"});
    // No request has this number. The open question must not take the answer in its place, which
    // the empty log shows.
    Dialog_FinishRequest(int32_t(id) + 100, 1, "1");
    Events_HttpResults();
    EXPECT_TRUE(Log().empty());
    Dialog_FinishRequest(int32_t(id), 0, "");
    // Comes before the delivery, while the request still exists, so it tests that an answer can't
    // be overwritten.
    Dialog_FinishRequest(int32_t(id), 1, "1");  // the first answer stands
    Events_HttpResults();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], "id=" + std::to_string(int(id)) + " status=0 result= value=0");
    Dialog_FinishRequest(int32_t(id), 1, "1");  // delivered already
    Events_HttpResults();
    EXPECT_EQ(Log().size(), 1u);
}

// An answer waits for the request list's lock ("HttpMutex") while another
// thread holds it.
TEST_F(DialogAsync, AnAnswerIsWrittenUnderTheRequestListsLock) {
    const int32_t id = int32_t(Call("show_message_async", {"hi"}));
    std::atomic<bool> held{false}, release{false}, answered{false};
    std::thread holder([&] {
        MutexHold hold(HttpRequest_Mutex());
        // Set only once the lock is owned. The test thread waits for it, so the answering thread
        // can't start early and find the lock free.
        held = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Needs a thread of its own: the call blocks, and the test thread has to stay free to release
    // the holder.
    std::thread answer([&] {
        Dialog_FinishRequest(id, 1, "OK");
        answered = true;
    });
    // Time for the answer to get through if it took no lock. A slow machine can't make the next
    // check fail, since a late start also leaves the flag false.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(answered);
    // Has to come before the joins, because the holder loops until it sees this and the answer
    // waits for the holder.
    release = true;
    holder.join();
    answer.join();
    EXPECT_TRUE(answered);
    Events_HttpResults();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], "id=" + std::to_string(id) + " status=1");
}

// The message and the question clear the input state after them; the three
// queries leave the last key, the last character and the typed text as they
// were.
TEST_F(DialogAsync, TheMessageAndTheQuestionClearTheInputTheQueriesDoNot) {
    struct Case {
        const char* name;
        const char* first;
        const char* second;  // null: the built-in takes one argument
        bool clears;
    } cases[] = {
        {"show_message_async", "hello", nullptr, true}, {"show_question_async", "sure?", nullptr, true},
        {"get_string_async", "Name?", "Pat", false},    {"get_integer_async", "Age?", "3", false},
        {"get_login_async", "pat", "pw", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for every row, since a built-in that clears would leave nothing for the next
        // row to lose.
        IO_SetLastKey(65);
        IO_SetLastChar('a');
        IO_SetKeyboardString("typed");
        if (c.second == nullptr) Call(c.name, {c.first});
        else Call(c.name, {c.first, c.second});
        // No dialog is answered in this loop, so from the second row on the requests only wait in
        // the queue. The question clears the input all the same: the clearing belongs to the call,
        // not to the showing.
        EXPECT_EQ(IO_GetLastKey(), c.clears ? 0 : 65);
        EXPECT_EQ(IO_GetLastChar(), c.clears ? 0 : 'a');
        EXPECT_STREQ(IO_GetKeyboardString(), c.clears ? "" : "typed");
    }
}

TEST_F(DialogAsync, WithoutADisplayTheDefaultPresenterAnswersAtOnce) {
    // Takes the place of the recorder that SetUp installed.
    g_AsyncDialogPresenter = DialogsAsync_DefaultPresenter;
    double message = Call("show_message_async", {"hello"});
    double query = Call("get_string_async", {"Name?", "Player"});
    double login = Call("get_login_async", {"bob", "pw"});
    // One call delivers all three events, as each request was answered while its built-in ran and
    // none had to wait for another.
    Events_HttpResults();
    ASSERT_EQ(Log().size(), 3u);
    EXPECT_EQ(Log()[0], "id=" + std::to_string(int(message)) + " status=1");
    // The default text comes back as the answer, and "Player" begins with no digit, so its value
    // is 0.
    EXPECT_EQ(Log()[1], "id=" + std::to_string(int(query)) + " status=1 result=Player value=0");
    // The login box has no fields: OK gives the names offered.
    EXPECT_EQ(Log()[2], "id=" + std::to_string(int(login)) + " status=4 username=bob password=pw");
}

}  // namespace
