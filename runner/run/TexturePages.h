// The texture page chunks: "TPAG", the list of texture page entries (where
// each image lies on a page), and "TXTR", the pages themselves.
//
// "TXTR": u32 page count, then that many u32 absolute offsets of 28-byte page
// records {flags, mip level count, data size, width, height, texture group,
// data offset} (u32 each; width and height use their low 16 bits as signed
// numbers; data offset 0 = the page is in an external file, loaded later by
// its texture group).
// "TPAG": u32 count, then that many u32 absolute offsets of 22-byte
// `TexturePageEntry` records.
//
// Each page gets a texture slot; every entry's page field is then rewritten in
// place, in the package, to its page's slot number. The slots made here hold
// only what the package says; the graphics device's textures are made from
// them by the graphics layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct DataPackage_Chunk;

// Eleven little-endian 16-bit fields, as stored in the package.
struct TexturePageEntry {
  int16_t sourceX, sourceY, sourceWidth, sourceHeight;  // on the page
  int16_t targetX, targetY, targetWidth, targetHeight;  // the trimmed image inside the full image
  int16_t boundingWidth, boundingHeight;                // the full image
  int16_t texturePage;  // the page index; after the pages are read, the slot number
};
constexpr uint32_t kTexturePageEntrySize = 22;

// One texture slot.
struct TextureSlot {
  int pageIndex = 0;
  uint32_t groupIndex = 0;     // texture group
  uint32_t mipLevels = 0;      // 0 = none
  uint32_t flags = 0;          // bit 0 is handed to the texture creator
  bool external = false;       // no image in the package: its group loads it later
  int width = 0;               // page size from the record
  int height = 0;
  float reciprocalWidth = 0;   // 1/width, 1/height (external pages with a size)
  float reciprocalHeight = 0;
  const uint8_t* data = nullptr;  // embedded image data inside the package, or null
  uint32_t dataSize = 0;
};

struct TexturePages {
  std::vector<TextureSlot> slots;
  std::vector<int> pageToSlot;   // one slot number per page, in page order
  bool pagesRead = false;        // "TXTR" has been read
  uint8_t* package = nullptr;    // the package holding the kept "TPAG" list (writable)
  uint32_t entryListAt = 0;      // absolute offset of the kept list's first entry offset
  uint32_t entryCount = 0;       // entries in the kept list; each checked to lie inside the package
  bool entriesRelocated = false;
};

extern TexturePages g_TexturePages;

// Forgets the slots and the kept entry list; the dispatcher calls it before
// the chunks are read.
void TexturePages_Reset();

// The dispatcher's "TPAG" reader: checks that every entry lies inside the
// package and keeps the list. When the pages were already read (a package
// that places "TXTR" first) the entries are relocated at once. False on a
// broken list (reported).
bool TexturePages_ReadEntries(const DataPackage_Chunk& chunk);

// Reads "TXTR": one slot per page, then relocates the kept entries. An entry
// whose page field (signed) names no page prints "what!!!!\n" and keeps its
// field. False on a broken chunk: too short for its list, a record or its
// image data outside the package (reported; nothing is made).
bool TexturePages_LoadChunk(const uint8_t* body, uint32_t size, const uint8_t* data, size_t dataSize);

// The dispatcher's "TXTR" reader.
bool TexturePages_Read(const DataPackage_Chunk& chunk);
