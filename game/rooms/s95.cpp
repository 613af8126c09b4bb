// Stage 95, s95: played as minigame 5. The instance routines set the water,
// a forced despawn zone, background layers and the day-night start.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_s95_Create) {
    Call(room_Enter, 4, 0);
    Call(minigame_Set, 5);
}

KWL_ROOM_CC(kwl_RoomCC_s95_0_Create) { self[waterType] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s95_1_Create) { self[target_Object] = Obj(a::oTaptap); }
KWL_ROOM_CC(kwl_RoomCC_s95_2_Create) { self[scrollSpeedX] = -0.025; }
KWL_ROOM_CC(kwl_RoomCC_s95_3_Create) { self[scrollSpeedX] = -0.05; }
KWL_ROOM_CC(kwl_RoomCC_s95_4_Create) { self[timeOfDay] = 0.5882352941176471; }
