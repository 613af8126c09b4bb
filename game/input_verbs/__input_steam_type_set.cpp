// __input_steam_type_set: one row of the tables that turn a Steam Input
// controller type into the raw type and description a gamepad takes.
#include "game/names/Names.h"

// function __input_steam_type_set(steam_type, raw_type, description)
KWL_ROUTINE(kwl_Script___input_steam_type_set, 3) {
    Val state = Call(input_global_);
    Val key = Call(fn::string, arg(0));
    state[steam_type_to_raw_][Member(key)] = arg(1);
    state[steam_type_to_name_][Member(key)] = arg(2);
}
