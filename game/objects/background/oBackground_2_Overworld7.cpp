// A drifting overworld layer: random bob phase, bob height and travel speed
// for the object that moves it; it never scrolls by itself.
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_oBackground_2_Overworld7_Create_0) {
    EventInherited();
    self[sinOffset] = self[x] + IRandomRange(1, 600);
    self[sinHeight] = IRandomRange(25, 32);
    self[speed_H] = IRandomRange(3, 5) * 0.1;
    self[customScroll] = 1;
}
