// What the interpreter's files share: the decoded form of a buffer, the frame
// and the operand stack's slot access. Not for other areas.
//
// The operand stack grows downward inside one block. A slot holds what its
// instruction's type says, and nothing records the type: the check made when
// the buffer was prepared guarantees that every instruction finds the slots it
// reads. Slots are 4-byte aligned only, so values are moved in and out with
// memcpy.
#pragma once

#include <stdint.h>
#include <string.h>

#include "runner/code/Code_Value.h"
#include "runner/code/VM_Exec.h"

class CCode;
struct ArrayData;
struct VMFrame;
struct StackTraceRecord;

typedef uint8_t* (*VMHandler)(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);

// Stack slot classes the check tracks.
enum VMSlotClass : uint8_t {
    VM_SLOT_RAW4 = 1,   // f, i, b, e: 4 raw bytes
    VM_SLOT_RAW8 = 2,   // d, l: 8 raw bytes
    VM_SLOT_STRING = 3, // s, ds: a RefString pointer that owns one reference (may be null)
    VM_SLOT_VALUE = 4,  // v: a whole RValue that owns what it holds
    VM_SLOT_WITH = 5,   // the state of a running `with` block
    VM_SLOT_ELEMREF = 6, // a pointer value (kind pointer, owns nothing) to an array element that pushac made
};
int32_t VM_SlotBytes(uint8_t slotClass);

// An element-reference slot: element `index` of `array`, looked up again at
// every use, so a reference never outlives a move of the elements.
struct VMElementRef {
    ArrayData* array;
    int32_t index;
    int32_t unused;
};
static_assert(sizeof(VMElementRef) == 16, "an element reference fills a value slot");

// One decoded instruction.
struct VMInsn {
    VMHandler handler;       // null for the end sentinel
    uint32_t word;
    int32_t offset;          // byte offset of the word
    const uint8_t* operand;  // the bytes after the word (unaligned); for b, bt and bf: &target
    int32_t target;          // branches, pushenv and popenv: index of the instruction they jump to
    uint8_t aux;             // 1: a scope or `with` target taken from the stack may be -9 (or -10);
                             // pushac, pushaf: the array slot is an element reference
};

// Places a try block may send execution to, with the stack depth there.
struct VMTryTarget {
    int32_t offset;
    int32_t depth;  // bytes on the stack at the try, without the caught value
};

// Stack shapes at the places where a frame ends, for releasing what is left.
struct VMEndShape {
    int32_t offset;      // of ret or exit; the code size for running off the end
    int32_t count;       // slots, bottom first
    uint8_t* classes;    // count slot classes
};

struct VMPrepared {
    VMInsn* insns = nullptr;       // count + 1: the last is the end sentinel
    int32_t count = 0;
    int32_t* wordMap = nullptr;    // words + 1 entries
    int32_t words = 0;
    int32_t maxDepth = 0;          // the deepest the stack gets, in bytes
    VMTryTarget* tryTargets = nullptr;
    int32_t tryCount = 0;
    VMEndShape* ends = nullptr;
    int32_t endCount = 0;
    int32_t users = 0;             // buffers sharing this form (the cache's key is the bytecode)
    const uint8_t* key = nullptr;  // the bytecode it was made from
    int32_t keySize = 0;
    int32_t keyStart = 0;
    int32_t start = 0;             // index of the instruction running starts at
    bool refused = false;
    char refusal[192] = "";
};

// An open try block of a frame.
struct VMTryRecord {
    VMTryRecord* previous;
    ZBObjectBase* self;
    ZBObjectBase* other;
    int32_t depth;       // stack bytes at the try
    int32_t catchOffset; // -1: none (or already taken)
    int32_t finallyOffset;
    int32_t rootDepth;
};

// What a live frame record carries in marker; the try built-ins and the
// search for a catch stop the program on a record without it.
constexpr uint32_t kVMFrameMarker = 0xAABBCCDDu;

// One interpreter activation.
struct VMFrame {
    uint32_t marker;           // kVMFrameMarker while the frame runs
    VMFrame* outer;
    CCode* code;
    VMPrepared* prepared;
    const uint8_t* bytecode;
    int32_t size;
    uint8_t* base;             // the empty stack's pointer (top of the block)
    uint8_t* sp;               // kept current around calls and errors
    ZBObjectBase* self;
    ZBObjectBase* other;
    ZBObjectBase* locals;
    bool localsShared;
    RValue* args;              // count values
    RValue** argPointers;
    int32_t argc;              // count given by the caller
    int32_t argCount;          // values in args (padded)
    int32_t next;              // index of the next instruction
    int32_t current;           // index of the running instruction
    VMTryRecord* tries;
    bool aborted;              // an interpreter error ended the frame: the stack is left as it was
    bool isCall;               // called by a script call: running off the end returns 0
    RValue result;             // what ret or the end hands out
    bool hasResult;
    bool thrown;               // a finally block runs for an exception
    RValue pending;            // that exception's value
    StackTraceRecord* trace;
    ZBObjectBase* arefHolder;  // holder of the array the last pushac reached into (kept for popaf)
    ZBObjectBase* arefStash;   // what restorearef put aside and savearef brings back
};

