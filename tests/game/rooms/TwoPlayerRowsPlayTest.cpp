// The options' two-player page by key presses, where its rows may change and
// where they may not, through the real start-up:
// - at the title, out of any stage, the two-player switch is free; on a
//   handheld it puts the first player on the pad, the second on the keys;
// - in a stage, a player swimming frees it, and a player in the air locks
//   the tag-team switch;
// - on stage 43 the storm's lightning strikes both characters. In tag-team
//   play led by the second player, the strike holds the game and no pause
//   can be opened while the struck characters lie dead. Two players roaming
//   free get no hold: the pause pressed as the storm strikes opens the menu
//   with the first character standing on the ledge, and two players
//   switched off there leave both struck characters as they were.
// Two players roaming free take stage 2's coins room together: the moon coin
// taken by one makes the other its companion.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/BonusWarpPlay.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

// The default controls: the first keyboard column (arrows, Space jumps, C
// trades the lead in tag-team play) and the second (D walks right);
// Escape pauses, Return confirms.
constexpr int kEnterKey = 13, kEscapeKey = 27, kJumpKey = 32, kRightKey = 39;
constexpr int kTagKey = 67, kSecondRightKey = 68;
// Menu rows by their label key: the pause menu's options, the options'
// two-player page, and on it the two-player and the tag-team switches.
constexpr int kOptionsRow = 131, kTwoPlayerPageRow = 210, kTwoPlayersRow = 211, kTagTeamRow = 215;
// The devices of the two-player options.
constexpr double kKeyboard = 0, kGamepad = 1;
// The swimming base state.
constexpr double kSwimming = 34;
// Stage 43's first arena: the ledge the players start on ends at 400; a
// player who stops here stands on it.
constexpr double kStopShortOfTheEnd = 360;
constexpr int kTitleFrames = 400, kWalkFrames = 600, kStrikeFrames = 900, kBackInPlayFrames = 240;

class TwoPlayerRows : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    Val One() { return First(a::kPlayerOne); }
    Val Two() { return First(a::kPlayerTwo); }
    double Setting(const kwl::Global& name) { return ToReal(F().global[name]); }
    bool Flag(const Val& who, const kwl::VarAt& name) { return IsTrue(F().Of(who)[name]); }
    // The open menu's two-player page, by the keys.
    void IntoThePage() {
        ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuOpenFrames)) << "no menu opened" << Where();
        ASSERT_TRUE(ChooseByKeys(kOptionsRow)) << "no options row" << Where();
        ASSERT_TRUE(ChooseByKeys(kTwoPlayerPageRow)) << "no two-player page" << Where();
    }
    // The title's menu, opened by the keys once its prompt has risen, and
    // its two-player page.
    void ToTheTitlesPage() {
        ASSERT_TRUE(Until([&] {
            return Exists(a::oGUI_PressAnyButton) && V(First(a::oGUI_PressAnyButton), isActive) == 60 &&
                   V(First(a::oGUI_PressAnyButton), offset_Y) <= 20;
        }, kTitleFrames)) << "the title's prompt never came" << Where();
        Press(kEnterKey);
        IntoThePage();
    }
    // Every page closed again and the game back in play.
    void BackInPlay() {
        for (int n = 0; n < 6 && Exists(a::oMenu); ++n) {
            Press(kEscapeKey);
            Until([&] { return !Exists(a::oMenu) || MenuTakesInput(); }, kMenuOpenFrames);
        }
        ASSERT_TRUE(Until([&] { return !Exists(a::oMenu) && TakesInput(); }, kBackInPlayFrames))
            << "the menu never closed" << Where();
    }
    // Stage 43 with the walker on the keys given: on right from the start
    // and off the ledge's end, into the lightning's trigger over the sea.
    // With pause, Escape goes down on the frame the walker's last move
    // carries it into the trigger, as the storm strikes, and up again a few
    // frames later. With alongside, the first player walks beside it on the
    // arrows and stops short of the ledge's end. Whether the storm struck.
    bool Struck(const Val& walker, int right, bool pause, bool alongside) {
        const Val trigger = First(a::oEvent_s43_Lightning);
        double lastX = V(walker, x), lastY = V(walker, y);
        bool pressed = false;
        IO_OnKeyDown(right, 0, false);
        if (alongside) IO_OnKeyDown(kRightKey, 0, false);
        const bool struck = Until([&] {
            if (alongside && V(One(), bbox_right) >= kStopShortOfTheEnd) IO_OnKeyUp(kRightKey, 0);
            const double dx = V(walker, x) - lastX, dy = V(walker, y) - lastY;
            lastX = V(walker, x);
            lastY = V(walker, y);
            if (pause && !pressed && V(walker, bbox_right) + dx >= V(trigger, bbox_left) &&
                V(walker, bbox_bottom) + dy >= V(trigger, bbox_top)) {
                IO_OnKeyDown(kEscapeKey, 0, false);
                pressed = true;
            }
            return IsTrue(F().Of(trigger)[isActive]) || Exists(a::oMenu) || !Flag(walker, isPlayer);
        }, kStrikeFrames);
        IO_OnKeyUp(right, 0);
        IO_OnKeyUp(kRightKey, 0);
        G().Frames(3);
        IO_OnKeyUp(kEscapeKey, 0);
        return struck && IsTrue(F().Of(trigger)[isActive]);
    }
};

