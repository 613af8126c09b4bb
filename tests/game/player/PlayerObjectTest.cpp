// The player parent's own events on the stand-in package: the mount sound of
// its alarm and its draw events read back pixel by pixel.
#include <string>
#include <vector>

#include "runner/gfx/Graphics.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Surface.h"
#include "tests/game/StageFixture.h"
#include "tests/support/DrawStateReset.h"
#include "tests/support/SurfaceReset.h"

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
KWL_ROUTINE_NAMED(pobjtest_set_State, "pobjtest_set_State", 0) { Note("set_State", *this); }
KWL_ROUTINE_NAMED(pobjtest_gamepad_Vibrate_Stop, "pobjtest_gamepad_Vibrate_Stop", 0) {
    Note("gamepad_Vibrate_Stop", *this);
}
KWL_ROUTINE_NAMED(pobjtest_player_ClearSounds, "pobjtest_player_ClearSounds", 0) {
    Note("player_ClearSounds", *this);
}

namespace {

class PlayerObject : public Stage {
protected:
    // Whichever test finds no device makes the one the draws need.
    void InitDevice() override { ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 64, 0)); }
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

// The player parent's set-up on a real player: the player objects' own
// events all in the package.
class PlayerSetUp : public PlayerObject {
protected:
    game::PackageOptions Options() override { return {}; }
    int Count(int32_t object) { return ToInt(frame->Call(instance_number, Obj(object))); }
};

TEST_F(PlayerSetUp, ThePlayerIsSetUpWithItsOverlaysOffAndTheScreenObjectMadeOnce) {
    global[g::player_Checkpoint] = 9999;
    Val one = Create(100, 100, 697);
    EXPECT_EQ(G(g::player_Checkpoint), 0);
    EXPECT_EQ(Count(1123), 1);
    EXPECT_EQ(V(one, mothMode), 1);
    EXPECT_EQ(V(one, pEmitter), 1);
    EXPECT_EQ(V(one, actorType), 5);  // the respawn's variables
    EXPECT_EQ(Length(Of(one)[drawCanvas]), 1);
    EXPECT_EQ(Real(Of(one)[drawCanvas][0]), 0);
    EXPECT_EQ(V(one, canvasFrame), -1);
    const double canvasFrames = Real(frame->Call(fn::sprite_get_number, Spr(513)));
    EXPECT_EQ(V(one, canvasRange), canvasFrames - 1);
    for (kwl::Var* v : {&drawRirar, &drawPip, &drawSticky}) EXPECT_EQ(V(one, *v), 0);
    // The echo: off, sprite 244 from frame 0 at 10 frames a second, its last
    // frame, transparent.
    ASSERT_EQ(Length(Of(one)[drawEcho]), 6);
    EXPECT_EQ(Real(Of(one)[drawEcho][0]), 0);
    EXPECT_TRUE(Eq(Of(one)[drawEcho][1], Spr(244)));
    EXPECT_EQ(Real(Of(one)[drawEcho][2]), 0);
    EXPECT_NEAR(Real(Of(one)[drawEcho][3]), 10.0 / 60, 1e-9);
    EXPECT_EQ(Real(Of(one)[drawEcho][4]), Real(frame->Call(fn::sprite_get_number, Spr(244))) - 1);
    EXPECT_EQ(Real(Of(one)[drawEcho][5]), 0);
    // A second player makes no second screen object; another checkpoint
    // number is left alone.
    for (double checkpoint : {9998.0, 0.0}) {
        global[g::player_Checkpoint] = checkpoint;
        Create(140, 100, 698);
        EXPECT_EQ(G(g::player_Checkpoint), checkpoint);
    }
    EXPECT_EQ(Count(1123), 1);
}

// The animation end and room end on a player the fixture sets up.
class PlayerParentEvents : public PlayerObject {
protected:
    game::PackageOptions Options() override {
        game::PackageOptions options = gametest::BarePlayers();
        options.standIns.erase("kwl_Object_pPlayer_Other_5");
        options.standIns.erase("kwl_Object_pPlayer_Other_7");
        return options;
    }
    // A player in the middle of a pose: frame 3 of 4, animating.
    Val Posed(double loop, double pose) {
        Val p = Player(100, 100, 0);
        Of(p)[sprite_Loop] = loop;
        Of(p)[object_Sprite] = pose;
        Of(p)[idleTimer] = 4;
        Of(p)[isPetting] = 0;
        Of(p)[image_speed] = 1;
        Of(p)[image_index] = 0.5;
        Of(p)[animation_Dance] = 0;
        Of(p)[lock_Pose] = 1;
        Of(p)[substate_GROUNDPOUND_LANDING] = 0;
        Of(p)[state_MOUNT_ID] = -4;
        return p;
    }
    void AnimationEnd(const Val& p) { Perform(p, 7, 7); }
};

