// The arcade hub played by key presses, through the real start-up: a player
// walks along its floor to each of its doors and props and uses it with up.
// The exit door leads to the moth hut room once up is pressed afresh at it;
// the hint shop leaves for the map in moth-hut mode, where a hint bought for
// the first stage sends the moth, the players and the camera to the comet
// shard it names; the jukebox, the achievements poster and the action-figure
// spot each open the menu on their own page; the entry under the first
// cabinet offers its minigame on the stage panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The default controls: the arrows walk and use doors (up), Space jumps and
// confirms on the map, Escape backs out of the menu.
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kJump = 32;
constexpr int kEscape = 27;
// Frames the steps may take: a walk across the hub, a room change through a
// door's transition, the hint shop's scene (its figures rise for 90 frames
// before its transition starts), the token's rest and the hint's payment.
constexpr int kWalkFrames = 600;
constexpr int kSettleFrames = 30;
constexpr int kDoorFrames = 300;
constexpr int kShopFrames = 400;
constexpr int kRestFrames = 200;
constexpr int kHintFrames = 600;
// The door state every player takes on entering a door.
constexpr double kDoorState = 25;
// Where the hub's exit puts the players in the moth hut room.
constexpr double kHutArrivalX = 75, kHutArrivalY = 330;
// The map token's look in moth-hut mode.
constexpr double kMothLook = 2;
// The first stage's comet shard the hint is bought for, and where the moth
// starts its flight from it.
constexpr double kShard = 1;
constexpr double kFlyFromX = 5, kFlyFromY = 15;
// The stage panel's page for the first visit of the first minigame.
constexpr double kFirstCabinetPage = 401;

class ArcadePlay : public gametest::OwnGamePlay {
protected:
    Val Player() { return First(a::kPlayerOne); }
    std::string Where() { return PlayAt(m_errors); }
    double MidX(const Val& inst) { return (V(inst, bbox_left) + V(inst, bbox_right)) / 2; }
    bool Overlaps(const Val& p, const Val& inst) {
        return V(p, bbox_right) >= V(inst, bbox_left) && V(p, bbox_left) <= V(inst, bbox_right) &&
               V(p, bbox_bottom) >= V(inst, bbox_top) && V(p, bbox_top) <= V(inst, bbox_bottom);
    }
    // Walks the player along the floor until it is over the instance's
    // middle, lets go and lets it come to a stop; whether it stands on the
    // ground touching the instance.
    bool WalkOnto(const Val& target) {
        const bool rightwards = MidX(Player()) < MidX(target);
        const int key = rightwards ? kRight : kLeft;
        IO_OnKeyDown(key, 0, false);
        const bool reached = Until([&] {
            return rightwards ? MidX(Player()) >= MidX(target) - 4 : MidX(Player()) <= MidX(target) + 4;
        }, kWalkFrames);
        IO_OnKeyUp(key, 0);
        G().Frames(kSettleFrames);
        return reached && IsTrue(F().Of(Player())[onGround]) && Overlaps(Player(), target);
    }
    // Into the hub by the game's room change, the players settled on its
    // floor at its start.
    void IntoTheHub() {
        ASSERT_TRUE(G().Enter(a::m0)) << Where();
        G().Frames(2 * kSettleFrames);
    }
};

