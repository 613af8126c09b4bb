// What the drawing scripts put on screen in play, the frames drawn for real
// and read back: the charged spin's smear over the player, the charged
// leap's flashes in its minigame, the layers of a mount a player jumps onto
// and the canvas of a curled Hue, the pip ship's effects in stage 14's sky,
// the checkpoint's star as the player runs through the flag, and the scenery
// replayed into stage 23's ice surface.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/DrawnFrames.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;
using drawtest::Shown;

constexpr int kRight = 39;
constexpr int kAttack = 90;  // Z
constexpr int kJump = 32;    // Space

// The one game's stages, entered afresh.
class DrawPlay : public drawtest::DrawnFrames<gametest::StagePlay> {
protected:
    void TearDown() override {
        IO_OnKeyUp(kAttack, 0);
        StagePlay::TearDown();
        // A minigame's mode holds until the arcade hub ends it: the next case
        // plays the stages as they are outside the minigames.
        if (ToReal(F().global[g::mode_Minigame]) != 0 && G().Enter(game::assets::m0)) {
            Until([&] { return ToReal(F().global[g::mode_Minigame]) == 0; }, 30);
        }
    }
    std::string Where() { return PlayAt(m_errors); }
};

// The attack button held on the floor charges the spin: the spin's smear
// layer shows over the player, in the smear sprite of the player's
// character, for as long as the spin holds.
TEST_F(DrawPlay, TheChargedSpinDrawsItsSmearOverThePlayer) {
    EnterAfreshOnFoot(a::s3);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, 120)) << Where();
    {
        const Shown before = DrawnFrame();
        ASSERT_FALSE(before.pixels.empty()) << "no frame was read back";
        EXPECT_EQ(Of(drawSmear), 0) << "a smear before any spin" << Where();
    }
    Down(kAttack);
    ASSERT_TRUE(Until([&] { return Of(hold_Attack_Charge) == 9999; }, 90)) << "the spin never charged" << Where();
    G().Frames(2);
    const Shown spin = DrawnFrame();
    ASSERT_EQ(Of(drawSmear), 1) << "the charged spin draws no smear" << Where();
    const Val smear = F().Of(P())[drawSmearSprite];
    ASSERT_FALSE(Eq(smear, kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteEmpty))) << "the smear has no sprite";
    // The smear layer goes over the body, at the player's frame.
    const int shown = spin.Count(Colour(smear, Of(image_index)), Of(bbox_left) - 8, Of(bbox_top) - 8, Of(bbox_right) + 8,
                                 Of(bbox_bottom) + 8);
    EXPECT_GT(shown, 0) << "the smear does not show over the player" << Where();
    Up(kAttack);
    EXPECT_EQ(G().Errors(m_errors), "");
}


