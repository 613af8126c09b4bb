// __input_gamepad_reset_color: a gamepad's light back to its own colour, as
// the gamepad leaves a player; the player keeps its colour.
#include "game/names/Names.h"

// function __input_gamepad_reset_color(gamepad)
KWL_ROUTINE(kwl_Script___input_gamepad_reset_color, 1) {
    Val slot = arg(0);
    if (Lt(slot, 0)) return;
    Val record = Call(input_global_)[gamepads_][slot];
    if (IsTrue(Call(fn::is_struct, record))) Of(record).Call(color_set_, undefined);
}
