// The call runtime of compiled code: what every compiled routine does on entry
// and exit, and the services it calls: built-ins by registry index, extension
// functions, method and function values, the `with` statement, per-script
// statics, constructors and method values, and the script call stack.
//
// Entry and exit protocol of a compiled routine, in this order (Kwl.h's frame
// guard does all of it):
//   1. ArrayOwner_Save into a local slot;
//   2. fill a local StackTraceRecord {head, name, first line} and make it the
//      head (StackTrace_Push);
//   3. the current array owner := self;
//   4. the result := undefined;
//   5. scripts with declared parameters: ArgFrame_BuildIn, and read the
//      arguments through the frame;
//   6. run the body, storing the record's line before each statement;
//   7. on every exit, normal or by an exception: ArgFrame_Free, free the
//      temporaries, StackTrace_Pop, ArrayOwner_Restore.
//
// Main thread only: the stack-trace head, the array owner, the current
// built-in row, the pending-new counter and the argument frame are plain
// process-wide variables.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runner/code/Code_Code.h"
#include "runner/code/Code_Value.h"

class ZBObjectBase;

// ---- stack trace ----

// One per running compiled routine, in that routine's own stack frame.
struct StackTraceRecord {
    StackTraceRecord* previous;  // the caller's record; null at the outermost routine
    const char* name;            // the routine's code-table name, e.g. "kwl_Script_translate"
    int32_t line;                // current source line; negative: not known
    const char* file = nullptr;  // the source file of line when it is a C++ file of the game; null: not known
    bool interpreted = false;    // an interpreter frame: line is the script's own source line
};

// file as reports show it: a path from the repository's top, without the
// leading "./" and "../" a build folder's relative paths carry.
inline const char* SourcePath_Display(const char* file) {
    if (file == nullptr) return nullptr;
    for (;;) {
        if (file[0] == '.' && file[1] == '/') {
            file += 2;
        } else if (file[0] == '.' && file[1] == '.' && file[2] == '/') {
            file += 3;
        } else {
            return file;
        }
    }
}

// The innermost record; null between frames.
extern StackTraceRecord* g_StackTraceHead;

// record := {head, name, line} and becomes the head; gives record.
inline StackTraceRecord* StackTrace_Push(StackTraceRecord* record, const char* name, int32_t line) {
    record->previous = g_StackTraceHead;
    record->name = name;
    record->line = line;
    record->file = nullptr;
    record->interpreted = false;
    g_StackTraceHead = record;
    return record;
}
inline void StackTrace_Pop(StackTraceRecord* record) { g_StackTraceHead = record->previous; }
// Records on the chain from the head.
int32_t StackTrace_Depth();

// ---- current array owner ----

extern ZBObjectBase* g_ArrayOwner;  // Code_Array.h
inline void ArrayOwner_Save(ZBObjectBase** slot) { *slot = g_ArrayOwner; }
inline void ArrayOwner_Restore(ZBObjectBase** slot) { g_ArrayOwner = *slot; }

// ---- argument frames ----

// The argument block of a compiled script routine: count slots, count =
// max(arguments given, parameters declared); one block of count pointers
// followed by count values, pointer i pointing at value i. Given arguments are
// copied with their references; the rest are undefined.
struct ArgFrame {
    int32_t count;     // slots
    int32_t external;  // 1: the block is the caller's storage, not an engine block
    void* block;       // null when count is 0
};
inline RValue** ArgFrame_Pointers(const ArgFrame* frame) { return static_cast<RValue**>(frame->block); }
// Bytes of a frame of count slots.
constexpr size_t ArgFrame_Bytes(int count) { return static_cast<size_t>(count) * (sizeof(RValue*) + sizeof(RValue)); }

// The frame lies in the caller's storage of ArgFrame_Bytes(capacity) bytes
// when it fits there (no allocation), else in one engine-allocator block.
void ArgFrame_BuildIn(ArgFrame* frame, int given, int declared, RValue** args, void* storage, int capacity);
// Frees each value (leaving it undefined) and an engine block.
void ArgFrame_Free(ArgFrame* frame);

