// Output devices over SDL's dummy driver and the null device: sounds advance
// and finish in real time; the capture conversion and the device queries.
#include <stdlib.h>

#include "tests/audio/ZbalFixture.h"
#include "tests/support/ScopedEnv.h"

namespace {

class ZbalDevice : public ZbalTest {
protected:
    // SDL's silent driver, also when the program runs outside ctest.
    ScopedEnv m_driver{"SDL_AUDIODRIVER", "dummy"};

    // Plays a 50 ms sound on the open device and waits for the tracker to hear of it.
    void PlaysToTheEnd(ALCdevice_struct* output) {
        zbalSetContextsDevice(context, output);
        std::vector<int16_t> samples(2400, 1000);
        uint32_t source = MakeSource(MakeBuffer(Mono16, samples, 48000));
        Audio_SetSourceNames(&source, 1);
        PlaybackEndTracker_Register(0, 400001, 1);
        zbalSourcePlay(source);
        PlaybackEndRecord record{};
        bool ended = false;
        for (int i = 0; i < 3000 && !ended; ++i) {
            AudioThread_Sleep(1);
            PlaybackEndTracker_Update();
            ended = PlaybackEndTracker_PopEnded(&record);
        }
        EXPECT_TRUE(ended);
        EXPECT_EQ(record.voiceId, 400001);
        EXPECT_EQ(record.stopped, 0);
        EXPECT_EQ(State(source), kZbalStopped);
        zbalcCloseDevice(output);
        zbalSetContextsDevice(context, device);
    }
};

TEST_F(ZbalDevice, SdlOutputPlaysSoundsToTheirEnd) {
    ALCdevice_struct* output = zbalcOpenDevice(nullptr);
    ASSERT_NE(dynamic_cast<ALCdevice_sdl*>(output), nullptr);
    EXPECT_EQ(FormatChannels(output->format), output->channelCount);
    EXPECT_EQ(FormatBytesPerSample(output->format), 4);
    EXPECT_FALSE(output->catchUp);
    PlaysToTheEnd(output);
}

TEST_F(ZbalDevice, FallsBackToTheNullDevice) {
    LogCapture log;
    ALCdevice_struct* output;
    {
        ScopedEnv broken("SDL_AUDIODRIVER", "no-such-driver");
        output = zbalcOpenDevice(nullptr);
    }
    ASSERT_NE(dynamic_cast<ALCdevice_null*>(output), nullptr);
    EXPECT_TRUE(log.Contains("3:Warning: Could not initialize audio output device. Falling back to dummy device.\n"));
    EXPECT_TRUE(log.Contains("3:Note: No audio will be heard.\n"));
    EXPECT_EQ(output->format, Stereo16);
    EXPECT_EQ(output->updateSize, 1600u);
    PlaysToTheEnd(output);
}

// After a default-device change the next device catches up on the time that passed.
TEST_F(ZbalDevice, DeviceChangeMakesTheNextDeviceCatchUp) {
    Zbal_NotifyDefaultDeviceChanged();
    EXPECT_EQ(Zbal_DefaultDeviceCurrent().exchange(1), 0);
    ALCdevice_struct* changed = new ALCdevice_struct();
    EXPECT_TRUE(changed->catchUp);
    delete changed;
    Zbal_InitialDevice().store(true);
}

// The first block of such a device first advances voices by the frames that
// came due while no device ran, so they keep their wall-clock positions.
TEST_F(ZbalDevice, CatchUpKeepsWallClockPositions) {
    std::vector<int16_t> samples(48000, 100);
    uint32_t source = MakeSource(MakeBuffer(Mono16, samples, 48000));
    zbalSourcePlay(source);
    // No block mixed before: nothing to catch up on (not the whole clock).
    device->catchUp = true;
    std::vector<float> first(480 * 2);
    ALCdevice_RenderBlock(device, reinterpret_cast<uint8_t*>(first.data()), 480);
    ASSERT_EQ(Source(source)->playPosition, 480u);
    MarkMixClock(NowNanoseconds() - 100000000, 0, 48000);  // the last block ended 100 ms ago
    device->catchUp = true;
    std::vector<float> out(480 * 2);
    ALCdevice_RenderBlock(device, reinterpret_cast<uint8_t*>(out.data()), 480);
    EXPECT_FALSE(device->catchUp);
    EXPECT_GE(Source(source)->playPosition, 480u + 4800u);
    EXPECT_LT(Source(source)->playPosition, 480u + 4800u + 2400u);
}

TEST_F(ZbalDevice, Queries) {
    LogCapture log;
    EXPECT_EQ(zbalcGetString(nullptr, kZbalcDeviceName), nullptr);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_STREQ(zbalcGetString(device, kZbalcDeviceName), "ZBOpenAL Device");
    int32_t samples = -1;
    zbalcGetIntegerv(device, kZbalcCaptureSamples, 1, &samples);
    EXPECT_EQ(samples, 0);
    zbalcGetIntegerv(device, 0x999, 1, &samples);
    EXPECT_TRUE(log.Contains("1:ZBOpenAl zbalcGetIntegerv currently does not support parameter 2457\n"));

    // SDL's dummy driver offers one capture device; an unknown name opens nothing.
    const char* list = zbalcGetString(nullptr, kZbalcCaptureDeviceList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(zbalcCaptureOpenDevice("no such input", 16000, Mono16, 32000), nullptr);
    EXPECT_TRUE(log.Contains("2:could not find device no such input\n"));
    if (list[0]) {
        ALCdevice_struct* input = zbalcCaptureOpenDevice(list, 16000, Mono16, 32000);
        ASSERT_NE(input, nullptr);
        zbalcCaptureStart(input);
        zbalcCaptureStop(input);
        zbalcCaptureCloseDevice(input);
    }
}

// A listed capture device names its stream format once the stream runs; one
// that cannot be opened says why at level 2 and claims no format.
TEST_F(ZbalDevice, CaptureOpenLogsTheStreamOnlyWhenItOpens) {
    struct Case {
        const char* driver;
        bool opens;
    };
    // The disk driver lists its one capture device but cannot read a missing input file.
    ScopedEnv input("SDL_DISKAUDIOFILEIN", "/nonexistent/kilnworks-capture.raw");
    for (const Case& c : {Case{"dummy", true}, Case{"disk", false}}) {
        SCOPED_TRACE(c.driver);
        ScopedEnv driver("SDL_AUDIODRIVER", c.driver);
        LogCapture log;
        const char* list = zbalcGetString(nullptr, kZbalcCaptureDeviceList);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list[0], '\0');
        ALCdevice_struct* opened = zbalcCaptureOpenDevice(list, 16000, Mono16, 32000);
        EXPECT_EQ(opened != nullptr, c.opens);
        EXPECT_EQ(log.Contains("4:Using audio input with stream format: 16000 Hz - 1 channel(s) - 32 bits/sample\n"),
                  c.opens);
        EXPECT_EQ(log.Contains("2:SDL_OpenAudioDevice failed: "), !c.opens);
        if (opened) zbalcCaptureCloseDevice(opened);
    }
}

// Capture converts each packet to 16000 Hz mono 16-bit into the ring.
TEST(ZbalCapture, PacketsConvertIntoTheRing) {
    ALCdevice_capture_sdl input;
    input.InitRing(64000);
    input.streamFrequency = 48000;
    input.streamChannels = 2;
    input.streamBits = 32;
    std::vector<float> packet(480 * 2);
    for (size_t i = 0; i < packet.size(); i += 2) {
        packet[i] = 0.5f;
        packet[i + 1] = 0.25f;
    }
    input.TakePacket(reinterpret_cast<const uint8_t*>(packet.data()), 480);  // not capturing: silence
    EXPECT_EQ(input.AvailableSamples(), 160);
    std::vector<int16_t> out(200, 7);
    input.CaptureSamples(out.data(), 200);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[159], 0);
    EXPECT_EQ(out[160], 7);

    input.StartCapture();
    input.TakePacket(reinterpret_cast<const uint8_t*>(packet.data()), 480);
    input.CaptureSamples(out.data(), 160);
    EXPECT_EQ(out[0], static_cast<int16_t>((0.25f * 32767.0f + 0.5f * 32767.0f) * 0.5f));

    // 16-bit mono passes through at any rate.
    input.streamChannels = 1;
    input.streamBits = 16;
    input.streamFrequency = 44100;
    const int16_t pcm[3] = {1, -2, 3};
    input.TakePacket(reinterpret_cast<const uint8_t*>(pcm), 3);
    EXPECT_EQ(input.AvailableSamples(), 3);
    input.CaptureSamples(out.data(), 3);
    EXPECT_EQ(out[1], -2);

    // The ring holds capacity - 1 bytes; what does not fit is dropped.
    input.InitRing(8);
    input.TakePacket(reinterpret_cast<const uint8_t*>(pcm), 3);
    input.TakePacket(reinterpret_cast<const uint8_t*>(pcm), 3);
    EXPECT_EQ(input.AvailableSamples(), 3);
}

}  // namespace
