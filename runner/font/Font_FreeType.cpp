// Fonts opened from font files with FreeType, and their glyph cache.
//
// Opening a face builds a glyph record (metrics only) for every character of
// its Unicode map and kerning pairs within the requested range; images are
// rasterised only when text first needs them. The cache is one square texture
// divided into equal cells sized for the largest glyph seen so far; a new
// glyph takes the least recently filled cell. A cell that was already drawn
// from in this frame is reused only after the batch is flushed, because the
// queued vertices still sample its old image.
//
// All messages go to the debug console.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/font/Font.h"
#include "runner/font/Font_Internal.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/io/FilePath.h"
#include "runner/run/OsFiles.h"

namespace {

// The largest character code that gets a glyph record.
constexpr FT_ULong kLastCode = 0xFFFF;
// A cell's pixels when it holds nothing: white, transparent.
constexpr uint32_t kClearPixel = 0x00FFFFFF;
// Fonts from files keep kerning only for characters up to this one.
constexpr int32_t kLastKerned = 255;
constexpr int32_t kDotsPerInch = 96;
// Used when the page size variable does not exist or cannot be read.
constexpr int32_t kDefaultPageSize = 1024;
// FreeType's own default for the distance-field spread.
constexpr int32_t kDefaultSpread = 8;

FT_Library g_library = nullptr;
bool g_triedInit = false;
// The spread the library is set to now. It is one setting for all fonts, remembered here so that
// FreeType_SetSpread can skip a call that changes nothing.
int32_t g_librarySpread = 0;

// 26.6 fixed point up to whole pixels.
int32_t Ceil26(FT_Pos v) { return int32_t((v + 63) >> 6); }

// Null for a font that has no cache, that is, one not opened from a file.
FT_Face FaceOf(const CFontKW* f) { return f->cache != nullptr ? static_cast<FT_Face>(f->cache->face) : nullptr; }

// The record and its kerning pairs share one zeroed block, so the single std::free in Release
// frees both.
FontGlyph* NewGlyph(uint16_t ch, int kerningCount) {
  auto* g = static_cast<FontGlyph*>(std::calloc(1, sizeof(FontGlyph) + size_t(kerningCount) * sizeof(FontKerning)));
  g->ch = ch;
  g->kerningCount = int16_t(kerningCount);
  return g;
}

int32_t PageSizeSetting() {
  RValue v{};
  const int32_t id = Variable_FindIdByName("font_texture_page_size");
  if (id < 0 || !BuiltinVar_Get(nullptr, id, 0, &v)) return kDefaultPageSize;
  // The variable holds a 32-bit integer. A size the device cannot make a
  // texture of (0 or less, or beyond its largest) gives no cache texture,
  // and the font is refused with the cache's error.
  const int32_t size = int32_t(Value_ToInt64(&v));
  Value_Free(&v);
  return size;
}

// The index of the glyph record in the font's sorted table.
int32_t GlyphIndex(const CFontKW* f, const FontGlyph* g) {
  // Several records can have the same character, since OpenFace adds a space of its own beside the
  // one in the font's map. The search finds the first of them, then compares pointers to get the
  // exact record. The result also indexes cacheSlots, which runs parallel to glyphs.
  FontGlyph** end = f->glyphs + f->glyphCount;
  FontGlyph** it =
      std::lower_bound(f->glyphs, end, g->ch, [](const FontGlyph* a, uint16_t c) { return a->ch < c; });
  for (; it != end && (*it)->ch == g->ch; ++it)
    if (*it == g) return int32_t(it - f->glyphs);
  return -1;
}

// Rows in pixels are a whole page width apart, so the rectangle is first copied into a tightly
// packed buffer. Without a native texture nothing is written, but pixels keeps the image.
void Upload(GlyphCache* c, int32_t x, int32_t y, int32_t w, int32_t h) {
  GpuTexture* t = GR_Texture_GetNative(c->textureId);
  if (t == nullptr) return;
  std::vector<uint32_t> rect(size_t(w) * size_t(h));
  for (int32_t row = 0; row < h; ++row)
    std::memcpy(&rect[size_t(row) * size_t(w)], &c->pixels[size_t(y + row) * size_t(c->width) + size_t(x)],
                size_t(w) * 4);
  GR_Texture_WritePixels(reinterpret_cast<const uint8_t*>(rect.data()), t, x, y, w, h);
}

// Rasterises one glyph into the least recently filled cell.
void GlyphCache_Add(CFontKW* f, FontGlyph* glyph, int64_t frame, bool antialiased) {
  GlyphCache* c = f->cache;
  FT_Face face = FaceOf(f);
  bool rendered = false;
  if (FT_Load_Glyph(face, FT_Get_Char_Index(face, glyph->ch), 0) == 0 &&
      FT_Render_Glyph(face->glyph, antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0) {
    rendered = true;
    // The distance field is made from the bitmap just rendered, which is the work of FreeType's
    // "bsdf" module; that is why the spread is set on that module.
    if (c->sdf) FT_Render_Glyph(face->glyph, FT_RENDER_MODE_SDF);
  }
  const FT_GlyphSlot gs = face->glyph;
  const FT_Bitmap& bm = gs->bitmap;
  int32_t gap = 0;
  if (rendered) {
    // The number of empty rows between the line's top and the glyph's image. With an ascender of
    // 18 pixels and a bearing of 12 the gap is 6, so a 12-row bitmap needs a cell 18 high. The gap
    // is negative when the glyph rises above the ascender.
    gap = Ceil26(face->size->metrics.ascender - gs->metrics.horiBearingY);
    const int32_t needW = int32_t(bm.width), needH = int32_t(bm.rows) + std::max(gap, 0);
    // Cells grow but never shrink here. A new layout empties the whole cache and rebuilds the slot
    // list, so it must happen before a slot is chosen below.
    if (needW > c->cellW || needH > c->cellH) {
      c->cellW = std::max(c->cellW, needW);
      c->cellH = std::max(c->cellH, needH);
      GlyphCache_Layout(f);
    }
  }
  GlyphCacheSlot* slot = c->tail;
  if (slot == nullptr) return;
  // Moves the slot to the front, leaving the oldest filled one at the tail. Drawing a cached glyph
  // does not reorder the list: with three cells filled by A, B and C, the next glyph replaces A
  // even if A was just drawn. A lone slot is head and tail at once and needs no relinking.
  if (slot != c->head) {
    c->tail = slot->prev;
    c->tail->next = nullptr;
    slot->prev = nullptr;
    slot->next = c->head;
    c->head->prev = slot;
    c->head = slot;
  }
  if (slot->glyph != nullptr) {
    if (slot->frame == frame) VertexBuilder_Flush();
    // The position -1, -1 tells GlyphCache_Touch to rasterise the evicted glyph again when it is
    // next needed. Its cacheSlots entry is cleared too, as the cell now belongs to another glyph.
    slot->glyph->x = slot->glyph->y = -1;
    const int32_t old = GlyphIndex(f, slot->glyph);
    if (old >= 0) f->cacheSlots[old] = nullptr;
  }
  slot->glyph = glyph;
  const int32_t index = GlyphIndex(f, glyph);
  if (index >= 0) f->cacheSlots[index] = slot;
  glyph->x = int16_t(slot->x);
  glyph->y = int16_t(slot->y);
  // A slot's position is the inner corner of its cell; the padding lies outside it and is cleared
  // and uploaded along with it.
  const int32_t left = slot->x - c->padX, top = slot->y - c->padY;
  const int32_t right = left + c->cellW + 2 * c->padX, bottom = top + c->cellH + 2 * c->padY;
  // Layout makes one slot even when a cell is larger than the page, and that slot is caught here.
  // The glyph goes back to uncached, so a later touch tries again.
  if (left < 0 || top < 0 || right > c->width || bottom > c->height) {
    Console_Printf("ERROR: Font cache too small for font glyph - cache size is %dx%d, glyph bounds are %d,%d to %d,%d\n",
                   c->width, c->height, left, top, right, bottom);
    glyph->x = glyph->y = -1;
    return;
  }
  // The whole cell is cleared, not just the new image's area, because the previous glyph may have
  // been larger.
  for (int32_t y = top; y < bottom; ++y)
    std::fill_n(&c->pixels[size_t(y) * size_t(c->width) + size_t(left)], right - left, kClearPixel);
  // The real bitmap size replaces the estimate made when the face was opened; a distance field,
  // for one, is larger than the outline. A glyph that failed to render keeps its old metrics and
  // an empty cell, and is not tried again while it stays cached.
  if (rendered) {
    glyph->w = int16_t(bm.width);
    glyph->shift = int16_t(Ceil26(gs->metrics.horiAdvance));
    glyph->offset = int16_t(Ceil26(gs->metrics.horiBearingX));
    // A glyph that rises above the ascender starts at the top of its cell and is moved up by
    // yoffset instead. A gap of -2 gives yoffset -2 and no empty rows.
    if (gap < 0) {
      glyph->yoffset = int16_t(gap);
      gap = 0;
    }
    glyph->h = int16_t(gap + int32_t(bm.rows));
    const int32_t rows = std::min<int32_t>(int32_t(bm.rows), c->cellH - gap);
    const int32_t cols = std::min<int32_t>(int32_t(bm.width), c->cellW);
    for (int32_t r = 0; r < rows; ++r) {
      // A negative pitch is read as rows stored bottom first: of 5 rows, the top one (r = 0) is
      // then the fifth in memory.
      const uint8_t* src =
          bm.pitch >= 0 ? bm.buffer + size_t(r) * size_t(bm.pitch) : bm.buffer + size_t(int32_t(bm.rows) - 1 - r) * size_t(-bm.pitch);
      uint32_t* dst = &c->pixels[size_t(slot->y + gap + r) * size_t(c->width) + size_t(slot->x)];
      for (int32_t x = 0; x < cols; ++x) {
        uint32_t value;
        // Mono bitmaps pack eight pixels to a byte, leftmost in the highest bit: pixel 10 is mask
        // 0x20 of byte 1.
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) value = (src[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
        else value = src[x];
        // Coverage goes into alpha and the colour stays white, as in clear pixels, so blending
        // neighbouring pixels does not darken the glyph's edge.
        dst[x] = 0x00FFFFFF | value << 24;
      }
    }
  }
  Upload(c, left, top, right - left, bottom - top);
}

}  // namespace

// A file font without a positive spread draws with 8; other fonts return the stored value, even 0.
int32_t CFontKW::DrawSpread() const { return sdfSpread > 0 || !IsFreeType() ? sdfSpread : kDefaultSpread; }

void FreeType_Init() {
  if (g_triedInit) return;
  // Set before the attempt, so a failure is not retried; g_library then stays null and OpenFace
  // reports an error for each font.
  g_triedInit = true;
  // FreeType's memory comes from the engine allocator's hooks.
  static FT_MemoryRec_ memory = {
      nullptr,
      [](FT_Memory, long size) -> void* { return Memory_HookAlloc(size_t(size)); },
      [](FT_Memory, void* block) { Memory_HookFree(block); },
      [](FT_Memory, long, long size, void* block) -> void* { return Memory_HookRealloc(block, size_t(size)); },
  };
  FT_Error e = FT_New_Library(&memory, &g_library);
  // FT_New_Library gives a library without modules, so the font drivers and renderers have to be
  // added by hand.
  if (e == 0) {
    FT_Add_Default_Modules(g_library);
    FT_Set_Default_Properties(g_library);
  }
  if (e != 0) {
    Console_Printf("Error while initialising FreeType %d\n", int(e));
    g_library = nullptr;
    return;
  }
  FT_Int spread = 0;
  const FT_Error pe = FT_Property_Get(g_library, "bsdf", "spread", &spread);
  if (pe != 0) Console_Printf("Couldn't get SDF spread value from FreeType %d\n", int(pe));
  else g_librarySpread = int32_t(spread);
}

bool FreeType_SetSpread(int32_t spread, const char* fontName) {
  if (g_library == nullptr) return false;
  // Saves a property call for each glyph, since GlyphCache_Touch comes here before rasterising for
  // any font with distance fields on.
  if (spread == g_librarySpread) return true;
  FT_Int value = spread;
  if (FT_Property_Set(g_library, "bsdf", "spread", &value) != 0) {
    Console_Printf("Could not set spread value of %d for SDF rendering of font %s\n", spread,
                   fontName != nullptr ? fontName : "unknown");
    return false;
  }
  g_librarySpread = spread;
  return true;
}

void CFontKW::InitFromFile(const char* fileName, float pointSize, bool isBold, bool isItalic, int32_t firstChar,
                           int32_t lastChar) {
  Release();
  const size_t n = std::strlen(fileName != nullptr ? fileName : "");
  name = new char[n + 1];
  std::memcpy(name, fileName != nullptr ? fileName : "", n + 1);
  size = pointSize;
  bold = isBold;
  italic = isItalic;
  // This range limits kerning only; glyph records are made for the whole map. A request for 32 to
  // 1000 keeps pairs for 32 to 255.
  first = std::max(firstChar, 0);
  last = std::min(lastChar, kLastKerned);
  charset = 0;
  antialias = Font_GetAddEnableAA() ? 3 : 0;
  valid = OpenFace();
}

bool CFontKW::OpenFace() {
  // The file: the save area's copy, else the game's, else a system font.
  uint32_t bytes = 0;
  uint8_t* data = nullptr;
  if (File_ExistsInSave(name)) data = File_LoadFromSave(name, &bytes);
  else if (File_Exists(name)) data = File_LoadFromBundle(name, &bytes);
  else if (Font_SystemFileExists(name)) data = Font_LoadSystemFile(name, &bytes);
  if (data == nullptr) {
    Console_Printf("FreeType :: unable to find font file %s\n", name);
    return false;
  }
  // FreeType reads from this buffer for as long as the face is open, without a copy of its own, so
  // the font keeps it until ReleaseFreeType.
  fileData = data;
  fileSize = bytes;
  FT_Face face = nullptr;
  FT_Error e = g_library != nullptr ? FT_New_Memory_Face(g_library, data, FT_Long(bytes), 0, &face) : FT_Err_Invalid_Library_Handle;
  if (e != 0) {
    Console_Printf("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", unsigned(e), int(e), name);
    return false;
  }
  // The cache takes the face before the remaining checks, so that after a failure further down
  // ReleaseFreeType can still close it.
  cache = new GlyphCache();
  cache->face = face;
  // The size is in points, in 26.6 fixed point. At 96 dots per inch 12 points become 16 pixels;
  // the width of 0 means the same as the height.
  if ((e = FT_Set_Char_Size(face, 0, FT_F26Dot6(size * 64), kDotsPerInch, kDotsPerInch)) != 0) {
    Console_Printf("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", unsigned(e), int(e));
    return false;
  }
  if ((e = FT_Select_Charmap(face, FT_ENCODING_UNICODE)) != 0) {
    Console_Printf("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n", unsigned(e),
                   int(e));
    return false;
  }
  // The map is walked in ascending order, which also leaves each glyph's kerning pairs sorted, as
  // FindKerning's search requires.
  std::vector<FT_ULong> codes;
  FT_UInt index = 0;
  for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0; code = FT_Get_Next_Char(face, code, &index))
    if (code <= kLastCode) codes.push_back(code);
  std::vector<FT_UInt> indices(codes.size());
  for (size_t i = 0; i < codes.size(); ++i) indices[i] = FT_Get_Char_Index(face, codes[i]);

  glyphCount = int32_t(codes.size()) + 1;
  glyphs = new FontGlyph*[size_t(glyphCount)];
  ownsGlyphs = true;
  // An extra space record, so that the font has one even if its map does not. Its w and h stay 0,
  // so it never enters the cache.
  FontGlyph* space = NewGlyph(32, 0);
  if (FT_Load_Glyph(face, FT_Get_Char_Index(face, 32), 0) == 0)
    space->shift = int16_t(Ceil26(face->glyph->metrics.horiAdvance));
  glyphs[0] = space;
  const bool kerning = FT_HAS_KERNING(face);
  const FT_Pos ascender = face->size->metrics.ascender;
  for (size_t i = 0; i < codes.size(); ++i) {
    const FT_ULong c = codes[i];
    std::vector<FontKerning> pairs;
    // Each character in range is tested against all codes. FT_Get_Kerning takes the left glyph
    // first, so d is the preceding character and the pair is stored with c, the following one.
    if (kerning && int32_t(c) >= first && int32_t(c) <= last) {
      for (size_t j = 0; j < codes.size(); ++j) {
        const FT_ULong d = codes[j];
        if (d == c || int32_t(d) < first || int32_t(d) > last) continue;
        FT_Vector v;
        if (FT_Get_Kerning(face, indices[j], indices[i], FT_KERNING_DEFAULT, &v) == 0 && v.x != 0)
          pairs.push_back({uint16_t(d), int16_t(Ceil26(v.x))});
      }
    }
    FontGlyph* g = NewGlyph(uint16_t(c), int(pairs.size()));
    std::copy(pairs.begin(), pairs.end(), g->Kerning());
    g->x = g->y = -1;
    if (FT_Load_Glyph(face, indices[i], 0) == 0) {
      const FT_Glyph_Metrics& m = face->glyph->metrics;
      g->w = int16_t(Ceil26(m.width));
      // Height runs from the line's top to the glyph's bottom, including the empty rows above the
      // image: ascender 18, height 14 and bearing 12 give 20.
      g->h = int16_t(Ceil26(ascender + m.height - m.horiBearingY));
      g->shift = int16_t(Ceil26(m.horiAdvance));
      g->offset = int16_t(Ceil26(m.horiBearingX));
    }
    glyphs[i + 1] = g;
  }
  // Puts the added space in its place. Glyph search and GlyphIndex both rely on this order, and it
  // must not change once cacheSlots is in use.
  std::stable_sort(glyphs, glyphs + glyphCount, [](const FontGlyph* a, const FontGlyph* b) { return a->ch < b->ch; });
  lineHeight = Ceil26(face->size->metrics.height);

  int32_t w = PageSizeSetting();
  // Halves the page while it could hold more than four times the glyphs. With a line height and
  // widest advance of 20, a cell counts as 24 x 24; for 200 records a 1024 page holds 1820, more
  // than 800, while 512 holds 455 and is kept. The 64-bit products keep large sizes from
  // overflowing.
  const int64_t cellRow = int64_t(lineHeight) + 4, cellCol = int64_t(Ceil26(face->size->metrics.max_advance)) + 4;
  while (w > 1 && int64_t(w) * w / std::max<int64_t>(cellRow * cellCol, 1) > 4 * int64_t(glyphCount)) w /= 2;
  cache->textureId = GR_Texture_CreateRenderTarget(w, w, true, TEXFMT_RGBA8);
  if (GR_Texture_Lookup(cache->textureId) == nullptr) {
    Error_ReportRuntime("Couldn't initialise glyph cache due to missing texture");
    cache->textureId = -1;
    return false;
  }
  cache->width = cache->height = w;
  cache->pixels.assign(size_t(w) * size_t(w), kClearPixel);
  // Gives the new texture known, clear contents that match pixels.
  Upload(cache, 0, 0, w, w);
  cache->spread = sdfSpread;
  // The empty parentheses set all entries to null, meaning no glyph has a cell yet.
  cacheSlots = new GlyphCacheSlot*[size_t(glyphCount)]();
  textureId = cache->textureId;
  return true;
}

void CFontKW::ReleaseFreeType() {
  if (cache != nullptr) {
    // The face must be closed before its file data is freed below. With no face open the pointers
    // are null and this does nothing harmful, so Release calls it for every kind of font.
    if (cache->face != nullptr) FT_Done_Face(static_cast<FT_Face>(cache->face));
    if (cache->textureId >= 0) GR_Texture_Free(cache->textureId);
    delete cache;
    cache = nullptr;
  }
  delete[] cacheSlots;
  cacheSlots = nullptr;
  if (fileData != nullptr) Memory_Free(fileData);
  fileData = nullptr;
  fileSize = 0;
  textureId = -1;
}

void GlyphCache_Layout(CFontKW* f) {
  GlyphCache* c = f->cache;
  // Queued vertices still refer to the old cells, so they are drawn before the cells are given
  // away. Then all glyphs are marked uncached and come back one by one as text needs them. Pixels
  // are not cleared here; GlyphCache_Add clears each cell as it fills it.
  VertexBuilder_Flush();
  for (GlyphCacheSlot& s : c->slots)
    if (s.glyph != nullptr) s.glyph->x = s.glyph->y = -1;
  c->slots.clear();
  c->head = c->tail = nullptr;
  std::fill_n(f->cacheSlots, f->glyphCount, nullptr);
  if (c->cellW <= 0 || c->cellH <= 0) return;
  const int32_t stepX = c->cellW + 2 * c->padX, stepY = c->cellH + 2 * c->padY;
  // With a 256 page, cells of 20 x 30 and padding of 1, a step is 22 x 32, giving 11 columns, 8
  // rows and 88 slots.
  const int32_t count = std::max(1, (c->height / stepY) * (c->width / stepX));
  // Sized once, before linking: the slots point at each other, and a later resize could move them.
  c->slots.resize(size_t(count));
  int32_t x = c->padX, y = c->padY;
  for (int32_t i = 0; i < count; ++i) {
    GlyphCacheSlot& s = c->slots[size_t(i)];
    s = GlyphCacheSlot{i + 1 < count ? &c->slots[size_t(i) + 1] : nullptr, i > 0 ? &c->slots[size_t(i) - 1] : nullptr,
                       nullptr, x, y, -1};
    x += stepX;
    // In the same example x runs from 1 to 221; the next value, 243, is past 235, so a new row
    // begins.
    if (x > c->width - c->padX - c->cellW) {
      x = c->padX;
      y += stepY;
    }
  }
  c->head = &c->slots.front();
  c->tail = &c->slots.back();
}

void GlyphCache_Touch(CFontKW* f, FontGlyph* g) {
  const int64_t frame = Font_FrameNumber();
  if (g->x == -1 && g->y == -1) {
    // The spread belongs to the library, and another font may have changed it since, so it is set
    // again before each rasterising.
    if (f->sdfEnabled) FreeType_SetSpread(f->DrawSpread(), f->name);
    GlyphCache_Add(f, g, frame, f->antialias != 0);
  }
  const int32_t index = GlyphIndex(f, g);
  // GlyphCache_Add compares this stamp with the current frame to decide whether it must flush
  // before reusing the cell.
  if (index >= 0 && f->cacheSlots[index] != nullptr) f->cacheSlots[index]->frame = frame;
}

void CFontKW::SetSDF(bool on) {
  if (!IsFreeType()) return;
  sdfEnabled = on;
  // The cached images are of the other kind after a change, so all are dropped; setting the same
  // value again keeps them.
  if (cache->sdf != on) {
    cache->sdf = on;
    GlyphCache_Layout(this);
  }
}

void CFontKW::SetSpread(int32_t spread) {
  if (!IsFreeType()) return;
  sdfSpread = spread;
  if (cache->spread != spread) {
    cache->spread = spread;
    // Plain images do not depend on the spread, so the cache is emptied only while it holds
    // distance fields.
    if (cache->sdf) GlyphCache_Layout(this);
  }
}
