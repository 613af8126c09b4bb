// Slim lock used exclusively, for the allocator's own bookkeeping. It needs no
// construction at run time, so objects holding it can be used while static
// objects are still being constructed (the allocation operators run that early).
#pragma once

#include <pthread.h>

struct SrwLock {
    pthread_rwlock_t lock = PTHREAD_RWLOCK_INITIALIZER;

    void AcquireExclusive() { pthread_rwlock_wrlock(&lock); }
    void ReleaseExclusive() { pthread_rwlock_unlock(&lock); }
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
