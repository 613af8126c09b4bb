// Copying a whole instance into another (instance_copy, persistent instances,
// room building).
#include "runner/object/Instance_Copy.h"

#include <algorithm>

#include "runner/base/HashMap.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_RegionIndex.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"
#include "runner/sequence/Skeleton.h"

namespace {

// The flags that say the instance waits on the pending object-change list
// and sits in a spatial tree: they describe the instance itself, never its
// source, so a copy keeps its own (a copy claiming a place on the list would
// never have its next object change applied; one claiming a tree entry would
// be kept out of the tree, and taking it out would miss).
constexpr uint32_t kMembershipFlags = kInstPendingChange | kInstInTree;

constexpr int32_t kPreCreateEvent = 14;
constexpr int32_t kCreateEvent = 0;

}  // namespace

void ZBObjectBase_CopyVarMap(ZBObjectBase* target, ZBObjectBase* source, bool merge) {
    VarHashMap* map = source != nullptr ? source->varMap : nullptr;
    if (target == nullptr || map == nullptr) return;
    if (!merge) {
        // The variables go, not what the target is: releasing them also
        // drops the prototype (an instance's "[[Instance]]"), which reads
        // that find nothing of the target's own fall back on.
        ZBObjectBase* prototype = target->prototype;
        target->ReleaseVars(false, nullptr);
        target->prototype = prototype;
    }
    for (int32_t i = 0; i < map->capacity; ++i) {
        if (!map->IsUsed(i)) continue;
        const RValue* cell = map->entries[i].value;
        target->AddValueAtId(map->entries[i].key, cell, cell->flags);
    }
}

void CInstance::CopyFrom(CInstance* source, bool link) {
    if (objectRecord != nullptr) objectRecord->RemoveInstance(this);
    objectRecord = nullptr;
    frameCountSeen = -1;
    id = source->id;

    spriteIndex = source->spriteIndex;
    Instance_CopySkeleton(this, source);
    sequenceHead = source->sequenceHead;
    sequenceHeadPrevious = source->sequenceHeadPrevious;
    sequenceHeadDirection = source->sequenceHeadDirection;
    imageIndex = source->imageIndex;
    framesWrapped = source->framesWrapped;
    imageSpeed = source->imageSpeed;
    imageXScale = source->imageXScale;
    imageYScale = source->imageYScale;
    imageAngle = source->imageAngle;
    imageAlpha = source->imageAlpha;
    imageBlend = source->imageBlend;
    maskIndex = source->maskIndex;
    depth = source->depth;
    x = source->x;
    y = source->y;
    xStart = source->xStart;
    yStart = source->yStart;
    xPrevious = source->xPrevious;
    yPrevious = source->yPrevious;
    direction = source->direction;
    speed = source->speed;
    friction = source->friction;
    gravityDirection = source->gravityDirection;
    gravity = source->gravity;
    hSpeed = source->hSpeed;
    vSpeed = source->vSpeed;

    bboxLeft = source->bboxLeft;
    bboxTop = source->bboxTop;
    bboxRight = source->bboxRight;
    bboxBottom = source->bboxBottom;
    const bool boxDirty = (source->instanceFlags & kInstBoxDirty) != 0;

    // The object and the list flags come from the source.
    g_PendingActivations.NoteChange();
    objectIndex = source->objectIndex;
    objectRecord = source->objectRecord;
    if (link && objectRecord != nullptr) objectRecord->AddInstance(this);

    std::copy(source->alarm, source->alarm + kInstanceAlarmCount, alarm);

    ZBObjectBase_CopyVarMap(this, source, false);

    instanceFlags = (source->instanceFlags & ~kMembershipFlags) | (instanceFlags & kMembershipFlags);
    // A dirty box is recomputed where the copy stands; a clean one is the
    // source's and holds for the copy too. The copy was marked moved when it
    // was made (its object was set then), which puts it in its spatial tree
    // and on the collision-check list at the next pass either way.
    if (boxDirty) {
        instanceFlags |= kInstBoxDirty;
        MarkMoved();
    } else {
        instanceFlags &= ~kInstBoxDirty;
    }
    RegionIndex_ActivationChanged(this);

    if (source->pathState != nullptr) {
        const InstancePathState& from = *source->pathState;
        InstancePathState* to = Path();
        to->pathIndex = from.pathIndex;
        to->pathPosition = std::clamp(from.pathPosition, 0.0f, 1.0f);
        to->pathSpeed = from.pathSpeed;
        to->pathScale = from.pathScale;
        to->pathOrientation = from.pathOrientation;
        to->pathEndAction = from.pathEndAction;
        to->pathPositionPrevious = std::clamp(from.pathPositionPrevious, 0.0f, 1.0f);
        to->timelineIndex = from.timelineIndex;
        to->timelinePositionPrevious = from.timelinePositionPrevious;
        to->timelinePosition = from.timelinePosition;
        to->timelineSpeed = from.timelineSpeed;
    }

    creationCode = source->creationCode;
    preCreationCode = source->preCreationCode;
    layerId = source->layerId;
}

CInstance* Instance_Copy(CInstance* source, bool runEvents) {
    if (CurrentRoom == nullptr || source == nullptr) return nullptr;
    const int32_t newId = ++Instance_LastId;
    CInstance* copy = new CInstance(source->x, source->y, newId, source->objectIndex, false);
    copy->CopyFrom(source, true);
    copy->id = newId;
    copy->instanceFlags &= ~kInstOnLayer;
    CurrentRoom->AddInstance(copy);
    if (runEvents) {
        copy->PerformEvent(copy, copy->objectIndex, kPreCreateEvent, 0, false);
        copy->instanceFlags |= kInstCleanupAllowed;
        copy->PerformEvent(copy, copy->objectIndex, kCreateEvent, 0, false);
    }
    return copy;
}

namespace {

void F_InstanceCopy(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    Value_InitReal(result, -1);
    if (CurrentRoom == nullptr) return;
    CInstance* source = Instance_From(self);
    if (source == nullptr) {
        Error_ReportRuntime("instance_copy : source is not an instance");
        return;
    }
    CInstance* copy = Instance_Copy(source, Arg_GetBool(args, 0));
    if (copy != nullptr) Value_InitRefTyped(result, REF_INSTANCE, copy->id);
}

}  // namespace

void InstanceCopy_RegisterBuiltins() { Builtin_Register("instance_copy", F_InstanceCopy, 1); }
