// The script file portSave: writes the console save blob. Least form: no
// console kind is built here, so the blob stays in memory; the desktop never
// calls it.
#include "game/names/Names.h"

// function portSave()
KWL_ROUTINE(kwl_Script_portSave, 0) {}
