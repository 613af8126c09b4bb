// The call runtime of compiled code.
//
// Invariants:
// - g_StackTraceHead mirrors the native call stack of compiled routines: every
//   routine pushes its record on entry and pops it on every exit.
// - g_CurrentBuiltin is the row of the innermost running built-in called by
//   index; a call restores the caller's row on every exit path.
// - A WithIterator's list, when not null, begins with a null entry and the
//   cursor lies inside it; With_End or WithIterator_FreeList frees it once.
// - The statics map holds, per script index, the answer given the first time
//   (null included) until Call_ResetStatics.
#include "runner/code/Code_Call.h"

#include <alloca.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "runner/base/HashMap.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Scoped.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Instances.h"
#include "runner/code/Code_Internal.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Code_Text.h"
#include "runner/code/VM_Exec.h"

StackTraceRecord* g_StackTraceHead = nullptr;
RValue** g_ArgumentPointers = nullptr;
int32_t g_ArgumentCount = 0;
int32_t g_ArgumentGiven = 0;
bool g_BoundMethodTakesCallerOther = false;
int32_t g_PendingNew = 0;

namespace {

constexpr const char* kNotAMethod = "argument is not a method, unable to call";
constexpr const char* kInvalidFunction = "attempting to call invalid function with script index %d";

ExtensionDispatchFn g_extensionDispatcher = nullptr;

// Statics map: script index -> statics object (or null), made on first use.
IntHashMap8* g_staticsMap = nullptr;

// Keeps object on the GC root stack while a callee runs.
struct RootScope {
    explicit RootScope(ZBObjectBase* object) : depth(RootStack_Depth()) { RootStack_Push(object); }
    ~RootScope() { RootStack_Pop(RootStack_Depth() - depth); }
    int depth;
};

// Values copied with their references, freed (left undefined) when the copy
// leaves scope.
struct CopiedArgs {
    CopiedArgs(RValue* storage, int argc, RValue** args) : values(storage), count(argc) {
        for (int i = 0; i < count; ++i) Value_CopyInto(&values[i], args[i]);
    }
    ~CopiedArgs() {
        for (int i = 0; i < count; ++i) {
            Value_Free(&values[i]);
            Value_InitUndefined(&values[i]);
        }
    }
    RValue* values;
    int count;
};

bool IsMethodObject(const RValue* value) {
    return Value_Kind(value) == VALUE_OBJECT && value->obj != nullptr && value->obj->kind == OBJECT_KIND_METHOD;
}

// Kinds that name a function by number: script references, numbers, int32,
// int64 and bool.
bool IsFunctionNumber(const RValue* value) {
    switch (Value_Kind(value)) {
    case VALUE_REF: return Value_RefType(value) == REF_SCRIPT;
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: return true;
    default: return false;
    }
}

// The compiled routine of script index, or null.
KwlRoutine ScriptRoutine(const CScript* script) {
    if (script == nullptr || script->code == nullptr || script->code->compiledRow == nullptr) return nullptr;
    const CompiledCodeRow* row = script->code->compiledRow;
    if (row->style != kRoutineStyleScript) return nullptr;
    return reinterpret_cast<KwlRoutine>(row->routine);
}

// The code entry a function object runs as bytecode, or null.
CCode* BytecodeOf(const CScriptRef* ref) {
    auto* script = static_cast<CScript*>(ref->script);
    if (script == nullptr || script->code == nullptr || script->code->bytecode == nullptr) return nullptr;
    return script->code;
}

bool FunctionIdExists(int32_t id) {
    if (id >= 0 && id < Builtin_Count()) return true;
    return id >= kFunctionIdScriptBase && Script_Get(id - kFunctionIdScriptBase) != nullptr;
}

// The script's statics object, made when missing with className.
ZBObjectBase* StaticsOfScript(CScript* script, const char* className) {
    if (script->statics == nullptr) {
        script->statics = Statics_NewObject();
        if (className != nullptr) script->statics->className = className;
    }
    return script->statics;
}

// Every method value hangs from the shared "[[Method]]" prototype, whichever
// way it was made: its text form ("function name") is that prototype's
// "toString".
CScriptRef* NewScriptRef(RValue* value) {
    auto* ref = new CScriptRef();
    Value_Free(value);
    Value_InitObject(value, ref);
    value->flags = 0;
    ref->prototype = FunctionPrototype_Get();
    GC_WriteBarrier(ref, ref->prototype);
    return ref;
}

// Method and binding of a method call: the callee's self and other.
void BindMethod(CScriptRef* ref, ZBObjectBase* self, ZBObjectBase* other, ZBObjectBase** calleeSelf,
                ZBObjectBase** calleeOther) {
    if (Value_Kind(&ref->boundSelf) == VALUE_OBJECT) {
        *calleeSelf = ref->boundSelf.obj;
        *calleeOther = g_BoundMethodTakesCallerOther ? other : self;
    } else {
        *calleeSelf = self;
        *calleeOther = other;
    }
}

}  // namespace

