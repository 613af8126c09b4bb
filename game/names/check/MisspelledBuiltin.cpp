// Must not compile: the built-in instance_create_dept is not in the game's
// table (instance_create_depth is). The build fails when it does compile.
#include <math.h>
#include <stdlib.h>

#include "game/names/Names.h"

KWL_EVENT(kwl_Object_oNameCheck_Step_0) {
    self[speed_H] += 1;
    if (IsTrue(global[g::pause_All])) return;
    Call(fn::instance_create_dept, Call(fn::round, self[x]), Call(fn::floor, self[y]), Call(fn::abs, -1), 0);
}
