// The platform tables, their setters and defaults, the last error text and the
// wrappers through which the rest of the library uses the tables.
#include "runner/audio/zbal/AudioPlatform.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// ---- defaults over the standard run time ----

void* DefaultAllocate(size_t size) { return calloc(1, size ? size : 1); }
// The alignment goes unused: calloc's block suits every type of fundamental alignment, and
// DefaultFree can release it like one from DefaultAllocate. A size of 0 still asks for one byte.
void* DefaultAllocateAligned(size_t, size_t size) { return calloc(1, size ? size : 1); }
void DefaultFree(void* block) { free(block); }

// The caller gets what the callback returned, not the FILE pointer. Once onOpened has the file,
// closing it is up to the receiver, as nothing here keeps it.
void* DefaultOpen(const char* path, void* user, AudioFileOpened onOpened, AudioFileFailed onFailed) {
    FILE* file = fopen(path, "rb");
    return file ? onOpened(file, user) : onFailed(user);
}
int DefaultClose(void* file) { return fclose(static_cast<FILE*>(file)); }
// Counts whole elements, not bytes: with size 2, count 100 and 150 bytes left, the result is 75.
size_t DefaultRead(void* destination, size_t size, size_t count, void* file) {
    return fread(destination, size, count, static_cast<FILE*>(file));
}
int DefaultSeek(void* file, int64_t offset, int origin) { return fseek(static_cast<FILE*>(file), offset, origin); }
long DefaultTell(void* file) { return ftell(static_cast<FILE*>(file)); }

// The level is ignored, so messages of every level go to standard output.
void DefaultLog(int32_t, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
}

// Recursive, because the table's locks must let the holding thread lock again. Each lock needs its
// own unlock before another thread gets in.
void* DefaultMutexCreate() { return new std::recursive_mutex(); }
void DefaultMutexDestroy(void* lock) { delete static_cast<std::recursive_mutex*>(lock); }
void DefaultMutexLock(void* lock) { static_cast<std::recursive_mutex*>(lock)->lock(); }  // throws on failure
void DefaultMutexUnlock(void* lock) { static_cast<std::recursive_mutex*>(lock)->unlock(); }

// What a default thread handle points to. The stop flag is atomic because one thread raises it
// while the worker polls it.
struct DefaultThread {
    std::thread thread;
    std::atomic<bool> stop{false};
};

void DefaultThreadCreate(void** handle, AudioThreadProcedure procedure, void* argument) {
    // The handle is written before the thread starts, so the thread can ask
    // for its stop request from its first step.
    DefaultThread* record = new DefaultThread();
    *handle = record;
    // The procedure may already be running before this assignment ends, so it can count on the
    // stop flag but not on the thread member. Its return value is dropped.
    record->thread = std::thread([procedure, argument] { procedure(argument); });
}
// Stopping is cooperative: the flag is raised first, then join waits until the procedure returns
// of its own accord. A procedure that never polls the flag holds the caller here.
void DefaultThreadStopAndJoin(void* handle) {
    DefaultThread* record = static_cast<DefaultThread*>(handle);
    record->stop.store(true);
    // A thread joining itself would wait forever, so this throws instead. The flag is then already
    // set and the record still exists.
    if (record->thread.get_id() == std::this_thread::get_id())
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    if (record->thread.joinable()) record->thread.join();
    // Only after the join, since the worker may read the flag up to its last step.
    delete record;
}
void DefaultThreadSleep(int32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
bool DefaultThreadStopRequested(void* handle) { return static_cast<DefaultThread*>(handle)->stop.load(); }

// The initializers go by position, so their order must follow the fields of each struct. Being
// constants, they fill the installed tables before any dynamic initializer runs.
constexpr AudioAllocatorFunctions kDefaultAllocator = {DefaultAllocate, DefaultAllocateAligned, DefaultFree};
constexpr AudioFileSystemFunctions kDefaultFiles = {DefaultOpen, DefaultClose, DefaultRead, DefaultSeek, DefaultTell};
constexpr AudioLoggingFunctions kDefaultLogging = {DefaultLog};
constexpr AudioMutexFunctions kDefaultMutex = {DefaultMutexCreate, DefaultMutexDestroy, DefaultMutexLock,
                                               DefaultMutexUnlock};
constexpr AudioThreadFunctions kDefaultThreads = {DefaultThreadCreate, DefaultThreadStopAndJoin, DefaultThreadSleep,
                                                  DefaultThreadStopRequested};

// The installed tables: written on the main thread before any library thread
// exists, read-only afterwards.
AudioAllocatorFunctions g_allocator = kDefaultAllocator;
AudioFileSystemFunctions g_files = kDefaultFiles;
AudioLoggingFunctions g_logging = kDefaultLogging;
AudioMutexFunctions g_mutex = kDefaultMutex;
AudioThreadFunctions g_threads = kDefaultThreads;

constexpr size_t kLastErrorSize = 1024;
// Static storage starts zeroed, so the text is empty until the first report. A successful call
// does not clear it.
char g_lastError[kLastErrorSize];

}  // namespace

