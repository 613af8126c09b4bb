// The display device: the device and its immediate context, the swap chain,
// start-up, the frame's begin and end, present with its pacing, and the one
// failure report of device calls.
//
// Each frame is drawn into the screen target (a render texture of the display
// size); the end of the frame copies it to the back buffer and presents.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/JobManager.h"
#include "runner/base/Timing.h"
#include "runner/gfx/Lights.h"
#include "runner/gfx/Shader.h"
#include "runner/gfx/VertexFormat.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Graphics_Internal.h"
#include "runner/gfx/Matrix.h"
#include "runner/gfx/RenderTarget.h"
#include "runner/gfx/Texture.h"
#include "runner/os/Device.h"
#include "runner/os/Dialog.h"
#include "runner/os/Window.h"
#include "runner/run/Dialogs.h"
#include "runner/run/Startup.h"
#include "runner/run/SharedRunnerBlock.h"
#include "runner/run/Window.h"
#include "runner/sprite/Surface.h"
#include "runner/debug/Profiler.h"

namespace {

// Vertical-blank statistics: the last 60 waits.
constexpr int kVBlankSamples = 60;
// Long waits among them that switch to sleep-based timing.
constexpr int kMaxLongWaits = 10;
// A wait longer than this many refresh periods counts as long.
constexpr double kLongWaitFactor = 1.1;
// The pacing wakes this long before a frame is due (µs).
constexpr int64_t kPacingMarginMicros = 1500;
// A display mode whose rate differs from the one in use by more than this
// ratio replaces it.
constexpr double kRefreshRateRatio = 1.01;

struct DisplayState {
  dev::Device* device = nullptr;
  dev::Context* context = nullptr;
  dev::SwapChain* swapChain = nullptr;
  GpuTexture* backBuffer = nullptr;  // buffer 0 of the swap chain as a target
  bool deviceLost = false;
  bool deviceValid = false;
  SDL_Window* window = nullptr;
  uint32_t flags = 0;
  int swapWidth = 0, swapHeight = 0;
  int backWidth = 0, backHeight = 0;
  int displayWidth = 0, displayHeight = 0;  // the display size in use
  int clientWidth = 0, clientHeight = 0;
  int pendingWidth = -1, pendingHeight = -1;  // a client size asked for, or -1
  // The windowed size kept while fullscreen, or -1.
  int savedWidth = -1, savedHeight = -1;
  // The back buffer was made at the monitor size for a fullscreen window
  // (exclusive fullscreen; a borderless one takes the monitor size anew at
  // every reset).
  bool fullscreenActive = false;
  int antialias = 0;
  // Multisample counts (bits 2, 4, 8, 16) usable for colour and depth.
  uint32_t multisampleMask = 0;
  bool vsync = false;
  bool interpolate = false;
  bool keepAspect = false;
  bool frameBegun = false;
  bool frameParity = false;
  // The window is shown (and its events pumped) at the next present; set
  // for each new window.
  bool showWindow = true;
  uint64_t frameCount = 0;
  int resetCountdown = 0;
  // Pacing.
  int timingMethod = 0;
  int vblankCount = 0;
  double framesPerSecond = 60.0;
  float refreshRate = 60.0f;
  // The compositor's rate; 0 while unknown (no compositor timing here).
  float compositionRate = 0.0f;
  int lastMonitor = -1;  // the monitor the window was on at the last present
  int64_t vblankWaits[kVBlankSamples] = {};
  int vblankWrite = 0, vblankRead = 0, longWaits = 0;
  bool vblankFallback = false;
  int64_t previousFrameTime = -1, currentFrameTime = -1, drift = 0;
  int64_t vblankWaitTime = 0, presentTime = 0;
};
DisplayState g_display;

void EmptyVBlankStatistics() {
  g_display.vblankWrite = g_display.vblankRead = g_display.longWaits = 0;
}

// Whether the game's window is fullscreen; a headless device never is.
bool WindowFullscreen() { return g_display.window != nullptr && Window_IsFullscreen(); }

// The size of the monitor the window overlaps most, else the main display's.
void MonitorSize(int* width, int* height) {
  const int32_t x = Window_GetScreenX(), y = Window_GetScreenY();
  const int32_t w = Window_GetClientWidth(), h = Window_GetClientHeight();
  std::vector<MonitorRecord> monitors;
  if (Window_ListMonitors(x, y, x + w, y + h, &monitors) > 0) {
    const int i = Window_MonitorOverlappedMost(ScreenRect{x, y, w, h}, monitors);
    if (i >= 0) {
      const double* m = monitors[size_t(i)].monitor;
      *width = int(m[2] - m[0]);
      *height = int(m[3] - m[1]);
      return;
    }
  }
  os::DisplayRect r{0, 0, 0, 0};
  os::Display_GetRect(os::Display_Primary(), &r);
  *width = r.right - r.left;
  *height = r.bottom - r.top;
}

// The size the swap chain is asked for: a windowed window's takes its
// drawable size (0); a fullscreen or headless one the back-buffer size.
int SwapChainWidth() { return g_display.window && !WindowFullscreen() ? 0 : g_display.backWidth; }
int SwapChainHeight() { return g_display.window && !WindowFullscreen() ? 0 : g_display.backHeight; }

// Copies the screen target over the whole back buffer with one textured strip;
// where the two are of one size and no shader is set, the strip leaves each
// texel as it is, and a copy of the texture does the same without shading.
void BlitScreenTarget() {
  if (!ScreenTarget || !g_display.backBuffer) return;
  GpuTexture* back = g_display.backBuffer;
  if (ScreenTarget->width == back->width && ScreenTarget->height == back->height &&
      int(back->width) == g_display.swapWidth && int(back->height) == g_display.swapHeight &&
      Shader_Current() < 0 && Shader_Pending() < 0 && g_display.context != nullptr) {
    VertexBuilder_Flush();
    if (g_display.context->CopyTexture(back->texture, ScreenTarget->texture) == dev::kOk) return;
  }
  GpuTexture* saved[dev::kMaxRenderTargets];
  for (int i = 0; i < int(dev::kMaxRenderTargets); ++i) {
    saved[i] = GR_GetRenderTarget(i);
    GR_SetRenderTarget(i, nullptr);
  }
  GpuTexture* savedDepth = GR_GetDepthTarget();
  GR_SetDepthTarget(nullptr);
  float view[16], projection[16], world[16], identity[16];
  GR_GetMatrix(MATRIX_VIEW, view);
  GR_GetMatrix(MATRIX_PROJECTION, projection);
  GR_GetMatrix(MATRIX_WORLD, world);
  Matrix_Identity(identity);
  GR_SetMatrices(identity, identity, identity);
  StateManager_Save();
  StateManager_ApplyRenderState(RS_ALPHABLENDENABLE, 0);
  StateManager_ApplyRenderState(RS_COLORWRITEENABLE, 15);
  StateManager_ApplyRenderState(RS_ALPHATESTENABLE, 0);
  StateManager_ApplyRenderState(RS_CULLMODE, 0);
  StateManager_ApplyRenderState(RS_ZTESTENABLE, 0);
  GR_SetViewportAndScissor(0, 0, g_display.swapWidth, g_display.swapHeight);
  struct V {
    float u, v;
    uint32_t colour;
    float x, y, z;
  };
  auto* v = static_cast<V*>(VertexBuilder_Alloc(PR_TRIANGLESTRIP, ScreenTarget, kVertexFormatTextured, 4));
  v[0] = {0, 1, 0xFFFFFFFFu, -1, -1, 0};
  v[1] = {0, 0, 0xFFFFFFFFu, -1, 1, 0};
  v[2] = {1, 1, 0xFFFFFFFFu, 1, -1, 0};
  v[3] = {1, 0, 0xFFFFFFFFu, 1, 1, 0};
  VertexBuilder_Flush();
  GR_SetMatrices(world, view, projection);
  StateManager_Restore();
  StateManager_ApplyRenderState(RS_ALPHABLENDENABLE, 1);
  GR_SetViewportAndScissor(0, 0, g_display.backWidth, g_display.backHeight);
  for (int i = 0; i < int(dev::kMaxRenderTargets); ++i) GR_SetRenderTarget(i, saved[i]);
  GR_SetDepthTarget(savedDepth);
}

void ReleaseBackBuffer() {
  if (!g_display.backBuffer) return;
  if (g_display.context) {
    dev::RenderTargetView* none = nullptr;
    g_display.context->SetRenderTargets(1, &none, nullptr);
  }
  g_display.backBuffer->rtv->Release();
  g_display.backBuffer->texture->Release();
  delete g_display.backBuffer;
  g_display.backBuffer = nullptr;
}

// Whether exclusive fullscreen holds. The window layer puts the window in
// fullscreen; the swap chain only notes whether it took: a fullscreen window
// that is hidden or minimised is covered, and is tried again at the next
// resize.
void NoteFullscreenState() {
  if (!WindowFullscreen() || Window_GetBorderlessFullscreen()) {
    g_display.fullscreenActive = false;
  } else if (Window_IsOccluded()) {
    Console_Printf("Couldn't set app to fullscreen as it's occluded by something. Will try again later...\n");
    g_display.fullscreenActive = false;
  } else {
    g_display.fullscreenActive = true;
  }
}

// Creates the swap chain, or gives the one there is new buffers of the size.
bool CreateSwapChain(int width, int height) {
  if (g_display.swapChain) {
    Console_Printf("Resizing swap chain...\n");
    ReleaseBackBuffer();
    if (!GR_D3D_CheckResult(g_display.swapChain->ResizeBuffers(uint32_t(width), uint32_t(height)),
                            "g_SwapChain->ResizeBuffers", __FILE__, __LINE__))
      return false;
  } else {
    dev::SwapChainDesc sd;
    sd.width = uint32_t(width);
    sd.height = uint32_t(height);
    if (!GR_D3D_CheckResult(g_display.device->CreateSwapChain(sd, &g_display.swapChain),
                            "pDXGIFactory->CreateSwapChain", __FILE__, __LINE__))
      return false;
  }
  g_display.swapWidth = int(g_display.swapChain->Desc().width);
  g_display.swapHeight = int(g_display.swapChain->Desc().height);
  auto* back = new GpuTexture{};
  back->width = uint32_t(g_display.swapWidth);
  back->height = uint32_t(g_display.swapHeight);
  if (!GR_D3D_CheckResult(g_display.swapChain->GetBuffer(&back->texture), "g_SwapChain->GetBuffer", __FILE__,
                          __LINE__) ||
      !GR_D3D_CheckResult(g_display.device->CreateRenderTargetView(back->texture, &back->rtv),
                          "GR_D3D_Device->CreateRenderTargetView", __FILE__, __LINE__)) {
    if (back->texture) back->texture->Release();
    delete back;
    return false;
  }
  g_display.backBuffer = back;
  dev::Viewport vp;
  vp.width = float(g_display.swapWidth);
  vp.height = float(g_display.swapHeight);
  g_display.context->SetViewport(vp);
  dev::RenderTargetView* views[] = {back->rtv};
  g_display.context->SetRenderTargets(1, views, nullptr);
  const float black[4] = {0, 0, 0, 1};
  g_display.context->ClearRenderTargetView(back->rtv, black);
  g_display.pendingWidth = g_display.pendingHeight = -1;
  NoteFullscreenState();
  return true;
}

// The screen target and its depth at the back-buffer size, each side at
// least 1 (a minimised window's client area may be empty). With
// antialiasing on (display_reset, which makes them again) both are
// multisampled, so what draws straight to the screen is antialiased too.
bool RecreateScreenTarget() {
  GpuTexture_Free(ScreenTarget);
  GpuTexture_Free(ScreenDepth);
  const uint32_t width = g_display.backWidth > 1 ? uint32_t(g_display.backWidth) : 1u;
  const uint32_t height = g_display.backHeight > 1 ? uint32_t(g_display.backHeight) : 1u;
  const uint32_t samples = g_display.antialias > 1 ? uint32_t(g_display.antialias) : 1u;
  ScreenTarget = GpuTexture_Create(width, height, nullptr, true, samples);
  ScreenDepth = GpuTexture_CreateDepth(width, height, samples);
  return ScreenTarget && ScreenDepth;
}

// The 1x1 white texture of untextured primitives goes with its id; one whose
// slot went with the texture table is freed on its own.
void FreeWhitePixelTexture() {
  if (WhitePixelTexture != nullptr) {
    const TextureSlot* slot = GR_Texture_Lookup(WhitePixelTextureId);
    if (slot != nullptr && slot->texture == WhitePixelTexture && !slot->borrowed) GR_Texture_Free(WhitePixelTextureId);
    else GpuTexture_Free(WhitePixelTexture);
  }
  WhitePixelTexture = nullptr;
  WhitePixelTextureId = -1;
}

void ReleaseAll() {
  FreeWhitePixelTexture();
  GpuTexture_Free(ScreenTarget);
  GpuTexture_Free(ScreenDepth);
  GpuTexture_Free(WhiteTexture);
  ScreenTarget = ScreenDepth = WhiteTexture = nullptr;
  VertexBuilder_ReleaseDeviceObjects();
  DeviceShader_ReleaseAll();
  StateManager::Release();
  if (g_display.context) g_display.context->ClearState();
  ReleaseBackBuffer();
  if (g_display.swapChain) g_display.swapChain->Release();
  if (g_display.device) g_display.device->Release();
  g_display.swapChain = nullptr;
  g_display.device = nullptr;
  g_display.context = nullptr;
  g_display.deviceValid = false;
}

}  // namespace

