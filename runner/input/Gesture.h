// Touch gestures: the pointer devices (device 0 the mouse's left button,
// 1..9 touches) turned into gesture events (event 13) with a data map: tap,
// double tap, drag with its flick, pinch and rotate. Recognition runs at the
// start of the mouse pass, every step. Each finished event goes to the
// instances captured under the gesture (its local subtype 0..12) and to every
// instance whose object has its global subtype (64 + kind).
//
// Units: window-client pixels, inches (through the screen's DPI), inches per
// second, microseconds of the runner clock inside, seconds and degrees in the
// built-ins and event maps.
//
// Main thread only, inside the mouse pass.
#pragma once

#include <stdint.h>

// Gesture event kinds, which are also the local subtypes of event 13.
enum GestureEventKind : int32_t {
    GESTURE_TAP = 0,
    GESTURE_DOUBLE_TAP = 1,
    GESTURE_DRAG_START = 2,
    GESTURE_DRAGGING = 3,
    GESTURE_DRAG_END = 4,
    GESTURE_FLICK = 5,
    GESTURE_PINCH_START = 6,
    GESTURE_PINCH_IN = 7,
    GESTURE_PINCH_OUT = 8,
    GESTURE_PINCH_END = 9,
    GESTURE_ROTATE_START = 10,
    GESTURE_ROTATING = 11,
    GESTURE_ROTATE_END = 12,
};
constexpr int32_t kGestureKindCount = 13;
// The global subtype of a kind is this plus the kind.
constexpr int32_t kGestureGlobalBase = 64;

struct GestureSettings {
    int64_t dragTime = 160000;          // microseconds
    float dragDistance = 0.1f;          // inches
    float flickSpeed = 2.0f;            // inches per second
    int64_t doubleTapTime = 100000;     // microseconds
    float doubleTapDistance = 0.1f;     // inches
    float pinchDistance = 0.1f;         // inches
    float pinchAngleTowards = 45.0f;    // degrees
    float pinchAngleAway = 45.0f;       // degrees
    float pinchOppositionAngle = 45.0f; // degrees; no built-in sets it
    float rotateAngle = 5.0f;           // degrees
    int64_t rotateTime = 160000;        // microseconds
    bool tapCount = true;
    int32_t objectCount = -1;           // objects with a gesture event; -1 until counted
};
extern GestureSettings g_GestureSettings;

// The gesture step of the mouse pass.
void Gesture_Process();
// Deletes every recogniser and touch track and empties the event queue (game
// end); the count of gesture objects is taken again on the next step.
void Gesture_Shutdown();
void Gesture_RegisterBuiltins();

// sqrt((dx / dpi x)^2 + (dy / dpi y)^2)
float Gesture_DistanceInches(float dx, float dy);

// The clock of recognition (microseconds); null: the runner clock.
extern int64_t (*g_GestureClock)();
