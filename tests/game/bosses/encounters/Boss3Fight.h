// The third boss's encounter in its arena, s25, played by the arrows and the
// jump key alone through the real start-up: the walk into the arena and its
// opening, the chase that lands the stomps on the boss, the warp markers and
// the bonus rooms they lead to, shared by the programs that play the
// encounter.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "runner/run/MainLoop.h"
#include "tests/game/rooms/KeyPlay.h"

namespace boss3fight {

namespace a = game::assets;
using kwl::Val;

// The default controls.
constexpr int kRight = 39;
constexpr int kLeft = 37;
constexpr int kJump = 32;
// The frames the director's opening takes after the touch (its timeline).
constexpr int kOpeningFrames = 360;
// The director's scenes.
constexpr double kOpening = 1;
constexpr double kFight = 3;
constexpr double kDefeated = 5;
constexpr double kClosing = 6;
constexpr double kAfterwards = 8;
// The warp count once the closing has released the boss.
constexpr double kFightOver = 9999;
// The stage type of a cleared stage.
constexpr double kStageCleared = 10;
// The star shower: its stars, the frames they take to fall, and the spot
// left of all their rows where the player waits.
constexpr double kStars = 40;
constexpr int kShowerFrames = 2400;
constexpr double kClearOfStars = 100;
// The player stops here, inside the arena's box and clear of the boss.
constexpr double kStopAt = 600;
// The player jumps at the boss from this near, and no nearer (a jump from
// right beside it runs into its side); it keeps this far off while the boss
// is out of reach. The reaches are measured from the edge of the player's
// box away from the boss to the boss's middle.
constexpr double kJumpFar = 60, kJumpNear = 20, kKeepOff = 160;
// A boss gone in its glide or hopping back is kept off as though it were
// this much farther: it comes back down some way toward the player.
constexpr double kHopBack = 8;
// A gliding boss is jumped at from this near, as it comes on; a boss flying
// faster than this outruns the player.
constexpr double kGlideJump = 70;
constexpr double kOutrun = 2;
// Against a swooping boss: the span the player stands off in while it
// rushes, and the span it waits in and jumps from once it rests.
constexpr double kRushNear = 80, kRushFar = 110;
constexpr double kStandNear = 45, kStandFar = 75;
// The drop back from its swoop takes about 33 frames, and the rest after
// it as little as 17; a jump takes about 25 frames to come down on the
// boss, and starts at this frame of the drop.
constexpr int kDropJump = 14;
// Frames a marker may take to carry the players off, and a bonus room to be
// won and hand them back; the jump key is pressed this often while the
// players are carried in.
constexpr int kWarpFrames = 1200, kBonusFrames = 1500, kSkipEvery = 20;
// The bonus rooms' coin stands here on the floor.
constexpr double kCoinX = 636;
// Frames drawn after the touch, each marker's opening and the closing.
constexpr int kDrawnFrames = 10;
// The room's walkable span between its walls.
constexpr double kRoomLeft = 200, kRoomRight = 1180;
// The jump key is held this long: a full jump.
constexpr int kJumpHeld = 18;
// A dashing boss is jumped over from this near, and sooner by this many
// frames of its speed.
constexpr double kDashJump = 30, kDashLead = 14;
// The dash loops its frames 10 to 20 while it runs.
constexpr double kDashLoopEnd = 20;
// The fight's stage of the dash.
constexpr double kDashStage = 2;
// The right end of the arena where a dash comes to rest, and how far short
// of it the player's box waits.
constexpr double kDashEndRight = 1106, kDashWait = 110;
// A resting boss is run at from no farther than this.
constexpr double kDashChase = 120;
// The boss's sprite is 16 pixels wide; a marker's middle is this far on
// from its x.
constexpr double kBossHalf = 8;

// The five stages of the fight: the marker the stage's end opens, the
// bonus room it leads to, and the snow and wind of the arena on the return
// (the fifth return keeps the room's own weather).
struct Stage {
    int32_t marker, bonusRoom;
    double snow, wind;
};
constexpr Stage kStages[] = {
    {129050, a::s25b1, 20, 7},
    {129052, a::s25b2, 40, -14},
    {129053, a::s25b3, 60, 21},
    {129054, a::s25b4, 80, -28},
    {129055, a::s25b5, 0, 0},
};

// The arena's perch, the placed instance the resting boss stands on.
constexpr int32_t kPerch = 129105;
// The double in return scenes 2, 3 and 4: its offset from the anchor and
// its look.
struct ReturnDouble {
    double dx, dy;
    int32_t sprite;
};
constexpr ReturnDouble kReturnDouble[] = {
    {54, -29, a::kSpriteRuzovaDoubleA},
    {-27, -21, a::kSpriteRuzovaDoubleB},
    {-64, -96, a::kSpriteRuzovaDoubleC},
};
// The star shower's count at which the double drops back into the arena,
// and how fast it falls.
constexpr int kDoubleDropsAt = 1800;
constexpr double kDoubleFall = 3.2;

class Boss3Fight : public gametest::OneGamePlay {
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

