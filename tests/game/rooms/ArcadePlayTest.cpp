// The arcade hub played by key presses, through the real start-up: a player
// walks along its floor to each of its doors and props and uses it with up.
// The exit door leads to the moth hut room once up is pressed afresh at it,
// and not while the pause menu holds the game;
// the hint shop leaves for the map in moth-hut mode behind a wipe zooming out
// from its door, where a hint bought for
// the first stage sends the moth, the players and the camera to the comet
// shard it names; the jukebox, the achievements poster and the action-figure
// spot each open the menu on their own page; the entry under the first
// cabinet offers its minigame on the stage panel, and the other cabinets
// stand on the floor, the second leading into its minigame (but taking no
// up while the game is paused, from a player in the air or from the partner
// carried on the back, and counting no start past three), a locked one
// taking a found cartridge and opening its card, but not from a player
// whose attack still runs, and the last bumping under a walk off the step
// beside it across its upper half, where a walk along the floor bumps none.
// The figure gallery's shop refuses what it cannot sell and reboxes an
// unboxed figure at twice its price; its collection
// refuses a figure not owned and its prompts and views hold their moves. A
// pad player steers and closes the figure gallery by the pad; a jump from the corner
// ledge finds the ceiling secret; the shelf shows the completed huts, the
// jukebox bounces and sends up notes, an attack spins the stool. In the moth
// hut room, moon coins paid at the first hut open it and its door, which
// leads into the hub; after its stage's clear the hut opens in its other
// looks, and a visit not made through a door finds it open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "tests/game/rooms/JukeboxNotes.h"
#include "tests/game/rooms/KeyPlay.h"

KWL_BUILTIN(part_particles_count);

namespace {

namespace a = game::assets;
using kwl::Val;

// No case here reads a pixel: the frames draw on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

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
// The stage the moth hut room's locked entry leads to.
constexpr double kStageOfTheHutsEntry = 9;
// The figure gallery's depths: the shop and a figure's purchase prompt.
constexpr double kFigureShop = 1;
constexpr double kFigurePrompt = 2;
// The attack key, and the frames a held jump takes to its top.
constexpr int kAttack = 90;
constexpr int kJumpHeld = 20;

class ArcadePlay : public gametest::OwnGamePlay {
protected:
    void TearDown() override {
        UnplugPad(m_pad);
        OwnGamePlay::TearDown();
    }
    Val Player() { return First(a::kPlayerOne); }
    std::string Where() { return PlayAt(m_errors); }
    // Into the hub by the game's room change, the players settled on its
    // floor at its start.
    void IntoTheHub() {
        ASSERT_TRUE(G().Enter(a::m0)) << Where();
        G().Frames(2 * kSettleFrames);
    }
    // The room's stage entry to the stage, -4 when there is none.
    Val EntryTo(double number) {
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oStageType)))); k < n; ++k) {
            const Val each = F().Call(fn::instance_find, Obj(a::oStageType), k);
            if (V(each, stage) == number) return each;
        }
        return Val(-4.0);
    }
    // The stage entry the first minigame's cabinet stands over; no instance
    // when there is none.
    Val FirstCabinetsEntry() {
        Val cabinet(-4.0);
        const int cabinets = int(ToReal(F().Call(fn::instance_number, Obj(a::oScenery_Arcade_Cabinet))));
        for (int k = 0; k < cabinets; ++k) {
            const Val each = F().Call(fn::instance_find, Obj(a::oScenery_Arcade_Cabinet), k);
            if (V(each, minigame) == 1) cabinet = each;
        }
        if (!IsTrue(F().Call(fn::instance_exists, cabinet))) return Val(-4.0);
        const Val entry = F().Call(fn::instance_nearest, V(cabinet, x), V(cabinet, y), Obj(a::oStageType));
        return Overlaps(cabinet, entry) ? entry : Val(-4.0);
    }
    // The texts the stage panel queued for its draw this frame, one a line.
    std::string PanelTexts() {
        const Val panel = First(a::oGUI_Overworld);
        std::string texts;
        for (int q = 0; q < 4; ++q) {
            const Val list = F().Of(panel)[list_Text][double(q)];
            const int n = int(ToReal(F().Call(fn::ds_list_size, list)));
            // Each queued text is ten values, the text third.
            for (int i = 2; i < n; i += 10) {
                const Val text = F().Call(fn::ds_list_find_value, list, i);
                if (IsString(text)) texts += std::string(Value_GetText(text.get())) + "\n";
            }
        }
        return texts;
    }

    // File 0 of the save resumed on the first map, the hub entered, a walk
    // onto the prop and up: the page it opens, once it takes input; no
    // instance where a step did not come (the failure added). With drawn,
    // the frames are drawn from the page's opening on, as the running game
    // draws them.
    Val OpenedPage(const std::string& save, int32_t prop, std::optional<gametest::Drawing>* drawn = nullptr) {
        const Val none(-4.0);
        if (save.empty()) return ADD_FAILURE() << "no save to start on", none;
        Start({{"Save1.save", save}});
        if (HasFatalFailure()) return none;
        const std::string card = IntoTheFirstCard();
        if (!card.empty()) return ADD_FAILURE() << card << Where(), none;
        if (!InRoom(a::w1, kDoorFrames)) return ADD_FAILURE() << "file 0 did not resume on the first map" << Where(), none;
        IntoTheHub();
        if (HasFatalFailure()) return none;
        if (!WalkOnto(First(prop))) return ADD_FAILURE() << "the walk did not stop on the prop" << Where(), none;
        if (drawn != nullptr) drawn->emplace();
        Press(kUp);
        if (!Exists(a::oMenu)) return ADD_FAILURE() << "up opened no menu" << Where(), none;
        const Val menu = First(a::oMenu);
        if (!Until([&] { return V(menu, menuActive) > 2; }, kSettleFrames)) {
            return ADD_FAILURE() << "the page took no input" << Where(), none;
        }
        return menu;
    }

    // Escape pauses the game, up is held through the pause, the check given
    // each of those frames, and Escape closes the pause menu again; a fatal
    // failure where a step did not come.
    void UpHeldWhilePaused(const std::function<void(int)>& check) {
        IO_OnKeyDown(kEscape, 0, false);
        ASSERT_TRUE(Until([&] { return IsTrue(F().global[g::pause_All]); }, kSettleFrames)) << "Escape did not pause"
                                                                                            << Where();
        IO_OnKeyUp(kEscape, 0);
        IO_OnKeyDown(kUp, 0, false);
        for (int n = 0; n < kSettleFrames; ++n) {
            G().Frames(1);
            ASSERT_TRUE(IsTrue(F().global[g::pause_All])) << "the pause ended, frame " << n << Where();
            check(n);
        }
        IO_OnKeyUp(kUp, 0);
        for (int tries = 0; tries < 4 && Exists(a::oMenu); ++tries) {
            Press(kEscape);
            G().Frames(kSettleFrames);
        }
        ASSERT_FALSE(Exists(a::oMenu)) << "Escape did not close the menu" << Where();
    }

    // A key tapped: whether the sound (none when -1) was heard as the menu
    // took it.
    bool TapHeard(int key, int32_t sound) {
        IO_OnKeyDown(key, 0, false);
        G().Frames(2);
        const bool heard = sound >= 0 && gametest::Sounding(sound);
        IO_OnKeyUp(key, 0);
        G().Frames(10);
        return heard;
    }
    // The figure gallery's cursor along each row of its grid (right wraps
    // within a row), then down a row, to the first figure that is wanted;
    // false when none comes.
    bool GalleryTo(const Val& menu, const std::function<bool(double)>& wanted) {
        constexpr int kDown = 40;
        const auto figure = [&] { return V(menu, actionfiguresValue); };
        for (int n = 0; n < 72 && !wanted(figure()); ++n) TapHeard(n % 8 == 7 ? kDown : kRight, -1);
        return wanted(figure());
    }

    // File 0 of a save that has cleared the stages and taken the first
    // stage's moon coins, the first hut holding the coins paid, resumed on
    // the first map; then the moth hut room by the game's room change.
    void IntoTheHutRoom(const std::vector<int>& cleared, const std::string& paid) {
        const std::string progress = ProgressSave(cleared, "0|-1", 1, 1);
        ASSERT_FALSE(progress.empty()) << "no save to start on";
        Start({{"Save1.save", WithEntries(WithEntries(progress, "coins_Moon", {{0, "2-2-2-2-2"}}), "arcade_Huts",
                                          {{0, paid}})}});
        if (HasFatalFailure()) return;
        ASSERT_EQ(IntoTheFirstCard(), "") << Where();
        ASSERT_TRUE(InRoom(a::w1, kDoorFrames)) << "file 0 did not resume on the first map" << Where();
        ASSERT_TRUE(G().Enter(a::m1)) << Where();
        G().Frames(2 * kSettleFrames);
    }

    // The scoreboard's marks, as the run holds them.
    std::string Marks() {
        std::string marks;
        for (double k = 0; k < ToReal(F().Call(fn::array_length, F().global[g::array_Scoreboard])); ++k) {
            marks += std::to_string(int(ToReal(F().global[g::array_Scoreboard][k]))) + ",";
        }
        return marks;
    }

    // Whether the coin, followed until it is gone with its frames drawn,
    // rose well above its start and came back down to it, resting there
    // squashed.
    bool CoinLands(const Val& coin) {
        const gametest::Drawing drawn;
        const double startY = V(coin, origin_Y);
        double highest = startY;
        bool landed = false;
        const bool gone = Until([&] {
            if (!IsTrue(F().Call(fn::instance_exists, coin))) return true;
            highest = std::min(highest, V(coin, y));
            landed = landed || (V(coin, y) == startY && V(coin, isActive) == 1 && V(coin, squish_XScale) > 1);
            return false;
        }, kDoorFrames);
        if (!gone) ADD_FAILURE() << "the coin never went";
        if (highest > startY - 16) ADD_FAILURE() << "the coin did not pop up: highest " << highest;
        if (!landed) ADD_FAILURE() << "the coin went before it landed";
        return gone && landed && highest <= startY - 16;
    }
    // Whether the hut, just begun to open, plays its opening frames over
    // several steps while the view shakes, then takes its open look.
    bool PlaysItsOpening(const Val& hut) {
        int steps = 0;
        double shake = 0;
        const bool open = Until([&] {
            if (V(hut, isActive) != 1) return true;
            ++steps;
            shake = std::max(shake, std::abs(ToReal(F().global[g::screenShake_V])));
            return false;
        }, kSettleFrames);
        if (steps < 3) ADD_FAILURE() << "the hut opened in " << steps << " steps, its opening unplayed";
        if (shake == 0) ADD_FAILURE() << "the view did not shake as the hut opened";
        return open && steps >= 3 && shake > 0;
    }

    // A pad a case plugs in, pulled out after it.
    Pad m_pad;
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

