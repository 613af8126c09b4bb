/*
 * Decodes streamed and compressed voices on a pool of worker threads and keeps the engine-wide
 * state around them. DecodingTask_Create pairs a stream with a buffer queue, and
 * DecoderEngine_AddTask gives the task to the least loaded worker. Each worker pass takes in new
 * tasks and messages, opens streams and fills free chunks; ended tasks wait in a finished list
 * until DecoderWorkerPool_TakeFinished collects them. The engine object also holds the sync-group
 * table and a two-buffer capture of the mix. DecoderEngine_Create must come before tasks or sync
 * groups are made.
 */
#include "runner/audio/zbal/DecoderEngine.h"

#include <string.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "runner/audio/zbal/AudioMixer.h"
#include "runner/audio/zbal/AudioNoise.h"
#include "runner/audio/zbal/AudioPlatform.h"
#include "runner/audio/zbal/AudioSound.h"
#include "runner/audio/zbal/BufferQueue.h"
#include "runner/audio/zbal/CompressedAudioStream.h"
#include "runner/audio/zbal/SyncGroup.h"
#include "runner/audio/zbal/ZBOpenAL/AL.h"

// Invariants: a worker's lists and message queue change only under its mutex;
// a task and its stream are touched only by the worker that holds the task
// until the task is finished, then only by the main thread.

