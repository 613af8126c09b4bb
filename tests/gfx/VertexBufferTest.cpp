// Vertex formats built element by element and vertex buffers written,
// submitted, frozen and filled from byte buffers, read back from the headless
// device.
#include <string>
#include <vector>

#include "runner/code/Code_Object.h"
#include "runner/gfx/Shader.h"
#include "runner/gfx/Texture.h"
#include "runner/gfx/VertexFormat.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/sprite/Surface.h"
#include "tests/gfx/GfxFixture.h"

namespace {

using gfxtest::Call;
using gfxtest::Rgba;
using vt::Real;

using gfxtest::Num;

// Drives the vertex format and vertex buffer built-ins by name through Call and checks three
// outputs: the stored format, the messages in vt::g_reports and pixels read back with Pixel. The
// helpers build a format first, then a buffer that is begun with that format, filled one element
// at a time and ended, which is the order submit and freeze depend on. The tests then break that
// order, or pass bad handles, offsets and types, to pin down which check answers first. The report
// list is shared, so it is cleared wherever an old message could be mistaken for a new one.
class VertexBufferTest : public gfxtest::GfxTest {
 protected:
  // A format of the given add built-ins, in order.
  RValue Format(std::initializer_list<const char*> adds) {
    // The add calls take no handle: they extend the one format that is open at the time, so a
    // begin and its end must not be interleaved with another format's.
    Call("vertex_format_begin");
    for (const char* add : adds) Call(add);
    return Call("vertex_format_end");
  }
  // One vertex is 12 bytes here, two floats and then four colour bytes; the byte offsets in the
  // update and copy tests rely on this.
  RValue PositionColour() { return Format({"vertex_format_add_position", "vertex_format_add_colour"}); }

  // A new buffer in the format with the points (x + 0.5, y + 0.5) in colour.
  RValue Points(const RValue& format, const std::vector<std::pair<int, int>>& points, uint32_t colour) {
    // The added 0.5 puts each point on a pixel's centre, so the point (3, 3) is read back with
    // Pixel(3, 3). With an empty list the buffer is still begun and ended, and so has a format but
    // no vertices. Red is the low byte of the colour: 0x0000FF reads back as Rgba(255, 0, 0, 255).
    RValue b = Call("vertex_create_buffer");
    Call("vertex_begin", {b, format});
    for (auto [x, y] : points) {
      Call("vertex_position", {b, Real(x + 0.5), Real(y + 0.5)});
      Call("vertex_colour", {b, Real(colour), Real(1)});
    }
    Call("vertex_end", {b});
    return b;
  }

