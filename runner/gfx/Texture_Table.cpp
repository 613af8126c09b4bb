// The texture table: slots, creation, lookup and release.
//
// Invariants:
// - A slot record is never moved or freed while the table lives; ids index
//   g_Table.slots. A run-time slot whose valid flag is clear is free for reuse.
// - A slot owns its texture unless borrowed is set; a lent texture belongs to
//   another valid slot, and deleting a texture clears every loan of it.
// - Texture coordinates use the slot's texel size: for a page it is 1 / the
//   size its block's header gives, so an image decoded smaller (the global
//   texture scale) is still sampled whole.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/RenderTarget.h"
#include "runner/code/Code_Error.h"
#include "runner/gfx/Texture.h"
#include "runner/gfx/Texture_Internal.h"
#include "runner/os/Device.h"
#include "runner/os/Dialog.h"
#include "runner/sprite/Bitmap.h"

namespace {

// Largest texture side before a device tells its own.
constexpr int kDefaultMaxTextureSize = 2048;

struct Table {
  std::vector<TextureSlot*> slots;
  std::vector<int> pageToSlot;
};
Table g_Table;

void ClearSlot(TextureSlot* s) {
  std::memset(s, 0, sizeof *s);
  s->pageIndex = -1;
  s->groupIndex = -1;
  s->format = TEXFMT_RGBA8;
}

void SetSizes(TextureSlot* s, int width, int height, int textureWidth, int textureHeight) {
  s->width = int16_t(width);
  s->height = int16_t(height);
  s->textureWidth = int16_t(textureWidth);
  s->textureHeight = int16_t(textureHeight);
  s->texelWidth = textureWidth > 0 ? 1.0f / float(textureWidth) : 1.0f;
  s->texelHeight = textureHeight > 0 ? 1.0f / float(textureHeight) : 1.0f;
}

void DropOwnedBlock(TextureSlot* s) {
  if (s->ownsBlock) Memory_Free(const_cast<uint8_t*>(s->block));
  s->block = nullptr;
  s->blockSize = 0;
  s->ownsBlock = 0;
}

void LogTexture(const TextureSlot* s, const char* what, int width, int height);

// The slot's device texture (of width x height) is gone: it logs "flushed"
// once for the one "unpacked" line its making logged.
void NoteReleased(TextureSlot* s, int width, int height) {
  if (!s->unpacked) return;
  s->unpacked = 0;
  LogTexture(s, "flushed", width, height);
}

GpuTexture* CreateColourTexture(int width, int height, int format, bool renderTarget, const void* pixels = nullptr,
                                uint32_t samples = 1);
bool Install(TextureSlot* s, GpuTexture* t);

// A texture made from data comes back on this device from its CPU copy.
void RemakeFromCopy(TextureSlot* s) {
  const uint8_t* copy = GR_Texture_PixelBuffer(s->texture);
  if (copy == nullptr) return;
  const int w = int(s->texture->width), h = int(s->texture->height);
  const size_t bytes = size_t(w) * size_t(h) * size_t(TextureFormat_BytesPerPixel(s->format));
  const std::vector<uint8_t> pixels(copy, copy + bytes);
  if (s->format == TEXFMT_RGBA8) {
    if (TextureSlot_Upload(s, pixels.data(), w, h)) GR_Texture_KeepPixels(s->texture, pixels.data());
  } else if (GpuTexture* t = CreateColourTexture(w, h, s->format, false, pixels.data())) {
    Install(s, t);
    GR_Texture_KeepPixels(t, pixels.data());
  }
}

// A texture made on an earlier device is useless on this one: a page that
// still has its block is made again at its next use, a texture made from
// data from its CPU copy.
void DropStaleTexture(TextureSlot* s) {
  if (s->texture == nullptr || s->borrowed) return;
  if (s->device == static_cast<const void*>(GR_D3D_Device())) return;
  if (s->block == nullptr) {
    RemakeFromCopy(s);
    return;
  }
  const int w = int(s->texture->width), h = int(s->texture->height);
  GR_Texture_Delete(s->texture);
  s->texture = nullptr;
  NoteReleased(s, w, h);
}

// Present: the slot has its own texture, or has a block to make it from now.
bool MakePresent(TextureSlot* s) {
  DropStaleTexture(s);
  if (s->texture != nullptr && !s->borrowed) return true;
  if (s->block == nullptr) return false;
  return TextureSlot_Upload(s, nullptr, 0, 0);
}

// Lends the texture of slot `from` to s when from owns one.
bool Lend(TextureSlot* s, int from) {
  TextureSlot* lender = GR_Texture_Lookup(from);
  if (lender == nullptr || lender == s || lender->borrowed || lender->texture == nullptr) return false;
  s->texture = lender->texture;
  s->borrowed = 1;
  return true;
}

// The device format of a texture format id that the device can render into.
bool DeviceFormat(int format, dev::Format* out) {
  switch (format) {
    case TEXFMT_RGBA8: *out = dev::Format::RGBA8Unorm; return true;
    case TEXFMT_R16F: *out = dev::Format::R16Float; return true;
    case TEXFMT_R32F: *out = dev::Format::R32Float; return true;
    case TEXFMT_RGBA4: *out = dev::Format::BGRA4Unorm; return true;
    case TEXFMT_R8: *out = dev::Format::R8Unorm; return true;
    case TEXFMT_RG8: *out = dev::Format::RG8Unorm; return true;
    case TEXFMT_RGBA16F: *out = dev::Format::RGBA16Float; return true;
    case TEXFMT_RGBA32F: *out = dev::Format::RGBA32Float; return true;
    default: return false;
  }
}

// A colour texture of the format, a render target when asked; pixels (packed
// rows of the format's texels) or null for zeros.
GpuTexture* CreateColourTexture(int width, int height, int format, bool renderTarget, const void* pixels,
                                uint32_t samples) {
  dev::Format f;
  if (!DeviceFormat(format, &f)) return nullptr;
  if (f == dev::Format::RGBA8Unorm && samples <= 1)
    return GpuTexture_Create(uint32_t(width), uint32_t(height), pixels, renderTarget);
  dev::Device* device = GR_D3D_Device();
  auto* t = new GpuTexture{};
  t->width = uint32_t(width);
  t->height = uint32_t(height);
  dev::Texture2DDesc td;
  td.width = t->width;
  td.height = t->height;
  td.format = f;
  td.bindFlags = dev::kBindShaderResource | (renderTarget ? uint32_t(dev::kBindRenderTarget) : 0u);
  td.sampleCount = samples;
  const dev::SubresourceData init{pixels, uint32_t(width) * uint32_t(TextureFormat_BytesPerPixel(format))};
  if (!GR_D3D_CheckResult(device->CreateTexture2D(td, pixels ? &init : nullptr, &t->texture),
                          "GR_D3D_Device->CreateTexture2D", __FILE__, __LINE__) ||
      (renderTarget && !GR_D3D_CheckResult(device->CreateRenderTargetView(t->texture, &t->rtv),
                                           "GR_D3D_Device->CreateRenderTargetView", __FILE__, __LINE__))) {
    if (t->rtv) t->rtv->Release();
    if (t->texture) t->texture->Release();
    delete t;
    return nullptr;
  }
  return t;
}

int NewSlot(int width, int height, int textureWidth, int textureHeight, int format) {
  const int id = GR_Texture_AllocSlot();
  TextureSlot* s = g_Table.slots[size_t(id)];
  s->valid = 1;
  s->format = format;
  SetSizes(s, width, height, textureWidth, textureHeight);
  return id;
}

}  // namespace

