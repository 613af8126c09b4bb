// What every module of the audio library shares: the status codes of its entry
// points, the device-error check, the tick time, the source names of the voice
// slots and the output format as effects see it.
#pragma once

#include <stdint.h>

#include <vector>

enum ZBALStatus : int32_t {
    kZBALOk = 0,
    kZBALFailed = 1,          // operation failed
    kZBALNotInitialised = 2,  // part of the library not initialised
    kZBALNullParameter = 3,   // a required output parameter was null
    kZBALNotAllowed = 4,      // operation not allowed now
    kZBALNoSuchIndex = 5,     // index or handle names nothing
    kZBALNoSuchVoice = 6,     // voice id names no voice
    kZBALOutOfRange = 7,      // value out of range
    kZBALNothingPending = 8,  // a queue to take from was empty
};

// Reads and clears the device layer's pending error; a non-zero one is logged
// at level 2 with the step just taken and where it was taken. Returns the error.
int32_t Audio_CheckDeviceError(const char* step, const char* file, const char* function, int32_t line);

// The time stamp taken once per engine tick (NowNanoseconds clock); every
// source played during a frame carries it.
int64_t Audio_GetTickTime();
void Audio_SetTickTime(int64_t nanoseconds);

// Source names of the voice slots: voice slot i plays on names[i].
void Audio_SetSourceNames(const uint32_t* names, int32_t count);
// The source name of a voice slot; 0 for a slot that does not exist.
uint32_t Audio_GetSourceName(int32_t voiceIndex);

// The output format: channel count in the high 32 bits, sample rate in the low
// 32 bits (from the current context's device; stereo 48000 without one).
uint64_t Audio_GetDeviceFormat();

// ---- the context ----
//
// One per process, touched from the main thread only. Its asset tables, names
// and groups exist from process start (the package reader fills them before
// ZBAL_Init); the device, sources, mixer, listener, decoder engine and tracker
// exist between ZBAL_Init and ZBAL_Quit.

struct AudioSound;
struct AudioNoise;
struct AudioEmitter;
struct AudioListener;
struct AudioSoundInfo;
struct AudioPlayParams;
struct PlaybackEndRecord;
struct ALCdevice_struct;

// Id spaces: below 100000 package assets, then buffer sounds, play queues and
// streams by 100000 each; from 400000 voices.
constexpr int32_t kBufferSoundIdBase = 100000;
constexpr int32_t kQueueIdBase = 200000;
constexpr int32_t kStreamIdBase = 300000;
constexpr int32_t kVoiceIdBase = 400000;
constexpr int32_t kDefaultVoiceCount = 128;

enum AudioAssetTable : int32_t { kTableAssets = 0, kTableBufferSounds = 1, kTableQueues = 2, kTableStreams = 3 };

inline bool Audio_IsQueueId(int64_t id) { return id >= kQueueIdBase && id < kStreamIdBase; }

std::vector<AudioSound*>& Audio_AssetTable(int32_t table);
// The first empty slot of a table, or a new one at its end.
int32_t Audio_TakeAssetSlot(int32_t table, AudioSound* sound);
std::vector<AudioNoise*>& Audio_Voices();
std::vector<AudioEmitter*>& Audio_Emitters();
// Tells the tick that emitter's voice list has entries now (it moves the
// voices of such emitters only).
void Audio_NoteEmitterVoices(AudioEmitter* emitter);
AudioSound* Audio_GetAsset(int32_t id);
// The active, not stopping voice with that id.
AudioNoise* Audio_FindNoise(int32_t voiceId);
// The first not stopping voice of the asset, in slot order.
AudioNoise* Audio_FindNoiseForAsset(int32_t assetId);
// An active emitter, or none.
AudioEmitter* Audio_GetEmitter(int32_t index);
AudioListener* Audio_GetListener();
ALCdevice_struct* Audio_GetDevice();
uint32_t Audio_NextVoiceId();
uint32_t Audio_GetDefaultListenerMask();
void Audio_SetDefaultListenerMask(uint32_t mask);
int32_t Audio_GetFalloffModel();
// The voice count the sources are made for.
int32_t Audio_GetNumVoices();
void Audio_CreateSources(int32_t count);
void Audio_DeleteSources(const char* function);

// The voice id counter, the falloff model, the default listener mask and the
// default-device flags outlive ZBAL_Quit (ids never repeat within a run); this
// puts them back as at process start, for a next run of the library in the
// same process (the front end's reset at the end of a run).
void Audio_ResetProcessState();

