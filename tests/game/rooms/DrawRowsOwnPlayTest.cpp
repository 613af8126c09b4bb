// Drawing met in play on games of their own, played by key presses through
// the real start-up on a save a player could hold, and read back from the
// frames drawn. The first boss's hat coming back: the boss stage entered from
// the map on a save that holds the stages before it cleared, its opening
// walked into and sat through, the octopus stomped three times while it
// floats calm between its volleys; its defeat drops its hat back from above
// the room, drawn spinning as it falls, and once the hat has landed the
// octopus is drawn wearing it from behind. And stage 23 played by two
// players: the enemy buffed for two players, on the iced floor by the start,
// is replayed into the ice map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "tests/game/rooms/DrawnFrames.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using drawtest::Shown;
using kwl::Val;

constexpr int kRight = 39;
constexpr int kLeft = 37;
constexpr int kJump = 32;
constexpr int kAttack = 90;
// The stage before the boss on the map's climb, and its number.
constexpr int32_t kStageBefore = a::s7;
constexpr double kStageBeforeNumber = 7;
// The stages cleared before the one before the boss.
const std::vector<int> kClearedBefore = {61, 1, 2, 3, 4, 5, 6};
// The value of stageType once a stage's goal has cleared it.
constexpr double kStageCleared = 10;
// The boss's cinematic stages: the fight, the hat falling back and the
// stage after its landing.
constexpr double kFight = 0;
constexpr double kHatFalling = 101;
constexpr double kHatLanded = 102;
// The boss's tentacles: the first stands behind it, the second on the side
// that faces the arena's middle, between the boss and the players.
constexpr int32_t kBackTentacle = 104046;
constexpr int32_t kFrontTentacle = 104044;
// Steps of contact with a tentacle that a calm boss's anger bears.
constexpr double kCalmAnger = 3;
// Frames the steps may take.
constexpr int kStageFrames = 2400;
constexpr int kRoomChangeFrames = 1500;
constexpr int kRestFrames = 240;
constexpr int kOpeningFrames = 4000;
constexpr int kFightFrames = 9000;
// A stomp: the run starts this far from the boss's box; a running jump held
// this long carries a player about 69 pixels on, so it is taken this far
// before the box's left edge (from the left) or after it (from the right).
constexpr double kRunUp = 150;
constexpr double kTakeOffBefore = 64;
constexpr double kTakeOffAfter = 68;
constexpr int kJumpHeld = 14;
// The boss needs this long of its pause left for a stomp to arrive before
// it dives.
constexpr double kStompTime = 100;
// A shot flying at the first player is struck once it is this near.
constexpr double kShotNear = 40;
constexpr int kAttackHeld = 8;

class DrawRowsOwn : public drawtest::DrawnFrames<gametest::OwnGamePlay> {
protected:
    Val Player() { return First(a::kPlayerOne); }
    Val Boss() { return First(a::oDevidoza); }
    double Boss(const kwl::VarAt& name) { return Exists(a::oDevidoza) ? V(Boss(), name) : -1; }
    std::string Where() {
        std::string at = " in room " + std::to_string(G().Room());
        if (Exists(a::kPlayerOne)) {
            at += ", player at " + std::to_string(V(Player(), x)) + "," + std::to_string(V(Player(), y));
        }
        if (Exists(a::oDevidoza)) {
            at += ", boss at " + std::to_string(Boss(x)) + "," + std::to_string(Boss(y)) + " stage " +
                  std::to_string(Boss(isCutscene_Cinematic)) + " hp " + std::to_string(Boss(hp));
        }
        return at + G().Errors(m_errors);
    }

