// The graphics back end: display device and frame, render states and the GPU
// state stack, the vertex batcher, device matrices and clears, viewport,
// scissor, view area and read-back. Everything here runs on the main thread.
//
// The device underneath is the os layer's (runner/os/Device.h); this header
// names its types only by forward declaration.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace dev {
class Buffer;
class Device;
class Context;
class Texture2D;
class RenderTargetView;
class DepthStencilView;
}  // namespace dev

struct RValue;

// ---------------------------------------------------------------------------
// Device textures

// A texture on the device: colour (RGBA8, sampled, optionally a render target)
// or depth-stencil. The record owns its device objects.
struct GpuTexture {
  dev::Texture2D* texture;      // never null
  dev::RenderTargetView* rtv;   // colour render targets only
  dev::DepthStencilView* dsv;   // depth-stencil textures only
  uint32_t width, height;
  int textureId = -1;           // the texture slot that owns it, -1 for none
};

// rgba: width x height pixels, rows top first, or null for transparent black.
// samples above 1: a multisampled render target (no pixels), resolved when
// it is sampled, copied or read.
GpuTexture* GpuTexture_Create(uint32_t width, uint32_t height, const void* rgba, bool renderTarget,
                              uint32_t samples = 1);
// A depth-stencil target that is also a shader resource; samples above 1:
// multisampled.
GpuTexture* GpuTexture_CreateDepth(uint32_t width, uint32_t height, uint32_t samples = 1);
// The texture format id (TEXFMT_*) of the device texture; 0 for none.
int GpuTexture_Format(const GpuTexture* texture);
void GpuTexture_Free(GpuTexture* texture);
// Makes a texture of a slot again when its mip levels do not suit the mip
// setting it is sampled under (gpu_set_tex_mip_enable: 0 off, 1 on, 2 for
// the textures that ask for levels); -1, and render targets, keep it as it
// is. The record stays; only its device texture changes.
void GpuTexture_EnsureUpToDate(GpuTexture* texture, int mipMode);

// The 1x1 opaque white texture every untextured primitive is batched
// against: a texture id of its own (WhitePixelTextureId), made when graphics
// start and deleted at shutdown.
extern GpuTexture* WhitePixelTexture;
extern int WhitePixelTextureId;
// The 16x16 opaque white texture a stage with no texture samples, made again
// with the device (GR_CreateWhiteTexture).
extern GpuTexture* WhiteTexture;
// The render texture of the display size that each frame is drawn into.
extern GpuTexture* ScreenTarget;
extern GpuTexture* ScreenDepth;

// Texture bound at a stage (0..7): recorded as the stage's texture
// (RenderStateManager), then bound. Null: the stage has no texture and
// samples white.
void GR_SetTexture(int stage, GpuTexture* texture);
// Binds without recording. Unless force is set, a texture that the current
// surface target draws into is refused and the stage keeps what it had. A
// stage that had no texture gets its sampler made again; the texture is
// brought up to date for the stage's applied mip setting.
void GR_BindStageTexture(int stage, GpuTexture* texture, bool force);
// Every stage forgets its texture and samples the white texture (each frame
// begins so).
void GR_ResetStageTextures();
// Bindings of a texture (or of none) to a sampler stage since the last reset:
// the texture swaps the debug overlay's FPS window shows for each frame.
int GR_TextureSwapCount();
void GR_ResetTextureSwapCount();

// Colour target slot 0..3 (null: none) and the depth target. Flushes first.
// With no colour target bound, drawing goes to the back buffer.
void GR_SetRenderTarget(int slot, GpuTexture* colour);
void GR_SetDepthTarget(GpuTexture* depth);
GpuTexture* GR_GetRenderTarget(int slot);
GpuTexture* GR_GetDepthTarget();

// ---------------------------------------------------------------------------
// Display device, swap chain and present

// Creation flags: bit 0 fullscreen, bit 1 vsync, bit 3 linear filtering,
// bit 4 keep aspect ratio, bit 14 show the window once.
constexpr uint32_t kDisplayFlagFullscreen = 0x1;
constexpr uint32_t kDisplayFlagVSync = 0x2;
constexpr uint32_t kDisplayFlagInterpolate = 0x8;
constexpr uint32_t kDisplayFlagKeepAspect = 0x10;
constexpr uint32_t kDisplayFlagShowOnce = 0x4000;

struct SDL_Window;

