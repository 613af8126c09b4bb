// The library's context: its tables, the start, the per-frame tick and the
// shutdown, and the context-wide entry points.
#include "runner/audio/zbal/AudioMain.h"

#include <float.h>
#include <math.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "runner/audio/zbal/AudioGroup.h"
#include "runner/audio/zbal/AudioListener.h"
#include "runner/audio/zbal/AudioMixer.h"
#include "runner/audio/zbal/AudioNoise.h"
#include "runner/audio/zbal/AudioPlatform.h"
#include "runner/audio/zbal/AudioSound.h"
#include "runner/audio/zbal/CompressedAudioStream.h"
#include "runner/audio/zbal/DecoderEngine.h"
#include "runner/audio/zbal/PlaybackEndTracker.h"
#include "runner/audio/zbal/ZBOpenAL/AL.h"
#include "runner/audio/zbal/ZBOpenAL/ALdevice.h"
#include "runner/audio/zbal/ZBOpenAL/ALmixer.h"
#include "runner/audio/zbal/ZBOpenAL/ALtypes.h"

void Audio_ClearAssetNames();

namespace {

// Ids of voices start above the threshold and are never reused within a run.
constexpr uint32_t kFirstVoiceId = kVoiceIdBase + 1;
// Valid models are 0 to 8, the range ZBAL_EngineSetFalloffModel accepts.
constexpr int32_t kFalloffModels = 9;

// Atomic, so a reader on another thread gets a whole 64-bit value.
std::atomic<int64_t> g_tickTime{0};
// The clock that paces the mixing (ZBAL_SetTickClock), its reading at the last
// tick (-1: none yet) and the fraction of a frame that tick left over.
int64_t (*g_tickClock)() = nullptr;
int64_t g_tickClockLast = -1;
double g_tickClockCarry = 0.0;
// Indexed by voice slot. Its size doubles as the voice count that Audio_GetNumVoices reports.
std::vector<uint32_t> g_sourceNames;
// Kept apart from the name list because a voice count of 0 is legal: the sources then count as
// made although the list is empty.
bool g_sourcesMade = false;
// One list per AudioAssetTable value. A null entry is a free slot; it stays in place because the
// positions behind it are part of other sounds' ids.
std::vector<AudioSound*> g_tables[4];
std::vector<AudioNoise*> g_voices;
// An emitter's position here is its public index, and entries may be null.
std::vector<AudioEmitter*> g_emitters;
// The indices of the emitters whose voice list is not empty, ascending: the
// tick moves the voices of these alone, in the order of the whole list. A game
// may keep hundreds of emitters that never play a sound (made and never
// freed), and reading each of them every tick cost more than the rest of the
// tick. An index joins when its emitter's list gets its first entry and leaves
// at the first tick that finds the list empty again (a reset emitter).
std::vector<int32_t> g_emittersWithVoices;
AudioListener* g_listener = nullptr;
ALCcontext_struct* g_context = nullptr;
uint32_t g_nextVoiceId = kFirstVoiceId;
int32_t g_falloffModel = 0;
uint32_t g_defaultListenerMask = 1;

ZBALStatus NullOut() { return ZBAL_ReportError(kZBALNullParameter, "A given parameter was nullptr\n"); }

// Nothing may keep a voice record past this: queues forget their reserved
// voice and sync groups stop (their tracks name voice records).
void DeleteVoices() {
    // Runs while the voice records still exist, so no queue is left holding a pointer to a deleted
    // one.
    for (AudioSound* queue : g_tables[kTableQueues])
        if (queue) queue->queueVoice = nullptr;
    DecoderEngine_StopSyncGroups();
    for (AudioNoise* voice : g_voices) {
        // The fader is handed the address of the gain inside the record, so it has to let go
        // before the record is deleted; GainFader_UpdateAll would otherwise work on freed memory.
        GainFader_Unregister(&voice->gain);
        Audio_Delete(voice);
    }
    g_voices.clear();
}

// The null name asks for the default output device, whichever that is at the time of the call.
void OpenDefaultDevice(ALCcontext_struct* context) {
    ALCdevice_struct* device = zbalcOpenDevice(nullptr);
    zbalSetContextsDevice(context, device);
}

// Does nothing without a context or a device. The context's device pointer is cleared after the
// close, so a second call finds nothing to close.
void CloseContextDevice() {
    if (!g_context) return;
    ALCdevice_struct* device = zbalGetContextsDevice(g_context);
    if (!device) return;
    zbalcCloseDevice(device);
    zbalSetContextsDevice(g_context, nullptr);
}

// A failed decoding task: its voice stops and is reported as stopped.
void HandleFailedDecodingTask(DecodingTask* task) {
    Audio_Log(kAudioLogError, "Error: %s", task->stream->ErrorText().c_str());
    for (AudioNoise* voice : g_voices) {
        // Matching on the voice id rather than the slot means a slot that has since been given to
        // a newer sound is not stopped by an old task's failure.
        if (!voice->active || voice->stopping || voice->voiceId != static_cast<uint32_t>(task->id)) continue;
        // Marked before the release below, while the record still belongs to the failed sound.
        PlaybackEndTracker_MarkStopped(voice->slot);
        zbalSourceForceStop(AudioNoise_Source(voice));
        AUDIO_CHECK("Stopping source", "HandleFailedDecodingTask");
        Audio_ReleaseNoise(voice);
        break;
    }
}

}  // namespace

