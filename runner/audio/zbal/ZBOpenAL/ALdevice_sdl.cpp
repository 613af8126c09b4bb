// The platform devices over the os layer's SDL2 audio: the output device plays
// the mixer's blocks through the default output, the capture device records a
// named input into a ring of 16-bit mono samples at 16000 Hz. SDL runs each
// device's callback on a thread of its own, which is the device's mixing or
// capture thread.
#include <string.h>

#include <algorithm>

#include <string>
#include <vector>

#include "runner/audio/zbal/ZBOpenAL/AL.h"
#include "runner/audio/zbal/ZBOpenAL/ALdevice.h"
#include "runner/os/AudioDevice.h"

namespace {

constexpr int32_t kCaptureListBytes = 1024;
constexpr int32_t kCaptureFrequency = 16000;
constexpr int32_t kCaptureRingSamples = 32000;
constexpr int32_t kCapturePacketSamples = 2048;
// Frames SDL is asked to hand over per callback.
constexpr int32_t kOutputFrames = 1024;

char g_captureList[kCaptureListBytes];

void Render(void* user, uint8_t* bytes, int32_t length) {
    ALCdevice_sdl* device = static_cast<ALCdevice_sdl*>(user);
    const int32_t frameBytes = FormatChannels(device->format) * FormatBytesPerSample(device->format);
    // Silence first: the mixer leaves the block untouched when it has nothing to mix from.
    memset(bytes, 0, static_cast<size_t>(length));
    if (frameBytes > 0) ALCdevice_RenderBlock(device, bytes, static_cast<uint32_t>(length / frameBytes));
}

void Captured(void* user, uint8_t* bytes, int32_t length) {
    ALCdevice_capture_sdl* device = static_cast<ALCdevice_capture_sdl*>(user);
    const int32_t frameBytes = device->streamChannels * device->streamBits / 8;
    if (frameBytes > 0) device->TakePacket(bytes, length / frameBytes);
}

// The open output going away or another appearing may change which device is
// the default one: the engine tick reopens the default output either way.
void DeviceChanged(void*) { Zbal_NotifyDefaultDeviceChanged(); }

os::AudioSampleType TypeOf(int32_t format) {
    switch (FormatBytesPerSample(format)) {
        case 1: return os::kAudioSampleU8;
        case 2: return os::kAudioSampleS16;
        default: return os::kAudioSampleF32;
    }
}

}  // namespace

// ---- output ----

// On SDL's silent driver the stream stays open for the next output device
// (the library's next start): closing it would wait out SDL's periods.
ALCdevice_sdl::~ALCdevice_sdl() { os::AudioDevice_CloseOrKeep(stream); }

void ALCdevice_sdl::OpenPlayback(const char*) {
    os::AudioDeviceSpec wanted;
    wanted.frequency = static_cast<int32_t>(frequency);
    wanted.channels = 2;
    wanted.type = os::kAudioSampleF32;
    wanted.frames = kOutputFrames;
    os::AudioDeviceSpec obtained;
    stream = os::AudioDevice_OpenOutput(wanted, true, &obtained, Render, this);
    if (!stream) return Zbal_SetError(zbalGetCurrentContext(), kZbalInvalidValue);
    // The mixer writes 16-bit and float blocks; anything else is taken as float.
    const bool isFloat = obtained.type != os::kAudioSampleS16;
    const int32_t deviceFormat = DeviceFormatFor(obtained.channels, isFloat, isFloat ? 32 : 16);
    if (FormatChannels(deviceFormat) != obtained.channels || TypeOf(deviceFormat) != obtained.type) {
        // SDL converts from exactly the device format when told to take no changes.
        os::AudioDevice_Close(stream);
        wanted.frequency = obtained.frequency;
        wanted.channels = FormatChannels(deviceFormat);
        wanted.type = TypeOf(deviceFormat);
        stream = os::AudioDevice_OpenOutput(wanted, false, &obtained, Render, this);
        if (!stream) return Zbal_SetError(zbalGetCurrentContext(), kZbalInvalidValue);
    }
    format = deviceFormat;
    frequency = static_cast<uint32_t>(obtained.frequency);
    updateSize = static_cast<uint32_t>(obtained.frames);
    numPeriods = 1;
    channelCount = obtained.channels;
    os::AudioDevice_SetLostCallback(stream, DeviceChanged, nullptr);
}