// ---- stack trace ----

int32_t StackTrace_Depth() {
    int32_t depth = 0;
    for (StackTraceRecord* r = g_StackTraceHead; r != nullptr; r = r->previous) ++depth;
    return depth;
}

// ---- argument frames ----

void ArgFrame_BuildIn(ArgFrame* frame, int given, int declared, RValue** args, void* storage, int capacity) {
    int count = given > declared ? given : declared;
    if (count < 0) count = 0;
    frame->count = count;
    frame->external = 0;
    if (count == 0) {
        frame->block = nullptr;
        return;
    }
    if (storage != nullptr && count <= capacity) {
        frame->block = storage;
        frame->external = 1;
    } else {
        frame->block = Memory_AllocForCode(ArgFrame_Bytes(count));
    }
    RValue** pointers = ArgFrame_Pointers(frame);
    auto* values = reinterpret_cast<RValue*>(pointers + count);
    for (int i = 0; i < count; ++i) {
        pointers[i] = &values[i];
        if (i < given) {
            Value_CopyInto(&values[i], args[i]);
        } else {
            values[i].bits = 0;
            values[i].flags = 0;
            values[i].kind = VALUE_UNDEFINED;
        }
    }
}

void ArgFrame_Free(ArgFrame* frame) {
    if (frame->block != nullptr) {
        RValue** pointers = ArgFrame_Pointers(frame);
        for (int i = 0; i < frame->count; ++i) {
            Value_Free(pointers[i]);
            Value_InitUndefined(pointers[i]);
        }
        if (!frame->external) Memory_Free(frame->block);
    }
    frame->block = nullptr;
    frame->count = 0;
    frame->external = 0;
}

// ---- calling ----

RValue* Builtin_CallByIndex(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, int32_t index,
                            RValue** args) {
    auto* values = static_cast<RValue*>(alloca(sizeof(RValue) * static_cast<size_t>(argc > 0 ? argc : 1)));
    for (int i = 0; i < argc; ++i) values[i] = *args[i];
    Value_Free(result);
    Value_InitUndefined(result);
    const BuiltinEntry* row = Builtin_Row(index);
    ScopedAssign scope(g_CurrentBuiltin, row);  // put back when the call leaves, normally or not
    row->routine(result, self, other, argc, values);
    return result;
}

void Extension_SetDispatcher(ExtensionDispatchFn dispatcher) { g_extensionDispatcher = dispatcher; }

RValue* Extension_CallFromCode(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, int32_t id,
                               RValue** args) {
    auto* storage = static_cast<RValue*>(alloca(sizeof(RValue) * static_cast<size_t>(argc > 0 ? argc : 1)));
    CopiedArgs copies(storage, argc, args);
    if (g_extensionDispatcher != nullptr) g_extensionDispatcher(self, other, id, argc, copies.values, result);
    return result;
}