uint64_t g_PresentCount = 0;
int WhitePixelTextureId = -1;
GR_DisplayRateSource g_DisplayRateSource = nullptr;

dev::Device* GR_D3D_Device() { return g_display.device; }
dev::Context* GR_D3D_Context() { return g_display.context; }
bool GR_DeviceValid() { return g_display.deviceValid; }
bool GR_DisplayFullscreen() { return g_display.fullscreenActive; }
GpuTexture* GR_BackBuffer() { return g_display.backBuffer; }
bool GR_ShadersSupported() { return true; }
void GR_BeforeModalDialog() {}

void GR_GetBackBufferSize(int* width, int* height) {
  *width = g_display.backWidth;
  *height = g_display.backHeight;
}

namespace {

// The failure report; showBox: the player sees it in a message box too.
bool ReportResult(int32_t result, const char* callText, const char* sourceFile, int line, bool showBox) {
  if (dev::Succeeded(result)) return true;
  if (g_display.deviceLost) return false;
  const char* file = sourceFile ? sourceFile : "";
  if (const char* slash = std::strrchr(file, '/')) file = slash + 1;
  char text[1024];
  int n = std::snprintf(text, sizeof text, "Win32 function failed: HRESULT: 0x%x\n\nCall: %s at line %d in file %s",
                        unsigned(result), callText ? callText : "", line, file);
  const bool lost = result == dev::kErrDeviceLost;
  if (lost && n > 0 && size_t(n) < sizeof text) {
    // The layer's only reason for a lost device is the lost device itself.
    std::snprintf(text + n, sizeof text - size_t(n), "\nDevice lost - reason: 0x%x\n", unsigned(result));
  }
  if (lost) g_display.deviceLost = true;
  // The device layer's own text says what went wrong in words.
  Console_Printf("%s\n%s\n", text, dev::LastError());
  // A lost device is recovered from, so it goes to the console alone.
  if (showBox && !lost) {
    GR_BeforeModalDialog();
    static const os::DialogButton kOk[] = {{1, "OK"}};
    os::Dialog_MessageBox(os::DialogRequest{Dialog_CaptionText(), text, kOk, 1, 1});
  }
  return false;
}

}  // namespace

