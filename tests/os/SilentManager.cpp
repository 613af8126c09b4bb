/*
 * Drives the X server directly through up to three separate connections, each kept in a file-level
 * pointer that is null while its part is not running. Both managers go through the same takeover
 * step, so while one holds the display the other fails to start. The silent one then just keeps
 * its connection open, while the mapping one answers requests from a polling thread that runs
 * until its stop call joins it. The key and layout functions work on the focus holder's connection
 * and give 0 or false before it has started.
 */
#include "tests/os/SilentManager.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

Display* g_display = nullptr;
bool g_refused = false;

// Stands in for Xlib's default error handler, which would end the process. Xlib ignores the
// returned value.
int NoteRefusal(Display*, XErrorEvent*) {
    g_refused = true;
    return 0;
}

// Opens a connection and takes the root window's children over on it; null
// when another client has them.
Display* TakeOver() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    // Only one client can redirect the root window's children: a refusal
    // comes back as an error once the request has been through.
    g_refused = false;
    XErrorHandler before = XSetErrorHandler(NoteRefusal);
    XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask);
    // The request has no reply of its own and may still sit in the output buffer. Without this
    // round trip a refusal could arrive after the old handler is back.
    XSync(display, False);
    XSetErrorHandler(before);
    if (g_refused) {
        XCloseDisplay(display);
        return nullptr;
    }
    return display;
}

Display* g_mapping = nullptr;
::Window g_check = 0;
// Written by the stopping thread and read by the mapping one, hence atomic.
std::atomic<bool> g_mappingStop{false};
std::thread g_mappingThread;

}  // namespace

bool SilentManager_Start() {
    if (g_display == nullptr) g_display = TakeOver();
    return g_display != nullptr;
}

void SilentManager_Stop() {
    if (g_display == nullptr) return;
    // The redirection ends with the connection. Map requests swallowed before are not made up for:
    // a client has to ask again.
    XCloseDisplay(g_display);
    g_display = nullptr;
}

