// The byte stream: growth, reads at the end, hexadecimal text and the inflation
// of length-framed zlib data.
#include <gtest/gtest.h>
#include <string.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/io/ByteStream.h"
#include "tests/run/ConsoleCapture.h"

namespace {

std::string HexOf(const ByteStream& s) {
    char* text = s.ToHex();
    std::string out = text != nullptr ? text : "<null>";
    if (text != nullptr) MEM_FREE(text);
    return out;
}

TEST(ByteStream, WritesGrowAndReadsStopAtTheEnd) {
    ByteStream s;
    ByteStream_Init(&s, 0);
    EXPECT_EQ(HexOf(s), "<null>");  // nothing written yet
    for (int64_t size : {4, 8, 16}) {
        s.WriteInt32(0x0A0B0C0D);
        EXPECT_EQ(s.GetSize(), size);
    }
    s.Seek(0, 0);
    EXPECT_EQ(ByteStream_ReadInt32(&s), 0x0A0B0C0D);
    // Two bytes left: they are the low bytes, the position goes past the end.
    s.Seek(-2, 2);
    s.data[s.size - 2] = 0x34;
    s.data[s.size - 1] = 0x12;
    EXPECT_EQ(ByteStream_ReadInt32(&s), 0x1234);
    EXPECT_EQ(s.position, s.size + 2);
    EXPECT_EQ(ByteStream_ReadInt64(&s), 0);  // past the end: 0, the position stays
    EXPECT_EQ(s.position, s.size + 2);
    // The same for the 8-byte values: three bytes left, the position moves by 8.
    for (int which = 0; which < 2; ++which) {
        s.Seek(-3, 2);
        s.data[s.size - 3] = 0x00;
        s.data[s.size - 2] = 0x00;
        s.data[s.size - 1] = which == 0 ? 0x12 : 0xF0;
        if (which == 0) {
            EXPECT_EQ(ByteStream_ReadInt64(&s), 0x120000);
        } else {
            int64_t bits = 0xF00000;
            double expected;
            memcpy(&expected, &bits, 8);
            EXPECT_EQ(ByteStream_ReadDouble(&s), expected);
        }
        EXPECT_EQ(s.position, s.size + 5);
    }
    // A text's length cut short moves it only by the bytes there: length 5
    // from two bytes, no text bytes left, so an empty text at the end.
    s.Seek(-2, 2);
    s.data[s.size - 2] = 0x05;
    s.data[s.size - 1] = 0x00;
    char* cut = s.ReadString();
    ASSERT_NE(cut, nullptr);
    EXPECT_STREQ(cut, "");
    MEM_FREE(cut);
    EXPECT_EQ(s.position, s.size);
    ByteStream_Free(&s);
    EXPECT_EQ(s.size, 0);

    // An empty text is a zero length and nothing else; it reads back as null.
    ByteStream t;
    ByteStream_Init(&t, 0);
    t.WriteString("");
    t.WriteString("hi");
    EXPECT_EQ(HexOf(t), "00000000020000006869");  // the bytes written, not the memory past them
    EXPECT_EQ(t.GetSize(), 16);
    t.Seek(0, 0);
    EXPECT_EQ(t.ReadString(), nullptr);
    char* hi = t.ReadString();
    EXPECT_STREQ(hi, "hi");
    MEM_FREE(hi);
    ByteStream_Free(&t);
}

TEST(ByteStream, HexTextReadsTheLeadingRunOfPairs) {
    const struct {
        const char* text;
        std::vector<uint8_t> bytes;
        const char* written;  // the upper-case text of the bytes
    } cases[] = {
        {"0aff", {0x0A, 0xFF}, "0AFF"},
        {"0AFF", {0x0A, 0xFF}, "0AFF"},
        {"0aZf", {0x0A}, "0A"},
        {"abc", {0xAB}, "AB"},
        {"zz", {}, "<null>"},
    };
    for (const auto& c : cases) {
        ByteStream s;
        ByteStream_Init(&s, 0);
        s.FromHex(c.text);
        EXPECT_EQ(s.position, 0) << c.text;
        ASSERT_EQ(s.GetSize(), int64_t(c.bytes.size())) << c.text;
        EXPECT_EQ(std::vector<uint8_t>(s.data, s.data + s.size), c.bytes) << c.text;
        s.Seek(0, 2);
        EXPECT_EQ(HexOf(s), c.written) << c.text;
        ByteStream_Free(&s);
    }
    // An empty text changes nothing.
    ByteStream s;
    ByteStream_Init(&s, 3);
    s.FromHex("");
    EXPECT_EQ(s.GetSize(), 3);
    ByteStream_Free(&s);
}

// A framed block: a 32-bit length and that many bytes of zlib data, or a
// length of 0 and the zlib data right after it as the whole input.
TEST(ByteStream, FramedZlibDataInflatesFromThePosition) {
    std::string plain(40000, '\0');
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = char(i * 7 % 251);
    std::vector<uint8_t> packed(compressBound(uLong(plain.size())));
    uLongf packedSize = uLongf(packed.size());
    ASSERT_EQ(compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(plain.data()), uLong(plain.size())),
              Z_OK);
    packed.resize(packedSize);

    ByteStream in;
    ByteStream_Init(&in, 0);
    in.WriteInt32(int32_t(packedSize));
    in.WriteBytes(packed.data(), int32_t(packedSize));
    in.WriteInt32(77);  // what follows the block
    in.Seek(0, 0);
    ConsoleCapture console;
    ByteStream* out = ZDecompressStream(&in, int64_t(1) << 30);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(console.text, "ZDecompressStream " + std::to_string(packedSize) + "\nDone ZDecompressStream\n");
    EXPECT_EQ(out->position, 0);
    ASSERT_GE(out->GetSize(), int64_t(plain.size()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out->data), plain.size()), plain);
    for (int64_t i = int64_t(plain.size()); i < out->size; ++i) ASSERT_EQ(out->data[i], 0) << i;
    EXPECT_EQ(ByteStream_ReadInt32(&in), 77);  // the input stands after the block
    ByteStream_Free(out);
    delete out;

    // Cut short, the data gives nothing; at most maxOutput bytes are made.
    in.Seek(0, 0);
    in.size = 4 + int64_t(packedSize) / 2;
    EXPECT_EQ(ZDecompressStream(&in, int64_t(1) << 30), nullptr);
    in.size = in.position = 0;
    ByteStream_Free(&in);

    // At most maxOutput bytes are made: the stream need not be inflated to its end.
    ByteStream capped;
    capped.borrowed = true;
    std::vector<uint8_t> block = {uint8_t(packedSize), uint8_t(packedSize >> 8), 0, 0};
    block.insert(block.end(), packed.begin(), packed.end());
    capped.data = block.data();
    capped.size = int64_t(block.size());
    out = ZDecompressStream(&capped, 100);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out->data), 100), plain.substr(0, 100));
    EXPECT_LT(out->GetSize(), 40000);
    ByteStream_Free(out);
    delete out;
}

}  // namespace
