// Entry points through which the rest of the runner builds and fills maps and
// lists without the built-in registry, and the destruction of every structure.
#include <stdarg.h>

#include <initializer_list>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Main.h"
#include "runner/function/Ds.h"
#include "runner/function/DsBuiltins.h"
#include "runner/function/DsTables.h"
#include "runner/net/AsyncEvent.h"

// Lets native code create, fill, look up and clear maps and lists by integer id. The usual path
// turns the id into a container, wraps the key and value in temporary RValues and calls Add.
// Lookups come in two forms: MapOfId is silent about a dead id, while ResolveAsArgument reports it
// as a runtime error. Where script behaviour is wanted, the built-in routine itself is called with
// hand-made arguments. Many entry points hold DsMutex over both lookup and change, but some list
// functions and DsMap_AddListById take no lock of their own.
void DataStructures_FreeAllTables();

namespace {

// Calls a built-in routine with number arguments, as compiled code would.
void CallWithNumbers(BuiltinRoutine routine, RValue* result, std::initializer_list<double> numbers) {
    // Room for four numbers; a longer list would write past the array.
    RValue args[4];
    int n = 0;
    for (double d : numbers) {
        // The array is uninitialised stack memory, so the flags are cleared by hand before the
        // value is set.
        args[n].flags = 0;
        Value_InitReal(&args[n], d);
        ++n;
    }
    routine(result, nullptr, nullptr, n, args);
}

CDS_Map* MapOfId(int32_t id) { return Ds_At<CDS_Map>(DS_KIND_MAP, Ds_SlotOfId(DS_KIND_MAP, id)); }

// The id as a number argument resolved as built-ins resolve theirs (argument 1).
int32_t ResolveAsArgument(int32_t kind, int32_t id) {
    RValue arg;
    arg.flags = 0;
    Value_InitReal(&arg, id);
    // A failure is reported as argument 1 of whichever built-in is current, not under the name of
    // the entry point that was called.
    return Ds_ResolveArg(&arg, 0, kind, true);
}

bool AddKeyValue(CDS_Map* map, const char* key, const RValue* value) {
    TempValue k;
    Value_InitString(&k.v, key);
    // Returns what Add returns, so callers that pass it on can give false even though the map
    // exists.
    return map->Add(&k.v, value);
}

}  // namespace

int32_t DsMap_CreateFromPairs(int32_t count, ...) {
    CDS_Map* map = new CDS_Map();
    va_list ap;
    va_start(ap, count);
    for (int32_t i = 0; i < count; ++i) {
        const char* keyText = va_arg(ap, const char*);
        // Arguments come in triples of key, double and text, so a count of 2 needs six of them.
        // The number must be passed as a double: 1.0, not 1, since variable arguments are not
        // converted.
        double number = va_arg(ap, double);
        const char* valueText = va_arg(ap, const char*);
        map->AddNamed(keyText, number, valueText);
    }
    va_end(ap);
    // The map is filled before it has an id, so no other thread can see it half built. The lock
    // then covers allocation and Put together, and since DsMap_AllocateId locks again, DsMutex
    // must allow the same thread to enter twice.
    DsMutexHold hold;
    int32_t slot = DsMap_AllocateId();
    DsTable_Put(DS_KIND_MAP, slot, map);
    return slot;
}

namespace {
bool AddSafe(int32_t id, const char* key, const RValue* value) {
    DsMutexHold hold;
    if (key == nullptr) return false;
    CDS_Map* map = MapOfId(id);
    if (map == nullptr) return false;
    // The result of Add is dropped: true here means that the key was given and the map was found.
    AddKeyValue(map, key, value);
    return true;
}
}  // namespace

bool DsMap_AddRealSafe(int32_t id, const char* key, double number) {
    RValue v;
    v.flags = 0;
    Value_InitReal(&v, number);
    return AddSafe(id, key, &v);
}

bool DsMap_AddBoolSafe(int32_t id, const char* key, bool flag) {
    RValue v;
    v.flags = 0;
    Value_InitBool(&v, flag ? 1 : 0);
    return AddSafe(id, key, &v);
}

CDS_Map* DsMap_GetById(int32_t id) {
    // The lock ends on return. A caller that goes on using the pointer while other threads may
    // destroy maps must hold DsMutex itself.
    DsMutexHold hold;
    return MapOfId(id);
}

void DsMap_DestroyById(int32_t id) {
    DsMutexHold hold;
    // Tested first so that an unknown id is quietly ignored; the built-in never gets to see it.
    if (MapOfId(id) == nullptr) return;
    TempValue result;
    CallWithNumbers(F_DsMapDestroy, &result.v, {static_cast<double>(id)});
}

void DataStructures_FreeAll() {
    // Held over both steps, so a thread that takes DsMutex never finds the tables emptied while
    // the async map id still names an old map.
    DsMutexHold hold;
    DataStructures_FreeAllTables();
    // No map is being delivered any more.
    AsyncLoadMapId = -1;
}

