// The runner's package walker and readers on good, truncated and corrupt
// files. Corrupt inputs are copied into buffers of exactly their size, so a read
// past the end shows up under AddressSanitizer (KW_SANITIZE).
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <set>

#include "tests/pack/PackTestUtil.h"
#include "tools/pack/Pack.h"

namespace {

// Three chunks, one of them empty: AAAA (8 bytes), ZERO (0 bytes), STRG.
std::vector<uint8_t> SmallPackage() {
  pack::Builder b;
  pack::Chunk a = b.AddChunk("AAAA");
  a.Str("text");
  a.U32(7);
  b.AddChunk("ZERO");
  return b.Build();
}

// A heap copy of exactly `size` bytes of `file`.
std::unique_ptr<uint8_t[]> ExactCopy(const std::vector<uint8_t>& file, size_t size) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size == 0 ? 1 : size]);
  if (size != 0) std::memcpy(copy.get(), file.data(), size);
  return copy;
}

TEST(DataPackage, CheckFormWantsTagAndExactSize) {
  std::vector<uint8_t> good = SmallPackage();
  ASSERT_TRUE(DataPackage_CheckForm(good.data(), good.size()));

  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  std::vector<Case> cases;
  cases.push_back({"truncated by one byte", std::vector<uint8_t>(good.begin(), good.end() - 1)});
  std::vector<uint8_t> sizeShort = good;
  sizeShort[4] -= 1;  // FORM size one byte short of the file
  cases.push_back({"size field one byte short", sizeShort});
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  cases.push_back({"one byte past the FORM size", longer});
  std::vector<uint8_t> tag = good;
  tag[0] = 'f';
  cases.push_back({"wrong tag", tag});
  cases.push_back({"header only", {'F', 'O', 'R', 'M', 0, 0, 0, 0}});
  cases.push_back({"shorter than the header", {'F', 'O', 'R', 'M', 0xFC, 0xFF}});
  std::vector<uint8_t> huge = good;
  huge[4] = huge[5] = huge[6] = huge[7] = 0xFF;  // FORM size + 8 must not wrap round
  cases.push_back({"size field 0xFFFFFFFF", huge});
  for (const Case& c : cases) {
    auto copy = ExactCopy(c.file, c.file.size());
    EXPECT_FALSE(DataPackage_CheckForm(copy.get(), c.file.size())) << c.what;
  }
  EXPECT_FALSE(DataPackage_CheckForm(nullptr, 0));
}

TEST(DataPackage, WalkReportsEveryChunkIncludingEmptyOnes) {
  std::vector<uint8_t> file = SmallPackage();
  Walk w = WalkPackage(file);
  ASSERT_TRUE(w.ok);
  ASSERT_EQ(w.chunks.size(), 3u);
  EXPECT_EQ(w.chunks[0].tag, "AAAA");
  EXPECT_EQ(w.chunks[0].bodyOffset, 16u);
  EXPECT_EQ(w.chunks[0].bodySize, 8u);
  EXPECT_EQ(w.chunks[0].body, file.data() + 16);
  EXPECT_EQ(w.chunks[1].tag, "ZERO");
  EXPECT_EQ(w.chunks[1].bodyOffset, 32u);
  EXPECT_EQ(w.chunks[1].bodySize, 0u);
  EXPECT_EQ(w.chunks[2].tag, "STRG");
  EXPECT_EQ(w.chunks[2].bodyOffset, 40u);
}

// Cut the file at every length: the walk must never report a chunk reaching
// past the cut, and succeeds only when the cut falls exactly between chunks.
TEST(DataPackage, WalkRefusesEveryTruncation) {
  std::vector<uint8_t> file = SmallPackage();
  const std::set<size_t> boundaries = {8, 16 + 8, 32, 40 + WalkPackage(file).chunks[2].bodySize};
  ASSERT_EQ(*boundaries.rbegin(), file.size());
  for (size_t len = 0; len <= file.size(); ++len) {
    SCOPED_TRACE("length " + std::to_string(len));
    auto copy = ExactCopy(file, len);
    Walk w = WalkPackage(copy.get(), len);
    EXPECT_EQ(w.ok, boundaries.count(len) == 1);
    for (const WalkedChunk& c : w.chunks) EXPECT_LE(size_t(c.bodyOffset) + c.bodySize, len);
  }
}

