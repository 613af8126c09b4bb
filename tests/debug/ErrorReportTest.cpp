// Runtime error reports: the heading for each kind of running code, an error
// raised three calls deep (thrown, then uncaught: the game's handler, or the
// report between rows of '#' and the end of the process), reports shown
// before errors throw (dialog, console, error_last, the end of the game) and
// the dialog's text layout.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Instances.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Save.h"
#include "runner/code/Kwl.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/debug/Debug_StartUp.h"
#include "runner/debug/Error_Report.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/io/BufferValue.h"
#include "runner/io/GameSave.h"
#include "runner/os/Dialog.h"
#include "runner/run/CodeLoad.h"
#include "tests/support/BuiltinCall.h"
#include "tests/support/ConsoleSink.h"
#include "tests/debug/ReporterReset.h"
#include "tests/support/ChildProcess.h"

namespace {

// The running event as the event layer would report it.
struct RunningEvent {
    int32_t type = 3;  // step
    int32_t number = 0;
    int32_t object = 0;
} g_event;

const char* g_room = nullptr;
const char* g_shader = nullptr;
bool g_fragment = false;

const char* EventName(int32_t type, int32_t number) {
    return type == 3 && number == 0 ? "Step Event" : "Other Event";
}
const char* ObjectName(int32_t index) { return index == 0 ? "oPlayer" : nullptr; }
const char* TimelineName(int32_t index) { return index == 4 ? "tlIntro" : nullptr; }

const ErrorContextSource kContext = {
    [](int32_t* type, int32_t* number, int32_t* object) {
        *type = g_event.type;
        *number = g_event.number;
        *object = g_event.object;
    },
    EventName,
    [] { return g_room; },
    TimelineName,
    [](bool* fragment) {
        *fragment = g_fragment;
        return g_shader;
    },
};

// What the hooks and the dialog saw.
int g_beforeModal = 0;
int g_clearInput = 0;
int g_endGame = 0;
std::vector<os::DialogRequest> g_dialogs;
std::vector<std::string> g_dialogTexts;
std::vector<int> g_answers;  // the presenter's answers, in turn; Abort when they run out
std::string g_console;
// What the console held when the dialog showed and when the input was cleared.
std::vector<std::string> g_consoleAtDialog;
std::vector<std::string> g_consoleAtClear;

const ErrorShowHooks kHooks = {[] { ++g_beforeModal; },
                               [] {
                                   ++g_clearInput;
                                   g_consoleAtClear.push_back(g_console);
                               },
                               [] { ++g_endGame; }};

int Present(const os::DialogRequest& request) {
    g_dialogs.push_back(request);
    g_dialogTexts.push_back(request.text);
    g_consoleAtDialog.push_back(g_console);
    if (g_answers.empty()) return os::kCodeErrorAbort;
    int answer = g_answers.front();
    g_answers.erase(g_answers.begin());
    return answer;
}

struct Exited {
    int code;
};
[[noreturn]] void ThrowExit(int code) { throw Exited{code}; }

}  // namespace

// Three calls deep: an object event calls a script that calls a script that fails.
// Each routine records the position of the statement that calls on or
// fails, as the layer's calls and accesses do.
constexpr int kInnerLine = __LINE__ + 2;
KWL_ROUTINE(kwl_Script_report_inner, 0) {
    kwl::Mark(kwl::Where::current()); Error_ReportRuntime("value %d out of range", 12);
}

constexpr int kMiddleLine = __LINE__ + 4;
KWL_ROUTINE(kwl_Script_report_middle, 0) {
    RValue r;
    Value_InitUndefined(&r);
    kwl::Mark(kwl::Where::current()); kwl_Script_report_inner(nullptr, nullptr, &r, 0, nullptr);
}

constexpr int kStepLine = __LINE__ + 4;
KWL_EVENT(kwl_Object_oPlayer_Step_0) {
    RValue r;
    Value_InitUndefined(&r);
    kwl::Mark(kwl::Where::current()); kwl_Script_report_middle(nullptr, nullptr, &r, 0, nullptr);
}

// The stack line of a routine at line of this file.
std::string StackLine(const char* routine, int line) {
    return std::string(routine) + " (line " + std::to_string(line) + ")";
}

