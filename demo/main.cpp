// The demo executable: the runner's start-up and main loop with the demo's
// game routines linked in. It reads "data.win" beside the executable (or the
// file "-game" names), opens a window when a display exists (else draws on
// the headless device) and runs frames until the game ends or the window
// closes.
//
// "-bench N" (or KW_DEMO_BENCH=N) runs the sprite benchmark room with N
// instances instead of the play room: frames then run back to back, neither
// slept nor held for the display's vertical blank, so the frame time the
// benchmark prints is the work of the frame; the benchmark ends the game
// itself. Without a window the play room runs a fixed number of frames.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "demo/DemoAssets.h"
#include "demo/DemoOptions.h"
#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Thread.h"
#include "runner/gfx/Graphics.h"
#include "runner/input/IO_Main.h"
#include "runner/object/Instance_Create.h"
#include "runner/os/Window.h"
#include "runner/run/CommandLine.h"
#include "runner/run/DataPackage.h"
#include "runner/run/MainLoop.h"
#include "runner/run/Options.h"
#include "runner/run/ProgramEntry.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "runner/run/Window.h"

namespace {

// The main loop's pacing method that leaves frames unpaced.
constexpr int32_t kTimingNone = 2;

bool ReadWholeFile(const std::string& name, std::vector<uint8_t>* out) {
    FILE* f = fopen(name.c_str(), "rb");
    if (f == nullptr) return false;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out->insert(out->end(), buffer, buffer + n);
    bool ok = ferror(f) == 0;
    fclose(f);
    return ok;
}

int RunDemo(bool bench) {
    std::string& game = g_CommandLine.gameFile;
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(game, error);
    if (!error) game = absolute.string();
    std::vector<uint8_t> package;
    if (!ReadWholeFile(game, &package)) {
        fprintf(stderr, "demo: cannot read the game file %s\n", game.c_str());
        return 1;
    }
    Options_LoadStartupIni(game);
    // As the runner starts: the header first, then the window and the
    // device, then the chunks, whose texture pages go into the device's
    // texture table.
    if (!Runner_LoadCode(package.data(), package.size())) {
        fprintf(stderr, "demo: the game file %s did not load\n", game.c_str());
        Runner_Finalise();
        return 1;
    }

    int width = 0;
    int height = 0;
    Program_WindowSize(&width, &height);
    os::Window* window = Program_OpenWindow(width, height);
    IO_Init(nullptr, false, false);
    if (!GR_D3D_Init(os::Window_Native(window), width, height, 0)) {
        fprintf(stderr, "demo: unable to create the graphics device\n");
        Window_Destroy();
        Runner_Finalise();
        return 1;
    }
    if (!Runner_LoadGameData(package.data(), package.size()) || !Runner_PrepareGame(false)) {
        fprintf(stderr, "demo: the game file %s did not load\n", game.c_str());
        Runner_Finalise();
        GR_Shutdown();
        Window_Destroy();
        return 1;
    }
    if (bench) g_MainLoopTiming.method = kTimingNone;
    Game_Prepare();
    DebugHost_Start();
    Run_Start();
    Program_RunFrames(window, bench);
    Game_End();
    const int exitCode = g_GameExitCode;
    Runner_Finalise();
    GR_Shutdown();
    Window_Destroy();
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    Memory_EnablePools();
    Thread_MarkMainThread();
    Runner_InitSubsystems();
    g_CommandLine.gameFile = Program_ExecutableFolder() + "/data.win";
    CommandLine_ParseArgs(argc, argv);

    int32_t benchCount = 0;
    std::string problem;
    if (!demo::ParseBenchCount(g_CommandLine.tokens, getenv(demo::kBenchEnvironment), &benchCount, &problem)) {
        fprintf(stderr, "demo: %s\n", problem.c_str());
        return 2;
    }
    return RunDemo(benchCount > 0);
}
