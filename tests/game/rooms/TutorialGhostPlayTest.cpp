// The tutorial ghosts of stage 1 met in play, through the real start-up and
// the keyboard, the stage entered by the game's own room change: a walker
// along the stage comes near each ghost in turn, which shows itself, poses
// as a player character, plays its demonstration away from its spot and
// shows the button of its move, and turns fainter while the walker passes
// through it; the ground-pound ghost goes once the walker is past its zone;
// the attack ghost behind the start sparks on the practice target beside
// it.
// And the ghosts of the stage's first two bonus rooms, each entered by the
// game's own room change: the charged attack and long jump of the first,
// which vanishes at the end and plays again from its start, and the ground
// pounds and dashes of the second; and stage 55's linked pair, whose thrown
// turtle hangs in its shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kRight = 39;
// The walk stops short of the goal pole, past the last pair of ghosts. On
// the way the walker stops this far short of each ghost and watches it for
// at most kWatchFrames; the ghosts of a pair stand within kPairSpan.
constexpr double kWalkTo = 1100, kStopShort = 24, kPairSpan = 40;
constexpr int kWalkFrames = 700, kWatchFrames = 320;
// A ghost that plays its demonstration leaves its spot by more than this.
constexpr double kMoved = 8;

// The stage's ghosts, left to right: the id, its demonstration, whether
// that shows a button prompt, whether it stands on the walker's way (the
// attack ghost plays behind the start, and only its poses all loop), and
// whether the walker walking on meets it where it stands (the piggyback
// duck is then off on its run and jumps, wherever the watch left it).
struct Ghost {
    double id;
    const char* what;
    bool prompts, onTheWay, metStanding;
};
const Ghost kGhosts[] = {
    {100290, "the attack", true, false, false},          {100291, "the run and jump", true, true, true},
    {100292, "the glide", true, true, true},             {100582, "the ground pound", true, true, true},
    {100580, "the piggyback turtle", true, true, true},  {100584, "the piggyback duck", true, true, false},
    {100581, "the tag-team duck", true, true, true},     {100583, "the carrying turtle", false, true, true},
};

