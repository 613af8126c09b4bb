// The third bonus room of stage 22, s22b3: a 15-second bonus with a statue
// that only a Rirar rider redeems, lit by the players' spotlights.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s22b3_Create) { Call(room_Enter, 4, 15); }

KWL_ROOM_CC(kwl_RoomCC_s22b3_0_Create) { self[redeemMount] = Obj(game::assets::kRirar); }
KWL_ROOM_CC(kwl_RoomCC_s22b3_1_Create) { self[spotlight] = 2; }
