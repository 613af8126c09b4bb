// The place query by a plain scan of every instance of the target, for the
// tests and the benchmark to hold the tree search against: the asker stands
// at (x, y) for the test and is put back with its own box afterwards.
#pragma once

#include <stdint.h>

#include <vector>

#include "runner/object/Collision.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Iterator.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"

namespace placescan {

// The first live instance of target (other than the asker, in the asker's
// tree category) that the asker placed at (x, y) collides with; with hits,
// every one of them is appended and null is returned.
inline CInstance* PlaceScan(CInstance* asker, float x, float y, int32_t target, std::vector<CInstance*>* hits) {
    Collision_FlushDirtyBoxes();
    asker->RefreshBoundingBox(true);
    const float oldX = asker->x, oldY = asker->y;
    const float box[4] = {asker->bboxLeft, asker->bboxTop, asker->bboxRight, asker->bboxBottom};
    const uint32_t boxFlags = asker->instanceFlags & (kInstBoxDirty | kInstPrecise);
    asker->x = x;
    asker->y = y;
    asker->ComputeBoundingBox(false);

    std::vector<CInstance*> candidates;
    if (target == kTargetAll) {
        for (CInstance* inst = CurrentRoom != nullptr ? CurrentRoom->activeHead : nullptr; inst != nullptr;
             inst = inst->roomNext) {
            candidates.push_back(inst);
        }
    } else if (target >= kFirstInstanceIdTarget) {
        if (CInstance* inst = Instance_FindById(target)) candidates.push_back(inst);
    } else if (CObject* object = Object_FindByIndex(target)) {
        for (SLinkedListNode* node = object->instancesRecursive.head; node != nullptr; node = node->next) {
            candidates.push_back(node->instance);
        }
    }
    CInstance* found = nullptr;
    const int32_t category = Collision_TreeIndex(asker);
    for (CInstance* inst : candidates) {
        if (!inst->IsLive() || inst == asker || Collision_TreeIndex(inst) != category) continue;
        if (!asker->CollideInstance(inst, true)) continue;
        if (hits == nullptr) {
            found = inst;
            break;
        }
        hits->push_back(inst);
    }

    asker->x = oldX;
    asker->y = oldY;
    asker->bboxLeft = box[0];
    asker->bboxTop = box[1];
    asker->bboxRight = box[2];
    asker->bboxBottom = box[3];
    asker->instanceFlags = (asker->instanceFlags & ~(kInstBoxDirty | kInstPrecise)) | boxFlags;
    return found;
}

}  // namespace placescan
