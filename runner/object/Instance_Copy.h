// Copies of instances and of variable maps. Main thread only.
#pragma once

#include <stdint.h>

class CInstance;
class ZBObjectBase;

// A new instance of the current room copying source under the next instance
// id; with runEvents its pre-create and create events run. Null without a
// room.
CInstance* Instance_Copy(CInstance* source, bool runEvents);

// Enters a copy of every variable of source's variable map into target, in
// the map's slot order: each in a fresh cell of target that takes the value
// with its references and its property flags. With merge, target keeps its
// other variables (one of the same id is replaced); without, they go first
// (its prototype stays). Nothing without a source map.
void ZBObjectBase_CopyVarMap(ZBObjectBase* target, ZBObjectBase* source, bool merge);

// Registers instance_copy.
void InstanceCopy_RegisterBuiltins();
