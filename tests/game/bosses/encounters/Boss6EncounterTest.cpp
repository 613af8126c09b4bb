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
// the Ruzova avatar rams it from below the arena, lands and runs off with the
// characters; behind a screen transition the chase is set up and its bar
// fills, and the players' bodies come to rest in the room's camera stop,
// which holds the camera still; in the chase the avatar jumps over the
// enemies of each wave, which fly on into the storm, until the storm is down
// to half its points.
//
// The game is started once for the program, and the room is entered once: one
// test case per stretch of the fight would replay the stretches before it, so
// the fight is one case that walks tables of checkpoints.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "runner/run/MainLoop.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The default controls: the arrows move, Space jumps, Z attacks.
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kJump = 32;
constexpr int kAttack = 90;
// The director's id in the room, and the health bars' rows and slots.
constexpr int32_t kDirector = 143999;
constexpr int kRowSprite = 0, kRowFrame = 1;
constexpr int kAvatarBar = 0, kStormBar = 1;
// An empty bar's frame; the storm's bar loses one frame a hit point.
constexpr double kBarEmpty = 28;
// The storm's hit points as the fight starts.
constexpr double kStormStart = 28;
// While the octopus avatar fights, an attack press every so many frames.
constexpr int kAttackEvery = 20;
constexpr int kAttackHeld = 8;
// The Capt. Pipt avatar's play: it keeps under the storm's centre (within a
// dead zone, so that it does not turn to and fro), jumps when it is under it,
// holding the jump for its boost, and strikes up once its head is this near
// the storm's underside, holding the strike for the pose's frames.
constexpr double kUnderZone = 8;
constexpr double kJumpUnder = 20;
constexpr int kJumpHeld = 20;
constexpr double kStrikeGap = 6;
constexpr double kStrikeReach = 36;
constexpr int kStrikeHeld = 14;
// The Ruzova avatar's play in the chase: it keeps this far beside the storm
// (left of it, or right of it when the view's edge is too near) and jumps
// over an enemy of the wave that comes within reach at its height.
constexpr double kChaseGap = 130;
constexpr double kChaseEdge = 30;
constexpr double kChaseZone = 6;
constexpr double kEnemyReach = 90;
constexpr double kEnemyHeight = 28;
constexpr int kChaseJumpHeld = 14;
// The draw events run on one frame in so many, so that what the fight draws
// runs too (and its errors show) without the cost of drawing every frame.
constexpr int kDrawEvery = 8;

class Boss6Encounter : public gametest::OneGamePlay {
protected:
    void TearDown() override {
        for (int key : {kLeft, kUp, kRight, kJump, kAttack}) IO_OnKeyUp(key, 0);
        g_DrawEventsEnabled = false;
        OneGamePlay::TearDown();
    }
    Val Director() { return kwl::Frame::AssetRef(REF_INSTANCE, kDirector); }
    double Scene() { return V(Director(), names::scene); }
    double SceneTime() { return V(Director(), scene_Time); }
    double Bar(int row, int slot) { return ToReal(F().Of(Director())[healthBar][row][slot]); }
    double StormHp() { return V(First(a::oVirazStorm), hp); }
    Val Leader() { return First(a::oPlayer_Ruzova); }
    double ViewX() { return ToReal(F().global[g::view_X]); }
    bool Paused() { return IsTrue(F().global[g::pause_All]); }