TEST_F(PlayerParentEvents, ALoopingPoseRestartsAndCountsIdleLoops) {
    // Pose, and the idle count afterwards (from 4).
    const std::pair<double, double> cases[] = {{35, 5}, {50, 5}, {90, 0}, {91, 0}, {72, 4}};
    for (const auto& [pose, idle] : cases) {
        Val p = Posed(1, pose);
        Of(p)[animation_Dance] = 7;
        AnimationEnd(p);
        EXPECT_EQ(V(p, idleTimer), idle) << pose;
        EXPECT_EQ(V(p, image_index), 0) << pose;
        EXPECT_EQ(V(p, image_speed), 1) << pose;
        EXPECT_EQ(V(p, animation_Dance), 7) << pose;  // a looping pose never resets the dance
        EXPECT_EQ(V(p, lock_Pose), 0) << pose;
        frame->Call(fn::instance_destroy, p);
    }
}

TEST_F(PlayerParentEvents, PettingReplaysAndAOneShotPoseHoldsItsLastFrame) {
    Swap setState(set_State, pobjtest_set_State);
    Val p = Posed(0, 10);
    Of(p)[isPetting] = 3;
    AnimationEnd(p);
    EXPECT_EQ(V(p, isPetting), 2);
    EXPECT_EQ(V(p, image_index), 0);
    EXPECT_EQ(V(p, image_speed), 1);
    EXPECT_EQ(V(p, lock_Pose), 0);
    // Petting over: the last frame stays, the animation stops.
    Of(p)[isPetting] = 0;
    Of(p)[lock_Pose] = 1;
    AnimationEnd(p);
    EXPECT_EQ(V(p, image_speed), 0);
    EXPECT_EQ(V(p, image_index), V(p, image_number) - 1);
    EXPECT_EQ(V(p, lock_Pose), 0);
    // States 13 and 38 end with their one-shot pose; 12 does not. The dance
    // resets from 6 on.
    const std::pair<double, double> states[] = {{13, 6}, {38, 7}, {12, 5}};
    for (const auto& [st, dance] : states) {
        g_pobjCalls.clear();
        Of(p)[state] = st;
        Of(p)[animation_Dance] = dance;
        AnimationEnd(p);
        EXPECT_EQ(g_pobjCalls.size(), st == 12 ? 0u : 1u) << st;
        if (!g_pobjCalls.empty()) EXPECT_EQ(g_pobjCalls[0], (std::pair<std::string, double>{"set_State", 0}));
        EXPECT_EQ(V(p, animation_Dance), dance >= 6 ? 0 : dance) << st;
    }
}

TEST_F(PlayerParentEvents, TheChargingMountAdvancesItsGroundPoundLanding) {
    Swap setState(set_State, pobjtest_set_State);
    // Landing before and after; the state never ends on this mount.
    const std::pair<double, double> cases[] = {{1, 2}, {2, 2}, {3, 4}, {4, 4}, {0, 0}};
    for (const auto& [before, after] : cases) {
        Val p = Posed(0, 10);
        Of(p)[state_MOUNT_ID] = Obj(476);
        Of(p)[state] = 13;
        Of(p)[substate_GROUNDPOUND_LANDING] = before;
        Of(p)[animation_Dance] = 6;
        g_pobjCalls.clear();
        AnimationEnd(p);
        EXPECT_TRUE(g_pobjCalls.empty());
        EXPECT_EQ(V(p, substate_GROUNDPOUND_LANDING), after) << before;
        EXPECT_EQ(V(p, animation_Dance), 0) << before;
        frame->Call(fn::instance_destroy, p);
    }
}

TEST_F(PlayerParentEvents, TheRoomEndStopsTheRumbleAndThePlayersSounds) {
    Swap stop(gamepad_Vibrate_Stop, pobjtest_gamepad_Vibrate_Stop);
    Swap sounds(player_ClearSounds, pobjtest_player_ClearSounds);
    Val p = Player(100, 100, 0);
    Perform(p, 7, 5);
    EXPECT_EQ(g_pobjCalls, (std::vector<std::pair<std::string, double>>{{"gamepad_Vibrate_Stop", 1},
                                                                         {"player_ClearSounds", -12345}}));
}

class PlayerObjectDraw : public PlayerObject {
protected:
    void SetUp() override {
        PlayerObject::SetUp();
        GR_BeginFrame();
        drawtest::ResetDrawState();
    }
    void TearDown() override {
        Surface_ReleaseAllTextures();
        surfacetest::ResetSurfaces();
        PlayerObject::TearDown();
    }
    // The instance's draw event (subtype 0: draw, 73: draw end) on a black
    // 320 x 180 surface of the format; the surface's id.
    int32_t Drawn(const Val& p, int subtype, int format = SURFACE_RGBA8UNORM) {
        const int32_t s = Surface_Create(320, 180, -1, format);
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
        // No overlays: what the player's create event starts it with.
        Of(p)[drawPip] = 0;
        Of(p)[drawSticky] = 0;
        return p;
    }
};

