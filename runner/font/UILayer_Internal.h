// What the UI-layer files share and no other area needs.
#pragma once

#include <stdint.h>

class ZBObjectBase;

// A new plain struct.
ZBObjectBase* UILayer_NewStruct();
// Whether a runtime error was reported since the report count was `mark`.
bool UILayer_ErrorSince(int mark);

#include <vector>

// The member ids of a struct, in the order of its member map.
std::vector<int32_t> UILayer_MemberIds(ZBObjectBase* object);