// ---- context entry points ----
ZBALStatus ZBAL_Init();
ZBALStatus ZBAL_Tick();
// A clock in microseconds that paces the mixing in place of the output
// device's own: while one is set, each tick first mixes as many frames as
// the clock moved since the tick before (none on the first), and the device
// mixes nothing itself. A program whose frames run on a clock of their own
// (faster or slower than real time) then hears every sound for as many of
// its frames as the sound lasts, and a sound ends in the same frame on every
// run. Null puts the device's own pacing back; setting the clock already set
// changes nothing.
void ZBAL_SetTickClock(int64_t (*micros)());
ZBALStatus ZBAL_SubTick();
ZBALStatus ZBAL_Quit();
ZBALStatus ZBAL_EngineSetNumVoices(int32_t count);
ZBALStatus ZBAL_EngineSetFalloffModel(uint32_t model);
ZBALStatus ZBAL_EngineIsAvailable(int32_t* out);
ZBALStatus ZBAL_EngineSetDebugMode(int32_t on);
ZBALStatus ZBAL_EngineAcquireDebugSignal(float** samples, int32_t* frames, int32_t* channels);
ZBALStatus ZBAL_EngineReleaseDebugSignal();
ZBALStatus ZBAL_EngineGetNumSources(int32_t* out);
struct AudioSourceDebugInfo {
    int32_t source;
    int32_t buffer;
    const char* bufferName;
    int32_t syncSource;
    int32_t numQueued;
    int32_t gain;
    int32_t position;
    float progress;
    int32_t state;  // 0 initial, 1 pending, 2 playing, 3 paused, 4 stopping, 5 stopped
};
ZBALStatus ZBAL_EngineGetDebugInfo(AudioSourceDebugInfo* out);
ZBALStatus ZBAL_EngineGetNumEmitters(int32_t* last, int32_t* size, uint32_t* active);
ZBALStatus ZBAL_EngineGetSampleRate(int32_t* out);
ZBALStatus ZBAL_DbToLin(double db, double* out);
ZBALStatus ZBAL_LinToDb(double gain, double* out);
ZBALStatus ZBAL_PopPlaybackEndedEvent(PlaybackEndRecord* out);

// ---- assets and instance properties ----
ZBALStatus ZBAL_AudioCreate(const AudioSoundInfo* info, int32_t* index);
ZBALStatus ZBAL_AudioSetGroupData(int32_t groupId, int32_t groupIndex, const void* data);
ZBALStatus ZBAL_AudioFind(const char* name, uint32_t* index);
ZBALStatus ZBAL_AudioGetName(int32_t id, const char** out);
ZBALStatus ZBAL_AudioGetPath(int32_t id, const char** out);
ZBALStatus ZBAL_AudioGetType(int32_t id, uint32_t* out);
ZBALStatus ZBAL_AudioGetCount(int32_t* out);
ZBALStatus ZBAL_AudioList(int32_t* out);
ZBALStatus ZBAL_AudioGetDuration(int32_t id, float* out);
ZBALStatus ZBAL_AudioGetGroupId(int32_t id, uint32_t* out);
ZBALStatus ZBAL_AudioGetIdFromVoice(int32_t voiceId, uint32_t* out);
ZBALStatus ZBAL_AudioGetGain(int32_t id, float* out);
ZBALStatus ZBAL_AudioSetGain(int32_t id, float gain, int32_t milliseconds);
ZBALStatus ZBAL_AudioGetPitch(int32_t id, float* out);
ZBALStatus ZBAL_AudioSetPitch(int32_t id, float pitch);
ZBALStatus ZBAL_AudioGetListenerMask(int32_t id, uint32_t* out);
ZBALStatus ZBAL_AudioSetListenerMask(int32_t voiceId, int32_t mask);
ZBALStatus ZBAL_AudioGetPlaybackPosition(int32_t id, float* seconds);
ZBALStatus ZBAL_AudioSetPlaybackPosition(int32_t id, float seconds);
ZBALStatus ZBAL_LoopGetStart(int32_t id, double* out);
ZBALStatus ZBAL_LoopGetEnd(int32_t id, double* out);
ZBALStatus ZBAL_LoopGetState(int32_t voiceId, bool* out);
ZBALStatus ZBAL_LoopSetStart(int32_t id, double seconds);
ZBALStatus ZBAL_LoopSetEnd(int32_t id, double seconds);
ZBALStatus ZBAL_LoopSetState(int32_t voiceId, bool loop);

// ---- playing ----
ZBALStatus ZBAL_AudioPlay(const AudioPlayParams* params, uint32_t* voiceId);
ZBALStatus ZBAL_AudioStop(int32_t id);
ZBALStatus ZBAL_AudioStopAll(bool immediate);
ZBALStatus ZBAL_AudioPause(int32_t id);
ZBALStatus ZBAL_AudioPauseAll();
ZBALStatus ZBAL_AudioResume(int32_t id);
ZBALStatus ZBAL_AudioResumeAll();
ZBALStatus ZBAL_AudioIsPlaying(int32_t id, bool* out);
ZBALStatus ZBAL_AudioIsPaused(int32_t id, bool* out);
ZBALStatus ZBAL_AudioExists(int32_t id, bool* out);

