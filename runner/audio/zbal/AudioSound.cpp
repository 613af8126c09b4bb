/*
 * Implements the calls that create sound assets and that read or change assets and playing voices.
 * One integer id serves both: values below kVoiceIdBase are looked up as assets, the rest as
 * voices, and results go out through pointers while the return value is a status. ZBAL_AudioCreate
 * puts an asset in a table slot, ZBAL_AudioSetGroupData attaches its bytes, and AudioSound_Prepare
 * then makes a device buffer or keeps the compressed image for later decoding. Asset setters for
 * gain, pitch and loop points store the value first and then carry it to the voices playing that
 * asset.
 */
#include "runner/audio/zbal/AudioSound.h"

#include <float.h>
#include <string.h>

#include <string>
#include <unordered_map>

#include "runner/audio/zbal/AudioFormat.h"
#include "runner/audio/zbal/AudioGroup.h"
#include "runner/audio/zbal/AudioMain.h"
#include "runner/audio/zbal/AudioNoise.h"
#include "runner/audio/zbal/CompressedAudioStream.h"
#include "runner/audio/zbal/DecoderEngine.h"
#include "runner/audio/zbal/ZBOpenAL/AL.h"

namespace {

// The index is the asset id. A non-empty name also marks its slot as taken, even when the table
// entry is null.
std::vector<std::string> g_names;                      // parallel to table A
std::unordered_map<std::string, int32_t> g_nameIndex;  // a repeated name keeps its first index

ZBALStatus NoAsset() { return ZBAL_ReportError(kZBALNoSuchIndex, "Index did not map to an existing audio asset\n"); }
ZBALStatus NoVoice() {
    return ZBAL_ReportError(kZBALNoSuchVoice, "Index did not map to an existing sound instance\n");
}
ZBALStatus NullOut() { return ZBAL_ReportError(kZBALNullParameter, "A given parameter was nullptr\n"); }
ZBALStatus VoiceWithoutAsset() {
    return ZBAL_ReportError(kZBALFailed, "Sound instance did not map to a valid audio asset\n");
}
ZBALStatus QueueNoLoop() {
    return ZBAL_ReportError(kZBALNoSuchIndex, "Audio queues do not support looping operations\n");
}

// Negative ids pass this test too, so callers still have to check the lookup.
bool IsAssetId(int32_t id) { return id < kVoiceIdBase; }

// The asset of an asset id or of a live voice; the status when there is none.
ZBALStatus ResolveAsset(int32_t id, AudioSound** asset) {
    if (IsAssetId(id)) {
        *asset = Audio_GetAsset(id);
        return *asset ? kZBALOk : NoAsset();
    }
    AudioNoise* voice = Audio_FindNoise(id);
    if (!voice) return NoVoice();
    *asset = Audio_GetAsset(static_cast<int32_t>(voice->assetId));
    return *asset ? kZBALOk : VoiceWithoutAsset();
}

// The new pitch must already be in the asset, because each source gets what Audio_GetNoisePitch
// returns for its voice. Inactive and stopping voices are skipped.
void SetAssetPitchOnVoices(int32_t assetId) {
    for (AudioNoise* voice : Audio_Voices()) {
        if (!voice->active || voice->stopping || voice->assetId != static_cast<uint32_t>(assetId)) continue;
        zbalSourcef(AudioNoise_Source(voice), kZbalPitch, Audio_GetNoisePitch(voice));
        AUDIO_CHECK("Setting source pitch", "ZBAL_AudioSetPitch");
    }
}

// A value of the asset for an asset id, of the voice itself for a voice id.
template <typename T, typename FromAsset, typename FromVoice>
ZBALStatus GetOwnValue(int32_t id, T* out, FromAsset fromAsset, FromVoice fromVoice) {
    // The pointer is checked before the id, and on any failure the caller's value is left as it
    // was.
    if (!out) return NullOut();
    if (IsAssetId(id)) {
        AudioSound* asset = Audio_GetAsset(id);
        if (!asset) return NoAsset();
        *out = fromAsset(asset);
        return kZBALOk;
    }
    AudioNoise* voice = Audio_FindNoise(id);
    if (!voice) return NoVoice();
    *out = fromVoice(voice);
    return kZBALOk;
}

// A voice not in use reads 0.
ZBALStatus GetLoop(int32_t id, double* out, bool start) {
    // For an asset this is the stored value, not the effective one: a loop end of 0 stands for the
    // end of the sound, as in AudioSound_GetEffectiveLoopEnd.
    return GetOwnValue(id, out, [start](AudioSound* a) { return start ? a->loopStart : a->loopEnd; },
                       [start](AudioNoise* v) { return start ? Audio_GetNoiseLoopStart(v) : Audio_GetNoiseLoopEnd(v); });
}

ZBALStatus SetLoop(int32_t id, double seconds, bool start) {
    if (IsAssetId(id)) {
        AudioSound* asset = Audio_GetAsset(id);
        if (!asset) return NoAsset();
        if (asset->isQueue) return QueueNoLoop();
        // The loop end is clipped to the duration, so without a known duration every position
        // would collapse to 0.
        if (asset->duration <= 0.0)
            return ZBAL_ReportError(kZBALFailed, "Audio asset did not have a valid duration\n");
        if (start) AudioSound_SetLoopStart(asset, seconds);
        else AudioSound_SetLoopEnd(asset, seconds);
        // Voices receive the value as clipped by the asset, not the raw argument. With a duration
        // of 10, a requested end of 12 is stored as 10 and passed on as 10.
        for (AudioNoise* voice : Audio_Voices()) {
            if (voice->assetId != static_cast<uint32_t>(id)) continue;
            if (start) SetLoopStart(voice, asset->loopStart);
            else SetLoopEnd(voice, asset->loopEnd);
        }
        return kZBALOk;
    }
    AudioNoise* voice = Audio_FindNoise(id);
    if (!voice) return NoVoice();
    // The asset is needed only to turn queues away; the new loop point goes to this one voice and
    // the asset keeps its own.
    AudioSound* asset = Audio_GetAsset(static_cast<int32_t>(voice->assetId));
    if (!asset) return VoiceWithoutAsset();
    if (asset->isQueue) return QueueNoLoop();
    if (start) SetLoopStart(voice, seconds);
    else SetLoopEnd(voice, seconds);
    return kZBALOk;
}

}  // namespace

