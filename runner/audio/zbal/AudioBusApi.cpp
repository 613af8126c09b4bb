// Entry points of buses, effects and audio groups. Bus operations check the
// mixer, then the bus handle; the mixer owns the buses and the effect
// registry, the group container the groups.
#include <algorithm>

#include "runner/audio/zbal/AudioEffects.h"
#include "runner/audio/zbal/AudioGroup.h"
#include "runner/audio/zbal/AudioMain.h"
#include "runner/audio/zbal/AudioMixer.h"
#include "runner/audio/zbal/AudioSound.h"

namespace {

// These helpers return what ZBAL_ReportError gives, so an entry point can report and leave in one
// statement.
ZBALStatus NullOut() { return ZBAL_ReportError(kZBALNullParameter, "A given parameter was nullptr\n"); }
ZBALStatus NoMixer() { return ZBAL_ReportError(kZBALNotInitialised, "Audio mixer has not been initialised\n"); }
ZBALStatus NoBus() { return ZBAL_ReportError(kZBALNoSuchIndex, "Handle did not map to an existing audio bus\n"); }
ZBALStatus NoEffect() {
    return ZBAL_ReportError(kZBALNoSuchIndex, "Handle did not map to an existing audio effect\n");
}
ZBALStatus NoGroup() { return ZBAL_ReportError(kZBALNoSuchIndex, "Index did not map to an existing audio group\n"); }

// The bus of a handle, or the status: no mixer first, then an unknown handle.
ZBALStatus FindBus(int32_t handle, AudioBus** out) {
    // The mixer owns the buses, so its absence is reported before any lookup.
    if (!AudioMixer_Get()) return NoMixer();
    *out = AudioMixer_FindBus(handle);
    return *out ? kZBALOk : NoBus();
}

// Declares the bus in the caller's scope and returns from the caller on failure. It expands to two
// statements, so it must stand on its own line of a block and not as the body of an if without
// braces.
#define FIND_BUS(handle, bus)                                    \
    AudioBus* bus = nullptr;                                     \
    if (ZBALStatus found = FindBus(handle, &bus); found != kZBALOk) return found

// Reads the mixer without a check, so call it only after FIND_BUS has succeeded.
bool IsMainBus(const AudioBus* bus) { return bus == AudioMixer_Get()->mainBus; }

// Membership is read from each sound's groupId, and a sound's id is its index in the asset table.
// Empty entries are skipped and the ids come out in ascending order.
void AssetIdsOfGroup(int32_t id, std::vector<int32_t>* out) {
    const std::vector<AudioSound*>& assets = Audio_AssetTable(kTableAssets);
    for (size_t i = 0; i < assets.size(); ++i)
        if (assets[i] && assets[i]->groupId == id) out->push_back(static_cast<int32_t>(i));
}

}  // namespace

// ---- buses ----

ZBALStatus ZBAL_BusCreate(int32_t* handle) {
    if (!handle) return NullOut();
    if (!AudioMixer_Get()) return NoMixer();
    *handle = AudioMixer_CreateBus();
    return kZBALOk;
}

ZBALStatus ZBAL_BusDestroy(int32_t handle) {
    // Handle 0 is refused even when there is no mixer. Other handles succeed then, as there is no
    // bus left to destroy.
    if (handle == 0) return ZBAL_ReportError(kZBALNotAllowed, "Cannot free main audio bus\n");
    if (!AudioMixer_Get()) return kZBALOk;
    FIND_BUS(handle, bus);
    // Catches the main bus by identity, whatever handle led to it.
    if (IsMainBus(bus)) return ZBAL_ReportError(kZBALNotAllowed, "Cannot free main audio bus\n");
    AudioMixer_DestroyBus(bus);
    return kZBALOk;
}

ZBALStatus ZBAL_BusClearEmitters(int32_t handle) {
    FIND_BUS(handle, bus);
    if (IsMainBus(bus)) return ZBAL_ReportError(kZBALNotAllowed, "Cannot clear emitters on the main audio bus\n");
    // Works on a copy, because rerouting an emitter can change the bus's own list during the loop.
    const std::vector<AudioEmitter*> routed = bus->emitters;
    for (AudioEmitter* emitter : routed) AudioMixer_RouteEmitterToMain(emitter);
    return kZBALOk;
}

ZBALStatus ZBAL_BusGetNumEmitters(int32_t handle, int32_t* out) {
    if (!out) return NullOut();
    FIND_BUS(handle, bus);
    *out = static_cast<int32_t>(bus->emitters.size());
    return kZBALOk;
}

