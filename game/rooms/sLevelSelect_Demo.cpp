// The demo's level select, sLevelSelect_Demo: entered as a level-select room,
// then backlit. Six switched-off warps lead into the demo's stages and six
// zones carry those stages' numbers.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

void Warp(kwl::Frame& f, int32_t room) {
    f.self[target_Room] = Rm(room);
    f.self[isActive] = 0;
}

}  // namespace

KWL_ROOM(kwl_Room_sLevelSelect_Demo_Create) {
    Call(room_Enter, 3, 0);
    global[g::weather_BacklightIntensity] = 1.5;
}

KWL_ROOM_CC(kwl_RoomCC_sLevelSelect_Demo_0_Create) { Warp(*this, a::s1); }
KWL_ROOM_CC(kwl_RoomCC_sLevelSelect_Demo_1_Create) { Warp(*this, a::s2); }
KWL_ROOM_CC(kwl_RoomCC_sLevelSelect_Demo_2_Create) { Warp(*this, a::s3); }
KWL_ROOM_CC(kwl_RoomCC_sLevelSelect_Demo_3_Create) { Warp(*this, a::s23); }
KWL_ROOM_CC(kwl_RoomCC_sLevelSelect_Demo_4_Create) { Warp(*this, a::s8); }
KWL_ROOM_CC(kwl_RoomCC_sLevelSelect_Demo_5_Create) { Warp(*this, a::s56); }
KWL_ROOM_CC(kwl_RoomCC_sLevelSelect_Demo_6_Create) { self[stage] = 1; }
KWL_ROOM_CC(kwl_RoomCC_sLevelSelect_Demo_7_Create) { self[stage] = 2; }
KWL_ROOM_CC(kwl_RoomCC_sLevelSelect_Demo_8_Create) { self[stage] = 3; }
KWL_ROOM_CC(kwl_RoomCC_sLevelSelect_Demo_9_Create) { self[stage] = 23; }
KWL_ROOM_CC(kwl_RoomCC_sLevelSelect_Demo_10_Create) { self[stage] = 8; }
KWL_ROOM_CC(kwl_RoomCC_sLevelSelect_Demo_11_Create) { self[stage] = 51; }
