#include "tests/os/SilentManager.h"

#include <X11/Xlib.h>

namespace {

Display* g_display = nullptr;
bool g_refused = false;

int NoteRefusal(Display*, XErrorEvent*) {
    g_refused = true;
    return 0;
}

}  // namespace

bool SilentManager_Start() {
    if (g_display != nullptr) return true;
    g_display = XOpenDisplay(nullptr);
    if (g_display == nullptr) return false;
    // Only one client can redirect the root window's children: a refusal
    // comes back as an error once the request has been through.
    g_refused = false;
    XErrorHandler before = XSetErrorHandler(NoteRefusal);
    XSelectInput(g_display, DefaultRootWindow(g_display), SubstructureRedirectMask);
    XSync(g_display, False);
    XSetErrorHandler(before);
    if (g_refused) SilentManager_Stop();
    return g_display != nullptr;
}

void SilentManager_Stop() {
    if (g_display == nullptr) return;
    XCloseDisplay(g_display);
    g_display = nullptr;
}