ZBALStatus ZBAL_BusGetEmitterIds(int32_t handle, std::vector<int32_t>* out) {
    if (!out) return NullOut();
    FIND_BUS(handle, bus);
    // Cleared only after the checks, so a failed call leaves the caller's list as it was.
    out->clear();
    // The bus's own list names its emitters: those of a destroyed bus feed
    // the main bus without being in its list, and are not named by it (nor
    // counted by ZBAL_BusGetNumEmitters).
    const std::vector<AudioEmitter*>& emitters = Audio_Emitters();
    const std::vector<AudioEmitter*>& listed = bus->emitters;
    // Walks the emitter table because an emitter's id is its index there. The ids come out in
    // ascending order, and inactive emitters are left out.
    for (size_t i = 0; i < emitters.size(); ++i) {
        if (emitters[i] && emitters[i]->active && std::find(listed.begin(), listed.end(), emitters[i]) != listed.end())
            out->push_back(static_cast<int32_t>(i));
    }
    return kZBALOk;
}

ZBALStatus ZBAL_BusGetParameter(int32_t handle, int32_t parameter, double* out) {
    if (!out) return NullOut();
    FIND_BUS(handle, bus);
    // An unknown parameter is an error and leaves the output untouched.
    if (parameter == 0) *out = AudioBus_GetBypass(bus) ? 1.0 : 0.0;
    else if (parameter == 1) *out = AudioBus_GetGain(bus);
    else return ZBAL_ReportError(kZBALNotAllowed, "Attempted to get unknown bus parameter\n");
    return kZBALOk;
}

ZBALStatus ZBAL_BusSetParameter(int32_t handle, int32_t parameter, double value) {
    FIND_BUS(handle, bus);
    if (parameter == 0) AudioBus_SetBypass(bus, value != 0.0);  // NaN counts as not 0
    else if (parameter == 1) AudioBus_SetGain(bus, value);
    else return ZBAL_ReportError(kZBALNotAllowed, "Attempted to set unknown bus parameter\n");
    return kZBALOk;
}

ZBALStatus ZBAL_BusGetEffect(int32_t handle, int32_t slot, int32_t* out) {
    if (!out) return NullOut();
    FIND_BUS(handle, bus);
    // The shared pointer keeps the effect alive while its id is read, and an empty slot gives -1.
    std::shared_ptr<AudioEffect> effect = AudioBus_GetEffect(bus, slot);
    *out = effect ? effect->id : -1;
    return kZBALOk;
}

ZBALStatus ZBAL_BusSetEffect(int32_t handle, int32_t slot, int32_t effectHandle) {
    FIND_BUS(handle, bus);
    std::shared_ptr<AudioEffect> effect = AudioMixer_FindEffect(effectHandle);
    // A handle without an effect is an error and does not empty the slot: that is what
    // ZBAL_BusClearEffect is for.
    if (!effect) return NoEffect();
    AudioBus_SetEffect(bus, slot, std::move(effect));
    return kZBALOk;
}

ZBALStatus ZBAL_BusClearEffect(int32_t handle, int32_t slot) {
    if (!AudioMixer_Get()) return NoMixer();
    // Tested before the bus is looked up, so a slot that is too high is reported even when the
    // handle is unknown too.
    if (slot >= kBusEffectSlots)
        return ZBAL_ReportError(kZBALOutOfRange, "Attempted to clear a non-existent effect slot\n");
    FIND_BUS(handle, bus);
    // Clearing an empty slot is reported as an error, so callers should clear only what they have
    // placed.
    if (!AudioBus_GetEffect(bus, slot)) return ZBAL_ReportError(kZBALNotAllowed, "Attempted to clear an empty bus slot\n");
    AudioBus_SetEffect(bus, slot, nullptr);
    return kZBALOk;
}

// ---- effects ----

ZBALStatus ZBAL_EffectCreate(int32_t type, const double* parameters, uint32_t* handle) {
    if (!handle) return NullOut();
    if (!AudioMixer_Get()) return NoMixer();
    const int32_t id = AudioMixer_CreateEffect(type, parameters);
    // A type the factory does not know makes no effect: there is no handle to
    // give, so the call fails instead of handing back a handle to nothing.
    if (id < 0) return ZBAL_ReportError(kZBALFailed, "Failed to create audio effect\n");
    *handle = static_cast<uint32_t>(id);
    return kZBALOk;
}

ZBALStatus ZBAL_EffectDestroy(int32_t handle) {
    // Returns success for any handle, so callers learn nothing here about whether the effect
    // existed.
    AudioMixer_DestroyEffect(handle);
    return kZBALOk;
}

ZBALStatus ZBAL_EffectSetParameter(int32_t handle, uint32_t index, double value) {
    if (!AudioMixer_Get()) return NoMixer();
    // Holding a shared pointer keeps the effect alive through the call, even if the registry lets
    // go of it meanwhile. An index the effect does not know is not reported: the effects' switches
    // ignore it and the call still succeeds.
    std::shared_ptr<AudioEffect> effect = AudioMixer_FindEffect(handle);
    if (!effect) return NoEffect();
    // An index beyond any table names no parameter of any kind.
    if (index <= INT32_MAX) effect->SetParameter(static_cast<int32_t>(index), value);
    return kZBALOk;
}

