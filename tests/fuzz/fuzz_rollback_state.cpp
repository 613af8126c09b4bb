// Rollback states and player preferences from outside (a peer's state, a
// saved state): the first byte picks the reader. A whole state is checked
// and its instance section read into instances of no room, as the diff
// report and the state summary read it; or, when the check passes, restored
// into the running room as a load without an id list does (and what it made
// is taken out again); or the bytes are read as one lone value (preferences).
#include <stdio.h>
#include <stdlib.h>

#include "runner/net/Rollback_State.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Create.h"
#include "runner/room/Room.h"
#include "runner/sequence/AnimCurve.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::StartSmallGame();
    const unsigned selector = fuzz::TakeSelector(&data, &size, 3);
    // A reader that raises an error part way leaves what it made so far; it
    // goes as after a whole read.
    if (selector == 0) {
        bool passed = false;
        bool read = false;
        size_t left = 0;
        std::vector<CInstance*> instances;
        const bool answered = fuzz::Answered([&] {
            passed = RollbackState_Check(data, size, kRollbackRandomStateBytes);
            StateBytesIn in(data, size);
            in.U64();
            in.S32();
            read = RollbackState_ReadDetached(in, &instances) && in.ok;
            left = in.Left();
        });
        // What the check passes, the reader reads to the same end, unless it
        // raised its report of an object it cannot make again.
        if (passed && answered && (!read || left != kRollbackRandomStateBytes)) {
            fprintf(stderr, "fuzz: a state that passed the check did not read\n");
            abort();
        }
        RollbackState_FreeDetached(&instances);
    } else if (selector == 1) {
        const int32_t lastId = Instance_LastId;
        bool restored = false;
        fuzz::Answered([&] {
            if (CurrentRoom == nullptr || !RollbackState_Check(data, size, kRollbackRandomStateBytes)) return;
            restored = true;
            StateBytesIn in(data, size);
            in.U64();
            in.S32();
            RollbackState_Restore(in, nullptr);
        });
        if (restored && CurrentRoom != nullptr) {
            for (CInstance* inst = CurrentRoom->activeHead; inst != nullptr; inst = inst->roomNext) {
                if (inst->id <= lastId || (inst->instanceFlags & kInstDestroyed) != 0) continue;
                inst->instanceFlags = (inst->instanceFlags & ~kInstDeactivated) | kInstDestroyed;
                ++g_DestroyedCount;
            }
            CurrentRoom->RemoveMarkedInstances();
        }
    } else {
        TempValue value;
        fuzz::Answered([&] { RollbackValue_Read(data, size, &value.v); });
    }
    // Curves a state made stay in the curve table until destroyed.
    for (int32_t i = 0; i < AnimCurveManager::Capacity(); ++i) AnimCurveManager::Destroy(AnimCurveManager::Get(i));
    fuzz::FreeRunState();
    return 0;
}
