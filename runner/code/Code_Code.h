// Compiled routines and code entries.
//
// Game code is compiled into native routines that register themselves by name
// in the compiled-code table before main runs. Every piece of code the runner
// starts by itself (an object event, a script, a script file's top-level code,
// room or instance creation code, a timeline moment) is a code entry, a CCode,
// kept in the code table and referred to by its table index. A compiled entry
// is bound to a compiled-code row and running it calls the row's routine.
#pragma once

#include <stddef.h>

#include <stdint.h>

#include "runner/code/Code_Value.h"

class ZBObjectBase;
struct VMPrepared;

// Scripts, methods and global scripts: (self, other, result, argc, argv).
typedef RValue* (*KwlRoutine)(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
// Object events and room code.
typedef void (*KwlEventRoutine)(ZBObjectBase* self, ZBObjectBase* other);

// Routine styles of a compiled-code row.
constexpr int32_t kRoutineStyleEvent = 0;   // KwlEventRoutine
constexpr int32_t kRoutineStyleScript = 1;  // KwlRoutine

// One row of the compiled-code table.
struct CompiledCodeRow {
    const char* name;  // e.g. "kwl_Object_oPlayer_Step_0"; a literal living for the run
    void* routine;     // a KwlRoutine or KwlEventRoutine, as style says
    int32_t style;     // kRoutineStyleScript or kRoutineStyleEvent
    const uint32_t* runs;  // times the routine has run in this process, raised as
                           // it is entered; null for a routine that counts none
};

// Enters a routine; called by static registrars before main. Rows keep their
// address and their index for the whole run. A second routine under a name
// already entered is refused with a console message (the first one stays).
// `runs` is the routine's own count of its runs, or null.
void CompiledCode_Register(const char* name, void* routine, int32_t style, const uint32_t* runs = nullptr);
// The row named `name` (exact, case-sensitive), or null when none.
const CompiledCodeRow* CompiledCode_Find(const char* name);
// The row's index, or -1 when none.
int32_t CompiledCode_FindIndex(const char* name);
int32_t CompiledCode_Count();
// Row i in registration order, or null outside 0 .. count - 1.
const CompiledCodeRow* CompiledCode_Row(int32_t i);

// Registers a routine at static-initialisation time (the game-code macros of
// Kwl.h declare one per routine).
struct CompiledCodeRegistrar {
    CompiledCodeRegistrar(const char* name, KwlRoutine routine, const uint32_t* runs = nullptr) {
        CompiledCode_Register(name, reinterpret_cast<void*>(routine), kRoutineStyleScript, runs);
    }
    CompiledCodeRegistrar(const char* name, KwlEventRoutine routine, const uint32_t* runs = nullptr) {
        CompiledCode_Register(name, reinterpret_cast<void*>(routine), kRoutineStyleEvent, runs);
    }
};

// The record of what game code ran, for the check that the playing tests
// run every routine of the game: when the environment variable
// KW_ROUTINE_RUNS names a folder, each process writes there as it exits a
// file "<pid>.runs" naming each counted routine that ran in it, one a line.
// Nothing is counted or written otherwise but the counts themselves.
constexpr const char* kRoutineRunsVariable = "KW_ROUTINE_RUNS";

// How the game's code runs; the data package decides, once, for the whole game.
enum CodeMode : int32_t {
    CODE_MODE_NONE = 0,      // the package carries no code: Code_Add makes null slots
    CODE_MODE_COMPILED = 1,  // entries name rows of the compiled-code table
    CODE_MODE_BYTECODE = 2,  // entries own bytecode for the interpreter
};
void Code_SetMode(CodeMode mode);
CodeMode Code_GetMode();

// Kinds of code entry (CCode::kind = creation kind + 1).
constexpr uint8_t kCodeKindCompiled = 1;
constexpr uint8_t kCodeKindBytecode = 2;
constexpr uint8_t kCodeKindConstant = 3;  // running it hands out constantValue

// Bit of the creation index word copied to code flags bit 31.
constexpr uint32_t kCodeIndexTopBit = 0x80000000u;
// Code flags bits 0 and 1 (the top bits of the code chunk's argument word):
// the code shares locals, so a call of it through a method value (call.v)
// runs it on the caller's locals object.
constexpr int32_t kCodeFlagsShareLocals = 0x3;

// Bytecode of one entry, and the decoded form the interpreter makes of it
// before it first runs (VM_Exec.h).
class VMBuffer {
public:
    VMBuffer() = default;
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;
    virtual ~VMBuffer();
    int32_t size = 0;            // bytes of code
    int32_t localsCount = 0;     // words copied from the code chunk
    int32_t argumentWord = 0;
    uint8_t* code = nullptr;     // often points into the loaded package
    int32_t startOffset = 0;     // where running starts: non-zero for an entry inside another's bytecode
    bool ownsCode = false;       // freed with the buffer only when set
    VMPrepared* prepared = nullptr;  // checked and decoded form; null until first run
};

class CCode {
public:
    // Builds an entry and puts it on the list of all entries. indexWord without
    // its top bit is the code index; in compiled mode it is the compiled-code
    // row index (an index outside the table gives an entry without name or
    // routine). kind: 0 compiled, 1 bytecode, 2 constant value.
    CCode(int32_t indexWord, int32_t kind);
    virtual ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    CCode* next = nullptr;                        // list of all entries, newest first
    uint8_t kind = 0;                             // kCodeKind*
    int32_t useCount = 1;
    const char* text = "";                        // source text from debug data, else ""
    VMBuffer* bytecode = nullptr;                 // owned; bytecode mode only
    VMBuffer* lineTable = nullptr;                // owned; bytecode mode with debug data
    const char* source = "";                      // same as text
    const char* name = nullptr;                   // row or chunk name; null when none
    int32_t index = 0;                            // code index
    const CompiledCodeRow* compiledRow = nullptr; // compiled mode: its row, else null
    int32_t notListed = 0;                        // 0: on the list of all entries
    int32_t scriptFlag = 0;                       // compiled: 1 for "kwl_Script"/"kwl_GlobalScript" names; bytecode: offset word
    int32_t localsCount = 0;
    int32_t argumentCount = 0;
    int32_t codeFlags = 0;                        // argument word >> 13, index word top bit at bit 31
    RValue constantValue;                         // kind 3: the value a run hands out; starts unset
    ZBObjectBase* statics = nullptr;              // static struct when no script owns the code
};

// Head and length of the list of all live entries.
CCode* Code_ListHead();
int32_t Code_ListCount();

// Appends a slot: a new CCode(indexWord, kind) when the mode is compiled or
// bytecode and indexWord != -1, else a null slot. Gives the slot's index; -1
// (and no slot) when the table cannot grow.
int32_t Code_Add(int32_t indexWord, int32_t kind);
// Appends an entry bound to the compiled routine named `routineName` (as
// Code_Add with that routine's row index, in compiled mode), whose index is
// then its own slot's code index; -1 when no routine has that name.
int32_t Code_AddCompiled(const char* routineName);
// Appends an entry that runs bytecode through the interpreter: `size` bytes at
// `code` (not owned: they live in the loaded package), with the code chunk's
// locals count, argument word (count in bits 0-12, flags in 13-15) and offset
// word. -1 when the table cannot grow. The entry takes its debug record's line
// table and source text when the debug-record source has one for its index.
int32_t Code_AddBytecode(const char* name, uint8_t* code, int32_t size, int32_t localsCount, int32_t argumentWord,
                         int32_t offsetWord);
// Appends an entry of a bytecode package whose code chunk entry holds no
// bytecode: it has the entry's name and no code, so running it does nothing.
// -1 when the table cannot grow.
int32_t Code_AddWithoutCode(const char* name);
// ---- profiling of code runs ----
//
// While the profiler's per-frame switch is on, every run of a code entry and
// every call the interpreter makes opens a section: kind 1 with the code
// index, kind 0 with a built-in's registry index. The profiler lives above
// this layer and installs itself at start-up; without it nothing is opened.
struct CodeProfiler {
    const bool* on;                               // the per-frame switch
    void (*begin)(uint32_t kind, uint32_t id);
    void (*end)();
    void (*pause)();                              // paused: off until resumed
};
void Code_SetProfiler(const CodeProfiler* profiler);
bool Code_ProfilingOn();
// Pauses profiling (a breakpoint stops the program).
void Code_PauseProfiling();
// A section from construction to the end of the scope, opened only when
// profiling was on at its start.
class CodeProfileSection {
public:
    CodeProfileSection(uint32_t kind, uint32_t id);
    ~CodeProfileSection();
    CodeProfileSection(const CodeProfileSection&) = delete;
    CodeProfileSection& operator=(const CodeProfileSection&) = delete;

private:
    bool m_open;
};
constexpr uint32_t kCodeProfileBuiltin = 0;
constexpr uint32_t kCodeProfileCode = 1;

// ---- debug data of bytecode entries ----
//
// A code entry's debug record in the debug-symbol file: u32 n, then n 32-bit
// words, the entry's line table (8-byte entries {bytecode offset, source
// position in code points}); then, when the record goes on, u32 length and
// that many bytes of the entry's source text (UTF-8). A trailing odd word of
// the table is no entry and is left out.
struct DebugRecordView {
    const uint8_t* lines;  // the table's entries (unaligned), or null
    int32_t lineBytes;     // a multiple of 8
    const char* text;      // not terminated, or null
    int32_t textBytes;
};
// Reads a record of `bytes` bytes (what remains of the file from the record
// on). False, with nothing read, when the table runs past them; a text that
// does not fit is left out.
bool DebugRecord_Read(const uint8_t* record, size_t bytes, DebugRecordView* out);

// Where bytecode entries find their debug records: the record of a code index
// and the bytes of the file from it on; null for none. Installed by start-up
// once the debug-symbol file is known; null: no debug data.
typedef const uint8_t* (*DebugRecordSource)(int32_t codeIndex, size_t* bytes);
void Code_SetDebugRecordSource(DebugRecordSource source);

// Gives entry the line table and source text of its debug record (copies of
// their own, so they outlive the file); nothing without a record.
void CCode_AttachDebugRecord(CCode* entry, const uint8_t* record, size_t bytes);

// Appends an entry that runs what the table's entry at codeIndex runs (its
// compiled routine, or the same bytecode), for code a room or layer keeps an
// entry of its own for; a null slot when there is no such entry.
int32_t Code_AddSameAs(int32_t codeIndex);
// The entry at index, or null when index < 0, >= count or the slot is empty.
CCode* Code_GetByIndex(int32_t index);
int32_t Code_Count();
// Deletes every entry and empties the table (game end, tests).
void Code_FreeTable();

// Off with "-oldexec": code runs do nothing.
extern bool g_CodeExecEnabled;

// Runs an entry: a compiled routine (scripts with no arguments and result,
// events with self and other), bytecode through the interpreter (with the
// arguments of the interpreted code running now, none outside it; profiled),
// or hands out a constant entry's value. Clears the error reporter's pending
// flag first. Always answers true.
bool CCode_Execute(ZBObjectBase* self, ZBObjectBase* other, CCode* entry, RValue* result, int argc);
bool CCode_RunWithArgs(ZBObjectBase* self, ZBObjectBase* other, CCode* entry, RValue* result, int argc);
