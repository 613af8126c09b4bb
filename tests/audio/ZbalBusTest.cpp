// Buses, effects, emitters, gain faders and audio groups at the mixer.
#include "runner/audio/zbal/AudioGroup.h"
#include "runner/audio/zbal/AudioNoise.h"
#include "runner/audio/zbal/AudioSound.h"
#include "tests/audio/ZbalFixture.h"

namespace {

// Works on the mixer's objects by pointer and judges routing mostly by the first sample of a
// rendered block. The sources hold a constant 16384, which is 0.5 as a float, so each gain on the
// path shows up as a factor. Emitters from Emitter() belong to the fixture and are destroyed
// before the groups and the base fixture go. Group loading runs on another thread, and its result
// takes effect only when AudioGroups_Update is called.
class ZbalBus : public ZbalTest {
protected:
    void TearDown() override {
        for (AudioEmitter* emitter : m_emitters) AudioEmitter_Destroy(emitter);
        AudioGroups_Clear();
        ZbalTest::TearDown();
    }
    // The fixture destroys what this returns, so a test must not destroy it as well.
    AudioEmitter* Emitter() {
        m_emitters.push_back(AudioEmitter_Create());
        return m_emitters.back();
    }

private:
    std::vector<AudioEmitter*> m_emitters;
};

TEST_F(ZbalBus, BusIdsCountUpAndAreNotReused) {
    AudioMixer* mixer = AudioMixer_Get();
    EXPECT_EQ(mixer->mainBus->id, 0);
    const int32_t first = AudioMixer_CreateBus();
    EXPECT_GT(first, 0);
    AudioMixer_DestroyBus(AudioMixer_FindBus(first));
    EXPECT_EQ(AudioMixer_FindBus(first), nullptr);
    // The destroyed bus's number is skipped, so an old id finds nothing rather than a newer bus.
    EXPECT_EQ(AudioMixer_CreateBus(), first + 1);
    EXPECT_EQ(AudioMixer_FindBus(0), mixer->mainBus);
}

TEST_F(ZbalBus, BufferAccessOutsideReadsZero) {
    AudioBuffer buffer;
    buffer.Resize(2, 4);
    buffer.Set(1, 3, 5.0f);
    buffer.Set(2, 0, 9.0f);
    EXPECT_EQ(buffer.Get(1, 3), 5.0f);
    // Valid channels are 0 and 1, so (2, 0) reads 0 and not the 9 just passed to Set. Frame -1 is
    // treated the same way.
    EXPECT_EQ(buffer.Get(2, 0), 0.0f);
    EXPECT_EQ(buffer.Get(0, -1), 0.0f);
    buffer.Resize(1, 2);  // shrinking keeps the allocation and clears
    EXPECT_EQ(buffer.capacityFrames, 4);
    EXPECT_EQ(buffer.Get(0, 1), 0.0f);
}

// Voices on an emitter play through its bus: the bus's gain stage applies
// while it has the emitter; destroying the bus sends them to the main bus.
TEST_F(ZbalBus, EmittersRouteVoicesThroughBuses) {
    std::vector<int16_t> samples(48000, 16384);
    uint32_t source = MakeSource(MakeBuffer(Mono16, samples, 48000), true);
    AudioNoise voice;
    voice.active = true;
    // The voice finds its source through slot 0 of this name table. That link is what lets routing
    // the emitter change the source's bus below.
    Audio_SetSourceNames(&source, 1);
    voice.slot = 0;
    AudioEmitter* emitter = Emitter();
    EXPECT_EQ(emitter->bus, AudioMixer_Get()->mainBus);
    AudioEmitter_AddVoice(emitter, &voice);
    AudioBus* bus = AudioMixer_FindBus(AudioMixer_CreateBus());
    AudioBus_SetGain(bus, 0.5);
    AudioMixer_RouteEmitter(emitter, bus);
    EXPECT_EQ(bus->emitters.size(), 1u);
    // Routing moves the emitter: it leaves the old bus's list as it joins the new one.
    EXPECT_TRUE(AudioMixer_Get()->mainBus->emitters.empty());
    EXPECT_EQ(Source(source)->bus, bus);
    zbalSourcePlay(source);
    // 0.5 from the source times the bus gain of 0.5.
    EXPECT_EQ(Block(16)[0], 0.25f);

    AudioBus_SetBypass(bus, true);
    EXPECT_EQ(Block(16)[0], 0.5f);  // bypassed: summed without its gain stage
    AudioBus_SetBypass(bus, false);

    // A gain effect in slot 0 runs before the gain stage; slot 8 changes nothing.
    const double parameters[2] = {0, 0.5};
    int32_t handle = AudioMixer_CreateEffect(kEffectGain, parameters);
    ASSERT_GE(handle, 0);
    AudioBus_SetEffect(bus, 0, AudioMixer_FindEffect(handle));
    AudioBus_SetEffect(bus, 8, AudioMixer_FindEffect(handle));
    EXPECT_EQ(AudioBus_GetEffect(bus, 8), nullptr);
    // 0.5 from the source, times 0.5 in the effect, times 0.5 in the gain stage. Had slot 8 taken
    // the effect too, the result would be 0.0625.
    EXPECT_EQ(Block(16)[0], 0.125f);
    AudioMixer_DestroyEffect(handle);
    EXPECT_EQ(AudioMixer_FindEffect(handle), nullptr);
    EXPECT_EQ(Block(16)[0], 0.125f);  // the slot keeps it alive
    EXPECT_EQ(AudioMixer_CreateEffect(kEffectTypeCount, nullptr), -1);  // no such type

    AudioMixer_DestroyBus(bus);
    EXPECT_EQ(emitter->bus, AudioMixer_Get()->mainBus);
    // Both the effect and the gain stage went with the bus, so the plain 0.5 is back.
    EXPECT_EQ(Block(16)[0], 0.5f);
}

// A source routed to a bus without an emitter is sent to the main bus when
// that bus goes, rather than keeping a pointer to freed memory.
TEST_F(ZbalBus, DestroyedBusLeavesNoSourcePointingAtIt) {
    std::vector<int16_t> samples(48000, 16384);
    uint32_t source = MakeSource(MakeBuffer(Mono16, samples, 48000), true);
    AudioBus* bus = AudioMixer_FindBus(AudioMixer_CreateBus());
    zbalSourcePointer(source, kZbalSourceBus, bus);
    zbalSourcePlay(source);
    EXPECT_EQ(Block(16)[0], 0.5f);  // a bus without emitters is summed, unprocessed
    // From here on bus points to freed memory, so the check compares the source's own pointer with
    // the main bus.
    AudioMixer_DestroyBus(bus);
    EXPECT_EQ(Source(source)->bus, AudioMixer_Get()->mainBus);
    EXPECT_EQ(Block(16)[0], 0.5f);
}

TEST_F(ZbalBus, EmitterReusesInactiveVoiceEntries) {
    AudioEmitter* emitter = Emitter();
    AudioNoise a, b, c;
    a.active = b.active = c.active = true;
    EXPECT_EQ(AudioEmitter_AddVoice(emitter, &a), 0);
    EXPECT_EQ(AudioEmitter_AddVoice(emitter, &b), 1);
    a.active = false;
    // Entry 0 is free as soon as its voice is inactive; no removal is needed first.
    EXPECT_EQ(AudioEmitter_AddVoice(emitter, &c), 0);
    // Sets the field so that the null found after the removal is known to come from RemoveVoice.
    b.emitter = emitter;
    AudioEmitter_RemoveVoice(emitter, &b);
    EXPECT_EQ(b.emitter, nullptr);
    // b is still active, so its entry was freed by the removal itself. The list stays at two
    // entries because freed ones are filled again before it grows.
    EXPECT_EQ(AudioEmitter_AddVoice(emitter, &a), 1);
    EXPECT_EQ(emitter->voices.size(), 2u);
}

TEST_F(ZbalBus, FaderMovesLinearly) {
    GainFader fader;
    GainFader_Init(&fader, 1.0f);
    GainFader_Set(&fader, 0.5f, 1000.0f);
    // Half the time has passed.
    fader.startTime -= 500000000;
    // Moving both ends back by 500 ms, in nanoseconds, stands in for waiting and keeps the fade
    // one second long. Halfway from 1.0 to 0.5 is 0.75. The tolerance of 0.01 allows for about 20
    // ms of real time passing during the test.
    fader.endTime -= 500000000;
    EXPECT_TRUE(GainFader_Update(&fader));
    EXPECT_NEAR(GainFader_Get(&fader), 0.75f, 0.01f);
    // 500 ms were left, so the end now lies about 100 ms in the past. The update then returns
    // false and the gain is exactly the target, not an interpolated value near it.
    fader.endTime -= 600000000;
    EXPECT_FALSE(GainFader_Update(&fader));
    EXPECT_EQ(GainFader_Get(&fader), 0.5f);
    // A duration of zero takes effect without an update.
    GainFader_Set(&fader, 0.2f, 0.0f);
    EXPECT_EQ(GainFader_Get(&fader), 0.2f);
    // The fader is a local variable and has to be unregistered before it goes out of scope.
    GainFader_Unregister(&fader);
}

// Copies the fixed header and appends eight zero bytes as sample data. The lengths in the header
// have to match if that count changes.
std::vector<uint8_t> TinyWav() {
    const uint8_t header[] = {'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                              1,   0,   1,   0,   0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0,
                              'd', 'a', 't', 'a', 8,   0,   0,   0};
    std::vector<uint8_t> image(header, header + sizeof(header));
    image.resize(image.size() + 8, 0);
    return image;
}

TEST_F(ZbalBus, GroupsLoadOnTheirThreadAndUnload) {
    LogCapture log;
    AudioGroup* fallback = AudioGroup_Create("audiogroup_default");
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->id, 0);
    AudioGroup* group = AudioGroup_Create("music");
    EXPECT_EQ(group->id, 1);
    EXPECT_TRUE(AudioGroup_IsLoaded(0));
    EXPECT_EQ(AudioGroup_GetLoadProgress(0), 100.0);

