// The texture page chunks "TPAG" and "TXTR" through the chunk dispatcher: one
// texture slot per page, page fields relocated to slot numbers in the package, and
// broken chunks refused. Packages are loaded from buffers of exactly their
// size, so a read past the end shows up under AddressSanitizer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/gfx/Texture.h"
#include "runner/run/DataPackage.h"
#include "runner/run/TexturePages.h"
#include "tests/run/ConsoleCapture.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"

namespace {

// What one Process call left behind. It shares ownership of the buffer, so the package can still
// be read after the call. PageField combines that buffer with the global g_TexturePages, so it is
// meaningful only for the package processed last.
struct Load {
  bool ok;
  std::string console;
  std::shared_ptr<uint8_t[]> package;
  size_t size;

  // The page field of TPAG entry i, as the package now holds it.
  int16_t PageField(uint32_t i) const {
    const TexturePages& t = g_TexturePages;
    uint32_t at;
    // The list holds 32-bit offsets from the start of the package, and the page field lies 20
    // bytes into an entry. Both are copied out, so neither needs to be aligned.
    std::memcpy(&at, package.get() + t.entryListAt + 4 * i, 4);
    int16_t v;
    std::memcpy(&v, package.get() + at + 20, 2);
    return v;
  }
};

Load Process(const std::vector<uint8_t>& file) {
  // Relocation writes into the package, so it works on a copy and the caller's bytes stay as they
  // were built.
  std::shared_ptr<uint8_t[]> copy(new uint8_t[file.size()]);
  std::memcpy(copy.get(), file.data(), file.size());
  ConsoleCapture console;
  bool ok = DataPackage_ProcessChunks(copy.get(), file.size());
  return Load{ok, console.text, copy, file.size()};
}

pack::TexturePageEntryInfo EntryOnPage(int16_t page) {
  pack::TexturePageEntryInfo e;
  e.sourceWidth = e.sourceHeight = e.boundingWidth = e.boundingHeight = 16;
  e.texturePage = page;
  return e;
}

const std::vector<uint8_t> kPng = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};

// Builds a package of the general chunk and the two texture chunks. pagesFirst swaps those two, so
// a test can show that relocation does not depend on which comes first.
std::vector<uint8_t> Package(const std::vector<pack::TexturePageEntryInfo>& entries,
                             const std::vector<pack::TexturePageInfo>& pages, bool pagesFirst = false) {
  pack::Builder b;
  pack::WriteGeneral(b, pack::GeneralInfo());
  if (pagesFirst) pack::WriteTexturePages(b, pages);
  pack::WriteTexturePageEntries(b, entries);
  if (!pagesFirst) pack::WriteTexturePages(b, pages);
  return b.Build();
}

// Walks the chunks from offset 8, each a 4-byte tag and a 4-byte size ahead of its body, and
// answers where the body starts. The answer 0 means not found; it cannot be a real body, as the
// first one starts at 16.
size_t ChunkBody(const std::vector<uint8_t>& file, const char* tag) {
  for (size_t at = 8; at + 8 <= file.size();) {
    uint32_t size;
    std::memcpy(&size, &file[at + 4], 4);
    if (std::memcmp(&file[at], tag, 4) == 0) return at + 8;
    at += 8 + size;
  }
  return 0;
}

class TexturePagesTest : public ::testing::Test {
 protected:
  // The page table and the texture slots are global, so they are emptied before the next test.
  void TearDown() override {
    TexturePages_Reset();
    GR_Texture_FreeAll();
  }
};

TEST_F(TexturePagesTest, PagesBecomeSlotsAndEntriesAreRelocated) {
  std::vector<pack::TexturePageInfo> pages(3);
  // The values are, in order, the scalable flag, the mip request, the width, the height, the index
  // in the group and the image bytes.
  pages[0] = {1, 0, 256, 128, 0, kPng};
  pages[1] = {0, 4, 0x10200, 0xFFFF, 2, {}};  // external; low 16 bits of the size, signed
  pages[2] = {0, 0, 64, 64, 1, kPng};
  // Nothing is reset between the two passes, so a count of 3 and slots 0 to 2 in the second also
  // show that a new package replaces the earlier pages and does not add to them.
  for (bool pagesFirst : {false, true}) {
    Load load = Process(Package({EntryOnPage(2), EntryOnPage(0), EntryOnPage(-1), EntryOnPage(3)}, pages, pagesFirst));
    ASSERT_TRUE(load.ok) << load.console;
    const TexturePages& t = g_TexturePages;
    ASSERT_EQ(GR_Texture_PageCount(), 3);
    EXPECT_EQ(GR_Texture_PageSlot(0), 0);
    EXPECT_EQ(GR_Texture_PageSlot(1), 1);
    EXPECT_EQ(GR_Texture_PageSlot(2), 2);
    const TextureSlot* s0 = GR_Texture_Lookup(0);
    const TextureSlot* s1 = GR_Texture_Lookup(1);
    const TextureSlot* s2 = GR_Texture_Lookup(2);
    ASSERT_TRUE(s0 && s1 && s2);
    EXPECT_TRUE(s0->scalable);
    ASSERT_NE(s0->block, nullptr);
    EXPECT_EQ(std::memcmp(s0->block, kPng.data(), kPng.size()), 0);
    EXPECT_EQ(s0->blockSize, kPng.size());
    EXPECT_EQ(s0->pageIndex, 0);
    EXPECT_EQ(s1->block, nullptr);
    EXPECT_EQ(s1->width, 0x200);
    EXPECT_EQ(s1->height, -1);
    EXPECT_FLOAT_EQ(s1->texelWidth, 1.0f / 512);
    EXPECT_EQ(s1->mipRequest, 4u);
    EXPECT_EQ(s1->indexInGroup, 2u);
    EXPECT_EQ(s2->pageIndex, 2);
    EXPECT_FALSE(s2->scalable);
    // The images are only signatures: their headers cannot be read.
    EXPECT_NE(load.console.find("an error occured\n"), std::string::npos);
    EXPECT_TRUE(t.entriesRelocated);
    // Pages 0 to 2 landed in slots 0 to 2, so the relocated fields hold the same numbers as
    // before.
    EXPECT_EQ(load.PageField(0), 2);
    EXPECT_EQ(load.PageField(1), 0);
    EXPECT_EQ(load.PageField(2), -1);  // no such page: left as it was, once reported each
    EXPECT_EQ(load.PageField(3), 3);
    // Of the pages 2, 0, -1 and 3 only the last two lie outside 0 to 2, hence two reports.
    size_t reports = 0;
    for (size_t at = load.console.find("what!!!!\n"); at != std::string::npos;
         at = load.console.find("what!!!!\n", at + 1)) {
      ++reports;
    }
    EXPECT_EQ(reports, 2u) << (pagesFirst ? "TXTR first" : "TPAG first");
  }
}

