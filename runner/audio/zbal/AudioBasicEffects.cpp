// Bit crusher, compressor, delay and tremolo.
#include <float.h>
#include <math.h>

#include <algorithm>

#include "runner/audio/zbal/AudioEffects.h"

namespace {

using Lock = std::lock_guard<std::mutex>;

// Keeps channel loops inside arrays of kEffectMaxChannels entries, such as the compressor's v.
int32_t Channels8(int32_t channels) { return std::min(channels, kEffectMaxChannels); }

}  // namespace

// ---- bit crusher ----

BitcrusherEffect::BitcrusherEffect(const double* p) {
    // p holds five values in the order of SetParameter's indices, and each gets the same clamp
    // here as there.
    AudioEffect_SetBypass(this, p[0]);
    m_gain = SmoothedParam(AudioEffect_Clamp(p[1], 0.0, DBL_MAX));
    // The cast drops the fraction, so 3.9 gives 3. The lower limit of 1 keeps the modulo in
    // Process from dividing by zero.
    m_factor = static_cast<int32_t>(AudioEffect_Clamp(p[2], 1.0, 100.0));
    m_resolution = static_cast<int32_t>(AudioEffect_Clamp(p[3], 2.0, 16.0));
    m_mix = RampedParam(static_cast<float>(AudioEffect_Clamp(p[4], 0.0, 1.0)));
}

void BitcrusherEffect::SetParameter(int32_t index, double value) {
    // Process holds the same lock for a whole block, so a change lands between blocks and never in
    // the middle of one.
    Lock hold(m_lock);
    switch (index) {
        case 0: AudioEffect_SetBypass(this, value); break;
        case 1: m_gain.Set(AudioEffect_Clamp(value, 0.0, DBL_MAX)); break;
        case 2: m_factor = static_cast<int32_t>(AudioEffect_Clamp(value, 1.0, 100.0)); break;
        case 3: m_resolution = static_cast<int32_t>(AudioEffect_Clamp(value, 2.0, 16.0)); break;
        case 4: m_mix.Set(static_cast<float>(AudioEffect_Clamp(value, 0.0, 1.0))); break;
        default: break;
    }
}

void BitcrusherEffect::Process(float* samples, int32_t channels, int32_t frames) {
    Lock hold(m_lock);
    const int32_t n = Channels8(channels);
    const bool bypassed = Bypassed();
    for (int32_t f = 0; f < frames; ++f, samples += n) {
        const double gain = m_gain.Advance();
        const float mix = m_mix.Advance();
        // Steps on the negative side: a resolution of 2 gives 2, one of 16 gives 32768. The
        // minimum of 2 keeps levels - 1 at 1 or more, so the division by q is never by zero.
        const double levels = ldexp(1.0, m_resolution - 1);
        for (int32_t c = 0; c < n; ++c) {
            const float x = samples[c];
            // A new input is taken only at count 0 and repeated until the count comes round: a
            // factor of 4 takes frame 0 and holds it through frames 1 to 3. Gain is applied before
            // the limit to -1..1, so a high gain clips. NaN fails both comparisons and becomes -1.
            if (m_counter == 0) {
                double v = x * gain;
                m_held[c] = v > 1.0 ? 1.0 : (v > -1.0 ? v : -1.0);
            }
            // Sampling and counting go on during bypass while the buffer stays untouched, so the
            // hold pattern is still in step when bypass ends.
            if (bypassed) continue;
            // One step fewer on the positive side, so +1 and -1 both stay exact.
            const double q = m_held[c] > 0.0 ? levels - 1.0 : levels;
            // At resolution 2, levels is 2: 0.6 uses q = 1 and becomes 1, while -0.6 uses q = 2
            // and becomes -0.5. Held frames pass through here again, and rounding a rounded value
            // leaves it as it is.
            m_held[c] = round(m_held[c] * q) / q;
            samples[c] = static_cast<float>(static_cast<float>((1.0f - mix) * x) + mix * m_held[c]);
        }
        // Advances once a frame, after all channels, so they sample together. The modulo also
        // recovers from a lowered factor: count 9 with a new factor of 4 goes to 10 % 4 = 2.
        m_counter = (m_counter + 1) % m_factor;
    }
}

// ---- compressor ----

