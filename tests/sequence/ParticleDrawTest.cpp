// Particles drawn on the headless device: built-in shape quads centred on
// whole pixels in every surface format, colours and alphas multiplied, the
// draw order inside and across emitters, the layer element's placement and
// additive blending that leaves the blend state as it found it.
#include <math.h>

#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Surface.h"
#include "tests/sequence/ParticleFixture.h"
#include "tools/pack/Chunks_Texture.h"
#include "tests/support/DrawStateReset.h"
#include "tests/support/SurfaceReset.h"

using namespace parttest;

namespace {

constexpr int kW = 32, kH = 16;

class ParticleDraw : public ParticleGame {
protected:
    void SetUp() override {
        ParticleGame::SetUp();
        ASSERT_TRUE(GR_D3D_Init(nullptr, kW, kW, 0));
        GR_BeginFrame();
        ASSERT_TRUE(Load());
        // The particle textures, as the runner's start-up makes them (the
        // load first ends the game before, which frees them).
        ParticleShapes_CreateTextures();
        drawtest::ResetDrawState();
        // Pixels read back exactly: what a particle writes replaces the target.
        RenderStateManager::SetState(RS_ALPHABLENDENABLE, 0);
    }
    void TearDown() override {
        // The shape textures go while their device still exists.
        Particles_Shutdown();
        Surface_ReleaseAllTextures();
        surfacetest::ResetSurfaces();
        GR_Shutdown();
        ParticleGame::TearDown();
    }

    // A system with one emitter and a square type of 6.4 pixels.
    void MakeSquareSystem() {
        system = ParticleSystem_Create(-1, true);
        emitter = ParticleEmitter_Create(system);
        type = ParticleType_Create();
        ParticleType* t = ParticleType_Get(type);
        t->shape = 2;
        t->sizeXMin = t->sizeXMax = t->sizeYMin = t->sizeYMax = 0.1f;
    }

    // Red, green, blue and alpha of a surface pixel, each 0..1.
    std::vector<double> Rgba(int32_t surface, int x, int y) {
        const RValue& v = Call("surface_getpixel_ext", {Ref(REF_SURFACE, surface), Num(x), Num(y)});
        std::vector<double> out;
        if (Value_Kind(&v) == VALUE_ARRAY) {
            for (int i = 0; i < v.arr->length; ++i) out.push_back(Value_ToReal(&v.arr->elements[i]));
            return out;
        }
        const uint32_t word = uint32_t(Value_ToReal(&v));
        for (int shift = 0; shift < 32; shift += 8) out.push_back(double((word >> shift) & 0xFF) / 255);
        return out;
    }
    double Red(int32_t surface, int x, int y) { return Rgba(surface, x, y)[0]; }

    int32_t system = -1, emitter = -1, type = -1;
};

TEST_F(ParticleDraw, ShapeQuadsCentreOnWholePixelsInEveryFormat) {
    MakeSquareSystem();
    Particles_CreateColouredAt(system, 10.7f, 8, type, 0xFFFFFF, 1);
    for (int format : {SURFACE_RGBA8UNORM, SURFACE_R16FLOAT, SURFACE_R32FLOAT, SURFACE_RGBA4UNORM, SURFACE_R8UNORM,
                       SURFACE_RG8UNORM, SURFACE_RGBA16FLOAT, SURFACE_RGBA32FLOAT}) {
        SCOPED_TRACE(format);
        const int32_t s = Surface_Create(kW, kH, -1, format);
        ASSERT_GE(s, 0);
        ASSERT_TRUE(Surface_SetTarget(s, -1));
        Draw_Clear(0);
        ParticleSystem_DrawNow(system);
        ASSERT_TRUE(Surface_ResetTarget());
        // Centred on x = 10 (not 10.7): 6.8 to 13.2 across, 4.8 to 11.2 down.
        EXPECT_NEAR(Red(s, 7, 8), 1, 0.01);
        EXPECT_NEAR(Red(s, 12, 5), 1, 0.01);
        EXPECT_EQ(Red(s, 13, 8), 0);
        EXPECT_EQ(Red(s, 6, 8), 0);
        EXPECT_EQ(Red(s, 10, 12), 0);
        Surface_Free(s, true);
    }
}

// The built-in textures exist from start-up on, before anything is drawn:
// the fourteen shapes, the glow and the white one, 64 x 64 each; a second
// start-up call keeps them. Game end frees them, and drawing then makes none.
TEST_F(ParticleDraw, BuiltinTexturesAreMadeAtStartUpAndGoAtGameEnd) {
    GpuTexture* made[kParticleShapeTextureCount];
    for (int32_t i = 0; i < kParticleShapeTextureCount; ++i) {
        SCOPED_TRACE(i);
        made[i] = ParticleShapes_Texture(i);
        ASSERT_NE(made[i], nullptr);
        EXPECT_EQ(made[i]->width, 64u);
        EXPECT_EQ(made[i]->height, 64u);
    }
    EXPECT_EQ(ParticleShapes_Texture(-1), nullptr);
    EXPECT_EQ(ParticleShapes_Texture(kParticleShapeTextureCount), nullptr);
    ParticleShapes_CreateTextures();
    for (int32_t i = 0; i < kParticleShapeTextureCount; ++i) EXPECT_EQ(ParticleShapes_Texture(i), made[i]);

    Particles_Shutdown();
    for (int32_t i = 0; i < kParticleShapeTextureCount; ++i) EXPECT_EQ(ParticleShapes_Texture(i), nullptr);
    MakeSquareSystem();
    Particles_CreateColouredAt(system, 10, 8, type, 0xFFFFFF, 1);
    const int32_t s = Surface_Create(kW, kH, -1, SURFACE_RGBA8UNORM);
    ASSERT_TRUE(Surface_SetTarget(s, -1));
    Draw_Clear(0);
    ParticleSystem_DrawNow(system);
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Red(s, 10, 8), 0);
    EXPECT_EQ(ParticleShapes_Texture(2), nullptr);
    Surface_Free(s, true);
}