bool Value_MakeFunctionMethod(RValue* value, int32_t functionId) {
    if (functionId >= 0 && functionId < Builtin_Count()) {
        const BuiltinEntry* row = Builtin_Row(functionId);
        CScriptRef* ref = NewScriptRef(value);
        ref->nativeRoutine = row->routine;
        ref->name = row->name;
        return true;
    }
    if (functionId < kFunctionIdScriptBase) return false;
    CScript* script = Script_Get(functionId - kFunctionIdScriptBase);
    KwlRoutine routine = ScriptRoutine(script);
    if (routine == nullptr && script != nullptr && script->code != nullptr && script->code->bytecode != nullptr) {
        CScriptRef* ref = NewScriptRef(value);
        ref->script = script;
        ref->name = script->name;
        // As for a compiled script: a constructor is marked one, and its
        // method values share the script's statics.
        if (script->codeIndexWord < 0) ref->flags |= kObjectFlagConstructor;
        ref->statics = StaticsOfScript(script, script->name);
        GC_WriteBarrier(ref, ref->statics);
        return true;
    }
    if (routine == nullptr) return false;
    Value_MakeMethod(value, routine, nullptr);
    return true;
}

RValue* Method_Call(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue* method,
                    RValue** args) {
    uint32_t kind = Value_Kind(method);
    if (kind == VALUE_REF && Value_RefType(method) != REF_SCRIPT) {
        Error_ReportRuntime("%s", kNotAMethod);
        return result;
    }
    // A function named by number is wrapped into a temporary unbound method.
    TempValue wrapped;
    if (IsFunctionNumber(method)) {
        int32_t index = Value_ToInt32(method);
        if (!FunctionIdExists(index) || !Value_MakeFunctionMethod(&wrapped.v, index)) {
            Error_ReportRuntime(kInvalidFunction, index);
            Error_ReportRuntime("%s", kNotAMethod);
            return result;
        }
        method = &wrapped.v;
    } else if (kind != VALUE_OBJECT) {
        Error_ReportRuntime("%s", kNotAMethod);
        return result;
    }
    if (!IsMethodObject(method)) {
        Error_ReportRuntime("%s", kNotAMethod);
        return result;
    }
    Value_Free(result);
    Value_InitUndefined(result);
    auto* ref = static_cast<CScriptRef*>(method->obj);
    ZBObjectBase* calleeSelf;
    ZBObjectBase* calleeOther;
    BindMethod(ref, self, other, &calleeSelf, &calleeOther);
    if (ref->compiledRoutine != nullptr) {
        reinterpret_cast<KwlRoutine>(ref->compiledRoutine)(calleeSelf, calleeOther, result, argc, args);
        return result;
    }
    auto* storage = static_cast<RValue*>(alloca(sizeof(RValue) * static_cast<size_t>(argc > 0 ? argc : 1)));
    CopiedArgs copies(storage, argc, args);
    FunctionObject_Call(calleeSelf, calleeOther, result, ref, argc, copies.values);
    return result;
}

int FunctionObject_Call(ZBObjectBase* self, ZBObjectBase* other, RValue* result, ZBObjectBase* function, int argc,
                        RValue* args, ZBObjectBase* locals) {
    auto* ref = static_cast<CScriptRef*>(function);
    if (ref->nativeRoutine != nullptr) {
        RootScope root(self);
        ref->nativeRoutine(result, self, other, argc, args);
        return 0;
    }
    if (ref->compiledRoutine != nullptr) {
        RootScope root(self);
        auto** pointers = static_cast<RValue**>(alloca(sizeof(RValue*) * static_cast<size_t>(argc > 0 ? argc : 1)));
        for (int i = 0; i < argc; ++i) pointers[i] = &args[i];
        reinterpret_cast<KwlRoutine>(ref->compiledRoutine)(self, other, result, argc, pointers);
        return 0;
    }
    // A script that runs as bytecode gets at least as many values as its
    // "length" says.
    if (BytecodeOf(ref) == nullptr) return 0;
    int32_t count = FunctionObject_PaddedCount(ref, argc);
    if (count <= argc) {
        FunctionObject_RunBytecode(self, other, result, ref, argc, args, locals);
        return 0;
    }
    CallArguments padded(nullptr, 0, args, argc, count);
    FunctionObject_RunBytecode(self, other, result, ref, padded.Count(), padded.Values(), locals);
    return 0;
}

