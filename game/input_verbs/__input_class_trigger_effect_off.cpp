// __input_class_trigger_effect_off: no adaptive-trigger effect: the trigger
// pulls freely.
#include "game/names/Names.h"

// __apply_ps5(gamepad, trigger, strength): the effect through the PS5
// built-ins; the strength plays no part.
KWL_METHOD(input_trigger_effect_off_apply_ps5, "__apply_ps5", 1, "__input_class_trigger_effect_off", 3) {
    Return(Call(fn::ps5_gamepad_set_trigger_effect_off, arg(0), arg(1)));
}

// __steam_get_state(gamepad, trigger): always 0.
KWL_METHOD(input_trigger_effect_off_steam_get_state, "__steam_get_state", 2, "__input_class_trigger_effect_off", 2) {
    Return(Call(fn::int64, 0));
}

// function __input_class_trigger_effect_off() constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_trigger_effect_off, 0) {
    if (StaticsFirst()) {
        Static(mode_name_) = "off"_s;
        Static(mode_) = Call(fn::int64, 0);
        Static(steam_get_state_) = Unbound(input_trigger_effect_off_steam_get_state);
        Static(apply_ps5_) = Unbound(input_trigger_effect_off_apply_ps5);
    }
    self[params_] = Struct();
}
