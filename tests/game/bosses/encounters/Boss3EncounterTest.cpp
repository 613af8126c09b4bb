// The third boss's encounter in its arena, s25, played on the stand-in
// package through the real start-up with the arrows and the jump key alone,
// from the stage's start to its goal. The players walk in and touch the
// arena; the director plays its opening (the boss turns, bows, leaps off)
// and the fight begins. The boss cannot be hurt while it runs: every stomp a
// player lands on it goes through the enemy-contact handling to the
// director, which makes it teleport away; every third stomp leaves the
// stage's warp marker (one of the room's bonus warps) at the boss instead.
// The player walks into the open marker and is carried to its bonus room,
// the director going along; there the player takes the coin the room gives
// out, the won countdown hands the players back to the arena, the director
// plays the return scene of that warp under the visit's weather, and the
// fight resumes with the next stage's attack. In the fourth the boss
// vanishes and glides on out of reach, and is stomped once its hop has
// brought it back down. In the fifth stage the boss
// leaves the arena and forty stars fall; once none is left the last marker
// opens. After its bonus room the closing plays, the released boss falls to
// the next stomp, and the players leave by the stage's goal for the map.
// And the stage restarted by the pause menu from the first bonus room starts
// the encounter again from the stage's start.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/bosses/encounters/Boss3Fight.h"

