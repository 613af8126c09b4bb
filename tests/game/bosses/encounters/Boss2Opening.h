// The second boss's opening room as a player comes to it: file 0 resumed on
// the second map with the stage before the boss stage cleared, the token at
// rest on the boss stage's marker, and the jump key that confirms the marker
// and enters the opening room; then the walk right into the opening's
// trigger, which starts the opening, the arrow let go.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace boss2 {

class OpeningPlay : public gametest::OwnGamePlay {
protected:
    static constexpr int kRightKey = 39, kJumpKey = 32;
    static constexpr int kStageBefore = 17, kBossStage = 18;
    static constexpr int kRoomChangeFrames = 400;

    void IntoTheOpeningRoom() {
        namespace a = game::assets;
        const std::string save = ProgressSave({kStageBefore}, "0|-1", 2, kBossStage);
        ASSERT_FALSE(save.empty()) << "no save to start on";
        Start({{"Save1.save", save}});
        if (HasFatalFailure()) return;
        ASSERT_EQ(IntoTheFirstCard(), "") << PlayAt(m_errors);
        ASSERT_TRUE(InRoom(a::w2, kRoomChangeFrames)) << "file 0 did not resume on the second map" << PlayAt(m_errors);
        ASSERT_TRUE(Until([&] { return Resting(); }, 200)) << "the token never came to rest" << PlayAt(m_errors);
        ASSERT_TRUE(OnMarkerTo(a::s18x)) << "the token is not on the boss stage's marker" << PlayAt(m_errors);
        G().Frames(30);
        Press(kJumpKey);
        ASSERT_TRUE(InRoom(a::s18x, kRoomChangeFrames)) << "the marker did not enter the opening room" << PlayAt(m_errors);
    }
    // The opening room entered, and its opening started by the walk.
    kwl::Val IntoTheOpening() {
        IntoTheOpeningRoom();
        if (HasFatalFailure()) return kwl::Val(-4.0);
        const kwl::Val opening = First(game::assets::oCutscene_Boss2_Start);
        IO_OnKeyDown(kRightKey, 0, false);
        const bool started = Until([&] { return V(opening, isActive) == 1; }, 300);
        IO_OnKeyUp(kRightKey, 0);
        EXPECT_TRUE(started) << "the walk never reached the trigger" << PlayAt(m_errors);
        return opening;
    }
};

}  // namespace boss2