// The whole graphics start-up. window null: the headless device. False when
// no device could be made (the reason is on the debug console).
bool GR_D3D_Init(SDL_Window* window, int width, int height, uint32_t flags);
void GR_BeginFrame();
// The debug overlay's frame: begin runs when a frame begins, end just before
// the frame's drawing ends (the overlay draws over the finished frame).
typedef void (*GR_OverlayHook)();
void GR_SetOverlayHooks(GR_OverlayHook begin, GR_OverlayHook end);
// Ends the frame's drawing, then presents (present) or only paces. False
// without a device.
bool GR_EndFrame(bool present);
// Resizes the swap chain and the screen target to the pending size, clears
// and re-applies every render state.
bool GR_ResetDisplay();
bool GR_D3D_ResizeWindow();
// While the display-reset countdown runs: unless the window is fullscreen,
// gives the window the client size asked for (g_DisplayRequest) at its
// top-left corner and makes it the display size. False when no size is asked
// for or there is no window.
bool GR_ApplyWindowSize();
// After a lost device: releases everything made on it (surfaces go, pages
// come back from their images when next drawn) and makes the device, swap
// chain, screen target, white texture, batcher and shader objects again.
// False when no device could be made.
bool GR_D3D_RecreateDevice();
// A client size asked for (window resizing, window_set_size); -1 none.
void GR_SetPendingWindowSize(int width, int height);
// The cores of display_reset: an antialias level is kept only when the device
// supports it (else 0), and the vsync flag.
void GR_SetAntialias(int level);
int GR_GetAntialias();
// The antialias levels the device offers: bit n set for each sample count n
// (2, 4, 8, 16) usable for colour and depth; 0 before a device is made.
int GR_GetAntialiasLevels();
void GR_SetDisplaySize(int width, int height);
void GR_GetDisplaySize(int* width, int* height);
void GR_SetVSync(bool on);
void GR_Shutdown();
bool GR_ShadersSupported();
// Called before the runner shows a modal dialog; nothing to do on this device.
void GR_BeforeModalDialog();

dev::Device* GR_D3D_Device();
dev::Context* GR_D3D_Context();
// Whether a device and all its objects exist.
bool GR_DeviceValid();
// Whether the display holds a fullscreen back buffer of its own (a fullscreen
// window that is not borderless), until its reset after leaving fullscreen.
bool GR_DisplayFullscreen();
// The back buffer's size.
void GR_GetBackBufferSize(int* width, int* height);

// The one failure report of device calls: nothing for a success; otherwise
// "Win32 function failed: HRESULT: 0x%x\n\nCall: %s at line %d in file %s" on
// the debug console and in a message box; a lost device goes to the console
// only, and silences every report until a device is made again. Gives whether
// the result was a success.
bool GR_D3D_CheckResult(int32_t result, const char* callText, const char* sourceFile, int line);
// The same report on the console only, for the calls that draw, write into
// buffers and textures or unmap: they fail per draw, and a message box for
// each would stop the game at every frame.
bool GR_D3D_LogResult(int32_t result, const char* callText, const char* sourceFile, int line);

// Timing method: 0 sleep-based, 1 count vertical blanks, 2 no pacing here.
void GR_SetTimingMethod(int method);
// The number of vertical blanks a frame should last (0: vsync off).
void GR_SetVBlankCount(int count);
void GR_SetGameSpeed(double framesPerSecond);
// Frame pacing on vertical blanks; true when it did not wait.
bool GR_D3D_WaitForVBlank();
// The vblank fallback flag: set once vblank waits proved unusable.
bool GR_VBlankFallback();
// The refresh rate in use (Hz): 60 until the display mode tells another,
// checked at every present.
float GR_GetRefreshRate();

// ---------------------------------------------------------------------------
// Render states

constexpr int kRenderStateCount = 38;
constexpr int kSamplerStages = 8;
constexpr int kSamplerKinds = 10;
constexpr int kGpuStateStackSlots = 32;

