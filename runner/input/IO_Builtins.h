// The keyboard and mouse built-ins over the state of IO_Main.h, the keyboard
// check that compiled game code calls directly, and the built-in variables
// keyboard_key, keyboard_lastkey, keyboard_lastchar, keyboard_string,
// mouse_button and mouse_lastbutton (device 0), and event_data.
#pragma once

#include <stdint.h>

struct RValue;
class ZBObjectBase;

// keyboard_check as compiled code calls it: key 0 true when no key is held,
// key 1 when any is, others the frame's held flag; 256 and above false.
bool Keyboard_Check(int32_t key);
// The bodies of the mouse-button checks: button 0 none of 1..5, -1 any of
// them, 1..5 that button; anything else 0. The result is the number 1 or 0.
void Mouse_CheckButton(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int32_t button, int32_t device);
void Mouse_CheckButtonPressed(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int32_t button,
                              int32_t device);
void Mouse_CheckButtonReleased(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int32_t button,
                               int32_t device);
// Sends a key-up for every key keyboard_key_press left down (program exit).
void Keyboard_ReleaseSyntheticKeys();
// Whether keyboard_key_press sent the key down and keyboard_key_release has
// not sent it up since.
bool Keyboard_SyntheticHeld(int32_t key);

// The id of the map of the gesture event being performed; -1 outside one.
extern int32_t g_GestureEventData;
// The getter of the per-instance row `event_data`: a ds_map reference to the
// map of the event being performed (index -1 outside one).
bool Input_GetEventData(ZBObjectBase* inst, int32_t arrayIndex, RValue* value);

// The input rows of the interaction group (the key and mouse checks, Num Lock,
// synthetic keys, the virtual keyboard); Interaction_RegisterBuiltins places
// them among its own.
void Input_RegisterInteractionBuiltins();
// device_mouse_*, virtual_key_* and debug_input_* rows, registered with the
// runner's miscellaneous rows.
void Input_RegisterRunnerBuiltins();
// Hands the keyboard and mouse-button rows to the built-in variable table.
void Input_RegisterBuiltinVars();
