#include "runner/os/Keys.h"

#include <SDL.h>
#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <string.h>

#include <chrono>

#include "runner/os/X11Display.h"

namespace os {

namespace {

struct ScanRow {
    SDL_Scancode scancode;
    unsigned char vk;
    KeySym keysym;  // what the key types on the X server, for reading its state there; NoSymbol for none
};

// Keys found by position, and on the X server by what they type. Letters and
// digits are handled before this table.
constexpr ScanRow kScanTable[] = {
    {SDL_SCANCODE_BACKSPACE, 0x08, XK_BackSpace},
    {SDL_SCANCODE_TAB, 0x09, XK_Tab},
    {SDL_SCANCODE_CLEAR, 0x0C, XK_Clear},
    {SDL_SCANCODE_RETURN, 0x0D, XK_Return},
    {SDL_SCANCODE_RETURN2, 0x0D, NoSymbol},
    {SDL_SCANCODE_PAUSE, 0x13, XK_Pause},
    {SDL_SCANCODE_CAPSLOCK, 0x14, XK_Caps_Lock},
    {SDL_SCANCODE_ESCAPE, 0x1B, XK_Escape},
    {SDL_SCANCODE_SPACE, 0x20, XK_space},
    {SDL_SCANCODE_PAGEUP, 0x21, XK_Prior},
    {SDL_SCANCODE_PAGEDOWN, 0x22, XK_Next},
    {SDL_SCANCODE_END, 0x23, XK_End},
    {SDL_SCANCODE_HOME, 0x24, XK_Home},
    {SDL_SCANCODE_LEFT, 0x25, XK_Left},
    {SDL_SCANCODE_UP, 0x26, XK_Up},
    {SDL_SCANCODE_RIGHT, 0x27, XK_Right},
    {SDL_SCANCODE_DOWN, 0x28, XK_Down},
    {SDL_SCANCODE_SELECT, 0x29, XK_Select},
    {SDL_SCANCODE_EXECUTE, 0x2B, XK_Execute},
    {SDL_SCANCODE_PRINTSCREEN, 0x2C, XK_Print},
    {SDL_SCANCODE_INSERT, 0x2D, XK_Insert},
    {SDL_SCANCODE_DELETE, 0x2E, XK_Delete},
    {SDL_SCANCODE_HELP, 0x2F, XK_Help},
    {SDL_SCANCODE_LGUI, 0x5B, XK_Super_L},
    {SDL_SCANCODE_RGUI, 0x5C, XK_Super_R},
    {SDL_SCANCODE_APPLICATION, 0x5D, XK_Menu},
    {SDL_SCANCODE_SLEEP, 0x5F, XF86XK_Sleep},
    {SDL_SCANCODE_KP_0, 0x60, XK_KP_0},
    {SDL_SCANCODE_KP_1, 0x61, XK_KP_1},
    {SDL_SCANCODE_KP_2, 0x62, XK_KP_2},
    {SDL_SCANCODE_KP_3, 0x63, XK_KP_3},
    {SDL_SCANCODE_KP_4, 0x64, XK_KP_4},
    {SDL_SCANCODE_KP_5, 0x65, XK_KP_5},
    {SDL_SCANCODE_KP_6, 0x66, XK_KP_6},
    {SDL_SCANCODE_KP_7, 0x67, XK_KP_7},
    {SDL_SCANCODE_KP_8, 0x68, XK_KP_8},
    {SDL_SCANCODE_KP_9, 0x69, XK_KP_9},
    {SDL_SCANCODE_KP_MULTIPLY, 0x6A, XK_KP_Multiply},
    {SDL_SCANCODE_KP_PLUS, 0x6B, XK_KP_Add},
    {SDL_SCANCODE_KP_ENTER, 0x0D, XK_KP_Enter},
    {SDL_SCANCODE_SEPARATOR, 0x6C, XK_KP_Separator},
    {SDL_SCANCODE_KP_MINUS, 0x6D, XK_KP_Subtract},
    {SDL_SCANCODE_KP_PERIOD, 0x6E, XK_KP_Decimal},
    {SDL_SCANCODE_KP_DIVIDE, 0x6F, XK_KP_Divide},
    {SDL_SCANCODE_F1, 0x70, XK_F1},
    {SDL_SCANCODE_F2, 0x71, XK_F2},
    {SDL_SCANCODE_F3, 0x72, XK_F3},
    {SDL_SCANCODE_F4, 0x73, XK_F4},
    {SDL_SCANCODE_F5, 0x74, XK_F5},
    {SDL_SCANCODE_F6, 0x75, XK_F6},
    {SDL_SCANCODE_F7, 0x76, XK_F7},
    {SDL_SCANCODE_F8, 0x77, XK_F8},
    {SDL_SCANCODE_F9, 0x78, XK_F9},
    {SDL_SCANCODE_F10, 0x79, XK_F10},
    {SDL_SCANCODE_F11, 0x7A, XK_F11},
    {SDL_SCANCODE_F12, 0x7B, XK_F12},
    {SDL_SCANCODE_F13, 0x7C, XK_F13},
    {SDL_SCANCODE_F14, 0x7D, XK_F14},
    {SDL_SCANCODE_F15, 0x7E, XK_F15},
    {SDL_SCANCODE_F16, 0x7F, XK_F16},
    {SDL_SCANCODE_F17, 0x80, XK_F17},
    {SDL_SCANCODE_F18, 0x81, XK_F18},
    {SDL_SCANCODE_F19, 0x82, XK_F19},
    {SDL_SCANCODE_F20, 0x83, XK_F20},
    {SDL_SCANCODE_F21, 0x84, XK_F21},
    {SDL_SCANCODE_F22, 0x85, XK_F22},
    {SDL_SCANCODE_F23, 0x86, XK_F23},
    {SDL_SCANCODE_F24, 0x87, XK_F24},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90, XK_Num_Lock},
    {SDL_SCANCODE_SCROLLLOCK, 0x91, XK_Scroll_Lock},
    {SDL_SCANCODE_LSHIFT, 0xA0, XK_Shift_L},
    {SDL_SCANCODE_RSHIFT, 0xA1, XK_Shift_R},
    {SDL_SCANCODE_LCTRL, 0xA2, XK_Control_L},
    {SDL_SCANCODE_RCTRL, 0xA3, XK_Control_R},
    {SDL_SCANCODE_LALT, 0xA4, XK_Alt_L},
    {SDL_SCANCODE_RALT, 0xA5, XK_Alt_R},
    {SDL_SCANCODE_RALT, 0xA5, XK_ISO_Level3_Shift},  // the right Alt of layouts that make it AltGr
    {SDL_SCANCODE_AC_BACK, 0xA6, XF86XK_Back},
    {SDL_SCANCODE_AC_FORWARD, 0xA7, XF86XK_Forward},
    {SDL_SCANCODE_AC_REFRESH, 0xA8, XF86XK_Reload},
    {SDL_SCANCODE_AC_STOP, 0xA9, XF86XK_Stop},
    {SDL_SCANCODE_AC_SEARCH, 0xAA, XF86XK_Search},
    {SDL_SCANCODE_AC_BOOKMARKS, 0xAB, XF86XK_Favorites},
    {SDL_SCANCODE_AC_HOME, 0xAC, XF86XK_HomePage},
    {SDL_SCANCODE_MUTE, 0xAD, XF86XK_AudioMute},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE, XF86XK_AudioLowerVolume},
    {SDL_SCANCODE_VOLUMEUP, 0xAF, XF86XK_AudioRaiseVolume},
    {SDL_SCANCODE_AUDIONEXT, 0xB0, XF86XK_AudioNext},
    {SDL_SCANCODE_AUDIOPREV, 0xB1, XF86XK_AudioPrev},
    {SDL_SCANCODE_AUDIOSTOP, 0xB2, XF86XK_AudioStop},
    {SDL_SCANCODE_AUDIOPLAY, 0xB3, XF86XK_AudioPlay},
    {SDL_SCANCODE_MAIL, 0xB4, XF86XK_Mail},
    {SDL_SCANCODE_MEDIASELECT, 0xB5, XF86XK_AudioMedia},
    {SDL_SCANCODE_SEMICOLON, 0xBA, XK_semicolon},
    {SDL_SCANCODE_EQUALS, 0xBB, XK_equal},
    {SDL_SCANCODE_COMMA, 0xBC, XK_comma},
    {SDL_SCANCODE_MINUS, 0xBD, XK_minus},
    {SDL_SCANCODE_PERIOD, 0xBE, XK_period},
    {SDL_SCANCODE_SLASH, 0xBF, XK_slash},
    {SDL_SCANCODE_GRAVE, 0xC0, XK_grave},
    {SDL_SCANCODE_LEFTBRACKET, 0xDB, XK_bracketleft},
    {SDL_SCANCODE_BACKSLASH, 0xDC, XK_backslash},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD, XK_bracketright},
    {SDL_SCANCODE_APOSTROPHE, 0xDE, XK_apostrophe},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2, XK_less},
    {SDL_SCANCODE_NONUSHASH, 0xDC, XK_numbersign},
};

