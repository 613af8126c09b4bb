/*
 * Keeps the audio bus and effect structs that scripts handle in step with their counterparts in
 * the audio library. Accessor rows route script reads and writes to the structs, whose
 * SetParameter limits a value, stores it and passes it on. Placing an effect in a bus slot creates
 * a new library effect from the struct's current values, so one struct can drive several, and
 * replacing it releases the one that slot used. The structs belong to the garbage collector:
 * references kept in native arrays are reported through Mark and write barriers. Prototypes, the
 * main bus and the bus registry are shared by the whole game until AudioStructs_Reset drops them.
 */
#include "runner/audio/AudioStructs.h"

#include <float.h>
#include <math.h>

#include <unordered_map>

#include "runner/audio/AudioFrontEnd.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"

namespace {

// ---- shared state of the current game ----

ZBObjectBase* g_busPrototype = nullptr;
// Indexed by effect type, so all effects of one type share a prototype slot.
ZBObjectBase* g_effectPrototypes[kEffectTypeCount] = {};
// The bus with handle 0. It is not in g_busRegistry, so AudioBus_FindByHandle tests it separately.
AudioBusStruct* g_mainBus = nullptr;
// Every bus made by scripts, by engine handle; holds none of them alive.
std::unordered_map<int32_t, AudioBusStruct*> g_busRegistry;

struct EffectNames {
    const char* className;
    const char* prototypeName;
};
// Read by effect type, so the order of the rows must follow the kEffect values.
const EffectNames kEffectNames[kEffectTypeCount] = {
    {"BitcrusherEffect", "BitcrusherEffectPrototype"}, {"DelayEffect", "DelayEffectPrototype"},
    {"GainEffect", "GainEffectPrototype"},             {"HPF2Effect", "HPF2EffectPrototype"},
    {"LPF2Effect", "LPF2EffectPrototype"},             {"Reverb1Effect", "Reverb1EffectPrototype"},
    {"TremoloEffect", "TremoloEffectPrototype"},       {"PeakEQEffect", "PeakEQEffectPrototype"},
    {"HiShelfEffect", "HiShelfEffectPrototype"},       {"LoShelfEffect", "LoShelfEffectPrototype"},
    {"EQEffect", "EQEffectPrototype"},                 {"CompressorEffect", "CompressorEffectPrototype"},
};

// The row number is the parameter index used everywhere for buses: 0 is bypass, 1 is gain. The
// columns are name, minimum, maximum, default and whether the value is cut to a whole number.
constexpr EffectParamDesc kBusTable[] = {
    {"bypass", 0.0, 1.0, 0.0, true},
    {"gain", 0.0, DBL_MAX, 1.0, false},
};

// Shares its index with kBandTypes, kBandGetters and the bands array: entry 1 is "loshelf" in the
// names and a low shelf in the types. A change of order must be made in all of them.
const char* const kBandNames[EQEffectStruct::kBands] = {"locut", "loshelf", "eq1",     "eq2",
                                                        "eq3",   "eq4",     "hishelf", "hicut"};
constexpr int32_t kBandTypes[EQEffectStruct::kBands] = {kEffectHPF2,   kEffectLoShelf, kEffectPeakEQ,
                                                        kEffectPeakEQ, kEffectPeakEQ,  kEffectPeakEQ,
                                                        kEffectHiShelf, kEffectLPF2};

// The types whose parameter 1 is a frequency, which SetParameter limits by the output rate.
bool IsFilter(int32_t type) {
    return type == kEffectHPF2 || type == kEffectLPF2 || type == kEffectPeakEQ || type == kEffectHiShelf ||
           type == kEffectLoShelf;
}

double DbToLin(double db) { return pow(10.0, db / 20.0); }

// Tests the kind tag before the cast, since accessors may be called on any object. Null or another
// kind gives null, and the accessors then leave their result untouched.
AudioEffectStruct* AsEffect(ZBObjectBase* self) {
    return self != nullptr && self->kind == OBJECT_KIND_AUDIO_EFFECT ? static_cast<AudioEffectStruct*>(self) : nullptr;
}
AudioBusStruct* AsBus(ZBObjectBase* self) {
    return self != nullptr && self->kind == OBJECT_KIND_AUDIO_BUS ? static_cast<AudioBusStruct*>(self) : nullptr;
}

// Frees the old value before writing the new one, so what the result held is released; a null
// object reads as undefined.
void ResultObject(RValue* result, ZBObjectBase* object) {
    Value_Free(result);
    if (object) Value_InitObject(result, object);
    else Value_InitUndefined(result);
}

// ---- effect members ----

void GetType(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue*) {
    AudioEffectStruct* e = AsEffect(self);
    if (!e) return;
    Value_Free(result);
    result->kind = VALUE_INT32;
    result->i32 = e->type;
}

void GetBypass(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue*) {
    AudioEffectStruct* e = AsEffect(self);
    if (!e) return;
    Value_Free(result);
    Value_InitBool(result, 0);
    // The call above gives the result its boolean kind; the stored number then replaces its
    // payload.
    result->real = e->params[0];
}

void SetBypass(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    if (AudioEffectStruct* e = AsEffect(self)) e->SetParameter(0, Value_ToBool(&args[0]) ? 1.0 : 0.0);
}

// An accessor routine is not told which parameter it serves, so the index is fixed at compile
// time. The size test protects types that have fewer parameters than the index.
template <int32_t Index>
void GetParam(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue*) {
    AudioEffectStruct* e = AsEffect(self);
    if (!e || static_cast<size_t>(Index) >= e->params.size()) return;
    Value_Free(result);
    Value_InitReal(result, e->params[Index]);
}

template <int32_t Index>
void SetParam(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    // The number passes through float before it is limited, so 0.1 is stored as roughly
    // 0.100000001. AudioEffectStruct_Make rounds in the same way; the bus gain keeps full double
    // precision.
    if (AudioEffectStruct* e = AsEffect(self))
        e->SetParameter(Index, static_cast<float>(Value_ToReal(&args[0])));
}

template <int32_t Band>
void GetBand(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue*) {
    AudioEffectStruct* e = AsEffect(self);
    // Only an equaliser has bands, so the type must be tested before the cast below.
    if (!e || e->type != kEffectEQ) return;
    ResultObject(result, static_cast<EQEffectStruct*>(e)->bands[Band]);
}

// Bypass plus six more parameters. EffectRows stops at this count, so a type with a longer table
// needs more entries in both routine arrays before scripts can reach the rest.
constexpr int32_t kMostParams = 7;
const BuiltinRoutine kParamGetters[kMostParams] = {GetBypass,   GetParam<1>, GetParam<2>, GetParam<3>,
                                                   GetParam<4>, GetParam<5>, GetParam<6>};
const BuiltinRoutine kParamSetters[kMostParams] = {SetBypass,   SetParam<1>, SetParam<2>, SetParam<3>,
                                                   SetParam<4>, SetParam<5>, SetParam<6>};
const BuiltinRoutine kBandGetters[EQEffectStruct::kBands] = {GetBand<0>, GetBand<1>, GetBand<2>, GetBand<3>,
                                                             GetBand<4>, GetBand<5>, GetBand<6>, GetBand<7>};

// The accessor rows of a type: "type", "bypass", then its parameters (the
// equaliser: its bands, read-only).
const std::vector<ZBObjectBase::AccessorRow>& EffectRows(int32_t type) {
    static std::vector<ZBObjectBase::AccessorRow> rows[kEffectTypeCount];
    std::vector<ZBObjectBase::AccessorRow>& r = rows[type];
    // Each list is built on first use and then kept. The "type" row is always added, so a list
    // that is not empty is a finished one.
    if (!r.empty()) return r;
    r.push_back({"type", GetType, nullptr});
    int32_t count = 0;
    const EffectParamDesc* table = AudioEffect_GetParamTable(type, &count);
    for (int32_t i = 0; i < count && i < kMostParams; ++i) r.push_back({table[i].name, kParamGetters[i], kParamSetters[i]});
    if (type == kEffectEQ)
        for (int32_t b = 0; b < EQEffectStruct::kBands; ++b) r.push_back({kBandNames[b], kBandGetters[b], nullptr});
    return r;
}

// A member of the initialiser, or null.
RValue* Member(ZBObjectBase* initialiser, const char* name) {
    return initialiser ? initialiser->FindVarByName(name) : nullptr;
}

double MemberAsReal(const RValue* member) {
    return Value_Kind(member) == VALUE_REAL ? member->real : Value_ToReal(member);
}

// ---- bus members ----

void GetBusParam(RValue* result, ZBObjectBase* self, int32_t index) {
    AudioBusStruct* bus = AsBus(self);
    if (!bus) return;
    // Reads the value through the bus handle rather than from the struct's own params.
    const double value = Audio_BusGetParameter(bus->handle, index);
    Value_Free(result);
    if (index == 0) {
        Value_InitBool(result, 0);
        result->real = value;
    } else {
        Value_InitReal(result, value);
    }
}

void GetBusBypass(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue*) { GetBusParam(result, self, 0); }
void GetBusGain(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue*) { GetBusParam(result, self, 1); }

void SetBusBypass(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    if (AudioBusStruct* bus = AsBus(self)) bus->SetParameter(0, Value_ToBool(&args[0]) ? 1.0 : 0.0);
}

void SetBusGain(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    if (AudioBusStruct* bus = AsBus(self)) bus->SetParameter(1, Value_ToReal(&args[0]));
}

const char* const kInvalidIndex = "Invalid index %d for array of size %d.";

void GetBusEffects(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    AudioBusStruct* bus = AsBus(self);
    if (!bus) return;
    const int64_t index = Value_ToInt64(&args[0]);
    if (index == kIndexWholeValue) {
        // A copy: changing it leaves the bus as it is.
        Value_Free(result);
        Value_InitUndefined(result);
        // Starts with the last slot, so the first write already needs the highest index and the
        // array does not have to grow step by step.
        for (int32_t i = kAudioBusSlots - 1; i >= 0; --i) {
            RValue* slot = Array_PrepareForWrite(result, i);
            if (!slot) return;
            Value_Free(slot);
            if (bus->effects[i]) Value_InitObject(slot, bus->effects[i]);
            else Value_InitUndefined(slot);
            // The new array now refers to the effect, and the collector has to be told about a
            // reference stored this way.
            if (bus->effects[i]) GC_WriteBarrier(result->arr->holder, bus->effects[i]);
        }
        return;
    }
    if (index >= kAudioBusSlots) {
        Error_ReportRuntime(kInvalidIndex, static_cast<int32_t>(index), kAudioBusSlots);
        return;
    }
    // Negative indices other than kIndexWholeValue raise no error and read as undefined.
    ResultObject(result, index < 0 ? nullptr : bus->effects[index]);
}

void SetBusEffects(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    AudioBusStruct* bus = AsBus(self);
    if (!bus) return;
    // When writing, the value comes first and the index second; in GetBusEffects the index is
    // args[0].
    const int64_t index = Value_ToInt64(&args[1]);
    if (index == kIndexWholeValue) {
        Error_ReportRuntime("Cannot overwrite Struct.AudioBus.effects - access elements by index.");
        return;
    }
    if (index >= kAudioBusSlots) {
        Error_ReportRuntime(kInvalidIndex, static_cast<int32_t>(index), kAudioBusSlots);
        return;
    }
    const RValue* value = &args[0];
    // An effect struct goes into the slot and undefined empties it. Any other value, including an
    // object that is not an effect, raises the error and leaves the slot as it was.
    if (Value_Kind(value) == VALUE_OBJECT && AsEffect(value->obj)) {
        bus->SetEffect(static_cast<int32_t>(index), AsEffect(value->obj));
    } else if (Value_Kind(value) == VALUE_UNDEFINED) {
        bus->SetEffect(static_cast<int32_t>(index), nullptr);
    } else {
        Error_ReportRuntime("Elements in AudioBus.effects must be either of type Struct.AudioEffect or undefined.");
    }
}

const ZBObjectBase::AccessorRow kBusRows[] = {
    {"bypass", GetBusBypass, SetBusBypass},
    {"gain", GetBusGain, SetBusGain},
    {"effects", GetBusEffects, SetBusEffects},
};

}  // namespace

