// The builder's output, read back through the runner's chunk walker and
// bounds-checked readers: every offset it wrote must resolve to what was given.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/pack/PackTestUtil.h"
#include "tools/pack/Pack.h"

namespace {

// Builds packages in memory through pack::Builder and pack::Chunk, then reads the resulting bytes
// back with the DataPackage readers instead of asking the builder what it wrote. A test walks the
// file into chunks and follows the absolute file offsets stored in their bodies to records, data
// words or pooled text. ReadStringTable decodes the string table for the tests that compare
// references with its entries. Misuse is expected to surface as pack::PackError carrying a telling
// message. Each test makes its own builders, so the tests can run in any order.
const char* TextAt(const std::vector<uint8_t>& file, uint32_t offset) {
  return DataPackage_TextAt(file.data(), file.size(), offset);
}

// Everything the STRG chunk says, checked for shape: entry offsets point at
// length words inside the chunk, and the text with its NUL follows each.
std::vector<std::string> ReadStringTable(const std::vector<uint8_t>& file, const WalkedChunk& strg,
                                         std::vector<uint32_t>* entryOffsets) {
  std::vector<std::string> texts;
  // The body starts with the entry count, followed by one offset word per entry and then the
  // entries themselves: a length word, the text and its NUL.
  uint32_t count = U32At(file, strg.bodyOffset);
  uint32_t end = strg.bodyOffset + strg.bodySize;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t entry = U32At(file, strg.bodyOffset + 4 + 4 * i);
    // With two entries the count and offset table take 12 bytes, so no entry may start before body
    // + 12.
    EXPECT_GE(entry, strg.bodyOffset + 4 + 4 * count) << "entry " << i << " inside the offset table";
    EXPECT_LE(entry + 4, end);
    uint32_t length = U32At(file, entry);
    const char* text = TextAt(file, entry + 4);
    EXPECT_NE(text, nullptr);
    // ASSERT macros need a void function, so the loop leaves by hand here; going on would pass a
    // null pointer to strlen.
    if (text == nullptr) return texts;
    EXPECT_EQ(std::strlen(text), length);
    // The length word leaves out the NUL, hence the extra 1.
    EXPECT_LE(entry + 4 + length + 1, end);
    texts.emplace_back(text);
    // This is the offset of the length word; a reference to the same text holds a value 4 higher.
    if (entryOffsets) entryOffsets->push_back(entry);
  }
  return texts;
}

