// Extension packages and DLL functions as game code sees them: the package
// and option readers (extension_*) and the hand-made DLL calls (external_*).
//
// The extension layer installs the table of packages it loaded; until it does
// there is none, so every package name is unknown. No DLL function can be
// defined: this runner loads no library named by game code.
//
// Main thread only.
#pragma once

#include <stdint.h>

// Option value types.
constexpr int32_t kExtensionOptionBool = 0;
constexpr int32_t kExtensionOptionNumber = 1;
constexpr int32_t kExtensionOptionString = 2;

struct ExtensionOption {
    const char* name;
    const char* value;  // base64 text; null: no value
    int32_t type;       // kExtensionOption*; others read as undefined
};

struct ExtensionPackage {
    const char* name;
    const char* version;
    const ExtensionOption* options;
    int32_t optionCount;
};

// Installs the loaded packages (kept by pointer; null or 0: none).
void Extension_SetPackages(const ExtensionPackage* packages, int32_t count);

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
