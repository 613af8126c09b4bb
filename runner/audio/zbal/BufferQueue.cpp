/*
 * Moves chunk pointers between a free and a filled line under the queue's mutex, so the decoding
 * side and the playing side never hold the same chunk. The reference count steers this: below two
 * references TakeFree gives nothing out and Submit empties the chunk instead of queueing it. The
 * last Release resets the queue and puts it back in the pool, which owns its queues through m_all
 * and hands out free ones oldest first.
 */
#include "runner/audio/zbal/BufferQueue.h"

#include "runner/audio/zbal/AudioMain.h"
#include "runner/audio/zbal/ZBOpenAL/AL.h"

BufferQueue::BufferQueue(BufferQueuePool* pool) : m_pool(pool) {
    AudioMutex_Create(&m_mutex);
    // One block backs both chunks, with chunk 0 at byte 0 and chunk 1 at byte 16384, so the
    // destructor frees it once, after the chunks.
    m_memory = static_cast<uint8_t*>(Audio_Alloc(2 * kBufferQueueChunkBytes));
    uint32_t names[2] = {0, 0};
    zbalGenBuffers(2, names);
    Audio_CheckDeviceError("Generating buffers", "ZBAL\\src\\BufferQueue", "BufferQueue", 15);
    for (int32_t i = 0; i < 2; ++i) {
        m_chunks[i] = Audio_New<DecodedChunk>(m_memory + i * kBufferQueueChunkBytes, kBufferQueueChunkBytes,
                                              static_cast<int32_t>(names[i]));
        m_free.push_back(m_chunks[i]);
    }
}

BufferQueue::~BufferQueue() {
    uint32_t names[2] = {static_cast<uint32_t>(m_chunks[0]->DeviceBuffer()),
                         static_cast<uint32_t>(m_chunks[1]->DeviceBuffer())};
    zbalDeleteBuffers(2, names);
    Audio_CheckDeviceError("Deleting buffers", "ZBAL\\src\\BufferQueue", "~BufferQueue", 47);
    for (DecodedChunk* chunk : m_chunks) Audio_Delete(chunk);
    Audio_Free(m_memory);
}

void BufferQueue::AddRef() { m_refs.fetch_add(1); }

void BufferQueue::Release() {
    // fetch_sub returns the count before the subtraction: with two holders the first release sees
    // 2 and leaves, and the second sees 1 and recycles the queue.
    if (m_refs.fetch_sub(1) != 1) return;
    Reset();
    // Outside this queue's mutex: the pool's is taken on its own.
    if (m_pool) m_pool->Return(this);
}

void BufferQueue::Reset() {
    AudioMutexHold hold(&m_mutex);
    m_free.clear();
    m_filled.clear();
    for (DecodedChunk* chunk : m_chunks) {
        chunk->Reset();
        m_free.push_back(chunk);
    }
    m_refs.store(0);
}

DecodedChunk* BufferQueue::TakeFree() {
    AudioMutexHold hold(&m_mutex);
    // Null also comes back when both chunks are filled or playing, which is how the decoder learns
    // that it is far enough ahead.
    if (m_refs.load() < 2 || m_free.empty()) return nullptr;
    DecodedChunk* chunk = m_free.front();
    m_free.pop_front();
    return chunk;
}

void BufferQueue::Submit(DecodedChunk* chunk) {
    AudioMutexHold hold(&m_mutex);
    if (m_refs.load() > 1) {
        m_filled.push_back(chunk);
    } else {
        chunk->Reset();
        m_free.push_back(chunk);
    }
}

void BufferQueue::GiveBack(DecodedChunk* chunk) {
    AudioMutexHold hold(&m_mutex);
    chunk->Reset();
    m_free.push_back(chunk);
}

DecodedChunk* BufferQueue::TakeFilled() {
    AudioMutexHold hold(&m_mutex);
    if (m_filled.empty()) return nullptr;
    DecodedChunk* chunk = m_filled.front();
    m_filled.pop_front();
    return chunk;
}

void BufferQueue::ReturnByBuffer(int32_t deviceBuffer) {
    AudioMutexHold hold(&m_mutex);
    // Searches m_chunks rather than a line, because a chunk that is being played is in neither. An
    // unknown buffer changes nothing.
    for (DecodedChunk* chunk : m_chunks) {
        if (chunk->DeviceBuffer() != deviceBuffer) continue;
        chunk->Reset();
        m_free.push_back(chunk);
        return;
    }
}

void BufferQueue::RecycleFilled() {
    AudioMutexHold hold(&m_mutex);
    while (!m_filled.empty()) {
        DecodedChunk* chunk = m_filled.front();
        m_filled.pop_front();
        chunk->Reset();
        m_free.push_back(chunk);
    }
}

void BufferQueue::LabelBuffers(const char* name) {
    for (DecodedChunk* chunk : m_chunks) zbalBufferName(static_cast<uint32_t>(chunk->DeviceBuffer()), name);
}

BufferQueuePool::BufferQueuePool(int32_t count) {
    AudioMutex_Create(&m_mutex);
    for (int32_t i = 0; i < count; ++i) {
        m_all.push_back(Audio_New<BufferQueue>(this));
        m_free.push_back(m_all.back());
    }
}

BufferQueuePool::~BufferQueuePool() {
    for (BufferQueue* queue : m_all) Audio_Delete(queue);
}

BufferQueue* BufferQueuePool::Take() {
    AudioMutexHold hold(&m_mutex);
    if (m_free.empty()) {
        // The new queue goes into m_all only; it first enters m_free when its last holder releases
        // it.
        m_all.push_back(Audio_New<BufferQueue>(this));
        return m_all.back();
    }
    BufferQueue* queue = m_free.front();
    m_free.pop_front();
    return queue;
}

void BufferQueuePool::Resize(int32_t n) {
    AudioMutexHold hold(&m_mutex);
    // The free line is rebuilt from m_all at the end, since its old pointers could name queues
    // deleted below. A negative n deletes nothing.
    m_free.clear();
    while (static_cast<int32_t>(m_all.size()) < n) m_all.push_back(Audio_New<BufferQueue>(this));
    while (static_cast<int32_t>(m_all.size()) > n && n >= 0) {
        Audio_Delete(m_all.back());
        m_all.pop_back();
    }
    for (BufferQueue* queue : m_all) m_free.push_back(queue);
}

void BufferQueuePool::Return(BufferQueue* queue) {
    AudioMutexHold hold(&m_mutex);
    m_free.push_back(queue);
}
