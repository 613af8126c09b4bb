// The guide of the first two bosses' openings: its flight and its landing on
// the resting height it started from, shared by both openings.
#pragma once

#include "runner/code/Kwl.h"

namespace boss_guide {

// One frame of the guide's flight: gravity up to the cap, then its speeds.
void FallAndMove(kwl::Frame& f, double cap);
// One frame of the guide's fall onto its resting height (its start y): true
// once it has reached it, where it stands still on its landed pose and the
// landing sound plays at the given gain.
bool FallOntoRest(kwl::Frame& f, double gain);

}  // namespace boss_guide
