#include "runner/input/Events_Input.h"

#include <unordered_set>

#include "runner/debug/Profiler.h"
#include "runner/input/Gesture.h"
#include "runner/input/IO_Internal.h"
#include "runner/input/IO_Main.h"
#include "runner/input/Input_Walk.h"
#include "runner/object/Event_Dispatch.h"

namespace {

// Key codes below this never fire keyboard events.
constexpr int32_t kFirstEventKey = 8;
// The keyboard subtypes for "no key" and "any key".
constexpr int32_t kKeyNone = 0;
constexpr int32_t kKeyAny = 1;
// Per-instance mouse state word: bits 0-1 now (1 inside, 2 outside), bits
// 2-3 the previous state XOR the current one.
constexpr uint16_t kMouseInside = 1;
constexpr uint16_t kMouseOutside = 2;

// The mouse point of the pass, recorded once before any mouse event.
struct MousePoint {
    float roomX, roomY;
    float windowX, windowY;
    float guiX, guiY;
};
MousePoint g_point;

bool DebugOverlayWantsKeyboard() {
    return g_InputServices.overlayWantsKeyboard != nullptr && g_InputServices.overlayWantsKeyboard();
}
bool DebugOverlayWantsMouse() {
    return g_InputServices.overlayWantsMouse != nullptr && g_InputServices.overlayWantsMouse();
}

// GUI-space instances are tested at the GUI point, other instances off room
// space at the window point, the rest at the room point.
bool MouseOver(CInstance* inst) {
    if (inst->instanceFlags & kInstTreeGui) return Input_CollidePoint(inst, g_point.guiX, g_point.guiY);
    if (inst->instanceFlags & kInstTreeOther) {
        return Input_CollidePoint(inst, float(Input_GetDeviceWindowX(0)), float(Input_GetDeviceWindowY(0)));
    }
    return Input_CollidePoint(inst, g_point.roomX, g_point.roomY);
}

void RecordMousePoint() {
    g_point.roomX = Input_GetDeviceRoomX(0);
    g_point.roomY = Input_GetDeviceRoomY(0);
    g_point.windowX = float(Input_GetMouseWindowX());
    g_point.windowY = float(Input_GetMouseWindowY());
    Input_WindowToGui(g_point.windowX, g_point.windowY, &g_point.guiX, &g_point.guiY);
}

void PerformAllInPass(int32_t type, int32_t subtype, int64_t pass) {
    Input_WalkList(type, subtype, pass, [&](CInstance* inst) { Event_PerformOnInstance(inst, inst, type, subtype); });
}

void MouseInstancesInPass(int32_t subtype, int64_t pass) {
    Input_WalkList(EVENT_MOUSE, subtype, pass, [&](CInstance* inst) {
        if (MouseOver(inst)) Event_PerformOnInstance(inst, inst, EVENT_MOUSE, subtype);
    });
}

}  // namespace

void Events_PerformAll(int32_t type, int32_t subtype) { PerformAllInPass(type, subtype, Input_NewPass()); }

// One pass number serves the whole keyboard pass: an instance made by one of
// its events gets no keyboard event in that frame.
void Events_Keyboard() {
    if (DebugOverlayWantsKeyboard()) return;
    const int64_t pass = Input_NewPass();
    const KeyboardState& f = g_IOFrame;
    bool anyHeld = f.anyKeyHeld || f.anyKeyPressed;
    bool anyPressed = f.anyKeyPressed;
    bool anyReleased = f.anyKeyReleased;
    for (int32_t k = kFirstEventKey; k < kIOKeyCount; ++k) {
        if (f.keyHeld[k] || f.keyPressed[k]) {
            PerformAllInPass(EVENT_KEYBOARD, k, pass);
            anyHeld = true;
        }
        if (f.keyPressed[k]) {
            PerformAllInPass(EVENT_KEYPRESS, k, pass);
            anyPressed = true;
        }
        if (f.keyReleased[k]) {
            PerformAllInPass(EVENT_KEYRELEASE, k, pass);
            anyReleased = true;
        }
    }
    PerformAllInPass(EVENT_KEYBOARD, anyHeld ? kKeyAny : kKeyNone, pass);
    PerformAllInPass(EVENT_KEYPRESS, anyPressed ? kKeyAny : kKeyNone, pass);
    PerformAllInPass(EVENT_KEYRELEASE, anyReleased ? kKeyAny : kKeyNone, pass);
}

void Events_MouseEnterLeave() {
    const int64_t update = Input_NewPass();
    // An instance listed for both events is updated once.
    std::unordered_set<CInstance*> updated;
    auto refresh = [&](CInstance* inst) {
        if (!updated.insert(inst).second) return;
        const uint16_t cur = MouseOver(inst) ? kMouseInside : kMouseOutside;
        inst->pointerHover = uint16_t((((inst->pointerHover & 3) ^ cur) << 2) | cur);
    };
    Input_WalkList(EVENT_MOUSE, kMouseEnter, update, refresh);
    Input_WalkList(EVENT_MOUSE, kMouseLeave, update, refresh);

    const int64_t enter = Input_NewPass();
    Input_WalkList(EVENT_MOUSE, kMouseEnter, enter, [&](CInstance* inst) {
        if ((inst->pointerHover & 0x4) && (inst->pointerHover & 0x1)) {
            Event_PerformOnInstance(inst, inst, EVENT_MOUSE, kMouseEnter);
        }
    });
    const int64_t leave = Input_NewPass();
    Input_WalkList(EVENT_MOUSE, kMouseLeave, leave, [&](CInstance* inst) {
        if ((inst->pointerHover & 0x8) && (inst->pointerHover & 0x2)) {
            Event_PerformOnInstance(inst, inst, EVENT_MOUSE, kMouseLeave);
        }
    });
}

void Events_Mouse() {
    const Profiler_EndMarker section(kProfileInternal, kProfileHandleMouse);
    const bool visible = g_InputServices.windowVisible == nullptr || g_InputServices.windowVisible();
    if (!visible || DebugOverlayWantsMouse()) return;
    Gesture_Process();
    RecordMousePoint();
    // The button events share one pass number; enter and leave take their own.
    const int64_t pass = Input_NewPass();

    for (int32_t b = 1; b <= 3; ++b) {
        if (!IO_MouseButtonPressed(b, 0)) continue;
        MouseInstancesInPass(3 + b, pass);
        PerformAllInPass(EVENT_MOUSE, kMouseGlobalPressedBase + b, pass);
    }
    bool anyHeld = false;
    for (int32_t b = 1; b <= 3; ++b) {
        if (!IO_MouseButtonDown(b, 0) && !IO_MouseButtonPressed(b, 0)) continue;
        anyHeld = true;
        MouseInstancesInPass(b - 1, pass);
        PerformAllInPass(EVENT_MOUSE, kMouseGlobalHeldBase + b, pass);
    }
    if (!anyHeld) MouseInstancesInPass(kMouseNoButton, pass);
    for (int32_t b = 1; b <= 3; ++b) {
        if (!IO_MouseButtonReleased(b, 0)) continue;
        MouseInstancesInPass(6 + b, pass);
        PerformAllInPass(EVENT_MOUSE, kMouseGlobalReleasedBase + b, pass);
    }
    Events_MouseEnterLeave();
    if (IO_MouseWheelUp(0)) Events_PerformAll(EVENT_MOUSE, kMouseWheelUp);
    if (IO_MouseWheelDown(0)) Events_PerformAll(EVENT_MOUSE, kMouseWheelDown);
}
