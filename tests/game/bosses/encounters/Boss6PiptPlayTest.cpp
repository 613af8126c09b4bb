// Capt. Pipt played in the storm fight of stage 43 by keys, in its own
// program beside the whole encounter's, so that each starts the game and
// the fight afresh.
#include "tests/game/bosses/encounters/Boss6Play.h"

namespace {

using namespace gametest::boss6;

// Capt. Pipt steered through its moves in the middle battle: a turn and a run
// on the floor, the standing pose once the arrows are let go, a strike on the
// floor and one in the air, a turn while falling, and a downward strike that
// bounces off the floor. Then it jumps into the storm's body without a strike
// until its four points are gone: it hops back against its facing and slides
// to a stop, and the fight goes on to the storm's withdrawal without it.
TEST_F(Boss6Encounter, CaptPiptsMovesAndItsDefeatPlayInTheMiddleBattle) {
    ASSERT_NO_FATAL_FAILURE(PlayToTheMiddleBattle());
    // The octopus's last shot may have left the attack held.
    Hold(kAttack, false);
    const Val pipt = First(a::oPlayer_CaptPipt);
    const auto sprite = [&] { return V(pipt, sprite_index); };
    const auto grounded = [&] { return V(pipt, onGround) == 1; };
    const auto facing = [&] { return V(pipt, object_Direction); };
    // Free to act: on the floor, no cool-down, no turn, the game not held.
    const auto ready = [&] {
        return grounded() && V(pipt, pause_Action) == 0 && V(pipt, isTurning) == 0 && !Paused();
    };
    ASSERT_TRUE(Until(ready, 120));
    // The director left it facing left. Right held: the turn on the floor
    // shows its own pose and flips the facing; then it runs.
    ASSERT_EQ(facing(), -1);
    Hold(kRight, true);
    EXPECT_TRUE(Until([&] { return sprite() == a::kSpritePiptAvatarTurn; }, 10));
    EXPECT_TRUE(Until([&] { return facing() == 1; }, 10));
    EXPECT_TRUE(Until([&] { return sprite() == a::kSpritePiptAvatarRun; }, 10));
    G().Frames(20);
    // Let go, it stands while it still slides.
    Hold(kRight, false);
    EXPECT_TRUE(Until([&] { return sprite() == a::kSpritePiptAvatarStand; }, 10));
    EXPECT_GT(V(pipt, speed_H), 0);
    ASSERT_TRUE(Until(ready, 120));
    // A strike on the floor with no arrow held: the forward strike.
    Hold(kAttack, true);
    EXPECT_TRUE(Until([&] { return sprite() == a::kSpritePiptAvatarStrike; }, 10));
    Hold(kAttack, false);
    ASSERT_TRUE(Until([&] { return ready() && sprite() == a::kSpritePiptAvatarStand; }, 120));
    // A jump, and a strike on the way up: the forward strike in the air.
    Hold(kJump, true);
    ASSERT_TRUE(Until([&] { return !grounded() && V(pipt, speed_V) < 0; }, 10));
    Hold(kAttack, true);
    EXPECT_TRUE(Until([&] { return sprite() == a::kSpritePiptAvatarStrikeAir; }, 10));
    Hold(kAttack, false);
    Hold(kJump, false);
    // Past the top of the jump, left held: the turn while falling.
    ASSERT_TRUE(Until([&] { return !grounded() && V(pipt, speed_V) >= 0 && !Paused(); }, 60));
    Hold(kLeft, true);
    EXPECT_TRUE(Until([&] { return sprite() == a::kSpritePiptAvatarTurnFall; }, 10));
    EXPECT_FALSE(grounded());
    Hold(kLeft, false);
    ASSERT_TRUE(Until(ready, 120));
    const double floorY = V(pipt, y);
    // A jump, and near the floor on the way down a strike with down held:
    // the downward strike, which bounces the avatar up before it lands, with
    // the short boost of a bounce.
    Hold(kJump, true);
    ASSERT_TRUE(Until([&] { return !grounded(); }, 10));
    Hold(kJump, false);
    ASSERT_TRUE(Until([&] { return V(pipt, speed_V) > 1 && V(pipt, y) > floorY - 48 && !Paused(); }, 90));
    Hold(kDown, true);
    Hold(kAttack, true);
    EXPECT_TRUE(Until([&] { return sprite() == a::kSpritePiptAvatarStrikeDown; }, 10));
    EXPECT_TRUE(Until([&] { return V(pipt, speed_V) < 0; }, 20));
    EXPECT_EQ(sprite(), a::kSpritePiptAvatarStrikeDown);
    EXPECT_FALSE(grounded());
    EXPECT_EQ(V(pipt, speed_V), -4.199999999999999);
    EXPECT_EQ(V(pipt, speed_Jump_Add), 5);
    Hold(kDown, false);
    Hold(kAttack, false);
    ASSERT_TRUE(Until(ready, 120));
    ASSERT_EQ(G().Errors(m_errors), "");

    // Into the storm's body: under it, a jump held for its boost, no strike.
    m_drive = [this] { PiptPlay(false); };
    const double gravity = ToReal(F().global[g::gravity]);
    double facedBefore = facing();
    ASSERT_NO_FATAL_FAILURE(Play({
        {"the storm's body takes Capt. Pipt's four points", 3000,
         [&] {
             if (sprite() != a::kSpritePiptAvatarDefeat) {
                 facedBefore = facing();
                 return false;
             }
             return true;
         },
         [&] {
             // The first frame of the defeat: a hop back against the facing.
             EXPECT_LE(V(pipt, hp), 0);
             EXPECT_EQ(Bar(kRowFrame, kAvatarBar), kBarEmpty);
             EXPECT_EQ(V(pipt, image_index), 0);
             EXPECT_EQ(facing(), facedBefore);
             EXPECT_EQ(V(pipt, speed_H), -facedBefore);
             EXPECT_DOUBLE_EQ(V(pipt, speed_V), -2.8 + gravity);
             EXPECT_GT(StormHp(), 8);
         }},
    }));
    StopDriving();
    // Then the slide: it moves by its speed, at first through the air, and
    // once down loses 5 % of its speed a frame until it stops.
    const double viewLeft = ViewX() + 10, viewRight = ViewX() + kViewWidth - 10;
    bool landed = false;
    for (int n = 0; n < 400 && std::abs(V(pipt, speed_H)) > 0.01; ++n) {
        const double x0 = V(pipt, x), speed0 = V(pipt, speed_H);
        const bool down = grounded();
        G().Frames(1);
        ASSERT_EQ(sprite(), a::kSpritePiptAvatarDefeat);
        if (Paused()) continue;
        const double expected = down ? speed0 * 0.95 : speed0;
        ASSERT_NEAR(V(pipt, speed_H), expected, 1e-9) << "frame " << n;
        ASSERT_NEAR(V(pipt, x), std::clamp(x0 + speed0, viewLeft, viewRight), 1e-3) << "frame " << n;
        landed = landed || down;
    }
    EXPECT_TRUE(landed);
    EXPECT_TRUE(grounded());
    EXPECT_LE(std::abs(V(pipt, speed_H)), 0.01);
    // The fight goes on: the storm withdraws and the Ruzova avatar rams it,
    // with the beaten avatar lying where it stopped.
    ASSERT_NO_FATAL_FAILURE(Play({
        {"the storm withdraws with Capt. Pipt beaten", 600, [&] { return Scene() == 8; },
         [&] { EXPECT_EQ(sprite(), a::kSpritePiptAvatarDefeat); }},
    }));
}

}  // namespace
