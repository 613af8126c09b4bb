#include "runner/code/Code_Accessor.h"

#include "runner/code/Code_Value.h"

// Plain-value behaviour; accessor objects are handled once the object layer
// makes them.
ZBObjectBase* Accessor_Create(void*, BuiltinRoutine, BuiltinRoutine) { return nullptr; }

void Accessor_GetValue(RValue* result, RValue* slot, ZBObjectBase*, int64_t) {
    Value_Free(result);
    Value_Copy(result, slot);
}

void Accessor_SetValue(RValue* slot, RValue* source, ZBObjectBase*, int64_t) {
    if (slot == source) return;
    Value_Free(slot);
    Value_Copy(slot, source);
}