// A type whose sprite is gone draws its shape; a shape outside 0-13 with no
// sprite draws nothing.
TEST_F(ParticleDraw, ImageChoice) {
    MakeSquareSystem();
    Particles_CreateColouredAt(system, 8, 8, type, 0xFFFFFF, 1);
    const int32_t surface = Surface_Create(kW, kH, -1, SURFACE_RGBA8UNORM);
    const struct {
        int32_t sprite, shape;
        double red;
    } cases[] = {{40, 2, 1}, {-1, 14, 0}, {-1, -1, 0}, {-1, 1, 1}};
    for (const auto& c : cases) {
        ParticleType_Get(type)->sprite = c.sprite;
        ParticleType_Get(type)->shape = c.shape;
        ASSERT_TRUE(Surface_SetTarget(surface, -1));
        Draw_Clear(0);
        ParticleSystem_DrawNow(system);
        ASSERT_TRUE(Surface_ResetTarget());
        EXPECT_NEAR(Red(surface, 8, 8), c.red, 0.01) << c.sprite << " " << c.shape;
    }
}

// An embedded image whose name holds a shape's name replaces that shape.
TEST_F(ParticleDraw, EmbeddedImagesReplaceTheirShapes) {
    ASSERT_TRUE(Load({RoomWithLayer("rmA")}, {}, {}, [](pack::Builder& b) {
        std::vector<uint8_t> red(64 * 64 * 4);
        for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
        pack::TexturePageInfo page;
        page.width = page.height = 64;
        page.image = pack::EncodePng(64, 64, red.data());
        pack::WriteTexturePages(b, {page});
        pack::TexturePageEntryInfo entry;
        entry.sourceWidth = entry.targetWidth = entry.boundingWidth = 64;
        entry.sourceHeight = entry.targetHeight = entry.boundingHeight = 64;
        pack::WriteEmbeddedImages(b, {{"big_pt_shape_star_red", entry}});
    }));
    ParticleShapes_CreateTextures();  // the start-up of the game just loaded
    drawtest::ResetDrawState();
    RenderStateManager::SetState(RS_ALPHABLENDENABLE, 0);
    MakeSquareSystem();
    Particles_CreateColouredAt(system, 8, 8, type, 0xFFFFFF, 1);
    const int32_t surface = Surface_Create(kW, kH, -1, SURFACE_RGBA8UNORM);
    for (int32_t shape : {4, 2}) {
        ParticleType_Get(type)->shape = shape;
        ASSERT_TRUE(Surface_SetTarget(surface, -1));
        Draw_Clear(0);
        ParticleSystem_DrawNow(system);
        ASSERT_TRUE(Surface_ResetTarget());
        const std::vector<double> px = Rgba(surface, 8, 8);
        EXPECT_EQ(px[0], 1) << shape;
        EXPECT_EQ(px[1], shape == 4 ? 0 : 1) << shape;  // the star is the red image, the square stays white
    }
}

TEST_F(ParticleDraw, ColoursAndAlphasMultiply) {
    MakeSquareSystem();
    ParticleSystem* s = ParticleSystem_Get(system);
    s->colour = 0x808080;
    s->alpha = 0.5f;
    ParticleType_Get(type)->alpha1 = 0.5f;
    Particles_CreateColouredAt(system, 8, 8, type, 0x8080FF, 1);  // red 255, green 128, blue 128
    const int32_t surface = Surface_Create(kW, kH, -1, SURFACE_RGBA8UNORM);
    ASSERT_TRUE(Surface_SetTarget(surface, -1));
    Draw_Clear(0);
    ParticleSystem_Draw(system, 0xFFFFFF, 0.5f);
    ASSERT_TRUE(Surface_ResetTarget());
    const std::vector<double> px = Rgba(surface, 8, 8);
    EXPECT_EQ(px[0] * 255, 128);
    EXPECT_EQ(px[1] * 255, 64);
    EXPECT_EQ(px[2] * 255, 64);
    EXPECT_NEAR(px[3], 0.125, 1.0 / 255);
}

