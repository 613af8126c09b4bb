// __input_gamepad_set_mapping: a gamepad record's default mapping, one
// routine told in parts (the branches, the per-type tables and the mapping
// read from the gamepad's controller database line).
#pragma once

#include "game/names/Names.h"

struct InputGamepadSetMapping : kwl::Frame {
    Val state;  // the library global state
    Val key;    // vendor and product ids joined

    void Run();
    void XInput();
    // The fixed table of a raw type; false when the type has none or its
    // condition fails.
    bool TypeOverride();
    bool XboxOneWireless();
    void Native();
    // The mapping of the gamepad's controller database line; false when it
    // has none.
    bool Sdl2();
    // One entry of a database line, such as "a:b0", "-leftx:h0.8" or
    // "lefttrigger:a2~".
    void Sdl2Entry(const In& entry);

    // The new record of an SDL control name on a raw button, axis or type.
    Val Map(const In& name, const In& raw, const In& type);
    Val Button(const In& name, int raw) { return Map(name, raw, 0); }
    Val Axis(const In& name, int raw) { return Map(name, raw, 1); }
    void Dpad();
    void LeftStick();
};
