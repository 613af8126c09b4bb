// The bytecode interpreter: frames, the dispatch loop, control flow, calls,
// `with` blocks, the extended instructions, try blocks and errors.
//
// Invariants:
// - g_VMFrame is the innermost running frame, or null; each frame links its
//   outer one and restores it on every exit, unwinding included.
// - A frame's stack holds exactly the slots the check of its buffer predicts
//   at the running instruction; after an interpreter error ends a frame early
//   (aborted) nothing reads the stack again.
// - Script calls run in a frame of their own (a native call), at most
//   kVMMaxFrameDepth deep.
// - A try record of a frame lives from "@@try_hook@@" to "@@try_unhook@@", to
//   the jump into its finally block, or to the frame's end.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <unordered_set>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Scoped.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Cells.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Instances.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Script.h"
#include "runner/code/VM_Internal.h"

VMFrame* g_VMFrame = nullptr;
bool g_VMDebugAttached = false;
uint32_t g_VMDebugCountdown = kVMDebugPollInstructions;
int64_t g_VMLastDebugPoll = 0;
int64_t (*g_VMDebugClock)() = Timing_Time;
bool VM_BadRefsIgnore = false;

namespace {

// The message length of an interpreter error.
constexpr size_t kErrorTextBytes = 1024;
// Bytes kept free below the deepest stack: a built-in call may move its
// arguments 4 bytes down to align them.
constexpr int32_t kStackSpare = 64;
// Argument values kept in the frame's own storage before a block is taken.
constexpr int kInlineArgs = 16;

int32_t g_frameDepth = 0;

const char* const* g_strings = nullptr;
int32_t g_stringCount = 0;

int32_t g_tryHookId = -2;  // -2: not looked up yet

bool g_trace = false;

const char* CodeName(const CCode* code) { return code != nullptr && code->name != nullptr ? code->name : "<bytecode>"; }

// The source line of the instruction a frame runs, -1 when unknown.
int32_t FrameLine(const VMFrame* f) {
    if (f->code == nullptr || f->code->lineTable == nullptr) return -1;
    int32_t offset = f->prepared->insns[f->current].offset;
    const DebugLineEntry* entry = Debug_FindLineEntry(f->code->lineTable, offset);
    return Source_GetLine(entry, f->code->source, nullptr);
}

}  // namespace

void VM_RefreshTraceLines() {
    for (VMFrame* f = g_VMFrame; f != nullptr; f = f->outer) {
        if (f->trace != nullptr) f->trace->line = FrameLine(f);
    }
}

namespace {

uint8_t* PushValue(uint8_t* sp, const RValue& v) {
    sp -= 16;
    VM_StoreValue(sp, v);
    return sp;
}

RValue Undefined() {
    RValue v;
    Value_InitUndefined(&v);
    v.flags = 0;
    return v;
}

}  // namespace

void VM_SetStringTable(const char* const* texts, int32_t count) {
    g_strings = texts;
    g_stringCount = count;
}

void VM_GetStringTable(const char* const** texts, int32_t* count) {
    *texts = g_strings;
    *count = g_stringCount;
}

const char* VM_GetString(int32_t index) {
    if (index < 0 || index >= g_stringCount || g_strings == nullptr) return nullptr;
    return g_strings[index];
}

int32_t VM_FrameDepth() { return g_frameDepth; }

void VM_SetTrace(bool on) { g_trace = on; }

ZBObjectBase* VM_EntryStatics(CCode* code) {
    if (code->statics != nullptr) return code->statics;
    for (int32_t i = 0; i < Script_Count(); ++i) {
        CScript* script = Script_Get(i);
        if (script == nullptr || script->code != code) continue;
        // The script's own struct: `new` makes it the prototype of what the
        // constructor builds, and its method values carry it.
        code->statics = Script_GetStatics(kFunctionIdScriptBase + i);
        if (code->statics != nullptr) return code->statics;
        break;
    }
    code->statics = Statics_NewObject();
    if (code->name != nullptr) code->statics->className = code->name;
    return code->statics;
}

int32_t VM_TryHookId() {
    if (g_tryHookId == -2 || g_tryHookId == -1) {
        int32_t id = -1;
        g_tryHookId = Function_FindIdByName("@@try_hook@@", &id) && id < Builtin_Count() ? id : -1;
    }
    return g_tryHookId;
}

RefString* VM_NewString(const char* text) {
    RValue v;
    Value_InitString(&v, text != nullptr ? text : "");
    return v.str;
}

RValue VM_SlotToValue(uint32_t type, const uint8_t* at) {
    RValue v;
    v.flags = 0;
    switch (type) {
    case VM_TYPE_DOUBLE: Value_InitReal(&v, VM_Load<double>(at)); break;
    case VM_TYPE_FLOAT: Value_InitReal(&v, VM_Load<float>(at)); break;
    case VM_TYPE_INT:
    case VM_TYPE_IMMEDIATE: Value_InitReal(&v, VM_Load<int32_t>(at)); break;
    case VM_TYPE_LONG: Value_InitInt64(&v, VM_Load<int64_t>(at)); break;
    case VM_TYPE_BOOL: Value_InitBool(&v, VM_Load<int32_t>(at) != 0 ? 1 : 0); break;
    case VM_TYPE_STRING:
    case VM_TYPE_DEBUG_STRING: {
        RefString* s = VM_Load<RefString*>(at);
        if (s == nullptr) {
            Value_InitString(&v, "");
        } else {
            v.kind = VALUE_STRING;
            v.str = s;  // takes over the slot's reference
        }
        break;
    }
    case VM_TYPE_VARIABLE: v = VM_LoadValue(at); break;
    default: v = Undefined(); break;
    }
    v.flags = type == VM_TYPE_VARIABLE ? v.flags : 0;
    return v;
}

void VM_ReleaseSlot(uint8_t slotClass, uint8_t* at) {
    switch (slotClass) {
    case VM_SLOT_VALUE: {
        RValue v = VM_LoadValue(at);
        Value_Free(&v);
        break;
    }
    case VM_SLOT_STRING: {
        RefString* s = VM_Load<RefString*>(at);
        if (s != nullptr) RefString_Release(s);
        break;
    }
    case VM_SLOT_WITH: {
        WithIterator it = VM_Load<WithIterator>(at);
        WithIterator_FreeList(&it);
        break;
    }
    default: break;
    }
}

// ---- errors ----

