// The screen transition on the stand-in package: its phases frame by frame
// (cover, room change while covered, uncover, end), the slide and shape
// kinds, the soul-link hold with its animation and particles, the bonus
// title card's layers and title, and what its draw GUI event draws, read
// back from a surface; beside it, the cloud-coin counter's icon and the
// camera's debug overlay, read back the same way.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/ScriptSwap.h"
#include "tests/game/StageDraw.h"

KWL_BUILTIN(room_goto);
KWL_BUILTIN(random_set_seed);

namespace {
// Rooms the stand-in warp was asked for.
std::vector<double>* g_warps = nullptr;
}  // namespace

// Stands in for the warp: records the room and goes there.
KWL_ROUTINE_NAMED(hudtest_WarpTo, "hudtest_WarpTo", 6) {
    if (g_warps != nullptr) g_warps->push_back(ToReal(arg(0)));
    Call(fn::room_goto, arg(0));
}
// Stands in for the music's pause and resume and the meeting sound.
KWL_ROUTINE_NAMED(hudtest_Nothing, "hudtest_Nothing", 3) {}

namespace {

constexpr int32_t kT = a::oGUI_ScreenTransition;

class Transition : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        g_warps = &warps;
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(WarpTo, hudtest_WarpTo));
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(music_Pause, hudtest_Nothing));
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(music_Resume, hudtest_Nothing));
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(sfx_Play, hudtest_Nothing));
        global[g::room_JustStarted] = 0;
        global[g::frameCount_Room] = 10;
        global[g::isSoulLinked] = 0;
        global[g::mode_Solo] = 0;
        global[g::mode_Minigame] = 0;
    }
    void TearDown() override {
        g_warps = nullptr;
        swaps.clear();
        StageDraw::TearDown();
    }
    // A transition made by the game's own creator.
    template <class... A>
    Val Make(A&&... args) {
        return frame->Call(screenTransition, std::forward<A>(args)...);
    }
    // A whole frame, with the room change it asked for made.
    void Frame() {
        Step();
        MainLoop_HandleRoomChange();
    }
    double R(const Val& inst, kwl::Var& v) { return Real(Of(inst)[v]); }
    bool Exists() { return IsTrue(frame->Call(fn::instance_exists, Obj(kT))); }
    Val The() { return frame->Call(fn::instance_find, Obj(kT), 0); }
    // The instance's draw GUI event on a 320 x 180 surface cleared to
    // transparent black.
    int32_t DrawGui(const Val& inst) { return DrawnOn(inst, 8, 64, 320, 180, SURFACE_RGBA8UNORM, 0); }
    uint32_t Argb(int32_t s, int px, int py) {
        const uint32_t p = uint32_t(ToReal(frame->Call(surface_getpixel_ext, kwl::Frame::AssetRef(REF_SURFACE, s), px, py)));
        return (p & 0xFF000000u) | (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
    }
    std::vector<double> warps;
    // Made once the package's names are resolved.
    std::vector<std::unique_ptr<gametest::ScriptSwap>> swaps;
};

// ---- phases ----

