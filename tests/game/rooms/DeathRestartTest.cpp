// A player's death in a stage, as play brings it about, runs its course: the
// stage's death wipe, the room started again through the empty room, and
// the players back in the room, controlled and alive, with no runtime error
// on the way. The deaths come by key presses alone: in the interactions
// room the run from the start meets its enemies (the corkers' corks, the
// shooters' shots, the bees over the floor), whose touch knocks out a
// player with a partner and then kills the one left; in stage 28 the run
// fires the chase trigger ahead of the start, and the players stand while
// the chase's edge charger charges into them. The frames from the hit on
// are drawn. (The deaths play cannot bring about are in DeathDealtTest.cpp.)
#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/DeathRestart.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The run key of the default controls: the right arrow.
constexpr int kRight = 39;
// Frames the run may take to meet what kills.
constexpr int kRunFrames = 900;

// How the players meet their death: running on until it comes, or running
// until the chase trigger fires and then standing.
enum class Way { kRunOn, kStandAtTheChase };

struct Death {
    const char* what;
    int32_t room;
    Way way;
};

class DeathRestartIn : public gametest::DeathRestart, public ::testing::WithParamInterface<Death> {
protected:
    // Whether a player has been hit: one lies knocked out or dying.
    bool Hit() {
        if (IsTrue(F().global[g::player_isDead][0]) && !m_startedDead0) return true;
        for (int32_t object : {a::kPlayerOne, a::kPlayerTwo}) {
            const Val player = First(object);
            if (IsTrue(F().Call(fn::instance_exists, player)) && IsTrue(F().Of(player)[isDying])) return true;
        }
        return false;
    }
    bool m_startedDead0 = false;
};

TEST_P(DeathRestartIn, TheRoomStartsAgainWithItsPlayersAndNoRuntimeError) {
    const Death& death = GetParam();
    ASSERT_NO_FATAL_FAILURE(EnterToDie(death.room, gametest::kDeathSettleFrames));
    m_startedDead0 = IsTrue(F().global[g::player_isDead][0]);
    IO_OnKeyDown(kRight, 0, false);
    if (death.way == Way::kStandAtTheChase) {
        const Val chase = First(a::oEvent_VizivoZudoziChase);
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, chase))) << "the stage holds no chase trigger";
        ASSERT_TRUE(Until([&] { return V(chase, isActive) == 1; }, 120)) << "the run never met the trigger";
        IO_OnKeyUp(kRight, 0);
    }
    ASSERT_TRUE(Until([&] { return G().Room() != death.room || Hit(); }, kRunFrames + gametest::kDeathFrames))
        << "nothing hit the players" << Errors();
    const gametest::Drawing drawing;
    // A hit player's partner takes over and runs on into what hit it, until
    // the one left dies.
    TheRoomStartsAgain(death.room);
    IO_OnKeyUp(kRight, 0);
}

INSTANTIATE_TEST_SUITE_P(Rooms, DeathRestartIn,
                         ::testing::Values(Death{"InteractionsByEnemy", a::xTest_Interactions, Way::kRunOn},
                                           Death{"Stage28ByEnemy", a::s28, Way::kStandAtTheChase}),
                         [](const ::testing::TestParamInfo<Death>& info) { return std::string(info.param.what); });

}  // namespace
