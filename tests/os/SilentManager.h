// A window manager that takes the display over and then answers nothing:
// every map request of a top-level window goes to it and is never carried
// out, as with a manager that drops the requests it gets while it starts up.
// Its own display connection; Xlib stays out of the tests that use it.
#pragma once

// Takes the display over; false when it cannot (no display, or another
// manager holds it).
bool SilentManager_Start();
// Gives the display back: map requests are carried out again.
void SilentManager_Stop();
