// Loaded into the runner by LD_PRELOAD: closing the connection to the X server
// never returns, as when a GL driver's threads never finish at that point.
#include <unistd.h>

extern "C" int XCloseDisplay(void*) {
    for (;;) pause();
}
