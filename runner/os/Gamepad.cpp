/*
 * Reads game controllers through SDL's joystick layer and presents the same devices in three
 * styles: pads by user index, devices opened by instance GUID, and two numbered joysticks.
 * Joysticks_Start must succeed before a device can be found, and Joysticks_Update then refreshes
 * the values that the read functions pick up. The pad and legacy reads open devices on demand and
 * keep the handles in global slots until the device goes or the last stop, while a device from
 * DInput_CreateDevice belongs to its caller until DInput_Release. SDL device indices shift as
 * devices come and go, so identity is checked by instance id.
 */
#include "runner/os/Gamepad.h"

#include <SDL.h>
#include <math.h>
#include <string.h>

#include <vector>

namespace os {

namespace {

// Raw layout of an Xbox-style pad as SDL reads it on Linux (the xpad
// driver's order): buttons A, B, X, Y, left and right shoulder, back,
// start, guide, left and right stick; axes left x, left y, left trigger,
// right x, right y, right trigger; hat 0 the d-pad. Drivers that report the
// d-pad as buttons put left, right, up and down at 11..14.
constexpr int kPadA = 0, kPadB = 1, kPadX = 2, kPadY = 3, kPadLB = 4, kPadRB = 5, kPadBack = 6, kPadStart = 7;
constexpr int kPadLeftStick = 9, kPadRightStick = 10;
constexpr int kPadDpadButtonLeft = 11, kPadDpadButtonRight = 12, kPadDpadButtonUp = 13, kPadDpadButtonDown = 14;
constexpr int kAxisLX = 0, kAxisLY = 1, kAxisLT = 2, kAxisRX = 3, kAxisRY = 4, kAxisRT = 5;

// A rumble request is held this long; the gamepad poll renews it every frame.
constexpr Uint32 kRumbleHoldMs = 0xFFFF;

int g_starts = 0;                         // successful Joysticks_Start calls not yet stopped
int g_controllerStarts = 0;               // of those, the ones that also started SDL's controller table
std::vector<SDL_JoystickID> g_lastDevices;  // the device list at the last update
// A filled slot owns one SDL open of its pad. UserPad fills and empties the slots, and the last
// Joysticks_Stop closes what is left.
SDL_Joystick* g_users[kXInputUserCount];  // XInput-style pads by user index

// The real object behind the opaque DInputDevice pointer. It owns one SDL open of the joystick.
struct DInputDeviceRec {
    SDL_Joystick* joystick;
};

struct LegacyJoystick {
    SDL_Joystick* joystick;
};
LegacyJoystick g_legacy[2];


// Takes a device index, not an instance id, so the answer holds only for the current device list.
bool IsXInputStyle(int index) {
    const SDL_GameControllerType type = SDL_GameControllerTypeForIndex(index);
    return type == SDL_CONTROLLER_TYPE_XBOX360 || type == SDL_CONTROLLER_TYPE_XBOXONE;
}

// Turns a lasting instance id into its present device index, or -1 when the device is no longer
// listed.
int IndexOf(SDL_JoystickID id) {
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
    }
    return -1;
}

// Takes the pointer by reference so that the slot is emptied along with the close. SDL counts
// opens per device, so a pad also held through another interface stays open there.
void CloseJoystick(SDL_Joystick*& joystick) {
    if (joystick != nullptr) SDL_JoystickClose(joystick);
    joystick = nullptr;
}

// Instance GUIDs carry the SDL instance id, which SDL never reuses in a run.
void InstanceGuid(SDL_JoystickID id, uint8_t guid[16]) {
    memset(guid, 0, 16);
    memcpy(guid, "KWJS", 4);
    const uint32_t v = uint32_t(id);
    // The id is written low byte first whatever the host's byte order: id 258 (0x0102) gives bytes
    // 2, 1, 0, 0. InstanceIdFromGuid must read them in the same order.
    for (int i = 0; i < 4; ++i) guid[4 + i] = uint8_t(v >> (8 * i));
}

bool InstanceIdFromGuid(const uint8_t guid[16], SDL_JoystickID* id) {
    // A GUID without the tag was not made by InstanceGuid; *id is then left as it was.
    if (memcmp(guid, "KWJS", 4) != 0) return false;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(guid[4 + i]) << (8 * i);
    *id = SDL_JoystickID(v);
    return true;
}

// The count is checked first because pads differ: one with 11 buttons simply reads as not pressed
// for the d-pad buttons 11 to 14.
bool Pressed(SDL_Joystick* j, int button) { return button < SDL_JoystickNumButtons(j) && SDL_JoystickGetButton(j, button); }

// The caller chooses what a missing axis reads as, since a trigger and a stick rest at different
// raw values.
int16_t Axis(SDL_Joystick* j, int axis, int16_t rest) {
    return axis < SDL_JoystickNumAxes(j) ? SDL_JoystickGetAxis(j, axis) : rest;
}

// -32768..32767 to 0..255.
uint8_t Trigger(int16_t v) { return uint8_t((int32_t(v) + 32768) * 255 / 65535); }

// The pad at a user index, taking a free XInput-style pad when the index has
// none; null when there is none.
SDL_Joystick* UserPad(int user) {
    if (user < 0 || user >= kXInputUserCount || g_starts == 0) return nullptr;
    SDL_Joystick*& slot = g_users[user];
    // A pad that has gone frees its index here, and the same call goes on to look for a
    // replacement.
    if (slot != nullptr && !SDL_JoystickGetAttached(slot)) CloseJoystick(slot);
    if (slot != nullptr) return slot;
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
        if (!IsXInputStyle(i)) continue;
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        bool taken = false;
        // Compares instance ids over all slots, so that one pad never serves two user indices.
        for (SDL_Joystick* other : g_users) taken = taken || (other != nullptr && SDL_JoystickInstanceID(other) == id);
        if (taken) continue;
        slot = SDL_JoystickOpen(i);
        // A pad that fails to open leaves the slot null, and the search moves on to the next one.
        if (slot != nullptr) return slot;
    }
    return nullptr;
}

}  // namespace

