// Rooms for tests that run instances without starting a room through the
// room change: a template made in place, its running copy, and making either
// the current room.
#pragma once

#include <stdint.h>

#include "runner/room/Room.h"

namespace testrooms {

// Makes (or gives back) the template at index, growing the table.
inline CRoom* Define(int32_t index) {
    if (index < 0) return nullptr;
    if (index >= Room_GetCount()) Room_ResizeTable(index + 1);
    if (Room_Get(index) == nullptr) Room_StoreLoaded(index, new CRoom(index), nullptr);
    return Room_Get(index);
}

// The running copy of a room, made from its template when the slot is empty
// (its placed instances created, no events run). Null without a template.
inline CRoom* Instantiate(int32_t index) {
    if (CRoom* running = Room_GetRunning(index)) return running;
    CRoom* source = Room_Get(index);
    if (source == nullptr) return nullptr;
    CRoom* running = new CRoom(index);
    Room_SetRunning(index, running);
    running->CopyFrom(source, false, true);
    return running;
}

// Makes room index's running copy current, or the template itself when it has
// no running copy. False when it does not exist.
inline bool SetCurrent(int32_t index) {
    CRoom* room = Room_GetRunning(index);
    if (room == nullptr) room = Room_Get(index);
    if (room == nullptr) return false;
    CurrentRoom = room;
    Room_Current = index;
    return true;
}

}  // namespace testrooms
