// The script file uds_start_first: restarts the console's main-game
// activity. Least form: the console activity service is not built here.
#include "game/names/Names.h"

// function uds_start_first()
KWL_ROUTINE(kwl_Script_uds_start_first, 0) {}
