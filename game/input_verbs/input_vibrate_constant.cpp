// input_vibrate_constant: rumbles a player's gamepad at one strength for a
// number of frames.
#include "game/names/Names.h"

// function input_vibrate_constant(strength, pan, duration, player_index = 0, force = false)
KWL_ROUTINE(kwl_Script_input_vibrate_constant, 5) {
    Val player = arg(3, 0);
    Val force = arg(4, false);
    if (Not(Call(input_player_index_check_, player))) return;
    Val strength = Clamp(arg(0), 0, 1);
    Val pan = Clamp(arg(1), -1, 1);
    Val duration = Max(arg(2), 0);
    Val event = New(input_class_vibration_constant_, strength, pan, duration, force);
    Of(Call(input_global_)[players_][player]).Call(vibration_add_event_, event);
}
