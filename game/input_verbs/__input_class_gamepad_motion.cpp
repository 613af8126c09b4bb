// __input_class_gamepad_motion: the motion sensors of a gamepad. Least form:
// the slot it reads; motion data needs Steam Input, which is not used here,
// so no gamepad gets one.
#include "game/names/Names.h"

// function __input_class_gamepad_motion(index) constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_gamepad_motion, 1) {
    self[names::index] = arg(0);
}
