// Voices: choosing one for a new sound (a free one, a new one, or the one of
// lowest priority), starting it on one of three paths (play queue, decoder
// engine, device buffer), and stopping, pausing and resuming voices.
#include <float.h>

#include "runner/audio/AudioPlayParams.h"
#include "runner/audio/zbal/AudioGroup.h"
#include "runner/audio/zbal/AudioMain.h"
#include "runner/audio/zbal/AudioNoise.h"
#include "runner/audio/zbal/AudioSound.h"
#include "runner/audio/zbal/DecoderEngine.h"
#include "runner/audio/zbal/PlaybackEndTracker.h"
#include "runner/audio/zbal/ZBOpenAL/AL.h"

namespace {

// The state is preset to 0 in case the query writes nothing. The check carries the label of the
// playing test even when the pause test made the call.
int32_t SourceState(const AudioNoise* voice) {
    int32_t state = 0;
    zbalGetSourcei(AudioNoise_Source(voice), kZbalSourceState, &state);
    AUDIO_CHECK("Getting source state", "Audio_NoiseIsPlaying");
    return state;
}

// Runs the action on every voice of the asset id, or on the live voice of a voice id.
template <typename Action>
bool ForVoices(int32_t id, Action action) {
    // Ids below kVoiceIdBase name assets and may match several voices; the rest name one voice.
    // The action runs inside the loop over the voice list, so it must not add or remove voices.
    if (id < kVoiceIdBase) {
        for (AudioNoise* voice : Audio_Voices())
            if (voice->assetId == static_cast<uint32_t>(id)) action(voice);
        // True even if no voice matched: pausing an asset that is not sounding is a success, while
        // an unknown voice id is not.
        return true;
    }
    AudioNoise* voice = Audio_FindNoise(id);
    if (!voice) return false;
    action(voice);
    return true;
}

ZBALStatus NullOut() { return ZBAL_ReportError(kZBALNullParameter, "A given parameter was nullptr\n"); }
ZBALStatus NoVoice() {
    return ZBAL_ReportError(kZBALNoSuchVoice, "Index did not map to an existing sound instance\n");
}

}  // namespace

// Playing here means occupied: paused and pending sources count too. Null is accepted, so the
// result of a lookup can be passed straight in.
bool Audio_NoiseIsPlaying(const AudioNoise* voice) {
    if (!voice || !voice->active) return false;
    int32_t state = SourceState(voice);
    return state == kZbalPlaying || state == kZbalPaused || state == kZbalPending;
}

bool Audio_NoiseIsPaused(const AudioNoise* voice) {
    if (!voice || !voice->active) return false;
    int32_t state = SourceState(voice);
    if (state == kZbalPaused) return true;
    // A pending source has not reached its new state yet, so the state it is heading for decides:
    // pending towards paused already counts as paused.
    if (state != kZbalPending) return false;
    int32_t pending = 0;
    zbalGetSourcei(AudioNoise_Source(voice), kZbalPendingState, &pending);
    AUDIO_CHECK("Getting source pending state", "Audio_NoiseIsPaused");
    return pending == kZbalPaused;
}

