// Fonts and text: the font table game code addresses by font index, the font
// record `CFontKW`, the text state the drawing built-ins set, line breaking,
// measuring, layout of text elements, and text drawing through the vertex
// batcher.
//
// A font's glyph images live in one of three places: a texture page entry of
// the package (package fonts and the built-in default font), the frames of a
// sprite (sprite fonts), or the glyph cache of a font opened from a font file
// with FreeType, where images are rasterised on first use into a square
// texture of equal cells reused least recently used first.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include <vector>

struct DataPackage_Chunk;
struct RValue;
struct TexturePageEntry;
struct GlyphCache;
struct GlyphCacheSlot;

// ---------------------------------------------------------------------------
// Glyph records

#pragma pack(push, 1)
// A kerning pair of a glyph: when `other` immediately precedes the glyph's
// character, the pen moves by `amount` (times the font's x scale) first.
struct FontKerning {
  uint16_t other;
  int16_t amount;
};

// One glyph, laid out as in the data package (little-endian 16-bit fields,
// used in place there); its kerning pairs follow it, sorted by `other`.
struct FontGlyph {
  uint16_t ch;      // character code
  int16_t x, y;     // image position in the font image (FreeType: in the cache texture, -1 while not cached)
  int16_t w, h;     // image size; a sprite font keeps the frame that draws the glyph in w
  int16_t shift;    // pen advance after the glyph
  int16_t offset;   // x offset of the image from the pen
  int16_t yoffset;  // y offset of the image from the line's top
  int16_t kerningCount;
  const FontKerning* Kerning() const { return reinterpret_cast<const FontKerning*>(this + 1); }
  FontKerning* Kerning() { return reinterpret_cast<FontKerning*>(this + 1); }
};
#pragma pack(pop)
static_assert(sizeof(FontGlyph) == 18, "glyph records are 18 bytes in the package");
static_assert(sizeof(FontKerning) == 4, "kerning pairs are 4 bytes in the package");

// ---------------------------------------------------------------------------
// Font effects (signed-distance-field fonts)

// Colours are 0xBBGGRR words; the shaders use the matching alpha field.
struct FontEffects {
  bool effectsEnabled = false;
  float thickness = 0;  // -32..32 pixels
  uint32_t coreColour = 0xFFFFFFFF;
  float coreAlpha = 1;
  bool glowEnable = false;
  float glowStart = 0;  // 0..64
  float glowEnd = 32;   // 0..64
  uint32_t glowColour = 0xFFFFFFFF;
  float glowAlpha = 1;
  bool outlineEnable = false;
  float outlineDistance = 1;  // 0..64
  uint32_t outlineColour = 0xFFFFFFFF;
  float outlineAlpha = 1;
  bool dropShadowEnable = false;
  float dropShadowSoftness = 0;  // 0..64
  float dropShadowOffsetX = 0;
  float dropShadowOffsetY = 0;
  uint32_t dropShadowColour = 0xFF000000;
  float dropShadowAlpha = 1;
};

// ---------------------------------------------------------------------------
// The font record

class CFontKW {
 public:
  CFontKW();
  virtual ~CFontKW();
  CFontKW(const CFontKW&) = delete;
  CFontKW& operator=(const CFontKW&) = delete;

  // Frees everything the font owns and puts the reset values back.
  void Release();
  // Fills the font from a FONT record at absolute offset `at` of the chunk's
  // package. False (the font released) when the record does not lie wholly
  // inside the package.
  bool Load(const DataPackage_Chunk& chunk, uint32_t at, int formatVersion);
  // A sprite font: frame i draws the i-th code point of `chars` (UTF-8).
  void InitFromSprite(int32_t sprite, const uint32_t* chars, int count, bool proportional, int32_t separation);
  // The built-in default font (made from data compiled into the program).
  void InitBuiltin();
  // A FreeType font from a font file (Font_AddFromFile).
  void InitFromFile(const char* fileName, float size, bool bold, bool italic, int32_t first, int32_t last);

