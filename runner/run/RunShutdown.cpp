// The end of a run: every subsystem's state released, and the command line
// of the next pass when the process starts another game itself.
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runner/audio/AudioFrontEnd.h"
#include "runner/audio/AudioPackage.h"
#include "runner/audio/AudioStructs.h"
#include "runner/base/Console.h"
#include "runner/base/PackageRead.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Save.h"
#include "runner/code/Code_Script.h"
#include "runner/function/Ds.h"
#include "runner/function/Function_Method.h"
#include "runner/function/Gif.h"
#include "runner/gfx/Camera.h"
#include "runner/gfx/Effects.h"
#include "runner/gfx/Texture.h"
#include "runner/gfx/VertexFormat.h"
#include "runner/input/Gesture.h"
#include "runner/input/IO_Main.h"
#include "runner/io/BufferAsync.h"
#include "runner/io/BufferManager.h"
#include "runner/io/FileBuiltins.h"
#include "runner/io/GameSave.h"
#include "runner/io/TempFolder.h"
#include "runner/net/AsyncEvent.h"
#include "runner/net/SocketTable.h"
#include "runner/object/Instance_Setup.h"
#include "runner/object/MPGrid.h"
#include "runner/object/Path.h"
#include "runner/object/TimeSource.h"
#include "runner/object/Timeline.h"
#include "runner/room/Background.h"
#include "runner/run/CommandLine.h"
#include "runner/run/DebugSymbols.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/SharedRunnerBlock.h"
#include "runner/run/Startup.h"
#include "runner/run/VideoBuiltins.h"
#include "runner/run/Window.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteDraw.h"
#include "runner/font/Font.h"
#include "runner/font/UILayer.h"
#include "runner/sprite/Surface.h"
#include "runner/net/Wallpaper.h"
#include "runner/sequence/Particle.h"
#include "runner/sequence/Sequence.h"

void Runner_Finalise() {
    try {
        // The debugger link stops first: its thread reads the game's state,
        // which the steps below free. The input recording or playback ends
        // with the run before anything is finalised.
        DebugHost_Stop();
        // The job workers stop and are joined next: a running job reads and
        // writes buffers, textures, sprite load requests and asynchronous
        // events, which the steps below free.
        Runner_StopJobs();
        IO_Shutdown();
        Gesture_Shutdown();
        TimeSource_DestroyAll();
        // Sockets and servers close; nothing posts events afterwards.
        Network_Shutdown();
        // Undelivered results own maps and buffers: they go before them.
        AsyncEvent_FreeAll();
        // The wallpaper link lets go of its connection and its structs.
        NetworkManager_Destroy();
        Wallpaper_Reset();
        // Sequences and animation curves leave the object container, and the
        // prototypes they share are forgotten, before the collection frees
        // them: the next game's chunks start from empty tables.
        Sequence_FreeAll();
        MotionGrid_FreeAll();
        // The rooms' effect layers let their effects go while the rooms
        // exist, and the effects' constructor instance leaves its object.
        EffectsManager::Shutdown();
        // The running rooms and the carried instances.
        RoomLife_Shutdown();
        // The cameras' script instance leaves its object before the objects go.
        Camera_FreeAll();
        // Rooms, instances, object lists and objects.
        Instances_Shutdown();
        Particles_Shutdown();
        // The package's UI layers and their panel trees, and its effect
        // types: a next game in this process reads its own.
        UILayer_Clear();
        Effects_Clear();
        // Sprites free the textures they own.
        Sprite_FreeAll();
        GameSave_Reset();
        VertexFormat_DeleteAll();
        Background_FreeAll();
        // Surfaces free their textures, then the texture table goes.
        Surface_ReleaseAllTextures();
        GR_Texture_FreeAll();
        Font_Finalise();
        Text_Finalise();
        // The vector antialiasing and skeleton blend-mode switches go back to
        // their start values: a next game in this process starts with them.
        Draw_ResetSettings();
        File_Shutdown();
        // What the package's reader kept: timelines, paths and the
        // debug-symbol file with its tables.
        TimeLine_FreeAll();
        Path_FreeAll();
        DebugSymbols_Free();
        // A playing video's audio queue and buffers go before the audio.
        Video_Reset();
        Audio_Quit();
        // The front end and the library as a process starts them: the
        // package's sound names (a next game that has no sounds must not
        // find this one's), the streams checked by sound index, the voice id
        // counter, the falloff model and the device flags. A next game in
        // this process starts its sound as a fresh process does.
        AudioFrontEnd_Reset();
        // The audio structs' prototypes and buses go with the collection
        // below: a next start makes them afresh.
        AudioStructs_Reset();
        // GIF captures that were never saved, with their buffers.
        Gif_CloseAll();
        // Saves and loads gathered in a group that was never ended let go of
        // their buffers, and the group closes: a next game in this process
        // starts with none open.
        AsyncBuffer_Reset();
        Buffer_DeleteAll();
        // The caches that name collectable objects let go of them, then the
        // global roots go: everything the run made becomes unreachable and
        // the full collection frees it, so a next start in the same process
        // begins from fresh globals and prototypes.
        Method_ClearCache();
        Call_ResetStatics();
        Exception_ResetUnhandledHandler();
        GC_Shutdown();
        DataStructures_FreeAll();
        Code_FreeTable();
        GC_CollectNow();
        GC_FlushAndReset();
        // Last, once nothing is freed any more: the emptied structs, pairs
        // and accessors kept for reuse are deleted.
        ZBObjectBase_DeleteRecycled();
        // Nothing of the package's texts is named any more.
        DataPackage_SetLoaded(nullptr, 0);
        Run_SetRunning(false);
        g_FrameHeld = false;
    } catch (ZBKWLException& e) {
        Exception_HandleUnhandled(e);
    }
}

