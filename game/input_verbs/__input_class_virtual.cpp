// __input_class_virtual: an on-screen virtual button, registered in the
// library's list. Least form: priority, background and destruction; touch
// capture and drawing come with the virtual-button library.
#include "game/names/Names.h"

// __set_as_background(): the catch-all button behind all others.
KWL_METHOD(input_virtual_set_as_background, "__set_as_background", 1, "__input_class_virtual", 0) {
    self[background_] = true;
    self[priority_] = -self[infinity];
    Call(input_global_)[virtual_order_dirty_] = true;
    Return(self.get());
}

// __capture_touchpoint(touch): whether the button takes the touch point.
KWL_METHOD(input_virtual_capture_touchpoint, "__capture_touchpoint", 2, "__input_class_virtual", 1) {
    Return(false);
}

// __tick(): the button's per-frame update.
KWL_METHOD(input_virtual_tick, "__tick", 3, "__input_class_virtual", 0) {}

// function __input_class_virtual() constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_virtual, 0) {
    if (StaticsFirst()) {
        Static(set_as_background_) = Unbound(input_virtual_set_as_background);
        Static(capture_touchpoint_) = Unbound(input_virtual_capture_touchpoint);
        Static(tick_) = Unbound(input_virtual_tick);
    }
    self[destroyed_] = false;
    self[priority_] = 0;
    self[background_] = false;
    Call(fn::array_push, Call(input_global_)[virtual_array_], self.get());
}
