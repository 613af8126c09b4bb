// The audio library's platform callbacks. The library allocates, opens files,
// logs, locks and starts threads only through five tables of functions that its
// host installs before the library starts; a setter given no table installs the
// library's own defaults over the standard run time. The tables hold the
// defaults until a host installs its own, so the library never calls an empty
// slot. Library code reaches the tables only through the wrappers below.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <new>
#include <utility>

#include "runner/audio/zbal/AudioMain.h"

struct AudioAllocatorFunctions {
    void* (*allocate)(size_t size);                        // zero-filled
    void* (*allocateAligned)(size_t alignment, size_t size);  // zero-filled
    void (*free)(void* block);
};

typedef void* (*AudioFileOpened)(void* file, void* user);
typedef void* (*AudioFileFailed)(void* user);

// read, seek, close and tell follow the C stream conventions (origin 0 start,
// 1 current, 2 end): the compressed-stream reader takes them as they are.
struct AudioFileSystemFunctions {
    // Opens the UTF-8 path for binary reading and returns what onOpened(file,
    // user) or onFailed(user) returned.
    void* (*open)(const char* path, void* user, AudioFileOpened onOpened, AudioFileFailed onFailed);
    int (*close)(void* file);
    size_t (*read)(void* destination, size_t size, size_t count, void* file);
    int (*seek)(void* file, int64_t offset, int origin);
    long (*tell)(void* file);
};

struct AudioLoggingFunctions {
    void (*log)(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// Locks must be re-entrant for the thread that holds them.
struct AudioMutexFunctions {
    void* (*create)();
    void (*destroy)(void* lock);
    void (*lock)(void* lock);
    void (*unlock)(void* lock);
};

typedef int64_t (*AudioThreadProcedure)(void* argument);

struct AudioThreadFunctions {
    void (*create)(void** handle, AudioThreadProcedure procedure, void* argument);
    void (*stopAndJoin)(void* handle);
    void (*sleep)(int32_t milliseconds);
    bool (*stopRequested)(void* handle);
};

// Log levels.
constexpr int32_t kAudioLogNote = 1;     // queries the device layer does not support
constexpr int32_t kAudioLogError = 2;
constexpr int32_t kAudioLogWarning = 3;
constexpr int32_t kAudioLogInfo = 4;
constexpr int32_t kAudioLogDetail = 5;

// Setters: null installs the defaults; a table with an empty slot is refused
// (status 3 with the table's text) and the previous table stays.
ZBALStatus ZBAL_SetAllocatorFunctions(const AudioAllocatorFunctions* table);
ZBALStatus ZBAL_SetFileSystemFunctions(const AudioFileSystemFunctions* table);
ZBALStatus ZBAL_SetLoggingFunction(const AudioLoggingFunctions* table);
ZBALStatus ZBAL_SetMutexFunctions(const AudioMutexFunctions* table);
ZBALStatus ZBAL_SetThreadFunctions(const AudioThreadFunctions* table);

// Formats the message into the last error text (cut to 1023 characters) and
// returns the code.
ZBALStatus ZBAL_ReportError(ZBALStatus code, const char* format, ...) __attribute__((format(printf, 2, 3)));
const char* ZBAL_GetLastErrorText();

// Hands its arguments unchanged to the installed logging function.
#define Audio_Log(...) Audio_LogFunctions().log(__VA_ARGS__)
const AudioLoggingFunctions& Audio_LogFunctions();

// Memory through the allocator table.
void* Audio_Alloc(size_t size);
void* Audio_AllocAligned(size_t alignment, size_t size);
void Audio_Free(void* block);

template <typename T, typename... Args>
T* Audio_New(Args&&... args) {
    void* block = Audio_AllocAligned(alignof(T), sizeof(T));
    return new (block) T(std::forward<Args>(args)...);
}
template <typename T>
void Audio_Delete(T* object) {
    if (!object) return;
    object->~T();
    Audio_Free(object);
}

// Files through the file table.
const AudioFileSystemFunctions& Audio_FileFunctions();

// A lock of the mutex table. The owner can be moved (the source is emptied),
// swapped and released; an owner that still holds a handle destroys it.
class AudioMutex {
public:
    AudioMutex() = default;
    ~AudioMutex();
    AudioMutex(AudioMutex&& other) noexcept : m_handle(other.m_handle) { other.m_handle = nullptr; }
    AudioMutex& operator=(AudioMutex&&) = delete;
    AudioMutex(const AudioMutex&) = delete;
    AudioMutex& operator=(const AudioMutex&) = delete;
    void Swap(AudioMutex& other) noexcept { std::swap(m_handle, other.m_handle); }
    void* Release() { void* h = m_handle; m_handle = nullptr; return h; }
    void* handle() const { return m_handle; }

private:
    friend void AudioMutex_Create(AudioMutex* owner);
    void* m_handle = nullptr;
};

void AudioMutex_Create(AudioMutex* owner);
void AudioMutex_Destroy(AudioMutex* owner);
void AudioMutex_Lock(AudioMutex* owner);
void AudioMutex_Unlock(AudioMutex* owner);

class AudioMutexHold {
public:
    explicit AudioMutexHold(AudioMutex* m) : m_mutex(m) { AudioMutex_Lock(m_mutex); }
    ~AudioMutexHold() { AudioMutex_Unlock(m_mutex); }
    AudioMutexHold(const AudioMutexHold&) = delete;
    AudioMutexHold& operator=(const AudioMutexHold&) = delete;

private:
    AudioMutex* m_mutex;
};

// A thread of the thread table. An owner that still holds a thread stops and
// joins it.
class AudioThread {
public:
    AudioThread() = default;
    ~AudioThread();
    AudioThread(AudioThread&& other) noexcept : m_handle(other.m_handle) { other.m_handle = nullptr; }
    AudioThread& operator=(AudioThread&&) = delete;
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;
    void Swap(AudioThread& other) noexcept { std::swap(m_handle, other.m_handle); }
    void* Release() { void* h = m_handle; m_handle = nullptr; return h; }
    bool Running() const { return m_handle != nullptr; }

private:
    friend void AudioThread_Create(AudioThread*, AudioThreadProcedure, void*);
    friend void AudioThread_Join(AudioThread*);
    friend bool AudioThread_StopRequested(AudioThread*);
    void* m_handle = nullptr;
};

void AudioThread_Create(AudioThread* owner, AudioThreadProcedure procedure, void* argument);
void AudioThread_Join(AudioThread* owner);
void AudioThread_Sleep(int32_t milliseconds);
bool AudioThread_StopRequested(AudioThread* owner);
