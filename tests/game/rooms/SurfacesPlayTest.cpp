// Stage 30 played over its surfaces by key presses alone, as the stand-in
// lays them out along the floor from the start: a stretch of glide ground
// a glider lands on by the ground's handling, a gust zone that lifts a
// glider, an ice zone a walker slides on, the sticky floor that slows a
// walker, the sticky ceiling a jump turns the player upside down onto (and
// its run past the sticky zone, where a walk turns it back), the vertical
// climbable, the hanging bar and the wall with a sticky face (clung to and
// slid off its lower end); and
// left of the start the slope. The climbable of stage 30's first bonus room,
// grabbed from under it with an arrow held. The slopes left of the starts of stages 26
// and 7 (slippery, steep and shallow) and 27 (one-way, and a one-way wall
// beyond them; a slope block hanging over the low one, jumped into from
// under it and turned into from beside it), the slope block
// of stage 38's first bonus room that ends at a slippery edge, the
// slippery block hanging over the floor of stage 23's second, and in stage
// 35's bonus room a pool with a slippery block on its bottom and two
// climbables with slippery blocks across them. Each test
// starts its stage afresh and walks from its start point, judging by what
// the player does: its state, its place and its speeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using gametest::Sounding;
using kwl::Val;

// The default controls: the arrows walk and climb, Space jumps, Z glides.
constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kGlide = 90;
constexpr int32_t kStage = a::s30;
// The player's states: the jump, the glide, hanging from a bar, climbing a
// vertical climbable, clinging to a wall.
constexpr double kJumping = 24, kGliding = 20, kHanging = 11, kClimbing = 12, kClinging = 33;
// Frames any one move may take.
constexpr int kWalkFrames = 700, kMoveFrames = 90;

class Surfaces : public gametest::GripsFacingLeft<gametest::OneGamePlay> {
protected:
    void TearDown() override {
        IO_OnKeyUp(kGlide, 0);
        OneGamePlay::TearDown();
    }
    Val P() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    // Starts the stage afresh and lets its players drop onto the floor.
    void EnterStage(int32_t stage = kStage) {
        ASSERT_EQ(EnteredAfresh(stage), "");
        G().Frames(60);
        ASSERT_EQ(G().Room(), stage);
    }
    void Down(std::initializer_list<int> keys) {
        for (int key : keys) IO_OnKeyDown(key, 0, false);
    }
    void Up(std::initializer_list<int> keys) {
        for (int key : keys) IO_OnKeyUp(key, 0);
    }
    // A walk right until the player's x has reached `to`, then the walk
    // let go of and the player come to rest; whether it got there.
    bool WalkTo(double to) {
        Down({kRight});
        const bool reached = Until([&] { return Of(x) >= to; }, kWalkFrames);
        Up({kRight});
        return reached && Until([&] { return Of(speed_H) == 0; }, kMoveFrames);
    }
    // A walk to just short of the gust, a jump and the glide key held on the
    // way down, until the glider has drifted into the gust.
    void GlideIntoTheGust(const Val& gust) {
        Down({kRight});
        ASSERT_TRUE(Until([&] { return Of(bbox_right) >= V(gust, bbox_left) - 8; }, kWalkFrames)) << Where();
        Up({kRight});
        Down({kJumpKey});
        ASSERT_TRUE(Until([&] { return Of(speed_V) > -1; }, kMoveFrames)) << Where();
        Up({kJumpKey});
        Down({kGlide});
        ASSERT_TRUE(Until([&] { return Of(baseState) == kGliding && IsTrue(F().Of(P())[isGusting]); }, kMoveFrames))
            << "the glider never met the gust" << Where();
    }
    // The first instance of a piece of the run, and its bounding box.
    Val Piece(int32_t object) { return First(object); }
    // The box that takes in every instance of an object whose left edge
    // lies between `from` and `before` (a piece laid as a run of blocks).
    struct Box {
        double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    };
    Box Span(int32_t object, double before, double from = 0) {
        Box box;
        const Val of = Obj(object);
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, of))); k < n; ++k) {
            const Val block = F().Call(fn::instance_find, of, k);
            if (V(block, bbox_left) >= before || V(block, bbox_left) < from) continue;
            box.left = std::min(box.left, V(block, bbox_left));
            box.top = std::min(box.top, V(block, bbox_top));
            box.right = std::max(box.right, V(block, bbox_right));
            box.bottom = std::max(box.bottom, V(block, bbox_bottom));
        }
        return box;
    }
    // A jump from where the player stands, Space held until it is back on
    // the ground: the highest its box's top came, or kNoJump when it never
    // left the ground or never came back down.
    static constexpr double kNoJump = 1e9;
    double JumpTop() {
        double highest = Of(bbox_top);
        Down({kJumpKey});
        const bool left = Until([&] { return !IsTrue(F().Of(P())[onGround]); }, 10);
        const bool back = left && Until([&] {
            highest = std::min(highest, Of(bbox_top));
            return IsTrue(F().Of(P())[onGround]);
        }, kMoveFrames);
        Up({kJumpKey});
        return back ? highest : kNoJump;
    }
    std::string Where() {
        return " at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + G().Errors(m_errors);
    }
};

// The gust zone stands over the floor past the run's exits, the ice zone
// beyond it. A glider that drifts into the gust rises while it glides there;
// a walker let go of on the ice keeps most of its speed, where the floor
// before the exits brakes it.
TEST_F(Surfaces, TheGustLiftsAGliderAndTheIceKeepsAWalkerSliding) {
    EnterStage();
    const Val gust = Piece(a::kGustZone);
    const Val ice = Piece(a::kIceZone);
    ASSERT_TRUE(Exists(a::kGustZone) && Exists(a::kIceZone)) << "the stage holds no gust or ice zone";

    // The plain floor: let go of at full speed, the walker has lost more
    // than half its speed in 8 frames.
    Down({kRight});
    ASSERT_TRUE(Until([&] { return Of(x) >= 200; }, kWalkFrames)) << Where();
    Up({kRight});
    G().Frames(8);
    const double plainSpeed = Of(speed_H);
    EXPECT_LT(plainSpeed, 1) << "the plain floor did not brake the walker";

    // A jump just short of the gust and the glide key on the way down: the
    // glider drifts into the gust, which pushes it up.
    GlideIntoTheGust(gust);
    if (HasFatalFailure()) return;
    const double glideStart = Of(y);
    G().Frames(20);
    EXPECT_EQ(Of(baseState), kGliding) << Where();
    EXPECT_EQ(Of(speed_V), -1.5) << "the gust does not lift the glider" << Where();
    EXPECT_LT(Of(y), glideStart - 15) << "the glider did not rise in the gust" << Where();
    Up({kGlide});
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[onGround]); }, kMoveFrames)) << Where();

    // On the ice: the same walk let go of keeps sliding.
    Down({kRight});
    ASSERT_TRUE(Until([&] { return Of(x) >= V(ice, bbox_left) + 24; }, kWalkFrames)) << Where();
    Up({kRight});
    const double slideStart = Of(x);
    G().Frames(8);
    EXPECT_EQ(Of(onIce), 1) << Where();
    EXPECT_GT(Of(speed_H), plainSpeed + 0.3) << "the ice braked the walker as the floor does" << Where();
    EXPECT_GT(Of(x), slideStart + 8) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The glide held on in the gust: the gust lifts the glider, above it the