  // Looks at the newest report alone and gives an empty string when there is none, so a message
  // left from an earlier step would satisfy a later check.
  std::string LastReport() { return vt::g_reports.empty() ? std::string() : vt::g_reports.back(); }
};

TEST_F(VertexBufferTest, FormatsLayElementsOutInOrder) {
  RValue f = Format({"vertex_format_add_position", "vertex_format_add_colour", "vertex_format_add_texcoord"});
  const VertexFormat* v = VertexFormat_Find(Value_RefIndex(&f));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(Value_RefType(&f), uint32_t(REF_VERTEX_FORMAT));
  // Position takes 8 bytes, colour 4 and texcoord 8, which gives the stride of 20 and the offsets
  // 0, 8 and 12. The usage mask 22 is 2 + 4 + 16, that is bits 1, 2 and 4; colour's bit 2 agrees
  // with the usage of 2 read from the info struct below.
  EXPECT_EQ(v->stride, 20);
  EXPECT_EQ(v->usageMask, 22u);
  EXPECT_EQ(v->bitsMask, 7u);
  const int offsets[] = {0, 8, 12};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(v->elements[i].offset, offsets[i]);

  RValue info = Call("vertex_format_get_info", {f});
  ASSERT_EQ(Value_Kind(&info), uint32_t(VALUE_OBJECT));
  EXPECT_EQ(Value_ToReal(info.obj->FindVarByName("stride")), 20);
  EXPECT_EQ(Value_ToReal(info.obj->FindVarByName("num_elements")), 3);
  const RValue* elements = info.obj->FindVarByName("elements");
  // An ASSERT and not an EXPECT, because the next line goes straight to element 1.
  ASSERT_TRUE(elements && Value_Kind(elements) == VALUE_ARRAY && elements->arr->length == 3);
  ZBObjectBase* colour = elements->arr->elements[1].obj;
  EXPECT_EQ(Value_ToReal(colour->FindVarByName("usage")), 2);
  EXPECT_EQ(Value_ToReal(colour->FindVarByName("type")), 5);
  EXPECT_EQ(Value_ToReal(colour->FindVarByName("size")), 4);
  EXPECT_EQ(Value_ToReal(colour->FindVarByName("offset")), 8);

  // Building the same layout twice yields two indices, so handles can't be compared to learn
  // whether two formats match; VertexFormat_SameLayout does that.
  RValue g = Format({"vertex_format_add_position", "vertex_format_add_colour", "vertex_format_add_texcoord"});
  EXPECT_NE(Value_RefIndex(&f), Value_RefIndex(&g));
  EXPECT_TRUE(VertexFormat_SameLayout(v, VertexFormat_Find(Value_RefIndex(&g))));

  RValue two = Format({"vertex_format_add_colour", "vertex_format_add_colour"});
  const VertexFormat* t = VertexFormat_Find(Value_RefIndex(&two));
  // Elements of the same usage are told apart by a running index, 0 for the first colour and 1 for
  // the second.
  EXPECT_EQ(t->elements[0].semanticIndex, 0);
  EXPECT_EQ(t->elements[1].semanticIndex, 1);

  // 32 elements at most; the 33rd is refused and changes nothing.
  Call("vertex_format_begin");
  for (int i = 0; i < 32; ++i) Call("vertex_format_add_custom", {Real(1), Real(4)});
  vt::g_reports.clear();
  Call("vertex_format_add_normal");
  EXPECT_EQ(LastReport(), "vertex_format_add_normal(): Too many elements");
  // A custom element past the last, or with no format begun, is dropped
  // without a word whatever its type and usage; inside a format a bad type
  // or usage is reported.
  vt::g_reports.clear();
  Call("vertex_format_add_custom", {Real(99), Real(4)});
  RValue full = Call("vertex_format_end");
  // 32 elements of 4 bytes make 128, so neither the refused normal nor the refused custom element
  // added to the stride.
  EXPECT_EQ(VertexFormat_Find(Value_RefIndex(&full))->stride, 128);
  // The format was closed just above, so these two calls run with none open and both bad values
  // must pass silently.
  Call("vertex_format_add_custom", {Real(99), Real(4)});
  Call("vertex_format_add_custom", {Real(1), Real(99)});
  EXPECT_TRUE(vt::g_reports.empty()) << LastReport();
  Call("vertex_format_begin");
  Call("vertex_format_add_custom", {Real(99), Real(4)});
  EXPECT_EQ(LastReport(), "vertex_format_add_custom(): illegal types");
  Call("vertex_format_add_custom", {Real(1), Real(99)});
  EXPECT_EQ(LastReport(), "vertex_format_add_custom(): illegal usage");
  // Both refusals left the format open. It gets one valid element and is closed here, because the
  // next step needs a state in which no format has been begun.
  Call("vertex_format_add_position");
  Call("vertex_format_end");

  vt::g_reports.clear();
  RValue none = Call("vertex_format_end");
  EXPECT_EQ(LastReport(), "vertex_format_end(): Can't end format, you haven't started one yet.");
  EXPECT_EQ(Value_Kind(&none), uint32_t(VALUE_UNDEFINED));

  Call("vertex_format_delete", {f});
  EXPECT_EQ(VertexFormat_Find(Value_RefIndex(&f)), nullptr);
}

TEST_F(VertexBufferTest, WritersCompleteVerticesAndReportMisuse) {
  RValue colourFirst = Format({"vertex_format_add_colour", "vertex_format_add_position"});
  RValue b = Call("vertex_create_buffer");
  // The size is read before anything is written, so it is the new buffer's initial allocation and
  // not a measure of its contents.
  EXPECT_EQ(Num(Call("vertex_get_buffer_size", {b})), 32768);
  Call("vertex_begin", {b, colourFirst});
  // Out of order still completes the vertex (with a warning on the console).
  Call("vertex_position", {b, Real(1), Real(2)});
  Call("vertex_colour", {b, Real(0xFF), Real(1)});
  EXPECT_EQ(Num(Call("vertex_get_number", {b})), 1);
  // The cases share one buffer and their order matters. The normal is refused and leaves the
  // vertex untouched, the first position half-fills vertex 1, and the second position is then a
  // duplicate. A null report means the call must succeed silently.
  struct Case {
    const char* builtin;
    std::vector<RValue> extra;
    const char* report;
  } cases[] = {
      {"vertex_normal", {Real(0), Real(0), Real(1)}, "VERTEX BUILDER: Vertex format does not contain selected type.\n\n"},
      {"vertex_position", {Real(3), Real(4)}, nullptr},
      {"vertex_position", {Real(3), Real(4)}, "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"},
  };
  for (Case& c : cases) {
    vt::g_reports.clear();
    std::vector<RValue> args = {b};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    Call(c.builtin, args);
    if (c.report) EXPECT_EQ(LastReport(), c.report) << c.builtin;
    else EXPECT_TRUE(vt::g_reports.empty()) << c.builtin;
  }
  vt::g_reports.clear();
  // Vertex 1 still lacks its colour, so the end is refused. The buffer therefore counts as
  // unfinished, and the submit below is refused as well.
  Call("vertex_end", {b});
  EXPECT_EQ(LastReport(), "Must finish writing vertex before end.");
  vt::g_reports.clear();
  Call("vertex_submit", {b, Real(PR_POINTLIST), Real(-1)});
  EXPECT_EQ(LastReport(), "vertex_submit: Must finish with vertex_end() before submitting.");
}

// vertex_begin checks the buffer before the format; an end with no begin
// before it leaves the buffer with no format to draw or freeze with.
TEST_F(VertexBufferTest, BeginChecksTheBufferFirstAndAnUnbegunEndLeavesNoFormat) {
  RValue f = PositionColour();
  RValue frozen = Points(f, {{1, 1}}, 0x0000FF);
  // Freezing returns 0 on success and -1 on failure. The frozen buffer exists, but as a target for
  // vertex_begin it is reported just like a missing one.
  ASSERT_EQ(Num(Call("vertex_freeze", {frozen})), 0);
  RValue good = Call("vertex_create_buffer");
  const RValue missingBuffer = vt::Ref(REF_VERTEX_BUFFER, 999);
  const RValue missingFormat = vt::Ref(REF_VERTEX_FORMAT, 0x1000000 | 999);
  struct Case {
    const char* what;
    RValue buffer, format;
    const char* report;
  } cases[] = {
      {"both missing", missingBuffer, missingFormat, "Illegal vertex buffer specified"},
      {"frozen, format missing", frozen, missingFormat, "Illegal vertex buffer specified"},
      {"format missing", good, missingFormat, "Illegal vertex format specified"},
  };
  for (const Case& c : cases) {
    vt::g_reports.clear();
    Call("vertex_begin", {c.buffer, c.format});
    EXPECT_EQ(LastReport(), c.report) << c.what;
  }

  RValue b = Points(f, {{2, 2}}, 0x0000FF);
  // Points has already ended the buffer, so this second end is the one without a begin.
  Call("vertex_end", {b});
  vt::g_reports.clear();
  Call("vertex_submit", {b, Real(PR_POINTLIST), Real(-1)});
  EXPECT_EQ(LastReport(), "vertex_submit: Must finish with vertex_end() before submitting.");
  // The refused submit must have drawn nothing. The same pixel turns red at the end of the test,
  // which ties that colour to the last submit.
  EXPECT_EQ(Pixel(2, 2), Rgba(0, 0, 0, 0));
  // A freeze with no format fails and keeps the vertices.
  EXPECT_EQ(Num(Call("vertex_freeze", {b})), -1);
  EXPECT_EQ(Num(Call("vertex_get_number", {b})), 1);
  // Begun and ended again, the buffer draws.
  Call("vertex_begin", {b, f});
  Call("vertex_position", {b, Real(2.5), Real(2.5)});
  Call("vertex_colour", {b, Real(0x0000FF), Real(1)});
  Call("vertex_end", {b});
  Call("vertex_submit", {b, Real(PR_POINTLIST), Real(-1)});
  EXPECT_EQ(Pixel(2, 2), Rgba(255, 0, 0, 255));
}

TEST_F(VertexBufferTest, SubmitExtDrawsTheVerticesThatExist) {
  RValue f = PositionColour();
  std::vector<std::pair<int, int>> points;
  // Lays 50 points in two rows of 25, at y = 0 and y = 2. Vertex 9 is at (9, 0), vertex 10 at (10,
  // 0) and vertex 49 at (24, 2).
  for (int i = 0; i < 50; ++i) points.push_back({i % 25, 2 * (i / 25)});
  RValue b = Points(f, points, 0x0000FF);
  // Starts at vertex 10 and asks for 100 when only 40 remain. The count is cut to vertices 10 to
  // 49 without a report, so pixel (9, 0) stays empty and (24, 2), the last vertex, is drawn.
  Call("vertex_submit_ext", {b, Real(PR_POINTLIST), Real(-1), Real(10), Real(100)});
  EXPECT_TRUE(vt::g_reports.empty()) << LastReport();
  EXPECT_EQ(Pixel(9, 0), Rgba(0, 0, 0, 0));
  EXPECT_EQ(Pixel(10, 0), Rgba(255, 0, 0, 255));
  EXPECT_EQ(Pixel(24, 2), Rgba(255, 0, 0, 255));
  Call("vertex_submit_ext", {b, Real(PR_POINTLIST), Real(-1), Real(-1), Real(1)});
  EXPECT_EQ(LastReport(), "vertex_submit_ext: offset cannot be a negative number!");
  Call("vertex_submit", {b, Real(7), Real(-1)});
  EXPECT_EQ(LastReport(), "vertex_submit: Primitive type error.");
}

// A buffer begun again keeps its finished format: submitted before its end,
// it draws the vertices written since the new begin.
TEST_F(VertexBufferTest, ABufferBeingWrittenAgainDrawsWhatItHolds) {
  RValue f = PositionColour();
  RValue b = Points(f, {{3, 3}}, 0x0000FF);
  Call("vertex_begin", {b, f});
  Call("vertex_position", {b, Real(5.5), Real(5.5)});
  Call("vertex_colour", {b, Real(0x0000FF), Real(1)});
  vt::g_reports.clear();
  Call("vertex_submit", {b, Real(PR_POINTLIST), Real(-1)});
  EXPECT_TRUE(vt::g_reports.empty()) << LastReport();
  EXPECT_EQ(Pixel(5, 5), Rgba(255, 0, 0, 255));
  // The second begin dropped the vertex at (3, 3), although it had been finished and the format is
  // the same.
  EXPECT_EQ(Pixel(3, 3), Rgba(0, 0, 0, 0));
  Call("vertex_end", {b});
}

// Kept at namespace scope so that the resolver lambda, which captures nothing, can read it.
int g_lender = -1;

// An entry whose page is missing draws with the texture the page lends (the
// default sprite's); a texture id that cannot be loaded is an error.
TEST_F(VertexBufferTest, EntriesOfMissingPagesDrawWithTheLentTexture) {
  const uint32_t green = Rgba(0, 255, 0, 255);
  g_lender = GR_Texture_CreateFromData(1, 1, &green, 4, TEXFMT_RGBA8);
  // Only sprite 5 resolves to the green texture. SetMode is given the same 5 as its default
  // sprite, and the two must agree for the lending to work.
  TextureLoadManager_SetSpriteResolver([](int sprite) { return sprite == 5 ? g_lender : -2; });
  TextureLoadManager::SetMode(false, false, 5);
  // A page slot without data: the id exists, but there is no image behind it to load.
  const int missing = GR_Texture_CreatePageSlot(nullptr, 0, false);
  TexturePageEntry entry{0, 0, 1, 1, 0, 0, 1, 1, 1, 1, int16_t(missing)};
  RValue handle{};
  handle.kind = VALUE_PTR;
  // The handle holds a bare pointer to a local entry, so the entry has to stay alive until the
  // submits that use it are done.
  handle.ptr = &entry;
  RValue f = Format({"vertex_format_add_position", "vertex_format_add_colour", "vertex_format_add_texcoord"});
  RValue b = Call("vertex_create_buffer");
  Call("vertex_begin", {b, f});
  // A right triangle with 16-pixel legs covers pixel (2, 2), as 2.5 + 2.5 is below 16. The white
  // vertices leave the texel's colour unchanged, so the pixel shows exactly which texture was
  // used.
  for (auto [x, y] : {std::pair<int, int>{0, 0}, {16, 0}, {0, 16}}) {
    Call("vertex_position", {b, Real(x), Real(y)});
    Call("vertex_colour", {b, Real(0xFFFFFF), Real(1)});
    Call("vertex_texcoord", {b, Real(0.5), Real(0.5)});
  }
  Call("vertex_end", {b});
  vt::g_reports.clear();
  Call("vertex_submit", {b, Real(PR_TRIANGLELIST), handle});
  EXPECT_TRUE(vt::g_reports.empty()) << LastReport();
  EXPECT_EQ(Pixel(2, 2), green);
  // Here the page's id is passed as a plain number instead of through an entry. Nothing is lent on
  // this path and the submit reports an error.
  Call("vertex_submit", {b, Real(PR_TRIANGLELIST), Real(missing)});
  EXPECT_EQ(LastReport(), "vertex_submit: trying to use a texture that does not exist");
  // An entry on no page at all: the vertices are drawn untextured, in their
  // own colour.
  TexturePageEntry none{0, 0, 1, 1, 0, 0, 1, 1, 1, 1, -1};
  handle.ptr = &none;
  vt::g_reports.clear();
  Call("vertex_submit", {b, Real(PR_TRIANGLELIST), handle});
  EXPECT_TRUE(vt::g_reports.empty()) << LastReport();
  // The triangle covers the earlier green one, so white here proves that this submit really drew
  // and sampled no texture.
  EXPECT_EQ(Pixel(2, 2), Rgba(255, 255, 255, 255));
  // The mode and the resolver are global and would carry over into later tests. They are reset
  // before the texture they lend is freed.
  TextureLoadManager::SetMode(false, false, -1);
  TextureLoadManager_SetSpriteResolver(nullptr);
  GR_Texture_Free(missing);
  GR_Texture_Free(g_lender);
}

TEST_F(VertexBufferTest, FrozenBuffersDrawInOneCallAndLargeMemoryBuffersSplit) {
  RValue f3d = Format({"vertex_format_add_position_3d", "vertex_format_add_normal", "vertex_format_add_colour",
                       "vertex_format_add_texcoord"});
  // 12 bytes of position, 12 of normal, 4 of colour and 8 of texcoord.
  ASSERT_EQ(VertexFormat_Find(Value_RefIndex(&f3d))->stride, 36);
  // Zero-filled vertices, written straight from a byte buffer.
  auto fromBytes = [&](int vertices) {
    const int id = Buffer_Create(36 * vertices, 1, 1);
    // Nothing is written through the buffer functions, so the used size is set by hand to cover
    // the whole block of 36 bytes per vertex.
    Buffer_GetByIndex(id)->usedSize = 36 * vertices;
    RValue b = Call("vertex_create_buffer_from_buffer", {vt::Ref(REF_BUFFER, id), f3d});
    // The byte buffer is deleted before the vertex buffer is used, which works only because the
    // vertices were copied.
    Buffer_Delete(id);
    return b;
  };
  RValue list = fromBytes(50000);
  EXPECT_EQ(Num(Call("vertex_get_number", {list})), 50000);
  int before = VertexBuilder_DrawCount();
  Call("vertex_submit", {list, Real(PR_TRIANGLELIST), Real(-1)});
  // The flush pushes out batched vertices so that the counter includes them.
  VertexBuilder_Flush();
  // Three pieces hold 49149 vertices and a fourth the last 851. As 16383 is 3 × 5461, no triangle
  // is split between pieces.
  EXPECT_EQ(VertexBuilder_DrawCount() - before, 4);  // pieces of 16383 vertices

  RValue strip = fromBytes(20000);
  before = VertexBuilder_DrawCount();
  Call("vertex_submit", {strip, Real(PR_TRIANGLESTRIP), Real(-1)});
  VertexBuilder_Flush();
  // A strip's triangles share vertices, and one of 20000 is longer than a piece. From memory it
  // isn't drawn at all, while once frozen it goes out whole in a single draw, counted without a
  // flush.
  EXPECT_EQ(VertexBuilder_DrawCount(), before);
  EXPECT_EQ(Num(Call("vertex_freeze", {strip})), 0);
  Call("vertex_submit", {strip, Real(PR_TRIANGLESTRIP), Real(-1)});
  EXPECT_EQ(VertexBuilder_DrawCount(), before + 1);
  vt::g_reports.clear();
  Call("vertex_submit", {strip, Real(PR_TRIANGLEFAN), Real(-1)});
  EXPECT_EQ(LastReport(), "vertex_submit: Primitive type error.");

  // A frozen buffer draws what its memory copy did.
  RValue pc = PositionColour();
  RValue points = Points(pc, {{3, 3}, {5, 5}}, 0x00FF00);
  EXPECT_EQ(Num(Call("vertex_freeze", {points})), 0);
  Call("vertex_submit", {points, Real(PR_POINTLIST), Real(-1)});
  EXPECT_EQ(Pixel(3, 3), Rgba(0, 255, 0, 255));
  EXPECT_EQ(Pixel(5, 5), Rgba(0, 255, 0, 255));
  Call("vertex_delete_buffer", {points});
  // The handle still carries the deleted buffer's index, and the submit must report it.
  Call("vertex_submit", {points, Real(PR_POINTLIST), Real(-1)});
  EXPECT_EQ(LastReport(), "vertex_submit: Illegal vertex buffer specified.");
}

TEST_F(VertexBufferTest, UpdatesFromBytesAndVerticesKeepElementAlignment) {
  RValue f = PositionColour();  // position 0..7, colour 8..11
  RValue b = Points(f, {{0, 0}, {1, 0}}, 0xFFFFFF);
  const float xy[2] = {6.5f, 6.5f};
  const int id = Buffer_CreateFromMemory(const_cast<float*>(xy), 8, false, 1, 1);
  RValue bytes = vt::Ref(REF_BUFFER, id);
  vt::g_reports.clear();
  // Offset 2 falls in the middle of the x float and is refused. Offset 12 is where vertex 1
  // starts, and offset 4 is the y float of vertex 0, so both are accepted.
  Call("vertex_update_buffer_from_buffer", {b, Real(2), bytes});
  EXPECT_EQ(LastReport(), "vertex_update_buffer_from_buffer: destination offset must be aligned to a vertex element");
  vt::g_reports.clear();
  Call("vertex_update_buffer_from_buffer", {b, Real(12), bytes});  // vertex 1's position
  EXPECT_TRUE(vt::g_reports.empty()) << LastReport();
  // The last argument skips 4 bytes of the source, so only its second float is copied and vertex 0
  // becomes (0.5, 6.5).
  Call("vertex_update_buffer_from_buffer", {b, Real(4), bytes, Real(4)});  // inside vertex 0's position
  EXPECT_TRUE(vt::g_reports.empty()) << LastReport();
  Buffer_Delete(id);

  RValue copy = Points(f, {}, 0);
  // Copies one vertex, starting at the source's vertex 1, to vertex 0 of an empty destination,
  // which grows to hold it.
  Call("vertex_update_buffer_from_vertex", {copy, Real(0), b, Real(1), Real(1)});
  EXPECT_EQ(Num(Call("vertex_get_number", {copy})), 1);
  Call("vertex_submit", {copy, Real(PR_POINTLIST), Real(-1)});
  // White at (6, 6) confirms two steps at once: the bytes reached vertex 1 of the source, and that
  // vertex reached the copy.
  EXPECT_EQ(Pixel(6, 6), Rgba(255, 255, 255, 255));
  Call("vertex_update_buffer_from_vertex", {copy, Real(0), copy});
  EXPECT_EQ(LastReport(), "vertex_update_buffer_from_vertex: source and destination cannot be the same vertex buffer");
  RValue other = Format({"vertex_format_add_position_3d", "vertex_format_add_colour"});
  RValue otherBuffer = Points(other, {}, 0);
  Call("vertex_end", {otherBuffer});
  // The extra end above left this buffer without a format, so it is begun again and given one
  // whole vertex. The refusal below then comes from the differing layouts and not from an empty
  // source.
  Call("vertex_begin", {otherBuffer, other});
  Call("vertex_position_3d", {otherBuffer, Real(0), Real(0), Real(0)});
  Call("vertex_argb", {otherBuffer, Real(0)});
  Call("vertex_end", {otherBuffer});
  Call("vertex_update_buffer_from_vertex", {copy, Real(0), otherBuffer});
  EXPECT_EQ(LastReport(),
            "vertex_update_buffer_from_vertex: source and destination vertex buffers must use the same vertex format");
}

TEST_F(VertexBufferTest, FastWritersFillInCallOrder) {
  RValue f = PositionColour();
  // The writer mode is global. With it off, elements are stored in the order of the calls, so
  // position must come before colour as in the format. The mode is switched back before the checks
  // so that later tests are unaffected.
  VertexBuffer_SetWriterMode(false);
  RValue b = Call("vertex_create_buffer");
  Call("vertex_begin", {b, f});
  Call("vertex_position", {b, Real(8.5), Real(9.5)});
  Call("vertex_colour", {b, Real(0xFF00FF), Real(1)});
  Call("vertex_end", {b});
  Call("vertex_submit", {b, Real(PR_POINTLIST), Real(-1)});
  VertexBuffer_SetWriterMode(true);
  EXPECT_EQ(Num(Call("vertex_get_number", {b})), 1);
  EXPECT_EQ(Pixel(8, 9), Rgba(255, 0, 255, 255));
}

}  // namespace

