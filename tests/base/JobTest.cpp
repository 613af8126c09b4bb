// The job manager: jobs run on worker threads, main-thread jobs run inside
// RunMainThreadJobs on the calling thread, task tokens order jobs, and the
// manager's end stops busy and idle workers (a worker idle for long ends its
// own thread: JobIdleTest.cpp). Timing is checked for ordering only.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/JobManager.h"
#include "runner/base/Thread.h"
#include "runner/base/Timing.h"
#include "tests/base/JobTestSupport.h"
#include "tests/support/ConsoleSink.h"

namespace {

using jobtest::Capture;
using jobtest::CountJob;
using jobtest::WaitFor;


// A job that records which thread ran it and in what order.
struct Record {
    std::mutex lock;
    std::vector<int> order;
    std::set<std::thread::id> threads;
    std::atomic<int> count{0};
};
struct Tagged {
    Record* record;
    int tag;
};
void RecordJob(void* data) {
    Tagged* t = static_cast<Tagged*>(data);
    {
        std::lock_guard<std::mutex> hold(t->record->lock);
        t->record->order.push_back(t->tag);
        t->record->threads.insert(std::this_thread::get_id());
    }
    t->record->count.fetch_add(1);
}


TEST(JobManager, WorkerCountFollowsTheProcessorCount) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {16, 14}};
    for (auto [processors, workers] : cases) {
        JobManager m;
        m.Start(processors);
        EXPECT_EQ(m.WorkerCount(), workers) << processors;
        EXPECT_EQ(m.MainThreadWorker()->index, -1);
        for (int32_t i = 0; i < m.WorkerCount(); ++i) {
            EXPECT_EQ(m.Worker(i)->index, i);
            EXPECT_EQ(m.Worker(i)->thread.load(), nullptr);  // no thread until work comes
        }
    }
    JobManager m;
    m.Start();
    int32_t hw = Thread_HardwareConcurrency();
    EXPECT_EQ(m.WorkerCount(), hw - 2 > 1 ? hw - 2 : 1);
}

TEST(JobManager, SubmitRefusesANullRoutineOrAManagerNotStarted) {
    JobManager notStarted;
    std::atomic<int> n{0};
    EXPECT_EQ(notStarted.Submit(&CountJob, nullptr, &n, -1, nullptr, 0, false), -1);
    JobManager m;
    m.Start(4);
    EXPECT_EQ(m.Submit(nullptr, nullptr, nullptr, -1, nullptr, 0, false), -1);
    int64_t a = m.Submit(&CountJob, nullptr, &n, -1, nullptr, 0, false);
    int64_t b = m.Submit(&CountJob, nullptr, &n, -1, nullptr, 0, true);
    EXPECT_GE(a, 0);
    EXPECT_GT(b, a);  // ids grow
    m.RunMainThreadJobs(1000000);
    EXPECT_TRUE(WaitFor([&] { return n.load() == 2; }));
}

TEST(JobManager, JobsRunOnWorkerThreads) {
    JobManager m;
    m.Start(4);
    Record record;
    std::vector<Tagged> tags(200);
    for (int i = 0; i < 200; ++i) {
        tags[i] = {&record, i};
        ASSERT_GE(m.Submit(&RecordJob, nullptr, &tags[i], -1, nullptr, 0, false), 0);
    }
    ASSERT_TRUE(WaitFor([&] { return record.count.load() == 200; }));
    std::lock_guard<std::mutex> hold(record.lock);
    EXPECT_EQ(record.threads.count(std::this_thread::get_id()), 0u);
    std::set<int> seen(record.order.begin(), record.order.end());
    EXPECT_EQ(seen.size(), 200u);  // each exactly once
    for (int32_t i = 0; i < m.WorkerCount(); ++i) {
        EXPECT_EQ(m.Worker(i)->queued.load(), 0);
        EXPECT_EQ(m.Worker(i)->currentJob.load(), -1);
    }
}

