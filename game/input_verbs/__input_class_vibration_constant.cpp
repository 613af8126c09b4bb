// __input_class_vibration_constant: a rumble of one strength on each motor
// that lasts a number of frames.
#include "game/input_verbs/__input_vibration_pan.h"

// __tick(step): the clock moves on; the event goes on while it is short of
// its duration. The motor strengths stay as they were made.
KWL_METHOD(input_vibration_constant_tick, "__tick", 1, "__input_class_vibration_constant", 1) {
    self[time_] += arg(0);
    Return(Lt(self[time_], self[duration_]));
}

// function __input_class_vibration_constant(strength, pan, duration, force) constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_vibration_constant, 4) {
    if (StaticsFirst()) {
        Static(tick_) = Unbound(input_vibration_constant_tick);
    }
    self[force_] = arg(3);
    self[output_left_] = InputVibrationLeft(*this, arg(0), arg(1));
    self[output_right_] = InputVibrationRight(*this, arg(0), arg(1));
    self[time_] = 0;
    self[duration_] = arg(2);
}
