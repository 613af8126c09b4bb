// Enemies and stage objects met with the keyboard where their scripts take
// the less travelled ways: the grabbing enemy's front hand, drawn over the
// player it holds in stage 29's first bonus room; stage 29's salamancer
// at the end of its psychic time; the moving platforms and
// the cannons of stage 44's bonus room, dressed by the markers laid over
// them, and the side corker under them, beaten with its cork out, and
// beaten after a catch, the cork it parked going with it; stage 52's down
// corker, its tilted cork met side on at its low point by a walker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "runner/code/Code_Code.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

// The keys of the default controls.
constexpr int kRight = 39, kJump = 32;

class EnemyScripts : public gametest::StagePlay {
protected:
    // Times the compiled routine has run in this process.
    static uint32_t Runs(const char* routine) {
        const CompiledCodeRow* row = CompiledCode_Find(routine);
        return row != nullptr && row->runs != nullptr ? *row->runs : 0;
    }
    // Walks up to stage 44's side corker until it shoots, then back clear of
    // the cork's flight; whether both came about.
    bool DrawSideCorkersFire(Val& corker) {
        constexpr int kLeft = 37;
        Down(kRight);
        const bool fired = Until([&] {
            const std::vector<Val> found = All(a::oPCorkerSide);
            if (found.empty()) return false;
            corker = found[0];
            return V(corker, pause_Action2) == 1;
        }, 700);
        Up(kRight);
        if (!fired) return false;
        Down(kLeft);
        const bool clear = Until([&] { return Of(x) < V(corker, x) - 130; }, 120);
        Up(kLeft);
        return clear;
    }
    // On to stage 44's side corker, jumping the cork it shoots at the player
    // flying at its height, and the player's attack until it is beaten: its
    // look last seen, its cork in flight and whether that went in the same
    // frame.
    struct Beating {
        Val shot = Val(-4);
        double look = 0;
        bool beaten = false, together = false;
    };
    Beating BeatTheSideCorker(Val& corker) {
        constexpr int kAttack = 90;
        Beating beat;
        int jumpHeld = 0;  // frames the jump key stays down
        Down(kRight);
        const bool near = Until([&] {
            if (jumpHeld > 0 && --jumpHeld == 0) Up(kJump);
            const std::vector<Val> found = All(a::oPCorkerSide);
            if (found.empty()) return false;
            corker = found[0];
            const Val shot = F().Of(corker)[cork];
            if (V(corker, pause_Action2) == 1 && jumpHeld == 0 && OnGround() &&
                V(shot, bbox_left) - Of(bbox_right) < 30) {
                Down(kJump);
                jumpHeld = 20;
            }
            return Of(bbox_right) >= V(corker, bbox_left) - 50 && IsTrue(F().Call(fn::instance_exists, shot)) &&
                   V(corker, pause_Action2) == 1;
        }, 700);
        EXPECT_TRUE(near) << "the walk never came up to the corker with its cork out; the player is at " << Of(x)
                          << PlayAt(m_errors);
        if (!near) {
            Up(kRight);
            Up(kJump);
            return beat;
        }
        beat.shot = F().Of(corker)[cork];
        beat.look = V(corker, subSprite1);
        int frame = 0;
        beat.beaten = Until([&] {
            if (jumpHeld > 0 && --jumpHeld == 0) Up(kJump);
            // Comes down just in front of the corker, not over it.
            if (IsTrue(F().Call(fn::instance_exists, corker)) && Of(bbox_right) >= V(corker, bbox_left) - 14) Up(kRight);
            if (frame % 4 == 0) Down(kAttack);
            if (frame % 4 == 2) Up(kAttack);
            ++frame;
            if (IsTrue(F().Call(fn::instance_exists, corker))) {
                beat.look = V(corker, subSprite1);
                return false;
            }
            beat.together = !IsTrue(F().Call(fn::instance_exists, beat.shot));
            return true;
        }, 90);
        Up(kAttack);
        Up(kJump);
        Up(kRight);
        EXPECT_TRUE(beat.beaten) << "the attack never beat the corker; the player is at " << Of(x) << PlayAt(m_errors);
        return beat;
    }
    // A corker's cork just shot by drawFire (which finds the corker, draws
    // its shot and takes the player clear): the cork turns, comes back and
    // is caught, which reloads the corker and parks the cork hidden at it,
    // the player unhurt; drawFire again draws a new cork, flying. inFlight
    // looks at the first cork on each frame of its flight.
    void CaughtAndShotAgain(Val& corker, const std::function<bool()>& drawFire,
                            const std::function<void(const Val& shot)>& inFlight) {
        ASSERT_TRUE(drawFire()) << "the corker never shot, or the player never got clear; the player is at "
                                << Of(x) << "," << Of(y) << PlayAt(m_errors);
        const Val first = F().Of(corker)[cork];
        bool turned = false;
        const bool caught = Until([&] {
            inFlight(first);
            turned = turned || V(first, isActive) == 1;
            return V(corker, pause_Action2) == 0;
        }, 300);
        ASSERT_TRUE(caught) << "the cork was never caught; it is at " << V(first, x) << "," << V(first, y)
                            << ", the corker's box " << V(corker, bbox_left) << "-" << V(corker, bbox_right) << ","
                            << V(corker, bbox_top) << "-" << V(corker, bbox_bottom) << PlayAt(m_errors);
        EXPECT_TRUE(turned) << "the cork came back without turning";
        EXPECT_EQ(V(corker, pause_Action), V(corker, fireDelay)) << "the catch did not reload the corker";
        G().Frames(2);
        EXPECT_EQ(V(first, visible), 0) << "the caught cork still shows";
        EXPECT_EQ(V(first, x), V(corker, x)) << "the caught cork is not parked at its corker";
        // Parked before the corker settles on its footing in the same pass.
        EXPECT_NEAR(V(first, y), V(corker, y), 1) << "the caught cork is not parked at its corker";
        EXPECT_FALSE(IsTrue(F().Of(P())[isDead])) << "the cork hit the player";

        ASSERT_TRUE(drawFire()) << "the corker never shot again; the player is at " << Of(x) << PlayAt(m_errors);
        const Val second = F().Of(corker)[cork];
        EXPECT_NE(V(second, id), V(first, id)) << "the second shot is not a new cork";
        EXPECT_EQ(V(second, visible), 1);
        EXPECT_GT(V(second, cork_Speed), 0) << "the second cork does not fly";
        EXPECT_EQ(G().Errors(m_errors), "");
    }
};

