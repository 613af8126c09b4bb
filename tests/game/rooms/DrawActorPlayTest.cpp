// What the actors' draws show in play, the frames drawn for real and read
// back, played by key presses: the ghost raybow faded over its white
// silhouette.
#include <gtest/gtest.h>

#include <string>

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
};

// Stage 14's ghost raybow leaps from the floor ahead of the start, turns
// into its glide at the top of the leap and fades out over the glide's
// frames before it starts again from the floor. While it fades, an opaque
// white silhouette shows under it: the body is seen paler, toward white,
// not through to what lies behind it.
TEST_F(DrawActorPlay, TheFadingGhostRaybowShowsOverAWhiteSilhouette) {
    EnterAfreshOnFoot(a::s14);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, 120)) << Where();
    ASSERT_TRUE(Exists(a::oRaybow_Dead)) << "stage 14 holds no ghost raybow";
    const Val ghost = First(a::oRaybow_Dead);
    // Walked up to where the ghost's leap shows.
    Down(kRight);
    ASSERT_TRUE(Until([&] { return Of(x) >= 600; }, 600)) << "the walk did not reach the ghost" << Where();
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

}  // namespace
