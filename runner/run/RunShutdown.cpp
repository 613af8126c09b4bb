// The end of a run: every subsystem's state released; the release of the
// graphics device and the window; the end of the process; and the command
// line of the next pass when the process starts another game itself.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "runner/audio/AudioFrontEnd.h"
#include "runner/audio/AudioPackage.h"
#include "runner/audio/AudioStructs.h"
#include "runner/base/PackageRead.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Save.h"
#include "runner/code/Code_Script.h"
#include "runner/debug/DebugOverlay.h"
#include "runner/function/Ds.h"
#include "runner/function/Function_Method.h"
#include "runner/function/Gif.h"
#include "runner/gfx/Camera.h"
#include "runner/gfx/Effects.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/gfx/VertexFormat.h"
#include "runner/input/Gesture.h"
#include "runner/input/IO_Main.h"
#include "runner/io/BufferAsync.h"
#include "runner/io/BufferManager.h"
#include "runner/io/FileBuiltins.h"
#include "runner/io/GameSave.h"
#include "runner/net/AsyncEvent.h"
#include "runner/net/SocketTable.h"
#include "runner/object/Instance_Setup.h"
#include "runner/object/MPGrid.h"
#include "runner/object/Path.h"
#include "runner/object/TimeSource.h"
#include "runner/object/Timeline.h"
#include "runner/room/Background.h"
#include "runner/run/CommandLine.h"
#include "runner/run/DataPackage.h"
#include "runner/run/DebugSymbols.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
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

void Runner_StopBackgroundWork() {
    // The debugger link stops first: its thread reads the game's state. The
    // input recording or playback ends with the run.
    DebugHost_Stop();
    // The job workers stop and are joined next: a running job reads and
    // writes buffers, textures, sprite load requests and asynchronous events.
    Runner_StopJobs();
    IO_Shutdown();
    // Sockets and servers close; nothing posts events afterwards.
    Network_Shutdown();
    // The wallpaper link lets go of its connection.
    NetworkManager_Destroy();
}

void Runner_ReleaseScriptObjects() {
    // The caches that name collectable objects let go of them, then the
    // global roots go: everything the run made becomes unreachable and the
    // full collection frees it, so a next start in the same process begins
    // from fresh globals and prototypes.
    Method_ClearCache();
    Call_ResetStatics();
    Exception_ResetUnhandledHandler();
    GC_Shutdown();
    DataStructures_FreeAll();
    Code_FreeTable();
    GC_CollectNow();
    GC_FlushAndReset();
    // Last, once nothing is freed any more: the emptied structs, pairs and
    // accessors kept for reuse are deleted.
    ZBObjectBase_DeleteRecycled();
}

void Runner_Finalise() {
    try {
        // Nothing beside the main thread reads or writes what the steps
        // below free.
        Runner_StopBackgroundWork();
        Gesture_Shutdown();
        TimeSource_DestroyAll();
        // Undelivered results own maps and buffers: they go before them.
        AsyncEvent_FreeAll();
        // The wallpaper link's structs.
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
        Runner_ReleaseScriptObjects();
        // Nothing of the package's texts is named any more.
        DataPackage_SetLoaded(nullptr, 0);
        // The header's texts point into the package, which its owner frees
        // once the game has stopped: a window a next start makes before its
        // package is read (its caption) would read freed memory. They take
        // their defaults; the header's numbers (flags, sizes) stay, as that
        // window is made by them.
        const GameHeader blank;
        g_GameHeader.gameName = blank.gameName;
        g_GameHeader.configName = blank.configName;
        g_GameHeader.projectName = blank.projectName;
        g_GameHeader.displayName = blank.displayName;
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

// Guards the last step of a run, releasing the graphics device and the
// window, once the game has ended and its files are written. A GL driver can
// hang there, joining its own threads while the window system connection
// closes; past the deadline the process ends with the game's exit code rather
// than stay behind without a window. Disarmed when the step returns, so a next
// game in the same process runs on.
class TeardownDeadline {
public:
    explicit TeardownDeadline(int exitCode) : exitCode_(exitCode) {
        // Nothing printed so far is lost if the deadline ends the process.
        fflush(nullptr);
        thread_ = std::thread([this] { Watch(); });
    }
    ~TeardownDeadline() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    TeardownDeadline(const TeardownDeadline&) = delete;
    TeardownDeadline& operator=(const TeardownDeadline&) = delete;

private:
    static constexpr int kSeconds = 3;
    void Watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_for(lock, std::chrono::seconds(kSeconds), [this] { return done_; })) return;
        static const char kText[] = "Releasing the graphics device and the window took over 3 s: the run ends\n";
        if (write(STDERR_FILENO, kText, sizeof kText - 1) < 0) {
            // Nothing more can be said; the process ends all the same.
        }
        _exit(exitCode_);
    }
    const int exitCode_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace

void Runner_ReleaseGraphics(int exitCode) {
    TeardownDeadline deadline(exitCode);
    DebugOverlay_Shutdown();
    GR_Shutdown();
    Window_Destroy();
}

void Runner_ExitProcess(int exitCode) {
    // A process that ends inside a frame (an uncaught exception, a game
    // change) lets go of the frame's lock: it must not be destroyed held
    // with the program's statics.
    MainLoop_ReleaseFrameLock();
    // The collector's thread ends before the process does, so that nothing
    // of it runs while the program's statics are torn down.
    GC_ThreadStop();
    Runner_Shutdown();
    Timer_RestoreSchedulerResolution();
    fflush(nullptr);
    exit(exitCode);
}

bool Runner_PrepareNextPass(std::string* commandLine) {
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
