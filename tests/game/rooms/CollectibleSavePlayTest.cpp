// Special collectibles taken in play and kept on the file: stage 26's comet
// coin (out once the file holds the stage's shards), its sun coin and its
// cartridge, taken one after the other on a walk, are each written into
// the file as the next is taken or the HUD's show of it ends, and a game
// started again on what the save area then holds resumes with all three.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kLeft = 37, kRight = 39, kJump = 32;
constexpr int kWalkFrames = 600;
// Stage 26's entry in the file's per-stage lists; 2 is an entry saved.
constexpr int kStage26 = 25;
constexpr double kSaved = 2;
// The HUD shows a taken item for 75 frames after it lands, then saves it.
constexpr int kShowFrames = 240;
constexpr int kWarpFrames = 60;

class CollectibleSave : public gametest::OwnGamePlay {
protected:
    Val Player() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(Player(), name); }
    std::string Where() {
        return PlayAt(m_errors) + ", player at " + std::to_string(Of(x)) + "," + std::to_string(Of(y));
    }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    // Along the floor towards the item until the player is near it, then
    // jumps steered at it until it is taken; whether it was.
    bool JumpInto(const Val& item) {
        const bool ahead = Of(bbox_right) < V(item, bbox_left);
        const int towards = ahead ? kRight : kLeft;
        IO_OnKeyDown(towards, 0, false);
        const bool there = Until([&] {
            return ahead ? Of(bbox_right) >= V(item, bbox_left) - 40 : Of(bbox_left) <= V(item, bbox_right) + 40;
        }, kWalkFrames);
        IO_OnKeyUp(towards, 0);
        if (!there) return false;
        return JumpSteeredAt(item, [&] { return !Alive(item); }, kWalkFrames);
    }
    // Right on into the room warp just ahead, until it has the player.
    bool OnIntoTheWarp() {
        IO_OnKeyDown(kRight, 0, false);
        const bool in = Until([&] { return IsTrue(F().global[g::player_Warping]); }, kWarpFrames);
        IO_OnKeyUp(kRight, 0);
        return in;
    }
    // What the game holds of the three, as the save records them.
    struct Held {
        double comet, cometCount, sun, cartridge;
    };
    Held Holds(double comet, double cartridge) {
        return {ToReal(F().global[g::array_CometCoins][comet - 1]), ToReal(F().global[g::collected_CometCoins]),
                ToReal(F().global[g::collected_SunCoin]), ToReal(F().global[g::array_Minigame][cartridge - 1][0.0])};
    }
};