enum RenderStateIndex {
  RS_ZTESTENABLE = 1,
  RS_FILLMODE = 2,
  RS_ZWRITEENABLE = 4,
  RS_ALPHATESTENABLE = 5,
  RS_SRCBLEND = 6,
  RS_DESTBLEND = 7,
  RS_CULLMODE = 8,
  RS_ZFUNC = 9,
  RS_ALPHAREF = 10,
  RS_ALPHAFUNC = 11,
  RS_ALPHABLENDENABLE = 12,
  RS_FOGENABLE = 13,
  RS_FOGCOLOR = 15,
  RS_FOGSTART = 17,
  RS_FOGEND = 18,
  RS_LIGHTING = 21,
  RS_COLORWRITEENABLE = 24,
  RS_STENCILENABLE = 25,
  RS_STENCILFAIL = 26,
  RS_STENCILZFAIL = 27,
  RS_STENCILPASS = 28,
  RS_STENCILFUNC = 29,
  RS_STENCILREF = 30,
  RS_STENCILMASK = 31,
  RS_STENCILWRITEMASK = 32,
  RS_SEPARATEALPHABLENDENABLE = 33,
  RS_SRCBLENDALPHA = 34,
  RS_DESTBLENDALPHA = 35,
  RS_BLENDOP = 36,
  RS_BLENDOPALPHA = 37,
};

enum SamplerStateIndex {
  SS_MAGFILTER = 0,
  SS_MINFILTER = 1,
  SS_ADDRESSU = 2,
  SS_ADDRESSV = 3,
  SS_MIPFILTER = 4,
  SS_MINMIP = 5,
  SS_MAXMIP = 6,
  SS_MIPBIAS = 7,
  SS_MAXANISO = 8,
  SS_MIPENABLE = 9,
};

// The states the game asks for. Setting one never touches the device: it
// marks the state dirty, and the batcher closes its batch before the next
// vertices, so batched vertices keep the state they were submitted under.
struct RenderStateManager {
  static void Init();
  static void SetState(int index, uint32_t value);
  static void SetSamplerState(int stage, int kind, uint32_t value);
  static uint32_t GetState(int index);
  static uint32_t GetSamplerState(int stage, int kind);
  // The value last pushed into the device-side description.
  static uint32_t GetAppliedSamplerState(int stage, int kind);
  static void SetTexture(int stage, GpuTexture* texture);
  static GpuTexture* GetTexture(int stage);
  static void ForgetTexture(GpuTexture* texture);
  // Pushes the dirty states into the device-side description.
  static void Flush();
  static void ForceApplyAll();
  // Render states 1..37 as unsigned 32-bit words into out; gives 37.
  static int WriteStates(uint32_t* out);
  // Non-zero while any state is pending (the batcher tests it).
  static uint64_t AnyDirty();

  static void PushState();
  static void PopState(bool restoreTextures);
  static uint32_t PeekPrevState(int index);
  static int StackDepth();
};

void GR_SetInterpolation(bool linear);
bool GR_GetInterpolation();
void GR_SetBlendModeKind(int kind);
void GR_SetLighting(bool on);

// The states as gpu_get_state lists them: the render keys ("ztestenable",
// ...), then each sampler name with each stage ("magfilter0" ... "mipenable7");
// float states as reals, the others as unsigned integers.
typedef void (*GpuStateVisitor)(void* user, const char* key, double value, bool isFloat);
void GpuState_Visit(GpuStateVisitor visit, void* user);
// Sets the state a key names, as gpu_set_state reads a map entry: a render key
// exactly, or a sampler name followed by the stage (none: stage 0). False for
// a key that names no state or a stage outside 0..7.
bool GpuState_SetByKey(const char* key, const RValue* value);

// Float states are stored as their bits.
uint32_t RenderState_FromFloat(float f);
float RenderState_ToFloat(uint32_t bits);

// The device-side description the states are committed into before each draw.
void StateManager_ApplyRenderState(int index, uint32_t value);
void StateManager_ApplySamplerState(int stage, int kind, uint32_t value);
void StateManager_Reset();
void StateManager_Save();
void StateManager_Restore();
// Marks parts of the description dirty (the bits of g_StateManagerFlags).
void StateManager_SetFlags(uint32_t flags);
// Whether the draws being made have both the alpha test and fog off (the
// built-in pairs then use their plain pixel shaders).
bool StateManager_PlainPixels();
// Marks a stage's sampler for (re)creation; the texture layer calls it when it
// binds a texture at an empty stage.
void StateManager_MarkSamplerDirty(int stage);
// The 528-byte lights block the lit shader reads (written by the lights code).
void StateManager_SetLightsBlock(const void* block);
struct StateManager {
  static void Apply(bool builtInShaders);
  static void Release();
};

// ---------------------------------------------------------------------------
// Vertex batcher

enum PrimitiveKind {
  PR_POINTLIST = 1,
  PR_LINELIST = 2,
  PR_LINESTRIP = 3,
  PR_TRIANGLELIST = 4,
  PR_TRIANGLESTRIP = 5,
  PR_TRIANGLEFAN = 6,
};