void VM_Error(const char* format, ...) {
    char text[kErrorTextBytes];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    VM_RefreshTraceLines();
    Error_ReportRuntime("%s", text);
    // The report returned (suppressed, or before errors throw): the running
    // code ends here and what its stacks hold is left as it is. That is the
    // innermost frame and every script call it was made from, out to the
    // frame that a native caller started: script calls run in frames of
    // their own, and a caller left running would go on after its callee
    // failed (a debugger's watch would go on to its next call). The process
    // is not ended for it: errors throw from the end of the game file's load,
    // before any of the game's code runs, and the one later stretch where
    // reports return (reading a saved game) runs no code; ending the frames
    // leaves the interpreter sound wherever the report returns.
    for (VMFrame* f = g_VMFrame; f != nullptr; f = f->outer) {
        f->aborted = true;
        VM_EndFrame(f);
        if (!f->isCall) break;
    }
}

// ---- the frame ----

namespace {

// The check's shape of the stack where a frame ends at offset; null for none.
const VMEndShape* EndShape(const VMFrame* f, int32_t offset) {
    const VMPrepared* p = f->prepared;
    for (int32_t i = 0; i < p->endCount; ++i) {
        if (p->ends[i].offset == offset) return &p->ends[i];
    }
    return nullptr;
}

// Releases the bottom count slots of an ending frame's stack of that shape.
void ReleaseSlots(const VMFrame* f, const VMEndShape* shape, int32_t count) {
    uint8_t* at = f->base;
    for (int32_t k = 0; k < count; ++k) {
        at -= VM_SlotBytes(shape->classes[k]);
        VM_ReleaseSlot(shape->classes[k], at);
    }
}

// Restores what a frame changed, on every exit.
struct FrameScope {
    VMFrame* frame;
    void* block;
    bool pooled;
    ZBObjectBase* savedOwner;
    RValue** savedPointers;
    int32_t savedCount;
    int32_t savedGiven;
    StackTraceRecord record;
    bool inContainer = false;

    ~FrameScope() {
        VMFrame* f = frame;
        while (f->tries != nullptr) {
            VMTryRecord* r = f->tries;
            f->tries = r->previous;
            MEM_FREE(r);
        }
        Value_Free(&f->pending);
        if (f->locals != nullptr && !f->localsShared) {
            if (inContainer) ObjectContainer_Remove(f->locals);
            GC_FreeObject(f->locals, false);
        }
        if (pooled) VMStackPool_Release(block);
        else MEM_FREE(block);
        StackTrace_Pop(&record);
        g_ArrayOwner = savedOwner;
        g_ArgumentPointers = savedPointers;
        g_ArgumentCount = savedCount;
        g_ArgumentGiven = savedGiven;
        g_VMFrame = f->outer;
        --g_frameDepth;
        f->marker = 0;
    }
};

// The argument values of a frame: the caller's argc values bit-copied in and,
// on every exit, back out (ownership returns to the caller as the callee left
// them), padded with undefined up to the declared count; the padding is the
// frame's own.
struct FrameArguments {
    FrameArguments(RValue* callerArgs, int given, int count)
        : caller(callerArgs), argc(given), n(count),
          values(n <= kInlineArgs ? inlineValues : static_cast<RValue*>(MEM_ALLOC(sizeof(RValue) * static_cast<size_t>(n)))),
          pointers(n <= kInlineArgs ? inlinePointers : static_cast<RValue**>(MEM_ALLOC(sizeof(RValue*) * static_cast<size_t>(n)))) {
        if (argc > 0) memcpy(values, caller, sizeof(RValue) * static_cast<size_t>(argc));
        for (int i = 0; i < n; ++i) {
            if (i >= argc) values[i] = Undefined();
            pointers[i] = &values[i];
        }
    }
    ~FrameArguments() {
        if (argc > 0) memcpy(caller, values, sizeof(RValue) * static_cast<size_t>(argc));
        for (int i = argc; i < n; ++i) Value_Free(&values[i]);
        if (values != inlineValues) MEM_FREE(values);
        if (pointers != inlinePointers) MEM_FREE(pointers);
    }
    FrameArguments(const FrameArguments&) = delete;
    FrameArguments& operator=(const FrameArguments&) = delete;

