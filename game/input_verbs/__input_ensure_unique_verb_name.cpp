// __input_ensure_unique_verb_name: refuses a chord or combo name that a
// basic verb, chord or combo already has.
#include "game/names/Names.h"

// function __input_ensure_unique_verb_name(name)
KWL_ROUTINE(kwl_Script___input_ensure_unique_verb_name, 1) {
    Val state = Call(input_global_);
    Val name = arg(0);
    if (IsTrue(Call(fn::variable_struct_exists, state[basic_verb_dict_], name))) {
        Call(input_error_, "A basic verb named \""_s, name, "\" already exists"_s);
    } else if (IsTrue(Call(fn::variable_struct_exists, state[chord_verb_dict_], name))) {
        Call(input_error_, "A chord named \""_s, name, "\" already exists"_s);
    } else if (IsTrue(Call(fn::variable_struct_exists, state[combo_verb_dict_], name))) {
        Call(input_error_, "A combo named \""_s, name, "\" already exists"_s);
    }
}
