// What the actors' draws show in play, the frames drawn for real and read
// back, played by key presses: the ghost raybow faded over its white
// silhouette, and the ridden Hue's tongue and an attack pillar's platform
// replayed into the ice map, and the ridden Hue on the sticky floor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/DrawnFrames.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using drawtest::Shown;
using kwl::Val;

constexpr int kLeft = 37, kRight = 39, kJump = 32;

class DrawActorPlay : public drawtest::DrawnFrames<gametest::StagePlay> {
protected:
    void TearDown() override {
        for (int key : {kLeft, kRight, kJump}) Up(key);
        StagePlay::TearDown();
    }
    std::string Where() { return PlayAt(m_errors); }
    // The effects of the sprite now in the room.
    std::vector<Val> Effects(int32_t sprite) {
        std::vector<Val> found;
        const Val of = Obj(a::oEffect);
        const Val wanted = kwl::Frame::AssetRef(REF_SPRITE, sprite);
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, of))); k < n; ++k) {
            const Val effect = F().Call(fn::instance_find, of, k);
            if (Eq(F().Of(effect)[sprite_index], wanted)) found.push_back(effect);
        }
        return found;
    }
};

// Stage 14's ghost raybow leaps from the floor ahead of the start, turns
// into its glide at the top of the leap and fades out over the glide's
// frames before it starts again from the floor. While it fades, an opaque
// white silhouette shows under it: the body is seen paler, toward white,
// not through to what lies behind it.
TEST_F(DrawActorPlay, TheFadingGhostRaybowShowsOverAWhiteSilhouette) {
    // Started in the stage straight from the title, which sets the game's
    // running frame count back: the stage's raybows fly by that count, and
    // the jump below lifts the view to the ghost's glide by landing on one,
    // which meets the jump only when the stage begins this many frames past
    // the title (the first map's frames put the raybows elsewhere).
    ASSERT_EQ(StagesPlayGivenUp(), "") << Where();
    ASSERT_EQ(OutOfAMinigame(), "") << Where();
    ASSERT_TRUE(G().Enter(a::sTitle));
    G().Frames(5);
    ASSERT_TRUE(G().EnterAfresh(a::s14));
    G().Frames(60);
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, 120)) << Where();
    ASSERT_TRUE(Exists(a::oRaybow_Dead)) << "stage 14 holds no ghost raybow";
    const Val ghost = First(a::oRaybow_Dead);
    // Walked up to where the ghost's leap shows, by the walker's box, which
    // the view's lift follows, wherever the box lies about its x.
    Down(kRight);
    ASSERT_TRUE(Until([&] { return Of(bbox_left) >= 600; }, 600)) << "the walk did not reach the ghost" << Where();
    Up(kRight);
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0 && OnGround(); }, 90)) << Where();
    // From the ghost's next rest on the floor, frames drawn until one shows
    // it faded. The top of its leap lies above the view of a player on the
    // floor: a jump as the ghost nears the top lifts the view to it.
    const Val glide = kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteStingray);
    Shown shown;
    bool faded = false;
    ASSERT_TRUE(Until([&] { return V(ghost, pause_Action) > 0; }, 300)) << "the ghost does not come back down" << Where();
    for (int n = 0; n < 400 && !faded; ++n) {
        if (OnGround() && V(ghost, speed_V) > -1.5 && V(ghost, speed_V) < -1.3) Down(kJump);
        if (V(ghost, speed_V) > 0) Up(kJump);
        shown = DrawnFrame();
        faded = V(ghost, image_alpha) < 0.9 && IsTrue(F().Of(ghost)[visible]) && Eq(F().Of(ghost)[sprite_index], glide);
    }
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    ASSERT_TRUE(faded) << "the ghost never faded in view" << Where();
    const double alpha = V(ghost, image_alpha);
    const uint32_t colour = Colour(glide, V(ghost, image_index));
    const double cx = (V(ghost, bbox_left) + V(ghost, bbox_right)) / 2;
    const double cy = (V(ghost, bbox_top) + V(ghost, bbox_bottom)) / 2 + V(ghost, drawOffset_Y) - V(ghost, y);
    const uint32_t got = shown.At(cx, cy);
    ASSERT_NE(got, 0xFFFFFFFFu) << "the ghost is out of the frame " << shown.viewX << "," << shown.viewY << " " << cx << "," << cy << " " << shown.width << "x" << shown.height;
    // Each channel: the glide's colour at the ghost's alpha over white.
    for (int c = 0; c < 24; c += 8) {
        const double want = alpha * double(colour >> (16 - c) & 0xFF) + (1 - alpha) * 255;
        EXPECT_NEAR(double(got >> c & 0xFF), want, 6)
            << "channel " << c / 8 << " of the faded ghost is not over white, alpha " << alpha << Where();
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The Hue let out of stage 37's statue is ridden on into stage 23, whose
// floor is iced over. The rider's attack sends the Hue's tongue out, and the
// ice map collects the tongue with the object layer and replays it by the
// tongue's own draw: it is placed at its draw position on the ice surface,
// one pixel up, and shows there where the ice showed before the attack.
TEST_F(DrawActorPlay, TheIceMapReplaysTheRiddenHuesTongue) {
    constexpr int kAttack = 90;  // Z
    RideStage37sHue();
    if (HasFatalFailure()) return;
    // On into the iced stage, still riding.
    EnterAfresh(a::s23);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, 120)) << Where();
    ASSERT_TRUE(Eq(F().Of(P())[state_MOUNT_ID], Obj(a::kZiv))) << "the ride did not carry into stage 23" << Where();
    const Val stage = First(a::oStage);
    ASSERT_TRUE(Until([&] { return V(stage, draw) == 1; }, 30)) << "stage 23's floor is not iced" << Where();
    ASSERT_FALSE(Exists(a::oHueTongue));
    // The ice surface as the frame before the attack leaves it.
    std::vector<std::vector<uint32_t>> plain(200, std::vector<uint32_t>(340));
    {
        const Shown before = DrawnFrame();
        ASSERT_FALSE(before.pixels.empty()) << "no frame was read back";
        const Val surface = F().Of(stage)[surface_Ice];
        ASSERT_TRUE(IsTrue(F().Call(fn::surface_exists, surface))) << "no ice surface" << Where();
        for (int py = 0; py < 200; ++py) {
            for (int px = 0; px < 340; ++px) plain[size_t(py)][size_t(px)] = SurfacePixel(surface, px, py);
        }
    }
    Down(kAttack);
    G().Frames(1);
    Up(kAttack);
    ASSERT_TRUE(Exists(a::oHueTongue)) << "the attack sent no tongue out" << Where();
    const Val tongue = First(a::oHueTongue);
    ASSERT_TRUE(Until([&] { return !Exists(a::oHueTongue) || CollectedForIce(stage, 1, tongue); }, 10))
        << "the tongue was not collected for the ice surface" << Where();
    ASSERT_TRUE(Exists(a::oHueTongue)) << "the tongue went before the ice map collected it" << Where();
    const uint32_t before = Runs("kwl_Script_drawEvent_HueTongue");
    const Shown shown = DrawnFrame();
    // Its own draw in the room, and the replay into the ice besides.
    EXPECT_GE(Runs("kwl_Script_drawEvent_HueTongue") - before, 2u) << "the tongue was not replayed" << Where();
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    const double sX = V(stage, floorVX_Offset), sY = V(stage, floorVY_Offset);
    EXPECT_EQ(V(tongue, drawOffset_XX), V(tongue, drawOffset_X) - sX)
        << "the tongue was not replayed at its place on the surface" << Where();
    EXPECT_EQ(V(tongue, drawOffset_YY), V(tongue, drawOffset_Y) - sY);
    const Val surface = F().Of(stage)[surface_Ice];
    ASSERT_TRUE(IsTrue(F().Call(fn::surface_exists, surface))) << "no ice surface" << Where();
    // The middle of the tongue's sprite on the surface, as it was before the
    // attack and as it is now.
    const double mx = V(tongue, drawOffset_XX) + 8, my = V(tongue, drawOffset_YY) - 1 + 8;
    const uint32_t now = SurfacePixel(surface, mx, my);
    EXPECT_NE(now, plain[size_t(my)][size_t(mx)]) << "the tongue does not show on the ice surface" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 23's snow attack pillar hangs over the iced floor ahead of the
