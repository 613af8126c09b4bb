// input_binding_empty: a new binding that binds nothing.
#include "game/names/Names.h"

// function input_binding_empty()
KWL_ROUTINE(kwl_Script_input_binding_empty, 0) {
    Call(input_initialize_);
    Return(New(input_class_binding_));
}
