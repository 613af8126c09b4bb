// The climbables: the hanging bars and the vertical surfaces a player grabs
// by overlapping them. Like the vines, they are areas that are never drawn:
// the stage manager's hidden-object pass shows them by their hide flag, and
// only the collision view shows them.
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_kClimbable_Create_0) {
    self[hide] = 1;
    self[visible] = false;
}
