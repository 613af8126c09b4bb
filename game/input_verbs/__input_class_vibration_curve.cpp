// __input_class_vibration_curve: a rumble that follows an animation curve
// over its duration: a curve of one channel drives both motors, otherwise
// channel 0 drives the left motor and channel 1 the right.
#include "game/input_verbs/__input_vibration_pan.h"

// __tick(step): the clock moves on and the curve is read at the new time,
// each value held to 0 .. 1 before the side's strength scales it.
KWL_METHOD(input_vibration_curve_tick, "__tick", 1, "__input_class_vibration_curve", 1) {
    self[time_] += arg(0);
    Val t = InputVibrationPosition(self[time_], self[duration_]);
    Val curve = self[curve_];
    Val channels = IsTrue(Call(fn::is_struct, curve)) ? Call(fn::variable_struct_get, curve, "channels"_s) : Val();
    Val count = IsTrue(Call(fn::is_array, channels)) ? Call(fn::array_length, channels) : Val(0);
    if (Eq(count, 1)) {
        Val level = Clamp(Call(fn::animcurve_channel_evaluate, Call(fn::animcurve_get_channel, curve, 0), t), 0, 1);
        self[output_left_] = level;
        self[output_right_] = level;
    } else {
        Val left = Call(fn::animcurve_get_channel, curve, 0);
        Val right = Call(fn::animcurve_get_channel, curve, 1);
        if (Ne(left, -1)) self[output_left_] = Clamp(Call(fn::animcurve_channel_evaluate, left, t), 0, 1);
        if (Ne(right, -1)) self[output_right_] = Clamp(Call(fn::animcurve_channel_evaluate, right, t), 0, 1);
    }
    self[output_left_] *= self[strength_left_];
    self[output_right_] *= self[strength_right_];
    Return(Lt(self[time_], self[duration_]));
}

// function __input_class_vibration_curve(strength, curve, pan, duration, force) constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_vibration_curve, 5) {
    if (StaticsFirst()) {
        Static(tick_) = Unbound(input_vibration_curve_tick);
    }
    self[force_] = arg(4);
    self[output_left_] = 0;
    self[output_right_] = 0;
    self[strength_left_] = InputVibrationLeft(*this, arg(0), arg(2));
    self[strength_right_] = InputVibrationRight(*this, arg(0), arg(2));
    self[curve_] = arg(1);
    self[time_] = 0;
    self[duration_] = arg(3);
}
