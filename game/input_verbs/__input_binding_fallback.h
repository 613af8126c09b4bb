// The profile a player without a current profile reads a binding from when
// the caller asks for a fallback. The library is built with behaviour 1;
// the rules of the others stay selectable by this setting.
#pragma once

#include "game/names/Names.h"

// 0: no fallback. 1: the keyboard on a desktop with keyboard or mouse
// bindings (unless a Steam Deck has gamepad bindings), else touch on mobile,
// else the gamepad. 2: the gamepad only. 3: the gamepad while one is
// connected, else the platform's own device.
constexpr int INPUT_FALLBACK_PROFILE_BEHAVIOR = 1;

// The profile name the behaviour picks from the library state, or undefined
// when it picks none (the caller then reads the empty binding). Any other
// behaviour raises the library's error. (The player class's file.)
kwl::Val InputFallbackProfile(kwl::Frame& f, const kwl::Val& state, const kwl::Val& behavior);
