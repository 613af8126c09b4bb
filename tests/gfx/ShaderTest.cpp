// Game shaders from the shader chunk drawing custom-format vertex buffers,
// shader failures falling back to the built-in shaders, uniform packing and
// the fixed-function lights, all read back from the headless device.
#include <cmath>
#include <cstring>
#include <string>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/debug/Error_Report.h"
#include "runner/gfx/Graphics_Internal.h"
#include "runner/gfx/Lights.h"
#include "runner/gfx/Shader.h"
#include "runner/gfx/Texture.h"
#include "runner/io/BufferManager.h"
#include "runner/run/DataPackage.h"
#include "runner/run/Startup.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Surface.h"
#include "runner/code/Code_Array.h"
#include "tests/gfx/GfxFixture.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Chunks_Shader.h"
#include "tests/support/InProcessRunner.h"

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

  // Draws a rectangle from the tests' own bodies (below).
  friend void SubmitRect(ShaderTest* t, uint32_t colour, int texture);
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

  // A new device: the shader is made again and keeps its uniform value.
  ASSERT_TRUE(GR_D3D_Init(nullptr, gfxtest::kSize, gfxtest::kSize, 0));
  GR_BeginFrame();
  EXPECT_EQ(Pixel(10, 10), Rgba(0, 0, 0, 0));
  Call("shader_set", {vt::Ref(REF_SHADER, 0)});
  Call("vertex_submit", {buffer, Real(PR_TRIANGLELIST), Real(-1)});
  Call("shader_reset");
  EXPECT_EQ(Pixel(10, 10) & 0xFFFF00FFu, Rgba(255, 0, 0, 255));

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

// A clear inside a viewport draws its quad with the built-in colour shader,
// whatever game shader is current, and leaves that shader current.
TEST_F(ShaderTest, AClearByDrawingIgnoresTheCurrentShader) {
  Load({TintShader()});
  Call("shader_set", {vt::Ref(REF_SHADER, 0)});
  RValue handle = Call("shader_get_uniform", {Real(0), vt::Text("u_Tint")});
  Call("shader_set_uniform_f", {handle, Real(0), Real(0), Real(1), Real(1)});
  const uint32_t colour = Rgba(10, 200, 30, 255);
  GR_SetViewport(8, 8, 16, 16);
  GR_Clear(colour, 1.0f, 0, kClearColour);
  EXPECT_EQ(Shader_Current(), 0);
  EXPECT_EQ(Shader_Pending(), 0);
  GR_SetViewport(0, 0, gfxtest::kSize, gfxtest::kSize);
  // The shader draws on afterwards with the uniform it was given.
  RValue buffer = RectBuffer(20, 20, 28, 28, 0xFFFFFF);
  Call("vertex_submit", {buffer, Real(PR_TRIANGLELIST), Real(-1)});
  Call("shader_reset");
  EXPECT_EQ(Pixel(10, 10), colour);
  EXPECT_EQ(Pixel(4, 4), Rgba(0, 0, 0, 0));
  EXPECT_EQ(Pixel(24, 24), Rgba(0, 0, 255, 255));
  EXPECT_TRUE(vt::g_reports.empty()) << vt::g_reports.front();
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
  // Half an element: its part starts the last slot, whose y stays.
  const float seven[7] = {0, 0, 0, 0, 0, 0, 0.25f};
  EXPECT_TRUE(Shader_SetUniformFArray(h, 7, seven));
  RValue buffer = RectBuffer(0, 0, 16, 16, 0xFFFFFF);
  Call("vertex_submit", {buffer, Real(PR_TRIANGLELIST), Real(-1)});
  Shader_Reset();
  const uint32_t p = Pixel(8, 8);
  EXPECT_NEAR(double(p & 0xFF), 64, 1);
  EXPECT_NEAR(double((p >> 8) & 0xFF), 128, 1);
  EXPECT_EQ((p >> 16) & 0xFF, 0u);
  // Handles that name nothing are ignored.
  EXPECT_FALSE(Shader_SetUniformF(-1, 1, one));
  EXPECT_FALSE(Shader_SetUniformF(h, 1, one));  // no shader current
}