    RValue* caller;
    int argc;
    int n;
    RValue inlineValues[kInlineArgs];
    RValue* inlinePointers[kInlineArgs];
    RValue* values;
    RValue** pointers;
};

// Sends execution to the innermost try block of the frame that can take the
// exception; false when none can.
bool CatchHere(VMFrame* f, const RValue* value) {
    VM_CheckFrameMarker(f);
    while (VMTryRecord* r = f->tries) {
        f->self = r->self;
        f->other = r->other;
        if (RootStack_Depth() > r->rootDepth) RootStack_Pop(RootStack_Depth() - r->rootDepth);
        g_VMFrame = f;
        g_ArrayOwner = f->self;
        g_ArgumentPointers = f->argPointers;
        g_ArgumentCount = f->argCount;
        g_ArgumentGiven = f->argc;
        if (r->catchOffset != -1) {
            int32_t target = r->catchOffset;
            r->catchOffset = -1;  // a throw inside the catch block goes to the finally block
            RValue caught;
            Value_CopyInto(&caught, value);
            f->sp = PushValue(f->base - r->depth, caught);
            VM_JumpTo(f, target);
            return true;
        }
        f->tries = r->previous;
        int32_t finallyOffset = r->finallyOffset;
        int32_t depth = r->depth;
        MEM_FREE(r);
        if (finallyOffset != -1) {
            Value_Free(&f->pending);
            Value_CopyInto(&f->pending, value);
            f->thrown = true;
            f->sp = f->base - depth;
            VM_JumpTo(f, finallyOffset);
            return true;
        }
    }
    return false;
}

// Whether a try block of frame f or of a frame further out takes a thrown
// value (it names a catch or a finally block).
bool SomeFrameCatches(const VMFrame* f) {
    for (; f != nullptr; f = f->outer) {
        VM_CheckFrameMarker(f);
        for (const VMTryRecord* r = f->tries; r != nullptr; r = r->previous) {
            if (r->catchOffset != -1 || r->finallyOffset != -1) return true;
        }
    }
    return false;
}

// While a debugger is attached the loop reads the clock every this many
// instructions, and serves the debugger when more than kDebugPollMicros
// passed since it last did: often enough to answer it during a long loop,
// rarely enough to cost nothing measurable. Only while the main loop runs
// (g_GameRunning, cleared when the window's quit message arrives): before the
// game starts and once it ends there is no frame for the debugger to serve.
constexpr int64_t kDebugPollMicros = 500000;

void DebugPollDue() {
    g_VMDebugCountdown = kVMDebugPollInstructions;
    if (!g_GameRunning) return;
    int64_t now = g_VMDebugClock();
    if (now - g_VMLastDebugPoll <= kDebugPollMicros) return;
    g_VMLastDebugPoll = now;
    VM_DebugPoll();
}

void RunLoop(VMFrame* f) {
    const VMInsn* insns = f->prepared->insns;
    const int32_t count = f->prepared->count;
    uint8_t* sp = f->sp;
    int32_t i = f->next;
    while (i < count) {
        const VMInsn& in = insns[i];
        f->current = i;
        f->next = i + 1;
        if (g_VMDebugAttached && --g_VMDebugCountdown == 0) {
            f->sp = sp;
            DebugPollDue();
            g_VMFrame = f;
        }
        if ((g_VMStepping && VM_StepStops(f)) || VM_BreakRequest) {
            VM_StepBreak(f, sp);
            sp = VM_RunPassingBreakpoint(in, sp, f);
        } else {
            sp = in.handler(in.word, sp, in.operand, f);
        }
        i = f->next;
    }
    f->sp = sp;
}

bool Exec(CCode* code, ZBObjectBase* self, ZBObjectBase* other, RValue* result, ZBObjectBase* locals, int argc,
          const RValue* args, bool isCall) {
    VMBuffer* buffer = code->bytecode;
    if (buffer == nullptr) return false;
    if (!VMBuffer_Prepare(buffer)) {
        Error_ReportRuntime("%s: bytecode refused: %s", CodeName(code), VMBuffer_Refusal(buffer));
        return false;
    }
    // Script calls nest as native calls here, so endless recursion would
    // overflow the native stack and end the process; past the limit the call
    // is an interpreter error the game can catch or report instead.
    if (g_frameDepth >= kVMMaxFrameDepth) {
        VM_Error("%s: more than %d nested script calls", CodeName(code), kVMMaxFrameDepth);
        return false;
    }
    VMPrepared* p = buffer->prepared;
    // A script call's trace line is printed by its caller, before the call's
    // own reports.
    if (g_trace && !isCall) Console_Printf("script = %s\n", CodeName(code));

    int declared = buffer->argumentWord & 0x1FFF;
    if (declared == 0) declared = code->argumentCount;
    if (argc < 0) argc = 0;
    int n = argc > declared ? argc : declared;
    FrameArguments frameArgs(const_cast<RValue*>(args), argc, n);
    RValue* values = frameArgs.values;
    RValue** pointers = frameArgs.pointers;

    VMFrame f{};
    f.marker = kVMFrameMarker;
    f.outer = g_VMFrame;
    f.code = code;
    f.prepared = p;
    f.bytecode = buffer->code;
    f.size = buffer->size;
    f.self = self;
    f.other = other;
    f.args = values;
    f.argPointers = pointers;
    f.argc = argc;
    f.argCount = n;
    f.isCall = isCall;
    f.next = p->start;
    f.result = Undefined();
    f.pending = Undefined();

    FrameScope scope{};
    scope.frame = &f;
    int32_t need = p->maxDepth + kStackSpare;
    scope.pooled = need <= static_cast<int32_t>(kVMStackBlockBytes);
    scope.block = scope.pooled ? VMStackPool_Get(false) : MEM_ALLOC(static_cast<size_t>(need));
    f.base = static_cast<uint8_t*>(scope.block) + (scope.pooled ? static_cast<int32_t>(kVMStackBlockBytes) : need);
    f.sp = f.base;
    scope.savedOwner = g_ArrayOwner;
    scope.savedPointers = g_ArgumentPointers;
    scope.savedCount = g_ArgumentCount;
    scope.savedGiven = g_ArgumentGiven;
    StackTrace_Push(&scope.record, CodeName(code), -1);
    scope.record.interpreted = true;
    f.trace = &scope.record;
    ++g_frameDepth;
    g_VMFrame = &f;
    g_ArrayOwner = self;
    g_ArgumentPointers = pointers;
    g_ArgumentCount = n;
    g_ArgumentGiven = argc;

    if (locals != nullptr) {
        f.locals = locals;
        f.localsShared = true;
    } else {
        int32_t localsCount = buffer->localsCount > 0 ? buffer->localsCount : code->localsCount;
        if (localsCount > 0) {
            f.locals = ZBObjectBase_Alloc(static_cast<uint32_t>(localsCount), VALUE_UNSET, OBJECT_KIND_STRUCT, false);
            f.locals->className = "Locals";
            if (g_ObjectContainer != nullptr) {
                ObjectContainer_Add(f.locals);
                scope.inContainer = true;
            }
        }
    }

    for (;;) {
        try {
            RunLoop(&f);
            break;
        } catch (ZBKWLException& e) {
            // The instruction that the exception left is abandoned, and with
            // it any read failure it had met.
            Exception_ClearReadFailures();
            if (CatchHere(&f, e.GetValue())) continue;
            // An error struct goes on to whatever called in (an outer frame's
            // try block, compiled code, the frame-level handler). Any other
            // value goes on while some outer frame has a try block for it;
            // when none has, it becomes a runtime error here, before any
            // frame is left, so that the report names the code that threw
            // and every caller of it.
            if (Exception_IsErrorStruct(e.GetValue()) || SomeFrameCatches(f.outer)) throw;
            Exception_ReportNoHandler(e.GetValue());
            // The report returned (before loading, or suppressed): the code
            // ends here.
            f.aborted = true;
            break;
        }
    }

    if (!f.aborted) {
        if (f.hasResult) {
            // ret or exit: what the stack still holds there is released.
            const VMEndShape* shape = EndShape(&f, f.prepared->insns[f.current].offset);
            if (shape != nullptr) ReleaseSlots(&f, shape, shape->count);
        } else {
            // Ran off the end: a script call returns 0; the outermost frame
            // hands out the value left on top, when there is one.
            const VMEndShape* shape = EndShape(&f, f.size);
            int32_t count = shape != nullptr ? shape->count : 0;
            if (!isCall && count > 0 && shape->classes[count - 1] == VM_SLOT_VALUE) {
                f.result = VM_LoadValue(f.sp);
                f.hasResult = true;
                --count;
            }
            if (shape != nullptr) ReleaseSlots(&f, shape, count);
            if (isCall) {
                Value_Free(&f.result);
                Value_InitReal(&f.result, 0.0);
                f.hasResult = true;
            }
        }
    }
    if (f.hasResult) {
        if (result != nullptr) {
            Value_Free(result);
            *result = f.result;
        } else {
            Value_Free(&f.result);
        }
    }
    return true;
}

}  // namespace