// Along the floor of stage 29's first bonus room to below its first hook
// (the dropping one) and a jump up into it: while it holds the player its
// front hand shows, drawn over the player where the hook is, and goes again
// once the hook has let go.
TEST_F(EnemyScripts, TheGrabbersFrontHandIsDrawnWhileItHoldsThePlayer) {
    EnterAfresh(a::s29b1);
    if (HasFatalFailure()) return;
    const std::vector<Val> hooks = All(a::oGrabba);
    ASSERT_FALSE(hooks.empty()) << "the room holds no grabbing enemy";
    Val hook = hooks[0];
    for (const Val& h : hooks) {
        if (V(h, x) < V(hook, x)) hook = h;
    }
    const Val hand = F().Of(hook)[frontHand];
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, hand))) << "the hook made no front hand";
    Down(kRight);
    const bool below = Until([&] {
        const double middle = (V(hook, bbox_left) + V(hook, bbox_right)) * 0.5;
        return Of(bbox_left) >= middle - 10 && OnGround();
    }, 600);
    Up(kRight);
    ASSERT_TRUE(below) << "the walk never came below the hook; the player is at " << Of(x) << PlayAt(m_errors);
    G().Frames(20);
    EXPECT_EQ(V(hand, visible), 0) << "the hand shows before the hook holds anyone";

    const gametest::Drawing drawing;
    const uint32_t drawnBefore = Runs("kwl_Object_oGrabba_FrontHand_Draw_0");
    Down(kJump);
    const bool held = Until([&] { return V(P(), baseState) == 19 && V(hook, baseState) == 19; }, 60);
    Up(kJump);
    ASSERT_TRUE(held) << "the jump never reached the hook; the player is at " << Of(x) << "," << Of(y)
                      << PlayAt(m_errors);
    G().Frames(3);
    EXPECT_EQ(V(hand, visible), 1) << "the hand does not show while the hook holds the player";
    // It follows the hook at the end of the step, before the hook's own
    // bobbing moves it on.
    EXPECT_NEAR(V(hand, x), V(hook, x), 1);
    EXPECT_NEAR(V(hand, y), V(hook, y), 1);
    EXPECT_LT(V(hand, depth), V(P(), depth)) << "the hand is not drawn over the player";
    EXPECT_GT(Runs("kwl_Object_oGrabba_FrontHand_Draw_0"), drawnBefore) << "the hand was never drawn";

    ASSERT_TRUE(Until([&] { return V(P(), baseState) != 19; }, 120)) << "the hook never let go" << PlayAt(m_errors);
    G().Frames(3);
    EXPECT_EQ(V(hand, visible), 0) << "the hand still shows once the hook has let go";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 29's salamancer, left of the start: a jump onto it from the start