// Built-in vertex formats: the id is the stride.
constexpr int kVertexFormatColour = 16;    // x, y, z, colour
constexpr int kVertexFormatTextured = 24;  // u, v, colour, x, y, z
constexpr int kVertexFormat3D = 36;        // x, y, z, nx, ny, nz, colour, u, v

// Room for count vertices of the format; write them all before the next call
// into the batcher or anything that may flush.
void* VertexBuilder_Alloc(int kind, GpuTexture* texture, int format, int count);
void VertexBuilder_Unreserve(int count);
int VertexBuilder_MaxVertices();
int VertexBuilder_RingBufferBytes();
void VertexBuilder_Flush();
void VertexBuilder_EndFrame();
bool VertexBuilder_CreateDeviceObjects();
void VertexBuilder_ReleaseDeviceObjects();
// Draw calls made since the debug overlay's frame began (its "vbatches").
int VertexBuilder_DrawCount();
void VertexBuilder_ResetDrawCount();

// The device side of a vertex buffer: the batcher's ring buffers and the
// frozen vertex buffers of vertex_submit share it.
struct DeviceVertexBuffer {
  DeviceVertexBuffer* next;  // next record of the ring (ring buffers only)
  uint32_t usage;            // bit 1 (2): dynamic (CPU-writable), else written once
  dev::Buffer* buffer;       // null when none was made
  int32_t format;
  int32_t stride;
  uint32_t writeOffset;  // bytes
  uint32_t size;         // bytes
  uint64_t lastUse;      // frame counter of the last write
};
constexpr uint32_t kDeviceVertexBufferDynamic = 2;

// Makes the record's device buffer for vertexCount vertices of the format
// (flags kDeviceVertexBufferDynamic: CPU-writable). False on failure.
bool DeviceVertexBuffer_Create(DeviceVertexBuffer* record, int format, int vertexCount, uint32_t flags);
// Copies min(length, size) bytes to the start of a buffer made without the
// dynamic flag.
void DeviceVertexBuffer_Update(DeviceVertexBuffer* record, const void* data, uint32_t length);
void FrozenVertexBuffer_Release(DeviceVertexBuffer* record);
// Binds buffer, layout, shaders and topology and draws vertexCount vertices.
void VertexBuilder_DrawBuffer(int kind, int vertexCount, uint32_t byteOffset, int format, dev::Buffer* buffer);
// Flushes, binds texture at stage 0 and draws a frozen buffer (null: nothing).
void VertexBuilder_DrawFrozen(int kind, int vertexCount, uint32_t byteOffset, int format, GpuTexture* texture,
                              DeviceVertexBuffer* frozen);
// A frozen buffer cannot be drawn as a fan.
bool VertexBuilder_FrozenKindSupported(int kind);
// The element mask has both the position (2) and the colour (4) bit.
bool VertexFormat_HasPositionColour(uint32_t mask);

// Resolves a custom vertex format id (bit 24 set) to its stride and element
// mask; installed by the vertex-format table. False for an unknown id.
typedef bool (*VertexFormatResolver)(int format, int* stride, uint32_t* elementMask);
void VertexBuilder_SetFormatResolver(VertexFormatResolver resolver);

// ---------------------------------------------------------------------------
// Device matrices and clear

enum MatrixKind {
  MATRIX_VIEW = 0,
  MATRIX_PROJECTION = 1,
  MATRIX_WORLD = 2,
  MATRIX_WORLD_VIEW = 3,
  MATRIX_WORLD_VIEW_PROJECTION = 4,
};

void GR_GetMatrix(int index, float* out);
const float* GR_GetMatrixRef(int index);
void GR_SetMatrix(int index, const float* matrix);
void GR_SetMatrices(const float* world, const float* view, const float* projection);
// Set when the view or projection changed; cleared by GR_GetFrustumPlanes.
bool GR_ViewProjectionStale();

