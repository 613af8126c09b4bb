// Invariants:
// - Every method in the unbound cache is also in the object container; the
//   cache drops an entry only together with its container entry.
// - A method built here has the function prototype, the routine's name and
//   statics, and a bound self of kind object or none at all (unset).
#include "runner/function/Function_Method.h"
#include "runner/function/Function_Variable.h"

#include <vector>

#include "runner/base/HashMap.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Instances.h"
#include "runner/code/Code_Internal.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Code_Value.h"

namespace {

// Registry ids whose bit 24 is set name functions called through a value.
constexpr int32_t kFunctionValueBit = 0x1000000;
// The target id that binds nothing, silently, when no instance answers it.
constexpr int32_t kTargetNoBinding = -16;

// function id -> unbound method (a ZBObjectBase*).
IntHashMap8* g_unboundCache = nullptr;

bool IsMethodValue(const RValue* v) {
    return Value_Kind(v) == VALUE_OBJECT && v->obj != nullptr && v->obj->kind == OBJECT_KIND_METHOD;
}

bool IsWeakRefValue(const RValue* v) {
    return Value_Kind(v) == VALUE_OBJECT && v->obj != nullptr && v->obj->kind == OBJECT_KIND_WEAK_REF;
}

// The compiled routine of a script, or null.
KwlRoutine ScriptRoutine(const CScript* script) {
    if (script == nullptr || script->code == nullptr || script->code->compiledRow == nullptr) return nullptr;
    const CompiledCodeRow* row = script->code->compiledRow;
    if (row->style != kRoutineStyleScript) return nullptr;
    return reinterpret_cast<KwlRoutine>(row->routine);
}

// The script whose code entry has code-table index `index`, or null.
CScript* ScriptByCodeIndex(int32_t index) {
    for (int32_t i = 0; i < Script_Count(); ++i) {
        CScript* script = Script_Get(i);
        if (script != nullptr && script->code != nullptr && script->code->index == index) return script;
    }
    return nullptr;
}

void BindSelf(CScriptRef* ref, ZBObjectBase* self) {
    Value_Free(&ref->boundSelf);
    Value_InitObject(&ref->boundSelf, self);
    ref->boundSelf.flags = 0;
    GC_WriteBarrier(ref, self);
}

// result becomes a new method over a script's compiled routine: its statics,
// the function prototype, the script's name, bound to self when not null.
void BuildScriptMethod(RValue* result, KwlRoutine routine, const char* name, ZBObjectBase* self) {
    Value_MakeMethod(result, routine, self);
    auto* ref = static_cast<CScriptRef*>(result->obj);
    ref->className = "method";
    ref->prototype = FunctionPrototype_Get();
    GC_WriteBarrier(ref, ref->prototype);
    if (ref->name == nullptr) ref->name = name;
}

// The first instance (or struct) a target id names, as instance iteration
// gives it.
ZBObjectBase* FirstTarget(ZBObjectBase* self, ZBObjectBase* other, int32_t id) {
    RValue target;
    Value_InitReal(&target, id);
    return Instance_FromTarget(self, other, &target);
}

void CacheUnbound(int32_t id, ZBObjectBase* method) {
    if (g_unboundCache == nullptr) g_unboundCache = new IntHashMap8();
    if (uint64_t* old = g_unboundCache->FindValue(id)) ObjectContainer_Remove(reinterpret_cast<ZBObjectBase*>(*old));
    g_unboundCache->Insert(id, reinterpret_cast<uint64_t>(method));
    ObjectContainer_Add(method);
}

}  // namespace

void Method_ClearCache() {
    if (g_unboundCache == nullptr) return;
    for (int32_t i = 0; i < g_unboundCache->capacity; ++i) {
        if (g_unboundCache->IsUsed(i)) ObjectContainer_Remove(reinterpret_cast<ZBObjectBase*>(g_unboundCache->entries[i].value));
    }
    delete g_unboundCache;
    g_unboundCache = nullptr;
}

