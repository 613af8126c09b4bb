// The profiler's state, one for the process: the call tree, the open
// sections, the frame totals and the dump settings. Changed by the profiler's
// own code (Profiler.cpp) alone.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "runner/debug/Profiler.h"

struct ProfilerSection {
    uint32_t kind;
    uint32_t id;
    int32_t node;
    uint64_t start;
};

struct ProfilerState {
    std::vector<Profiler::Node> nodes;
    std::vector<ProfilerSection> stack;
    int32_t current = 0;
    uint64_t overhead = 0;
    uint64_t lastOverhead = 0;
    bool active = false;
    bool enabled = false;
    bool paused = false;
    bool frameOpen = false;
    bool dumpEnabled = false;
    std::string dumpFile;
    int32_t interval = 0;
    uint64_t lastDump = 0;
    uint32_t frames = 0;
    uint64_t frameTotal = 0;
    uint64_t frameToFrame = 0;
    uint64_t stepTotal = 0;
    uint64_t frameStart = 0;
    uint64_t stepStart = 0;
    uint64_t lastStep = 0;
    std::vector<std::string> codeNames;
    bool codeNamesBuilt = false;
};

extern ProfilerState g_ProfilerState;
// The clock (microseconds) the profiler reads; null: the runner clock.
extern int64_t (*g_ProfilerClock)();
