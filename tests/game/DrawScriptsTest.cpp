// The drawing scripts on the headless device: draw variables and families,
// the ice map's replay of instances, backgrounds and fog, the debug views,
// the player's pre-draw and draw (over and under water), enemies, stage
// objects, button prompts, and the water, ice and warp surfaces. Scripts run
// on instances of the stand-in package; what they draw is read back from a
// surface.
#include <functional>
#include <string>
#include <vector>

#include "tests/game/StageDraw.h"

KWL_BUILTIN(gpu_get_blendenable);
KWL_BUILTIN(gpu_get_colorwriteenable);
KWL_BUILTIN(gpu_get_blendmode);

namespace {
// The key name the stand-in for the input descriptions gives, while a test
// sets it.
const Val* g_keyName = nullptr;
}  // namespace

KWL_ROUTINE_NAMED(drawtest_KeyName, "drawtest_KeyName", 1) { Return(*g_keyName); }

namespace {

// An object with no parent and no events: a plain holder of whatever a test
// gives it.
constexpr int32_t kPlain = a::kBonusGate;
// Placeholder sprites of the default 16 x 16 size, each a colour of its own.
constexpr int32_t kRed = 1;
constexpr int32_t kGreen = 2;
constexpr int32_t kBlue = 3;

uint32_t Fill(int32_t sprite) { return PlaceholderColour(sprite, 0); }

class DrawScripts : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        global[g::room_JustStarted] = 0;
    }
    // What `draw` draws on a clear (transparent black) RGBA surface.
    int32_t Drawn(const std::function<void()>& draw, int width = 128, int height = 128) {
        const int32_t s = Surface_Create(width, height, -1, SURFACE_RGBA8UNORM);
        EXPECT_GE(s, 0);
        EXPECT_TRUE(Surface_SetTarget(s, -1));
        Draw_ClearAlpha(0, 0);
        draw();
        EXPECT_TRUE(Surface_ResetTarget());
        surfaces.push_back(s);
        return s;
    }
    void TearDown() override {
        for (int32_t s : surfaces) Surface_Free(s, true);
        StageDraw::TearDown();
    }
    // The pixel as 0xAARRGGBB (RGBA8 reads back alpha high, red low).
    uint32_t Argb(int32_t s, int x, int y) {
        const uint32_t p = uint32_t(ToReal(frame->Call(surface_getpixel_ext, kwl::Frame::AssetRef(REF_SURFACE, s), x, y)));
        return (p & 0xFF000000u) | (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
    }
    uint32_t Rgb(int32_t s, int x, int y) { return Argb(s, x, y) & 0xFFFFFF; }
    // A plain instance showing a 16 x 16 placeholder sprite, with its draw
    // variables and family.
    Val Shown(double x, double y, int32_t sprite, int32_t object = kPlain) {
        Val inst = Create(x, y, object);
        Of(inst)[sprite_index] = Spr(sprite);
        Of(inst)[image_speed] = 0;
        On(inst, draw_Variables);
        On(inst, get_DrawType, undefined);
        return inst;
    }
    // A replay holder (standing in for the stage manager) with the given
    // instances in its object list.
    Val Replayer(const std::vector<Val>& instances) {
        Val holder = Create(0, 0, kPlain);
        Val list = frame->Call(fn::ds_list_create);
        for (const Val& inst : instances) frame->Call(fn::ds_list_add, list, inst);
        Of(holder)[list_instances] = list;
        Of(holder)[listSize_instances] = double(instances.size());
        Of(holder)[list_backgrounds] = frame->Call(fn::ds_list_create);
        Of(holder)[listSize_backgrounds] = 0;
        Of(holder)[list_foregrounds] = frame->Call(fn::ds_list_create);
        Of(holder)[listSize_foregrounds] = 0;
        return holder;
    }
    std::vector<int32_t> surfaces;
};

// ---- draw variables and families ----

TEST_F(DrawScripts, DrawVariablesStartFromTheInstanceAndResetOnASecondCall) {
    Val inst = Create(30, 40, kPlain);
    Of(inst)[image_xscale] = -1;
    Of(inst)[image_angle] = 45;
    Of(inst)[sprite_index] = Spr(kGreen);
    On(inst, draw_Variables);
    EXPECT_EQ(Real(Of(inst)[drawSquish_X]), -1);
    EXPECT_EQ(Real(Of(inst)[drawSquish_X2]), -1);
    EXPECT_EQ(Real(Of(inst)[drawOffset_X3]), 30);
    EXPECT_EQ(Real(Of(inst)[drawOffset_Y2]), 40);
    EXPECT_EQ(Real(Of(inst)[drawAngle]), 45);
    EXPECT_TRUE(Eq(Of(inst)[drawSprite], Spr(kGreen)));
    EXPECT_TRUE(Eq(Of(inst)[drawOtherSprite], Spr(a::kSpriteEmpty)));
    EXPECT_EQ(Real(Of(inst)[drawSpotlight]), 1);
    Of(inst)[drawAlpha] = 0.3;
    Of(inst)[draw] = 1;
    On(inst, draw_Variables);
    EXPECT_EQ(Real(Of(inst)[drawAlpha]), 1);
    EXPECT_EQ(Real(Of(inst)[draw]), 0);
}

