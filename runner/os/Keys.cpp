#include "runner/os/Keys.h"

#include <SDL.h>
#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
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

// The keypad's keys as they are while Num Lock is off, by what they type on
// the X server then; with Num Lock on they are the table's digits and
// Decimal.
struct KeypadRow {
    KeySym keysym;
    unsigned char vk;
};
constexpr KeypadRow kKeypadWithoutNumLock[] = {
    {XK_KP_Insert, 0x2D}, {XK_KP_End, 0x23},   {XK_KP_Down, 0x28}, {XK_KP_Next, 0x22},
    {XK_KP_Left, 0x25},   {XK_KP_Begin, 0x0C}, {XK_KP_Right, 0x27}, {XK_KP_Home, 0x24},
    {XK_KP_Up, 0x26},     {XK_KP_Prior, 0x21}, {XK_KP_Delete, 0x2E},
};

constexpr int kVkNumLock = 0x90;
constexpr int kVkDecimal = 0x6E;

// The mouse buttons among the virtual keys, with their numbers on the X
// server and in SDL.
struct MouseRow {
    int vk;
    int xButton;
    int sdlButton;
};
constexpr MouseRow kMouseButtons[] = {
    {0x01, 1, SDL_BUTTON_LEFT}, {0x02, 3, SDL_BUTTON_RIGHT}, {0x04, 2, SDL_BUTTON_MIDDLE},
    {0x05, 8, SDL_BUTTON_X1},   {0x06, 9, SDL_BUTTON_X2},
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

// ---- The whole keyboard and the mouse, as the X server holds them ----
//
// SDL's keyboard and mouse state follow the events of the game's own window,
// so they miss keys held while another window has the focus, and buttons
// pressed over another window. The X server keeps the state of every key and
// button: it is read over the runner's own connection (X11Display.h), whose
// requests all have replies and none waits for an event. Only the main
// thread reads the keyboard; the connection's lock keeps it apart from the
// show's watcher.

// How long one read of the server's key or pointer state answers for:
// keyboard_check_direct(1) asks about every key in a row, and one round trip
// serves them all.
constexpr auto kKeyStateLife = std::chrono::milliseconds(1);

struct ServerInput {
    bool watching = false;                  // the connection is told of changes to the mapping and the devices
    int xkbEvent = -1;                      // the event code of the keyboard extension's events; -1 without it
    int xiOpcode = -1;                      // the input extension's code when it speaks version 2; -1 without
    bool mapped = false;                    // the tables below follow the server's current keyboard mapping
    int group = 0;                          // the layout group active when the tables were made
    unsigned char codeVk[256] = {};         // the virtual key of each X key code while Num Lock is off; 0 for none
    unsigned char codeVkNumLock[256] = {};  // the same while Num Lock is on: the keypad's digits differ
    bool vkHasCode[256] = {};               // some key code gives the virtual key
    unsigned int numLockMods = 0;           // the modifiers the Num Lock key locks; 0 when no key is Num Lock
    char down[32] = {};                     // the last read: bit code % 8 of byte code / 8 is set while the key is down
    std::chrono::steady_clock::time_point readAt;  // when down was read
    bool pointerFound = false;              // pointerId follows the server's devices
    int pointerId = -1;                     // the input extension's device of the pointer; -1 for none
    bool pointerRead = false;               // buttons and lockedMods hold a read
    unsigned int buttons = 0;               // bit b is set while the pointer's button b (1..31) is down
    unsigned int lockedMods = 0;            // the modifiers locked on (Num Lock's among them)
    std::chrono::steady_clock::time_point pointerReadAt;
};
ServerInput g_server;

// The virtual key of an X keysym; 0 for none. Letters and digits are what
// they type, the other keys the tables'.
int VirtualKeyOfKeysym(KeySym keysym) {
    if (keysym >= XK_a && keysym <= XK_z) return int('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z) return int('A' + (keysym - XK_A));
    if (keysym >= XK_0 && keysym <= XK_9) return int('0' + (keysym - XK_0));
    if (keysym == NoSymbol) return 0;
    for (const ScanRow& row : kScanTable) {
        if (row.keysym == keysym) return row.vk;
    }
    for (const KeypadRow& row : kKeypadWithoutNumLock) {
        if (row.keysym == keysym) return row.vk;
    }
    return 0;
}

// The runner's own connection when the game's windows are on an X server;
// null otherwise, or when the server cannot be reached.
::Display* ServerDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || strcmp(driver, "x11") != 0) return nullptr;
    return X11_OwnDisplay(nullptr);
}

