// The profiler's call tree, frame totals, text report and debugger data.
//
// Invariants:
// - Node 0 is the root (key 0); every other node hangs under exactly one
//   parent through firstChild / nextSibling.
// - g_current is the node of the innermost open section, the root when none.
// - Every start time on the section stack is on the corrected clock (the
//   clock less the overhead so far in this frame).
#include "runner/debug/Profiler.h"
#include "runner/debug/Profiler_State.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Builtin.h"
#include "runner/debug/Debug_Packet.h"
#include "runner/io/FilePath.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Support.h"

// Measures nested pieces of a frame by moving a cursor through a tree: Begin goes down to the
// child with the section's key, adding it when new, and End charges the elapsed time and steps
// back up. Start has to run first, as it creates the root that Begin searches from. FrameBegin
// then decides whether the frame is recorded, and FrameEnd adds it to the totals. Tree and totals
// grow over many frames until WriteDebugData sends and clears them, while Dump reports them and
// leaves them as they are.
bool g_ProfilingOn = false;
ProfilerState g_ProfilerState;
// Kept outside ProfilerState, so Start and Shutdown leave a replaced clock in place.
int64_t (*g_ProfilerClock)() = nullptr;

namespace {

// A reference, so assigning a fresh ProfilerState to g resets the global itself.
ProfilerState& g = g_ProfilerState;

// Room the tables start with; the node table doubles when full, the stack
// grows by ten.
constexpr size_t kFirstNodes = 128;
constexpr size_t kFirstStack = 10;
// Longest report line.
constexpr size_t kLineBytes = 1022;
// The factor reports use for microseconds to milliseconds: the 32-bit float
// 0.001 widened to double, so that figures match the runner's older reports.
constexpr double kMillis = static_cast<double>(0.001f);


uint64_t Now() { return static_cast<uint64_t>(g_ProfilerClock != nullptr ? g_ProfilerClock() : Timing_Time()); }
// FrameBegin sets the overhead back to 0, so corrected times from two different frames must not be
// subtracted from each other.
uint64_t Corrected() { return Now() - g.overhead; }

// The section stack and g.current hold indexes into the old tree, so they are cleared together
// with it.
void ResetTree() {
    g.nodes.clear();
    g.nodes.reserve(kFirstNodes);
    // The root shares key 0 with built-in 0. The two are not confused, because searches begin at a
    // node's children and Dump starts at index 1.
    g.nodes.push_back({0, 0, 0, -1, -1});
    g.stack.clear();
    g.stack.reserve(kFirstStack);
    g.current = 0;
}

// Appends a missing key at the end of the sibling chain, so children stay in the order they were
// first met. Links are indexes, not pointers, because growing the table may move it.
int32_t FindOrAddChild(int32_t parent, uint32_t key) {
    int32_t last = -1;
    for (int32_t n = g.nodes[parent].firstChild; n != -1; n = g.nodes[n].nextSibling) {
        if (g.nodes[n].key == key) return n;
        last = n;
    }
    if (g.nodes.size() + 1 >= g.nodes.capacity()) g.nodes.reserve(g.nodes.capacity() * 2);
    int32_t added = static_cast<int32_t>(g.nodes.size());
    g.nodes.push_back({key, 0, 0, -1, -1});
    if (last == -1) g.nodes[parent].firstChild = added;
    else g.nodes[last].nextSibling = added;
    return added;
}

// The top four bits are the kind and the other 28 the id: key 0x60000015 is kind 6, id 21, and
// prints as "[DoAStep]".
std::string SectionName(uint32_t key) {
    uint32_t kind = key >> 28;
    int32_t id = static_cast<int32_t>(key & 0x0FFFFFFFu);
    // Indexed by ProfileSection, so the order must follow the enum's values; entries without an
    // enum name, such as 14, hold their place.
    static const char* const kInternal[] = {
        "HandleCollision", "Collision_Instance", "Compute_BoundingBox", "PreciseCollision", "HandleStep",
        "HandleInstanceMovement", "PhysicsWorldUpdate", "UpdateActiveLists", "HandleAlarm", "HandleMouse",
        "HandleOther", "ParticleSystem_UpdateAll", "DrawRoom", "DrawTheRoom", "GraphicsFlush", "SpriteDraw",
        "SpriteDrawSimple", "SoundTick", "ProcessMessages", "Mainloop_Process", "RoomSpeedSync", "DoAStep",
        "RoundTrip", "ProfileCode", "TickDebugger", "Start_Frame", "End_Frame"};
    if (kind == kProfileBuiltin) {
        if (id < Builtin_Count()) return Builtin_Row(id)->name;
    } else if (kind == kProfileCode) {
        if (id < static_cast<int32_t>(g.codeNames.size()) && !g.codeNames[id].empty()) return g.codeNames[id];
    } else if (kind == kProfileInternal) {
        char text[256];
        const char* name = id < static_cast<int32_t>(sizeof kInternal / sizeof kInternal[0]) ? kInternal[id] : "<?>";
        snprintf(text, sizeof text, "[%s]", name);
        return text;
    }
    return "<?>";
}

void BuildCodeNames() {
    g.codeNames.assign(static_cast<size_t>(std::max(Code_Count(), 0)), std::string());
    for (CCode* code = Code_ListHead(); code != nullptr; code = code->next) {
        // Names are stored by the code's own index, not by its place in the list; a slot left
        // empty prints as "<?>".
        if (code->index >= 0 && code->index < static_cast<int32_t>(g.codeNames.size()) && code->name != nullptr) {
            g.codeNames[code->index] = code->name;
        }
    }
    g.codeNamesBuilt = true;
}

void Line(FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Line(FILE* file, const char* format, ...) {
    char text[kLineBytes + 1];
    va_list args;
    va_start(args, format);
    // A longer text is cut to the buffer; the line break is added afterwards and so survives the
    // cut.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    fprintf(file, "%s\n", text);
}

}  // namespace

namespace Profiler {

void Start(const char* dumpFile, int32_t intervalSeconds) {
    g = ProfilerState{};
    g.active = true;
    g.interval = intervalSeconds;
    ResetTree();
    g_ProfilingOn = false;
    // Without a dump file nothing is recorded until SetEnabled(true) and the next FrameBegin.
    g.dumpEnabled = dumpFile != nullptr && dumpFile[0] != '\0';
    if (g.dumpEnabled) {
        g.enabled = true;
        char* folder = FileName_GetDirectory(dumpFile, false);
        bool bare = folder == nullptr || folder[0] == '\0';
        MEM_FREE(folder);
        g.dumpFile = bare ? Path_ResolveSave(dumpFile) : std::string(dumpFile);
    }
}

void FrameBegin() {
    if (!g.enabled || g.paused) {
        g_ProfilingOn = false;
        // With 0 here the next recorded frame skips the frame-to-frame sum, so a disabled or
        // paused stretch does not count as one long frame.
        g.frameStart = 0;
        return;
    }
    g_ProfilingOn = true;
    g.frameOpen = true;
    g.lastOverhead = g.overhead;
    // Until the first Begin the plain and the corrected clock now agree, so frameStart can be a
    // plain reading that FrameEnd subtracts from a corrected one.
    g.overhead = 0;
    g.stack.clear();
    g.current = 0;
    uint64_t now = Now();
    if (g.frameStart != 0) g.frameToFrame += now - g.frameStart;
    g.frameStart = now;
}

void Begin(uint32_t kind, uint32_t id) {
    // The search and the push are timed and added to the overhead. With readings of 1000 and 1003
    // and 7 of overhead so far, the overhead becomes 10 and the section starts at 993.
    uint64_t t0 = Now();
    uint32_t key = (kind & 0xFu) << 28 | (id & 0x0FFFFFFFu);
    int32_t node = FindOrAddChild(g.current, key);
    g.current = node;
    g.stack.push_back({kind, id, node, 0});
    uint64_t t1 = Now();
    g.overhead += t1 - t0;
    g.stack.back().start = t1 - g.overhead;
}

void End() {
    // Read before the bookkeeping below, so that this work is not charged to the section being
    // closed.
    uint64_t now = Corrected();
    if (g.stack.empty()) return;
    ProfilerSection s = g.stack.back();
    g.stack.pop_back();
    g.nodes[s.node].calls += 1;
    // Includes the time of the sections nested inside this one.
    g.nodes[s.node].time += now - s.start;
    g.current = g.stack.empty() ? 0 : g.stack.back().node;
}

void StepBegin() {
    // Taken before the section opens; Begin's measured cost raises clock and overhead alike and
    // drops out of the difference.
    g.stepStart = Corrected();
    g.lastStep = 0;
    Begin(kProfileInternal, kProfileDoAStep);
}

void StepEnd() {
    End();
    g.lastStep = Corrected() - g.stepStart;
    // Dump divides this by frames, not by steps, so several steps in one frame add up in its
    // average.
    g.stepTotal += g.lastStep;
}

void FrameEnd() {
    // Cleared for unrecorded frames too, since WriteDebugData sends only a 0 while it is set.
    g.frameOpen = false;
    if (!g_ProfilingOn) return;
    g.frames += 1;
    g.frameTotal += Corrected() - g.frameStart;
    if (g.dumpEnabled && g.interval > 0) {
        uint64_t now = Now();
        // The first recorded frame just starts the interval. With 10 seconds, the dump comes at
        // the first recorded frame end more than 10,000,000 microseconds later.
        if (g.lastDump == 0) g.lastDump = now;
        if (now - g.lastDump > static_cast<uint64_t>(g.interval) * 1000000u) {
            Dump();
            g.lastDump = now;
        }
    }
}

void SetEnabled(bool on) {
    g.enabled = on;
    if (!on) g_ProfilingOn = false;
}

void SetPaused(bool on) {
    g.paused = on;
    if (on) g_ProfilingOn = false;
}


void WriteDebugData(DebugWriter* out) {
    // The ResetTree below would invalidate the node indexes of open sections, so an open frame
    // keeps its tree.
    if (g.frameOpen || g.frames == 0) {
        out->S32(0);
        return;
    }
    out->S32(static_cast<int32_t>(g.frames));
    out->F32(static_cast<float>(g.frameTotal / 1000));
    out->F32(static_cast<float>(g.stepTotal / 1000));
    out->F32(static_cast<float>(g.frameToFrame / 1000));
    int32_t n = static_cast<int32_t>(g.nodes.size());
    out->S32(n);
    if (n >= 2) {
        for (const Node& node : g.nodes) {
            // Kind and id travel as one decimal number: kind 6, id 21 becomes 600021.
            out->U32((node.key >> 28) * 100000u + (node.key & 0x0FFFFFFFu));
            out->U32(static_cast<uint32_t>(node.calls));
            out->U32(static_cast<uint32_t>(node.time));
            out->S32(node.firstChild);
            out->S32(node.nextSibling);
            out->U32(0);
        }
    }
    g.frames = 0;
    g.frameTotal = 0;
    g.stepTotal = 0;
    g.frameToFrame = 0;
    ResetTree();
}

void Dump() {
    Console_Printf("Dumping profile data to %s\n", g.dumpFile.c_str());
    FILE* file = File_OpenUtf8(g.dumpFile.c_str(), "w");
    if (file == nullptr) {
        Console_Printf("...FAILED to open file\n");
        return;
    }
    if (!g.codeNamesBuilt) BuildCodeNames();
    struct Row {
        uint32_t key;
        uint64_t calls;
        uint64_t time;
    };
    std::vector<Row> rows;
    for (size_t i = 1; i < g.nodes.size(); ++i) {
        const Node& n = g.nodes[i];
        // A section reached through several parents has a node under each; the report adds them up
        // by key.
        auto same = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.key == n.key; });
        if (same == rows.end()) rows.push_back({n.key, n.calls, n.time});
        else {
            same->calls += n.calls;
            same->time += n.time;
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.time > b.time; });
    double frames = g.frames;
    // The division is on integers, so a fraction of a millisecond is dropped: 1999 microseconds
    // count as 1.
    float frameMs = static_cast<float>(g.frameTotal / 1000);
    // The header names the platform with the fixed "Win32" that readers of
    // these dumps look for, whatever OS_GetType answers.
    Line(file, "%s (%s)\n", g_CommandLine.gameFile.c_str(), "Win32");
    Line(file, "%-30s %d", "Frame Count:", static_cast<int32_t>(g.frames));
    Line(file, "%-30s %d", "Frame total ms:", static_cast<int32_t>(frameMs));
    Line(file, "%-30s %.2f", "Average frame time(ms):", static_cast<double>(frameMs / static_cast<float>(frames)));
    Line(file, "%-30s %.2f", "Average step time(ms):",
         static_cast<double>(static_cast<float>(g.stepTotal / 1000) / static_cast<float>(frames)));
    Line(file, "%s", "");
    Line(file, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    for (const Row& r : rows) {
        std::string name = SectionName(r.key);
        // For example, 5000 microseconds and 20 calls over 10 frames print as 0.500, 0.250 and
        // 2.000.
        double perFrame = static_cast<float>(static_cast<double>(r.time) / frames * kMillis);
        double perCall = static_cast<float>(static_cast<double>(r.time) / static_cast<double>(r.calls) * kMillis);
        double callsPerFrame = static_cast<float>(static_cast<double>(r.calls) / frames);
        Line(file, "%-50s %-12.3f %-12.3f %.3f", name.c_str(), perFrame, perCall, callsPerFrame);
    }
    fclose(file);
}

void DumpAtExit() {
    // Has to run before Shutdown, which clears the file name and the tree without writing a
    // report.
    if (g.active && g.dumpEnabled && !g.dumpFile.empty()) Dump();
}

void Shutdown() {
    if (!g.active) return;
    g = ProfilerState{};
    g_ProfilingOn = false;
}

uint64_t LastOverhead() { return g.lastOverhead; }

}  // namespace Profiler
