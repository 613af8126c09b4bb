// Program entry: parses the command line, reads the data package, makes the
// first pass over it (header, built-ins, variable fix-ups), hands its chunks to
// their readers (which bind the code entries to the compiled routines),
// resolves the names the game code uses, opens the window (or the headless
// device when there is no display), starts the game and runs frames until the
// game ends or the window closes; then ends the game and releases the run.
// With "-headless" the first room starts and no frame runs. A game change, or
// an "-exit" game, runs next in the same process with its own command line.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Thread.h"
#include "runner/base/Timing.h"
#include "runner/code/Kwl.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/debug/Debug_StartUp.h"
#include "runner/gfx/Graphics.h"
#include "runner/input/IO_Main.h"
#include "runner/object/Instance_Create.h"
#include "runner/os/Window.h"
#include "runner/run/AtFiles.h"
#include "runner/run/CodeLoad.h"
#include "runner/run/CommandLine.h"
#include "runner/run/DataPackage.h"
#include "runner/run/Dialogs.h"
#include "runner/run/Options.h"
#include "runner/run/ProgramEntry.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Splash.h"
#include "runner/run/Startup.h"
#include "runner/run/Window.h"
#include "runner/sprite/Sprite.h"

namespace {

// "data.win" beside the executable, when it can be opened; else empty.
std::string DefaultGameFile() {
    std::string path = Program_ExecutableFolder() + "/data.win";
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) return std::string();
    fclose(f);
    return path;
}

// One pass of the process: load the game named by the command line, start
// it, run its frames, end it and release everything. Gives the exit code;
// *noGame is set when there was no game file to load, which ends the process.
int RunGame(bool* noGame) {
    std::vector<uint8_t> package;
    *noGame = !RunnerLoadGame(&package);
    if (*noGame) return 1;
    Options_LoadStartupIni(g_CommandLine.gameFile);
    if (!Runner_LoadPackage(package.data(), package.size())) {
        Runner_Finalise();
        return 1;
    }
    CrashDump_InstallFromCommandLine();

    int width = 0;
    int height = 0;
    Program_WindowSize(&width, &height);
    os::Window* window = Program_OpenWindow(width, height);
    Console_Printf("IO Init\n");
    IO_Init(g_CommandLine.inputFile.empty() ? nullptr : g_CommandLine.inputFile.c_str(), g_CommandLine.record,
            g_CommandLine.playback);
    if (!g_CommandLine.headless && !GR_D3D_Init(os::Window_Native(window), width, height, 0)) {
        fprintf(stderr, "Unable to create the graphics device\n");
        Window_Destroy();
        Runner_Finalise();
        return 1;
    }
    // Sprites made before the device existed get their frame textures now.
    if (!g_CommandLine.headless) Sprite_PrepareTextures();
    Console_Printf("Splash!\n");
    if (!g_CommandLine.headless) Splash_Show(window);
    Game_Prepare();
    Console_Printf("Run_Start\n");
    Run_Start();
    // Headless: the first room starts, no frame runs, and the run ends
    // without the game-end step.
    if (!g_CommandLine.headless) {
        Program_RunFrames(window, false);
        Game_End();
    }
    const int exitCode = g_GameExitCode;
    Runner_Finalise();
    GR_Shutdown();
    Window_Destroy();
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
    Runner_InitSubsystems();
    g_CommandLine.gameFile = DefaultGameFile();
    CommandLine_ParseArgs(argc, argv);
    for (;;) {
        Debug_StartUpFromCommandLine();
        if (g_CommandLine.sleepMarginSet) Timing_SetSleepMargin(g_CommandLine.sleepMargin);
        bool noGame = false;
        const int exitCode = RunGame(&noGame);
        // A game change or an "-exit" game runs next in this process.
        std::string commandLine;
        std::string workingFolder;
        if (noGame || !Runner_PrepareNextPass(&commandLine, &workingFolder)) return exitCode;
        if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0) {
            Console_Printf("Unable to change to the folder %s\n", workingFolder.c_str());
        }
        Runner_InitSubsystems();
        g_CommandLine.gameFile = DefaultGameFile();
        CommandLine_Parse(commandLine.c_str());
    }
}