// ---- effect structs ----

AudioEffectStruct::AudioEffectStruct(int32_t effectType) : ZBObjectBase(0, VALUE_UNSET), type(effectType) {
    GC_RegisterObject(this);
    kind = OBJECT_KIND_AUDIO_EFFECT;
    const std::vector<AccessorRow>& rows = EffectRows(type);
    SetupAccessorPrototype(&g_effectPrototypes[type], kEffectNames[type].className, kEffectNames[type].prototypeName,
                           rows.data(), static_cast<int>(rows.size()));
    int32_t count = 0;
    GetParamTable(&count);
    // Every value starts at 0 whatever the table's default. The size must be set here because
    // SetParameter writes into the vector by index without growing it.
    params.assign(static_cast<size_t>(count), 0.0);
}

// Destroys the library effects still listed. After ClearWeakRefs the list is empty, so nothing is
// destroyed twice.
AudioEffectStruct::~AudioEffectStruct() {
    for (int32_t handle : engineEffects) ZBAL_EffectDestroy(handle);
}

void AudioEffectStruct::ClearWeakRefs() {
    for (int32_t handle : engineEffects) ZBAL_EffectDestroy(handle);
    // Without this the destructor would destroy the same handles again.
    engineEffects.clear();
    ZBObjectBase::ClearWeakRefs();
}

