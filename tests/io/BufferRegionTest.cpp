// Buffer region operations: copies, fills, files, base64, digests and zlib.
#include <gtest/gtest.h>
#include <string.h>
#include <zlib.h>

#include <chrono>
#include <memory>
#include <string>

#include "runner/io/Buffer.h"
#include "runner/io/Digest.h"
#include "tests/io/BufferTestUtil.h"
#include "tests/run/ConsoleCapture.h"

namespace {

using iot::g_bundleFiles;
using iot::g_lookups;
using iot::g_saveFiles;

// Copies straight into the storage, so no growth, alignment or position change takes place; the
// buffer must already be at least as long as bytes. A negative used takes the length of bytes.
// Passing 0 leaves the bytes in place but counted as unused, which the copy and digest tests rely
// on.
void Put(IBuffer& b, const std::string& bytes, int32_t used = -1) {
    memcpy(b.data, bytes.data(), bytes.size());
    b.usedSize = used < 0 ? static_cast<int32_t>(bytes.size()) : used;
}

// Takes an explicit count, so zero bytes inside the range survive. Nothing is checked against the
// size or the used size: from + count has to stay within the storage.
std::string Bytes(const IBuffer& b, int32_t from, int32_t count) {
    return std::string(reinterpret_cast<const char*>(b.data) + from, static_cast<size_t>(count));
}

// The marker text lets a comparison fail with a readable message when the value holds no string,
// instead of following str.
std::string TextOf(const RValue& v) { return Value_Kind(&v) == VALUE_STRING ? v.str->text : "<none>"; }

TEST(BufferRegion, CopyRegionGrowsCutsAndWraps) {
    const uint8_t src[6] = {1, 2, 3, 4, 5, 6};
    Buffer_Standard grow(2, eBuffer_Grow, 1);
    // Bytes 1 to 4 of the source (2, 3, 4, 5) land on offsets 3 to 6. The result is the end
    // offset, 3 + 4 = 7, and the buffer grows to just that, not to a doubled size.
    EXPECT_EQ(Buffer_CopyRegion(&grow, src, 6, 1, 4, 3, true, false, false), 7);
    EXPECT_EQ(grow.size, 7);
    EXPECT_EQ(grow.data[3], 2);
    EXPECT_EQ(grow.usedSize, 7);

    Buffer_Standard fixed(4, eBuffer_Fixed, 1);
    // A size of -1 asks for the whole source, 6 bytes, but only offsets 2 and 3 are left.
    EXPECT_EQ(Buffer_CopyRegion(&fixed, src, 6, 0, -1, 2, false, false, false), 4);  // cut to 2 bytes
    EXPECT_EQ(fixed.data[3], 2);
    // A destination offset equal to the size leaves no room at all, which is answered with -1 and
    // not with an end offset.
    EXPECT_EQ(Buffer_CopyRegion(&fixed, src, 6, 0, -1, 4, false, false, false), -1);

    Buffer_Standard wrap(4, eBuffer_Wrap, 1);
    // Source from offset 4 wraps at its end (5, 6, 1), destination from 3 wraps at its own.
    EXPECT_EQ(Buffer_CopyRegion(&wrap, src, 6, 4, 3, 3, false, true, true), 2);
    // The result 2 is the wrapped end: 3 + 3 = 6, less the size 4.
    EXPECT_EQ(wrap.data[3], 5);
    EXPECT_EQ(wrap.data[0], 6);
    EXPECT_EQ(wrap.data[1], 1);

    // A null source and a source of size 0 are both refused, even though the destination has room.
    EXPECT_EQ(Buffer_CopyRegion(&fixed, nullptr, 6, 0, 1, 0, false, false, false), -1);
    EXPECT_EQ(Buffer_CopyRegion(&fixed, src, 0, 0, 1, 0, false, false, false), -1);
    uint8_t raw[3] = {};
    // The source offset -5 is raised to 0 and the size 10 is cut to the 2 bytes left from offset
    // 1, so the end is 3. raw[1] holding 1 shows that the copy starts at the first source byte.
    EXPECT_EQ(Buffer_CopyRaw(raw, 3, src, 6, -5, 10, 1, false, false), 3);
    EXPECT_EQ(raw[1], 1);
    EXPECT_EQ(raw[2], 2);
}

TEST(BufferRegion, CopyToSkipsWhenNothingIsUsed) {
    Buffer_Standard source(4, eBuffer_Fixed, 1);
    Put(source, "abcd", 0);
    Buffer_Standard destination(4, eBuffer_Fixed, 1);
    // The last argument limits the copy to the used part of the source. That is 0 bytes here, so
    // the destination keeps its zero.
    source.CopyTo(0, 4, &destination, 0, true);
    EXPECT_EQ(destination.data[0], 0);
    source.CopyTo(0, 4, &destination, 0, false);  // copies the whole size, used or not
    EXPECT_EQ(Bytes(destination, 0, 4), "abcd");
    // A buffer copied into itself while growing keeps its bytes.
    Buffer_Standard self(4, eBuffer_Grow, 1);
    // Two hazards meet here: growing to 2 + 4 = 6 bytes can move the storage the source points
    // into, and the ranges overlap. A plain front-to-back copy would read bytes it had just
    // written and give "wxwxwx".
    Put(self, "wxyz");
    self.CopyTo(0, 4, &self, 2, false);
    EXPECT_EQ(Bytes(self, 0, 6), "wxwxyz");
}

TEST(BufferRegion, FillStepsByAlignmentWithZeroPadding) {
    Buffer_Standard b(10, eBuffer_Fixed, 4);
    memset(b.data, 0xEE, 10);
    RValue v = vt::Real(7);
    // A length of -1 runs to the end of the buffer. Offset 1 is not a multiple of 4, so 1 to 3 are
    // zeroed, 7 goes to 4, 5 to 7 are zeroed, 7 goes to 8 and 9 is zeroed. Byte 0 lies before the
    // range and keeps 0xEE. The used size follows the fill, while the position does not move.
    b.Fill(1, -1, eBuffer_U8, &v, -1, true);
    const uint8_t want[10] = {0xEE, 0, 0, 0, 7, 0, 0, 0, 7, 0};
    EXPECT_EQ(memcmp(b.data, want, 10), 0);
    EXPECT_EQ(b.usedSize, 10);
    EXPECT_EQ(b.position, 0);

    Buffer_Standard small(8, eBuffer_Fixed, 1);
    RValue big = vt::Real(0x01010101);
    small.Fill(5, 3, eBuffer_U32, &big, -1, true);  // 4 bytes do not fit in 3
    EXPECT_EQ(small.usedSize, 0);
    // Each byte of the value is 1, so the check on the last byte holds whichever half of an
    // element lands there.
    small.Fill(0, -1, eBuffer_U16, &big, -1, true);
    EXPECT_EQ(small.data[7], 1);
    // Start offsets one before the first byte and one past the last; the used size must not leave
    // 8.
    small.Fill(-1, 2, eBuffer_U8, &big, -1, true);
    small.Fill(8, 2, eBuffer_U8, &big, -1, true);
    EXPECT_EQ(small.usedSize, 8);

    Buffer_Standard text(8, eBuffer_Fixed, 1);
    RValue word = vt::Text("ab");
    text.Fill(0, -1, eBuffer_String, &word, -1, true);  // "ab\0" twice, the last 2 bytes too short
    EXPECT_EQ(Bytes(text, 0, 6), std::string("ab\0ab\0", 6));
    Value_Free(&word);

    Buffer_Standard wrap(6, eBuffer_Wrap, 2);
    // Offsets 4 and 0 are multiples of 2 and take the value, while 5 and 1 take the padding.
    // Offsets 2 and 3 are never reached and keep their initial zeros.
    wrap.Fill(4, 4, eBuffer_U8, &v, -1, true);  // offsets 4, 5, 0, 1
    const uint8_t wantWrap[6] = {7, 0, 0, 0, 7, 0};
    EXPECT_EQ(memcmp(wrap.data, wantWrap, 6), 0);
}

// The fill walk written out plainly, byte by byte over every pass of the
// range: what a wrap fill must leave behind however it gets there.
std::string PlainWrapFill(int32_t size, int32_t alignment, int64_t at, int64_t length, const std::string& element,
                          bool zeroPadding) {
    // The same 0xAA is set in the real buffer before its fill, so bytes that neither walk touches
    // compare equal.
    std::string bytes(static_cast<size_t>(size), '\xAA');
    const int64_t n = static_cast<int64_t>(element.size());
    at %= size;
    // x runs on without wrapping and is reduced modulo the size only on access, which keeps the
    // test against the end simple. The walk stops once the rest of the range is shorter than an
    // element, and that rest gets no padding either.
    for (int64_t x = at; at + length - x >= n;) {
        // Alignment is judged on the wrapped offset, not on x. With size 10 and alignment 4, x =
        // 10 is offset 0 and takes an element, though 10 is no multiple of 4.
        if (x % size % alignment == 0) {
            for (int64_t i = 0; i < n; ++i) bytes[static_cast<size_t>((x + i) % size)] = element[static_cast<size_t>(i)];
            x += n;
            continue;
        }
        // The step is fixed before it is walked, so padding can cross the end of the buffer
        // without stopping at offset 0. With size 10 and alignment 4, offset 9 gives a step of 3
        // over 9, 0 and 1, and the next test is made at offset 2.
        int64_t next = x + (alignment - x % size % alignment);
        if (next > at + length) next = at + length;
        for (; x < next; ++x) {
            // Without padding the skipped bytes keep their old content, but x still moves over
            // them.
            if (zeroPadding) bytes[static_cast<size_t>(x % size)] = 0;
        }
    }
    return bytes;
}

TEST(BufferRegion, AWrapFillGoesRoundAsOftenAsItsLengthAsks) {
    // Ten bytes, alignment 4, an unsigned 32-bit value over 20 bytes from 0:
    // 0-3 and 4-7, then 8, 9, 0, 1 crossing the end, padding at 2 and 3, and
    // 4-7 again.
    Buffer_Standard ten(10, eBuffer_Wrap, 4);
    RValue word = vt::Real(0x04030201);
    ten.Fill(0, 20, eBuffer_U32, &word, -1, true);
    // The third element crosses the end and puts its last two bytes, 3 and 4, over the 1 and 2 of
    // the first; padding then clears what the first left at 2 and 3. The explicit length 10 is
    // needed because the text contains zeros.
    EXPECT_EQ(Bytes(ten, 0, 10), std::string("\3\4\0\0\1\2\3\4\1\2", 10));
    EXPECT_EQ(ten.usedSize, 10);

    // Long ranges against the plain walk: sizes that are and are not a
    // multiple of the alignment, elements that cross the end, elements longer
    // than the buffer, with and without padding.
    struct Case {
        int32_t size, alignment, offset, length, kind;
        bool padding;
    };
    const Case cases[] = {
        {10, 4, 0, 1000, eBuffer_U32, true},  {10, 4, 7, 999, eBuffer_U32, false}, {10, 1, 3, 1001, eBuffer_U16, true},
        {7, 2, 5, 777, eBuffer_U32, true},    {6, 4, 1, 500, eBuffer_U16, false},  {5, 1, 2, 300, eBuffer_F64, true},
        {3, 1, 0, 100, eBuffer_Text, true},   {9, 8, 4, 2000, eBuffer_U8, true},   {9, 8, 4, 2001, eBuffer_U8, false},
    };
    RValue text = vt::Text("abcdefg");  // longer than the 3-byte buffer
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + " alignment " + std::to_string(c.alignment) + " length " +
                     std::to_string(c.length) + " kind " + std::to_string(c.kind));
        RValue* value = c.kind == eBuffer_Text ? &text : &word;
        // The element's bytes come from an ordinary Write at offset 0, so the plain walk needs no
        // encoding of its own. The used size then gives the element's length, 7 for the text,
        // which is stored without a closing zero.
        Buffer_Standard element(0, eBuffer_Grow, 1);
        // This has to stop the test: with an empty element PlainWrapFill would advance x by 0 at
        // an aligned offset and never end.
        ASSERT_EQ(element.Write(c.kind, value), 0);
        Buffer_Standard b(c.size, eBuffer_Wrap, c.alignment);
        memset(b.data, 0xAA, static_cast<size_t>(c.size));
        b.Fill(c.offset, c.length, c.kind, value, -1, c.padding);
        // The alignment is read back from the buffer, so the plain walk uses the one the buffer
        // really holds.
        EXPECT_EQ(Bytes(b, 0, c.size),
                  PlainWrapFill(c.size, b.alignment, c.offset, c.length, Bytes(element, 0, element.usedSize), c.padding));
    }
    Value_Free(&text);

    // The longest range there is, over ten bytes, ends at once: the walk does
    // not go round 2^31 / 10 times to get there.
    Buffer_Standard wrap(10, eBuffer_Wrap, 1);
    RValue v = vt::Real(0x0201);
    const auto start = std::chrono::steady_clock::now();
    // The end, 3 + INT32_MAX, does not fit in 32 bits. The value's bytes are 1 then 2, so odd
    // offsets get 1 and even ones 2 on every round, and later rounds change nothing.
    wrap.Fill(3, INT32_MAX, eBuffer_U16, &v, -1, true);  // 3, 5, 7, 9 (crossing the end), 1, 3, ...
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(Bytes(wrap, 0, 10), "\2\1\2\1\2\1\2\1\2\1");
    EXPECT_EQ(wrap.usedSize, 10);
}

