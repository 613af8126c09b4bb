// What other subsystems use of the data structures: building and filling maps
// and lists by id, looking them up, and destroying every structure at once.
//
// Ids here are plain numbers. A structure's id is its slot in the id table of
// its kind, the same number a game sees; once a slot is freed and taken again,
// an id kept from the destroyed structure names the new one.
//
// DsMutex serialises the producers of asynchronous events (any thread) with
// the map built-ins and list creation and clearing (main thread). It is
// re-entrant.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct RValue;
class CDS_Map;
class CDS_List;

void DsMutex_Lock();
void DsMutex_Unlock();

// Holds DsMutex for a scope.
struct DsMutexHold {
    DsMutexHold() { DsMutex_Lock(); }
    ~DsMutexHold() { DsMutex_Unlock(); }
    DsMutexHold(const DsMutexHold&) = delete;
    DsMutexHold& operator=(const DsMutexHold&) = delete;
};

// ---- maps for events and results ----

// A new map of count entries, each given as three arguments: key text
// (const char*), number (double), value text (const char*, or null for the
// number). Of two equal keys the first wins. The map is complete before it is
// published; gives its id.
int32_t DsMap_CreateFromPairs(int32_t count, ...);
// key -> number, key -> bool, under DsMutex. False for a null key or an id
// that names no map; true otherwise (also when the key existed). Never report.
bool DsMap_AddRealSafe(int32_t id, const char* key, double number);
bool DsMap_AddBoolSafe(int32_t id, const char* key, bool flag);
// The map the id names, or null. No message.
CDS_Map* DsMap_GetById(int32_t id);
// Destroys the map as ds_map_destroy would; an id naming no map does nothing.
void DsMap_DestroyById(int32_t id);
// Destroys every structure of every kind (shutdown, game change); ids start
// from 0 again afterwards.
void DataStructures_FreeAll();

// ---- map entry points (DsMutex held while the map is touched) ----

// These three trust the id: the caller passes a map it just made.
bool DsMap_AddStringById(int32_t id, const char* key, const char* text);
bool DsMap_AddRealById(int32_t id, const char* key, double number);
bool DsMap_AddInt64ById(int32_t id, const char* key, int64_t number, int32_t unused);
// Resolves the id as a map argument (reported when invalid) and adds key -> value.
void DsMap_AddValueById(int32_t id, const char* key, const RValue* value);
// The map add of compiled code: key -> value when the key is absent (true
// then). An id naming no map reports "Data structure with index %d, does not
// exist" and gives false.
bool DsMap_AddById(int32_t id, const RValue* key, const RValue* value);
void DsMap_ClearById(int32_t id);
// Stores the list id under the key, marked as a nested list, when the key is absent.
void DsMap_AddListById(int32_t mapId, const char* key, int32_t listId);

// ---- list entry points ----

// The list, or null after reporting "Data structure with index does not exist."
CDS_List* DsList_GetById(int32_t id);
int32_t DsList_CreateId();
void DsList_AddInt64ById(int32_t id, int64_t number);
// Appends the map id marked as a nested map.
void DsList_AddMapById(int32_t listId, int32_t mapId);
void DsList_ClearById(int32_t id);

// ---- tables ----

// Slot allocation for callers that construct the container themselves: the
// first free slot (the table grows by 16), left empty for the caller to fill
// through the table. The map form takes DsMutex.
int32_t DsList_AllocateId();
int32_t DsMap_AllocateId();
// A table's slots array (null while empty) and, through *count, its slot count.
// No lock is taken.
void** DsList_GetTable(int32_t* count);
void** DsMap_GetTable(int32_t* count);
void** DsGrid_GetTable(int32_t* count);
void** DsPriority_GetTable(int32_t* count);
void** DsQueue_GetTable(int32_t* count);
void** DsStack_GetTable(int32_t* count);
// The number of live structures; *highest the last live slot (-1 none),
// *size the slot count.
int32_t DsGrid_GetStats(int32_t* highest, int32_t* size);
int32_t DsList_GetStats(int32_t* highest, int32_t* size);
int32_t DsMap_GetStats(int32_t* highest, int32_t* size);
int32_t DsPriority_GetStats(int32_t* highest, int32_t* size);
int32_t DsQueue_GetStats(int32_t* highest, int32_t* size);
int32_t DsStack_GetStats(int32_t* highest, int32_t* size);

// ---- built-ins ----

// Registers every ds_* built-in (the "DS.." step of start-up).
void DataStructures_RegisterBuiltins();
// Binds "ds_grid_get" and "ds_grid_set" to the checked routines (checked) or
// the release-mode ones, and records the mode.
void DsGrid_RebindBuiltins(bool checked);

// ---- grid cells for compiled code ----

// result := the reference of a new width x height grid (id -1 after reporting
// a negative size).
void DsGrid_Create(RValue* result, int32_t width, int32_t height);
// result := a copy of cell (x, y), or undefined. Checked mode reports an id
// naming no grid and prints the bounds message; release mode is silent.
void DsGrid_Get(RValue* result, int32_t id, int32_t x, int32_t y);
// Stores a copy of the value in cell (x, y); refusals as for DsGrid_Get.
void DsGrid_Set(int32_t id, int32_t x, int32_t y, const RValue* value);

// The motion-planning grids fill one of theirs from a ds grid
// (ds_grid_to_mp_grid): the ids as given, and the optional function value or
// null. Installed by the motion-planning module; until then the built-in does
// nothing.
typedef void (*DsGridToMpGridFn)(int32_t mpGridId, int32_t dsGridId, const RValue* function);
void DsGrid_SetMpGridCopy(DsGridToMpGridFn copy);

// ---- machine-bound map files ----

// What the secure map built-ins need of the files and buffers module: the
// save-area path of a file name (false when the name is refused), and text
// written to or bytes read from a buffer at its position. Until it is
// installed, the file forms neither write nor load and the buffer forms find
// no buffer.
struct DsSecureIo {
    bool (*resolveSavePath)(const char* name, char* path, size_t size);
    // Writes the text as a text value at the buffer's position; the write's
    // status, -1 when the id names no buffer.
    int32_t (*bufferWriteText)(int32_t buffer, const char* text);
    // The buffer's size in bytes, -1 when the id names no buffer.
    int64_t (*bufferSize)(int32_t buffer);
    // Reads up to n bytes at the buffer's position and advances it; the
    // number read.
    int64_t (*bufferRead)(int32_t buffer, void* out, int64_t n);
};
void DsMap_SetSecureIo(const DsSecureIo* io);

// This machine's 80-character signature (engine-allocator block the caller
// frees), and the check of the first 80 characters of a text against it.
char* DsMap_BuildSecureSignature();
bool DsMap_CheckSecureSignature(const char* text);
