/*
 * Adapts the runner's memory, console, mutex and thread classes, and the C file functions, to the
 * plain function tables that the audio library calls through. Objects cross the border as void
 * pointers: a FILE goes to the library through onOpened, a Mutex or Thread as a handle, and the
 * other functions of the same table cast it back to its real type. Audio_InstallPlatformCallbacks
 * hands over the five tables, the allocator first. The tables are constants with static storage,
 * so their addresses stay valid for the whole run.
 */
#include "runner/audio/Audio_Interface.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "runner/audio/AudioFrontEnd.h"
#include "runner/audio/zbal/AudioPlatform.h"
#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Mutex.h"
#include "runner/base/Thread.h"

namespace {

// ---- allocator ----

void* Allocate(size_t size) { return Memory_Alloc(size ? size : 1, "Platform/MemoryManager", 94, true); }
void* AllocateAligned(size_t alignment, size_t size) {
    // The engine's aligned blocks are not cleared; the library expects zeroed memory.
    void* block = Memory_AllocAligned(size ? size : 1, alignment, "Platform/MemoryManager", 96);
    // Clears the size asked for, not the size allocated: a request for 0 bytes gets a 1-byte block
    // with nothing cleared.
    if (block) memset(block, 0, size);
    return block;
}
void Free(void* block) { Memory_Free(block); }

// ---- files: paths are UTF-8 on this platform, so fopen takes them as they are ----

void* Open(const char* path, void* user, AudioFileOpened onOpened, AudioFileFailed onFailed) {
    // A null path counts as a file that does not open. One of the two callbacks runs, and its
    // result is the result of Open.
    FILE* file = path ? fopen(path, "rb") : nullptr;
    return file ? onOpened(file, user) : onFailed(user);
}
int Close(void* file) { return fclose(static_cast<FILE*>(file)); }
size_t Read(void* destination, size_t size, size_t count, void* file) {
    return fread(destination, size, count, static_cast<FILE*>(file));
}
int Seek(void* file, int64_t offset, int origin) { return fseeko(static_cast<FILE*>(file), offset, origin); }
long Tell(void* file) { return ftell(static_cast<FILE*>(file)); }

// ---- logging: the level is not used ----

void Log(int32_t, const char* format, ...) {
    // Longer messages are cut at 1023 characters plus the ending zero. The finished text goes out
    // through "%s", so a percent sign in it is not read as a format again.
    char text[1024] = {};
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    DebugConsole->Output("%s", text);
}

// ---- locks ----

void* CreateMutex() { return new Mutex(""); }
void DestroyMutex(void* lock) { delete static_cast<Mutex*>(lock); }
void LockMutex(void* lock) { static_cast<Mutex*>(lock)->Lock(); }
void UnlockMutex(void* lock) { static_cast<Mutex*>(lock)->Unlock(); }

// ---- threads ----

struct ThreadStart {
    AudioThreadProcedure procedure;
    void* argument;
};

// Runs on the new thread. It copies both fields and frees the block before entering the procedure,
// which may last as long as the thread.
int64_t ThreadEntry(void* argument) {
    ThreadStart* start = static_cast<ThreadStart*>(argument);
    AudioThreadProcedure procedure = start->procedure;
    void* procedureArgument = start->argument;
    delete start;
    return procedure(procedureArgument);
}

void CreateThread(void** handle, AudioThreadProcedure procedure, void* argument) {
    ThreadStart* start = new ThreadStart{procedure, argument};
    Thread* thread = new Thread();
    thread->stopLock = new Mutex("TermMutex");
    *handle = thread;
    // ThreadEntry frees the start block, so it is deleted here only when the thread never ran. The
    // handle is set either way, and StopAndJoinThread still has to free the Thread and its lock.
    if (!thread->Start(ThreadEntry, start, "", kThreadPriorityNormal)) delete start;
}

void StopAndJoinThread(void* handle) {
    Thread* thread = static_cast<Thread*>(handle);
    thread->Wake();
    thread->Stop();  // sets the stop request under "TermMutex", then wakes
    thread->Join();  // nothing when the start failed
    thread->Close();
    // The pointer is read out before the Thread that holds it is deleted, and the lock goes last
    // because Stop uses it.
    Mutex* stopLock = thread->stopLock;
    delete thread;
    delete stopLock;
}

void SleepThread(int32_t milliseconds) { Thread_SleepMs(milliseconds); }

bool StopRequested(void* handle) { return static_cast<Thread*>(handle)->StopRequested(); }

constexpr AudioAllocatorFunctions kAllocator = {Allocate, AllocateAligned, Free};
constexpr AudioFileSystemFunctions kFiles = {Open, Close, Read, Seek, Tell};
constexpr AudioLoggingFunctions kLogging = {Log};
constexpr AudioMutexFunctions kMutex = {CreateMutex, DestroyMutex, LockMutex, UnlockMutex};
constexpr AudioThreadFunctions kThreads = {CreateThread, StopAndJoinThread, SleepThread, StopRequested};

}  // namespace

void Audio_InstallPlatformCallbacks() {
    Audio_CheckStatus(ZBAL_SetAllocatorFunctions(&kAllocator));
    Audio_CheckStatus(ZBAL_SetFileSystemFunctions(&kFiles));
    Audio_CheckStatus(ZBAL_SetLoggingFunction(&kLogging));
    Audio_CheckStatus(ZBAL_SetMutexFunctions(&kMutex));
    Audio_CheckStatus(ZBAL_SetThreadFunctions(&kThreads));
}
