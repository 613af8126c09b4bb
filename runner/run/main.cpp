// Program entry: parses the command line, reads the data package, makes the
// first pass over it (header, built-ins, variable fix-ups), hands its chunks to
// their readers (which bind the code entries to the compiled routines),
// resolves the names the game code uses, opens the window (or the headless
// device when there is no display), starts the game and runs frames until the
// game ends or the window closes; then ends the game and releases the run.
// With "-headless" the first room starts and no frame runs. A game change
// starts its game in a new runner that takes the window over and ends this
// process from inside the built-in; an "-exit" game runs next in the same
// process with its own command line.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Thread.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Kwl.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/debug/DebugOverlay.h"
#include "runner/debug/Debug_StartUp.h"
#include "runner/function/Function_Debug.h"
#include "runner/gfx/Graphics.h"
#include "runner/input/IO_Main.h"
#include "runner/object/Instance_Create.h"
#include "runner/os/Window.h"
#include "runner/run/AtFiles.h"
#include "runner/run/CodeLoad.h"
#include "runner/run/CommandLine.h"
#include "runner/run/DataPackage.h"
#include "runner/run/Dialogs.h"
#include "runner/run/ProgramEntry.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Splash.h"
#include "runner/run/Startup.h"
#include "runner/run/Window.h"
#include "runner/sequence/Particle.h"
#include "runner/sprite/Sprite.h"
#include "runner/net/Wallpaper.h"

namespace {

// The end of the process after an exception nobody caught: the graphics and
// the window are released as at a normal end (within the same deadline), and
// the process ends as after its last run.
[[noreturn]] void EndAfterUncaughtException(int exitCode) {
    Runner_ReleaseGraphics(exitCode);
    Runner_ExitProcess(exitCode);
}

// "data.win" beside the executable, when it can be opened; else empty.
std::string DefaultGameFile() {
    std::string path = Program_ExecutableFolder() + "/data.win";
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) return std::string();
    fclose(f);
    return path;
}

// The start-up banner: the runner's name and version in a box of asterisks.
void PrintBanner() {
    char text[96];
    snprintf(text, sizeof text, "Zumbel Games Runner v%d.%d(%d)[r%d]", KW_RUNNER_VERSION_MAJOR,
             KW_RUNNER_VERSION_MINOR, KW_RUNNER_VERSION_BUILD, KW_RUNNER_VERSION_REVISION);
    const std::string rule(strlen(text) + 4, '*');
    StartupConsole->Output("%s\n* %s *\n%s\n", rule.c_str(), text, rule.c_str());
}

