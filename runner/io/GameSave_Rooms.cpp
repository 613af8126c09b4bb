// The rooms section of saved games: the instance id counters and every slot
// of the running-room table, with its views, layers and instances.
//
// Section: s32 slot count, s32 last instance id, s32 the second id counter of
// the package header, then per slot an s32 presence flag followed, when 1, by
// the room record (Room_State.h).
//
// Loading reads every room into new rooms first and only then replaces the
// running rooms, so a damaged section changes nothing.
#include <vector>

#include "runner/code/Code_Save.h"
#include "runner/code/Code_Value.h"
#include "runner/io/GameSave.h"
#include "runner/io/GameSave_Internal.h"
#include "runner/object/Collision.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Layers.h"
#include "runner/room/Room_State.h"
#include "runner/room/Room_Viewport.h"
#include "runner/run/DataPackage.h"

namespace {

constexpr int32_t kViewCount = 8;

void PutS32(ValueBuffer* b, int32_t v) { SaveField_Put(b, kBufferS32, v); }

bool ReadS32(ValueBuffer* b, int32_t* out) {
    RValue v;
    Value_InitReal(&v, 0);
    if (!b->Read(kBufferS32, &v)) return false;
    *out = static_cast<int32_t>(v.real);
    return true;
}

// The room saved in slot index: its running copy, or the current room when
// that one runs without a copy in the table.
CRoom* SavedRoom(int32_t index) {
    CRoom* room = Room_GetRunning(index);
    if (room == nullptr && index == Room_Current) room = CurrentRoom;
    return room;
}

void DiscardAll(std::vector<CRoom*>* rooms) {
    for (CRoom*& room : *rooms) {
        Room_DiscardLoaded(room);
        room = nullptr;
    }
}

// Deletes the running room of a slot; its remaining instances get their
// clean-up event. Its views let go of their cameras first.
void DeleteRunning(int32_t index) {
    CRoom* room = Room_GetRunning(index);
    if (room == nullptr) return;
    Room_SetRunning(index, nullptr);
    for (CRoomView* v : room->views) v->cameraId = -1;
    delete room;
}

}  // namespace

void GameSave_WriteRooms(ValueBuffer* b) {
    int32_t slots = Room_RunningSlots();
    if (CurrentRoom != nullptr && Room_Current >= slots) slots = Room_Current + 1;
    PutS32(b, slots);
    PutS32(b, Instance_LastId);
    PutS32(b, static_cast<int32_t>(g_GameHeader.lastTileId));
    for (int32_t i = 0; i < slots; ++i) {
        CRoom* room = SavedRoom(i);
        PutS32(b, room != nullptr ? 1 : 0);
        if (room != nullptr) Room_WriteState(room, b);
    }
}

namespace {

// The counters and the rooms of a section, read into new rooms. False, with
// nothing kept, when the section is cut short, holds a bad value or does not
// hold the room `current`.
struct ReadSection {
    int32_t slots = 0;
    int32_t lastId = 0;
    int32_t secondId = 0;
    std::vector<CRoom*> loaded;
};

bool ParseRooms(ValueBuffer* b, int32_t current, ReadSection* section) {
    if (!ReadS32(b, &section->slots) || !ReadS32(b, &section->lastId) || !ReadS32(b, &section->secondId)) {
        return false;
    }
    const int32_t slots = section->slots;
    // Every slot takes at least its presence flag: a count beyond the bytes
    // left is damaged.
    if (slots < 0 || int64_t(slots) * 4 > int64_t(b->Size()) - int64_t(b->Tell())) return false;

    std::vector<CRoom*>& loaded = section->loaded;
    loaded.assign(static_cast<size_t>(slots), nullptr);
    for (int32_t i = 0; i < slots; ++i) {
        int32_t present = 0;
        if (!ReadS32(b, &present)) {
            DiscardAll(&loaded);
            return false;
        }
        if (present == 0) continue;
        loaded[size_t(i)] = new CRoom(i);
        if (!Room_ReadState(loaded[size_t(i)], b, i == current)) {
            DiscardAll(&loaded);
            return false;
        }
    }
    if (current < 0 || current >= slots || loaded[size_t(current)] == nullptr) {
        DiscardAll(&loaded);
        return false;
    }
    return true;
}

}  // namespace

bool GameSave_CheckRooms(ValueBuffer* b, int32_t current) {
    // Reading layers notes their ids and hands out element ids; the rooms read
    // here are dropped, so the counters go back to where they were: a save
    // refused later must not have moved them.
    const LayerIdCounters counters = Layer_GetIdCounters();
    ReadSection section;
    const bool whole = ParseRooms(b, current, &section);
    DiscardAll(&section.loaded);
    Layer_SetIdCounters(counters);
    return whole;
}

bool GameSave_ReadRooms(ValueBuffer* b) {
    const int32_t current = g_GameSaveLoadedRoom;
    ReadSection section;
    if (!ParseRooms(b, current, &section)) return false;
    const int32_t slots = section.slots;
    const int32_t lastId = section.lastId;
    std::vector<CRoom*>& loaded = section.loaded;

    // The instances of the room that was current go without any event.
    if (CurrentRoom != nullptr) CurrentRoom->ClearInstances();
    Object_ClearAllInstanceLists();
    InstanceMap_Clear();
    CurrentRoom = nullptr;
    Room_Current = -1;
    Instance_LastId = lastId;
    g_GameHeader.lastTileId = static_cast<uint32_t>(section.secondId);

    // Stored rooms are replaced; the instances they still hold (persistent
    // rooms) get their clean-up event.
    const int32_t oldSlots = Room_RunningSlots();
    for (int32_t i = 0; i < oldSlots; ++i) DeleteRunning(i);
    for (int32_t i = 0; i < slots; ++i) {
        if (loaded[size_t(i)] != nullptr) Room_SetRunning(i, loaded[size_t(i)]);
    }

    CRoom* room = loaded[size_t(current)];
    CurrentRoom = room;
    Room_Current = current;
    // The window and application surface are sized for the loaded room as
    // at room start.
    Room_ApplyViewportSize();
    Room_EnterLoadedState(room);
    Collision_RebuildTrees(true);
    return true;
}
