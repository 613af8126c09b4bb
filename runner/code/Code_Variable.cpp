// Variable names and variable access on targets.
//
// Invariants:
// - position k of the variable-name table holds the name of id 100000 + k, or
//   null for a position no name was given; count is one past the highest
//   position in use and never exceeds capacity;
// - every key of the variable-name map is the map's own copy (freed when the
//   entry is replaced or the map is destroyed);
// - the tables only grow until the next Variable_InitTables.
#include "runner/code/Code_Variable.h"

#include <string.h>

#include <string_view>
#include <unordered_map>
#include <vector>

#include "runner/base/HashMap.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Instances.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/code/VM_Exec.h"

bool g_InstanceNotFound = false;

const char* Variable_SetFailDetail() { return "No error"; }

// ---- name tables ----

namespace {

// Room the tables start with when the compiled code gives no count: enough for
// a small game's names before the first growth.
constexpr int32_t kDefaultGlobalCount = 64;
constexpr int32_t kDefaultNameCount = 256;
// The first code format whose variable ids index the variable-name table;
// older packages number their names through the legacy table.
constexpr int32_t kCodeFormatNameTable = 15;
constexpr int32_t kNameMapFirstCapacity = 8;

struct NameTable {
    char** names;      // capacity entries; null for an unnamed position
    int32_t count;     // one past the highest position in use
    int32_t capacity;  // entries allocated
};

NameTable g_names;    // the variable-name table: position k is id 100000 + k
NameTable g_globals;  // names of the compiled code's globals, in slot order
NameTable g_legacy;   // names of older code formats: position k is id 100000 + k
VarNameMap* g_nameMap = nullptr;
int32_t g_codeFormat = kCodeFormatNameTable;

// The map owns its keys (copies of the names): a replaced key is freed.
void FreeMapKey(const char** key, VarNameMap::Element*) { Memory_Free(const_cast<char*>(*key), 0); }

VarNameMap* NameMap() {
    if (g_nameMap == nullptr) {
        g_nameMap = new VarNameMap(kNameMapFirstCapacity);
        g_nameMap->entryHook = FreeMapKey;
    }
    return g_nameMap;
}

int32_t NameMapFind(const char* name) { return g_nameMap ? g_nameMap->FindId(name) : -1; }

void Table_Free(NameTable* table) {
    for (int32_t i = 0; i < table->count; ++i) Memory_Free(table->names[i], 0);
    Memory_Free(table->names, 0);
    *table = NameTable{};
}

// Grows the table to hold at least `needed` entries: by half again each time,
// or straight to `needed` when that is more.
void Table_Reserve(NameTable* table, int32_t needed) {
    if (needed <= table->capacity) return;
    int32_t grown = static_cast<int32_t>((static_cast<int64_t>(table->capacity) * 3 + 2) / 2);
    int32_t capacity = grown > needed ? grown : needed;
    auto* names = static_cast<char**>(Memory_Alloc(sizeof(char*) * static_cast<size_t>(capacity), __FILE__, __LINE__, true));
    if (table->names != nullptr) {
        memcpy(names, table->names, sizeof(char*) * static_cast<size_t>(table->count));
        Memory_Free(table->names, 0);
    }
    table->names = names;
    table->capacity = capacity;
}

// Stores a copy of name at position (growing the table), replacing what was there.
void Table_Put(NameTable* table, int32_t position, const char* name) {
    Table_Reserve(table, position + 1);
    Memory_Free(table->names[position], 0);
    table->names[position] = String_Duplicate(name);
    if (table->count < position + 1) table->count = position + 1;
}

int32_t Table_Find(const NameTable* table, const char* name) {
    for (int32_t i = 0; i < table->count; ++i) {
        if (table->names[i] != nullptr && strcmp(table->names[i], name) == 0) return i;
    }
    return -1;
}

// Global slot by name, made on the first look-up and kept up to date as
// globals are added; its keys point at the names in g_globals. The first slot
// of a name keeps it, as a scan from slot 0 would find.
std::unordered_map<std::string_view, int32_t>* g_globalSlots = nullptr;

int32_t GlobalSlotFind(const char* name) {
    if (g_globalSlots == nullptr) {
        g_globalSlots = new std::unordered_map<std::string_view, int32_t>();
        g_globalSlots->reserve(static_cast<size_t>(g_globals.count));
        for (int32_t i = 0; i < g_globals.count; ++i) {
            if (g_globals.names[i] != nullptr) g_globalSlots->emplace(g_globals.names[i], i);
        }
    }
    auto it = g_globalSlots->find(name);
    return it != g_globalSlots->end() ? it->second : -1;
}

// The variable-name table and the legacy table name the same ids: which one
// Variable_GetName reads depends on the package's code format, so every name
// is stored in both, at one position past the end of either. A name added at
// run time is then found under an older format too, and no position names two
// different variables.
int32_t NextFreePosition() { return g_names.count > g_legacy.count ? g_names.count : g_legacy.count; }

// Appends name to both tables and maps it to its new id.
int32_t AddNewName(const char* name) {
    int32_t position = NextFreePosition();
    Table_Put(&g_names, position, name);
    Table_Put(&g_legacy, position, name);
    int32_t id = kFirstScriptVariableId + position;
    NameMap()->Insert(String_Duplicate(name), id);
    return id;
}

}  // namespace

