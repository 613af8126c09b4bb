// The saved-globals block of a game save, read over the globals of a running
// game; the game's own block is read back afterwards, so every input meets
// the same globals.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runner/code/Code_Save.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferValue.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
// The game's own block, in a byte buffer as a game save keeps it.
Buffer_Standard* g_originalBytes = nullptr;
BufferValueStream* g_original = nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::StartSmallGame();
    if (g_original == nullptr) {
        g_originalBytes = new Buffer_Standard(0, eBuffer_Grow, 1);
        g_original = new BufferValueStream(g_originalBytes);
        GlobalVars_Save(g_original);
    }
    Buffer_Standard input(static_cast<int32_t>(size), eBuffer_Fixed, 1);
    if (size > 0) memcpy(input.data, data, size);
    input.usedSize = input.size;
    BufferValueStream bytes(&input);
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
