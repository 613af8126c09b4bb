#include <SDL.h>
#include <float.h>
#include <math.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "runner/audio/zbal/AudioNoise.h"
#include "runner/audio/zbal/CompressedAudioStream.h"
#include "runner/audio/zbal/DecoderEngine.h"
#include "runner/audio/zbal/SyncGroup.h"
#include "tests/audio/ZbalLibraryFixture.h"
#include "tests/support/ScopedEnv.h"

namespace {

// How many tasks each worker holds (new and active).
std::vector<int32_t> WorkerLoads() {
    std::vector<int32_t> loads;
    DecoderWorkerPool* pool = DecoderEngine_Workers();
    if (pool == nullptr) return loads;
    for (DecoderWorker& worker : pool->workers) {
        AudioMutexHold hold(&worker.mutex);
        loads.push_back(static_cast<int32_t>(worker.added.size() + worker.active.size()));
    }
    return loads;
}

constexpr int32_t kRate = 22050;

std::vector<PlaybackEndRecord> g_ended;

bool Ended(int32_t count) {
    PlaybackEndRecord record;
    while (ZBAL_PopPlaybackEndedEvent(&record) == kZBALOk) g_ended.push_back(record);
    return static_cast<int32_t>(g_ended.size()) >= count;
}

const PlaybackEndRecord* EndOf(int32_t voiceId) {
    for (const PlaybackEndRecord& record : g_ended)
        if (record.voiceId == voiceId) return &record;
    return nullptr;
}

class ZbalPlay : public ZbalLibrary {
protected:
    void SetUp() override {
        ZbalLibrary::SetUp();
        g_ended.clear();
        wav = AddAsset("snd_wav", 101, WavImage(1, kRate, kRate / 10), 0.1f);
        ogg = AddAsset("snd_ogg", 102, OggImage(2, kRate, kRate / 10), 0.1f);
        ZBAL_Init();
    }

    // Plays the wav looped on an emitter: the voice's id, -1 when refused.
    int32_t PlayLoopOn(int32_t emitter) const {
        AudioPlayParams params;
        params.kind = 2;
        params.sound = wav;
        params.emitter = emitter;
        params.loop = true;
        uint32_t id = 0;
        ZBAL_AudioPlay(&params, &id);
        return static_cast<int32_t>(id);
    }

