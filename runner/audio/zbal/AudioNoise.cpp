/*
 * Turns a play configuration into a voice record and the state of its device source, then computes
 * and changes the values of that voice. A configuration is filled from an asset or from play
 * parameters, tested by AudioPlayConfig_Check, and copied into a voice by Audio_SetupNoise, which
 * ends by having ConfigureSource write the source. The voice needs its slot before that, because
 * the slot selects the source. Later loop changes are stored in the voice first and then go to the
 * decoder for a compressed voice, or straight to the source for others.
 */
#include "runner/audio/zbal/AudioNoise.h"

#include <float.h>
#include <math.h>

#include "runner/audio/AudioPlayParams.h"
#include "runner/audio/zbal/AudioGroup.h"
#include "runner/audio/zbal/AudioMain.h"
#include "runner/audio/zbal/AudioSound.h"
#include "runner/audio/zbal/DecoderEngine.h"
#include "runner/audio/zbal/ZBOpenAL/AL.h"

namespace {

// Pitch limits of a voice: the mixer's step cannot go below 1/256 of a frame,
// and a decoder-fed source cannot be read faster than four times its rate.
constexpr float kMinPitch = 0.00390625f;
constexpr float kMaxPitch = 256.0f;
constexpr float kMaxCompressedPitch = 4.0f;
// A plain voice sits on the listener, as far as no distance model reaches.
constexpr float kPlainMaxDistance = 100000.0f;

// The device-layer distance model of each falloff model number.
constexpr int32_t kDistanceModels[] = {
    kZbalNoDistanceModel,       kZbalInverseDistance,        kZbalInverseDistanceClamped,
    kZbalLinearDistance,        kZbalLinearDistanceClamped,  kZbalExponentDistance,
    kZbalExponentDistanceClamped, kZbalInverseDistanceScaled, kZbalExponentDistanceScaled,
};

// Fills just the value that the kind calls for: the flag for MsgLooping, the seconds for other
// kinds; the other argument is ignored. The message is addressed by voice id, not by slot.
void PostMessage(const AudioNoise* voice, int32_t kind, double seconds, uint8_t flag) {
    DecoderMessage message;
    message.kind = kind;
    if (kind == MsgLooping) message.value.flag = flag;
    else message.value.seconds = seconds;
    DecoderEngine_PostMessage(static_cast<int32_t>(voice->voiceId), message);
}

// A failed query gives 0.0, so callers cannot tell it from a length of zero.
double AssetDuration(const AudioNoise* voice) {
    float duration = 0.0f;
    if (ZBAL_AudioGetDuration(static_cast<int32_t>(voice->assetId), &duration) != kZBALOk) return 0.0;
    return duration;
}

}  // namespace

void AudioNoise_Init(AudioNoise* voice) {
    *voice = AudioNoise();
    GainFader_Init(&voice->gain, 1.0f);
    voice->listenerMask = Audio_GetDefaultListenerMask();
}

uint32_t AudioNoise_Source(const AudioNoise* voice) { return Audio_GetSourceName(voice->slot); }

// Resets gain, pitch, start offset and listener mask to their defaults, so values of the caller's
// own must be set afterwards. The kind is left as it was. The mask comes from the emitter when
// there is one, otherwise it is 1.
void AudioPlayConfig_SetSound(AudioPlayConfig* config, int32_t assetId, int32_t emitterIndex, float priority,
                              bool loop) {
    config->assetId = assetId;
    config->asset = Audio_GetAsset(assetId);
    config->emitterIndex = emitterIndex;
    config->emitter = Audio_GetEmitter(emitterIndex);
    config->loop = loop ? 1 : 0;
    config->priority = priority;
    config->gain = 1.0f;
    // -1 is a marker, not a time: Audio_GetNoiseOffset then takes the asset's start offset.
    config->startOffset = -1.0f;
    config->pitch = 1.0f;
    config->listenerMask = config->emitter ? config->emitter->listenerMask : 1;
}

