// The stage objects' enemy looks met as a player meets them on the
// keyboard: stage 5's first salamancer, struck by a jump, through its
// psychic time to its closing look; stage 37's psychic water, hidden outside
// psychic time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kRight = 39;

class StageObjectRows : public gametest::StagePlay {};

// Stage 5's first salamancer stands on the floor ahead of the start: a
// jump onto it strikes it and it turns active for the room's psychic time
// (600 frames). The player steps off it, still in its view. When the time
// runs out it shows its closing look, a one-shot, stays in play as the view
// shows it, and the look played, rests again.
TEST_F(StageObjectRows, Stage5sSalamancerShowsItsClosingLookWhenItsTimeRunsOut) {
    constexpr double kClosingLook = a::kSpritePsychicFirst + 3;
    EnterAfreshOnFoot(a::s5);
    if (HasFatalFailure()) return;
    const std::vector<Val> all = All(a::oSalamancer);
    ASSERT_FALSE(all.empty()) << "stage 5 holds no salamancer";
    Val salamancer = all[0];
    for (const Val& each : all) {
        if (V(each, x) < V(salamancer, x)) salamancer = each;
    }
    ASSERT_EQ(V(salamancer, isActive), 0);
    const bool struck = JumpAt(salamancer, [&] { return ToReal(F().global[g::platform_Psychic]) != 0; }, 600);
    ASSERT_TRUE(struck) << "no jump struck the salamancer" << PlayAt(m_errors);
    Down(kRight);
    const bool clear = Until([&] { return OnGround() && Of(bbox_left) > V(salamancer, bbox_right) + 40; }, 120);
    Up(kRight);
    ASSERT_TRUE(clear) << "the player never got clear of the salamancer" << PlayAt(m_errors);
    ASSERT_TRUE(Until([&] { return V(salamancer, isActive) == 2; }, 120)) << "the salamancer never turned active";
    ASSERT_TRUE(Until([&] { return V(salamancer, isActive) == 3; }, 800))
        << "the psychic time never ran out; isActive " << V(salamancer, isActive) << PlayAt(m_errors);
    bool closing = false;
    const bool rested = Until([&] {
        closing = closing || (V(salamancer, isActive) == 3 && V(salamancer, sprite_index) == kClosingLook);
        return V(salamancer, isActive) == 0;
    }, 120);
    ASSERT_TRUE(rested) << "the closing look never ended" << PlayAt(m_errors);
    EXPECT_TRUE(closing) << "the salamancer went back to rest without its closing look";
    EXPECT_EQ(V(salamancer, isSpawned), 1) << "the salamancer left play while in view";
    EXPECT_EQ(V(salamancer, isActive_Timer), 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The title leaves the psychic time at the 1 its stage manager's set-up
// gives it (the title stays paused, so nothing counts it down), and stage 37's
// psychic water, created before its room's set-up makes the particle holder,
// sees that time at its creation. Entered from the title, the stage plays
// with no runtime error, and once the room's entry has ended the psychic
// time the water stays hidden.
TEST_F(StageObjectRows, Stage37sPsychicWaterEnteredFromTheTitleStaysHidden) {
    EnterAfreshOnFoot(a::s37);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oWater_Psychic)) << "stage 37 holds no psychic water";
    EXPECT_EQ(V(First(a::oWater_Psychic), image_alpha), 0) << "the psychic water shows outside psychic time";
    EXPECT_EQ(ToReal(F().global[g::platform_Psychic]), 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
