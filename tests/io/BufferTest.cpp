// Byte buffers: value kinds, alignment, growth, wrapping, seeks, peeks and
// pokes, fast buffers, half precision.
#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/io/Buffer.h"
#include "tests/code/ValueFixtures.h"

namespace {

using vt::Real;
using vt::Text;

// The fast type has a class of its own; the other types share Buffer_Standard and differ only in
// the type passed on.
std::unique_ptr<IBuffer> Make(int32_t size, int32_t type, int32_t alignment) {
    if (type == eBuffer_Fast) return std::make_unique<Buffer_Fast>(size, type, alignment);
    return std::make_unique<Buffer_Standard>(size, type, alignment);
}

// The value goes in as a real whatever the kind, so converting it is left to Write. The result is
// the write's status, 0 on success.
int32_t WriteReal(IBuffer& b, int32_t kind, double d) {
    RValue v = Real(d);
    return b.Write(kind, &v);
}

// The status is kept in a variable so that the text value can be released before returning, on
// success and on refusal alike.
int32_t WriteText(IBuffer& b, int32_t kind, const char* text) {
    RValue v = Text(text);
    int32_t status = b.Write(kind, &v);
    Value_Free(&v);
    return status;
}

// Holds a copy of what was read, so it stays valid after the TempValue in ReadOne is gone.
struct ReadResult {
    int32_t status;
    uint32_t kind;
    double number;
    std::string text;
};

// The branch follows the kind of the value that came back, not the kind asked for. A refused read
// therefore still reports the number it left in the value, which the tests on refusals check.
ReadResult ReadOne(IBuffer& b, int32_t kind) {
    TempValue v;
    ReadResult r{};
    r.status = b.Read(kind, &v.v);
    r.kind = Value_Kind(&v.v);
    if (r.kind == VALUE_STRING) r.text = v.v.str->text;
    else if (r.kind == VALUE_INT32) r.number = static_cast<int32_t>(v.v.i64);
    else if (r.kind == VALUE_INT64) r.number = static_cast<double>(v.v.i64);
    else r.number = v.v.real;
    return r;
}

// One value of every kind, with what reading it back gives.
struct KindCase {
    int32_t kind;
    double written;
    // The narrow integers and booleans come back as INT32. The unsigned 32-bit kind needs INT64,
    // because its upper half does not fit a signed 32-bit value.
    uint32_t readKind;
    double read;
};
// 300 is 256 + 44, so the low byte is 44. The boolean 0.7 gives 1, so it is not truncated to an
// integer first. The last literal is 2^53 + 1, which no double can hold: it is already rounded to
// 2^53 before the write.
const KindCase kKinds[] = {
    {eBuffer_U8, 300, VALUE_INT32, 44},              // low byte of 300
    {eBuffer_S8, -5, VALUE_INT32, -5},
    {eBuffer_U16, 65535, VALUE_INT32, 65535},
    {eBuffer_S16, -2, VALUE_INT32, -2},
    {eBuffer_U32, 4294967295.0, VALUE_INT64, 4294967295.0},
    {eBuffer_S32, -70000.9, VALUE_INT32, -70000},    // truncation toward zero
    {eBuffer_F16, 0.5, VALUE_REAL, 0.5},
    {eBuffer_F32, 1.25, VALUE_REAL, 1.25},
    {eBuffer_F64, 0.1, VALUE_REAL, 0.1},
    {eBuffer_Bool, 0.7, VALUE_INT32, 1},
    {eBuffer_U64, 9007199254740993.0, VALUE_INT64, 9007199254740992.0},
};

// Every kind written in a row, then read back in the same order, for each
// type and alignment; each value starts at a multiple of the alignment.
TEST(BufferValues, EveryKindAtEveryAlignmentInEveryType) {
    // The fast type is left out because it accepts single bytes only.
    for (int32_t type : {eBuffer_Fixed, eBuffer_Grow, eBuffer_Wrap, eBuffer_Vertex}) {
        for (int32_t alignment : {1, 2, 4, 8, 64}) {
            SCOPED_TRACE("type " + std::to_string(type) + " alignment " + std::to_string(alignment));
            // A grow buffer starts at 1 byte, so the row of writes forces repeated growth. For the
            // others 1024 is enough: at alignment 64 the thirteen values start at 0 to 768, and
            // the wrap buffer never comes round to overwrite the first ones.
            auto b = Make(type == eBuffer_Grow ? 1 : 1024, type, alignment);
            for (const KindCase& k : kKinds) {
                ASSERT_EQ(WriteReal(*b, k.kind, k.written), 0) << k.kind;
                // The position stands just behind the value, so taking off the value's size gives
                // its start after any padding.
                int32_t start = b->position - Buffer_KindSize(k.kind);
                EXPECT_EQ(start % alignment, 0) << k.kind;
            }
            ASSERT_EQ(WriteText(*b, eBuffer_String, "hello"), 0);
            // Must be the last write: this kind stores no closing zero, so at alignment 1 the
            // bytes of a following value could be read as part of the text.
            ASSERT_EQ(WriteText(*b, eBuffer_Text, "tail"), 0);
            b->Seek(eBufferSeek_Start, 0);
            for (const KindCase& k : kKinds) {
                ReadResult r = ReadOne(*b, k.kind);
                EXPECT_EQ(r.status, 0) << k.kind;
                EXPECT_EQ(r.kind, k.readKind) << k.kind;
                EXPECT_EQ(r.number, k.read) << k.kind;
            }
            EXPECT_EQ(ReadOne(*b, eBuffer_String).text, "hello");
            EXPECT_EQ(ReadOne(*b, eBuffer_Text).text, "tail");
        }
    }
}

TEST(BufferValues, AlignmentRequests) {
    // The results match a request taken modulo 512 and then rounded up to a power of two: 600
    // leaves 88 and gives 128, while 512 and 1024 leave 0 and give 1.
    const int32_t cases[][2] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {100, 128}, {511, 512}, {512, 1}, {600, 128}, {1024, 1}};
    for (auto& c : cases) EXPECT_EQ(Buffer_AlignmentFor(c[0]), c[1]) << c[0];
    Buffer_Standard b(16, eBuffer_Fixed, 64);
    // The alignment holds for the address of the storage too, not just for offsets within it.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data) % 64, 0u);
}

