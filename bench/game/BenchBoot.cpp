/*
 * Brings a benchmark up to a running stage room and takes it down again. A successful start
 * records the error count that the later check compares with, so the check means something only
 * after such a start. The folder path handed out by the start has to be passed back at the end; a
 * failed start leaves no folder behind.
 */
#include "bench/game/BenchBoot.h"

#include <stdlib.h>

#include <filesystem>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "runner/code/Code_Error.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/support/InProcessRunner.h"

namespace a = game::assets;

namespace {
// Runtime errors reported before the stage started (the boot's own).
int g_errorsAtStart = 0;
}  // namespace

KWL_ROUTINE_NAMED(benchboot_InputGlobal, "benchboot_InputGlobal", 0) {
    Val state = Struct();
    state[on_steam_deck_] = false;
    Return(state);
}
KWL_ROUTINE_NAMED(benchboot_ApplySetting, "benchboot_ApplySetting", 3) {}

bool BenchBoot_StartStage(benchmark::State& state, std::vector<uint8_t>& package, std::string* saves) {
    // The benchmark library may call a benchmark function several times in one process, and the
    // subsystems are set up only on the first call.
    static bool initialised = false;
    if (!initialised) {
        Runner_InitSubsystems();
        initialised = true;
    }
    char pattern[] = "/tmp/kw_gamebench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no temporary folder");
        return false;
    }
    *saves = pattern;
    // Set before the reset and the load, so that a save path worked out from here on falls in the
    // temporary folder. The 1 replaces the value an earlier call left.
    setenv("XDG_DATA_HOME", pattern, 1);
    Runner_Reset();
    if (!Runner_LoadPackage(package.data(), package.size())) {
        state.SkipWithError("the package did not load");
        std::filesystem::remove_all(*saves);
        return false;
    }
    Runner_StartGame();
    if (CurrentRoom == nullptr) Room_Start(a::rmBoot, true);
    {
        kwl::Frame frame("benchboot", CurrentRoom->activeHead, CurrentRoom->activeHead);
        kwl::Script& input = input_global_;
        kwl::Script& settings = menu_ApplySetting;
        KwlRoutine savedInput = input.routine, savedSettings = settings.routine;
        // Swapped only around the boot call. Both routines are put back before the stage starts,
        // so stage code runs the real ones.
        input.routine = benchboot_InputGlobal;
        settings.routine = benchboot_ApplySetting;
        frame.Call(boot);
        input.routine = savedInput;
        settings.routine = savedSettings;
    }
    Room_End(false);
    Room_Start(a::s1, false);
    // Counted after Room_Start, so errors reported while the stage room was starting are left out
    // too.
    g_errorsAtStart = Error_ReportCount();
    return true;
}

void BenchBoot_CheckErrors(benchmark::State& state) {
    if (Error_ReportCount() != g_errorsAtStart) state.SkipWithError(Error_LastText());
}

void BenchBoot_End(const std::string& saves) {
    Room_End(false);
    Runner_Reset();
    std::filesystem::remove_all(saves);
}