void Variable_InitTables(int32_t globalCount, int32_t nameCount) {
    Variable_FreeTables();
    // The shared method prototype keeps its "toString" under an id of the
    // names just emptied: the next method value makes it anew.
    FunctionPrototype_Forget();
    Table_Reserve(&g_globals, globalCount >= 1 ? globalCount : kDefaultGlobalCount);
    Table_Reserve(&g_names, nameCount >= 1 ? nameCount : kDefaultNameCount);
    NameMap();
}

void Variable_FreeTables() {
    Table_Free(&g_names);
    Table_Free(&g_globals);
    delete g_globalSlots;
    g_globalSlots = nullptr;
    Table_Free(&g_legacy);
    if (g_nameMap != nullptr) {
        for (int32_t i = 0; i < g_nameMap->capacity; ++i) {
            if (g_nameMap->IsUsed(i)) Memory_Free(const_cast<char*>(g_nameMap->entries[i].key), 0);
        }
        delete g_nameMap;
        g_nameMap = nullptr;
    }
}

// The loader sizes the table for every name it adds, but a descriptor with
// more names than it declares must not write past the table: it grows instead.
int32_t Variable_FindOrAdd(const char* name) {
    if (name == nullptr) return -1;
    int32_t global = GlobalSlotFind(name);
    if (global >= 0) return global;
    int32_t id = NameMapFind(name);
    if (id >= 0) return id;
    id = Variable_FindIdByName(name);
    if (id >= 0) return id;
    return AddNewName(name);
}

int32_t Variable_AddGlobal(const char* name) {
    if (name == nullptr) return -1;
    int32_t id = Variable_FindOrAdd(name);
    const int32_t slot = g_globals.count;
    Table_Put(&g_globals, slot, name);
    if (g_globalSlots != nullptr) g_globalSlots->emplace(g_globals.names[slot], slot);
    return id;
}

int32_t Variable_FindOrAddLegacy(const char* name) {
    if (name == nullptr) return -1;
    int32_t id = Variable_FindIdByName(name);
    if (id >= 0) return id;
    int32_t position = Table_Find(&g_legacy, name);
    if (position >= 0) return kFirstScriptVariableId + position;
    // Entered in the map as well, so a later lookup of the same name by
    // Variable_GetMemberId answers this id instead of adding a second one.
    return AddNewName(name);
}

void Variable_SetCodeFormat(int32_t version) { g_codeFormat = version; }

int32_t Variable_GetMemberId(ZBObjectBase*, const char* name) {
    if (name == nullptr) return -1;
    int32_t id = NameMapFind(name);
    if (id >= 0) return id;
    return AddNewName(name);
}

int32_t Variable_FindMemberId(ZBObjectBase*, const char* name) {
    int32_t id = NameMapFind(name);
    if (id >= 0) return id;
    return Variable_FindIdByName(name);
}

int32_t Variable_FindNameId(const char* name) { return NameMapFind(name); }

int32_t Variable_FindIdOfKind(const char* name, int32_t kind) {
    int32_t id = Variable_FindIdByName(name);
    if (id >= 0) return id;
    if (kind == 0 || kind == 1 || kind == 2 || kind == 4) return NameMapFind(name);
    return -1;
}

const char* Variable_GetName(int32_t id) {
    if (id < kFirstScriptVariableId) return BuiltinVar_GetName(id);
    int32_t position = id - kFirstScriptVariableId;
    const NameTable& table = g_codeFormat >= kCodeFormatNameTable ? g_names : g_legacy;
    if (position < table.count && table.names[position] != nullptr) return table.names[position];
    return "<unknown variable>";
}

