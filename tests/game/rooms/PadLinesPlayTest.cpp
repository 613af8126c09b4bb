// Pads read through database lines a player sets in SDL_GAMECONTROLLERCONFIG,
// on a system whose environment also tells SDL another controller type for
// an Xbox One Elite pad (SDL_GAMECONTROLLERTYPE, as a launcher may set it),
// so that the runner reads the Elite as any other pad, not through XInput.
// The Elite's line has its middle paddles the wrong way round, as the
// database has them for that pad: the input library swaps them back, so the
// paddle a hand presses is the one the library reads. A pad that reports its
// left trigger upside down has a line that turns it over ("~"). In the
// first stage each pad's A takes the player and jumps; the upturned trigger
// reads as pulled only while pulled, holding the ground pound as the left
// trigger does on any pad. And the options' stick setting at its top step
// leaves a stick pushed all the way walking nobody.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "tests/game/rooms/PadPlay.h"
#include "tests/support/ScopedEnv.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int32_t kFirst = a::kPlayerOne;
// The environment's word on the Elite: a type that is not Xbox's.
const char kTypeHint[] = "0x045E/0x02E3=PS4";
// The environment's database lines: the Elite's, its four paddles on raw
// buttons 11 to 14 with the middle two crossed, and the upturned trigger
// pad's, its left trigger turned over.
const char kLines[] =
    "030000005e040000e302000000000000,Xbox One Elite Controller,a:b0,b:b1,x:b2,y:b3,back:b6,start:b7,"
    "leftshoulder:b4,rightshoulder:b5,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,leftx:a0,lefty:a1,"
    "lefttrigger:a2,rightx:a3,righty:a4,righttrigger:a5,paddle1:b11,paddle2:b13,paddle3:b12,paddle4:b14,"
    "platform:Linux,\n"
    "030000003f3f00001001000000000000,Kiln Upturned Trigger Pad,a:b0,b:b1,x:b2,y:b3,back:b6,start:b7,"
    "leftshoulder:b4,rightshoulder:b5,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,leftx:a0,lefty:a1,"
    "lefttrigger:a2~,rightx:a3,righty:a4,righttrigger:a5,platform:Linux,\n";
// The Elite's paddles 2 and 3 as its hand meets them: raw buttons 12 and 13.
constexpr int kPaddle2Button = 12;
constexpr int kPaddle3Button = 13;
// The upturned pad's left trigger axis.
constexpr int kUpturnedAxis = 2;
// The runner's first slot for pads it does not read through XInput.
constexpr double kOtherPadSlot = 4;
// The left trigger's gamepad constant.
constexpr double kLeftTrigger = 32775;
// Frames the steps may take.
constexpr int kPadFrames = 100;
constexpr int kRestFrames = 240;
constexpr int kWalkFrames = 30;
constexpr double kWalked = 16;
// The menu's rows: the pause menu's options, the controls page and its
// stick row; the stick setting's top step.
constexpr int kOptionsRow = 131;
constexpr int kControlsRow = 132;
constexpr int kStickRow = 140;
constexpr double kTopStep = 10;
// SDL's hat bit for right.
constexpr uint8_t kHatRight = 2;
// How high a jump rises at the least.
constexpr double kJumpRise = 16;

class PadLinesPlay : public gametest::PadPlay {
protected:
    // Both pads in a layout of their own lines; SDL is told neither is a
    // game controller, so that it reports the raw buttons as they are. The
    // upturned pad's left trigger rests at the axis's high end.
    static inline const PadKind kElite{{"Xbox One Elite Controller", 0x045E, 0x02E3, 6, 15, 1, false},
                                       {0, 1, 2, 3, 6, 7, 4, 5}, {-1, -1, -1, -1}, 0, 1, {2, 5}};
    static inline const PadKind kUpturned{{"Kiln Upturned Trigger Pad", 0x3F3F, 0x0110, 6, 11, 1, false},
                                          {0, 1, 2, 3, 6, 7, 4, 5}, {-1, -1, -1, -1}, 0, 1, {-1, 5}};
    // The game started with the lines in its environment and the player
    // standing in the first stage; the pad of the kind plugged in there (at
    // rest) and seen, its line found; its A takes the player and jumps.
    void OnFootWith(const PadKind& kind) {
        StartGame(gametest::OwnSaveArea("PadLinesPlay"), "kw_pad_lines_play");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(G().Enter(a::s1)) << Where();
        ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << Where();
        m_pad = m_pads.emplace_back(PlugPad(kind));
        ASSERT_TRUE(m_pad) << "SDL took no virtual pad";
        if (&kind == &kUpturned) PadAxis(m_pad, kUpturnedAxis, 1);
        ASSERT_TRUE(PadsSeen(1, kPadFrames)) << "the game never saw the pad" << Where();
        m_record = Record(kOtherPadSlot);
        ASSERT_TRUE(IsStruct(m_record)) << "the pad was read through XInput" << Where();
        EXPECT_EQ(Text(F().Of(m_record)[description]), kind.desc.name) << "the pad's line was not found";
        PadPress(m_pad, kPadA);
        ASSERT_EQ(Pads(0), kOtherPadSlot) << "A did not take the player" << Where();
        ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << Where();
        EXPECT_GT(Rise(m_pad), kJumpRise) << "A did not jump" << Where();
        ASSERT_TRUE(Until([&] { return Standing() && V(First(kFirst), speed_H) == 0; }, kRestFrames))
            << "the jump never landed" << Where();
    }
    // Whether the pad's record reads the gamepad constant as held, as the
    // library reads it each frame.
    bool Held(const Val& constant) {
        const Val mapping =
            F().Call(fn::variable_struct_get, F().Of(m_record)[mapping_kw_to_raw], F().Call(fn::string, constant));
        return IsStruct(mapping) && IsTrue(F().Of(mapping)[held]);
    }
    // The pad's raw button held for a few frames: whether the record reads
    // the constant as held meanwhile.
    bool HeldWhilePressed(int button, const Val& constant) {
        padtest::VirtualPad_SetButton(m_pad.handle, button, true);
        G().Frames(3);
        const bool seen = Held(constant);
        padtest::VirtualPad_SetButton(m_pad.handle, button, false);
        G().Frames(3);
        return seen;
    }
    // How far right the first player walks while hold holds a control.
    double WalkedWhile(const std::function<void(bool on)>& hold) {
        const double from = V(First(kFirst), x);
        hold(true);
        G().Frames(kWalkFrames);
        hold(false);
        return V(First(kFirst), x) - from;
    }

