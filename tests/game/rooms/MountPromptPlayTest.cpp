// A mount's button prompt met by key presses alone: stage 16's Hue statue
// lets Ziv out, and its rider carries it into stage 33's first bonus room,
// whose tag-team prompt for a rider of Ziv stands on the floor ahead of the
// start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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
constexpr int kRideFrames = 900, kMoveFrames = 120;

}  // namespace

namespace {

class MountPrompt : public gametest::StagePlay {
protected:
    std::string Where() {
        return PlayAt(m_errors) + ", at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " mount " +
               std::to_string(Of(state_MOUNT_ID));
    }
};

}  // namespace

// Stage 16's Hue statue lets Ziv out, ridden from there into stage 33's
// first bonus room. Ridden on into the prompt's trigger on the floor ahead
// of the start, the rider of Ziv gets the tag-team key's cap drawn over it.
TEST_F(MountPrompt, ZivsRiderStandingInStageThirtyThreesBonusPromptIsShownTheTagTeamKey) {
    EnterAfreshOnFoot(a::s16);
    if (HasFatalFailure()) return;
    ASSERT_EQ(RideTheStatuesHue(), "") << Where();
    ASSERT_TRUE(G().Enter(a::s33b1)) << Where();
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, kMoveFrames)) << Where();
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "Ziv did not come along" << Where();
    ASSERT_TRUE(Exists(a::oButtonPrompt) && Exists(a::oGUI_ButtonPrompt)) << "no prompt in the room";
    const Val trigger = First(a::oButtonPrompt), prompts = First(a::oGUI_ButtonPrompt);
    const auto inside = [&] {
        return Of(bbox_right) > V(trigger, bbox_left) + 8 && Of(bbox_left) < V(trigger, bbox_right) - 8;
    };
    Down(kRight);
    const bool in = Until(inside, kRideFrames);
    Up(kRight);
    ASSERT_TRUE(in) << "the ride never came into the trigger" << Where();
    const auto shown = [&] { return IsTrue(F().Of(prompts)[visible]) && V(prompts, aLength) >= 1; };
    ASSERT_TRUE(Until([&] { return shown() || !inside(); }, kMoveFrames)) << Where();
    ASSERT_TRUE(shown()) << "no prompt showed over the rider" << Where();
    EXPECT_EQ(V(trigger, collisionTarget), V(P(), id));
    const int device = int(ToReal(F().global[g::controls_LastDevice]));
    EXPECT_EQ(ToReal(F().Of(prompts)[drawButtons][0][2]), ToReal(F().global[g::binding_TagTeam][device * 2]))
        << "the prompt shows another key";
    EXPECT_EQ(G().Errors(m_errors), "");
}
