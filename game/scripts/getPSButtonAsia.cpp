// The script file getPSButtonAsia: whether the platform swaps the confirm
// and cancel face buttons; no platform of this build does.
#include "game/names/Names.h"

// function getPSButtonAsia()
KWL_ROUTINE(kwl_Script_getPSButtonAsia, 0) { Return(false); }

KWL_ROUTINE(kwl_GlobalScript_getPSButtonAsia, 0) {
    global[g::getPSButtonAsia] = Method(kwl_Script_getPSButtonAsia);
}