    // A walk right along the floor and a jump onto the goal's spring, which
    // clears the stage.
    void ToTheGoal() {
        const double springLeft = V(First(a::oGoal_Spring), bbox_left);
        IO_OnKeyDown(kRight, 0, false);
        ASSERT_TRUE(Until([&] { return V(Player(), x) >= springLeft - 24; }, kStageFrames)) << Where();
        IO_OnKeyDown(kJump, 0, false);
        G().Frames(12);
        IO_OnKeyUp(kRight, 0);
        IO_OnKeyUp(kJump, 0);
        ASSERT_TRUE(Until([&] { return ToReal(F().global[g::stageType]) == kStageCleared; }, kRestFrames))
            << "the goal did not clear the stage" << Where();
    }
    // The save resumed on the first map, the stage before the boss walked to
    // its goal, the token walked on to the boss stage's marker and the stage
    // entered.
    void IntoTheBossRoom() {
        ASSERT_EQ(OnTheFirstMap(ProgressSave(kClearedBefore, "0|-1", 1, int(kStageBeforeNumber))), "") << Where();
        ASSERT_TRUE(OnMarkerTo(kStageBefore)) << Where();
        G().Frames(30);
        Press(kJump);
        ASSERT_TRUE(InRoom(kStageBefore, kRoomChangeFrames)) << "the marker did not enter its stage" << Where();
        G().Frames(60);
        ToTheGoal();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the stage before never led back to the map" << Where();
        ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames)) << Where();
        G().Frames(120);
        Press(kRight);
        ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames)) << Where();
        ASSERT_TRUE(OnMarkerTo(a::s8)) << "the token did not reach the boss stage's marker" << Where();
        G().Frames(30);
        Press(kJump);
        ASSERT_TRUE(InRoom(a::s8, kRoomChangeFrames)) << "the marker did not enter the boss stage" << Where();
    }

    // Holds an arrow until the first player has reached x.
    void WalkTo(double to) {
        const int key = V(Player(), x) < to ? kRight : kLeft;
        IO_OnKeyDown(key, 0, false);
        Until([&] { return key == kRight ? V(Player(), x) >= to : V(Player(), x) <= to; }, 600);
        IO_OnKeyUp(key, 0);
        G().Frames(20);
    }
    // The boss floats calm at the surface between volleys, with time left
    // before its next dive.
    bool Stompable() {
        return Exists(a::oDevidoza) && Boss(isCutscene_Cinematic) == kFight && IsTrue(F().Of(Boss())[isActive]) &&
               Boss(isAngry) == 0 && Boss(isDiving) == 0 && Boss(canShoot) == 0 && Boss(pause_Action) > kStompTime;
    }
    // No shot lies between the spot a run starts from and the boss.
    bool ClearRunFrom(double start) {
        const Val shot = Obj(a::kSelfHurting);
        const int n = int(ToReal(F().Call(fn::instance_number, shot)));
        const double bossX = Boss(x);
        for (int k = 0; k < n; ++k) {
            const double shotX = V(F().Call(fn::instance_find, shot, k), x);
            if (std::abs(shotX - bossX) < std::abs(start - bossX) + 16) return false;
        }
        return true;
    }
    // A shot closing in on the first player, which turns to it.
    bool ShotNear() {
        const Val shot = Obj(a::kSelfHurting);
        const int n = int(ToReal(F().Call(fn::instance_number, shot)));
        const double px = V(Player(), x);
        for (int k = 0; k < n; ++k) {
            const Val each = F().Call(fn::instance_find, shot, k);
            const double dx = V(each, x) - px;
            if (std::abs(dx) < kShotNear && dx * V(each, shoot_Speed) < 0) {
                m_shotSide = dx < 0 ? kLeft : kRight;
                return true;
            }
        }
        return false;
    }
    void StrikeShot() {
        IO_OnKeyDown(m_shotSide, 0, false);
        G().Frames(1);
        IO_OnKeyUp(m_shotSide, 0);
        IO_OnKeyDown(kAttack, 0, false);
        G().Frames(kAttackHeld);
        IO_OnKeyUp(kAttack, 0);
        G().Frames(kAttackHeld);
    }
    int m_shotSide = kRight;
    // A run and a jump onto the boss from the side that faces the arena's
    // middle, landing on its top.
    void Stomp() {
        const double left = Boss(bbox_left);
        const bool fromLeft = Boss(position) != 0;
        const double start = fromLeft ? left - kRunUp : left + kRunUp;
        WalkTo(start);
        if (!ClearRunFrom(start) || !Stompable()) return;
        const int key = fromLeft ? kRight : kLeft;
        IO_OnKeyDown(key, 0, false);
        Until([&] {
            return fromLeft ? V(Player(), x) >= left - kTakeOffBefore : V(Player(), x) <= left + kTakeOffAfter;
        }, 120);
        const double hpBefore = Boss(hp);
        IO_OnKeyDown(kJump, 0, false);
        for (int n = 0; n < kJumpHeld + 20 && Boss(hp) == hpBefore; ++n) {
            if (n == kJumpHeld) IO_OnKeyUp(kJump, 0);
            G().Frames(1);
        }
        IO_OnKeyUp(kJump, 0);
        IO_OnKeyUp(key, 0);
    }
    Val Tentacle(int32_t id) { return kwl::Frame::AssetRef(REF_INSTANCE, id); }
    // Within the reach of a player on the floor.
    bool InReach(int32_t id) {
        return V(Tentacle(id), bbox_bottom) <= V(Player(), bbox_bottom) + 1 &&
               V(Tentacle(id), bbox_top) < V(Player(), bbox_bottom) - 1;
    }
    // Sunk below the players' feet, into the floor.
    bool Sunk(int32_t id) { return V(Tentacle(id), bbox_top) > V(Player(), bbox_bottom); }
    // The wait in the middle: a shot flying at the first player is struck,
    // and a player knocked away walks back.
    void WaitInTheMiddle(double middle) {
        if (ShotNear()) {
            StrikeShot();
        } else if (std::abs(V(Player(), x) - middle) > 24) {
            WalkTo(middle);
        }
    }
    // One frame's keys of the first player's walk into the front tentacle:
    // a shot flying at the player is struck first; a player knocked back
    // walks in again.
    void TowardFrontTentacle() {
        if (ShotNear()) {
            LetGoOfTheWalk();
            StrikeShot();
            return;
        }
        const Val t = Tentacle(kFrontTentacle), p = Player();
        const double from = (V(p, bbox_left) + V(p, bbox_right)) / 2, to = (V(t, bbox_left) + V(t, bbox_right)) / 2;
        const int key = from < to ? kRight : kLeft;
        if (m_walkKey == key) return;
        LetGoOfTheWalk();
        IO_OnKeyDown(key, 0, false);
        m_walkKey = key;
    }
    void LetGoOfTheWalk() {
        if (m_walkKey != 0) IO_OnKeyUp(m_walkKey, 0);
        m_walkKey = 0;
    }
    int m_walkKey = 0;
    // Before the stomps, the players wait in the middle until the boss
    // comes up for its next volley; the first player walks into the front
    // tentacle until the boss, too angry, breaks off its volley and dives.
    void AngerItOnce(double middle) {
        WalkTo(middle);
        ASSERT_TRUE(Until([&] { WaitInTheMiddle(middle); return Boss(isDiving) == 1; }, 900))
            << "the first volley over, the boss never dived" << Where();
        ASSERT_TRUE(Until([&] {
            WaitInTheMiddle(middle);
            return Boss(isDiving) == 0 && IsTrue(F().Of(Boss())[canShoot]) && InReach(kBackTentacle) &&
                   InReach(kFrontTentacle);
        }, 300)) << "it never came up to shoot again" << Where();
        ASSERT_TRUE(Until([&] {
            TowardFrontTentacle();
            return Boss(meter_Anger) >= kCalmAnger;
        }, 600)) << "the walk into the front tentacle never angered the boss" << Where();
        const bool dived = Until([&] {
            TowardFrontTentacle();
            return Boss(isDiving) == 1;
        }, 200);
        Until([&] {
            LetGoOfTheWalk();
            return Sunk(kBackTentacle) && Sunk(kFrontTentacle);
        }, 60);
        LetGoOfTheWalk();
        ASSERT_TRUE(dived) << "the angered boss never dived" << Where();
    }
    // The fight, from its start: the players wait in the middle, striking
    // the shots that fly at them, and stomp the boss whenever it floats calm.
    void WinTheFight(double middle) {
        WalkTo(middle);
        int frames = 0;
        while (Boss(hp) > 0 && frames < kFightFrames) {
            const int before = int(ToReal(F().global[g::frameCount_Room]));
            if (Stompable()) {
                Stomp();
            } else if (ShotNear()) {
                StrikeShot();
            } else {
                if (std::abs(V(Player(), x) - middle) > 24) WalkTo(middle);
                G().Frames(1);
            }
            frames += std::max(1, int(ToReal(F().global[g::frameCount_Room])) - before);
        }
        ASSERT_EQ(Boss(hp), 0) << "the fight was not won in " << kFightFrames << " frames" << Where();
    }
    // How many pixels of the sprite's box, drawn at (x, y) in the boss's
    // draw scales (a boss facing left flips it), show the sprite's stand-in
    // colour at frame; its edges left out, where the draw may round.
    int Showing(const Shown& shown, int32_t sprite, double frame, double atX, double atY) {
        const Val s = kwl::Frame::AssetRef(REF_SPRITE, sprite);
        const double w = ToReal(F().Call(fn::sprite_get_width, s)), h = ToReal(F().Call(fn::sprite_get_height, s));
        const double ox = ToReal(F().Call(fn::sprite_get_xoffset, s)), oy = ToReal(F().Call(fn::sprite_get_yoffset, s));
        const double xs = Boss(drawSquish_X), ys = Boss(drawSquish_Y);
        const double x1 = atX - ox * xs, x2 = atX + (w - ox) * xs, y1 = atY - oy * ys, y2 = atY + (h - oy) * ys;
        return shown.Count(Colour(s, frame), std::min(x1, x2) + 1, std::min(y1, y2) + 1, std::max(x1, x2) - 2,
                           std::max(y1, y2) - 2);
    }
};

