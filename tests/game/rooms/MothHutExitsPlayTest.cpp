// The ways out of moth-hut mode, played by key presses from the arcade
// hub's hint shop: on the map the pause or cancel key leads back to the hub,
// to the door of the hut the hunt started from; in a stage entered by a
// bought hint, the pause, jump, confirm or cancel key leads back to the
// map. Each exit is heard, starts a cutscene and a screen transition that
// warps to the room. While a hint offer has just opened (its cooldown
// still running) the exit is refused: nothing is heard and nothing warps.
#include <gtest/gtest.h>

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

constexpr int kJump = 32, kRight = 39, kEnter = 13, kBackspace = 8, kEscape = 27;
constexpr int kRoomChangeFrames = 600, kRestFrames = 240;
// The stage the first hut (the default one) leads to.
constexpr double kFirstHutStage = 9;

struct ExitKey {
    int key;
    const char* name;
};

class MothHutExits : public gametest::MapWalk {
protected:
    // A file with the first two stages cleared and star coins to spend,
    // resumed on the second stage's marker, back from the hint shop in
    // moth-hut mode, the token taking input.
    void IntoMothModeOnTheSecondMarker() {
        const std::string save = ProgressSave({61, 1}, "0|-1", 1, 2);
        ASSERT_EQ(OnTheFirstMap(save.empty() ? save : With(save, "coins_Star", "5000")), "") << Where();
        AgainFromTheHintShop();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OnMarkerTo(a::s2)) << "the token is not on the second stage's marker" << Where();
    }
    void AgainFromTheHintShop() {
        ASSERT_EQ(FromTheHintShopToTheMap(kRestFrames), "") << Where();
        ASSERT_TRUE(IsTrue(F().global[g::mothMode][0])) << "the hint shop set no moth-hut mode";
        ASSERT_TRUE(Until([&] { return TakesInput(); }, kRestFrames)) << Where();
        ASSERT_TRUE(Settled()) << "the arrival's screen transition never ended" << Where();
    }
    // No exit is taken while a screen transition runs: the arrival's own
    // fades out a moment after the players take input.
    bool Settled() { return Until([&] { return !Exists(a::oGUI_ScreenTransition); }, kRestFrames); }
    // The key held for two frames: whether the exit sound started, a cutscene
    // runs and a screen transition now warps to `room`.
    std::string ExitsBy(int key, int32_t room) {
        IO_OnKeyDown(key, 0, false);
        G().Frames(2);
        const bool heard = gametest::Sounding(a::kSoundExit);
        IO_OnKeyUp(key, 0);
        if (!Exists(a::oGUI_ScreenTransition)) return "no screen transition";
        if (!Eq(F().Of(First(a::oGUI_ScreenTransition))[warp], Rm(room))) return "the transition warps elsewhere";
        if (!IsTrue(F().global[g::cutscene_Cinematic])) return "no cutscene runs";
        if (!heard) return "no exit sound";
        return "";
    }
};

