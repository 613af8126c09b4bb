// The interpreter's debug loop reading a test's clock in place of the
// runner's, so that a test decides how much time passes between its reads.
#pragma once

#include <stdint.h>

#include "runner/base/Timing.h"
#include "runner/code/VM_Internal.h"

// clock: microseconds; null puts the runner's clock back. The next read comes
// after a full count of instructions and polls when more than half a second
// passed since 0.
inline void SetDebugClock(int64_t (*clock)()) {
    g_VMDebugClock = clock != nullptr ? clock : Timing_Time;
    g_VMLastDebugPoll = 0;
    g_VMDebugCountdown = kVMDebugPollInstructions;
}
