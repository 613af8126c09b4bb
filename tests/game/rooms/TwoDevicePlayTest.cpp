// Two devices at play, as players use them, through the real start-up: the
// first stage entered from the title and walked on the keyboard until its
// turtle joins the party, then
// - one player on the keyboard who takes up a pad mid-stage and plays on
//   with it, then goes back to the keyboard: the pad becomes the player's
//   with its first press, and the prompt the game shows over the player
//   (the piggyback prompt of a thrown partner lying by) follows the device
//   in hand, in the button style of the pad's kind, and a pad of another
//   kind pressed takes the player over;
// - two players, the second on a pad of its own beside the first on the
//   keyboard, then each on a pad of its own: each moves its own character
//   and not the other's, each pad rumbles on its own player's landings and
//   attacks and not on the other's, and the swaps the game offers two
//   players (the player order in the options, the tag-team trade once tag
//   team is on) come from the players' own devices;
// - one player on an Xbox pad who pulls its right trigger, the piggyback's
//   other button, half way and then all the way: the input library widens
//   the pad's trigger scale to each new reach, and the trigger picks the
//   turtle up;
// - the partner buttons at play: one player setting the carried partner
//   down, trading with it on the back in the air and calling it back once
//   thrown (the call's flight landing it beside the caller), but not while
//   the thrown partner still slides fast nor from the air off a ledge's
//   end, and two players
//   on one keyboard carrying each other, trading the carry on the back and
//   clashing their attacks; and the partner key held down through the
//   tag-team trade or the pick-up it started, spent by it;
// - two players roaming free in stage 20, the second flying to the first as
//   it gets on the Rivaza and riding along;
// - two players roaming free in stage 61, the second falling into the pit
//   behind the start: it is out while the first plays on;
// - two players in tag team, the leader struck in stage 33: the game waits
//   for the partner's player to jump in.
// The game sets no light or colour on a pad: no code of the game calls a
// colour or light routine of the runner or of the input library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "runner/code/Code_Error.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int32_t kFirst = a::kPlayerOne;
constexpr int32_t kSecond = a::kPlayerTwo;
// Windows key codes: the default controls' keys of the first keyboard
// column (arrows, space to jump, X to pick the partner up, Z to attack or
// throw it) and of the second (D walks right).
constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kSpace = 32;
constexpr int kLeft = 37;
constexpr int kRight = 39;
constexpr int kDown = 40;
constexpr int kD = 68;
constexpr int kX = 88;
constexpr int kZ = 90;
// The base state of a player carrying its partner.
constexpr double kCarrying = 26;
// The base state of a gliding player.
constexpr double kGliding = 20;
// The piggyback binding the prompt shows: the keyboard's X, a pad's top
// face button.
constexpr double kPiggybackKey = 88;
constexpr double kPiggybackButton = 32772;
// The trigger scales of an XInput pad: the narrow reach it starts with,
// the wider one a half pull shows, and the whole.
constexpr double kNarrowTrigger = 0.24609375;
constexpr double kWiderTrigger = 0.99609375;
constexpr double kWholeTrigger = 1;
// The Xbox pad's right trigger axis, as SDL reads one.
constexpr int kRightTriggerAxis = 5;
// The PlayStation style's symbol for the top face button.
constexpr double kTriangleSymbol = 12;
// The runner's slots: XInput-style pads from 0, the others from 4.
constexpr double kXInputSlot = 0;
constexpr double kNextXInputSlot = 1;
constexpr double kOtherPadSlot = 4;
constexpr double kNextOtherPadSlot = 5;
// The automatic button styles of a PlayStation pad and of a Switch pad.
constexpr double kPlayStationFont = 2;
constexpr double kSwitchFont = 3;
// The devices of the two-player options.
constexpr double kKeyboard = 0;
constexpr double kGamepad = 1;
// Menu rows by their label key: the pause menu's options, the options'
// two-player page, and on it the switch, the player order, the first and
// second player's devices and tag team.
constexpr int kOptionsRow = 131;
constexpr int kMultiplayerPageRow = 210;
constexpr int kTwoPlayersRow = 211;
constexpr int kOrderRow = 212;
constexpr int kFirstDeviceRow = 213;
constexpr int kSecondDeviceRow = 214;
constexpr int kTagTeamRow = 215;
// The tag-team setting: on, with the first or the second player leading.
constexpr double kFirstLeads = 1;
constexpr double kSecondLeads = 2;
// SDL's hat bits.
constexpr uint8_t kHatRight = 2;
constexpr uint8_t kHatDown = 4;
// Frames the steps may take.
constexpr int kJoinFrames = 2400;
constexpr int kWalkBackFrames = 600;
constexpr int kRestFrames = 240;
constexpr int kPadFrames = 100;
constexpr int kMenuFrames = 60;
constexpr int kPromptFrames = 300;
constexpr int kTradeFrames = 120;
// A walk's input held this long moves a character at least kWalked; a
// character left alone moves no more than kStill.
constexpr int kWalkFrames = 30;
constexpr double kWalked = 32;
constexpr double kStill = 2;
// A jump's input held this long lifts the feet more than kJumpRise.
constexpr int kJumpHeld = 14;
constexpr double kJumpRise = 16;

