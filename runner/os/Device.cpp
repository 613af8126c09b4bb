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
//   - The flip mirrors triangle winding. When rasteriser states arrive,
//     glFrontFace must be set to the opposite of what the state names
//     (a clockwise front face becomes GL_CCW).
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

const char* ResultName(Result r) {
  switch (r) {
    case kOk: return "ok";
    case kErrFail: return "failure";
    case kErrInvalidArg: return "invalid argument";
    case kErrOutOfMemory: return "out of memory";
    case kErrDeviceLost: return "device lost";
    case kErrUnsupported: return "unsupported";
    case kErrShader: return "shader error";
    default: return "unknown result";
  }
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

class TextureImpl;
class RenderTargetViewImpl;
class BufferImpl;
class BlendStateImpl;
class InputLayoutImpl;
class VertexShaderImpl;
class PixelShaderImpl;
class SwapChainImpl;

class ContextImpl final : public Context {
 public:
  explicit ContextImpl(DeviceImpl* device) : dev_(device) {}

  Result SetRenderTargets(uint32_t count, RenderTargetView* const* views) override;
  Result SetViewport(const Viewport& viewport) override;
  Result SetBlendState(BlendState* state, const float blendFactor[4]) override;
  Result SetInputLayout(InputLayout* layout) override;
  Result SetVertexBuffer(Buffer* buffer, uint32_t stride, uint32_t offset) override;
  Result SetTopology(Topology topology) override;
  Result SetVertexShader(VertexShader* shader) override;
  Result SetPixelShader(PixelShader* shader) override;
  void ClearState() override;
  Result ClearRenderTargetView(RenderTargetView* view, const float rgba[4]) override;
  Result Draw(uint32_t vertexCount, uint32_t startVertex) override;
  Result Map(Buffer* buffer, MapMode mode, MappedSubresource* out) override;
  Result Unmap(Buffer* buffer) override;
  Result ReadPixels(Texture2D* texture, void* dst, uint32_t dstRowPitch) override;

  // Called by the layer when it binds a draw framebuffer or changes the
  // colour mask outside Draw, so the next Draw sets them again.
  void ForgetTargetAndMask() {
    applied_.target = kUnknown;
    applied_.blendKnown = false;
  }
  // Called when a GL program is deleted.
  void ForgetProgram(GLuint program) {
    if (applied_.program == program) applied_.program = 0;
  }

 private:
  Result ApplyVertexInput();
  void ApplyBlend();

  DeviceImpl* const dev_;

  // What the caller bound.
  Ref<RenderTargetViewImpl> target_;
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
    uint64_t target = kUnknown;  // serial of the view bound as draw framebuffer
    bool viewportKnown = false;
    Viewport viewport{};
    bool blendKnown = false;
    BlendDesc blend{};
    float blendFactor[4] = {0, 0, 0, 0};
    GLuint program = 0;
    uint64_t inputLayout = kUnknown;  // serials
    uint64_t inputBuffer = kUnknown;
    uint32_t inputStride = 0;
    uint32_t inputOffset = 0;
    uint32_t enabledAttribs = 0;  // attribute arrays 0..n-1 are enabled
  } applied_;
};

class DeviceImpl final : public Device {
 public:
  DeviceImpl(Route route, std::unique_ptr<GLHost> host) : route_(route), host_(std::move(host)), context_(this) {}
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
  Result CreateBlendState(const BlendDesc& desc, BlendState** out) override;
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

  // The linked program of a shader pair, linked on first use and cached.
  // Returns 0 and sets the failure text when the pair does not link.
  GLuint Program(VertexShaderImpl* vs, PixelShaderImpl* ps);
  void ForgetShader(uint64_t serial);

  SwapChainImpl* swapChain = nullptr;  // the device's only swap chain, not owned

 private:
  struct LinkedProgram {
    GLuint id = 0;      // 0 when linking failed
    std::string error;  // the link log when it failed
  };

  const Route route_;
  std::unique_ptr<GLHost> host_;
  ContextImpl context_;
  uint32_t publicRefs_ = 1;
  uint32_t internalRefs_ = 1;  // held on behalf of the public references
  uint64_t nextSerial_ = 1;
  GLuint vao_ = 0;
  GLuint readFbo_ = 0;  // scratch framebuffer for read-back, zero-fill and present
  GLint maxTextureSize_ = 0;
  GLint maxVertexAttribs_ = 0;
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
  TextureImpl(DeviceImpl* device, const Texture2DDesc& desc, GLuint id) : Child(device), desc(desc), id(id) {}
  ~TextureImpl() override {
    if (dev->MakeCurrent()) glDeleteTextures(1, &id);
  }
  const Texture2DDesc& Desc() const override { return desc; }

