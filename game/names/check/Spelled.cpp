// Compiles: every name below is in the game's table. The build compiles this
// beside Misspelled.cpp, which must not compile.
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_oNameCheck_Step_0) {
    self[speed_H] += 1;
    if (IsTrue(global[g::pause_All])) return;
    Call(fn::instance_create_depth, self[x], self[y], 0, 0);
}