TEST_F(ArcadePlay, TheExitDoorTakesThePlayersToTheMothHutRoomOnceUpIsPressedAfresh) {
    Start();
    if (HasFatalFailure()) return;
    IntoTheHub();
    if (HasFatalFailure()) return;
    // Up held while walking onto the door opens nothing.
    const Val door = First(a::oScenery_Arcade_Door);
    IO_OnKeyDown(kUp, 0, false);
    ASSERT_TRUE(WalkOnto(door)) << "the door stands where no walk meets it" << Where();
    G().Frames(kSettleFrames);
    IO_OnKeyUp(kUp, 0);
    EXPECT_EQ(G().Room(), a::m0) << "up held on arrival opened the door";
    EXPECT_NE(V(Player(), state), kDoorState) << Where();
    // Let go at the door and pressed again, up takes every player through the
    // door's transition to the moth hut room, at the door's arrival spot.
    G().Frames(2);
    Press(kUp);
    ASSERT_TRUE(InRoom(a::m1, kDoorFrames)) << "the door did not lead to the moth hut room" << Where();
    G().Frames(1);
    EXPECT_EQ(V(Player(), x), kHutArrivalX) << Where();
    EXPECT_NEAR(V(Player(), y), kHutArrivalY, 8) << Where();
    // There the players land and walk on.
    G().Frames(2 * kSettleFrames);
    const double landedX = V(Player(), x);
    IO_OnKeyDown(kRight, 0, false);
    G().Frames(kSettleFrames);
    IO_OnKeyUp(kRight, 0);
    EXPECT_GT(V(Player(), x), landedX + 20) << "the player is held after the door" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

TEST_F(ArcadePlay, TheHintShopLeavesForTheMapInMothModeWhereABoughtHintSendsTheMothToItsCoin) {
    // A file that has cleared the intro and holds coins enough for a hint,
    // the token on the first stage's marker.
    const std::string save = ProgressSave({61}, "0|-1", 1, 1);
    ASSERT_FALSE(save.empty()) << "no save to start on";
    Start({{"Save1.save", With(save, "coins_Star", "500")}});
    if (HasFatalFailure()) return;
    ASSERT_EQ(IntoTheFirstCard(), "") << Where();
    ASSERT_TRUE(InRoom(a::w1, kDoorFrames)) << "file 0 did not resume on the first map" << Where();
    IntoTheHub();
    if (HasFatalFailure()) return;

    // Up at the shop starts its scene: every player takes the door state.
    const Val shop = First(a::oEvent_Arcade_HintShop);
    ASSERT_TRUE(WalkOnto(shop)) << "the hint shop stands where no walk meets it" << Where();
    Press(kUp);
    EXPECT_EQ(V(Player(), state), kDoorState) << Where();
    EXPECT_EQ(V(shop, isActive), 1) << "the shop's scene did not start" << Where();
    EXPECT_FALSE(IsTrue(F().global[g::mothMode][0])) << "moth-hut mode came before the scene";
    // Its transition leads back to the map, in moth-hut mode: the token
    // shows the moth.
    ASSERT_TRUE(InRoom(a::w1, kShopFrames)) << "the shop did not lead back to the map" << Where();
    EXPECT_TRUE(IsTrue(F().global[g::mothMode][0])) << "the shop did not turn moth-hut mode on";
    ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames)) << Where();
    EXPECT_EQ(V(First(a::oOverworldPlayer), sprite_Character), kMothLook);
    ASSERT_TRUE(OnMarkerTo(a::s1)) << Where();

    // On the stage's marker a confirm opens the hint offer; the right arrow
    // moves from the cloud coin to the first comet shard, and two confirms
    // buy it, which leads into the stage.
    const Val panel = First(a::oGUI_Overworld);
    for (int tries = 0; tries < 5 && V(panel, mothMenu) != 1; ++tries) Press(kJump);
    ASSERT_EQ(V(panel, mothMenu), 1) << "the confirm opened no hint offer" << Where();
    Press(kRight);
    Press(kJump);
    Press(kJump);
    EXPECT_TRUE(Eq(F().global[g::mothMode][2], Obj(a::oCometShard)));
    EXPECT_EQ(ToReal(F().global[g::mothMode][3]), kShard);
    ASSERT_TRUE(InRoom(a::s1, kHintFrames)) << "the hint did not lead into the stage" << Where();

    // In the stage's opening frames the moth appears at the shard, and the
    // players and the camera are brought to it.
    Val shard(-4.0);
    const Val shards = Obj(a::oCometShard);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, shards))); k < n; ++k) {
        const Val each = F().Call(fn::instance_find, shards, k);
        if (V(each, coinNumber) == kShard) shard = each;
    }
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, shard))) << "the stage holds no first shard";
    ASSERT_TRUE(Until([&] { return Exists(a::oVaduv); }, kSettleFrames)) << "no moth came" << Where();
    const Val moth = First(a::oVaduv);
    EXPECT_EQ(V(moth, flyPointX_Start), V(shard, x) + kFlyFromX);
    EXPECT_EQ(V(moth, flyPointY_Start), V(shard, y) + kFlyFromY);
    EXPECT_EQ(V(moth, depthLock), 1);
    EXPECT_NEAR(V(Player(), x), V(shard, x), 16) << Where();
    EXPECT_NEAR(V(Player(), y), V(shard, y), 16) << Where();
    EXPECT_NEAR(V(First(a::oCamera), x), V(shard, x), 16) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Each prop the player stands at and holds up at opens the menu on its page;
