// Script exceptions: the exception class, the error struct of runtime errors,
// ReferenceError objects, and the end of the game for an uncaught exception.
//
// Invariants:
// - A ZBKWLException holds its own references to its value; every copy the
//   C++ runtime makes takes its own.
// - The unhandled-exception handler, when it holds an object, has that object
//   in the global object container, so the collector keeps it.
#include "runner/code/Code_Exception.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Internal.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_ObjectConversions.h"
#include "runner/code/Code_Property.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/VM_Exec.h"

bool g_ErrorSuppressed = false;
bool g_ErrorPending = false;
bool g_ErrorsThrow = false;
bool g_ErrorsRefuseOnly = false;

namespace {

// The report's heading buffer: room for the 1024-character text plus the
// names the heading adds.
constexpr size_t kHeadingBytes = 8192;
// The rows of '#' around an uncaught error's long message.
constexpr int kReportRuleWidth = 92;

ErrorHeadingSource g_headingSource = nullptr;
ProcessExitFn g_processExit = nullptr;

RValue g_unhandledHandler = {{0}, 0, VALUE_UNDEFINED};

// The shared prototype of error structs, made on first use and kept alive by
// the object container.
ZBObjectBase* g_errorPrototype = nullptr;

ZBObjectBase* ErrorPrototype() {
    if (g_errorPrototype == nullptr) {
        g_errorPrototype = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false);
        g_errorPrototype->flags |= kObjectFlagExtensible;
        g_errorPrototype->className = "[[ZBKWLException]]";
        g_errorPrototype->getOwnProperty = Object_GetOwnProperty;
        ObjectContainer_Add(g_errorPrototype);
    }
    // Error structs render as struct text ("{ message : ... }"); the member is
    // made again when the name tables were started afresh since.
    const RValue* toString = g_errorPrototype->FindVarByName("toString");
    if (toString == nullptr || Value_Kind(toString) != VALUE_OBJECT) {
        Prototype_AddToString(g_errorPrototype, Struct_ToTextRoutine);
    }
    return g_errorPrototype;
}

}  // namespace

void Exception_ForgetPrototype() { g_errorPrototype = nullptr; }

namespace {

const char* InnermostRoutine() { return g_StackTraceHead != nullptr ? g_StackTraceHead->name : "unknown"; }

void DefaultHeading(char* buffer, size_t size, const char* text) {
    snprintf(buffer, size, "ERROR in %s:\n%s", InnermostRoutine(), text);
}

// A new array value of one string per stack-trace record, innermost first:
// the routine's name, with " (line n)" when its line is known.
void BuildStackLines(RValue* value) {
    value->flags = 0;
    value->kind = VALUE_ARRAY;
    value->arr = Array_Create();
    int32_t i = 0;
    for (StackTraceRecord* r = g_StackTraceHead; r != nullptr; r = r->previous, ++i) {
        char line[512];
        if (r->line < 0) {
            snprintf(line, sizeof line, "%s", r->name);
        } else {
            snprintf(line, sizeof line, "%s (line %d)", r->name, r->line);
        }
        RValue element;
        Value_InitString(&element, line);
        Value_SetArrayElement(value, &element, nullptr, i);
        Value_Free(&element);
    }
}

// The error's "line": the source line of the innermost interpreted routine,
// 0 when the error arose in compiled code. Records of built-ins called by the
// interpreter (no line, no game file) are passed over.
double ErrorLine() {
    for (const StackTraceRecord* r = g_StackTraceHead; r != nullptr; r = r->previous) {
        if (r->interpreted) return r->line >= 0 ? r->line : 0.0;
        if (r->file != nullptr || r->line >= 0) return 0.0;
    }
    return 0.0;
}

ZBObjectBase* NewErrorRecord(RValue* value, ZBObjectBase* prototype, const char* className) {
    ZBObjectBase* error = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    error->flags |= kObjectFlagExtensible;
    error->className = className;
    error->prototype = prototype;
    if (prototype != nullptr) GC_WriteBarrier(error, prototype);
    Value_InitObject(value, error);
    value->flags = 0;
    return error;
}

bool IsCallable(const RValue* value) {
    return Value_Kind(value) == VALUE_OBJECT && value->obj != nullptr && value->obj->kind == OBJECT_KIND_METHOD;
}

void AppendRule(TextBuffer* text) {
    char* at = TextBuffer_Reserve(text, kReportRuleWidth + 1);
    memset(at, '#', kReportRuleWidth);
    at[kReportRuleWidth] = '\n';
    at[kReportRuleWidth + 1] = '\0';
    text->length += kReportRuleWidth + 1;
}

void AppendText(TextBuffer* text, const char* piece) {
    auto n = static_cast<uint32_t>(strlen(piece));
    char* at = TextBuffer_Reserve(text, n);
    memcpy(at, piece, n + 1);
    text->length += n;
}

// The member of struct named name, or null.
RValue* MemberOf(ZBObjectBase* object, const char* name) { return object->FindVarByName(name); }

// value's script text form ("1.5", "true", "undefined"); a value whose
// conversion fails itself falls back to the runner's own text of it.
std::string ScriptText(const RValue* value) {
    std::string out;
    RValue shown;
    Value_InitUndefined(&shown);
    if (Value_ToStringJS(&shown, value) == CONVERT_DONE && Value_Kind(&shown) == VALUE_STRING) {
        out = Value_GetText(&shown);
    } else {
        TextBuffer text = {nullptr, 0, 0};
        TextBuffer_AppendValue(&text, value);
        if (text.text != nullptr) out = text.text;
        TextBuffer_Free(&text);
    }
    Value_Free(&shown);
    return out;
}

// The report of an uncaught value: for an error struct the long message
// between rows of '#' and the stack lines; otherwise the value's text.
void BuildUncaughtReport(TextBuffer* text, const RValue* value) {
    if (!Exception_IsErrorStruct(value)) {
        // Any other thrown value is shown in its script text form.
        AppendText(text, ScriptText(value).c_str());
        AppendText(text, "\n");
        return;
    }
    ZBObjectBase* error = value->obj;
    AppendRule(text);
    RValue* longMessage = MemberOf(error, "longMessage");
    if (longMessage != nullptr && Value_Kind(longMessage) == VALUE_STRING) AppendText(text, Value_GetText(longMessage));
    AppendRule(text);
    RValue* lines = MemberOf(error, "stacktrace");
    if (lines == nullptr || Value_Kind(lines) != VALUE_ARRAY || lines->arr == nullptr) return;
    for (int32_t i = 0; i < lines->arr->length; ++i) {
        const RValue* line = &lines->arr->elements[i];
        if (Value_Kind(line) == VALUE_STRING) AppendText(text, Value_GetText(line));
        AppendText(text, "\n");
    }
}

[[noreturn]] void EndProcess(int code) {
    if (g_processExit != nullptr) g_processExit(code);
    // The collector's thread ends first, so that nothing of it runs while
    // the program's statics are torn down.
    GC_ThreadStop();
    exit(code);
}

}  // namespace

