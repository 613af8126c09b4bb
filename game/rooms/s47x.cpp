// Room s47x, the secret exit of stage 47: snow in a wind blowing left, and no
// darkness. Its instance routines give a prop its sprite, put a layer in the
// rainbow, set up two layers that follow other objects' layers and one that
// sways, and lead the way out into s47.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_s47x_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Snow] = 40;
    global[g::weather_Wind] = -20;
    global[g::weather_Darkness] = 0;
}

KWL_ROOM_CC(kwl_RoomCC_s47x_0_Create) {
    self[sprite_index] = Spr(a::kSpriteXRoomProp);
    self[alarm][0] = 0;
}

KWL_ROOM_CC(kwl_RoomCC_s47x_1_Create) { self[includeRainbow] = 1; }

KWL_ROOM_CC(kwl_RoomCC_s47x_2_Create) {
    self[bgParallaxMatch] = Call(fn::object_get_name, Obj(a::kSceneryChangeA2));
    self[scrollSpeedX] = -0.05;
}

// A layer that sways as the game's own sine layers do, from a phase of its
// own.
KWL_ROOM_CC_FRAME(kwl_RoomCC_s47x_3_Create, roomcode::SwayingLayer);

KWL_ROOM_CC(kwl_RoomCC_s47x_4_Create) {
    self[bgParallaxMatch] = Call(fn::object_get_name, Obj(a::kFollowedLayerB));
    self[scrollSpeedX] = -0.025;
}

KWL_ROOM_CC(kwl_RoomCC_s47x_5_Create) { self[target_Room] = Rm(a::s47); }