// One pass of the process: load the game named by the command line, start
// it, run its frames, end it and release everything. Each start-up step
// prints its label before it runs, on the start-up console (silent unless
// "-debugoutput" is given); the preparation's labels go to the output console. Gives the exit code; *noGame is set when
// there was no game file to load, which ends the process.
int RunGame(bool* noGame) {
    // No error form exists on this platform: reports go to the console and
    // the error dialog.
    StartupConsole->Output("Create Error Form\n");
    // The job manager exists, its workers counted, before anything of the
    // game is read; each worker's thread starts with its first job.
    (void)Runner_Jobs();
    PrintBanner();
    std::vector<uint8_t> package;
    *noGame = !RunnerLoadGame(&package);
    if (*noGame) return 1;
    StartupConsole->Output("Get Resolution\n");
    if (!Runner_LoadCode(package.data(), package.size())) {
        Runner_Finalise();
        return 1;
    }
    // The save area is known once the header has named the project: dumps
    // without "-minidumpdir" go there from now on.
    CrashDump_UseSaveArea();

    StartupConsole->Output("Create Window\n");
    int width = 0;
    int height = 0;
    Program_WindowSize(&width, &height);
    os::Window* window = Program_OpenWindow(width, height);
    StartupConsole->Output("Init Graphics\n");
    // Headless runs make the windowless device as well, so the package's
    // shaders compile and its textures are made as in a run that draws; only
    // they go on without one when none can be made (they never draw a frame).
    StartupConsole->Output("GR_D3D_Init()\n");
    // The header's option flags carry the display's: full screen (cleared by
    // "-inawindow" when the header was read), vsync, linear filtering and
    // keeping the aspect ratio.
    static_assert(kGameHeaderFullScreen == kDisplayFlagFullscreen && kGameHeaderVSync == kDisplayFlagVSync &&
                  kGameHeaderInterpolate == kDisplayFlagInterpolate && kGameHeaderKeepAspect == kDisplayFlagKeepAspect);
    const bool device = GR_D3D_Init(os::Window_Native(window), width, height, g_GameHeader.optionFlags);
    // Without a device the start-up stops here and nothing of the game has
    // started, so there is no game to end. The run ends with 1: a start that
    // failed must not tell its caller that it succeeded.
    if (!device && !g_CommandLine.headless) {
        fprintf(stderr, "Unable to create the graphics device\n");
        Window_Destroy();
        Runner_Finalise();
        return 1;
    }
    if (!g_CommandLine.headless) {
        DebugOverlay_Init();
        // "-debug" and "-audiodebug" open the overlay with their windows.
        DebugOverlay_OpenWindows |= g_CommandLine.debugOverlayFlags[0];
        DebugOverlay_CollapsedWindows |= g_CommandLine.debugOverlayFlags[1];
    }
    // Tilesets and sprites take their textures as their chunks are read,
    // which comes later; what exists now (nothing on a first start) gets them.
    StartupConsole->Output("Tileset_InitTextures()\n");
    StartupConsole->Output("Sprite_InitTextures()\n");
    if (device) Sprite_PrepareTextures();
    StartupConsole->Output("IO Init\n");
    IO_Init(g_CommandLine.inputFile.empty() ? nullptr : g_CommandLine.inputFile.c_str(), g_CommandLine.record,
            g_CommandLine.playback);
    StartupConsole->Output("Process Messages\n");
    if (window != nullptr && !os::Window_PumpEvents(window)) Run_SetRunning(false);
    StartupConsole->Output("Splash!\n");
    if (!g_CommandLine.headless) Splash_Show(window);
    // Each frame begins in the main loop and particles need no step here.
    StartupConsole->Output("Start Frame\n");
    StartupConsole->Output("Part Create Textures\n");
    ParticleShapes_CreateTextures();
    StartupConsole->Output("Debug Init Remote Interface\n");
    DebugHost_Start();
    // The interpreter holds nothing of an earlier game of this process: its
    // frames unwind with their scopes, the debugger link's stop at the end
    // of a run clears the breakpoints, the step and the break request, each
    // load sets the string table and the trace switches, and the pre-load
    // initialisation clears the global-variable flags.
    StartupConsole->Output("VM Init\n");
    if (g_CommandLine.wallpaper) {
        StartupConsole->Output("Wallpaper Network\n");
        NetworkManager_Create();
    }
    StartupConsole->Output("Create Load Form\n");
    StartupConsole->Output("Do The Work\n");
    srand(static_cast<unsigned>(time(nullptr)));
    // A game that did not load ends the process with 1, not 0: a run that
    // failed must not tell its caller that it succeeded.
    if (!Runner_LoadGameData(package.data(), package.size())) {
        Runner_ReportLoadErrors();
        Runner_Finalise();
        Runner_ReleaseGraphics(1);
        return 1;
    }
    if (!Runner_PrepareGame(true)) {
        // What the skeleton kit found wrong in the load is told all the same.
        Runner_ReportLoadErrors();
        Runner_Finalise();
        Runner_ReleaseGraphics(1);
        return 1;
    }
    // Sprites the chunks made from bitmaps before a device existed.
    if (device) Sprite_PrepareTextures();
    OutputConsole->Output("Run_Start\n");
    Run_Start();
    Runner_ReportLoadErrors();
    // Headless: the first room starts, no frame runs, and the run ends
    // without the game-end step.
    if (!g_CommandLine.headless) {
        Program_RunFrames(window, true);
        Game_End();
    }
    const int exitCode = g_GameExitCode;
    Runner_Finalise();
    Runner_ReleaseGraphics(exitCode);
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    // Pre-load initialisation: allocator pools, the main-thread mark and the
    // built-in variable table exist before the game file is read.
    Memory_EnablePools();
    Thread_MarkMainThread();
    // Files named a@b of the working folder move to a/b, once per process.
    AtFiles_Move(".");
    // Each pass: the default game file, then the command line (so "-game"
    // wins over it), the crash handler it asks for, and only then the
    // pre-load initialisation.
    g_CommandLine.gameFile = DefaultGameFile();
    CommandLine_ParseArgs(argc, argv);
    for (;;) {
        CrashDump_InstallFromCommandLine();
        // A player who started the game sees why it cannot start in a box;
        // a headless run prints it.
        Win_ShowMessagesWithoutWindow(!g_CommandLine.headless);
        if (!Runner_InitSubsystems()) return 0;
        Exception_SetProcessExit(EndAfterUncaughtException);
        Debug_StartUpFromCommandLine();
        if (g_CommandLine.sleepMarginSet) Timing_SetSleepMargin(g_CommandLine.sleepMargin);
        Timer_SetSchedulerResolution(Timer_MinimumPeriod());
        bool noGame = false;
        const int exitCode = RunGame(&noGame);
        // An "-exit" game runs next in this process.
        std::string commandLine;
        if (noGame || !Runner_PrepareNextPass(&commandLine)) Runner_ExitProcess(exitCode);
        g_CommandLine.gameFile = DefaultGameFile();
        CommandLine_Parse(commandLine.c_str());
    }
}