    Pad m_pad;
    Val m_record;
};

// The Elite: typed as an Xbox One pad by its name, read through its line;
// each middle paddle, pressed, reads as itself.
TEST_F(PadLinesPlay, TheElitesMiddlePaddlesReadAsTheHandPressesThem) {
    const ScopedEnv types("SDL_GAMECONTROLLERTYPE", kTypeHint);
    const ScopedEnv lines("SDL_GAMECONTROLLERCONFIG", kLines);
    OnFootWith(kElite);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Text(F().Of(m_record)[simple_type]), "xbox one");
    const Val state = F().Call(input_global_);
    const Val paddle2 = F().Of(state)[gp_paddle2_];
    const Val paddle3 = F().Of(state)[gp_paddle3_];
    EXPECT_TRUE(HeldWhilePressed(kPaddle2Button, paddle2)) << "the second paddle reads as another";
    EXPECT_FALSE(HeldWhilePressed(kPaddle2Button, paddle3)) << "the second paddle reads as the third";
    EXPECT_TRUE(HeldWhilePressed(kPaddle3Button, paddle3)) << "the third paddle reads as another";
    EXPECT_FALSE(HeldWhilePressed(kPaddle3Button, paddle2)) << "the third paddle reads as the second";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The upturned pad: its left trigger at rest is let go, and pulled it is
// held, and the player's ground pound with it.
TEST_F(PadLinesPlay, AnUpturnedTriggerTurnedOverByItsLineReadsPulledOnlyWhenPulled) {
    const ScopedEnv lines("SDL_GAMECONTROLLERCONFIG", kLines);
    OnFootWith(kUpturned);
    if (HasFatalFailure()) return;
    EXPECT_FALSE(Held(kLeftTrigger)) << "the trigger at rest reads as pulled";
    EXPECT_FALSE(IsTrue(V(First(kFirst), act_GroundPound))) << "the trigger at rest holds the ground pound";
    PadAxis(m_pad, kUpturnedAxis, -1);
    G().Frames(3);
    EXPECT_TRUE(Held(kLeftTrigger)) << "the pulled trigger does not read as pulled";
    EXPECT_TRUE(IsTrue(V(First(kFirst), act_GroundPound))) << "the pulled trigger does not hold the ground pound";
    PadAxis(m_pad, kUpturnedAxis, 1);
    G().Frames(3);
    EXPECT_FALSE(Held(kLeftTrigger)) << "the trigger let go still reads as pulled";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The stick's dead zone at the options' top step (10, the dead zone 1):
// the library's thresholds for the stick then meet at the end of its
// travel, and a stick is on only past them, so pushed all the way it walks
// nobody, where it walked at the new game's setting; the d-pad walks as
// before.
TEST_F(PadLinesPlay, AtTheTopStickSettingAStickPushedAllTheWayWalksNobody) {
    const ScopedEnv lines("SDL_GAMECONTROLLERCONFIG", kLines);
    OnFootWith(kUpturned);
    if (HasFatalFailure()) return;
    const auto stick = [&](bool on) { PadStick(m_pad, on ? 1 : 0, 0); };
    const auto dpad = [&](bool on) { PadDpad(m_pad, on ? kHatRight : 0); };
    ASSERT_GT(WalkedWhile(stick), kWalked) << "the stick did not walk the player" << Where();

    // Start, the options, the controls page, its stick row stepped up to
    // the top; B back out of the menu.
    PadPress(m_pad, kPadStart);
    ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuOpenFrames)) << "Start did not pause" << Where();
    ASSERT_TRUE(Choose(m_pad, kOptionsRow)) << "no options row" << Where();
    ASSERT_TRUE(Choose(m_pad, kControlsRow)) << "no controls page" << Where();
    ASSERT_TRUE(DownTo(m_pad, kStickRow)) << "no stick row" << Where();
    const auto setting = [&] { return ToReal(F().global[g::option_Controls_ControllerStickSensitivity]); };
    for (int n = 0; n < 10 && setting() < kTopStep; ++n) {
        PadDpadPress(m_pad, kHatRight);
        Until([&] { return MenuTakesInput(); }, kMenuOpenFrames);
    }
    ASSERT_EQ(setting(), kTopStep) << Where();
    for (int n = 0; n < 6 && Exists(a::oMenu); ++n) {
        PadPress(m_pad, kPadB);
        Until([&] { return MenuTakesInput() || !Exists(a::oMenu); }, kMenuOpenFrames);
    }
    ASSERT_TRUE(Until([&] { return Standing() && V(First(kFirst), speed_H) == 0; }, kRestFrames))
        << "the menu did not close, or the player did not come to rest" << Where();

    EXPECT_NEAR(WalkedWhile(stick), 0, 1) << "the stick pushed all the way walked the player" << Where();
    EXPECT_GT(WalkedWhile(dpad), kWalked) << "the d-pad did not walk the player" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