bool VM_ExecCode(CCode* code, ZBObjectBase* self, ZBObjectBase* other, RValue* result, ZBObjectBase* locals, int argc,
                 RValue* args) {
    if (code == nullptr) return false;
    return Exec(code, self, other, result, locals, argc, args, false);
}

// ---- stack shuffling and branches ----

uint8_t* VM_DoPushI(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame*) {
    sp -= 4;
    VM_Store<int32_t>(sp, static_cast<int16_t>(word & 0xFFFF));
    return sp;
}

uint8_t* VM_DoDup(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame*) {
    uint32_t type = (word >> 16) & 0xF;
    int32_t size = VM_SlotBytes(VM_TypeSlot(type));
    if ((word & 0x8000u) == 0) {
        int32_t n = static_cast<int32_t>(word & 0x7FFF) + 1;
        int32_t bytes = n * size;
        memcpy(sp - bytes, sp, static_cast<size_t>(bytes));
        uint8_t* copy = sp - bytes;
        for (int32_t i = 0; i < n; ++i) {
            uint8_t* at = copy + i * size;
            if (type == VM_TYPE_VARIABLE) {
                RValue original = VM_LoadValue(at);
                RValue v;
                Value_CopyInto(&v, &original);
                VM_StoreValue(at, v);
            } else if (type == VM_TYPE_STRING || type == VM_TYPE_DEBUG_STRING) {
                VM_Store<RefString*>(at, VM_NewString(VM_SlotText(at)));
            }
        }
        return copy;
    }
    if (type != VM_TYPE_INT && type != VM_TYPE_VARIABLE) {
        Error_ReportRuntime("Argument type %d currently unhandled by DoDup swap mode", static_cast<int>(type));
        return sp;
    }
    int32_t d = static_cast<int32_t>(word & 0x7FF);
    int32_t e = static_cast<int32_t>((word >> 11) & 0xF);
    // The top d slots go below the e slots under them.
    uint8_t saved[16 * 0x7FF];
    int32_t top = d * size;
    int32_t under = e * size;
    memcpy(saved, sp, static_cast<size_t>(top));
    memmove(sp, sp + top, static_cast<size_t>(under));
    memcpy(sp + under, saved, static_cast<size_t>(top));
    return sp;
}

namespace {

// Branches taken or not since start: every 4096th pumps the window messages
// and lets a debugger be served, so a long interpreted loop keeps the window
// and the debugger answering.
uint32_t g_branchCount = 0;
constexpr uint32_t kBranchPumpMask = 0xFFF;

inline void CountBranch() {
    if ((g_branchCount++ & kBranchPumpMask) == kBranchPumpMask) Timing_PumpMessages();
}

}  // namespace

// A branch's operand pointer points at its target's instruction index.
uint8_t* VM_DoBranch(uint32_t, uint8_t* sp, const uint8_t* target, VMFrame* f) {
    CountBranch();
    f->next = *reinterpret_cast<const int32_t*>(target);
    return sp;
}

uint8_t* VM_DoBranchTrue(uint32_t, uint8_t* sp, const uint8_t* target, VMFrame* f) {
    CountBranch();
    if (VM_Load<int32_t>(sp) != 0) f->next = *reinterpret_cast<const int32_t*>(target);
    return sp + 4;
}

uint8_t* VM_DoBranchFalse(uint32_t, uint8_t* sp, const uint8_t* target, VMFrame* f) {
    CountBranch();
    if (VM_Load<int32_t>(sp) == 0) f->next = *reinterpret_cast<const int32_t*>(target);
    return sp + 4;
}

// ---- calls ----

