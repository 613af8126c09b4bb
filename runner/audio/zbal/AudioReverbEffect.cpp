// The reverb: per channel, eight feedback comb filters with a one-pole
// low-pass in their loop, summed into four all-pass filters in series. Even
// and odd channels take two tuning sets 23 samples apart; lengths are in
// samples whatever the rate. The wet signal is cross-faded with the dry one.
#include "runner/audio/zbal/AudioPlatform.h"
#include "runner/audio/zbal/AudioEffects.h"

#include <string.h>

#include <algorithm>

namespace {

using Lock = std::lock_guard<std::mutex>;

constexpr int32_t kCombTuning[Reverb1Effect::kCombs] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int32_t kAllpassTuning[Reverb1Effect::kAllpasses] = {556, 441, 341, 225};
constexpr int32_t kOddSpread = 23;
// The input is scaled down because each comb recirculates its signal and eight of them are added.
// At the largest feedback, 0.98, one comb passes a constant signal with a gain of 1 / (1 - 0.98) =
// 50, so eight give 400, and 400 * 0.015 = 6.
constexpr float kInputGain = 0.015f;
constexpr float kRoomScale = 0.28f;
constexpr float kRoomOffset = 0.7f;
constexpr float kDampScale = 0.4f;

// Both comparisons are false for a NaN, so it comes out as 0.
float ClampUnit(float v) { return v > 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f); }

// Zero and denormal values (all exponent bits clear) become 0.
float Flush(float v) {
    // The bits are copied with memcpy because reading a float through an integer pointer breaks
    // the aliasing rules. Without the flush, a fading tail would linger in denormals, which many
    // processors handle slowly.
    uint32_t bits;
    memcpy(&bits, &v, sizeof bits);
    return (bits & 0x7F800000u) == 0 ? 0.0f : v;
}

// The line must start at zero or the filter would play whatever was in the memory. The caller owns
// it and releases it with Audio_Free.
float* NewLine(int32_t size) {
    auto* line = static_cast<float*>(Audio_Alloc(sizeof(float) * static_cast<size_t>(size)));
    memset(line, 0, sizeof(float) * static_cast<size_t>(size));
    return line;
}

// Writes the filter's current cell and moves on, wrapping at its length.
void Store(float* buffer, int32_t size, int32_t& index, float value) {
    // This overwrites the oldest sample, so callers read the cell first. What is stored here comes
    // back after size calls.
    buffer[index] = value;
    if (++index == size) index = 0;
}

}  // namespace

// Reads four values from p: bypass, size, damping and mix. Size and damping are set before
// Configure, which copies them into each comb it builds.
Reverb1Effect::Reverb1Effect(const double* p, const AudioDeviceFormat& format) {
    AudioEffect_SetBypass(this, p[0]);
    SetSize(p[1]);
    SetDamp(p[2]);
    m_mix = RampedParam(static_cast<float>(AudioEffect_Clamp(p[3], 0.0, 1.0)));
    Configure(format);
}

Reverb1Effect::~Reverb1Effect() {
    for (CombFilter& comb : m_combs) Audio_Free(comb.buffer);
    for (AllpassFilter& allpass : m_allpasses) Audio_Free(allpass.buffer);
}

void Reverb1Effect::SetSize(double size) {
    // Maps 0..1 to a feedback of 0.7..0.98, for example 0.5 * 0.28 + 0.7 = 0.84. Staying below 1
    // is what makes the comb loops die away.
    m_roomSize = static_cast<float>(AudioEffect_Clamp(size, 0.0, 1.0)) * kRoomScale + kRoomOffset;
    for (int32_t i = 0; i < m_channels * kCombs; ++i) m_combs[i].feedback = ClampUnit(m_roomSize);
}

void Reverb1Effect::SetDamp(double damp) {
    // Maps 0..1 to 0..0.4. damp1 and damp2 add up to 1, so the low-pass changes the tone of the
    // loop but not its gain for a constant signal: full damping gives 0.4 and 0.6.
    m_damp = static_cast<float>(AudioEffect_Clamp(damp, 0.0, 1.0)) * kDampScale;
    for (int32_t i = 0; i < m_channels * kCombs; ++i) {
        m_combs[i].damp1 = ClampUnit(m_damp);
        m_combs[i].damp2 = 1.0f - m_combs[i].damp1;
    }
}