void AudioEffectStruct::Free(bool keepSmallMap) {
    ClearWeakRefs();
    ReleaseVars(keepSmallMap, nullptr);
    delete this;
}

// Unlike Free, this does not call ClearWeakRefs; handles still listed at this point are destroyed
// by the destructor.
void AudioEffectStruct::FreeToList(bool keepSmallMap, DecrefList* list) {
    ReleaseVars(keepSmallMap, list);
    delete this;
}

// Limits the value, stores it, then sends it to every library effect made from this struct, so a
// change is heard in all slots that hold it. An index outside the table is ignored.
void AudioEffectStruct::SetParameter(int32_t index, double value) {
    int32_t count = 0;
    const EffectParamDesc* table = GetParamTable(&count);
    if (index < 0 || index >= count) return;
    const EffectParamDesc& desc = table[index];
    double v;
    if (IsFilter(type) && index == 1) {
        // Frequencies are limited by the output rate rather than the table;
        // without an output device the library says so and 48000 stands.
        int32_t rate = 48000;
        Audio_CheckStatus(ZBAL_EngineGetSampleRate(&rate));
        // At 48000 the highest frequency is 21600, at 44100 it is 19845. The limit is worked out
        // on each call, so a value already stored keeps the limit of the rate at that time.
        v = AudioEffect_Clamp(value, desc.min, 0.45 * rate);
    } else {
        v = AudioEffect_Clamp(value, desc.min, desc.max);
        // Cut down after limiting: 2.7 is stored as 2.
        if (desc.isInteger) v = floor(v);
    }
    params[static_cast<size_t>(index)] = v;
    for (int32_t handle : engineEffects) ZBAL_EffectSetParameter(handle, static_cast<uint32_t>(index), v);
}

