// The graphics device layer over OpenGL 3.3 core (see Device.h).
//
// Memory-order convention, decided once for the whole layer:
//
//   Every image is stored top row first. Texel row 0 is the TOP of the
//   picture, in uploads, in render targets, in sampling (v = 0) and in
//   read-back. OpenGL numbers rows from the bottom of the window, so:
//   - Every render target is a framebuffer object of ours (the swap chain's
//     back buffer too); nothing is drawn into a window's default framebuffer.
//   - Every vertex shader is wrapped (WrapVertexSource) so its main ends with
//     gl_Position.y = -gl_Position.y. Clip-space +y (the top, for the graphics
//     code) then lands on framebuffer row 0, which is the first row in memory.
//   - So uploads need no flip (glTexImage2D's first row is row 0), sampling
//     v = 0 reads row 0, glReadPixels from y = 0 returns the top row first,
//     and viewport and scissor y go to GL unchanged as top-down row indices.
//   - Only the window is bottom-up: Present copies the back buffer to it with
//     a row flip (a blit with swapped destination y).
//   - The flip mirrors triangle winding, so glFrontFace is set to the
//     opposite of what the rasteriser state names (a clockwise front face
//     becomes GL_CCW).
//   - The same wrapper maps clip-space z from 0..w (the convention callers
//     use) to GL's -w..w, so window depth and clipping match it.
//   - A guard band: the wrapper also scales clip-space x and y by
//     dev_GuardScale. While a viewport is even-sized and its double fits GL's
//     limits, the scale is 0.5 and GL's viewport is twice the caller's, about
//     the same centre, with the scissor test holding drawing to the caller's
//     rectangle. Every pixel lands where it did (the halving is exact in
//     floating point), but a triangle that crosses the caller's viewport
//     edge by less than half its size is no longer clipped: software
//     rasterisers take a much slower path for every draw that needs clipping.
//
// Drawing goes through one framebuffer object per device (drawFbo_), whose
// attachments follow the bound colour targets and depth-stencil view. Each
// render-target view keeps a framebuffer of its own for clears. A
// multisampled target attaches its multisampled renderbuffer instead of its
// texture; draws and clears mark it pending, and it is blitted (resolved) into
// the texture when the texture is next bound for sampling or read back.
//
// Other invariants:
//   - All GL calls of a device run with its context current: every entry point
//     calls DeviceImpl::MakeCurrent first; a failure there is kErrDeviceLost.
//   - The context keeps a shadow of the GL state it last set (ContextImpl::
//     applied_) and skips redundant calls. Shadows name objects by serial
//     numbers that are never reused, not by GL names, which are.
//   - Children hold an internal reference on their device; the device's GL
//     context lives until the public side and every child have let go.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#define EGL_NO_X11 1
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <SDL.h>

#include "runner/os/Device.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dev {

std::atomic<std::uint32_t> g_LiveDevices{0};

// ---------------------------------------------------------------------------
// Failure reporting

namespace {

thread_local std::string t_lastError;

// Longest formatted failure text; longer texts (compiler logs) go through
// FailText, which takes a std::string.
constexpr size_t kMaxFormattedError = 1024;

[[gnu::format(printf, 2, 3)]] Result Fail(Result code, const char* fmt, ...) {
  char buf[kMaxFormattedError];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  t_lastError = buf;
  return code;
}

Result FailText(Result code, std::string text) {
  t_lastError = std::move(text);
  return code;
}

Result DeviceLost() { return Fail(kErrDeviceLost, "the device's OpenGL context could not be made current"); }

}  // namespace

namespace {

// The ASTC footprints in the order of their formats, and their GL formats.
struct AstcFootprint {
  Format format;
  uint8_t width, height;
  GLenum glFormat;
};
constexpr AstcFootprint kAstcFootprints[] = {
    {Format::ASTC4x4, 4, 4, GL_COMPRESSED_RGBA_ASTC_4x4_KHR},
    {Format::ASTC5x4, 5, 4, GL_COMPRESSED_RGBA_ASTC_5x4_KHR},
    {Format::ASTC5x5, 5, 5, GL_COMPRESSED_RGBA_ASTC_5x5_KHR},
    {Format::ASTC6x5, 6, 5, GL_COMPRESSED_RGBA_ASTC_6x5_KHR},
    {Format::ASTC6x6, 6, 6, GL_COMPRESSED_RGBA_ASTC_6x6_KHR},
    {Format::ASTC8x5, 8, 5, GL_COMPRESSED_RGBA_ASTC_8x5_KHR},
    {Format::ASTC8x6, 8, 6, GL_COMPRESSED_RGBA_ASTC_8x6_KHR},
    {Format::ASTC8x8, 8, 8, GL_COMPRESSED_RGBA_ASTC_8x8_KHR},
    {Format::ASTC10x5, 10, 5, GL_COMPRESSED_RGBA_ASTC_10x5_KHR},
    {Format::ASTC10x6, 10, 6, GL_COMPRESSED_RGBA_ASTC_10x6_KHR},
    {Format::ASTC10x8, 10, 8, GL_COMPRESSED_RGBA_ASTC_10x8_KHR},
    {Format::ASTC10x10, 10, 10, GL_COMPRESSED_RGBA_ASTC_10x10_KHR},
    {Format::ASTC12x10, 12, 10, GL_COMPRESSED_RGBA_ASTC_12x10_KHR},
    {Format::ASTC12x12, 12, 12, GL_COMPRESSED_RGBA_ASTC_12x12_KHR},
};

const AstcFootprint* FindAstc(Format format) {
  for (const AstcFootprint& f : kAstcFootprints)
    if (f.format == format) return &f;
  return nullptr;
}

}  // namespace

uint32_t BlockBytes(Format format) {
  switch (format) {
    case Format::BC1: return 8;
    case Format::BC2:
    case Format::BC3:
    case Format::BC7: return 16;
    default: return FindAstc(format) != nullptr ? 16 : 0;
  }
}

uint32_t BlockWidth(Format format) {
  if (const AstcFootprint* f = FindAstc(format)) return f->width;
  return BlockBytes(format) != 0 ? 4 : 1;
}

uint32_t BlockHeight(Format format) {
  if (const AstcFootprint* f = FindAstc(format)) return f->height;
  return BlockBytes(format) != 0 ? 4 : 1;
}

Format AstcFormat(uint32_t blockWidth, uint32_t blockHeight) {
  for (const AstcFootprint& f : kAstcFootprints)
    if (f.width == blockWidth && f.height == blockHeight) return f.format;
  return Format::Unknown;
}

const char* LastError() { return t_lastError.c_str(); }

namespace {

// ---------------------------------------------------------------------------
// GL hosts: where a device's OpenGL context comes from.

class GLHost {
 public:
  virtual ~GLHost() = default;
  virtual bool MakeCurrent() = 0;
  virtual void ReleaseCurrent() = 0;
  // Window route only: the window's drawable size, swap interval and swap.
  virtual SDL_Window* Window() { return nullptr; }
};

// True when the space-separated extension list names ext exactly.
bool HasExtension(const char* list, std::string_view ext) {
  if (!list) return false;
  std::string_view rest(list);
  while (!rest.empty()) {
    size_t sp = rest.find(' ');
    std::string_view word = rest.substr(0, sp);
    if (word == ext) return true;
    if (sp == std::string_view::npos) break;
    rest.remove_prefix(sp + 1);
  }
  return false;
}

// The surfaceless EGL display is one per process: EGL hands every caller the
// same handle, and eglTerminate would end every context on it. Devices share
// it and the last one out terminates it.
struct SharedEglDisplay {
  std::mutex mutex;
  EGLDisplay display = EGL_NO_DISPLAY;
  int users = 0;
};
SharedEglDisplay g_egl;

Result AcquireEglDisplay(EGLDisplay* out) {
  std::lock_guard<std::mutex> lock(g_egl.mutex);
  if (g_egl.users > 0) {
    ++g_egl.users;
    *out = g_egl.display;
    return kOk;
  }
  const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!HasExtension(clientExts, "EGL_EXT_platform_base") || !HasExtension(clientExts, "EGL_MESA_platform_surfaceless"))
    return Fail(kErrUnsupported, "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) return Fail(kErrUnsupported, "EGL lacks eglGetPlatformDisplayEXT");
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY)
    return Fail(kErrUnsupported, "no surfaceless EGL display (EGL error 0x%x)", unsigned(eglGetError()));
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor))
    return Fail(kErrUnsupported, "eglInitialize failed (EGL error 0x%x)", unsigned(eglGetError()));
  g_egl.display = display;
  g_egl.users = 1;
  *out = display;
  return kOk;
}

void ReleaseEglDisplay() {
  std::lock_guard<std::mutex> lock(g_egl.mutex);
  if (g_egl.users > 0 && --g_egl.users == 0) {
    eglTerminate(g_egl.display);
    g_egl.display = EGL_NO_DISPLAY;
  }
}

class EglHost final : public GLHost {
 public:
  ~EglHost() override {
    if (context_ != EGL_NO_CONTEXT) {
      if (eglGetCurrentContext() == context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglDestroyContext(display_, context_);
    }
    if (display_ != EGL_NO_DISPLAY) ReleaseEglDisplay();
  }

  // An OpenGL 3.3 core context, current with no surface.
  Result Init() {
    EGLDisplay display = EGL_NO_DISPLAY;
    if (Result r = AcquireEglDisplay(&display); Failed(r)) return r;
    display_ = display;
    const char* exts = eglQueryString(display_, EGL_EXTENSIONS);
    if (!HasExtension(exts, "EGL_KHR_surfaceless_context"))
      return Fail(kErrUnsupported, "EGL cannot make a context current without a surface");
    if (!eglBindAPI(EGL_OPENGL_API))
      return Fail(kErrUnsupported, "EGL has no desktop OpenGL API (EGL error 0x%x)", unsigned(eglGetError()));

    EGLConfig config = EGL_NO_CONFIG_KHR;
    if (!HasExtension(exts, "EGL_KHR_no_config_context")) {
      // Any config that renders OpenGL; surface types do not matter here.
      const EGLint attrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
      EGLint n = 0;
      if (!eglChooseConfig(display_, attrs, &config, 1, &n) || n < 1)
        return Fail(kErrUnsupported, "EGL has no OpenGL config");
    }
    const EGLint ctxAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3,
                               EGL_CONTEXT_MINOR_VERSION, 3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                               EGL_NONE};
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, ctxAttrs);
    if (context_ == EGL_NO_CONTEXT)
      return Fail(kErrUnsupported, "EGL could not create an OpenGL 3.3 core context (EGL error 0x%x)",
                  unsigned(eglGetError()));
    if (!MakeCurrent())
      return Fail(kErrUnsupported, "EGL could not make the context current (EGL error 0x%x)", unsigned(eglGetError()));
    return kOk;
  }

  bool MakeCurrent() override {
    if (!eglBindAPI(EGL_OPENGL_API)) return false;
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
  }
  void ReleaseCurrent() override {
    if (eglGetCurrentContext() == context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }

 private:
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
};

class SdlHost final : public GLHost {
 public:
  explicit SdlHost(SDL_Window* window) : window_(window) {}
  ~SdlHost() override {
    if (context_) {
      if (SDL_GL_GetCurrentContext() == context_) SDL_GL_MakeCurrent(window_, nullptr);
      SDL_GL_DeleteContext(context_);
    }
  }

  // An OpenGL 3.3 core context on the caller's window. SDL's GL attributes
  // are global; the ones set here are put back afterwards.
  Result Init() {
    if (!window_) return Fail(kErrInvalidArg, "CreateDevice: the window route needs a window");
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
      return Fail(kErrInvalidArg, "CreateDevice: SDL's video subsystem is not initialised");
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_OPENGL) == 0)
      return Fail(kErrInvalidArg, "CreateDevice: the window was not created with SDL_WINDOW_OPENGL");

    struct Attr {
      SDL_GLattr attr;
      int want;
      int saved;
    } attrs[] = {
        {SDL_GL_CONTEXT_MAJOR_VERSION, 3, 0},
        {SDL_GL_CONTEXT_MINOR_VERSION, 3, 0},
        {SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE, 0},
        {SDL_GL_DOUBLEBUFFER, 1, 0},
    };
    for (Attr& a : attrs) {
      SDL_GL_GetAttribute(a.attr, &a.saved);
      SDL_GL_SetAttribute(a.attr, a.want);
    }
    context_ = SDL_GL_CreateContext(window_);
    std::string sdlError = context_ ? std::string() : std::string(SDL_GetError());
    for (const Attr& a : attrs) SDL_GL_SetAttribute(a.attr, a.saved);
    if (!context_)
      return Fail(kErrUnsupported, "SDL could not create an OpenGL 3.3 core context: %s", sdlError.c_str());
    if (!MakeCurrent())
      return Fail(kErrUnsupported, "SDL could not make the OpenGL context current: %s", SDL_GetError());
    return kOk;
  }

  bool MakeCurrent() override { return SDL_GL_MakeCurrent(window_, context_) == 0; }
  void ReleaseCurrent() override {
    if (SDL_GL_GetCurrentContext() == context_) SDL_GL_MakeCurrent(window_, nullptr);
  }
  SDL_Window* Window() override { return window_; }

 private:
  SDL_Window* window_;
  SDL_GLContext context_ = nullptr;
};

// ---------------------------------------------------------------------------
// Object plumbing

class DeviceImpl;


// The device whose context is current on this thread, as far as this layer
// knows. Other code that switches GL contexts on this thread must not
// expect the layer to notice.
thread_local DeviceImpl* t_currentDevice = nullptr;

// Sentinel for a shadowed binding whose GL state is not known.
constexpr uint64_t kUnknown = ~uint64_t(0);

template <class Iface>
class Counted : public Iface {
 public:
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 private:
  uint32_t refs_ = 1;  // the creator's reference
};

// A device child: refers to its device, keeps it alive, and carries a serial
// number that is never reused (the context's shadow compares serials).
template <class Iface>
class Child : public Counted<Iface> {
 public:
  explicit Child(DeviceImpl* device);
  ~Child() override;
  DeviceImpl* const dev;
  const uint64_t serial;
};

namespace {

struct GLColourFormat {
  GLint internalFormat;
  GLenum format;
  GLenum type;
  uint32_t bytesPerTexel;
};

bool ColourFormat(Format f, GLColourFormat* out) {
  switch (f) {
    case Format::RGBA8Unorm: *out = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4}; return true;
    case Format::R8Unorm: *out = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1}; return true;
    case Format::RG8Unorm: *out = {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2}; return true;
    case Format::BGRA4Unorm: *out = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2}; return true;
    case Format::R16Float: *out = {GL_R16F, GL_RED, GL_HALF_FLOAT, 2}; return true;
    case Format::R32Float: *out = {GL_R32F, GL_RED, GL_FLOAT, 4}; return true;
    case Format::RGBA16Float: *out = {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8}; return true;
    case Format::RGBA32Float: *out = {GL_RGBA32F, GL_RGBA, GL_FLOAT, 16}; return true;
    // Block-compressed: no texel size; their level sizes come from LevelBytes.
    case Format::BC1: *out = {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_RGBA, GL_UNSIGNED_BYTE, 0}; return true;
    case Format::BC2: *out = {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_RGBA, GL_UNSIGNED_BYTE, 0}; return true;
    case Format::BC3: *out = {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_RGBA, GL_UNSIGNED_BYTE, 0}; return true;
    case Format::BC7: *out = {GL_COMPRESSED_RGBA_BPTC_UNORM, GL_RGBA, GL_UNSIGNED_BYTE, 0}; return true;
    default:
      if (const AstcFootprint* astc = FindAstc(f)) {
        *out = {GLint(astc->glFormat), GL_RGBA, GL_UNSIGNED_BYTE, 0};
        return true;
      }
      return false;
  }
}

// Whether a texture keeps its texels in BGRA order. Single-sampled RGBA8
// render targets do: Mesa's software rasteriser draws screen-aligned quads
// as rectangles (each pixel shaded once, with no diagonal seam shaded twice)
// only into a BGRA8 target with no depth buffer, which is about twice as
// fast for sprites. GL converts every upload and read-back, which name RGBA
// order, so no caller sees the difference; multisampled targets keep RGBA
// storage because their resolve blit needs matching formats.
bool StoredAsBgra(const Texture2DDesc& desc) {
  return desc.format == Format::RGBA8Unorm && (desc.bindFlags & kBindRenderTarget) && desc.sampleCount == 1 &&
         desc.mipLevels == 1;
}

// Levels a w x h texture can have: halvings of the larger side down to 1, plus one.
uint32_t FullMipCount(uint32_t w, uint32_t h) {
  uint32_t n = 1;
  for (uint32_t side = w > h ? w : h; side > 1; side >>= 1) ++n;
  return n;
}

}  // namespace

