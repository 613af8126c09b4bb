// The third boss's star shower played by keys on the stand-in package: the
// player fights through the first four stages of the encounter (stomps,
// markers and bonus rooms) and waits aside while the forty stars fall. Each
// falling star shows its four trail pieces: they are gathered around it as
// it falls and drift back against its fall, and they go once the stars are
// gone.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "tests/game/bosses/encounters/Boss3Fight.h"

namespace {

using namespace boss3fight;

// A star's trail: four effect pieces.
constexpr int kTrailPieces = 4;
// A piece is put back within 20 pixels of its star and drifts at most 30 %
// of the star's speed against it until its next loop: it is counted round
// the star while within this reach.
constexpr double kAroundStar = 60;
// A piece drifts against its star at 15 % to 30 % of the star's speed.
constexpr double kDriftLeast = 0.15, kDriftMost = 0.3;

class Boss3StarTrails : public Boss3Fight {};

TEST_F(Boss3StarTrails, TheFallingStarsGatherTheirTrailsAroundThemAndTheTrailsGoAfterThem) {
    ASSERT_TRUE(G().Enter(a::s25, 30)) << Where();
    ASSERT_NO_FATAL_FAILURE(IntoTheFight());
    // The first four stages, each ended by its third stomp and its marker's
    // bonus room, lead to the star shower.
    ASSERT_NO_FATAL_FAILURE(PlayTheFourStages());

    auto aside = [&] { AsideFrame(); };
    ASSERT_TRUE(Play(aside, [&] { return Exists(a::oHazard_Star) && IsTrue(F().Of(Boss())[phasedOut]); }, 600))
        << "the boss never left the arena" << Where();

    // Over the shower, every frame: the stars falling inside the view, and
    // for each the pieces of its trail that are in play round it, drifting
    // against its fall.
    std::set<double> seen, trailed;
    std::set<double> pieces;
    int drifting = 0, againstTheFall = 0;
    auto watch = [&] {
        aside();
        const double top = ToReal(F().global[g::view_Y1]), bottom = ToReal(F().global[g::view_Y2]);
        const int stars = int(ToReal(F().Call(fn::instance_number, Obj(a::oHazard_Star))));
        for (int n = 0; n < stars; ++n) {
            const Val star = F().Call(fn::instance_find, Obj(a::oHazard_Star), n);
            const double sx = V(star, x), sy = V(star, y), fall = V(star, speed_V);
            if (fall == 0 || sy < top || sy > bottom) continue;
            const double id = ToReal(star);
            seen.insert(id);
            int around = 0;
            for (int i = 0; i < kTrailPieces; ++i) {
                const Val piece = F().Of(star)[starObject][i];
                pieces.insert(ToReal(piece));
                if (!IsTrue(F().Call(fn::instance_exists, piece))) continue;
                if (std::abs(V(piece, x) - sx) > kAroundStar || std::abs(V(piece, y) - sy) > kAroundStar) continue;
                ++around;
                const double drift = V(piece, speed_V);
                if (drift != 0) {
                    ++drifting;
                    if (drift <= -fall * kDriftLeast + 1e-9 && drift >= -fall * kDriftMost - 1e-9) ++againstTheFall;
                }
            }
            if (around == kTrailPieces) trailed.insert(id);
        }
    };
    ASSERT_TRUE(Play(watch, [&] { return D(warpCount) == 5; }, kShowerFrames)) << "the stars never all fell" << Where();
    EXPECT_FALSE(Exists(a::oHazard_Star)) << Where();

    ASSERT_GE(seen.size(), 30u) << "the stars fell through the view";
    EXPECT_EQ(trailed.size(), seen.size()) << "a star fell through the view without its four trail pieces round it";
    EXPECT_GT(drifting, 0) << "no trail piece drifted";
    EXPECT_EQ(againstTheFall, drifting) << "a trail piece drifted other than back against its star's fall";

    // The trails are let go with their stars: none is left in play.
    for (int n = 0; n < 120; ++n) aside();
    int left = 0;
    for (double piece : pieces) left += IsTrue(F().Call(fn::instance_exists, Val(piece))) ? 1 : 0;
    EXPECT_EQ(left, 0) << "trail pieces stayed in play after their stars";
}

}  // namespace
