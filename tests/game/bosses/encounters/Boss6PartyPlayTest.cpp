// The storm fight of stage 43 played by keys with both characters in the
// party, in its own program beside the encounter's, which plays it with the
// duck alone: the first stage's walk brings the turtle in, and the fight is
// played from its start to the Ruzova avatar's run off with the characters.
#include "tests/game/bosses/encounters/Boss6Play.h"

namespace {

using namespace gametest::boss6;

// The frame of the avatar's run on which the director tells it who lives.
constexpr double kToldFrame = 30;

// With the turtle alive beside the duck, the director tells the avatar that
// both ride: it keeps both riders' layers on its body, the run's and then
// the take-off's, each rider its own.
TEST_F(Boss6Encounter, BothLivingCharactersRideTheAvatarOutOfTheView) {
    ASSERT_EQ(Party(), "");
    ASSERT_NO_FATAL_FAILURE(PlayToTheMiddleBattle());
    m_drive = [this] { PiptPlay(); };
    ASSERT_NO_FATAL_FAILURE(Play({
        {"the strikes wear the storm down to its second threshold", 4900, [&] { return Scene() == 7; },
         [] {}},
    }));
    StopDriving();
    const Val leader = Leader();
    const auto layer = [&](const kwl::Var& rider, int k) { return ToReal(F().Of(leader)[rider][k]); };
    ASSERT_NO_FATAL_FAILURE(Play({
        {"the storm climbs out of the room and the avatar lands", 1200, [&] { return Scene() == 9; },
         [&] {
             // Nobody has told it yet: neither rider is on it.
             EXPECT_EQ(layer(duckSprite, 0), 0);
             EXPECT_EQ(layer(turtleSprite, 0), 0);
         }},
        {"the avatar is told who lives", 60, [&] { return SceneTime() == kToldFrame; },
         [&] {
             // Both characters are in the party and neither is out of it.
             ForEach(a::pPlayer, [&](const Val& p) {
                 EXPECT_FALSE(IsTrue(F().global[g::player_isDead][ToReal(F().Of(p)[player])]));
             });
             EXPECT_EQ(layer(duckSprite, 0), 1);
             EXPECT_EQ(layer(turtleSprite, 0), 1);
         }},
        {"the avatar's run carries both riders", 60,
         [&] { return ToReal(F().Of(leader)[sprite_index]) == a::kSpriteRuzovaAvatarRun; },
         [&] {
             G().Frames(1);
             EXPECT_EQ(layer(duckSprite, 1), a::kSpriteRuzovaAvatarDuckRun);
             EXPECT_EQ(layer(turtleSprite, 1), a::kSpriteRuzovaAvatarTurtleRun);
         }},
        {"the take-off carries both riders", 900,
         [&] { return ToReal(F().Of(leader)[sprite_index]) == a::kSpriteRuzovaAvatarFly; },
         [&] {
             G().Frames(1);
             EXPECT_EQ(layer(duckSprite, 1), a::kSpriteRuzovaAvatarDuckTakeOff);
             EXPECT_EQ(layer(turtleSprite, 1), a::kSpriteRuzovaAvatarTurtleTakeOff);
         }},
        {"the avatar flies out of the view", 900, [&] { return Scene() == 10; }, [] {}},
    }));
}

}  // namespace
