// __input_key_is_ignored: whether the key is on the library's ignored list.
#include "game/names/Names.h"

// function __input_key_is_ignored(key)
KWL_ROUTINE(kwl_Script___input_key_is_ignored, 1) {
    Return(Call(fn::variable_struct_exists, Call(input_global_)[ignore_key_dict_], Call(fn::string, arg(0))));
}
