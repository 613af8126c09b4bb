// Bonus room 3 of stage 14, s14b3: a 25-second bonus with a stingray spawner
// of its own and stage 14's fourth comet shard.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_s14b3_Create) { Call(room_Enter, 4, 25); }

// Routine 0: six stingrays, 450 to the right of the spawner.
KWL_ROOM_CC(kwl_RoomCC_s14b3_0_Create) {
    self[target_Object] = Obj(a::oRaybow);
    self[spawn_LinkID] = 2;
    self[spawnX] = self[x] + 450;
    self[spawn_Count] = 6;
    self[spawn_TimeOut] = 42;
    self[spawnDirection_H] = -1;
    self[spawnDistance_H] = 1;
    self[spawnDirection_V] = -1;
    self[spawnDistance_V] = 4;
}

KWL_ROOM_CC(kwl_RoomCC_s14b3_1_Create) { self[coinNumber] = 4; }
