// Virtual game pads for tests and benchmarks: pads made through SDL's virtual
// joysticks, which the runner's gamepad poll sees as it sees a plugged-in
// pad, with their axes, buttons and hats set from the test and the motor
// speeds the runner sent read back.
#pragma once

#include <stdint.h>

namespace padtest {

struct VirtualPadDesc {
    const char* name;
    uint16_t vendor, product;
    int axes, buttons, hats;
    bool gamepad;  // declared a game controller (else of unknown type)
};
// Attaches a virtual pad (starting the joystick library for it, as the
// runner's start does); gives its handle, or -1. It is seen by the next
// Joysticks_Update.
int VirtualPad_Attach(const VirtualPadDesc& desc);
// Values take effect at the next Joysticks_Update. Hats take SDL's hat bits
// (1 up, 2 right, 4 down, 8 left).
void VirtualPad_SetAxis(int pad, int axis, int16_t value);
void VirtualPad_SetButton(int pad, int button, bool down);
void VirtualPad_SetHat(int pad, int hat, uint8_t value);
// The last motor speeds sent to the pad and how many times they changed.
bool VirtualPad_Rumble(int pad, uint16_t* low, uint16_t* high, int* changes);
// Adds a mapping line to SDL's own controller table (not the runner's
// database), as a mapping SDL ships with would be; false when SDL refuses it.
// The table is emptied when the joystick library stops.
bool SystemMapping_Add(const char* line);
// Detaches the pad and stops the library it started.
void VirtualPad_Detach(int pad);
int VirtualPad_Count();
// True while SDL's joystick library runs (some start has not been stopped).
bool JoystickLibraryRunning();

}  // namespace padtest