CompressorEffect::CompressorEffect(const double* p, const AudioDeviceFormat& format) {
    AudioEffect_SetBypass(this, p[0]);
    m_ingain = SmoothedParam(AudioEffect_Clamp(p[1], 0.0, DBL_MAX));
    // The lower limit of 0.001, or -60 dB, keeps the logarithm of the threshold finite in Process.
    m_threshold.store(AudioEffect_Clamp(p[2], 0.001, 1.0));
    m_ratio.store(AudioEffect_Clamp(p[3], 1.0, DBL_MAX));
    m_attack.store(AudioEffect_Clamp(p[4], 0.001, 0.1));
    m_release.store(AudioEffect_Clamp(p[5], 0.01, 1.0));
    m_outgain = SmoothedParam(AudioEffect_Clamp(p[6], 0.0, DBL_MAX));
    // Built for the table's times; Process recomputes them once the times differ.
    const double rate = format.sampleRate;
    // Each coefficient is stored with the time it was made from. At 48000 Hz the attack is exp(-1
    // / 2400), about 0.99958 a frame, which shrinks a difference to about 37% in 0.05 s.
    m_coefficients = {format.sampleRate, exp(-1.0 / (rate * 0.05)), 0.05, exp(-1.0 / (rate * 0.25)), 0.25};
}

// The threshold, ratio and times are stored atomically and loaded by Process for each frame, so
// they need no lock. The two gains are stepped by Process, so setting them takes it.
void CompressorEffect::SetParameter(int32_t index, double value) {
    switch (index) {
        case 0: AudioEffect_SetBypass(this, value); break;
        case 1: {
            Lock hold(m_lock);
            m_ingain.Set(AudioEffect_Clamp(value, 0.0, DBL_MAX));
            break;
        }
        case 2: m_threshold.store(AudioEffect_Clamp(value, 0.001, 1.0)); break;
        case 3: m_ratio.store(AudioEffect_Clamp(value, 1.0, DBL_MAX)); break;
        case 4: m_attack.store(AudioEffect_Clamp(value, 0.001, 0.1)); break;
        case 5: m_release.store(AudioEffect_Clamp(value, 0.01, 1.0)); break;
        case 6: {
            Lock hold(m_lock);
            m_outgain.Set(AudioEffect_Clamp(value, 0.0, DBL_MAX));
            break;
        }
        default: break;
    }
}

void CompressorEffect::Process(float* samples, int32_t channels, int32_t frames) {
    Lock hold(m_lock);
    const int32_t n = Channels8(channels);
    const bool bypassed = Bypassed();
    EnvelopeCoefficients& k = m_coefficients;
    double v[kEffectMaxChannels];
    for (int32_t f = 0; f < frames; ++f, samples += n) {
        const double ingain = m_ingain.Advance();
        double peak = 0.0;
        for (int32_t c = 0; c < n; ++c) {
            v[c] = samples[c] * ingain;
            // The loudest channel sets one reduction for all of them, which keeps the balance
            // between channels.
            peak = std::max(peak, fabs(v[c]));
        }
        // Decibels above the threshold: a peak of 1.0 with a threshold of 0.1 gives 20. Silence
        // gives minus infinity, which the next line turns into 0.
        const double level = 20.0 * log10(peak) - 20.0 * log10(m_threshold.load());
        const double over = level > 0.0 ? level : 0.0;
        const double attack = m_attack.load(), release = m_release.load();
        // The exponentials are recomputed only when a time has changed, not for each frame.
        if (attack != k.attackTime) {
            k.attackTime = attack;
            k.attack = exp(-1.0 / (k.sampleRate * attack));
        }
        if (release != k.releaseTime) {
            k.releaseTime = release;
            k.release = exp(-1.0 / (k.sampleRate * release));
        }
        // Moves the envelope towards the overshoot, with the attack coefficient when rising and
        // the release one when falling. From 0 towards 20 dB, a coefficient of 0.99958 adds about
        // 0.008 dB in the first frame.
        m_envelope = over + (m_envelope - over) * (over > m_envelope ? k.attack : k.release);
        // The envelope follows the input during bypass too, so the reduction already fits the
        // signal when bypass ends.
        if (bypassed) continue;
        // An envelope of 20 dB at ratio 4 gives 5 - 20 = -15 dB, a factor of about 0.18. Ratio 1
        // gives 0 dB, so nothing is reduced.
        const double reduction = pow(10.0, (m_envelope / m_ratio.load() - m_envelope) / 20.0);
        const double outgain = m_outgain.Advance();
        for (int32_t c = 0; c < n; ++c) samples[c] = static_cast<float>(v[c] * reduction * outgain);
    }
}

// ---- delay ----

void DelayLine::Resize(int32_t wantChannels, int32_t wantFrames) {
    AudioBuffer::Resize(wantChannels, wantFrames);
    // Tests the member that the base's Resize has just updated, so that call has to come first.
    if (channels > mostChannels) {
        mostChannels = channels;
        writePositions.assign(static_cast<size_t>(channels), 0);
    }
}

