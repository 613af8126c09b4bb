// Rooms: the template rooms read from the data package, the running copies
// made from them, the one current room, its instance lists and its layers.
//
// A room keeps its instances in two doubly linked lists, active and
// deactivated, in creation order; each instance links to its neighbours
// through its own room links (CInstance::roomNext, roomPrevious), so linking
// allocates nothing. Destroyed instances stay linked until
// RemoveMarkedInstances runs between event passes, so a walk that reads the
// next link before handling an instance is always safe.
//
// Templates are never run: entering a room runs a copy made by CopyFrom and
// kept in the running-room table. The room built-ins change templates only.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include <vector>

#include "runner/base/HashMap.h"
#include "runner/room/Room_Layers.h"

class CInstance;
class CCode;
class CPhysicsWorld;
struct DataPackage_Chunk;

struct CRoomView {
    bool visible = false;
    float xview = 0, yview = 0;
    float wview = 640, hview = 480;
    int32_t xport = 0, yport = 0;
    int32_t wport = 640, hport = 480;
    float angle = 0;
    int32_t hborder = 32, vborder = 32;
    int32_t hspeed = -1, vspeed = -1;
    int32_t object = -1;      // object the view follows
    int32_t surfaceId = -1;   // target surface; Clear leaves it alone
    int32_t cameraId = -1;

    void Clear();
};

// A placed instance: the 48-byte record of the package's room data.
struct RoomPlacedInstance {
    int32_t x, y;
    int32_t objectIndex;
    int32_t id;
    int32_t creationCode;     // code-table index (Code_GetByIndex)
    float xScale, yScale;
    float imageSpeed;
    int32_t imageIndex;
    uint32_t colour;          // blend colour in bits 0-23, alpha in 24-31
    float angle;
    int32_t preCreationCode;  // code-table index
};
static_assert(sizeof(RoomPlacedInstance) == 48, "placed-instance records are 48 bytes");

typedef CHashMap<int32_t, CLayer*, IntHashPolicy> LayerIdMap;
typedef CHashMap<int32_t, CLayerElement*, IntHashPolicy> LayerElementMap;

class CRoom {
public:
    CRoom();
    explicit CRoom(int32_t index) : CRoom() { this->index = index; }
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    // Back to the defaults: no instances, no layers, views reset.
    void Clear();

    // ---- instances ----

    // Makes an instance of object at (x, y) with the next instance id and the
    // depth given (kept as a whole number), on the layer that depth calls
    // for; no event runs.
    CInstance* CreateInstanceAtDepth(float x, float y, float depth, int32_t object);
    // The same on a layer, whose depth the instance takes; null for no layer.
    CInstance* CreateInstanceOnLayer(float x, float y, CLayer* layer, int32_t object);
    // Links an instance made elsewhere at the end of the active list.
    void AddInstance(CInstance* inst);
    void DetachCarriedInstance(CInstance* inst, bool removeFromLayer);
    // Runs deferred destroys that are due, then purges destroyed instances.
    void RemoveMarkedInstances(bool fromRollbackFrame = false);
    // Moves instances whose deactivated flag disagrees with their list.
    void ApplyActivation();
    void SyncLists() { ApplyActivation(); }
    void DestroyActiveInstances();
    void DestroyDeactivatedInstances();
    void ClearInstances() { DestroyActiveInstances(); DestroyDeactivatedInstances(); }
    void RemoveManagedInstances();
    void CleanUpPersistentInstances();

    // ---- small lists ----

    void AddToCreationOrder(int32_t id, int32_t sizeHint);
    void AddSequenceElementId(int32_t id);
    void RemoveSequenceElementId(int32_t id);
    void AddEffectLayer(int32_t layerId);
    void RemoveEffectLayer(int32_t layerId);
    void ClearEffectLayers() { effectLayerIds.clear(); }
    void ClearPlacedInstances();
    int32_t AddPlacedInstance(float x, float y, int32_t object);

