// The graphics device layer: a small device API of our own (device, immediate
// context, textures, views, buffers, states, shaders, swap chain) that the
// graphics back end draws through. It is implemented over OpenGL 3.3 core,
// either on a headless EGL context (tests, CI) or on an SDL2 window's context.
//
// This header is light on purpose: it names no SDL, EGL or OpenGL type, so the
// rest of the runner can include it cheaply.
//
// Conventions every caller relies on:
// - Calls that can fail return a Result: 0 on success, negative on failure.
//   The text of the latest failure on this thread is LastError().
// - Objects are reference counted. Create* hands out one reference; drop it
//   with Release() (or hold it in a dev::Ref). A child object keeps its device
//   alive, so children may be released before or after the device.
// - Images are stored top row first: texel row 0 is the top of the picture,
//   uploads and read-backs are top-row-first, viewport y counts rows from the
//   top. The implementation file explains how this is kept on OpenGL.
// - Clip-space depth runs from 0 (near) to 1 (far), and depth values stored
//   and read back are the same fraction.
// - Everything runs on one thread (the main thread).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

struct SDL_Window;

namespace dev {

// ---------------------------------------------------------------------------
// Result codes

using Result = std::int32_t;

inline constexpr Result kOk = 0;
// Failure codes share the high bits 0x80DE so reports printed as "0x%x" are
// recognisable as coming from this layer.
inline constexpr Result kErrFail = static_cast<Result>(0x80DE0001u);          // unspecified failure
inline constexpr Result kErrInvalidArg = static_cast<Result>(0x80DE0002u);    // bad argument or call order
inline constexpr Result kErrOutOfMemory = static_cast<Result>(0x80DE0003u);   // the driver could not allocate
inline constexpr Result kErrDeviceLost = static_cast<Result>(0x80DE0004u);    // the GL context is gone
inline constexpr Result kErrUnsupported = static_cast<Result>(0x80DE0005u);   // not available on this system or not yet built
inline constexpr Result kErrShader = static_cast<Result>(0x80DE0006u);        // GLSL did not compile or link

inline constexpr bool Succeeded(Result r) { return r >= 0; }
inline constexpr bool Failed(Result r) { return r < 0; }

// Text of the latest failure reported on this thread (empty before the first).
// It stays valid until the next failing call on this thread.
const char* LastError();

// ---------------------------------------------------------------------------
// Descriptions

enum class Format : std::uint32_t {
  Unknown = 0,
  RGBA8Unorm,  // textures: 8-bit red, green, blue, alpha; vertices: 4 normalised bytes
  Float1,      // vertices: one 32-bit float
  Float2,
  Float3,
  Float4,
  // Textures: 24-bit depth and 8-bit stencil. Depth-stencil targets, which
  // may also be shader resources: sampled, a texel reads (depth, 0, 0, 1).
  D24UnormS8,
  // Further colour texture formats (surfaces). Initial data is packed rows of
  // the format's own texels; read-backs give RGBA8 (missing channels read 0,
  // alpha 255; floats clamped to 0..1).
  R8Unorm,
  RG8Unorm,
  BGRA4Unorm,   // 16 bits: blue in bits 0-3, green 4-7, red 8-11, alpha 12-15
  R16Float,     // half float
  R32Float,
  RGBA16Float,  // half floats
  RGBA32Float,
  // Block-compressed colour textures: rows of blocks top first; 4x4 texel
  // blocks of 8 bytes for BC1, of 16 for BC2, BC3 and BC7; ASTC blocks of 16
  // bytes over the footprint their name gives (LDR, linear). Sampled only (no
  // render targets), and only where Device::FormatSupported says so.
  BC1,
  BC2,
  BC3,
  BC7,
  ASTC4x4,
  ASTC5x4,
  ASTC5x5,
  ASTC6x5,
  ASTC6x6,
  ASTC8x5,
  ASTC8x6,
  ASTC8x8,
  ASTC10x5,
  ASTC10x6,
  ASTC10x8,
  ASTC10x10,
  ASTC12x10,
  ASTC12x12,
  // Vertices only: four unsigned bytes read as integers (a uvec4 input).
  RGBA8Uint,
};

// Bytes of one block of a block-compressed format; 0 for the others.
std::uint32_t BlockBytes(Format format);
// Texels a block of a block-compressed format covers across and down (4 for
// the BC formats); 1 for the others.
std::uint32_t BlockWidth(Format format);
std::uint32_t BlockHeight(Format format);
// The ASTC format of a footprint, or Unknown for one the format lacks.
Format AstcFormat(std::uint32_t blockWidth, std::uint32_t blockHeight);
// Bytes one mip level of the format takes when packed: rows of texels, or
// rows of 4x4 blocks (at least one block each way).
std::size_t LevelBytes(Format format, std::uint32_t width, std::uint32_t height);

enum class Usage : std::uint32_t {
  Default,    // GPU reads and writes (render targets)
  Immutable,  // contents given at creation, never changed
  Dynamic,    // CPU rewrites it through Context::Map (buffers only)
};

enum BindFlags : std::uint32_t {
  kBindVertexBuffer = 0x1,
  kBindShaderResource = 0x2,
  kBindRenderTarget = 0x4,
  kBindDepthStencil = 0x8,
  kBindConstantBuffer = 0x10,
};

// Most colour targets bound at once.
inline constexpr std::uint32_t kMaxRenderTargets = 4;
// Texture and sampler slots of the pixel stage; constant-buffer slots per stage.
inline constexpr std::uint32_t kMaxTextureSlots = 8;
inline constexpr std::uint32_t kMaxConstantBufferSlots = 8;

struct Texture2DDesc {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Format format = Format::RGBA8Unorm;
  Usage usage = Usage::Default;
  std::uint32_t bindFlags = kBindRenderTarget | kBindShaderResource;
  // Mip levels, 1 or more; level i is max(1, size >> i) on each side.
  // Textures with more than one level are sampled only.
  std::uint32_t mipLevels = 1;
  // Render targets and depth-stencil textures: above 1, drawing goes into a
  // multisampled image of that many samples, which is resolved into the
  // texture when the texture is next sampled or read. At most
  // Device::MaxSampleCount(). A multisampled depth-stencil texture cannot be
  // read or written with ReadDepthStencil and WriteDepthStencil.
  std::uint32_t sampleCount = 1;
};

// Initial contents of a texture: rows top first, rowPitch bytes apart.
struct SubresourceData {
  const void* data = nullptr;
  std::uint32_t rowPitch = 0;
};

// Vertex buffers are Immutable, Dynamic (written through Context::Map) or
// Default (written through Context::UpdateSubresource); constant buffers are
// Default.
struct BufferDesc {
  std::uint32_t byteWidth = 0;
  Usage usage = Usage::Immutable;
  std::uint32_t bindFlags = kBindVertexBuffer;
};

enum class MapMode : std::uint32_t {
  WriteDiscard,      // the old contents are dropped; write the whole range you use
  WriteNoOverwrite,  // the caller promises not to touch data a pending draw reads
};

struct MappedSubresource {
  void* data = nullptr;
  std::uint32_t rowPitch = 0;  // for buffers: the byte width
};

enum class Blend : std::uint32_t {
  Zero,
  One,
  SrcColor,
  InvSrcColor,
  SrcAlpha,
  InvSrcAlpha,
  DestAlpha,
  InvDestAlpha,
  DestColor,
  InvDestColor,
  SrcAlphaSat,
  BlendFactor,     // the constant colour given to Context::SetBlendState
  InvBlendFactor,
};

enum class BlendOp : std::uint32_t { Add, Subtract, RevSubtract, Min, Max };

enum ColorWrite : std::uint8_t {
  kWriteRed = 0x1,
  kWriteGreen = 0x2,
  kWriteBlue = 0x4,
  kWriteAlpha = 0x8,
  kWriteAll = 0xF,
};

// Blending for render target 0. The alpha factors may not be colour factors
// (SrcColor, InvSrcColor, DestColor, InvDestColor).
struct BlendDesc {
  bool enable = false;
  Blend srcColor = Blend::One;
  Blend dstColor = Blend::Zero;
  BlendOp colorOp = BlendOp::Add;
  Blend srcAlpha = Blend::One;
  Blend dstAlpha = Blend::Zero;
  BlendOp alphaOp = BlendOp::Add;
  std::uint8_t writeMask = kWriteAll;
};

// Comparisons and stencil operations carry the numbers the graphics code
// stores in its render states, so they convert by a cast.
enum class Comparison : std::uint32_t { Never = 1, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class StencilOp : std::uint32_t { Keep = 1, Zero, Replace, IncrSat, DecrSat, Invert, Incr, Decr };

struct StencilFaceDesc {
  StencilOp fail = StencilOp::Keep;
  StencilOp depthFail = StencilOp::Keep;
  StencilOp pass = StencilOp::Keep;
  Comparison func = Comparison::Always;
};

// Depth and stencil tests; they act only while a depth-stencil view is bound.
struct DepthStencilDesc {
  bool depthEnable = true;
  bool depthWrite = true;
  Comparison depthFunc = Comparison::Less;
  bool stencilEnable = false;
  std::uint8_t stencilReadMask = 0xFF;
  std::uint8_t stencilWriteMask = 0xFF;
  StencilFaceDesc front;
  StencilFaceDesc back;
};

enum class FillMode : std::uint32_t { Solid, Wireframe };
enum class CullMode : std::uint32_t { None, Front, Back };

// Front faces are clockwise on screen unless frontCounterClockwise.
struct RasterizerDesc {
  FillMode fill = FillMode::Solid;
  CullMode cull = CullMode::None;
  bool frontCounterClockwise = false;
  bool depthClip = true;       // false: depth is clamped instead of clipped
  bool scissorEnable = false;  // clip drawing to the scissor rectangle
};

// Filter bits: a linear filter for minification, magnification and between
// mip levels; kFilterAnisotropic on its own asks for anisotropic filtering.
enum FilterBits : std::uint32_t {
  kFilterMipLinear = 0x1,
  kFilterMagLinear = 0x4,
  kFilterMinLinear = 0x10,
  kFilterAnisotropic = 0x55,
};
enum class AddressMode : std::uint32_t { Wrap = 1, Clamp = 3 };

struct SamplerDesc {
  std::uint32_t filter = kFilterMinLinear | kFilterMagLinear | kFilterMipLinear;
  AddressMode addressU = AddressMode::Clamp;
  AddressMode addressV = AddressMode::Clamp;
  float mipBias = 0;
  std::uint32_t maxAnisotropy = 1;  // 1..16
  float minLod = 0;
  float maxLod = 3.402823466e+38f;
};

// Pixel rectangle, right and bottom exclusive, rows counted from the top.
struct Rect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

enum ClearFlags : std::uint32_t { kClearDepth = 0x1, kClearStencil = 0x2 };

// One vertex attribute. Element i of a layout feeds the vertex shader input
// at location i (write `layout(location = i) in ...` in the GLSL), or at the
// element's own location when it gives one (0..31, each used once).
struct InputElement {
  const char* name = nullptr;  // for diagnostics only
  Format format = Format::Float4;
  std::uint32_t offset = 0;    // byte offset inside a vertex
  std::int32_t location = -1;  // -1: the element's index in the layout
};

enum class Topology : std::uint32_t { TriangleList, TriangleStrip, PointList, LineList, LineStrip };

// x and y are the top-left corner in pixels, y counted down from the top row.
struct Viewport {
  float x = 0, y = 0, width = 0, height = 0;
  float minDepth = 0, maxDepth = 1;
};


// What the work on one target cost (Context::BeginTargetCount). A target is
// a texture: draws count under their first colour target (a draw with none,
// under its depth-stencil texture), clears and copies under the texture they
// fill.
struct TargetCost {
  std::uint64_t texture = 0;   // the texture's serial: one number per texture for its life
  std::uint32_t width = 0, height = 0;
  bool depth = false;          // a depth-stencil texture
  bool backBuffer = false;     // the swap chain's back buffer
  std::uint32_t binds = 0;     // stretches of work on the target between work on others
  std::uint32_t draws = 0;
  std::uint32_t clears = 0;    // clears, whole or a rectangle
  std::uint64_t clearedPixels = 0;
  std::uint32_t copies = 0;    // whole-texture copies into it
  std::uint64_t shaded = 0;    // pixel-shader invocations
};

// Targets in the order the work first reached them; work on targets past
// the last entry's room counts in `others`.
inline constexpr std::uint32_t kMaxCountedTargets = 32;
struct TargetCosts {
  std::uint32_t count = 0;
  TargetCost targets[kMaxCountedTargets];
  TargetCost others;
};
enum class Route : std::uint32_t {
  Headless,  // EGL with no display: nothing on screen, everything readable
  Window,    // the OpenGL context of an SDL2 window
};

struct DeviceDesc {
  Route route = Route::Headless;
  // Window route: a window the caller made with SDL_WINDOW_OPENGL, with SDL's
  // video subsystem initialised. The window must outlive the device.
  SDL_Window* window = nullptr;
};

struct SwapChainDesc {
  // Back-buffer size. On the window route 0 means the window's drawable size.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// ---------------------------------------------------------------------------
// Objects

class Object {
 public:
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;  // returns the references left