// ---- preparing device buffers ----

void AudioSound_Prepare(AudioSound* sound) {
    // The data starts with a 32-bit byte count in native order, followed by the image itself. It
    // is copied out with memcpy, so the pointer needs no alignment. Streamed sounds are read from
    // their path and need nothing here.
    if (!sound->data || sound->streamed) return;
    uint32_t n = 0;
    memcpy(&n, sound->data, sizeof(n));
    const uint8_t* image = sound->data + sizeof(n);
    if (sound->decodeOnLoad) {
        // Both fields must be set before the call below, which reads its input from them.
        sound->compressedImage = image;
        sound->compressedSize = n;
        sound->deviceBuffer = static_cast<int32_t>(DecodeMemoryStream(sound));
        if (sound->deviceBuffer > 0) {
            zbalBufferOwnData(static_cast<uint32_t>(sound->deviceBuffer));
            AUDIO_CHECK("Flagging buffer", "AudioSound_Prepare");
        }
        return;
    }
    // The image is not copied: compressedImage points into sound->data, which has to stay alive as
    // long as the sound may be decoded.
    if (sound->compressed) {
        sound->compressedImage = image;
        sound->compressedSize = n;
        return;
    }
    uint32_t buffer = CreateWavBuffer(image, n);
    // The check stands first so that the error state is read even when a buffer name came back.
    if (AUDIO_CHECK("Creating buffer from image", "AudioSound_Prepare") != kZbalNoError || buffer == 0) {
        Audio_Log(kAudioLogError, "Error: Failed to create AL buffer from file image\n");
        return;
    }
    sound->deviceBuffer = static_cast<int32_t>(buffer);
}

void FreeALBuffer(AudioSound* sound) {
    // A name of 0 or below means there is no buffer. The field becomes -1 after the delete, so a
    // second call returns here.
    if (sound->deviceBuffer <= 0 || !zbalIsBuffer(static_cast<uint32_t>(sound->deviceBuffer))) return;
    uint32_t name = static_cast<uint32_t>(sound->deviceBuffer);
    zbalDeleteBuffers(1, &name);
    AUDIO_CHECK("Deleting buffer", "FreeALBuffer");
    sound->deviceBuffer = -1;
}