TEST(BufferValues, PaddingKeepsItsBytesAndPositionsFollowAlignment) {
    Buffer_Standard b(16, eBuffer_Fixed, 4);
    b.data[2] = 0;
    EXPECT_EQ(WriteReal(b, eBuffer_S16, -1), 0);
    EXPECT_EQ(WriteReal(b, eBuffer_U8, 7), 0);
    EXPECT_EQ(b.data[0], 0xFF);
    EXPECT_EQ(b.data[1], 0xFF);
    EXPECT_EQ(b.data[2], 0);
    EXPECT_EQ(b.data[3], 0);
    EXPECT_EQ(b.data[4], 7);
    // Padding is added before a value, not after it: the first write ends at 2, the second moves
    // up to 4 and ends at 5, and the position stays there.
    EXPECT_EQ(b.position, 5);
}

TEST(BufferValues, GrowBuffersDoubleUntilTheValueFits) {
    Buffer_Standard empty(0, eBuffer_Grow, 1);
    EXPECT_EQ(WriteReal(empty, eBuffer_U32, 1), 0);
    // A size of 0 cannot grow by doubling, so the first write sets it to the 4 bytes needed. The
    // fifth byte then doubles it to 8.
    EXPECT_EQ(empty.size, 4);
    EXPECT_EQ(WriteReal(empty, eBuffer_U8, 1), 0);
    EXPECT_EQ(empty.size, 8);

    Buffer_Standard ten(10, eBuffer_Grow, 1);
    ten.Seek(eBufferSeek_Start, 9);
    EXPECT_EQ(WriteText(ten, eBuffer_Text, "abc"), 0);
    // The text ends at 9 + 3 = 12, so one doubling of 10 is enough. The used size is the end of
    // the text, not the new size.
    EXPECT_EQ(ten.size, 20);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ten.data + 9), 3), "abc");
    EXPECT_EQ(ten.usedSize, 12);

    Buffer_Standard eight(8, eBuffer_Grow, 1);
    memset(eight.data, 0xAA, 8);
    // The seek alone does not grow the buffer. The write needs 21 bytes, so 8 doubles to 16 and
    // then 32, and the gap from 8 to 19 must read as zeros.
    eight.Seek(eBufferSeek_Start, 20);
    EXPECT_EQ(WriteReal(eight, eBuffer_U8, 9), 0);
    EXPECT_EQ(eight.size, 32);
    for (int i = 8; i < 20; ++i) EXPECT_EQ(eight.data[i], 0) << i;
    EXPECT_EQ(eight.data[20], 9);
}

