// input_verb_group_active: switches a verb group on or off for one player;
// exclusive on switches every other group off. Also the check that a group
// exists, which the group routines share.
#include "game/input_verbs/__input_verb_query.h"

bool InputVerbGroupChecked(kwl::Frame& f, const kwl::Val& group) {
    if (IsTrue(f.Call(fn::variable_struct_exists, f.Call(input_global_)[group_to_verbs_dict_], group))) return true;
    f.Call(input_error_, "Verb group \""_s, group, "\" doesn't exist\nPlease make sure it has been defined in __input_config_verbs()"_s);
    return false;
}

// function input_verb_group_active(group, state, player = 0, exclusive = false)
KWL_ROUTINE(kwl_Script_input_verb_group_active, 4) {
    Val group = arg(0);
    Val player = arg(2, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    if (!InputVerbGroupChecked(*this, group)) return;
    Of(Call(input_global_)[players_][player]).Call(verb_group_active_, group, arg(1), arg(3, false));
}
