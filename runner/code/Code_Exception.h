// Script exceptions and runtime errors. Both kinds of failure game code meets
// travel the same way: as a native exception of class ZBKWLException carrying
// one script value. A runtime error found by the runner (a wrong argument, a
// call of something that is not a function) carries the error struct
// {"message", "longMessage", "script", "line", "stacktrace"}; a script `throw`
// carries whatever value was thrown. Compiled try/catch blocks catch it
// natively (Kwl.h's KWL_TRY); what nobody catches reaches the frame-level
// handlers and ends the game through Exception_HandleUnhandled.
//
// The bytecode interpreter keeps its own try records (VM_Exec); a value that
// no interpreter frame catches leaves the outermost frame as the error struct
// it is, or, for any other value, as the runtime error "Unable to find a
// handler for exception ..." (Exception_ReportNoHandler).
//
// Main thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runner/code/Code_Value.h"

class ZBObjectBase;

// A script exception: one thrown value. The exception owns its value (its
// references are taken), so it stays valid however often the C++ runtime
// copies the exception object while unwinding.
class ZBKWLException {
public:
    explicit ZBKWLException(const RValue* value);
    ZBKWLException(const ZBKWLException& other);
    ZBKWLException& operator=(const ZBKWLException&) = delete;
    ~ZBKWLException();

    RValue* GetValue() { return &m_value; }
    const RValue* GetValue() const { return &m_value; }

private:
    RValue m_value;
};

// ---- process-wide error state ----

// While set, Error_ReportRuntime reports nothing and only sets g_ErrorPending.
// Compiled code sets it around reads whose failure it tests itself; the
// unhandled path sets it for good once the game's own handler has run.
extern bool g_ErrorSuppressed;
// An error was met while suppressed; cleared when a code entry starts.
extern bool g_ErrorPending;
// Set by start-up once the game file is loaded (its variable names are known):
// from then on every runtime error is thrown as a ZBKWLException carrying the
// error struct and Error_ReportRuntime does not return. Before that, and
// again while a next game loads, the report is shown and the reporter
// returns.
extern bool g_ErrorsThrow;
// Set while a queued save is read: its reports refuse the save and return,
// and the game goes on; every other report ends the game.
extern bool g_ErrorsRefuseOnly;

// Error_ReportRuntime's suppression, scoped: the flag is set for the life of
// the guard and put back as it was after, on every exit path.
struct ErrorSuppressScope {
    ErrorSuppressScope() : saved(g_ErrorSuppressed) { g_ErrorSuppressed = true; }
    ~ErrorSuppressScope() { g_ErrorSuppressed = saved; }
    ErrorSuppressScope(const ErrorSuppressScope&) = delete;
    ErrorSuppressScope& operator=(const ErrorSuppressScope&) = delete;
    bool saved;
};

// ---- the error struct ----

// Writes the heading of a report's long message for text into buffer (at most
// size bytes, terminated): the failing object and event, room creation code,
// timeline moment or script. The event layer installs the full heading; until
// then (and for null) the heading is "ERROR in <script>:\n<text>", <script>
// being the innermost routine on the stack trace ("unknown" when none).
typedef void (*ErrorHeadingSource)(char* buffer, size_t size, const char* text);
void Exception_SetHeadingSource(ErrorHeadingSource source);

// value (uninitialised) becomes a new error struct for text: class name
// "ZBKWLException", the shared "[[ZBKWLException]]" prototype, and the members
// "message" (text), "longMessage" (heading + "\n"), "script" (the innermost
// routine, or "unknown"), "line" (the innermost interpreted routine's source
// line; 0 when the error arose in compiled code) and "stacktrace" (an array of
// one string per stack-trace record, innermost first: "name (line n)", or the
// bare name when the line is negative), all with property flags 7.
void Exception_BuildError(RValue* value, const char* text);

// Builds the error struct for text and throws it. Error_ReportRuntime calls it
// once errors throw.
[[noreturn]] void Exception_ThrowRuntimeError(const char* text);

// Throws value (references taken) as a script exception: the `throw`
// statement of compiled code. The read-failure state (an index out of range,
// an instance not found) is cleared first: the read that set it is abandoned.
[[noreturn]] void Exception_ThrowValue(const RValue* value);
void Exception_ClearReadFailures();

// The interpreter's edge for a thrown value that no frame caught and that is
// not an error struct: reports "Unable to find a handler for exception %s\n"
// with the value's text ("...%s\n%s\n" with the text of its "callstack"
// member when it is a struct with one). A value whose text is empty is not
// reported. Returns only when the report does (before loading, or while
// reports are suppressed).
void Exception_ReportNoHandler(const RValue* value);

// Throws a "ReferenceError": an "Error" struct (no prototype, object flag bit
// 0) with the members "message" (text), "name" ("ReferenceError") and
// "callstack" (""). Used for a missing constructor in `new`.
[[noreturn]] void Exception_ThrowReferenceError(const char* text);

// result (uninitialised) becomes a new "Error" struct: a plain struct of the
// object layer (Object_Create) whose prototype is then prototype (may be
// null), with the members "message" (message's text when argc > 0, else ""),
// "name" and "callstack" (""), and in its first dense slot (property flags 6)
// a companion struct whose "constructor" is the error.
void ErrorObject_Create(const char* name, ZBObjectBase* prototype, RValue* result, int argc, const RValue* message);

// True when value is an error struct made by Exception_BuildError (a struct
// whose class name is "ZBKWLException").
bool Exception_IsErrorStruct(const RValue* value);

// ---- uncaught exceptions ----

// Ends the game for an exception nobody caught. With a callable handler set by
// exception_unhandled_handler: calls it (self and other the global object, the
// thrown value as its one argument), suppresses every later error report, and
// exits with the handler's result as a 32-bit integer (0 when it returned
// nothing). Otherwise prints "ERROR!!! :: " and the report (for an error
// struct: a row of 92 '#', the long message, another row, then each stack
// line; for any other value its text) and exits with code 1.
[[noreturn]] void Exception_HandleUnhandled(ZBKWLException& exception);

// Shows a fatal report: keeps text as the last error and prints
// "ERROR!!! :: <text>" to the console unless reports are suppressed.
void Error_ShowFatal(const char* text);

// How the process ends; std::exit unless the runner (its release of the
// graphics and the window first) or a test installs another ending (which
// must not return either).
typedef void (*ProcessExitFn)(int code);
void Exception_SetProcessExit(ProcessExitFn fn);

// exception_unhandled_handler(handler): installs handler (a method, or a
// built-in index or script id, which is wrapped into an unbound method) and
// gives the previous one. Reports "attempting to call invalid function with
// script index %d" for an index that names no function and "argument needs to
// be callable" for any other value that is neither undefined nor callable.
// The registry row is argument count 1.
void F_ExceptionUnhandledHandler(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);

// Releases the installed handler (game end, tests).
void Exception_ResetUnhandledHandler();
