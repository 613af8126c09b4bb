// Timelines: lists of moments, each a step number with something to run on
// an instance (an event read from the data package, or a script attached at
// run time). An instance runs one timeline (timeline_index) at a speed
// (timeline_speed, steps per frame) from a position (timeline_position);
// once per frame the timeline pass advances every running instance and
// performs the moments its position passes.
//
// Invariants:
// - A timeline's moment times are in ascending order and never repeat a step;
//   moment i's slot is slot i.
// - A slot holds an owned CEvent, or a script reference stored as
//   2 * script + 1 (low bit set, nothing owned).
// - The table's length counts empty slots too; an index never moves by an
//   addition, and a deletion moves every later timeline down by one.
//
// Main thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

class CEvent;
class CInstance;
class ZBObjectBase;
struct DataPackage_Chunk;

class CTimeLine {
public:
    CTimeLine() = default;
    virtual ~CTimeLine();
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    // Clears the timeline, then reads the moments of the record at absolute
    // offset `entry` of the package. False when the record or one of its
    // moments lies outside the package (the moments read so far stay).
    bool LoadFromData(const uint8_t* data, size_t size, uint32_t entry, bool hasCode);
    // Drops script references, deletes events, empties both arrays.
    void Clear();

    int32_t GetMomentCount() const { return static_cast<int32_t>(m_slots.size()); }
    // The step of moment i; 0 when i is out of range.
    int32_t GetMomentTime(int32_t i) const;
    // The slot of moment i (event pointer or tagged script reference); 0 when
    // i is out of range.
    uintptr_t GetMoment(int32_t i) const;
    // The moment with exactly that step, else -1.
    int32_t FindMoment(int32_t step) const;
    // 0 when empty; the count when x is past the last step; else the first
    // moment whose step is >= x.
    int32_t FindMomentAtOrAfter(double x) const;
    // -1 when empty or x is below the first step; else the last moment whose
    // step is <= x.
    int32_t FindMomentAtOrBefore(double x) const;

    // A new script moment at its sorted place (after every smaller step).
    void AddScriptMoment(int32_t step, int32_t script);
    // The moment with exactly that step runs the script instead.
    void SetMomentScript(int32_t step, int32_t script);
    // Removes the moment with exactly that step, with what it holds.
    void ClearMoment(int32_t step);

    // Appends an event moment (the loader's moments come in ascending order).
    void AppendEvent(int32_t step, CEvent* event);

private:
    std::vector<uintptr_t> m_slots;  // CEvent* (owned) or 2 * script + 1
    std::vector<int32_t> m_times;    // ascending steps, parallel to m_slots
};

// A slot holding a script reference, and the script it names.
inline bool TimeLine_SlotIsScript(uintptr_t slot) { return (slot & 1) != 0; }
inline int32_t TimeLine_SlotScript(uintptr_t slot) { return static_cast<int32_t>(static_cast<intptr_t>(slot) >> 1); }

// ---- the timeline table ----

// Deletes the table and the names and makes both new and empty (before a
// data package is read).
void TimeLine_Init();
// The "TMLN" chunk reader.
bool TimeLine_LoadChunk(const DataPackage_Chunk& chunk);
// Start-up step: visits every moment under the timeline event context; it
// leaves the context at the last timeline's last moment. Always true.
bool TimeLine_Prepare();
// The timeline, or null for a negative index, one past the table or an empty slot.
CTimeLine* TimeLine_Get(int32_t index);
bool TimeLine_Exists(int32_t index);
// The name of an existing timeline, else "<undefined>".
const char* TimeLine_GetName(int32_t index);
// The first existing timeline with exactly that name, else -1.
int32_t TimeLine_FindByName(const char* name);
// The table length, empty slots included.
int32_t TimeLine_Count();
// The number of non-empty slots.
int32_t TimeLine_CountExisting();
// Appends the index of every existing timeline, ascending.
void TimeLine_CollectIds(std::vector<int32_t>* out);
// A new empty timeline named "__newtimeline<k>" at k = the table length.
int32_t TimeLine_Add();
// Deletes the timeline and moves every later one (and its name) down one
// slot; the table keeps its length. False for no such timeline.
bool TimeLine_Delete(int32_t index);
// Deletes both tables (shutdown).
void TimeLine_FreeAll();

// ---- running moments ----

// Runs moment `moment` of timeline `timeline` on inst with other, under the
// timeline event context (type 100000, object = the timeline, subtype = the
// moment's step). Nothing while a room change is pending or when the
// timeline or the slot is missing.
void TimeLine_PerformMoment(CInstance* inst, CInstance* other, int32_t timeline, int32_t moment);
// The timeline pass: advances every running instance of the current room
// and performs the moments it passes.
void Events_Timelines();

// The timeline_* built-ins.
void Timeline_RegisterBuiltins();