class TextureImpl;
class RenderTargetViewImpl;
class BufferImpl;
class BlendStateImpl;
class DepthStencilViewImpl;
class DepthStencilStateImpl;
class RasterizerStateImpl;
class SamplerStateImpl;
class InputLayoutImpl;
class VertexShaderImpl;
class PixelShaderImpl;
class SwapChainImpl;

class ContextImpl final : public Context {
 public:
  explicit ContextImpl(DeviceImpl* device) : dev_(device) {}

  Result SetRenderTargets(uint32_t count, RenderTargetView* const* views, DepthStencilView* depthStencil) override;
  Result SetViewport(const Viewport& viewport) override;
  Result SetScissorRect(const Rect& rect) override;
  Result SetDepthStencilState(DepthStencilState* state, uint32_t stencilRef) override;
  Result SetRasterizerState(RasterizerState* state) override;
  Result SetTextures(uint32_t start, uint32_t count, Texture2D* const* textures) override;
  Result SetSamplers(uint32_t start, uint32_t count, SamplerState* const* samplers) override;
  Result SetVSConstantBuffers(uint32_t start, uint32_t count, Buffer* const* buffers) override;
  Result SetPSConstantBuffers(uint32_t start, uint32_t count, Buffer* const* buffers) override;
  Result ClearDepthStencilView(DepthStencilView* view, uint32_t flags, float depth, uint8_t stencil) override;
  Result UpdateSubresource(Buffer* buffer, const void* data, uint32_t byteCount) override;
  Result UpdateTexture(Texture2D* texture, const Rect& rect, const void* data, uint32_t rowPitch) override;
  Result UpdateTextureLevel(Texture2D* texture, uint32_t level, const void* data, size_t byteCount) override;
  Result ReadTextureLevel(Texture2D* texture, uint32_t level, void* dst) override;
  Result ReadPixelsRect(Texture2D* texture, const Rect& rect, void* dst, uint32_t dstRowPitch) override;
  Result ReadTexels(Texture2D* texture, const Rect& rect, void* dst, uint32_t dstRowPitch) override;
  Result ReadDepthStencil(Texture2D* texture, uint32_t* dst) override;
  Result WriteDepthStencil(Texture2D* texture, const uint32_t* src) override;
  Result SetBlendState(BlendState* state, const float blendFactor[4]) override;
  Result SetInputLayout(InputLayout* layout) override;
  Result SetVertexBuffer(Buffer* buffer, uint32_t stride, uint32_t offset) override;
  Result SetTopology(Topology topology) override;
  Result SetVertexShader(VertexShader* shader) override;
  Result SetPixelShader(PixelShader* shader) override;
  void ClearState() override;
  Result ClearRenderTargetView(RenderTargetView* view, const float rgba[4]) override;
  Result ClearRenderTargetRect(RenderTargetView* view, const float rgba[4], const Rect& rect) override;
  Result CopyTexture(Texture2D* dst, Texture2D* src) override;
  Result DiscardView(RenderTargetView* view) override;
  Result Draw(uint32_t vertexCount, uint32_t startVertex) override;
  Result Flush() override;
  Result BeginShadedPixelCount() override;
  Result EndShadedPixelCount(uint64_t* shaded) override;
  Result BeginTargetCount(TargetCosts* costs) override;
  Result EndTargetCount() override;
  Result Map(Buffer* buffer, MapMode mode, MappedSubresource* out) override;
  Result Unmap(Buffer* buffer) override;
  Result ReadPixels(Texture2D* texture, void* dst, uint32_t dstRowPitch) override;

  // Called by the layer when it binds a draw framebuffer or changes the
  // colour mask outside Draw, so the next Draw sets them again.
  void ForgetTargetAndMask() {
    applied_.targetsKnown = false;
    applied_.blendKnown = false;
    applied_.scissorKnown = false;
    applied_.depthKnown = false;
  }
  // Called when the layer binds textures or buffers outside Draw.
  void ForgetTextureUnit0() { applied_.textures[0] = kUnknown; }
  // Called after the layer set GL's current program to none.
  void ProgramUnbound() { applied_.program = 0; }
  // Called when a GL program is deleted.
  void ForgetProgram(GLuint program) {
    if (applied_.program == program) applied_.program = 0;
  }
  // Carries out the clears still waiting on the texture (see TextureImpl).
  void FinishClears(TextureImpl* tex);

 private:
  Result ApplyVertexInput();
  // Checks the pipeline and the vertices up to lastVertex, then sets GL's
  // state for a draw and gives its primitive mode; `what` names the call.
  void MarkTargetsDrawn();
  Result PrepareDraw(const char* what, uint64_t firstVertex, uint64_t lastVertex, GLenum* mode);
  void ApplyBlend();
  void ApplyTargets();
  bool DepthViewNeeded() const;
  void ApplyDepthStencil();
  // `guardViewport`, when set, is the caller's viewport that the scissor
  // test must hold drawing to, GL's own viewport being wider.
  void ApplyRasterizer(const Viewport* guardViewport);
  void ApplyResources();
  Result ReadRect(struct TextureImpl* tex, const Rect& r, void* dst, uint32_t dstRowPitch);
  // Copies a multisampled target's drawing into its texture when some is pending.
  void Resolve(TextureImpl* tex);
  // Carry out the texture's waiting colour or depth-stencil clear, if it
  // has one.
  void FinishColourClear(TextureImpl* tex);
  void FinishDepthClear(TextureImpl* tex);
  // While a count by target is open: the entry of the texture that work is
  // about to go to, opening a new stretch (with its own query) when the work
  // before went elsewhere; null while no count is open.
  TargetCost* CountOn(const TextureImpl* texture);
  // Waits for the open count's queries and closes it.
  void FinishCount();
  // The texture a draw goes into: the first colour target bound, else the
  // depth-stencil view's.
  const TextureImpl* DrawTexture() const;

  DeviceImpl* const dev_;
  // The whole count (BeginShadedPixelCount): its record, and whether it is
  // the count that is open.
  TargetCosts wholeCount_;
  bool wholeOpen_ = false;
  // The count by target: the caller's record (null while none is open), the
  // texture of the open stretch, and each stretch's query with the entry it
  // adds to. A query counts the work of one stretch only, so that a switch of
  // framebuffer cannot leave work uncounted; queries are kept for later counts.
  TargetCosts* targetCosts_ = nullptr;
  uint64_t countedTexture_ = 0;
  std::vector<std::pair<GLuint, TargetCost*>> stretches_;
  std::vector<GLuint> spareQueries_;

  // What the caller bound.
  Ref<RenderTargetViewImpl> targets_[kMaxRenderTargets];
  Ref<DepthStencilViewImpl> depthView_;
  Rect scissor_{};
  Ref<DepthStencilStateImpl> depthState_;
  uint32_t stencilRef_ = 0;
  Ref<RasterizerStateImpl> raster_;
  Ref<TextureImpl> textures_[kMaxTextureSlots];
  Ref<SamplerStateImpl> samplers_[kMaxTextureSlots];
  Ref<BufferImpl> vsBuffers_[kMaxConstantBufferSlots];
  Ref<BufferImpl> psBuffers_[kMaxConstantBufferSlots];
  Viewport viewport_{};
  Ref<BlendStateImpl> blend_;
  float blendFactor_[4] = {1, 1, 1, 1};
  Ref<InputLayoutImpl> layout_;
  Ref<BufferImpl> vertexBuffer_;
  uint32_t stride_ = 0;
  uint32_t vertexOffset_ = 0;
  Topology topology_ = Topology::TriangleList;
  Ref<VertexShaderImpl> vs_;
  Ref<PixelShaderImpl> ps_;

  // What GL was last told.
  struct Applied {
    bool targetsKnown = false;  // the draw framebuffer is bound with these attachments
    uint64_t targets[kMaxRenderTargets] = {};  // serials of the attached views (0 none)
    uint64_t depthView = 0;
    bool scissorKnown = false;
    bool scissorEnable = false;
    Rect scissor{};
    bool depthKnown = false;
    uint64_t depthState = 0;  // serial (0: the null state)
    uint32_t stencilRef = 0;
    bool depthTestOn = false;
    bool rasterKnown = false;
    uint64_t raster = 0;
    uint64_t textures[kMaxTextureSlots];  // serials, kUnknown when not known
    uint64_t samplers[kMaxTextureSlots];
    uint64_t buffers[2 * kMaxConstantBufferSlots];
    bool viewportKnown = false;
    bool viewportGuard = false;  // GL's viewport is the doubled one
    Viewport viewport{};
    bool blendKnown = false;
    BlendDesc blend{};
    float blendFactor[4] = {0, 0, 0, 0};
    GLuint program = 0;
    uint64_t inputLayout = kUnknown;  // serials
    uint64_t inputBuffer = kUnknown;
    uint32_t inputStride = 0;
    uint32_t inputOffset = 0;
    uint32_t enabledAttribs = 0;  // bit i: attribute array i is enabled
    Applied() {
      for (uint64_t& t : textures) t = kUnknown;
      for (uint64_t& t : samplers) t = kUnknown;
      for (uint64_t& t : buffers) t = kUnknown;
    }
  } applied_;
};

class DeviceImpl final : public Device {
 public:
  DeviceImpl(Route route, std::unique_ptr<GLHost> host) : route_(route), host_(std::move(host)), context_(this) {
    ++g_LiveDevices;
  }
  ~DeviceImpl() override;

  Result InitGL();

  uint32_t AddRef() override { return ++publicRefs_; }
  uint32_t Release() override {
    uint32_t left = --publicRefs_;
    if (left == 0) {
      // The public side is gone: drop the bindings, then the reference the
      // public side held. Children still alive keep the GL context.
      context_.ClearState();
      ReleaseInternal();
    }
    return left;
  }
  void RetainInternal() { ++internalRefs_; }
  void ReleaseInternal() {
    if (--internalRefs_ == 0) delete this;
  }

  Route GetRoute() const override { return route_; }
  Context* ImmediateContext() override { return &context_; }
  Result CreateTexture2D(const Texture2DDesc& desc, const SubresourceData* initial, Texture2D** out) override;
  Result CreateRenderTargetView(Texture2D* texture, RenderTargetView** out) override;
  Result CreateBuffer(const BufferDesc& desc, const void* initialData, Buffer** out) override;
  Result CreateDepthStencilView(Texture2D* texture, DepthStencilView** out) override;
  Result CreateBlendState(const BlendDesc& desc, BlendState** out) override;
  Result CreateDepthStencilState(const DepthStencilDesc& desc, DepthStencilState** out) override;
  Result CreateRasterizerState(const RasterizerDesc& desc, RasterizerState** out) override;
  Result CreateSamplerState(const SamplerDesc& desc, SamplerState** out) override;
  uint32_t MaxTextureSize() const override { return uint32_t(maxTextureSize_); }
  const char* AdapterDescription() const override { return adapterDescription_.c_str(); }
  uint32_t MaxSampleCount() const override { return uint32_t(maxSamples_); }
  bool FormatSupported(Format format) const override {
    if (format == Format::BC7) return hasBptc_;
    if (FindAstc(format) != nullptr) return hasAstc_;
    if (BlockBytes(format) != 0) return hasS3tc_;
    GLColourFormat unused{};
    return format == Format::D24UnormS8 || ColourFormat(format, &unused);
  }
  Result CreateInputLayout(const InputElement* elements, uint32_t count, InputLayout** out) override;
  Result CreateVertexShader(const char* glsl, VertexShader** out) override;
  Result CreatePixelShader(const char* glsl, PixelShader** out) override;
  Result CreateSwapChain(const SwapChainDesc& desc, SwapChain** out) override;

  bool MakeCurrent() {
    if (t_currentDevice == this) return true;
    ReleaseCurrentDevice();
    if (!host_->MakeCurrent()) return false;
    t_currentDevice = this;
    return true;
  }
  // Lets go of whichever device's context is current on this thread. GL's
  // dispatch refuses to make an EGL context current while a GLX one is (and
  // the other way round), so a switch always releases first.
  static void ReleaseCurrentDevice() {
    if (t_currentDevice) {
      t_currentDevice->host_->ReleaseCurrent();
      t_currentDevice = nullptr;
    }
  }
  GLHost& Host() { return *host_; }
  ContextImpl& Ctx() { return context_; }
  uint64_t NextSerial() { return nextSerial_++; }
  GLuint ScratchReadFbo() const { return readFbo_; }
  GLuint DrawFbo() const { return drawFbo_; }
  GLuint ResolveFbo() const { return resolveFbo_; }
  GLuint DefaultSampler() const { return defaultSampler_; }
  bool HasAnisotropy() const { return hasAnisotropy_; }
  bool HasPipelineStatistics() const { return hasPipelineStatistics_; }

  struct LinkedProgram {
    GLuint id = 0;      // 0 when linking failed
    std::string error;  // the link log when it failed
    GLint guardLocation = -1;  // dev_GuardScale's location
    float guardScale = 1.0f;   // what dev_GuardScale holds
  };

  // The linked program of a shader pair, linked on first use and cached.
  // Returns null and sets the failure text when the pair does not link.
  LinkedProgram* Program(VertexShaderImpl* vs, PixelShaderImpl* ps);
  // The largest viewport GL takes, and the range its corners may lie in.
  GLint MaxViewportWidth() const { return maxViewport_[0]; }
  GLint MaxViewportHeight() const { return maxViewport_[1]; }
  GLint ViewportBoundMin() const { return viewportBounds_[0]; }
  GLint ViewportBoundMax() const { return viewportBounds_[1]; }
  void ForgetShader(uint64_t serial);

  SwapChainImpl* swapChain = nullptr;  // the device's only swap chain, not owned

 private:
  const Route route_;
  std::unique_ptr<GLHost> host_;
  ContextImpl context_;
  uint32_t publicRefs_ = 1;
  uint32_t internalRefs_ = 1;  // held on behalf of the public references
  uint64_t nextSerial_ = 1;
  GLuint vao_ = 0;
  GLuint readFbo_ = 0;  // scratch framebuffer for read-back, zero-fill and present
  GLuint drawFbo_ = 0;  // the framebuffer every draw goes into
  GLuint resolveFbo_ = 0;  // scratch framebuffer a multisampled target resolves into
  GLint maxSamples_ = 1;
  GLuint defaultSampler_ = 0;  // what a texture slot with no sampler samples with
  bool hasAnisotropy_ = false;
  bool hasS3tc_ = false;  // GL_EXT_texture_compression_s3tc: BC1..BC3 upload as they are
  bool hasBptc_ = false;  // GL_ARB_texture_compression_bptc: BC7 uploads as it is
  bool hasAstc_ = false;  // GL_KHR_texture_compression_astc_ldr: ASTC uploads as it is
  bool hasPipelineStatistics_ = false;  // GL_ARB_pipeline_statistics_query: shaded pixels counted
  GLint maxTextureSize_ = 0;
  std::string adapterDescription_;  // the driver's renderer name
  GLint maxVertexAttribs_ = 0;
  GLint maxViewport_[2] = {0, 0};
  GLint viewportBounds_[2] = {0, 0};
  std::map<std::pair<uint64_t, uint64_t>, LinkedProgram> programs_;  // by (vs, ps) serial
};

template <class Iface>
Child<Iface>::Child(DeviceImpl* device) : dev(device), serial(device->NextSerial()) {
  device->RetainInternal();
}

template <class Iface>
Child<Iface>::~Child() {
  dev->ReleaseInternal();
}

// Drops GL errors left from earlier calls so the next check sees only its own.
void DrainGLErrors() {
  while (glGetError() != GL_NO_ERROR) {
  }
}

// ---------------------------------------------------------------------------
// Resources

class TextureImpl final : public Child<Texture2D> {
 public:
  TextureImpl(DeviceImpl* device, const Texture2DDesc& desc, GLuint id, GLuint msBuffer = 0)
      : Child(device), desc(desc), id(id), msBuffer(msBuffer) {}
  ~TextureImpl() override {
    if (dev->MakeCurrent()) {
      glDeleteTextures(1, &id);
      if (msBuffer) glDeleteRenderbuffers(1, &msBuffer);
    }
  }
  const Texture2DDesc& Desc() const override { return desc; }
  // The attachment drawing goes into: the multisampled renderbuffer when
  // there is one, else the texture.
  void Attach(GLenum target, GLenum attachment) const {
    if (msBuffer) glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, msBuffer);
    else glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, id, 0);
  }

  const Texture2DDesc desc;
  const GLuint id;
  const GLuint msBuffer;        // multisampled image drawn into, or 0
  bool resolvePending = false;  // msBuffer holds drawing the texture has not got yet
  // Clears asked for and not carried out yet. Each is carried out when
  // something first reads the texture or draws with it, so a clear that
  // nothing reads (the texture is drawn over whole, or written whole, first)
  // costs nothing. A colour target's: whether one waits, and its colour; a
  // depth-stencil texture's: the parts it fills (kClearDepth, kClearStencil;
  // 0 for none) and their values.
  bool colourClearWaiting = false;
  float clearColour[4] = {0, 0, 0, 0};
  uint32_t clearFlags = 0;
  float clearDepth = 1;
  uint8_t clearStencil = 0;
};

