// The raybow layer: drifts as the overworld layer does, moved by another
// object with its random bob phase, bob height and travel speed.
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_oBackground_4_Raybow_Create_0) {
    EventInherited();
    self[sinOffset] = self[x] + IRandomRange(1, 600);
    self[sinHeight] = IRandomRange(25, 32);
    self[speed_H] = IRandomRange(3, 5) * 0.1;
    self[customScroll] = 1;
}
