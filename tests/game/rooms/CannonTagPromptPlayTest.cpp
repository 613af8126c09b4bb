// Stage 59's tag-team prompt, which hangs over the stage's cannon and is for
// a duck sitting in it, played by key presses from the room's start: the
// duck's jump up through it into the cannon does not count, the duck in
// the cannon is prompted with the prompt's sound on its second frame there,
// and the shot out of the cannon ends the prompt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// The cases read no pixels: their frames run on the no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using gametest::Sounding;
using kwl::Val;

constexpr int kRight = 39, kJump = 32;
constexpr int kWalkFrames = 900, kMoveFrames = 120;
// The player's states: in a cannon, flown by it.
constexpr double kInCannon = 7, kFlown = 8;
// The tag-team key's prompt.
constexpr double kTagTeamPrompt = 159;

class CannonTagPrompt : public gametest::StagePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    // The stage's tag-team prompt, or noone.
    Val TagPrompt() {
        for (const Val& each : All(a::oButtonPrompt)) {
            if (V(each, buttonPrompt) == kTagTeamPrompt) return each;
        }
        return Val(-4.0);
    }
};

}  // namespace

TEST_F(CannonTagPrompt, TheDuckInStage59sCannonIsShownTheTagTeamPromptTillTheShot) {
    EnterAfresh(a::s59);
    if (HasFatalFailure()) return;
    const Val player = P();
    ASSERT_TRUE(IsTrue(F().Of(player)[isDuck])) << "the stage is not led by the duck";
    Down(kRight);
    ASSERT_TRUE(Until([&] { return Exists(a::pCannon); }, kWalkFrames)) << "no cannon comes into play" << Where();
    const Val cannon = First(a::pCannon);
    const bool below = Until([&] { return V(player, bbox_right) >= V(cannon, bbox_left) - 4; }, kWalkFrames);
    Up(kRight);
    ASSERT_TRUE(below) << "the walk never reached the cannon" << Where();
    const Val prompt = TagPrompt();
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, prompt))) << "no tag-team prompt is in play by the cannon";
    EXPECT_FALSE(Overlaps(prompt)) << "the prompt hangs where a walker stands" << Where();

    // Up through the prompt into the cannon: not prompted on the way.
    Down(kJump);
    bool early = false, passed = false;
    const bool loaded = Until([&] {
        passed = passed || Overlaps(prompt);
        early = early || (V(player, state) != kInCannon && V(prompt, isActive) != 0);
        return V(player, state) == kInCannon;
    }, kMoveFrames);
    Up(kJump);
    ASSERT_TRUE(loaded) << "the jump did not take the player into the cannon" << Where();
    EXPECT_TRUE(passed) << "the jump never went through the prompt" << Where();
    EXPECT_FALSE(early) << "the prompt took a duck not in the cannon" << Where();

    // In the cannon: one frame counted, then the prompt and its sound.
    EXPECT_TRUE(Overlaps(prompt)) << "the duck in the cannon is not in the prompt" << Where();
    bool heard = false;
    const bool shown = Until([&] {
        heard = heard || Sounding(a::kPromptSound);
        return V(prompt, isActive) != 0;
    }, 4);
    ASSERT_TRUE(shown) << "the duck in the cannon was not prompted" << Where();
    G().Frames(1);
    heard = heard || Sounding(a::kPromptSound);
    EXPECT_TRUE(heard) << "the prompt was silent";
    EXPECT_EQ(V(prompt, collisionTarget), ToReal(player));
    G().Frames(10);
    EXPECT_EQ(V(prompt, isActive), 1) << "the prompt went while the duck sat on" << Where();

    // The shot: the flown duck leaves the prompt, which lets go of it.
    Down(kJump);
    const bool fired = Until([&] { return V(player, state) == kFlown; }, kMoveFrames);
    Up(kJump);
    ASSERT_TRUE(fired) << "the cannon did not fire" << Where();
    EXPECT_TRUE(Until([&] { return V(prompt, isActive) == 0; }, 30)) << "the prompt stayed after the shot" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}