 protected:
  virtual ~Object() = default;
};

class Texture2D : public Object {
 public:
  virtual const Texture2DDesc& Desc() const = 0;
};

class RenderTargetView : public Object {
 public:
  virtual Texture2D* Texture() const = 0;  // not add-ref'd
};

class Buffer : public Object {
 public:
  virtual const BufferDesc& Desc() const = 0;
};

class DepthStencilView : public Object {
 public:
  virtual Texture2D* Texture() const = 0;  // not add-ref'd
};

class BlendState : public Object {
 public:
  virtual const BlendDesc& Desc() const = 0;
};

class DepthStencilState : public Object {
 public:
  virtual const DepthStencilDesc& Desc() const = 0;
};

class RasterizerState : public Object {
 public:
  virtual const RasterizerDesc& Desc() const = 0;
};

class SamplerState : public Object {
 public:
  virtual const SamplerDesc& Desc() const = 0;
};

class InputLayout : public Object {
 public:
  virtual std::uint32_t ElementCount() const = 0;
};

class VertexShader : public Object {};
class PixelShader : public Object {};

// The immediate context: the pipeline bindings and the calls that draw.
// It belongs to its device and lives as long as the device's public
// references; it has no reference count of its own.
class Context {
 public:
  // Binds colour targets 0..count-1 (at most kMaxRenderTargets; null entries
  // leave a slot empty) and the depth-stencil view (null: none).
  virtual Result SetRenderTargets(std::uint32_t count, RenderTargetView* const* views,
                                  DepthStencilView* depthStencil = nullptr) = 0;
  virtual Result SetViewport(const Viewport& viewport) = 0;
  // Used while the rasteriser state enables the scissor test.
  virtual Result SetScissorRect(const Rect& rect) = 0;
  // Null state: depth test on (less), depth writes on, stencil off.
  virtual Result SetDepthStencilState(DepthStencilState* state, std::uint32_t stencilRef) = 0;
  // Null state: solid, no culling, no scissor test.
  virtual Result SetRasterizerState(RasterizerState* state) = 0;
  // Pixel-stage textures and samplers of slots start..start+count-1 (null
  // entries unbind). A slot with no sampler samples linear and clamped.
  virtual Result SetTextures(std::uint32_t start, std::uint32_t count, Texture2D* const* textures) = 0;
  virtual Result SetSamplers(std::uint32_t start, std::uint32_t count, SamplerState* const* samplers) = 0;
  // Constant buffers of the vertex and pixel stages. A GLSL uniform block
  // whose name ends in "VS<n>" reads vertex slot n, one ending in "PS<n>"
  // pixel slot n; a sampler uniform whose name ends in digits reads the
  // texture slot they give (slot 0 when none).
  virtual Result SetVSConstantBuffers(std::uint32_t start, std::uint32_t count, Buffer* const* buffers) = 0;
  virtual Result SetPSConstantBuffers(std::uint32_t start, std::uint32_t count, Buffer* const* buffers) = 0;
  // Null state: blending off, all channels written. Null factor: (1, 1, 1, 1).
  virtual Result SetBlendState(BlendState* state, const float blendFactor[4]) = 0;
  virtual Result SetInputLayout(InputLayout* layout) = 0;
  // Slot 0 only. stride is the byte distance between vertices; offset is
  // where vertex 0 starts in the buffer.
  virtual Result SetVertexBuffer(Buffer* buffer, std::uint32_t stride, std::uint32_t offset) = 0;
  virtual Result SetTopology(Topology topology) = 0;
  virtual Result SetVertexShader(VertexShader* shader) = 0;
  virtual Result SetPixelShader(PixelShader* shader) = 0;
  // Unbinds everything and drops the references the context held.
  virtual void ClearState() = 0;