struct AudioPlayConfig;
AudioNoise* Audio_GetSoundSourceToPlay(int32_t assetId, float priority);
int32_t Audio_StartPlay(const AudioPlayConfig* config);
bool Audio_StartSoundNoise(AudioSound* asset, AudioNoise* voice);
void Audio_StopSoundNoise(AudioNoise* voice, bool immediate);
void Audio_PauseSoundNoise(AudioNoise* voice);
void Audio_ResumeSoundNoise(AudioNoise* voice);
bool Audio_NoiseIsPlaying(const AudioNoise* voice);
bool Audio_NoiseIsPaused(const AudioNoise* voice);
void Audio_ReleaseNoise(AudioNoise* voice);

// ---- buffer sounds, play queues and streams ----
struct AudioQueueEvent {
    int32_t queueId;
    int32_t bufferId;  // -1 when the played buffer belonged to no buffer sound
    uint8_t freeing;   // 1 when produced by ZBAL_QueueFree
};
ZBALStatus ZBAL_BufferSoundCreate(const void* bytes, int32_t bufferId, int32_t format, int32_t sampleRate,
                                  int32_t offset, int32_t length, int32_t layout, int32_t* id);
ZBALStatus ZBAL_BufferSoundFree(int32_t id, int32_t* bufferId);
ZBALStatus ZBAL_QueueCreate(int32_t format, int32_t sampleRate, int32_t layout, int32_t events, uint32_t* id);
ZBALStatus ZBAL_QueueBuffer(int32_t queueId, const void* bytes, int32_t bufferId, int32_t offset, int32_t length,
                            int32_t* voiceId);
ZBALStatus ZBAL_QueueFree(int32_t queueId);
ZBALStatus ZBAL_QueueGetNumBuffers(int32_t id, int32_t* out);
ZBALStatus ZBAL_GetNumQueueEvents(int32_t* out);
ZBALStatus ZBAL_GenerateQueueEvents(AudioQueueEvent* out);
ZBALStatus ZBAL_StreamCreate(const char* path, int32_t* id);
ZBALStatus ZBAL_StreamFree(int32_t id);
void Audio_ProcessQueue(AudioNoise* voice, int32_t queueId, bool freeing);
void Audio_ClearQueueEvents();

// ---- emitters and listener ----
struct AudioListenerInfo {
    const char* name;
    int32_t mask;
    int32_t index;
};
ZBALStatus ZBAL_EmitterCreate(int32_t* index);
ZBALStatus ZBAL_EmitterExists(int32_t index, bool* out);
ZBALStatus ZBAL_EmitterFree(int32_t index);
ZBALStatus ZBAL_EmitterGetPosition(int32_t index, float* x, float* y, float* z);
ZBALStatus ZBAL_EmitterGetVelocity(int32_t index, float* x, float* y, float* z);
ZBALStatus ZBAL_EmitterSetPosition(int32_t index, double x, double y, double z);
ZBALStatus ZBAL_EmitterSetVelocity(int32_t index, double x, double y, double z);
ZBALStatus ZBAL_EmitterGetGain(int32_t index, float* out);
ZBALStatus ZBAL_EmitterGetPitch(int32_t index, float* out);
ZBALStatus ZBAL_EmitterSetGain(int32_t index, double gain);
ZBALStatus ZBAL_EmitterSetPitch(int32_t index, double pitch);
ZBALStatus ZBAL_EmitterGetListenerMask(int32_t index, uint32_t* out);
ZBALStatus ZBAL_EmitterSetListenerMask(int32_t index, int32_t mask);
ZBALStatus ZBAL_EmitterSetFalloff(int32_t index, double referenceDistance, double maxDistance, double rolloff);
ZBALStatus ZBAL_EmitterGetBus(int32_t index, int32_t* handle);
ZBALStatus ZBAL_EmitterSetBus(int32_t index, int32_t handle);
ZBALStatus ZBAL_ListenerGetCount(int32_t* out);
ZBALStatus ZBAL_ListenerGetInfo(int32_t index, AudioListenerInfo* out);
ZBALStatus ZBAL_ListenerGetData(int32_t index, float* out12);
ZBALStatus ZBAL_ListenerGetGain(int32_t index, float* out);
ZBALStatus ZBAL_ListenerSetGain(int32_t index, float gain);
ZBALStatus ZBAL_ListenerSetPosition(int32_t index, double x, double y, double z);
ZBALStatus ZBAL_ListenerSetVelocity(int32_t index, double x, double y, double z);
ZBALStatus ZBAL_ListenerSetOrientation(int32_t index, double atX, double atY, double atZ, double upX, double upY,
                                       double upZ);