// Returning the code lets callers report and leave in one statement. The arguments must not point
// into the last error text, because it is overwritten while they are read.
ZBALStatus ZBAL_ReportError(ZBALStatus code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(g_lastError, kLastErrorSize, format, args);
    va_end(args);
    return code;
}

// Points at the one shared buffer, so the next report changes the text under a caller that kept
// the pointer.
const char* ZBAL_GetLastErrorText() { return g_lastError; }

ZBALStatus ZBAL_SetAllocatorFunctions(const AudioAllocatorFunctions* table) {
    if (!table) {
        g_allocator = kDefaultAllocator;
        return kZBALOk;
    }
    if (!table->allocate || !table->allocateAligned || !table->free)
        return ZBAL_ReportError(kZBALNullParameter, "Required allocator function was not supplied\n");
    // Copied by value after all slots were checked, so the host's struct need not outlive the
    // call.
    g_allocator = *table;
    return kZBALOk;
}

ZBALStatus ZBAL_SetFileSystemFunctions(const AudioFileSystemFunctions* table) {
    if (!table) {
        g_files = kDefaultFiles;
        return kZBALOk;
    }
    if (!table->open || !table->close || !table->read || !table->seek || !table->tell)
        return ZBAL_ReportError(kZBALNullParameter, "Required filesystem function was not supplied\n");
    // Open files carry no note of their table: one opened through the old table would be closed
    // through the new one.
    g_files = *table;
    return kZBALOk;
}

ZBALStatus ZBAL_SetLoggingFunction(const AudioLoggingFunctions* table) {
    if (!table) {
        g_logging = kDefaultLogging;
        return kZBALOk;
    }
    if (!table->log) return ZBAL_ReportError(kZBALNullParameter, "Required logging function was not supplied\n");
    g_logging = *table;
    return kZBALOk;
}

// Lock handles go to whichever table is installed when they are used, so a change while a lock
// exists would hand it to functions that did not make it.
ZBALStatus ZBAL_SetMutexFunctions(const AudioMutexFunctions* table) {
    if (!table) {
        g_mutex = kDefaultMutex;
        return kZBALOk;
    }
    if (!table->create || !table->destroy || !table->lock || !table->unlock)
        return ZBAL_ReportError(kZBALNullParameter, "Required mutex function was not supplied\n");
    g_mutex = *table;
    return kZBALOk;
}

// The same holds for thread handles: the table that created a thread must still be installed when
// it is joined.
ZBALStatus ZBAL_SetThreadFunctions(const AudioThreadFunctions* table) {
    if (!table) {
        g_threads = kDefaultThreads;
        return kZBALOk;
    }
    if (!table->create || !table->stopAndJoin || !table->sleep || !table->stopRequested)
        return ZBAL_ReportError(kZBALNullParameter, "Required thread function was not supplied\n");
    g_threads = *table;
    return kZBALOk;
}

const AudioLoggingFunctions& Audio_LogFunctions() { return g_logging; }
const AudioFileSystemFunctions& Audio_FileFunctions() { return g_files; }

void* Audio_Alloc(size_t size) { return g_allocator.allocate(size); }
void* Audio_AllocAligned(size_t alignment, size_t size) { return g_allocator.allocateAligned(alignment, size); }
// Null stops here, so a host's free function is not handed one by this wrapper.
void Audio_Free(void* block) {
    if (block) g_allocator.free(block);
}

// ---- lock owners ----

AudioMutex::~AudioMutex() { AudioMutex_Destroy(this); }

// Destroying first means a second create does not leak the old lock. On a fresh owner that step
// does nothing.
void AudioMutex_Create(AudioMutex* owner) {
    AudioMutex_Destroy(owner);
    owner->m_handle = g_mutex.create();
}

void AudioMutex_Destroy(AudioMutex* owner) {
    // Release empties the owner before the handle is destroyed, so a later destroy or the
    // destructor finds null.
    void* handle = owner->Release();
    if (handle) g_mutex.destroy(handle);
}

// The handle is not checked, so AudioMutex_Create must have run on this owner first.
void AudioMutex_Lock(AudioMutex* owner) { g_mutex.lock(owner->handle()); }
void AudioMutex_Unlock(AudioMutex* owner) { g_mutex.unlock(owner->handle()); }

// ---- thread owners ----

AudioThread::~AudioThread() { AudioThread_Join(this); }

void AudioThread_Create(AudioThread* owner, AudioThreadProcedure procedure, void* argument) {
    // A thread still held is stopped and joined first, which can block the caller until its
    // procedure returns.
    AudioThread_Join(owner);
    g_threads.create(&owner->m_handle, procedure, argument);
}

void AudioThread_Join(AudioThread* owner) {
    if (!owner->m_handle) return;
    // The thread asks its owner for the stop request, so the owner keeps the
    // handle until the thread has ended.
    g_threads.stopAndJoin(owner->m_handle);
    // Cleared so that a second join, or the destructor, returns at once.
    owner->m_handle = nullptr;
}

void AudioThread_Sleep(int32_t milliseconds) { g_threads.sleep(milliseconds); }

// An owner without a thread answers false.
bool AudioThread_StopRequested(AudioThread* owner) {
    return owner->m_handle ? g_threads.stopRequested(owner->m_handle) : false;
}
