#include "runner/os/Keys.h"

#include <SDL.h>

namespace os {

namespace {

struct ScanRow {
    SDL_Scancode scancode;
    unsigned char vk;
};

// Keys found by position. Letters and digits are handled before this table.
constexpr ScanRow kScanTable[] = {
    {SDL_SCANCODE_BACKSPACE, 0x08}, {SDL_SCANCODE_TAB, 0x09}, {SDL_SCANCODE_CLEAR, 0x0C},
    {SDL_SCANCODE_RETURN, 0x0D}, {SDL_SCANCODE_RETURN2, 0x0D}, {SDL_SCANCODE_PAUSE, 0x13},
    {SDL_SCANCODE_CAPSLOCK, 0x14}, {SDL_SCANCODE_ESCAPE, 0x1B}, {SDL_SCANCODE_SPACE, 0x20},
    {SDL_SCANCODE_PAGEUP, 0x21}, {SDL_SCANCODE_PAGEDOWN, 0x22}, {SDL_SCANCODE_END, 0x23},
    {SDL_SCANCODE_HOME, 0x24}, {SDL_SCANCODE_LEFT, 0x25}, {SDL_SCANCODE_UP, 0x26},
    {SDL_SCANCODE_RIGHT, 0x27}, {SDL_SCANCODE_DOWN, 0x28}, {SDL_SCANCODE_SELECT, 0x29},
    {SDL_SCANCODE_EXECUTE, 0x2B}, {SDL_SCANCODE_PRINTSCREEN, 0x2C}, {SDL_SCANCODE_INSERT, 0x2D},
    {SDL_SCANCODE_DELETE, 0x2E}, {SDL_SCANCODE_HELP, 0x2F}, {SDL_SCANCODE_LGUI, 0x5B},
    {SDL_SCANCODE_RGUI, 0x5C}, {SDL_SCANCODE_APPLICATION, 0x5D}, {SDL_SCANCODE_SLEEP, 0x5F},
    {SDL_SCANCODE_KP_0, 0x60}, {SDL_SCANCODE_KP_1, 0x61}, {SDL_SCANCODE_KP_2, 0x62},
    {SDL_SCANCODE_KP_3, 0x63}, {SDL_SCANCODE_KP_4, 0x64}, {SDL_SCANCODE_KP_5, 0x65},
    {SDL_SCANCODE_KP_6, 0x66}, {SDL_SCANCODE_KP_7, 0x67}, {SDL_SCANCODE_KP_8, 0x68},
    {SDL_SCANCODE_KP_9, 0x69}, {SDL_SCANCODE_KP_MULTIPLY, 0x6A}, {SDL_SCANCODE_KP_PLUS, 0x6B},
    {SDL_SCANCODE_KP_ENTER, 0x0D}, {SDL_SCANCODE_SEPARATOR, 0x6C}, {SDL_SCANCODE_KP_MINUS, 0x6D},
    {SDL_SCANCODE_KP_PERIOD, 0x6E}, {SDL_SCANCODE_KP_DIVIDE, 0x6F}, {SDL_SCANCODE_F1, 0x70},
    {SDL_SCANCODE_F2, 0x71}, {SDL_SCANCODE_F3, 0x72}, {SDL_SCANCODE_F4, 0x73},
    {SDL_SCANCODE_F5, 0x74}, {SDL_SCANCODE_F6, 0x75}, {SDL_SCANCODE_F7, 0x76},
    {SDL_SCANCODE_F8, 0x77}, {SDL_SCANCODE_F9, 0x78}, {SDL_SCANCODE_F10, 0x79},
    {SDL_SCANCODE_F11, 0x7A}, {SDL_SCANCODE_F12, 0x7B}, {SDL_SCANCODE_F13, 0x7C},
    {SDL_SCANCODE_F14, 0x7D}, {SDL_SCANCODE_F15, 0x7E}, {SDL_SCANCODE_F16, 0x7F},
    {SDL_SCANCODE_F17, 0x80}, {SDL_SCANCODE_F18, 0x81}, {SDL_SCANCODE_F19, 0x82},
    {SDL_SCANCODE_F20, 0x83}, {SDL_SCANCODE_F21, 0x84}, {SDL_SCANCODE_F22, 0x85},
    {SDL_SCANCODE_F23, 0x86}, {SDL_SCANCODE_F24, 0x87}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x90},
    {SDL_SCANCODE_SCROLLLOCK, 0x91}, {SDL_SCANCODE_LSHIFT, 0xA0}, {SDL_SCANCODE_RSHIFT, 0xA1},
    {SDL_SCANCODE_LCTRL, 0xA2}, {SDL_SCANCODE_RCTRL, 0xA3}, {SDL_SCANCODE_LALT, 0xA4},
    {SDL_SCANCODE_RALT, 0xA5}, {SDL_SCANCODE_AC_BACK, 0xA6}, {SDL_SCANCODE_AC_FORWARD, 0xA7},
    {SDL_SCANCODE_AC_REFRESH, 0xA8}, {SDL_SCANCODE_AC_STOP, 0xA9}, {SDL_SCANCODE_AC_SEARCH, 0xAA},
    {SDL_SCANCODE_AC_BOOKMARKS, 0xAB}, {SDL_SCANCODE_AC_HOME, 0xAC}, {SDL_SCANCODE_MUTE, 0xAD},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE}, {SDL_SCANCODE_VOLUMEUP, 0xAF}, {SDL_SCANCODE_AUDIONEXT, 0xB0},
    {SDL_SCANCODE_AUDIOPREV, 0xB1}, {SDL_SCANCODE_AUDIOSTOP, 0xB2}, {SDL_SCANCODE_AUDIOPLAY, 0xB3},
    {SDL_SCANCODE_MAIL, 0xB4}, {SDL_SCANCODE_MEDIASELECT, 0xB5}, {SDL_SCANCODE_SEMICOLON, 0xBA},
    {SDL_SCANCODE_EQUALS, 0xBB}, {SDL_SCANCODE_COMMA, 0xBC}, {SDL_SCANCODE_MINUS, 0xBD},
    {SDL_SCANCODE_PERIOD, 0xBE}, {SDL_SCANCODE_SLASH, 0xBF}, {SDL_SCANCODE_GRAVE, 0xC0},
    {SDL_SCANCODE_LEFTBRACKET, 0xDB}, {SDL_SCANCODE_BACKSLASH, 0xDC}, {SDL_SCANCODE_RIGHTBRACKET, 0xDD},
    {SDL_SCANCODE_APOSTROPHE, 0xDE}, {SDL_SCANCODE_NONUSBACKSLASH, 0xE2}, {SDL_SCANCODE_NONUSHASH, 0xDC},
};

}  // namespace

