// The font record: loading a FONT record, sprite fonts, the built-in default
// font, and the glyph and kerning lookups that measuring and drawing share.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/base/PackageRead.h"
#include "runner/font/Font.h"
#include "runner/font/Font_Internal.h"
#include "runner/gfx/Texture.h"
#include "runner/os/DialogText.h"
#include "runner/sprite/Sprite.h"

namespace {

// The package's record layouts.
constexpr uint32_t kRecordHeaderOld = 44;  // glyph offsets start here before format version 17
// A new record has four more words between the scale factors and the glyph count. The count is the
// last word of either header, so it sits at byte 40 of an old record and at byte 56 of a new one.
constexpr uint32_t kRecordHeaderNew = 60;
constexpr int kFirstNewLayoutVersion = 17;
// The character a font draws for characters it lacks.
constexpr uint32_t kMissingGlyph = 0x25AF;

// A null text gives an empty string, so the result is never null. The copy comes from new[], which
// is why Release frees name with delete[].
char* CopyText(const char* text) {
  if (text == nullptr) text = "";
  const size_t n = std::strlen(text);
  char* out = new char[n + 1];
  std::memcpy(out, text, n + 1);
  return out;
}

// Reads a little-endian word byte by byte, so p needs no alignment. The caller must have checked
// that four bytes are there.
uint32_t U32At(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

float F32At(const uint8_t* p) {
  const uint32_t bits = U32At(p);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// first-character word: bits 0-15 first, 16-23 charset, 24-31 anti-aliasing + 1.
void TakeFirstWord(CFontKW* f, uint32_t word) {
  // A zero charset or anti-aliasing byte leaves that field as it was. Example: 0x03010020 gives
  // first 32, charset 1 and antialias 2.
  f->first = int32_t(word & 0xFFFF);
  if ((word >> 16 & 0xFF) != 0) f->charset = int32_t(word >> 16 & 0xFF);
  if ((word >> 24) != 0) f->antialias = int32_t(word >> 24) - 1;
}

// Gives 0 for a font without glyphs; empty table slots are passed over.
int32_t TallestGlyph(const CFontKW* f) {
  int32_t h = 0;
  for (int32_t i = 0; i < f->glyphCount; ++i)
    if (f->glyphs[i] != nullptr) h = std::max<int32_t>(h, f->glyphs[i]->h);
  return h;
}

}  // namespace

CFontKW::CFontKW() = default;

CFontKW::~CFontKW() { Release(); }

// Returns the font to an empty state. Load, both Init methods here and InitFromFile call it first,
// so a font object can be reused. The ownership flags must be read before they are cleared: a
// loaded font's glyphs lie inside the package and must not be freed, while sprite, built-in and
// file fonts allocate theirs one by one.
void CFontKW::Release() {
  delete[] name;
  name = nullptr;
  ReleaseFreeType();
  if (ownsGlyphs && glyphs != nullptr)
    for (int32_t i = 0; i < glyphCount; ++i) std::free(glyphs[i]);
  delete[] glyphs;
  glyphs = nullptr;
  glyphCount = 0;
  ownsGlyphs = false;
  if (ownsEntry) {
    if (entry != nullptr) GR_Texture_Free(entry->texturePage);
    delete entry;
  }
  entry = nullptr;
  ownsEntry = false;
  xScale = yScale = 1;
  size = 12;
  ascenderOffset = ascender = 0;
  bold = italic = false;
  first = 32;
  last = 128;
  valid = true;
  spriteIndex = -1;
  textureId = -1;
  lineHeight = 0;
  sdfSpread = 0;
  sdfEnabled = false;
  effects = FontEffects();
  effects.outlineColour = 0xFFFFFFFF;
}

// The page entry wins, which covers package fonts and the built-in one. A file font has no entry
// and answers with its cache texture; a sprite font has neither and gives -1.
int32_t CFontKW::GlyphTextureId() const {
  if (entry != nullptr) return entry->texturePage;
  return textureId;
}

// Parses the record in place: the glyph pointers lead straight into chunk.data, so the package
// memory must outlive the font. The old contents are released before the first check, so a false
// result does not bring them back.
bool CFontKW::Load(const DataPackage_Chunk& chunk, uint32_t at, int formatVersion) {
  Release();
  const bool newLayout = formatVersion >= kFirstNewLayoutVersion;
  const uint32_t header = newLayout ? kRecordHeaderNew : kRecordHeaderOld;
  if (size_t(at) + header > chunk.size) return false;
  const uint8_t* r = chunk.data + at;
  const uint32_t glyphCountAt = header - 4;
  const uint32_t count = U32At(r + glyphCountAt);
  // Every glyph offset must lie inside the package.
  if (uint64_t(count) * 4 > chunk.size - (size_t(at) + header)) return false;
  const char* typeface = DataPackage_TextAt(chunk.data, chunk.size, U32At(r + 4));
  const uint32_t entryAt = U32At(r + 28);
  // Offset 0 means the font has no page entry, which is accepted; an offset that cannot be
  // resolved fails the load. ownsEntry stays false, so Release leaves this entry alone.
  if (entryAt != 0) {
    entry = TexturePageEntry_At(chunk.data, chunk.size, entryAt);
    if (entry == nullptr) return false;
  }
  // The same word is a float in the new layout, with its sign dropped, and a signed integer in the
  // old one.
  if (newLayout) {
    size = std::fabs(F32At(r + 8));
  } else {
    size = float(int32_t(U32At(r + 8)));
  }
  bold = U32At(r + 12) != 0;
  italic = U32At(r + 16) != 0;
  TakeFirstWord(this, U32At(r + 20));
  last = int32_t(U32At(r + 24));
  xScale = F32At(r + 32);
  yScale = F32At(r + 36);
  if (newLayout) {
    ascenderOffset = int32_t(U32At(r + 40));
    ascender = int32_t(U32At(r + 44));
    sdfSpread = int32_t(U32At(r + 48));
    sdfEnabled = sdfSpread > 0;
    lineHeight = int32_t(U32At(r + 52));
  }
  glyphs = count > 0 ? new FontGlyph*[count] : nullptr;
  glyphCount = int32_t(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t g = U32At(r + header + i * 4);
    glyphs[i] = nullptr;
    // Offset 0 marks an empty slot. It stays null in the table, and the searches and TallestGlyph
    // allow for that.
    if (g == 0) continue;
    // The fixed part, then its kerning pairs, all inside the package.
    if (size_t(g) + sizeof(FontGlyph) > chunk.size) return false;
    auto* glyph = reinterpret_cast<FontGlyph*>(chunk.data + g);
    if (glyph->kerningCount < 0 ||
        size_t(glyph->kerningCount) * sizeof(FontKerning) > chunk.size - (size_t(g) + sizeof(FontGlyph)))
      return false;
    glyphs[i] = glyph;
  }
  name = CopyText(typeface);
  // Old records carry no line height, and a new one may store 0; both take the tallest glyph's
  // height instead.
  if (lineHeight == 0) lineHeight = TallestGlyph(this);
  return true;
}

// ---- lookups ----

namespace {

// Binary search, so the table must be in ascending character order. Characters are stored in 16
// bits, hence the early exit for larger code points.
FontGlyph* SearchGlyph(FontGlyph* const* glyphs, int32_t count, uint32_t codePoint) {
  if (codePoint > 0xFFFF) return nullptr;
  int32_t lo = 0, hi = count - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    FontGlyph* g = glyphs[mid];
    // An empty slot in a package table sorts as character 0.
    const uint32_t c = g != nullptr ? g->ch : 0;
    if (c == codePoint) return g;
    if (c < codePoint) lo = mid + 1;
    else hi = mid - 1;
  }
  return nullptr;
}

}  // namespace

// A character the font lacks is looked up again as the missing-glyph character. If that is absent
// too, the second call stops at the test and returns null, so callers must check the result.
FontGlyph* CFontKW::FindGlyph(uint32_t codePoint, bool useCache) {
  FontGlyph* g = SearchGlyph(glyphs, glyphCount, codePoint);
  if (g == nullptr) {
    if (codePoint == kMissingGlyph) return nullptr;
    return FindGlyph(kMissingGlyph, useCache);
  }
  // Measuring passes useCache as false and so never rasterises. Glyphs without area, such as a
  // space, need no image and take no cell.
  if (useCache && IsFreeType() && g->w > 0 && g->h > 0) GlyphCache_Touch(this, g);
  return g;
}

// Pairs are stored with the following glyph and sorted by the preceding character. For "AV" the
// caller passes 'A' and the glyph of 'V'.
const FontKerning* CFontKW::FindKerning(uint32_t preceding, const FontGlyph* glyph) const {
  if (glyph == nullptr) return nullptr;
  const FontKerning* pairs = glyph->Kerning();
  const uint16_t key = uint16_t(preceding);
  int32_t lo = 0, hi = glyph->kerningCount - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const uint16_t c = pairs[mid].other;
    if (c == key) return &pairs[mid];
    if (c < key) lo = mid + 1;
    else hi = mid - 1;
  }
  return nullptr;
}

