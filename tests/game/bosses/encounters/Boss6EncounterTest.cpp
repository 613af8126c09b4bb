// The storm fight of stage 43 played in the started game by key presses, as
// a person plays it: the room entered by the game's own room change, the
// first player walking right past the director's edge and off the ledge,
// struck dead by the stage's lightning and sunk; the octopus avatar rises
// with the first health bars, which fill with the game held; then the storm
// fires its volleys at it. The octopus's ink shots, fired by attack presses,
// wear the storm down until its twister catches the avatar; the arena changes
// and the middle battle's bar fills. In the middle battle the Capt. Pipt
// avatar, steered by the arrows, jumps under the storm and strikes up into
// it until the storm is down to its second threshold; the storm withdraws,
// the Ruzova avatar rams it from below the arena, bursting through the wall
// in the arena's floor, whose hidden pieces show, lands, runs over the
// players' barrels, smashing them, and flies off with the characters;
// behind a screen transition the chase is set up and its bar
// fills, and the players' bodies come to rest in the room's camera stop,
// which holds the camera still; in the chase the avatar keeps clear of the
// storm and its shots and hops over the enemies of each wave, which fly on
// into the storm, until the storm is beaten. The closing scenes follow: the
// avatar rises away, the beaten storm falls behind a cover, the players are
// put beside the goal, a flame revives them and the closing actor hops off,
// which ends the encounter; the first player walks to the goal and jumps
// onto its spring, which clears the stage and leads on to the credits.
//
// The game is started once for the program, and the room is entered once: one
// test case per stretch of the fight would replay the stretches before it, so
// the fight is one case that walks tables of checkpoints.
#include "tests/game/bosses/encounters/Boss6Play.h"

