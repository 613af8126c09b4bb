// Script exceptions and runtime errors: the reporter's suppression, the error
// struct a runtime error throws, the exception's own value, ReferenceError
// objects, the game's unhandled-exception handler and the end of the game.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <new>
#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Internal.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Property.h"
#include "runner/code/Code_Variable.h"
#include "tests/code/ValueFixtures.h"
#include "tests/support/ConsoleSink.h"

namespace {

using namespace vt;

// How the tests see the process end: the code, thrown instead of exiting.
struct Exited {
    // The code the process would have ended with.
    int code;
};
// Installed through Exception_SetProcessExit. Throwing leaves the code under test without
// returning to it, as a real exit would, and ExitCodeOf catches the result.
[[noreturn]] void ThrowExit(int code) { throw Exited{code}; }

// Collects everything written to the console during a test; SetUp empties it.
std::string g_console;
// The first parameter is the context given to Console_SetSink, which is null here because the text
// goes to a global.
void ToConsoleText(void*, const char* text) { g_console += text; }

class ExceptionFixture : public ValueFixture {
protected:
    // The exit hook has to be in place before a test handles an uncaught exception, or the test
    // process itself could end.
    void SetUp() override {
        ValueFixture::SetUp();
        g_console.clear();
        Console_SetSink(ToConsoleText, nullptr);
        Exception_SetProcessExit(ThrowExit);
    }
    void TearDown() override {
        while (g_StackTraceHead != nullptr) StackTrace_Pop(g_StackTraceHead);
        // These flags, the hooks and the handler below are shared by the whole process. Resetting
        // them here keeps a test that stopped half way from changing how the next one reports
        // errors.
        g_ErrorsThrow = false;
        g_ErrorSuppressed = false;
        g_ErrorPending = false;
        Exception_ResetUnhandledHandler();
        Exception_SetProcessExit(nullptr);
        Exception_SetHeadingSource(nullptr);
        Console_SetSink(nullptr, nullptr);
        // Error structs are freed here because the tests hand them over through Keep and do not
        // free them themselves.
        for (ZBObjectBase* o : m_errors) GC_FreeObject(o, false);
        ValueFixture::TearDown();
    }

    // The error struct a runtime error throws with errors on.
    RValue ThrownBy(const char* text) {
        // On for the length of the report alone, so the rest of the test runs with reports that
        // return.
        g_ErrorsThrow = true;
        RValue caught = Undefined();
        try {
            // The text goes through "%s" so that a percent sign in it is not read as a format.
            Error_ReportRuntime("%s", text);
            ADD_FAILURE() << "the report returned";
        } catch (ZBKWLException& e) {
            // Copied out because the exception owns its value and lets go of it when the handler
            // ends.
            Value_CopyInto(&caught, e.GetValue());
        }
        g_ErrorsThrow = false;
        // Error structs are recorded for TearDown here, so a caller of ThrownBy must not pass the
        // result to Keep again.
        if (Value_Kind(&caught) == VALUE_OBJECT) Keep(caught.obj);
        return caught;
    }
    void Keep(ZBObjectBase* error) { m_errors.push_back(error); }

    static std::string Member(const RValue* error, const char* name) {
        RValue* cell = error->obj->FindVarByName(name);
        if (cell == nullptr) return "<none>";
        if (Value_Kind(cell) == VALUE_STRING) return Value_GetText(cell);
        if (Value_Kind(cell) == VALUE_REAL) return std::to_string(static_cast<int>(cell->real));
        return "<kind " + std::to_string(Value_Kind(cell)) + ">";
    }
    static std::vector<std::string> Lines(const RValue* error) {
        std::vector<std::string> out;
        RValue* cell = error->obj->FindVarByName("stacktrace");
        // A missing or wrongly typed stack trace gives the same empty list as a trace without
        // entries.
        if (cell == nullptr || Value_Kind(cell) != VALUE_ARRAY) return out;
        for (int32_t i = 0; i < cell->arr->length; ++i) out.push_back(Value_GetText(&cell->arr->elements[i]));
        return out;
    }

