// Output and capture devices. An output device negotiates a format and rate,
// holds the speaker layout and the panning table the mixer reads, and runs the
// thread that asks the mixer for blocks. When the platform device cannot be
// opened, the null device runs the mixer on a timer and discards the result,
// so voices still advance and finish in real time.
#pragma once

#include <stdint.h>

#include <atomic>

#include "runner/audio/zbal/AudioPlatform.h"
#include "runner/audio/zbal/ZBOpenAL/ALtypes.h"

namespace os {
struct AudioDevice;
}

// Speaker ids: columns of the panning table and entries of the speaker map.
enum Speaker : int32_t {
    kSpeakerFrontLeft = 0,
    kSpeakerFrontRight = 1,
    kSpeakerFrontCentre = 2,
    kSpeakerLowFrequency = 3,
    kSpeakerBackLeft = 4,
    kSpeakerBackRight = 5,
    kSpeakerBackCentre = 6,
    kSpeakerSideLeft = 7,
    kSpeakerSideRight = 8,
};

constexpr int32_t kPanTableRows = 512;

struct ALCdevice_struct {
    ALCdevice_struct();
    virtual ~ALCdevice_struct() = default;
    virtual void SetDefaultChannelOrder();
    virtual void OpenPlayback(const char* name) {}
    virtual void StopPlayback() {}
    virtual void StartPlayback() {}
    virtual void StartMixThread() {}
    virtual void StopMixThread() {}
    virtual void ReservedA() {}
    virtual void ReservedB() {}
    virtual void OpenCapture(int32_t frequency, int32_t bufferSamples) {}
    virtual void CloseCapture() {}
    virtual void StartCapture() {}
    virtual void StopCapture() {}
    virtual void CaptureSamples(void* destination, int32_t samples) {}
    virtual int32_t AvailableSamples() { return 0; }

    int32_t format = 0x1103;        // stereo 16-bit until the open says otherwise
    uint32_t frequency = 48000;
    uint32_t updateSize = 1600;     // frames per mixing period
    int32_t numPeriods = 1;
    uint32_t listenerMask = 1;      // mixes the sources sharing a bit with it
    int32_t channelCount = 2;       // set by the layout set-up
    int32_t speakerMap[kMaxSpeakers] = {};  // after set-up: the speaker of each output channel
    float panning[kPanTableRows][kMaxSpeakers] = {};  // gain of each speaker id per direction row
    bool catchUp = false;           // first block catches up on the time a device change took
    float speakerAngles[kMaxSpeakers] = {};  // radians, angle order, during set-up
    int32_t pannedSpeakers = 0;
};

// Sets the channel count, speaker map and panning table from the format, then
// the output channel order.
void ALCdevice_SetupLayout(ALCdevice_struct* device);

// Runs the mixer on a timer and discards what it mixes.
struct ALCdevice_null : ALCdevice_struct {
    ~ALCdevice_null() override;
    void StartMixThread() override;
    void StopMixThread() override;

    AudioThread thread;
    uint8_t* mixBuffer = nullptr;   // from the allocator table
};

// Plays through the platform's default output device (SDL2). SDL runs the
// device's callback on its own thread; that callback is the mixing thread.
struct ALCdevice_sdl : ALCdevice_struct {
    ~ALCdevice_sdl() override;
    void OpenPlayback(const char* name) override;
    void StopPlayback() override;
    void StartPlayback() override;
    void StartMixThread() override;
    void StopMixThread() override;

    os::AudioDevice* stream = nullptr;
};

// Records from a named capture device into a ring of 16-bit mono samples at 16000 Hz.
struct ALCdevice_capture_sdl : ALCdevice_struct {
    ~ALCdevice_capture_sdl() override;
    void OpenCapture(int32_t frequency, int32_t bufferSamples) override;
    void CloseCapture() override;
    void StartCapture() override;
    void StopCapture() override;
    void CaptureSamples(void* destination, int32_t samples) override;
    int32_t AvailableSamples() override;

    // Converts one packet of the stream's layout to 16000 Hz mono 16-bit and
    // writes it to the ring (called on the device's thread; tests call it too).
    void TakePacket(const uint8_t* bytes, int32_t frames);
    // Makes the ring empty with room for capacity - 1 bytes.
    void InitRing(uint32_t capacity);

    const char* deviceName = nullptr;  // into the capture name list
    os::AudioDevice* stream = nullptr;
    int32_t streamFrequency = 16000;
    int32_t streamChannels = 1;
    int32_t streamBits = 16;
    std::atomic<bool> capturing{false};
    AudioMutex ringLock;
    uint8_t* ring = nullptr;
    uint32_t ringCapacity = 0;
    uint32_t ringRead = 0;
    uint32_t ringWrite = 0;
    int16_t output[2048] = {};      // one converted packet
};

// The device format of a platform mix format: float, else 16- or 8-bit by the
// bit count (other counts: stereo float); 2, 4, 6, 7 and 8 channels have their
// layouts, any other count is mono.
int32_t DeviceFormatFor(int32_t channels, bool isFloat, int32_t bitsPerSample);

// Mixes and advances one block of the device's format into destination (the
// device thread's body; catch-up first when the device asks for it).
void ALCdevice_RenderBlock(ALCdevice_struct* device, uint8_t* destination, uint32_t frames);

// Mixing paced by the caller: while it is on, the device's own thread leaves
// its blocks silent and mixes nothing, and ALCdevice_MixFrames (on the caller's
// thread) mixes and advances the given number of frames, in blocks of the
// device's period, with no start offsets and no catch-up, so that what plays
// and when it ends follows the caller's clock and not the device's.
void Zbal_SetCallerPacedMixing(bool on);
bool Zbal_CallerPacedMixing();
void ALCdevice_MixFrames(ALCdevice_struct* device, uint32_t frames);

// Default output device changes: the platform clears these; the engine tick
// exchanges the first with 1 and reopens the output device when it was clear.
// A device constructed after the second was cleared catches up on its first block.
std::atomic<int32_t>& Zbal_DefaultDeviceCurrent();
std::atomic<bool>& Zbal_InitialDevice();
void Zbal_NotifyDefaultDeviceChanged();
// Starts (or stops) noticing output devices that appear, which count as a
// default-device change; the watch runs also while the null device plays, so
// a device plugged in after a silent start is opened at the next tick.
void Zbal_WatchDeviceChanges(bool on);

// Lists the capture devices present now: NUL-ended UTF-8 names, the list ended
// by an empty name (at most 1024 bytes). Capture devices open by these names.
const char* Zbal_CaptureNameList();