// strikes it, and the player walks back right, off it and clear, but still
// in view of it. Its psychic time runs out 900 frames on: it leaves its
// active look (state 2, looping) for its closing one (3), stays in play as
// the view still shows it, and, its closing animation played, rests again.
TEST_F(EnemyScripts, TheSalamancersPsychicTimeRunsOutAndItSettlesInView) {
    constexpr int kLeft = 37;
    EnterAfresh(a::s29);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oSalamancer)) << "the stage holds no salamancer";
    const Val salamancer = First(a::oSalamancer);
    EXPECT_EQ(V(salamancer, isActive), 0);
    Down(kLeft);
    G().Frames(3);
    Down(kJump);
    const bool struck = Until([&] { return ToReal(F().global[g::platform_Psychic]) != 0; }, 90);
    Up(kLeft);
    Up(kJump);
    ASSERT_TRUE(struck) << "the jump never struck the salamancer" << PlayAt(m_errors);
    Down(kRight);
    const bool clear = Until([&] { return OnGround() && Of(x) > V(salamancer, bbox_right) + 40; }, 120);
    Up(kRight);
    ASSERT_TRUE(clear) << "the player never got clear of the salamancer; it is at " << Of(x) << PlayAt(m_errors);
    ASSERT_TRUE(Until([&] { return V(salamancer, isActive) == 2; }, 120)) << "the salamancer never turned active";
    int active = 0;
    const bool closing = Until([&] {
        ++active;
        return V(salamancer, isActive) == 3;
    }, 1100);
    ASSERT_TRUE(closing) << "the psychic time never ran out; isActive " << V(salamancer, isActive) << PlayAt(m_errors);
    EXPECT_GT(active, 800) << "the psychic time ran out early";
    EXPECT_EQ(V(salamancer, isActive_Timer), 0);
    EXPECT_EQ(V(salamancer, isSpawned), 1) << "the salamancer left play while in view";
    EXPECT_EQ(V(salamancer, sprite_Loop), 0) << "the closing look loops";
    ASSERT_TRUE(Until([&] { return V(salamancer, isActive) == 0; }, 120)) << "the closing look never ended";
    EXPECT_EQ(V(salamancer, isSpawned), 1);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 44's bonus room, walked through from its start. Over the run hang
