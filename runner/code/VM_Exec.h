// The bytecode interpreter: runs code entries whose CCode holds bytecode
// (a VMBuffer) instead of a compiled routine.
//
// Bytecode is checked once, when its buffer is prepared, and refused before it
// ever runs when it is malformed: an instruction word that names no
// instruction, an operand running past the end, a jump that does not land on
// an instruction inside the buffer, a stack slot read as the wrong kind or
// read when it is not there, or stacks of different shapes meeting at one
// place. What passes runs without bounds checks in its loop; the only checks
// left at run time are those that depend on values (a scope or a `with`
// target taken from the stack, the offsets a try block is handed).
//
// Instruction word (32 bits, little-endian): bits 24-28 the operation, bit 29
// a branch (bits 0-22 a signed word offset), bit 30 an operand follows (its
// size given by the first type), bit 31 a one-type form; bits 16-19 the first
// type, 20-23 the second; bits 0-15 a signed immediate.
//
// Main thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

class CCode;
class VMBuffer;
class ZBObjectBase;
struct RValue;
struct TextBuffer;

// Operand types of the instruction word.
enum VMType : uint32_t {
    VM_TYPE_DOUBLE = 0,
    VM_TYPE_FLOAT = 1,
    VM_TYPE_INT = 2,
    VM_TYPE_LONG = 3,
    VM_TYPE_BOOL = 4,
    VM_TYPE_VARIABLE = 5,
    VM_TYPE_STRING = 6,
    VM_TYPE_DEBUG_STRING = 7,
    VM_TYPE_DELETE = 8,
    VM_TYPE_UNDEFINED = 9,
    VM_TYPE_IMMEDIATE = 15,
};

// Runs code (which must hold bytecode) on self and other with argc argument
// values (the caller's; bit-copied in and back out). locals: the caller's
// locals object to share, or null for a new one when the code declares locals.
// result (may be null) receives the value the code leaves on top. Bytecode that
// does not pass the check is reported through the runtime error report and not
// run; false then. Script exceptions the code does not catch pass through.
bool VM_ExecCode(CCode* code, ZBObjectBase* self, ZBObjectBase* other, RValue* result, ZBObjectBase* locals, int argc,
                 RValue* args);

// The data package's string table that push.s reads: texts by index, living
// for the run (null: none).
void VM_SetStringTable(const char* const* texts, int32_t count);
// The package's table as set last.
void VM_GetStringTable(const char* const** texts, int32_t* count);
// Text index of the table, or null outside it or for an entry without text
// (push.s then pushes a null string reference).
const char* VM_GetString(int32_t index);
// The strings the debugger sent with the expression being run, which push.ds
// reads (push.s keeps reading the package's table meanwhile); null: none.
void VM_SetDebugStringTable(const char* const* texts, int32_t count);
void VM_GetDebugStringTable(const char* const** texts, int32_t* count);
const char* VM_GetDebugString(int32_t index);

// Checks and decodes a buffer once; later calls answer at once. False when the
// bytecode is refused (VMBuffer_Refusal says why).
bool VMBuffer_Prepare(VMBuffer* buffer);
// Why a prepared buffer was refused; "" when it was not.
const char* VMBuffer_Refusal(const VMBuffer* buffer);
// Frees what preparing made (the buffer's destructor calls it).
void VMBuffer_Release(VMBuffer* buffer);
// Word map of a prepared buffer: the index of the instruction starting at word
// `word` (byte offset / 4), -1 for an operand word; word = size / 4 gives -1.
int32_t VMBuffer_WordMapEntry(const VMBuffer* buffer, int32_t word);