  const Texture2DDesc desc;
  const GLuint id;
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

class BlendStateImpl final : public Child<BlendState> {
 public:
  BlendStateImpl(DeviceImpl* device, const BlendDesc& desc) : Child(device), desc(desc) {}
  const BlendDesc& Desc() const override { return desc; }
  const BlendDesc desc;
};

class InputLayoutImpl final : public Child<InputLayout> {
 public:
  struct Element {
    std::string name;
    Format format;
    uint32_t offset;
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
  out += "\n#undef main\nvoid main() { dev_user_main(); gl_Position.y = -gl_Position.y; }\n";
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

  const SwapChainDesc desc;
  const Ref<TextureImpl> backBuffer;

 private:
  // Largest sync interval accepted, as many vertical blanks as the graphics
  // code may ask to wait.
  static constexpr uint32_t kMaxSyncInterval = 4;

  Result DoPresent(uint32_t syncInterval, void* capture, uint32_t capturePitch);

  int swapInterval_ = -1;  // interval last given to SDL, -1 before the first present
};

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

  // Back buffer row 0 is the top; the window's row 0 is the bottom. The blit
  // flips by giving the destination rectangle top and bottom swapped.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, dev->ScratchReadFbo());
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backBuffer->id, 0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDrawBuffer(GL_BACK);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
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

Result ContextImpl::SetRenderTargets(uint32_t count, RenderTargetView* const* views) {
  if (count > 1) return Fail(kErrUnsupported, "SetRenderTargets: only one colour target is supported (asked %u)", count);
  if (count == 0 || !views || !views[0]) {
    target_.Reset();
    return kOk;
  }
  auto* view = static_cast<RenderTargetViewImpl*>(views[0]);
  if (view->dev != dev_) return Fail(kErrInvalidArg, "SetRenderTargets: the view belongs to another device");
  target_ = Ref<RenderTargetViewImpl>::Retain(view);
  return kOk;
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
  if (topology != Topology::TriangleList && topology != Topology::TriangleStrip)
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
  target_.Reset();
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
  if (!dev_->MakeCurrent()) return DeviceLost();
  // A clear fills the whole target whatever the write mask says; the layer
  // never enables the scissor test yet, so it needs no switching off here.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, impl->fbo);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearBufferfv(GL_COLOR, 0, rgba);
  applied_.target = impl->serial;
  applied_.blendKnown = false;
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
  for (uint32_t i = 0; i < count; ++i) {
    const InputLayoutImpl::Element& e = layout_->elements[i];
    const uintptr_t offset = uintptr_t(vertexOffset_) + e.offset;
    const void* pointer = reinterpret_cast<const void*>(offset);
    glEnableVertexAttribArray(i);
    switch (e.format) {
      case Format::RGBA8Unorm: glVertexAttribPointer(i, 4, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride_), pointer); break;
      case Format::Float1: glVertexAttribPointer(i, 1, GL_FLOAT, GL_FALSE, GLsizei(stride_), pointer); break;
      case Format::Float2: glVertexAttribPointer(i, 2, GL_FLOAT, GL_FALSE, GLsizei(stride_), pointer); break;
      case Format::Float3: glVertexAttribPointer(i, 3, GL_FLOAT, GL_FALSE, GLsizei(stride_), pointer); break;
      case Format::Float4: glVertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, GLsizei(stride_), pointer); break;
      default: break;  // rejected when the layout was made
    }
  }
  for (uint32_t i = count; i < applied_.enabledAttribs; ++i) glDisableVertexAttribArray(i);
  applied_.enabledAttribs = count;
  applied_.inputLayout = layoutSerial;
  applied_.inputBuffer = bufferSerial;
  applied_.inputStride = stride_;
  applied_.inputOffset = vertexOffset_;
  return kOk;
}

