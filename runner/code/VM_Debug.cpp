// The interpreter's breakpoint table and the view of its running frame that
// the debugger link reads.
//
// Invariants:
// - A slot is in use when `address` is not kNoAddress.
// - While armed, every slot in use whose entry is live has its instruction's
//   handler replaced by BreakpointHit and its own handler kept in `saved`;
//   disarming puts `saved` back. `prepared` and `index` name that instruction.
// - While a stop's break loop runs (g_stopDepth > 0) no slot is armed; the
//   slots come back when it ends if the debugger link last asked for them.
#include <string.h>

#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Code.h"
#include "runner/code/VM_Exec.h"
#include "runner/code/VM_Internal.h"

namespace {

constexpr uint64_t kNoAddress = 0xFFFFFFFFu;

struct Breakpoint {
    uint64_t address = kNoAddress;
    int32_t conditionSize = 0;
    uint8_t* condition = nullptr;  // engine allocator, conditionSize bytes
    VMPrepared* prepared = nullptr;  // set while armed
    int32_t index = -1;
    VMHandler saved = nullptr;
};

Breakpoint g_slots[kVMBreakpointSlots];
bool g_armed = false;      // the slots' handlers are in place now
bool g_wantArmed = false;  // what the debugger link asked for last
int32_t g_stopDepth = 0;   // stops whose break loop is running
VMDebugHooks g_hooks{};

// The live entry whose bytecode holds address, with the instruction index
// there; false when the address is no instruction start.
bool Resolve(uint64_t address, VMBuffer** bufferOut, int32_t* indexOut) {
    for (CCode* code = Code_ListHead(); code != nullptr; code = code->next) {
        VMBuffer* buffer = code->bytecode;
        if (buffer == nullptr || buffer->code == nullptr || buffer->size <= 0) continue;
        uint64_t start = reinterpret_cast<uintptr_t>(buffer->code);
        if (address < start || address >= start + static_cast<uint64_t>(buffer->size)) continue;
        uint64_t offset = address - start;
        if ((offset & 3) != 0 || !VMBuffer_Prepare(buffer)) return false;
        int32_t index = VMBuffer_WordMapEntry(buffer, static_cast<int32_t>(offset >> 2));
        if (index < 0) return false;
        *bufferOut = buffer;
        *indexOut = index;
        return true;
    }
    return false;
}

uint8_t* BreakpointHit(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);

void Arm(Breakpoint* b) {
    VMBuffer* buffer = nullptr;
    int32_t index = -1;
    if (b->prepared != nullptr || !Resolve(b->address, &buffer, &index)) return;
    b->prepared = buffer->prepared;
    b->index = index;
    b->saved = b->prepared->insns[index].handler;
    b->prepared->insns[index].handler = BreakpointHit;
}

void Disarm(Breakpoint* b) {
    if (b->prepared == nullptr) return;
    // The entry may have gone since arming: only a buffer still live is written.
    VMBuffer* buffer = nullptr;
    int32_t index = -1;
    if (Resolve(b->address, &buffer, &index) && buffer->prepared == b->prepared && index == b->index) {
        b->prepared->insns[index].handler = b->saved;
    }
    b->prepared = nullptr;
    b->index = -1;
    b->saved = nullptr;
}

void Clear(Breakpoint* b) {
    Disarm(b);
    MEM_FREE(b->condition);
    *b = Breakpoint{};
}

Breakpoint* Find(uint64_t address) {
    for (Breakpoint& b : g_slots) {
        if (b.address == address) return &b;
    }
    return nullptr;
}

void ArmAll() {
    for (Breakpoint& b : g_slots) {
        if (b.address != kNoAddress) Arm(&b);
    }
    g_armed = true;
}

void DisarmAll() {
    for (Breakpoint& b : g_slots) Disarm(&b);
    g_armed = false;
}

// A hit that stops: profiling pauses (the time the program stands still is
// not the code's), and the debugger's break loop runs when one is attached.
// No breakpoint stops while the program stands still: the watches the
// debugger has evaluated meanwhile run code that may pass one, and stopping
// there would hold their answer until the debugger resumed. The slots are
// armed again afterwards, unless the link disarmed them meanwhile (a
// restart).
void Stop(VMFrame* f, uint8_t* sp) {
    Code_PauseProfiling();
    if (g_hooks.breakLoop == nullptr) return;
    f->sp = sp;
    VM_CancelStep();
    if (g_stopDepth == 0 && g_armed) DisarmAll();
    struct StopScope {
        StopScope() { ++g_stopDepth; }
        ~StopScope() {
            if (--g_stopDepth == 0 && g_wantArmed && !g_armed) ArmAll();
        }
    } scope;
    g_hooks.breakLoop();
    g_VMFrame = f;
}

uint8_t* BreakpointHit(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    Breakpoint* hit = nullptr;
    for (Breakpoint& b : g_slots) {
        if (b.prepared == f->prepared && b.index == f->current) hit = &b;
    }
    if (hit == nullptr) return sp;  // cannot happen: the handler is only installed by Arm
    VMHandler handler = hit->saved;
    bool stop = true;
    if (hit->conditionSize > 0 && g_hooks.conditionHolds != nullptr) {
        f->sp = sp;
        stop = g_hooks.conditionHolds(hit->condition, hit->conditionSize);
    }
    if (stop) Stop(f, sp);
    // The slot may be gone now (the break loop cleared it, or disarmed every
    // slot for a restart): the handler kept above runs the instruction.
    return handler(word, sp, operand, f);
}

// ---- stepping ----

// Where a step started.
struct StepOrigin {
    int32_t mode = VM_STEP_NONE;
    bool fromFrame = false;       // false: no frame ran; the next instruction stops
    const void* text = nullptr;   // the source text, or the entry when it has none
    int32_t line = 0;
    ZBObjectBase* self = nullptr;
    int32_t depth = 0;
};
StepOrigin g_step;

// The source a frame runs: its text when the entry has one, else the entry.
const void* TextOf(const VMFrame* f) {
    if (f->code != nullptr && f->code->source != nullptr && f->code->source[0] != '\0') return f->code->source;
    return f->code;
}

// The line of the frame's running instruction; without a line table each
// instruction is a line of its own (a key no real line takes).
int32_t LineOf(const VMFrame* f) {
    int32_t offset = f->prepared->insns[f->current].offset;
    if (f->code != nullptr && f->code->lineTable != nullptr) {
        const DebugLineEntry* entry = Debug_FindLineEntry(f->code->lineTable, offset);
        int32_t line = Source_GetLine(entry, f->code->source, nullptr);
        if (line >= 0) return line;
    }
    return -2 - offset;
}

}  // namespace