// The pending error is whatever was raised since the last read, so an error from an unchecked
// earlier call is logged under this step. Check directly after the call that matters.
int32_t Audio_CheckDeviceError(const char* step, const char* file, const char* function, int32_t line) {
    int32_t error = zbalGetError();
    if (error != kZbalNoError)
        Audio_Log(kAudioLogError,
                  "OpenAL Error: %d (%s)\n    After: %s\n    In file: %s\n    In function: %s\n    On line: %d\n",
                  error, zbalGetErrorName(error), step, file, function, line);
    return error;
}

int64_t Audio_GetTickTime() { return g_tickTime.load(); }
void Audio_SetTickTime(int64_t nanoseconds) { g_tickTime.store(nanoseconds); }

// Copies the names, so the caller's array may go away afterwards. A count of 0 or less empties the
// list, and names may then be null.
void Audio_SetSourceNames(const uint32_t* names, int32_t count) {
    if (count > 0) g_sourceNames.assign(names, names + count);
    else g_sourceNames.clear();
}

uint32_t Audio_GetSourceName(int32_t voiceIndex) {
    if (voiceIndex < 0 || voiceIndex >= static_cast<int32_t>(g_sourceNames.size())) return 0;
    return g_sourceNames[voiceIndex];
}

uint64_t Audio_GetDeviceFormat() {
    ALCdevice_struct* device = zbalGetContextsDevice(zbalGetCurrentContext());
    uint64_t channels = device ? static_cast<uint64_t>(device->channelCount) : 2;
    uint64_t rate = device ? device->frequency : 48000;
    // The shift binds tighter than the or: 2 channels at 48000 Hz give 2 * 4294967296 + 48000 =
    // 8589982592. Take the rate with a 32-bit mask and the channels with a right shift by 32.
    return channels << 32 | rate;
}

// ---- tables ----

std::vector<AudioSound*>& Audio_AssetTable(int32_t table) { return g_tables[table]; }

// Returns the position within the table, not an id; the id also needs the base of the table's id
// space. With entries A, null, C the new sound lands in slot 1; with no gap it is appended.
int32_t Audio_TakeAssetSlot(int32_t table, AudioSound* sound) {
    std::vector<AudioSound*>& list = g_tables[table];
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i]) {
            list[i] = sound;
            return static_cast<int32_t>(i);
        }
    list.push_back(sound);
    return static_cast<int32_t>(list.size() - 1);
}

std::vector<AudioNoise*>& Audio_Voices() { return g_voices; }
std::vector<AudioEmitter*>& Audio_Emitters() { return g_emitters; }

// Finds the emitter's index by a linear search, then inserts it in sorted order and at most once.
// With 2 and 7 listed, noting emitter 5 gives 2, 5, 7, and noting 7 again changes nothing. An
// emitter that is not in the table is ignored.
void Audio_NoteEmitterVoices(AudioEmitter* emitter) {
    for (size_t i = 0; i < g_emitters.size(); ++i) {
        if (g_emitters[i] != emitter) continue;
        const int32_t index = static_cast<int32_t>(i);
        auto at = std::lower_bound(g_emittersWithVoices.begin(), g_emittersWithVoices.end(), index);
        if (at == g_emittersWithVoices.end() || *at != index) g_emittersWithVoices.insert(at, index);
        return;
    }
}

