// The effect kinds other than gain: the biquad filters and the equaliser that
// chains them, bit crusher, compressor, delay, tremolo and reverb. Each takes
// its parameter array (one value per row of its table) at construction and
// keeps its time-dependent state moving while bypassed, so that switching the
// bypass off does not start from stale state.
#pragma once

#include <memory>
#include <vector>

#include "runner/audio/zbal/AudioEffect.h"
#include "runner/audio/zbal/AudioMixer.h"

constexpr int32_t kEffectMaxChannels = 8;

// ---- biquad filters ----

// Coefficients already divided by a0.
struct BiquadCoefficients {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// The coefficient set of a filter type (3, 4, 7, 8 or 9) at a frequency, q
// and linear gain, for a sample rate.
BiquadCoefficients Biquad_Compute(int32_t type, double freq, double q, double gain, int32_t sampleRate);

// One class per filter type; they differ only in their coefficient formula.
template <int32_t Type>
class BiquadEffect : public AudioEffect {
public:
    BiquadEffect(const double* parameters, const AudioDeviceFormat& format);
    void Configure(const AudioDeviceFormat& format) override;
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParameter(int32_t index, double value) override;

    double Freq() const { return m_freq; }
    double Q() const { return m_q; }
    double GainFactor() const { return m_gain; }
    BiquadCoefficients Coefficients() const { return m_c; }

private:
    void Recompute();

    int32_t m_sampleRate;
    double m_freq = 0.0;
    double m_q = 1.0;
    double m_gain = 1.0;
    BiquadCoefficients m_c;
    float m_x1[kEffectMaxChannels] = {}, m_x2[kEffectMaxChannels] = {};
    float m_y1[kEffectMaxChannels] = {}, m_y2[kEffectMaxChannels] = {};
};

using HPF2Effect = BiquadEffect<kEffectHPF2>;
using LPF2Effect = BiquadEffect<kEffectLPF2>;
using PeakEQEffect = BiquadEffect<kEffectPeakEQ>;
using HiShelfEffect = BiquadEffect<kEffectHiShelf>;
using LoShelfEffect = BiquadEffect<kEffectLoShelf>;

// Runs up to eight band effects in series; it owns none of them.
class EQEffect : public AudioEffect {
public:
    static constexpr int32_t kBands = 8;
    explicit EQEffect(const double* parameters);
    void Configure(const AudioDeviceFormat&) override {}
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParameter(int32_t index, double value) override;
    // Holds the band weakly; false for an index outside 0 to 7.
    bool SetBand(int32_t index, const std::shared_ptr<AudioEffect>& band);

private:
    std::weak_ptr<AudioEffect> m_bands[kBands];
    AudioBuffer m_scratch;
};

// ---- bit crusher, compressor, delay, tremolo ----

class BitcrusherEffect : public AudioEffect {
public:
    explicit BitcrusherEffect(const double* parameters);
    void Configure(const AudioDeviceFormat&) override {}
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParameter(int32_t index, double value) override;

    int32_t Factor() const { return m_factor; }
    int32_t Resolution() const { return m_resolution; }

private:
    SmoothedParam m_gain;
    int32_t m_factor = 20;
    int32_t m_resolution = 8;
    RampedParam m_mix;
    double m_held[kEffectMaxChannels] = {};
    int32_t m_counter = 0;
};

class CompressorEffect : public AudioEffect {
public:
    CompressorEffect(const double* parameters, const AudioDeviceFormat& format);
    void Configure(const AudioDeviceFormat&) override {}
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParameter(int32_t index, double value) override;

    double Envelope() const { return m_envelope; }

private:
    struct EnvelopeCoefficients {
        int32_t sampleRate;
        double attack, attackTime;
        double release, releaseTime;
    };

    SmoothedParam m_ingain;
    std::atomic<double> m_threshold, m_ratio, m_attack, m_release;
    SmoothedParam m_outgain;
    double m_envelope = 0.0;
    EnvelopeCoefficients m_coefficients;
};

// The delay's line: interleaved frames with one write position per channel.
class DelayLine : public AudioBuffer {
public:
    void Resize(int32_t channels, int32_t frames) override;
    std::vector<int32_t> writePositions;
    int32_t mostChannels = 0;
};

class DelayEffect : public AudioEffect {
public:
    DelayEffect(const double* parameters, const AudioDeviceFormat& format);
    void Configure(const AudioDeviceFormat& format) override;
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParameter(int32_t index, double value) override;

    const DelayLine& Line() const { return m_line; }

private:
    RampedParam m_time, m_feedback, m_mix;
    DelayLine m_line;
    int32_t m_sampleRate = 0;
};

enum LfoShape : int32_t { kLfoFalling = 0, kLfoRising = 1, kLfoSine = 2, kLfoSquare = 3, kLfoTriangle = 4 };
constexpr int32_t kLfoShapeCount = 5;
constexpr int32_t kLfoTableSize = 512;

// The five wave tables, built once on first use.
const double* LfoShapeTables_Get(int32_t shape);

struct TremoloLfo {
    int32_t sampleRate = 48000;
    int32_t shape = kLfoFalling;
    double freq = 1.0;
    double phase = 0.0;
    double increment = 0.0;
    double offset = 0.0;
    void SetRate(int32_t rate);
    void SetFreq(double hz);
    void SetOffset(double value);
    double Step();
};

class TremoloEffect : public AudioEffect {
public:
    TremoloEffect(const double* parameters, const AudioDeviceFormat& format);
    void Configure(const AudioDeviceFormat& format) override;
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParameter(int32_t index, double value) override;

    const TremoloLfo& Lfo(int32_t channel) const { return m_lfo[channel]; }

private:
    SmoothedParam m_intensity;
    TremoloLfo m_lfo[kEffectMaxChannels];
};

// ---- reverb ----

struct CombFilter {
    float* buffer = nullptr;
    int32_t size = 0;
    int32_t index = 0;
    float damp1 = 0.0f;
    float damp2 = 0.0f;
    float feedback = 0.0f;
    float filterStore = 0.0f;
};

struct AllpassFilter {
    float* buffer = nullptr;
    int32_t size = 0;
    int32_t index = 0;
    float feedback = 0.5f;
};

class Reverb1Effect : public AudioEffect {
public:
    static constexpr int32_t kCombs = 8;
    static constexpr int32_t kAllpasses = 4;
    Reverb1Effect(const double* parameters, const AudioDeviceFormat& format);
    ~Reverb1Effect() override;
    void Configure(const AudioDeviceFormat& format) override;
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParameter(int32_t index, double value) override;

    int32_t Channels() const { return m_channels; }
    const CombFilter& Comb(int32_t channel, int32_t i) const { return m_combs[channel * kCombs + i]; }
    const AllpassFilter& Allpass(int32_t channel, int32_t i) const { return m_allpasses[channel * kAllpasses + i]; }

private:
    void SetSize(double size);
    void SetDamp(double damp);

    CombFilter m_combs[kEffectMaxChannels * kCombs];
    AllpassFilter m_allpasses[kEffectMaxChannels * kAllpasses];
    RampedParam m_mix;
    float m_roomSize = 0.0f;
    float m_damp = 0.0f;
    int32_t m_channels = 0;
};
