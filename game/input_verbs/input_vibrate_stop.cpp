// input_vibrate_stop: drops every queued vibration event of a player,
// forced ones too; its motors get nothing from the next frame.
#include "game/names/Names.h"

// function input_vibrate_stop(player_index = 0)
KWL_ROUTINE(kwl_Script_input_vibrate_stop, 1) {
    Val player = arg(0, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Call(fn::array_resize, Call(input_global_)[players_][player][vibration_event_array_], 0);
}