    // Error structs waiting to be freed; each must be added once.
    std::vector<ZBObjectBase*> m_errors;
};

using ExceptionReport = ExceptionFixture;
using ExceptionValue = ExceptionFixture;
using ExceptionUnhandled = ExceptionFixture;

// ---- the reporter ----

TEST_F(ExceptionReport, SuppressedReportsOnlyMarkAnErrorPending) {
    // Taken first and compared later, because the count need not start at zero for this test.
    int before = Error_ReportCount();
    {
        ErrorSuppressScope quiet;
        // Must return normally: the mark left in g_ErrorPending is the only trace of it.
        Error_ReportRuntime("lost %d", 1);
    }
    EXPECT_TRUE(g_ErrorPending);
    EXPECT_FALSE(g_ErrorSuppressed);  // the scope put it back
    EXPECT_EQ(Error_ReportCount(), before);
    EXPECT_TRUE(g_reports.empty());
    g_ErrorsThrow = true;  // even with errors on, a suppressed report returns
    // Set by hand, with no scope object, to show that suppression is tested ahead of throwing. If
    // the order were reversed, the next line would throw out of the test.
    g_ErrorSuppressed = true;
    Error_ReportRuntime("still lost");
    g_ErrorSuppressed = false;
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(ExceptionReport, BeforeLoadingTheReporterReturns) {
    // Errors do not throw at this point, so the formatted text goes to the handler and to
    // Error_LastText and the call returns.
    Error_ReportRuntime("value %d is wrong", 3);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"value 3 is wrong"}));
    EXPECT_STREQ(Error_LastText(), "value 3 is wrong");
}

TEST_F(ExceptionReport, ARuntimeErrorThrowsTheErrorStruct) {
    StackTraceRecord outer, inner;
    // The caller is pushed before the routine it calls. The trace lists the newest first, so the
    // expected lines come in the opposite order.
    StackTrace_Push(&outer, "kwl_Object_oStage_Step_0", 12);
    // Line -1 means that the line is not known: the trace entry has no "(line n)" part, and the
    // struct's line member becomes 0.
    StackTrace_Push(&inner, "kwl_Script_translate", -1);
    RValue error = ThrownBy("argument is not a method, unable to call");
    // Popped in the reverse of the push order, before the locals they live in go away.
    StackTrace_Pop(&inner);
    StackTrace_Pop(&outer);

    ASSERT_TRUE(Exception_IsErrorStruct(&error));
    EXPECT_EQ(g_reports, (std::vector<std::string>{"argument is not a method, unable to call"}));  // the handler saw it too
    EXPECT_EQ(Member(&error, "message"), "argument is not a method, unable to call");
    // The long form adds a heading with the routine's name and ends with a newline that the short
    // message does not have.
    EXPECT_EQ(Member(&error, "longMessage"), "ERROR in kwl_Script_translate:\nargument is not a method, unable to call\n");
    EXPECT_EQ(Member(&error, "script"), "kwl_Script_translate");
    EXPECT_EQ(Member(&error, "line"), "0");
    EXPECT_EQ(Lines(&error), (std::vector<std::string>{"kwl_Script_translate", "kwl_Object_oStage_Step_0 (line 12)"}));
    EXPECT_STREQ(error.obj->prototype->className, "[[ZBKWLException]]");
    EXPECT_EQ(error.obj->prototype->kind, OBJECT_KIND_PROTOTYPE);
    RValue* message = error.obj->FindVarByName("message");
    EXPECT_EQ(message->flags, kPropertyPut);
    // The shared prototype finds its members by name and renders an error
    // struct as struct text through its "toString".
    EXPECT_EQ(error.obj->prototype->getOwnProperty, &Object_GetOwnProperty);
    RValue* toString = error.obj->prototype->FindVarByName("toString");
    ASSERT_NE(toString, nullptr);
    RValue text = Undefined();
    RValue expected = Undefined();
    // Called with the error as self, so the method found on the shared prototype renders this
    // struct.
    EXPECT_EQ(Method_Invoke(error.obj, &text, toString, 0, nullptr), 0);
    // The expected text is made by the same renderer instead of being written out, so the test
    // does not depend on the struct's layout as text.
    Struct_ToText(&expected, error.obj);
    ASSERT_EQ(Value_Kind(&text), VALUE_STRING);
    EXPECT_STREQ(Value_GetText(&text), Value_GetText(&expected));
    Value_Free(&text);
    Value_Free(&expected);
}

