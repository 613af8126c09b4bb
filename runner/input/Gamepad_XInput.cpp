// XInput-style pads at gamepad indices 0..3, and the gamepad start-up, the
// per-frame poll, the device-change scans and the shutdown of both backends.
#include "runner/base/Console.h"
#include "runner/input/Gamepad.h"
#include "runner/os/Gamepad.h"
#include "runner/run/CommandLine.h"
#include "runner/run/DataPackage.h"
#include "runner/run/Window.h"

namespace {

// Bit of the package's feature mask that lets XInput pads connect.
constexpr uint64_t kFeatureXInput = 1ull << 2;

bool g_loaded = false;   // the XInput library started
bool g_warned = false;   // the missing-library warning was printed this run

bool XInputAllowed() { return g_loaded && (g_GameHeader.featureMask & kFeatureXInput) != 0; }

const char* SubtypeText(int subtype) {
    switch (subtype) {
        case 1: return "XInput STANDARD GAMEPAD";
        case 2: return "XInput WHEEL";
        case 3: return "XInput ARCADE STICK";
        case 4: return "XInput FLIGHT STICK";
        case 5: return "XInput DANCE PAD";
        case 6:
        case 7:
        case 11: return "XInput GUITAR";
        case 8: return "XInput DRUM KIT";
        case 19: return "XInput ARCADE PAD";
        default: return "XInput device";
    }
}

void Disconnect(GamepadSlot* slot) {
    if (slot->connected) GamepadSlot_SetDescription(slot, "");
    GamepadSlot_SetConnected(slot, false);
}

// Stick value -32768..32767 to -1..1, in double precision.
float Stick(int16_t v) { return float(((double(v) + 32768.0) / 65535.0 - 0.5) * 2.0); }

void PollXInput() {
    // Another window of the desktop holding the focus freezes the pads; a
    // run without a window has no other window to lose it to.
    if (!XInputAllowed() || (Window_Get() != nullptr && !Window_HasFocus())) return;
    for (int32_t i = 0; i < kXInputSlotCount; ++i) {
        GamepadSlot* slot = Gamepad_Slot(i);
        if (slot == nullptr || !slot->connected) continue;
        os::XInputState state{};
        if (!os::XInput_GetState(i, &state)) {
            Disconnect(slot);
            continue;
        }
        float buttons[kXInputButtonCount];
        for (int32_t b = 0; b < kXInputButtonCount; ++b) buttons[b] = (state.buttons >> b) & 1 ? 1.0f : 0.0f;
        buttons[10] = float(state.leftTrigger) / 255.0f;
        buttons[11] = float(state.rightTrigger) / 255.0f;
        const float axes[kXInputAxisCount] = {Stick(state.thumbLX), Stick(state.thumbLY), Stick(state.thumbRX),
                                              Stick(state.thumbRY)};
        GamepadSlot_Update(slot, buttons, axes);
        os::XInput_SetState(i, uint16_t(slot->vibrationLeft * 65535.0f), uint16_t(slot->vibrationRight * 65535.0f));
    }
}

}  // namespace

void Gamepad_InitSlots(int32_t dinputCount) {
    Gamepad_SetCount(dinputCount + kXInputSlotCount);
    for (int32_t i = 0; i < kXInputSlotCount; ++i) {
        Gamepad_SetSlot(i, GamepadSlot_New(kXInputButtonCount, kXInputAxisCount));
    }
    if (!g_CommandLine.noDirectInput) DInput_AssignSlots(kXInputSlotCount, dinputCount);
    if (XInputAllowed()) XInput_ScanConnections();
}

void XInput_Init() {
    // A second preparation in one run starts from a clean table.
    if (Gamepad_Count() > 0 || g_loaded) Gamepad_Shutdown();
    g_warned = false;
    g_loaded = os::Joysticks_Start();
    DInput_Init();
}

bool XInput_IsLoaded() { return g_loaded; }

void Gamepad_WarnNoXInput() {
    if (g_loaded || g_warned) return;
    g_warned = true;
    Console_Printf("!!!!! %s not found. Gamepad support disabled", os::XInput_LibraryName());
}

void XInput_ScanConnections() {
    for (int32_t i = 0; i < kXInputSlotCount; ++i) {
        GamepadSlot* slot = Gamepad_Slot(i);
        if (slot == nullptr) continue;
        os::XInputState state{};
        if (!os::XInput_GetState(i, &state)) {
            Disconnect(slot);
            continue;
        }
        if (slot->connected) continue;
        GamepadSlot_SetConnected(slot, true);
        int subtype = 0;
        if (os::XInput_GetCapabilities(i, &subtype)) GamepadSlot_SetDescription(slot, SubtypeText(subtype));
    }
}

void Gamepad_OnDevicesChanged() {
    if (XInputAllowed()) XInput_ScanConnections();
    Joystick_Refresh();
    if (!g_CommandLine.noDirectInput) DInput_Rescan();
}

void Gamepad_Poll() {
    if (Gamepad_Count() == 0) return;
    if (os::Joysticks_Update()) Gamepad_OnDevicesChanged();
    if (!g_CommandLine.noDirectInput) DInput_Poll();
    PollXInput();
}

void Gamepad_Shutdown() {
    for (int32_t i = 0; i < Gamepad_Count(); ++i) {
        GamepadSlot_Free(Gamepad_Slot(i));
        Gamepad_SetSlot(i, nullptr);
    }
    if (Gamepad_Count() > 0) Gamepad_SetCount(0);
    // Nothing to release when the backend never ran.
    DInput_Shutdown();
    if (g_loaded) os::Joysticks_Stop();
    g_loaded = false;
    g_warned = false;
}
