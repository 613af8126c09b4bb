// The script file achv_unlock: console trophies and achievements. The desktop
// build has no console service, so nothing is reported.
#include "game/names/Names.h"

// function achv_unlock(number)
KWL_ROUTINE(kwl_Script_achv_unlock, 1) {}
