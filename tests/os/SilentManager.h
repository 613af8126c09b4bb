// Window managers of the tests' own, each over a display connection of its
// own (Xlib stays out of the tests that use them). The silent one takes the
// display over and then answers nothing: every map request of a top-level
// window goes to it and is never carried out, as with a manager that drops
// the requests it gets while it starts up. The mapping one announces itself
// as a manager (on the root window, as managers do, so that SDL leaves the
// focus to it) and maps every window asked for, but gives no window the
// keyboard focus.
#pragma once

// Takes the display over; false when it cannot (no display, or another
// manager holds it).
bool SilentManager_Start();
// Gives the display back: map requests are carried out again.
void SilentManager_Stop();

// Takes the display over and maps the windows asked for, from a thread of
// its own; false when it cannot.
bool MappingManager_Start();
void MappingManager_Stop();
