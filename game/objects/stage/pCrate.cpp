// The crate parent, pCrate: the actor variables with the crate's own, a
// crate that falls, holds nothing and has not been struck.
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_pCrate_Create_0) {
    Call(fn::event_inherited);
    Call(object_Variables);
    self[falls] = 1;
    self[drawFlash] = 0;
    self[noFlash] = 0;
    self[flash] = 0;
    self[contents] = -4;
    self[tracker] = -4;
}
