// __input_gamepad_stop_trigger_effects: turns both triggers of a gamepad
// free. The players keep their stored effects, so applying them again later
// brings the effects back.
#include "game/names/Names.h"

// function __input_gamepad_stop_trigger_effects(gamepad): -3 for every slot;
// another slot below 0 does nothing
KWL_ROUTINE(kwl_Script___input_gamepad_stop_trigger_effects, 1) {
    Val state = Call(input_global_);
    Val slot = arg(0);
    if (Eq(slot, -3)) {
        Val count = IsTrue(Call(fn::is_array, state[gamepads_])) ? Call(fn::array_length, state[gamepads_]) : Val(0);
        for (Val i = 0; Lt(i, count); i += 1) Call(input_gamepad_stop_trigger_effects_, i);
        return;
    }
    if (Lt(slot, 0)) return;
    Val record = state[gamepads_][slot];
    if (Not(Call(fn::is_struct, record))) return;
    Of(record).Call(trigger_effect_apply_, 32775, New(input_class_trigger_effect_off_));
    Of(record).Call(trigger_effect_apply_, 32776, New(input_class_trigger_effect_off_));
}
