// input_icons_gamepad: the icon category of a gamepad type, to add icons
// to. The names of the fallback and keyboard categories are refused: they
// have routines of their own.
#include "game/input_verbs/__input_icon_category.h"

// function input_icons_gamepad(name)
KWL_ROUTINE(kwl_Script_input_icons_gamepad, 1) {
    Val name = arg(0);
    if (Eq(name, "not a binding"_s)) {
        Call(input_error_, "Please use input_icon_not_a_binding() to define \"not a binding\" fallback icon"_s);
        return;
    }
    if (Eq(name, "empty"_s)) {
        Call(input_error_, "Please use input_icon_empty() to define empty binding fallback icon"_s);
        return;
    }
    if (Eq(name, "keyboard"_s) || Eq(name, "keyboard and mouse"_s)) {
        Call(input_error_, "Please use input_icons_keyboard_and_mouse() to define keyboard and mouse icons"_s);
        return;
    }
    Return(InputIconCategory(*this, name));
}
