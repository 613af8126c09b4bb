// The instance directory: the routines through which the code layer reaches
// instances, object records and the room. The instance layer lives above this
// one, so it installs these routines at start-up; until it does (and in tests
// that install fakes) every member may be null, which reads as "no instances".
#pragma once

#include <stdint.h>

class ZBObjectBase;
struct RValue;

struct InstanceDirectory {                       // installed by the instance layer; all may be null
    ZBObjectBase* (*findById)(int32_t id);          // instance-id map lookup, no liveness test
    bool (*isLive)(ZBObjectBase* inst);             // none of destroyed/deactivated/destroy-pending
    bool (*isNotDestroyed)(ZBObjectBase* inst);     // neither destroyed nor destroy-pending
    int32_t (*instanceId)(ZBObjectBase* inst);      // its id
    int32_t (*objectIndex)(ZBObjectBase* inst);     // its object index
    const char* (*objectName)(int32_t objectIndex); // null when no record (any index may be asked)
    bool (*objectExists)(int32_t objectIndex);
    // Visitors: call fn(inst, user) for each instance in list order; fn returns false to stop.
    void (*forEachInRoom)(bool (*fn)(ZBObjectBase*, void*), void* user);                 // current room's active list, list order
    void (*forEachOfObject)(int32_t objectIndex, bool (*fn)(ZBObjectBase*, void*), void* user); // object's list with descendants
    void (*forEachPendingChange)(int32_t objectIndex, bool (*fn)(ZBObjectBase*, void*), void* user); // pending object-change list, matching k or a descendant
    void (*forEachPendingActivation)(int32_t objectIndex, bool (*fn)(ZBObjectBase*, void*), void* user); // pending activation list, matching k or a descendant
    bool (*hasRoom)();
    void (*freeBody)(ZBObjectBase* inst);           // destroys the instance's physics body, if any
    bool (*isWithTarget)(ZBObjectBase* inst);       // live, and its creation has begun (its pre-create event ran)
};
extern InstanceDirectory g_Instances;   // zero-initialised: no instances

// Whether a `with` visits inst: live, and its creation has begun; an instance
// in its pre-create event, or one whose creation was suppressed, is left out.
// Without an isWithTarget routine, every live instance.
bool Instances_IsWithTarget(ZBObjectBase* inst);

// Rows of the built-in variable table that the instance layer provides,
// registered by BuiltinVar_InitTable at their places in the table: the
// per-instance rows (all of them, in their order) and the rows of the running
// event (event_type, event_number, event_object, event_action). Installed by
// the instance layer before the table is built; null: the code layer's own
// rows only.
typedef void (*BuiltinVarRowsFn)();
extern BuiltinVarRowsFn g_InstanceVarRows;
extern BuiltinVarRowsFn g_EventVarRows;

// The entries game code calls directly rather than through their registry
// rows: event_inherited (the running event as the parent of the object
// defining it has it), event_perform (an event of self's own object) and
// instance_exists (whether the target counts a live instance, an instance
// whose object change is pending under its new object). The event layer
// installs them with the instance directory; until it does they are null and
// nothing runs (instance_exists then goes to its registry row).
struct EventEntries {
    bool (*callInherited)(ZBObjectBase* self, ZBObjectBase* other);
    bool (*perform)(ZBObjectBase* self, ZBObjectBase* other, int32_t type, int32_t subtype);
    bool (*instanceExists)(ZBObjectBase* self, ZBObjectBase* other, const RValue* target);
};
extern EventEntries g_EventEntries;
