// input_verb_groups_get: a new array of every verb group's name.
#include "game/names/Names.h"

// function input_verb_groups_get()
KWL_ROUTINE(kwl_Script_input_verb_groups_get, 0) {
    Return(Call(fn::variable_struct_get_names, Call(input_global_)[group_to_verbs_dict_]));
}
