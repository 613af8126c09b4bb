// The operating-system pause flag: when the main window loses the focus to
// no window of this program, the next frame is flagged as a pause frame so
// that game code can react (`os_is_paused`). The flag holds for exactly one
// frame.
//
// Main thread only.
#pragma once

// Raised by the window code when the main window is deactivated.
void OsPause_Request();
// Run once at the start of every frame: a pending request becomes the flag
// for this frame; a flag set by the previous frame is cleared.
void OsPause_Update();
// Whether this frame is a pause frame.
bool Os_IsPaused();
