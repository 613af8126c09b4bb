// Minigame 1's stage, s91: entered as an ordinary stage (its layout decides
// whether it runs across or up) under minigame mode 1, which starts the room
// again when another mode was on; then light fog and a light wind from the
// right. The instance routines make stage-type zones, two despawn zones (one
// on the shooters' shots, one on the second ice walker), a day-night start
// time and a background layer with its own sprite.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_s91_Create) {
    Call(room_Enter, 4, 0);
    Call(minigame_Set, 1);
    global[g::weather_Fog] = 10;
    global[g::weather_Wind] = -5;
}

KWL_ROOM_CC(kwl_RoomCC_s91_0_Create) { self[type] = 7; }
// Routines 1 and 2: despawn zones naming a whole object each, the shooters'
// shot and the second ice walker; the zone's room start makes each a list
// of one.
KWL_ROOM_CC(kwl_RoomCC_s91_1_Create) { self[target_Object] = Obj(a::kNoBonusC); }
KWL_ROOM_CC(kwl_RoomCC_s91_2_Create) { self[target_Object] = Obj(a::kIceWalkerB); }
// Routine 3: the day-night cycle starts at 10/17.
KWL_ROOM_CC(kwl_RoomCC_s91_3_Create) { self[timeOfDay] = 10.0 / 17; }
KWL_ROOM_CC(kwl_RoomCC_s91_4_Create) {
    self[bgBacklight] = 0.6;
    self[sprite_index] = Spr(a::kSpriteS91Layer);
}

// Routines 5 to 21: the stage-type zones.
KWL_ROOM_CC(kwl_RoomCC_s91_5_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s91_6_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s91_7_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s91_8_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s91_9_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s91_10_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s91_11_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s91_12_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s91_13_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s91_14_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s91_15_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s91_16_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s91_17_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s91_18_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s91_19_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s91_20_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s91_21_Create) { self[type] = 7; }
