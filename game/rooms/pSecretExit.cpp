// The secret-exit template room, pSecretExit: its goal is a secret exit.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_pSecretExit_Create) { Call(room_Enter, 4, 0); }

// Routine 0.
KWL_ROOM_CC(kwl_RoomCC_pSecretExit_0_Create) { self[secretExit] = 1; }