// Up pressed at the exit door while the pause menu holds the game opens
// nothing: the door stays idle and no player takes the door state. Once the
// menu is closed, up pressed afresh takes the players through.
TEST_F(ArcadePlay, UpAtTheExitDoorWhileTheGameIsPausedOpensNothing) {
    Start();
    if (HasFatalFailure()) return;
    IntoTheHub();
    if (HasFatalFailure()) return;
    const Val door = First(a::oScenery_Arcade_Door);
    ASSERT_TRUE(WalkOnto(door)) << "the door stands where no walk meets it" << Where();
    G().Frames(kSettleFrames);
    ASSERT_EQ(V(door, holdLock), 0) << "standing at the door did not arm it";
    UpHeldWhilePaused([&](int n) {
        EXPECT_EQ(V(door, isActive), 0) << "the paused door opened, frame " << n;
        EXPECT_EQ(V(door, transition), -4) << "frame " << n;
        EXPECT_NE(V(Player(), state), kDoorState) << "frame " << n;
    });
    if (HasFatalFailure()) return;
    ASSERT_EQ(G().Room(), a::m0);
    G().Frames(kSettleFrames);
    Press(kUp);
    EXPECT_TRUE(InRoom(a::m1, kDoorFrames)) << "the door did not lead on once the game ran again" << Where();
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
    // The shop's wipe closes the screen zooming out from the shop's door.
    ASSERT_TRUE(Exists(a::kTransitionZoomPoint)) << "the hub holds no point for the shop's wipe";
    const Val point = First(a::kTransitionZoomPoint);
    EXPECT_TRUE(V(point, x) > V(shop, bbox_left) && V(point, x) < V(shop, bbox_right) &&
                V(point, y) > V(shop, bbox_top) && V(point, y) < V(shop, bbox_bottom))
        << "the wipe's point is not at the shop's door";
    ASSERT_TRUE(Until([&] { return Exists(a::oGUI_ScreenTransition); }, kShopFrames)) << "the shop closed no screen";
    const Val wipe = First(a::oGUI_ScreenTransition);
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(wipe)[tInit]); }, 5)) << Where();
    G().Frames(2);
    ASSERT_EQ(V(wipe, isActive), 0) << "the wipe is not closing the screen";
    EXPECT_EQ(ToReal(F().Of(wipe)[transitionDir][0.0]), 7) << "the wipe is no zoom on a point";
    const double viewX = ToReal(F().global[g::view_X]), viewY = ToReal(F().global[g::view_Y]);
    EXPECT_EQ(V(wipe, drawOffset_X), V(point, x) + 3 - viewX) << "the wipe is not drawn at the shop's door";
    EXPECT_EQ(V(wipe, drawOffset_Y), V(point, y) - 2 - viewY);
    EXPECT_GT(V(wipe, drawOffset_X), 0);
    EXPECT_LT(V(wipe, drawOffset_X), 320);
    EXPECT_GT(V(wipe, drawOffset_Y), 0);
    EXPECT_LT(V(wipe, drawOffset_Y), 180);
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
    std::optional<gametest::Drawing> drawing;
    const std::string save = ProgressSave({61}, "0|-1", 1, 1);
    const Val menu = OpenedPage(WithEntries(save, "arcade_Jukebox", {{0, "2"}, {1, "2"}, {2, "2"}}),
                                a::oScenery_Arcade_Jukebox, &drawing);
    if (HasFailure()) return;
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
    std::optional<gametest::Drawing> drawing;
    const Val menu = OpenedPage(ProgressSave({61}, "0|-1", 1, 1), a::oScenery_Arcade_Poster_Achievements, &drawing);
    if (HasFailure()) return;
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
    const Val menu =
        OpenedPage(With(ProgressSave({61, 8}, "0|-1", 1, 1), "coins_Star", "9999"), a::oEvent_Arcade_ActionFigures);
    if (HasFailure()) return;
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

