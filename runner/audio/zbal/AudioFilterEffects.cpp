// The biquad filters (high- and low-pass, peak, two shelves) and the
// equaliser that runs band effects in series. Coefficients follow the usual
// cookbook formulas with the gain given as a linear factor; frequencies are
// limited to 0.45 of the sample rate.
#include <float.h>
#include <math.h>
#include <string.h>

#include <algorithm>

#include "runner/audio/zbal/AudioEffects.h"

namespace {

using Lock = std::lock_guard<std::mutex>;

}  // namespace

// Needs a positive sample rate, q and gain, because it divides by them or their roots. Example: a
// low-pass at 12000 Hz, q 1, rate 48000 has w0 = pi/2, so c is about 0 and alpha 0.5. Then a0 is
// 1.5, and after the division b0, b1, b2 are 1/3, 2/3, 1/3, with a1 about 0 and a2 1/3.
BiquadCoefficients Biquad_Compute(int32_t type, double freq, double q, double gain, int32_t sampleRate) {
    const double w0 = freq * kEffectTwoPi / sampleRate;
    const double c = cos(w0), s = sin(w0);
    const double alpha = s / (2.0 * q);
    double a0 = 1.0, b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    switch (type) {
        case kEffectLPF2:
            a0 = 1.0 + alpha;
            b0 = (1.0 - c) / 2.0, b1 = 1.0 - c, b2 = (1.0 - c) / 2.0;
            a1 = -2.0 * c, a2 = 1.0 - alpha;
            break;
        case kEffectHPF2:
            a0 = 1.0 + alpha;
            b0 = (1.0 + c) / 2.0, b1 = -(1.0 + c), b2 = (1.0 + c) / 2.0;
            a1 = -2.0 * c, a2 = 1.0 - alpha;
            break;
        case kEffectPeakEQ: {
            // The response at the centre frequency is A * A, so taking the root makes the peak
            // reach exactly the linear gain: gain 4 gives A = 2 and a peak of 4.
            const double A = sqrt(gain);
            a0 = 1.0 + alpha / A;
            b0 = 1.0 + alpha * A, b1 = -2.0 * c, b2 = 1.0 - alpha * A;
            a1 = -2.0 * c, a2 = 1.0 - alpha / A;
            break;
        }
        // Scales the lowest frequencies by the gain and leaves the highest at 1. The high shelf
        // below mirrors this by flipping the sign of the cosine terms.
        case kEffectLoShelf: {
            const double A = sqrt(gain), k = 2.0 * sqrt(A) * alpha;
            a0 = (A + 1.0) + (A - 1.0) * c + k;
            b0 = A * ((A + 1.0) - (A - 1.0) * c + k);
            b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
            b2 = A * ((A + 1.0) - (A - 1.0) * c - k);
            a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
            a2 = (A + 1.0) + (A - 1.0) * c - k;
            break;
        }
        case kEffectHiShelf: {
            const double A = sqrt(gain), k = 2.0 * sqrt(A) * alpha;
            a0 = (A + 1.0) - (A - 1.0) * c + k;
            b0 = A * ((A + 1.0) + (A - 1.0) * c + k);
            b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
            b2 = A * ((A + 1.0) + (A - 1.0) * c - k);
            a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
            a2 = (A + 1.0) - (A - 1.0) * c - k;
            break;
        }
        // Any other type keeps the initial values, which pass the input through unchanged.
        default: break;
    }
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

// The sample rate is initialised before the body runs because the frequency clamp reads it. p[3]
// is read only for kinds whose table has a gain row, as the arrays of the others end at q.
template <int32_t Type>
BiquadEffect<Type>::BiquadEffect(const double* p, const AudioDeviceFormat& format)
    : m_sampleRate(format.sampleRate) {
    AudioEffect_SetBypass(this, p[0]);
    SetParameter(1, p[1]);
    SetParameter(2, p[2]);
    if (Type == kEffectPeakEQ || Type == kEffectHiShelf || Type == kEffectLoShelf) SetParameter(3, p[3]);
}

// Callers hold m_lock. It must not be locked again here, since std::mutex is not recursive.
template <int32_t Type>
void BiquadEffect<Type>::Recompute() {
    m_c = Biquad_Compute(Type, m_freq, m_q, m_gain, m_sampleRate);
}

template <int32_t Type>
void BiquadEffect<Type>::Configure(const AudioDeviceFormat& format) {
    Lock hold(m_lock);
    // The frequency keeps its value even where the new rate would limit it lower.
    m_sampleRate = format.sampleRate;
    Recompute();
}

template <int32_t Type>
void BiquadEffect<Type>::SetParameter(int32_t index, double value) {
    constexpr bool kHasGain = Type == kEffectPeakEQ || Type == kEffectHiShelf || Type == kEffectLoShelf;
    Lock hold(m_lock);
    switch (index) {
        case 0: AudioEffect_SetBypass(this, value); return;
        case 1: m_freq = AudioEffect_Clamp(value, 10.0, 0.45 * m_sampleRate); break;
        case 2: m_q = AudioEffect_Clamp(value, 1.0, 100.0); break;
        case 3:
            // High- and low-pass have no gain, so index 3 is ignored for them without recomputing.
            if (!kHasGain) return;
            m_gain = AudioEffect_Clamp(value, 0.000001, DBL_MAX);
            break;
        default: return;
    }
    Recompute();
}

// Each channel has its own history of two inputs and two outputs. The filter runs even while
// bypassed and only the write to the samples is skipped, so the history stays current.
template <int32_t Type>
void BiquadEffect<Type>::Process(float* samples, int32_t channels, int32_t frames) {
    Lock hold(m_lock);
    const int32_t n = std::min(channels, kEffectMaxChannels);
    const bool bypassed = Bypassed();
    const BiquadCoefficients k = m_c;
    for (int32_t f = 0; f < frames; ++f, samples += n) {
        for (int32_t ch = 0; ch < n; ++ch) {
            const float x = samples[ch];
            const double y = k.b0 * x + k.b1 * m_x1[ch] + k.b2 * m_x2[ch] - k.a1 * m_y1[ch] - k.a2 * m_y2[ch];
            // The older entries are overwritten first; the other order would lose the previous
            // sample.
            m_x2[ch] = m_x1[ch];
            m_y2[ch] = m_y1[ch];
            m_x1[ch] = x;
            m_y1[ch] = static_cast<float>(y);
            if (!bypassed) samples[ch] = static_cast<float>(y);
        }
    }
}

// The template bodies exist only in this source file, so each filter type used elsewhere needs its
// instantiation here; a new one without it fails to link.
template class BiquadEffect<kEffectHPF2>;
template class BiquadEffect<kEffectLPF2>;
template class BiquadEffect<kEffectPeakEQ>;
template class BiquadEffect<kEffectHiShelf>;
template class BiquadEffect<kEffectLoShelf>;

// ---- equaliser ----

EQEffect::EQEffect(const double* p) { AudioEffect_SetBypass(this, p[0]); }

void EQEffect::SetParameter(int32_t index, double value) {
    if (index == 0) AudioEffect_SetBypass(this, value);
}

// A null band empties the slot. The lock is the one Process holds, so a change waits for the
// current block to end.
bool EQEffect::SetBand(int32_t index, const std::shared_ptr<AudioEffect>& band) {
    if (index < 0 || index >= kBands) return false;
    Lock hold(m_lock);
    m_bands[index] = band;
    return true;
}

void EQEffect::Process(float* samples, int32_t channels, int32_t frames) {
    Lock hold(m_lock);
    const int32_t n = std::min(channels, kEffectMaxChannels);
    const size_t count = static_cast<size_t>(n) * static_cast<size_t>(frames);
    // Keeps a copy of the input, because the bands overwrite the samples in place.
    m_scratch.Resize(n, frames);
    memcpy(m_scratch.data, samples, count * sizeof(float));
    // Bands run in index order, each on the previous one's output; empty slots and released bands
    // are skipped.
    for (const std::weak_ptr<AudioEffect>& slot : m_bands) {
        // Held for the call, so a band released meanwhile lives until it returns.
        if (std::shared_ptr<AudioEffect> band = slot.lock()) band->Process(samples, n, frames);
    }
    // Bypassed, the bands still move their state on, but the output is the input.
    if (Bypassed()) memcpy(samples, m_scratch.data, count * sizeof(float));
}
