// The buffer table and the buffer built-ins, called as game code calls them.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "runner/code/Kwl.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "tests/io/BufferTestUtil.h"
#include "tests/run/ConsoleCapture.h"

namespace {

using iot::Call;
using iot::g_bundleFiles;
using iot::g_saveFiles;
using iot::Num;
using iot::Str;
using vt::g_reports;
using vt::Real;
using vt::Text;

// The cases call the buffer built-ins by name through Call and then check three things: the value
// returned, the errors gathered in g_reports, and the buffer itself, reached with
// Buffer_GetByIndex. Many of them count on a table with no live buffers at the start, since they
// name slots 0 and 1 outright. The number of slots, however, carries over from earlier cases in
// the process, so SetUp records it and SlotsHolding works out the expected size from there.
// Reports pile up during a case, so a check that none was raised, or that a repeated wording is
// new, needs g_reports cleared first.
class BufferBuiltins : public iot::MemoryFiles {
protected:
    void SetUp() override {
        iot::MemoryFiles::SetUp();
        m_startSlots = Buffer_SlotCount();
    }
    // The slots the table has once it holds `live` buffers: it keeps the size
    // earlier cases grew it to (deleting buffers empties slots, never the
    // table), grows to 32 slots from none, then doubles.
    int32_t SlotsHolding(int32_t live) const {
        // From an empty table, 42 live buffers give 0, then 32, then 64. A table that already had
        // 64 slots stays at 64.
        int32_t slots = m_startSlots;
        while (slots < live) slots = slots == 0 ? 32 : slots * 2;
        return slots;
    }
    // A buffer reference from buffer_create.
    RValue Create(double size, double type, double alignment) {
        // The checks here are non-fatal, so after a failed creation the case goes on with whatever
        // value came back.
        RValue r = Call("buffer_create", {Real(size), Real(type), Real(alignment)});
        EXPECT_EQ(Value_Kind(&r), VALUE_REF);
        EXPECT_EQ(Value_RefType(&r), REF_BUFFER);
        return r;
    }
    // An empty list reads as "", so a check for an expected report fails cleanly instead of
    // calling back() on an empty vector.
    std::string LastReport() const { return g_reports.empty() ? "" : g_reports.back(); }

private:
    int32_t m_startSlots = 0;
};

// Size 0 is legal for a grow buffer, while the refused values lie just past a limit: size -1,
// alignments 0 and 1025, and the largest int32_t as a size.
TEST_F(BufferBuiltins, CreateChecksItsArguments) {
    RValue ok = Create(0, eBuffer_Grow, 1);
    EXPECT_EQ(Value_RefIndex(&ok), 0);
    EXPECT_TRUE(g_reports.empty());

    const struct {
        double size, type, alignment;
        const char* report;
    } bad[] = {
        {-1, 1, 1, "buffer_create: Illegal size -1"},
        {2147483647.0, 1, 1, "buffer_create: Illegal size 2147483647"},  // no room for the alignment
        {8, 1, 0, "buffer_create: Illegal alignment size 0"},
        {8, 1, 1025, "buffer_create: Illegal alignment size 1025"},
        {8, 7, 1,
         "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer"},
    };
    for (auto& c : bad) {
        g_reports.clear();
        RValue r = Call("buffer_create", {Real(c.size), Real(c.type), Real(c.alignment)});
        // A refused creation answers the plain number -1, not a buffer reference.
        // buffer_base64_decode and buffer_decompress differ: they answer a reference whose index
        // is -1.
        EXPECT_EQ(Value_Kind(&r), VALUE_REAL);
        EXPECT_EQ(r.real, -1);
        EXPECT_EQ(LastReport(), c.report);
    }
    int32_t last = 0, slots = 0;
    EXPECT_EQ(Buffer_CountLive(&last, &slots), 1);  // the refused type left no slot behind
    EXPECT_EQ(slots, SlotsHolding(1));
}

// Buffers a and b take slots 0 and 1. Deleting a frees slot 0, and c must get it although higher
// slots are free too.
TEST_F(BufferBuiltins, SlotsAreReusedLowestFirst) {
    RValue a = Create(4, 0, 1);
    RValue b = Create(4, 0, 1);
    EXPECT_EQ(Value_RefIndex(&b), 1);
    Call("buffer_delete", {a});
    RValue c = Create(4, 0, 1);
    EXPECT_EQ(Value_RefIndex(&c), 0);
    // With b and c these make 42 live buffers, more than the first 32 slots can hold, so a table
    // that started empty has to double to 64. They are one byte long, which tells them from the
    // four-byte buffer in slot 1.
    for (int i = 0; i < 40; ++i) Create(1, 0, 1);
    EXPECT_EQ(Buffer_SlotCount(), SlotsHolding(42));
    // A plain number names a slot as well.
    EXPECT_EQ(Num(Call("buffer_get_size", {Real(1)})), 4);
}

TEST_F(BufferBuiltins, DeleteRefusesABufferInUse) {
    RValue r = Create(4, 0, 1);
    // Setting the count by hand plays the part of another user of the buffer. While it is 1, the
    // delete must report and leave the slot filled.
    Buffer_GetByIndex(Value_RefIndex(&r))->refCount = 1;
    Call("buffer_delete", {r});
    EXPECT_EQ(LastReport(), "Cannot delete buffer, it's in use by 1 others");
    ASSERT_NE(Buffer_GetByIndex(0), nullptr);
    Buffer_GetByIndex(0)->refCount = 0;
    g_reports.clear();
    // Slot 5 lies inside the table, which has at least 32 slots after the first creation. An index
    // outside the table would raise the reference error instead.
    Call("buffer_delete", {Real(5)});  // an empty slot does nothing
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(BufferBuiltins, WriteReadPeekAndTheirErrors) {
    RValue r = Create(4, eBuffer_Fixed, 1);
    // The two bytes of 513 move the position to 2. The four-byte write that follows finds two
    // bytes left and is refused with a status, whereas a value of the wrong kind gives -1 and a
    // report.
    EXPECT_EQ(Num(Call("buffer_write", {r, Real(eBuffer_U16), Real(513)})), 0);
    EXPECT_EQ(Num(Call("buffer_write", {r, Real(eBuffer_U32), Real(1)})), eBufferStatus_NoRoom);
    EXPECT_EQ(Num(Call("buffer_write", {r, Real(eBuffer_U8), vt::Undefined()})), -1);
    EXPECT_EQ(LastReport(), "buffer_write: argument 3 incorrect type (undefined) expecting a Number (ZBGR)");

    EXPECT_EQ(Num(Call("buffer_seek", {r, Real(eBufferSeek_Start), Real(0)})), 0);
    EXPECT_EQ(Num(Call("buffer_read", {r, Real(eBuffer_U16)})), 513);
    g_reports.clear();
    // The position is 2 again after the first read, so four bytes would run past the end at 4. The
    // read answers 0 and reports it.
    EXPECT_EQ(Num(Call("buffer_read", {r, Real(eBuffer_U32)})), 0);
    EXPECT_EQ(LastReport(), "Attempting to read from outside the buffer, returning 0");
    g_reports.clear();
    // Two bytes from offset 3 would reach offset 4, past the end. A peek answers undefined here
    // and reports nothing, unlike the sequential read above. Offset 3 itself is still valid for
    // the one-byte poke and peek that follow.
    RValue peeked = Call("buffer_peek", {r, Real(3), Real(eBuffer_U16)});
    EXPECT_EQ(Value_Kind(&peeked), VALUE_UNDEFINED);
    EXPECT_TRUE(g_reports.empty());
    Call("buffer_poke", {r, Real(3), Real(eBuffer_U8), Real(9)});
    EXPECT_EQ(Num(Call("buffer_peek", {r, Real(3), Real(eBuffer_U8)})), 9);
    EXPECT_EQ(Num(Call("buffer_tell", {r})), 2);  // the refused read left the position

    // A fast buffer's refusals are statuses, never errors.
    RValue f = Create(1, eBuffer_Fast, 1);
    // The buffer holds one byte, so both the two-byte read and the peek at offset 7 are out of
    // range. Both give 0, where the fixed buffer's peek gave undefined.
    EXPECT_EQ(Num(Call("buffer_read", {f, Real(eBuffer_U16)})), 0);
    EXPECT_EQ(Num(Call("buffer_peek", {f, Real(7), Real(eBuffer_U8)})), 0);
    EXPECT_TRUE(g_reports.empty());

    // Index 20 is an empty slot within the table, so the built-in's own wording is used. The index
    // past the table below is turned down earlier, while the argument is converted, and gets the
    // reference wording.
    EXPECT_EQ(Num(Call("buffer_tell", {Real(20)})), -1);
    EXPECT_EQ(LastReport(), "Illegal Buffer Index 20");
    // Beyond the slot table, whose size earlier buffers of the process set.
    const int32_t slots = Buffer_SlotCount();
    EXPECT_EQ(Num(Call("buffer_tell", {Real(slots + 67)})), -1);
    EXPECT_EQ(LastReport(), "buffer_tell argument 1 invalid reference to (buffer) - requested " +
                                std::to_string(slots + 67) + " max is " + std::to_string(slots));
}

TEST_F(BufferBuiltins, QueriesAnswerWithoutErrors) {
    RValue r = Create(8, eBuffer_Wrap, 3);
    EXPECT_EQ(Num(Call("buffer_get_type", {r})), eBuffer_Wrap);
    // The requested alignment of 3 reads back as 4, so the stored value need not be the one passed
    // to buffer_create.
    EXPECT_EQ(Num(Call("buffer_get_alignment", {r})), 4);
    EXPECT_EQ(Num(Call("buffer_exists", {r})), 1);
    RValue array{};
    // Only the kind is set and there is no array behind it, so buffer_exists has to answer from
    // the kind alone.
    array.kind = VALUE_ARRAY;
    EXPECT_EQ(Num(Call("buffer_exists", {array})), 0);
    EXPECT_EQ(Num(Call("buffer_exists", {vt::Ref(REF_BUFFER, 500)})), 0);
    // Buffer slot 0 is live at this point, so the answer 0 shows that the type of the reference
    // counts and not just its index.
    EXPECT_EQ(Num(Call("buffer_exists", {vt::Ref(REF_DS_MAP, 0)})), 0);
    EXPECT_EQ(Num(Call("buffer_get_type", {Real(9)})), -1);
    EXPECT_EQ(Num(Call("buffer_get_alignment", {vt::Undefined()})), -1);
    // Text that reads as a number is taken as an index, so "0" finds the live buffer. Text that
    // does not is answered with 0 and no report.
    EXPECT_EQ(Num(Call("buffer_exists", {Text("0")})), 1);
    EXPECT_EQ(Num(Call("buffer_exists", {Text("first")})), 0);
    EXPECT_TRUE(g_reports.empty());
    // Each pair holds a type code and the size expected for it. The code is added to the check's
    // message so that a failure names its pair.
    const int32_t sizes[][2] = {{1, 1}, {4, 2}, {5, 4}, {9, 8}, {10, 1}, {11, 0}, {12, 8}, {13, 0}, {0, 0}};
    for (auto& s : sizes) EXPECT_EQ(Num(Call("buffer_sizeof", {Real(s[0])})), s[1]) << s[0];
    RValue address = Call("buffer_get_address", {r});
    EXPECT_EQ(Value_Kind(&address), VALUE_PTR);
    EXPECT_EQ(address.ptr, Buffer_GetByIndex(0)->data);
}

// Writing four bytes sets the used size to 4, and asking for 2 leaves it there. Asking for 50 is
// cut to the buffer's 8 bytes, and a negative size is reported.
TEST_F(BufferBuiltins, UsedSizeOnlyGrows) {
    RValue r = Create(8, eBuffer_Fixed, 1);
    Call("buffer_write", {r, Real(eBuffer_U32), Real(1)});
    Call("buffer_set_used_size", {r, Real(2)});
    EXPECT_EQ(Num(Call("buffer_get_used_size", {r})), 4);
    Call("buffer_set_used_size", {r, Real(50)});
    EXPECT_EQ(Num(Call("buffer_get_used_size", {r})), 8);
    Call("buffer_set_used_size", {r, Real(-1)});
    EXPECT_EQ(LastReport(), "Illegal size passed to buffer_set_used_size -1");
}

TEST_F(BufferBuiltins, LoadAndSaveThroughTheFileLayer) {
    ConsoleCapture console;
    // A file that can't be opened is told on the console, not in g_reports, and it leaves no
    // buffer behind.
    RValue missing = Call("buffer_load", {Text("nothing.dat")});
    EXPECT_EQ(Num(missing), -1);
    EXPECT_TRUE(console.Has("ERROR!!! :: Failed to open file: nothing.dat for buffer_load()\n"));
    EXPECT_EQ(Buffer_CountLive(nullptr, nullptr), 0);

    // An empty file is not a failure: it gives a real buffer of size 0, which the partial load
    // below then fills.
    g_bundleFiles["empty.dat"] = "";
    RValue empty = Call("buffer_load", {Text("empty.dat")});
    ASSERT_EQ(Value_Kind(&empty), VALUE_REF);
    EXPECT_EQ(Num(Call("buffer_get_size", {empty})), 0);

    // The explicit length of 8 keeps the closing zero byte, which a plain C string conversion
    // would drop. The string read stops at that zero, while the save must write all 8 bytes even
    // though the read moved the position.
    g_bundleFiles["settings.json"] = std::string("{\"a\":1}\0", 8);
    RValue loaded = Call("buffer_load", {Text("settings.json")});
    EXPECT_EQ(Num(Call("buffer_get_type", {loaded})), eBuffer_Grow);
    EXPECT_EQ(Str(Call("buffer_read", {loaded, Real(eBuffer_String)})), "{\"a\":1}");
    EXPECT_EQ(Num(Call("buffer_save", {loaded, Text("copy.json")})), 0);
    EXPECT_EQ(g_saveFiles["copy.json"], g_bundleFiles["settings.json"]);
    // Offset 1 skips the brace, and the next three bytes are the quoted a.
    Call("buffer_save_ext", {loaded, Text("part.json"), Real(1), Real(3)});
    EXPECT_EQ(g_saveFiles["part.json"], "\"a\"");
    // Three bytes from file offset 2 go to buffer offset 0, which grows the empty buffer to 3. The
    // failed load after it must leave that size alone.
    Call("buffer_load_partial", {empty, Text("settings.json"), Real(2), Real(3), Real(0)});
    EXPECT_EQ(Num(Call("buffer_get_size", {empty})), 3);
    Call("buffer_load_ext", {empty, Text("missing"), Real(0)});
    EXPECT_EQ(Num(Call("buffer_get_size", {empty})), 3);
}

TEST_F(BufferBuiltins, CopyAndItsErrors) {
    RValue a = Create(4, eBuffer_Fixed, 1);
    RValue b = Create(0, eBuffer_Grow, 1);
    // The value is stored low byte first as 1, 2, 3, 4. Copying two bytes from offset 1 to offset
    // 3 puts 2 and 3 at offsets 3 and 4, so the grow buffer ends up 5 bytes long.
    Call("buffer_write", {a, Real(eBuffer_U32), Real(0x04030201)});
    Call("buffer_copy", {a, Real(1), Real(2), b, Real(3)});
    IBuffer* dst = Buffer_GetByIndex(1);
    EXPECT_EQ(dst->size, 5);
    EXPECT_EQ(dst->data[3], 2);
    Call("buffer_copy", {a, Real(0), Real(4), a, Real(0)});
    EXPECT_EQ(LastReport(), "Source and Destination buffers can't be the same");
    Call("buffer_copy", {Real(9), Real(0), Real(4), a, Real(0)});
    EXPECT_EQ(LastReport(), "Illegal Source Buffer Index 9");
    Call("buffer_copy", {a, Real(0), Real(4), Real(9), Real(0)});
    EXPECT_EQ(LastReport(), "Illegal Destination Buffer Index 9");
}

TEST_F(BufferBuiltins, CopyStrideCopiesBlocksAndStopsAtAFixedEnd) {
    RValue src = Create(12, eBuffer_Fixed, 1);
    IBuffer* s = Buffer_GetByIndex(Value_RefIndex(&src));
    for (int i = 0; i < 12; ++i) s->data[i] = static_cast<uint8_t>(i + 1);
    RValue dst = Create(12, eBuffer_Fixed, 1);
    // After the source come its offset, the block size, the source stride and the count; after the
    // destination come its offset and stride. Three blocks of two bytes are read at 0, 4 and 8 and
    // written at the same places. The used size ends at 8 + 2 = 10, with the gaps left at zero.
    Call("buffer_copy_stride", {src, Real(0), Real(2), Real(4), Real(3), dst, Real(0), Real(4)});
    IBuffer* d = Buffer_GetByIndex(Value_RefIndex(&dst));
    const uint8_t want[12] = {1, 2, 0, 0, 5, 6, 0, 0, 9, 10, 0, 0};
    EXPECT_EQ(memcmp(d->data, want, 12), 0);
    EXPECT_EQ(d->usedSize, 10);

    RValue small = Create(9, eBuffer_Fixed, 1);
    // The third block starts at offset 8 of a 9-byte buffer. Its first byte, 9, is still copied
    // and its second is dropped, so a block may be cut in the middle.
    Call("buffer_copy_stride", {src, Real(0), Real(2), Real(4), Real(3), small, Real(0), Real(4)});
    IBuffer* sm = Buffer_GetByIndex(Value_RefIndex(&small));
    EXPECT_EQ(sm->data[8], 9);
    EXPECT_EQ(sm->usedSize, 9);

    RValue grow = Create(1, eBuffer_Grow, 1);
    // A negative source offset counts from the end: -2 in 12 bytes is offset 10, where 11 and 12
    // lie. The source stride of 0 repeats that block, and the copies land at 1 and 4, so the
    // buffer grows to 4 + 2 = 6 bytes.
    Call("buffer_copy_stride", {src, Real(-2), Real(2), Real(0), Real(2), grow, Real(1), Real(3)});
    IBuffer* g = Buffer_GetByIndex(Value_RefIndex(&grow));
    EXPECT_EQ(g->size, 6);
    EXPECT_EQ(g->data[4], 11);
    EXPECT_EQ(g->data[5], 12);

    Call("buffer_copy_stride", {src, Real(0), Real(-1), Real(4), Real(3), dst, Real(0), Real(4)});
    EXPECT_EQ(LastReport(), "Size cannot be a negative number");
    Call("buffer_copy_stride", {src, Real(0), Real(1), Real(4), Real(-3), dst, Real(0), Real(4)});
    EXPECT_EQ(LastReport(), "Count cannot be a negative number");
}

TEST_F(BufferBuiltins, DigestsBase64AndFill) {
    RValue r = Create(3, eBuffer_Fixed, 1);
    // The text type adds no closing zero, so the three writes fill the three bytes exactly and the
    // digests are those of "abc". A size of -1 takes in everything from the offset on.
    for (const char* ch : {"a", "b", "c"}) Call("buffer_write", {r, Real(eBuffer_Text), Text(ch)});
    EXPECT_EQ(Str(Call("buffer_md5", {r, Real(0), Real(-1)})), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Str(Call("buffer_sha1", {r, Real(0), Real(-1)})), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // The usual CRC-32 of "abc" is 891568578. The value expected here is its bitwise complement,
    // 4294967295 - 891568578, so the checksum comes without the customary final inversion.
    EXPECT_EQ(Num(Call("buffer_crc32", {r, Real(0), Real(-1)})), 3403398717.0);
    EXPECT_EQ(Str(Call("buffer_base64_encode", {r, Real(0), Real(-1)})), "YWJj");

    RValue decoded = Call("buffer_base64_decode", {Text("YWJj")});
    EXPECT_EQ(Num(Call("buffer_get_size", {decoded})), 3);
    EXPECT_EQ(Num(Call("buffer_get_type", {decoded})), eBuffer_Grow);
    RValue bad = Call("buffer_base64_decode", {Text("!!")});
    EXPECT_EQ(Value_Kind(&bad), VALUE_REF);
    EXPECT_EQ(Value_RefIndex(&bad), -1);
    // The text decodes to "xy", which is written from offset 1 over "bc". The buffer then holds
    // "axy".
    Call("buffer_base64_decode_ext", {r, Text("eHk="), Real(1)});
    EXPECT_EQ(Str(Call("buffer_base64_encode", {r, Real(0), Real(-1)})), "YXh5");

    RValue f = Create(6, eBuffer_Fixed, 2);
    // Alignment applies to every value written: with an alignment of 2, one-byte values land at
    // offsets 0, 2 and 4, and the bytes between keep their zero.
    Call("buffer_fill", {f, Real(0), Real(eBuffer_U8), Real(255), Real(-1)});
    IBuffer* fb = Buffer_GetByIndex(Value_RefIndex(&f));
    const uint8_t want[6] = {255, 0, 255, 0, 255, 0};
    EXPECT_EQ(memcmp(fb->data, want, 6), 0);
}

TEST_F(BufferBuiltins, CompressedCopiesDecompressToTheOriginal) {
    for (int32_t type : {eBuffer_Fixed, eBuffer_Grow, eBuffer_Wrap, eBuffer_Fast}) {
        // Fast buffers get alignment 1 and the others 8. The comparison with b->alignment further
        // down thus shows that the alignment survives both conversions along with the type.
        RValue r = Create(64, type, type == eBuffer_Fast ? 1 : 8);
        IBuffer* b = Buffer_GetByIndex(Value_RefIndex(&r));
        for (int i = 0; i < 64; ++i) b->data[i] = static_cast<uint8_t>(i % 5);
        // The bytes were stored directly, which leaves the used size behind, so it is set by hand.
        b->usedSize = 64;
        // Offset 4 and size 40 pick the middle of the buffer. The unpacked copy must therefore be
        // 40 bytes long and match the data from its fifth byte on.
        RValue packed = Call("buffer_compress", {r, Real(4), Real(40)});
        ASSERT_EQ(Value_Kind(&packed), VALUE_REF);
        ASSERT_GE(Value_RefIndex(&packed), 0);
        EXPECT_EQ(Num(Call("buffer_get_type", {packed})), type);
        RValue plain = Call("buffer_decompress", {packed});
        ASSERT_GE(Value_RefIndex(&plain), 0) << type;
        IBuffer* p = Buffer_GetByIndex(Value_RefIndex(&plain));
        EXPECT_EQ(p->size, 40);
        EXPECT_EQ(p->type, type);
        EXPECT_EQ(p->alignment, b->alignment);
        EXPECT_EQ(memcmp(p->data, b->data + 4, 40), 0);
    }
    RValue junk = Create(4, eBuffer_Fixed, 1);
    Call("buffer_write", {junk, Real(eBuffer_U32), Real(7)});
    EXPECT_EQ(Value_RefIndex(&junk) >= 0, true);
    // Four bytes holding the number 7 are no compressed data. The answer is a reference with index
    // -1.
    RValue none = Call("buffer_decompress", {junk});
    EXPECT_EQ(Value_RefIndex(&none), -1);
    // At most 13 buffers are live here and the table has at least 32 slots, filled from the
    // lowest, so its last slot is free. The assertion confirms it before the index is used.
    const int32_t empty = Buffer_SlotCount() - 1;  // a slot of the table no buffer holds
    ASSERT_EQ(Buffer_GetByIndex(empty), nullptr);
    Call("buffer_compress", {Real(empty), Real(0), Real(-1)});
    EXPECT_EQ(LastReport(), "Error in buffer_compress(): Illegal Buffer Index");
}

// An index outside the table is refused by the reference conversion, in its
// words, also by the built-ins that word an empty slot their own way (or, as
// buffer_delete, say nothing of it); the built-in adds no report of its own.
TEST_F(BufferBuiltins, IndicesOutsideTheTableRaiseTheReferenceError) {
    RValue a = Create(4, eBuffer_Fixed, 1);
    Call("buffer_write", {a, Real(eBuffer_U32), Real(7)});
    // The count is read after the creation, so the table exists and its size can be quoted in the
    // expected wording.
    const int32_t slots = Buffer_SlotCount();
    const double out = slots + 5;
    const struct {
        const char* name;
        std::vector<RValue> args;
        int argument;
        double index;
    } cases[] = {
        {"buffer_delete", {Real(out)}, 1, out},
        {"buffer_delete", {Real(-1)}, 1, -1},
        {"buffer_copy", {Real(out), Real(0), Real(4), a, Real(0)}, 1, out},
        {"buffer_copy", {a, Real(0), Real(4), Real(-1), Real(0)}, 4, -1},
        {"buffer_compress", {Real(out), Real(0), Real(-1)}, 1, out},
        {"buffer_decompress", {Real(-1)}, 1, -1},
        {"buffer_save_async", {Real(out), Text("blob.sav"), Real(0), Real(-1)}, 1, out},
        {"buffer_load_async", {Real(-1), Text("blob.sav"), Real(0), Real(-1)}, 1, -1},
    };
    for (const auto& c : cases) {
        g_reports.clear();
        RValue r = Call(c.name, c.args);
        const std::string expected = std::string(c.name) + " argument " + std::to_string(c.argument) +
                                     " invalid reference to (buffer) - requested " +
                                     std::to_string(static_cast<int>(c.index)) + " max is " + std::to_string(slots);
        // Comparing the whole list, not just its last entry, proves that exactly one report was
        // raised.
        EXPECT_EQ(g_reports, std::vector<std::string>{expected}) << c.name;
        // The asynchronous built-ins answer the number -1 for a refused request. What the others
        // return is not checked here, just released.
        if (strstr(c.name, "async") != nullptr) {
            EXPECT_EQ(Num(r), -1) << c.name;
        } else {
            Value_Free(&r);
        }
    }
    EXPECT_EQ(Buffer_SlotCount(), slots);  // nothing was made
    // Two of the refused copies name this buffer as their valid side, and they must not leave it
    // counted as in use.
    EXPECT_EQ(Buffer_GetByIndex(Value_RefIndex(&a))->refCount, 0);
}

TEST_F(BufferBuiltins, ResizeAndTableHelpers) {
    RValue r = Create(4, eBuffer_Fixed, 1);
    Call("buffer_resize", {r, Real(16)});
    EXPECT_EQ(Num(Call("buffer_get_size", {r})), 16);
    // A negative size leaves the buffer as it was, at 16 bytes.
    Call("buffer_resize", {r, Real(-5)});
    EXPECT_EQ(Num(Call("buffer_get_size", {r})), 16);
    uint8_t bytes[3] = {1, 2, 3};
    // The new buffer starts with its position after the copied bytes. A fast buffer of 3 bytes is
    // then full, so one more byte is refused with a status.
    int32_t index = Buffer_CreateFromMemory(bytes, 3, false, eBuffer_Fast, 1);
    EXPECT_EQ(Buffer_GetByIndex(index)->position, 3);
    EXPECT_EQ(Buffer_GetByIndex(index)->usedSize, 3);
    EXPECT_EQ(Buffer_WriteRawById(index, bytes, 1), eBufferStatus_NoRoom);
    RValue v = Real(1);
    EXPECT_EQ(Buffer_WriteById(300, eBuffer_U8, &v), -1);
    EXPECT_EQ(LastReport(), "Illegal Buffer Index 300");
}

// Game code writes into buffers as compiled code does (the settings file and
// the save slots): straight through the table's write entry, not the
// registry's buffer_write, so a buffer that is not in the table is an
// "Illegal Buffer Index" and a value of any kind is written as its text.
TEST_F(BufferBuiltins, GameCodeWritesThroughTheTablesWriteEntry) {
    RValue r = Create(0, eBuffer_Grow, 1);
    const double index = Value_RefIndex(&r);
    RValue ab = Text("ab");
    RValue c = Text("c");
    RValue nothing{};
    Value_InitUndefined(&nothing);
    // The calls add "ab" without a closing zero, then "c" with one, then the nine letters of
    // "undefined": 2 + 2 + 9 = 13 bytes. The second call names the buffer by number instead of by
    // reference.
    EXPECT_EQ(Num(kwl::BufferWrite(&r, eBuffer_Text, &ab).v), 0);
    EXPECT_EQ(Num(kwl::BufferWrite(index, eBuffer_String, &c).v), 0);
    EXPECT_EQ(Num(kwl::BufferWrite(&r, eBuffer_Text, &nothing).v), 0);
    Value_Free(&ab);
    Value_Free(&c);
    EXPECT_TRUE(g_reports.empty()) << LastReport();
    const IBuffer* b = Buffer_GetByIndex(Value_RefIndex(&r));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b->data), size_t(b->usedSize)),
              std::string("abc\0undefined", 13));
    EXPECT_EQ(Num(kwl::BufferWrite(300, eBuffer_U8, 1).v), -1);
    EXPECT_EQ(LastReport(), "Illegal Buffer Index 300");
    Call("buffer_delete", {r});
}

}  // namespace
