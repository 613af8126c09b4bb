// Audio devices over SDL2. The audio subsystem is initialised for every open
// device and quit with it (SDL counts the initialisations), so a program that
// closes all its devices leaves no SDL audio state behind.
#include "runner/os/AudioDevice.h"

#include <SDL.h>

#include <atomic>
#include <string>

namespace os {

struct AudioDevice {
    SDL_AudioDeviceID id = 0;
    AudioDeviceCallback callback = nullptr;
    void* user = nullptr;
    std::atomic<AudioDeviceLostCallback> lost{nullptr};
    std::atomic<void*> lostUser{nullptr};
    bool watching = false;
};

namespace {

// SDL's text for the last failed open on this thread, kept before the
// subsystem is quit again.
thread_local std::string t_lastError;

void Trampoline(void* user, Uint8* stream, int length) {
    AudioDevice* device = static_cast<AudioDevice*>(user);
    device->callback(device->user, stream, length);
}

SDL_AudioFormat ToSdl(AudioSampleType type) {
    switch (type) {
        case kAudioSampleU8: return AUDIO_U8;
        case kAudioSampleS16: return AUDIO_S16SYS;
        default: return AUDIO_F32SYS;
    }
}

AudioSampleType FromSdl(SDL_AudioFormat format) {
    if (format == AUDIO_U8) return kAudioSampleU8;
    if (format == AUDIO_S16SYS) return kAudioSampleS16;
    if (format == AUDIO_F32SYS) return kAudioSampleF32;
    return kAudioSampleOther;
}

// Event watch: SDL posts a removal event when an open device is lost.
int WatchRemoval(void* user, SDL_Event* event) {
    AudioDevice* device = static_cast<AudioDevice*>(user);
    if (event->type == SDL_AUDIODEVICEREMOVED && event->adevice.iscapture == 0 && event->adevice.which == device->id) {
        AudioDeviceLostCallback callback = device->lost.load();
        if (callback) callback(device->lostUser.load());
    }
    return 1;
}

// The one process-wide watch for output devices that appear.
std::atomic<AudioDeviceLostCallback> g_addedCallback{nullptr};
std::atomic<void*> g_addedUser{nullptr};
bool g_watchingAdded = false;

int WatchAdded(void*, SDL_Event* event) {
    if (event->type == SDL_AUDIODEVICEADDED && event->adevice.iscapture == 0) {
        AudioDeviceLostCallback callback = g_addedCallback.load();
        if (callback) callback(g_addedUser.load());
    }
    return 1;
}

AudioDevice* Open(const char* name, bool capture, const AudioDeviceSpec& wanted, bool allowChanges,
                  AudioDeviceSpec* obtained, AudioDeviceCallback callback, void* user) {
    t_lastError.clear();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        t_lastError = SDL_GetError();
        return nullptr;
    }
    AudioDevice* device = new AudioDevice();
    device->callback = callback;
    device->user = user;
    SDL_AudioSpec want{};
    want.freq = wanted.frequency;
    want.format = ToSdl(wanted.type);
    want.channels = static_cast<Uint8>(wanted.channels);
    want.samples = static_cast<Uint16>(wanted.frames);
    want.callback = Trampoline;
    want.userdata = device;
    SDL_AudioSpec have{};
    int changes = allowChanges ? (SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE |
                                  SDL_AUDIO_ALLOW_FORMAT_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE)
                               : SDL_AUDIO_ALLOW_SAMPLES_CHANGE;
    device->id = SDL_OpenAudioDevice(name && name[0] ? name : nullptr, capture ? 1 : 0, &want, &have, changes);
    if (device->id == 0) {
        t_lastError = SDL_GetError();
        delete device;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    if (obtained) {
        obtained->frequency = have.freq;
        obtained->channels = have.channels;
        obtained->type = FromSdl(have.format);
        obtained->bitsPerSample = SDL_AUDIO_BITSIZE(have.format);
        obtained->frames = have.samples;
    }
    if (!capture) {
        SDL_AddEventWatch(WatchRemoval, device);
        device->watching = true;
    }
    return device;
}

}  // namespace

AudioDevice* AudioDevice_OpenOutput(const AudioDeviceSpec& wanted, bool allowChanges, AudioDeviceSpec* obtained,
                                    AudioDeviceCallback callback, void* user) {
    return Open(nullptr, false, wanted, allowChanges, obtained, callback, user);
}

AudioDevice* AudioDevice_OpenCapture(const char* name, const AudioDeviceSpec& wanted, AudioDeviceCallback callback,
                                     void* user) {
    return Open(name, true, wanted, false, nullptr, callback, user);
}

void AudioDevice_Pause(AudioDevice* device, bool paused) {
    if (device) SDL_PauseAudioDevice(device->id, paused ? 1 : 0);
}

void AudioDevice_Close(AudioDevice* device) {
    if (!device) return;
    if (device->watching) SDL_DelEventWatch(WatchRemoval, device);
    SDL_CloseAudioDevice(device->id);
    delete device;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice_SetLostCallback(AudioDevice* device, AudioDeviceLostCallback callback, void* user) {
    if (!device) return;
    device->lostUser.store(user);
    device->lost.store(callback);
}

bool AudioDevice_WatchOutputsAdded(AudioDeviceLostCallback callback, void* user) {
    AudioDevice_StopWatchingOutputs();
    // SDL announces the devices it finds when its audio starts: the watch is
    // added after that, so only later arrivals reach the callback.
    if (!callback || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    g_addedUser.store(user);
    g_addedCallback.store(callback);
    SDL_AddEventWatch(WatchAdded, nullptr);
    g_watchingAdded = true;
    return true;
}

void AudioDevice_StopWatchingOutputs() {
    if (!g_watchingAdded) return;
    SDL_DelEventWatch(WatchAdded, nullptr);
    g_addedCallback.store(nullptr);
    g_watchingAdded = false;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const char* AudioDevice_LastError() { return t_lastError.c_str(); }

std::vector<std::string> AudioDevice_CaptureNames() {
    std::vector<std::string> names;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return names;
    int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 1);
        names.emplace_back(name ? name : "");
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return names;
}

}  // namespace os
