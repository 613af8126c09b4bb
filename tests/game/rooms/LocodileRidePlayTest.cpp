// The locodile in stage 40's second bonus room, played by key presses: it
// is a floating platform, so a player who beats the minchi and hops at it
// lands on it, becomes its rider, and is carried with it as the tide moves
// it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kRight = 39, kJump = 32;

class LocodileRide : public gametest::StagePlay {
protected:
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    bool Rides(const Val& platform) { return Eq(F().Of(P())[onMovingPlatform], platform); }
    std::string Where(const Val& locodile) {
        return PlayAt(m_errors) + ", the locodile at " + std::to_string(V(locodile, x)) + "," + std::to_string(V(locodile, y));
    }
};

// Past the minchi, beaten by a jump onto it, the player hops at the
// locodile until one landing puts the player on it: the player's platform
// is then the locodile. Carried by it, the rider goes down with it as the
// tide lowers it, at its pace, until the sinking locodile leaves the rider
// behind.
TEST_F(LocodileRide, APlayerLandsOnTheLocodileAndTheTideCarriesTheRider) {
    EnterAfreshOnFoot(a::s40b2);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oLocodile)) << "the room holds no locodile";
    const Val locodile = First(a::oLocodile), minchi = First(a::oMinchi);

    const bool beaten = Until([&] {
        if (!Alive(minchi)) return true;
        Of(bbox_right) < V(minchi, bbox_left) + 4 ? Down(kRight) : Up(kRight);
        if (OnGround()) {
            Up(kJump);
            G().Frames(1);
            Down(kJump);
        }
        return false;
    }, 600);
    Up(kRight);
    Up(kJump);
    ASSERT_TRUE(beaten) << "the jump never beat the minchi" << Where(locodile);

    EXPECT_FALSE(Rides(locodile));
    const bool landed = Until([&] {
        const bool over = Of(x) > V(locodile, bbox_left) - 24;
        over ? Up(kRight) : Down(kRight);
        if (over && OnGround()) {
            Up(kJump);
            G().Frames(1);
            Down(kJump);
        }
        return Rides(locodile);
    }, 900);
    Up(kRight);
    Up(kJump);
    ASSERT_TRUE(landed) << "no landing put the player on the locodile" << Where(locodile);

    // Carried: while the player rides it, each frame the locodile goes down
    // the rider goes down too.
    int carried = 0;
    double fell = 0;
    for (int k = 0; k < 60 && Rides(locodile); ++k) {
        const double rider = Of(y), floater = V(locodile, y);
        G().Frames(1);
        if (!Rides(locodile)) break;
        if (V(locodile, y) > floater) {
            EXPECT_GT(Of(y), rider) << "the locodile went down without its rider" << Where(locodile);
            ++carried;
            fell += Of(y) - rider;
        }
    }
    EXPECT_GE(carried, 3) << "the tide did not carry the rider" << Where(locodile);
    EXPECT_GT(fell, 2);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
