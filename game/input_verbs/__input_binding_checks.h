// The argument checks the binding routines of the input library share: the
// player index, the alternate slot, the profile and the binding itself. Each
// raises the library's error and answers false when its argument is refused.
#pragma once

#include "game/names/Names.h"

// A player index: a number from 0 to INPUT_MAX_PLAYERS - 1.
bool InputPlayerIndexChecked(kwl::Frame& f, const kwl::Val& player);

// An alternate slot: 0 to INPUT_MAX_ALTERNATE_BINDINGS - 1.
bool InputAlternateChecked(kwl::Frame& f, const kwl::Val& alternate);

// A profile name the player has, or undefined for its current profile.
bool InputProfileChecked(kwl::Frame& f, const kwl::Val& profile, const kwl::Val& player);

// A binding record.
bool InputBindingChecked(kwl::Frame& f, const kwl::Val& binding);

// A binding record handed to a routine that works on one binding; the
// message names the kind of what was given instead.
bool InputBindingParameterChecked(kwl::Frame& f, const kwl::Val& binding);