// ---------------------------------------------------------------------------
// Formats

int TextureFormat_BytesPerPixel(int format) {
  switch (format) {
    case TEXFMT_RGBA8:
    case TEXFMT_DEPTH24S8:
    case TEXFMT_R32F: return 4;
    case TEXFMT_R16F:
    case TEXFMT_RGBA4:
    case TEXFMT_RG8: return 2;
    case TEXFMT_RGBA16F: return 8;
    case TEXFMT_RGBA32F: return 16;
    default: return 1;
  }
}

const char* TextureFormat_Name(int format) {
  switch (format) {
    case TEXFMT_RGBA8: return "surface_rgba8unorm";
    case TEXFMT_R16F: return "surface_r16float";
    case TEXFMT_R32F: return "surface_r32float";
    case TEXFMT_RGBA4: return "surface_rgba4unorm";
    case TEXFMT_R8: return "surface_r8unorm";
    case TEXFMT_RG8: return "surface_rg8unorm";
    case TEXFMT_RGBA16F: return "surface_rgba16float";
    case TEXFMT_RGBA32F: return "surface_rgba32float";
    default: return "surface_unknown";
  }
}

int GR_GetMaxTextureSize() {
  dev::Device* device = GR_D3D_Device();
  if (device == nullptr) return kDefaultMaxTextureSize;
  const uint32_t size = device->MaxTextureSize();
  return size > uint32_t(kTextureMaxDimension) ? kTextureMaxDimension : int(size);
}

// ---------------------------------------------------------------------------
// Device textures

namespace {

// The texture debugging lines ("unpacked" when a texture is made on the
// device, "flushed" when it is released): textures in a group from level 1,
// the others from level 2. The size is the device texture's: a decoded
// image may differ from the size its header gave the slot (a global
// texture scale shrinks it).
void LogTexture(const TextureSlot* s, const char* what, int width, int height) {
  const int level = GR_Texture_GetDebugLevel();
  if (level <= 0) return;
  int id = -1;
  for (size_t i = 0; i < g_Table.slots.size(); ++i)
    if (g_Table.slots[i] == s) id = int(i);
  if (id < 0) return;
  const char* group = TextureLoad_GroupName(s->groupIndex);
  if (group != nullptr)
    Console_Printf("Texture %s - Group: \"%s\", Texture ID: %d, Width: %d, Height %d\n", what, group, id, width,
                   height);
  else if (level >= 2)
    Console_Printf("Texture %s - Group: None, Texture ID: %d, Width: %d, Height %d\n", what, id, width, height);
}

}  // namespace