double FillRed(int32_t sprite) { return double(PlaceholderColour(sprite, 0) >> 16 & 0xFF) / 255; }

const int kFormats[] = {SURFACE_RGBA8UNORM, SURFACE_R16FLOAT,  SURFACE_R32FLOAT,    SURFACE_RGBA4UNORM,
                        SURFACE_R8UNORM,    SURFACE_RG8UNORM,  SURFACE_RGBA16FLOAT, SURFACE_RGBA32FLOAT};
double Tolerance(int format) { return format == SURFACE_RGBA4UNORM ? 0.04 : 0.01; }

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

TEST_F(PlayerObjectDraw, TheSilhouetteIsTheFogColourInEveryFormat) {
    Val p = DrawnPlayer();
    Of(p)[draw] = 2;
    for (int format : kFormats) {
        SCOPED_TRACE(Surface_FormatName(format));
        // Opaque, then half transparent over black.
        for (double alpha : {1.0, 0.5}) {
            Of(p)[silhouetteAlpha] = alpha;
            const int32_t s = Drawn(p, 73, format);
            EXPECT_NEAR(Red(s, 44, 44), 15.0 / 255 * alpha, Tolerance(format)) << alpha;
            EXPECT_EQ(Red(s, 60, 44), 0);
            Surface_Free(s, true);
        }
    }
}

TEST_F(PlayerObjectDraw, TheHurtActorDrawsItsBodyScaledBlendedAndFaded) {
    Val actor = Create(-50, -50, a::oPlayer_Damage);
    Of(actor)[sprite_index] = Spr(kBox);
    Of(actor)[image_index] = 0;
    Of(actor)[x] = 40;
    Of(actor)[y] = 40;
    Of(actor)[drawSquish_X] = 2;
    Of(actor)[drawSquish_Y] = 1;
    Of(actor)[image_angle] = 0;
    Of(actor)[image_alpha] = 1;
    Of(actor)[image_blend] = frame->Call(fn::make_colour_hsv, 0, 0, 175);
    for (int format : kFormats) {
        SCOPED_TRACE(Surface_FormatName(format));
        const int32_t s = Drawn(actor, 0, format);
        // Twice as wide, tinted grey (175 of 255).
        EXPECT_NEAR(Red(s, 44, 44), FillRed(kBox) * 175 / 255, Tolerance(format));
        EXPECT_NEAR(Red(s, 64, 44), FillRed(kBox) * 175 / 255, Tolerance(format));
        EXPECT_EQ(Red(s, 74, 44), 0);
        Surface_Free(s, true);
    }
    // Faded to a quarter.
    Of(actor)[image_blend] = 16777215;
    Of(actor)[image_alpha] = 0.25;
    const int32_t s = Drawn(actor, 0);
    EXPECT_NEAR(Red(s, 44, 44), FillRed(kBox) * 0.25, 0.01);
    Surface_Free(s, true);
}

TEST_F(PlayerObjectDraw, AMountDrawsAtItsRoundedPositionWithItsFacingAndAlpha) {
    Val m = Create(200, 100, 547);
    Of(m)[sprite_index] = Spr(kBox);
    Of(m)[image_index] = 0;
    Of(m)[image_blend] = 16777215;
    Of(m)[image_alpha] = 1;
    Of(m)[chaos_VISIBILITY] = 1;
    Of(m)[chaos_JIGGLING_X] = 0;
    Of(m)[chaos_JIGGLING_Y] = 0;
    Of(m)[object_Direction] = -1;
    Of(m)[x] = 60.4;
    Of(m)[y] = 40;
    global[g::modifier_Chaos_SIZE_X] = 1;
    global[g::modifier_Chaos_SIZE_Y] = 1;
    Perform(m, 3, 2);  // the end step's draw values
    EXPECT_EQ(V(m, drawOffset_X), V(m, roundX));
    for (int format : kFormats) {
        SCOPED_TRACE(Surface_FormatName(format));
        const int32_t s = Drawn(m, 0, format);
        // Facing left: mirrored about its origin, so it covers 45..60.
        EXPECT_NEAR(Red(s, 50, 44), FillRed(kBox), Tolerance(format));
        EXPECT_EQ(Red(s, 66, 44), 0);
        Surface_Free(s, true);
    }
    // Half visible under the chaos mode's visibility.
    Of(m)[chaos_VISIBILITY] = 0.5;
    Perform(m, 3, 2);
    const int32_t s = Drawn(m, 0);
    EXPECT_NEAR(Red(s, 50, 44), FillRed(kBox) * 0.5, 0.01);
    Surface_Free(s, true);
}

}  // namespace
