// The runner's own connection to the X server its windows are on, beside
// SDL's: for the requests the runner makes itself (a bounded wait for a
// window's show, the whole keyboard's state), whatever SDL's connection is
// doing at the time.
#pragma once

#include <mutex>

struct _XDisplay;

namespace os {

// The connection, opened at the first call on the named display (null: the
// one DISPLAY names, as SDL's own); null when it could not be opened, which
// is not tried again. It stays open for the process.
_XDisplay* X11_OwnDisplay(const char* name);

// Held around every use of the connection: it is used from more than one
// thread (the show's watcher and the main thread), and an Xlib connection
// takes one at a time.
std::mutex& X11_OwnDisplayLock();

}  // namespace os
