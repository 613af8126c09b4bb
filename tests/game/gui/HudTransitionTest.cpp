// The screen transition on the stand-in package: its phases frame by frame
// (cover, room change while covered, uncover, end), the slide and shape
// kinds, the soul-link hold with its animation and particles, the bonus
// title card's layers and title, and what its draw GUI event draws, read
// back from a surface.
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

}  // namespace
