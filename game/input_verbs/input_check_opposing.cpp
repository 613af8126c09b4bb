// input_check_opposing: a pair of opposing verbs held as -1 (negative), 0
// or 1 (positive); with both held, 0, or with the most-recent rule the one
// pressed last.
#include "game/names/Names.h"

// function input_check_opposing(negative, positive, player = 0, most_recent = false)
KWL_ROUTINE(kwl_Script_input_check_opposing, 4) {
    Val player = arg(2, 0);
    bool held_n = IsTrue(Call(input_check, arg(0), player));
    bool held_p = IsTrue(Call(input_check, arg(1), player));
    if (!held_n && !held_p) {
        Return(0);
    } else if (held_n && !held_p) {
        Return(-1);
    } else if (!held_n && held_p) {
        Return(1);
    } else if (Not(arg(3, false))) {
        Return(0);
    } else {
        Val verbs = Call(input_global_)[players_][player][verb_state_dict_];
        bool negative_last = Gt(Call(fn::variable_struct_get, verbs, arg(0))[press_time],
                                Call(fn::variable_struct_get, verbs, arg(1))[press_time]);
        Return(negative_last ? -1 : 1);
    }
}