// Decodes the whole image at once and returns the new buffer's name, or 0 when decoding fails or
// the device refuses the data.
uint32_t DecodeMemoryStream(AudioSound* sound) {
    Audio_Log(kAudioLogInfo, "Decoding %s...\n", sound->name.c_str());
    uint32_t buffer = 0;
    zbalGenBuffers(1, &buffer);
    AUDIO_CHECK("Generating buffer", "DecodeMemoryStream");
    DecodedChunk* chunk = DecodeMemoryStreamToChunk(sound->compressedImage, sound->compressedSize);
    if (!chunk) {
        if (buffer) zbalDeleteBuffers(1, &buffer);
        return 0;
    }
    zbalBufferData(buffer, chunk->Format(), chunk->Data(), static_cast<int32_t>(chunk->Filled()), chunk->Frequency());
    bool refused = AUDIO_CHECK("Buffering data", "DecodeMemoryStream") != kZbalNoError;
    if (refused) {
        // A layout the buffers do not take (more than two channels).
        zbalDeleteBuffers(1, &buffer);
        // The refused buffer did not take over the samples, so they are freed here. Deleting the
        // chunk below removes only the chunk itself.
        Audio_Free(chunk->Data());
        buffer = 0;
    }
    Audio_Delete(chunk);  // the samples now belong to the buffer
    return buffer;
}

// Fills in duration, rate and channel count by probing the file or the image in memory. For the
// latter, AudioSound_Prepare must have set compressedImage. If the probe fails, the old values
// stay.
void AudioSound_OpenStream(AudioSound* sound) {
    AudioStreamInfo info{};
    bool ok = sound->streamed ? ProbeFileStreamInfo(sound->path.c_str(), &info)
                              : ProbeMemoryStreamInfo(sound->compressedImage, sound->compressedSize, &info);
    if (!ok) return;
    sound->duration = info.duration;
    sound->sampleRate = info.rate;
    sound->channels = info.channels;
}

// ---- loop points ----

double AudioSound_GetEffectiveLoopEnd(const AudioSound* sound) {
    // A negative duration means it is not known yet, and the result is then 0 even if a loop end
    // is stored. Otherwise a loop end of 0 means the full duration.
    if (sound->duration < 0.0) return 0.0;
    return sound->loopEnd > 0.0 ? sound->loopEnd : sound->duration;
}

// An x of 0 is let through whatever the loop start is, since it means "no loop end set". With a
// loop start of 3 and an upper limit of 10: 2 becomes 3, 12 becomes 10, 0 stays 0 and -1 becomes
// 0. A NaN also ends as 0, because it fails both comparisons.
double Audio_ClipLoopEnd(double x, double loopStart, double upper) {
    double lower = x > 0.0 ? loopStart : 0.0;
    double v = x > lower ? x : lower;
    if (v != x) {
        Audio_Log(kAudioLogWarning,
                  "Warning: Loop end (%f) was clipped to %f as it cannot be less than the loop start (%f)\n", x, v,
                  lower);
        return v;
    }
    v = x > upper ? upper : x;
    if (v != x)
        Audio_Log(kAudioLogWarning, "Warning: Loop end (%f) was clipped to %f as it cannot be greater than the duration\n",
                  x, v);
    return v;
}

double Audio_ClipLoopStart(double x, double effectiveEnd) {
    // Written as "not above 0" so that a NaN start is clipped to 0 as well.
    if (!(x > 0.0)) {
        if (x != 0.0)
            Audio_Log(kAudioLogWarning, "Warning: Loop start was clipped to %f as it cannot be negative (%f)\n", 0.0, x);
        return 0.0;
    }
    // A start equal to the end is allowed. With an effective end of 0, every positive start is
    // clipped to 0.
    double v = effectiveEnd < x ? effectiveEnd : x;
    if (v != x)
        Audio_Log(kAudioLogWarning,
                  "Warning: Loop start (%f) was clipped to %f as it cannot be greater than the loop end (%f)\n", x, v,
                  effectiveEnd);
    return v;
}

void AudioSound_SetLoopEnd(AudioSound* sound, double x) {
    // While the duration is unknown the upper limit is 0, so a positive end does not survive.
    if (sound->duration < 0.0)
        Audio_Log(kAudioLogWarning, "Warning: Asset duration is not currently known - using %f\n", 0.0);
    sound->loopEnd = Audio_ClipLoopEnd(x, sound->loopStart, sound->duration > 0.0 ? sound->duration : 0.0);
}

