// Water bodies met in play by key presses alone, the frames drawn for real
// and read back where a case looks at them: stage 35's fountain, walked up
// to, shows its column once it has come into the view, and the tall
// fountain behind its start rises to its full height and falls back,
// resting at each end; and the lamp
// creature of the first moth hut's room waits in the water hanging over the
// floor there, shedding a bubble on the room's first frames in it and the
// next ones at its own pace while it stays in.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/DrawnFrames.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using drawtest::Shown;
using kwl::Val;

constexpr int kRight = 39;
constexpr int kWalkFrames = 600;

class PlatformWater : public drawtest::DrawnFrames<gametest::StagePlay> {
protected:
    std::string Where() { return PlayAt(m_errors); }
    double ViewX() { return ToReal(F().global[g::view_X]); }
    // Whether the instance's box lies inside the view's width.
    bool InView(const Val& inst) { return V(inst, bbox_left) >= ViewX() && V(inst, bbox_right) <= ViewX() + 320; }
    // Whether the two instances' boxes overlap.
    bool Holds(const Val& body, const Val& inst) {
        return V(body, bbox_right) >= V(inst, bbox_left) && V(body, bbox_left) <= V(inst, bbox_right) &&
               V(body, bbox_bottom) >= V(inst, bbox_top) && V(body, bbox_top) <= V(inst, bbox_bottom);
    }
};

// Stage 35's fountain stands on the floor past the waterfall. While the view
// has not come to it, it is not spawned in and draws nothing; walked up to,
// it spawns in and each drawn frame shows its column where it stands, in
// its sprite's colour.
TEST_F(PlatformWater, TheStage35FountainShowsItsColumnOnceItComesIntoView) {
    EnterAfreshOnFoot(a::s35);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oWaterFountain)) << "the stage holds no fountain";
    const Val fountain = First(a::oWaterFountain);
    ASSERT_FALSE(InView(fountain)) << "the fountain is in view from the start";
    EXPECT_EQ(V(fountain, isSpawned), 0) << "the fountain is in play before the view comes to it";
    Down(kRight);
    const bool seen = Until([&] { return InView(fountain) && IsTrue(F().Of(fountain)[isSpawned]); }, kWalkFrames);
    Up(kRight);
    ASSERT_TRUE(seen) << "the walk never brought the fountain into view" << Where();
    G().Frames(2);
    const Shown shown = DrawnFrame();
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    const double left = V(fountain, bbox_left), top = V(fountain, bbox_top);
    const double right = V(fountain, bbox_right), bottom = V(fountain, bbox_bottom);
    const int area = int((right - left + 1) * (bottom - top + 1));
    const int shows = shown.Count(Colour(F().Of(fountain)[sprite_index], V(fountain, image_index)), left, top, right, bottom);
    EXPECT_GT(shows, area / 2) << "the fountain's column does not show: " << shows << " of " << area << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Behind stage 35's start stands a fountain four cells tall at its full
