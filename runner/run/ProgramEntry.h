// Pieces of a program entry that starts the runner on a game file: the
// runner's own and the demo's. Each opens the game's window (when a display
// exists), runs frames until the game ends and releases everything.
#pragma once

#include <string>

namespace os {
struct Window;
}

// The folder holding the running executable ("." when it cannot be found).
std::string Program_ExecutableFolder();

// The window size the loaded game's header gives, else 640 x 480; in a
// runner started by a game change, the size of the window it takes over.
void Program_WindowSize(int* width, int* height);

// The game's window at that size, or null when the run is headless, there is
// no display or the window cannot be made (the device then draws headless).
os::Window* Program_OpenWindow(int width, int height);

// Runs frames while the game runs: each frame, then one pass of the window's
// messages. The runner passes `untilGameEnds`: its frames run until the game
// ends (game_end, a quit, a signal), with a window or without one. The demo
// passes it only for its benchmark, its other windowless runs ending after one
// second's worth of frames.
void Program_RunFrames(os::Window* window, bool untilGameEnds);
