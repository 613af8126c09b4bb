// The argument frame every verb query of the input library goes through:
// defaults, the player-index checks, `all` and arrays of verbs, the verb
// lookup, inactive verbs, the momentary-clear flag and the buffer.
#pragma once

#include "game/names/Names.h"

struct InputVerbQuery : kwl::Frame {
    Val verb;       // a verb name, an array of them, or all (-3)
    Val player;     // the player index
    Val buffer;     // frames back to look; 0 or less: this frame only
    Val found;      // the verb state record asked about
    Val i;          // position in an array of verbs

    // Answers a held, press or release query (verb, player = 0, buffer = 0)
    // by the record's flag this frame, or by its time within the buffer.
    // routine is the query itself, asked again for each verb of an array.
    void Check(const kwl::Script& routine, const kwl::Var& flag, const kwl::Var& time, bool obeysCleared);
    // The record of verb for player into found; false after the error that
    // names a verb no record answers to.
    bool Lookup();
};