namespace {

// A worker pass runs at most this often, so a stream stays about two chunks
// ahead of playback without a worker spinning.
constexpr int64_t kWorkerPeriodNs = 16000000;

struct DecoderEngine {
    uint64_t voiceCount = kDefaultVoiceCount;
    BufferQueuePool* queues = nullptr;
    DecoderWorkerPool* workers = nullptr;
    // The index is the group's handle. A freed group leaves a null slot, so the other indices stay
    // valid.
    std::vector<SyncGroup*> syncGroups;
    int32_t running = 1;
    AudioBuffer debug[2];
    AudioMutex debugLock;
    // The half of debug that a reader holds, or -1. While it is set, debugWrite does not flip.
    int32_t debugRead = -1;
    int32_t debugWrite = 0;
};

DecoderEngine* g_engine = nullptr;
// The debug-mode flag lives beside the engine: the mixing thread reads it
// while the main thread may still be creating the engine.
std::atomic<uint8_t> g_debugMode{0};
// Stands in for a slot when the index is out of range, so that the lookup can return a reference.
// It is set to null again on each lookup, in case a caller assigned through it.
SyncGroup* g_emptySlot = nullptr;

// The monotonic clock is not moved by changes to the system time, so the worker period stays even.
int64_t MonotonicNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void Apply(CompressedAudioStream* stream, const DecoderMessage& message) {
    switch (message.kind) {
        case MsgLooping: stream->SetLooping(message.value.flag != 0); break;
        case MsgLoopStart: stream->SetLoopStart(message.value.seconds); break;
        case MsgLoopEnd: stream->SetLoopEnd(message.value.seconds); break;
        case MsgSeek: stream->Seek(message.value.seconds); break;
        case MsgStop: stream->Close(); break;
        default: break;
    }
}

void DecodeStep(DecodingTask* task) {
    CompressedAudioStream* stream = task->stream;
    // Messages are taken at the end of the stream too, as a seek can set it decoding again.
    // MsgStop closes the stream, which ends this loop and leaves later messages unapplied.
    while (stream->IsOpen() && !task->messages.empty()) {
        Apply(stream, task->messages.front());
        task->messages.pop_front();
    }
    // The task holds one reference itself, so a count below 2 means the source has let go. Closing
    // here makes the switch below finish the task in the same step.
    if (stream->IsOpen() && task->queue->RefCount() < 2) stream->Close();
    switch (stream->GetState()) {
        case kStreamClosed: task->state = kTaskFinished; return;
        case kStreamDecoding:
            for (;;) {
                DecodedChunk* chunk = task->queue->TakeFree();
                // No free chunk is the normal way out: the queue is full and the task goes on in a
                // later pass.
                if (!chunk) return;
                stream->Read(chunk);
                int32_t state = stream->GetState();
                if (state == kStreamDecoding) {
                    task->queue->Submit(chunk);
                    continue;
                }
                if (state == kStreamAtEnd) {
                    // The last chunk is usually only partly full and still has to be played. An
                    // empty one holds nothing to play and goes straight back.
                    if (chunk->Filled() > 0) task->queue->Submit(chunk);
                    else task->queue->GiveBack(chunk);
                    return;
                }
                // A chunk in which decoding failed is not submitted, so what it already holds is
                // not played.
                task->queue->GiveBack(chunk);
                task->state = kTaskFailed;
                return;
            }
        case kStreamFailed: task->state = kTaskFailed; return;
        // A stream at its end lands here and its task stays in kTaskDecoding. A later seek can
        // revive it, or it finishes once the source gives up the queue.
        default: return;
    }
}

void WorkerPass(DecoderWorker* worker) {
    {
        AudioMutexHold hold(&worker->mutex);
        worker->active.insert(worker->active.end(), worker->added.begin(), worker->added.end());
        worker->added.clear();
        // Runs after the added tasks were merged in, so a message posted right after
        // DecoderEngine_AddTask finds its task. Messages to one voice keep their order.
        for (auto& [id, message] : worker->messages)
            for (DecodingTask* task : worker->active)
                if (task->id == id) {
                    task->messages.push_back(message);
                    break;
                }
        worker->messages.clear();
    }
    // Decoding runs without the mutex, so threads that add tasks or post messages do not wait for
    // it. Reading active needs no lock here because only this worker changes it.
    for (size_t i = 0; i < worker->active.size();) {
        DecodingTask* task = worker->active[i];
        if (task->state == kTaskCreated) {
            task->state = kTaskOpening;
            task->stream->Open();
        }
        if (task->state == kTaskOpening) {
            int32_t s = task->stream->GetState();
            if (s == kStreamDecoding || s == kStreamFailed) task->state = s == kStreamDecoding ? kTaskDecoding : kTaskFailed;
        }
        // The state checks fall through, so a new task can open its stream, apply its first
        // messages and fill its first chunks in a single pass.
        if (task->state == kTaskDecoding) DecodeStep(task);
        if (task->state == kTaskFinished || task->state == kTaskFailed) {
            // The erase needs the lock because DecoderEngine_AddTask and DecoderEngine_PostMessage
            // read these lists from other threads. The next task moves into index i, so i is not
            // advanced.
            AudioMutexHold hold(&worker->mutex);
            worker->active.erase(worker->active.begin() + static_cast<ptrdiff_t>(i));
            worker->finished.push_back(task);
            continue;
        }
        ++i;
    }
}

int64_t WorkerThread(void* argument) {
    DecoderWorker* worker = static_cast<DecoderWorker*>(argument);
    DecoderWorkerPool* pool = worker->pool;
    while (!AudioThread_StopRequested(&worker->thread) && !pool->stopping.load()) {
        int64_t t0 = MonotonicNs();
        WorkerPass(worker);
        std::unique_lock<std::mutex> lock(pool->wakeMutex);
        for (;;) {
            // Checked while holding wakeMutex, under which DestroyWorkers sets the flag, so a
            // wake-up cannot slip in between this check and the wait.
            if (AudioThread_StopRequested(&worker->thread) || pool->stopping.load()) return 0;
            // The period counts from the start of the pass: after 5 ms of work the thread waits 11
            // ms, and after 20 ms it starts again at once. An early wake-up only works out the
            // remaining time anew.
            int64_t left = t0 + kWorkerPeriodNs - MonotonicNs();
            if (left <= 0) break;
            pool->wake.wait_for(lock, std::chrono::nanoseconds(left));
        }
    }
    return 0;
}

DecoderWorkerPool* CreateWorkers() {
    DecoderWorkerPool* pool = Audio_New<DecoderWorkerPool>();
    for (DecoderWorker& worker : pool->workers) {
        // The pool and the mutex have to be ready before the thread starts, as it uses both at
        // once.
        worker.pool = pool;
        AudioMutex_Create(&worker.mutex);
        AudioThread_Create(&worker.thread, WorkerThread, &worker);
    }
    return pool;
}

void DestroyWorkers(DecoderWorkerPool* pool) {
    if (!pool) return;
    {
        std::lock_guard<std::mutex> lock(pool->wakeMutex);
        pool->stopping.store(true);
    }
    pool->wake.notify_all();
    // Every thread is joined before a list is touched, which is why the loop below needs no locks.
    for (DecoderWorker& worker : pool->workers) AudioThread_Join(&worker.thread);
    for (DecoderWorker& worker : pool->workers) {
        // Tasks in all three lists still own a stream and a queue reference, including those that
        // were never opened.
        for (auto* list : {&worker.added, &worker.active, &worker.finished})
            for (DecodingTask* task : *list) DecodingTask_Destroy(task);
    }
    Audio_Delete(pool);
}

void DestroySyncGroup(SyncGroup* group) {
    if (!group) return;
    if (group->State() != kSyncStopped) group->ForceStop();
    Audio_Delete(group);
}

}  // namespace