int32_t CFontKW::GetAdvance(uint32_t codePoint) {
  const FontGlyph* g = FindGlyph(codePoint, false);
  return g != nullptr ? g->shift : 0;
}

// The width is cut to a whole number after each step, so fractions do not add up. Two glyphs of
// shift 7 at xScale 1.5 without spacing measure 10, then 20 (20.5 cut), where MeasureRun gives 21.
// Spacing goes between characters, not after the last.
int32_t CFontKW::MeasureText(const uint32_t* text, float spacing) {
  if (text == nullptr || text[0] == 0) return 0;
  float w = 0;
  for (const uint32_t* p = text; *p != 0; ++p) {
    const FontGlyph* g = FindGlyph(*p, false);
    if (g != nullptr) w = float(int32_t(w + float(g->shift) * xScale));
    if (p[1] != 0) w = float(int32_t(w + spacing));
  }
  return int32_t(w);
}

// Keeps fractions. Whether spacing follows a character depends on the next element of the text,
// not on count, so a run cut from a longer text includes the spacing after its last character.
// That next element must therefore be readable.
float CFontKW::MeasureRun(const uint32_t* text, int count, float spacing) {
  if (text == nullptr || count <= 0) return 0;
  float w = 0;
  for (int i = 0; i < count && text[i] != 0; ++i) {
    const FontGlyph* g = FindGlyph(text[i], false);
    if (g != nullptr) w += float(g->shift) * xScale;
    if (text[i + 1] != 0) w += spacing;
  }
  return w;
}