void AudioSound_SetLoopStart(AudioSound* sound, double x) {
    // The start is clipped against the current end, so the order of calls matters. To move a loop
    // from 0..3 to 5..8, set the end first; setting the start first would clip 5 to 3.
    sound->loopStart = Audio_ClipLoopStart(x, AudioSound_GetEffectiveLoopEnd(sound));
}

// ---- entry points ----

ZBALStatus ZBAL_AudioCreate(const AudioSoundInfo* info, int32_t* index) {
    if (!info || !index) return NullOut();
    AudioSound* sound = Audio_New<AudioSound>();
    sound->name = info->name ? info->name : "";
    if (info->path) sound->path = info->path;
    GainFader_Init(&sound->gain, info->gain);
    sound->groupIndex = info->groupIndex;
    sound->deviceBuffer = 0;
    sound->duration = info->duration;
    sound->groupId = info->groupId;
    int32_t type = info->type;
    // Below kSoundTypeStreamed any positive type counts as streamed, and zero or less as plain.
    // Streamed sounds are marked compressed as well. A type matching no branch sets no flag.
    if (type < kSoundTypeStreamed) {
        sound->streamed = sound->compressed = type > 0;
    } else if (type == kSoundTypeStreamed) {
        sound->streamed = sound->compressed = true;
    } else if (type == kSoundTypeCompressed) {
        sound->compressed = true;
    } else if (type == kSoundTypeDecodeOnLoad) {
        sound->decodeOnLoad = true;
    }
    std::vector<AudioSound*>& table = Audio_AssetTable(kTableAssets);
    int32_t slot = -1;
    // The first empty slot is reused before the table grows. Slots never move, since their
    // position is the id handed out.
    for (size_t i = 0; i < table.size(); ++i)
        if (!table[i]) {
            slot = static_cast<int32_t>(i);
            break;
        }
    if (slot >= 0) {
        // An empty slot that still has a name is refused. The new sound is not in the table yet,
        // so it must be deleted here.
        if (static_cast<size_t>(slot) < g_names.size() && !g_names[slot].empty()) {
            Audio_Delete(sound);
            return ZBAL_ReportError(kZBALFailed, "Audio index already contains asset data\n");
        }
        table[slot] = sound;
    } else {
        slot = static_cast<int32_t>(table.size());
        table.push_back(sound);
    }
    // Keeps g_names at least as long as the table, so that the slot is a valid index in both.
    if (g_names.size() <= static_cast<size_t>(slot)) g_names.resize(slot + 1);
    g_names[slot] = sound->name;
    g_nameIndex.emplace(sound->name, slot);
    // Belonging to a group is optional: when the group is not found, the asset is still created.
    if (AudioGroup* group = AudioGroup_Find(sound->groupId)) AudioGroup_AddAsset(group, sound);
    *index = slot;
    return kZBALOk;
}

// Both are cleared together, as the index holds positions in g_names. Pointers handed out by
// Audio_GetAssetName are invalid afterwards.
void Audio_ClearAssetNames() {
    g_names.clear();
    g_nameIndex.clear();
}

const char* Audio_GetAssetName(int32_t id) {
    // An empty name counts as none. The returned pointer belongs to g_names and may dangle once an
    // asset is added or the names are cleared.
    if (id < 0 || static_cast<size_t>(id) >= g_names.size() || g_names[id].empty()) return nullptr;
    return g_names[id].c_str();
}

ZBALStatus ZBAL_AudioSetGroupData(int32_t groupId, int32_t groupIndex, const void* data) {
    for (AudioSound* sound : Audio_AssetTable(kTableAssets)) {
        if (!sound || sound->groupId != groupId || sound->groupIndex != groupIndex) continue;
        // The old device buffer was built from the previous data, so it goes before the pointer is
        // replaced. Only the pointer is stored: the caller keeps the memory alive, and
        // AudioSound_Prepare has to run to build a new buffer.
        FreeALBuffer(sound);
        sound->data = static_cast<const uint8_t*>(data);
        return kZBALOk;
    }
    return ZBAL_ReportError(kZBALNoSuchIndex,
                            "An audio asset from the given audio group with the given index could not be found\n");
}

