// input_icon_not_a_binding: the icon shown for a value that is no binding.
#include "game/input_verbs/__input_icon_category.h"

// function input_icon_not_a_binding(icon)
KWL_ROUTINE(kwl_Script_input_icon_not_a_binding, 1) {
    Val category = InputIconCategory(*this, "not a binding"_s);
    Of(category).Call(names::add, -3, arg(0));
    Return(category);
}
