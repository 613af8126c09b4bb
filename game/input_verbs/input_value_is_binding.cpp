// input_value_is_binding: whether a value is a binding record.
#include "game/names/Names.h"

// function input_value_is_binding(value)
KWL_ROUTINE(kwl_Script_input_value_is_binding, 1) {
    if (IsTrue(Call(input_global_)[use_is_instanceof_])) {
        Return(Call(fn::is_instanceof, arg(0), input_class_binding_.id));
    } else {
        Return(IsTrue(Call(fn::is_struct, arg(0))) && Eq(Call(fn::instanceof, arg(0)), "__input_class_binding"_s));
    }
}
