/*
 * Builds property accessor objects and routes the reads and writes of a slot through them.
 * Creation stores a target, a getter and a setter as raw pointers under fixed ids. A read or write
 * first tests whether the slot holds such an object; if not, it is a plain assignment. Otherwise
 * the stored routine is called with the stored target, or the caller's self when that is null, as
 * both of its object arguments. With no routine or no target object to use, an error is reported
 * instead.
 */
#include "runner/code/Code_Accessor.h"

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Property.h"
#include "runner/code/Code_Value.h"

// An accessor object keeps its target, getter and setter as pointer members
// with these ids, in its own map (it has no dense slot array).
namespace {

constexpr int32_t kAccessorTargetId = 0;
constexpr int32_t kAccessorGetterId = 1;
constexpr int32_t kAccessorSetterId = 2;
constexpr uint32_t kAccessorMemberCount = 3;

// The accessor object a slot holds, or null: only a whole kind word of 6
// pointing at an object of kind 4 is one.
ZBObjectBase* AccessorIn(const RValue* slot) {
    if (slot->kind != VALUE_OBJECT || slot->obj == nullptr) return nullptr;
    return slot->obj->kind == OBJECT_KIND_ACCESSOR ? slot->obj : nullptr;
}

// A missing member and a stored null both come back as null, so callers need one test for the two
// cases.
void* PointerMember(ZBObjectBase* accessor, int32_t id) {
    RValue* cell = accessor->FindVarById(id);
    return cell != nullptr ? cell->ptr : nullptr;
}

void InitIndex(RValue* v, int64_t index) {
    v->flags = 0;
    Value_InitInt64(v, index);
}

void SetPointerMember(ZBObjectBase* accessor, int32_t id, void* pointer) {
    RValue* cell = accessor->GetOrCreateVarById(id);
    // Release the old contents while kind still describes them; the next lines overwrite it.
    Value_Free(cell);
    cell->kind = VALUE_PTR;
    cell->flags = 0;
    cell->ptr = pointer;
}

}  // namespace

// A null target binds late, to the self of each access. A null getter or setter is accepted here
// and reported only when a read or write needs it.
ZBObjectBase* Accessor_Create(void* target, BuiltinRoutine getter, BuiltinRoutine setter) {
    ZBObjectBase* accessor = ZBObjectBase_Alloc(kAccessorMemberCount, VALUE_UNSET, OBJECT_KIND_ACCESSOR, false);
    accessor->prototype = nullptr;
    GC_WriteBarrier(accessor, Object_GetRootPrototype());
    accessor->flags |= kObjectFlagExtensible;
    accessor->className = "Property";
    accessor->getOwnProperty = Object_GetOwnProperty;
    accessor->defineOwnProperty = Object_DefineOwnProperty;
    accessor->deleteProperty = Object_DeleteProperty;
    SetPointerMember(accessor, kAccessorTargetId, target);
    SetPointerMember(accessor, kAccessorGetterId, reinterpret_cast<void*>(getter));
    SetPointerMember(accessor, kAccessorSetterId, reinterpret_cast<void*>(setter));
    return accessor;
}

// When the target is a shared prototype, the getter is not run and result keeps what it held.
void Accessor_GetValue(RValue* result, RValue* slot, ZBObjectBase* self, int64_t index) {
    ZBObjectBase* accessor = AccessorIn(slot);
    if (accessor == nullptr) {
        Value_Assign(result, slot);
        return;
    }
    auto getter = reinterpret_cast<BuiltinRoutine>(PointerMember(accessor, kAccessorGetterId));
    if (getter == nullptr) {
        Error_ReportRuntime("Unable to get property");
        return;
    }
    auto* target = static_cast<ZBObjectBase*>(PointerMember(accessor, kAccessorTargetId));
    if (target == nullptr) target = self;
    if (target == nullptr) {
        Error_ReportRuntime("Dynamically bound property called with NULL self");
        return;
    }
    // A shared prototype only describes the members; it has no values to read.
    if (target->kind == OBJECT_KIND_PROTOTYPE) return;
    RValue argument;
    InitIndex(&argument, index);
    getter(result, target, target, 1, &argument);
    switch (Value_Kind(result)) {
    case VALUE_ARRAY:
        // The collector tracks an array through its holder, so the barrier takes the holder and
        // not the record.
        if (result->arr != nullptr) GC_WriteBarrier(RootStack_Top(), result->arr->holder);
        break;
    case VALUE_OBJECT:
    case VALUE_ACCESSOR: GC_WriteBarrier(RootStack_Top(), result->obj); break;
    default: break;
    }
}

void Accessor_SetValue(RValue* slot, RValue* source, ZBObjectBase* self, int64_t index) {
    ZBObjectBase* accessor = AccessorIn(slot);
    if (accessor == nullptr) {
        Value_Assign(slot, source);
        return;
    }
    RValue* targetCell = accessor->FindVarById(kAccessorTargetId);
    RValue* setterCell = accessor->FindVarById(kAccessorSetterId);
    // A missing member ends the write silently, whereas a null setter is reported below.
    if (targetCell == nullptr || setterCell == nullptr) return;
    auto setter = reinterpret_cast<BuiltinRoutine>(setterCell->ptr);
    if (setter == nullptr) {
        Error_ReportRuntime("Unable to set property");
        return;
    }
    auto* target = static_cast<ZBObjectBase*>(targetCell->ptr);
    if (target == nullptr) target = self;
    if (target == nullptr) {
        Error_ReportRuntime("Dynamically bound property called with NULL self");
        return;
    }
    // The setter sees one argument, the new value (borrowed, not owned), and
    // may read the index right after it.
    RValue arguments[2];
    arguments[0] = *source;
    // Writing value v to element 3 passes {v, 3} with a count of 1.
    InitIndex(&arguments[1], index);
    RValue scratch;
    scratch.flags = 0;
    // Scratch starts as a real 0 so that it can be freed even if the setter stores no result.
    Value_InitReal(&scratch, 0.0);
    setter(&scratch, target, target, 1, arguments);
    Value_Free(&scratch);
}
