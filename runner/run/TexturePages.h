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
// Each page gets a slot in the texture table (runner/gfx/Texture.h), which
// keeps the page-to-slot map; every entry's page field is then rewritten in
// place, in the package, to its page's slot number. A page's device texture
// is made from its image the first time the page is drawn.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runner/gfx/Texture.h"

struct DataPackage_Chunk;

struct TexturePages {
  bool pagesRead = false;        // "TXTR" has been read
  uint8_t* package = nullptr;    // the package holding the kept "TPAG" list (writable)
  uint32_t entryListAt = 0;      // absolute offset of the kept list's first entry offset
  uint32_t entryCount = 0;       // entries in the kept list; each checked to lie inside the package
  bool entriesRelocated = false;
};

extern TexturePages g_TexturePages;

// Frees the page slots and forgets the kept entry list; the dispatcher calls
// it before the chunks are read.
void TexturePages_Reset();

// The dispatcher's "TPAG" reader: checks that every entry lies inside the
// package and keeps the list. When the pages were already read (a package
// that places "TXTR" first) the entries are relocated at once. False on a
// broken list (reported).
bool TexturePages_ReadEntries(const DataPackage_Chunk& chunk);

// Reads "TXTR": one slot per page (flags bit 0: scalable by the global texture
// scale), then relocates the kept entries. An entry
// whose page field (signed) names no page prints "what!!!!\n" and keeps its
// field. False on a broken chunk: too short for its list, a record or its
// image data outside the package (reported; nothing is made).
bool TexturePages_LoadChunk(const uint8_t* body, uint32_t size, const uint8_t* data, size_t dataSize);

// The dispatcher's "TXTR" reader.
bool TexturePages_Read(const DataPackage_Chunk& chunk);
