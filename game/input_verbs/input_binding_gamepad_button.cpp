// input_binding_gamepad_button: a new binding of a gamepad button; the two
// lower shoulder buttons (the triggers) are read as axes.
#include "game/names/Names.h"

// function input_binding_gamepad_button(input)
KWL_ROUTINE(kwl_Script_input_binding_gamepad_button, 1) {
    Call(input_initialize_);
    Val binding = New(input_class_binding_);
    binding[type] = "gamepad button"_s;
    if (Eq(arg(0), 32775) || Eq(arg(0), 32776)) binding[type] = "gamepad axis"_s;
    binding[value] = arg(0);
    Return(binding);
}
