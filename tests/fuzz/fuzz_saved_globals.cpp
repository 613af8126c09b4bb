// The saved-globals block of a game save, read over the globals of a running
// game; the game's own block is read back afterwards, so every input meets
// the same globals.
#include <stdio.h>
#include <stdlib.h>

#include "runner/code/Code_Save.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
ByteBuffer* g_original = nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::StartSmallGame();
    if (g_original == nullptr) {
        g_original = new ByteBuffer();
        GlobalVars_Save(g_original);
    }
    ByteBuffer bytes(data, size);
    bool loaded = false;
    fuzz::Answered([&] { loaded = GlobalVars_Load(&bytes); });
    if (loaded) {
        // An input may add name-keyed globals, and the game's own block then
        // raises "Save game format has changed", as the game would; it must
        // not be refused quietly.
        g_original->Seek(0);
        bool restored = false;
        if (fuzz::Answered([&] { restored = GlobalVars_Load(g_original); }) && !restored) {
            fprintf(stderr, "fuzz: the game's own globals no longer load\n");
            abort();
        }
    }
    fuzz::FreeRunState();
    return 0;
}
