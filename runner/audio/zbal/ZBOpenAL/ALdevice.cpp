// Output devices: open with the fall-back to the null device, the speaker
// layouts and panning table, the null device's timer thread and the small
// device entry points.
#include "runner/audio/zbal/ZBOpenAL/ALdevice.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "runner/audio/zbal/ZBOpenAL/AL.h"
#include "runner/audio/zbal/ZBOpenAL/ALmixer.h"

namespace {

constexpr float kPi = 3.14159265358979f;

std::atomic<int32_t> g_defaultDeviceCurrent{1};
std::atomic<bool> g_callerPaced{false};
std::atomic<bool> g_initialDevice{true};

struct LayoutRow {
    int32_t channels;
    int32_t panned;
    int32_t speakers[kMaxSpeakers];  // angle order, LFE last
    float degrees[kMaxSpeakers];
};

// By format family: mono, stereo, quad, 5.1, 6.1, 7.1.
const LayoutRow kLayouts[] = {
    {1, 1, {kSpeakerFrontCentre}, {0}},
    {2, 2, {kSpeakerFrontLeft, kSpeakerFrontRight}, {-90, 90}},
    {4, 4, {kSpeakerBackLeft, kSpeakerFrontLeft, kSpeakerFrontRight, kSpeakerBackRight}, {-135, -45, 45, 135}},
    {6, 5,
     {kSpeakerBackLeft, kSpeakerFrontLeft, kSpeakerFrontCentre, kSpeakerFrontRight, kSpeakerBackRight,
      kSpeakerLowFrequency},
     {-110, -30, 0, 30, 110, 0}},
    {7, 6,
     {kSpeakerSideLeft, kSpeakerFrontLeft, kSpeakerFrontCentre, kSpeakerFrontRight, kSpeakerSideRight,
      kSpeakerBackCentre, kSpeakerLowFrequency},
     {-90, -30, 0, 30, 90, 180, 0}},
    {8, 7,
     {kSpeakerBackLeft, kSpeakerSideLeft, kSpeakerFrontLeft, kSpeakerFrontCentre, kSpeakerFrontRight,
      kSpeakerSideRight, kSpeakerBackRight, kSpeakerLowFrequency},
     {-150, -90, -30, 0, 30, 90, 150, 0}},
};

const LayoutRow& LayoutFor(int32_t format) {
    switch (FormatChannels(format)) {
        case 1: return kLayouts[0];
        case 4: return kLayouts[2];
        case 6: return kLayouts[3];
        case 7: return kLayouts[4];
        case 8: return kLayouts[5];
        default: return kLayouts[1];
    }
}

// The angle of a panning table row: four quadrants of 128 rows.
float RowAngle(int32_t p) {
    float f = static_cast<float>(p);
    if (p < 128) return atanf(f / (128.0f - f));
    if (p < 256) return atanf((f - 128.0f) / (256.0f - f)) + kPi / 2;
    if (p < 384) return atanf((f - 256.0f) / (384.0f - f)) - kPi;
    return atanf((f - 384.0f) / (512.0f - f)) - kPi / 2;
}

int64_t NullMixThread(void* argument) {
    ALCdevice_null* device = static_cast<ALCdevice_null*>(argument);
    const uint32_t size = device->updateSize;
    const double period = static_cast<double>(size) / device->frequency;
    const int64_t step = static_cast<int64_t>(period * 1e6) * 1000;
    int64_t start = NowNanoseconds();
    while (!AudioThread_StopRequested(&device->thread)) {
        int64_t elapsed = static_cast<int64_t>(static_cast<double>(NowNanoseconds() - start) / 1e9 * device->frequency);
        if (elapsed < size) {
            AudioThread_Sleep(1);
            continue;
        }
        while (elapsed >= size) {
            if (!g_callerPaced.load()) {
                MixSources(device, device->mixBuffer, size, true);
                AdvanceSources(device, size);
            }
            start += step;
            elapsed -= size;
        }
    }
    return 0;
}

}  // namespace

std::atomic<int32_t>& Zbal_DefaultDeviceCurrent() { return g_defaultDeviceCurrent; }
std::atomic<bool>& Zbal_InitialDevice() { return g_initialDevice; }

void Zbal_NotifyDefaultDeviceChanged() {
    g_defaultDeviceCurrent.store(0);
    g_initialDevice.store(false);
}

