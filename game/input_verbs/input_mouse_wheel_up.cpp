// input_mouse_wheel_up: whether the mouse wheel turned up during the last
// frame, while the mouse may be read and not in a frame of the library's
// clear-all.
#include "game/input_verbs/__input_device_query.h"

// function input_mouse_wheel_up()
KWL_ROUTINE(kwl_Script_input_mouse_wheel_up, 0) { InputMouseWheelQuery(*this, fn::mouse_wheel_up); }