bool GR_D3D_CheckResult(int32_t result, const char* callText, const char* sourceFile, int line) {
  return ReportResult(result, callText, sourceFile, line, true);
}

bool GR_D3D_LogResult(int32_t result, const char* callText, const char* sourceFile, int line) {
  return ReportResult(result, callText, sourceFile, line, false);
}

bool GR_D3D_Init(SDL_Window* window, int width, int height, uint32_t flags) {
  if (g_display.device) ReleaseAll();
  DisplayState fresh;
  g_display = fresh;
  g_PresentCount = 0;
  GR_ResetRenderTargets();
  g_display.window = window;
  g_display.flags = flags;
  g_display.vsync = (flags & kDisplayFlagVSync) != 0;
  // There is no compositor scheduling library to load on this platform: the
  // window system's compositor paces presentation on its own. The line is
  // still written where start-up would enable it.
  Console_Printf("Enable DwmEnableMMCSS\n");

  dev::DeviceDesc dd;
  dd.route = window ? dev::Route::Window : dev::Route::Headless;
  dd.window = window;
  g_display.deviceLost = false;
  if (!GR_D3D_CheckResult(dev::CreateDevice(dd, &g_display.device), "D3D11CreateDevice", __FILE__, __LINE__)) {
    g_display.device = nullptr;
    return false;
  }
  Console_Printf(window ? "DirectX11: Using hardware device\n" : "DirectX11: Using warp device\n");
  g_display.context = g_display.device->ImmediateContext();
  for (uint32_t n = 2; n <= 16 && n <= g_display.device->MaxSampleCount(); n *= 2) g_display.multisampleMask |= n;
  // A window's swap chain takes the window's drawable size (the client size);
  // the headless one takes the size asked for. A fullscreen window draws at
  // the monitor size, and its asked size is kept for when it leaves
  // fullscreen.
  const bool fullscreen = WindowFullscreen();
  int monitorWidth = 0, monitorHeight = 0;
  if (fullscreen) MonitorSize(&monitorWidth, &monitorHeight);
  const bool atMonitor = fullscreen && monitorWidth > 0 && monitorHeight > 0;
  if (!CreateSwapChain(atMonitor ? monitorWidth : window ? 0 : width, atMonitor ? monitorHeight : window ? 0 : height)) {
    ReleaseAll();
    return false;
  }
  if (atMonitor) {
    // The windowed size asked for, as the windowed client would clamp it.
    int32_t clientWidth = Window_GetClientWidth(), clientHeight = Window_GetClientHeight();
    if (clientWidth <= 0 || width < clientWidth) clientWidth = width;
    if (clientHeight <= 0 || height < clientHeight) clientHeight = height;
    g_display.savedWidth = clientWidth > 0 ? clientWidth : -1;
    g_display.savedHeight = clientHeight > 0 ? clientHeight : -1;
    width = monitorWidth;
    height = monitorHeight;
  }
  g_display.clientWidth = g_display.swapWidth;
  g_display.clientHeight = g_display.swapHeight;
  // A requested size at or above the client size becomes that size.
  if (width <= 0 || width >= g_display.clientWidth) width = g_display.clientWidth;
  if (height <= 0 || height >= g_display.clientHeight) height = g_display.clientHeight;
  g_display.displayWidth = width;
  g_display.displayHeight = height;
  g_display.backWidth = width;
  g_display.backHeight = height;
  GR_ResetViewState(width, height);

  if (!RecreateScreenTarget() || !VertexBuilder_CreateDeviceObjects()) {
    ReleaseAll();
    return false;
  }
  DeviceShader_RecreateAll();
  StateManager_SetFlags(0x7FFF);
  g_display.deviceValid = true;
  g_display.interpolate = (flags & kDisplayFlagInterpolate) != 0;
  g_display.keepAspect = (flags & kDisplayFlagKeepAspect) != 0;
  // The application surface is letterboxed into the window by this option.
  g_AppSurface.keepAspect = g_display.keepAspect;

  float identity[16];
  Matrix_Identity(identity);
  GR_SetMatrix(MATRIX_WORLD, identity);
  // The texture table starts empty: the package's pages are read after this.
  GR_Texture_ClearTable();
  RenderStateManager::Init();
  StateManager_Reset();
  RenderStateManager::SetState(RS_ALPHABLENDENABLE, 1);
  Lights_Reset();
  GR_SetTexture(0, nullptr);
  GR_SetInterpolation(g_display.interpolate);
  VertexBuilder_Flush();
  RenderStateManager::ForceApplyAll();
  GR_Clear(0, 1.0f, 0, kClearColour | kClearDepth | kClearStencil);
  VertexBuilder_Flush();
  GR_ResetViewState(g_display.backWidth, g_display.backHeight);
  GR_SetViewportAndScissor(0, 0, g_display.backWidth, g_display.backHeight);
  GR_SetViewArea(0, 0, float(g_display.backWidth), float(g_display.backHeight), 0);
  // The stage's white texture first, then the 1x1 white texture id that
  // untextured primitives are batched against (the first id of the table,
  // before the package's pages).
  if (!WhiteTexture) GR_CreateWhiteTexture();
  GR_SetTexture(0, nullptr);
  if (!WhitePixelTexture) {
    const uint32_t white = 0xFFFFFFFFu;
    WhitePixelTextureId = GR_Texture_CreateFromData(1, 1, &white, sizeof white, TEXFMT_RGBA8);
    WhitePixelTexture = GR_Texture_GetNative(WhitePixelTextureId);
  }
  // The device and everything start-up needs of it were made above.
  return true;
}

