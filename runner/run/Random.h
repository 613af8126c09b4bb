// The runner's one pseudo-random generator: WELL512 over sixteen 32-bit words,
// seeded by a linear congruential step. Every random draw of the runner and of
// game code goes through it; the same seed gives the same sequence, which the
// input recorder and the rollback layer rely on when they save and restore it.
// Main thread only: the state has no lock.
#pragma once

#include <stdint.h>

struct RandomState {
    uint32_t words[16];  // the WELL512 state
    uint32_t index;      // position of the current word, 0..15
    uint32_t seed;       // the last seed given to Random_SetSeed
};

// Stores the seed, refills the words from it and resets the index; answers the seed.
uint32_t Random_SetSeed(uint32_t seed);
uint32_t Random_GetSeed();

// One WELL512 step.
uint32_t Random_Next();

// A value in 0 .. |n| - 1 (|n| in 32-bit two's complement, so -2^31 gives the
// bound 2^31). Consumes one step. A bound of 0 answers 0 (and still consumes one
// step, so the sequence does not depend on the bounds asked for).
uint32_t Random_IRandom(int32_t n);

// Random_Next * 2^-32 * x: for positive x a value in [0, x), never x itself.
double Random_Real(double x);

void Random_SaveState(RandomState* out);
void Random_RestoreState(const RandomState& in);
