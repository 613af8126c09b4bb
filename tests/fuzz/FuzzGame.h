// The game's package loaded once per fuzz process, so that the input
// library is initialised as in the game.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "game/package/GamePackage.h"
#include "runner/run/Startup.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/InProcessRunner.h"

namespace fuzz {

inline void LoadGame() {
    static std::vector<uint8_t> package;  // stays loaded for the process
    if (!package.empty()) return;
    Init();
    package = game::BuildPackage();
    if (!Runner_LoadPackage(package.data(), package.size())) {
        fprintf(stderr, "fuzz: the game's package does not load\n");
        abort();
    }
    Runner_StartGame();
    // The game goes before the process ends, so what it holds is not taken
    // for a leak.
    atexit([] { Runner_Reset(); });
}

}  // namespace fuzz