    int32_t wav = -1;
    int32_t ogg = -1;
};

TEST_F(ZbalPlay, WavAndOggPlayAsNumberedVoicesAndReportTheirEnds) {
    PlaybackEndRecord record;
    EXPECT_EQ(ZBAL_PopPlaybackEndedEvent(&record), kZBALNothingPending);
    int32_t first = Play(wav);
    int32_t second = Play(ogg);
    EXPECT_EQ(first, 400001);
    EXPECT_EQ(second, 400002);
    EXPECT_TRUE(IsPlaying(first));
    ASSERT_TRUE(TickUntil([] { return Ended(2); }));
    ASSERT_NE(EndOf(first), nullptr);
    ASSERT_NE(EndOf(second), nullptr);
    EXPECT_EQ(EndOf(first)->assetId, wav);
    EXPECT_EQ(EndOf(second)->assetId, ogg);
    EXPECT_EQ(EndOf(first)->stopped, 0);
    EXPECT_EQ(EndOf(second)->stopped, 0);
    EXPECT_FALSE(IsPlaying(first));
    // A new count of voices keeps the ids counting.
    ZBAL_EngineSetNumVoices(4);
    EXPECT_EQ(Play(wav), 400003);
}

TEST_F(ZbalPlay, AStoppedVoiceIsReportedAsStopped) {
    int32_t id = Play(ogg, 0, true);
    ASSERT_TRUE(TickUntil([&] {
        float position = 0;
        return ZBAL_AudioGetPlaybackPosition(id, &position) == kZBALOk && position > 0.0f;
    }));
    EXPECT_EQ(ZBAL_AudioStop(id), kZBALOk);
    ASSERT_TRUE(TickUntil([] { return Ended(1); }));
    EXPECT_EQ(EndOf(id)->stopped, 1);
    // Its decoding task finished and was destroyed by a tick.
    EXPECT_TRUE(TickUntil([] {
        std::vector<int32_t> loads = WorkerLoads();
        return loads == std::vector<int32_t>(4, 0);
    }));
}

// With every voice busy a request takes the voice of lowest priority below
// its own, the lowest slot among equals; plain sounds never take a voice fed
// by the decoder engine.
TEST_F(ZbalPlay, PriorityDecidesWhichVoiceIsTaken) {
    LogCapture log;
    ZBAL_EngineSetNumVoices(2);
    EXPECT_TRUE(log.Contains("4:Setting audio channel count to 2\n"));
    int32_t a = Play(wav, 5, true);
    int32_t b = Play(wav, 5, true);
    EXPECT_GT(a, 0);
    EXPECT_GT(b, 0);
    EXPECT_EQ(Play(wav, 5, true), -1);
    int32_t c = Play(wav, 6, true);
    EXPECT_GT(c, 0);
    EXPECT_FALSE(IsPlaying(a));
    EXPECT_TRUE(IsPlaying(b));
    EXPECT_TRUE(IsPlaying(c));
    ASSERT_TRUE(TickUntil([] { return Ended(1); }));
    EXPECT_EQ(EndOf(a)->stopped, 1);

    ZBAL_EngineSetNumVoices(1);
    int32_t compressed = Play(ogg, 1, true);
    EXPECT_GT(compressed, 0);
    EXPECT_EQ(Play(wav, 9, true), -1);
    EXPECT_TRUE(IsPlaying(compressed));
    int32_t next = Play(ogg, 9, true);
    EXPECT_GT(next, 0);
    EXPECT_FALSE(IsPlaying(compressed));

    // A fading voice is taken first, whatever its priority was.
    ZBAL_EngineSetNumVoices(2);
    int32_t high = Play(wav, 50, true);
    int32_t low = Play(wav, 1, true);
    ZBAL_AudioStop(high);
    EXPECT_GT(Play(wav, 2, true), 0);
    EXPECT_TRUE(IsPlaying(low));

    // The same count again does nothing and logs nothing.
    size_t lines = log.Lines().size();
    ZBAL_EngineSetNumVoices(2);
    EXPECT_EQ(log.Lines().size(), lines);
}

TEST_F(ZbalPlay, PauseResumeAndQueries) {
    int32_t id = Play(wav, 0, true);
    EXPECT_EQ(ZBAL_AudioPause(id), kZBALOk);
    bool paused = false;
    EXPECT_EQ(ZBAL_AudioIsPaused(id, &paused), kZBALOk);
    EXPECT_TRUE(paused);
    EXPECT_TRUE(IsPlaying(id));  // a paused voice still counts as playing
    EXPECT_EQ(ZBAL_AudioResume(wav), kZBALOk);
    EXPECT_EQ(ZBAL_AudioIsPaused(wav, &paused), kZBALOk);
    EXPECT_FALSE(paused);
    EXPECT_EQ(ZBAL_AudioPause(499999), kZBALNoSuchVoice);
    EXPECT_STREQ(ZBAL_GetLastErrorText(), "Index did not map to an existing sound instance\n");
    EXPECT_EQ(ZBAL_AudioIsPaused(499999, &paused), kZBALNoSuchVoice);
    EXPECT_FALSE(IsPlaying(499999));
    bool exists = false;
    EXPECT_EQ(ZBAL_AudioExists(ogg, &exists), kZBALOk);
    EXPECT_TRUE(exists);
    EXPECT_EQ(ZBAL_AudioExists(77, &exists), kZBALOk);
    EXPECT_FALSE(exists);
    EXPECT_EQ(ZBAL_AudioIsPlaying(id, nullptr), kZBALNullParameter);
    ZBAL_AudioStopAll(true);
    EXPECT_FALSE(IsPlaying(id));
}

TEST_F(ZbalPlay, AssetsResolveByIdAndName) {
    EXPECT_EQ(Audio_GetAsset(wav), Audio_AssetTable(kTableAssets)[wav]);
    EXPECT_EQ(Audio_GetAsset(-1), nullptr);
    EXPECT_EQ(Audio_GetAsset(100000), nullptr);
    int32_t sound = -1;
    std::vector<int16_t> pcm = Tone(1, kRate, 100);
    const size_t buffers = zbalGetCurrentContext()->buffers.size();
    ASSERT_EQ(ZBAL_BufferSoundCreate(pcm.data(), 7, 2, kRate, 0, 200, 0, &sound), kZBALOk);
    EXPECT_EQ(sound, 100000);
    EXPECT_EQ(Audio_GetAsset(100000), Audio_AssetTable(kTableBufferSounds)[0]);
    uint32_t index = 99;
    EXPECT_EQ(ZBAL_AudioFind("snd_ogg", &index), kZBALOk);
    EXPECT_EQ(index, static_cast<uint32_t>(ogg));
    EXPECT_EQ(ZBAL_AudioFind("missing", &index), kZBALOutOfRange);
    int32_t count = 0;
    EXPECT_EQ(ZBAL_AudioGetCount(&count), kZBALOk);
    EXPECT_EQ(count, 3);
    std::vector<int32_t> ids(3);
    ZBAL_AudioList(ids.data());
    EXPECT_EQ(ids, (std::vector<int32_t>{wav, ogg, 100000}));
    int32_t buffer = 0;
    EXPECT_EQ(ZBAL_BufferSoundFree(sound, &buffer), kZBALOk);
    EXPECT_EQ(buffer, 7);
    EXPECT_EQ(zbalGetCurrentContext()->buffers.size(), buffers);  // its device buffer went with it
    EXPECT_EQ(ZBAL_BufferSoundFree(sound, &buffer), kZBALNoSuchIndex);
    // 16-bit stereo needs whole frames of four bytes.
    EXPECT_EQ(ZBAL_BufferSoundCreate(pcm.data(), 7, 2, kRate, 0, 6, 1, &sound), kZBALFailed);
    EXPECT_STREQ(ZBAL_GetLastErrorText(), "Failed to buffer the given data\n");
    EXPECT_EQ(Audio_AssetTable(kTableBufferSounds)[0], nullptr);
}

TEST_F(ZbalPlay, GainPitchAndPositionFollowTheirClamps) {
    LogCapture log;
    EXPECT_EQ(ZBAL_AudioSetGain(wav, -1.0f, 0), kZBALOk);
    float value = 1;
    ZBAL_AudioGetGain(wav, &value);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(ZBAL_AudioSetPitch(wav, 0.0f), kZBALOk);
    ZBAL_AudioGetPitch(wav, &value);
    EXPECT_EQ(value, FLT_MIN);
    EXPECT_EQ(ZBAL_AudioSetPlaybackPosition(wav, 0.1f), kZBALOutOfRange);
    EXPECT_EQ(ZBAL_AudioSetPlaybackPosition(wav, 0.05f), kZBALOk);
    EXPECT_EQ(ZBAL_AudioGetPlaybackPosition(wav, &value), kZBALOk);
    EXPECT_FLOAT_EQ(value, 0.05f);
    EXPECT_EQ(ZBAL_AudioSetPitch(wav, 1.0f), kZBALOk);
    ZBAL_AudioSetGain(wav, 1.0f, 0);
    AudioPlayParams params;
    params.sound = wav;
    params.pitch = 0.001;
    uint32_t id = 0;
    ZBAL_AudioPlay(&params, &id);
    EXPECT_TRUE(log.Contains("3:Warning: Source pitch was clipped to 0.003906\n"));
    // A loop start beyond the sound is clipped to its end.
    EXPECT_EQ(ZBAL_LoopSetStart(wav, 3.0), kZBALOk);
    double loop = 0;
    ZBAL_LoopGetStart(wav, &loop);
    EXPECT_NEAR(loop, 0.1, 1e-6);
    // A start that is no number is clipped to 0 like a negative one.
    EXPECT_EQ(ZBAL_LoopSetStart(wav, NAN), kZBALOk);
    ZBAL_LoopGetStart(wav, &loop);
    EXPECT_EQ(loop, 0.0);
    EXPECT_TRUE(log.Contains("3:Warning: Loop start was clipped to 0.000000 as it cannot be negative (nan)\n"));
    EXPECT_EQ(ZBAL_LoopSetEnd(wav, -1.0), kZBALOk);
    EXPECT_TRUE(log.Contains(
        "3:Warning: Loop end (-1.000000) was clipped to 0.000000 as it cannot be less than the loop start (0.000000)\n"));
}

TEST_F(ZbalPlay, FalloffModelAndEngineQueries) {
    EXPECT_EQ(Audio_GetFalloffModel(), 0);
    EXPECT_EQ(ZBAL_EngineSetFalloffModel(9), kZBALOutOfRange);
    EXPECT_EQ(Audio_GetFalloffModel(), 0);
    EXPECT_EQ(ZBAL_EngineSetFalloffModel(3), kZBALOk);
    int32_t sources = 0;
    EXPECT_EQ(ZBAL_EngineGetNumSources(&sources), kZBALOk);
    EXPECT_EQ(sources, 128);
    double lin = 0;
    ZBAL_DbToLin(-20.0, &lin);
    EXPECT_NEAR(lin, 0.1, 1e-12);
    EXPECT_EQ(ZBAL_EngineAcquireDebugSignal(nullptr, nullptr, nullptr), kZBALNullParameter);
    float* samples = nullptr;
    int32_t frames = 0, channels = 0;
    EXPECT_EQ(ZBAL_EngineAcquireDebugSignal(&samples, &frames, &channels), kZBALNotAllowed);
    // Group 0 became loaded during start-up.
    EXPECT_EQ(AudioGroups_PopLoaded(), 0);
}

TEST_F(ZbalPlay, DebugModeCapturesTheMix) {
    ZBAL_EngineSetDebugMode(1);
    Play(wav, 0, true);
    float* samples = nullptr;
    int32_t frames = 0, channels = 0;
    ASSERT_TRUE(TickUntil([&] {
        if (ZBAL_EngineAcquireDebugSignal(&samples, &frames, &channels) != kZBALOk) return false;
        bool sound = false;
        for (int32_t i = 0; i < frames * channels; ++i) sound = sound || samples[i] != 0.0f;
        ZBAL_EngineReleaseDebugSignal();
        return frames > 0 && sound;
    }));
    EXPECT_EQ(channels, Audio_GetDevice()->channelCount);
}

// Voices placed in space get the distance model of the falloff model chosen
// before they start; none until one is chosen.
TEST_F(ZbalPlay, FalloffModelReachesLaterVoices) {
    AudioPlayParams params;
    params.kind = 1;
    params.sound = wav;
    params.x = 500.0f;
    params.falloffRef = 10.0f;
    params.falloffMax = 1000.0f;
    auto model = [&] {
        uint32_t id = 0;
        ZBAL_AudioPlay(&params, &id);
        uint32_t source = AudioNoise_Source(Audio_FindNoise(static_cast<int32_t>(id)));
        return Zbal_FindSource(zbalGetCurrentContext(), source)->distanceModel;
    };
    EXPECT_EQ(model(), kZbalNoDistanceModel);
    ZBAL_EngineSetFalloffModel(4);
    EXPECT_EQ(model(), kZbalLinearDistanceClamped);
}

// Five compressed voices on an idle engine go to the workers 1, 1, 1, 1, then
// the fifth to the first; a seek reaches a playing one.
TEST_F(ZbalPlay, DecodingTasksSpreadOverTheWorkers) {
    LogCapture log;
    std::vector<int32_t> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(Play(ogg, 0, true));
    EXPECT_EQ(WorkerLoads(), (std::vector<int32_t>{2, 1, 1, 1}));
    EXPECT_EQ(ZBAL_AudioSetPlaybackPosition(ids[0], 0.05f), kZBALOk);
    ASSERT_TRUE(TickUntil([&] { return IsPlaying(ids[0]); }));
    for (int i = 0; i < 20; ++i) {
        ZBAL_Tick();
        AudioThread_Sleep(5);
    }
    for (int32_t id : ids) EXPECT_TRUE(IsPlaying(id));
    EXPECT_EQ(ZBAL_LoopSetState(ids[1], false), kZBALOk);
    EXPECT_FALSE(log.Contains("Error"));
    DecoderMessage message;
    message.kind = MsgSeek;
    message.value.seconds = 0.0;
    DecoderEngine_PostMessage(12345, message);
    EXPECT_TRUE(log.Contains("2:Error: Could not find decoding task for sound with id 12345\n"));
}

// A stopped voice's task waits, finished, until the next tick destroys it: a
// message for it meanwhile is rejected with a warning, and after the tick no
// worker knows the id at all.
TEST_F(ZbalPlay, AMessageForAFinishedTaskIsRejected) {
    LogCapture log;
    int32_t id = Play(ogg, 0, true);
    EXPECT_EQ(ZBAL_AudioStop(id), kZBALOk);
    bool finished = false;
    for (int32_t waited = 0; waited < 3000 && !finished; waited += 2) {
        AudioThread_Sleep(2);
        finished = WorkerLoads() == std::vector<int32_t>(4, 0);
    }
    ASSERT_TRUE(finished);
    DecoderMessage message;
    message.kind = MsgSeek;
    message.value.seconds = 0.0;
    DecoderEngine_PostMessage(id, message);
    const std::string rejected = "3:Warning: Message for sound with id " + std::to_string(id) +
                                 " was rejected as it has finished and is waiting to deinitialise\n";
    EXPECT_TRUE(log.Contains(rejected));
    EXPECT_FALSE(log.Contains("Could not find decoding task"));
    ZBAL_Tick();
    DecoderEngine_PostMessage(id, message);
    EXPECT_TRUE(log.Contains("2:Error: Could not find decoding task for sound with id " + std::to_string(id) + "\n"));
}

TEST_F(ZbalPlay, AChangeOfDefaultDeviceIsPickedUpAtTheNextTick) {
    int32_t id = Play(wav, 0, true);
    Audio_GetDevice()->numPeriods = 77;  // a mark the reopened device does not carry
    Zbal_NotifyDefaultDeviceChanged();
    ZBAL_Tick();
    ASSERT_NE(Audio_GetDevice(), nullptr);
    EXPECT_NE(Audio_GetDevice()->numPeriods, 77);
    EXPECT_TRUE(IsPlaying(id));
}

// SDL announces an output device that appears (plugged in, a new default):
// the next tick opens the default output, also after a start on the null
// device, while an input that appears changes nothing.
TEST_F(ZbalLibrary, AnOutputThatAppearsIsOpenedAtTheNextTick) {
    const std::string written = ::testing::TempDir() + "zbal_output_" + std::to_string(getpid()) + ".raw";
    remove(written.c_str());
    int32_t wav = AddAsset("snd_wav", 101, WavImage(1, kRate, kRate), 1.0f);
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    // The disk driver's output cannot be made: no device opens, the null one plays.
    ScopedEnv file("SDL_DISKAUDIOFILE", "/nonexistent-folder/output.raw");
    LogCapture log;
    ZBAL_Init();
    ASSERT_TRUE(log.Contains("3:Note: No audio will be heard.\n"));
    ASSERT_NE(dynamic_cast<ALCdevice_null*>(Audio_GetDevice()), nullptr);
    int32_t id = Play(wav, 0, true);
    setenv("SDL_DISKAUDIOFILE", written.c_str(), 1);
    auto appear = [](int capture) {
        SDL_Event event{};
        event.type = SDL_AUDIODEVICEADDED;
        event.adevice.which = 1;
        event.adevice.iscapture = static_cast<Uint8>(capture);
        SDL_PushEvent(&event);
        ZBAL_Tick();
    };
    appear(1);
    ASSERT_NE(dynamic_cast<ALCdevice_null*>(Audio_GetDevice()), nullptr);
    appear(0);
    ALCdevice_sdl* opened = dynamic_cast<ALCdevice_sdl*>(Audio_GetDevice());
    ASSERT_NE(opened, nullptr);
    // A device opened after a change catches its first block up on the time
    // the change took. The device's own mixing thread may already have mixed
    // that block, which clears its mark, so the test reads what the device
    // was made from: the start's device is no longer the current one.
    EXPECT_FALSE(Zbal_InitialDevice().load());
    EXPECT_TRUE(IsPlaying(id));
    // The device runs: the driver writes its blocks to the file.
    struct stat info {};
    for (int i = 0; i < 300 && (stat(written.c_str(), &info) != 0 || info.st_size == 0); ++i) AudioThread_Sleep(5);
    EXPECT_GT(info.st_size, 0);
    // Another output appearing while this one plays reopens the default output too.
    opened->numPeriods = 77;  // a mark the reopened device does not carry
    appear(0);
    ASSERT_NE(dynamic_cast<ALCdevice_sdl*>(Audio_GetDevice()), nullptr);
    EXPECT_NE(Audio_GetDevice()->numPeriods, 77);
    ZBAL_Quit();
    remove(written.c_str());
}

TEST_F(ZbalPlay, StreamsReadTheirFileHeader) {
    LogCapture log;
    std::vector<uint8_t> image = OggImage(2, kRate, kRate / 2);
    // The temporary folder is shared: a run of the program beside this one
    // would write and remove the same file under the decoder.
    std::string path = ::testing::TempDir() + "zbal_stream_" + std::to_string(getpid()) + ".ogg";
    auto write = [&path](const std::vector<uint8_t>& bytes) {
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    };
    write(image);
    int32_t id = -1;
    ASSERT_EQ(ZBAL_StreamCreate(path.c_str(), &id), kZBALOk);
    EXPECT_EQ(id, 300000);
    float duration = 0;
    ZBAL_AudioGetDuration(id, &duration);
    EXPECT_NEAR(duration, 0.5f, 1e-4);
    uint32_t type = 0;
    ZBAL_AudioGetType(id, &type);
    EXPECT_EQ(type, 1u);
    int32_t voice = Play(id);
    ASSERT_TRUE(TickUntil([] { return Ended(1); }));
    EXPECT_EQ(EndOf(voice)->stopped, 0);
    EXPECT_EQ(ZBAL_StreamFree(id), kZBALOk);
    remove(path.c_str());

    // An unreadable file still gets an id; playing it fails and stops the voice.
    int32_t missing = -1;
    ASSERT_EQ(ZBAL_StreamCreate(path.c_str(), &missing), kZBALOk);
    EXPECT_EQ(missing, 300000);
    EXPECT_TRUE(log.Contains("2:Error: Failed to open file stream\n"));
    int32_t failing = Play(missing);
    ASSERT_TRUE(TickUntil([] { return Ended(2); }));
    EXPECT_EQ(EndOf(failing)->stopped, 1);
    EXPECT_TRUE(log.Contains("2:Error: Failed to open file stream"));

    // A file the decoder cannot open is reported with the decoder's text; one
    // it opens whose header describes no sound, with the header's own text.
    const struct {
        std::vector<uint8_t> bytes;
        const char* line;
    } refused[] = {
        {std::vector<uint8_t>(400, 'x'),
         "2:Error: Failed to open file stream: Bitstream/page/packet is not Vorbis data.\n"},
        {OggImage(1, kRate, 0), "2:Decoded stream contained no data\n"},
    };
    for (const auto& c : refused) {
        write(c.bytes);
        int32_t stream = -1;
        ASSERT_EQ(ZBAL_StreamCreate(path.c_str(), &stream), kZBALOk);
        EXPECT_TRUE(log.Contains(c.line)) << c.line;
        EXPECT_EQ(ZBAL_StreamFree(stream), kZBALOk);
    }
    EXPECT_FALSE(log.Contains("Failed to open file stream: Decoded"));
    remove(path.c_str());
}

TEST_F(ZbalPlay, SyncGroupsStartPauseAndStopTogether) {
    LogCapture log;
    uint32_t group = 0;
    ASSERT_EQ(ZBAL_SyncGroupCreate(true, &group), kZBALOk);
    EXPECT_EQ(ZBAL_SyncGroupPlay(static_cast<int32_t>(group)), kZBALOk);
    EXPECT_TRUE(log.Contains("2:Error: Cannot play a sync group that contains no tracks\n"));
    uint32_t track = 9;
    EXPECT_EQ(ZBAL_SyncGroupAddSound(static_cast<int32_t>(group), wav, &track), kZBALOk);
    EXPECT_EQ(track, 0u);
    EXPECT_EQ(ZBAL_SyncGroupAddSound(static_cast<int32_t>(group), wav, &track), kZBALOk);
    EXPECT_EQ(track, 1u);
    EXPECT_EQ(ZBAL_SyncGroupAddSound(7, wav, &track), kZBALNoSuchIndex);

    auto states = [] {
        std::vector<int32_t> out;
        for (AudioNoise* voice : Audio_Voices()) {
            int32_t state = 0;
            zbalGetSourcei(AudioNoise_Source(voice), kZbalSourceState, &state);
            out.push_back(state);
        }
        return out;
    };
    ASSERT_EQ(ZBAL_SyncGroupPlay(static_cast<int32_t>(group)), kZBALOk);
    // Linked sources wait for each other and start on the same block; the
    // mixer's thread may have started them already by the time they are read.
    for (int32_t state : states()) EXPECT_TRUE(state == kZbalPending || state == kZbalPlaying) << state;
    ASSERT_TRUE(TickUntil([&] { return states() == std::vector<int32_t>{kZbalPlaying, kZbalPlaying}; }));
    bool playing = false;
    ZBAL_SyncGroupIsPlaying(static_cast<int32_t>(group), &playing);
    EXPECT_TRUE(playing);
    // Adding while playing is refused but still answers with the last track.
    EXPECT_EQ(ZBAL_SyncGroupAddSound(static_cast<int32_t>(group), wav, &track), kZBALOk);
    EXPECT_EQ(track, 1u);
    EXPECT_TRUE(log.Contains("2:Error: Cannot add assets to a sync group that isn't stopped\n"));

    ZBAL_SyncGroupPause(static_cast<int32_t>(group));
    EXPECT_EQ(states(), (std::vector<int32_t>{kZbalPaused, kZbalPaused}));
    ZBAL_SyncGroupIsPlaying(static_cast<int32_t>(group), &playing);
    EXPECT_TRUE(playing);
    ZBAL_SyncGroupResume(static_cast<int32_t>(group));
    EXPECT_EQ(states(), (std::vector<int32_t>{kZbalPlaying, kZbalPlaying}));

    // Both fade out together and the group is stopped once both have gone.
    ZBAL_SyncGroupStop(static_cast<int32_t>(group));
    EXPECT_EQ(states(), (std::vector<int32_t>{kZbalStopping, kZbalStopping}));
    ASSERT_TRUE(TickUntil([&] { return states() == std::vector<int32_t>{kZbalStopped, kZbalStopped}; }));
    ZBAL_Tick();
    EXPECT_EQ(DecoderEngine_GetSyncGroupSlot(static_cast<int32_t>(group))->State(), kSyncStopped);
    ASSERT_TRUE(TickUntil([] { return Ended(2); }));
    EXPECT_EQ(g_ended[0].stopped, 1);
    EXPECT_EQ(g_ended[1].stopped, 1);
    float position = 1;
    ZBAL_SyncGroupGetPlaybackPosition(static_cast<int32_t>(group), &position);
    EXPECT_EQ(position, 0.0f);
    EXPECT_EQ(ZBAL_SyncGroupFree(static_cast<int32_t>(group)), kZBALOk);
    EXPECT_EQ(ZBAL_SyncGroupFree(static_cast<int32_t>(group)), kZBALNoSuchIndex);
}

TEST_F(ZbalPlay, ASyncGroupThatEndsIsStoppedAgain) {
    uint32_t group = 0;
    uint32_t track = 0;
    ZBAL_SyncGroupCreate(false, &group);
    ZBAL_SyncGroupAddSound(static_cast<int32_t>(group), wav, &track);
    ZBAL_SyncGroupAddSound(static_cast<int32_t>(group), ogg, &track);
    ZBAL_SyncGroupPlay(static_cast<int32_t>(group));
    ASSERT_TRUE(TickUntil([&] {
        bool playing = true;
        ZBAL_SyncGroupIsPlaying(static_cast<int32_t>(group), &playing);
        return !playing;
    }));
    ASSERT_TRUE(TickUntil([] { return Ended(2); }));
    EXPECT_EQ(g_ended[0].stopped, 0);
    EXPECT_EQ(g_ended[1].stopped, 0);
}

// A play that cannot set up every track gives back the voices it took, so
// that other sounds can still play.
TEST_F(ZbalPlay, ASyncGroupThatCannotStartGivesItsVoicesBack) {
    LogCapture log;
    ZBAL_EngineSetNumVoices(1);
    uint32_t group = 0;
    uint32_t track = 0;
    ZBAL_SyncGroupCreate(false, &group);
    ZBAL_SyncGroupAddSound(static_cast<int32_t>(group), wav, &track);
    ZBAL_SyncGroupAddSound(static_cast<int32_t>(group), wav, &track);
    EXPECT_EQ(ZBAL_SyncGroupPlay(static_cast<int32_t>(group)), kZBALOk);
    EXPECT_TRUE(log.Contains("2:Error: Failed to play sync group - could not acquire voice for channel\n"));
    EXPECT_EQ(DecoderEngine_GetSyncGroupSlot(static_cast<int32_t>(group))->State(), kSyncStopped);
    // The track that had its voice is reported as stopped.
    ASSERT_TRUE(TickUntil([] { return Ended(1); }));
    EXPECT_EQ(g_ended[0].stopped, 1);
    EXPECT_GE(Play(wav), 400000);
}

// A damaged Ogg stream stops its own voice with the decoder's error; the
// other voices play on.
TEST_F(ZbalLibrary, ADamagedOggStreamStopsOnlyItsVoice) {
    std::vector<uint8_t> good = OggImage(1, kRate, kRate);
    std::vector<uint8_t> corrupt = good;
    for (size_t i = good.size() / 2; i < good.size(); i += 7) corrupt[i] ^= 0x5A;
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 40);
    std::vector<uint8_t> notVorbis(400, 'x');
    int32_t wav = AddAsset("snd_wav", 101, WavImage(1, kRate, kRate), 1.0f);
    int32_t damaged[] = {AddAsset("corrupt", 102, corrupt, 1.0f), AddAsset("truncated", 102, truncated, 1.0f),
                         AddAsset("garbage", 102, notVorbis, 1.0f)};
    ZBAL_Init();
    g_ended.clear();
    LogCapture log;
    int32_t keeps = Play(wav, 0, true);
    std::vector<int32_t> ids;
    for (int32_t asset : damaged) ids.push_back(Play(asset, 0, true));
    ASSERT_TRUE(TickUntil([] { return Ended(3); }));
    for (int32_t id : ids) {
        ASSERT_NE(EndOf(id), nullptr) << id;
        EXPECT_EQ(EndOf(id)->stopped, 1);
        EXPECT_FALSE(IsPlaying(id));
    }
    EXPECT_EQ(EndOf(keeps), nullptr);
    EXPECT_TRUE(IsPlaying(keeps));
    EXPECT_TRUE(log.Contains("2:Error: Bitstream/page/packet is not Vorbis data.\n"));
    int errors = 0;
    for (const std::string& line : log.Lines()) errors += line.rfind("2:Error: ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(errors, 3);
}

// An asset decoded on load plays from a device buffer holding the whole
// decoded sound; one whose image is not Ogg Vorbis gets none and plays nothing.
TEST_F(ZbalLibrary, AssetsDecodedOnLoadPlayFromABuffer) {
    int32_t decoded = AddAsset("decoded", 103, OggImage(2, kRate, kRate / 10), 0.1f);
    int32_t broken = AddAsset("broken", 103, std::vector<uint8_t>(300, 'x'), 0.1f);
    LogCapture log;
    ZBAL_Init();
    EXPECT_TRUE(log.Contains("4:Decoding decoded...\n"));
    EXPECT_GT(Audio_GetAsset(decoded)->deviceBuffer, 0);
    EXPECT_LE(Audio_GetAsset(broken)->deviceBuffer, 0);
    EXPECT_EQ(Play(broken), -1);
    g_ended.clear();
    int32_t id = Play(decoded);
    ASSERT_TRUE(TickUntil([] { return Ended(1); }));
    EXPECT_EQ(EndOf(id)->stopped, 0);
}

TEST_F(ZbalLibrary, ShutdownJoinsEveryThread) {
    int before = LibraryThreadCount();
    ZBAL_Init();
    EXPECT_GE(ThreadCount(), before + kDecoderWorkers);
    ZBAL_EngineSetNumVoices(8);  // rebuilds the workers
    ZBAL_Quit();
    EXPECT_EQ(LibraryThreadCountSettledTo(before), before);
}

// The id of the one SDL audio device open now, or 0.
SDL_AudioDeviceID OpenSdlDevice() {
    if (OpenSdlDevices() != 1) return 0;
    for (SDL_AudioDeviceID id = 1; id <= 16; ++id)
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) return id;
    return 0;
}