TEST(BufferRegion, DigestsOverTheWholeRange) {
    Buffer_Standard abc(3, eBuffer_Fixed, 1);
    Put(abc, "abc", 0);  // the whole range ignores the used size
    TempValue r;
    abc.Crc32(&r.v, 0, -1);
    // This is 0xCADBBE3D, the bitwise complement of the common CRC-32 of "abc", 0x352441C2: the
    // result comes without the final inversion, so it differs from what zlib's crc32 returns.
    EXPECT_EQ(r.v.real, 3403398717.0);
    abc.Sha1(&r.v, 0, -1);
    EXPECT_EQ(TextOf(r.v), "a9993e364706816aba3e25717850c26c9cd0d89d");
    abc.Md5(&r.v, -5, 100);  // clamped to the buffer
    EXPECT_EQ(TextOf(r.v), "900150983cd24fb0d6963f7d28e17f72");

    Buffer_Standard wrap(4, eBuffer_Wrap, 1);
    Put(wrap, "wxyz");
    // From offset 2 the four bytes are y, z, then w, x, so the digest must equal that of the
    // contiguous text "yzwx".
    wrap.Md5(&r.v, 2, 4);
    Md5Context md5;
    md5.Update("yzwx", 4);
    md5.Final();
    // 32 hex digits and a closing zero; the SHA-1 text below needs 40 and one.
    char want[33];
    md5.ToText(want);
    EXPECT_EQ(TextOf(r.v), want);
    Sha1Context sha;
    sha.Update("yzwx", 4);
    sha.Final();
    char wantSha[41];
    sha.ToText(wantSha);
    // Offset -2 is 2; a range longer than the buffer goes round it again:
    // 6 bytes are 2, 3, 0, 1, 2, 3 and 10 bytes two rounds and a half.
    for (int32_t length : {6, 10}) {
        std::string bytes;
        for (int32_t i = 0; i < length; ++i) bytes += "yzwx"[i % 4];
        wrap.Crc32(&r.v, -2, length);
        // The expected value is computed over one unbroken string, so going round the buffer must
        // carry the running state across the end. A 32-bit value fits a double exactly, which
        // makes the equality check sound.
        EXPECT_EQ(r.v.real, static_cast<double>(Digest_Crc32Continue(kDigestCrc32Start, bytes.data(), bytes.size()))) << length;
        Sha1Context longSha;
        longSha.Update(bytes.data(), bytes.size());
        longSha.Final();
        char wantLongSha[41];
        longSha.ToText(wantLongSha);
        // Offsets -2, 6 and 2 all name the same byte of a 4-byte wrap buffer (-2 + 4 and 6 - 4),
        // so the three digests share one expected string.
        wrap.Sha1(&r.v, 6, length);
        EXPECT_EQ(TextOf(r.v), wantLongSha) << length;
        Md5Context longMd5;
        longMd5.Update(bytes.data(), bytes.size());
        longMd5.Final();
        char wantLongMd5[33];
        longMd5.ToText(wantLongMd5);
        wrap.Md5(&r.v, 2, length);
        EXPECT_EQ(TextOf(r.v), wantLongMd5) << length;
    }
    wrap.Sha1(&r.v, 2, 4);
    EXPECT_EQ(TextOf(r.v), wantSha);

    Buffer_Standard empty(0, eBuffer_Fixed, 1);
    // The value still holds the text of the last digest and is released before 42 is put over it.
    // An empty buffer writes no result, so 42 must survive.
    Value_Free(&r.v);
    Value_InitReal(&r.v, 42);
    empty.Md5(&r.v, 0, -1);
    EXPECT_EQ(r.v.real, 42);  // untouched
}