TEST(DataPackage, WalkStopsAtAChunkRunningPastTheEnd) {
  std::vector<uint8_t> good = SmallPackage();
  const size_t zeroSizeField = 28;  // ZERO's size word
  ASSERT_EQ(std::memcmp(&good[24], "ZERO", 4), 0);
  struct Case {
    const char* what;
    uint32_t size;
  };
  const uint32_t toEnd = uint32_t(good.size() - 32);
  const Case cases[] = {
      {"one byte past the end", toEnd + 1},
      {"far past the end", 0x7FFFFFFF},
      {"size that wraps an offset", 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> file = good;
    std::memcpy(&file[zeroSizeField], &c.size, 4);
    auto copy = ExactCopy(file, file.size());
    Walk w = WalkPackage(copy.get(), file.size());
    EXPECT_FALSE(w.ok);
    ASSERT_EQ(w.chunks.size(), 1u) << "only the chunk before the bad one";
    EXPECT_EQ(w.chunks[0].tag, "AAAA");
  }
  // Exactly to the end is fine: ZERO then swallows the string table.
  std::vector<uint8_t> file = good;
  std::memcpy(&file[zeroSizeField], &toEnd, 4);
  Walk w = WalkPackage(file);
  EXPECT_TRUE(w.ok);
  EXPECT_EQ(w.chunks.size(), 2u);

  // Bytes after the last chunk too few for a chunk header.
  std::vector<uint8_t> tail = good;
  tail.insert(tail.end(), {'X', 'Y', 'Z'});
  auto copy = ExactCopy(tail, tail.size());
  EXPECT_FALSE(WalkPackage(copy.get(), tail.size()).ok);
  EXPECT_FALSE(DataPackage_WalkChunks(nullptr, 0, nullptr, nullptr));
}

TEST(DataPackage, ReadU32StaysInsideTheFile) {
  const std::vector<uint8_t> file = {1, 2, 3, 4, 5, 6};
  auto data = ExactCopy(file, file.size());
  struct Case {
    size_t offset;
    bool ok;
    uint32_t value;
  };
  const Case cases[] = {
      {0, true, 0x04030201},
      {2, true, 0x06050403},
      {3, false, 0},
      {6, false, 0},
      {std::numeric_limits<size_t>::max() - 1, false, 0},
  };
  for (const Case& c : cases) {
    uint32_t out = 0xDEADBEEF;
    EXPECT_EQ(DataPackage_ReadU32(data.get(), file.size(), c.offset, &out), c.ok) << "offset " << c.offset;
    EXPECT_EQ(out, c.ok ? c.value : 0xDEADBEEF) << "offset " << c.offset;
  }
  uint32_t out = 0;
  EXPECT_FALSE(DataPackage_ReadU32(data.get(), 3, 0, &out)) << "file shorter than a u32";
}

TEST(DataPackage, TextAtNeedsATerminatorInsideTheFile) {
  const std::vector<uint8_t> file = {'F', 'O', 'R', 'M', 'a', 'b', 0, 'c', 'd', 0, 'e', 'f'};
  auto data = ExactCopy(file, file.size());
  struct Case {
    size_t offset;
    const char* text;  // nullptr: no text
  };
  const Case cases[] = {
      {0, nullptr},  // "none", even though bytes are there
      {4, "ab"},
      {6, ""},
      {7, "cd"},
      {10, nullptr},  // "ef" runs to the end with no NUL
      {11, nullptr},
      {12, nullptr},
      {std::numeric_limits<size_t>::max(), nullptr},
  };
  for (const Case& c : cases) {
    const char* text = DataPackage_TextAt(data.get(), file.size(), c.offset);
    if (c.text == nullptr) {
      EXPECT_EQ(text, nullptr) << "offset " << c.offset;
    } else {
      EXPECT_STREQ(text, c.text) << "offset " << c.offset;
    }
  }
}

}  // namespace