class RenderTargetViewImpl final : public Child<RenderTargetView> {
 public:
  RenderTargetViewImpl(DeviceImpl* device, TextureImpl* texture, GLuint fbo)
      : Child(device), texture(Ref<TextureImpl>::Retain(texture)), fbo(fbo) {}
  ~RenderTargetViewImpl() override {
    if (dev->MakeCurrent()) glDeleteFramebuffers(1, &fbo);
  }
  Texture2D* Texture() const override { return texture.Get(); }

  const Ref<TextureImpl> texture;
  const GLuint fbo;  // framebuffer with the texture as colour attachment 0
};

class BufferImpl final : public Child<Buffer> {
 public:
  BufferImpl(DeviceImpl* device, const BufferDesc& desc, GLuint id) : Child(device), desc(desc), id(id) {}
  ~BufferImpl() override {
    if (dev->MakeCurrent()) {
      if (mapped) {
        glBindBuffer(GL_ARRAY_BUFFER, id);
        glUnmapBuffer(GL_ARRAY_BUFFER);
      }
      glDeleteBuffers(1, &id);
    }
  }
  const BufferDesc& Desc() const override { return desc; }

  const BufferDesc desc;
  const GLuint id;
  bool mapped = false;
};

class DepthStencilViewImpl final : public Child<DepthStencilView> {
 public:
  DepthStencilViewImpl(DeviceImpl* device, TextureImpl* texture)
      : Child(device), texture(Ref<TextureImpl>::Retain(texture)) {}
  Texture2D* Texture() const override { return texture.Get(); }
  const Ref<TextureImpl> texture;
};

class BlendStateImpl final : public Child<BlendState> {
 public:
  BlendStateImpl(DeviceImpl* device, const BlendDesc& desc) : Child(device), desc(desc) {}
  const BlendDesc& Desc() const override { return desc; }
  const BlendDesc desc;
};

class DepthStencilStateImpl final : public Child<DepthStencilState> {
 public:
  DepthStencilStateImpl(DeviceImpl* device, const DepthStencilDesc& desc) : Child(device), desc(desc) {}
  const DepthStencilDesc& Desc() const override { return desc; }
  const DepthStencilDesc desc;
};

class RasterizerStateImpl final : public Child<RasterizerState> {
 public:
  RasterizerStateImpl(DeviceImpl* device, const RasterizerDesc& desc) : Child(device), desc(desc) {}
  const RasterizerDesc& Desc() const override { return desc; }
  const RasterizerDesc desc;
};

class SamplerStateImpl final : public Child<SamplerState> {
 public:
  SamplerStateImpl(DeviceImpl* device, const SamplerDesc& desc, GLuint id, GLuint levelZeroId)
      : Child(device), desc(desc), id(id), levelZeroId(levelZeroId) {}
  ~SamplerStateImpl() override {
    if (dev->MakeCurrent()) {
      glDeleteSamplers(1, &id);
      if (levelZeroId != id) glDeleteSamplers(1, &levelZeroId);
    }
  }
  const SamplerDesc& Desc() const override { return desc; }
  const SamplerDesc desc;
  const GLuint id;
  // What a texture with one level samples with: the same filtering without
  // choosing a level, which spares the rasteriser a level-of-detail
  // computation per pixel. The same GL object as `id` when the minifying and
  // magnifying filters differ (the level of detail then picks between them).
  const GLuint levelZeroId;
};

class InputLayoutImpl final : public Child<InputLayout> {
 public:
  struct Element {
    std::string name;
    Format format;
    uint32_t offset;
    uint32_t location;
  };
  InputLayoutImpl(DeviceImpl* device, std::vector<Element> elements) : Child(device), elements(std::move(elements)) {}
  uint32_t ElementCount() const override { return uint32_t(elements.size()); }
  const std::vector<Element> elements;
};

class VertexShaderImpl final : public Child<VertexShader> {
 public:
  VertexShaderImpl(DeviceImpl* device, GLuint id) : Child(device), id(id) {}
  ~VertexShaderImpl() override {
    dev->ForgetShader(serial);
    if (dev->MakeCurrent()) glDeleteShader(id);
  }
  const GLuint id;
};

class PixelShaderImpl final : public Child<PixelShader> {
 public:
  PixelShaderImpl(DeviceImpl* device, GLuint id) : Child(device), id(id) {}
  ~PixelShaderImpl() override {
    dev->ForgetShader(serial);
    if (dev->MakeCurrent()) glDeleteShader(id);
  }
  const GLuint id;
};

// Bytes one vertex element occupies, 0 for formats vertices cannot use.
uint32_t VertexFormatSize(Format f) {
  switch (f) {
    case Format::RGBA8Unorm: return 4;
    case Format::RGBA8Uint: return 4;
    case Format::Float1: return 4;
    case Format::Float2: return 8;
    case Format::Float3: return 12;
    case Format::Float4: return 16;
    default: return 0;
  }
}

GLenum GLBlend(Blend b) {
  switch (b) {
    case Blend::Zero: return GL_ZERO;
    case Blend::One: return GL_ONE;
    case Blend::SrcColor: return GL_SRC_COLOR;
    case Blend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case Blend::SrcAlpha: return GL_SRC_ALPHA;
    case Blend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::DestAlpha: return GL_DST_ALPHA;
    case Blend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case Blend::DestColor: return GL_DST_COLOR;
    case Blend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case Blend::SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    case Blend::BlendFactor: return GL_CONSTANT_COLOR;
    case Blend::InvBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
  }
  return GL_ZERO;
}

GLenum GLBlendOp(BlendOp op) {
  switch (op) {
    case BlendOp::Add: return GL_FUNC_ADD;
    case BlendOp::Subtract: return GL_FUNC_SUBTRACT;
    case BlendOp::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Min: return GL_MIN;
    case BlendOp::Max: return GL_MAX;
  }
  return GL_FUNC_ADD;
}

GLenum GLCompare(Comparison c) {
  switch (c) {
    case Comparison::Never: return GL_NEVER;
    case Comparison::Less: return GL_LESS;
    case Comparison::Equal: return GL_EQUAL;
    case Comparison::LessEqual: return GL_LEQUAL;
    case Comparison::Greater: return GL_GREATER;
    case Comparison::NotEqual: return GL_NOTEQUAL;
    case Comparison::GreaterEqual: return GL_GEQUAL;
    case Comparison::Always: return GL_ALWAYS;
  }
  return GL_ALWAYS;
}

GLenum GLStencilOp(StencilOp op) {
  switch (op) {
    case StencilOp::Keep: return GL_KEEP;
    case StencilOp::Zero: return GL_ZERO;
    case StencilOp::Replace: return GL_REPLACE;
    case StencilOp::IncrSat: return GL_INCR;
    case StencilOp::DecrSat: return GL_DECR;
    case StencilOp::Invert: return GL_INVERT;
    case StencilOp::Incr: return GL_INCR_WRAP;
    case StencilOp::Decr: return GL_DECR_WRAP;
  }
  return GL_KEEP;
}

bool ValidCompare(Comparison c) { return uint32_t(c) >= 1 && uint32_t(c) <= 8; }
bool ValidStencilOp(StencilOp op) { return uint32_t(op) >= 1 && uint32_t(op) <= 8; }
bool ValidFace(const StencilFaceDesc& f) {
  return ValidStencilOp(f.fail) && ValidStencilOp(f.depthFail) && ValidStencilOp(f.pass) && ValidCompare(f.func);
}

// Trailing decimal number of a GLSL name, or -1 when it ends in none.
int TrailingNumber(std::string_view name, size_t* digitsAt) {
  size_t end = name.size();
  while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
  *digitsAt = end;
  if (end == name.size() || name.size() - end > 3) return -1;
  int n = 0;
  for (size_t i = end; i < name.size(); ++i) n = n * 10 + (name[i] - '0');
  return n;
}

// Uniform-buffer binding points: vertex slots first, then pixel slots.
constexpr GLuint kPixelBlockBase = kMaxConstantBufferSlots;

// Connects a linked program's uniform blocks and samplers to the slots their
// names give (see Context::SetVSConstantBuffers).
void BindProgramSlots(GLuint program) {
  GLint blocks = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
  for (GLint b = 0; b < blocks; ++b) {
    char name[128] = {};
    glGetActiveUniformBlockName(program, GLuint(b), sizeof name, nullptr, name);
    std::string_view n(name);
    size_t at = 0;
    const int slot = TrailingNumber(n, &at);
    if (slot < 0 || slot >= int(kMaxConstantBufferSlots) || at < 2) continue;
    const std::string_view stage = n.substr(at - 2, 2);
    if (stage == "VS") glUniformBlockBinding(program, GLuint(b), GLuint(slot));
    else if (stage == "PS") glUniformBlockBinding(program, GLuint(b), kPixelBlockBase + GLuint(slot));
  }
  GLint uniforms = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
  glUseProgram(program);
  for (GLint u = 0; u < uniforms; ++u) {
    char name[128] = {};
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program, GLuint(u), sizeof name, nullptr, &size, &type, name);
    if (type != GL_SAMPLER_2D) continue;
    size_t at = 0;
    int unit = TrailingNumber(name, &at);
    if (unit < 0 || unit >= int(kMaxTextureSlots)) unit = 0;
    glUniform1i(glGetUniformLocation(program, name), unit);
  }
  const GLint guard = glGetUniformLocation(program, "dev_GuardScale");
  if (guard >= 0) glUniform2f(guard, 1.0f, 1.0f);
  glUseProgram(0);
}

bool ValidBlend(Blend b) { return uint32_t(b) <= uint32_t(Blend::InvBlendFactor); }
bool ValidBlendOp(BlendOp op) { return uint32_t(op) <= uint32_t(BlendOp::Max); }
bool IsColorFactor(Blend b) {
  return b == Blend::SrcColor || b == Blend::InvSrcColor || b == Blend::DestColor || b == Blend::InvDestColor;
}

bool SameBlend(const BlendDesc& a, const BlendDesc& b) {
  return a.enable == b.enable && a.srcColor == b.srcColor && a.dstColor == b.dstColor && a.colorOp == b.colorOp &&
         a.srcAlpha == b.srcAlpha && a.dstAlpha == b.dstAlpha && a.alphaOp == b.alphaOp && a.writeMask == b.writeMask;
}

// The vertex shader's own main is renamed by a macro placed right after the
// #version line, and a new main calls it and flips clip-space y (see the
// convention at the top of this file). A #line directive keeps the
// compiler's line numbers equal to the caller's source lines (Mesa numbers
// the line after "#line N" as N).
std::string WrapVertexSource(std::string_view src) {
  size_t insertAt = 0;
  int nextLine = 1;
  size_t lineStart = 0;
  int line = 1;
  while (lineStart < src.size()) {
    size_t lineEnd = src.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = src.size();
    std::string_view text = src.substr(lineStart, lineEnd - lineStart);
    size_t p = text.find_first_not_of(" \t\r");
    if (p != std::string_view::npos && text[p] == '#') {
      size_t q = text.find_first_not_of(" \t", p + 1);
      if (q != std::string_view::npos && text.substr(q, 7) == "version") {
        insertAt = lineEnd < src.size() ? lineEnd + 1 : src.size();
        nextLine = line + 1;
        break;
      }
    }
    lineStart = lineEnd + 1;
    ++line;
  }
  std::string out;
  out.reserve(src.size() + 160);
  out.append(src.substr(0, insertAt));
  if (!out.empty() && out.back() != '\n') out += '\n';
  out += "#define main dev_user_main\n#line " + std::to_string(nextLine) + "\n";
  out.append(src.substr(insertAt));
  out +=
      "\n#undef main\nuniform vec2 dev_GuardScale;\n"
      "void main() { dev_user_main(); gl_Position.xy *= dev_GuardScale; gl_Position.y = -gl_Position.y;"
      " gl_Position.z = 2.0 * gl_Position.z - gl_Position.w; }\n";
  return out;
}

// Compiles one GL shader; on failure deletes it and reports the log.
Result CompileShader(GLenum stage, const std::string& source, const char* what, GLuint* out) {
  DrainGLErrors();
  GLuint id = glCreateShader(stage);
  if (id == 0) return Fail(kErrOutOfMemory, "%s: glCreateShader failed", what);
  const char* text = source.c_str();
  GLint length = GLint(source.size());
  glShaderSource(id, 1, &text, &length);
  glCompileShader(id);
  GLint ok = GL_FALSE;
  glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint logLength = 0;
    glGetShaderiv(id, GL_INFO_LOG_LENGTH, &logLength);
    std::string log(size_t(logLength > 0 ? logLength : 0), '\0');
    if (logLength > 0) glGetShaderInfoLog(id, logLength, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    glDeleteShader(id);
    return FailText(kErrShader, std::string(what) + ": GLSL did not compile:\n" + log);
  }
  *out = id;
  return kOk;
}

// ---------------------------------------------------------------------------
// Swap chain

class SwapChainImpl final : public Child<SwapChain> {
 public:
  SwapChainImpl(DeviceImpl* device, const SwapChainDesc& desc, TextureImpl* backBuffer)
      : Child(device), desc(desc), backBuffer(Ref<TextureImpl>::Retain(backBuffer)) {}
  ~SwapChainImpl() override {
    if (dev->swapChain == this) dev->swapChain = nullptr;
  }

  const SwapChainDesc& Desc() const override { return desc; }
  Result GetBuffer(Texture2D** out) override {
    if (!out) return Fail(kErrInvalidArg, "GetBuffer: null output");
    backBuffer->AddRef();
    *out = backBuffer.Get();
    return kOk;
  }
  Result Present(uint32_t syncInterval) override { return DoPresent(syncInterval, nullptr, 0); }
  Result PresentAndCapture(uint32_t syncInterval, void* dst, uint32_t dstRowPitch) override {
    if (!dst) return Fail(kErrInvalidArg, "PresentAndCapture: null destination");
    if (dstRowPitch < desc.width * 4)
      return Fail(kErrInvalidArg, "PresentAndCapture: row pitch %u is less than %u", dstRowPitch, desc.width * 4);
    return DoPresent(syncInterval, dst, dstRowPitch);
  }
  Result ResizeBuffers(uint32_t width, uint32_t height) override;

  SwapChainDesc desc;
  Ref<TextureImpl> backBuffer;

 private:
  // Largest sync interval accepted, as many vertical blanks as the graphics
  // code may ask to wait.
  static constexpr uint32_t kMaxSyncInterval = 4;

  Result DoPresent(uint32_t syncInterval, void* capture, uint32_t capturePitch);

  int swapInterval_ = -1;  // interval last given to SDL, -1 before the first present
};

Result SwapChainImpl::ResizeBuffers(uint32_t width, uint32_t height) {
  SwapChainDesc size;
  size.width = width;
  size.height = height;
  if (SDL_Window* window = dev->Host().Window(); window && (width == 0 || height == 0)) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (size.width == 0) size.width = uint32_t(w > 0 ? w : 0);
    if (size.height == 0) size.height = uint32_t(h > 0 ? h : 0);
  }
  Texture2DDesc texDesc;
  texDesc.width = size.width;
  texDesc.height = size.height;
  Ref<Texture2D> fresh;
  if (Result r = dev->CreateTexture2D(texDesc, nullptr, fresh.Put()); Failed(r))
    return FailText(r, std::string("ResizeBuffers: back buffer: ") + LastError());
  backBuffer = Ref<TextureImpl>::Retain(static_cast<TextureImpl*>(fresh.Get()));
  desc = size;
  return kOk;
}

