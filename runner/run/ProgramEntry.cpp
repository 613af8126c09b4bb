#include "runner/run/ProgramEntry.h"

#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include "runner/input/IO_VirtualKeys.h"
#include "runner/os/Window.h"
#include "runner/run/CommandLine.h"
#include "runner/run/DataPackage.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Window.h"

namespace {

// Window size for a package whose header gives none.
constexpr int kDefaultWindowWidth = 640;
constexpr int kDefaultWindowHeight = 480;
// Frames a windowless demo run gets (one second at 60 frames per second).
constexpr int kWindowlessFrames = 60;

}  // namespace

std::string Program_ExecutableFolder() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = '\0';
    char* slash = strrchr(path, '/');
    if (slash == nullptr) return ".";
    *slash = '\0';
    return path;
}

void Program_WindowSize(int* width, int* height) {
    *width = kDefaultWindowWidth;
    *height = kDefaultWindowHeight;
    if (g_GameHeader.windowWidth > 0 && g_GameHeader.windowWidth <= INT32_MAX && g_GameHeader.windowHeight > 0 &&
        g_GameHeader.windowHeight <= INT32_MAX) {
        *width = int(g_GameHeader.windowWidth);
        *height = int(g_GameHeader.windowHeight);
    }
    // After a game change the window keeps the size it had.
    Window_HandedOverSize(width, height);
}

os::Window* Program_OpenWindow(int width, int height) {
    // The window takes its size, flags and caption from the game header, and
    // the keyboard focus: a window manager that keeps new windows from taking
    // it would otherwise leave the keys with the window before.
    if (g_CommandLine.headless || !os::Display_Available() || !Window_Create(width, height)) return nullptr;
    os::Window_TakeFocus(Window_Get());
    return Window_Get();
}

void Program_RunFrames(os::Window* window, bool untilGameEnds) {
    for (int frame = 0; Run_IsRunning(); ++frame) {
        if (window == nullptr && !untilGameEnds && frame >= kWindowlessFrames) break;
        // The virtual keys test the pointers as they stood when the frame
        // began; the messages pumped during the frame count in the next.
        IO_VirtualKeyCopyPointers();
        MainLoop_Frame();
        if (window != nullptr && !os::Window_PumpEvents(window)) Run_SetRunning(false);
    }
}
