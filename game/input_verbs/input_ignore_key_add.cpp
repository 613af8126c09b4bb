// input_ignore_key_add: a key that binding scans and key checks ignore.
#include "game/names/Names.h"

// function input_ignore_key_add(key)
KWL_ROUTINE(kwl_Script_input_ignore_key_add, 1) {
    Val state = Call(input_global_);
    Val key = arg(0);
    // Case does not matter for a text key: "a" and "A" both become 65, stored as member "65". The
    // conversion comes first so that the checks below see a code for either form.
    if (IsTrue(Call(fn::is_string, key))) key = Call(fn::ord, Call(fn::string_upper, key));
    if (Eq(key, 1)) {
        Call(input_error_, "Cannot ignore vk_anykey (="_s, 1, ")"_s);
        return;
    }
    if (IsTrue(Call(fn::variable_struct_exists, state[ignore_key_dict_], Call(fn::string, key)))) {
        Call(input_trace_, "Could not ignore keycode "_s, key, ", it is already ignored"_s);
        return;
    }
    state[ignore_key_dict_][Member(Call(fn::string, key))] = true;
}