namespace {

// Frees argc argument values at args and puts result in their place.
uint8_t* ReplaceArguments(uint8_t* sp, int32_t argc, int32_t extra, const RValue& result) {
    for (int32_t i = 0; i < argc + extra; ++i) {
        RValue v = VM_LoadValue(sp + 16 * i);
        Value_Free(&v);
    }
    sp += 16 * (argc + extra) - 16;
    VM_StoreValue(sp, result);
    return sp;
}

// Arguments moved onto an 8-byte boundary for a callee that reads them as an
// array of values; the room below the stack pointer is the frame's spare.
RValue* AlignedArguments(uint8_t* sp, int32_t argc) {
    if ((reinterpret_cast<uintptr_t>(sp) & 7) == 0) return reinterpret_cast<RValue*>(sp);
    memmove(sp - 4, sp, static_cast<size_t>(argc) * 16);
    return reinterpret_cast<RValue*>(sp - 4);
}
void UnalignArguments(uint8_t* sp, RValue* moved, int32_t argc) {
    if (reinterpret_cast<uint8_t*>(moved) != sp) memmove(sp, moved, static_cast<size_t>(argc) * 16);
}

// Pointers to argc contiguous values, for callees that take an array of
// pointers: on the native stack for the usual few, an engine block beyond.
class PointerList {
public:
    PointerList(RValue* values, int32_t argc)
        : m_list(argc <= kInlineArgs ? m_inline : static_cast<RValue**>(MEM_ALLOC(sizeof(RValue*) * static_cast<size_t>(argc)))) {
        for (int32_t i = 0; i < argc; ++i) m_list[i] = &values[i];
    }
    ~PointerList() {
        if (m_list != m_inline) MEM_FREE(m_list);
    }
    PointerList(const PointerList&) = delete;
    PointerList& operator=(const PointerList&) = delete;
    RValue** Get() { return m_list; }

private:
    RValue* m_inline[kInlineArgs];
    RValue** m_list;
};

struct TracePop {
    StackTraceRecord* record;
    ~TracePop() { StackTrace_Pop(record); }
};

// A script call of frame f (call.i of a script id, call.v of a method backed
// by a script): the script's bytecode runs on self and other, on the caller's
// locals when locals is set; a constructor reports being called without
// `new`; "script call" goes to the trace first, and running off the end
// gives 0.
void RunScriptCall(VMFrame* f, CScript* script, ZBObjectBase* self, ZBObjectBase* other, ZBObjectBase* locals,
                   int32_t argc, RValue* args, RValue* result) {
    CCode* code = script->code;
    if (g_trace) Console_Printf("script call = %s\n", CodeName(code));
    if (script->codeIndexWord < 0) {
        if (g_PendingNew > 0) --g_PendingNew;
        else Error_ReportRuntime("calling a constructor directly - constructors should only be called using new");
    }
    CodeProfileSection section(kCodeProfileCode, static_cast<uint32_t>(code->index));
    Exec(code, self, other, result, locals, argc, args, true);
    g_VMFrame = f;
}

// Runs script index on argc values at args; result receives what it gives.
void CallScript(VMFrame* f, int32_t index, int32_t argc, RValue* args, RValue* result) {
    CScript* script = Script_Get(index);
    if (script == nullptr) {
        VM_Error("call to non-existent script\n");
        return;
    }
    CCode* code = script->code;
    if (code != nullptr && code->bytecode != nullptr) {
        RunScriptCall(f, script, f->self, f->other, nullptr, argc, args, result);
        return;
    }
    // A script without bytecode is compiled: bytecode then is a debugger's
    // expression, which calls no compiled script. The call gives undefined in
    // place of its arguments (result is left undefined), so the stack keeps
    // the shape the code was checked for.
}

// The object a call.v receiver names: a struct or instance value, an
// instance reference resolved to its instance; anything else (a number
// included) the caller's self. A pointer value is not taken for an object:
// what it points at is not known to be one.
ZBObjectBase* ReceiverObject(VMFrame* f, const RValue* receiver) {
    if (Value_Kind(receiver) == VALUE_OBJECT && receiver->obj != nullptr) return receiver->obj;
    if (Value_Kind(receiver) == VALUE_REF && Value_RefType(receiver) == REF_INSTANCE) {
        if (ZBObjectBase* inst = Value_ToInstance(receiver)) return inst;
    }
    return f->self;
}

// call.v of a function or method value on argc values at args: the method's
// bound self or the receiver is the callee's self; "[[BoundArgs]]" go in
// front of the arguments and the frame is padded to the method's "length".
void CallValue(VMFrame* f, const RValue* calleeValue, const RValue* receiver, int32_t argc, RValue* args, RValue* result) {
    uint32_t kind = Value_Kind(calleeValue);
    if (kind == VALUE_UNSET) Exception_ThrowReferenceError("Invalid callv target");
    TempValue wrapped;
    const RValue* method = calleeValue;
    bool number = kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL ||
                  (kind == VALUE_REF && Value_RefType(calleeValue) == REF_SCRIPT);
    if (number) {
        // A built-in or script named by number becomes an unbound method.
        int32_t index = Value_ToInt32(calleeValue);
        bool exists = (index >= 0 && index < Builtin_Count()) ||
                      (index >= kFunctionIdScriptBase && Script_Get(index - kFunctionIdScriptBase) != nullptr);
        if (!exists || !Value_MakeFunctionMethod(&wrapped.v, index)) {
            Error_ReportRuntime("attempting to call invalid function with script index %d", index);
            return;
        }
        method = &wrapped.v;
    } else if (kind != VALUE_OBJECT || calleeValue->obj == nullptr || calleeValue->obj->kind != OBJECT_KIND_METHOD) {
        if (!VM_BadRefsIgnore) Error_ReportRuntime("Invalid callv target #2");
        return;
    }
    auto* ref = static_cast<CScriptRef*>(method->obj);
    RootHold holdMethod(ref);
    // Option bit 32 set: the callee keeps the caller's other. Clear: a bound
    // method's other is the receiver, an unbound one's the caller's self.
    const bool keepOther = g_BoundMethodTakesCallerOther;
    ZBObjectBase* calleeSelf;
    ZBObjectBase* calleeOther;
    if (Value_Kind(&ref->boundSelf) == VALUE_OBJECT && ref->boundSelf.obj != nullptr) {
        calleeSelf = ref->boundSelf.obj;
        calleeOther = keepOther ? f->other : ReceiverObject(f, receiver);
    } else {
        calleeSelf = ReceiverObject(f, receiver);
        calleeOther = keepOther ? f->other : f->self;
    }
    auto* script = static_cast<CScript*>(ref->script);
    const bool native = ref->nativeRoutine != nullptr || ref->compiledRoutine != nullptr;
    const bool interpreted = script != nullptr && script->code != nullptr && script->code->bytecode != nullptr;
    if (!native && !interpreted) {
        Error_ReportRuntime("Invalid callv target #1");
        return;
    }
    // A script whose code is flagged to share locals runs on the caller's
    // locals object; any other gets a fresh one.
    ZBObjectBase* locals =
        !native && interpreted && (script->code->codeFlags & kCodeFlagsShareLocals) != 0 ? f->locals : nullptr;
    const RValue* bound = ref->FindVarByName("[[BoundArgs]]");
    int32_t boundCount = bound != nullptr && Value_Kind(bound) == VALUE_ARRAY && bound->arr != nullptr ? bound->arr->length : 0;
    int32_t count = FunctionObject_PaddedCount(ref, boundCount + argc);
    // A native routine is called through the function object; a script runs
    // as a script call of this frame, as call.i runs one.
    RootHold holdSelf(calleeSelf);
    auto invoke = [&](int32_t n, RValue* values) {
        if (native) FunctionObject_Call(calleeSelf, calleeOther, result, ref, n, values, locals);
        else RunScriptCall(f, script, calleeSelf, calleeOther, locals, n, values, result);
    };
    if (boundCount == 0 && count == argc) {
        invoke(argc, args);
        return;
    }
    // The frame of its own: the bound values, the stack's arguments moved in
    // for the call and back after, undefined last.
    CallArguments frame(boundCount > 0 ? bound->arr->elements : nullptr, boundCount, args, argc, count);
    invoke(frame.Count(), frame.Values());
}

}  // namespace

uint8_t* VM_DoCallBuiltin(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    int32_t argc = static_cast<int16_t>(word & 0xFFFF);
    int32_t id = VM_Load<int32_t>(operand);
    const BuiltinEntry* row = Builtin_Row(id);
    f->sp = sp;
    RValue result = Undefined();
    RValue* args = AlignedArguments(sp, argc);
    {
        StackTraceRecord record;
        StackTrace_Push(&record, row->name, -1);
        TracePop pop{&record};
        ScopedAssign current(g_CurrentBuiltin, row);
        CodeProfileSection section(kCodeProfileBuiltin, static_cast<uint32_t>(id));
        row->routine(&result, f->self, f->other, argc, args);
    }
    g_VMFrame = f;
    UnalignArguments(sp, args, argc);
    return ReplaceArguments(sp, argc, 0, result);
}