// ---- sprite fonts ----

void CFontKW::InitFromSprite(int32_t sprite, const uint32_t* chars, int count, bool proportional,
                             int32_t separation) {
  Release();
  CSprite* s = Sprite_Get(sprite);
  if (s == nullptr || s->frames == nullptr || s->frameCount <= 0 || s->frames[0] == nullptr) {
    valid = false;
    return;
  }
  name = CopyText(s->name);
  spriteIndex = sprite;
  bool sawSpace = false;
  // When the given characters hold no space, one glyph is appended for it, so that text with
  // spaces still advances.
  for (int i = 0; i < count; ++i) sawSpace |= uint16_t(chars[i]) == 32;
  int n = std::min(s->frameCount, count);
  const bool addSpace = !sawSpace;
  const int total = n + (addSpace ? 1 : 0);
  glyphs = new FontGlyph*[size_t(total)];
  glyphCount = total;
  ownsGlyphs = true;
  int16_t widest = 0;
  for (int i = 0; i < total; ++i) {
    auto* g = static_cast<FontGlyph*>(std::calloc(1, sizeof(FontGlyph)));
    const bool appended = i == n;
    g->ch = appended ? 32 : uint16_t(chars[i]);
    // For sprite fonts w holds the frame number instead of a width. It is set before the sort, so
    // each glyph keeps its frame when its place in the table changes.
    g->w = int16_t(i);
    g->h = int16_t(s->height);
    int32_t left = 0, right = s->width;
    // Proportional glyphs are trimmed to the frame's own rectangle. With left 3, right 11 and
    // separation 2, shift is 10 and offset -3, which cancels the empty columns on the left.
    if (proportional && i < s->frameCount) {
      float rect[4];
      s->GetFrameRect(rect, i);
      left = int32_t(rect[0]);
      right = int32_t(rect[2]);
    }
    g->shift = int16_t(right - left + separation);
    g->offset = int16_t(-left);
    if (g->ch != 32) widest = std::max(widest, g->shift);
    glyphs[i] = g;
  }
  // The appended space is as wide as the widest other glyph. This must come before the sort, while
  // index n still refers to it.
  if (addSpace) glyphs[n]->shift = widest;
  lineHeight = s->height;
  // The characters may be given in any order, but SearchGlyph needs them ascending.
  std::stable_sort(glyphs, glyphs + total, [](const FontGlyph* a, const FontGlyph* b) { return a->ch < b->ch; });
  first = total > 0 ? glyphs[0]->ch : 0;
  last = first + total;
}