// A package using every kind of reference:
//   OBJT: count-then-offsets of 3 records, slot 1 empty; each record is
//         {name, magic, offset of its data in DATA (forward), none}
//   STRG: placed between the two chunks
//   DATA: per record a u32 magic the records point at, then a backward
//         reference to record 0
TEST(PackBuilder, EveryReferenceResolvesAfterLayout) {
  pack::Builder b;
  pack::Chunk objt = b.AddChunk("OBJT");
  std::vector<pack::Label> slots = objt.OffsetList(3, "object");
  ASSERT_EQ(slots.size(), 3u);
  const char* names[3] = {"player", nullptr, "player"};  // a shared name is pooled once
  std::vector<pack::Label> data;
  // The labels exist before DATA does, which lets the records in OBJT refer forward to places that
  // are bound only later.
  for (uint32_t i = 0; i < 3; ++i) data.push_back(b.NewLabel("data of " + std::to_string(i)));
  for (uint32_t i = 0; i < 3; ++i) {
    if (names[i] == nullptr) {
      // A slot bound to null is written as offset 0, which is checked below as the empty slot.
      objt.BindNull(slots[i]);
      continue;
    }
    objt.Bind(slots[i]);
    objt.Str(names[i]);
    objt.U32(0xA0 + i);
    objt.Ref(data[i]);
    objt.Null();
  }
  objt.Str("wall");
  // Fixes the string table's place between OBJT and DATA; without this call it would come last and
  // the chunk order checked below would change.
  b.PlaceStrings();
  pack::Chunk dat = b.AddChunk("DATA");
  for (uint32_t i = 0; i < 3; ++i) {
    if (names[i] == nullptr) {
      dat.BindNull(data[i]);
      continue;
    }
    dat.Bind(data[i]);
    dat.U32(0xD0 + i);
  }
  // The label stands for what the slot was bound to, not for the slot's own position, so this
  // writes the offset of record 0.
  dat.Ref(slots[0]);

  std::vector<uint8_t> file = b.Build();
  ASSERT_TRUE(DataPackage_CheckForm(file.data(), file.size()));
  // The FORM size does not count the 8 bytes of tag and size at the front of the file.
  EXPECT_EQ(U32At(file, 4), file.size() - 8);

  Walk w = WalkPackage(file);
  ASSERT_TRUE(w.ok);
  ASSERT_EQ(w.chunks.size(), 3u);
  EXPECT_EQ(w.chunks[0].tag, "OBJT");
  EXPECT_EQ(w.chunks[1].tag, "STRG");
  EXPECT_EQ(w.chunks[2].tag, "DATA");
  // The tag's first character is the lowest byte, giving 0x544A424F for OBJT.
  EXPECT_EQ(w.chunks[0].tagValue, uint32_t('O' | 'B' << 8 | 'J' << 16 | 'T' << 24));
  // 8 bytes of FORM header and 8 of chunk header come before the first body.
  EXPECT_EQ(w.chunks[0].bodyOffset, 16u);
  EXPECT_EQ(w.chunks[2].bodyOffset + w.chunks[2].bodySize, file.size());

  std::vector<uint32_t> entries;
  std::vector<std::string> pool = ReadStringTable(file, w.chunks[1], &entries);
  EXPECT_EQ(pool, (std::vector<std::string>{"player", "wall"}));

  const WalkedChunk& o = w.chunks[0];
  ASSERT_EQ(U32At(file, o.bodyOffset), 3u);
  uint32_t rec0 = U32At(file, o.bodyOffset + 4);
  EXPECT_EQ(U32At(file, o.bodyOffset + 8), 0u) << "empty slot";
  uint32_t rec2 = U32At(file, o.bodyOffset + 12);
  // The count and three slots take 16 bytes, which puts record 0 at file offset 32.
  EXPECT_EQ(rec0, o.bodyOffset + 16) << "the first record follows the offset table";
  // The values carry the record's index, so mixed-up records would show: record 2 must hold 0xA2
  // and lead to 0xD2.
  for (uint32_t i : {0u, 2u}) {
    uint32_t rec = i == 0 ? rec0 : rec2;
    uint32_t name = U32At(file, rec);
    EXPECT_STREQ(TextAt(file, name), "player");
    EXPECT_EQ(name, entries[0] + 4) << "names point at the text, 4 bytes after the pooled entry";
    EXPECT_EQ(U32At(file, rec + 4), 0xA0 + i);
    // The inner read fetches the offset stored in the record, the outer one the word it points at
    // in DATA.
    EXPECT_EQ(U32At(file, U32At(file, rec + 8)), 0xD0 + i) << "forward reference into DATA";
    EXPECT_EQ(U32At(file, rec + 12), 0u) << "null reference";
  }
  // Record 2 is four words long, so the lone reference to "wall" sits 16 bytes after its start.
  EXPECT_EQ(U32At(file, rec2 + 16), entries[1] + 4) << "\"wall\"";

  const WalkedChunk& d = w.chunks[2];
  EXPECT_EQ(U32At(file, d.bodyOffset + d.bodySize - 4), rec0) << "backward reference into OBJT";
}

