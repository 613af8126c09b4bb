// Sizing the drawing to the current room: at room start (and after a saved
// game is loaded) the base size follows the room's view ports, or the room
// itself when it has no views.
//
// Main thread only.
#pragma once

#include <stdint.h>

class CRoom;

// The size the room asks to be drawn at: with views enabled the extent of
// the visible views' ports (right and bottom edges, each at least 8),
// without views the room's size; each limited to the largest surface size.
void Room_ViewportSize(const CRoom* room, int32_t* width, int32_t* height);
// Sets the base size to the current room's size when it differs from the
// size the application surface was last made at. Nothing without a room.
void Room_ApplyViewportSize();