TEST_F(Transition, AFadeCoversChangesTheRoomWhileCoveredAndUncoversFrameByFrame) {
    // 10 frames in and out (8 counting frames each), a pause of 3.
    Val t = Make(10, 10, 3);
    Of(t)[warp] = a::s2;
    struct Seen {
        double phase, alpha;
        int32_t room;
    };
    std::vector<Seen> seen;
    for (int n = 0; n < 40 && Exists(); ++n) {
        Frame();
        if (!Exists()) break;
        Val now = The();
        seen.push_back({R(now, isActive), R(now, drawAlpha), CurrentRoom->index});
        global[g::room_JustStarted] = 0;  // the stage manager's part at a room's first frame
    }
    std::string trace;
    for (const Seen& one : seen) trace += std::to_string(one.phase) + "/" + std::to_string(one.alpha) + "/" + std::to_string(one.room) + " ";
    ASSERT_FALSE(Exists()) << trace << " warps " << warps.size() << " just " << Real(global[g::room_JustStarted]) << " pause " << R(The(), transitionPause) << " tInit " << R(The(), tInit) << " warp " << R(The(), warp) << " count " << R(The(), warpCount) << " isActive " << R(The(), isActive) << " soul " << R(The(), animation_SoulLink);
    ASSERT_GE(seen.size(), 20u);
    // In: the preparation frame, then the alpha rises by 1/7 a frame to 1.
    EXPECT_EQ(seen[0].phase, 0);
    EXPECT_DOUBLE_EQ(seen[0].alpha, 0);
    EXPECT_NEAR(seen[1].alpha, 1.0 / 7, 1e-9);
    EXPECT_NEAR(seen[7].alpha, 1, 1e-9);
    EXPECT_EQ(seen[7].phase, 0);
    EXPECT_EQ(seen[8].phase, 0.5);  // the eighth counting frame ends the in phase
    EXPECT_EQ(seen[8].room, a::s1);
    // Pause: the first frame asks for the room; the next runs in the new one.
    EXPECT_EQ(seen[9].phase, 0.5);
    EXPECT_EQ(seen[9].room, a::s2);
    EXPECT_EQ(warps, (std::vector<double>{a::s2}));
    size_t out = 0;
    while (out < seen.size() && seen[out].phase != 1) ++out;
    ASSERT_LT(out, seen.size());
    for (size_t n = 8; n < out; ++n) EXPECT_DOUBLE_EQ(seen[n].alpha, 1) << n;  // covered all through the pause
    // Out: the preparation frame at full cover, then down by 1/8 a frame;
    // the frame whose count reaches 0 ends the transition.
    EXPECT_DOUBLE_EQ(seen[out + 1].alpha, 1);
    EXPECT_NEAR(seen[out + 2].alpha, 7.0 / 8, 1e-9);
    EXPECT_EQ(seen.size(), out + 1 + 8);
    EXPECT_EQ(warps.size(), 1u);
}

TEST_F(Transition, SlidesStartOffScreenAndTheShapeShrinksToNothing) {
    // A horizontal slide of half speed: starts 170 to the left, 27 steps of
    // 170/27 in the 28 frames of the in phase end one step beyond the centre.
    Val t = Make(30, 30, 9999, undefined, undefined, 0, 0, 1, 1, 0.5, 0.5);
    Step();
    EXPECT_DOUBLE_EQ(R(t, progressX), -170);
    EXPECT_DOUBLE_EQ(R(t, drawOffset_X), -10);
    Step(28);
    EXPECT_EQ(R(t, isActive), 0.5);
    EXPECT_NEAR(R(t, progressX), 170.0 / 27, 1e-9);
    EXPECT_NEAR(R(t, drawOffset_X), 160 + 170.0 / 27, 1e-9);
    // A pause of 9999 never counts down.
    Step(50);
    EXPECT_EQ(R(t, isActive), 0.5);

    // The shape kind: from 18 it shrinks by 1.3 a frame and snaps to 0
    // under 0.1; the mask's surface is made and centred on the target.
    Val player = Player(100, 60, 0);
    Of(player)[act_Confirm_Hold] = 0;
    Of(player)[onMovingPlatform] = 0;
    t = Make(30, 30, 6, undefined, undefined, 0, 0, 6, 6);
    Step();
    EXPECT_EQ(R(t, image_xscale), 18);
    Step();
    EXPECT_NEAR(R(t, image_xscale), 18 / 1.3, 1e-5);
    EXPECT_EQ(R(t, tShapeMask), 1);
    EXPECT_TRUE(IsTrue(frame->Call(fn::surface_exists, Of(t)[mask_surface])));
    EXPECT_EQ(R(t, drawOffset_X), 100);
    EXPECT_EQ(R(t, drawOffset_Y), 50);
    Step(26);
    EXPECT_EQ(R(t, image_xscale), 0);
    EXPECT_EQ(R(t, image_yscale), 0);
}

// ---- soul link ----