// start and makes its platform over it. From the start the ice map collects
// the platform with the object layer and replays it by the pillar
// platform's own draw, at its draw position on the ice surface.
TEST_F(DrawActorPlay, TheIceMapReplaysTheAttackPillarsPlatform) {
    EnterAfreshOnFoot(a::s23);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, 120)) << Where();
    ASSERT_TRUE(Exists(a::oPlatform_AttackPillar_Snow)) << "stage 23's pillar made no platform" << Where();
    const Val platform = First(a::oPlatform_AttackPillar_Snow);
    const Val stage = First(a::oStage);
    ASSERT_TRUE(Until([&] { return V(stage, draw) == 1 && CollectedForIce(stage, 1, platform); }, 60))
        << "the platform was not collected for the ice surface" << Where();
    const uint32_t before = Runs("kwl_Script_drawEvent_AttackPillar");
    const Shown shown = DrawnFrame();
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    // Its own draw in the room, and the replay into the ice besides.
    EXPECT_GE(Runs("kwl_Script_drawEvent_AttackPillar") - before, 2u) << "the platform was not replayed" << Where();
    EXPECT_EQ(V(platform, drawOffset_XX), V(platform, drawOffset_X) - V(stage, floorVX_Offset))
        << "the platform was not replayed at its place on the surface" << Where();
    EXPECT_EQ(V(platform, drawOffset_YY), V(platform, drawOffset_Y) - V(stage, floorVY_Offset));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The Hue ridden on into stage 30 and onto its sticky floor: the mount
