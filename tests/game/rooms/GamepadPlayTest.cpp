// The game played with game pads alone, through the real start-up, as a
// person with a pad plays it: a pad plugged in before the start claims the
// first player at the title's prompt, opens the menu, starts the lift,
// walks into the first file card, hatches the intro's egg, enters the intro
// stage from the first map and plays it to its goal with the stick, and
// rumbles on the way. A pad pulled out mid-stage pauses the game; another
// kind of pad plugged in takes over, closes the pause menu and plays on,
// with the button style following it. Two-player mode switched on in the
// options menu by the pad lets a second pad join as the second player, who
// drives the second character once it has joined the party. Stage 2
// entered with the pad in hand sets its prompts beside the player for the
// pad's buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "tests/game/rooms/PadPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int32_t kFirstPlayer = a::kPlayerOne;
constexpr int32_t kSecondPlayer = a::kPlayerTwo;
// The event the hatching sets.
constexpr int kHatchedEvent = 10;
// The stage type of a stage whose goal was reached.
constexpr double kStageCleared = 10;
// The runner's slots: XInput-style pads from 0, the others from 4.
constexpr double kXInputSlot = 0;
constexpr double kOtherPadSlot = 4;
// The automatic button styles: the generic one and PlayStation's.
constexpr double kGenericFont = 1;
constexpr double kPlayStationFont = 2;
// Menu rows by their label key: the pause menu's options, the options'
// two-player page, its switch and the second player's device.
constexpr int kOptionsRow = 131;
constexpr int kMultiplayerPageRow = 210;
constexpr int kTwoPlayersRow = 211;
constexpr int kSecondDeviceRow = 214;
// SDL's hat bits.
constexpr uint8_t kHatRight = 2;
constexpr uint8_t kHatDown = 4;
// Frames the steps may take.
constexpr int kTitleFrames = 400;
constexpr int kPadFrames = 100;
constexpr int kRoomChangeFrames = 400;
constexpr int kIntroFrames = 1200;
constexpr int kRestFrames = 240;
constexpr int kStageFrames = 2400;
constexpr int kMenuFrames = 60;
// A room clears the players' input in its first frames.
constexpr double kOpeningFrames = 31;
// The egg takes presses once its prompt shows, at this step of the intro.
constexpr double kEggPromptStep = 120;
// While walking a stage: a jump every so many frames, held this long.
constexpr int kJumpEvery = 40;
constexpr int kJumpHeld = 14;
// A double tap: down, up and down again this many frames each, then the
// frames it is watched for.
constexpr int kTapFrames = 3;
constexpr int kDoubleTapFrames = 12;

class GamepadPlay : public gametest::PadPlay {
protected:
    // The cases' two pad places, the first player's pad and the second's.
    void SetUp() override { m_pads.resize(2); }
    // Starts the game on a save area of its own, as the executable's
    // start-up sets one up beside its package.
    void Start() { StartGame(gametest::OwnSaveArea("GamepadPlay"), "kw_gamepad_play"); }

