// Must not compile: the global pause_all is not in the game's table
// (pause_All is). The build fails when it does compile.
#include <math.h>
#include <stdlib.h>

#include "game/names/Names.h"

KWL_EVENT(kwl_Object_oNameCheck_Step_0) {
    self[speed_H] += 1;
    if (IsTrue(global[g::pause_all])) return;
    Call(fn::instance_create_depth, Call(fn::round, self[x]), Call(fn::floor, self[y]), Call(fn::abs, -1), 0);
}