// An interpreter error: formats at most 1024 characters and raises it through
// the runtime error report, with the running code's source line. While reports
// are suppressed (or when the report returns) the running frame ends, and so
// do the script calls it was made from, out to the frame a native caller
// started.
void VM_Error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Interpreted try blocks, behind "@@try_hook@@", "@@try_unhook@@",
// "@@finish_catch@@" and "@@finish_finally@@" (built-in routine signature).
void VM_TryHook(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void VM_TryUnhook(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void VM_FinishCatch(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void VM_FinishFinally(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);

// Statics of interpreted constructors, behind "@@SetStatic@@" (self's
// prototype becomes the running entry's statics struct) and "@@CopyStatic@@"
// (script id: the statics of that script's entry become the prototype of the
// running entry's statics, so a constructor shares its parent's statics).
void VM_SetStatic(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void VM_CopyStatic(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);

// Script tracing ("-trace"): each interpreted entry run prints "script = <name>"
// and each script call from interpreted code "script call = <name>" on the
// debug console.
void VM_SetTrace(bool on);

// Brings the stack-trace lines of the running interpreter frames up to date
// (the error struct's builder calls it before it reads them).
void VM_RefreshTraceLines();

// Nested interpreter frames at most; a deeper call is an interpreter error.
constexpr int32_t kVMMaxFrameDepth = 1024;
// Interpreter frames running now.
int32_t VM_FrameDepth();

// ---- older packages ----

// Bytes of an operand of the given type as the CODE chunk lays it out: 8 for
// types 0 and 3, 4 for 1, 2, 4, 5 and 6, 0 for every other type.
int32_t Bytecode_OperandSize(uint32_t type);
// Renumbers the operations of bytecode written before version 15 in place:
// each word's operation (bits 24-28) goes through the old-to-new table, the
// six old comparison operations become `set` with their kind in bits 8-15.
// Stops at an operand that would run past the end.
void Bytecode_FixUpOld(uint8_t* code, int32_t length);

// ---- source lines ----

// One entry of a debug line table: 8 bytes {bytecode offset, source position
// in code points}, in increasing offset order.
struct DebugLineEntry {
    int32_t offset;
    int32_t position;
};
// The last entry whose offset is at most offset; null without one or without
// a table.
const DebugLineEntry* Debug_FindLineEntry(const VMBuffer* table, int32_t offset);
// The line number of the entry's source position in source (lines counted from
// 1; a "#line name n" directive one character after a newline renumbers its
// own line n and names the script, one right after the newline is not a
// directive); -1 without an entry or a line. With name, *name receives the
// directive's script name (a pointer into a kept table) or null.
int32_t Source_GetLine(const DebugLineEntry* entry, const char* source, const char** name);
// Forgets the line tables built so far: the code table does when it frees the
// source texts (game end).
void Source_ForgetTables();

// ---- debugger breakpoints ----
//
// A breakpoint names a code word by its address inside a code entry's
// bytecode (the entry's bytecode bytes plus the word's offset). Only the start
// of an instruction of a live entry is accepted. Arming swaps the decoded
// instruction's handler for the breakpoint handler; the bytecode bytes
// themselves are never written.

// Breakpoint slots of the table.
constexpr int32_t kVMBreakpointSlots = 256;

// What the interpreter asks of the debugger link when it reaches an armed
// breakpoint: whether a condition (its bytes as the debugger sent them) holds,
// and the break loop (true: a step was asked for); and, from inside long
// loops, a chance to serve the debugger. Any may be null.
struct VMDebugHooks {
    bool (*conditionHolds)(const uint8_t* condition, int32_t size);
    bool (*breakLoop)();
    void (*poll)();
};
void VM_SetDebugHooks(const VMDebugHooks* hooks);
// Calls the poll hook. The interpreter does so while it runs: every 20000
// instructions, while the main loop is running (g_GameRunning), it reads the
// clock, and polls when more than 0.5 s passed since it last polled.
void VM_DebugPoll();

// Source-level stepping for the debugger. A step starts from the innermost
// running interpreter frame (its source text or code, line, self and depth)
// and ends before the first instruction that is on another line: mode 0
// (into) there at once, 1 (over) only at the same depth or further out, 2
// (out) only further out or in other code or on another self. With no frame
// running, the step ends at the next instruction run. The interpreter then
// calls the break-loop hook, whose answer may start the next step. Code
// without a line table counts each instruction as a line of its own.
enum VMStepMode : int32_t { VM_STEP_NONE = -1, VM_STEP_INTO = 0, VM_STEP_OVER = 1, VM_STEP_OUT = 2 };
void VM_StartStep(int32_t mode);
void VM_CancelStep();
// The debugger's own code (a watch or a breakpoint condition) runs with the
// step in progress and the pause request held: it neither stops for them nor
// ends them. Hold puts
// the step aside (no step is then under way); Release brings back the step of
// the matching Hold. Holds nest.
void VM_HoldStep();
void VM_ReleaseStep();
// The debugger's pause request: set when the debugger pauses the game, so
// that interpreted code running at the time stops before its next
// instruction (as a step does) rather than running on to the end of its
// frame; cleared when the break loop is entered, on resume and when the
// debugger thread starts. Off at start.
extern bool VM_BreakRequest;

// While on, an interpreted read of a variable that does not exist (on an
// instance or struct, in the locals, among the globals, or a member of
// undefined) gives undefined instead of raising the error; the debugger's
// expressions run so. Off at start.
void VM_SetUndefinedReads(bool on);
bool VM_UndefinedReads();

// Bad references allowed (debug_event "VMBadRefsIgnore", off at start): a
// call.v of a value that is neither unset nor callable, a read of a member of
// undefined through a value on the stack (scope -9) and a store or delete
// through an undefined or unusable value (scopes -9 and -10) pass silently
// instead of being reported; what they give or do is the same either way.
extern bool VM_BadRefsIgnore;

// Stores a breakpoint (replacing one already at that address) with a copy of
// its condition bytes (size 0: it always stops). False, and nothing stored,
// when the address is no instruction start of a live entry's bytecode or every
// slot is taken.
bool Debug_SetBreakpoint(uint64_t address, int32_t conditionSize, const uint8_t* condition);
// Removes the breakpoint at address; false when none was there.
bool Debug_RemoveBreakpoint(uint64_t address);
// Empties the whole table (disarming first).
void Debug_ResetBreakpoints();
// Arms, or disarms, every stored breakpoint. Arming re-checks each address
// against the live entries and skips one whose entry is gone. The debugger
// link decides when: after a restart it leaves them disarmed until the next
// room starts. While a stop (a hit, a step's end, a pause) holds the program
// in the break loop, every breakpoint is disarmed, and arming waits for the
// loop's end; the breakpoints then come back as the link last asked.
void Debug_ArmBreakpoints();
void Debug_DisarmBreakpoints();

// ---- nested call records ----
//
// A compiled routine that runs while an interpreter frame is running (called
// from that frame's bytecode, directly or through built-ins and further
// compiled routines) is recorded on that frame until it returns, so that the
// debugger's call stack shows the calls made through compiled code. The
// compiled routines' frame guard (Kwl) enters and leaves the records.
constexpr uint32_t kVMCallRecordMarker = 0xAABBCCDDu;
struct VMCallRecord {
    uint32_t marker;     // kVMCallRecordMarker
    const char* name;    // the routine's code-table name
    ZBObjectBase* self;
    ZBObjectBase* other;
    int32_t argc;
    RValue** args;       // argc pointers (the routine's own argument frame)
    const void* key;     // the routine's stack-trace record
};
// Called only while an interpreter frame runs (the guard checks first).
void VM_EnterCompiled(const void* key, const char* name, ZBObjectBase* self, ZBObjectBase* other, int32_t argc,
                      RValue** args);
// Removes the record of key (and any entered after it); nothing when none.
void VM_LeaveCompiled(const void* key);
// The records of the frame `depth` callers out from the innermost one (0:
// the innermost), newest first, at most max of them; gives their number.
int32_t VM_NestedCallsAt(int32_t depth, const VMCallRecord** out, int32_t max);

// The innermost running interpreter frame, for the debugger's status replies.
struct VMFrameView {
    CCode* code;
    const uint8_t* bytecode;  // the entry's bytecode bytes (the code handle)
    int32_t offset;           // byte offset of the running instruction
    ZBObjectBase* self;
    ZBObjectBase* other;
    ZBObjectBase* locals;     // may be null
    int32_t argc;
    RValue* args;
};
// False when no interpreter frame runs.
bool VM_CurrentFrameView(VMFrameView* out);
// The frame `depth` callers out from the innermost one (0: the innermost);
// false past the outermost.
bool VM_FrameViewAt(int32_t depth, VMFrameView* out);