namespace {

int LevelSide(int side, int level) { return side >> level > 0 ? side >> level : 1; }

int FullMipCount(int w, int h) {
  int n = 1;
  for (int side = w > h ? w : h; side > 1; side >>= 1) ++n;
  return n;
}

// A sampled texture of levels mip levels, level i filled from data[i]
// (packed rows or block rows of the format). Null on failure.
GpuTexture* CreateLevels(dev::Format format, int width, int height, int levels, const uint8_t* const* data) {
  dev::Device* device = GR_D3D_Device();
  dev::Context* ctx = GR_D3D_Context();
  auto* t = new GpuTexture{};
  t->width = uint32_t(width);
  t->height = uint32_t(height);
  dev::Texture2DDesc td;
  td.width = t->width;
  td.height = t->height;
  td.format = format;
  td.bindFlags = dev::kBindShaderResource;
  td.mipLevels = uint32_t(levels);
  bool ok = GR_D3D_CheckResult(device->CreateTexture2D(td, nullptr, &t->texture), "GR_D3D_Device->CreateTexture2D",
                               __FILE__, __LINE__);
  for (int i = 0; ok && i < levels; ++i) {
    const int lw = LevelSide(width, i), lh = LevelSide(height, i);
    ok = GR_D3D_LogResult(ctx->UpdateTextureLevel(t->texture, uint32_t(i), data[i],
                                                  dev::LevelBytes(format, uint32_t(lw), uint32_t(lh))),
                          "GR_D3D_Context->UpdateSubresource", __FILE__, __LINE__);
  }
  if (!ok) {
    if (t->texture) t->texture->Release();
    delete t;
    return nullptr;
  }
  return t;
}

// The next level of an RGBA8 mip chain: half the size (at least 1), each
// texel the truncated per-channel mean of the 2x2 texels below it, or of two
// texels when the level is one texel wide or high.
std::vector<uint8_t> HalveLevel(const uint8_t* src, int w, int h) {
  const int nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
  std::vector<uint8_t> out(size_t(nw) * size_t(nh) * 4);
  auto at = [&](int x, int y, int c) { return uint32_t(src[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)]); };
  for (int y = 0; y < nh; ++y)
    for (int x = 0; x < nw; ++x)
      for (int c = 0; c < 4; ++c) {
        uint32_t v;
        if (w == 1) v = (at(0, 2 * y, c) + at(0, 2 * y + 1, c)) >> 1;
        else if (h == 1) v = (at(2 * x, 0, c) + at(2 * x + 1, 0, c)) >> 1;
        else v = (at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) + at(2 * x + 1, 2 * y + 1, c)) >> 2;
        out[(size_t(y) * size_t(nw) + size_t(x)) * 4 + size_t(c)] = uint8_t(v);
      }
  return out;
}

// An RGBA8 texture with levels levels generated from level 0.
GpuTexture* CreateMipChain(const uint8_t* pixels, int width, int height, int levels) {
  std::vector<std::vector<uint8_t>> chain;
  std::vector<const uint8_t*> data{pixels};
  for (int i = 1; i < levels; ++i) {
    chain.push_back(HalveLevel(data.back(), LevelSide(width, i - 1), LevelSide(height, i - 1)));
    data.push_back(chain.back().data());
  }
  return CreateLevels(dev::Format::RGBA8Unorm, width, height, levels, data.data());
}

dev::Format BlockFormat(int format) {
  switch (format) {
    case TEXFMT_BC1: return dev::Format::BC1;
    case TEXFMT_BC2: return dev::Format::BC2;
    case TEXFMT_BC7: return dev::Format::BC7;
    default: return dev::Format::BC3;
  }
}

// A texture of a DDS page with all its levels: the blocks as they are when
// the device takes them, else decoded here.
GpuTexture* CreateFromDds(const DdsImage& dds) {
  dev::Device* device = GR_D3D_Device();
  std::vector<const uint8_t*> levels;
  const uint8_t* at = dds.data;
  for (int i = 0; i < dds.levels; ++i) {
    levels.push_back(at);
    at += TextureBlock_LevelBytes(dds.format, LevelSide(dds.width, i), LevelSide(dds.height, i));
  }
  const dev::Format blockFormat = BlockFormat(dds.format);
  if (TextureBlock_CompressedUpload() && device->FormatSupported(blockFormat))
    return CreateLevels(blockFormat, dds.width, dds.height, dds.levels, levels.data());
  std::vector<uint8_t*> decoded;
  for (int i = 0; i < dds.levels; ++i)
    decoded.push_back(BC_DecodeToRGBA(dds.format, levels[size_t(i)], LevelSide(dds.width, i), LevelSide(dds.height, i)));
  std::vector<const uint8_t*> data(decoded.begin(), decoded.end());
  GpuTexture* t = CreateLevels(dev::Format::RGBA8Unorm, dds.width, dds.height, dds.levels, data.data());
  for (uint8_t* p : decoded) TextureBlock_FreePixels(p);
  return t;
}

