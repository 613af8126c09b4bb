// Byte streams: growth, values, texts, hexadecimal text and inflation.
#include <gtest/gtest.h>
#include <string.h>
#include <zlib.h>

#include <string>

#include "runner/base/MemoryManager.h"
#include "runner/io/Buffer.h"
#include "runner/io/Stream.h"
#include "tests/run/ConsoleCapture.h"

namespace {

// Exercises ByteStream through writing, seeking and reading back, then its hexadecimal text,
// borrowed memory and zlib inflation, for which Deflate makes the input. Reads and writes share
// one position, so the cases seek to the start between the two. Texts from ReadString and ToHex
// belong to the caller and go back through Memory_Free, while a stream from ZDecompressStream is
// deleted.
std::string Deflate(const std::string& plain) {
    uLongf length = compressBound(plain.size());
    std::string packed(length, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(plain.data()),
                       plain.size()),
              Z_OK);
    // compressBound gave the worst-case size and compress replaced it with the real one; without
    // the cut, unused bytes would trail the zlib data.
    packed.resize(length);
    return packed;
}

// Turns a null result into "<null>", since building a std::string from a null pointer is
// undefined.
std::string Hex(const ByteStream& s) {
    char* text = s.ToHex();
    std::string out = text != nullptr ? text : "<null>";
    Memory_Free(text);
    return out;
}

TEST(Stream, ValuesGrowTheStreamAndReadBack) {
    ByteStream s;
    ByteStream_Init(&s, 0);
    s.WriteInt32(-2);
    EXPECT_EQ(s.size, 4);
    s.WriteInt32(7);
    EXPECT_EQ(s.size, 8);
    s.WriteInt32(9);
    // Twelve bytes are written but size is 16: size counts the room the stream has grown to, not
    // the bytes written. Code that needs the written length cannot take it from size.
    EXPECT_EQ(s.size, 16);
    s.WriteInt64(INT64_MIN);
    s.WriteDouble(0.1);
    s.WriteString("hi");
    s.WriteString("");
    s.Seek(0, 0);
    EXPECT_EQ(ByteStream_ReadInt32(&s), -2);
    EXPECT_EQ(ByteStream_ReadInt32(&s), 7);
    EXPECT_EQ(ByteStream_ReadInt32(&s), 9);
    EXPECT_EQ(ByteStream_ReadInt64(&s), INT64_MIN);
    EXPECT_EQ(ByteStream_ReadDouble(&s), 0.1);
    char* text = s.ReadString();
    EXPECT_STREQ(text, "hi");
    Memory_Free(text);
    EXPECT_EQ(s.ReadString(), nullptr);  // the empty text is four zero bytes
    EXPECT_EQ(s.Seek(-100, 1), 0);       // never before the start
    // Origin 0 counts from the start, 1 from the current position and 2 from size, so spare room
    // is included here.
    EXPECT_EQ(s.Seek(-4, 2), s.size - 4);
}

TEST(Stream, ReadsPastTheEnd) {
    ByteStream s;
    ByteStream_Init(&s, 6);
    s.data[4] = 0x34;
    s.data[5] = 0x12;
    s.Seek(4, 0);
    // Only two of the four bytes exist. The missing ones count as zero and the low byte comes
    // first, so 0x34, 0x12 reads as 0x1234. The position still moves by four, from 4 to 8, beyond
    // the size of 6.
    EXPECT_EQ(ByteStream_ReadInt32(&s), 0x1234);
    EXPECT_EQ(s.position, 8);
    EXPECT_EQ(ByteStream_ReadInt64(&s), 0);
    // With nothing left to read the value is 0 and the position no longer moves.
    EXPECT_EQ(s.position, 8);
    uint8_t out[4];
    EXPECT_EQ(s.ReadBytes(out, 4), 0);
    // A text whose length claims more than is there gives the bytes present.
    ByteStream t;
    ByteStream_Init(&t, 0);
    t.WriteInt32(0x7FFFFFFF);
    t.WriteBytes("abc", 3);
    t.Seek(0, 0);
    char* text = t.ReadString();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "abc");
    Memory_Free(text);
    t.Seek(0, 0);
    // Overwrites the length in place, leaving the text bytes behind it; a negative length gives
    // null, like an empty text.
    t.WriteInt32(-5);
    t.Seek(0, 0);
    EXPECT_EQ(t.ReadString(), nullptr);
}

TEST(Stream, HexText) {
    ByteStream s;
    ByteStream_Init(&s, 0);
    EXPECT_EQ(Hex(s), "<null>");
    uint8_t bytes[2] = {0x0A, 0xFF};
    s.WriteBytes(bytes, 2);
    EXPECT_EQ(Hex(s), "0AFF");
    // Digits are taken in pairs up to the first bad pair: "0aZf" keeps 0x0A and stops at "Zf", and
    // "abc" gives 0xAB and drops the lone "c".
    const struct {
        const char* text;
        int64_t size;
        uint8_t first;
    } cases[] = {{"0aff", 2, 0x0A}, {"0aZf", 1, 0x0A}, {"abc", 1, 0xAB}, {"zz", 0, 0}};
    for (auto& c : cases) {
        ByteStream h;
        h.FromHex(c.text);
        EXPECT_EQ(h.size, c.size) << c.text;
        EXPECT_EQ(h.position, 0);
        if (c.size > 0) EXPECT_EQ(h.data[0], c.first) << c.text;
    }
    ByteStream keep;
    ByteStream_Init(&keep, 3);
    keep.FromHex("");
    EXPECT_EQ(keep.size, 3);
}