// A file holding stage 26's five shards, resumed, and the stage: a jump
// takes the comet coin over the floor, the walk on takes the sun coin and
// the cartridge lying ahead. Each pickup saves the one before (a new one
// while the HUD still shows the last), the HUD's end saves the last. The
// save area, kept over a restart, resumes with the three taken, and the
// comet coin counted.
TEST_F(CollectibleSave, Stage26sCometCoinSunCoinAndCartridgeAreSavedAndKeptOverARestart) {
    const std::string file = WithEntries(ProgressSave({61}, "0|-1", 1, 1), "coins_CometShard", {{kStage26, "2-2-2-2-2"}});
    ASSERT_EQ(OnTheFirstMap(file), "") << Where();
    ASSERT_TRUE(G().Enter(a::s26)) << Where();
    G().Frames(60);
    ASSERT_EQ(G().Room(), a::s26);
    ASSERT_TRUE(Exists(a::oCometCoin) && Exists(a::oSunCoin) && Exists(a::oCartridge))
        << "stage 26 lacks one of its special collectibles";
    const Val coin = First(a::oCometCoin), sun = First(a::oSunCoin), cartridge = First(a::oCartridge);
    const double comet = V(coin, coinNumber), minigame = V(cartridge, coinNumber);
    ASSERT_GT(comet, 0) << "the comet coin took no number";
    ASSERT_GT(minigame, 0) << "the cartridge took no number";
    const Held before = Holds(comet, minigame);
    ASSERT_EQ(before.comet, 0) << "the file holds the comet coin";
    ASSERT_EQ(before.sun, 0) << "the file holds the sun coin";
    ASSERT_EQ(before.cartridge, 0) << "the file holds the cartridge";

    ASSERT_TRUE(JumpInto(coin)) << "the jump never took the comet coin" << Where();
    ASSERT_TRUE(JumpInto(sun)) << "the walk never took the sun coin" << Where();
    EXPECT_EQ(Holds(comet, minigame).comet, kSaved) << "the sun coin's pickup did not save the comet coin";
    ASSERT_TRUE(JumpInto(cartridge)) << "the walk never took the cartridge" << Where();
    EXPECT_EQ(Holds(comet, minigame).sun, 1) << "the cartridge's pickup did not save the sun coin";
    EXPECT_EQ(Holds(comet, minigame).cartridge, 0) << "the cartridge was saved at its pickup";
    EXPECT_TRUE(Until([&] { return Holds(comet, minigame).cartridge == kSaved; }, kShowFrames))
        << "the HUD's show of the cartridge never saved it" << Where();
    const Held played = Holds(comet, minigame);
    EXPECT_EQ(played.cometCount, before.cometCount + 1) << "the comet coin was not counted";

    ASSERT_EQ(RestartOnItsSaves(), "");
    ASSERT_EQ(IntoTheFirstCard(), "") << Where();
    ASSERT_TRUE(InRoom(a::w1, 400)) << "the kept file did not resume on the first map" << Where();
    const Held resumed = Holds(comet, minigame);
    EXPECT_EQ(resumed.comet, kSaved) << "the comet coin was not kept";
    EXPECT_EQ(resumed.cometCount, played.cometCount) << "the comet coins' count changed over the restart";
    EXPECT_EQ(resumed.sun, 1) << "the sun coin was not kept";
    EXPECT_EQ(resumed.cartridge, kSaved) << "the cartridge was not kept";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 16's statue, bumped on the walk, lets its Ziv out, and a jump
// rides it; ridden into stage 13, it is taken back by the empty statue on
// the floor ahead, which gives out the stage's record. A jump takes the
// record and the player steps on into the stage's room warp beside the
// statue (standing there, it is met by the stage's walker), which saves what
// the HUD shows as it takes the player on; the save area, kept over a
// restart, resumes with it.
TEST_F(CollectibleSave, Stage13sStatueGivesItsRecordForTheZivBroughtBackAndTheRecordIsKept) {
    ASSERT_EQ(OnTheFirstMap(ProgressSave({61}, "0|-1", 1, 1)), "") << Where();
    ASSERT_TRUE(G().Enter(a::s16)) << Where();
    G().Frames(60);
    IO_OnKeyDown(kRight, 0, false);
    const bool bumped = Until([&] {
        return Exists(a::oHelperStatue_Hue) && V(First(a::oHelperStatue_Hue), collisionSuccess) != -4;
    }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(bumped) << "the walk never bumped stage 16's statue" << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::kZiv) && IsTrue(F().Of(First(a::kZiv))[onGround]); }, 400))
        << "the statue let no Ziv out" << Where();
    IO_OnKeyDown(kJump, 0, false);
    const bool riding = Until([&] { return Of(state_MOUNT_ID) == a::kZiv; }, 120);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(riding) << "the jump never landed on Ziv" << Where();

    ASSERT_TRUE(G().Enter(a::s13)) << Where();
    G().Frames(60);
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the ride did not come into stage 13" << Where();
    ASSERT_FALSE(Exists(a::oRecord)) << "stage 13 shows its record before the statue gives it";
    // The statue takes the rider off: the walk stops there.
    IO_OnKeyDown(kRight, 0, false);
    const bool off = Until([&] { return Of(state_MOUNT_ID) != a::kZiv; }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(off) << "the statue never took the rider off" << Where();
    const bool given = Until([&] { return Exists(a::oRecord); }, 900);
    ASSERT_TRUE(given) << "the empty statue gave no record for the Ziv" << Where();
    const Val record = First(a::oRecord);
    G().Frames(2);
    const double number = V(record, coinNumber);
    ASSERT_GT(number, 0) << "the record took no number";
    ASSERT_EQ(ToReal(F().global[g::array_Jukebox][number]), 0) << "the file holds the record";
    ASSERT_TRUE(JumpInto(record)) << "no jump took the record" << Where();
    ASSERT_TRUE(OnIntoTheWarp()) << "the step on never took the room warp" << Where();
    EXPECT_TRUE(Until([&] { return ToReal(F().global[g::array_Jukebox][number]) == kSaved; }, kShowFrames))
        << "the room warp never saved the HUD's show of the record" << Where();

    ASSERT_EQ(RestartOnItsSaves(), "");
    ASSERT_EQ(IntoTheFirstCard(), "") << Where();
    ASSERT_TRUE(InRoom(a::w1, 400)) << "the kept file did not resume on the first map" << Where();
    EXPECT_EQ(ToReal(F().global[g::array_Jukebox][number]), kSaved) << "the record was not kept";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
