// The mixer's containers: the buses with their eight effect slots and gain
// stage, the effects by handle and the frame buffers the mixer works in; the
// emitters that route voices to buses; and the gain fader, a gain moving
// linearly to a target. The upper layer manages them on the main thread, the
// mixer reads them on the mixing thread under the mixer's lock.
#pragma once

#include <stdint.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "runner/audio/zbal/AudioEffect.h"
#include "runner/audio/zbal/AudioPlatform.h"

struct AudioNoise;

// A block of interleaved float frames. A resize always clears; the allocation
// only grows.
class AudioBuffer {
public:
    AudioBuffer() = default;
    virtual ~AudioBuffer();
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;
    virtual void Resize(int32_t channels, int32_t frames);
    // Outside the channels or frames: reads 0, writes nothing.
    float Get(int32_t channel, int32_t frame) const;
    void Set(int32_t channel, int32_t frame, float value);

    float* data = nullptr;  // from the allocator table
    int32_t capacityChannels = 0;
    int32_t capacityFrames = 0;
    int32_t channels = 0;
    int32_t frames = 0;
};

struct AudioEmitter;

constexpr int32_t kBusEffectSlots = 8;

struct AudioBus {
    int32_t id = 0;                 // from a process-wide counter; the main bus is 0
    std::atomic<uint8_t> bypass{0}; // effects and gain stage skipped, frames still summed
    GainEffect gainStage;           // after the slots; the bus gain is its gain
    std::shared_ptr<AudioEffect> slots[kBusEffectSlots];
    AudioBuffer buffer;             // device channels x block frames while mixing
    std::vector<AudioEmitter*> emitters;  // routed to this bus
};

struct AudioMixer {
    AudioMutex lock;                // taken before the context lock; the mixer holds it for a block
    AudioBus* mainBus = nullptr;
    std::vector<AudioBus*> buses;   // the others, creation order
    AudioBuffer scratch;
    std::unordered_map<int32_t, std::shared_ptr<AudioEffect>> effects;
};

// The one mixer of the process (none before AudioMixer_Create).
AudioMixer* AudioMixer_Get();
void AudioMixer_Create();
void AudioMixer_Destroy();
int32_t AudioMixer_CreateBus();
void AudioMixer_DestroyBus(AudioBus* bus);
AudioBus* AudioMixer_FindBus(int32_t id);
int32_t AudioMixer_CreateEffect(int32_t type, const double* parameters);
void AudioMixer_DestroyEffect(int32_t handle);
std::shared_ptr<AudioEffect> AudioMixer_FindEffect(int32_t handle);
void AudioMixer_ConfigureEffects(const AudioDeviceFormat& format);
void AudioMixer_Prepare(int32_t sourceChannels, int32_t deviceChannels, int32_t frames);
void AudioMixer_RouteEmitter(AudioEmitter* emitter, AudioBus* bus);
void AudioMixer_RouteEmitterToMain(AudioEmitter* emitter);

void AudioBus_SetEffect(AudioBus* bus, int32_t slot, std::shared_ptr<AudioEffect> effect);
std::shared_ptr<AudioEffect> AudioBus_GetEffect(AudioBus* bus, int32_t slot);
void AudioBus_SetBypass(AudioBus* bus, bool bypass);
bool AudioBus_GetBypass(AudioBus* bus);
void AudioBus_SetGain(AudioBus* bus, double gain);
double AudioBus_GetGain(AudioBus* bus);
int32_t AudioBus_GetId(AudioBus* bus);

// ---- emitters ----

struct AudioEmitter {
    float position[3] = {};
    float velocity[3] = {};
    uint8_t active = 0;
    float referenceDistance = 100.0f;
    float maxDistance = 100000.0f;
    float falloffFactor = 1.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
    std::vector<AudioNoise*> voices;  // a freed entry holds none and is reused
    AudioBus* bus = nullptr;
};

// The listener mask new emitters take.
void AudioEmitter_SetDefaultListenerMask(uint32_t mask);
AudioEmitter* AudioEmitter_Create();
void AudioEmitter_Destroy(AudioEmitter* emitter);
void AudioEmitter_Reset(AudioEmitter* emitter);
int32_t AudioEmitter_AddVoice(AudioEmitter* emitter, AudioNoise* voice);
void AudioEmitter_RemoveVoice(AudioEmitter* emitter, AudioNoise* voice);
void AudioEmitter_SetBus(AudioEmitter* emitter, AudioBus* bus);

// ---- gain faders ----

struct GainFader {
    float current = 0.0f;
    float start = 0.0f;
    float target = 0.0f;
    float delta = 0.0f;             // target - start
    int64_t startTime = 0;          // nanoseconds
    int64_t endTime = 0;
    float inverseDuration = 0.0f;   // 1 / duration in nanoseconds
};

void GainFader_Init(GainFader* fader, float value);
void GainFader_Set(GainFader* fader, float value, float milliseconds);
// Moves the fader to now; false once it has reached its target.
bool GainFader_Update(GainFader* fader);
float GainFader_Get(const GainFader* fader);
void GainFader_Unregister(GainFader* fader);
// Advances every active fader and drops those that arrived (the engine tick).
void GainFader_UpdateAll();
