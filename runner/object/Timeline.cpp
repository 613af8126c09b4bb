/*
 * Holds the table of timelines, fills it from the game file, lets code add and edit entries, and
 * runs moments as instance positions move over them. A moment is a step plus a slot holding either
 * an owned CEvent or a script number. Events_Timelines walks the current room's active instances,
 * AdvanceInstance selects the moments for the pass, and TimeLine_PerformMoment runs one of them
 * under the timeline event context. Moments are passed on by index and looked up again for each
 * run, because their code may change the table. The position searches need the steps in ascending
 * order.
 */
#include "runner/object/Timeline.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "runner/base/Console.h"
#include "runner/base/PackageRead.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Code_Value.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"

namespace {

// Where the code index sits in an action record.
constexpr uint32_t kActionCodeOffset = 0x20;
// Script ids start here; a smaller stored value is a script index.
constexpr int32_t kScriptIdBase = 100000;

// One name of the table: package text, or an owned block.
struct TimelineName {
    // Null for a slot that has no timeline or whose name was not set.
    const char* text = nullptr;
    bool owned = false;
};

// The tables live for the whole process (never destroyed at exit), so the
// timelines they hold stay reachable until TimeLine_FreeAll.
std::vector<CTimeLine*>& g_timelines = *new std::vector<CTimeLine*>();  // slot i: timeline i or null
// Both tables must grow, shrink and shift together, since an index checked against g_timelines is
// then used on g_names without a further check.
std::vector<TimelineName>& g_names = *new std::vector<TimelineName>();  // parallel to g_timelines

// Frees only owned blocks, as package text belongs to the loaded file. The entry is reset so that
// a second call frees nothing.
void FreeName(TimelineName& n) {
    if (n.owned) delete[] n.text;
    n = TimelineName();
}

// A script slot is a tagged number, not a pointer, so it must never reach delete.
void DeleteSlot(uintptr_t slot) {
    if (slot != 0 && !TimeLine_SlotIsScript(slot)) delete reinterpret_cast<CEvent*>(slot);
}

// Tags a script number by making it odd: script 5 is stored as 11. A CEvent pointer is aligned and
// therefore even, so one word can hold either kind.
uintptr_t ScriptSlot(int32_t script) { return static_cast<uintptr_t>(static_cast<intptr_t>(script) * 2 + 1); }

}  // namespace

// ---- CTimeLine ----

CTimeLine::~CTimeLine() { Clear(); }

void CTimeLine::Clear() {
    for (uintptr_t slot : m_slots) DeleteSlot(slot);
    m_slots.clear();
    m_times.clear();
}

// Replaces the contents with the record at entry: the moment count at +4, then pairs of step and
// event offset from +8. For entry 100, moment 0 is at 108 and moment 1 at 116. On false the
// moments read so far remain and are still owned by this object.
bool CTimeLine::LoadFromData(const uint8_t* data, size_t size, uint32_t entry, bool hasCode) {
    Clear();
    uint32_t count = 0;
    if (!DataPackage_ReadU32(data, size, size_t(entry) + 4, &count)) return false;
    // A negative count holds no moments; one the file cannot hold is refused
    // before anything is sized by it.
    if (static_cast<int32_t>(count) <= 0) return true;
    // The product is taken in 64 bits; in 32 bits a count of 0x20000000 would wrap to 0 and pass.
    if (uint64_t(count) * 8 > size) return false;
    m_slots.reserve(count);
    m_times.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t step = 0, list = 0;
        const size_t at = size_t(entry) + 8 + size_t(i) * 8;
        if (!DataPackage_ReadU32(data, size, at, &step) || !DataPackage_ReadU32(data, size, at + 4, &list)) {
            return false;
        }
        // The moment's event record: only its word at 4, the offset of the
        // first action, is read; the word before it is not. An offset of 0
        // names no action (the package's start holds none).
        int32_t code = -1;
        if (list != 0) {
            uint32_t action = 0, word = 0;
            if (!DataPackage_ReadU32(data, size, size_t(list) + 4, &action)) return false;
            if (action != 0) {
                if (!DataPackage_ReadU32(data, size, size_t(action) + kActionCodeOffset, &word)) return false;
                code = static_cast<int32_t>(word);
            }
        }
        // Allocated after the moment's last read, so a failed read has no event to release.
        auto* event = new CEvent();
        // With no code loaded the stored index would refer to nothing, so -1 is kept instead.
        event->codeIndex = hasCode ? code : -1;
        AppendEvent(static_cast<int32_t>(step), event);
    }
    return true;
}

// Takes ownership of the event. Nothing is sorted here, so callers must append steps in ascending
// order.
void CTimeLine::AppendEvent(int32_t step, CEvent* event) {
    m_slots.push_back(reinterpret_cast<uintptr_t>(event));
    m_times.push_back(step);
}