// ---- the built-in default font ----
//
// A monospaced rendering of characters 32 to 127 made from the dialog font's
// 3 x 5 cells drawn two pixels per cell pixel: each glyph image is 7 x 12
// (one clear column on the right, one clear row above and below), laid out
// 16 to a row in cells of 9 x 14 so that the one-pixel border every glyph
// quad samples stays clear.

namespace {

constexpr int kBuiltinFirst = 32, kBuiltinLast = 127;
constexpr int kBuiltinCellW = 9, kBuiltinCellH = 14, kBuiltinColumns = 16;
constexpr int kBuiltinGlyphW = 7, kBuiltinGlyphH = 12, kBuiltinPixel = 2;
constexpr int kBuiltinImageW = kBuiltinCellW * kBuiltinColumns;
// The division rounds up to whole rows: 96 characters at 16 to a row make 6 rows, so the image is
// 144 x 84.
constexpr int kBuiltinImageH = kBuiltinCellH * ((kBuiltinLast - kBuiltinFirst + 1 + kBuiltinColumns - 1) / kBuiltinColumns);

}  // namespace

void CFontKW::InitBuiltin() {
  Release();
  std::vector<uint8_t> coverage(size_t(kBuiltinImageW) * kBuiltinImageH, 0);
  const int count = kBuiltinLast - kBuiltinFirst + 1;
  glyphs = new FontGlyph*[count];
  glyphCount = count;
  ownsGlyphs = true;
  for (int i = 0; i < count; ++i) {
    const uint32_t c = uint32_t(kBuiltinFirst + i);
    // The + 1 skips the cell's clear border. 'A' (65) is index 33, so column 1, row 2, and its
    // image starts at 10, 29.
    const int gx = (i % kBuiltinColumns) * kBuiltinCellW + 1, gy = (i / kBuiltinColumns) * kBuiltinCellH + 1;
    auto* g = static_cast<FontGlyph*>(std::calloc(1, sizeof(FontGlyph)));
    *g = FontGlyph{uint16_t(c), int16_t(gx), int16_t(gy), kBuiltinGlyphW, kBuiltinGlyphH, kBuiltinGlyphW + 1, 0, 0, 0};
    glyphs[i] = g;
    // These two keep a glyph record, and so an advance of 8, but no pixels are drawn for them.
    if (c == 32 || c == 127) continue;
    const uint16_t bits = os::DialogFont_Glyph(c);
    for (int row = 0; row < os::kDialogFontHeight; ++row)
      for (int col = 0; col < os::kDialogFontWidth; ++col) {
        if ((bits & (1u << (row * os::kDialogFontWidth + col))) == 0) continue;
        for (int dy = 0; dy < kBuiltinPixel; ++dy)
          for (int dx = 0; dx < kBuiltinPixel; ++dx) {
            // The extra 1 in py leaves the glyph's top row clear; ten drawn rows then leave the
            // last of the twelve clear as well.
            const int px = gx + col * kBuiltinPixel + dx, py = gy + 1 + row * kBuiltinPixel + dy;
            coverage[size_t(py) * kBuiltinImageW + size_t(px)] = 255;
          }
      }
  }
  const int id = GR_Texture_CreateFromAlpha8(kBuiltinImageW, kBuiltinImageH, coverage.data());
  entry = new TexturePageEntry{0, 0, kBuiltinImageW, kBuiltinImageH, 0, 0, kBuiltinImageW, kBuiltinImageH,
                               kBuiltinImageW, kBuiltinImageH, int16_t(id)};
  // Both the entry and its texture were made here, so Release must free them.
  ownsEntry = true;
  if (id < 0) entry->texturePage = -1;
  name = CopyText("Roboto Mono");
  size = 11;
  bold = true;
  TakeFirstWord(this, uint32_t(kBuiltinFirst) | 1u << 16 | 3u << 24);
  last = kBuiltinLast;
  lineHeight = TallestGlyph(this);
}
