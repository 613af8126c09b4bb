// input_cursor_gyro_enabled_get: whether a gamepad's gyroscope steers a
// player's cursor, as stored.
#include "game/input_verbs/__input_player_routine.h"

// function input_cursor_gyro_enabled_get(player = 0)
KWL_ROUTINE(kwl_Script_input_cursor_gyro_enabled_get, 1) {
    Val player = arg(0, 0);
    Val slot;
    if (!InputPlayerOf(*this, player, &slot)) return;
    Return(slot[gyro_enabled_]);
}
