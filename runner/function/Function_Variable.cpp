// Invariants:
// - The global object keeps the compiled code's globals in its dense slots,
//   indexed by global slot (not by variable id); every other variable of any
//   object lives in its id-keyed map. So on the global object a name is looked
//   up as a global slot first, and built-in ids (below 100000) never index its
//   dense slots.
// - Reads and exists checks never add a name; sets and variable_get_hash do.
#include "runner/function/Function_Variable.h"

#include <string.h>

#include <vector>

#include "runner/base/HashMap.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Cells.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Instances.h"
#include "runner/code/Code_Internal.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/function/Function_Clone.h"

namespace {

const int32_t kWhole = static_cast<int32_t>(kIndexWholeValue);
constexpr char kDisposeName[] = "@@Dispose@@";
constexpr char kFunctionClass[] = "Function";

// An unset result (nothing was found) reads as undefined.
void UnsetToUndefined(RValue* result) {
    if (Value_Kind(result) == VALUE_UNSET) Result_SetUndefined(result);
}

// The object argument 0 names: an object value itself, else the first
// instance (or struct) its integer target gives.
ZBObjectBase* TargetOf(ZBObjectBase* self, ZBObjectBase* other, RValue* args) {
    if (Value_Kind(&args[0]) == VALUE_OBJECT) return args[0].obj;
    RValue target;
    Value_InitReal(&target, Arg_GetInt32(args, 0));
    return Instance_FromTarget(self, other, &target);
}

// The global slot of a variable id, or -1 when no compiled global has its name.
int32_t GlobalSlotOf(int32_t id) {
    if (id < kFirstScriptVariableId) return -1;
    return Variable_FindGlobalSlot(Variable_GetName(id));
}

// Whether a struct or one of its prototypes has a slot for id (an object that
// keeps a dense slot array has one for every id).
bool StructHolds(ZBObjectBase* object, int32_t id) {
    for (ZBObjectBase* p = object; p != nullptr; p = p->prototype) {
        if (p->slots != nullptr && static_cast<uint32_t>(id) < p->slotCapacity) return true;
        if (p->FindVarById(id) != nullptr) return true;
    }
    return false;
}

// The id a built-in variable's name stands for on target. On an instance (and
// on the global object) it is the built-in id. A struct has no built-in
// variables: there the built-in id is only another member id (the one
// compiled code uses), and a struct that the runtime filled by name holds the
// member under the name's member id instead. The name then means the id the
// struct holds: the built-in one when it holds both or neither.
int32_t IdOfBuiltinName(ZBObjectBase* target, const char* name, int32_t builtinId) {
    if (target == nullptr || target->kind == OBJECT_KIND_INSTANCE || target == g_GlobalObject) return builtinId;
    const int32_t member = Variable_FindNameId(name);
    if (member < 0 || member == builtinId || StructHolds(target, builtinId) || !StructHolds(target, member)) {
        return builtinId;
    }
    return member;
}

// The id of a name for reads: the built-in table first, else the member-name
// map; -1 when the name has none. Never adds. A built-in name that also got a
// member id (a runtime struct key of the same spelling) still means the
// built-in variable, as it does in compiled code, whose ids are fixed at load.
int32_t FindId(ZBObjectBase* target, const char* name) {
    int32_t id = Variable_FindIdByName(name);
    return id >= 0 ? IdOfBuiltinName(target, name, id) : Variable_FindMemberId(target, name);
}

// The id of a name for writes: as FindId, adding the name when it has none.
int32_t GetId(ZBObjectBase* target, const char* name) {
    int32_t id = Variable_FindIdByName(name);
    return id >= 0 ? IdOfBuiltinName(target, name, id) : Variable_GetMemberId(target, name);
}

// Reads id of target into result (unset when not found); false when nothing
// was read.
bool ReadById(ZBObjectBase* target, int32_t id, RValue* result) {
    Value_Free(result);
    Value_InitUnset(result);
    if (target == nullptr || id < 0) return false;
    if (target == g_GlobalObject) {
        int32_t slot = GlobalSlotOf(id);
        if (slot >= 0) return GlobalVar_Get(slot, kWhole, result, false, false);
        if (id < kFirstScriptVariableId) return false;
    }
    return Variable_GetFromObject(target, id, kWhole, result, false, false);
}

// Writes value under id on target: built-in setters on instances, the global
// slot of a compiled global, else the object's own variable.
void WriteById(ZBObjectBase* target, int32_t id, RValue* value) {
    if (target == nullptr || id < 0) return;
    if (target == g_GlobalObject) {
        int32_t slot = GlobalSlotOf(id);
        if (slot >= 0) {
            GlobalVar_Set(slot, kWhole, value);
            return;
        }
        // Built-in ids are no variables of the global object.
        if (id < kFirstScriptVariableId) return;
    }
    target->SetVariable(id, kWhole, value);
}

// True when one object has id: on an instance and on the global object a read
// that finds a set value; on any other object a slot on it or its prototypes.
bool HasVariable(ZBObjectBase* object, int32_t id) {
    if (object == nullptr || id < 0) return false;
    if (object->kind == OBJECT_KIND_INSTANCE || object == g_GlobalObject) {
        TempValue read;
        return ReadById(object, id, &read.v) && Value_Kind(&read.v) != VALUE_UNSET;
    }
    return StructHolds(object, id);
}

bool IsLiveInstance(ZBObjectBase* object) {
    if (object->kind != OBJECT_KIND_INSTANCE || g_Instances.isLive == nullptr) return true;
    return g_Instances.isLive(object);
}

struct ExistsSearch {
    int32_t id;
    bool found;
};

bool VisitExists(ZBObjectBase* inst, void* user) {
    auto* search = static_cast<ExistsSearch*>(user);
    if (IsLiveInstance(inst) && HasVariable(inst, search->id)) search->found = true;
    return !search->found;
}

// struct_exists on argument 0: an object value is asked directly; an integer
// target has every instance it names asked in turn.
bool ExistsOnTarget(ZBObjectBase* self, ZBObjectBase* other, RValue* args, int32_t id) {
    if (Value_Kind(&args[0]) == VALUE_OBJECT) return HasVariable(args[0].obj, id);
    int32_t target = Arg_GetInt32(args, 0);
    if (id < 0) return false;
    ExistsSearch search{id, false};
    switch (target) {
    case kTargetSelf: return self != nullptr && IsLiveInstance(self) && HasVariable(self, id);
    case kTargetOther: return other != nullptr && IsLiveInstance(other) && HasVariable(other, id);
    case kTargetGlobal: return HasVariable(g_GlobalObject, id);
    case kTargetAll:
        if (g_Instances.forEachInRoom != nullptr) g_Instances.forEachInRoom(VisitExists, &search);
        return search.found;
    default: break;
    }
    if (target >= kFirstInstanceId) {
        ZBObjectBase* inst = g_Instances.findById != nullptr ? g_Instances.findById(target) : nullptr;
        return inst != nullptr && IsLiveInstance(inst) && HasVariable(inst, id);
    }
    if (target >= 0 && g_Instances.forEachOfObject != nullptr) g_Instances.forEachOfObject(target, VisitExists, &search);
    return search.found;
}

// Reports a name the set routines refuse; the write goes ahead when the report
// returns.
void CheckSetName(const char* name, const char* emptyMessage) {
    if (name[0] == '@' && name[1] == '@') {
        Error_ReportRuntime("illegal to use internal names (names that start with @@)");
    } else if (name[0] == '\0') {
        Error_ReportRuntime("%s", emptyMessage);
    }
}

// Removes the map entry of id from target; false when there was none.
bool RemoveEntry(ZBObjectBase* target, int32_t id) {
    if (target->varMap == nullptr || id < 0) return false;
    RValue** found = target->varMap->FindValue(id);
    if (found == nullptr) return false;
    RValue* cell = *found;
    target->varMap->Remove(id);
    Value_Free(cell);
    Value_InitUndefined(cell);
    ValueSlot_Free(cell, nullptr);
    return true;
}

void RemoveByName(ZBObjectBase* target, const char* name) {
    if (target == nullptr || target->varMap == nullptr) return;
    int32_t id = FindId(target, name);
    if (id < 0) return;
    if (RemoveEntry(target, id)) return;
    // A name with both a built-in id and a member id: the member id.
    int32_t alternative = Variable_FindMemberId(target, name);
    if (alternative >= 0 && alternative != id) RemoveEntry(target, alternative);
}

// The ids of target's map entries in slot order.
std::vector<int32_t> MapIds(ZBObjectBase* target) {
    std::vector<int32_t> ids;
    VarHashMap* map = target->varMap;
    if (map == nullptr) return ids;
    for (int32_t i = 0; i < map->capacity; ++i) {
        if (map->IsUsed(i)) ids.push_back(map->entries[i].key);
    }
    return ids;
}

// Writes value into target's own slot for id (made when missing), as the set
// forms that bypass setters do.
RValue* DirectSlot(ZBObjectBase* target, int32_t id) { return target->GetOrCreateVarSlot(id); }

}  // namespace

