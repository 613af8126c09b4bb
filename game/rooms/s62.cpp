// Stage 62, s62: entered as an ordinary stage, played as a cinematic
// cutscene.
#include "game/names/Names.h"

KWL_ROOM(kwl_Room_s62_Create) {
    Call(room_Enter, 4, 0);
    Call(cutscene, 1, 1);
}