DecodingTask* DecodingTask_Create(AudioSound* asset, AudioNoise* voice) {
    DecodingTask* task = Audio_New<DecodingTask>();
    task->queue = DecoderEngine_TakeQueue();
    // This is the task's own reference, given up in DecodingTask_Destroy.
    task->queue->AddRef();
    task->queue->LabelBuffers(asset->name.c_str());
    if (asset->streamed)
        task->stream = Audio_New<VorbisFileStream>(asset->path.c_str());
    else
        task->stream = Audio_New<VorbisMemoryStream>(asset->compressedImage, static_cast<int64_t>(asset->compressedSize));
    // The source has to hold the queue before a worker sees the task: with only the task's
    // reference, DecodeStep would close the stream at once.
    zbalSourcePointer(AudioNoise_Source(voice), kZbalSourceStream, task->queue);
    DecoderMessage m;
    m.kind = MsgLooping;
    m.value.flag = voice->loop;
    // No worker knows the task yet, so its message list can be filled without a lock. The messages
    // are applied after the stream has opened, when the rate needed to turn seconds into frames is
    // known.
    task->messages.push_back(m);
    // The start is applied while the stream's loop end is still the full length; the end that
    // follows is then clipped against this start.
    m.kind = MsgLoopStart;
    m.value.seconds = voice->loopStart;
    task->messages.push_back(m);
    m.kind = MsgLoopEnd;
    m.value.seconds = voice->loopEnd;
    task->messages.push_back(m);
    m.kind = MsgSeek;
    // An offset of -1 means the voice has none of its own and takes the asset's. With an asset
    // offset of 2.5, a voice at -1 starts at 2.5 seconds, while a voice at 0 starts at the
    // beginning without a seek.
    if (voice->startOffset == -1.0f && asset->startOffset > 0.0f) {
        m.value.seconds = asset->startOffset;
        task->messages.push_back(m);
    } else if (voice->startOffset > 0.0f) {
        m.value.seconds = voice->startOffset;
        task->messages.push_back(m);
    }
    task->state = kTaskCreated;
    task->id = static_cast<int32_t>(voice->voiceId);
    return task;
}

void DecodingTask_Destroy(DecodingTask* task) {
    if (!task) return;
    // Gives up only the task's share. If the source still holds the queue, it returns to the pool
    // when the source releases it.
    if (task->queue) task->queue->Release();
    Audio_Delete(task->stream);
    Audio_Delete(task);
}

void DecoderEngine_Create() {
    if (g_engine) return;
    g_engine = Audio_New<DecoderEngine>();
    AudioMutex_Create(&g_engine->debugLock);
    g_engine->queues = Audio_New<BufferQueuePool>(kBufferQueuePoolStart);
    g_engine->workers = CreateWorkers();
}