TEST_F(Transition, ALinkedPairHoldsThePauseUntilTheHeartHasFlownToTheHud) {
    global[g::isSoulLinked] = 1;
    global[g::isBonus] = 0;
    global[g::mothMode][0] = 0;
    global[g::SoulLinkTransition] = 0;
    global[g::gameplay_Player_BothAlive] = 1;
    frame->Call(fn::random_set_seed, 7);
    Val t = Make(4, 4, 1);
    int stageSeen[7] = {};
    bool framesHeld = true;
    int n = 0;
    for (; n < 2000 && Real(Of(t)[isActive]) != 1; ++n) {
        Step();
        const double s = R(t, animation_SoulLink);
        if (s >= 1 && s <= 6) stageSeen[int(s)] += 1;
        if (s >= 1 && s < 9999 && Real(global[g::frameCount_Room]) != 0) framesHeld = false;
    }
    ASSERT_EQ(R(t, isActive), 1) << "still held at stage " << R(t, animation_SoulLink);
    for (int s = 1; s <= 6; ++s) EXPECT_GT(stageSeen[s], 0) << "stage " << s;
    EXPECT_TRUE(framesHeld);
    EXPECT_EQ(R(t, animation_SoulLink), 9999);
    EXPECT_TRUE(IsTrue(global[g::SoulLinkTransition]));
    EXPECT_EQ(Real(global[g::frameCount_Room]), -1);
    // The heart sits at its HUD place, and the stage manager beats on from
    // its frame.
    EXPECT_EQ(Real(Of(t)[animation_SoulLinkX][0]), 309);
    EXPECT_EQ(Real(Of(t)[animation_SoulLinkY][0]), 172);
    // Stage 3 lasts at least 60 frames.
    EXPECT_GE(stageSeen[3], 60);
}

TEST_F(Transition, ParticlesMoveOnlyWhileLiveAndCountTheFinished) {
    Val t = Make();
    frame->Call(fn::random_set_seed, 3);
    Of(t)[animation_SoulLinkParticles] = 3;
    Of(t)[animation_SoulLinkParticleFrames] = 4;
    for (int k = 0; k < 3; ++k) Of(t).Call(createParticles, k);
    Of(t).Call(createParticles, 1, 1);
    Of(t)[animation_SoulLinkParticle][1][1] = 2;  // frame 2 of 4
    for (int k = 0; k < 3; ++k) {
        const double vx = Real(Of(t)[animation_SoulLinkParticle][k][4]);
        const double vy = Real(Of(t)[animation_SoulLinkParticle][k][5]);
        EXPECT_GE(std::abs(vx), 0.5) << k;
        EXPECT_GE(std::abs(vy), 0.5) << k;
        EXPECT_EQ(Real(Of(t)[animation_SoulLinkParticle][k][2]), 160);
    }
    const double vx = Real(Of(t)[animation_SoulLinkParticle][1][4]);
    // 16/60 a step carries frame 2 to 4 in 8 steps; the eighth still moves,
    // and only the call after it counts the particle.
    std::vector<double> counts;
    for (int n = 0; n < 9; ++n) counts.push_back(Real(Of(t).Call(moveParticles)));
    EXPECT_EQ(counts, (std::vector<double>{2, 2, 2, 2, 2, 2, 2, 2, 3}));
    EXPECT_NEAR(Real(Of(t)[animation_SoulLinkParticle][1][2]), 160 + 8 * vx, 1e-9);
    EXPECT_EQ(Real(Of(t)[animation_SoulLinkParticle][0][2]), 160);  // never live: never moved
}

// ---- bonus title card ----

TEST_F(Transition, TheBonusCardWrapsItsLayersAndPlacesItsTitle) {
    struct Case {
        double viewX;
        bool speedrunGame, speedrunStage;
        double tY;
    };
    for (Case c : {Case{0, true, true, 145}, Case{90, true, false, 155}}) {
        SetView(c.viewX, 0);
        global[g::option_Gameplay_Speedrun_Game] = c.speedrunGame;
        global[g::option_Gameplay_Speedrun_Stage] = c.speedrunStage;
        global[g::Bonus_Condition] = 0;
        Val t = Make(30, 30, 6, undefined, undefined, 0, 0, 4, 4);
        Step(2);
        ASSERT_EQ(R(t, tBonusMask), 4);
        // Layer 0 moves at -0.8 of the view, wrapped into its 16-pixel tile.
        const double expect0 = c.viewX == 0 ? 0 : 8;  // -72 wraps to 8
        EXPECT_DOUBLE_EQ(Real(Of(t)[mX][0]), expect0);
        EXPECT_DOUBLE_EQ(Real(Of(t)[mX][3]), c.viewX == 0 ? 0 : 14);  // -18 wraps to 14
        EXPECT_EQ(R(t, tY), c.tY);
        // No condition: the bare title and the card left as it was.
        EXPECT_EQ(std::string(Value_GetText(Val(Of(t)[tText]).get())), "!");
        EXPECT_EQ(Value_RefIndex(Val(Of(t)[card]).get()), a::kSpriteBonusCardNone);
    }
    // A coins condition drifts its pieces and shows its card.
    global[g::Bonus_Condition] = Obj(a::kBonusCondition_Coins);
    Val t = Make(30, 30, 6, undefined, undefined, 0, 0, 4, 4);
    Step(3);
    EXPECT_EQ(Value_RefIndex(Val(Of(t)[card]).get()), a::kSpriteBonusCardCoins);
    EXPECT_NEAR(Real(Of(t)[layerX][1]), 160 + 3 * 0.02, 1e-9);  // one drift an end step
    EXPECT_NEAR(Real(Of(t)[layerY][1]), 80 - 3 * 0.01, 1e-9);
}

