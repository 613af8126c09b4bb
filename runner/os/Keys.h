// The one table from SDL key codes and scan codes (and the X server's
// keysyms) to the virtual-key codes the runner stores everywhere (key state,
// bindings, settings, recordings), the keyboard's and the mouse buttons'
// state, and the mouse button numbering the runner uses.
#pragma once

namespace os {

// Virtual-key codes the window layer treats specially.
constexpr int kVkBack = 0x08;
constexpr int kVkReturn = 0x0D;
constexpr int kVkShift = 0x10;
constexpr int kVkControl = 0x11;
constexpr int kVkAlt = 0x12;
constexpr int kVkLeftShift = 0xA0;
constexpr int kVkRightShift = 0xA1;
constexpr int kVkLeftControl = 0xA2;
constexpr int kVkRightControl = 0xA3;
constexpr int kVkLeftAlt = 0xA4;
constexpr int kVkRightAlt = 0xA5;

// The virtual key of an SDL key event (its keycode and scancode); 0 for a key
// with no virtual key. Letters and digits follow the keyboard layout (the
// keycode); every other key its position (the scancode).
int Keys_VirtualKey(int sdlKeycode, int sdlScancode);

// The scancodes of a virtual key, at most max of them, for asking the system
// about the key: the generic Shift, Control and Alt keys give both sides'
// keys, letters and digits the key the layout gives them. Gives the count.
int Keys_Scancodes(int vk, int* out, int max);

// Whether the key is down now, whatever window has the keyboard focus: under
// X11 the X server's state of the whole keyboard, a key being what it types
// there in the active layout group (the generic Shift, Control and Alt
// either side's key, a keypad key its digit, or Decimal, only while Num Lock
// is on). Elsewhere, and for a key the X server's keyboard does not type,
// SDL's keyboard state as of the last event pump, which follows only the
// game window's own key events. Codes 1, 2, 4,
// 5 and 6 are the left, right, middle and two side mouse buttons: the X
// server's state of its pointer where it gives every button's, else SDL's
// (buttons pressed over the game window). False for a virtual key that
// names no key; keys sent with Keys_Send are not seen.
bool Keys_IsDown(int vk);

// Whether Num Lock is toggled on: the X server's lock state under X11, else
// SDL's, which follows the game window's own key events.
bool Keys_NumLockOn();

// Posts a key-down or key-up of the virtual key to the system's event queue,
// so the window delivers it as a typed key at its next pump. A key with no
// scancode is dropped.
void Keys_Send(int vk, bool down);

// The runner's button number (1 left, 2 right, 3 middle, 4 and 5 the side
// buttons) of an SDL mouse button; 0 for any other. SDL counts middle as 2 and
// right as 3.
int Keys_MouseButton(int sdlButton);

}  // namespace os
