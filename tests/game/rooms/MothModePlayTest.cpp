// Moth-hut mode carried on from the arcade hub's hint shop, played by key
// presses through the real start-up: a file with every stage cleared and
// star coins to spend, resumed on the first map's intro marker. The intro's
// marker takes no hint (a confirm there does nothing), and the way down
// from it leads to the sixth map, where the forty-fourth stage's marker
// sells one; in that stage the cloud coins' counter stays hidden and no
// coin turns into a platform while the moth hunts. A randomizer game, whose
// stages come in a shuffled order, lays every cloud coin platform of that
// stage out at its start, and shows no counter either. The offer menu
// itself, on a file short of coins: its selection wraps round both ways, a
// held arrow repeats, a purchase is refused, and the cancel key closes it.
// A hint for a coin an anemometer target holds sends the moth to the
// target. A file resumed on a marker of the second map that lies left of
// where the map starts the token comes back from the hint shop with the
// token put on that marker: its offer opens with the stage shown, takes
// the cancel key and frees the token, and a hint for a coin of a bonus
// room sends the moth to the stage's warp into it. The moth sent to a comet
// shard of stage 38 carries the hidden player through the cannon hung
// beside it, which takes no one in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/overworld/MapWalk.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kJump = 32, kDown = 40, kEnter = 13, kLeft = 37, kRight = 39, kBackspace = 8;
constexpr int kRoomChangeFrames = 600, kRestFrames = 240;
// The intro's stage, whose marker starts the first map's climb.
constexpr int kIntroStage = 61;
// Where the cloud coins' counter is kept while it is not shown, and how
// far off to the right it starts before sliding in.
constexpr double kCounterHidden = -100, kCounterSlideFrom = 120;
// Where the moth's fly point lies from the spot it is sent to.
constexpr double kHomeFromSpotX = 5, kHomeFromSpotY = 15;
// The first randomizer card's file, and its options page's start row.
constexpr double kRandomizerFile = 9, kStartRow = 91;
// The stage's frame on which its cloud coins turn at the start.
constexpr double kCoinsTurnOn = 14;

class MothMode : public gametest::MapWalk {
protected:
    // Every stage cleared, star coins to spend, the token on the intro's
    // marker of the first map; then the hub's hint shop, which leads back
    // to the map in moth-hut mode.
    void IntoMothModeOnTheIntroMarker() {
        std::vector<int> cleared;
        for (int stage = 1; stage <= 100; ++stage) cleared.push_back(stage);
        const std::string save = ProgressSave(cleared, "0|-1", 1, kIntroStage);
        ASSERT_EQ(OnTheFirstMap(save.empty() ? save : With(save, "coins_Star", "500")), "") << Where();
        ASSERT_EQ(FromTheHintShopToTheMap(kRestFrames), "") << Where();
        ASSERT_TRUE(IsTrue(F().global[g::mothMode][0])) << "the hint shop set no moth-hut mode";
        ASSERT_TRUE(OnMarkerTo(a::s61)) << "the token does not rest on the intro's marker" << Where();
        ASSERT_TRUE(Until([&] { return TakesInput(); }, kRestFrames)) << Where();
    }
    // The hub's hint shop, walked onto and entered by the up arrow, back to
    // the map the run came from, in moth-hut mode, the token resting there.
    void FromTheHintShopBackTo(int32_t map) {
        constexpr int kUp = 38;
        ASSERT_TRUE(G().Enter(a::m0));
        G().Frames(60);
        ASSERT_TRUE(WalkOnto(First(a::oEvent_Arcade_HintShop))) << "the hint shop stands where no walk meets it";
        Press(kUp);
        ASSERT_TRUE(InRoom(map, kRoomChangeFrames)) << "the shop did not lead back to the map" << Where();
        ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames)) << Where();
        ASSERT_TRUE(IsTrue(F().global[g::mothMode][0])) << "the hint shop set no moth-hut mode";
    }
};

