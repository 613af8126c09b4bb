// Data packages: the whole load (first pass, every chunk reader, name
// resolution, game start), then the reset a next load starts from. The FORM
// size is set to the input's length, so that inputs of any length reach the
// chunk readers (the FORM check has its own tests). The seeds hold every
// chunk the runner reads; the demo game's routines and the seeds' own are
// linked in, so that their code entries resolve and a load can go to its end.
// A package whose code is bytecode is loaded but not started.
#include <string.h>

#include <vector>

#include "runner/code/Code_Code.h"
#include "runner/code/Kwl.h"
#include "runner/run/Startup.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/InProcessRunner.h"

KWL_EVENT(kwl_Timeline_tl_0) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    std::vector<uint8_t> file(data, data + size);
    if (file.size() >= 8 && file.size() - 8 <= UINT32_MAX) {
        const uint32_t formSize = uint32_t(file.size() - 8);
        memcpy(&file[4], &formSize, 4);
    }
    // Bytecode is read, fixed up and checked here; running it is
    // fuzz_bytecode's, which keeps to code that cannot loop forever.
    // A package whose preparation raises an error nothing catches ends the
    // game with its report, as the executable does (exit code 1).
    try {
        if (Runner_LoadPackage(file.data(), file.size()) && Code_GetMode() != CODE_MODE_BYTECODE) Runner_StartGame();
    } catch (fuzz::GameEnded&) {
    }
    Runner_Reset();
    fuzz::FreeRunState();
    return 0;
}
