/*
 * Walks the instances a target stands for as a small state machine. The constructor turns the
 * target into a phase and a cursor; Current finds the instance for that phase and Advance steps
 * past it. An object target moves through the phases from 0 to 3 in order, while single and room
 * targets stay in theirs until the cursor is null. Current itself moves the cursor over entries
 * that do not match and may change the phase, so it has to be called before each Advance.
 */
#include "runner/object/Instance_Iterator.h"

#include <stddef.h>

#include "runner/code/Code_Object.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"

namespace {

constexpr int32_t kPhaseSingle = -1;
constexpr int32_t kPhaseAll = -2;
constexpr int32_t kPhaseList = 0;
constexpr int32_t kPhaseChanges = 1;
constexpr int32_t kPhaseActivations = 2;
constexpr int32_t kPhaseDeactivated = 3;

}  // namespace

// The id test comes before the test for 0 and up, since ids pass both. A target that no branch
// takes keeps the default single phase with a null instance, an empty sequence.
InstanceIterator::InstanceIterator(int32_t target, ZBObjectBase* self, ZBObjectBase* other, bool includeDeactivated)
    : m_target(target), m_includeDeactivated(includeDeactivated) {
    if (target == kTargetSelf) {
        m_single = self;
    } else if (target == kTargetOther) {
        m_single = other;
    } else if (target == kTargetGlobal) {
        m_single = g_GlobalObject;
    } else if (target == kTargetAll) {
        if (CurrentRoom != nullptr) {
            m_roomCursor = CurrentRoom->activeHead;
            m_phase = kPhaseAll;
        }
    } else if (target >= kFirstInstanceIdTarget) {
        m_single = Instance_FindById(target);
    } else if (target >= 0) {
        m_phase = kPhaseList;
        m_object = Object_FindByIndex(target);
        if (m_object == nullptr) {
            m_phase = kPhaseSingle;  // an empty sequence
            return;
        }
        m_listCursor = m_object->instancesRecursive.head;
        // An object without listed instances can still have some among the pending changes, so the
        // walk goes on there instead of ending.
        if (m_listCursor == nullptr || m_listCursor->instance == nullptr) {
            m_listCursor = nullptr;
            m_phase = kPhaseChanges;
        }
    }
}

// The own index is compared first, so an instance of the target itself matches even without a
// record.
bool InstanceIterator::Matches(CInstance* inst) const {
    const CObject* o = inst->objectRecord;
    if (inst->objectIndex == m_target) return true;
    return o != nullptr && o->IsDescendantOf(m_target);
}

ZBObjectBase* InstanceIterator::Current() {
    switch (m_phase) {
        case kPhaseSingle: return m_single;
        case kPhaseAll: return m_roomCursor;
        case kPhaseList: return m_listCursor != nullptr ? m_listCursor->instance : nullptr;
        default: break;
    }
    if (m_phase == kPhaseChanges) {
        // The index is left standing on the match, so calling Current again gives the same
        // instance until Advance moves on.
        for (; m_arrayIndex < static_cast<int32_t>(g_PendingObjectChanges.size()); ++m_arrayIndex) {
            CInstance* inst = g_PendingObjectChanges[size_t(m_arrayIndex)];
            if (Matches(inst)) return inst;
        }
        m_arrayIndex = 0;
        m_phase = kPhaseActivations;
    }
    if (m_phase == kPhaseActivations) {
        for (; m_arrayIndex < static_cast<int32_t>(g_PendingActivations.size()); ++m_arrayIndex) {
            CInstance* inst = g_PendingActivations[size_t(m_arrayIndex)];
            // Without kInstInDeactivatedList the entry is skipped: only instances still sitting in
            // the deactivated list are given by this phase.
            if ((inst->instanceFlags & kInstInDeactivatedList) != 0 && Matches(inst)) return inst;
        }
        m_arrayIndex = 0;
        m_phase = kPhaseDeactivated;
        if (!m_includeDeactivated || CurrentRoom == nullptr) {
            m_deactivatedCursor = nullptr;
            return nullptr;
        }
        m_deactivatedCursor = CurrentRoom->deactivatedHead;
    }
    while (m_deactivatedCursor != nullptr && !Matches(m_deactivatedCursor)) {
        m_deactivatedCursor = m_deactivatedCursor->roomNext;
    }
    return m_deactivatedCursor;
}

void InstanceIterator::Advance() {
    switch (m_phase) {
        case kPhaseSingle: m_single = nullptr; break;
        case kPhaseAll:
            if (m_roomCursor != nullptr) m_roomCursor = m_roomCursor->roomNext;
            break;
        case kPhaseList:
            if (m_listCursor != nullptr) m_listCursor = m_listCursor->next;
            // The phase changes as soon as the list runs out, so the next Current starts at entry
            // 0 of the pending changes.
            if (m_listCursor == nullptr || m_listCursor->instance == nullptr) {
                m_listCursor = nullptr;
                m_phase = kPhaseChanges;
                m_arrayIndex = 0;
            }
            break;
        case kPhaseChanges:
            if (m_arrayIndex < static_cast<int32_t>(g_PendingObjectChanges.size())) {
                ++m_arrayIndex;
            } else {
                m_phase = kPhaseActivations;
                m_arrayIndex = 0;
            }
            break;
        case kPhaseActivations:
            if (m_arrayIndex < static_cast<int32_t>(g_PendingActivations.size())) {
                ++m_arrayIndex;
            } else {
                m_phase = kPhaseDeactivated;
                m_arrayIndex = 0;
            }
            break;
        default:
            if (m_deactivatedCursor != nullptr) m_deactivatedCursor = m_deactivatedCursor->roomNext;
            break;
    }
}