bool MappingManager_Start() {
    if (g_mapping != nullptr) return true;
    g_mapping = TakeOver();
    if (g_mapping == nullptr) return false;
    // The announcement: the root window names a window of the manager's,
    // which names itself.
    const ::Window root = DefaultRootWindow(g_mapping);
    g_check = XCreateSimpleWindow(g_mapping, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom check = XInternAtom(g_mapping, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom name = XInternAtom(g_mapping, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(g_mapping, "UTF8_STRING", False);
    // Xlib takes format 32 data as an array of longs, which is what a window id is, so its address
    // can be passed as it is.
    XChangeProperty(g_mapping, root, check, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&g_check), 1);
    XChangeProperty(g_mapping, g_check, check, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&g_check), 1);
    XChangeProperty(g_mapping, g_check, name, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>("tests"), 5);
    XSync(g_mapping, False);
    // An earlier stop leaves this true, and the new thread would then end at once.
    g_mappingStop = false;
    g_mappingThread = std::thread([] {
        while (!g_mappingStop) {
            // XNextEvent blocks on an empty queue, and the join in MappingManager_Stop would then
            // hang. Asking for pending events first lets the loop see the stop flag.
            while (XPending(g_mapping) > 0) {
                XEvent event;
                XNextEvent(g_mapping, &event);
                if (event.type == MapRequest) XMapWindow(g_mapping, event.xmaprequest.window);
                if (event.type == ConfigureRequest) {
                    XWindowChanges changes = {};
                    changes.x = event.xconfigurerequest.x;
                    changes.y = event.xconfigurerequest.y;
                    changes.width = event.xconfigurerequest.width;
                    changes.height = event.xconfigurerequest.height;
                    // The mask keeps position and size only. A request for width and stacking
                    // order goes on as width alone, since the stacking fields of changes were
                    // never filled in.
                    XConfigureWindow(g_mapping, event.xconfigurerequest.window,
                                     unsigned(event.xconfigurerequest.value_mask) & (CWX | CWY | CWWidth | CWHeight),
                                     &changes);
                }
                XFlush(g_mapping);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    return true;
}

void MappingManager_Stop() {
    if (g_mapping == nullptr) return;
    g_mappingStop = true;
    // Joined before the connection is used below, so that the thread cannot be reading it when it
    // is closed.
    g_mappingThread.join();
    // A property of the root window outlives the connection, and would go on naming a window that
    // is gone.
    XDeleteProperty(g_mapping, DefaultRootWindow(g_mapping), XInternAtom(g_mapping, "_NET_SUPPORTING_WM_CHECK", False));
    XDestroyWindow(g_mapping, g_check);
    XCloseDisplay(g_mapping);
    g_mapping = nullptr;
}

namespace {

Display* g_holderDisplay = nullptr;
::Window g_holder = 0;
std::vector<int> g_spareKeys;  // mapped by FocusHolder_MapSpareKey, to be given back

// The keysyms of every key code, perCode of them each, from code first on.
std::vector<KeySym> KeyboardMapping(int* first, int* perCode) {
    int last = 0;
    XDisplayKeycodes(g_holderDisplay, first, &last);
    KeySym* map = XGetKeyboardMapping(g_holderDisplay, KeyCode(*first), last - *first + 1, perCode);
    std::vector<KeySym> keysyms;
    // One flat array: codes 8 to 255 with 7 keysyms each give 248 * 7 = 1736 entries.
    if (map != nullptr) keysyms.assign(map, map + (last - *first + 1) * *perCode);
    if (map != nullptr) XFree(map);
    return keysyms;
}

}  // namespace

bool FocusHolder_Start() {
    if (g_holderDisplay != nullptr) return true;
    g_holderDisplay = XOpenDisplay(nullptr);
    if (g_holderDisplay == nullptr) return false;
    g_holder = XCreateSimpleWindow(g_holderDisplay, DefaultRootWindow(g_holderDisplay), 0, 0, 40, 40, 0, 0, 0);
    XMapRaised(g_holderDisplay, g_holder);
    XSync(g_holderDisplay, False);
    // Without a window manager the map is carried out at once; a window not
    // yet viewable cannot take the focus. Up to a second.
    XWindowAttributes attributes = {};
    for (int i = 0; i < 100; ++i) {
        if (XGetWindowAttributes(g_holderDisplay, g_holder, &attributes) != 0 && attributes.map_state == IsViewable)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Setting the focus to a window that is not viewable is an X error, which by default ends the
    // process.
    if (attributes.map_state != IsViewable) {
        FocusHolder_Stop();
        return false;
    }
    XSetInputFocus(g_holderDisplay, g_holder, RevertToPointerRoot, CurrentTime);
    XSync(g_holderDisplay, False);
    return true;
}

void FocusHolder_Stop() {
    if (g_holderDisplay == nullptr) return;
    // The key mapping and the locked group belong to the server and outlast this connection, so
    // both are put back before it closes.
    for (int code : g_spareKeys) {
        KeySym none = NoSymbol;
        XChangeKeyboardMapping(g_holderDisplay, code, 1, &none, 1);
    }
    g_spareKeys.clear();
    XkbLockGroup(g_holderDisplay, XkbUseCoreKbd, 0);
    XDestroyWindow(g_holderDisplay, g_holder);
    XCloseDisplay(g_holderDisplay);
    g_holderDisplay = nullptr;
    g_holder = 0;
}

int FocusHolder_Keycode(const char* keysym) {
    if (g_holderDisplay == nullptr) return 0;
    const KeySym sym = XStringToKeysym(keysym);
    int first = 0, perCode = 0;
    const std::vector<KeySym> map = KeyboardMapping(&first, &perCode);
    // An unknown name gives NoSymbol, which would otherwise match the first unused key.
    for (size_t i = 0; sym != NoSymbol && i < map.size(); i += size_t(perCode)) {
        // With first 8 and perCode 7, index 378 is code 8 + 54 = 62.
        if (map[i] == sym) return first + int(i) / perCode;
    }
    return 0;
}

int FocusHolder_MapSpareKey(const std::vector<std::string>& keysyms) {
    if (g_holderDisplay == nullptr || keysyms.empty()) return 0;
    std::vector<KeySym> syms;
    for (const std::string& name : keysyms) {
        syms.push_back(XStringToKeysym(name.c_str()));
        // Every name is looked up before anything changes, so a bad one leaves the keyboard as it
        // was.
        if (syms.back() == NoSymbol) return 0;
    }
    int first = 0, perCode = 0;
    const std::vector<KeySym> map = KeyboardMapping(&first, &perCode);
    // From code 10 on: xdotool reads a single digit as the digit's key.
    for (size_t i = size_t(std::max(0, 10 - first) * perCode); i < map.size(); i += size_t(perCode)) {
        bool spare = true;
        // One keysym at any level makes the key taken.
        for (int level = 0; level < perCode; ++level) spare = spare && map[i + size_t(level)] == NoSymbol;
        if (!spare) continue;
        const int code = first + int(i) / perCode;
        XChangeKeyboardMapping(g_holderDisplay, code, int(syms.size()), syms.data(), 1);
        // The server has the new mapping before the code is given out, so the key can be pressed
        // at once.
        XSync(g_holderDisplay, False);
        g_spareKeys.push_back(code);
        return code;
    }
    return 0;
}

bool FocusHolder_LockGroup(int group) {
    if (g_holderDisplay == nullptr) return false;
    if (!XkbLockGroup(g_holderDisplay, XkbUseCoreKbd, unsigned(group))) return false;
    XkbStateRec state = {};
    // The lock call tells only that the request was sent. The server brings a group that does not
    // exist into range: asking for 1 on a keyboard of one group reads back 0, hence false.
    return XkbGetState(g_holderDisplay, XkbUseCoreKbd, &state) == Success && state.group == group;
}