// height. In view from the room's start, it is spawned in at its least
// height and rests there half a second; then it rises, ever slower, to its
// full height, rests there a second, falls back to its least height, rests
// there half a second and rises again. Its box follows its height.
TEST_F(PlatformWater, TheStage35TallFountainRisesToItsHeightAndFallsBackRestingAtEachEnd) {
    constexpr double kFullHeight = 4, kLeast = 1;
    constexpr int kLowRest = 30, kTopRest = 60;
    EnterAfreshOnFoot(a::s35);
    if (HasFatalFailure()) return;
    Val fountain(-4.0);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oWaterFountain)))); k < n; ++k) {
        const Val each = F().Call(fn::instance_find, Obj(a::oWaterFountain), k);
        if (V(each, distance_Max) == kFullHeight) fountain = each;
    }
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, fountain))) << "the stage holds no tall fountain";
    ASSERT_TRUE(IsTrue(F().Of(fountain)[isSpawned])) << "the fountain in view was not spawned in";
    auto height = [&] { return V(fountain, image_yscale); };
    // Wait for the start of a rise from its least height.
    ASSERT_TRUE(Until([&] { return height() == kLeast && V(fountain, direction_V) == 0; }, 400))
        << "the fountain never rested at its least height: " << height();
    ASSERT_TRUE(Until([&] { return height() > kLeast; }, kLowRest + 5)) << "the fountain never rose";
    // Up, ever slower, to its full height.
    double last = height(), step = 1;
    ASSERT_TRUE(Until([&] {
        const double now = height();
        EXPECT_GE(now, last) << "the fountain fell while rising";
        EXPECT_LE(now - last, step + 1e-6) << "the rise did not slow";
        EXPECT_NEAR(V(fountain, bbox_bottom) - V(fountain, bbox_top) + 1, 16 * now, 1.01) << "its box does not follow";
        step = now - last;
        last = now;
        return now == kFullHeight;
    }, 400)) << "the fountain never reached its full height: " << height();
    // A second at the top, then down, then half a second at the bottom.
    int top = 0;
    ASSERT_TRUE(Until([&] {
        if (height() < kFullHeight) return true;
        ++top;
        return false;
    }, kTopRest + 10)) << "the fountain never fell back";
    EXPECT_NEAR(top, kTopRest, 2) << "the rest at its full height was not a second";
    last = height();
    ASSERT_TRUE(Until([&] {
        EXPECT_LE(height(), last) << "the fountain rose while falling";
        last = height();
        return height() == kLeast;
    }, 400)) << "the fountain never fell back to its least height: " << height();
    int low = 0;
    ASSERT_TRUE(Until([&] {
        if (height() > kLeast) return true;
        ++low;
        return false;
    }, kLowRest + 10)) << "the fountain never rose again";
    EXPECT_NEAR(low, kLowRest, 2) << "the rest at its least height was not half a second";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The first moth hut's lamp creature waits right of the hut in the water
// hanging over the floor. In it from the room's start, it sheds a bubble at
// once and then one every 30 to 60 frames while it stays in: its bubble
// count runs down by one a frame for each body holding it (the water and
// the copy the room's set-up makes behind it) and, on reaching 0, is set
// again within that range, a bubble rising from the lamp.
TEST_F(PlatformWater, TheMothHutsLampShedsBubblesAtItsOwnPaceInTheWater) {
    EnterAfreshOnFoot(a::m1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oVaduv)) << "the room holds no lamp creature";
    ASSERT_TRUE(Exists(a::oWater)) << "the room holds no water";
    const Val lamp = First(a::oVaduv), water = First(a::oWater);
    ASSERT_TRUE(Holds(water, lamp)) << "the lamp does not wait in the water: at " << V(lamp, x) << "," << V(lamp, y);
    // Each body holding the lamp takes its own count off.
    int holding = 0;
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oWater)))); k < n; ++k) {
        holding += Holds(F().Call(fn::instance_find, Obj(a::oWater), k), lamp) ? 1 : 0;
    }
    double count = V(lamp, countdown_Bubble);
    EXPECT_GE(count, 1) << "the lamp's bubble count stopped";
    EXPECT_LE(count, 60) << "the lamp's bubble count left its range";
    auto bubbles = [&] { return ToReal(F().Call(fn::instance_number, Obj(a::oBubble))); };
    int resets = 0, shed = 0;
    for (int n = 0; n < 130; ++n) {
        const double before = bubbles();
        G().Frames(1);
        const double now = V(lamp, countdown_Bubble);
        if (now > count) {
            ++resets;
            EXPECT_LE(count, holding) << "the count was set again before it ran out, frame " << n;
            EXPECT_GE(now, 30 - holding + 1) << "frame " << n;
            EXPECT_LE(now, 60) << "frame " << n;
            shed += bubbles() > before ? 1 : 0;
        } else {
            EXPECT_EQ(now, count - holding) << "the count does not run down by the bodies holding the lamp, frame " << n;
        }
        count = now;
    }
    EXPECT_GE(resets, 2) << "the lamp did not shed its bubbles at its pace";
    EXPECT_EQ(shed, resets) << "a bubble did not come with each count's end";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