// An unboxed figure shown in the collection, its page drawn on each frame as
// the running game draws it: confirmed, it stands in its poses view with the
// first pose icon chosen; right moves the choice along the icons and a
// confirm plays the chosen pose; the step icon, confirmed, opens the
// step-through view, where right steps the pose on by a frame, left from
// the first frame wraps to the frame count, and a held up or down zooms the
// figure in or out.
TEST_F(ArcadePlay, AnUnboxedFiguresPosesPlayStepAndZoomOnTheDrawnPage) {
    constexpr int kDown = 40;
    constexpr double kCollection = 5, kPoses = 8, kStepThrough = 9, kUnboxed = 2;
    std::map<int, std::string> unboxed;
    for (int k = 0; k < 64; ++k) unboxed[k] = "2";
    std::optional<gametest::Drawing> drawing;
    const Val menu = OpenedPage(WithEntries(ProgressSave({61, 8}, "0|-1", 1, 1), "arcade_ActionFigures", unboxed),
                                a::oEvent_Arcade_ActionFigures, &drawing);
    if (HasFailure()) return;
    const auto figure = [&] { return V(menu, actionfiguresValue); };
    const auto hidden = [&] {
        return ToReal(F().Of(menu)[coordShift][1][figure()][3]) == V(menu, actionfiguresMax);
    };
    for (int n = 0; n < 3 && figure() != 1; ++n) Press(n == 0 ? kDown : kRight);
    ASSERT_EQ(figure(), 1) << "no collection row" << Where();
    Press(kJump);
    ASSERT_EQ(V(menu, menuDepth), kCollection) << Where();
    // Along each row (right wraps within it), then down a row.
    const int columns = int(V(menu, actionfiguresColumns));
    for (int n = 0; n < 64 && hidden(); ++n) Press(n % columns == columns - 1 ? kDown : kRight);
    ASSERT_FALSE(hidden()) << "the collection shows no figure" << Where();
    const double shown = figure();
    ASSERT_EQ(ToReal(F().global[g::array_ActionFigures][shown]), kUnboxed);
    const auto pose = [&] { return ToReal(F().Of(menu)[coordShift][2][4][2]); };
    const auto poseFrame = [&] { return ToReal(F().Of(menu)[coordShift][2][4][3]); };

    Press(kJump);
    ASSERT_EQ(V(menu, menuDepth), kPoses) << "the unboxed figure opened no poses view" << Where();
    EXPECT_EQ(V(menu, actionfiguresActionValue), 1);
    const double actions = V(menu, actionfiguresActions);
    ASSERT_GE(actions, 2) << "the figure has one pose to choose";
    Press(kRight);
    EXPECT_EQ(V(menu, actionfiguresActionValue), 2) << "right did not move along the icons" << Where();
    Press(kJump);
    EXPECT_EQ(V(menu, actionfiguresActive), 1) << "the confirm played no pose" << Where();
    EXPECT_EQ(pose(), ToReal(F().Of(menu)[actionfiguresInfo][shown][4])) << "the shown pose is not the chosen one";

    // Left past the first icon to the step icon, and into the step-through.
    for (int n = 0; n < 4 && V(menu, actionfiguresActionValue) != 0; ++n) Press(kLeft);
    ASSERT_EQ(V(menu, actionfiguresActionValue), 0) << Where();
    Press(kJump);
    ASSERT_EQ(V(menu, menuDepth), kStepThrough) << "the step icon opened no step-through" << Where();
    EXPECT_EQ(V(menu, actionfiguresActive), -1) << "the pose plays on in the step-through";
    // Each right shows the next whole frame of the pose, wrapping past its
    // last back to the first.
    const double frames = ToReal(F().Of(menu)[coordShift][2][4][4]);
    for (int n = 0; n < 2; ++n) {
        const double frame = poseFrame();
        Press(kRight);
        EXPECT_NE(poseFrame(), frame) << "right did not step the pose on" << Where();
        EXPECT_EQ(poseFrame(), std::round(poseFrame())) << "the step shows part of a frame";
        EXPECT_GE(poseFrame(), 0);
        EXPECT_LE(poseFrame(), frames);
    }
    // On round to the first frame, and left from it: the pose's last step,
    // the frame count.
    for (int n = 0; n <= int(frames) + 1 && poseFrame() != 0; ++n) Press(kRight);
    ASSERT_EQ(poseFrame(), 0) << "right never came round to the first frame" << Where();
    Press(kLeft);
    EXPECT_EQ(poseFrame(), frames) << "left from the first frame did not wrap to the frame count" << Where();
    // A held up zooms in, a held down back out (never below the figure's
    // own size).
    const auto scale = [&] { return std::abs(V(menu, actionfiguresCharacterScaleX)); };
    const double before = scale();
    const auto hold = [&](int key) {
        IO_OnKeyDown(key, 0, false);
        G().Frames(kSettleFrames);
        IO_OnKeyUp(key, 0);
        G().Frames(2);
    };
    hold(kUp);
    const double zoomed = scale();
    EXPECT_GT(zoomed, before) << "a held up did not zoom in" << Where();
    hold(kDown);
    EXPECT_LT(scale(), zoomed) << "a held down did not zoom out" << Where();
    EXPECT_GE(scale(), 1 - 1e-6);
    for (int tries = 0; tries < 12 && Exists(a::oMenu); ++tries) Press(kEscape);
    EXPECT_FALSE(Exists(a::oMenu)) << "the page did not close" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The figure gallery's shop, on a file whose first boss stage is cleared,
// which puts its figures on show, they by turns not owned, boxed and
// unboxed, with 200 coins. The page's up toggles its choice with a jiggle;
// in the shop left from the first figure wraps to the row's end and up from
// the fourth to the last row; a locked figure, a boxed one and one priced
// over the coins are refused aloud; an unboxed one is offered boxed again at
// twice its price, titled so, with directions held still on its prompt, and
// bought with the rebox sound and the enter sound.
TEST_F(ArcadePlay, TheFigureShopRefusesWhatItCannotSellAndReboxesAnUnboxedFigureAtTwiceItsPrice) {
    constexpr int kDown = 40, kBackspace = 8;
    constexpr double kPageMenu = 0, kShop = 1, kBuy = 2, kNotOwned = 0, kBoxed = 1, kUnboxed = 2;
    std::map<int, std::string> states;
    for (int k = 0; k < 64; ++k) states[k] = std::to_string(k % 3);
    const Val menu =
        OpenedPage(With(WithEntries(ProgressSave({61, 8}, "0|-1", 1, 1), "arcade_ActionFigures", states),
                        "coins_Star", "200"),
                   a::oEvent_Arcade_ActionFigures);
    if (HasFailure()) return;
    const auto figure = [&] { return V(menu, actionfiguresValue); };
    const auto hidden = [&](double v) { return ToReal(F().Of(menu)[coordShift][1][v][3]) == V(menu, actionfiguresMax); };
    const auto state = [&](double v) { return ToReal(F().global[g::array_ActionFigures][v]); };
    const auto price = [&](double v) { return ToReal(F().Of(menu)[actionfiguresInfo][v][0]); };
    const auto coins = [&] { return ToReal(F().global[g::coins]); };
    const auto tap = [&](int key, int32_t sound) { return TapHeard(key, sound); };
    const auto to = [&](const std::function<bool(double)>& wanted) { return GalleryTo(menu, wanted); };

    // The page's up: the other choice, the list jiggled the other way (a
    // jiggle of -3 is drawn from the frame it is set in as 2.5, -2, ...).
    ASSERT_EQ(figure(), 0);
    IO_OnKeyDown(kUp, 0, false);
    double jiggle = 0;
    for (int f = 0; f < 3 && jiggle == 0; ++f) {
        G().Frames(1);
        jiggle = V(menu, actionfiguresJiggleX);
    }
    IO_OnKeyUp(kUp, 0);
    G().Frames(10);
    EXPECT_EQ(figure(), 1) << "up did not toggle the page's choice" << Where();
    EXPECT_EQ(jiggle, 2.5) << "up did not jiggle the list by -3";
    tap(kUp, -1);
    ASSERT_EQ(figure(), 0) << "a second up did not toggle back" << Where();

    // Into the shop: the grid's wraps.
    tap(kJump, -1);
    ASSERT_EQ(V(menu, menuDepth), kShop) << Where();
    ASSERT_EQ(figure(), 0);
    tap(kLeft, -1);
    EXPECT_EQ(figure(), 7) << "left from the first figure did not wrap to the row's end" << Where();
    for (int n = 0; n < 8 && figure() != 3; ++n) tap(kRight, -1);
    ASSERT_EQ(figure(), 3) << Where();
    tap(kUp, -1);
    EXPECT_EQ(figure(), 59) << "up from the fourth figure did not wrap to the last row" << Where();

    // A locked figure, then a boxed one: refused, the shop kept.
    ASSERT_TRUE(hidden(figure())) << "the last row shows a figure";
    EXPECT_TRUE(tap(kJump, a::kSoundRefusal)) << "a locked figure was not refused aloud" << Where();
    EXPECT_EQ(V(menu, menuDepth), kShop);
    tap(kDown, -1);
    ASSERT_TRUE(to([&](double v) { return !hidden(v) && state(v) == kBoxed; })) << "no boxed figure on show";
    EXPECT_TRUE(tap(kJump, a::kSoundRefusal)) << "a boxed figure was not refused aloud" << Where();
    EXPECT_EQ(V(menu, menuDepth), kShop);

    // An unboxed one of the cheapest: twice its price, titled as boxed
    // again, bought.
    ASSERT_TRUE(to([&](double v) { return !hidden(v) && state(v) == kUnboxed && 2 * price(v) <= coins(); }))
        << "no unboxed figure on show that the coins buy twice";
    const double reboxed = figure(), twice = 2 * price(reboxed), before = coins();
    G().Frames(2);
    EXPECT_EQ(V(menu, actionfiguresRebox), 1) << "the unboxed figure is not offered boxed again";
    const std::string again = " (" + std::string(Value_GetText(F().Call(fn::string, F().Call(translate, 275)).get())) + ")";
    bool titled = false;
    for (const std::string& text : QueuedTexts(menu)) titled = titled || text.find(again) != std::string::npos;
    EXPECT_TRUE(titled) << "the title does not say the figure is boxed again";
    tap(kJump, -1);
    ASSERT_EQ(V(menu, menuDepth), kBuy) << "the unboxed figure's price was refused" << Where();
    for (int key : {kLeft, kRight, kUp, kDown}) {
        tap(key, -1);
        EXPECT_EQ(figure(), reboxed) << "a direction moved the cursor on the purchase prompt, key " << key;
        EXPECT_EQ(V(menu, menuDepth), kBuy);
    }
    IO_OnKeyDown(kJump, 0, false);
    G().Frames(2);
    EXPECT_TRUE(gametest::Sounding(a::kSoundGalleryRebox)) << "no rebox sound";
    EXPECT_TRUE(gametest::Sounding(a::kSoundMenuEnter)) << "no enter sound";
    IO_OnKeyUp(kJump, 0);
    EXPECT_EQ(state(reboxed), kBoxed) << "the figure was not boxed again" << Where();
    EXPECT_TRUE(Until([&] { return coins() == before - twice; }, 600))
        << "not twice the price paid: " << before - coins() << " of " << twice << Where();

    // Now short of coins: a figure not owned, priced over them, refused.
    ASSERT_TRUE(Until([&] { return V(menu, starSteal) == 0 && V(menu, menuDepth) == kShop; }, 600)) << Where();
    ASSERT_TRUE(to([&](double v) { return !hidden(v) && state(v) == kNotOwned && price(v) > coins(); }))
        << "no figure on show priced over the coins left";
    EXPECT_TRUE(tap(kJump, a::kSoundRefusal)) << "a figure over the coins was not refused aloud" << Where();
    EXPECT_EQ(V(menu, menuDepth), kShop);
    tap(kBackspace, -1);
    EXPECT_EQ(V(menu, menuDepth), kPageMenu) << Where();
    EXPECT_EQ(figure(), 0) << "the cancel from the shop left the cursor off the shop";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The collection of the same file: a figure not owned is refused aloud; a
// boxed one goes through its unbox prompts, where directions hold still, to
// its poses, where a held up or down holds the pose choice; the step-through
// view's confirm replays the chosen icon silently and its zoom stops at
// 1.75; the cancels go back from the step-through to the poses, from the
// poses to the collection and from the collection to the page with the
// collection chosen.
TEST_F(ArcadePlay, TheCollectionRefusesAFigureNotOwnedAndItsPromptsAndViewsHoldTheirMoves) {
    constexpr int kDown = 40, kBackspace = 8;
    constexpr double kPageMenu = 0, kCollection = 5, kUnboxPrompt = 6, kUnboxConfirm = 7, kPoses = 8,
                     kStepThrough = 9, kNotOwned = 0, kBoxed = 1, kZoomMax = 1.75;
    std::map<int, std::string> states;
    for (int k = 0; k < 64; ++k) states[k] = std::to_string(k % 3);
    const Val menu = OpenedPage(WithEntries(ProgressSave({61, 8}, "0|-1", 1, 1), "arcade_ActionFigures", states),
                                a::oEvent_Arcade_ActionFigures);
    if (HasFailure()) return;
    const auto figure = [&] { return V(menu, actionfiguresValue); };
    const auto hidden = [&](double v) { return ToReal(F().Of(menu)[coordShift][1][v][3]) == V(menu, actionfiguresMax); };
    const auto state = [&](double v) { return ToReal(F().global[g::array_ActionFigures][v]); };
    const auto depth = [&] { return V(menu, menuDepth); };
    const auto tap = [&](int key, int32_t sound) { return TapHeard(key, sound); };
    const auto to = [&](const std::function<bool(double)>& wanted) { return GalleryTo(menu, wanted); };

    tap(kDown, -1);
    ASSERT_EQ(figure(), 1) << "no collection row" << Where();
    tap(kJump, -1);
    ASSERT_EQ(depth(), kCollection) << Where();
    ASSERT_TRUE(to([&](double v) { return !hidden(v) && state(v) == kNotOwned; })) << "no figure on show not owned";
    EXPECT_TRUE(tap(kJump, a::kSoundRefusal)) << "a figure not owned was not refused aloud" << Where();
    EXPECT_EQ(depth(), kCollection);

    // A boxed one, through both prompts, directions held still on each.
    ASSERT_TRUE(to([&](double v) { return !hidden(v) && state(v) == kBoxed; })) << "no boxed figure on show";
    const double chosen = figure();
    for (double prompt : {kUnboxPrompt, kUnboxConfirm}) {
        tap(kJump, -1);
        ASSERT_EQ(depth(), prompt) << Where();
        for (int key : {kLeft, kRight, kUp, kDown}) {
            tap(key, -1);
            EXPECT_EQ(figure(), chosen) << "a direction moved the cursor on prompt " << prompt << ", key " << key;
            EXPECT_EQ(depth(), prompt);
        }
    }
    tap(kJump, -1);
    ASSERT_EQ(depth(), kPoses) << "the figure was not unboxed into its poses" << Where();

    // The poses: a held up holds the choice where a right would move it.
    ASSERT_EQ(V(menu, actionfiguresActionValue), 1);
    IO_OnKeyDown(kUp, 0, false);
    G().Frames(4);
    tap(kRight, -1);
    IO_OnKeyUp(kUp, 0);
    G().Frames(4);
    EXPECT_EQ(V(menu, actionfiguresActionValue), 1) << "the choice moved while up was held" << Where();
    tap(kLeft, -1);
    ASSERT_EQ(V(menu, actionfiguresActionValue), 0) << "left did not choose the step icon" << Where();
    tap(kJump, -1);
    ASSERT_EQ(depth(), kStepThrough) << Where();

    // The step-through: a confirm replays the icon's choice without a sound;
    // a long held up zooms no further than 1.75.
    ASSERT_FALSE(gametest::Sounding(a::kSoundMenuEnter));
    EXPECT_FALSE(tap(kJump, a::kSoundMenuEnter)) << "the step-through's confirm sounded";
    EXPECT_EQ(V(menu, actionfiguresActive), -1) << Where();
    EXPECT_EQ(depth(), kStepThrough);
    IO_OnKeyDown(kUp, 0, false);
    G().Frames(60);
    EXPECT_DOUBLE_EQ(std::abs(V(menu, actionfiguresCharacterScaleX)), kZoomMax) << "the zoom went past its limit";
    EXPECT_DOUBLE_EQ(std::abs(V(menu, actionfiguresCharacterScaleY)), kZoomMax);
    IO_OnKeyUp(kUp, 0);
    G().Frames(4);

    // Back out, one cancel a step.
    tap(kBackspace, -1);
    EXPECT_EQ(depth(), kPoses) << Where();
    tap(kBackspace, -1);
    EXPECT_EQ(depth(), kCollection) << "the cancel from the poses did not go back to the collection" << Where();
    tap(kBackspace, -1);
    EXPECT_EQ(depth(), kPageMenu) << Where();
    EXPECT_EQ(figure(), 1) << "the cancel from the collection did not keep the collection chosen";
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
    const Val entry = FirstCabinetsEntry();
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, entry))) << "the first cabinet stands over no stage entry";
    ASSERT_TRUE(WalkOnto(entry)) << "the entry stands where no walk meets it" << Where();
    EXPECT_EQ(V(entry, arcadeCheck), 9999) << "the entry's cabinet check did not settle";
    EXPECT_EQ(V(entry, menuType), kFirstCabinetPage);
    EXPECT_EQ(ToReal(F().global[g::HUD_MenuType][0]), kFirstCabinetPage) << "the panel does not offer the minigame";
    G().Frames(kSettleFrames);
    EXPECT_EQ(ToReal(F().global[g::HUD_MenuType][0]), kFirstCabinetPage);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The first moth hut, in the moth hut room, paid by a file that holds five