    // A stretch of the fight: the frames it may take, what ends it, and what
    // holds once it has ended.
    struct Checkpoint {
        const char* name;
        int limit;
        std::function<bool()> reached;
        std::function<void()> holds;
    };
    // Runs the stretches in order; attacking, the first player taps attack
    // as it goes.
    void Play(const std::vector<Checkpoint>& table) {
        int frame = 0;
        for (const Checkpoint& c : table) {
            SCOPED_TRACE(c.name);
            bool reached = false;
            for (int n = 0; n < c.limit && Run_IsRunning() && !reached; ++n, ++frame) {
                if (m_attacking && frame % kAttackEvery == 0) IO_OnKeyDown(kAttack, 0, false);
                if (m_attacking && frame % kAttackEvery == kAttackHeld) IO_OnKeyUp(kAttack, 0);
                if (m_drive) m_drive();
                g_DrawEventsEnabled = frame % kDrawEvery == 0;
                G().Frames(1);
                reached = c.reached();
            }
            ASSERT_TRUE(reached) << "not reached within " << c.limit << " frames; scene " << Scene() << " at "
                                 << SceneTime() << ", storm hp " << StormHp();
            c.holds();
            ASSERT_EQ(G().Errors(m_errors), "");
        }
    }
    // Enters the room and walks the first player right, into the fight.
    void Enter() {
        // The room is reached from the last map's stage marker, which the
        // stand-in map does not lay out to be walked; the game's own room
        // change enters it.
        ASSERT_TRUE(G().Enter(a::s43, 60));
        ASSERT_TRUE(Exists(a::oCutscene_Boss6));
        IO_OnKeyDown(kRight, 0, false);
    }
    // From the room's start to the octopus avatar's fight.
    std::vector<Checkpoint> ToTheOctopusFight() {
        const Val player = First(a::kPlayerOne);
        return {
            {"the storm flies in", 120, [=, this] { return Scene() == 2; },
             [=, this] {
                 EXPECT_EQ(V(Director(), healthBarOffsetX), 50);
                 EXPECT_EQ(Bar(kRowFrame, kAvatarBar), kBarEmpty);
                 EXPECT_EQ(Bar(kRowFrame, kStormBar), kBarEmpty);
             }},
            {"the player passes the director's edge", 300, [=, this] { return Scene() == 3; },
             [=, this] { EXPECT_GT(V(player, x), V(Director(), bbox_left)); }},
            {"the lightning strikes the player, who sinks", 300,
             [=, this] { return V(player, isDead) == 1 && V(player, y) > V(player, room_height); },
             [=, this] { EXPECT_EQ(Scene(), 3); }},
            {"the water turns and the octopus rises", 600, [=, this] { return Scene() == 4; },
             [=, this] { EXPECT_NEAR(V(Director(), waterFade), 1, 1e-5); }},
            {"the first bars fill with the game held", 700, [=, this] { return Paused() && SceneTime() == 9999; },
             [=, this] {
                 EXPECT_EQ(Scene(), 4);
                 EXPECT_EQ(V(First(a::oPlayer_Devidoza), isActive), 1);
                 EXPECT_EQ(V(First(a::oVirazStorm), isActive), 2);
             }},
            {"both bars full, the fight on", 200, [=, this] { return Scene() == 5 && !Paused(); },
             [=, this] {
                 EXPECT_EQ(Bar(kRowFrame, kAvatarBar), 0);
                 EXPECT_EQ(Bar(kRowFrame, kStormBar), 0);
                 EXPECT_EQ(V(Director(), healthBarOffsetX), 0);
             }},
            {"the storm's volleys fly", 400, [=, this] { return Exists(a::kNoBonusC); },
             [=, this] {
                 EXPECT_EQ(Scene(), 5);
                 EXPECT_EQ(V(First(a::oVirazStorm), isActive), 2);
             }},
        };
    }
    // A key held down from this frame, or let go.
    static void Hold(int key, bool down) {
        if (down) {
            IO_OnKeyDown(key, 0, false);
        } else {
            IO_OnKeyUp(key, 0);
        }
    }
    // One frame of the middle battle's play, as a person plays it with the
    // screen before them: under the storm, a jump, a strike up into it.
    void PiptPlay() {
        const Val pipt = First(a::oPlayer_CaptPipt);
        const Val storm = First(a::oVirazStorm);
        const double px = (V(pipt, bbox_left) + V(pipt, bbox_right)) / 2;
        const double sx = V(storm, x);
        const bool grounded = V(pipt, onGround) == 1;
        Hold(kRight, px < sx - kUnderZone);
        Hold(kLeft, px > sx + kUnderZone);
        if (m_jumpHeld > 0) {
            if (--m_jumpHeld == 0) Hold(kJump, false);
        } else if (grounded && std::abs(px - sx) < kJumpUnder && V(pipt, pause_Action) == 0) {
            Hold(kJump, true);
            m_jumpHeld = kJumpHeld;
        }
        const double gap = V(pipt, bbox_top) - V(storm, bbox_bottom);
        if (m_strikeHeld > 0) {
            if (--m_strikeHeld == 0) {
                Hold(kAttack, false);
                Hold(kUp, false);
            }
        } else if (!grounded && V(pipt, speed_V) < 0 && gap < kStrikeGap && std::abs(px - sx) < kStrikeReach) {
            Hold(kUp, true);
            Hold(kAttack, true);
            m_strikeHeld = kStrikeHeld;
        }
    }
    // One frame of the chase's play: beside the storm, a jump over an enemy
    // that comes at the avatar.
    void ChasePlay() {
        const Val lead = Leader();
        const double rx = V(lead, x), ry = V(lead, y);
        const double sx = V(First(a::oVirazStorm), x);
        double wanted = sx - kChaseGap;
        if (wanted < ViewX() + kChaseEdge) wanted = sx + kChaseGap;
        Hold(kRight, rx < wanted - kChaseZone);
        Hold(kLeft, rx > wanted + kChaseZone);
        bool threat = false;
        const Val enemies = Obj(a::pEnemy_1_Collision);
        const int count = int(ToReal(F().Call(fn::instance_number, enemies)));
        for (int k = 0; k < count; ++k) {
            const Val enemy = F().Call(fn::instance_find, enemies, k);
            if (IsTrue(F().Of(enemy)[isProjectile])) continue;
            const double ex = V(enemy, x), ey = V(enemy, y);
            if (ex < rx + kChaseZone && ex > rx - kEnemyReach && std::abs(ey - ry) < kEnemyHeight) threat = true;
        }
        if (m_jumpHeld > 0) {
            if (--m_jumpHeld == 0) Hold(kJump, false);
        } else if (threat) {
            Hold(kJump, true);
            m_jumpHeld = kChaseJumpHeld;
        }
    }
    void StopDriving() {
        m_drive = nullptr;
        m_jumpHeld = m_strikeHeld = 0;
        for (int key : {kLeft, kUp, kRight, kJump, kAttack}) Hold(key, false);
    }
    bool m_attacking = false;
    std::function<void()> m_drive;
    int m_jumpHeld = 0, m_strikeHeld = 0;
};