// On SDL's silent driver the library's end leaves its output open and paused,
// and the next start plays through that same device in the same format; a
// start on another driver closes it and chooses afresh.
TEST_F(ZbalLibrary, TheSilentOutputOutlivesTheLibraryForItsNextStart) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    const std::vector<int16_t> pcm = Tone(1, kRate, kRate / 10);
    // A short sound that plays to its end through the device's callbacks.
    auto playsToItsEnd = [&pcm] {
        int32_t sound = -1;
        ASSERT_EQ(ZBAL_BufferSoundCreate(pcm.data(), 7, 2, kRate, 0, static_cast<int32_t>(pcm.size() * 2), 0, &sound),
                  kZBALOk);
        g_ended.clear();
        int32_t id = Play(sound);
        ASSERT_TRUE(TickUntil([] { return Ended(1); }));
        ASSERT_NE(EndOf(id), nullptr);
        EXPECT_EQ(EndOf(id)->stopped, 0);
    };
    ZBAL_Init();
    const uint64_t format = Audio_GetDeviceFormat();
    const uint32_t frames = Audio_GetDevice()->updateSize;
    playsToItsEnd();
    ZBAL_Quit();
    const SDL_AudioDeviceID kept = OpenSdlDevice();
    ASSERT_NE(kept, 0u);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(kept), SDL_AUDIO_PAUSED);

    ZBAL_Init();
    ASSERT_NE(dynamic_cast<ALCdevice_sdl*>(Audio_GetDevice()), nullptr);
    EXPECT_EQ(OpenSdlDevice(), kept);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(kept), SDL_AUDIO_PLAYING);
    EXPECT_EQ(Audio_GetDeviceFormat(), format);
    EXPECT_EQ(Audio_GetDevice()->updateSize, frames);
    playsToItsEnd();
    ZBAL_Quit();

    ScopedEnv broken("SDL_AUDIODRIVER", "no-such-driver");
    LogCapture log;
    ZBAL_Init();
    EXPECT_NE(dynamic_cast<ALCdevice_null*>(Audio_GetDevice()), nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    ZBAL_Quit();
}

