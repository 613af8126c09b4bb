// Layer filters in a running room: a filter layer runs its shader over what
// is drawn so far (full mode) or over its own layer only (single-layer mode),
// read back from the screen; parameters reach the shader, and the pool of
// temporary surfaces keeps a released surface for two sweeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "runner/code/Code_GC.h"
#include "runner/code/Kwl.h"
#include "runner/gfx/Camera.h"
#include "runner/gfx/Effects.h"
#include "runner/gfx/Effects_Internal.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Shader.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Draw.h"
#include "runner/room/Room_Layers.h"
#include "runner/run/Window.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Surface.h"
#include "tests/gfx/GfxFixture.h"
#include "tests/gfx/TexturedShaderStage.h"
#include "tests/room/RoomFixture.h"
#include "tools/pack/Chunks_Shader.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/support/SurfaceReset.h"
#include "tests/support/InProcessRunner.h"

using namespace kwl;

namespace {

constexpr int kScreen = 32;
constexpr int32_t kBelowLayer = 20, kFxLayer = 10;
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kYellow = 0x00FFFF;

}  // namespace

// The layer below: red over the left half.
KWL_EVENT(kwl_Object_oFxBelow_Draw_0) {
    Draw_SetColour(kRed);
    Draw_Rectangle(0, 0, 15, 31, false);
}

// The filter's own layer: a blue square at the bottom right.
KWL_EVENT(kwl_Object_oFxOwn_Draw_0) {
    Draw_SetColour(kBlue);
    Draw_Rectangle(16, 16, 31, 31, false);
}

namespace {

// Swaps red and blue of the sampled pixel by the parameter g_Mix, and turns
// on green where the pixel is covered when kw_pPreMultiplyAlpha is 1.
pack::ShaderInfo SwapShader() {
    pack::ShaderInfo s;
    s.name = "flt_swap_shader";
    s.vertex = gfxtest::TexturedVertexStage();
    s.pixel.buffers = {{"ParamsPS0", 0, 16}};
    s.pixel.variables = {{"g_Mix", 0, 0, 4, 0, 1, 1, 0}, {"kw_pPreMultiplyAlpha", 0, 4, 4, 0, 1, 1, 0}};
    s.pixel.samplers = {{"kw_BaseTexture", 0}};
    s.pixel.glsl =
        "#version 330 core\n"
        "uniform sampler2D kw_BaseTexture;\n"
        "layout(std140) uniform ParamsPS0 { float g_Mix; float kw_pPreMultiplyAlpha; };\n"
        "in vec4 v_Colour;\nin vec2 v_Uv;\nout vec4 o_Colour;\n"
        "void main() { vec4 c = texture(kw_BaseTexture, v_Uv) * v_Colour; o_Colour = mix(c, c.bgra, g_Mix);\n"
        "  o_Colour.g = max(o_Colour.g, kw_pPreMultiplyAlpha * o_Colour.a); }\n";
    return s;
}

// Shows the sampler g_Tex (stage 1: the GLSL name carries its unit) where the sprite's size reached the shader as
// (4, 4) and its texel size as (0.25, 0.25); black otherwise.
pack::ShaderInfo TextureShader() {
    pack::ShaderInfo s = SwapShader();
    s.name = "flt_tex_shader";
    s.pixel.buffers = {{"ParamsPS0", 0, 16}};
    s.pixel.variables = {{"g_TexDimensions", 0, 0, 8, 1, 2, 1, 0}, {"g_TexTexelSize", 0, 8, 8, 1, 2, 1, 0}};
    s.pixel.samplers = {{"kw_BaseTexture", 0}, {"g_Tex", 1}};
    s.pixel.glsl =
        "#version 330 core\n"
        "uniform sampler2D kw_BaseTexture;\nuniform sampler2D g_Tex1;\n"
        "layout(std140) uniform ParamsPS0 { vec2 g_TexDimensions; vec2 g_TexTexelSize; };\n"
        "in vec4 v_Colour;\nin vec2 v_Uv;\nout vec4 o_Colour;\n"
        "void main() { bool sized = g_TexDimensions == vec2(4.0) && g_TexTexelSize == vec2(0.25);\n"
        "  o_Colour = sized ? vec4(texture(g_Tex1, vec2(0.5)).rgb, 1.0) : vec4(0.0, 0.0, 0.0, 1.0); }\n";
    return s;
}

// Red where the int g_N reached the shader as 16777217, green where the
// ivec2 g_A reached it as (16777217, 16777219): values a float would round.
pack::ShaderInfo IntShader() {
    pack::ShaderInfo s = SwapShader();
    s.name = "flt_int_shader";
    s.pixel.buffers = {{"ParamsPS0", 0, 16}};
    s.pixel.variables = {{"g_N", 0, 0, 4, 0, 1, 1, 0}, {"g_A", 0, 8, 8, 1, 2, 1, 0}};
    s.pixel.glsl =
        "#version 330 core\n"
        "uniform sampler2D kw_BaseTexture;\n"
        "layout(std140) uniform ParamsPS0 { int g_N; ivec2 g_A; };\n"
        "in vec4 v_Colour;\nin vec2 v_Uv;\nout vec4 o_Colour;\n"
        "void main() { o_Colour = vec4(g_N == 16777217 ? 1.0 : 0.0,\n"
        "  g_A == ivec2(16777217, 16777219) ? 1.0 : 0.0, 0.0, 1.0); }\n";
    return s;
}

// The filter host an effect instance holds, or null.
FilterHost* FilterOf(const EffectInstance* fx) {
    return fx->host != nullptr && fx->host->kind == kObjectKindFilterHost ? static_cast<FilterHost*>(fx->host)
                                                                          : nullptr;
}

class EffectFilterTest : public roomtest::RoomGame {
protected:
    void SetUp() override {
        RoomGame::SetUp();
        ASSERT_TRUE(GR_D3D_Init(nullptr, kScreen, kScreen, 0));
        GR_BeginFrame();
        g_AppSurface = ApplicationSurface();
        g_RoomDraw = RoomDrawState();
        ASSERT_TRUE(LoadRoom());
        EffectType swap;
        swap.name = "flt_swap";
        EffectParameter mix;
        mix.name = "g_Mix";
        mix.defaults = {1};
        swap.parameters = {mix};
        Effects_AddType(swap);
    }
    void TearDown() override {
        EffectsManager::FreeTempSurfaces();
        surfacetest::ResetSurfaces();
        g_AppSurface = ApplicationSurface();
        Camera_FreeAll();
        Shader_FreeAll();
        GR_Shutdown();
        RoomGame::TearDown();
    }