// Without a PlaceStrings call, Build itself adds the string table after the last chunk, even when
// no text was used.
TEST(PackBuilder, StringPoolIsAppendedLastWhenNeverPlaced) {
  {
    pack::Builder b;
    pack::Chunk c = b.AddChunk("GEN8");
    c.Str("Kilnworks");
    c.Str("");  // an empty text is still a real entry, never offset 0
    c.Str("Kilnworks");
    std::vector<uint8_t> file = b.Build();
    Walk w = WalkPackage(file);
    ASSERT_TRUE(w.ok);
    ASSERT_EQ(w.chunks.size(), 2u);
    EXPECT_EQ(w.chunks[1].tag, "STRG");
    std::vector<uint32_t> entries;
    EXPECT_EQ(ReadStringTable(file, w.chunks[1], &entries), (std::vector<std::string>{"Kilnworks", ""}));
    EXPECT_EQ(U32At(file, w.chunks[0].bodyOffset), entries[0] + 4);
    // The empty text has its own entry with length 0 and a NUL. Offset 0 could not stand in for
    // it, because DataPackage_TextAt reads that as no text at all.
    EXPECT_EQ(U32At(file, w.chunks[0].bodyOffset + 4), entries[1] + 4);
    EXPECT_EQ(U32At(file, w.chunks[0].bodyOffset + 8), entries[0] + 4);
  }
  {
    // No strings at all: still a well-formed, empty string table.
    pack::Builder b;
    b.AddChunk("EMPT");
    std::vector<uint8_t> file = b.Build();
    Walk w = WalkPackage(file);
    ASSERT_TRUE(w.ok);
    ASSERT_EQ(w.chunks.size(), 2u);
    EXPECT_EQ(w.chunks[0].bodySize, 0u);
    EXPECT_EQ(w.chunks[1].tag, "STRG");
    // Just the count word, which is 0.
    EXPECT_EQ(w.chunks[1].bodySize, 4u);
    EXPECT_EQ(U32At(file, w.chunks[1].bodyOffset), 0u);
  }
}

// Values are written back to back with no alignment between them: the u16 starts at body offset 1
// and the u32 at 3. Most values have bytes that differ, so a wrong byte order cannot pass
// unnoticed.
TEST(PackBuilder, ValuesAreLittleEndian) {
  pack::Builder b;
  pack::Chunk c = b.AddChunk("VALS");
  c.U8(0x12);
  c.U16(0x3456);
  c.U32(0x789ABCDE);
  c.I32(-2);
  c.U64(0x0102030405060708ull);
  c.F32(1.5f);
  c.F64(-0.25);
  const uint8_t raw[3] = {9, 8, 7};
  c.Bytes(raw, 3);
  c.Pad(2);
  std::vector<uint8_t> file = b.Build();
  Walk w = WalkPackage(file);
  ASSERT_TRUE(w.ok);
  std::vector<uint8_t> body(w.chunks[0].body, w.chunks[0].body + w.chunks[0].bodySize);
  // As bit patterns, 1.5f is 0x3FC00000 and -0.25 is 0xBFD0000000000000, listed here from the
  // lowest byte up.
  const std::vector<uint8_t> expected = {
      0x12,                                            // u8
      0x56, 0x34,                                      // u16
      0xDE, 0xBC, 0x9A, 0x78,                          // u32
      0xFE, 0xFF, 0xFF, 0xFF,                          // i32 -2
      0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // u64
      0x00, 0x00, 0xC0, 0x3F,                          // f32 1.5
      0, 0, 0, 0, 0, 0, 0xD0, 0xBF,                    // f64 -0.25
      9, 8, 7,                                         // bytes
      0, 0,                                            // pad
  };
  EXPECT_EQ(body, expected);
}

// Alignment is to the file offset, so it holds wherever the chunk lands.
TEST(PackBuilder, AlignPadsToFileOffsetWithZeros) {
  for (uint32_t alignment : {4u, 16u, 128u}) {
    for (uint32_t lead : {0u, 1u, 3u, 130u}) {
      SCOPED_TRACE("alignment " + std::to_string(alignment) + ", " + std::to_string(lead) + " bytes before");
      pack::Builder b;
      pack::Chunk first = b.AddChunk("LEAD");
      first.Pad(lead);
      pack::Chunk c = b.AddChunk("ALGN");
      pack::Label aligned = b.NewLabel("aligned");
      // The chunk's first word tells the test where the aligned value ended up.
      c.Ref(aligned);
      c.U8(0xEE);
      c.Align(alignment);
      c.Bind(aligned);
      c.U32(0xCAFEF00D);
      std::vector<uint8_t> file = b.Build();
      Walk w = WalkPackage(file);
      ASSERT_TRUE(w.ok);
      ASSERT_TRUE(DataPackage_CheckForm(file.data(), file.size()));
      const WalkedChunk& a = w.chunks[1];
      uint32_t at = U32At(file, a.bodyOffset);
      EXPECT_EQ(at % alignment, 0u);
      EXPECT_GT(at, a.bodyOffset + 4);
      // The reference and the 0xEE byte take 5 bytes, and padding may add from 0 to alignment - 1
      // more. A body at 27 reaches 32, which needs no padding for 4 or 16 but 96 bytes for 128.
      EXPECT_LT(at, a.bodyOffset + 5 + alignment);
      EXPECT_EQ(U32At(file, at), 0xCAFEF00Du);
      EXPECT_EQ(a.bodyOffset + a.bodySize, at + 4) << "padding counts in the chunk size";
      for (uint32_t p = a.bodyOffset + 5; p < at; ++p) EXPECT_EQ(file[p], 0) << "padding at " << p;
    }
  }
}