// The charged-leap minigame (s91), entered from the arcade hub: jump held on
// the floor charges the leap, and past the first quarter second of charge
// the player flashes, a white copy over the body two frames in four, fading
// in as the charge grows. The body shows paler on a flashing frame than
// before the charge.
TEST_F(DrawPlay, TheChargedLeapFlashesThePlayerWhileItCharges) {
    // On foot, as the title sets the players down.
    ASSERT_TRUE(G().Enter(a::sTitle));
    G().Frames(5);
    ASSERT_TRUE(G().Enter(a::m0)) << "the hub was not entered";
    ASSERT_TRUE(Until([&] { return ToReal(F().global[g::mode_Minigame]) == 0; }, 30)) << "the hub kept its minigame";
    ASSERT_TRUE(G().Enter(a::s91));
    ASSERT_TRUE(Until([&] { return G().Room() == a::s91 && ToReal(F().global[g::mode_Minigame]) == 1; }, 30))
        << "s91 is not the charged-leap minigame";
    ASSERT_TRUE(Until([&] { return !IsTrue(F().global[g::timer_Stop]) && OnGround(); }, 400)) << "the intro never ended";
    const auto middle = [&](const Shown& shown) {
        return shown.At((Of(bbox_left) + Of(bbox_right)) / 2, (Of(bbox_top) + Of(bbox_bottom)) / 2);
    };
    {
        const Shown before = DrawnFrame();
        ASSERT_FALSE(before.pixels.empty()) << "no frame was read back";
        EXPECT_FALSE(IsTrue(F().Of(P())[drawFlashes])) << "a flash before any charge" << Where();
    }
    Down(kJump);
    ASSERT_TRUE(Until([&] { return Of(substate_COYOTETIME) > 25; }, 40)) << "the jump held did not charge" << Where();
    // The crouched body on the frames between the flashes, and on a flash.
    uint32_t plain = 0, flash = 0;
    bool flashed = false, between = false;
    for (int n = 0; n < 8; ++n) {
        const Shown shown = DrawnFrame();
        if (IsTrue(F().Of(P())[drawFlashes])) {
            flashed = true;
            flash = middle(shown);
            EXPECT_GT(Of(drawAlpha2), 0) << Where();
        } else {
            between = true;
            plain = middle(shown);
        }
    }
    ASSERT_TRUE(between) << "the charge flashes on every frame" << Where();
    // Every channel of the body moves toward white on a flash.
    bool paler = flash != plain;
    for (int c = 0; c < 24; c += 8) paler = paler && (flash >> c & 0xFF) >= (plain >> c & 0xFF);
    Up(kJump);
    EXPECT_TRUE(flashed) << "the charge never flashed the player" << Where();
    EXPECT_TRUE(paler) << "the flash does not show over the body" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 20's Rivaza stands on the floor ahead of the start: jumped onto, it
// carries the player, and the drawn frame shows the ridden mount's layers at
// the player's place, each over the one before, the front layer on top.
TEST_F(DrawPlay, AMountWalkedOntoIsDrawnInItsLayers) {
    EnterAfreshOnFoot(a::s20);
    if (HasFatalFailure()) return;
    Down(kJump);
    G().Frames(12);
    Up(kJump);
    Down(kRight);
    const bool riding = Until([&] { return Eq(F().Of(P())[state_MOUNT_ID], Obj(a::kRivaza)); }, 120);
    Up(kRight);
    ASSERT_TRUE(riding) << "no walk gets on the mount" << Where();
    ASSERT_TRUE(Until([&] { return OnGround(); }, 120)) << Where();
    EXPECT_EQ(Of(mountTransformation), 0) << "a mount got on is no transformation";
    Val layers = F().Of(P())[mountLayer];
    ASSERT_FALSE(Eq(layers, -1)) << "the ridden mount has no layers";
    // The mount's own five layers, back to front, at the player's frame:
    // the front one shows over the player, every one behind it is covered.
    // The stage's weather drifts flakes in front of everything, at places
    // the game's random numbers choose (so they differ with whatever ran
    // before): the frame judged is the one of a few drawn frames where the
    // front layer shows most, one no flake crosses the player's box.
    Shown shown;
    double frame = 0, x1 = 0, y1 = 0;
    int shownFront = -1;
    // The frames are judged only while the player still rides the mount
    // with its layers: the charging mount may run on and put it off.
    const auto rides = [&] {
        return Eq(F().Of(P())[state_MOUNT_ID], Obj(a::kRivaza)) &&
               IsTrue(F().Call(fn::is_array, F().Of(P())[mountLayer])) &&
               ToReal(F().Call(fn::array_length, F().Of(P())[mountLayer])) >= 5;
    };
    for (int n = 0; n < 30 && shownFront <= 100 && rides(); ++n) {
        Shown drawn = DrawnFrame();
        ASSERT_FALSE(drawn.pixels.empty()) << "no frame was read back";
        if (!rides()) break;
        Val now = F().Of(P())[mountLayer];
        const double f = Of(image_index), bx = Of(drawOffset_X) + 2, by = Of(drawOffset_Y) + 2;
        const int count = drawn.Count(Colour(now[4.0][0.0], f), bx, by, bx + 11, by + 11);
        if (count <= shownFront) continue;
        shownFront = count;
        shown = std::move(drawn);
        layers = now;
        frame = f;
        x1 = bx;
        y1 = by;
    }
    const double x2 = x1 + 11, y2 = y1 + 11;
    const uint32_t front = Colour(layers[4.0][0.0], frame);
    EXPECT_GT(shownFront, 100) << "the front layer does not show over the player" << Where();
    int behind = 0;
    for (double k = 0; k < 4; k += 1) {
        const uint32_t colour = Colour(layers[k][0.0], frame);
        if (colour == front) continue;
        behind += 1;
        EXPECT_EQ(shown.Count(colour, x1, y1, x2, y2), 0) << "layer " << k << " shows through the front one" << Where();
    }
    EXPECT_GT(behind, 0) << "every layer has the front one's look";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 37's secret exit: the Hue let out of the statue past the start,
// jumped onto and ridden, curls up on the tag-team button. While it is held
// curled the ridden mount's draw adds the canvas layers between its own, the
// rider's pair chosen by whether it ducks and whether both characters play
// (the stand-in's front layers, as large as the canvas, cover it on screen).
TEST_F(DrawPlay, TheCurledHueIsDrawnWithItsCanvasLayers) {
    constexpr int kTagTeam = 67;  // C
    RideStage37sHue();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return OnGround() && TakesInput(); }, 90)) << Where();
    ASSERT_EQ(Of(mountTransformation), 0);
    Down(kTagTeam);
    const bool curled = Until([&] { return Of(substate_GROUNDPOUND_LANDING) == 2; }, 30);
    ASSERT_TRUE(curled) << "the Hue never curled up" << Where();
    G().Frames(2);
    const Shown shown = DrawnFrame();
    Up(kTagTeam);
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    Val canvas = F().Of(P())[drawCanvas];
    EXPECT_TRUE(IsTrue(canvas[0.0])) << "the curl draws no canvas" << Where();
    const bool both = IsTrue(F().global[g::gameplay_Player_BothAlive]);
    const int32_t rider = IsTrue(F().Of(P())[isDuck]) ? a::kSpriteCanvasC : a::kSpriteCanvasD;
    const int32_t partner = !both ? a::kSpriteEmpty : rider == a::kSpriteCanvasC ? a::kSpriteCanvasD : a::kSpriteCanvasC;
    EXPECT_TRUE(Eq(canvas[1.0], kwl::Frame::AssetRef(REF_SPRITE, a::kCanvasSprite)));
    EXPECT_TRUE(Eq(canvas[2.0], kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteCanvasB)));
    EXPECT_TRUE(Eq(canvas[3.0], kwl::Frame::AssetRef(REF_SPRITE, rider))) << "not the rider's canvas";
    EXPECT_TRUE(Eq(canvas[4.0], kwl::Frame::AssetRef(REF_SPRITE, partner))) << "not the partner's canvas";
    EXPECT_GE(Of(canvasFrame), 0) << "no canvas frame was chosen";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 14's sky holds the pip ship over the start. After each loop of its
