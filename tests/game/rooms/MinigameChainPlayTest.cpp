// The combo of the charged-leap minigame (s91) played by key presses: a
// leap out of its pool at full charge comes down on the first of the row of
// bees past the pool, and each stomp bounces the player on to the next
// without landing. Every stomp awards 100 points times the combo, which
// doubles from stomp to stomp up to its cap; the points float up from the
// bee in the combo step's colours, with its sound; the stomp at the cap
// awards an extra life, shown by the extra-life text instead of the points.
// Landing ends the combo. The floating text plays its end sprite at the end
// of its travel, and holds while the pause menu is open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/HeardSounds.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads pixels: the frames draw on Mesa's no-op driver. Set before
// main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using gametest::Sounding;
using kwl::Val;

// Frames of jump held: a leap of the shorter charge the other runs use, and
// one at full charge.
constexpr int kShortCharge = 20, kFullCharge = 30;
constexpr int kMoveFrames = 200, kIntroFrames = 400;

// One award of the chain: the combo factor it is paid at, the floating
// text's colours and the sound it plays.
struct Step {
    double factor, colour, flickerColour;
    int32_t sound;
};
const Step kChain[] = {
    {1, 16777215, -1, -1},
    {2, 16777215, 12295806, a::kSoundLockedHp3},
    {4, 15789713, 11560500, a::kSoundCombo4},
    {8, 13531548, 12524896, a::kSoundLockedHp2},
    {16, 7763681, 3618745, a::kSoundCombo16},
    {32, 3975152, 2055116, a::kSoundCombo32},
    {64, 8052214, 3975152, a::kSoundLockedHp1},
    {128, 6352574, 5677637, a::kSoundLockedDefeat},
};

class MinigameChain : public gametest::StagePlay {
protected:
    double Mode() { return ToReal(F().global[g::mode_Minigame]); }
    double Lives() { return ToReal(F().global[g::lives_Minigame]); }
    std::string Where() {
        return " at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + G().Errors(m_errors);
    }
    // From the arcade hub, which ends any minigame mode, into the minigame,
    // its intro played out.
    void IntoTheMinigame(int32_t room, double mode) {
        ASSERT_TRUE(G().Enter(a::m0)) << "the hub was not entered";
        ASSERT_TRUE(Until([&] { return Mode() == 0; }, 30)) << "the hub kept minigame mode " << Mode();
        ASSERT_TRUE(G().Enter(room));
        ASSERT_TRUE(Until([&] { return G().Room() == room && Mode() == mode; }, 30));
        G().Frames(2);
        ASSERT_TRUE(Until([&] { return !IsTrue(F().global[g::timer_Stop]); }, kIntroFrames)) << "the intro never ended";
    }
    // Into the charged-leap minigame, into its pool and out of it onto the
    // first bee: made is the text that stomp floats.
    void FirstStompsText(Val& made) {
        ASSERT_NO_FATAL_FAILURE(IntoTheMinigame(a::s91, 1));
        LeapRight(kShortCharge);
        ASSERT_TRUE(Until([&] { return OnGround() && Of(speed_H) == 0; }, kMoveFrames)) << Where();
        LeapRight(kFullCharge);
        ASSERT_TRUE(Until([&] { return Exists(a::oTextEffect); }, kMoveFrames)) << "the stomp floated no text" << Where();
        made = First(a::oTextEffect);
    }
    std::vector<Val> Texts() {
        std::vector<Val> all;
        const Val kind = Obj(a::oTextEffect);
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, kind))); k < n; ++k) {
            all.push_back(F().Call(fn::instance_find, kind, k));
        }
        return all;
    }
};

