// input_virtual_create: a new virtual button.
#include "game/names/Names.h"

// function input_virtual_create()
KWL_ROUTINE(kwl_Script_input_virtual_create, 0) {
    Return(New(input_class_virtual_));
}