TEST_F(ParticleDraw, DrawOrderInsideEmittersAndAcrossThem) {
    MakeSquareSystem();
    const int32_t surface = Surface_Create(kW, kH, -1, SURFACE_RGBA8UNORM);
    auto topAt = [&](int x) {
        EXPECT_TRUE(Surface_SetTarget(surface, -1));
        Draw_Clear(0);
        ParticleSystem_DrawNow(system);
        EXPECT_TRUE(Surface_ResetTarget());
        const std::vector<double> px = Rgba(surface, x, 8);
        return px[0] > 0.5 ? 'r' : (px[2] > 0.5 ? 'b' : '-');
    };
    Particles_CreateColouredAt(system, 8, 8, type, 0x0000FF, 1);   // older, red
    Particles_CreateColouredAt(system, 10, 8, type, 0xFF0000, 1);  // newer, blue
    EXPECT_EQ(topAt(9), 'b');
    ParticleSystem_Get(system)->oldToNew = false;
    EXPECT_EQ(topAt(9), 'r');

    // A second emitter's particles come after all of the first's.
    const int32_t second = ParticleEmitter_Create(system);
    Particle_Spawn(ParticleSystem_Get(system), ParticleEmitter_Get(system, second), 12, 8, type, 1, true, 0x00FF00);
    ParticleSystem_Get(system)->oldToNew = true;
    EXPECT_EQ(topAt(11), '-');  // green over blue: neither red nor blue
    // A disabled emitter is not drawn, a draining one is.
    ParticleEmitter_Get(system, second)->enabled = false;
    EXPECT_EQ(topAt(11), 'b');
    ParticleEmitter_Destroy(system, emitter);
    EXPECT_EQ(topAt(11), 'b');
}

TEST_F(ParticleDraw, LayerElementPlacesScalesAndRecordsTheMatrix) {
    MakeSquareSystem();
    Particles_CreateColouredAt(system, 0, 0, type, 0xFFFFFF, 1);
    CLayerElement* e = CurrentRoom->GetLayerElement(ParticleSystem_Get(system)->element);
    ASSERT_NE(e, nullptr);
    e->particle.x = 16;
    e->particle.y = 8;
    e->particle.xScale = 2;
    e->particle.yScale = 1;
    const int32_t surface = Surface_Create(kW, kH, -1, SURFACE_RGBA8UNORM);
    ASSERT_TRUE(Surface_SetTarget(surface, -1));
    Draw_Clear(0);
    Particles_DrawElement(e);
    ASSERT_TRUE(Surface_ResetTarget());
    // 12.8 wide around x = 16, 6.4 high around y = 8.
    EXPECT_NEAR(Red(surface, 10, 8), 1, 0.01);
    EXPECT_NEAR(Red(surface, 21, 8), 1, 0.01);
    EXPECT_EQ(Red(surface, 16, 12), 0);
    EXPECT_EQ(ParticleSystem_Get(system)->matrix[0], 2);
    EXPECT_EQ(ParticleSystem_Get(system)->matrix[12], 16);

    // A system that does not draw automatically is left to part_system_drawit.
    ParticleSystem_Get(system)->autoDraw = false;
    ASSERT_TRUE(Surface_SetTarget(surface, -1));
    Draw_Clear(0);
    Particles_DrawElement(e);
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Red(surface, 16, 8), 0);
}

TEST_F(ParticleDraw, AdditiveRunsRestoreTheBlendState) {
    MakeSquareSystem();
    const int32_t additive = ParticleType_Create();
    *ParticleType_Get(additive) = *ParticleType_Get(type);
    ParticleType_Get(additive)->additive = true;
    Particles_CreateColouredAt(system, 8, 8, additive, 0xFFFFFF, 2);
    Particles_CreateColouredAt(system, 20, 8, type, 0xFFFFFF, 1);
    Particles_CreateColouredAt(system, 24, 8, additive, 0xFFFFFF, 1);
    const uint32_t source = RenderStateManager::GetState(RS_SRCBLEND);
    const uint32_t dest = RenderStateManager::GetState(RS_DESTBLEND);
    ParticleSystem_DrawNow(system);
    VertexBuilder_Flush();
    EXPECT_EQ(RenderStateManager::GetState(RS_SRCBLEND), source);
    EXPECT_EQ(RenderStateManager::GetState(RS_DESTBLEND), dest);
}

}  // namespace
