// A player's death in a stage, dealt where play does not bring it about,
// runs its course: the stage's death wipe, the room started again through
// the empty room, and the players back in the room, controlled and alive,
// with no runtime error on the way. A hit is the damage routine the game
// calls on a touch, run as the toucher runs it: a kill zone's touch in the
// interactions room (whose one kill zone hangs out of a jump's reach) and
// in the first stage (which has none), and an enemy's touch on stage 31's
// very entry, before the players have dropped onto the floor. The frames
// from the hit on are drawn. The deaths play brings about are in
// DeathRestartTest.cpp; this program calls a routine of the game, so it is
// no playing test.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "runner/object/Instance.h"
#include "tests/game/rooms/DeathRestart.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The deaths are checked by the rooms the game goes through and what the
// players are afterwards, never by pixels: the drawn frames run the whole
// draw on Mesa's no-op driver, which takes every call of the graphics device
// and rasterises nothing (on the software rasteriser the death's drawn
// frames cost ten times as long, all of it in drawing nobody looks at). Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The damage kinds of an enemy's touch on a player that is not soul-linked
// and of a kill zone's touch.
constexpr double kEnemyTouch = 0;
constexpr double kKillZone = 2;

class DeathDealt : public gametest::DeathRestart {
protected:
    // The damage routine as the touching object runs it. A kill zone runs it
    // in a `with` over the player; an enemy runs it itself, on the object of
    // the player it touched.
    void Hit(const Val& player, double kind) {
        const bool byEnemy = kind == kEnemyTouch;
        const Val toucher = byEnemy ? First(a::kEnemy) : player;
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, toucher))) << "no enemy in the room";
        CInstance* body = Instance_FindById(int32_t(ToReal(F().Of(toucher)[id])));
        ASSERT_NE(body, nullptr);
        kwl::Frame touching("deathdealt_hit", body, body);
        if (byEnemy) {
            touching.Call(player_Damage, kind, F().Of(player)[object_index]);
        } else {
            touching.Call(player_Damage, kind, kwl::undefined);
        }
    }
};

struct Death {
    const char* what;
    int32_t room;
    double kind;
    // Frames between the entry and the hit.
    int settle = gametest::kDeathSettleFrames;
};

class DeathDealtIn : public DeathDealt, public ::testing::WithParamInterface<Death> {};

TEST_P(DeathDealtIn, TheRoomStartsAgainWithItsPlayersAndNoRuntimeError) {
    const Death& death = GetParam();
    ASSERT_NO_FATAL_FAILURE(EnterToDie(death.room, death.settle));
    const gametest::Drawing drawing;
    // An enemy's touch knocks out a player whose partner stands by, then
    // kills the one left; a kill zone kills at once.
    for (int hit = 0; hit < 2 && !IsTrue(F().Of(Controlled())[isDead]); ++hit) {
        const Val player = Controlled();
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, player))) << "no player under control";
        ASSERT_NO_FATAL_FAILURE(Hit(player, death.kind));
        G().Frames(2);
    }
    TheRoomStartsAgain(death.room);
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, DeathDealtIn,
    ::testing::Values(Death{"InteractionsByKillZone", a::xTest_Interactions, kKillZone},
                      Death{"Stage1ByKillZone", a::s1, kKillZone},
                      Death{"Stage31ByEnemyOnEntry", a::s31, kEnemyTouch, 0}),
    [](const ::testing::TestParamInfo<Death>& info) { return std::string(info.param.what); });

}  // namespace
