// __input_define_gamepad_types: the simple gamepad types by raw controller
// type. Least form: the lookup exists, empty, until the gamepad library
// fills it.
#include "game/names/Names.h"

// function __input_define_gamepad_types()
KWL_ROUTINE(kwl_Script___input_define_gamepad_types, 0) {
    Call(input_global_)[simple_type_lookup_] = Struct();
}