// The id splits into a table and a slot: 200003 / 100000 = 2 picks the queues and the remainder 3
// the slot, while 42 gives 0 and so package asset 42. The result is null for a negative id, a slot
// past the end or an emptied slot.
AudioSound* Audio_GetAsset(int32_t id) {
    if (id < 0) return nullptr;
    int32_t digit = id / kBufferSoundIdBase;
    int32_t table = digit >= kTableBufferSounds && digit <= kTableStreams ? digit : kTableAssets;
    size_t slot = static_cast<size_t>(id % kBufferSoundIdBase);
    const std::vector<AudioSound*>& list = g_tables[table];
    return slot < list.size() ? list[slot] : nullptr;
}

// A voice that is fading out or already released does not count as found, even if its record still
// carries the id.
AudioNoise* Audio_FindNoise(int32_t voiceId) {
    for (AudioNoise* voice : g_voices)
        if (voice->active && !voice->stopping && voice->voiceId == static_cast<uint32_t>(voiceId)) return voice;
    return nullptr;
}

AudioNoise* Audio_FindNoiseForAsset(int32_t assetId) {
    for (AudioNoise* voice : g_voices)
        if (!voice->stopping && voice->assetId == static_cast<uint32_t>(assetId)) return voice;
    return nullptr;
}

// An inactive emitter is treated like a missing one although its record stays in the table; code
// that needs the record itself goes through Audio_Emitters.
AudioEmitter* Audio_GetEmitter(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= g_emitters.size()) return nullptr;
    AudioEmitter* emitter = g_emitters[index];
    return emitter && emitter->active ? emitter : nullptr;
}

AudioListener* Audio_GetListener() { return g_listener; }
ALCdevice_struct* Audio_GetDevice() { return zbalGetContextsDevice(zbalGetCurrentContext()); }
uint32_t Audio_NextVoiceId() { return g_nextVoiceId++; }
uint32_t Audio_GetDefaultListenerMask() { return g_defaultListenerMask; }
// The emitter module is told as well, so both work from the same default. Change the mask through
// here and not by writing the variable.
void Audio_SetDefaultListenerMask(uint32_t mask) {
    g_defaultListenerMask = mask;
    AudioEmitter_SetDefaultListenerMask(mask);
}
int32_t Audio_GetFalloffModel() { return g_falloffModel; }
int32_t Audio_GetNumVoices() { return static_cast<int32_t>(g_sourceNames.size()); }

// Overwrites the names held so far without deleting their sources, so call Audio_DeleteSources
// first when sources exist, as ZBAL_EngineSetNumVoices does. A negative count makes no sources.
void Audio_CreateSources(int32_t count) {
    std::vector<uint32_t> names(static_cast<size_t>(count > 0 ? count : 0));
    if (count > 0) zbalGenSources(count, names.data());
    AUDIO_CHECK("Generating sources", "Audio_CreateSources");
    Audio_SetSourceNames(names.data(), count);
    g_sourcesMade = true;
}

// Safe to repeat: after the first call the flag is down and it returns at once. The function
// argument serves as the label in the error log.
void Audio_DeleteSources(const char* function) {
    if (!g_sourcesMade) return;
    if (!g_sourceNames.empty()) zbalDeleteSources(static_cast<int32_t>(g_sourceNames.size()), g_sourceNames.data());
    AUDIO_CHECK("Deleting sources", function);
    Audio_SetSourceNames(nullptr, 0);
    g_sourcesMade = false;
}

// Call it after ZBAL_Quit. Voice ids start over at 400001, so ids kept from the earlier run could
// match new voices.
void Audio_ResetProcessState() {
    g_nextVoiceId = kFirstVoiceId;
    g_falloffModel = 0;
    Audio_SetDefaultListenerMask(1);
    // 1 means that no change of the default device is waiting; ZBAL_Tick reopens the device when
    // it reads 0.
    Zbal_DefaultDeviceCurrent().store(1);
    Zbal_InitialDevice().store(true);
}

// ---- start, tick, shutdown ----