TEST_F(ZbalPlay, PlayQueuesReportTheirBuffers) {
    LogCapture log;
    uint32_t queue = 0;
    ASSERT_EQ(ZBAL_QueueCreate(2, kRate, 0, 1, &queue), kZBALOk);
    EXPECT_EQ(queue, 200000u);
    EXPECT_EQ(Play(static_cast<int32_t>(queue)), -1);
    EXPECT_TRUE(log.Contains("2:Error: Audio queue has no queued buffers\n"));
    std::vector<int16_t> pcm = Tone(1, kRate, kRate);
    int32_t voice = 0;
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_EQ(ZBAL_QueueBuffer(static_cast<int32_t>(queue), pcm.data(), 10 + i, 0, kRate * 2, &voice), kZBALOk);
    int32_t queued = 0;
    EXPECT_EQ(ZBAL_QueueGetNumBuffers(static_cast<int32_t>(queue), &queued), kZBALOk);
    EXPECT_EQ(queued, 3);
    int32_t playing = Play(static_cast<int32_t>(queue));
    EXPECT_GT(playing, voice);  // every start takes the next id
    EXPECT_EQ(Play(static_cast<int32_t>(queue)), -1);
    EXPECT_TRUE(log.Contains("2:Error: Can only play one instance of each audio queue\n"));
    EXPECT_EQ(ZBAL_QueueFree(static_cast<int32_t>(queue)), kZBALOk);
    int32_t count = 0;
    ZBAL_GetNumQueueEvents(&count);
    ASSERT_EQ(count, 3);
    std::vector<AudioQueueEvent> events(3);
    ZBAL_GenerateQueueEvents(events.data());
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].queueId, 200000);
        EXPECT_EQ(events[i].bufferId, 10 + i);
        EXPECT_EQ(events[i].freeing, 1);
    }
    EXPECT_EQ(Audio_AssetTable(kTableBufferSounds), std::vector<AudioSound*>(3, nullptr));
    EXPECT_TRUE(Ended(0) && g_ended.empty());  // queues make no playback-ended records
}