bool FunctionObject_RunBytecode(ZBObjectBase* self, ZBObjectBase* other, RValue* result, ZBObjectBase* function,
                                int argc, RValue* args, ZBObjectBase* locals) {
    CCode* code = function != nullptr && function->kind == OBJECT_KIND_METHOD
                      ? BytecodeOf(static_cast<CScriptRef*>(function))
                      : nullptr;
    if (code == nullptr) return false;
    // The interpreter makes the run's locals and frees them with its frame:
    // nothing that outlives the frame can reach them. No arguments object is
    // made for code flagged to use one: the interpreter reads arguments from
    // the frame's own values, and nothing would hold the object.
    RootScope root(self);
    CodeProfileSection section(kCodeProfileCode, static_cast<uint32_t>(code->index));
    VM_ExecCode(code, self, other, result, locals, argc, args);
    return true;
}

int32_t FunctionObject_PaddedCount(ZBObjectBase* function, int32_t count) {
    const RValue* length = function != nullptr ? function->FindVarByName("length") : nullptr;
    if (length == nullptr) return count;
    uint32_t kind = Value_Kind(length);
    if (kind != VALUE_REAL && kind != VALUE_INT32 && kind != VALUE_INT64) return count;
    int64_t declared = Value_ToInt64(length);
    return declared > count && declared <= kCallMaxPaddedCount ? static_cast<int32_t>(declared) : count;
}

CallArguments::CallArguments(const RValue* bound, int32_t boundCount, RValue* args, int32_t argc, int32_t count)
    : m_values(nullptr), m_caller(args), m_boundCount(boundCount), m_argc(argc), m_count(count) {
    if (m_count < m_boundCount + m_argc) m_count = m_boundCount + m_argc;
    if (m_count == 0) return;
    m_values = static_cast<RValue*>(Memory_AllocForCode(sizeof(RValue) * static_cast<size_t>(m_count)));
    for (int32_t i = 0; i < m_count; ++i) Value_InitUndefined(&m_values[i]);
    for (int32_t i = 0; i < m_boundCount; ++i) Value_CopyInto(&m_values[i], &bound[i]);
    if (m_argc > 0) memcpy(&m_values[m_boundCount], m_caller, sizeof(RValue) * static_cast<size_t>(m_argc));
}

CallArguments::~CallArguments() {
    if (m_values == nullptr) return;
    if (m_argc > 0) memcpy(m_caller, &m_values[m_boundCount], sizeof(RValue) * static_cast<size_t>(m_argc));
    for (int32_t i = 0; i < m_boundCount; ++i) Value_Free(&m_values[i]);
    for (int32_t i = m_boundCount + m_argc; i < m_count; ++i) Value_Free(&m_values[i]);
    Memory_Free(m_values);
}

int Method_InvokeBound(ZBObjectBase* self, ZBObjectBase* other, RValue* result, RValue* method, int argc,
                       RValue* args) {
    if (!IsMethodObject(method)) return 1;
    auto* ref = static_cast<CScriptRef*>(method->obj);
    if (Value_Kind(&ref->boundSelf) == VALUE_OBJECT) {
        return FunctionObject_Call(ref->boundSelf.obj, self, result, ref, argc, args);
    }
    return FunctionObject_Call(self, other, result, ref, argc, args);
}

int Method_Invoke(ZBObjectBase* self, RValue* result, RValue* method, int argc, RValue* args) {
    if (!IsMethodObject(method)) return 1;
    auto* ref = static_cast<CScriptRef*>(method->obj);
    ZBObjectBase* target = Value_Kind(&ref->boundSelf) == VALUE_OBJECT ? ref->boundSelf.obj : self;
    return FunctionObject_Call(target, self, result, ref, argc, args);
}

bool Value_IsScriptOrMethod(const RValue* value) {
    if (IsMethodObject(value)) return true;
    if (!IsFunctionNumber(value)) return false;
    return FunctionIdExists(Value_ToInt32(value));
}

