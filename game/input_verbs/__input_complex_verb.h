// What the chord and combo routines share: registering a new chord or combo
// as a verb of every player, and finding a player's combo state.
#pragma once

#include "game/names/Names.h"

// Registers a chord or combo named name with its definition: the name
// among all verbs, the definition under dict and the name appended to
// array, then for each player slot its state (through addState) and its
// verb state.
void InputComplexVerbRegister(kwl::Frame& f, const kwl::Val& name, const kwl::Val& definition, const kwl::Var& dict,
                              const kwl::Var& array, const kwl::Var& addState);
// Whether name is already a basic verb, a chord or a combo, after the
// library's report of the clash: the caller then registers nothing.
bool InputComplexVerbNameTaken(kwl::Frame& f, const kwl::Val& name);

// The combo state of combo name for player (argument 1 of the routine
// running in f, 0 by default); false after the player index error or the
// no-such-combo error.
bool InputComboStateOf(kwl::Frame& f, const kwl::Val& name, kwl::Val* state);
// The no-such-combo error.
void InputComboMissing(kwl::Frame& f, const kwl::Val& name);
