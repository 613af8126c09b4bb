// The script file ps5_uds: console activity reports. The desktop build has no
// activity service, so nothing is reported.
#include "game/names/Names.h"

// function ps5_uds(kind, activity, outcome, extra)
KWL_ROUTINE(kwl_Script_ps5_uds, 4) {}
