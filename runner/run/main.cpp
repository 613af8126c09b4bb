// Program entry: parses the command line, reads the data package, makes the
// first pass over it (header, built-ins, variable fix-ups), hands its chunks to
// their readers (which bind the code entries to the compiled routines),
// resolves the names the game code uses, opens the window (or the headless
// device when there is no display) and runs frames until the window closes. With "-headless" the
// start-up ends after loading and no frame runs. The game itself is not run
// yet; each frame is cleared and presented.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Thread.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Kwl.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/debug/Debug_StartUp.h"
#include "runner/os/Device.h"
#include "runner/os/Window.h"
#include "runner/run/AtFiles.h"
#include "runner/run/CodeLoad.h"
#include "runner/run/CommandLine.h"
#include "runner/run/DataPackage.h"
#include "runner/run/DebugSymbols.h"
#include "runner/run/Dialogs.h"
#include "runner/run/Options.h"
#include "runner/run/Startup.h"
#include "runner/run/Window.h"

namespace {

// Window size for a package whose header gives none.
constexpr int kDefaultWindowWidth = 640;
constexpr int kDefaultWindowHeight = 480;
// Without a window nothing can ask the runner to stop, so a run that found no
// display ends after this many frames (one second at 60 frames per second).
constexpr int kWindowlessFrames = 60;
constexpr auto kFramePeriod = std::chrono::microseconds(1000000 / 60);

std::string ExecutableFolder() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = '\0';
    char* slash = strrchr(path, '/');
    if (slash == nullptr) return ".";
    *slash = '\0';
    return path;
}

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

// "data.win" beside the executable, when it can be opened; else empty.
std::string DefaultGameFile() {
    std::string path = ExecutableFolder() + "/data.win";
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) return std::string();
    fclose(f);
    return path;
}

// Finds and reads the package; false (having said why) when there is none.
bool RunnerLoadGame(std::vector<uint8_t>* package) {
    std::string& game = g_CommandLine.gameFile;
    Console_Printf("RunnerLoadGame: %s\n", game.c_str());
    if (game.empty()) {
        // No file dialog on this platform: without a game there is nothing to run.
        fprintf(stderr, "Unable to find game!!: no game file; give one with -game <file>\n");
        return false;
    }
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(game, error);
    if (!error) game = absolute.string();
    Console_Printf("RunnerLoadGame() - %s\n", game.c_str());
    Console_Printf("ZBG Game launching. Game file: %s\n", game.c_str());
    // The optional debug-symbol file beside the game, kept for the debugger link.
    DebugSymbols_Load(DebugSymbols_PathFor(game));
    Console_Printf("Reading File %s\n", game.c_str());
    if (!ReadWholeFile(game, package)) {
        Console_Printf("FAILED to load File %s\n", game.c_str());
        fprintf(stderr, "Unable to find game!!: %s\n", game.c_str());
        return false;
    }
    Console_Printf("Loaded File %s(%zu)\n", game.c_str(), package->size());
    return true;
}

// Runs the demo package's script once, when the package names it: the demo
// shows a code entry bound to its compiled routine and run.
void RunDemoScript() {
    for (int32_t i = 0; i < Code_Count(); ++i) {
        CCode* entry = Code_GetByIndex(i);
        if (entry != nullptr && entry->name != nullptr && strcmp(entry->name, "kwl_Script_demo_hello") == 0) {
            CCode_Execute(nullptr, nullptr, entry, nullptr, 0);
            return;
        }
    }
}

// Draws frames until the window closes (no display: a fixed number of frames).
int RunFrames(dev::Device* device, os::Window* window, int width, int height) {
    dev::Ref<dev::SwapChain> swapChain;
    dev::SwapChainDesc desc;
    desc.width = width;
    desc.height = height;
    if (dev::Failed(device->CreateSwapChain(desc, swapChain.Put()))) {
        fprintf(stderr, "Unable to create the swap chain: %s\n", dev::LastError());
        return 1;
    }
    dev::Ref<dev::Texture2D> backBuffer;
    dev::Ref<dev::RenderTargetView> target;
    if (dev::Failed(swapChain->GetBuffer(backBuffer.Put())) ||
        dev::Failed(device->CreateRenderTargetView(backBuffer.Get(), target.Put()))) {
        fprintf(stderr, "Unable to set up the back buffer: %s\n", dev::LastError());
        return 1;
    }
    dev::Context* context = device->ImmediateContext();
    const float clearColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int frame = 0; window != nullptr || frame < kWindowlessFrames; ++frame) {
        auto start = std::chrono::steady_clock::now();
        if (window != nullptr && !os::Window_PumpEvents(window)) break;
        context->ClearRenderTargetView(target.Get(), clearColour);
        swapChain->Present(1);
        std::this_thread::sleep_until(start + kFramePeriod);
    }
    return 0;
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
    Debug_StartUpFromCommandLine();
    if (g_CommandLine.sleepMarginSet) Timing_SetSleepMargin(g_CommandLine.sleepMargin);

    std::vector<uint8_t> package;
    if (!RunnerLoadGame(&package)) return 1;
    Options_LoadStartupIni(g_CommandLine.gameFile);
    if (!Runner_LoadPackage(package.data(), package.size())) return 1;
    CrashDump_InstallFromCommandLine();
    Runner_StartGame();
    RunDemoScript();
    // Headless: start-up ends with the load; no window and no frame.
    if (g_CommandLine.headless) return 0;

    int width = kDefaultWindowWidth;
    int height = kDefaultWindowHeight;
    if (g_GameHeader.windowWidth > 0 && g_GameHeader.windowWidth <= INT32_MAX && g_GameHeader.windowHeight > 0 &&
        g_GameHeader.windowHeight <= INT32_MAX) {
        width = int(g_GameHeader.windowWidth);
        height = int(g_GameHeader.windowHeight);
    }
    os::Window* window = nullptr;
    if (os::Display_Available() && Window_Create(width, height)) window = Window_Get();
    dev::DeviceDesc desc;
    desc.route = window ? dev::Route::Window : dev::Route::Headless;
    desc.window = os::Window_Native(window);
    dev::Ref<dev::Device> device;
    if (dev::Failed(dev::CreateDevice(desc, device.Put()))) {
        fprintf(stderr, "Unable to create the graphics device: %s\n", dev::LastError());
        Window_Destroy();
        return 1;
    }
    int result = RunFrames(device.Get(), window, width, height);
    device.Reset();
    Window_Destroy();
    return result;
}