TEST(PackBuilder, MisuseIsReportedNamingTheCulprit) {
  struct Case {
    const char* what;
    // The lambdas below capture nothing, so they convert to a plain function pointer.
    void (*run)();
    const char* mentions;
  };
  // Each case must throw a PackError whose message contains the last column. The tag with a NUL is
  // passed with an explicit length of 4, since a plain literal would end at the NUL.
  const Case cases[] = {
      {"reference to a label never bound",
       [] {
         pack::Builder b;
         // Taking a reference to an unbound label is allowed, as forward references need it; the
         // error is due when Build finds the label still unbound.
         b.AddChunk("ROOM").Ref(b.NewLabel("room 7 instances"));
         b.Build();
       },
       "room 7 instances"},
      {"offset-list slot left unbound",
       [] {
         pack::Builder b;
         pack::Chunk c = b.AddChunk("SPRT");
         // Slots are named after the given text and their index. Slot 0 gets bound, so the message
         // has to name slot 1.
         std::vector<pack::Label> slots = c.OffsetList(2, "sprite");
         c.Bind(slots[0]);
         b.Build();
       },
       "sprite[1]"},
      {"label bound twice",
       [] {
         pack::Builder b;
         pack::Chunk c = b.AddChunk("ROOM");
         pack::Label l = b.NewLabel("twice");
         c.Bind(l);
         // Binding to null counts as a binding too.
         c.BindNull(l);
       },
       "twice"},
      {"label of no builder",
       [] {
         pack::Builder b;
         b.AddChunk("ROOM").Ref(pack::Label{});
       },
       "label"},
      {"tag too short", [] { pack::Builder().AddChunk("GEN"); }, "\"GEN\""},
      {"tag too long", [] { pack::Builder().AddChunk("GEN88"); }, "\"GEN88\""},
      {"empty tag", [] { pack::Builder().AddChunk(""); }, "\"\""},
      {"unprintable tag", [] { pack::Builder().AddChunk("GE\n8"); }, "GE\n8"},
      {"tag with a NUL", [] { pack::Builder().AddChunk(std::string_view("GE\0" "8", 4)); }, "chunk tag"},
      {"STRG written by hand", [] { pack::Builder().AddChunk("STRG"); }, "PlaceStrings"},
      {"STRG placed twice",
       [] {
         pack::Builder b;
         b.PlaceStrings();
         b.PlaceStrings();
       },
       "STRG"},
      {"alignment 0", [] { pack::Builder().AddChunk("TXTR").Align(0); }, "TXTR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.run();
      // Without this, a case that throws nothing would pass.
      ADD_FAILURE() << "no error";
    } catch (const pack::PackError& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
  }
}

TEST(PackBuilder, WriteFileWritesTheBuiltBytesOrSaysWhyNot) {
  pack::Builder b;
  b.AddChunk("DEMO").Str("Kilnworks Demo");
  TempDir dir;
  std::string path = dir.File("data.win");
  b.WriteFile(path);
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Building again after WriteFile must give the same bytes as the file holds.
  EXPECT_EQ(written, b.Build());

  // TempDir creates only its own folder, so the parent of this path does not exist and the file
  // cannot be opened.
  std::string bad = dir.File("missing/data.win");
  try {
    b.WriteFile(bad);
    ADD_FAILURE() << "no error";
  } catch (const pack::PackError& e) {
    EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
  }
}

}  // namespace
