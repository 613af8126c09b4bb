// The script file script_player: the player's state scripts. Here so far:
// leaving a minigame, in its least form.
#include "game/names/Names.h"

// function reset_Minigame(): no minigame runs any more. The players' sprite
// tables are rebuilt once the player scripts are here.
KWL_ROUTINE(kwl_Script_reset_Minigame, 0) {
    global[g::mode_Minigame] = 0;
}