uint8_t* VM_DoCall(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    int32_t argc = static_cast<int16_t>(word & 0xFFFF);
    f->sp = sp;
    RValue result = Undefined();
    if (((word >> 16) & 0xF) == VM_TYPE_INT) {
        int32_t id = VM_Load<int32_t>(operand);
        RValue* args = AlignedArguments(sp, argc);
        if (id == 499999) {
            int32_t index = Value_ToInt32(&args[0]);
            CallScript(f, index, argc - 1, args + 1, &result);
        } else if (id >= kFunctionIdExtensionBase) {
            // Extension function i has the id 500000 + i, so 500000 itself is
            // the first extension function and no script: taking only ids
            // above it for extensions would leave that function unreachable.
            PointerList list(args, argc);
            Extension_CallFromCode(f->self, f->other, &result, argc, id, list.Get());
        } else {
            CallScript(f, id - kFunctionIdScriptBase, argc, args, &result);
        }
        if (f->aborted) return sp;
        UnalignArguments(sp, args, argc);
        return ReplaceArguments(sp, argc, 0, result);
    }
    // call.v: the callee on top, its receiver below it, then the arguments.
    RValue callee = VM_LoadValue(sp);
    RValue receiver = VM_LoadValue(sp + 16);
    RValue* args = AlignedArguments(sp + 32, argc);
    CallValue(f, &callee, &receiver, argc, args, &result);
    g_VMFrame = f;
    UnalignArguments(sp + 32, args, argc);
    return ReplaceArguments(sp, argc, 2, result);
}

// ---- return ----

// The return value is taken by its type t, in the outermost frame too: the
// slot on top is 4, 8 or 16 bytes by t, and reading 16 bytes there as a value
// whatever t says would hand the caller the bytes of the slots beneath.
uint8_t* VM_DoRet(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) {
    uint32_t type = (word >> 16) & 0xF;
    if (type == VM_TYPE_IMMEDIATE) {
        f->result = Undefined();
    } else {
        f->result = VM_SlotToValue(type, sp);
        sp += VM_SlotBytes(VM_TypeSlot(type));
    }
    f->hasResult = true;
    VM_EndFrame(f);
    return sp;
}

// exit returns undefined, from a script call and from the outermost frame
// alike; what the stack still holds there (a switch's value, a `with` entry)
// is released, not handed out as if the code had returned it.
uint8_t* VM_DoExit(uint32_t, uint8_t* sp, const uint8_t*, VMFrame* f) {
    f->result = Undefined();
    f->hasResult = true;
    VM_EndFrame(f);
    return sp;
}

uint8_t* VM_DoPopNull(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    if ((word >> 24) == 0xFF) return VM_DoBreak(word, sp, operand, f);
    uint32_t type = (word >> 16) & 0xF;
    if (type == VM_TYPE_VARIABLE) {
        RValue v = VM_LoadValue(sp);
        if (Value_Kind(&v) == VALUE_UNSET) Exception_ThrowReferenceError("DoPopNull : Could not find variable");
        Value_Free(&v);
        return sp + 16;
    }
    if (type == VM_TYPE_STRING || type == VM_TYPE_DEBUG_STRING) {
        VM_ReleaseSlot(VM_SLOT_STRING, sp);
        return sp + 8;
    }
    if (type > VM_TYPE_STRING) return sp;
    return sp + VM_SlotBytes(VM_TypeSlot(type));
}

// ---- with ----

namespace {

// The instances one `pushenv` over an object index collects, each once, in
// the order first offered: an instance already collected is not added again.
struct EnvGather {
    std::vector<ZBObjectBase*> list;
    std::unordered_set<ZBObjectBase*> seen;  // used past kLinearLimit entries
    static constexpr size_t kLinearLimit = 32;

    void Reset() {
        list.clear();
        seen.clear();
    }
    void Add(ZBObjectBase* inst) {
        if (!Instances_IsWithTarget(inst)) return;
        if (list.size() < kLinearLimit) {
            for (ZBObjectBase* known : list) {
                if (known == inst) return;
            }
        } else {
            if (seen.empty()) seen.insert(list.begin(), list.end());
            if (!seen.insert(inst).second) return;
        }
        list.push_back(inst);
    }
    static bool Visit(ZBObjectBase* inst, void* user) {
        static_cast<EnvGather*>(user)->Add(inst);
        return true;
    }
};
EnvGather g_envGather;

// A `with` over object index n: the object's instances with its descendants',
// then those of the pending object changes and of the pending activations
// that are of n or a descendant. The iterator is left as With_Begin leaves
// it: the last collected instance is self and the passes go backwards
// through the list (a null first); gives the number collected.
int32_t BeginObjectEnv(WithIterator* it, ZBObjectBase** self, ZBObjectBase** other, int32_t n) {
    it->savedSelf = *self;
    it->savedOther = *other;
    it->list = nullptr;
    it->cursor = nullptr;
    if (g_Instances.objectExists == nullptr || !g_Instances.objectExists(n)) return 0;
    EnvGather& gather = g_envGather;
    gather.Reset();
    if (g_Instances.forEachOfObject != nullptr) g_Instances.forEachOfObject(n, EnvGather::Visit, &gather);
    if (g_Instances.forEachPendingChange != nullptr) g_Instances.forEachPendingChange(n, EnvGather::Visit, &gather);
    if (g_Instances.forEachPendingActivation != nullptr) {
        g_Instances.forEachPendingActivation(n, EnvGather::Visit, &gather);
    }
    const int32_t count = static_cast<int32_t>(gather.list.size());
    if (count == 0) return 0;
    *other = it->savedSelf;
    *self = gather.list.back();
    if (count > 1) {
        const size_t bytes = sizeof(ZBObjectBase*) * static_cast<size_t>(count + 1);
        it->list = static_cast<ZBObjectBase**>(MEM_ALLOC_RAW(bytes));
        it->list[0] = nullptr;
        memcpy(it->list + 1, gather.list.data(), sizeof(ZBObjectBase*) * static_cast<size_t>(count));
        it->cursor = it->list + count;
    }
    gather.Reset();
    return count;
}

// Whether a `with` target value names its target by a number (numbers,
// strings, int32, int64, bool and references do); *n receives it.
bool IntegerTarget(const RValue* target, int32_t* n) {
    switch (Value_Kind(target)) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: *n = Value_ToInt32(target); return true;
    default: return false;
    }
}

// The object index a `with` target names, or -1 when it names none (a struct
// or instance value, a scope, an instance id, another kind).
int32_t ObjectIndexTarget(const RValue* target) {
    int32_t n = -1;
    return IntegerTarget(target, &n) && n >= 0 && n < 100000 ? n : -1;
}

