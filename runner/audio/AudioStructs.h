// The script values of mixer buses and audio effects. A bus struct stands for
// one engine bus: "bypass", "gain" and eight effect slots. An effect struct
// caches its parameters and makes one engine effect from them each time it is
// placed in a bus slot; every later parameter write is clamped, cached and
// sent to all the engine effects it has made. The equaliser struct owns eight
// band structs.
#pragma once

#include <stdint.h>

#include <vector>

#include "runner/audio/zbal/AudioEffect.h"
#include "runner/code/Code_Object.h"

constexpr int32_t OBJECT_KIND_AUDIO_BUS = 26;
constexpr int32_t OBJECT_KIND_AUDIO_EFFECT = 27;
constexpr int32_t kAudioBusSlots = 8;

class AudioEffectStruct : public ZBObjectBase {
public:
    explicit AudioEffectStruct(int32_t type);
    ~AudioEffectStruct() override;
    // Ends the struct's engine effects: run on the main thread before the
    // collector hands a dead struct to its thread.
    void ClearWeakRefs() override;
    void Free(bool keepSmallMap) override;
    void FreeToList(bool keepSmallMap, DecrefList* list) override;

    // A fresh engine effect from the cached parameters, recorded here; -1 when
    // the library refuses it.
    virtual int32_t CreateEngineEffect();
    // Clamps (frequencies to 0.45 of the output rate), caches and sends.
    virtual void SetParameter(int32_t index, double value);
    const EffectParamDesc* GetParamTable(int32_t* count) const { return AudioEffect_GetParamTable(type, count); }
    // Destroys the engine effect when it is one of this struct's.
    virtual void ReleaseEngineEffect(int32_t handle);
    const std::vector<double>& GetParams() const { return params; }

    int32_t type;
    std::vector<double> params;
    std::vector<int32_t> engineEffects;
};

class EQEffectStruct : public AudioEffectStruct {
public:
    static constexpr int32_t kBands = 8;
    EQEffectStruct();
    bool Mark() override;
    // The equaliser's engine effect, then one per band, each band's recorded in its own struct.
    int32_t CreateEngineEffect() override;
    // Ends the placement's band effects with it, so that placing an equaliser
    // again and again does not pile up band effects nothing plays.
    void ReleaseEngineEffect(int32_t handle) override;

    AudioEffectStruct* bands[kBands] = {};
    // Per placement (parallel to engineEffects): the band effects made for it.
    std::vector<std::vector<int32_t>> bandEffects;
};

class AudioBusStruct : public ZBObjectBase {
public:
    explicit AudioBusStruct(int32_t handle);
    ~AudioBusStruct() override;
    bool Mark() override;
    // Ends the engine bus and leaves the bus table: run on the main thread
    // before the collector hands a dead struct to its thread.
    void ClearWeakRefs() override;
    void Free(bool keepSmallMap) override;
    void FreeToList(bool keepSmallMap, DecrefList* list) override;

    int32_t GetHandle() const { return handle; }
    // Null for an empty slot or a number outside 0 to 7.
    AudioEffectStruct* GetEffectSlot(int32_t slot) const;
    const std::vector<double>& GetParams() const { return params; }
    // Index 0 bypass, 1 gain: clamped, cached and sent to the engine.
    void SetParameter(int32_t index, double value);
    // Places the struct (or nothing) in a slot; a slot outside 0 to 7 is ignored.
    void SetEffect(int32_t slot, AudioEffectStruct* effect);

    int32_t handle;
    std::vector<double> params;
    AudioEffectStruct* effects[kAudioBusSlots] = {};

private:
    bool m_ended = false;  // slot 8 ended the engine bus: the destructor leaves it
};

// A new struct of an effect type, its parameters from the initialiser's
// members of the same names where it has them; null for a type outside 0 to 11.
AudioEffectStruct* AudioEffectStruct_Make(int32_t type, ZBObjectBase* initialiser);
AudioEffectStruct* AudioEffectStruct_Create(int32_t type, ZBObjectBase* initialiser);

AudioBusStruct* AudioBus_Create();
// Once the library has started: the struct of the main bus, kept alive for the run.
void AudioBus_CreateMain();
AudioBusStruct* AudioBus_GetMain();
AudioBusStruct* AudioBus_FindByHandle(int32_t handle);
void AudioBus_Unregister(int32_t handle);
const EffectParamDesc* AudioBus_GetParamTable(int32_t* count);
// Forgets the shared prototypes, the main bus and the registry (the runner's reset).
void AudioStructs_Reset();
