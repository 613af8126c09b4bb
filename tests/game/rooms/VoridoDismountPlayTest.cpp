// The Vorido ridden in stage 38b2's pool by key presses and got off there:
// knocked off by the saw at the pool's far end, the rider stays in the pool
// and swims, and the room plays on with no runtime error.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kRightKey = 39, kJumpKey = 32;

class VoridoDismount : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kRightKey, kJumpKey}) Up(key);
        StagePlay::TearDown();
    }
    std::string Where() { return PlayAt(m_errors); }
    // The pool's Vorido ridden, and the rider taking input again.
    void RideThePoolsVorido() {
        StagePlay::RideThePoolsVorido();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Until([&] { return TakesInput(); }, 120)) << Where();
    }
};

// Swum right into the saw at the pool's far end, jump tapped on the way
// (each tap pets the Vorido), the rider is knocked off the Vorido resting
// on the pool's bottom. It drops no further than the floor there: it stays
// in the pool and swims, and the room plays on.
TEST_F(VoridoDismount, KnockedOffByThePoolsSawTheRiderStaysInThePoolAndSwims) {
    RideThePoolsVorido();
    if (HasFatalFailure()) return;
    int frame = 0;
    Down(kRightKey);
    const bool off = Until([&] {
        if (++frame % 20 == 0) Down(kJumpKey);
        if (frame % 20 == 2) Up(kJumpKey);
        return Of(state_MOUNT_ID) == -4;
    }, 300);
    Up(kRightKey);
    Up(kJumpKey);
    ASSERT_TRUE(off) << "the rider was never knocked off" << Where();
    ASSERT_GT(Of(x), V(First(a::oHazard_BigSaw), bbox_left) - 40) << "the rider got off short of the saw" << Where();
    double lowest = Of(bbox_bottom);
    const bool swims = Until([&] {
        lowest = std::max(lowest, Of(bbox_bottom));
        return Of(baseState) == 34 && TakesInput();
    }, 120);
    ASSERT_TRUE(swims) << "the knocked-off rider does not swim" << Where();
    // The pool's bottom row lies on the floor.
    const double floor = V(F().Of(P())[state_SWIM_ID], bbox_bottom);
    for (int n = 0; n < 90 && G().Room() == a::s38b2; ++n) {
        G().Frames(1);
        if (G().Room() == a::s38b2) lowest = std::max(lowest, Of(bbox_bottom));
    }
    ASSERT_EQ(G().Room(), a::s38b2) << "the room started again after the knock-off" << G().Errors(m_errors);
    EXPECT_LE(lowest, floor + 1) << "the rider sank into the pool's floor" << Where();
    EXPECT_EQ(Of(state_MOUNT_ID), -4);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
