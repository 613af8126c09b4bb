// Threads over POSIX threads. The wait record's lock is a re-entrant mutex;
// its condition variable runs on the monotonic clock so that a change of the
// wall clock cannot stretch or cut a timed wait.
#include "runner/base/Thread.h"

#include <errno.h>
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <thread>

#include "runner/base/Mutex.h"

static_assert(sizeof(pthread_t) <= sizeof(uint64_t), "the thread handle is kept in 64 bits");

struct ThreadWaitRecord {
    pthread_mutex_t lock;
    pthread_cond_t wake;
    std::atomic<int32_t> holds{0};  // holds of the lock taken through Thread::Lock and not yet released

    ThreadWaitRecord() {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutex_init(&lock, &attr);
        pthread_mutexattr_destroy(&attr);
        pthread_condattr_t condAttr;
        pthread_condattr_init(&condAttr);
        pthread_condattr_setclock(&condAttr, CLOCK_MONOTONIC);
        pthread_cond_init(&wake, &condAttr);
        pthread_condattr_destroy(&condAttr);
    }
    ~ThreadWaitRecord() {
        pthread_cond_destroy(&wake);
        pthread_mutex_destroy(&lock);
    }
};

namespace {

// Nice values relative to the process for the three priorities. Below normal
// is one step down; time critical asks for a large step up, which the system
// grants only to privileged processes (otherwise the thread stays normal).
constexpr int kNiceBelowNormal = 1;
constexpr int kNiceTimeCritical = -10;

void ApplyPriority(int32_t priority) {
    int step;
    if (priority == kThreadPriorityBelowNormal) {
        step = kNiceBelowNormal;
    } else if (priority == kThreadPriorityTimeCritical) {
        step = kNiceTimeCritical;
    } else {
        return;
    }
    // On Linux a nice value set for a thread id applies to that thread alone.
    errno = 0;
    int base = getpriority(PRIO_PROCESS, 0);
    if (errno != 0) return;
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), base + step);
}

}  // namespace

Thread::Thread() : waitRecord(new ThreadWaitRecord) {}

Thread::~Thread() { Close(); }

void* Thread::Trampoline(void* self) {
    Thread* thread = static_cast<Thread*>(self);
    ApplyPriority(thread->priority);
    int64_t result = thread->procedure(thread->passSelf ? thread : thread->argument);
    thread->running.store(0);
    return reinterpret_cast<void*>(static_cast<intptr_t>(result));
}

bool Thread::Start(ThreadProcedure procedure_, void* argument_, const char* /*name*/, int32_t priority_) {
    procedure = procedure_;
    argument = argument_;
    priority = priority_;
    stop.store(0);
    waiting.store(0);
    running.store(1);
    if (waitRecord == nullptr) waitRecord = new ThreadWaitRecord;
    pthread_t id;
    int rc = pthread_create(&id, nullptr, &Thread::Trampoline, this);
    if (rc != 0) {
        lastError = static_cast<uint32_t>(rc);
        running.store(0);
        return false;
    }
    handle = static_cast<uint64_t>(id);
    started = true;
    return true;
}

void Thread::Lock() {
    pthread_mutex_lock(&waitRecord->lock);
    waitRecord->holds.fetch_add(1);
}

void Thread::Unlock() {
    waitRecord->holds.fetch_sub(1);
    pthread_mutex_unlock(&waitRecord->lock);
}

int32_t Thread::Wait(int64_t micros) {
    Lock();
    // Keep exactly one hold, so the condition variable releases the lock fully.
    while (waitRecord->holds.load() > 1) Unlock();
    waiting.store(1);

    timespec deadline{};
    if (micros >= 0) {
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        int64_t ms = micros / 1000;
        deadline.tv_sec += static_cast<time_t>(ms / 1000);
        deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000;
        if (deadline.tv_nsec >= 1000000000) {
            deadline.tv_nsec -= 1000000000;
            deadline.tv_sec += 1;
        }
    }
    // Wake clears the waiting flag under the lock; a return of the condition
    // variable with the flag still set is spurious and the sleep goes on.
    int32_t result = 0;
    while (waiting.load() != 0) {
        int rc = micros < 0 ? pthread_cond_wait(&waitRecord->wake, &waitRecord->lock)
                            : pthread_cond_timedwait(&waitRecord->wake, &waitRecord->lock, &deadline);
        if (rc == ETIMEDOUT) {
            if (waiting.load() != 0) result = 1;
            break;
        }
        if (rc != 0) {
            result = -1;
            break;
        }
    }
    waiting.store(0);
    Unlock();
    return result;
}

void Thread::Wake() {
    Lock();
    if (waiting.load() != 0) {
        pthread_cond_signal(&waitRecord->wake);
        waiting.store(0);
    }
    Unlock();
}

// The stop flag is set before the wake: a thread that checks the flag under
// its lock before it sleeps then either sees the request or is already asleep
// when the wake comes, so the request cannot slip between its check and sleep.
void Thread::Stop() {
    if (stopLock != nullptr) stopLock->Lock();
    stop.store(1);
    if (stopLock != nullptr) stopLock->Unlock();
    if (waitRecord != nullptr) Wake();
}

bool Thread::StopRequested() {
    if (stopLock == nullptr) return stop.load() != 0;
    stopLock->Lock();
    bool requested = stop.load() != 0;
    stopLock->Unlock();
    return requested;
}

void Thread::Join() {
    if (!started) return;
    pthread_join(static_cast<pthread_t>(handle), nullptr);
    started = false;
    handle = 0;
}

void Thread::Close() {
    if (started) {
        pthread_detach(static_cast<pthread_t>(handle));
        started = false;
        handle = 0;
    }
    delete waitRecord;
    waitRecord = nullptr;
}

int32_t Thread_HardwareConcurrency() { return static_cast<int32_t>(std::thread::hardware_concurrency()); }

void Thread_SleepMs(int32_t milliseconds) {
    if (milliseconds <= 0) return;
    timespec due{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
    timespec rest;
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &due, &rest) == EINTR) due = rest;
}
