#include "runner/base/JobManager.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <thread>

#include "runner/base/Console.h"
#include "runner/base/HashMap.h"
#include "runner/base/Thread.h"
#include "runner/base/Timing.h"

// The token table: the runtime's int-keyed Robin Hood map, capacity 8 at first.
struct JobTokenTable : CHashMap<int32_t, int32_t, IntHashPolicy> {
    JobTokenTable() { Create(8); }
};

namespace {

// Submit looks at no more workers than this before it picks one.
constexpr int32_t kMaxProbes = 8;
// Initial capacity of a worker's ring of jobs (it doubles when nearly full).
constexpr int32_t kFirstRingCapacity = 8;
// Wait of an idle worker thread before it looks again whether to end.
constexpr int64_t kIdleWaitMicros = 10000000;

std::atomic<int64_t> g_nextJobId{0};
std::atomic<JobErrorReporter> g_reporter{nullptr};

void Report(const char* text) {
    JobErrorReporter reporter = g_reporter.load();
    if (reporter != nullptr) {
        reporter(text);
        return;
    }
    Console_Printf("%s", text);
}

void FreeJob(Job* job) {
    delete[] job->dependencies;
    delete job;
}

// The worker thread's procedure: it receives its Thread record; the worker is
// the record's argument.
int64_t WorkerLoop(void* self) {
    Thread* thread = static_cast<Thread*>(self);
    JobWorker* worker = static_cast<JobWorker*>(thread->argument);
    while (!thread->StopRequested()) worker->Process();
    worker->state.store(kJobWorkerFinished);
    return 0;
}

}  // namespace

void JobManager_SetErrorReporter(JobErrorReporter reporter) { g_reporter.store(reporter); }

// ---------------------------------------------------------------------------
// JobWorker

JobWorker::JobWorker(JobManager* manager_, int32_t index_, bool isThreadWorker_)
    : isThreadWorker(isThreadWorker_), index(index_), manager(manager_) {
    capacity = kFirstRingCapacity;
    ring = new Job*[capacity]();
}

JobWorker::~JobWorker() {
    for (int32_t i = readIndex; i != writeIndex; i = (i + 1) % capacity) FreeJob(ring[i]);
    delete[] ring;
    Thread* t = thread.load();
    delete t;
    delete termLock;
}

int64_t JobWorker::AddJob(JobRoutine routine, void* spare, void* data, int32_t token, const int32_t* dependencies,
                          int32_t dependencyCount) {
    Job* job = new Job{g_nextJobId.fetch_add(1), routine, spare, data, -1, nullptr, 0};
    if (token >= 0) {
        job->token = token;
        manager->AcquireTaskToken(token);
    }
    if (dependencyCount > 0 && dependencies != nullptr) {
        job->dependencies = new int32_t[dependencyCount];
        memcpy(job->dependencies, dependencies, sizeof(int32_t) * static_cast<size_t>(dependencyCount));
        job->dependencyCount = dependencyCount;
    }

    // The thread's lock first: the worker decides to sleep under it, so a job
    // added under it is either seen before the sleep or wakes the sleeper.
    Thread* locked = thread.load();
    if (locked != nullptr) {
        while (state.load() == kJobWorkerStopping) std::this_thread::yield();
        locked->Lock();
    }
    lock.Lock();

    if (queued.load() >= capacity - 1) {
        int32_t oldCapacity = capacity;
        capacity = oldCapacity == 0 ? 2 : oldCapacity * 2;
        Job** grown = new Job*[capacity]();
        memcpy(grown, ring, sizeof(Job*) * static_cast<size_t>(oldCapacity));
        delete[] ring;
        ring = grown;
        // The wrapped front part follows the end of the old capacity.
        if (writeIndex < readIndex) {
            memcpy(ring + oldCapacity, ring, sizeof(Job*) * static_cast<size_t>(writeIndex));
            memset(ring, 0, sizeof(Job*) * static_cast<size_t>(writeIndex));
            writeIndex += oldCapacity;
        }
    }
    ring[writeIndex] = job;
    writeIndex = (writeIndex + 1) % capacity;
    int32_t nowQueued = queued.fetch_add(1) + 1;
    if (nowQueued > peak) peak = nowQueued;

    // A thread that decided to end will not look at its ring again: let it
    // finish, so that it is joined and started anew below and the job runs.
    while (state.load() == kJobWorkerStopping) std::this_thread::yield();
    if (state.load() == kJobWorkerFinished) ReapFinishedThread();

    Thread* t = thread.load();
    int32_t s = state.load();
    // A sleeper is woken once the queue is let go: the wake takes the
    // thread's lock, and a submitter that found no thread to lock above but
    // meets one started since holds the queue without it, while another may
    // hold the thread's lock and wait for the queue. The sleeper still finds
    // the job: it decided to sleep under the thread's lock, which the wake
    // waits for.
    const bool wake = s == kJobWorkerWaiting && t != nullptr;
    if (s == kJobWorkerNoThread && isThreadWorker) {
        // State 0 is only ever set once the previous thread was joined, so the
        // record is free to start again.
        if (t == nullptr) {
            t = new Thread;
            t->passSelf = 1;
            termLock = new Mutex("TermMutex");
            t->stopLock = termLock;
            thread.store(t);
        }
        int64_t before = Timing_Time();
        if (t->Start(&WorkerLoop, this, "Job Worker Thread", kThreadPriorityNormal)) state.store(kJobWorkerRunning);
        lastStartMicros = Timing_Time() - before;
    }

    int64_t id = job->id;
    lock.Unlock();
    if (wake) t->Wake();
    if (locked != nullptr) locked->Unlock();
    return id;
}

