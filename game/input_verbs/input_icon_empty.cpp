// input_icon_empty: the icon shown for a binding that binds nothing.
#include "game/input_verbs/__input_icon_category.h"

// function input_icon_empty(icon)
KWL_ROUTINE(kwl_Script_input_icon_empty, 1) {
    Val category = InputIconCategory(*this, "empty"_s);
    Of(category).Call(names::add, -3, arg(0));
    Return(category);
}