Result SwapChainImpl::DoPresent(uint32_t syncInterval, void* capture, uint32_t capturePitch) {
  if (syncInterval > kMaxSyncInterval)
    return Fail(kErrInvalidArg, "Present: sync interval %u is above %u", syncInterval, kMaxSyncInterval);
  SDL_Window* window = dev->Host().Window();
  if (!window) {
    if (capture) return Fail(kErrUnsupported, "PresentAndCapture: a headless device has no window");
    return kOk;
  }
  if (!dev->MakeCurrent()) return DeviceLost();

  int drawW = 0, drawH = 0;
  SDL_GL_GetDrawableSize(window, &drawW, &drawH);
  const GLint w = GLint(desc.width), h = GLint(desc.height);
  if (capture && (drawW < w || drawH < h))
    return Fail(kErrInvalidArg, "PresentAndCapture: the window's drawable %dx%d is smaller than the %dx%d back buffer",
                drawW, drawH, w, h);

  dev->Ctx().FinishClears(backBuffer.Get());
  // Back buffer row 0 is the top; the window's row 0 is the bottom. The blit
  // flips by giving the destination rectangle top and bottom swapped.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, dev->ScratchReadFbo());
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backBuffer->id, 0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDrawBuffer(GL_BACK);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_SCISSOR_TEST);  // the copy covers the whole window
  dev->Ctx().ForgetTargetAndMask();
  const GLenum filter = (drawW == w && drawH == h) ? GL_NEAREST : GL_LINEAR;
  glBlitFramebuffer(0, 0, w, h, 0, drawH, drawW, 0, GL_COLOR_BUFFER_BIT, filter);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);

  if (capture) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    std::vector<uint8_t> rows(size_t(w) * size_t(h) * 4);
    glReadPixels(0, drawH - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // glReadPixels gives the window's rows bottom first; the caller wants top first.
    const size_t rowBytes = size_t(w) * 4;
    for (GLint y = 0; y < h; ++y)
      std::memcpy(static_cast<uint8_t*>(capture) + size_t(y) * capturePitch, rows.data() + size_t(h - 1 - y) * rowBytes,
                  rowBytes);
  }

  if (int(syncInterval) != swapInterval_) {
    // Some systems refuse a swap interval; the frame is shown regardless.
    SDL_GL_SetSwapInterval(int(syncInterval));
    swapInterval_ = int(syncInterval);
  }
  SDL_GL_SwapWindow(window);
  return kOk;
}

// ---------------------------------------------------------------------------
// Context

Result ContextImpl::SetRenderTargets(uint32_t count, RenderTargetView* const* views, DepthStencilView* depthStencil) {
  if (count > kMaxRenderTargets)
    return Fail(kErrUnsupported, "SetRenderTargets: at most %u colour targets (asked %u)", kMaxRenderTargets, count);
  if (count > 0 && !views) return Fail(kErrInvalidArg, "SetRenderTargets: null view array");
  for (uint32_t i = 0; i < count; ++i) {
    auto* view = static_cast<RenderTargetViewImpl*>(views[i]);
    if (view && view->dev != dev_) return Fail(kErrInvalidArg, "SetRenderTargets: a view belongs to another device");
  }
  auto* depth = static_cast<DepthStencilViewImpl*>(depthStencil);
  if (depth && depth->dev != dev_)
    return Fail(kErrInvalidArg, "SetRenderTargets: the depth-stencil view belongs to another device");
  for (uint32_t i = 0; i < kMaxRenderTargets; ++i)
    targets_[i] = Ref<RenderTargetViewImpl>::Retain(i < count ? static_cast<RenderTargetViewImpl*>(views[i]) : nullptr);
  depthView_ = Ref<DepthStencilViewImpl>::Retain(depth);
  return kOk;
}

Result ContextImpl::SetScissorRect(const Rect& rect) {
  scissor_ = rect;
  return kOk;
}

Result ContextImpl::SetDepthStencilState(DepthStencilState* state, uint32_t stencilRef) {
  auto* impl = static_cast<DepthStencilStateImpl*>(state);
  if (impl && impl->dev != dev_) return Fail(kErrInvalidArg, "SetDepthStencilState: the state belongs to another device");
  depthState_ = Ref<DepthStencilStateImpl>::Retain(impl);
  stencilRef_ = stencilRef;
  return kOk;
}

Result ContextImpl::SetRasterizerState(RasterizerState* state) {
  auto* impl = static_cast<RasterizerStateImpl*>(state);
  if (impl && impl->dev != dev_) return Fail(kErrInvalidArg, "SetRasterizerState: the state belongs to another device");
  raster_ = Ref<RasterizerStateImpl>::Retain(impl);
  return kOk;
}

Result ContextImpl::SetTextures(uint32_t start, uint32_t count, Texture2D* const* textures) {
  if (uint64_t(start) + count > kMaxTextureSlots || (count > 0 && !textures))
    return Fail(kErrInvalidArg, "SetTextures: slots %u..%u are outside 0..%u", start, start + count, kMaxTextureSlots - 1);
  for (uint32_t i = 0; i < count; ++i) {
    auto* impl = static_cast<TextureImpl*>(textures[i]);
    if (impl && impl->dev != dev_) return Fail(kErrInvalidArg, "SetTextures: a texture belongs to another device");
    if (impl && !(impl->desc.bindFlags & kBindShaderResource))
      return Fail(kErrInvalidArg, "SetTextures: the texture was not created as a shader resource");
  }
  for (uint32_t i = 0; i < count; ++i)
    textures_[start + i] = Ref<TextureImpl>::Retain(static_cast<TextureImpl*>(textures[i]));
  return kOk;
}

Result ContextImpl::SetSamplers(uint32_t start, uint32_t count, SamplerState* const* samplers) {
  if (uint64_t(start) + count > kMaxTextureSlots || (count > 0 && !samplers))
    return Fail(kErrInvalidArg, "SetSamplers: slots %u..%u are outside 0..%u", start, start + count, kMaxTextureSlots - 1);
  for (uint32_t i = 0; i < count; ++i) {
    auto* impl = static_cast<SamplerStateImpl*>(samplers[i]);
    if (impl && impl->dev != dev_) return Fail(kErrInvalidArg, "SetSamplers: a sampler belongs to another device");
  }
  for (uint32_t i = 0; i < count; ++i)
    samplers_[start + i] = Ref<SamplerStateImpl>::Retain(static_cast<SamplerStateImpl*>(samplers[i]));
  return kOk;
}

namespace {
Result SetConstantBuffers(DeviceImpl* dev, Ref<BufferImpl>* slots, uint32_t start, uint32_t count,
                          Buffer* const* buffers, const char* what) {
  if (uint64_t(start) + count > kMaxConstantBufferSlots || (count > 0 && !buffers))
    return Fail(kErrInvalidArg, "%s: slots %u..%u are outside 0..%u", what, start, start + count,
                kMaxConstantBufferSlots - 1);
  for (uint32_t i = 0; i < count; ++i) {
    auto* impl = static_cast<BufferImpl*>(buffers[i]);
    if (impl && impl->dev != dev) return Fail(kErrInvalidArg, "%s: a buffer belongs to another device", what);
    if (impl && impl->desc.bindFlags != kBindConstantBuffer)
      return Fail(kErrInvalidArg, "%s: the buffer was not created as a constant buffer", what);
  }
  for (uint32_t i = 0; i < count; ++i) slots[start + i] = Ref<BufferImpl>::Retain(static_cast<BufferImpl*>(buffers[i]));
  return kOk;
}
}  // namespace

Result ContextImpl::SetVSConstantBuffers(uint32_t start, uint32_t count, Buffer* const* buffers) {
  return SetConstantBuffers(dev_, vsBuffers_, start, count, buffers, "SetVSConstantBuffers");
}

Result ContextImpl::SetPSConstantBuffers(uint32_t start, uint32_t count, Buffer* const* buffers) {
  return SetConstantBuffers(dev_, psBuffers_, start, count, buffers, "SetPSConstantBuffers");
}

Result ContextImpl::SetViewport(const Viewport& vp) {
  if (!(vp.width >= 0) || !(vp.height >= 0))
    return Fail(kErrInvalidArg, "SetViewport: negative size %gx%g", double(vp.width), double(vp.height));
  viewport_ = vp;
  return kOk;
}

Result ContextImpl::SetBlendState(BlendState* state, const float blendFactor[4]) {
  auto* blend = static_cast<BlendStateImpl*>(state);
  if (blend && blend->dev != dev_) return Fail(kErrInvalidArg, "SetBlendState: the state belongs to another device");
  blend_ = Ref<BlendStateImpl>::Retain(blend);
  for (int i = 0; i < 4; ++i) blendFactor_[i] = blendFactor ? blendFactor[i] : 1.0f;
  return kOk;
}

Result ContextImpl::SetInputLayout(InputLayout* layout) {
  auto* impl = static_cast<InputLayoutImpl*>(layout);
  if (impl && impl->dev != dev_) return Fail(kErrInvalidArg, "SetInputLayout: the layout belongs to another device");
  layout_ = Ref<InputLayoutImpl>::Retain(impl);
  return kOk;
}

Result ContextImpl::SetVertexBuffer(Buffer* buffer, uint32_t stride, uint32_t offset) {
  auto* impl = static_cast<BufferImpl*>(buffer);
  if (impl && impl->dev != dev_) return Fail(kErrInvalidArg, "SetVertexBuffer: the buffer belongs to another device");
  if (impl && !(impl->desc.bindFlags & kBindVertexBuffer))
    return Fail(kErrInvalidArg, "SetVertexBuffer: the buffer was not created as a vertex buffer");
  vertexBuffer_ = Ref<BufferImpl>::Retain(impl);
  stride_ = stride;
  vertexOffset_ = offset;
  return kOk;
}

Result ContextImpl::SetTopology(Topology topology) {
  if (uint32_t(topology) > uint32_t(Topology::LineStrip))
    return Fail(kErrInvalidArg, "SetTopology: unknown topology %u", unsigned(topology));
  topology_ = topology;
  return kOk;
}

Result ContextImpl::SetVertexShader(VertexShader* shader) {
  auto* impl = static_cast<VertexShaderImpl*>(shader);
  if (impl && impl->dev != dev_) return Fail(kErrInvalidArg, "SetVertexShader: the shader belongs to another device");
  vs_ = Ref<VertexShaderImpl>::Retain(impl);
  return kOk;
}

Result ContextImpl::SetPixelShader(PixelShader* shader) {
  auto* impl = static_cast<PixelShaderImpl*>(shader);
  if (impl && impl->dev != dev_) return Fail(kErrInvalidArg, "SetPixelShader: the shader belongs to another device");
  ps_ = Ref<PixelShaderImpl>::Retain(impl);
  return kOk;
}

void ContextImpl::ClearState() {
  for (auto& t : targets_) t.Reset();
  depthView_.Reset();
  scissor_ = Rect{};
  depthState_.Reset();
  stencilRef_ = 0;
  raster_.Reset();
  for (auto& t : textures_) t.Reset();
  for (auto& t : samplers_) t.Reset();
  for (auto& b : vsBuffers_) b.Reset();
  for (auto& b : psBuffers_) b.Reset();
  viewport_ = Viewport{};
  blend_.Reset();
  for (float& f : blendFactor_) f = 1.0f;
  layout_.Reset();
  vertexBuffer_.Reset();
  stride_ = 0;
  vertexOffset_ = 0;
  topology_ = Topology::TriangleList;
  vs_.Reset();
  ps_.Reset();
}

Result ContextImpl::ClearRenderTargetView(RenderTargetView* view, const float rgba[4]) {
  auto* impl = static_cast<RenderTargetViewImpl*>(view);
  if (!impl || !rgba) return Fail(kErrInvalidArg, "ClearRenderTargetView: null view or colour");
  if (impl->dev != dev_) return Fail(kErrInvalidArg, "ClearRenderTargetView: the view belongs to another device");
  // The clear waits for the texture's first use (see TextureImpl); a later
  // clear takes its place.
  TextureImpl* tex = impl->texture.Get();
  std::memcpy(tex->clearColour, rgba, sizeof tex->clearColour);
  tex->colourClearWaiting = true;
  // A multisampled texture is cleared at once: its resolve copies what it holds.
  if (tex->msBuffer) {
    if (!dev_->MakeCurrent()) return DeviceLost();
    FinishColourClear(tex);
  }
  return kOk;
}

void ContextImpl::FinishColourClear(TextureImpl* tex) {
  if (!tex->colourClearWaiting) return;
  tex->colourClearWaiting = false;
  // A clear fills the whole target whatever the write mask and scissor say.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dev_->ScratchReadFbo());
  tex->Attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_SCISSOR_TEST);
  if (TargetCost* cost = CountOn(tex)) {
    cost->clears += 1;
    cost->clearedPixels += uint64_t(tex->desc.width) * tex->desc.height;
  }
  glClearBufferfv(GL_COLOR, 0, tex->clearColour);
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  if (tex->msBuffer) tex->resolvePending = true;
  ForgetTargetAndMask();
}

void ContextImpl::FinishClears(TextureImpl* tex) {
  FinishColourClear(tex);
  FinishDepthClear(tex);
}

Result ContextImpl::DiscardView(RenderTargetView* view) {
  auto* impl = static_cast<RenderTargetViewImpl*>(view);
  if (!impl) return Fail(kErrInvalidArg, "DiscardView: null view");
  if (impl->dev != dev_) return Fail(kErrInvalidArg, "DiscardView: the view belongs to another device");
  impl->texture->colourClearWaiting = false;
  return kOk;
}

Result ContextImpl::ClearRenderTargetRect(RenderTargetView* view, const float rgba[4], const Rect& rect) {
  auto* impl = static_cast<RenderTargetViewImpl*>(view);
  if (!impl || !rgba) return Fail(kErrInvalidArg, "ClearRenderTargetRect: null view or colour");
  if (impl->dev != dev_) return Fail(kErrInvalidArg, "ClearRenderTargetRect: the view belongs to another device");
  const int32_t width = int32_t(impl->texture->desc.width), height = int32_t(impl->texture->desc.height);
  const int32_t left = std::max(rect.left, 0), top = std::max(rect.top, 0);
  const int32_t right = std::min(rect.right, width), bottom = std::min(rect.bottom, height);
  if (right <= left || bottom <= top) return kOk;
  if (!dev_->MakeCurrent()) return DeviceLost();
  FinishColourClear(impl->texture.Get());
  // Rows are stored top first, so the rectangle's top is GL's y.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, impl->fbo);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_SCISSOR_TEST);
  glScissor(left, top, right - left, bottom - top);
  if (TargetCost* cost = CountOn(impl->texture.Get())) {
    cost->clears += 1;
    cost->clearedPixels += uint64_t(right - left) * uint64_t(bottom - top);
  }
  glClearBufferfv(GL_COLOR, 0, rgba);
  if (impl->texture->msBuffer) impl->texture->resolvePending = true;
  ForgetTargetAndMask();
  return kOk;
}

Result ContextImpl::CopyTexture(Texture2D* dst, Texture2D* src) {
  auto* d = static_cast<TextureImpl*>(dst);
  auto* s = static_cast<TextureImpl*>(src);
  if (!d || !s || d == s) return Fail(kErrInvalidArg, "CopyTexture: null or the same texture");
  if (d->dev != dev_ || s->dev != dev_) return Fail(kErrInvalidArg, "CopyTexture: a texture of another device");
  if (d->desc.width != s->desc.width || d->desc.height != s->desc.height || d->desc.format != s->desc.format ||
      s->desc.format == Format::D24UnormS8)
    return Fail(kErrInvalidArg, "CopyTexture: the textures differ in size or format, or hold depth");
  // GL blits into no multisampled image: the caller draws the copy instead.
  if (d->msBuffer) return kErrUnsupported;
  if (!dev_->MakeCurrent()) return DeviceLost();
  FinishClears(s);
  // The copy writes every texel: a clear waiting on the destination has nothing left to fill.
  d->colourClearWaiting = false;
  Resolve(s);
  const GLint w = GLint(s->desc.width), h = GLint(s->desc.height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, dev_->ScratchReadFbo());
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->id, 0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dev_->ResolveFbo());
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, d->id, 0);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  // The scissor test is the one fragment operation a blit obeys.
  glDisable(GL_SCISSOR_TEST);
  if (TargetCost* cost = CountOn(d)) cost->copies += 1;
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  ForgetTargetAndMask();
  return kOk;
}

Result ContextImpl::ClearDepthStencilView(DepthStencilView* view, uint32_t flags, float depth, uint8_t stencil) {
  auto* impl = static_cast<DepthStencilViewImpl*>(view);
  if (!impl) return Fail(kErrInvalidArg, "ClearDepthStencilView: null view");
  if (impl->dev != dev_) return Fail(kErrInvalidArg, "ClearDepthStencilView: the view belongs to another device");
  if (flags & ~uint32_t(kClearDepth | kClearStencil)) return Fail(kErrInvalidArg, "ClearDepthStencilView: flags 0x%x", flags);
  if (flags == 0) return kOk;
  // The clear waits for the texture's first use (see TextureImpl::clearFlags);
  // a later clear replaces the parts it fills.
  TextureImpl* tex = impl->texture.Get();
  if (flags & kClearDepth) tex->clearDepth = depth < 0 ? 0.0f : (depth > 1 ? 1.0f : depth);
  if (flags & kClearStencil) tex->clearStencil = stencil;
  tex->clearFlags |= flags;
  // A multisampled texture is cleared at once: its resolve copies what it holds.
  if (tex->msBuffer) {
    if (!dev_->MakeCurrent()) return DeviceLost();
    FinishDepthClear(tex);
  }
  return kOk;
}

