// Stage events played further than a first meeting, through the real
// start-up and the keyboard, each room entered by the game's own room
// change: stage 22's jellibonz, whose groups swap again and again once a
// walker has touched their event, those out at a swap going away; and
// stage 59's second scenery change, which turns the room's lava pool into
// plain water.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kRight = 39;
constexpr int kWalkFrames = 900;

class StageEventRowsPlay : public gametest::StagePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    std::vector<Val> All(int32_t object) {
        std::vector<Val> found;
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(object)))); k < n; ++k) {
            found.push_back(F().Call(fn::instance_find, Obj(object), k));
        }
        return found;
    }
    bool WalkUntil(const std::function<bool()>& test, int limit = kWalkFrames) {
        Down(kRight);
        const bool held = Until(test, limit);
        Up(kRight);
        return held;
    }
};

// Stage 22: a walk through the jellibonz event starts its swaps, one every
// 120 steps. A jellibonz that came out at one swap and finished coming out
// is out for good until the next swap, which sends it away with its
// vanishing animation.
TEST_F(StageEventRowsPlay, AJellibonzOutAtASwapVanishesAtTheNext) {
    EnterAfreshOnFoot(a::s22);
    if (HasFatalFailure()) return;
    const Val event = First(a::oEvent_s22_Jellibonz);
    ASSERT_TRUE(Exists(a::oEvent_s22_Jellibonz)) << "the stage holds no jellibonz event";
    ASSERT_TRUE(WalkUntil([&] { return V(event, isActive) == 1; })) << "the walk never met the event" << Where();
    // Until a jellibonz has come out all the way.
    Val out;
    ASSERT_TRUE(Until([&] {
        for (const Val& bonz : All(a::oJellibonz)) {
            if (V(bonz, isActive) == 1) out = bonz;
        }
        return IsTrue(F().Call(fn::instance_exists, out));
    }, 300)) << "no jellibonz came out" << Where();
    const double group = V(out, bonzCycle);
    // It stays out until the swap that brings the other group out.
    bool vanished = false;
    ASSERT_TRUE(Until([&] {
        if (V(event, bonzToggle) == group) return false;
        vanished = Eq(F().Of(out)[sprite_index], F().Of(out)[spawnOutSprite]) && V(out, isActive) == 0;
        return true;
    }, 300)) << "the next swap never came" << Where();
    EXPECT_TRUE(vanished) << "the jellibonz out at the swap did not vanish";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 59: the walk from the start meets its three scenery changes in
// turn. The second turns the room's lava pool, under the floor, into plain
// water: no lava to return to, and the colours the change sets for the
// room's water.
TEST_F(StageEventRowsPlay, StageFiftyNinesSecondSceneryChangeMakesItsPoolPlainWater) {
    const double second = 100412;
    EnterAfresh(a::s59);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oWater)) << "the stage holds no pool";
    const Val pool = First(a::oWater);
    auto alive = [&](double id) { return IsTrue(F().Call(fn::instance_exists, Val(id))); };
    ASSERT_TRUE(alive(second)) << "the stage holds no second scenery change";
    ASSERT_EQ(V(pool, waterType), 2) << "the pool is not of the room's kind";
    ASSERT_NE(V(pool, waterFill), ToReal(F().global[g::water_Colour_Fill])) << "the pool shows plain water's fill";
    const bool met = WalkUntil([&] { return !alive(second); });
    ASSERT_TRUE(met) << "the walk never met the second change" << Where();
    EXPECT_EQ(V(pool, waterType), 0);
    EXPECT_EQ(V(pool, returnWaterType), 0) << "the pool keeps a kind to return to";
    EXPECT_EQ(V(pool, waterFill), ToReal(F().global[g::water_Colour_Fill])) << "the pool kept its fill";
    EXPECT_EQ(V(pool, rippleFill), ToReal(F().global[g::water_Colour_Splash])) << "the pool kept its ripples";
    EXPECT_EQ(V(pool, waterOutline), ToReal(F().global[g::water_Colour_Outline])) << "the pool kept its outline";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
