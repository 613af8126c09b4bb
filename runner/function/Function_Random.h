// Random-number built-ins over the runner's one WELL512 generator
// (runner/run/Random.h). The way each built-in turns generator output into a
// result is fixed: a game that seeds the generator and replays the same calls
// gets the same results, which saved games rely on. Each built-in makes exactly
// the draws its comment names.
//
// Main thread only.
#pragma once

#include <stdint.h>

struct RValue;
class ZBObjectBase;

// Set while a rollback session runs: the seed is then read-only for
// random_set_seed and randomize, which report it (and, when the report
// returns, set the seed all the same).
extern bool g_RandomSeedLocked;

// A random integer in [0, m) for positive m, in (m, 0] for negative m, from two
// draws; m given as a magnitude and a sign so that the whole signed range
// (and the width 2^63) can be asked for. A zero magnitude gives the draw itself.
int64_t Random_IRandom64(uint64_t magnitude, bool negative);
// irandom and irandom_range on 64-bit integers (two draws each).
int64_t Random_IRandomInclusive(int64_t n);
int64_t Random_IRandomRangeInclusive(int64_t a, int64_t b);
// The seed randomize takes from the clock.
uint32_t Random_ClockSeed();

void F_Random(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_RandomRange(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_IRandom(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_IRandomRange(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_RandomSetSeed(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_RandomGetSeed(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_Randomize(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_Choose(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