// stands in the splat, drawn over its layers at both of its ends, and a
// jump off the floor leaves the splat behind as two effects.
TEST_F(DrawActorPlay, TheRiddenHueOnTheStickyFloorIsDrawnInItsSplatAndLeavesItBehind) {
    RideStage37sHue();
    if (HasFatalFailure()) return;
    EnterAfresh(a::s30);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, 120)) << Where();
    ASSERT_TRUE(Eq(F().Of(P())[state_MOUNT_ID], Obj(a::kZiv))) << "the ride did not carry into stage 30" << Where();
    const Val floor = First(a::oSticky_H);
    // Let go of on the floor's first stretch, the ride comes to rest with
    // both its ends over the floor.
    Down(kRight);
    ASSERT_TRUE(Until([&] { return Of(x) >= V(floor, bbox_left) + 16; }, 900))
        << "the ride did not reach the sticky floor" << Where();
    Up(kRight);
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0 && OnGround(); }, 120)) << Where();
    ASSERT_GE(Of(x) - 20, V(floor, bbox_left)) << Where();
    ASSERT_LE(Of(x) + 20, V(floor, bbox_right)) << Where();
    ASSERT_EQ(Of(substate_STICKY_FLOOR), 1) << "the mount does not stand on the sticky floor" << Where();
    const Shown shown = DrawnFrame();
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    EXPECT_TRUE(IsTrue(F().Of(P())[drawSticky])) << "the mount on the floor draws no splat" << Where();
    const Val splat = F().Of(P())[drawStickySprite];
    EXPECT_TRUE(Eq(splat, kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteStickyFloorStill))) << Where();
    // The splat over the mount's layers, at its front and, three frames on,
    // at its back.
    const double frame = Of(drawStickyFrame), ax = Of(drawOffset_X), ay = Of(drawOffset_Y);
    for (const double ahead : {0.0, 3.0}) {
        EXPECT_GT(shown.Count(Colour(splat, frame + ahead), ax - 32, ay - 32, ax + 32, ay + 24), 0)
            << "the splat's frame " << frame + ahead << " does not show at the mount" << Where();
    }
    ASSERT_TRUE(Effects(a::kSpriteStickyFloorEffect).empty()) << "a splat left before the jump" << Where();
    // The jump off: on the frame the mount leaves the floor the splat is
    // left behind, one effect at each end of the mount (each kept only
    // where it touches the ground under it).
    const gametest::Drawing drawing;
    Down(kJump);
    uint32_t made = 0;
    for (int n = 0; n < 6 && IsTrue(F().Of(P())[drawSticky]); ++n) {
        const uint32_t effects = Runs("kwl_Script_effect");
        G().Frames(1);
        made = Runs("kwl_Script_effect") - effects;
    }
    Up(kJump);
    ASSERT_FALSE(IsTrue(F().Of(P())[drawSticky])) << "the jump did not leave the sticky floor" << Where();
    EXPECT_EQ(made, 2u) << "the jump off the sticky floor did not leave the splat at both ends" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
