#include "runner/code/Code_Array.h"

bool g_ArrayCopyOnWrite = false;
ZBObjectBase* g_ArrayOwner = nullptr;
