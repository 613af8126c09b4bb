// The storm fight of stage 43 played by keys from the room's start into the
// octopus avatar's fight, watching the clouds the storm trails and the
// scenery it flies in across.
#include "tests/game/bosses/encounters/Boss6Play.h"

namespace {

using namespace gametest::boss6;

// The storm trails clouds as it fights: each cloud drifts off on the speed
// the storm gives it, fading by 0.01 a step while the game runs, and is gone
// once it has faded out.
TEST_F(Boss6Encounter, TheStormsCloudsDriftAndFadeOut) {
    if (G().Room() == a::s43) ASSERT_TRUE(G().EnterAfresh(a::s43));
    ASSERT_NO_FATAL_FAILURE(Enter());
    ASSERT_NO_FATAL_FAILURE(Play(ToTheOctopusFight()));
    IO_OnKeyUp(kRight, 0);
    auto newestCloud = [&] {
        Val found(-4.0);
        ForEach(a::oEffect, [&](const Val& each) {
            if (V(each, sprite_index) == a::kSpriteStormCloud && V(each, image_alpha) > 1 - 1e-6) found = each;
        });
        return found;
    };
    Val cloud(-4.0);
    ASSERT_NO_FATAL_FAILURE(Play({
        {"the storm makes a cloud", 600, [&] {
             cloud = newestCloud();
             return IsTrue(F().Call(fn::instance_exists, cloud));
         }, [] {}},
    }));
    double alpha = V(cloud, image_alpha), lastX = V(cloud, x);
    const double startX = lastX;
    const double speedH = V(cloud, speed_H);
    int steps = 0;
    bool even = true;
    for (int n = 0; n < 400 && IsTrue(F().Call(fn::instance_exists, cloud)); ++n) {
        const bool paused = Paused();
        G().Frames(1);
        if (!IsTrue(F().Call(fn::instance_exists, cloud))) break;
        const double now = V(cloud, image_alpha);
        if (!paused) {
            ++steps;
            // Made at 1.25, it shows at most fully opaque from its first step.
            even = even && (alpha > 1 ? std::abs(now - 1) < 1e-4 : std::abs(alpha - now - 0.01) < 1e-4);
        }
        alpha = now;
        lastX = V(cloud, x);
    }
    EXPECT_FALSE(IsTrue(F().Call(fn::instance_exists, cloud))) << "the cloud never went";
    EXPECT_GT(steps, 90) << "the cloud went before it had faded";
    EXPECT_TRUE(even) << "the cloud did not fade by 0.01 a step";
    EXPECT_LT(alpha, 0.05) << "the cloud went before it had faded out";
    ASSERT_NE(speedH, 0) << "the cloud was given no drift";
    EXPECT_GT((lastX - startX) * speedH, 0) << "the cloud did not drift its way";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Flying in, the storm crosses a cloud platform drawn in front of it: while
// they meet it is raised in front of the scenery, and once it is past,
// lowered to just in front of the players; when the fight starts it keeps
// its place.
TEST_F(Boss6Encounter, TheStormFlyingInIsRaisedInFrontOfTheSceneryItCrosses) {
    if (G().Room() == a::s43) ASSERT_TRUE(G().EnterAfresh(a::s43));
    ASSERT_NO_FATAL_FAILURE(Enter());
    const Val storm = First(a::oVirazStorm);
    const double front = ToReal(F().global[g::layer_Objects_Front]) - 10;
    const double players = ToReal(F().global[g::layer_Player]) - 10;
    ASSERT_EQ(V(storm, dynamicDepth), 1);
    ASSERT_NO_FATAL_FAILURE(Play({
        {"the storm meets the platform in front of it", 400, [&] { return V(storm, dynamicDepth) == 2; },
         [&] {
             EXPECT_LT(Scene(), 4);
             EXPECT_EQ(V(storm, depth), front);
         }},
        {"past the platform it is lowered again", 200, [&] { return V(storm, dynamicDepth) == 1; },
         [&] { EXPECT_EQ(V(storm, depth), players); }},
        {"the fight sets its place for good", 1500, [&] { return V(storm, dynamicDepth) == 0; },
         [&] { EXPECT_EQ(Scene(), 4); }},
    }));
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
