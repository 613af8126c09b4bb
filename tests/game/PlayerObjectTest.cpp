// The player parent's own events on the stand-in package: the mount sound of
// its alarm and its draw events read back pixel by pixel.
#include <string>
#include <vector>

#include "runner/gfx/Graphics.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Surface.h"
#include "tests/game/StageFixture.h"

KWL_BUILTIN(surface_getpixel_ext);

namespace {
// Every call a recorder saw: the script's name and its first argument as a
// number (asset references by index, undefined as -12345).
std::vector<std::pair<std::string, double>> g_pobjCalls;

void Note(const char* name, kwl::Frame& f) {
    Val a = f.argc() > 0 ? f.arg(0) : Val();
    g_pobjCalls.emplace_back(name, f.argc() == 0 || IsUndefined(a) ? -12345 : ToReal(a));
}
}  // namespace

KWL_ROUTINE_NAMED(pobjtest_sfx_Play, "pobjtest_sfx_Play", 0) {
    Note("sfx_Play", *this);
    Return(-1);
}

namespace {

class PlayerObject : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        g_pobjCalls.clear();
    }
    // Runs one of the player's own events (event kind, subtype) on it.
    void Perform(const Val& inst, int kind, int subtype) {
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kind, subtype);
    }
};

TEST_F(PlayerObject, TheAlarmPlaysTheSoundOfTheMountRidden) {
    Swap sfx(sfx_Play, pobjtest_sfx_Play);
    Val p = Player(100, 100, 0);
    const std::pair<double, double> cases[] = {{1099, 284}, {476, 280}, {547, 281}, {549, 282}, {199, 279}, {220, 389}};
    for (const auto& [mount, sound] : cases) {
        g_pobjCalls.clear();
        Of(p)[state_MOUNT_ID] = Obj(int32_t(mount));
        Perform(p, 2, 0);
        ASSERT_EQ(g_pobjCalls.size(), 1u) << mount;
        EXPECT_EQ(g_pobjCalls[0].second, sound) << mount;
    }
    // No mount at all plays the plain sound.
    g_pobjCalls.clear();
    Of(p)[state_MOUNT_ID] = -4;
    Perform(p, 2, 0);
    ASSERT_EQ(g_pobjCalls.size(), 1u);
    EXPECT_EQ(g_pobjCalls[0].second, 389);
}

class PlayerObjectDraw : public PlayerObject {
protected:
    void InitDevice() override { ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 64, 0)); }
    void SetUp() override {
        PlayerObject::SetUp();
        GR_BeginFrame();
        Draw_ResetState();
    }
    void TearDown() override {
        Surface_ReleaseAllTextures();
        Surface_ResetAll();
        PlayerObject::TearDown();
    }
    // The player's draw event (subtype 0: draw, 73: draw end) on a black
    // 320 x 180 surface; the surface's id.
    int32_t Drawn(const Val& p, int subtype) {
        const int32_t s = Surface_Create(320, 180, -1, SURFACE_RGBA8UNORM);
        EXPECT_GE(s, 0);
        EXPECT_TRUE(Surface_SetTarget(s, -1));
        Draw_Clear(0);
        Perform(p, 8, subtype);
        EXPECT_TRUE(Surface_ResetTarget());
        return s;
    }
    double Red(int32_t surface, int x, int y) {
        Val v = frame->Call(surface_getpixel_ext, kwl::Frame::AssetRef(REF_SURFACE, surface), x, y);
        if (IsNumber(v)) return double(uint32_t(ToReal(v)) & 0xFF) / 255;
        return ToReal(v[0]);
    }
    // A player whose box sprite is drawn at (40, 40), unscaled and opaque.
    Val DrawnPlayer() {
        Val p = Player(100, 100, 0);
        Of(p)[sprite_index] = Spr(kBox);
        Of(p)[image_index] = 0;
        Of(p)[drawOffset_X] = 40;
        Of(p)[drawOffset_Y] = 40;
        Of(p)[drawSquish_X] = 1;
        Of(p)[drawSquish_Y] = 1;
        Of(p)[image_angle] = 0;
        Of(p)[image_blend] = 16777215;
        Of(p)[image_alpha] = 1;
        Of(p)[doubleMount] = 0;
        return p;
    }
};

double FillRed(int32_t sprite) { return double(PlaceholderColour(sprite, 0) >> 16 & 0xFF) / 255; }

TEST_F(PlayerObjectDraw, TheDrawVisitsEveryCopyOfTheCopyList) {
    Val p = DrawnPlayer();
    Of(p)[drawDouble_X] = 140;
    Of(p)[drawDouble_X2] = 0;
    // One entry: only the plain copy.
    Of(p)[drawDoubleLength] = 0;
    Of(p)[drawDouble][1] = 2;
    Of(p)[drawDouble][0] = 1;
    int32_t s = Drawn(p, 0);
    EXPECT_NEAR(Red(s, 44, 44), FillRed(kBox), 0.01);
    EXPECT_EQ(Red(s, 144, 44), 0);
    Surface_Free(s, true);
    // Two entries: the sideways copy as well.
    Of(p)[drawDoubleLength] = 1;
    s = Drawn(p, 0);
    EXPECT_NEAR(Red(s, 44, 44), FillRed(kBox), 0.01);
    EXPECT_NEAR(Red(s, 144, 44), FillRed(kBox), 0.01);
    Surface_Free(s, true);
    // A length below zero draws nothing.
    Of(p)[drawDoubleLength] = -1;
    s = Drawn(p, 0);
    EXPECT_EQ(Red(s, 44, 44), 0);
    Surface_Free(s, true);
}

TEST_F(PlayerObjectDraw, TheSilhouetteIsFlatAndOnlyOverOpaqueWater) {
    Val p = DrawnPlayer();
    Of(p)[silhouetteAlpha] = 1;
    // Drawn only while the draw mode is 2, in the flat fog colour (red 15).
    const std::pair<double, double> cases[] = {{2, 15.0 / 255}, {1, 0}, {3, 0}};
    for (const auto& [mode, red] : cases) {
        Of(p)[draw] = mode;
        const int32_t s = Drawn(p, 73);
        EXPECT_NEAR(Red(s, 44, 44), red, 0.01) << mode;
        Surface_Free(s, true);
    }
    // Fog is off again afterwards: the plain draw shows the sprite's own fill.
    Of(p)[draw] = 2;
    Of(p)[drawDoubleLength] = 0;
    Of(p)[drawDouble][0] = 1;
    Surface_Free(Drawn(p, 73), true);
    const int32_t s = Drawn(p, 0);
    EXPECT_NEAR(Red(s, 44, 44), FillRed(kBox), 0.01);
    Surface_Free(s, true);
}

}  // namespace