Result ContextImpl::Draw(uint32_t vertexCount, uint32_t startVertex) {
  if (vertexCount == 0) return kOk;
  if (!target_) return Fail(kErrInvalidArg, "Draw: no render target is bound");
  if (!vs_ || !ps_) return Fail(kErrInvalidArg, "Draw: a vertex and a pixel shader must be bound");
  const uint64_t lastVertex = uint64_t(startVertex) + vertexCount - 1;
  if (lastVertex > uint64_t(INT32_MAX))
    return Fail(kErrInvalidArg, "Draw: vertices %u..%llu are beyond what one draw can address", startVertex,
                static_cast<unsigned long long>(lastVertex));

  // Every vertex the layout reads must lie inside the buffer: reading past
  // its end is undefined in OpenGL and can crash the driver.
  const uint32_t elementCount = layout_ ? uint32_t(layout_->elements.size()) : 0;
  if (elementCount > 0) {
    if (!vertexBuffer_) return Fail(kErrInvalidArg, "Draw: the input layout needs a vertex buffer");
    if (vertexBuffer_->mapped) return Fail(kErrInvalidArg, "Draw: the vertex buffer is still mapped");
    if (stride_ == 0) return Fail(kErrUnsupported, "Draw: a vertex stride of 0 is not supported");
    for (const InputLayoutImpl::Element& e : layout_->elements) {
      const uint64_t end = uint64_t(vertexOffset_) + lastVertex * stride_ + e.offset + VertexFormatSize(e.format);
      if (end > vertexBuffer_->desc.byteWidth)
        return Fail(kErrInvalidArg, "Draw: element \"%s\" of vertex %llu ends at byte %llu, past the %u-byte buffer",
                    e.name.c_str(), static_cast<unsigned long long>(lastVertex),
                    static_cast<unsigned long long>(end), vertexBuffer_->desc.byteWidth);
    }
  }

  if (!dev_->MakeCurrent()) return DeviceLost();
  const GLuint program = dev_->Program(vs_.Get(), ps_.Get());
  if (program == 0) return kErrShader;  // Program() set the link log

  if (applied_.target != target_->serial) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target_->fbo);
    applied_.target = target_->serial;
  }
  const Viewport& vp = viewport_;
  if (!applied_.viewportKnown || std::memcmp(&applied_.viewport, &vp, sizeof vp) != 0) {
    glViewport(GLint(vp.x), GLint(vp.y), GLsizei(vp.width), GLsizei(vp.height));
    glDepthRange(vp.minDepth, vp.maxDepth);
    applied_.viewport = vp;
    applied_.viewportKnown = true;
  }
  ApplyBlend();
  if (applied_.program != program) {
    glUseProgram(program);
    applied_.program = program;
  }
  if (Result r = ApplyVertexInput(); Failed(r)) return r;

  const GLenum mode = topology_ == Topology::TriangleStrip ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
  glDrawArrays(mode, GLint(startVertex), GLsizei(vertexCount));
  return kOk;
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
  if (impl->dev != dev_) return Fail(kErrInvalidArg, "ReadPixels: the texture belongs to another device");
  const uint32_t w = impl->desc.width, h = impl->desc.height;
  const size_t rowBytes = size_t(w) * 4;
  if (dstRowPitch < rowBytes)
    return Fail(kErrInvalidArg, "ReadPixels: row pitch %u is less than %zu", dstRowPitch, rowBytes);
  if (!dev_->MakeCurrent()) return DeviceLost();

  glBindFramebuffer(GL_READ_FRAMEBUFFER, dev_->ScratchReadFbo());
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, impl->id, 0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // Row 0 of the framebuffer is the top row (see the top of this file), so
  // the rows come out top first as they are.
  if (dstRowPitch == rowBytes) {
    glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, dst);
  } else {
    std::vector<uint8_t> rows(rowBytes * h);
    glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    for (uint32_t y = 0; y < h; ++y)
      std::memcpy(static_cast<uint8_t*>(dst) + size_t(y) * dstRowPitch, rows.data() + y * rowBytes, rowBytes);
  }
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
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
  }
  host_->ReleaseCurrent();
  if (t_currentDevice == this) t_currentDevice = nullptr;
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
  glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxVertexAttribs_);

  // A core context draws nothing without a vertex array object; the layer
  // keeps one bound for its whole life.
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenFramebuffers(1, &readFbo_);
  // Rows are tightly packed in every upload and read-back.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The device the graphics code expects does not dither.
  glDisable(GL_DITHER);
  if (glGetError() != GL_NO_ERROR) return Fail(kErrFail, "OpenGL set-up failed");
  return kOk;
}