// The scopes that name no instance: a `with` over one is an error, whether
// the code gives the scope itself or a value holding it. The error's text,
// or null for a scope a `with` may take.
const char* WithScopeError(int32_t n) {
    if (n == -7) return "Cannot use local in with statement";
    if (n == -5) return "Cannot use global in with statement";
    return nullptr;
}

}  // namespace

uint8_t* VM_DoPushEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) {
    RValue target;
    bool fromValue = false;
    if ((word & 0x800000u) != 0) {
        target = VM_LoadValue(sp);
        if (Value_Kind(&target) != VALUE_OBJECT) {
            VM_Error("FOo");
            return sp;
        }
        sp += 16;
        fromValue = true;
    } else {
        int32_t n = VM_Load<int32_t>(sp);
        sp += 4;
        if (n == -9) {
            if (f->prepared->insns[f->current].aux == 0) {
                VM_Error("with target -9 taken from the stack was not known before the code ran");
                return sp;
            }
            target = VM_LoadValue(sp);
            sp += 16;
            fromValue = true;
            int32_t scope = 0;
            if (const char* refused = IntegerTarget(&target, &scope) ? WithScopeError(scope) : nullptr) {
                Value_Free(&target);
                VM_Error("%s", refused);
                return sp;
            }
        } else if (const char* refused = WithScopeError(n)) {
            VM_Error("%s", refused);
            return sp;
        } else {
            Value_InitReal(&target, n);
            target.flags = 0;
        }
    }
    WithIterator it{};
    const int32_t objectIndex = ObjectIndexTarget(&target);
    int32_t count = objectIndex >= 0 ? BeginObjectEnv(&it, &f->self, &f->other, objectIndex)
                                     : With_Begin(&it, &f->self, &f->other, &target);
    if (fromValue) Value_Free(&target);
    if (count == 2 && it.list != nullptr) {
        // Interpreted code runs a block over exactly two targets in the order
        // they were collected: the first is self now, the second comes next.
        // (Three or more run from the last collected backwards, as compiled
        // code runs every `with`.)
        ZBObjectBase* first = it.list[1];
        it.list[1] = it.list[2];
        it.list[2] = first;
        f->self = first;
    }
    sp -= sizeof(WithIterator);
    VM_Store<WithIterator>(sp, it);
    g_ArrayOwner = f->self;
    if (count <= 0) f->next = f->prepared->insns[f->current].target;  // the partner popenv ends it
    return sp;
}

uint8_t* VM_DoPopEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) {
    WithIterator it = VM_Load<WithIterator>(sp);
    bool leave = ((word >> 16) & 0xFF) == 0xF0;  // a break out of the block
    if (!leave && With_Next(&it, &f->self)) {
        VM_Store<WithIterator>(sp, it);
        g_ArrayOwner = f->self;
        f->next = f->prepared->insns[f->current].target;
        return sp;
    }
    With_End(&it, &f->self, &f->other);
    g_ArrayOwner = f->self;
    return sp + sizeof(WithIterator);
}

// ---- extended instructions ----

namespace {

// The element an element reference names; null when pushac made none or the
// array no longer has it.
RValue* ElementOf(const VMElementRef& ref) {
    if (ref.array == nullptr || ref.index < 0 || ref.index >= ref.array->length) return nullptr;
    return &ref.array->elements[ref.index];
}

}  // namespace

uint8_t* VM_DoBreak(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    int32_t sub = static_cast<int16_t>(word & 0xFFFF);
    switch (sub) {
    case 0:  // break: a breakpoint the code itself carries
        // It stops once and execution goes on after it. There is no saved
        // instruction beneath it to run: stepping back onto the word and
        // running what is there would run the break word again, for ever.
        VM_BreakWordHit(f, sp);
        return sp;
    case -1: {  // chkindex
        int32_t index = VM_Load<int32_t>(sp);
        if (index < 0) VM_Error("Array index must be positive");
        else if (index >= 32000) VM_Error("Array index must be < %d", 32000);
        return sp;
    }
    case -2: {  // pushaf
        int32_t index = VM_Load<int32_t>(sp);
        sp += 4;
        RValue element = Undefined();
        RValue array = Undefined();
        const bool reference = f->prepared->insns[f->current].aux != 0;
        RValue* source = &array;
        if (reference) {
            source = ElementOf(VM_Load<VMElementRef>(sp));
            if (source == nullptr) {
                VM_StoreValue(sp, element);
                return sp;
            }
        } else {
            array = VM_LoadValue(sp);
        }
        ArrayRange_Clear();
        if (!Array_GetElement(&element, source, f->self, index, false, false) && ArrayRange_Test()) {
            Error_ReportRuntime("Variable Index [%d] out of range [%d]", ArrayRange_Index(), ArrayRange_Range());
        }
        Value_Free(&array);
        VM_StoreValue(sp, element);
        return sp;
    }
    case -3: {  // popaf
        int32_t index = VM_Load<int32_t>(sp);
        VMElementRef ref = VM_Load<VMElementRef>(sp + 4);
        RValue value = VM_LoadValue(sp + 20);
        sp += 36;
        RValue* target = ElementOf(ref);
        if (target == nullptr) {
            Error_ReportRuntime("Array setup incorrect");
        } else {
            RootHold hold(f->arefHolder != nullptr ? f->arefHolder : g_GlobalObject);
            ArrayRange_Clear();
            if (index < 0) ArrayRange_Set(index, Value_Kind(target) == VALUE_ARRAY && target->arr != nullptr ? target->arr->length : 0);
            else Value_SetArrayElement(target, &value, f->self, index);
            if (ArrayRange_Test()) {
                Error_ReportRuntime("Variable Index [%d] out of range [%d]", ArrayRange_Index(), ArrayRange_Range());
            }
        }
        Value_Free(&value);
        return sp;
    }
    case -4: {  // pushac
        int32_t index = VM_Load<int32_t>(sp);
        sp += 4;
        const bool reference = f->prepared->insns[f->current].aux != 0;
        RValue held = Undefined();
        RValue* source = &held;
        if (reference) {
            source = ElementOf(VM_Load<VMElementRef>(sp));
        } else {
            held = VM_LoadValue(sp);
        }
        ArrayData* array = nullptr;
        if (source == nullptr || Value_Kind(source) != VALUE_ARRAY || source->arr == nullptr) {
            Error_ReportRuntime("variable is not an array");
        } else {
            ArrayRange_Clear();
            array = Array_ReachElement(source, index);
            if (array == nullptr && ArrayRange_Test()) {
                Error_ReportRuntime("Variable Index [%d] out of range [%d]", ArrayRange_Index(), ArrayRange_Range());
            }
        }
        // The slot's own share of the array goes: the reference reaches the
        // record, which its variable keeps.
        Value_Free(&held);
        if (array != nullptr) f->arefHolder = array->holder;
        VM_Store<VMElementRef>(sp, VMElementRef{array, array != nullptr ? index : -1, 0});
        return sp;
    }
    case -5: {  // setowner
        int32_t owner = VM_Load<int32_t>(sp);
        g_ArrayOwner = reinterpret_cast<ZBObjectBase*>(static_cast<intptr_t>(owner));
        return sp + 4;
    }
    case -6: {  // isstaticok
        bool ok = VM_EntryStatics(f->code)->FindVarById(kStaticsInitialisedId) != nullptr;
        sp -= 4;
        VM_Store<int32_t>(sp, ok ? 1 : 0);
        return sp;
    }
    case -7: {  // setstatic
        VM_EntryStatics(f->code)->AddRealAtId(kStaticsInitialisedId, 1.0, kPropertyPut);
        return sp;
    }
    case -8:  // savearef
        f->arefHolder = f->arefStash;
        return sp;
    case -9:  // restorearef
        f->arefStash = f->arefHolder;
        f->arefHolder = nullptr;
        return sp;
    case -10: {  // isnullish
        RValue v = VM_LoadValue(sp);
        bool nullish = Value_Kind(&v) == VALUE_UNDEFINED || (Value_Kind(&v) == VALUE_PTR && v.ptr == nullptr);
        sp -= 4;
        VM_Store<int32_t>(sp, nullish ? 1 : 0);
        return sp;
    }
    case -11: {  // pushref
        uint32_t packed = VM_Load<uint32_t>(operand);
        uint32_t family = packed >> 24;
        RValue v;
        v.flags = 0;
        Value_InitRefTyped(&v, family == 14 ? REF_INSTANCE : REF_OBJECT + family, static_cast<int32_t>(packed & 0xFFFFFF));
        return PushValue(sp, v);
    }
    default: VM_Error("Unhandled break instruction %08x", word); return sp;
    }
}