  // The glyph of a code point, else the font's U+25AF, else null. With
  // `cache`, a FreeType glyph is rasterised into the glyph cache if it is not
  // there and its cell is stamped with the current frame.
  FontGlyph* FindGlyph(uint32_t codePoint, bool cache);
  const FontKerning* FindKerning(uint32_t preceding, const FontGlyph* glyph) const;
  int32_t GetAdvance(uint32_t codePoint);
  int32_t GetLineHeight() const { return int32_t(float(lineHeight) * yScale); }
  // Width of a zero-terminated 32-bit text (integer steps, no kerning).
  int32_t MeasureText(const uint32_t* text, float spacing);
  // Float width of the first `count` characters (no kerning).
  float MeasureRun(const uint32_t* text, int count, float spacing);

  bool IsFreeType() const { return cacheSlots != nullptr; }
  bool IsSpriteFont() const { return spriteIndex >= 0; }
  // The spread glyph images are made and drawn with: the font's own, or for
  // a font from a file that was never given one, FreeType's default.
  int32_t DrawSpread() const;
  // The texture id glyphs are drawn from: the page of the entry, else the
  // glyph cache texture; -1 when none.
  int32_t GlyphTextureId() const;

  // Signed-distance-field switches (FreeType fonts only).
  void SetSDF(bool on);
  void SetSpread(int32_t spread);
  // Reads the effect keys present in a struct value; absent keys stay.
  void SetEffects(const RValue* structValue);
  // A new struct of the eighteen effect values.
  void GetEffectsInfo(RValue* out) const;

  char* name = nullptr;                  // typeface name (owned)
  TexturePageEntry* entry = nullptr;     // glyph image of a package or built-in font
  FontGlyph** glyphs = nullptr;          // sorted by character (owned array; records may live in the package)
  int32_t glyphCount = 0;
  uint8_t* fileData = nullptr;           // FreeType fonts: the whole font file (owned)
  uint32_t fileSize = 0;
  GlyphCache* cache = nullptr;           // FreeType fonts only
  GlyphCacheSlot** cacheSlots = nullptr; // one per glyph: the slot holding its image, or null
  float size = 12;
  int32_t ascenderOffset = 0;
  int32_t ascender = 0;
  int32_t sdfSpread = 0;
  bool sdfEnabled = false;
  FontEffects effects;
  int32_t charset = 0;
  int32_t antialias = 0;  // 0: glyphs are rasterised without anti-aliasing
  int32_t first = 32, last = 128;
  int32_t spriteIndex = -1;
  int32_t lineHeight = 0;
  int32_t textureId = -1;  // glyph cache texture of a FreeType font
  float xScale = 1, yScale = 1;
  bool bold = false, italic = false;
  bool valid = true;
  bool ownsGlyphs = false;  // glyph records were allocated for this font
  bool ownsEntry = false;   // the entry was allocated for this font (the built-in font)

 private:
  bool OpenFace();
  void ReleaseFreeType();
};

// ---------------------------------------------------------------------------
// The font table

// Starts FreeType (once) and empties the table; the package reader calls it
// before the chunks are read.
void Font_Init();
// The "FONT" chunk reader: u32 count, count record offsets (0 an empty slot).
// Refuses records that do not lie wholly inside the package.
bool Font_LoadChunk(const DataPackage_Chunk& chunk);
// Frees every font (shutdown).
void Font_Finalise();

int32_t Font_AddFromFile(const char* fileName, float size, bool bold, bool italic, int32_t first, int32_t last);
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation);
int32_t Font_AddSpriteExt(int32_t sprite, const char* chars, bool proportional, int32_t separation);
bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation);
bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* chars, bool proportional, int32_t separation);
bool Font_Delete(int32_t index);
CFontKW* Font_Get(int32_t index);
bool Font_Exists(int32_t index);
int32_t Font_Count();
int32_t Font_CountLive();
void Font_ListLive(std::vector<int32_t>* out);
const char* Font_GetName(int32_t index);
int32_t Font_FindByName(const char* name);
// The anti-aliasing flag fonts added from files take (font_add_enable_aa).
void Font_SetAddEnableAA(bool on);
bool Font_GetAddEnableAA();