namespace {

// What the game's unhandled-exception handler received.
std::string g_handledMessage;
std::string g_handledLongMessage;
std::string g_handledScript;
std::vector<std::string> g_handledStack;

std::string TextMember(ZBObjectBase* object, const char* name) {
    RValue* cell = object->FindVarByName(name);
    return cell != nullptr && Value_Kind(cell) == VALUE_STRING ? Value_GetText(cell) : "<none>";
}

RValue* RecordUnhandled(ZBObjectBase*, ZBObjectBase*, RValue* result, int argc, RValue** argv) {
    if (argc < 1 || Value_Kind(argv[0]) != VALUE_OBJECT) return result;
    ZBObjectBase* error = argv[0]->obj;
    g_handledMessage = TextMember(error, "message");
    g_handledLongMessage = TextMember(error, "longMessage");
    g_handledScript = TextMember(error, "script");
    RValue* lines = error->FindVarByName("stacktrace");
    if (lines != nullptr && Value_Kind(lines) == VALUE_ARRAY) {
        for (int32_t i = 0; i < lines->arr->length; ++i) g_handledStack.push_back(Value_GetText(&lines->arr->elements[i]));
    }
    return result;
}

std::string BuiltinText(const char* name) {
    RValue value;
    Value_InitUndefined(&value);
    BuiltinVar_Get(nullptr, Variable_FindIdByName(name), 0, &value);
    std::string text = Value_Kind(&value) == VALUE_STRING ? Value_GetText(&value) : "<not a string>";
    Value_Free(&value);
    return text;
}

double BuiltinNumber(const char* name) {
    RValue value;
    Value_InitUndefined(&value);
    BuiltinVar_Get(nullptr, Variable_FindIdByName(name), 0, &value);
    return value.real;
}

const std::string kRule(43, '_');
const std::string kStepHeading = "ERROR in action number 1\nof Step Event for object oPlayer:\n";

class ErrorReports : public ::testing::Test {
protected:
    void SetUp() override {
        BuiltinVar_InitTable();
        if (g_GlobalObject == nullptr) GC_CreateGlobals(0);
        m_savedInstances = g_Instances;
        Reset();
    }
    // Every setting and record back to the start of a test.
    void Reset() {
        errtest::UninstallReporter();
        g_Instances.objectName = ObjectName;
        g_event = RunningEvent();
        g_room = g_shader = nullptr;
        g_fragment = false;
        g_beforeModal = g_clearInput = g_endGame = 0;
        g_dialogs.clear();
        g_dialogTexts.clear();
        g_answers.clear();
        g_console.clear();
        g_consoleAtDialog.clear();
        g_consoleAtClear.clear();
        g_handledMessage = g_handledLongMessage = g_handledScript = "";
        g_handledStack.clear();
        Console_SetSink([](void*, const char* text) { g_console += text; }, nullptr);
        os::g_DialogPresenter = Present;
        Error_SetContextSource(&kContext);
        Error_SetShowHooks(&kHooks);
        Error_Configure(true, false, nullptr);
        Error_InstallReporter();
    }
    void TearDown() override {
        Clear();
        g_Instances = m_savedInstances;
    }
    void Clear() {
        while (g_StackTraceHead != nullptr) StackTrace_Pop(g_StackTraceHead);
        g_ErrorsThrow = false;
        g_ErrorSuppressed = false;
        g_ErrorPending = false;
        Exception_ResetUnhandledHandler();
        Exception_SetProcessExit(nullptr);
        errtest::UninstallReporter();
        Error_SetContextSource(nullptr);
        Error_SetShowHooks(nullptr);
        Error_Configure(true, false, nullptr);
        os::g_DialogPresenter = nullptr;
        Console_SetSink(nullptr, nullptr);
        Console_SetLogFiles(nullptr, nullptr);
        Console_SetSystemDebugOutput(false);
    }

