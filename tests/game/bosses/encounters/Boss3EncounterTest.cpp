// The third boss's encounter in its arena, s25, played on the stand-in
// package through the real start-up with the arrows and the jump key alone.
// The players walk in from the stage's start and touch the arena; the
// director plays its opening (the boss turns, bows, leaps off) and the fight
// begins with the boss walking and leaping. The boss cannot be hurt yet:
// every stomp a player lands on it goes through the enemy-contact handling
// to the director, which makes it teleport away; the third stomp leaves the
// first warp marker (one of the room's bonus warps) at the boss instead. The
// player walks into the open marker and is carried to the bonus room it
// leads to, the director going along with the encounter's count.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "runner/run/MainLoop.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The default controls.
constexpr int kRight = 39;
constexpr int kLeft = 37;
constexpr int kJump = 32;
// The first warp marker, its bonus room and the frame the director's
// opening ends on after the touch (its timeline runs 360 frames).
constexpr int32_t kFirstMarker = 129050;
constexpr int32_t kFirstBonusRoom = a::s25b1;
constexpr int kOpeningFrames = 360;
// The director's scenes.
constexpr double kOpening = 1;
constexpr double kFight = 3;
// The player stops here, inside the arena's box and clear of the boss.
constexpr double kStopAt = 600;
// The player jumps at the boss from this near, and no nearer (a jump from
// right beside it runs into its side); it keeps this far off while the boss
// is out of reach.
constexpr double kJumpFar = 60, kJumpNear = 20, kKeepOff = 160;
// Frames drawn after the opening starts and after the marker opens.
constexpr int kDrawnFrames = 120;
// The room's walkable span between its walls.
constexpr double kRoomLeft = 200, kRoomRight = 1180;
// The jump key is held this long: a full jump.
constexpr int kJumpHeld = 18;
// The boss's sprite is 16 pixels wide; the player aims at its middle.
constexpr double kBossHalf = 8;

class Boss3Encounter : public gametest::OneGamePlay {
protected:
    void TearDown() override {
        g_DrawEventsEnabled = false;
        Hold(0);
        if (m_jumpFor > 0) IO_OnKeyUp(kJump, 0);
        OneGamePlay::TearDown();
    }

    Val Director() { return First(a::oCutscene_Boss3); }
    Val Boss() { return First(a::oRuzova); }
    Val Player() { return First(a::kPlayerOne); }
    double D(const kwl::VarAt& name) { return V(Director(), name); }

    // The arrow held down, 0 for none.
    void Hold(int key) {
        if (m_held == key) return;
        if (m_held != 0) IO_OnKeyUp(m_held, 0);
        if (key != 0) IO_OnKeyDown(key, 0, false);
        m_held = key;
    }

    // Whether the boss stands open to a stomp: on the floor, walking,
    // standing or turning, not just teleported and not out of play.
    bool Stompable() {
        const Val boss = Boss();
        const double pose = V(boss, sprite_index);
        const bool onFoot = pose == a::kSpriteRuzovaStand || pose == a::kSpriteRuzovaRest || pose == a::kSpriteRuzovaTurn;
        return onFoot && IsTrue(F().Of(boss)[onGround]) && V(boss, collisionSuccess) <= 0 &&
               !IsTrue(F().Of(boss)[phasedOut]);
    }

    // One frame of the chase, as a player plays it: run at the boss while it
    // is on foot and jump onto it from close by, steering over it in the
    // air; keep clear of it while it teleports, hovers, flies or falls.
    void ChaseFrame() {
        const double dx = V(Boss(), x) + kBossHalf - V(Player(), x);
        const bool open = Stompable();
        const bool airborne = !IsTrue(F().Of(Player())[onGround]);
        if (open || airborne) {
            Hold(dx > 3 ? kRight : dx < -3 ? kLeft : 0);
        } else if (std::abs(dx) < kKeepOff) {
            const double px = V(Player(), x);
            Hold(dx > 0 ? (px > kRoomLeft ? kLeft : kRight) : (px < kRoomRight ? kRight : kLeft));
        } else {
            Hold(0);
        }
        if (m_jumpFor > 0) {
            if (--m_jumpFor == 0) IO_OnKeyUp(kJump, 0);
        } else if (open && !airborne && std::abs(dx) < kJumpFar && std::abs(dx) > kJumpNear) {
            IO_OnKeyDown(kJump, 0, false);
            m_jumpFor = kJumpHeld;
        }
        G().Frames(1);
    }

    // What the game shows at a checkpoint, for a failure message.
    std::string Where() {
        const Val d = Director(), b = Boss(), p = Player();
        char text[400];
        snprintf(text, sizeof text,
                 " (frame %d, room %d; director active %g scene %g time %g dodges %g warps %g return %g; "
                 "boss at %g,%g pose %g; player at %g,%g dying %g)",
                 m_frame, G().Room(), V(d, isActive), V(d, scene), V(d, scene_Time), V(d, dodgeCount),
                 V(d, warpCount), V(d, backgroundScene), V(b, x), V(b, y), V(b, sprite_index), V(p, x), V(p, y),
                 V(p, isDying));
        return std::string(text) + G().Errors(m_errors);
    }