// The frame number glyph-cache cells are stamped with; Font_UpdateCaches
// advances it once per frame.
int64_t Font_FrameNumber();
void Font_UpdateCaches();

// ---------------------------------------------------------------------------
// Text state, layout and measuring

// The laid-out lines of a text; owns the decoded character buffer.
struct TextLine {
  const uint32_t* text;  // zero-terminated, inside the buffer
  float x = 0, y = 0;    // offsets from the block's origin (text elements)
  float justifyGap = 0;  // extra advance after every space (text elements)
  float width = 0;       // measured width (text elements)
  bool paragraphEnd = false;
  int32_t wordCount = 0;
};
struct TextLineList {
  std::vector<uint32_t> buffer;
  std::vector<TextLine> lines;
  void Clear() {
    buffer.clear();
    lines.clear();
  }
};

void Font_SetCurrent(int32_t index);
int32_t Font_GetCurrent();
void Text_SetHAlign(int32_t value);
void Text_SetVAlign(int32_t value);
int32_t Text_GetHAlign();
int32_t Text_GetVAlign();
// The font the next text operation uses: the current font, else the built-in
// default font (made on first need).
CFontKW* Text_ResolveFont();
CFontKW* Text_DrawingFont();

void Text_BreakLines(const char* text, int32_t wrapWidth, TextLineList* list);
int32_t Text_GetWidth(const char* text, int32_t separation, int32_t wrapWidth);
int32_t Text_GetHeight(const char* text, int32_t separation, int32_t wrapWidth);
// Text elements: alignment bits 0-7 horizontal (3 justify), 8 up vertical.
void Text_LayoutItem(const char* text, TextLineList* list, int32_t frameWidth, int32_t frameHeight,
                     uint32_t alignment, bool wrap, float charSpacing, float lineSpacing, float paragraphSpacing,
                     float* widest, float* blockHeight);
int32_t Text_Length32(const uint32_t* text);
// Whitespace as line breaking sees it.
bool Text_IsSpace(uint32_t c);
// Game end: font -1, alignments 0, draw colour and alpha back to defaults.
void Text_Reset();
// Shutdown: also destroys the built-in default font.
void Text_Finalise();

// ---------------------------------------------------------------------------
// Text drawing (colours are 0xBBGGRR, angles in degrees)

void Text_Draw(float x, float y, const char* text, int32_t separation, int32_t wrapWidth);
void Text_DrawColours(float x, float y, const char* text, int32_t separation, int32_t wrapWidth, uint32_t c1,
                      uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
void Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t wrapWidth, float xscale,
                          float yscale, float angle);
void Text_DrawTransformedColours(float x, float y, const char* text, int32_t separation, int32_t wrapWidth,
                                 float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                                 uint32_t c4, float alpha);
// A layout of Text_LayoutItem with the draw colour and alpha; effects null:
// the font's own.
void Text_DrawItemLines(float x, float y, const TextLineList& list, float charSpacing, const FontEffects* effects,
                        bool baseline);

// ---------------------------------------------------------------------------
// Signed-distance-field passes

// Finds the three SDF shaders of the data package by name, and their
// uniforms; a shader the package lacks leaves its kind drawing with the
// default pipeline. The package reader calls it after the chunks are read.
void Font_InitSDFShaders();
bool Font_NeedsShadowPass(CFontKW* font, const FontEffects* effects);
void Font_BeginSDFPass(CFontKW* font, bool shadowPass, const FontEffects* effects);
void Font_EndSDFPass();

// ---------------------------------------------------------------------------
// Built-ins

// draw_set_font ... draw_text_ext_transformed_colour (the drawing family).
void Text_RegisterDrawBuiltins();
// font_get_info ... string_height_ext.
void Font_RegisterBuiltins();