// A freed buffer sound takes its device buffer with it, and a chunk that finds
// no voice for its queue leaves no buffer sound over the caller's bytes.
TEST_F(ZbalPlay, FreedAndRefusedBufferSoundsLeaveNothingOverTheirBytes) {
    std::vector<int16_t> pcm = Tone(1, kRate, 1000);
    int32_t sound = -1;
    ASSERT_EQ(ZBAL_BufferSoundCreate(pcm.data(), 7, 2, kRate, 0, 2000, 0, &sound), kZBALOk);
    const uint32_t deviceBuffer = static_cast<uint32_t>(Audio_GetAsset(sound)->deviceBuffer);
    EXPECT_TRUE(zbalIsBuffer(deviceBuffer));
    int32_t buffer = -1;
    EXPECT_EQ(ZBAL_BufferSoundFree(sound, &buffer), kZBALOk);
    EXPECT_EQ(buffer, 7);
    EXPECT_FALSE(zbalIsBuffer(deviceBuffer));

    // The one voice plays a sound of higher priority than a queue's.
    ZBAL_EngineSetNumVoices(1);
    ASSERT_GE(Play(wav, 100, true), 400000);
    uint32_t queue = 0;
    ASSERT_EQ(ZBAL_QueueCreate(2, kRate, 0, 1, &queue), kZBALOk);
    int32_t voice = 0;
    EXPECT_EQ(ZBAL_QueueBuffer(static_cast<int32_t>(queue), pcm.data(), 8, 0, 2000, &voice), kZBALFailed);
    EXPECT_STREQ(ZBAL_GetLastErrorText(), "Failed to reserve a voice for an audio queue\n");
    for (AudioSound* left : Audio_AssetTable(kTableBufferSounds)) EXPECT_EQ(left, nullptr);
}