// glide sinks it back in, and steered to stay over the zone it glides on
// unbroken. After 45 seconds (2700 frames) of glide the game grants the
// long-glide achievement: its mark on the scoreboard is set.
TEST_F(Surfaces, AGlideHeldInTheGustFor45SecondsGrantsTheLongGlideAchievement) {
    constexpr int kGlideFrames = 2700;
    constexpr int kMark = 4;  // the scoreboard's mark of achievement 5
    EnterStage();
    const Val gust = Piece(a::kGustZone);
    ASSERT_TRUE(Exists(a::kGustZone)) << "the stage holds no gust zone";
    ASSERT_NE(ToReal(F().global[g::array_Scoreboard][kMark]), 2) << "the achievement is in already";
    GlideIntoTheGust(gust);
    if (HasFatalFailure()) return;
    const double middle = (V(gust, bbox_left) + V(gust, bbox_right)) / 2;
    int glided = 0;
    bool granted = false;
    for (int n = 0; n < kGlideFrames + 60 && Of(baseState) == kGliding && !granted; ++n) {
        const double centre = (Of(bbox_left) + Of(bbox_right)) / 2;
        centre < middle - 4 ? Down({kRight}) : Up({kRight});
        centre > middle + 4 ? Down({kLeft}) : Up({kLeft});
        G().Frames(1);
        ++glided;
        granted = ToReal(F().global[g::array_Scoreboard][kMark]) == 2;
    }
    const double glideTime = Of(challenge_Glide);
    Up({kGlide, kLeft, kRight});
    EXPECT_TRUE(granted) << "no achievement after " << glided << " frames of glide" << Where();
    EXPECT_EQ(glideTime, kGlideFrames) << "the achievement did not come at 45 seconds of glide";
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[onGround]); }, 3 * kMoveFrames)) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A glider coming down onto the plain floor lands through the glide's own
// landing (state 18) and stands the frame after. Over the stretch of glide
// ground laid in the floor ahead, that landing is left to the ground
// handling: the glider touches down still gliding and stands the next
// frame, never in the landing state.
TEST_F(Surfaces, TheGlideGroundLeavesAGlidersLandingToTheGround) {
    EnterStage();
    ASSERT_TRUE(Exists(a::kGlideGround)) << "the stage holds no glide ground";
    const Val ground = Piece(a::kGlideGround);
    struct Landing {
        double touchState = -1, afterState = -1;
        bool landingState = false;
    };
    // A jump where the player stands, the glide key held on the way down.
    auto glideDown = [&](Landing& seen) {
        Down({kJumpKey});
        ASSERT_TRUE(Until([&] { return Of(speed_V) > -1; }, kMoveFrames)) << Where();
        Up({kJumpKey});
        Down({kGlide});
        ASSERT_TRUE(Until([&] { return Of(state) == kGliding && Of(speed_V) > 0.5; }, kMoveFrames))
            << "no glide" << Where();
        ASSERT_TRUE(Until([&] {
            seen.landingState = seen.landingState || Of(state) == 18;
            return IsTrue(F().Of(P())[onGround]);
        }, kWalkFrames)) << "the glider never came down" << Where();
        seen.touchState = Of(state);
        G().Frames(1);
        seen.afterState = Of(state);
        Up({kGlide});
        G().Frames(10);
    };
    const struct {
        const char* where;
        double at;
        bool overGlideGround;
    } cases[] = {
        {"the plain floor", 120, false},
        {"the glide ground", V(ground, bbox_left) + 16, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_TRUE(WalkTo(c.at)) << Where();
        Landing seen;
        glideDown(seen);
        if (HasFatalFailure()) return;
        const bool above = Of(bbox_right) > V(ground, bbox_left) && Of(bbox_left) < V(ground, bbox_right);
        ASSERT_EQ(above, c.overGlideGround) << Where();
        if (c.overGlideGround) {
            EXPECT_EQ(seen.touchState, kGliding) << "the glide's own landing ran over the glide ground" << Where();
            EXPECT_FALSE(seen.landingState) << Where();
        } else {
            EXPECT_EQ(seen.touchState, 18) << "no glide landing on the plain floor" << Where();
        }
        EXPECT_EQ(seen.afterState, 0) << "the landed glider does not stand" << Where();
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The sticky floor, the sticky ceiling over the floor and the wall whose
// face is sticky, in the run's order.
TEST_F(Surfaces, TheStickySurfacesSlowAWalkerHoldItUpsideDownAndHoldItOnTheWallForAWallJump) {
    EnterStage();
    const Val floor = Piece(a::oSticky_H);
    ASSERT_TRUE(Exists(a::oSticky_H) && Exists(a::oSticky_V) && Exists(a::oOneWay_B))
        << "the stage holds no sticky surface";

    // The sticky floor: the walker stands on it and walks at a crawl; a
    // jump off it takes off with the sticky sound.
    ASSERT_TRUE(WalkTo(V(floor, bbox_left) + 8)) << Where();
    EXPECT_EQ(Of(substate_STICKY_FLOOR), 1) << "the walker is not held by the sticky floor" << Where();
    Down({kRight});
    G().Frames(20);
    EXPECT_EQ(Of(substate_STICKY_FLOOR), 1) << Where();
    EXPECT_GT(Of(speed_H), 0) << Where();
    EXPECT_LT(Of(speed_H), 1) << "the sticky floor did not slow the walker" << Where();
    Down({kJumpKey});
    G().Frames(1);
    EXPECT_EQ(Of(state), kJumping) << Where();
    EXPECT_TRUE(Sounding(a::kSoundStickyTakeOff)) << "the jump took off without the sticky sound";
    Up({kRight, kJumpKey});
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[onGround]); }, kMoveFrames)) << Where();

    // The sticky ceiling: a jump into the ledge under it turns the player
    // upside down onto the ceiling, where it stands and walks; a jump lets
    // go of it, and the player falls back onto the floor the right way up.
    const Val ledge = Piece(a::oOneWay_B);
    ASSERT_TRUE(WalkTo(V(ledge, bbox_left) + 22)) << Where();
    const double floorY = Of(y);
    Down({kJumpKey});
    ASSERT_TRUE(Until([&] { return Of(direction_V) == -1; }, kMoveFrames)) << "the jump did not turn the player" << Where();
    Up({kJumpKey});
    G().Frames(20);
    EXPECT_EQ(Of(direction_V), -1) << "the player fell off the sticky ceiling" << Where();
    EXPECT_EQ(Of(substate_STICKY_FLOOR), 1) << Where();
    EXPECT_TRUE(IsTrue(F().Of(P())[onGround])) << Where();
    EXPECT_LT(Of(bbox_top), V(ledge, bbox_top)) << "the player does not stand on the ceiling" << Where();
    const double ceilingY = Of(y), ceilingX = Of(x);
    Down({kRight});
    G().Frames(10);
    Up({kRight});
    EXPECT_GT(Of(x), ceilingX + 3) << "the player did not walk the ceiling" << Where();
    EXPECT_NEAR(Of(y), ceilingY, 0.5) << Where();
    EXPECT_EQ(Of(direction_V), -1) << Where();
    Press(kJumpKey);
    EXPECT_EQ(Of(direction_V), 1) << "the jump did not drop the player from the ceiling" << Where();
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[onGround]); }, kMoveFrames)) << Where();
    EXPECT_NEAR(Of(y), floorY, 0.5) << Where();

    // The wall: a jump at its sticky face clings to it, sliding slowly
    // down; a jump from it turns the player away from the wall and off it.
    const Val face = Piece(a::oSticky_V);
    ASSERT_TRUE(WalkTo(V(face, bbox_left) - 30)) << Where();
    Down({kRight, kJumpKey});
    ASSERT_TRUE(Until([&] { return Of(state) == kClinging; }, kMoveFrames)) << "the player did not cling to the wall"
                                                                             << Where();
    Up({kRight, kJumpKey});
    G().Frames(10);
    const double clingY = Of(y), clingX = Of(x);
    G().Frames(10);
    EXPECT_EQ(Of(state), kClinging) << Where();
    EXPECT_EQ(Of(x), clingX) << Where();
    EXPECT_GT(Of(y), clingY + 2) << "the clinging player does not slide" << Where();
    EXPECT_LT(Of(y), clingY + 10) << "the clinging player falls" << Where();
    EXPECT_EQ(Of(object_Direction), 1) << "the clinging player does not face the wall" << Where();
    Down({kJumpKey});
    G().Frames(1);
    EXPECT_EQ(Of(state), kJumping) << "the jump did not leave the wall" << Where();
    G().Frames(6);
    Up({kJumpKey});
    EXPECT_EQ(Of(object_Direction), -1) << "the wall jump did not turn the player away" << Where();
    EXPECT_LT(Of(speed_H), 0) << Where();
    EXPECT_LT(Of(x), clingX - 5) << "the wall jump did not carry the player off the wall" << Where();
    EXPECT_LT(Of(y), clingY + 4) << "the wall jump did not lift the player" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The ceiling runs on past its sticky zone: a player walking upside down
