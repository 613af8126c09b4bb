// input_vibrate_curve: rumbles a player's gamepad along an animation curve
// over a number of frames.
#include "game/names/Names.h"

// function input_vibrate_curve(strength, curve, pan, duration, player_index = 0, force = false)
KWL_ROUTINE(kwl_Script_input_vibrate_curve, 6) {
    Val player = arg(4, 0);
    Val force = arg(5, false);
    if (Not(Call(input_player_index_check_, player))) return;
    Val strength = Clamp(arg(0), 0, 1);
    Val curve = arg(1);
    if (Not(Call(fn::animcurve_exists, curve))) Call(input_error_, "Animation curve doesn't exist ("_s, curve, ")"_s);
    Val pan = Clamp(arg(2), -1, 1);
    Val duration = Max(arg(3), 0);
    Val event = New(input_class_vibration_curve_, strength, Call(fn::animcurve_get, curve), pan, duration, force);
    Of(Call(input_global_)[players_][player]).Call(vibration_add_event_, event);
}