// A texture of an ASTC file's blocks where the device takes their footprint;
// null where it does not (the caller decodes the file instead).
GpuTexture* CreateFromAstc(const AstcImage& astc) {
  const dev::Format format = dev::AstcFormat(uint32_t(astc.blockWidth), uint32_t(astc.blockHeight));
  if (!TextureBlock_CompressedUpload() || format == dev::Format::Unknown ||
      !GR_D3D_Device()->FormatSupported(format))
    return nullptr;
  return CreateLevels(format, astc.width, astc.height, 1, &astc.data);
}

// Gives the slot its new device texture (false when none was made).
bool Install(TextureSlot* s, GpuTexture* t) {
  if (t == nullptr) return false;
  if (s->texture != nullptr && !s->borrowed) GR_Texture_Delete(s->texture);
  s->texture = t;
  s->borrowed = 0;
  s->loadError = 0;
  s->device = GR_D3D_Device();
  for (size_t i = 0; i < g_Table.slots.size(); ++i)
    if (g_Table.slots[i] == s) t->textureId = int(i);
  // Logged when the slot first has a device texture, not at every upload
  // into one it has (a sprite frame replaced, a page made again).
  if (!s->unpacked) {
    s->unpacked = 1;
    LogTexture(s, "unpacked", int(t->width), int(t->height));
  }
  TextureLoad_RefreshGroup(s->groupIndex);
  return true;
}

}  // namespace

namespace {

// The levels a texture of pixels gets under a mip setting: every texture
// under 1, under 2 the textures that ask for levels (a page whose record
// asks); one that asks gets at most one more level than it asks for.
int WantedLevels(const TextureSlot* s, int width, int height, uint32_t mipMode) {
  if (mipMode != 1 && !(mipMode == 2 && s->mipRequest > 0)) return 1;
  const int levels = FullMipCount(width, height);
  return s->mipRequest > 0 && uint32_t(levels) > s->mipRequest + 1 ? int(s->mipRequest + 1) : levels;
}

// Whether the block holds its levels as they go to the device (DDS and ASTC
// blocks), so no mip setting changes them.
bool BlockKeepsItsLevels(const TextureSlot* s) {
  DdsImage dds;
  AstcImage astc;
  return s->block != nullptr && (TextureBlock_ReadDds(s->block, s->blockSize, &dds) ||
                                 ASTC_ReadFile(s->block, s->blockSize, &astc));
}

// A new device texture for the slot from pixels (width x height RGBA8), or
// from its block when pixels is null, with the levels the mip setting gives.
// Null when nothing could be made.
// Whether the size is refused: the message box says so.
bool SizeRefused(int width, int height) {
  if (width <= kTextureMaxDimension && height <= kTextureMaxDimension) return false;
  char text[256];
  std::snprintf(text, sizeof text,
                "Attempting to create a texture of size %d x %d in SetupD3DTexture, this is bigger than the "
                "maximum allowable dimension (%d)\n",
                width, height, kTextureMaxDimension);
  static const os::DialogButton kOk[] = {{0, "OK"}};
  os::Dialog_MessageBox(os::DialogRequest{"Error", text, kOk, 1, 0});
  return true;
}

GpuTexture* MakeTexture(TextureSlot* s, const uint8_t* pixels, int width, int height, uint32_t mipMode) {
  if (GR_D3D_Device() == nullptr) return nullptr;
  // Sixteen-bit texels of a "RAW " block go to the device as they are; a
  // device without the format gets them widened to RGBA8 (below).
  TextureBlockInfo raw;
  const uint8_t* texels = pixels == nullptr ? TextureBlock_RawTexels(s->block, s->blockSize, &raw) : nullptr;
  if (texels != nullptr && raw.format == TEXFMT_RGBA4) {
    if (SizeRefused(raw.width, raw.height)) return nullptr;
    if (GpuTexture* t = CreateColourTexture(raw.width, raw.height, TEXFMT_RGBA4, false, texels)) return t;
  }
  DdsImage dds;
  // Blocks that go to the device as they stand meet the same size limit
  // as decoded images.
  if (pixels == nullptr && s->block != nullptr && TextureBlock_ReadDds(s->block, s->blockSize, &dds)) {
    if (SizeRefused(dds.width, dds.height)) return nullptr;
    return CreateFromDds(dds);
  }
  AstcImage astc;
  if (pixels == nullptr && s->block != nullptr && ASTC_ReadFile(s->block, s->blockSize, &astc)) {
    if (SizeRefused(astc.width, astc.height)) return nullptr;
    if (GpuTexture* t = CreateFromAstc(astc)) return t;
  }
  uint8_t* decoded = nullptr;
  if (pixels == nullptr && s->block != nullptr) {
    decoded = TextureBlock_Decode(s->block, s->blockSize, s->scalable != 0, &width, &height);
    pixels = decoded;
    if (decoded == nullptr) {
      // An image that cannot be decoded leaves an empty texture of its size.
      width = s->textureWidth > 0 ? s->textureWidth : 1;
      height = s->textureHeight > 0 ? s->textureHeight : 1;
    }
  }
  if (width <= 0 || height <= 0) return nullptr;
  if (SizeRefused(width, height)) {
    TextureBlock_FreePixels(decoded);
    return nullptr;
  }
  const int levels = pixels != nullptr ? WantedLevels(s, width, height, mipMode) : 1;
  GpuTexture* t = levels > 1 ? CreateMipChain(pixels, width, height, levels)
                             : GpuTexture_Create(uint32_t(width), uint32_t(height), pixels, false);
  TextureBlock_FreePixels(decoded);
  return t;
}

}  // namespace