void ContextImpl::FinishDepthClear(TextureImpl* tex) {
  const uint32_t flags = tex->clearFlags;
  if (flags == 0) return;
  tex->clearFlags = 0;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dev_->ScratchReadFbo());
  tex->Attach(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  if (TargetCost* cost = CountOn(tex)) {
    cost->clears += 1;
    cost->clearedPixels += uint64_t(tex->desc.width) * tex->desc.height;
  }
  const float d = tex->clearDepth;
  if (flags == (kClearDepth | kClearStencil)) glClearBufferfi(GL_DEPTH_STENCIL, 0, d, GLint(tex->clearStencil));
  else if (flags & kClearDepth) glClearBufferfv(GL_DEPTH, 0, &d);
  else {
    const GLint s = tex->clearStencil;
    glClearBufferiv(GL_STENCIL, 0, &s);
  }
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
  if (tex->msBuffer) tex->resolvePending = true;
  ForgetTargetAndMask();
}

Result ContextImpl::UpdateSubresource(Buffer* buffer, const void* data, uint32_t byteCount) {
  auto* impl = static_cast<BufferImpl*>(buffer);
  if (!impl || !data) return Fail(kErrInvalidArg, "UpdateSubresource: null buffer or data");
  if (impl->dev != dev_) return Fail(kErrInvalidArg, "UpdateSubresource: the buffer belongs to another device");
  if (impl->desc.usage != Usage::Default)
    return Fail(kErrInvalidArg, "UpdateSubresource: only default-usage buffers are updated this way");
  if (byteCount > impl->desc.byteWidth)
    return Fail(kErrInvalidArg, "UpdateSubresource: %u bytes do not fit the %u-byte buffer", byteCount,
                impl->desc.byteWidth);
  if (byteCount == 0) return kOk;
  if (!dev_->MakeCurrent()) return DeviceLost();
  glBindBuffer(GL_COPY_WRITE_BUFFER, impl->id);
  glBufferSubData(GL_COPY_WRITE_BUFFER, 0, GLsizeiptr(byteCount), data);
  return kOk;
}

namespace {
bool RectInside(const Rect& r, uint32_t w, uint32_t h) {
  return r.left >= 0 && r.top >= 0 && r.right > r.left && r.bottom > r.top && uint32_t(r.right) <= w &&
         uint32_t(r.bottom) <= h;
}
}  // namespace

Result ContextImpl::UpdateTexture(Texture2D* texture, const Rect& rect, const void* data, uint32_t rowPitch) {
  auto* impl = static_cast<TextureImpl*>(texture);
  if (!impl || !data) return Fail(kErrInvalidArg, "UpdateTexture: null texture or data");
  if (impl->dev != dev_) return Fail(kErrInvalidArg, "UpdateTexture: the texture belongs to another device");
  GLColourFormat f{};
  if (!ColourFormat(impl->desc.format, &f) || f.bytesPerTexel == 0 || impl->desc.usage == Usage::Immutable)
    return Fail(kErrInvalidArg, "UpdateTexture: only non-immutable uncompressed colour textures can be written");
  if (!RectInside(rect, impl->desc.width, impl->desc.height))
    return Fail(kErrInvalidArg, "UpdateTexture: rectangle (%d,%d)-(%d,%d) is empty or outside the %ux%u texture",
                rect.left, rect.top, rect.right, rect.bottom, impl->desc.width, impl->desc.height);
  const uint32_t w = uint32_t(rect.right - rect.left), h = uint32_t(rect.bottom - rect.top);
  const uint32_t bpp = f.bytesPerTexel;
  if (rowPitch < w * bpp || rowPitch % bpp != 0)
    return Fail(kErrInvalidArg, "UpdateTexture: row pitch %u is below %u or not a multiple of %u", rowPitch, w * bpp,
                bpp);
  if (!dev_->MakeCurrent()) return DeviceLost();
  FinishColourClear(impl);
  glBindTexture(GL_TEXTURE_2D, impl->id);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(rowPitch / bpp));
  glTexSubImage2D(GL_TEXTURE_2D, 0, rect.left, rect.top, GLsizei(w), GLsizei(h), f.format, f.type, data);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  ForgetTextureUnit0();
  return kOk;
}

void ContextImpl::ApplyBlend() {
  static const BlendDesc kDefaultBlend{};
  const BlendDesc& want = blend_ ? blend_->desc : kDefaultBlend;
  const bool factorSame = std::memcmp(applied_.blendFactor, blendFactor_, sizeof blendFactor_) == 0;
  if (applied_.blendKnown && SameBlend(applied_.blend, want) && factorSame) return;
  if (want.enable) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GLBlend(want.srcColor), GLBlend(want.dstColor), GLBlend(want.srcAlpha), GLBlend(want.dstAlpha));
    glBlendEquationSeparate(GLBlendOp(want.colorOp), GLBlendOp(want.alphaOp));
  } else {
    glDisable(GL_BLEND);
  }
  glColorMask((want.writeMask & kWriteRed) != 0, (want.writeMask & kWriteGreen) != 0,
              (want.writeMask & kWriteBlue) != 0, (want.writeMask & kWriteAlpha) != 0);
  glBlendColor(blendFactor_[0], blendFactor_[1], blendFactor_[2], blendFactor_[3]);
  applied_.blend = want;
  std::memcpy(applied_.blendFactor, blendFactor_, sizeof blendFactor_);
  applied_.blendKnown = true;
}

// Points the vertex attributes at the bound buffer as the layout says.
Result ContextImpl::ApplyVertexInput() {
  const uint64_t layoutSerial = layout_ ? layout_->serial : 0;
  const uint64_t bufferSerial = vertexBuffer_ ? vertexBuffer_->serial : 0;
  if (applied_.inputLayout == layoutSerial && applied_.inputBuffer == bufferSerial && applied_.inputStride == stride_ &&
      applied_.inputOffset == vertexOffset_)
    return kOk;
  const uint32_t count = layout_ ? uint32_t(layout_->elements.size()) : 0;
  if (count > 0) glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_->id);
  uint32_t enabled = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const InputLayoutImpl::Element& e = layout_->elements[i];
    const uintptr_t offset = uintptr_t(vertexOffset_) + e.offset;
    const void* pointer = reinterpret_cast<const void*>(offset);
    const GLuint at = e.location;
    glEnableVertexAttribArray(at);
    enabled |= 1u << at;
    switch (e.format) {
      case Format::RGBA8Unorm: glVertexAttribPointer(at, 4, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride_), pointer); break;
      case Format::RGBA8Uint: glVertexAttribIPointer(at, 4, GL_UNSIGNED_BYTE, GLsizei(stride_), pointer); break;
      case Format::Float1: glVertexAttribPointer(at, 1, GL_FLOAT, GL_FALSE, GLsizei(stride_), pointer); break;
      case Format::Float2: glVertexAttribPointer(at, 2, GL_FLOAT, GL_FALSE, GLsizei(stride_), pointer); break;
      case Format::Float3: glVertexAttribPointer(at, 3, GL_FLOAT, GL_FALSE, GLsizei(stride_), pointer); break;
      case Format::Float4: glVertexAttribPointer(at, 4, GL_FLOAT, GL_FALSE, GLsizei(stride_), pointer); break;
      default: break;  // rejected when the layout was made
    }
  }
  for (uint32_t i = 0; i < 32; ++i)
    if ((applied_.enabledAttribs & ~enabled) & (1u << i)) glDisableVertexAttribArray(i);
  applied_.enabledAttribs = enabled;
  applied_.inputLayout = layoutSerial;
  applied_.inputBuffer = bufferSerial;
  applied_.inputStride = stride_;
  applied_.inputOffset = vertexOffset_;
  return kOk;
}

Result ContextImpl::Flush() {
  if (!dev_->MakeCurrent()) return DeviceLost();
  glFlush();
  return kOk;
}

// The whole count is the count by target summed: one query for the whole
// stretch misses work on Mesa's software rasteriser once the frame has moved
// between framebuffers.
Result ContextImpl::BeginShadedPixelCount() {
  if (Result r = BeginTargetCount(&wholeCount_); Failed(r)) return r;
  wholeOpen_ = true;
  return kOk;
}

Result ContextImpl::EndShadedPixelCount(uint64_t* shaded) {
  if (!dev_->HasPipelineStatistics()) return kErrUnsupported;
  if (!wholeOpen_) return Fail(kErrInvalidArg, "EndShadedPixelCount: no count is open");
  wholeOpen_ = false;
  if (!dev_->MakeCurrent()) return DeviceLost();
  FinishCount();
  uint64_t sum = wholeCount_.others.shaded;
  for (uint32_t i = 0; i < wholeCount_.count; ++i) sum += wholeCount_.targets[i].shaded;
  if (shaded) *shaded = sum;
  return kOk;
}

Result ContextImpl::BeginTargetCount(TargetCosts* costs) {
  if (!costs) return Fail(kErrInvalidArg, "BeginTargetCount: null record");
  if (!dev_->MakeCurrent()) return DeviceLost();
  if (!dev_->HasPipelineStatistics()) return kErrUnsupported;
  if (targetCosts_) return Fail(kErrInvalidArg, "BeginTargetCount: a count is already open");
  *costs = TargetCosts{};
  targetCosts_ = costs;
  countedTexture_ = 0;
  stretches_.clear();
  return kOk;
}

Result ContextImpl::EndTargetCount() {
  if (!targetCosts_ || wholeOpen_) return Fail(kErrInvalidArg, "EndTargetCount: no count by target is open");
  if (!dev_->MakeCurrent()) return DeviceLost();
  FinishCount();
  return kOk;
}

void ContextImpl::FinishCount() {
  if (!stretches_.empty()) glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS);
  for (const auto& [query, entry] : stretches_) {
    GLuint64 count = 0;
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &count);
    entry->shaded += count;
    spareQueries_.push_back(query);
  }
  stretches_.clear();
  targetCosts_ = nullptr;
}

TargetCost* ContextImpl::CountOn(const TextureImpl* texture) {
  if (!targetCosts_ || !texture) return nullptr;
  TargetCosts& costs = *targetCosts_;
  TargetCost* entry = nullptr;
  for (uint32_t i = 0; i < costs.count && !entry; ++i)
    if (costs.targets[i].texture == texture->serial) entry = &costs.targets[i];
  if (!entry) {
    // Past the record's room every further target adds to `others`, which
    // takes the size of the first of them.
    entry = costs.count < kMaxCountedTargets ? &costs.targets[costs.count++] : &costs.others;
    if (entry->texture == 0) {
      entry->texture = texture->serial;
      entry->width = texture->desc.width;
      entry->height = texture->desc.height;
      entry->depth = texture->desc.format == Format::D24UnormS8;
      entry->backBuffer = dev_->swapChain && dev_->swapChain->backBuffer.Get() == texture;
    }
  }
  if (countedTexture_ != texture->serial) {
    if (!stretches_.empty()) glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS);
    GLuint query = 0;
    if (spareQueries_.empty()) {
      glGenQueries(1, &query);
    } else {
      query = spareQueries_.back();
      spareQueries_.pop_back();
    }
    glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS, query);
    stretches_.emplace_back(query, entry);
    countedTexture_ = texture->serial;
    entry->binds += 1;
  }
  return entry;
}

const TextureImpl* ContextImpl::DrawTexture() const {
  for (const Ref<RenderTargetViewImpl>& t : targets_)
    if (t) return t->texture.Get();
  return depthView_ ? depthView_->texture.Get() : nullptr;
}

Result ContextImpl::Draw(uint32_t vertexCount, uint32_t startVertex) {
  if (vertexCount == 0) return kOk;
  GLenum mode = GL_TRIANGLES;
  if (Result r = PrepareDraw("Draw", startVertex, uint64_t(startVertex) + vertexCount - 1, &mode); Failed(r)) return r;
  if (TargetCost* cost = CountOn(DrawTexture())) cost->draws += 1;
  glDrawArrays(mode, GLint(startVertex), GLsizei(vertexCount));
  MarkTargetsDrawn();
  return kOk;
}

Result ContextImpl::PrepareDraw(const char* what, uint64_t firstVertex, uint64_t lastVertex, GLenum* mode) {
  bool anyTarget = bool(depthView_);
  for (const auto& t : targets_) anyTarget = anyTarget || bool(t);
  if (!anyTarget) return Fail(kErrInvalidArg, "%s: no render target is bound", what);
  if (!vs_ || !ps_) return Fail(kErrInvalidArg, "%s: a vertex and a pixel shader must be bound", what);
  if (lastVertex > uint64_t(INT32_MAX))
    return Fail(kErrInvalidArg, "%s: vertices %llu..%llu are beyond what one draw can address", what,
                static_cast<unsigned long long>(firstVertex), static_cast<unsigned long long>(lastVertex));

  // Every vertex the layout reads must lie inside the buffer: reading past
  // its end is undefined in OpenGL and can crash the driver.
  const uint32_t elementCount = layout_ ? uint32_t(layout_->elements.size()) : 0;
  if (elementCount > 0) {
    if (!vertexBuffer_) return Fail(kErrInvalidArg, "%s: the input layout needs a vertex buffer", what);
    if (vertexBuffer_->mapped) return Fail(kErrInvalidArg, "%s: the vertex buffer is still mapped", what);
    if (stride_ == 0) return Fail(kErrUnsupported, "%s: a vertex stride of 0 is not supported", what);
    for (const InputLayoutImpl::Element& e : layout_->elements) {
      const uint64_t end = uint64_t(vertexOffset_) + lastVertex * stride_ + e.offset + VertexFormatSize(e.format);
      if (end > vertexBuffer_->desc.byteWidth)
        return Fail(kErrInvalidArg, "%s: element \"%s\" of vertex %llu ends at byte %llu, past the %u-byte buffer",
                    what, e.name.c_str(), static_cast<unsigned long long>(lastVertex),
                    static_cast<unsigned long long>(end), vertexBuffer_->desc.byteWidth);
    }
  }
  if (!dev_->MakeCurrent()) return DeviceLost();
  DeviceImpl::LinkedProgram* linked = dev_->Program(vs_.Get(), ps_.Get());
  if (linked == nullptr) return kErrShader;  // Program() set the link log
  const GLuint program = linked->id;

  // The viewport as GL takes it (whole pixels), doubled about its centre
  // when it can be (the guard band, see the top of this file).
  const Viewport& vp = viewport_;
  const GLint vx = GLint(vp.x), vy = GLint(vp.y);
  const GLsizei vw = GLsizei(vp.width), vh = GLsizei(vp.height);
  const bool guard = vw > 0 && vh > 0 && vw % 2 == 0 && vh % 2 == 0 && vw <= dev_->MaxViewportWidth() / 2 &&
                     vh <= dev_->MaxViewportHeight() / 2 && int64_t(vx) - vw / 2 >= dev_->ViewportBoundMin() &&
                     int64_t(vy) - vh / 2 >= dev_->ViewportBoundMin() &&
                     int64_t(vx) + vw + vw / 2 <= dev_->ViewportBoundMax() &&
                     int64_t(vy) + vh + vh / 2 <= dev_->ViewportBoundMax();

  // Waiting clears go first: of the colour targets, of the depth view when
  // the draw uses it, of a texture the draw samples.
  for (const Ref<RenderTargetViewImpl>& t : targets_)
    if (t) FinishColourClear(t->texture.Get());
  if (depthView_ && DepthViewNeeded()) FinishDepthClear(depthView_->texture.Get());
  for (const Ref<TextureImpl>& t : textures_)
    if (t) FinishClears(t.Get());
  ApplyTargets();
  ApplyDepthStencil();
  ApplyRasterizer(guard ? &vp : nullptr);
  ApplyResources();
  if (!applied_.viewportKnown || applied_.viewportGuard != guard ||
      std::memcmp(&applied_.viewport, &vp, sizeof vp) != 0) {
    if (guard) glViewport(vx - vw / 2, vy - vh / 2, 2 * vw, 2 * vh);
    else glViewport(vx, vy, vw, vh);
    glDepthRange(vp.minDepth, vp.maxDepth);
    applied_.viewport = vp;
    applied_.viewportGuard = guard;
    applied_.viewportKnown = true;
  }
  ApplyBlend();
  if (applied_.program != program) {
    glUseProgram(program);
    applied_.program = program;
  }
  const float guardScale = guard ? 0.5f : 1.0f;
  if (linked->guardLocation >= 0 && linked->guardScale != guardScale) {
    glUniform2f(linked->guardLocation, guardScale, guardScale);
    linked->guardScale = guardScale;
  }
  if (Result r = ApplyVertexInput(); Failed(r)) return r;

  switch (topology_) {
    case Topology::TriangleList: *mode = GL_TRIANGLES; break;
    case Topology::TriangleStrip: *mode = GL_TRIANGLE_STRIP; break;
    case Topology::PointList: *mode = GL_POINTS; break;
    case Topology::LineList: *mode = GL_LINES; break;
    case Topology::LineStrip: *mode = GL_LINE_STRIP; break;
  }
  return kOk;
}

