#include "runner/audio/zbal/AudioEffect.h"

#include <float.h>

namespace {

std::atomic<int32_t> g_nextEffectId{0};

// Gain's range: 0 up to the largest double; a NaN becomes the minimum.
double ClampGain(double gain) { return gain >= 0.0 ? (gain <= DBL_MAX ? gain : DBL_MAX) : 0.0; }

constexpr double kDefaultEffectGain = 0.5;

}  // namespace

AudioEffect::AudioEffect() : id(g_nextEffectId.fetch_add(1)) {}

GainEffect::GainEffect(const double* parameters) {
    m_gain.store(kDefaultEffectGain);
    if (parameters) {
        SetParameter(0, parameters[0]);
        SetParameter(1, parameters[1]);
    }
}

void GainEffect::SetGain(double gain) { m_gain.store(ClampGain(gain)); }

void GainEffect::SetParameter(int32_t index, double value) {
    if (index == 0) bypass.store(value >= 1.0 ? 1 : 0);
    else if (index == 1) SetGain(value);
}

void GainEffect::Process(float* samples, int32_t channels, int32_t frames) {
    if (bypass.load()) return;
    double gain = m_gain.load();
    int64_t count = static_cast<int64_t>(channels) * frames;
    for (int64_t i = 0; i < count; ++i) samples[i] = static_cast<float>(samples[i] * gain);
}

std::shared_ptr<AudioEffect> AudioEffect_Create(int32_t type, const double* parameters,
                                                const AudioDeviceFormat& format) {
    std::shared_ptr<AudioEffect> effect;
    if (type == kEffectGain) effect = std::make_shared<GainEffect>(parameters);
    if (effect) effect->Configure(format);
    return effect;
}