#define ROUTINE(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)

ROUTINE(F_StructGet) {
    ZBObjectBase* target = TargetOf(self, other, args);
    const char* name = Arg_GetString(args, 1);
    ReadById(target, target != nullptr ? FindId(target, name) : -1, result);
    UnsetToUndefined(result);
}

ROUTINE(F_StructGetFromHash) {
    ZBObjectBase* target = TargetOf(self, other, args);
    ReadById(target, Arg_GetInt32(args, 1), result);
    UnsetToUndefined(result);
}

ROUTINE(F_StructSet) {
    ZBObjectBase* target = TargetOf(self, other, args);
    const char* name = Arg_GetString(args, 1);
    CheckSetName(name, "variable_struct_set: illegal to use empty names");
    if (target == nullptr) return;
    WriteById(target, GetId(target, name), &args[2]);
}

ROUTINE(F_StructSetFromHash) {
    ZBObjectBase* target = TargetOf(self, other, args);
    WriteById(target, Arg_GetInt32(args, 1), &args[2]);
}

// The set-pre and set-post forms: post gives the old value, pre the new one.
namespace {
void SetPrePost(RValue* result, ZBObjectBase* self, ZBObjectBase* other, RValue* args, bool post) {
    ZBObjectBase* target = TargetOf(self, other, args);
    const char* name = Arg_GetString(args, 1);
    CheckSetName(name, post ? "variable_struct_set: illegal to use empty names" : "illegal to use empty names");
    if (target == nullptr) return;
    int32_t id = GetId(target, name);
    if (target != g_GlobalObject && id >= kFirstScriptVariableId) {
        RootHold hold(target);
        RValue* cell = DirectSlot(target, id);
        if (post) {
            Value_Free(result);
            Value_Copy(result, cell);
            UnsetToUndefined(result);
        }
        Value_SetArrayElement(cell, &args[2], target, kWhole);
    } else {
        if (post) {
            ReadById(target, id, result);
            UnsetToUndefined(result);
        }
        WriteById(target, id, &args[2]);
    }
    if (!post) {
        Value_Free(result);
        Value_Copy(result, &args[2]);
    }
}

}  // namespace

