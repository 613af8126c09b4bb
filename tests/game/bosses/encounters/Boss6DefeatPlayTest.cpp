// The storm fight of stage 43 lost by keys, in its own program beside the
// encounter's, which wins it: the fight is played to the chase, and there the
// Ruzova avatar is steered into the storm until its points are gone. The
// riders drop off it, the music fades, the avatar falls through the floor,
// and the players' loss restarts the stage.
#include "tests/game/bosses/encounters/Boss6Play.h"

namespace {

using namespace gametest::boss6;

// The avatar's points as the chase starts.
constexpr double kAvatarStart = 7;
// The defeat: the pose, the hop shared by the avatar and the riders, the
// riders' step off it to either side and the depth the avatar keeps behind
// them, the stage manager's delay before the loss (without the hasty
// option), the music's fade time, and the drop of the ledge below the
// chase's view, where the players' bodies rest.
constexpr double kDefeatHop = -2.8;
constexpr double kRiderStep = 5;
constexpr double kBehindRiders = 10;
constexpr double kLossDelay = 90;
constexpr double kFadeTime = 500;
constexpr int32_t kDropped = 143924;
constexpr double kDrop = 180;
// Below the floor's top so much the avatar has fallen through it.
constexpr double kThroughFloor = 4;
// The floor of the middle battle and of the chase.
constexpr int32_t kFloor = 143907;

TEST_F(Boss6Encounter, TheAvatarSteeredIntoTheStormLosesTheFightAndTheStageStartsAgain) {
    ASSERT_NO_FATAL_FAILURE(PlayToTheChase());
    EXPECT_EQ(V(Leader(), isActive), 1);
    EXPECT_EQ(V(Leader(), hp), kAvatarStart);
    const Val leader = Leader();
    const Val dropped = Inst(kDropped);
    ASSERT_TRUE(InstanceExists(kDropped)) << "the room holds no ledge that drops at the defeat";
    const double droppedY = V(dropped, y);
    // Into the storm: the arrow toward it held, and a jump now and then to
    // meet its body up in the air.
    m_drive = [&, this] {
        const double dx = V(First(a::oVirazStorm), x) - V(leader, x);
        Hold(kRight, dx > 0);
        Hold(kLeft, dx < 0);
        Flap(V(leader, bbox_bottom) > V(First(a::oVirazStorm), y));
    };
    ASSERT_NO_FATAL_FAILURE(Play({
        {"the storm's hits take the avatar's points", 4000, [&] { return V(leader, hp) <= 0; }, [] {}},
    }));
    // The last hit holds the game for its hit-stop; the defeat begins in
    // the first frame after it.
    ASSERT_NO_FATAL_FAILURE(Play({
        {"the defeat begins", 60, [&] { return V(leader, sprite_index) == a::kSpriteRuzovaAvatarDefeat; }, [] {}},
    }));
    StopDriving();
    // The first frame of the defeat.
    EXPECT_EQ(Scene(), 11);
    const double facing = V(leader, object_Direction);
    EXPECT_EQ(V(leader, speed_H), -facing);
    // The avatar's hop, already pulled down once by its fall.
    EXPECT_GT(V(leader, speed_V), kDefeatHop);
    EXPECT_LT(V(leader, speed_V), 0);
    EXPECT_EQ(ToReal(F().Of(leader)[duckSprite][1]), a::kSpriteRuzovaAvatarNoLayer);
    EXPECT_EQ(ToReal(F().Of(leader)[turtleSprite][1]), a::kSpriteRuzovaAvatarNoLayer);
    // Each rider is put down at the avatar, dead, hopping up: the duck a
    // step behind it and facing back, the turtle a step ahead.
    double deepest = 0;
    int riders = 0;
    ForEach(a::pPlayer, [&](const Val& p) {
        if (!IsTrue(F().Of(p)[isPlayer])) return;
        ++riders;
        const double turtle = V(p, isTurtle), duck = V(p, isDuck);
        EXPECT_EQ(V(p, isDead), 1);
        EXPECT_EQ(V(p, speed_V), kDefeatHop);
        EXPECT_EQ(V(p, x), V(leader, x) + kRiderStep * facing * (turtle - duck));
        EXPECT_EQ(V(p, object_Direction), facing * (2 * turtle - 1));
        deepest = V(p, depth);
    });
    EXPECT_GE(riders, 1);
    EXPECT_EQ(V(leader, depth), deepest + kBehindRiders);
    // The stage manager starts the players' loss, the music fades to
    // silence, and the ledge under the chase has dropped.
    EXPECT_EQ(ToReal(F().Of(First(a::oStage))[names::alarm][0]), kLossDelay);
    EXPECT_EQ(V(First(a::oMusic), last_Fade), 0);
    EXPECT_EQ(V(First(a::oMusic), last_FadeTime), kFadeTime);
    EXPECT_EQ(V(dropped, y), droppedY + kDrop);
    ASSERT_EQ(G().Errors(m_errors), "");
    // From the next frame the floor no longer holds it: the avatar falls
    // through it, and the stage starts again with the fight's opening.
    const double floorTop = V(Inst(kFloor), bbox_top);
    ASSERT_TRUE(Until([&] { return V(leader, y) > floorTop + kThroughFloor; }, 120))
        << "the beaten avatar did not fall through the floor";
    EXPECT_EQ(ToReal(F().Of(leader)[sprite_index]), a::kSpriteRuzovaAvatarDefeat);
    ASSERT_TRUE(Until([&] { return ToReal(F().global[g::frameCount_Room]) < 10; }, 600))
        << "the loss did not start the stage again";
    G().Frames(60);
    EXPECT_EQ(G().Room(), a::s43);
    EXPECT_TRUE(Exists(a::oCutscene_Boss6));
    EXPECT_LT(Scene(), 3);
    EXPECT_EQ(V(Leader(), hp), kAvatarStart);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
