// The stage 40 second bonus room's locodile, played by key presses: the
// room's places, the walk up to the floor's edge past the minchi, and the
// step off the edge onto the locodile, shared by the programs that ride and
// push it.
#pragma once

#include <algorithm>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace locodile_play {

namespace a = game::assets;
using kwl::Val;

constexpr int kRight = 39, kJump = 32, kPiggyback = 88;
// Where the dry floor ends and the open pool begins, and where the far
// floor begins again past it.
constexpr double kFloorEdge = 448, kFarBank = 552;
// One turn of the tide in this room, in frames (2 pi / (0.011 x 10)).
constexpr int kTideTurn = 57;

class LocodileRide : public gametest::StagePlay {
protected:
    // Every case plays with the turtle joined, so that a rider can take it
    // up whatever case ran first.
    void SetUp() override {
        StagePlay::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Party(), "");
    }
    void TearDown() override {
        for (int key : {kRight, kJump, kPiggyback}) Up(key);
        StagePlay::TearDown();
    }
    // From the floor's edge, with the tide low and turning to rise, a step
    // off the edge until the player's box is wholly over the locodile, then
    // the keys let go: the player drops onto the locodile below and stands
    // on it.
    void OntoTheLocodile(const Val& locodile) {
        ASSERT_TRUE(Until([&] { return V(locodile, speed_V) < 0 && V(locodile, y) > 675; }, 2 * kTideTurn))
            << "the tide never turned at its lowest" << Where(locodile);
        Down(kRight);
        Until([&] { return Of(bbox_left) >= V(locodile, bbox_left); }, 30);
        Up(kRight);
        const bool landed = Until([&] { return Rides(locodile) && OnGround(); }, 40);
        ASSERT_TRUE(landed) << "walking off the edge did not land the player on the locodile" << Where(locodile);
    }
    double Counter() { return ToReal(F().global[g::frameCount_WithoutPauses]); }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    bool Rides(const Val& platform) { return Eq(F().Of(P())[onMovingPlatform], platform); }
    std::string Where(const Val& locodile) {
        return PlayAt(m_errors) + ", the locodile at " + std::to_string(V(locodile, x)) + "," + std::to_string(V(locodile, y));
    }
    // Into the room on foot, up to the minchi, hopping until a landing on it
    // beats it, then on to the floor's edge, where the player stops.
    void ToTheEdge() {
        EnterAfreshOnFoot(a::s40b2);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Exists(a::oLocodile)) << "the room holds no locodile";
        const bool beaten = HopUntilBeaten(First(a::oMinchi), 600);
        ASSERT_TRUE(beaten) << "the jump never beat the minchi" << PlayAt(m_errors);
        const bool there = Until([&] {
            Of(bbox_right) < kFloorEdge - 2 ? Down(kRight) : Up(kRight);
            return Of(bbox_right) >= kFloorEdge - 2 && Of(speed_H) == 0 && OnGround();
        }, 300);
        Up(kRight);
        ASSERT_TRUE(there) << "the player never stood at the floor's edge" << PlayAt(m_errors);
    }
};

}  // namespace locodile_play