int32_t Variable_NameCount() { return g_names.count; }

const char* Variable_NameAt(int32_t position) {
    if (position < 0 || position >= g_names.count) return nullptr;
    return g_names.names[position];
}

int32_t Variable_FindGlobalSlot(const char* name) { return name != nullptr ? GlobalSlotFind(name) : -1; }

const char* Variable_GetGlobalName(int32_t slot) {
    if (slot < 0 || slot >= g_globals.count) return nullptr;
    return g_globals.names[slot];
}

// ---- the instance directory ----

namespace {

bool IsLive(ZBObjectBase* inst) { return g_Instances.isLive == nullptr || g_Instances.isLive(inst); }
bool IsNotDestroyed(ZBObjectBase* inst) {
    return g_Instances.isNotDestroyed == nullptr || g_Instances.isNotDestroyed(inst);
}
bool HasRoom() { return g_Instances.hasRoom != nullptr && g_Instances.hasRoom(); }

ZBObjectBase* FindById(int32_t id) { return g_Instances.findById != nullptr ? g_Instances.findById(id) : nullptr; }

// The object name for messages; "(null)" when the object has no record.
const char* ObjectNameOrNull(int32_t objectIndex) {
    const char* name = g_Instances.objectName != nullptr ? g_Instances.objectName(objectIndex) : nullptr;
    return name != nullptr ? name : "(null)";
}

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

// Instances are gathered before any is written: a setter may change the lists
// being walked, and a report may unwind out of the write.
bool CollectVisitor(ZBObjectBase* inst, void* user) {
    static_cast<std::vector<ZBObjectBase*>*>(user)->push_back(inst);
    return true;
}

void CollectRoom(std::vector<ZBObjectBase*>* out) {
    if (g_Instances.forEachInRoom != nullptr) g_Instances.forEachInRoom(CollectVisitor, out);
}

void CollectFrom(ObjectWalk walk, int32_t objectIndex, std::vector<ZBObjectBase*>* out) {
    if (walk != nullptr) walk(objectIndex, CollectVisitor, out);
}

// Keeps an object on the GC root stack for the life of the scope, unwinding
// included, so the write barrier finds it as the container of the write.
struct RootScope {
    explicit RootScope(ZBObjectBase* object) { RootStack_Push(object); }
    ~RootScope() { RootStack_Pop(1); }
    RootScope(const RootScope&) = delete;
    RootScope& operator=(const RootScope&) = delete;
};

// The object's own cell for id: its dense slot when it has one, else its map cell.
RValue* OwnCell(ZBObjectBase* object, int32_t id) {
    if (object->slots != nullptr && id >= 0 && static_cast<uint32_t>(id) < object->slotCapacity) {
        return &object->slots[id];
    }
    return object->FindVarById(id);
}

bool IsBuiltinInstanceId(ZBObjectBase* object, int32_t id) {
    return id >= 0 && id < kBuiltinVarIdLimit && id < g_BuiltinVarInstanceMark && object->kind == OBJECT_KIND_INSTANCE;
}

// One write of Variable_SetOnIndex. The value goes straight into the
// instance's variable cell, except for the built-in variables of instances,
// which live in the instance's own fields: those go through their setter, or
// the write would land in a cell that no read of the variable ever looks at.
void WriteInstance(ZBObjectBase* inst, int32_t id, int32_t arrayIndex, RValue* value) {
    if (IsBuiltinInstanceId(inst, id)) {
        inst->SetVariable(id, arrayIndex, value);
        return;
    }
    RootScope root(inst);
    RValue* cell = inst->GetOrCreateVarSlot(id);
    Value_SetArrayElement(cell, value, inst, arrayIndex);
}

bool IsNumericTarget(const RValue* target) {
    switch (Value_Kind(target)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: return true;
    default: return false;
    }
}

// The target a "Variable Get" report names: self (-1) by the instance id of
// the running interpreter frame's self, when there is one.
int32_t ShownTarget(int32_t target) {
    VMFrameView frame;
    if (target != kTargetSelf || !VM_CurrentFrameView(&frame)) return target;
    ZBObjectBase* self = frame.self;
    if (self == nullptr || self->kind != OBJECT_KIND_INSTANCE || g_Instances.instanceId == nullptr) return target;
    return g_Instances.instanceId(self);
}

// The first two reports of a failed read, an index out of range and no
// instance found, naming `where`; false when neither applies.
bool ReportRangeOrNoInstance(int32_t where, int32_t id, int32_t arrayIndex) {
    if (ArrayRange_Test()) {
        Error_ReportRuntime("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)", ArrayRange_Index(),
                            ArrayRange_Range(), where, id, id, arrayIndex);
        return true;
    }
    if (g_InstanceNotFound) {
        Error_ReportRuntime("Unable to find any instance for object index '%d' name '%s'", where,
                            ObjectNameOrNull(where));
        return true;
    }
    return false;
}

// The report of a failed read on an integer target.
void ReportReadFailure(int32_t target, int32_t id, int32_t arrayIndex) {
    if (ReportRangeOrNoInstance(target, id, arrayIndex)) return;
    Error_ReportRuntime("Variable Get %d (%d, %d)", ShownTarget(target), id, arrayIndex);
}

}  // namespace

