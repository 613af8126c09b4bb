// The profiler: named sections of each frame, kept as a call tree whose nodes
// count calls and add up time, with a text report ("-profiledump") and a
// binary form the debugger link reads.
//
// Times are microseconds of the runner clock less the profiler's own cost in
// the current frame. Callers test g_ProfilingOn before Begin and End, so an
// idle profiler costs one byte test per section. Main thread only.
#pragma once

#include <stdint.h>

class DebugWriter;

// Kinds of section key.
constexpr uint32_t kProfileBuiltin = 0;   // id: a built-in's registry index
constexpr uint32_t kProfileCode = 1;      // id: a code index
constexpr uint32_t kProfileInternal = 6;  // id: ProfileSection

// Internal sections (kind 6).
enum ProfileSection : uint32_t {
    kProfileHandleCollision = 0,
    kProfileCollisionInstance = 1,
    kProfileComputeBoundingBox = 2,
    kProfilePreciseCollision = 3,
    kProfileHandleStep = 4,
    kProfileHandleInstanceMovement = 5,
    kProfilePhysicsWorldUpdate = 6,
    kProfileUpdateActiveLists = 7,
    kProfileHandleAlarm = 8,
    kProfileHandleMouse = 9,
    kProfileHandleOther = 10,
    kProfileParticleUpdate = 11,
    kProfileDrawRoom = 12,
    kProfileDrawTheRoom = 13,
    kProfileSpriteDraw = 15,
    kProfileSpriteDrawSimple = 16,
    kProfileRoomSpeedSync = 20,
    kProfileDoAStep = 21,
    kProfileStartFrame = 25,
    kProfileEndFrame = 26,
};

// Set while a profiled frame is open: callers open sections only then.
extern bool g_ProfilingOn;

namespace Profiler {

// One node of the call tree (node 0 is the root, key 0).
struct Node {
    uint32_t key;        // kind << 28 | id
    uint64_t calls;
    uint64_t time;       // microseconds
    int32_t firstChild;  // -1: none
    int32_t nextSibling; // -1: none
};

// Resets everything and starts; dumpFile (null: no dump) is written every
// intervalSeconds (0: only at exit). A name without a folder goes to the save
// area.
void Start(const char* dumpFile, int32_t intervalSeconds);
void FrameBegin();
void FrameEnd();
void Begin(uint32_t kind, uint32_t id);
void End();
void StepBegin();
void StepEnd();
void SetEnabled(bool on);
void SetPaused(bool on);
// Writes the tree for the debugger and starts a fresh one; a single 0 while a
// frame is open or before a frame was counted.
void WriteDebugData(DebugWriter* out);
void Dump();
void DumpAtExit();
void Shutdown();

// The overhead of the frame that ended last (the frame loop takes it out of
// its measured frame time).
uint64_t LastOverhead();

}  // namespace Profiler

// Closes a section at scope exit.
struct Profiler_EndMarker {
    bool open;
    Profiler_EndMarker(uint32_t kind, uint32_t id) : open(g_ProfilingOn) {
        if (open) Profiler::Begin(kind, id);
    }
    ~Profiler_EndMarker() {
        if (open) Profiler::End();
    }
    Profiler_EndMarker(const Profiler_EndMarker&) = delete;
    Profiler_EndMarker& operator=(const Profiler_EndMarker&) = delete;
};
