// The legacy joystick events: the first two controllers, read as joysticks
// (0..65535 per axis), fire the joystick direction and button subtypes of
// the mouse event on every instance that has them.
#include "runner/input/Events_Input.h"
#include "runner/input/Gamepad.h"
#include "runner/object/Object_Class.h"
#include "runner/os/Gamepad.h"
#include "runner/run/CommandLine.h"

namespace {

constexpr uint32_t kPresentJoystick1 = 0x1;
constexpr uint32_t kPresentJoystick2 = 0x2;
constexpr uint32_t kPresenceCheckPending = 0x10000;

// Joystick 1's subtypes; joystick 2's are these plus kSecondJoystickShift.
constexpr int32_t kSubtypeLeft = 16, kSubtypeRight = 17, kSubtypeUp = 18, kSubtypeDown = 19;
constexpr int32_t kSubtypeFirstButton = 21;
constexpr int32_t kButtonEvents = 8;
constexpr int32_t kSecondJoystickShift = 15;
// Positions below the low mark or above the high mark count as pushed.
constexpr uint32_t kLowMark = 20000;
constexpr uint32_t kHighMark = 44000;

enum class Listening { Unknown, No, Yes };

uint32_t g_presence = kPresenceCheckPending;
Listening g_listening = Listening::Unknown;

int32_t ListCount(int32_t subtype) {
    int32_t count = 0;
    ObjectLists_Get(EVENT_MOUSE, subtype, &count);
    return count;
}

bool AnyListener() {
    int32_t sum = 0;
    for (int32_t shift : {0, kSecondJoystickShift}) {
        for (int32_t s = kSubtypeLeft; s <= kSubtypeDown; ++s) sum += ListCount(s + shift);
        for (int32_t b = 0; b < kButtonEvents; ++b) sum += ListCount(kSubtypeFirstButton + b + shift);
    }
    return sum > 0;
}

bool Listens() {
    if (g_listening == Listening::Unknown) g_listening = AnyListener() ? Listening::Yes : Listening::No;
    return g_listening == Listening::Yes;
}

void RefreshPresence() {
    uint32_t x = 0, y = 0, buttons = 0;
    const bool one = os::LegacyJoystick_GetPos(0, &x, &y, &buttons);
    const bool two = os::LegacyJoystick_GetPos(1, &x, &y, &buttons);
    g_presence = (g_presence & ~(kPresentJoystick1 | kPresentJoystick2)) | (one ? kPresentJoystick1 : 0) |
                 (two ? kPresentJoystick2 : 0);
}

void FireJoystick(int id, int32_t shift) {
    uint32_t x = 0, y = 0, buttons = 0;
    if (!os::LegacyJoystick_GetPos(id, &x, &y, &buttons)) return;
    if (x < kLowMark) Events_PerformAll(EVENT_MOUSE, kSubtypeLeft + shift);
    if (x > kHighMark) Events_PerformAll(EVENT_MOUSE, kSubtypeRight + shift);
    if (y < kLowMark) Events_PerformAll(EVENT_MOUSE, kSubtypeUp + shift);
    if (y > kHighMark) Events_PerformAll(EVENT_MOUSE, kSubtypeDown + shift);
    // Each button subtype follows its own button.
    for (int32_t b = 0; b < kButtonEvents; ++b) {
        if (buttons & (1u << b)) Events_PerformAll(EVENT_MOUSE, kSubtypeFirstButton + b + shift);
    }
}

}  // namespace

void Joystick_Reset() {
    g_presence = kPresenceCheckPending;
    g_listening = Listening::Unknown;
}

void Joystick_Refresh() {
    if (g_listening == Listening::Yes) RefreshPresence();
}

void Joystick_EventPass() {
    if (g_CommandLine.noDirectInput || !Listens()) return;
    if (g_presence & kPresenceCheckPending) {
        g_presence &= ~kPresenceCheckPending;
        RefreshPresence();
    }
    if (g_presence & kPresentJoystick1) FireJoystick(0, 0);
    if (g_presence & kPresentJoystick2) FireJoystick(1, kSecondJoystickShift);
}