int32_t AudioEffectStruct::CreateEngineEffect() {
    uint32_t id = static_cast<uint32_t>(-1);
    // The new library effect starts from the values stored now, so SetParameter need not be
    // repeated. On failure the list stays as it was.
    if (Audio_CheckStatus(ZBAL_EffectCreate(type, params.data(), &id))) return -1;
    engineEffects.push_back(static_cast<int32_t>(id));
    return static_cast<int32_t>(id);
}

// Does nothing for a handle that is not listed, -1 included. The equaliser relies on this for
// bands whose library effect could not be made. The loop ends right after the erase, which
// invalidates the iterator.
void AudioEffectStruct::ReleaseEngineEffect(int32_t handle) {
    for (auto it = engineEffects.begin(); it != engineEffects.end(); ++it) {
        if (*it != handle) continue;
        engineEffects.erase(it);
        ZBAL_EffectDestroy(handle);
        return;
    }
}

AudioEffectStruct* AudioEffectStruct_Make(int32_t type, ZBObjectBase* initialiser) {
    // The unsigned comparison refuses negative types as well: -1 becomes 4294967295.
    if (static_cast<uint32_t>(type) >= static_cast<uint32_t>(kEffectTypeCount)) return nullptr;
    if (type == kEffectEQ) {
        auto* eq = new EQEffectStruct();
        const RValue* bypass = Member(initialiser, "bypass");
        eq->SetParameter(0, bypass ? static_cast<float>(MemberAsReal(bypass)) : 0.0);
        const bool plain = initialiser == nullptr;
        // Without an initialiser the equaliser starts with an audible curve;
        // with one, bands it does not describe start flat.
        const double gains[EQEffectStruct::kBands] = {
            0, plain ? DbToLin(12) : 1.0, plain ? DbToLin(-24) : 1.0, 1.0, 1.0, 1.0, plain ? DbToLin(18) : 1.0, 0};
        const double freqs[EQEffectStruct::kBands] = {10, 200, 500, 1000, 2000, 3000, 5000, 21600};
        for (int32_t b = 0; b < EQEffectStruct::kBands; ++b) {
            const RValue* member = Member(initialiser, kBandNames[b]);
            ZBObjectBase* bandInit = member && Value_Kind(member) == VALUE_OBJECT ? member->obj : nullptr;
            // An object given for a band is only read for its members; the equaliser gets a new
            // struct of its own. No band type is itself an equaliser, so this call goes just one
            // level deep.
            AudioEffectStruct* band = AudioEffectStruct_Make(kBandTypes[b], bandInit);
            eq->bands[b] = band;
            GC_WriteBarrier(eq, band);
            // A described band keeps its own values, with table defaults for missing members. The
            // frequencies and gains below apply only to the other bands.
            if (bandInit) continue;
            // Goes through the frequency limit: the top band's 21600 stands at an output rate of
            // 48000 but becomes 19845 at 44100.
            band->SetParameter(1, freqs[b]);
            // The two cut filters take 1.0 as parameter 2 and have no gain here, so the first and
            // last entries of gains are never read.
            if (kBandTypes[b] == kEffectHPF2 || kBandTypes[b] == kEffectLPF2) band->SetParameter(2, 1.0);
            else band->SetParameter(3, gains[b]);
        }
        return eq;
    }
    auto* effect = new AudioEffectStruct(type);
    int32_t count = 0;
    const EffectParamDesc* table = effect->GetParamTable(&count);
    for (int32_t i = 0; i < count; ++i) {
        const RValue* member = Member(initialiser, table[i].name);
        // A member missing from the initialiser, or a null initialiser, gives the table's default;
        // SetParameter limits either one.
        const double value = member ? MemberAsReal(member) : table[i].defaultValue;
        effect->SetParameter(i, static_cast<float>(value));
    }
    return effect;
}

