// input_binding_scan_start: starts capturing a new binding for a player from
// its next input; the success callback gets the binding, the failure
// callback a reason code. A scan already running is replaced silently.
#include "game/names/Names.h"

namespace {
// A callback is a method or the index of a script.
bool IsCallback(kwl::Frame& f, const kwl::Val& callback) {
    if (IsMethod(callback)) return true;
    return IsTrue(f.Call(fn::is_numeric, callback)) && IsTrue(f.Call(fn::script_exists, callback));
}
}  // namespace

// function input_binding_scan_start(success_callback, failure_callback = undefined, player = 0)
KWL_ROUTINE(kwl_Script_input_binding_scan_start, 3) {
    Val success = arg(0);
    Val failure = arg(1);
    Val player = arg(2, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    if (Not(Call(fn::is_numeric, player))) {
        Call(input_error_, "Usage of input_binding_scan_start() has changed. Please refer to documentation for details"_s);
        return;
    }
    if (!IsCallback(*this, success)) {
        Call(input_error_, "Binding scan success callback set to an illegal value (typeof="_s, Call(fn::typeof, success), ")"_s);
        return;
    }
    if (!IsCallback(*this, failure) && !IsUndefined(failure)) {
        Call(input_error_, "Binding scan failure callback set to an illegal value (typeof="_s, Call(fn::typeof, failure), ")"_s);
        return;
    }
    Val state = Call(input_global_);
    Val player_struct = state[players_][player];
    player_struct[rebind_state_] = 1;
    player_struct[rebind_start_time_] = state[current_time_];
    player_struct[rebind_success_callback_] = success;
    player_struct[rebind_failure_callback_] = failure;
}
