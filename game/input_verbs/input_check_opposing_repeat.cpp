// input_check_opposing_repeat: the auto-repeat of one of two opposing verbs
// as -1, 0 or 1; a repeat is ignored while the opposite verb was held (or,
// both held, pressed) within the last delay + pre-delay frames.
#include "game/names/Names.h"

// function input_check_opposing_repeat(negative, positive, player = 0, most_recent = false, delay = 10, predelay = 30)
KWL_ROUTINE(kwl_Script_input_check_opposing_repeat, 6) {
    Val negative = arg(0);
    Val positive = arg(1);
    Val player = arg(2, 0);
    Val delay = arg(4, 10);
    Val predelay = arg(5, 30);
    bool held_n = IsTrue(Call(input_check, negative, player));
    bool held_p = IsTrue(Call(input_check, positive, player));
    if ((!held_n && !held_p) || (held_n && held_p && Not(arg(3, false)))) {
        Return(0);
        return;
    }
    bool repeat_n = IsTrue(Call(input_check_repeat, negative, player, delay, predelay));
    bool repeat_p = IsTrue(Call(input_check_repeat, positive, player, delay, predelay));
    if (!repeat_n && !repeat_p) {
        Return(0);
        return;
    }
    Val window = delay + predelay;
    if (!held_p) {
        Return(repeat_n && Not(Call(input_check, positive, player, window)) ? -1 : 0);
    } else if (!held_n) {
        Return(repeat_p && Not(Call(input_check, negative, player, window)) ? 1 : 0);
    } else {
        Val verbs = Call(input_global_)[players_][player][verb_state_dict_];
        if (Gt(Call(fn::variable_struct_get, verbs, negative)[press_time], Call(fn::variable_struct_get, verbs, positive)[press_time])) {
            Return(repeat_n && Not(Call(input_check_pressed, positive, player, window)) ? -1 : 0);
        } else {
            Return(repeat_p && Not(Call(input_check_pressed, negative, player, window)) ? 1 : 0);
        }
    }
}
