// Button prompts and belts met in play by key presses alone. Stage 4's three
// Vorido prompts lie together at the stage's start: a rider who brings the
// Vorido there (ridden from stage 38b2's pool) stands on all three, and
// the last of them, laid over the others, stays silent when they show; the
// rider's lunge out of a full charge is the move the attack prompt teaches,
// and with it done the attack prompt goes for good while the others stay.
// Stage 44's bonus room's belt carries the Vorido a rider left on it, and the
// belt behind its start carries a walker into the room's wall and holds it
// there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// No case reads a pixel: the frames draw on Mesa's no-op driver. Set before
// main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The default controls: the arrows, Space jumps, Z attacks, C is the tag
// team key (the Vorido's charge).
constexpr int kLeft = 37, kRight = 39, kJump = 32, kAttack = 90, kTagTeam = 67, kPiggyback = 88;
// The Vorido's lunge, which its full charge's dash turns into on land.
constexpr double kLunge = 35;
// The prompts stage 4's routines give: tag team, attack and piggyback.
constexpr double kTagTeamPrompt = 159, kAttackPrompt = 158, kPiggybackPrompt = 160;

class BeltsAndPrompts : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kLeft, kRight, kJump, kAttack, kTagTeam, kPiggyback}) Up(key);
        StagePlay::TearDown();
    }
    std::string Where() { return PlayAt(m_errors); }
    // The prompt sounds started in the last few frames.
    static int PromptSoundsStarted() {
        int n = 0;
        for (const auto& start : gametest::Started().recent) n += int(start.voice.assetId) == a::kPromptSound;
        return n;
    }
    // Stage 4's prompt that shows the given button, or -4.
    Val Prompt(double shown) {
        for (const Val& p : All(a::oButtonPrompt)) {
            if (V(p, buttonPrompt) == shown) return p;
        }
        return Val(-4.0);
    }
};

TEST_F(BeltsAndPrompts, StageFoursPromptsShowToTheVoridosRiderAtTheStartAndTheLungeClearsTheAttackOne) {
    RideThePoolsVorido();
    if (HasFatalFailure()) return;
    EnterAfresh(a::s4);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Of(state_MOUNT_ID), a::oVorido) << "the Vorido was not brought into the stage" << Where();
    const Val tagTeam = Prompt(kTagTeamPrompt), attack = Prompt(kAttackPrompt), piggyback = Prompt(kPiggybackPrompt);
    for (const Val& p : {tagTeam, attack, piggyback}) {
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, p))) << "a prompt of the stage is missing";
        ASSERT_TRUE(Overlaps(p)) << "the prompt at " << V(p, x) << " is not where the rider starts" << Where();
    }
    // The piggyback prompt, laid over the others, is the one kept silent.
    EXPECT_EQ(V(tagTeam, mute), 0);
    EXPECT_EQ(V(attack, mute), 0);
    EXPECT_EQ(V(piggyback, mute), 1) << "the prompt laid over the others is not silent";

    // Standing on them, the rider is shown all three; two sounds, not three.
    int heard = 0;
    const bool shown = Until([&] {
        heard = std::max(heard, PromptSoundsStarted());
        return V(tagTeam, isActive) == 1 && V(attack, isActive) == 1 && V(piggyback, isActive) == 1;
    }, 120);
    ASSERT_TRUE(shown) << "the prompts never showed to the rider" << Where();
    G().Frames(1);
    heard = std::max(heard, PromptSoundsStarted());
    EXPECT_EQ(heard, 2) << "the silent prompt sounded, or a shown one did not";

    // A full charge, let go: the dash turns into the lunge on land, and the
    // attack prompt, in view, goes while it lasts.
    Down(kTagTeam);
    G().Frames(60);
    Up(kTagTeam);
    ASSERT_TRUE(Until([&] { return Of(substate_ATTACK) == kLunge; }, 10)) << "no lunge from the charge" << Where();
    EXPECT_TRUE(Until([&] { return !IsTrue(F().Call(fn::instance_exists, attack)); }, 5))
        << "the lunge did not clear the attack prompt";
    EXPECT_TRUE(IsTrue(F().Call(fn::instance_exists, tagTeam))) << "the tag team prompt went with it";
    EXPECT_TRUE(IsTrue(F().Call(fn::instance_exists, piggyback))) << "the piggyback prompt went with it";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 44's bonus room, come into on the Vorido (ridden from stage 38b2's