TEST(Stream, BorrowedBytesAreNeverWrittenOrFreed) {
    uint8_t owner[4] = {1, 2, 3, 4};
    {
        // The inner block ends the view's life before owner is checked. owner is on the stack, so
        // a destructor that freed it would break the test.
        ByteStream view;
        view.borrowed = true;
        view.data = owner;
        view.size = 4;
        // The first write moves the view to memory of its own and clears borrowed; the new bytes
        // land there and owner[0] stays 1.
        view.WriteInt32(0x0F0F0F0F);
        EXPECT_FALSE(view.borrowed);
        EXPECT_EQ(view.data[0], 0x0F);
    }
    EXPECT_EQ(owner[0], 1);
}

TEST(Stream, ZDecompressFramedAndWholeInput) {
    ConsoleCapture console;
    std::string plain(40000, 'x');
    std::string packed = Deflate(plain);
    ByteStream in;
    ByteStream_Init(&in, 0);
    // A frame is a 32-bit compressed length followed by that many bytes of zlib data.
    in.WriteInt32(static_cast<int32_t>(packed.size()));
    in.WriteBytes(packed.data(), static_cast<int64_t>(packed.size()));
    in.WriteInt32(99);  // data after the frame stays unread
    in.Seek(0, 0);
    ByteStream* out = ZDecompressStream(&in);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(in.position, 4 + static_cast<int64_t>(packed.size()));
    EXPECT_EQ(out->position, 0);
    // At least, not exactly, 40000, because the size of a grown stream may include spare room.
    EXPECT_GE(out->size, 40000);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out->data), 40000), plain);
    delete out;
    EXPECT_TRUE(console.Has("ZDecompressStream " + std::to_string(packed.size()) + "\n"));
    EXPECT_TRUE(console.Has("Done ZDecompressStream\n"));

    // Length 0: the whole input from its first byte is the zlib data.
    ByteStream whole;
    ByteStream_Init(&whole, 0);
    std::string small = Deflate("hello");
    whole.WriteBytes(small.data(), static_cast<int64_t>(small.size()));
    std::string zeroLength(4, '\0');
    ByteStream framed;
    ByteStream_Init(&framed, 0);
    framed.WriteBytes(zeroLength.data(), 4);
    framed.Seek(0, 0);
    EXPECT_EQ(ZDecompressStream(&framed), nullptr);  // four zero bytes are no zlib stream
    ByteStream negative;
    ByteStream_Init(&negative, 0);
    negative.WriteInt32(-8);
    // Valid zlib data follows, so it is the length that gets this input refused.
    negative.WriteBytes(small.data(), static_cast<int64_t>(small.size()));
    negative.Seek(0, 0);
    EXPECT_EQ(ZDecompressStream(&negative), nullptr);  // no writer makes a negative length
    whole.Seek(whole.size, 0);                          // at the end: the length is taken as 0
    out = ZDecompressStream(&whole);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out->data), 5), "hello");
    delete out;
}

TEST(Stream, InflateRefusesDamagedShortAndOversizedData) {
    std::string packed = Deflate(std::string(100000, '\0'));
    const struct {
        // Losing six bytes removes the four-byte Adler-32 checksum and the last two bytes of
        // compressed data; the result is the same code as for garbage.
        std::string data;
        int32_t code;
    } cases[] = {{"garbage!", Z_DATA_ERROR}, {packed.substr(0, packed.size() - 6), Z_DATA_ERROR}};
    for (auto& c : cases) {
        ByteStream in, out;
        ByteStream_Init(&in, 0);
        in.WriteBytes(c.data.data(), static_cast<int64_t>(c.data.size()));
        in.Seek(0, 0);
        EXPECT_EQ(ByteStream_Inflate(&in, &out), c.code);
    }
    int64_t saved = g_BufferInflateLimit;
    // The packed data is intact but unpacks to 100000 bytes, twice this limit, so the limit alone
    // causes the -1.
    g_BufferInflateLimit = 50000;
    ByteStream in, out;
    ByteStream_Init(&in, 0);
    in.WriteBytes(packed.data(), static_cast<int64_t>(packed.size()));
    in.Seek(0, 0);
    EXPECT_EQ(ByteStream_Inflate(&in, &out), -1);
    // The limit is global, so it must be put back for later cases; the EXPECT above does not leave
    // the function when it fails, so this line is still reached.
    g_BufferInflateLimit = saved;
}

}  // namespace