ROUTINE(F_StructSetPre) { SetPrePost(result, self, other, args, false); }
ROUTINE(F_StructSetPost) { SetPrePost(result, self, other, args, true); }

ROUTINE(F_StructExists) {
    Result_SetBool(result, false);
    const char* name = Arg_GetString(args, 1);
    ZBObjectBase* object = Value_Kind(&args[0]) == VALUE_OBJECT ? args[0].obj : nullptr;
    Result_SetBool(result, ExistsOnTarget(self, other, args, FindId(object, name)));
}

ROUTINE(F_StructExistsFromHash) {
    Result_SetBool(result, false);
    Result_SetBool(result, ExistsOnTarget(self, other, args, Arg_GetInt32(args, 1)));
}

ROUTINE(F_StructRemove) {
    ZBObjectBase* target = TargetOf(self, other, args);
    RemoveByName(target, Arg_GetString(args, 1));
}

ROUTINE(F_StructRemoveFromHash) {
    ZBObjectBase* target = TargetOf(self, other, args);
    int32_t id = Arg_GetInt32(args, 1);
    if (target != nullptr) RemoveEntry(target, id);
}

ROUTINE(F_StructGetNames) {
    ZBObjectBase* target = TargetOf(self, other, args);
    Value_Free(result);
    result->flags = 0;
    result->kind = VALUE_ARRAY;
    result->arr = Array_Create();
    GC_WriteBarrier(RootStack_Top(), result->arr->holder);
    if (target == nullptr) return;
    int32_t next = 0;
    for (int32_t id : MapIds(target)) {
        const char* name = Variable_GetName(id);
        if (name == nullptr || (name[0] == '<' && name[1] == 'u')) continue;
        RValue text;
        Value_InitString(&text, name);
        text.flags = 0;
        Value_SetArrayElement(result, &text, nullptr, next++);
        Value_Free(&text);
    }
}

ROUTINE(F_StructNamesCount) {
    ZBObjectBase* target = TargetOf(self, other, args);
    if (target == nullptr) {
        Result_SetReal(result, -1);
        return;
    }
    Result_SetReal(result, target->varMap != nullptr ? target->varMap->count : 0);
}