// ---- reads on targets ----

bool Variable_GetOnObjectIndex(int32_t objectIndex, int32_t id, int32_t arrayIndex, RValue* result, bool writeMode,
                               bool grow) {
    g_InstanceNotFound = false;
    if (Variable_ReadOnObjectIndex(objectIndex, id, arrayIndex, result, writeMode, grow)) return true;
    if (!g_InstanceNotFound) return false;
    // No instance of the object: nothing to read, which is no failure.
    g_InstanceNotFound = false;
    return true;
}

bool Variable_GetOnIndex(int32_t target, int32_t id, int32_t arrayIndex, RValue* result, bool writeMode, bool grow) {
    ArrayRange_Clear();
    g_InstanceNotFound = false;
    bool read = false;
    if (target >= kFirstInstanceId) {
        ZBObjectBase* inst = FindById(target);
        if (inst == nullptr || !IsNotDestroyed(inst)) return true;
        read = Variable_GetFromObject(inst, id, arrayIndex, result, writeMode, grow);
    } else if (target >= 0) {
        read = Variable_GetOnObjectIndex(target, id, arrayIndex, result, writeMode, grow);
    } else if (target == kTargetGlobal) {
        read = Variable_GetFromObject(g_GlobalObject, id, arrayIndex, result, writeMode, grow);
    } else if (target == kTargetNoone) {
        Value_Free(result);
        Value_InitUndefined(result);
        return true;
    } else if (target == kTargetAll) {
        if (!HasRoom()) return false;
        // A room without a live instance leaves the not-found flag set, so
        // the report says no instance was found.
        read = Variable_ReadOnTarget(target, id, arrayIndex, result, writeMode, grow);
    }
    if (!read) ReportReadFailure(target, id, arrayIndex);
    return read;
}

bool Variable_GetById(const RValue* target, int32_t id, int32_t arrayIndex, RValue* result, bool writeMode, bool grow) {
    if (target->kind != VALUE_OBJECT) {
        return Variable_GetOnIndex(Value_ToInt32(target), id, arrayIndex, result, writeMode, grow);
    }
    ZBObjectBase* object = target->obj;
    ArrayRange_Clear();
    g_InstanceNotFound = false;
    if (object != nullptr && Variable_GetFromObject(object, id, arrayIndex, result, writeMode, grow)) return true;
    int32_t objectIndex = -1;
    if (object != nullptr && object->kind == OBJECT_KIND_INSTANCE && g_Instances.objectIndex != nullptr) {
        objectIndex = g_Instances.objectIndex(object);
    }
    if (!ReportRangeOrNoInstance(objectIndex, id, arrayIndex)) {
        Error_ReportRuntime("Unable to get variable %s from object %p\n", Variable_GetName(id),
                            static_cast<void*>(object));
    }
    return false;
}

bool Variable_GetOnIndexOrReport(int32_t target, int32_t id, int32_t arrayIndex, RValue* result) {
    ArrayRange_Clear();
    if (Variable_ReadOnTarget(target, id, arrayIndex, result, false, false)) return true;
    ReportReadFailure(target, id, arrayIndex);
    return false;
}

