// Window managers of the tests' own, each over a display connection of its
// own (Xlib stays out of the tests that use them). The silent one takes the
// display over and then answers nothing: every map request of a top-level
// window goes to it and is never carried out, as with a manager that drops
// the requests it gets while it starts up. The mapping one announces itself
// as a manager (on the root window, as managers do, so that SDL leaves the
// focus to it) and maps every window asked for, but gives no window the
// keyboard focus. The focus holder is a plain window that takes the keyboard
// focus from every other window.
#pragma once

#include <string>
#include <vector>

// Takes the display over; false when it cannot (no display, or another
// manager holds it).
bool SilentManager_Start();
// Gives the display back: map requests are carried out again.
void SilentManager_Stop();

// Takes the display over and maps the windows asked for, from a thread of
// its own; false when it cannot.
bool MappingManager_Start();
void MappingManager_Stop();

// Shows a small window of its own and gives it the keyboard focus; false
// when it cannot (no display, or the window is not shown within a second).
bool FocusHolder_Start();
// Takes the window away again, and the keys FocusHolder_MapSpareKey mapped;
// the focus goes back to the root window and the first layout group is the
// active one.
void FocusHolder_Stop();
// The X key code of the key whose first keysym is the named one (a name as
// in X11/keysymdef.h without XK_, such as "Control_R"); 0 for none.
int FocusHolder_Keycode(const char* keysym);
// Maps a key code that types nothing onto the named keysyms (plain, shifted,
// then the second layout group's plain and shifted), as a change of keyboard
// layout does; gives the code, 0 when there is none spare.
int FocusHolder_MapSpareKey(const std::vector<std::string>& keysyms);
// Makes the layout group (0 the first) the active one, as switching the
// layout does; false when the keyboard has no such group.
bool FocusHolder_LockGroup(int group);
