// The tag team's rarer rows, played by key presses with the first stage's
// turtle brought into the party once per program: the trade's approach with
// the Hasty setting on (the tagger is at the front at once) and out of the
// water (half the way at once), against the plain one; and the tag-team
// trigger touched by a duck that has just thrown the turtle, which tags
// nobody; and a leader taking up its partner in the hub lamp's region, which
// the region takes only once the take-up is over.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The default controls.
constexpr int kLeft = 37, kRight = 39, kJump = 32;
constexpr int kAttack = 90;     // Z
constexpr int kTagTeam = 67;    // C
constexpr int kPiggyback = 88;  // X
// The Hasty switch: its options page and its row.
constexpr int kGameplayPageRow = 190, kHastyRow = 193;
// The swimming and the carrying base states.
constexpr double kSwimming = 34, kCarrying = 26;
constexpr int kWalkFrames = 300, kMoveFrames = 90;

class TagTeamRows : public gametest::OneGamePlay {
protected:
    void SetUp() override {
        OneGamePlay::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Party(), "");
    }
    void TearDown() override {
        for (int key : {kAttack, kTagTeam, kPiggyback, kRight}) IO_OnKeyUp(key, 0);
        // The game is the program's: a case that failed with Hasty on
        // switches it off again, as a player would.
        if (IsTrue(F().global[g::option_Gameplay_Hasty])) EXPECT_EQ(OptionChosenByKeys(kGameplayPageRow, kHastyRow), "");
        OneGamePlay::TearDown();
    }
    Val P() { return Controlled(); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    bool Grounded() { return IsTrue(F().Of(P())[onGround]); }
    // The room entered afresh with the players on foot, by the title and
    // the first map, the first player standing and taking input.
    void EnterStage(int32_t room) {
        ASSERT_EQ(EnteredFromTheTitle(room), "") << Where();
        G().Frames(60);
        ASSERT_EQ(G().Room(), room);
        ASSERT_TRUE(Until([&] { return TakesInput() && Grounded(); }, kMoveFrames)) << Where();
    }
    // The duck leads, tagged in if it did not, standing ready. Empty when so.
    std::string DuckLeads() {
        if (IsTrue(F().Of(P())[isTurtle])) Press(kTagTeam);
        if (IsTrue(F().Of(P())[isTurtle])) return "the tag team did not bring the duck in";
        const bool ready = Until([&] {
            return TakesInput() && Grounded() && Of(state) == 0 && !IsTrue(F().Of(P())[isAnimating]);
        }, kMoveFrames);
        return ready ? "" : "the duck never stood ready";
    }
    std::string Where() {
        return " at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + G().Errors(m_errors);
    }
};

}  // namespace

