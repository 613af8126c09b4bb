/*
 * Turns draws from the runner's shared generator into the results of the random built-ins. The
 * integer helpers join two draws into a 63-bit value and reduce it to a range; the F_ routines
 * read their arguments, draw and store the answer, mostly through SetReal. They share one
 * generator state, so an added, dropped or swapped draw changes the later results of a seeded
 * game.
 */
#include "runner/function/Function_Random.h"

#include <math.h>

#include "runner/base/Timing.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Function_Math.h"
#include "runner/run/Random.h"

bool g_RandomSeedLocked = false;

namespace {

void SetReal(RValue* result, double d) {
    Value_Free(result);
    Value_InitReal(result, d);
    result->flags = 0;
}

// |x| of a 64-bit integer as an unsigned number (INT64_MIN included).
uint64_t Magnitude(int64_t x) { return x < 0 ? 0 - static_cast<uint64_t>(x) : static_cast<uint64_t>(x); }

}  // namespace

int64_t Random_IRandom64(uint64_t magnitude, bool negative) {
    // The first draw is the low half; swapping the two would change seeded results.
    uint64_t low = Random_Next();
    uint64_t high = Random_Next();
    uint64_t v = ((high << 32) | low) & 0x7FFFFFFFFFFFFFFFull;  // [0, 2^63)
    // With v = 17 and magnitude 5, r is 2 and the answer 2 or -2.
    uint64_t r = magnitude == 0 ? v : v % magnitude;
    return negative ? -static_cast<int64_t>(r) : static_cast<int64_t>(r);
}

// 5 gives 0 to 5 and -5 gives -5 to 0; 0 gives 0 but still uses two draws.
int64_t Random_IRandomInclusive(int64_t n) {
    // The bound is n + 1 (or n - 1), one past n; its magnitude |n| + 1 fits in
    // 64 unsigned bits for every n.
    return Random_IRandom64(Magnitude(n) + 1, n < 0);
}

int64_t Random_IRandomRangeInclusive(int64_t a, int64_t b) {
    int64_t lo = a < b ? a : b;
    int64_t hi = a < b ? b : a;
    // hi - lo + 1 in unsigned arithmetic: the whole signed range wraps to 0,
    // which draws from [0, 2^63) and so stays inside [lo, hi].
    uint64_t width = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1;
    // For 3 and -2, lo is -2 and width 6, so r is 0 to 5.
    int64_t r = Random_IRandom64(width, false);
    return static_cast<int64_t>(static_cast<uint64_t>(lo) + static_cast<uint64_t>(r));
}

// Folds 64 bits of time into 32: t = 0x100020003 sums to 0x00020004, and the two xors make it
// 0x00010006.
uint32_t Random_ClockSeed() {
    uint64_t t = static_cast<uint64_t>(Timing_Time() + Timing_StartStamp());
    uint32_t sum = static_cast<uint32_t>((t >> 32) + t);
    return sum ^ static_cast<uint32_t>((t >> 16) & 0xFFFF) ^ static_cast<uint32_t>(t << 16);
}

void F_Random(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    double n = Arg_GetReal(args, 0);
    SetReal(result, n * Random_Real(1.0));
}

void F_RandomRange(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    double b = Arg_GetReal(args, 1);
    double a = Arg_GetReal(args, 0);
    // The bounds may come in either order: 5 and 2 give lo 2 and width 3.
    double lo = b > a ? a : b;
    double width = b > a ? b - a : a - b;
    SetReal(result, Random_Real(1.0) * width + lo);
}

void F_IRandom(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    SetReal(result, Math_IRandom(Arg_GetInt64(args, 0)));
}

void F_IRandomRange(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    int64_t a = Arg_GetInt64(args, 0);
    int64_t b = Arg_GetInt64(args, 1);
    SetReal(result, Math_IRandomRange(a, b));
}

void F_RandomSetSeed(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    uint32_t seed = Arg_GetUInt32(args, 0);
    if (g_RandomSeedLocked) Error_ReportRuntime("The random number seed is set to be read-only");
    Random_SetSeed(seed);
    SetReal(result, 0.0);
}

void F_RandomGetSeed(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    SetReal(result, static_cast<double>(Random_GetSeed()));
}

void F_Randomize(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    if (g_RandomSeedLocked) Error_ReportRuntime("The random number seed is set to be read-only");
    uint32_t seed = Random_SetSeed(Random_ClockSeed());
    // Answers with the seed, so a script can keep it and replay the run.
    SetReal(result, static_cast<double>(seed));
}

void F_Choose(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    // With no arguments the answer is 0 and no draw is made.
    if (argc <= 0) {
        SetReal(result, 0.0);
        return;
    }
    uint32_t k = Random_IRandom(argc);
    // The pick passes through a float, which only matters past 2^24 arguments.
    auto pick = static_cast<uint32_t>(floorf(static_cast<float>(k)));
    // With 16777220 arguments, k = 16777219 rounds up to 16777220, one past the last index.
    if (pick >= static_cast<uint32_t>(argc)) pick = static_cast<uint32_t>(argc) - 1;
    Value_Free(result);
    Value_Copy(result, &args[pick]);
}
