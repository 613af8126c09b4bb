// The room the layer built-ins act on: the current room, unless game code
// aimed them at another room with `layer_set_target_room`. A room that is not
// running (or whose running copy is not persistent) is reached through its
// template, so the change shows the next time the room is entered.
//
// Main thread only.
#pragma once

#include <stdint.h>

class CRoom;

// The room index set by layer_set_target_room; -1 the current room. Room
// changes, restarts and loads leave it as it is.
extern int32_t g_LayerTargetRoom;

// The running copy of the target room when it exists and is persistent, else
// its template, else the current room (which may be null).
CRoom* Layer_GetTargetRoom();

// layer_set_target_room, layer_get_target_room, layer_reset_target_room.
void LayerTarget_RegisterBuiltins();
