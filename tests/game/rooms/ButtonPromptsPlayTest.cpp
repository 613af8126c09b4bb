// Button prompts met in play by key presses. Stage 59's tag-team prompt,
// which hangs over the stage's cannon and is for a duck sitting in it: the
// duck's jump up through it into the cannon does not count, the duck in
// the cannon is prompted with the prompt's sound on its second frame there,
// and the shot out of the cannon ends the prompt. The arcade hub's up
// prompt at the hint shop's door, for while the shop's lamp creature rests:
// a walker standing at the door is shown it once its count has run out.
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

constexpr int kLeft = 37, kRight = 39, kJump = 32;
constexpr int kWalkFrames = 900, kMoveFrames = 120;
// The player's states: in a cannon, flown by it.
constexpr double kInCannon = 7, kFlown = 8;
// The tag-team key's prompt, and the up key's.
constexpr double kTagTeamPrompt = 159, kUpPrompt = 153;
// The frames of contact a prompt counts before it shows, by default.
constexpr int kPromptCount = 36;

class ButtonPrompts : public gametest::StagePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    // The stage's tag-team prompt, or noone.
    Val TagPrompt() {
        for (const Val& each : All(a::oButtonPrompt)) {
            if (V(each, buttonPrompt) == kTagTeamPrompt) return each;
        }
        return Val(-4.0);
    }
    // Whether the player's box and the instance's overlap by a pixel or more,
    // as the game's contacts count (boxes only touching do not).
    bool Inside(const Val& inst) {
        return Of(bbox_right) > V(inst, bbox_left) && Of(bbox_left) < V(inst, bbox_right) &&
               Of(bbox_bottom) > V(inst, bbox_top) && Of(bbox_top) < V(inst, bbox_bottom);
    }
    // The prompt that waits on the lamp creature, or noone.
    Val LampPrompt() {
        for (const Val& each : All(a::oButtonPrompt)) {
            if (IsTrue(F().Of(each)[condition]) && Eq(F().Of(each)[condition], Obj(a::oVaduv))) return each;
        }
        return Val(-4.0);
    }
};

}  // namespace

TEST_F(ButtonPrompts, TheDuckInStage59sCannonIsShownTheTagTeamPromptTillTheShot) {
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

// The arcade hub, entered from the first map: the walk to the hint shop's
// door comes into the prompt there, which counts its frames of contact
// while the shop's lamp creature rests and then shows the up key for the
// walker standing in it; the hub's prompts are silent.
TEST_F(ButtonPrompts, TheUpPromptAtTheHintShopsDoorShowsOnceItsCountHasRunOut) {
    ASSERT_TRUE(G().Enter(a::w1)) << Where();
    G().Frames(60);
    EnterAfresh(a::m0);
    if (HasFatalFailure()) return;
    const Val player = P();
    ASSERT_TRUE(Exists(a::oEvent_Arcade_HintShop) && Exists(a::oVaduv)) << "the hub holds no hint shop and lamp";
    const Val shop = First(a::oEvent_Arcade_HintShop);
    const Val prompt = LampPrompt();
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, prompt))) << "no prompt waits on the lamp creature";
    EXPECT_EQ(V(prompt, buttonPrompt), kUpPrompt);
    EXPECT_EQ(V(First(a::oVaduv), isActive), 0) << "the lamp creature does not rest";
    const int key = MidX(player) < MidX(shop) ? kRight : kLeft;
    Down(key);
    const bool came = Until([&] { return Inside(prompt); }, 600);
    ASSERT_TRUE(came) << "no walk meets the prompt" << Where();
    // The count starts on a frame in it, one down from its full window, and
    // runs one down a frame while the walker stops at the door; the frame
    // after it has run out shows the prompt. The game may count the frame
    // the box first overlaps the prompt's or the frame after it, as the
    // walker's box lies about its x: the count is waited for only when it
    // has not started yet.
    EXPECT_EQ(V(prompt, isActive), 0) << Where();
    ASSERT_TRUE(V(prompt, collisionClear) < kPromptCount ||
                Until([&] { return V(prompt, collisionClear) < kPromptCount; }, 4))
        << "no count" << Where();
    EXPECT_EQ(V(prompt, collisionClear), kPromptCount - 1) << Where();
    int frames = 0;
    bool heard = false, steady = true;
    const bool shown = Until([&] {
        if (Inside(shop) && MidX(player) > V(shop, bbox_left) + 8 && MidX(player) < V(shop, bbox_right) - 8) Up(key);
        heard = heard || Sounding(a::kPromptSound);
        ++frames;
        const double left = V(prompt, collisionClear);
        if (V(prompt, isActive) == 0 && left != kPromptCount - 1 - frames) steady = false;
        return V(prompt, isActive) != 0;
    }, 2 * kPromptCount);
    Up(key);
    ASSERT_TRUE(shown) << "the walker at the door was not prompted" << Where();
    EXPECT_TRUE(steady) << "the count did not run one down a frame" << Where();
    EXPECT_EQ(frames, kPromptCount) << "the prompt's count did not run its frames" << Where();
    EXPECT_EQ(V(prompt, collisionTarget), ToReal(player));
    EXPECT_TRUE(Overlaps(shop)) << "the prompt showed away from the door" << Where();
    G().Frames(2);
    EXPECT_FALSE(heard || Sounding(a::kPromptSound)) << "the hub's prompt was heard";
    EXPECT_EQ(V(prompt, isActive), 1) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}