// A card layer whose tile has no size keeps its offset unwrapped, and the
// other layers wrap as before.
TEST_F(Transition, ACardLayerWithoutATileSizeIsLeftUnwrapped) {
    SetView(90, 50);
    global[g::Bonus_Condition] = 0;
    Val t = Make(30, 30, 6, undefined, undefined, 0, 0, 4, 4);
    Of(t)[sW][1] = 0;
    Of(t)[sH][2] = 0;
    Step(2);
    ASSERT_EQ(R(t, tBonusMask), 4);
    EXPECT_DOUBLE_EQ(Real(Of(t)[mX][1]), 90 * 0.4 - 90);  // -54, as computed
    EXPECT_DOUBLE_EQ(Real(Of(t)[mY][2]), 50 * 0.6 - 50);  // -20
    // The other axis of each wraps into its tile.
    auto wrapped = [](double v, double size) {
        while (v < 0) v += size;
        return v;
    };
    ASSERT_GT(Real(Of(t)[sH][1]), 0);
    ASSERT_GT(Real(Of(t)[sW][2]), 0);
    EXPECT_DOUBLE_EQ(Real(Of(t)[mY][1]), wrapped(50 * 0.4 - 50, Real(Of(t)[sH][1])));
    EXPECT_DOUBLE_EQ(Real(Of(t)[mX][2]), wrapped(90 * 0.6 - 90, Real(Of(t)[sW][2])));
}

// ---- drawing ----

TEST_F(Transition, ThePictureAndTheHeartDrawWhereTheirStateSays) {
    const uint32_t fill = PlaceholderColour(a::kSpriteTransitionRetry, 0) | 0xFF000000u;
    Val t = Make();
    // Plain: the sprite at the drawing position with the drawing alpha.
    Of(t)[drawOffset_X] = 100;
    Of(t)[drawOffset_Y] = 50;
    Of(t)[drawAlpha] = 1;
    int32_t s = DrawGui(t);
    EXPECT_EQ(Argb(s, 104, 54), fill);
    EXPECT_EQ(Argb(s, 98, 54) >> 24, 0u);
    // Transparent at alpha 0.
    Of(t)[drawAlpha] = 0;
    s = DrawGui(t);
    EXPECT_EQ(Argb(s, 104, 54) >> 24, 0u);

    // Shape mask at scale 0: black all over, no window.
    Of(t)[drawAlpha] = 1;
    Of(t)[tShapeMask] = 1;
    Of(t)[image_xscale] = 0;
    Of(t)[image_yscale] = 0;
    Of(t)[mask_surface] = frame->Call(fn::surface_create, 320, 180);
    s = DrawGui(t);
    EXPECT_EQ(Argb(s, 104, 54), 0xFF000000u);
    EXPECT_EQ(Argb(s, 5, 170), 0xFF000000u);
    // At scale 1 the sprite cuts a window.
    Of(t)[image_xscale] = 1;
    Of(t)[image_yscale] = 1;
    s = DrawGui(t);
    EXPECT_EQ(Argb(s, 104, 54) >> 24, 0u);
    EXPECT_EQ(Argb(s, 5, 170), 0xFF000000u);

    // The finished soul link: only the heart, at its HUD place.
    Of(t)[tShapeMask] = 0;
    Of(t)[drawAlpha] = 0;
    Of(t)[animation_SoulLink] = 9999;
    Of(t)[animation_SoulLinkX][0] = 300;
    Of(t)[animation_SoulLinkY][0] = 160;
    Of(t)[animation_SoulLinkAlpha] = 0;
    s = DrawGui(t);
    EXPECT_EQ(Argb(s, 304, 164), PlaceholderColour(a::kSpriteSoulLinkHeartFull, 0) | 0xFF000000u);
    Of(t)[animation_SoulLinkAlpha] = 1;
    s = DrawGui(t);
    EXPECT_EQ(Argb(s, 304, 164), PlaceholderColour(a::kSpriteSoulLinkHeartBack, 0) | 0xFF000000u);
    EXPECT_EQ(Argb(s, 80, 90) >> 24, 0u);  // no characters
}

