// __input_class_gamepad: the record of a connected gamepad. Least form: its
// slot and a tick that keeps it while the runner reports it connected.
#include "game/names/Names.h"

// tick(connected): whether the record stays.
KWL_METHOD(input_gamepad_tick, "tick", 1, "__input_class_gamepad", 1) {
    Return(IsTrue(arg(0)));
}

// function __input_class_gamepad(slot) constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_gamepad, 1) {
    if (StaticsFirst()) {
        Static(tick) = Unbound(input_gamepad_tick);
    }
    self[names::index] = arg(0);
}
