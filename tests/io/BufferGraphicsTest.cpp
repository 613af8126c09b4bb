// Buffers and the graphics layer: vertex buffers copied into buffers and
// surface pixels read into and written from buffers, through stand-in links.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "runner/io/BufferGraphics.h"
#include "tests/io/BufferTestUtil.h"

namespace {

using iot::Call;
using iot::Num;
using vt::g_reports;
using vt::Real;

// Vertex buffer 0: three vertices of four bytes; 1 frozen; 2 empty; 3 without format.
const uint8_t kVertices[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
bool VertexBuffer(int32_t id, BufferVertexView* out) {
    switch (id) {
    case 0: *out = {kVertices, 3, 4, false}; return true;
    case 1: *out = {kVertices, 3, 4, true}; return true;
    case 2: *out = {nullptr, 0, 4, false}; return true;
    case 3: *out = {kVertices, 3, 0, false}; return true;
    default: return false;
    }
}

// Surface 5: 2 x 2 pixels of 4 bytes and a depth texture of 2 x 2 floats;
// surface 6: no depth texture.
std::vector<uint8_t> g_uploaded;
// Pixel and depth uploads arrive through the same link, and this flag tells which of the two came
// last.
bool g_uploadedDepth = false;
// The links are given by position: the vertex view, whether a surface exists, its measurements,
// reading its bytes and writing them. Reordering the entries would break the table.
const struct BufferGraphicsLinks kLinks {
    VertexBuffer, [](int32_t id) { return id == 5 || id == 6; },
        [](int32_t id, bool depth, int32_t* w, int32_t* h, int32_t* bpp) {
            // Surface 6 still answers for its colour pixels. Only its depth request fails, which
            // lets a case tell a missing depth texture from a missing surface.
            if (depth && id != 5) return false;
            *w = 2;
            *h = 2;
            *bpp = 4;
            return true;
        },
        [](int32_t, bool depth) {
            // Sixteen bytes are 2 x 2 pixels of 4 bytes. The block is handed to the caller, and
            // nothing here keeps or frees it. Pixels count from 0 and depth from 100, so the bytes
            // themselves show which texture was read.
            uint8_t* block = static_cast<uint8_t*>(Memory_Alloc(16, __FILE__, __LINE__, false));
            for (int i = 0; i < 16; ++i) block[i] = static_cast<uint8_t>(depth ? 100 + i : i);
            return block;
        },
        [](int32_t, bool depth, const uint8_t* bytes) {
            // The bytes are copied so that a case can still look at them after the built-in has
            // returned.
            g_uploaded.assign(bytes, bytes + 16);
            g_uploadedDepth = depth;
            return true;
        }
};

class BufferGraphics : public iot::MemoryFiles {
protected:
    void SetUp() override {
        iot::MemoryFiles::SetUp();
        Buffer_SetGraphicsLinks(&kLinks);
        g_uploaded.clear();
    }
    void TearDown() override {
        Buffer_SetGraphicsLinks(nullptr);
        iot::MemoryFiles::TearDown();
    }
    std::string LastReport() const { return g_reports.empty() ? "" : g_reports.back(); }
};

TEST_F(BufferGraphics, VertexBuffersIntoNewBuffers) {
    // The arguments after the vertex buffer are the type and the alignment. All three vertices are
    // copied, 3 x 4 = 12 bytes, and the buffer counts as fully used.
    RValue whole = Call("buffer_create_from_vertex_buffer", {vt::Ref(REF_VERTEX_BUFFER, 0), Real(0), Real(8)});
    ASSERT_GE(Value_RefIndex(&whole), 0);
    IBuffer* b = Buffer_GetByIndex(Value_RefIndex(&whole));
    EXPECT_EQ(b->size, 12);
    EXPECT_EQ(b->usedSize, 12);
    EXPECT_EQ(b->alignment, 8);
    EXPECT_EQ(memcmp(b->data, kVertices, 12), 0);

    // Start vertex 2 begins at byte 2 x 4 = 8, whose value is 9. Five vertices are asked for and
    // one is left.
    RValue part = Call("buffer_create_from_vertex_buffer_ext", {Real(0), Real(1), Real(1), Real(2), Real(5)});
    IBuffer* p = Buffer_GetByIndex(Value_RefIndex(&part));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->size, 4);  // the count is cut to the one vertex left
    EXPECT_EQ(p->data[0], 9);

    const struct {
        std::vector<RValue> args;
        const char* report;
    } bad[] = {
        {{Real(9), Real(0), Real(1)}, "buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist."},
        {{Real(1), Real(0), Real(1)}, "buffer_create_from_vertex_buffer: Can't create buffer from frozen vertex buffer."},
        {{Real(2), Real(0), Real(1)}, "buffer_create_from_vertex_buffer: Can't create buffer from empty vertex buffer."},
        {{Real(0), Real(0), Real(0)}, "buffer_create_from_vertex_buffer: Illegal alignment size"},
    };
    for (auto& c : bad) {
        g_reports.clear();
        RValue r = Call("buffer_create_from_vertex_buffer", c.args);
        EXPECT_EQ(Value_RefIndex(&r), -1);
        EXPECT_EQ(LastReport(), c.report);
    }
    g_reports.clear();
    // Without a vertex format this built-in fails silently, while the _ext one below reports the
    // same vertex buffer as having an invalid format.
    RValue noFormat = Call("buffer_create_from_vertex_buffer", {Real(3), Real(0), Real(1)});
    EXPECT_EQ(Value_RefIndex(&noFormat), -1);
    EXPECT_TRUE(g_reports.empty());
    // The buffer has vertices 0 to 2, so start 3 is the first one out of range. A count past the
    // end is cut, as above, but a count of 0 is an error.
    const struct {
        double start, count;
        const char* report;
    } badExt[] = {
        {0, 0, "buffer_create_from_vertex_buffer_ext: Specified number of verts invalid."},
        {3, 1, "buffer_create_from_vertex_buffer_ext: Specified start vertex out of range."},
        {-1, 1, "buffer_create_from_vertex_buffer_ext: Specified start vertex out of range."},
    };
    for (auto& c : badExt) {
        RValue r = Call("buffer_create_from_vertex_buffer_ext", {Real(0), Real(0), Real(1), Real(c.start), Real(c.count)});
        EXPECT_EQ(Value_RefIndex(&r), -1);
        EXPECT_EQ(LastReport(), c.report);
    }
    Call("buffer_create_from_vertex_buffer_ext", {Real(3), Real(0), Real(1), Real(0), Real(1)});
    EXPECT_EQ(LastReport(), "buffer_create_from_vertex_buffer_ext: vertex format is invalid.");
    // The two buffers made at the top are the only live ones, so none of the refused calls left a
    // buffer behind.
    EXPECT_EQ(Buffer_CountLive(nullptr, nullptr), 2);
}

TEST_F(BufferGraphics, VertexBytesIntoAnExistingBuffer) {
    RValue grow = Call("buffer_create", {Real(0), Real(eBuffer_Grow), Real(1)});
    // Vertices 1 and 2 are copied to offset 2, so the grow buffer becomes 2 + 2 x 4 = 10 bytes
    // long. Its copied part runs from 5, the first byte of vertex 1, to 12.
    Call("buffer_copy_from_vertex_buffer", {Real(0), Real(1), Real(2), grow, Real(2)});
    IBuffer* g = Buffer_GetByIndex(Value_RefIndex(&grow));
    EXPECT_EQ(g->size, 10);
    EXPECT_EQ(g->data[2], 5);
    EXPECT_EQ(g->data[9], 12);
    // Slot 30 is inside the table but empty, so the built-in reports it in its own words.
    Call("buffer_copy_from_vertex_buffer", {Real(0), Real(0), Real(1), Real(30), Real(0)});
    EXPECT_EQ(LastReport(), "buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index");
    // A destination outside the table is the reference conversion's to report.
    g_reports.clear();
    Call("buffer_copy_from_vertex_buffer", {Real(0), Real(0), Real(1), Real(-1), Real(0)});
    EXPECT_EQ(g_reports, std::vector<std::string>{"buffer_copy_from_vertex_buffer argument 4 invalid reference to "
                                                  "(buffer) - requested -1 max is " +
                                                  std::to_string(Buffer_SlotCount())});
    Call("buffer_copy_from_vertex_buffer", {Real(7), Real(0), Real(1), grow, Real(0)});
    EXPECT_EQ(LastReport(), "buffer_copy_from_vertex_buffer: Illegal Vertex Buffer Index");
    Call("buffer_copy_from_vertex_buffer", {Real(1), Real(0), Real(1), grow, Real(0)});
    EXPECT_EQ(LastReport(), "buffer_copy_from_vertex_buffer: Can't copy from frozen vertex buffer.");
}

TEST_F(BufferGraphics, SurfacePixelsIntoAndOutOfBuffers) {
    RValue fixed = Call("buffer_create", {Real(12), Real(eBuffer_Fixed), Real(1)});
    Call("buffer_get_surface", {fixed, vt::Ref(REF_SURFACE, 5), Real(2)});
    IBuffer* f = Buffer_GetByIndex(Value_RefIndex(&fixed));
    // Rows of 8 bytes from offset 2: the first fits, the second is refused.
    EXPECT_EQ(f->data[2], 0);
    EXPECT_EQ(f->data[9], 7);
    // The second row would need offsets 10 to 17 of a 12-byte buffer. None of it is written, not
    // even the two bytes that would fit, and the position stays after the first row.
    EXPECT_EQ(f->data[10], 0);
    EXPECT_EQ(f->position, 10);

    RValue grow = Call("buffer_create", {Real(0), Real(eBuffer_Grow), Real(1)});
    // The depth built-ins answer 1 or 0 for success. The last byte is 100 + 15 = 115, which shows
    // that the depth texture was read and not the pixels.
    EXPECT_EQ(Num(Call("buffer_get_surface_depth", {grow, Real(5), Real(0)})), 1);
    IBuffer* g = Buffer_GetByIndex(Value_RefIndex(&grow));
    EXPECT_EQ(g->usedSize, 16);
    EXPECT_EQ(g->data[15], 115);
    EXPECT_EQ(Num(Call("buffer_get_surface_depth", {grow, Real(6), Real(0)})), 0);

    Call("buffer_set_surface", {grow, Real(5), Real(1)});  // 15 bytes from offset 1: too few
    EXPECT_TRUE(g_uploaded.empty());
    // From offset 0 the buffer has exactly the 16 bytes the surface needs, so the upload goes
    // through.
    Call("buffer_set_surface", {grow, Real(5), Real(0)});
    EXPECT_EQ(g_uploaded.size(), 16u);
    EXPECT_FALSE(g_uploadedDepth);
    EXPECT_EQ(Num(Call("buffer_set_surface_depth", {grow, Real(5), Real(0)})), 1);
    EXPECT_TRUE(g_uploadedDepth);
    // A negative offset is refused with 0.
    EXPECT_EQ(Num(Call("buffer_set_surface_depth", {grow, Real(5), Real(-4)})), 0);

    g_reports.clear();
    Call("buffer_get_surface", {grow, Real(9), Real(0)});
    EXPECT_EQ(LastReport(), "surface does not exist 9");
}

}  // namespace
