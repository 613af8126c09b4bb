// The second boss's encounter played through on the stand-in package by key
// presses alone, through the real start-up, on a save of file 0 that holds
// the stage before the boss stage cleared: the stage-18 marker of the
// second map, where the first card resumes it, leads to the opening room, where the players walk into the
// opening's trigger; the guide poses, leaps and hovers, the weather turns,
// the ship crashes at its marker and throws the players up, catches the last
// piece, the switches run and the ship lifts off, and its warp takes the
// players on to the fight room. There a player walks into the arena; the
// boss calls, jumps twice and walks; each of its three hits is a stomp (it
// takes no other hit in its walk), the first two start its charge to the
// wall and its hop back; the second lands as its reaction to a jump ends,
// the last while it swoops along the floor in its flight. Defeated, it
// slides to a stop, the carrier takes it out of the view, the camera is let
// go, and the players leave the room by the stage's goal for the map.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "runner/run/MainLoop.h"
#include "tests/game/bosses/encounters/Boss2Fight.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

class Boss2Encounter : public gametest::Boss2Fight {
protected:
    Val Player() { return P(); }
    std::string Where() {
        std::string at = " in room " + std::to_string(G().Room());
        if (Exists(a::kPlayerOne)) {
            at += ", player at " + std::to_string(V(Player(), x)) + "," + std::to_string(V(Player(), y));
        }
        if (Exists(a::oCaptPipt)) {
            at += ", boss at " + std::to_string(V(Boss(), x)) + "," + std::to_string(V(Boss(), y)) + " hp " +
                  std::to_string(V(Boss(), hp)) + " isAngry " + std::to_string(V(Boss(), isAngry)) + " isActive " +
                  std::to_string(V(Boss(), isActive));
        }
        if (Exists(a::oCutscene_Boss2)) at += ", scene " + std::to_string(V(Director(), scene));
        return at + G().Errors(m_errors);
    }
    // One frame drawn, at a checkpoint, so that what goes wrong in a draw
    // shows (the whole run drawn would take minutes).
    void DrawnFrame() {
        if (G().Room() == a::s18 && Exists(a::oCaptPipt)) FightFrame();
        g_DrawEventsEnabled = true;
        G().Frames(1);
        g_DrawEventsEnabled = false;
    }
};

// What the fight shows at each checkpoint: the director's scene, the boss's
// hit points and mode, reached within so many frames of the one before.
struct Checkpoint {
    const char* what;
    int within;
    double scene, hp;
    std::function<bool()> shows;
};

