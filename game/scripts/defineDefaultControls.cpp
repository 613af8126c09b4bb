// defineDefaultControls: the game's default keyboard bindings. Least form:
// the game's controls are not defined yet.
#include "game/names/Names.h"

// function defineDefaultControls(first = 0, second = 0)
KWL_ROUTINE(kwl_Script_defineDefaultControls, 2) {}