class TwoDevicePlay : public gametest::OwnGamePlay {
protected:
    void TearDown() override {
        for (Pad& pad : m_pads) UnplugPad(pad);
        for (int key : {kD, kX}) IO_OnKeyUp(key, 0);
        OwnGamePlay::TearDown();
    }
    std::string Where() { return PlayAt(m_errors); }
    double PadOf(int player) { return ToReal(F().global[g::controls_Gamepad][player]); }
    double Global(const kwl::Global& name) { return ToReal(F().global[name]); }
    bool OnGround(int32_t object) { return IsTrue(F().Of(First(object))[onGround]); }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }


    // How far the characters move while set holds an input down for a walk's
    // time: the first character's and the second's.
    struct Moved {
        double first, second;
    };
    Moved Hold(const std::function<void(bool down)>& set) {
        const double first = V(First(kFirst), x), second = V(First(kSecond), x);
        set(true);
        G().Frames(kWalkFrames);
        set(false);
        Settled();
        return {V(First(kFirst), x) - first, V(First(kSecond), x) - second};
    }
    // Holding the input walks each character its way (1 right, -1 left) or
    // leaves it standing (0).
    void ExpectWalks(const std::string& input, const std::function<void(bool down)>& set, int firstWay, int secondWay) {
        const Moved moved = Hold(set);
        const double by[2] = {moved.first, moved.second};
        const int way[2] = {firstWay, secondWay};
        for (int k = 0; k < 2; ++k) {
            const char* who = k == 0 ? "the first character" : "the second character";
            if (way[k] == 0) {
                EXPECT_NEAR(by[k], 0, kStill) << input << " moved " << who << Where();
            } else {
                EXPECT_GT(by[k] * way[k], kWalked) << input << " did not walk " << who << Where();
            }
        }
    }
    std::function<void(bool)> Key(int key) {
        return [key](bool down) { down ? IO_OnKeyDown(key, 0, false) : IO_OnKeyUp(key, 0); };
    }
    std::function<void(bool)> Stick(const Pad& pad, double towards) {
        return [this, &pad, towards](bool down) { PadStick(pad, down ? towards : 0, 0); };
    }
    std::function<void(bool)> Button(const Pad& pad, PadRole role) {
        return [this, &pad, role](bool down) { PadButton(pad, role, down); };
    }
    // How high the feet of the character of object rise while set holds a
    // jump; then it lands.
    double Rise(int32_t object, const std::function<void(bool down)>& set) {
        const double ground = V(First(object), y);
        double highest = ground;
        set(true);
        Until([&] {
            highest = std::min(highest, V(First(object), y));
            return false;
        }, kJumpHeld);
        set(false);
        Until([&] { return OnGround(object); }, kRestFrames);
        return ground - highest;
    }

    // The prompt the game shows this frame (the prompt object's first slot):
    // the binding, its design sprite, its label text and its symbol frame;
    // a binding of -1 when none shows.
    struct Prompt {
        double binding = -1, design = -1, symbol = -1;
        std::string text;
    };
    Prompt Shown() {
        Prompt shown;
        if (!Exists(a::oGUI_ButtonPrompt)) return shown;
        const Val prompts = First(a::oGUI_ButtonPrompt);
        if (!IsTrue(F().Of(prompts)[visible]) || V(prompts, aLength) < 1) return shown;
        shown.binding = ToReal(F().Of(prompts)[drawButtons][0][2]);
        shown.design = ToReal(F().Of(prompts)[bDesign][0]);
        shown.symbol = ToReal(F().Of(prompts)[bSymbolFrame][0]);
        const Val text = F().Of(prompts)[bText][0];
        shown.text = IsString(text) ? Value_GetText(text.get()) : "";
        return shown;
    }
    bool PromptFor(double binding) {
        return Until([&] { return Shown().binding == binding; }, kPromptFrames);
    }

    // How many times the runner changed the pad's motors.
    int Rumbles(const Pad& pad) {
        uint16_t low = 0, high = 0;
        int changes = 0;
        padtest::VirtualPad_Rumble(pad.handle, &low, &high, &changes);
        return changes;
    }

    // ---- the menu, by a hand on the keyboard or on a pad ----
    struct Hand {
        std::function<void()> pause, down, right, confirm;
    };
    Hand Keys() {
        return {[this] { Press(kEscape); }, [this] { Press(kDown); }, [this] { Press(kRight); },
                [this] { Press(kEnter); }};
    }
    Hand PadHand(const Pad& pad) {
        return {[this, &pad] { PadPress(pad, kPadStart); }, [this, &pad] { PadDpadPress(pad, kHatDown); },
                [this, &pad] { PadDpadPress(pad, kHatRight); }, [this, &pad] { PadPress(pad, kPadA); }};
    }
    bool MenuTakesInput() { return Exists(a::oMenu) && V(First(a::oMenu), menuActive) > 2; }
    bool DownTo(const Hand& hand, int key) {
        for (int n = 0; n < 12 && SelectedRow() != key; ++n) {
            hand.down();
            Until([&] { return MenuTakesInput(); }, kMenuFrames);
        }
        return SelectedRow() == key;
    }
    // Down to the row of key, and confirm on it; or a step right on it.
    bool Choose(const Hand& hand, int key) {
        if (!DownTo(hand, key)) return false;
        hand.confirm();
        return Until([&] { return MenuTakesInput(); }, kMenuFrames);
    }
    bool StepRight(const Hand& hand, int key) {
        if (!DownTo(hand, key)) return false;
        hand.right();
        return Until([&] { return MenuTakesInput(); }, kMenuFrames);
    }
    // Paused, into the options' two-player page.
    void ToTwoPlayerPage(const Hand& hand) {
        hand.pause();
        ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuFrames))
            << "the pause did not open the menu" << Where();
        ASSERT_TRUE(Choose(hand, kOptionsRow)) << "no options row" << Where();
        ASSERT_TRUE(Choose(hand, kMultiplayerPageRow)) << "no two-player page" << Where();
    }
    // The first stage with its turtle, and two players switched on from
    // the keyboard by the hand: both play on the keyboard in use, and the
    // two-player page stays open.
    void TwoPlayersSwitchedOn(const Hand& hand) {
        IntoStageOneWithTheTurtle();
        if (HasFatalFailure()) return;
        ToTwoPlayerPage(hand);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Choose(hand, kTwoPlayersRow)) << Where();
        EXPECT_EQ(Global(g::option_Controls_Multiplayer), 1) << "the switch did not turn two players on";
        EXPECT_EQ(Global(g::option_Controls_P1Device), kKeyboard)
            << "the first player's device is not the keyboard in use";
    }
    // Out of the menu, back in play, standing.
    void Resume(const Hand& hand) {
        for (int n = 0; n < 6 && Exists(a::oMenu); ++n) {
            hand.pause();
            Until([&] { return !Exists(a::oMenu) || MenuTakesInput(); }, kMenuFrames);
        }
        ASSERT_TRUE(Settled()) << "the menu never closed" << Where();
    }

    Pad m_pads[2];
};

