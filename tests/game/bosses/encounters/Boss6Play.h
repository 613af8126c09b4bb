// The storm fight of stage 43 as a person plays it by keys: the fixture
// that enters the room, walks the tables of the fight's stretches and
// steers its avatars; the encounter's programs share it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "runner/run/MainLoop.h"
#include "tests/game/rooms/KeyPlay.h"

namespace gametest::boss6 {

namespace a = game::assets;
using kwl::Val;

// The default controls: the arrows move, Space jumps, Z attacks.
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;
constexpr int kJump = 32;
constexpr int kAttack = 90;
// The director's id in the room, and the health bars' rows and slots.
constexpr int32_t kDirector = 143999;
constexpr int kRowSprite = 0, kRowFrame = 1;
constexpr int kAvatarBar = 0, kStormBar = 1;
// An empty bar's frame; the storm's bar loses one frame a hit point.
constexpr double kBarEmpty = 28;
// The storm's hit points as the fight starts, and those at which its
// twister comes (its first threshold).
constexpr double kStormStart = 28;
constexpr double kTwisterHp = 22;
static_assert(kTwisterHp < kStormStart);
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
// The Ruzova avatar's play in the chase: right of the storm it keeps to
// this x (beyond it the floor, which the storm's shots bounce on, ends), left
// of it this near the view's edge, within this dead zone; it counts as
// cornered within so much of its place. Cornered with the storm this near,
// it flies over it once a shot has gone by (within so many frames of the
// shot's coming out), or at once when the storm would reach it before it is
// up (it climbs about so fast, the storm drifts about so fast). It flaps while it is less than so
// high above the storm's top, holding the jump so long and resting so long
// between flaps, crosses once it is so high above it, until it is so far
// past it, and on the way down flaps over an enemy within so much below it
// that would reach it within so many frames. It hops over an enemy at its
// height that would reach it within so many frames (enemies drift at about
// this speed), and when one comes within so much while a shot is within so
// much of it, behind or ahead, it goes to meet the enemy first.
constexpr double kChaseRightmost = 724;
constexpr double kChaseEdge = 24;
constexpr double kChaseZone = 6;
constexpr double kCornered = 12;
constexpr double kPassFirst = 90;
constexpr double kClimbSpeed = 2.4;
constexpr double kStormDrift = 0.8;
constexpr int kShotGone = 40;
constexpr double kPassHigh = 30;
constexpr double kPassClear = 8;
constexpr int kFlapHeld = 5;
constexpr int kFlapRest = 2;
constexpr double kPassMargin = 16;
constexpr double kDiveSpan = 24;
constexpr double kDiveFrames = 10;
constexpr double kHopFrames = 4;
constexpr double kEnemySpeed = 3;
constexpr double kEnemyReach = 120;
constexpr double kShotBehind = 24;
constexpr double kShotAhead = 100;
constexpr int kHopHeld = 1;
// The avatar's resting point after the storm's defeat lies so far beside the
// view's centre; the avatar reaches it within so many pixels, and keeps,
// when asked to, so far beyond it.
constexpr double kRestSide = 50;
constexpr double kRestReach = 60;
constexpr double kRestKept = 40;
// The closing scenes: the scenery the departure removes, the piece it lowers
// and by how much, the frame of its hand-over, and where it puts the storm;
// the frame the cover closes over the fallen storm; where the
// players and the closing actor are put beside the goal; the closing track;
// the revival's frame.
constexpr int32_t kDepartRemoved = 143938;
constexpr int32_t kClosingScenery = 143955;
constexpr double kHandOverFrame = 330;
constexpr double kSceneryLowered = 360;
constexpr double kClosingStormY = 280;
constexpr double kFallCover = 840;
constexpr double kBesideGoal = 100;
constexpr double kPlayerSpacing = 10;
constexpr double kCloserBeside = 140;
constexpr double kClosingTrack = 87;
constexpr double kAfterFlame = 600;
// The star layers over the goal: the director's opacity, which the revival
// scene raises so much a frame from the frame after the first, up to a
// highest value the scene's window cannot pass; each layer's share of it.
constexpr double kStarsStart = 240;
constexpr double kStarsSeen = 300;
constexpr double kStarsStep = 0.0025;
constexpr double kStarsWindowMost = 179 * kStarsStep;
struct StarLayer {
    int32_t object;
    double share;
};
const StarLayer kStarLayers[] = {
    {a::kBonusBackgroundSemiFar, 1}, {a::kBonusBackgroundFar, 0.9}, {a::kBonusBackgroundStatic, 0.8}};
// The view's size.
constexpr double kViewWidth = 320, kViewHeight = 180;
// The way out: the jump onto the goal's spring, taken so far before its
// left edge and held so long; the stage type of a cleared stage; the frames
// the room change may take.
constexpr double kJumpBeforeGoal = 24;
constexpr int kGoalJumpHeld = 12;
constexpr double kOverPad = 4;
constexpr double kStageCleared = 10;
constexpr int kRoomChangeFrames = 400;
// The draw events run on one frame in so many, so that what the fight draws
// runs too (and its errors show) without the cost of drawing every frame.
constexpr int kDrawEvery = 8;

class Boss6Encounter : public gametest::OneGamePlay {
protected:
    void TearDown() override {
        for (int key : {kLeft, kUp, kRight, kDown, kJump, kAttack}) IO_OnKeyUp(key, 0);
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
    double StarsAlpha() { return V(Director(), starsAlpha); }
    // Each star layer shows its share of the opacity given, and none yet
    // when it is 0.
    void StarsShow(double opacity) {
        for (const StarLayer& layer : kStarLayers) {
            ASSERT_TRUE(Exists(layer.object)) << "the room holds no star layer " << layer.object;
            EXPECT_NEAR(V(First(layer.object), image_alpha), opacity * layer.share, 1e-6) << layer.object;
        }
    }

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
        // stand-in map does not lay out to be walked: the test starts in it.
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
                 // The director has hidden the star layers.
                 StarsShow(0);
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
    // screen before them: under the storm, a jump, a strike up into it (or,
    // without strikes, the jump alone, which runs the avatar into it).
    void PiptPlay(bool strikes = true) {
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
        if (!strikes) return;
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
    // An instance's box on the screen, and a visit of an object's instances.
    struct Box {
        double left, right, top, bottom;
    };
    Box BoxOf(const Val& inst) {
        return {V(inst, bbox_left), V(inst, bbox_right), V(inst, bbox_top), V(inst, bbox_bottom)};
    }
    void ForEach(int32_t object, const std::function<void(const Val&)>& visit) {
        const Val kind = Obj(object);
        const int count = int(ToReal(F().Call(fn::instance_number, kind)));
        for (int k = 0; k < count; ++k) visit(F().Call(fn::instance_find, kind, k));
    }
    // One frame of the chase's play, as a person plays it with the screen
    // before them. On the floor the storm's shots bounce over the avatar, so
    // it keeps to the floor, and right of the storm, whose body takes the
    // waves' enemies coming from the left before they reach the avatar. The
    // storm drifts after it; once it comes near, the avatar waits for a shot
    // to go by and flies up over the storm to its other side before the next
    // one comes (or goes at once if the storm is upon it). Left of the storm
    // it hops over the enemies that come at it, meeting them before the
    // storm's shot when one comes too, and once the storm has come near
    // again it flies back over it to the right.
    void ChasePlay() {
        const Val lead = Leader();
        const Val storm = First(a::oVirazStorm);
        const Box me = BoxOf(lead), st = BoxOf(storm);
        const double rx = V(lead, x), ry = V(lead, y);
        // Resting on the floor, the lowest the avatar goes.
        m_floorY = std::max(m_floorY, ry);
        const bool grounded = ry == m_floorY;
        // A shot that has come out of the storm since the last frame.
        ++m_sinceShot;
        ForEach(a::kNoBonusC, [&](const Val& shot) {
            if (m_shotsSeen.insert(ToReal(F().Of(shot)[id])).second) m_sinceShot = 0;
        });
        if (m_passing != 0) {
            PassOver(me, st, grounded);
            return;
        }
        Hold(kUp, false);
        // Down keeps a hop low, under the shots bouncing over the floor.
        Hold(kDown, !grounded);
        const int side = rx > V(storm, x) ? 1 : -1;
        const double gap = side > 0 ? me.left - st.right : st.left - me.right;
        // A shot on its way between the storm and the avatar, or over it.
        bool shotOnItsWay = false;
        ForEach(a::kNoBonusC, [&](const Val& shot) {
            const Box b = BoxOf(shot);
            if (side > 0 ? b.right > st.right && b.left < me.right : b.left < st.left && b.right > me.left) {
                shotOnItsWay = true;
            }
        });
        const double wanted = Wanted(side);
        // Cornered at its edge of the view, the avatar flies over once a
        // shot has gone by, or when the storm comes so near that it would
        // reach the avatar before the avatar is up above it.
        const double climb = std::max(0.0, me.bottom - st.top + kPassClear);
        const double last = kPassMargin + climb / kClimbSpeed * kStormDrift;
        // Kept near its resting point, the avatar is within reach of it only
        // with the view's centre between it and the storm: on the storm's
        // side of the centre it flies over to the other side as soon as no
        // shot is on its way; on the other side it stays on the floor until
        // the storm is upon it, for each flight up spends frames out of reach.
        const bool stormsHalf = m_nearRest && (side > 0) == (V(storm, x) > ToReal(F().global[g::view_X1]));
        if (grounded && m_jumpHeld == 0 &&
            ((stormsHalf && !shotOnItsWay) ||
             (std::abs(rx - wanted) < kCornered &&
              (gap < last || (!m_nearRest && gap < kPassFirst && !shotOnItsWay && m_sinceShot < kShotGone))))) {
            m_passing = -side;
            PassOver(me, st, grounded);
            return;
        }
        // An enemy coming at the avatar at its height, and a shot that could
        // cross it while it is in the air.
        bool enemyNear = false, enemyAtHand = false, shotNear = false;
        const double closing = kEnemySpeed + std::max(0.0, -V(lead, speed_H));
        ForEach(a::pEnemy_1_Collision, [&](const Val& e) {
            if (Eq(F().Of(e)[object_index], Obj(a::kNoBonusC))) return;
            const Box b = BoxOf(e);
            if (b.top >= me.bottom || b.bottom <= me.top || b.left >= me.right) return;
            if (b.right > me.left - kEnemyReach) enemyNear = true;
            if (b.right > me.left - kHopFrames * closing) enemyAtHand = true;
        });
        ForEach(a::kNoBonusC, [&](const Val& shot) {
            const Box b = BoxOf(shot);
            if (b.right > me.left - kShotBehind && b.left < me.right + kShotAhead) shotNear = true;
        });
        if (enemyNear && shotNear && !enemyAtHand) {
            // Meet the enemy sooner, and the shot later.
            Hold(kRight, false);
            Hold(kLeft, true);
        } else {
            Hold(kRight, rx < wanted - kChaseZone);
            Hold(kLeft, rx > wanted + kChaseZone);
        }
        if (m_jumpHeld > 0) {
            if (--m_jumpHeld == 0) Hold(kJump, false);
        } else if (enemyAtHand && grounded) {
            Hold(kJump, true);
            m_jumpHeld = kHopHeld;
        }
    }
    // The flight over the storm: flapping up until the avatar is above the
    // storm's top, then across it, and once clear of it down to the floor,
    // flapping up again over an enemy that comes at it on the way.
    void PassOver(const Box& me, const Box& st, bool grounded) {
        const Val lead = Leader();
        const bool clear = m_passing < 0 ? me.right < st.left - kPassMargin : me.left > st.right + kPassMargin;
        if (clear) {
            // On away from the storm, to the far edge (or, kept near the
            // resting point, to its place on that side).
            const double rx = V(lead, x), wanted = Wanted(m_passing);
            Hold(kLeft, m_nearRest ? rx > wanted + kChaseZone : m_passing < 0);
            Hold(kRight, m_nearRest ? rx < wanted - kChaseZone : m_passing > 0);
            if (grounded) {
                m_passing = 0;
                Hold(kUp, false);
                Hold(kDown, false);
                return;
            }
            bool below = false;
            const double closing = kEnemySpeed + std::max(0.0, -V(lead, speed_H));
            ForEach(a::pEnemy_1_Collision, [&](const Val& e) {
                if (Eq(F().Of(e)[object_index], Obj(a::kNoBonusC))) return;
                const Box b = BoxOf(e);
                if (b.top < me.bottom + kDiveSpan && b.bottom > me.top && b.left < me.right &&
                    b.right > me.left - kDiveFrames * closing) {
                    below = true;
                }
            });
            Hold(kUp, below);
            Hold(kDown, !below);
            Flap(below);
            return;
        }
        Hold(kUp, true);
        Hold(kDown, false);
        const bool high = me.bottom < st.top - kPassClear;
        Hold(kLeft, high && m_passing < 0);
        Hold(kRight, high && m_passing > 0);
        Flap(me.bottom > st.top - kPassHigh);
    }
    // Where the avatar keeps to on each side of the storm: right of it at
    // the end of the floor, left of it near the view's edge; kept near the
    // resting point, so far beyond the point on the side of the centre away
    // from the storm. On the storm's side the avatar keeps to the far end as
    // before: waiting beside the point there, it has no room left to back
    // off from the drifting storm while it climbs to fly over it.
    double Wanted(int side) {
        const double centre = ToReal(F().global[g::view_X1]);
        const bool stormsHalf = (side > 0) == (V(First(a::oVirazStorm), x) > centre);
        if (m_nearRest && !stormsHalf) return centre + side * (kRestSide + kRestKept);
        return side > 0 ? kChaseRightmost : ViewX() + kChaseEdge;
    }
    // A flap of the avatar's wings, when wanted and the last one is over.
    void Flap(bool wanted) {
        if (m_jumpHeld > 0) {
            if (--m_jumpHeld == 0) Hold(kJump, false);
        } else if (m_jumpRest > 0) {
            --m_jumpRest;
        } else if (wanted) {
            Hold(kJump, true);
            m_jumpHeld = kFlapHeld;
            m_jumpRest = kFlapRest;
        }
    }
    static Val Inst(int32_t id) { return kwl::Frame::AssetRef(REF_INSTANCE, id); }
    bool InstanceExists(int32_t id) { return IsTrue(F().Call(fn::instance_exists, Inst(id))); }
    Val Spring() { return First(a::oGoal_Spring); }
    // The closing scenes, from the storm's defeat to the director's end.
    void PlayTheClose() {
        const Val spring = Spring();
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, spring))) << "the room holds no goal spring";
        double sceneryY = 0;
        ASSERT_NO_FATAL_FAILURE(Play({
            // The scenery the hand-over removes and the piece it lowers are
            // still in the room on the departure's last frame before it.
            {"the avatar rises away", 400, [&] { return Scene() == 12 && SceneTime() == kHandOverFrame - 1; },
             [&] {
                 EXPECT_TRUE(InstanceExists(kDepartRemoved));
                 ASSERT_TRUE(InstanceExists(kClosingScenery));
                 sceneryY = V(Inst(kClosingScenery), y);
             }},
            {"behind the cover the closing scenery comes in", 10, [&] { return Scene() == 13; },
             [&] {
                 EXPECT_EQ(SceneTime(), 0);
                 EXPECT_EQ(V(Director(), healthBarOffsetY), 100);
                 EXPECT_FALSE(InstanceExists(kDepartRemoved));
                 ASSERT_TRUE(InstanceExists(kClosingScenery));
                 EXPECT_EQ(V(Inst(kClosingScenery), y), sceneryY + kSceneryLowered);
                 EXPECT_EQ(V(First(a::oVirazStorm), y), kClosingStormY);
                 EXPECT_EQ(V(First(a::oVirazStorm), isActive), 0);
                 // The avatar has risen out of the view.
                 EXPECT_TRUE(!Exists(a::oPlayer_Ruzova) || V(Leader(), bbox_bottom) < ToReal(F().global[g::view_Y]));
             }},
            {"the beaten storm falls and the cover closes over it", 900,
             [&] { return SceneTime() == kFallCover; },
             [&] {
                 EXPECT_EQ(Scene(), 13);
                 EXPECT_EQ(V(Director(), gain), 1);
                 EXPECT_EQ(ToReal(F().Of(First(a::oVirazStorm))[sprite_index]), a::kSpriteStormFallen);
                 EXPECT_TRUE(IsTrue(F().Call(fn::instance_exists, F().Of(Director())[transition])));
             }},
            {"under the cover the players are put beside the goal", 200, [&] { return Scene() == 14; },
             [&] {
                 ForEach(a::pPlayer, [&](const Val& p) {
                     EXPECT_EQ(V(p, x), V(spring, x) - kBesideGoal + kPlayerSpacing * V(p, player));
                     EXPECT_EQ(V(p, y), V(spring, y));
                 });
                 ASSERT_TRUE(Exists(a::oRuzova));
                 EXPECT_EQ(V(First(a::oRuzova), x), V(spring, x) - kCloserBeside);
                 EXPECT_EQ(ToReal(F().Of(First(a::oMusic))[jukeboxMode][0]), kClosingTrack);
                 StarsShow(0);
             }},
            {"the closing actor turns and the stars are still unseen", 300,
             [&] { return SceneTime() == kStarsStart; },
             [&] {
                 EXPECT_EQ(Scene(), 14);
                 StarsShow(0);
             }},
            {"the stars fade in over the goal, each layer at its share", 100,
             [&] { return SceneTime() == kStarsSeen; },
             [&] {
                 EXPECT_NEAR(StarsAlpha(), (kStarsSeen - kStarsStart) * kStarsStep, 1e-9);
                 StarsShow(StarsAlpha());
                 const double left = ViewX(), top = ToReal(F().global[g::view_Y]);
                 for (const StarLayer& layer : kStarLayers) {
                     const Box b = BoxOf(First(layer.object));
                     EXPECT_TRUE(b.left >= left && b.right <= left + kViewWidth && b.top >= top &&
                                 b.bottom <= top + kViewHeight)
                         << "star layer " << layer.object << " out of the view";
                 }
             }},
            {"the flame revives the players", 800, [&] { return V(First(a::kPlayerOne), isDead) == 0; },
             [&] {
                 EXPECT_EQ(Scene(), 14);
                 EXPECT_EQ(SceneTime(), kAfterFlame);
                 m_starsReached = StarsAlpha();
                 EXPECT_GT(m_starsReached, (kStarsSeen - kStarsStart) * kStarsStep);
                 EXPECT_LE(m_starsReached, kStarsWindowMost + 1e-9);
                 StarsShow(m_starsReached);
             }},
            {"the closing actor lands", 300, [&] { return Scene() == 15; },
             [&] {
                 // The fade has stopped for good where it was.
                 EXPECT_EQ(StarsAlpha(), m_starsReached);
                 StarsShow(m_starsReached);
                 EXPECT_EQ(ToReal(F().Of(First(a::oRuzova))[sprite_index]), a::kSpriteRuzovaRest);
                 // The revived players stand on the ground beside the goal.
                 EXPECT_EQ(V(First(a::kPlayerOne), isDead), 0);
             }},
            {"the closing actor bows and hops away, and the encounter ends", 600,
             [&] { return !Exists(a::oCutscene_Boss6); },
             [&] {
                 EXPECT_FALSE(IsTrue(F().global[g::cutscene]));
                 EXPECT_EQ(V(First(a::oCamera), hardLockX), ViewX());
             }},
        }));
    }
    // The way out: the first player walks to the goal and jumps onto its
    // spring, which clears the stage, saves and takes the players on.
    void PlayTheWayOut() {
        const Val player = First(a::kPlayerOne);
        const Val spring = Spring();
        EXPECT_TRUE(IsTrue(F().Of(spring)[credits]));
        const double springLeft = V(spring, bbox_left);
        m_drive = [&, this] {
            const double middle = (V(player, bbox_left) + V(player, bbox_right)) / 2;
            const double padMiddle = (V(spring, bbox_left) + V(spring, bbox_right)) / 2;
            Hold(kRight, middle < padMiddle - kOverPad);
            Hold(kLeft, middle > padMiddle + kOverPad);
            if (m_jumpHeld > 0) {
                if (--m_jumpHeld == 0) Hold(kJump, false);
            } else if (V(player, bbox_right) > springLeft - kJumpBeforeGoal && V(player, onGround) == 1) {
                Hold(kJump, true);
                m_jumpHeld = kGoalJumpHeld;
            }
        };
        ASSERT_NO_FATAL_FAILURE(Play({
            // The landing is the spring's own: the room's stage-type zones
            // can give stageType the cleared value too.
            {"the jump lands on the goal's spring", 600, [&] { return V(spring, isActive) == 1; },
             [&] {
                 EXPECT_GE(StageClear(ToReal(F().global[g::stageNumber])), 1);
                 EXPECT_EQ(ToReal(F().global[g::stageType]), kStageCleared);
             }},
        }));
        StopDriving();
        ASSERT_TRUE(InRoom(a::s62, kRoomChangeFrames)) << "the goal did not lead on to the credits";
        EXPECT_EQ(ToReal(F().global[g::overworld_Return]), 1);
        EXPECT_EQ(G().Errors(m_errors), "");
    }
    void StopDriving() {
        m_drive = nullptr;
        m_jumpHeld = m_strikeHeld = m_jumpRest = 0;
        m_passing = 0;
        m_nearRest = false;
        m_shotsSeen.clear();
        for (int key : {kLeft, kUp, kRight, kDown, kJump, kAttack}) Hold(key, false);
    }
    // From the room's start to the chase's first frame out of its pause: the
    // middle battle played with Capt. Pipt's strikes until the storm is worn
    // down to its second threshold, then the avatar left to the chase.
    void PlayToTheChase() {
        ASSERT_NO_FATAL_FAILURE(PlayToTheMiddleBattle());
        m_drive = [this] { PiptPlay(); };
        ASSERT_NO_FATAL_FAILURE(Play({
            {"the strikes wear the storm down to its second threshold", 4900, [&] { return Scene() == 7; }, [] {}},
        }));
        StopDriving();
        ASSERT_NO_FATAL_FAILURE(Play({
            {"the chase is on", 3000, [&] { return Scene() == 11 && !Paused(); }, [] {}},
        }));
    }
    // From the room's start to the middle battle's first steered frame: the
    // octopus's shots wear the storm down to its first threshold, its twister
    // ends that battle, and Capt. Pipt's bar fills.
    void PlayToTheMiddleBattle() {
        ASSERT_NO_FATAL_FAILURE(Enter());
        ASSERT_NO_FATAL_FAILURE(Play(ToTheOctopusFight()));
        IO_OnKeyUp(kRight, 0);
        // From here the first player's attack presses fire the octopus's shots.
        m_attacking = true;
        // The bar loses as many frames as the storm loses points.
        const double twisterHp = kTwisterHp;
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
        m_attacking = false;
    }
    // On from the middle battle's start, Capt. Pipt steered into the
    // storm's body until its points are gone; the steering stopped.
    void BeatCaptPiptInTheMiddleBattle() {
        ASSERT_NO_FATAL_FAILURE(PlayToTheMiddleBattle());
        Hold(kAttack, false);
        const Val pipt = First(a::oPlayer_CaptPipt);
        m_drive = [this] { PiptPlay(false); };
        ASSERT_NO_FATAL_FAILURE(Play({
            {"the storm's body takes Capt. Pipt's points", 3000,
             [&] { return V(pipt, sprite_index) == a::kSpritePiptAvatarDefeat; }, [] {}},
        }));
        StopDriving();
    }
    bool m_attacking = false;
    // The star layers' opacity when the flame ended the fade.
    double m_starsReached = 0;
    std::function<void()> m_drive;
    int m_jumpHeld = 0, m_strikeHeld = 0, m_jumpRest = 0;
    // The chase's pass over the storm: -1 to its left, 1 to its right, 0 none.
    int m_passing = 0;
    // The storm's shots seen so far, and the frames since the last came out.
    std::set<double> m_shotsSeen;
    int m_sinceShot = 0;
    // The lowest the avatar has been: where it rests on the floor.
    double m_floorY = 0;
    // Whether the avatar keeps within reach of its resting point after the
    // storm's defeat.
    bool m_nearRest = false;
};

}  // namespace gametest::boss6
