// Audio devices over SDL2. The audio subsystem is initialised for every open
// device and quit with it (SDL counts the initialisations), so a program that
// closes all its devices leaves no SDL audio state behind. The one exception
// is the silent driver's output kept for its next open (AudioDevice_CloseOrKeep),
// which holds its initialisation until it is taken back or closed.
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
    bool output = false;
    // The open's request and SDL's answer: a kept output is taken back only
    // by the same request, which is then given the same answer.
    AudioDeviceSpec wanted;
    bool allowChanges = false;
    AudioDeviceSpec obtained;
};

namespace {

// SDL's text for the last failed open on this thread, kept before the
// subsystem is quit again.
thread_local std::string t_lastError;

// SDL's driver that plays nothing; its outputs are kept for their next open.
constexpr const char* kSilentDriver = "dummy";

// The output kept open by AudioDevice_CloseOrKeep, or null. Devices are opened
// and closed on the main thread.
AudioDevice* g_kept = nullptr;

// SDL chooses its driver when its audio starts from nothing: by the hint (or
// the environment variable of that name), else the first real driver that
// works, never the silent one.
bool SilentDriverAsked() {
    const char* asked = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    return asked != nullptr && SDL_strcasecmp(asked, kSilentDriver) == 0;
}

bool SilentDriverRunning() {
    const char* running = SDL_GetCurrentAudioDriver();
    return running != nullptr && SDL_strcasecmp(running, kSilentDriver) == 0;
}

// The kept output holds SDL audio up: when another driver is asked for, it
// goes before a start, so that the start chooses as one from nothing would.
void CloseKeptUnlessSilentAsked() {
    if (g_kept == nullptr || SilentDriverAsked()) return;
    AudioDevice* kept = g_kept;
    g_kept = nullptr;
    AudioDevice_Close(kept);
}

bool StartAudio() {
    CloseKeptUnlessSilentAsked();
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

bool SameSpec(const AudioDeviceSpec& a, const AudioDeviceSpec& b) {
    return a.frequency == b.frequency && a.channels == b.channels && a.type == b.type &&
           a.bitsPerSample == b.bitsPerSample && a.frames == b.frames;
}

// The kept output for this request, paused, now calling back to the caller;
// null when none is kept for it (a kept one that does not serve is closed).
AudioDevice* TakeKept(const AudioDeviceSpec& wanted, bool allowChanges, AudioDeviceCallback callback, void* user) {
    AudioDevice* kept = g_kept;
    if (kept == nullptr) return nullptr;
    g_kept = nullptr;
    // A device SDL lost while it was kept reports itself stopped.
    if (!SilentDriverAsked() || !SameSpec(kept->wanted, wanted) || kept->allowChanges != allowChanges ||
        SDL_GetAudioDeviceStatus(kept->id) != SDL_AUDIO_PAUSED) {
        AudioDevice_Close(kept);
        return nullptr;
    }
    // Paused, the device calls nothing: the resume that starts its callbacks
    // takes SDL's device lock after these writes.
    kept->callback = callback;
    kept->user = user;
    return kept;
}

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
    if (!capture) {
        if (AudioDevice* kept = TakeKept(wanted, allowChanges, callback, user)) {
            if (obtained) *obtained = kept->obtained;
            return kept;
        }
    }
    if (!StartAudio()) {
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
    device->wanted = wanted;
    device->allowChanges = allowChanges;
    device->obtained.frequency = have.freq;
    device->obtained.channels = have.channels;
    device->obtained.type = FromSdl(have.format);
    device->obtained.bitsPerSample = SDL_AUDIO_BITSIZE(have.format);
    device->obtained.frames = have.samples;
    if (obtained) *obtained = device->obtained;
    if (!capture) {
        SDL_AddEventWatch(WatchRemoval, device);
        device->watching = true;
        device->output = true;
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

void AudioDevice_CloseOrKeep(AudioDevice* device) {
    if (!device) return;
    if (!device->output || g_kept != nullptr || !SilentDriverRunning() || !SilentDriverAsked())
        return AudioDevice_Close(device);
    // Once the pause returns the callback is not running and is not called
    // again until a next open takes the device back and resumes it.
    SDL_PauseAudioDevice(device->id, 1);
    device->lost.store(nullptr);
    device->lostUser.store(nullptr);
    device->callback = nullptr;
    device->user = nullptr;
    g_kept = device;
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
    if (!callback || !StartAudio()) return false;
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
    if (!StartAudio()) return names;
    int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 1);
        names.emplace_back(name ? name : "");
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return names;
}

}  // namespace os
