/*
 * Owns the process's mixer and carries out changes to its buses, effects and emitter routing,
 * along with a separate list of moving gain faders. Voices hang on emitters and an emitter points
 * at one bus; routing an emitter updates the bus's list, the emitter's pointer and the device
 * sources of its voices in one step. Bus lists and effect slots change under the mixer's lock,
 * while bypass is a lone atomic flag. AudioMixer_Create must come first: until then, creating a
 * bus or an effect returns -1. Faders need no mixer: GainFader_Set enters them in the list, and
 * GainFader_UpdateAll advances them and drops the finished ones.
 */
#include "runner/audio/zbal/AudioMixer.h"

#include <string.h>
#include <time.h>

#include <algorithm>
#include <atomic>

#include "runner/audio/zbal/AudioMain.h"
#include "runner/audio/zbal/AudioNoise.h"
#include "runner/audio/zbal/ZBOpenAL/AL.h"
#include "runner/audio/zbal/ZBOpenAL/ALmixer.h"
#include "runner/audio/zbal/ZBOpenAL/ALtypes.h"

namespace {

// The mixing thread reads the mixer while the main thread makes and destroys
// it: a release store publishes a mixer whose fields are all written.
std::atomic<AudioMixer*> g_mixer{nullptr};
// Counts every bus ever created other than main buses, which are always 0,
// so that a handle never names a bus of an earlier mixer.
int32_t g_nextBusId = 1;
uint32_t g_defaultListenerMask = 1;
// Faders on the move, newest first (main thread only).
std::vector<GainFader*> g_activeFaders;

AudioBus* NewBus() {
    AudioBus* bus = Audio_New<AudioBus>();
    bus->id = g_nextBusId++;
    return bus;
}

void RemoveActive(GainFader* fader) {
    // Keeps the order of the remaining faders, and does nothing when the fader is not in the list,
    // so callers need not check first.
    g_activeFaders.erase(std::remove(g_activeFaders.begin(), g_activeFaders.end(), fader), g_activeFaders.end());
}

}  // namespace

// ---- AudioBuffer ----

AudioBuffer::~AudioBuffer() { Audio_Free(data); }

// Sizes below 1 are raised to 1, so data is non-null and holds at least one sample after a
// successful allocation. Old samples are not carried over.
void AudioBuffer::Resize(int32_t wantChannels, int32_t wantFrames) {
    int32_t c = std::max(wantChannels, 1);
    int32_t f = std::max(wantFrames, 1);
    // Capacity is compared per dimension, not by total size: a block of 2 channels by 512 frames
    // asked for 1 by 1024 is reallocated, although both hold 1024 samples.
    if (capacityChannels < c || capacityFrames < f) {
        Audio_Free(data);
        data = static_cast<float*>(Audio_AllocAligned(64, sizeof(float) * static_cast<size_t>(c) * f));
        capacityChannels = c;
        capacityFrames = f;
    }
    channels = c;
    frames = f;
    memset(data, 0, sizeof(float) * static_cast<size_t>(c) * f);
}

float AudioBuffer::Get(int32_t channel, int32_t frame) const {
    if (channel < 0 || channel >= channels || frame < 0 || frame >= frames) return 0.0f;
    // Samples of one frame lie side by side: with 2 channels, channel 1 of frame 3 is at index 1 +
    // 3 * 2 = 7.
    return data[channel + frame * channels];
}

void AudioBuffer::Set(int32_t channel, int32_t frame, float value) {
    if (channel < 0 || channel >= channels || frame < 0 || frame >= frames) return;
    data[channel + frame * channels] = value;
}

// ---- AudioMixer ----

AudioMixer* AudioMixer_Get() { return g_mixer.load(std::memory_order_acquire); }

// A second call leaves the existing mixer alone. The lock and the main bus must exist before the
// store, because a reader may use both as soon as it sees the pointer.
void AudioMixer_Create() {
    if (g_mixer) return;
    AudioMixer* mixer = Audio_New<AudioMixer>();
    AudioMutex_Create(&mixer->lock);
    mixer->mainBus = Audio_New<AudioBus>();
    mixer->mainBus->id = 0;
    g_mixer.store(mixer, std::memory_order_release);
}

