// __input_class_icon_category: the icon table of one device category: for
// each binding label, the icon a button prompt shows for it. On a category
// whose gamepads have A and B the other way round, the south and east face
// buttons' icons are filed under each other's label.
#include "game/names/Names.h"

// add(label, icon): files the icon under the label's text; gives the
// category back, so that calls chain.
KWL_METHOD(input_icon_category_add, "add", 1, "__input_class_icon_category", 2) {
    Val label = arg(0);
    if (IsTrue(self[swap_ab_])) {
        Val a = Call(input_binding_get_label_, "gamepad button"_s, 32769, false);
        Val b = Call(input_binding_get_label_, "gamepad button"_s, 32770, false);
        if (Eq(label, a)) {
            label = b;
        } else if (Eq(label, b)) {
            label = a;
        }
    }
    StructSet(self[dictionary_], Call(fn::string, label), arg(1));
    Return(self.get());
}

// function __input_class_icon_category(name) constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_icon_category, 1) {
    if (StaticsFirst()) {
        Static(names::add) = Unbound(input_icon_category_add);
    }
    self[name_] = arg(0);
    self[dictionary_] = Struct();
    self[swap_ab_] = Call(input_gamepad_type_swap_ab_, arg(0));
}