TEST(JobManager, MainThreadJobsRunOnlyInsideTheTimingWait) {
    JobManager m;
    m.Start(4);
    Record record;
    Tagged tags[3] = {{&record, 0}, {&record, 1}, {&record, 2}};
    for (Tagged& t : tags) m.Submit(&RecordJob, nullptr, &t, -1, nullptr, 0, true);
    Thread_SleepMs(20);
    EXPECT_EQ(record.count.load(), 0);  // nothing runs them in between

    int64_t left = m.RunMainThreadJobs(5000000);
    EXPECT_EQ(record.count.load(), 3);
    EXPECT_EQ(record.order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(record.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_GT(left, 0);
    EXPECT_LE(left, 5000000);

    // A job on a worker may hand work back to the main thread.
    struct Relay {
        JobManager* m;
        Tagged* next;
    } relay{&m, &tags[0]};
    record.count = 0;
    m.Submit([](void* d) {
        Relay* r = static_cast<Relay*>(d);
        r->m->Submit(&RecordJob, nullptr, r->next, -1, nullptr, 0, true);
    }, nullptr, &relay, -1, nullptr, 0, false);
    ASSERT_TRUE(WaitFor([&] { return m.MainThreadWorker()->queued.load() == 1; }));
    EXPECT_EQ(record.count.load(), 0);
    m.RunMainThreadJobs(5000000);
    EXPECT_EQ(record.count.load(), 1);
}

TEST(JobManager, JobWaitsForItsTokenWhileLaterJobsRun) {
    Capture capture;
    JobManager m;
    m.Start(4);
    Record record;
    Tagged a{&record, 1}, b{&record, 2}, c{&record, 3};
    int32_t token = m.CreateTaskToken();
    m.Submit(&RecordJob, nullptr, &a, -1, &token, 1, true);
    m.Submit(&RecordJob, nullptr, &b, -1, nullptr, 0, true);
    m.Submit(&RecordJob, nullptr, &c, -1, nullptr, 0, true);

    // The blocked job keeps the queue busy until the budget is spent.
    int64_t before = Timing_Time();
    EXPECT_EQ(m.RunMainThreadJobs(3000), 0);
    EXPECT_GE(Timing_Time() - before, 3000);
    EXPECT_EQ(record.order, (std::vector<int>{2, 3}));

    m.ReleaseTaskToken(token);
    EXPECT_TRUE(m.DependenciesDone(&token, 1));
    m.RunMainThreadJobs(1000000);
    EXPECT_EQ(record.order, (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(capture.Reports(), "");
}

TEST(JobManager, TokenCarriedByAJobOrdersJobsAcrossThreads) {
    Capture capture;
    JobManager m;
    m.Start(4);
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> firstDone{0};
        std::atomic<int> secondSawFirst{-1};
        struct Pair {
            std::atomic<int>* firstDone;
            std::atomic<int>* secondSawFirst;
        } pair{&firstDone, &secondSawFirst};
        int32_t token = m.CreateTaskToken();
        // The first job holds the token (count 2); the submitter lets go of its
        // own count, so the token ends when the first job has run.
        m.Submit([](void* d) {
            Thread_SleepMs(2);
            static_cast<Pair*>(d)->firstDone->store(1);
        }, nullptr, &pair, token, nullptr, 0, false);
        m.Submit([](void* d) {
            Pair* p = static_cast<Pair*>(d);
            p->secondSawFirst->store(p->firstDone->load());
        }, nullptr, &pair, -1, &token, 1, round % 2 == 0);
        m.ReleaseTaskToken(token);
        ASSERT_TRUE(WaitFor([&] {
            m.RunMainThreadJobs(1000);
            return secondSawFirst.load() != -1;
        }));
        EXPECT_EQ(secondSawFirst.load(), 1);
        EXPECT_TRUE(WaitFor([&] { return m.DependenciesDone(&token, 1); }));
    }
    EXPECT_EQ(capture.Reports(), "");
}

TEST(JobManager, TokenMisuseIsReported) {
    Capture capture;
    JobManager m;
    m.Start(3);
    int32_t first = m.CreateTaskToken();
    int32_t second = m.CreateTaskToken();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    m.ReleaseTaskToken(first);  // count 1: removed
    EXPECT_EQ(capture.Reports(), "");
    m.ReleaseTaskToken(first);
    EXPECT_EQ(capture.Reports(), "JobManager::ReleaseTaskToken() - token 0 doesn't exist\n");

    // A job carrying an unknown token is queued and run all the same; its
    // release after the run is reported too.
    capture.reports.clear();
    std::atomic<int> n{0};
    EXPECT_GE(m.Submit(&CountJob, nullptr, &n, 77, nullptr, 0, true), 0);
    EXPECT_EQ(capture.Reports(), "JobManager::AcquireTaskToken() - token 77 doesn't exist\n");
    m.RunMainThreadJobs(1000000);
    EXPECT_EQ(n.load(), 1);
    EXPECT_EQ(capture.Reports(),
              "JobManager::AcquireTaskToken() - token 77 doesn't exist\n"
              "JobManager::ReleaseTaskToken() - token 77 doesn't exist\n");

    // Acquire and release in pairs keep the token alive until the last release.
    m.AcquireTaskToken(second);
    m.ReleaseTaskToken(second);
    EXPECT_FALSE(m.DependenciesDone(&second, 1));
    m.ReleaseTaskToken(second);
    EXPECT_TRUE(m.DependenciesDone(&second, 1));
}

TEST(JobManager, RingKeepsOrderAcrossWrapAndGrowth) {
    JobManager m;
    m.Start(3);
    JobWorker* w = m.MainThreadWorker();
    Record record;
    std::vector<Tagged> tags(40);
    for (int i = 0; i < 40; ++i) tags[i] = {&record, i};
    int next = 0;
    // Fill, drain part, fill past the wrap point, so the ring grows while its
    // contents wrap around its end.
    for (int k = 0; k < 6; ++k) w->AddJob(&RecordJob, nullptr, &tags[next++], -1, nullptr, 0);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(w->RunOne());
    for (int k = 0; k < 20; ++k) w->AddJob(&RecordJob, nullptr, &tags[next++], -1, nullptr, 0);
    EXPECT_EQ(w->queued.load(), 22);
    EXPECT_GE(w->capacity, 23);
    EXPECT_EQ(w->peak, 22);
    while (w->queued.load() > 0) EXPECT_TRUE(w->RunOne());
    std::vector<int> expected;
    for (int i = 0; i < 26; ++i) expected.push_back(i);
    EXPECT_EQ(record.order, expected);
    EXPECT_TRUE(w->RunOne());  // nothing queued
}

TEST(JobManager, BlockedJobYieldsItsPlaceToTheJobsBehindIt) {
    JobManager m;
    m.Start(3);
    JobWorker* w = m.MainThreadWorker();
    Record record;
    Tagged a{&record, 1}, b{&record, 2}, c{&record, 3};
    int32_t token = m.CreateTaskToken();
    w->AddJob(&RecordJob, nullptr, &a, -1, &token, 1);
    w->AddJob(&RecordJob, nullptr, &b, -1, nullptr, 0);
    w->AddJob(&RecordJob, nullptr, &c, -1, nullptr, 0);
    EXPECT_TRUE(w->RunOne());
    EXPECT_TRUE(w->RunOne());
    EXPECT_FALSE(w->RunOne());  // only the blocked job is left
    EXPECT_EQ(w->queued.load(), 1);
    m.ReleaseTaskToken(token);
    EXPECT_TRUE(w->RunOne());
    EXPECT_EQ(record.order, (std::vector<int>{2, 3, 1}));
}

// With more than 8 workers, Submit probes workers at random: busy workers
// beyond the first eight get work too.
TEST(JobManager, ManyWorkersAreProbedAtRandom) {
    JobManager m;
    m.Start(16);
    ASSERT_EQ(m.WorkerCount(), 14);
    std::atomic<bool> gate{false};
    std::atomic<int> done{0};
    struct Hold {
        std::atomic<bool>* gate;
        std::atomic<int>* done;
    } hold{&gate, &done};
    for (int i = 0; i < 300; ++i) {
        m.Submit([](void* d) {
            Hold* h = static_cast<Hold*>(d);
            while (!h->gate->load()) Thread_SleepMs(1);
            h->done->fetch_add(1);
        }, nullptr, &hold, -1, nullptr, 0, false);
    }
    int beyondEight = 0;
    for (int32_t i = 8; i < 14; ++i) beyondEight += m.Worker(i)->peak > 0 ? 1 : 0;
    gate = true;
    ASSERT_TRUE(WaitFor([&] { return done.load() == 300; }));
    EXPECT_GT(beyondEight, 0);
}

TEST(JobManager, ConcurrentSubmittersLoseNoJob) {
    JobManager m;
    m.Start(6);
    std::atomic<int> ran{0};
    std::vector<std::thread> submitters;
    for (int t = 0; t < 4; ++t) {
        submitters.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) m.Submit(&CountJob, nullptr, &ran, -1, nullptr, 0, (i % 7 == 0) && t == 0);
        });
    }
    for (auto& s : submitters) s.join();
    ASSERT_TRUE(WaitFor([&] {
        m.RunMainThreadJobs(1000);
        return ran.load() == 2000;
    }));
}