// 0 is also a valid step, so the answer alone does not show whether the index was in range.
int32_t CTimeLine::GetMomentTime(int32_t i) const {
    return i >= 0 && i < GetMomentCount() ? m_times[size_t(i)] : 0;
}

uintptr_t CTimeLine::GetMoment(int32_t i) const { return i >= 0 && i < GetMomentCount() ? m_slots[size_t(i)] : 0; }

// Gives the first match when several moments share a step, so SetMomentScript and ClearMoment act
// on that one alone.
int32_t CTimeLine::FindMoment(int32_t step) const {
    for (size_t i = 0; i < m_times.size(); ++i) {
        if (m_times[i] == step) return static_cast<int32_t>(i);
    }
    return -1;
}

// Answers an index from 0 to the count, where the count means no such moment. With steps 0, 10 and
// 20, x = 5 gives 1, x = 20 gives 2 and x = 21 gives 3. Callers can use the result as an exclusive
// loop end.
int32_t CTimeLine::FindMomentAtOrAfter(double x) const {
    const int32_t n = GetMomentCount();
    if (n == 0) return 0;
    if (x > m_times[size_t(n - 1)]) return n;
    for (int32_t i = 0; i < n; ++i) {
        if (m_times[size_t(i)] >= x) return i;
    }
    return n;
}

int32_t CTimeLine::FindMomentAtOrBefore(double x) const {
    const int32_t n = GetMomentCount();
    // Written as a negated >= so that NaN also answers -1.
    if (n == 0 || !(x >= m_times[0])) return -1;
    for (int32_t i = n - 1; i >= 0; --i) {
        // Scans from the end, so the last of several equal steps is found: with steps 0, 10 and
        // 20, x = 15 gives 1.
        if (m_times[size_t(i)] <= x) return i;
    }
    return -1;
}

void CTimeLine::AddScriptMoment(int32_t step, int32_t script) {
    // The binary search relies on ascending steps and keeps them so. A step already present gets
    // the new moment in front of the old one. The index is taken before the insert, which may
    // invalidate the iterator.
    const auto at = std::lower_bound(m_times.begin(), m_times.end(), step);
    const size_t i = size_t(at - m_times.begin());
    m_times.insert(at, step);
    m_slots.insert(m_slots.begin() + ptrdiff_t(i), ScriptSlot(script));
}

// Changes an existing moment only; a step without one is left alone.
void CTimeLine::SetMomentScript(int32_t step, int32_t script) {
    const int32_t i = FindMoment(step);
    if (i < 0) return;
    DeleteSlot(m_slots[size_t(i)]);
    m_slots[size_t(i)] = ScriptSlot(script);
}

void CTimeLine::ClearMoment(int32_t step) {
    const int32_t i = FindMoment(step);
    if (i < 0) return;
    // The slot's event must go before the erase, which drops only the stored word. Both vectors
    // then lose the same index to stay parallel.
    DeleteSlot(m_slots[size_t(i)]);
    m_slots.erase(m_slots.begin() + i);
    m_times.erase(m_times.begin() + i);
}

// ---- the table ----

void TimeLine_FreeAll() {
    for (CTimeLine* t : g_timelines) delete t;
    for (TimelineName& n : g_names) FreeName(n);
    g_timelines.clear();
    g_names.clear();
}

void TimeLine_Init() { TimeLine_FreeAll(); }

// Replaces the whole table. On false the table is partly filled, and a later TimeLine_FreeAll
// releases it.
bool TimeLine_LoadChunk(const DataPackage_Chunk& chunk) {
    TimeLine_FreeAll();
    uint32_t count = 0;
    // A chunk too short for a count is accepted as holding no timelines.
    if (!DataPackage_ReadU32(chunk.data, chunk.size, chunk.bodyOffset, &count)) return true;
    // The body needs 4 bytes for the count and 4 per offset, so 3 timelines need 16. The 64-bit
    // product keeps a huge count from wrapping to a small size before the tables are sized by it.
    if (uint64_t(count) * 4 + 4 > chunk.bodySize) {
        Console_Printf("TMLN: %u timelines do not fit the chunk (%u bytes)\n", count, chunk.bodySize);
        return false;
    }
    const bool hasCode = Code_GetMode() != CODE_MODE_NONE;
    g_timelines.assign(count, nullptr);
    g_names.assign(count, TimelineName());
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t entry = 0;
        DataPackage_ReadU32(chunk.data, chunk.size, size_t(chunk.bodyOffset) + 4 + size_t(i) * 4, &entry);
        // An offset of 0 marks an empty slot. The slot stays in the table as null so that later
        // timelines keep their index.
        if (entry == 0) continue;
        auto* timeline = new CTimeLine();
        // Stored before loading, so that the table already owns the timeline if the load fails.
        g_timelines[i] = timeline;
        uint32_t nameOffset = 0;
        const bool ok = DataPackage_ReadU32(chunk.data, chunk.size, entry, &nameOffset) &&
                        timeline->LoadFromData(chunk.data, chunk.size, entry, hasCode);
        if (!ok) {
            Console_Printf("TMLN: timeline %u (offset %u) runs past the end of the game file\n", i, entry);
            return false;
        }
        g_names[i].text = DataPackage_TextAt(chunk.data, chunk.size, nameOffset);
    }
    return true;
}

