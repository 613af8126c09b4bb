// The storm fight of stage 43 played by keys through the chase to the
// departure, in its own program beside the whole encounter's: the chase's
// enemies of base object 193 are watched as they enter, and at the storm's
// last point the Ruzova avatar keeps near the place where it will rest once
// the storm is beaten.
#include "tests/game/bosses/encounters/Boss6Play.h"

namespace {

using namespace gametest::boss6;

// The avatar's resting point lies so far below the view's centre; it closes
// on it for so many frames.
constexpr double kRestBelow = 30;
constexpr double kRestFrames = 120;

// A chase enemy of base object 193 comes in one of three looks: the values
// its set-up gives over those of the enemy's own create.
struct BeetleLook {
    double variant0, variant2, variant3, jumped, pounded, front, back;
    bool operator==(const BeetleLook&) const = default;
};
constexpr BeetleLook kBeetleLooks[] = {
    {3, 4, 0, 0, 0, 0, 1},  // armoured: neither jumped on nor pounded, struck from behind only
    {0, 4, 0, 1, 1, 0, 1},  // shelled: struck from behind only
    {0, 0, 2, 1, 1, 1, 1},  // the third accessory
};

// Every beetle of the waves enters in one of its three looks. Kept near its
// resting point once the storm is down to its last point, the avatar ends
// the chase within reach of it: it closes on it half a pixel a frame on each
// axis and, under a pixel away, lands on it exactly. The resting point lies
// on the other side of the view's centre from the beaten storm.
TEST_F(Boss6Encounter, TheChasesBeetlesShowTheirLooksAndTheAvatarSettlesOnItsRestingPoint) {
    ASSERT_NO_FATAL_FAILURE(PlayToTheChase());
    std::set<double> seen;
    int beetles = 0;
    const auto watchBeetles = [&] {
        ForEach(a::oBeevy, [&](const Val& b) {
            if (!seen.insert(ToReal(F().Of(b)[id])).second) return;
            const auto variant = [&](int k) { return ToReal(F().Of(b)[accessoryVariants][k]); };
            const BeetleLook look{variant(0), variant(2), variant(3), V(b, canBeJumped), V(b, canBeGroundPounded),
                                  V(b, canBeAttacked_Front), V(b, canBeAttacked_Back)};
            ++beetles;
            EXPECT_NE(std::find(std::begin(kBeetleLooks), std::end(kBeetleLooks), look), std::end(kBeetleLooks))
                << "beetle " << beetles << " in no look: " << look.variant0 << " " << look.variant2 << " "
                << look.variant3 << " " << look.jumped << " " << look.pounded << " " << look.front << " "
                << look.back;
        });
    };
    m_drive = [&, this] {
        ChasePlay();
        watchBeetles();
    };
    ASSERT_NO_FATAL_FAILURE(Play({
        {"the waves wear the storm down to its last point", 7000, [&] { return StormHp() <= 1; },
         [&] { m_nearRest = true; }},
        {"the last enemy to fly into the storm beats it", 1500,
         [&] { return Scene() == 12 || V(Leader(), hp) <= 0; }, [] {}},
    }));
    StopDriving();
    // Kept nearer the storm than the encounter's play keeps it, the avatar
    // can lose its last points first: then there is no departure to see.
    if (Scene() != 12 || V(Leader(), hp) <= 0) GTEST_SKIP() << "the avatar was beaten in the chase";
    EXPECT_GT(beetles, 0) << "no beetle came in the chase";
    const auto restX = [&] {
        const double centre = ToReal(F().global[g::view_X1]);
        return centre + (V(First(a::oVirazStorm), x) > centre ? -kRestSide : kRestSide);
    };
    const auto restY = [&] { return ToReal(F().global[g::view_Y1]) + kRestBelow; };
    // The storm's last enemy can come while the avatar is up flying over it:
    // then the play has not put it within reach, and there is no landing to
    // see.
    if (std::abs(V(Leader(), x) - restX()) >= kRestReach || std::abs(V(Leader(), y) - restY()) >= kRestReach) {
        GTEST_SKIP() << "the avatar ended the chase out of reach of its resting point";
    }
    // The beaten storm still drifts while the avatar closes in, and the
    // resting point follows the side of the centre it is on: when it drifts
    // across the centre, the avatar turns back for the other point, which it
    // cannot reach in the frames left.
    const double firstRestX = restX();
    bool restMoved = false;
    m_drive = [&] { restMoved = restMoved || restX() != firstRestX; };
    ASSERT_NO_FATAL_FAILURE(Play({
        {"the avatar settles on its resting point", 130, [&] { return SceneTime() == kRestFrames; },
         [&] { EXPECT_EQ(Scene(), 12); }},
    }));
    StopDriving();
    if (restMoved) GTEST_SKIP() << "the beaten storm drifted across the view's centre";
    EXPECT_EQ(V(Leader(), x), restX());
    EXPECT_EQ(V(Leader(), y), restY());
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
