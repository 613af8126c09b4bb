// Sounds made at run time: buffer sounds over a caller's PCM bytes, play
// queues that play a chain of buffer sounds on one voice and report each one
// back once played, and streams of Ogg Vorbis files.
#include <deque>

#include "runner/audio/zbal/AudioFormat.h"
#include "runner/audio/zbal/AudioMain.h"
#include "runner/audio/zbal/AudioNoise.h"
#include "runner/audio/zbal/AudioSound.h"
#include "runner/audio/zbal/ZBOpenAL/AL.h"
#include "runner/audio/zbal/ZBOpenAL/ALtypes.h"

namespace {

constexpr float kQueuePriority = 10.0f;

std::vector<AudioQueueEvent> g_queueEvents;

ZBALStatus NullOut() { return ZBAL_ReportError(kZBALNullParameter, "A given parameter was nullptr\n"); }

void DeleteFromTable(int32_t table, int32_t slot) {
    std::vector<AudioSound*>& list = Audio_AssetTable(table);
    GainFader_Unregister(&list[slot]->gain);
    Audio_Delete(list[slot]);
    list[slot] = nullptr;
}

void StopVoicesOf(int32_t id) {
    for (AudioNoise* voice : Audio_Voices())
        if (voice->assetId == static_cast<uint32_t>(id)) Audio_StopSoundNoise(voice, true);
}

AudioSound* FindQueue(int32_t id) {
    return Audio_IsQueueId(id) ? Audio_GetAsset(id) : nullptr;
}

// The voice reserved for the queue while it still plays the queue. Once the
// queue has played out, the tick frees that voice and the next sound may take
// it; the record then plays that sound, and the queue must reserve a voice
// again rather than queue its chunks on that sound's source or stop it.
AudioNoise* QueueVoice(AudioSound* queue, int32_t queueId) {
    if (queue->queueVoice && queue->queueVoice->assetId != static_cast<uint32_t>(queueId))
        queue->queueVoice = nullptr;
    return queue->queueVoice;
}

}  // namespace

ZBALStatus ZBAL_BufferSoundCreate(const void* bytes, int32_t bufferId, int32_t format, int32_t sampleRate,
                                  int32_t offset, int32_t length, int32_t layout, int32_t* id) {
    if (!id) return NullOut();
    AudioSound* sound = Audio_New<AudioSound>();
    GainFader_Init(&sound->gain, 1.0f);
    int32_t slot = Audio_TakeAssetSlot(kTableBufferSounds, sound);
    int32_t soundId = kBufferSoundIdBase + slot;
    uint32_t buffer = 0;
    zbalGenBuffers(1, &buffer);
    if (AUDIO_CHECK("Generating buffer", "ZBAL_BufferSoundCreate") != kZbalNoError) {
        DeleteFromTable(kTableBufferSounds, slot);
        return ZBAL_ReportError(kZBALFailed, "Failed to generate an audio buffer for a buffer sound\n");
    }
    bool stereo = layout == 1;
    int32_t bytesPerSample = format == 1 ? 1 : 2;
    int32_t code = format == 1 ? (stereo ? Stereo8 : Mono8) : (stereo ? Stereo16 : Mono16);
    const uint8_t* start = bytes ? static_cast<const uint8_t*>(bytes) + offset : nullptr;
    zbalBufferData(buffer, code, start, length, sampleRate);
    if (AUDIO_CHECK("Buffering data", "ZBAL_BufferSoundCreate") != kZbalNoError) {
        // The device buffer was made for this sound alone: it goes with the record.
        zbalDeleteBuffers(1, &buffer);
        DeleteFromTable(kTableBufferSounds, slot);
        return ZBAL_ReportError(kZBALFailed, "Failed to buffer the given data\n");
    }
    int32_t channels = stereo ? 2 : 1;
    sound->deviceBuffer = static_cast<int32_t>(buffer);
    sound->channels = channels;
    sound->sampleRate = sampleRate;
    int64_t frames = length / (bytesPerSample * channels);
    sound->duration = sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0;
    sound->bufferId = bufferId;
    char name[32];
    snprintf(name, sizeof(name), "buffer sound: %d", soundId);
    sound->name = name;
    *id = soundId;
    return kZBALOk;
}