// ---- the exception ----

ZBKWLException::ZBKWLException(const RValue* value) { Value_CopyInto(&m_value, value); }
ZBKWLException::ZBKWLException(const ZBKWLException& other) { Value_CopyInto(&m_value, &other.m_value); }
ZBKWLException::~ZBKWLException() { Value_Free(&m_value); }

// ---- error structs ----

void Exception_SetHeadingSource(ErrorHeadingSource source) { g_headingSource = source; }

void Exception_BuildError(RValue* value, const char* text) {
    if (text == nullptr) text = "";
    VM_RefreshTraceLines();
    char heading[kHeadingBytes];
    (g_headingSource != nullptr ? g_headingSource : DefaultHeading)(heading, sizeof heading - 1, text);
    heading[sizeof heading - 2] = '\0';
    strcat(heading, "\n");

    ZBObjectBase* error = NewErrorRecord(value, ErrorPrototype(), "ZBKWLException");
    RootStack_Push(error);
    error->AddString("message", text, kPropertyPut);
    error->AddString("longMessage", heading, kPropertyPut);
    error->AddString("script", InnermostRoutine(), kPropertyPut);
    error->AddReal("line", ErrorLine(), kPropertyPut);
    RValue lines;
    BuildStackLines(&lines);
    error->AddValue("stacktrace", &lines, kPropertyPut);
    Value_Free(&lines);
    RootStack_Pop(1);
}

void Exception_ThrowRuntimeError(const char* text) {
    RValue error;
    Exception_BuildError(&error, text);
    ZBKWLException exception(&error);
    Value_Free(&error);
    throw exception;
}

void Exception_ClearReadFailures() {
    ArrayRange_Clear();
    g_InstanceNotFound = false;
}

void Exception_ThrowValue(const RValue* value) {
    Exception_ClearReadFailures();
    throw ZBKWLException(value);
}

void Exception_ReportNoHandler(const RValue* value) {
    // The texts are copied out before the report, which throws once errors do.
    std::string text = ScriptText(value);
    if (text.empty()) return;
    std::string callstack;
    bool hasCallstack = false;
    if (Value_Kind(value) == VALUE_OBJECT && value->obj != nullptr) {
        if (RValue* member = value->obj->FindVarByName("callstack")) {
            hasCallstack = true;
            callstack = ScriptText(member);
        }
    }
    if (hasCallstack) {
        Error_ReportRuntime("Unable to find a handler for exception %s\n%s\n", text.c_str(), callstack.c_str());
    } else {
        Error_ReportRuntime("Unable to find a handler for exception %s\n", text.c_str());
    }
}

