// Copies of instances and of variable maps. Main thread only.
#pragma once

#include <stdint.h>

class CInstance;
class ZBObjectBase;

// A new instance of the current room copying source under the next instance
// id; with runEvents its pre-create and create events run. Null without a
// room.
CInstance* Instance_Copy(CInstance* source, bool runEvents);

// Registers instance_copy.
void InstanceCopy_RegisterBuiltins();
