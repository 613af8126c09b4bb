// Drawing and the HUD met in play by key presses, read back from the frames
// drawn: stage 8's dark pool is opaque, and a player walked back into it
// shows through it only as a silhouette in the silhouette's own dark colour;
// stage 23's first comet shard, taken on its own, flashes and rises with the
// comet's row in the HUD (in a program of its own, as the shard found stays
// found for the one game's later cases); stage 26's cassette, taken, shows
// whole in the HUD while it flashes there.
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


constexpr int kLeftKey = 37, kRightKey = 39, kJumpKey = 32;
// The silhouette's colour as the player's draw gives it (blue, green, red
// from the high byte), and as the stand-in art gives colours: 0xRRGGBB.
constexpr uint32_t kSilhouette = 1575439;
constexpr uint32_t kSilhouetteRGB = (kSilhouette & 0xFF) << 16 | (kSilhouette & 0xFF00) | (kSilhouette >> 16 & 0xFF);

// The one game's stages, entered afresh (a collectible found stays found).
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
    // The leftmost body of still water (the arena's pool lies further on).
    Val pool = Val(-4.0);
    for (const Val& w : All(a::oWater)) {
        if (V(w, waterType) == 0 && (!IsTrue(F().Call(fn::instance_exists, pool)) || V(w, x) < V(pool, x))) pool = w;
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
    Down(kLeftKey);
    const bool whole = Until([&] { return Of(silhouetteAlpha) >= 1; }, 300);
    Up(kLeftKey);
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

// Stage 23's first comet shard taken on its own: the HUD shows it with the
// one shard found so far, and once it has landed in its slot the shard and
// the comet's row rise together, two pixels a frame, while the shard
// flashes; then the HUD lets it go, without the whole comet.
TEST_F(DrawnRows, AStageTwentyThreeCometShardTakenAloneFlashesAndRisesWithItsRow) {
    EnterStage(a::s23);
    if (HasFatalFailure()) return;
    const Val stage = First(a::oStage);
    const auto shardsLeft = [&] { return ToReal(F().Call(fn::instance_number, Obj(a::oCometShard))); };
    const double placed = shardsLeft();
    Down(kRightKey);
    // The stacking jumper on the floor ahead is jumped over, as a player does.
    const auto jumperAhead = [&] {
        if (!Exists(a::kStackingJumper)) return false;
        const double gap = V(First(a::kStackingJumper), bbox_left) - Of(bbox_right);
        return gap > -8 && gap < 40;
    };
    int jumping = 0;
    const bool taken = Until([&] {
        if (jumping == 0 && OnGround() && jumperAhead()) {
            Down(kJumpKey);
            jumping = 20;
        } else if (jumping > 0 && --jumping == 0) {
            Up(kJumpKey);
        }
        return shardsLeft() < placed || G().Room() != a::s23;
    }, 600);
    Up(kJumpKey);
    Up(kRightKey);
    ASSERT_TRUE(taken && G().Room() == a::s23) << "the walk took no shard" << PlayAt(m_errors);
    ASSERT_EQ(shardsLeft(), placed - 1) << PlayAt(m_errors);
    // On the iced floor the run slides on: held back left until it stops.
    Down(kLeftKey);
    Until([&] { return Of(speed_H) <= 0; }, 120);
    Up(kLeftKey);
    ASSERT_TRUE(Eq(F().Of(stage)[guiCollectible_Type], Obj(a::oCometShard))) << "the HUD shows no shard";
    // The flash: past the landing's count the shard and the row rise.
    ASSERT_TRUE(Until([&] {
        return V(stage, guiCollectible_Animation) == 3 && V(stage, guiCollectible_Timer) >= 9;
    }, 300)) << "the shard never landed in the HUD" << PlayAt(m_errors);
    ASSERT_EQ(shardsLeft(), placed - 1) << "the slide on the ice took a second shard" << PlayAt(m_errors);
    EXPECT_LT(V(stage, guiComet_Sum), 5);
    const auto rowY = [&] {
        std::vector<double> at;
        for (int i = 0; i < 5; ++i) at.push_back(ToReal(F().Of(stage)[guiComet_Y][double(i)]));
        return at;
    };
    int rising = 0;
    while (V(stage, guiCollectible_Animation) == 3 && rising < 60) {
        const double shardY = V(stage, guiCollectible_Y);
        const std::vector<double> before = rowY();
        G().Frames(1);
        if (V(stage, guiCollectible_Animation) != 3) break;
        EXPECT_EQ(V(stage, guiCollectible_Y), shardY - 2) << "the flashing shard does not rise";
        const std::vector<double> after = rowY();
        for (int i = 0; i < 5; ++i) EXPECT_EQ(after[size_t(i)], before[size_t(i)] - 2) << "slot " << i + 1;
        ++rising;
    }
    EXPECT_GT(rising, 0) << "the shard never flashed";
    EXPECT_EQ(V(stage, guiCollectible_Animation), 4) << "the HUD did not let the shard go" << PlayAt(m_errors);
    EXPECT_FALSE(Eq(F().Of(stage)[guiCollectible_Sprite],
                    Val(kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteGuiCollectible))))
        << "one shard made the whole comet";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 26's cassette, on the floor beyond the comet coin, walked to and
// jumped into: the HUD takes it in, and once it has landed there it shows
// whole under its flash, the cassette's own colour (or the flash's white
// over it) across its place in the HUD.
TEST_F(DrawnRows, Stage26sCassetteTakenFlashesWholeInTheHud) {
    EnterAfreshOnFoot(a::s26);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oCassette)) << "stage 26 holds no cassette";
    const Val stage = First(a::oStage), cassette = First(a::oCassette);
    const double cassetteX = V(cassette, x);
    Down(kRightKey);
    const bool near = Until([&] { return Of(x) >= cassetteX - 96; }, 900);
    Up(kRightKey);
    ASSERT_TRUE(near) << "the walk never came near the cassette" << Where();
    ASSERT_TRUE(JumpSteeredAt(cassette, [&] { return !IsTrue(F().Call(fn::instance_exists, cassette)); }, 900))
        << "the jump never took the cassette" << Where();
    ASSERT_TRUE(Eq(F().Of(stage)[guiCollectible_Type], Obj(a::oCassette))) << "the HUD shows no cassette";
    ASSERT_TRUE(Until([&] { return V(stage, guiCollectible_Animation) == 3; }, 400))
        << "the cassette never landed in the HUD" << Where();
    G().Frames(4);
    ASSERT_EQ(V(stage, guiCollectible_Animation), 3);
    const Shown shown = DrawnFrame();
    const uint32_t own = Colour(F().Of(stage)[guiCollectible_Sprite], V(stage, guiCollectible_Frame));
    const double gx = shown.viewX + V(stage, guiCollectible_X), gy = shown.viewY + V(stage, guiCollectible_Y);
    const int seen = shown.Count(own, gx - 12, gy - 12, gx + 12, gy + 12) +
                     shown.Count(0xFFFFFF, gx - 12, gy - 12, gx + 12, gy + 12);
    EXPECT_GE(seen, 60) << "the cassette is not drawn in the HUD while it flashes";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
