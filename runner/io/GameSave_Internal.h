// What the section files of saved games share among themselves.
#pragma once

#include <stdint.h>

// The room index the last header read named (-1 before any); the rooms
// section makes that room current.
extern int32_t g_GameSaveLoadedRoom;

class ValueBuffer;

// Reads the rooms section as GameSave_ReadRooms does, changing nothing: true
// when it is whole and holds the room `current`.
bool GameSave_CheckRooms(ValueBuffer* buffer, int32_t current);