    // An Xbox pad plugged in before the start, which is no player's before
    // it shows input; then the pad alone from the title into the intro
    // stage.
    void WithAPadIntoTheIntroStage(Pad& pad) {
        pad = PlugPad(XboxPad());
        ASSERT_TRUE(pad) << "SDL took no virtual pad";
        Start();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(PadsSeen(1, kPadFrames)) << "the game never saw the pad" << Where();
        EXPECT_EQ(Pads(0), -1) << "a pad was the player's before it showed input";
        IntoTheIntroStage(pad);
    }
    // From the title with the pad alone: a press once the prompt has risen
    // opens the menu, A on its play row starts the lift, and the d-pad walks
    // the player into the first file card. Empty when the card took the
    // players, else the step that did not come.
    std::string IntoTheFirstCard(const Pad& pad) {
        if (!Until([&] {
                const Val prompt = First(a::oGUI_PressAnyButton);
                return Exists(a::oGUI_PressAnyButton) && V(prompt, isActive) == 60 && V(prompt, offset_Y) <= 20;
            }, kTitleFrames)) {
            return "the title's prompt never came";
        }
        PadPress(pad, kPadA);
        if (!Until([&] { return Exists(a::oMenu); }, kMenuFrames)) return "the pad's press did not open the menu";
        if (!Until([&] { return MenuTakesInput(); }, kMenuFrames)) return "the menu never took input";
        PadPress(pad, kPadA);
        if (!Until([&] {
                return Exists(a::oCutscene_Title) && V(First(a::oCutscene_Title), cameraLock) == 2;
            }, kTitleFrames)) {
            return "the lift never set the player down";
        }
        PadDpad(pad, kHatRight);
        const bool warping = Until([&] { return IsTrue(F().global[g::player_Warping]); }, 200);
        PadDpad(pad, 0);
        if (!warping) return "the walk never reached the first card";
        if (ToReal(F().global[g::saveFile]) != 0) return "the card taken was not file 0's";
        return "";
    }
    // On from the card: the intro's egg hatched by A presses, the intro on to
    // the first map, and A on the intro's marker enters the intro stage.
    void IntoTheIntroStage(const Pad& pad) {
        ASSERT_EQ(IntoTheFirstCard(pad), "") << Where();
        ASSERT_TRUE(InRoom(a::s61, kRoomChangeFrames)) << "the new game did not open with the intro" << Where();
        ASSERT_TRUE(Until([&] {
            return Exists(a::oCutscene_Intro) && V(First(a::oCutscene_Intro), scene_Time) >= kEggPromptStep;
        }, kIntroFrames)) << "the egg's prompt never showed" << Where();
        int presses = 0;
        while (presses < 8 && !IsTrue(F().global[g::array_Events][kHatchedEvent])) {
            PadPress(pad, kPadA);
            ++presses;
        }
        ASSERT_TRUE(IsTrue(F().global[g::array_Events][kHatchedEvent])) << "the egg never hatched" << Where();
        EXPECT_EQ(presses, 4);
        ASSERT_TRUE(InRoom(a::w1, kIntroFrames)) << "the intro never led to the map" << Where();
        ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames)) << "the token never came to rest" << Where();
        EXPECT_TRUE(OnMarkerTo(a::s61)) << Where();
        ASSERT_TRUE(Until([&] { return TakesInput(); }, kRestFrames)) << Where();
        PadPress(pad, kPadA);
        ASSERT_TRUE(InRoom(a::s61, kRoomChangeFrames)) << "the marker did not enter its stage" << Where();
        ASSERT_TRUE(Until([&] { return TakesInput(); }, kRestFrames)) << Where();
    }
    // The stick held right, with A pressed now and then, until the stage's
    // goal has been reached, and back to the map.
    void ToTheGoalAndTheMap(const Pad& pad, int32_t stage) {
        PadStick(pad, 1, 0);
        for (int n = 0; n < kStageFrames && G().Room() == stage; ++n) {
            if (n % kJumpEvery == 0) PadButton(pad, kPadA, true);
            if (n % kJumpEvery == kJumpHeld) PadButton(pad, kPadA, false);
            G().Frames(1);
            if (ToReal(F().global[g::stageType]) == kStageCleared) break;
        }
        PadStick(pad, 0, 0);
        PadButton(pad, kPadA, false);
        ASSERT_EQ(ToReal(F().global[g::stageType]), kStageCleared) << "the goal was not reached" << Where();
        ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames * 3)) << "the stage's clear never led back to the map" << Where();
        ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames)) << "the token never came to rest" << Where();
    }
    // The room reads the players' input (it clears it in its first frames)
    // and nothing holds the play.
    bool TakesInput() {
        return ToReal(F().global[g::frameCount_Room]) > kOpeningFrames && !IsTrue(F().global[g::pause_All]) &&
               !IsTrue(F().global[g::cutscene]);
    }
    // How far the stick, held for frames, moves the character of object.
    double StickWalk(const Pad& pad, int32_t object, double towards, int frames) {
        const double from = V(First(object), x);
        PadStick(pad, towards, 0);
        G().Frames(frames);
        PadStick(pad, 0, 0);
        G().Frames(10);
        return V(First(object), x) - from;
    }
};