// A texture is made under stage 0's mip setting; binding it at a stage
// whose applied setting wants other levels makes it again (below).
bool TextureSlot_Upload(TextureSlot* s, const uint8_t* pixels, int width, int height) {
  return Install(s, MakeTexture(s, pixels, width, height, RenderStateManager::GetSamplerState(0, SS_MIPENABLE)));
}

// Mode 0 drops a chain, 1 gives one to a texture without, 2 gives one to a
// texture that asks for levels and drops it from one that does not. Only
// RGBA8 textures made from a decoded block or from their CPU copy are made
// again; a block that carries its own levels keeps them. A texture too small
// for a second level is never made again.
void GpuTexture_EnsureUpToDate(GpuTexture* t, int mipMode) {
  if (t == nullptr || mipMode < 0 || t->rtv != nullptr || t->dsv != nullptr) return;
  TextureSlot* s = GR_Texture_Lookup(t->textureId);
  if (s == nullptr || s->texture != t || s->borrowed || s->format != TEXFMT_RGBA8) return;
  const int w = int(t->width), h = int(t->height);
  const bool chain = t->texture->Desc().mipLevels > 1;
  if ((WantedLevels(s, w, h, uint32_t(mipMode)) > 1) == chain) return;
  const uint8_t* copy = s->block == nullptr ? GR_Texture_PixelBuffer(t) : nullptr;
  if ((s->block == nullptr && copy == nullptr) || BlockKeepsItsLevels(s)) return;
  std::vector<uint8_t> pixels;
  if (copy != nullptr) pixels.assign(copy, copy + size_t(w) * size_t(h) * 4);
  GpuTexture* made = MakeTexture(s, copy ? pixels.data() : nullptr, w, h, uint32_t(mipMode));
  if (made == nullptr) return;
  // The record stays where slots, batches and stages hold it; its device
  // texture is the new one.
  std::swap(t->texture, made->texture);
  t->width = made->width;
  t->height = made->height;
  made->texture->Release();
  delete made;
}

void TextureSlot_AdoptBlock(TextureSlot* s, uint8_t* block, uint32_t size) {
  DropOwnedBlock(s);
  s->block = block;
  s->blockSize = size;
  s->ownsBlock = block != nullptr;
  TextureBlockInfo info;
  if (TextureBlock_ReadInfo(block, size, &info)) {
    s->format = info.format;
    SetSizes(s, info.width, info.height, info.width, info.height);
  } else if (block != nullptr) {
    Console_Printf("an error occured\n");
  }
}

bool GR_Texture_Delete(GpuTexture* texture) {
  if (texture == nullptr) return true;
  // Deleting a texture that a pushed level still draws into would leave that
  // level without its target when it comes back. The refusal comes before
  // the render-state manager and the batcher forget the texture (which
  // GpuTexture_Free does): forgetting a texture that stays would lose the
  // texture of draws already batched with it and of stages set to it.
  if (texture != ScreenTarget && GR_IsColourTargetInStack(texture)) {
    Error_ReportRuntime("Cannot free this surface - call surface_reset_target before calling surface_free\n");
    return false;
  }
  for (TextureSlot* s : g_Table.slots) {
    if (s->borrowed && s->texture == texture) {
      s->texture = nullptr;
      s->borrowed = 0;
    }
  }
  GpuTexture_Free(texture);
  return true;
}

// ---------------------------------------------------------------------------
// The table

int GR_Texture_Count() { return int(g_Table.slots.size()); }

