// The checks the source-assigning routines of the input library share: that
// a value is one source record, and that its kind of device is bound in a
// default profile. Each raises the library's error and answers false when the
// source is refused.
#pragma once

#include "game/names/Names.h"

// Whether a value is a source record, without an error.
bool InputIsSource(kwl::Frame& f, const kwl::Val& value);

// A single source record; the list of all gamepads is refused with a hint.
bool InputSourceChecked(kwl::Frame& f, const kwl::Val& source);

// A source whose device kind some default profile has bindings for.
bool InputSourceClaimChecked(kwl::Frame& f, const kwl::Val& source);
