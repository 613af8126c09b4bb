// Automatic collection steps until the collector's frame count moves on. A
// loaded machine may need many steps: each marks within its own time budget,
// and the collector's thread may not have been scheduled yet, so the bound is
// wall time rather than a number of steps.
#pragma once

#include <chrono>
#include <cstdint>

#include "runner/code/Code_GC.h"

namespace gctest {

inline bool StepUntilTheFrameEnds(std::chrono::seconds limit = std::chrono::seconds(60)) {
    const int64_t frame = GC_FrameCounter();
    const auto end = std::chrono::steady_clock::now() + limit;
    while (GC_FrameCounter() == frame && std::chrono::steady_clock::now() < end) GC_CollectStep(-1);
    return GC_FrameCounter() != frame;
}

}  // namespace gctest
