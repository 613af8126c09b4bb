#include "runner/object/Instance.h"

#include <math.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "runner/base/HashMap.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/object/Collision.h"
#include "runner/object/Instance_RegionIndex.h"
#include "runner/object/Object_Class.h"
#include "runner/physics/Physics.h"
#include "runner/room/Room.h"
#include "runner/sprite/Sprite.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/Skeleton.h"

int32_t Instance_LastId = 100000;
int64_t g_EventPassCounter = 0;
PendingActivationList g_PendingActivations;
std::vector<CInstance*> g_PendingObjectChanges;
std::vector<CInstance*> g_DepthChanges;
bool g_RoomListsNeedWalk = false;
uint64_t g_RoomListOrder = 0;

namespace {

// Speeds and directions within this of a whole number are snapped to it, so
// axis-aligned motion stays exact.
constexpr double kSnapDistance = 0.0001;
constexpr double kDegreesPerRadian = 180.0 / 3.1415927;
constexpr double kRadiansPerDegree = 3.1415927 / 180.0;

double Snap(double v) {
    const double r = nearbyint(v);
    return fabs(v - r) < kSnapDistance ? r : v;
}

ZBObjectBase* g_instancePrototype = nullptr;

void AddUnique(std::vector<CInstance*>* list, CInstance* inst) {
    if (std::find(list->begin(), list->end(), inst) == list->end()) list->push_back(inst);
}

constexpr int32_t kPendingSlotUnknown = -2;

// Puts inst on the pending activation list unless it is there already. The
// slot it was put in tells without a walk of the list, which grows to
// thousands in a step that switches whole families off and on; only an
// instance that other code may have put on the list is looked for: after
// SetDeactivatedFlag (the layer built-ins add such instances themselves), or
// a managed one (a rollback restore adds those).
void AddPendingActivation(CInstance* inst) {
    PendingActivationList& list = g_PendingActivations;
    int32_t& slot = inst->pendingActivationSlot;
    if (slot == kPendingSlotUnknown || (inst->instanceFlags & kInstManaged) != 0) {
        auto found = std::find(list.begin(), list.end(), inst);
        if (found != list.end()) {
            slot = int32_t(found - list.begin());
            return;
        }
    } else if (slot >= 0 && size_t(slot) < list.size() && list[size_t(slot)] == inst) {
        return;
    }
    slot = int32_t(list.size());
    list.push_back(inst);
}

// Speed and direction from hspeed and vspeed.
void ComputeSpeedAndDirection(CInstance* inst) {
    if (inst->hSpeed == 0.0f) {
        if (inst->vSpeed > 0.0f) {
            inst->direction = 270.0f;
        } else if (inst->vSpeed < 0.0f) {
            inst->direction = 90.0f;
        }
    } else {
        const double a = atan2(inst->vSpeed, inst->hSpeed) * kDegreesPerRadian;
        const double d = a <= 0.0 ? -a : 360.0 - a;
        inst->direction = static_cast<float>(fmod(Snap(d), 360.0));
    }
    const double h = inst->hSpeed;
    const double v = inst->vSpeed;
    inst->speed = static_cast<float>(Snap(sqrt(h * h + v * v)));
    inst->instanceFlags |= kInstBoxDirty;
    inst->MarkMoved();
}

// hspeed and vspeed from speed and direction.
void ComputeHAndV(CInstance* inst) {
    const double r = inst->direction * kRadiansPerDegree;
    inst->hSpeed = static_cast<float>(Snap(cos(r) * inst->speed));
    inst->vSpeed = static_cast<float>(Snap(-sin(r) * inst->speed));
    inst->instanceFlags |= kInstBoxDirty;
    inst->MarkMoved();
}

void SetFlag(uint32_t* flags, uint32_t bit, bool on) {
    if (on) {
        *flags |= bit;
    } else {
        *flags &= ~bit;
    }
}

}  // namespace

ZBObjectBase* Instance_GetPrototype() {
    if (g_instancePrototype == nullptr) {
        g_instancePrototype = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        Struct_SetupPlain(g_instancePrototype);
        g_instancePrototype->className = "[[Instance]]";
        ObjectContainer_Add(g_instancePrototype);
    }
    return g_instancePrototype;
}

void Instance_ForgetPrototype() { g_instancePrototype = nullptr; }

// ---- construction ----