// moon coins, three of them paid in already: each press of up at the shut
// hut pays one coin in while the lamp beside it creeps nearer; the coin that
// fills it starts the unlock scene, after which the hut opens, its warp and
// then its door come to life, and the door stays open. Up on the open door
// takes the players into the hub; the hub's exit brings them back to a hut
// shown open at once, the players left where that exit put them.
TEST_F(ArcadePlay, CoinsPaidAtTheFirstHutOpenItAndItsDoorWhichLeadsToTheHubAndBack) {
    IntoTheHutRoom({61}, "3");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::pScenery_MothHut) && Exists(a::pScenery_MothHut_Door) && Exists(a::oScenery_LampMechanism) &&
                Exists(a::oVaduv))
        << "the moth hut room holds no hut, door, warp or lamp";
    const Val hut = First(a::pScenery_MothHut);
    const Val door = First(a::pScenery_MothHut_Door);
    const Val warp = First(a::oScenery_LampMechanism);
    const Val lamp = First(a::oVaduv);
    ASSERT_EQ(V(hut, coins), 3);
    ASSERT_EQ(V(hut, threshold), 5);
    EXPECT_EQ(V(hut, isActive), 0);
    EXPECT_EQ(V(door, isActive), 0);
    EXPECT_EQ(V(lamp, x), V(lamp, origin_X) - 3) << "the lamp does not wait nearer with three coins in";

    // Up on the shut door pays in, one coin a press.
    ASSERT_TRUE(WalkOnto(door)) << "the door stands where no walk meets it" << Where();
    ASSERT_TRUE(Overlaps(Player(), hut));
    Press(kUp);
    EXPECT_EQ(V(hut, coins), 4) << Where();
    EXPECT_EQ(V(door, isActive), 0) << "up on the shut door did more than pay";
    EXPECT_EQ(G().Room(), a::m1);
    // The paid coin pops up out of the hut, hops and falls back to the height
    // it started from, where it lands squashed before it goes; drawn, as the
    // running game draws it.
    ASSERT_TRUE(Exists(a::oMothHut_Coin)) << "the deposit made no coin";
    EXPECT_TRUE(CoinLands(First(a::oMothHut_Coin))) << Where();
    EXPECT_EQ(V(lamp, x), V(lamp, origin_X) - 4) << "the lamp did not creep nearer";
    Press(kUp);
    ASSERT_EQ(V(hut, coins), 5) << Where();
    EXPECT_EQ(ToReal(F().global[g::array_MothHut][0.0][0.0]), 5);
    EXPECT_TRUE(IsTrue(F().global[g::cutscene_Cinematic])) << "the filling coin started no unlock scene";

    // The hut opens once the coins have landed; the lamp hops; the warp
    // comes to life and then the door, which opens and stays open.
    ASSERT_TRUE(Until([&] { return V(hut, isActive) >= 1; }, kDoorFrames)) << "the hut never opened" << Where();
    EXPECT_TRUE(PlaysItsOpening(hut)) << Where();
    int frame = 0, warpAt = -1, doorAt = -1;
    bool hopped = false;
    double lampPhase = 0;
    ASSERT_TRUE(Until([&] {
        ++frame;
        // The warp has no state until the hut gives it one.
        const bool warpStated = IsTrue(F().Call(fn::variable_instance_exists, warp, "isActive"_s));
        if (warpAt < 0 && warpStated && V(warp, isActive) == 1) warpAt = frame;
        if (doorAt < 0 && V(door, isActive) >= 1) doorAt = frame;
        hopped = hopped || V(lamp, isActive) >= 1;
        lampPhase = std::max(lampPhase, V(lamp, isActive));
        return !IsTrue(F().global[g::cutscene_Cinematic]);
    }, 2 * kDoorFrames)) << "the unlock scene never ended" << Where();
    EXPECT_EQ(V(hut, isActive), 2);
    EXPECT_EQ(V(hut, sprite_index), a::kSpriteMothHut1Open);
    EXPECT_GE(warpAt, 0) << "the warp never came to life";
    EXPECT_EQ(doorAt - warpAt, 240) << "the warp and the door did not come to life one after the other";
    EXPECT_TRUE(hopped) << "the lamp did not hop at the full hut";
    EXPECT_GE(lampPhase, 2) << "the lamp did not rise once the hut had opened";
    G().Frames(kSettleFrames);
    EXPECT_EQ(V(door, isActive), 2) << "the door did not stay open";

    // Up on the open door: every player takes the door state and the door's
    // transition leads into the hub, at the door's arrival spot.
    Press(kUp);
    EXPECT_EQ(V(Player(), state), kDoorState) << Where();
    ASSERT_TRUE(InRoom(a::m0, kDoorFrames)) << "the open door did not lead into the hub" << Where();
    G().Frames(1);
    EXPECT_EQ(V(Player(), x), 120) << Where();
    EXPECT_NEAR(V(Player(), y), 340, 8) << Where();

    // The hub's exit leads back: the hut is open from the room's first
    // counted step, with its door and warp, and the players stay where the
    // exit put them.
    G().Frames(2 * kSettleFrames);
    ASSERT_TRUE(WalkOnto(First(a::oScenery_Arcade_Door))) << Where();
    Press(kUp);
    ASSERT_TRUE(InRoom(a::m1, kDoorFrames)) << "the hub's exit did not lead back" << Where();
    ASSERT_TRUE(Until([&] { return V(First(a::pScenery_MothHut), isActive) != 0; }, 3)) << "not open at once" << Where();
    EXPECT_EQ(V(First(a::pScenery_MothHut), isActive), 2);
    EXPECT_EQ(V(First(a::pScenery_MothHut), sprite_index), a::kSpriteMothHut1Open);
    EXPECT_EQ(V(First(a::pScenery_MothHut_Door), isActive), 2);
    EXPECT_EQ(V(First(a::oScenery_LampMechanism), isActive), 2);
    EXPECT_EQ(V(First(a::oScenery_LampMechanism), sprite_index), a::kSpriteLampMechanismDone);
    EXPECT_EQ(V(Player(), x), kHutArrivalX) << "the open hut moved the players off the exit's spot" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The hut scene's warp is the lamp mechanism: held on its first frame while
// the hut is shut, started once the hut has opened, it plays its run once
// and finishes, switching the room's bonus gate on, unlocking the room's
// locked entry to stage 9 and taking its finished look, in the same visit,
// with no second entry to the room. The gate, open from the room's start,
// plays its opening once more.
TEST_F(ArcadePlay, TheOpenedHutStartsTheLampMechanismWhichPlaysOnceAndSwitchesTheGateOn) {
    IntoTheHutRoom({61}, "4");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::pScenery_MothHut) && Exists(a::oScenery_LampMechanism) && Exists(a::kBonusWarp))
        << "the moth hut room holds no hut, lamp mechanism or bonus gate";
    const Val hut = First(a::pScenery_MothHut);
    const Val mechanism = First(a::oScenery_LampMechanism);
    const Val gate = First(a::kBonusWarp);
    EXPECT_EQ(V(mechanism, image_index), 0) << "the waiting mechanism left its first frame";
    EXPECT_EQ(V(gate, isActive), 2) << "the gate does not stand open as a room's bonus gate starts";
    const Val lockedEntry = EntryTo(kStageOfTheHutsEntry);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, lockedEntry))) << "the room holds no entry to stage 9";
    EXPECT_EQ(V(lockedEntry, isUnlocked), 0) << "the entry to stage 9 is not locked while the hut is shut";
    ASSERT_TRUE(WalkOnto(First(a::pScenery_MothHut_Door))) << Where();
    Press(kUp);
    ASSERT_EQ(V(hut, coins), 5) << Where();

    // Followed frame by frame from the coin that fills the hut: the frames
    // the mechanism runs, the frames it shows, and when it finishes.
    int frame = 0, startedAt = -1, finishedAt = -1, gateAt = -1;
    std::set<int> shown;
    ASSERT_TRUE(Until([&] {
        ++frame;
        const bool stated = IsTrue(F().Call(fn::variable_instance_exists, mechanism, "isActive"_s));
        if (stated && V(mechanism, isActive) == 1) {
            if (startedAt < 0) startedAt = frame;
            shown.insert(int(V(mechanism, image_index)));
        }
        if (finishedAt < 0 && stated && V(mechanism, isActive) == 2) finishedAt = frame;
        // Switched on, the gate plays its opening again from its start.
        if (gateAt < 0 && V(gate, isActive) == 1 && V(gate, sprite_index) == a::kBonusGateSprite &&
            V(gate, image_index) <= 1) {
            gateAt = frame;
        }
        return !IsTrue(F().global[g::cutscene_Cinematic]);
    }, 2 * kDoorFrames)) << "the unlock scene never ended" << Where();
    EXPECT_EQ(V(hut, isActive), 2);
    ASSERT_GE(startedAt, 0) << "the opened hut never started the mechanism";
    EXPECT_GE(shown.size(), 3u) << "the started mechanism did not play its run";
    ASSERT_GT(finishedAt, startedAt) << "the started mechanism never finished";
    EXPECT_EQ(V(mechanism, sprite_index), a::kSpriteLampMechanismDone);
    EXPECT_EQ(gateAt, finishedAt) << "the gate was not switched on as the mechanism finished";
    EXPECT_EQ(V(mechanism, isActive), 2) << "the finished mechanism ran again";
    EXPECT_EQ(V(lockedEntry, isUnlocked), 1) << "the finished mechanism left the entry to stage 9 locked";
    EXPECT_EQ(G().Room(), a::m1);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Once the first hut's stage is cleared the hut wears its other looks: paid
// full, it plays its opening from its cleared closed look and turns to its
// cleared open look; the room started again by the game's own room change,
// not through a door, shows it open at once, with the room's entry to stage
// 9 unlocked, and puts the players at the hut's arrival spot.
TEST_F(ArcadePlay, TheFirstHutAfterItsStagesClearOpensInItsOtherLooksAndPutsPlayersNotBroughtByADoorAtItsSpot) {
    constexpr double kStageOfTheFirstHut = 7;
    constexpr double kRestoredX = 40, kRestoredY = 330;
    IntoTheHutRoom({61, int(kStageOfTheFirstHut)}, "4");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::pScenery_MothHut)) << "the moth hut room holds no hut";
    const Val hut = First(a::pScenery_MothHut);
    EXPECT_EQ(V(hut, sprite_index), a::kSpriteMothHut1Cleared) << "the hut does not wear its look after the clear";
    ASSERT_TRUE(WalkOnto(First(a::pScenery_MothHut_Door))) << "the door stands where no walk meets it" << Where();
    Press(kUp);
    ASSERT_EQ(V(hut, coins), 5) << Where();
    ASSERT_TRUE(Until([&] { return V(hut, isActive) >= 1; }, kDoorFrames)) << "the hut never opened" << Where();
    EXPECT_TRUE(PlaysItsOpening(hut)) << Where();
    EXPECT_EQ(V(hut, sprite_index), a::kSpriteMothHut1OpenCleared);
    ASSERT_TRUE(Until([&] { return !IsTrue(F().global[g::cutscene_Cinematic]); }, 2 * kDoorFrames))
        << "the unlock scene never ended" << Where();

    // Started again by the game's own room change, with no door that led
    // here: the players stand at the hut's spot, the hut open at once.
    ASSERT_TRUE(G().EnterAfresh(a::m1)) << Where();
    ASSERT_TRUE(Until([&] { return V(First(a::pScenery_MothHut), isActive) != 0; }, kSettleFrames))
        << "not open at once" << Where();
    EXPECT_EQ(V(First(a::pScenery_MothHut), sprite_index), a::kSpriteMothHut1OpenCleared);
    EXPECT_EQ(V(First(a::pScenery_MothHut_Door), isActive), 2);
    EXPECT_EQ(V(EntryTo(kStageOfTheHutsEntry), isUnlocked), 1) << "the open hut left the entry to stage 9 locked";
    EXPECT_EQ(V(Player(), x), kRestoredX) << Where();
    EXPECT_NEAR(V(Player(), y), kRestoredY, 8) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// On a file that has found the first minigame, its entry offers the