  // Fills the view's whole texture; ignores blend state, write mask and
  // scissor. The fill is carried out when the texture is next drawn into,
  // drawn with, copied from, read or updated, and not at all when the texture
  // is copied over or discarded (DiscardView) first.
  virtual Result ClearRenderTargetView(RenderTargetView* view, const float rgba[4]) = 0;
  // Tells the layer that the draws that follow fill every texel of the
  // view's texture without reading what it holds (a quad over it with
  // blending off): a clear still waiting on it is dropped.
  virtual Result DiscardView(RenderTargetView* view) = 0;
  // Copies the whole of src into dst, texel for texel: two colour textures of
  // one size and format (a multisampled source gives its resolved image).
  virtual Result CopyTexture(Texture2D* dst, Texture2D* src) = 0;
  // Fills a rectangle of the view's texture (cut to the texture), the same
  // way: blend state, write mask and scissor play no part.
  virtual Result ClearRenderTargetRect(RenderTargetView* view, const float rgba[4], const Rect& rect) = 0;
  // flags: kClearDepth and/or kClearStencil; the whole texture, no scissor.
  // Carried out when a draw first uses the depth or stencil stage with the
  // texture, samples it or reads it back; not at all when it is written whole
  // first (WriteDepthStencil).
  virtual Result ClearDepthStencilView(DepthStencilView* view, std::uint32_t flags, float depth,
                                       std::uint8_t stencil) = 0;
  // Rewrites the first byteCount bytes (at most byteWidth) of a Default-usage
  // buffer.
  virtual Result UpdateSubresource(Buffer* buffer, const void* data, std::uint32_t byteCount) = 0;
  // Writes a rectangle of level 0 of an uncompressed colour texture from rows
  // of the texture's own texels, top first.
  virtual Result UpdateTexture(Texture2D* texture, const Rect& rect, const void* data, std::uint32_t rowPitch) = 0;
  // Writes a whole mip level from packed data of LevelBytes(format, level
  // width, level height) bytes (texel rows or block rows, top first).
  virtual Result UpdateTextureLevel(Texture2D* texture, std::uint32_t level, const void* data,
                                    std::size_t byteCount) = 0;
  // Reads a whole mip level of a colour texture as RGBA8, top row first,
  // tightly packed; block-compressed levels come out decoded.
  virtual Result ReadTextureLevel(Texture2D* texture, std::uint32_t level, void* dst) = 0;

