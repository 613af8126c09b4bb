#include "runner/run/Random.h"

namespace {

// Seeding: x = x * 214013 + 2531011 (mod 2^32), then the high 16 bits of x
// become both the next x and the next word, so every word is a 16-bit value.
constexpr RandomState Seeded(uint32_t seed) {
    RandomState s{};
    uint32_t x = seed;
    for (uint32_t& word : s.words) {
        x = x * 214013u + 2531011u;
        x >>= 16;
        word = x;
    }
    s.index = 0;
    s.seed = seed;
    return s;
}

// Before any seeding the generator stands where seeding with 0 puts it; being
// a constant, it is ready before any code of the program runs.
RandomState g_state = Seeded(0);

}  // namespace

uint32_t Random_SetSeed(uint32_t seed) {
    g_state = Seeded(seed);
    return seed;
}

uint32_t Random_GetSeed() { return g_state.seed; }

// The published WELL512 step in its common 32-bit form.
uint32_t Random_Next() {
    uint32_t* w = g_state.words;
    uint32_t i = g_state.index;
    uint32_t a = w[i];
    uint32_t c = w[(i + 13) & 15];
    uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
    c = w[(i + 9) & 15];
    c ^= c >> 11;
    a = b ^ c;
    w[i] = a;
    uint32_t d = a ^ ((a << 5) & 0xDA442D24u);
    i = (i + 15) & 15;
    g_state.index = i;
    a = w[i];
    w[i] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
    return w[i];
}

uint32_t Random_IRandom(int32_t n) {
    uint32_t value = Random_Next();
    // |n| in two's complement: the unsigned negation also maps -2^31 to 2^31.
    uint32_t bound = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    return bound == 0 ? 0 : value % bound;
}

double Random_Real(double x) {
    constexpr double kTwoToMinus32 = 1.0 / 4294967296.0;
    return static_cast<double>(Random_Next()) * kTwoToMinus32 * x;
}

void Random_SaveState(RandomState* out) { *out = g_state; }

void Random_RestoreState(const RandomState& in) {
    g_state = in;
    g_state.index &= 15;  // a word position, whatever the record held
}