void AudioPlayConfig_Init(AudioPlayConfig* config, int32_t assetId, float priority, bool loop) {
    *config = AudioPlayConfig();
    // An emitter index of -1 asks for no emitter, and the kind stays at its default, kPlayPlain.
    AudioPlayConfig_SetSound(config, assetId, -1, priority, loop);
}

void AudioPlayConfig_FromParams(AudioPlayConfig* config, const AudioPlayParams* params) {
    *config = AudioPlayConfig();
    config->kind = params->kind;
    AudioPlayConfig_SetSound(config, params->sound, params->emitter, static_cast<float>(params->priority),
                             params->loop);
    // These assignments must follow AudioPlayConfig_SetSound, which would otherwise overwrite them
    // with defaults. The listener mask from the parameters thereby wins over the emitter's.
    config->gain = static_cast<float>(params->gain);
    config->startOffset = static_cast<float>(params->offset);
    config->pitch = static_cast<float>(params->pitch);
    config->listenerMask = params->listenerMask;
    config->x = params->x;
    config->y = params->y;
    config->z = params->z;
    config->referenceDistance = params->falloffRef;
    config->maxDistance = params->falloffMax;
    config->falloffFactor = params->falloffFactor;
}

// A missing asset is rejected before the group test, which reads the asset, and without a log
// line.
bool AudioPlayConfig_Check(const AudioPlayConfig* config) {
    if (!config->asset) return true;
    if (!AudioGroup_IsLoaded(config->asset->groupId)) {
        const char* name = nullptr;
        ZBAL_AudioGetName(config->assetId, &name);
        Audio_Log(kAudioLogError, "Error: Audio group for %s (%d) is not loaded\n", name ? name : "",
                  config->asset->groupId);
        return true;
    }
    // An emitter index that resolves to nothing matters only for an emitter play; the other kinds
    // take their position elsewhere.
    if (config->kind == kPlayEmitter && !config->emitter) {
        Audio_Log(kAudioLogError, "Error: No emitter found for index %d\n", config->emitterIndex);
        return true;
    }
    return false;
}

// Expects a voice that already has its slot. The asset may be null, in which case the loop points
// become 0.
void Audio_SetupNoise(AudioNoise* voice, const AudioPlayConfig* config) {
    AudioSound* asset = config->asset;
    voice->stopping = 0;
    voice->voiceId = Audio_NextVoiceId();
    voice->assetId = static_cast<uint32_t>(config->assetId);
    voice->priority = config->priority;
    // A queue does not loop, whatever the configuration asks for.
    voice->loop = asset && asset->isQueue ? 0 : config->loop;
    // A duration of 0 sets the gain at once and takes the fader out of the active list, so a fade
    // left from earlier use of the record cannot go on.
    GainFader_Set(&voice->gain, config->gain, 0.0f);
    voice->startOffset = config->startOffset;
    voice->pitch = config->pitch;
    voice->listenerMask = config->listenerMask;
    voice->emitter = config->emitter;
    voice->loopStart = asset ? asset->loopStart : 0.0;
    voice->loopEnd = asset ? asset->loopEnd : 0.0;
    // Being in the emitter's list is what lets a later bus change on the emitter reach this
    // voice's source.
    if (config->kind == kPlayEmitter && voice->emitter) AudioEmitter_AddVoice(voice->emitter, voice);
    // Must come last: the gain, pitch, offset and bus helpers it calls read the voice fields
    // filled in above.
    ConfigureSource(voice, config);
}