ALCdevice_struct::ALCdevice_struct() : catchUp(!g_initialDevice.load()) {}

void ALCdevice_struct::SetDefaultChannelOrder() {
    static const int32_t kQuad[] = {0, 1, 4, 5};
    static const int32_t k51[] = {0, 1, 2, 3, 4, 5};
    static const int32_t k61[] = {0, 1, 2, 3, 6, 7, 8};
    static const int32_t k71[] = {0, 1, 2, 3, 4, 5, 7, 8};
    const int32_t* order = nullptr;
    int32_t count = 0;
    switch (FormatChannels(format)) {
        case 4: order = kQuad; count = 4; break;
        case 6: order = k51; count = 6; break;
        case 7: order = k61; count = 7; break;
        case 8: order = k71; count = 8; break;
        default: return;
    }
    for (int32_t i = 0; i < count; ++i) speakerMap[i] = order[i];
}

void ALCdevice_SetupLayout(ALCdevice_struct* device) {
    const LayoutRow& layout = LayoutFor(device->format);
    device->channelCount = layout.channels;
    device->pannedSpeakers = layout.panned;
    for (int32_t i = 0; i < kMaxSpeakers; ++i) {
        device->speakerMap[i] = i < layout.channels ? layout.speakers[i] : 0;
        device->speakerAngles[i] = layout.degrees[i] * kPi / 180.0f;
    }
    const int32_t panned = layout.panned;
    const float* angle = device->speakerAngles;
    const int32_t* speaker = device->speakerMap;
    for (int32_t p = 0; p < kPanTableRows; ++p) {
        float* gains = device->panning[p];
        for (int32_t i = 0; i < kMaxSpeakers; ++i) gains[i] = 0.0f;
        if (panned == 1) {
            gains[speaker[0]] = 1.0f;
            continue;
        }
        float theta = RowAngle(p);
        bool placed = false;
        for (int32_t s = 0; s + 1 < panned; ++s) {
            if (angle[s] <= theta && theta < angle[s + 1]) {
                float alpha = (theta - angle[s]) * (kPi / 2) / (angle[s + 1] - angle[s]);
                gains[speaker[s]] = cosf(alpha);
                gains[speaker[s + 1]] = sinf(alpha);
                placed = true;
                break;
            }
        }
        if (!placed) {
            // Between the last speaker and the first, through the back.
            const int32_t last = panned - 1;
            if (theta < angle[0]) theta += 2 * kPi;
            float alpha = (theta - angle[last]) * (kPi / 2) / (angle[0] + 2 * kPi - angle[last]);
            gains[speaker[last]] = cosf(alpha);
            gains[speaker[0]] = sinf(alpha);
        }
    }
    device->SetDefaultChannelOrder();
}

int32_t DeviceFormatFor(int32_t channels, bool isFloat, int32_t bitsPerSample) {
    // Columns: float, 16-bit, 8-bit.
    struct Row {
        int32_t channels;
        int32_t codes[3];
    };
    static const Row kRows[] = {
        {2, {StereoFloat32, Stereo16, Stereo8}},      {4, {Quad32, Quad16, Quad8}},
        {6, {Surround51_32, Surround51_16, Surround51_8}}, {7, {Surround61_32, Surround61_16, Surround61_8}},
        {8, {Surround71_32, Surround71_16, Surround71_8}},
    };
    int32_t column;
    if (isFloat) column = 0;
    else if (bitsPerSample == 16) column = 1;
    else if (bitsPerSample == 8) column = 2;
    else return StereoFloat32;
    for (const Row& row : kRows)
        if (row.channels == channels) return row.codes[column];
    static const int32_t kMono[3] = {MonoFloat32, Mono16, Mono8};
    return kMono[column];
}

void Zbal_SetCallerPacedMixing(bool on) { g_callerPaced.store(on); }
bool Zbal_CallerPacedMixing() { return g_callerPaced.load(); }

void ALCdevice_MixFrames(ALCdevice_struct* device, uint32_t frames) {
    const uint32_t period = device->updateSize > 0 ? device->updateSize : 1024;
    const size_t frameBytes = static_cast<size_t>(FormatBytesPerSample(device->format)) * FormatChannels(device->format);
    std::vector<uint8_t> block(frameBytes * period);
    device->catchUp = false;
    while (frames > 0) {
        const uint32_t n = std::min(frames, period);
        MixSources(device, block.data(), n, true);
        AdvanceSources(device, n);
        frames -= n;
        // A long stretch (the clock jumped) passes unheard after its first
        // block, as a device's catch-up does; its last block is mixed.
        if (frames > period) {
            AdvanceSources(device, frames - period);
            frames = period;
        }
    }
}

