// A buffer queue carries the decoded PCM of one compressed voice from its
// decoding task to its source: two decoded chunks of 16384 bytes, each played
// through its own device buffer, passed round in a circle (the decoder fills a
// free chunk and submits it; the source takes the filled chunk, queues its
// device buffer and gives it back once played). The reference count tells both
// sides whether the other still holds the queue. Queues are recycled through a
// pool.
#pragma once

#include <stdint.h>

#include <atomic>
#include <deque>
#include <vector>

#include "runner/audio/zbal/AudioFormat.h"
#include "runner/audio/zbal/AudioPlatform.h"

class BufferQueuePool;

constexpr int32_t kBufferQueueChunkBytes = 16384;
constexpr int32_t kBufferQueuePoolStart = 64;

class BufferQueue {
public:
    explicit BufferQueue(BufferQueuePool* pool);
    ~BufferQueue();
    BufferQueue(const BufferQueue&) = delete;
    BufferQueue& operator=(const BufferQueue&) = delete;

    void AddRef();
    // The caller that brings the count from 1 to 0 resets the queue and hands
    // it back to its pool.
    void Release();
    // Empties both lines, resets both chunks into the free line, count 0.
    void Reset();
    int64_t RefCount() const { return m_refs.load(); }

    // The oldest free chunk, only while both the task and the source hold the queue.
    DecodedChunk* TakeFree();
    // Filled line while both hold the queue; otherwise emptied back to free.
    void Submit(DecodedChunk* chunk);
    void GiveBack(DecodedChunk* chunk);
    DecodedChunk* TakeFilled();
    // The chunk played by that device buffer goes back to the free line.
    void ReturnByBuffer(int32_t deviceBuffer);
    // Every filled chunk goes back to the free line (a flush, as for a seek).
    void RecycleFilled();
    void LabelBuffers(const char* name);

    DecodedChunk* Chunk(int32_t index) { return m_chunks[index]; }

private:
    friend struct BufferQueueProbe;
    BufferQueuePool* m_pool;
    uint8_t* m_memory;                 // 2 x 16384 bytes from the allocator table
    std::deque<DecodedChunk*> m_free;   // waiting to be filled
    std::deque<DecodedChunk*> m_filled; // waiting to be taken by the source
    DecodedChunk* m_chunks[2];
    AudioMutex m_mutex;                 // guards both lines
    std::atomic<int64_t> m_refs{0};
};

class BufferQueuePool {
public:
    explicit BufferQueuePool(int32_t count = kBufferQueuePoolStart);
    ~BufferQueuePool();
    BufferQueuePool(const BufferQueuePool&) = delete;
    BufferQueuePool& operator=(const BufferQueuePool&) = delete;

    // The oldest free queue; a new one (kept in the pool) when none is free.
    BufferQueue* Take();
    // Grows or shrinks the pool to n queues (destroying from the end), then
    // every queue is free. Called only when no queue is in use.
    void Resize(int32_t n);
    void Return(BufferQueue* queue);

private:
    friend struct BufferQueueProbe;
    std::deque<BufferQueue*> m_free;
    std::vector<BufferQueue*> m_all;   // owned
    AudioMutex m_mutex;
};
