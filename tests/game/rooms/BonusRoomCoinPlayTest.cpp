// Stage 25's first and second bonus rooms entered as a player comes to them:
// each holds its moon coin back while the enemy it watches is in the room
// (any enemy in the first room, the ice walker in the second), which walks
// the floor ahead of the players' start.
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

class BonusRoomCoinPlay : public gametest::StagePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    bool Exists(int32_t object) { return IsTrue(F().Call(fn::instance_exists, Obj(object))); }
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

}  // namespace
