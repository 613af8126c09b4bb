#include "runner/object/Instance_RegionIndex.h"

#include <math.h>

#include <algorithm>
#include <unordered_map>

#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"
#include "runner/sprite/Sprite.h"

bool g_RegionIndexEnabled = true;
int64_t g_RegionIndexFallbacks = 0;

namespace {

// Cells of the grid, in room pixels: a few instances of the usual size each.
constexpr float kCellSize = 256.0f;
// A box over more cells than this is kept in the wide list instead.
constexpr int64_t kMostCellsPerBox = 16;
// Cell coordinates are clamped to this, so that far boxes share the outer cells.
constexpr float kCellLimit = 1 << 30;

// Where an instance is kept (InstanceRegionEntry::place).
enum Place : uint8_t {
    kNowhere = 0,
    kLoose,    // tested on every query: see ProcessLoose
    kGrid,     // in the cells its key meets
    kWide,     // known box over too many cells, or not finite: tested on every query
    kManaged,  // rollback restores write its state directly: tested on every query
};

// The room lists a rank is taken in (InstanceRegionEntry::list); the whole
// scan walks the deactivated list first.
enum List : uint8_t { kNoList = 0, kDeactivatedList = 1, kActiveList = 2 };

struct CellRange {
    int32_t x0, y0, x1, y1;
};

struct Index {
    uint32_t generation = 1;
    CRoom* room = nullptr;   // the room the index was seeded from
    bool seeded = false;
    uint64_t nextRank = 0;
    uint32_t stamp = 0;
    std::vector<CInstance*> loose, wide, managed;
    std::unordered_map<uint64_t, std::vector<CInstance*>> cells;
    // Per object index: how many kept instances are of the object or of a
    // descendant (an instance counts for its object and every ancestor), and
    // the kept instances of the object itself; the objects that have some.
    std::vector<int32_t> counts;
    std::vector<std::vector<CInstance*>> byObject;
    std::vector<int32_t> keptObjects;
    std::vector<int32_t> keptSlot;  // per object index: its place in keptObjects, -1 none
    int32_t strays = 0;             // kept instances of an object index that names no object
    std::vector<CInstance*> walk;                            // scratch of the rank walk
    std::vector<std::pair<uint64_t, CInstance*>> found;      // scratch of a query: order key, instance
};

Index g;

constexpr uint32_t kGone = kInstDestroyed | kInstDestroyPending;

bool Reactivatable(uint32_t flags) { return (flags & kInstDeactivated) != 0 && (flags & kGone) == 0; }

// The index's entry of inst, emptied when it belongs to an older generation.
InstanceRegionEntry& Entry(CInstance* inst) {
    InstanceRegionEntry& e = inst->region;
    if (e.generation != g.generation) {
        e = InstanceRegionEntry();
        e.generation = g.generation;
    }
    return e;
}

std::vector<CInstance*>* ListOf(uint8_t place) {
    switch (place) {
        case kLoose: return &g.loose;
        case kWide: return &g.wide;
        case kManaged: return &g.managed;
        default: return nullptr;
    }
}

// Adds delta to the counts of object and of its ancestors (by parent index,
// as CObject::IsDescendantOf walks them).
void Count(int32_t object, int32_t delta) {
    for (int32_t hops = Object_Count(); object >= 0 && hops >= 0; --hops) {
        if (size_t(object) >= g.counts.size()) g.counts.resize(size_t(object) + 1, 0);
        g.counts[size_t(object)] += delta;
        const CObject* record = Object_FindByIndex(object);
        if (record == nullptr) return;
        object = record->parentIndex;
    }
}

// counted of a kept instance whose object index names no object (a loaded
// save can hold one): such instances are only counted, and while any is kept
// the activation of an object index scans the room.
constexpr int32_t kStray = -2;

void Untrack(CInstance* inst) {
    InstanceRegionEntry& e = inst->region;
    if (e.counted == kStray) --g.strays;
    if (e.counted < 0) {
        e.counted = -1;
        return;
    }
    const size_t object = size_t(e.counted);
    Count(e.counted, -1);
    std::vector<CInstance*>& list = g.byObject[object];
    CInstance* last = list.back();
    list[e.objectSlot] = last;
    last->region.objectSlot = e.objectSlot;
    list.pop_back();
    if (list.empty()) {
        const int32_t at = g.keptSlot[object];
        const int32_t moved = g.keptObjects.back();
        g.keptObjects[size_t(at)] = moved;
        g.keptSlot[size_t(moved)] = at;
        g.keptObjects.pop_back();
        g.keptSlot[object] = -1;
    }
    e.counted = -1;
}

// A kept instance is listed and counted under its current object (an
// instance of no object index under none).
void Track(CInstance* inst) {
    InstanceRegionEntry& e = inst->region;
    if (e.counted == inst->objectIndex) return;
    const bool known = Object_FindByIndex(inst->objectIndex) != nullptr;
    if (!known && e.counted == kStray) return;
    Untrack(inst);
    if (!known) {
        // No list or count is sized by an index that names no object.
        if (inst->objectIndex >= 0) {
            e.counted = kStray;
            ++g.strays;
        }
        return;
    }
    const size_t object = size_t(inst->objectIndex);
    if (object >= g.byObject.size()) {
        g.byObject.resize(object + 1);
        g.keptSlot.resize(object + 1, -1);
    }
    std::vector<CInstance*>& list = g.byObject[object];
    if (list.empty()) {
        g.keptSlot[object] = int32_t(g.keptObjects.size());
        g.keptObjects.push_back(inst->objectIndex);
    }
    e.objectSlot = uint32_t(list.size());
    list.push_back(inst);
    Count(inst->objectIndex, +1);
    e.counted = inst->objectIndex;
}

void Push(CInstance* inst, uint8_t place) {
    std::vector<CInstance*>* list = ListOf(place);
    inst->region.place = place;
    inst->region.slot = uint32_t(list->size());
    list->push_back(inst);
    Track(inst);
}

// Takes inst out of the list that holds it (the last entry takes its slot).
void Pull(CInstance* inst) {
    std::vector<CInstance*>* list = ListOf(inst->region.place);
    const uint32_t slot = inst->region.slot;
    CInstance* last = list->back();
    (*list)[slot] = last;
    last->region.slot = slot;
    list->pop_back();
    inst->region.place = kNowhere;
}

int32_t CellOf(float v) { return int32_t(std::clamp(floorf(v / kCellSize), -kCellLimit, kCellLimit)); }

uint64_t CellKey(int32_t cx, int32_t cy) { return (uint64_t(uint32_t(cx)) << 32) | uint32_t(cy); }

CellRange CellsOf(const float* box) {
    return {CellOf(box[0]), CellOf(box[1]), CellOf(box[2]), CellOf(box[3])};
}

int64_t CellCount(const CellRange& r) { return (int64_t(r.x1) - r.x0 + 1) * (int64_t(r.y1) - r.y0 + 1); }

void GridInsert(CInstance* inst) {
    const CellRange r = CellsOf(inst->region.key);
    for (int32_t cx = r.x0; cx <= r.x1; ++cx) {
        for (int32_t cy = r.y0; cy <= r.y1; ++cy) g.cells[CellKey(cx, cy)].push_back(inst);
    }
    inst->region.place = kGrid;
    Track(inst);
}

void GridRemove(CInstance* inst) {
    const CellRange r = CellsOf(inst->region.key);
    for (int32_t cx = r.x0; cx <= r.x1; ++cx) {
        for (int32_t cy = r.y0; cy <= r.y1; ++cy) {
            auto cell = g.cells.find(CellKey(cx, cy));
            if (cell == g.cells.end()) continue;
            std::vector<CInstance*>& v = cell->second;
            auto at = std::find(v.begin(), v.end(), inst);
            if (at != v.end()) {
                *at = v.back();
                v.pop_back();
            }
            if (v.empty()) g.cells.erase(cell);
        }
    }
    inst->region.place = kNowhere;
}

// Takes inst out of wherever the index keeps it.
void Unplace(CInstance* inst) {
    switch (inst->region.place) {
        case kNowhere: return;
        case kGrid: GridRemove(inst); return;
        default: Pull(inst); return;
    }
}

bool IsSkeletonSprite(int32_t index) {
    const CSprite* sprite = index >= 0 ? Sprite_Get(index) : nullptr;
    return sprite != nullptr && sprite->collisionKind == kCollisionSkeleton;
}

// Where a reactivatable instance goes: the grid by the key the scan's test
// reads when the test would read it as it stands (a position, or a clean box
// that no skeleton moves), else kLoose.
uint8_t Classify(CInstance* inst, float* key) {
    if (inst->spriteIndex < 0 && inst->maskIndex < 0) {
        key[0] = key[2] = inst->x;
        key[1] = key[3] = inst->y;
    } else {
        if ((inst->instanceFlags & kInstBoxDirty) != 0 || inst->maskSkeleton != nullptr ||
            IsSkeletonSprite(inst->maskIndex >= 0 ? inst->maskIndex : inst->spriteIndex)) {
            return kLoose;
        }
        key[0] = inst->bboxLeft;
        key[1] = inst->bboxTop;
        key[2] = inst->bboxRight;
        key[3] = inst->bboxBottom;
    }
    for (int i = 0; i < 4; ++i) {
        if (!isfinite(key[i])) return kWide;
    }
    if (key[0] > key[2]) std::swap(key[0], key[2]);
    if (key[1] > key[3]) std::swap(key[1], key[3]);
    return CellCount(CellsOf(key)) > kMostCellsPerBox ? kWide : kGrid;
}

// Sorts out the instances touched since the last query: reactivatable ones
// go to the grid or the wide list when their key is known; ones that must be
// tested every time stay loose (box to be recomputed, skeleton; and live
// instances still in the deactivated list); the others are let go.
void ProcessLoose() {
    for (size_t i = 0; i < g.loose.size();) {
        CInstance* inst = g.loose[i];
        const uint32_t flags = inst->instanceFlags;
        if ((flags & kInstManaged) != 0) {
            Pull(inst);
            Push(inst, kManaged);
            continue;
        }
        if (Reactivatable(flags)) {
            float key[4];
            const uint8_t place = Classify(inst, key);
            if (place == kLoose) {
                ++i;
                continue;
            }
            Pull(inst);
            std::copy(key, key + 4, inst->region.key);
            if (place == kGrid) {
                GridInsert(inst);
            } else {
                Push(inst, kWide);
            }
            continue;
        }
        if ((flags & kInstNotLive) == 0 && (flags & kInstInDeactivatedList) != 0) {
            ++i;
            continue;
        }
        Pull(inst);
        Untrack(inst);
    }
}

uint8_t ListFlagOf(const CInstance* inst) {
    return (inst->instanceFlags & kInstInDeactivatedList) != 0 ? kDeactivatedList : kActiveList;
}

// The room moves an instance when its deactivated flag and its list differ.
bool Settled(const CInstance* inst) {
    return ((inst->instanceFlags & kInstDeactivated) != 0) == ((inst->instanceFlags & kInstInDeactivatedList) != 0);
}

bool Trusted(CInstance* inst, uint8_t list) {
    const InstanceRegionEntry& e = Entry(inst);
    return e.trusted && e.list == list;
}

// Ranks the instances appended to a list since its last walk: from the tail
// back to the first instance whose rank stands, then forwards in list order.
void RankList(CInstance* tail, uint8_t list) {
    g.walk.clear();
    for (CInstance* inst = tail; inst != nullptr && !Trusted(inst, list); inst = inst->roomPrevious) {
        g.walk.push_back(inst);
    }
    for (auto it = g.walk.rbegin(); it != g.walk.rend(); ++it) {
        InstanceRegionEntry& e = (*it)->region;
        e.list = list;
        e.rank = ++g.nextRank;
        e.trusted = Settled(*it);
    }
}

void StartOver() {
    ++g.generation;
    if (g.generation == 0) ++g.generation;
    g.loose.clear();
    g.wide.clear();
    g.managed.clear();
    g.cells.clear();
    g.counts.clear();
    g.byObject.clear();
    g.keptObjects.clear();
    g.keptSlot.clear();
    g.strays = 0;
    g.nextRank = 0;
    g.room = nullptr;
    g.seeded = false;
}

// Brings what the index keeps in step with the current room: seeded from
// its lists after a reset or a change of room, and the touched instances
// sorted out. False without a room.
bool PrepareKept() {
    if (CurrentRoom == nullptr) return false;
    if (!g.seeded || g.room != CurrentRoom) {
        StartOver();
        g.room = CurrentRoom;
        g.seeded = true;
        for (CInstance* head : {CurrentRoom->deactivatedHead, CurrentRoom->activeHead}) {
            for (CInstance* inst = head; inst != nullptr; inst = inst->roomNext) {
                if (Entry(inst).place == kNowhere) Push(inst, kLoose);
            }
        }
    }
    ProcessLoose();
    return true;
}

// The same, and the lists' new tails ranked.
bool Prepare() {
    if (!PrepareKept()) return false;
    RankList(CurrentRoom->deactivatedTail, kDeactivatedList);
    RankList(CurrentRoom->activeTail, kActiveList);
    return true;
}

bool Ranked(CInstance* inst, uint8_t list) {
    const InstanceRegionEntry& e = inst->region;
    return e.generation == g.generation && e.list == list;
}

// Whether inst sits where its rank says: in the current room's list of its
// flag, between neighbours ranked lower and higher (or at that list's ends).
bool InPlace(CInstance* inst) {
    const uint8_t list = ListFlagOf(inst);
    if (!Ranked(inst, list)) return false;
    const uint64_t rank = inst->region.rank;
    CInstance* previous = inst->roomPrevious;
    CInstance* next = inst->roomNext;
    CInstance* head = list == kDeactivatedList ? CurrentRoom->deactivatedHead : CurrentRoom->activeHead;
    CInstance* tail = list == kDeactivatedList ? CurrentRoom->deactivatedTail : CurrentRoom->activeTail;
    if (previous == nullptr ? head != inst : !Ranked(previous, list) || previous->region.rank >= rank) return false;
    if (next == nullptr ? tail != inst : !Ranked(next, list) || next->region.rank <= rank) return false;
    return true;
}

// Adds inst to the query's finds once, with its order in the whole scan.
void Take(CInstance* inst) {
    if (inst->region.stamp == g.stamp) return;
    inst->region.stamp = g.stamp;
    const uint64_t order = (uint64_t(ListFlagOf(inst) == kActiveList) << 63) | inst->region.rank;
    g.found.emplace_back(order, inst);
}

// A new stamp for a query; before the index is prepared for it, since the
// stamps of 2^32 queries ago could match again and the index then starts over.
void NextStamp() {
    if (++g.stamp == 0) {
        StartOver();
        g.stamp = 1;
    }
}

// The finds in the whole scan's order, each checked against the room's lists.
bool Deliver(std::vector<CInstance*>* out) {
    std::sort(g.found.begin(), g.found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& f : g.found) {
        if (!InPlace(f.second)) {
            // Out of step with the lists: start over and let the caller scan.
            ++g_RegionIndexFallbacks;
            StartOver();
            return false;
        }
        out->push_back(f.second);
    }
    return true;
}

}  // namespace

