#include "runner/run/GameChange.h"

#include <errno.h>
#include <limits.h>
#include <spawn.h>
#include <stdint.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runner/audio/AudioFrontEnd.h"
#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_GC.h"
#include "runner/function/Ds.h"
#include "runner/io/FileBuiltins.h"
#include "runner/io/TempFolder.h"
#include "runner/run/CommandLine.h"
#include "runner/run/MainLoop.h"
#include "runner/run/SharedRunnerBlock.h"
#include "runner/run/Startup.h"
#include "runner/run/VideoBuiltins.h"
#include "runner/run/Window.h"

extern char** environ;

namespace {

// How often the runner that handed its window over looks whether the new
// runner has shown its first frame.
constexpr int64_t kTakeOverPollMicros = 1000;
// How long this runner waits for the new one's first frame or its end.
constexpr int64_t kTakeOverLimitMicros = 30 * 1000 * 1000;

// Starts the program with the parameters in the working folder (none: this
// one's), inheriting the environment and the open handles; the program and
// its parameters are split into arguments by the command-line reader, never
// by a shell, so that nothing in them runs as a command. Gives 0 with *pid
// set, or the system's error code.
int Spawn(const std::string& program, const std::string& parameters, const std::string& workingFolder,
          pid_t* pid) {
    CommandLineOptions options;
    CommandLine_Parse(("\"" + program + "\" " + parameters).c_str(), &options);
    if (options.tokens.empty()) return ENOENT;
    std::vector<char*> argv;
    for (std::string& token : options.tokens) argv.push_back(token.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    // What this runner printed comes before what the new one prints.
    fflush(nullptr);
    const int rc = posix_spawn(pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

// This runner keeps its window until the new one has shown its first frame,
// which raises the block's take-over counter. A new runner that ends before
// that (its game did not load, or it has no window to show a frame in) ends
// this one with its exit code, so that a failed game is not reported as a
// success and nobody waits on a runner that will never present. A new
// runner that does neither within the limit (stuck in its start-up) is left
// to itself, and this one ends: the wait never outlasts it.
int WaitForTakeOver(const SharedRunnerBlock* block, int32_t ready, pid_t pid) {
    const int64_t started = Timing_Time();
    for (;;) {
        if (__atomic_load_n(&block->readyCounter, __ATOMIC_SEQ_CST) != ready) return 0;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
        if (Timing_Time() - started >= kTakeOverLimitMicros) {
            Console_Printf("The new game's runner has shown no frame within %d seconds: this runner ends without it\n",
                           int(kTakeOverLimitMicros / 1000000));
            return 0;
        }
        Timing_Sleep(kTakeOverPollMicros, false);
    }
}

// The end of this runner once the new one has started, from inside the
// game's code: nothing of the game runs again (no further statement of the
// frame, no game-end or clean-up event). What works beside the main thread
// stops first, so that no other thread runs while the process ends; then
// the sound, the collector's thread and the data structures go, and the
// files are closed and the temporary folder deleted. The rest of the game's
// state goes with the process. The window stays on screen through the wait.
[[noreturn]] void EndForNewRunner(bool shared, const SharedRunnerBlock* block, int32_t ready, pid_t pid) {
    // The frame is over: the lock it holds goes, so that no thread waits on
    // it and it is not destroyed held when the process ends.
    MainLoop_ReleaseFrameLock();
    Runner_StopBackgroundWork();
    // A playing video's sound goes before the sound.
    Video_Reset();
    Audio_Quit();
    GC_ThreadStop();
    DataStructures_FreeAll();
    // The high-score table and the binary files are written out. The
    // temporary folder stays: the new game may read what this one left there
    // (its path handed over in the parameters), and this runner can no
    // longer tell when the new one is done with it.
    File_SaveAndClose();
    // Without a shared block the new runner has no window to take over and
    // no counter to raise: it opens a window of its own, and nothing it does
    // can tell this runner when it has shown a frame. This runner ends at
    // once: waiting for the new runner's end instead would keep this window,
    // frozen, on screen for the whole of the next game.
    const int exitCode = shared ? WaitForTakeOver(block, ready, pid) : 0;
    Runner_ReleaseGraphics(exitCode);
    Runner_ExitProcess(exitCode);
}

}  // namespace

bool GameChange_Start(const char* program, const char* parameters, const char* workingFolder) {
    std::string path = program != nullptr ? program : "";
    std::string folder = workingFolder != nullptr ? workingFolder : "";
    // A game names folders with either separator, as everywhere in the file
    // layer; this system's is '/'.
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (path.empty()) {
        char self[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) return false;
        self[n] = '\0';
        path = self;
        char* current = Dir_GetCurrentUtf8();
        folder = std::string(current) + folder;
        Memory_Free(current);
        Console_Printf("Setting workingdir to %s\n", folder.c_str());
    }
    // The window's state goes into the block and, when the block is shared,
    // its handle into the environment for the new runner to inherit.
    const bool shared = SharedRunnerBlock_PassHandle(Window_HandOver(), uint32_t(getpid()));
    SharedRunnerBlock* block = SharedRunnerBlock_Get();
    const int32_t ready = __atomic_load_n(&block->readyCounter, __ATOMIC_SEQ_CST);
    pid_t pid = 0;
    const int rc = Spawn(path, parameters != nullptr ? parameters : "", folder, &pid);
    // The new runner has the handle now, or never will.
    SharedRunnerBlock_ClearHandle();
    if (rc != 0) {
        Console_Printf("CreateProcess() failed with error code: 0x%x\n", unsigned(rc));
        return false;
    }
    if (block->ownerThreadId != 0) block->ownerThreadId = uint32_t(pid);
    // The new runner has its own copy of the window's state; this window
    // leaves an exclusive fullscreen before that runner takes over.
    Window_LeaveFullscreenForGameChange();
    EndForNewRunner(shared, block, ready, pid);
}