namespace {
GR_OverlayHook g_overlayBegin = nullptr;
GR_OverlayHook g_overlayEnd = nullptr;
}  // namespace

void GR_SetOverlayHooks(GR_OverlayHook begin, GR_OverlayHook end) {
  g_overlayBegin = begin;
  g_overlayEnd = end;
}

void GR_BeginFrame() {
  const Profiler_EndMarker section(kProfileInternal, kProfileStartFrame);
  if (g_display.frameBegun || !g_display.device) return;
  ++g_display.frameCount;
  // No stage keeps the last frame's textures.
  GR_ResetStageTextures();
  g_display.frameParity = !g_display.frameParity;
  GR_SetRenderTarget(0, ScreenTarget);
  GR_SetDepthTarget(ScreenDepth);
  g_display.frameBegun = true;
  if (g_overlayBegin) g_overlayBegin();
}

bool GR_D3D_WaitForVBlank() {
  DisplayState& d = g_display;
  if (d.timingMethod == 2) return true;
  bool result = false;
  const int64_t previous = d.currentFrameTime;
  const int64_t now = Timing_Time();
  if (d.currentFrameTime == -1) d.currentFrameTime = now;
  const int64_t framePeriod = int64_t(1e6 / (d.framesPerSecond > 0 ? d.framesPerSecond : 30.0));
  const int64_t refreshPeriod = int64_t(1e6 / (d.refreshRate > 0 ? d.refreshRate : 60.0f));
  if (d.resetCountdown == 1) {
    result = false;
  } else if (d.vblankCount <= 0) {
    result = true;
  } else if (now - d.currentFrameTime - d.drift >= framePeriod) {
    result = true;  // already late: no wait
  } else {
    int64_t budget = framePeriod - kPacingMarginMicros - (now - d.currentFrameTime) + d.drift;
    budget = budget < 0 ? 0 : (budget > 1000000 ? 1000000 : budget);
    // Queued main-thread work runs first within the budget; the rest is slept.
    budget = Runner_Jobs()->RunMainThreadJobs(budget);
    if (budget > 0) Timing_Sleep(budget, true);
    // This device has no output whose vertical blank can be waited on.
    Console_Printf("Vsync timing not supported in this output configuration - reverting to sleep-based timing\n");
    d.vblankFallback = true;
    EmptyVBlankStatistics();
    result = false;
  }
  const int64_t now2 = Timing_Time();
  d.currentFrameTime = now2;
  if (previous != -1) {
    int64_t drift = previous + d.drift - now2 + framePeriod;
    d.drift = drift < -refreshPeriod ? -refreshPeriod : (drift > refreshPeriod ? refreshPeriod : drift);
  }
  return result;
}