// along it off the zone stands on a floor that is not sticky, and there
// turns the right way up, moved down by the upright player's height (25,
// and 3 more for the duck), and falls back to the floor.
TEST_F(Surfaces, APlayerWalkingUpsideDownOffTheStickyZoneTurnsTheRightWayUp) {
    EnterStage();
    const Val ledge = Piece(a::oOneWay_B);
    const Val zone = Piece(a::oSticky_H);
    ASSERT_TRUE(WalkTo(V(ledge, bbox_left) + 22)) << Where();
    Down({kJumpKey});
    ASSERT_TRUE(Until([&] { return Of(direction_V) == -1; }, kMoveFrames)) << "the jump did not turn the player" << Where();
    Up({kJumpKey});
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[onGround]) && Of(substate_STICKY_FLOOR) == 1; }, kMoveFrames))
        << "the player does not stand on the sticky ceiling" << Where();
    Down({kRight});
    double lastY = Of(y);
    bool stoodOffTheZone = false;
    const bool turned = Until([&] {
        if (Of(direction_V) == 1) return true;
        lastY = Of(y);
        stoodOffTheZone = IsTrue(F().Of(P())[onGround]) && Of(bbox_left) > V(zone, bbox_right) - 16;
        return false;
    }, kMoveFrames);
    Up({kRight});
    ASSERT_TRUE(turned) << "the player never turned the right way up" << Where();
    EXPECT_TRUE(stoodOffTheZone) << "the player did not stand on the ceiling past the zone" << Where();
    EXPECT_NEAR(Of(y) - lastY, 25 + 3 * Of(isDuck), 0.5) << "the player was not moved down to stand upright";
    EXPECT_EQ(Of(image_yscale), 1) << Where();
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[onGround]); }, kMoveFrames)) << Where();
    EXPECT_EQ(Of(direction_V), 1) << Where();
    EXPECT_GT(Of(y), V(ledge, bbox_bottom)) << "the player did not fall back to the floor" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The wall's sticky left face ends 32 px over the floor. A player clinging
