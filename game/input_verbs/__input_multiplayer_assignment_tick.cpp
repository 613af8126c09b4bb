// __input_multiplayer_assignment_tick: the join mode's frame. Connected
// players drop into free lower slots, slots past the maximum are emptied, a
// device with new input joins the lowest free slot, and the leave verb frees
// a player's slot. The leave verb pressed on joining, while too few players
// are in, aborts the join back to the previous mode. True when aborted.
#include "game/names/Names.h"

// function __input_multiplayer_assignment_tick()
KWL_ROUTINE(kwl_Script___input_multiplayer_assignment_tick, 0) {
    Val state = Call(input_global_);
    Val leave = state[join_leave_verb_];
    if (!IsUndefined(leave) && Not(Call(fn::variable_struct_exists, state[basic_verb_dict_], leave))) {
        Call(input_error_, "Multiplayer leave verb \""_s, leave,
             "\" doesn't exist\n(You should call input_join_params_set() to set the leave verb)"_s);
        return;
    }
    bool abort = false;
    Val p;
    if (IsTrue(state[join_drop_down_])) {
        bool moved = true;
        while (moved) {
            moved = false;
            for (p = 1; Ge(p, 1); p -= 1) {
                if (IsTrue(Call(input_player_connected, p)) && Not(Call(input_player_connected, p - 1))) {
                    Call(input_trace_, "Assignment: Moving player "_s, p, " (connected) to "_s, p - 1, " (disconnected)"_s);
                    Call(input_player_swap, p, p - 1);
                    moved = true;
                }
            }
        }
    }
    for (p = state[join_player_max_]; Lt(p, 2); p += 1) Call(input_source_clear, p);
    for (p = 0; Lt(p, state[join_player_max_]); p += 1) {
        if (IsTrue(Call(input_player_connected, p))) continue;
        Val source = Call(input_source_detect_new);
        if (IsUndefined(source)) continue;
        Val player = state[players_][p];
        Of(player).Call(source_add_, source);
        Of(player).Call(profile_set_auto_);
        Of(player).Call(tick);
        if (!IsUndefined(leave) && IsTrue(Call(input_check_pressed, leave)) &&
            Lt(Call(input_player_connected_count), state[join_player_min_]) && Gt(state[join_player_min_], 1) &&
            !IsUndefined(state[join_abort_callback_])) {
            Call(input_trace_, "Assignment: Player "_s, p, " aborted source assignment"_s);
            abort = true;
        } else {
            Call(input_trace_, "Assignment: Player "_s, p, " joined"_s);
        }
        Call(input_verb_consume, all, p);
    }
    if (!IsUndefined(leave)) {
        for (p = 0; Lt(p, state[join_player_max_]); p += 1) {
            if (IsTrue(Call(input_check_pressed, leave, p))) {
                Call(input_trace_, "Assignment: Player "_s, p, " left"_s);
                Call(input_source_clear, p);
            }
        }
    }
    Val callback = state[join_abort_callback_];
    if (abort && !IsUndefined(callback)) {
        Call(input_trace_, "Assignment: Restoring source mode "_s, state[previous_source_mode_]);
        Call(input_source_mode_set, state[previous_source_mode_]);
        state[previous_source_mode_] = state[source_mode_];
        if (IsMethod(callback)) {
            CallMethod(callback);
        } else if (IsTrue(Call(fn::is_numeric, callback)) && IsTrue(Call(fn::script_exists, callback))) {
            Call(fn::script_execute, callback);
        } else {
            Call(input_error_, "Multiplayer abort callback set to an illegal value (typeof="_s, Call(fn::typeof, callback), ")"_s);
        }
    }
    Return(abort);
}