TEST_F(Boss2Encounter, TheOpeningLeadsToTheFightWhichThePlayersWinByStompsAndLeaveByTheGoal) {
    // The second map, as a save of file 0 holds it after the stage before
    // the boss stage, which the first card resumes: the token rests on the
    // boss stage's marker, which leads to the opening room while the boss
    // stage is not cleared.
    // The jump key confirms the marker, whose transition enters the room.
    // The opening: a walk right into its trigger starts it; the players are
    // left to stand. Its scenes follow one another to the warp.
    const Val opening = IntoTheOpening();
    if (HasFatalFailure() || HasFailure()) return;
    struct Scene {
        double scene;
        int within;
    };
    // Scene 1 comes with the guide's landing after its leap at 300, 3 after
    // the 570 frames of scene 2, the crash after the ship's fall of some 220
    // frames, 5 once the last piece is caught, 6 at 270 of scene 5.
    for (const Scene& each : {Scene{1, 420}, Scene{2, 200}, Scene{3, 590}, Scene{4, 300}, Scene{5, 300}, Scene{6, 300}}) {
        ASSERT_TRUE(Until([&] { return G().Room() != a::s18x || V(opening, scene) == each.scene; }, each.within))
            << "the opening never reached scene " << each.scene << Where();
        ASSERT_EQ(G().Room(), a::s18x) << Where();
        if (each.scene == 4) {
            // The crash threw the player up out of the room; it falls back.
            EXPECT_LT(V(Player(), y), 0) << Where();
            EXPECT_EQ(V(First(a::kStoryShip), y), V(kwl::Frame::AssetRef(REF_INSTANCE, 152612), y) + 10)
                << "the ship did not come to rest at its marker" << Where();
        }
        DrawnFrame();
    }
    EXPECT_TRUE(Exists(a::kStoryShip));
    EXPECT_FALSE(Exists(a::kFallingPiece)) << "the ship did not catch the last piece";
    ASSERT_TRUE(InRoom(a::s18, kRoomChangeFrames * 2)) << "the ship's lift-off never warped to the fight" << Where();

    // The fight room: the players start left of the arena; a walk right
    // into it starts the encounter.
    G().Frames(30);
    const Val director = Director();
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, director))) << Where();
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return V(director, isActive) >= 1; }, 300)) << "the walk never reached the arena" << Where();
    // On into the arena's first half while the boss calls, so that the boss,
    // waiting further in, comes into play for its jumps.
    ASSERT_TRUE(Until([&] { return V(Player(), x) >= kBossInPlayFrom; }, 160)) << "the walk on stopped" << Where();
    IO_OnKeyUp(kRight, 0);
    const int errorsBefore = m_errors;
    const Val mountain = kwl::Frame::AssetRef(REF_INSTANCE, 123069);
    auto shown = [&](const Val& inst) { return V(inst, image_alpha); };
    const Checkpoint checkpoints[] = {
        {"the boss calls and waits", 10, 1, 3, [&] { return V(Boss(), isAngry) == 0; }},
        {"its two jumps", 160, 2, 3, nullptr},
        {"the fight, the boss walking", 200, 4, 3,
         [&] { return V(Boss(), speed_H) != 0 || V(Boss(), isTurning) != 0; }},
        {"the first stomp: the charge", 2500, 4, 2, [&] { return V(Boss(), isAngry) == 1; }},
        {"the charge ends at the wall in the hop", 200, 4, 2,
         [&] { return V(Boss(), isAngry) == 2; }},
        {"the walk again, and its reaction to a jump", 1500, 4, 2,
         [&] { return V(Boss(), isAngry) == 5; }},
        {"the second stomp: the charge", 1500, 4, 1, [&] { return V(Boss(), isAngry) == 1; }},
        {"the flight: rising", 800, 4, 1, [&] { return V(Boss(), isActive) == 2; }},
        {"the flight: cruising under the ceiling", 300, 4, 1,
         [&] { return V(Boss(), isActive) == 3; }},
        {"the flight: the swoop along the floor", 1500, 4, 1,
         [&] { return V(Boss(), isActive) == 5; }},
        {"the third stomp: the defeat", 1500, 5, 0,
         [&] { return V(Boss(), isAngry) == -9999; }},
        {"the pause after the slide", 200, 6, 0, nullptr},
        {"the carrier comes", 200, 7, 0, nullptr},
        {"the boss rides away", 600, 8, 0, nullptr},
        {"the end: the camera let go", 600, 10, 0, [&] { return V(Boss(), x) == -9999; }},
    };
    double lastHp = 3;
    for (const Checkpoint& c : checkpoints) {
        ASSERT_TRUE(FightUntil(
            [&] {
                return V(director, scene) == c.scene && V(Boss(), hp) == c.hp && (c.shows == nullptr || c.shows());
            },
            c.within))
            << "never reached: " << c.what << Where();
        DrawnFrame();
        // Hits come only from stomps and lower the hit points one at a time;
        // the mountain shows from the last hit on.
        EXPECT_LE(lastHp - V(Boss(), hp), 1) << c.what;
        lastHp = V(Boss(), hp);
        EXPECT_EQ(V(director, travelProgress), 3 - V(Boss(), hp)) << c.what;
        if (V(Boss(), hp) > 0) EXPECT_EQ(shown(mountain), 0) << c.what;
        EXPECT_FALSE(IsTrue(F().global[g::player_isDead][0])) << c.what << Where();
    }
    EXPECT_GT(shown(mountain), 0) << "the mountain did not show after the last hit";
    EXPECT_FALSE(Exists(a::kBossCarrier)) << "the carrier did not leave";
    EXPECT_FALSE(IsTrue(F().Call(fn::instance_exists, kwl::Frame::AssetRef(REF_INSTANCE, 122606))))
        << "the pose box was not removed at the defeat";
    EXPECT_EQ(G().Errors(errorsBefore), "");
    Hold(0);
    IO_OnKeyUp(kJump, 0);

    // The way out: right to the goal's spring and a jump onto it; the clear
    // takes the players back to the map.
    G().Frames(30);
    const double springLeft = V(First(a::oGoal_Spring), bbox_left);
    Hold(1);
    ASSERT_TRUE(Until([&] { return V(Player(), x) >= springLeft - 24; }, 900)) << "the walk to the goal" << Where();
    IO_OnKeyDown(kJump, 0, false);
    G().Frames(12);
    Hold(0);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(Until([&] { return ToReal(F().global[g::stageType]) == 10; }, 240)) << "the goal was not reached" << Where();
    ASSERT_TRUE(InRoom(a::w2, kRoomChangeFrames * 3)) << "the clear never led back to the map" << Where();
    EXPECT_GE(StageClear(kBossStage), 1) << "the boss stage's clear was not recorded";
    EXPECT_EQ(G().Errors(errorsBefore), "");
}