void AudioMixer_Destroy() {
    AudioMixer* mixer = g_mixer.load();
    if (!mixer) return;
    // Cleared before anything is freed, so that AudioMixer_Get gives null from here on. The main
    // bus needs its own delete because it is not in the buses list.
    g_mixer.store(nullptr);
    Audio_Delete(mixer->mainBus);
    for (AudioBus* bus : mixer->buses) Audio_Delete(bus);
    Audio_Delete(mixer);
}

int32_t AudioMixer_CreateBus() {
    if (!g_mixer) return -1;
    // The push may move the vector's storage, so it must not happen while a block is being mixed
    // from that list.
    AudioMutexHold hold(&AudioMixer_Get()->lock);
    AudioBus* bus = NewBus();
    AudioMixer_Get()->buses.push_back(bus);
    return bus->id;
}

void AudioMixer_DestroyBus(AudioBus* bus) {
    if (!g_mixer) return;
    auto it = std::find(AudioMixer_Get()->buses.begin(), AudioMixer_Get()->buses.end(), bus);
    // The main bus is not in this list, so a request to destroy it ends here, as does one for an
    // unknown or null pointer.
    if (it == AudioMixer_Get()->buses.end()) return;
    AudioMutexHold hold(&AudioMixer_Get()->lock);
    // Its emitters feed the main bus from now on, without entering its list.
    for (AudioEmitter* emitter : bus->emitters) AudioEmitter_SetBus(emitter, AudioMixer_Get()->mainBus);
    // A source routed to the bus by other means (or whose voice has left the
    // emitter) must not keep pointing at a freed bus.
    Zbal_ReplaceBus(bus, AudioMixer_Get()->mainBus);
    AudioMixer_Get()->buses.erase(it);
    Audio_Delete(bus);
}

// Takes no lock. The main bus is tested separately, being kept outside the list, and an unknown id
// gives null.
AudioBus* AudioMixer_FindBus(int32_t id) {
    if (!g_mixer) return nullptr;
    if (AudioMixer_Get()->mainBus->id == id) return AudioMixer_Get()->mainBus;
    for (AudioBus* bus : AudioMixer_Get()->buses)
        if (bus->id == id) return bus;
    return nullptr;
}

int32_t AudioMixer_CreateEffect(int32_t type, const double* parameters) {
    if (!g_mixer) return -1;
    uint64_t format = Audio_GetDeviceFormat();
    // The device format arrives packed in 64 bits: the low half fills the first field and the high
    // half the second. For example, 0x000000020000BB80 gives 48000 and 2.
    AudioDeviceFormat deviceFormat{static_cast<int32_t>(format & 0xFFFFFFFFu), static_cast<int32_t>(format >> 32)};
    std::shared_ptr<AudioEffect> effect = AudioEffect_Create(type, parameters, deviceFormat);
    if (!effect) return -1;
    AudioMixer_Get()->effects[effect->id] = effect;
    return effect->id;
}

// Drops only the map's reference. An effect still set in a bus slot lives on there until the slot
// is changed or the bus is deleted.
void AudioMixer_DestroyEffect(int32_t handle) {
    if (g_mixer) AudioMixer_Get()->effects.erase(handle);
}

std::shared_ptr<AudioEffect> AudioMixer_FindEffect(int32_t handle) {
    if (!g_mixer) return {};
    auto it = AudioMixer_Get()->effects.find(handle);
    return it == AudioMixer_Get()->effects.end() ? nullptr : it->second;
}

// Reaches the effects that still have a handle in the map. The lock keeps a block from being mixed
// while their settings change.
void AudioMixer_ConfigureEffects(const AudioDeviceFormat& format) {
    if (!g_mixer) return;
    AudioMutexHold hold(&AudioMixer_Get()->lock);
    for (auto& entry : AudioMixer_Get()->effects) entry.second->Configure(format);
}