ZBALStatus ZBAL_Init() {
    // Without this, the first tick of a second run would measure from a reading of the previous
    // run and mix that whole gap at once.
    g_tickClockLast = -1;
    g_tickClockCarry = 0.0;
    // The mixer exists before the device starts its mixing thread, which
    // mixes into it from its first period on.
    if (!AudioMixer_Get()) AudioMixer_Create();
    Zbal_WatchDeviceChanges(true);
    ALCdevice_struct* device = zbalcOpenDevice(nullptr);
    g_context = zbalCreateContext(device);
    // Must come before the sources are made, because they are generated in the current context.
    zbalMakeContextCurrent(g_context);
    DecoderEngine_Create();
    // A listener that already exists is kept and just moved back to its start position below.
    if (!g_listener) {
        g_listener = Audio_New<AudioListener>();
        AudioListener_Init(g_listener);
    }
    Audio_CreateSources(kDefaultVoiceCount);
    if (g_listener) {
        AudioListener_SetPosition(g_listener, 0, 0, 0);
        // Facing along +z with +y up.
        AudioListener_SetOrientation(g_listener, 0, 0, 1, 0, 1, 0);
    } else {
        ZBAL_ReportError(kZBALNotInitialised, "Audio listener has not been initialised\n");
    }
    // Group 0 can exist already, since groups are filled before the start. Its assets are prepared
    // first and the group is marked loaded afterwards, so the loaded state is not set on
    // unprepared assets.
    if (AudioGroup* group = AudioGroup_Find(0)) {
        Audio_PrepareGroupAssets(0);
        AudioGroup_SetState(group, kGroupLoaded);
    }
    PlaybackEndTracker_Create();
    return kZBALOk;
}

void ZBAL_SetTickClock(int64_t (*micros)()) {
    // Returning early keeps the last reading and the carry, so a caller may set its clock every
    // frame without losing any mixing.
    if (micros == g_tickClock) return;
    g_tickClock = micros;
    // Readings of two different clocks cannot be subtracted from each other, so the next tick just
    // takes a new starting point.
    g_tickClockLast = -1;
    g_tickClockCarry = 0.0;
    Zbal_SetCallerPacedMixing(micros != nullptr);
}

namespace {

// The frames the tick clock moved since the last tick, mixed before the tick
// looks at its voices: a sound ended in them is released by this tick.
void MixToTickClock() {
    if (!g_tickClock || !g_context) return;
    const int64_t now = g_tickClock();
    const int64_t last = g_tickClockLast;
    // Stored before the early return below: the first reading becomes the starting point, a clock
    // that ran backwards continues from its new value, and time that passes without a device is
    // dropped instead of being mixed in one burst later.
    g_tickClockLast = now;
    ALCdevice_struct* device = zbalGetContextsDevice(g_context);
    if (last < 0 || now <= last || !device || device->frequency == 0) return;
    // Microseconds to frames: 16667 us at 48000 Hz are 800.016 frames, so 800 are mixed and 0.016
    // is carried over. At that pace the 63rd such tick has gathered 1.008 and mixes 801, so the
    // rounding never adds up to a drift.
    const double due = static_cast<double>(now - last) * 1e-6 * device->frequency + g_tickClockCarry;
    const double whole = floor(due);
    g_tickClockCarry = due - whole;
    // Capped at the largest uint32_t, because converting a bigger double is undefined behaviour.
    ALCdevice_MixFrames(device, static_cast<uint32_t>(std::min(whole, 4294967295.0)));
}

}  // namespace