// A pad plugged in before the start is the first player's once it shows
// input at the prompt, and it alone carries a new game from the title to
// the intro stage's clear; a quick double tap of A is read as two taps.
TEST_F(GamepadPlay, APadAloneStartsANewGameAndPlaysTheIntroStageToItsGoal) {
    Pad& pad = m_pads[0];
    WithAPadIntoTheIntroStage(pad);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Pads(0), kXInputSlot);
    EXPECT_EQ(ToReal(F().global[g::controls_LastDevice]), 1);

    // The stick walks, A jumps.
    EXPECT_GT(StickWalk(pad, kFirstPlayer, 1, 40), 32) << "the stick did not walk the player" << Where();
    const double ground = V(First(kFirstPlayer), y);
    double highest = ground;
    PadButton(pad, kPadA, true);
    Until([&] {
        highest = std::min(highest, V(First(kFirstPlayer), y));
        return false;
    }, kJumpHeld);
    PadButton(pad, kPadA, false);
    EXPECT_LT(highest, ground - 16) << "A did not jump" << Where();
    EXPECT_TRUE(Until([&] { return IsTrue(F().Of(First(kFirstPlayer))[onGround]); }, kRestFrames))
        << "the jump never landed" << Where();

    // A tapped twice in quick succession, as a person double-taps: each tap
    // is read, the jump held, let go and held again.
    int taps = 0;
    bool held = false;
    for (int n = 0; n < kDoubleTapFrames; ++n) {
        PadButton(pad, kPadA, n < kTapFrames || (n >= 2 * kTapFrames && n < 3 * kTapFrames));
        G().Frames(1);
        const bool now = IsTrue(F().Of(First(kFirstPlayer))[act_Jump]);
        taps += now && !held ? 1 : 0;
        held = now;
    }
    EXPECT_EQ(taps, 2) << "a quick second tap was not read" << Where();
    EXPECT_TRUE(Until([&] { return IsTrue(F().Of(First(kFirstPlayer))[onGround]); }, kRestFrames))
        << "the hops never landed" << Where();

    ToTheGoalAndTheMap(pad, a::s61);
    if (HasFatalFailure()) return;
    EXPECT_GE(StageClear(61), 1) << "the intro's clear was not recorded";
    // The stage's landings and its goal were felt in the hands.
    uint16_t low = 0, high = 0;
    int changes = 0;
    ASSERT_TRUE(padtest::VirtualPad_Rumble(pad.handle, &low, &high, &changes));
    EXPECT_GT(changes, 0) << "the pad never rumbled";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Pulled out mid-stage, the pad pauses the game and frees the player; a pad