// ---- map entry points ----

bool DsMap_AddStringById(int32_t id, const char* key, const char* text) {
    DsMutexHold hold;
    CDS_Map* map = MapOfId(id);
    if (map == nullptr) return false;
    TempValue v;
    Value_InitString(&v.v, text);
    return AddKeyValue(map, key, &v.v);
}

bool DsMap_AddRealById(int32_t id, const char* key, double number) {
    DsMutexHold hold;
    CDS_Map* map = MapOfId(id);
    if (map == nullptr) return false;
    RValue v;
    v.flags = 0;
    Value_InitReal(&v, number);
    return AddKeyValue(map, key, &v);
}

bool DsMap_AddInt64ById(int32_t id, const char* key, int64_t number, int32_t) {
    DsMutexHold hold;
    CDS_Map* map = MapOfId(id);
    if (map == nullptr) return false;
    RValue v;
    v.flags = 0;
    // Kept as a 64-bit integer, because a double is exact only up to 2^53: 9007199254740993 would
    // turn into 9007199254740992. The last parameter is ignored.
    Value_InitInt64(&v, number);
    return AddKeyValue(map, key, &v);
}

void DsMap_AddValueById(int32_t id, const char* key, const RValue* value) {
    DsMutexHold hold;
    // Unlike the typed adders above, this one reports a dead id, and having no return value it
    // tells the caller nothing else.
    CDS_Map* map = Ds_At<CDS_Map>(DS_KIND_MAP, ResolveAsArgument(DS_KIND_MAP, id));
    if (map != nullptr) AddKeyValue(map, key, value);
}

bool DsMap_AddById(int32_t id, const RValue* key, const RValue* value) {
    DsMutexHold hold;
    CDS_Map* map = MapOfId(id);
    if (map == nullptr) {
        Error_ReportRuntime("Data structure with index %d, does not exist", id);
        return false;
    }
    return map->Add(key, value);
}

void DsMap_ClearById(int32_t id) {
    DsMutexHold hold;
    CDS_Map* map = Ds_At<CDS_Map>(DS_KIND_MAP, ResolveAsArgument(DS_KIND_MAP, id));
    if (map != nullptr) map->Clear();
}

void DsMap_AddListById(int32_t mapId, const char* key, int32_t listId) {
    RValue args[3];
    args[0].flags = 0;
    Value_InitReal(&args[0], mapId);
    args[1].flags = 0;
    Value_InitString(&args[1], key);
    args[2].flags = 0;
    Value_InitReal(&args[2], listId);
    TempValue result;
    // Going through the built-in makes the entry a nested list and not just a number that happens
    // to equal the list's id.
    F_DsMapAddList(&result.v, nullptr, nullptr, 3, args);
    // Only the key owns storage; the two numbers need no release.
    Value_Free(&args[1]);
}

// ---- list entry points ----

CDS_List* DsList_GetById(int32_t id) {
    CDS_List* list = Ds_At<CDS_List>(DS_KIND_LIST, Ds_SlotOfId(DS_KIND_LIST, id));
    // The caller still gets null after the report and has to test for it.
    if (list == nullptr) Error_ReportRuntime("Data structure with index does not exist.");
    return list;
}

int32_t DsList_CreateId() {
    TempValue result;
    F_DsListCreate(&result.v, nullptr, nullptr, 0, nullptr);
    // The built-in returns a typed reference; only its slot number is passed on.
    return Value_RefIndex(&result.v);
}

void DsList_AddInt64ById(int32_t id, int64_t number) {
    CDS_List* list = Ds_At<CDS_List>(DS_KIND_LIST, ResolveAsArgument(DS_KIND_LIST, id));
    if (list == nullptr) return;
    RValue v;
    v.flags = 0;
    Value_InitInt64(&v, number);
    list->Add(&v);
}

void DsList_AddMapById(int32_t listId, int32_t mapId) {
    DsMutexHold hold;
    CDS_List* list = Ds_At<CDS_List>(DS_KIND_LIST, ResolveAsArgument(DS_KIND_LIST, listId));
    if (list == nullptr) return;
    RValue v;
    v.flags = 0;
    Value_InitReal(&v, mapId);
    list->Add(&v);
    TempValue result;
    // The new element is the last one, so its position is the size less one: a list that held 3
    // now has size 4, and position 3 is marked. The lock keeps other threads that honour it from
    // adding in between.
    CallWithNumbers(F_DsListMarkAsMap, &result.v, {static_cast<double>(listId), static_cast<double>(list->Size() - 1)});
}

void DsList_ClearById(int32_t id) {
    DsMutexHold hold;
    CDS_List* list = Ds_At<CDS_List>(DS_KIND_LIST, ResolveAsArgument(DS_KIND_LIST, id));
    if (list != nullptr) list->Clear();
}