TEST(BufferValues, WrapBuffersAlignTheLogicalStream) {
    Buffer_Standard b(6, eBuffer_Wrap, 4);
    // The fourth write tells the two ways of aligning apart. After the third the position is 3:
    // rounding that up would give offset 4, but the logical offset 9 rounds up to 12, which lands
    // on 0 and replaces the first value.
    for (int i = 1; i <= 4; ++i) ASSERT_EQ(WriteReal(b, eBuffer_U8, i * 10), 0);
    // Logical offsets 0, 4, 8 and 12 land on 0, 4, 2 and 0.
    EXPECT_EQ(b.data[0], 40);
    EXPECT_EQ(b.data[4], 20);
    EXPECT_EQ(b.data[2], 30);

    // A value running past the end wraps byte by byte, and reads back whole.
    Buffer_Standard w(6, eBuffer_Wrap, 1);
    w.Seek(eBufferSeek_Start, 4);
    // The low bytes 0x44 and 0x33 go to offsets 4 and 5, then 0x22 and 0x11 to 0 and 1.
    ASSERT_EQ(WriteReal(w, eBuffer_U32, 0x11223344), 0);
    EXPECT_EQ(w.data[4], 0x44);
    EXPECT_EQ(w.data[1], 0x11);
    EXPECT_EQ(w.position, 2);
    EXPECT_EQ(w.usedSize, 2);  // where the write ended
    w.Seek(eBufferSeek_Start, 4);
    EXPECT_EQ(ReadOne(w, eBuffer_U32).number, 0x11223344);

    // Relative seeks wrap both ways.
    EXPECT_EQ(w.Seek(eBufferSeek_Relative, -5), 3);
    EXPECT_EQ(w.Seek(eBufferSeek_Relative, 13), 4);
}

TEST(BufferValues, AWrapWriteCountsTheUsedSizeFromWhereItEnds) {
    // A write leaves the used size at the larger of itself and the position
    // the write ended at: one that runs to the end and wraps to 0 adds nothing.
    struct Case {
        int32_t start;    // position of the last write
        int32_t before;   // used size before it
        int32_t kind;
        int32_t position; // where it ends
        int32_t used;
    };
    const Case cases[] = {
        {0, 0, eBuffer_U16, 2, 2},
        {4, 0, eBuffer_U16, 0, 0},   // ends at the end: wraps to 0
        {4, 3, eBuffer_U16, 0, 3},
        {4, 0, eBuffer_U32, 2, 2},   // runs over the end
        {5, 5, eBuffer_U8, 0, 5},
        {2, 5, eBuffer_U16, 4, 5},   // never lowered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " kind " + std::to_string(c.kind));
        Buffer_Standard w(6, eBuffer_Wrap, 1);
        // Each case has a fresh buffer without earlier writes, so the used size before the write
        // is set directly.
        w.usedSize = c.before;
        w.Seek(eBufferSeek_Start, c.start);
        ASSERT_EQ(WriteReal(w, c.kind, 7), 0);
        EXPECT_EQ(w.position, c.position);
        EXPECT_EQ(w.usedSize, c.used);
    }
}