void ConfigureSource(AudioNoise* voice, const AudioPlayConfig* config) {
    const char* fn = "ConfigureSource";
    uint32_t s = AudioNoise_Source(voice);
    AudioSound* asset = config->asset;
    bool notify = false;
    if (asset && AudioSound_IsCompressed(asset)) {
        zbalSourcei(s, kZbalSourceType, kZbalStreaming);
        AUDIO_CHECK("Setting source type", fn);
        // The source itself does not loop a compressed sound; looping and loop points go to the
        // decoder as messages. Buffer 0 detaches whatever the source held before.
        zbalSourcei(s, kZbalLooping, 0);
        AUDIO_CHECK("Setting source loop state", fn);
        zbalSourcei(s, kZbalBuffer, 0);
        AUDIO_CHECK("Setting source buffer", fn);
    } else if (asset && asset->isQueue) {
        zbalSourcei(s, kZbalSourceType, kZbalStreaming);
        AUDIO_CHECK("Setting source type", fn);
        // Only queues ask for buffer notifications.
        notify = true;
    } else {
        zbalSourcei(s, kZbalSourceType, kZbalStatic);
        AUDIO_CHECK("Setting source type", fn);
        // A missing asset, or one without a device buffer, leaves the source with buffer 0 instead
        // of one from an earlier play.
        zbalSourcei(s, kZbalBuffer, asset && asset->deviceBuffer > 0 ? asset->deviceBuffer : 0);
        AUDIO_CHECK("Setting source buffer", fn);
        zbalSourcef(s, kZbalSecOffset, Audio_GetNoiseOffset(voice));
        AUDIO_CHECK("Setting source offset", fn);
        zbalSourcei(s, kZbalLooping, config->loop);
        AUDIO_CHECK("Setting source loop state", fn);
        zbalSourceLoopPoint(s, kZbalLoopStartSeconds, static_cast<float>(voice->loopStart));
        AUDIO_CHECK("Setting source loop start", fn);
        zbalSourceLoopPoint(s, kZbalLoopEndSeconds, static_cast<float>(voice->loopEnd));
        AUDIO_CHECK("Setting source loop end", fn);
    }
    // Written for every kind of sound, so that a source last used by a queue does not keep its
    // notifications on.
    zbalSourcei(s, kZbalNotify, notify ? 1 : 0);
    AUDIO_CHECK("Setting buffer notifications", fn);
    zbalSourcef(s, kZbalGain, Audio_GetNoiseGain(voice));
    AUDIO_CHECK("Setting source gain", fn);
    zbalSourcef(s, kZbalPitch, Audio_GetNoisePitch(voice));
    AUDIO_CHECK("Setting source pitch", fn);
    zbalSourcePointer(s, kZbalSourceBus, Audio_GetNoiseBus(voice));
    AUDIO_CHECK("Setting source bus", fn);
    zbalSetPlayListenerMask(voice->listenerMask);

    float maxDistance, x, y, z, vx = 0, vy = 0, vz = 0, reference, rolloff;
    // With a position of zero relative to the listener, the voice stays on it wherever it moves.
    // The early return leaves reference distance, rolloff and distance model as the source had
    // them.
    if (config->kind == kPlayPlain) {
        zbalSourcef(s, kZbalMaxDistance, kPlainMaxDistance);
        AUDIO_CHECK("Setting source max distance", fn);
        zbalSourcei(s, kZbalSourceRelative, 1);
        AUDIO_CHECK("Setting source relativity", fn);
        zbalSource3f(s, kZbalPosition, 0, 0, 0);
        AUDIO_CHECK("Setting source position", fn);
        zbalSource3f(s, kZbalVelocity, 0, 0, 0);
        AUDIO_CHECK("Setting source velocity", fn);
        return;
    }
    // A positioned play has no velocity of its own, so the zeros from the declaration are sent.
    if (config->kind == kPlayPosition) {
        maxDistance = config->maxDistance;
        x = config->x, y = config->y, z = config->z;
        reference = config->referenceDistance;
        rolloff = config->falloffFactor;
    } else if (config->kind == kPlayEmitter && voice->emitter) {
        // Position and falloff come from the emitter as it is now; those in the configuration are
        // not used for this kind.
        const AudioEmitter* e = voice->emitter;
        maxDistance = e->maxDistance;
        x = e->position[0], y = e->position[1], z = e->position[2];
        vx = e->velocity[0], vy = e->velocity[1], vz = e->velocity[2];
        reference = e->referenceDistance;
        rolloff = e->falloffFactor;
    } else {
        // Reached by an emitter play without an emitter, which AudioPlayConfig_Check rejects, or
        // by an unknown kind. Gain, pitch and bus are set by then, but the position is not.
        return;
    }
    zbalSourcef(s, kZbalMaxDistance, maxDistance);
    AUDIO_CHECK("Setting source max distance", fn);
    // Has to be written, because a plain voice that used this source before left it relative to
    // the listener.
    zbalSourcei(s, kZbalSourceRelative, 0);
    AUDIO_CHECK("Setting source relativity", fn);
    zbalSource3f(s, kZbalPosition, x, y, z);
    AUDIO_CHECK("Setting source position", fn);
    zbalSource3f(s, kZbalVelocity, vx, vy, vz);
    AUDIO_CHECK("Setting source velocity", fn);
    zbalSourcef(s, kZbalReferenceDistance, reference);
    AUDIO_CHECK("Setting source reference distance", fn);
    zbalSourcef(s, kZbalRolloffFactor, rolloff);
    AUDIO_CHECK("Setting source rolloff factor", fn);
    // The falloff model must be 0 to 8, the indices of the table's nine entries; 3, for example,
    // selects kZbalLinearDistance.
    zbalSourcei(s, kZbalDistanceModel, kDistanceModels[Audio_GetFalloffModel()]);
    AUDIO_CHECK("Setting source distance model", fn);
}