namespace {

// The monitor the window overlaps most, or -1 (no window, no monitors).
int WindowMonitor() {
  if (g_display.window == nullptr) return -1;
  const int32_t x = Window_GetScreenX(), y = Window_GetScreenY();
  const int32_t w = Window_GetClientWidth(), h = Window_GetClientHeight();
  std::vector<MonitorRecord> monitors;
  if (Window_ListMonitors(x, y, x + w, y + h, &monitors) == 0) return -1;
  return Window_MonitorOverlappedMost(ScreenRect{x, y, w, h}, monitors);
}


// Follows the display's refresh rate: a move to another monitor starts the
// vertical-blank statistics afresh (and lets vblank timing be tried again);
// the display mode's rate replaces the one in use when they differ by more
// than 1%. There is no compositor timing to read on this platform, so the
// composition rate stays unknown and never caps the rate.
void TrackRefreshRate() {
  DisplayState& d = g_display;
  const int monitor = WindowMonitor();
  if (monitor != d.lastMonitor) {
    d.lastMonitor = monitor;
    d.vblankFallback = false;
    EmptyVBlankStatistics();
  }
  const float mode = g_DisplayRateSource != nullptr ? g_DisplayRateSource() : os::Display_GetRefreshRate();
  if (mode > 0.0f && d.refreshRate > 0.0f) {
    const double ratio = mode > d.refreshRate ? double(mode) / d.refreshRate : double(d.refreshRate) / mode;
    if (ratio > kRefreshRateRatio) d.refreshRate = mode;
  }
  if (d.compositionRate > 0.0f && d.compositionRate <= d.refreshRate) d.refreshRate = d.compositionRate;
}

// The game's window (null for the headless device and for a window the game
// did not make).
os::Window* GameWindow() { return g_display.window != nullptr ? Window_Get() : nullptr; }

void Present() {
  DisplayState& d = g_display;
  // The window is shown at the first present, its events pumped so the
  // window system maps and draws it: ten times, or once when the creation
  // flags ask for it.
  if (d.showWindow) {
    if (os::Window* window = GameWindow()) {
      const int times = (d.flags & kDisplayFlagShowOnce) != 0 ? 1 : 10;
      for (int i = 0; i < times; ++i) {
        os::Window_Show(window);
        Win_ProcessMessages();
      }
    }
    d.showWindow = false;
  }
  // Once the first frame has been presented in a window, a runner that took
  // the window over tells the one that handed it over (the window has no
  // cloak to take off on this platform: it is shown above). The headless
  // device shows nothing, so it never tells.
  if (g_PresentCount == 1 && d.window != nullptr) SharedRunnerBlock_NoteFirstPresent();
  BlitScreenTarget();
  if (d.resetCountdown == 1 || !d.swapChain) {
    TrackRefreshRate();
    return;
  }
  uint32_t interval;
  if (d.timingMethod == 1 && !d.vblankFallback) {
    const int64_t start = Timing_Time();
    const bool didNotWait = GR_D3D_WaitForVBlank();
    d.vblankWaitTime = Timing_Time() - start;
    interval = !didNotWait ? 1 : (d.vblankCount == 0 ? 0 : 1);
  } else {
    // A parent runner that handed this one its window may ask for no vsync.
    interval = d.vsync && SharedRunnerBlock_Get()->timingOverride == 0 ? 1 : 0;
  }
  const dev::Result result = d.swapChain->Present(interval);
  ++g_PresentCount;  // every Present call made, as the first-present step counts them
  if (result == dev::kErrDeviceLost) {
    GR_D3D_CheckResult(result, "g_SwapChain->Present", __FILE__, __LINE__);
    GR_D3D_RecreateDevice();
  } else if (GR_D3D_CheckResult(result, "g_SwapChain->Present", __FILE__, __LINE__)) {
    // Nothing of a hidden or minimised window shows. While it has the focus
    // the swap chain is made again (which notes whether fullscreen holds)
    // with the screen target, and the frames wait a second; without the
    // focus nothing changes.
    os::Window* window = GameWindow();
    if (window != nullptr && os::Window_IsMinimisedOrHidden(window) && Window_HasFocus()) {
      VertexBuilder_Flush();
      if (CreateSwapChain(SwapChainWidth(), SwapChainHeight())) RecreateScreenTarget();
      Timing_Sleep(1000000, false);
    }
  }
  TrackRefreshRate();
}
}  // namespace

