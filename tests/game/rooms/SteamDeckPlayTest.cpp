// The game started on a handheld whose system says so in the environment
// ("SteamDeck", and "SDL_GAMECONTROLLER_USE_BUTTON_LABELS" for the pad's
// button labels), as its launcher sets them for every game, or whose
// graphics driver names the handheld's adapter when the environment says
// nothing (Mesa's driver takes that name from force_gl_renderer here, in
// place of the handheld's chip). The input library takes the handheld's
// word: on the handheld the pointer is a touch
// screen and the pad's labels follow the handheld unless the labels
// variable says otherwise. The game then counts the handheld as a device of
// its own (the first player on the pad, no second pad player by default),
// and a player still plays it by the keyboard: from the title onto the file
// strip and into the first stage, walking and jumping.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "runner/gfx/Graphics.h"
#include "runner/os/Device.h"
#include "tests/game/rooms/KeyPlay.h"
#include "tests/support/ScopedEnv.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kRightKey = 39, kJumpKey = 32;
constexpr int kStageFrames = 400;
constexpr int kWalkFrames = 40;
constexpr double kWalked = 16;
constexpr double kJumpRise = 16;

class SteamDeckPlay : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    Val Library() { return F().Call(input_global_); }
    bool LibraryFlag(const kwl::VarAt& name) { return IsTrue(F().Of(Library())[name]); }
    std::string PointerType() {
        const Val type = F().Of(Library())[pointer_type_];
        return IsString(type) ? std::string(Value_GetText(type.get())) : "(no text)";
    }
    // The name the graphics driver reports for the adapter.
    static std::string AdapterName() {
        const dev::Device* device = GR_D3D_Device();
        return device != nullptr ? device->AdapterDescription() : "";
    }
    kwl::Val P() { return First(a::kPlayerOne); }
    bool Standing() { return Exists(a::kPlayerOne) && IsTrue(F().Of(P())[onGround]); }
    // In the first stage by the game's own room change, standing and taking
    // input: the keys walk the first player right and the jump key lifts it.
    void WalksAndJumpsInTheFirstStage() {
        ASSERT_TRUE(IntoStage(a::s1, kStageFrames)) << "the first stage did not take input" << Where();
        const double from = V(P(), x);
        IO_OnKeyDown(kRightKey, 0, false);
        G().Frames(kWalkFrames);
        IO_OnKeyUp(kRightKey, 0);
        EXPECT_GT(V(P(), x) - from, kWalked) << "the right arrow walked nobody" << Where();
        ASSERT_TRUE(Until([&] { return Standing(); }, kStageFrames)) << Where();
        const double ground = V(P(), y);
        double top = ground;
        IO_OnKeyDown(kJumpKey, 0, false);
        for (int n = 0; n < 30; ++n) {
            G().Frames(1);
            top = std::min(top, V(P(), y));
        }
        IO_OnKeyUp(kJumpKey, 0);
        EXPECT_GT(ground - top, kJumpRise) << "the jump key did not jump" << Where();
    }
};

// On the handheld: the library reads the handheld's variable, so the pointer
// is a touch screen and the pad's labels follow the handheld. The game sets
// the first player on the pad and no second pad player, yet the keyboard
// takes the title's prompt and menu, walks the file strip into the first
// card, which opens the new game's intro, and plays the first stage.
TEST_F(SteamDeckPlay, OnTheHandheldTheKeysStillPlayFromTheTitleIntoAStage) {
    const ScopedEnv deck("SteamDeck", "1");
    const ScopedEnv labels("SDL_GAMECONTROLLER_USE_BUTTON_LABELS", "");
    Start();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(LibraryFlag(on_steam_deck_));
    EXPECT_TRUE(LibraryFlag(steam_switch_labels_));
    EXPECT_EQ(PointerType(), "touch");
    EXPECT_EQ(ToReal(F().global[g::targetPlatform]), 1);
    EXPECT_EQ(ToReal(F().global[g::option_Controls_P1Device]), 1);
    EXPECT_EQ(ToReal(F().global[g::option_Controls_P2Device]), 0);
    ASSERT_EQ(IntoTheFirstCard(), "") << Where();
    ASSERT_TRUE(InRoom(a::s61, kStageFrames)) << "the new game did not open with the intro" << Where();
    WalksAndJumpsInTheFirstStage();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// What each set of answers makes of the handheld, the labels and the
// pointer; the game plays by keys in each. A "0" is a no, as any value other
// than "1" is; an empty variable is no answer: the handheld is then told by
// its graphics adapter's name (here the driver's, or the handheld's as its
// driver reports it), and the labels follow the handheld.
TEST_F(SteamDeckPlay, TheHandheldAndLabelAnswersAreTakenAsTheEnvironmentGivesThem) {
    // The name the handheld's graphics driver reports for its adapter.
    static const char kHandheldAdapter[] = "AMD Custom GPU 0405 (vangogh, LLVM 15.0.7, DRM 3.49)";
    struct Row {
        const char* deck;
        const char* labels;
        const char* adapter;  // nullptr: the driver's own name
        bool onDeck, labelled;
        const char* pointer;
    };
    const Row rows[] = {
        {"1", "0", nullptr, true, false, "touch"},
        {"0", "1", nullptr, false, true, "mouse"},
        {"0", "", nullptr, false, false, "mouse"},
        {"", "", kHandheldAdapter, true, true, "touch"},
        {"0", "", kHandheldAdapter, false, false, "mouse"},
        {"", "", nullptr, false, false, "mouse"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("SteamDeck=") + row.deck + " labels=" + row.labels +
                     " adapter=" + (row.adapter != nullptr ? row.adapter : "(the driver's)"));
        const ScopedEnv deck("SteamDeck", row.deck);
        const ScopedEnv labels("SDL_GAMECONTROLLER_USE_BUTTON_LABELS", row.labels);
        std::unique_ptr<ScopedEnv> adapter;
        if (row.adapter != nullptr) adapter = std::make_unique<ScopedEnv>("force_gl_renderer", row.adapter);
        Start();
        if (HasFatalFailure()) return;
        if (row.adapter != nullptr && AdapterName() != row.adapter) {
            ADD_FAILURE() << "the graphics driver did not take the handheld's adapter name (it reports \""
                          << AdapterName() << "\"): a Mesa driver takes it from force_gl_renderer";
            continue;
        }
        EXPECT_EQ(LibraryFlag(on_steam_deck_), row.onDeck);
        EXPECT_EQ(LibraryFlag(steam_switch_labels_), row.labelled);
        EXPECT_EQ(PointerType(), row.pointer);
        EXPECT_EQ(ToReal(F().global[g::targetPlatform]), row.onDeck ? 1 : 0);
        WalksAndJumpsInTheFirstStage();
        if (HasFatalFailure()) return;
    }
}

}  // namespace