// of another kind plugged in takes the player with its first press, which
// also closes the pause menu, and the stick plays on. The button style
// follows the pad in the hands.
TEST_F(GamepadPlay, APadPulledOutPausesTheGameAndAnotherPadPlugsInAndPlaysOn) {
    Pad& pad = m_pads[0];
    WithAPadIntoTheIntroStage(pad);
    if (HasFatalFailure()) return;
    ASSERT_GT(StickWalk(pad, kFirstPlayer, 1, 40), 32) << Where();
    EXPECT_EQ(ToReal(F().global[g::option_Controls_ControllerFontAuto]), kGenericFont);

    UnplugPad(pad);
    ASSERT_TRUE(Until([&] { return Exists(a::oMenu); }, kMenuFrames)) << "losing the pad did not pause" << Where();
    EXPECT_TRUE(IsTrue(F().global[g::pause_All]));
    EXPECT_EQ(Pads(0), -1) << "the lost pad stayed the player's";
    // A second later the game still waits.
    G().Frames(60);
    EXPECT_TRUE(Exists(a::oMenu)) << "the pause menu closed by itself";

    pad = PlugPad(DualShockPad());
    ASSERT_TRUE(pad) << "SDL took no virtual pad";
    ASSERT_TRUE(PadsSeen(1, kPadFrames)) << "the game never saw the new pad" << Where();
    EXPECT_EQ(Pads(0), -1);
    PadPress(pad, kPadStart);
    EXPECT_EQ(Pads(0), kOtherPadSlot) << "the new pad's press did not take the player";
    ASSERT_TRUE(Until([&] { return !Exists(a::oMenu) && TakesInput(); }, kMenuFrames))
        << "start did not close the menu" << Where();
    EXPECT_GT(StickWalk(pad, kFirstPlayer, 1, 40), 32) << "the new pad's stick did not walk the player" << Where();
    EXPECT_EQ(ToReal(F().global[g::option_Controls_ControllerFontAuto]), kPlayStationFont);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Two-player mode is switched on in the options by the first pad, the
// second player's device set to a pad; a second pad's press makes it the
// second player's, the first pad staying the first's. Once the first
// stage's turtle has joined the party, the second pad's stick walks the
// second character while the first stands.
TEST_F(GamepadPlay, ASecondPadJoinsAsTheSecondPlayerInTwoPlayerMode) {
    Pad& first = m_pads[0];
    WithAPadIntoTheIntroStage(first);
    if (HasFatalFailure()) return;
    ToTheGoalAndTheMap(first, a::s61);
    if (HasFatalFailure()) return;

    // To the first stage.
    PadDpadPress(first, kHatRight);
    ASSERT_TRUE(Until([&] { return Resting() && OnMarkerTo(a::s1); }, kRestFrames)) << Where();
    PadPress(first, kPadA);
    ASSERT_TRUE(InRoom(a::s1, kRoomChangeFrames)) << "the first stage's marker did not enter it" << Where();
    ASSERT_TRUE(Until([&] { return TakesInput() && IsTrue(F().Of(First(kFirstPlayer))[onGround]); }, kRestFrames))
        << Where();

    // Start, Options, the two-player page; A on its switch (which a player
    // standing in a stage may change); the second player's device to the
    // right, a pad.
    PadPress(first, kPadStart);
    ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuFrames)) << "start did not open the menu" << Where();
    ASSERT_TRUE(Choose(first, kOptionsRow)) << "no options row" << Where();
    ASSERT_TRUE(Choose(first, kMultiplayerPageRow)) << "no two-player page" << Where();
    ASSERT_TRUE(Choose(first, kTwoPlayersRow)) << Where();
    EXPECT_EQ(ToReal(F().global[g::option_Controls_Multiplayer]), 1) << "the switch did not turn two players on";
    EXPECT_EQ(ToReal(F().global[g::option_Controls_P1Device]), 1) << "the first player's device is not the pad in use";
    ASSERT_TRUE(DownTo(first, kSecondDeviceRow)) << Where();
    PadDpadPress(first, kHatRight);
    EXPECT_EQ(ToReal(F().global[g::option_Controls_P2Device]), 1) << "the second player's device did not become a pad";
    PadPress(first, kPadStart);
    ASSERT_TRUE(Until([&] { return !Exists(a::oMenu) && TakesInput(); }, kMenuFrames))
        << "start did not close the menu" << Where();

    Pad& second = m_pads[1] = PlugPad(DualShockPad());
    ASSERT_TRUE(second) << "SDL took no virtual pad";
    ASSERT_TRUE(PadsSeen(2, kPadFrames)) << "the game never saw the second pad" << Where();
    EXPECT_EQ(Pads(1), -1);
    PadPress(second, kPadA);
    EXPECT_EQ(Pads(1), kOtherPadSlot) << "the second pad did not join as the second player" << Where();
    EXPECT_EQ(Pads(0), kXInputSlot) << "the first player lost the first pad";

    // On to the turtle, which joins the party.
    PadStick(first, 1, 0);
    const bool joined = UntilOffClimbables([&](bool down) { PadButton(first, kPadA, down); },
                                           [&] { return !IsTrue(F().global[g::player_isDead][1]); }, kStageFrames);
    PadStick(first, 0, 0);
    ASSERT_TRUE(joined) << "the walk never brought the turtle in" << Where();
    // Its arrival holds the play while the partner hops in.
    ASSERT_TRUE(Until([&] { return TakesInput() && IsTrue(F().Of(First(kSecondPlayer))[isPlayer]); }, kRestFrames))
        << "the second character never became the second player's" << Where();
    // The first character's run-up comes to a stop.
    double last = -1;
    ASSERT_TRUE(Until([&] {
        const double now = V(First(kFirstPlayer), x);
        const bool still = now == last;
        last = now;
        return still;
    }, kRestFrames)) << Where();
    const double firstFrom = V(First(kFirstPlayer), x);
    EXPECT_LT(StickWalk(second, kSecondPlayer, -1, 40), -32) << "the second pad did not walk the second character"
                                                           << Where();
    EXPECT_NEAR(V(First(kFirstPlayer), x), firstFrom, 2) << "the second pad moved the first character";
    EXPECT_LT(StickWalk(first, kFirstPlayer, -1, 40), -32) << "the first pad no longer walks the first character";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 2 entered by a player whose pad took the first player: the room
