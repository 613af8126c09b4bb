// The start-up the game's benchmarks share: the runner's subsystems once,
// saves in a temporary folder, the package loaded and booted as the game
// boots it (with the input and settings scripts that would look at this
// machine swapped for stand-ins), then the first stage room started.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// Boots `package` into the first stage room. On failure the state is
// skipped with the reason and false is returned. `saves` receives the
// temporary folder, which BenchBoot_End removes.
bool BenchBoot_StartStage(benchmark::State& state, std::vector<uint8_t>& package, std::string* saves);
// Marks the state failed, with the last report, when game code reported a
// runtime error since the stage started: the figures of a run that failed
// are not the frame's.
void BenchBoot_CheckErrors(benchmark::State& state);
// Ends the room and the run, and removes the temporary folder.
void BenchBoot_End(const std::string& saves);