void RegionIndex_Touch(CInstance* inst) {
    InstanceRegionEntry& e = Entry(inst);
    switch (e.place) {
        case kLoose:
        case kManaged:
            // Its object may have changed.
            Track(inst);
            return;
        case kGrid:
            GridRemove(inst);
            break;
        case kWide:
            Pull(inst);
            break;
        default:
            // Only deactivated and managed instances matter to the index; a
            // live one that is deactivated later comes back through
            // RegionIndex_ActivationChanged.
            if ((inst->instanceFlags & (kInstDeactivated | kInstManaged)) == 0) return;
            break;
    }
    Push(inst, kLoose);
}

void RegionIndex_ActivationChanged(CInstance* inst) {
    InstanceRegionEntry& e = Entry(inst);
    e.trusted = false;
    if (e.place == kGrid || e.place == kWide) Unplace(inst);
    // A live instance activated in the deactivated list is still wanted.
    if (e.place == kNowhere) Push(inst, kLoose);
}

void RegionIndex_Joined(CInstance* inst) {
    Entry(inst).trusted = false;
    RegionIndex_Touch(inst);
}

void RegionIndex_Forget(CInstance* inst) {
    InstanceRegionEntry& e = inst->region;
    if (e.generation == g.generation) {
        Unplace(inst);
        Untrack(inst);
    }
    e = InstanceRegionEntry();
}