    // Only the address of data matters: AudioGroup_Load takes it along, and
    // AudioGroups_PopFreedData hands it back once the group is unloaded.
    int data = 0;
    EXPECT_FALSE(AudioGroup_Load(1, &data));  // no assets
    EXPECT_TRUE(log.Lines().empty());

    // An asset's data is its image's byte count, then the image.
    std::vector<uint8_t> wav = TinyWav();
    std::vector<uint8_t> image(4);
    uint32_t size = static_cast<uint32_t>(wav.size());
    memcpy(image.data(), &size, 4);
    image.insert(image.end(), wav.begin(), wav.end());
    AudioSound sound;
    // The sound points into image, so the vector must neither grow nor be destroyed while the
    // loading thread may read it.
    sound.data = image.data();
    AudioGroup_AddAsset(group, &sound);
    EXPECT_EQ(sound.deviceBuffer, -1);  // not prepared while unloaded
    ASSERT_TRUE(AudioGroup_Load(1, &data));
    // A load already under way is not started again.
    EXPECT_FALSE(AudioGroup_Load(1, &data));
    // The wait is bounded, so a thread that never finishes leads to failed checks and not to an
    // endless loop here.
    for (int i = 0; i < 2000 && !group->done.load(); ++i) AudioThread_Sleep(1);
    // The thread is done, but progress stays at 0 until AudioGroups_Update takes over the result.
    EXPECT_EQ(AudioGroup_GetLoadProgress(1), 0.0);
    AudioGroups_Update();
    EXPECT_TRUE(AudioGroup_IsLoaded(1));
    EXPECT_EQ(AudioGroup_GetLoadProgress(1), 100.0);
    EXPECT_EQ(AudioGroups_PopLoaded(), 1);
    // Each finished load is announced once; -1 means that no more are waiting.
    EXPECT_EQ(AudioGroups_PopLoaded(), -1);
    EXPECT_GT(sound.deviceBuffer, 0);

    EXPECT_FALSE(AudioGroup_Unload(0));
    ASSERT_TRUE(AudioGroup_Unload(1));
    // Unloading also takes two steps: the request changes the state, and the next update releases
    // the device buffer and queues the data pointer.
    EXPECT_EQ(group->state, kGroupUnloading);
    AudioGroups_Update();
    EXPECT_EQ(group->state, kGroupUnloaded);
    EXPECT_EQ(sound.deviceBuffer, -1);
    EXPECT_EQ(AudioGroups_PopFreedData(), &data);
    EXPECT_EQ(AudioGroups_PopFreedData(), nullptr);
    // Four lines for one load and one unload: the refused second load and the refused unload of
    // group 0 log nothing.
    const std::vector<std::string> expected = {"5:Audio group 1 -> Loading...\n", "5:Audio group 1 -> Loaded\n",
                                               "5:Audio group 1 -> Unloading...\n", "5:Audio group 1 -> Unloaded\n"};
    EXPECT_EQ(log.Lines(), expected);
}

}  // namespace
