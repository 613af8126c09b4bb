// Voices as the library reuses them: a voice record keeps nothing of the sound
// it played before that could change how the next one is configured, and a
// play queue's reserved voice stays the queue's only while it plays the queue.
#include "runner/audio/zbal/AudioNoise.h"
#include "tests/audio/ZbalLibraryFixture.h"

namespace {

constexpr int32_t kRate = 22050;

class ZbalVoice : public ZbalLibrary {
protected:
    void SetUp() override {
        ZbalLibrary::SetUp();
        wav = AddAsset("snd_wav", 101, WavImage(1, kRate, kRate), 1.0f);
        ogg = AddAsset("snd_ogg", 102, OggImage(1, kRate, kRate), 1.0f);
        ZBAL_Init();
    }

    static int32_t PlayAt(int32_t sound, double pitch) {
        AudioPlayParams params;
        params.sound = sound;
        params.pitch = pitch;
        uint32_t id = 0;
        EXPECT_EQ(ZBAL_AudioPlay(&params, &id), kZBALOk);
        return static_cast<int32_t>(id);
    }

    static float SourcePitch(const AudioNoise* voice) {
        float pitch = 0.0f;
        zbalGetSourcef(AudioNoise_Source(voice), kZbalPitch, &pitch);
        return pitch;
    }

