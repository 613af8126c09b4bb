#include "runner/run/Splash.h"

#include <chrono>
#include <thread>

#include "runner/base/MemoryManager.h"
#include "runner/gfx/Graphics.h"
#include "runner/io/FilePath.h"
#include "runner/os/Window.h"
#include "runner/run/RunServices.h"
#include "runner/sprite/Image.h"

int32_t g_SplashFrameDelayMs = 500;

namespace {

constexpr const char* kSplashFile = "splash.png";
// Frames of the start-up splash.
constexpr int32_t kSplashFrames = 5;
// Opaque black (bytes R, G, B, A).
constexpr uint32_t kSplashClear = 0xFF000000u;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr float kSplashDepth = 1.0f;

struct TexturedVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
static_assert(sizeof(TexturedVertex) == kVertexFormatTextured, "24-byte layout");

uint8_t* g_File = nullptr;         // the file's bytes while the splash is loaded
GpuTexture* g_Texture = nullptr;   // made from them once
bool g_Tried = false;              // loading was attempted: a bad file is not read again
int32_t g_DrawCalls = 0;           // process-wide count of drawing calls

void Release() {
    if (g_File != nullptr) Memory_Free(g_File);
    g_File = nullptr;
    if (g_Texture != nullptr) GpuTexture_Free(g_Texture);
    g_Texture = nullptr;
    g_Tried = false;
}

// Loads the file and makes its texture on first use; false when there is no
// usable splash.
bool Load() {
    if (g_Texture != nullptr) return true;
    if (g_Tried) return false;
    g_Tried = true;
    if (!File_Exists(kSplashFile)) return false;
    uint32_t size = 0;
    g_File = File_LoadFromBundle(kSplashFile, &size);
    if (g_File == nullptr) return false;
    int width = -1, height = -1;
    uint8_t* pixels = PNG_DecodeToRGBA(g_File, size, &width, &height, false);
    if (pixels != nullptr && width > 0 && height > 0) {
        g_Texture = GpuTexture_Create(uint32_t(width), uint32_t(height), pixels, false);
    }
    PNG_ReleaseReader();
    return g_Texture != nullptr;
}

}  // namespace

void Splash_Margins(float W, float H, float w, float h, float* sides, float* top) {
    *sides = 0;
    *top = 0;
    if (h == 0 || H == 0) return;
    const float r = W / H;
    const float o = w / h;
    if (r > o) {
        *sides = (1 - o / r) * 0.5f;
    } else if (r < o) {
        *top = (1 - r / o) * 0.5f;
    }
}

void Splash_Draw(int32_t frame) {
    if (frame < 0) {
        Release();
        return;
    }
    if (!Load()) return;
    int W = 0, H = 0;
    GR_GetBackBufferSize(&W, &H);
    float b = 0, c = 0;
    Splash_Margins(float(W), float(H), float(g_Texture->width), float(g_Texture->height), &b, &c);
    Graphics_SetOrtho2D(0, 0, float(W), float(H), 0);
    auto* v = static_cast<TexturedVertex*>(VertexBuilder_Alloc(PR_TRIANGLEFAN, g_Texture, kVertexFormatTextured, 4));
    if (v != nullptr) {
        const float x0 = W * b, x1 = W * (1 - b), y0 = H * c, y1 = H * (1 - c);
        v[0] = {0, 0, kOpaqueWhite, x0, y0, kSplashDepth};
        v[1] = {1, 0, kOpaqueWhite, x1, y0, kSplashDepth};
        v[2] = {1, 1, kOpaqueWhite, x1, y1, kSplashDepth};
        v[3] = {0, 1, kOpaqueWhite, x0, y1, kSplashDepth};
    }
    if (g_DrawCalls++ > 0 && g_SplashFrameDelayMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(g_SplashFrameDelayMs));
    }
}

void Splash_Show(os::Window* window) {
    if (!File_Exists(kSplashFile)) return;
    // The image is scaled to the window: it is filtered linearly whatever the
    // game's own setting, which comes back afterwards.
    const bool interpolation = GR_GetInterpolation();
    GR_SetInterpolation(true);
    for (int32_t i = 0; i < kSplashFrames; ++i) {
        GR_BeginFrame();
        GR_Clear(kSplashClear, 1.0f, 0, kClearColour | kClearDepth);
        Splash_Draw(i);
        GR_EndFrame(true);
        if (window != nullptr) os::Window_PumpEvents(window);
        VertexBuilder_Flush();
    }
    GR_SetInterpolation(interpolation);
    Splash_Draw(-1);
}
