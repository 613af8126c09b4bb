// Extension packages and DLL functions as game code sees them: the package
// and option readers (extension_*) and the hand-made DLL calls (external_*),
// over the extension layer's packages and library bindings.
//
// Main thread only.
#pragma once

#include <stdint.h>

struct RValue;
class ZBObjectBase;

// The option's typed value into result (released first), or undefined when
// the package or the option is unknown.
void Extension_GetOptionValue(RValue* result, const char* package, const char* option);

#define EXTENSION_ROUTINE(name) \
    void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)
EXTENSION_ROUTINE(F_ExternalDefine);
EXTENSION_ROUTINE(F_ExternalCall);
EXTENSION_ROUTINE(F_ExternalFree);
EXTENSION_ROUTINE(F_ExtensionExists);
EXTENSION_ROUTINE(F_ExtensionGetVersion);
EXTENSION_ROUTINE(F_ExtensionGetOptions);
EXTENSION_ROUTINE(F_ExtensionGetOptionCount);
EXTENSION_ROUTINE(F_ExtensionGetOptionNames);
EXTENSION_ROUTINE(F_ExtensionGetOptionValue);
#undef EXTENSION_ROUTINE
