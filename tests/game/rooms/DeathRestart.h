// What the tests of a player's death in a stage share: the player under
// control, the draw events switched on from the hit on (as they run on
// every frame of the running game: the death's wipe, heart and HUD draw
// through the restart), and the death's course once it has led out of the
// room: the room started again through the empty room, and the players back
// in it, controlled and alive, with no runtime error on the way.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "runner/code/Code_Error.h"
#include "runner/run/MainLoop.h"
#include "tests/game/rooms/KeyPlay.h"

namespace gametest {

// Frames the players take to drop onto the floor, the death to lead out of
// the room, and the restarted room to take them back.
constexpr int kDeathSettleFrames = 60;
constexpr int kDeathFrames = 600;
constexpr int kReplayFrames = 120;

class DeathRestart : public OneGamePlay {
protected:
    std::string Errors() { return G().Errors(m_errors); }
    // Starts in the room afresh and lets the players settle for so many
    // frames; no runtime error on the way.
    void EnterToDie(int32_t room, int settle) {
        ASSERT_TRUE(G().EnterAfresh(room));
        G().Frames(settle);
        ASSERT_EQ(G().Room(), room);
        ASSERT_EQ(Errors(), "") << "before the death";
    }
    // The death, under way in room, leads out of it, and the room starts
    // again with a player under control and alive.
    void TheRoomStartsAgain(int32_t room) {
        ASSERT_TRUE(Until([&] { return G().Room() != room; }, kDeathFrames)) << "the death never led out";
        ASSERT_TRUE(InRoom(room, kDeathFrames)) << "the room did not start again, in room " << G().Room() << Errors();
        G().Frames(kReplayFrames);
        ASSERT_EQ(G().Room(), room);
        const kwl::Val player = Controlled();
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, player))) << "no player under control after the restart";
        EXPECT_FALSE(IsTrue(F().Of(player)[isDead]));
        EXPECT_EQ(Errors(), "");
    }
};

}  // namespace gametest
