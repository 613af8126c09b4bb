// The script file SwitchCheckDevice: on the Switch, whether a device is a
// usable controller (both Joy-Cons, or a Pro Controller); elsewhere every
// device is.
#include "game/names/Names.h"

// function SwitchCheckDevice(device)
KWL_ROUTINE(kwl_Script_SwitchCheckDevice, 1) {
    Val device = arg(0);
    if (Ne(global[g::_platform], "SWITCH"_s)) {
        Return(true);
        return;
    }
    bool ok = false;
    if (IsTrue(Call(fn::switch_controller_joycon_left_connected, device)) &&
        IsTrue(Call(fn::switch_controller_joycon_right_connected, device))) {
        ok = true;
    }
    if (IsTrue(Call(fn::gamepad_is_connected, device)) &&
        Eq(Call(fn::gamepad_get_description, device), "Pro Controller"_s)) {
        ok = true;
    }
    Return(ok);
}

KWL_ROUTINE(kwl_GlobalScript_SwitchCheckDevice, 0) {
    global[g::SwitchCheckDevice] = Method(kwl_Script_SwitchCheckDevice);
}
