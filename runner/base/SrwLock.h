// Slim lock used exclusively, for the allocator's own bookkeeping. It needs no
// construction at run time, so objects holding it can be used while static
// objects are still being constructed (the allocation operators run that early).
//
// A test-and-test-and-set lock: the allocator holds it for a few instructions
// around every block it hands out or takes back, so taking it uncontended must
// cost one atomic exchange. A waiter spins briefly, then yields its core.
#pragma once

#include <sched.h>

#include <atomic>

struct SrwLock {
    std::atomic<bool> locked{false};

    void AcquireExclusive() {
        int spins = 0;
        while (locked.exchange(true, std::memory_order_acquire)) {
            while (locked.load(std::memory_order_relaxed)) {
                if (++spins < kSpinsBeforeYield) {
                    Pause();
                } else {
                    sched_yield();
                }
            }
        }
    }
    void ReleaseExclusive() { locked.store(false, std::memory_order_release); }

private:
    // Spins a waiter makes before it gives its core away: a holder keeps the
    // lock for well under a microsecond.
    static constexpr int kSpinsBeforeYield = 64;
    static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
};

class SrwHold {
public:
    explicit SrwHold(SrwLock& l) : m_lock(l) { m_lock.AcquireExclusive(); }
    ~SrwHold() { m_lock.ReleaseExclusive(); }
    SrwHold(const SrwHold&) = delete;
    SrwHold& operator=(const SrwHold&) = delete;

private:
    SrwLock& m_lock;
};
