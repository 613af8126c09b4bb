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
// trigger does on any pad.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "tests/game/rooms/KeyPlay.h"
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
constexpr int kJumpHeld = 14;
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
constexpr double kJumpRise = 16;

class PadLinesPlay : public ::testing::Test, protected gametest::KeyPlay {
protected:
    void TearDown() override {
        for (Pad& pad : m_pads) UnplugPad(pad);
        if (m_game) {
            IO_Poll();
            m_game->Stop();
        }
    }
    gametest::StartedGame& G() override { return *m_game; }
    // Both pads in a layout of their own lines; SDL is told neither is a
    // game controller, so that it reports the raw buttons as they are. The
    // upturned pad's left trigger is set to its rest (the axis's high end)
    // once plugged in.
    static inline const PadKind kElite{{"Xbox One Elite Controller", 0x045E, 0x02E3, 6, 15, 1, false},
                                       {0, 1, 2, 3, 6, 7, 4, 5}, {-1, -1, -1, -1}, 0, 1, {2, 5}};
    static inline const PadKind kUpturned{{"Kiln Upturned Trigger Pad", 0x3F3F, 0x0110, 6, 11, 1, false},
                                          {0, 1, 2, 3, 6, 7, 4, 5}, {-1, -1, -1, -1}, 0, 1, {-1, 5}};
    void Start() {
        m_game = std::make_unique<gametest::StartedGame>(game::BuildPackage(), gametest::OwnSaveArea("PadLinesPlay"),
                                                         "kw_pad_lines_play");
        ASSERT_TRUE(G().ok()) << G().why() << G().console().text;
        m_errors = Error_ReportCount();
    }
    std::string Where() { return PlayAt(m_errors); }
    double Pads(int player) { return ToReal(F().global[g::controls_Gamepad][player]); }
    bool Standing() { return TakesInput() && IsTrue(F().Of(First(kFirst))[onGround]); }
    Val Record(double slot) { return F().Call(input_global_)[gamepads_][slot]; }
    static std::string Text(const Val& v) { return IsString(v) ? std::string(Value_GetText(v.get())) : "(no text)"; }
    // The record's mapping of a gamepad constant, as the library reads it
    // each frame.
    Val Mapping(const Val& record, const Val& constant) {
        return F().Call(fn::variable_struct_get, F().Of(record)[mapping_kw_to_raw], F().Call(fn::string, constant));
    }
    bool Held(const Val& record, const Val& constant) {
        const Val mapping = Mapping(record, constant);
        return IsStruct(mapping) && IsTrue(F().Of(mapping)[held]);
    }
    // The pad's own raw button, held for a few frames: what the record reads
    // of the constant meanwhile.
    bool HeldWhilePressed(const Pad& pad, int button, const Val& record, const Val& constant) {
        padtest::VirtualPad_SetButton(pad.handle, button, true);
        G().Frames(3);
        const bool seen = Held(record, constant);
        padtest::VirtualPad_SetButton(pad.handle, button, false);
        G().Frames(3);
        return seen;
    }
    // How high the first character's feet rise while A is held.
    double Rise(const Pad& pad) {
        const double ground = V(First(kFirst), y);
        double highest = ground;
        PadButton(pad, kPadA, true);
        for (int n = 0; n < kJumpHeld; ++n) {
            G().Frames(1);
            highest = std::min(highest, V(First(kFirst), y));
        }
        PadButton(pad, kPadA, false);
        return ground - highest;
    }

    std::unique_ptr<gametest::StartedGame> m_game;
    std::vector<Pad> m_pads;
    int m_errors = 0;
};

// The Elite: typed as an Xbox One pad by its name, read through its line;
// each middle paddle, pressed, reads as itself, and A jumps.
TEST_F(PadLinesPlay, TheElitesMiddlePaddlesReadAsTheHandPressesThem) {
    const ScopedEnv types("SDL_GAMECONTROLLERTYPE", kTypeHint);
    const ScopedEnv lines("SDL_GAMECONTROLLERCONFIG", kLines);
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s1)) << Where();
    ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << Where();
    Pad pad = m_pads.emplace_back(PlugPad(kElite));
    ASSERT_TRUE(pad) << "SDL took no virtual pad";
    ASSERT_TRUE(PadsSeen(1, kPadFrames)) << "the game never saw the pad" << Where();
    const Val record = Record(kOtherPadSlot);
    ASSERT_TRUE(IsStruct(record)) << "the pad was read through XInput" << Where();
    EXPECT_EQ(Text(F().Of(record)[simple_type]), "xbox one");
    EXPECT_EQ(Text(F().Of(record)[description]), "Xbox One Elite Controller") << "the pad's line was not found";

    PadPress(pad, kPadA);
    ASSERT_EQ(Pads(0), kOtherPadSlot) << "A did not take the player" << Where();
    ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << Where();
    EXPECT_GT(Rise(pad), kJumpRise) << "A did not jump" << Where();
    ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << "the jump never landed" << Where();

    const Val state = F().Call(input_global_);
    const Val paddle2 = F().Of(state)[gp_paddle2_];
    const Val paddle3 = F().Of(state)[gp_paddle3_];
    EXPECT_TRUE(HeldWhilePressed(pad, kPaddle2Button, record, paddle2)) << "the second paddle reads as another";
    EXPECT_FALSE(HeldWhilePressed(pad, kPaddle2Button, record, paddle3)) << "the second paddle reads as the third";
    EXPECT_TRUE(HeldWhilePressed(pad, kPaddle3Button, record, paddle3)) << "the third paddle reads as another";
    EXPECT_FALSE(HeldWhilePressed(pad, kPaddle3Button, record, paddle2)) << "the third paddle reads as the second";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The upturned pad: its left trigger at rest is let go, and pulled it is
