// Named locks. The name documents the lock's role at the creation site only;
// it is not kept. A Mutex is re-entrant: the thread that holds it may take it again.
#pragma once

class Mutex {
public:
    explicit Mutex(const char* name);  // Init (name)
    ~Mutex();
    // Makes the system lock. A lock that exists already is kept as it is:
    // making it again would lose it under a thread that holds it.
    void Init(const char* name);
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    bool Lock();    // always succeeds
    void Unlock();

private:
    void* m_section = nullptr;  // the system lock, allocated outside the engine allocator
};

// Holds a Mutex for the life of a scope.
class MutexHold {
public:
    explicit MutexHold(Mutex& m) : m_mutex(m) { m_mutex.Lock(); }
    ~MutexHold() { m_mutex.Unlock(); }
    MutexHold(const MutexHold&) = delete;
    MutexHold& operator=(const MutexHold&) = delete;

private:
    Mutex& m_mutex;
};
