// input_binding_get_name: a binding's display label.
#include "game/names/Names.h"

// function input_binding_get_name(binding)
KWL_ROUTINE(kwl_Script_input_binding_get_name, 1) {
    if (Not(Call(input_value_is_binding, arg(0)))) {
        Return("not a binding"_s);
        return;
    }
    Return(arg(0)[label_]);
}