// A leap of the shorter charge out of the pool passes under the first bee,
// and a full charge from the same spot comes down on it: the chain of eight
// stomps from bee to bee, without landing, builds the combo to its cap.
TEST_F(MinigameChain, AChainOfStompsFromBeeToBeeDoublesTheComboToItsCapAndTheExtraLife) {
    IntoTheMinigame(a::s91, 1);
    ASSERT_TRUE(Exists(a::oBeevy)) << "the run holds no bees";
    const Val manager = First(a::oStage);
    // Into the pool, where the player stands on its bottom.
    LeapRight(kShortCharge);
    ASSERT_TRUE(Until([&] { return OnGround() && Of(speed_H) == 0; }, kMoveFrames)) << Where();
    ASSERT_TRUE(Exists(a::oWater));
    EXPECT_EQ(V(manager, minigame_Multiplier), 0);
    const double lives = Lives();
    ASSERT_LT(lives, 11) << "the lives are full: no extra life could show";

    LeapRight(kFullCharge);
    double score = V(manager, minigame_Score);
    size_t step = 0;
    bool landed = false;
    for (int n = 0; n < 600 && !landed; ++n) {
        std::vector<Val> before = Texts();
        G().Frames(1);
        landed = OnGround();
        const double now = V(manager, minigame_Score);
        if (now <= score + 50) {
            score = now;
            continue;
        }
        ASSERT_LT(step, std::size(kChain)) << "more stomps than the row has bees" << Where();
        SCOPED_TRACE("stomp " + std::to_string(step + 1));
        const Step& s = kChain[step];
        EXPECT_FALSE(landed) << "the chain came down on the floor" << Where();
        // The score grows by the award (the minigame's clock may take its
        // point on the same frame).
        EXPECT_NEAR(now - score, 100 * s.factor, 1) << Where();
        EXPECT_EQ(V(manager, minigame_Multiplier), s.factor >= 128 ? 128 : s.factor * 2) << Where();
        // The floating text made by this stomp.
        Val made;
        bool found = false;
        for (const Val& t : Texts()) {
            bool old = false;
            for (const Val& b : before) old = old || Eq(b, t);
            if (!old) {
                made = t;
                found = true;
            }
        }
        ASSERT_TRUE(found) << "the stomp floated no text" << Where();
        const Val text = F().Of(made)[names::text];
        if (s.factor >= 128) {
            ASSERT_TRUE(IsString(text)) << "the award at the cap shows its points, not the extra-life text";
            EXPECT_NE(std::string(Value_GetText(text.get())), "") << "the extra-life text is empty";
        } else {
            EXPECT_EQ(ToReal(text), 100 * s.factor);
        }
        EXPECT_EQ(V(made, textColour), s.colour);
        if (s.flickerColour >= 0) EXPECT_EQ(V(made, textFlickerColour), s.flickerColour);
        if (s.sound >= 0) EXPECT_TRUE(Sounding(s.sound)) << "the step's sound was not heard";
        EXPECT_EQ(Lives(), s.factor >= 128 ? lives + 1 : lives) << Where();
        score = now;
        ++step;
    }
    ASSERT_EQ(step, std::size(kChain)) << "the chain broke after " << step << " stomps" << Where();
    ASSERT_TRUE(Until([&] { return OnGround(); }, kMoveFrames)) << Where();
    G().Frames(1);
    EXPECT_EQ(V(manager, minigame_Multiplier), 0) << "landing did not end the combo";
    EXPECT_EQ(Lives(), lives + 1);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The first stomp's points float up; at the end of their travel the end
// sprite plays, tinted with the text's colour: its first frame still shows
// the points, its later ones the sprite alone, and its end removes the text.
TEST_F(MinigameChain, TheScoreTextsEndSpriteClearsTheTextFromItsSecondFrameAndIsTintedWithItsColour) {
    Val made;
    ASSERT_NO_FATAL_FAILURE(FirstStompsText(made));
    const auto alive = [&] { return IsTrue(F().Call(fn::instance_exists, made)); };
    const auto shown = [&] {
        const Val text = F().Of(made)[names::text];
        return !IsString(text) || std::string(Value_GetText(text.get())) != "";
    };
    int onFirst = 0, onLater = 0;
    for (int n = 0; n < 400 && alive(); ++n) {
        G().Frames(1);
        if (!alive() || V(made, sprite_index) != a::kSpriteFloatingTextEnd) continue;
        SCOPED_TRACE("end sprite frame " + std::to_string(V(made, image_index)));
        EXPECT_EQ(V(made, image_blend), V(made, textColour));
        EXPECT_EQ(V(made, speed_V), 0);
        if (V(made, image_index) < 1) {
            ++onFirst;
            EXPECT_TRUE(shown()) << "the text was cleared on the end sprite's first frame";
        } else {
            ++onLater;
            EXPECT_FALSE(shown()) << "the text stayed past the end sprite's first frame";
        }
    }
    EXPECT_FALSE(alive()) << "the text never ended";
    EXPECT_GT(onFirst, 0) << "the end sprite never showed";
    EXPECT_GT(onLater, 0) << "the text ended as its end sprite started";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Paused by Escape while the first stomp's points float: with the pause
// menu open the text keeps its place and is queued for no drawing; shut,
// the text floats on and is drawn again.
TEST_F(MinigameChain, AFloatingScoreTextHoldsItsPlaceAndIsNotDrawnWhileThePauseMenuIsOpen) {
    constexpr int kEscape = 27, kGuiQueue = 2;
    Val made;
    ASSERT_NO_FATAL_FAILURE(FirstStompsText(made));
    const std::string points = std::to_string(int(V(made, text)));
    // The records of the stage manager's GUI text queue that show the points,
    // queued through the frame just played.
    const Val manager = First(a::oStage);
    const auto queued = [&] {
        const Val list = F().Of(manager)[names::list_Text][kGuiQueue];
        int found = 0;
        for (int k = 0, n = int(ToReal(F().Call(fn::ds_list_size, list))); k + 2 < n; k += 10) {
            const Val t = F().Call(fn::ds_list_find_value, list, k + 2);
            if (IsString(t) && std::string(Value_GetText(t.get())) == points) ++found;
        }
        return found;
    };
    G().Frames(1);
    ASSERT_EQ(queued(), 1) << "the floating points are not queued while they travel";
    for (int tries = 0; tries < 4 && !Exists(a::oMenu); ++tries) {
        IO_OnKeyDown(kEscape, 0, false);
        G().Frames(2);
        IO_OnKeyUp(kEscape, 0);
        Until([&] { return Exists(a::oMenu); }, 4);
    }
    ASSERT_TRUE(Exists(a::oMenu)) << "Escape opened no pause menu" << Where();
    ASSERT_TRUE(IsTrue(F().global[g::pause_All]));
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, made))) << "the text ended before the pause";
    const double x0 = V(made, x), y0 = V(made, y), travelled = V(made, distance);
    for (int n = 0; n < 30; ++n) {
        G().Frames(1);
        SCOPED_TRACE("paused frame " + std::to_string(n));
        ASSERT_TRUE(Exists(a::oMenu));
        EXPECT_EQ(V(made, x), x0);
        EXPECT_EQ(V(made, y), y0);
        EXPECT_EQ(V(made, distance), travelled);
        EXPECT_EQ(queued(), 0) << "the text is drawn under the pause menu";
    }
    // Shut again by Escape: the text floats on.
    for (int tries = 0; tries < 10 && Exists(a::oMenu); ++tries) Press(kEscape);
    ASSERT_FALSE(Exists(a::oMenu)) << "Escape did not shut the pause menu";
    ASSERT_TRUE(Until([&] { return !IsTrue(F().global[g::pause_All]); }, 60)) << "the pause stayed";
    ASSERT_TRUE(Until([&] { return !IsTrue(F().Call(fn::instance_exists, made)) || V(made, y) < y0; }, 60))
        << "the text stayed in place after the pause";
    if (IsTrue(F().Call(fn::instance_exists, made)) && V(made, sprite_index) != a::kSpriteFloatingTextEnd) {
        EXPECT_EQ(queued(), 1) << "the text is not drawn after the pause";
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The auto-runner (s92): the runner runs on through the intro, over a forced
// despawn zone on the floor, and stands on it when the intro closes; the
// close takes away the zone under the runner.
TEST_F(MinigameChain, TheAutoRunnersIntroTakesAwayTheDespawnZoneUnderTheRunnerAtItsClose) {
    ASSERT_TRUE(G().Enter(a::m0)) << "the hub was not entered";
    ASSERT_TRUE(Until([&] { return Mode() == 0; }, 30));
    ASSERT_TRUE(G().Enter(a::s92));
    ASSERT_TRUE(Until([&] { return G().Room() == a::s92 && Mode() == 2; }, 30));
    G().Frames(2);
    ASSERT_TRUE(IsTrue(F().global[g::timer_Stop])) << "the intro does not hold the clock";
    // The zones under the runner.
    const auto under = [&] {
        std::vector<Val> found;
        const Val kind = Obj(a::oForcedDespawn);
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, kind))); k < n; ++k) {
            const Val zone = F().Call(fn::instance_find, kind, k);
            if (Overlaps(zone)) found.push_back(zone);
        }
        return found;
    };
    // The runner's last frame of the intro: the next one closes it.
    std::vector<Val> atClose;
    ASSERT_TRUE(Until([&] {
        if (!IsTrue(F().global[g::timer_Stop])) return true;
        atClose = under();
        return false;
    }, kIntroFrames)) << "the intro never ended";
    ASSERT_EQ(atClose.size(), 1u) << "the intro closed with the runner over no zone" << Where();
    // Gone, not put out of play: it lies under the runner.
    EXPECT_FALSE(IsTrue(F().Call(fn::instance_exists, atClose[0]))) << "the zone under the runner stayed" << Where();
    EXPECT_TRUE(under().empty()) << Where();
    EXPECT_FALSE(Exists(a::oCutscene_MINIGAME_QUICK_PIP_RUNNER)) << "the intro stayed";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
