// input_ignore_key_remove: lets a key count as keyboard activity again.
#include "game/names/Names.h"

// function input_ignore_key_remove(key)
KWL_ROUTINE(kwl_Script_input_ignore_key_remove, 1) {
    Val key = arg(0);
    if (IsTrue(Call(fn::is_string, key))) key = Call(fn::ord, Call(fn::string_upper, key));
    StructRemove(Call(input_global_)[ignore_key_dict_], key);
}
