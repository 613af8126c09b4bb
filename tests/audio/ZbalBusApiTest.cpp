// Entry points of buses, effects and audio groups: their checks in order and
// what they change at the mixer.
#include "runner/audio/zbal/AudioEffects.h"
#include "runner/audio/zbal/AudioGroup.h"
#include "tests/audio/ZbalFixture.h"

namespace {

// Calls the ZBAL_ entry points by integer handle and checks the returned code, the error text and
// what changed at the mixer. NewBus and NewEffect supply the handles that later calls take, and
// LastError reads the text left by a failing call, so it is read right after that call. Handle 0
// names the main bus, which exists without being created and refuses both destruction and the
// clearing of its emitters. Emitters and groups made by a test are removed before the base
// fixture's own teardown.
class ZbalBusApi : public ZbalTest {
protected:
    void TearDown() override {
        // Destroying comes before clear(): emptying the table first would lose the pointers
        // through which emitters made by ZBAL_EmitterCreate are freed here.
        for (AudioEmitter*& emitter : Audio_Emitters()) AudioEmitter_Destroy(emitter);
        Audio_Emitters().clear();
        AudioGroups_Clear();
        ZbalTest::TearDown();
    }
    static int32_t NewBus() {
        int32_t handle = -1;
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        // After a failed creation the test goes on with -1 unless the call wrote something else.
        EXPECT_EQ(ZBAL_BusCreate(&handle), kZBALOk);
        return handle;
    }
    // Element i of params is the starting value of parameter i: {0, 0.5} gives a gain effect 0.5
    // at index 1. The handle is created unsigned but passed on as signed, hence the cast.
    static int32_t NewEffect(int32_t type, std::vector<double> params) {
        uint32_t handle = 0;
        EXPECT_EQ(ZBAL_EffectCreate(type, params.data(), &handle), kZBALOk);
        return static_cast<int32_t>(handle);
    }
    static std::string LastError() { return ZBAL_GetLastErrorText(); }
};

TEST_F(ZbalBusApi, WithoutTheMixer) {
    // With the mixer gone, each result below shows which check a call makes before it asks for the
    // mixer.
    AudioMixer_Destroy();
    int32_t handle = 0;
    uint32_t effect = 0;
    EXPECT_EQ(ZBAL_BusDestroy(0), kZBALNotAllowed);  // the main bus is refused first
    EXPECT_EQ(LastError(), "Cannot free main audio bus\n");
    // Destroying without a mixer counts as done, for this bus and for effect 0 at the end,
    // although neither exists.
    EXPECT_EQ(ZBAL_BusDestroy(3), kZBALOk);
    EXPECT_EQ(ZBAL_BusCreate(&handle), kZBALNotInitialised);
    EXPECT_EQ(LastError(), "Audio mixer has not been initialised\n");
    // The null pointer is reported ahead of the missing mixer.
    EXPECT_EQ(ZBAL_BusCreate(nullptr), kZBALNullParameter);
    // Slot 9 is past the last slot, yet the missing mixer is what gets reported, so the slot is
    // not checked first.
    EXPECT_EQ(ZBAL_BusClearEffect(0, 9), kZBALNotInitialised);
    EXPECT_EQ(ZBAL_EffectCreate(kEffectGain, nullptr, &effect), kZBALNotInitialised);
    EXPECT_EQ(ZBAL_EffectSetParameter(0, 1, 1.0), kZBALNotInitialised);
    EXPECT_EQ(ZBAL_EffectDestroy(0), kZBALOk);
}

TEST_F(ZbalBusApi, BusParametersAndHandles) {
    const int32_t bus = NewBus();
    double value = -1;
    // Parameter 0 is a switch: 0 stays 0, while 0.25 and even NaN read back as 1. Parameter 1
    // keeps 0.5 but raises -2 to 0. The set call returns kZBALOk even when it changes the value,
    // so only the read shows the result.
    struct Case {
        int32_t parameter;
        double set, expect;
    } cases[] = {{0, 0.25, 1}, {0, 0, 0}, {0, NAN, 1}, {1, 0.5, 0.5}, {1, -2, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ZBAL_BusSetParameter(bus, c.parameter, c.set), kZBALOk);
        EXPECT_EQ(ZBAL_BusGetParameter(bus, c.parameter, &value), kZBALOk);
        EXPECT_EQ(value, c.expect) << c.parameter << " " << c.set;
    }
    EXPECT_EQ(ZBAL_BusSetParameter(bus, 2, 1), kZBALNotAllowed);
    EXPECT_EQ(LastError(), "Attempted to set unknown bus parameter\n");
    EXPECT_EQ(ZBAL_BusGetParameter(bus, 2, &value), kZBALNotAllowed);
    EXPECT_EQ(LastError(), "Attempted to get unknown bus parameter\n");
    EXPECT_EQ(ZBAL_BusGetParameter(bus, 0, nullptr), kZBALNullParameter);
    // Bus handles count up and this one is the newest, so the next number names nothing yet.
    EXPECT_EQ(ZBAL_BusGetParameter(bus + 1, 0, &value), kZBALNoSuchIndex);
    EXPECT_EQ(LastError(), "Handle did not map to an existing audio bus\n");
    EXPECT_EQ(ZBAL_BusDestroy(bus), kZBALOk);
    EXPECT_EQ(ZBAL_BusDestroy(bus), kZBALNoSuchIndex);
}

TEST_F(ZbalBusApi, SlotsTakeAndClearEffects) {
    const int32_t bus = NewBus();
    const int32_t gain = NewEffect(kEffectGain, {0, 0.5});
    int32_t held = 0;
    for (int32_t slot = 0; slot < kBusEffectSlots; ++slot) {
        EXPECT_EQ(ZBAL_BusGetEffect(bus, slot, &held), kZBALOk);
        // An empty slot is not an error: the -1 written to held tells it apart, not the return
        // code.
        EXPECT_EQ(held, -1);
        // The same effect goes into each slot in turn and stays in the earlier ones, which the
        // clearing loop further down depends on.
        EXPECT_EQ(ZBAL_BusSetEffect(bus, slot, gain), kZBALOk);
        EXPECT_EQ(ZBAL_BusGetEffect(bus, slot, &held), kZBALOk);
        EXPECT_EQ(held, gain);
    }
    EXPECT_EQ(ZBAL_BusSetEffect(bus, 8, gain), kZBALOk);  // ignored
    EXPECT_EQ(ZBAL_BusGetEffect(bus, 8, &held), kZBALOk);
    // held still contained gain from the loop, so the -1 was written by the read of the slot past
    // the end.
    EXPECT_EQ(held, -1);
    EXPECT_EQ(ZBAL_BusSetEffect(bus, 0, gain + 1000), kZBALNoSuchIndex);
    EXPECT_EQ(LastError(), "Handle did not map to an existing audio effect\n");

    EXPECT_EQ(ZBAL_BusClearEffect(bus + 1000, 8), kZBALOutOfRange);  // the slot before the bus
    EXPECT_EQ(LastError(), "Attempted to clear a non-existent effect slot\n");
    // Slot 8 is a range error, but -1 is answered like an empty slot.
    EXPECT_EQ(ZBAL_BusClearEffect(bus, -1), kZBALNotAllowed);
    EXPECT_EQ(LastError(), "Attempted to clear an empty bus slot\n");
    for (int32_t slot = 0; slot < kBusEffectSlots; ++slot) {
        EXPECT_EQ(ZBAL_BusClearEffect(bus, slot), kZBALOk);
        // A second clear is refused, so a caller that may clear twice has to expect
        // kZBALNotAllowed.
        EXPECT_EQ(ZBAL_BusClearEffect(bus, slot), kZBALNotAllowed);
        EXPECT_EQ(ZBAL_BusGetEffect(bus, slot, &held), kZBALOk);
        EXPECT_EQ(held, -1);
    }
    // A destroyed effect stays in a slot that holds it, but can no longer be placed.
    EXPECT_EQ(ZBAL_BusSetEffect(0, 3, gain), kZBALOk);
    EXPECT_EQ(ZBAL_EffectDestroy(gain), kZBALOk);
    EXPECT_EQ(ZBAL_BusGetEffect(0, 3, &held), kZBALOk);
    // The slot still reports the old number, so a handle read from a slot is no proof that other
    // effect calls will accept it.
    EXPECT_EQ(held, gain);
    EXPECT_EQ(ZBAL_BusSetEffect(0, 4, gain), kZBALNoSuchIndex);
}

TEST_F(ZbalBusApi, EffectsTakeParametersAndEqualiserBands) {
    const int32_t gain = NewEffect(kEffectGain, {0, 0.5});
    uint32_t none = 0;
    EXPECT_EQ(ZBAL_EffectCreate(kEffectTypeCount, nullptr, &none), kZBALFailed);
    EXPECT_EQ(ZBAL_EffectCreate(kEffectGain, nullptr, nullptr), kZBALNullParameter);
    EXPECT_EQ(ZBAL_EffectSetParameter(gain, 1, 3.0), kZBALOk);
    EXPECT_EQ(ZBAL_EffectSetParameter(gain, 0x80000000u, 0.0), kZBALOk);  // no such parameter
    // 3.0 shows that the first write arrived and that the unknown parameter number was ignored.
    // Buses differ: they refuse a parameter they don't know.
    EXPECT_EQ(std::dynamic_pointer_cast<GainEffect>(AudioMixer_FindEffect(gain))->Gain(), 3.0);
    EXPECT_EQ(ZBAL_EffectSetParameter(gain + 1000, 1, 1.0), kZBALNoSuchIndex);

    const int32_t eq = NewEffect(kEffectEQ, {0});
    EXPECT_EQ(ZBAL_EffectSetBand(eq, 0, gain), kZBALOk);
    std::vector<float> s = {1.0f, 1.0f};
    AudioMixer_FindEffect(eq)->Process(s.data(), 2, 1);
    // Band 0 holds the gain effect, now at 3.0, so the equaliser turns 1.0 into 3.0.
    EXPECT_EQ(s[0], 3.0f);
    EXPECT_EQ(ZBAL_EffectSetBand(eq, 0, -5), kZBALOk);  // names nothing: the band is emptied
    AudioMixer_FindEffect(eq)->Process(s.data(), 2, 1);
    // Process works in place and s already holds 3.0. A band still in use would have made it 9.0.
    EXPECT_EQ(s[0], 3.0f);
    EXPECT_EQ(ZBAL_EffectSetBand(eq, 8, gain), kZBALOutOfRange);
    EXPECT_EQ(ZBAL_EffectSetBand(gain, 0, eq), kZBALNoSuchIndex);  // not an equaliser
}

TEST_F(ZbalBusApi, BusEmitters) {
    const int32_t bus = NewBus();
    int32_t a = -1, b = -1, count = -1;
    ASSERT_EQ(ZBAL_EmitterCreate(&a), kZBALOk);
    ASSERT_EQ(ZBAL_EmitterCreate(&b), kZBALOk);
    // b joins before a, so the order {a, b} found below cannot be the order of joining.
    EXPECT_EQ(ZBAL_EmitterSetBus(b, bus), kZBALOk);
    EXPECT_EQ(ZBAL_EmitterSetBus(a, bus), kZBALOk);
    std::vector<int32_t> ids;
    EXPECT_EQ(ZBAL_BusGetNumEmitters(bus, &count), kZBALOk);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ZBAL_BusGetEmitterIds(bus, &ids), kZBALOk);
    EXPECT_EQ(ids, (std::vector<int32_t>{a, b}));  // index order
    // Clearing sends emitters to the main bus, as the routed value of 0 below shows, so the main
    // bus itself has nowhere to send them.
    EXPECT_EQ(ZBAL_BusClearEmitters(0), kZBALNotAllowed);
    EXPECT_EQ(LastError(), "Cannot clear emitters on the main audio bus\n");
    EXPECT_EQ(ZBAL_BusClearEmitters(bus), kZBALOk);
    EXPECT_EQ(ZBAL_BusGetNumEmitters(bus, &count), kZBALOk);
    EXPECT_EQ(count, 0);
    int32_t routed = -1;
    EXPECT_EQ(ZBAL_EmitterGetBus(a, &routed), kZBALOk);
    EXPECT_EQ(routed, 0);