ZBALStatus ZBAL_Tick() {
    // With the decoder engine stopped the whole tick is skipped, including the mixing and the
    // release of ended voices.
    if (DecoderEngine_IsStopped()) return kZBALOk;
    // The exchange reads the flag and raises it again in one atomic step, so a change signalled by
    // another thread in between is not lost. The flag is consumed even when there is no context or
    // device to reopen.
    if (Zbal_DefaultDeviceCurrent().exchange(1) == 0 && g_context && zbalGetContextsDevice(g_context)) {
        CloseContextDevice();
        OpenDefaultDevice(g_context);
        if (AudioMixer_Get()) {
            uint64_t format = Audio_GetDeviceFormat();
            // The new device may differ in rate and channel count. Effects take the rate first,
            // which is the low half of the packed format, then the channels from the high half.
            AudioMixer_ConfigureEffects({static_cast<int32_t>(format & 0xFFFFFFFFu), static_cast<int32_t>(format >> 32)});
        }
    }
    MixToTickClock();
    PlaybackEndTracker_Update();
    // Stopping voices are included here, unlike in the gain loop further down, because this is
    // where they are released once their source has come to a stop.
    for (AudioNoise* voice : g_voices) {
        if (!voice->active) continue;
        int32_t state = 0;
        zbalGetSourcei(AudioNoise_Source(voice), kZbalSourceState, &state);
        if (state == kZbalStopped) Audio_ReleaseNoise(voice);
    }
    DecoderEngine_UpdateSyncGroups();
    // One reading serves both the mixer clock and the tick time, so the two agree within the
    // frame.
    int64_t now = NowNanoseconds();
    Mixer_StartClockIfUnset(now);
    Audio_SetTickTime(now);
    AudioGroups_Update();
    if (g_listener) AudioListener_Update(g_listener);
    // This loop owns the tasks it takes and destroys each one. A failure is handled first because
    // the error text and the voice id are read from the task.
    for (DecodingTask* task : DecoderWorkerPool_TakeFinished()) {
        if (task->state == kTaskFailed) HandleFailedDecodingTask(task);
        DecodingTask_Destroy(task);
    }
    // Fades advance before the loop below reads the gains, so the sources receive this tick's
    // values and not those of the tick before.
    GainFader_UpdateAll();
    for (AudioNoise* voice : g_voices) {
        // The gain of a stopping voice is left alone from here on.
        if (!voice->active || voice->stopping) continue;
        zbalSourcef(AudioNoise_Source(voice), kZbalGain, Audio_GetNoiseGain(voice));
        AUDIO_CHECK("Setting source gain", "ZBAL_Tick");
    }
    for (size_t k = 0; k < g_emittersWithVoices.size();) {
        const size_t index = static_cast<size_t>(g_emittersWithVoices[k]);
        // The list holds indices and not pointers, so a freed emitter shows up as a null or
        // missing entry and is dropped here instead of being read after its deletion.
        AudioEmitter* emitter = index < g_emitters.size() ? g_emitters[index] : nullptr;
        // Erasing moves the next index into position k, so k stays put; advancing it would skip an
        // emitter. From 2, 5, 7 with emitter 5 empty, k stays 1 and now refers to 7.
        if (!emitter || emitter->voices.empty()) {
            g_emittersWithVoices.erase(g_emittersWithVoices.begin() + static_cast<std::ptrdiff_t>(k));
            continue;
        }
        ++k;
        // An inactive emitter that still has voices keeps its entry, but its voices stay where
        // they are.
        if (!emitter->active) continue;
        for (AudioNoise* voice : emitter->voices) {
            if (!voice) continue;
            uint32_t source = AudioNoise_Source(voice);
            zbalSource3f(source, kZbalPosition, emitter->position[0], emitter->position[1], emitter->position[2]);
            AUDIO_CHECK("Setting source position", "ZBAL_Tick");
            zbalSource3f(source, kZbalVelocity, emitter->velocity[0], emitter->velocity[1], emitter->velocity[2]);
            AUDIO_CHECK("Setting source velocity", "ZBAL_Tick");
        }
    }
    const std::vector<AudioSound*>& queues = g_tables[kTableQueues];
    for (size_t i = 0; i < queues.size(); ++i) {
        if (!queues[i]) continue;
        // Rebuilds the queue's id from its slot: slot 3 is id 200003, which is also the asset id
        // its voice carries.
        int32_t id = kQueueIdBase + static_cast<int32_t>(i);
        for (AudioNoise* voice : g_voices)
            if (voice->assetId == static_cast<uint32_t>(id) && !voice->stopping) {
                // False marks regular servicing, as opposed to the queue being freed. One voice
                // per queue is served, the first that matches.
                Audio_ProcessQueue(voice, id, false);
                break;
            }
    }
    return kZBALOk;
}

// Accepted and ignored; the work is all done in ZBAL_Tick.
ZBALStatus ZBAL_SubTick() { return kZBALOk; }