// Asks, the first time, to be told of what makes the tables stale: a changed
// keyboard mapping (another layout, a key remapped) or another active layout
// group comes as an event of the keyboard extension, to the clients that ask
// for it, or else (the mapping) as the core protocol's notice; a pointer
// device added or taken away as an event of the input extension.
void Watch(::Display* display) {
    ServerInput& k = g_server;
    if (k.watching) return;
    k.watching = true;
    int opcode = 0, event = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(display, &opcode, &k.xkbEvent, &errorBase, &major, &minor)) {
        const unsigned int changes = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
        XkbSelectEvents(display, XkbUseCoreKbd, changes, changes);
        XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, XkbGroupStateMask);
    } else {
        k.xkbEvent = -1;
    }
    // Version 2 of the input extension gives the state of every button (the
    // core protocol's only of five, not the side buttons 8 and 9).
    major = 2;
    minor = 0;
    if (XQueryExtension(display, "XInputExtension", &opcode, &event, &errorBase) &&
        XIQueryVersion(display, &major, &minor) == Success && major >= 2) {
        k.xiOpcode = opcode;
        unsigned char bits[XIMaskLen(XI_HierarchyChanged)] = {};
        XISetMask(bits, XI_HierarchyChanged);
        XIEventMask mask = {XIAllDevices, int(sizeof bits), bits};
        XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    }
}

// The layout group a key types in while the keyboard's active group is
// group: a key with fewer groups brings it into range its own way, as the
// server does.
int KeyGroup(XkbDescPtr xkb, int code, int group) {
    const int groups = XkbKeyNumGroups(xkb, code);
    if (groups <= 0 || group < groups) return group;
    const unsigned char info = XkbKeyGroupInfo(xkb, code);
    switch (XkbOutOfRangeGroupAction(info)) {
        case XkbClampIntoRange: return groups - 1;
        case XkbRedirectIntoRange: {
            const int redirect = XkbOutOfRangeGroupNumber(info);
            return redirect < groups ? redirect : 0;
        }
        default: return group % groups;
    }
}