int GR_Texture_AllocSlot() {
  for (size_t i = 0; i < g_Table.slots.size(); ++i) {
    if (!g_Table.slots[i]->valid) {
      ClearSlot(g_Table.slots[i]);
      return int(i);
    }
  }
  auto* s = new TextureSlot;
  ClearSlot(s);
  g_Table.slots.push_back(s);
  return int(g_Table.slots.size()) - 1;
}

int GR_Texture_CreatePageSlot(const uint8_t* block, uint32_t blockSize, bool scalable) {
  const int id = NewSlot(1, 1, 1, 1, TEXFMT_RGBA8);
  TextureSlot* s = g_Table.slots[size_t(id)];
  s->scalable = scalable;
  if (block == nullptr) return id;
  s->block = block;
  s->blockSize = blockSize;
  TextureBlockInfo info;
  if (TextureBlock_ReadInfo(block, blockSize, &info)) {
    s->format = info.format;
    SetSizes(s, info.width, info.height, info.width, info.height);
  } else if (TextureBlock_KnownKind(block, blockSize)) {
    Console_Printf("an error occured\n");
  }
  return id;
}

int GR_Texture_CreateFromData(int width, int height, const void* data, uint32_t size, int format) {
  if (width <= 0 || height <= 0 || data == nullptr) return -1;
  const uint64_t rawSize = uint64_t(width) * uint64_t(height) * uint64_t(TextureFormat_BytesPerPixel(format));
  if (uint64_t(size) != rawSize) {
    const int id = GR_Texture_CreateFromImage(static_cast<const uint8_t*>(data), size);
    if (id >= 0) {
      TextureSlot* s = g_Table.slots[size_t(id)];
      s->width = int16_t(width);
      s->height = int16_t(height);
    }
    return id;
  }
  // Raw pixels, clamped to the largest texture; the slot keeps the size asked for.
  dev::Format deviceFormat;
  if (!DeviceFormat(format, &deviceFormat) || GR_D3D_Device() == nullptr) return -1;
  const size_t bpp = size_t(TextureFormat_BytesPerPixel(format));
  const int max = GR_GetMaxTextureSize();
  const int tw = width < max ? width : max;
  const int th = height < max ? height : max;
  const auto* src = static_cast<const uint8_t*>(data);
  std::vector<uint8_t> cropped;
  if (tw != width || th != height) {
    cropped.resize(size_t(tw) * size_t(th) * bpp);
    for (int y = 0; y < th; ++y)
      std::memcpy(&cropped[size_t(y) * size_t(tw) * bpp], src + size_t(y) * size_t(width) * bpp, size_t(tw) * bpp);
    src = cropped.data();
  }
  const int id = NewSlot(width, height, tw, th, format);
  TextureSlot* s = g_Table.slots[size_t(id)];
  // A texture made from data keeps a CPU copy of its texels.
  if (format == TEXFMT_RGBA8) {
    if (TextureSlot_Upload(s, src, tw, th)) {
      GR_Texture_KeepPixels(s->texture, src);
      return id;
    }
  } else if (GpuTexture* t = CreateColourTexture(tw, th, format, false)) {
    s->texture = t;
    s->device = GR_D3D_Device();
    GR_Texture_KeepPixels(t, nullptr);
    // The copy writes the device texture and the CPU copy alike.
    if (Graphics::CopySurface(t, tw, th, src, size_t(tw) * size_t(th) * bpp, format)) return id;
    s->texture = nullptr;
    GpuTexture_Free(t);
  }
  s->valid = 0;
  return -1;
}

// Bitmap words are 0xAARRGGBB; the texture takes bytes R, G, B, A.
int GR_Texture_CreateFromBitmap(const CBitmap32* bitmap) {
  if (bitmap == nullptr || !bitmap->IsValid() || bitmap->GetBits().pixels == nullptr) return -1;
  const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
  const uint32_t* words = bitmap->GetBits().pixels;
  std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
  for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
    const uint32_t c = words[i];
    rgba[4 * i] = uint8_t(c >> 16);
    rgba[4 * i + 1] = uint8_t(c >> 8);
    rgba[4 * i + 2] = uint8_t(c);
    rgba[4 * i + 3] = uint8_t(c >> 24);
  }
  return GR_Texture_CreateFromData(w, h, rgba.data(), uint32_t(rgba.size()), TEXFMT_RGBA8);
}

int GR_Texture_CreateFromAlpha8(int width, int height, const uint8_t* coverage) {
  if (width <= 0 || height <= 0 || coverage == nullptr) return -1;
  const size_t count = size_t(width) * size_t(height);
  std::vector<uint32_t> px(count);
  for (size_t i = 0; i < count; ++i) px[i] = uint32_t(coverage[i]) << 24 | 0xFFFFFFu;
  return GR_Texture_CreateFromData(width, height, px.data(), uint32_t(count * 4), TEXFMT_RGBA8);
}

