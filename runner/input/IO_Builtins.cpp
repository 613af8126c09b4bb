/*
 * Connects script calls and built-in variables to the input state held elsewhere: each handler
 * unpacks its arguments, asks IO_Main or the OS hooks in g_InputServices, and writes the answer
 * into the result value. Ordinary key and button checks read the IO_Main state, while the direct
 * key check, Num Lock and synthetic keys go through the hooks. The state kept here is small: the
 * gesture map id, a table of synthetic keys still down, and a virtual keyboard flag. The three
 * registration functions at the end make the handlers reachable by name.
 */
#include "runner/input/IO_Builtins.h"

#include <math.h>

#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/function/Function_Utf8.h"
#include "runner/input/Gesture.h"
#include "runner/input/IO_Main.h"
#include "runner/input/IO_VirtualKeys.h"
#include "runner/input/InputRecorder.h"

int32_t g_GestureEventData = -1;

namespace {

constexpr int32_t kKeyNumLock = 144;
// keyboard_check_direct(1) and the synthetic keys cover these codes.
constexpr int32_t kDirectAnyFirst = 8;
// Upper limit for both the direct any-key scan and the synthetic keys. Code 255 fits in the tables
// but can be neither scanned as "any" nor sent.
constexpr int32_t kKeyLastSendable = 254;

// Indexed directly by key code. An entry is set by a press and cleared by a release, so at exit
// only keys still down need a key-up.
bool g_syntheticHeld[kIOKeyCount];
// Starts as shown. Show and hide change nothing but this flag, and the status built-in reads it
// back.
bool g_virtualKeyboardShown = true;

// A missing hook reads as "not down", so callers need no null check of their own.
bool OsKeyDown(int32_t key) { return g_InputServices.osKeyDown != nullptr && g_InputServices.osKeyDown(key); }

void SendKey(int32_t key, bool down) {
    if (g_InputServices.sendKey != nullptr) g_InputServices.sendKey(key, down);
}

// Reports off while the Num Lock key itself is down, whatever the toggle state says.
bool NumLockOn() {
    const bool toggled = g_InputServices.numLockToggled != nullptr && g_InputServices.numLockToggled();
    return toggled && !OsKeyDown(kKeyNumLock);
}

// Check results are real numbers, not booleans; the virtual keyboard status is the one handler
// here that returns a bool.
void SetFlag(RValue* result, bool on) { Value_InitReal(result, on ? 1.0 : 0.0); }

typedef bool (*ButtonQuery)(int32_t button, int32_t device);

// One body for the held, pressed and released checks, which differ only in the query passed in.
// With button 3 alone down, button 0 gives 0, -1 gives 1, 3 gives 1 and 2 gives 0. A value such as
// 6 or -2 matches no branch and gives 0 without calling the query.
void CheckButton(RValue* result, ButtonQuery query, int32_t button, int32_t device) {
    bool on = false;
    if (button == 0 || button == -1) {
        bool any = false;
        for (int32_t b = 1; b <= kIOButtonCount; ++b) any = any || query(b, device);
        on = button == 0 ? !any : any;
    } else if (button >= 1 && button <= kIOButtonCount) {
        on = query(button, device);
    }
    SetFlag(result, on);
}

// ---- built-ins ----

void F_KeyboardCheckDirect(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const int32_t key = Arg_GetInt32(args, 0);
    bool down = false;
    // Key 1 means any key here, and the scan stops at the first one down. Codes below 8 do not
    // count towards it. Key 0 has no "no key" meaning as it has in Keyboard_Check; it is passed to
    // the OS query like any other code.
    if (key == 1) {
        for (int32_t k = kDirectAnyFirst; k <= kKeyLastSendable && !down; ++k) down = OsKeyDown(k);
    } else if (key >= 0 && key < kIOKeyCount) {
        down = OsKeyDown(key);
    }
    SetFlag(result, down);
}

void F_MouseCheckButton(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int, RValue* args) {
    Mouse_CheckButton(result, self, other, Arg_GetInt32(args, 0), 0);
}
void F_MouseCheckButtonPressed(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int, RValue* args) {
    Mouse_CheckButtonPressed(result, self, other, Arg_GetInt32(args, 0), 0);
}
void F_MouseCheckButtonReleased(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int, RValue* args) {
    Mouse_CheckButtonReleased(result, self, other, Arg_GetInt32(args, 0), 0);
}

// Scripts pass the device first and the button second, the reverse of the order Mouse_CheckButton
// takes them in.
void F_DeviceMouseCheckButton(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int, RValue* args) {
    const int32_t device = Arg_GetInt32(args, 0);
    Mouse_CheckButton(result, self, other, Arg_GetInt32(args, 1), device);
}
void F_DeviceMouseCheckButtonPressed(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int,
                                     RValue* args) {
    const int32_t device = Arg_GetInt32(args, 0);
    Mouse_CheckButtonPressed(result, self, other, Arg_GetInt32(args, 1), device);
}
void F_DeviceMouseCheckButtonReleased(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int,
                                      RValue* args) {
    const int32_t device = Arg_GetInt32(args, 0);
    Mouse_CheckButtonReleased(result, self, other, Arg_GetInt32(args, 1), device);
}

void F_DeviceMouseX(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    Value_InitReal(result, Input_GetDeviceRoomX(Arg_GetInt32(args, 0)));
}
void F_DeviceMouseY(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    Value_InitReal(result, Input_GetDeviceRoomY(Arg_GetInt32(args, 0)));
}

void F_KeyboardGetNumlock(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) { SetFlag(result, NumLockOn()); }

void F_KeyboardSetNumlock(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const bool on = Arg_GetBool(args, 0);
    // The key toggles the state, so a tap is sent only when the state differs; without this test,
    // asking for "on" twice would switch it off again.
    if (NumLockOn() == on) return;
    SendKey(kKeyNumLock, true);
    SendKey(kKeyNumLock, false);
}

void F_KeyboardKeyPress(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const int32_t key = Arg_GetInt32(args, 0);
    // The range test comes before both the send and the table write, so it also keeps the index
    // inside g_syntheticHeld.
    if (key < 1 || key > kKeyLastSendable) return;
    SendKey(key, true);
    // Recorded even when no send hook is installed, so Keyboard_SyntheticHeld reflects the
    // script's request rather than what the OS received.
    g_syntheticHeld[key] = true;
}

void F_KeyboardKeyRelease(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const int32_t key = Arg_GetInt32(args, 0);
    if (key < 1 || key > kKeyLastSendable) return;
    SendKey(key, false);
    g_syntheticHeld[key] = false;
}

void F_KeyboardVirtualShow(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { g_virtualKeyboardShown = true; }
void F_KeyboardVirtualHide(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { g_virtualKeyboardShown = false; }
void F_KeyboardVirtualStatus(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    Value_InitBool(result, g_virtualKeyboardShown ? 1 : 0);
}
// The height is 0 whether the keyboard is flagged as shown or not.
void F_KeyboardVirtualHeight(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    Value_InitReal(result, 0.0);
}

// ---- built-in variables (device 0) ----

// A number assigned to an integer variable, rounded to the nearest integer.
int32_t RoundedInt(const RValue* value) { return int32_t(lround(Value_ToReal(value))); }

bool GetKeyboardKey(ZBObjectBase*, int32_t, RValue* v) {
    Value_InitReal(v, IO_GetKey());
    return true;
}
// The number is rounded, not truncated, with halves going away from zero: 65.5 stores 66.
bool SetKeyboardKey(ZBObjectBase*, int32_t, RValue* v) {
    IO_SetKey(RoundedInt(v));
    return true;
}
bool GetKeyboardLastKey(ZBObjectBase*, int32_t, RValue* v) {
    Value_InitReal(v, IO_GetLastKey());
    return true;
}
bool SetKeyboardLastKey(ZBObjectBase*, int32_t, RValue* v) {
    IO_SetLastKey(RoundedInt(v));
    return true;
}

bool GetKeyboardLastChar(ZBObjectBase*, int32_t, RValue* v) {
    int32_t c = IO_GetLastChar();
    // Masking brings the value back to 0..255 before it is treated as a code point: -23 becomes
    // 233, which is written as two UTF-8 bytes.
    if (c < 0) c &= 0xFF;  // a byte stored sign-extended
    char text[8] = {};
    char* cursor = text;
    // Character 0 means none, and leaves the zeroed buffer as an empty string.
    if (c != 0) Utf8_PutChar(&cursor, uint32_t(c));
    Value_InitString(v, text);
    return true;
}
bool SetKeyboardLastChar(ZBObjectBase*, int32_t, RValue* v) {
    if (Value_Kind(v) != VALUE_STRING) return true;  // only a string's first byte is taken
    const char* text = v->str != nullptr && v->str->text != nullptr ? v->str->text : "";
    // The unsigned cast keeps bytes of 128 and above positive. An empty or null string yields its
    // terminator, so 0 is stored.
    IO_SetLastChar(static_cast<unsigned char>(text[0]));
    return true;
}

bool GetKeyboardString(ZBObjectBase*, int32_t, RValue* v) {
    Value_InitString(v, IO_GetKeyboardString());
    return true;
}
// Assigning anything but a string is not an error: null is passed on in place of the text.
bool SetKeyboardString(ZBObjectBase*, int32_t, RValue* v) {
    if (Value_Kind(v) == VALUE_STRING && v->str != nullptr) {
        IO_SetKeyboardString(v->str->text);
    } else {
        IO_SetKeyboardString(nullptr);
    }
    return true;
}

bool GetMouseButton(ZBObjectBase*, int32_t, RValue* v) {
    Value_InitReal(v, IO_GetMouseButton(0));
    return true;
}
bool SetMouseButton(ZBObjectBase*, int32_t, RValue* v) {
    IO_SetMouseButton(0, RoundedInt(v));
    return true;
}
bool GetMouseLastButton(ZBObjectBase*, int32_t, RValue* v) {
    Value_InitReal(v, IO_GetMouseLastButton(0));
    return true;
}
bool SetMouseLastButton(ZBObjectBase*, int32_t, RValue* v) {
    IO_SetMouseLastButton(0, RoundedInt(v));
    return true;
}

}  // namespace

// The id is wrapped without checking that a map exists, so reading the variable outside a gesture
// event still succeeds.
bool Input_GetEventData(ZBObjectBase*, int32_t, RValue* v) {
    Value_InitRefTyped(v, REF_DS_MAP, g_GestureEventData);
    return true;
}

// Reads the frame's key state, not the OS, so the answer can differ from keyboard_check_direct
// within a frame. For keys 0 and 1 the loop covers every code from 0 and stops at the first held
// one; key 0 then returns the opposite.
bool Keyboard_Check(int32_t key) {
    if (key == 0 || key == 1) {
        bool any = false;
        for (int32_t k = 0; k < kIOKeyCount && !any; ++k) any = IO_KeyDown(k);
        return key == 0 ? !any : any;
    }
    return key < kIOKeyCount && IO_KeyDown(key);
}

void Mouse_CheckButton(RValue* result, ZBObjectBase*, ZBObjectBase*, int32_t button, int32_t device) {
    CheckButton(result, IO_MouseButtonDown, button, device);
}
void Mouse_CheckButtonPressed(RValue* result, ZBObjectBase*, ZBObjectBase*, int32_t button, int32_t device) {
    CheckButton(result, IO_MouseButtonPressed, button, device);
}
void Mouse_CheckButtonReleased(RValue* result, ZBObjectBase*, ZBObjectBase*, int32_t button, int32_t device) {
    CheckButton(result, IO_MouseButtonReleased, button, device);
}

// The range test comes first so that no key code can index outside the table.
bool Keyboard_SyntheticHeld(int32_t key) { return key >= 1 && key <= kKeyLastSendable && g_syntheticHeld[key]; }

// Clears each flag as its key-up goes out, so a second call sends nothing. The send hook must
// still be installed when this runs, otherwise the flags are cleared with no key-up sent.
void Keyboard_ReleaseSyntheticKeys() {
    for (int32_t k = 1; k <= kKeyLastSendable; ++k) {
        if (!g_syntheticHeld[k]) continue;
        SendKey(k, false);
        g_syntheticHeld[k] = false;
    }
}

void Input_RegisterInteractionBuiltins() {
    Builtin_Register("keyboard_get_numlock", F_KeyboardGetNumlock, 0);
    Builtin_Register("keyboard_set_numlock", F_KeyboardSetNumlock, 1);
    Builtin_Register("keyboard_key_press", F_KeyboardKeyPress, 1);
    Builtin_Register("keyboard_key_release", F_KeyboardKeyRelease, 1);
    Builtin_Register("keyboard_check_direct", F_KeyboardCheckDirect, 1);
    Builtin_Register("mouse_check_button", F_MouseCheckButton, 1);
    Builtin_Register("mouse_check_button_pressed", F_MouseCheckButtonPressed, 1);
    Builtin_Register("mouse_check_button_released", F_MouseCheckButtonReleased, 1);
    // Registered with four arguments, none of which the handler reads.
    Builtin_Register("keyboard_virtual_show", F_KeyboardVirtualShow, 4);
    Builtin_Register("keyboard_virtual_hide", F_KeyboardVirtualHide, 0);
    Builtin_Register("keyboard_virtual_status", F_KeyboardVirtualStatus, 0);
    Builtin_Register("keyboard_virtual_height", F_KeyboardVirtualHeight, 0);
}

void Input_RegisterRunnerBuiltins() {
    Builtin_Register("device_mouse_check_button", F_DeviceMouseCheckButton, 2);
    Builtin_Register("device_mouse_check_button_pressed", F_DeviceMouseCheckButtonPressed, 2);
    Builtin_Register("device_mouse_check_button_released", F_DeviceMouseCheckButtonReleased, 2);
    Builtin_Register("device_mouse_x", F_DeviceMouseX, 1);
    Builtin_Register("device_mouse_y", F_DeviceMouseY, 1);
    VirtualKey_RegisterBuiltins();
    InputRecorder_RegisterBuiltins();
}

// Each name gets a getter and a setter, so scripts can overwrite these values as well as read
// them. The event_data getter is not provided here because it belongs to a per-instance row.
void Input_RegisterBuiltinVars() {
    BuiltinVar_Provide("keyboard_key", GetKeyboardKey, SetKeyboardKey);
    BuiltinVar_Provide("keyboard_lastkey", GetKeyboardLastKey, SetKeyboardLastKey);
    BuiltinVar_Provide("keyboard_lastchar", GetKeyboardLastChar, SetKeyboardLastChar);
    BuiltinVar_Provide("keyboard_string", GetKeyboardString, SetKeyboardString);
    BuiltinVar_Provide("mouse_button", GetMouseButton, SetMouseButton);
    BuiltinVar_Provide("mouse_lastbutton", GetMouseLastButton, SetMouseLastButton);
}