float GR_GetRefreshRate() { return g_display.refreshRate; }

bool GR_EndFrame(bool present) {
  const Profiler_EndMarker section(kProfileInternal, kProfileEndFrame);
  if (!g_display.device) return false;
  // The window code counts the reset down; a frame ending while it is at 1
  // is the last before the reset, and is not presented.
  g_display.resetCountdown = g_DisplayRequest.resetCountdown;
  const int64_t start = Timing_Time();
  g_display.vblankWaitTime = 0;
  if (g_display.frameBegun) {
    if (g_overlayEnd) g_overlayEnd();
    VertexBuilder_Flush();
    VertexBuilder_EndFrame();
    g_display.frameBegun = false;
  }
  if (present) Present();
  else if (g_display.timingMethod == 1 && !g_display.vblankFallback) GR_D3D_WaitForVBlank();
  g_display.presentTime = Timing_Time() - start - g_display.vblankWaitTime;
  return true;
}

// Gives the swap chain and the screen target the size the window now needs,
// then the display size follows: the monitor size on entering fullscreen, the
// windowed size kept over fullscreen on leaving it, else the pending size (or
// the back-buffer size). The window itself is the window layer's to place and
// size.
bool GR_D3D_ResizeWindow() {
  DisplayState& d = g_display;
  d.vblankFallback = false;
  const bool fullscreen = WindowFullscreen();
  bool wasFullscreen = d.fullscreenActive;
  if (!fullscreen && d.savedWidth > 0 && d.savedHeight > 0) {
    // Leaving fullscreen: the windowed size comes back, unless another one
    // was asked for meanwhile.
    if (d.pendingWidth <= 0 || d.pendingHeight <= 0) {
      d.pendingWidth = d.savedWidth;
      d.pendingHeight = d.savedHeight;
    }
    d.savedWidth = d.savedHeight = -1;
    wasFullscreen = true;
  }
  const bool stay = fullscreen && wasFullscreen;
  const bool pending = d.pendingWidth > 0 && d.pendingHeight > 0 && !stay;
  // The window keeps its place when its size stays; a borderless fullscreen
  // window entering fullscreen is placed over the monitor all the same.
  bool keepPosition = stay || !pending || (d.pendingWidth == d.backWidth && d.pendingHeight == d.backHeight);
  if (fullscreen && !stay && Window_GetBorderlessFullscreen()) keepPosition = false;
  // The window layer places a fullscreen window over its monitor itself.
  if (fullscreen && !keepPosition) Console_Printf("Resizing fullscreen window...\n");
  if (fullscreen && !stay) {
    int width = 0, height = 0;
    MonitorSize(&width, &height);
    if (width > 0 && height > 0) {
      // The window size to come back to; the window layer changes the size
      // of a window only while it is windowed, so this is still it.
      if (d.savedWidth <= 0 || d.savedHeight <= 0) {
        d.savedWidth = pending ? d.pendingWidth : d.backWidth;
        d.savedHeight = pending ? d.pendingHeight : d.backHeight;
      }
      d.backWidth = d.clientWidth = width;
      d.backHeight = d.clientHeight = height;
      d.fullscreenActive = !Window_GetBorderlessFullscreen();
    }
  } else if (!fullscreen) {
    d.fullscreenActive = false;
    if (pending) {
      d.backWidth = d.clientWidth = d.pendingWidth;
      d.backHeight = d.clientHeight = d.pendingHeight;
    }
  }
  VertexBuilder_Flush();
  const bool wasTarget = GR_GetRenderTarget(0) == ScreenTarget;
  const bool wasDepth = GR_GetDepthTarget() == ScreenDepth;
  if (wasTarget) GR_SetRenderTarget(0, nullptr);
  if (wasDepth) GR_SetDepthTarget(nullptr);
  // A window just out of fullscreen may still be monitor-sized: its swap
  // chain takes the windowed size itself.
  const bool leaving = !fullscreen && wasFullscreen && d.window != nullptr;
  bool ok = CreateSwapChain(leaving ? d.backWidth : SwapChainWidth(), leaving ? d.backHeight : SwapChainHeight());
  if (!ok && d.deviceLost) {
    // The device went with the resize: everything is made again at the new size.
    ok = GR_D3D_RecreateDevice();
    if (wasTarget) GR_SetRenderTarget(0, ScreenTarget);
    if (wasDepth) GR_SetDepthTarget(ScreenDepth);
    d.pendingWidth = d.pendingHeight = -1;
    return ok;
  }
  ok = RecreateScreenTarget() && ok;
  if (wasTarget) GR_SetRenderTarget(0, ScreenTarget);
  if (wasDepth) GR_SetDepthTarget(ScreenDepth);
  GR_ResetViewState(d.backWidth, d.backHeight);
  GR_SetDisplaySize(d.backWidth, d.backHeight);
  GR_Clear(0, 1.0f, 0, kClearColour | kClearDepth | kClearStencil);
  d.pendingWidth = d.pendingHeight = -1;
  return ok;
}

