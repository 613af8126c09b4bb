/*
 * Starts, ticks and ends the sound library and turns its pending results into game events, with
 * g_state deciding whether a guarded call may go through. Audio_Init must come first, since it
 * moves the state to running. Audio_Tick then advances the library and drains ended voices, queue
 * buffers, loaded groups and captured input, in that order. Library statuses mostly pass through
 * Audio_CheckStatus, which prints or raises them and tells the caller whether to give up.
 * Audio_Quit and AudioFrontEnd_Reset end the library before they free the group file contents it
 * was reading.
 */
#include "runner/audio/AudioFrontEnd.h"

#include <stdio.h>

#include <unordered_set>

#include "runner/audio/AudioPackage.h"
#include "runner/audio/AudioPlayParams.h"
#include "runner/audio/AudioRuntimeSounds.h"
#include "runner/audio/AudioStructs.h"
#include "runner/audio/Audio_Interface.h"
#include "runner/audio/zbal/AudioMixer.h"
#include "runner/audio/zbal/AudioPlatform.h"
#include "runner/audio/zbal/PlaybackEndTracker.h"
#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/function/Ds.h"
#include "runner/function/Function_Debug.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/io/FilePath.h"
#include "runner/net/AsyncEvent.h"

// AudioPackage.cpp: a block the library gave back; after the library's end,
// every block it still held.
void Audio_FreeGroupData(void* data);
void Audio_FreeHandedOverGroupData();

namespace {

// Audio_Init sets this to running, Audio_Quit to shut down and AudioFrontEnd_Reset back to not
// initialised. Audio_Guard lets calls through only in the running state.
AudioFrontEndState g_state = kAudioNotInitialised;
bool g_noAudio = false;
bool g_throwOnError = true;
// Ids of streamed sounds whose file was found, so later plays skip the disk look-up. A missing
// file is not recorded and is looked up again on the next play. An id must be forgotten before it
// stands for another path, or the new file would go unchecked.
std::unordered_set<int32_t> g_checkedStreams;

constexpr int32_t kEventGroupLoaded = 72;
constexpr int32_t kEventCapture = 73;
constexpr int32_t kEventQueue = 74;
constexpr int32_t kEventSystemStatus = 75;
constexpr int32_t kEventVoiceEnded = 80;

// The text goes in as an argument of "%s", so a percent sign inside a library message is not read
// as a format.
void Raise(const char* text) {
    if (g_throwOnError) Error_ReportRuntime("%s", text);
    else Console_Printf("Error: %s", text);
}

// The buffer's audio reference count falls by one for a chunk or buffer sound
// that no longer reads it.
void ReleaseBuffer(int32_t bufferId) {
    // The buffer may have been deleted while the library still used it; then there is no count
    // left to lower.
    IBuffer* buffer = Buffer_GetByIndex(bufferId);
    if (!buffer) return;
    if (--buffer->audioRefCount < 0) Console_Printf("Decrementing buffer ref count to less than zero\n");
}

void GenerateEndOfPlaybackEvents() {
    if (!Audio_Guard("Audio_GenerateEndOfPlaybackEvents")) return;
    PlaybackEndRecord record;
    // One tick can end several voices, so this pops until the library reports something other than
    // kZBALOk; each record becomes its own event.
    while (ZBAL_PopPlaybackEndedEvent(&record) == kZBALOk) {
        AsyncEvent_Post(DsMap_CreateFromPairs(3, "sound_id", double(record.voiceId), nullptr, "asset_id",
                                              double(record.assetId), nullptr, "was_stopped",
                                              record.stopped ? 1.0 : 0.0, nullptr),
                        kEventVoiceEnded);
    }
}

}  // namespace

void Audio_GenerateQueueEvents() {
    if (!Audio_Guard("Audio_GenerateQueueEvents")) return;
    int32_t count = 0;
    // A failed query and an empty queue both leave here, before anything is allocated.
    if (Audio_CheckStatus(ZBAL_GetNumQueueEvents(&count)) || count <= 0) return;
    auto* events = static_cast<AudioQueueEvent*>(
        Memory_Alloc(sizeof(AudioQueueEvent) * size_t(count), __FILE__, __LINE__, true));
    // The library gets no array length, so the array must hold the count asked for just above.
    // With a count of 3, three records are allocated, filled and posted.
    if (!Audio_CheckStatus(ZBAL_GenerateQueueEvents(events))) {
        for (int32_t i = 0; i < count; ++i) {
            // The reference is dropped before the event is posted, so the count no longer includes
            // this use when game code learns that the buffer is done.
            ReleaseBuffer(events[i].bufferId);
            AsyncEvent_Post(DsMap_CreateFromPairs(3, "queue_id", double(events[i].queueId), nullptr, "buffer_id",
                                                  double(events[i].bufferId), nullptr, "queue_shutdown",
                                                  double(events[i].freeing), nullptr),
                            kEventQueue);
        }
    }
    Memory_Free(events);
}

