// The font table: package fonts from the FONT chunk and the fonts game code
// adds from font files and sprites, addressed by font index.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/PackageRead.h"
#include "runner/font/Font.h"
#include "runner/font/Font_Internal.h"
#include "runner/run/DataPackage.h"
#include "runner/sprite/Sprite.h"

namespace {

// The table grows by this many slots when an added font finds it full.
constexpr int32_t kGrowBy = 5;

// The three vectors run in parallel and are resized together. They can be longer than count,
// because Append grows them ahead of need: with 3 package fonts, the first added font makes them 8
// long and raises count to 4, and the next four fit without growing.
struct FontTable {
  std::vector<CFontKW*> fonts;  // null: an empty slot
  std::vector<std::string> names;
  std::vector<bool> named;  // false: no name (an empty slot)
  int32_t count = 0;        // slots in use (live or not)
};
FontTable g_table;
bool g_addEnableAA = true;
int64_t g_frame = 0;

// Deleting null does nothing, so empty slots need no test. Resetting count matters as much as
// clearing the vectors, since InRange looks at count alone.
void DestroyAll() {
  for (CFontKW* f : g_table.fonts) delete f;
  g_table.fonts.clear();
  g_table.names.clear();
  g_table.named.clear();
  g_table.count = 0;
}

// Tests against count, not the vector size, so spare slots from growth are out of range. A deleted
// slot is still in range and holds null.
bool InRange(int32_t index) { return index >= 0 && index < g_table.count; }

// Enters a new font at the end of the table; -1 (the font destroyed) when it
// is not valid.
int32_t Append(CFontKW* font) {
  if (!font->valid) {
    delete font;
    return -1;
  }
  if (size_t(g_table.count) >= g_table.fonts.size()) {
    g_table.fonts.resize(size_t(g_table.count) + kGrowBy, nullptr);
    g_table.names.resize(size_t(g_table.count) + kGrowBy);
    g_table.named.resize(size_t(g_table.count) + kGrowBy, false);
  }
  // Count is not lowered by Font_Delete, so a freed slot is not handed out again here and the
  // index also makes the generated name distinct: slot 3 becomes "__newfont3".
  const int32_t index = g_table.count++;
  g_table.fonts[size_t(index)] = font;
  char name[32];
  std::snprintf(name, sizeof name, "__newfont%d", index);
  g_table.names[size_t(index)] = name;
  g_table.named[size_t(index)] = true;
  return index;
}

// Frames map to consecutive code points: first 32 with 3 frames gives 32, 33, 34. Zero frames give
// an empty list.
std::vector<uint32_t> CharsFrom(int32_t first, int32_t frames) {
  std::vector<uint32_t> chars;
  for (int32_t i = 0; i < frames; ++i) chars.push_back(uint32_t(first + i));
  return chars;
}

// Text_Decode ends its output with a 0 even for null or empty text, so there is an element to pop.
std::vector<uint32_t> CharsFrom(const char* text) {
  std::vector<uint32_t> chars;
  Text_Decode(text, &chars);
  chars.pop_back();  // the terminator
  return chars;
}

int32_t FrameCount(int32_t sprite) {
  const CSprite* s = Sprite_Get(sprite);
  return s != nullptr ? s->frameCount : 0;
}

// The caller owns the result and must pass it to Append or Replace, which test whether it is
// valid.
CFontKW* MakeSpriteFont(int32_t sprite, const std::vector<uint32_t>& chars, bool proportional, int32_t separation) {
  auto* f = new CFontKW();
  f->InitFromSprite(sprite, chars.data(), int(chars.size()), proportional, separation);
  return f;
}

// Takes ownership of the font. It is tested before the old one is deleted, so a failed replacement
// leaves the slot as it was. The caller must have checked the index.
bool Replace(int32_t index, CFontKW* font) {
  if (!font->valid) {
    delete font;
    return false;
  }
  delete g_table.fonts[size_t(index)];
  g_table.fonts[size_t(index)] = font;
  return true;
}

}  // namespace

void Font_Init() {
  FreeType_Init();
  DestroyAll();
}

