// input_binding_scan_time_remaining: the milliseconds a player's running scan
// has left, 0 when none runs.
#include "game/names/Names.h"

namespace {
// INPUT_BINDING_SCAN_TIMEOUT, milliseconds.
constexpr double kScanTimeout = 10000;
}  // namespace

// function input_binding_scan_time_remaining(player = 0)
KWL_ROUTINE(kwl_Script_input_binding_scan_time_remaining, 1) {
    Val player = arg(0, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Val state = Call(input_global_);
    Val player_struct = state[players_][player];
    if (Not(Gt(player_struct[rebind_state_], 0))) {
        Return(0);
        return;
    }
    Val elapsed = state[current_time_] - player_struct[rebind_start_time_];
    Return(Clamp(kScanTimeout - elapsed, 0, kScanTimeout));
}
