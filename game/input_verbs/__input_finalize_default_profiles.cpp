// __input_finalize_default_profiles: the default profiles and verb
// registries. Least form: the game configures no verbs yet, so the profile
// lists are empty and every player slot starts from its reset.
#include "game/names/Names.h"

// function __input_finalize_default_profiles()
KWL_ROUTINE(kwl_Script___input_finalize_default_profiles, 0) {
    Val state = Call(input_global_);
    state[default_profile_dict_] = Struct();
    state[profile_array_] = Call(fn::array_create, 0);
    state[profile_dict_] = Struct();
    Call(input_system_reset);
}