CInstance::CInstance(float x_, float y_, int32_t id_, int32_t objectIndex_, bool link)
    : ZBObjectBase(0, VALUE_UNSET), passStamp(g_EventPassCounter), id(id_) {
    for (int32_t& a : alarm) a = -1;
    SetObject(objectIndex_, link);
    x = x_;
    y = y_;
    xStart = xPrevious = x_;
    yStart = yPrevious = y_;
    GC_RegisterObject(this);
    kind = OBJECT_KIND_INSTANCE;
    flags |= kObjectFlagExtensible;
    prototype = Instance_GetPrototype();
}

CInstance::~CInstance() {
    // An instance its owner deletes (a room's end, a throw-away instance) is
    // on the main thread and releases here; one the collector freed did in
    // slot 8, and this may be the collector's thread.
    if (!m_sharedStateReleased) ReleaseSharedState();
    delete pathState;
    pathState = nullptr;
}

void CInstance::ReleaseSharedState() {
    Instance_RemoveFromPendingLists(this);
    Physics_FreeInstanceBody(this);
    RemoveFromCollisionTree();
    RegionIndex_Forget(this);
    // While an object change is pending the instance still sits in the lists
    // of its previous object.
    if (previousObject != nullptr) previousObject->RemoveInstance(this);
    if (objectRecord != nullptr) objectRecord->RemoveInstance(this);
    previousObject = nullptr;
    objectRecord = nullptr;
    Instance_FreeSkeleton(this);
    Instance_FreeMaskSkeleton(this);
    // Once more after the skeletons went, so that no tree keeps the instance.
    RemoveFromCollisionTree();
    m_sharedStateReleased = true;
}

bool CInstance::Mark() {
    if (!ZBObjectBase::Mark()) return false;
    GC_QueueMark(sequenceInstance, false);
    return true;
}

void CInstance::ClearWeakRefs() {
    ReleaseSharedState();
    ZBObjectBase::ClearWeakRefs();
}

void CInstance::Free(bool keepSmallMap) {
    ClearWeakRefs();
    ReleaseVars(keepSmallMap, nullptr);
    delete this;
}

void CInstance::FreeToList(bool keepSmallMap, DecrefList* list) {
    ReleaseVars(keepSmallMap, list);
    delete this;
}

void CInstance::SetObject(int32_t objectIndex_, bool link) {
    if (objectRecord != nullptr) objectRecord->RemoveInstance(this);
    objectIndex = objectIndex_ == -1 ? 0 : objectIndex_;
    objectRecord = Object_FindByIndex(objectIndex_);
    if (objectRecord == nullptr) return;
    if (link) objectRecord->AddInstance(this);
    maskIndex = objectRecord->maskIndex;
    depth = static_cast<float>(objectRecord->depth);
    if ((objectRecord->flags & kObjectSolid) != 0) {
        instanceFlags |= kInstSolid | kInstBoxDirty;
        MarkMoved();
    } else {
        ClearSolid();
    }
    SetFlag(&instanceFlags, kInstVisible, (objectRecord->flags & kObjectVisible) != 0);
    SetFlag(&instanceFlags, kInstPersistent, (objectRecord->flags & kObjectPersistent) != 0);
    SetSpriteIndex(objectRecord->spriteIndex);
    SetFlag(&instanceFlags, kInstManaged, (objectRecord->flags & kObjectManaged) != 0);
    instanceFlags |= kInstBoxDirty;
    MarkMoved();
}

void CInstance::SetObjectIndex(int32_t objectIndex_) {
    if ((instanceFlags & kInstPendingChange) == 0) {
        AddUnique(&g_PendingObjectChanges, this);
        instanceFlags |= kInstPendingChange;
    }
    if (previousObject == nullptr) previousObject = objectRecord;
    if (objectIndex != objectIndex_) g_PendingActivations.NoteChange();
    objectIndex = objectIndex_;
    objectRecord = Object_FindByIndex(objectIndex_);
    if (objectRecord == nullptr) return;
    maskIndex = objectRecord->maskIndex;
    if ((objectRecord->flags & kObjectSolid) != 0) {
        instanceFlags |= kInstSolid | kInstBoxDirty;
        MarkMoved();
    } else {
        ClearSolid();
    }
    SetFlag(&instanceFlags, kInstVisible, (objectRecord->flags & kObjectVisible) != 0);
    SetFlag(&instanceFlags, kInstPersistent, (objectRecord->flags & kObjectPersistent) != 0);
    SetSpriteIndex(objectRecord->spriteIndex);
    instanceFlags |= kInstBoxDirty;
    MarkMoved();
    // The body of the old object goes; the new object may make its own.
    Physics_RebuildInstanceBody(this, CurrentRoom);
}

