// The arcade hub's jukebox with the particles switched off in the options
// by the keys: it goes on bouncing on its beats and sends up no notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/JukeboxNotes.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// No case here reads a pixel: the frames draw on Mesa's no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

constexpr int kEnter = 13, kEscape = 27, kDown = 40;
// The pause menu's options row, the options' video page and its particles
// switch, by their label keys.
constexpr double kOptionsRow = 131, kVideoPage = 170, kParticlesRow = 197;
constexpr int kSettleFrames = 30, kMenuFrames = 60;

class JukeboxNotes : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    bool MenuTakesInput() {
        return Exists(a::oMenu) && V(First(a::oMenu), menuActive) > 2 && V(First(a::oMenu), menuInputLockout) == 0;
    }
    // Down the rows to the row of key, and Return on it; whether the menu
    // takes input again after it.
    bool Choose(double key) {
        for (int n = 0; n < 24 && SelectedRow() != key; ++n) {
            Press(kDown);
            Until([&] { return MenuTakesInput(); }, kMenuFrames);
        }
        if (SelectedRow() != key) return false;
        Press(kEnter);
        return Until([&] { return MenuTakesInput(); }, kMenuFrames);
    }
};

// In the hub: Escape opens the pause menu, the options' video page switches
// the particles off, Escape backs out to the play. The jukebox, watched for
// two loops of its animation, still bounces on its beat and off-beat, but
// no note rises.
TEST_F(JukeboxNotes, WithTheParticlesSwitchedOffInTheOptionsTheJukeboxBouncesAndSendsUpNoNotes) {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::m0)) << Where();
    ASSERT_TRUE(Until([&] { return TakesInput(); }, 2 * kMenuFrames)) << Where();
    ASSERT_EQ(ToReal(F().global[g::option_Gameplay_Particles]), 1) << "the particles start switched off";

    for (int tries = 0; tries < 10 && !Exists(a::oMenu); ++tries) Press(kEscape);
    ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuFrames)) << "Escape opened no pause menu" << Where();
    ASSERT_TRUE(Choose(kOptionsRow)) << "no options row" << Where();
    ASSERT_TRUE(Choose(kVideoPage)) << "no video page" << Where();
    ASSERT_TRUE(Choose(kParticlesRow)) << "no particles row" << Where();
    EXPECT_EQ(ToReal(F().global[g::option_Gameplay_Particles]), 0) << "the row did not switch the particles off";
    for (int tries = 0; tries < 10 && Exists(a::oMenu); ++tries) {
        Press(kEscape);
        Until([&] { return !Exists(a::oMenu) || MenuTakesInput(); }, kMenuFrames);
    }
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kMenuFrames)) << "the menu did not close" << Where();

    const Val jukebox = First(a::oScenery_Arcade_Jukebox);
    ASSERT_TRUE(WalkOnto(jukebox)) << "the jukebox stands where no walk meets it" << Where();
    const Val holder = First(a::kParticleHolder);
    const int32_t noteTypes[3] = {int32_t(V(holder, particle_MusicNote_1)), int32_t(V(holder, particle_MusicNote_2)),
                                  int32_t(V(holder, particle_MusicNote_3))};
    const double system = V(holder, particle_System);
    // The notes sent up before the switch have died away by now.
    G().Frames(kSettleFrames);
    double widest = 1, flattest = 1;
    size_t notes = 0;
    for (int n = 0; n < 64; ++n) {
        G().Frames(1);
        widest = std::max(widest, V(jukebox, squish_XScale));
        flattest = std::min(flattest, V(jukebox, squish_YScale));
        notes = std::max(notes, gametest::LiveNotes(system, noteTypes).size());
    }
    EXPECT_NEAR(widest, 1.3, 1e-9) << "the jukebox stopped bouncing on its off-beat";
    EXPECT_NEAR(flattest, 0.8, 1e-9);
    EXPECT_EQ(notes, 0u) << "the jukebox sent up notes with the particles off";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
