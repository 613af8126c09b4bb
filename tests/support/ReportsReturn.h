// Loading a package for cases that check what follows a runtime error report
// that returns (a built-in's refusal, a report's text, game code going on
// after one). A loaded game throws its reports instead (tests/code/throwing
// shows that path); here the package loads as Runner_LoadPackage loads it,
// with the reports returning for the whole load, the script files' top-level
// code included, and after it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runner/code/Code_Exception.h"
#include "runner/run/Startup.h"
#include "runner/sequence/Particle.h"
#include "tests/support/InProcessRunner.h"

inline bool LoadPackageReportsReturn(uint8_t* data, size_t size) {
    if (!Runner_LoadCode(data, size)) return false;
    ParticleShapes_CreateTextures();  // as the start-up does, once the device is up
    if (!Runner_LoadGameData(data, size)) return false;
    g_ErrorsThrow = false;
    return Runner_PrepareGame(false);
}