TEST(BufferRegion, Base64OfTheUsedRange) {
    Buffer_Standard b(8, eBuffer_Fixed, 1);
    Put(b, "Man", 3);
    TempValue r;
    b.Base64Encode(&r.v, 0, -1);
    EXPECT_EQ(TextOf(r.v), "TWFu");
    // One byte from offset 1 is "a"; a single byte encodes to two characters and two padding
    // signs.
    b.Base64Encode(&r.v, 1, 1);
    EXPECT_EQ(TextOf(r.v), "YQ==");
    Buffer_Standard none(4, eBuffer_Fixed, 1);
    // With nothing used the result is set to an empty text, unlike Md5 on an empty buffer, which
    // leaves the result alone.
    none.Base64Encode(&r.v, 0, -1);
    EXPECT_EQ(TextOf(r.v), "");

    Buffer_Standard grow(0, eBuffer_Grow, 1);
    // Four characters give 3 bytes, and with offset 2 the buffer grows from 0 to just 5.
    EXPECT_TRUE(grow.Base64Decode("TWFu", 2, -1));
    EXPECT_EQ(grow.size, 5);
    EXPECT_EQ(Bytes(grow, 2, 3), "Man");
    // An empty text and one that opens with a padding sign are both answered with false.
    EXPECT_FALSE(grow.Base64Decode("", 0, -1));
    EXPECT_FALSE(grow.Base64Decode("=abc", 0, -1));
}

