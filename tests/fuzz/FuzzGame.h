// The game's package loaded once per fuzz process, so that the input
// library is initialised as in the game. It loads as the game's test
// fixtures load it, with runtime error reports returning: the targets call
// the game's scripts from a frame of their own, without the instance the
// game runs them on (the boot's counter is a member of self), and the game
// goes on after such a report.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "game/package/GamePackage.h"
#include "runner/run/Startup.h"
#include "tests/support/ReportsReturn.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/InProcessRunner.h"

namespace fuzz {

inline void LoadGame() {
    static std::vector<uint8_t> package;  // stays loaded for the process
    if (!package.empty()) return;
    Init();
    package = game::BuildPackage();
    if (!LoadPackageReportsReturn(package.data(), package.size())) {
        fprintf(stderr, "fuzz: the game's package does not load\n");
        abort();
    }
    Runner_StartGame();
    // The game goes before the process ends, so what it holds is not taken
    // for a leak.
    atexit([] { Runner_Reset(); });
}

}  // namespace fuzz