// Absent parts count as 1 and the product is not limited. A voice at 0.5, an asset at 0.8, an
// emitter at 0.5 and a group at 1 give 0.2. Faders add their last updated value, so a fade on the
// asset or the group shows here too.
float Audio_GetNoiseGain(const AudioNoise* voice) {
    AudioSound* asset = Audio_GetAsset(static_cast<int32_t>(voice->assetId));
    float gain = GainFader_Get(&voice->gain);
    if (asset) gain *= GainFader_Get(&asset->gain);
    if (voice->emitter) gain *= voice->emitter->gain;
    if (asset)
        if (AudioGroup* group = AudioGroup_Find(asset->groupId)) gain *= GainFader_Get(&group->gain);
    return gain;
}

// An asset pitch of 2 and a voice pitch of 3 make 6, which a compressed voice has cut to 4 and
// another voice keeps. The voice's own pitch field is not changed by the clipping.
float Audio_GetNoisePitch(const AudioNoise* voice) {
    AudioSound* asset = Audio_GetAsset(static_cast<int32_t>(voice->assetId));
    float p = (asset ? asset->pitch : 1.0f) * voice->pitch * (voice->emitter ? voice->emitter->pitch : 1.0f);
    // Written so that a NaN product also ends at the minimum, since its comparison is false.
    float clipped = p > kMinPitch ? p : kMinPitch;
    float upper = voice->compressed ? kMaxCompressedPitch : kMaxPitch;
    if (clipped > upper) clipped = upper;
    if (clipped != p) {
        Audio_Log(kAudioLogWarning, "Warning: Source pitch was clipped to %f\n", clipped);
        // The note explains the upper limit only; a compressed voice clipped at the low end gets
        // just the warning.
        if (voice->compressed && clipped == kMaxCompressedPitch)
            Audio_Log(kAudioLogInfo, "Note: Compressed sounds have a lower pitch limit than uncompressed sounds\n");
    }
    return clipped;
}

float Audio_GetNoiseOffset(const AudioNoise* voice) {
    // The exact comparison works because -1 has an exact float value. Any other offset, 0
    // included, overrides the asset's.
    if (voice->startOffset != -1.0f) return voice->startOffset;
    AudioSound* asset = Audio_GetAsset(static_cast<int32_t>(voice->assetId));
    return asset ? asset->startOffset : 0.0f;
}

// May return null when there is no mixer, or when the emitter was never routed to a bus.
AudioBus* Audio_GetNoiseBus(const AudioNoise* voice) {
    if (voice->emitter) return voice->emitter->bus;
    AudioMixer* mixer = AudioMixer_Get();
    return mixer ? mixer->mainBus : nullptr;
}