// Playing the first stage on the keyboard, the player throws the turtle,
// which lies by showing the piggyback prompt as the keyboard's X. A pad
// taken up is no one's until it shows input; its first press makes it the
// player's, and the prompt shows the pad's button in the PlayStation style
// of the pad in hand; the pad jumps, glides and walks the player. A
// Switch-style pad pressed then takes the player, with the Switch style of
// buttons. Back on the keyboard, the prompt shows the key again and the keys walk and jump.
TEST_F(TwoDevicePlay, APlayerOnTheKeyboardTakesUpAPadMidStageAndGoesBackToTheKeyboard) {
    IntoStageOneWithTheTurtle();
    if (HasFatalFailure()) return;
    EXPECT_GT(Hold(Key(kRight)).first, kWalked) << "the arrow did not walk the player" << Where();
    EXPECT_GT(Rise(kFirst, Key(kSpace)), kJumpRise) << "space did not jump" << Where();
    ASSERT_TRUE(Settled()) << Where();

    // Up on the back, and thrown once the carry has settled (a throw is
    // taken only a moment after the partner is seated).
    Press(kX);
    ASSERT_TRUE(Until([&] {
        const Val player = First(kFirst);
        return V(player, baseState) == kCarrying && !IsTrue(F().Of(player)[animation_Piggyback]) &&
               V(player, buffer_PiggybackAttack) == 0;
    }, kRestFrames)) << "X did not pick the turtle up" << Where();
    Press(kZ);
    ASSERT_TRUE(PromptFor(kPiggybackKey)) << "the thrown turtle never showed the piggyback prompt" << Where();
    Prompt shown = Shown();
    EXPECT_EQ(shown.design, a::kSpriteKeyCap);
    EXPECT_EQ(shown.text, "X");

    Pad& pad = m_pads[0] = PlugPad(DualShockPad());
    ASSERT_TRUE(pad) << "SDL took no virtual pad";
    ASSERT_TRUE(PadsSeen(1, kPadFrames)) << "the game never saw the pad" << Where();
    EXPECT_EQ(PadOf(0), -1) << "the pad was the player's before it showed input";
    PadPress(pad, kPadA);
    EXPECT_EQ(PadOf(0), kOtherPadSlot) << "the pad's press did not take the player" << Where();
    EXPECT_EQ(Global(g::controls_LastDevice), kGamepad);
    ASSERT_TRUE(Until([&] { return OnGround(kFirst); }, kRestFrames)) << Where();
    ASSERT_TRUE(PromptFor(kPiggybackButton)) << "the prompt did not turn to the pad's button" << Where();
    shown = Shown();
    EXPECT_EQ(shown.design, a::kSpritePromptRound);
    EXPECT_EQ(shown.symbol, kTriangleSymbol) << "the prompt is not in the PlayStation style";
    EXPECT_EQ(Global(g::option_Controls_ControllerFontAuto), kPlayStationFont);
    EXPECT_GT(Rise(kFirst, Button(pad, kPadA)), kJumpRise) << "the pad's A did not jump" << Where();
    // A jump again, and the pad's X on the way down: the duck glides.
    PadButton(pad, kPadA, true);
    G().Frames(kJumpHeld);
    PadButton(pad, kPadA, false);
    ASSERT_TRUE(Until([&] { return V(First(kFirst), speed_V) > 0; }, kRestFrames)) << "the jump never came down";
    PadButton(pad, kPadX, true);
    const bool glided = Until([&] { return V(First(kFirst), baseState) == kGliding; }, kRestFrames);
    PadButton(pad, kPadX, false);
    EXPECT_TRUE(glided) << "the pad's X did not glide" << Where();
    ASSERT_TRUE(Settled()) << Where();
    EXPECT_GT(Hold(Stick(pad, 1)).first, kWalked) << "the pad's stick did not walk the player" << Where();

    // A Switch-style pad taken up in its place: its press makes it the
    // player's, and the button style turns to the Switch style.
    Pad& other = m_pads[1] = PlugPad(SwitchStylePad());
    ASSERT_TRUE(other) << "SDL took no virtual pad";
    ASSERT_TRUE(PadsSeen(2, kPadFrames)) << "the game never saw the second pad" << Where();
    PadPress(other, kPadB);
    EXPECT_EQ(PadOf(0), kNextOtherPadSlot) << "the second pad's press did not take the player" << Where();
    EXPECT_EQ(Global(g::option_Controls_ControllerFontAuto), kSwitchFont);
    ASSERT_TRUE(Settled()) << Where();

    // Back to the keyboard. (The case ends there: a pad the player holds
    // shows its presses to no detection of the game, so after the keyboard
    // the game counts the keyboard as the last device until the pad is
    // claimed anew.)
    EXPECT_LT(Hold(Key(kLeft)).first, -kWalked) << "the arrow no longer walks the player" << Where();
    EXPECT_EQ(Global(g::controls_LastDevice), kKeyboard);
    ASSERT_TRUE(PromptFor(kPiggybackKey)) << "the prompt did not turn back to the key" << Where();
    EXPECT_EQ(Shown().design, a::kSpriteKeyCap);
    EXPECT_GT(Rise(kFirst, Key(kSpace)), kJumpRise) << "space no longer jumps" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Two players switched on from the keyboard play on it; the second's device
// set to a pad, a pad's press makes it the second player's: its stick walks
// the second character alone, and the keyboard, both of whose columns are
// the first player's now, the first alone. The first's device set to a pad
// too frees both pads; each player's press takes one, each stick walks its
// own character, and each pad rumbles on its own player's landing and
// attack, not on the other's. From the first pad, the player order changes
// the characters over and their places, each pad staying with its player;
// with tag team on only the leading player's pad moves, and its tag-team
// button hands the lead to the second player, whose pad then leads.
TEST_F(TwoDevicePlay, TwoPlayersEachOnADeviceOfTheirOwnPlayOneStageSideBySide) {
    const Hand keys = Keys();
    TwoPlayersSwitchedOn(keys);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(StepRight(keys, kSecondDeviceRow)) << Where();
    EXPECT_EQ(Global(g::option_Controls_P2Device), kGamepad) << "the second player's device did not become a pad";
    Resume(keys);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(IsTrue(F().Of(First(kSecond))[isPlayer])) << "the second character is no player's" << Where();

    // The keyboard and a pad. The pads of this case are XInput-style, the
    // kind the runner rumbles.
    Pad& second = m_pads[1] = PlugPad(XboxPad());
    ASSERT_TRUE(second) << "SDL took no virtual pad";
    ASSERT_TRUE(PadsSeen(1, kPadFrames)) << "the game never saw the pad" << Where();
    EXPECT_EQ(PadOf(1), -1);
    PadPress(second, kPadA);
    EXPECT_EQ(PadOf(1), kXInputSlot) << "the pad's press did not make it the second player's" << Where();
    EXPECT_EQ(PadOf(0), -1) << "the keyboard's player took the pad";
    ASSERT_TRUE(Settled()) << Where();
    ExpectWalks("the second pad's stick", Stick(second, -1), 0, -1);
    ExpectWalks("the right arrow", Key(kRight), 1, 0);
    ExpectWalks("the keyboard's second column", Key(kD), 1, 0);

    // Two pads: a change of device frees them; the first pad pressed goes to
    // the first player still without one (its claim is tried first), so the
    // first player takes up its pad first.
    ToTwoPlayerPage(keys);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(StepRight(keys, kFirstDeviceRow)) << Where();
    EXPECT_EQ(Global(g::option_Controls_P1Device), kGamepad) << "the first player's device did not become a pad";
    EXPECT_EQ(PadOf(1), -1) << "the device change left the second player its pad";
    Resume(keys);
    if (HasFatalFailure()) return;
    Pad& first = m_pads[0] = PlugPad(XboxPad());
    ASSERT_TRUE(first) << "SDL took no virtual pad";
    ASSERT_TRUE(PadsSeen(2, kPadFrames)) << "the game never saw the second pad" << Where();
    PadPress(first, kPadA);
    EXPECT_EQ(PadOf(0), kNextXInputSlot) << "the first player did not take up the new pad" << Where();
    PadPress(second, kPadA);
    EXPECT_EQ(PadOf(1), kXInputSlot) << "the second player did not take its pad again" << Where();
    ASSERT_TRUE(Settled()) << Where();
    ExpectWalks("the first pad's stick", Stick(first, 1), 1, 0);
    ExpectWalks("the second pad's stick", Stick(second, 1), 0, 1);

    // Each pad rumbles for its own player's landing and attack.
    const struct {
        PadRole role;
        const char* event;
    } events[] = {{kPadA, "a jump's landing"}, {kPadX, "an attack"}};
    for (const auto& e : events) {
        for (int k = 0; k < 2; ++k) {
            const Pad& mine = m_pads[k];
            const Pad& other = m_pads[1 - k];
            const int before = Rumbles(mine), others = Rumbles(other);
            PadPress(mine, e.role);
            // The motors start and stop again.
            EXPECT_TRUE(Until([&] { return Rumbles(mine) >= before + 2; }, kRestFrames))
                << e.event << " of player " << k << " did not rumble its pad" << Where();
            ASSERT_TRUE(Settled()) << Where();
            EXPECT_EQ(Rumbles(other), others) << e.event << " of player " << k << " rumbled the other's pad";
        }
    }

    // The player order, from the first pad.
    const Hand firstPad = PadHand(first);
    const double firstAt = V(First(kFirst), x), secondAt = V(First(kSecond), x);
    ToTwoPlayerPage(firstPad);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(StepRight(firstPad, kOrderRow)) << Where();
    EXPECT_EQ(Global(g::option_Controls_Multiplayer_Order), 1) << "the order did not change";
    Resume(firstPad);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(IsTrue(F().Of(First(kFirst))[isTurtle])) << "the first player did not take the turtle";
    EXPECT_TRUE(IsTrue(F().Of(First(kSecond))[isDuck])) << "the second player did not take the duck";
    EXPECT_NEAR(V(First(kFirst), x), secondAt, kStill) << "the characters did not change places";
    EXPECT_NEAR(V(First(kSecond), x), firstAt, kStill) << "the characters did not change places";
    ExpectWalks("the first pad's stick", Stick(first, -1), -1, 0);

    // Tag team, from the first pad: its player leads.
    ToTwoPlayerPage(firstPad);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Choose(firstPad, kTagTeamRow)) << Where();
    EXPECT_EQ(Global(g::option_Controls_Multiplayer_TagTeam), kFirstLeads);
    Resume(firstPad);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(First(kSecond))[isCompanion]); }, kTradeFrames))
        << "with tag team on the second character did not fall in behind" << Where();
    ExpectWalks("the following player's stick", Stick(second, 1), 0, 0);
    PadPress(first, kPadB);
    ASSERT_TRUE(Until([&] {
        return IsTrue(F().Of(First(kSecond))[hasControl]) && IsTrue(F().Of(First(kFirst))[isCompanion]);
    }, kTradeFrames)) << "the tag-team button did not hand the lead over" << Where();
    EXPECT_EQ(Global(g::option_Controls_Multiplayer_TagTeam), kSecondLeads);
    ASSERT_TRUE(Settled()) << Where();
    EXPECT_GT(Hold(Stick(second, 1)).second, kWalked) << "the second pad does not lead after the trade" << Where();
    ExpectWalks("the following player's stick", Stick(first, -1), 0, 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Playing the first stage on an Xbox pad (an XInput slot), the player pulls
// the right trigger half way with the turtle beside: the input library's
// record of the pad, which starts out taking the trigger's narrow reach for
// its whole, widens the scale to the wider reach; pulled all the way it
// takes the whole reach, and the trigger, the piggyback's second button,
// has picked the turtle up. Let go, the scale stays.
TEST_F(TwoDevicePlay, AnXboxPadsRightTriggerPulledInStepsWidensItsScaleAndPicksTheTurtleUp) {
    IntoStageOneWithTheTurtle();
    if (HasFatalFailure()) return;
    Pad& pad = m_pads[0] = PlugPad(XboxPad());
    ASSERT_TRUE(pad) << "SDL took no virtual pad";
    ASSERT_TRUE(PadsSeen(1, kPadFrames)) << "the game never saw the pad" << Where();
    PadPress(pad, kPadA);
    ASSERT_EQ(PadOf(0), kXInputSlot) << "the pad's press did not take the player" << Where();
    ASSERT_TRUE(Settled()) << Where();
    const Val record = F().Call(input_global_)[gamepads_][kXInputSlot];
    const auto scale = [&] { return ToReal(F().Of(record)[xinput_trigger_range_]); };
    EXPECT_EQ(scale(), kNarrowTrigger) << "the XInput pad did not start on the narrow trigger reach";

    const struct {
        double pull, scale;
        const char* reach;
    } pulls[] = {{0, kWiderTrigger, "half way"}, {1, kWholeTrigger, "all the way"}};
    for (const auto& step : pulls) {
        PadAxis(pad, kRightTriggerAxis, step.pull);
        EXPECT_TRUE(Until([&] { return scale() == step.scale; }, kPadFrames))
            << "the trigger pulled " << step.reach << " left the scale at " << scale() << Where();
    }
    EXPECT_TRUE(Until([&] { return V(First(kFirst), baseState) == kCarrying; }, kRestFrames))
        << "the right trigger did not pick the turtle up" << Where();
    PadAxis(pad, kRightTriggerAxis, -1);
    G().Frames(kWalkFrames);
    EXPECT_EQ(scale(), kWholeTrigger) << "the scale shrank with the trigger let go";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

namespace {

// The partner buttons of the first stage's two characters: the piggyback
// (X), the tag team (C), the throw (Z) and the second keyboard column's keys.
constexpr int kTagTeamKey = 67;
constexpr int kSecondLeft = 65;   // A
constexpr int kSecondRight = 68;  // D
constexpr int kSecondJump = 75;   // K
// The poses: standing, the partner's hop off the back, the carrier's and
// the carried one's poses of a trade on the back.
constexpr double kStandPose = 35;
constexpr double kHopOffPose = 42;
constexpr double kTradeCarrierPose = 37;
constexpr double kTradeCarriedPose = 40;
// The frames a partner's hop off the back lasts, and the moment it lingers
// after them for one player.
constexpr double kGetOffFrames = 30;
constexpr double kLinger = 5;
// The state of a character flying to its partner, and of the duck calling.
constexpr double kWarpingState = 40;
constexpr double kCallingState = 6;

class PairPlay : public TwoDevicePlay {
protected:
    // Up on the character's back, the carry settled (a throw or a second
    // press is taken only a moment after the partner is seated).
    bool Carrying(const Val& carrier) {
        return V(carrier, baseState) == kCarrying && !IsTrue(F().Of(carrier)[animation_Piggyback]) &&
               V(carrier, buffer_PiggybackAttack) == 0 && !IsTrue(F().Of(carrier)[isAnimating]);
    }
    // A key held for a few frames from a frame of its own, watching each.
    void HoldWatching(int key, int frames, const std::function<void()>& watch) {
        IO_OnKeyDown(key, 0, false);
        for (int n = 0; n < frames; ++n) {
            G().Frames(1);
            if (n == 3) IO_OnKeyUp(key, 0);
            watch();
        }
        IO_OnKeyUp(key, 0);
    }
};

// One player, the duck leading with the turtle behind. X takes the turtle
// up; X again sets it down: the turtle hops off the back in its hop pose,
// rising and coming down again beside the duck over 30 frames, and the
// carry ends 5 frames later with the turtle following again. Carried, a
// jump and C in the air trade the two over on the back, settling down
// onto the floor: the carrier turns to its trade pose and the carried one
// to its own, and once the trade is over the turtle is the one in hand,
// still carrying. Thrown with Z, the turtle lies where it landed; X then
// makes the duck call it, and the turtle flies back to the duck.
TEST_F(PairPlay, OnePlayerSetsThePartnerDownTradesOnTheBackAndCallsTheThrownPartnerBack) {
    IntoStageOneWithTheTurtle();
    if (HasFatalFailure()) return;
    const Val duck = First(kFirst), turtle = First(kSecond);
    ASSERT_TRUE(IsTrue(F().Of(duck)[isDuck]) && IsTrue(F().Of(duck)[isPlayer])) << "the duck does not lead";

    // Up and down again.
    Press(kX);
    ASSERT_TRUE(Until([&] { return Carrying(duck); }, kRestFrames)) << "X did not take the turtle up" << Where();
    double highest = V(turtle, y), lastHop = -1, ended = -1;
    bool hopPose = false;
    HoldWatching(kX, 45, [&] {
        if (V(duck, animation_Piggyback) == 2) {
            highest = std::min(highest, V(turtle, y));
            hopPose = hopPose || V(turtle, object_Sprite) == kHopOffPose;
            lastHop = V(duck, animation_Counter_1);
        } else if (ended < 0 && lastHop >= 0) {
            ended = lastHop;
        }
    });
    EXPECT_TRUE(hopPose) << "the turtle did not hop off in its pose";
    EXPECT_EQ(ended, kGetOffFrames + kLinger - 1) << "the carry did not end when the hop and its moment were over";
    EXPECT_NE(V(duck, baseState), kCarrying) << "the duck still carries" << Where();
    EXPECT_TRUE(IsTrue(F().Of(turtle)[isCompanion])) << "the turtle does not follow again";
    ASSERT_TRUE(Settled()) << Where();
    EXPECT_TRUE(OnGround(kFirst));
    EXPECT_NEAR(V(turtle, y), V(duck, y), 1) << "the turtle did not come down beside the duck";
    EXPECT_LT(highest, V(turtle, y) - 30) << "the hop off did not rise over the floor";

    // A trade on the back, from the air.
    Press(kX);
    ASSERT_TRUE(Until([&] { return Carrying(duck); }, kRestFrames)) << "X did not take the turtle up again" << Where();
    IO_OnKeyDown(kSpace, 0, false);
    const bool rising = Until([&] { return !OnGround(kFirst) && V(duck, speed_V) < 0; }, 20);
    IO_OnKeyUp(kSpace, 0);
    ASSERT_TRUE(rising) << "no jump while carrying" << Where();
    bool airborneTrade = false, carrierPose = false, carriedPose = false;
    HoldWatching(kTagTeamKey, 60, [&] {
        if (!IsTrue(F().Of(duck)[animation_TagTeam])) return;
        airborneTrade = airborneTrade || !OnGround(kFirst);
        carrierPose = carrierPose || V(duck, object_Sprite) == kTradeCarrierPose;
        carriedPose = carriedPose || V(turtle, object_Sprite) == kTradeCarriedPose;
    });
    EXPECT_TRUE(airborneTrade) << "the trade did not start in the air";
    EXPECT_TRUE(carrierPose && carriedPose) << "the trade on the back showed neither pose";
    ASSERT_TRUE(Until([&] { return OnGround(kFirst) && !IsTrue(F().Of(duck)[isAnimating]); }, kRestFrames))
        << "the trade never settled onto the floor" << Where();
    const Val lead = Controlled();
    EXPECT_TRUE(IsTrue(F().Of(lead)[isTurtle])) << "the trade did not hand the lead to the turtle";
    EXPECT_EQ(V(lead, baseState), kCarrying) << "the trade put the partner down";

    // The turtle's partner, now the duck, thrown and called back: a trade
    // back first, so that the duck leads and carries the turtle.
    Press(kX);
    ASSERT_TRUE(Settled()) << Where();
    Press(kTagTeamKey);
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(Controlled())[isDuck]) && Settled(); }, kRestFrames))
        << "the tag team did not bring the duck back" << Where();
    const Val caller = Controlled(), thrown = F().Of(caller)[otherPlayer];
    Press(kX);
    ASSERT_TRUE(Until([&] { return Carrying(caller); }, kRestFrames)) << Where();
    Press(kZ);
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(caller)[substate_THROW_PLAYER]) && OnGround(kFirst) &&
                                   std::abs(V(thrown, speed_H)) < 0.5; }, kRestFrames))
        << "the thrown turtle never came to lie" << Where();
    const double apart = std::abs(V(thrown, x) - V(caller, x));
    ASSERT_GT(apart, 48) << "the turtle lies at the duck's feet";
    bool called = false, flew = false;
    HoldWatching(kX, 10, [&] {
        called = called || V(caller, state) == kCallingState;
        flew = flew || V(thrown, state) == kWarpingState;
    });
    EXPECT_TRUE(called) << "X did not make the duck call" << Where();
    EXPECT_TRUE(flew) << "the turtle did not fly to the duck" << Where();
    EXPECT_TRUE(Until([&] { return std::abs(V(thrown, x) - V(caller, x)) < 24; }, kRestFrames))
        << "the turtle never came back" << Where();
    // At the duck it comes out of the flight with the arrival's sound and a
    // hop, and lands beside the duck.
    ASSERT_TRUE(Until([&] { return V(thrown, state) != kWarpingState; }, kRestFrames))
        << "the flight never ended" << Where();
    EXPECT_TRUE(gametest::Sounding(a::kWarpArrivalSound)) << "the flight ended without the arrival's sound";
    EXPECT_TRUE(Until([&] { return IsTrue(F().Of(thrown)[onGround]) || IsTrue(F().Of(thrown)[isCompanion]); },
                      kRestFrames))
        << "the turtle never came down" << Where();
    EXPECT_LT(std::abs(V(thrown, x) - V(caller, x)), 24) << "the turtle did not come down beside the duck";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// One player in stage 43, the duck leading with the turtle behind, a short