    InstanceDirectory m_savedInstances{};
};

using ErrorReportsDeathTest = ErrorReports;

// ---- headings ----

TEST_F(ErrorReports, TheHeadingNamesWhatWasRunning) {
    struct Case {
        RunningEvent event;
        const char* room;
        const char* shader;
        bool fragment;
        const char* heading;
    };
    const Case cases[] = {
        {{-2, 0, -1}, "rm_Stage_1", nullptr, false, "FATAL ERROR in Room Creation Code for room rm_Stage_1\n\n\nboom\n"},
        {{-2, 0, -1}, nullptr, nullptr, false, "FATAL ERROR in Room Creation Code for room <undefined>\n\n\nboom\n"},
        {{-1, 0, -1}, nullptr, "shBlur", true, "FATAL ERROR in Fragment Shader compilation\n\nShaderName: shBlur\n\n\nboom\n"},
        {{-1, 0, -1}, nullptr, "shBlur", false, "FATAL ERROR in Vertex Shader compilation\n\nShaderName: shBlur\n\n\nboom\n"},
        {{100000, 30, 4}, nullptr, nullptr, false, "ERROR in action number 1\nat time step30 of time line tlIntro:\nboom"},
        {{100000, 30, 9}, nullptr, nullptr, false, "ERROR in action number 1\nat time step30 of time line <undefined>:\nboom"},
        {{3, 0, 0}, nullptr, nullptr, false, "ERROR in action number 1\nof Step Event for object oPlayer:\nboom"},
        {{7, 10, 9}, nullptr, nullptr, false, "ERROR in action number 1\nof Other Event for object <undefined>:\nboom"},
    };
    for (const Case& c : cases) {
        g_event = c.event;
        g_room = c.room;
        g_shader = c.shader;
        g_fragment = c.fragment;
        char heading[256];
        Error_ComposeHeading(heading, sizeof heading, "boom");
        EXPECT_EQ(std::string(heading), c.heading);
    }
}

// ---- an error three calls deep ----

TEST_F(ErrorReports, AnErrorThreeCallsDeepReachesTheGamesHandler) {
    RValue handler;
    Value_InitUndefined(&handler);
    Value_MakeMethod(&handler, RecordUnhandled, nullptr);
    RValue previous;
    Value_InitUndefined(&previous);
    F_ExceptionUnhandledHandler(&previous, nullptr, nullptr, 1, &handler);
    Value_Free(&handler);
    Value_Free(&previous);
    Exception_SetProcessExit(ThrowExit);
    g_ErrorsThrow = true;

    int exitCode = -1;
    try {
        kwl_Object_oPlayer_Step_0(nullptr, nullptr);
        ADD_FAILURE() << "the error did not leave the event";
    } catch (ZBKWLException& e) {
        EXPECT_EQ(g_StackTraceHead, nullptr);  // every routine's record is gone
        try {
            Exception_HandleUnhandled(e);
        } catch (Exited& exited) {
            exitCode = exited.code;
        }
    }
    EXPECT_EQ(exitCode, 0);  // the handler returned nothing
    EXPECT_EQ(g_handledMessage, "value 12 out of range");
    EXPECT_EQ(g_handledLongMessage, kStepHeading + "value 12 out of range\n");
    EXPECT_EQ(g_handledScript, "kwl_Script_report_inner");
    EXPECT_EQ(g_handledStack, (std::vector<std::string>{StackLine("kwl_Script_report_inner", kInnerLine),
                                                        StackLine("kwl_Script_report_middle", kMiddleLine),
                                                        StackLine("kwl_Object_oPlayer_Step_0", kStepLine)}));
    EXPECT_TRUE(g_dialogs.empty());  // the game handled it
}

void RunUncaughtError() {
    // The console's copy to the system debug output goes to standard error,
    // where the death test reads it.
    Console_SetSink(nullptr, nullptr);
    Console_SetSystemDebugOutput(true);
    g_ErrorsThrow = true;
    try {
        kwl_Object_oPlayer_Step_0(nullptr, nullptr);
    } catch (ZBKWLException& e) {
        Exception_HandleUnhandled(e);
    }
    exit(0);  // not reached: an uncaught error ends the process with code 1
}

TEST_F(ErrorReportsDeathTest, WithoutAHandlerTheReportIsPrintedBetweenRulesAndTheProcessFails) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string rule = "#{92}\n";
    EXPECT_EXIT(RunUncaughtError(), ::testing::ExitedWithCode(1),
                "ERROR!!! :: " + rule + kStepHeading + "value 12 out of range\n" + rule +
                    "kwl_Script_report_inner \\(line " + std::to_string(kInnerLine) + "\\)\n" +
                    "kwl_Script_report_middle \\(line " + std::to_string(kMiddleLine) + "\\)\n" +
                    "kwl_Object_oPlayer_Step_0 \\(line " + std::to_string(kStepLine) + "\\)\n");
}

// ---- reports shown before errors throw ----