// A request the allocator cannot serve is a runtime error: before loading it
// is reported and the allocation gives null; once errors throw it raises the
// error struct. The nothrow forms of the allocation operator give null.
TEST_F(ExceptionReport, AFailedAllocationIsARuntimeError) {
    volatile size_t request = SIZE_MAX - 8;  // not a constant the compiler refuses
    const size_t impossible = request;
    // Built from the number because SIZE_MAX depends on the platform. The message ends with a
    // newline.
    const std::string text = "Memory allocation failed: Attempting to allocate " + std::to_string(impossible) + " bytes\n";
    EXPECT_EQ(Memory_Alloc(impossible, __FILE__, __LINE__, false), nullptr);
    EXPECT_EQ(g_reports, (std::vector<std::string>{text}));

    // Set by hand because ThrownBy raises its error through Error_ReportRuntime, while this one
    // has to come from the allocator.
    g_ErrorsThrow = true;
    RValue caught = Undefined();
    try {
        Memory_Alloc(impossible, __FILE__, __LINE__, true);
        ADD_FAILURE() << "the allocation returned";
    } catch (ZBKWLException& e) {
        Value_CopyInto(&caught, e.GetValue());
    }
    ASSERT_EQ(Value_Kind(&caught), VALUE_OBJECT);
    Keep(caught.obj);
    EXPECT_EQ(Member(&caught, "message"), text);
    // Errors still throw at this point, so the null result shows that the nothrow form keeps the
    // error from leaving the operator.
    EXPECT_EQ(::operator new(impossible, std::nothrow), nullptr);
    g_ErrorsThrow = false;
}

TEST_F(ExceptionReport, OutsideAnyRoutineTheScriptIsUnknown) {
    // No record is on the stack trace, so the script falls back to "unknown" and the trace is an
    // empty list.
    RValue error = ThrownBy("bad");
    EXPECT_EQ(Member(&error, "script"), "unknown");
    EXPECT_TRUE(Lines(&error).empty());
}

// Writes the whole heading and the message into the caller's buffer. It adds no newline at the
// end; the expected longMessage shows that one is added afterwards.
void CustomHeading(char* buffer, size_t size, const char* text) {
    snprintf(buffer, size, "ERROR in action number 1\nof Step Event0 for object oStage:\n%s", text);
}

TEST_F(ExceptionReport, TheEventLayerMayLayOutTheHeading) {
    Exception_SetHeadingSource(CustomHeading);
    RValue error = ThrownBy("x");
    EXPECT_EQ(Member(&error, "longMessage"), "ERROR in action number 1\nof Step Event0 for object oStage:\nx\n");
}

// ---- the exception and thrown values ----

TEST_F(ExceptionValue, TheExceptionOwnsItsValue) {
    RValue text = Text("thrown");
    // Kept apart from the value so that the count can be read after the exception is gone.
    RefString* record = text.str;
    try {
        Exception_ThrowValue(&text);
    } catch (ZBKWLException& e) {
        EXPECT_EQ(e.GetValue()->str, record);
        // One reference belongs to the local and one to the exception, which shares the record
        // instead of copying the text. The copy made next adds a third and drops it at the end of
        // the block.
        EXPECT_EQ(record->refCount, 2);
        ZBKWLException copy(e);
        EXPECT_EQ(record->refCount, 3);
    }
    // Back to one once the handler has ended, which shows that the exception and its copy each
    // released what they took.
    EXPECT_EQ(record->refCount, 1);
    Value_Free(&text);
}

