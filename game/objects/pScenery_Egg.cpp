// The egg prop parent, pScenery_Egg, in its least form: an egg carries no
// event number until its room's creation code gives it one.
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_pScenery_Egg_Create_0) { self[event] = -4; }