    // Whether the boss is open to a stomp: on the floor, walking, standing,
    // turning or gliding off, not just teleported and not out of play.
    bool Stompable() {
        const Val boss = Boss();
        const double pose = V(boss, sprite_index);
        const bool onFoot = pose == a::kSpriteRuzovaWalk || pose == a::kSpriteRuzovaRest ||
                            pose == a::kSpriteRuzovaTurn || pose == a::kSpriteRuzovaGlideStart;
        return onFoot && IsTrue(F().Of(boss)[onGround]) && V(boss, collisionSuccess) <= 0 &&
               !IsTrue(F().Of(boss)[phasedOut]);
    }

    // The way from the first player to to, measured from the edge of its
    // box away from to: the reach a player facing that way has to cover.
    double FromBackEdge(double to) {
        const Val p = Player();
        return to - (to > MidX(p) ? V(p, bbox_left) : V(p, bbox_right) + 1);
    }
    // One frame of the chase, as a player plays it: run at the boss while it
    // is on foot and jump onto it from close by, steering over it in the
    // air; keep clear of it while it teleports, hovers, flies or falls.
    void ChaseFrame() {
        const double dx = FromBackEdge(MidX(Boss()));
        const bool open = Stompable();
        const bool airborne = !IsTrue(F().Of(Player())[onGround]);
        // A gliding boss comes at the player: it waits for it and jumps as
        // it comes near.
        const bool gliding = open && V(Boss(), sprite_index) == a::kSpriteRuzovaGlideStart;
        // A swooping boss is met in its own way (below).
        const double pose = V(Boss(), sprite_index);
        // The vanish stage: the boss glides off gone, then hops back.
        if (pose == a::kSpriteRuzovaGlideStart && IsTrue(F().Of(Boss())[phasedOut])) m_glidedGone = true;
        if (pose == a::kSpriteRuzovaGlideEnd && m_glidedGone) m_hoppedBack = m_hopping = true;
        if (pose == a::kSpriteRuzovaRest) m_hopping = false;
        // A boss gone in its glide cannot be met, and its hop back comes
        // straight down: the player keeps a stomp's reach from it, to be on
        // it once it has landed.
        const bool glidingGone = pose == a::kSpriteRuzovaGlideStart && IsTrue(F().Of(Boss())[phasedOut]);
        if ((glidingGone || m_hopping) && !airborne) {
            const double far = std::abs(dx) + kHopBack;
            Hold(far > kJumpFar + 10 ? (dx > 0 ? kRight : kLeft) : far < kJumpFar - 15 ? (dx > 0 ? kLeft : kRight) : 0);
            if (m_jumpFor > 0) {
                if (--m_jumpFor == 0) IO_OnKeyUp(kJump, 0);
            } else if (m_hopping && pose == a::kSpriteRuzovaFall && V(Boss(), speed_V) >= 0 && far < kJumpFar + 10) {
                // From the top of the hop the boss comes down about as fast
                // as a jump started now: the player comes down on it as it
                // rests.
                IO_OnKeyDown(kJump, 0, false);
                m_jumpFor = kJumpHeld;
            }
            G().Frames(1);
            return;
        }
        if (pose == a::kSpriteRuzovaSwoop) {
            m_swooping = true;
            m_dropping = 0;
        } else if (pose == a::kSpriteRuzovaJump) {
            ++m_dropping;
        } else if (pose == a::kSpriteRuzovaRest) {
            m_restTop = V(Boss(), bbox_top);
            RestsOnThePerch();
        } else {
            m_swooping = false;
        }
        if (m_swooping) {
            SwoopFrame(dx, open, airborne, pose == a::kSpriteRuzovaSwoop);
            return;
        }
        if (pose == a::kSpriteRuzovaDash) {
            DashFrame(dx, airborne);
            return;
        }
        // In the dash stage the boss runs from one end of the arena to the
        // other and rests there only briefly, too briefly for the player to
        // cross the arena: the player waits a little way short of the right
        // end, jumps over the boss as it comes, and is then near it as it
        // rests there. A boss resting farther off is left to come.
        if (D(warpCount) == kDashStage && !airborne && !(open && std::abs(dx) < kDashChase)) {
            const double to = kDashEndRight - kDashWait - V(Player(), bbox_left);
            Hold(to > 4 ? kRight : to < -4 ? kLeft : 0);
            if (m_jumpFor > 0 && --m_jumpFor == 0) IO_OnKeyUp(kJump, 0);
            G().Frames(1);
            return;
        }
        // A boss flying at the player faster than it runs, over its head, is
        // passed underneath.
        const double bossSpeed = V(Boss(), speed_H);
        const bool overhead = V(Boss(), bbox_bottom) < V(Player(), bbox_top);
        const bool comingOver = !open && !airborne && overhead && bossSpeed * dx < 0 && std::abs(bossSpeed) > kOutrun;
        if (gliding && !airborne) {
            Hold(0);
        } else if (comingOver) {
            Hold(dx > 0 ? kRight : kLeft);
        } else if (open || airborne) {
            Hold(dx > 3 ? kRight : dx < -3 ? kLeft : 0);
        } else if (std::abs(dx) < kKeepOff) {
            const double px = V(Player(), x);
            Hold(dx > 0 ? (px > kRoomLeft ? kLeft : kRight) : (px < kRoomRight ? kRight : kLeft));
        } else {
            Hold(0);
        }
        if (m_jumpFor > 0) {
            if (--m_jumpFor == 0) IO_OnKeyUp(kJump, 0);
        } else if (open && !airborne && std::abs(dx) < (gliding ? kGlideJump : kJumpFar) &&
                   std::abs(dx) > kJumpNear) {
            IO_OnKeyDown(kJump, 0, false);
            m_jumpFor = kJumpHeld;
        }
        G().Frames(1);
    }

