// input_vibrate_pulse: rumbles a player's gamepad in a number of pulses
// over a number of frames.
#include "game/names/Names.h"

// function input_vibrate_pulse(strength, pan, repeats, duration, player_index = 0, force = false)
KWL_ROUTINE(kwl_Script_input_vibrate_pulse, 6) {
    Val player = arg(4, 0);
    Val force = arg(5, false);
    if (Not(Call(input_player_index_check_, player))) return;
    Val strength = Clamp(arg(0), 0, 1);
    Val pan = Clamp(arg(1), -1, 1);
    Val repeats = Max(arg(2), 0);
    Val duration = Max(arg(3), 0);
    Val event = New(input_class_vibration_pulse_, strength, pan, repeats, duration, force);
    Of(Call(input_global_)[players_][player]).Call(vibration_add_event_, event);
}
