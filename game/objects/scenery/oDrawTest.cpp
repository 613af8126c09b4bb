// The drawing test object: two coordinates of its own and a draw that draws
// nothing.
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_oDrawTest_Create_0) {
    self[testX] = 0;
    self[testY] = 0;
}

KWL_EVENT(kwl_Object_oDrawTest_Draw_0) {}