// Submitters that meet a worker before its thread exists: one of them starts
// the thread while another, which found no thread to lock, still queues its
// job. That one must not wake the new thread while it holds the worker's
// queue, which a third submitter waits for while it holds the thread's lock.
// A deadlock there never ends, so a watchdog ends the program instead.
TEST(JobManager, SubmittersAtAWorkersFirstStartDoNotDeadlock) {
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 600 && !done.load(); ++i) Thread_SleepMs(100);
        if (!done.load()) {
            fprintf(stderr, "the job workers' submitters deadlocked\n");
            std::abort();
        }
    });
    for (int round = 0; round < 1000; ++round) {
        JobManager m;
        m.Start(3);
        std::atomic<int> ran{0};
        std::atomic<int> ready{0};
        std::vector<std::thread> submitters;
        for (int t = 0; t < 4; ++t) {
            submitters.emplace_back([&] {
                ready.fetch_add(1);
                while (ready.load() < 4) std::this_thread::yield();
                for (int i = 0; i < 20; ++i) m.Submit(&CountJob, nullptr, &ran, -1, nullptr, 0, false);
            });
        }
        for (auto& s : submitters) s.join();
        ASSERT_TRUE(WaitFor([&] { return ran.load() == 80; })) << "round " << round;
    }
    done.store(true);
    watchdog.join();
}

