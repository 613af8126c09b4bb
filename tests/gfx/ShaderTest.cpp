// Game shaders from the shader chunk drawing custom-format vertex buffers,
// shader failures falling back to the built-in shaders, uniform packing and
// the fixed-function lights, all read back from the headless device.
#include <cmath>
#include <cstring>
#include <string>

#include "runner/code/Code_Error.h"
#include "runner/debug/Error_Report.h"
#include "runner/gfx/Shader.h"
#include "runner/run/DataPackage.h"
#include "tests/gfx/GfxFixture.h"
#include "tools/pack/Chunks_Shader.h"

namespace {

using gfxtest::Call;
using gfxtest::Rgba;
using vt::Real;

using gfxtest::Num;

// A position (2 floats) and colour vertex shader over kw_Matrices.
const char* const kVertexGlsl =
    "#version 330 core\n"
    "layout(std140) uniform MatricesVS0 { mat4 kw_Matrices[5]; };\n"
    "layout(location = 0) in vec2 in_Position;\n"
    "layout(location = 1) in vec4 in_Colour;\n"
    "out vec4 v_Colour;\n"
    "void main() { gl_Position = vec4(in_Position, 0.0, 1.0) * kw_Matrices[4]; v_Colour = in_Colour; }\n";

pack::ShaderStageInfo VertexStage(const char* glsl = kVertexGlsl) {
  pack::ShaderStageInfo s;
  s.buffers = {{"MatricesVS0", 0, 320}};
  s.variables = {{"kw_Matrices", 0, 0, 320, 5, 4, 4, 5}};
  s.inputs = {{"POSITION", 0}, {"COLOR", 0}};
  s.glsl = glsl;
  return s;
}

// A pixel stage with one uniform block at pixel slot 0 and a body using it.
pack::ShaderStageInfo PixelStage(const std::string& block, const std::string& body,
                                 std::vector<pack::ShaderVariableInfo> variables, uint32_t size) {
  pack::ShaderStageInfo s;
  s.buffers = {{"ParamsPS0", 0, size}};
  s.variables = std::move(variables);
  s.glsl = "#version 330 core\nlayout(std140) uniform ParamsPS0 { " + block +
           " };\nin vec4 v_Colour;\nout vec4 o_Colour;\nvoid main() { " + body + " }\n";
  return s;
}

pack::ShaderInfo TintShader() {
  pack::ShaderInfo s;
  s.name = "shTint";
  s.vertex = VertexStage();
  s.pixel = PixelStage("vec4 u_Tint;", "o_Colour = v_Colour * u_Tint;", {{"u_Tint", 0, 0, 16, 1, 4, 1, 0}}, 16);
  return s;
}

class ShaderTest : public gfxtest::GfxTest {
 protected:
  void TearDown() override {
    Shader_FreeAll();
    GfxTest::TearDown();
  }

  void Load(const std::vector<pack::ShaderInfo>& shaders) {
    pack::Builder b;
    pack::WriteShaders(b, shaders);
    file_ = b.Build();
    struct Find {
      DataPackage_Chunk chunk;
      uint8_t* data;
      size_t size;
    } find{{}, file_.data(), file_.size()};
    DataPackage_WalkChunks(
        file_.data(), file_.size(),
        [](const char* tag, uint32_t, const uint8_t* body, uint32_t bodySize, uint32_t bodyOffset, void* user) {
          Find& f = *static_cast<Find*>(user);
          if (std::strcmp(tag, "SHDR") == 0) f.chunk = {f.data, f.size, body, bodyOffset, bodySize, "SHDR"};
        },
        &find);
    ASSERT_TRUE(Shader_LoadChunk(find.chunk));
  }

