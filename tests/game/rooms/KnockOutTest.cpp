// A knock-out as play brings it about, with both characters playing: the
// game started on a save of file 0 that both play (the first stage's turtle
// has joined), resumed by the first card on the map, and the interactions
// room started in. The run from its start meets the room's enemies, whose
// first touch knocks out one of the two: the knocked-out character's damage
// actor shows (every frame of its life drawn) and goes, and the player left
// runs on, under control and alive, with no runtime error on the way. (A
// touch on a player alone kills it: DeathRestartTest.cpp.)
#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The run key of the default controls: the right arrow.
constexpr int kRight = 39;
// Frames the run may take to meet a touch, and the knocked-out character's
// actor to go.
constexpr int kRunFrames = 900;
constexpr int kActorFrames = 120;

class KnockOut : public gametest::OwnGamePlay {
protected:
    double Down(int slot) { return ToReal(F().global[g::player_isDead][double(slot)]); }
    std::string Where() { return " in room " + std::to_string(G().Room()) + G().Errors(m_errors); }
};

TEST_F(KnockOut, AnEnemysTouchKnocksOutOneOfTwoPlayersAndThePlayerLeftRunsOn) {
    ASSERT_EQ(OnTheFirstMap(ProgressSave({61}, "0|1", 1, 61)), "") << Where();
    ASSERT_TRUE(G().Enter(a::xTest_Interactions));
    G().Frames(60);
    ASSERT_EQ(Down(0) + Down(1), 0) << "both characters play";
    IO_OnKeyDown(kRight, 0, false);
    {
        // Every frame drawn from the run's start to the frame the knocked-out
        // character's actor is gone: its first frame (the one of the touch,
        // before its set-up gives it a pose) and its last among them.
        const gametest::Drawing drawing;
        ASSERT_TRUE(Until([&] { return G().Room() != a::xTest_Interactions || Down(0) + Down(1) > 0; }, kRunFrames))
            << "nothing touched the players" << Where();
        ASSERT_EQ(G().Room(), a::xTest_Interactions) << "the run left the room";
        EXPECT_EQ(Down(0) + Down(1), 1) << "the touch knocked out both";
        ASSERT_TRUE(Exists(a::oPlayer_Damage)) << "the knocked-out character has no damage actor";
        EXPECT_TRUE(IsTrue(F().Of(First(a::oPlayer_Damage))[visible]));
        // The body slides on along the floor ahead of the run and goes once
        // it has left the view: the player left waits for it to slide out.
        IO_OnKeyUp(kRight, 0);
        EXPECT_TRUE(Until([&] { return !Exists(a::oPlayer_Damage); }, kActorFrames))
            << "the damage actor stayed" << Where();
    }
    EXPECT_EQ(G().Errors(m_errors), "") << "while the knock-out was drawn";
    ASSERT_EQ(G().Room(), a::xTest_Interactions) << "the player left died";
    const Val player = Controlled();
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, player))) << "no player under control after the knock-out";
    EXPECT_FALSE(IsTrue(F().Of(player)[isDead]));
    // The player left runs on.
    const double from = V(player, x);
    IO_OnKeyDown(kRight, 0, false);
    G().Frames(30);
    IO_OnKeyUp(kRight, 0);
    EXPECT_GT(V(player, x), from) << "the player left did not run on" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