// The bonus card's pieces inside a shape that covers the whole screen: in
// solo play the pieces of the partner who is not there are left out, with
// both players every piece is drawn. Each entry is read back where the last
// piece drawn at it should show.
TEST_F(Transition, TheBonusCardLeavesOutTheAbsentPlayersPiecesInSoloPlay) {
    // The pieces as (frame, entry, left out when soloMode is this; -1 never).
    struct Piece {
        int frame, entry, leftOutFor;
    };
    struct Card {
        int32_t condition, sprite;
        std::vector<Piece> pieces;
    };
    const Card cards[] = {
        {a::kBonusCondition_Coins, a::kSpriteBonusCardCoins,
         {{5, 5, -1}, {6, 6, -1}, {0, 0, 1}, {1, 1, 0}, {2, 2, -1}, {3, 3, -1}, {4, 4, -1}}},
        {a::kBonusCondition_Enemies, a::kSpriteBonusCardEnemies,
         {{4, 0, 1}, {3, 2, -1}, {1, 4, 0}, {2, 1, -1}, {0, 3, 1}, {5, 5, -1}}},
        {a::kBonusCondition_Default, a::kSpriteBonusCardGoal, {{3, 2, -1}, {1, 0, 1}, {2, 1, 0}, {0, 0, 1}}},
        {a::kBonusCondition_Puzzle, a::kSpriteBonusCardPuzzle, {{3, 3, -1}, {2, 2, -1}, {1, 1, 0}, {0, 0, 1}}},
    };
    Val t = Make();
    Of(t)[tShapeMask] = 0;
    Of(t)[tBonusMask] = 4;
    Of(t)[animation_SoulLink] = 0;
    // The shape: the one-pixel brush stretched over the screen.
    Of(t)[drawSprite] = Spr(a::sPixel);
    Of(t)[drawIndex] = 0;
    Of(t)[image_xscale] = 320;
    Of(t)[image_yscale] = 180;
    Of(t)[image_angle] = 0;
    Of(t)[image_blend] = 0xFFFFFF;
    Of(t)[drawAlpha] = 1;
    for (kwl::Var* v : {&drawOffset_X, &drawOffset_Y, &xx1, &xx2, &yy1, &yy2, &bsf}) Of(t)[*v] = 0;
    for (int k = 3; k >= 0; --k) {
        Of(t)[mX][k] = 0;
        Of(t)[mY][k] = 0;
    }
    for (int e = 6; e >= 0; --e) {
        Of(t)[layerX][e] = 20 + 40 * e;
        Of(t)[layerY][e] = 100;
    }
    for (const Card& card : cards) {
        Of(t)[bonusType] = Obj(card.condition);
        Of(t)[names::card] = Spr(card.sprite);
        // The stand-in's frames repeat past its last one.
        const int frames = int(Real(frame->Call(fn::sprite_get_number, Spr(card.sprite))));
        ASSERT_GT(frames, 0);
        for (int solo : {-1, 0, 1}) {
            Of(t)[soloMode] = solo;
            const int32_t s = DrawGui(t);
            for (int e = 0; e < 7; ++e) {
                int shown = -1;
                for (const Piece& p : card.pieces) {
                    if (p.entry == e && (p.leftOutFor < 0 || p.leftOutFor != solo)) shown = p.frame;
                }
                const bool used =
                    std::any_of(card.pieces.begin(), card.pieces.end(), [&](const Piece& p) { return p.entry == e; });
                if (!used) continue;
                const uint32_t seen = Argb(s, 20 + 40 * e + 3, 103);
                if (shown >= 0) {
                    EXPECT_EQ(seen, PlaceholderColour(card.sprite, shown % frames) | 0xFF000000u)
                        << "card " << card.condition << " solo " << solo << " entry " << e;
                } else {
                    for (int f = 0; f < frames; ++f) {
                        EXPECT_NE(seen, PlaceholderColour(card.sprite, f) | 0xFF000000u)
                            << "card " << card.condition << " solo " << solo << " entry " << e << " frame " << f;
                    }
                }
            }
        }
    }
}