    // A swooping boss rushes on the spot, untouchable, rises and drops back
    // where it was, and rests there only a moment before the next rush. The
    // player stands off, out of reach of the rush and of the drop, and near
    // enough to jump at the boss just before it lands, to come down on it as
    // it rests: straight up first, clear of its side, then over onto it. A
    // jump caught by a rush is steered away from it.
    void SwoopFrame(double dx, bool open, bool airborne, bool swooping) {
        const double far = std::abs(dx);
        const int toward = dx > 0 ? kRight : dx < 0 ? kLeft : 0, away = dx > 0 ? kLeft : kRight;
        if (airborne) {
            if (swooping && !open) {
                Hold(away);
            } else if (V(Player(), bbox_bottom) > m_restTop) {
                Hold(0);
            } else {
                Hold(far > 3 ? toward : 0);
            }
        } else {
            const double nearest = swooping && !open ? kRushNear : kStandNear;
            const double farthest = swooping && !open ? kRushFar : kStandFar;
            Hold(far > farthest ? toward : far < nearest ? away : 0);
        }
        if (m_jumpFor > 0) {
            if (--m_jumpFor == 0) IO_OnKeyUp(kJump, 0);
        } else if ((open || m_dropping >= kDropJump) && !swooping && !airborne && far > kStandNear &&
                   far < kStandFar) {
            IO_OnKeyDown(kJump, 0, false);
            m_jumpFor = kJumpHeld;
        }
        G().Frames(1);
    }

