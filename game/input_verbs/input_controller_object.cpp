// input_controller_object: the input library's persistent controller. Only
// the library's watchdog makes it; its begin step ticks the library and its
// game end restarts it.
#include "game/names/Names.h"

// Create: a second controller reports the fault and destroys itself; the
// one controller starts the library in the fixed source mode.
KWL_EVENT(kwl_Object_input_controller_object_Create_0) {
    if (Gt(Call(fn::instance_number, self[object_index]), 1)) {
        Call(input_error_, "More than one instance of "_s, Call(fn::object_get_name, self[object_index]),
             " has been created\nPlease ensure that "_s, Call(fn::object_get_name, self[object_index]),
             " is never manually created"_s);
        Call(fn::instance_destroy);
        return;
    }
    Call(input_source_mode_set, Call(fn::int64, 0));
}

// Begin step.
KWL_EVENT(kwl_Object_input_controller_object_Step_1) {
    Call(input_system_tick_);
}

// Game end.
KWL_EVENT(kwl_Object_input_controller_object_Other_3) {
    Call(input_restart_);
}
