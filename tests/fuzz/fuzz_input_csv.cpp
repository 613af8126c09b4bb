// The input library's controller files: the bytes as "controllertypes.csv"
// and "controllerblacklist.csv", read by the library's loaders through its
// CSV reader (rows of too few cells are reported and skipped), and handed to
// the CSV reader as text with another delimiter. The game's package is
// loaded once, so the library is initialised as in the game.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "game/package/GamePackage.h"
#include "runner/run/Startup.h"
#include "tests/fuzz/FuzzSupport.h"
#include "game/names/Names.h"

namespace {

void LoadGame() {
    static std::vector<uint8_t> package;  // stays loaded for the process
    if (!package.empty()) return;
    fuzz::Init();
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LoadGame();
    fuzz::WriteSaveFile("controllertypes.csv", data, size);
    fuzz::WriteSaveFile("controllerblacklist.csv", data, size);
    {
        kwl::Frame frame("fuzz_input_csv", nullptr, nullptr);
        try {
            kwl::Val state = frame.Call(input_global_);
            state[raw_type_dictionary_] = frame.Struct();
            state[blacklist_dictionary_] = frame.Struct();
            frame.Call(input_load_type_csv_, "controllertypes.csv"_s);
            frame.Call(input_load_blacklist_csv_, "controllerblacklist.csv"_s);
            RValue text;
            Value_InitString(&text, fuzz::Text(data, size).c_str());
            kwl::Val bytes(&text);
            Value_Free(&text);
            frame.Call(input_csv_to_array_, bytes, ";"_s);
        } catch (ZBKWLException&) {
            // A runtime error is an answer to bad bytes.
        }
    }
    fuzz::FreeRunState();
    return 0;
}
