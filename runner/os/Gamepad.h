// Game controllers over SDL2's raw joystick API, shaped after the three
// controller interfaces the input area is written against:
//   - XInput-style pads (those SDL counts as Xbox 360 or Xbox One pads) at
//     user indices 0..3, read as a button word, two triggers and two sticks;
//   - every other controller as a DirectInput-style device: enumerated with
//     an instance GUID and SDL's product GUID, opened, polled into a state
//     record of axes (-1000..1000), point-of-view hats and button bytes;
//   - the legacy two-joystick position read (0..65535 per axis, button word).
// Virtual pads (SDL virtual joysticks) can be attached for tests.
//
// SDL's joystick state changes only in Joysticks_Update, which the gamepad
// poll calls once per frame, so everything read during a frame agrees. The
// layer keeps SDL's joystick events switched off: device arrival and removal
// are seen by comparing the device list at each update.
//
// Main thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace os {

// ---- the joystick library ----

// Starts SDL's joystick subsystem; counted, every successful start needs a
// stop. False when SDL cannot start it.
bool Joysticks_Start();
void Joysticks_Stop();
// SDL reads every device. True when devices came or went since the previous
// update (or since the start).
bool Joysticks_Update();
// SDL's own mapping line for a device GUID, in the database text form
// ("GUID,name,key:value,...", named by that GUID), from the controller table
// SDL carries for this system and any mappings added to it; false when SDL
// knows none or the library is not started.
bool Joysticks_SystemMapping(const uint8_t guid[16], std::string* line);

// ---- XInput-style pads ----

constexpr int kXInputUserCount = 4;

// Bits of the button word.
constexpr uint16_t kXInputDpadUp = 0x0001;
constexpr uint16_t kXInputDpadDown = 0x0002;
constexpr uint16_t kXInputDpadLeft = 0x0004;
constexpr uint16_t kXInputDpadRight = 0x0008;
constexpr uint16_t kXInputStart = 0x0010;
constexpr uint16_t kXInputBack = 0x0020;
constexpr uint16_t kXInputLeftThumb = 0x0040;
constexpr uint16_t kXInputRightThumb = 0x0080;
constexpr uint16_t kXInputLeftShoulder = 0x0100;
constexpr uint16_t kXInputRightShoulder = 0x0200;
constexpr uint16_t kXInputA = 0x1000;
constexpr uint16_t kXInputB = 0x2000;
constexpr uint16_t kXInputX = 0x4000;
constexpr uint16_t kXInputY = 0x8000;

struct XInputState {
    uint16_t buttons;                        // kXInput* bits
    uint8_t leftTrigger, rightTrigger;       // 0..255
    int16_t thumbLX, thumbLY;                // y positive upwards
    int16_t thumbRX, thumbRY;
};

// Capability subtypes.
constexpr int kXInputSubtypeGamepad = 1;

// The state of the pad at a user index. A user index without a pad takes the
// first XInput-style pad no other index holds; false when there is none or
// the pad went.
bool XInput_GetState(int user, XInputState* state);
// The capability subtype of the pad at a user index; false without a pad.
bool XInput_GetCapabilities(int user, int* subtype);
// Motor speeds 0..65535 (left: low frequency, right: high frequency), held
// until changed; false without a pad.
bool XInput_SetState(int user, uint16_t leftMotor, uint16_t rightMotor);
// What the start-up warning names when the library is missing.
const char* XInput_LibraryName();

// ---- DirectInput-style devices ----

// Result codes, as 32-bit values.
constexpr int32_t kDIOk = 0;
constexpr int32_t kDIErrInputLost = int32_t(0x8007001Eu);
constexpr int32_t kDIErrAccessDenied = int32_t(0x80070005u);
constexpr int32_t kDIErrUnplugged = int32_t(0x80040209u);
constexpr int32_t kDIErrNotFound = int32_t(0x80070002u);

// Limits of the state record.
constexpr int kDIMaxAxes = 8;
constexpr int kDIMaxPovs = 4;
constexpr int kDIMaxButtons = 128;
constexpr uint32_t kDIPovCentred = 0xFFFFFFFFu;

struct DInputDeviceInstance {
    uint8_t instanceGuid[16];  // this attachment of the device; a replug gives another
    uint8_t productGuid[16];   // SDL's GUID of the device, its name checksum cleared
    bool hid;                  // a human-interface device (always, over SDL)
    bool xinputStyle;          // SDL counts it an Xbox 360 or Xbox One pad
    char instanceName[128];    // UTF-8
    char productName[128];
};

// One state read: axes -1000..1000 in the device's order, point-of-view hats
// in hundredths of degrees clockwise from up (kDIPovCentred when centred),
// buttons 0x80 when down.
struct DInputState {
    int32_t axes[kDIMaxAxes];
    uint32_t povs[kDIMaxPovs];
    uint8_t buttons[kDIMaxButtons];
};

struct DInputCaps {
    int axes, buttons, povs;  // capped at the state record's limits
};

struct DInputDevice;

// Calls fn for every attached controller, in SDL's device order; fn gives
// false to stop. False when the library is not started.
typedef bool (*DInputEnumFn)(const DInputDeviceInstance* instance, void* user);
bool DInput_EnumDevices(DInputEnumFn fn, void* user);
// Opens the device with that instance GUID; null when it is not attached.
DInputDevice* DInput_CreateDevice(const uint8_t instanceGuid[16]);
// Vendor id in the low 16 bits, product id in the high 16 bits.
int32_t DInput_GetVidPid(DInputDevice* device, uint32_t* vidPid);
// The device path (empty for devices without one, such as virtual pads).
int32_t DInput_GetPath(DInputDevice* device, char* out, size_t size);
int32_t DInput_GetCapabilities(DInputDevice* device, DInputCaps* caps);
int32_t DInput_Acquire(DInputDevice* device);
int32_t DInput_Poll(DInputDevice* device);
int32_t DInput_GetDeviceState(DInputDevice* device, DInputState* state);
void DInput_Unacquire(DInputDevice* device);
void DInput_Release(DInputDevice* device);

// ---- the legacy two-joystick read ----

// Joystick id 0 or 1 (the first two controllers of any kind): axes 0 and 1
// as 0..65535 and the first 32 buttons as a word. False without that joystick.
bool LegacyJoystick_GetPos(int id, uint32_t* x, uint32_t* y, uint32_t* buttons);

}  // namespace os