int GR_Texture_CreateRenderTarget(int width, int height, bool renderTarget, int format) {
  if (width <= 0 || height <= 0 || GR_D3D_Device() == nullptr) return -1;
  const bool depth = !renderTarget && (format == TEXFMT_DEPTH || format == TEXFMT_DEPTH24S8);
  // With antialiasing on, targets draw multisampled and resolve when used.
  const uint32_t samples = GR_GetAntialias() > 1 ? uint32_t(GR_GetAntialias()) : 1u;
  // A depth format asked for as a render target is a colour target: the
  // device has no colour texels of the depth layout, so it gets RGBA8 ones
  // (the same four bytes a texel) and the slot keeps the format asked for.
  const int colourFormat = format == TEXFMT_DEPTH || format == TEXFMT_DEPTH24S8 ? TEXFMT_RGBA8 : format;
  GpuTexture* t = depth ? GpuTexture_CreateDepth(uint32_t(width), uint32_t(height), samples)
                        : CreateColourTexture(width, height, colourFormat, renderTarget, nullptr,
                                              renderTarget ? samples : 1u);
  if (t == nullptr) return -1;
  const int id = NewSlot(width, height, width, height, format == TEXFMT_DEPTH ? TEXFMT_DEPTH24S8 : format);
  TextureSlot* s = g_Table.slots[size_t(id)];
  s->texture = t;
  s->device = GR_D3D_Device();
  return id;
}

int GR_Texture_CreateFromImage(const uint8_t* block, uint32_t blockSize) {
  if (block == nullptr || !TextureBlock_KnownKind(block, blockSize)) return -1;
  auto* copy = static_cast<uint8_t*>(MEM_ALLOC_RAW(blockSize ? blockSize : 1));
  std::memcpy(copy, block, blockSize);
  const int id = NewSlot(1, 1, 1, 1, TEXFMT_RGBA8);
  TextureSlot* s = g_Table.slots[size_t(id)];
  s->block = copy;
  s->blockSize = blockSize;
  s->ownsBlock = 1;
  TextureBlockInfo info;
  if (TextureBlock_ReadInfo(copy, blockSize, &info)) {
    s->format = info.format;
    SetSizes(s, info.width, info.height, info.width, info.height);
  } else {
    Console_Printf("an error occured\n");
  }
  return id;
}

// ---------------------------------------------------------------------------
// Lookup

TextureSlot* GR_Texture_Lookup(int id) {
  if (id < 0 || size_t(id) >= g_Table.slots.size()) return nullptr;
  TextureSlot* s = g_Table.slots[size_t(id)];
  return s->valid ? s : nullptr;
}

bool GR_Texture_EnsureLoaded(int id, bool pendingCounts, bool force, bool synchronous, bool viaGroup) {
  TextureSlot* s = GR_Texture_Lookup(id);
  if (s == nullptr) return false;
  const bool present = MakePresent(s);
  if (!force && !s->builtinGroup && !TextureLoad_Implicit()) return pendingCounts || present;
  bool groupLoaded = false;
  if (viaGroup && TextureLoad_SlotInDynamicGroup(s, &groupLoaded)) {
    if (groupLoaded && present) return true;
    TextureLoad_RequestGroupOf(s, synchronous);
    return pendingCounts || MakePresent(s);
  }
  if (present) return true;
  // A page inside the package is never loaded from a file.
  if (s->block == nullptr && s->pageIndex >= 0) TextureLoad_RequestPage(id, synchronous);
  return pendingCounts || MakePresent(s);
}

TextureSlot* GR_Texture_Get(int id, bool pendingCounts, bool force, bool synchronous, bool viaGroup) {
  TextureSlot* s = GR_Texture_Lookup(id);
  if (s == nullptr) return nullptr;
  if (GR_Texture_EnsureLoaded(id, pendingCounts, force, synchronous, viaGroup)) return s;
  if (s->texture != nullptr && !s->borrowed) {
    Console_Printf("State error for texture %d\n", id);
    return s;
  }
  const int stand = TextureLoad_DefaultSpriteTexture();
  if (stand >= 0 && GR_Texture_EnsureLoaded(stand, true, true, false, false) && Lend(s, stand)) return s;
  const int fallback = TextureLoad_FallbackTexture();
  if (fallback >= 0 && GR_Texture_EnsureLoaded(fallback, false, true, false, false) && Lend(s, fallback)) return s;
  return nullptr;
}

GpuTexture* GR_Texture_GetNative(int id) {
  TextureSlot* s = GR_Texture_Get(id);
  return (s == nullptr || s->borrowed) ? nullptr : s->texture;
}

const TexturePageEntry* GR_Texture_HandleEntry(const RValue* handle) {
  if (handle == nullptr || Value_Kind(handle) != VALUE_PTR) return nullptr;
  const uintptr_t p = uintptr_t(handle->ptr);
  // -1 and small values are texture ids carried in a pointer value.
  if (p == UINTPTR_MAX || p <= uintptr_t(g_Table.slots.size())) return nullptr;
  return static_cast<const TexturePageEntry*>(handle->ptr);
}