DelayEffect::DelayEffect(const double* p, const AudioDeviceFormat& format) {
    AudioEffect_SetBypass(this, p[0]);
    m_time = RampedParam(static_cast<float>(AudioEffect_Clamp(p[1], 0.0, 5.0)));
    m_feedback = RampedParam(static_cast<float>(AudioEffect_Clamp(p[2], 0.0, 1.0)));
    m_mix = RampedParam(static_cast<float>(AudioEffect_Clamp(p[3], 0.0, 1.0)));
    // Configure takes m_lock itself. The mutex is not recursive, so it must not be called with the
    // lock held.
    Configure(format);
}

void DelayEffect::Configure(const AudioDeviceFormat& format) {
    Lock hold(m_lock);
    m_sampleRate = format.sampleRate;
    // Room for the longest time, 5 s, plus the frame being written.
    const int32_t frames = 1 - static_cast<int32_t>(static_cast<float>(format.sampleRate) * -5.0f);
    // At 48000 Hz this is 240001 frames.
    m_line.Resize(format.channels, frames);
}

void DelayEffect::SetParameter(int32_t index, double value) {
    Lock hold(m_lock);
    switch (index) {
        case 0: AudioEffect_SetBypass(this, value); break;
        case 1: m_time.Set(static_cast<float>(AudioEffect_Clamp(value, 0.0, 5.0))); break;
        case 2: m_feedback.Set(static_cast<float>(AudioEffect_Clamp(value, 0.0, 1.0))); break;
        case 3: m_mix.Set(static_cast<float>(AudioEffect_Clamp(value, 0.0, 1.0))); break;
        default: break;
    }
}

void DelayEffect::Process(float* samples, int32_t channels, int32_t frames) {
    Lock hold(m_lock);
    const bool bypassed = Bypassed();
    const int32_t length = m_line.frames;
    const int32_t positions = static_cast<int32_t>(m_line.writePositions.size());
    for (int32_t f = 0; f < frames; ++f, samples += channels) {
        const float time = m_time.Advance();
        const float feedback = m_feedback.Advance();
        const float mix = m_mix.Advance();
        // Bypass only silences the delayed part: the line goes on recording and feeding back, so
        // the echoes are current when bypass ends.
        const float m = bypassed ? 0.0f : mix;
        const double span = static_cast<double>(m_sampleRate) * time;
        const int32_t d = static_cast<int32_t>(span);
        // The part of a frame left over: a span of 480.48 reads 480 frames back and blends in 0.48
        // of the next older frame.
        const double fraction = span - d;
        // Channels beyond the line's read silence and record nothing.
        for (int32_t c = 0; c < channels; ++c) {
            const float x = samples[c];
            // w is the frame written last, and the line is read before this frame is written. With
            // length 240001, w = 100 and d = 480, r0 is -380, wrapped to 239621, and r1 is 239620.
            const int32_t w = c < positions ? m_line.writePositions[static_cast<size_t>(c)] : 0;
            int32_t r0 = w - d;
            while (r0 < 0) r0 += length;
            int32_t r1 = r0 - 1;
            while (r1 < 0) r1 += length;
            const float a = m_line.Get(c, r0);
            const float b = m_line.Get(c, r1);
            const float delayed = static_cast<float>(a + (b - a) * fraction);
            if (c < positions) {
                const int32_t next = (w + 1) % length;
                m_line.writePositions[static_cast<size_t>(c)] = next;
                // Stores the input plus the fed-back echo, so a feedback of 0.5 halves each repeat
                // and 1 repeats at full level.
                m_line.Set(c, next, static_cast<float>(delayed * feedback + x));
            }
            samples[c] = static_cast<float>(static_cast<float>(x * (1.0f - m)) + delayed * m);
        }
    }
}

// ---- tremolo ----

namespace {

// One cycle of each shape, with values from 0 to 1. The sine is shifted by a quarter turn to start
// at its lowest point: 0 at x = 0, 0.5 at x = 0.25 and 1 at x = 0.5.
struct ShapeTables {
    double values[kLfoShapeCount][kLfoTableSize];
    ShapeTables() {
        for (int32_t j = 0; j < kLfoTableSize; ++j) {
            const double x = static_cast<double>(j) / kLfoTableSize;
            values[kLfoFalling][j] = 1.0 - x;
            values[kLfoRising][j] = x;
            values[kLfoSine][j] = (sin(2.0 * M_PI * x - M_PI / 2.0) + 1.0) / 2.0;
            values[kLfoSquare][j] = x < 0.5 ? 0.0 : 1.0;
            values[kLfoTriangle][j] = x < 0.5 ? 2.0 * x : 2.0 - 2.0 * x;
        }
    }
};

// Brings a phase into one turn: 1.25 becomes 0.25 and -0.25 becomes 0.75.
double Wrap01(double phase) {
    while (phase >= 1.0) phase -= 1.0;
    while (phase < 0.0) phase += 1.0;
    return phase;
}

}  // namespace