TEST(BufferValues, RefusedWritesAndReadsOutsideTheBuffer) {
    Buffer_Standard b(3, eBuffer_Fixed, 1);
    b.Seek(eBufferSeek_Start, 2);
    // Two bytes from offset 2 would end at 4 in a buffer of 3. The write is refused whole: not
    // even the one byte that would fit is stored.
    EXPECT_EQ(WriteReal(b, eBuffer_U16, 0xFFFF), eBufferStatus_NoRoom);
    EXPECT_EQ(b.data[2], 0);
    EXPECT_EQ(b.usedSize, 0);
    EXPECT_EQ(WriteReal(b, 99, 1), eBufferStatus_BadKind);
    b.Seek(eBufferSeek_Start, 3);
    // A read past the end reports the bad-kind status, not the no-room one, and leaves the number
    // -3 as its value.
    ReadResult r = ReadOne(b, eBuffer_U8);
    EXPECT_EQ(r.status, eBufferStatus_BadKind);
    EXPECT_EQ(r.number, -3.0);
    b.Seek(eBufferSeek_Start, 2);
    r = ReadOne(b, eBuffer_U32);
    EXPECT_EQ(r.status, eBufferStatus_BadKind);
    EXPECT_EQ(r.number, -3.0);
    // An unreadable kind gives 0.
    b.Seek(eBufferSeek_Start, 0);
    r = ReadOne(b, 0);
    EXPECT_EQ(r.status, eBufferStatus_BadKind);
    EXPECT_EQ(r.number, 0.0);
    // A huge position never overflows into the buffer.
    b.Seek(eBufferSeek_Start, INT32_MAX);
    // The end of this write, INT32_MAX + 1, would turn negative in 32 bits and then look smaller
    // than the size.
    EXPECT_EQ(WriteReal(b, eBuffer_U8, 1), eBufferStatus_NoRoom);
    EXPECT_EQ(ReadOne(b, eBuffer_U64).status, eBufferStatus_BadKind);
    Buffer_Standard g(8, eBuffer_Grow, 1);
    g.Seek(eBufferSeek_Start, INT32_MAX - 2);
    // The value would end past the largest 32-bit size, so even a grow buffer refuses it and keeps
    // its size.
    EXPECT_EQ(WriteReal(g, eBuffer_U64, 1), eBufferStatus_NoRoom);
    EXPECT_EQ(g.size, 8);
}

TEST(BufferValues, TextsReadUpToAZeroOrTheEnd) {
    Buffer_Standard b(4, eBuffer_Fixed, 1);
    memcpy(b.data, "abcd", 4);
    ReadResult r = ReadOne(b, eBuffer_String);
    EXPECT_EQ(r.text, "abcd");
    // No zero was found, yet the position moves by the 4 characters and one more for the closing
    // zero, ending one past the size.
    EXPECT_EQ(b.position, 5);
    // A string value with no text is refused.
    RValue noText{};
    noText.kind = VALUE_STRING;
    // The record lives on the stack, so this value must not go through Value_Free.
    RefString record{nullptr, 1, 0};
    noText.str = &record;
    b.Seek(eBufferSeek_Start, 0);
    EXPECT_EQ(b.Write(eBuffer_String, &noText), eBufferStatus_BadKind);
    // Other values are written as their text form.
    Buffer_Standard g(0, eBuffer_Grow, 1);
    RValue n = Real(12);
    // The real 12 is written without decimals. The string kind stores a closing zero, which lets
    // the storage be read as a C string below.
    EXPECT_EQ(g.Write(eBuffer_String, &n), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(g.data)), "12");
}