// Accepts null. A voice fading out after a stop counts as unusable, so the loop getters report 0
// or false for it and the loop setters ignore it, although its fields keep their values.
bool Audio_NoiseIsUsable(const AudioNoise* voice) {
    return voice && voice->active && !voice->stopping && voice->slot != -1;
}

double Audio_GetNoiseLoopStart(const AudioNoise* voice) { return Audio_NoiseIsUsable(voice) ? voice->loopStart : 0.0; }
double Audio_GetNoiseLoopEnd(const AudioNoise* voice) { return Audio_NoiseIsUsable(voice) ? voice->loopEnd : 0.0; }
bool Audio_GetNoiseLoopState(const AudioNoise* voice) { return Audio_NoiseIsUsable(voice) && voice->loop; }

double Audio_GetNoiseEffectiveLoopEnd(const AudioNoise* voice) {
    if (!Audio_NoiseIsUsable(voice)) return 0.0;
    // A loop end of 0 means the end of the sound, so the asset's length takes its place.
    return voice->loopEnd > 0.0 ? voice->loopEnd : AssetDuration(voice);
}

// A voice's loop start is clipped as the asset's is: while the asset's length
// is not known yet (effective end -1) a start of 0 stays 0, where clipping it
// to the unknown end would give a start of -1, before the sound begins.
void SetLoopStart(AudioNoise* voice, double x) {
    if (!Audio_NoiseIsUsable(voice)) return;
    double v = Audio_ClipLoopStart(x, Audio_GetNoiseEffectiveLoopEnd(voice));
    // The clipped value is stored before it is sent on, so the getters and the decoder or source
    // agree.
    voice->loopStart = v;
    if (voice->compressed) return PostMessage(voice, MsgLoopStart, v, 0);
    zbalSourceLoopPoint(AudioNoise_Source(voice), kZbalLoopStartSeconds, static_cast<float>(v));
    AUDIO_CHECK("Setting source loop start", "SetLoopStart");
}

void SetLoopEnd(AudioNoise* voice, double x) {
    if (!Audio_NoiseIsUsable(voice)) return;
    double duration = Audio_GetAsset(static_cast<int32_t>(voice->assetId)) ? AssetDuration(voice) : 0.0;
    // The end is clipped against the current start, and SetLoopStart clips against the current
    // end, so the order of the two calls can change the result when both move.
    double v = Audio_ClipLoopEnd(x, voice->loopStart, duration);
    voice->loopEnd = v;
    if (voice->compressed) return PostMessage(voice, MsgLoopEnd, v, 0);
    zbalSourceLoopPoint(AudioNoise_Source(voice), kZbalLoopEndSeconds, static_cast<float>(v));
    AUDIO_CHECK("Setting source loop end", "SetLoopEnd");
}

void SetLoopState(AudioNoise* voice, bool loop) {
    if (!Audio_NoiseIsUsable(voice)) return;
    voice->loop = loop ? 1 : 0;
    // The flag carries the new state here; the 0.0 for seconds is not used by this kind of
    // message.
    if (voice->compressed) return PostMessage(voice, MsgLooping, 0.0, voice->loop);
    zbalSourcei(AudioNoise_Source(voice), kZbalLooping, voice->loop);
    AUDIO_CHECK("Setting source loop state", "SetLoopState");
}

// A fade changes just the fader and leaves the source's gain untouched in this call. An immediate
// change is stored even for an unusable voice, but written to the source only for a usable one.
void Audio_SetNoiseGain(AudioNoise* voice, float gain, int32_t milliseconds) {
    if (milliseconds != 0) {
        GainFader_Set(&voice->gain, gain, static_cast<float>(milliseconds));
        return;
    }
    GainFader_Set(&voice->gain, gain, 0.0f);
    if (Audio_NoiseIsUsable(voice)) {
        // Sends the full product with asset, emitter and group, since the source has a single gain
        // and the bare value would drop the others.
        zbalSourcef(AudioNoise_Source(voice), kZbalGain, Audio_GetNoiseGain(voice));
        AUDIO_CHECK("Setting source gain", "setGainForNoiseImmediate");
    }
}
