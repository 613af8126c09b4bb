// input_combo_get_phase_count: the number of phases of a combo.
#include "game/input_verbs/__input_complex_verb.h"

// function input_combo_get_phase_count(name)
KWL_ROUTINE(kwl_Script_input_combo_get_phase_count, 1) {
    Val definition = Call(fn::variable_struct_get, Call(input_global_)[combo_verb_dict_], arg(0));
    if (Not(Call(fn::is_struct, definition))) {
        InputComboMissing(*this, Val(arg(0)));
        return;
    }
    Return(Call(fn::array_length, definition[phase_array_]));
}
