// The far tornado layer: a preset light level; the camera makes it trail the
// view's left edge.
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_oBackground_5_Tornado_2_Create_0) {
    EventInherited();
    self[bgBacklight] = 0.8;
}