  // Draws vertexCount vertices from startVertex. Fails, drawing nothing,
  // when the pipeline is incomplete, a vertex would be read from outside the
  // bound buffer, or the shader pair does not link.
  virtual Result Draw(std::uint32_t vertexCount, std::uint32_t startVertex) = 0;
  // Sends the commands given so far on to be carried out, without waiting
  // for them: a software rasteriser starts drawing while more are given.
  virtual Result Flush() = 0;

  // Counts the pixel-shader invocations of the draws given between the two
  // calls (the driver's pipeline statistics): what a frame costs a software
  // rasteriser. End waits for the draws and gives the count; both answer
  // kErrUnsupported where the driver keeps no such statistics.
  virtual Result BeginShadedPixelCount() = 0;
  virtual Result EndShadedPixelCount(std::uint64_t* shaded) = 0;
  // The same count split by the target the work went to, with the draws,
  // clears and copies of each: where a frame's cost lies. Begin takes the
  // record to fill, which End completes; one count of either kind is open
  // at a time.
  virtual Result BeginTargetCount(TargetCosts* costs) = 0;
  virtual Result EndTargetCount() = 0;

  // Dynamic buffers only. The pointer is valid until Unmap.
  virtual Result Map(Buffer* buffer, MapMode mode, MappedSubresource* out) = 0;
  virtual Result Unmap(Buffer* buffer) = 0;

