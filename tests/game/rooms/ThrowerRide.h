// The rider still marked as the thrower, brought about by key presses: the
// Ziv ridden from stage 16's statue into stage 38, fired over the
// salamancers by the cannon at the start, the rider hopping off, throwing
// the turtle and getting back on. Shared by the playing cases that go on
// from there, and by the party cases that take the turtle up and throw it.
#pragma once

#include <cmath>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace gametest {

class ThrowerRidePlay : public StagePlay {
protected:
    // The default controls: the arrows, Space to jump, Z to attack (the
    // tongue while riding the Ziv, a throw while carrying), X to hop off a
    // mount or take the partner up.
    static constexpr int kLeft = 37, kRight = 39, kJump = 32, kAttack = 90, kPiggyback = 88;
    static constexpr int kWalkFrames = 600, kMoveFrames = 120;
    // Base states: seated in a cannon, fired from one, carrying the partner;
    // the thrown partner's state.
    static constexpr double kInCannon = 7, kFired = 8, kCarrying = 26, kThrown = 31;

    void SetUp() override {
        StagePlay::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Party(), "");
    }
    void TearDown() override {
        for (int key : {kLeft, kRight, kJump, kAttack, kPiggyback}) IO_OnKeyUp(key, 0);
        StagePlay::TearDown();
    }
    kwl::Val Partner() { return F().Of(P())[otherPlayer]; }
    // X held until the player carries the partner, and a moment on.
    bool TakeUpThePartner() {
        Down(kPiggyback);
        const bool carrying = Until([&] { return Of(baseState) == kCarrying; }, kMoveFrames);
        G().Frames(30);
        Up(kPiggyback);
        return carrying;
    }
    // How far the player's box lies right of the instance's box, centre to
    // centre.
    double Off(const kwl::Val& inst) {
        return (Of(bbox_left) + Of(bbox_right) - V(inst, bbox_left) - V(inst, bbox_right)) / 2;
    }
    // The Ziv ridden from stage 16 into stage 38, walked into the cannon at
    // the start and fired over the salamancers; ridden on to stopX, where the
    // rider hops off with the arrow held a moment (and so faces that way),
    // takes the turtle up, throws it and walks back onto the Ziv. Empty when
    // it rides again, still marked as the thrower, else the step that did
    // not come.
    std::string RideOnAsTheThrower(double stopX, int hopArrow) {
        EnterAfreshOnFoot(game::assets::s16);
        if (HasFatalFailure()) return "stage 16 not entered";
        const std::string ride = RideTheStatuesHue();
        if (!ride.empty()) return ride;
        EnterAfresh(game::assets::s38);
        if (HasFatalFailure()) return "stage 38 not entered";
        if (Of(state_MOUNT_ID) != game::assets::kZiv) return "the Ziv did not come along";
        if (!Until([&] { return OnGround() && TakesInput(); }, kMoveFrames)) return "the rider never stood";
        Down(kRight);
        const bool seated = Until([&] { return Of(baseState) == kInCannon; }, kWalkFrames);
        Up(kRight);
        if (!seated) return "the walk never came into the first cannon";
        G().Frames(20);
        Press(kJump);
        if (!Until([&] { return Of(baseState) == kFired; }, kMoveFrames)) return "the jump did not fire the cannon";
        if (!Until([&] { return OnGround(); }, 300)) return "the flight never landed";
        Down(kRight);
        const bool there = Until([&] { return Of(x) >= stopX; }, kWalkFrames);
        Up(kRight);
        if (!there || !Until([&] { return Of(speed_H) == 0 && OnGround(); }, kMoveFrames)) return "no stop at " + std::to_string(stopX);
        Down(hopArrow);
        Press(kPiggyback);
        G().Frames(8);
        Up(hopArrow);
        if (Of(state_MOUNT_ID) != -4) return "X did not take the rider off";
        if (!Until([&] { return OnGround() && TakesInput(); }, kMoveFrames)) return "the hop never landed";
        G().Frames(10);
        if (!TakeUpThePartner()) return "the turtle was not taken up";
        Press(kAttack);
        if (!Until([&] { return Of(substate_THROW_PLAYER) == 1; }, kMoveFrames)) return "no throw";
        G().Frames(30);
        if (!Exists(game::assets::kZiv)) return "no Ziv stands loose";
        const kwl::Val ziv = First(game::assets::kZiv);
        Down(Off(ziv) > 0 ? kLeft : kRight);
        const bool over = Until([&] { return std::abs(Off(ziv)) < 10; }, kWalkFrames);
        Up(kLeft);
        Up(kRight);
        if (!over || !Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) return "the walk never came over the Ziv";
        Down(kJump);
        const bool mounted = Until([&] { return Of(state_MOUNT_ID) == game::assets::kZiv; }, kMoveFrames);
        Up(kJump);
        if (!mounted) return "the jump never landed on the Ziv";
        if (!Until([&] { return OnGround(); }, kMoveFrames)) return "the rider never landed";
        return Of(substate_THROW_PLAYER) == 1 ? "" : "the rider is no longer marked as the thrower";
    }
    std::string Where() {
        return " at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + G().Errors(m_errors);
    }
};

}  // namespace gametest