extern VMFrame* g_VMFrame;
// Stops the program when f does not carry kVMFrameMarker.
void VM_CheckFrameMarker(const VMFrame* f);
// A debugger's hooks are installed: the dispatch loop counts instructions to
// serve it now and then.
extern bool g_VMDebugAttached;
// While one is, the loop reads the debug clock (the runner's clock, in
// microseconds) every kVMDebugPollInstructions instructions: the countdown to
// the next read, and the reading of the last poll.
constexpr uint32_t kVMDebugPollInstructions = 20000;
extern uint32_t g_VMDebugCountdown;
extern int64_t g_VMLastDebugPoll;
extern int64_t (*g_VMDebugClock)();

inline RValue VM_LoadValue(const uint8_t* at) {
    RValue v;
    memcpy(&v, at, sizeof v);
    return v;
}
inline void VM_StoreValue(uint8_t* at, const RValue& v) { memcpy(at, &v, sizeof v); }
template <typename T>
inline T VM_Load(const uint8_t* at) {
    T v;
    memcpy(&v, at, sizeof v);
    return v;
}
template <typename T>
inline void VM_Store(uint8_t* at, T v) {
    memcpy(at, &v, sizeof v);
}

// Bytes an operand of type t takes after the word.
int32_t VM_OperandBytes(uint32_t type);
// The slot class of a stack type; 0 for types with no slot.
uint8_t VM_TypeSlot(uint32_t type);

// Jumps: the next instruction becomes the one at byte offset target (checked
// when the buffer was prepared).
inline void VM_JumpTo(VMFrame* frame, int32_t target) { frame->next = frame->prepared->wordMap[target >> 2]; }
// Ends the frame after the running instruction.
inline void VM_EndFrame(VMFrame* frame) { frame->next = frame->prepared->count; }

// Result slot class of a two-operand operation (8-16, 19, 20) for the declared
// pair; 0 when the pair has none (refused).
uint8_t VM_BinaryResultSlot(uint32_t op, uint32_t right, uint32_t left);

// Handlers of the operator, conversion and comparison instructions.
uint8_t* VM_DoBinary(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoNeg(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoNot(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoConv(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoConvIntToValue(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoSet(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);

// A specialised handler for a common typed form of an operator or
// comparison, or null; it behaves as the general handler does.
VMHandler VM_FastHandler(uint32_t word);

// A specialised handler for a whole local read or stored with its scope in
// the word (push.v and pop.v.v of scope -7 without an index), or null.
VMHandler VM_LocalFastHandler(uint32_t word, const uint8_t* operand);

// Handlers of variable access.
uint8_t* VM_DoPush(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoPushLocal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoPushGlobal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoPushBuiltin(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoPushI(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoPop(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);

// Handlers of control flow, calls and the rest (VM_Exec.cpp).
uint8_t* VM_DoDup(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoBranch(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoBranchTrue(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoBranchFalse(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoCall(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoCallBuiltin(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoPushEnv(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoPopEnv(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoRet(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoExit(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoPopNull(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoBreak(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);

// The statics struct of the running entry: the one of the script that owns
// the entry (so its method values and `new` see the same struct), else the
// entry's own; made on first use.
ZBObjectBase* VM_EntryStatics(CCode* code);

// Source-level stepping: true while a step is under way; the dispatch loop
// then asks VM_StepStops before every instruction.
extern bool g_VMStepping;
// Whether the frame should stop before its running instruction (the step
// ends there).
bool VM_StepStops(VMFrame* frame);
// Stops before the frame's running instruction: the debugger's break loop.
void VM_StepBreak(VMFrame* frame, uint8_t* sp);
// A break word (0xFFFF0000) in the bytecode itself: the hit stops as one
// without a slot does. It replaces no instruction, so execution goes on
// after it once the debugger resumes.
void VM_BreakWordHit(VMFrame* frame, uint8_t* sp);
// Runs an instruction; an armed breakpoint on it does not stop again.
uint8_t* VM_RunPassingBreakpoint(const VMInsn& in, uint8_t* sp, VMFrame* frame);

// The built-in registry ids of the try rows, -1 when not registered.
int32_t VM_TryHookId();

// A value from a typed slot: d, f, i numbers; l int64; b bool; s a string
// value taking over the slot's reference; v the value itself.
RValue VM_SlotToValue(uint32_t type, const uint8_t* at);
// Releases a slot of the class.
void VM_ReleaseSlot(uint8_t slotClass, uint8_t* at);
// A string slot's text ("" for null).
inline const char* VM_SlotText(const uint8_t* at) {
    RefString* s = VM_Load<RefString*>(at);
    return s != nullptr && s->text != nullptr ? s->text : "";
}
// A new string record holding a copy of text, one reference.
RefString* VM_NewString(const char* text);
