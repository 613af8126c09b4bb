// The stage manager's and stage scripts' rarer ways, each in a game of its
// own on a file a player may hold: the jukebox's last record, taken on a
// file that holds every other one, fills the jukebox and earns its award;
// the death of a tag team's last player waits while the partner holds the
// game paused; stage 25's first bonus room gives its moon coin, which is
// saved, once the Ziv's tongue has beaten its ice walker; an enemy buffed
// for two players takes two blows of that tongue.
#include <gtest/gtest.h>

#include <cstdlib>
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

constexpr int kLeft = 37, kRight = 39, kEscape = 27;
constexpr int kWalkFrames = 600;
// 2 is an entry saved; the HUD shows a taken item for 75 frames after it
// lands, then saves it.
constexpr double kSaved = 2;
constexpr int kShowFrames = 240;
constexpr int kWarpFrames = 60;

class StageManagerRows : public gametest::OwnGamePlay {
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
    // From stage 16's start the player bumps its Hue statue, rides the Ziv
    // it lets out into stage 13 and on to the empty statue there, which
    // takes the Ziv back and gives out the stage's record. The record, or
    // -4 when it did not come (a failure says why).
    Val Stage13sRecordGivenForTheZiv() {
        Val none(-4.0);
        EXPECT_TRUE(G().Enter(a::s16)) << Where();
        G().Frames(60);
        const std::string ride = RideTheStatuesHue();
        EXPECT_EQ(ride, "") << Where();
        if (!ride.empty()) return none;
        EXPECT_TRUE(G().Enter(a::s13)) << Where();
        G().Frames(60);
        EXPECT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the ride did not come into stage 13" << Where();
        IO_OnKeyDown(kRight, 0, false);
        const bool off = Until([&] { return Of(state_MOUNT_ID) != a::kZiv; }, kWalkFrames);
        IO_OnKeyUp(kRight, 0);
        EXPECT_TRUE(off) << "the statue never took the rider off" << Where();
        if (!off) return none;
        const bool given = Until([&] { return Exists(a::oRecord); }, 900);
        EXPECT_TRUE(given) << "the empty statue gave no record for the Ziv" << Where();
        if (!given) return none;
        G().Frames(2);
        return First(a::oRecord);
    }
};

}  // namespace