// ---- the joystick library ----

bool Joysticks_Start() {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
    // Only the first of nested starts sets the event state and clears the device list; later ones
    // just add to the count.
    if (g_starts++ == 0) {
        // Joystick state is read through the update of the gamepad poll only.
        SDL_JoystickEventState(SDL_IGNORE);
        SDL_GameControllerEventState(SDL_IGNORE);
        // With an empty list, the first update reports a change if any controller is already
        // attached.
        g_lastDevices.clear();
    }
    // SDL's controller table answers the mapping lookups the runner's own
    // database cannot; without it pads are only read unmapped.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) ++g_controllerStarts;
    return true;
}

void Joysticks_Stop() {
    if (g_starts == 0) return;
    if (g_controllerStarts > 0) {
        --g_controllerStarts;
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    // The handles are closed before the joystick subsystem is quit below, because they mean
    // nothing to SDL after it has shut down.
    if (--g_starts == 0) {
        for (SDL_Joystick*& j : g_users) CloseJoystick(j);
        for (LegacyJoystick& l : g_legacy) CloseJoystick(l.joystick);
        g_lastDevices.clear();
    }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

bool Joysticks_Update() {
    if (g_starts == 0) return false;
    SDL_JoystickUpdate();
    const int n = SDL_NumJoysticks();
    // The sizes are compared before the resize. Entries added by the resize are 0, which can equal
    // a real instance id, so the comparison in the loop alone could miss a new device.
    bool changed = size_t(n) != g_lastDevices.size();
    g_lastDevices.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        // Catches a swap that keeps the count: a pad unplugged and plugged in again between two
        // updates comes back with a new id.
        if (g_lastDevices[size_t(i)] != id) changed = true;
        g_lastDevices[size_t(i)] = id;
    }
    return changed;
}

bool Joysticks_SystemMapping(const uint8_t guid[16], std::string* line) {
    if (g_starts == 0 || g_controllerStarts == 0) return false;
    SDL_JoystickGUID g;
    memcpy(g.data, guid, 16);
    // SDL allocates this text for the caller, so it is copied into *line and then freed.
    char* text = SDL_GameControllerMappingForGUID(g);
    if (text == nullptr) return false;
    *line = text;
    SDL_free(text);
    return true;
}

// ---- XInput-style pads ----

bool XInput_GetState(int user, XInputState* state) {
    SDL_Joystick* j = UserPad(user);
    if (j == nullptr) return false;
    uint16_t b = 0;
    // Without a hat the value is 0, which is centred, and the d-pad comes from the buttons alone.
    const uint8_t hat = SDL_JoystickNumHats(j) > 0 ? SDL_JoystickGetHat(j, 0) : 0;
    if ((hat & SDL_HAT_UP) || Pressed(j, kPadDpadButtonUp)) b |= kXInputDpadUp;
    if ((hat & SDL_HAT_DOWN) || Pressed(j, kPadDpadButtonDown)) b |= kXInputDpadDown;
    if ((hat & SDL_HAT_LEFT) || Pressed(j, kPadDpadButtonLeft)) b |= kXInputDpadLeft;
    if ((hat & SDL_HAT_RIGHT) || Pressed(j, kPadDpadButtonRight)) b |= kXInputDpadRight;
    if (Pressed(j, kPadStart)) b |= kXInputStart;
    if (Pressed(j, kPadBack)) b |= kXInputBack;
    if (Pressed(j, kPadLeftStick)) b |= kXInputLeftThumb;
    if (Pressed(j, kPadRightStick)) b |= kXInputRightThumb;
    if (Pressed(j, kPadLB)) b |= kXInputLeftShoulder;
    if (Pressed(j, kPadRB)) b |= kXInputRightShoulder;
    if (Pressed(j, kPadA)) b |= kXInputA;
    if (Pressed(j, kPadB)) b |= kXInputB;
    if (Pressed(j, kPadX)) b |= kXInputX;
    if (Pressed(j, kPadY)) b |= kXInputY;
    state->buttons = b;
    // A missing trigger must rest at the axis minimum, which scales to 0. A rest of 0 would scale
    // to 32768 * 255 / 65535 = 127, a half-pulled trigger.
    state->leftTrigger = Trigger(Axis(j, kAxisLT, SDL_JOYSTICK_AXIS_MIN));
    state->rightTrigger = Trigger(Axis(j, kAxisRT, SDL_JOYSTICK_AXIS_MIN));
    // SDL's y grows downwards; the bitwise complement flips it over the whole
    // range (-32768 <-> 32767).
    state->thumbLX = Axis(j, kAxisLX, 0);
    // A missing y axis rests at -1 because ~(-1) is 0, the centre after the flip.
    state->thumbLY = int16_t(~Axis(j, kAxisLY, -1));
    state->thumbRX = Axis(j, kAxisRX, 0);
    state->thumbRY = int16_t(~Axis(j, kAxisRY, -1));
    return true;
}

bool XInput_GetCapabilities(int user, int* subtype) {
    SDL_Joystick* j = UserPad(user);
    if (j == nullptr) return false;
    // The numbers are XInput's own subtype codes. A type without a case, unknown included, counts
    // as a plain gamepad.
    switch (SDL_JoystickGetType(j)) {
        case SDL_JOYSTICK_TYPE_WHEEL: *subtype = 2; break;
        case SDL_JOYSTICK_TYPE_ARCADE_STICK: *subtype = 3; break;
        case SDL_JOYSTICK_TYPE_FLIGHT_STICK: *subtype = 4; break;
        case SDL_JOYSTICK_TYPE_DANCE_PAD: *subtype = 5; break;
        case SDL_JOYSTICK_TYPE_GUITAR: *subtype = 6; break;
        case SDL_JOYSTICK_TYPE_DRUM_KIT: *subtype = 8; break;
        case SDL_JOYSTICK_TYPE_ARCADE_PAD: *subtype = 19; break;
        default: *subtype = kXInputSubtypeGamepad; break;
    }
    return true;
}

bool XInput_SetState(int user, uint16_t leftMotor, uint16_t rightMotor) {
    SDL_Joystick* j = UserPad(user);
    if (j == nullptr) return false;
    // The result of the rumble call is not looked at: true means that there is a pad, not that it
    // can rumble. Two zero speeds stop the motors.
    SDL_JoystickRumble(j, leftMotor, rightMotor, kRumbleHoldMs);
    return true;
}

const char* XInput_LibraryName() { return "SDL joystick subsystem"; }

// ---- DirectInput-style devices ----

bool DInput_EnumDevices(DInputEnumFn fn, void* user) {
    if (g_starts == 0) return false;
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
        DInputDeviceInstance d{};
        InstanceGuid(SDL_JoystickGetDeviceInstanceID(i), d.instanceGuid);
        SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(i);
        // The database lines carry no name checksum (bytes 2 and 3).
        guid.data[2] = guid.data[3] = 0;
        memcpy(d.productGuid, guid.data, 16);
        d.hid = true;
        d.xinputStyle = IsXInputStyle(i);
        const char* name = SDL_JoystickNameForIndex(i);
        // A name longer than 127 bytes is cut to fit, and a device without a name gets an empty
        // string.
        snprintf(d.instanceName, sizeof d.instanceName, "%s", name != nullptr ? name : "");
        snprintf(d.productName, sizeof d.productName, "%s", name != nullptr ? name : "");
        // The record lives only for this call, so fn must copy what it wants to keep. Stopping
        // early still returns true below.
        if (!fn(&d, user)) break;
    }
    return true;
}