// high on it, let be, slides down the face to its lower end; there, off the
// sticky face, it lets go: the cling ends in the falling pose with the walk
// let go of, still off the ground, and the player drops to the floor below.
TEST_F(Surfaces, AClingingPlayerSlidOffTheStickyFacesLowerEndLetsGoAndFalls) {
    EnterStage();
    Val face = Piece(a::oSticky_V);
    for (const Val& each : All(a::oSticky_V)) {
        if (V(each, bbox_left) < V(face, bbox_left)) face = each;
    }
    ASSERT_TRUE(WalkTo(V(face, bbox_left) - 30)) << Where();
    Down({kRight, kJumpKey});
    ASSERT_TRUE(Until([&] { return Of(state) == kClinging; }, kMoveFrames)) << "the player did not cling to the wall"
                                                                             << Where();
    Up({kRight, kJumpKey});
    ASSERT_TRUE(Until([&] { return Of(state) != kClinging; }, 1200)) << "the cling never ended" << Where();
    EXPECT_EQ(Of(state), 0) << Where();
    EXPECT_EQ(Of(object_Sprite), 23) << "the cling did not end in the falling pose" << Where();
    EXPECT_EQ(Of(accel_Move), 0) << Where();
    EXPECT_FALSE(IsTrue(F().Of(P())[onGround])) << "the cling ran down to the floor" << Where();
    EXPECT_GT(Of(bbox_top), V(face, bbox_bottom) - 8) << "the player let go high on the face" << Where();
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[onGround]); }, kMoveFrames)) << "the player never came down"
                                                                                  << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The vertical climbable stands over the floor, within a jump: the player
// grabs it, climbs to its top, where it holds, and jumps off it. The
// hanging bar beyond it: a jump grabs it, the player hangs under it and
// moves along it up to its end, and drops from it with down and jump.
TEST_F(Surfaces, TheClimbableIsClimbedAndJumpedOffAndTheBarIsHungFromToItsEnd) {
    EnterStage();
    ASSERT_TRUE(Exists(a::kClimbableVertical) && Exists(a::kClimbBlocker)) << "the stage holds no climbable";
    const Val climbable = Piece(a::kClimbableVertical);
    const Val bar = Piece(a::kClimbBlocker);

    // A jump at the climbable grabs it, and the player creeps to its grip.
    ASSERT_TRUE(UnderFacingLeft(climbable)) << Where();
    const double floorY = Of(y);
    Down({kJumpKey});
    ASSERT_TRUE(Until([&] { return Of(state) == kClimbing; }, kMoveFrames)) << "the jump did not grab the climbable"
                                                                            << Where();
    Up({kJumpKey});
    G().Frames(12);
    const double gripX = Of(x), gripY = Of(y);
    G().Frames(4);
    EXPECT_EQ(Of(state), kClimbing) << Where();
    EXPECT_EQ(Of(x), gripX) << "the climber did not settle on its grip" << Where();
    EXPECT_EQ(Of(y), gripY) << "the climber does not hold on" << Where();

    // Up climbs at a steady pace up to the top, where it stops.
    Down({kUp});
    G().Frames(20);
    EXPECT_EQ(Of(speed_V), -1.4) << Where();
    EXPECT_LT(Of(y), gripY - 20) << "up did not climb" << Where();
    const double top = V(climbable, bbox_top) + 2;
    ASSERT_TRUE(Until([&] { return Of(bbox_top) <= top; }, kMoveFrames)) << "the climb never reached the top"
                                                                          << Where();
    G().Frames(10);
    Up({kUp});
    EXPECT_EQ(Of(state), kClimbing) << Where();
    EXPECT_EQ(Of(bbox_top), top) << "the climber went past the top" << Where();
    EXPECT_EQ(Of(x), gripX) << Where();

    // A jump leaves the climbable sideways and it does not grab again. The
    // jump goes right, the way the climber faces; the left arrow held on
    // after it turns the jumper back left, over the climbable and clear of
    // it, away from the bar beyond.
    Down({kJumpKey});
    G().Frames(1);
    EXPECT_EQ(Of(state), kJumping) << "the jump did not leave the climbable" << Where();
    EXPECT_LT(Of(y), top) << Where();
    EXPECT_NE(Of(speed_H), 0) << Where();
    Down({kLeft});
    G().Frames(10);
    Up({kJumpKey});
    const bool clear = Until([&] { return Of(bbox_right) < V(climbable, bbox_left) - 2; }, kMoveFrames);
    Up({kLeft});
    EXPECT_TRUE(clear) << "the jumper never came off the climbable's left" << Where();
    EXPECT_GT(std::abs(Of(x) - gripX), 8) << "the jump did not carry the player off the climbable" << Where();
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[onGround]); }, kMoveFrames))
        << "the player never came down from the climbable" << Where();
    EXPECT_NEAR(Of(y), floorY, 0.5) << Where();

    // The bar: a jump under it grabs it at the top of the jump, and the
    // player hangs below it without falling.
    ASSERT_TRUE(WalkTo(V(bar, bbox_left) + 24)) << Where();
    Down({kJumpKey});
    ASSERT_TRUE(Until([&] { return Of(state) == kHanging; }, kMoveFrames)) << "the jump did not grab the bar"
                                                                           << Where();
    Up({kJumpKey});
    const double hangY = V(bar, y) + Of(object_Height) + 2;
    G().Frames(10);
    EXPECT_EQ(Of(state), kHanging) << Where();
    EXPECT_EQ(Of(y), hangY) << "the player does not hang under the bar" << Where();
    EXPECT_EQ(Of(speed_V), 0) << Where();

    // Right moves it along the bar up to 2 pixels inside the bar's end.
    const double hangX = Of(x);
    Down({kRight});
    ASSERT_TRUE(Until([&] { return Of(bbox_right) >= V(bar, bbox_right) - 2; }, kMoveFrames))
        << "the player did not move along the bar" << Where();
    G().Frames(10);
    Up({kRight});
    EXPECT_GT(Of(x), hangX + 10) << Where();
    EXPECT_EQ(Of(bbox_right), V(bar, bbox_right) - 2) << "the player went past the bar's end" << Where();
    EXPECT_EQ(Of(y), hangY) << Where();
    EXPECT_EQ(Of(state), kHanging) << Where();

    // Down and jump let go of the bar, and the player falls to the floor.
    Down({kDown, kJumpKey});
    G().Frames(2);
    Up({kDown, kJumpKey});
    EXPECT_NE(Of(state), kHanging) << "down and jump did not let go of the bar" << Where();
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[onGround]); }, kMoveFrames)) << Where();
    EXPECT_NEAR(Of(y), floorY, 0.5) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 30's first bonus room: its climbable hangs over the floor, its foot
