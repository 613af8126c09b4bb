// Must not compile: the script screenTransiton is not in the game's table
// (screenTransition is). The build fails when it does compile.
#include <math.h>
#include <stdlib.h>

#include "game/names/Names.h"

KWL_EVENT(kwl_Object_oNameCheck_Step_0) {
    self[speed_H] += 1;
    if (IsTrue(global[g::pause_All])) return;
    self[transition] = Call(screenTransiton, undefined, undefined, 15);
}
