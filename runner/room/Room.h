// Rooms: the table of rooms, the running room and its instance lists, and the
// pending room change the main loop acts on after a frame.
//
// A room keeps its instances in two doubly linked lists, active and
// deactivated, in creation order; each instance links to its neighbours
// through its own room links (CInstance::roomNext, roomPrevious). Destroyed
// instances stay linked until RemoveMarkedInstances runs after the step, so a
// walk that reads the next link before handling an instance is always safe.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include <vector>

class CInstance;

// A room layer: the least of it that instances need (its id, depth and name).
struct CLayer {
    int32_t id;
    int32_t depth;
    char* name;  // owned; null: none
};

class CRoom {
public:
    explicit CRoom(int32_t index);
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    // Makes an instance of object at (x, y) with the next instance id, at the
    // given depth, appended to the active list and entered in the id map.
    CInstance* CreateInstanceAtDepth(float x, float y, float depth, int32_t object);
    // The same on a layer: the instance takes the layer's depth and stands on it.
    CInstance* CreateInstanceOnLayer(float x, float y, CLayer* layer, int32_t object);
    // Links an instance made elsewhere at the end of the active list and
    // enters it in the id map.
    void AddInstance(CInstance* inst);
    // Unlinks every destroyed instance (flag 0x1) and frees it.
    void RemoveMarkedInstances();
    // Moves instances whose deactivated flag disagrees with their list.
    void SyncLists();
    // Unlinks and frees every instance of both lists (room or game end).
    void ClearInstances();

    // Adds a layer (the room reader does, from the package); null when the id is taken.
    CLayer* AddLayer(int32_t id, int32_t depth, const char* name);
    // The layer with that id, or null.
    CLayer* GetLayer(int32_t id) const;
    // The first layer in depth order whose name equals text without regard to case, or null.
    CLayer* FindLayerByName(const char* text) const;

    int32_t index;                          // room index
    int32_t width = 1024;                   // room size in pixels
    int32_t height = 768;
    bool persistent = false;
    char* caption = nullptr;                // owned; null: empty
    CInstance* activeHead = nullptr;        // active list, creation order
    CInstance* activeTail = nullptr;
    int32_t activeCount = 0;
    CInstance* deactivatedHead = nullptr;   // deactivated list, creation order
    CInstance* deactivatedTail = nullptr;
    int32_t deactivatedCount = 0;
    std::vector<CLayer*> layers;            // owned, in depth order (lowest depth first)
};

// The running room; null before the first room and after game end.
extern CRoom* CurrentRoom;
// The running room's index; -1 when none.
extern int32_t Room_Current;

// Pending room change: -1 none, a room index, or one of the codes below.
extern int32_t RoomChangeCode;
constexpr int32_t kRoomChangeNone = -1;
constexpr int32_t kRoomChangeEndGame = -100;
constexpr int32_t kRoomChangeRestart = -200;
constexpr int32_t kRoomChangeLoadGame = -300;
constexpr int32_t kRoomChangeEndAfterError = -400;

// ---- the room table ----

// Makes (or gives back) the room record at index, growing the table; the
// room reader fills it from the package. Null for a negative index.
CRoom* Room_Define(int32_t index);
CRoom* Room_Get(int32_t index);  // null when the slot is empty or out of range
bool Room_Exists(int32_t index);
int32_t Room_GetCount();
// The room order comes from the game header; without one, rooms play in
// index order. -1 where there is no such room.
void Room_SetOrder(const int32_t* order, int32_t count);
int32_t Room_GetFirst();
int32_t Room_GetLast();
int32_t Room_GetNext(int32_t room);
int32_t Room_GetPrevious(int32_t room);
// Makes room index the running room (its instances stay as they are). False
// when it does not exist.
bool Room_SetCurrent(int32_t index);
// Frees every room and its instances; no room runs afterwards.
void Room_FreeTable();
