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
    // off the edge, the arrow held only while the slide after it would stop
    // the player's box short of the locodile's left: the player drops onto
    // the locodile below, its box wholly over it, and stands on it.
    void OntoTheLocodile(const Val& locodile) {
        ASSERT_TRUE(Until([&] { return V(locodile, speed_V) < 0 && V(locodile, y) > 675; }, 2 * kTideTurn))
            << "the tide never turned at its lowest" << Where(locodile);
        const bool landed = Until([&] {
            Of(bbox_left) + Slide() < V(locodile, bbox_left) ? Down(kRight) : Up(kRight);
            return Rides(locodile) && OnGround();
        }, 70);
        Up(kRight);
        ASSERT_TRUE(landed) << "walking off the edge did not land the player on the locodile" << Where(locodile);
    }
    // How far a walker going right slides on once the arrow is let go: the
    // speed drops to the walk's 1.45 at once, then loses 0.08 a frame.
    double Slide() {
        const double speed = std::clamp(Of(speed_H), 0.0, 1.45);
        return speed * speed / 0.16 + speed / 2;
    }
    double Counter() { return ToReal(F().global[g::frameCount_WithoutPauses]); }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    bool Rides(const Val& platform) { return Eq(F().Of(P())[onMovingPlatform], platform); }
    std::string Where(const Val& locodile) {
        return PlayAt(m_errors) + ", the locodile at " + std::to_string(V(locodile, x)) + "," + std::to_string(V(locodile, y));
    }
    // Into the room on foot, up to the minchi, hopping until a landing on it
    // beats it, then on to the floor's edge, where the player stops with its
    // box wholly on the floor: the arrow is let go once the slide that
    // follows (the speed lost 0.08 a frame) would carry the box's front to
    // within 2 px of the edge, and pressed again while it would stop short.
    // A box standing out over the pool would meet the locodile whenever the
    // tide lifts it to the floor's top, and the player would ride it.
    void ToTheEdge() {
        EnterAfreshOnFoot(a::s40b2);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Exists(a::oLocodile)) << "the room holds no locodile";
        const bool beaten = HopUntilBeaten(First(a::oMinchi), 600);
        ASSERT_TRUE(beaten) << "the jump never beat the minchi" << PlayAt(m_errors);
        const bool there = Until([&] {
            Of(bbox_right) + Slide() < kFloorEdge - 2 ? Down(kRight) : Up(kRight);
            return Of(bbox_right) >= kFloorEdge - 2 && Of(speed_H) == 0 && OnGround();
        }, 300);
        Up(kRight);
        ASSERT_TRUE(there) << "the player never stood at the floor's edge" << PlayAt(m_errors);
        ASSERT_LE(Of(bbox_right), kFloorEdge) << "the player stands out over the pool" << PlayAt(m_errors);
    }
};

}  // namespace locodile_play