void Reverb1Effect::SetParameter(int32_t index, double value) {
    // The setters called below take no lock themselves. The mutex is not recursive, so they must
    // not start taking it.
    Lock hold(m_lock);
    switch (index) {
        case 0: AudioEffect_SetBypass(this, value); break;
        case 1: SetSize(value); break;
        case 2: SetDamp(value); break;
        case 3: m_mix.Set(static_cast<float>(AudioEffect_Clamp(value, 0.0, 1.0))); break;
        default: break;
    }
}

void Reverb1Effect::Configure(const AudioDeviceFormat& format) {
    Lock hold(m_lock);
    const int32_t n = std::clamp(format.channels, 0, kEffectMaxChannels);
    // Only channels that are added get new filters; going from 2 to 4 builds channels 2 and 3 and
    // leaves the tails of 0 and 1 running.
    for (int32_t c = m_channels; c < n; ++c) {
        const int32_t spread = (c & 1) ? kOddSpread : 0;
        for (int32_t i = 0; i < kCombs; ++i) {
            CombFilter& comb = m_combs[c * kCombs + i];
            comb = CombFilter();
            comb.size = kCombTuning[i] + spread;
            comb.buffer = NewLine(comb.size);
            comb.feedback = ClampUnit(m_roomSize);
            comb.damp1 = ClampUnit(m_damp);
            comb.damp2 = 1.0f - comb.damp1;
        }
        for (int32_t i = 0; i < kAllpasses; ++i) {
            AllpassFilter& allpass = m_allpasses[c * kAllpasses + i];
            allpass = AllpassFilter();
            allpass.size = kAllpassTuning[i] + spread;
            allpass.buffer = NewLine(allpass.size);
        }
    }
    // Dropped channels are reset after the free, so no stale pointer is left for the destructor to
    // free again.
    for (int32_t c = n; c < m_channels; ++c) {
        for (int32_t i = 0; i < kCombs; ++i) {
            Audio_Free(m_combs[c * kCombs + i].buffer);
            m_combs[c * kCombs + i] = CombFilter();
        }
        for (int32_t i = 0; i < kAllpasses; ++i) {
            Audio_Free(m_allpasses[c * kAllpasses + i].buffer);
            m_allpasses[c * kAllpasses + i] = AllpassFilter();
        }
    }
    // Updated last, because both loops above need the old count.
    m_channels = n;
}

void Reverb1Effect::Process(float* samples, int32_t channels, int32_t frames) {
    Lock hold(m_lock);
    const bool bypassed = Bypassed();
    // The network exists for the configured channels only; the buffer's own
    // layout decides where each frame starts.
    const int32_t n = std::min(m_channels, channels);
    for (int32_t f = 0; f < frames; ++f, samples += channels) {
        // The mix advances once per frame, so all channels of a frame share one value. It also
        // advances while bypassed, and the filters keep running, so the ramp and the tail are up
        // to date when bypass ends.
        const float mix = m_mix.Advance();
        const float m = bypassed ? 0.0f : mix;
        for (int32_t j = 0; j < n; ++j) {
            const float x = samples[j];
            const float input = x * kInputGain;
            float sum = 0.0f;
            for (int32_t i = 0; i < kCombs; ++i) {
                CombFilter& comb = m_combs[j * kCombs + i];
                const float out = Flush(comb.buffer[comb.index]);
                // The low-pass sits inside the loop: its result is fed back, while the sum takes
                // the unfiltered out.
                comb.filterStore = Flush(out * comb.damp2 + comb.filterStore * comb.damp1);
                Store(comb.buffer, comb.size, comb.index, comb.filterStore * comb.feedback + input);
                sum += out;
            }
            float y = sum;
            for (int32_t i = 0; i < kAllpasses; ++i) {
                AllpassFilter& allpass = m_allpasses[j * kAllpasses + i];
                const float bufout = Flush(allpass.buffer[allpass.index]);
                // The store must come before y is replaced, since it needs the stage's input, not
                // its output.
                Store(allpass.buffer, allpass.size, allpass.index, y + bufout * allpass.feedback);
                y = bufout - y;
            }
            // Works in place, which is why x was saved first. Channels from n upward are not
            // touched and stay dry.
            samples[j] = (1.0f - m) * x + m * y;
        }
    }
}