TEST(JobManager, DestroyingTheManagerEndsBusyAndIdleWorkers) {
    std::atomic<int> ran{0};
    {
        JobManager m;
        m.Start(5);
        for (int i = 0; i < 50; ++i) m.Submit(&CountJob, nullptr, &ran, -1, nullptr, 0, false);
        WaitFor([&] { return ran.load() == 50; });
        // Some workers are asleep now, others just going idle.
    }
    EXPECT_EQ(ran.load(), 50);
}

// A job that arrives while the worker's thread is ending (state 3) must not be
// left in a ring that no thread looks at any more: AddJob waits for the thread
// to finish, joins it and starts a new one.
TEST(JobManager, JobForAWorkerWhoseThreadIsEndingStillRuns) {
    JobManager m;
    m.Start(3);
    JobWorker* w = m.Worker(0);
    w->state = kJobWorkerStopping;  // as the worker sets it just before its thread returns
    std::atomic<int> ran{0};
    std::thread submitter([&] { w->AddJob(&CountJob, nullptr, &ran, -1, nullptr, 0); });
    Thread_SleepMs(20);
    EXPECT_EQ(ran.load(), 0);
    w->state = kJobWorkerFinished;  // the thread has returned
    submitter.join();
    ASSERT_TRUE(WaitFor([&] { return ran.load() == 1; }));
    EXPECT_NE(w->thread.load(), nullptr);
}

}  // namespace