ZBALStatus ZBAL_AudioFind(const char* name, uint32_t* index) {
    if (!name || !index) return NullOut();
    auto it = g_nameIndex.find(name);
    if (it == g_nameIndex.end()) return ZBAL_ReportError(kZBALOutOfRange, "Name did not map to an existing audio asset\n");
    *index = static_cast<uint32_t>(it->second);
    return kZBALOk;
}

ZBALStatus ZBAL_AudioGetName(int32_t id, const char** out) {
    if (!out) return NullOut();
    // A voice id is swapped for the id of its asset. An asset without a name still gives an OK
    // status, with a null pointer as the result.
    if (!IsAssetId(id)) {
        AudioNoise* voice = Audio_FindNoise(id);
        if (!voice) return NoVoice();
        id = static_cast<int32_t>(voice->assetId);
    }
    *out = Audio_GetAssetName(id);
    return kZBALOk;
}

ZBALStatus ZBAL_AudioGetPath(int32_t id, const char** out) {
    if (!out) return NullOut();
    AudioSound* asset = Audio_GetAsset(id);
    if (!asset) return NoAsset();
    *out = asset->path.empty() ? nullptr : asset->path.c_str();
    return kZBALOk;
}

ZBALStatus ZBAL_AudioGetType(int32_t id, uint32_t* out) {
    if (!out) return NullOut();
    AudioSound* asset = Audio_GetAsset(id);
    if (!asset) return NoAsset();
    *out = asset->streamed ? 1 : 0;
    return kZBALOk;
}

ZBALStatus ZBAL_AudioGetCount(int32_t* out) {
    if (!out) return NullOut();
    int32_t count = 0;
    // Walks the same tables as ZBAL_AudioList and skips the same empty slots, so the count is the
    // number of ids that call writes.
    for (int32_t t = kTableAssets; t <= kTableStreams; ++t)
        for (AudioSound* sound : Audio_AssetTable(t)) count += sound ? 1 : 0;
    *out = count;
    return kZBALOk;
}

// The caller provides the room, sized by ZBAL_AudioGetCount; no limit is checked here. Each id is
// the slot plus the table number times kBufferSoundIdBase, so slot 2 of table 1 gives
// kBufferSoundIdBase + 2.
ZBALStatus ZBAL_AudioList(int32_t* out) {
    if (!out) return NullOut();
    for (int32_t t = kTableAssets; t <= kTableStreams; ++t) {
        const std::vector<AudioSound*>& table = Audio_AssetTable(t);
        for (size_t i = 0; i < table.size(); ++i)
            if (table[i]) *out++ = static_cast<int32_t>(i) + t * kBufferSoundIdBase;
    }
    return kZBALOk;
}

ZBALStatus ZBAL_AudioGetDuration(int32_t id, float* out) {
    if (!out) return NullOut();
    AudioSound* asset = nullptr;
    // Relies on kZBALOk being zero: any other status ends the call with the error ResolveAsset
    // reported.
    if (ZBALStatus status = ResolveAsset(id, &asset)) return status;
    *out = static_cast<float>(asset->duration);
    return kZBALOk;
}

ZBALStatus ZBAL_AudioGetGroupId(int32_t id, uint32_t* out) {
    if (!out) return NullOut();
    AudioSound* asset = nullptr;
    if (ZBALStatus status = ResolveAsset(id, &asset)) return status;
    *out = static_cast<uint32_t>(asset->groupId);
    return kZBALOk;
}

ZBALStatus ZBAL_AudioGetIdFromVoice(int32_t voiceId, uint32_t* out) {
    if (!out) return NullOut();
    AudioNoise* voice = Audio_FindNoise(voiceId);
    if (!voice) return NoVoice();
    *out = voice->assetId;
    return kZBALOk;
}

ZBALStatus ZBAL_AudioGetGain(int32_t id, float* out) {
    return GetOwnValue(id, out, [](AudioSound* a) { return GainFader_Get(&a->gain); },
                       [](AudioNoise* v) { return GainFader_Get(&v->gain); });
}