// A new voice count deletes every voice record: a queue reserves a new voice
// and a playing sync group is stopped rather than left naming old records.
TEST_F(ZbalPlay, ANewVoiceCountLeavesNothingNamingOldVoices) {
    uint32_t queue = 0;
    ZBAL_QueueCreate(2, kRate, 0, 0, &queue);
    std::vector<int16_t> pcm = Tone(1, kRate, 1000);
    int32_t voice = 0;
    ASSERT_EQ(ZBAL_QueueBuffer(static_cast<int32_t>(queue), pcm.data(), 1, 0, 2000, &voice), kZBALOk);
    uint32_t group = 0, track = 0;
    ZBAL_SyncGroupCreate(true, &group);
    ZBAL_SyncGroupAddSound(static_cast<int32_t>(group), wav, &track);
    ZBAL_SyncGroupPlay(static_cast<int32_t>(group));
    ZBAL_EngineSetNumVoices(4);
    ZBAL_Tick();
    bool playing = true;
    ZBAL_SyncGroupIsPlaying(static_cast<int32_t>(group), &playing);
    EXPECT_FALSE(playing);
    int32_t again = 0;
    ASSERT_EQ(ZBAL_QueueBuffer(static_cast<int32_t>(queue), pcm.data(), 2, 0, 2000, &again), kZBALOk);
    EXPECT_GT(again, voice);
    EXPECT_GT(Play(static_cast<int32_t>(queue)), again);
    ZBAL_SyncGroupPlay(static_cast<int32_t>(group));
    ZBAL_SyncGroupIsPlaying(static_cast<int32_t>(group), &playing);
    EXPECT_TRUE(playing);
}