// animation it may show its effect, behind the ship or in front of it; the
// drawn frames show the effect in front, tinting the ship where it lies, and
// the ship plain where none is shown.
TEST_F(DrawPlay, ThePipShipShowsItsEffectInStage14sSky) {
    EnterAfreshOnFoot(a::s14);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oBackground_4_PipShip)) << "stage 14 holds no pip ship";
    const Val ship = First(a::oBackground_4_PipShip);
    const uint32_t draws = Runs("kwl_Object_oBackground_4_PipShip_Draw_0");
    // Frames drawn until the ship has shown no effect, the effect behind it
    // and the effect in front of it straight over it; the pixel at the
    // ship's middle and the one just past its right edge, 20 pixels in.
    struct Seen {
        bool seen = false;
        uint32_t middle = 0, past = 0;
    } none, behind, front;
    for (int n = 0; n < 240 && !(none.seen && behind.seen && front.seen); ++n) {
        const Shown shown = DrawnFrame();
        ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
        ASSERT_EQ(V(ship, visible), 1) << "the ship over the start is out of view";
        const double sx = V(ship, drawOffset_X), sy = V(ship, drawOffset_Y);
        const Seen now{true, shown.At(sx + 8, sy + 8), shown.At(sx + 20, sy + 8)};
        const double effect = V(ship, drawEffect), offset = V(ship, effectOffset_X);
        if (effect == 0) none = now;
        if (effect == 1) behind = now;
        if (effect == 2 && offset == 0) front = now;
    }
    ASSERT_TRUE(none.seen && behind.seen && front.seen) << "the ship never showed every effect";
    // Behind: the ship shows as without one, the effect past its edge.
    EXPECT_EQ(behind.middle, none.middle) << "the rear effect covers the ship";
    EXPECT_NE(behind.past, none.past) << "the rear effect does not show past the ship";
    // In front: the effect tints the ship and shows nothing past it.
    EXPECT_NE(front.middle, none.middle) << "the front effect does not show over the ship";
    EXPECT_EQ(front.past, none.past);
    EXPECT_GT(Runs("kwl_Object_oBackground_4_PipShip_Draw_0"), draws) << "the ship was never drawn";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Through stage 3's checkpoint on the floor: the flag takes the player's