// Entries that name a page which does not exist do not fail the load; they are reported and keep
// their numbers.
TEST_F(TexturePagesTest, NoPagesReportsEveryEntry) {
  Load load = Process(Package({EntryOnPage(0), EntryOnPage(1)}, {}));
  ASSERT_TRUE(load.ok) << load.console;
  EXPECT_EQ(GR_Texture_PageCount(), 0);
  EXPECT_NE(load.console.find("what!!!!\nwhat!!!!\n"), std::string::npos);
  EXPECT_EQ(load.PageField(0), 0);
  EXPECT_EQ(load.PageField(1), 1);
}

TEST_F(TexturePagesTest, BrokenChunksAreRefused) {
  std::vector<pack::TexturePageInfo> pages(1);
  pages[0] = {0, 0, 8, 8, 0, kPng};
  const std::vector<uint8_t> good = Package({EntryOnPage(0)}, pages);
  const size_t tpag = ChunkBody(good, "TPAG");
  const size_t txtr = ChunkBody(good, "TXTR");
  // The unchanged package has to load, so that a refusal below can come only from the one value a
  // case overwrites.
  ASSERT_TRUE(Process(good).ok);
  const uint32_t size = uint32_t(good.size());

  // Each case puts one 32-bit value into a copy of the good package. The offsets past the end miss
  // by a single byte: size - 21 leaves 21 bytes for a 22-byte entry, size - 27 leaves 27 for a
  // 28-byte page record, and size - 7 leaves 7 for the 8-byte image. A page count of 0x40000000
  // times 4 is 0 in 32 bits, so a length check done in that width would let it pass.
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    const char* message;
  } cases[] = {
      {"entry count past the chunk", tpag, 7, "texture page entry chunk (TPAG) is too short"},
      {"huge entry count", tpag, 0xFFFFFFFFu, "texture page entry chunk (TPAG) is too short"},
      {"entry past the file end", tpag + 4, size - 21, "texture page entry chunk (TPAG) is corrupt"},
      {"entry offset 0", tpag + 4, 0, "texture page entry chunk (TPAG) is corrupt"},
      {"page count past the chunk", txtr, 11, "texture page chunk (TXTR) is too short"},
      {"huge page count", txtr, 0x40000000u, "texture page chunk (TXTR) is too short"},
      {"record past the file end", txtr + 4, size - 27, "texture page chunk (TXTR) is corrupt"},
      {"image size past the file end", txtr + 8 + 0x08, size, "texture page chunk (TXTR) is corrupt"},
      {"image offset past the file end", txtr + 8 + 0x18, size - 7, "texture page chunk (TXTR) is corrupt"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = good;
    std::memcpy(&file[c.at], &c.value, 4);
    Load load = Process(file);
    EXPECT_FALSE(load.ok) << c.what;
    EXPECT_NE(load.console.find(c.message), std::string::npos) << c.what << "\n" << load.console;
  }
}

}  // namespace

// Records of a damaged package may name a page entry at any offset: only an
// entry that lies wholly inside the package, on the 2-byte boundary its
// fields need, is read in place.
TEST(TexturePageEntryAt, EntriesOutsideThePackageOrOffTheirBoundaryAreRefused) {
    // The aligned base makes the offset alone decide whether an entry lies on a 2-byte boundary.
    alignas(8) uint8_t package[64] = {};
    // An entry takes 22 bytes, so 42 is the last offset that fits in 64, while 44 is even but
    // would end at 66. The offset 1 << 40 would turn into the valid offset 0 if it were cut to 32
    // bits.
    const struct {
        uint64_t offset;
        bool found;
    } cases[] = {{0, true}, {2, true}, {42, true}, {1, false}, {41, false}, {43, false}, {44, false}, {1ull << 40, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(TexturePageEntry_At(package, sizeof package, c.offset) != nullptr, c.found) << c.offset;
    }
}