// reads the pad as the last device at its start, so both its prompts stand
// beside the pad's button, the jump's nine pixels right of the player and
// the down's nine left, at the jump's height. Each shows over the player
// standing in its trigger, with the pad's binding.
TEST_F(GamepadPlay, StageTwosPromptsForAPadPlayerStandBesideThePlayer) {
    Pad& pad = m_pads[0] = PlugPad(XboxPad());
    ASSERT_TRUE(pad) << "SDL took no virtual pad";
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(PadsSeen(1, kPadFrames)) << "the game never saw the pad" << Where();
    ASSERT_TRUE(G().Enter(a::s1)) << Where();
    ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << Where();
    PadPress(pad, kPadA);
    ASSERT_EQ(ToReal(F().global[g::controls_LastDevice]), 1) << "the pad's press was not the player's" << Where();
    ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << Where();
    ASSERT_TRUE(G().Enter(a::s2)) << Where();
    ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << Where();
    ASSERT_TRUE(Exists(a::oGUI_ButtonPrompt)) << "stage 2 has no prompt object";
    const Val prompts = First(a::oGUI_ButtonPrompt);
    const Val player = First(kFirstPlayer);
    const auto of = [&](const kwl::VarAt& name) { return V(player, name); };
    const auto inside = [&](const Val& area) {
        return of(bbox_right) > V(area, bbox_left) && of(bbox_left) < V(area, bbox_right) &&
               of(bbox_bottom) > V(area, bbox_top) && of(bbox_top) < V(area, bbox_bottom);
    };
    std::vector<Val> triggers = All(a::oButtonPrompt);
    ASSERT_EQ(triggers.size(), 2u) << "stage 2 lacks its two prompts";
    if (V(triggers[0], x) > V(triggers[1], x)) std::swap(triggers[0], triggers[1]);
    struct Expected {
        double prompt, offsetX;
        kwl::Global* binding;
    };
    const Expected expected[] = {{157, 9, &g::binding_Jump}, {154, -9, &g::binding_Down}};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "the jump prompt" : "the down prompt");
        const Val trigger = triggers[k];
        ASSERT_EQ(V(trigger, buttonPrompt), expected[k].prompt);
        EXPECT_EQ(V(trigger, offset_X), expected[k].offsetX);
        EXPECT_EQ(V(trigger, offset_Y), -30) << "the prompt was raised as for a keyboard";
        // The stick walks the player well into the trigger; the player stops.
        PadStick(pad, 1, 0);
        const bool in = Until([&] { return inside(trigger) && of(bbox_left) > V(trigger, bbox_left) + 24; }, 600);
        PadStick(pad, 0, 0);
        ASSERT_TRUE(in) << "the player never came into the trigger, at x " << of(x) << Where();
        double lastX = -1;
        ASSERT_TRUE(Until([&] {
            const bool still = of(x) == lastX;
            lastX = of(x);
            return IsTrue(F().Of(player)[onGround]) && still;
        }, 60)) << Where();
        ASSERT_TRUE(inside(trigger)) << "the player stopped outside the trigger";
        ASSERT_TRUE(Until([&] {
            return IsTrue(F().Of(prompts)[visible]) && V(prompts, aLength) >= 1 && V(trigger, isActive) == 1;
        }, 90)) << "no prompt showed over the standing player" << Where();
        const auto slot0 = [&](int entry) { return ToReal(F().Of(prompts)[drawButtons][0][entry]); };
        EXPECT_EQ(slot0(0), std::floor(of(x) + expected[k].offsetX));
        EXPECT_EQ(slot0(1), std::floor(of(y) - 30));
        EXPECT_EQ(slot0(2), ToReal(F().global[*expected[k].binding][2])) << "the prompt shows no pad binding";
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
