// The argument frame every verb query of the input library goes through:
// defaults, the player-index checks, `all` and arrays of verbs, the verb
// lookup, inactive verbs, the momentary-clear flag and the buffer.
#pragma once

#include "game/names/Names.h"

// The check that a name is a basic verb, not a chord or combo; false after
// the error.
bool InputBasicVerbChecked(kwl::Frame& f, const kwl::Val& name);

// The verb states of four directional verbs (arguments 0 to 3 of the
// routine running in f: left, right, up, down) of a player given by index
// or as its record; false after the error that names the first missing one.
bool InputDirectionStates(kwl::Frame& f, const kwl::Val& player, kwl::Val (&states)[4]);

// The check that a verb group exists; false after the error.
bool InputVerbGroupChecked(kwl::Frame& f, const kwl::Val& group);

// The accessibility options kept per verb (the momentary toggle, the
// cooldown): whether a basic verb has the option, and the option switched
// for a verb or, one by one, for an array of them. routine is the setter
// itself.
kwl::Val InputVerbOptionGet(kwl::Frame& f, const kwl::Var& set, const kwl::Val& verb);
void InputVerbOptionSet(kwl::Frame& f, const kwl::Script& routine, const kwl::Var& set, const kwl::Val& verb,
                        const kwl::Val& on);

struct InputVerbQuery : kwl::Frame {
    Val verb;       // a verb name, an array of them, or all (-3)
    Val player;     // the player index
    Val buffer;     // frames back to look; 0 or less: this frame only
    Val found;      // the verb state record asked about
    Val i;          // position in an array of verbs

    // Answers a flag query (verb, player = 0, buffer = 0) by the record's
    // flag this frame, or by its time within the buffer. routine is the
    // query itself, asked again for each verb of an array; allVerbs lets the
    // verb all (-3) stand for every basic verb.
    void Check(const kwl::Script& routine, const kwl::Var& flag, const kwl::Var& time, bool obeysCleared,
               bool allVerbs = false);
    // Answers a value query (verb, player = 0): the record's member, false
    // for an inactive verb, the sum over an array of verbs.
    void Amount(const kwl::Script& routine, const kwl::Var& member);
    // The player-index checks; false after the error.
    bool PlayerChecked();
    // The record of verb for player into found; false after the error that
    // names a verb no record answers to.
    bool Lookup();
};