TEST_F(ZbalPlay, EmittersAndListener) {
    int32_t first = -1;
    ASSERT_EQ(ZBAL_EmitterCreate(&first), kZBALOk);
    ZBAL_EmitterSetGain(first, 0.25);
    const int32_t id = PlayLoopOn(first);
    ASSERT_NE(id, -1);
    auto target = [&] {
        uint32_t source = AudioNoise_Source(Audio_FindNoise(id));
        return Zbal_FindSource(zbalGetCurrentContext(), source)->targetGain;
    };
    EXPECT_FLOAT_EQ(target(), 0.25f);
    ZBAL_EmitterSetGain(first, -1.0);
    EXPECT_EQ(target(), 0.0f);
    float gain = 0;
    EXPECT_EQ(ZBAL_EmitterFree(first), kZBALOk);
    EXPECT_FALSE(IsPlaying(id));  // fading out, no longer found by its id
    int32_t second = -1;
    ZBAL_EmitterCreate(&second);
    EXPECT_EQ(second, first);
    EXPECT_EQ(ZBAL_EmitterGetGain(second, &gain), kZBALOk);
    EXPECT_EQ(gain, 1.0f);
    EXPECT_EQ(ZBAL_EmitterGetGain(5, &gain), kZBALNoSuchIndex);
    // A request on a freed emitter is refused.
    ZBAL_EmitterFree(second);
    LogCapture log;
    EXPECT_EQ(PlayLoopOn(first), -1);
    EXPECT_TRUE(log.Contains("2:Error: No emitter found for index 0\n"));

    AudioListenerInfo info;
    EXPECT_EQ(ZBAL_ListenerGetInfo(0, &info), kZBALOk);
    EXPECT_STREQ(info.name, "default");
    EXPECT_EQ(info.mask, 1);
    EXPECT_EQ(ZBAL_ListenerSetPosition(1, 0, 0, 0), kZBALNoSuchIndex);
}

// Each tick puts the voices an emitter plays where the emitter is: beside
// emitters that never play, and again once a freed emitter is made anew and
// plays a new sound.
TEST_F(ZbalPlay, TheTickMovesAnEmittersVoicesToItsPlace) {
    int32_t silent = -1, playing = -1;
    ASSERT_EQ(ZBAL_EmitterCreate(&silent), kZBALOk);
    ASSERT_EQ(ZBAL_EmitterCreate(&playing), kZBALOk);
    auto positionOf = [](int32_t id) {
        uint32_t source = AudioNoise_Source(Audio_FindNoise(id));
        const float* p = Zbal_FindSource(zbalGetCurrentContext(), source)->position;
        return std::vector<float>{p[0], p[1], p[2]};
    };
    int32_t first = PlayLoopOn(playing);
    ASSERT_NE(first, -1);
    ZBAL_EmitterSetPosition(silent, 1, 2, 3);
    ZBAL_EmitterSetPosition(playing, 5, 6, 7);
    ZBAL_Tick();
    EXPECT_EQ(positionOf(first), std::vector<float>({5, 6, 7}));

    ZBAL_EmitterFree(playing);
    ZBAL_Tick();
    int32_t again = -1;
    ASSERT_EQ(ZBAL_EmitterCreate(&again), kZBALOk);
    ASSERT_EQ(again, playing);
    ZBAL_Tick();
    int32_t second = PlayLoopOn(again);
    ASSERT_NE(second, -1);
    ZBAL_EmitterSetPosition(again, 8, 9, 10);
    ZBAL_Tick();
    EXPECT_EQ(positionOf(second), std::vector<float>({8, 9, 10}));
    ZBAL_EmitterFree(again);
    ZBAL_EmitterFree(silent);
}

