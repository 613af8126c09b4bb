// The room record of saved games: a room's settings, its eight views, its
// layers with their background, tilemap, sprite and tile elements, and its
// active and deactivated instances (each as the instance save record).
// Sequence, particle-system, text and legacy-tile elements are not saved;
// instance elements are rebuilt from the instances.
//
// Every number goes through the buffer's typed write and read: s32, u32 and
// f32; booleans as s32 0 or 1; texts zero-terminated.
//
// Reading is done into a room nobody else sees yet: the instances are linked
// in the room's lists, on their layers and in the object container, but not
// in the instance-id map nor in their objects' instance lists, and no event
// runs. Room_EnterLoadedState then brings the room that becomes current into
// play; Room_DiscardLoaded lets a read room go without any event.
//
// Main thread only.
#pragma once

#include <stdint.h>

class CRoom;
struct CRoomView;
struct CLayer;
class ValueBuffer;

void RoomView_WriteState(const CRoomView* view, ValueBuffer* buffer);
// False when the buffer runs out.
bool RoomView_ReadState(CRoomView* view, ValueBuffer* buffer);

void Layer_WriteState(const CLayer* layer, ValueBuffer* buffer);
// Reads a layer record into room: the layer is inserted by its depth with the
// id it was saved with, and each element takes a new element id. False when
// the record is cut short or holds an impossible size; what was read so far
// stays in the room.
bool Layer_ReadState(CRoom* room, ValueBuffer* buffer);

// Writes the room record. A room with a physics world reports
// "ERROR: game_save unavailable for rooms using physics" first and is saved
// without it.
void Room_WriteState(CRoom* room, ValueBuffer* buffer);
// Reads a room record into a freshly constructed room (see above). False when
// the record is cut short or holds a bad value; the room must then be let go
// with Room_DiscardLoaded. Only the current room's instances go on its
// layers; a stored room's get theirs when it is entered again.
bool Room_ReadState(CRoom* room, ValueBuffer* buffer, bool current);
// Brings a read room into play as the current room: its active instances join
// the instance-id map and their objects' instance lists (one deactivated in
// the step that saved is queued for the activation pass), and its background,
// tilemap and sprite elements are set up.
void Room_EnterLoadedState(CRoom* room);
// Deletes a read room that never came into play: its instances are let go
// without any event.
void Room_DiscardLoaded(CRoom* room);
