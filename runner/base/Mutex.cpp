#include "runner/base/Mutex.h"

#include <pthread.h>
#include <stdlib.h>

// The section lives in the C runtime heap, not the engine allocator: locks are
// made while the allocator itself is still starting, and the allocator's own
// bookkeeping must not depend on them.
Mutex::Mutex(const char* name) { Init(name); }

void Mutex::Init(const char* /*name*/) {
    if (m_section != nullptr) return;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    auto* m = static_cast<pthread_mutex_t*>(malloc(sizeof(pthread_mutex_t)));
    pthread_mutex_init(m, &attr);
    pthread_mutexattr_destroy(&attr);
    m_section = m;
}

Mutex::~Mutex() {
    auto* m = static_cast<pthread_mutex_t*>(m_section);
    pthread_mutex_destroy(m);
    free(m);
}

bool Mutex::Lock() {
    pthread_mutex_lock(static_cast<pthread_mutex_t*>(m_section));
    return true;
}

void Mutex::Unlock() { pthread_mutex_unlock(static_cast<pthread_mutex_t*>(m_section)); }