const double* LfoShapeTables_Get(int32_t shape) {
    // Built on the first call. The language makes that thread-safe, and later calls only read.
    static const ShapeTables tables;
    if (shape < 0 || shape >= kLfoShapeCount) return nullptr;
    return tables.values[shape];
}

void TremoloLfo::SetRate(int32_t rate) {
    sampleRate = rate;
    // Cycles per frame: 5 Hz at 48000 Hz is about 0.0001.
    increment = freq / sampleRate;
}

void TremoloLfo::SetFreq(double hz) {
    freq = hz;
    increment = freq / sampleRate;
}

void TremoloLfo::SetOffset(double value) {
    // Shifts the phase by the change in offset only: going from 0.25 to 0.5 adds 0.25, and setting
    // the same value again moves nothing.
    phase = Wrap01(phase + value - offset);
    offset = value;
}

double TremoloLfo::Step() {
    const double* table = LfoShapeTables_Get(shape);
    // An unknown shape gives full level and leaves the phase where it is.
    if (!table) return 1.0;
    const double pos = phase * kLfoTableSize;
    int32_t i = static_cast<int32_t>(pos);
    const double f = pos - i;
    // Adding 1 to a tiny negative phase can round to exactly 1.0, which would index one past the
    // end. f is taken before the wrap, so it stays a fraction.
    if (i >= kLfoTableSize) i -= kLfoTableSize;
    int32_t i1 = i + 1;
    if (i1 >= kLfoTableSize) i1 -= kLfoTableSize;
    const double e0 = table[i], e1 = table[i1];
    phase += increment;
    while (phase >= 1.0) phase -= 1.0;
    // The value belongs to the phase before this step's increment. The last entry blends into the
    // first, which closes the cycle.
    return e0 + (e1 - e0) * f;
}

TremoloEffect::TremoloEffect(const double* p, const AudioDeviceFormat& format) {
    // Builds the tables now, so that the first Process call does not have to.
    LfoShapeTables_Get(0);
    // Comes before the parameters, so that the frequency is divided by the device's rate.
    Configure(format);
    SetParameter(0, p[0]);
    SetParameter(1, p[1]);
    SetParameter(3, p[3]);
    SetParameter(4, p[4]);
    // Intensity starts as a fresh value instead of going through SetParameter, which is why index
    // 2 is absent above.
    m_intensity = SmoothedParam(AudioEffect_Clamp(p[2], 0.0, 1.0));
}

void TremoloEffect::Configure(const AudioDeviceFormat& format) {
    Lock hold(m_lock);
    for (TremoloLfo& lfo : m_lfo) lfo.SetRate(format.sampleRate);
    const double p = m_lfo[0].phase;
    // Realigns the oscillators to the first one's phase plus their own offsets, so a new format
    // keeps the lead between channels.
    for (TremoloLfo& lfo : m_lfo) lfo.phase = Wrap01(p + lfo.offset);
}

void TremoloEffect::SetParameter(int32_t index, double value) {
    Lock hold(m_lock);
    switch (index) {
        case 0: AudioEffect_SetBypass(this, value); break;
        case 1:
            for (TremoloLfo& lfo : m_lfo) lfo.SetFreq(AudioEffect_Clamp(value, 0.0, 20.0));
            break;
        case 2: m_intensity.Set(AudioEffect_Clamp(value, 0.0, 1.0)); break;
        case 3:
            // The phase lead of the odd channels over the even ones.
            for (int32_t c = 1; c < kEffectMaxChannels; c += 2) m_lfo[c].SetOffset(AudioEffect_Clamp(value, 0.0, 1.0));
            break;
        case 4: {
            // The cast drops the fraction, so 2.9 selects shape 2.
            const int32_t shape = std::clamp(static_cast<int32_t>(AudioEffect_Clamp(value, 0.0, 4.0)), 0, 4);
            for (TremoloLfo& lfo : m_lfo) lfo.shape = shape;
            break;
        }
        default: break;
    }
}

void TremoloEffect::Process(float* samples, int32_t channels, int32_t frames) {
    Lock hold(m_lock);
    const int32_t n = Channels8(channels);
    const bool bypassed = Bypassed();
    for (int32_t f = 0; f < frames; ++f, samples += n) {
        const double d = m_intensity.Advance();
        for (int32_t c = 0; c < n; ++c) {
            // Steps during bypass as well, so the oscillators keep running and stay in step with
            // each other.
            const double v = m_lfo[c].Step();
            if (bypassed) continue;
            const float x = samples[c];
            // Intensity sets the depth: at 0.5 the level swings between half, where v is 0, and
            // full, where v is 1. At 0 the input passes unchanged.
            samples[c] = static_cast<float>(static_cast<float>((1.0 - d) * x) + x * v * d);
        }
    }
}