void F_Method(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int, RValue* args) {
    // The self to bind.
    ZBObjectBase* bound = nullptr;
    const RValue* context = &args[0];
    if (Value_Kind(context) == VALUE_OBJECT) {
        bound = context->obj;
    } else if (Value_Kind(context) != VALUE_UNDEFINED) {
        int32_t id = Arg_GetInt32(args, 0);
        bound = FirstTarget(self, other, id);
        if (bound == nullptr && id != kTargetNoBinding) {
            Error_ReportRuntime("Unable to find instance for id %d", id);
            return;
        }
    }

    const RValue* function = &args[1];
    if (Value_Kind(function) == VALUE_OBJECT) {
        if (!IsMethodValue(function)) return;
        auto* source = static_cast<CScriptRef*>(function->obj);
        auto routine = reinterpret_cast<KwlRoutine>(source->compiledRoutine);
        CScript* script = nullptr;
        if (routine == nullptr && source->nativeRoutine != nullptr) {
            script = Script_GetForRoutine(reinterpret_cast<void*>(source->nativeRoutine));
            routine = ScriptRoutine(script);
        }
        if (routine == nullptr) {
            // No routine record behind it: the value itself, as it is.
            Value_Free(result);
            Value_Copy(result, function);
            return;
        }
        TempValue made;
        BuildScriptMethod(&made.v, routine, source->name, bound);
        auto* ref = static_cast<CScriptRef*>(made.v.obj);
        // A method rebound from another keeps its statics.
        if (source->statics != nullptr) {
            ref->statics = source->statics;
            GC_WriteBarrier(ref, ref->statics);
        }
        Value_Free(result);
        Value_Copy(result, &made.v);
        return;
    }

    int32_t id = Arg_GetInt32(args, 1);
    if (bound == nullptr && g_unboundCache != nullptr) {
        if (uint64_t* cached = g_unboundCache->FindValue(id)) {
            Value_Free(result);
            Value_InitObject(result, reinterpret_cast<ZBObjectBase*>(*cached));
            result->flags = 0;
            return;
        }
    }
    if (id == -1) return;
    if ((id & 0xFFFFFF) < Builtin_Count()) {
        const BuiltinEntry* row = Builtin_Row(id & 0xFFFFFF);
        ZBObjectBase* function = FunctionObject_Create(row->routine, row->argumentCount, false);
        auto* ref = static_cast<CScriptRef*>(function);
        // A built-in's function object has no name: it prints as "function".
        if (bound != nullptr) {
            BindSelf(ref, bound);
        } else {
            CacheUnbound(id, function);
        }
        Value_Free(result);
        Value_InitObject(result, function);
        result->flags = 0;
        return;
    }
    if ((id & kFunctionValueBit) != 0) return;
    CScript* script = id >= kFunctionIdScriptBase ? Script_Get(id - kFunctionIdScriptBase) : ScriptByCodeIndex(id);
    KwlRoutine routine = ScriptRoutine(script);
    TempValue made;
    if (routine == nullptr) {
        // A script held as bytecode: a method value that runs it through the
        // interpreter.
        int32_t index = -1;
        for (int32_t i = 0; i < Script_Count() && script != nullptr; ++i) {
            if (Script_Get(i) == script) index = i;
        }
        if (index < 0 || !Value_MakeFunctionMethod(&made.v, kFunctionIdScriptBase + index)) return;
        auto* ref = static_cast<CScriptRef*>(made.v.obj);
        ref->className = "method";
        ref->prototype = FunctionPrototype_Get();
        GC_WriteBarrier(ref, ref->prototype);
        if (bound != nullptr) BindSelf(ref, bound);
    } else {
        BuildScriptMethod(&made.v, routine, script->name, bound);
    }
    if (bound == nullptr) CacheUnbound(id, made.v.obj);
    Value_Free(result);
    Value_Copy(result, &made.v);
}

int32_t Method_GetFunctionId(const RValue* method) {
    if (!IsMethodValue(method)) return -1;
    const auto* ref = static_cast<const CScriptRef*>(method->obj);
    if (ref->compiledRoutine != nullptr || ref->script != nullptr) {
        for (int32_t i = Script_Count() - 1; i >= 0; --i) {
            CScript* script = Script_Get(i);
            if (script == nullptr) continue;
            if (script == ref->script) return kFunctionIdScriptBase + i;
            if (ref->compiledRoutine != nullptr &&
                reinterpret_cast<void*>(ScriptRoutine(script)) == ref->compiledRoutine) {
                return kFunctionIdScriptBase + i;
            }
        }
        return -1;
    }
    if (ref->nativeRoutine != nullptr) {
        for (int32_t i = Builtin_Count() - 1; i >= 0; --i) {
            if (Builtin_Row(i)->routine == ref->nativeRoutine) return i;
        }
    }
    return -1;
}

void F_MethodGetIndex(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    if (!JS_IsCallable(&args[0])) return;
    Value_Free(result);
    Value_InitRefTyped(result, REF_SCRIPT, Method_GetFunctionId(&args[0]));
    result->flags = 0;
}

void F_MethodGetSelf(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    if (!JS_IsCallable(&args[0])) return;
    auto* ref = static_cast<CScriptRef*>(args[0].obj);
    if (Value_Kind(&ref->boundSelf) != VALUE_OBJECT || ref->boundSelf.obj == nullptr) return;
    ZBObjectBase* bound = ref->boundSelf.obj;
    Value_Free(result);
    if (bound->kind == OBJECT_KIND_INSTANCE && g_Instances.instanceId != nullptr) {
        Value_InitRefTyped(result, REF_INSTANCE, g_Instances.instanceId(bound));
    } else {
        Value_InitObject(result, bound);
    }
    result->flags = 0;
}

