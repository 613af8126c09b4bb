// Short jobs (a routine and its data) run off the main thread on a pool of
// worker threads, or on the main thread inside the frame's timing wait.
//
// Jobs may carry a task token and depend on other tokens: a job does not start
// while any token it depends on still exists, which lets a submitter order
// groups of jobs. A token exists from CreateTaskToken until its reference count
// drops to zero through ReleaseTaskToken; a job carrying a token acquires it on
// submission and releases it after it ran.
//
// Worker threads start with the first job given to their worker, give their
// thread back after 10 seconds without work (states 2 -> 3 -> 4), are reaped
// by the main loop (RunMainThreadJobs) or the next AddJob, and start again when
// work arrives. Reaping joins the ended thread but keeps the worker's Thread
// record and stop lock for the next start: submitters on other threads take
// that record's lock without the worker lock, so it must outlive every restart.
//
// Lock order: a worker's thread lock, then its "JobWorker" lock, then the
// "JobManager" lock. Queued counts, states and current job ids are atomic so
// that Submit probes workers without locks.
#pragma once

#include <stdint.h>

#include <atomic>

#include "runner/base/Mutex.h"

class Thread;
class JobManager;
struct JobTokenTable;

typedef void (*JobRoutine)(void* data);

// One submission; freed after it ran.
struct Job {
    int64_t id;                // from a process-wide counter starting at 0
    JobRoutine routine;        // called with data
    void* spare;               // passed through by submitters; not used
    void* data;
    int32_t token;             // released after the job ran; -1 none
    int32_t* dependencies;     // a copy of the submitter's tokens; null when none
    int32_t dependencyCount;
};

// Worker states.
enum JobWorkerState : int32_t {
    kJobWorkerNoThread = 0,
    kJobWorkerRunning = 1,
    kJobWorkerWaiting = 2,   // ring found empty; the thread sleeps or is about to
    kJobWorkerStopping = 3,  // idle too long; the thread is ending
    kJobWorkerFinished = 4,  // the thread ended and waits to be joined
};

// Worker thread idle time after which the thread ends (microseconds).
constexpr int64_t kJobWorkerIdleLimitMicros = 9999999;
// Sleep of a worker whose queued jobs are all blocked by dependencies.
constexpr int64_t kJobWorkerBlockedPollMicros = 250;

// One per worker thread, plus one for the main thread's queue.
class JobWorker {
public:
    JobWorker(JobManager* manager, int32_t index, bool isThreadWorker);
    ~JobWorker();  // the thread must have ended; frees jobs still queued
    JobWorker(const JobWorker&) = delete;
    JobWorker& operator=(const JobWorker&) = delete;

    int64_t AddJob(JobRoutine routine, void* spare, void* data, int32_t token, const int32_t* dependencies,
                   int32_t dependencyCount);
    // One step of the worker: run a job, or go idle (see JobManager.cpp).
    void Process();
    // Runs the first runnable job; false when jobs are queued but all blocked.
    bool RunOne();

    // Joins a thread that has finished and marks the worker as having none.
    // The caller holds the thread lock and the worker lock.
    void ReapFinishedThread();
    // Ends the thread (if any) and waits for it; used when the manager goes.
    void Shutdown();

    const bool isThreadWorker;              // false for the main thread's queue
    std::atomic<Thread*> thread{nullptr};  // made with the first job; kept across restarts
    Mutex* termLock = nullptr;             // the thread's stop lock, "TermMutex"
    Job** ring = nullptr;
    int32_t readIndex = 0;
    int32_t writeIndex = 0;
    std::atomic<int32_t> queued{0};
    int32_t capacity = 0;
    int32_t peak = 0;                      // largest number of jobs ever queued
    const int32_t index;                   // 0 up for thread workers, -1 for the main thread's queue
    std::atomic<int32_t> state{kJobWorkerNoThread};
    std::atomic<int64_t> currentJob{-1};   // id of the job being run, -1 none
    Mutex lock{"JobWorker"};
    int64_t idleSince = -1;                // runner clock when the ring was found empty
    int64_t lastStartMicros = 0;           // time the last thread start took
    JobManager* const manager;
};

class JobManager {
public:
    JobManager();
    // Refuses every submission from then on, waits for the submissions under
    // way, then stops and joins every worker thread: a job that is running
    // ends first, jobs still queued are dropped without running.
    ~JobManager();
    JobManager(const JobManager&) = delete;
    JobManager& operator=(const JobManager&) = delete;

    // max(logical processors - 2, 1) thread workers and the main thread's
    // queue; no thread starts yet. The second form takes the processor count.
    void Start();
    void Start(int32_t logicalProcessors);

    // Queues the job on the main thread's queue (mainThread set, or no thread
    // workers) or on a worker. Answers the job id, or -1 for a null routine
    // and once the manager is being destroyed (a job that resubmits itself
    // from a worker is refused then, so no thread starts after the join).
    int64_t Submit(JobRoutine routine, void* spare, void* data, int32_t token, const int32_t* dependencies,
                   int32_t dependencyCount, bool mainThread);

    int32_t CreateTaskToken();
    void AcquireTaskToken(int32_t token);
    void ReleaseTaskToken(int32_t token);
    // Whether none of the tokens exists any more.
    bool DependenciesDone(const int32_t* tokens, int32_t count);

    // Runs main-thread jobs until the queue is empty or the budget is spent,
    // then reaps at most one finished worker thread. Answers the microseconds
    // left of the budget (never below 0).
    int64_t RunMainThreadJobs(int64_t budgetMicros);

    int32_t WorkerCount() const { return m_workerCount; }
    JobWorker* Worker(int32_t i) const { return m_workers[i]; }
    JobWorker* MainThreadWorker() const { return m_mainWorker; }

private:
    JobWorker* ChooseWorker(bool mainThread);

    JobWorker** m_workers = nullptr;
    int32_t m_workerCount = 0;
    JobWorker* m_mainWorker = nullptr;
    int32_t m_nextToken = 0;
    JobTokenTable* m_tokens;       // token -> reference count
    Mutex* m_lock;                 // "JobManager"
    uint32_t m_reapCursor = 0;     // worker looked at by the next reap, counted per call
    std::atomic<bool> m_stopping{false};     // set by the destructor: Submit refuses
    std::atomic<int32_t> m_submitting{0};    // Submit calls under way
};

// Where token misuse is reported. The runtime installs its error reporter at
// start-up; until then (and after null) the text goes to the debug console.
typedef void (*JobErrorReporter)(const char* text);
void JobManager_SetErrorReporter(JobErrorReporter reporter);