TEST_F(ZbalLibrary, ListenerAndInputsBeforeStart) {
    uint32_t group = 0;
    EXPECT_EQ(ZBAL_SyncGroupCreate(false, &group), kZBALNotInitialised);
    EXPECT_EQ(ZBAL_SyncGroupPlay(0), kZBALNoSuchIndex);
    EXPECT_EQ(ZBAL_ListenerSetPosition(0, 0, 0, 0), kZBALNotInitialised);
    EXPECT_STREQ(ZBAL_GetLastErrorText(), "Audio listener has not been initialised\n");
    char bytes[4];
    EXPECT_EQ(ZBAL_InputRead(0, bytes, -2), kZBALOutOfRange);
    EXPECT_EQ(ZBAL_InputRead(0, bytes, 3), kZBALOutOfRange);
    EXPECT_STREQ(ZBAL_GetLastErrorText(), "Requested audio input data size must be a multiple of 2\n");
    EXPECT_EQ(ZBAL_InputRead(0, bytes, 2), kZBALNoSuchIndex);
    int32_t count = -1;
    EXPECT_EQ(ZBAL_InputGetCount(&count), kZBALOk);
    uint32_t handle = 0;
    EXPECT_EQ(ZBAL_InputStart(count, &handle), kZBALNoSuchIndex);
    EXPECT_STREQ(ZBAL_GetLastErrorText(), "Index does not map to an existing audio input device\n");
}

// Streams decode in whole chunks, wrap at the loop end inside a chunk and
// resume after a seek back from their end.
TEST(ZbalStream, LoopsSeeksAndFailures) {
    std::vector<uint8_t> image = OggImage(1, kRate, 2000);
    VorbisMemoryStream stream(image.data(), static_cast<int64_t>(image.size()));
    stream.Open();
    ASSERT_EQ(stream.GetState(), kStreamDecoding);
    EXPECT_EQ(stream.DecodedLength(), 2000);
    EXPECT_EQ(stream.Info().rate, kRate);
    stream.SetLooping(true);
    stream.SetLoopEnd(500.0 / kRate);
    std::vector<uint8_t> memory(16384);
    DecodedChunk chunk(memory.data(), static_cast<int64_t>(memory.size()), -1);
    stream.Read(&chunk);
    EXPECT_EQ(chunk.Filled(), 16384);
    ASSERT_GE(chunk.Sections().size(), 16u);  // 8192 frames of a 500-frame region
    EXPECT_EQ(chunk.Sections()[1].chunkFrame, 500);
    EXPECT_EQ(chunk.Sections()[1].streamFrame, 0);
    // A loop end at or before the loop start moves one frame past it.
    stream.SetLoopStart(100.0 / kRate);
    stream.SetLoopEnd(50.0 / kRate);
    EXPECT_EQ(stream.LoopEnd(), 101);
    stream.SetLoopEnd(0.0);
    EXPECT_EQ(stream.LoopEnd(), 2000);

    stream.SetLooping(false);
    chunk.Reset();
    stream.Read(&chunk);
    EXPECT_EQ(stream.GetState(), kStreamAtEnd);
    stream.Seek(0.0);
    EXPECT_EQ(stream.GetState(), kStreamDecoding);

    std::vector<uint8_t> garbage(300, 'x');
    VorbisMemoryStream bad(garbage.data(), static_cast<int64_t>(garbage.size()));
    bad.Open();
    EXPECT_EQ(bad.GetState(), kStreamFailed);
    EXPECT_EQ(bad.ErrorText(), "Bitstream/page/packet is not Vorbis data.\n");
}

// A whole decode gives back the tone that was encoded: every frame, each
// channel close to the original samples (the codec is lossy, so within a
// small error against the tone's own level; a decoder writing silence or
// swapping channels misses by the whole level).
TEST(ZbalStream, DecodedSamplesFollowTheEncodedTone) {
    for (int32_t channels : {1, 2}) {
        const int32_t frames = kRate / 4;
        // The second channel is the first one inverted, so that the
        // channels differ.
        const std::vector<uint8_t> image = OggImage(channels, kRate, frames, true);
        std::vector<int16_t> tone = Tone(channels, kRate, frames);
        for (size_t i = 1; channels == 2 && i < tone.size(); i += 2) tone[i] = static_cast<int16_t>(-tone[i]);
        DecodedChunk* chunk = DecodeMemoryStreamToChunk(image.data(), image.size());
        ASSERT_NE(chunk, nullptr) << channels;
        ASSERT_EQ(chunk->Filled(), static_cast<int64_t>(tone.size() * 2)) << channels;
        const int16_t* decoded = reinterpret_cast<const int16_t*>(chunk->Data());
        double error = 0, level = 0;
        for (size_t i = 0; i < tone.size(); ++i) {
            error += (double(decoded[i]) - tone[i]) * (double(decoded[i]) - tone[i]);
            level += double(tone[i]) * tone[i];
        }
        EXPECT_LT(sqrt(error / level), 0.1) << channels;
        Audio_Free(chunk->Data());
        Audio_Delete(chunk);
    }
}

TEST(ZbalStream, MemoryCallbacksClampTheirCursor) {
    std::vector<uint8_t> image(10, 1);
    VorbisMemoryStream stream(image.data(), 10);
    EXPECT_EQ(CompressedAudioStream::MemorySeek(&stream, 4, SEEK_SET), 0);
    EXPECT_EQ(CompressedAudioStream::MemoryTell(&stream), 4);
    EXPECT_EQ(CompressedAudioStream::MemorySeek(&stream, 20, SEEK_CUR), -1);
    EXPECT_EQ(CompressedAudioStream::MemoryTell(&stream), 10);
    EXPECT_EQ(CompressedAudioStream::MemorySeek(&stream, -20, SEEK_END), -1);
    EXPECT_EQ(CompressedAudioStream::MemoryTell(&stream), 0);
    EXPECT_EQ(CompressedAudioStream::MemorySeek(&stream, 0, 7), -1);
    uint8_t out[16];
    CompressedAudioStream::MemorySeek(&stream, -3, SEEK_END);
    EXPECT_EQ(CompressedAudioStream::MemoryRead(out, 1, 16, &stream), 3u);
    EXPECT_EQ(CompressedAudioStream::MemoryRead(out, 1, 16, &stream), 0u);
}

}  // namespace
