// The dandelion flower: it goes when its animation ends.
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_oDandelion_Other_7) { Call(fn::instance_destroy); }
