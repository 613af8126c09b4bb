// input_debug_all_input and input_debug_player_input: the bindings of the
// inputs active at the moment of the call, scanned source by source. The
// scan is shared: both routines are this frame with their own Run.
#pragma once

#include "game/names/Names.h"

struct InputDebugScan : kwl::Frame {
    Val state;    // the library global state
    Val result;   // the bindings found, in scan order
    Val ignore;   // struct of inputs never to report, or undefined
    Val allow;    // struct of the only inputs to report, or undefined
    Val player;   // player index (input_debug_player_input), or undefined

    // Whether the filters let the input through.
    bool Passes(const In& input);
    // Every source of the filter, checked to be a source, then scanned.
    void ScanAll(const In& filter);
    void Scan(const In& source);
    void ScanKeyboard();
    void ScanMouse();
    void ScanGamepad(const In& source);
    // A filter struct from a list (array, single value or undefined).
    Val FilterStruct(const In& list);
};

struct InputDebugAllInput : InputDebugScan {
    void Run();
};
struct InputDebugPlayerInput : InputDebugScan {
    void Run();
};
