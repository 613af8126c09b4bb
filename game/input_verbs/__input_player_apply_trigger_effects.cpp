// __input_player_apply_trigger_effects: sends a player's trigger effects to
// its gamepad again. Least form: no player has trigger effects yet.
#include "game/names/Names.h"

// function __input_player_apply_trigger_effects(player)
KWL_ROUTINE(kwl_Script___input_player_apply_trigger_effects, 1) {}