ZBALStatus ZBAL_BufferSoundFree(int32_t id, int32_t* bufferId) {
    if (!bufferId) return NullOut();
    AudioSound* sound = id >= kBufferSoundIdBase && id < kQueueIdBase ? Audio_GetAsset(id) : nullptr;
    if (!sound) return ZBAL_ReportError(kZBALNoSuchIndex, "Index did not map to an existing buffer sound\n");
    StopVoicesOf(id);
    *bufferId = sound->bufferId;
    // The device buffer goes with the record: it was made for this sound
    // alone, and left behind it would keep pointing at the caller's bytes
    // after the caller may have deleted them.
    FreeALBuffer(sound);
    DeleteFromTable(kTableBufferSounds, id - kBufferSoundIdBase);
    return kZBALOk;
}

ZBALStatus ZBAL_QueueCreate(int32_t format, int32_t sampleRate, int32_t layout, int32_t events, uint32_t* id) {
    if (!id) return NullOut();
    AudioSound* queue = Audio_New<AudioSound>();
    GainFader_Init(&queue->gain, 1.0f);
    int32_t slot = Audio_TakeAssetSlot(kTableQueues, queue);
    queue->deviceBuffer = -1;
    queue->channels = 1;
    queue->sampleRate = sampleRate;
    queue->queueFormat = format;
    queue->queueLayout = layout;
    queue->isQueue = true;
    queue->queueEvents = events != 0;
    *id = static_cast<uint32_t>(kQueueIdBase + slot);
    Audio_Log(kAudioLogDetail, "create queue %d\n", kQueueIdBase + slot);
    return kZBALOk;
}

ZBALStatus ZBAL_QueueBuffer(int32_t queueId, const void* bytes, int32_t bufferId, int32_t offset, int32_t length,
                            int32_t* voiceId) {
    if (!voiceId) return NullOut();
    AudioSound* queue = FindQueue(queueId);
    if (!queue) return ZBAL_ReportError(kZBALNoSuchIndex, "Index did not map to an existing audio queue\n");
    int32_t soundId = -1;
    if (ZBAL_BufferSoundCreate(bytes, bufferId, queue->queueFormat, queue->sampleRate, offset, length,
                               queue->queueLayout, &soundId) != kZBALOk)
        return ZBAL_ReportError(kZBALFailed, "Failed to create a buffer sound from a given buffer\n");
    AudioNoise* reserved = QueueVoice(queue, queueId);
    if (!reserved || reserved->stopping) {
        // A queue still fading out from a stop is cut now and takes its own
        // voice again. A second voice for it would leave two records of the
        // queue, and once the fade ends the old one, first in slot order and
        // with nothing queued, is the one a play of the queue finds: the
        // queue would never sound again. What the cut voice held is reported
        // at the next tick like any played chunk.
        if (reserved) Audio_StopSoundNoise(reserved, true);
        AudioPlayConfig config;
        AudioPlayConfig_Init(&config, queueId, kQueuePriority, false);
        AudioNoise* voice = Audio_GetSoundSourceToPlay(queueId, kQueuePriority);
        if (!voice) {
            // The chunk never reaches the queue and the front end does not
            // count it against the caller's buffer: the buffer sound just
            // made over those bytes goes again, so none is left over them.
            int32_t ignored = 0;
            ZBAL_BufferSoundFree(soundId, &ignored);
            return ZBAL_ReportError(kZBALFailed, "Failed to reserve a voice for an audio queue\n");
        }
        Audio_SetupNoise(voice, &config);
        queue->queueVoice = voice;
    }
    uint32_t source = AudioNoise_Source(queue->queueVoice);
    uint32_t buffer = static_cast<uint32_t>(Audio_GetAsset(soundId)->deviceBuffer);
    zbalSourceQueueBuffers(source, 1, &buffer);
    AUDIO_CHECK("Queueing source buffer", "ZBAL_QueueBuffer");
    // A source that has played out is left with no type; as a streaming one it
    // hands back every chunk it is done with (on freeing the queue, every
    // chunk it holds), and each is reported, also when the queue's voice is
    // not started again before the queue is freed.
    zbalSourcei(source, kZbalSourceType, kZbalStreaming);
    AUDIO_CHECK("Setting source type", "ZBAL_QueueBuffer");
    zbalSourcei(source, kZbalLooping, 0);
    AUDIO_CHECK("Setting source loop state", "ZBAL_QueueBuffer");
    *voiceId = static_cast<int32_t>(queue->queueVoice->voiceId);
    return kZBALOk;
}