// The order matters: playback stops first, the device closes while the context still holds it, and
// the records go after that. The voice records outlive the emitters and sounds, and the mixer
// outlives the device.
ZBALStatus ZBAL_Quit() {
    ZBAL_AudioStopAll(true);
    Audio_CloseInputs();
    CloseContextDevice();
    Zbal_WatchDeviceChanges(false);
    Audio_DeleteSources("Audio_DeleteSources");
    DecoderEngine_Destroy();
    if (g_context) {
        zbalMakeContextCurrent(nullptr);
        zbalDestroyContext(g_context);
        g_context = nullptr;
    }
    Audio_Delete(g_listener);
    g_listener = nullptr;
    AudioGroups_Clear();
    for (AudioEmitter* emitter : g_emitters) {
        if (!emitter) continue;
        // Emptied first, so the emitter is destroyed without any link to a voice.
        emitter->voices.clear();
        AudioEmitter_Destroy(emitter);
    }
    g_emitters.clear();
    // These are indices into the list just cleared; left behind, they would point at unrelated
    // emitters in a next run.
    g_emittersWithVoices.clear();
    for (std::vector<AudioSound*>& table : g_tables) {
        for (AudioSound* sound : table) {
            if (!sound) continue;
            // As with voices, the fader must forget the gain's address before the sound is
            // deleted.
            GainFader_Unregister(&sound->gain);
            Audio_Delete(sound);
        }
        table.clear();
    }
    Audio_ClearAssetNames();
    Audio_ClearQueueEvents();
    // The tables are empty by now, so the queue loop inside has nothing to do and this stops the
    // sync groups and deletes the voice records.
    DeleteVoices();
    // Must follow the closing of the device, whose mixing thread mixes into this object.
    AudioMixer_Destroy();
    PlaybackEndTracker_Destroy();
    Mixer_ResetClocks();
    Audio_SetTickTime(0);
    return kZBALOk;
}

// ---- engine entry points ----

ZBALStatus ZBAL_EngineSetNumVoices(int32_t count) {
    int32_t n = count > 0 ? count : 0;
    // Asking for the current count leaves playing sounds alone. Any other count stops every sound,
    // since voices and sources are rebuilt from nothing.
    if (static_cast<uint64_t>(n) == DecoderEngine_GetNumVoices()) return kZBALOk;
    Audio_Log(kAudioLogInfo, "Setting audio channel count to %d\n", n);
    ZBAL_AudioStopAll(true);
    DecoderEngine_SetNumVoices(static_cast<uint64_t>(n));
    // Voices go before the sources they play on, and the new sources are made last, when the old
    // names have been deleted.
    DeleteVoices();
    Audio_DeleteSources("ZBAL_EngineSetNumVoices");
    PlaybackEndTracker_FlushAll();
    Audio_CreateSources(n);
    return kZBALOk;
}

// The parameter is unsigned, so a caller's -1 arrives as 4294967295 and is refused. The value is
// just stored; other modules read it through Audio_GetFalloffModel.
ZBALStatus ZBAL_EngineSetFalloffModel(uint32_t model) {
    if (model >= kFalloffModels)
        return ZBAL_ReportError(kZBALOutOfRange, "Value does not map to an audio falloff model\n");
    g_falloffModel = static_cast<int32_t>(model);
    return kZBALOk;
}

// Answers 1 at any time, even before ZBAL_Init.
ZBALStatus ZBAL_EngineIsAvailable(int32_t* out) {
    if (!out) return NullOut();
    *out = 1;
    return kZBALOk;
}

// The low byte alone decides: 1 switches debug mode on, 256 switches it off.
ZBALStatus ZBAL_EngineSetDebugMode(int32_t on) {
    DecoderEngine_SetDebugMode((on & 0xFF) != 0);
    return kZBALOk;
}

// Hands out the buffer's own samples, not a copy, so use them before the matching
// ZBAL_EngineReleaseDebugSignal. Success with a null sample pointer means there is no signal yet.
ZBALStatus ZBAL_EngineAcquireDebugSignal(float** samples, int32_t* frames, int32_t* channels) {
    if (!samples || !frames || !channels) return NullOut();
    if (!DecoderEngine_IsDebugMode()) return ZBAL_ReportError(kZBALNotAllowed, "Debug mode is not enabled\n");
    // Nothing yet (the mixer has made no block in debug mode): no signal, and nothing held.
    AudioBuffer* buffer = DecoderEngine_AcquireDebugSignal();
    *samples = buffer ? buffer->data : nullptr;
    *frames = buffer ? buffer->frames : 0;
    *channels = buffer ? buffer->channels : 0;
    return kZBALOk;
}

ZBALStatus ZBAL_EngineReleaseDebugSignal() {
    if (!DecoderEngine_IsDebugMode()) return ZBAL_ReportError(kZBALNotAllowed, "Debug mode is not enabled\n");
    DecoderEngine_ReleaseDebugSignal();
    return kZBALOk;
}

