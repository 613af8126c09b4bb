#include "tests/os/SilentManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

Display* g_display = nullptr;
bool g_refused = false;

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
std::atomic<bool> g_mappingStop{false};
std::thread g_mappingThread;

}  // namespace

bool SilentManager_Start() {
    if (g_display == nullptr) g_display = TakeOver();
    return g_display != nullptr;
}

void SilentManager_Stop() {
    if (g_display == nullptr) return;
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
    XChangeProperty(g_mapping, root, check, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&g_check), 1);
    XChangeProperty(g_mapping, g_check, check, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&g_check), 1);
    XChangeProperty(g_mapping, g_check, name, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>("tests"), 5);
    XSync(g_mapping, False);
    g_mappingStop = false;
    g_mappingThread = std::thread([] {
        while (!g_mappingStop) {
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
    g_mappingThread.join();
    XDeleteProperty(g_mapping, DefaultRootWindow(g_mapping), XInternAtom(g_mapping, "_NET_SUPPORTING_WM_CHECK", False));
    XDestroyWindow(g_mapping, g_check);
    XCloseDisplay(g_mapping);
    g_mapping = nullptr;
}
