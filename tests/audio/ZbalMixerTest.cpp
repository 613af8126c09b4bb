// The software mixer driven block by block: stepping, gains and ramps, loops,
// queued buffers, start offsets, output conversion and finished sources.
#include "tests/audio/ZbalFixture.h"

namespace {

std::vector<int16_t> Ramp16(size_t frames) {
    std::vector<int16_t> samples(frames);
    for (size_t i = 0; i < frames; ++i) samples[i] = static_cast<int16_t>(i % 30000);
    return samples;
}

using ZbalMixer = ZbalTest;

TEST_F(ZbalMixer, NoSourceGivesSilence) {
    std::vector<float> out(1600 * 2, 7.0f);
    MixSources(device, out.data(), 1600, true);
    for (float v : out) ASSERT_EQ(v, 0.0f);
}

// Equal rates step one frame per output frame; a mono source at the listener
// gets the centre pan 1/sqrt(2) on both channels, in its first block and after.
TEST_F(ZbalMixer, EqualRateStepsFrameByFrameAtTheCentrePan) {
    std::vector<int16_t> samples = Ramp16(4000);
    uint32_t source = MakeSource(MakeBuffer(Mono16, samples, 48000));
    zbalSourcePlay(source);
    const float g = 1.0f / sqrtf(2.0f);
    for (uint32_t block = 0; block < 2; ++block) {
        std::vector<float> out = Block(1600);
        for (uint32_t i = 0; i < 1600; ++i) {
            const float expected = g * (samples[block * 1600 + i] * kScale16);
            ASSERT_EQ(out[i * 2], expected) << "block " << block << " frame " << i;
            ASSERT_EQ(out[i * 2 + 1], expected);
        }
    }
    EXPECT_NEAR(Source(source)->lastGains.gains[0], 0.7071f, 1e-4f);
    EXPECT_EQ(Source(source)->playPosition, 3200u);
}

TEST_F(ZbalMixer, StepFollowsPitchAndRates) {
    std::vector<int16_t> samples(48000, 1000);
    uint32_t source = MakeSource(MakeBuffer(Mono16, samples, 44100));
    ALsource* record = Source(source);
    record->pitchFactor = 1.0f;
    EXPECT_EQ(SourceStep(record, record->current, device), 15052u);

    // Pitch 2 at equal rates: a one-second sound ends after half a second.
    uint32_t fast = MakeSource(MakeBuffer(Mono16, samples, 48000));
    zbalSourcef(fast, kZbalPitch, 2.0f);
    zbalSourcePlay(fast);
    for (int block = 0; block < 14; ++block) Block(1600);
    EXPECT_EQ(State(fast), kZbalPlaying);
    EXPECT_EQ(Source(fast)->playPosition, 14u * 3200u);
    Block(1600);
    EXPECT_EQ(State(fast), kZbalStopped);
}

// A 100-frame sound: the kernel gives 99 frames (the frame under which the
// data ended is not counted), the post-mix step stops the source and the
// tracker reports its voice.
TEST_F(ZbalMixer, ShortSoundEndsInsideTheBlockAndReachesTheTracker) {
    std::vector<int16_t> samples(100, 16384);
    uint32_t source = MakeSource(MakeBuffer(Mono16, samples, 48000), true);
    Audio_SetSourceNames(&source, 1);
    PlaybackEndTracker_Register(0, 400001, 7);
    zbalSourcePlay(source);
    std::vector<float> out = Block(1600);
    EXPECT_EQ(out[98 * 2], 0.5f);
    EXPECT_EQ(out[99 * 2], 0.0f);
    EXPECT_EQ(State(source), kZbalStopped);
    EXPECT_TRUE(context->finished.empty());

    PlaybackEndRecord record{};
    EXPECT_FALSE(PlaybackEndTracker_PopEnded(&record));  // reported by the next tick
    PlaybackEndTracker_Update();
    ASSERT_TRUE(PlaybackEndTracker_PopEnded(&record));
    EXPECT_EQ(record.voiceId, 400001);
    EXPECT_EQ(record.assetId, 7);
    EXPECT_EQ(record.stopped, 0);
    EXPECT_FALSE(PlaybackEndTracker_PopEnded(&record));
}

// Loop points 1000 and 2000: after frame 1999 the next frame read is 1000, in
// the kernel and in the post-mix step.
TEST_F(ZbalMixer, LoopWrapsInKernelAndPostMix) {
    SetDeviceFormat(StereoFloat32, 1000);
    std::vector<int16_t> samples = Ramp16(3000);
    uint32_t source = MakeSource(MakeBuffer(Mono16, samples, 1000), true);
    zbalSourcei(source, kZbalLooping, 1);
    zbalSourceLoopPoint(source, kZbalLoopStartSeconds, 1.0f);
    zbalSourceLoopPoint(source, kZbalLoopEndSeconds, 2.0f);
    ASSERT_EQ(Source(source)->current->loopStart, 1000u);
    ASSERT_EQ(Source(source)->current->loopEnd, 2000u);
    zbalSourcePlay(source);
    Block(1600);
    std::vector<float> out = Block(1600);
    for (uint32_t i = 0; i < 1600; ++i) {
        uint32_t frame = 1600 + i < 2000 ? 1600 + i : 1000 + (1600 + i - 2000) % 1000;
        ASSERT_EQ(out[i * 2], samples[frame] * kScale16) << i;
    }
    float offset = 0;
    zbalGetSourcef(source, kZbalSampleOffset, &offset);
    EXPECT_EQ(offset, 1200.0f);

    // A step longer than the loop still lands inside it.
    Source(source)->playPosition = 1999;
    zbalSourcef(source, kZbalPitch, 2500.0f);
    Block(1);
    EXPECT_EQ(Source(source)->playPosition, 1000u + (1999u + 2500u - 2000u) % 1000u);
}

// A gain change is a linear ramp over the block where it takes effect: a stop
// fades 1, 1 - 1/1600, ..., 1/1600 and the next block is silent.
TEST_F(ZbalMixer, StopFadesOverOneBlock) {
    std::vector<int16_t> samples(48000, 16384);
    uint32_t source = MakeSource(MakeBuffer(Mono16, samples, 48000), true);
    zbalSourcePlay(source);
    Block(1600);
    bool stopped = true;
    zbalSourceStop(source, &stopped);
    EXPECT_FALSE(stopped);
    EXPECT_EQ(State(source), kZbalStopping);
    zbalSourcef(source, kZbalGain, 1.0f);  // ignored while stopping, no error
    EXPECT_EQ(zbalGetError(), kZbalNoError);
    std::vector<float> out = Block(1600);
    const float step = (0.0f - 1.0f) * (1.0f / 1600.0f);
    for (uint32_t i = 0; i < 1600; ++i) {
        const float expected = (1.0f + static_cast<float>(i) * step) * 0.5f;
        ASSERT_EQ(out[i * 2], expected) << i;
        ASSERT_EQ(out[i * 2 + 1], expected);
    }
    EXPECT_EQ(State(source), kZbalStopped);
    out = Block(1600);
    for (float v : out) ASSERT_EQ(v, 0.0f);
}

// A source played 10 ms after the end of the previous block starts 480 frames
// into the next one and is advanced by the frames it contributed.
TEST_F(ZbalMixer, SoundStartsAtTheFrameItWasAskedFor) {
    std::vector<int16_t> samples(48000, 16384);
    uint32_t source = MakeSource(MakeBuffer(Mono16, samples, 48000), true);
    const int64_t blockEnd = 5000000000;
    Mixer_StartClockIfUnset(blockEnd);
    Audio_SetTickTime(blockEnd + 10000000);
    zbalSourcePlay(source);
    std::vector<float> out = Block(1600);
    for (uint32_t i = 0; i < 480; ++i) ASSERT_EQ(out[i * 2], 0.0f) << i;
    for (uint32_t i = 480; i < 1600; ++i) ASSERT_EQ(out[i * 2], 0.5f) << i;
    EXPECT_EQ(Source(source)->playPosition, 1120u);
}

// Queued buffers are read across without a gap; the post-mix step moves the
// played one to processed and off the queue.
TEST_F(ZbalMixer, StreamCrossesQueuedBuffers) {
    std::vector<int16_t> first(1000, 8192), second(1000, -8192);
    uint32_t buffers[2] = {MakeBuffer(Mono16, first, 48000), MakeBuffer(Mono16, second, 48000)};
    uint32_t source = MakeSource(0, true);
    zbalSourcei(source, kZbalSourceType, kZbalStreaming);
    zbalSourcei(source, kZbalNotify, 1);
    zbalSourceQueueBuffers(source, 2, buffers);
    zbalSourcePlay(source);
    std::vector<float> out = Block(1600);
    for (uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(out[i * 2], 0.25f) << i;
    for (uint32_t i = 1000; i < 1600; ++i) ASSERT_EQ(out[i * 2], -0.25f) << i;
    int32_t queued = 0;
    zbalGetSourcei(source, kZbalBuffersQueued, &queued);
    EXPECT_EQ(queued, 1);
    EXPECT_EQ(Source(source)->playPosition, 600u);
    ASSERT_EQ(context->processedNames[source].size(), 1u);
    EXPECT_EQ(context->processedNames[source].front(), buffers[0]);

    // The queue runs dry: stopped like a finished sound, without waiting.
    Block(1600);
    EXPECT_EQ(State(source), kZbalStopped);
}

TEST_F(ZbalMixer, OutputConversion) {
    std::vector<float> ones(4000, 1.0f), minus(4000, -1.0f);
    uint32_t a = MakeSource(MakeBuffer(MonoFloat32, ones, 48000), true);
    uint32_t b = MakeSource(MakeBuffer(MonoFloat32, ones, 48000), true);
    zbalSourcePlay(a);
    zbalSourcePlay(b);
    std::vector<float> out = Block(16);
    EXPECT_EQ(out[0], 2.0f);  // float output is not limited

    SetDeviceFormat(Stereo16, 48000);
    std::vector<int16_t> pcm(32);
    MixSources(device, pcm.data(), 16, true);
    EXPECT_EQ(pcm[0], 32767);
    zbalSourceForceStop(b);
    uint32_t buffer = MakeBuffer(MonoFloat32, minus, 48000);
    zbalSourceForceStop(a);
    zbalSourcei(a, kZbalBuffer, static_cast<int32_t>(buffer));
    zbalSourcePlay(a);
    MixSources(device, pcm.data(), 16, true);
    EXPECT_EQ(pcm[0], -32768);
}

// A stereo source reaches its own side (front and back) and the centre with
// 0.707 on 5.1, never the low-frequency channel; a mono source's gains alone
// place it, and the low-frequency channel gets its full gain.
TEST_F(ZbalMixer, ChannelWeightsOnSurroundDevices) {
    SetDeviceFormat(Surround51_32, 48000);
    const float expectedLeft[6] = {1, 0, 0.707f, 0, 1, 0};
    for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(ChannelMixCoefficient(device, 2, 6, 0, k), expectedLeft[k]) << k;
    EXPECT_EQ(ChannelMixCoefficient(device, 1, 6, 0, 3), 1.0f);

    ALsource source;
    source.position[2] = -5.0f;
    SourceGains gains;
    CalcSourceGains(&source, context, device, 0.5f, &gains, true);
    EXPECT_FLOAT_EQ(gains.gains[3], 0.5f * 0.2f);  // inverse clamped at 5 with reference 1
}

// A buffer of 64-bit floats has no kernel: logged every block, silent, but it
// still advances and finishes.
TEST_F(ZbalMixer, LayoutWithoutKernelIsSilentAndStillEnds) {
    LogCapture log;
    std::vector<double> samples(1000, 0.5);
    uint32_t source = MakeSource(MakeBuffer(MonoDouble, samples, 48000), true);
    zbalSourcePlay(source);
    std::vector<float> out = Block(800);
    for (float v : out) ASSERT_EQ(v, 0.0f);
    EXPECT_TRUE(log.Contains("2:no mixing function for 1 source channels 8 source bytes\n"));
    Block(800);
    EXPECT_EQ(State(source), kZbalStopped);
}

// A source that adds nothing to the block (the device does not hear its
// listener mask, or its layout has no kernel) still ends a fade-out with the
// next block, like one that is heard.
TEST_F(ZbalMixer, AFadeOutEndsForASourceThatAddsNothing) {
    LogCapture log;
    const std::vector<int16_t> mono(4000, 1000);
    const std::vector<double> doubles(4000, 0.5);
    const struct {
        const char* name;
        bool doubleBuffer;
        uint32_t mask;
    } cases[] = {
        {"listener mask the device does not hear", false, 2},
        {"layout without a kernel", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t buffer = c.doubleBuffer ? MakeBuffer(MonoDouble, doubles, 48000) : MakeBuffer(Mono16, mono, 48000);
        uint32_t source = MakeSource(buffer, true);
        zbalSetPlayListenerMask(c.mask);
        zbalSourcePlay(source);
        zbalSetPlayListenerMask(1);
        Block(800);
        ASSERT_EQ(State(source), kZbalPlaying);
        bool stopped = true;
        zbalSourceStop(source, &stopped);
        ASSERT_FALSE(stopped);
        ASSERT_EQ(State(source), kZbalStopping);
        Block(800);
        EXPECT_EQ(State(source), kZbalStopped);
    }
}

}  // namespace