// way before the ledge's end over the sea, thrown the turtle back the way
// it came. X while the turtle still slides faster than the call allows
// calls nothing; nor does X pressed as the duck walks off the ledge's end,
// in the frames its footing still counts, once the turtle has slowed.
TEST_F(PairPlay, TheDuckCallsNoPartnerThatStillSlidesNorFromTheAir) {
    constexpr double kCallSpeedMax = 1.45;
    constexpr double kThrowFromX = 370;  // some 30 pixels short of the ledge's end
    IntoStageOneWithTheTurtle();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s43)) << Where();
    ASSERT_TRUE(Settled()) << Where();
    const Val duck = First(kFirst), turtle = First(kSecond);
    ASSERT_TRUE(IsTrue(F().Of(duck)[isDuck]) && IsTrue(F().Of(duck)[isPlayer])) << "the duck does not lead";
    IO_OnKeyDown(kRight, 0, false);
    const bool near = Until([&] { return V(duck, x) >= kThrowFromX; }, kWalkBackFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(near) << "the walk never came near the ledge's end" << Where();
    ASSERT_TRUE(Settled()) << Where();
    IO_OnKeyDown(kLeft, 0, false);
    G().Frames(2);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(Settled()) << Where();
    Press(kX);
    ASSERT_TRUE(Until([&] { return Carrying(duck); }, kRestFrames)) << "X did not take the turtle up" << Where();
    IO_OnKeyDown(kZ, 0, false);
    const bool thrown = Until([&] {
        return IsTrue(F().Of(duck)[substate_THROW_PLAYER]) && V(turtle, speed_H) < -kCallSpeedMax * 2;
    }, kRestFrames);
    IO_OnKeyUp(kZ, 0);
    ASSERT_TRUE(thrown) << "Z did not throw the turtle back" << Where();

    // X while it slides.
    bool called = false, flew = false, fast = true, heard = false;
    const auto watch = [&] {
        called = called || V(duck, state) == kCallingState;
        flew = flew || V(turtle, state) == kWarpingState;
        heard = heard || gametest::Sounding(a::kSoundWarpToPartner);
    };
    ASSERT_TRUE(OnGround(kFirst)) << Where();
    HoldWatching(kX, 8, [&] {
        watch();
        fast = fast && std::abs(V(turtle, speed_H)) > kCallSpeedMax;
    });
    EXPECT_FALSE(called || flew || heard) << "the duck called a partner still sliding" << Where();
    ASSERT_TRUE(fast) << "the turtle slowed while X was down";

    // X in the air, off the ledge's end.
    ASSERT_TRUE(Until([&] { return std::abs(V(turtle, speed_H)) <= kCallSpeedMax; }, kRestFrames))
        << "the turtle never slowed" << Where();
    ASSERT_TRUE(IsTrue(F().Of(duck)[substate_THROW_PLAYER])) << "the turtle is no longer thrown" << Where();
    IO_OnKeyDown(kRight, 0, false);
    const bool off = Until([&] { return !OnGround(kFirst); }, kWalkBackFrames);
    IO_OnKeyDown(kX, 0, false);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(off) << "the walk never left the ledge" << Where();
    ASSERT_GT(V(duck, substate_COYOTETIME), 1) << "the duck's footing no longer counts" << Where();
    bool footing = false;
    for (int n = 0; n < 8; ++n) {
        G().Frames(1);
        if (n == 3) IO_OnKeyUp(kX, 0);
        footing = footing || (!OnGround(kFirst) && V(duck, substate_COYOTETIME) > 0);
        watch();
    }
    IO_OnKeyUp(kX, 0);
    EXPECT_TRUE(footing) << "X was not down while the duck's footing counted in the air";
    EXPECT_FALSE(called || flew || heard) << "the duck called its partner from the air" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Two players on the keyboard, free to roam: the second walks up beside the
// first on its own keys, and the first's X takes it up on the back, taking
// its control away while carried; X again sets it down, with the hop off
// over, at once (no lingering in free roam), its control back and the
// jump the set-down gives it. Carried again, C in the air trades the carry
// over to the second player; the first, carried now, asks with its own X
// to be set down, and is. Facing each other, their attacks clash.
TEST_F(PairPlay, TwoPlayersOnOneKeyboardCarryEachOtherTradeTheCarryAndClash) {
    const Hand keys = Keys();
    TwoPlayersSwitchedOn(keys);
    if (HasFatalFailure()) return;
    Resume(keys);
    if (HasFatalFailure()) return;
    const Val first = First(kFirst), second = First(kSecond);
    ASSERT_TRUE(IsTrue(F().Of(second)[isPlayer]) && IsTrue(F().Of(first)[isMultiplayer_FreeRoam]))
        << "the two players do not roam free" << Where();
    // Beside the first: within three quarters of its width.
    const double reach = V(first, object_Width) * 0.75;
    const int toward = V(second, x) > V(first, x) ? kSecondLeft : kSecondRight;
    IO_OnKeyDown(toward, 0, false);
    const bool beside = Until([&] { return std::abs(V(second, x) - V(first, x)) < reach; }, kWalkBackFrames);
    IO_OnKeyUp(toward, 0);
    ASSERT_TRUE(beside) << "the second player never came beside the first" << Where();
    ASSERT_TRUE(Settled()) << Where();
    ASSERT_LT(std::abs(V(second, x) - V(first, x)), reach + kStill);

    Press(kX);
    ASSERT_TRUE(Until([&] { return Carrying(first); }, kRestFrames)) << "X did not take the second player up" << Where();
    EXPECT_FALSE(IsTrue(F().Of(second)[isPlayer])) << "the carried player kept its control";
    ExpectWalks("the carried player's keys", Key(kSecondRight), 0, 0);
    double ended = -1, lastHop = -1;
    bool jumped = false;
    HoldWatching(kX, 45, [&] {
        if (V(first, animation_Piggyback) == 2) {
            lastHop = V(first, animation_Counter_1);
        } else if (ended < 0 && lastHop >= 0) {
            ended = lastHop;
            jumped = IsTrue(F().Of(second)[isPlayer]) && V(second, speed_V) <= 0;
        }
    });
    EXPECT_EQ(ended, kGetOffFrames - 1) << "the set-down lingered or was cut short in free roam";
    EXPECT_TRUE(jumped) << "the set-down did not give the second player its control and a jump";
    ASSERT_TRUE(Settled()) << Where();
    EXPECT_NE(V(first, baseState), kCarrying);
    EXPECT_TRUE(IsTrue(F().Of(second)[isPlayer])) << "the second player has no control back";
    ExpectWalks("the second player's keys", Key(kSecondRight), 0, 1);

    // Carried again, a jump and C in the air: the trade on the back hands
    // the carry over. The first player stays at its place while the
    // second passes over it, and at the trade's end the second player
    // carries the first, which has lost its control; the two settle onto
    // the floor, and the second's keys walk them both.
    const int back = V(second, x) > V(first, x) ? kSecondLeft : kSecondRight;
    IO_OnKeyDown(back, 0, false);
    const bool besideAgain = Until([&] { return std::abs(V(second, x) - V(first, x)) < reach; }, kWalkBackFrames);
    IO_OnKeyUp(back, 0);
    ASSERT_TRUE(besideAgain && Settled()) << "the second player never came back beside the first" << Where();
    Press(kX);
    ASSERT_TRUE(Until([&] { return Carrying(first); }, kRestFrames)) << "X did not take the second player up again";
    IO_OnKeyDown(kSpace, 0, false);
    const bool rising = Until([&] { return !OnGround(kFirst) && V(first, speed_V) < 0; }, 20);
    IO_OnKeyUp(kSpace, 0);
    ASSERT_TRUE(rising) << "no jump while carrying" << Where();
    bool airborne = false, held = true;
    double passX = -1;
    HoldWatching(kTagTeamKey, 40, [&] {
        if (!IsTrue(F().Of(first)[animation_TagTeam])) return;
        airborne = airborne || !OnGround(kFirst);
        if (V(first, animation_Counter_1) > 0) {
            if (passX < 0) passX = V(first, x);
            held = held && V(first, x) == passX;
        }
    });
    EXPECT_TRUE(airborne) << "the trade did not start in the air";
    EXPECT_GE(passX, 0) << "the two never passed each other";
    EXPECT_TRUE(held) << "the first player moved while the second passed over it";
    ASSERT_TRUE(Settled()) << "the trade never settled onto the floor" << Where();
    EXPECT_EQ(V(second, baseState), kCarrying) << "the second player does not carry";
    EXPECT_TRUE(IsTrue(F().Of(second)[isPlayer])) << "the second player has no control after the trade";
    EXPECT_FALSE(IsTrue(F().Of(first)[isPlayer])) << "the carried first player kept its control";
    EXPECT_TRUE(IsTrue(F().Of(first)[isCompanion]));
    ExpectWalks("the carrying second player's keys", Key(kSecondRight), 1, 1);
    // The carried first player's own X asks to be set down: the second
    // player sets it down, and it has its control back.
    Press(kX);
    ASSERT_TRUE(Settled()) << Where();
    EXPECT_NE(V(second, baseState), kCarrying) << "the carried player's X did not have it set down";
    EXPECT_TRUE(IsTrue(F().Of(first)[isPlayer])) << "the first player has no control back";
    ExpectWalks("the first player's arrows", Key(kRight), 1, 0);
    // Facing each other a little apart, both attack at once (Z and the
    // second column's J): the attacks clash, each counts as a hit on the
    // other in the same frame, and the impact pause holds both a moment.
    constexpr int kSecondAttack = 74;  // J
    constexpr double kApart = 48;
    const int apartWay = V(second, x) < V(first, x) + kApart ? kSecondRight : kSecondLeft;
    IO_OnKeyDown(apartWay, 0, false);
    const bool apart = Until([&] { return std::abs(V(second, x) - V(first, x) - kApart) < 3; }, kWalkBackFrames);
    IO_OnKeyUp(apartWay, 0);
    ASSERT_TRUE(apart) << "the second player never stood apart from the first" << Where();
    if (V(second, object_Direction) > 0) Hold(Key(kSecondLeft)), Settled();
    ASSERT_TRUE(Settled()) << Where();
    ASSERT_LT(V(first, x), V(second, x));
    ASSERT_EQ(V(first, object_Direction), 1);
    ASSERT_EQ(V(second, object_Direction), -1) << "the second player does not face the first";
    const double dizzy[2] = {V(first, challenge_Dizzy), V(second, challenge_Dizzy)};
    IO_OnKeyDown(kZ, 0, false);
    IO_OnKeyDown(kSecondAttack, 0, false);
    bool together = false;
    const bool clashed = Until([&] {
        const bool one = V(first, collisionPause) > 0, two = V(second, collisionPause) > 0;
        together = one && two;
        return one || two;
    }, 60);
    IO_OnKeyUp(kZ, 0);
    IO_OnKeyUp(kSecondAttack, 0);
    ASSERT_TRUE(clashed) << "the attacks never clashed" << Where();
    EXPECT_TRUE(together) << "the clash did not strike both at once";
    EXPECT_EQ(V(first, challenge_Dizzy), dizzy[0] + 1);
    EXPECT_EQ(V(second, challenge_Dizzy), dizzy[1] + 1);
    const double heldAt[2] = {V(first, x), V(second, x)};
    G().Frames(3);
    EXPECT_EQ(V(first, x), heldAt[0]) << "no impact pause held the first player";
    EXPECT_EQ(V(second, x), heldAt[1]) << "no impact pause held the second player";
    ASSERT_TRUE(Settled()) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Two players roaming free in stage 20: the first jumps onto its Rivaza,
// the second standing behind. Getting on, the rider calls the second after
// it: the second flies to the rider (the warp's state) and, arriving, rides
// along on the mount as its companion, its control handed to the rider.
TEST_F(PairPlay, ASecondPlayerFliesToAPartnerGettingOnAMountAndRidesAlong) {
    const Hand keys = Keys();
    TwoPlayersSwitchedOn(keys);
    if (HasFatalFailure()) return;
    Resume(keys);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s20)) << Where();
    G().Frames(60);
    ASSERT_TRUE(Settled()) << Where();
    const Val first = First(kFirst), second = First(kSecond);
    ASSERT_TRUE(IsTrue(F().Of(second)[isMultiplayer_FreeRoam])) << "the two players do not roam free" << Where();
    ASSERT_FALSE(IsTrue(F().Of(second)[isCompanion]));
    IO_OnKeyDown(kSpace, 0, false);
    G().Frames(12);
    IO_OnKeyUp(kSpace, 0);
    IO_OnKeyDown(kRight, 0, false);
    const bool riding = Until([&] { return V(first, state_MOUNT_ID) == a::kRivaza; }, kRestFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(riding) << "the first player never got on the mount" << Where();
    bool flew = false;
    const bool along = Until([&] {
        flew = flew || V(second, state) == kWarpingState;
        return IsTrue(F().Of(second)[isCompanion]);
    }, kWalkBackFrames);
    ASSERT_TRUE(along) << "the second player never came along on the mount" << Where();
    EXPECT_TRUE(flew) << "the second player came along without flying to the rider";
    EXPECT_FALSE(IsTrue(F().Of(second)[hasControl])) << "the companion kept its control";
    EXPECT_NEAR(V(second, x), V(first, x), 10) << "the companion is not with the rider";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Two players roaming free, come to stage 61 as a new game comes: through
// its intro, whose egg a jump hatches, the first map and the stage's marker.
// The second walks left on its own keys into the pit behind the start and
// falls below the kill plane: it is out of play, kept at its partner, while
// the first plays on in the stage, which does not start again.
TEST_F(PairPlay, ASecondPlayerRoamingFreeWhoFallsIntoThePitIsOutWhileTheFirstPlaysOn) {
    constexpr int kHatchedEvent = 10;
    constexpr double kEggPromptStep = 120;
    constexpr int kIntroFrames = 1200;
    const Hand keys = Keys();
    TwoPlayersSwitchedOn(keys);
    if (HasFatalFailure()) return;
    Resume(keys);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s61)) << Where();
    ASSERT_TRUE(Until([&] {
        return Exists(a::oCutscene_Intro) && V(First(a::oCutscene_Intro), scene_Time) >= kEggPromptStep;
    }, kIntroFrames)) << "the egg's prompt never showed" << Where();
    for (int presses = 0; presses < 8 && !IsTrue(F().global[g::array_Events][kHatchedEvent]); ++presses) {
        Press(kSpace);
    }
    ASSERT_TRUE(IsTrue(F().global[g::array_Events][kHatchedEvent])) << "the egg never hatched" << Where();
    ASSERT_TRUE(InRoom(a::w1, kIntroFrames)) << "the intro never led to the map" << Where();
    ASSERT_TRUE(Until([&] { return Resting() && OnMarkerTo(a::s61) && TakesInput(); }, kRestFrames)) << Where();
    Press(kSpace);
    ASSERT_TRUE(InRoom(a::s61, kJoinFrames)) << "the marker did not enter its stage" << Where();
    ASSERT_TRUE(Settled()) << Where();
    const Val first = First(kFirst), second = First(kSecond);
    ASSERT_TRUE(IsTrue(F().Of(second)[isMultiplayer_FreeRoam]) && IsTrue(F().Of(second)[isPlayer]))
        << "the second player does not roam free" << Where();
    const double killPlane = ToReal(F().global[g::room_KillPlane]);
    double lowest = V(second, y);
    IO_OnKeyDown(kSecondLeft, 0, false);
    const bool out = Until([&] {
        lowest = std::max(lowest, V(second, y));
        return IsTrue(F().global[g::player_isDead][1]);
    }, kWalkBackFrames);
    IO_OnKeyUp(kSecondLeft, 0);
    ASSERT_TRUE(out) << "the walk left never took the second player out" << Where();
    EXPECT_GT(lowest, killPlane) << "it was out before it fell below the kill plane";
    G().Frames(kRestFrames);
    EXPECT_EQ(G().Room(), a::s61);
    EXPECT_TRUE(IsTrue(F().global[g::player_isDead][1])) << "the fallen player came back by itself";
    EXPECT_FALSE(IsTrue(F().global[g::player_isDead][0])) << "the first player went out with it";
    EXPECT_FALSE(IsTrue(F().Of(second)[isPlayer])) << "the fallen character is still in play";
    EXPECT_NEAR(V(second, x), V(first, x), kStill) << "the fallen character is not kept at its partner";
    EXPECT_GT(Hold(Key(kRight)).first, kWalked) << "the first player does not play on" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// One player, the duck leading with the turtle behind. C held down through
// the whole tag-team trade it starts is spent by it: the turtle takes the
// lead and keeps it while C stays down, and only C pressed afresh trades
// back. In the same way X held through the pick-up it starts keeps the
// partner on the back, and only X pressed afresh sets it down.
TEST_F(PairPlay, AKeyHeldThroughTheTradeOrPickUpItStartedIsSpentByIt) {
    constexpr int kHeldFrames = 120;
    IntoStageOneWithTheTurtle();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(IsTrue(F().Of(Controlled())[isDuck])) << "the duck does not lead";
    const auto turtleLeads = [&] { return IsTrue(F().Of(Controlled())[isTurtle]); };
    const auto traded = [&] {
        return turtleLeads() && !IsTrue(F().Of(First(kFirst))[isAnimating]) &&
               !IsTrue(F().Of(First(kSecond))[isAnimating]);
    };

    IO_OnKeyDown(kTagTeamKey, 0, false);
    const bool once = Until(traded, kTradeFrames);
    bool kept = once;
    for (int n = 0; kept && n < kHeldFrames; ++n) {
        G().Frames(1);
        kept = turtleLeads();
    }
    IO_OnKeyUp(kTagTeamKey, 0);
    ASSERT_TRUE(once) << "C did not trade the lead to the turtle" << Where();
    EXPECT_TRUE(kept) << "C held down traded the lead back" << Where();
    ASSERT_TRUE(Settled()) << Where();
    Press(kTagTeamKey);
    EXPECT_TRUE(Until([&] { return IsTrue(F().Of(Controlled())[isDuck]) && Settled(); }, kTradeFrames))
        << "C pressed afresh did not trade back" << Where();

    const Val carrier = Controlled();
    IO_OnKeyDown(kX, 0, false);
    const bool up = Until([&] { return Carrying(carrier); }, kRestFrames);
    bool carried = up;
    for (int n = 0; carried && n < kHeldFrames; ++n) {
        G().Frames(1);
        carried = V(carrier, baseState) == kCarrying;
    }
    IO_OnKeyUp(kX, 0);
    ASSERT_TRUE(up) << "X did not take the partner up" << Where();
    EXPECT_TRUE(carried) << "X held down set the partner down" << Where();
    G().Frames(10);
    EXPECT_EQ(V(carrier, baseState), kCarrying) << "letting X go set the partner down";
    Press(kX);
    EXPECT_TRUE(Until([&] { return V(carrier, baseState) != kCarrying; }, kRestFrames))
        << "X pressed afresh did not set the partner down" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Tag team on, the two characters in stage 33: the leader walks into the
// taptap there and is struck out of play. Once the hit's count is over the
// game holds everything until the partner's player presses jump (the second
// keyboard column's K): then the partner jumps in, taking over the lead,
// and play goes on.
TEST_F(PairPlay, WithTagTeamOnAStruckLeaderWaitsForThePartnersJumpToTagIn) {
    const Hand keys = Keys();
    TwoPlayersSwitchedOn(keys);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Choose(keys, kTagTeamRow)) << Where();
    EXPECT_EQ(Global(g::option_Controls_Multiplayer_TagTeam), kFirstLeads);
    Resume(keys);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s33)) << Where();
    G().Frames(60);
    ASSERT_TRUE(Settled()) << Where();
    const Val lead = Controlled();
    // On to the right, jumping what stops the walk, until the taptap strikes.
    const bool struck = WalkRightJumping(lead, kRight, kSpace, [&](bool) { return Exists(a::oPlayer_Damage); }, kJoinFrames);
    ASSERT_TRUE(struck) << "the walk never met the taptap" << Where();
    const Val actor = First(a::oPlayer_Damage);
    ASSERT_TRUE(Until([&] { return V(actor, invincibility) == -1; }, kRestFrames * 2))
        << "the count never came to the wait for the tag-in" << Where();
    G().Frames(30);
    ASSERT_TRUE(Alive(actor) && V(actor, invincibility) == -1) << "the wait ended without a press";
    EXPECT_TRUE(IsTrue(F().global[g::pause_All])) << "the game plays on during the wait";
    // The press ends the wait (and the actor, its work done, goes); the
    // partner jumps in.
    const Val partner = F().Of(actor)[otherPlayer];
    IO_OnKeyDown(kSecondJump, 0, false);
    bool tagged = false, jumped = false;
    for (int n = 0; n < 6; ++n) {
        G().Frames(1);
        tagged = tagged || !Alive(actor) || V(actor, invincibility) == 3;
        jumped = jumped || V(partner, speed_V) < 0;
    }
    IO_OnKeyUp(kSecondJump, 0);
    EXPECT_TRUE(tagged) << "the partner's jump did not tag it in" << Where();
    EXPECT_TRUE(jumped) << "the partner did not jump in" << Where();
    ASSERT_TRUE(Until([&] { return !IsTrue(F().global[g::pause_All]); }, kRestFrames))
        << "the tag-in did not let play go on" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
