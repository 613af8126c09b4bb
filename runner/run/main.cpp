// Program entry: reads the data package, opens the window (or the headless
// device when there is no display) and runs frames until the window closes.
// The game itself is not run yet; each frame is cleared and presented.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/os/Device.h"
#include "runner/os/Window.h"
#include "runner/run/DataPackage.h"

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
// Without a window nothing can ask the runner to stop, so a headless run ends
// after this many frames (one second at 60 frames per second).
constexpr int kHeadlessFrames = 60;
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

void PrintChunk(const char* tag, uint32_t, const uint8_t*, uint32_t size, uint32_t, void*) {
    Console_Printf("Process Chunk: %s   %u  (%4.2fMB)\n", tag, size, size / 1048576.0);
}

struct Options {
    std::string game;
    bool headless = false;
};

bool ParseCommandLine(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-game") == 0) {
            if (i + 1 >= argc) {
                fprintf(stderr, "-game needs a file name\n");
                return false;
            }
            options->game = argv[++i];
        } else if (strcmp(argv[i], "-headless") == 0) {
            options->headless = true;
        }
    }
    if (options->game.empty()) options->game = ExecutableFolder() + "/data.win";
    return true;
}

// Draws frames until the window closes (headless: a fixed number of frames).
int RunFrames(dev::Device* device, os::Window* window) {
    dev::Ref<dev::SwapChain> swapChain;
    dev::SwapChainDesc desc;
    desc.width = kWindowWidth;
    desc.height = kWindowHeight;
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
    for (int frame = 0; window != nullptr || frame < kHeadlessFrames; ++frame) {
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
    Memory_EnablePools();
    Options options;
    if (!ParseCommandLine(argc, argv, &options)) return 2;

    Console_Printf("RunnerLoadGame() - %s\n", options.game.c_str());
    std::vector<uint8_t> package;
    if (!ReadWholeFile(options.game, &package)) {
        fprintf(stderr, "Unable to find game!!: %s\n", options.game.c_str());
        return 1;
    }
    Console_Printf("Loaded File %s(%zu)\n", options.game.c_str(), package.size());
    if (!DataPackage_CheckForm(package.data(), package.size())) {
        uint32_t formSize = 0;
        DataPackage_ReadU32(package.data(), package.size(), 4, &formSize);
        Console_Printf("Error attempting to load wad file with unexpected size %d szFORM %d\n",
                       static_cast<int>(package.size()), static_cast<int>(formSize));
        return 1;
    }
    if (!DataPackage_WalkChunks(package.data(), package.size(), PrintChunk, nullptr)) {
        Console_Printf("Failed to load the game\n");
        return 1;
    }

    os::Window* window = nullptr;
    if (!options.headless && os::Display_Available()) {
        char error[256];
        window = os::Window_Create("Kilnworks", kWindowWidth, kWindowHeight, error, sizeof error);
        if (window == nullptr) Console_Printf("No window (%s): running headless\n", error);
    }
    dev::DeviceDesc desc;
    desc.route = window ? dev::Route::Window : dev::Route::Headless;
    desc.window = os::Window_Native(window);
    dev::Ref<dev::Device> device;
    if (dev::Failed(dev::CreateDevice(desc, device.Put()))) {
        fprintf(stderr, "Unable to create the graphics device: %s\n", dev::LastError());
        os::Window_Destroy(window);
        return 1;
    }
    int result = RunFrames(device.Get(), window);
    device.Reset();
    os::Window_Destroy(window);
    return result;
}
