// Sequences, in the form the layer built-ins need: the sequence table (name
// and length of each sequence) and the table of running sequences, each the
// playback state of one sequence element (head position, direction, speed
// scale, paused and finished). Tracks, keyframes, evaluation and drawing are
// not built: a running sequence holds its head where the built-ins put it.
//
// A running sequence is a managed object (script code holds it as an object
// value); the running-sequence table keeps it alive through the object
// container until it is destroyed.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include "runner/code/Code_Object.h"

struct RValue;

// The object kind of a running sequence (never recycled).
constexpr int32_t kObjectKindSequenceInstance = 14;

// Sequence events handed to CallInstanceEvent.
constexpr int32_t kSequenceEventCreate = 0;
constexpr int32_t kSequenceEventDestroy = 1;

class CSequence : public ZBObjectBase {
public:
    CSequence();
    ~CSequence() override;

    int32_t index = -1;     // slot in the sequence table
    char* name = nullptr;   // owned
    float length = 0;       // frames
};

class CSequenceInstance : public ZBObjectBase {
public:
    CSequenceInstance();

    int32_t id = -1;                 // slot in the running-sequence table
    int32_t sequence = -1;           // sequence index it plays
    float headPosition = 0;          // frames
    float lastHeadPosition = 0;      // head position before the last advance
    float headDirection = 1;         // 1 forward, -1 backward
    float speedScale = 1;
    bool paused = false;
    bool finished = false;

    void Pause();
    void Resume();
};

namespace SequenceManager {
// A new sequence in the first free slot of the table, named name, of length
// frames; its index.
int32_t Create(const char* name, float length);
CSequence* GetSequence(int32_t index);       // null when none
int32_t FindByName(const char* name);        // -1 when none
// A new running sequence in the first free slot of the running table.
CSequenceInstance* CreateInstance();
CSequenceInstance* GetInstance(int32_t id);  // null when none
void DestroyInstance(int32_t id);
// Calls the sequence's event method for the running sequence, when the
// sequence defines it (sequences built here define none).
void CallInstanceEvent(CSequenceInstance* instance, int32_t event, int32_t subtype);
// Running sequences in the table (live ones).
int32_t InstanceCount();
// Drops both tables (a new package, shutdown).
void Clear();
}  // namespace SequenceManager

// The sequence a value names: a sequence object, a sequence name, or a
// sequence index or reference; null when none.
CSequence* Arg_GetSequence(const RValue* args, int i);