TEST_F(Boss6Encounter, FirstArenaThroughTheMiddleBattleIntoTheChase) {
    ASSERT_NO_FATAL_FAILURE(Enter());
    ASSERT_NO_FATAL_FAILURE(Play(ToTheOctopusFight()));
    IO_OnKeyUp(kRight, 0);
    // From here the first player's attack presses fire the octopus's shots.
    m_attacking = true;
    // The storm's hit points at which its twister comes; the bar has lost as
    // many frames as the storm has lost points.
    const double twisterHp = V(First(a::oVirazStorm), hp1);
    ASSERT_LT(twisterHp, kStormStart);
    ASSERT_NO_FATAL_FAILURE(Play({
        {"the octopus's shots hurt the storm", 1500, [&] { return StormHp() <= twisterHp; },
         [&] {
             EXPECT_EQ(Scene(), 5);
             EXPECT_EQ(StormHp(), twisterHp);
             EXPECT_EQ(Bar(kRowFrame, kStormBar), kStormStart - twisterHp);
             // Each further hit would put the twister off again: the
             // player stops firing once the storm roars.
             m_attacking = false;
         }},
        {"the twister catches the avatar", 600, [&] { return Scene() == 5 && SceneTime() > 0; },
         [&] { EXPECT_EQ(V(First(a::oPlayer_Devidoza), twister), 2); }},
        {"the arena changes", 400, [&] { return Scene() == 6; },
         [&] {
             EXPECT_FALSE(Exists(a::oPlayer_Devidoza));
             EXPECT_TRUE(Exists(a::oPlayer_CaptPipt));
             EXPECT_EQ(Bar(kRowSprite, kAvatarBar), a::sBoss6Bar_Middle);
             EXPECT_EQ(Bar(kRowFrame, kAvatarBar), kBarEmpty);
         }},
        {"the middle battle's bar fills with the game held", 800, [&] { return Paused() && SceneTime() == 9999; },
         [&] { EXPECT_EQ(Scene(), 6); }},
        {"the middle battle is on", 200, [&] { return !Paused(); },
         [&] {
             EXPECT_EQ(Scene(), 6);
             EXPECT_EQ(SceneTime(), 9999);
             EXPECT_EQ(Bar(kRowFrame, kAvatarBar), 0);
             EXPECT_EQ(V(Director(), healthBarOffsetY), 0);
             EXPECT_EQ(StormHp(), twisterHp);
         }},
    }));
    // The middle battle: the storm takes a point for each of Capt. Pipt's
    // strikes that meets it, and the bar shows it.
    const double secondHp = V(First(a::oVirazStorm), hp2);
    ASSERT_LT(secondHp, twisterHp);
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
    // it, lands, and runs off with the living characters.
    ASSERT_NO_FATAL_FAILURE(Play({
        {"the Ruzova avatar's ram meets the storm", 600, [&] { return Scene() == 8; },
         [&] {
             EXPECT_EQ(V(Leader(), pause_Action), 9999);
             EXPECT_EQ(V(First(a::oPlayer_CaptPipt), isActive), 0);
         }},
        {"the storm climbs out of the room and the avatar lands", 600, [&] { return Scene() == 9; },
         [&] {
             EXPECT_EQ(V(First(a::oVirazStorm), y), -40);
             EXPECT_EQ(V(Leader(), isActive), 4);
         }},
        {"the avatar runs out of the view", 900, [&] { return Scene() == 10; },
         [&] { EXPECT_LT(V(Leader(), x), ViewX() - 30); }},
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
    }));
    StopDriving();
}


}  // namespace