ROUTINE(F_StructForeach) {
    Result_SetUndefined(result);
    if (args[0].kind != VALUE_OBJECT) {
        Error_ReportRuntime("struct_foreach :: argument 0 should be of type struct");
        return;
    }
    ZBObjectBase* s = args[0].obj;
    RValue* function = Arg_GetMethod(args, 1, self, other);
    if (function == nullptr) return;
    TempValue method;
    Value_Copy(&method.v, function);
    if (s == nullptr) return;
    RootHold hold(s);
    // The ids are taken first and each member looked up again before its
    // call: a callback that adds or removes members changes the map under
    // the walk. Each value goes to the function as a counted copy, so a
    // callback that removes the member leaves its argument intact.
    for (int32_t id : MapIds(s)) {
        RValue* cell = s->FindVarById(id);
        if (cell == nullptr) continue;
        RValue callArgs[2];
        Value_InitString(&callArgs[0], Variable_GetName(id));
        callArgs[0].flags = 0;
        Value_CopyInto(&callArgs[1], cell);
        struct Release {
            RValue* v;
            ~Release() {
                Value_Free(&v[0]);
                Value_Free(&v[1]);
            }
        } release{callArgs};
        TempValue ignored;
        Method_InvokeBound(self, other, &ignored.v, &method.v, 2, callArgs);
    }
}

ROUTINE(F_VariableGetHash) {
    const char* name = Arg_GetString(args, 0);
    Result_SetReal(result, strcmp(name, kDisposeName) == 0 ? -1 : Variable_GetMemberId(nullptr, name));
}

ROUTINE(F_VariableGlobalExists) {
    Result_SetBool(result, HasVariable(g_GlobalObject, FindId(g_GlobalObject, Arg_GetString(args, 0))));
}

ROUTINE(F_VariableGlobalGet) {
    ReadById(g_GlobalObject, FindId(g_GlobalObject, Arg_GetString(args, 0)), result);
    UnsetToUndefined(result);
}

ROUTINE(F_VariableGlobalSet) {
    if (g_GlobalObject == nullptr) return;
    WriteById(g_GlobalObject, GetId(g_GlobalObject, Arg_GetString(args, 0)), &args[1]);
}

ROUTINE(F_StaticGet) {
    const RValue* x = &args[0];
    ZBObjectBase* found = nullptr;
    if (x->kind == VALUE_OBJECT && x->obj != nullptr && x->obj->kind != OBJECT_KIND_INSTANCE) {
        ZBObjectBase* object = x->obj;
        // Every method gives its own statics, an unnamed one included: the
        // shared method prototype is no static struct of any function, and
        // handing it out would let game code write into what every method
        // shares.
        bool isMethod = object->kind == OBJECT_KIND_METHOD &&
                        (object->className == nullptr || strcmp(object->className, kFunctionClass) != 0);
        found = isMethod ? static_cast<CScriptRef*>(object)->statics : object->prototype;
    } else {
        found = Script_GetStatics(Arg_GetInt32(args, 0));
    }
    if (found == nullptr) {
        Result_SetUndefined(result);
        return;
    }
    Value_Free(result);
    Value_InitObject(result, found);
    result->flags = 0;
}

ROUTINE(F_StaticSet) {
    ZBObjectBase* s = Arg_GetStruct(args, 0);
    ZBObjectBase* statics = Arg_GetStruct(args, 1);
    // A refused argument changes nothing.
    if (s == nullptr || statics == nullptr) return;
    for (ZBObjectBase* p = statics; p != nullptr; p = p->prototype) {
        if (p == s) {
            Error_ReportRuntime("static_set :: infinite loop detected, unable to set");
            return;
        }
    }
    s->prototype = statics;
    GC_WriteBarrier(s, statics);
}

#undef ROUTINE

void Struct_SetVariable(ZBObjectBase* self, ZBObjectBase* other, RValue* target, RValue* name, RValue* value) {
    RValue args[3] = {*target, *name, *value};  // borrowed, as a built-in's arguments are
    TempValue result;
    F_StructSet(&result.v, self, other, 3, args);
}

void Struct_RemoveVariable(ZBObjectBase* self, ZBObjectBase* other, RValue* target, RValue* name) {
    RValue args[2] = {*target, *name};
    TempValue result;
    F_StructRemove(&result.v, self, other, 2, args);
}

void Result_SetReal(RValue* result, double d) {
    Value_Free(result);
    result->flags = 0;
    Value_InitReal(result, d);
}

void Result_SetBool(RValue* result, bool b) {
    Value_Free(result);
    result->flags = 0;
    Value_InitBool(result, b ? 1 : 0);
}

void Result_SetUndefined(RValue* result) {
    Value_Free(result);
    result->flags = 0;
    Value_InitUndefined(result);
}
