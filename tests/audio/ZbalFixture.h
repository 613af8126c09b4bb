// A device context on a hand-made output device with the mixer and the
// playback-end tracker, for driving the device layer and the mixer block by
// block. Nothing runs on its own: blocks are mixed only when a test asks.
#pragma once

#include <gtest/gtest.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "runner/audio/zbal/AudioFormat.h"
#include "runner/audio/zbal/AudioMain.h"
#include "runner/audio/zbal/AudioMixer.h"
#include "runner/audio/zbal/AudioPlatform.h"
#include "runner/audio/zbal/PlaybackEndTracker.h"
#include "runner/audio/zbal/ZBOpenAL/AL.h"
#include "runner/audio/zbal/ZBOpenAL/ALdevice.h"
#include "runner/audio/zbal/ZBOpenAL/ALmixer.h"
#include "runner/audio/zbal/ZBOpenAL/ALtypes.h"

// Collects what the library logs while it is installed; the defaults come back
// when it goes.
class LogCapture {
public:
    LogCapture() {
        s_lines.clear();
        AudioLoggingFunctions table = {Record};
        ZBAL_SetLoggingFunction(&table);
    }
    ~LogCapture() { ZBAL_SetLoggingFunction(nullptr); }
    const std::vector<std::string>& Lines() const { return s_lines; }
    bool Contains(const std::string& text) const {
        for (const std::string& line : s_lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

private:
    static void Record(int32_t level, const char* format, ...) {
        char text[1024];
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof(text), format, args);
        va_end(args);
        s_lines.push_back(std::to_string(level) + ":" + text);
    }
    static inline std::vector<std::string> s_lines;
};

class ZbalTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = new ALCdevice_struct();
        SetDeviceFormat(StereoFloat32, 48000);
        context = zbalCreateContext(device);
        zbalMakeContextCurrent(context);
        AudioMixer_Create();
        PlaybackEndTracker_Create();
        Mixer_ResetClocks();
        Audio_SetTickTime(0);
        zbalGetError();
    }

    void TearDown() override {
        zbalMakeContextCurrent(nullptr);
        zbalDestroyContext(context);
        delete device;
        AudioMixer_Destroy();
        PlaybackEndTracker_Destroy();
        Mixer_ResetClocks();
        Audio_SetTickTime(0);
        Audio_SetSourceNames(nullptr, 0);
        zbalGetError();
    }

    void SetDeviceFormat(int32_t format, uint32_t frequency) {
        device->format = format;
        device->frequency = frequency;
        ALCdevice_SetupLayout(device);
    }

    // A buffer over data the fixture keeps alive.
    template <typename T>
    uint32_t MakeBuffer(int32_t format, const std::vector<T>& samples, int32_t frequency) {
        m_data.emplace_back(reinterpret_cast<const uint8_t*>(samples.data()),
                            reinterpret_cast<const uint8_t*>(samples.data() + samples.size()));
        uint32_t name = 0;
        zbalGenBuffers(1, &name);
        zbalBufferData(name, format, m_data.back().data(), static_cast<int32_t>(m_data.back().size()), frequency);
        EXPECT_EQ(zbalGetError(), kZbalNoError);
        return name;
    }

    uint32_t MakeSource(uint32_t buffer = 0, bool direct = false) {
        uint32_t name = 0;
        zbalGenSources(1, &name);
        if (buffer) zbalSourcei(name, kZbalBuffer, static_cast<int32_t>(buffer));
        if (direct) zbalSourcei(name, kZbalDirect, 1);
        return name;
    }

    int32_t State(uint32_t source) {
        int32_t state = 0;
        zbalGetSourcei(source, kZbalSourceState, &state);
        return state;
    }

    // One block of the device's float format, then the post-mix step.
    std::vector<float> Block(uint32_t frames) {
        std::vector<float> out(static_cast<size_t>(frames) * device->channelCount, 0.0f);
        MixSources(device, out.data(), frames, true);
        AdvanceSources(device, frames);
        return out;
    }

    ALsource* Source(uint32_t name) { return Zbal_FindSource(context, name); }

    ALCdevice_struct* device = nullptr;
    ALCcontext_struct* context = nullptr;

private:
    std::vector<std::vector<uint8_t>> m_data;
};

constexpr float kScale16 = 0.000030517578f;  // 1/32768, as the mixer reads 16-bit samples