TEST(BufferRegion, CompressAndDecompressRoundTrip) {
    Buffer_Standard b(64, eBuffer_Fixed, 1);
    std::string text = "hello hello hello hello hello hello";
    Put(b, text);
    int32_t length = 0;
    // The range starts at offset 6, after the first "hello ", and -1 runs to the end of the used
    // bytes, which is why the result is compared with text.substr(6).
    uint8_t* packed = b.Compress(6, -1, &length);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed[0], 0x78);  // zlib header
    Buffer_Standard z(packed, length, eBuffer_Fixed, 1, true);
    // Set by hand, because the bytes came in through the constructor and not through a write.
    z.usedSize = length;
    int32_t outLength = 0;
    uint8_t* out = z.Decompress(&outLength);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(outLength)), text.substr(6));
    // The inflated block belongs to the caller and is released with Memory_Free.
    Memory_Free(out);

    Buffer_Standard none(8, eBuffer_Fixed, 1);
    // The buffer has 8 bytes but none are used, so there is nothing to pack or unpack and both
    // calls give null.
    EXPECT_EQ(none.Compress(0, -1, &length), nullptr);
    EXPECT_EQ(none.Decompress(&length), nullptr);
}

TEST(BufferRegion, DecompressRefusesBadTruncatedAndOversizedStreams) {
    ConsoleCapture console;
    Buffer_Standard junk(8, eBuffer_Fixed, 1);
    Put(junk, "notzlib!");
    // Starts at 7 so that the 0 checked below must have been written by the failing call.
    int32_t length = 7;
    EXPECT_EQ(junk.Decompress(&length), nullptr);
    EXPECT_EQ(length, 0);
    // zlib wants the first two bytes, read as a big-endian number, to be a multiple of 31. "no" is
    // 0x6E6F = 28271, which leaves 30.
    EXPECT_TRUE(console.Has("inflate failed with error:-3 incorrect header check")) << console.text;

    // A stream cut short.
    std::string zeros(100000, '\0');
    // On input to compress this is the room available, on return the length really used; the
    // string is cut to it afterwards.
    uLongf packedLength = compressBound(zeros.size());
    std::string packed(packedLength, '\0');
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packedLength,
                       reinterpret_cast<const Bytef*>(zeros.data()), zeros.size()),
              Z_OK);
    packed.resize(packedLength);
    // The last 4 bytes of a zlib stream are its checksum. All the data can be inflated without
    // them, but the end of the stream is never reached, so the call must still fail.
    Buffer_Standard cut(static_cast<int32_t>(packedLength) - 4, eBuffer_Fixed, 1);
    Put(cut, packed.substr(0, packedLength - 4));
    EXPECT_EQ(cut.Decompress(&length), nullptr);
    EXPECT_TRUE(console.Has("inflate failed with error:-5")) << console.text;

    // A stream that inflates past the limit is refused.
    Buffer_Standard whole(static_cast<int32_t>(packedLength), eBuffer_Fixed, 1);
    Put(whole, packed);
    int64_t saved = g_BufferInflateLimit;
    // The limit is a global, so it is put back right after the call. The check between uses
    // EXPECT, since an ASSERT could leave the test with the low limit still set. The same buffer
    // then inflates to 100000 bytes, which shows that the limit alone caused the refusal.
    g_BufferInflateLimit = 50000;
    EXPECT_EQ(whole.Decompress(&length), nullptr);
    g_BufferInflateLimit = saved;
    uint8_t* out = whole.Decompress(&length);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(length, 100000);
    Memory_Free(out);
}

