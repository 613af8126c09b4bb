// The variable-read core: reading variable id (with an element index) of an
// object, of an integer target and of the global object's slots; and the
// object name of a target for messages. The reporting routines of
// Code_Variable.cpp rest on these; nothing here reports a failed read itself.
#include <string.h>

#include "runner/base/Scoped.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Instances.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/VM_Exec.h"
#include "runner/code/Variable_BuiltIn.h"

namespace {

// The object's own cell for id (dense slot or map cell), or null. A cell that
// exists is the variable, whatever it holds: an unset one reads as unset and
// hides the prototype chain.
RValue* OwnCell(ZBObjectBase* object, int32_t id) {
    if (object->slots != nullptr && id >= 0 && static_cast<uint32_t>(id) < object->slotCapacity) {
        return &object->slots[id];
    }
    return object->FindVarById(id);
}

bool IsArrayValue(const RValue* v) { return Value_Kind(v) == VALUE_ARRAY; }

// The cell becomes a new empty array, noted by the write barrier of container.
void MakeEmptyArray(RValue* cell, ZBObjectBase* container) {
    Value_Free(cell);
    cell->kind = VALUE_ARRAY;
    cell->arr = Array_Create();
    GC_WriteBarrier(container, reinterpret_cast<ZBObjectBase*>(cell->arr->holder));
}

void SetUnset(RValue* result) {
    Value_Free(result);
    result->flags = 0;
    Value_InitUnset(result);
}

bool IsLive(ZBObjectBase* inst) { return g_Instances.isLive == nullptr || g_Instances.isLive(inst); }

bool FirstLiveVisitor(ZBObjectBase* inst, void* user) {
    if (!IsLive(inst)) return true;
    *static_cast<ZBObjectBase**>(user) = inst;
    return false;
}

typedef void (*ObjectWalk)(int32_t, bool (*)(ZBObjectBase*, void*), void*);

ZBObjectBase* FirstLiveIn(ObjectWalk walk, int32_t objectIndex) {
    ZBObjectBase* found = nullptr;
    if (walk != nullptr) walk(objectIndex, FirstLiveVisitor, &found);
    return found;
}

ZBObjectBase* FirstLiveInRoom() {
    ZBObjectBase* found = nullptr;
    if (g_Instances.forEachInRoom != nullptr) g_Instances.forEachInRoom(FirstLiveVisitor, &found);
    return found;
}

// The first object a target value denotes, as instance iteration visits them:
// an object value itself, self, other, the first live instance of the room, of
// an object (with descendants) or the live instance of an id.
ZBObjectBase* FirstOfTarget(const RValue* target, ZBObjectBase* self, ZBObjectBase* other) {
    uint32_t kind = Value_Kind(target);
    if (kind == VALUE_OBJECT) return target->obj;
    int32_t index;
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL: index = Real_TruncateInt32(target->real); break;
    case VALUE_INT32:
    case VALUE_REF: index = static_cast<int32_t>(target->bits & 0xFFFFFFFFu); break;
    case VALUE_INT64:
        if (target->i64 < INT32_MIN || target->i64 > INT32_MAX) return nullptr;
        index = static_cast<int32_t>(target->i64);
        break;
    default: return nullptr;
    }
    if (index == kTargetSelf) return self;
    if (index == kTargetOther) return other;
    if (index == kTargetAll) return FirstLiveInRoom();
    if (index >= kFirstInstanceId) {
        ZBObjectBase* inst = g_Instances.findById != nullptr ? g_Instances.findById(index) : nullptr;
        return inst != nullptr && IsLive(inst) ? inst : nullptr;
    }
    if (index >= 0) return FirstLiveIn(g_Instances.forEachOfObject, index);
    return nullptr;
}

// Where a read's prototype search starts: the object's prototype, or for an
// object without one the statics of the code entry being interpreted, so that
// interpreted code finds its script's static variables through self.
ZBObjectBase* ChainStart(ZBObjectBase* object) {
    if (object->prototype != nullptr) return object->prototype;
    VMFrameView frame;
    if (!VM_CurrentFrameView(&frame) || frame.code == nullptr) return nullptr;
    return frame.code->statics != object ? frame.code->statics : nullptr;
}

constexpr char kScriptPrefix[] = "kwl_Script_";
constexpr size_t kScriptPrefixLength = sizeof(kScriptPrefix) - 1;
constexpr char kAnonymousStructPrefix[] = "___struct___";

}  // namespace

bool Variable_GetFromObject(ZBObjectBase* object, int32_t id, int32_t arrayIndex, RValue* result, bool writeMode,
                            bool grow) {
    if (object == nullptr) return false;
    if (id >= 0 && id < kBuiltinVarIdLimit && id < g_BuiltinVarCount && object->kind == OBJECT_KIND_INSTANCE) {
        SetUnset(result);
        return g_BuiltinVars[id].getter(object, arrayIndex, result);
    }
    ScopedAssign scope(g_VariableContainer, object);
    RValue* cell = OwnCell(object, id);
    if (cell == nullptr && !writeMode) {
        // Reads fall back on the prototype chain; writes never reach into a
        // prototype (the variable is made on the object itself below).
        for (ZBObjectBase* p = ChainStart(object); p != nullptr; p = p->prototype) {
            RValue* inherited = OwnCell(p, id);
            if (inherited == nullptr) continue;
            g_VariableContainer = p;
            return Array_GetElement(result, inherited, object, arrayIndex, false, grow);
        }
        SetUnset(result);
        return false;
    }
    if (cell == nullptr) {
        cell = object->GetOrCreateVarSlot(id);
        MakeEmptyArray(cell, object);
    }
    return Array_GetElement(result, cell, object, arrayIndex, writeMode, grow);
}