bool Exception_IsErrorStruct(const RValue* value) {
    if (Value_Kind(value) != VALUE_OBJECT || value->obj == nullptr) return false;
    const char* name = value->obj->className;
    return name != nullptr && strcmp(name, "ZBKWLException") == 0;
}

void ErrorObject_Create(const char* name, ZBObjectBase* prototype, RValue* result, int argc, const RValue* message) {
    // A plain struct of the object layer whose prototype is then the one given.
    ZBObjectBase* error = Object_Create();
    RootStack_Push(error);
    error->prototype = prototype;
    if (prototype != nullptr) GC_WriteBarrier(error, prototype);
    error->className = "Error";
    if (argc > 0 && message != nullptr) {
        TextBuffer text = {nullptr, 0, 0};
        TextBuffer_AppendValue(&text, message);
        error->AddString("message", text.text != nullptr ? text.text : "", kPropertyPut);
        TextBuffer_Free(&text);
    } else {
        error->AddString("message", "", kPropertyPut);
    }
    error->AddString("name", name, kPropertyPut);
    error->AddString("callstack", "", kPropertyPut);
    // The companion struct {constructor: the error} sits in the error's first
    // dense slot, where a constructed object's prototype link is kept.
    ZBObjectBase* companion = Object_Create();
    RootStack_Push(companion);
    companion->AddObject("constructor", error, kPropertyPut);
    error->slots = static_cast<RValue*>(MEM_ALLOC(sizeof(RValue)));
    error->slotCapacity = 1;
    error->slotCount = 1;
    Value_InitObject(&error->slots[0], companion);
    error->slots[0].flags = kPropertyBuiltin;
    GC_WriteBarrier(error, companion);
    RootStack_Pop(2);
    Value_InitObject(result, error);
    result->flags = 0;
}

void Exception_ThrowReferenceError(const char* text) {
    RValue message;
    Value_InitString(&message, text != nullptr ? text : "");
    RValue error;
    ErrorObject_Create("ReferenceError", nullptr, &error, 1, &message);
    Value_Free(&message);
    ZBKWLException exception(&error);
    Value_Free(&error);
    throw exception;
}

// ---- uncaught exceptions ----

void Exception_SetProcessExit(ProcessExitFn fn) { g_processExit = fn; }

void Exception_HandleUnhandled(ZBKWLException& exception) {
    RValue* value = exception.GetValue();
    if (IsCallable(&g_unhandledHandler)) {
        RValue result;
        Value_InitUndefined(&result);
        int code = 1;
        bool handled = false;
        try {
            RValue* argument = value;
            Method_Call(g_GlobalObject, g_GlobalObject, &result, 1, &g_unhandledHandler, &argument);
            handled = true;
        } catch (ZBKWLException&) {
            // A handler that fails itself leaves the default report below.
        }
        if (handled) {
            g_ErrorSuppressed = true;
            code = Value_Kind(&result) == VALUE_UNDEFINED ? 0 : Value_ToInt32(&result);
            Value_Free(&result);
            EndProcess(code);
        }
        Value_Free(&result);
    }
    TextBuffer text = {nullptr, 0, 0};
    BuildUncaughtReport(&text, value);
    Error_ShowFatal(text.text != nullptr ? text.text : "");
    TextBuffer_Free(&text);
    EndProcess(1);
}

void F_ExceptionUnhandledHandler(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    RValue undefined;
    Value_InitUndefined(&undefined);
    RValue* handler = argc > 0 ? &args[0] : &undefined;
    RValue wrapped;
    Value_InitUndefined(&wrapped);
    switch (Value_Kind(handler)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: {
        int32_t index = Value_ToInt32(handler);
        if (!Value_MakeFunctionMethod(&wrapped, index)) {
            Error_ReportRuntime("attempting to call invalid function with script index %d", index);
            return;
        }
        handler = &wrapped;
        break;
    }
    default:
        // JS_IsCallable reports the kinds it has no answer for (an array, a
        // pointer, ...) itself.
        if (Value_Kind(handler) != VALUE_UNDEFINED && !JS_IsCallable(handler)) {
            Error_ReportRuntime("argument needs to be callable");
            return;
        }
    }
    if (Value_Kind(&g_unhandledHandler) == VALUE_OBJECT) ObjectContainer_Remove(g_unhandledHandler.obj);
    if (Value_Kind(handler) == VALUE_OBJECT) ObjectContainer_Add(handler->obj);
    Value_Free(result);
    Value_CopyInto(result, &g_unhandledHandler);
    Value_Free(&g_unhandledHandler);
    Value_CopyInto(&g_unhandledHandler, handler);
    Value_Free(&wrapped);
}

void Exception_ResetUnhandledHandler() {
    if (Value_Kind(&g_unhandledHandler) == VALUE_OBJECT) ObjectContainer_Remove(g_unhandledHandler.obj);
    Value_Free(&g_unhandledHandler);
    Value_InitUndefined(&g_unhandledHandler);
}