// On the map, the pause key and the cancel key each lead back to the hub:
// heard, in a cutscene, through a transition to m0; the hub's stage is the
// first hut's, and the players come out at its door.
TEST_F(MothHutExits, OnTheMapPauseOrCancelLeadsBackToTheHub) {
    IntoMothModeOnTheSecondMarker();
    if (HasFatalFailure()) return;
    for (const ExitKey each : {ExitKey{kEscape, "pause"}, ExitKey{kBackspace, "cancel"}}) {
        SCOPED_TRACE(each.name);
        if (G().Room() != a::w1) AgainFromTheHintShop();
        if (HasFatalFailure()) return;
        ASSERT_EQ(ExitsBy(each.key, a::m0), "") << Where();
        EXPECT_EQ(ToReal(F().global[g::overworldMode][2]), kFirstHutStage) << "the hub was given another stage";
        ASSERT_TRUE(InRoom(a::m0, kRoomChangeFrames)) << "the map did not lead to the hub" << Where();
        G().Frames(60);
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// In a stage entered by a bought hint, each of the pause, jump, confirm and
// cancel keys leads back to the map the hint was bought on.
TEST_F(MothHutExits, InAHintedStageAnyOfFourKeysLeadsBackToTheMap) {
    IntoMothModeOnTheSecondMarker();
    if (HasFatalFailure()) return;
    const std::vector<ExitKey> keys = {{kEscape, "pause"}, {kJump, "jump"}, {kEnter, "confirm"}, {kBackspace, "cancel"}};
    int round = 0;
    for (const ExitKey& each : keys) {
        SCOPED_TRACE(each.name);
        ASSERT_TRUE(Until([&] { return Resting() && TakesInput() && OnMarkerTo(a::s2); }, kRestFrames)) << Where();
        ASSERT_TRUE(Settled()) << "the arrival's screen transition never ended" << Where();
        const Val panel = First(a::oGUI_Overworld);
        for (int tries = 0; tries < 5 && V(panel, mothMenu) != 1; ++tries) Press(kJump);
        ASSERT_EQ(V(panel, mothMenu), 1) << "the confirm opened no hint offer" << Where();
        G().Frames(10);
        // A hint not bought yet: the next row each time.
        for (int n = 0; n < round; ++n) Press(kRight);
        ++round;
        Press(kJump);
        Press(kJump);
        ASSERT_TRUE(InRoom(a::s2, kRoomChangeFrames)) << "the hint did not lead into the stage" << Where();
        ASSERT_TRUE(Until([&] { return TakesInput(); }, kRestFrames)) << Where();
        ASSERT_TRUE(Settled()) << "the arrival's screen transition never ended" << Where();
        ASSERT_EQ(G().Room(), a::s2) << "the stage was left before a key";
        ASSERT_EQ(ExitsBy(each.key, a::w1), "") << Where();
        ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the stage did not lead back to the map" << Where();
        EXPECT_TRUE(IsTrue(F().global[g::mothMode][0])) << "moth-hut mode ended";
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A pause pressed while a hint offer has just opened is refused: no sound,
// no cutscene, no transition, the offer stays open. Once the offer takes
// input, the pause closes it instead and still leaves nothing; the next
// pause, with the offer closed, leads to the hub.
TEST_F(MothHutExits, APauseWhileTheOfferOpensIsRefused) {
    IntoMothModeOnTheSecondMarker();
    if (HasFatalFailure()) return;
    const Val panel = First(a::oGUI_Overworld);
    IO_OnKeyDown(kJump, 0, false);
    ASSERT_TRUE(Until([&] { return V(panel, mothMenu) == 1; }, 20)) << "the confirm opened no hint offer" << Where();
    IO_OnKeyUp(kJump, 0);
    ASSERT_GT(V(panel, menuCooldown), 1) << "the offer's cooldown is over already";
    IO_OnKeyDown(kEscape, 0, false);
    bool heard = false;
    for (int n = 0; n < 3; ++n) {
        G().Frames(1);
        heard = heard || gametest::Sounding(a::kSoundExit);
    }
    IO_OnKeyUp(kEscape, 0);
    EXPECT_FALSE(heard) << "the exit was heard";
    EXPECT_FALSE(Exists(a::oGUI_ScreenTransition)) << "a transition started";
    EXPECT_FALSE(IsTrue(F().global[g::cutscene_Cinematic])) << "a cutscene started";
    EXPECT_EQ(V(panel, mothMenu), 1) << "the offer closed";
    G().Frames(60);
    EXPECT_EQ(G().Room(), a::w1) << "the map was left";

    Press(kEscape);
    EXPECT_EQ(V(panel, mothMenu), 0) << "the pause did not close the offer";
    EXPECT_FALSE(Exists(a::oGUI_ScreenTransition)) << "the pause that closed the offer also left the map";
    G().Frames(30);
    EXPECT_EQ(G().Room(), a::w1);
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kRestFrames)) << Where();
    ASSERT_TRUE(Settled()) << Where();
    ASSERT_EQ(ExitsBy(kEscape, a::m0), "") << Where();
    EXPECT_TRUE(InRoom(a::m0, kRoomChangeFrames)) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
