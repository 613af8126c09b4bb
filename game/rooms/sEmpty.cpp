// The empty pass-through room, sEmpty: its room routine sends the players
// straight back to the room they are to return to. It is the one room that
// does not enter itself through the room-entry script, so the stage type and
// the rest of the run's room state stay as the previous room left them.
#include "game/names/Names.h"

KWL_ROOM(kwl_Room_sEmpty_Create) { Call(WarpBack, undefined); }
