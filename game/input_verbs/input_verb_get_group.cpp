// input_verb_get_group: the group a basic verb belongs to, undefined when
// none.
#include "game/input_verbs/__input_verb_query.h"

// function input_verb_get_group(verb)
KWL_ROUTINE(kwl_Script_input_verb_get_group, 1) {
    Val verb = arg(0);
    if (!InputBasicVerbChecked(*this, verb)) return;
    Return(Call(fn::variable_struct_get, Call(input_global_)[verb_to_group_dict_], verb));
}