// above a standing player's head. A player who steps in under it and jumps
// with the right arrow held grabs it on the way up; the held arrow turns the
// climber to face away from it, and the climber keeps its hold, at its grip,
// for as long as the arrow is held.
TEST_F(Surfaces, AClimberGrabbingFromUnderTheClimbableWithAnArrowHeldFacesAwayAndHoldsOn) {
    EnterStage(a::s30b1);
    ASSERT_TRUE(Exists(a::kClimbableVertical)) << "the room holds no climbable";
    const Val climbable = Piece(a::kClimbableVertical);
    ASSERT_LT(V(climbable, bbox_bottom), Of(bbox_top)) << "the climbable does not hang over a standing player" << Where();
    // Short steps right until the player's left edge is past the
    // climbable's, its box still partly under it.
    ASSERT_TRUE(WalkTo(V(climbable, bbox_left) - 32)) << Where();
    for (int step = 0; step < 40 && Of(bbox_left) <= V(climbable, bbox_left) + 2; ++step) {
        Down({kRight});
        G().Frames(3);
        Up({kRight});
        ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
    }
    ASSERT_GT(Of(bbox_left), V(climbable, bbox_left) + 2) << "the steps never came in under the climbable" << Where();
    ASSERT_LT(Of(bbox_left), V(climbable, bbox_right) - 2) << "the steps went past the climbable" << Where();
    Down({kRight, kJumpKey});
    const bool grabbed = Until([&] { return Of(state) == kClimbing; }, kMoveFrames);
    Up({kJumpKey});
    ASSERT_TRUE(grabbed) << "the jump did not grab the climbable" << Where();
    G().Frames(12);
    const double gripX = Of(x);
    bool held = true, turned = true;
    for (int n = 0; n < 30; ++n) {
        G().Frames(1);
        held = held && Of(state) == kClimbing && Of(x) == gripX;
        turned = turned && Of(image_xscale) == -1;
    }
    Up({kRight});
    EXPECT_TRUE(turned) << "the held arrow did not turn the climber away from it" << Where();
    EXPECT_TRUE(held) << "the climber did not keep its hold at its grip" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Left of the start the slope rises from the floor in steps of 4 px: the
// walker walks up it to its top without leaving the ground, sinking into
// it as it is drawn (the slope's drawing offset); a jump there bumps into
// the ledge over it and comes back onto the top; and the walker walks back
// down it to the floor.
TEST_F(Surfaces, TheSlopeIsWalkedUpItsLedgeStopsAJumpAndItIsWalkedBackDown) {
    EnterStage();
    const Box slope = Span(a::pSolid_Slope, Of(x));
    ASSERT_LT(slope.left, slope.right) << "the stage holds no slope left of the start" << Where();
    const double floorY = Of(y);
    int offGround = 0;
    double sunk = 0;
    auto step = [&] {
        offGround += IsTrue(F().Of(P())[onGround]) ? 0 : 1;
        sunk = std::max(sunk, Of(drawSlopeOffset_Y));
    };
    Down({kLeft});
    const bool top = Until([&] {
        step();
        return Of(bbox_left) <= slope.left + 2 && Of(speed_H) == 0;
    }, kWalkFrames);
    Up({kLeft});
    ASSERT_TRUE(top) << "the walk never came to the slope's top" << Where();
    EXPECT_NEAR(Of(bbox_bottom), slope.top, 0.6) << "the walker does not stand on the slope's top" << Where();
    EXPECT_LT(Of(y), floorY - 15) << Where();
    EXPECT_EQ(offGround, 0) << "the walk up the slope left the ground" << Where();
    EXPECT_GT(sunk, 4) << "the walker is not drawn sunk into the slope" << Where();

    // The ledge over the top: a jump from the top stops under it and comes
    // back down onto the top.
    const Box ledge = Span(a::oOneWay_B, slope.right);
    ASSERT_LT(ledge.left, ledge.right) << "no ledge over the slope's top" << Where();
    const double topY = Of(y), standingTop = Of(bbox_top);
    const double highest = JumpTop();
    ASSERT_LT(highest, kNoJump) << "the jump never left the top or never came back down" << Where();
    EXPECT_LT(highest, standingTop - 4) << "the jump did not rise" << Where();
    EXPECT_GE(highest, ledge.bottom - 1) << "the jump went up through the ledge" << Where();
    EXPECT_NEAR(Of(y), topY, 0.6) << "the jump did not come back onto the top" << Where();

    Down({kRight});
    const bool foot = Until([&] {
        step();
        return Of(bbox_left) > slope.right + 16;
    }, kWalkFrames);
    Up({kRight});
    ASSERT_TRUE(foot) << "the walk never came down the slope" << Where();
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
    EXPECT_NEAR(Of(y), floorY, 0.5) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Left of the start a slippery slope rises from the floor: steep on stage
// 26 (6 px per 4 px), shallow on stage 7 (3 px per 4 px). A walker is
// stopped at its foot, for it gives no step; a jump onto it lands the
// player on its face, which slides it back down to its foot without ever
// standing it there, and never lets it sink below the floor.
TEST_F(Surfaces, TheSlipperySlopeStopsAWalkerAndSlidesAJumperBackDownToItsFoot) {
    for (const int32_t stage : {a::s26, a::s7}) {
        SCOPED_TRACE(stage == a::s26 ? "the steep slope of stage 26" : "the shallow slope of stage 7");
        EnterStage(stage);
        const Box slope = Span(a::oSlippery_Slope, Of(x));
        ASSERT_LT(slope.left, slope.right) << "the stage holds no slippery slope left of the start" << Where();
        const double floorY = Of(y);
        Down({kLeft});
        G().Frames(60);
        EXPECT_GE(Of(bbox_left), slope.right - 1) << "the walker went up the slippery slope" << Where();
        EXPECT_NEAR(Of(y), floorY, 0.5) << Where();

        // A jump to the left, the walk let go of on the way: the player
        // comes down over the slope's middle.
        Down({kJumpKey});
        G().Frames(14);
        Up({kLeft});
        double furthest = Of(bbox_left), slid = 0, lowest = Of(y);
        bool stood = false;
        const bool down = Until([&] {
            furthest = std::min(furthest, Of(bbox_left));
            slid = std::max(slid, Of(slipping_Duration));
            lowest = std::max(lowest, Of(y));
            const bool onIt = Of(bbox_left) < slope.right - 2;
            if (onIt && IsTrue(F().Of(P())[onGround])) stood = true;
            return !onIt && IsTrue(F().Of(P())[onGround]);
        }, kMoveFrames);
        Up({kJumpKey});
        EXPECT_LT(lowest, floorY + 1) << "the player sank below the floor" << Where();
        ASSERT_TRUE(down) << "the player never came back down to the floor" << Where();
        EXPECT_LT(furthest, slope.right - 16) << "the jump never came over the slope" << Where();
        EXPECT_FALSE(stood) << "the player stood on the slippery slope" << Where();
        EXPECT_GE(slid, 5) << "the player did not slip on the slope" << Where();
        EXPECT_GE(Of(bbox_left), slope.right - 1) << "the player did not slide back to the slope's foot" << Where();
        EXPECT_NEAR(Of(y), floorY, 0.5) << Where();
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

// Left of the start of stage 38's first bonus room a low slope block ends
// at a narrow slippery edge of its height. A walker going left across the
// block is held down onto it, its fall speed set to the slope's pull each
// step; stepping off its end onto the slippery edge on the next step, still
// in its grace time off the ground, that pull is stopped there: the walker
// leaves the edge with no fall speed and drops onto the floor beyond.
TEST_F(Surfaces, AWalkerOffASlopesEndOntoASlipperyEdgeHasTheSlopesPullStopped) {
    constexpr double kSlopePull = 3;
    EnterStage(a::s38b1);
    const Box slope = Span(a::pSolid_Slope, Of(x));
    const Box edge = Span(a::oSlippery_Slope, slope.left + 1);
    ASSERT_LT(slope.left, slope.right) << "the room holds no slope block left of the start" << Where();
    ASSERT_EQ(edge.right, slope.left) << "no slippery edge meets the slope block's end" << Where();
    ASSERT_EQ(edge.top, slope.top) << Where();
    const double floorY = Of(y);
    double pull = 0;
    Down({kLeft});
    const bool off = Until([&] {
        if (Of(bbox_right) > slope.left) {
            if (IsTrue(F().Of(P())[onGround]) && Of(bbox_left) < slope.right - 8) pull = std::max(pull, Of(speed_V));
            return false;
        }
        return true;
    }, kWalkFrames);
    ASSERT_TRUE(off) << "the walk never came off the slope block" << Where();
    EXPECT_EQ(pull, kSlopePull) << "the slope did not hold the walker down" << Where();
    EXPECT_EQ(Of(speed_V), 0) << "the slope's pull was not stopped on the slippery edge" << Where();
    const bool down = Until([&] { return IsTrue(F().Of(P())[onGround]) && Of(bbox_right) < edge.left; }, kMoveFrames);
    Up({kLeft});
    ASSERT_TRUE(down) << "the walker never came down past the edge" << Where();
    EXPECT_NEAR(Of(y), floorY, 0.5) << "the walker is not on the floor" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 27: left of the start a low one-way slope, a tall one and a one-way
// wall solid from the right. The walker is lifted onto the low one, walks
// through the tall one along the floor, and is stopped by the wall.
TEST_F(Surfaces, TheLowOneWaySlopeLiftsAWalkerTheTallOneLetsItThroughAndTheOneWayWallStopsIt) {
    EnterStage(a::s27);
    const Box low = Span(a::oOneWay_T_Slope, Of(x), Of(x) - 40);
    const Box tall = Span(a::oOneWay_T_Slope, low.left - 1);
    const Box wall = Span(a::oOneWay_R, Of(x));
    ASSERT_LT(tall.right, low.left) << "the stage holds no two one-way slopes left of the start" << Where();
    ASSERT_LT(wall.right, tall.left) << "the stage holds no one-way wall beyond them" << Where();
    const double floorY = Of(y);
    Down({kLeft});
    ASSERT_TRUE(Until([&] { return Of(bbox_right) < low.right - 2; }, kWalkFrames)) << Where();
    EXPECT_NEAR(Of(bbox_bottom), low.top, 0.6) << "the walker was not lifted onto the low slope" << Where();
    ASSERT_TRUE(Until([&] { return Of(bbox_right) < tall.right - 2; }, kWalkFrames)) << Where();
    EXPECT_NEAR(Of(y), floorY, 0.5) << "the tall one-way slope did not let the walker through" << Where();
    EXPECT_TRUE(IsTrue(F().Of(P())[onGround])) << Where();
    const bool stopped = Until([&] { return Of(speed_H) > -0.5 && Of(bbox_left) < tall.left; }, kWalkFrames);
    Up({kLeft});
    ASSERT_TRUE(stopped) << Where();
    G().Frames(10);
    EXPECT_NEAR(Of(bbox_left), wall.right, 1) << "the one-way wall did not stop the walk to the left" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 27: a slope block hangs over the low one-way slope. A walker lifted
// onto the low slope passes under it; a jump from there bumps into its
// underside, stops rising there and falls back onto the low slope.
TEST_F(Surfaces, AJumpIntoTheHangingSlopeBumpsItsUnderside) {
    EnterStage(a::s27);
    const Box low = Span(a::oOneWay_T_Slope, Of(x), Of(x) - 40);
    const Box slope = Span(a::pSolid_Slope, Of(x));
    ASSERT_LT(slope.left, slope.right) << "the stage holds no slope left of the start" << Where();
    ASSERT_LT(slope.bottom, low.top - 20) << "the slope does not hang over the low one-way slope" << Where();
    // Let go of short of the low slope, the walker slides on onto it.
    Down({kLeft});
    ASSERT_TRUE(Until([&] { return Of(bbox_right) < low.right + 10; }, kWalkFrames)) << Where();
    Up({kLeft});
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
    ASSERT_NEAR(Of(bbox_bottom), low.top, 0.6) << "the walker was not lifted onto the low slope" << Where();
    ASSERT_GT(Of(bbox_right), slope.left + 4) << "the walker is not under the hanging slope" << Where();
    const double lowY = Of(y);
    const double highest = JumpTop();
    ASSERT_LT(highest, kNoJump) << "the jump never left the low slope or never came back down" << Where();
    EXPECT_LT(highest, slope.bottom + 4) << "the jump did not come up to the slope" << Where();
    EXPECT_GE(highest, slope.bottom - 1) << "the jump went up into the slope" << Where();
    EXPECT_NEAR(Of(y), lowY, 0.6) << "the jump did not come back onto the low slope" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 27 again: the walker steps right from the start, out from under the
// hanging slope block, so that it stands beside it facing away, and jumps
// straight up. Coming back down past the block's side it turns towards it:
// the box is centred on the walker's x, so the turn leaves it where it was
// (it no longer swings by its width into the block's underside), and the
// faller comes down past the block's side at its fall's own speed, never in
// the block, onto the ground.
TEST_F(Surfaces, AFallerTurnedBesideTheHangingSlopeKeepsItsBoxOutOfTheUnderside) {
    constexpr double kFall = 0.27;
    EnterStage(a::s27);
    const Box slope = Span(a::pSolid_Slope, Of(x));
    ASSERT_LT(slope.left, slope.right) << "the stage holds no slope left of the start" << Where();
    // The step out let go of as the box is about to clear the slope: the
    // walker slides on to a stop beside it.
    Down({kRight});
    const bool out = Until([&] { return Of(bbox_left) >= slope.right - 3; }, kMoveFrames);
    Up({kRight});
    ASSERT_TRUE(out && Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
    ASSERT_GE(Of(bbox_left), slope.right) << "the walker is still under the slope" << Where();
    ASSERT_LT(Of(bbox_left), slope.right + 4) << "the walker went too far from the slope" << Where();
    ASSERT_EQ(Of(object_Direction), 1) << "the walker does not face away from the slope" << Where();
    // The box in the slope by more than the half pixel a push out of it may
    // leave.
    const auto inside = [&] {
        return Of(bbox_left) < slope.right - 0.5 && Of(bbox_top) < slope.bottom - 0.5 && Of(bbox_bottom) > slope.top + 0.5;
    };
    Down({kJumpKey});
    bool pressed = false, turnRead = false, everInside = false, plainFall = true;
    double lastFall = 0;
    const bool landed = Until([&] {
        everInside = everInside || inside();
        if (pressed && !turnRead) {
            Up({kLeft});
            turnRead = true;
        } else if (turnRead && !IsTrue(F().Of(P())[onGround])) {
            plainFall = plainFall && Of(speed_V) - lastFall <= kFall + 1e-6;
        }
        if (!pressed && Of(speed_V) > 0 && Of(bbox_top) >= slope.bottom - 16) {
            Down({kLeft});
            pressed = true;
        }
        lastFall = Of(speed_V);
        return turnRead && IsTrue(F().Of(P())[onGround]);
    }, kMoveFrames);
    Up({kLeft});
    Up({kJumpKey});
    ASSERT_TRUE(pressed && turnRead) << "the fall never came down past the slope's side" << Where();
    EXPECT_EQ(Of(object_Direction), -1) << "the faller did not turn towards the slope" << Where();
    EXPECT_FALSE(everInside) << "the faller came into the slope's underside" << Where();
    EXPECT_TRUE(plainFall) << "the faller was thrown down faster than its fall" << Where();
    ASSERT_TRUE(landed) << "the faller never landed" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 23's second bonus room, all ice: a slippery block hangs over the
// floor left of the start. A walker let go of under it slides to a stop
// there; a jump from the floor bumps into the block's underside as into a
// ceiling, stops rising under it, is not pushed along it as a slide on its
// face would be, and comes back down onto the floor.
TEST_F(Surfaces, AJumpIntoAHangingSlipperyBlockBumpsItsUnderside) {
    EnterStage(a::s23b2);
    const Box block = Span(a::oSlippery_Slope, Of(x) - 16, -1000);
    ASSERT_LT(block.left, block.right) << "the room holds no slippery block left of the start" << Where();
    const double floorY = Of(y);
    ASSERT_LT(block.bottom, Of(bbox_top) - 20) << "the block does not hang over the floor" << Where();
    Down({kLeft});
    ASSERT_TRUE(Until([&] { return Of(bbox_right) < block.right - 24; }, kWalkFrames)) << Where();
    Up({kLeft});
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, 3 * kMoveFrames)) << Where();
    ASSERT_GT(Of(bbox_left), block.left + 4) << "the walker slid out from under the block" << Where();
    ASSERT_LT(Of(bbox_right), block.right - 4) << "the walker is not under the block" << Where();
    const double underX = Of(x);
    const double highest = JumpTop();
    ASSERT_LT(highest, kNoJump) << "the jump never left the floor or never came back down" << Where();
    EXPECT_LT(highest, block.bottom + 4) << "the jump did not come up to the block" << Where();
    EXPECT_GE(highest, block.bottom - 1) << "the jump went up into the block" << Where();
    EXPECT_EQ(Of(x), underX) << "the bump pushed the player along the block" << Where();
    EXPECT_EQ(Of(slipping_Duration), 0) << "the bump slid the player" << Where();
    EXPECT_NEAR(Of(y), floorY, 0.5) << "the jump did not come back onto the floor" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 35's bonus room, far right of the start: a pool with a slippery
// block on its bottom and a short wall standing on the block's right end.
// A swimmer walks the pool's bottom to the block, strokes up over it to the
// wall and sinks pressed against the wall, down held: it comes down on the
// block's corner, is slid off it to the left, and sinks on to the pool's
// bottom beside the block, never held on the block nor slipping on it.
TEST_F(Surfaces, ASwimmerSinkingOntoASlipperyBlocksCornerIsSlidOffIt) {
    // The swimming state; how far the wall leaves the swimmer over the
    // block, and how far a slide off a corner moves it.
    constexpr double kSwimming = 34, kOver = 6, kNudge = 6;
    EnterStage(a::s35b1);
    const Box block = Span(a::oSlippery_Slope, 1e9, 800);
    ASSERT_LT(block.left, block.right) << "the room holds no slippery block in its pool" << Where();
    Down({kRight});
    ASSERT_TRUE(Until([&] { return Of(baseState) == kSwimming && Of(bbox_right) >= block.left - 1; },
                      kWalkFrames))
        << "the walk never came to the block in the pool" << Where();
    // Strokes up: jump held for six frames, then let go for six.
    int frame = 0;
    const bool over = Until([&] {
        if (frame % 12 == 0) Down({kJumpKey});
        if (frame % 12 == 6) Up({kJumpKey});
        ++frame;
        return Of(bbox_bottom) < block.top - 4 && Of(bbox_right) > block.left + 1;
    }, 3 * kMoveFrames);
    Up({kJumpKey});
    ASSERT_TRUE(over) << "the stroke never came up over the block" << Where();
    ASSERT_TRUE(Until([&] { return Of(bbox_right) >= block.left + 5.5; }, kMoveFrames)) << "the swimmer never came to the wall" << Where();
    ASSERT_NEAR(Of(bbox_right) - block.left, kOver, 1) << "the swimmer is not over the block's corner" << Where();
    // Down to the frame the box first reaches into the block's top row: the
    // contact comes as soon as the box's bottom passes the block's top, by a
    // fraction of a pixel or more.
    Down({kDown});
    double lastX = Of(x), lastSpeed = Of(speed_V);
    const bool met = Until([&] {
        if (Of(bbox_bottom) > block.top) return true;
        lastX = Of(x);
        lastSpeed = Of(speed_V);
        return false;
    }, kMoveFrames);
    ASSERT_TRUE(met) << "the swimmer never came down to the block" << Where();
    EXPECT_NEAR(lastX - Of(x), kNudge, 0.01) << "the swimmer was not slid off the corner" << Where();
    EXPECT_NEAR(Of(speed_V), lastSpeed * 0.95, 1e-6) << "the slide did not keep the sink's speed" << Where();
    EXPECT_EQ(Of(slipping_Duration), 0) << "the swimmer slipped on the block" << Where();
    bool stood = false;
    const bool down = Until([&] {
        stood = stood || (IsTrue(F().Of(P())[onGround]) && Of(bbox_bottom) <= block.top + 1);
        return IsTrue(F().Of(P())[onGround]) && Of(bbox_bottom) > block.top + 16;
    }, kWalkFrames);
    Up({kDown, kRight});
    EXPECT_FALSE(stood) << "the swimmer stood on the block" << Where();
    ASSERT_TRUE(down) << "the swimmer never came down to the pool's bottom" << Where();
    EXPECT_LT(Of(bbox_right), block.left + 1) << "the swimmer did not come down beside the block" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 35's bonus room, short of the pool: a climbable with a slippery
// block hung across it near its top. A walker jumps onto the climbable and
// climbs up, the up arrow held: it stops under the block as under a
// ceiling, still climbing, neither pushed along the block nor left in it.
TEST_F(Surfaces, AClimberGoingUpIntoASlipperyBlockStopsUnderIt) {
    EnterStage(a::s35b1);
    const Box block = Span(a::oSlippery_Slope, 500, 200);
    ASSERT_LT(block.left, block.right) << "the room holds no slippery block over its climbable" << Where();
    ASSERT_TRUE(Exists(a::kClimbableVertical)) << "the room holds no climbable" << Where();
    ASSERT_TRUE(UnderFacingLeft(First(a::kClimbableVertical))) << Where();
    Down({kJumpKey});
    const bool holds = Until([&] { return Of(state) == kClimbing; }, kMoveFrames);
    Up({kJumpKey});
    ASSERT_TRUE(holds) << "the jump never took hold of the climbable" << Where();
    G().Frames(10);
    ASSERT_EQ(Of(state), kClimbing) << "the climber let go" << Where();
    const double onX = Of(x);
    Down({kUp});
    double highest = Of(bbox_top);
    bool in = false;
    const bool up = Until([&] {
        highest = std::min(highest, Of(bbox_top));
        in = in || (Of(bbox_top) < block.bottom - 0.5 && Of(bbox_bottom) > block.top + 0.5);
        return highest < block.bottom + 2;
    }, 3 * kMoveFrames);
    G().Frames(20);
    highest = std::min(highest, Of(bbox_top));
    Up({kUp});
    ASSERT_TRUE(up) << "the climb never came up to the block" << Where();
    EXPECT_FALSE(in) << "the climber went into the block" << Where();
    EXPECT_GE(highest, block.bottom - 1) << "the climber went up into the block" << Where();
    EXPECT_EQ(Of(state), kClimbing) << "the block threw the climber off" << Where();
    EXPECT_EQ(Of(x), onX) << "the block pushed the climber along it" << Where();
    EXPECT_EQ(Of(slipping_Duration), 0) << "the climber slipped on the block" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Past it a second climbable, a thin slippery block hung across its foot.
// A jump from beside it takes hold with the climber's box across the block;
// climbing down, the down arrow held, the climber goes on down through the
// block, neither pushed off it nor held on it, and climbs off the
// climbable's foot onto the floor.
TEST_F(Surfaces, AClimberGoingDownThroughASlipperyBlockClimbsOnPastIt) {
    EnterStage(a::s35b1);
    const Box block = Span(a::oSlippery_Slope, 800, 500);
    ASSERT_LT(block.left, block.right) << "the room holds no slippery block across a climbable's foot" << Where();
    Down({kRight});
    ASSERT_TRUE(Until([&] { return Of(bbox_right) >= block.left - 6; }, kWalkFrames)) << Where();
    Down({kJumpKey});
    const bool holds = Until([&] { return Of(state) == kClimbing; }, kMoveFrames);
    // The walk let go of a little after, and the jump once the climber
    // holds on.
    G().Frames(8);
    Up({kRight});
    G().Frames(20);
    Up({kJumpKey});
    ASSERT_TRUE(holds) << "the jump never took hold of the climbable" << Where();
    G().Frames(10);
    ASSERT_EQ(Of(state), kClimbing) << "the climber let go" << Where();
    ASSERT_GT(Of(bbox_bottom), block.top + 1) << "the climber holds on above the block" << Where();
    ASSERT_LT(Of(bbox_top), block.top) << "the climber holds on below the block's top" << Where();
    const double onX = Of(x);
    Down({kDown});
    bool moved = false, slipped = false;
    const bool past = Until([&] {
        moved = moved || Of(x) != onX;
        slipped = slipped || Of(slipping_Duration) != 0;
        return Of(bbox_top) > block.bottom || Of(state) != kClimbing;
    }, kMoveFrames);
    EXPECT_TRUE(past) << "the climber was held on the block" << Where();
    EXPECT_EQ(Of(state), kClimbing) << "the climber let go in the block" << Where();
    EXPECT_FALSE(moved) << "the block pushed the climber off it" << Where();
    EXPECT_FALSE(slipped) << "the climber slipped on the block" << Where();
    const bool off = Until([&] { return IsTrue(F().Of(P())[onGround]); }, kMoveFrames);
    Up({kDown});
    EXPECT_TRUE(off) << "the climber never came down off the climbable onto the floor" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