class TutorialGhostPlay : public gametest::StagePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    // Whether the button-prompt object shows a prompt at the ghost's prompt
    // spot in this frame.
    bool PromptShownFor(const Val& ghost) {
        if (!Exists(a::oGUI_ButtonPrompt) || V(ghost, buttonX) < -9000) return false;
        const Val prompt = First(a::oGUI_ButtonPrompt);
        const int shown = int(V(prompt, aLength));
        for (int s = 0; s < shown; ++s) {
            Val slot = F().Of(prompt)[drawButtons][double(s)];
            if (ToReal(slot[0.0]) == std::floor(V(ghost, buttonX)) && ToReal(slot[1.0]) == std::floor(V(ghost, buttonY))) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(TutorialGhostPlay, AWalkAlongStageOneMeetsEachGhostsDemonstration) {
    EnterStage(a::s1);
    struct Seen {
        double x0 = 0, y0 = 0;
        bool shown = false, posed = false, moved = false, prompted = false, touched = false, held = false;
    } seen[std::size(kGhosts)];
    const Val marker = kwl::Frame::AssetRef(REF_SPRITE, a::kMarkerSprite);
    for (size_t k = 0; k < std::size(kGhosts); ++k) {
        const Val ghost(kGhosts[k].id);
        ASSERT_TRUE(Alive(ghost)) << kGhosts[k].what << " ghost is not in the stage";
        seen[k].x0 = V(ghost, xstart);
        seen[k].y0 = V(ghost, ystart);
    }
    auto look = [&] {
        for (size_t k = 0; k < std::size(kGhosts); ++k) {
            const Val ghost(kGhosts[k].id);
            if (!Alive(ghost) || V(ghost, isActive) != 1) continue;
            Seen& s = seen[k];
            s.shown = s.shown || (IsTrue(F().Of(ghost)[visible]) && V(ghost, image_alpha) > 0.2);
            s.posed = s.posed || !Eq(F().Of(ghost)[sprite_index], marker);
            s.moved = s.moved || std::abs(V(ghost, x) - s.x0) > kMoved || V(ghost, y) < s.y0 - kMoved;
            s.prompted = s.prompted || PromptShownFor(ghost);
            // Passing through it, the walker sees it fainter.
            s.touched = s.touched || (Overlaps(ghost) && V(ghost, alphaDrop) == 0.4 && V(ghost, image_alpha) < 0.4);
            // A pose that does not loop stops on its last frame.
            s.held = s.held || (V(ghost, sprite_Loop) == 0 && V(ghost, image_speed) == 0 &&
                                V(ghost, image_index) == V(ghost, image_number) - 1);
        }
    };
    // The walker stops short of each ghost on the way (a pair counts as
    // one, its two ghosts placed within a step) and watches until what it
    // shows has played, then walks on through it; the walk is measured by
    // the left of the walker's box, and a jump leaves the stage's climbable
    // it catches on.
    auto played = [&](size_t k) { return seen[k].moved && (seen[k].held || !kGhosts[k].onTheWay); };
    for (size_t k = 0; k < std::size(kGhosts); ++k) {
        if (!kGhosts[k].onTheWay || Of(bbox_left) >= seen[k].x0 - kStopShort) continue;
        SCOPED_TRACE(kGhosts[k].what);
        Down(kRight);
        const bool reached = UntilOffClimbables([&] {
            look();
            return Of(bbox_left) >= seen[k].x0 - kStopShort;
        }, kWalkFrames);
        Up(kRight);
        ASSERT_TRUE(reached) << "the walk never came to the ghost" << Where();
        Until([&] {
            look();
            for (size_t j = k; j < std::size(kGhosts); ++j) {
                if (std::abs(seen[j].x0 - seen[k].x0) < kPairSpan && !played(j)) return false;
            }
            return true;
        }, kWatchFrames);
    }
    Down(kRight);
    const bool past = UntilOffClimbables([&] {
        look();
        return Of(bbox_left) >= kWalkTo;
    }, kWalkFrames);
    Up(kRight);
    ASSERT_TRUE(past) << "the walk never came past the ghosts" << Where();
    // The ground-pound ghost went once the walker was past its zone.
    EXPECT_FALSE(Alive(Val(100582.0))) << "the ground-pound ghost is still there";
    for (size_t k = 0; k < std::size(kGhosts); ++k) {
        SCOPED_TRACE(kGhosts[k].what);
        EXPECT_TRUE(seen[k].shown) << "the ghost never showed itself";
        EXPECT_TRUE(seen[k].posed) << "the ghost never posed as a player character";
        EXPECT_TRUE(seen[k].moved) << "the ghost never left its spot";
        EXPECT_EQ(seen[k].prompted, kGhosts[k].prompts) << "the prompt of its move";
        if (kGhosts[k].metStanding) EXPECT_TRUE(seen[k].touched) << "the walker passing through saw it no fainter";
        EXPECT_EQ(seen[k].held, kGhosts[k].onTheWay) << "whether a pose of its held its last frame";
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The attack ghost behind the start plays its attack to the right and back
// over the practice target beside it: each attack throws up a half-faded
// spark, no sooner than a second after the last, and leaves the target
// standing.
TEST_F(TutorialGhostPlay, TheAttackGhostSparksOnThePracticeTarget) {
    EnterStage(a::s1);
    const Val ghost(100290.0);
    ASSERT_TRUE(Exists(a::oTarget)) << "no practice target stands by the attack ghost";
    const Val target = First(a::oTarget);
    const Val spark = kwl::Frame::AssetRef(REF_SPRITE, a::kSparkSprite);
    auto sparkShown = [&] {
        const Val effect = Obj(a::oEffect);
        for (int e = 0, n = int(ToReal(F().Call(fn::instance_number, effect))); e < n; ++e) {
            const Val each = F().Call(fn::instance_find, effect, e);
            if (Eq(F().Of(each)[sprite_index], spark) && V(each, image_alpha) == 0.5) return true;
        }
        return false;
    };
    int sparks = 0;
    int since = 1000, closest = 1000;
    Until([&] {
        ++since;
        if (V(ghost, collisionPause) == 60) {
            EXPECT_TRUE(sparkShown()) << "the touch threw up no spark";
            closest = std::min(closest, since);
            since = 0;
            ++sparks;
        }
        return sparks == 3;
    }, 400);
    EXPECT_EQ(sparks, 3) << "the ghost's attacks did not spark on the target" << Where();
    EXPECT_GE(closest, 60) << "two sparks came within a second";
    EXPECT_TRUE(Alive(target)) << "the target did not stand";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The attack ghost behind the start, once it plays, is left behind by a
// walker who walks on until the ghost is out of the view's region (the view
// 32 px wider on each side), but still near enough to be kept running:
// there it hides and goes back to its start. Walking back, the walker sees
// it puff in again and play its demonstration from its first record, the
// attack facing left at its spot.
TEST_F(TutorialGhostPlay, TheAttackGhostHidesOutOfViewAndPlaysAfreshOnTheWalkersReturn) {
    EnterStage(a::s1);
    const Val ghost(100290.0);
    ASSERT_TRUE(Alive(ghost)) << "the stage holds no attack ghost";
    const double x0 = V(ghost, xstart);
    // Into its attack to the right, away from its spot.
    ASSERT_TRUE(Until([&] { return V(ghost, isActive) == 1 && V(ghost, x) > x0 + kMoved; }, 300))
        << "the ghost never played its attack" << Where();
    // The in-view region reaches this far beyond the view's sides; the
    // stage keeps what lies within 320 px left of the view running.
    constexpr double kRegionMargin = 32, kKeptRunning = 320;
    constexpr double kBeyond = 48;
    auto viewX = [&] { return ToReal(F().global[g::view_X]); };
    Down(kRight);
    const bool away = UntilOffClimbables([&] { return viewX() - kRegionMargin > V(ghost, bbox_right) + kBeyond; }, 400);
    Up(kRight);
    ASSERT_TRUE(away) << "the walk never left the ghost out of the view's region" << Where();
    ASSERT_LT(viewX() - kKeptRunning, V(ghost, bbox_left)) << "the walk went so far that the ghost stopped running";
    // The stage marks what is in view every 16 frames.
    const bool hidden = Until([&] { return V(ghost, isActive) == 0; }, 40);
    EXPECT_TRUE(hidden) << "out of view, the ghost played on" << Where();
    if (hidden) {
        EXPECT_FALSE(IsTrue(F().Of(ghost)[visible])) << "out of view, the ghost did not hide";
        EXPECT_EQ(V(ghost, x), V(ghost, startX)) << "out of view, the ghost did not go back to its start";
    }
    constexpr int kLeft = 37;
    Down(kLeft);
    const bool back = UntilOffClimbables([&] { return V(ghost, isActive) == 1 && IsTrue(F().Of(ghost)[visible]); }, 400);
    Up(kLeft);
    ASSERT_TRUE(back) << "walking back, the walker never saw the ghost again" << Where();
    const Val puff = kwl::Frame::AssetRef(REF_SPRITE, a::kSpritePuff);
    bool puffed = false;
    // Its first record: 18 frames standing at its spot, facing left.
    for (int n = 0; n < 12; ++n) {
        G().Frames(1);
        for (const Val& each : All(a::oEffect)) puffed = puffed || Eq(F().Of(each)[sprite_index], puff);
        EXPECT_EQ(V(ghost, x), V(ghost, startX)) << "it did not play again from its first record, at its spot";
        EXPECT_EQ(V(ghost, image_xscale), -1) << "it did not play again from its first record, facing left";
    }
    EXPECT_TRUE(puffed) << "it did not puff in again";
    EXPECT_GT(V(ghost, image_alpha), 0.2) << "it did not show itself again";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The first bonus room's ghost charges its attack (drawn as the smear),
// then runs and jumps far to the right, the walker following it; at the end
// it vanishes back at its start, and walking back the walker sees it play
// again from there.
TEST_F(TutorialGhostPlay, TheFirstBonusRoomsGhostChargesJumpsVanishesAndPlaysAgain) {
    gametest::Drawing drawing;
    EnterStage(a::s1b1);
    const Val ghost(100293.0);
    ASSERT_TRUE(Alive(ghost)) << "the bonus room holds no ghost";
    const double x0 = V(ghost, xstart), y0 = V(ghost, ystart);
    bool smear = false, prompted = false;
    double farthest = x0, highest = y0;
    auto look = [&] {
        smear = smear || V(ghost, sprite_Smear) == 1;
        prompted = prompted || PromptShownFor(ghost);
        farthest = std::max(farthest, V(ghost, x));
        highest = std::min(highest, V(ghost, y));
    };
    // The walker sets off as the attack is charged, to keep the run in view.
    ASSERT_TRUE(Until([&] {
        look();
        return smear;
    }, 200)) << "it never charged its attack" << Where();
    Down(kRight);
    const bool ended = Until([&] {
        look();
        return V(ghost, isActive) == 2;
    }, 400);
    Up(kRight);
    ASSERT_TRUE(ended) << "its demonstration never came to an end" << Where();
    EXPECT_TRUE(smear) << "the charged attack was not drawn as the smear";
    EXPECT_TRUE(prompted) << "it never showed the attack's button";
    EXPECT_GT(farthest - x0, 300) << "it did not run far to the right";
    EXPECT_LT(highest, y0 - 20) << "it did not jump";
    EXPECT_EQ(V(ghost, image_alpha), 0) << "it did not vanish";
    EXPECT_EQ(V(ghost, x), x0) << "it did not go back to its start";
    constexpr int kLeft = 37;
    Down(kLeft);
    const bool again = Until([&] { return V(ghost, isActive) == 1 && IsTrue(F().Of(ghost)[visible]); }, 400);
    Up(kLeft);
    ASSERT_TRUE(again) << "walking back, it never played again" << Where();
    for (int n = 0; n < 10; ++n) {
        G().Frames(1);
        EXPECT_EQ(V(ghost, x), x0) << "it did not play again from its start";
    }
    EXPECT_GT(V(ghost, image_alpha), 0.2) << "it did not show itself again";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The second bonus room's turtle ghost jumps, hangs and ground-pounds, then
// dashes level to the right with the button shown beside it; then the same
// to the left.
TEST_F(TutorialGhostPlay, TheSecondBonusRoomsGhostPoundsAndDashesBothWays) {
    EnterStage(a::s1b2);
    const Val ghost(100294.0);
    ASSERT_TRUE(Alive(ghost)) << "the bonus room holds no ghost";
    bool pounded = false, prompted = false;
    double rightmost = V(ghost, x), leftmost = V(ghost, x);
    double dashY = -1;
    bool level = true;
    int dashes = 0;
    bool dashing = false;
    Until([&] {
        pounded = pounded || V(ghost, speed_V) == 5;
        prompted = prompted || PromptShownFor(ghost);
        const bool now = V(ghost, state) == 17;
        if (now && !dashing) {
            ++dashes;
            dashY = V(ghost, y);
        }
        if (now) {
            level = level && V(ghost, y) == dashY;
            rightmost = std::max(rightmost, V(ghost, x));
            leftmost = std::min(leftmost, V(ghost, x));
        }
        dashing = now;
        return dashes == 2 && !now;
    }, 400);
    EXPECT_TRUE(pounded) << "it never came down in a ground pound";
    EXPECT_TRUE(prompted) << "it never showed the button beside it";
    EXPECT_EQ(dashes, 2) << "it did not dash both ways" << Where();
    EXPECT_TRUE(level) << "a dash did not keep it level";
    EXPECT_GT(rightmost - leftmost, 80) << "its dashes did not carry it along";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 55's linked pair: the duck carries the turtle and throws it; the
// turtle, thrown up in its shell, hangs in the air for its held moves, then
// both come down and start over together from where they looped.
TEST_F(TutorialGhostPlay, StageFiftyFivesThrownTurtleHangsInItsShell) {
    EnterStage(a::s55);
    const Val turtle(118930.0), duck(118931.0);
    ASSERT_TRUE(Alive(turtle) && Alive(duck)) << "the stage holds no pair of ghosts";
    const double y0 = V(turtle, ystart);
    int heldFrames = 0;
    double heldAt = -1;
    bool level = true, bothShown = false;
    const bool hung = Until([&] {
        bothShown = bothShown || (V(turtle, isActive) == 1 && V(duck, isActive) == 1 &&
                                  V(turtle, image_alpha) > 0.2 && V(duck, image_alpha) > 0.2);
        if (V(turtle, isActive) == 1 && V(turtle, stopV) == 1) {
            if (heldFrames == 0) heldAt = V(turtle, y);
            level = level && V(turtle, y) == heldAt;
            ++heldFrames;
        }
        return heldFrames > 0 && V(turtle, stopV) == 0;
    }, 500);
    ASSERT_TRUE(hung) << "the turtle never hung in the air" << Where();
    EXPECT_TRUE(bothShown) << "the pair did not show itself together";
    EXPECT_LT(heldAt, y0 - 10) << "it hung no higher than the floor";
    EXPECT_TRUE(level) << "it did not hang level";
    EXPECT_GE(heldFrames, 16) << "it hung for no whole move";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