    // Frames until the test holds, each played by step; the frame count
    // runs on through the whole encounter.
    bool Play(const std::function<void()>& step, const std::function<bool()>& test, int limit) {
        for (int n = 0; n < limit && Run_IsRunning(); ++n) {
            g_DrawEventsEnabled = m_drawUntil > m_frame;
            step();
            ++m_frame;
            if (G().Room() >= 0 && test()) return true;
            if (G().Room() == a::s25 && IsTrue(F().Of(Player())[isDying])) return false;
        }
        return false;
    }

    // Draw events run (and their errors show) up to this frame: the software
    // renderer is slow, so they run over the scenes that change what shows.
    void DrawFor(int frames) { m_drawUntil = m_frame + frames; }

    int m_held = 0;
    int m_jumpFor = 0;
    int m_drawUntil = 0;
    int m_frame = 0;
};

TEST_F(Boss3Encounter, StompsMakeTheBossDodgeAndTheThirdOpensTheWarpTheyLeaveBy) {
    ASSERT_TRUE(G().Enter(a::s25, 30)) << Where();
    ASSERT_TRUE(Exists(a::oCutscene_Boss3) && Exists(a::oRuzova)) << "the arena holds its director and its boss";
    EXPECT_EQ(D(isActive), 0) << Where();
    EXPECT_EQ(D(scene), kOpening) << Where();

    auto walkIn = [&] {
        Hold(V(Player(), x) < kStopAt ? kRight : 0);
        G().Frames(1);
    };
    auto chase = [&] { ChaseFrame(); };
    int dodgesBefore = 0;
    // A stomp lands: the boss teleports away (a dodge counted), or on the
    // third the marker opens.
    auto dodged = [&] { return D(dodgeCount) > dodgesBefore || D(warpCount) > 0; };

    // 1. The walk from the stage's start into the arena: the touch starts
    //    the director, which makes the boss untouchable.
    ASSERT_TRUE(Play(walkIn, [&] { return D(isActive) >= 2; }, 600)) << "the player never reached the arena" << Where();
    EXPECT_EQ(D(scene), kOpening) << Where();
    EXPECT_TRUE(IsTrue(F().Of(Boss())[isUntouchable])) << Where();
    const int touched = m_frame;
    DrawFor(kDrawnFrames);

    // 2. The opening runs its timeline, then the boss leaps off and the
    //    fight begins.
    ASSERT_TRUE(Play(walkIn, [&] { return D(scene) == kFight; }, kOpeningFrames + 60)) << Where();
    EXPECT_GE(m_frame - touched, kOpeningFrames) << "the opening was cut short" << Where();
    EXPECT_TRUE(IsTrue(F().Of(Director())[bossFight])) << Where();
    EXPECT_EQ(V(Boss(), sprite_index), a::kSpriteRuzovaJump) << "the boss leaps off" << Where();

    // 3. Two stomps, each a dodge: the boss teleports and the director
    //    counts it; the warp count stays.
    for (int stomp = 1; stomp <= 2; ++stomp) {
        dodgesBefore = int(D(dodgeCount));
        const double bossX = V(Boss(), x);
        ASSERT_TRUE(Play(chase, dodged, 1500)) << "stomp " << stomp << " never landed" << Where();
        EXPECT_EQ(D(dodgeCount), stomp) << Where();
        EXPECT_EQ(D(warpCount), 0) << Where();
        EXPECT_EQ(V(Boss(), sprite_index), a::kSpriteRuzovaSpinStart) << "the boss teleported" << Where();
        EXPECT_NE(V(Boss(), x), bossX) << Where();
    }

    // 4. The third stomp: no teleport; the first warp marker opens where
    //    the boss stands, and the dodge count starts again.
    dodgesBefore = 2;
    ASSERT_TRUE(Play(chase, [&] { return D(warpCount) > 0; }, 1500)) << "the third stomp never landed" << Where();
    EXPECT_EQ(D(warpCount), 1) << Where();
    EXPECT_EQ(D(dodgeCount), 0) << Where();
    EXPECT_EQ(V(Boss(), sprite_index), a::kSpriteRuzovaLoop) << Where();
    const Val marker = Val(double(kFirstMarker));
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, marker))) << "the marker is in play" << Where();
    EXPECT_EQ(V(marker, sprite_index), a::kBonusGateSprite) << Where();
    DrawFor(kDrawnFrames);
    EXPECT_NEAR(V(marker, x), V(Boss(), x), 1) << Where();
    EXPECT_NEAR(V(marker, y), V(Boss(), y) - 15, 1) << Where();

    // 5. The player walks into the open marker, which carries the players
    //    off to its bonus room; the director goes with them and its room
    //    start marks the return scene of this warp.
    auto toMarker = [&] {
        if (m_jumpFor > 0 && --m_jumpFor == 0) IO_OnKeyUp(kJump, 0);
        const double dx = V(marker, x) - V(Player(), x);
        Hold(dx > 3 ? kRight : dx < -3 ? kLeft : 0);
        G().Frames(1);
    };
    ASSERT_TRUE(Play(toMarker, [&] { return G().Room() != a::s25; }, 1200)) << "the marker never warped" << Where();
    Hold(0);
    EXPECT_TRUE(InRoom(kFirstBonusRoom, 300)) << "the marker leads to the first bonus room" << Where();
    ASSERT_EQ(ToReal(F().Call(fn::instance_number, Obj(a::oCutscene_Boss3))), 1) << Where();
    EXPECT_EQ(D(warpCount), 1) << Where();
    EXPECT_EQ(D(backgroundScene), 1) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
