// The library's gates in front of the runner's mouse and keyboard queries:
// the button queries of the mouse (held, pressed, released) and the
// momentary key queries (pressed, released) each differ only in the runner
// query they put behind the gates.
#pragma once

#include "game/names/Names.h"

// A mouse button query of the routine running in f (its argument 0 is the
// button code), answered through query; clearedGates: a frame of the
// library's clear-all blocks it too.
void InputMouseButtonQuery(kwl::Frame& f, const kwl::Builtin& query, bool clearedGates);
// A wheel query: the runner's answer while the mouse may be read.
void InputMouseWheelQuery(kwl::Frame& f, const kwl::Builtin& query);
// A momentary key query of the routine running in f (argument 0 the key).
void InputKeyboardMomentaryQuery(kwl::Frame& f, const kwl::Builtin& query);
