// input_gamepad_get_map: a new array of the constants a gamepad maps, in
// the order the mapping was built (replaced controls included).
#include "game/input_verbs/__input_gamepad_slot.h"

// function input_gamepad_get_map(index)
KWL_ROUTINE(kwl_Script_input_gamepad_get_map, 1) {
    Val record = InputGamepadRecord(*this, arg(0));
    if (IsUndefined(record)) {
        Return(Call(fn::array_create, 0));
        return;
    }
    Val mappings = record[mapping_array];
    Val count = Call(fn::array_length, mappings);
    Val map = Call(fn::array_create, count, undefined);
    for (Val i = 0; Lt(i, count); i += 1) map[i] = mappings[i][kw];
    Return(map);
}