bool GR_ResetDisplay() {
  if (!g_display.device) return false;
  // Every surface goes: game code makes its surfaces again when it finds
  // them gone, at the new window size and under display_reset's antialias
  // level. The application surface is made again by the next frame's draw
  // at the size it had; until then its id reads as no surface, and its
  // width and height as that size.
  Surface_ReleaseAllTextures();
  const bool ok = GR_D3D_ResizeWindow();
  // The targets start the next frame cleared: colour 0, depth 1, stencil 0.
  GR_Clear(0, 1.0f, 0, 7);
  RenderStateManager::ForceApplyAll();
  return ok;
}

bool GR_ApplyWindowSize() {
  // A window in fullscreen, or one whose swap chain still holds exclusive
  // fullscreen until the reset, keeps its size.
  if (Window_IsFullscreen() || g_display.fullscreenActive) return false;
  const int32_t width = g_DisplayRequest.width, height = g_DisplayRequest.height;
  if (width == -1 || height == -1) return false;
  os::Window* window = Window_Get();
  if (window == nullptr) return false;  // no window rectangle to keep
  // The window keeps its top-left corner (the window layer resizes in
  // place) and takes the client size asked for.
  os::Window_SetClientSize(window, width, height);
  GR_SetDisplaySize(width, height);
  return true;
}

