// The empty pass-through room, sEmpty: a warp without a position comes here
// first, and the room's creation code moves on to the room the warp asked
// for.
#include "game/names/Names.h"

KWL_EVENT(kwl_Room_sEmpty_Create) { Call(WarpBack); }