TEST_F(VertexBufferTest, BufferBuiltinsCopyTheVerticesHeld) {
  // The buffer built-ins, and the surface built-ins that link them to the
  // graphics layer, as the runner registers them.
  int32_t id = -1;
  // Registration outlives a single test, so the built-ins are added only if an earlier test in
  // this process hasn't done it.
  if (!Function_FindIdByName("buffer_create", &id)) Buffer_RegisterBuiltins();
  if (!Function_FindIdByName("surface_create", &id)) Surface_RegisterBuiltins();
  RValue format = PositionColour();
  RValue b = Points(format, {{1, 2}, {3, 4}}, 0x0000FF);
  RValue bytes = Call("buffer_create", {Real(0), Real(1), Real(1)});  // a growing buffer
  // Copies two vertices from vertex 0 on to byte 0. The target starts at size 0 and grows to 2 ×
  // 12 = 24 bytes.
  Call("buffer_copy_from_vertex_buffer", {b, Real(0), Real(2), bytes, Real(0)});
  // Two vertices of 12 bytes: x, y as floats, then the colour's four bytes.
  EXPECT_EQ(Num(Call("buffer_get_size", {bytes})), 24);
  // Byte 12 is the x of the second vertex, 3 + 0.5, and byte 16 is its y, 4 + 0.5.
  EXPECT_EQ(Num(Call("buffer_peek", {bytes, Real(12), Real(8)})), 3.5);  // buffer_f32
  EXPECT_EQ(Num(Call("buffer_peek", {bytes, Real(16), Real(8)})), 4.5);
  Call("buffer_delete", {bytes});
  Call("vertex_delete_buffer", {b});
}
