// Effects process the interleaved float mix of one bus in place, once per
// block, on the mixing thread. Only the gain effect exists so far: it is also
// the gain stage of every bus.
#pragma once

#include <stdint.h>

#include <atomic>
#include <memory>

struct AudioDeviceFormat {
    int32_t sampleRate;
    int32_t channels;
};

enum AudioEffectType : int32_t {
    kEffectBitcrusher = 0,
    kEffectDelay = 1,
    kEffectGain = 2,
    kEffectHPF2 = 3,
    kEffectLPF2 = 4,
    kEffectReverb1 = 5,
    kEffectTremolo = 6,
    kEffectPeakEQ = 7,
    kEffectHiShelf = 8,
    kEffectLoShelf = 9,
    kEffectEQ = 10,
    kEffectCompressor = 11,
};

class AudioEffect {
public:
    AudioEffect();
    virtual void Configure(const AudioDeviceFormat& format) = 0;
    virtual ~AudioEffect() = default;
    virtual void Process(float* samples, int32_t channels, int32_t frames) = 0;
    // Index 0 is the bypass of every kind; values are clamped into the kind's ranges.
    virtual void SetParameter(int32_t index, double value) = 0;

    int32_t id;                   // from one process-wide counter, the effect's handle
    std::atomic<uint8_t> bypass{0};
};

class GainEffect : public AudioEffect {
public:
    // The gain stage of a bus: gain 1, bypass off.
    GainEffect() = default;
    // From a parameter array (bypass, gain); null gives the defaults.
    explicit GainEffect(const double* parameters);
    void Configure(const AudioDeviceFormat&) override {}
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParameter(int32_t index, double value) override;
    double Gain() const { return m_gain.load(); }
    void SetGain(double gain);

private:
    std::atomic<double> m_gain{1.0};
};

// Makes an effect of the type with its parameter array (null: defaults) for the
// device format; empty for a type not built.
std::shared_ptr<AudioEffect> AudioEffect_Create(int32_t type, const double* parameters,
                                                const AudioDeviceFormat& format);