void CInstance::ApplyObjectChange() {
    if (previousObject != nullptr) previousObject->RemoveInstance(this);
    previousObject = nullptr;
    if (objectRecord != nullptr) objectRecord->AddInstance(this);
    instanceFlags &= ~kInstPendingChange;
}

void Instance_ProcessPendingObjectChanges() {
    // Taken out first: nothing the moves do can add to the list, but the list
    // must be empty once every instance has moved.
    std::vector<CInstance*> pending;
    pending.swap(g_PendingObjectChanges);
    for (CInstance* inst : pending) inst->ApplyObjectChange();
}

void CInstance::ClearSolid() {
    instanceFlags &= ~kInstSolid;
    // The trees are rebuilt without running any setter, so no rebuild can be
    // under way here.
    if (objectRecord == nullptr || g_AllObjectsSpatial) return;
    if ((objectRecord->flags & (kObjectInCollisionEvent | kObjectSpatial)) == 0) RemoveFromCollisionTree();
}

// ---- motion ----

void CInstance::SetHSpeed(float value) {
    if (value == hSpeed) return;
    hSpeed = value;
    ComputeSpeedAndDirection(this);
}

void CInstance::SetVSpeed(float value) {
    if (value == vSpeed) return;
    vSpeed = value;
    ComputeSpeedAndDirection(this);
}

void CInstance::SetSpeed(float value) {
    if (value == speed) return;
    speed = value;
    ComputeHAndV(this);
}

void CInstance::SetDirection(float value) {
    float d = fmodf(value, 360.0f);
    if (d < 0.0f) d += 360.0f;
    direction = d;
    ComputeHAndV(this);
}

void CInstance::AddMotion(float dir, float spd) {
    const double r = dir * kRadiansPerDegree;
    hSpeed += static_cast<float>(cos(r) * spd);
    vSpeed -= static_cast<float>(sin(r) * spd);
    ComputeSpeedAndDirection(this);
}

void CInstance::ApplyFrictionAndGravity() {
    if (friction != 0.0f) {
        const float n = speed > 0.0f ? speed - friction : speed + friction;
        if ((speed > 0.0f && n < 0.0f) || (speed < 0.0f && n > 0.0f)) {
            speed = 0.0f;
            ComputeHAndV(this);
        } else if (speed != 0.0f && n != speed) {
            speed = n;
            ComputeHAndV(this);
        }
    }
    if (gravity != 0.0f) {
        const double r = gravityDirection * kRadiansPerDegree;
        hSpeed += static_cast<float>(cos(r) * gravity);
        vSpeed -= static_cast<float>(sin(r) * gravity);
        ComputeSpeedAndDirection(this);
    }
}

void CInstance::SetPosition(float nx, float ny) {
    if (skeleton == nullptr && nx == x && ny == y) return;
    instanceFlags |= kInstBoxDirty;
    x = nx;
    y = ny;
    MarkMoved();
}

// ---- drawing ----

void CInstance::SetImageAngle(float value) {
    if (value == imageAngle) return;
    if (isnan(value)) Error_ReportRuntime("Attempting to set image angle to NaN");
    imageAngle = value;
    UpdatePlainDrawFlag();
    instanceFlags |= kInstBoxDirty;
    MarkMoved();
}

void CInstance::SetImageXScale(float value) {
    if (value == imageXScale) return;
    imageXScale = value;
    UpdatePlainDrawFlag();
    instanceFlags |= kInstBoxDirty;
    MarkMoved();
}

void CInstance::SetImageYScale(float value) {
    if (value == imageYScale) return;
    imageYScale = value;
    UpdatePlainDrawFlag();
    instanceFlags |= kInstBoxDirty;
    MarkMoved();
}

void CInstance::UpdatePlainDrawFlag() {
    const bool plain = imageXScale == 1.0f && imageYScale == 1.0f && imageAngle == 0.0f && imageBlend == 0xFFFFFF &&
                       imageAlpha == 1.0f;
    SetFlag(&instanceFlags, kInstPlainDraw, plain);
}

