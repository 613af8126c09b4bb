// Saved values written into and read from byte buffers give the same bytes as
// the serialisation's own little-endian buffer.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Save.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferValue.h"
#include "tests/code/ValueFixtures.h"
#include "tests/code/SaveBytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

class BufferValue : public vt::ValueFixture {};

// Equality is checked on serialised bytes throughout, so the test needs no deep comparison of
// nested values.
TEST_F(BufferValue, SameBytesAsTheSerialisationBufferAndBackAgain) {
    RValue inner = vt::ArrayOf(NewArray({vt::Real(2)}));
    // The outer array holds eight different kinds of value, the last being another array, so
    // writing and reading must both recurse.
    RValue value = vt::ArrayOf(NewArray({vt::Real(1.5), vt::Text("hi"), vt::Int64(-3), vt::Ref(REF_SPRITE, 4),
                                         vt::Int32(-2), vt::Bool(1), vt::Undefined(), inner}));
    ByteBuffer reference;
    ASSERT_TRUE(Value_WriteToBuffer(&value, &reference));
    Bytes want(reference.Data(), reference.Data() + reference.Size());

    // The growing buffer starts with size 0, so the written bytes fit only if it enlarges itself
    // on the way.
    Buffer_Standard grow(0, eBuffer_Grow, 1);
    BufferValueStream writer(&grow);
    ASSERT_TRUE(Value_WriteToBuffer(&value, &writer));
    ASSERT_EQ(writer.Size(), want.size());
    // The range ends at usedSize because a growing buffer may have allocated more than was
    // written.
    EXPECT_EQ(Bytes(grow.data, grow.data + grow.usedSize), want);

    Buffer_Standard fixed(static_cast<int32_t>(want.size()), eBuffer_Fixed, 1);
    memcpy(fixed.data, want.data(), want.size());
    // memcpy fills the storage behind the buffer's back, so the used size has to be set by hand.
    fixed.usedSize = fixed.size;
    BufferValueStream reader(&fixed);
    TempValue back;
    ASSERT_TRUE(Value_ReadFromBuffer(&back.v, &reader));
    EXPECT_EQ(reader.Tell(), want.size());
    ByteBuffer again;
    ASSERT_TRUE(Value_WriteToBuffer(&back.v, &again));
    EXPECT_EQ(Bytes(again.Data(), again.Data() + again.Size()), want);
}

TEST_F(BufferValue, CutBytesAreRefused) {
    // A real, for instance, needs eight bytes after its four-byte kind and gets only three here.
    const Bytes cases[] = {
        {0, 0, 0, 0, 1, 2, 3},            // a real cut short
        {1, 0, 0, 0, 'a', 'b'},           // a string without its end
        {2, 0, 0, 0, 3, 0, 0, 0, 5, 0},   // an array cut inside its first element
    };
    for (const Bytes& bytes : cases) {
        Buffer_Standard fixed(static_cast<int32_t>(bytes.size()), eBuffer_Fixed, 1);
        memcpy(fixed.data, bytes.data(), bytes.size());
        fixed.usedSize = fixed.size;
        BufferValueStream reader(&fixed);
        TempValue back;
        EXPECT_FALSE(Value_ReadFromBuffer(&back.v, &reader)) << bytes.size();
        // A refused read must leave the target undefined, even for the array whose header had
        // already been read.
        EXPECT_EQ(Value_Kind(&back.v), VALUE_UNDEFINED);
    }
}

}  // namespace