void RegionIndex_Reset() { StartOver(); }

bool RegionIndex_Activatable(float left, float top, float right, float bottom, std::vector<CInstance*>* out) {
    out->clear();
    if (!g_RegionIndexEnabled || isnan(left) || isnan(top) || isnan(right) || isnan(bottom)) return false;
    NextStamp();
    if (!Prepare()) return true;
    g.found.clear();
    const float region[4] = {std::min(left, right), std::min(top, bottom), std::max(left, right),
                             std::max(top, bottom)};
    const CellRange r = CellsOf(region);
    auto takeMeeting = [&](CInstance* inst) {
        const float* k = inst->region.key;
        if (k[0] <= region[2] && region[0] <= k[2] && k[1] <= region[3] && region[1] <= k[3] &&
            Reactivatable(inst->instanceFlags)) {
            Take(inst);
        }
    };
    if (CellCount(r) > int64_t(g.cells.size())) {
        for (auto& cell : g.cells) {
            for (CInstance* inst : cell.second) takeMeeting(inst);
        }
    } else {
        for (int32_t cx = r.x0; cx <= r.x1; ++cx) {
            for (int32_t cy = r.y0; cy <= r.y1; ++cy) {
                auto cell = g.cells.find(CellKey(cx, cy));
                if (cell == g.cells.end()) continue;
                for (CInstance* inst : cell->second) takeMeeting(inst);
            }
        }
    }
    for (const std::vector<CInstance*>* list : {&g.wide, &g.loose, &g.managed}) {
        for (CInstance* inst : *list) {
            if (Reactivatable(inst->instanceFlags)) Take(inst);
        }
    }
    return Deliver(out);
}

