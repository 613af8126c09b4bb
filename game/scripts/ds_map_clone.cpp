// The script file ds_map_clone: a copy of a map that its caller owns.
#include "game/names/Names.h"

// function ds_map_clone(source)
KWL_ROUTINE(kwl_Script_ds_map_clone, 1) {
    Val copy = Call(fn::ds_map_create);
    Call(fn::ds_map_copy, copy, arg(0));
    Return(copy);
}

KWL_ROUTINE(kwl_GlobalScript_ds_map_clone, 0) {
    global[g::ds_map_clone] = Method(kwl_Script_ds_map_clone);
}