// Draws and clears leave a multisampled target's texture behind its image.
void ContextImpl::MarkTargetsDrawn() {
  for (const Ref<RenderTargetViewImpl>& t : targets_)
    if (t && t->texture->msBuffer) t->texture->resolvePending = true;
  if (depthView_ && depthView_->texture->msBuffer) depthView_->texture->resolvePending = true;
}

// Whether draws need the bound depth-stencil view attached. While the
// depth-stencil state enables neither the depth nor the stencil stage, the
// view cannot change what a draw does, and leaving it off lets Mesa's
// software rasteriser draw screen-aligned quads as rectangles (see
// StoredAsBgra). It stays on when it is the only target (a framebuffer needs
// an attachment) and when it is smaller than a colour target, because the
// smallest attachment bounds where GL draws.
bool ContextImpl::DepthViewNeeded() const {
  if (!depthView_) return false;
  static const DepthStencilDesc kDefault{};
  const DepthStencilDesc& d = depthState_ ? depthState_->desc : kDefault;
  if (d.depthEnable || d.stencilEnable) return true;
  const Texture2DDesc& depth = depthView_->texture->desc;
  bool anyColour = false;
  for (const Ref<RenderTargetViewImpl>& t : targets_) {
    if (!t) continue;
    anyColour = true;
    if (depth.width < t->texture->desc.width || depth.height < t->texture->desc.height) return true;
  }
  return !anyColour;
}

// Points the draw framebuffer's attachments at the bound views.
void ContextImpl::ApplyTargets() {
  uint64_t want[kMaxRenderTargets];
  for (uint32_t i = 0; i < kMaxRenderTargets; ++i) want[i] = targets_[i] ? targets_[i]->serial : 0;
  const bool attachDepth = DepthViewNeeded();
  const uint64_t wantDepth = attachDepth ? depthView_->serial : 0;
  if (applied_.targetsKnown && std::memcmp(want, applied_.targets, sizeof want) == 0 && wantDepth == applied_.depthView)
    return;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dev_->DrawFbo());
  GLenum drawBuffers[kMaxRenderTargets];
  for (uint32_t i = 0; i < kMaxRenderTargets; ++i) {
    // Detach both kinds first; then the view's own attachment.
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_RENDERBUFFER, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
    if (targets_[i]) targets_[i]->texture->Attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i);
    drawBuffers[i] = targets_[i] ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
  }
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
  if (attachDepth) depthView_->texture->Attach(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT);
  glDrawBuffers(GLsizei(kMaxRenderTargets), drawBuffers);
  std::memcpy(applied_.targets, want, sizeof want);
  applied_.depthView = wantDepth;
  applied_.targetsKnown = true;
}

void ContextImpl::ApplyDepthStencil() {
  const uint64_t serial = depthState_ ? depthState_->serial : 0;
  if (applied_.depthKnown && applied_.depthState == serial && applied_.stencilRef == stencilRef_) return;
  static const DepthStencilDesc kDefault{};
  const DepthStencilDesc& d = depthState_ ? depthState_->desc : kDefault;
  if (d.depthEnable) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GLCompare(d.depthFunc));
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  // GL writes no depth while its depth test is off, which matches a disabled
  // depth stage.
  glDepthMask(d.depthWrite ? GL_TRUE : GL_FALSE);
  if (d.stencilEnable) {
    glEnable(GL_STENCIL_TEST);
    // glFrontFace already names the caller's front faces as GL's front.
    const StencilFaceDesc* faces[2] = {&d.front, &d.back};
    const GLenum glFaces[2] = {GL_FRONT, GL_BACK};
    for (int i = 0; i < 2; ++i) {
      glStencilFuncSeparate(glFaces[i], GLCompare(faces[i]->func), GLint(stencilRef_ & 0xFF), d.stencilReadMask);
      glStencilOpSeparate(glFaces[i], GLStencilOp(faces[i]->fail), GLStencilOp(faces[i]->depthFail),
                          GLStencilOp(faces[i]->pass));
    }
    glStencilMask(d.stencilWriteMask);
  } else {
    glDisable(GL_STENCIL_TEST);
  }
  applied_.depthState = serial;
  applied_.stencilRef = stencilRef_;
  applied_.depthKnown = true;
}

void ContextImpl::ApplyRasterizer(const Viewport* guardViewport) {
  const uint64_t serial = raster_ ? raster_->serial : 0;
  static const RasterizerDesc kDefault{};
  const RasterizerDesc& r = raster_ ? raster_->desc : kDefault;
  if (!applied_.rasterKnown || applied_.raster != serial) {
    glPolygonMode(GL_FRONT_AND_BACK, r.fill == FillMode::Wireframe ? GL_LINE : GL_FILL);
    if (r.cull == CullMode::None) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(r.cull == CullMode::Front ? GL_FRONT : GL_BACK);
    }
    // Mirrored by the flip: a clockwise front face is GL's counter-clockwise.
    glFrontFace(r.frontCounterClockwise ? GL_CW : GL_CCW);
    if (r.depthClip) glDisable(GL_DEPTH_CLAMP);
    else glEnable(GL_DEPTH_CLAMP);
    applied_.raster = serial;
    applied_.rasterKnown = true;
  }
  // The scissor rectangle GL needs: the caller's (when on), cut to the
  // caller's viewport while GL's viewport is the wider guard band.
  bool enable = r.scissorEnable;
  Rect want = enable ? scissor_ : Rect{};
  if (guardViewport != nullptr) {
    const int32_t left = int32_t(guardViewport->x), top = int32_t(guardViewport->y);
    const Rect port{left, top, left + int32_t(guardViewport->width), top + int32_t(guardViewport->height)};
    if (enable) {
      want.left = std::max(want.left, port.left);
      want.top = std::max(want.top, port.top);
      want.right = std::min(want.right, port.right);
      want.bottom = std::min(want.bottom, port.bottom);
    } else {
      want = port;
    }
    enable = true;
  }
  if (!applied_.scissorKnown || applied_.scissorEnable != enable ||
      (enable && std::memcmp(&applied_.scissor, &want, sizeof want) != 0)) {
    if (enable) {
      glEnable(GL_SCISSOR_TEST);
      const GLsizei w = want.right > want.left ? want.right - want.left : 0;
      const GLsizei h = want.bottom > want.top ? want.bottom - want.top : 0;
      glScissor(want.left, want.top, w, h);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    applied_.scissorEnable = enable;
    applied_.scissor = want;
    applied_.scissorKnown = true;
  }
}

// Textures, samplers and constant buffers.
void ContextImpl::Resolve(TextureImpl* tex) {
  if (!tex || !tex->resolvePending) return;
  tex->resolvePending = false;
  const GLint w = GLint(tex->desc.width), h = GLint(tex->desc.height);
  const bool depth = tex->desc.format == Format::D24UnormS8;
  const GLenum attachment = depth ? GL_DEPTH_STENCIL_ATTACHMENT : GL_COLOR_ATTACHMENT0;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, dev_->ScratchReadFbo());
  glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, attachment, GL_RENDERBUFFER, tex->msBuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dev_->ResolveFbo());
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, tex->id, 0);
  if (!depth) {
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    const GLenum draw = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &draw);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
  glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
  ForgetTargetAndMask();
}

void ContextImpl::ApplyResources() {
  for (const Ref<TextureImpl>& t : textures_)
    if (t && t->resolvePending) Resolve(t.Get());
  bool unitMoved = false;
  for (uint32_t i = 0; i < kMaxTextureSlots; ++i) {
    const uint64_t tex = textures_[i] ? textures_[i]->serial : 0;
    if (applied_.textures[i] != tex) {
      glActiveTexture(GL_TEXTURE0 + i);
      glBindTexture(GL_TEXTURE_2D, textures_[i] ? textures_[i]->id : 0);
      applied_.textures[i] = tex;
      unitMoved = unitMoved || i != 0;
    }
    // The shadow names the sampler and which of its two GL objects is bound.
    const bool levelZero = textures_[i] && textures_[i]->desc.mipLevels == 1;
    const uint64_t smp = samplers_[i] ? samplers_[i]->serial * 2 + (levelZero ? 1 : 0) : 0;
    if (applied_.samplers[i] != smp) {
      const SamplerStateImpl* sampler = samplers_[i].Get();
      glBindSampler(i, sampler ? (levelZero ? sampler->levelZeroId : sampler->id) : dev_->DefaultSampler());
      applied_.samplers[i] = smp;
    }
  }
  if (unitMoved) glActiveTexture(GL_TEXTURE0);  // other texture calls of the layer use unit 0
  for (uint32_t i = 0; i < 2 * kMaxConstantBufferSlots; ++i) {
    const Ref<BufferImpl>& b = i < kMaxConstantBufferSlots ? vsBuffers_[i] : psBuffers_[i - kMaxConstantBufferSlots];
    const uint64_t serial = b ? b->serial : 0;
    if (applied_.buffers[i] == serial) continue;
    glBindBufferBase(GL_UNIFORM_BUFFER, i, b ? b->id : 0);
    applied_.buffers[i] = serial;
  }
}

Result ContextImpl::Map(Buffer* buffer, MapMode mode, MappedSubresource* out) {
  auto* impl = static_cast<BufferImpl*>(buffer);
  if (!impl || !out) return Fail(kErrInvalidArg, "Map: null buffer or output");
  *out = MappedSubresource{};
  if (impl->dev != dev_) return Fail(kErrInvalidArg, "Map: the buffer belongs to another device");
  if (impl->desc.usage != Usage::Dynamic) return Fail(kErrInvalidArg, "Map: only dynamic buffers can be mapped");
  if (impl->mapped) return Fail(kErrInvalidArg, "Map: the buffer is already mapped");
  if (mode != MapMode::WriteDiscard && mode != MapMode::WriteNoOverwrite)
    return Fail(kErrInvalidArg, "Map: unknown map mode %u", unsigned(mode));
  if (!dev_->MakeCurrent()) return DeviceLost();
  const GLbitfield access =
      GL_MAP_WRITE_BIT | (mode == MapMode::WriteDiscard ? GL_MAP_INVALIDATE_BUFFER_BIT : GL_MAP_UNSYNCHRONIZED_BIT);
  DrainGLErrors();
  glBindBuffer(GL_ARRAY_BUFFER, impl->id);
  void* p = glMapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(impl->desc.byteWidth), access);
  if (!p) {
    GLenum err = glGetError();
    if (err == GL_OUT_OF_MEMORY) return Fail(kErrOutOfMemory, "Map: out of memory");
    return Fail(kErrFail, "Map: glMapBufferRange failed (GL error 0x%x)", unsigned(err));
  }
  impl->mapped = true;
  out->data = p;
  out->rowPitch = impl->desc.byteWidth;
  return kOk;
}

Result ContextImpl::Unmap(Buffer* buffer) {
  auto* impl = static_cast<BufferImpl*>(buffer);
  if (!impl) return Fail(kErrInvalidArg, "Unmap: null buffer");
  if (impl->dev != dev_) return Fail(kErrInvalidArg, "Unmap: the buffer belongs to another device");
  if (!impl->mapped) return Fail(kErrInvalidArg, "Unmap: the buffer is not mapped");
  if (!dev_->MakeCurrent()) return DeviceLost();
  glBindBuffer(GL_ARRAY_BUFFER, impl->id);
  const GLboolean intact = glUnmapBuffer(GL_ARRAY_BUFFER);
  impl->mapped = false;
  if (!intact) return Fail(kErrFail, "Unmap: the buffer's contents were lost while mapped; write them again");
  return kOk;
}

Result ContextImpl::ReadPixels(Texture2D* texture, void* dst, uint32_t dstRowPitch) {
  auto* impl = static_cast<TextureImpl*>(texture);
  if (!impl || !dst) return Fail(kErrInvalidArg, "ReadPixels: null texture or destination");
  Rect all;
  all.right = int32_t(impl->desc.width);
  all.bottom = int32_t(impl->desc.height);
  return ReadRect(impl, all, dst, dstRowPitch);
}

Result ContextImpl::ReadPixelsRect(Texture2D* texture, const Rect& rect, void* dst, uint32_t dstRowPitch) {
  auto* impl = static_cast<TextureImpl*>(texture);
  if (!impl || !dst) return Fail(kErrInvalidArg, "ReadPixelsRect: null texture or destination");
  if (!RectInside(rect, impl->desc.width, impl->desc.height))
    return Fail(kErrInvalidArg, "ReadPixelsRect: rectangle (%d,%d)-(%d,%d) is empty or outside the %ux%u texture",
                rect.left, rect.top, rect.right, rect.bottom, impl->desc.width, impl->desc.height);
  return ReadRect(impl, rect, dst, dstRowPitch);
}

Result ContextImpl::ReadTexels(Texture2D* texture, const Rect& rect, void* dst, uint32_t dstRowPitch) {
  auto* impl = static_cast<TextureImpl*>(texture);
  if (!impl || !dst) return Fail(kErrInvalidArg, "ReadTexels: null texture or destination");
  if (impl->dev != dev_) return Fail(kErrInvalidArg, "ReadTexels: the texture belongs to another device");
  GLColourFormat f{};
  if (!ColourFormat(impl->desc.format, &f) || f.bytesPerTexel == 0)
    return Fail(kErrInvalidArg, "ReadTexels: only uncompressed colour textures are read as texels");
  if (!RectInside(rect, impl->desc.width, impl->desc.height))
    return Fail(kErrInvalidArg, "ReadTexels: rectangle (%d,%d)-(%d,%d) is empty or outside the %ux%u texture",
                rect.left, rect.top, rect.right, rect.bottom, impl->desc.width, impl->desc.height);
  const uint32_t w = uint32_t(rect.right - rect.left), h = uint32_t(rect.bottom - rect.top);
  const uint32_t bpp = f.bytesPerTexel;
  if (uint64_t(dstRowPitch) < uint64_t(w) * bpp || dstRowPitch % bpp != 0)
    return Fail(kErrInvalidArg, "ReadTexels: row pitch %u is below %llu or not a multiple of %u", dstRowPitch,
                static_cast<unsigned long long>(uint64_t(w) * bpp), bpp);
  if (!dev_->MakeCurrent()) return DeviceLost();
  FinishColourClear(impl);
  Resolve(impl);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, dev_->ScratchReadFbo());
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, impl->id, 0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // Row 0 of the framebuffer is the top row (see the top of this file).
  glPixelStorei(GL_PACK_ROW_LENGTH, GLint(dstRowPitch / bpp));
  glReadPixels(rect.left, rect.top, GLsizei(w), GLsizei(h), f.format, f.type, dst);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  return kOk;
}

Result ContextImpl::ReadRect(TextureImpl* impl, const Rect& r, void* dst, uint32_t dstRowPitch) {
  if (impl->dev != dev_) return Fail(kErrInvalidArg, "ReadPixels: the texture belongs to another device");
  if (impl->desc.format == Format::D24UnormS8)
    return Fail(kErrInvalidArg, "ReadPixels: a depth-stencil texture is read with ReadDepthStencil");
  const uint32_t w = uint32_t(r.right - r.left), h = uint32_t(r.bottom - r.top);
  const size_t rowBytes = size_t(w) * 4;
  if (dstRowPitch < rowBytes)
    return Fail(kErrInvalidArg, "ReadPixels: row pitch %u is less than %zu", dstRowPitch, rowBytes);
  if (!dev_->MakeCurrent()) return DeviceLost();
  FinishColourClear(impl);
  Resolve(impl);

  glBindFramebuffer(GL_READ_FRAMEBUFFER, dev_->ScratchReadFbo());
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, impl->id, 0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // Row 0 of the framebuffer is the top row (see the top of this file), so
  // the rows come out top first as they are.
  if (dstRowPitch == rowBytes) {
    glReadPixels(r.left, r.top, GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, dst);
  } else {
    std::vector<uint8_t> rows(rowBytes * h);
    glReadPixels(r.left, r.top, GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    for (uint32_t y = 0; y < h; ++y)
      std::memcpy(static_cast<uint8_t*>(dst) + size_t(y) * dstRowPitch, rows.data() + y * rowBytes, rowBytes);
  }
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  return kOk;
}

Result ContextImpl::UpdateTextureLevel(Texture2D* texture, uint32_t level, const void* data, size_t byteCount) {
  auto* impl = static_cast<TextureImpl*>(texture);
  if (!impl || !data) return Fail(kErrInvalidArg, "UpdateTextureLevel: null texture or data");
  if (impl->dev != dev_) return Fail(kErrInvalidArg, "UpdateTextureLevel: the texture belongs to another device");
  GLColourFormat f{};
  if (!ColourFormat(impl->desc.format, &f) || impl->desc.usage == Usage::Immutable)
    return Fail(kErrInvalidArg, "UpdateTextureLevel: only non-immutable colour textures can be written");
  if (level >= impl->desc.mipLevels)
    return Fail(kErrInvalidArg, "UpdateTextureLevel: level %u of a texture with %u levels", level,
                impl->desc.mipLevels);
  const uint32_t w = impl->desc.width >> level ? impl->desc.width >> level : 1;
  const uint32_t h = impl->desc.height >> level ? impl->desc.height >> level : 1;
  const size_t want = LevelBytes(impl->desc.format, w, h);
  if (byteCount != want)
    return Fail(kErrInvalidArg, "UpdateTextureLevel: level %u (%ux%u) takes %zu bytes, not %zu", level, w, h, want,
                byteCount);
  if (!dev_->MakeCurrent()) return DeviceLost();
  FinishColourClear(impl);
  DrainGLErrors();
  glBindTexture(GL_TEXTURE_2D, impl->id);
  if (f.bytesPerTexel == 0)
    glCompressedTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(w), GLsizei(h), GLenum(f.internalFormat),
                              GLsizei(byteCount), data);
  else
    glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(w), GLsizei(h), f.format, f.type, data);
  glBindTexture(GL_TEXTURE_2D, 0);
  ForgetTextureUnit0();
  if (GLenum err = glGetError(); err != GL_NO_ERROR)
    return Fail(kErrFail, "UpdateTextureLevel: the upload failed (GL error 0x%x)", unsigned(err));
  return kOk;
}