int Keys_VirtualKey(int sdlKeycode, int sdlScancode) {
    if (sdlKeycode >= 'a' && sdlKeycode <= 'z') return sdlKeycode - 'a' + 'A';
    if (sdlKeycode >= '0' && sdlKeycode <= '9') return sdlKeycode;
    // A layout whose letter keys give other characters: the key's position.
    if (sdlScancode >= SDL_SCANCODE_A && sdlScancode <= SDL_SCANCODE_Z) return 'A' + (sdlScancode - SDL_SCANCODE_A);
    if (sdlScancode >= SDL_SCANCODE_1 && sdlScancode <= SDL_SCANCODE_9) return '1' + (sdlScancode - SDL_SCANCODE_1);
    if (sdlScancode == SDL_SCANCODE_0) return '0';
    for (const ScanRow& row : kScanTable) {
        if (row.scancode == sdlScancode) return row.vk;
    }
    return 0;
}

int Keys_Scancodes(int vk, int* out, int max) {
    int count = 0;
    auto put = [&](SDL_Scancode sc) {
        if (sc != SDL_SCANCODE_UNKNOWN && count < max) out[count++] = sc;
    };
    if (vk >= 'A' && vk <= 'Z') {
        SDL_Scancode sc = SDL_GetScancodeFromKey(SDL_Keycode('a' + (vk - 'A')));
        put(sc != SDL_SCANCODE_UNKNOWN ? sc : SDL_Scancode(SDL_SCANCODE_A + (vk - 'A')));
        return count;
    }
    if (vk >= '0' && vk <= '9') {
        SDL_Scancode sc = SDL_GetScancodeFromKey(SDL_Keycode(vk));
        put(sc != SDL_SCANCODE_UNKNOWN ? sc : vk == '0' ? SDL_SCANCODE_0 : SDL_Scancode(SDL_SCANCODE_1 + (vk - '1')));
        return count;
    }
    int sides[2] = {0, 0};
    if (vk == kVkShift) {
        sides[0] = kVkLeftShift;
        sides[1] = kVkRightShift;
    } else if (vk == kVkControl) {
        sides[0] = kVkLeftControl;
        sides[1] = kVkRightControl;
    } else if (vk == kVkAlt) {
        sides[0] = kVkLeftAlt;
        sides[1] = kVkRightAlt;
    }
    for (const ScanRow& row : kScanTable) {
        if (row.vk == vk || (sides[0] != 0 && (row.vk == sides[0] || row.vk == sides[1]))) put(row.scancode);
    }
    return count;
}

bool Keys_IsDown(int vk) {
    int numKeys = 0;
    const Uint8* state = SDL_GetKeyboardState(&numKeys);
    if (state == nullptr) return false;
    int scancodes[4];
    const int count = Keys_Scancodes(vk, scancodes, 4);
    for (int i = 0; i < count; ++i) {
        if (scancodes[i] < numKeys && state[scancodes[i]] != 0) return true;
    }
    return false;
}

bool Keys_NumLockOn() { return (SDL_GetModState() & KMOD_NUM) != 0; }

void Keys_Send(int vk, bool down) {
    int scancode = 0;
    if (Keys_Scancodes(vk, &scancode, 1) == 0) return;
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_Scancode(scancode);
    e.key.keysym.sym = SDL_GetKeyFromScancode(SDL_Scancode(scancode));
    e.key.keysym.mod = SDL_GetModState();
    SDL_PushEvent(&e);
}

int Keys_MouseButton(int sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_MIDDLE: return 3;
        case SDL_BUTTON_X1: return 4;
        case SDL_BUTTON_X2: return 5;
        default: return 0;
    }
}

}  // namespace os
