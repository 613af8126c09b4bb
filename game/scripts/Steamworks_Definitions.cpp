// The script file Steamworks_Definitions: the Steam service defines nothing
// in this game, so its top level has no statement.
#include "game/names/Names.h"

KWL_ROUTINE(kwl_GlobalScript_Steamworks_Definitions, 0) {}