// The counter's cloud-coin icon: the icon sprite at the coins' shared
// animation frame, where the counter's step put it.
TEST_F(Transition, TheCloudCoinIconDrawsAtItsPlaceInTheCoinsFrame) {
    Val counter = frame->Call(fn::instance_create_depth, 0, 0, 0, Obj(a::oEvent_s44_CloudCoinsToPlatforms));
    Of(counter)[coin_Cloud_IconX] = 200;
    Of(counter)[coin_Cloud_IconY] = 40;
    const int frames = int(Real(frame->Call(fn::sprite_get_number, Spr(a::kSpriteCloudCoinCounter))));
    ASSERT_GT(frames, 0);
    for (int f : {0, frames - 1}) {
        global[g::frame_Coin] = f;
        const int32_t s = DrawGui(counter);
        EXPECT_EQ(Argb(s, 203, 43), PlaceholderColour(a::kSpriteCloudCoinCounter, f) | 0xFF000000u) << f;
        EXPECT_EQ(Argb(s, 197, 43) >> 24, 0u);
        EXPECT_EQ(Argb(s, 203, 37) >> 24, 0u);
    }
}

// The camera's draw end with its own event.
class CameraOverlay : public Transition {
protected:
    game::PackageOptions Options() override {
        game::PackageOptions options = gametest::BarePlayers();
        options.standIns.erase("kwl_Object_oCamera_Draw_73");
        return options;
    }
};

// The debug overlay in room pixels, the view at (320, 180): the collision
// setting's faint column from x - 15 to x + 14 around the focus; the camera
// setting's outer rectangle a view outside the game view and the inner one a
// pixel inside its edges, each in its colour. The settings work apart.
TEST_F(CameraOverlay, TheDebugSettingsOutlineTheFocusColumnAndTheViews) {
    SetView(320, 180);
    Val cam = Create(480, 270, a::oCamera);
    const uint32_t outer = 0xFF91EEF0u, inner = 0xFFF6DD7Au;
    struct Case {
        double collision, camera;
    };
    for (Case c : {Case{1, 1}, Case{1, 0}, Case{0, 1}}) {
        global[g::option_Debug_Collision] = c.collision;
        global[g::option_Debug_Camera] = c.camera;
        const int32_t s = DrawnOn(cam, 8, 73, 962, 542, SURFACE_RGBA8UNORM, 0);
        const std::string name =
            "collision " + std::to_string(int(c.collision)) + " camera " + std::to_string(int(c.camera));
        // The column: two lines at quarter alpha, 300 above and below the focus.
        for (int cx : {465, 494}) {
            EXPECT_EQ(Argb(s, cx, 100) >> 24 != 0, c.collision != 0) << name << " column at " << cx;
        }
        EXPECT_EQ(Argb(s, 466, 100) >> 24, 0u) << name;
        EXPECT_EQ(Argb(s, 480, 100) >> 24, 0u) << name;
        // Outer: top row 0 and bottom row 540 across columns 0 to 959, left
        // column 0 and right column 960 down rows 0 to 539. Inner: rows 181
        // and 359 over columns 321 to 638, columns 321 and 639 over rows 181
        // to 358. Nothing past them or inside.
        struct Pixel {
            int px, py;
            uint32_t colour;
        };
        const Pixel pixels[] = {
            {10, 0, outer},    {959, 0, outer},   {10, 540, outer},  {0, 300, outer},  {960, 539, outer},
            {961, 300, 0},     {321, 181, inner}, {638, 181, inner}, {400, 359, inner}, {321, 300, inner},
            {639, 358, inner}, {320, 180, 0},     {400, 250, 0},
        };
        for (const Pixel& p : pixels) {
            EXPECT_EQ(Argb(s, p.px, p.py), c.camera ? p.colour : 0u) << name << " at " << p.px << ", " << p.py;
        }
    }
}

}  // namespace
