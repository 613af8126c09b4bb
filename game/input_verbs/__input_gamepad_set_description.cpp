// __input_gamepad_set_description: an XInput slot is described as "XInput";
// other desktop pads keep the runner's description. Runs with the record as
// self.
#include "game/names/Names.h"

// function __input_gamepad_set_description()
KWL_ROUTINE(kwl_Script___input_gamepad_set_description, 0) {
    if (IsTrue(self[names::xinput])) {
        self[description] = "XInput"_s;
    } else if (Not(Call(input_global_)[on_desktop_])) {
        Call(input_trace_, "SDL2 remapping unsupported for this platform"_s);
        self[description] = Call(fn::gamepad_get_description, self[names::index]);
    }
}