TEST_F(ExceptionValue, AReferenceErrorIsAnErrorStructWithoutPrototype) {
    RValue caught = Undefined();
    try {
        Exception_ThrowReferenceError("Trying to find a constructor which does not exist");
    } catch (ZBKWLException& e) {
        Value_CopyInto(&caught, e.GetValue());
    }
    ASSERT_EQ(Value_Kind(&caught), VALUE_OBJECT);
    Keep(caught.obj);
    EXPECT_STREQ(caught.obj->className, "Error");
    EXPECT_EQ(caught.obj->prototype, nullptr);
    EXPECT_FALSE(Exception_IsErrorStruct(&caught));
    EXPECT_EQ(Member(&caught, "message"), "Trying to find a constructor which does not exist");
    EXPECT_EQ(Member(&caught, "name"), "ReferenceError");
    EXPECT_EQ(Member(&caught, "callstack"), "");
    // A plain struct of the object layer: extensible, with the default hooks.
    EXPECT_NE(caught.obj->flags & kObjectFlagExtensible, 0u);
    EXPECT_EQ(caught.obj->getOwnProperty, &Object_GetOwnProperty);
    EXPECT_EQ(caught.obj->deleteProperty, &Object_DeleteProperty);
    EXPECT_EQ(caught.obj->defineOwnProperty, &Object_DefineOwnProperty);
    // Its first dense slot holds the companion {constructor: the error}.
    ASSERT_NE(caught.obj->slots, nullptr);
    ASSERT_EQ(caught.obj->slotCount, 1u);
    const RValue* slot = &caught.obj->slots[0];
    EXPECT_EQ(slot->flags, kPropertyBuiltin);
    ASSERT_EQ(Value_Kind(slot), VALUE_OBJECT);
    ZBObjectBase* companion = slot->obj;
    // The error and its companion refer to each other, and each is recorded once for TearDown.
    Keep(companion);
    EXPECT_EQ(companion->prototype, Object_GetRootPrototype());
    RValue* constructor = companion->FindVarByName("constructor");
    ASSERT_NE(constructor, nullptr);
    ASSERT_EQ(Value_Kind(constructor), VALUE_OBJECT);
    EXPECT_EQ(constructor->obj, caught.obj);
}

// A throw abandons the read whose failure was pending: the index-out-of-range
// and instance-not-found states do not outlive it.
TEST_F(ExceptionValue, AThrowClearsTheReadFailureState) {
    RValue missing = Undefined();
    // The id lies far above the first instance id so that no instance answers to it. The read
    // fails and leaves the not-found state set.
    EXPECT_FALSE(Variable_ReadOnTarget(kFirstInstanceId + 99999, Variable_GetMemberId(nullptr, "exceptiontest_x"),
                                       static_cast<int32_t>(kIndexWholeValue), &missing, false, false));
    // Fatal, because without a pending state the checks after the throw would prove nothing. The
    // range state is tested the same way below.
    ASSERT_TRUE(g_InstanceNotFound);
    RValue array = Undefined();
    array.kind = VALUE_ARRAY;
    array.flags = 0;
    array.arr = Array_Create();
    RValue element = Undefined();
    // The array is new, so index 10 is out of range.
    Array_GetElement(&element, &array, nullptr, 10, false, false);
    ASSERT_TRUE(ArrayRange_Test());
    RValue thrown = Real(1);
    try {
        Exception_ThrowValue(&thrown);
    } catch (ZBKWLException&) {
    }
    EXPECT_FALSE(g_InstanceNotFound);
    EXPECT_FALSE(ArrayRange_Test());
    Value_Free(&element);
    Value_Free(&array);
}

// ---- uncaught exceptions ----

int ExitCodeOf(ZBKWLException& e) {
    try {
        // Does not return when the exit hook runs: the hook throws Exited, which carries the code
        // out to the catch below.
        Exception_HandleUnhandled(e);
    } catch (Exited& exited) {
        return exited.code;
    }
    // Reached when the handler returns without ending the process. No test expects this number.
    return -1000;
}

