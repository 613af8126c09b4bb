// input_icons_keyboard_and_mouse: the icon category of keys, mouse buttons
// and the mouse wheel, to add icons to.
#include "game/input_verbs/__input_icon_category.h"

// function input_icons_keyboard_and_mouse()
KWL_ROUTINE(kwl_Script_input_icons_keyboard_and_mouse, 0) {
    Return(InputIconCategory(*this, "keyboard and mouse"_s));
}