bool Value_IsScriptKind(const RValue* value) {
    switch (Value_Kind(value)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: return true;
    case VALUE_OBJECT: return value->obj != nullptr && value->obj->kind == OBJECT_KIND_METHOD;
    case VALUE_REF: return Value_RefType(value) == REF_SCRIPT;
    default: return false;
    }
}

// ---- with ----

namespace {

// The instance pointers a `with` gathers, whose first entry is the null that
// ends the passes. Gathering runs no code, so one list per thread serves
// every `with` and keeps its room; a `with` of two targets or more takes a
// copy of its own.
struct TargetList {
    std::vector<ZBObjectBase*> entries;
    int32_t count = 0;  // entries in use, the leading null included

    void Add(ZBObjectBase* inst) {
        if (size_t(count) == entries.size()) entries.resize(entries.empty() ? 64 : entries.size() * 2);
        entries[size_t(count++)] = inst;
    }
    // Keeps each instance once, where it was last added: an instance added
    // again leaves its earlier place, the order of the rest unchanged.
    void KeepLastOfEach();
};

thread_local TargetList t_targets;

// The thread's list, emptied but for the leading null.
TargetList& StartGather() {
    t_targets.count = 0;
    t_targets.Add(nullptr);
    return t_targets;
}

// Up to this many entries the earlier ones are searched for each instance;
// past it a table of the instances seen is built.
constexpr int32_t kLinearDedupeLimit = 32;

// Open-addressed set of the instances seen, by pointer (scratch of KeepLastOfEach).
thread_local std::vector<ZBObjectBase*> t_seen;

bool InsertSeen(ZBObjectBase* inst, size_t mask) {
    size_t h = (reinterpret_cast<uintptr_t>(inst) >> 4) * 0x9E3779B97F4A7C15ull;
    for (size_t i = (h >> 20) & mask;; i = (i + 1) & mask) {
        if (t_seen[i] == inst) return false;
        if (t_seen[i] == nullptr) {
            t_seen[i] = inst;
            return true;
        }
    }
}

void TargetList::KeepLastOfEach() {
    // From the end backwards: an instance met again is an earlier entry of
    // one kept already. The kept ones close up in their order.
    int32_t kept = count;
    if (count - 1 <= kLinearDedupeLimit) {
        for (int32_t i = count - 1; i >= 1; --i) {
            ZBObjectBase* inst = entries[i];
            bool later = false;
            for (int32_t j = kept; j < count && !later; ++j) later = entries[j] == inst;
            if (!later) entries[--kept] = inst;
        }
    } else {
        size_t size = 1;
        while (size < size_t(count) * 2) size <<= 1;
        t_seen.assign(size, nullptr);
        for (int32_t i = count - 1; i >= 1; --i) {
            ZBObjectBase* inst = entries[i];
            if (InsertSeen(inst, size - 1)) entries[--kept] = inst;
        }
    }
    const int32_t dropped = kept - 1;
    if (dropped > 0) {
        memmove(&entries[1], &entries[kept], sizeof(ZBObjectBase*) * static_cast<size_t>(count - kept));
        count -= dropped;
    }
}

bool IsLive(ZBObjectBase* inst) { return Instances_IsWithTarget(inst); }

bool AddLive(ZBObjectBase* inst, void* user) {
    if (IsLive(inst)) static_cast<TargetList*>(user)->Add(inst);
    return true;
}

// Hands a gathered list (null first, then the targets in order) to the
// iterator: the last target becomes self and the passes run backwards.
int32_t StartPasses(WithIterator* it, const TargetList& list, ZBObjectBase** self, ZBObjectBase** other) {
    const int32_t n = list.count - 1;
    if (n <= 0) return 0;
    *other = it->savedSelf;
    *self = list.entries[size_t(n)];
    // One target needs no list: the passes end after the first.
    if (n == 1) return 1;
    const size_t bytes = sizeof(ZBObjectBase*) * size_t(list.count);
    it->list = static_cast<ZBObjectBase**>(Memory_Alloc(bytes, __FILE__, __LINE__, false));
    memcpy(it->list, list.entries.data(), bytes);
    it->cursor = it->list + n;  // one past the entry before the last target
    __builtin_prefetch(it->list[n - 1]);
    return n;
}

}  // namespace