// Tries in order the queue's own voice, a free voice in slot order, a new voice while under the
// limit, and last the voice of lowest priority. Null means the sound cannot be played. A voice
// taken from another sound has already been cut when this returns.
AudioNoise* Audio_GetSoundSourceToPlay(int32_t assetId, float priority) {
    std::vector<AudioNoise*>& voices = Audio_Voices();
    size_t size = voices.size();
    AudioSound* asset = Audio_GetAsset(assetId);
    if (!asset) return nullptr;
    bool compressed = AudioSound_IsCompressed(asset);
    if (asset->isQueue) {
        // ZBAL_QueueBuffer reserves a voice and puts the chunks on its source before the queue is
        // played. Playing the queue must find that same record, as any other source would lack the
        // chunks.
        if (AudioNoise* voice = Audio_FindNoiseForAsset(assetId)) {
            if (Audio_NoiseIsPlaying(voice)) {
                Audio_Log(kAudioLogError, "Error: Can only play one instance of each audio queue\n");
                return nullptr;
            }
            return voice;
        }
    }
    for (AudioNoise* voice : voices) {
        // A reserved queue voice is not active before its play, yet its source holds chunks.
        // Without this test another sound would take it as free.
        if (Audio_IsQueueId(voice->assetId)) {
            int32_t queued = -1;
            zbalGetSourcei(AudioNoise_Source(voice), kZbalBuffersQueued, &queued);
            AUDIO_CHECK("Getting buffers queued", "Audio_GetSoundSourceToPlay");
            if (queued > 0) continue;
        }
        // A voice that is fading out still sounds, so it does not count as free.
        if (!voice->active && !voice->stopping) return voice;
    }
    if (static_cast<int32_t>(size) < Audio_GetNumVoices()) {
        AudioNoise* voice = Audio_New<AudioNoise>();
        AudioNoise_Init(voice);
        // The slot equals the index in the list: with 5 voices present, the new one gets slot 5.
        // The playback end tracker is keyed by it.
        voice->slot = static_cast<int32_t>(size);
        voices.push_back(voice);
        return voice;
    }
    if (size == 0) return nullptr;
    AudioNoise* candidate = nullptr;
    // The bound sinks with each find and the comparison is strict. For a new priority of 5 against
    // voices of 3, 1, 5 and 1, it goes from 5 to 3 to 1 and the second voice is taken; an equal
    // priority is never displaced.
    float bound = priority;
    for (AudioNoise* voice : voices) {
        // A voice marked compressed can be taken only by another compressed sound.
        if (bound > voice->priority && (!voice->compressed || compressed)) {
            candidate = voice;
            bound = voice->priority;
        }
    }
    if (!candidate) return nullptr;
    // Immediate, because the caller sets the voice up for its new sound right away and cannot wait
    // for a fade.
    Audio_StopSoundNoise(candidate, true);
    return candidate;
}

// Puts the source in motion and marks the voice active only if one of the paths applied.
// Audio_SetupNoise must have run on the voice before.
bool Audio_StartSoundNoise(AudioSound* asset, AudioNoise* voice) {
    uint32_t source = AudioNoise_Source(voice);
    bool started = false;
    if (asset->isQueue) {
        int32_t queued = 0, processed = 0;
        zbalGetSourcei(source, kZbalBuffersQueued, &queued);
        zbalGetSourcei(source, kZbalBuffersProcessed, &processed);
        // Played chunks still count as queued until they are taken off. With 3 queued and 1
        // processed, 2 are left to play; with 3 and 3 there is nothing to start.
        if (queued - processed > 0) {
            // This call names no source, so it stands directly before the play it is meant for.
            zbalSetPlayListenerMask(voice->listenerMask);
            zbalSourcePlay(source);
            AUDIO_CHECK("Playing source", "Audio_StartSoundNoise");
            started = true;
        } else {
            Audio_Log(kAudioLogError, "Error: Audio queue has no queued buffers\n");
        }
    } else if (AudioSound_IsCompressed(asset)) {
        DecoderEngine_AddTask(DecodingTask_Create(asset, voice));
        zbalSourcePlay(source);
        AUDIO_CHECK("Playing source", "Audio_StartSoundNoise");
        started = true;
    } else if (asset->deviceBuffer > 0) {
        zbalBufferName(static_cast<uint32_t>(asset->deviceBuffer), asset->name.c_str());
        AUDIO_CHECK("Setting source buffer name", "Audio_StartSoundNoise");
        zbalSourcePlay(source);
        AUDIO_CHECK("Playing source", "Audio_StartSoundNoise");
        started = true;
    }
    if (started) {
        voice->compressed = AudioSound_IsCompressed(asset) ? 1 : 0;
        voice->active = 1;
    } else if (voice->emitter) {
        // The voice was attached during setup but will not sound, so the emitter must not keep a
        // pointer to it.
        AudioEmitter_RemoveVoice(voice->emitter, voice);
        voice->emitter = nullptr;
    }
    return started;
}

