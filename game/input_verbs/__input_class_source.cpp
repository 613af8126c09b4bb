// __input_class_source: an input source: the keyboard and mouse, touch, or
// the gamepad of one slot.
#include "game/names/Names.h"

// __equal_to(source): the same kind (and slot, for gamepads).
KWL_METHOD(input_source_equal_to, "__equal_to", 1, "__input_class_source", 1) {
    Val other = arg(0);
    if (Not(Call(fn::is_struct, other))) {
        Return(false);
        return;
    }
    Return(Eq(other[source_], self[source_]) && (Ne(self[source_], 2) || Eq(other[gamepad_], self[gamepad_])));
}

// function __input_class_source(kind, gamepad) constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_source, 2) {
    if (StaticsFirst()) {
        Static(equal_to_) = Unbound(input_source_equal_to);
    }
    self[source_] = arg(0);
    self[gamepad_] = arg(1);
    if (Eq(arg(0), 0) || Eq(arg(0), 1)) {
        self[name_] = "keyboard and mouse"_s;
    } else if (Eq(arg(0), 3)) {
        self[name_] = "touch"_s;
    } else if (Eq(arg(0), 2)) {
        self[name_] = "gamepad "_s + Call(fn::string, arg(1));
    } else {
        Call(input_error_, "Source \""_s, arg(0), "\" not recognised"_s);
    }
}
