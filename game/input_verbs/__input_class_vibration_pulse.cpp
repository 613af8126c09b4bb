// __input_class_vibration_pulse: a train of pulses. Its level follows a sine
// from one half through `repeats` peaks back to one half over its duration.
#include "game/input_verbs/__input_vibration_pan.h"

// __tick(step): the clock moves on and the level is taken at the new time.
KWL_METHOD(input_vibration_pulse_tick, "__tick", 1, "__input_class_vibration_pulse", 1) {
    self[time_] += arg(0);
    Val t = InputVibrationPosition(self[time_], self[duration_]);
    Val level = 0.5 + 0.5 * Call(fn::dsin, t * (360 * self[repeats_] - 180));
    self[output_left_] = level * self[strength_left_];
    self[output_right_] = level * self[strength_right_];
    Return(Lt(self[time_], self[duration_]));
}

// function __input_class_vibration_pulse(strength, pan, repeats, duration, force) constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_vibration_pulse, 5) {
    if (StaticsFirst()) {
        Static(tick_) = Unbound(input_vibration_pulse_tick);
    }
    self[force_] = arg(4);
    self[output_left_] = 0;
    self[output_right_] = 0;
    self[strength_left_] = InputVibrationLeft(*this, arg(0), arg(1));
    self[strength_right_] = InputVibrationRight(*this, arg(0), arg(1));
    self[repeats_] = arg(2);
    self[time_] = 0;
    self[duration_] = arg(3);
}