void CInstance::SetSpriteIndex(int32_t sprite) {
    if (sprite == spriteIndex) return;
    frameCountSeen = -1;
    spriteIndex = sprite;
    Instance_FreeSkeleton(this);
    // The frame is kept while the new sprite has it; otherwise the animation
    // starts over (at its first key when the sprite plays a sequence).
    CSprite* s = Sprite_Get(sprite);
    const int32_t frames = s != nullptr ? s->frameCount : 0;
    if (s != nullptr) Instance_GetSkeleton(this);
    if (static_cast<int32_t>(imageIndex) >= frames) {
        float firstKey = 0;
        if (s != nullptr && Sequence_SpriteFirstKey(s, &firstKey)) sequenceHead = firstKey;
        imageIndex = 0;
    }
    instanceFlags |= kInstBoxDirty;
    framesWrapped = 0;
    MarkMoved();
}

void CInstance::SetMaskIndex(int32_t mask) {
    if (mask == maskIndex) return;
    instanceFlags |= kInstBoxDirty;
    maskIndex = mask;
    MarkMoved();
}

float CInstance::GetImageIndex() const {
    if (skeleton == nullptr) return imageIndex;
    CSprite* sprite = Sprite_Get(spriteIndex);
    if (sprite == nullptr) return imageIndex;
    // A skeleton's animation may change its frame count: the frame keeps its
    // place in the animation.
    auto* self = const_cast<CInstance*>(this);
    CSkeletonInstance* s = static_cast<CSkeletonInstance*>(skeleton);
    const float n = sprite->kind == kSpriteKindSkeleton ? s->GetAnimationFrameCount(sprite, 0) : float(sprite->frameCount);
    if (n > 0) {
        if (frameCountSeen > 0 && frameCountSeen != n) {
            self->imageIndex *= n / frameCountSeen;
            s->frame *= n / frameCountSeen;
        }
        self->frameCountSeen = n;
    }
    return imageIndex;
}

int32_t CInstance::GetImageNumber() const {
    CSprite* sprite = Sprite_Get(spriteIndex);
    if (sprite == nullptr) return 0;
    if (sprite->kind == kSpriteKindSkeleton) {
        // A skeleton's frames are those of its current animation.
        const CSkeletonInstance* s = Instance_GetSkeleton(const_cast<CInstance*>(this));
        return s != nullptr ? int32_t(s->GetAnimationFrameCount(sprite, 0)) : 0;
    }
    return sprite->frameCount;
}

// ---- alarms ----

int32_t CInstance::GetAlarm(int32_t index) const {
    if (index < 0 || index >= kInstanceAlarmCount) return -1;
    return alarm[index];
}

void CInstance::SetAlarm(int32_t index, int32_t value) {
    if (index < 0 || index >= kInstanceAlarmCount) return;
    alarm[index] = value;
}

// ---- activation ----

void CInstance::Deactivate() {
    if ((instanceFlags & kInstInDeactivatedList) == 0) AddPendingActivation(this);
    const uint32_t before = instanceFlags;
    instanceFlags |= kInstDeactivated;
    if (instanceFlags != before) ActivationChanged();
}

void CInstance::Activate() {
    if ((instanceFlags & kInstInDeactivatedList) != 0) AddPendingActivation(this);
    if ((instanceFlags & kInstDeactivated) != 0) MarkMoved();
    const uint32_t before = instanceFlags;
    instanceFlags &= ~kInstDeactivated;
    if (instanceFlags != before) ActivationChanged();
}

void CInstance::SetDeactivatedFlag(bool on) {
    pendingActivationSlot = kPendingSlotUnknown;
    g_RoomListsNeedWalk = true;
    if (!on && (instanceFlags & kInstDeactivated) != 0) MarkMoved();
    const uint32_t before = instanceFlags;
    SetFlag(&instanceFlags, kInstDeactivated, on);
    if (instanceFlags != before) ActivationChanged();
}

void CInstance::ActivationChanged() {
    RegionIndex_ActivationChanged(this);
}

void CInstance::Unlink() {
    RegionIndex_Forget(this);
    RemoveFromCollisionTree();
    Instance_RemoveFromPendingLists(this);
    // While an object change is pending the instance still sits in the lists
    // of its previous object.
    if (previousObject != nullptr) previousObject->RemoveInstance(this);
    if (objectRecord != nullptr) objectRecord->RemoveInstance(this);
    previousObject = nullptr;
    objectRecord = nullptr;
}

InstancePathState* CInstance::Path() {
    if (pathState == nullptr) pathState = new InstancePathState();
    return pathState;
}