constexpr uint32_t kClearColour = 1;
constexpr uint32_t kClearDepth = 2;
constexpr uint32_t kClearStencil = 4;
// colour: byte 0 red, 1 green, 2 blue, 3 alpha.
void GR_Clear(uint32_t colour, float depth, int32_t stencil, uint32_t flags);
// Fills the viewport's area inside the scissor with an opaque colour
// (0xAABBGGRR, alpha 0xFF) by a clear of the render target, where a quad
// drawn over the viewport with the colour shader under the states asked for
// would leave exactly the same pixels (no shader, alpha test, depth, stencil
// or partial write mask in the way; a blend that keeps an opaque source).
// False, having done nothing, where it would not: the caller draws the quad.
bool GR_FillViewportOpaque(uint32_t colour);
// Called once a quad over the whole viewport, to be drawn with blending off,
// is batched, with nothing else batched before it: where that quad writes
// every pixel of colour target 0 (the viewport and the scissor take in the
// whole target, the only one bound, and no game shader, alpha test, depth,
// stencil, partial write mask or wire frame can leave a pixel as it was),
// what the target holds is of no further use, and a clear still waiting on
// it is dropped. False where it is not so.
bool GR_DiscardFilledTarget();

// ---------------------------------------------------------------------------
// Viewport, scissor, view area and read-back

struct GR_Rect {
  int32_t x, y, w, h;
};
struct GR_ViewArea {
  float x, y, w, h, angle;
};
struct GR_CullBounds {
  float left, top, right, bottom;
};

void GR_SetViewport(int x, int y, int w, int h);
GR_Rect GR_GetViewport();
void GR_SetViewportAndScissor(int x, int y, int w, int h);
void GR_SetScissorRect(int x, int y, int w, int h);
GR_Rect GR_GetScissorRect();
GR_Rect GR_GetDeviceViewport();
void GR_SetViewArea(float x, float y, float w, float h, float angle);
GR_ViewArea GR_GetViewArea();
// The base drawing size the rooms ask for: clamped to the largest allowed
// size; a change resets the viewport and the view area to (0, 0, w, h).
void GR_SetBaseSize(int width, int height);
// The largest allowed surface width and height (the device's texture limit).
void GR_MaxSurfaceSize(int* width, int* height);
void GR_SetCullBounds(float x, float y, float w, float h, float angle);
GR_CullBounds GR_GetCullBounds();
void GR_ViewAreaFromMatrices(const float* view, const float* projection, const float* invView,
                             const float* invViewProjection);
// The core of matrix_set: kind 0 view, 1 projection, 2 world.
void GR_SetMatrixFromValue(int kind, RValue* value);
// The six clip planes (left, right, top, bottom, near, far), 4 floats each.
const float* GR_GetFrustumPlanes();
void Frustum_FromMatrix(float* planes, const float* m);
// Sprite culling on or off (gpu_set_sprite_cull).
void GR_SetSpriteCull(bool on);
bool GR_GetSpriteCull();
// Depth of 2D drawing (gpu_set_depth), clamped to -16000..16000.
void GR_SetDrawDepth(float depth);
float GR_GetDrawDepth();

// A new block of w x h pixels in the texture's own format, its bytes per
// pixel each (free with delete[]); the part outside the texture reads as zero
// bytes. Null when nothing of the rectangle is inside, or when the rectangle
// is larger than any texture (a side above the largest texture size, or more
// than 1 GiB).
uint8_t* GR_Texture_ReadPixels(GpuTexture* texture, int x, int y, int w, int h);
// Whether a w x h rectangle of bpp-byte pixels is small enough to read back.
bool GR_Texture_ReadBackAllowed(int w, int h, size_t bpp);
uint8_t* GR_Screen_ReadPixels(int x, int y, int w, int h);
bool GR_Screen_GetPixel(int x, int y, uint32_t* rgba);
// w x h pixels in the texture's own format into the texture at (x, y),
// clipped to it.
void GR_Texture_WritePixels(const uint8_t* bytes, GpuTexture* texture, int x, int y, int w, int h);
// Draws the rectangle (sx, sy, w, h) of source at (x, y) into the current
// render target, whose size destination gives, under the current states.
void GR_Texture_CopyRect(GpuTexture* destination, int x, int y, GpuTexture* source, int sx, int sy, int w, int h);
// Whether surfaces of the texture format id can be made and drawn into.
bool GR_SurfaceFormatSupported(int format);
// A new array of width x height depths (free with delete[]), or null.
float* GR_Surface_ReadDepth(GpuTexture* depth);
bool GR_Surface_WriteDepth(const float* depths, GpuTexture* depth);

// ---------------------------------------------------------------------------
// Built-ins

// The matrix and GPU-state built-ins and the batch flushes.
void Graphics3D_RegisterBuiltins();
// The built-ins' own state (matrix stack), reset between games and tests.
void Matrix_StackClear();
