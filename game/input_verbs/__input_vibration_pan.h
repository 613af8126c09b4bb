// The pan rule of the vibration events: a pan of -1 puts the whole strength
// on the left motor, +1 on the right, 0 on both; a pan outside -1 .. 1 gives
// the same as its nearer end.
#pragma once

#include "game/names/Names.h"

inline Val InputVibrationLeft(kwl::Frame& f, const In& strength, const In& pan) {
    return strength * Clamp(1 - pan, 0, 1);
}

inline Val InputVibrationRight(kwl::Frame& f, const In& strength, const In& pan) {
    return strength * Clamp(1 + pan, 0, 1);
}

// Where an event of a duration stands after `time` frames, 0 at its start
// and 1 at its end. An event of no duration stands at its end at once.
inline Val InputVibrationPosition(const In& time, const In& duration) {
    if (Le(duration, 0)) return 1;
    return time / duration;
}
