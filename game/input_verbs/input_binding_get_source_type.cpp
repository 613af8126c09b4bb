// input_binding_get_source_type: the source that serves a binding, the list
// of gamepad sources for gamepad bindings; undefined for anything else.
#include "game/names/Names.h"

// function input_binding_get_source_type(binding)
KWL_ROUTINE(kwl_Script_input_binding_get_source_type, 1) {
    if (Not(Call(input_value_is_binding, arg(0)))) return;
    Return(Of(arg(0)).Call(source_type_get_));
}
