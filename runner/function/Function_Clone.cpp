// Invariants:
// - The clone map of a call holds source -> copy for every array record and
//   object copied so far (arrays keyed by their record, structs and methods by
//   the object); nothing else is entered, and it lives only for the call.
// - A copy is entered before its contents are copied, so a cycle that leads
//   back to it finds the copy.
#include "runner/function/Function_Clone.h"

#include <vector>

#include "runner/base/Console.h"
#include "runner/base/HashMap.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"

namespace {

constexpr int32_t kDefaultDepth = 128;
// The deepest a copy goes whatever depth is asked for: the copy and its
// fix-up recurse once a level, and a value nested far deeper (a chain of
// 100,000 arrays) would exhaust the stack. Below it parts are shared, as
// below any depth given.
constexpr int32_t kMaxDepth = 1024;
const int32_t kWhole = static_cast<int32_t>(kIndexWholeValue);

struct CloneCall {
    ZBObjectBase* self;
    PtrHashMap copies;   // source record or object -> its copy
    PtrHashMap made;     // the copies themselves (records and objects)
    PtrHashMap visited;  // arrays (by holder) and objects the fix-up has walked
};

void PlainCopy(RValue* result, const RValue* source) {
    Value_Free(result);
    Value_Copy(result, source);
}

void* CopyOf(CloneCall* call, const void* source) {
    void** found = call->copies.FindValue(const_cast<void*>(source));
    return found != nullptr ? *found : nullptr;
}

void CloneValue(RValue* result, const RValue* source, int32_t depth, CloneCall* call);

// Copies the map variables of source onto copy, each at depth - 1; unset
// variables are skipped and dense slots are not copied.
void CloneMembers(ZBObjectBase* copy, ZBObjectBase* source, int32_t depth, CloneCall* call) {
    VarHashMap* map = source->varMap;
    if (map == nullptr) return;
    std::vector<std::pair<int32_t, RValue*>> members;
    for (int32_t i = 0; i < map->capacity; ++i) {
        if (map->IsUsed(i)) members.emplace_back(map->entries[i].key, map->entries[i].value);
    }
    for (const auto& [id, cell] : members) {
        if (Value_Kind(cell) == VALUE_UNSET) continue;
        RValue member;
        Value_InitUnset(&member);
        member.flags = 0;
        CloneValue(&member, cell, depth - 1, call);
        copy->SetVariable(id, kWhole, &member);
        Value_Free(&member);
        // The copy's member keeps the source member's property bits.
        if (RValue* written = copy->FindVarById(id)) written->flags = cell->flags;
    }
}

void CloneArray(RValue* result, const RValue* source, int32_t depth, CloneCall* call) {
    ArrayData* from = source->arr;
    ArrayData* to = Array_Create();
    if (to->owner == nullptr) to->owner = g_ArrayOwner;
    Value_Free(result);
    result->flags = 0;
    result->kind = VALUE_ARRAY;
    result->arr = to;
    GC_WriteBarrier(RootStack_Top(), to->holder);
    RootHold hold(to->holder);
    call->copies.Insert(from, to);
    call->made.Insert(to, to);
    // From the last element down, so the first write sizes the copy.
    for (int32_t i = from->length - 1; i >= 0; --i) {
        RValue element;
        Value_InitUnset(&element);
        element.flags = 0;
        CloneValue(&element, &from->elements[i], depth - 1, call);
        Array_EnsureSlot(result, &element, call->self, i);
        Value_Free(&element);
    }
}

// The copy of a struct or method object, or null for the kinds that are not
// copied (reported or shallow-copied here).
ZBObjectBase* NewObjectCopy(RValue* result, const RValue* source) {
    ZBObjectBase* object = source->obj;
    switch (object->kind) {
    case OBJECT_KIND_STRUCT: {
        ZBObjectBase* copy = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        Struct_SetupPlain(copy);
        // Constructor statics and methods reached through the prototype stay
        // shared.
        copy->className = object->className;
        copy->prototype = object->prototype;
        GC_WriteBarrier(copy, copy->prototype);
        return copy;
    }
    case OBJECT_KIND_METHOD: {
        auto* from = static_cast<CScriptRef*>(object);
        auto* copy = new CScriptRef();
        copy->className = from->className;
        copy->prototype = from->prototype;
        copy->flags = from->flags & (kObjectFlagExtensible | kObjectFlagConstructor);
        copy->getOwnProperty = from->getOwnProperty;
        copy->deleteProperty = from->deleteProperty;
        copy->defineOwnProperty = from->defineOwnProperty;
        copy->nativeRoutine = from->nativeRoutine;
        copy->script = from->script;
        copy->compiledRoutine = from->compiledRoutine;
        Value_Free(&copy->first);
        Value_CopyInto(&copy->first, &from->first);
        Value_Free(&copy->boundSelf);
        Value_CopyInto(&copy->boundSelf, &from->boundSelf);
        copy->statics = from->statics;
        copy->name = from->name;
        GC_WriteBarrier(copy, copy->prototype);
        GC_WriteBarrier(copy, copy->statics);
        if (Value_Kind(&copy->boundSelf) == VALUE_OBJECT) GC_WriteBarrier(copy, copy->boundSelf.obj);
        return copy;
    }
    case OBJECT_KIND_PROTOTYPE:
        Error_ReportRuntime("variable_clone(): Unable to clone a static structure");
        return nullptr;
    default:
        Console_Printf("variable_clone(): Trying to clone unsupported object type - object will only be shallow copied\n");
        PlainCopy(result, source);
        return nullptr;
    }
}

void CloneObject(RValue* result, const RValue* source, int32_t depth, CloneCall* call) {
    if (source->obj == nullptr) {
        Error_ReportRuntime("variable_clone(): Trying to clone variable of object type but object pointer is null");
        Console_Printf("variable_clone(): Trying to clone unsupported object type - object will only be shallow copied\n");
        PlainCopy(result, source);
        return;
    }
    ZBObjectBase* copy = NewObjectCopy(result, source);
    if (copy == nullptr) return;
    Value_Free(result);
    Value_InitObject(result, copy);
    result->flags = 0;
    GC_WriteBarrier(RootStack_Top(), copy);
    RootHold hold(copy);
    call->copies.Insert(source->obj, copy);
    call->made.Insert(copy, copy);
    CloneMembers(copy, source->obj, depth, call);
}

void CloneValue(RValue* result, const RValue* source, int32_t depth, CloneCall* call) {
    uint32_t kind = Value_Kind(source);
    if ((kind == VALUE_ARRAY || kind == VALUE_OBJECT) && source->ptr != nullptr) {
        if (void* copy = CopyOf(call, source->ptr)) {
            RValue known;
            known.flags = 0;
            known.kind = kind;
            known.ptr = copy;
            PlainCopy(result, &known);
            return;
        }
    }
    if (depth < 0) {
        if (kind != VALUE_UNSET) PlainCopy(result, source);
        return;
    }
    switch (kind) {
    case VALUE_UNSET: Error_ReportRuntime("variable_clone :: argument is unset"); return;
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_PTR:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: PlainCopy(result, source); return;
    case VALUE_ARRAY:
        if (source->arr == nullptr) {
            PlainCopy(result, source);
            return;
        }
        CloneArray(result, source, depth, call);
        return;
    case VALUE_OBJECT: CloneObject(result, source, depth, call); return;
    default: return;  // vec3, vec4, vec44, accessor, null, iterator: nothing is written
    }
}

bool IsMethodValue(const RValue* v) {
    return Value_Kind(v) == VALUE_OBJECT && v->obj != nullptr && v->obj->kind == OBJECT_KIND_METHOD;
}

// Rebinds a method of the copy whose bound self was itself copied.
void RebindMethod(CScriptRef* method, CloneCall* call) {
    call->visited.Insert(method, method);
    if (Value_Kind(&method->boundSelf) != VALUE_OBJECT || method->boundSelf.obj == nullptr) return;
    if (void* copy = CopyOf(call, method->boundSelf.obj)) method->boundSelf.obj = static_cast<ZBObjectBase*>(copy);
    GC_WriteBarrier(method, method->boundSelf.obj);
}

void FixupScriptRefs(const RValue* value, int32_t depth, CloneCall* call);

void FixupElement(RValue* element, int32_t depth, CloneCall* call) {
    if (IsMethodValue(element)) {
        RebindMethod(static_cast<CScriptRef*>(element->obj), call);
    } else {
        FixupScriptRefs(element, depth - 1, call);
    }
}

void FixupScriptRefs(const RValue* value, int32_t depth, CloneCall* call) {
    uint32_t kind = Value_Kind(value);
    if ((kind != VALUE_ARRAY && kind != VALUE_OBJECT) || depth <= 0) return;
    if (kind == VALUE_ARRAY) {
        ArrayData* array = value->arr;
        if (array == nullptr || array->holder == nullptr) {
            Error_ReportRuntime("Fixup_Scriptrefs: NULL array pointer");
            return;
        }
        // Only the copy is rebound: an array shared with the source stays as it is.
        if (call->made.FindValue(array) == nullptr) return;
        if (call->visited.FindValue(array->holder) != nullptr) return;
        call->visited.Insert(array->holder, array->holder);
        for (int32_t i = array->length - 1; i >= 0; --i) FixupElement(&array->elements[i], depth, call);
        return;
    }
    ZBObjectBase* object = value->obj;
    if (object == nullptr) {
        Error_ReportRuntime("Fixup_Scriptrefs: NULL object pointer");
        return;
    }
    // Objects that were shared rather than copied (instances, weak references,
    // ...) belong to the source: their methods keep their binding.
    if (call->made.FindValue(object) == nullptr) return;
    if (call->visited.FindValue(object) != nullptr) return;
    call->visited.Insert(object, object);
    VarHashMap* map = object->varMap;
    if (map == nullptr) return;
    std::vector<RValue*> cells;
    for (int32_t i = 0; i < map->capacity; ++i) {
        if (map->IsUsed(i)) cells.push_back(map->entries[i].value);
    }
    for (RValue* cell : cells) FixupElement(cell, depth, call);
}

}  // namespace

void F_VariableClone(RValue* result, ZBObjectBase* self, ZBObjectBase*, int argc, RValue* args) {
    // Nothing to copy without an argument.
    if (argc < 1) return;
    int32_t depth = kDefaultDepth;
    if (argc >= 2) {
        depth = Arg_GetInt32(args, 1);
        if (depth < 1) depth = 0;
        if (depth > kMaxDepth) depth = kMaxDepth;
    }
    CloneCall call{self, PtrHashMap(64), PtrHashMap(64), PtrHashMap(64)};
    CloneValue(result, &args[0], depth, &call);
    FixupScriptRefs(result, depth, &call);
}