// Returns the voice id, or -1 for a refused configuration, no available voice or a failed start.
int32_t Audio_StartPlay(const AudioPlayConfig* config) {
    if (AudioPlayConfig_Check(config)) return -1;
    AudioNoise* voice = Audio_GetSoundSourceToPlay(config->assetId, config->priority);
    if (!voice) return -1;
    // The source's pitch is limited by the kind of sound (a decoder-fed one to
    // four times its rate), so the voice takes the new sound's kind before its
    // source is configured, not the kind of the sound it played last.
    voice->compressed = AudioSound_IsCompressed(config->asset) ? 1 : 0;
    Audio_SetupNoise(voice, config);
    if (!Audio_StartSoundNoise(config->asset, voice)) return -1;
    // Queues stay out of the end tracker, and Audio_StopSoundNoise likewise marks only other
    // sounds as stopped.
    if (!config->asset->isQueue)
        PlaybackEndTracker_Register(voice->slot, static_cast<int32_t>(voice->voiceId), config->assetId);
    return static_cast<int32_t>(voice->voiceId);
}

// Makes the voice free for the next sound without touching its source. The asset id stays, which
// is how a queue still recognises its voice until another sound takes it.
void Audio_ReleaseNoise(AudioNoise* voice) {
    voice->active = 0;
    voice->stopping = 0;
    if (voice->emitter) {
        AudioEmitter_RemoveVoice(voice->emitter, voice);
        voice->emitter = nullptr;
    }
}

// Without immediate the source may fade, and the voice stays taken until the fade is over. With
// it, the voice is free on return.
void Audio_StopSoundNoise(AudioNoise* voice, bool immediate) {
    if (!voice) return;
    bool queue = Audio_IsQueueId(voice->assetId);
    // An inactive queue voice goes on, since its source may hold chunks that were never played.
    if (!voice->active && !queue) return;
    // A second soft stop leaves a running fade alone; an immediate one cuts it short.
    if (voice->stopping && !immediate) return;
    uint32_t source = AudioNoise_Source(voice);
    // The tracker and the decoder are told once, at the first stop. Cutting a fade later must not
    // tell them again.
    if (!voice->stopping) {
        if (!queue) PlaybackEndTracker_MarkStopped(voice->slot);
        if (voice->compressed) {
            DecoderMessage message;
            message.kind = MsgStop;
            message.value.seconds = 0.0;
            DecoderEngine_PostMessage(static_cast<int32_t>(voice->voiceId), message);
        }
    }
    if (immediate) {
        zbalSourceForceStop(source);
        AUDIO_CHECK("Stopping source", "Audio_StopSoundNoise");
        Audio_ReleaseNoise(voice);
        return;
    }
    bool stopped = false;
    zbalSourceStop(source, &stopped);
    AUDIO_CHECK("Fading source", "Audio_StopSoundNoise");
    // The source reports whether it ended at once; if not, it is fading.
    if (stopped) {
        Audio_ReleaseNoise(voice);
    } else {
        voice->stopping = 1;
        // Active stays set during the fade. The lowest finite priority makes this voice the first
        // choice when a new sound has to displace one.
        voice->priority = -FLT_MAX;
    }
}

// Fading voices are left alone, so a pause does not hold up a stop. The voice must not be null.
void Audio_PauseSoundNoise(AudioNoise* voice) {
    if (!voice->active || voice->stopping) return;
    zbalSourcePause(AudioNoise_Source(voice));
    AUDIO_CHECK("Pausing source", "Audio_PauseSoundNoise");
}

void Audio_ResumeSoundNoise(AudioNoise* voice) {
    if (!voice->active || voice->stopping) return;
    // Set again before the play, as on the queue path of the first start.
    zbalSetPlayListenerMask(voice->listenerMask);
    zbalSourcePlay(AudioNoise_Source(voice));
    AUDIO_CHECK("Playing source", "Audio_ResumeSoundNoise");
}

// ---- entry points ----

ZBALStatus ZBAL_AudioPlay(const AudioPlayParams* params, uint32_t* voiceId) {
    if (!params || !voiceId) return NullOut();
    AudioPlayConfig config;
    AudioPlayConfig_FromParams(&config, params);
    *voiceId = static_cast<uint32_t>(Audio_StartPlay(&config));
    // The status covers only the parameters. A sound that did not start shows as a voice id of
    // 4294967295, which is -1 converted to unsigned.
    return kZBALOk;
}

