// The warp-back marker, oWarpBack: a position that warps use as their
// arrival point and that the randomizer may move.
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_oWarpBack_Create_0) {
    self[canRandomize] = 1;
}