TEST_F(ExceptionUnhandled, WithoutAHandlerTheReportIsPrintedAndTheCodeIs1) {
    StackTraceRecord record;
    StackTrace_Push(&record, "kwl_Script_translate", 4);
    // Thrown while the record is pushed, because the struct takes its script and trace at that
    // moment. The record is gone before the report is printed.
    RValue error = ThrownBy("oops");
    StackTrace_Pop(&record);
    ZBKWLException e(&error);
    EXPECT_EQ(ExitCodeOf(e), 1);
    // The rule is printed before and after the long message, and its length is part of the
    // expected text.
    std::string rule(92, '#');
    EXPECT_EQ(g_console, "ERROR!!! :: " + rule + "\nERROR in kwl_Script_translate:\noops\n" + rule +
                             "\nkwl_Script_translate (line 4)\n\n");

    // Any other value is shown in its script text form.
    const std::pair<RValue, const char*> values[] = {
        {Real(5), "5"}, {Real(1.5), "1.5"}, {Real(-0.1), "-0.1"}, {Real(1e21), "1e+21"}, {Undefined(), "undefined"},
    };
    for (const auto& [value, shown] : values) {
        // Emptied for each value, since the sink appends.
        g_console.clear();
        ZBKWLException thrown(&value);
        EXPECT_EQ(ExitCodeOf(thrown), 1);
        EXPECT_EQ(g_console, std::string("ERROR!!! :: ") + shown + "\n\n");
    }
}

// Handlers the tests install: they answer what g_answer holds.
RValue g_answer;
// What the handler was last called with. A test sets it to undefined first, so an old value cannot
// pass for a new one.
RValue g_handlerArgument;
void Handler(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    // Copies the argument out so that the test can look at it after the call has ended.
    if (argc > 0) Value_CopyInto(&g_handlerArgument, &args[0]);
    Value_CopyInto(result, &g_answer);
}

// The handler installed now, as the built-in hands it back: installing none
// gives the previous one, which is then put back.
RValue InstalledHandler() {
    RValue none;
    Value_InitUndefined(&none);
    RValue installed;
    Value_InitUndefined(&installed);
    F_ExceptionUnhandledHandler(&installed, nullptr, nullptr, 1, &none);
    RValue cleared;
    Value_InitUndefined(&cleared);
    // Puts the handler back, so asking does not change what is installed. When there was none,
    // this installs undefined again.
    F_ExceptionUnhandledHandler(&cleared, nullptr, nullptr, 1, &installed);
    return installed;
}

int32_t HandlerRow() {
    int32_t id = -1;
    // A built-in registered by an earlier test stays registered, so it is reused by name. The
    // comparison with the count makes sure that the id found is a row of the built-in table.
    if (Function_FindIdByName("exceptiontest_handler", &id) && id < Builtin_Count()) return id;
    Builtin_Register("exceptiontest_handler", Handler, 1);
    // A new row goes at the end of the table, so its id is the count less one.
    return Builtin_Count() - 1;
}

TEST_F(ExceptionUnhandled, TheGamesHandlerDecidesTheExitCode) {
    RValue previous = Undefined();
    RValue handler = Real(HandlerRow());
    F_ExceptionUnhandledHandler(&previous, nullptr, nullptr, 1, &handler);
    // No handler was installed before, because TearDown resets it after each test.
    EXPECT_EQ(Value_Kind(&previous), VALUE_UNDEFINED);
    RValue installed = InstalledHandler();
    // Installed as a plain number, the index of a built-in, but handed back as an object.
    ASSERT_EQ(Value_Kind(&installed), VALUE_OBJECT);  // wrapped into a method
    m_objects.push_back(installed.obj);

    RValue thrown = Real(3);
    ZBKWLException e(&thrown);
    g_answer = Real(7);
    Value_InitUndefined(&g_handlerArgument);
    // The number the handler answers becomes the exit code, in place of the 1 that the default
    // report gives.
    EXPECT_EQ(ExitCodeOf(e), 7);
    EXPECT_EQ(g_handlerArgument.real, 3.0);  // the thrown value is its argument
    EXPECT_TRUE(g_ErrorSuppressed);           // errors stay quiet from now on
    EXPECT_TRUE(g_console.empty());

    // The first run left errors suppressed; this puts the flag back before the second.
    g_ErrorSuppressed = false;
    g_answer = Undefined();
    // An answer that is not a number gives 0 here, so a handler that ran and said nothing counts
    // as a normal end.
    EXPECT_EQ(ExitCodeOf(e), 0);
}