// The defeat drops the hat back: while it falls it is drawn at its falling
// spot in its spinning frames; once it has landed the octopus is drawn with
// the hat seen from behind over its head, and the falling hat is gone.
TEST_F(DrawRowsOwn, TheDefeatedOctopussHatIsDrawnFallingBackAndThenWornFromBehind) {
    IntoTheBossRoom();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oDevidoza)) << Where();
    const double middle = Boss(x) - Boss(travelDistance) / 2;
    // The opening, from the walk into its trigger to the fight.
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return V(First(a::oCutscene_Boss1_Start), isActive) == 1; }, 300))
        << "no touch started the opening" << Where();
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(Until([&] {
        return Boss(isCutscene_Cinematic) == kFight && IsTrue(F().global[g::cutscene_Skipped]);
    }, kOpeningFrames)) << "the fight never began" << Where();
    AngerItOnce(middle);
    if (HasFatalFailure()) return;
    WinTheFight(middle);
    if (HasFatalFailure()) return;

    // The hat falls back from above the room onto the boss.
    ASSERT_TRUE(Until([&] {
        return Boss(isCutscene_Cinematic) == kHatFalling && Boss(hatY) > ToReal(F().global[g::view_Y]) + 20;
    }, 600))
        << "the hat never fell back into view" << Where();
    const Shown falling = DrawnFrame();
    ASSERT_FALSE(falling.pixels.empty()) << "no frame was read back";
    ASSERT_EQ(Boss(isCutscene_Cinematic), kHatFalling) << "the hat landed before the frame was read" << Where();
    const double fallX = Boss(hatX), fallY = Boss(hatY), fallFrame = Boss(hatFrame);
    EXPECT_GT(Showing(falling, a::kSpriteHatThrown, fallFrame, fallX, fallY), 0)
        << "the falling hat is not drawn at " << fallX << "," << fallY << Where();

    // Landed, the hat sits on the boss, drawn from behind at the boss.
    ASSERT_TRUE(Until([&] { return Boss(isCutscene_Cinematic) >= kHatLanded; }, 600))
        << "the hat never landed" << Where();
    G().Frames(2);
    ASSERT_GE(Boss(isCutscene_Cinematic), kHatLanded);
    const Shown worn = DrawnFrame();
    ASSERT_FALSE(worn.pixels.empty()) << "no frame was read back";
    const double frame = Eq(F().Of(Boss())[sprite_index], kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteHattedPoseA)) ||
                                 Eq(F().Of(Boss())[sprite_index], kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteHattedPoseB))
                             ? 0
                             : Boss(image_index);
    EXPECT_GT(Showing(worn, a::kSpriteHatBack, frame, Boss(drawOffset_X), Boss(drawOffset_Y)), 0)
        << "the landed hat is not drawn on the boss" << Where();
    EXPECT_EQ(Showing(worn, a::kSpriteHatThrown, 0, Boss(hatX), Boss(hatY)), 0) << "the falling hat is still drawn";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 23 played by two players, both characters on a file that holds them:
// the stacking jumper on the iced floor by the start, under the two-player
// buff's marker, draws through its outline surface; the ice map, drawing the
// object layer into the ice surface, replays it there plainly, in the buff's
// tint, without its own surface.
TEST_F(DrawRowsOwn, TheIceMapReplaysTheEnemyBuffedForTwoPlayers) {
    const std::string both = ProgressSave({61}, "0|1", 1, 61);
    ASSERT_FALSE(both.empty());
    ASSERT_EQ(OnTheFirstMap(WithEntries(both, "game_Events", {{0, "2"}})), "") << Where();
    ASSERT_TRUE(G().Enter(a::s23));
    G().Frames(60);
    ASSERT_EQ(TwoPlayersSwitchedOn(), "") << Where();
    G().Frames(30);
    ASSERT_TRUE(Exists(a::kStackingJumper)) << "stage 23 holds no stacking jumper";
    const Val jumper = First(a::kStackingJumper);
    const Val stage = First(a::oStage);
    ASSERT_TRUE(Until([&] { return V(stage, draw) == 1; }, 60)) << "stage 23's floor is not iced" << Where();
    ASSERT_TRUE(Until([&] {
        return V(jumper, drawShader) == 1 && CollectedForIce(stage, 1, jumper);
    }, 120)) << "the jumper was never buffed and collected for the ice map" << Where();
    // Drawn, the jumper is drawn twice in the frame: by its own draw,
    // through its outline surface, and by the ice map's replay into the ice
    // surface, which draws it plainly in the tint, its own surface left alone.
    const uint32_t draws = Runs("kwl_Script_drawEvent_Enemy");
    const uint32_t plainDraws = Runs("kwl_Script_draw_Enemy");
    const Shown shown = DrawnFrame();
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    ASSERT_TRUE(CollectedForIce(stage, 1, jumper)) << "the jumper left the ice map's list" << Where();
    ASSERT_EQ(V(jumper, drawShader), 1) << "the jumper lost its buff's outline" << Where();
    EXPECT_GE(Runs("kwl_Script_drawEvent_Enemy") - draws, 2u) << "the jumper was not replayed into the ice" << Where();
    EXPECT_GE(Runs("kwl_Script_draw_Enemy") - plainDraws, 2u) << "the replay did not draw the jumper plainly";
    ASSERT_TRUE(IsTrue(F().Call(fn::surface_exists, F().Of(stage)[surface_Ice]))) << "no ice surface" << Where();
    // On the ice surface the jumper shows where the replay put it: its box
    // differs from the ice one tile (16 pixels) to its left, where the ice's
    // pattern alone shows.
    const Val surface = F().Of(stage)[surface_Ice];
    const double sx = V(jumper, drawOffset_XX), sy = V(jumper, drawOffset_YY);
    int shows = 0;
    for (double py = sy + 1; py < sy + 15; py += 1) {
        for (double px = sx + 1; px < sx + 15; px += 1) shows += SurfacePixel(surface, px, py) != SurfacePixel(surface, px - 16, py);
    }
    EXPECT_GT(shows, 20) << "the jumper does not show on the ice surface" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
