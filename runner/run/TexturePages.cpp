/*
 * Reads the texture page entries and the page records of a loaded package, makes a texture slot
 * for each page, and turns the page index in each entry into that page's slot number. The two
 * readers may run in either order: each leaves its progress in g_TexturePages, and whichever finds
 * the other's work done runs the relocation. Both check their offsets before they change shared
 * state. The entries are patched in place, so the package memory must be writable.
 */
#include "runner/run/TexturePages.h"

#include <vector>

#include "runner/base/Console.h"
#include "runner/run/DataPackage.h"

TexturePages g_TexturePages;

namespace {

const uint32_t kPageRecordSize = 28;
const uint32_t kPageFieldAt = 20;  // of a TexturePageEntry

uint32_t LoadU32(const uint8_t* p) {
  // Built byte by byte, so the offset needs no alignment and the host's byte order does not
  // matter: 34 12 00 00 gives 0x1234.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The low 16 bits of a record field, as a signed number.
int Low16(uint32_t v) { return int(int16_t(uint16_t(v & 0xFFFF))); }

bool Inside(size_t dataSize, uint64_t offset, uint64_t count) {
  // Subtracting after the first test cannot wrap, where offset + count could. With dataSize 100,
  // offset 90 takes a count of 10 but not 11.
  return offset <= dataSize && count <= dataSize - offset;
}

// Rewrites every kept entry's page field to its page's slot number. The list
// and its entries were checked when the list was kept.
void RelocateEntries() {
  TexturePages& t = g_TexturePages;
  const int pages = GR_Texture_PageCount();
  for (uint32_t i = 0; i < t.entryCount; ++i) {
    uint8_t* field = t.package + LoadU32(t.package + t.entryListAt + 4 * i) + kPageFieldAt;
    // Read as signed, so 0xFFFF becomes -1 and fails the range test below; such an entry keeps its
    // field as it was.
    const int page = int16_t(uint16_t(field[0] | field[1] << 8));
    if (page < 0 || page >= pages) {
      Console_Printf("what!!!!\n");
      continue;
    }
    const uint16_t slot = uint16_t(GR_Texture_PageSlot(page) & 0xFFFF);
    // Low byte first, as it was read: slot 300 (0x012C) is stored as 2C 01.
    field[0] = uint8_t(slot);
    field[1] = uint8_t(slot >> 8);
  }
  t.entriesRelocated = true;
}

}  // namespace

void TexturePages_Reset() {
  GR_Texture_ReleasePages();
  TextureGroups_Reset();
  // A package pointer or pagesRead left over from an earlier load would make the next load's first
  // reader relocate too early.
  g_TexturePages = TexturePages();
}

bool TexturePages_ReadEntries(const DataPackage_Chunk& chunk) {
  if (chunk.bodySize < 4) {
    Console_Printf("The texture page entry chunk (%s) is too short: %u bytes\n", chunk.tag, chunk.bodySize);
    return false;
  }
  const uint32_t count = LoadU32(chunk.body);
  // The product is taken in 64 bits because a count of 0x40000000 times 4 would wrap to 0 in 32.
  // The length test above keeps bodySize - 4 from wrapping.
  if (uint64_t(count) * 4 > chunk.bodySize - 4) {
    Console_Printf("The texture page entry chunk (%s) is too short: %u bytes, its %u entries do not fit\n", chunk.tag,
                   chunk.bodySize, count);
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = LoadU32(chunk.body + 4 + 4 * i);
    // Offsets count from the start of the package, not of the chunk. The whole entry must fit,
    // since RelocateEntries later writes to it unchecked.
    if (at == 0 || !Inside(chunk.size, at, kTexturePageEntrySize)) {
      Console_Printf("The texture page entry chunk (%s) is corrupt: entry %u at offset %u is not inside the file\n",
                     chunk.tag, i, at);
      return false;
    }
  }
  TexturePages& t = g_TexturePages;
  t.package = chunk.data;
  t.entryListAt = chunk.bodyOffset + 4;
  t.entryCount = count;
  t.entriesRelocated = false;
  if (t.pagesRead) RelocateEntries();
  return true;
}

bool TexturePages_LoadChunk(const uint8_t* body, uint32_t size, const uint8_t* data, size_t dataSize) {
  if (size < 4) {
    Console_Printf("The texture page chunk (TXTR) is too short: %u bytes\n", size);
    return false;
  }
  const uint32_t count = LoadU32(body);
  if (uint64_t(count) * 4 > size - 4) {
    Console_Printf("The texture page chunk (TXTR) is too short: %u bytes, its %u pages do not fit\n", size, count);
    return false;
  }
  // Every record and every image must lie inside the package before a slot is made.
  struct Record {
    uint32_t flags, mipLevels, dataSize, indexInGroup;
    int width, height;
    const uint8_t* data;
  };
  std::vector<Record> records;
  records.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = LoadU32(body + 4 + 4 * i);
    if (at == 0 || !Inside(dataSize, at, kPageRecordSize)) {
      Console_Printf("The texture page chunk (TXTR) is corrupt: page %u at offset %u is not inside the file\n", i, at);
      return false;
    }
    const uint8_t* record = data + at;
    Record r;
    r.flags = LoadU32(record + 0x00);
    r.mipLevels = LoadU32(record + 0x04);
    r.dataSize = LoadU32(record + 0x08);
    r.width = Low16(LoadU32(record + 0x0C));
    r.height = Low16(LoadU32(record + 0x10));
    r.indexInGroup = LoadU32(record + 0x14);
    r.data = nullptr;
    const uint32_t dataAt = LoadU32(record + 0x18);
    // Offset 0 means the record carries no image, so its data size is not checked.
    if (dataAt != 0) {
      if (!Inside(dataSize, dataAt, r.dataSize)) {
        Console_Printf("The texture page chunk (TXTR) is corrupt: the %u bytes of page %u's image at offset %u "
                       "are not inside the file\n", r.dataSize, i, dataAt);
        return false;
      }
      r.data = data + dataAt;
    }
    records.push_back(r);
  }
  // The old pages go only once every record has passed, so a corrupt chunk leaves them in place.
  GR_Texture_ReleasePages();
  std::vector<int> ids;
  ids.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const Record& r = records[i];
    const int id = GR_Texture_CreatePageSlot(r.data, r.dataSize, (r.flags & 1) != 0);
    TextureSlot* s = GR_Texture_Lookup(id);
    s->pageIndex = int32_t(i);
    s->indexInGroup = r.indexInGroup;
    s->mipRequest = r.mipLevels;
    if (r.data == nullptr) {
      // The group loads the image later; until then the record gives the size.
      s->width = s->textureWidth = int16_t(r.width);
      s->height = s->textureHeight = int16_t(r.height);
      // The size of one texel in texture coordinates: a width of 2048 gives 1/2048. Width 0 gives
      // 1 instead of a division by zero.
      s->texelWidth = r.width != 0 ? 1.0f / float(r.width) : 1.0f;
      s->texelHeight = r.height != 0 ? 1.0f / float(r.height) : 1.0f;
    }
    ids.push_back(id);
  }
  // The ids are in page order and must be handed over before RelocateEntries asks for the slot of
  // each page.
  GR_Texture_SetPageSlots(ids.data(), int(ids.size()));
  TexturePages& t = g_TexturePages;
  t.pagesRead = true;
  if (t.package != nullptr) RelocateEntries();
  TextureGroups_MapPages();
  return true;
}

bool TexturePages_Read(const DataPackage_Chunk& chunk) {
  return TexturePages_LoadChunk(chunk.body, chunk.bodySize, chunk.data, chunk.size);
}