// four moving platforms and three cannons, each under a marker that the
// room's first frames hand to it: the vertical path (two cells high) sends
// its platform 20 px up and down from its place, the free path (two cells
// by one) takes its platform round a small loop about its place; the
// landing-turn marker and the inactive marker are taken by theirs; the
// start-angle marker, upright, starts its cannon's sweep at 360 degrees,
// turning up; the horizontal fire-range marker (three cells) gives its
// cannon a reach of 40 px, the fire-range marker (two by two) one of 30.
TEST_F(EnemyScripts, TheMarkersOverPlatformsAndCannonsSetHowTheyMove) {
    EnterAfresh(a::s44b1);
    if (HasFatalFailure()) return;
    for (int32_t marker : {a::kMarkerPathV, a::kMarkerInactive, a::kMarkerInvertOnLanding, a::kMarkerFreePath,
                           a::kMarkerAngleStart, a::kMarkerFireRangeH, a::kMarkerFireRange}) {
        for (const Val& left : All(marker)) {
            ADD_FAILURE() << "the marker " << marker << " at " << V(left, x) << "," << V(left, y) << " was not taken up";
        }
    }
    auto at = [&](int32_t object, double px) {
        for (const Val& e : All(object)) {
            if (std::abs(V(e, xstart) - px) < 1) return e;
        }
        return Val(-4);
    };
    const Val upDown = at(a::oPlatform_Move, 300), waiting = at(a::oPlatform_Move, 380),
              turning = at(a::oPlatform_Move, 460), looping = at(a::oPlatform_Move, 540);
    for (const Val& p : {upDown, waiting, turning, looping}) ASSERT_GE(ToReal(p), 0) << "a platform is missing";
    EXPECT_EQ(V(upDown, saved_Direction_V), 1);
    EXPECT_EQ(V(upDown, saved_Distance_V), 20);
    EXPECT_EQ(V(turning, saved_onLanding_Invert_H), 1);
    EXPECT_EQ(V(looping, saved_Direction_H), 1);
    EXPECT_EQ(V(looping, saved_Distance_H), 2);
    EXPECT_EQ(V(looping, saved_Direction_V), 1);
    EXPECT_EQ(V(looping, saved_Distance_V), 1);

    struct Cannon {
        double x;
        double start, direction, reach;
    };
    const Cannon cannons[] = {{860, 360, 1, -1}, {940, -1, -1, 40}, {1020, -1, -1, 30}};
    // The walk: the platforms move along their own paths only.
    double upDownTop = 1e9, upDownBottom = -1e9, loopLeft = 1e9, loopRight = -1e9;
    Down(kRight);
    const bool walked = Until([&] {
        EXPECT_EQ(V(upDown, x), 300) << "the vertical path moved its platform sideways";
        upDownTop = std::min(upDownTop, V(upDown, y));
        upDownBottom = std::max(upDownBottom, V(upDown, y));
        loopLeft = std::min(loopLeft, V(looping, x));
        loopRight = std::max(loopRight, V(looping, x));
        EXPECT_EQ(V(waiting, x), 380);
        EXPECT_EQ(V(waiting, y), 540);
        return Of(x) > 700;
    }, 600);
    Up(kRight);
    ASSERT_TRUE(walked) << "the walk never came near the cannons; the player is at " << Of(x) << PlayAt(m_errors);
    EXPECT_NEAR(upDownTop, 520, 0.5);
    EXPECT_NEAR(upDownBottom, 560, 0.5);
    EXPECT_GT(loopRight - loopLeft, 2) << "the free path never moved its platform";
    EXPECT_LT(loopRight - loopLeft, 10);
    // The cannons, in play now the player is near them.
    std::vector<Val> found;
    for (const Cannon& c : cannons) {
        found.push_back(at(a::pCannon, c.x));
        ASSERT_GE(ToReal(found.back()), 0) << "no cannon at " << c.x;
    }
    for (size_t k = 0; k < found.size(); ++k) {
        SCOPED_TRACE(cannons[k].x);
        if (cannons[k].start >= 0) {
            EXPECT_EQ(V(found[k], angle_Start), cannons[k].start);
            EXPECT_EQ(V(found[k], angle_Direction), cannons[k].direction);
        }
        if (cannons[k].reach >= 0) EXPECT_EQ(V(found[k], fire_Distance), cannons[k].reach);
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// On to the cannons of stage 44's bonus room, the side corker on the floor
// under them, facing back at the run, shoots its cork at the player coming
// up to it; the player jumps the cork, flying at its height. The player's
// attack beats the corker: the cork it shot goes down with it in the same
// frame, and the corker's death stands still where it fell, in the corker's
// own look.
TEST_F(EnemyScripts, ACorkerBeatenTakesItsCorkDownWithIt) {
    EnterAfresh(a::s44b1);
    if (HasFatalFailure()) return;
    Val corker(-4);
    const Beating beat = BeatTheSideCorker(corker);
    ASSERT_TRUE(beat.beaten);
    EXPECT_TRUE(beat.together) << "the cork outlived its corker";
    // Each death names the kind it was made for.
    Val death(-4), corkDeath(-4);
    for (const Val& d : All(a::pEnemyDeath)) {
        if (V(d, target_Object) == a::oPCorkerSide) death = d;
        if (V(d, target_Object) == a::oCork) corkDeath = d;
    }
    EXPECT_GE(ToReal(corkDeath), 0) << "the cork left no death";
    ASSERT_GE(ToReal(death), 0) << "the corker left no death";
    EXPECT_EQ(V(death, subSprite1), beat.look) << "the death does not wear the corker's look";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The side corker shoots at the player walking up, who backs off and
// watches the cork come back and be caught: the corker parks it, hidden at
// its feet, and keeps it as its own. Walked up to again, it shoots a new
// cork, jumped by the player, whose attack beats the corker. The new cork
// goes down with it, leaving its death; the parked one, whose corker is now
// gone, is taken out quietly in the enemies' next pass that looks for it.
TEST_F(EnemyScripts, ACorkerBeatenAfterACatchTakesItsEarlierCorkDownToo) {
    EnterAfresh(a::s44b1);
    if (HasFatalFailure()) return;
    Val corker(-4);
    ASSERT_TRUE(DrawSideCorkersFire(corker)) << "the corker never shot, or the player never got clear" << PlayAt(m_errors);
    const Val parked = F().Of(corker)[cork];
    ASSERT_TRUE(Until([&] { return V(corker, pause_Action2) == 0; }, 300)) << "the cork was never caught" << PlayAt(m_errors);
    G().Frames(2);
    ASSERT_EQ(V(parked, visible), 0) << "the caught cork is not parked";
    const Beating beat = BeatTheSideCorker(corker);
    ASSERT_TRUE(beat.beaten);
    ASSERT_FALSE(Eq(beat.shot, parked)) << "the corker did not shoot again";
    EXPECT_TRUE(beat.together) << "the new cork outlived its corker";
    // The enemies' pass looks for a gone tracker on the first of every
    // five frames.
    ASSERT_TRUE(Until([&] { return !IsTrue(F().Call(fn::instance_exists, parked)); }, 6))
        << "the parked cork outlived its corker" << PlayAt(m_errors);
    int corkDeaths = 0;
    for (const Val& d : All(a::pEnemyDeath)) corkDeaths += V(d, target_Object) == a::oCork ? 1 : 0;
    EXPECT_EQ(corkDeaths, 1) << "the parked cork left a death, or the new one none";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The same corker, met warily: the player walks up until it shoots, backs
// off out of the cork's way, and watches the cork fly out, turn and come
// back into the corker, which catches it (hides it at its feet and reloads);
// walked up to again, it shoots a new cork.
TEST_F(EnemyScripts, ACorkerCatchesItsCorkAndShootsAgain) {
    EnterAfresh(a::s44b1);
    if (HasFatalFailure()) return;
    Val corker(-4);
    auto drawFire = [&]() { return DrawSideCorkersFire(corker); };
    CaughtAndShotAgain(corker, drawFire, [](const Val&) {});
}

// Stage 12's first bonus room, its down corker on a ledge over the floor:
// the player walks under it and jumps, which brings it into the corker's
// reach below it, and the corker shoots its cork straight down; the player
// backs off out of the cork's way and watches it fly down, turn, come back
// up into the corker and be caught (hidden at the corker, which reloads);
// jumping under it again draws a new cork.
TEST_F(EnemyScripts, ADownCorkerCatchesItsCorkAndShootsAgain) {
    constexpr int kLeft = 37;
    EnterAfresh(a::s12b1);
    if (HasFatalFailure()) return;
    Val corker(-4);
    // Walks up to just short of the line its cork comes down (the cork's box
    // stands 8 px either side of the corker's x), in reach of its look down,
    // and hops until it shoots, then backs off. The hop is a short one, under
    // the flight of the side corker's cork behind.
    auto drawFire = [&]() {
        Down(kRight);
        const bool near = Until([&] {
            const std::vector<Val> found = All(a::oPCorkerDown);
            if (found.empty()) return false;
            corker = found[0];
            return Of(bbox_right) >= V(corker, x) - 26;  // it slides on a little
        }, 900);
        Up(kRight);
        if (!near || !Until([&] { return OnGround() && Of(speed_H) == 0; }, 60)) return false;
        Down(kJump);
        G().Frames(3);
        Up(kJump);
        const bool fired = Until([&] { return V(corker, pause_Action2) == 1; }, 60);
        if (!fired) return false;
        Down(kLeft);
        const bool clear = Until([&] { return Of(bbox_right) < V(corker, bbox_left) - 40; }, 120);
        Up(kLeft);
        return clear;
    };
    double lowest = 0;
    CaughtAndShotAgain(corker, drawFire, [&](const Val& shot) {
        EXPECT_EQ(V(shot, x), V(corker, x)) << "the cork left the corker's line";
        lowest = std::max(lowest, V(shot, y));
    });
    if (HasFatalFailure()) return;
    EXPECT_GT(lowest, V(corker, bbox_bottom) + V(corker, cork_DistanceThreshold))
        << "the cork never flew down its distance below the corker";
}

// Stage 52's first bonus room, its down corker on a ledge over the floor
// behind the players' start: its cork comes down in the open, tilted, and
// at its low point its top lies just over a standing player's feet, by more
// than a walker's stomp margin but less than the wider margin a tilted cork
// gives. The player steps from the start to just beside the corks' line,
// facing right again, waits there for a cork to turn at its low point, then turns
// back into it: the walk into its side is taken as a stomp and
// the player bounces off it.
TEST_F(EnemyScripts, AWalkerTurningIntoADownCorkersCorkAtItsLowPointStompsIt) {
    constexpr int kLeft = 37;
    EnterAfresh(a::s52b1);
    if (HasFatalFailure()) return;
    Val corker(-4);
    ASSERT_TRUE(Until([&] {
        const std::vector<Val> found = All(a::oPCorkerDown);
        if (found.empty()) return false;
        corker = found[0];
        return true;
    }, 120)) << "the room has no down corker" << PlayAt(m_errors);
    // A cork shot afresh (the player stands in reach from the start), then
    // turned at the bottom of its flight. The first cork's flight shows the
    // line the corks come down on.
    double line = -1;
    ASSERT_TRUE(Until([&] {
        const Val flying = F().Of(corker)[cork];
        if (IsTrue(F().Call(fn::instance_exists, flying)) && V(flying, visible) == 1) line = V(flying, bbox_right);
        return V(corker, pause_Action2) == 0;
    }, 300)) << "the corker never caught its cork";
    ASSERT_GE(line, 0) << "no cork was seen in flight";
    // While the cork is parked, the player's box is brought to just clear of
    // that line, facing right again: a box that turns with the facing gets
    // there by the turn alone.
    // Short steps, so that no slide carries the box into the line.
    for (int step = 0; step < 40 && Of(bbox_left) > line + 3; ++step) {
        Down(kLeft);
        G().Frames(2);
        Up(kLeft);
        ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, 60)) << PlayAt(m_errors);
    }
    ASSERT_LE(Of(bbox_left), line + 3) << "the steps never came beside the corks' line" << PlayAt(m_errors);
    Down(kRight);
    G().Frames(1);
    Up(kRight);
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, 60)) << PlayAt(m_errors);
    ASSERT_TRUE(Until([&] { return V(corker, pause_Action2) == 1; }, 300)) << "the corker never shot";
    const Val shot = F().Of(corker)[cork];
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(shot)[isActive]); }, 120)) << "the cork never turned";
    ASSERT_TRUE(IsTrue(F().Of(shot)[image_angle])) << "the down corker's cork is not tilted";
    ASSERT_TRUE(OnGround() && Of(bbox_left) >= V(shot, bbox_right)) << "the player is not clear of the cork";
    Down(kLeft);
    double gap = -1;
    const bool met = Until([&] {
        if (Of(bbox_left) >= V(shot, bbox_right) || Of(bbox_bottom) <= V(shot, bbox_top)) return false;
        gap = Of(bbox_bottom) - V(shot, bbox_top);
        return true;
    }, 10);
    Up(kLeft);
    ASSERT_TRUE(met) << "the player never turned into the cork; the player is at " << Of(bbox_left);
    EXPECT_TRUE(gap >= 3 && gap < 6) << "the walker met the cork " << gap
                                     << " px under its top, outside the tilted cork's wider window";
    // The stomp bounces the player off the cork; a touch instead kills the
    // lone player there and then. (The cork itself cannot die, and the
    // bouncing player, still in its side, rises into it next.)
    bool bounced = false, dead = false;
    Until([&] {
        bounced = Of(speed_V) < -3;
        dead = Of(isDead) > 0.5;
        return bounced || dead;
    }, 10);
    EXPECT_TRUE(bounced && !dead) << "the walk into the cork was no stomp: the player "
                                  << (dead ? "was killed" : "never bounced") << PlayAt(m_errors);
}

}  // namespace