void ALCdevice_RenderBlock(ALCdevice_struct* device, uint8_t* destination, uint32_t frames) {
    // The caller mixes: the device plays the silence it was given.
    if (g_callerPaced.load()) return;
    if (device->catchUp) {
        int64_t extra = FramesDueSinceMix(frames, device->frequency);
        if (extra > 0) AdvanceSources(device, static_cast<uint32_t>(std::min<int64_t>(extra, UINT32_MAX)));
        device->catchUp = false;
    }
    MixSources(device, destination, frames, true);
    AdvanceSources(device, frames);
}

// ---- the null device ----

ALCdevice_null::~ALCdevice_null() {
    AudioThread_Join(&thread);
    Audio_Free(mixBuffer);
}

void ALCdevice_null::StartMixThread() {
    Audio_Free(mixBuffer);
    mixBuffer = static_cast<uint8_t*>(
        Audio_Alloc(static_cast<size_t>(FormatBytesPerSample(format)) * channelCount * updateSize));
    AudioThread_Create(&thread, NullMixThread, this);
}

void ALCdevice_null::StopMixThread() { AudioThread_Join(&thread); }

// ---- entry points ----

namespace {

void DestroyDevice(ALCdevice_struct* device) { Audio_Delete(device); }

}  // namespace

ALCdevice_struct* zbalcOpenDevice(const char*) {
    ALCdevice_struct* device = Audio_New<ALCdevice_sdl>();
    bool failed = false;
    device->OpenPlayback("null");
    failed = zbalGetError() != kZbalNoError;
    if (!failed) {
        ALCdevice_SetupLayout(device);
        failed = zbalGetError() != kZbalNoError;
    }
    if (!failed) {
        device->StartPlayback();
        failed = zbalGetError() != kZbalNoError;
    }
    if (!failed) {
        device->StartMixThread();
        failed = zbalGetError() != kZbalNoError;
    }
    if (!failed) return device;
    DestroyDevice(device);
    Audio_Log(kAudioLogWarning, "Warning: Could not initialize audio output device. Falling back to dummy device.\n");
    Audio_Log(kAudioLogWarning, "Note: No audio will be heard.\n");
    device = Audio_New<ALCdevice_null>();
    device->OpenPlayback("null");
    ALCdevice_SetupLayout(device);
    device->StartPlayback();
    device->StartMixThread();
    return device;
}

void zbalcCloseDevice(ALCdevice_struct* device) {
    if (!device) return;
    device->StopMixThread();
    device->StopPlayback();
    DestroyDevice(device);
}

void zbalcCaptureStart(ALCdevice_struct* device) {
    if (device) device->StartCapture();
}

void zbalcCaptureStop(ALCdevice_struct* device) {
    if (!device) return;
    device->StopCapture();
    device->CloseCapture();
}

void zbalcCaptureCloseDevice(ALCdevice_struct* device) {
    if (device) DestroyDevice(device);
}

void zbalcCaptureSamples(ALCdevice_struct* device, void* destination, int32_t samples) {
    if (device && destination && samples > 0) device->CaptureSamples(destination, samples);
}

void zbalcGetIntegerv(ALCdevice_struct* device, int32_t parameter, int32_t size, int32_t* out) {
    if (parameter == kZbalcCaptureSamples) {
        if (out && size > 0) *out = device ? device->AvailableSamples() : 0;
        return;
    }
    Audio_Log(kAudioLogNote, "ZBOpenAl zbalcGetIntegerv currently does not support parameter %d\n", parameter);
}

const char* zbalcGetString(ALCdevice_struct* device, int32_t parameter) {
    if (parameter == kZbalcCaptureDeviceList) {
        if (!device) return Zbal_CaptureNameList();
        Audio_Log(kAudioLogNote, "ZBOpenAl zbalcGetString currently does not support getting the name of a device\n");
        return nullptr;
    }
    if (parameter == kZbalcDeviceName) return device ? "ZBOpenAL Device" : nullptr;
    Audio_Log(kAudioLogNote, "ZBOpenAl zbalcGetString currently does not support parameter %d\n", parameter);
    return nullptr;
}
