// __input_class_trigger_effect_vibration: the trigger vibrates from a
// position onward. Arguments on a 0 .. 1 scale become the controller's:
// position 0 .. 9, amplitude 0 .. 8, frequency 0 .. 255.
#include "game/names/Names.h"

// __apply_ps5(gamepad, trigger, strength): the effect through the PS5
// built-ins, its amplitude scaled; the stored parameters stay.
KWL_METHOD(input_trigger_effect_vibration_apply_ps5, "__apply_ps5", 1, "__input_class_trigger_effect_vibration", 3) {
    Val params = self[params_];
    Return(Call(fn::ps5_gamepad_set_trigger_effect_vibration, arg(0), arg(1), params[position], params[amplitude] * arg(2),
                params[frequency]));
}

// __steam_get_state(gamepad, trigger): 7 once the trigger is pulled to the
// position, else 6.
KWL_METHOD(input_trigger_effect_vibration_steam_get_state, "__steam_get_state", 2, "__input_class_trigger_effect_vibration", 2) {
    Val value = Call(input_gamepad_value, arg(0), arg(1));
    Return(Call(fn::int64, Ge(value, self[params_][position] / 10) ? 7 : 6));
}

// function __input_class_trigger_effect_vibration(position, amplitude, frequency) constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_trigger_effect_vibration, 3) {
    if (StaticsFirst()) {
        Static(mode_name_) = "vibration"_s;
        Static(mode_) = Call(fn::int64, 3);
        Static(steam_get_state_) = Unbound(input_trigger_effect_vibration_steam_get_state);
        Static(apply_ps5_) = Unbound(input_trigger_effect_vibration_apply_ps5);
    }
    // Each argument is scaled in place, so a value that is no number stops
    // at the runtime's "*=" type error (a number on the left would repeat a
    // string or report a conversion error instead).
    Val position_in = arg(0);
    Val amplitude_in = arg(1);
    Val frequency_in = arg(2);
    Val params = Struct();
    position_in *= 10;
    params[position] = Clamp(position_in, 0, 9);
    amplitude_in *= 8;
    params[amplitude] = Clamp(amplitude_in, 0, 8);
    frequency_in *= 255;
    params[frequency] = Clamp(frequency_in, 0, 255);
    self[params_] = params;
}
