// __input_system_tick: the input library's once-per-frame update, told in
// parts: the clock, window focus, the pointer, keyboard repairs, gamepads,
// virtual buttons, players and the connection reports.
#pragma once

#include "game/names/Names.h"

struct InputSystemTick : kwl::Frame {
    Val state;     // the library global state
    Val i;         // slot, player or button counter
    Val s;         // coordinate space
    Val moved;     // the pointer moved noticeably this frame
    Val record;    // a gamepad record or player slot
    Val kept;      // a gamepad record stays
    Val count;     // a loop's end, taken as the loop starts
    Val status;    // a connection report
    Val changed;   // the report changed this frame
    Val before;    // a slot's previous status code

    void Run();
    void Focus();
    void Keyboard();
    void Gamepads();
    void VirtualButtons();
    void Reports();
    // Part of the report: slot i's code given whether it counts as connected.
    void Report(const kwl::VarAt& codes, const In& connected);

    // Pointer tracking and mouse capture (its own file).
    void Pointer();
    void CapturedMotion();
    void FreeMotion();
};