void JobWorker::ReapFinishedThread() {
    Thread* t = thread.load();
    if (t != nullptr) t->Join();
    state.store(kJobWorkerNoThread);
}

void JobWorker::Process() {
    Thread* t = thread.load();
    if (queued.load() > 0) {
        state.store(kJobWorkerRunning);
        if (!RunOne() && t != nullptr) Timing_Sleep(kJobWorkerBlockedPollMicros, false);
        return;
    }

    if (t != nullptr) t->Lock();
    lock.Lock();
    if (queued.load() == 0) {
        if (state.load() != kJobWorkerWaiting) {
            idleSince = Timing_Time();
            state.store(kJobWorkerWaiting);
        } else if (t != nullptr && Timing_Time() - idleSince > kJobWorkerIdleLimitMicros) {
            state.store(kJobWorkerStopping);
            t->Stop();
            lock.Unlock();
            t->Unlock();
            return;
        }
    }
    lock.Unlock();
    // The stop request is looked at under the thread's lock, so a stop that
    // comes later finds the thread asleep and wakes it.
    if (t != nullptr && state.load() == kJobWorkerWaiting && !t->StopRequested()) {
        t->Wait(kIdleWaitMicros);
    } else if (t != nullptr) {
        t->Unlock();
    }
}

bool JobWorker::RunOne() {
    if (queued.load() == 0) return true;
    lock.Lock();
    int32_t slot = -1;
    for (int32_t i = readIndex; i != writeIndex; i = (i + 1) % capacity) {
        Job* candidate = ring[i];
        if (candidate->dependencyCount == 0 ||
            manager->DependenciesDone(candidate->dependencies, candidate->dependencyCount)) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        lock.Unlock();
        return false;
    }
    Job* job = ring[slot];
    if (slot != readIndex) ring[slot] = ring[readIndex];
    ring[readIndex] = nullptr;
    readIndex = (readIndex + 1) % capacity;
    queued.fetch_sub(1);
    lock.Unlock();

    currentJob.store(job->id);
    job->routine(job->data);
    if (job->token >= 0) manager->ReleaseTaskToken(job->token);
    currentJob.store(-1);
    FreeJob(job);
    return true;
}

void JobWorker::Shutdown() {
    Thread* t = thread.load();
    if (t == nullptr) return;
    if (t->HasSystemThread()) {
        t->Stop();
        t->Join();
    }
    state.store(kJobWorkerNoThread);
}

// ---------------------------------------------------------------------------
// JobManager

JobManager::JobManager() : m_tokens(new JobTokenTable), m_lock(new Mutex("JobManager")) {}

JobManager::~JobManager() {
    // No submission may reach a worker after its thread was joined (AddJob
    // would start it again): new ones are refused, those under way end first.
    m_stopping.store(true);
    while (m_submitting.load() != 0) std::this_thread::yield();
    for (int32_t i = 0; i < m_workerCount; ++i) m_workers[i]->Shutdown();
    for (int32_t i = 0; i < m_workerCount; ++i) delete m_workers[i];
    delete[] m_workers;
    delete m_mainWorker;
    delete m_tokens;
    delete m_lock;
}

void JobManager::Start() { Start(Thread_HardwareConcurrency()); }