bool TimeLine_Prepare() {
    for (size_t i = 0; i < g_timelines.size(); ++i) {
        const CTimeLine* t = g_timelines[i];
        if (t == nullptr) continue;
        for (int32_t m = 0; m < t->GetMomentCount(); ++m) {
            g_EventType = kEventTypeTimeline;
            g_EventObject = static_cast<int32_t>(i);
            g_EventSubtype = t->GetMomentTime(m);
        }
    }
    return true;
}

CTimeLine* TimeLine_Get(int32_t index) {
    return index >= 0 && size_t(index) < g_timelines.size() ? g_timelines[size_t(index)] : nullptr;
}

bool TimeLine_Exists(int32_t index) { return TimeLine_Get(index) != nullptr; }

const char* TimeLine_GetName(int32_t index) {
    if (!TimeLine_Exists(index) || g_names[size_t(index)].text == nullptr) return "<undefined>";
    return g_names[size_t(index)].text;
}

int32_t TimeLine_FindByName(const char* name) {
    if (name == nullptr) return -1;
    for (size_t i = 0; i < g_names.size(); ++i) {
        // The timeline test skips empty slots, and the first of several equal names wins.
        if (g_timelines[i] != nullptr && g_names[i].text != nullptr && strcmp(g_names[i].text, name) == 0) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

int32_t TimeLine_Count() { return static_cast<int32_t>(g_timelines.size()); }

int32_t TimeLine_CountExisting() {
    return static_cast<int32_t>(std::count_if(g_timelines.begin(), g_timelines.end(),
                                              [](const CTimeLine* t) { return t != nullptr; }));
}

// Appends to the list without clearing it first.
void TimeLine_CollectIds(std::vector<int32_t>* out) {
    for (size_t i = 0; i < g_timelines.size(); ++i) {
        if (g_timelines[i] != nullptr) out->push_back(static_cast<int32_t>(i));
    }
}

// Puts a new timeline without moments after the last slot; empty slots are not reused. With 4
// slots the answer is 4 and the name is __newtimeline4.
int32_t TimeLine_Add() {
    const int32_t k = TimeLine_Count();
    char buffer[32];
    snprintf(buffer, sizeof buffer, "__newtimeline%d", k);
    const size_t length = strlen(buffer) + 1;
    // Allocated with new[] to match the delete[] in FreeName.
    char* text = new char[length];
    memcpy(text, buffer, length);
    g_names.push_back(TimelineName{text, true});
    g_timelines.push_back(new CTimeLine());
    return k;
}

// Later timelines move down one index and a null slot is added at the end, so the slot count stays
// the same. Of slots 0 to 2, deleting 1 moves timeline 2 to index 1 and leaves slot 2 empty.
// Indices held elsewhere are not adjusted here.
bool TimeLine_Delete(int32_t index) {
    if (!TimeLine_Exists(index)) return false;
    delete g_timelines[size_t(index)];
    FreeName(g_names[size_t(index)]);
    g_timelines.erase(g_timelines.begin() + index);
    g_names.erase(g_names.begin() + index);
    g_timelines.push_back(nullptr);
    g_names.push_back(TimelineName());
    return true;
}

// ---- running moments ----

namespace {

// Holds the timeline event context while a moment runs; the previous context
// comes back on every way out, a script exception included.
class MomentScope {
public:
    MomentScope(int32_t timeline, int32_t step)
        : m_object(g_EventObject), m_type(g_EventType), m_subtype(g_EventSubtype) {
        g_EventType = kEventTypeTimeline;
        g_EventObject = timeline;
        g_EventSubtype = step;
    }
    ~MomentScope() {
        g_EventObject = m_object;
        g_EventType = m_type;
        g_EventSubtype = m_subtype;
    }
    MomentScope(const MomentScope&) = delete;
    MomentScope& operator=(const MomentScope&) = delete;

private:
    int32_t m_object, m_type, m_subtype;
};

}  // namespace

// Runs one moment by index and does nothing for a missing timeline or moment.
void TimeLine_PerformMoment(CInstance* inst, CInstance* other, int32_t timeline, int32_t moment) {
    // Once a room change is pending, the remaining moments of the pass have no effect.
    if (RoomChangeCode != kRoomChangeNone) return;
    const CTimeLine* t = TimeLine_Get(timeline);
    if (t == nullptr) return;
    const uintptr_t slot = t->GetMoment(moment);
    if (slot == 0) return;
    MomentScope scope(timeline, t->GetMomentTime(moment));
    if (TimeLine_SlotIsScript(slot)) {
        const int32_t stored = TimeLine_SlotScript(slot);
        // Brings both stored forms to a script id: 7 becomes 100007, while 100007 stays as it is.
        const int32_t id = stored >= kScriptIdBase ? stored : stored + kScriptIdBase;
        TempValue result;
        Script_Perform(id, inst, other, 0, &result.v, nullptr);
    } else {
        reinterpret_cast<const CEvent*>(slot)->Execute(inst, other);
    }
}

namespace {

// Performs the moments of one instance's pass. A moment's code may edit or
// delete the timeline it runs from: each moment is looked up afresh and one
// that no longer exists ends the run.
void AdvanceInstance(CInstance* inst) {
    InstancePathState* state = inst->pathState;
    const int32_t index = state->timelineIndex;
    const CTimeLine* t = TimeLine_Get(index);
    if (t == nullptr || t->GetMomentCount() == 0) return;
    // Position and speed are copied up front, so moment code that changes them does not alter the
    // range of this pass.
    const float p = state->timelinePosition;
    const float s = state->timelineSpeed;
    const float end = p + s;
    auto run = [&](int32_t moment) {
        const CTimeLine* now = TimeLine_Get(index);
        if (now == nullptr || moment < 0 || moment >= now->GetMomentCount()) return false;
        TimeLine_PerformMoment(inst, inst, index, moment);
        return true;
    };
    // At speed 0 the position moves only when code sets it. Moments from the previous position up
    // to, but not including, the current one run: a move from 2 to 6 runs steps 2 to 5.
    if (s == 0) {
        const int32_t last = t->FindMomentAtOrAfter(p);
        for (int32_t i = t->FindMomentAtOrAfter(state->timelinePositionPrevious); i < last; ++i) {
            if (!run(i)) break;
        }
    } else if (s > 0) {
        // The range includes the old position and excludes the new one, so adjoining passes do not
        // run a moment twice. Position 4.5 with speed 1 covers 4.5 up to 5.5 and runs step 5; the
        // next pass begins at 5.5.
        const int32_t last = t->FindMomentAtOrAfter(end);
        for (int32_t i = t->FindMomentAtOrAfter(p); i < last; ++i) {
            if (!run(i)) break;
        }
    } else {
        const int32_t stop = t->FindMomentAtOrAfter(end);
        for (int32_t i = t->FindMomentAtOrBefore(p); i > stop; --i) {
            if (!run(i)) break;
        }
    }
    // A position set by a moment's code wins over the normal advance.
    if (state->timelinePosition == p) state->timelinePosition = end;
    state->timelinePositionPrevious = p;
    if ((inst->instanceFlags & kInstTimelineLoop) == 0) return;
    // Fetched again because the moments may have deleted the timeline or changed its last step.
    const CTimeLine* after = TimeLine_Get(index);
    if (after == nullptr || after->GetMomentCount() == 0) return;
    const float lastStep = static_cast<float>(after->GetMomentTime(after->GetMomentCount() - 1));
    if (s >= 0) {
        // Being exactly on the last step does not wrap, since that moment has yet to run. With
        // last step 30 and speed 1, the pass from 30 runs it, reaches 31 and goes back to 0.
        if (state->timelinePosition > lastStep) state->timelinePosition = 0;
    } else if (state->timelinePosition < 0) {
        state->timelinePosition = lastStep;
    }
}

}  // namespace

void Events_Timelines() {
    // Takes the counter's old value and raises it, so instances stamped with a higher value than
    // the old one are left out of this pass.
    const int64_t start = g_EventPassCounter++;
    if (CurrentRoom == nullptr) return;
    CInstance* inst = CurrentRoom->activeHead;
    while (inst != nullptr) {
        // Read before any moment runs, since its code may change the instance's place in the list.
        CInstance* next = inst->roomNext;
        const bool runs = inst->IsLive() && inst->passStamp <= start &&
                          (inst->instanceFlags & kInstTimelineRunning) != 0 && inst->pathState != nullptr &&
                          inst->pathState->timelineIndex >= 0;
        if (runs) AdvanceInstance(inst);
        inst = next;
    }
}
