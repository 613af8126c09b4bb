// What the playing tests of plugged-in pads share: the game started by the
// case itself (its own save area, and the files a case puts beside the game
// first), the pads the case plugged in let go at its end, and what the cases
// read of the first player and of the input library's pad records.
#pragma once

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

namespace gametest {

class PadPlay : public ::testing::Test, protected KeyPlay {
protected:
    void TearDown() override {
        for (Pad& pad : m_pads) UnplugPad(pad);
        if (m_game) {
            IO_Poll();
            m_game->Stop();
        }
    }
    StartedGame& G() override { return *m_game; }
    // Starts the game as the executable does, on the data home dataName;
    // prelude (a save area, files beside the game) and reportsRaise as
    // StartedGame takes them.
    void StartGame(const StartedGame::Prelude& prelude, const char* dataName, bool reportsRaise = false) {
        m_game = std::make_unique<StartedGame>(game::BuildPackage(), prelude, dataName, reportsRaise);
        ASSERT_TRUE(G().ok()) << G().why() << G().console().text;
        m_errors = Error_ReportCount();
    }
    std::string Where() { return PlayAt(m_errors); }
    // The runner's pad slot a player's pad is in, -1 for none.
    double Pads(int player) { return ToReal(F().global[g::controls_Gamepad][player]); }
    bool Standing() { return TakesInput() && IsTrue(F().Of(First(game::assets::kPlayerOne))[onGround]); }
    // The input library's record of the pad in the slot.
    kwl::Val Record(double slot) { return F().Call(input_global_)[gamepads_][slot]; }
    static std::string Text(const kwl::Val& v) {
        return IsString(v) ? std::string(Value_GetText(v.get())) : "(no text)";
    }
    // How high the first character's feet rise while the raw button (A's
    // when none is named) is held for a jump's frames.
    double Rise(const Pad& pad, int button) {
        static constexpr int kJumpFrames = 14;
        const kwl::Val player = First(game::assets::kPlayerOne);
        const double ground = V(player, y);
        double highest = ground;
        padtest::VirtualPad_SetButton(pad.handle, button, true);
        for (int n = 0; n < kJumpFrames; ++n) {
            G().Frames(1);
            highest = std::min(highest, V(First(game::assets::kPlayerOne), y));
        }
        padtest::VirtualPad_SetButton(pad.handle, button, false);
        return ground - highest;
    }
    double Rise(const Pad& pad) { return Rise(pad, pad.kind->buttons[kPadA]); }

    std::unique_ptr<StartedGame> m_game;
    std::vector<Pad> m_pads;
    int m_errors = 0;
};

}  // namespace gametest