bool Variable_ReadOnTarget(int32_t target, int32_t id, int32_t arrayIndex, RValue* result, bool writeMode, bool grow) {
    g_InstanceNotFound = false;
    ZBObjectBase* inst = nullptr;
    if (target == kTargetAll) {
        inst = FirstLiveInRoom();
    } else if (target >= kFirstInstanceId) {
        inst = g_Instances.findById != nullptr ? g_Instances.findById(target) : nullptr;
        if (inst != nullptr && g_Instances.isNotDestroyed != nullptr && !g_Instances.isNotDestroyed(inst)) {
            inst = nullptr;
        }
    } else if (target >= 0) {
        return Variable_ReadOnObjectIndex(target, id, arrayIndex, result, writeMode, grow);
    }
    if (inst == nullptr) {
        g_InstanceNotFound = true;
        return false;
    }
    return Variable_GetFromObject(inst, id, arrayIndex, result, writeMode, grow);
}

bool Variable_ReadOnObjectIndex(int32_t objectIndex, int32_t id, int32_t arrayIndex, RValue* result, bool writeMode,
                                bool grow) {
    ZBObjectBase* inst = nullptr;
    if (g_Instances.objectExists == nullptr || g_Instances.objectExists(objectIndex)) {
        inst = FirstLiveIn(g_Instances.forEachOfObject, objectIndex);
        if (inst == nullptr) inst = FirstLiveIn(g_Instances.forEachPendingChange, objectIndex);
        if (inst == nullptr) inst = FirstLiveIn(g_Instances.forEachPendingActivation, objectIndex);
    }
    if (inst == nullptr) {
        g_InstanceNotFound = true;
        return false;
    }
    return Variable_GetFromObject(inst, id, arrayIndex, result, writeMode, grow);
}

bool GlobalVar_Get(int32_t slot, int32_t arrayIndex, RValue* result, bool writeMode, bool grow) {
    ZBObjectBase* global = g_GlobalObject;
    if (global == nullptr || global->slots == nullptr || slot < 0 || static_cast<uint32_t>(slot) >= global->slotCapacity) {
        return false;
    }
    RValue* cell = &global->slots[slot];
    if (writeMode && !IsArrayValue(cell)) MakeEmptyArray(cell, global);
    bool read;
    {
        ScopedAssign scope(g_VariableContainer, global);
        read = Array_GetElement(result, cell, global, arrayIndex, writeMode, grow);
    }
    g_VariableContainer = nullptr;
    if (Value_Kind(result) == VALUE_UNSET) {
        // A global never assigned that bears a built-in routine's name reads as
        // that routine, so it can be passed around and called like a script.
        // The method is made as every other one is: it hangs from the shared
        // "[[Method]]" prototype, which gives its text form and its members.
        const char* name = Variable_GetGlobalName(slot);
        int32_t function = -1;
        if (name != nullptr && Function_FindIdByName(name, &function) && function >= 0 && function < Builtin_Count() &&
            Value_MakeFunctionMethod(result, function)) {
            return true;
        }
    }
    return read;
}

void GlobalVar_Set(int32_t slot, int32_t arrayIndex, RValue* value) {
    ZBObjectBase* global = g_GlobalObject;
    if (global == nullptr || global->slots == nullptr || slot < 0 || static_cast<uint32_t>(slot) >= global->slotCapacity) {
        return;
    }
    RootStack_Push(global);
    struct PopOnExit {
        ~PopOnExit() { RootStack_Pop(1); }
    } pop;
    RValue* cell = &global->slots[slot];
    bool wasUnset = Value_Kind(cell) == VALUE_UNSET;
    uint32_t flags = cell->flags;
    Value_SetArrayElement(cell, value, global, arrayIndex);
    cell->flags = wasUnset ? kPropertyPut : flags;
}

const char* Target_GetObjectName(const RValue* target, ZBObjectBase* self, ZBObjectBase* other) {
    g_InstanceNotFound = false;
    ZBObjectBase* object = FirstOfTarget(target, self, other);
    const char* name = nullptr;
    if (object != nullptr) {
        switch (object->kind) {
        case OBJECT_KIND_INSTANCE:
            if (g_Instances.objectName != nullptr && g_Instances.objectIndex != nullptr) {
                name = g_Instances.objectName(g_Instances.objectIndex(object));
            }
            break;
        case OBJECT_KIND_PROPERTY_PAIR: name = "accessor"; break;
        case OBJECT_KIND_METHOD: name = "function"; break;
        default:
            name = object->className;
            if (name == nullptr) break;
            if (strncmp(name, kAnonymousStructPrefix, sizeof(kAnonymousStructPrefix) - 1) == 0) {
                name = "struct";
            } else if (strncmp(name, kScriptPrefix, kScriptPrefixLength) == 0) {
                name += kScriptPrefixLength;
            }
        }
    }
    if (name == nullptr) {
        g_InstanceNotFound = true;
        return "<unknown_object>";
    }
    return name;
}
