/*
 * Defines the shared hook tables, null until installed, and a with-target test that works without
 * them.
 */
#include "runner/code/Code_Instances.h"

InstanceDirectory g_Instances = {};
BuiltinVarRowsFn g_InstanceVarRows = nullptr;
BuiltinVarRowsFn g_EventVarRows = nullptr;
EventEntries g_EventEntries = {};

bool Instances_IsWithTarget(ZBObjectBase* inst) {
    if (g_Instances.isWithTarget != nullptr) return g_Instances.isWithTarget(inst);
    // With isLive null too, the answer is true whatever inst is.
    return g_Instances.isLive == nullptr || g_Instances.isLive(inst);
}
