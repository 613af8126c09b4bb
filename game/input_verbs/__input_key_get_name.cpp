// __input_key_get_name: the display name of a key code, or of the first
// character of a string upper-cased; a code without a name is its
// character.
#include "game/names/Names.h"

// function __input_key_get_name(key)
KWL_ROUTINE(kwl_Script___input_key_get_name, 1) {
    Val key = arg(0);
    if (IsTrue(Call(fn::is_string, key))) key = Call(fn::ord, Call(fn::string_upper, key));
    Val name = Call(fn::variable_struct_get, Call(input_global_)[key_name_dict_], key);
    if (IsUndefined(name)) name = Call(fn::chr, key);
    Return(name);
}