void F_MethodCall(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args) {
    if (argc < 1) {
        Error_ReportRuntime("method_call : wrong number of arguments");
        return;
    }
    ArrayData* array = nullptr;
    if (argc >= 2) {
        if (Value_Kind(&args[1]) != VALUE_ARRAY) {
            Error_ReportRuntime("method_call : argument 1 must be an array");
            return;
        }
        array = args[1].arr;
    }
    int32_t length = array != nullptr ? array->length : 0;
    int32_t offset = argc >= 3 ? Arg_GetInt32(args, 2) : 0;
    int32_t count = argc >= 4 ? Arg_GetInt32(args, 3) : length;
    int64_t start = offset >= 0 ? offset : int64_t(offset) + length;
    if (start > length) start = length;

    // The elements visited, in visiting order. A walk that would leave the
    // array (a start still negative after the offset is resolved, or a
    // backward walk from the end) visits only the elements inside it.
    std::vector<int32_t> order;
    if (count >= 0) {
        if (start < 0) start = 0;
        int64_t n = count;
        if (start + n > length) n = length - start;
        for (int64_t i = 0; i < n; ++i) order.push_back(static_cast<int32_t>(start + i));
    } else {
        int64_t n = start + count >= 0 ? -int64_t(count) : start + 1;
        for (int64_t i = 0; i < n; ++i) {
            int64_t at = start - i;
            if (at >= 0 && at < length) order.push_back(static_cast<int32_t>(at));
        }
    }

    // The callee gets counted copies: a callee that resizes the array must
    // not leave this call reading freed elements.
    int n = static_cast<int>(order.size());
    std::vector<RValue> values(static_cast<size_t>(n));
    std::vector<RValue*> pointers(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Value_CopyInto(&values[i], &array->elements[order[i]]);
        pointers[i] = &values[i];
    }
    struct Release {
        std::vector<RValue>& v;
        ~Release() {
            for (RValue& x : v) Value_Free(&x);
        }
    } release{values};
    Method_Call(self, other, result, n, &args[0], pointers.data());
}

void F_WeakRefCreate(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args) {
    if (argc != 1) {
        Error_ReportRuntime("incorrect number of arguments to weak_ref_create");
        return;
    }
    ZBObjectBase* target = nullptr;
    if (Value_Kind(&args[0]) == VALUE_OBJECT) {
        target = args[0].obj;
    } else {
        target = FirstTarget(self, other, Arg_GetInt32(args, 0));
    }
    if (target == nullptr) {
        Error_ReportRuntime("invalid argument passed to weak_ref_create");
        return;
    }
    auto* ref = new CWeakRef();
    ref->SetTarget(target);
    target->AddWeakRef(ref);
    Value_Free(result);
    Value_InitObject(result, ref);
    result->flags = 0;
}

void F_WeakRefAlive(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    if (argc != 1) {
        Error_ReportRuntime("incorrect number of arguments to weak_ref_alive");
        return;
    }
    if (!IsWeakRefValue(&args[0])) return;
    Result_SetBool(result, static_cast<CWeakRef*>(args[0].obj)->target != nullptr);
}

void F_WeakRefAnyAlive(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    if (argc < 1 || argc > 3) {
        Error_ReportRuntime("incorrect number of arguments to weak_ref_any_alive");
        return;
    }
    if (Value_Kind(&args[0]) != VALUE_ARRAY) {
        Error_ReportRuntime("first argument to weak_ref_any_alive is not an array");
        return;
    }
    ArrayData* array = args[0].arr;
    if (array == nullptr || array->elements == nullptr) {
        Error_ReportRuntime("array passed to weak_ref_any_alive is invalid");
        return;
    }
    int64_t length = array->length;
    int64_t offset = argc >= 2 ? Arg_GetInt32(args, 1) : 0;
    int64_t wanted = argc >= 3 ? Arg_GetInt32(args, 2) : length;
    int64_t n = offset >= 0 ? wanted : wanted + offset;
    int64_t start = offset > 0 ? offset : 0;
    if (start >= length) return;
    int64_t count = start + n < length ? n : length - start;
    if (count <= 0) return;
    bool anyOther = false;
    bool anyAlive = false;
    for (int64_t i = start; i < start + count; ++i) {
        const RValue* e = &array->elements[i];
        if (!IsWeakRefValue(e)) {
            anyOther = true;
        } else if (static_cast<CWeakRef*>(e->obj)->target != nullptr) {
            anyAlive = true;
        }
    }
    if (anyOther) {
        Result_SetUndefined(result);
        return;
    }
    Result_SetBool(result, anyAlive);
}
