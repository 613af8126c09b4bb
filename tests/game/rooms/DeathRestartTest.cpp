// A player's death in a stage, as play brings it about, runs its course: the
// stage's death wipe, the room started again through the empty room, and
// the players back in the room, controlled and alive, with no runtime error
// on the way. A hit is the damage routine the game calls on a touch, run as
// the toucher runs it: an enemy's touch (which knocks out a player with a
// partner, then kills the one left), or a kill zone's touch. The frames
// from the hit on are drawn.
#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "runner/code/Code_Error.h"
#include "runner/object/Instance.h"
#include "runner/run/MainLoop.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The damage kinds of an enemy's touch on a player that is not soul-linked
// and of a kill zone's touch.
constexpr double kEnemyTouch = 0;
constexpr double kKillZone = 2;
// Frames the players take to drop onto the floor, the death to lead out of
// the room, and the restarted room to take them back.
constexpr int kSettleFrames = 60;
constexpr int kDeathFrames = 600;
constexpr int kReplayFrames = 120;

class DeathRestart : public gametest::OneGamePlay {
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
        kwl::Frame touching("deathrestart_hit", body, body);
        if (byEnemy) {
            touching.Call(player_Damage, kind, F().Of(player)[object_index]);
        } else {
            touching.Call(player_Damage, kind, kwl::undefined);
        }
    }
    // The player under control, or no instance.
    Val Controlled() {
        for (int32_t object : {a::kPlayerOne, a::kPlayerTwo}) {
            const Val player = First(object);
            if (IsTrue(F().Call(fn::instance_exists, player)) && IsTrue(F().Of(player)[isPlayer])) return player;
        }
        return Val(-4.0);
    }
    std::string Errors() { return G().Errors(m_errors); }
};

// The draw events run while it lives, as they do on every frame of the
// running game: the death's wipe, heart and HUD draw through the restart.
struct Drawing {
    Drawing() { g_DrawEventsEnabled = true; }
    ~Drawing() { g_DrawEventsEnabled = false; }
};

struct Death {
    const char* what;
    int32_t room;
    double kind;
    // Frames between the entry and the hit.
    int settle = kSettleFrames;
};

class DeathRestartIn : public DeathRestart, public ::testing::WithParamInterface<Death> {};

TEST_P(DeathRestartIn, TheRoomStartsAgainWithItsPlayersAndNoRuntimeError) {
    const Death& death = GetParam();
    if (G().Room() == death.room) {
        F().Call(fn::room_restart);
        G().Frames(1);
    }
    ASSERT_TRUE(G().Enter(death.room));
    G().Frames(death.settle);
    ASSERT_EQ(G().Room(), death.room);
    ASSERT_EQ(Errors(), "") << "before the death";
    const Drawing drawing;
    // An enemy's touch knocks out a player whose partner stands by, then
    // kills the one left; a kill zone kills at once.
    for (int hit = 0; hit < 2 && !IsTrue(F().Of(Controlled())[isDead]); ++hit) {
        const Val player = Controlled();
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, player))) << "no player under control";
        ASSERT_NO_FATAL_FAILURE(Hit(player, death.kind));
        G().Frames(2);
    }
    ASSERT_TRUE(Until([&] { return G().Room() != death.room; }, kDeathFrames)) << "the death never led out";
    ASSERT_TRUE(InRoom(death.room, kDeathFrames)) << "the room did not start again, in room " << G().Room()
                                                  << Errors();
    G().Frames(kReplayFrames);
    ASSERT_EQ(G().Room(), death.room);
    const Val player = Controlled();
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, player))) << "no player under control after the restart";
    EXPECT_FALSE(IsTrue(F().Of(player)[isDead]));
    EXPECT_EQ(Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, DeathRestartIn,
    ::testing::Values(Death{"InteractionsByEnemy", a::xTest_Interactions, kEnemyTouch},
                      Death{"InteractionsByKillZone", a::xTest_Interactions, kKillZone},
                      Death{"Stage1ByKillZone", a::s1, kKillZone}, Death{"Stage28ByEnemy", a::s28, kEnemyTouch},
                      Death{"Stage31ByEnemyOnEntry", a::s31, kEnemyTouch, 0}),
    [](const ::testing::TestParamInfo<Death>& info) { return std::string(info.param.what); });

}  // namespace