// The left and right keys of a generic Shift, Control or Alt; zeros for any
// other key.
void SideKeys(int vk, int sides[2]) {
    sides[0] = sides[1] = 0;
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
}

// ---- The whole keyboard, as the X server holds it ----
//
// SDL's keyboard state follows the key events of the game's own window, so
// it misses keys held while another window has the focus. The X server keeps
// the state of every key: it is read over the runner's own connection
// (X11Display.h), whose requests all have replies and none waits for an
// event. Only the main thread reads the keyboard; the connection's lock
// keeps it apart from the show's watcher.

// How long one read of the server's key state answers for:
// keyboard_check_direct(1) asks about every key in a row, and one round trip
// serves them all.
constexpr auto kKeyStateLife = std::chrono::milliseconds(1);

struct ServerKeyboard {
    bool watching = false;              // the connection is told of changes to the keyboard's mapping
    int xkbEvent = -1;                  // the event code of the keyboard extension's events; -1 without it
    bool mapped = false;                // codeVk follows the server's current keyboard mapping
    unsigned char codeVk[256] = {};     // the virtual key of each X key code; 0 for none
    bool vkHasCode[256] = {};           // some key code gives the virtual key
    char down[32] = {};                 // the last read: bit code % 8 of byte code / 8 is set while the key is down
    std::chrono::steady_clock::time_point readAt;  // when down was read
};
ServerKeyboard g_server;