// A file that holds every jukebox record but stage 13's: the record the
// empty statue gives for the Ziv brought back is taken (the player steps on
// into the stage's room warp beside the statue, which saves what the HUD
// shows as it takes the players on), and as it is saved the jukebox counts every
// record collected: the jukebox's award is earned and written into the file.
TEST_F(StageManagerRows, TheLastRecordTakenFillsTheJukeboxAndEarnsItsAward) {
    constexpr int kJukeboxAward = 27;
    constexpr int kStage13sRecord = 12;
    const std::string all = WithEvery(ProgressSave({61}, "0|-1", 1, 1), "arcade_Jukebox", "2");
    const std::string file = WithEntries(all, "arcade_Jukebox", {{kStage13sRecord, "0"}});
    ASSERT_EQ(OnTheFirstMap(file), "") << Where();
    const double records = ToReal(F().Call(fn::array_length, F().global[g::array_Jukebox]));
    ASSERT_GT(records, kStage13sRecord);
    for (int k = 0; k < int(records); ++k) {
        ASSERT_EQ(ToReal(F().global[g::array_Jukebox][double(k)]), k == kStage13sRecord ? 0 : kSaved)
            << "record " << k << " as the file resumed";
    }
    ASSERT_NE(ToReal(F().global[g::array_Scoreboard][double(kJukeboxAward - 1)]), kSaved)
        << "the file holds the jukebox's award already";
    const Val record = Stage13sRecordGivenForTheZiv();
    if (HasFailure()) return;
    ASSERT_EQ(V(record, coinNumber), kStage13sRecord) << "stage 13 gave another record";
    ASSERT_TRUE(JumpInto(record)) << "no jump took the record" << Where();
    ASSERT_TRUE(OnIntoTheWarp()) << "the step on never took the room warp" << Where();
    EXPECT_TRUE(Until([&] { return ToReal(F().global[g::array_Jukebox][double(kStage13sRecord)]) == kSaved; },
                      kShowFrames))
        << "the record was never saved" << Where();
    EXPECT_EQ(ToReal(F().global[g::array_Scoreboard][double(kJukeboxAward - 1)]), kSaved)
        << "the full jukebox earned no award";
    std::string board;
    ASSERT_TRUE(Member(ReadFile(m_folder + "Save1.save"), "arcade_Scoreboard", board));
    std::string entry;
    std::stringstream entries(board);
    for (int k = 0; k < kJukeboxAward && std::getline(entries, entry, '|');) ++k;
    EXPECT_EQ(entry, "2") << "the file does not hold the award: " << board;
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 37's secret exit in a two-player tag-team game, the first player in
// control: a walk left drops it into the pit by the start, and below the
// kill plane it dies. While its death's delay runs, the pause pressed on the
// keyboard is the partner's as well as the dying player's: the partner
// opens the pause menu. The death's delay runs out with the game paused:
// the death's wipe and restart wait, frame after frame, for as long as the
// menu stays open, and go on once it is closed: the stage starts again.
TEST_F(StageManagerRows, TheDeathOfTheLastPlayerWaitsWhileThePartnerHoldsThePause) {
    ASSERT_EQ(BothRoamIn(a::s37x), "") << Where();
    constexpr int kOptionsRow = 131, kTwoPlayerPageRow = 210, kTagTeamRow = 215;
    Press(kEscape);
    ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuOpenFrames)) << "the pause opened no menu" << Where();
    ASSERT_TRUE(ChooseByKeys(kOptionsRow)) << "no options row" << Where();
    ASSERT_TRUE(ChooseByKeys(kTwoPlayerPageRow)) << "no two-player page" << Where();
    ASSERT_TRUE(ChooseByKeys(kTagTeamRow)) << "no tag-team switch" << Where();
    for (int n = 0; n < 6 && Exists(a::oMenu); ++n) {
        Press(kEscape);
        Until([&] { return !Exists(a::oMenu) || MenuTakesInput(); }, kMenuOpenFrames);
    }
    ASSERT_TRUE(Until([&] { return !Exists(a::oMenu) && TakesInput(); }, 240)) << "the menu never closed" << Where();
    G().Frames(30);
    const Val first = First(a::kPlayerOne), second = First(a::kPlayerTwo), stage = First(a::oStage);
    ASSERT_TRUE(IsTrue(F().Of(first)[hasControl]) && IsTrue(F().Of(second)[isCompanion]))
        << "the first player does not lead the tag team" << Where();
    const auto delay = [&] { return ToReal(F().Of(stage)[names::alarm][0]); };
    const double killPlane = ToReal(F().global[g::room_KillPlane]);
    IO_OnKeyDown(kLeft, 0, false);
    const bool fell = Until([&] { return V(first, y) > killPlane && delay() > 0 && V(first, isDying) == 1; }, 400);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(fell) << "the walk left never fell to a death" << Where();
    ASSERT_NE(V(second, isDying), 1) << "the partner is dying too" << Where();
    const double left = delay();
    Press(kEscape);
    ASSERT_TRUE(Exists(a::oMenu)) << "the partner's pause opened no menu" << Where();
    ASSERT_TRUE(IsTrue(F().global[g::pause_All])) << "the menu did not pause the game";
    // The delay runs out while the menu is open, and the death then waits.
    G().Frames(int(left) + 60);
    ASSERT_TRUE(Exists(a::oMenu)) << "the menu closed on its own" << Where();
    EXPECT_EQ(G().Room(), a::s37x) << "the death went on while the game was paused";
    EXPECT_EQ(delay(), 1) << "the death's delay is not held on its last frame";
    for (int n = 0; n < 6 && Exists(a::oMenu); ++n) {
        Press(kEscape);
        Until([&] { return !Exists(a::oMenu) || MenuTakesInput(); }, kMenuOpenFrames);
    }
    ASSERT_FALSE(Exists(a::oMenu)) << "the menu never closed" << Where();
    EXPECT_TRUE(InRoom(a::s37, 900)) << "the death did not start stage 37 again once the menu closed" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 25's first bonus room, entered riding the Ziv let out of stage