Result ContextImpl::ReadTextureLevel(Texture2D* texture, uint32_t level, void* dst) {
  auto* impl = static_cast<TextureImpl*>(texture);
  if (!impl || !dst) return Fail(kErrInvalidArg, "ReadTextureLevel: null texture or destination");
  if (impl->dev != dev_) return Fail(kErrInvalidArg, "ReadTextureLevel: the texture belongs to another device");
  if (impl->desc.format == Format::D24UnormS8)
    return Fail(kErrInvalidArg, "ReadTextureLevel: a depth-stencil texture is read with ReadDepthStencil");
  if (level >= impl->desc.mipLevels)
    return Fail(kErrInvalidArg, "ReadTextureLevel: level %u of a texture with %u levels", level,
                impl->desc.mipLevels);
  if (!dev_->MakeCurrent()) return DeviceLost();
  FinishColourClear(impl);
  Resolve(impl);
  glBindTexture(GL_TEXTURE_2D, impl->id);
  // Row 0 in memory is the top row (see the top of this file).
  glGetTexImage(GL_TEXTURE_2D, GLint(level), GL_RGBA, GL_UNSIGNED_BYTE, dst);
  glBindTexture(GL_TEXTURE_2D, 0);
  ForgetTextureUnit0();
  return kOk;
}

Result ContextImpl::ReadDepthStencil(Texture2D* texture, uint32_t* dst) {
  auto* impl = static_cast<TextureImpl*>(texture);
  if (!impl || !dst) return Fail(kErrInvalidArg, "ReadDepthStencil: null texture or destination");
  if (impl->dev != dev_) return Fail(kErrInvalidArg, "ReadDepthStencil: the texture belongs to another device");
  if (impl->desc.format != Format::D24UnormS8)
    return Fail(kErrInvalidArg, "ReadDepthStencil: the texture is not a depth-stencil texture");
  if (impl->msBuffer)
    return Fail(kErrUnsupported, "ReadDepthStencil: a multisampled depth-stencil texture cannot be read or written");
  if (!dev_->MakeCurrent()) return DeviceLost();
  FinishDepthClear(impl);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, dev_->ScratchReadFbo());
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, impl->id, 0);
  const uint32_t w = impl->desc.width, h = impl->desc.height;
  glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, dst);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
  // GL packs depth in the top 24 bits and stencil in the low 8.
  for (size_t i = 0, n = size_t(w) * h; i < n; ++i) dst[i] = (dst[i] >> 8) | (dst[i] << 24);
  return kOk;
}

Result ContextImpl::WriteDepthStencil(Texture2D* texture, const uint32_t* src) {
  auto* impl = static_cast<TextureImpl*>(texture);
  if (!impl || !src) return Fail(kErrInvalidArg, "WriteDepthStencil: null texture or source");
  if (impl->dev != dev_) return Fail(kErrInvalidArg, "WriteDepthStencil: the texture belongs to another device");
  if (impl->desc.format != Format::D24UnormS8)
    return Fail(kErrInvalidArg, "WriteDepthStencil: the texture is not a depth-stencil texture");
  if (impl->msBuffer)
    return Fail(kErrUnsupported, "WriteDepthStencil: a multisampled depth-stencil texture cannot be read or written");
  if (!dev_->MakeCurrent()) return DeviceLost();
  // Every texel's depth and stencil are written: a waiting clear has nothing left to fill.
  impl->clearFlags = 0;
  const size_t n = size_t(impl->desc.width) * impl->desc.height;
  std::vector<uint32_t> packed(n);
  for (size_t i = 0; i < n; ++i) packed[i] = (src[i] << 8) | (src[i] >> 24);
  glBindTexture(GL_TEXTURE_2D, impl->id);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(impl->desc.width), GLsizei(impl->desc.height), GL_DEPTH_STENCIL,
                  GL_UNSIGNED_INT_24_8, packed.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  ForgetTextureUnit0();
  return kOk;
}

// ---------------------------------------------------------------------------
// Device

DeviceImpl::~DeviceImpl() {
  if (MakeCurrent()) {
    for (auto& entry : programs_)
      if (entry.second.id) glDeleteProgram(entry.second.id);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (readFbo_) glDeleteFramebuffers(1, &readFbo_);
    if (drawFbo_) glDeleteFramebuffers(1, &drawFbo_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    if (defaultSampler_) glDeleteSamplers(1, &defaultSampler_);
  }
  host_->ReleaseCurrent();
  if (t_currentDevice == this) t_currentDevice = nullptr;
  --g_LiveDevices;
}

// GL version the layer is written against.
constexpr GLint kMinGLMajor = 3;
constexpr GLint kMinGLMinor = 3;

Result DeviceImpl::InitGL() {
  t_currentDevice = this;  // the host left its context current
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  if (major < kMinGLMajor || (major == kMinGLMajor && minor < kMinGLMinor))
    return Fail(kErrUnsupported, "OpenGL %d.%d is older than the %d.%d the device needs", major, minor, kMinGLMajor,
                kMinGLMinor);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
  if (const GLubyte* renderer = glGetString(GL_RENDERER)) adapterDescription_ = reinterpret_cast<const char*>(renderer);
  glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxVertexAttribs_);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport_);
  // GL 4.1 names the range a viewport's corners may lie in; before it, the
  // least that version guarantees (twice the largest size either way).
  DrainGLErrors();
  glGetIntegerv(GL_VIEWPORT_BOUNDS_RANGE, viewportBounds_);
  if (glGetError() != GL_NO_ERROR || viewportBounds_[1] <= viewportBounds_[0]) {
    viewportBounds_[0] = -2 * std::max(maxViewport_[0], maxViewport_[1]);
    viewportBounds_[1] = 2 * std::max(maxViewport_[0], maxViewport_[1]) - 1;
  }

  // A core context draws nothing without a vertex array object; the layer
  // keeps one bound for its whole life.
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenFramebuffers(1, &readFbo_);
  glGenFramebuffers(1, &drawFbo_);
  glGenFramebuffers(1, &resolveFbo_);
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
  if (maxSamples_ < 1) maxSamples_ = 1;
  // A slot with no sampler state samples linear and clamped.
  glGenSamplers(1, &defaultSampler_);
  glSamplerParameteri(defaultSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(defaultSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(defaultSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(defaultSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  GLint extensions = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
  for (GLint i = 0; i < extensions; ++i) {
    const char* ext = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
    if (ext && (std::strcmp(ext, "GL_EXT_texture_filter_anisotropic") == 0 ||
                std::strcmp(ext, "GL_ARB_texture_filter_anisotropic") == 0))
      hasAnisotropy_ = true;
    if (ext && std::strcmp(ext, "GL_EXT_texture_compression_s3tc") == 0) hasS3tc_ = true;
    if (ext && std::strcmp(ext, "GL_ARB_texture_compression_bptc") == 0) hasBptc_ = true;
    if (ext && std::strcmp(ext, "GL_KHR_texture_compression_astc_ldr") == 0) hasAstc_ = true;
    if (ext && std::strcmp(ext, "GL_ARB_pipeline_statistics_query") == 0) hasPipelineStatistics_ = true;
  }
  // Rows are tightly packed in every upload and read-back.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The device the graphics code expects does not dither.
  glDisable(GL_DITHER);
  if (glGetError() != GL_NO_ERROR) return Fail(kErrFail, "OpenGL set-up failed");
  return kOk;
}

DeviceImpl::LinkedProgram* DeviceImpl::Program(VertexShaderImpl* vs, PixelShaderImpl* ps) {
  const auto key = std::make_pair(vs->serial, ps->serial);
  auto it = programs_.find(key);
  if (it == programs_.end()) {
    LinkedProgram linked;
    GLuint id = glCreateProgram();
    glAttachShader(id, vs->id);
    glAttachShader(id, ps->id);
    glLinkProgram(id);
    glDetachShader(id, vs->id);
    glDetachShader(id, ps->id);
    GLint ok = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) {
      linked.id = id;
      BindProgramSlots(id);
      linked.guardLocation = glGetUniformLocation(id, "dev_GuardScale");
      context_.ProgramUnbound();
    } else {
      GLint logLength = 0;
      glGetProgramiv(id, GL_INFO_LOG_LENGTH, &logLength);
      std::string log(size_t(logLength > 0 ? logLength : 0), '\0');
      if (logLength > 0) glGetProgramInfoLog(id, logLength, nullptr, log.data());
      while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
      linked.error = "Draw: the vertex and pixel shaders did not link:\n" + log;
      glDeleteProgram(id);
    }
    it = programs_.emplace(key, std::move(linked)).first;
  }
  // A pair that failed once keeps failing without linking again.
  if (it->second.id == 0) {
    FailText(kErrShader, it->second.error);
    return nullptr;
  }
  return &it->second;
}

void DeviceImpl::ForgetShader(uint64_t serial) {
  const bool current = MakeCurrent();
  for (auto it = programs_.begin(); it != programs_.end();) {
    if (it->first.first == serial || it->first.second == serial) {
      if (it->second.id) {
        context_.ForgetProgram(it->second.id);
        if (current) glDeleteProgram(it->second.id);
      }
      it = programs_.erase(it);
    } else {
      ++it;
    }
  }
}

namespace {

// How a colour texture format is stored and uploaded on GL.

}  // namespace

Result DeviceImpl::CreateTexture2D(const Texture2DDesc& desc, const SubresourceData* initial, Texture2D** out) {
  if (!out) return Fail(kErrInvalidArg, "CreateTexture2D: null output");
  *out = nullptr;
  const bool depth = desc.format == Format::D24UnormS8;
  GLColourFormat colour{};
  if (!depth && !ColourFormat(desc.format, &colour))
    return Fail(kErrUnsupported, "CreateTexture2D: format %u is not a texture format this device has",
                unsigned(desc.format));
  if (depth && ((desc.bindFlags & ~uint32_t(kBindShaderResource)) != kBindDepthStencil || desc.usage != Usage::Default))
    return Fail(kErrInvalidArg,
                "CreateTexture2D: a depth-stencil texture is bound as a depth-stencil target, and as a shader "
                "resource at most");
  if (!depth && (desc.bindFlags & kBindDepthStencil))
    return Fail(kErrInvalidArg, "CreateTexture2D: only a D24UnormS8 texture can be a depth-stencil target");
  if (depth && initial) return Fail(kErrInvalidArg, "CreateTexture2D: a depth-stencil texture takes no initial data");
  if (desc.width == 0 || desc.height == 0 || desc.width > uint32_t(maxTextureSize_) ||
      desc.height > uint32_t(maxTextureSize_))
    return Fail(kErrInvalidArg, "CreateTexture2D: size %ux%u is outside 1..%d", desc.width, desc.height,
                maxTextureSize_);
  if (desc.bindFlags & ~uint32_t(kBindRenderTarget | kBindShaderResource | kBindDepthStencil))
    return Fail(kErrInvalidArg, "CreateTexture2D: bind flags 0x%x do not apply to textures", desc.bindFlags);
  if (desc.usage == Usage::Dynamic) return Fail(kErrUnsupported, "CreateTexture2D: dynamic textures are not supported yet");
  if (desc.usage != Usage::Default && desc.usage != Usage::Immutable)
    return Fail(kErrInvalidArg, "CreateTexture2D: unknown usage %u", unsigned(desc.usage));
  if (desc.usage == Usage::Immutable && (desc.bindFlags & kBindRenderTarget))
    return Fail(kErrInvalidArg, "CreateTexture2D: an immutable texture cannot be a render target");
  const size_t rowBytes = size_t(desc.width) * colour.bytesPerTexel;
  if (initial && (!initial->data || initial->rowPitch < rowBytes))
    return Fail(kErrInvalidArg, "CreateTexture2D: initial data is null or its row pitch %u is less than %zu",
                initial->rowPitch, rowBytes);
  if (desc.usage == Usage::Immutable && !initial)
    return Fail(kErrInvalidArg, "CreateTexture2D: an immutable texture needs initial data");
  const bool compressed = BlockBytes(desc.format) != 0;
  if (compressed && !FormatSupported(desc.format))
    return Fail(kErrUnsupported, "CreateTexture2D: the driver does not offer this block compression");
  if (desc.mipLevels == 0 || desc.mipLevels > FullMipCount(desc.width, desc.height))
    return Fail(kErrInvalidArg, "CreateTexture2D: %u mip levels do not fit a %ux%u texture", desc.mipLevels,
                desc.width, desc.height);
  if ((compressed || desc.mipLevels > 1) && (desc.bindFlags & (kBindRenderTarget | kBindDepthStencil)))
    return Fail(kErrInvalidArg, "CreateTexture2D: block-compressed and mipmapped textures are sampled only");
  const bool multisampled = desc.sampleCount > 1;
  if (desc.sampleCount == 0 || desc.sampleCount > uint32_t(maxSamples_))
    return Fail(kErrUnsupported, "CreateTexture2D: %u samples; this device offers 1..%d", desc.sampleCount,
                maxSamples_);
  if (multisampled && !(desc.bindFlags & (kBindRenderTarget | kBindDepthStencil)))
    return Fail(kErrInvalidArg, "CreateTexture2D: only render targets and depth-stencil textures are multisampled");
  if (!MakeCurrent()) return DeviceLost();

  DrainGLErrors();
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(desc.mipLevels - 1));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  const void* pixels = nullptr;
  std::vector<uint8_t> packed;
  if (compressed) {
    // Level 0 holds the given blocks (rows of blocks rowPitch apart) or zero
    // blocks (transparent black in the BC formats).
    const uint32_t blockRows = (desc.height + BlockHeight(desc.format) - 1) / BlockHeight(desc.format);
    const size_t blockRowBytes = LevelBytes(desc.format, desc.width, 1);
    packed.assign(blockRowBytes * blockRows, 0);
    if (initial) {
      if (!initial->data || initial->rowPitch < blockRowBytes) {
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &id);
        context_.ForgetTextureUnit0();
        return Fail(kErrInvalidArg, "CreateTexture2D: block rows of %u bytes need a row pitch of at least %zu",
                    initial->rowPitch, blockRowBytes);
      }
      for (uint32_t y = 0; y < blockRows; ++y)
        std::memcpy(packed.data() + y * blockRowBytes,
                    static_cast<const uint8_t*>(initial->data) + size_t(y) * initial->rowPitch, blockRowBytes);
    }
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GLenum(colour.internalFormat), GLsizei(desc.width),
                           GLsizei(desc.height), 0, GLsizei(packed.size()), packed.data());
  } else if (initial) {
    // Rows go in top first: GL's first row is row 0, our top row.
    if (initial->rowPitch == rowBytes) {
      pixels = initial->data;
    } else {
      packed.resize(rowBytes * desc.height);
      for (uint32_t y = 0; y < desc.height; ++y)
        std::memcpy(packed.data() + y * rowBytes, static_cast<const uint8_t*>(initial->data) + size_t(y) * initial->rowPitch,
                    rowBytes);
      pixels = packed.data();
    }
  }
  if (depth) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, GLsizei(desc.width), GLsizei(desc.height), 0,
                 GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, nullptr);
  } else if (StoredAsBgra(desc)) {
    // Unsized RGBA storage with BGRA texel order (see StoredAsBgra); the
    // caller's texels, in RGBA order, go in afterwards.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(desc.width), GLsizei(desc.height), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 nullptr);
    if (pixels)
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(desc.width), GLsizei(desc.height), colour.format, colour.type,
                      pixels);
  } else if (!compressed) {
    glTexImage2D(GL_TEXTURE_2D, 0, colour.internalFormat, GLsizei(desc.width), GLsizei(desc.height), 0, colour.format,
                 colour.type, pixels);
  }
  // Further levels start as zeros (transparent black) until they are written.
  for (uint32_t level = 1; level < desc.mipLevels; ++level) {
    const uint32_t lw = desc.width >> level ? desc.width >> level : 1;
    const uint32_t lh = desc.height >> level ? desc.height >> level : 1;
    const std::vector<uint8_t> zeros(LevelBytes(desc.format, lw, lh), 0);
    if (compressed)
      glCompressedTexImage2D(GL_TEXTURE_2D, GLint(level), GLenum(colour.internalFormat), GLsizei(lw), GLsizei(lh), 0,
                             GLsizei(zeros.size()), zeros.data());
    else
      glTexImage2D(GL_TEXTURE_2D, GLint(level), colour.internalFormat, GLsizei(lw), GLsizei(lh), 0, colour.format,
                   colour.type, zeros.data());
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  context_.ForgetTextureUnit0();
  if (GLenum err = glGetError(); err != GL_NO_ERROR) {
    glDeleteTextures(1, &id);
    if (err == GL_OUT_OF_MEMORY)
      return Fail(kErrOutOfMemory, "CreateTexture2D: out of memory for %ux%u", desc.width, desc.height);
    return Fail(kErrFail, "CreateTexture2D: glTexImage2D failed (GL error 0x%x)", unsigned(err));
  }
  // The multisampled image drawing goes into; the texture takes it at each resolve.
  GLuint msBuffer = 0;
  if (multisampled) {
    glGenRenderbuffers(1, &msBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, msBuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, GLsizei(desc.sampleCount),
                                     depth ? GL_DEPTH24_STENCIL8 : GLenum(colour.internalFormat), GLsizei(desc.width),
                                     GLsizei(desc.height));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (GLenum err = glGetError(); err != GL_NO_ERROR) {
      glDeleteRenderbuffers(1, &msBuffer);
      glDeleteTextures(1, &id);
      return Fail(kErrFail, "CreateTexture2D: the %u-sample image failed (GL error 0x%x)", desc.sampleCount,
                  unsigned(err));
    }
  }
  if (!initial && !compressed) {
    // GL leaves new storage undefined; start from transparent black (depth
    // 1, stencil 0) so nothing depends on what the driver had lying around.
    static const float kZero[4] = {0, 0, 0, 0};
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, readFbo_);
    glDisable(GL_SCISSOR_TEST);
    if (depth) {
      glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, id, 0);
      glDepthMask(GL_TRUE);
      glStencilMask(0xFF);
      glClearBufferfi(GL_DEPTH_STENCIL, 0, 1.0f, 0);
      glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    } else {
      glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id, 0);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glClearBufferfv(GL_COLOR, 0, kZero);
      glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    }
    if (msBuffer) {
      // The multisampled image starts the same way.
      const GLenum attachment = depth ? GL_DEPTH_STENCIL_ATTACHMENT : GL_COLOR_ATTACHMENT0;
      glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, attachment, GL_RENDERBUFFER, msBuffer);
      if (depth) glClearBufferfi(GL_DEPTH_STENCIL, 0, 1.0f, 0);
      else glClearBufferfv(GL_COLOR, 0, kZero);
      glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
    }
    context_.ForgetTargetAndMask();
  }
  *out = new TextureImpl(this, desc, id, msBuffer);
  return kOk;
}

