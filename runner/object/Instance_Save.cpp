// The instance save record of a saved game's room state: the instance's
// fields, alarms, path and timeline state, layer and variables as a stream
// of typed buffer values.
//
// Record: id s32, flags u32, object s32, sprite s32, image_index,
// image_speed, xscale, yscale, angle, alpha f32, blend u32, mask s32, depth
// f32, the 13 motion fields from x to vspeed f32, the box (left, right, top,
// bottom) f32, persistent s32, visible s32, 12 alarms s32, a path marker s32
// and (when 1) the path and timeline state, the layer id s32, then the
// variable count and each variable as an s32 id and a serialised value.
#include <algorithm>

#include "runner/base/HashMap.h"
#include "runner/code/Code_Save.h"
#include "runner/code/Code_Value.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_RegionIndex.h"

namespace {

// Flags a loaded instance keeps from before the load: whether it is on a
// layer, and whether it waits on the pending object-change list (both
// describe this instance, not the one that was saved).
constexpr uint32_t kKeptFlags = kInstOnLayer | kInstPendingChange;

void PutS32(ValueBuffer* b, int32_t v) { SaveField_Put(b, kBufferS32, v); }
void PutU32(ValueBuffer* b, uint32_t v) { SaveField_Put(b, kBufferU32, v); }
void PutF32(ValueBuffer* b, float v) { SaveField_Put(b, kBufferF32, v); }

using Reader = SaveFieldReader;

void SetFlag(uint32_t* flags, uint32_t bit, bool on) {
    if (on) {
        *flags |= bit;
    } else {
        *flags &= ~bit;
    }
}

}  // namespace

void CInstance::SaveToBuffer(ValueBuffer* b) {
    RefreshBoundingBox(true);
    PutS32(b, id);
    PutU32(b, instanceFlags);
    PutS32(b, objectIndex);
    PutS32(b, spriteIndex);
    for (float f : {imageIndex, imageSpeed, imageXScale, imageYScale, imageAngle, imageAlpha}) PutF32(b, f);
    PutU32(b, imageBlend);
    PutS32(b, maskIndex);
    PutF32(b, depth);
    for (float f : {x, y, xStart, yStart, xPrevious, yPrevious, direction, speed, friction, gravityDirection, gravity,
                    hSpeed, vSpeed}) {
        PutF32(b, f);
    }
    for (float f : {bboxLeft, bboxRight, bboxTop, bboxBottom}) PutF32(b, f);
    PutS32(b, (instanceFlags & kInstPersistent) != 0 ? 1 : 0);
    PutS32(b, (instanceFlags & kInstVisible) != 0 ? 1 : 0);
    for (int32_t a : alarm) PutS32(b, a);
    PutS32(b, pathState != nullptr ? 1 : 0);
    if (pathState != nullptr) {
        const InstancePathState& p = *pathState;
        PutS32(b, p.pathIndex);
        PutF32(b, p.pathPosition);
        PutF32(b, p.pathPositionPrevious);
        PutF32(b, p.pathSpeed);
        PutF32(b, p.pathScale);
        PutF32(b, p.pathOrientation);
        PutS32(b, p.pathEndAction);
        PutF32(b, p.pathStartX);
        PutF32(b, p.pathStartY);
        PutS32(b, p.timelineIndex);
        PutF32(b, p.timelinePositionPrevious);
        PutF32(b, p.timelinePosition);
        PutF32(b, p.timelineSpeed);
    }
    PutS32(b, layerId);
    if (varMap == nullptr) {
        PutS32(b, 0);
        return;
    }
    PutS32(b, varMap->count);
    for (int32_t i = 0; i < varMap->capacity; ++i) {
        if (!varMap->IsUsed(i)) continue;
        PutS32(b, varMap->entries[i].key);
        Value_WriteToBuffer(varMap->entries[i].value, b);
    }
}

bool CInstance::LoadFromBuffer(CInstance* inst, ValueBuffer* b, bool link) {
    Reader r{b};
    inst->id = r.S32();
    const uint32_t flags = r.U32();
    // Instances that are gone or about to go are never saved: a record that
    // says so is damaged, and an instance taken from it would be freed by
    // the collector while its room still lists it.
    if ((flags & (kInstDestroyed | kInstDestroyPending)) != 0) return false;
    inst->instanceFlags = (flags & ~kKeptFlags) | (inst->instanceFlags & kKeptFlags);
    g_PendingActivations.NoteChange();
    // The rest of the record is written in place: the region index tests the
    // instance until it sees it again.
    RegionIndex_ActivationChanged(inst);
    const int32_t object = r.S32();
    if (!r.ok) return false;
    inst->SetObject(object, link && (flags & kInstDeactivated) == 0);
    inst->frameCountSeen = -1;

    inst->spriteIndex = r.S32();
    for (float* f : {&inst->imageIndex, &inst->imageSpeed, &inst->imageXScale, &inst->imageYScale, &inst->imageAngle,
                     &inst->imageAlpha}) {
        *f = r.F32();
    }
    inst->imageBlend = r.U32();
    inst->maskIndex = r.S32();
    inst->depth = r.F32();
    for (float* f : {&inst->x, &inst->y, &inst->xStart, &inst->yStart, &inst->xPrevious, &inst->yPrevious,
                     &inst->direction, &inst->speed, &inst->friction, &inst->gravityDirection, &inst->gravity,
                     &inst->hSpeed, &inst->vSpeed}) {
        *f = r.F32();
    }
    for (float* f : {&inst->bboxLeft, &inst->bboxRight, &inst->bboxTop, &inst->bboxBottom}) *f = r.F32();
    SetFlag(&inst->instanceFlags, kInstPersistent, r.S32() != 0);
    SetFlag(&inst->instanceFlags, kInstVisible, r.S32() != 0);
    for (int32_t& a : inst->alarm) a = r.S32();

    if (r.S32() != 0) {
        InstancePathState* p = inst->Path();
        p->pathIndex = r.S32();
        p->pathPosition = std::clamp(r.F32(), 0.0f, 1.0f);
        p->pathPositionPrevious = std::clamp(r.F32(), 0.0f, 1.0f);
        p->pathSpeed = r.F32();
        p->pathScale = r.F32();
        p->pathOrientation = r.F32();
        p->pathEndAction = r.S32();
        p->pathStartX = r.F32();
        p->pathStartY = r.F32();
        p->timelineIndex = r.S32();
        p->timelinePositionPrevious = r.F32();
        p->timelinePosition = r.F32();
        p->timelineSpeed = r.F32();
    }
    inst->layerId = r.S32();
    const int32_t count = r.S32();
    if (!r.ok || count < 0) return false;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t varId = r.S32();
        if (!r.ok || varId < 0) return false;
        RValue* cell = inst->GetOrCreateVarSlot(varId);
        if (cell == nullptr || !Value_ReadFromBuffer(cell, b)) return false;
    }
    inst->MarkMoved();
    return true;
}