bool Variable_GetOnTarget(const RValue* target, int32_t id, int32_t arrayIndex, RValue* result, ZBObjectBase* self,
                          ZBObjectBase* other) {
    if (target->kind == VALUE_OBJECT) {
        return target->obj != nullptr && Variable_GetFromObject(target->obj, id, arrayIndex, result, false, false);
    }
    if (!IsNumericTarget(target)) return false;
    int32_t index = Value_ToInt32(target);
    if (index == kTargetSelf || index == kTargetOther) {
        ZBObjectBase* object = index == kTargetSelf ? self : other;
        if (object != nullptr && object->kind != OBJECT_KIND_INSTANCE) {
            // A struct (a constructor or method body) has no instance id: it
            // is read directly, as an object target is.
            return Variable_GetFromObject(object, id, arrayIndex, result, false, false);
        }
        if (object != nullptr && g_Instances.instanceId != nullptr) index = g_Instances.instanceId(object);
    }
    return Variable_GetOnIndexOrReport(index, id, arrayIndex, result);
}

// ---- writes ----

VariableWriteGuard g_VariableWriteGuard = nullptr;

bool ZBObjectBase::SetVariable(int32_t id, int32_t arrayIndex, RValue* value) {
    // A refused write counts as done: the refusal has been reported.
    if (g_VariableWriteGuard != nullptr && g_VariableWriteGuard(this, id, value)) return true;
    if (IsBuiltinInstanceId(this, id)) {
        const BuiltinVarEntry& row = g_BuiltinVars[id];
        if (row.setter != nullptr) return row.setter(this, arrayIndex, value);
        Error_ReportRuntime("unable to set built in variable %s\n", row.name);
        return false;
    }
    RootScope root(this);
    RValue* cell = OwnCell(this, id);
    if (cell == nullptr) {
        // A property accessor inherited from the prototype takes the write
        // through its setter; anything else there is shadowed by a new own cell.
        RValue* inherited = prototype != nullptr ? OwnCell(prototype, id) : nullptr;
        if (inherited != nullptr && inherited->kind == VALUE_OBJECT && inherited->obj != nullptr &&
            inherited->obj->kind == OBJECT_KIND_ACCESSOR) {
            Value_SetArrayElement(inherited, value, this, arrayIndex);
            return true;
        }
        cell = GetOrCreateVarSlot(id);
    }
    Value_SetArrayElement(cell, value, this, arrayIndex);
    return true;
}

bool Variable_SetOnIndex(int32_t target, int32_t id, int32_t arrayIndex, RValue* value) {
    std::vector<ZBObjectBase*> found;
    if (target == kTargetAll) {
        CollectRoom(&found);
    } else if (target >= kFirstInstanceId) {
        ZBObjectBase* inst = FindById(target);
        if (inst != nullptr && IsNotDestroyed(inst)) WriteInstance(inst, id, arrayIndex, value);
        return true;
    } else if (target >= 0) {
        CollectFrom(g_Instances.forEachOfObject, target, &found);
        CollectFrom(g_Instances.forEachPendingChange, target, &found);
    } else {
        return false;
    }
    for (ZBObjectBase* inst : found) {
        if (IsLive(inst)) WriteInstance(inst, id, arrayIndex, value);
    }
    return true;
}

void Variable_SetOnTarget(RValue* target, int32_t id, int32_t arrayIndex, RValue* value) {
    if (target->kind == VALUE_OBJECT) {
        if (target->obj != nullptr) target->obj->SetVariable(id, arrayIndex, value);
        return;
    }
    Variable_SetOnIndex(Value_ToInt32(target), id, arrayIndex, value);
}

// ---- instances ----

ZBObjectBase* Instance_FindForObject(int64_t objectOrId) {
    bool fits = objectOrId >= INT32_MIN && objectOrId <= INT32_MAX;
    int32_t k = static_cast<int32_t>(objectOrId);
    if (fits && k >= 0 && k < kFirstInstanceId && g_Instances.objectExists != nullptr && g_Instances.objectExists(k)) {
        ZBObjectBase* inst = FirstLiveIn(g_Instances.forEachOfObject, k);
        if (inst != nullptr) {
            ZBObjectBase* changing = FirstLiveIn(g_Instances.forEachPendingChange, k);
            if (changing != nullptr) inst = changing;
            ZBObjectBase* activating = FirstLiveIn(g_Instances.forEachPendingActivation, k);
            if (activating != nullptr) inst = activating;
            return inst;
        }
    }
    if (fits && k >= 0) {
        ZBObjectBase* inst = FindById(k);
        if (inst != nullptr) return inst;
    }
    Error_ReportRuntime("Unable to find any instance for object index '%d' name '%s'", k, ObjectNameOrNull(k));
    return nullptr;
}
