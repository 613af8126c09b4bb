// Bonus room 3 of stage 14, s14b3: a 25-second bonus with a stingray spawner
// of its own and stage 14's fourth comet shard.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_s14b3_Create) { Call(room_Enter, 4, 25); }

// Routine 0: six stingrays, 450 to the right of the spawner, rising to the
// left a little steeper than stage 14's second group.
KWL_ROOM_CC(kwl_RoomCC_s14b3_0_Create) { Spawner(*this, {2, 42, -1, 1, -1, 4}, self[x] + 450); }

KWL_ROOM_CC(kwl_RoomCC_s14b3_1_Create) { self[coinNumber] = 4; }
