// The decoder engine: four decoder workers, each on a thread of its own, that
// feed compressed voices. A decoding task owns a compressed stream and holds a
// buffer queue shared with its voice's source; its worker fills the queue's
// free chunks every 16 ms. Playback controls reach a task only as messages,
// so a stream is only ever touched by its worker. The engine also owns the
// buffer-queue pool, the sync-group table and the debug capture of the mix.
#pragma once

#include <stdint.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "runner/audio/zbal/AudioPlatform.h"

class BufferQueue;
class CompressedAudioStream;
class SyncGroup;
class AudioBuffer;
struct AudioSound;
struct AudioNoise;

enum DecodingTaskState : int32_t {
    kTaskCreated = 0,
    kTaskOpening = 1,
    kTaskDecoding = 2,
    kTaskFinished = 3,
    kTaskFailed = 4,
};

enum DecoderMessageKind : int32_t {
    MsgLooping = 0,
    MsgLoopStart = 1,
    MsgLoopEnd = 2,
    MsgSeek = 3,
    MsgStop = 4,
};

struct DecoderMessage {
    int32_t kind;
    union {
        uint8_t flag;
        double seconds;
    } value;
};

struct DecodingTask {
    CompressedAudioStream* stream = nullptr;  // owned
    BufferQueue* queue = nullptr;             // shared with the source; the task holds one reference
    int32_t state = kTaskCreated;
    std::deque<DecoderMessage> messages;
    int32_t id = 0;                           // the voice id it feeds
};

constexpr int32_t kDecoderWorkers = 4;

struct DecoderWorkerPool;

// A worker's task lists and message queue, all under its mutex.
struct DecoderWorker {
    AudioThread thread;
    AudioMutex mutex;
    std::vector<DecodingTask*> active;
    std::vector<DecodingTask*> added;     // new tasks, taken into active by the next pass
    std::vector<DecodingTask*> finished;
    std::deque<std::pair<int32_t, DecoderMessage>> messages;
    DecoderWorkerPool* pool = nullptr;
};

struct DecoderWorkerPool {
    DecoderWorker workers[kDecoderWorkers];
    std::mutex wakeMutex;
    std::condition_variable wake;
    std::atomic<bool> stopping{false};
};

DecodingTask* DecodingTask_Create(AudioSound* asset, AudioNoise* voice);
// Drops the queue reference and destroys the stream.
void DecodingTask_Destroy(DecodingTask* task);

void DecoderEngine_Create();
void DecoderEngine_Destroy();
bool DecoderEngine_Exists();
bool DecoderEngine_IsStopped();
uint64_t DecoderEngine_GetNumVoices();
void DecoderEngine_SetNumVoices(uint64_t count);
BufferQueue* DecoderEngine_TakeQueue();
// The engine's worker pool; null while there is no engine.
DecoderWorkerPool* DecoderEngine_Workers();
// Gives the task to the worker holding the fewest tasks (the first among equals).
void DecoderEngine_AddTask(DecodingTask* task);
void DecoderEngine_PostMessage(int32_t voiceId, const DecoderMessage& message);
// Every worker's finished tasks, worker by worker.
std::vector<DecodingTask*> DecoderWorkerPool_TakeFinished();

uint32_t DecoderEngine_CreateSyncGroup(bool loop);
bool DecoderEngine_FreeSyncGroup(int32_t index);
SyncGroup*& DecoderEngine_GetSyncGroupSlot(int32_t index);
void DecoderEngine_UpdateSyncGroups();
// Pauses the playing groups, or resumes the paused ones.
void DecoderEngine_PauseSyncGroups();
void DecoderEngine_ResumeSyncGroups();
// Every group that is not stopped stops at once (its voices are going away).
void DecoderEngine_StopSyncGroups();

void DecoderEngine_SetDebugMode(bool on);
bool DecoderEngine_IsDebugMode();
// The mixer's output after every block while debug mode is on (device thread).
void DecoderEngine_CaptureDebugSignal(const float* samples, int32_t channels, int32_t frames);
// The buffer the mixer is not writing (its last whole block), held until
// released; null, and nothing held, before its first block in debug mode.
AudioBuffer* DecoderEngine_AcquireDebugSignal();
void DecoderEngine_ReleaseDebugSignal();
