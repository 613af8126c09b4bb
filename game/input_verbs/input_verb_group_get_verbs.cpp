// input_verb_group_get_verbs: the verb names of a group, the stored array.
#include "game/input_verbs/__input_verb_query.h"

// function input_verb_group_get_verbs(group)
KWL_ROUTINE(kwl_Script_input_verb_group_get_verbs, 1) {
    Val group = arg(0);
    if (!InputVerbGroupChecked(*this, group)) return;
    Return(Call(fn::variable_struct_get, Call(input_global_)[group_to_verbs_dict_], group));
}