int GR_Texture_IdFromHandle(const RValue* handle) {
  if (handle == nullptr) return -1;
  if (Value_Kind(handle) == VALUE_PTR) {
    if (const TexturePageEntry* e = GR_Texture_HandleEntry(handle)) return e->texturePage;
    return int(intptr_t(handle->ptr));
  }
  return Value_ToInt32(handle);
}

namespace {

float UVExtent(const RValue* handle, bool horizontal) {
  const bool isEntry = GR_Texture_HandleEntry(handle) != nullptr;
  const int id = GR_Texture_IdFromHandle(handle);
  if (id == -1) return 1.0f;
  if (!isEntry && !GR_Texture_EnsureLoaded(id, true, false, false, true)) return 1.0f;
  const TextureSlot* s = GR_Texture_Get(id, true, false, false, true);
  if (s == nullptr) return 1.0f;
  return horizontal ? float(s->width) * s->texelWidth : float(s->height) * s->texelHeight;
}

}  // namespace

float GR_Texture_GetUVWidth(const RValue* handle) { return UVExtent(handle, true); }
float GR_Texture_GetUVHeight(const RValue* handle) { return UVExtent(handle, false); }

void GR_Texture_Prefetch(int id) {
  if (GR_Texture_EnsureLoaded(id, false, false, false, true)) GR_Texture_Get(id, false, true, false, true);
}

void GR_Texture_SetPriority(int id) { GR_Texture_Get(id); }

bool GR_Texture_IsFormatSupported(int format) { return GR_SurfaceFormatSupported(format); }

// ---------------------------------------------------------------------------
// Release

void GR_Texture_Free(int id) {
  if (id < 0 || size_t(id) >= g_Table.slots.size()) return;
  TextureSlot* s = g_Table.slots[size_t(id)];
  if (s->texture != nullptr && !s->borrowed) {
    // A texture still bound as a target stays with its slot.
    const int w = int(s->texture->width), h = int(s->texture->height);
    if (!GR_Texture_Delete(s->texture)) return;
    s->texture = nullptr;
    NoteReleased(s, w, h);
  }
  // A page read from its file goes with its texture; a page inside the
  // package keeps its image.
  if (s->ownsBlock) DropOwnedBlock(s);
  if (s->groupIndex >= 0) {
    TextureLoad_RefreshGroup(s->groupIndex);
    TextureLoad_GroupUnloaded(s->groupIndex);
  }
  if (s->pageIndex == -1) {
    s->texture = nullptr;
    s->borrowed = 0;
    s->valid = 0;
  }
}

// Only a texture with an image to make it again from lets its device
// texture go. A surface's texture, or one made from pixels or a bitmap, has
// nothing to come back from: releasing it would lose its contents (a
// surface would come back blank on its next use), so it stays on the
// device through every flush.
bool GR_Texture_ReleaseDeviceTexture(int id) {
  TextureSlot* s = GR_Texture_Lookup(id);
  if (s == nullptr || s->borrowed || s->texture == nullptr || s->block == nullptr) return false;
  GpuTexture* t = s->texture;
  s->texture = nullptr;
  NoteReleased(s, int(t->width), int(t->height));
  GR_Texture_Delete(t);
  TextureLoad_RefreshGroup(s->groupIndex);
  return true;
}

void GR_Texture_FlushAll() {
  VertexBuilder_Flush();
  for (size_t i = 0; i < g_Table.slots.size(); ++i) GR_Texture_ReleaseDeviceTexture(int(i));
}

void GR_Texture_FreeAll() {
  for (size_t i = 0; i < g_Table.slots.size(); ++i) GR_Texture_Free(int(i));
  for (TextureSlot* s : g_Table.slots) {
    DropOwnedBlock(s);
    delete s;
  }
  g_Table = Table();
}

void GR_Texture_ClearTable() {
  for (TextureSlot* s : g_Table.slots) {
    DropOwnedBlock(s);
    delete s;
  }
  g_Table = Table();
}

void GR_Texture_SetPageSlots(const int* ids, int count) { g_Table.pageToSlot.assign(ids, ids + count); }

int GR_Texture_PageCount() { return int(g_Table.pageToSlot.size()); }

int GR_Texture_PageSlot(int page) {
  return (page >= 0 && size_t(page) < g_Table.pageToSlot.size()) ? g_Table.pageToSlot[size_t(page)] : -1;
}

void GR_Texture_ReleasePages() {
  for (int id : g_Table.pageToSlot) {
    TextureSlot* s = GR_Texture_Lookup(id);
    if (s == nullptr) continue;
    GR_Texture_Free(id);
    DropOwnedBlock(s);
    s->texture = nullptr;
    s->borrowed = 0;
    s->valid = 0;
  }
  g_Table.pageToSlot.clear();
}