// 16's statue: the rider goes a little way in, short of where the view
// would show the start of the ice walker, the room's one enemy, which no
// stomp or strike hurts, and waits while the walker walks on ahead and is
// sent back to its start; when it comes back into play there, just out of
// view, the rider goes up to it and the Ziv's tongue beats it. With no enemy left the room's event gives the moon coin
// out at its own place; the rider takes it, and as the HUD's show of it
// ends it is saved into the file as the stage's first moon coin.
TEST_F(StageManagerRows, Stage25sFirstBonusRoomGivesItsCoinForTheWalkerBeatenAndTheCoinIsSaved) {
    constexpr int kAttack = 90;
    ASSERT_EQ(OnTheFirstMap(ProgressSave({61}, "0|-1", 1, 1)), "") << Where();
    ASSERT_TRUE(G().Enter(a::s16)) << Where();
    G().Frames(60);
    ASSERT_EQ(RideTheStatuesHue(), "") << Where();
    ASSERT_TRUE(G().Enter(a::s25b1)) << Where();
    G().Frames(60);
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the ride did not come into the bonus room" << Where();
    ASSERT_TRUE(Exists(a::kIceWalkerB) && Exists(a::oEvent_s25b1) && Exists(a::oMoonCoin))
        << "the room holds no ice walker, no event or no coin";
    const Val event = First(a::oEvent_s25b1), walker = First(a::kIceWalkerB), coin = First(a::oMoonCoin);
    IO_OnKeyDown(kRight, 0, false);
    const bool in = Until([&] { return Of(x) >= 100; }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(in) << "the ride in never came" << Where();
    bool heldBack = true, sentBack = false;
    int frame = 0;
    const bool beaten = Until([&] {
        if (!Alive(walker)) return true;
        heldBack = heldBack && V(event, isActive) == 1;
        const bool inPlay = IsTrue(F().Of(walker)[isSpawned]);
        sentBack = sentBack || !inPlay;
        const double gap = V(walker, bbox_left) - Of(bbox_right);
        // Back in play at its start: up to it until it is within the
        // tongue's reach.
        sentBack && inPlay && gap >= 60 ? IO_OnKeyDown(kRight, 0, false) : IO_OnKeyUp(kRight, 0);
        ++frame;
        if (frame % 8 == 0 && gap > 0 && gap < 70 && sentBack && inPlay) IO_OnKeyDown(kAttack, 0, false);
        if (frame % 8 == 4) IO_OnKeyUp(kAttack, 0);
        return false;
    }, 1200);
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyUp(kAttack, 0);
    ASSERT_TRUE(beaten) << "the tongue never beat the ice walker" << Where();
    EXPECT_TRUE(heldBack) << "the coin came out while the walker was in play";
    ASSERT_EQ(G().Room(), a::s25b1) << Where();
    // The blow's hit-stop pauses the game for a few frames; the coin comes
    // out after it.
    ASSERT_TRUE(Until([&] { return V(event, isActive) == 0; }, 30))
        << "the coin did not come out once the walker was beaten" << Where();
    EXPECT_EQ(V(coin, x), V(event, x));
    EXPECT_EQ(V(coin, y), V(event, y));
    const double stage = ToReal(F().global[g::stageNumber]) - 1, slot = V(coin, coinNumber) - 1;
    ASSERT_EQ(stage, 24) << "the room does not count as stage 25's";
    ASSERT_EQ(ToReal(F().global[g::array_MoonCoins][stage][slot]), 0) << "the file holds the coin";
    ASSERT_TRUE(JumpInto(coin)) << "the rider never took the coin" << Where();
    EXPECT_TRUE(Until([&] { return ToReal(F().global[g::array_MoonCoins][stage][slot]) == kSaved; }, kShowFrames))
        << "the coin was never saved" << Where();
    std::string moons;
    ASSERT_TRUE(Member(ReadFile(m_folder + "Save1.save"), "coins_Moon", moons));
    std::string entry;
    std::stringstream entries(moons);
    for (int k = 0; k <= int(stage) && std::getline(entries, entry, '|');) ++k;
    EXPECT_EQ(entry.substr(size_t(slot) * 2, 1), "2") << "the file does not hold the coin: " << moons;
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 23 played by two players roaming free, the first riding the Ziv let
// out of stage 16's statue: the stacking jumper by the start stands under
// the two-player buff's marker. The Ziv's tongue, which beats an unbuffed
// enemy of one hit point at once, takes only half of it: the jumper stays,
// and a second blow beats it.
TEST_F(StageManagerRows, AnEnemyBuffedForTwoPlayersTakesTwoBlowsOfTheZivsTongue) {
    constexpr int kAttack = 90;
    ASSERT_EQ(BothRoamIn(a::s16), "") << Where();
    ASSERT_EQ(RideTheStatuesHue(), "") << Where();
    ASSERT_TRUE(G().Enter(a::s23)) << Where();
    G().Frames(60);
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the ride did not come into stage 23" << Where();
    ASSERT_TRUE(Exists(a::kStackingJumper)) << "stage 23 holds no stacking jumper";
    const Val jumper = First(a::kStackingJumper);
    ASSERT_EQ(V(jumper, multiplayerBuff), 1) << "the jumper is not under the buff's marker";
    ASSERT_EQ(V(jumper, isMultiplayer), 1) << "the jumper does not play for two players";
    ASSERT_EQ(V(jumper, hp), 1);
    // Up to the jumper and the tongue at it, tapped, until pred holds.
    int frame = 0;
    const auto tongueUntil = [&](const std::function<bool()>& pred) {
        const bool held = Until([&] {
            if (pred()) return true;
            const double gap = V(jumper, bbox_left) - Of(bbox_right);
            gap > 50 ? IO_OnKeyDown(kRight, 0, false) : IO_OnKeyUp(kRight, 0);
            ++frame;
            if (gap <= 50 && frame % 8 == 0) IO_OnKeyDown(kAttack, 0, false);
            if (frame % 8 == 4) IO_OnKeyUp(kAttack, 0);
            return false;
        }, 300);
        IO_OnKeyUp(kRight, 0);
        IO_OnKeyUp(kAttack, 0);
        return held;
    };
    ASSERT_TRUE(tongueUntil([&] { return !Alive(jumper) || V(jumper, hp) < 1; })) << "the tongue never hit" << Where();
    ASSERT_TRUE(Alive(jumper)) << "one blow beat the buffed jumper" << Where();
    EXPECT_EQ(V(jumper, hp), 0.5) << "the blow did not take half the jumper's hit point";
    EXPECT_TRUE(tongueUntil([&] { return !Alive(jumper); })) << "the second blow never beat the jumper" << Where();
    EXPECT_TRUE(BothAlive()) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}
