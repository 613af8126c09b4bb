// input_vibrate_adsr: rumbles a player's gamepad along an envelope of
// attack, decay, sustain and release, each a number of frames.
#include "game/names/Names.h"

// function input_vibrate_adsr(strength, sustain_level, pan, attack, decay, sustain, release, player_index = 0, force = false)
KWL_ROUTINE(kwl_Script_input_vibrate_adsr, 9) {
    Val player = arg(7, 0);
    Val force = arg(8, false);
    if (Not(Call(input_player_index_check_, player))) return;
    Val strength = Clamp(arg(0), 0, 1);
    Val sustain_level = Clamp(arg(1), 0, 1);
    Val pan = Clamp(arg(2), -1, 1);
    Val attack = Max(arg(3), 0);
    Val decay = Max(arg(4), 0);
    Val sustain = Max(arg(5), 0);
    Val release = Max(arg(6), 0);
    Val event = New(input_class_vibration_adsr_, strength, sustain_level, pan, attack, decay, sustain, release, force);
    Of(Call(input_global_)[players_][player]).Call(vibration_add_event_, event);
}
