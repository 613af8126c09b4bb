#include "runner/code/Variable_BuiltIn.h"

#include <math.h>
#include <string.h>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Instances.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"

BuiltinVarEntry g_BuiltinVars[kBuiltinVarMaxRows];
int32_t g_BuiltinVarCount = 0;
int32_t g_BuiltinVarInstanceMark = 0;

// ---- the name map ----

uint32_t Hash_String(const char* text) {
    const uint8_t* data = reinterpret_cast<const uint8_t*>(text);
    size_t length = strlen(text);
    const uint32_t c1 = 0xcc9e2d51u;
    const uint32_t c2 = 0x1b873593u;
    uint32_t h = 0;  // seed
    size_t blocks = length / 4;
    for (size_t i = 0; i < blocks; ++i) {
        uint32_t k;
        memcpy(&k, data + i * 4, 4);
        k *= c1;
        k = (k << 15) | (k >> 17);
        k *= c2;
        h ^= k;
        h = (h << 13) | (h >> 19);
        h = h * 5 + 0xe6546b64u;
    }
    const uint8_t* tail = data + blocks * 4;
    uint32_t k = 0;
    switch (length & 3) {
    case 3: k ^= static_cast<uint32_t>(tail[2]) << 16; [[fallthrough]];
    case 2: k ^= static_cast<uint32_t>(tail[1]) << 8; [[fallthrough]];
    case 1:
        k ^= tail[0];
        k *= c1;
        k = (k << 15) | (k >> 17);
        k *= c2;
        h ^= k;
    }
    h ^= static_cast<uint32_t>(length);
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

namespace {

// Bit 31 is cleared so that every stored hash is positive; a hash of 0 would
// read as an empty entry and is stored as 1 (keys are compared anyway).
uint32_t EntryHash(const char* name) {
    uint32_t h = Hash_String(name) & 0x7FFFFFFFu;
    return h == 0 ? 1 : h;
}

int32_t HomeDistance(const VarNameMap* map, uint32_t hash, int32_t slot) {
    return (map->capacity + slot - static_cast<int32_t>(hash & static_cast<uint32_t>(map->mask))) & map->mask;
}

void AllocateEntries(VarNameMap* map, int32_t capacity) {
    map->capacity = capacity;
    map->mask = capacity - 1;
    map->growThreshold = static_cast<int32_t>(capacity * 0.6);
    map->entries = static_cast<VarNameMap::Entry*>(
        Memory_Alloc(sizeof(VarNameMap::Entry) * static_cast<size_t>(capacity), __FILE__, __LINE__, true));
}

// Places an entry known to be new (rehashing, or carried after a swap).
void PlaceNew(VarNameMap* map, VarNameMap::Entry carried) {
    int32_t i = static_cast<int32_t>(carried.hash & static_cast<uint32_t>(map->mask));
    int32_t distance = 0;
    for (;;) {
        VarNameMap::Entry& e = map->entries[i];
        if (e.hash == 0) {
            e = carried;
            return;
        }
        int32_t own = HomeDistance(map, e.hash, i);
        if (own < distance) {
            VarNameMap::Entry displaced = e;
            e = carried;
            carried = displaced;
            distance = own;
        }
        i = (i + 1) & map->mask;
        ++distance;
    }
}

void Grow(VarNameMap* map) {
    VarNameMap::Entry* old = map->entries;
    int32_t oldCapacity = map->capacity;
    AllocateEntries(map, oldCapacity * 2);
    for (int32_t i = 0; i < oldCapacity; ++i) {
        if (old[i].hash != 0) PlaceNew(map, old[i]);
    }
    Memory_Free(old, 0);
}

}  // namespace

VarNameMap* VarNameMap_Create(int32_t firstCapacity) {
    auto* map = static_cast<VarNameMap*>(Memory_Alloc(sizeof(VarNameMap), __FILE__, __LINE__, true));
    AllocateEntries(map, firstCapacity);
    return map;
}

void VarNameMap_Destroy(VarNameMap* map, bool freeKeys) {
    if (map == nullptr) return;
    if (freeKeys) {
        for (int32_t i = 0; i < map->capacity; ++i) {
            if (map->entries[i].hash != 0) Memory_Free(const_cast<char*>(map->entries[i].key), 0);
        }
    }
    Memory_Free(map->entries, 0);
    Memory_Free(map, 0);
}

void VarNameMap_Insert(VarNameMap* map, const char* name, int32_t id) {
    if (map->count > map->growThreshold) Grow(map);
    ++map->count;
    VarNameMap::Entry carried{id, name, EntryHash(name)};
    int32_t i = static_cast<int32_t>(carried.hash & static_cast<uint32_t>(map->mask));
    int32_t distance = 0;
    for (;;) {
        VarNameMap::Entry& e = map->entries[i];
        if (e.hash == 0) {
            e = carried;
            return;
        }
        int32_t own = HomeDistance(map, e.hash, i);
        if (own < distance) {
            // The carried entry is new from here on: an equal key would have
            // been met before any entry closer to its home.
            VarNameMap::Entry displaced = e;
            e = carried;
            PlaceNew(map, displaced);
            return;
        }
        if (own == distance && e.hash == carried.hash && strcmp(e.key, carried.key) == 0) {
            if (map->onReplace != nullptr) map->onReplace(&e);
            e.value = carried.value;
            e.key = carried.key;
            --map->count;
            return;
        }
        i = (i + 1) & map->mask;
        ++distance;
    }
}

int32_t VarNameMap_Find(const VarNameMap* map, const char* name) {
    if (map == nullptr || name == nullptr) return -1;
    uint32_t h = EntryHash(name);
    int32_t i = static_cast<int32_t>(h & static_cast<uint32_t>(map->mask));
    for (int32_t distance = 0;; ++distance) {
        const VarNameMap::Entry& e = map->entries[i];
        if (e.hash == 0 || HomeDistance(map, e.hash, i) < distance) return -1;
        if (e.hash == h && strcmp(e.key, name) == 0) return e.value;
        i = (i + 1) & map->mask;
    }
}

// ---- the table ----

namespace {

VarNameMap* g_builtinNames = nullptr;
constexpr int32_t kNameMapFirstCapacity = 8;

const char kIllegalArgumentText[] = "illegal access of argument, argument is not provided to script";

// The number a setter takes: a number value's double, else the conversion.
double NumberOf(const RValue* v) { return Value_Kind(v) == VALUE_REAL ? v->real : Value_ToReal(v); }

// The nearest whole number, ties to even (the default rounding mode).
int32_t WholeOf(const RValue* v) { return Real_TruncateInt32(nearbyint(NumberOf(v))); }

// The truth of show_* and similar flags: the nearest whole number above 0.5.
bool RoundedTruthOf(const RValue* v) { return nearbyint(NumberOf(v)) > 0.5; }

bool Answer(RValue* out, double d) {
    Value_InitReal(out, d);
    return true;
}

// ---- the running routine's arguments ----

RValue* ArgumentSlot(int32_t i) {
    if (g_ArgumentPointers == nullptr || i < 0 || i >= g_ArgumentCount) return nullptr;
    return g_ArgumentPointers[i];
}

bool GetArgument(ZBObjectBase*, int32_t index, RValue* out) {
    RValue* argument = ArgumentSlot(index);
    if (argument == nullptr) {
        Error_ReportRuntime("%s", kIllegalArgumentText);
        return false;
    }
    Value_Copy(out, argument);
    return true;
}

// The frame holds exactly the call's arguments: a write past them has no slot
// to go to and is refused like a read past them.
bool SetArgument(ZBObjectBase*, int32_t index, RValue* value) {
    int32_t i = index >= 0 && index <= 15 ? index : 0;
    RValue* argument = ArgumentSlot(i);
    if (argument == nullptr) {
        Error_ReportRuntime("%s", kIllegalArgumentText);
        return false;
    }
    Value_Assign(argument, value);
    return true;
}

template <int32_t K>
bool GetArgumentK(ZBObjectBase* inst, int32_t index, RValue* out) {
    RValue* argument = ArgumentSlot(K);
    if (argument == nullptr) {
        Value_InitUndefined(out);
        return true;
    }
    if (index == kIndexWholeValue) {
        Value_Copy(out, argument);
        return true;
    }
    return Array_GetElement(out, argument, inst, index, false, false);
}

template <int32_t K>
bool SetArgumentK(ZBObjectBase* inst, int32_t index, RValue* value) {
    RValue* argument = ArgumentSlot(K);
    if (argument == nullptr) {
        Error_ReportRuntime("%s", kIllegalArgumentText);
        return false;
    }
    Value_SetArrayElement(argument, value, inst, index);
    return true;
}

bool GetArgumentCount(ZBObjectBase*, int32_t, RValue* out) {
    return Answer(out, g_ArgumentPointers != nullptr ? g_ArgumentGiven : 0);
}

// ---- constants ----

bool GetWebglEnabled(ZBObjectBase*, int32_t, RValue* out) { return Answer(out, 1.0); }

bool GetPointerInvalid(ZBObjectBase*, int32_t, RValue* out) {
    out->kind = VALUE_PTR;
    out->bits = ~0ull;
    return true;
}

bool GetPointerNull(ZBObjectBase*, int32_t, RValue* out) {
    out->kind = VALUE_PTR;
    out->bits = 0;
    return true;
}

bool GetUndefined(ZBObjectBase*, int32_t, RValue* out) {
    Value_InitUndefined(out);
    return true;
}

bool GetNaN(ZBObjectBase*, int32_t, RValue* out) { return Answer(out, NAN); }
bool GetInfinity(ZBObjectBase*, int32_t, RValue* out) { return Answer(out, INFINITY); }

// ---- stored values ----

int32_t g_transitionKind = 0;
int32_t g_score = 0;
bool g_showScore = false;
bool g_showLives = false;
bool g_showHealth = false;
bool g_errorOccurred = false;
// Held strings: a string value, or unset while nothing was stored.
RValue g_captionScore = {{0}, 0, VALUE_UNSET};
RValue g_captionLives = {{0}, 0, VALUE_UNSET};
RValue g_captionHealth = {{0}, 0, VALUE_UNSET};
RValue g_errorLast = {{0}, 0, VALUE_UNSET};

bool GetTransitionKind(ZBObjectBase*, int32_t, RValue* out) { return Answer(out, g_transitionKind); }

// Room transitions are not supported: whatever is written, 0 is kept.
bool SetTransitionKind(ZBObjectBase*, int32_t, RValue*) {
    Console_Printf("BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
    g_transitionKind = 0;
    return true;
}

bool GetTransitionSteps(ZBObjectBase*, int32_t, RValue* out) { return Answer(out, 0.0); }
bool SetTransitionSteps(ZBObjectBase*, int32_t, RValue*) { return true; }

bool GetScore(ZBObjectBase*, int32_t, RValue* out) { return Answer(out, g_score); }
bool SetScore(ZBObjectBase*, int32_t, RValue* value) {
    g_score = WholeOf(value);
    return true;
}

template <bool* Flag>
bool GetFlag(ZBObjectBase*, int32_t, RValue* out) {
    return Answer(out, *Flag ? 1.0 : 0.0);
}
template <bool* Flag>
bool SetRoundedFlag(ZBObjectBase*, int32_t, RValue* value) {
    *Flag = RoundedTruthOf(value);
    return true;
}

bool SetErrorOccurred(ZBObjectBase*, int32_t, RValue* value) {
    g_errorOccurred = NumberOf(value) >= 0.5;
    return true;
}

// A held string reads as "" until a string is stored.
template <RValue* Held>
bool GetHeldString(ZBObjectBase*, int32_t, RValue* out) {
    if (Value_Kind(Held) == VALUE_STRING) {
        Value_Copy(out, Held);
    } else {
        Value_InitStaticString(out, "");
    }
    return true;
}
// Holds a shared reference to a string value; any other kind empties it.
template <RValue* Held>
bool SetHeldString(ZBObjectBase*, int32_t, RValue* value) {
    if (Value_Kind(value) == VALUE_STRING) {
        Value_Assign(Held, value);
    } else {
        Value_Free(Held);
        Value_InitUnset(Held);
    }
    return true;
}

// ---- the room's instances ----

bool CountVisitor(ZBObjectBase*, void* user) {
    ++*static_cast<int32_t*>(user);
    return true;
}

bool GetInstanceCount(ZBObjectBase*, int32_t, RValue* out) {
    if (g_Instances.hasRoom == nullptr || !g_Instances.hasRoom() || g_Instances.forEachInRoom == nullptr) {
        return Answer(out, -1.0);
    }
    int32_t count = 0;
    g_Instances.forEachInRoom(CountVisitor, &count);
    return Answer(out, count);
}

struct NthSearch {
    int32_t remaining;
    ZBObjectBase* found;
};

bool NthVisitor(ZBObjectBase* inst, void* user) {
    auto* search = static_cast<NthSearch*>(user);
    if (search->remaining-- > 0) return true;
    search->found = inst;
    return false;
}

bool GetInstanceId(ZBObjectBase*, int32_t index, RValue* out) {
    constexpr int32_t kNoone = -4;
    int32_t id = kNoone;
    if (index >= 0 && g_Instances.hasRoom != nullptr && g_Instances.hasRoom() && g_Instances.forEachInRoom != nullptr &&
        g_Instances.instanceId != nullptr) {
        NthSearch search{index, nullptr};
        g_Instances.forEachInRoom(NthVisitor, &search);
        if (search.found != nullptr) id = g_Instances.instanceId(search.found);
    }
    Value_InitRefTyped(out, REF_INSTANCE, id);
    return true;
}

// ---- time ----

bool GetCurrentTime(ZBObjectBase*, int32_t, RValue* out) {
    return Answer(out, static_cast<double>(Timing_Time() / 1000));
}

void FreeRowName(BuiltinVarEntry* row) {
    Memory_Free(row->name, 0);
    row->name = nullptr;
}

}  // namespace

void BuiltinVar_ClearTable() {
    for (int32_t i = 0; i < kBuiltinVarMaxRows; ++i) {
        FreeRowName(&g_BuiltinVars[i]);
        g_BuiltinVars[i] = BuiltinVarEntry{};
    }
    g_BuiltinVarCount = 0;
    g_BuiltinVarInstanceMark = 0;
    VarNameMap_Destroy(g_builtinNames, false);
    g_builtinNames = VarNameMap_Create(kNameMapFirstCapacity);
}

void BuiltinVar_Register(const char* name, BuiltinVarRoutine getter, BuiltinVarRoutine setter) {
    if (g_BuiltinVarCount >= kBuiltinVarMaxRows) {
        Console_Printf("INTERNAL ERROR: Adding too many variables\n");
        return;
    }
    if (g_builtinNames == nullptr) g_builtinNames = VarNameMap_Create(kNameMapFirstCapacity);
    BuiltinVarEntry* row = &g_BuiltinVars[g_BuiltinVarCount];
    FreeRowName(row);
    row->name = String_Duplicate(name);
    row->getter = getter;
    row->setter = setter;
    row->canSet = setter != nullptr;
    VarNameMap_Insert(g_builtinNames, name, g_BuiltinVarCount);
    ++g_BuiltinVarCount;
}

void BuiltinVar_MarkInstanceRows() { g_BuiltinVarInstanceMark = g_BuiltinVarCount; }

void BuiltinVar_InitTable() {
    BuiltinVar_ClearTable();

    // Per-instance rows.
    BuiltinVar_Register("webgl_enabled", GetWebglEnabled, nullptr);
    BuiltinVar_MarkInstanceRows();

    // Global rows.
    BuiltinVar_Register("argument", GetArgument, SetArgument);
    BuiltinVar_Register("argument0", GetArgumentK<0>, SetArgumentK<0>);
    BuiltinVar_Register("argument1", GetArgumentK<1>, SetArgumentK<1>);
    BuiltinVar_Register("argument2", GetArgumentK<2>, SetArgumentK<2>);
    BuiltinVar_Register("argument3", GetArgumentK<3>, SetArgumentK<3>);
    BuiltinVar_Register("argument4", GetArgumentK<4>, SetArgumentK<4>);
    BuiltinVar_Register("argument5", GetArgumentK<5>, SetArgumentK<5>);
    BuiltinVar_Register("argument6", GetArgumentK<6>, SetArgumentK<6>);
    BuiltinVar_Register("argument7", GetArgumentK<7>, SetArgumentK<7>);
    BuiltinVar_Register("argument8", GetArgumentK<8>, SetArgumentK<8>);
    BuiltinVar_Register("argument9", GetArgumentK<9>, SetArgumentK<9>);
    BuiltinVar_Register("argument10", GetArgumentK<10>, SetArgumentK<10>);
    BuiltinVar_Register("argument11", GetArgumentK<11>, SetArgumentK<11>);
    BuiltinVar_Register("argument12", GetArgumentK<12>, SetArgumentK<12>);
    BuiltinVar_Register("argument13", GetArgumentK<13>, SetArgumentK<13>);
    BuiltinVar_Register("argument14", GetArgumentK<14>, SetArgumentK<14>);
    BuiltinVar_Register("argument15", GetArgumentK<15>, SetArgumentK<15>);
    BuiltinVar_Register("argument_count", GetArgumentCount, nullptr);
    BuiltinVar_Register("pointer_invalid", GetPointerInvalid, nullptr);
    BuiltinVar_Register("pointer_null", GetPointerNull, nullptr);
    BuiltinVar_Register("undefined", GetUndefined, nullptr);
    BuiltinVar_Register("NaN", GetNaN, nullptr);
    BuiltinVar_Register("infinity", GetInfinity, nullptr);
    BuiltinVar_Register("transition_kind", GetTransitionKind, SetTransitionKind);
    BuiltinVar_Register("transition_steps", GetTransitionSteps, SetTransitionSteps);
    BuiltinVar_Register("score", GetScore, SetScore);
    BuiltinVar_Register("instance_count", GetInstanceCount, nullptr);
    BuiltinVar_Register("instance_id", GetInstanceId, nullptr);
    BuiltinVar_Register("show_score", GetFlag<&g_showScore>, SetRoundedFlag<&g_showScore>);
    BuiltinVar_Register("show_lives", GetFlag<&g_showLives>, SetRoundedFlag<&g_showLives>);
    BuiltinVar_Register("show_health", GetFlag<&g_showHealth>, SetRoundedFlag<&g_showHealth>);
    BuiltinVar_Register("caption_score", GetHeldString<&g_captionScore>, SetHeldString<&g_captionScore>);
    BuiltinVar_Register("caption_lives", GetHeldString<&g_captionLives>, SetHeldString<&g_captionLives>);
    BuiltinVar_Register("caption_health", GetHeldString<&g_captionHealth>, SetHeldString<&g_captionHealth>);
    BuiltinVar_Register("current_time", GetCurrentTime, nullptr);
    BuiltinVar_Register("error_occurred", GetFlag<&g_errorOccurred>, SetErrorOccurred);
    BuiltinVar_Register("error_last", GetHeldString<&g_errorLast>, SetHeldString<&g_errorLast>);
}

int32_t Variable_FindIdByName(const char* name) { return VarNameMap_Find(g_builtinNames, name); }

const char* BuiltinVar_GetName(int32_t id) {
    if (id < 0 || id >= g_BuiltinVarCount) return "<unknown built-in variable>";
    return g_BuiltinVars[id].name;
}

bool BuiltinVar_Get(ZBObjectBase* self, int32_t id, int32_t arrayIndex, RValue* out) {
    Value_Free(out);
    out->flags = 0;
    Value_InitUnset(out);
    if (id < 0 || id >= g_BuiltinVarCount) return false;
    return g_BuiltinVars[id].getter(self, arrayIndex, out);
}

bool BuiltinVar_Set(ZBObjectBase* inst, int32_t id, int32_t arrayIndex, RValue* value) {
    if (id < 0 || id >= g_BuiltinVarCount || g_BuiltinVars[id].setter == nullptr) return false;
    return g_BuiltinVars[id].setter(inst, arrayIndex, value);
}
