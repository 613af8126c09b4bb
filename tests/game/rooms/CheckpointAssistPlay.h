// A playing test on a file with the checkpoint assist switched on and bound
// to V by its settings file: the file resumed on the first map, the room
// entered from there, and a checkpoint made by the key over the player in
// control and taken by a jump steered under its flag.
#pragma once

#include <cstdint>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace gametest {

class CheckpointAssistPlay : public OwnGamePlay {
protected:
    // The key the settings file binds to the checkpoint assist: V.
    static constexpr int kCheckpointKey = 86;
    static constexpr const char* kAssistSettings =
        R"([{"assist_Checkpoint_Create":1,"controls_Checkpoint":"86|-1|-1|-1"}])";

    int Checkpoints() {
        return int(ToReal(F().Call(fn::instance_number, Obj(game::assets::oCheckpoint))));
    }
    // A file played by the first character alone, with the assist's
    // settings, from the first map into the room.
    void AloneInto(int32_t room) {
        const std::string alone = ProgressSave({61}, "0|-1", 1, 61);
        ASSERT_FALSE(alone.empty());
        Start({{"Save1.save", WithEntries(alone, "game_Events", {{0, "2"}})}, {"Settings.config", kAssistSettings}});
        if (HasFatalFailure()) return;
        ASSERT_EQ(IntoTheFirstCard(), "") << PlayAt(m_errors);
        ASSERT_TRUE(InRoom(game::assets::w1, 400)) << "file 0 did not resume on the first map" << PlayAt(m_errors);
        ASSERT_TRUE(Until([&] { return Resting(); }, 240)) << "the token never came to rest" << PlayAt(m_errors);
        ASSERT_TRUE(G().Enter(room));
        G().Frames(60);
    }
    // The key makes a checkpoint over the standing player in control; a
    // jump, steered under the flag on the way up (a floor of ice slides on),
    // takes it, and the checkpoint holds the room's respawn.
    void CheckpointHere(int32_t room) {
        constexpr int kLeftKey = 37, kRightKey = 39, kJumpKey = 32;
        ASSERT_TRUE(Until([&] { return TakesInput() && IsTrue(F().Of(Controlled())[onGround]); }, 120))
            << PlayAt(m_errors);
        const int before = Checkpoints();
        Press(kCheckpointKey);
        ASSERT_EQ(Checkpoints(), before + 1) << "the key made no checkpoint" << PlayAt(m_errors);
        const kwl::Val flag = F().Call(fn::instance_find, Obj(game::assets::oCheckpoint), before);
        IO_OnKeyDown(kJumpKey, 0, false);
        const bool taken = Until([&] {
            const kwl::Val player = Controlled();
            const double mid = (V(player, bbox_left) + V(player, bbox_right)) / 2;
            const double flagMid = (V(flag, bbox_left) + V(flag, bbox_right)) / 2;
            if (mid < flagMid - 4) IO_OnKeyDown(kRightKey, 0, false); else IO_OnKeyUp(kRightKey, 0);
            if (mid > flagMid + 4) IO_OnKeyDown(kLeftKey, 0, false); else IO_OnKeyUp(kLeftKey, 0);
            return Eq(F().global[g::player_Checkpoint_Stage][0.0], kwl::Val(kwl::Frame::AssetRef(REF_ROOM, room)));
        }, 60);
        for (int key : {kJumpKey, kRightKey, kLeftKey}) IO_OnKeyUp(key, 0);
        ASSERT_TRUE(taken) << "the jump did not take the checkpoint" << PlayAt(m_errors);
        ASSERT_TRUE(Until([&] { return IsTrue(F().Of(Controlled())[onGround]); }, 120)) << PlayAt(m_errors);
    }
};

}  // namespace gametest
