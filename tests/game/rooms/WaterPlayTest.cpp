// The water of the stages met on foot, by key presses alone: the lava pool
// of stage 28's second bonus room, which bubbles while in view and kills a
// player who walks into it, the dying player sinking; the harmful pool of
// stage 40's first bonus room, which hurts a player who stays in it.
#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kLeft = 37;
// The water kinds: the harmful one and lava.
constexpr double kHarmful = 1, kLava = 2;

class WaterPlay : public gametest::StagePlay {
protected:
    // The room's plain body of water of the kind, or -4.
    Val Body(double kind) {
        const int n = int(ToReal(F().Call(fn::instance_number, Obj(a::oWater))));
        for (int k = 0; k < n; ++k) {
            const Val w = F().Call(fn::instance_find, Obj(a::oWater), k);
            if (V(w, object_index) == a::oWater && V(w, waterType) == kind) return w;
        }
        return Val(-4.0);
    }
    bool InBody(const Val& body) {
        return Of(bbox_right) >= V(body, bbox_left) && Of(bbox_left) <= V(body, bbox_right) &&
               Of(bbox_bottom) >= V(body, bbox_top) && Of(bbox_top) <= V(body, bbox_bottom);
    }
    std::string Where() {
        return PlayAt(m_errors) + ", player at " + std::to_string(Of(x)) + ", " + std::to_string(Of(y)) +
               ", base state " + std::to_string(Of(baseState));
    }
};

// s28b2's lava lies behind the start, in view: it bubbles, the bubbles of
// the front particle system rising from its surface. A player who turns
// back and walks into it is killed within a few frames of standing in it,
// and the dying player sinks into it at the sinking speed of 4.
TEST_F(WaterPlay, TheStage28BonusLavaBubblesAndKillsAPlayerWhoWalksIntoItWhoSinks) {
    EnterAfresh(a::s28b2);
    if (HasFatalFailure()) return;
    const Val lava = Body(kLava);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, lava))) << "the room holds no lava";
    EXPECT_GE(V(lava, bbox_bottom), 607) << "the lava does not reach the floor";
    EXPECT_FALSE(InBody(lava)) << "the player starts in the lava";
    EXPECT_EQ(V(lava, isInView), 1) << "the lava is out of view from the start";
    // Each bubble sets the wait for the next (45 frames less the body's
    // width in cells, less one or two for a middle or small bubble), and
    // only a bubble does.
    EXPECT_TRUE(Until([&] { return V(lava, lavaWait) > 0; }, 60)) << "the lava made no bubbles";
    EXPECT_LE(V(lava, lavaWait), 45 - 3);

    Down(kLeft);
    ASSERT_TRUE(Until([&] { return InBody(lava); }, 120)) << "the walk never reached the lava" << Where();
    Up(kLeft);
    const int dyingBy = 12;
    EXPECT_TRUE(Until([&] { return Of(isDying) == 1 || Of(isDead) == 1; }, dyingBy))
        << "the lava did not kill the player" << Where();
    bool sank = false;
    for (int n = 0; n < 20 && !sank; ++n) {
        sank = Of(isDying) == 1 && Of(speed_V) == 4 && Of(speed_H) == 0;
        G().Frames(1);
    }
    EXPECT_TRUE(sank) << "the dying player did not sink" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s40b1's harmful water lies behind the start. A player who walks into it
// and stays is hurt once the exposure passes its limit, and not before some
// frames in it.
TEST_F(WaterPlay, TheStage40BonusHarmfulWaterHurtsAPlayerWhoStaysInIt) {
    EnterAfresh(a::s40b1);
    if (HasFatalFailure()) return;
    const Val pool = Body(kHarmful);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, pool))) << "the room holds no harmful water";
    EXPECT_FALSE(InBody(pool)) << "the player starts in the water";
    const double hp = ToReal(F().global[g::player_HP]);

    Down(kLeft);
    ASSERT_TRUE(Until([&] { return InBody(pool); }, 120)) << "the walk never reached the water" << Where();
    Up(kLeft);
    G().Frames(5);
    EXPECT_EQ(ToReal(F().global[g::player_HP]), hp) << "hurt at once";
    EXPECT_GT(V(pool, inWaterDuration), 0) << "no exposure counted";
    EXPECT_TRUE(Until([&] { return ToReal(F().global[g::player_HP]) < hp || Of(isDying) == 1; }, 40))
        << "the water never hurt the player" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