// At the title the game is in no stage: the two-player switch is free, on
// and off again.
TEST_F(TwoPlayerRows, AtTheTitleTheTwoPlayerSwitchIsFree) {
    Start();
    if (HasFatalFailure()) return;
    ToTheTitlesPage();
    if (HasFatalFailure()) return;
    ASSERT_LE(Setting(g::stageType), 0) << "the title counts as a stage";
    ASSERT_TRUE(ChooseByKeys(kTwoPlayersRow)) << Where();
    EXPECT_EQ(Setting(g::option_Controls_Multiplayer), 1) << "the switch at the title did not turn two players on";
    EXPECT_EQ(Setting(g::option_Controls_P1Device), Setting(g::controls_LastDevice))
        << "the first player's device is not the one last used";
    ASSERT_TRUE(ChooseByKeys(kTwoPlayersRow)) << Where();
    EXPECT_EQ(Setting(g::option_Controls_Multiplayer), 0) << "the switch at the title did not turn two players off";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// On a handheld (its launcher says so in the environment), two players
// switched on at the title put the first player on the handheld's pad and
// the second on the keyboard.
TEST_F(TwoPlayerRows, OnAHandheldTwoPlayersPutTheFirstOnThePadAndTheSecondOnTheKeys) {
    setenv("SteamDeck", "1", 1);
    Start();
    unsetenv("SteamDeck");
    if (HasFatalFailure()) return;
    ToTheTitlesPage();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(IsTrue(F().Of(F().Call(input_global_))[on_steam_deck_])) << "the game does not know the handheld";
    ASSERT_TRUE(ChooseByKeys(kTwoPlayersRow)) << Where();
    EXPECT_EQ(Setting(g::option_Controls_Multiplayer), 1) << Where();
    EXPECT_EQ(Setting(g::option_Controls_P1Device), kGamepad) << "the first player is not on the pad";
    EXPECT_EQ(Setting(g::option_Controls_P2Device), kKeyboard) << "the second player is not on the keys";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 38b2's pool: the walk wades in and the duck swims, off the ground;
// paused there, the two-player switch turns two players on.
TEST_F(TwoPlayerRows, APlayerSwimmingMaySwitchTwoPlayersOn) {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(IntoStage(a::s38b2, kWalkFrames)) << Where();
    IO_OnKeyDown(kRightKey, 0, false);
    const bool swimming = Until([&] { return V(One(), baseState) == kSwimming; }, kWalkFrames);
    IO_OnKeyUp(kRightKey, 0);
    ASSERT_TRUE(swimming) << "the walk never waded into the pool" << Where();
    Press(kEscapeKey);
    IntoThePage();
    if (HasFatalFailure()) return;
    ASSERT_EQ(V(One(), baseState), kSwimming) << "the duck left the water" << Where();
    ASSERT_EQ(V(One(), state_MOUNT_ID), -4) << "the swimmer rides";
    ASSERT_TRUE(ChooseByKeys(kTwoPlayersRow)) << Where();
    EXPECT_EQ(Setting(g::option_Controls_Multiplayer), 1) << "the swimmer could not turn two players on" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Two players on in stage 1, the duck alone; paused at the top of a jump,
// the tag-team switch is refused, and so is the two-player switch.
TEST_F(TwoPlayerRows, APlayerInTheAirMayNotSwitchTagTeamOn) {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(IntoStage(a::s1, kWalkFrames)) << Where();
    ASSERT_EQ(TwoPlayersSwitchedOn(), "") << Where();
    G().Frames(30);
    IO_OnKeyDown(kJumpKey, 0, false);
    const bool rising = Until([&] { return !Flag(One(), onGround) && V(One(), speed_V) < 0; }, 30);
    ASSERT_TRUE(rising) << "no jump" << Where();
    Press(kEscapeKey);
    IO_OnKeyUp(kJumpKey, 0);
    IntoThePage();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(Flag(One(), onGround)) << "the duck is not in the air" << Where();
    ASSERT_TRUE(ChooseByKeys(kTagTeamRow)) << Where();
    EXPECT_EQ(Setting(g::option_Controls_Multiplayer_TagTeam), 0) << "tag team came on with the player in the air";
    ASSERT_TRUE(ChooseByKeys(kTwoPlayersRow)) << Where();
    EXPECT_EQ(Setting(g::option_Controls_Multiplayer), 1) << "two players went off with the player in the air";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Tag-team play, the lead handed to the second player by C; in stage 43 the
// leader walks off the ledge into the storm's lightning, and it strikes
// both characters. The strike holds the game, and a struck character cannot
// pause: Escape, pressed again and again from the frame after the strike
// while the two lie dead, opens no menu, so two players cannot be switched off with
// the second player leading and the first out. The lead stays the second
// player's.
TEST_F(TwoPlayerRows, StruckInTagTeamLedByTheSecondNoPauseOpens) {
    // The two are switched on in stage 2, whose start leaves the second room
    // to come in beside the first whichever way the box lies about x.
    ASSERT_EQ(BothRoamIn(a::s2), "") << Where();
    Press(kEscapeKey);
    IntoThePage();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ChooseByKeys(kTagTeamRow)) << Where();
    BackInPlay();
    if (HasFatalFailure()) return;
    G().Frames(30);
    Press(kTagKey);
    ASSERT_TRUE(Until([&] { return Setting(g::option_Controls_Multiplayer_TagTeam) == 2; }, 120))
        << "C did not hand the lead to the second player" << Where();
    ASSERT_TRUE(G().Enter(a::s43)) << Where();
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kBackInPlayFrames)) << Where();
    const Val first = One(), second = Two();
    ASSERT_TRUE(Flag(second, hasControl) && Flag(second, isPlayer)) << "the second player does not lead";
    ASSERT_TRUE(Flag(first, isCompanion) && !Flag(first, hasControl)) << "the first player does not follow";

    ASSERT_TRUE(Struck(second, kSecondRightKey, false, false))
        << "the storm did not strike" << Where();
    EXPECT_TRUE(Flag(first, isDead) && Flag(second, isDead)) << "the strike did not strike both";
    EXPECT_TRUE(IsTrue(F().global[g::cutscene])) << "the strike does not hold the game";
    bool menu = Exists(a::oMenu);
    for (int n = 0; n < 8 && !menu; ++n) {
        IO_OnKeyDown(kEscapeKey, 0, false);
        menu = Until([&] { return Exists(a::oMenu); }, 4);
        IO_OnKeyUp(kEscapeKey, 0);
        menu = menu || Until([&] { return Exists(a::oMenu); }, 10);
    }
    EXPECT_FALSE(menu) << "a pause opened while the struck characters lie dead" << Where();
    EXPECT_TRUE(Flag(first, isDead) && Flag(second, isDead)) << Where();
    EXPECT_TRUE(Flag(second, hasControl)) << "the second player lost the lead";
    EXPECT_FALSE(Flag(first, hasControl)) << "the first player took the lead";
    EXPECT_EQ(Setting(g::option_Controls_Multiplayer), 1);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Two players roaming free in stage 43: the first stands on the ledge, the
// second walks off its end and jumps into the storm's lightning, which
// strikes both. Escape pressed as it strikes opens the menu (no hold for
// players roaming free), and with the first character standing the
// two-player switch is free: two players go off, and both struck characters
// keep their control as it was. Closed again, the menu gives the play back.
TEST_F(TwoPlayerRows, StruckRoamingFreeTwoPlayersSwitchedOffKeepTheStruckAsTheyWere) {
    ASSERT_EQ(BothRoamIn(a::s43), "") << Where();
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kBackInPlayFrames)) << Where();
    const Val first = One(), second = Two();
    ASSERT_TRUE(Flag(first, hasControl) && Flag(second, hasControl)) << "the two do not roam free";
    ASSERT_TRUE(Struck(second, kSecondRightKey, true, true))
        << "the storm did not strike, or the pause came first" << Where();
    EXPECT_TRUE(Flag(first, isDead) && Flag(second, isDead)) << "the strike did not strike both";
    IntoThePage();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Flag(first, onGround) && Flag(first, isPlayer)) << "the first player does not stand" << Where();
    ASSERT_TRUE(ChooseByKeys(kTwoPlayersRow)) << Where();
    EXPECT_EQ(Setting(g::option_Controls_Multiplayer), 0) << "two players did not go off" << Where();
    EXPECT_TRUE(Flag(first, isDead) && Flag(second, isDead)) << Where();
    EXPECT_TRUE(Flag(first, hasControl)) << "the struck first character lost its control";
    EXPECT_TRUE(Flag(second, hasControl)) << "the struck second character lost its control";
    for (int n = 0; n < 6 && Exists(a::oMenu); ++n) {
        Press(kEscapeKey);
        Until([&] { return !Exists(a::oMenu) || MenuTakesInput(); }, kMenuOpenFrames);
    }
    EXPECT_TRUE(Until([&] { return !Exists(a::oMenu) && !IsTrue(F().global[g::pause_All]); }, kBackInPlayFrames))
        << "the play did not come back" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Both characters played by two players roaming free, the first steered by