ZBALStatus ZBAL_EffectSetBand(int32_t handle, int32_t band, int32_t bandHandle) {
    if (!AudioMixer_Get()) return NoMixer();
    // The cast gives null both for an unknown handle and for an effect that is not an equaliser,
    // so both get the same error.
    auto eq = std::dynamic_pointer_cast<EQEffect>(AudioMixer_FindEffect(handle));
    if (!eq) return NoEffect();
    if (!eq->SetBand(band, AudioMixer_FindEffect(bandHandle)))
        return ZBAL_ReportError(kZBALOutOfRange, "Attempted to set a non-existent equaliser band\n");
    return kZBALOk;
}

// ---- audio groups ----

ZBALStatus ZBAL_GroupCreate(const char* name, int32_t* id) {
    if (!id) return NullOut();
    AudioGroup* group = AudioGroup_Create(name);
    if (!group) return ZBAL_ReportError(kZBALFailed, "Failed to create audio group\n");
    std::vector<int32_t> members;
    // Sounds can carry this group's id before the group exists, so they are collected and attached
    // now. The ids are gathered first, which keeps the table walk apart from the adding.
    AssetIdsOfGroup(group->id, &members);
    for (int32_t asset : members) AudioGroup_AddAsset(group, Audio_AssetTable(kTableAssets)[static_cast<size_t>(asset)]);
    *id = group->id;
    return kZBALOk;
}

ZBALStatus ZBAL_GroupGetCount(int32_t* out) {
    if (!out) return NullOut();
    *out = AudioGroups_Count();
    return kZBALOk;
}

// An unknown group gives an empty name and success, unlike the state query below. The pointer
// leads into the group's own string, so copy it if it must outlast the group.
ZBALStatus ZBAL_GroupGetName(int32_t id, const char** out) {
    if (!out) return NullOut();
    AudioGroup* group = AudioGroup_Find(id);
    *out = group ? group->name.c_str() : "";
    return kZBALOk;
}

ZBALStatus ZBAL_GroupGetState(int32_t id, int32_t* out) {
    if (!out) return NullOut();
    AudioGroup* group = AudioGroup_Find(id);
    if (!group) return NoGroup();
    *out = group->state;
    return kZBALOk;
}

// Passes the id on without looking up the group, so an unknown one is not reported as an error
// here.
ZBALStatus ZBAL_GroupGetLoadProgress(int32_t id, double* out) {
    if (!out) return NullOut();
    *out = AudioGroup_GetLoadProgress(id);
    return kZBALOk;
}

// Counts the group's own list, whereas ZBAL_GroupGetAssetIds scans the asset table.
ZBALStatus ZBAL_GroupGetNumAssets(int32_t id, int32_t* out) {
    if (!out) return NullOut();
    AudioGroup* group = AudioGroup_Find(id);
    if (!group) return NoGroup();
    *out = static_cast<int32_t>(group->assets.size());
    return kZBALOk;
}

ZBALStatus ZBAL_GroupGetAssetIds(int32_t id, std::vector<int32_t>* out) {
    if (!out) return NullOut();
    // Emptied first, so old contents never mix with the result. No group is looked up: an id that
    // no sound carries gives an empty list and success.
    out->clear();
    AssetIdsOfGroup(id, out);
    return kZBALOk;
}

ZBALStatus ZBAL_GroupGetGain(int32_t id, float* out) {
    if (!out) return NullOut();
    AudioGroup* group = AudioGroup_Find(id);
    if (!group) return NoGroup();
    *out = GainFader_Get(&group->gain);
    return kZBALOk;
}

ZBALStatus ZBAL_GroupSetGain(int32_t id, float gain, int32_t milliseconds) {
    AudioGroup* group = AudioGroup_Find(id);
    if (!group) return NoGroup();
    // The fade time becomes a float, which is exact up to 16777216 ms, over four and a half hours.
    AudioGroup_SetGain(group, gain, static_cast<float>(milliseconds));
    return kZBALOk;
}

ZBALStatus ZBAL_GroupLoad(int32_t id, void* data) {
    // Any refusal by the group container comes back as this one status, without the reason.
    if (!AudioGroup_Load(id, data)) return ZBAL_ReportError(kZBALNotAllowed, "Failed to load audio group\n");
    return kZBALOk;
}

ZBALStatus ZBAL_GroupUnload(int32_t id) {
    if (!AudioGroup_Unload(id)) return ZBAL_ReportError(kZBALNotAllowed, "Failed to unload audio group\n");
    return kZBALOk;
}

ZBALStatus ZBAL_GroupPopLoaded(int32_t* id) {
    if (!id) return NullOut();
    const int32_t loaded = AudioGroups_PopLoaded();
    // Having nothing to report is the normal end of polling, so this status is returned directly
    // and not as an error. The output is left untouched.
    if (loaded < 0) return kZBALNothingPending;
    *id = loaded;
    return kZBALOk;
}

// Polled like ZBAL_GroupPopLoaded: one pointer a call, until nothing is pending.
ZBALStatus ZBAL_GroupPopFreedData(void** data) {
    if (!data) return NullOut();
    void* freed = AudioGroups_PopFreedData();
    if (!freed) return kZBALNothingPending;
    *data = freed;
    return kZBALOk;
}
