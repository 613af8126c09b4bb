// The effect instance, oEffect: a short-lived sprite effect. Least form of its
// create event: the shared actor variables, so the stage manager's in-view
// marking can read its hide flag; its own settings and steps come with the
// effect instance's full form.
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_oEffect_Create_0) { Call(object_Variables); }