Result DeviceImpl::CreateRenderTargetView(Texture2D* texture, RenderTargetView** out) {
  if (!out) return Fail(kErrInvalidArg, "CreateRenderTargetView: null output");
  *out = nullptr;
  auto* tex = static_cast<TextureImpl*>(texture);
  if (!tex) return Fail(kErrInvalidArg, "CreateRenderTargetView: null texture");
  if (tex->dev != this) return Fail(kErrInvalidArg, "CreateRenderTargetView: the texture belongs to another device");
  if (!(tex->desc.bindFlags & kBindRenderTarget))
    return Fail(kErrInvalidArg, "CreateRenderTargetView: the texture was not created as a render target");
  if (!MakeCurrent()) return DeviceLost();

  DrainGLErrors();
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
  tex->Attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
  const GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
  context_.ForgetTargetAndMask();
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return Fail(kErrUnsupported, "CreateRenderTargetView: the framebuffer is incomplete (status 0x%x)", unsigned(status));
  }
  *out = new RenderTargetViewImpl(this, tex, fbo);
  return kOk;
}

Result DeviceImpl::CreateBuffer(const BufferDesc& desc, const void* initialData, Buffer** out) {
  if (!out) return Fail(kErrInvalidArg, "CreateBuffer: null output");
  *out = nullptr;
  if (desc.byteWidth == 0) return Fail(kErrInvalidArg, "CreateBuffer: size 0");
  const bool constant = desc.bindFlags == kBindConstantBuffer;
  if (desc.bindFlags != kBindVertexBuffer && !constant)
    return Fail(kErrUnsupported, "CreateBuffer: bind flags 0x%x; only vertex and constant buffers are supported",
                desc.bindFlags);
  if (constant && desc.usage != Usage::Default)
    return Fail(kErrUnsupported, "CreateBuffer: a constant buffer has default usage");
  if (!constant && desc.usage != Usage::Immutable && desc.usage != Usage::Dynamic && desc.usage != Usage::Default)
    return Fail(kErrInvalidArg, "CreateBuffer: unknown usage %u", unsigned(desc.usage));
  if (desc.usage == Usage::Immutable && !initialData)
    return Fail(kErrInvalidArg, "CreateBuffer: an immutable buffer needs initial data");
  if (!MakeCurrent()) return DeviceLost();

  DrainGLErrors();
  GLuint id = 0;
  glGenBuffers(1, &id);
  glBindBuffer(GL_ARRAY_BUFFER, id);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(desc.byteWidth), initialData,
               desc.usage == Usage::Immutable ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
  if (GLenum err = glGetError(); err != GL_NO_ERROR) {
    glDeleteBuffers(1, &id);
    if (err == GL_OUT_OF_MEMORY) return Fail(kErrOutOfMemory, "CreateBuffer: out of memory for %u bytes", desc.byteWidth);
    return Fail(kErrFail, "CreateBuffer: glBufferData failed (GL error 0x%x)", unsigned(err));
  }
  *out = new BufferImpl(this, desc, id);
  return kOk;
}

Result DeviceImpl::CreateBlendState(const BlendDesc& desc, BlendState** out) {
  if (!out) return Fail(kErrInvalidArg, "CreateBlendState: null output");
  *out = nullptr;
  if (!ValidBlend(desc.srcColor) || !ValidBlend(desc.dstColor) || !ValidBlend(desc.srcAlpha) ||
      !ValidBlend(desc.dstAlpha))
    return Fail(kErrInvalidArg, "CreateBlendState: unknown blend factor");
  if (!ValidBlendOp(desc.colorOp) || !ValidBlendOp(desc.alphaOp))
    return Fail(kErrInvalidArg, "CreateBlendState: unknown blend operation");
  if (IsColorFactor(desc.srcAlpha) || IsColorFactor(desc.dstAlpha))
    return Fail(kErrInvalidArg, "CreateBlendState: an alpha factor cannot be a colour factor");
  if (desc.writeMask & ~kWriteAll) return Fail(kErrInvalidArg, "CreateBlendState: write mask 0x%x", desc.writeMask);
  *out = new BlendStateImpl(this, desc);
  return kOk;
}

Result DeviceImpl::CreateDepthStencilView(Texture2D* texture, DepthStencilView** out) {
  if (!out) return Fail(kErrInvalidArg, "CreateDepthStencilView: null output");
  *out = nullptr;
  auto* tex = static_cast<TextureImpl*>(texture);
  if (!tex) return Fail(kErrInvalidArg, "CreateDepthStencilView: null texture");
  if (tex->dev != this) return Fail(kErrInvalidArg, "CreateDepthStencilView: the texture belongs to another device");
  if (tex->desc.format != Format::D24UnormS8)
    return Fail(kErrInvalidArg, "CreateDepthStencilView: the texture is not a depth-stencil texture");
  *out = new DepthStencilViewImpl(this, tex);
  return kOk;
}

Result DeviceImpl::CreateDepthStencilState(const DepthStencilDesc& desc, DepthStencilState** out) {
  if (!out) return Fail(kErrInvalidArg, "CreateDepthStencilState: null output");
  *out = nullptr;
  if (!ValidCompare(desc.depthFunc) || !ValidFace(desc.front) || !ValidFace(desc.back))
    return Fail(kErrInvalidArg, "CreateDepthStencilState: unknown comparison or stencil operation");
  *out = new DepthStencilStateImpl(this, desc);
  return kOk;
}

Result DeviceImpl::CreateRasterizerState(const RasterizerDesc& desc, RasterizerState** out) {
  if (!out) return Fail(kErrInvalidArg, "CreateRasterizerState: null output");
  *out = nullptr;
  if (uint32_t(desc.fill) > uint32_t(FillMode::Wireframe) || uint32_t(desc.cull) > uint32_t(CullMode::Back))
    return Fail(kErrInvalidArg, "CreateRasterizerState: unknown fill or cull mode");
  *out = new RasterizerStateImpl(this, desc);
  return kOk;
}

Result DeviceImpl::CreateSamplerState(const SamplerDesc& desc, SamplerState** out) {
  if (!out) return Fail(kErrInvalidArg, "CreateSamplerState: null output");
  *out = nullptr;
  const auto validAddress = [](AddressMode m) { return m == AddressMode::Wrap || m == AddressMode::Clamp; };
  if (!validAddress(desc.addressU) || !validAddress(desc.addressV))
    return Fail(kErrInvalidArg, "CreateSamplerState: unknown address mode");
  if (desc.maxAnisotropy < 1 || desc.maxAnisotropy > 16)
    return Fail(kErrInvalidArg, "CreateSamplerState: maximum anisotropy %u is outside 1..16", desc.maxAnisotropy);
  if (!MakeCurrent()) return DeviceLost();
  GLuint id = 0;
  glGenSamplers(1, &id);
  const bool aniso = desc.filter == kFilterAnisotropic;
  const bool minLinear = aniso || (desc.filter & kFilterMinLinear);
  const bool magLinear = aniso || (desc.filter & kFilterMagLinear);
  const bool mipLinear = aniso || (desc.filter & kFilterMipLinear);
  const auto setUp = [&](GLuint sampler, GLint minFilter) {
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, desc.addressU == AddressMode::Wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, desc.addressV == AddressMode::Wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, desc.mipBias);
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, desc.minLod);
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, desc.maxLod);
    // GL_TEXTURE_MAX_ANISOTROPY: the same enum in the EXT and ARB extensions.
    constexpr GLenum kMaxAnisotropy = 0x84FE;
    if (hasAnisotropy_) glSamplerParameterf(sampler, kMaxAnisotropy, aniso ? float(desc.maxAnisotropy) : 1.0f);
  };
  setUp(id, minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                      : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST));
  GLuint levelZeroId = id;
  if (!aniso && minLinear == magLinear) {
    glGenSamplers(1, &levelZeroId);
    setUp(levelZeroId, minLinear ? GL_LINEAR : GL_NEAREST);
  }
  *out = new SamplerStateImpl(this, desc, id, levelZeroId);
  return kOk;
}

Result DeviceImpl::CreateInputLayout(const InputElement* elements, uint32_t count, InputLayout** out) {
  if (!out) return Fail(kErrInvalidArg, "CreateInputLayout: null output");
  *out = nullptr;
  if (count > 0 && !elements) return Fail(kErrInvalidArg, "CreateInputLayout: null elements");
  if (count > uint32_t(maxVertexAttribs_))
    return Fail(kErrInvalidArg, "CreateInputLayout: %u elements, at most %d", count, maxVertexAttribs_);
  std::vector<InputLayoutImpl::Element> copy;
  copy.reserve(count);
  uint32_t used = 0;
  const uint32_t locations = maxVertexAttribs_ < 32 ? uint32_t(maxVertexAttribs_) : 32u;
  for (uint32_t i = 0; i < count; ++i) {
    const InputElement& e = elements[i];
    if (VertexFormatSize(e.format) == 0)
      return Fail(kErrInvalidArg, "CreateInputLayout: element %u has format %u, not a vertex format", i,
                  unsigned(e.format));
    const uint32_t location = e.location < 0 ? i : uint32_t(e.location);
    if (location >= locations || (used & (1u << location)))
      return Fail(kErrInvalidArg, "CreateInputLayout: element %u has location %d, used twice or not below %u", i,
                  int(e.location), locations);
    used |= 1u << location;
    copy.push_back({e.name ? e.name : "", e.format, e.offset, location});
  }
  *out = new InputLayoutImpl(this, std::move(copy));
  return kOk;
}

Result DeviceImpl::CreateVertexShader(const char* glsl, VertexShader** out) {
  if (!out) return Fail(kErrInvalidArg, "CreateVertexShader: null output");
  *out = nullptr;
  if (!glsl) return Fail(kErrInvalidArg, "CreateVertexShader: null source");
  if (!MakeCurrent()) return DeviceLost();
  GLuint id = 0;
  if (Result r = CompileShader(GL_VERTEX_SHADER, WrapVertexSource(glsl), "CreateVertexShader", &id); Failed(r)) return r;
  *out = new VertexShaderImpl(this, id);
  return kOk;
}

Result DeviceImpl::CreatePixelShader(const char* glsl, PixelShader** out) {
  if (!out) return Fail(kErrInvalidArg, "CreatePixelShader: null output");
  *out = nullptr;
  if (!glsl) return Fail(kErrInvalidArg, "CreatePixelShader: null source");
  if (!MakeCurrent()) return DeviceLost();
  GLuint id = 0;
  if (Result r = CompileShader(GL_FRAGMENT_SHADER, glsl, "CreatePixelShader", &id); Failed(r)) return r;
  *out = new PixelShaderImpl(this, id);
  return kOk;
}

Result DeviceImpl::CreateSwapChain(const SwapChainDesc& desc, SwapChain** out) {
  if (!out) return Fail(kErrInvalidArg, "CreateSwapChain: null output");
  *out = nullptr;
  if (swapChain) return Fail(kErrInvalidArg, "CreateSwapChain: the device already has a swap chain");
  SwapChainDesc size = desc;
  if (SDL_Window* window = host_->Window(); window && (size.width == 0 || size.height == 0)) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (size.width == 0) size.width = uint32_t(w > 0 ? w : 0);
    if (size.height == 0) size.height = uint32_t(h > 0 ? h : 0);
  }
  Texture2DDesc texDesc;
  texDesc.width = size.width;
  texDesc.height = size.height;
  Ref<Texture2D> backBuffer;
  if (Result r = CreateTexture2D(texDesc, nullptr, backBuffer.Put()); Failed(r))
    return FailText(r, std::string("CreateSwapChain: back buffer: ") + LastError());
  auto* chain = new SwapChainImpl(this, size, static_cast<TextureImpl*>(backBuffer.Get()));
  swapChain = chain;
  *out = chain;
  return kOk;
}

}  // namespace


Result CreateDevice(const DeviceDesc& desc, Device** out) {
  if (!out) return Fail(kErrInvalidArg, "CreateDevice: null output");
  *out = nullptr;
  std::unique_ptr<GLHost> host;
  DeviceImpl::ReleaseCurrentDevice();  // the new context becomes current
  if (desc.route == Route::Headless) {
    auto egl = std::make_unique<EglHost>();
    if (Result r = egl->Init(); Failed(r)) return r;
    host = std::move(egl);
  } else if (desc.route == Route::Window) {
    auto sdl = std::make_unique<SdlHost>(desc.window);
    if (Result r = sdl->Init(); Failed(r)) return r;
    host = std::move(sdl);
  } else {
    return Fail(kErrInvalidArg, "CreateDevice: unknown route %u", unsigned(desc.route));
  }
  auto* device = new DeviceImpl(desc.route, std::move(host));
  if (Result r = device->InitGL(); Failed(r)) {
    device->Release();
    return r;
  }
  *out = device;
  return kOk;
}

size_t LevelBytes(Format format, uint32_t width, uint32_t height) {
  if (const uint32_t block = BlockBytes(format)) {
    const uint32_t across = (width + BlockWidth(format) - 1) / BlockWidth(format);
    const uint32_t down = (height + BlockHeight(format) - 1) / BlockHeight(format);
    return size_t(across ? across : 1) * size_t(down ? down : 1) * block;
  }
  GLColourFormat f{};
  if (!ColourFormat(format, &f)) return 0;
  return size_t(width) * height * f.bytesPerTexel;
}

}  // namespace dev