void Instance_RemoveFromPendingLists(CInstance* inst) {
    for (std::vector<CInstance*>* list : {&g_PendingObjectChanges, &g_DepthChanges}) {
        list->erase(std::remove(list->begin(), list->end(), inst), list->end());
    }
    // The instances behind the one removed moved up.
    if (g_PendingActivations.Remove(inst)) {
        for (size_t i = 0; i < g_PendingActivations.size(); ++i) {
            g_PendingActivations[i]->pendingActivationSlot = int32_t(i);
        }
    }
}

bool Instance_IsA(const CInstance* inst, int32_t objectIndex) {
    return inst->objectIndex == objectIndex ||
           (inst->objectRecord != nullptr && inst->objectRecord->IsDescendantOf(objectIndex));
}

namespace {

// Whether inst lies on the room's deactivated list and is of objectIndex.
bool DeactivatedOf(const CInstance* inst, int32_t objectIndex) {
    return (inst->instanceFlags & kInstInDeactivatedList) != 0 && Instance_IsA(inst, objectIndex);
}

}  // namespace

bool PendingActivationList::Remove(CInstance* inst) {
    const size_t before = m_items.size();
    m_items.erase(std::remove(m_items.begin(), m_items.end(), inst), m_items.end());
    if (m_items.size() == before) return false;
    ++m_epoch;
    return true;
}

void PendingActivationList::CatchUp() {
    if (m_indexEpoch != m_epoch || m_indexed > m_items.size()) {
        for (size_t s = 0; s < m_slots; ++s) {
            m_slotOf[size_t(m_entries[s].object + 1)] = 0;
            m_entries[s].positions.clear();
        }
        m_slots = 0;
        m_indexed = 0;
        m_indexEpoch = m_epoch;
    }
    for (; m_indexed < m_items.size(); ++m_indexed) {
        const CInstance* inst = m_items[m_indexed];
        if ((inst->instanceFlags & kInstInDeactivatedList) == 0) continue;
        const int32_t object = inst->objectRecord != nullptr ? inst->objectIndex : -1;
        const size_t key = size_t(object + 1);
        if (key >= m_slotOf.size()) m_slotOf.resize(key + 1, 0);
        if (m_slotOf[key] == 0) {
            if (m_slots == m_entries.size()) m_entries.emplace_back();
            ObjectEntries& entries = m_entries[m_slots++];
            entries.object = object;
            entries.record = inst->objectRecord;
            m_slotOf[key] = uint32_t(m_slots);
        }
        m_entries[m_slotOf[key] - 1].positions.push_back(uint32_t(m_indexed));
    }
}

const PendingActivationList::Lookup& PendingActivationList::LookUp(int32_t objectIndex) {
    if (size_t(objectIndex) >= m_lookups.size()) m_lookups.resize(size_t(objectIndex) + 1);
    Lookup& lookup = m_lookups[size_t(objectIndex)];
    if (lookup.epoch != m_indexEpoch || lookup.tested > m_slots) {
        lookup.epoch = m_indexEpoch;
        lookup.tested = 0;
        lookup.slots.clear();
    }
    for (; lookup.tested < m_slots; ++lookup.tested) {
        const ObjectEntries& entries = m_entries[lookup.tested];
        // Entries without an object record are tested one by one.
        if (entries.object < 0 || entries.object == objectIndex || entries.record->IsDescendantOf(objectIndex)) {
            lookup.slots.push_back(uint32_t(lookup.tested));
        }
    }
    return lookup;
}

