#include "runner/os/X11Display.h"

#include <X11/Xlib.h>

namespace os {

_XDisplay* X11_OwnDisplay(const char* name) {
    // Opened once: closing a display connection is itself a step that can
    // hang (a driver's threads that never finish), and the runner bounds
    // that step only at the game's end. The server is the one SDL has
    // already connected to, so the open has its answer at once.
    static bool tried = false;
    static ::Display* own = nullptr;
    std::lock_guard<std::mutex> held(X11_OwnDisplayLock());
    if (!tried) {
        tried = true;
        own = XOpenDisplay(name);
    }
    return own;
}

std::mutex& X11_OwnDisplayLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace os