void DecoderEngine_Destroy() {
    if (!g_engine) return;
    g_debugMode.store(0);
    for (SyncGroup*& group : g_engine->syncGroups) {
        DestroySyncGroup(group);
        group = nullptr;
    }
    // Workers go before the queues, because destroying their tasks can release queues back into
    // the pool.
    DestroyWorkers(g_engine->workers);
    Audio_Delete(g_engine->queues);
    Audio_Delete(g_engine);
    g_engine = nullptr;
}

bool DecoderEngine_Exists() { return g_engine != nullptr; }
bool DecoderEngine_IsStopped() { return !g_engine || g_engine->running == 0; }
uint64_t DecoderEngine_GetNumVoices() { return g_engine ? g_engine->voiceCount : 0; }

void DecoderEngine_SetNumVoices(uint64_t count) {
    if (!g_engine) return;
    // Stops the threads and destroys their tasks first, so no worker uses a queue that Resize
    // deletes.
    DestroyWorkers(g_engine->workers);
    g_engine->workers = nullptr;
    int32_t n = static_cast<int32_t>(count);
    // Up to 32 voices get a queue each, 33 to 63 get 32 queues, and from 64 on there is one for
    // every two voices: 20 gives 20, 40 gives 32 and 128 gives 64. The pool still grows when more
    // are taken.
    g_engine->queues->Resize(n >= 64 ? n / 2 : (n <= 32 ? n : 32));
    g_engine->workers = CreateWorkers();
    g_engine->voiceCount = count;
}

BufferQueue* DecoderEngine_TakeQueue() { return g_engine->queues->Take(); }

DecoderWorkerPool* DecoderEngine_Workers() { return g_engine ? g_engine->workers : nullptr; }

void DecoderEngine_AddTask(DecodingTask* task) {
    DecoderWorker* best = nullptr;
    size_t bestLoad = 0;
    for (DecoderWorker& worker : DecoderEngine_Workers()->workers) {
        AudioMutexHold hold(&worker.mutex);
        size_t load = worker.added.size() + worker.active.size();
        // A tie keeps the earlier worker. The locks are taken one at a time, so a load may change
        // before the task is added, which affects only the balance.
        if (!best || load < bestLoad) {
            best = &worker;
            bestLoad = load;
        }
    }
    AudioMutexHold hold(&best->mutex);
    best->added.push_back(task);
}

void DecoderEngine_PostMessage(int32_t voiceId, const DecoderMessage& message) {
    if (!g_engine) return;
    auto holds = [voiceId](const std::vector<DecodingTask*>& list) {
        return std::any_of(list.begin(), list.end(), [voiceId](DecodingTask* t) { return t->id == voiceId; });
    };
    for (DecoderWorker& worker : DecoderEngine_Workers()->workers) {
        AudioMutexHold hold(&worker.mutex);
        if (holds(worker.added) || holds(worker.active)) {
            // Left with the worker rather than put into the task, since the worker uses the task's
            // own message list without a lock. The next pass hands it over.
            worker.messages.push_back({voiceId, message});
            return;
        }
        if (holds(worker.finished)) {
            Audio_Log(kAudioLogWarning,
                      "Warning: Message for sound with id %d was rejected as it has finished and is waiting to "
                      "deinitialise\n",
                      voiceId);
            return;
        }
    }
    Audio_Log(kAudioLogError, "Error: Could not find decoding task for sound with id %d\n", voiceId);
}

std::vector<DecodingTask*> DecoderWorkerPool_TakeFinished() {
    std::vector<DecodingTask*> out;
    if (!g_engine) return out;
    for (DecoderWorker& worker : DecoderEngine_Workers()->workers) {
        AudioMutexHold hold(&worker.mutex);
        // The tasks now belong to the caller, who must destroy them; DestroyWorkers no longer sees
        // them.
        out.insert(out.end(), worker.finished.begin(), worker.finished.end());
        worker.finished.clear();
    }
    return out;
}

// ---- sync-group table ----

