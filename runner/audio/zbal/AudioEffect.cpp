/*
 * Holds the parameter tables of the twelve effect kinds and builds effects from them.
 * AudioEffect_Create checks the type number, copies the caller's values or the table defaults into
 * a local array and hands that to the kind's constructor, which takes what it needs before the
 * array goes away. The tables supply defaults and describe ranges to callers, while the limits
 * themselves are applied by the setters. The gain effect shows the threading pattern in its
 * simplest form: setters store atomics and Process loads them once per block.
 */
#include "runner/audio/zbal/AudioEffect.h"

#include <float.h>
#include <math.h>

#include "runner/audio/zbal/AudioEffects.h"

namespace {

// Touched on the main thread only, where effects and buses are made.
int32_t g_nextEffectId = 0;

// Opens each table, which is what keeps parameter 0 the bypass for every kind.
constexpr EffectParamDesc kBypassRow = {"bypass", 0.0, 1.0, 0.0, true};

constexpr EffectParamDesc kBitcrusherTable[] = {
    kBypassRow,
    {"gain", 0.0, DBL_MAX, 1.0, false},
    {"factor", 1.0, 100.0, 20.0, true},
    {"resolution", 2.0, 16.0, 8.0, true},
    {"mix", 0.0, 1.0, 0.8, false},
};
constexpr EffectParamDesc kDelayTable[] = {
    kBypassRow,
    {"time", 0.0, 5.0, 0.2, false},
    {"feedback", 0.0, 1.0, 0.5, false},
    {"mix", 0.0, 1.0, 0.35, false},
};
constexpr EffectParamDesc kGainTable[] = {kBypassRow, {"gain", 0.0, DBL_MAX, 0.5, false}};
// The cutoff's upper bound of 21600 is 0.45 of a 48000 Hz rate. The filter clamps against its
// actual rate, so at 44100 Hz the limit in force is 19845.
constexpr EffectParamDesc kHPF2Table[] = {
    kBypassRow, {"cutoff", 10.0, 21600.0, 1500.0, false}, {"q", 1.0, 100.0, 1.5, false}};
constexpr EffectParamDesc kLPF2Table[] = {
    kBypassRow, {"cutoff", 10.0, 21600.0, 500.0, false}, {"q", 1.0, 100.0, 1.5, false}};
constexpr EffectParamDesc kReverbTable[] = {
    kBypassRow,
    {"size", 0.0, 1.0, 0.7, false},
    {"damp", 0.0, 1.0, 0.1, false},
    {"mix", 0.0, 1.0, 0.35, false},
};
constexpr EffectParamDesc kTremoloTable[] = {
    kBypassRow,
    {"rate", 0.0, 20.0, 5.0, false},
    {"intensity", 0.0, 1.0, 1.0, false},
    {"offset", 0.0, 1.0, 0.0, false},
    {"shape", 0.0, 4.0, 0.0, true},
};
// The gain's lower bound stays above zero because the peak formula divides by the square root of
// the gain: 0.000001 gives a divisor factor of 0.001.
constexpr EffectParamDesc kPeakTable[] = {kBypassRow,
                                          {"freq", 10.0, 21600.0, 1500.0, false},
                                          {"q", 1.0, 100.0, 1.0, false},
                                          {"gain", 0.000001, DBL_MAX, 0.01, false}};
constexpr EffectParamDesc kHiShelfTable[] = {kBypassRow,
                                             {"freq", 10.0, 21600.0, 5000.0, false},
                                             {"q", 1.0, 100.0, 1.0, false},
                                             {"gain", 0.000001, DBL_MAX, 0.01, false}};
constexpr EffectParamDesc kLoShelfTable[] = {kBypassRow,
                                             {"freq", 10.0, 21600.0, 500.0, false},
                                             {"q", 1.0, 100.0, 1.0, false},
                                             {"gain", 0.000001, DBL_MAX, 0.01, false}};
constexpr EffectParamDesc kEQTable[] = {kBypassRow};
constexpr EffectParamDesc kCompressorTable[] = {
    kBypassRow,
    {"ingain", 0.0, DBL_MAX, 1.0, false},
    {"threshold", 0.001, 1.0, 0.125, false},
    {"ratio", 1.0, DBL_MAX, 4.0, false},
    {"attack", 0.001, 0.1, 0.05, false},
    {"release", 0.01, 1.0, 0.25, false},
    {"outgain", 0.0, DBL_MAX, 1.0, false},
};

struct TableRef {
    const EffectParamDesc* rows;
    int32_t count;
};
// N is deduced from the array, so a row added to a table changes its count without further edits.
template <size_t N>
constexpr TableRef Ref(const EffectParamDesc (&rows)[N]) {
    return {rows, static_cast<int32_t>(N)};
}
// Indexed directly by type number, so the order must match AudioEffectType.
constexpr TableRef kTables[kEffectTypeCount] = {
    Ref(kBitcrusherTable), Ref(kDelayTable),   Ref(kGainTable),     Ref(kHPF2Table),
    Ref(kLPF2Table),       Ref(kReverbTable),  Ref(kTremoloTable),  Ref(kPeakTable),
    Ref(kHiShelfTable),    Ref(kLoShelfTable), Ref(kEQTable),       Ref(kCompressorTable),
};

// The caller's array, or the table's defaults when it gave none.
struct ParamArray {
    // The type must already be in range, and a given array must hold at least table.count values.
    // The longest table has seven rows, which fits the eight slots; a table of more than eight
    // would write past them.
    ParamArray(int32_t type, const double* given) {
        const TableRef& table = kTables[type];
        for (int32_t i = 0; i < table.count; ++i) values[i] = given ? given[i] : table.rows[i].defaultValue;
    }
    double values[8] = {};
};

}  // namespace

