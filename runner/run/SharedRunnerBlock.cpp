#include "runner/run/SharedRunnerBlock.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runner/base/Console.h"
#include "runner/run/Window.h"

namespace {

constexpr const char* kHandleVariable = "KILNWORKS_RUNNER_BLOCK_HANDLE";
// The longest handle text read from the environment.
constexpr size_t kHandleTextMax = 32;
// How the block's memory shows among a process's open files.
constexpr const char* kMemoryName = "/memfd:SharedRunnerBlock";

// The state of a runner that no other runner handed anything to.
constexpr SharedRunnerBlock kDefaultBlock = {
    640, 480, 640, 480, 0, 0, -1, -1, 0, 0, 0, 0, -1, -1, -1, -1, 1, 0, 0, 0, {}, 0, 0, 0, {}, 0, {}};

SharedRunnerBlock g_privateBlock = kDefaultBlock;
SharedRunnerBlock* g_block = &g_privateBlock;
int g_blockFd = -1;  // the shared memory's descriptor; -1: the private copy is in force
bool g_takenOver = false;   // a game change of another runner started this one, and waits for its first present
bool g_toldPresent = false;  // that runner was told of the first present

// The window of the runner that started this one, as its game change left it.
void TakeOverWindow(const SharedRunnerBlock& block) {
    if (block.ownerThreadId == 0 || block.outerWidth <= 0 || block.outerHeight <= 0) return;
    WindowHandOver h;
    h.pending = true;
    h.x = block.windowX;
    h.y = block.windowY;
    h.clientWidth = block.outerWidth;
    h.clientHeight = block.outerHeight;
    // No windowed size kept over fullscreen: the window's own size is it.
    const bool saved = block.savedWidth > 0 && block.savedHeight > 0;
    h.savedWidth = saved ? block.savedWidth : block.outerWidth;
    h.savedHeight = saved ? block.savedHeight : block.outerHeight;
    h.bordered = (block.createStyle & kBlockStyleBorder) != 0;
    h.fullscreen = block.fullscreen != 0;
    h.borderlessFullscreen = block.borderlessFullscreen != 0;
    Window_SetHandOver(h);
}

// Maps the block behind fd for reading and writing; null, with errno set,
// when fd is not a runner block: only the anonymous memory a runner made for
// it is taken (a stale handle may name any file the process has open, which
// must not be written over), and only at its full size (a smaller one would
// fault on the first access past its end).
SharedRunnerBlock* Map(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0) return nullptr;
    char link[64];
    char target[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n > 0) target[n] = '\0';
    if (n <= 0 || strncmp(target, kMemoryName, strlen(kMemoryName)) != 0 ||
        info.st_size < off_t(sizeof(SharedRunnerBlock))) {
        errno = EINVAL;
        return nullptr;
    }
    void* memory = mmap(nullptr, sizeof(SharedRunnerBlock), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return memory != MAP_FAILED ? static_cast<SharedRunnerBlock*>(memory) : nullptr;
}

void Release() {
    if (g_blockFd < 0) return;
    munmap(g_block, sizeof(SharedRunnerBlock));
    close(g_blockFd);
    g_blockFd = -1;
    g_block = &g_privateBlock;
}

}  // namespace

void SharedRunnerBlock_Open() {
    const char* handle = getenv(kHandleVariable);
    if (handle != nullptr) {
        char text[kHandleTextMax + 1];
        strncpy(text, handle, kHandleTextMax);
        text[kHandleTextMax] = '\0';
        char* end = nullptr;
        errno = 0;
        const unsigned long long value = strtoull(text, &end, 16);
        SharedRunnerBlock* inherited = nullptr;
        if (end == text || *end != '\0' || errno != 0 || value > 0x7FFFFFFFull) {
            errno = EBADF;
        } else {
            inherited = Map(int(value));
        }
        if (inherited == nullptr) {
            Console_Printf("Unable to map inherited SharedRunnerBlock (error %u)!\n", unsigned(errno));
            exit(1);
        }
        // The inherited block replaces any this process made before.
        if (g_blockFd != int(value)) Release();
        g_block = inherited;
        g_blockFd = int(value);
        unsetenv(kHandleVariable);
        TakeOverWindow(*g_block);
        // The runner that started this one waits for its first present,
        // whether or not it had a window to hand over.
        g_takenOver = true;
        g_toldPresent = false;
        return;
    }
    // A later pass of the process keeps the block the first one made.
    if (g_blockFd >= 0) return;
    // Left open across exec, so that a runner this one starts inherits it.
    const int fd = memfd_create(kMemoryName + strlen("/memfd:"), 0);
    if (fd < 0 || ftruncate(fd, off_t(sizeof(SharedRunnerBlock))) != 0) {
        Console_Printf("Unable to create file mapping for SharedRunnerBlock (error %u), game_change() will be unavailable\n",
                       unsigned(errno));
        if (fd >= 0) close(fd);
        g_privateBlock = kDefaultBlock;
        return;
    }
    SharedRunnerBlock* block = Map(fd);
    if (block == nullptr) {
        Console_Printf("Unable to map SharedRunnerBlock (error %u), game_change() will be unavailable\n",
                       unsigned(errno));
        close(fd);
        g_privateBlock = kDefaultBlock;
        return;
    }
    *block = kDefaultBlock;
    g_block = block;
    g_blockFd = fd;
}

SharedRunnerBlock* SharedRunnerBlock_Get() { return g_block; }

bool SharedRunnerBlock_PassHandle(const WindowHandOver& h, uint32_t ownerPid) {
    SharedRunnerBlock& b = *g_block;
    if (h.pending) {
        // The client area's size and place, around which the next runner
        // makes its window.
        b.outerWidth = h.clientWidth;
        b.outerHeight = h.clientHeight;
        b.windowX = h.x;
        b.windowY = h.y;
        b.savedWidth = h.savedWidth;
        b.savedHeight = h.savedHeight;
        b.createStyle = h.bordered ? kBlockStyleBorder : 0;
        b.currentStyle = b.createStyle;
        b.fullscreen = h.fullscreen ? 1 : 0;
        b.borderlessFullscreen = h.borderlessFullscreen ? 1 : 0;
        b.ownerThreadId = ownerPid;
        // The placement record stays empty: it is the system's own record of
        // a window's normal place and shown state, which this window system
        // has no counterpart of; the place and size above say all of it.
    } else {
        // No window to take over: the next runner opens its own.
        b.ownerThreadId = 0;
    }
    if (g_blockFd < 0) return false;
    char text[kHandleTextMax + 1];
    snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(g_blockFd));
    return setenv(kHandleVariable, text, 1) == 0;
}

void SharedRunnerBlock_ClearHandle() { unsetenv(kHandleVariable); }

void SharedRunnerBlock_NoteFirstPresent() {
    if (!g_takenOver || g_toldPresent) return;
    g_toldPresent = true;
    __atomic_add_fetch(&g_block->readyCounter, 1, __ATOMIC_SEQ_CST);
}
