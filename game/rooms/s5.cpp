// Stage 5, s5: entered as an ordinary stage (its layout decides whether it
// runs across or up), then darkened.
#include "game/names/Names.h"

KWL_EVENT(kwl_Room_s5_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Darkness] = 50;
}