namespace {

void TickGroups() {
    if (!Audio_Guard("Audio_TickGroups")) return;
    // Files still waiting are handed over first, then finished loads are announced, and last the
    // contents of unloaded groups are taken back and freed.
    Audio_GroupProcessLoaded();
    int32_t id = -1;
    while (ZBAL_GroupPopLoaded(&id) == kZBALOk) {
        AsyncEvent_Post(DsMap_CreateFromPairs(2, "type", 0.0, "audiogroup_load", "group_id", double(id), nullptr),
                        kEventGroupLoaded);
    }
    void* data = nullptr;
    while (ZBAL_GroupPopFreedData(&data) == kZBALOk) Audio_FreeGroupData(data);
}

// Open inputs are taken to be the handles 0 .. active count - 1: handles are
// given out lowest free first, so this holds while inputs stop in the order
// they started.
void TickInputs() {
    if (!Audio_Guard("Audio_TickInputs")) return;
    int32_t active = 0;
    if (Audio_CheckStatus(ZBAL_InputGetNumActive(&active))) return;
    for (int32_t h = 0; h < active; ++h) {
        int32_t available = 0;
        // An input with nothing captured yet is skipped, so no empty buffer is created and no
        // event is posted for it.
        if (Audio_CheckStatus(ZBAL_InputGetAvailable(h, &available)) || available <= 0) continue;
        const int32_t index = Buffer_Create(available, 3, 0);
        IBuffer* buffer = Buffer_GetByIndex(index);
        if (!buffer) continue;
        if (ZBAL_InputRead(h, buffer->data, available) != kZBALOk) {
            Console_Printf("Error: Failed to fetch data for audio input handle %d\n", h);
            // No event will carry this buffer to game code, so it is deleted here. The break also
            // leaves the remaining inputs until the next tick.
            Buffer_Delete(index);
            break;
        }
        // The used size is capped at the buffer's real size: 4096 bytes available in a 4096-byte
        // buffer gives 4096, and a smaller buffer gives its own size.
        buffer->usedSize = available < buffer->size ? available : buffer->size;
        AsyncEvent_PostWithBuffer(DsMap_CreateFromPairs(3, "buffer_id", double(index), nullptr, "channel_index",
                                                        double(h), nullptr, "data_len", double(available), nullptr),
                                  index, kEventCapture);
    }
}

}  // namespace

AudioFrontEndState Audio_GetState() { return g_state; }
void Audio_SetNoAudio(bool on) { g_noAudio = on; }
bool Audio_IsNoAudio() { return g_noAudio; }

// With sound off the refusal is silent, because it is expected; in a wrong state it names the
// caller. Every path that reaches the library through this guard needs a default for the refused
// case.
bool Audio_Guard(const char* name) {
    if (g_noAudio) return false;
    if (g_state != kAudioRunning) {
        Console_Printf("Warning: Prevented call into an uninitialised zbal from %s\n", name);
        return false;
    }
    return true;
}

bool Audio_CheckStatus(ZBALStatus status) {
    switch (status) {
    case kZBALOk:
    case kZBALNothingPending:
        // Nothing pending gives true without any message, so callers that return on true also stop
        // when there is simply no result.
        return status != kZBALOk;
    case kZBALFailed:
    case kZBALNotInitialised:
    case kZBALNullParameter:
    case kZBALNoSuchVoice:
        Console_Printf("Error: %s", ZBAL_GetLastErrorText());
        return true;
    case kZBALNotAllowed:
    case kZBALNoSuchIndex:
    case kZBALOutOfRange:
        Raise(ZBAL_GetLastErrorText());
        return true;
    }
    Raise("Unknown zbal error - please report this as a bug!\n");
    return true;
}

void Audio_SetThrowOnError(bool on) { g_throwOnError = on; }

namespace {

// audio_bus_main: the main bus's struct once the library has started, else
// undefined (sound is off or did not start).
bool GetMainBus(ZBObjectBase*, int32_t, RValue* out) {
    // The bus is looked up on each read, so the variable follows the main bus as it comes into
    // being.
    AudioBusStruct* bus = AudioBus_GetMain();
    if (bus != nullptr) {
        Value_SetObject(out, bus);
    } else {
        Value_InitUndefined(out);
    }
    return true;
}

}  // namespace