uint32_t DecoderEngine_CreateSyncGroup(bool loop) {
    SyncGroup* group = Audio_New<SyncGroup>(loop);
    auto& table = g_engine->syncGroups;
    // Reuses the first empty slot before growing: with slots 0 and 2 taken and 1 empty, the new
    // group gets 1.
    for (size_t i = 0; i < table.size(); ++i)
        if (!table[i]) {
            table[i] = group;
            return static_cast<uint32_t>(i);
        }
    table.push_back(group);
    return static_cast<uint32_t>(table.size() - 1);
}

bool DecoderEngine_FreeSyncGroup(int32_t index) {
    SyncGroup*& slot = DecoderEngine_GetSyncGroupSlot(index);
    if (!slot) return false;
    SyncGroup* group = slot;
    // The slot is emptied before the group is stopped and deleted, so the index no longer leads to
    // a group that is going away.
    slot = nullptr;
    DestroySyncGroup(group);
    return true;
}

SyncGroup*& DecoderEngine_GetSyncGroupSlot(int32_t index) {
    g_emptySlot = nullptr;
    if (!g_engine || index < 0 || static_cast<size_t>(index) >= g_engine->syncGroups.size()) return g_emptySlot;
    return g_engine->syncGroups[static_cast<size_t>(index)];
}

void DecoderEngine_UpdateSyncGroups() {
    if (!g_engine) return;
    for (SyncGroup* group : g_engine->syncGroups)
        if (group) group->Update();
}

// Pausing touches only playing groups and resuming only paused ones, so a stopped group is not
// started by the pair.
void DecoderEngine_PauseSyncGroups() {
    if (!g_engine) return;
    for (SyncGroup* group : g_engine->syncGroups)
        if (group && group->State() == kSyncPlaying) group->Pause();
}

void DecoderEngine_ResumeSyncGroups() {
    if (!g_engine) return;
    for (SyncGroup* group : g_engine->syncGroups)
        if (group && group->State() == kSyncPaused) group->Resume();
}

void DecoderEngine_StopSyncGroups() {
    if (!g_engine) return;
    for (SyncGroup* group : g_engine->syncGroups)
        if (group && group->State() != kSyncStopped) group->ForceStop();
}

// ---- debug capture ----

void DecoderEngine_SetDebugMode(bool on) {
    // Without an engine the flag stays as it is, so debug mode cannot be switched on before there
    // are buffers to capture into.
    if (g_engine) g_debugMode.store(on ? 1 : 0);
}

bool DecoderEngine_IsDebugMode() { return g_debugMode.load() != 0; }

void DecoderEngine_CaptureDebugSignal(const float* samples, int32_t channels, int32_t frames) {
    if (!g_engine) return;
    // Filled without the lock, because a reader is only ever given the other half and debugWrite
    // changes nowhere but at the end of this function.
    AudioBuffer& target = g_engine->debug[g_engine->debugWrite];
    target.Resize(channels, frames);
    memcpy(target.data, samples, sizeof(float) * static_cast<size_t>(channels) * static_cast<size_t>(frames));
    AudioMutexHold hold(&g_engine->debugLock);
    // The flip publishes the block just written. While a reader holds the other half there is no
    // flip, and the next block overwrites this one.
    if (g_engine->debugRead == -1) g_engine->debugWrite ^= 1;
}

AudioBuffer* DecoderEngine_AcquireDebugSignal() {
    AudioMutexHold hold(&g_engine->debugLock);
    const int32_t half = g_engine->debugWrite ^ 1;
    // Until the mixer's first block in debug mode that half holds nothing.
    // It is not held then: a held half stops the mixer from flipping, and a
    // caller lets go only of a signal it got, so the mix would never come.
    if (g_engine->debug[half].data == nullptr) return nullptr;
    g_engine->debugRead = half;
    return &g_engine->debug[half];
}

void DecoderEngine_ReleaseDebugSignal() {
    AudioMutexHold hold(&g_engine->debugLock);
    // Lets the next captured block flip the halves again; the signal obtained earlier must not be
    // read after this.
    g_engine->debugRead = -1;
}