    // A dashing boss runs along the floor at the player, faster than it
    // can run and untouchable: the player stands its ground and jumps over
    // it as it comes near, the sooner the faster it comes.
    void DashFrame(double dx, bool airborne) {
        const double speed = V(Boss(), speed_H);
        m_dashSeen = std::max(m_dashSeen, V(Boss(), image_index));
        // Coming on, it is awaited; gone by toward the end where the player
        // waits, it is followed there; gone the other way, the player goes
        // back to its spot.
        const double to = kDashEndRight - kDashWait - V(Player(), bbox_left);
        if (speed * dx <= 0) {
            Hold(0);
        } else if (speed > 0) {
            Hold(kRight);
        } else {
            Hold(to > 4 ? kRight : to < -4 ? kLeft : 0);
        }
        if (m_jumpFor > 0) {
            if (--m_jumpFor == 0) IO_OnKeyUp(kJump, 0);
        } else if (!airborne && speed * dx < 0 && std::abs(dx) < kDashJump + std::abs(speed) * kDashLead) {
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
                 "boss at %g,%g pose %g%s; player at %g,%g dying %g)",
                 m_frame, G().Room(), V(d, isActive), V(d, scene), V(d, scene_Time), V(d, dodgeCount),
                 V(d, warpCount), V(d, backgroundScene), V(b, x), V(b, y), V(b, sprite_index),
                 IsTrue(F().Of(b)[phasedOut]) ? " phased out" : "", V(p, x), V(p, y), V(p, isDying));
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

    // The marker opened at (atX, atY): the player walks into it, jumps in
    // its skip window, and is carried off to the marker's bonus room, the
    // director going along.
    void TakeMarker(const Stage& st, double atX, double atY, bool justOpened = true);
    // The bonus room's coin, given out on the floor ahead: the player walks
    // to it, and its countdown, won, hands the players back to the arena.
    void WinBonusRoom(int stage);
    // From the stage's start into the arena, whose touch starts the
    // director, through its opening to the fight.
    void IntoTheFight();
    // The fight's first four stages, each ended by its third stomp and its
    // marker's bonus room, won, up to the star shower.
    void PlayTheFourStages();
    // One frame of the star shower spent clear of the stars' rows, left of
    // the arena.
    void AsideFrame() {
        Hold(V(Player(), x) > kClearOfStars ? kLeft : 0);
        G().Frames(1);
    }
    // The star shower waited out aside: the boss leaps out of the arena, the
    // stars fall, and with none left the last marker opens.
    void WaitOutTheShower() {
        auto aside = [&] { AsideFrame(); };
        ASSERT_TRUE(Play(aside, [&] { return Exists(a::oHazard_Star) && IsTrue(F().Of(Boss())[phasedOut]); }, 600))
            << "the boss never left the arena" << Where();
        ASSERT_TRUE(Play(aside, [&] { return D(warpCount) == 5; }, kShowerFrames)) << "the stars never all fell" << Where();
    }

    // Draw events run (and their errors show) up to this frame: the software
    // renderer is slow, so they run over the scenes that change what shows.
    void DrawFor(int frames) { m_drawUntil = m_frame + frames; }

    // A boss that rested on the ground through the last frame of the fight
    // stands on the arena's perch: its y is the perch's top + 4 (a landing
    // leaves it a fraction of a pixel lower, and the perch lifts it back).
    void RestsOnThePerch() {
        const Val boss = Boss();
        const bool resting = D(scene) == kFight && IsTrue(F().Of(boss)[onGround]) && V(boss, speed_V) >= 0;
        if (resting && m_restedAt == m_frame - 1) {
            ++m_perched;
            if (V(boss, y) != V(Val(double(kPerch)), bbox_top) + 4) ++m_offPerch;
        }
        m_restedAt = resting ? m_frame : -2;
    }
    int m_restedAt = -2, m_perched = 0, m_offPerch = 0;

    // The double standing at the anchor's spot shifted by the return
    // scene's offset, in the return scene's look.
    void DoubleStandsAt(double atX, double atY, int32_t sprite) {
        ASSERT_TRUE(Exists(a::kRuzovaDouble)) << "the arena holds the boss's double" << Where();
        const Val d = First(a::kRuzovaDouble);
        EXPECT_EQ(V(d, x), atX) << Where();
        EXPECT_EQ(V(d, y), atY) << Where();
        EXPECT_EQ(V(d, sprite_index), sprite) << Where();
    }

    int m_held = 0;
    // The furthest frame of the dash shown.
    double m_dashSeen = -1;
    bool m_glidedGone = false, m_hoppedBack = false, m_hopping = false;
    bool m_swooping = false;
    int m_dropping = 0;
    // The top of the boss as it last rested.
    double m_restTop = 0;
    int m_jumpFor = 0;
    int m_drawUntil = 0;
    int m_frame = 0;
};

inline void Boss3Fight::TakeMarker(const Stage& st, double atX, double atY, bool justOpened) {
    const Val marker = Val(double(st.marker));
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, marker))) << "the marker is in play" << Where();
    // (A marker left open a while has moved on from its opening look.)
    if (justOpened) EXPECT_EQ(V(marker, sprite_index), a::kBonusGateSprite) << Where();
    EXPECT_NEAR(V(marker, x), atX, 1) << Where();
    EXPECT_NEAR(V(marker, y), atY, 1) << Where();
    DrawFor(kDrawnFrames);
    int wait = 0;
    auto toMarker = [&] {
        if (m_jumpFor > 0 && --m_jumpFor == 0) IO_OnKeyUp(kJump, 0);
        if (IsTrue(F().global[g::player_Warping])) {
            Hold(0);
            // A jump in the skip window shortens the wait.
            if (++wait % kSkipEvery == 0 && m_jumpFor == 0) {
                IO_OnKeyDown(kJump, 0, false);
                m_jumpFor = kJumpHeld;
            }
        } else {
            const double dx = V(marker, x) + kBossHalf - MidX(Player());
            Hold(dx > 3 ? kRight : dx < -3 ? kLeft : 0);
            if (std::abs(dx) < 12 && m_jumpFor == 0 && IsTrue(F().Of(Player())[onGround])) {
                IO_OnKeyDown(kJump, 0, false);
                m_jumpFor = kJumpHeld;
            }
        }
        G().Frames(1);
    };
    ASSERT_TRUE(Play(toMarker, [&] { return G().Room() != a::s25; }, kWarpFrames)) << "the marker never warped" << Where();
    Hold(0);
    if (m_jumpFor > 0) IO_OnKeyUp(kJump, 0);
    m_jumpFor = 0;
    ASSERT_TRUE(InRoom(st.bonusRoom, 300)) << "the marker leads to its bonus room" << Where();
    ASSERT_EQ(ToReal(F().Call(fn::instance_number, Obj(a::oCutscene_Boss3))), 1) << Where();
}

