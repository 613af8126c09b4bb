// Saved games: the bytes are loaded over a running game as game_load_buffer
// would; the game's own save is loaded afterwards, so every input meets the
// same game.
#include <stdio.h>
#include <stdlib.h>

#include "tests/fuzz/FuzzSupport.h"

namespace {
std::vector<uint8_t> g_original;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::StartSmallGame();
    if (g_original.empty()) g_original = fuzz::SaveGameBytes();
    if (fuzz::LoadGameBytes(data, size) && !fuzz::LoadGameBytes(g_original.data(), g_original.size())) {
        fprintf(stderr, "fuzz: the game's own save no longer loads\n");
        abort();
    }
    fuzz::FreeRunState();
    return 0;
}
