// Bonus room 3 of stage 5, s5b3: a 25-second bonus with seven psychic enemies
// whose hit keeps the psychic platforms moving for 180 frames, a silhouetted
// background layer and four stage-type zones that stay after use.
#include "game/rooms/RoomCode.h"

namespace {

constexpr double kPsychicTime = 180;

void Zone(kwl::Frame& f, double stageType) {
    f.self[type] = stageType;
    f.self[dontDestroy] = 1;
}

}  // namespace

KWL_ROOM(kwl_Room_s5b3_Create) { Call(room_Enter, 4, 25); }

// Routines 0 to 6: the psychic enemies.
KWL_ROOM_CC(kwl_RoomCC_s5b3_0_Create) { self[psychicTimer] = kPsychicTime; }
KWL_ROOM_CC(kwl_RoomCC_s5b3_1_Create) { self[psychicTimer] = kPsychicTime; }
KWL_ROOM_CC(kwl_RoomCC_s5b3_2_Create) { self[psychicTimer] = kPsychicTime; }
KWL_ROOM_CC(kwl_RoomCC_s5b3_3_Create) { self[psychicTimer] = kPsychicTime; }
KWL_ROOM_CC(kwl_RoomCC_s5b3_4_Create) { self[psychicTimer] = kPsychicTime; }
KWL_ROOM_CC(kwl_RoomCC_s5b3_5_Create) { self[psychicTimer] = kPsychicTime; }
KWL_ROOM_CC(kwl_RoomCC_s5b3_6_Create) { self[psychicTimer] = kPsychicTime; }

KWL_ROOM_CC(kwl_RoomCC_s5b3_7_Create) { Zone(*this, 5); }
KWL_ROOM_CC(kwl_RoomCC_s5b3_8_Create) { Zone(*this, 8); }
KWL_ROOM_CC(kwl_RoomCC_s5b3_9_Create) { self[silhouette] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s5b3_10_Create) { Zone(*this, 7); }
KWL_ROOM_CC(kwl_RoomCC_s5b3_11_Create) { Zone(*this, 7); }
