// input_icon_touch: the icon shown for a binding of an on-screen button.
#include "game/input_verbs/__input_icon_category.h"

// function input_icon_touch(icon)
KWL_ROUTINE(kwl_Script_input_icon_touch, 1) {
    Val category = InputIconCategory(*this, "virtual button"_s);
    Of(category).Call(names::add, -3, arg(0));
    Return(category);
}
