// input_check_opposing_pressed: a press of one of two opposing verbs as -1,
// 0 or 1; a press while the opposite verb is held counts only under the
// most-recent rule.
#include "game/names/Names.h"

// function input_check_opposing_pressed(negative, positive, player = 0, most_recent = false)
KWL_ROUTINE(kwl_Script_input_check_opposing_pressed, 4) {
    Val player = arg(2, 0);
    bool pressed_n = IsTrue(Call(input_check_pressed, arg(0), player));
    bool pressed_p = IsTrue(Call(input_check_pressed, arg(1), player));
    if (IsTrue(arg(3, false))) {
        Return((pressed_p ? 1 : 0) - (pressed_n ? 1 : 0));
        return;
    }
    if (!pressed_n && !pressed_p) {
        Return(0);
        return;
    }
    bool held_n = IsTrue(Call(input_check, arg(0), player));
    bool held_p = IsTrue(Call(input_check, arg(1), player));
    if (pressed_p && !held_n) {
        Return(1);
    } else if (pressed_n && !held_p) {
        Return(-1);
    } else {
        Return(0);
    }
}