  // Copies the whole texture to dst as RGBA8, top row first, dstRowPitch bytes
  // between rows (at least width * 4).
  virtual Result ReadPixels(Texture2D* texture, void* dst, std::uint32_t dstRowPitch) = 0;
  // The same for a rectangle inside the texture.
  virtual Result ReadPixelsRect(Texture2D* texture, const Rect& rect, void* dst, std::uint32_t dstRowPitch) = 0;
  // A rectangle of an uncompressed colour texture as rows of the texture's
  // own texels (the layout UpdateTexture takes), top first, dstRowPitch bytes
  // between rows (a multiple of the texel size, at least the row's bytes).
  virtual Result ReadTexels(Texture2D* texture, const Rect& rect, void* dst, std::uint32_t dstRowPitch) = 0;
  // Depth-stencil textures: one 32-bit word per texel, rows top first, depth
  // in the low 24 bits (a fraction of 0xFFFFFF), stencil in the top 8.
  virtual Result ReadDepthStencil(Texture2D* texture, std::uint32_t* dst) = 0;
  virtual Result WriteDepthStencil(Texture2D* texture, const std::uint32_t* src) = 0;

 protected:
  virtual ~Context() = default;
};

class SwapChain : public Object {
 public:
  virtual const SwapChainDesc& Desc() const = 0;
  // The back buffer, an offscreen RGBA8 render target (add-ref'd).
  virtual Result GetBuffer(Texture2D** out) = 0;
  // Window route: copies the back buffer to the window and swaps; syncInterval
  // 0 shows at once, 1..4 waits that many vertical blanks when the system
  // allows. Headless route: nothing to show, succeeds.
  virtual Result Present(std::uint32_t syncInterval) = 0;
  // Present that also reads the window's pixels after the copy and before
  // the swap: the back buffer's size from the window's top-left corner, RGBA8,
  // top row first. Window route only; lets tests see what the window shows.
  virtual Result PresentAndCapture(std::uint32_t syncInterval, void* dst, std::uint32_t dstRowPitch) = 0;
  // Gives the swap chain a new back buffer of the size (0: the window's
  // drawable size, window route). The old back buffer stays valid for those
  // who still hold it, but is no longer shown.
  virtual Result ResizeBuffers(std::uint32_t width, std::uint32_t height) = 0;
};

class Device : public Object {
 public:
  virtual Route GetRoute() const = 0;
  virtual Context* ImmediateContext() = 0;