bool Font_LoadChunk(const DataPackage_Chunk& chunk) {
  uint32_t n = 0;
  // The body is a 32-bit count followed by that many 32-bit offsets. The size test comes first so
  // that the subtraction cannot go below zero, and the product is 64-bit so that a huge count
  // cannot wrap. A 12-byte body has room for 2 offsets; a count of 3 is refused.
  if (chunk.bodySize < 4 || !DataPackage_ReadU32(chunk.data, chunk.size, chunk.bodyOffset, &n) ||
      uint64_t(n) * 4 > chunk.bodySize - 4) {
    Console_Printf("FONT: the font count runs past the chunk\n");
    return false;
  }
  // The old fonts go only after the count has passed, so a bad count leaves the table untouched.
  DestroyAll();
  g_table.fonts.assign(n, nullptr);
  g_table.names.assign(n, std::string());
  g_table.named.assign(n, false);
  g_table.count = int32_t(n);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t at = 0;
    DataPackage_ReadU32(chunk.data, chunk.size, size_t(chunk.bodyOffset) + 4 + size_t(i) * 4, &at);
    // An offset of 0 leaves an empty slot, which keeps the later fonts at their own indexes.
    if (at == 0) continue;
    auto* f = new CFontKW();
    if (!f->Load(chunk, at, g_GameHeader.formatVersion)) {
      // The font is not in the table yet, so DestroyAll would not free it.
      delete f;
      Console_Printf("FONT: font record %u at offset %u does not lie inside the game file\n", i, at);
      DestroyAll();
      return false;
    }
    // The record's first field is the name's offset, counted from the start of the data like the
    // record offset itself.
    uint32_t nameAt = 0;
    DataPackage_ReadU32(chunk.data, chunk.size, at, &nameAt);
    const char* name = DataPackage_TextAt(chunk.data, chunk.size, nameAt);
    g_table.fonts[i] = f;
    g_table.names[i] = name != nullptr ? name : "";
    g_table.named[i] = true;
  }
  return true;
}

// Destroying a font frees the textures it owns.
void Font_Finalise() { DestroyAll(); }

int32_t Font_AddFromFile(const char* fileName, float size, bool bold, bool italic, int32_t first, int32_t last) {
  auto* f = new CFontKW();
  f->InitFromFile(fileName, size, bold, italic, first, last);
  return Append(f);
}

int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation) {
  return Append(MakeSpriteFont(sprite, CharsFrom(first, FrameCount(sprite)), proportional, separation));
}

int32_t Font_AddSpriteExt(int32_t sprite, const char* chars, bool proportional, int32_t separation) {
  return Append(MakeSpriteFont(sprite, CharsFrom(chars), proportional, separation));
}

bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation) {
  // Tested before the font is built, as Replace indexes the table unchecked.
  if (!InRange(index)) return false;
  return Replace(index, MakeSpriteFont(sprite, CharsFrom(first, FrameCount(sprite)), proportional, separation));
}

bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* chars, bool proportional, int32_t separation) {
  if (!InRange(index)) return false;
  return Replace(index, MakeSpriteFont(sprite, CharsFrom(chars), proportional, separation));
}

// Empties the slot without moving the others, so other indexes stay valid. If the font was current
// for text, Text_ResolveFont finds null here and falls back to the built-in font.
bool Font_Delete(int32_t index) {
  if (!InRange(index) || g_table.fonts[size_t(index)] == nullptr) return false;
  delete g_table.fonts[size_t(index)];
  g_table.fonts[size_t(index)] = nullptr;
  g_table.names[size_t(index)].clear();
  g_table.named[size_t(index)] = false;
  return true;
}

// The table keeps ownership: the pointer dies when the font is deleted or replaced.
CFontKW* Font_Get(int32_t index) { return InRange(index) ? g_table.fonts[size_t(index)] : nullptr; }
bool Font_Exists(int32_t index) { return Font_Get(index) != nullptr; }
// Includes empty slots, so it is a bound for scanning indexes; Font_CountLive gives the number of
// fonts.
int32_t Font_Count() { return g_table.count; }

int32_t Font_CountLive() {
  int32_t n = 0;
  for (int32_t i = 0; i < g_table.count; ++i) n += g_table.fonts[size_t(i)] != nullptr;
  return n;
}

// Appends to the list without clearing it.
void Font_ListLive(std::vector<int32_t>* out) {
  for (int32_t i = 0; i < g_table.count; ++i)
    if (g_table.fonts[size_t(i)] != nullptr) out->push_back(i);
}

// The pointer leads into the table's own string, so it must not be kept across calls that add,
// delete or reload fonts.
const char* Font_GetName(int32_t index) {
  if (!Font_Exists(index) || !g_table.named[size_t(index)]) return "<undefined>";
  return g_table.names[size_t(index)].c_str();
}

// An exact, case-sensitive match; with duplicate names the lowest index wins.
int32_t Font_FindByName(const char* name) {
  if (name == nullptr) return -1;
  for (int32_t i = 0; i < g_table.count; ++i)
    if (g_table.fonts[size_t(i)] != nullptr && g_table.names[size_t(i)] == name) return i;
  return -1;
}

void Font_SetAddEnableAA(bool on) { g_addEnableAA = on; }
bool Font_GetAddEnableAA() { return g_addEnableAA; }

int64_t Font_FrameNumber() { return g_frame; }
// Moves on the number that Font_FrameNumber reports.
void Font_UpdateCaches() { ++g_frame; }
