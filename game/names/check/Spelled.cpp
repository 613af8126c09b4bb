// Compiles: every name below is in the game's table. The build compiles this
// beside the Misspelled*.cpp files, which must not compile. The built-ins
// named like the C library's functions live in fn::, so both headers may be
// included.
#include <math.h>
#include <stdlib.h>

#include "game/names/Names.h"

KWL_EVENT(kwl_Object_oNameCheck_Step_0) {
    self[speed_H] += 1;
    if (IsTrue(global[g::pause_All])) return;
    Call(fn::instance_create_depth, Call(fn::round, self[x]), Call(fn::floor, self[y]), Call(fn::abs, -1), 0);
    self[transition] = Call(screenTransition, undefined, undefined, 15);
}