DInputDevice* DInput_CreateDevice(const uint8_t instanceGuid[16]) {
    SDL_JoystickID id = -1;
    if (g_starts == 0 || !InstanceIdFromGuid(instanceGuid, &id)) return nullptr;
    // The index is looked up afresh, since it may have moved after the enumeration that gave out
    // the GUID.
    const int index = IndexOf(id);
    if (index < 0) return nullptr;
    SDL_Joystick* j = SDL_JoystickOpen(index);
    if (j == nullptr) return nullptr;
    return reinterpret_cast<DInputDevice*>(new DInputDeviceRec{j});
}

namespace {
// Gives null for a null device, which lets each caller answer both cases with its own error code.
SDL_Joystick* JoystickOf(DInputDevice* device) {
    return device != nullptr ? reinterpret_cast<DInputDeviceRec*>(device)->joystick : nullptr;
}
}  // namespace

int32_t DInput_GetVidPid(DInputDevice* device, uint32_t* vidPid) {
    SDL_Joystick* j = JoystickOf(device);
    if (j == nullptr) return kDIErrNotFound;
    *vidPid = uint32_t(SDL_JoystickGetVendor(j)) | (uint32_t(SDL_JoystickGetProduct(j)) << 16);
    return kDIOk;
}

int32_t DInput_GetPath(DInputDevice* device, char* out, size_t size) {
    SDL_Joystick* j = JoystickOf(device);
    // With a size of 0 there is no room even for the terminator, so out would be left unwritten.
    if (j == nullptr || size == 0) return kDIErrNotFound;
    const char* path = SDL_JoystickPath(j);
    snprintf(out, size, "%s", path != nullptr ? path : "");
    return kDIOk;
}