// the menu closes again with Escape.
TEST_F(ArcadePlay, TheJukeboxThePosterAndTheFigureSpotEachOpenTheMenuOnTheirPage) {
    struct Prop {
        int32_t object;
        double page;
    };
    const Prop props[] = {{a::oScenery_Arcade_Jukebox, 3},
                          {a::oScenery_Arcade_Poster_Achievements, 5},
                          {a::oEvent_Arcade_ActionFigures, 4}};
    Start();
    if (HasFatalFailure()) return;
    IntoTheHub();
    if (HasFatalFailure()) return;
    for (const Prop& prop : props) {
        SCOPED_TRACE(a::PackageName(a::Game(), a::Kind::Object, prop.object));
        ASSERT_TRUE(WalkOnto(First(prop.object))) << "the prop stands where no walk meets it" << Where();
        ASSERT_FALSE(Exists(a::oMenu));
        Press(kUp);
        ASSERT_TRUE(Exists(a::oMenu)) << "up opened no menu" << Where();
        EXPECT_EQ(V(First(a::oMenu), menuType), prop.page);
        for (int tries = 0; tries < 10 && Exists(a::oMenu); ++tries) Press(kEscape);
        ASSERT_FALSE(Exists(a::oMenu)) << "the menu did not close" << Where();
        G().Frames(kSettleFrames);
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// At the jukebox a file that has unlocked its first songs plays one: the
// cursor moved right onto an unlocked song and confirmed has the music
// controller play that song; a song still locked, confirmed, is refused and
// the one playing stays.
TEST_F(ArcadePlay, TheJukeboxPlaysTheUnlockedSongTheCursorIsConfirmedOn) {
    const std::string save = ProgressSave({61}, "0|-1", 1, 1);
    ASSERT_FALSE(save.empty()) << "no save to start on";
    Start({{"Save1.save", WithEntries(save, "arcade_Jukebox", {{0, "2"}, {1, "2"}, {2, "2"}})}});
    if (HasFatalFailure()) return;
    ASSERT_EQ(IntoTheFirstCard(), "") << Where();
    ASSERT_TRUE(InRoom(a::w1, kDoorFrames)) << "file 0 did not resume on the first map" << Where();
    IntoTheHub();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WalkOnto(First(a::oScenery_Arcade_Jukebox))) << Where();
    Press(kUp);
    ASSERT_TRUE(Exists(a::oMenu)) << "up opened no menu" << Where();
    const Val menu = First(a::oMenu);
    ASSERT_TRUE(Until([&] { return V(menu, menuActive) > 2; }, kSettleFrames)) << Where();
    const double start = V(menu, jukeboxValue);
    ASSERT_LT(start, 2) << "the cursor starts past the unlocked songs";
    const double song = start + 1;
    Press(kRight);
    ASSERT_EQ(V(menu, jukeboxValue), song) << "right did not move the cursor" << Where();
    Press(kJump);
    EXPECT_EQ(V(menu, jukeboxSelected), song) << "the song was not chosen" << Where();
    const Val music = First(a::oMusic);
    EXPECT_EQ(ToReal(F().Of(music)[jukeboxMode][2]), song) << "the music controller does not play the song";
    // Three cells on, a locked song: refused, the chosen song plays on.
    Press(kRight);
    Press(kRight);
    ASSERT_EQ(V(menu, jukeboxValue), song + 2) << Where();
    ASSERT_EQ(ToReal(F().global[g::array_Jukebox][song + 2]), 0) << "the cell is not locked";
    Press(kJump);
    EXPECT_EQ(V(menu, jukeboxSelected), song) << "a locked song was chosen";
    EXPECT_EQ(ToReal(F().Of(music)[jukeboxMode][2]), song);
    for (int tries = 0; tries < 10 && Exists(a::oMenu); ++tries) Press(kEscape);
    EXPECT_FALSE(Exists(a::oMenu)) << "the jukebox did not close" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// On the achievements poster's scoreboard a player marks an achievement's
// card: the cursor moved down from the minigames' row onto a card the
// player may mark, and confirmed, flips its mark; the page closed, the
// file's save holds the new mark.
TEST_F(ArcadePlay, AScoreboardMarkToggledIsKeptInTheSaveWhenThePageCloses) {
    constexpr int kDown = 40;
    constexpr double kFirstCard = 6;
    const std::string save = ProgressSave({61}, "0|-1", 1, 1);
    ASSERT_FALSE(save.empty()) << "no save to start on";
    Start({{"Save1.save", save}});
    if (HasFatalFailure()) return;
    ASSERT_EQ(IntoTheFirstCard(), "") << Where();
    ASSERT_TRUE(InRoom(a::w1, kDoorFrames)) << "file 0 did not resume on the first map" << Where();
    IntoTheHub();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WalkOnto(First(a::oScenery_Arcade_Poster_Achievements))) << Where();
    Press(kUp);
    ASSERT_TRUE(Exists(a::oMenu)) << "up opened no menu" << Where();
    const Val menu = First(a::oMenu);
    ASSERT_TRUE(Until([&] { return V(menu, menuActive) > 2; }, kSettleFrames)) << Where();
    // Down off the minigames' row, then right to a card whose mark the
    // player sets (not one of the marks the game keeps, nor one earned).
    for (int n = 0; n < 4 && V(menu, scorecardValue) < kFirstCard; ++n) Press(kDown);
    const auto markable = [&] {
        const double k = V(menu, scorecardValue) - kFirstCard;
        return k >= 0 && k != 0 && k != 2 && k != 8 && ToReal(F().global[g::array_Scoreboard][k]) <= 1;
    };
    for (int n = 0; n < 6 && !markable(); ++n) Press(kRight);
    ASSERT_TRUE(markable()) << "no card to mark at " << V(menu, scorecardValue) << Where();
    const double card = V(menu, scorecardValue) - kFirstCard;
    const double before = ToReal(F().global[g::array_Scoreboard][card]);
    Press(kJump);
    const double after = ToReal(F().global[g::array_Scoreboard][card]);
    EXPECT_EQ(after, before != 0 ? 0 : 1) << "the confirm did not flip the mark" << Where();
    for (int tries = 0; tries < 10 && Exists(a::oMenu); ++tries) Press(kEscape);
    ASSERT_FALSE(Exists(a::oMenu)) << "the scoreboard did not close" << Where();
    std::string record = ReadFile(m_folder + "Save1.save"), marks;
    ASSERT_TRUE(Member(record, "arcade_Scoreboard", marks)) << record.substr(0, 400);
    std::vector<std::string> entries;
    for (size_t from = 0;;) {
        const size_t bar = marks.find('|', from);
        entries.push_back(marks.substr(from, bar - from));
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    ASSERT_LT(size_t(card), entries.size()) << marks;
    EXPECT_EQ(std::stod(entries[size_t(card)]), after) << "the save does not hold the mark: " << marks;
    EXPECT_EQ(G().Errors(m_errors), "");
}

// At the action-figure spot a file with coins buys a figure and unboxes it
// (the eighth stage cleared, which puts its figures on show): the shop's
// first figure on show, confirmed twice, is boxed and its price
// leaves the coins; in the collection the boxed figure, confirmed through
// the unbox prompt and its confirmation, is unboxed, and the save holds it.
TEST_F(ArcadePlay, AFigureBoughtWithTheFilesCoinsIsUnboxedInTheCollectionAndSaved) {
    constexpr int kDown = 40, kBackspace = 8;
    constexpr double kShop = 1, kCollection = 5, kUnboxed = 8;
    const std::string save = ProgressSave({61, 8}, "0|-1", 1, 1);
    ASSERT_FALSE(save.empty()) << "no save to start on";
    Start({{"Save1.save", With(save, "coins_Star", "9999")}});
    if (HasFatalFailure()) return;
    ASSERT_EQ(IntoTheFirstCard(), "") << Where();
    ASSERT_TRUE(InRoom(a::w1, kDoorFrames)) << "file 0 did not resume on the first map" << Where();
    IntoTheHub();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WalkOnto(First(a::oEvent_Arcade_ActionFigures))) << Where();
    Press(kUp);
    ASSERT_TRUE(Exists(a::oMenu)) << "up opened no menu" << Where();
    const Val menu = First(a::oMenu);
    ASSERT_TRUE(Until([&] { return V(menu, menuActive) > 2; }, kSettleFrames)) << Where();
    const auto figure = [&] { return V(menu, actionfiguresValue); };
    const auto hidden = [&] {
        return ToReal(F().Of(menu)[coordShift][1][figure()][3]) == V(menu, actionfiguresMax);
    };
    const auto state = [&](double v) { return ToReal(F().global[g::array_ActionFigures][v]); };

    // The shop, and its first figure on show.
    ASSERT_EQ(figure(), 0) << "the page does not start on the shop";
    Press(kJump);
    ASSERT_EQ(V(menu, menuDepth), kShop) << Where();
    for (int n = 0; n < 30 && (hidden() || state(figure()) != 0); ++n) Press(kDown);
    ASSERT_FALSE(hidden()) << "the shop shows no figure" << Where();
    const double bought = figure();
    const double price = ToReal(F().Of(menu)[actionfiguresInfo][bought][0]);
    const double coins = ToReal(F().global[g::coins]);
    ASSERT_GE(coins, price);
    Press(kJump);
    Press(kJump);
    EXPECT_EQ(state(bought), 1) << "the figure was not bought" << Where();
    EXPECT_EQ(V(menu, menuDepth), kShop);
    EXPECT_TRUE(Until([&] { return ToReal(F().global[g::coins]) == coins - price; }, 600))
        << "the price did not leave the coins: " << ToReal(F().global[g::coins]) << Where();

    // Back (the cancel key; the pause key would close the page), on to the
    // collection, and the boxed figure unboxed.
    Press(kBackspace);
    ASSERT_TRUE(Exists(a::oMenu)) << "the cancel key closed the page" << Where();
    ASSERT_EQ(V(menu, menuDepth), 0) << Where();
    for (int n = 0; n < 3 && figure() != 1; ++n) Press(n == 0 ? kDown : kRight);
    ASSERT_EQ(figure(), 1) << "no collection row" << Where();
    Press(kJump);
    ASSERT_EQ(V(menu, menuDepth), kCollection) << Where();
    // Down the rows to the figure's, then along it.
    for (int n = 0; n < 30 && figure() != bought; ++n) {
        Press(figure() + V(menu, actionfiguresColumns) <= bought ? kDown : kRight);
    }
    ASSERT_EQ(figure(), bought) << Where();
    for (int n = 0; n < 3 && state(bought) != 2; ++n) Press(kJump);
    EXPECT_EQ(state(bought), 2) << "the figure was not unboxed" << Where();
    EXPECT_EQ(V(menu, menuDepth), kUnboxed);
    std::string figures;
    ASSERT_TRUE(Member(ReadFile(m_folder + "Save1.save"), "arcade_ActionFigures", figures));
    std::vector<std::string> entries;
    for (size_t from = 0;;) {
        const size_t bar = figures.find('|', from);
        entries.push_back(figures.substr(from, bar - from));
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    ASSERT_LT(size_t(bought), entries.size()) << figures;
    EXPECT_EQ(std::stod(entries[size_t(bought)]), 2) << "the save does not hold the unboxed figure: " << figures;
    for (int tries = 0; tries < 12 && Exists(a::oMenu); ++tries) Press(kEscape);
    EXPECT_FALSE(Exists(a::oMenu)) << "the page did not close" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The first cabinet stands on the floor past the props, over a stage entry.
// Walked onto, the entry offers the cabinet's minigame on the stage panel
// (the first visit's page of minigame 1), not the entry's own page, and
// keeps it on the frames after.
TEST_F(ArcadePlay, TheEntryUnderTheFirstCabinetOffersItsMinigameOnThePanel) {
    Start();
    if (HasFatalFailure()) return;
    IntoTheHub();
    if (HasFatalFailure()) return;
    Val cabinet(-4.0);
    const int cabinets = int(ToReal(F().Call(fn::instance_number, Obj(a::oScenery_Arcade_Cabinet))));
    for (int k = 0; k < cabinets; ++k) {
        const Val each = F().Call(fn::instance_find, Obj(a::oScenery_Arcade_Cabinet), k);
        if (V(each, minigame) == 1) cabinet = each;
    }
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, cabinet))) << "no cabinet of the first minigame";
    const Val entry = F().Call(fn::instance_nearest, V(cabinet, x), V(cabinet, y), Obj(a::oStageType));
    ASSERT_TRUE(Overlaps(cabinet, entry)) << "the first cabinet stands over no stage entry";
    ASSERT_TRUE(WalkOnto(entry)) << "the entry stands where no walk meets it" << Where();
    EXPECT_EQ(V(entry, arcadeCheck), 9999) << "the entry's cabinet check did not settle";
    EXPECT_EQ(V(entry, menuType), kFirstCabinetPage);
    EXPECT_EQ(ToReal(F().global[g::HUD_MenuType][0]), kFirstCabinetPage) << "the panel does not offer the minigame";
    G().Frames(kSettleFrames);
    EXPECT_EQ(ToReal(F().global[g::HUD_MenuType][0]), kFirstCabinetPage);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
