// __input_class_trigger_effect_weapon: the trigger resists between a start
// and an end position and gives way past the end, like a gun's trigger.
// Arguments on a 0 .. 1 scale become the controller's: start 2 .. 7, end up
// to 8 and never before the start, strength 0 .. 8.
#include "game/names/Names.h"

// __apply_ps5(gamepad, trigger, strength): the effect through the PS5
// built-ins, its strength scaled; the stored parameters stay.
KWL_METHOD(input_trigger_effect_weapon_apply_ps5, "__apply_ps5", 1, "__input_class_trigger_effect_weapon", 3) {
    Val params = self[params_];
    Return(Call(fn::ps5_gamepad_set_trigger_effect_weapon, arg(0), arg(1), params[start_position], params[end_position],
                params[strength] * arg(2)));
}

// __steam_get_state(gamepad, trigger): 5 past the release point (two steps
// beyond the end, at most 9.9), 4 from the start on, else 3.
KWL_METHOD(input_trigger_effect_weapon_steam_get_state, "__steam_get_state", 2, "__input_class_trigger_effect_weapon", 2) {
    Val value = Call(input_gamepad_value, arg(0), arg(1));
    Val params = self[params_];
    if (Gt(value, Min(params[end_position] + 2, 9.9) / 10)) {
        Return(Call(fn::int64, 5));
    } else if (Ge(value, params[start_position] / 10)) {
        Return(Call(fn::int64, 4));
    } else {
        Return(Call(fn::int64, 3));
    }
}

// function __input_class_trigger_effect_weapon(trigger, start_position, end_position, strength) constructor
// The trigger is taken for the caller's convenience and not read.
KWL_CONSTRUCTOR(kwl_Script___input_class_trigger_effect_weapon, 4) {
    if (StaticsFirst()) {
        Static(mode_name_) = "weapon"_s;
        Static(mode_) = Call(fn::int64, 2);
        Static(steam_get_state_) = Unbound(input_trigger_effect_weapon_steam_get_state);
        Static(apply_ps5_) = Unbound(input_trigger_effect_weapon_apply_ps5);
    }
    // Each argument is scaled in place, so a value that is no number stops
    // at the runtime's "*=" type error (a number on the left would repeat a
    // string or report a conversion error instead).
    Val end = arg(2);
    Val start = arg(1);
    Val strength_in = arg(3);
    end *= 10;
    start *= 10;
    Val params = Struct();
    params[start_position] = Clamp(start, 2, 7);
    params[end_position] = Clamp(end, Max(end, start), 8);
    strength_in *= 8;
    params[strength] = Clamp(strength_in, 0, 8);
    self[params_] = params;
}