void Audio_Init() {
    // The variable is provided before the "-noaudio" exit, so game code can still read it with
    // sound off and gets undefined.
    BuiltinVar_Provide("audio_bus_main", GetMainBus, nullptr);
    if (g_noAudio) return;
    Audio_InstallPlatformCallbacks();
    Audio_CheckStatus(ZBAL_Init());
    // The state changes before the main bus is made, so guarded calls during its creation are let
    // through.
    g_state = kAudioRunning;
    AudioBus_CreateMain();
}

void Audio_Tick() {
    if (!Audio_Guard("Audio_Tick")) return;
    // The library is advanced first, so that the steps below collect what this tick has produced.
    Audio_CheckStatus(ZBAL_Tick());
    GenerateEndOfPlaybackEvents();
    Audio_GenerateQueueEvents();
    TickGroups();
    TickInputs();
}

void Audio_SetTickClock(int64_t (*micros)()) { ZBAL_SetTickClock(micros); }

void Audio_SubTick() {
    if (!Audio_Guard("Audio_SubTick")) return;
    Audio_CheckStatus(ZBAL_SubTick());
}

void Audio_Quit() {
    if (!Audio_Guard("Audio_Quit")) return;
    Audio_CheckStatus(ZBAL_Quit());
    // The blocks may be freed only once the library has ended, as until then it can still read
    // samples from them.
    Audio_FreeHandedOverGroupData();
    g_state = kAudioShutDown;
}

void Audio_SoundStopAll(bool immediately) {
    if (!Audio_Guard("Audio_SoundStopAll")) return;
    Audio_CheckStatus(ZBAL_AudioStopAll(immediately));
}

void Audio_PostSystemStatusEvent() {
    bool available = false;
    // The guard is not asked with "-noaudio", and a refusal leaves available false, so the event
    // is posted in every case.
    if (!g_noAudio && Audio_Guard("Audio_EngineIsAvailable")) {
        int32_t out = 0;
        Audio_CheckStatus(ZBAL_EngineIsAvailable(&out));
        available = out != 0;
    }
    AsyncEvent_Post(DsMap_CreateFromPairs(2, "event_type", 0.0, "audio_system_status", "status", 0.0,
                                          available ? "available" : "unavailable"),
                    kEventSystemStatus);
}

void AudioFrontEnd_Reset() {
    // The library's asset and group tables outlive a package that never
    // started it; its end empties them in every state.
    ZBAL_Quit();
    Audio_ResetProcessState();
    Audio_FreeHandedOverGroupData();
    Sound_ForgetPackageNames();
    g_checkedStreams.clear();
    g_state = kAudioNotInitialised;
    g_throwOnError = true;
}

// ---- play requests ----

void Audio_MarkCheckedStream(int32_t id) { g_checkedStreams.insert(id); }
void Audio_ForgetCheckedStream(int32_t id) { g_checkedStreams.erase(id); }

// Ids without a path are played straight away; the file check concerns streamed sounds. The voice
// is preset to all ones, which converts to -1, so a refused or failed play gives -1 without a
// separate branch.
int32_t Audio_SoundPlay(const AudioPlayParams* params) {
    if (!Audio_Guard("Audio_SoundPlay")) return -1;
    const char* path = nullptr;
    Audio_CheckStatus(ZBAL_AudioGetPath(params->sound, &path));
    if (path && path[0] && !g_checkedStreams.count(params->sound)) {
        if (File_Exists(path)) g_checkedStreams.insert(params->sound);
        else Error_ReportRuntime("Failed to find streamed sound with path '%s'\n", path);
    }
    uint32_t voice = uint32_t(-1);
    Audio_CheckStatus(ZBAL_AudioPlay(params, &voice));
    return int32_t(voice);
}

// ---- the debug overlay's view of the engine ----

AudioDebugSignal Audio_EngineAcquireDebugSignal() {
    AudioDebugSignal signal;
    if (!Audio_Guard("Audio_EngineAcquireDebugSignal")) return signal;
    const ZBALStatus status = ZBAL_EngineAcquireDebugSignal(&signal.samples, &signal.frames, &signal.channels);
    // Debug mode off is an ordinary state for the overlay's audio window (it
    // can be open without it), not an error to raise every frame.
    if (status == kZBALNotAllowed) return AudioDebugSignal();
    // A fresh signal is returned instead of the local one, which a failed call might have partly
    // filled. The caller can thus go by the samples pointer alone.
    if (Audio_CheckStatus(status)) return AudioDebugSignal();
    return signal;
}

