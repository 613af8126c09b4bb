// input_icons: a routine the library no longer offers; it names the ones
// that define icons now.
#include "game/names/Names.h"

// function input_icons()
KWL_ROUTINE(kwl_Script_input_icons, 0) {
    Call(input_error_, "input_icons() is no longer supported. Please use these functions instead:\n"_s,
         "- input_icons_gamepad()\n"_s, "- input_icons_keyboard_and_mouse()\n"_s, "- input_icon_not_a_binding()\n"_s,
         "- input_icon_empty()"_s);
}