// the keys into a bonus warp.
using TwoPlayerBonus = gametest::BonusWarpJumps<gametest::OwnStagePlay>;
// The bonus countdown's outcome once the moon coin is taken.
constexpr double kBonusSucceeding = 2;

// Two players roaming free jump through stage 2's warp into its coins room
// together. The first takes every bonus coin and then the moon coin, which
// ends the bonus: the partner, a player of its own till then, is called to
// the first and becomes its companion, the first keeping the play.
TEST_F(TwoPlayerBonus, TheMoonCoinTakenByOneOfTwoPlayersMakesThePartnerItsCompanion) {
    ASSERT_EQ(BothRoamIn(a::s2), "") << Where();
    const Val warp = WarpInto(a::s2b3);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, warp))) << "stage 2 has no warp into its coins room";
    ASSERT_TRUE(IntoTheWarp(warp, a::s2b3).in) << "the jumps never took the players through the warp" << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::oGUI_Bonus_Countdown) && TakesInput(); }, 300))
        << "the room's countdown never started" << Where();
    ASSERT_TRUE(IsTrue(F().global[g::isBonus]) && IsTrue(F().global[g::gameplay_Player_Multi])) << Where();
    const Val one = First(a::kPlayerOne), two = First(a::kPlayerTwo);
    ASSERT_TRUE(IsTrue(F().Of(one)[isPlayer]) && IsTrue(F().Of(two)[isPlayer])) << "both do not play" << Where();
    const Val countdown = First(a::oGUI_Bonus_Countdown);
    Down(kRightKey);
    const bool all = Until([&] { return ToReal(F().global[g::Bonus_Collectibles]) == 0; }, 900);
    const bool taken = all && Until([&] { return V(countdown, bonus_Outcome) >= kBonusSucceeding; }, 600);
    Up(kRightKey);
    ASSERT_TRUE(all) << "the walk did not take the bonus coins" << Where();
    ASSERT_TRUE(taken) << "the walk to the moon coin never took it" << Where();
    EXPECT_TRUE(IsTrue(F().Of(one)[isPlayer])) << "the taker lost the play";
    EXPECT_FALSE(IsTrue(F().Of(two)[isPlayer])) << "the partner still plays on its own";
    EXPECT_TRUE(IsTrue(F().Of(two)[isCompanion])) << "the partner did not become the taker's companion";
    EXPECT_TRUE(Until([&] { return G().Room() == a::s2; }, 600)) << "the bonus never led back" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