    // The emitters of a destroyed bus feed the main bus without joining its
    // list: it neither counts nor names them.
    const int32_t gone = NewBus();
    EXPECT_EQ(ZBAL_EmitterSetBus(a, gone), kZBALOk);
    EXPECT_EQ(ZBAL_BusDestroy(gone), kZBALOk);
    EXPECT_EQ(ZBAL_BusGetNumEmitters(0, &count), kZBALOk);
    EXPECT_EQ(ZBAL_BusGetEmitterIds(0, &ids), kZBALOk);
    EXPECT_EQ(ids.size(), size_t(count));
    EXPECT_EQ(std::count(ids.begin(), ids.end(), a), 0);
    // b came to the main bus through BusClearEmitters, which does add it to the list. Clearing a
    // bus and destroying it therefore differ in what the main bus reports afterwards.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), b), 1);
}

TEST_F(ZbalBusApi, GroupEntryPoints) {
    int32_t id = -1, state = -1, count = -1;
    double progress = -1;
    const char* name = nullptr;
    EXPECT_EQ(ZBAL_GroupCreate("default", &id), kZBALOk);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(ZBAL_GroupCreate("music", &id), kZBALOk);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(ZBAL_GroupGetCount(&count), kZBALOk);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ZBAL_GroupGetName(1, &name), kZBALOk);
    EXPECT_STREQ(name, "music");
    // An unknown index is no error when asking for the name or the load progress, but it is one
    // for the state and for setting the gain.
    EXPECT_EQ(ZBAL_GroupGetName(9, &name), kZBALOk);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(ZBAL_GroupGetState(1, &state), kZBALOk);
    EXPECT_EQ(state, kGroupUnloaded);
    EXPECT_EQ(ZBAL_GroupGetState(9, &state), kZBALNoSuchIndex);
    EXPECT_EQ(LastError(), "Index did not map to an existing audio group\n");
    // Group 0 counts as fully loaded although nothing was loaded into it, and it cannot be
    // unloaded.
    EXPECT_EQ(ZBAL_GroupGetLoadProgress(0, &progress), kZBALOk);
    EXPECT_EQ(progress, 100.0);
    EXPECT_EQ(ZBAL_GroupGetLoadProgress(9, &progress), kZBALOk);
    EXPECT_EQ(progress, 0.0);
    EXPECT_EQ(ZBAL_GroupUnload(0), kZBALNotAllowed);
    EXPECT_EQ(LastError(), "Failed to unload audio group\n");
    EXPECT_EQ(ZBAL_GroupLoad(1, nullptr), kZBALNotAllowed);  // no assets
    EXPECT_EQ(LastError(), "Failed to load audio group\n");
    float gain = -1;
    // The negative gain is raised to 0, and with a time of 0 it is in force at once, so the next
    // call already reads it.
    EXPECT_EQ(ZBAL_GroupSetGain(1, -3.0f, 0), kZBALOk);
    EXPECT_EQ(ZBAL_GroupGetGain(1, &gain), kZBALOk);
    EXPECT_EQ(gain, 0.0f);
    EXPECT_EQ(ZBAL_GroupSetGain(9, 1.0f, 0), kZBALNoSuchIndex);
    // The refused load left nothing to announce. An empty queue has a code of its own, so a
    // polling caller can tell it from a failure.
    EXPECT_EQ(ZBAL_GroupPopLoaded(&id), kZBALNothingPending);
    void* data = nullptr;
    EXPECT_EQ(ZBAL_GroupPopFreedData(&data), kZBALNothingPending);
    EXPECT_EQ(ZBAL_GroupStopAll(1), kZBALOk);
}

}  // namespace
