#include "runner/code/Code_Instances.h"

InstanceDirectory g_Instances = {};
BuiltinVarRowsFn g_InstanceVarRows = nullptr;
BuiltinVarRowsFn g_EventVarRows = nullptr;