// The running routine's arguments, read by the argument built-in variables:
// the frame's slots (padded to the declared count) and the number of
// arguments the caller gave (argument_count). Routines set them on entry and
// restore them on exit.
extern RValue** g_ArgumentPointers;
extern int32_t g_ArgumentCount;
extern int32_t g_ArgumentGiven;

// ---- calling ----

// Calls registry row index with the arguments copied onto the native stack
// (no references taken); the result is freed and made undefined first; the
// current built-in row is the callee's while it runs. The index is trusted:
// compiled code passes only indices resolved at start-up.
RValue* Builtin_CallByIndex(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, int32_t index,
                            RValue** args);

// Calls extension function id (500000 + i) through the extension layer's
// dispatcher, with the arguments copied (references taken) and freed after.
// Does nothing until an extension layer installs its dispatcher.
RValue* Extension_CallFromCode(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, int32_t id,
                               RValue** args);
typedef void (*ExtensionDispatchFn)(ZBObjectBase* self, ZBObjectBase* other, int32_t id, int argc, RValue* args,
                                    RValue* result);
void Extension_SetDispatcher(ExtensionDispatchFn dispatcher);

// Option bit 32 of the data package: a bound method called through Method_Call
// gets the caller's other (set) or the caller's self (clear) as its other.
extern bool g_BoundMethodTakesCallerOther;

// Calls a method value, a script reference, or a function id held as a number:
// reports "argument is not a method, unable to call" (and, for an id naming no
// function, "attempting to call invalid function with script index %d" first)
// for anything else. The result is freed and made undefined before the call.
RValue* Method_Call(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue* method,
                    RValue** args);

// Runs a function object (a CScriptRef) on self and other with contiguous
// argument values: a native routine directly, a compiled routine through an
// array of pointers to the values, a script held as bytecode through the
// interpreter with the values padded to the function's "length"; self stays
// on the GC root stack meanwhile. Gives 0: script exceptions are native
// exceptions here and pass through to the caller, so none is left pending
// when the call returns. locals: the caller's locals object that a script
// held as bytecode runs on (shared, not freed by it), or null for locals of
// its own.
int FunctionObject_Call(ZBObjectBase* self, ZBObjectBase* other, RValue* result, ZBObjectBase* function, int argc,
                        RValue* args, ZBObjectBase* locals = nullptr);

// Runs function through the interpreter when it names a script held as
// bytecode: self stays on the GC root stack and a profiler section of the
// code is open meanwhile; locals as for FunctionObject_Call. The values are
// not padded. False, with nothing run, for any other function.
bool FunctionObject_RunBytecode(ZBObjectBase* self, ZBObjectBase* other, RValue* result, ZBObjectBase* function,
                                int argc, RValue* args, ZBObjectBase* locals = nullptr);

// The number of values a call of function with count values passes: its
// "length" member when that is a larger number, else count. A length beyond
// kCallMaxPaddedCount is no count a call could fill and pads nothing.
constexpr int32_t kCallMaxPaddedCount = 0xFFFF;
int32_t FunctionObject_PaddedCount(ZBObjectBase* function, int32_t count);

// The values of one call padded with undefined up to count: copies of the
// bound values first (each with its own references), then the caller's argc
// values moved in. When it leaves scope the caller's values move back, as
// the callee left them, and the rest is released.
class CallArguments {
public:
    CallArguments(const RValue* bound, int32_t boundCount, RValue* args, int32_t argc, int32_t count);
    ~CallArguments();
    CallArguments(const CallArguments&) = delete;
    CallArguments& operator=(const CallArguments&) = delete;
    RValue* Values() const { return m_values; }
    int32_t Count() const { return m_count; }

private:
    RValue* m_values;   // m_count values, one engine block
    RValue* m_caller;   // where the caller's values go back to
    int32_t m_boundCount;
    int32_t m_argc;
    int32_t m_count;
};

