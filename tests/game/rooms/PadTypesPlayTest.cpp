// Xbox One pads over Bluetooth, by the ids they report (vendor 0x045E,
// products 0x02E0 and 0x02FD with 17 buttons), played on a system whose
// environment tells SDL another controller type for them
// (SDL_GAMECONTROLLERTYPE, as a launcher may set it): the runner reads them
// then as any other pad, not through XInput, and the input library sees
// their Bluetooth ids and gives them their own layout, whose Bluetooth
// report carries no trigger data. A pad plugged in before the start carries
// a new game from the title into the intro stage; in the first stage each
// pad's A takes the player and jumps, and its Start pauses.
#include <gtest/gtest.h>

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
// The environment's word on the two pads: a type that is not Xbox's.
const char kTypeHint[] = "0x045E/0x02E0=PS4,0x045E/0x02FD=PS4";
// The runner's first slot for pads it does not read through XInput.
constexpr double kOtherPadSlot = 4;
// The generic button style.
constexpr double kGenericFont = 1;
// The gamepad constants of the triggers.
constexpr double kLeftTrigger = 32775;
constexpr double kRightTrigger = 32776;
// SDL's hat bit for right.
constexpr uint8_t kHatRight = 2;
// Frames the steps may take.
constexpr int kPadFrames = 100;
constexpr int kTitleFrames = 400;
constexpr int kMenuFrames = 60;
constexpr int kRestFrames = 240;
constexpr int kRoomChangeFrames = 400;
constexpr double kJumpRise = 16;

class PadTypesPlay : public gametest::PadPlay {
protected:
    // The Bluetooth layout: A, B, X and Y on raw buttons 0, 1, 3 and 4, the
    // shoulders on 6 and 7, Back on 15 and Start on 11; the d-pad a hat, the
    // left stick axes 0 and 1. SDL is told it is no game controller, so that
    // it reports the raw buttons as they are.
    static inline const PadKind kXboxOneBluetooth{{"Xbox Wireless Controller", 0x045E, 0x02E0, 6, 17, 1, false},
                                                  {0, 1, 3, 4, 15, 11, 6, 7}, {-1, -1, -1, -1}, 0, 1, {-1, -1}};
    // The later model, known by its product, its 17 buttons and its axes at
    // rest in pairs (1 with 2, 4 with 5).
    static inline const PadKind kXboxOneBluetoothLater{{"Xbox Wireless Controller", 0x045E, 0x02FD, 6, 17, 1, false},
                                                       {0, 1, 3, 4, 15, 11, 6, 7}, {-1, -1, -1, -1}, 0, 1, {-1, -1}};
    void Start() { StartGame(gametest::OwnSaveArea("PadTypesPlay"), "kw_pad_types_play"); }
    // Whether the record reads the gamepad constant from nothing: no raw
    // control of any kind behind it.
    bool Unmapped(const Val& record, double constant) {
        const Val mapping = F().Call(fn::variable_struct_get, F().Of(record)[mapping_kw_to_raw], F().Call(fn::string, constant));
        return IsStruct(mapping) && IsUndefined(F().Of(mapping)[type]);
    }
};

// The pad alone from the title: a press at the risen prompt opens the menu,
// A on its play row starts the lift, the d-pad walks the player into the
// first file card, and the new game opens in the intro stage.
TEST_F(PadTypesPlay, AnXboxOnePadOverBluetoothCarriesANewGameFromTheTitleIntoTheIntroStage) {
    const ScopedEnv types("SDL_GAMECONTROLLERTYPE", kTypeHint);
    Pad pad = m_pads.emplace_back(PlugPad(kXboxOneBluetooth));
    ASSERT_TRUE(pad) << "SDL took no virtual pad";
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(PadsSeen(1, kPadFrames)) << "the game never saw the pad" << Where();
    const Val record = Record(kOtherPadSlot);
    ASSERT_TRUE(IsStruct(record)) << "the pad was read through XInput" << Where();
    EXPECT_EQ(Text(F().Of(record)[simple_type]), "xbox one");
    EXPECT_TRUE(Unmapped(record, kLeftTrigger) && Unmapped(record, kRightTrigger))
        << "the pad's triggers were mapped: it was not given its Bluetooth layout";

    ASSERT_TRUE(Until([&] {
        const Val prompt = First(a::oGUI_PressAnyButton);
        return Exists(a::oGUI_PressAnyButton) && V(prompt, isActive) == 60 && V(prompt, offset_Y) <= 20;
    }, kTitleFrames)) << "the title's prompt never came" << Where();
    PadPress(pad, kPadA);
    ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuFrames)) << "the pad's press did not open the menu" << Where();
    EXPECT_EQ(Pads(0), kOtherPadSlot) << "the press did not take the player";
    PadPress(pad, kPadA);
    ASSERT_TRUE(Until([&] {
        return Exists(a::oCutscene_Title) && V(First(a::oCutscene_Title), cameraLock) == 2;
    }, kTitleFrames)) << "the lift never set the player down" << Where();
    PadDpad(pad, kHatRight);
    const bool warping = Until([&] { return IsTrue(F().global[g::player_Warping]); }, kRestFrames);
    PadDpad(pad, 0);
    ASSERT_TRUE(warping) << "the d-pad never walked the player into the first card" << Where();
    EXPECT_TRUE(InRoom(a::s61, kRoomChangeFrames)) << "the new game did not open with the intro" << Where();
    EXPECT_EQ(ToReal(F().global[g::option_Controls_ControllerFontAuto]), kGenericFont);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Both models in the first stage: each one's A, on its own raw button,
// jumps (the later model's taking the player from the first); Start pauses
// the game and closes the pause menu again.
TEST_F(PadTypesPlay, EachXboxOneModelOverBluetoothJumpsAndPausesOnItsOwnButtons) {
    const ScopedEnv types("SDL_GAMECONTROLLERTYPE", kTypeHint);
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s1)) << Where();
    ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << Where();
    for (const PadKind* kind : {&kXboxOneBluetooth, &kXboxOneBluetoothLater}) m_pads.push_back(PlugPad(*kind));
    ASSERT_TRUE(m_pads[0] && m_pads[1]) << "SDL took no virtual pad";
    ASSERT_TRUE(PadsSeen(2, kPadFrames)) << "the game never saw the pads" << Where();
    // The first pad's first press takes the player from the keyboard.
    PadPress(m_pads[0], kPadA);
    ASSERT_EQ(Pads(0), kOtherPadSlot) << "the first pad's A did not take the player" << Where();
    ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << Where();
    double before = -1;
    for (const Pad& pad : m_pads) {
        SCOPED_TRACE(pad.kind->desc.product == 0x02E0 ? "the first model" : "the later model");
        EXPECT_GT(Rise(pad), kJumpRise) << "A did not jump" << Where();
        EXPECT_NE(Pads(0), before) << "A did not take the player from the pad before it";
        before = Pads(0);
        const Val record = Record(Pads(0));
        ASSERT_TRUE(IsStruct(record)) << Where();
        EXPECT_TRUE(Unmapped(record, kLeftTrigger) && Unmapped(record, kRightTrigger))
            << "the pad's triggers were mapped: it was not given its Bluetooth layout";
        ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << "the jump never landed" << Where();
        PadPress(pad, kPadStart);
        EXPECT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuFrames)) << "Start did not pause" << Where();
        PadPress(pad, kPadStart);
        EXPECT_TRUE(Until([&] { return Standing(); }, kMenuFrames)) << "Start did not close the pause menu" << Where();
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