inline void Boss3Fight::IntoTheFight() {
    auto walkIn = [&] {
        Hold(V(Player(), x) < kStopAt ? kRight : 0);
        G().Frames(1);
    };
    // The walk from the stage's start into the arena: the touch starts the
    // director, which makes the boss untouchable.
    ASSERT_TRUE(Play(walkIn, [&] { return D(isActive) >= 2; }, 600)) << "the player never reached the arena" << Where();
    EXPECT_EQ(D(scene), kOpening) << Where();
    EXPECT_TRUE(IsTrue(F().Of(Boss())[isUntouchable])) << Where();
    const int touched = m_frame;
    DrawFor(kDrawnFrames);

    // The opening runs its timeline, then the boss leaps off and the fight
    // begins.
    ASSERT_TRUE(Play(walkIn, [&] { return D(scene) == kFight; }, kOpeningFrames + 60)) << Where();
    EXPECT_GE(m_frame - touched, kOpeningFrames) << "the opening was cut short" << Where();
    EXPECT_TRUE(IsTrue(F().Of(Director())[bossFight])) << Where();
    EXPECT_EQ(V(Boss(), sprite_index), a::kSpriteRuzovaJump) << "the boss leaps off" << Where();
}

inline void Boss3Fight::PlayTheFourStages() {
    auto chase = [&] { ChaseFrame(); };
    for (int stage = 0; stage < 4; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        ASSERT_TRUE(Play(chase, [&] { return D(warpCount) > stage; }, 6000)) << "the stage's marker never opened" << Where();
        ASSERT_NO_FATAL_FAILURE(TakeMarker(kStages[stage], V(Boss(), x), V(Boss(), y) - 15));
        ASSERT_NO_FATAL_FAILURE(WinBonusRoom(stage));
        ASSERT_TRUE(Play([&] { G().Frames(1); }, [&] { return D(backgroundScene) == 0; }, 300)) << Where();
    }
}

inline void Boss3Fight::WinBonusRoom(int stage) {
    auto toCoin = [&] {
        Hold(V(Player(), x) < kCoinX ? kRight : 0);
        G().Frames(1);
    };
    ASSERT_TRUE(Play(toCoin, [&] { return Exists(a::oGUI_Bonus_Countdown) && V(First(a::oGUI_Bonus_Countdown), bonus_Outcome) >= 1; }, kBonusFrames))
        << "the bonus room's coin was never taken" << Where();
    Hold(0);
    ASSERT_TRUE(Play([&] { G().Frames(1); }, [&] { return G().Room() == a::s25; }, kBonusFrames))
        << "the bonus room never handed back" << Where();
    G().Frames(2);
    ASSERT_EQ(ToReal(F().Call(fn::instance_number, Obj(a::oCutscene_Boss3))), 1) << Where();
    EXPECT_EQ(D(warpCount), stage + 1) << Where();
}

}  // namespace boss3fight
