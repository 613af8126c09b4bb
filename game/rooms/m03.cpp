// The minigame room m03: snow and a westerly wind, no music but the wind's
// ambience; background layers and the day-night start.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

}  // namespace

KWL_ROOM(kwl_Room_m03_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Snow] = 20;
    global[g::weather_Wind] = -10;
    Call(music_Stop);
    Call(sound_Ambience, Snd(a::kSoundWindAmbience), undefined, undefined, undefined, 0.9, undefined);
}

KWL_ROOM_CC(kwl_RoomCC_m03_0_Create) { self[scrollSpeedX] = -0.8; }
KWL_ROOM_CC(kwl_RoomCC_m03_1_Create) { self[scrollSpeedX] = -0.6; }
KWL_ROOM_CC(kwl_RoomCC_m03_2_Create) { self[scrollSpeedX] = -0.4; }
KWL_ROOM_CC(kwl_RoomCC_m03_3_Create) { self[scrollSpeedX] = -0.3; }
KWL_ROOM_CC(kwl_RoomCC_m03_4_Create) { self[scrollSpeedX] = -0.1; }
KWL_ROOM_CC(kwl_RoomCC_m03_5_Create) { self[scrollSpeedX] = -1.3; }
// The start time is one unit in the last place below 6/17, as the game has it.
KWL_ROOM_CC(kwl_RoomCC_m03_6_Create) { self[timeOfDay] = 0.3529411764705882; }