// Once the game is loaded the report throws; the values still went in
// (within the uniform's size), so a game that catches it draws with them.
TEST_F(ShaderTest, AnArrayTooLargeIsReportedAfterItsWrite) {
  Load({TintShader()});
  Call("shader_set", {Real(0)});
  const int handle = Shader_GetUniform(0, "u_Tint");
  Call("shader_set_uniform_f", {Real(handle), Real(1), Real(0), Real(0), Real(1)});
  RValue arr = vt::Undefined();
  const double values[8] = {0, 1, 0, 1, 1, 1, 1, 1};
  for (int i = 0; i < 8; ++i) {
    RValue e = Real(values[i]);
    Value_SetArrayElement(&arr, &e, nullptr, i);
  }
  vt::g_reports.clear();
  g_ErrorsThrow = true;
  bool thrown = false;
  try {
    Call("shader_set_uniform_f_array", {Real(handle), arr});
  } catch (ZBKWLException&) {
    thrown = true;
  }
  g_ErrorsThrow = false;
  gfxtest::FreeResult(&arr);
  EXPECT_TRUE(thrown);
  ASSERT_EQ(vt::g_reports.size(), 1u);
  EXPECT_EQ(vt::g_reports[0], "shader_set_uniform_f_array: Array too large for shader");
  RValue buffer = RectBuffer(0, 0, 16, 16, 0xFFFFFF);
  Call("vertex_submit", {buffer, Real(PR_TRIANGLELIST), Real(-1)});
  Call("shader_reset");
  EXPECT_EQ(Pixel(8, 8), Rgba(0, 255, 0, 255));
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

// A full-target rectangle in a position and colour format, submitted.
void SubmitRect(ShaderTest* t, uint32_t colour, int texture = -1);

TEST_F(ShaderTest, UniformLookupsMatrixPackingAndSelection) {
  // Pixel output: the first column of u_M as the shader sees it.
  auto matrixShader = [](const char* name, int type) {
    pack::ShaderInfo s = TintShader();
    s.name = name;
    s.type = type;
    // kw_Matrices arrives transposed only for type 1, so type 0 reads it row-major.
    if (type != 1) {
      std::string& glsl = s.vertex.glsl;
      glsl.replace(glsl.find("layout(std140)"), 14, "layout(std140, row_major)");
    }
    s.pixel = PixelStage("vec4 _u_Under; mat4 u_M;", "o_Colour = vec4(u_M[0].rgb, 1.0) + _u_Under;",
                         {{"_u_Under", 0, 0, 16, 1, 4, 1, 0}, {"u_M", 0, 16, 64, 5, 4, 4, 0}}, 80);
    s.pixel.samplers = {{"sampler__kw_BaseTexture", 3}};
    return s;
  };
  Load({matrixShader("shType1", 1), matrixShader("shType0", 0)});
  EXPECT_EQ(Shader_GetUniform(0, "u_Under"), 1);
  EXPECT_EQ(Shader_GetUniform(0, "u_M"), 2);
  EXPECT_EQ(Shader_GetUniform(0, "nothing"), -1);
  EXPECT_EQ(Shader_GetSamplerIndex(0, "kw_BaseTexture"), 3);

  // m[4] (row 1, column 0) is 1: stored transposed for type 1, so the
  // shader's first column holds (m0, m4, m8, m12); as given for type 0, so it
  // holds (m0, m1, m2, m3).
  float m[16] = {};
  m[4] = 1;
  const struct {
    int shader;
    uint32_t expected;
  } cases[] = {{1, Rgba(0, 0, 0, 255)}, {0, Rgba(0, 255, 0, 255)}};
  for (const auto& c : cases) {
    Shader_Set(c.shader);
    EXPECT_TRUE(Shader_SetUniformMatrix(Shader_GetUniform(c.shader, "u_M"), 1, m));
    SubmitRect(this, 0xFFFFFFFF);
    Shader_Reset();
    EXPECT_EQ(Pixel(4, 4), c.expected) << Shader_GetName(c.shader);
  }

  // The built-ins: matrix arrays need 16 numbers per matrix.
  Call("shader_set", {Real(0)});
  const int handle = Shader_GetUniform(0, "u_M");
  RValue arr = vt::Undefined();
  for (int i = 0; i < 15; ++i) {
    RValue e = Real(0);
    Value_SetArrayElement(&arr, &e, nullptr, i);
  }
  vt::g_reports.clear();
  Call("shader_set_uniform_matrix_array", {Real(handle), arr});
  ASSERT_EQ(vt::g_reports.size(), 1u);
  EXPECT_EQ(vt::g_reports[0], "Illegal array count");
  gfxtest::FreeResult(&arr);
  const int buffer = Buffer_Create(12, 0, 1);
  Call("shader_set_uniform_f_buffer", {Real(handle), Real(buffer), Real(0), Real(4)});
  EXPECT_EQ(vt::g_reports.back(), "Illegal Buffer Count 4. Trying to read outside of the buffer.");
  Buffer_Delete(buffer);
  RValue current = Call("shader_current");
  EXPECT_EQ(Value_RefType(&current), uint32_t(REF_SHADER));
  EXPECT_EQ(Value_RefIndex(&current), 0);
  Call("shader_reset");
  EXPECT_EQ(Num(Call("shader_current")), -1);
  EXPECT_EQ(Num(Call("texture_get_texel_width", {Real(-1)})), 1);
}

TEST_F(ShaderTest, SelectingTheCurrentShaderCommitsNothing) {
  pack::ShaderInfo bad;
  bad.name = "shBad";
  bad.error = "compile failed";
  Load({bad});
  Shader_Set(0);
  EXPECT_EQ(vt::g_reports.size(), 1u);
  Shader_Set(0);
  Call("shader_set", {Real(0)});
  EXPECT_EQ(vt::g_reports.size(), 1u);
}

// The sum of what the base texture and stage 1 hold.
pack::ShaderInfo SecondStageShader() {
  pack::ShaderInfo s = TintShader();
  s.pixel = PixelStage("vec4 u_Unused;",
                       "o_Colour = texture(kw_BaseTexture, vec2(0.5)) + texture(u_Second1, vec2(0.5));",
                       {{"u_Unused", 0, 0, 16, 1, 4, 1, 0}}, 16);
  s.pixel.glsl = "#version 330 core\nuniform sampler2D kw_BaseTexture;\nuniform sampler2D u_Second1;\n" +
                 s.pixel.glsl.substr(s.pixel.glsl.find('\n') + 1);
  s.pixel.samplers = {{"kw_BaseTexture", 0}, {"u_Second1", 1}};
  return s;
}

TEST_F(ShaderTest, BaseTextureAndTextureStagesReachTheShader) {
  Load({SecondStageShader()});
  const uint32_t red = Rgba(255, 0, 0, 255), blue = Rgba(0, 0, 255, 255);
  const int redTexture = GR_Texture_CreateFromData(1, 1, &red, 4, TEXFMT_RGBA8);
  const int blueTexture = GR_Texture_CreateFromData(1, 1, &blue, 4, TEXFMT_RGBA8);
  Call("shader_set", {Real(0)});
  const int stage = int(Num(Call("shader_get_sampler_index", {Real(0), vt::Text("u_Second1")})));
  EXPECT_EQ(stage, 1);
  Call("texture_set_stage", {Real(stage), Real(blueTexture)});
  SubmitRect(this, 0xFFFFFFFF, redTexture);
  Call("shader_reset");
  Call("texture_set_stage", {Real(stage), Real(-1)});
  EXPECT_EQ(Pixel(4, 4), Rgba(255, 0, 255, 255));
  GR_Texture_Free(redTexture);
  GR_Texture_Free(blueTexture);
}

// A surface set on a stage leaves the device's stage while it is the target,
// and the stage keeps it in its record: a state pop that restores textures
// (as a filter's and the application surface's draws do) binds it again.
TEST_F(ShaderTest, ATargetLeavesItsStageOnlyWhileItIsDrawnInto) {
  Load({SecondStageShader()});
  const uint32_t red = Rgba(255, 0, 0, 255);
  const int redTexture = GR_Texture_CreateFromData(1, 1, &red, 4, TEXFMT_RGBA8);
  const int32_t surface = Surface_Create(1, 1, -1, SURFACE_RGBA8UNORM);
  ASSERT_GE(surface, 0);
  ASSERT_TRUE(Surface_SetTarget(surface, -1));
  Draw_Clear(Rgba(0, 0, 255, 255));
  ASSERT_TRUE(Surface_ResetTarget());
  Call("texture_set_stage", {Real(1), Real(Surface_GetTexture(surface))});
  ASSERT_TRUE(Surface_SetTarget(surface, -1));
  ASSERT_TRUE(Surface_ResetTarget());
  RenderStateManager::PushState();
  RenderStateManager::PopState(true);
  Call("shader_set", {Real(0)});
  SubmitRect(this, 0xFFFFFFFF, redTexture);
  Call("shader_reset");
  EXPECT_EQ(Pixel(4, 4), Rgba(255, 0, 255, 255));
  Call("texture_set_stage", {Real(1), Real(-1)});
  Surface_Free(surface, false);
  GR_Texture_Free(redTexture);
}

// A stage set to no texture has none (it samples white): the pushed state
// keeps none, and the next texture there makes the stage's sampler again.
TEST_F(ShaderTest, AStageSetToNoTextureHasNone) {
  const uint32_t red = Rgba(255, 0, 0, 255);
  const int texture = GR_Texture_CreateFromData(1, 1, &red, 4, TEXFMT_RGBA8);
  GpuTexture* gpu = GR_Texture_GetNative(texture);
  Call("texture_set_stage", {Real(2), Real(texture)});
  EXPECT_EQ(RenderStateManager::GetTexture(2), gpu);
  Call("texture_set_stage", {Real(2), Real(-1)});
  EXPECT_EQ(RenderStateManager::GetTexture(2), nullptr);
  VertexBuilder_Flush();
  StateManager::Apply(true);
  ASSERT_EQ(g_StateManagerFlags & (0x10u << 2), 0u);
  Call("texture_set_stage", {Real(2), Real(texture)});
  EXPECT_NE(g_StateManagerFlags & (0x10u << 2), 0u);
  Call("texture_set_stage", {Real(2), Real(-1)});
  GR_Texture_Free(texture);
}

TEST_F(ShaderTest, LightUniformsReachUserShadersWhenCommitted) {
  // Output: light 1's position-range w and light 0's direction w, and the
  // lighting switch.
  pack::ShaderInfo s = TintShader();
  s.pixel = PixelStage("vec4 kw_Lights_Direction[8]; vec4 kw_Lights_PosRange[8]; int kw_LightingEnabled;",
                       "o_Colour = vec4(kw_Lights_PosRange[1].w / 100.0, kw_Lights_Direction[0].w, "
                       "float(kw_LightingEnabled), 1.0);",
                       {{"kw_Lights_Direction", 0, 0, 128, 1, 4, 1, 8},
                        {"kw_Lights_PosRange", 0, 128, 128, 1, 4, 1, 8},
                        {"kw_LightingEnabled", 0, 256, 4, 0, 1, 1, 0}},
                       272);
  Load({s});
  Call("draw_light_define_direction", {Real(0), Real(1), Real(0), Real(0), Real(0xFFFFFF)});
  Call("draw_light_define_point", {Real(1), Real(0), Real(0), Real(0), Real(100), Real(0xFFFFFF)});
  struct Case {
    bool enabled, lighting;
    uint32_t expected;
  } cases[] = {{false, false, Rgba(0, 0, 0, 255)}, {true, true, Rgba(255, 255, 255, 255)}};
  for (const Case& c : cases) {
    Call("draw_light_enable", {Real(0), Real(c.enabled)});
    Call("draw_light_enable", {Real(1), Real(c.enabled)});
    Call("draw_set_lighting", {Real(c.lighting)});
    Call("shader_set", {Real(0)});
    SubmitRect(this, 0xFFFFFFFF);
    Call("shader_reset");
    EXPECT_EQ(Pixel(4, 4), c.expected);
  }
}

TEST_F(ShaderTest, FogAndAlphaTestStatesReachUserShadersWhenCommitted) {
  pack::ShaderInfo s = TintShader();
  s.pixel = PixelStage("int kw_PS_FogEnabled; float kw_AlphaRefValue; vec4 kw_FogColour;",
                       "o_Colour = vec4(kw_FogColour.rg, kw_AlphaRefValue, float(kw_PS_FogEnabled));",
                       {{"kw_PS_FogEnabled", 0, 0, 4, 0, 1, 1, 0},
                        {"kw_AlphaRefValue", 0, 4, 4, 0, 1, 1, 0},
                        {"kw_FogColour", 0, 16, 16, 1, 4, 1, 0}},
                       32);
  Load({s});
  RenderStateManager::SetState(RS_FOGENABLE, 1);
  RenderStateManager::SetState(RS_FOGCOLOR, Rgba(255, 0, 0, 0));
  RenderStateManager::SetState(RS_ALPHAREF, 255);
  Call("shader_set", {Real(0)});
  SubmitRect(this, 0xFFFFFFFF);
  Call("shader_reset");
  RenderStateManager::SetState(RS_FOGENABLE, 0);
  RenderStateManager::SetState(RS_ALPHAREF, 0);
  EXPECT_EQ(Pixel(4, 4), Rgba(255, 0, 255, 255));
}

TEST_F(ShaderTest, ShaderInputsMissingFromTheFormatKeepTheOthersInPlace) {
  // Inputs POSITION, NORMAL, COLOR; the format has no normal, so colour must
  // still reach location 2.
  pack::ShaderInfo s = TintShader();
  s.vertex.inputs = {{"POSITION", 0}, {"NORMAL", 0}, {"COLOR", 0}};
  s.vertex.glsl =
      "#version 330 core\n"
      "layout(std140) uniform MatricesVS0 { mat4 kw_Matrices[5]; };\n"
      "layout(location = 0) in vec2 in_Position;\n"
      "layout(location = 1) in vec3 in_Normal;\n"
      "layout(location = 2) in vec4 in_Colour;\n"
      "out vec4 v_Colour;\n"
      "void main() { gl_Position = vec4(in_Position, 0.0, 1.0) * kw_Matrices[4]; v_Colour = in_Colour + "
      "vec4(in_Normal, 0.0); }\n";
  Load({s});
  Shader_Set(0);
  const float white[4] = {1, 1, 1, 1};
  Shader_SetUniformF(Shader_GetUniform(0, "u_Tint"), 4, white);
  SubmitRect(this, Rgba(0, 0, 255, 255));
  Shader_Reset();
  EXPECT_EQ(Pixel(4, 4), Rgba(0, 0, 255, 255));
}

void SubmitRect(ShaderTest* t, uint32_t colour, int texture) {
  RValue buffer =
      t->RectBuffer(0, 0, gfxtest::kSize, gfxtest::kSize, colour & 0xFFFFFF, double(colour >> 24) / 255.0);
  Call("vertex_submit", {buffer, Real(PR_TRIANGLELIST), Real(texture)});
}

TEST_F(ShaderTest, APackagesShadersGoWithTheRunnerResetAndComeBackWhenItIsLoadedAgain) {
  pack::Builder b;
  pack::WriteGeneral(b, pack::GeneralInfo());
  pack::WriteShaders(b, {TintShader()});
  file_ = b.Build();
  for (int load = 0; load < 2; ++load) {
    ASSERT_TRUE(Runner_LoadPackage(file_.data(), file_.size())) << load;
    ASSERT_EQ(Shader_FindByName("shTint"), 0) << load;
    EXPECT_EQ(Shader_GetError(0, nullptr), nullptr) << load;
    Shader_Set(0);
    // The records name the package's texts and the device outlives it.
    Runner_Reset();
    EXPECT_EQ(Shader_Count(), 0) << load;
    EXPECT_EQ(Shader_Current(), -1) << load;
  }
}

TEST_F(ShaderTest, DamagedChunksAreReadWithoutGoingOutsideThePackage) {
  pack::Builder b;
  pack::WriteShaders(b, {TintShader()});
  const std::vector<uint8_t> good = b.Build();
  struct Find {
    uint32_t offset = 0, size = 0;
  } find;
  DataPackage_WalkChunks(
      good.data(), good.size(),
      [](const char* tag, uint32_t, const uint8_t*, uint32_t bodySize, uint32_t bodyOffset, void* user) {
        if (std::strcmp(tag, "SHDR") == 0) *static_cast<Find*>(user) = {bodyOffset, bodySize};
      },
      &find);
  ASSERT_GT(find.size, 0u);
  // Without a device the records are read and checked but nothing is compiled.
  GR_Shutdown();
  // Every word of the chunk's entry and its stage records set to a large
  // value in turn: offsets and counts then point past the package.
  const uint32_t tableEnd = find.offset + (find.size < 600 ? find.size : 600);
  for (uint32_t at = find.offset; at + 4 <= tableEnd; at += 4) {
    for (uint32_t value : {0xFFFFFFF0u, uint32_t(good.size())}) {
      file_ = good;
      std::memcpy(file_.data() + at, &value, 4);
      DataPackage_Chunk chunk{file_.data(), file_.size(), file_.data() + find.offset, find.offset, find.size, "SHDR"};
      if (!Shader_LoadChunk(chunk)) continue;
      for (int i = 0; i < Shader_Count(); ++i) {
        Shader_GetName(i);
        Shader_GetUniform(i, "u_Tint");
      }
    }
  }
  Shader_FreeAll();
  // A count that runs past the chunk is refused.
  file_ = good;
  const uint32_t huge = 0x40000000u;
  std::memcpy(file_.data() + find.offset, &huge, 4);
  DataPackage_Chunk chunk{file_.data(), file_.size(), file_.data() + find.offset, find.offset, find.size, "SHDR"};
  EXPECT_FALSE(Shader_LoadChunk(chunk));
}

}  // namespace
