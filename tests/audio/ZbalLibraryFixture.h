// The whole audio library started on the platform's output device (SDL's
// dummy driver in tests), with sound assets made in memory: a WAV tone and
// Ogg Vorbis tones encoded by the test itself.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <vorbis/vorbisenc.h>

#include <functional>
#include <string>
#include <vector>

#include "runner/audio/AudioPlayParams.h"
#include "runner/audio/zbal/AudioGroup.h"
#include "runner/audio/zbal/AudioMain.h"
#include "runner/audio/zbal/AudioPlatform.h"
#include "runner/audio/zbal/AudioSound.h"
#include "runner/audio/zbal/PlaybackEndTracker.h"
#include "tests/audio/ZbalFixture.h"

// Threads of this process now.
inline int ThreadCount() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        closedir(dir);
    }
    return count;
}

// Threads of the library and of the devices it has open: the output that SDL's
// silent driver keeps open between the library's end and its next start runs
// a thread of SDL's, and it stays alone (ZbalLibraryThreads.cpp).
int LibraryThreadCount();
// LibraryThreadCount once it has come down to `expected`, or after two seconds:
// a joined thread can stay listed among the process's tasks for a moment after
// its join returns (the kernel reaps it a little later); one that still runs
// never leaves the list.
int LibraryThreadCountSettledTo(int expected);
// SDL audio devices open now, by their status (SDL numbers them 1 to 16).
int OpenSdlDevices();

inline std::vector<int16_t> Tone(int32_t channels, int32_t rate, int32_t frames) {
    std::vector<int16_t> samples(static_cast<size_t>(channels) * frames);
    for (int32_t i = 0; i < frames; ++i)
        for (int32_t c = 0; c < channels; ++c)
            samples[static_cast<size_t>(i) * channels + c] =
                static_cast<int16_t>(8000.0 * sin(2.0 * M_PI * 440.0 * i / rate));
    return samples;
}

// A 16-bit PCM WAV image.
inline std::vector<uint8_t> WavImage(int32_t channels, int32_t rate, int32_t frames) {
    std::vector<int16_t> samples = Tone(channels, rate, frames);
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i))); };
    auto put16 = [&](uint16_t v) { out.push_back(static_cast<uint8_t>(v)); out.push_back(static_cast<uint8_t>(v >> 8)); };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(static_cast<uint16_t>(channels));
    put32(static_cast<uint32_t>(rate));
    put32(static_cast<uint32_t>(rate * channels * 2));
    put16(static_cast<uint16_t>(channels * 2));
    put16(16);
    tag("data");
    put32(dataBytes);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(samples.data());
    out.insert(out.end(), bytes, bytes + dataBytes);
    return out;
}

// An Ogg Vorbis image of a tone; invertSecond encodes the second channel
// inverted.
inline std::vector<uint8_t> OggImage(int32_t channels, int32_t rate, int32_t frames, bool invertSecond = false) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    EXPECT_EQ(vorbis_encode_init_vbr(&info, channels, rate, 0.2f), 0);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_packet header, commentHeader, codeHeader, packet;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    auto append = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    while (ogg_stream_flush(&stream, &page)) append();
    auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) append();
            }
        }
    };
    std::vector<int16_t> samples = Tone(channels, rate, frames);
    for (int32_t at = 0; at < frames; at += 1024) {
        int32_t n = std::min(1024, frames - at);
        float** buffer = vorbis_analysis_buffer(&dsp, n);
        for (int32_t i = 0; i < n; ++i)
            for (int32_t c = 0; c < channels; ++c)
                buffer[c][i] = (invertSecond && c == 1 ? -1.0f : 1.0f) *
                               samples[static_cast<size_t>(at + i) * channels + c] / 32768.0f;
        vorbis_analysis_wrote(&dsp, n);
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page)) append();
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

class ZbalLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        m_threadsBefore = LibraryThreadCount();
        ASSERT_NE(AudioGroup_Create("audiogroup_default"), nullptr);
    }

    void TearDown() override {
        ZBAL_Quit();
        AudioGroups_Clear();
        Audio_ResetProcessState();
        // Every library thread (decoders, the device's mixing thread) has been joined.
        EXPECT_EQ(LibraryThreadCountSettledTo(m_threadsBefore), m_threadsBefore);
    }

    // A package asset of group 0 over an image the fixture keeps; type 101 WAV,
    // 102 compressed, 103 decoded on load.
    int32_t AddAsset(const char* name, int32_t type, const std::vector<uint8_t>& image, float duration) {
        std::vector<uint8_t> data(4);
        uint32_t size = static_cast<uint32_t>(image.size());
        memcpy(data.data(), &size, 4);
        data.insert(data.end(), image.begin(), image.end());
        m_images.push_back(std::move(data));
        AudioSoundInfo info = {name, nullptr, type, 1.0f, 0, m_groupIndex, duration};
        int32_t index = -1;
        EXPECT_EQ(ZBAL_AudioCreate(&info, &index), kZBALOk);
        EXPECT_EQ(ZBAL_AudioSetGroupData(0, m_groupIndex, m_images.back().data()), kZBALOk);
        ++m_groupIndex;
        return index;
    }

    static int32_t Play(int32_t sound, double priority = 0.0, bool loop = false) {
        AudioPlayParams params;
        params.sound = sound;
        params.priority = priority;
        params.loop = loop;
        uint32_t id = 0;
        EXPECT_EQ(ZBAL_AudioPlay(&params, &id), kZBALOk);
        return static_cast<int32_t>(id);
    }

    // Ticks every 5 ms until the condition holds or the time runs out.
    static bool TickUntil(const std::function<bool()>& condition, int32_t milliseconds = 3000) {
        for (int32_t waited = 0; waited < milliseconds; waited += 5) {
            ZBAL_Tick();
            if (condition()) return true;
            AudioThread_Sleep(5);
        }
        return false;
    }

    static bool IsPlaying(int32_t id) {
        bool playing = false;
        ZBAL_AudioIsPlaying(id, &playing);
        return playing;
    }

private:
    int m_threadsBefore = 0;
    int32_t m_groupIndex = 0;
    std::vector<std::vector<uint8_t>> m_images;
};
