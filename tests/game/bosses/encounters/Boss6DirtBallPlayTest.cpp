// The storm fight of stage 43 played by keys with Capt. Pipt beaten in the
// middle battle, in its own program beside the encounter's: the storm's
// dirt balls still out when the Ruzova avatar's ram bursts the wall in the
// arena's floor are beaten there, and each body stays where its ball died.
#include "tests/game/bosses/encounters/Boss6Play.h"

namespace {

using namespace gametest::boss6;

// The storm's shots are dirt balls of the fourth region.
constexpr double kStormShotRegion = 3;

// Capt. Pipt run into the storm's body until its points are gone, and the
// Ruzova avatar's ram up through the floor until it bursts the wall there.
// The wall's piece that hits the fight's enemies beats every dirt ball the
// storm has out: each leaves a body that, from its first step on, neither
// moves nor falls, and goes once its frames have played.
TEST_F(Boss6Encounter, TheStormsDirtBallsBeatenByTheBurstWallLeaveBodiesWhereTheyDied) {
    ASSERT_NO_FATAL_FAILURE(BeatCaptPiptInTheMiddleBattle());
    const Val leader = Leader();
    const auto sprite = [&](const Val& inst) { return V(inst, sprite_index); };
    // The balls out in the frame before the burst, and where each is.
    struct Ball {
        double x, y;
    };
    std::vector<Ball> out;
    ASSERT_NO_FATAL_FAILURE(Play({
        {"the ram bursts the wall in the floor", 1200,
         [&] {
             if (sprite(leader) == a::kSpriteRuzovaAvatarImpact) return true;
             out.clear();
             for (const Val& ball : All(a::kNoBonusC)) out.push_back({V(ball, x), V(ball, y)});
             return false;
         },
         [] {}},
    }));
    ASSERT_FALSE(out.empty()) << "the storm had no dirt ball out when the wall burst";
    EXPECT_TRUE(All(a::kNoBonusC).empty()) << "a dirt ball outlived the burst";
    // The bodies, in their first steps.
    std::vector<Val> bodies;
    for (const Val& d : All(a::pEnemyDeath)) {
        if (V(d, inheritedObject) == a::kNoBonusC) bodies.push_back(d);
    }
    ASSERT_EQ(bodies.size(), out.size()) << "not one body for each beaten dirt ball";
    std::vector<Ball> at;
    for (const Val& body : bodies) {
        EXPECT_EQ(V(body, regionVariant), kStormShotRegion);
        at.push_back({V(body, x), V(body, y)});
    }
    G().Frames(1);
    for (size_t k = 0; k < bodies.size(); ++k) {
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, bodies[k]))) << "a body went before its first step";
        EXPECT_EQ(V(bodies[k], isActive), 1) << "a body did not launch";
        EXPECT_EQ(V(bodies[k], falls), 0) << "a body falls";
        EXPECT_EQ(V(bodies[k], speed_H), 0);
        EXPECT_EQ(V(bodies[k], speed_V), 0);
    }
    G().Frames(3);
    for (size_t k = 0; k < bodies.size(); ++k) {
        if (!IsTrue(F().Call(fn::instance_exists, bodies[k]))) continue;
        EXPECT_EQ(V(bodies[k], x), at[k].x) << "a body moved from where its ball died";
        EXPECT_EQ(V(bodies[k], y), at[k].y) << "a body moved from where its ball died";
    }
    EXPECT_TRUE(Until([&] {
        for (const Val& body : bodies) {
            if (IsTrue(F().Call(fn::instance_exists, body))) return false;
        }
        return true;
    }, 60)) << "a body stayed on after its frames";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