// Entries for built-ins and services that call back into script functions.
// Both give 1 when method is not a method value, else FunctionObject_Call's
// answer. Method_InvokeBound runs a bound method on (bound self, self) and an
// unbound one on (self, other); Method_Invoke runs it on its bound self or,
// unbound, on self, with self as other in both cases.
int Method_InvokeBound(ZBObjectBase* self, ZBObjectBase* other, RValue* result, RValue* method, int argc,
                       RValue* args);
int Method_Invoke(ZBObjectBase* self, RValue* result, RValue* method, int argc, RValue* args);

// True for a method value, and for a script reference or a number naming a
// registry row or an existing script.
bool Value_IsScriptOrMethod(const RValue* value);
// True for a value of the kinds that can name a script: a number (a script
// index or id, -1 for none), a method value or a script reference. Whether it
// names one that exists is not checked.
bool Value_IsScriptKind(const RValue* value);

// ---- with ----

// State of one `with` statement, in the caller's frame. The list holds the
// remaining targets with a null first entry; passes take them from the cursor
// downwards.
struct WithIterator {
    ZBObjectBase* savedSelf;   // self before the statement
    ZBObjectBase* savedOther;  // other before the statement
    ZBObjectBase** list;       // engine-allocator block, or null (one target or none)
    ZBObjectBase** cursor;     // one past the next target to visit
};

// Starts a `with` over target: -1 self, -2 other, -3 all, -4 noone, -5 global,
// an object index (its instances and its descendants'), an instance id, or an
// object value (a struct or an instance). Gives the number of targets (0 or
// -1: none, self and other untouched); otherwise self is the first target and
// other the saved self. Passes run in reverse of the room or gather order.
int32_t With_Begin(WithIterator* it, ZBObjectBase** self, ZBObjectBase** other, const RValue* target);
// Puts the next target in self; false when there is none.
bool With_Next(WithIterator* it, ZBObjectBase** self);
// Frees the list and restores self and other.
void With_End(WithIterator* it, ZBObjectBase** self, ZBObjectBase** other);
// Frees the list only.
void WithIterator_FreeList(WithIterator* it);

// ---- statics, constructors and method values ----

// The static struct of script id (100000 + index), made when missing; null for
// ids below 100000 and for ids naming neither a script nor a code entry.
ZBObjectBase* Script_GetStatics(int32_t scriptId);
// Forgets every statics lookup (game end, tests).
void Call_ResetStatics();
// The member a statics struct holds once its static variables are set up; the
// text forms of a struct never show it.
constexpr int32_t kStaticsInitialisedId = 99999;

// Armed to 1 by `new` and script_execute around a constructor call.
extern int32_t g_PendingNew;
// First step of every compiled constructor: reports "calling a constructor
// directly - constructors should only be called using new\n" unless `new`
// armed the call; sets self's prototype to the constructor's statics.
void Constructor_CheckNew(ZBObjectBase* self, ZBObjectBase* statics);

// value (initialised; its old contents are released) becomes a new plain struct.
void Value_MakeStruct(RValue* value);
// value (initialised; old contents released) becomes a new method value for
// routine, bound to boundSelfOrNull. A routine that runs a script gets the
// script's statics (made when missing) and, for a constructor, the
// constructor flag.
void Value_MakeMethod(RValue* value, KwlRoutine routine, ZBObjectBase* boundSelfOrNull);
// value (initialised; old contents released) becomes a method value with no
// routine, the base of function objects.
void Value_MakeEmptyMethod(RValue* value);
// value (initialised; old contents released) becomes an unbound method for
// function id: a registry row or a script with a compiled routine. False, and
// value untouched, when the id names neither.
bool Value_MakeFunctionMethod(RValue* value, int32_t functionId);

// ---- call stack ----

// debug_get_callstack([maximum]): an array of min(depth, maximum) + 1
// elements, innermost routine first ("name:line" with the line counted from 1,
// or the bare name), the last element the number 0. maximum defaults to 100;
// a negative maximum counts as 0. Registry row: argument count 0 declared,
// any count accepted.
void F_DebugGetCallstack(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);

// Installs what the runtime's lower layers call back into: the text form's
// toString caller (through Method_Invoke).
void Call_InitRuntime();