// A new game's fight room entered from its start, the fight played as far
// as the flight with the first two stomps; then the player keeps clear of
// the flight, waiting near the arena's left end (left of its middle) and
// hopping what comes at it. The boss swoops down and skims the floor past
// the middle, rises while it crosses to the other wall, turns there and
// cruises again; the enemies it sends come from the side away from the
// player: from the arena's right side, walking left, once it waits there.
TEST_F(Boss2Encounter, APlayerKeepingClearOfTheFlightSeesTheWholeSwoopAndEnemiesFromTheRight) {
    constexpr double kWaitAt = 200, kSpawnBeyond = 30, kFloorLine = 590;
    constexpr int kClearFrames = 3000;
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s18, 60)) << Where();
    ASSERT_TRUE(Until([&] { return TakesInput(); }, 240)) << Where();
    const Val director = Director();
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return V(director, isActive) >= 1; }, 600))
        << "the walk never reached the arena" << Where();
    ASSERT_TRUE(Until([&] { return V(Player(), x) >= kBossInPlayFrom; }, 160)) << "the walk on stopped" << Where();
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(FightUntil([&] { return V(director, scene) == 4 && V(Boss(), hp) == 1 && V(Boss(), isActive) == 3; },
                           6000))
        << "the fight never reached the flight's cruise" << Where();

    const double middle = V(director, midpoint), right = V(director, bbox_right);
    bool swooped = false, pastMiddle = false, rose = false, turned = false, fromRight = false, wrongSide = false;
    double lastActive = V(Boss(), isActive), lastY = V(Boss(), y);
    // The enemies sent before, while the player fought by the middle.
    std::set<double> seen;
    for (auto enemy : F().With(Obj(a::kTrackReplacement))) seen.insert(ToReal(F().self[names::id]));
    for (int n = 0; n < kClearFrames && !(pastMiddle && rose && turned && fromRight); ++n) {
        const Val p = Player(), b = Boss();
        const double px = MidX(p);
        const bool ground = IsTrue(F().Of(p)[onGround]);
        // Hop whatever comes close on the floor: the skimming boss or an enemy.
        bool danger = V(b, bbox_bottom) > kFloorLine && std::abs(MidX(b) - px) < 60;
        for (auto enemy : F().With(Obj(a::kTrackReplacement))) {
            danger = danger || std::abs(ToReal(F().self[x]) + kHalf - px) < 40;
        }
        if (ground && m_jumpHeld == 0 && danger) {
            IO_OnKeyDown(kJump, 0, false);
            m_jumpHeld = kJumpHeld;
        }
        if (m_jumpHeld > 0 && --m_jumpHeld == 0) IO_OnKeyUp(kJump, 0);
        Hold(ground && std::abs(px - kHalf - kWaitAt) > 6 ? (kWaitAt > px - kHalf ? 1 : -1) : 0);
        G().Frames(1);
        ASSERT_EQ(G().Room(), a::s18) << Where();
        ASSERT_FALSE(IsTrue(F().global[g::player_isDead][0])) << "the player died keeping clear" << Where();
        // The swoop's way (down, then up) is the boss's from its first turn.
        const double active = V(Boss(), isActive), by = V(Boss(), y);
        swooped = swooped || active == 5;
        if (active == 5 && V(Boss(), sDirection) == -1) {
            pastMiddle = true;
            rose = rose || by < lastY;
        }
        turned = turned || (lastActive == 5 && active == 3);
        lastActive = active;
        lastY = by;
        for (auto enemy : F().With(Obj(a::kTrackReplacement))) {
            const double id = ToReal(F().self[names::id]);
            if (!seen.insert(id).second) continue;
            // A new one, as the spawner made it this frame: on the side away
            // from where the player stands now.
            const double ex = ToReal(F().self[x]), dir = ToReal(F().self[object_Direction]);
            const bool playerLeft = V(Player(), x) < middle;
            if (playerLeft && ex == right + kSpawnBeyond && dir == -1) fromRight = true;
            if (playerLeft != (ex > middle)) wrongSide = true;
        }
    }
    Hold(0);
    IO_OnKeyUp(kJump, 0);
    EXPECT_TRUE(swooped) << "the boss never swooped" << Where();
    EXPECT_TRUE(pastMiddle) << "the swoop never skimmed past the middle" << Where();
    EXPECT_TRUE(rose) << "the swoop never rose to the far wall" << Where();
    EXPECT_TRUE(turned) << "the swoop never turned into the cruise at the wall" << Where();
    EXPECT_TRUE(fromRight) << "no enemy came from the right side" << Where();
    EXPECT_FALSE(wrongSide) << "an enemy came from the player's side" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