AudioEffectStruct* AudioEffectStruct_Create(int32_t type, ZBObjectBase* initialiser) {
    return AudioEffectStruct_Make(type, initialiser);
}

EQEffectStruct::EQEffectStruct() : AudioEffectStruct(kEffectEQ) {}

bool EQEffectStruct::Mark() {
    // The bands are in a native array that the base class does not know, so they are queued here.
    // When the base returns false they are not queued.
    if (!ZBObjectBase::Mark()) return false;
    for (AudioEffectStruct* band : bands)
        if (band) GC_QueueMark(band, false);
    return true;
}

// Makes the equaliser's own library effect first, because the bands are attached to its id, then
// one effect for each band. If the first step fails, neither engineEffects nor bandEffects grows.
int32_t EQEffectStruct::CreateEngineEffect() {
    const int32_t id = AudioEffectStruct::CreateEngineEffect();
    if (id < 0) return id;
    std::vector<int32_t> made(kBands, -1);
    for (int32_t b = 0; b < kBands; ++b) {
        if (!bands[b]) continue;
        made[static_cast<size_t>(b)] = bands[b]->CreateEngineEffect();
        ZBAL_EffectSetBand(id, b, made[static_cast<size_t>(b)]);
    }
    // Keeps bandEffects in step with engineEffects: row i holds the band handles of library effect
    // i, with -1 where a band has none.
    bandEffects.push_back(std::move(made));
    return id;
}