    // The room, with the Fx layer carrying a described effect when fxType is
    // given and a FEDS chunk holding these definitions (name, JSON).
    bool LoadRoom(const std::string& fxType = "", std::vector<pack::RoomEffectProperty> properties = {},
                  const std::vector<std::pair<std::string, std::string>>& definitions = {}) {
        pack::Builder b;
        pack::GeneralInfo general;
        general.roomOrder = {0};
        pack::WriteGeneral(b, general);
        pack::WriteCode(b, {"kwl_Object_oFxBelow_Draw_0", "kwl_Object_oFxOwn_Draw_0"});
        std::vector<pack::ObjectInfo> objects(2);
        objects[0].name = "oFxBelow";
        objects[0].events = {{8, 0, 0}};
        objects[1].name = "oFxOwn";
        objects[1].events = {{8, 0, 1}};
        pack::WriteObjects(b, objects);
        pack::ShaderInfo global = SwapShader();
        global.name = "_filter_global_shader";
        pack::WriteShaders(b, {SwapShader(), TextureShader(), global, IntShader()});
        if (!definitions.empty()) {
            pack::Chunk feds = b.AddChunk("FEDS");
            feds.U32(1);
            std::vector<pack::Label> slots = feds.OffsetList(uint32_t(definitions.size()), "fx");
            for (size_t i = 0; i < definitions.size(); ++i) {
                feds.Bind(slots[i]);
                feds.Str(definitions[i].first);
                feds.Str(definitions[i].second);
            }
        }
        pack::RoomInfo r;
        r.name = "rmFx";
        r.width = kScreen;
        r.height = kScreen;
        r.instances = {{0, 0, 0, 100001}, {0, 0, 1, 100002}};
        pack::RoomLayerInfo below;
        below.name = "Below";
        below.id = kBelowLayer;
        below.depth = 100;
        below.instanceIds = {100001};
        pack::RoomLayerInfo own;
        own.name = "Fx";
        own.id = kFxLayer;
        own.depth = 0;
        own.instanceIds = {100002};
        own.effectType = fxType;
        own.properties = std::move(properties);
        r.layers = {own, below};
        pack::WriteRooms(b, {r});
        m_package = b.Build();
        Runner_Reset();
        if (!Runner_LoadPackage(m_package.data(), m_package.size())) return false;
        Runner_StartGame();
        // The window clears in black, not in the white the package's options
        // give by default.
        Window_SetColour(0);
        return Enter(0) != nullptr;
    }