// The virtual key of an X keysym; 0 for none. Letters and digits are what
// they type, the other keys the table's.
int VirtualKeyOfKeysym(KeySym keysym) {
    if (keysym >= XK_a && keysym <= XK_z) return int('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z) return int('A' + (keysym - XK_A));
    if (keysym >= XK_0 && keysym <= XK_9) return int('0' + (keysym - XK_0));
    if (keysym == NoSymbol) return 0;
    for (const ScanRow& row : kScanTable) {
        if (row.keysym == keysym) return row.vk;
    }
    return 0;
}

// Each key code's virtual key from what the key types without a modifier;
// a key whose plain keysym has none takes that of its shifted one: the
// digits of a layout whose number row types symbols, the keypad's digits
// while Num Lock is off.
void MapKeyCodes(::Display* display) {
    ServerKeyboard& k = g_server;
    memset(k.codeVk, 0, sizeof k.codeVk);
    memset(k.vkHasCode, 0, sizeof k.vkHasCode);
    int first = 0, last = 0, perCode = 0;
    XDisplayKeycodes(display, &first, &last);
    KeySym* keysyms = XGetKeyboardMapping(display, KeyCode(first), last - first + 1, &perCode);
    if (keysyms == nullptr) return;
    for (int code = first; code <= last; ++code) {
        const KeySym* levels = keysyms + (code - first) * perCode;
        int vk = perCode > 0 ? VirtualKeyOfKeysym(levels[0]) : 0;
        if (vk == 0 && perCode > 1) vk = VirtualKeyOfKeysym(levels[1]);
        k.codeVk[code] = (unsigned char)vk;
        if (vk != 0) k.vkHasCode[vk] = true;
    }
    XFree(keysyms);
    k.mapped = true;
}

// Whether the X server answers for the virtual key (the video driver is
// X11, the server can be reached and some key gives the virtual key); then
// *down tells whether the server holds the key down.
bool ServerKeyDown(int vk, bool* down) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || strcmp(driver, "x11") != 0) return false;
    ::Display* display = X11_OwnDisplay(nullptr);
    if (display == nullptr) return false;
    std::lock_guard<std::mutex> held(X11_OwnDisplayLock());
    ServerKeyboard& k = g_server;
    if (!k.watching) {
        // A changed mapping (another layout, a key remapped) comes as an
        // event of the keyboard extension, to the clients that ask for it,
        // or else as the core protocol's notice.
        k.watching = true;
        int opcode = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        if (XkbQueryExtension(display, &opcode, &k.xkbEvent, &errorBase, &major, &minor)) {
            const unsigned int changes = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
            XkbSelectEvents(display, XkbUseCoreKbd, changes, changes);
        } else {
            k.xkbEvent = -1;
        }
    }
    const auto now = std::chrono::steady_clock::now();
    if (!k.mapped || now - k.readAt >= kKeyStateLife) {
        XQueryKeymap(display, k.down);
        k.readAt = now;
        // The query has taken in every event sent before its reply: the
        // connection asks for none but those of a changed mapping.
        while (XEventsQueued(display, QueuedAlready) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MappingNotify || (k.xkbEvent >= 0 && event.type == k.xkbEvent)) k.mapped = false;
        }
        if (!k.mapped) MapKeyCodes(display);
    }
    int sides[2];
    SideKeys(vk, sides);
    if (!k.vkHasCode[vk] && !(sides[0] != 0 && (k.vkHasCode[sides[0]] || k.vkHasCode[sides[1]]))) return false;
    *down = false;
    for (int code = 0; code < 256 && !*down; ++code) {
        if ((k.down[code / 8] & (1 << (code % 8))) == 0) continue;
        const int codeVk = k.codeVk[code];
        *down = codeVk == vk || (sides[0] != 0 && (codeVk == sides[0] || codeVk == sides[1]));
    }
    return true;
}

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
        for (int i = 0; i < count; ++i) {
            if (out[i] == sc) return;
        }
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
    int sides[2];
    SideKeys(vk, sides);
    for (const ScanRow& row : kScanTable) {
        if (row.vk == vk || (sides[0] != 0 && (row.vk == sides[0] || row.vk == sides[1]))) put(row.scancode);
    }
    return count;
}

bool Keys_IsDown(int vk) {
    if (vk <= 0 || vk > 255) return false;
    bool down = false;
    if (ServerKeyDown(vk, &down)) return down;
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