// In moth-hut mode a confirm on the intro's marker is taken and dropped:
// no hint offer opens, the token is free again at once and stays on the
// marker, and the intro is not entered.
TEST_F(MothMode, TheIntroMarkerOffersNoHintAndKeepsTheToken) {
    IntoMothModeOnTheIntroMarker();
    if (HasFatalFailure()) return;
    const Val panel = First(a::oGUI_Overworld);
    const Val marker = MarkerTo(a::s61);
    IO_OnKeyDown(kJump, 0, false);
    bool confirmed = false, freed = true;
    for (int n = 0; n < 30; ++n) {
        G().Frames(1);
        if (V(marker, isActive) == 1) confirmed = true;
        freed = freed && V(Token(), isActive) != 2;
        EXPECT_EQ(V(panel, mothMenu), 0) << "a hint offer opened on the intro's marker, frame " << n;
        if (HasFailure()) break;
    }
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(confirmed) << "the confirm never reached the marker" << Where();
    EXPECT_TRUE(freed) << "the token was held as if a stage or an offer were opening";
    G().Frames(60);
    EXPECT_EQ(V(Token(), isActive), 0) << Where();
    EXPECT_EQ(V(panel, mothMenu), 0);
    EXPECT_EQ(G().Room(), a::w1) << "the intro's marker led on";
    EXPECT_TRUE(OnMarkerTo(a::s61)) << "the token left the marker" << Where();
    EXPECT_TRUE(IsTrue(F().global[g::mothMode][0])) << "moth-hut mode ended";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Moth-hut mode goes along down the switch to the sixth map; the forty-
// fourth stage's marker there offers its hints, and the one bought leads
// into the stage. The cloud coins' counter never shows there: it is kept
// out of sight and never slides in, and no cloud coin marker turns into a
// platform at the stage's start.
TEST_F(MothMode, StageFortyFoursCloudCoinsStayHiddenWhileTheMothHunts) {
    IntoMothModeOnTheIntroMarker();
    if (HasFatalFailure()) return;
    Press(kDown);
    ASSERT_TRUE(InRoom(a::w6, kRoomChangeFrames)) << "the way down from the intro did not lead to w6" << Where();
    ASSERT_TRUE(Until([&] { return On(MarkerTo(a::s44)); }, 2 * kRestFrames)) << "the token did not walk in" << Where();
    ASSERT_TRUE(IsTrue(F().global[g::mothMode][0])) << "moth-hut mode ended on the way to w6";
    const Val panel = First(a::oGUI_Overworld);
    for (int tries = 0; tries < 5 && V(panel, mothMenu) != 1; ++tries) Press(kJump);
    ASSERT_EQ(V(panel, mothMenu), 1) << "the confirm opened no hint offer" << Where();
    Press(kJump);
    Press(kJump);
    ASSERT_TRUE(InRoom(a::s44, kRoomChangeFrames)) << "the hint did not lead into the stage" << Where();
    ASSERT_TRUE(Exists(a::oEvent_s44_CloudCoinsToPlatforms)) << "the stage holds no cloud coin event";
    const Val event = First(a::oEvent_s44_CloudCoinsToPlatforms);
    const size_t markers = All(a::oCloudCoinPlatform_Stencil).size();
    ASSERT_GT(markers, 0u) << "the stage holds no cloud coin markers";
    for (int n = 0; n < 120; ++n) {
        G().Frames(1);
        EXPECT_EQ(V(event, coin_Cloud_Y), kCounterHidden) << "the counter showed, frame " << n;
        EXPECT_EQ(V(event, coin_Cloud_IconY), kCounterHidden) << "the counter's icon showed, frame " << n;
        EXPECT_EQ(V(event, coin_Cloud_OffsetX), kCounterSlideFrom) << "the counter slid in, frame " << n;
        if (HasFailure()) break;
    }
    EXPECT_TRUE(IsTrue(F().global[g::mothMode][0]));
    EXPECT_EQ(All(a::oCloudCoinPlatform_Stencil).size(), markers) << "a cloud coin marker turned";
    EXPECT_EQ(All(a::oCloudCoinPlatform).size(), 0u) << "a cloud coin platform was made";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A new randomizer file, started from its card and its options page's start
// row with the options as they come (the stages in a shuffled order), then
// stage 44 entered: from its start, on the frame its coins turn, every
// cloud coin marker has turned into a platform, whatever coins the file
// holds, and the counter is never shown.
TEST_F(MothMode, InARandomizerGameStageFortyFourLaysOutEveryCloudCoinPlatformAtItsStart) {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_EQ(IntoTheCardOf(kRandomizerFile), "") << Where();
    ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kRoomChangeFrames)) << "the new file opened no options" << Where();
    for (int n = 0; n < 12 && SelectedRow() != kStartRow; ++n) MenuTap(kDown);
    ASSERT_EQ(SelectedRow(), kStartRow) << "the options page has no start row" << Where();
    MenuTap(kEnter);
    ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the randomizer card did not lead to the first map" << Where();
    ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames)) << Where();
    ASSERT_TRUE(IsTrue(F().global[g::mode_Randomizer]));
    ASSERT_TRUE(IsTrue(F().global[g::option_Randomizer_Order_Stages])) << "the stages do not come shuffled";

    ASSERT_TRUE(G().Enter(a::s44));
    ASSERT_TRUE(InRoom(a::s44, kRoomChangeFrames)) << Where();
    ASSERT_TRUE(Exists(a::oEvent_s44_CloudCoinsToPlatforms)) << "the stage holds no cloud coin event";
    const Val event = First(a::oEvent_s44_CloudCoinsToPlatforms);
    const size_t markers = All(a::oCloudCoinPlatform_Stencil).size();
    ASSERT_GT(markers, 1u) << "the stage holds too few cloud coin markers";
    auto frame = [&] { return ToReal(F().global[g::frameCount_Room]); };
    ASSERT_TRUE(Until([&] { return frame() >= kCoinsTurnOn; }, 60)) << Where();
    G().Frames(1);
    EXPECT_EQ(All(a::oCloudCoinPlatform_Stencil).size(), 0u) << "a cloud coin marker did not turn";
    EXPECT_EQ(All(a::oCloudCoinPlatform).size(), markers) << "not every marker made its platform";
    for (int n = 0; n < 60; ++n) {
        EXPECT_EQ(V(event, coin_Cloud_Y), kCounterHidden) << "the counter showed, frame " << n;
        EXPECT_EQ(V(event, coin_Cloud_IconY), kCounterHidden) << "the counter's icon showed, frame " << n;
        if (HasFailure()) break;
        G().Frames(1);
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A file with five star coins, resumed on the second stage's marker, back
// from the hint shop in moth-hut mode: the confirm opens the marker's offer.
// The left arrow from the first row wraps round to the last, the right
// arrow from the last back to the first, each with its sound. The right
// arrow held moves on at once, again 30 frames later and then every 6. A
// confirm is refused aloud (no hint costs so little) and buys nothing; the
// cancel key closes the offer with its sound and frees the token, still on
// the marker.
TEST_F(MothMode, TheHintOfferWrapsRoundRepeatsAHeldArrowAndRefusesAFileShortOfCoins) {
    const std::string save = ProgressSave({61, 1}, "0|-1", 1, 2);
    ASSERT_EQ(OnTheFirstMap(save.empty() ? save : With(save, "coins_Star", "5")), "") << Where();
    ASSERT_EQ(FromTheHintShopToTheMap(kRestFrames), "") << Where();
    ASSERT_TRUE(OnMarkerTo(a::s2)) << "the token is not on the second stage's marker" << Where();
    const Val panel = First(a::oGUI_Overworld);
    for (int tries = 0; tries < 5 && V(panel, mothMenu) != 1; ++tries) Press(kJump);
    ASSERT_EQ(V(panel, mothMenu), 1) << "the confirm opened no hint offer" << Where();
    G().Frames(10);
    const int rows = int(ToReal(F().Call(fn::array_length, F().Of(panel)[mothSlot])));
    ASSERT_GT(rows, 2) << "the offer holds too few rows";
    auto row = [&] { return V(panel, mothSlotValue); };
    ASSERT_EQ(row(), 0);
    // A tap of a key, down for two frames: whether the sound was heard.
    auto tap = [&](int key, int32_t sound) {
        IO_OnKeyDown(key, 0, false);
        G().Frames(2);
        const bool heard = gametest::Sounding(sound);
        IO_OnKeyUp(key, 0);
        G().Frames(10);
        return heard;
    };
    EXPECT_TRUE(tap(kLeft, a::kSoundMenuLeft)) << "no sound for the move left";
    EXPECT_EQ(row(), rows - 1) << "the left arrow did not wrap round to the last row";
    EXPECT_TRUE(tap(kRight, a::kSoundMenuRight)) << "no sound for the move right";
    EXPECT_EQ(row(), 0) << "the right arrow did not wrap round to the first row";

    // Held: the frames on which the selection moves.
    std::vector<int> moves;
    IO_OnKeyDown(kRight, 0, false);
    double last = row();
    for (int n = 0; n < 60; ++n) {
        G().Frames(1);
        if (row() != last) moves.push_back(n);
        last = row();
    }
    IO_OnKeyUp(kRight, 0);
    G().Frames(10);
    ASSERT_GE(moves.size(), 4u) << "the held arrow did not repeat";
    EXPECT_EQ(moves[1] - moves[0], 30) << "the first repeat";
    EXPECT_EQ(moves[2] - moves[1], 6) << "the second repeat";
    EXPECT_EQ(moves[3] - moves[2], 6) << "the third repeat";

    const double coins = ToReal(F().global[g::coins]);
    EXPECT_TRUE(tap(kJump, a::kSoundRefusal)) << "the purchase short of coins was not refused aloud";
    EXPECT_EQ(V(panel, menuDepth), 0) << "the refused purchase went on to its confirmation";
    EXPECT_EQ(ToReal(F().global[g::coins]), coins) << "coins were taken";
    EXPECT_EQ(V(panel, starSteal), 0) << "a purchase began";

    EXPECT_TRUE(tap(kBackspace, a::kSoundMenuBack)) << "no sound for the cancel";
    EXPECT_EQ(V(panel, mothMenu), 0) << "the cancel did not close the offer";
    G().Frames(10);
    EXPECT_EQ(V(Token(), isActive), 0) << "the token was not freed";
    EXPECT_TRUE(OnMarkerTo(a::s2)) << "the token left the marker" << Where();
    EXPECT_EQ(G().Room(), a::w1);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 7's cloud coin hangs in a grabby hand, and an anemometer target on
// the floor under it is marked as holding that coin. A file with star
// coins, resumed on the stage's marker, back from the hint shop in moth-hut
// mode, buys the stage's first offer, its cloud coin: in the stage the moth
// is sent to the target, not to the coin in the hand above it.
TEST_F(MothMode, AHintForACoinAnAnemometerTargetHoldsSendsTheMothToTheTarget) {
    const std::string save = ProgressSave({61, 1, 2, 3, 4, 5, 6, 7}, "0|-1", 1, 7);
    ASSERT_EQ(OnTheFirstMap(save.empty() ? save : With(save, "coins_Star", "500")), "") << Where();
    ASSERT_EQ(FromTheHintShopToTheMap(kRestFrames), "") << Where();
    ASSERT_TRUE(OnMarkerTo(a::s7)) << "the token is not on the seventh stage's marker" << Where();
    const Val panel = First(a::oGUI_Overworld);
    for (int tries = 0; tries < 5 && V(panel, mothMenu) != 1; ++tries) Press(kJump);
    ASSERT_EQ(V(panel, mothMenu), 1) << "the confirm opened no hint offer" << Where();
    Press(kJump);
    Press(kJump);
    ASSERT_TRUE(Eq(F().global[g::mothMode][2], Obj(a::oCloudCoin))) << "the first offer is not the cloud coin";
    ASSERT_TRUE(InRoom(a::s7, kRoomChangeFrames)) << "the hint did not lead into the stage" << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::oVaduv); }, 60)) << "no moth came" << Where();
    ASSERT_TRUE(Exists(a::oAnemometer_Targets) && Exists(a::oCloudCoin)) << "the stage holds no target or coin";
    const Val target = First(a::oAnemometer_Targets), coin = First(a::oCloudCoin);
    ASSERT_TRUE(Eq(F().Of(target)[coinType], Obj(a::oCloudCoin))) << "the target holds no cloud coin";
    ASSERT_NE(V(coin, y), V(target, y));
    const Val moth = First(a::oVaduv);
    EXPECT_EQ(V(moth, flyPointX_Start), V(target, x) + kHomeFromSpotX) << "the moth was not sent to the target";
    EXPECT_EQ(V(moth, flyPointY_Start), V(target, y) + kHomeFromSpotY) << "the moth was not sent to the target";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 14's fourth comet shard lies in its third bonus room, and the