// The asset must exist, which ZBAL_AudioSetGain checks before calling. The fader is set before the
// loop, which reads each voice's gain back through Audio_GetNoiseGain.
void setGainForSoundImmediate(int32_t assetId, float gain) {
    AudioSound* asset = Audio_GetAsset(assetId);
    GainFader_Set(&asset->gain, gain, 0.0f);
    for (AudioNoise* voice : Audio_Voices()) {
        if (voice->assetId != static_cast<uint32_t>(assetId) || !Audio_NoiseIsUsable(voice)) continue;
        zbalSourcef(AudioNoise_Source(voice), kZbalGain, Audio_GetNoiseGain(voice));
        AUDIO_CHECK("Setting source gain", "setGainForSoundImmediate");
    }
}

ZBALStatus ZBAL_AudioSetGain(int32_t id, float gain, int32_t milliseconds) {
    // Negative values and NaN become 0.
    gain = gain > 0.0f ? gain : 0.0f;
    if (IsAssetId(id)) {
        AudioSound* asset = Audio_GetAsset(id);
        if (!asset) return NoAsset();
        // With a fade time only the asset's fader is given the target, and no source is touched in
        // this call. A time of 0 writes to the sources at once.
        if (milliseconds != 0) GainFader_Set(&asset->gain, gain, static_cast<float>(milliseconds));
        else setGainForSoundImmediate(id, gain);
        return kZBALOk;
    }
    AudioNoise* voice = Audio_FindNoise(id);
    if (!voice) return NoVoice();
    Audio_SetNoiseGain(voice, gain, milliseconds);
    return kZBALOk;
}

ZBALStatus ZBAL_AudioGetPitch(int32_t id, float* out) {
    return GetOwnValue(id, out, [](AudioSound* a) { return a->pitch; }, [](AudioNoise* v) { return v->pitch; });
}

ZBALStatus ZBAL_AudioSetPitch(int32_t id, float pitch) {
    // A pitch must be above 0 for the device, so zero, negative values and NaN become the smallest
    // normal float.
    pitch = pitch > FLT_MIN ? pitch : FLT_MIN;
    if (IsAssetId(id)) {
        AudioSound* asset = Audio_GetAsset(id);
        if (!asset) return NoAsset();
        asset->pitch = pitch;
        SetAssetPitchOnVoices(id);
        return kZBALOk;
    }
    AudioNoise* voice = Audio_FindNoise(id);
    if (!voice) return NoVoice();
    voice->pitch = pitch;
    zbalSourcef(AudioNoise_Source(voice), kZbalPitch, Audio_GetNoisePitch(voice));
    AUDIO_CHECK("Setting source pitch", "ZBAL_AudioSetPitch");
    return kZBALOk;
}

ZBALStatus ZBAL_AudioGetListenerMask(int32_t id, uint32_t* out) {
    if (!out) return NullOut();
    if (IsAssetId(id)) return kZBALOk;
    AudioNoise* voice = Audio_FindNoise(id);
    if (!voice) return NoVoice();
    *out = voice->listenerMask;
    return kZBALOk;
}

ZBALStatus ZBAL_AudioSetListenerMask(int32_t voiceId, int32_t mask) {
    // Only voices carry a listener mask here, so an asset id ends with the same error as an
    // unknown voice.
    AudioNoise* voice = IsAssetId(voiceId) ? nullptr : Audio_FindNoise(voiceId);
    if (!voice) return NoVoice();
    voice->listenerMask = static_cast<uint32_t>(mask);
    zbalSourceListenerMask(AudioNoise_Source(voice), voice->listenerMask);
    AUDIO_CHECK("Setting source listener mask", "ZBAL_AudioSetListenerMask");
    return kZBALOk;
}

ZBALStatus ZBAL_AudioGetPlaybackPosition(int32_t id, float* seconds) {
    if (!seconds) return NullOut();
    AudioNoise* voice = nullptr;
    // Three cases: a voice id names its voice, a queue id stands for a voice playing that queue,
    // and any other asset id from 0 up answers with the stored start offset. Remaining negative
    // ids fall through to the missing voice error.
    if (!IsAssetId(id)) {
        voice = Audio_FindNoise(id);
    } else if (Audio_IsQueueId(id)) {
        voice = Audio_FindNoiseForAsset(id);
    } else if (id >= 0) {
        AudioSound* asset = Audio_GetAsset(id);
        if (!asset) return NoAsset();
        *seconds = asset->startOffset;
        return kZBALOk;
    }
    if (!voice) return NoVoice();
    AudioSound* asset = Audio_GetAsset(static_cast<int32_t>(voice->assetId));
    if (!asset) return VoiceWithoutAsset();
    uint32_t source = AudioNoise_Source(voice);
    int32_t state = 0;
    zbalGetSourcei(source, kZbalSourceState, &state);
    AUDIO_CHECK("Getting source state", "ZBAL_AudioGetPlaybackPosition");
    // A pending source has no device position to read yet, so the answer is where it will start:
    // the voice's own offset, or the asset's when the voice holds -1. With -1 in the voice and 2.5
    // in the asset, the result is 2.5.
    if (state != kZbalPending) {
        zbalGetSourcef(source, kZbalSecOffset, seconds);
        AUDIO_CHECK("Getting source offset", "ZBAL_AudioGetPlaybackPosition");
    } else {
        *seconds = voice->startOffset != -1.0f ? voice->startOffset : asset->startOffset;
    }
    return kZBALOk;
}

