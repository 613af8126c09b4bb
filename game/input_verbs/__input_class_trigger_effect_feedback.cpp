// __input_class_trigger_effect_feedback: the trigger resists from a position
// onward. Arguments on a 0 .. 1 scale become the controller's: position
// 0 .. 9, strength 0 .. 8.
#include "game/names/Names.h"

// __apply_ps5(gamepad, trigger, strength): the effect through the PS5
// built-ins, its strength scaled; the stored parameters stay.
KWL_METHOD(input_trigger_effect_feedback_apply_ps5, "__apply_ps5", 1, "__input_class_trigger_effect_feedback", 3) {
    Val params = self[params_];
    Return(Call(fn::ps5_gamepad_set_trigger_effect_feedback, arg(0), arg(1), params[position], params[strength] * arg(2)));
}

// __steam_get_state(gamepad, trigger): 2 once the trigger is pulled to the
// position, else 1.
KWL_METHOD(input_trigger_effect_feedback_steam_get_state, "__steam_get_state", 2, "__input_class_trigger_effect_feedback", 2) {
    Val value = Call(input_gamepad_value, arg(0), arg(1));
    Return(Call(fn::int64, Ge(value, self[params_][position] / 10) ? 2 : 1));
}

// function __input_class_trigger_effect_feedback(position, strength) constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_trigger_effect_feedback, 2) {
    if (StaticsFirst()) {
        Static(mode_name_) = "feedback"_s;
        Static(mode_) = Call(fn::int64, 1);
        Static(steam_get_state_) = Unbound(input_trigger_effect_feedback_steam_get_state);
        Static(apply_ps5_) = Unbound(input_trigger_effect_feedback_apply_ps5);
    }
    // Each argument is scaled in place, so a value that is no number stops
    // at the runtime's "*=" type error (a number on the left would repeat a
    // string or report a conversion error instead).
    Val position_in = arg(0);
    Val strength_in = arg(1);
    Val params = Struct();
    position_in *= 10;
    params[position] = Clamp(position_in, 0, 9);
    strength_in *= 8;
    params[strength] = Clamp(strength_in, 0, 8);
    self[params_] = params;
}