// stage's warp into that room is marked as holding it. A file resumed on
// the stage's marker of the second map goes to the hint shop and back: the
// token is put on the marker again. The confirm opens the marker's offer
// with its stage shown, and the offer takes keys: the cancel key
// closes it and frees the token on the marker. Opened again, the offer for
// that shard is chosen and bought: in the stage, which holds no such
// shard, the moth is sent to the warp.
TEST_F(MothMode, AStageOfferOnAMarkerTheTokenIsPutBackOnTakesKeysAndSendsTheMothToABonusWarp) {
    constexpr double kShardInBonus = 4;
    std::vector<int> cleared = {kIntroStage};
    for (int stage = 1; stage <= 14; ++stage) cleared.push_back(stage);
    const std::string save = ProgressSave(cleared, "0|-1", 2, 14);
    ASSERT_FALSE(save.empty()) << "no save to start on";
    Start({{"Save1.save", With(save, "coins_Star", "500")}});
    ASSERT_TRUE(m_game && G().ok());
    ASSERT_EQ(IntoTheFirstCard(), "") << Where();
    ASSERT_TRUE(InRoom(a::w2, kRoomChangeFrames)) << "the file did not resume on the second map" << Where();
    ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames)) << Where();
    ASSERT_NO_FATAL_FAILURE(FromTheHintShopBackTo(a::w2));
    ASSERT_TRUE(OnMarkerTo(a::s14)) << "the token is not on the fourteenth stage's marker" << Where();

    const Val panel = First(a::oGUI_Overworld);
    for (int tries = 0; tries < 5 && V(panel, mothMenu) != 1; ++tries) Press(kJump);
    ASSERT_EQ(V(panel, mothMenu), 1) << "the confirm opened no hint offer" << Where();
    EXPECT_EQ(ToReal(F().global[g::HUD_StageNumber]), 14) << "the offer opened with no stage shown";
    EXPECT_EQ(ToReal(F().global[g::stageNumber]), 14);
    Press(kBackspace);
    G().Frames(10);
    ASSERT_EQ(V(panel, mothMenu), 0) << "the offer took no cancel: the token is held on the map" << Where();
    EXPECT_EQ(V(Token(), isActive), 0) << "the token was not freed";
    EXPECT_TRUE(OnMarkerTo(a::s14)) << "the token left the marker" << Where();

    for (int tries = 0; tries < 5 && V(panel, mothMenu) != 1; ++tries) Press(kJump);
    ASSERT_EQ(V(panel, mothMenu), 1) << "the confirm did not open the offer again" << Where();
    ASSERT_EQ(BuyHint(a::oCometShard, kShardInBonus), "") << Where();
    ASSERT_TRUE(InRoom(a::s14, kRoomChangeFrames)) << "the hint did not lead into the stage" << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::oVaduv); }, 60)) << "no moth came" << Where();
    for (const Val& shard : All(a::oCometShard)) ASSERT_NE(V(shard, coinNumber), kShardInBonus) << "the stage holds the shard itself";
    const Val warp = Find(a::oBonus_Warp, [&](const Val& w) {
        return Eq(F().Of(w)[hasCoin], Obj(a::oCometShard)) && V(w, hasCoinNumber) == kShardInBonus;
    });
    ASSERT_GE(ToReal(warp), 0) << "no warp of the stage holds the shard";
    const Val moth = First(a::oVaduv);
    EXPECT_EQ(V(moth, flyPointX_Start), V(warp, x) + kHomeFromSpotX) << "the moth was not sent to the warp";
    EXPECT_EQ(V(moth, flyPointY_Start), V(warp, y) + kHomeFromSpotY) << "the moth was not sent to the warp";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Moth-hut mode in stage 38, on the fifth map: a file resumed on its marker