ZBALStatus ZBAL_AudioSetPlaybackPosition(int32_t id, float seconds) {
    seconds = seconds > 0.0f ? seconds : 0.0f;
    if (IsAssetId(id)) {
        if (Audio_IsQueueId(id))
            return ZBAL_ReportError(kZBALNoSuchIndex, "Audio queues do not support seek operations\n");
        AudioSound* asset = Audio_GetAsset(id);
        if (!asset) return NoAsset();
        // The position must be strictly below the duration: for a sound of 4 seconds, 4 is
        // refused. An unknown, negative duration refuses every position.
        if (!(static_cast<float>(asset->duration) > seconds))
            return ZBAL_ReportError(kZBALOutOfRange, "Audio playback position cannot be greater than its duration\n");
        asset->startOffset = seconds;
        return kZBALOk;
    }
    AudioNoise* voice = Audio_FindNoise(id);
    if (!voice) return NoVoice();
    AudioSound* asset = Audio_GetAsset(static_cast<int32_t>(voice->assetId));
    if (!asset) return VoiceWithoutAsset();
    // Kept on the voice as well, since ZBAL_AudioGetPlaybackPosition reads it while the source is
    // pending.
    voice->startOffset = seconds;
    uint32_t source = AudioNoise_Source(voice);
    if (AudioSound_IsCompressed(asset)) {
        // The source of a compressed sound holds audio decoded for the old position. It is
        // discarded first, and then the decoder is told to seek; in the other order, freshly
        // decoded audio could be thrown away.
        zbalSourceInvalidateBuffers(source);
        AUDIO_CHECK("Invalidating source buffers", "ZBAL_AudioSetPlaybackPosition");
        DecoderMessage message;
        message.kind = MsgSeek;
        message.value.seconds = seconds;
        DecoderEngine_PostMessage(static_cast<int32_t>(voice->voiceId), message);
    } else {
        zbalSourcef(source, kZbalSecOffset, seconds);
        AUDIO_CHECK("Setting source offset", "ZBAL_AudioSetPlaybackPosition");
    }
    return kZBALOk;
}

ZBALStatus ZBAL_LoopGetStart(int32_t id, double* out) { return GetLoop(id, out, true); }
ZBALStatus ZBAL_LoopGetEnd(int32_t id, double* out) { return GetLoop(id, out, false); }

ZBALStatus ZBAL_LoopGetState(int32_t voiceId, bool* out) {
    if (!out) return NullOut();
    AudioNoise* voice = IsAssetId(voiceId) ? nullptr : Audio_FindNoise(voiceId);
    if (!voice) return NoVoice();
    *out = Audio_GetNoiseLoopState(voice);
    return kZBALOk;
}

ZBALStatus ZBAL_LoopSetStart(int32_t id, double seconds) { return SetLoop(id, seconds, true); }
ZBALStatus ZBAL_LoopSetEnd(int32_t id, double seconds) { return SetLoop(id, seconds, false); }

ZBALStatus ZBAL_LoopSetState(int32_t voiceId, bool loop) {
    AudioNoise* voice = IsAssetId(voiceId) ? nullptr : Audio_FindNoise(voiceId);
    if (!voice) return NoVoice();
    // The asset is looked up only to reject queues. Unlike in SetLoop, a voice whose asset is gone
    // is accepted.
    AudioSound* asset = Audio_GetAsset(static_cast<int32_t>(voice->assetId));
    if (asset && asset->isQueue) return QueueNoLoop();
    SetLoopState(voice, loop);
    return kZBALOk;
}