TEST(BufferValues, RawBytesOfReadKinds) {
    Buffer_Standard b(8, eBuffer_Fixed, 1);
    memset(b.data, 0xFF, 4);
    ReadResult r = ReadOne(b, eBuffer_U32);
    EXPECT_EQ(r.kind, VALUE_INT64);
    // The top bit does not make the value negative: four 0xFF bytes read as 2^32 - 1.
    EXPECT_EQ(r.number, 4294967295.0);
    b.data[4] = 7;
    // Reading a boolean gives the stored byte as it is, 7, although writing one turns its value
    // into 0 or 1.
    r = ReadOne(b, eBuffer_Bool);
    EXPECT_EQ(r.kind, VALUE_INT32);
    EXPECT_EQ(r.number, 7);
}

TEST(BufferValues, SeekBases) {
    Buffer_Standard b(10, eBuffer_Fixed, 1);
    // The order counts, since the relative case starts from the 50 left by the case before it.
    // From the end, the offset is taken off the size (10 - 2 = 8) and the result is held between 0
    // and 10. From the start, only negative results are raised to 0, so 50 stays past the end.
    const int32_t cases[][3] = {{eBufferSeek_End, 2, 8},       {eBufferSeek_End, 20, 0},
                                {eBufferSeek_End, -3, 10},     {eBufferSeek_Start, -4, 0},
                                {eBufferSeek_Start, 50, 50},   {eBufferSeek_Relative, -60, 0},
                                {7, 3, 0}};
    for (auto& c : cases) EXPECT_EQ(b.Seek(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST(BufferValues, PeekAndPokeStayInsideTheBuffer) {
    Buffer_Standard b(8, eBuffer_Fixed, 4);
    RValue v = Real(0x01020304);
    b.Poke(5, eBuffer_U32, &v);  // size - 3: would not fit whole
    for (int i = 0; i < 8; ++i) EXPECT_EQ(b.data[i], 0);
    b.Poke(-1, eBuffer_U8, &v);
    // Ends at exactly 8, so it fits whole. A poke raises the used size like a write but leaves the
    // position alone.
    b.Poke(4, eBuffer_U32, &v);
    EXPECT_EQ(b.data[4], 4);
    EXPECT_EQ(b.usedSize, 8);
    EXPECT_EQ(b.position, 0);

    TempValue out;
    // A peek that does not fit gives undefined, where a read from the position gives -3.
    b.Peek(5, eBuffer_U32, &out.v);
    EXPECT_EQ(Value_Kind(&out.v), VALUE_UNDEFINED);
    b.Peek(-1, eBuffer_U8, &out.v);
    EXPECT_EQ(Value_Kind(&out.v), VALUE_UNDEFINED);
    b.Peek(1, eBuffer_U8, &out.v);  // no alignment for peeks
    EXPECT_EQ(Value_Kind(&out.v), VALUE_INT32);
    // A text peek at the very end gives an empty text, not undefined.
    b.Peek(8, eBuffer_String, &out.v);
    EXPECT_EQ(std::string(out.v.str->text), "");

    Buffer_Standard w(4, eBuffer_Wrap, 1);
    RValue word = Real(0x0A0B0C0D);
    w.Poke(6, eBuffer_U32, &word);  // 6 wraps to 2
    EXPECT_EQ(w.data[2], 0x0D);
    EXPECT_EQ(w.data[1], 0x0A);
    // Offset 10 is 2 in a buffer of 4, the same place as the poke at 6, so the value comes back
    // whole across the end.
    w.Peek(10, eBuffer_U32, &out.v);
    EXPECT_EQ(static_cast<int64_t>(out.v.i64), 0x0A0B0C0D);
}

TEST(BufferValues, FastBuffersTakeSingleBytes) {
    Buffer_Fast b(2, eBuffer_Fast, 8);
    EXPECT_EQ(WriteReal(b, eBuffer_U16, 1), eBufferStatus_RawKind);
    // 258 is 256 + 2, and the low byte 2 is stored.
    EXPECT_EQ(WriteReal(b, eBuffer_U8, 258), 0);
    EXPECT_EQ(WriteReal(b, eBuffer_U8, 3), 0);  // no alignment
    EXPECT_EQ(WriteReal(b, eBuffer_U8, 4), eBufferStatus_NoRoom);
    EXPECT_EQ(b.usedSize, 2);
    b.Seek(eBufferSeek_Start, 0);
    ReadResult r = ReadOne(b, eBuffer_U8);
    // Fast buffers hand bytes back as reals, where standard ones give INT32.
    EXPECT_EQ(r.kind, VALUE_REAL);
    EXPECT_EQ(r.number, 2);
    EXPECT_EQ(ReadOne(b, eBuffer_U8).number, 3);
    EXPECT_EQ(ReadOne(b, eBuffer_U8).status, eBufferStatus_NoRoom);
    TempValue out;
    // Outside the buffer a fast peek gives the real 0, not undefined.
    b.Peek(5, eBuffer_U8, &out.v);
    EXPECT_EQ(Value_Kind(&out.v), VALUE_REAL);
    EXPECT_EQ(out.v.real, 0);
}

TEST(BufferValues, ZeroSizeWrapBuffersAnswer) {
    // Wrapping takes offsets modulo the size, which is undefined for 0, so each call here has to
    // answer before it wraps anything.
    Buffer_Standard w(0, eBuffer_Wrap, 4);
    EXPECT_EQ(WriteReal(w, eBuffer_U8, 1), eBufferStatus_NoRoom);
    EXPECT_EQ(ReadOne(w, eBuffer_U8).status, eBufferStatus_BadKind);
    EXPECT_EQ(w.Seek(eBufferSeek_Relative, 5), 0);
    TempValue out;
    w.Peek(3, eBuffer_U8, &out.v);
    EXPECT_EQ(Value_Kind(&out.v), VALUE_UNDEFINED);
    uint8_t bytes[2] = {1, 2};
    EXPECT_EQ(w.WriteBytes(bytes, 1, 2), 0);
    EXPECT_EQ(w.ReadBytes(bytes, 1, 2), 0);
}

TEST(BufferValues, RawAndByteHelpers) {
    Buffer_Standard g(2, eBuffer_Grow, 8);
    uint8_t bytes[5] = {1, 2, 3, 4, 5};
    // A raw write accepts the single-byte kind alone; the other kind is refused before anything is
    // stored or grown.
    EXPECT_EQ(g.WriteRaw(eBuffer_U16, bytes, 5), eBufferStatus_RawKind);
    EXPECT_EQ(g.WriteRaw(eBuffer_U8, bytes, 3), 0);
    EXPECT_EQ(g.size, 4);  // twice the size
    // Starts at offset 3 in spite of the alignment 8: byte helpers add no padding, so 3 + 5 ends
    // at 8.
    EXPECT_EQ(g.WriteBytes(bytes, 1, 5), 5);
    EXPECT_EQ(g.size, 8);  // exactly the end
    Buffer_Standard f(4, eBuffer_Fixed, 1);
    // A raw write stores everything or nothing, while WriteBytes below stores what fits and
    // returns the count, 4 of 5.
    EXPECT_EQ(f.WriteRaw(eBuffer_U8, bytes, 5), eBufferStatus_NoRoom);
    EXPECT_EQ(f.WriteBytes(bytes, 1, 5), 4);
    uint8_t back[8] = {};
    f.Seek(eBufferSeek_Start, 2);
    EXPECT_EQ(f.ReadBytes(back, 1, 8), 2);
    EXPECT_EQ(back[1], 4);

    Buffer_Standard w(4, eBuffer_Wrap, 1);
    w.Seek(eBufferSeek_Start, 3);
    EXPECT_EQ(w.WriteBytes(bytes, 1, 3), 3);
    EXPECT_EQ(w.data[3], 1);
    EXPECT_EQ(w.data[1], 3);
    // The bytes went to 3, 0 and 1, and the end 3 + 3 = 6 wraps to 2.
    EXPECT_EQ(w.position, 2);

    Buffer_Standard s(0, eBuffer_Grow, 1);
    EXPECT_EQ(s.WriteString("save"), 0);
    s.Seek(eBufferSeek_Start, 0);
    char* text = s.ReadString();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "save");
    // ReadString returns a block that the caller owns and releases with Memory_Free. From a
    // position past the end it gives null, not an empty text.
    Memory_Free(text);
    s.Seek(eBufferSeek_Start, 100);
    EXPECT_EQ(s.ReadString(), nullptr);
}

TEST(BufferValues, ResizeKeepsContentsAndZeroFillsTheRest) {
    Buffer_Standard b(4, eBuffer_Fixed, 16);
    memcpy(b.data, "abcd", 4);
    b.Seek(eBufferSeek_Start, 3);
    b.usedSize = 4;
    // The fixed type bars writes from growing the buffer, not an explicit resize. The result 4 is
    // the number of old bytes kept, as is the 2 after shrinking.
    EXPECT_EQ(b.Resize(8), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data), 4), "abcd");
    EXPECT_EQ(b.data[7], 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data) % 16, 0u);
    EXPECT_EQ(b.Resize(2), 2);
    EXPECT_EQ(b.position, 0);  // the position was past the new size
    // A negative size changes nothing and the current size is returned.
    EXPECT_EQ(b.Resize(-1), 2);
    EXPECT_EQ(b.size, 2);
}

