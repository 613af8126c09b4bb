// Buffer queues and their pool, a stream feeding a source through a queue, and
// the playback-end tracker.
#include "runner/audio/zbal/BufferQueue.h"
#include "tests/audio/ZbalFixture.h"

// The lines of a queue and of its pool, read under their locks.
struct BufferQueueProbe {
    static size_t FreeCount(BufferQueue* q) {
        AudioMutexHold hold(&q->m_mutex);
        return q->m_free.size();
    }
    static size_t FilledCount(BufferQueue* q) {
        AudioMutexHold hold(&q->m_mutex);
        return q->m_filled.size();
    }
    static size_t FreeCount(BufferQueuePool* p) {
        AudioMutexHold hold(&p->m_mutex);
        return p->m_free.size();
    }
    static size_t Size(BufferQueuePool* p) {
        AudioMutexHold hold(&p->m_mutex);
        return p->m_all.size();
    }
};

namespace {

using ZbalQueue = ZbalTest;

TEST_F(ZbalQueue, ChunksFlowOnlyWhileBothSidesHoldTheQueue) {
    BufferQueuePool pool(2);
    BufferQueue* queue = pool.Take();
    queue->AddRef();  // the decoding task
    EXPECT_EQ(queue->TakeFree(), nullptr);  // no source yet
    queue->AddRef();  // the source
    DecodedChunk* chunk = queue->TakeFree();
    ASSERT_NE(chunk, nullptr);
    chunk->AddFilled(100);
    queue->Submit(chunk);
    EXPECT_EQ(BufferQueueProbe::FilledCount(queue), 1u);
    EXPECT_EQ(queue->TakeFilled(), chunk);
    queue->ReturnByBuffer(chunk->DeviceBuffer());
    EXPECT_EQ(BufferQueueProbe::FreeCount(queue), 2u);
    EXPECT_EQ(chunk->Filled(), 0);

    // The source lets go: nothing more to fill, and a late chunk comes back empty.
    DecodedChunk* late = queue->TakeFree();
    late->AddFilled(50);
    queue->Release();
    EXPECT_EQ(queue->TakeFree(), nullptr);
    queue->Submit(late);
    EXPECT_EQ(BufferQueueProbe::FilledCount(queue), 0u);
    EXPECT_EQ(late->Filled(), 0);

    // The last reference resets the queue and returns it to the pool.
    EXPECT_EQ(BufferQueueProbe::FreeCount(&pool), 1u);
    queue->Release();
    EXPECT_EQ(BufferQueueProbe::FreeCount(&pool), 2u);
    EXPECT_EQ(queue->RefCount(), 0);
}

TEST_F(ZbalQueue, PoolGrowsAndResizes) {
    BufferQueuePool pool(2);
    pool.Take();
    pool.Take();
    pool.Take();  // none free: a new one, kept in the pool
    EXPECT_EQ(BufferQueueProbe::Size(&pool), 3u);
    pool.Resize(64);
    EXPECT_EQ(BufferQueueProbe::FreeCount(&pool), 64u);
    size_t buffers = context->buffers.size();
    pool.Resize(16);
    EXPECT_EQ(BufferQueueProbe::Size(&pool), 16u);
    EXPECT_EQ(BufferQueueProbe::FreeCount(&pool), 16u);
    EXPECT_EQ(context->buffers.size(), buffers - 2 * 48);  // their device buffers went with them
}

// A device error pending when a queue makes or deletes its device buffers is
// logged with the queue's module and function.
TEST_F(ZbalQueue, DeviceErrorsAtMakingAndDeletingAQueueNameTheQueue) {
    LogCapture log;
    zbalListenerf(kZbalGain, -1.0f);  // leaves an error pending
    auto* pool = new BufferQueuePool(1);
    EXPECT_TRUE(log.Contains("After: Generating buffers\n    In file: ZBAL\\src\\BufferQueue\n"
                             "    In function: BufferQueue\n    On line: 15\n"));
    zbalListenerf(kZbalGain, -1.0f);
    delete pool;
    EXPECT_TRUE(log.Contains("After: Deleting buffers\n    In file: ZBAL\\src\\BufferQueue\n"
                             "    In function: ~BufferQueue\n    On line: 47\n"));
}

// A decoded chunk from the source's stream is attached to its device buffer,
// queued, played, and given back to the stream once played.
TEST_F(ZbalQueue, StreamFeedsItsSource) {
    BufferQueuePool pool(1);
    BufferQueue* queue = pool.Take();
    queue->AddRef();
    uint32_t source = MakeSource(0, true);
    zbalSourcei(source, kZbalSourceType, kZbalStreaming);
    zbalSourcePointer(source, kZbalSourceStream, queue);
    EXPECT_EQ(queue->RefCount(), 2);

    DecodedChunk* chunk = queue->TakeFree();
    const int16_t sample = 16384;
    for (int i = 0; i < 800; ++i) memcpy(chunk->WritePoint() + 2 * i, &sample, 2);
    chunk->AddFilled(1600);
    chunk->SetFormat(48000, 1, 2);
    chunk->AddSection(0, 96000);
    queue->Submit(chunk);

    zbalSourcePlay(source);
    std::vector<float> out = Block(400);
    EXPECT_EQ(State(source), kZbalPlaying);
    EXPECT_EQ(out[0], 0.5f);
    float seconds = 0;
    zbalGetSourcef(source, kZbalSecOffset, &seconds);
    EXPECT_FLOAT_EQ(seconds, (96000.0f + 400.0f) / 48000.0f);  // stream time from the sections

    Block(400);  // the chunk ends and nothing follows: stopped, the stream let go
    EXPECT_EQ(State(source), kZbalStopped);
    EXPECT_EQ(queue->RefCount(), 1);
    EXPECT_EQ(BufferQueueProbe::FreeCount(queue), 2u);
    queue->Release();
}

class ZbalTracker : public ZbalTest {
protected:
    void SetUp() override {
        ZbalTest::SetUp();
        uint32_t names[2] = {MakeSource(), MakeSource()};
        Audio_SetSourceNames(names, 2);
    }
    std::vector<PlaybackEndRecord> Ended() {
        PlaybackEndTracker_Update();
        std::vector<PlaybackEndRecord> records;
        PlaybackEndRecord record;
        while (PlaybackEndTracker_PopEnded(&record)) records.push_back(record);
        return records;
    }
};

TEST_F(ZbalTracker, StoppedAndFinishedInOneFrameIsOneRecord) {
    PlaybackEndTracker_Register(0, 400001, 3);
    PlaybackEndTracker_MarkStopped(0);
    std::vector<uint32_t> finished = {Audio_GetSourceName(0)};
    PlaybackEndTracker_AddFinished(&finished);
    EXPECT_TRUE(finished.empty());
    std::vector<PlaybackEndRecord> records = Ended();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].voiceId, 400001);
    EXPECT_EQ(records[0].stopped, 1);
    EXPECT_TRUE(Ended().empty());
}