// discovery message; on one that has finished it, its title with the best
// score the file holds, marked as finished.
TEST_F(ArcadePlay, TheFirstCabinetsEntryShowsTheDiscoveryOrTheBestScoreByTheMinigamesState) {
    struct Case {
        const char* states;
        const char* scores;
        double page;
        const char* title;
        const char* line;
    };
    const Case cases[] = {{"2|0|0|0|0", "0|0|0|0|0", 341, "NEW MINIGAME FOUND!", "STEP RIGHT UP AND PLAY"},
                          {"5|0|0|0|0", "1234|0|0|0|0", 343, "BUBBLE POP!", "HIGH SCORE - 1234"}};
    const std::string progress = ProgressSave({61}, "0|-1", 1, 1);
    ASSERT_FALSE(progress.empty()) << "no save to start on";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.states);
        const std::string save =
            With(With(progress, "arcade_Minigames", c.states), "arcade_MinigameScores", c.scores);
        ASSERT_NE(save, progress) << "the record holds no minigame states";
        ASSERT_EQ(OnTheFirstMap(save), "") << Where();
        IntoTheHub();
        if (HasFatalFailure()) return;
        const Val entry = FirstCabinetsEntry();
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, entry))) << "the first cabinet stands over no stage entry";
        ASSERT_TRUE(WalkOnto(entry)) << "the entry stands where no walk meets it" << Where();
        EXPECT_EQ(V(entry, menuType), c.page);
        EXPECT_EQ(ToReal(F().global[g::HUD_MenuType][0]), c.page);
        const std::string texts = PanelTexts();
        EXPECT_NE(texts.find(std::string(c.title) + "\n"), std::string::npos) << texts;
        EXPECT_NE(texts.find(std::string(c.line) + "\n"), std::string::npos) << texts;
        EXPECT_EQ(G().Errors(m_errors), "");
        Stop();
    }
}

// In the figure shop a bought figure's coins are taken a few at a time, and
// the menu reads no key until the last are taken: a cancel pressed on the
// step that takes them leaves the shop open; pressed after, it closes the
// menu.
TEST_F(ArcadePlay, TheFigureShopReadsNoKeyOnTheStepThatTakesTheLastCoins) {
    // A file whose first moth hut is paid, which shows the first figures.
    const std::string progress = ProgressSave({61}, "0|-1", 1, 1);
    ASSERT_FALSE(progress.empty()) << "no save to start on";
    std::string huts;
    ASSERT_TRUE(Member(progress, "arcade_Huts", huts)) << "the record holds no moth huts";
    const std::string save = With(With(progress, "arcade_Huts", "5" + huts.substr(huts.find('|'))), "coins_Star", "500");
    ASSERT_EQ(OnTheFirstMap(save), "") << Where();
    IntoTheHub();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WalkOnto(First(a::oEvent_Arcade_ActionFigures))) << "the figure spot stands where no walk meets it"
                                                                   << Where();
    Press(kUp);
    ASSERT_TRUE(Exists(a::oMenu)) << "up opened no menu" << Where();
    const Val menu = First(a::oMenu);
    // Into the shop, onto its first figure and its purchase prompt.
    Press(kJump);
    ASSERT_EQ(V(menu, menuDepth), kFigureShop) << Where();
    Press(kJump);
    ASSERT_EQ(V(menu, menuDepth), kFigurePrompt) << "the first figure is not for sale" << Where();
    // The purchase: the figure is boxed at once, its price still to take.
    IO_OnKeyDown(kJump, 0, false);
    const bool bought = Until([&] { return V(menu, menuDepth) == kFigureShop; }, kSettleFrames);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(bought) << "the confirm bought nothing" << Where();
    const double price = V(menu, starSteal);
    ASSERT_GT(price, V(menu, starSpeed)) << "the price is taken in one step";
    // Up to the step that takes the last coins, with cancel pressed for it:
    // a key goes down a frame before the menu reads it.
    ASSERT_TRUE(Until([&] { return V(menu, starSteal) <= V(menu, starSpeed) && V(menu, starPause) == 2; },
                      kSettleFrames))
        << Where();
    IO_OnKeyDown(kEscape, 0, false);
    G().Frames(2);
    IO_OnKeyUp(kEscape, 0);
    EXPECT_EQ(ToReal(F().global[g::coins]), 500 - price);
    // A cancel in the shop closes the hub's menu.
    ASSERT_TRUE(Exists(a::oMenu)) << "the cancel of the transfer's last step was read";
    EXPECT_EQ(V(menu, starSteal), 0) << "the transfer did not end";
    EXPECT_EQ(V(menu, menuDepth), kFigureShop);
    // The next cancel is read.
    Press(kEscape);
    EXPECT_FALSE(Exists(a::oMenu)) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A pad player in two-player mode (switched on in the options by the pad,
// which makes the pad the first player's device) opens the figure gallery
// at its spot with the d-pad's up; the gallery follows the pad's d-pad and
// the pad's start closes it.
TEST_F(ArcadePlay, APadPlayerSteersAndClosesTheFigureGalleryByThePad) {
    constexpr int kOptionsRow = 131, kMultiplayerPageRow = 210, kTwoPlayersRow = 211;
    constexpr uint8_t kHatUp = 1, kHatRight = 2;
    Pad& pad = m_pad = PlugPad(XboxPad());
    ASSERT_TRUE(pad) << "SDL took no virtual pad";
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(PadsSeen(1, kSettleFrames * 4)) << "the game never saw the pad" << Where();
    IntoTheHub();
    if (HasFatalFailure()) return;
    PadPress(pad, kPadA);
    ASSERT_EQ(ToReal(F().global[g::controls_LastDevice]), 1) << "the pad's press was not the player's" << Where();
    G().Frames(kSettleFrames);
    PadPress(pad, kPadStart);
    ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kSettleFrames * 2)) << "start did not open the menu" << Where();
    ASSERT_TRUE(Choose(pad, kOptionsRow)) << Where();
    ASSERT_TRUE(Choose(pad, kMultiplayerPageRow)) << Where();
    ASSERT_TRUE(Choose(pad, kTwoPlayersRow)) << Where();
    ASSERT_EQ(ToReal(F().global[g::option_Controls_P1Device]), 1) << "the first player's device is not the pad";
    for (int tries = 0; tries < 4 && Exists(a::oMenu); ++tries) PadPress(pad, kPadStart);
    ASSERT_FALSE(Exists(a::oMenu)) << "start did not close the menu" << Where();

    // The d-pad walks the player onto the spot; up opens the gallery.
    const Val spot = First(a::oEvent_Arcade_ActionFigures);
    PadDpad(pad, kHatRight);
    const bool reached = Until([&] { return MidX(Player()) >= MidX(spot) - 4; }, kWalkFrames);
    PadDpad(pad, 0);
    ASSERT_TRUE(reached) << Where();
    G().Frames(kSettleFrames);
    PadDpadPress(pad, kHatUp);
    ASSERT_TRUE(Exists(a::oMenu)) << "up opened no menu" << Where();
    const Val menu = First(a::oMenu);
    ASSERT_EQ(V(menu, menuType), 4);
    ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kSettleFrames)) << Where();
    const double first = V(menu, actionfiguresValue);
    PadDpadPress(pad, kHatDown);
    EXPECT_NE(V(menu, actionfiguresValue), first) << "the gallery does not follow the pad" << Where();
    for (int tries = 0; tries < 10 && Exists(a::oMenu); ++tries) PadPress(pad, kPadStart);
    EXPECT_FALSE(Exists(a::oMenu)) << "the pad did not close the gallery" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The arcade's ceiling piece that a found ceiling secret sends up, and the
// run's event that records the find.
constexpr double kCeilingPiece = 115180;
constexpr int kFoundEvent = 3;

// In the corner left of the start a ledge stands a jump up from the floor,
// under a low ceiling. A jump left from the floor lands on the ledge, and a
// jump from the ledge finds the ceiling secret under the ceiling: the find
// is recorded, the ceiling piece sent up and the found sound heard, and the
// secret is gone.
TEST_F(ArcadePlay, AJumpFromTheCornerLedgeFindsTheCeilingSecret) {
    Start();
    if (HasFatalFailure()) return;
    IntoTheHub();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oEvent_Arcade_CeilingSecret)) << "the hub holds no ceiling secret";
    // The corner's secret: the one nearest the room's left wall.
    const Val secret = F().Call(fn::instance_nearest, 0, V(Player(), y), Obj(a::oEvent_Arcade_CeilingSecret));
    const auto there = [&] { return IsTrue(F().Call(fn::instance_exists, secret)); };
    const Val piece(kCeilingPiece);
    const double floorY = V(Player(), bbox_bottom);
    IO_OnKeyDown(kLeft, 0, false);
    IO_OnKeyDown(kJump, 0, false);
    G().Frames(kJumpHeld);
    IO_OnKeyUp(kJump, 0);
    G().Frames(kSettleFrames);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(IsTrue(F().Of(Player())[onGround]) && V(Player(), bbox_bottom) < floorY - 32)
        << "the jump did not land on the ledge" << Where();
    ASSERT_TRUE(there()) << "found before the jump from the ledge";
    ASSERT_FALSE(IsTrue(F().global[g::array_Events][kFoundEvent]));
    IO_OnKeyDown(kJump, 0, false);
    const bool found = Until([&] { return !there(); }, kJumpHeld);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(found) << "the jump from the ledge did not find the secret" << Where();
    EXPECT_TRUE(IsTrue(F().global[g::array_Events][kFoundEvent]));
    EXPECT_EQ(V(piece, isActive), 1);
    EXPECT_EQ(V(piece, speed_V), -4);
    EXPECT_TRUE(gametest::Sounding(a::kSoundSecretFound)) << "no found sound";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Over the hub's floor past the stool a second ceiling secret hangs a jump