// Takes no lock and does not test for a mixer, so the caller must hold the lock and know that a
// mixer exists. Since a resize clears, the scratch and bus buffers start out silent.
void AudioMixer_Prepare(int32_t sourceChannels, int32_t deviceChannels, int32_t frames) {
    AudioMixer_Get()->scratch.Resize(sourceChannels, frames);
    AudioMixer_Get()->mainBus->buffer.Resize(deviceChannels, frames);
    for (AudioBus* bus : AudioMixer_Get()->buses) bus->buffer.Resize(deviceChannels, frames);
}

void AudioMixer_RouteEmitter(AudioEmitter* emitter, AudioBus* bus) {
    if (!g_mixer || !bus || emitter->bus == bus) return;
    AudioMutexHold hold(&AudioMixer_Get()->lock);
    if (emitter->bus) {
        auto& list = emitter->bus->emitters;
        auto it = std::find(list.begin(), list.end(), emitter);
        // The emitter may be missing from its bus's list: AudioMixer_DestroyBus points emitters at
        // the main bus without listing them there.
        if (it != list.end()) list.erase(it);
    }
    if (std::find(bus->emitters.begin(), bus->emitters.end(), emitter) == bus->emitters.end())
        bus->emitters.push_back(emitter);
    // Also redirects the sources of voices already on the emitter, so that they move to the new
    // bus with it.
    AudioEmitter_SetBus(emitter, bus);
}

void AudioMixer_RouteEmitterToMain(AudioEmitter* emitter) {
    if (g_mixer) AudioMixer_RouteEmitter(emitter, AudioMixer_Get()->mainBus);
}

void AudioBus_SetEffect(AudioBus* bus, int32_t slot, std::shared_ptr<AudioEffect> effect) {
    if (slot < 0 || slot >= kBusEffectSlots || !g_mixer) return;
    AudioMutexHold hold(&AudioMixer_Get()->lock);
    // Passing null empties the slot. The replaced effect loses this reference under the lock, so
    // it cannot go away in the middle of a block.
    bus->slots[slot] = std::move(effect);
}

std::shared_ptr<AudioEffect> AudioBus_GetEffect(AudioBus* bus, int32_t slot) {
    if (slot < 0 || slot >= kBusEffectSlots) return {};
    return bus->slots[slot];
}

void AudioBus_SetBypass(AudioBus* bus, bool bypass) { bus->bypass.store(bypass ? 1 : 0); }
bool AudioBus_GetBypass(AudioBus* bus) { return bus->bypass.load() != 0; }
void AudioBus_SetGain(AudioBus* bus, double gain) { bus->gainStage.SetGain(gain); }
double AudioBus_GetGain(AudioBus* bus) { return bus->gainStage.Gain(); }
int32_t AudioBus_GetId(AudioBus* bus) { return bus->id; }

// ---- emitters ----

void AudioEmitter_SetDefaultListenerMask(uint32_t mask) { g_defaultListenerMask = mask; }

AudioEmitter* AudioEmitter_Create() {
    AudioEmitter* emitter = Audio_New<AudioEmitter>();
    emitter->listenerMask = g_defaultListenerMask;
    AudioMixer_RouteEmitterToMain(emitter);
    return emitter;
}

void AudioEmitter_Destroy(AudioEmitter* emitter) {
    if (!emitter) return;
    // The bus keeps raw emitter pointers and walks them when it is destroyed, so the emitter must
    // leave the list before it is freed.
    if (g_mixer && emitter->bus) {
        AudioMutexHold hold(&AudioMixer_Get()->lock);
        auto& list = emitter->bus->emitters;
        list.erase(std::remove(list.begin(), list.end(), emitter), list.end());
    }
    Audio_Delete(emitter);
}

void AudioEmitter_Reset(AudioEmitter* emitter) {
    AudioBus* bus = emitter->bus;  // kept so that routing leaves that bus's list
    *emitter = AudioEmitter();
    emitter->bus = bus;
    emitter->listenerMask = g_defaultListenerMask;
    // The voice list is already empty here, so routing changes the emitter's bus but touches no
    // device source.
    AudioMixer_RouteEmitterToMain(emitter);
}