GLuint DeviceImpl::Program(VertexShaderImpl* vs, PixelShaderImpl* ps) {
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
  if (it->second.id == 0) FailText(kErrShader, it->second.error);
  return it->second.id;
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

Result DeviceImpl::CreateTexture2D(const Texture2DDesc& desc, const SubresourceData* initial, Texture2D** out) {
  if (!out) return Fail(kErrInvalidArg, "CreateTexture2D: null output");
  *out = nullptr;
  if (desc.format != Format::RGBA8Unorm)
    return Fail(kErrUnsupported, "CreateTexture2D: format %u is not a texture format this device has",
                unsigned(desc.format));
  if (desc.width == 0 || desc.height == 0 || desc.width > uint32_t(maxTextureSize_) ||
      desc.height > uint32_t(maxTextureSize_))
    return Fail(kErrInvalidArg, "CreateTexture2D: size %ux%u is outside 1..%d", desc.width, desc.height,
                maxTextureSize_);
  if (desc.bindFlags & ~uint32_t(kBindRenderTarget | kBindShaderResource))
    return Fail(kErrInvalidArg, "CreateTexture2D: bind flags 0x%x do not apply to textures", desc.bindFlags);
  if (desc.usage == Usage::Dynamic) return Fail(kErrUnsupported, "CreateTexture2D: dynamic textures are not supported yet");
  if (desc.usage != Usage::Default && desc.usage != Usage::Immutable)
    return Fail(kErrInvalidArg, "CreateTexture2D: unknown usage %u", unsigned(desc.usage));
  if (desc.usage == Usage::Immutable && (desc.bindFlags & kBindRenderTarget))
    return Fail(kErrInvalidArg, "CreateTexture2D: an immutable texture cannot be a render target");
  const size_t rowBytes = size_t(desc.width) * 4;
  if (initial && (!initial->data || initial->rowPitch < rowBytes))
    return Fail(kErrInvalidArg, "CreateTexture2D: initial data is null or its row pitch %u is less than %zu",
                initial->rowPitch, rowBytes);
  if (desc.usage == Usage::Immutable && !initial)
    return Fail(kErrInvalidArg, "CreateTexture2D: an immutable texture needs initial data");
  if (!MakeCurrent()) return DeviceLost();

  DrainGLErrors();
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  const void* pixels = nullptr;
  std::vector<uint8_t> packed;
  if (initial) {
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
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(desc.width), GLsizei(desc.height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               pixels);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (GLenum err = glGetError(); err != GL_NO_ERROR) {
    glDeleteTextures(1, &id);
    if (err == GL_OUT_OF_MEMORY)
      return Fail(kErrOutOfMemory, "CreateTexture2D: out of memory for %ux%u", desc.width, desc.height);
    return Fail(kErrFail, "CreateTexture2D: glTexImage2D failed (GL error 0x%x)", unsigned(err));
  }
  if (!initial) {
    // GL leaves new storage undefined; start from transparent black so
    // nothing depends on what the driver had lying around.
    static const float kZero[4] = {0, 0, 0, 0};
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, readFbo_);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id, 0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearBufferfv(GL_COLOR, 0, kZero);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    context_.ForgetTargetAndMask();
  }
  *out = new TextureImpl(this, desc, id);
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
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex->id, 0);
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
  if (desc.bindFlags != kBindVertexBuffer)
    return Fail(kErrUnsupported, "CreateBuffer: bind flags 0x%x; only vertex buffers are supported yet", desc.bindFlags);
  if (desc.usage != Usage::Immutable && desc.usage != Usage::Dynamic)
    return Fail(kErrUnsupported, "CreateBuffer: usage %u; only immutable and dynamic buffers are supported yet",
                unsigned(desc.usage));
  if (desc.usage == Usage::Immutable && !initialData)
    return Fail(kErrInvalidArg, "CreateBuffer: an immutable buffer needs initial data");
  if (!MakeCurrent()) return DeviceLost();

  DrainGLErrors();
  GLuint id = 0;
  glGenBuffers(1, &id);
  glBindBuffer(GL_ARRAY_BUFFER, id);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(desc.byteWidth), initialData,
               desc.usage == Usage::Dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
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

Result DeviceImpl::CreateInputLayout(const InputElement* elements, uint32_t count, InputLayout** out) {
  if (!out) return Fail(kErrInvalidArg, "CreateInputLayout: null output");
  *out = nullptr;
  if (count > 0 && !elements) return Fail(kErrInvalidArg, "CreateInputLayout: null elements");
  if (count > uint32_t(maxVertexAttribs_))
    return Fail(kErrInvalidArg, "CreateInputLayout: %u elements, at most %d", count, maxVertexAttribs_);
  std::vector<InputLayoutImpl::Element> copy;
  copy.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const InputElement& e = elements[i];
    if (VertexFormatSize(e.format) == 0)
      return Fail(kErrInvalidArg, "CreateInputLayout: element %u has format %u, not a vertex format", i,
                  unsigned(e.format));
    copy.push_back({e.name ? e.name : "", e.format, e.offset});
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

}  // namespace dev