void Runner_Shutdown() {
    // The last game's script table goes (a next pass's load would have
    // replaced it). The built-in registry, the built-in variable table and
    // the global-variable flags outlive the passes (the registry is filled
    // once for the process, the others afresh by each pass's start-up) and go
    // with the process; no built-in is called after this.
    Script_Free();
    Builtin_FreeRegistry();
    Variables_Reset();
}

namespace {

// How often the runner that handed its window over looks whether the new
// runner has shown its first frame.
constexpr int64_t kTakeOverPollMicros = 1000;
// How long this runner waits for the new one's first frame or its end.
constexpr int64_t kTakeOverLimitMicros = 30 * 1000 * 1000;

// The command line of a game change: the program and its parameters as the
// game gave them, split into tokens by the command-line reader, never by a
// shell.
std::string GameChangeCommandLine(const GameChangeRequest& change) {
    return "\"" + change.program + "\" " + change.parameters;
}

}  // namespace

bool Runner_StartGameChange(int* exitCode) {
    const GameChangeRequest& change = GameChange_GetRequest();
    if (!change.pending) return false;
    // Without a shared block the new game cannot take the window over; it
    // runs next in this process instead.
    if (!SharedRunnerBlock_PassHandle(uint32_t(getpid()))) return false;
    SharedRunnerBlock* block = SharedRunnerBlock_Get();
    const int32_t ready = __atomic_load_n(&block->readyCounter, __ATOMIC_SEQ_CST);

    CommandLineOptions options;
    CommandLine_Parse(GameChangeCommandLine(change).c_str(), &options);
    std::vector<char*> argv;
    for (std::string& token : options.tokens) argv.push_back(token.data());
    if (argv.empty()) {
        SharedRunnerBlock_ClearHandle();
        return false;
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!change.workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, change.workingFolder.c_str());
    // What this runner printed comes before what the new one prints.
    fflush(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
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
    GameChange_Clear();
    // This runner keeps its window until the new one has shown its first
    // frame. A new runner that ends before that (its game did not load, or it
    // has no window to show a frame in) ends this one with its exit code, so
    // that nobody waits on a runner that will never present. A new runner
    // that does neither within the limit (stuck in its start-up) is left to
    // itself, and this one ends: the wait never outlasts it.
    const int64_t started = Timing_Time();
    for (;;) {
        if (__atomic_load_n(&block->readyCounter, __ATOMIC_SEQ_CST) != ready) {
            *exitCode = 0;
            return true;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
            return true;
        }
        if (Timing_Time() - started >= kTakeOverLimitMicros) {
            Console_Printf("The new game's runner has shown no frame within %d seconds: this runner ends without it\n",
                           int(kTakeOverLimitMicros / 1000000));
            *exitCode = 0;
            return true;
        }
        Timing_Sleep(kTakeOverPollMicros, false);
    }
}

bool Runner_PrepareNextPass(std::string* commandLine, std::string* workingFolder) {
    workingFolder->clear();
    const GameChangeRequest& change = GameChange_GetRequest();
    if (change.pending) {
        *commandLine = GameChangeCommandLine(change);
        *workingFolder = change.workingFolder;
        GameChange_Clear();
        return true;
    }
    if (!g_CommandLine.exitGame.empty()) {
        // The program's path stays the first token, as on every command
        // line: the restarted game's parameter_string(0) is the executable
        // and its parameter_count counts it, as for the game it returns
        // from; "-game" first would take the executable's place.
        const std::string program = g_CommandLine.tokens.empty() ? std::string() : g_CommandLine.tokens[0];
        *commandLine = "\"" + program + "\" -game \"" + g_CommandLine.exitGame + "\"";
        g_CommandLine.exitGame.clear();
        return true;
    }
    return false;
}