// A separate fixture name is needed because GoogleTest does not allow TEST and TEST_F to share one
// suite name.
class BufferFiles : public iot::MemoryFiles {};

TEST_F(BufferFiles, SaveWritesTheUsedRange) {
    Buffer_Standard b(16, eBuffer_Fixed, 1);
    Put(b, "0123456789");
    // The size 100 is cut at the used size 10, not at the buffer size 16.
    EXPECT_TRUE(b.Save("a.bin", 4, 100));
    EXPECT_EQ(g_saveFiles["a.bin"], "456789");
    // An offset past the used bytes is pulled back to the last of them, so one byte is written
    // rather than none.
    EXPECT_TRUE(b.Save("b.bin", 50, 100));
    EXPECT_EQ(g_saveFiles["b.bin"], "9");
    Buffer_Standard none(4, eBuffer_Fixed, 1);
    EXPECT_TRUE(none.Save("c.bin", 0, -1));
    // Counted first, because indexing a map creates a missing entry and the next check would then
    // pass without a file.
    EXPECT_EQ(g_saveFiles.count("c.bin"), 1u);
    EXPECT_EQ(g_saveFiles["c.bin"], "");
}

TEST_F(BufferFiles, LoadCopiesWhatFitsAndRefusesAddresses) {
    g_bundleFiles["ten"] = "ABCDEFGHIJ";
    Buffer_Standard fixed(8, eBuffer_Fixed, 1);
    // The file has 10 bytes but only offsets 5 to 7 are left. A cut load still answers true.
    EXPECT_TRUE(fixed.Load("ten", 0, -1, 5));
    EXPECT_EQ(Bytes(fixed, 5, 3), "ABC");
    EXPECT_EQ(fixed.usedSize, 8);
    Buffer_Standard grow(8, eBuffer_Grow, 1);
    EXPECT_TRUE(grow.Load("ten", 0, -1, 5));
    EXPECT_EQ(grow.size, 15);
    EXPECT_EQ(Bytes(grow, 5, 10), "ABCDEFGHIJ");
    Buffer_Standard partial(8, eBuffer_Fixed, 1);
    // Only 2 of the 100 bytes asked for exist from file offset 8, and the buffer offset -3 is
    // raised to 0.
    EXPECT_TRUE(partial.Load("ten", 8, 100, -3));
    EXPECT_EQ(Bytes(partial, 0, 2), "IJ");
    Buffer_Standard wrap(4, eBuffer_Wrap, 1);
    EXPECT_TRUE(wrap.Load("ten", 0, 6, 2));
    EXPECT_EQ(Bytes(wrap, 0, 4), "CDEF");  // A, B at 2 and 3, then C to F from 0
    EXPECT_TRUE(fixed.Load("ten", 0, -1, 8));  // read, nothing copied

    // The save area comes before the bundle.
    g_saveFiles["ten"] = "saved";
    EXPECT_TRUE(grow.Load("ten", 0, -1, 0));
    EXPECT_EQ(Bytes(grow, 0, 5), "saved");

    // Earlier loads may have left entries, so the list is emptied first. Finding it still empty
    // shows that an address is refused before any file is looked for.
    g_lookups.clear();
    EXPECT_FALSE(grow.Load("https://example.invalid/x", 0, -1, 0));
    EXPECT_FALSE(grow.Load("http://x", 0, -1, 0));
    EXPECT_TRUE(g_lookups.empty());
    EXPECT_FALSE(grow.Load("missing", 0, -1, 0));
}

}  // namespace