namespace {

using namespace boss3fight;

class Boss3Encounter : public Boss3Fight {};

TEST_F(Boss3Encounter, FiveWarpsOpenedByStompsThenTheFinalStompDefeatsTheBossAndThePlayersLeaveByTheGoal) {
    ASSERT_TRUE(G().Enter(a::s25, 30)) << Where();
    ASSERT_TRUE(Exists(a::oCutscene_Boss3) && Exists(a::oRuzova)) << "the arena holds its director and its boss";
    EXPECT_EQ(D(isActive), 0) << Where();
    EXPECT_EQ(D(scene), kOpening) << Where();

    auto chase = [&] { ChaseFrame(); };
    ASSERT_NO_FATAL_FAILURE(IntoTheFight());
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, Val(double(kPerch))))) << "the arena holds its perch";

    for (int stage = 0; stage < 4; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        const Stage& st = kStages[stage];
        // Two stomps, each a dodge: the boss teleports and the director
        // counts it; the warp count stays.
        for (int stomp = 1; stomp <= 2; ++stomp) {
            const double before = D(dodgeCount);
            const double bossX = V(Boss(), x);
            ASSERT_TRUE(Play(chase, [&] { return D(dodgeCount) > before || D(warpCount) > stage; }, 2000))
                << "stomp " << stomp << " never landed" << Where();
            EXPECT_EQ(D(dodgeCount), stomp) << Where();
            EXPECT_EQ(D(warpCount), stage) << Where();
            EXPECT_NE(V(Boss(), x), bossX) << "the boss teleported" << Where();
        }
        // The third stomp: no teleport; the stage's warp marker opens where
        // the boss stands, and the dodge count starts again.
        ASSERT_TRUE(Play(chase, [&] { return D(warpCount) > stage; }, 2000)) << "the third stomp never landed" << Where();
        EXPECT_EQ(D(dodgeCount), 0) << Where();
        EXPECT_EQ(V(Boss(), sprite_index), a::kSpriteRuzovaLoop) << Where();
        if (stage == 2) EXPECT_GE(m_dashSeen, kDashLoopEnd) << "the boss never ran its dash" << Where();
        if (stage == 3) {
            EXPECT_TRUE(m_glidedGone) << "the boss never vanished into its glide" << Where();
            EXPECT_TRUE(m_hoppedBack) << "the glide never ended in its hop back" << Where();
        }
        ASSERT_NO_FATAL_FAILURE(TakeMarker(st, V(Boss(), x), V(Boss(), y) - 15));
        ASSERT_NO_FATAL_FAILURE(WinBonusRoom(stage));
        // Back in the arena: the return scene of this warp, the weather of
        // the visit, then the fight again with the next stage's attack.
        EXPECT_EQ(D(backgroundScene), stage + 1) << Where();
        // Return scenes 2 to 4 stand the double where the hidden boss
        // waits, the anchor shifted by the scene's own offset.
        G().Frames(5);
        if (stage >= 1) {
            const Val anchor = First(a::kRuzovaAnchor);
            ASSERT_NO_FATAL_FAILURE(
                DoubleStandsAt(V(anchor, x) + kReturnDouble[stage - 1].dx, V(anchor, y) + kReturnDouble[stage - 1].dy,
                               kReturnDouble[stage - 1].sprite));
        }
        ASSERT_TRUE(Play([&] { G().Frames(1); }, [&] { return D(backgroundScene) == 0; }, 300)) << Where();
        EXPECT_EQ(ToReal(F().global[g::weather_Snow]), st.snow) << Where();
        EXPECT_EQ(ToReal(F().global[g::weather_Wind]), st.wind) << Where();
        EXPECT_EQ(D(scene), kFight) << Where();
        EXPECT_EQ(D(warpCount), stage + 1) << Where();
    }

    EXPECT_GT(m_perched, 100) << "the boss rested in the fight";
    EXPECT_EQ(m_offPerch, 0) << "a resting boss stood off its perch";

    // The star shower: the boss leaps out of the arena and the forty stars
    // fall; the player waits clear of their rows, left of the arena. With no
    // star left the last marker opens in the arena's middle, over the floor.
    {
        SCOPED_TRACE("the star shower");
        auto aside = [&] { AsideFrame(); };
        ASSERT_TRUE(Play(aside, [&] { return Exists(a::oHazard_Star) && IsTrue(F().Of(Boss())[phasedOut]); }, 600))
            << "the boss never left the arena" << Where();
        EXPECT_EQ(ToReal(F().Call(fn::instance_number, Obj(a::oHazard_Star))), kStars) << Where();
        ASSERT_TRUE(Play(aside, [&] { return D(warpCount) == 5; }, kShowerFrames)) << "the stars never all fell" << Where();
        EXPECT_FALSE(Exists(a::oHazard_Star)) << Where();
        EXPECT_EQ(V(Val(double(kStages[4].marker)), sprite_index), a::kBonusGateSprite) << Where();
        // Left to wait by the open marker, the shower's count runs on: at
        // its 1800th frame the double drops from above the view to the
        // anchor's spot, falling turned away, and lands facing the player.
        {
            const Val d = First(a::kRuzovaDouble), anchor = First(a::kRuzovaAnchor);
            const double landX = V(anchor, x) + 54, landY = V(anchor, y) - 29;
            EXPECT_EQ(V(d, y), -100) << "the double waits above the view" << Where();
            bool fell = false;
            ASSERT_TRUE(Play(
                aside,
                [&] {
                    if (V(d, y) > -100 && V(d, y) < landY) {
                        fell = fell || (V(d, sprite_index) == a::kSpriteRuzovaFall && V(d, image_xscale) == -1 &&
                                        V(d, x) == landX);
                    }
                    return V(d, y) == landY;
                },
                kDoubleDropsAt + 60))
                << "the double never dropped" << Where();
            EXPECT_TRUE(fell) << "the double was never seen falling" << Where();
            EXPECT_EQ(V(d, x), landX) << Where();
            EXPECT_EQ(V(d, sprite_index), a::kSpriteRuzovaDoubleA) << Where();
            EXPECT_EQ(V(d, image_xscale), 1) << Where();
            EXPECT_GE(V(Boss(), pause_Action2), kDoubleDropsAt + (landY + 100) / kDoubleFall - 1) << Where();
            EXPECT_EQ(D(warpCount), 5) << "the double's drop opens no further marker" << Where();
        }
        ASSERT_NO_FATAL_FAILURE(TakeMarker(kStages[4], D(bbox_midx), D(bbox_midy), false));
        ASSERT_NO_FATAL_FAILURE(WinBonusRoom(4));
    }

    // The last return: the cinematic state and the closing timeline, then
    // the boss is released and can be hurt.
    EXPECT_EQ(D(backgroundScene), 5) << Where();
    ASSERT_TRUE(Play([&] { G().Frames(1); }, [&] { return D(scene) == kClosing; }, 300)) << Where();
    EXPECT_TRUE(IsTrue(F().global[g::cutscene])) << "the closing is a cutscene" << Where();
    const int closing = m_frame;
    ASSERT_TRUE(Play([&] { G().Frames(1); }, [&] { return D(scene) == kAfterwards; }, kOpeningFrames + 60)) << Where();
    EXPECT_GE(m_frame - closing, kOpeningFrames - 120) << Where();
    EXPECT_EQ(D(warpCount), kFightOver) << Where();
    EXPECT_FALSE(IsTrue(F().Of(Boss())[isUntouchable])) << Where();

    // The final stomp defeats the boss: the defeat is set up, the boss shows
    // its defeat and stays down.
    DrawFor(kDrawnFrames);
    ASSERT_TRUE(Play(chase, [&] { return D(scene) == kDefeated; }, 2000)) << "the final stomp never landed" << Where();
    EXPECT_EQ(V(Boss(), sprite_index), a::kSpriteRuzovaDefeated) << Where();
    EXPECT_EQ(V(Director(), cameraStop), 1) << Where();
    G().Frames(60);
    EXPECT_EQ(D(scene), kDefeated) << Where();
    EXPECT_EQ(V(Boss(), dealsDamage), 0) << Where();

    // The way out: the stage's goal at the arena's far side; its clear
    // leaves for the map, whose room start ends the director.
    Hold(0);
    const double springLeft = V(First(a::oGoal_Spring), bbox_left);
    bool sprung = false;
    auto toGoal = [&] {
        if (m_jumpFor > 0 && --m_jumpFor == 0) IO_OnKeyUp(kJump, 0);
        Hold(sprung ? 0 : kRight);
        const double px = V(Player(), x);
        const double toBoss = V(Boss(), x) - px;
        // Over the fallen boss, then onto the goal's spring.
        const bool overBoss = toBoss > 0 && toBoss < kJumpFar;
        const bool atSpring = !sprung && px >= springLeft - 24;
        if ((overBoss || atSpring) && m_jumpFor == 0 && IsTrue(F().Of(Player())[onGround])) {
            IO_OnKeyDown(kJump, 0, false);
            m_jumpFor = kJumpHeld;
            sprung = atSpring;
        }
        G().Frames(1);
    };
    ASSERT_TRUE(Play(toGoal, [&] { return ToReal(F().global[g::stageType]) == kStageCleared; }, 1500))
        << "the goal was not reached" << Where();
    Hold(0);
    ASSERT_TRUE(Play([&] { G().Frames(1); }, [&] { return G().Room() != a::s25; }, 1500)) << "the clear never left" << Where();
    G().Frames(5);
    // (The map the game last stood on: the first one, as the test enters
    // the arena from the title.)
    EXPECT_EQ(G().Room(), a::w1) << "the clear leads back to the map";
    EXPECT_FALSE(Exists(a::oCutscene_Boss3)) << "the director ends with the encounter" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The first warp taken, the stage is restarted from its bonus room by the