ZBALStatus ZBAL_AudioStop(int32_t id) {
    // The result is dropped on purpose of the contract: stopping a voice that is already gone
    // succeeds, unlike pausing it.
    ForVoices(id, [](AudioNoise* voice) { Audio_StopSoundNoise(voice, false); });
    return kZBALOk;
}

ZBALStatus ZBAL_AudioStopAll(bool immediate) {
    for (AudioNoise* voice : Audio_Voices()) Audio_StopSoundNoise(voice, immediate);
    return kZBALOk;
}

ZBALStatus ZBAL_AudioPause(int32_t id) {
    return ForVoices(id, Audio_PauseSoundNoise) ? kZBALOk : NoVoice();
}

ZBALStatus ZBAL_AudioPauseAll() {
    // Sync groups are paused through the decoder engine, apart from the loop over the voices.
    DecoderEngine_PauseSyncGroups();
    for (AudioNoise* voice : Audio_Voices())
        if (voice->active) Audio_PauseSoundNoise(voice);
    return kZBALOk;
}

ZBALStatus ZBAL_AudioResume(int32_t id) {
    return ForVoices(id, Audio_ResumeSoundNoise) ? kZBALOk : NoVoice();
}

ZBALStatus ZBAL_AudioResumeAll() {
    DecoderEngine_ResumeSyncGroups();
    for (AudioNoise* voice : Audio_Voices())
        if (voice->active) Audio_ResumeSoundNoise(voice);
    return kZBALOk;
}

ZBALStatus ZBAL_AudioIsPlaying(int32_t id, bool* out) {
    if (!out) return NullOut();
    *out = false;
    // For an asset id, voices that are fading out do not count. For a voice id they do, as long as
    // the source still plays, and an unknown voice gives false rather than an error.
    if (id < kVoiceIdBase) {
        for (AudioNoise* voice : Audio_Voices())
            if (voice->assetId == static_cast<uint32_t>(id) && !voice->stopping && Audio_NoiseIsPlaying(voice))
                *out = true;
        return kZBALOk;
    }
    *out = Audio_NoiseIsPlaying(Audio_FindNoise(id));
    return kZBALOk;
}

ZBALStatus ZBAL_AudioIsPaused(int32_t id, bool* out) {
    if (!out) return NullOut();
    *out = false;
    if (id < kVoiceIdBase) {
        for (AudioNoise* voice : Audio_Voices())
            if (voice->assetId == static_cast<uint32_t>(id) && !voice->stopping && Audio_NoiseIsPaused(voice))
                *out = true;
        return kZBALOk;
    }
    AudioNoise* voice = Audio_FindNoise(id);
    // Unlike the playing query, an unknown voice is an error here, with the output already set to
    // false.
    if (!voice) return NoVoice();
    *out = Audio_NoiseIsPaused(voice);
    return kZBALOk;
}

// For an asset id this asks whether the asset is present, sounding or not; for a voice id, whether
// that voice is still playing, paused or pending.
ZBALStatus ZBAL_AudioExists(int32_t id, bool* out) {
    if (!out) return NullOut();
    *out = id < kVoiceIdBase ? Audio_GetAsset(id) != nullptr : Audio_NoiseIsPlaying(Audio_FindNoise(id));
    return kZBALOk;
}

// ---- what audio groups need of voices ----

bool Audio_GroupIsSilent(int32_t id) {
    for (AudioNoise* voice : Audio_Voices()) {
        // A fading voice is still active, so a group can remain not silent for a while after
        // ZBAL_GroupStopAll.
        if (!voice->active) continue;
        AudioSound* asset = Audio_GetAsset(static_cast<int32_t>(voice->assetId));
        if (asset && asset->groupId == id) return false;
    }
    return true;
}

ZBALStatus ZBAL_GroupStopAll(int32_t id) {
    for (AudioNoise* voice : Audio_Voices()) {
        AudioSound* asset = Audio_GetAsset(static_cast<int32_t>(voice->assetId));
        // The asset may be gone while a voice still carries its id, hence the null test before the
        // group is read.
        if (voice->active && asset && asset->groupId == id) Audio_StopSoundNoise(voice, false);
    }
    return kZBALOk;
}
