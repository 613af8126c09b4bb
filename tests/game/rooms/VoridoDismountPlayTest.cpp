// The Vorido ridden in stage 38b2's pool by key presses and got off there:
// knocked off by the saw at the pool's far end, the rider stays in the pool
// and swims, and the room plays on with no runtime error; got off in the
// middle of a charge, the charge's looping sound stops with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kRightKey = 39, kJumpKey = 32, kPiggybackKey = 88, kTagTeamKey = 67;

class VoridoDismount : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kRightKey, kJumpKey, kPiggybackKey, kTagTeamKey}) Up(key);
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

// Ridden in the pool, the tag-team button held charges the Vorido until its
// charge loop sounds, the rider's second action sound. The piggyback button
// pressed with the charge still held gets the rider off, and getting off
// stops the rider's action sounds: the loop, which the mount's charge no
// longer tends once the rider is on foot, stops, and the rider holds no
// second action sound.
TEST_F(VoridoDismount, GotOffInTheMiddleOfAChargeTheChargesLoopStops) {
    RideThePoolsVorido();
    if (HasFatalFailure()) return;
    Down(kTagTeamKey);
    ASSERT_TRUE(Until([&] { return Of(substate_COYOTETIME) > 0; }, 10)) << "the held button did not charge" << Where();
    // The starting sound plays out in wall time, which the frames may
    // outrun: a frame every few milliseconds until the loop sounds.
    bool looped = false;
    for (int n = 0; n < 400 && !looped; ++n) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        G().Frames(1);
        looped = gametest::Sounding(a::kSoundChargeLoop);
    }
    ASSERT_TRUE(looped) << "the held charge did not loop its sound" << Where();
    ASSERT_NE(Of(sfx_Action2), -1) << "the loop is not the rider's second action sound";
    Down(kPiggybackKey);
    const bool off = Until([&] { return Of(state_MOUNT_ID) == -4; }, 30);
    Up(kPiggybackKey);
    ASSERT_TRUE(off) << "the piggyback button did not get the rider off" << Where();
    EXPECT_EQ(Of(sfx_Action2), -1) << "the rider on foot still holds the charge's sound";
    G().Frames(2);
    EXPECT_FALSE(gametest::Sounding(a::kSoundChargeLoop)) << "the charge's loop sounds on after getting off";
    Up(kTagTeamKey);
    G().Frames(30);
    EXPECT_FALSE(gametest::Sounding(a::kSoundChargeLoop)) << "the charge's loop sounds on after getting off";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