// ---- statics of interpreted constructors ----

void VM_SetStatic(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue*) {
    VMFrame* f = g_VMFrame;
    if (f == nullptr || f->code == nullptr) {
        Error_ReportRuntime("@@SetStatic@@ outside interpreted code");
        return;
    }
    ZBObjectBase* statics = VM_EntryStatics(f->code);
    if (self == nullptr || self == statics) return;
    self->prototype = statics;
    GC_WriteBarrier(self, statics);
}

void VM_CopyStatic(RValue*, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    VMFrame* f = g_VMFrame;
    if (f == nullptr || f->code == nullptr) {
        Error_ReportRuntime("@@CopyStatic@@ outside interpreted code");
        return;
    }
    ZBObjectBase* statics = VM_EntryStatics(f->code);
    if (argc < 1) return;
    int32_t id = Value_ToInt32(&args[0]);
    int32_t index = id >= kFunctionIdScriptBase ? id - kFunctionIdScriptBase : id;
    CScript* parent = Script_Get(index);
    if (parent == nullptr || parent->code == nullptr) return;
    ZBObjectBase* inherited = parent->code->bytecode != nullptr ? VM_EntryStatics(parent->code)
                                                                : Script_GetStatics(kFunctionIdScriptBase + index);
    // A struct never becomes its own ancestor.
    for (ZBObjectBase* p = inherited; p != nullptr; p = p->prototype) {
        if (p == statics) return;
    }
    if (inherited == nullptr) return;
    statics->prototype = inherited;
    GC_WriteBarrier(statics, inherited);
}

// ---- try blocks ----

void VM_CheckFrameMarker(const VMFrame* f) {
    if (f->marker == kVMFrameMarker) return;
    // Not a record of a running frame (overwritten, or of a frame that has
    // ended): its try records cannot be trusted, and going on would jump to
    // offsets read from foreign memory.
    Console_Printf("The interpreter's call record at %p is damaged (marker 0x%08X): stopping\n",
                   static_cast<const void*>(f), f->marker);
    abort();
}

void VM_TryHook(RValue*, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    VMFrame* f = g_VMFrame;
    if (f == nullptr || argc != 2) {
        Error_ReportRuntime("@@try_hook@@ outside interpreted code");
        return;
    }
    VM_CheckFrameMarker(f);
    int32_t catchOffset = Value_ToInt32(&args[0]);
    int32_t finallyOffset = Value_ToInt32(&args[1]);
    int32_t depth = static_cast<int32_t>(f->base - (f->sp + 32));
    for (int32_t target : {catchOffset, finallyOffset}) {
        if (target == -1) continue;
        bool approved = false;
        for (int32_t i = 0; i < f->prepared->tryCount; ++i) {
            const VMTryTarget& t = f->prepared->tryTargets[i];
            if (t.offset == target && t.depth == depth) approved = true;
        }
        if (!approved) {
            VM_Error("try block sends execution to offset %d, which was not checked", target);
            return;
        }
    }
    auto* r = static_cast<VMTryRecord*>(MEM_ALLOC(sizeof(VMTryRecord)));
    r->previous = f->tries;
    r->self = f->self;
    r->other = f->other;
    r->depth = depth;
    r->catchOffset = catchOffset;
    r->finallyOffset = finallyOffset;
    // The root stack's count at the try: the interpreter pushes nothing onto
    // it around a built-in call, so the count now is the count before this
    // call (a caller that pushed an entry for the call would record one less).
    r->rootDepth = RootStack_Depth();
    f->tries = r;
}

void VM_TryUnhook(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    VMFrame* f = g_VMFrame;
    if (f == nullptr) return;
    VM_CheckFrameMarker(f);
    if (f->tries == nullptr) return;
    VMTryRecord* r = f->tries;
    f->self = r->self;
    f->other = r->other;
    f->tries = r->previous;
    MEM_FREE(r);
}

void VM_FinishCatch(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    if (g_VMFrame != nullptr) g_VMFrame->thrown = false;
}

void VM_FinishFinally(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    VMFrame* f = g_VMFrame;
    if (f == nullptr || !f->thrown) return;
    f->thrown = false;
    RValue pending = f->pending;
    f->pending = Undefined();
    Value_Free(result);
    Value_CopyInto(result, &pending);
    ZBKWLException exception(&pending);
    Value_Free(&pending);
    throw exception;
}
