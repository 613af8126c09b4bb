// The steps the playing cases of two players roaming free share: the two
// players, where one stands, and a walk of one on its own keys.
#pragma once

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace gametest {

class PairWalk : public OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    kwl::Val One() { return First(game::assets::kPlayerOne); }
    kwl::Val Two() { return First(game::assets::kPlayerTwo); }
    bool OnGround(const kwl::Val& who) { return IsTrue(F().Of(who)[onGround]); }
    std::string At(const kwl::Val& who) {
        return std::to_string(V(who, bbox_left)) + ".." + std::to_string(V(who, bbox_right)) + "," +
               std::to_string(V(who, bbox_bottom)) + " state " + std::to_string(V(who, baseState));
    }
    // From stage one with the turtle, the two players switched on to roam
    // free and the stage entered by the game's room change, both settled
    // there; a fatal failure ends the case.
    void BothRoamingIn(int32_t stage) {
        IntoStageOneWithTheTurtle();
        if (HasFatalFailure()) return;
        ASSERT_EQ(TwoPlayersSwitchedOn(), "") << Where();
        ASSERT_TRUE(Settled()) << Where();
        ASSERT_TRUE(G().Enter(stage)) << Where();
        G().Frames(60);
        ASSERT_TRUE(Settled()) << Where();
    }
    // The player walked right on its own keys, jumping what stops it, until
    // its x reaches to, standing; within the frames given.
    bool WalkOnTo(const kwl::Val& who, int right, int jump, double to, int frames) {
        return WalkRightJumping(who, right, jump, [&](bool jumping) {
            if (V(who, x) >= to) IO_OnKeyUp(right, 0);
            return !jumping && V(who, x) >= to && OnGround(who);
        }, frames);
    }
};

}  // namespace gametest
