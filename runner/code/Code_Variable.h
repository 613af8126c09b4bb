// Variable names: every variable name the runtime meets gets an id; names of
// script variables get ids from 100000 upward.
#pragma once

#include <stdint.h>

class ZBObjectBase;

constexpr int32_t kFirstScriptVariableId = 100000;

// The id of a name, adding the name when it has none.
int32_t Variable_FindOrAddName(const char* name);
// The id of a name, or -1 when the name has none.
int32_t Variable_FindIdByName(const char* name);
// The name of an id, or null.
const char* Variable_GetName(int32_t id);

// The first live instance of an object index, or the instance with that id;
// null when there is none.
ZBObjectBase* Instance_FindForObject(int64_t objectOrId);