void ALCdevice_sdl::StopPlayback() { os::AudioDevice_Pause(stream, true); }

void ALCdevice_sdl::StartPlayback() {}

void ALCdevice_sdl::StartMixThread() { os::AudioDevice_Pause(stream, false); }

// Once the pause returns the callback is not running and is not called again,
// so the mixer is never called on a device being closed.
void ALCdevice_sdl::StopMixThread() { os::AudioDevice_Pause(stream, true); }

void Zbal_WatchDeviceChanges(bool on) {
    if (on) os::AudioDevice_WatchOutputsAdded(DeviceChanged, nullptr);
    else os::AudioDevice_StopWatchingOutputs();
}

// ---- capture ----

ALCdevice_capture_sdl::~ALCdevice_capture_sdl() {
    os::AudioDevice_Close(stream);
    Audio_Free(ring);
}

void ALCdevice_capture_sdl::OpenCapture(int32_t wantedFrequency, int32_t bufferSamples) {
    os::AudioDeviceSpec wanted;
    wanted.frequency = wantedFrequency;
    wanted.channels = 1;
    wanted.type = os::kAudioSampleF32;
    wanted.bitsPerSample = 32;
    wanted.frames = 1024;
    streamFrequency = wantedFrequency;
    streamChannels = 1;
    streamBits = 32;
    InitRing(static_cast<uint32_t>(2 * bufferSamples));
    stream = os::AudioDevice_OpenCapture(deviceName, wanted, Captured, this);
    if (!stream) {
        // The open stops here: the format line is only for a stream that runs.
        Audio_Log(kAudioLogError, "SDL_OpenAudioDevice failed: %s\n", os::AudioDevice_LastError());
        return;
    }
    Audio_Log(kAudioLogInfo, "Using audio input with stream format: %d Hz - %d channel(s) - %d bits/sample\n",
              streamFrequency, streamChannels, streamBits);
    os::AudioDevice_Pause(stream, false);
}

void ALCdevice_capture_sdl::InitRing(uint32_t capacity) {
    if (!ringLock.handle()) AudioMutex_Create(&ringLock);
    AudioMutexHold hold(&ringLock);
    Audio_Free(ring);
    ringCapacity = capacity;
    ring = static_cast<uint8_t*>(Audio_Alloc(ringCapacity));
    ringRead = ringWrite = 0;
}

void ALCdevice_capture_sdl::CloseCapture() {
    os::AudioDevice_Close(stream);
    stream = nullptr;
}

void ALCdevice_capture_sdl::StartCapture() { capturing.store(true); }
void ALCdevice_capture_sdl::StopCapture() { capturing.store(false); }

