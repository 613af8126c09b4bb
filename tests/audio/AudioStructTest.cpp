// Buses and effects as script values: members read and written the way game
// code reaches them, and the engine effects each placement makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/audio/AudioFrontEnd.h"
#include "runner/audio/AudioStructs.h"
#include "runner/audio/zbal/AudioEffects.h"
#include "runner/audio/zbal/AudioMixer.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Variable.h"
#include "runner/sprite/SpriteDraw.h"
#include "tests/code/ValueFixtures.h"
#include "tests/object/ObjectFixture.h"
#include "tests/support/GCSteps.h"

namespace {

class AudioStruct : public objtest::Game {
protected:
    void SetUp() override {
        Game::SetUp();
        ASSERT_TRUE(Load({}));
        vt::g_reports.clear();
        Error_SetReportHandler(vt::CaptureReport);
        // The game's start made the mixer and opened the device, whose thread
        // mixes from then on; the game's end (Runner_Reset) closes the device
        // before it destroys the mixer.
        ASSERT_NE(AudioMixer_Get(), nullptr);
    }
    void TearDown() override {
        Error_SetReportHandler(nullptr);
        Game::TearDown();
    }

    static RValue Get(ZBObjectBase* o, const char* member, int64_t index = kIndexWholeValue) {
        RValue result = vt::Undefined();
        Variable_GetFromObject(o, Variable_GetMemberId(o, member), int32_t(index), &result, false, false);
        return result;
    }
    static void Set(ZBObjectBase* o, const char* member, RValue value, int64_t index = kIndexWholeValue) {
        o->SetVariable(Variable_GetMemberId(o, member), int32_t(index), &value);
    }
    static bool Reported(const std::string& text) {
        for (const std::string& r : vt::g_reports)
            if (r.find(text) != std::string::npos) return true;
        return false;
    }
    static int32_t EngineSlot(AudioBusStruct* bus, int32_t slot) {
        int32_t id = -2;
        EXPECT_EQ(ZBAL_BusGetEffect(bus->GetHandle(), slot, &id), kZBALOk);
        return id;
    }
    static double EngineGain(int32_t handle) {
        auto gain = std::dynamic_pointer_cast<GainEffect>(AudioMixer_FindEffect(handle));
        return gain ? gain->Gain() : -1.0;
    }
};

TEST_F(AudioStruct, BusSlotsTakeAndClearEffectStructs) {
    AudioBusStruct* bus = AudioBus_Create();
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(AudioBus_FindByHandle(bus->GetHandle()), bus);
    AudioEffectStruct* gain = AudioEffectStruct_Make(kEffectGain, nullptr);
    AudioEffectStruct* other = AudioEffectStruct_Make(kEffectGain, nullptr);

    // One struct in two slots: two engine effects, and a write reaches both.
    Set(bus, "effects", vt::Object(gain), 0);
    Set(bus, "effects", vt::Object(gain), 1);
    ASSERT_EQ(gain->engineEffects.size(), 2u);
    EXPECT_EQ(EngineSlot(bus, 0), gain->engineEffects[0]);
    EXPECT_EQ(EngineSlot(bus, 1), gain->engineEffects[1]);
    Set(gain, "gain", vt::Real(0.25));
    EXPECT_EQ(EngineGain(gain->engineEffects[0]), 0.25);
    EXPECT_EQ(EngineGain(gain->engineEffects[1]), 0.25);

    // Another struct in slot 0 ends only that placement's engine effect.
    const int32_t first = gain->engineEffects[0];
    Set(bus, "effects", vt::Object(other), 0);
    EXPECT_EQ(gain->engineEffects.size(), 1u);
    EXPECT_EQ(AudioMixer_FindEffect(first), nullptr);
    EXPECT_EQ(bus->GetEffectSlot(0), other);

    // Undefined empties the slot and destroys its engine effect.
    const int32_t placed = other->engineEffects[0];
    Set(bus, "effects", vt::Undefined(), 0);
    EXPECT_EQ(EngineSlot(bus, 0), -1);
    EXPECT_EQ(AudioMixer_FindEffect(placed), nullptr);
    EXPECT_TRUE(other->engineEffects.empty());
    EXPECT_EQ(bus->GetEffectSlot(0), nullptr);
    RValue slot1 = Get(bus, "effects", 1);
    EXPECT_EQ(slot1.obj, gain);
    EXPECT_TRUE(vt::g_reports.empty());
}

TEST_F(AudioStruct, BusEffectsRejectWrongIndicesAndValues) {
    AudioBusStruct* bus = AudioBus_Create();
    AudioEffectStruct* gain = AudioEffectStruct_Make(kEffectGain, nullptr);
    Set(bus, "effects", vt::Object(gain), 2);

    RValue array = vt::Undefined();
    Array_CreateFromReals(&array, 1, std::vector<double>{1}.data());
    Set(bus, "effects", array);
    EXPECT_TRUE(Reported("Cannot overwrite Struct.AudioBus.effects - access elements by index."));
    Set(bus, "effects", vt::Object(gain), 8);
    EXPECT_TRUE(Reported("Invalid index 8 for array of size 8."));
    vt::g_reports.clear();
    Set(bus, "effects", vt::Object(gain), -1);
    EXPECT_TRUE(vt::g_reports.empty());
    Set(bus, "effects", vt::Real(5), 0);
    EXPECT_TRUE(Reported("Elements in AudioBus.effects must be either of type Struct.AudioEffect or undefined."));
    EXPECT_EQ(bus->GetEffectSlot(0), nullptr);
    EXPECT_EQ(gain->engineEffects.size(), 1u);

    // Whole reads are copies with the same contents.
    RValue a = Get(bus, "effects"), b = Get(bus, "effects");
    ASSERT_EQ(Value_Kind(&a), VALUE_ARRAY);
    ASSERT_EQ(a.arr->length, 8);
    EXPECT_NE(a.arr, b.arr);
    EXPECT_EQ(a.arr->elements[2].obj, gain);
    EXPECT_EQ(Value_Kind(&b.arr->elements[0]), VALUE_UNDEFINED);
    vt::g_reports.clear();
    Get(bus, "effects", 8);
    EXPECT_TRUE(Reported("Invalid index 8 for array of size 8."));
    RValue negative = Get(bus, "effects", -1);
    EXPECT_EQ(Value_Kind(&negative), VALUE_UNDEFINED);
}

TEST_F(AudioStruct, BusParametersAreClampedAndSent) {
    AudioBusStruct* bus = AudioBus_Create();
    Set(bus, "gain", vt::Real(-2));
    EXPECT_EQ(bus->GetParams()[1], 0.0);
    EXPECT_EQ(Get(bus, "gain").real, 0.0);
    Set(bus, "gain", vt::Real(0.75));
    EXPECT_EQ(Get(bus, "gain").real, 0.75);
    Set(bus, "bypass", vt::Real(0.3));
    EXPECT_EQ(bus->GetParams()[0], 0.0);
    RValue bypass = Get(bus, "bypass");
    EXPECT_EQ(Value_Kind(&bypass), VALUE_BOOL);
    EXPECT_EQ(bypass.real, 0.0);
    Set(bus, "bypass", vt::Real(1));
    EXPECT_EQ(Get(bus, "bypass").real, 1.0);

    AudioBus_CreateMain();
    EXPECT_EQ(AudioBus_FindByHandle(0), AudioBus_GetMain());
    EXPECT_EQ(AudioBus_GetMain()->GetParams()[1], 1.0);
}

TEST_F(AudioStruct, EffectParametersAreClampedRoundedAndCached) {
    EXPECT_EQ(AudioEffectStruct_Make(12, nullptr), nullptr);
    EXPECT_EQ(AudioEffectStruct_Make(-1, nullptr), nullptr);

    ZBObjectBase* init = vt::NewPlainStruct();
    init->AddReal("freq", 100000, kPropertyPut);
    AudioEffectStruct* peak = AudioEffectStruct_Make(kEffectPeakEQ, init);
    EXPECT_EQ(Get(peak, "freq").real, 21600.0);
    Set(peak, "freq", vt::Real(3));
    EXPECT_EQ(Get(peak, "freq").real, 10.0);
    RValue type = Get(peak, "type");
    EXPECT_EQ(Value_Kind(&type), VALUE_INT32);
    EXPECT_EQ(type.i32, kEffectPeakEQ);

    AudioEffectStruct* crusher = AudioEffectStruct_Make(kEffectBitcrusher, nullptr);
    struct Case {
        AudioEffectStruct* effect;
        const char* member;
        double write, read;
    } cases[] = {{crusher, "factor", 3.7, 3},   {crusher, "resolution", 16.9, 16},
                 {crusher, "mix", 0.1, 0.10000000149011612}, {crusher, "gain", -5, 0}};
    for (const Case& c : cases) {
        Set(c.effect, c.member, vt::Real(c.write));
        EXPECT_EQ(Get(c.effect, c.member).real, c.read) << c.member;
    }
    AudioEffectStruct* tremolo = AudioEffectStruct_Make(kEffectTremolo, nullptr);
    Set(tremolo, "shape", vt::Real(-1));
    EXPECT_EQ(Get(tremolo, "shape").real, 0.0);
    Set(tremolo, "bypass", vt::Real(0.3));
    EXPECT_EQ(Get(tremolo, "bypass").real, 0.0);
    // Not placed anywhere: reads give the last value written.
    Set(tremolo, "rate", vt::Real(7));
    EXPECT_EQ(Get(tremolo, "rate").real, 7.0);
    EXPECT_TRUE(tremolo->engineEffects.empty());
}

// A filter's frequency is limited by the output rate, asked of the library on
// every write; without an output device (here: once the library has ended)
// the library says so and the limit stays that of 48000 Hz.
TEST_F(AudioStruct, FilterFrequenciesWithoutAnOutputDeviceSayWhy) {
    AudioEffectStruct* lowPass = AudioEffectStruct_Make(kEffectLPF2, nullptr);
    Audio_Quit();
    console.text.clear();
    Set(lowPass, "cutoff", vt::Real(30000));
    EXPECT_EQ(Get(lowPass, "cutoff").real, 21600.0);
    EXPECT_TRUE(console.Has("Error: Audio output device has not been initialised\n")) << console.text;
}

// A dead bus and the effect placed on it end their engine bus and effect in
// the sweep, on the main thread, before the collector's thread deletes them:
// the bus table and the mixer are the main thread's.
TEST_F(AudioStruct, ADeadBusEndsItsEngineBusAndEffectsInTheSweep) {
    GC_ThreadStart();
    ASSERT_TRUE(GC_ThreadInUse());
    AudioBusStruct* bus = AudioBus_Create();
    ASSERT_NE(bus, nullptr);
    AudioEffectStruct* gain = AudioEffectStruct_Make(kEffectGain, nullptr);
    bus->SetEffect(0, gain);
    const int32_t handle = bus->GetHandle();
    ASSERT_EQ(gain->engineEffects.size(), 1u);
    const int32_t effect = gain->engineEffects[0];
    ASSERT_TRUE(gctest::StepUntilTheFrameEnds());
    EXPECT_EQ(AudioBus_FindByHandle(handle), nullptr);
    EXPECT_EQ(AudioMixer_FindEffect(effect), nullptr);
    GC_WaitForThread();
    GC_ProcessDecrefLists();
}

TEST_F(AudioStruct, EqualiserBandsAndPlacement) {
    auto bandGain = [](AudioEffectStruct* eq, int b) { return static_cast<EQEffectStruct*>(eq)->bands[b]->params[3]; };
    AudioEffectStruct* plain = AudioEffectStruct_Make(kEffectEQ, nullptr);
    EXPECT_NEAR(bandGain(plain, 1), 3.98, 0.01);   // loshelf +12 dB
    EXPECT_NEAR(bandGain(plain, 2), 0.063, 0.001); // eq1 -24 dB
    EXPECT_NEAR(bandGain(plain, 6), 7.94, 0.01);   // hishelf +18 dB
    EXPECT_EQ(static_cast<EQEffectStruct*>(plain)->bands[7]->params[1], 21600.0);

    ZBObjectBase* init = vt::NewPlainStruct();
    AudioEffectStruct* flat = AudioEffectStruct_Make(kEffectEQ, init);
    for (int b : {1, 2, 3, 4, 5, 6}) EXPECT_EQ(bandGain(flat, b), 1.0) << b;

    ZBObjectBase* eq2 = vt::NewPlainStruct();
    eq2->AddReal("gain", 2, kPropertyPut);
    eq2->AddReal("q", 4, kPropertyPut);
    init->AddObject("eq2", eq2, kPropertyPut);
    AudioEffectStruct* shaped = AudioEffectStruct_Make(kEffectEQ, init);
    AudioEffectStruct* band = static_cast<EQEffectStruct*>(shaped)->bands[3];
    EXPECT_EQ(band->params[1], 1500.0);
    EXPECT_EQ(band->params[2], 4.0);
    EXPECT_EQ(band->params[3], 2.0);
    RValue member = Get(shaped, "eq2");
    EXPECT_EQ(member.obj, band);

    // One placement: the equaliser's engine effect and one per band.
    const size_t before = AudioMixer_Get()->effects.size();
    AudioBusStruct* bus = AudioBus_Create();
    bus->SetEffect(0, shaped);
    EXPECT_EQ(AudioMixer_Get()->effects.size(), before + 9);
    EXPECT_EQ(band->engineEffects.size(), 1u);
    // The band effects of a placement end with it.
    bus->SetEffect(0, nullptr);
    EXPECT_EQ(AudioMixer_Get()->effects.size(), before);
    EXPECT_TRUE(band->engineEffects.empty());
}

}  // namespace
