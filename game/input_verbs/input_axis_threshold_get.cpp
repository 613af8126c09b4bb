// input_axis_threshold_get: a player's thresholds for an axis: the slot's
// own when set, else the defaults (sticks and d-pad 0.3 to 0.95, triggers
// 0.02 to 1).
#include "game/names/Names.h"

// function input_axis_threshold_get(axis, player = 0)
KWL_ROUTINE(kwl_Script_input_axis_threshold_get, 2) {
    Val player = arg(1, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Val own = Call(fn::variable_struct_get, Call(input_global_)[players_][player][axis_thresholds_dict_], Call(fn::string, arg(0)));
    if (IsTrue(Call(fn::is_struct, own))) {
        Return(own);
        return;
    }
    Val threshold = Struct();
    bool directional = IsTrue(Call(input_axis_is_directional_, arg(0)));
    threshold[mini] = directional ? 0.3 : 0.02;
    threshold[maxi] = directional ? 0.95 : 1.0;
    Return(threshold);
}
