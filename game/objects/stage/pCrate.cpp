// The crate parent, pCrate: the actor variables with the crate's own, a
// crate that falls, holds nothing and has not been struck, and the list its
// landing probe fills, freed when the crate goes.
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_pCrate_Create_0) {
    Call(fn::event_inherited);
    Call(object_Variables);
    Call(collision_Lists, -1, 0);
    self[falls] = 1;
    self[drawFlash] = 0;
    self[noFlash] = 0;
    self[flash] = 0;
    self[contents] = -4;
    self[tracker] = -4;
}

KWL_EVENT(kwl_Object_pCrate_Destroy_0) { Call(object_GarbageCollect); }
