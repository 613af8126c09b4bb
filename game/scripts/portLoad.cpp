// The script file portLoad: starts reading the console save blob "blob.sav"
// into a new buffer. A load is never queued: it starts at once, even over a
// store in flight. The port controller's save and load event finishes it.
#include "game/names/Names.h"
#include "game/scripts/SaveBlob.h"

// function portLoad()
KWL_ROUTINE(kwl_Script_portLoad, 0) {
    global[g::is_doing_save] = true;
    Val buffer = Call(fn::buffer_create, 1, game::blob::kBufferGrow, 1);
    game::blob::BeginGroup(*this);
    Call(fn::buffer_load_async, buffer, "blob.sav"_s, 0, -1);
    Call(fn::ds_map_set, global[g::saveload_requests], Call(fn::buffer_async_group_end),
         game::blob::Request(*this, "load"_s, buffer));
}

KWL_ROUTINE(kwl_GlobalScript_portLoad, 0) {
    global[g::portLoad] = Method(kwl_Script_portLoad);
}
