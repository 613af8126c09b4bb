// Entry points of emitters and the listener. Gain, pitch, listener mask and
// falloff changes reach the attached voices at once; positions and velocities
// reach them at the next tick.
#include <float.h>

#include "runner/audio/zbal/AudioListener.h"
#include "runner/audio/zbal/AudioMain.h"
#include "runner/audio/zbal/AudioMixer.h"
#include "runner/audio/zbal/AudioNoise.h"
#include "runner/audio/zbal/ZBOpenAL/AL.h"

namespace {

ZBALStatus NullOut() { return ZBAL_ReportError(kZBALNullParameter, "A given parameter was nullptr\n"); }
ZBALStatus NoEmitter() {
    return ZBAL_ReportError(kZBALNoSuchIndex, "Index did not map to an existing audio emitter\n");
}

// The listener of an index, or the status: no listener first, then a wrong index.
ZBALStatus FindListener(int32_t index, AudioListener** out) {
    *out = Audio_GetListener();
    if (!*out) return ZBAL_ReportError(kZBALNotInitialised, "Audio listener has not been initialised\n");
    if (index != 0) return ZBAL_ReportError(kZBALNoSuchIndex, "Index did not map to an existing audio listener\n");
    return kZBALOk;
}

// Runs the action on each usable attached voice together with its source, and skips the others.
// The loop iterates the emitter's own list, so an action must not add or remove voices.
template <typename Action>
void ForAttachedVoices(AudioEmitter* emitter, Action action) {
    for (AudioNoise* voice : emitter->voices)
        if (Audio_NoiseIsUsable(voice)) action(voice, AudioNoise_Source(voice));
}

void Store3(float* to, double x, double y, double z) {
    to[0] = static_cast<float>(x);
    to[1] = static_cast<float>(y);
    to[2] = static_cast<float>(z);
}

// Output pointers are checked before the index, so a null one is reported even when the index is
// wrong too. On an error nothing is written.
ZBALStatus Get3(int32_t index, float* x, float* y, float* z, bool velocity) {
    if (!x || !y || !z) return NullOut();
    AudioEmitter* emitter = Audio_GetEmitter(index);
    if (!emitter) return NoEmitter();
    const float* v = velocity ? emitter->velocity : emitter->position;
    *x = v[0], *y = v[1], *z = v[2];
    return kZBALOk;
}

}  // namespace

// An index is the emitter's position in the list. The first inactive entry is reused before the
// list grows: with 0 and 2 active and 1 freed, the next create returns 1, and with all three
// active it returns 3.
ZBALStatus ZBAL_EmitterCreate(int32_t* index) {
    if (!index) return NullOut();
    std::vector<AudioEmitter*>& emitters = Audio_Emitters();
    for (size_t i = 0; i < emitters.size(); ++i) {
        if (emitters[i] && !emitters[i]->active) {
            // Reset first, so that no settings of the freed emitter carry over, and only then
            // marked active.
            AudioEmitter_Reset(emitters[i]);
            emitters[i]->active = 1;
            *index = static_cast<int32_t>(i);
            return kZBALOk;
        }
    }
    AudioEmitter* emitter = AudioEmitter_Create();
    emitter->active = 1;
    emitters.push_back(emitter);
    *index = static_cast<int32_t>(emitters.size() - 1);
    return kZBALOk;
}

// An unknown index is an answer here, not an error: the status is kZBALOk and the result false.
ZBALStatus ZBAL_EmitterExists(int32_t index, bool* out) {
    if (!out) return NullOut();
    *out = Audio_GetEmitter(index) != nullptr;
    return kZBALOk;
}

// The emitter object stays in the list with its flag cleared. Other indices therefore keep their
// meaning, and ZBAL_EmitterCreate can hand this one out again.
ZBALStatus ZBAL_EmitterFree(int32_t index) {
    AudioEmitter* emitter = Audio_GetEmitter(index);
    if (!emitter) return NoEmitter();
    // The ids are gathered first and the voices stopped afterwards, so a stop that changes the
    // emitter's voice list cannot disturb the iteration.
    std::vector<int32_t> ids;
    ForAttachedVoices(emitter, [&](AudioNoise* voice, uint32_t) { ids.push_back(static_cast<int32_t>(voice->voiceId)); });
    for (int32_t id : ids) ZBAL_AudioStop(id);
    // Takes the emitter off whatever bus it was routed to, so the entry does not wait for reuse
    // while still tied to that bus.
    AudioMixer_RouteEmitterToMain(emitter);
    emitter->active = 0;
    return kZBALOk;
}

ZBALStatus ZBAL_EmitterGetPosition(int32_t index, float* x, float* y, float* z) { return Get3(index, x, y, z, false); }
ZBALStatus ZBAL_EmitterGetVelocity(int32_t index, float* x, float* y, float* z) { return Get3(index, x, y, z, true); }

// Only the emitter's fields change here; no source is touched.
ZBALStatus ZBAL_EmitterSetPosition(int32_t index, double x, double y, double z) {
    AudioEmitter* emitter = Audio_GetEmitter(index);
    if (!emitter) return NoEmitter();
    Store3(emitter->position, x, y, z);
    return kZBALOk;
}

