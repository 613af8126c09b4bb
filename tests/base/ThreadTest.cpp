// Threads are checked for ordering (a waiter returns only after it was woken)
// and "at least" bounds on time-outs; nothing asserts how quickly a thread runs.
#include <gtest/gtest.h>
#include <errno.h>
#include <stdio.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <string>

#include "runner/base/Mutex.h"
#include "runner/base/StdOut.h"
#include "runner/base/Thread.h"
#include "runner/base/Timing.h"

namespace {

// Spins (politely) until the condition holds; false after a generous limit.
template <typename Condition>
bool WaitFor(Condition condition) {
    for (int k = 0; k < 30000; ++k) {
        if (condition()) return true;
        Thread_SleepMs(1);
    }
    return condition();
}

struct Shared {
    Thread thread;
    std::atomic<bool> woken{false};       // set by the test just before Wake
    std::atomic<int32_t> result{-2};      // what Wait answered
    std::atomic<bool> wokenBeforeReturn{false};
    int64_t waitMicros = -1;
    int64_t took = 0;
};

int64_t WaitOnce(void* argument) {
    Shared* s = static_cast<Shared*>(argument);
    int64_t before = Timing_Time();
    s->result = s->thread.Wait(s->waitMicros);
    s->took = Timing_Time() - before;
    s->wokenBeforeReturn = s->woken.load();
    return 0;
}

TEST(Thread, StartRunsTheProcedureWithItsArgumentOrItsRecord) {
    struct Seen {
        std::atomic<void*> got{nullptr};
    } seen;
    Thread plain;
    ASSERT_TRUE(plain.Start(
        [](void* a) -> int64_t {
            static_cast<Seen*>(a)->got = a;
            return 7;
        },
        &seen, "plain", kThreadPriorityNormal));
    plain.Join();
    EXPECT_EQ(seen.got.load(), &seen);
    EXPECT_EQ(plain.running.load(), 0);
    EXPECT_FALSE(plain.HasSystemThread());

    Thread self;
    self.passSelf = 1;
    static std::atomic<void*> got{nullptr};
    ASSERT_TRUE(self.Start([](void* a) -> int64_t { got = a; return 0; }, &seen, "self", 99));
    self.Join();
    EXPECT_EQ(got.load(), &self);
    self.Close();
    plain.Close();
}

TEST(Thread, RunningLastsUntilTheProcedureReturns) {
    static std::atomic<bool> release{false};
    Thread t;
    ASSERT_TRUE(t.Start([](void*) -> int64_t {
        while (!release) Thread_SleepMs(1);
        return 0;
    }, nullptr, "t", kThreadPriorityNormal));
    EXPECT_EQ(t.running.load(), 1);
    release = true;
    t.Join();
    EXPECT_EQ(t.running.load(), 0);
}

TEST(Thread, WaitWithoutLimitSleepsUntilWake) {
    Shared s;
    s.waitMicros = -1;
    ASSERT_TRUE(s.thread.Start(&WaitOnce, &s, "waiter", kThreadPriorityNormal));
    ASSERT_TRUE(WaitFor([&] { return s.thread.waiting.load() == 1; }));
    Thread_SleepMs(20);  // the waiter stays asleep meanwhile
    EXPECT_EQ(s.result.load(), -2);
    s.woken = true;
    s.thread.Wake();
    s.thread.Join();
    EXPECT_EQ(s.result.load(), 0);
    EXPECT_TRUE(s.wokenBeforeReturn.load());
    EXPECT_EQ(s.thread.waiting.load(), 0);
}

TEST(Thread, TimedWaitWithoutWakeTimesOutInWholeMilliseconds) {
    Shared s;
    s.waitMicros = 2500;  // 2 ms: the time-out truncates to whole milliseconds
    ASSERT_TRUE(s.thread.Start(&WaitOnce, &s, "waiter", kThreadPriorityNormal));
    s.thread.Join();
    EXPECT_EQ(s.result.load(), 1);
    EXPECT_GE(s.took, 2000);

    Shared zero;
    zero.waitMicros = 999;  // 0 ms: times out at once
    ASSERT_TRUE(zero.thread.Start(&WaitOnce, &zero, "waiter", kThreadPriorityNormal));
    zero.thread.Join();
    EXPECT_EQ(zero.result.load(), 1);
}

TEST(Thread, WakeOfAThreadThatIsNotWaitingIsNotRemembered) {
    Shared s;
    s.waitMicros = 30000;
    // Woken before it ever waits: the later wait still sleeps until its time-out.
    static std::atomic<bool> go{false};
    go = false;
    ASSERT_TRUE(s.thread.Start([](void* a) -> int64_t {
        while (!go) Thread_SleepMs(1);
        return WaitOnce(a);
    }, &s, "waiter", kThreadPriorityNormal));
    s.thread.Wake();
    s.thread.Wake();
    go = true;
    s.thread.Join();
    EXPECT_EQ(s.result.load(), 1);
    EXPECT_GE(s.took, 30000);
}

TEST(Thread, WaitReleasesEveryHoldOfTheCaller) {
    Shared s;
    s.waitMicros = 1000;
    ASSERT_TRUE(s.thread.Start([](void* a) -> int64_t {
        Shared* sh = static_cast<Shared*>(a);
        sh->thread.Lock();
        sh->thread.Lock();
        sh->thread.Lock();
        return WaitOnce(a);
    }, &s, "waiter", kThreadPriorityNormal));
    s.thread.Join();
    EXPECT_EQ(s.result.load(), 1);
    // Had a hold been left behind, this lock would never be granted.
    auto locked = std::async(std::launch::async, [&] {
        s.thread.Lock();
        s.thread.Unlock();
        return true;
    });
    ASSERT_EQ(locked.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(locked.get());
}

// A thread that sleeps until asked to stop, checking the request under its lock
// as the job workers do; a stop request is never lost between check and sleep.
TEST(Thread, StopIsSeenOrWakesTheSleeper) {
    for (int round = 0; round < 200; ++round) {
        Mutex stopLock("TermMutex");
        Thread t;
        t.passSelf = 1;
        t.stopLock = &stopLock;
        ASSERT_TRUE(t.Start([](void* self) -> int64_t {
            Thread* me = static_cast<Thread*>(self);
            for (;;) {
                me->Lock();
                if (me->StopRequested()) {
                    me->Unlock();
                    return 0;
                }
                me->Wait(-1);
            }
        }, nullptr, "sleeper", kThreadPriorityNormal));
        if (round % 2 == 0) WaitFor([&] { return t.waiting.load() == 1; });
        t.Stop();
        EXPECT_TRUE(t.StopRequested());
        t.Join();
    }
}

TEST(Thread, BelowNormalPriorityLowersTheThreadAlone) {
    static std::atomic<int> niceSeen{-100};
    errno = 0;
    int processNice = getpriority(PRIO_PROCESS, 0);
    Thread t;
    ASSERT_TRUE(t.Start([](void*) -> int64_t {
        niceSeen = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        return 0;
    }, nullptr, "low", kThreadPriorityBelowNormal));
    t.Join();
    // One step lower, but never past the lowest priority the system has
    // (a process started at nice 19 keeps its threads there).
    EXPECT_EQ(niceSeen.load(), std::min(processNice + 1, 19));
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), processNice);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The child process limits its address space so that no thread stack fits.
// It is a fresh process, so no stack of an earlier thread is there to reuse.
// (Sanitizer builds reserve their shadow memory up front and cannot run this.)
TEST(Thread, FailedStartLeavesRunningClearAndTheErrorReadable) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            long pages = 0;
            FILE* f = fopen("/proc/self/statm", "r");
            if (f == nullptr || fscanf(f, "%ld", &pages) != 1) _exit(2);
            fclose(f);
            rlimit limit;
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (1 << 20);
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
            Thread t;
            bool started = t.Start([](void*) -> int64_t { return 0; }, nullptr, "big", kThreadPriorityNormal);
            if (started) _exit(4);
            if (t.running.load() != 0) _exit(5);
            if (t.lastError != EAGAIN && t.lastError != ENOMEM) _exit(6);
            if (t.HasSystemThread()) _exit(7);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif

TEST(Thread, HardwareConcurrencyAndPlainSleep) {
    EXPECT_GE(Thread_HardwareConcurrency(), 1);
    int64_t before = Timing_Time();
    Thread_SleepMs(5);
    EXPECT_GE(Timing_Time() - before, 5000);
}

TEST(Thread, StdOutPrintfWritesToStandardOutput) {
    ::testing::internal::CaptureStdout();
    int n = StdOut_Printf("shutdown %d %s\n", 3, "ok");
    fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "shutdown 3 ok\n");
    EXPECT_EQ(n, 14);
}

// Init on a lock that exists keeps it: a thread that holds it goes on holding
// it, and another thread still waits for it.
TEST(Mutex, InitKeepsALockThatExists) {
    Mutex m("TestMutex");
    m.Lock();
    m.Init("TestMutex");
    std::atomic<bool> taken{false};
    std::future<void> other = std::async(std::launch::async, [&] {
        m.Lock();
        taken = true;
        m.Unlock();
    });
    EXPECT_EQ(other.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    EXPECT_FALSE(taken);
    m.Unlock();
    other.wait();
    EXPECT_TRUE(taken);
}

}  // namespace