// Each key code's virtual key: the first of what it types that is a key of
// its own, in the active layout group and then in the others from the
// first, each plain and then with Shift. So a key is what the active layout
// makes it, a digit of a layout whose number row types symbols is found with
// Shift, and a letter of a layout without Latin ones in the group of the
// layout that has them. A keypad key (one that types a keypad symbol with
// Shift in the active group) is that symbol's key while Num Lock is on, as
// the core protocol chooses: its digit, where it is otherwise End, Clear,
// Delete and the like; the keypad's Delete is then its decimal key, whatever
// character it types (a comma layout's separator, a period).
void MapKeyCodes(::Display* display) {
    ServerInput& k = g_server;
    memset(k.codeVk, 0, sizeof k.codeVk);
    memset(k.codeVkNumLock, 0, sizeof k.codeVkNumLock);
    memset(k.vkHasCode, 0, sizeof k.vkHasCode);
    k.numLockMods = 0;
    int first = 0, last = 0, perCode = 0;
    XDisplayKeycodes(display, &first, &last);
    // The keyboard extension's map has every group; the core map (without
    // the extension) the two the core protocol has.
    XkbDescPtr xkb = k.xkbEvent >= 0 ? XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd) : nullptr;
    KeySym* core = xkb == nullptr ? XGetKeyboardMapping(display, KeyCode(first), last - first + 1, &perCode) : nullptr;
    if (xkb == nullptr && core == nullptr) return;
    // The active group; without the extension the core protocol's first.
    k.group = 0;
    XkbStateRec state = {};
    if (xkb != nullptr && XkbGetState(display, XkbUseCoreKbd, &state) == Success) k.group = state.group;
    for (int code = first; code <= last && code < 256; ++code) {
        // Plain and shifted of the active group, then of each other group;
        // NoSymbol for none.
        KeySym syms[2 * XkbNumKbdGroups] = {};
        if (xkb != nullptr && code >= xkb->min_key_code && code <= xkb->max_key_code) {
            const int groups = XkbKeyNumGroups(xkb, code);
            const int active = groups > 0 ? KeyGroup(xkb, code, k.group) : 0;
            int slot = 0;
            for (int i = groups > 0 ? -1 : 0; i < groups && i < XkbNumKbdGroups; ++i) {
                const int group = i < 0 ? active : i;
                if (i == active) continue;
                const int width = XkbKeyGroupWidth(xkb, code, group);
                for (int level = 0; level < 2; ++level)
                    syms[slot + level] = level < width ? XkbKeySymEntry(xkb, code, level, group) : NoSymbol;
                slot += 2;
            }
        } else if (core != nullptr) {
            for (int i = 0; i < perCode && i < 4; ++i) syms[i] = core[(code - first) * perCode + i];
        }
        int vk = 0;
        for (int i = 0; i < 2 * XkbNumKbdGroups && vk == 0; ++i) vk = VirtualKeyOfKeysym(syms[i]);
        int numLockVk = IsKeypadKey(syms[1]) ? VirtualKeyOfKeysym(syms[1]) : 0;
        if (syms[0] == XK_KP_Delete && syms[1] != NoSymbol) numLockVk = kVkDecimal;
        if (numLockVk == 0) numLockVk = vk;
        k.codeVk[code] = (unsigned char)vk;
        k.codeVkNumLock[code] = (unsigned char)numLockVk;
        if (vk != 0) k.vkHasCode[vk] = true;
        if (numLockVk != 0) k.vkHasCode[numLockVk] = true;
    }
    if (xkb != nullptr) XkbFreeKeyboard(xkb, 0, True);
    if (core != nullptr) XFree(core);
    // The modifiers held by a key that is Num Lock: the ones it locks.
    XModifierKeymap* modifiers = XGetModifierMapping(display);
    if (modifiers != nullptr) {
        for (int mod = 0; mod < 8; ++mod) {
            for (int i = 0; i < modifiers->max_keypermod; ++i) {
                const KeyCode code = modifiers->modifiermap[mod * modifiers->max_keypermod + i];
                if (code != 0 && k.codeVk[code] == kVkNumLock) k.numLockMods |= 1u << mod;
            }
        }
        XFreeModifiermap(modifiers);
    }
    k.mapped = true;
}

// Reads the server's key state when the last read is too old, and maps the
// key codes again when the mapping has changed.
void ReadKeys(::Display* display) {
    ServerInput& k = g_server;
    const auto now = std::chrono::steady_clock::now();
    if (k.mapped && now - k.readAt < kKeyStateLife) return;
    XQueryKeymap(display, k.down);
    k.readAt = now;
    // The query has taken in every event sent before its reply: the
    // connection asks for none but those of a changed mapping, layout group
    // or devices.
    while (XEventsQueued(display, QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MappingNotify) k.mapped = false;
        if (k.xkbEvent >= 0 && event.type == k.xkbEvent) {
            const XkbEvent& xkbEvent = reinterpret_cast<const XkbEvent&>(event);
            if (xkbEvent.any.xkb_type != XkbStateNotify || xkbEvent.state.group != k.group) k.mapped = false;
        }
        if (event.type == GenericEvent && event.xcookie.extension == k.xiOpcode) {
            if (XGetEventData(display, &event.xcookie)) XFreeEventData(display, &event.xcookie);
            k.pointerFound = false;
        }
    }
    if (!k.mapped) MapKeyCodes(display);
}