int32_t DInput_GetCapabilities(DInputDevice* device, DInputCaps* caps) {
    SDL_Joystick* j = JoystickOf(device);
    if (j == nullptr) return kDIErrNotFound;
    // SDL gives a negative count on error, which becomes 0 here. The upper cap keeps
    // DInput_GetDeviceState inside its arrays: 200 buttons count as 128.
    caps->axes = SDL_min(SDL_max(SDL_JoystickNumAxes(j), 0), kDIMaxAxes);
    caps->buttons = SDL_min(SDL_max(SDL_JoystickNumButtons(j), 0), kDIMaxButtons);
    caps->povs = SDL_min(SDL_max(SDL_JoystickNumHats(j), 0), kDIMaxPovs);
    return kDIOk;
}

int32_t DInput_Acquire(DInputDevice* device) {
    SDL_Joystick* j = JoystickOf(device);
    // SDL needs no acquiring, so this only tests that the device is still attached.
    return j != nullptr && SDL_JoystickGetAttached(j) ? kDIOk : kDIErrUnplugged;
}

int32_t DInput_Poll(DInputDevice* device) {
    SDL_Joystick* j = JoystickOf(device);
    // Reads nothing from the device; fresh values come from Joysticks_Update.
    return j != nullptr && SDL_JoystickGetAttached(j) ? kDIOk : kDIErrInputLost;
}