void ALCdevice_capture_sdl::TakePacket(const uint8_t* bytes, int32_t frames) {
    if (!ring || ringCapacity < 2) return;
    const bool silent = !capturing.load();
    int32_t count = 0;
    // The stream is opened as float mono at 16000 Hz and SDL converts to
    // exactly that, so the float form is the one a running device takes; the
    // 16-bit form and the refusal cover any other layout a stream reports.
    if (streamChannels == 1 && streamBits == 16) {
        if (frames > kCapturePacketSamples) return;
        for (int32_t i = 0; i < frames; ++i) {
            int16_t sample = 0;
            if (!silent) memcpy(&sample, bytes + 2 * i, 2);
            output[count++] = sample;
        }
    } else if ((streamChannels == 1 || streamChannels == 2) && streamBits == 32) {
        const uint32_t step =
            static_cast<uint32_t>(static_cast<float>(streamFrequency) / kCaptureFrequency * kFractionOne);
        if (step == 0) return;
        uint64_t frame = 0;
        uint32_t fraction = 0;
        while (frame < static_cast<uint64_t>(frames)) {
            // A packet that would give more than the output area holds gives nothing.
            if (count == kCapturePacketSamples) return;
            float x[2] = {0.0f, 0.0f};
            if (!silent) memcpy(x, bytes + frame * 4 * streamChannels, 4 * static_cast<size_t>(streamChannels));
            output[count++] = streamChannels == 1
                                  ? static_cast<int16_t>(x[0] * 32767.0f)
                                  : static_cast<int16_t>((x[1] * 32767.0f + x[0] * 32767.0f) * 0.5f);
            fraction += step;
            frame += fraction >> kFractionBits;
            fraction &= kFractionMask;
        }
    } else {
        Audio_Log(kAudioLogError, "Unhandled input format : %d channels, %d bits per sample\n", streamChannels,
                  streamBits);
        return;
    }
    // What does not fit is dropped.
    AudioMutexHold hold(&ringLock);
    const uint32_t freeBytes = (ringCapacity + ringRead - ringWrite - 1) % ringCapacity;
    uint32_t length = std::min<uint32_t>(freeBytes, static_cast<uint32_t>(count) * 2);
    const uint8_t* from = reinterpret_cast<const uint8_t*>(output);
    uint32_t first = std::min(length, ringCapacity - ringWrite);
    memcpy(ring + ringWrite, from, first);
    memcpy(ring, from + first, length - first);
    ringWrite = (ringWrite + length) % ringCapacity;
}

void ALCdevice_capture_sdl::CaptureSamples(void* destination, int32_t samples) {
    if (!ring) return;
    AudioMutexHold hold(&ringLock);
    const uint32_t waiting = (ringCapacity + ringWrite - ringRead) % ringCapacity;
    uint32_t length = std::min<uint32_t>(waiting, static_cast<uint32_t>(samples) * 2);
    uint8_t* to = static_cast<uint8_t*>(destination);
    uint32_t first = std::min(length, ringCapacity - ringRead);
    memcpy(to, ring + ringRead, first);
    memcpy(to + first, ring, length - first);
    ringRead = (ringRead + length) % ringCapacity;
}

int32_t ALCdevice_capture_sdl::AvailableSamples() {
    if (!ring) return 0;
    AudioMutexHold hold(&ringLock);
    return static_cast<int32_t>((ringCapacity + ringWrite - ringRead) % ringCapacity / 2);
}

// The names of the capture devices, each ended by a NUL, the list by an empty name.
const char* Zbal_CaptureNameList() {
    memset(g_captureList, 0, sizeof(g_captureList));
    std::vector<std::string> names = os::AudioDevice_CaptureNames();
    size_t at = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (at + name.size() + 2 > sizeof(g_captureList)) {
            Audio_Log(kAudioLogError, "out of space for device string %d\n", static_cast<int32_t>(i));
            break;
        }
        memcpy(g_captureList + at, name.c_str(), name.size() + 1);
        at += name.size() + 1;
    }
    return g_captureList;
}

ALCdevice_struct* zbalcCaptureOpenDevice(const char* name, uint32_t, int32_t, int32_t) {
    const char* entry = g_captureList;
    while (name && *entry && strcmp(entry, name) != 0) entry += strlen(entry) + 1;
    if (!name || !*entry) {
        Audio_Log(kAudioLogError, "could not find device %s\n", name ? name : "");
        return nullptr;
    }
    ALCdevice_capture_sdl* device = Audio_New<ALCdevice_capture_sdl>();
    device->deviceName = entry;
    device->OpenCapture(kCaptureFrequency, kCaptureRingSamples);
    if (device->stream) return device;
    Audio_Delete(device);
    return nullptr;
}