int32_t With_Begin(WithIterator* it, ZBObjectBase** self, ZBObjectBase** other, const RValue* target) {
    it->savedSelf = *self;
    it->savedOther = *other;
    it->list = nullptr;
    it->cursor = nullptr;
    switch (Value_Kind(target)) {
    case VALUE_UNDEFINED: return -1;
    case VALUE_OBJECT:
        // A null object value names nothing to run on.
        if (target->obj == nullptr) return 0;
        *self = target->obj;
        *other = it->savedSelf;
        return 1;
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: break;
    default:
        // Reported; while reports are suppressed the body runs zero times
        // rather than on the value taken for a struct: the payload of an
        // array or a pointer is no instance or struct, and running code on
        // it would read and write memory that is not one.
        Error_ReportRuntime("invalid with reference");
        return 0;
    }
    int32_t n = Value_ToInt32(target);
    if (n == -1 || n == -6) {
        *other = it->savedSelf;
        return 1;
    }
    if (n == -2) {
        *self = it->savedOther;
        *other = it->savedSelf;
        return 1;
    }
    if (n == -4 || n == -5 || n == -7) return -1;
    if (n == -3) {
        if (g_Instances.forEachInRoom == nullptr || (g_Instances.hasRoom != nullptr && !g_Instances.hasRoom())) return 0;
        TargetList& list = StartGather();
        g_Instances.forEachInRoom(AddLive, &list);
        return StartPasses(it, list, self, other);
    }
    if (n < 0) return 0;
    if (n < 100000) {
        if (g_Instances.objectExists == nullptr || !g_Instances.objectExists(n)) return 0;
        TargetList& list = StartGather();
        // An instance offered more than once (its object's list, the pending
        // object changes, the pending activations) runs once, in the place of
        // its last offer.
        if (g_Instances.forEachOfObject != nullptr) g_Instances.forEachOfObject(n, AddLive, &list);
        if (g_Instances.forEachPendingChange != nullptr) g_Instances.forEachPendingChange(n, AddLive, &list);
        if (g_Instances.forEachPendingActivation != nullptr) g_Instances.forEachPendingActivation(n, AddLive, &list);
        list.KeepLastOfEach();
        return StartPasses(it, list, self, other);
    }
    ZBObjectBase* inst = g_Instances.findById != nullptr ? g_Instances.findById(n) : nullptr;
    if (inst == nullptr || !IsLive(inst)) return 0;
    *self = inst;
    *other = it->savedSelf;
    return 1;
}

bool With_Next(WithIterator* it, ZBObjectBase** self) {
    if (it->list == nullptr) return false;
    if (it->cursor == it->list) return false;
    --it->cursor;
    ZBObjectBase* next = *it->cursor;
    if (next == nullptr) return false;
    *self = next;
    // The target after this one (null past the last) is fetched while this
    // one runs: the targets of a pass lie far apart in memory.
    __builtin_prefetch(it->cursor[-1]);
    return true;
}

void WithIterator_FreeList(WithIterator* it) {
    if (it->list != nullptr) Memory_Free(it->list);
    it->list = nullptr;
    it->cursor = nullptr;
}

void With_End(WithIterator* it, ZBObjectBase** self, ZBObjectBase** other) {
    WithIterator_FreeList(it);
    *self = it->savedSelf;
    *other = it->savedOther;
}

// ---- statics, constructors and method values ----

