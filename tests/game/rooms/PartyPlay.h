// A playing test on the one game with both characters in the party, played
// by the keyboard: the character in control, a stage entered afresh, the
// character wanted put in the lead and the partner taken on its back.
#pragma once

#include <string>

#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace gametest {

class PartyPlay : public OneGamePlay {
protected:
    static constexpr int kLeftKey = 37, kUpKey = 38, kRightKey = 39, kDownKey = 40;
    static constexpr int kJumpKey = 32, kAttackKey = 90, kTagTeamKey = 67, kPiggybackKey = 88;
    // The base state of a character carrying its partner, and the frames a
    // lead change or a carry may take.
    static constexpr double kCarryingState = 26;
    static constexpr int kSettleFrames = 90;

    void SetUp() override {
        OneGamePlay::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Party(), "");
    }
    void TearDown() override {
        for (int key : {kLeftKey, kUpKey, kRightKey, kDownKey, kJumpKey, kAttackKey, kTagTeamKey, kPiggybackKey}) {
            IO_OnKeyUp(key, 0);
        }
        OneGamePlay::TearDown();
    }
    kwl::Val P() { return Controlled(); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    bool Grounded() { return IsTrue(F().Of(P())[onGround]); }
    // Starts the room afresh and lets its players drop onto the floor.
    void EnterStage(int32_t room) {
        ASSERT_EQ(EnteredAfresh(room), "");
        G().Frames(60);
        ASSERT_EQ(G().Room(), room);
    }
    // The character wanted (the turtle or not) leads, tagged in if it did
    // not, standing and taking input. Empty when so.
    std::string Leads(bool turtle) {
        if (IsTrue(F().Of(P())[isTurtle]) != turtle) Press(kTagTeamKey);
        if (IsTrue(F().Of(P())[isTurtle]) != turtle) return "the tag team did not bring the other in";
        const bool ready = Until([&] {
            return TakesInput() && Grounded() && Of(state) == 0 && !IsTrue(F().Of(P())[isPaused]);
        }, kSettleFrames);
        return ready ? "" : "the leader never stood ready";
    }
    // The partner taken on the leader's back, the carry settled. Empty when
    // so.
    std::string OnTheBack() {
        Press(kPiggybackKey);
        const bool carried = Until([&] {
            return Of(baseState) == kCarryingState && !IsTrue(F().Of(P())[animation_Piggyback]) &&
                   Of(buffer_PiggybackAttack) == 0;
        }, kSettleFrames);
        return carried ? "" : "the partner was not taken up";
    }
};

}  // namespace gametest