bool RegionIndex_OfObject(int32_t objectIndex, std::vector<CInstance*>* out) {
    out->clear();
    if (!g_RegionIndexEnabled || objectIndex < 0) return false;
    NextStamp();
    if (!Prepare()) return true;
    if (g.strays > 0) return false;
    // Mostly nothing of the object waits: its count says so at once.
    if (size_t(objectIndex) >= g.counts.size() || g.counts[size_t(objectIndex)] == 0) return true;
    g.found.clear();
    for (int32_t object : g.keptObjects) {
        if (object != objectIndex) {
            const CObject* record = Object_FindByIndex(object);
            if (record == nullptr || !record->IsDescendantOf(objectIndex)) continue;
        }
        for (CInstance* inst : g.byObject[size_t(object)]) {
            if (Reactivatable(inst->instanceFlags)) Take(inst);
        }
    }
    return Deliver(out);
}

bool RegionIndex_LiveInDeactivatedList(std::vector<CInstance*>* out) {
    out->clear();
    if (!g_RegionIndexEnabled) return false;
    NextStamp();
    if (!Prepare()) return true;
    g.found.clear();
    for (const std::vector<CInstance*>* list : {&g.loose, &g.managed}) {
        for (CInstance* inst : *list) {
            const uint32_t flags = inst->instanceFlags;
            if ((flags & kInstNotLive) == 0 && (flags & kInstInDeactivatedList) != 0) Take(inst);
        }
    }
    return Deliver(out);
}