ZBALStatus ZBAL_EngineGetNumSources(int32_t* out) {
    if (!out) return NullOut();
    ALCcontext_struct* context = zbalGetCurrentContext();
    if (!context) return ZBAL_ReportError(kZBALNotInitialised, "Audio context has not been initialised\n");
    // The source list is read under the context's lock, which keeps its size steady during the
    // read.
    AudioMutexHold hold(&context->lock);
    *out = static_cast<int32_t>(context->sources.size());
    return kZBALOk;
}

// Writes one entry per source with no limit passed in, so out must have room for as many entries
// as ZBAL_EngineGetNumSources reports, with no sources added in between.
ZBALStatus ZBAL_EngineGetDebugInfo(AudioSourceDebugInfo* out) {
    if (!out) return NullOut();
    ALCcontext_struct* context = zbalGetCurrentContext();
    if (!context) return ZBAL_ReportError(kZBALNotInitialised, "The audio context has not been initialised\n");
    AudioMutexHold hold(&context->lock);
    for (ALsource* source : context->sources) {
        AudioSourceDebugInfo& info = *out++;
        const ALbuffer* buffer = source->current;
        info.source = static_cast<int32_t>(source->name);
        info.buffer = buffer ? static_cast<int32_t>(buffer->name) : -1;
        // Points into the buffer's own label, so copy the text if it has to outlive the buffer.
        info.bufferName = buffer && !buffer->label.empty() ? buffer->label.c_str() : "none";
        info.syncSource = source->linkLeader ? static_cast<int32_t>(source->linkLeader->name) : -1;
        info.numQueued = source->queued;
        // Scaled to an integer: a gain of 1.0 gives 65535 and 0.5 gives 32767, the fraction being
        // cut off.
        info.gain = static_cast<int32_t>(source->currentGain * 65535.0f);
        info.position = static_cast<int32_t>(source->playPosition);
        // Fraction of the buffer played: position 24000 of length 96000 gives 0.25. A missing or
        // zero-length buffer reads 0, which avoids a division by zero.
        info.progress = buffer && buffer->length ? static_cast<float>(source->playPosition) / buffer->length : 0.0f;
        switch (source->state) {
            case kZbalPending: info.state = 1; break;
            case kZbalPlaying: info.state = 2; break;
            case kZbalPaused: info.state = 3; break;
            case kZbalStopping: info.state = 4; break;
            case kZbalStopped: info.state = 5; break;
            default: info.state = 0; break;
        }
    }
    return kZBALOk;
}

// The three values differ once there are gaps. For an active emitter, a null, an inactive emitter
// and another null, last is 2, size is 4 and active is 1. Without any emitter last stays -1.
ZBALStatus ZBAL_EngineGetNumEmitters(int32_t* last, int32_t* size, uint32_t* active) {
    if (!last || !size || !active) return NullOut();
    *last = -1;
    *active = 0;
    for (size_t i = 0; i < g_emitters.size(); ++i) {
        if (!g_emitters[i]) continue;
        *last = static_cast<int32_t>(i);
        *active += g_emitters[i]->active ? 1 : 0;
    }
    *size = static_cast<int32_t>(g_emitters.size());
    return kZBALOk;
}

ZBALStatus ZBAL_EngineGetSampleRate(int32_t* out) {
    if (!out) return NullOut();
    ALCdevice_struct* device = Audio_GetDevice();
    if (!device) return ZBAL_ReportError(kZBALNotInitialised, "Audio output device has not been initialised\n");
    *out = static_cast<int32_t>(device->frequency);
    return kZBALOk;
}

// Amplitude decibels: 0 dB gives 1, 20 dB gives 10 and -6 dB about 0.501.
ZBALStatus ZBAL_DbToLin(double db, double* out) {
    if (!out) return NullOut();
    *out = pow(10.0, db / 20.0);
    return kZBALOk;
}

// The inverse of ZBAL_DbToLin: 0.5 gives about -6.02. A gain of 0 gives minus infinity and a
// negative one NaN, so callers that need a finite number must check first.
ZBALStatus ZBAL_LinToDb(double gain, double* out) {
    if (!out) return NullOut();
    *out = 20.0 * log10(gain);
    return kZBALOk;
}

// Takes one event per call; to drain them, call until kZBALNothingPending comes back.
ZBALStatus ZBAL_PopPlaybackEndedEvent(PlaybackEndRecord* out) {
    if (!out) return NullOut();
    return PlaybackEndTracker_PopEnded(out) ? kZBALOk : kZBALNothingPending;
}