// About 0.974, so each frame covers roughly 2.6% of the distance left to the target, and after 240
// frames about 0.2% of it remains.
const double SmoothedParam::kCoefficient = exp(-kEffectTwoPi / 240.0);

const EffectParamDesc* AudioEffect_GetParamTable(int32_t type, int32_t* count) {
    if (type < 0 || type >= kEffectTypeCount) {
        *count = 0;
        return nullptr;
    }
    *count = kTables[type].count;
    return kTables[type].rows;
}

// If max lies below min, the result is min, because the lower bound is applied last.
double AudioEffect_Clamp(double x, double min, double max) {
    double v = x > max ? max : x;
    return v > min ? v : min;
}

AudioEffect::AudioEffect() : id(g_nextEffectId++) {}

// Fractions count as on: 0.25 survives the clamp and bypasses, while -3 and NaN both become 0 and
// do not.
void AudioEffect_SetBypass(AudioEffect* effect, double value) {
    effect->bypass.store(AudioEffect_Clamp(value, 0.0, 1.0) != 0.0 ? 1 : 0);
}

GainEffect::GainEffect(const double* parameters) {
    SetParameter(0, parameters[0]);
    SetParameter(1, parameters[1]);
}

void GainEffect::SetGain(double gain) { m_gain.store(AudioEffect_Clamp(gain, 0.0, DBL_MAX)); }

// No lock is taken, since each parameter is a single atomic.
void GainEffect::SetParameter(int32_t index, double value) {
    if (index == 0) AudioEffect_SetBypass(this, value);
    else if (index == 1) SetGain(value);
}

void GainEffect::Process(float* samples, int32_t channels, int32_t frames) {
    if (Bypassed()) return;
    // Loaded once, so a whole block uses one gain even if SetGain runs meanwhile.
    double gain = m_gain.load();
    int64_t count = static_cast<int64_t>(channels) * frames;
    for (int64_t i = 0; i < count; ++i) samples[i] = static_cast<float>(samples[i] * gain);
}

std::shared_ptr<AudioEffect> AudioEffect_Create(int32_t type, const double* parameters,
                                                const AudioDeviceFormat& format) {
    // Must come before ParamArray, which indexes the tables without a check.
    if (type < 0 || type >= kEffectTypeCount) return {};
    ParamArray params(type, parameters);
    const double* p = params.values;
    switch (type) {
        case kEffectBitcrusher: return std::make_shared<BitcrusherEffect>(p);
        case kEffectDelay: return std::make_shared<DelayEffect>(p, format);
        case kEffectGain: return std::make_shared<GainEffect>(p);
        case kEffectHPF2: return std::make_shared<HPF2Effect>(p, format);
        case kEffectLPF2: return std::make_shared<LPF2Effect>(p, format);
        case kEffectReverb1: return std::make_shared<Reverb1Effect>(p, format);
        case kEffectTremolo: return std::make_shared<TremoloEffect>(p, format);
        case kEffectPeakEQ: return std::make_shared<PeakEQEffect>(p, format);
        case kEffectHiShelf: return std::make_shared<HiShelfEffect>(p, format);
        case kEffectLoShelf: return std::make_shared<LoShelfEffect>(p, format);
        case kEffectEQ: return std::make_shared<EQEffect>(p);
        // Only type 11 can get here after the range check.
        default: return std::make_shared<CompressorEffect>(p, format);
    }
}
