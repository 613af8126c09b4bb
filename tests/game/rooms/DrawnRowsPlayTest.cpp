// Drawing met in play by key presses and read back from the frames drawn:
// stage 8's dark pool is opaque, and a player walked back into it shows
// through it only as a silhouette in the silhouette's own dark colour.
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

constexpr int kLeft = 37;
// The silhouette's colour as the player's draw gives it (blue, green, red
// from the high byte), and as the stand-in art gives colours: 0xRRGGBB.
constexpr uint32_t kSilhouette = 1575439;
constexpr uint32_t kSilhouetteRGB = (kSilhouette & 0xFF) << 16 | (kSilhouette & 0xFF00) | (kSilhouette >> 16 & 0xFF);

// The one game's stages, entered afresh.
class DrawnRows : public drawtest::DrawnFrames<gametest::StagePlay> {
protected:
    std::string Where() { return PlayAt(m_errors); }
    // How many pixels of the player's box show colour.
    int InThePlayersBox(const Shown& shown, uint32_t colour) {
        return shown.Count(colour, Of(bbox_left), Of(bbox_top), Of(bbox_right), Of(bbox_bottom));
    }
};

// Stage 8's water is dark and opaque. Standing at the start, out of the
// pool, the player shows no silhouette. Walked left into the pool behind the
// start, the player is drawn behind the water, and once the silhouette has
// come whole its dark colour shows across the player's box, where the
// player's own colours no longer show.
TEST_F(DrawnRows, APlayerInStage8sDarkPoolShowsThroughItAsASilhouette) {
    EnterAfreshOnFoot(a::s8);
    if (HasFatalFailure()) return;
    Val pool = Val(-4.0);
    for (const Val& w : All(a::oWater)) {
        if (V(w, waterType) == 0) pool = w;
    }
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, pool))) << "the stage holds no pool";
    ASSERT_LT(V(pool, bbox_right), Of(bbox_left)) << "the pool is not behind the start";
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, 120)) << Where();
    {
        const Shown out = DrawnFrame();
        ASSERT_FALSE(out.pixels.empty()) << "no frame was read back";
        EXPECT_EQ(Of(silhouetteAlpha), 0) << Where();
        EXPECT_EQ(InThePlayersBox(out, kSilhouetteRGB), 0) << "a silhouette shows out of the water" << Where();
        EXPECT_GT(InThePlayersBox(out, Colour(F().Of(P())[sprite_index], Of(image_index))), 0)
            << "the player is not drawn out of the water" << Where();
    }
    Down(kLeft);
    const bool whole = Until([&] { return Of(silhouetteAlpha) >= 1; }, 300);
    Up(kLeft);
    ASSERT_TRUE(whole) << "the silhouette never came whole: " << Of(silhouetteAlpha) << Where();
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, 60)) << Where();
    const Shown in = DrawnFrame();
    ASSERT_FALSE(in.pixels.empty()) << "no frame was read back";
    ASSERT_GE(Of(silhouetteAlpha), 1) << Where();
    ASSERT_EQ(Of(draw), 2) << "the player is not drawn behind the water" << Where();
    const double w = Of(bbox_right) - Of(bbox_left) + 1, h = Of(bbox_bottom) - Of(bbox_top) + 1;
    EXPECT_GT(InThePlayersBox(in, kSilhouetteRGB), int(w * h / 4))
        << "the silhouette does not show over the player in the pool" << Where();
    EXPECT_EQ(InThePlayersBox(in, Colour(F().Of(P())[sprite_index], Of(image_index))), 0)
        << "the player's own colours show through the opaque water" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