bool GR_D3D_RecreateDevice() {
  DisplayState& d = g_display;
  Console_Printf("Recreating the graphics device\n");
  // Everything made on the old device goes: surfaces, the device's own
  // textures, the batcher's and the shaders' objects, the state objects.
  Surface_ReleaseAllTextures();
  GR_Texture_FlushAll();
  GR_ResetRenderTargets();
  GpuTexture_Free(ScreenTarget);
  GpuTexture_Free(ScreenDepth);
  GpuTexture_Free(WhiteTexture);
  ScreenTarget = ScreenDepth = WhiteTexture = nullptr;
  VertexBuilder_ReleaseDeviceObjects();
  DeviceShader_ReleaseAll();
  StateManager::Release();
  if (d.context) d.context->ClearState();
  ReleaseBackBuffer();
  if (d.swapChain) d.swapChain->Release();
  if (d.device) d.device->Release();
  d.swapChain = nullptr;
  d.device = nullptr;
  d.context = nullptr;
  d.deviceValid = false;

  dev::DeviceDesc dd;
  dd.route = d.window ? dev::Route::Window : dev::Route::Headless;
  dd.window = d.window;
  d.deviceLost = false;
  if (!GR_D3D_CheckResult(dev::CreateDevice(dd, &d.device), "D3D11CreateDevice", __FILE__, __LINE__)) {
    d.device = nullptr;
    return false;
  }
  d.context = d.device->ImmediateContext();
  if (!CreateSwapChain(SwapChainWidth(), SwapChainHeight()) || !RecreateScreenTarget() ||
      !VertexBuilder_CreateDeviceObjects() || GR_CreateWhiteTexture() == nullptr) {
    return false;
  }
  // The 1x1 white texture id comes back from its CPU copy at once: the
  // primitives hold its texture, not its id.
  if (const TextureSlot* slot = GR_Texture_Get(WhitePixelTextureId); slot != nullptr && !slot->borrowed)
    WhitePixelTexture = slot->texture;
  DeviceShader_RecreateAll();
  StateManager_SetFlags(0x7FFF);
  d.deviceValid = true;
  // Pages come back from their images when next drawn; the states go to the
  // new device at the next draw.
  GR_SetInterpolation(d.interpolate);
  RenderStateManager::ForceApplyAll();
  if (d.frameBegun) {
    GR_SetRenderTarget(0, ScreenTarget);
    GR_SetDepthTarget(ScreenDepth);
  }
  GR_SetViewportAndScissor(0, 0, d.backWidth, d.backHeight);
  return true;
}

void GR_SetPendingWindowSize(int width, int height) {
  g_display.pendingWidth = width;
  g_display.pendingHeight = height;
}

void GR_SetAntialias(int level) {
  // The mask has one bit per supported sample count (2, 4, 8, ...): a level
  // is kept only when it is one of those counts, so 3 or 6 become 0.
  const bool single = level > 0 && (level & (level - 1)) == 0;
  g_display.antialias = (single && (g_display.multisampleMask & uint32_t(level)) != 0) ? level : 0;
}

int GR_GetAntialias() { return g_display.antialias; }
int GR_GetAntialiasLevels() { return static_cast<int>(g_display.multisampleMask); }

void GR_SetDisplaySize(int width, int height) {
  if (width > g_display.clientWidth) width = g_display.clientWidth;
  if (height > g_display.clientHeight) height = g_display.clientHeight;
  if (width != g_display.displayWidth || height != g_display.displayHeight) {
    g_display.displayWidth = width;
    g_display.displayHeight = height;
  }
  if (g_display.device) GR_SetViewport(0, 0, width, height);
  GR_SetViewArea(0, 0, float(width), float(height), 0);
}

void GR_GetDisplaySize(int* width, int* height) {
  *width = g_display.displayWidth;
  *height = g_display.displayHeight;
}

void GR_SetVSync(bool on) { g_display.vsync = on; }
void GR_SetTimingMethod(int method) { g_display.timingMethod = method; }
void GR_SetVBlankCount(int count) { g_display.vblankCount = count; }
void GR_SetGameSpeed(double framesPerSecond) { g_display.framesPerSecond = framesPerSecond; }
bool GR_VBlankFallback() { return g_display.vblankFallback; }

void GR_Shutdown() {
  if (!g_display.device) return;
  VertexBuilder_Flush();
  FreeWhitePixelTexture();
  // Game shaders, vertex buffers and formats go with the device they were made on.
  VertexBuffer_DeleteAll();
  Shader_FreeAll();
  VertexFormat_DeleteAll();
  Lights_Reset();
  ReleaseAll();
}