// pause menu (a boss stage's bonus room keeps the stage's restart): the
// bonus is left, its return spot forgotten, and the stage starts again from
// its start with the director waiting for the arena's touch.
TEST_F(Boss3Encounter, TheStageRestartedFromTheFirstBonusRoomStartsTheEncounterAgain) {
    constexpr int kPause = 27, kDown = 40, kEnter = 13;
    constexpr double kRestartStageRow = 101, kYes = 80;
    ASSERT_TRUE(G().Enter(a::s25, 30)) << Where();
    const double startX = V(Player(), x);
    ASSERT_NO_FATAL_FAILURE(IntoTheFight());
    ASSERT_TRUE(Play([&] { ChaseFrame(); }, [&] { return D(warpCount) > 0; }, 6000)) << "the third stomp never landed" << Where();
    ASSERT_NO_FATAL_FAILURE(TakeMarker(kStages[0], V(Boss(), x), V(Boss(), y) - 15));
    Hold(0);
    ASSERT_TRUE(IsTrue(F().global[g::isBonus]));
    ASSERT_TRUE(Until([&] { return !IsTrue(F().global[g::room_JustStarted]); }, 200));
    G().Frames(30);
    const auto chosen = [&] {
        const Val menu = First(a::oMenu);
        return ToReal(F().Of(menu)[option][F().Of(menu)[selectedOption]]);
    };
    for (int tries = 0; tries < 10 && !Exists(a::oMenu); ++tries) Press(kPause);
    ASSERT_TRUE(Exists(a::oMenu)) << "the pause menu did not open" << Where();
    for (int rows = 0; rows < 8 && chosen() != kRestartStageRow; ++rows) Press(kDown);
    ASSERT_EQ(chosen(), kRestartStageRow) << "the bonus room's pause menu has no stage restart" << Where();
    Press(kEnter);
    for (int sides = 0; sides < 2 && Exists(a::oMenu) && chosen() != kYes; ++sides) Press(kRight);
    if (Exists(a::oMenu) && chosen() == kYes) Press(kEnter);
    ASSERT_TRUE(Until([&] {
        return G().Room() == a::s25 && !IsTrue(F().global[g::room_JustStarted]) && Exists(a::kPlayerOne) &&
               !Exists(a::oGUI_ScreenTransition);
    }, 900)) << "the restart did not lead back into the arena's stage" << Where();
    EXPECT_FALSE(IsTrue(F().global[g::isBonus])) << "the bonus was not left" << Where();
    EXPECT_FALSE(IsTrue(F().global[g::player_Return_X])) << "the bonus's return spot is still noted";
    EXPECT_NEAR(V(Player(), x), startX, 16) << "the stage did not start again at its start" << Where();
    EXPECT_EQ(D(isActive), 0) << "the director did not start again" << Where();
    EXPECT_EQ(D(warpCount), 0) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