TEST_F(DrawScripts, TheDrawFamilyIsTheFirstAncestorAndIsDecidedOnce) {
    struct Case {
        int32_t object, family;
        double hasOffset;
    };
    const Case cases[] = {
        {a::pEnemy_2_Movement, a::pEnemy_1_Collision, 1},  // a descendant takes its family
        {a::kPlayerOne, a::pPlayer, 1},
        {a::pEnemy_1_Collision, a::pEnemy_1_Collision, 0},  // a family parent is not its own ancestor
        {a::pMovingPlatform, a::pMovingPlatform, 1},        // moving platforms keep their own position
        {a::oCheckpoint, a::oCheckpoint, 1},
        {kPlain, kPlain, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        Val inst = Create(0, 0, kPlain);
        On(inst, get_DrawType, Obj(c.object));
        EXPECT_TRUE(Eq(Of(inst)[drawType], Obj(c.family)));
        EXPECT_EQ(Real(Of(inst)[hasOffset]), c.hasOffset);
        On(inst, get_DrawType, Obj(a::kPlayerOne));
        EXPECT_TRUE(Eq(Of(inst)[drawType], Obj(c.family)));
    }
}

// ---- the replay into the ice map ----

TEST_F(DrawScripts, TheReplayCollectsVisibleInstancesFrontToBackAndDrawsBackToFront) {
    Val back = Shown(20, 20, kRed);
    Val front = Shown(28, 28, kGreen);
    Val hidden = Shown(60, 60, kBlue);
    Of(back)[depth] = 10;
    Of(front)[depth] = -5;
    Of(hidden)[visible] = 0;
    Val holder = Replayer({back, hidden, front});
    On(holder, preDraw_Instances, "Objects"_s, 0, 0, 1);
    ASSERT_EQ(Real(Of(holder)[iLength][1]), 2);
    EXPECT_TRUE(Eq(Of(holder)[drawInstance][1][0], front));
    EXPECT_TRUE(Eq(Of(holder)[drawInstance][1][1], back));
    // Drawn at the origin (10, 5): the back one first, the front one over it
    // where they overlap; the hidden one not at all.
    int32_t s = Drawn([&] { On(holder, draw_Instances, undefined, "Objects"_s, 10, 5, 1); });
    EXPECT_EQ(Rgb(s, 12, 17), Fill(kRed));
    EXPECT_EQ(Rgb(s, 20, 26), Fill(kGreen));
    EXPECT_EQ(Argb(s, 52, 57) >> 24, 0u);
    // An instance destroyed since the collection is skipped silently.
    frame->Call(fn::instance_destroy, front);
    s = Drawn([&] { On(holder, draw_Instances, undefined, "Objects"_s, 10, 5, 1); });
    EXPECT_EQ(Rgb(s, 20, 26), Fill(kRed));
}

TEST_F(DrawScripts, TheReplayResetsPlainInstancesScalesAndKeepsOwnOffsets) {
    Val plain = Shown(130, 70, kRed);
    Of(plain)[drawSquish_X] = 3;
    Of(plain)[drawAlpha] = 0.2;
    Val holder = Replayer({plain});
    On(holder, preDraw_Instances, "Objects"_s, 0, 0, 1);
    EXPECT_EQ(Real(Of(holder)[iLength][1]), 1);
    int32_t s = Drawn([&] { On(holder, draw_Instances, undefined, "Objects"_s, 100, 50, 1); });
    EXPECT_EQ(Real(Of(plain)[drawOffset_XX]), 30);
    EXPECT_EQ(Real(Of(plain)[drawOffset_YY]), 20);
    EXPECT_EQ(Real(Of(plain)[drawSquish_X]), 1);
    EXPECT_EQ(Real(Of(plain)[drawAlpha]), 1);
    EXPECT_EQ(Argb(s, 32, 22), 0xFF000000u | Fill(kRed));
    EXPECT_EQ(Argb(s, 50, 22) >> 24, 0u);
    // A layer name outside the table collects nothing.
    On(holder, preDraw_Instances, "Elsewhere"_s, 0, 0, 1);
    EXPECT_EQ(Real(Of(holder)[iLength][1]), 0);
    EXPECT_EQ(Real(Of(holder)[drawInstance][1]), -1);
}

// ---- stage objects, backgrounds and animation counters ----

TEST_F(DrawScripts, AFlashingCrateIsAPaleSilhouetteAndTheFogGoesOffAfter) {
    Val crate = Shown(10, 10, kRed);
    Of(crate)[absDrawSquish_X] = 1;
    Of(crate)[flash] = 1;
    int32_t s = Drawn([&] {
        On(crate, drawEvent_Crate);
        Of(crate)[flash] = 0;
        On(crate, drawEvent_Crate, 40, 10);
    });
    EXPECT_EQ(Rgb(s, 15, 15), 0xC8E0EEu);  // 0xEEE0C8 as blue, green, red
    EXPECT_EQ(Rgb(s, 45, 15), Fill(kRed));
}

TEST_F(DrawScripts, AStatueBaseScalesOnlyWithTheChaosSizeAndTheStatueDrawsAtItsSecondPosition) {
    Val statue = Shown(10, 10, kRed);
    Of(statue)[baseSprite] = Spr(kGreen);
    Of(statue)[windFrame] = 0;
    Of(statue)[chaos_VISIBILITY] = 1;
    Of(statue)[drawSquish_X] = 3;
    Of(statue)[drawAlpha] = 0;  // the statue itself invisible
    Of(statue)[drawOffset_X2] = 60;
    global[g::modifier_Chaos_SIZE_X] = 1;
    global[g::modifier_Chaos_SIZE_Y] = 1;
    int32_t s = Drawn([&] { On(statue, drawEvent_HelperStatue); });
    EXPECT_EQ(Rgb(s, 15, 15), Fill(kGreen));
    EXPECT_EQ(Argb(s, 30, 15) >> 24, 0u);
}

TEST_F(DrawScripts, AFoggedBackgroundShowsItsPlainCopyAtTheBacklightAlpha) {
    Val bg = Shown(10, 10, kRed);
    Of(bg)[bgParallaxDepth] = 1;
    Of(bg)[silhouette] = 0;
    Of(bg)[backlight] = 0.25;
    Of(bg)[bgColour] = 0x00FF00;  // green fog, which the sprite's fill lacks
    int32_t s = Drawn([&] {
        On(bg, drawEvent_Background_Fog);
        On(bg, drawEvent_Background_Fog, 40, 10, 0);  // fog off by argument: plain
    });
    const uint32_t fill = Fill(kRed);
    const double red = double(fill >> 16 & 0xFF);
    const double green = double(fill >> 8 & 0xFF);
    ASSERT_LT(green, 128);
    // The fogged copy is all fog colour; the plain copy lies over it at the
    // backlight's alpha.
    EXPECT_NEAR(double(Rgb(s, 15, 15) >> 16 & 0xFF), red * 0.25, 2);
    EXPECT_NEAR(double(Rgb(s, 15, 15) >> 8 & 0xFF), 255 * 0.75 + green * 0.25, 2);
    EXPECT_EQ(Rgb(s, 45, 15), fill);
}

TEST_F(DrawScripts, AnimationCountersAdvanceAndWrapByPauseAndStageKind) {
    struct Case {
        double paused, stageType;
        double icon, space, pointer;  // what each counter moves by from 1
    };
    const Case cases[] = {{0, 3, 12, 8, 20}, {1, 3, 0, 0, 20}, {1, 4, 12, 0, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paused * 10 + c.stageType);
        Val hud = Create(0, 0, kPlain);
        for (kwl::Var* v : {&gui_Icon_Frame, &background_Space_Frame, &gui_Pointer_Frame}) Of(hud)[*v] = 1;
        for (kwl::Var* v : {&gui_Icon_Frames, &background_Space_Frames, &gui_Pointer_Frames}) Of(hud)[*v] = 10;
        global[g::stageType] = c.stageType;
        On(hud, draw_AnimateFrames, c.paused);
        EXPECT_NEAR(Real(Of(hud)[gui_Icon_Frame]), 1 + c.icon / 60, 1e-9);
        EXPECT_NEAR(Real(Of(hud)[background_Space_Frame]), 1 + c.space / 60, 1e-9);
        EXPECT_NEAR(Real(Of(hud)[gui_Pointer_Frame]), 1 + c.pointer / 60, 1e-9);
    }
    // Past its count a counter wraps to 0 on the same call.
    Val hud = Create(0, 0, kPlain);
    for (kwl::Var* v : {&gui_Icon_Frame, &background_Space_Frame, &gui_Pointer_Frame}) Of(hud)[*v] = 9.9;
    for (kwl::Var* v : {&gui_Icon_Frames, &background_Space_Frames, &gui_Pointer_Frames}) Of(hud)[*v] = 10;
    Of(hud)[background_Space_Frame] = 9.8;
    On(hud, draw_AnimateFrames, 0);
    EXPECT_EQ(Real(Of(hud)[gui_Icon_Frame]), 0);
    EXPECT_NEAR(Real(Of(hud)[background_Space_Frame]), 9.8 + 8.0 / 60, 1e-9);
    EXPECT_EQ(Real(Of(hud)[gui_Pointer_Frame]), 0);
}

TEST_F(DrawScripts, HiddenObjectsFollowTheirHideFlagUnlessTheCollisionViewIsOn) {
    Val hidden = Create(0, 0, a::kClimbable);
    Val shown = Create(0, 0, a::kClimbable);
    Of(hidden)[hide] = 1;
    Of(shown)[hide] = 0;
    global[g::option_Debug_Collision] = 0;
    frame->Call(draw_HiddenObjects);
    EXPECT_FALSE(IsTrue(Of(hidden)[visible]));
    EXPECT_TRUE(IsTrue(Of(shown)[visible]));
    global[g::option_Debug_Collision] = 1;
    frame->Call(draw_HiddenObjects);
    EXPECT_TRUE(IsTrue(Of(hidden)[visible]));
}

// ---- the player ----

class PlayerDrawing : public DrawScripts {
protected:
    void SetUp() override {
        DrawScripts::SetUp();
        if (HasFatalFailure()) return;
        PlainPlayerFrame();
        global[g::option_Debug_NoPlayer] = 0;
        global[g::option_Gameplay_Flashes] = 1;
        global[g::water_Alpha] = 0;
        global[g::frame_Coin] = 0;
        global[g::frameCount_WithoutPauses] = 0;
        global[g::modifier_Chaos_SIZE_PLAYER_X] = 1;
        global[g::modifier_Chaos_SIZE_PLAYER_Y] = 1;
        global[g::stageType] = 2;
        global[g::player_HP] = 3;
        global[g::gameplay_Player_BothAlive] = 1;
        global[g::isBonus] = 0;
        one = Player(40, 40, 0);
        two = Player(90, 40, 1);
        for (const Val& p : {one, two}) {
            Of(p)[sprite_index] = Spr(kRed);
            On(p, draw_Variables);
            Of(p)[image_speed] = 0;
            for (kwl::Var* v : {&checkpointLockout, &invincibility, &isDead, &isTurtle, &isCompanion, &squish_XScale,
                                &squish_YScale, &chaos_JIGGLING_X, &chaos_JIGGLING_Y, &colourPulse, &mountTransformation,
                                &drawSticky, &substate_STICKY_FLOOR, &animation_TagTeam, &silhouetteAlpha, &drawRirar,
                                &hold_Attack_Charge, &isSmearing, &substate_COYOTETIME}) {
                Of(p)[*v] = 0;
            }
            Of(p)[squish_XScale] = 1;
            Of(p)[squish_YScale] = 1;
            Of(p)[chaos_VISIBILITY] = 1;
            Of(p)[object_Direction] = 1;
            Of(p)[direction_V] = 1;
            Of(p)[state_MOUNT_ID] = -4;
            Of(p)[mountLayer] = -1;
            Of(p)[doubleMount] = 1;
            Of(p)[colourPulseDirection] = 1;
            Of(p)[drawStickySprite] = Spr(a::kSpriteEmpty);
            Of(p)[drawStickyFrame] = 0;
            Of(p)[object_Sprite] = 0;
        }
        Of(one)[otherPlayer] = two;
        Of(two)[otherPlayer] = one;
        batcher = Create(0, 0, kPlain);
        Of(batcher)[g_Room_WrapH] = 0;
        Of(batcher)[g_Room_WrapV] = 0;
    }
    // The pre-draw of the player as the batcher's end step runs it.
    void PreDraw(const Val& p) {
        for (auto b : frame->With(batcher)) {
            for (auto each : frame->With(p)) frame->Call(preDraw_Player);
        }
    }
    Val one, two, batcher;
};

TEST_F(PlayerDrawing, APlayerIsHiddenByLockoutEmptySpriteOrALayerlessMount) {
    struct Case {
        const char* what;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"checkpoint lockout", [&] { Of(one)[checkpointLockout] = 1; }},
        {"empty sprite", [&] { Of(one)[sprite_index] = Spr(a::kSpriteEmpty); }},
        {"debug no player", [&] { global[g::option_Debug_NoPlayer] = 1; }},
        {"mount without layers", [&] { Of(one)[state_MOUNT_ID] = Obj(a::kZader); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Of(one)[checkpointLockout] = 0;
        Of(one)[sprite_index] = Spr(kRed);
        Of(one)[state_MOUNT_ID] = -4;
        global[g::option_Debug_NoPlayer] = 0;
        c.set();
        PreDraw(one);
        EXPECT_EQ(Real(Of(one)[draw]), 0);
        EXPECT_FALSE(IsTrue(Of(one)[visible]));
    }
}

TEST_F(PlayerDrawing, OverClearWaterThePlayerDrawsPlainlyUnderOpaqueWaterAsASilhouette) {
    Val water = Create(36, 20, a::oWater);
    Of(water)[sprite_index] = Spr(kBlue);
    Of(water)[image_xscale] = 4;
    Of(water)[image_yscale] = 4;
    Of(water)[waterType] = 0;
    // Clear water: drawn plainly, no silhouette.
    PreDraw(one);
    EXPECT_EQ(Real(Of(one)[draw]), 1);
    EXPECT_EQ(Real(Of(one)[silhouetteAlpha]), 0);
    int32_t s = Drawn([&] { On(one, drawEvent_Player); });
    EXPECT_EQ(Rgb(s, 45, 45), Fill(kRed));
    // Opaque water: the silhouette mode, fading in a fifth each frame while
    // the player overlaps the body.
    global[g::water_Alpha] = 1;
    PreDraw(one);
    EXPECT_EQ(Real(Of(one)[draw]), 2);
    EXPECT_NEAR(Real(Of(one)[silhouetteAlpha]), 0.2, 1e-9);
    PreDraw(one);
    EXPECT_NEAR(Real(Of(one)[silhouetteAlpha]), 0.4, 1e-9);
    // Away from the water the silhouette stops growing.
    Of(one)[x] = 100;
    Of(one)[y] = 100;
    PreDraw(one);
    EXPECT_NEAR(Real(Of(one)[silhouetteAlpha]), 0.4, 1e-9);
}

TEST_F(PlayerDrawing, TheCannonMinigameFlashesByItsLockCountdown) {
    global[g::mode_Minigame] = 2;
    struct Case {
        double lock, alpha2;
        bool flashes;
        double colour;
    };
    // At frame count 0 the flash value is true.
    const Case cases[] = {{3, 0.6, true, 16777215}, {280, 0.6, true, 16777215}, {100, 0.4, true, 7763681},
                          {0, 0, false, 16777215}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lock);
        Of(one)[substate_CANNON_POUNDLOCK] = c.lock;
        PreDraw(one);
        EXPECT_NEAR(Real(Of(one)[drawAlpha2]), c.alpha2, 1e-9);
        EXPECT_EQ(IsTrue(Of(one)[drawFlashes]), c.flashes);
        EXPECT_EQ(Real(Of(one)[drawColour]), c.colour);
        EXPECT_EQ(Real(Of(one)[drawPip]), 1);
    }
    // Frames 2 and 3 of every four show no flash from the countdown.
    global[g::frameCount_WithoutPauses] = 2;
    Of(one)[substate_CANNON_POUNDLOCK] = 100;
    PreDraw(one);
    EXPECT_FALSE(IsTrue(Of(one)[drawFlashes]));
}

TEST_F(PlayerDrawing, AWrappingRoomAddsACopyOnTheFarSideUnlessThePlayerIsCentred) {
    Of(batcher)[g_Room_WrapH] = 1;
    PreDraw(one);
    ASSERT_EQ(Real(Of(one)[drawDoubleLength]), 1);
    EXPECT_EQ(Real(Of(one)[drawDouble][1]), 2);
    const double width = Real(Of(one)[room_width]);
    EXPECT_EQ(Real(Of(one)[drawDouble_X]), Real(Of(one)[drawOffset_X]) + width);
    Of(one)[x] = width * 0.5;
    PreDraw(one);
    EXPECT_EQ(Real(Of(one)[drawDoubleLength]), 0);
}

TEST_F(PlayerDrawing, TheDrawEventDrawsTheBodyThenTheFlashOrTheCarriedPartner) {
    PreDraw(one);
    PreDraw(two);
    // A flash draws a copy fogged in the flash colour at drawAlpha2.
    Of(one)[drawFlashes] = 1;
    Of(one)[drawAlpha2] = 1;
    Of(one)[drawColour] = 0xFF00FF;  // 0xBBGGRR: magenta
    int32_t s = Drawn([&] { On(one, drawEvent_Player); });
    EXPECT_EQ(Rgb(s, 45, 45), 0xFF00FFu);
    // Without it, a carried partner draws at the partner's position, or at
    // the position given.
    Of(one)[drawFlashes] = 0;
    Of(one)[drawOtherPlayer] = 1;
    Of(one)[drawOtherSprite] = Spr(kGreen);
    s = Drawn([&] { On(one, drawEvent_Player, undefined, undefined, 10, 80); });
    EXPECT_EQ(Rgb(s, 45, 45), Fill(kRed));
    EXPECT_EQ(Rgb(s, 15, 85), Fill(kGreen));
    EXPECT_EQ(Argb(s, 95, 45) >> 24, 0u);
}

TEST_F(PlayerDrawing, APlayerWithoutAPartnerPreDrawsAndDrawsAtItsOwnPlace) {
    Of(one)[otherPlayer] = -4;
    Of(batcher)[g_Room_WrapH] = 1;
    PreDraw(one);
    EXPECT_EQ(Real(Of(one)[drawOtherCharacter]), 0);
    EXPECT_EQ(Real(Of(one)[drawDouble_X2]), Real(Of(one)[drawOffset_X]) + Real(Of(one)[room_width]));
    int32_t s = Drawn([&] { On(one, drawEvent_Player); });
    EXPECT_EQ(Rgb(s, 45, 45), Fill(kRed));
}

TEST_F(PlayerDrawing, ARiddenMountDrawsItsLayersWithTheSecondRiderGreyedAtItsPosition) {
    // Layer L of the mount with its rider ([L][0]) and of the second rider
    // ([L][1]): own layers red, the top one (4) green; rider layers blue.
    Val layers = frame->Call(fn::array_create, 5, 0);
    for (int layer = 0; layer < 5; ++layer) {
        Val pair = frame->Call(fn::array_create, 2, 0);
        pair[0] = Spr(layer == 4 ? kGreen : kRed);
        pair[1] = Spr(kBlue);
        layers[layer] = pair;
    }
    Of(one)[state_MOUNT_ID] = Obj(a::kZiv);
    Of(one)[mountLayer] = layers;
    Of(one)[drawCanvas] = frame->Call(fn::array_create, 5, 0);
    Of(one)[drawEcho] = frame->Call(fn::array_create, 6, 0);
    Of(one)[drawIndex] = 0;
    Of(one)[doubleMount] = 1;
    Of(one)[drawOffset_X] = 10;
    Of(one)[drawOffset_Y] = 10;
    int32_t s = Drawn([&] { On(one, drawEvent_Player, undefined, undefined, 60, 10); });
    EXPECT_EQ(Rgb(s, 15, 15), Fill(kGreen));
    // The second rider's layers in grey 225: each channel times 225 / 255.
    const uint32_t rider = Rgb(s, 65, 15);
    for (int shift : {0, 8, 16}) {
        EXPECT_NEAR(double(rider >> shift & 0xFF), double(Fill(kBlue) >> shift & 0xFF) * 225 / 255, 1.5) << shift;
    }
    // Transformed, only layers 1 and 3 show (3 over 1), and no rider.
    layers[3][0] = Spr(kBlue);
    Of(one)[mountLayer] = layers;
    Of(one)[mountTransformation] = 1;
    Of(one)[bubbleSprite] = Spr(a::kSpriteEmpty);
    Of(one)[backBubble] = 0;
    Of(one)[frontBubble] = 0;
    Of(one)[coinFrame] = 0;
    s = Drawn([&] { On(one, drawEvent_Player, undefined, undefined, 60, 10, 100, 100); });
    EXPECT_EQ(Rgb(s, 15, 15), Fill(kBlue));
    EXPECT_EQ(Argb(s, 65, 15) >> 24, 0u);
}

// ---- enemies ----

TEST_F(DrawScripts, EnemiesDrawWhiteThroughTheirEventTintedByShadowTeamOrTheCallersSurface) {
    Val enemy = Shown(10, 10, kRed);
    Of(enemy)[image_blend] = 0x0000FF;  // red tint, 0xBBGGRR
    Of(enemy)[drawShader] = 0;
    Of(enemy)[cAll] = 0;
    global[g::enemy_ShadowTeam] = 0;
    int32_t s = Drawn([&] {
        On(enemy, drawEvent_Enemy);                     // white: the sprite's own colours
        On(enemy, draw_Enemy, 40, 10);                  // its blend
        Of(enemy)[drawShader] = 1;
        On(enemy, drawEvent_Enemy, 70, 10, undefined, undefined, undefined, undefined, 12345);  // tinted with cAll
    });
    const uint32_t fill = Fill(kRed);
    EXPECT_EQ(Rgb(s, 15, 15), fill);
    EXPECT_EQ(Rgb(s, 45, 15), fill & 0xFF0000);
    EXPECT_EQ(Rgb(s, 75, 15), 0u);
    EXPECT_EQ(Argb(s, 75, 15) >> 24, 0xFFu);
    Of(enemy)[drawShader] = 0;
    global[g::enemy_ShadowTeam] = 1;
    s = Drawn([&] { On(enemy, drawEvent_Enemy); });
    EXPECT_EQ(Argb(s, 15, 15), 0xFF000000u);
}

TEST_F(DrawScripts, AnEnemysAccessoriesDrawOverItsBodyForEachWholeSlot) {
    Val enemy = Shown(10, 10, kRed);
    global[g::enemy_ShadowTeam] = 0;
    Of(enemy)[baseObject] = Obj(kPlain);
    Of(enemy)[regionVariant] = 0;
    Of(enemy)[poseVariant] = 0;
    // spriteArray[region][layer][pose]: layer 1 green, layer 2 blue.
    Val poses1 = frame->Call(fn::array_create, 1, Spr(kGreen));
    Val poses2 = frame->Call(fn::array_create, 1, Spr(kBlue));
    Val region = frame->Call(fn::array_create, 3, 0);
    region[1] = poses1;
    region[2] = poses2;
    Of(enemy)[spriteArray] = frame->Call(fn::array_create, 1, region);
    Of(enemy)[accessoryVariants] = frame->Call(fn::array_create, 2, 1);
    Of(enemy)[accessoryVariants][1] = 2;
    struct Case {
        double accessories;
        uint32_t shown;
    };
    const Case cases[] = {{0, Fill(kRed)}, {1.9, Fill(kGreen)}, {2, Fill(kBlue)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accessories);
        Of(enemy)[accessories] = c.accessories;
        int32_t s = Drawn([&] { On(enemy, draw_Enemy); });
        EXPECT_EQ(Rgb(s, 15, 15), c.shown);
    }
    // A slot holding 0 is skipped.
    Of(enemy)[accessoryVariants][1] = 0;
    int32_t s = Drawn([&] { On(enemy, draw_Enemy); });
    EXPECT_EQ(Rgb(s, 15, 15), Fill(kGreen));
}

TEST_F(DrawScripts, AnEnemyBodyDrawsOncePerWrapCopyAndFlashesWhite) {
    Val body = Shown(10, 10, kRed);
    global[g::enemy_ShadowTeam] = 0;
    Of(body)[isInView] = 1;
    Of(body)[drawFlash] = 1;
    Of(body)[noFlash] = 0;
    Of(body)[drawDouble] = frame->Call(fn::array_create, 2, 1);
    Of(body)[drawDouble][1] = 2;
    Of(body)[drawDoubleLength] = 1;
    Of(body)[drawDouble_X] = 60;
    int32_t s = Drawn([&] { On(body, drawEvent_EnemyDeath); });
    EXPECT_EQ(Rgb(s, 15, 15), 0xFFFFFFu);
    EXPECT_EQ(Rgb(s, 65, 15), 0xFFFFFFu);
    Of(body)[noFlash] = 1;
    Of(body)[drawDouble][1] = 4;  // a kind that draws nothing
    s = Drawn([&] { On(body, drawEvent_EnemyDeath); });
    EXPECT_EQ(Rgb(s, 15, 15), Fill(kRed));
    EXPECT_EQ(Argb(s, 65, 15) >> 24, 0u);
}

// ---- button prompts ----

class Prompts : public DrawScripts {
protected:
    void SetUp() override {
        DrawScripts::SetUp();
        if (HasFatalFailure()) return;
        holder = Create(0, 0, kPlain);
        Of(holder)[canDrawText] = 1;
        On(holder, text_Variables);
        On(holder, binding_Variables);
        Of(holder)[bdLength] = 1;
        global[g::option_Controls_ControllerFont] = 1;
        global[g::fontParameters][1][1] = 8;
        global[g::keyWidth] = 16;
    }
    Val holder;
};

TEST_F(Prompts, AKeyCapWidensWithItsNameAndANumericLabelIsASymbol) {
    // A label is a key's name, or a number naming a frame of the symbol
    // sheet.
    struct Case {
        Val name;
        double keyWidth, keyScale, symbol;
    };
    const Case cases[] = {{"A"_s, 0, 1, -1}, {"SPACE"_s, 18, 3.15, -1}, {7, 0, 1, 7}};
    Swap description(inputs_GetDescription, drawtest_KeyName);
    for (const Case& c : cases) {
        g_keyName = &c.name;
        SCOPED_TRACE(c.symbol);
        On(holder, store_Binding, 50, 50, 0, 65, 0, 0, 1, 75);
        EXPECT_NEAR(Real(Of(holder)[bKeyWidth][0]), c.keyWidth, 1e-9);
        EXPECT_NEAR(Real(Of(holder)[bKeyScale][0]), c.keyScale, 1e-9);
        EXPECT_EQ(Real(Of(holder)[bSymbolFrame][0]), c.symbol);
        EXPECT_TRUE(Eq(Of(holder)[bDesign][0], Spr(a::kSpriteKeyCap)));
        g_keyName = nullptr;
    }
    // The symbol draws over the key cap; a slot past bdLength draws nothing.
    int32_t s = Drawn([&] {
        On(holder, draw_Binding, 10, 10, 0, undefined, 0);
        On(holder, draw_Binding, 60, 10, 1, undefined, 0);
    });
    EXPECT_EQ(Rgb(s, 14, 14), PlaceholderColour(a::kSpritePromptSymbols, 0));
    EXPECT_EQ(Argb(s, 65, 15) >> 24, 0u);
}

TEST_F(Prompts, AnUnboundSlotShowsTheEmptyDesign) {
    Swap description(inputs_GetDescription, drawtest_KeyName);
    Val name = ""_s;
    g_keyName = &name;
    On(holder, store_Binding, 50, 50, 0, 0, 0);
    g_keyName = nullptr;
    EXPECT_TRUE(Eq(Of(holder)[bDesign][0], Spr(a::kSpriteButtonPrompt)));
}

// ---- water, ice and warp surfaces ----

TEST_F(DrawScripts, WaterFillsItsRectangleOnItsSurfaceAndSkipsAPassWhoseSurfaceIsMissing) {
    Val water = Create(0, 0, kPlain);
    On(water, surface_Water);
    EXPECT_EQ(Real(Of(water)[resizeTileSurface]), -1);
    Of(water)[drawShader] = 0;
    Of(water)[waterSurface] = frame->Call(fn::surface_create, 340, 200);
    Of(water)[resizeSurface] = frame->Call(fn::surface_create, 340, 200);
    for (kwl::Var* v : {&vXb, &vYb, &fracVX, &fracVY, &lavaOffset, &tXr2, &tYripple, &rippleAlpha, &pW, &pH, &pIn,
                        &drawDistortionTime2}) {
        Of(water)[*v] = 0;
    }
    Of(water)[rippleWidth] = 1;
    Of(water)[rippleFill] = 0;
    Of(water)[tXr] = 20;
    Of(water)[tYwater] = 30;
    Of(water)[surfaceWidth] = 40;
    Of(water)[waterHeight] = 20;
    Of(water)[waterFill] = 0xFF0000;  // blue
    Of(water)[waterAlpha] = 1;
    Of(water)[waterOutline] = 0x00FF00;  // green
    Of(water)[waterOutlineAlpha] = 1;
    global[g::frame_Water_Ripple] = 0;
    int32_t s = Drawn([&] { On(water, draw_Water); }, 128, 128);
    // The fill in blue under a one-pixel green line, both the colours given.
    EXPECT_EQ(Argb(s, 40, 40), 0xFF0000FFu);
    EXPECT_EQ(Argb(s, 40, 30), 0xFF00FF00u);
    EXPECT_EQ(Argb(s, 40, 49), 0xFF0000FFu);
    EXPECT_EQ(Argb(s, 40, 50) >> 24, 0u);
    EXPECT_EQ(Argb(s, 60, 40) >> 24, 0u);  // past surfaceWidth
    EXPECT_NE(Argb(s, 59, 40) >> 24, 0u);
    Of(water)[lavaOffset] = 1;
    s = Drawn([&] { On(water, draw_Water); }, 128, 128);
    EXPECT_EQ(Argb(s, 59, 40) >> 24, 0u);  // a pixel narrower
    // Without the resize surface the water pass is skipped entirely.
    On(water, surface_Water, true);
    EXPECT_FALSE(IsTrue(frame->Call(fn::surface_exists, Of(water)[waterSurface])));
    Of(water)[waterSurface] = frame->Call(fn::surface_create, 340, 200);
    s = Drawn([&] { On(water, draw_Water); }, 128, 128);
    EXPECT_EQ(Argb(s, 40, 40) >> 24, 0u);
    On(water, surface_Water, true);
}

TEST_F(DrawScripts, TheIceMapClearsItsAlphaInsideTheMarginAndRestoresTheDrawState) {
    Val ice = Replayer({});
    Of(ice)[drawInstance] = -1;
    Of(ice)[iLength] = frame->Call(fn::array_create, 2, 0);
    Of(ice)[draw] = 1;
    Of(ice)[surface_Ice] = frame->Call(fn::surface_create, 340, 200);
    for (kwl::Var* v : {&uniform_Position, &uniform_Saturation1, &uniform_Brightness1, &uniform_Saturation0,
                        &uniform_Brightness0, &uniform_WaveX1, &uniform_WaveY1, &uniform_WaveX2, &uniform_WaveY2, &sX,
                        &sY, &floorVX_Offset, &floorVY_Offset, &aLength, &debug_Hitboxes, &baseAlpha, &halfBaseAlpha,
                        &quarterBaseAlpha}) {
        Of(ice)[*v] = 0;
    }
    for (kwl::Var* v : {&gloss1X1, &gloss1Y1, &gloss1X2, &gloss1Y2, &gloss2X1, &gloss2Y1, &gloss2X2, &gloss2Y2,
                        &gloss3X1, &gloss3Y1, &gloss3X2, &gloss3Y2, &gloss4X1, &gloss4Y1, &gloss4X2, &gloss4Y2}) {
        Of(ice)[*v] = 0;
    }
    for (kwl::Var* v : {&sIceBackground, &sIceBack, &sIceMiddle, &sIceFront}) Of(ice)[*v] = Spr(a::kSpriteIceFront);
    global[g::weather_BackgroundColour] = 0x00FF00;
    int32_t s = Drawn([&] { On(ice, draw_IceMap); });
    // The fill shows only in the 10-pixel margin; inside it the alpha clear
    // left the surface transparent.
    EXPECT_EQ(Argb(s, 5, 5) >> 24, 0xFFu);
    EXPECT_EQ(Argb(s, 50, 50) >> 24, 0u);
    EXPECT_TRUE(IsTrue(frame->Call(gpu_get_blendenable)));
    EXPECT_EQ(Real(frame->Call(gpu_get_blendmode)), 0);
    Val writes = frame->Call(gpu_get_colorwriteenable);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(IsTrue(writes[i])) << i;
    // Without its surface nothing is drawn.
    On(ice, clear_Surface_Ice);
    s = Drawn([&] { On(ice, draw_IceMap); });
    EXPECT_EQ(Argb(s, 5, 5) >> 24, 0u);
}

TEST_F(DrawScripts, AWarpShowsItsMaskPlainlyOrTheSpaceLayersInsideIt) {
    Val warp = Create(20, 20, kPlain);
    Of(warp)[sprite_index] = Spr(a::kBonusGateSprite);
    Of(warp)[image_speed] = 0;
    Of(warp)[image_alpha] = 0;  // the warp's own sprite out of the way
    Of(warp)[drawAlpha] = 1;
    global[g::drawBonus] = 1;
    global[g::option_Gameplay_Shaders] = 0;
    global[g::modifier_Chaos_SIZE_X] = 1;
    global[g::modifier_Chaos_SIZE_Y] = 1;
    Create(0, 0, a::oGUI_BehindTransition);
    for (auto hud : frame->With(Obj(a::oGUI_BehindTransition))) frame->self[background_Space_Frame] = 0;
    On(warp, predraw_Warp);
    EXPECT_TRUE(Eq(Of(warp)[maskSprite], Spr(a::kSpriteWarpMaskGate)));
    int32_t s = Drawn([&] { On(warp, drawEvent_Warp); });
    EXPECT_EQ(Rgb(s, 25, 25), PlaceholderColour(a::kSpriteWarpMaskGate, 0));
    // With the effect the nearest layer tiles over the whole mask, and the
    // target outside the mask keeps its colour.
    global[g::option_Gameplay_Shaders] = 1;
    On(warp, predraw_Warp);
    s = Drawn([&] { On(warp, drawEvent_Warp); });
    // The mask's 16-pixel box at 20 crosses the layers' cells at 32: both
    // cells it meets are drawn, to its corners (their borders at 31 and 32).
    for (int at : {20, 25, 30, 33, 35}) {
        EXPECT_EQ(Rgb(s, at, at), PlaceholderColour(a::kSpriteSpaceLayer4, 0)) << at;
    }
    EXPECT_EQ(Rgb(s, 60, 60), 0u);
    EXPECT_EQ(Rgb(s, 19, 19), 0u);
    EXPECT_EQ(Rgb(s, 36, 36), 0u);
    // A warp whose drawAlpha is false draws nothing.
    Of(warp)[drawAlpha] = 0;
    s = Drawn([&] { On(warp, drawEvent_Warp); });
    EXPECT_EQ(Argb(s, 25, 25) >> 24, 0u);
}

}  // namespace
