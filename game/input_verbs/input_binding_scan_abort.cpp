// input_binding_scan_abort: ends a player's running scan through its failure
// callback (reason -30); all (-3) aborts every player's scan.
#include "game/names/Names.h"

namespace {
// The reason code an aborted scan hands its failure callback.
constexpr int kScanAborted = -30;
}  // namespace

// function input_binding_scan_abort(player = 0)
KWL_ROUTINE(kwl_Script_input_binding_scan_abort, 1) {
    Val player = arg(0, 0);
    if (Eq(player, all)) {
        Val p;
        for (p = 0; Lt(p, 2); p += 1) Call(input_binding_scan_abort, p);
        return;
    }
    if (Not(Call(input_player_index_check_, player))) return;
    Val player_struct = Call(input_global_)[players_][player];
    if (Gt(player_struct[rebind_state_], 0)) Of(player_struct).Call(binding_scan_failure_, Call(fn::int64, kScanAborted));
}