// up, and what covers the secret lies over it: a jump into it finds
// nothing. No find is recorded, the ceiling piece stays, no found sound is
// heard, and the secret stays.
TEST_F(ArcadePlay, AJumpIntoACoveredCeilingSecretFindsNothing) {
    Start();
    if (HasFatalFailure()) return;
    IntoTheHub();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::kCeilingCover)) << "nothing covers a ceiling secret";
    const Val cover = First(a::kCeilingCover);
    Val covered(-4.0);
    for (const Val& each : All(a::oEvent_Arcade_CeilingSecret)) {
        if (Overlaps(each, cover)) covered = each;
    }
    ASSERT_NE(ToReal(covered), -4) << "the cover lies over no ceiling secret";
    const Val piece(kCeilingPiece);
    IO_OnKeyDown(MidX(covered) > MidX(Player()) ? kRight : kLeft, 0, false);
    const bool under = Until([&] { return std::abs(MidX(Player()) - MidX(covered)) < 6; }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(under) << "the walk never came under the covered secret" << Where();
    G().Frames(kSettleFrames);
    bool touched = false;
    IO_OnKeyDown(kJump, 0, false);
    for (int n = 0; n < kJumpHeld * 2; ++n) {
        G().Frames(1);
        if (n == kJumpHeld) IO_OnKeyUp(kJump, 0);
        // Gone means found, which the checks below report.
        if (!IsTrue(F().Call(fn::instance_exists, covered))) {
            touched = true;
            break;
        }
        touched = touched || Overlaps(Player(), covered);
    }
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(touched) << "the jump never reached the covered secret" << Where();
    EXPECT_TRUE(IsTrue(F().Call(fn::instance_exists, covered))) << "the covered secret was found";
    EXPECT_FALSE(IsTrue(F().global[g::array_Events][kFoundEvent])) << "a find was recorded";
    EXPECT_FALSE(IsTrue(F().Call(fn::variable_instance_exists, piece, "isActive"_s))) << "the ceiling piece was sent up";
    EXPECT_FALSE(gametest::Sounding(a::kSoundSecretFound)) << "the found sound was heard";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Along the hub's floor on a file whose first two moth huts are complete and
// whose second minigame is playable: the shelf shows the frame of two
// completed huts; the jukebox bounces on its beat frames and sends up its
// music notes, each of its beat's kind, from the band over the box and
// leaning away from the band's middle; the stool on the floor, attacked by a player facing left,
// spins five passes mirrored and comes to rest; cabinets 2 to 5 stand on
// the floor past the first, each where a walk meets it, and up at the
// second opens its title card, whose confirm leads into its minigame.
TEST_F(ArcadePlay, TheShelfTheJukeboxTheStoolAndTheCabinetsPlayOnTheHubsFloor) {
    constexpr int kEnter = 13;
    const std::string progress = ProgressSave({61}, "0|-1", 1, 1);
    ASSERT_FALSE(progress.empty()) << "no save to start on";
    const std::string save =
        With(WithEntries(progress, "arcade_Huts", {{0, "5"}, {1, "10"}}), "arcade_Minigames", "0|3|0|0|0");
    ASSERT_NE(save.find("\"arcade_Minigames\":\"0|3|0|0|0\""), std::string::npos)
        << "the record holds no minigame states";
    ASSERT_EQ(OnTheFirstMap(save), "") << Where();
    IntoTheHub();
    if (HasFatalFailure()) return;
    EXPECT_EQ(V(First(a::oScenery_Arcade_Shelf), image_index), 1) << "the shelf does not show two completed huts";

    // The jukebox, watched for two loops of its animation.
    const Val jukebox = First(a::oScenery_Arcade_Jukebox);
    const Val holder = First(a::kParticleHolder);
    const Val notes = F().Of(holder)[particle_System];
    const int32_t noteTypes[3] = {int32_t(V(holder, particle_MusicNote_1)), int32_t(V(holder, particle_MusicNote_2)),
                                  int32_t(V(holder, particle_MusicNote_3))};
    const gametest::JukeboxBand band{V(jukebox, bbox_left1), V(jukebox, bbox_right1), V(jukebox, bbox_mid),
                                     V(jukebox, bbox_top1), V(jukebox, bbox_top2)};
    // Every note seen, with the frame the jukebox showed then; the youngest
    // age seen is a note's age on the frame it was sent up.
    std::vector<std::pair<gametest::JukeboxNote, double>> seen;
    double widest = 1, flattest = 1, mostNotes = 0;
    for (int n = 0; n < 64; ++n) {
        G().Frames(1);
        widest = std::max(widest, V(jukebox, squish_XScale));
        flattest = std::min(flattest, V(jukebox, squish_YScale));
        mostNotes = std::max(mostNotes, ToReal(F().Call(part_particles_count, notes)));
        for (const auto& note : gametest::LiveNotes(ToReal(notes), noteTypes)) seen.emplace_back(note, V(jukebox, last_Frame));
    }
    EXPECT_NEAR(widest, 1.3, 1e-9) << "the jukebox did not bounce on its off-beat";
    EXPECT_NEAR(flattest, 0.8, 1e-9);
    EXPECT_GT(mostNotes, 0) << "the jukebox sent up no notes";
    int youngest = 1 << 30, beats = 0, offBeats = 0;
    for (const auto& [note, frame] : seen) youngest = std::min(youngest, note.age);
    for (const auto& [note, frame] : seen) {
        if (note.age != youngest) continue;
        EXPECT_EQ(gametest::WrongNote(note, frame, band, noteTypes), "");
        ++(note.type == noteTypes[0] ? offBeats : beats);
    }
    EXPECT_GT(beats, 0) << "no note came on the beat";
    EXPECT_GT(offBeats, 0) << "no note came on the off-beat";

    // The stool: walked past and back onto, facing left, then attacked.
    const Val stool = First(a::oScenery_Arcade_Stool);
    IO_OnKeyDown(kRight, 0, false);
    const bool past = Until([&] { return MidX(Player()) > MidX(stool) + 48; }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(past) << Where();
    ASSERT_TRUE(WalkOnto(stool)) << "the stool stands where no walk meets it" << Where();
    ASSERT_EQ(V(Player(), object_Direction), -1);
    EXPECT_EQ(V(stool, isActive), 0) << "walking onto the stool spun it";
    IO_OnKeyDown(kAttack, 0, false);
    const bool hit = Until([&] { return V(stool, isActive) == 1; }, kSettleFrames);
    IO_OnKeyUp(kAttack, 0);
    ASSERT_TRUE(hit) << "the attack did not spin the stool" << Where();
    EXPECT_EQ(V(stool, image_xscale), -1) << "the stool does not spin in the attacker's facing";
    // The first pass from the hit's frame, each later one from a wrap.
    int passes = 1;
    double last = V(stool, image_index);
    ASSERT_TRUE(Until([&] {
        const double now = V(stool, image_index);
        if (now < last && IsTrue(V(stool, isActive))) ++passes;
        last = now;
        return V(stool, isActive) == 0;
    }, kWalkFrames)) << "the stool never came to rest" << Where();
    EXPECT_EQ(passes, 5);
    G().Frames(2);
    EXPECT_EQ(V(stool, image_index), 0);

    // The cabinets, from the last back to the second, which is played.
    Val cabinets[6];
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oScenery_Arcade_Cabinet)))); k < n; ++k) {
        const Val each = F().Call(fn::instance_find, Obj(a::oScenery_Arcade_Cabinet), k);
        const int number = int(V(each, minigame));
        if (number >= 1 && number <= 5) cabinets[number] = each;
    }
    for (int number = 5; number >= 2; --number) {
        SCOPED_TRACE(number);
        ASSERT_TRUE(WalkOnto(cabinets[number])) << "the cabinet stands where no walk meets it" << Where();
    }
    const Val second = cabinets[2];
    EXPECT_EQ(V(second, isUnlocked), 1) << "the second cabinet is not playable";
    G().Frames(2);
    Press(kUp);
    ASSERT_TRUE(Until([&] { return V(second, menu) == 2; }, kSettleFrames)) << "up did not open the title card"
                                                                            << Where();
    Press(kEnter);
    ASSERT_TRUE(InRoom(a::s92, kDoorFrames)) << "the card did not lead into the minigame" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A cabinet bumps when a player moves across its upper half: a walk along
// the floor past the fourth cabinet leaves it at rest (the walker's feet are
// below its middle), but from the low step right of the last cabinet, a
// walk back left across that cabinet, its feet over the cabinet's middle,
// starts its bump from its first frame; the bump's end brings it to rest.
TEST_F(ArcadePlay, AWalkAcrossACabinetsUpperHalfBumpsItAndAWalkAlongTheFloorDoesNot) {
    constexpr double kIdle = 1, kBump = 2;
    const std::string save = ProgressSave({61}, "0|-1", 1, 1);
    ASSERT_FALSE(save.empty()) << "no save to start on";
    ASSERT_EQ(OnTheFirstMap(save), "") << Where();
    IntoTheHub();
    if (HasFatalFailure()) return;
    const auto cabinet = [&](double number) {
        return Find(a::oScenery_Arcade_Cabinet, [&](const Val& each) { return V(each, minigame) == number; });
    };
    const Val fourth = cabinet(4), last = cabinet(5);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, last))) << "the hub has no fifth cabinet";
    const Val player = Player();
    bool crossedBelow = false, bumpedBelow = false;
    // Along the floor across the fourth cabinet and on up onto the step.
    ASSERT_TRUE(WalkRightJumping(player, kRight, kJump, [&](bool) {
        if (Overlaps(player, fourth) && V(player, speed_H) != 0) {
            crossedBelow = true;
            EXPECT_GE(V(player, bbox_bottom), V(fourth, bbox_mid));
        }
        bumpedBelow = bumpedBelow || V(fourth, isActive) == kBump;
        return IsTrue(F().Of(player)[onGround]) && V(player, bbox_bottom) < V(last, bbox_mid) &&
               V(player, bbox_left) > V(last, bbox_right);
    }, kWalkFrames)) << "no walk came onto the step" << Where();
    EXPECT_TRUE(crossedBelow) << "the walk never crossed the fourth cabinet";
    EXPECT_FALSE(bumpedBelow) << "a walk along the floor bumped the fourth cabinet";
    G().Frames(kSettleFrames);
    ASSERT_EQ(V(last, isActive), kIdle) << "the last cabinet is not at rest";

    // Back left off the step's end, across the last cabinet's upper half.
    IO_OnKeyDown(kLeft, 0, false);
    double feet = -1;
    const bool bumped = Until([&] {
        feet = V(player, bbox_bottom);
        return V(last, isActive) == kBump;
    }, kSettleFrames);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(bumped) << "the walk across the cabinet's upper half did not bump it" << Where();
    EXPECT_TRUE(Overlaps(player, last));
    EXPECT_LT(feet, V(last, bbox_mid)) << "the bump came from a player below the cabinet's middle";
    EXPECT_EQ(V(last, image_index), 0) << "the bump did not start from its first frame";
    EXPECT_EQ(V(last, menu), -1) << "the bump opened the card";
    EXPECT_TRUE(Until([&] { return V(last, isActive) == kIdle; }, kDoorFrames)) << "the bump never ended" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Each cabinet takes the button prompt over it as its own. On a file with
// the second minigame playable and the third's cartridge found, those two
// keep their prompts; the locked cabinets take theirs away.
TEST_F(ArcadePlay, ALockedCabinetTakesItsPromptAwayAndTheOthersKeepTheirs) {
    const std::string save = ProgressSave({61}, "0|-1", 1, 1);
    ASSERT_FALSE(save.empty()) << "no save to start on";
    ASSERT_EQ(OnTheFirstMap(With(save, "arcade_Minigames", "0|3|2|0|0")), "") << Where();
    IntoTheHub();
    if (HasFatalFailure()) return;
    int cabinets = 0;
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oScenery_Arcade_Cabinet)))); k < n; ++k) {
        const Val each = F().Call(fn::instance_find, Obj(a::oScenery_Arcade_Cabinet), k);
        const int number = int(V(each, minigame));
        SCOPED_TRACE(number);
        ++cabinets;
        const Val prompt = F().Of(each)[promptID];
        ASSERT_NE(ToReal(prompt), -4) << "the cabinet found no prompt over it";
        const bool kept = IsTrue(F().Call(fn::instance_exists, prompt));
        EXPECT_EQ(kept, number == 2 || number == 3) << "the cabinet's prompt " << (kept ? "stays" : "went");
        if (kept) EXPECT_EQ(V(prompt, object_index), a::oButtonPrompt);
    }
    EXPECT_EQ(cabinets, 5);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// On a file that has found the third minigame's cartridge but not the