TEST(BufferValues, HalfPrecision) {
    // 65504 is the largest finite half and 65520 lies midway to 65536, so it goes up to infinity.
    // The tie at 1 + 1/2048 also goes up, not to the even neighbour 0x3C00. Subnormals differ:
    // 6e-05 is about 1006.6 steps of 2^-24 and is cut to 1006, 0x03EE.
    const struct {
        double in;
        uint16_t bits;
    } cases[] = {
        {1.0, 0x3C00},    {-2.0, 0xC000},         {65504.0, 0x7BFF},   {65520.0, 0x7C00},  // rounds up to infinity
        {0.0, 0x0000},    {5.960464477539063e-8, 0x0001},             // smallest subnormal
        {2.98023223876953125e-8, 0x0000},                             // half of it: below every subnormal
        {6e-05, 0x03EE},  {1e-10, 0x0000},                            // subnormals are truncated
        {1.0 + 1.0 / 2048, 0x3C01},                                   // a tie between 0x3C00 and 0x3C01
        {INFINITY, 0x7C00},
    };
    for (auto& c : cases) EXPECT_EQ(Half_FromFloat(c.in), c.bits) << c.in;
    // Exponent field 13 stands for 2^-2 and the fraction is 341/1024, so the value is 1365/4096.
    EXPECT_EQ(Half_ToFloat(0x3555), 0.333251953125f);
    EXPECT_EQ(Half_ToFloat(0x0001), 5.960464477539063e-8f);
    // NaN is unequal even to itself, so it has to be tested with isnan.
    EXPECT_TRUE(isnan(Half_ToFloat(Half_FromFloat(NAN))));
}

TEST(BufferValues, VertexBuffersBehaveAsFixed) {
    Buffer_Standard v(3, eBuffer_Vertex, 1);
    Buffer_Standard f(3, eBuffer_Fixed, 1);
    // The casts give both pointers one type, which the braced list needs for the loop variable to
    // be deduced.
    for (IBuffer* b : {static_cast<IBuffer*>(&v), static_cast<IBuffer*>(&f)}) {
        EXPECT_EQ(WriteReal(*b, eBuffer_U16, 1), 0);
        // The second value would end at 4 in a buffer of 3. Neither type grows to take it.
        EXPECT_EQ(WriteReal(*b, eBuffer_U16, 1), eBufferStatus_NoRoom);
        EXPECT_EQ(b->size, 3);
    }
}

}  // namespace
