// Unsetting what earlier tests left on the global object.
#pragma once

#include "runner/base/HashMap.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"

// Unsets every variable of the global object, as in a game that has set no
// global yet. Tests before may have left some there: the debug overlay's
// buttons keep their functions in hidden globals for good, and a global of an
// earlier game stays under an id that a later game gives another name.
inline void UnsetGlobals() {
    VarHashMap* map = g_GlobalObject != nullptr ? g_GlobalObject->varMap : nullptr;
    if (map == nullptr) return;
    for (int32_t i = 0; i < map->capacity; ++i) {
        RValue* cell = map->entries[i].hash != 0 ? map->entries[i].value : nullptr;
        if (cell == nullptr) continue;
        Value_Free(cell);
        Value_InitUnset(cell);
    }
}
