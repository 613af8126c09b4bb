// input_cursor_gyro_params_get: a player's gyro settings: the motion axes
// that drive the cursor, their signed factors and the gamepad read. One
// struct serves every call and is refilled by the next one, whichever
// player it asks for.
#include "game/input_verbs/__input_player_routine.h"

// function input_cursor_gyro_params_get(player = 0)
KWL_ROUTINE(kwl_Script_input_cursor_gyro_params_get, 1) {
    Val player = arg(0, 0);
    if (!Has(g::input_gyro_params_result_)) global[g::input_gyro_params_result_] = Struct();
    Val slot;
    if (!InputPlayerOf(*this, player, &slot)) return;
    Val result = global[g::input_gyro_params_result_];
    result[axis_x] = slot[gyro_axis_x_];
    result[axis_y] = slot[gyro_axis_y_];
    result[sensitivity_x] = slot[gyro_sensitivity_x_];
    result[sensitivity_y] = slot[gyro_sensitivity_y_];
    result[gamepad] = slot[gyro_gamepad_];
    Return(result);
}