    // ---- layers (Room_Layers.cpp) ----

    CLayer* CreateLayer(int32_t depth, const char* name, int32_t space);
    CLayer* CreateDepthLayer(int32_t depth);
    // Makes a room-space layer with the given id (room data and tests).
    CLayer* AddLayer(int32_t id, int32_t depth, const char* name);
    CLayer* GetLayer(int32_t id) const;
    CLayer* FindLayerByName(const char* name) const;
    CLayer* FindLayerAtDepth(int32_t depth, bool onlyAutoCreated) const;
    CLayerElement* GetLayerElement(int32_t elementId, CLayer** layerOut = nullptr);
    int32_t GetInstanceLayerId(int32_t instanceId) const;
    // Inserts a layer into the list by space and depth and enters it in the layer map.
    void InsertLayer(CLayer* layer);
    void UnlinkLayer(CLayer* layer);
    int32_t AddLayerElement(CLayer* layer, CLayerElement* element, bool setUp);
    int32_t AddLayerElementAtDepth(int32_t depth, CLayerElement* element, bool setUp, bool autoLayer);
    void LinkLayerElement(CLayer* layer, CLayerElement* element, bool append);
    void AddInstanceToLayer(CLayer* layer, CInstance* inst, int32_t order);
    void AddInstanceToLayerByDepth(CInstance* inst);
    void RepositionInstanceElement(CInstance* inst);
    void SetupLayerElement(CLayer* layer, CLayerElement* element);
    void SetupLayerElements();
    void AdoptCarriedLayers();

    // ---- removal ----

    void RemoveLayerElement(CLayer* layer, CLayerElement* element, bool destroyInstance);
    void RemoveLayerElementById(int32_t elementId, bool destroyEmptyAutoLayer, bool destroyInstance);
    void RemoveInstanceFromLayer(CInstance* inst);
    void RemoveInstanceElement(CLayer* layer, CInstance* inst);
    void DestroyLayer(int32_t layerId);

    // ---- upkeep ----

    void UpdateLayers();
    void UpdateInstanceDepth(CInstance* inst);
    void SetLayerDepth(CLayer* layer, int32_t depth, bool merge);
    void ResetLayerElements();
    void FreeLayers();

    // ---- building and copying ----

    // Fills the room from its record in the "ROOM" chunk; false (reported)
    // when the record or one of its lists lies outside the package.
    bool LoadFromData(const DataPackage_Chunk& chunk, uint32_t recordOffset);
    void CreateEmptyRecord();
    void CopyFrom(const CRoom* source, bool clearFirst, bool createInstances);

    int32_t index = -1;                     // slot in the room table; -1 when none
    char* name = nullptr;                   // owned
    char* caption = nullptr;                // owned; null: none
    int32_t speed = 30;
    int32_t width = 640;
    int32_t height = 480;
    bool persistent = false;
    bool viewsEnabled = false;
    bool clearViewBackground = false;
    bool clearDisplayBuffer = false;
    CRoomView* views[8];                    // owned, never null
    char* creationCodeText = nullptr;       // owned; "" when the game has code
    CCode* creationCode = nullptr;          // shared, not owned; null: none
    bool physicsWorldEnabled = false;
    int32_t physicsGravityX = 0, physicsGravityY = 0;
    float physicsPixelsToMetres = 0.1f;
    CPhysicsWorld* physicsWorld = nullptr;  // owned; null when the room has none
    int32_t formatVersion = 0;              // the room record's format version

    CInstance* activeHead = nullptr;        // active list, creation order
    CInstance* activeTail = nullptr;
    int32_t activeCount = 0;
    CInstance* deactivatedHead = nullptr;   // deactivated list
    CInstance* deactivatedTail = nullptr;
    int32_t deactivatedCount = 0;
    std::vector<int32_t> creationOrder;     // ids whose creation events the next room start runs

