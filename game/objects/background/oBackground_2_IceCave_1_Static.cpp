// The still ice-cave layer: it always shows its first frame.
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_oBackground_2_IceCave_1_Static_Step_1) { self[image_index] = 0; }