// Must find the row before the base class removes the handle, as that shifts the later entries.
// With engineEffects {5, 9}, releasing 9 releases the band handles of row 1 and drops that row;
// the base then erases 9, so both lists again have one entry.
void EQEffectStruct::ReleaseEngineEffect(int32_t handle) {
    for (size_t i = 0; i < engineEffects.size() && i < bandEffects.size(); ++i) {
        if (engineEffects[i] != handle) continue;
        for (int32_t b = 0; b < kBands; ++b)
            if (bands[b]) bands[b]->ReleaseEngineEffect(bandEffects[i][static_cast<size_t>(b)]);
        bandEffects.erase(bandEffects.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    AudioEffectStruct::ReleaseEngineEffect(handle);
}

// ---- bus structs ----

AudioBusStruct::AudioBusStruct(int32_t busHandle) : ZBObjectBase(3, VALUE_UNSET), handle(busHandle) {
    GC_RegisterObject(this);
    kind = OBJECT_KIND_AUDIO_BUS;
    SetupAccessorPrototype(&g_busPrototype, "AudioBus", "AudioBusPrototype", kBusRows,
                           static_cast<int>(sizeof(kBusRows) / sizeof(kBusRows[0])));
    for (const EffectParamDesc& row : kBusTable) params.push_back(row.defaultValue);
}

AudioBusStruct::~AudioBusStruct() {
    // A struct the collector freed ended its bus in slot 8 on the main
    // thread; this may be the collector's thread, which must not reach the
    // mixer or the bus table.
    if (!m_ended) Audio_BusDestroy(this);
}

void AudioBusStruct::ClearWeakRefs() {
    if (!m_ended) Audio_BusDestroy(this);
    // Tells the destructor that the bus has been ended, so that Audio_BusDestroy does not run a
    // second time.
    m_ended = true;
    ZBObjectBase::ClearWeakRefs();
}

// An effect in a slot stays alive as long as its bus is reached, even when no script variable
// holds it any more.
bool AudioBusStruct::Mark() {
    if (!ZBObjectBase::Mark()) return false;
    for (AudioEffectStruct* effect : effects)
        if (effect) GC_QueueMark(effect, false);
    return true;
}

void AudioBusStruct::Free(bool keepSmallMap) {
    ClearWeakRefs();
    ReleaseVars(keepSmallMap, nullptr);
    delete this;
}

// Does not end the bus itself. ClearWeakRefs has to run first on the main thread, otherwise the
// destructor ends the bus on whichever thread calls this.
void AudioBusStruct::FreeToList(bool keepSmallMap, DecrefList* list) {
    ReleaseVars(keepSmallMap, list);
    delete this;
}

AudioEffectStruct* AudioBusStruct::GetEffectSlot(int32_t slot) const {
    return static_cast<uint32_t>(slot) < static_cast<uint32_t>(kAudioBusSlots) ? effects[slot] : nullptr;
}

void AudioBusStruct::SetParameter(int32_t index, double value) {
    if (index < 0 || index > 1) return;
    const EffectParamDesc& desc = kBusTable[index];
    // A gain of -0.5 becomes 0. Bypass is limited to 0 to 1 and then cut down, so 0.5 counts as
    // off.
    double v = AudioEffect_Clamp(value, desc.min, desc.max);
    if (desc.isInteger) v = floor(v);
    params[static_cast<size_t>(index)] = v;
    Audio_BusSetParameter(handle, index, v);
}

void AudioBusStruct::SetEffect(int32_t slot, AudioEffectStruct* effect) {
    if (static_cast<uint32_t>(slot) >= static_cast<uint32_t>(kAudioBusSlots)) return;
    int32_t previous = -1;
    // Asks the library which effect is in the slot, because the struct may have made several and
    // only this slot's handle must be released.
    Audio_CheckStatus(ZBAL_BusGetEffect(handle, slot, &previous));
    if (previous != -1) {
        // The slot is emptied before the effect is destroyed, so the bus never refers to a
        // destroyed one. The release goes through the old struct and so must come before
        // effects[slot] is overwritten.
        Audio_CheckStatus(ZBAL_BusClearEffect(handle, slot));
        if (effects[slot]) effects[slot]->ReleaseEngineEffect(previous);
    }
    effects[slot] = effect;
    if (!effect) return;
    GC_WriteBarrier(this, effect);
    // Every placement makes a fresh library effect, even when the same struct is put back into the
    // same slot.
    const int32_t id = effect->CreateEngineEffect();
    ZBAL_BusSetEffect(handle, slot, id);
}

AudioBusStruct* AudioBus_Create() {
    int32_t handle = -1;
    // The library's bus comes first, since the struct needs its handle; on failure no struct is
    // made and the caller gets null.
    if (Audio_CheckStatus(ZBAL_BusCreate(&handle))) return nullptr;
    auto* bus = new AudioBusStruct(handle);
    // A plain pointer that does not keep the bus alive. It must be removed with
    // AudioBus_Unregister when the bus ends, or AudioBus_FindByHandle would return a struct that
    // is gone.
    g_busRegistry[handle] = bus;
    return bus;
}

void AudioBus_CreateMain() {
    // Uses handle 0 without asking the library to create a bus.
    g_mainBus = new AudioBusStruct(0);
    ObjectContainer_Add(g_mainBus);
}

AudioBusStruct* AudioBus_GetMain() { return g_mainBus; }

AudioBusStruct* AudioBus_FindByHandle(int32_t handle) {
    if (g_mainBus && handle == g_mainBus->handle) return g_mainBus;
    auto it = g_busRegistry.find(handle);
    return it == g_busRegistry.end() ? nullptr : it->second;
}

// Erasing a handle that is not registered, such as the main bus's 0, changes nothing.
void AudioBus_Unregister(int32_t handle) { g_busRegistry.erase(handle); }

const EffectParamDesc* AudioBus_GetParamTable(int32_t* count) {
    *count = static_cast<int32_t>(sizeof(kBusTable) / sizeof(kBusTable[0]));
    return kBusTable;
}

// Drops the pointers without freeing the objects. The row lists in EffectRows stay, as they hold
// only names and routines and no objects of the game.
void AudioStructs_Reset() {
    g_busPrototype = nullptr;
    for (ZBObjectBase*& prototype : g_effectPrototypes) prototype = nullptr;
    g_mainBus = nullptr;
    g_busRegistry.clear();
}