    bool hasRecord = false;                 // a package record or an owned one
    bool ownsRecord = false;                // made by room_duplicate: owns its placed table
    bool hasPlacedTable = false;            // placed is meaningful (may be empty)
    std::vector<RoomPlacedInstance> placed; // placed instances in table order

    CLayer* layersHead = nullptr;           // layer list (see Room_Layers.h)
    CLayer* layersTail = nullptr;
    int32_t layerCount = 0;
    LayerIdMap layerMap;                    // layer id -> layer
    LayerElementMap elementMap;             // element id -> element
    CLayerElement* elementCache = nullptr;  // last element found through elementMap
    LayerElementMap instanceElementMap;     // instance id -> its element
    std::vector<int32_t> sequenceElementIds;
    std::vector<int32_t> effectLayerIds;    // no duplicates
};

// The current room; null before the first room and after game end.
extern CRoom* CurrentRoom;
// The current room's index; -1 when none.
extern int32_t Room_Current;

// Pending room change: -1 none, a room index, or one of the codes below.
extern int32_t RoomChangeCode;
constexpr int32_t kRoomChangeNone = -1;
constexpr int32_t kRoomChangeEndGame = -100;
constexpr int32_t kRoomChangeRestart = -200;
constexpr int32_t kRoomChangeLoadGame = -300;
constexpr int32_t kRoomChangeEndAfterError = -400;

// Instances room end carries into the next room; room start fills its copy
// without a placed instance whose id is among them.
extern std::vector<CInstance*> g_RoomTransitionInstances;
// Set by the first CopyFrom; decides where a copy's creation order comes from.
extern bool g_RoomFirstEntered;
// Frame numbers of a rollback session: deferred destroys stamped before the
// due frame run at the next purge.
extern int64_t g_RoomRollbackBaseFrame;
extern int64_t g_RoomRollbackFrame;

// ---- the room table (templates) ----

CRoom* Room_Get(int32_t index);  // null when the slot is empty or out of range
bool Room_Exists(int32_t index);
int32_t Room_GetCount();
const char* Room_GetName(int32_t index);  // "<undefined>" when missing
int32_t Room_FindByName(const char* name);
void Room_ListIds(std::vector<int32_t>* out);
// The room order of the game header.
void Room_SetOrder(const int32_t* order, int32_t count);
int32_t Room_GetFirst();
int32_t Room_GetLast();
int32_t Room_GetNext(int32_t room);
int32_t Room_GetPrevious(int32_t room);
bool Room_IsFirstInOrder(const CRoom* room);
int32_t Room_Add();
int32_t Room_Duplicate(int32_t index);
bool Room_Assign(int32_t index, int32_t source);
// The "ROOM" chunk reader.
bool Room_LoadChunk(const DataPackage_Chunk& chunk);
// What the reader does to the table: resizes it to count slots (templates
// past it deleted), and stores a template and its name (engine-allocator
// text, or null) in a slot, deleting what was there.
void Room_ResizeTable(int32_t count);
void Room_StoreLoaded(int32_t index, CRoom* room, char* name);

// Replaces dst's layers by copies of src's (same layer and element ids).
void Room_CopyLayers(CRoom* dst, const CRoom* src);

// ---- the running rooms ----

CRoom* Room_GetRunning(int32_t index);
// Slots of the running-room table (some may be empty).
int32_t Room_RunningSlots();
// Stores a running room in its slot (null empties it); the old one is not freed.
void Room_SetRunning(int32_t index, CRoom* room);
// Shutdown: every running room and template deleted.
void Room_Free();
void Room_FreeTable();

// Marks the instances of the current room whose collision mask is the sprite,
// or that have no mask and show the sprite: their boxes are out of date (the
// sprite's frames changed).
void Room_InvalidateSpriteUsers(int32_t sprite);

// Registers the room built-ins.
void Room_RegisterBuiltins();
