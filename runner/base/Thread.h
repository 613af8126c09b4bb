// The main-thread marker: start-up marks the thread that runs the game, and
// code that may only run there checks it. Until a thread has been marked no
// thread is told apart (everything counts as the main thread).
#pragma once

#include <stdint.h>

#include <atomic>

#include "runner/base/Console.h"

namespace thread_detail {
inline thread_local bool t_isMainThread = false;
inline std::atomic<bool> g_mainThreadMarked{false};
}  // namespace thread_detail

inline void Thread_MarkMainThread() {
    thread_detail::t_isMainThread = true;
    thread_detail::g_mainThreadMarked.store(true, std::memory_order_release);
}

inline bool Thread_IsMainThread() {
    return thread_detail::t_isMainThread || !thread_detail::g_mainThreadMarked.load(std::memory_order_acquire);
}

// Prints the thread-safety message off the main thread; returns in every case.
inline void Thread_AssertMainThread(const char* text) {
    if (Thread_IsMainThread()) return;
    Console_Printf("THREAD SAFETY ERROR, this code can only be executed on the main thread:\n%s\n", text);
}

// The wrapper of every thread the runner starts for itself (collector, job
// workers, debugger, audio). Each started thread gets a wait record: a lock, a
// condition variable and a hold count, so that the thread can sleep in Wait and
// others can Wake it without losing a wake between its check and its sleep:
// the sleeper decides under Lock and the waker wakes under the same lock.
//
// The wait record exists from construction (or Start after Close) until
// Close, so other threads may take the lock of a record that is published
// before its thread starts, and go on taking it across a restart after Join.
class Mutex;
struct ThreadWaitRecord;

// The thread's body; its result is the thread's exit code.
typedef int64_t (*ThreadProcedure)(void* argument);

enum ThreadPriority : int32_t {
    kThreadPriorityBelowNormal = 0,
    kThreadPriorityNormal = 1,
    kThreadPriorityTimeCritical = 2,  // best effort: raising a priority may need privileges
};

class Thread {
public:
    Thread();   // makes the wait record, so the lock is usable before Start
    ~Thread();  // Close
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the system thread on procedure (given this record when passSelf is
    // set, else argument). Priority: a ThreadPriority; any other value keeps the
    // system default. The name only documents the thread. On failure lastError
    // holds the system code, running is cleared and the answer is false.
    bool Start(ThreadProcedure procedure, void* argument, const char* name, int32_t priority);

    // The wait record's lock; re-entrant, counted in the hold count.
    void Lock();
    void Unlock();

    // Sleeps until Wake, or for micros / 1000 whole milliseconds (without limit
    // when micros is negative). Answers 0 when woken, 1 on time-out, -1 on
    // another failure. May be called with or without the lock held; on return
    // the caller holds it no more.
    int32_t Wait(int64_t micros);

    // Wakes the thread when it waits in Wait; does nothing otherwise.
    void Wake();

    // Requests a stop (under the stop lock when there is one), then wakes the
    // thread.
    void Stop();
    bool StopRequested();

    // Waits without limit for the thread to end; nothing when it never started
    // or was joined already.
    void Join();
    // Gives the system thread up (detached when it was not joined) and deletes
    // the wait record.
    void Close();

    bool HasSystemThread() const { return started; }

    bool started = false;           // a system thread exists and was not joined
    uint64_t handle = 0;            // the system thread while started
    uint32_t lastError = 0;         // system error code of the last failed Start
    std::atomic<uint8_t> stop{0};   // stop request; written under the stop lock when there is one
    std::atomic<uint8_t> running{0};  // 1 from Start until the procedure returns
    uint8_t passSelf = 0;           // the procedure receives this record instead of argument
    void* argument = nullptr;
    ThreadProcedure procedure = nullptr;
    Mutex* stopLock = nullptr;      // owned by the user that set it (the job workers' "TermMutex")
    std::atomic<uint8_t> waiting{0};  // 1 while the thread sleeps in Wait
    ThreadWaitRecord* waitRecord = nullptr;  // made by the constructor (or Start after Close), deleted by Close
    int32_t priority = kThreadPriorityNormal;

private:
    static void* Trampoline(void* self);
};

// Logical processors as the standard thread support reports them (0: unknown).
int32_t Thread_HardwareConcurrency();
// Plain sleep of the calling thread.
void Thread_SleepMs(int32_t milliseconds);