bool g_VMStepping = false;
bool VM_BreakRequest = false;

void VM_StartStep(int32_t mode) {
    if (mode < VM_STEP_INTO || mode > VM_STEP_OUT) {
        VM_CancelStep();
        return;
    }
    g_step = StepOrigin{};
    g_step.mode = mode;
    if (const VMFrame* f = g_VMFrame) {
        g_step.fromFrame = true;
        g_step.text = TextOf(f);
        g_step.line = LineOf(f);
        g_step.self = f->self;
        g_step.depth = VM_FrameDepth();
    }
    g_VMStepping = true;
}

void VM_CancelStep() {
    g_step = StepOrigin{};
    g_VMStepping = false;
}

namespace {
struct HeldStep {
    StepOrigin origin;
    bool stepping;
    bool breakRequest;
};
std::vector<HeldStep> g_heldSteps;
}  // namespace

// A pause request is held with the step: the debugger's own code does not
// stop for the pause it is serving.
void VM_HoldStep() {
    g_heldSteps.push_back(HeldStep{g_step, g_VMStepping, VM_BreakRequest});
    g_step = StepOrigin{};
    g_VMStepping = false;
    VM_BreakRequest = false;
}

void VM_ReleaseStep() {
    if (g_heldSteps.empty()) return;
    g_step = g_heldSteps.back().origin;
    g_VMStepping = g_heldSteps.back().stepping;
    VM_BreakRequest = g_heldSteps.back().breakRequest;
    g_heldSteps.pop_back();
}

bool VM_StepStops(VMFrame* f) {
    if (!g_step.fromFrame) return true;
    const void* text = TextOf(f);
    if (text == g_step.text && f->self == g_step.self && LineOf(f) == g_step.line) return false;
    const int32_t depth = VM_FrameDepth();
    switch (g_step.mode) {
    case VM_STEP_INTO: return true;
    case VM_STEP_OVER: return depth <= g_step.depth;
    case VM_STEP_OUT: return depth <= g_step.depth && (text != g_step.text || f->self != g_step.self);
    default: return false;
    }
}