ZBALStatus ZBAL_ListenerGetGlobalMask(int32_t* out);
ZBALStatus ZBAL_ListenerSetGlobalMask(int32_t mask);

// ---- audio input ----
ZBALStatus ZBAL_InputGetCount(int32_t* out);
ZBALStatus ZBAL_InputGetInfo(int32_t deviceIndex, const char** out);
ZBALStatus ZBAL_InputStart(int32_t deviceIndex, uint32_t* handle);
ZBALStatus ZBAL_InputStop(int32_t handle);
ZBALStatus ZBAL_InputGetNumActive(int32_t* out);
ZBALStatus ZBAL_InputGetAvailable(int32_t handle, int32_t* bytes);
ZBALStatus ZBAL_InputRead(int32_t handle, void* bytes, int32_t count);
// Stops every capturing input and forgets all of them (the library's end).
void Audio_CloseInputs();

// ---- sync groups ----
ZBALStatus ZBAL_SyncGroupCreate(bool loop, uint32_t* index);
ZBALStatus ZBAL_SyncGroupFree(int32_t index);
ZBALStatus ZBAL_SyncGroupAddSound(int32_t index, int32_t assetId, uint32_t* track);
ZBALStatus ZBAL_SyncGroupPlay(int32_t index);
ZBALStatus ZBAL_SyncGroupPause(int32_t index);
ZBALStatus ZBAL_SyncGroupResume(int32_t index);
ZBALStatus ZBAL_SyncGroupStop(int32_t index);
ZBALStatus ZBAL_SyncGroupGetPlaybackPosition(int32_t index, float* seconds);
ZBALStatus ZBAL_SyncGroupIsPlaying(int32_t index, bool* out);
ZBALStatus ZBAL_SyncGroupIsPaused(int32_t index, bool* out);

// ---- buses, effects and audio groups ----
// Bus 0 is the main bus; effect handles come from the mixer's effect registry.
ZBALStatus ZBAL_BusCreate(int32_t* handle);
ZBALStatus ZBAL_BusDestroy(int32_t handle);
ZBALStatus ZBAL_BusClearEmitters(int32_t handle);
ZBALStatus ZBAL_BusGetNumEmitters(int32_t handle, int32_t* out);
ZBALStatus ZBAL_BusGetEmitterIds(int32_t handle, std::vector<int32_t>* out);
// Parameter 0 is the bypass (0 or 1), 1 the gain.
ZBALStatus ZBAL_BusGetParameter(int32_t handle, int32_t parameter, double* out);
ZBALStatus ZBAL_BusSetParameter(int32_t handle, int32_t parameter, double value);
// -1 for an empty slot or one outside 0 to 7.
ZBALStatus ZBAL_BusGetEffect(int32_t handle, int32_t slot, int32_t* out);
ZBALStatus ZBAL_BusSetEffect(int32_t handle, int32_t slot, int32_t effect);
ZBALStatus ZBAL_BusClearEffect(int32_t handle, int32_t slot);
// parameters: one value per row of the type's table, or null for the defaults.
ZBALStatus ZBAL_EffectCreate(int32_t type, const double* parameters, uint32_t* handle);
ZBALStatus ZBAL_EffectDestroy(int32_t handle);
ZBALStatus ZBAL_EffectSetParameter(int32_t handle, uint32_t index, double value);
// Makes the band effect (none when the handle names nothing) band `band` of an equaliser.
ZBALStatus ZBAL_EffectSetBand(int32_t handle, int32_t band, int32_t bandHandle);
ZBALStatus ZBAL_GroupCreate(const char* name, int32_t* id);
ZBALStatus ZBAL_GroupGetCount(int32_t* out);
ZBALStatus ZBAL_GroupGetName(int32_t id, const char** out);
ZBALStatus ZBAL_GroupGetState(int32_t id, int32_t* out);
ZBALStatus ZBAL_GroupGetLoadProgress(int32_t id, double* out);
ZBALStatus ZBAL_GroupGetNumAssets(int32_t id, int32_t* out);
ZBALStatus ZBAL_GroupGetAssetIds(int32_t id, std::vector<int32_t>* out);
ZBALStatus ZBAL_GroupGetGain(int32_t id, float* out);
ZBALStatus ZBAL_GroupSetGain(int32_t id, float gain, int32_t milliseconds);
ZBALStatus ZBAL_GroupLoad(int32_t id, void* data);
ZBALStatus ZBAL_GroupUnload(int32_t id);
ZBALStatus ZBAL_GroupPopLoaded(int32_t* id);
ZBALStatus ZBAL_GroupPopFreedData(void** data);

// The device-error check with this file and line.
#define AUDIO_CHECK(step, function) Audio_CheckDeviceError(step, __FILE__, function, __LINE__)
