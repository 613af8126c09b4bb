// input_cursor_gyro_params_set: a player's gyro settings; an undefined
// argument leaves its setting as it is (so a gamepad once set stays). -3
// sets every player's.
#include "game/input_verbs/__input_player_routine.h"

// function input_cursor_gyro_params_set(axis_x, axis_y, sensitivity_x, sensitivity_y, player = 0, gamepad)
KWL_ROUTINE(kwl_Script_input_cursor_gyro_params_set, 6) {
    Val ax = arg(0);
    Val ay = arg(1);
    Val sx = arg(2);
    Val sy = arg(3);
    Val player = arg(4, 0);
    Val pad = arg(5);
    if (Eq(player, all)) {
        for (Val p = 0; Lt(p, 2); p += 1) Call(input_cursor_gyro_params_set, ax, ay, sx, sy, p, pad);
        return;
    }
    Val slot;
    if (!InputPlayerOf(*this, player, &slot)) return;
    if (!IsUndefined(pad)) slot[gyro_gamepad_] = pad;
    if (!IsUndefined(ax)) slot[gyro_axis_x_] = ax;
    if (!IsUndefined(ay)) slot[gyro_axis_y_] = ay;
    if (!IsUndefined(sx)) slot[gyro_sensitivity_x_] = sx;
    if (!IsUndefined(sy)) slot[gyro_sensitivity_y_] = sy;
}