TEST_F(ZbalTracker, VoicesOnOneSourceReportInStartOrder) {
    PlaybackEndTracker_Register(1, 400001, 3);
    PlaybackEndTracker_Register(1, 400002, 4);
    std::vector<uint32_t> finished = {Audio_GetSourceName(1), Audio_GetSourceName(1)};
    PlaybackEndTracker_AddFinished(&finished);
    std::vector<PlaybackEndRecord> records = Ended();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].voiceId, 400001);
    EXPECT_EQ(records[1].voiceId, 400002);
    EXPECT_EQ(records[1].stopped, 0);
}

TEST_F(ZbalTracker, FlushReportsEveryTrackedVoiceAsStopped) {
    PlaybackEndTracker_Register(0, 400001, 3);
    PlaybackEndTracker_Register(1, 400002, 4);
    PlaybackEndTracker_FlushAll();
    PlaybackEndRecord record;
    ASSERT_TRUE(PlaybackEndTracker_PopEnded(&record));
    EXPECT_EQ(record.voiceId, 400001);
    EXPECT_EQ(record.stopped, 1);
    ASSERT_TRUE(PlaybackEndTracker_PopEnded(&record));
    EXPECT_EQ(record.voiceId, 400002);
    EXPECT_FALSE(PlaybackEndTracker_PopEnded(&record));
    // Nothing tracked any more: a late finish reports nothing.
    std::vector<uint32_t> finished = {Audio_GetSourceName(0)};
    PlaybackEndTracker_AddFinished(&finished);
    EXPECT_TRUE(Ended().empty());
}

}  // namespace