TEST_F(ExceptionUnhandled, InstallingGivesThePreviousHandler) {
    RValue first = Real(HandlerRow());
    RValue previous = Undefined();
    F_ExceptionUnhandledHandler(&previous, nullptr, nullptr, 1, &first);
    RValue installed = InstalledHandler();
    RValue none = Undefined();
    F_ExceptionUnhandledHandler(&previous, nullptr, nullptr, 1, &none);
    // The same object both times: the number was wrapped into a method once, when it was
    // installed.
    EXPECT_EQ(previous.obj, installed.obj);
    RValue after = InstalledHandler();
    EXPECT_EQ(Value_Kind(&after), VALUE_UNDEFINED);
    m_objects.push_back(installed.obj);

    // Undefined leaves the default path.
    RValue thrown = Real(1);
    ZBKWLException e(&thrown);
    EXPECT_EQ(ExitCodeOf(e), 1);
}

TEST_F(ExceptionUnhandled, WhatCannotBeAHandlerIsReported) {
    RValue previous = Undefined();
    // Past the last row of the built-in table, so it names no function.
    RValue badIndex = Real(Builtin_Count() + 5);
    F_ExceptionUnhandledHandler(&previous, nullptr, nullptr, 1, &badIndex);
    RValue text = Text("handler");
    F_ExceptionUnhandledHandler(&previous, nullptr, nullptr, 1, &text);
    Value_Free(&text);
    // A kind the callable test has no answer for is reported as such first.
    RValue array = Undefined();
    array.kind = VALUE_ARRAY;
    array.arr = Array_Create();
    F_ExceptionUnhandledHandler(&previous, nullptr, nullptr, 1, &array);
    Value_Free(&array);
    // The bad index makes one report, the text one and the array two. The order matters, since the
    // whole list is compared.
    EXPECT_EQ(g_reports, (std::vector<std::string>{
                             "attempting to call invalid function with script index " +
                                 std::to_string(Builtin_Count() + 5),
                             "argument needs to be callable",
                             "unhandled type for JS_IsCallable " + std::to_string(VALUE_ARRAY),
                             "argument needs to be callable"}));
    // None of the three refused values may be left installed.
    RValue after = InstalledHandler();
    EXPECT_EQ(Value_Kind(&after), VALUE_UNDEFINED);
}

TEST_F(ExceptionUnhandled, AHandlerThatFailsLeavesTheDefaultReport) {
    RValue method = Undefined();
    Value_MakeEmptyMethod(&method);  // a method with nothing to run answers undefined
    auto* ref = static_cast<CScriptRef*>(method.obj);
    // Makes the handler itself throw, with a value different from the one being handled.
    ref->nativeRoutine = [](RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
        RValue v = Real(1);
        Exception_ThrowValue(&v);
    };
    m_objects.push_back(method.obj);
    RValue previous = Undefined();
    F_ExceptionUnhandledHandler(&previous, nullptr, nullptr, 1, &method);
    RValue thrown = Real(2);
    ZBKWLException e(&thrown);
    // The handler's own exception must not escape. The default path takes over with code 1, and
    // the console shows the first value, 2, and not the 1 thrown by the handler.
    EXPECT_EQ(ExitCodeOf(e), 1);
    EXPECT_EQ(g_console, "ERROR!!! :: 2\n\n");
}

}  // namespace