  // A vertex buffer holding the rectangle (x0, y0)-(x1, y1) as a triangle
  // list in a position and colour format; gives the buffer.
  RValue RectBuffer(float x0, float y0, float x1, float y1, uint32_t colour, double alpha = 1) {
    Call("vertex_format_begin");
    Call("vertex_format_add_position");
    Call("vertex_format_add_colour");
    RValue format = Call("vertex_format_end");
    RValue buffer = Call("vertex_create_buffer");
    Call("vertex_begin", {buffer, format});
    const float corners[6][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (const auto& c : corners) {
      Call("vertex_position", {buffer, Real(c[0]), Real(c[1])});
      Call("vertex_colour", {buffer, Real(colour), Real(alpha)});
    }
    Call("vertex_end", {buffer});
    return buffer;
  }

  std::vector<uint8_t> file_;
};

TEST_F(ShaderTest, ChunkShaderDrawsCustomFormatBufferWithUniformSetByHandle) {
  Load({TintShader()});
  ASSERT_EQ(Shader_Count(), 1);
  EXPECT_EQ(Shader_FindByName("shTint"), 0);
  EXPECT_EQ(Shader_GetError(0, nullptr), nullptr);
  RValue buffer = RectBuffer(4, 4, 20, 20, 0xFFFFFF);
  EXPECT_EQ(Num(Call("vertex_get_number", {buffer})), 6);

  Call("shader_set", {vt::Ref(REF_SHADER, 0)});
  RValue handle = Call("shader_get_uniform", {Real(0), vt::Text("u_Tint")});
  ASSERT_EQ(Value_ToReal(&handle), 1);  // after the vertex stage's kw_Matrices
  Call("shader_set_uniform_f", {handle, Real(1), Real(0.5), Real(0), Real(1)});
  Call("vertex_submit", {buffer, Real(PR_TRIANGLELIST), Real(-1)});
  Call("shader_reset");
  EXPECT_TRUE(vt::g_reports.empty()) << vt::g_reports.front();

  const uint32_t inside = Pixel(10, 10);
  EXPECT_EQ(inside & 0xFF, 255u);
  EXPECT_NEAR(double((inside >> 8) & 0xFF), 128, 1);
  EXPECT_EQ((inside >> 16) & 0xFF, 0u);
  EXPECT_EQ(Pixel(25, 25), Rgba(0, 0, 0, 0));

  // With the shader reset the same buffer draws in its own colour.
  Call("vertex_submit", {buffer, Real(PR_TRIANGLELIST), Real(-1)});
  EXPECT_EQ(Pixel(10, 10), Rgba(255, 255, 255, 255));
}

// The heading a report would be shown under, composed while it is made.
std::string g_heading;
void HeadingReport(const char* text) {
  char heading[2048];
  Error_ComposeHeading(heading, sizeof heading, text);
  g_heading = heading;
}

TEST_F(ShaderTest, FailedShadersReportTheirErrorAndDrawingGoesOnWithTheBuiltIns) {
  pack::ShaderInfo broken = TintShader();
  broken.name = "shBroken";
  broken.vertex.glsl = "#version 330 core\nvoid main() { gl_Position = undefined_thing; }\n";
  pack::ShaderInfo toolError;
  toolError.name = "shToolError";
  toolError.error = "error X3004: undeclared identifier";
  toolError.errorStage = 1;
  Load({broken, toolError});
  EXPECT_EQ(Num(Call("shader_is_compiled", {Real(0)})), 0);
  EXPECT_EQ(Num(Call("shader_is_compiled", {Real(1)})), 0);
  EXPECT_EQ(Num(Call("shader_get_uniform", {Real(0), vt::Text("u_Tint")})), -1);
  EXPECT_EQ(Num(Call("shader_get_uniform", {Real(1), vt::Text("u_Tint")})), -1);

  struct Case {
    int shader;
    const char* heading;
    const char* text;
  } cases[] = {
      {0, "FATAL ERROR in Vertex Shader compilation\n\nShaderName: shBroken", "Vertex shader not compatible with this device"},
      {1, "FATAL ERROR in Fragment Shader compilation\n\nShaderName: shToolError", "error X3004: undeclared identifier"},
  };
  for (const Case& c : cases) {
    g_heading.clear();
    Error_SetReportHandler(HeadingReport);
    Call("shader_set", {Real(c.shader)});
    Error_SetReportHandler(vt::CaptureReport);
    EXPECT_EQ(g_heading.rfind(c.heading, 0), 0u) << g_heading;
    EXPECT_NE(g_heading.find(c.text), std::string::npos) << g_heading;
    // The failed shader stays selected; its draws use the built-in shaders.
    RValue buffer = RectBuffer(0, 0, 8, 8, 0x00FF00);
    Call("vertex_submit", {buffer, Real(PR_TRIANGLELIST), Real(-1)});
    EXPECT_EQ(Pixel(4, 4), Rgba(0, 255, 0, 255));
    Call("shader_reset");
    GR_Clear(0, 1, 0, kClearColour);
  }
  // Outside the table: reported, selection kept.
  vt::g_reports.clear();
  Call("shader_set", {Real(999)});
  ASSERT_EQ(vt::g_reports.size(), 1u);
  EXPECT_EQ(vt::g_reports[0], "Illegal shader handle");
  EXPECT_EQ(Num(Call("shader_current")), -1);
}

TEST_F(ShaderTest, ArrayUniformsTakeOneSlotPerElementAndRefuseWrongAmounts) {
  pack::ShaderInfo s = TintShader();
  // vec2 u_Arr[4]: 16-byte slots, the last element 8 bytes (56 in all).
  s.pixel = PixelStage("vec2 u_Arr[4];", "o_Colour = vec4(u_Arr[3], u_Arr[0].x, 1.0);",
                       {{"u_Arr", 0, 0, 56, 1, 2, 1, 4}}, 64);
  Load({s});
  Shader_Set(0);
  const int h = Shader_GetUniform(0, "u_Arr");
  ASSERT_EQ(h, 1);
  const float eight[8] = {0, 0, 0, 0, 0, 0, 1, 0.5f};
  EXPECT_TRUE(Shader_SetUniformFArray(h, 8, eight));
  const float ten[10] = {1, 1, 1, 1, 1, 1, 0, 0, 1, 1};
  Shader_SetUniformFArray(h, 10, ten);  // too much: nothing written
  const float one[1] = {1};
  Shader_SetUniformFArray(h, 1, one);   // too little: nothing written
  RValue buffer = RectBuffer(0, 0, 16, 16, 0xFFFFFF);
  Call("vertex_submit", {buffer, Real(PR_TRIANGLELIST), Real(-1)});
  Shader_Reset();
  const uint32_t p = Pixel(8, 8);
  EXPECT_EQ(p & 0xFF, 255u);
  EXPECT_NEAR(double((p >> 8) & 0xFF), 128, 1);
  EXPECT_EQ((p >> 16) & 0xFF, 0u);
  // Handles that name nothing are ignored.
  EXPECT_FALSE(Shader_SetUniformF(-1, 1, one));
  EXPECT_FALSE(Shader_SetUniformF(h, 1, one));  // no shader current
}

// A 3D quad facing the viewer (normal (0, 0, -1)) over the whole target.
void LitQuad() {
  struct V {
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
  };
  auto* v = static_cast<V*>(VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, kVertexFormat3D, 6));
  const float s = gfxtest::kSize;
  const float corners[6][2] = {{0, 0}, {s, 0}, {0, s}, {s, 0}, {s, s}, {0, s}};
  for (int i = 0; i < 6; ++i) v[i] = {corners[i][0], corners[i][1], 0, 0, 0, -1, 0xFFFFFFFFu, 0, 0};
}

TEST_F(ShaderTest, LightsColourTheLitShaderAsDefined) {
  const uint32_t red = Rgba(255, 0, 0, 0), ambient = Rgba(0, 0, 64, 0);
  Call("draw_light_define_ambient", {Real(ambient)});
  Call("draw_set_lighting", {Real(1)});
  // Lighting is per vertex: each corner of the quad sees the point light at
  // (16, 16, -10) under the cosine 10 / |corner - light|.
  const uint32_t pointRed = uint32_t(255.0 * 10.0 / std::sqrt(16.0 * 16.0 * 2 + 10.0 * 10.0));
  struct Case {
    const char* what;
    bool point;
    float range;
    bool enabled;
    uint32_t expected;
  } cases[] = {
      {"directional, enabled", false, 0, true, Rgba(255, 0, 64, 255)},
      {"directional, disabled", false, 0, false, Rgba(0, 0, 64, 255)},
      {"point in range", true, 100, true, Rgba(pointRed, 0, 64, 255)},
      {"point out of range", true, 5, true, Rgba(0, 0, 64, 255)},
  };
  for (const Case& c : cases) {
    if (c.point)
      Call("draw_light_define_point", {Real(0), Real(16), Real(16), Real(-10), Real(c.range), Real(red)});
    else
      Call("draw_light_define_direction", {Real(0), Real(0), Real(0), Real(2), Real(red)});
    Call("draw_light_enable", {Real(0), Real(c.enabled)});
    LitQuad();
    EXPECT_EQ(Pixel(16, 16), c.expected) << c.what;
  }
  // Lighting off: the vertex colour alone.
  Call("draw_set_lighting", {Real(0)});
  EXPECT_EQ(Num(Call("draw_get_lighting")), 0);
  LitQuad();
  EXPECT_EQ(Pixel(16, 16), Rgba(255, 255, 255, 255));
}

TEST_F(ShaderTest, LightBuiltinsReadBackAndRefuseBadIndexes) {
  Call("draw_light_define_direction", {Real(0), Real(0), Real(0), Real(2), Real(16777215)});
  Call("draw_light_enable", {Real(0), Real(1)});
  EXPECT_EQ(gfxtest::Reals(Call("draw_light_get", {Real(0)})),
            (std::vector<double>{1, 0, 0, 0, 1, 1, 4294967295.0}));
  Call("draw_light_define_point", {Real(1), Real(5), Real(6), Real(7), Real(50), Real(0x0000FF)});
  EXPECT_EQ(gfxtest::Reals(Call("draw_light_get", {Real(1)})),
            (std::vector<double>{0, 1, 5, 6, 7, 50, double(0xFF0000FFu)}));
  for (double bad : {8.0, -1.0}) {
    vt::g_reports.clear();
    Call("draw_light_enable", {Real(bad), Real(1)});
    ASSERT_EQ(vt::g_reports.size(), 1u);
    EXPECT_EQ(vt::g_reports[0], "Light index out of range - must be between 0 and 7 (inclusive)");
  }
  Call("draw_light_define_ambient", {Real(0x123456)});
  EXPECT_EQ(Num(Call("draw_light_get_ambient")), double(0x123456));
}

}  // namespace
