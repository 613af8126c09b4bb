// What the font area's files share and no other area needs.
#pragma once

#include <stdint.h>

#include <vector>

#include "runner/font/Font.h"

// One cell of a glyph cache.
struct GlyphCacheSlot {
  GlyphCacheSlot* next;  // towards the least recently used
  GlyphCacheSlot* prev;  // towards the most recently used
  FontGlyph* glyph;      // the glyph whose image the cell holds, or null
  int32_t x, y;          // content position (inside the padding)
  int64_t frame;         // frame number of the last use
};

// The cells of a FreeType font's cache texture, most recently used first.
struct GlyphCache {
  GlyphCacheSlot* head = nullptr;  // most recently used
  GlyphCacheSlot* tail = nullptr;  // least recently used
  std::vector<GlyphCacheSlot> slots;
  int32_t textureId = -1;
  int32_t width = 0, height = 0;
  void* face = nullptr;  // FT_Face
  int32_t cellW = -1, cellH = -1;  // content size: the largest glyph seen
  int32_t padX = 2, padY = 2;
  bool sdf = false;
  bool directSdf = false;  // never set: distance fields are made from a rendered bitmap
  int32_t spread = 0;      // the spread the cells were laid out for
  std::vector<uint32_t> pixels;  // CPU copy of the texture, 0xAABBGGRR
};

// Rasterises the glyph into the cache when it is not there and stamps its
// cell with the current frame.
void GlyphCache_Touch(CFontKW* font, FontGlyph* glyph);
void GlyphCache_Layout(CFontKW* font);

// The UTF-8 text as code points with a terminating 0.
void Text_Decode(const char* text, std::vector<uint32_t>* out);

// The FreeType library's current SDF spread (for the SDF passes).
bool FreeType_SetSpread(int32_t spread, const char* fontName);
// Starts the FreeType library once and reads its default spread.
void FreeType_Init();
