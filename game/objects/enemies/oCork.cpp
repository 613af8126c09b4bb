// The cork, oCork: a shot that a corked shooter fires out along a line and
// catches again. The enemy batcher's shooting pass flies it; it starts at
// rest, on its way out.
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_oCork_Create_0) {
    Call(fn::event_inherited);
    self[cork_Speed] = 0;
    self[cork_Distance] = 0;
    self[cork_Direction] = 1;
    self[isActive] = 0;
}