// touch and plays its activation, with the checkpoint's star drawn behind
// it, hidden by the flag.
TEST_F(DrawPlay, TheCheckpointsStarIsDrawnBehindTheActivatingFlag) {
    EnterAfreshOnFoot(a::s3);
    if (HasFatalFailure()) return;
    const Val flag = First(a::oCheckpoint);
    ASSERT_TRUE(Exists(a::oCheckpoint)) << "stage 3 holds no checkpoint";
    Down(kRight);
    const bool activated = Until([&] {
        return Eq(F().Of(flag)[sprite_index], kwl::Frame::AssetRef(REF_SPRITE, a::sCheckpoint_Activate));
    }, 600);
    Up(kRight);
    ASSERT_TRUE(activated) << "the checkpoint never activated" << Where();
    const Shown shown = DrawnFrame();
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    const double fx = V(flag, drawOffset_X), fy = V(flag, drawOffset_Y);
    const Val star = kwl::Frame::AssetRef(REF_SPRITE, a::sCheckpoint_Star);
    const Val activating = kwl::Frame::AssetRef(REF_SPRITE, a::sCheckpoint_Activate);
    EXPECT_GT(shown.Count(Colour(activating, V(flag, image_index)), fx, fy, fx + 31, fy + 31), 400)
        << "the activating flag does not show" << Where();
    EXPECT_EQ(shown.Count(Colour(star, V(flag, starFrame)), fx, fy, fx + 31, fy + 31), 0)
        << "the star shows in front of the activating flag" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}


// Stage 23's floor is iced over: its stage manager replays the instances near
// the view into the ice surface, each by its family's draw, the still
// scenery on the floor by the start among the background instances, which
// go in first, under the tile layers (there the ground's tiles cover it).
// The replay places the piece at its draw position on the surface.
TEST_F(DrawPlay, TheIceMapReplaysTheSceneryOnTheIcedFloor) {
    EnterAfreshOnFoot(a::s23);
    if (HasFatalFailure()) return;
    const Val stage = First(a::oStage);
    ASSERT_TRUE(Exists(a::pScenery_Static)) << "stage 23 holds no still scenery";
    const Val piece = First(a::pScenery_Static);
    EXPECT_TRUE(Eq(F().Of(piece)[drawType], Obj(a::kSceneryFamily))) << "the scenery is not of the scenery family";
    ASSERT_TRUE(Until([&] { return V(stage, draw) == 1 && CollectedForIce(stage, 0, piece); }, 60))
        << "the scenery by the start was not collected for the ice surface" << Where();
    ASSERT_TRUE(IsTrue(F().Call(fn::surface_exists, F().Of(stage)[surface_Ice]))) << "no ice surface" << Where();
    const Shown shown = DrawnFrame();
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    // The surface lies at the snapped view position, 10 pixels out.
    EXPECT_EQ(V(piece, drawOffset_XX), V(piece, drawOffset_X) - V(stage, floorVX_Offset))
        << "the scenery was not replayed at its place on the surface" << Where();
    EXPECT_EQ(V(piece, drawOffset_YY), V(piece, drawOffset_Y) - V(stage, floorVY_Offset));
    EXPECT_EQ(G().Errors(m_errors), "");
}


}  // namespace
