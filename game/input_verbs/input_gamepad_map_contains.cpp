// input_gamepad_map_contains: whether a gamepad maps every named constant
// given (one constant or an array of them; an empty array gives true).
#include "game/input_verbs/__input_gamepad_slot.h"

// function input_gamepad_map_contains(index, constants)
KWL_ROUTINE(kwl_Script_input_gamepad_map_contains, 2) {
    Val record = InputGamepadRecord(*this, arg(0));
    if (IsUndefined(record)) {
        Return(false);
        return;
    }
    Val constants = arg(1);
    if (Not(Call(fn::is_array, constants))) constants = Call(fn::array_create, 1, constants);
    for (Val i = 0; Lt(i, Call(fn::array_length, constants)); i += 1) {
        if (Eq(Call(input_gamepad_constant_get_name, constants[i]), "unknown"_s) ||
            IsUndefined(Call(fn::variable_struct_get, record[mapping_kw_to_raw], constants[i]))) {
            Return(false);
            return;
        }
    }
    Return(true);
}