// Before the game is loaded a runtime error is shown, not thrown, and is
// fatal: the dialog offers no "Ignore", and the game ends also when no dialog
// shows ("-noerrors", "-headless").
TEST_F(ErrorReports, AShownRuntimeErrorReachesDialogConsoleAndVariables) {
    struct Case {
        const char* what;
        bool dialogs;
        bool headless;
        size_t dialogCount;
        int beforeModal;
    };
    const Case cases[] = {
        {"dialogs on", true, false, 1, 2},
        {"-noerrors", false, false, 0, 1},
        {"-headless", true, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Error_Configure(c.dialogs, c.headless, nullptr);
        Error_ReportRuntime("bad %s", "thing");
        const std::string report = kStepHeading + "bad thing\n";

        ASSERT_EQ(g_dialogs.size(), c.dialogCount);
        if (c.dialogCount > 0) {
            EXPECT_STREQ(g_dialogs[0].title, "Code Error");
            EXPECT_EQ(g_dialogs[0].buttonCount, 3);  // no "Ignore"
            EXPECT_EQ(g_dialogTexts[0], "\r\n" + kRule + "\r\nERROR in action number 1\r\nof Step Event for object "
                                        "oPlayer:\r\nbad thing\r\n");
        }
        EXPECT_EQ(g_beforeModal, c.beforeModal);
        EXPECT_EQ(g_clearInput, 1);
        // The console line is there before the dialog shows and the input is cleared.
        EXPECT_EQ(g_consoleAtDialog, std::vector<std::string>(c.dialogCount, "ERROR!!! :: " + report + "\n"));
        EXPECT_EQ(g_consoleAtClear, std::vector<std::string>{"ERROR!!! :: " + report + "\n"});
        EXPECT_EQ(g_console, "ERROR!!! :: " + report + "\n");
        EXPECT_EQ(BuiltinText("error_last"), report);
        EXPECT_EQ(BuiltinNumber("error_occurred"), 1.0);
        EXPECT_EQ(g_endGame, 1);
        EXPECT_TRUE(g_ErrorAborting);

        // The game is on its way out: a second report changes nothing.
        Error_ReportRuntime("second");
        EXPECT_EQ(g_dialogs.size(), c.dialogCount);
        EXPECT_EQ(g_console, "ERROR!!! :: " + report + "\n");
        EXPECT_EQ(BuiltinText("error_last"), report);
        EXPECT_EQ(g_endGame, 1);
        Clear();
    }
}

TEST_F(ErrorReports, ANonFatalReportEndsTheGameOnlyWhenAbortedOrForcedByTheOptions) {
    // Ignore keeps the game going.
    g_answers = {os::kCodeErrorIgnore};
    Error_Show("soft", false);
    ASSERT_EQ(g_dialogs.size(), 1u);
    EXPECT_EQ(g_dialogs[0].buttonCount, 4);
    EXPECT_EQ(g_endGame, 0);
    EXPECT_FALSE(g_ErrorAborting);
    EXPECT_EQ(g_console, "ERROR!!! :: soft\n");

    // Copy and Clear keep the dialog open; Abort ends the game.
    g_answers = {os::kCodeErrorCopy, os::kCodeErrorClear, os::kCodeErrorAbort};
    Error_Show("soft again", false);
    ASSERT_EQ(g_dialogTexts.size(), 4u);
    EXPECT_EQ(g_dialogTexts[1], "\r\n" + kRule + "\r\nsoft again");
    EXPECT_EQ(g_dialogTexts[2], g_dialogTexts[1]);
    EXPECT_EQ(g_dialogTexts[3], " ");
    EXPECT_EQ(g_endGame, 1);

    // Option bit 21: even a report passed as not fatal ends the game, and the
    // dialog offers no "Ignore".
    Clear();
    Reset();
    uint64_t flags = 1ull << 21;
    Error_Configure(true, false, &flags);
    g_answers = {os::kCodeErrorIgnore};  // not offered, so not taken
    Error_Show("forced", false);
    ASSERT_EQ(g_dialogs.size(), 1u);
    EXPECT_EQ(g_dialogs[0].buttonCount, 3);
    EXPECT_EQ(g_endGame, 1);
}

TEST_F(ErrorReports, SuppressedErrorsAreOnlyMarkedPending) {
    g_ErrorSuppressed = true;
    Error_ReportRuntime("quiet");
    EXPECT_TRUE(g_ErrorPending);
    EXPECT_TRUE(g_dialogs.empty());
    EXPECT_EQ(g_console, "");
    EXPECT_FALSE(g_ErrorAborting);
}

TEST_F(ErrorReports, StartUpAppliesTheCommandLine) {
    std::string dir = (std::filesystem::temp_directory_path() / "kw_startup_XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    CommandLineOptions options;
    options.outputFile = dir + "/output.log";
    options.debugOutputFile = dir + "/debug.log";
    options.noErrors = true;
    uint64_t flags = 0;
    Debug_StartUp(options, &flags);

    Console_Printf("runner line\n");
    Error_ReportRuntime("bad");
    EXPECT_TRUE(g_dialogs.empty());  // "-noerrors"
    EXPECT_EQ(g_beforeModal, 1);     // not headless
    EXPECT_EQ(g_endGame, 1);         // a runtime error is fatal
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    EXPECT_EQ(read(options.outputFile), "ERROR!!! :: " + kStepHeading + "bad\n\n");
    EXPECT_EQ(read(options.debugOutputFile), "runner line\n");
    std::filesystem::remove_all(dir);
}

// ---- stopping in a native debugger ----

// After debug_event("BreakOnError") a shown report stops in an attached
// debugger before its dialog: a child process this one traces stops with the
// trap instead of going on to the dialog and exiting.
TEST_F(ErrorReports, BreakOnErrorStopsInAnAttachedDebuggerBeforeTheDialog) {
    int32_t id = -1;
    if (!Function_FindIdByName("debug_event", &id)) Builtins_RegisterAll();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Should the child hang, the tracer sees this signal in place of the trap.
        alarm(20);
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(2);
        RValue command;
        Value_InitString(&command, "BreakOnError");
        RValue answer = testcall::CallValue("debug_event", {command});
        Value_Free(&answer);
        Error_Show("a report", false);
        _exit(0);
    }
    int status = 0;
    const pid_t changed = testchild::WaitFor(child, &status, 30);
    if (changed == 0) testchild::Kill(child);
    ASSERT_EQ(changed, child) << "the traced child neither stopped nor ended within 30 s";
    const bool stopped = WIFSTOPPED(status);
    const int signal = stopped ? WSTOPSIG(status) : 0;
    const bool refused = WIFEXITED(status) && WEXITSTATUS(status) == 2;
    if (stopped) testchild::Kill(child);
    if (refused) GTEST_SKIP() << "this system does not let a process be traced";
    EXPECT_TRUE(stopped) << "the child ran on past the report";
    EXPECT_EQ(signal, SIGTRAP);
}

// ---- the dialog's text ----

TEST_F(ErrorReports, DialogTextIsLaidOutWithCrLfBreaksAndTabsAsSpaces) {
    struct Case {
        const char* text;
        std::string laidOut;
    };
    const std::string head = "\r\n" + kRule + "\r\n";
    const Case cases[] = {
        {"first line\nsecond\tend", head + "first line\r\nsecond       end"},
        {"a\n\nb", head + "a\r\nb"},  // two line feeds give one break
        {"a\r\n\r\nb\n\rc", head + "a\r\n\r\nb\r\nc"},
        {"", head},
    };
    for (const Case& c : cases) {
        char* laidOut = Error_LayoutDialogText(c.text);
        EXPECT_EQ(std::string(laidOut), c.laidOut) << c.text;
        Memory_Free(laidOut, 0);
    }
    // Tabs widen the text past its buffer: the text is cut, never overrun.
    std::string tabs(42, '\t');
    char* laidOut = Error_LayoutDialogText(tabs.c_str());
    EXPECT_EQ(std::string(laidOut), head + std::string(2 * 42 + 255 - head.size(), ' '));
    Memory_Free(laidOut, 0);
}

}  // namespace

