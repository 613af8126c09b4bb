// Saved games: the bytes are loaded over a running game as game_load_buffer
// would; the game's own save is loaded afterwards, so every input meets the
// same game. After each load every instance the rooms hold is read, so an
// instance freed while a room still lists it shows at the load that did it.
#include <stdio.h>
#include <stdlib.h>

#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

std::vector<uint8_t> g_original;

int64_t TouchInstances(const CInstance* head) {
    int64_t sum = 0;
    for (const CInstance* inst = head; inst != nullptr; inst = inst->roomNext) sum += inst->id;
    return sum;
}

// Reads every instance of every running room and of the current one.
void CheckRooms() {
    volatile int64_t sum = 0;
    for (int32_t i = 0; i < Room_RunningSlots(); ++i) {
        if (const CRoom* room = Room_GetRunning(i)) sum += TouchInstances(room->activeHead) + TouchInstances(room->deactivatedHead);
    }
    if (CurrentRoom != nullptr) sum += TouchInstances(CurrentRoom->activeHead) + TouchInstances(CurrentRoom->deactivatedHead);
    (void)sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::StartSmallGame();
    if (g_original.empty()) g_original = fuzz::SaveGameBytes();
    // A load that fails may have applied the sections before the failing
    // one: the game's own save is loaded back whatever the outcome.
    fuzz::LoadGameBytes(data, size);
    CheckRooms();
    fuzz::FreeRunState();
    CheckRooms();
    // An input may add name-keyed globals; the game's own save then raises
    // "Save game format has changed", as the game would. It must not be
    // refused quietly.
    bool raised = false;
    if (!fuzz::LoadGameBytes(g_original.data(), g_original.size(), &raised) && !raised) {
        fprintf(stderr, "fuzz: the game's own save no longer loads\n");
        abort();
    }
    CheckRooms();
    return 0;
}
