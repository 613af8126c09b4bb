// Pads read through database lines a player typed into
// SDL_GAMECONTROLLERCONFIG by hand. One line has a slip in it: one entry's
// number is no number ("misc1:bq"). The game runs with its runtime errors
// raised, as the executable runs it, so the failed number reaches the input
// library's own catch: that entry maps nothing and the rest of the line is
// read, so the pad still takes the player and plays the first stage.
// Another pad reports no vendor or product id, so its GUID carries the
// start of its name instead; the line typed for it matches the GUID's first
// twenty characters only, and the library finds it by them.
#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/PadPlay.h"
#include "tests/support/ScopedEnv.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The line: every control a pad has, and a misc1 entry whose number is "q".
const char kLine[] =
    "030000003f3f00001101000000000000,Kiln Misprinted Pad,a:b0,b:b1,x:b2,y:b3,back:b6,start:b7,"
    "leftshoulder:b4,rightshoulder:b5,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,leftx:a0,lefty:a1,"
    "lefttrigger:a2,misc1:bq,rightx:a3,righty:a4,righttrigger:a5,platform:Linux,\n";
// A line for pads without ids whose name starts "Kiln Na": the GUID of the
// name-carrying kind, its first twenty characters those of the pad below,
// the rest not.
const char kNameLine[] =
    "050000004b696c6e204e616d65000000,Kiln Nameplate Pad (typed),a:b0,b:b1,x:b2,y:b3,back:b6,start:b7,"
    "leftshoulder:b4,rightshoulder:b5,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,leftx:a0,lefty:a1,"
    "lefttrigger:a2,rightx:a3,righty:a4,righttrigger:a5,platform:Linux,\n";
// The runner's first slot for pads it does not read through XInput.
constexpr double kOtherPadSlot = 4;
constexpr int kPadFrames = 100;
constexpr int kRestFrames = 240;
constexpr int kWalkFrames = 30;
constexpr double kWalked = 16;
constexpr double kJumpRise = 16;
// The gamepad constants of the right stick's x axis and the right trigger,
// whose entries come after the slip.
constexpr double kRightX = 32787;
constexpr double kRightTrigger = 32776;
// SDL's hat bit for right.
constexpr uint8_t kHatRight = 2;

class PadBadLinePlay : public gametest::PadPlay {
protected:
    // A pad SDL is told is no game controller, so that it reports the raw
    // buttons as they are, read through the line alone.
    static inline const PadKind kMisprinted{{"Kiln Misprinted Pad", 0x3F3F, 0x0111, 6, 11, 1, false},
                                            {0, 1, 2, 3, 6, 7, 4, 5}, {-1, -1, -1, -1}, 0, 1, {2, 5}};
    static inline const PadKind kNameplate{{"Kiln Nameplate Pad", 0, 0, 6, 11, 1, false},
                                           {0, 1, 2, 3, 6, 7, 4, 5}, {-1, -1, -1, -1}, 0, 1, {2, 5}};
    // The game started with the line in its environment, the player standing
    // in the first stage, and the pad of the kind plugged in there and seen.
    void OnFootWith(const char* line, const PadKind& kind) {
        const ScopedEnv lines("SDL_GAMECONTROLLERCONFIG", line);
        StartGame(gametest::OwnSaveArea("PadBadLinePlay"), "kw_pad_bad_line_play", true);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(G().Enter(a::s1)) << Where();
        ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << Where();
        m_pad = m_pads.emplace_back(PlugPad(kind));
        ASSERT_TRUE(m_pad) << "SDL took no virtual pad";
        ASSERT_TRUE(PadsSeen(1, kPadFrames)) << "the game never saw the pad" << Where();
        m_record = Record(kOtherPadSlot);
        ASSERT_TRUE(IsStruct(m_record)) << "the pad was read through XInput" << Where();
    }
    // A takes the player and jumps; the d-pad walks it.
    void PlaysTheFirstStage() {
        PadPress(m_pad, kPadA);
        ASSERT_EQ(Pads(0), kOtherPadSlot) << "A did not take the player" << Where();
        ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << Where();
        EXPECT_GT(Rise(m_pad), kJumpRise) << "A did not jump" << Where();
        ASSERT_TRUE(Until([&] { return Standing() && V(First(a::kPlayerOne), speed_H) == 0; }, kRestFrames))
            << "the jump never landed" << Where();
        const double from = V(First(a::kPlayerOne), x);
        PadDpad(m_pad, kHatRight);
        G().Frames(kWalkFrames);
        PadDpad(m_pad, 0);
        EXPECT_GT(V(First(a::kPlayerOne), x) - from, kWalked) << "the d-pad did not walk the player" << Where();
    }
    // The control's mapping in the pad's record; undefined for none.
    Val Mapping(const Val& constant) {
        return F().Call(fn::variable_struct_get, F().Of(m_record)[mapping_kw_to_raw], F().Call(fn::string, constant));
    }
    Pad m_pad;
    Val m_record;
};

TEST_F(PadBadLinePlay, AnEntryWhoseNumberIsNoNumberMapsNothingAndThePadStillPlays) {
    OnFootWith(kLine, kMisprinted);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Text(F().Of(m_record)[description]), "Kiln Misprinted Pad") << "the pad's line was not found";
    // The slip maps nothing; the entries after it are read.
    const Val state = F().Call(input_global_);
    EXPECT_TRUE(IsUndefined(Mapping(F().Of(state)[gp_misc1_]))) << "the entry with no number mapped misc1";
    EXPECT_TRUE(IsStruct(Mapping(kRightX))) << "the line was not read past the slip";
    EXPECT_TRUE(IsStruct(Mapping(kRightTrigger))) << "the line was not read past the slip";
    PlaysTheFirstStage();
}

// The pad without ids takes its description from the line found by its
// GUID's start, and plays by that line.
TEST_F(PadBadLinePlay, APadWithoutIdsFindsItsLineByTheStartOfItsGuid) {
    OnFootWith(kNameLine, kNameplate);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Text(F().Of(m_record)[description]), "Kiln Nameplate Pad (typed)")
        << "the line was not found for the pad of GUID " << Text(F().Of(m_record)[guid]);
    EXPECT_TRUE(IsStruct(Mapping(kRightTrigger))) << "the line mapped nothing";
    PlaysTheFirstStage();
}

}  // namespace
