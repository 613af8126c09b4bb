// Copies of instances and of variable maps. Main thread only.
#pragma once

#include <stdint.h>

class CInstance;
class ZBObjectBase;

// Copies every variable of source into target. Without merge (or when the
// target has no variables yet) the target's own variables go first; with
// merge, variables of the same id are replaced and the others stay.
void ZBObjectBase_CopyVarMap(CInstance* target, ZBObjectBase* source, bool merge);

// A new instance of the current room copying source under the next instance
// id; with runEvents its pre-create and create events run. Null without a
// room.
CInstance* Instance_Copy(CInstance* source, bool runEvents);

// Registers instance_copy.
void InstanceCopy_RegisterBuiltins();
