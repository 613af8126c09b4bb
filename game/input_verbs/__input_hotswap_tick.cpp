// __input_hotswap_tick: in the hotswap mode player 0 takes the device that
// was used last, once it has been idle a moment, then the hot-swap callback
// runs.
#include "game/names/Names.h"

namespace {
// INPUT_HOTSWAP_DELAY: player 0 must have been idle longer than this many
// milliseconds before another device is considered.
constexpr double kHotswapDelay = 33;
}  // namespace

// function __input_hotswap_tick()
KWL_ROUTINE(kwl_Script___input_hotswap_tick, 0) {
    Val state = Call(input_global_);
    Val player = state[players_][0];
    if (IsTrue(player[ghost_])) {
        Call(input_trace_, "Warning! Cannot hotswap because player 0 is a ghost"_s);
        Return(false);
        return;
    }
    if (Not(player[active_])) {
        Return(false);
        return;
    }
    if (Not(state[game_input_allowed_])) return;
    if (!Lt(player[last_input_time_], 0) && !Gt(state[current_time_] - player[last_input_time_], kHotswapDelay)) return;
    Val filter = player[rebind_source_filter_];
    if (Gt(player[rebind_state_], 0) && IsTrue(Call(fn::is_array, filter)) && Ge(Call(fn::array_length, filter), 1)) return;
    Val source = Call(input_hotswap_tick_input_);
    if (IsUndefined(source)) return;
    Call(input_source_set, source, 0, true);
    Val callback = state[hotswap_callback_];
    if (IsMethod(callback)) {
        CallMethod(callback);
    } else if (IsTrue(Call(fn::is_numeric, callback)) && IsTrue(Call(fn::script_exists, callback))) {
        Call(fn::script_execute, callback);
    } else if (!IsUndefined(callback)) {
        Call(input_error_, "Hotswap callback set to an illegal value (typeof="_s, Call(fn::typeof, callback), ")"_s);
    }
}
