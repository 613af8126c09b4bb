// input_join_params_set: how the join mode assigns devices: the fewest and
// most players, the verb that makes a player leave, the routine called when
// joining is aborted, and whether players drop down into free lower slots.
#include "game/names/Names.h"

// function input_join_params_set(min, max, leave_verb, abort_callback, drop_down = true)
KWL_ROUTINE(kwl_Script_input_join_params_set, 5) {
    if (argc() < 4) {
        Call(input_error_, "input_join_params_set() must be given at least 4 arguments"_s);
        return;
    }
    Val min_players = arg(0);
    Val max_players = arg(1);
    Val leave_verb = arg(2);
    Val abort_callback = arg(3);
    Val drop_down = arg(4, true);
    if (Lt(max_players, 1)) {
        Call(input_error_, "Invalid maximum player count provided ("_s, max_players, ")"_s);
        return;
    }
    if (Gt(max_players, 2)) {
        Call(input_error_, "Maximum player count too large ("_s, max_players, " must not be greater than "_s, 2,
             ")\nIncrease INPUT_MAX_PLAYERS to support more players"_s);
        return;
    }
    if (Lt(min_players, 1)) {
        Call(input_error_, "Invalid minimum player count provided ("_s, min_players, ")"_s);
        return;
    }
    if (Gt(min_players, max_players)) {
        Call(input_error_, "Minimum player count larger than maximum ("_s, min_players, " must be less than "_s, max_players, ")"_s);
        return;
    }
    if (Not(Call(fn::is_string, leave_verb)) && !IsUndefined(leave_verb)) {
        Call(input_error_, "Multiplayer leave verb must be a string or <undefined>"_s);
        return;
    }
    if (!IsMethod(abort_callback) &&
        !(IsTrue(Call(fn::is_numeric, abort_callback)) && IsTrue(Call(fn::script_exists, abort_callback))) &&
        !IsUndefined(abort_callback)) {
        Call(input_error_, "Multiplayer abort callback must be a function, a script, or <undefined>"_s);
        return;
    }
    Val state = Call(input_global_);
    state[join_player_min_] = min_players;
    state[join_player_max_] = max_players;
    state[join_leave_verb_] = leave_verb;
    state[join_abort_callback_] = abort_callback;
    state[join_drop_down_] = drop_down;
}
