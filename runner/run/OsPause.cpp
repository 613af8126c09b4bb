#include "runner/run/OsPause.h"

#include "runner/base/Console.h"

namespace {

bool g_requested = false;  // a deactivation seen since the last frame start
bool g_paused = false;     // this frame is the pause frame

}  // namespace

void OsPause_Request() { g_requested = true; }

void OsPause_Update() {
    if (g_requested) {
        g_requested = false;
        g_paused = true;
        Console_Printf("Pause event has been registered for this frame\n");
    } else if (g_paused) {
        g_paused = false;
        Console_Printf("Pause event has been unregistered\n");
    }
}

bool Os_IsPaused() { return g_paused; }