namespace {

// Every operation with offsets and sizes at and past the edges, on every type
// and on empty buffers: nothing may touch memory outside a buffer (the
// sanitizer build checks), and the used size and position stay in range.
TEST(BufferRegion, ExtremeArgumentsStayInsideTheBuffer) {
    // The extremes overflow 32 bits as soon as a size is added or the sign is flipped; 5 to 8 lie
    // on both sides of the end of the 7-byte buffer.
    const int32_t offsets[] = {INT32_MIN, -7, -1, 0, 1, 5, 6, 7, 8, 1000, INT32_MAX};
    const int32_t sizes[] = {INT32_MIN, -1, 0, 1, 3, 7, 9};
    for (int32_t type : {eBuffer_Fixed, eBuffer_Grow, eBuffer_Wrap, eBuffer_Fast, eBuffer_Vertex}) {
        for (int32_t bufferSize : {0, 1, 7}) {
            SCOPED_TRACE("type " + std::to_string(type) + " size " + std::to_string(bufferSize));
            std::unique_ptr<IBuffer> owned;
            if (type == eBuffer_Fast) owned = std::make_unique<Buffer_Fast>(bufferSize, type, 4);
            else owned = std::make_unique<Buffer_Standard>(bufferSize, type, 4);
            IBuffer& b = *owned;
            Buffer_Standard other(5, eBuffer_Fixed, 1);
            // Far beyond the range of the integer kinds and of 32-bit floats, so each write also
            // exercises the conversion of a value that does not fit.
            RValue number = vt::Real(1e300);
            RValue text = vt::Text("xyz");
            uint8_t bytes[16] = {1, 2, 3};
            const bool growsHuge = type == eBuffer_Grow;
            for (int32_t offset : offsets) {
                // Grow buffers grow to whatever end they are asked for; keep
                // their ends small.
                if (growsHuge && (offset > 1000 || offset < -1000)) continue;
                for (int32_t base : {0, 1, 2}) {
                    b.Seek(base, offset);
                    // Starts at 0, which is no readable kind, so refused kinds are covered as
                    // well.
                    for (int32_t kind = 0; kind <= 14; ++kind) {
                        TempValue out;
                        b.Write(kind, kind == eBuffer_String || kind == eBuffer_Text ? &text : &number);
                        b.Read(kind, &out.v);
                        b.Peek(offset, kind, &out.v);
                        b.Poke(offset, kind, &number);
                    }
                    b.WriteRaw(eBuffer_U8, bytes, 3);
                    b.WriteBytes(bytes, 1, 9);
                    b.ReadBytes(bytes, 1, 9);
                    // Only the lower bound is checked: a seek from the start may leave the
                    // position past the end.
                    EXPECT_GE(b.position, 0);
                }
                for (int32_t size : sizes) {
                    const bool wrapLong = type == eBuffer_Wrap && (size < 0 ? bufferSize : size) > 64;
                    TempValue out;
                    if (!wrapLong) {
                        b.Md5(&out.v, offset, size);
                        b.Sha1(&out.v, offset, size);
                        b.Crc32(&out.v, offset, size);
                        b.Fill(offset, size, eBuffer_U16, &number, -1, true);
                        b.Fill(offset, size, eBuffer_String, &text, 3, false);
                    }
                    b.Base64Encode(&out.v, offset, size);
                    int32_t length = 0;
                    Memory_Free(b.Compress(offset, size, &length));
                    // Copies run both ways, so each buffer type serves once as source and once as
                    // destination against a 5-byte fixed buffer.
                    b.CopyTo(offset, size, &other, offset, false);
                    other.CopyTo(offset, size, &b, offset, true);
                    // The text decodes to 8 bytes, one more than the largest buffer here, so even
                    // a decode at offset 0 has to be cut or wrapped.
                    if (!growsHuge) b.Base64Decode("AAECAwQFBgc=", offset, size);
                    Buffer_CopyRegion(&b, bytes, 16, offset, size, offset, false, type == eBuffer_Wrap, true);
                    uint8_t raw[4] = {};
                    Buffer_CopyRaw(raw, 4, bytes, 16, offset, size, offset, true, false);
                    Buffer_CopyRaw(raw, 4, bytes, 16, offset, size, offset, false, true);
                }
                EXPECT_GE(b.usedSize, 0);
                EXPECT_LE(b.usedSize, b.size);
            }
            Value_Free(&text);
        }
    }
}

}  // namespace