void Audio_ProcessQueue(AudioNoise* voice, int32_t queueId, bool freeing) {
    if (!voice) return;
    AudioSound* asset = Audio_GetAsset(static_cast<int32_t>(voice->assetId));
    bool events = asset && asset->queueEvents;
    std::deque<uint32_t> names;
    if (ALCcontext_struct* context = zbalGetCurrentContext()) {
        AudioMutexHold hold(&context->lock);
        auto it = context->processedNames.find(AudioNoise_Source(voice));
        if (it != context->processedNames.end()) names.swap(it->second);
    }
    const std::vector<AudioSound*>& sounds = Audio_AssetTable(kTableBufferSounds);
    for (uint32_t name : names) {
        int32_t bufferId = -1;
        for (size_t i = 0; i < sounds.size(); ++i) {
            if (!sounds[i] || sounds[i]->deviceBuffer != static_cast<int32_t>(name)) continue;
            ZBAL_BufferSoundFree(kBufferSoundIdBase + static_cast<int32_t>(i), &bufferId);
            break;
        }
        if (Audio_IsQueueId(voice->assetId) && events)
            g_queueEvents.push_back({queueId, bufferId, static_cast<uint8_t>(freeing ? 1 : 0)});
    }
}

ZBALStatus ZBAL_QueueFree(int32_t queueId) {
    AudioSound* queue = FindQueue(queueId);
    if (!queue) return ZBAL_ReportError(kZBALNoSuchIndex, "Index did not map to an existing audio queue\n");
    if (AudioNoise* voice = QueueVoice(queue, queueId)) {
        uint32_t source = AudioNoise_Source(voice);
        zbalSourcePlay(source);
        AUDIO_CHECK("Playing source", "ZBAL_QueueFree");
        zbalSourceForceStop(source);
        AUDIO_CHECK("Stopping source", "ZBAL_QueueFree");
        Audio_ProcessQueue(voice, queueId, true);
        Audio_StopSoundNoise(voice, true);
    }
    DeleteFromTable(kTableQueues, queueId - kQueueIdBase);
    return kZBALOk;
}

ZBALStatus ZBAL_QueueGetNumBuffers(int32_t id, int32_t* out) {
    if (!out) return NullOut();
    if (!Audio_GetAsset(id)) return ZBAL_ReportError(kZBALNoSuchIndex, "Index did not map to an existing audio queue\n");
    *out = 0;
    if (AudioNoise* voice = Audio_FindNoiseForAsset(id)) {
        zbalGetSourcei(AudioNoise_Source(voice), kZbalBuffersQueued, out);
        AUDIO_CHECK("Getting source buffers queued", "ZBAL_QueueGetNumBuffers");
    }
    return kZBALOk;
}

ZBALStatus ZBAL_GetNumQueueEvents(int32_t* out) {
    if (!out) return NullOut();
    *out = static_cast<int32_t>(g_queueEvents.size());
    return kZBALOk;
}

ZBALStatus ZBAL_GenerateQueueEvents(AudioQueueEvent* out) {
    if (!out) return NullOut();
    for (const AudioQueueEvent& event : g_queueEvents) *out++ = event;
    g_queueEvents.clear();
    return kZBALOk;
}

void Audio_ClearQueueEvents() { g_queueEvents.clear(); }

ZBALStatus ZBAL_StreamCreate(const char* path, int32_t* id) {
    if (!id) return NullOut();
    AudioSound* stream = Audio_New<AudioSound>();
    GainFader_Init(&stream->gain, 1.0f);
    int32_t slot = Audio_TakeAssetSlot(kTableStreams, stream);
    stream->deviceBuffer = 0;
    stream->channels = 1;
    stream->streamed = stream->compressed = true;
    stream->name = stream->path = path ? path : "";
    AudioSound_OpenStream(stream);
    *id = kStreamIdBase + slot;
    return kZBALOk;
}

ZBALStatus ZBAL_StreamFree(int32_t id) {
    AudioSound* stream = id >= kStreamIdBase && id < kVoiceIdBase ? Audio_GetAsset(id) : nullptr;
    if (!stream) return ZBAL_ReportError(kZBALNoSuchIndex, "Index did not map to an existing audio stream\n");
    StopVoicesOf(id);
    DeleteFromTable(kTableStreams, id - kStreamIdBase);
    return kZBALOk;
}