ZBObjectBase* Script_GetStatics(int32_t scriptId) {
    if (scriptId < kFunctionIdScriptBase) return nullptr;
    int32_t index = scriptId - kFunctionIdScriptBase;
    if (g_staticsMap == nullptr) g_staticsMap = new IntHashMap8();
    if (uint64_t* known = g_staticsMap->FindValue(index)) return reinterpret_cast<ZBObjectBase*>(*known);
    ZBObjectBase* statics = nullptr;
    if (CScript* script = Script_Get(index)) {
        statics = StaticsOfScript(script, nullptr);
    } else {
        for (CCode* entry = Code_ListHead(); entry != nullptr; entry = entry->next) {
            if (entry->index != index) continue;
            if (entry->statics == nullptr) entry->statics = Statics_NewObject();
            statics = entry->statics;
            break;
        }
    }
    g_staticsMap->Insert(index, reinterpret_cast<uint64_t>(statics));
    return statics;
}

void Call_ResetStatics() {
    delete g_staticsMap;
    g_staticsMap = nullptr;
}

void Constructor_CheckNew(ZBObjectBase* self, ZBObjectBase* statics) {
    // The prototype is set before the report, which may not return.
    self->prototype = statics;
    if (statics != nullptr) GC_WriteBarrier(self, statics);
    if (--g_PendingNew < 0) {
        Error_ReportRuntime("calling a constructor directly - constructors should only be called using new\n");
    }
}

void Value_MakeStruct(RValue* value) {
    ZBObjectBase* object = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_SetupPlain(object);
    Value_Free(value);
    Value_InitObject(value, object);
    value->flags = 0;
}

void Value_MakeMethod(RValue* value, KwlRoutine routine, ZBObjectBase* boundSelfOrNull) {
    CScriptRef* ref = NewScriptRef(value);
    if (boundSelfOrNull != nullptr) {
        Value_InitObject(&ref->boundSelf, boundSelfOrNull);
        GC_WriteBarrier(ref, boundSelfOrNull);
    }
    ref->compiledRoutine = reinterpret_cast<void*>(routine);
    CScript* script = Script_GetForRoutine(reinterpret_cast<void*>(routine));
    if (script == nullptr) return;
    ref->name = script->name;
    if (script->codeIndexWord < 0) ref->flags |= kObjectFlagConstructor;
    ref->statics = StaticsOfScript(script, script->name);
    GC_WriteBarrier(ref, ref->statics);
}

void Value_MakeEmptyMethod(RValue* value) { NewScriptRef(value); }

// ---- call stack ----

void F_DebugGetCallstack(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    int32_t maximum = argc > 0 ? Value_ToInt32(&args[0]) : 100;
    if (maximum < 0) maximum = 0;
    int32_t depth = StackTrace_Depth();
    int32_t n = (depth < maximum ? depth : maximum) + 1;
    ArrayData* array = Array_Create();
    Value_Free(result);
    result->flags = 0;
    result->kind = VALUE_ARRAY;
    result->arr = array;
    RValue zero;
    Value_InitReal(&zero, 0.0);
    // The last element first, so the array is sized once.
    for (int32_t i = n - 1; i >= 0; --i) Value_SetArrayElement(result, &zero, nullptr, i);
    StackTraceRecord* record = g_StackTraceHead;
    for (int32_t i = 0; i < n - 1 && record != nullptr; ++i, record = record->previous) {
        char text[512];
        if (record->line < 0) {
            snprintf(text, sizeof text, "%s", record->name);
        } else {
            // Lines the compiler numbered from 0 are shown counted from 1. A
            // routine of the game's C++ code records its C++ line, which
            // already counts from 1: it is shown as it is, or the call stack
            // would name the line after the one that ran.
            int32_t shown = record->file != nullptr ? record->line : record->line + 1;
            snprintf(text, sizeof text, "%s:%d", record->name, shown);
        }
        RValue element;
        Value_InitString(&element, text);
        Value_SetArrayElement(result, &element, nullptr, i);
        Value_Free(&element);
    }
}

// ---- runtime hooks ----

namespace {

bool CallToString(RValue* result, RValue* method, ZBObjectBase* self) {
    return Method_Invoke(self, result, method, 0, nullptr) == 0;
}

}  // namespace

void Call_InitRuntime() { Text_SetMethodCaller(CallToString); }
