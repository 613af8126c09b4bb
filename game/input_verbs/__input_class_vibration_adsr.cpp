// __input_class_vibration_adsr: a rumble shaped by an envelope: it rises to
// full strength over the attack, falls to the sustain level over the decay,
// holds it through the sustain and falls to nothing over the release.
#include "game/input_verbs/__input_vibration_pan.h"

// __tick(step): the time in the phase moves on and the level is taken from
// the phase's start and end levels. A phase ends on the tick whose time in
// it passes its length, and the time beyond carries into the next phase;
// the event goes on until the release has ended.
KWL_METHOD(input_vibration_adsr_tick, "__tick", 1, "__input_class_vibration_adsr", 1) {
    self[time_in_phase_] += arg(0);
    Val start = 0;
    Val end = 0;
    Val length = self[infinity];
    Val phase = self[phase_];
    if (Eq(phase, 0)) {
        start = 0;
        end = 1;
        length = self[attack_];
    } else if (Eq(phase, 1)) {
        start = 1;
        end = self[sustain_level_];
        length = self[decay_];
    } else if (Eq(phase, 2)) {
        start = self[sustain_level_];
        end = self[sustain_level_];
        length = self[sustain_];
    } else if (Eq(phase, 3)) {
        start = self[sustain_level_];
        end = 0;
        length = self[release_];
    }
    Val level = Call(fn::lerp, start, end, Clamp(self[time_in_phase_] / length, 0, 1));
    self[output_left_] = level * self[strength_left_];
    self[output_right_] = level * self[strength_right_];
    if (Gt(self[time_in_phase_], length)) {
        self[time_in_phase_] -= length;
        self[phase_] += 1;
    }
    Return(Le(self[phase_], 3));
}

// function __input_class_vibration_adsr(strength, sustain_level, pan, attack, decay, sustain, release, force) constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_vibration_adsr, 8) {
    if (StaticsFirst()) {
        Static(tick_) = Unbound(input_vibration_adsr_tick);
    }
    self[force_] = arg(7);
    self[output_left_] = 0;
    self[output_right_] = 0;
    self[strength_left_] = InputVibrationLeft(*this, arg(0), arg(2));
    self[strength_right_] = InputVibrationRight(*this, arg(0), arg(2));
    self[sustain_level_] = arg(1);
    self[pan_] = arg(2);
    self[attack_] = arg(3);
    self[decay_] = arg(4);
    self[sustain_] = arg(5);
    self[release_] = arg(6);
    self[phase_] = 0;
    self[time_in_phase_] = 0;
}
