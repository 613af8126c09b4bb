// Stage 25's first and second bonus rooms entered as a player comes to them:
// each holds its moon coin back while the enemy it watches is in the room
// (any enemy in the first room, the ice walker in the second), which walks
// the floor ahead of the players' start. In the second room a taptap walks
// ahead of the ice walker: a jump onto it sets it hopping, a walk into it
// knocks it away into the walker, which it beats, and the coin comes out
// where the room's event stands, for the player to take.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The cases read no pixels: their frames run on the no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// Frames the room is watched for after its first second.
constexpr int kWatchFrames = 120;
// The keys of the default controls.
constexpr int kRight = 39, kJump = 32;
// isActive of a knocked-away taptap.
constexpr double kKnockedAway = 9999;

class BonusRoomCoinPlay : public gametest::StagePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    bool Exists(int32_t object) { return IsTrue(F().Call(fn::instance_exists, Obj(object))); }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    void TearDown() override {
        IO_OnKeyUp(kRight, 0);
        IO_OnKeyUp(kJump, 0);
        StagePlay::TearDown();
    }
};

TEST_F(BonusRoomCoinPlay, TheCoinIsHeldBackWhileTheWatchedEnemyWalksTheRoom) {
    struct Room {
        int32_t room, event, enemy;
    };
    for (const Room& r : {Room{a::s25b1, a::oEvent_s25b1, a::kIceWalkerB}, Room{a::s25b2, a::oEvent_s25b2, a::kIceWalkerA}}) {
        SCOPED_TRACE("room " + std::to_string(r.room));
        EnterAfresh(r.room);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Exists(r.event));
        const Val event = First(r.event);
        for (int n = 0; n < kWatchFrames; ++n) {
            ASSERT_TRUE(Exists(r.enemy)) << "the room holds no enemy in play for its event, frame " << n << Where();
            ASSERT_EQ(V(event, isActive), 1) << "the coin was given out with the enemy there, frame " << n;
            G().Frames(1);
        }
        // The watched enemy walks: it is in play, not a still stand-in.
        const Val enemy = First(r.enemy);
        const double from = V(enemy, x);
        G().Frames(30);
        EXPECT_NE(V(enemy, x), from) << "the enemy does not walk";
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

// Stage 25's second bonus room: the player waits at the start for the taptap
// walking up ahead of the ice walker and jumps as it comes below, which sets
// it hopping; come down behind it, the player walks into it and knocks it
// away ahead. It slides into the ice walker and beats it: the walker is
// gone, the room's event gives the moon coin out at its own place, and the
// player walks on to it and takes it.
TEST_F(BonusRoomCoinPlay, AKnockedTaptapBeatsTheIceWalkerAndTheCoinComesOut) {
    EnterAfresh(a::s25b2);
    if (HasFatalFailure()) return;
    const Val player = First(a::kPlayerOne);
    const Val event = First(a::oEvent_s25b2);
    ASSERT_TRUE(Exists(a::oTaptap) && Exists(a::kIceWalkerA)) << "the room holds no taptap or no ice walker";
    const Val taptap = First(a::oTaptap);
    const Val walker = First(a::kIceWalkerA);
    ASSERT_TRUE(Until([&] { return V(taptap, bbox_left) - V(player, bbox_right) < 20; }, 300))
        << "the taptap never came; it is at " << V(taptap, x) << Where();
    IO_OnKeyDown(kJump, 0, false);
    const bool hopping = Until([&] { return V(taptap, isActive) > 0; }, 90);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(hopping) << "the jump never landed on the taptap" << Where();
    ASSERT_TRUE(Alive(walker));
    EXPECT_EQ(V(event, isActive), 1) << "the coin came out with the ice walker in the room";
    G().Frames(30);
    IO_OnKeyDown(kRight, 0, false);
    const bool knocked = Until([&] { return V(taptap, isActive) == kKnockedAway; }, 120);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(knocked) << "the walk never knocked the taptap away" << Where();
    EXPECT_GT(V(taptap, speed_H), 0) << "the taptap was not knocked ahead";
    ASSERT_TRUE(Until([&] { return !Alive(walker); }, 120)) << "the taptap never beat the ice walker" << Where();
    ASSERT_TRUE(Until([&] { return V(event, isActive) == 0; }, 3)) << "the coin did not come out" << Where();
    ASSERT_TRUE(Exists(a::oMoonCoin));
    const Val coin = First(a::oMoonCoin);
    EXPECT_EQ(V(coin, x), V(event, x));
    EXPECT_EQ(V(coin, y), V(event, y));
    // The player walks on to the coin and takes it.
    IO_OnKeyDown(kRight, 0, false);
    const bool taken = Until([&] { return !Alive(coin) || IsTrue(F().Of(coin)[collected]); }, 600);
    IO_OnKeyUp(kRight, 0);
    EXPECT_TRUE(taken) << "the walk to the coin never took it; the player is at " << V(player, x) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