// ---- a damaged save ----

// A save queued by the game is read at the start of a frame, where no game
// code can catch what its readers report: the report offers "Ignore", the
// save is refused and the game goes on.
TEST_F(ErrorReports, ADamagedQueuedSaveIsRefusedWithItsReportAndTheGameGoesOn) {
    g_ErrorsThrow = true;  // as in the running game
    const int32_t index = Buffer_Create(0, eBuffer_Grow, 1);
    {
        // A whole header, then globals of another game: more slots than
        // this one has.
        BufferValueStream stream(Buffer_GetByIndex(index));
        GameSave_WriteHeader(&stream);
        SaveField_Put(&stream, kBufferS32, 5);
    }
    ASSERT_TRUE(GameSave_QueueLoadBuffer(index));
    g_answers = {os::kCodeErrorIgnore};
    EXPECT_FALSE(GameSave_ApplyQueued());
    ASSERT_EQ(g_dialogs.size(), 1u) << g_console;
    EXPECT_EQ(g_dialogs[0].buttonCount, 4);  // with "Ignore"
    EXPECT_NE(g_console.find("Save game format has changed"), std::string::npos) << g_console;
    EXPECT_EQ(g_endGame, 0);
    EXPECT_FALSE(g_ErrorAborting);
    EXPECT_TRUE(g_ErrorsThrow);  // reports throw again after the load
    Buffer_Delete(index);
}