void Audio_EngineReleaseDebugSignal() {
    Audio_Forward("Audio_EngineReleaseDebugSignal", ZBAL_EngineReleaseDebugSignal);
}

std::vector<AudioSourceDebugInfo> Audio_EngineGetDebugInfo() {
    std::vector<AudioSourceDebugInfo> records;
    if (!Audio_Guard("Audio_EngineGetDebugInfo")) return records;
    int32_t count = 0;
    // With no sources the vector stays empty, and the library is not handed the data pointer of an
    // empty vector.
    if (Audio_CheckStatus(ZBAL_EngineGetNumSources(&count)) || count <= 0) return records;
    records.resize(size_t(count));
    // The records already exist at this point, so a failure clears them; otherwise the caller
    // would take blank records for sources.
    if (Audio_CheckStatus(ZBAL_EngineGetDebugInfo(records.data()))) records.clear();
    return records;
}

int32_t Audio_EngineGetNumEmitters(int32_t* highest, int32_t* size) {
    if (!Audio_Guard("Audio_EngineGetNumEmitters")) return 0;
    // The library works on copies, so the caller's two values change only when the query succeeds.
    int32_t last = *highest, length = *size;
    uint32_t active = 0;
    if (Audio_CheckStatus(ZBAL_EngineGetNumEmitters(&last, &length, &active))) return 0;
    *highest = last;
    *size = length;
    return int32_t(active);
}

void Audio_EngineSetDebugMode(bool on) {
    // The overlay's windows are set before the guarded call, so they change even when the library
    // is not running.
    DebugOverlay_OpenWindows = on ? kOverlayShown | kOverlayAudio : 0;
    Audio_Forward("Audio_EngineSetDebugMode", ZBAL_EngineSetDebugMode, on ? 1 : 0);
}

// ---- asset look-ups ----

int32_t Audio_Find(const char* name) {
    if (!Audio_Guard("Audio_Find")) return -1;
    uint32_t index = uint32_t(-1);
    // The status is dropped on purpose: an unknown name is an ordinary answer, and the preset
    // index then comes back as -1.
    ZBAL_AudioFind(name, &index);
    return int32_t(index);
}

bool Audio_SoundExists(int32_t id) { return Audio_Get<bool>("Audio_SoundExists", false, ZBAL_AudioExists, id); }

const char* Audio_SoundGetName(int32_t id) {
    const char* name = Audio_Get<const char*>("Audio_SoundGetName", nullptr, ZBAL_AudioGetName, id);
    return name ? name : "<undefined>";
}

void Audio_SoundList(std::vector<int32_t>* list) {
    if (!Audio_Guard("Audio_SoundList")) return;
    int32_t count = 0;
    if (Audio_CheckStatus(ZBAL_AudioGetCount(&count))) return;
    // The list grows but never shrinks. A list of 10 with 4 assets keeps its size, and entries 4
    // to 9 keep their old values, so the size is not the asset count.
    if (list->size() < size_t(count)) list->resize(size_t(count), 0);
    if (count > 0) Audio_CheckStatus(ZBAL_AudioList(list->data()));
}

// ---- buses and effects ----

void Audio_BusSetParameter(int32_t handle, int32_t parameter, double value) {
    Audio_Forward("Audio_BusSetParameter", ZBAL_BusSetParameter, handle, parameter, value);
}

double Audio_BusGetParameter(int32_t handle, int32_t parameter) {
    return Audio_Get<double>("Audio_BusGetParameter", 0.0, ZBAL_BusGetParameter, handle, parameter);
}

AudioBusStruct* Audio_BusCreate() { return AudioBus_Create(); }

void Audio_BusDestroy(AudioBusStruct* bus) {
    const int32_t handle = bus->GetHandle();
    // Bus structs may be collected after the library has ended, silently.
    // Outside a running library the engine bus is left alone, but a struct
    // that goes away never stays behind in the registry.
    if (g_state == kAudioShutDown || !Audio_Guard("Audio_BusDestroy")) {
        // The handle may by now belong to another struct, so the entry is removed only if it still
        // points at this one.
        if (AudioBus_FindByHandle(handle) == bus) AudioBus_Unregister(handle);
        return;
    }
    // The main bus keeps its engine bus, but its struct is unregistered like the others.
    if (bus != AudioBus_GetMain()) Audio_CheckStatus(ZBAL_BusDestroy(handle));
    AudioBus_Unregister(handle);
}

AudioEffectStruct* Audio_EffectStructCreate(int32_t type, ZBObjectBase* initialiser) {
    return AudioEffectStruct_Create(type, initialiser);
}