void PendingActivationList::ForEachDeactivatedOf(int32_t objectIndex, bool (*fn)(ZBObjectBase*, void*),
                                                 void* user) {
    if (m_items.empty() || objectIndex < 0) return;
    const uint64_t epoch = m_epoch;
    // Entries from here on are walked one by one: all of them for a number
    // that names no object (the index keeps nothing for it), else those fn
    // appended, which a walk of the list by number would reach too.
    size_t end = 0;
    if (Object_FindByIndex(objectIndex) != nullptr) {
        CatchUp();
        end = m_indexed;
        // The entries of the object's slots, merged into list order. The
        // slots are copied: fn may look up objects itself.
        const Lookup& lookup = LookUp(objectIndex);
        constexpr size_t kFew = 8;
        uint32_t fewSlots[kFew], fewNext[kFew];
        std::vector<uint32_t> manySlots, manyNext;
        const size_t count = lookup.slots.size();
        uint32_t* slots = fewSlots;
        uint32_t* next = fewNext;
        if (count > kFew) {
            manySlots.assign(lookup.slots.begin(), lookup.slots.end());
            manyNext.assign(count, 0);
            slots = manySlots.data();
            next = manyNext.data();
        } else {
            for (size_t s = 0; s < count; ++s) {
                slots[s] = lookup.slots[s];
                next[s] = 0;
            }
        }
        for (;;) {
            // A change other than an append ends the walk (no caller makes one).
            if (m_epoch != epoch) return;
            size_t best = count;
            uint32_t bestPosition = 0;
            for (size_t s = 0; s < count; ++s) {
                const std::vector<uint32_t>& positions = m_entries[slots[s]].positions;
                if (next[s] < positions.size() && positions[next[s]] < end &&
                    (best == count || positions[next[s]] < bestPosition)) {
                    best = s;
                    bestPosition = positions[next[s]];
                }
            }
            if (best == count) break;
            ++next[best];
            CInstance* inst = m_items[bestPosition];
            if (DeactivatedOf(inst, objectIndex) && !fn(inst, user)) return;
        }
    }
    for (size_t i = end; i < m_items.size() && m_epoch == epoch; ++i) {
        CInstance* inst = m_items[i];
        if (DeactivatedOf(inst, objectIndex) && !fn(inst, user)) return;
    }
}

// ---- the instance-id map ----

namespace {

// Id -> instance, for the first instance entered under each id.
class InstanceIdMap : public CHashMap<int32_t, CInstance*, IntHashPolicy> {
public:
    InstanceIdMap() { Create(kFirstCapacity); }
    // Room for a few hundred instances before the first growth.
    static constexpr int32_t kFirstCapacity = 512;
};

InstanceIdMap* g_idMap = nullptr;
// Further instances entered under an id the map already holds (a placed
// instance whose stored id another instance carries), in the order they
// came: every one stays in the map, and when the first leaves the next one
// answers for the id.
std::unordered_map<int32_t, std::vector<CInstance*>>* g_idMapLater = nullptr;

InstanceIdMap* IdMap() {
    if (g_idMap == nullptr) g_idMap = new InstanceIdMap();
    return g_idMap;
}

}  // namespace

CInstance* Instance_FindById(int32_t id) {
    if (id < 0 || g_idMap == nullptr) return nullptr;
    CInstance** found = g_idMap->FindValue(id);
    return found != nullptr ? *found : nullptr;
}

namespace {

void EnterInIdMap(CInstance* inst) {
    CInstance** found = IdMap()->FindValue(inst->id);
    if (found == nullptr) {
        g_idMap->Insert(inst->id, inst);
        return;
    }
    // An instance entered again (a persistent room coming back) stays one entry.
    if (*found == inst) return;
    if (g_idMapLater == nullptr) g_idMapLater = new std::unordered_map<int32_t, std::vector<CInstance*>>();
    std::vector<CInstance*>& later = (*g_idMapLater)[inst->id];
    if (std::find(later.begin(), later.end(), inst) == later.end()) later.push_back(inst);
}

}  // namespace

void InstanceMap_Insert(CInstance* inst) {
    EnterInIdMap(inst);
    RegionIndex_Joined(inst);
}

void InstanceMap_Remove(CInstance* inst) {
    // Leaving the map is leaving the room's lists.
    RegionIndex_Forget(inst);
    if (g_idMap == nullptr) return;
    CInstance** found = g_idMap->FindValue(inst->id);
    if (found == nullptr) return;
    std::vector<CInstance*>* later = nullptr;
    if (g_idMapLater != nullptr) {
        auto it = g_idMapLater->find(inst->id);
        if (it != g_idMapLater->end()) later = &it->second;
    }
    if (*found == inst) {
        if (later == nullptr) {
            g_idMap->Remove(inst->id);
            return;
        }
        // The next instance of that id takes the entry.
        *found = later->front();
        later->erase(later->begin());
    } else if (later != nullptr) {
        later->erase(std::remove(later->begin(), later->end(), inst), later->end());
    } else {
        return;
    }
    if (later->empty()) g_idMapLater->erase(inst->id);
}

void InstanceMap_Clear() {
    RegionIndex_Reset();
    delete g_idMap;
    g_idMap = nullptr;
    delete g_idMapLater;
    g_idMapLater = nullptr;
}