int32_t DInput_GetDeviceState(DInputDevice* device, DInputState* state) {
    SDL_Joystick* j = JoystickOf(device);
    if (j == nullptr || !SDL_JoystickGetAttached(j)) return kDIErrInputLost;
    DInputCaps caps{};
    DInput_GetCapabilities(device, &caps);
    // Axes and buttons the device lacks stay at 0. The hats can't rely on this, because 0 means up
    // for them.
    memset(state, 0, sizeof *state);
    for (int i = 0; i < caps.axes; ++i) {
        // Dividing by 32767 makes full positive deflection exactly 1000; a raw 16384 gives 500.02,
        // rounded to 500, and -32768 rounds to -1000.
        const long v = lround(double(SDL_JoystickGetAxis(j, i)) * 1000.0 / 32767.0);
        state->axes[i] = int32_t(SDL_clamp(v, -1000L, 1000L));
    }
    // Goes over all the hat slots, not just the device's own, so that the absent ones read as
    // centred.
    for (int i = 0; i < kDIMaxPovs; ++i) {
        state->povs[i] = kDIPovCentred;
        if (i >= caps.povs) continue;
        // SDL's hat values are direction bits, so a diagonal is a value of its own. A combination
        // without a case stays centred.
        switch (SDL_JoystickGetHat(j, i)) {
            case SDL_HAT_UP: state->povs[i] = 0; break;
            case SDL_HAT_RIGHTUP: state->povs[i] = 4500; break;
            case SDL_HAT_RIGHT: state->povs[i] = 9000; break;
            case SDL_HAT_RIGHTDOWN: state->povs[i] = 13500; break;
            case SDL_HAT_DOWN: state->povs[i] = 18000; break;
            case SDL_HAT_LEFTDOWN: state->povs[i] = 22500; break;
            case SDL_HAT_LEFT: state->povs[i] = 27000; break;
            case SDL_HAT_LEFTUP: state->povs[i] = 31500; break;
            default: break;
        }
    }
    for (int i = 0; i < caps.buttons; ++i) state->buttons[i] = SDL_JoystickGetButton(j, i) ? 0x80 : 0;
    return kDIOk;
}

void DInput_Unacquire(DInputDevice*) {}

// Closes this device's SDL open and frees the record, so the pointer must not be used afterwards.
// Null is accepted.
void DInput_Release(DInputDevice* device) {
    if (device == nullptr) return;
    auto* rec = reinterpret_cast<DInputDeviceRec*>(device);
    CloseJoystick(rec->joystick);
    delete rec;
}

// ---- the legacy two-joystick read ----

bool LegacyJoystick_GetPos(int id, uint32_t* x, uint32_t* y, uint32_t* buttons) {
    if (id < 0 || id > 1 || g_starts == 0) return false;
    SDL_Joystick*& j = g_legacy[id].joystick;
    // The id follows SDL's device order: it names whatever device is there now.
    const bool current =
        j != nullptr && SDL_JoystickGetAttached(j) && id < SDL_NumJoysticks() &&
        SDL_JoystickGetDeviceInstanceID(id) == SDL_JoystickInstanceID(j);
    // If the first of two controllers is unplugged, the second moves to index 0; a read of id 0
    // then drops the old handle and opens the one now there.
    if (!current) {
        CloseJoystick(j);
        if (id >= SDL_NumJoysticks()) return false;
        j = SDL_JoystickOpen(id);
        if (j == nullptr) return false;
    }
    *x = uint32_t(int32_t(Axis(j, 0, 0)) + 32768);
    *y = uint32_t(int32_t(Axis(j, 1, 0)) + 32768);
    uint32_t word = 0;
    // Capped at 32 because the word has 32 bits and a shift by 32 or more is undefined.
    const int n = SDL_min(SDL_JoystickNumButtons(j), 32);
    for (int b = 0; b < n; ++b) {
        if (SDL_JoystickGetButton(j, b)) word |= 1u << b;
    }
    *buttons = word;
    return true;
}

}  // namespace os