    // Puts a new filter instance on the Fx layer; gives it.
    EffectInstance* AttachFilter(bool singleLayer) {
        EffectInstance* fx = EffectsManager::CreateInstance("flt_swap");
        EXPECT_NE(fx, nullptr);
        if (fx == nullptr) return nullptr;
        EXPECT_NE(FilterOf(fx), nullptr);
        RValue v;
        Value_InitObject(&v, fx);
        CLayer* layer = CurrentRoom->GetLayer(kFxLayer);
        Layer_SetEffect(layer, &v);
        CurrentRoom->AddEffectLayer(kFxLayer);
        Value_Free(&v);
        RValue flag;
        Value_InitFromInt(&flag, singleLayer ? 1 : 0);
        Value_Assign(fx->FindMember(kEffectSingleLayerParameter), &flag);
        return fx;
    }

    uint32_t Pixel(int x, int y) {
        VertexBuilder_Flush();
        uint32_t rgba = 0;
        EXPECT_TRUE(GR_Screen_GetPixel(x, y, &rgba));
        return rgba & 0xFFFFFF;
    }

    // Below-only, filter-layer-only and empty pixels.
    std::vector<uint32_t> Probe() { return {Pixel(4, 4), Pixel(24, 24), Pixel(28, 4)}; }

    // The ids of the surfaces that exist.
    static std::vector<int32_t> Surfaces() {
        std::vector<int32_t> ids;
        for (int32_t id = 0; id < 256; ++id)
            if (Surface_Exists(id)) ids.push_back(id);
        return ids;
    }
};

// The end of a run forgets the package's effect types: a next game in the
// same process knows only its own.
TEST_F(EffectFilterTest, TheEndOfARunForgetsThePackagesEffectTypes) {
    ASSERT_TRUE(LoadRoom("", {},
                         {{"flt_kept", R"({"name": "flt_kept", "type": "filter",
                            "parameters": [{"name": "g_Mix", "type": "float", "elements": 1, "default": 0}]})"}}));
    ASSERT_NE(Effects_FindType("flt_kept"), nullptr);
    Runner_Finalise();
    EXPECT_EQ(Effects_FindType("flt_kept"), nullptr);
    EXPECT_EQ(Effects_FindType("flt_swap"), nullptr);
}

TEST_F(EffectFilterTest, WithoutAFilterTheLayersDrawAsThemselves) {
    Draw_Room();
    EXPECT_EQ(Probe(), (std::vector<uint32_t>{kRed, kBlue, 0}));
}

TEST_F(EffectFilterTest, FullModeFiltersEverythingDrawnSoFar) {
    AttachFilter(false);
    Draw_Room();
    // The layer below and the filter's own layer both went through the swap.
    EXPECT_EQ(Probe(), (std::vector<uint32_t>{kBlue, kRed, 0}));
    // The pooled surface went back to the pool: the next one of its size is
    // that surface again.
    const std::vector<int32_t> after = Surfaces();
    const int32_t again = EffectsManager::GetTempSurface(kScreen, kScreen);
    EXPECT_NE(std::find(after.begin(), after.end(), again), after.end());
    EXPECT_EQ(Surfaces(), after);
    EffectsManager::ReleaseTempSurface(again);
}

TEST_F(EffectFilterTest, SingleLayerModeFiltersOnlyItsOwnLayer) {
    AttachFilter(true);
    Draw_Room();
    // The layer below is untouched; the captured layer was swapped (and told
    // it is premultiplied: green) and blended over it, its empty pixels
    // leaving the target as it was.
    EXPECT_EQ(Probe(), (std::vector<uint32_t>{kRed, kYellow, 0}));
}

TEST_F(EffectFilterTest, ParametersAndTheEnabledFlagReachTheDraw) {
    EffectInstance* fx = AttachFilter(false);
    ASSERT_NE(fx, nullptr);
    RValue zero;
    Value_InitReal(&zero, 0);
    ASSERT_TRUE(fx->SetParameter("g_Mix", &zero));
    Draw_Room();
    EXPECT_EQ(Probe(), (std::vector<uint32_t>{kRed, kBlue, 0}));

    // A layer whose effect is switched off draws plainly after the next step.
    RValue one;
    Value_InitReal(&one, 1);
    fx->SetParameter("g_Mix", &one);
    CurrentRoom->GetLayer(kFxLayer)->effectToBeEnabled = 0;
    Draw_Room();
    EXPECT_EQ(Pixel(4, 4), kBlue);  // not stepped yet
    EffectsManager::Step(CurrentRoom);
    Draw_Room();
    EXPECT_EQ(Pixel(4, 4), kRed);
}

// Game code reading a filter effect as a struct finds no members: its
// parameters live on the host, where the fx built-ins reach them.
TEST_F(EffectFilterTest, AFiltersParametersAreNoMembersOfTheEffect) {
    EffectInstance* fx = AttachFilter(false);
    ASSERT_NE(fx, nullptr);
    RValue effect;
    Value_InitObject(&effect, fx);
    RValue count = gfxtest::Call("variable_struct_names_count", {effect});
    EXPECT_EQ(Value_AsReal(&count), 0);
    gfxtest::FreeResult(&count);
    RValue mix = gfxtest::Call("fx_get_parameter", {effect, vt::Text("g_Mix")});
    EXPECT_EQ(Value_AsReal(&mix), 1);
    gfxtest::FreeResult(&mix);
    RValue single = gfxtest::Call("fx_get_single_layer", {effect});
    EXPECT_EQ(Value_AsReal(&single), 0);
    gfxtest::FreeResult(&single);
    Value_Free(&effect);
}

TEST_F(EffectFilterTest, APackageLayerGetsItsDescribedFilterAtGameStart) {
    // The definition's default leaves pixels alone; the layer's stored value
    // swaps, and an instance layer's effect works on that layer only.
    ASSERT_TRUE(LoadRoom("flt_swap", {{0, "g_Mix", "1"}},
                         {{"flt_swap", R"({"name": "flt_swap", "type": "filter",
                            "parameters": [{"name": "g_Mix", "type": "float", "elements": 1, "default": 0}]})"}}));
    const EffectType* type = Effects_FindType("flt_swap");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->programName, "flt_swap_shader");
    RValue* effect = &CurrentRoom->GetLayer(kFxLayer)->effect;
    ASSERT_TRUE(Value_IsEffectStruct(effect));
    EXPECT_EQ(CurrentRoom->effectLayerIds, std::vector<int32_t>{kFxLayer});
    EXPECT_EQ(Value_AsReal(static_cast<EffectInstance*>(effect->obj)->FindMember("g_Mix")), 1);
    Draw_Room();
    EXPECT_EQ(Probe(), (std::vector<uint32_t>{kRed, kYellow, 0}));
}

TEST_F(EffectFilterTest, ASamplerParameterBindsTheFirstFrameOfABitmapSprite) {
    EffectType tex;
    tex.name = "flt_tex";
    EffectParameter sampler;
    sampler.name = "g_Tex";
    sampler.type = EFFECT_PARAM_SAMPLER;
    tex.parameters = {sampler};
    Effects_AddType(tex);
    // A 4 x 4 green sprite made from a surface.
    const int32_t surface = Surface_Create(4, 4, -1, SURFACE_RGBA8UNORM);
    ASSERT_GE(surface, 0);
    Surface_SetTarget(surface, -1);
    Draw_Clear(0x00FF00);
    Surface_ResetTarget();
    const double sprite = gfxtest::Num(gfxtest::Call(
        "sprite_create_from_surface", {vt::Real(surface), vt::Real(0), vt::Real(0), vt::Real(4), vt::Real(4),
                                       vt::Real(0), vt::Real(0), vt::Real(0), vt::Real(0)}));
    ASSERT_GE(sprite, 0);

    EffectInstance* fx = EffectsManager::CreateInstance("flt_tex");
    ASSERT_NE(fx, nullptr);
    ASSERT_NE(FilterOf(fx), nullptr);
    RValue v;
    Value_InitObject(&v, fx);
    Layer_SetEffect(CurrentRoom->GetLayer(kFxLayer), &v);
    Value_Free(&v);
    // No sprite (the parameter has no default): the sampler is left alone and
    // its size uniforms unset.
    Draw_Room();
    EXPECT_EQ(Pixel(4, 4), 0u);
    RValue index;
    Value_InitReal(&index, sprite);
    EXPECT_TRUE(fx->SetParameter("g_Tex", &index));
    std::vector<GpuTexture*> stages;
    for (int s = 1; s < 8; ++s) stages.push_back(RenderStateManager::GetTexture(s));
    Draw_Room();
    EXPECT_EQ(Probe(), (std::vector<uint32_t>{0x00FF00, 0x00FF00, 0x00FF00}));
    // After the filter the stages hold what they held before it: the
    // sprite's texture is not left for later draws to sample.
    std::vector<GpuTexture*> after;
    for (int s = 1; s < 8; ++s) after.push_back(RenderStateManager::GetTexture(s));
    EXPECT_EQ(after, stages);
}

// Int parameters, one value or an array, reach the shader as the integers
// they are.
TEST_F(EffectFilterTest, IntParametersReachTheShaderWhole) {
    EffectType ints;
    ints.name = "flt_int";
    EffectParameter one;
    one.name = "g_N";
    one.type = EFFECT_PARAM_INT;
    one.defaults = {16777217};
    EffectParameter two = one;
    two.name = "g_A";
    two.defaults = {16777217, 16777219};
    ints.parameters = {one, two};
    Effects_AddType(ints);
    EffectInstance* fx = EffectsManager::CreateInstance("flt_int");
    ASSERT_NE(fx, nullptr);
    ASSERT_NE(FilterOf(fx), nullptr);
    RValue v;
    Value_InitObject(&v, fx);
    Layer_SetEffect(CurrentRoom->GetLayer(kFxLayer), &v);
    CurrentRoom->AddEffectLayer(kFxLayer);
    Value_Free(&v);
    Draw_Room();
    EXPECT_EQ(Pixel(28, 4), 0x00FFFFu);
}

TEST_F(EffectFilterTest, WithViewsAFilterReachesOnlyTheCurrentViewsArea) {
    // Two views side by side, each showing its half of the room; the filter
    // runs once per view, so each half is swapped exactly once.
    AttachFilter(false);
    CurrentRoom->viewsEnabled = true;
    for (int v = 0; v < 2; ++v) {
        CRoomView* view = CurrentRoom->views[v];
        view->visible = true;
        view->xport = 16 * v;
        view->yport = 0;
        view->wport = 16;
        view->hport = 32;
        CCamera* c = g_CameraManager.CreateCamera();
        c->viewX = float(16 * v);
        c->viewWidth = 16;
        c->viewHeight = 32;
        c->Rebuild();
        view->cameraId = c->id;
    }
    Draw_Room();
    EXPECT_EQ(Probe(), (std::vector<uint32_t>{kBlue, kRed, 0}));
}

TEST_F(EffectFilterTest, AFullModeFilterWithoutATargetSurfaceDoesNothing) {
    g_AppSurface.enabled = false;
    AttachFilter(false);
    const std::vector<int32_t> before = Surfaces();
    Draw_Room();
    EXPECT_EQ(Probe(), (std::vector<uint32_t>{kRed, kBlue, 0}));
    EXPECT_EQ(Surfaces(), before);  // no pooled surface was made
}

TEST_F(EffectFilterTest, ANameWithoutADefinitionTakesItFromAGlobalInfoText) {
    RValue set = gfxtest::Call(
        "variable_global_set",
        {vt::Text("_filter_global_info"),
         vt::Text(R"({"name": "_filter_global", "type": "filter",
                      "parameters": [{"name": "g_A", "type": "float", "elements": 1, "default": 3}]})")});
    gfxtest::FreeResult(&set);
    EffectInstance* fx = EffectsManager::CreateInstance("_filter_global");
    ASSERT_NE(fx, nullptr);
    RValue keep;
    Value_InitObject(&keep, fx);
    EXPECT_EQ(Value_AsReal(fx->FindMember("g_A")), 3);
    EXPECT_NE(Effects_FindType("_filter_global"), nullptr);
    Value_Free(&keep);
}

// A filter name without a definition gets the default one, kept even when
// its shader is missing: a global info text that appears later is not read.
TEST_F(EffectFilterTest, ANameWithoutAShaderKeepsItsDefaultDefinition) {
    RValue made = gfxtest::Call("fx_create", {vt::Text("_filter_late")});
    EXPECT_EQ(Value_AsReal(&made), -1);
    gfxtest::FreeResult(&made);
    const EffectType* t = Effects_FindType("_filter_late");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->kind, EFFECT_KIND_FILTER);
    EXPECT_EQ(t->programName, "_filter_late_shader");
    EXPECT_TRUE(t->parameters.empty());
    RValue set = gfxtest::Call("variable_global_set", {vt::Text("_filter_late_info"),
                                                       vt::Text(R"({"name": "flt_swap", "type": "filter"})")});
    gfxtest::FreeResult(&set);
    made = gfxtest::Call("fx_create", {vt::Text("_filter_late")});
    EXPECT_EQ(Value_AsReal(&made), -1);
    gfxtest::FreeResult(&made);
}

// The game's start makes the instance the effects' constructor scripts run
// on, before any script effect needs it.
TEST_F(EffectFilterTest, GameStartMakesTheConstructorsInstance) {
    auto internalInstances = [] {
        int n = 0;
        for (int32_t i = 0; i < GC_ObjectTableCapacity(); ++i) {
            const ZBObjectBase* o = GC_ObjectAt(i);
            if (o != nullptr && o->kind == OBJECT_KIND_INSTANCE &&
                static_cast<const CInstance*>(o)->objectIndex == Object_InternalIndex()) {
                ++n;
            }
        }
        return n;
    };
    ASSERT_GE(Object_InternalIndex(), 0);
    EffectsManager::Shutdown();
    GC_CollectNow();
    const int before = internalInstances();
    EffectsManager::Init();
    EXPECT_EQ(internalInstances(), before + 1);
    EffectsManager::Shutdown();
    GC_CollectNow();
    EXPECT_EQ(internalInstances(), before);
}

// A package entry finds its definition, which keeps the name its text gives;
// a parameter the host has no value for yet answers undefined; a global info
// value that is no string is read as its text.
TEST_F(EffectFilterTest, DefinitionsKeepTheirOwnNameAndInfoValuesAreReadAsText) {
    ASSERT_TRUE(LoadRoom("", {},
                         {{"flt_alias", R"({"name": "flt_swap", "type": "filter",
                            "parameters": [{"name": "g_Mix", "type": "float", "elements": 1}]})"}}));
    EffectInstance* fx = EffectsManager::CreateInstance("flt_alias");
    ASSERT_NE(fx, nullptr);
    RValue keep;
    Value_InitObject(&keep, fx);
    RValue name = gfxtest::Call("fx_get_name", {keep});
    ASSERT_EQ(Value_Kind(&name), VALUE_STRING);
    EXPECT_STREQ(Value_GetText(&name), "flt_swap");
    gfxtest::FreeResult(&name);
    RValue mix = gfxtest::Call("fx_get_parameter", {keep, vt::Text("g_Mix")});
    EXPECT_EQ(Value_Kind(&mix), VALUE_UNDEFINED);
    RValue none = gfxtest::Call("fx_get_parameter", {keep, vt::Text("g_Other")});
    EXPECT_EQ(Value_AsReal(&none), -1);
    Value_Free(&keep);

    RValue set = gfxtest::Call("variable_global_set", {vt::Text("_filter_num_info"), vt::Real(7)});
    gfxtest::FreeResult(&set);
    ConsoleCapture console;
    EXPECT_EQ(EffectsManager::CreateInstance("_filter_num"), nullptr);
    EXPECT_TRUE(console.Has("Info string found for filter/effect \"_filter_num\":\n7\n")) << console.text;
}

TEST_F(EffectFilterTest, TheRoomsEndFreesALeftOverCaptureSurface) {
    EffectInstance* fx = AttachFilter(true);
    ASSERT_NE(fx, nullptr);
    const int32_t capture = EffectsManager::GetTempSurface(8, 8);
    FilterOf(fx)->captureSurface = capture;
    EffectsManager::RoomEnd(CurrentRoom);
    EXPECT_EQ(FilterOf(fx)->captureSurface, -1);
    EXPECT_FALSE(Surface_Exists(capture));
    // The pool hands out a live surface afterwards, never the freed one.
    EffectsManager::Step(nullptr);
    const int32_t next = EffectsManager::GetTempSurface(8, 8);
    EXPECT_TRUE(Surface_Exists(next));
    EffectsManager::ReleaseTempSurface(next);
}

TEST_F(EffectFilterTest, PooledSurfacesOutliveTwoSweepsAfterRelease) {
    const int32_t a = EffectsManager::GetTempSurface(8, 8);
    ASSERT_GE(a, 0);
    const int32_t b = EffectsManager::GetTempSurface(8, 8);
    EXPECT_NE(b, a);  // a is in use: a second one
    EffectsManager::ReleaseTempSurface(a);
    EffectsManager::ReleaseTempSurface(a);  // not in use: a line, no change
    EXPECT_EQ(EffectsManager::GetTempSurface(8, 8), a);  // taken again
    EffectsManager::ReleaseTempSurface(a);
    EffectsManager::Step(nullptr);
    EffectsManager::Step(nullptr);
    EXPECT_TRUE(Surface_Exists(a));
    EXPECT_TRUE(Surface_Exists(b));
    EffectsManager::Step(nullptr);
    EXPECT_FALSE(Surface_Exists(a));
    EXPECT_TRUE(Surface_Exists(b));  // the one still in use stays
}

// A camera whose projection is off-centre (a y translation in element 13)
// draws the filter's captured layer where it draws the layer unfiltered.
TEST_F(EffectFilterTest, ASingleLayerFilterKeepsAnOffCentreProjectionsPlace) {
    CurrentRoom->viewsEnabled = true;
    CRoomView* view = CurrentRoom->views[0];
    view->visible = true;
    view->xport = view->yport = 0;
    view->wport = view->hport = kScreen;
    CCamera* c = g_CameraManager.CreateCamera();
    c->viewWidth = c->viewHeight = kScreen;
    c->Rebuild();
    float p[16];
    memcpy(p, c->projection, sizeof p);
    p[13] = 0.25f;  // a quarter of clip space's half: 4 pixels
    c->SetProjMatrix(p);
    view->cameraId = c->id;
    // The own layer's square (rows 16 to 31) and the probes above and
    // inside it where the projection puts it.
    auto column = [&] { return std::vector<uint32_t>{Pixel(24, 14), Pixel(24, 18), Pixel(24, 29)}; };
    Draw_Room();
    const std::vector<uint32_t> plain = column();
    ASSERT_NE(plain, (std::vector<uint32_t>{0, kBlue, kBlue})) << "the projection moves the square by 4 rows";
    AttachFilter(true);
    for (int frame = 0; frame < 2; ++frame) {  // the camera keeps its projection
        Draw_Room();
        std::vector<uint32_t> filtered = column();
        for (uint32_t& px : filtered) px = px == kYellow ? kBlue : px;
        EXPECT_EQ(filtered, plain) << "frame " << frame;
    }
}

TEST(EffectFilterModulation, TimeModulatedValuesAreASignedPhase) {
    struct Case {
        float value, modulation;
        double seconds;
        float expected;
    } cases[] = {
        {0.5f, 2, 1, 0.25f},    // period 4 seconds
        {0.5f, 2, 5, 0.25f},    // wraps
        {-0.5f, 2, 3, -0.75f},  // negative values give a negative phase
        {0, 2, 3, 0},           // zero stays zero
        {0.5f, 0, 3, 0.5f},     // no modulation: the value itself
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(FilterHost::Modulate(c.value, c.modulation, c.seconds), c.expected)
            << c.value << " " << c.modulation << " " << c.seconds;
    }
}

}  // namespace