// fourth's: up at the fourth cabinet is refused and leaves it locked; up at
// the third has the player insert the cartridge, which unlocks the cabinet,
// saves the file with it inserted and opens the title card at once; the
// cancel key closes the card and frees the player.
TEST_F(ArcadePlay, ALockedCabinetTakesAFoundCartridgeAndOpensItsCardWhichTheCancelKeyCloses) {
    constexpr int kBackspace = 8;
    constexpr double kClosed = -1, kOpen = 2, kFound = 2, kInserted = 3, kOnTheCard = 25;
    const std::string save = ProgressSave({61}, "0|-1", 1, 1);
    ASSERT_FALSE(save.empty()) << "no save to start on";
    ASSERT_EQ(OnTheFirstMap(With(save, "arcade_Minigames", "0|0|2|0|0")), "") << Where();
    IntoTheHub();
    if (HasFatalFailure()) return;
    Val cabinets[6];
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oScenery_Arcade_Cabinet)))); k < n; ++k) {
        const Val each = F().Call(fn::instance_find, Obj(a::oScenery_Arcade_Cabinet), k);
        const int number = int(V(each, minigame));
        if (number >= 1 && number <= 5) cabinets[number] = each;
    }
    const auto progress = [&](int number) {
        return ToReal(F().global[g::array_Minigame][double(number - 1)][0.0]);
    };
    ASSERT_EQ(progress(3), kFound);

    // The fourth: nothing found for it, the press refused.
    const Val fourth = cabinets[4];
    ASSERT_TRUE(WalkOnto(fourth)) << Where();
    Press(kUp);
    G().Frames(kSettleFrames);
    EXPECT_EQ(V(fourth, menu), kClosed) << "a locked cabinet opened its card";
    EXPECT_EQ(V(fourth, isUnlocked), 0);
    EXPECT_EQ(progress(4), 0);

    // The third: the cartridge goes in, and its card opens at once.
    const Val third = cabinets[3];
    ASSERT_TRUE(WalkOnto(third)) << Where();
    EXPECT_EQ(V(third, isUnlocked), 0);
    Press(kUp);
    ASSERT_TRUE(Until([&] { return V(third, menu) == kOpen; }, kRestFrames)) << "the card never opened" << Where();
    EXPECT_EQ(progress(3), kInserted) << "the cartridge was not inserted";
    EXPECT_EQ(V(third, isUnlocked), 1);
    std::string minigames;
    ASSERT_TRUE(Member(ReadFile(m_folder + "Save1.save"), "arcade_Minigames", minigames));
    EXPECT_EQ(minigames.substr(0, 6), "0|0|3|") << "the file was not saved with the cartridge in";
    Press(kBackspace);
    EXPECT_TRUE(Until([&] { return V(third, menu) == kClosed; }, kSettleFrames * 2)) << "the card did not close"
                                                                                    << Where();
    EXPECT_EQ(G().Room(), a::m0) << "the cancel left the hub";
    EXPECT_NE(V(Player(), state), kOnTheCard) << "the player stays on the card";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// On a file that has found the first minigame's cartridge, the entry under
// the first cabinet offers it on the panel ("NEW MINIGAME FOUND!"); up there
// inserts the cartridge, and the insertion empties the hub's entries and
// the panel: once the title card has opened and been closed by the cancel
// key, the player standing on in the entry is offered nothing, and the
// panel's texts are gone.
TEST_F(ArcadePlay, TheInsertionAtTheFirstCabinetEmptiesItsEntryAndThePanel) {
    constexpr int kBackspace = 8;
    constexpr double kClosed = -1, kOpen = 2, kInserted = 3, kFoundPage = 341;
    const std::string progress = ProgressSave({61}, "0|-1", 1, 1);
    ASSERT_FALSE(progress.empty()) << "no save to start on";
    ASSERT_EQ(OnTheFirstMap(With(progress, "arcade_Minigames", "2|0|0|0|0")), "") << Where();
    IntoTheHub();
    if (HasFatalFailure()) return;
    const Val entry = FirstCabinetsEntry();
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, entry))) << "the first cabinet stands over no stage entry";
    ASSERT_TRUE(WalkOnto(entry)) << "the entry stands where no walk meets it" << Where();
    ASSERT_EQ(ToReal(F().global[g::HUD_MenuType][0]), kFoundPage) << "the panel does not offer the minigame";
    const Val cabinet = F().Call(fn::instance_nearest, V(entry, x), V(entry, y), Obj(a::oScenery_Arcade_Cabinet));
    Press(kUp);
    ASSERT_TRUE(Until([&] { return V(cabinet, menu) == kOpen; }, kRestFrames)) << "the card never opened" << Where();
    EXPECT_EQ(ToReal(F().global[g::array_Minigame][0.0][0.0]), kInserted) << "the cartridge was not inserted";
    Press(kBackspace);
    ASSERT_TRUE(Until([&] { return V(cabinet, menu) == kClosed && !Exists(a::oMenu); }, kSettleFrames * 2))
        << "the card did not close" << Where();
    G().Frames(kSettleFrames);
    ASSERT_TRUE(Overlaps(Player(), entry)) << "the player left the entry" << Where();
    EXPECT_TRUE(Eq(F().Of(entry)[menuType], ""_s)) << "the entry still offers " << V(entry, menuType);
    EXPECT_TRUE(Eq(F().global[g::HUD_MenuType][0], ""_s))
        << "the panel still offers " << ToReal(F().global[g::HUD_MenuType][0]);
    EXPECT_EQ(PanelTexts().find("NEW MINIGAME FOUND!"), std::string::npos) << PanelTexts();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A player not free to act takes nothing from a locked cabinet: up pressed
// while an attack runs at the cabinet whose cartridge is found neither
// inserts it nor sounds the refusal; once the attack is over a fresh up
// inserts it.
TEST_F(ArcadePlay, ALockedCabinetTakesNoCartridgeFromAPlayerMidAttack) {
    constexpr double kFound = 2, kInserted = 3, kInserting = 3, kStand = 0, kInsert = 13;
    const std::string save = ProgressSave({61}, "0|-1", 1, 1);
    ASSERT_FALSE(save.empty()) << "no save to start on";
    ASSERT_EQ(OnTheFirstMap(With(save, "arcade_Minigames", "0|0|2|0|0")), "") << Where();
    IntoTheHub();
    if (HasFatalFailure()) return;
    const Val third = Find(a::oScenery_Arcade_Cabinet, [&](const Val& each) { return V(each, minigame) == 3; });
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, third))) << "the hub has no third cabinet";
    const auto progress = [&] { return ToReal(F().global[g::array_Minigame][2.0][0.0]); };
    ASSERT_EQ(progress(), kFound);
    ASSERT_TRUE(WalkOnto(third)) << Where();
    const Val player = Player();

    // The attack first, then up held while it runs.
    IO_OnKeyDown(kAttack, 0, false);
    G().Frames(2);
    IO_OnKeyUp(kAttack, 0);
    const double attacking = V(player, baseState);
    ASSERT_NE(attacking, kStand) << "the attack key started no attack";
    ASSERT_NE(attacking, kInsert);
    ASSERT_TRUE(Overlaps(player, third)) << "the attack carried the player off the cabinet";
    ASSERT_FALSE(gametest::Sounding(a::kSoundRefusal));
    IO_OnKeyDown(kUp, 0, false);
    bool upDuringTheAttack = false, refused = false;
    for (int f = 0; f < 12; ++f) {
        G().Frames(1);
        const double state = V(player, baseState);
        if (f < 8) upDuringTheAttack = upDuringTheAttack || (state != kStand && state != kInsert);
        if (f == 8) IO_OnKeyUp(kUp, 0);
        refused = refused || gametest::Sounding(a::kSoundRefusal);
        EXPECT_NE(V(third, isActive), kInserting) << "the cartridge went in during the attack, frame " << f;
    }
    ASSERT_TRUE(upDuringTheAttack) << "the attack was over before up was held";
    EXPECT_EQ(progress(), kFound) << "the attack's up inserted the cartridge";
    EXPECT_FALSE(refused) << "the attack's up sounded the refusal";

    // Free again: a fresh up inserts it.
    ASSERT_TRUE(Until([&] { return V(player, baseState) == kStand; }, kRestFrames)) << Where();
    ASSERT_TRUE(WalkOnto(third)) << Where();
    Press(kUp);
    EXPECT_TRUE(Until([&] { return progress() == kInserted; }, kRestFrames)) << "a fresh up did not insert it"
                                                                              << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The scoreboard's cursor wraps round its grid: left from the first
