// input_cursor_gyro_enabled_set: whether a gamepad's gyroscope steers a
// player's cursor; switching it on takes the size of the mouse space anew,
// by which the gyro's movement is scaled.
#include "game/input_verbs/__input_player_routine.h"

// function input_cursor_gyro_enabled_set(state, player = 0)
KWL_ROUTINE(kwl_Script_input_cursor_gyro_enabled_set, 2) {
    Val on = arg(0);
    Val player = arg(1, 0);
    Val slot;
    if (!InputPlayerOf(*this, player, &slot)) return;
    Of(slot).Call(gyro_enabled_set_, on);
}