// A step's end or a pause stops as a breakpoint hit does (profiling pauses
// too); the step is over whether or not a break loop runs.
void VM_StepBreak(VMFrame* f, uint8_t* sp) {
    VM_CancelStep();
    VM_BreakRequest = false;
    Stop(f, sp);
}

uint8_t* VM_RunPassingBreakpoint(const VMInsn& in, uint8_t* sp, VMFrame* f) {
    if (in.handler != BreakpointHit) return in.handler(in.word, sp, in.operand, f);
    for (Breakpoint& b : g_slots) {
        if (b.prepared == f->prepared && b.index == f->current) return b.saved(in.word, sp, in.operand, f);
    }
    return sp;
}

void VM_BreakWordHit(VMFrame* f, uint8_t* sp) { Stop(f, sp); }

void VM_SetDebugHooks(const VMDebugHooks* hooks) {
    g_hooks = hooks != nullptr ? *hooks : VMDebugHooks{};
    g_VMDebugAttached = g_hooks.poll != nullptr;
}

void VM_DebugPoll() {
    if (g_hooks.poll != nullptr) g_hooks.poll();
}

bool Debug_SetBreakpoint(uint64_t address, int32_t conditionSize, const uint8_t* condition) {
    VMBuffer* buffer = nullptr;
    int32_t index = -1;
    if (address == kNoAddress || !Resolve(address, &buffer, &index)) return false;
    Breakpoint* b = Find(address);
    if (b == nullptr) b = Find(kNoAddress);
    if (b == nullptr) return false;
    Clear(b);
    b->address = address;
    if (conditionSize > 0 && condition != nullptr) {
        b->condition = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(conditionSize)));
        memcpy(b->condition, condition, static_cast<size_t>(conditionSize));
        b->conditionSize = conditionSize;
    }
    if (g_armed) Arm(b);
    return true;
}

bool Debug_RemoveBreakpoint(uint64_t address) {
    Breakpoint* b = address != kNoAddress ? Find(address) : nullptr;
    if (b == nullptr) return false;
    Clear(b);
    return true;
}

void Debug_ResetBreakpoints() {
    for (Breakpoint& b : g_slots) Clear(&b);
    g_armed = false;
    g_wantArmed = false;
}

void Debug_ArmBreakpoints() {
    g_wantArmed = true;
    if (g_stopDepth == 0) ArmAll();
}

void Debug_DisarmBreakpoints() {
    g_wantArmed = false;
    DisarmAll();
}

namespace {
struct NestedCall {
    const VMFrame* frame;
    VMCallRecord record;
};
std::vector<NestedCall> g_nestedCalls;  // in the order entered
}  // namespace

void VM_EnterCompiled(const void* key, const char* name, ZBObjectBase* self, ZBObjectBase* other, int32_t argc,
                      RValue** args) {
    if (g_VMFrame == nullptr) return;
    g_nestedCalls.push_back(NestedCall{g_VMFrame, VMCallRecord{kVMCallRecordMarker, name, self, other, argc, args, key}});
}

void VM_LeaveCompiled(const void* key) {
    for (size_t i = g_nestedCalls.size(); i-- > 0;) {
        if (g_nestedCalls[i].record.key == key) {
            g_nestedCalls.resize(i);
            return;
        }
    }
}

int32_t VM_NestedCallsAt(int32_t depth, const VMCallRecord** out, int32_t max) {
    const VMFrame* f = g_VMFrame;
    for (int32_t i = 0; i < depth && f != nullptr; ++i) f = f->outer;
    int32_t n = 0;
    if (f == nullptr) return 0;
    for (size_t i = g_nestedCalls.size(); i-- > 0 && n < max;) {
        if (g_nestedCalls[i].frame == f) out[n++] = &g_nestedCalls[i].record;
    }
    return n;
}

bool VM_FrameViewAt(int32_t depth, VMFrameView* out) {
    VMFrame* f = g_VMFrame;
    for (int32_t i = 0; i < depth && f != nullptr; ++i) f = f->outer;
    if (f == nullptr) return false;
    out->code = f->code;
    out->bytecode = f->bytecode;
    out->offset = f->prepared->insns[f->current].offset;
    out->self = f->self;
    out->other = f->other;
    out->locals = f->locals;
    out->argc = f->argCount;
    out->args = f->args;
    return true;
}

bool VM_CurrentFrameView(VMFrameView* out) { return VM_FrameViewAt(0, out); }
