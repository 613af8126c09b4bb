// input_motion_data_get: a player's motion sensor readings (acceleration and
// angular velocity), as the player's motion query gives them; undefined when
// the player has none.
#include "game/names/Names.h"

// function input_motion_data_get(player = 0)
KWL_ROUTINE(kwl_Script_input_motion_data_get, 1) {
    Val player = arg(0, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Val record = Call(input_global_)[players_][player];
    if (Not(Call(fn::is_method, Call(fn::variable_struct_get, record, "__motion_data_get"_s)))) return;
    Return(Of(record).Call(motion_data_get_));
}
