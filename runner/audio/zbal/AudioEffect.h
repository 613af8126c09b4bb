// Effects process the interleaved float mix of one bus in place, once per
// block, on the mixing thread. One factory makes the twelve kinds by type
// number; every kind takes its parameters by index, clamped into the ranges of
// its table, and index 0 is always the bypass. The kinds themselves are
// declared in AudioEffects.h; the gain effect lives here because every bus owns
// one as its gain stage.
#pragma once

#include <stdint.h>

#include <atomic>
#include <memory>
#include <mutex>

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
constexpr int32_t kEffectTypeCount = 12;

// One row of a parameter table: the script member name, the clamping range,
// the default and whether the value is whole.
struct EffectParamDesc {
    const char* name;
    double min;
    double max;
    double defaultValue;
    bool isInteger;
};

// The table of an effect type (count rows), null with count 0 for an unknown type.
const EffectParamDesc* AudioEffect_GetParamTable(int32_t type, int32_t* count);
// x clamped to [min, max], the upper bound first: a NaN becomes min.
double AudioEffect_Clamp(double x, double min, double max);

// 2*pi rounded to single precision, as every rate-dependent formula uses it.
constexpr double kEffectTwoPi = 6.2831854820251465;

// Follows its target by one-pole smoothing, one step per frame.
struct SmoothedParam {
    static const double kCoefficient;  // exp(-2pi / 240)
    explicit SmoothedParam(double value = 0.0) : target(value), current(value) {}
    void Set(double value) { target = value; }
    double Advance() { return current = (1.0 - kCoefficient) * target + kCoefficient * current; }
    double target;
    double current;
};

// Moves linearly to its target over 720 frames.
struct RampedParam {
    static constexpr int32_t kLength = 720;
    explicit RampedParam(float value = 0.0f) : target(value), current(value) {}
    void Set(float value) {
        target = value;
        remaining = kLength;
        step = (target - current) / static_cast<float>(kLength);
    }
    float Advance() {
        if (remaining > 0) {
            --remaining;
            current += step;
        } else {
            current = target;
            step = 0.0f;
        }
        return current;
    }
    float target;
    float current;
    float step = 0.0f;
    int32_t remaining = 0;
};

// Whatever follows the output device: told the new format when the device
// has been replaced.
class DeviceDependent {
public:
    virtual void Configure(const AudioDeviceFormat& format) = 0;
    virtual ~DeviceDependent() = default;
};

class AudioEffect : public DeviceDependent {
public:
    AudioEffect();
    void Configure(const AudioDeviceFormat& format) override = 0;
    ~AudioEffect() override = default;
    virtual void Process(float* samples, int32_t channels, int32_t frames) = 0;
    // Index 0 is the bypass of every kind; values are clamped into the kind's
    // ranges; an index the kind does not have is ignored.
    virtual void SetParameter(int32_t index, double value) = 0;
    bool Bypassed() const { return bypass.load() != 0; }

    int32_t id;                   // from one process-wide counter, the effect's handle
    std::atomic<uint8_t> bypass{0};

protected:
    // Parameter writes come from the main thread while Process runs on the
    // mixing thread: kinds whose state is more than one word take this lock in
    // both, so a write is never seen half-done.
    std::mutex m_lock;
};

// Parameter 0 of every kind: clamped to [0, 1], any non-zero value bypasses.
void AudioEffect_SetBypass(AudioEffect* effect, double value);

class GainEffect : public AudioEffect {
public:
    // The gain stage of a bus: gain 1, bypass off.
    GainEffect() = default;
    // From a parameter array (bypass, gain).
    explicit GainEffect(const double* parameters);
    void Configure(const AudioDeviceFormat&) override {}
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParameter(int32_t index, double value) override;
    double Gain() const { return m_gain.load(); }
    void SetGain(double gain);

private:
    std::atomic<double> m_gain{1.0};
};

// Makes an effect of the type from its parameter array (one value per table
// row; null gives the defaults) for the device format; empty for a type
// outside 0 to 11, which takes no id.
std::shared_ptr<AudioEffect> AudioEffect_Create(int32_t type, const double* parameters,
                                                const AudioDeviceFormat& format);
