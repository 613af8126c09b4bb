// The profiler's internal sections that a piece of work opens, read from the
// call tree of one profiled frame.
#pragma once

#include <functional>
#include <set>

#include "runner/debug/Profiler.h"
#include "runner/debug/Profiler_State.h"

namespace proftest {

inline std::set<uint32_t> ProfiledSections(const std::function<void()>& work) {
    Profiler::Start(nullptr, 0);
    Profiler::SetEnabled(true);
    Profiler::FrameBegin();
    work();
    Profiler::FrameEnd();
    std::set<uint32_t> ids;
    for (int32_t i = 0; i < int32_t(g_ProfilerState.nodes.size()); ++i) {
        const Profiler::Node* n = &g_ProfilerState.nodes.at(size_t(i));
        if (i > 0 && n->key >> 28 == kProfileInternal) ids.insert(n->key & 0x0FFFFFFFu);
    }
    Profiler::Shutdown();
    return ids;
}

}  // namespace proftest