ZBALStatus ZBAL_EmitterSetVelocity(int32_t index, double x, double y, double z) {
    AudioEmitter* emitter = Audio_GetEmitter(index);
    if (!emitter) return NoEmitter();
    Store3(emitter->velocity, x, y, z);
    return kZBALOk;
}

ZBALStatus ZBAL_EmitterGetGain(int32_t index, float* out) {
    if (!out) return NullOut();
    AudioEmitter* emitter = Audio_GetEmitter(index);
    if (!emitter) return NoEmitter();
    *out = emitter->gain;
    return kZBALOk;
}

ZBALStatus ZBAL_EmitterGetPitch(int32_t index, float* out) {
    if (!out) return NullOut();
    AudioEmitter* emitter = Audio_GetEmitter(index);
    if (!emitter) return NoEmitter();
    *out = emitter->pitch;
    return kZBALOk;
}

ZBALStatus ZBAL_EmitterSetGain(int32_t index, double gain) {
    AudioEmitter* emitter = Audio_GetEmitter(index);
    if (!emitter) return NoEmitter();
    // Negative values and NaN both become 0, since neither compares greater than 0. The field is
    // stored before the loop, so anything Audio_GetNoiseGain reads from the emitter is already
    // new.
    emitter->gain = static_cast<float>(gain > 0.0 ? gain : 0.0);
    ForAttachedVoices(emitter, [](AudioNoise* voice, uint32_t source) {
        // Sends the voice's gain as Audio_GetNoiseGain works it out, not the emitter's gain alone.
        zbalSourcef(source, kZbalGain, Audio_GetNoiseGain(voice));
        AUDIO_CHECK("Setting source gain", "ZBAL_EmitterSetGain");
    });
    return kZBALOk;
}

ZBALStatus ZBAL_EmitterSetPitch(int32_t index, double pitch) {
    AudioEmitter* emitter = Audio_GetEmitter(index);
    if (!emitter) return NoEmitter();
    emitter->pitch = static_cast<float>(pitch > DBL_MIN ? pitch : DBL_MIN);
    // As with gain, each source receives the pitch worked out for its own voice, after the
    // emitter's field has been updated.
    ForAttachedVoices(emitter, [](AudioNoise* voice, uint32_t source) {
        zbalSourcef(source, kZbalPitch, Audio_GetNoisePitch(voice));
        AUDIO_CHECK("Setting source pitch", "ZBAL_EmitterSetPitch");
    });
    return kZBALOk;
}

ZBALStatus ZBAL_EmitterGetListenerMask(int32_t index, uint32_t* out) {
    if (!out) return NullOut();
    AudioEmitter* emitter = Audio_GetEmitter(index);
    if (!emitter) return NoEmitter();
    *out = emitter->listenerMask;
    return kZBALOk;
}

ZBALStatus ZBAL_EmitterSetListenerMask(int32_t index, int32_t mask) {
    AudioEmitter* emitter = Audio_GetEmitter(index);
    if (!emitter) return NoEmitter();
    // The bits are kept as they are, so a mask of -1 selects all 32 listener bits.
    emitter->listenerMask = static_cast<uint32_t>(mask);
    ForAttachedVoices(emitter, [mask](AudioNoise* voice, uint32_t source) {
        // Each voice keeps its own copy of the mask, unlike gain and pitch, so the copy has to be
        // updated along with the source.
        voice->listenerMask = static_cast<uint32_t>(mask);
        zbalSourceListenerMask(source, voice->listenerMask);
        AUDIO_CHECK("Setting source listener mask", "ZBAL_EmitterSetListenerMask");
    });
    return kZBALOk;
}

ZBALStatus ZBAL_EmitterSetFalloff(int32_t index, double referenceDistance, double maxDistance, double rolloff) {
    AudioEmitter* emitter = Audio_GetEmitter(index);
    if (!emitter) return NoEmitter();
    // The values are narrowed into the emitter first and the sources are fed from there, so
    // emitter and sources hold the same single-precision numbers.
    emitter->referenceDistance = static_cast<float>(referenceDistance);
    emitter->maxDistance = static_cast<float>(maxDistance);
    emitter->falloffFactor = static_cast<float>(rolloff);
    ForAttachedVoices(emitter, [emitter](AudioNoise*, uint32_t source) {
        zbalSourcef(source, kZbalReferenceDistance, emitter->referenceDistance);
        AUDIO_CHECK("Setting source reference distance", "ZBAL_EmitterSetFalloff");
        zbalSourcef(source, kZbalMaxDistance, emitter->maxDistance);
        AUDIO_CHECK("Setting source max distance", "ZBAL_EmitterSetFalloff");
        zbalSourcef(source, kZbalRolloffFactor, emitter->falloffFactor);
        AUDIO_CHECK("Setting source rolloff factor", "ZBAL_EmitterSetFalloff");
    });
    return kZBALOk;
}