// held, and the player's ground pound with it; the rest of the line plays
// the pad (A jumps).
TEST_F(PadLinesPlay, AnUpturnedTriggerTurnedOverByItsLineReadsPulledOnlyWhenPulled) {
    const ScopedEnv lines("SDL_GAMECONTROLLERCONFIG", kLines);
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s1)) << Where();
    ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << Where();
    Pad pad = m_pads.emplace_back(PlugPad(kUpturned));
    ASSERT_TRUE(pad) << "SDL took no virtual pad";
    PadAxis(pad, kUpturnedAxis, 1);
    ASSERT_TRUE(PadsSeen(1, kPadFrames)) << "the game never saw the pad" << Where();
    const Val record = Record(kOtherPadSlot);
    ASSERT_TRUE(IsStruct(record)) << Where();
    EXPECT_EQ(Text(F().Of(record)[description]), "Kiln Upturned Trigger Pad") << "the pad's line was not found";

    PadPress(pad, kPadA);
    ASSERT_EQ(Pads(0), kOtherPadSlot) << "A did not take the player" << Where();
    ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << Where();
    EXPECT_GT(Rise(pad), kJumpRise) << "A did not jump" << Where();
    ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << "the jump never landed" << Where();
    G().Frames(10);
    EXPECT_FALSE(Held(record, kLeftTrigger)) << "the trigger at rest reads as pulled";
    EXPECT_FALSE(IsTrue(V(First(kFirst), act_GroundPound))) << "the trigger at rest holds the ground pound";

    PadAxis(pad, kUpturnedAxis, -1);
    G().Frames(3);
    EXPECT_TRUE(Held(record, kLeftTrigger)) << "the pulled trigger does not read as pulled";
    EXPECT_TRUE(IsTrue(V(First(kFirst), act_GroundPound))) << "the pulled trigger does not hold the ground pound";
    PadAxis(pad, kUpturnedAxis, 1);
    G().Frames(3);
    EXPECT_FALSE(Held(record, kLeftTrigger)) << "the trigger let go still reads as pulled";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The stick's dead zone at the options' top step (10, the dead zone 1):
// the library's thresholds for the stick then meet at the end of its
// travel, and a stick is on only past them, so pushed all the way it walks
// nobody, where it walked at the new game's setting; the d-pad walks as
// before.
TEST_F(PadLinesPlay, AtTheTopStickSettingAStickPushedAllTheWayWalksNobody) {
    const ScopedEnv lines("SDL_GAMECONTROLLERCONFIG", kLines);
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s1)) << Where();
    ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << Where();
    Pad pad = m_pads.emplace_back(PlugPad(kUpturned));
    ASSERT_TRUE(pad) << "SDL took no virtual pad";
    PadAxis(pad, kUpturnedAxis, 1);
    ASSERT_TRUE(PadsSeen(1, kPadFrames)) << "the game never saw the pad" << Where();
    PadPress(pad, kPadA);
    ASSERT_EQ(Pads(0), kOtherPadSlot) << "A did not take the player" << Where();
    ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << Where();
    // At the setting a new game has, the stick walks.
    const double before = V(First(kFirst), x);
    PadStick(pad, 1, 0);
    G().Frames(kWalkFrames);
    PadStick(pad, 0, 0);
    ASSERT_GT(V(First(kFirst), x), before + kWalked) << "the stick did not walk the player" << Where();
    ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << Where();

    // Start, the options, the controls page, its stick row stepped up to
    // the top; B back out of the menu.
    PadPress(pad, kPadStart);
    ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuOpenFrames)) << "Start did not pause" << Where();
    ASSERT_TRUE(Choose(pad, kOptionsRow)) << "no options row" << Where();
    ASSERT_TRUE(Choose(pad, kControlsRow)) << "no controls page" << Where();
    ASSERT_TRUE(DownTo(pad, kStickRow)) << "no stick row" << Where();
    for (int n = 0; n < 10 && ToReal(F().global[g::option_Controls_ControllerStickSensitivity]) < kTopStep; ++n) {
        PadDpadPress(pad, kHatRight);
        Until([&] { return MenuTakesInput(); }, kMenuOpenFrames);
    }
    ASSERT_EQ(ToReal(F().global[g::option_Controls_ControllerStickSensitivity]), kTopStep) << Where();
    for (int n = 0; n < 6 && Exists(a::oMenu); ++n) {
        PadPress(pad, kPadB);
        Until([&] { return MenuTakesInput() || !Exists(a::oMenu); }, kMenuOpenFrames);
    }
    ASSERT_TRUE(Until([&] { return Standing() && V(First(kFirst), speed_H) == 0; }, kRestFrames))
        << "the menu did not close, or the player did not come to rest" << Where();

    const double start = V(First(kFirst), x);
    PadStick(pad, 1, 0);
    G().Frames(kWalkFrames);
    const double pushed = V(First(kFirst), x);
    PadStick(pad, 0, 0);
    EXPECT_NEAR(pushed, start, 1) << "the stick pushed all the way walked the player" << Where();
    PadDpad(pad, kHatRight);
    G().Frames(kWalkFrames);
    PadDpad(pad, 0);
    EXPECT_GT(V(First(kFirst), x), pushed + kWalked) << "the d-pad did not walk the player" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