void JobManager::Start(int32_t logicalProcessors) {
    if (m_mainWorker != nullptr) return;  // started already
    m_workerCount = logicalProcessors - 2 > 1 ? logicalProcessors - 2 : 1;
    m_workers = new JobWorker*[m_workerCount];
    for (int32_t i = 0; i < m_workerCount; ++i) m_workers[i] = new JobWorker(this, i, true);
    m_mainWorker = new JobWorker(this, -1, false);
    m_nextToken = 0;
}

JobWorker* JobManager::ChooseWorker(bool mainThread) {
    if (mainThread || m_workerCount == 0) return m_mainWorker;
    int32_t probes = m_workerCount < kMaxProbes ? m_workerCount : kMaxProbes;
    JobWorker* best = nullptr;
    int32_t bestQueued = 0;
    for (int32_t i = 0; i < probes; ++i) {
        JobWorker* w = m_workerCount > kMaxProbes ? m_workers[rand() % m_workerCount] : m_workers[i];
        int32_t q = w->queued.load();
        if (q == 0 && w->state.load() == kJobWorkerWaiting) return w;
        if (best == nullptr || q < bestQueued) {
            best = w;
            bestQueued = q;
        }
    }
    return best;
}

int64_t JobManager::Submit(JobRoutine routine, void* spare, void* data, int32_t token, const int32_t* dependencies,
                           int32_t dependencyCount, bool mainThread) {
    if (routine == nullptr || m_mainWorker == nullptr) return -1;
    m_submitting.fetch_add(1);
    if (m_stopping.load()) {
        m_submitting.fetch_sub(1);
        return -1;
    }
    const int64_t id = ChooseWorker(mainThread)->AddJob(routine, spare, data, token, dependencies, dependencyCount);
    m_submitting.fetch_sub(1);
    return id;
}

int32_t JobManager::CreateTaskToken() {
    MutexHold hold(*m_lock);
    int32_t token = m_nextToken;
    m_nextToken = m_nextToken == INT32_MAX ? 0 : m_nextToken + 1;
    m_tokens->Insert(token, 1);
    return token;
}

void JobManager::AcquireTaskToken(int32_t token) {
    {
        MutexHold hold(*m_lock);
        int32_t* count = m_tokens->FindValue(token);
        if (count != nullptr) {
            ++*count;
            return;
        }
    }
    char text[128];
    snprintf(text, sizeof text, "JobManager::AcquireTaskToken() - token %d doesn't exist\n", token);
    Report(text);
}

// Reports go out after the lock is released: the reporter may raise a script
// error, and it must not leave the manager locked.
void JobManager::ReleaseTaskToken(int32_t token) {
    char text[160];
    {
        MutexHold hold(*m_lock);
        int32_t* count = m_tokens->FindValue(token);
        if (count == nullptr) {
            snprintf(text, sizeof text, "JobManager::ReleaseTaskToken() - token %d doesn't exist\n", token);
        } else if (*count == 1) {
            m_tokens->Remove(token);
            return;
        } else if (*count <= 0) {
            snprintf(text, sizeof text,
                     "JobManager::ReleaseTaskToken() - token %d has invalid refcount %d - have you missed an acquire?\n",
                     token, *count - 1);
        } else {
            --*count;
            return;
        }
    }
    Report(text);
}

bool JobManager::DependenciesDone(const int32_t* tokens, int32_t count) {
    MutexHold hold(*m_lock);
    for (int32_t i = 0; i < count; ++i) {
        if (m_tokens->Find(tokens[i]) != nullptr) return false;
    }
    return true;
}

int64_t JobManager::RunMainThreadJobs(int64_t budgetMicros) {
    int64_t deadline = Timing_Time() + budgetMicros;
    if (m_mainWorker == nullptr) return budgetMicros > 0 ? budgetMicros : 0;
    while (m_mainWorker->queued.load() > 0) {
        m_mainWorker->Process();
        if (Timing_Time() >= deadline) break;
    }

    // One worker a call (a frame): join its thread when it has ended.
    if (m_workerCount > 0) {
        JobWorker* w = m_workers[m_reapCursor++ % static_cast<uint32_t>(m_workerCount)];
        Thread* t = w->thread.load();
        if (t != nullptr) {
            t->Lock();
            w->lock.Lock();
            if (w->state.load() == kJobWorkerFinished) w->ReapFinishedThread();
            w->lock.Unlock();
            t->Unlock();
        }
    }
    int64_t left = deadline - Timing_Time();
    return left > 0 ? left : 0;
}