// A tag team pressed standing, with the Hasty setting on, and swimming in
// stage 38b2's pool: the two swap to the animation's anchors, the tagger at
// the back, and its approach to the front takes a share of the way in the
// first frame: the plain approach a twenty-second, the hasty one all of it,
// the one out of the water half (and a sixtieth more, as the pass that
// follows in the same frame moves it on). Hasty or out of the water, the
// trade skips its wait and lasts 16 frames less.
TEST_F(TagTeamRows, TheTradesApproachIsWholeWhenHastyAndHalfOutOfTheWater) {
    struct Row {
        const char* what;
        bool hasty, water;
        double share;
        int shorter;
    };
    constexpr double kPlainShare = 0.04545, kWaterShare = 0.5 + 1.0 / 60;
    int plainFrames = -1;
    for (const Row& row : {Row{"plain", false, false, kPlainShare, 0}, Row{"hasty", true, false, 1, 16},
                           Row{"from the water", false, true, kWaterShare, 16}}) {
        SCOPED_TRACE(row.what);
        EnterStage(row.water ? a::s38b2 : a::s33);
        if (HasFatalFailure()) return;
        ASSERT_EQ(DuckLeads(), "") << Where();
        if (row.hasty) {
            ASSERT_EQ(OptionChosenByKeys(kGameplayPageRow, kHastyRow), "") << Where();
            ASSERT_TRUE(IsTrue(F().global[g::option_Gameplay_Hasty])) << "the switch did not turn Hasty on";
        }
        if (row.water) {
            IO_OnKeyDown(kRight, 0, false);
            const bool waded = Until([&] { return Of(baseState) == kSwimming; }, kWalkFrames);
            IO_OnKeyUp(kRight, 0);
            ASSERT_TRUE(waded) << "the walk never waded into the pool" << Where();
            G().Frames(20);
            ASSERT_EQ(Of(baseState), kSwimming) << Where();
        }
        const Val tagger = P();
        IO_OnKeyDown(kTagTeam, 0, false);
        G().Frames(1);
        IO_OnKeyUp(kTagTeam, 0);
        ASSERT_TRUE(IsTrue(F().Of(tagger)[animation_TagTeam])) << "no tag team" << Where();
        const double back = V(tagger, animation_Companion_X), front = V(tagger, animation_Player_X);
        ASSERT_GT(std::abs(front - back), 8) << "the pair stood together" << Where();
        EXPECT_NEAR((V(tagger, x) - back) / (front - back), row.share, 0.01) << Where();
        int frames = 1;
        while (IsTrue(F().Of(tagger)[animation_TagTeam]) && frames < kMoveFrames) {
            G().Frames(1);
            ++frames;
        }
        ASSERT_LT(frames, kMoveFrames) << "the tag never ended" << Where();
        EXPECT_NEAR(V(tagger, x), front, 1) << "the tagger did not end at the front" << Where();
        if (plainFrames < 0) plainFrames = frames;
        EXPECT_EQ(plainFrames - frames, row.shorter) << Where();
        if (row.hasty) {
            ASSERT_EQ(OptionChosenByKeys(kGameplayPageRow, kHastyRow), "") << Where();
            ASSERT_FALSE(IsTrue(F().global[g::option_Gameplay_Hasty])) << "the switch did not turn Hasty off";
        }
        G().Frames(30);
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The interactions room's tag-team trigger, ahead of the start, sends the
// players into a jump and has a leader with a companion tag. A duck that has
// just thrown the turtle (its throw still marked) and runs into it jumps but
// tags nobody: no tag plays, and the duck still leads. Without the throw the
// same run tags the turtle in.
TEST_F(TagTeamRows, TheTagTeamTriggerTouchedRightAfterAThrowTagsNobody) {
    for (const bool throws : {true, false}) {
        SCOPED_TRACE(throws ? "after a throw" : "no throw");
        EnterStage(a::xTest_Interactions);
        if (HasFatalFailure()) return;
        ASSERT_EQ(DuckLeads(), "") << Where();
        ASSERT_TRUE(Exists(a::oTagTeam)) << "the room holds no tag-team trigger";
        const Val duck = P();
        if (throws) {
            IO_OnKeyDown(kPiggyback, 0, false);
            const bool carrying =
                Until([&] { return Of(baseState) == kCarrying && !IsTrue(F().Of(duck)[animation_Piggyback]); }, kMoveFrames);
            IO_OnKeyUp(kPiggyback, 0);
            ASSERT_TRUE(carrying) << "the duck never took the turtle up" << Where();
            IO_OnKeyDown(kAttack, 0, false);
            const bool thrown = Until([&] { return V(duck, substate_THROW_PLAYER) != 0; }, kMoveFrames);
            IO_OnKeyUp(kAttack, 0);
            ASSERT_TRUE(thrown) << "the attack did not throw the turtle" << Where();
        }
        IO_OnKeyDown(kRight, 0, false);
        bool markedAtTheTouch = false;
        const bool fired = Until([&] {
            markedAtTheTouch = V(duck, substate_THROW_PLAYER) != 0;
            return !Exists(a::oTagTeam);
        }, kWalkFrames);
        IO_OnKeyUp(kRight, 0);
        ASSERT_TRUE(fired) << "the run never fired the trigger" << Where();
        ASSERT_EQ(markedAtTheTouch, throws) << Where();
        bool tagged = false;
        for (int k = 0; k < 10; ++k) {
            G().Frames(1);
            tagged = tagged || IsTrue(F().Of(duck)[animation_TagTeam]);
        }
        EXPECT_EQ(tagged, !throws) << "the tag after the trigger" << Where();
        ASSERT_TRUE(Until([&] { return !IsTrue(F().Of(duck)[animation_TagTeam]); }, kMoveFrames)) << Where();
        EXPECT_EQ(IsTrue(F().Of(P())[isTurtle]), !throws) << "who leads after the trigger" << Where();
        G().Frames(60);
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The hub's lamp rests at the near end of its path. The leader walking into
// the far end's region takes up its partner (X) in the very step that carries
// it in: while the take-up plays the leader may use nothing, so the region
// does not take it and the lamp stays at rest; once the take-up is over, the
// leader still standing in the region sends the lamp off.
TEST_F(TagTeamRows, ALeaderTakingUpItsPartnerInTheHubLampsRegionSendsTheLampOnlyAfter) {
    constexpr double kFarEnd = 485, kNearEnd = 85;
    constexpr double kInside = 0.5;  // px past the region's edge the step lands the leader
    EnterStage(a::m0);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oVaduv)) << "the hub holds no lamp";
    const Val lamp = First(a::oVaduv);
    Val region(-4.0);
    for (const Val& each : All(a::oMothHut_Region)) {
        if (V(each, flyPointX) == kFarEnd) region = each;
    }
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, region))) << "the hub holds no region at the far end";
    ASSERT_EQ(V(lamp, flyPointX_Start), kNearEnd);
    const double edge = V(region, bbox_left);
    // From a stop short of the region, a walk right; the take-up pressed on
    // the frame whose step lands the leader inside. Each try that missed
    // that frame walks back and starts a little further on, by taps.
    bool pressed = false;
    for (int attempt = 0; attempt < 10 && !pressed; ++attempt) {
        IO_OnKeyDown(kLeft, 0, false);
        // Back far enough that the lamp, sent off by a try that missed, is
        // called home by the near end's region.
        ASSERT_TRUE(Until([&] { return Of(x) <= edge - 70 && V(lamp, flyPointX_Start) == kNearEnd; }, kWalkFrames))
            << Where();
        IO_OnKeyUp(kLeft, 0);
        ASSERT_TRUE(Until([&] { return Of(speed_H) == 0 && Grounded(); }, kMoveFrames)) << Where();
        for (int tap = 0; tap <= attempt * 2; ++tap) {
            IO_OnKeyDown(kRight, 0, false);
            G().Frames(1);
            IO_OnKeyUp(kRight, 0);
            G().Frames(3);
        }
        ASSERT_TRUE(Until([&] { return Of(speed_H) == 0 && Grounded(); }, kMoveFrames)) << Where();
        ASSERT_EQ(V(region, isActive), noone) << "the region took the leader before the take-up" << Where();
        IO_OnKeyDown(kRight, 0, false);
        Until([&] {
            const double right = V(P(), bbox_right);
            pressed = right < edge - 0.5 && right + Of(speed_H) >= edge + kInside;
            return pressed || right >= edge - 0.5;
        }, kWalkFrames);
        if (pressed) IO_OnKeyDown(kPiggyback, 0, false);
        G().Frames(1);
        IO_OnKeyUp(kRight, 0);
        IO_OnKeyUp(kPiggyback, 0);
        if (pressed) pressed = IsTrue(F().Of(P())[animation_Piggyback]);
        if (!pressed) G().Frames(30);
    }
    ASSERT_TRUE(pressed) << "no take-up began on the step into the region" << Where();
    const Val leader = P();
    ASSERT_TRUE(Overlaps(leader, region)) << Where();
    int animating = 0;
    while (IsTrue(F().Of(leader)[isAnimating]) && animating < kMoveFrames) {
        EXPECT_TRUE(Overlaps(leader, region)) << "frame " << animating << Where();
        EXPECT_EQ(V(lamp, flyPointX_Start), kNearEnd) << "the region took a leader taking up its partner, frame "
                                                      << animating << Where();
        G().Frames(1);
        ++animating;
    }
    ASSERT_LT(animating, kMoveFrames) << "the take-up never ended" << Where();
    EXPECT_GT(animating, 10);
    ASSERT_TRUE(Until([&] { return V(lamp, flyPointX_Start) == kFarEnd && V(lamp, isActive) == 1; }, 10))
        << "the leader in the region never sent the lamp once the take-up was over" << Where();
    EXPECT_TRUE(Overlaps(leader, region));
    EXPECT_EQ(G().Errors(m_errors), "");
}