namespace {

using namespace gametest::boss6;

TEST_F(Boss6Encounter, TheStormFightPlaysFromTheFirstArenaToTheGoal) {
    ASSERT_NO_FATAL_FAILURE(PlayToTheMiddleBattle());
    const double twisterHp = kTwisterHp;
    // The middle battle: the storm takes a point for each of Capt. Pipt's
    // strikes that meets it, and the bar shows it.
    // Its second threshold: 8.
    const double secondHp = 8;
    m_drive = [this] { PiptPlay(); };
    ASSERT_NO_FATAL_FAILURE(Play({
        {"Capt. Pipt's first strike up meets the storm", 900, [&] { return StormHp() < twisterHp; },
         [&] {
             EXPECT_EQ(Scene(), 6);
             EXPECT_EQ(StormHp(), twisterHp - 1);
             EXPECT_EQ(Bar(kRowFrame, kStormBar), kStormStart - StormHp());
             EXPECT_EQ(V(First(a::oPlayer_CaptPipt), sprite_index), a::kSpritePiptAvatarStrikeUpAir);
         }},
        {"the strikes wear the storm down to its second threshold", 4000, [&] { return Scene() == 7; },
         [&] {
             EXPECT_EQ(StormHp(), secondHp);
             EXPECT_EQ(Bar(kRowFrame, kStormBar), kStormStart - secondHp);
             EXPECT_GT(V(First(a::oPlayer_CaptPipt), hp), 0);
             EXPECT_TRUE(IsTrue(F().global[g::cutscene]));
         }},
    }));
    StopDriving();
    // The storm withdraws; the Ruzova avatar, waiting below the arena, rams
    // up through the wall in the arena's floor, which breaks and shows its
    // pieces, and on into the storm; it lands, runs over the players'
    // barrels, smashing them, and flies off with the living characters.
    ASSERT_TRUE(Exists(a::kWallPieceHidden) && Exists(a::kWallPieceEnemyHit));
    EXPECT_EQ(V(First(a::kWallPieceHidden), image_alpha), 0);
    EXPECT_EQ(V(First(a::kWallPieceEnemyHit), image_alpha), 0);
    ASSERT_NO_FATAL_FAILURE(Play({
        {"the ram bursts through the wall in the arena's floor", 600,
         [&] { return ToReal(F().Of(Leader())[sprite_index]) == a::kSpriteRuzovaAvatarImpact; },
         [&] {
             EXPECT_EQ(Scene(), 7);
             EXPECT_EQ(V(Leader(), isActive), 2);
             EXPECT_NE(V(Leader(), pause_Action), 9999);
             EXPECT_EQ(V(First(a::kWallPieceHidden), image_alpha), 1);
             EXPECT_EQ(V(First(a::kWallPieceEnemyHit), image_alpha), 1);
         }},
        {"the Ruzova avatar's ram meets the storm", 600, [&] { return Scene() == 8; },
         [&] {
             EXPECT_EQ(V(Leader(), pause_Action), 9999);
             EXPECT_EQ(V(First(a::oPlayer_CaptPipt), isActive), 0);
         }},
        {"the storm climbs out of the room and the avatar lands", 600, [&] { return Scene() == 9; },
         [&] {
             EXPECT_EQ(V(First(a::oVirazStorm), y), -40);
             EXPECT_EQ(V(Leader(), isActive), 4);
             EXPECT_TRUE(Exists(a::oScenery_BossBarrel));
             // Each player's figure has flown into its barrel, at the
             // barrel's x (its flight's last step takes it a step's 1.67 px
             // past), and the barrel stands round that x.
             for (const Val& barrel : All(a::oScenery_BossBarrel)) {
                 EXPECT_EQ(V(barrel, drawPlayer), 0) << "a figure is still flying";
                 EXPECT_NEAR(V(barrel, playerX), V(barrel, x), 2);
                 EXPECT_EQ((V(barrel, bbox_left) + V(barrel, bbox_right)) / 2, V(barrel, x))
                     << "the figure landed beside the barrel's middle: it spans " << V(barrel, bbox_left) << " to "
                     << V(barrel, bbox_right);
             }
         }},
        {"the avatar's run smashes the players' barrels", 600, [&] { return !Exists(a::oScenery_BossBarrel); },
         [&] {
             EXPECT_EQ(Scene(), 9);
             EXPECT_EQ(ToReal(F().Of(Leader())[sprite_index]), a::kSpriteRuzovaAvatarRun);
         }},
        {"the run ends in the take-off and the avatar flies out of the view", 900, [&] { return Scene() == 10; },
         [&] {
             EXPECT_LT(V(Leader(), x), ViewX() - 30);
             EXPECT_EQ(V(Leader(), pause_Action), 9999);
             EXPECT_EQ(ToReal(F().Of(Leader())[sprite_index]), a::kSpriteRuzovaAvatarFly);
         }},
        {"behind the cover the chase is set up and its bar fills with the game held", 600,
         [&] { return Paused() && SceneTime() == 9999; },
         [&] {
             EXPECT_EQ(Scene(), 10);
             EXPECT_FALSE(Exists(a::oPlayer_CaptPipt));
             EXPECT_EQ(Bar(kRowSprite, kAvatarBar), a::sBoss6Bar_Chase);
             EXPECT_EQ(ToReal(F().global[g::weather_Wind]), 50);
             EXPECT_EQ(V(First(a::oVirazStorm), isActive), 5);
         }},
        {"the chase is on", 300, [&] { return Scene() == 11 && !Paused(); },
         [&] {
             EXPECT_EQ(Bar(kRowFrame, kAvatarBar), 0);
             EXPECT_EQ(V(Leader(), isActive), 1);
             EXPECT_EQ(StormHp(), secondHp);
         }},
    }));
    // The chase: each wave's enemy, jumped over, flies on into the storm.
    // The players' bodies lie still below the view, and the camera stop
    // they landed in holds the camera where the chase put it.
    const double chaseViewX = ViewX();
    m_drive = [this] { ChasePlay(); };
    ASSERT_NO_FATAL_FAILURE(Play({
        {"an enemy of the waves flies into the storm", 1500, [&] { return StormHp() < secondHp; },
         [&] {
             EXPECT_EQ(Scene(), 11);
             EXPECT_EQ(StormHp(), secondHp - 1);
             EXPECT_EQ(Bar(kRowFrame, kStormBar), kStormStart - StormHp());
             EXPECT_GT(V(Leader(), hp), 0);
             EXPECT_TRUE(IsTrue(F().Of(First(a::oCamera))[isMagnetised]));
         }},
        {"the waves wear the storm down to half its points", 2400, [&] { return StormHp() <= secondHp / 2; },
         [&] {
             EXPECT_EQ(Scene(), 11);
             EXPECT_EQ(StormHp(), secondHp / 2);
             EXPECT_EQ(Bar(kRowFrame, kStormBar), kStormStart - StormHp());
             EXPECT_GT(V(Leader(), hp), 0);
             EXPECT_EQ(ViewX(), chaseViewX);
             EXPECT_EQ(ToReal(F().global[g::view_Y]), 0);
         }},
        {"the waves wear the storm down to its last point", 3000, [&] { return StormHp() <= 1; },
         [&] {
             EXPECT_EQ(Scene(), 11);
             EXPECT_GT(V(Leader(), hp), 0);
         }},
        {"the last enemy to fly into the storm beats it", 1500, [&] { return Scene() == 12; },
         [&] {
             EXPECT_EQ(StormHp(), 0);
             EXPECT_EQ(Bar(kRowFrame, kStormBar), kStormStart);
             EXPECT_GT(V(Leader(), hp), 0);
             EXPECT_EQ(V(Leader(), isActive), 10);
             EXPECT_TRUE(IsTrue(F().global[g::cutscene]));
         }},
    }));
    StopDriving();
    ASSERT_NO_FATAL_FAILURE(PlayTheClose());
    ASSERT_NO_FATAL_FAILURE(PlayTheWayOut());
}

}  // namespace