// minigame goes to the last minigame and right from there back; up from the
// minigames' row goes to the bottom row of cards and down from there back to
// the row; a confirm on a minigame is refused and marks nothing.
TEST_F(ArcadePlay, TheScoreboardsCursorWrapsRoundItsGrid) {
    constexpr int kDown = 40, kLeft = 37;
    constexpr double kMinigames = 5, kLastRow = 30;
    std::optional<gametest::Drawing> drawing;
    const Val menu = OpenedPage(ProgressSave({61}, "0|-1", 1, 1), a::oScenery_Arcade_Poster_Achievements, &drawing);
    if (HasFailure()) return;
    const auto at = [&] { return V(menu, scorecardValue); };
    ASSERT_EQ(at(), 0) << "the page does not open on the first minigame";
    Press(kLeft);
    EXPECT_EQ(at(), kMinigames - 1) << "left from the first minigame did not wrap to the last";
    Press(kRight);
    EXPECT_EQ(at(), 0) << "right from the last minigame did not wrap to the first";
    const std::string marks = Marks();
    Press(kJump);
    EXPECT_EQ(Marks(), marks) << "a confirm on a minigame marked a card";
    Press(kUp);
    EXPECT_GE(at(), kLastRow) << "up from the minigames did not wrap to the bottom row";
    Press(kDown);
    EXPECT_LT(at(), kMinigames) << "down from the bottom row did not wrap to the minigames";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The scoreboard's cursor played round the rest of its moves: along the
// minigames' row; down from the last minigame onto the sixth column's top
// card and up from it back; up from the last minigame to the grid's last
// card and down from there back; left from a row's first card to the row's
// last and right from there back, on every row; plain up and left inside
// the grid. The cursor's look is the minigames' on their row and the
// cards' on the grid.
TEST_F(ArcadePlay, TheScoreboardsCursorTakesEveryMoveOfItsGrid) {
    constexpr int kDown = 40, kLeft = 37;
    constexpr double kMinigames = 5;
    std::optional<gametest::Drawing> drawing;
    const Val menu = OpenedPage(ProgressSave({61}, "0|-1", 1, 1), a::oScenery_Arcade_Poster_Achievements, &drawing);
    if (HasFailure()) return;
    ASSERT_EQ(V(menu, scorecardValue), 0) << "the page does not open on the first minigame";
    struct Move {
        int key;
        double to;
    };
    const Move moves[] = {
        {kRight, 1}, {kRight, 2}, {kRight, 3}, {kRight, 4},  // along the minigames
        {kDown, 11}, {kUp, 4},                               // the last minigame and the top row's last card
        {kUp, 35},   {kDown, 4},                             // the last minigame and the grid's last card
        {kDown, 11}, {kRight, 6},  {kLeft, 11},              // the wraps of each row
        {kDown, 17}, {kRight, 12}, {kLeft, 17}, {kDown, 23}, {kRight, 18}, {kLeft, 23},
        {kDown, 29}, {kRight, 24}, {kLeft, 29}, {kDown, 35}, {kRight, 30}, {kLeft, 35},
        {kUp, 29},   {kLeft, 28},  {kUp, 22},                // plain moves inside the grid
    };
    double from = 0;
    for (const Move& move : moves) {
        SCOPED_TRACE("key " + std::to_string(move.key) + " from " + std::to_string(int(from)));
        Press(move.key);
        const double at = V(menu, scorecardValue);
        ASSERT_EQ(at, move.to) << Where();
        EXPECT_EQ(V(menu, sprite_index),
                  at < kMinigames ? a::kSpriteScoreboardCursorMinigame : a::kSpriteScoreboardCursor)
            << "the cursor has the other look";
        from = at;
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// On the scoreboard the game keeps some marks to itself: a confirm on the
// first, third or ninth achievement's card (marks the game sets on its first
// save) or on an achievement earned is refused aloud and marks nothing; a
// card the player revealed is hidden again by a second confirm.
TEST_F(ArcadePlay, TheScoreboardRefusesTheGamesOwnAndEarnedMarksAndHidesARevealedOne) {
    constexpr int kDown = 40;
    constexpr double kFirstCard = 6;
    // The earned achievement the save holds, and the card that is revealed
    // and hidden.
    constexpr int kEarned = 5, kRevealed = 1;
    const std::string save = ProgressSave({61}, "0|-1", 1, 1);
    std::optional<gametest::Drawing> drawing;
    const Val menu = OpenedPage(save.empty() ? save : WithEntries(save, "arcade_Scoreboard", {{kEarned, "2"}}),
                                a::oScenery_Arcade_Poster_Achievements, &drawing);
    if (HasFailure()) return;
    const auto mark = [&](double k) { return ToReal(F().global[g::array_Scoreboard][k]); };
    // The cursor to the card of record entry k: down off the minigames'
    // row, down the rows, then right along the row.
    const auto to = [&](int k) {
        for (int n = 0; n < 8 && V(menu, scorecardValue) < kFirstCard + (k / 6) * 6; ++n) Press(kDown);
        for (int n = 0; n < 6 && V(menu, scorecardValue) != kFirstCard + k; ++n) Press(kRight);
        return V(menu, scorecardValue) == kFirstCard + k;
    };
    // A confirm, down for two frames: whether the sound was heard.
    const auto confirm = [&](int32_t sound) {
        IO_OnKeyDown(kJump, 0, false);
        G().Frames(2);
        const bool heard = gametest::Sounding(sound);
        IO_OnKeyUp(kJump, 0);
        G().Frames(10);
        return heard;
    };
    for (int k : {kRevealed, 0, 2, kEarned, 8}) {
        SCOPED_TRACE("record entry " + std::to_string(k));
        ASSERT_TRUE(to(k)) << "the cursor did not come to the card, at " << V(menu, scorecardValue) << Where();
        if (k == kRevealed) {
            ASSERT_EQ(mark(k), 0) << "the card is not hidden to begin with";
            EXPECT_TRUE(confirm(a::kSoundMenuRight)) << "the reveal was not heard";
            EXPECT_EQ(mark(k), 1) << "the confirm did not reveal the card";
            EXPECT_TRUE(confirm(a::kSoundMenuLeft)) << "the hide was not heard";
            EXPECT_EQ(mark(k), 0) << "the second confirm did not hide the card";
            continue;
        }
        const double before = mark(k);
        ASSERT_EQ(before, k == kEarned ? 2 : 1) << "the save does not hold the mark";
        EXPECT_TRUE(confirm(a::kSoundRefusal)) << "the confirm was not refused aloud";
        EXPECT_EQ(mark(k), before) << "a refused confirm changed the mark";
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The jukebox's cursor wraps round its grid of songs: left from a row's
// first song goes to the row's last and right from there back; up from the
// top row goes to the bottom row's song in the same column and down from
// there back. Inside the grid up and down move a whole row and stay in the
// column: down twice from the first song, then up twice back to it.
TEST_F(ArcadePlay, TheJukeboxsCursorWrapsRoundItsGrid) {
    constexpr int kDown = 40, kLeft = 37;
    std::optional<gametest::Drawing> drawing;
    const Val menu = OpenedPage(ProgressSave({61}, "0|-1", 1, 1), a::oScenery_Arcade_Jukebox, &drawing);
    if (HasFailure()) return;
    const auto at = [&] { return V(menu, jukeboxValue); };
    const double columns = V(menu, jukeboxColumns), songs = V(menu, jukeboxMax);
    ASSERT_GT(columns, 1);
    ASSERT_GT(songs, columns) << "the songs fill one row";
    for (int n = 0; n < int(songs) && at() != 0; ++n) Press(at() >= columns ? kUp : kLeft);
    ASSERT_EQ(at(), 0) << "the cursor never came to the first song" << Where();
    Press(kLeft);
    EXPECT_EQ(at(), columns - 1) << "left from the row's first song did not wrap to its last";
    Press(kRight);
    EXPECT_EQ(at(), 0) << "right from the row's last song did not wrap to its first";
    Press(kUp);
    EXPECT_EQ(at(), songs - columns) << "up from the top row did not wrap to the bottom row's first song";
    Press(kDown);
    EXPECT_EQ(at(), 0) << "down from the bottom row did not wrap to the top";
    for (const double row : {1.0, 2.0}) {
        Press(kDown);
        EXPECT_EQ(at(), row * columns) << "down inside the grid did not move one row";
    }
    for (const double row : {1.0, 0.0}) {
        Press(kUp);
        EXPECT_EQ(at(), row * columns) << "up inside the grid did not move one row";
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

// The playable second cabinet refuses a press of up while the game is paused
// and from a player in the air over it (a jump from its top, up held only
// while rising across it); once the game runs again and the player stands,
// up opens its card, and on a file whose starts are already counted to
// three the count stays there.
TEST_F(ArcadePlay, TheCabinetRefusesUpWhilePausedAndInTheAirAndCountsNoStartPastThree) {
    constexpr double kClosed = -1, kOpen = 2, kCounted = 3;
    constexpr double kStarts = 2;
    const std::string progress = ProgressSave({61}, "0|-1", 1, 1);
    ASSERT_FALSE(progress.empty()) << "no save to start on";
    const std::string save =
        WithEntries(With(progress, "arcade_Minigames", "0|3|0|0|0"), "game_Events", {{int(kStarts), "3"}});
    ASSERT_EQ(OnTheFirstMap(save), "") << Where();
    IntoTheHub();
    if (HasFatalFailure()) return;
    const auto starts = [&] { return ToReal(F().global[g::array_Events][kStarts]); };
    ASSERT_EQ(starts(), kCounted) << "the file's starts were not read";
    const Val second = Find(a::oScenery_Arcade_Cabinet, [&](const Val& each) { return V(each, minigame) == 2; });
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, second))) << "the hub has no second cabinet";
    ASSERT_EQ(V(second, isUnlocked), 1) << "the second cabinet is not playable";
    const Val player = Player();
    ASSERT_TRUE(WalkOnto(second)) << Where();
    G().Frames(kSettleFrames);

    // Paused: up held through the pause menu opens nothing.
    UpHeldWhilePaused([&](int n) {
        EXPECT_TRUE(Overlaps(player, second)) << "the paused player left the cabinet, frame " << n;
        EXPECT_EQ(V(second, menu), kClosed) << "the paused cabinet opened its card, frame " << n;
    });
    if (HasFatalFailure()) return;
    EXPECT_EQ(V(second, menu), kClosed) << "the card opened as the pause closed";

    // In the air: a jump from the cabinet, up held only while the player
    // rises across it and let go before it comes down.
    ASSERT_TRUE(Overlaps(player, second)) << "the player left the cabinet" << Where();
    IO_OnKeyDown(kJump, 0, false);
    int upInTheAir = 0;
    bool upHeld = false, rose = false;
    for (int n = 0; n < kJumpHeld && !rose; ++n) {
        G().Frames(1);
        const bool airborne = !IsTrue(F().Of(player)[onGround]) && V(player, speed_V) < 0;
        const bool over = airborne && Overlaps(player, second);
        if (over && !upHeld) IO_OnKeyDown(kUp, 0, false), upHeld = true;
        else if (!over && upHeld) IO_OnKeyUp(kUp, 0), upHeld = false, rose = true;
        if (over && upHeld) ++upInTheAir;
        EXPECT_EQ(V(second, menu), kClosed) << "up in the air opened the card, frame " << n;
    }
    if (upHeld) IO_OnKeyUp(kUp, 0);
    IO_OnKeyUp(kJump, 0);
    ASSERT_GE(upInTheAir, 2) << "the jump never held up over the cabinet" << Where();
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(player)[onGround]); }, kRestFrames)) << "the jump never landed"
                                                                                       << Where();
    G().Frames(kSettleFrames);
    EXPECT_EQ(V(second, menu), kClosed) << "up in the air opened the card";
    EXPECT_EQ(starts(), kCounted);

    // Standing, with the game running: up opens the card, the count held.
    ASSERT_TRUE(WalkOnto(second)) << Where();
    Press(kUp);
    ASSERT_TRUE(Until([&] { return V(second, menu) == kOpen; }, kSettleFrames)) << "up did not open the card"
                                                                                << Where();
    EXPECT_EQ(starts(), kCounted) << "the starts were counted past three";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The partner carried on the player's back touches the cabinet too, but may
// not use it: up held on through the card's opening and its cancel does not
// open the card again, the carrier's hold kept, as the partner's touch does
// not release it.
TEST_F(ArcadePlay, TheCarriedPartnersTouchLeavesTheCarriersHeldUpLockedAtTheCabinet) {
    constexpr int kBackspace = 8, kPiggyback = 88;
    constexpr double kClosed = -1, kOpen = 2, kCarrying = 26;
    const std::string progress = ProgressSave({61}, "0|1", 1, 1);
    ASSERT_FALSE(progress.empty()) << "no save to start on";
    ASSERT_EQ(OnTheFirstMap(With(progress, "arcade_Minigames", "0|3|0|0|0")), "") << Where();
    IntoTheHub();
    if (HasFatalFailure()) return;
    const Val second = Find(a::oScenery_Arcade_Cabinet, [&](const Val& each) { return V(each, minigame) == 2; });
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, second))) << "the hub has no second cabinet";
    const Val player = Player();
    const Val partner = F().Of(player)[otherPlayer];
    ASSERT_TRUE(WalkOnto(second)) << Where();
    IO_OnKeyDown(kPiggyback, 0, false);
    const bool carrying = Until([&] { return V(player, baseState) == kCarrying; }, kRestFrames);
    G().Frames(kSettleFrames);
    IO_OnKeyUp(kPiggyback, 0);
    ASSERT_TRUE(carrying) << "the player did not take the partner up" << Where();
    ASSERT_TRUE(WalkOnto(second)) << Where();
    ASSERT_TRUE(Overlaps(partner, second)) << "the carried partner does not touch the cabinet" << Where();
    ASSERT_FALSE(IsTrue(F().Of(partner)[isPlayer]));

    IO_OnKeyDown(kUp, 0, false);
    ASSERT_TRUE(Until([&] { return V(second, menu) == kOpen; }, kSettleFrames)) << "up did not open the card"
                                                                                << Where();
    Press(kBackspace);
    ASSERT_TRUE(Until([&] { return V(second, menu) == kClosed; }, kSettleFrames * 2)) << "the card did not close"
                                                                                    << Where();
    for (int n = 0; n < kSettleFrames; ++n) {
        G().Frames(1);
        EXPECT_EQ(V(second, menu), kClosed) << "up held on opened the card again, frame " << n;
    }
    IO_OnKeyUp(kUp, 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}
