// input_binding_key: a new binding of a keyboard key, by code or by the
// first character of a string.
#include "game/names/Names.h"

// function input_binding_key(key)
KWL_ROUTINE(kwl_Script_input_binding_key, 1) {
    Call(input_initialize_);
    Return(Of(New(input_class_binding_)).Call(set_key_, arg(0), false));
}