    int32_t wav = -1;
    int32_t ogg = -1;
};

// The pitch limit is the one of the sound being started: a buffered sound goes
// up to 256, a decoder-fed one to 4, whatever the voice played before.
TEST_F(ZbalVoice, PitchLimitFollowsTheSoundStartedNotTheOneBefore) {
    ZBAL_EngineSetNumVoices(1);
    const struct {
        const char* name;
        int32_t before;
        int32_t sound;
        float pitch;
        bool clipped;
    } cases[] = {
        {"buffered after a stream", ogg, wav, 8.0f, false},
        {"stream after a buffered sound", wav, ogg, 4.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(PlayAt(c.before, 1.0), 400000);
        ZBAL_AudioStopAll(true);
        LogCapture log;
        ASSERT_GE(PlayAt(c.sound, 8.0), 400000);
        ASSERT_EQ(Audio_Voices().size(), 1u);
        EXPECT_EQ(SourcePitch(Audio_Voices()[0]), c.pitch);
        EXPECT_EQ(log.Contains("3:Warning: Source pitch was clipped to 4.000000\n"), c.clipped);
        EXPECT_EQ(log.Contains("4:Note: Compressed sounds have a lower pitch limit than uncompressed sounds\n"),
                  c.clipped);
        ZBAL_AudioStopAll(true);
    }
}

// A queue that has played out loses its voice to the next sound; its next chunk
// reserves another voice instead of landing on that sound, and freeing the
// queue leaves that sound alone.
TEST_F(ZbalVoice, ADrainedQueueDoesNotTakeOverTheSoundOnItsOldVoice) {
    ZBAL_EngineSetNumVoices(2);
    uint32_t queue = 0;
    ASSERT_EQ(ZBAL_QueueCreate(2, kRate, 0, 1, &queue), kZBALOk);
    const int32_t q = static_cast<int32_t>(queue);
    std::vector<int16_t> pcm = Tone(1, kRate, 200);
    int32_t reserved = 0;
    ASSERT_EQ(ZBAL_QueueBuffer(q, pcm.data(), 1, 0, 400, &reserved), kZBALOk);
    ASSERT_GE(PlayAt(q, 1.0), 400000);
    ASSERT_EQ(Audio_Voices().size(), 1u);
    AudioNoise* old = Audio_Voices()[0];
    ASSERT_TRUE(TickUntil([old] { return !old->active; }));

    // The freed voice goes to a looping sound.
    AudioPlayParams params;
    params.sound = wav;
    params.loop = true;
    uint32_t looping = 0;
    ASSERT_EQ(ZBAL_AudioPlay(&params, &looping), kZBALOk);
    ASSERT_EQ(old->voiceId, looping);

    int32_t again = 0;
    ASSERT_EQ(ZBAL_QueueBuffer(q, pcm.data(), 2, 0, 400, &again), kZBALOk);
    EXPECT_NE(again, static_cast<int32_t>(looping));
    int32_t loopFlag = 0;
    zbalGetSourcei(AudioNoise_Source(old), kZbalLooping, &loopFlag);
    EXPECT_EQ(loopFlag, 1);
    int32_t queued = -1;
    zbalGetSourcei(AudioNoise_Source(old), kZbalBuffersQueued, &queued);
    EXPECT_EQ(queued, 0);

    EXPECT_GE(PlayAt(q, 1.0), 400000);
    EXPECT_EQ(ZBAL_QueueFree(q), kZBALOk);
    EXPECT_TRUE(IsPlaying(static_cast<int32_t>(looping)));
}

// A queue given more to play while it fades out from a stop plays it on its own
// voice: the queue is not left with a second record that a later play finds.
TEST_F(ZbalVoice, AQueueFedWhileFadingOutPlaysAgain) {
    ZBAL_EngineSetNumVoices(2);
    uint32_t queue = 0;
    ASSERT_EQ(ZBAL_QueueCreate(2, kRate, 0, 1, &queue), kZBALOk);
    const int32_t q = static_cast<int32_t>(queue);
    std::vector<int16_t> pcm = Tone(1, kRate, kRate);
    int32_t reserved = 0;
    ASSERT_EQ(ZBAL_QueueBuffer(q, pcm.data(), 1, 0, kRate * 2, &reserved), kZBALOk);
    const int32_t first = PlayAt(q, 1.0);
    ASSERT_GE(first, 400000);
    AudioNoise* voice = Audio_Voices()[0];
    ASSERT_TRUE(TickUntil([voice] {
        int32_t state = 0;
        zbalGetSourcei(AudioNoise_Source(voice), kZbalSourceState, &state);
        return state == kZbalPlaying;
    }));
    ZBAL_AudioStop(first);
    ASSERT_TRUE(voice->stopping);  // fading: the source is playing at full gain

    int32_t again = 0;
    ASSERT_EQ(ZBAL_QueueBuffer(q, pcm.data(), 2, 0, kRate * 2, &again), kZBALOk);
    ASSERT_TRUE(TickUntil([voice] { return !voice->stopping && !voice->active; }));
    int32_t buffers = -1;
    EXPECT_EQ(ZBAL_QueueGetNumBuffers(q, &buffers), kZBALOk);
    EXPECT_EQ(buffers, 1);
    EXPECT_GE(PlayAt(q, 1.0), 400000);
    // The chunk cut short is reported as played.
    int32_t events = 0;
    ZBAL_GetNumQueueEvents(&events);
    ASSERT_EQ(events, 1);
    AudioQueueEvent event;
    ZBAL_GenerateQueueEvents(&event);
    EXPECT_EQ(event.bufferId, 1);
    EXPECT_EQ(event.freeing, 0);
}

// A queue that has played out and is given another chunk reports that chunk
// when it is freed, and leaves no buffer sound behind over the caller's bytes.
TEST_F(ZbalVoice, AChunkQueuedAfterTheQueuePlayedOutIsReportedWhenTheQueueIsFreed) {
    uint32_t queue = 0;
    ASSERT_EQ(ZBAL_QueueCreate(2, kRate, 0, 1, &queue), kZBALOk);
    const int32_t q = static_cast<int32_t>(queue);
    std::vector<int16_t> pcm = Tone(1, kRate, 200);
    int32_t reserved = 0;
    ASSERT_EQ(ZBAL_QueueBuffer(q, pcm.data(), 1, 0, 400, &reserved), kZBALOk);
    ASSERT_GE(PlayAt(q, 1.0), 400000);
    AudioNoise* voice = Audio_Voices()[0];
    ASSERT_TRUE(TickUntil([voice] { return !voice->active; }));
    ASSERT_EQ(ZBAL_QueueBuffer(q, pcm.data(), 2, 0, 400, &reserved), kZBALOk);
    ASSERT_EQ(ZBAL_QueueFree(q), kZBALOk);

    int32_t count = 0;
    ZBAL_GetNumQueueEvents(&count);
    ASSERT_EQ(count, 2);
    AudioQueueEvent events[2];
    ZBAL_GenerateQueueEvents(events);
    EXPECT_EQ(events[0].bufferId, 1);
    EXPECT_EQ(events[0].freeing, 0);
    EXPECT_EQ(events[1].bufferId, 2);
    EXPECT_EQ(events[1].freeing, 1);
    for (AudioSound* left : Audio_AssetTable(kTableBufferSounds)) EXPECT_EQ(left, nullptr);
}

}  // namespace
