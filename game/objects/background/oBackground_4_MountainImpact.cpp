// The mountain impact layer: its animation plays once and holds the last frame.
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_oBackground_4_MountainImpact_Other_7) { self[image_index] = self[image_number] - 1; }
