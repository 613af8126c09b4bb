// The fourth boss's fight, the BV boss in stage 34, played on the stand-in
// package through the real start-up by key presses alone: the stage entered
// by the game's own room change, a player walks into the arena and touches
// the director, the opening and the roar play, and the player waits out each
// bee wave on a pillar and stomps the boss as it flies its path, four times;
// the boss bursts, its escort of bees flies off, the camera and the music
// are handed back, and the player walks on to the stage's goal, whose clear
// takes the players out of the room. A table of checkpoints says, for each
// step of the encounter, the frames it must come within, the scene and hit
// points it shows and what stands in the room then.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/bosses/encounters/Boss4Fight.h"

namespace {

using namespace boss4fight;

class Boss4Encounter : public Boss4Fight<gametest::OneGamePlay> {};

TEST_F(Boss4Encounter, ThePlayerStompsTheBVBossFourTimesAndWalksOnToTheGoal) {
    auto smoke = [&](double frames) { return Exists(a::oCutscene_Boss4) && V(D(), smokeFrames) == frames; };
    auto hpIs = [&](double left) { return Boss() && V(B(), hp) == left; };
    m_table = {
        {"a player touches the director", [&] { return V(D(), isActive) == 1; }, 100, 300, 1, 4,
         [&] { return ToReal(F().Of(B())[sprite_index]) == a::kSpriteBoss4Waiting && V(B(), phasedOut) == 1; }},
        {"the opening ends: the heal is cleared, the boss rises", [&] { return V(D(), scene) == 2; }, 280, 500, 2, 4,
         [&] { return !Exists(a::oHeal) && V(B(), y) > V(D(), bbox_bottom); }},
        {"the roar", [&] { return V(D(), scene) == 2 && V(D(), scene_Time) == 30; }, 560, 800, 2, 4,
         [&] { return ToReal(F().Of(B())[sprite_index]) == a::kSpriteBoss4Roar && InView(B()); }},
        {"the fight begins, the first wave comes", [&] { return V(D(), scene) == 3 && Bees() > 0; }, 620, 900, 3, 4,
         [&] { return V(B(), isAngry) == 1 && V(B(), phasedOut) == 0 && IsTrue(F().global[g::cutscene_Skipped]); }},
        {"the first stomp", [&] { return hpIs(3); }, 1500, 3500, 3, 3,
         [&] { return smoke(60) && V(D(), action) == 1 && V(B(), phasedOut) == 1; }, true},
        {"the second stomp", [&] { return hpIs(2); }, 2800, 5500, 3, 2, [&] { return smoke(30); }, true},
        {"the third stomp", [&] { return hpIs(1); }, 4000, 7500, 3, 1, [&] { return smoke(15) && MusicPlays(); }, true},
        // The director reads the last hit as the defeat: the fight's music
        // stops and the defeat sounds.
        {"the last stomp: the music stops", [&] { return hpIs(0); }, 5000, 9500, 3, 0,
         [&] {
             return V(D(), action) == 1 && !MusicPlays() &&
                    IsTrue(F().Call(fn::audio_is_playing, kwl::Frame::AssetRef(REF_SOUND, a::kSoundLockedDefeat)));
         },
         true},
        {"the defeat: the boss bursts, the lead bee stands in its place",
         [&] { return V(D(), scene) == 4 && V(D(), scene_Time) == 121; }, 5100, 9700, 4, -1,
         [&] { return !Boss() && Exists(a::kBoss4LeadBee) && IsTrue(F().global[g::cutscene]); }},
        {"the escort flies off", [&] { return V(D(), scene) == 4 && V(D(), scene_Time) == 271; }, 5200, 9900, 4, -1,
         [&] { return ToReal(F().Call(fn::instance_number, Obj(a::kBoss4Bee))) == 3; }},
        {"the release: camera and music handed back", [&] { return V(D(), scene) == 6; }, 5500, 10500, 6, -1,
         [&] { return V(D(), cameraStop) == 1 && !IsTrue(F().global[g::cutscene]) && Bees() == 0; }},
    };

    ASSERT_TRUE(G().Enter(a::s34, 60)) << Where();
    // Into the arena from the stage's start.
    Hold(kRight, true);
    ASSERT_TRUE(Play([&] { return V(D(), isActive) == 1; }, 600)) << "the player never reached the director" << Where();
    Hold(kRight, false);
    ASSERT_TRUE(Play([&] { return V(D(), scene) == 3; }, 1200)) << "the fight never began" << Where();
    Fight();
    ASSERT_FALSE(Dead()) << "the player died" << Where();
    ASSERT_FALSE(Boss()) << "the boss was not defeated" << Where();
    EXPECT_TRUE(m_shotFlew) << "no shot of the boss's cannon flew";
    ASSERT_TRUE(Play([&] { return V(D(), scene) == 6; }, kEndFrames)) << "the defeat never ended" << Where();
    Play([] { return false; }, 5);

    for (const Checkpoint& c : m_table) {
        SCOPED_TRACE(c.what);
        ASSERT_GE(c.at, 0) << "never reached";
        EXPECT_GE(c.at, c.earliest);
        EXPECT_LE(c.at, c.latest);
        EXPECT_EQ(c.sceneAt, c.scene);
        EXPECT_EQ(c.hpAt, c.hp);
        EXPECT_TRUE(c.showed);
        if (c.hit) EXPECT_EQ(c.beesBefore, 0) << "the boss took the hit with a bee in the room";
    }

    // On to the goal: over the pillar and the step, to the spring, whose
    // clear takes the players out of the stage.
    g_DrawEventsEnabled = false;
    const double springLeft = V(First(a::oGoal_Spring), bbox_left);
    Hold(kRight, true);
    double last = Pc();
    int held = 0;
    for (int n = 0; n < kGoalFrames && G().Room() == a::s34; ++n) {
        if (V(P(), x) >= springLeft - 24) {
            Hold(kJump, true);
            G().Frames(12);
            Keys(false, false, false);
            Until([&] { return ToReal(F().global[g::stageType]) == 10; }, 240);
            break;
        }
        if (held > 0) {
            if (--held == 0) Hold(kJump, false);
        } else if (OnGround() && std::abs(Pc() - last) < 0.3 && n > 2) {
            Hold(kJump, true);
            held = kJumpHeld;
        }
        last = Pc();
        G().Frames(1);
    }
    Keys(false, false, false);
    ASSERT_EQ(ToReal(F().global[g::stageType]), 10) << "the goal was not reached" << Where();
    EXPECT_TRUE(Until([&] { return G().Room() != a::s34; }, 1200)) << "the clear never left the stage" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