// pool): the lunge out of a full charge takes the rider onto the belt ahead
// of the start, which carries it on. Got off there with the piggyback
// button, the rider leaves the Vorido on the belt, and the belt carries the
// Vorido on its own, a frame at a time at the belt's speed, off its end,
// where it rests.
TEST_F(BeltsAndPrompts, TheBeltCarriesTheVoridoLeftOnItToItsEnd) {
    RideThePoolsVorido();
    if (HasFatalFailure()) return;
    EnterAfresh(a::s44b1);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Of(state_MOUNT_ID), a::oVorido) << "the Vorido was not brought into the room" << Where();
    ASSERT_TRUE(Exists(a::oConveyor)) << "the room holds no belt";
    const Val belt = First(a::oConveyor);
    ASSERT_LT(Of(bbox_right), V(belt, bbox_left)) << "the rider does not start short of the belt" << Where();
    Down(kTagTeam);
    G().Frames(60);
    Up(kTagTeam);
    ASSERT_TRUE(Until([&] { return Of(isConveyor) != 0; }, 60)) << "the lunge never took the rider onto the belt"
                                                                  << Where();
    EXPECT_EQ(Of(isConveyor), V(belt, scrollSpeed)) << "the belt's velocity is not the rider's";
    ASSERT_TRUE(Until([&] { return Of(substate_ATTACK) == 0; }, 60)) << "the lunge never ended" << Where();
    ASSERT_LT(Of(bbox_right), V(belt, bbox_right)) << "the lunge went past the belt" << Where();

    // Off with the piggyback button: the Vorido stays on the belt.
    Down(kPiggyback);
    G().Frames(1);
    Up(kPiggyback);
    G().Frames(1);
    ASSERT_EQ(Of(state_MOUNT_ID), -4) << "the piggyback button did not get off" << Where();
    ASSERT_TRUE(Exists(a::oVorido)) << "no Vorido was left behind";
    const Val vorido = First(a::oVorido);
    ASSERT_GE(V(vorido, bbox_right), V(belt, bbox_left)) << "the Vorido was not left on the belt";
    for (int n = 0; n < 10; ++n) {
        const double from = V(vorido, x);
        G().Frames(1);
        ASSERT_NEAR(V(vorido, x) - from, V(belt, scrollSpeed), 1e-6) << "frame " << n << " at " << V(vorido, x);
    }
    ASSERT_TRUE(Until([&] { return V(vorido, bbox_left) > V(belt, bbox_right); }, 120))
        << "the belt never carried the Vorido off, at " << V(vorido, x);
    const double rest = V(vorido, x);
    G().Frames(20);
    EXPECT_EQ(V(vorido, x), rest) << "the Vorido went on past the belt";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 44's bonus room, on foot: walked back from the start onto the
// mirrored belt behind it and let go, the walker is carried to the left up
// to the room's wall at the belt's end. There the belt moves it no further,
// though it still stands on the belt and takes its push.
TEST_F(BeltsAndPrompts, TheBeltBehindTheStartCarriesTheWalkerIntoTheWallAndHoldsItThere) {
    EnterAfreshOnFoot(a::s44b1);
    if (HasFatalFailure()) return;
    Val belt(-4.0);
    for (const Val& each : All(a::oConveyor)) {
        if (V(each, object_Direction) < 0) belt = each;
    }
    ASSERT_GE(ToReal(belt), 0) << "no belt carries to the left";
    ASSERT_GT(Of(bbox_left), V(belt, bbox_right)) << "the walker does not start ahead of the belt" << Where();
    Down(kLeft);
    const bool on = Until([&] { return Of(isConveyor) != 0; }, 120);
    Up(kLeft);
    ASSERT_TRUE(on) << "the walk back never came onto the belt" << Where();
    EXPECT_EQ(Of(isConveyor), -V(belt, scrollSpeed)) << "the belt's velocity is not the walker's";

    // Up to the wall at the belt's end, and held there while it stands on it.
    double held = Of(x);
    ASSERT_TRUE(Until([&] {
        const bool still = Of(x) == held && Of(speed_H) == 0;
        held = Of(x);
        return still;
    }, 120)) << "the walker never came to rest" << Where();
    EXPECT_LT(Of(bbox_left), V(belt, bbox_left) + V(belt, scrollSpeed)) << "it rests short of the wall" << Where();
    for (int n = 0; n < 20; ++n) {
        G().Frames(1);
        ASSERT_EQ(Of(x), held) << "frame " << n << " at the wall" << Where();
        ASSERT_EQ(Of(isConveyor), -V(belt, scrollSpeed)) << "frame " << n << ": the belt let go of the walker";
    }
    // The wall's face is the belt's left end.
    EXPECT_GE(Of(bbox_left), V(belt, bbox_left)) << "the belt carried the walker into the wall" << Where();
    EXPECT_LE(Of(bbox_left), V(belt, bbox_right)) << "the walker is off the belt" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
