// Instance iteration: turns a target (-1 self, -2 other, -3 all, -5 the
// global object, an object index with its descendants, an instance id) into
// a sequence of instances. Keep it on the stack and alternate Current and
// Advance until Current answers null:
//
//   for (InstanceIterator it(target, self, other, false); it.Current(); it.Advance()) { ... }
//
// It does not filter destroyed or deactivated instances of the object and
// room phases: callers test the instance flags. An object target yields its
// with-descendants list, then matching instances whose object changed during
// this step, then matching instances activated during this step, then (only
// with include deactivated) matching deactivated instances.
//
// Main thread only; callers must not free instances while an iterator stands
// on them (destruction during a step only marks them).
#pragma once

#include <stdint.h>

#include "runner/code/Code_Variable.h"

class ZBObjectBase;
class CObject;
class CInstance;
struct SLinkedListNode;

// The special targets (self, other, all, noone, global) are the variable
// layer's; ids from here up are instance ids.
constexpr int32_t kFirstInstanceIdTarget = kFirstInstanceId;

class InstanceIterator {
public:
    InstanceIterator(int32_t target, ZBObjectBase* self, ZBObjectBase* other, bool includeDeactivated);

    // The current instance (a managed object; the global object for -5), or null at the end.
    ZBObjectBase* Current();
    void Advance();

private:
    // True when inst's object is the target or one of its descendants.
    bool Matches(CInstance* inst) const;

    SLinkedListNode* m_listCursor = nullptr;  // node of the object's with-descendants list
    CInstance* m_roomCursor = nullptr;        // target -3: instance of the active list
    CInstance* m_deactivatedCursor = nullptr; // phase 3: instance of the deactivated list
    CObject* m_object = nullptr;              // the target's record, or null
    ZBObjectBase* m_single = nullptr;         // targets -1, -2, -5 and ids
    int32_t m_target;
    int32_t m_phase = -1;                     // -1 single, -2 all, 0 list, 1 changes, 2 activations, 3 deactivated
    int32_t m_arrayIndex = 0;                 // position in the pending list of phases 1 and 2
    bool m_includeDeactivated;
};
