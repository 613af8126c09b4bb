// The keyboard and mouse event passes of the step: the keyboard pass fires
// keyboard (5), key press (9) and key release (10) events from the frame's key
// state; the mouse pass runs gesture recognition, then fires the mouse events
// (6): button events for the instances under the mouse and global button
// events, mouse enter and leave, and the wheel events.
//
// Main thread only, inside the step.
#pragma once

#include <stdint.h>

// Mouse event subtypes the passes fire.
constexpr int32_t kMouseNoButton = 3;
constexpr int32_t kMouseEnter = 10;
constexpr int32_t kMouseLeave = 11;
constexpr int32_t kMouseGlobalHeldBase = 49;      // + button 1..3
constexpr int32_t kMouseGlobalPressedBase = 52;   // + button
constexpr int32_t kMouseGlobalReleasedBase = 55;  // + button
constexpr int32_t kMouseWheelUp = 60;
constexpr int32_t kMouseWheelDown = 61;

void Events_Keyboard();
void Events_Mouse();
// The event on every live instance of every object listed for it, objects in
// list order and each object's instances in creation order; self and other
// are the instance itself.
void Events_PerformAll(int32_t type, int32_t subtype);
void Events_MouseEnterLeave();