// Reads the pointer's buttons and the locked modifiers when the last read
// is too old; false when the server cannot tell them (no version 2 of the
// input extension, no pointer). ReadKeys comes first: it takes in the
// device changes sent so far.
bool ReadPointer(::Display* display) {
    ServerInput& k = g_server;
    if (k.xiOpcode < 0) return false;
    if (!k.pointerFound) {
        // The master pointer, the one the core protocol's requests use.
        k.pointerFound = true;
        k.pointerRead = false;
        k.pointerId = -1;
        int count = 0;
        XIDeviceInfo* devices = XIQueryDevice(display, XIAllMasterDevices, &count);
        for (int i = 0; i < count && k.pointerId < 0; ++i) {
            if (devices[i].use == XIMasterPointer) k.pointerId = devices[i].deviceid;
        }
        if (devices != nullptr) XIFreeDeviceInfo(devices);
    }
    if (k.pointerId < 0) return false;
    const auto now = std::chrono::steady_clock::now();
    if (k.pointerRead && now - k.pointerReadAt < kKeyStateLife) return true;
    ::Window root = 0, child = 0;
    double rootX = 0, rootY = 0, x = 0, y = 0;
    XIButtonState buttons = {};
    XIModifierState mods = {};
    XIGroupState group = {};
    if (!XIQueryPointer(display, k.pointerId, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y,
                        &buttons, &mods, &group)) {
        k.pointerFound = false;
        k.pointerRead = false;
        return false;
    }
    k.buttons = 0;
    for (int b = 1; b < 32 && b < buttons.mask_len * 8; ++b) {
        if (XIMaskIsSet(buttons.mask, b)) k.buttons |= 1u << b;
    }
    XFree(buttons.mask);
    k.lockedMods = (unsigned int)mods.locked;
    k.pointerRead = true;
    k.pointerReadAt = now;
    return true;
}

// Whether Num Lock is on, from the server when it tells, else from SDL
// (whose modifier state follows the game window's own key events).
bool NumLockOnAt(::Display* display) {
    if (ReadPointer(display)) return (g_server.lockedMods & g_server.numLockMods) != 0;
    return (SDL_GetModState() & KMOD_NUM) != 0;
}

// Whether the X server answers for the virtual key (the video driver is
// X11, the server can be reached and some key gives the virtual key); then
// *down tells whether the server holds the key down.
bool ServerKeyDown(int vk, bool* down) {
    ::Display* display = ServerDisplay();
    if (display == nullptr) return false;
    std::lock_guard<std::mutex> held(X11_OwnDisplayLock());
    ServerInput& k = g_server;
    Watch(display);
    ReadKeys(display);
    int sides[2];
    SideKeys(vk, sides);
    if (!k.vkHasCode[vk] && !(sides[0] != 0 && (k.vkHasCode[sides[0]] || k.vkHasCode[sides[1]]))) return false;
    *down = false;
    bool numLockRead = false, numLockOn = false;
    for (int code = 0; code < 256 && !*down; ++code) {
        if ((k.down[code / 8] & (1 << (code % 8))) == 0) continue;
        int codeVk = k.codeVk[code];
        if (k.codeVkNumLock[code] != codeVk) {
            if (!numLockRead) numLockOn = NumLockOnAt(display);
            numLockRead = true;
            if (numLockOn) codeVk = k.codeVkNumLock[code];
        }
        *down = codeVk == vk || (sides[0] != 0 && (codeVk == sides[0] || codeVk == sides[1]));
    }
    return true;
}

// Whether the X server answers for the pointer's buttons and Num Lock (as
// for a key, and the server speaks version 2 of the input extension); then
// bit b of *buttons is set while button b is down, and *numLockOn tells
// whether Num Lock is on.
bool ServerPointer(unsigned int* buttons, bool* numLockOn) {
    ::Display* display = ServerDisplay();
    if (display == nullptr) return false;
    std::lock_guard<std::mutex> held(X11_OwnDisplayLock());
    Watch(display);
    ReadKeys(display);
    if (!ReadPointer(display)) return false;
    *buttons = g_server.buttons;
    *numLockOn = (g_server.lockedMods & g_server.numLockMods) != 0;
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
    for (const MouseRow& row : kMouseButtons) {
        if (row.vk != vk) continue;
        unsigned int buttons = 0;
        bool numLockOn = false;
        if (ServerPointer(&buttons, &numLockOn)) return (buttons & (1u << row.xButton)) != 0;
        return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON(row.sdlButton)) != 0;
    }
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

bool Keys_NumLockOn() {
    unsigned int buttons = 0;
    bool on = false;
    if (ServerPointer(&buttons, &on)) return on;
    return (SDL_GetModState() & KMOD_NUM) != 0;
}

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