// goes to the hint shop and back and buys the hint for the stage's fourth
// comet shard, high over the floor, beside which a manual cannon hangs. In
// the stage the moth flies to the shard and circles it, the hidden player
// carried along with it through the cannon: the cannon takes no one in and
// stays unloaded, and the hunt goes on.
TEST_F(MothMode, StageThirtyEightsCannonBesideAHuntedShardTakesNoOneIn) {
    constexpr int kStage = 38;
    constexpr double kShard = 4;
    std::vector<int> cleared = {kIntroStage};
    for (int stage = 1; stage <= kStage; ++stage) cleared.push_back(stage);
    const std::string save = ProgressSave(cleared, "0|-1", 5, kStage);
    ASSERT_FALSE(save.empty()) << "no save to start on";
    Start({{"Save1.save", With(save, "coins_Star", "500")}});
    ASSERT_TRUE(m_game && G().ok());
    ASSERT_EQ(IntoTheFirstCard(), "") << Where();
    ASSERT_TRUE(InRoom(a::w5, kRoomChangeFrames)) << "the file did not resume on the fifth map" << Where();
    ASSERT_TRUE(Until([&] { return Resting(); }, 2 * kRestFrames)) << Where();
    ASSERT_NO_FATAL_FAILURE(FromTheHintShopBackTo(a::w5));
    ASSERT_TRUE(OnMarkerTo(a::s38)) << "the token is not on the stage's marker" << Where();
    const Val panel = First(a::oGUI_Overworld);
    for (int tries = 0; tries < 5 && V(panel, mothMenu) != 1; ++tries) Press(kJump);
    ASSERT_EQ(V(panel, mothMenu), 1) << "the confirm opened no hint offer" << Where();
    ASSERT_EQ(BuyHint(a::oCometShard, kShard), "") << Where();
    ASSERT_TRUE(InRoom(a::s38, kRoomChangeFrames)) << "the hint did not lead into the stage" << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::oVaduv); }, 60)) << "no moth came" << Where();

    // The cannon hung beside the shard, high over the floor.
    const Val cannon = Find(a::pCannon, [&](const Val& c) { return V(c, y) < 200; });
    ASSERT_GE(ToReal(cannon), 0) << "no cannon hangs high in the stage";
    const auto overlaps = [&](const Val& who) {
        return V(who, bbox_right) >= V(cannon, bbox_left) && V(who, bbox_left) <= V(cannon, bbox_right) &&
               V(who, bbox_bottom) >= V(cannon, bbox_top) && V(who, bbox_top) <= V(cannon, bbox_bottom);
    };
    int through = 0;
    for (int n = 0; n < 600 && !HasFailure(); ++n) {
        G().Frames(1);
        for (const Val& player : All(a::kPlayerOne)) {
            if (overlaps(player)) ++through;
            EXPECT_NE(V(player, baseState), 7) << "the cannon took the player in, frame " << n << Where();
        }
        EXPECT_EQ(V(cannon, isActive), 0) << "the cannon was loaded, frame " << n << Where();
    }
    EXPECT_GT(through, 0) << "the moth never carried the player through the cannon";
    EXPECT_TRUE(IsTrue(F().global[g::mothMode][0])) << "moth-hut mode ended";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The coin counter of moth-hut mode shows at least five digits, padded
// with zeros, whatever the file's coins: a file resumed on the second
// stage's marker and back from the hint shop shows its coins so in the
// stage panel beside the stage's row.
TEST_F(MothMode, TheCoinCounterShowsTheFilesCoinsInFiveDigits) {
    const struct {
        const char* coins;
        const char* shown;
    } cases[] = {{"50", "00050"}, {"5000", "05000"}, {"99999", "99999"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coins);
        const std::string save = ProgressSave({kIntroStage, 1}, "0|-1", 1, 2);
        ASSERT_EQ(OnTheFirstMap(save.empty() ? save : With(save, "coins_Star", c.coins)), "") << Where();
        ASSERT_EQ(FromTheHintShopToTheMap(kRestFrames), "") << Where();
        ASSERT_TRUE(OnMarkerTo(a::s2)) << "the token is not on the second stage's marker" << Where();
        G().Frames(10);
        const std::vector<std::string> texts = QueuedTexts(First(a::oGUI_Overworld));
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.shown), texts.end()) << "the counter does not show " << c.shown;
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

}  // namespace