// Returns the entry's index. Entries are reused in place rather than erased, so the indices of
// other voices stay valid.
int32_t AudioEmitter_AddVoice(AudioEmitter* emitter, AudioNoise* voice) {
    for (size_t i = 0; i < emitter->voices.size(); ++i) {
        if (!emitter->voices[i] || !emitter->voices[i]->active) {
            emitter->voices[i] = voice;
            return static_cast<int32_t>(i);
        }
    }
    emitter->voices.push_back(voice);
    // Reports the emitter when its list grows from empty to one entry. Reusing a freed entry does
    // not report it again.
    if (emitter->voices.size() == 1) Audio_NoteEmitterVoices(emitter);
    return static_cast<int32_t>(emitter->voices.size() - 1);
}

void AudioEmitter_RemoveVoice(AudioEmitter* emitter, AudioNoise* voice) {
    for (AudioNoise*& entry : emitter->voices) {
        if (entry != voice) continue;
        entry = nullptr;
        voice->emitter = nullptr;
        return;
    }
}

// Does not touch any bus's emitter list and takes no lock; AudioMixer_RouteEmitter and
// AudioMixer_DestroyBus call it while holding the lock.
void AudioEmitter_SetBus(AudioEmitter* emitter, AudioBus* bus) {
    emitter->bus = bus;
    for (AudioNoise* voice : emitter->voices)
        if (voice) zbalSourcePointer(AudioNoise_Source(voice), kZbalSourceBus, bus);
}

// ---- gain faders ----

void GainFader_Init(GainFader* fader, float value) {
    *fader = GainFader();
    // All three agree, so an update that finds no fade running copies the target and leaves the
    // value unchanged.
    fader->current = fader->start = fader->target = value;
}

void GainFader_Set(GainFader* fader, float value, float milliseconds) {
    // Removed first so that a fader is in the list at most once; an immediate set thereby also
    // cancels a running fade.
    RemoveActive(fader);
    fader->target = value;
    int64_t now = NowNanoseconds();
    if (milliseconds > 0.0f) {
        double duration = static_cast<double>(milliseconds) * 1e6;
        // A fade that interrupts another starts from the last updated value, so the gain does not
        // jump back.
        fader->start = fader->current;
        fader->delta = value - fader->current;
        fader->startTime = now;
        fader->endTime = now + static_cast<int64_t>(duration);
        fader->inverseDuration = static_cast<float>(1.0 / duration);
        g_activeFaders.insert(g_activeFaders.begin(), fader);
    } else {
        fader->current = value;
        // An end time of now makes a later GainFader_Update return false at once, with the target
        // as its value.
        fader->endTime = now;
    }
}

bool GainFader_Update(GainFader* fader) {
    int64_t now = NowNanoseconds();
    if (now >= fader->endTime) {
        fader->current = fader->target;
        return false;
    }
    // Fading from 0.2 to 1.0 over 500 ms gives a delta of 0.8. After 125 ms t is 0.25 and current
    // is 0.2 + 0.8 * 0.25 = 0.4.
    float t = static_cast<float>(now - fader->startTime) * fader->inverseDuration;
    fader->current = fader->start + fader->delta * std::min(1.0f, std::max(0.0f, t));
    return true;
}

// Returns the stored value without looking at the clock, so it is as fresh as the last update.
float GainFader_Get(const GainFader* fader) { return fader->current; }

// Must be called before a fader's memory goes away during a fade, since the list holds raw
// pointers.
void GainFader_Unregister(GainFader* fader) { RemoveActive(fader); }

void GainFader_UpdateAll() {
    std::vector<GainFader*> moving;
    // Survivors are gathered in a second list, so nothing is erased during the walk and the order
    // is kept. A fader that arrives has already been set to its exact target.
    for (GainFader* fader : g_activeFaders)
        if (GainFader_Update(fader)) moving.push_back(fader);
    g_activeFaders.swap(moving);
}
