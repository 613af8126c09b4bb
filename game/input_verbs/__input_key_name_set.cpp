// __input_key_name_set: names a keycode.
#include "game/names/Names.h"

// function __input_key_name_set(keycode, name)
KWL_ROUTINE(kwl_Script___input_key_name_set, 2) {
    Val state = Call(input_global_);
    state[key_name_dict_][Member(Call(fn::string, arg(0)))] = Call(fn::string, arg(1));
}
