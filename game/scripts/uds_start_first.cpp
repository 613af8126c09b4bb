// The script file uds_start_first: when a new save file starts on
// PlayStation 5, ends the running activity, makes the main game available
// and starts it.
#include "game/names/Names.h"

// function uds_start_first()
KWL_ROUTINE(kwl_Script_uds_start_first, 0) {
    Call(ps5_uds, "terminate"_s, -1, -1, -1);
    Val available = Call(fn::array_create, 0);
    Call(fn::array_push, available, "MainGame"_s);
    Call(ps5_uds, "change"_s, "full"_s, available, Call(fn::array_create, 0));
    Call(ps5_uds, "start"_s, "MainGame"_s, -1, -1);
}

KWL_ROUTINE(kwl_GlobalScript_uds_start_first, 0) {
    global[g::uds_start_first] = Method(kwl_Script_uds_start_first);
}
