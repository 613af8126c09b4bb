// The jump button's prompt over a player held in a manual cannon, met in
// play at the title: in erase mode each file card holds a cannon, and a
// player who sits in one without firing is shown the jump key after two
// seconds. The game is started afresh, so the stage number is the first
// stage's, one of the early stages that show the prompt.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kRight = 39, kLeft = 37, kJump = 32, kAttack = 90;
// Frames a manual cannon's occupant sits before the prompt shows.
constexpr int kPromptDelay = 120;
constexpr double kInCannon = 7;

class CannonPrompt : public gametest::OwnGamePlay {
protected:
    Val Player() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(Player(), name); }
    std::string Where() { return PlayAt(m_errors); }
};

}  // namespace

// Onto the file strip and right past the cards to the eraser, whose attack
// puts the title in erase mode; walked back left into file 0's card, the
// player is taken into its cannon. Sitting there with the jump let go, it is
// shown no prompt for two seconds; then the jump key's cap is shown 40 px
// over it, and stays shown while it sits. A jump then fires the cannon.
TEST_F(CannonPrompt, SittingInTheTitlesEraseCannonShowsTheJumpKeyAfterTwoSeconds) {
    const std::string record = NewGameRecord();
    ASSERT_FALSE(record.empty()) << "no save to start on";
    Start({{"Save1.save", record}});
    ASSERT_EQ(OntoTheFileStrip(), "") << Where();
    const Val eraser = First(a::oFileEraser);
    ASSERT_TRUE(WalkTheStrip(kRight, -1, [&] { return Of(bbox_right) >= V(eraser, bbox_left) - 4; }))
        << "the walk never came up to the eraser" << Where();
    const Val scene = First(a::oCutscene_Title);
    G().Frames(10);
    Press(kAttack);
    ASSERT_EQ(V(scene, erase), 1) << "the attack did not put the title in erase mode" << Where();
    WalkTheStrip(kLeft, 0, [] { return false; });
    ASSERT_EQ(Of(baseState), kInCannon) << "file 0's card took the player into no cannon" << Where();
    ASSERT_LE(ToReal(F().global[g::stageNumber]), 5) << "not an early stage's number";
    ASSERT_TRUE(Exists(a::oGUI_ButtonPrompt)) << "the title has no prompt object";
    const Val prompts = First(a::oGUI_ButtonPrompt);
    Val cannon(-4.0);
    for (const Val& each : All(a::pCannon)) {
        if (V(each, id) == Of(state_CANNON_ID)) cannon = each;
    }
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, cannon))) << "the player sits in no cannon";
    EXPECT_EQ(V(cannon, fire_Auto), 0) << "the erase cannon fires by itself";
    const auto shown = [&] { return IsTrue(F().Of(prompts)[visible]) && V(prompts, aLength) >= 1; };
    int frames = 0;
    bool early = false;
    const bool came = Until([&] {
        ++frames;
        early = early || (shown() && frames < kPromptDelay);
        return shown();
    }, kPromptDelay + 30);
    EXPECT_FALSE(early) << "the prompt showed before two seconds";
    ASSERT_TRUE(came) << "no prompt came over the seated player" << Where();
    EXPECT_GE(frames, kPromptDelay) << "the prompt came early";
    EXPECT_LE(frames, kPromptDelay + 6) << "the prompt came late";
    EXPECT_EQ(V(cannon, timeCollided), kPromptDelay);
    const int device = int(ToReal(F().global[g::controls_LastDevice]));
    EXPECT_EQ(ToReal(F().Of(prompts)[drawButtons][0][2]), ToReal(F().global[g::binding_Jump][device * 2]))
        << "the prompt shows another key";
    EXPECT_EQ(ToReal(F().Of(prompts)[drawButtons][0][0]), std::floor(Of(x)));
    EXPECT_EQ(ToReal(F().Of(prompts)[drawButtons][0][1]), std::floor(Of(y) - 40)) << "the prompt is not 40 px up";
    G().Frames(30);
    EXPECT_TRUE(shown()) << "the prompt went away while the player sat";
    EXPECT_EQ(Of(baseState), kInCannon);
    Press(kJump);
    EXPECT_TRUE(Until([&] { return V(scene, erase) == 0; }, 240)) << "the jump did not fire the cannon" << Where();
    EXPECT_EQ(Error_ReportCount(), m_errors) << Where();
}