ZBALStatus ZBAL_EmitterGetBus(int32_t index, int32_t* handle) {
    if (!handle) return NullOut();
    AudioEmitter* emitter = Audio_GetEmitter(index);
    if (!emitter) return NoEmitter();
    // An emitter without a bus gives an error and leaves the handle unwritten, so callers must
    // check the status before using it.
    if (!emitter->bus) return ZBAL_ReportError(kZBALNoSuchIndex, "Handle did not map to an existing audio bus\n");
    *handle = AudioBus_GetId(emitter->bus);
    return kZBALOk;
}

// The checks run mixer, bus, emitter: when both handle and index are wrong, the bus is what gets
// reported.
ZBALStatus ZBAL_EmitterSetBus(int32_t index, int32_t handle) {
    if (!AudioMixer_Get()) return ZBAL_ReportError(kZBALNotInitialised, "Audio mixer has not been initialised\n");
    AudioBus* bus = AudioMixer_FindBus(handle);
    if (!bus) return ZBAL_ReportError(kZBALNoSuchIndex, "Handle did not map to an existing audio bus\n");
    AudioEmitter* emitter = Audio_GetEmitter(index);
    if (!emitter) return NoEmitter();
    AudioMixer_RouteEmitter(emitter, bus);
    return kZBALOk;
}

// Answers 1 even before the listener exists, because it does not go through FindListener.
ZBALStatus ZBAL_ListenerGetCount(int32_t* out) {
    if (!out) return NullOut();
    *out = 1;
    return kZBALOk;
}

ZBALStatus ZBAL_ListenerGetInfo(int32_t index, AudioListenerInfo* out) {
    if (!out) return NullOut();
    AudioListener* listener = nullptr;
    if (ZBALStatus status = FindListener(index, &listener)) return status;
    *out = {"default", 1 << index, index};
    return kZBALOk;
}

// The caller supplies room for twelve floats: position in 0 to 2, velocity in 3 to 5, the "at"
// vector in 6 to 8 and the "up" vector in 9 to 11.
ZBALStatus ZBAL_ListenerGetData(int32_t index, float* out12) {
    if (!out12) return NullOut();
    AudioListener* listener = nullptr;
    if (ZBALStatus status = FindListener(index, &listener)) return status;
    for (int i = 0; i < 3; ++i) {
        out12[i] = listener->position[i];
        out12[3 + i] = listener->velocity[i];
        out12[6 + i] = listener->at[i];
        out12[9 + i] = listener->up[i];
    }
    return kZBALOk;
}

ZBALStatus ZBAL_ListenerGetGain(int32_t index, float* out) {
    if (!out) return NullOut();
    AudioListener* listener = nullptr;
    if (ZBALStatus status = FindListener(index, &listener)) return status;
    *out = AudioListener_GetGain(listener);
    return kZBALOk;
}

ZBALStatus ZBAL_ListenerSetGain(int32_t index, float gain) {
    AudioListener* listener = nullptr;
    if (ZBALStatus status = FindListener(index, &listener)) return status;
    // Negative gains and NaN become 0, as for emitters.
    AudioListener_SetGain(listener, gain > 0.0f ? gain : 0.0f);
    return kZBALOk;
}

ZBALStatus ZBAL_ListenerSetPosition(int32_t index, double x, double y, double z) {
    AudioListener* listener = nullptr;
    if (ZBALStatus status = FindListener(index, &listener)) return status;
    AudioListener_SetPosition(listener, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    return kZBALOk;
}

ZBALStatus ZBAL_ListenerSetVelocity(int32_t index, double x, double y, double z) {
    AudioListener* listener = nullptr;
    if (ZBALStatus status = FindListener(index, &listener)) return status;
    AudioListener_SetVelocity(listener, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    return kZBALOk;
}

// The two vectors are passed on as given, narrowed to float; nothing is normalised at this level.
ZBALStatus ZBAL_ListenerSetOrientation(int32_t index, double atX, double atY, double atZ, double upX, double upY,
                                       double upZ) {
    AudioListener* listener = nullptr;
    if (ZBALStatus status = FindListener(index, &listener)) return status;
    AudioListener_SetOrientation(listener, static_cast<float>(atX), static_cast<float>(atY), static_cast<float>(atZ),
                                 static_cast<float>(upX), static_cast<float>(upY), static_cast<float>(upZ));
    return kZBALOk;
}

// Needs no listener, so both global mask calls skip FindListener and work before one has been
// made.
ZBALStatus ZBAL_ListenerGetGlobalMask(int32_t* out) {
    if (!out) return NullOut();
    *out = static_cast<int32_t>(Audio_GetDefaultListenerMask());
    return kZBALOk;
}

// Sets the default only; this function does not walk existing emitters or voices, whose masks are
// set through ZBAL_EmitterSetListenerMask.
ZBALStatus ZBAL_ListenerSetGlobalMask(int32_t mask) {
    Audio_SetDefaultListenerMask(static_cast<uint32_t>(mask));
    return kZBALOk;
}