  virtual Result CreateTexture2D(const Texture2DDesc& desc, const SubresourceData* initial, Texture2D** out) = 0;
  virtual Result CreateRenderTargetView(Texture2D* texture, RenderTargetView** out) = 0;
  // initialData holds desc.byteWidth bytes; required for immutable buffers.
  virtual Result CreateBuffer(const BufferDesc& desc, const void* initialData, Buffer** out) = 0;
  virtual Result CreateDepthStencilView(Texture2D* texture, DepthStencilView** out) = 0;
  virtual Result CreateBlendState(const BlendDesc& desc, BlendState** out) = 0;
  virtual Result CreateDepthStencilState(const DepthStencilDesc& desc, DepthStencilState** out) = 0;
  virtual Result CreateRasterizerState(const RasterizerDesc& desc, RasterizerState** out) = 0;
  virtual Result CreateSamplerState(const SamplerDesc& desc, SamplerState** out) = 0;
  // Largest texture width and height.
  virtual std::uint32_t MaxTextureSize() const = 0;
  // The adapter's name as the driver gives it; "" when it gives none.
  virtual const char* AdapterDescription() const = 0;
  // Whether textures of the format can be made (the block-compressed formats
  // need the driver's S3TC support).
  virtual bool FormatSupported(Format format) const = 0;
  // Most samples a multisampled target can have (1: no multisampling).
  virtual std::uint32_t MaxSampleCount() const = 0;
  virtual Result CreateInputLayout(const InputElement* elements, std::uint32_t count, InputLayout** out) = 0;
  // GLSL source text, with its own #version line. On kErrShader LastError()
  // holds the compiler's log.
  virtual Result CreateVertexShader(const char* glsl, VertexShader** out) = 0;
  virtual Result CreatePixelShader(const char* glsl, PixelShader** out) = 0;
  // One swap chain per device.
  virtual Result CreateSwapChain(const SwapChainDesc& desc, SwapChain** out) = 0;
};

// Creates a device on the route the caller chose. On failure *out is null and
// LastError() says why.
Result CreateDevice(const DeviceDesc& desc, Device** out);

// Devices of this process not yet destroyed. A device, and its GL context
// with it, goes once its own references and all its objects are released.
extern std::atomic<std::uint32_t> g_LiveDevices;

// ---------------------------------------------------------------------------
// Ref: holds one reference to a layer object and drops it when destroyed.

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  ~Ref() { Reset(); }
  Ref(const Ref& other) : p_(other.p_) { if (p_) p_->AddRef(); }
  Ref(Ref&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  Ref& operator=(Ref other) noexcept {
    T* t = p_;
    p_ = other.p_;
    other.p_ = t;
    return *this;
  }

  // Takes a new reference to p.
  static Ref Retain(T* p) {
    Ref r;
    r.p_ = p;
    if (p) p->AddRef();
    return r;
  }

  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // Drops the held reference and gives the slot to a Create* call.
  T** Put() {
    Reset();
    return &p_;
  }
  void Reset() {
    if (p_) {
      T* t = p_;
      p_ = nullptr;
      t->Release();
    }
  }

 private:
  T* p_ = nullptr;
};

}  // namespace dev
